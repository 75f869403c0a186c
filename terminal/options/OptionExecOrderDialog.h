// The modal exercise dialog of a long option position: exercise or abandon with one exercise
// order, laid out for the position's exchange.
#pragma once
#include <wx/dialog.h>

#include "terminal/trading/PlatformStru.h"

class wxOwnerDrawnComboBox;
class wxTextCtrl;

class COptionExecOrderDialog : public wxDialog {
public:
    enum { ID_ACTION = 2001, ID_OFFSET, ID_DIRECTION, ID_RESERVE, ID_CLOSE, ID_VOLUME, ID_OK, ID_CANCEL, ID_INFO };
    COptionExecOrderDialog(wxWindow* parent, const PlatformStru_Position& position);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    wxOwnerDrawnComboBox* List(int id) const;

    PlatformStru_Position m_position;
    wxDECLARE_EVENT_TABLE();
};

// Built for the caller, which shows it modally and deletes it.
COptionExecOrderDialog* CreateOptionExecOrderDialog(wxWindow* parent, const PlatformStru_Position& position);
// The position list's "期权行权": create, run modally, destroy.
void RunOptionExecOrderDialog(wxWindow* parent, const PlatformStru_Position& position);
