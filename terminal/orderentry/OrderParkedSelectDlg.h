// The question before a parked order is kept: locally and sent by hand, locally and sent
// automatically, or on the server. The order's fields head the dialog, so that the user checks
// what is kept; a market order shows its warning below them.
#pragma once
#include <functional>
#include <string>

#include <wx/dialog.h>

class wxRadioButton;
class wxStaticText;

enum {
    ID_PARKED_MESSAGE = 1852,
    ID_PARKED_ORDER = 1856,
    ID_PARKED_LOCAL_HANDY = 1853,
    ID_PARKED_LOCAL_AUTO = 1854,
    ID_PARKED_SERVER = 1855,
    ID_PARKED_YES = 5100,
    ID_PARKED_NO = 5101,
};

class COrderParkedSelectDlg : public wxDialog {
public:
    // orderText: the order's contract, direction, offset, volume and price in one line.
    COrderParkedSelectDlg(wxWindow* parent, bool showMessage, const wxString& orderText = wxString());
    // 0 local by hand, 1 local automatic, 2 server, -1 none.
    int GetParkedMode() const;
    std::string GetUserInputText() const;

private:
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    bool m_bShowMessage;
    wxStaticText* m_pMessageText = nullptr;
    wxStaticText* m_orderText = nullptr;
    wxRadioButton* m_modes[3] = {};
};

// Answers the parked-order question instead of the dialog (tests): given the market flag, the
// mode, or -2 for No. Null restores the dialog.
using ParkedModeHook = std::function<int(bool market)>;
void SetParkedModeHook(ParkedModeHook hook);
extern ParkedModeHook g_parkedModeHook;
