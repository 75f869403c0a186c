// The modal dialog that subscribes option contracts to quote-request notices, or unsubscribes
// them: all options on the left, the chosen ones on the right.
#pragma once
#include <wx/dialog.h>

class CSubsForOrderRspDialog : public wxDialog {
public:
    enum { ID_ALL = 1001, ID_CHOSEN = 1002, ID_REMOVE = 1005, ID_ADD = 1006, ID_UNSUBSCRIBE = 1007,
           ID_UNSUBSCRIBE_ALL = 1008, ID_CLOSE = 1009, ID_LABEL = 1010 };
    explicit CSubsForOrderRspDialog(wxWindow* parent);

    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnSubscribe(wxCommandEvent& event);
    void OnUnsubscribe(wxCommandEvent& event);
    void OnSubscribeAll(wxCommandEvent& event);
    void OnUnsubscribeAll(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

CSubsForOrderRspDialog* CreateSubsForOrderRspDialog(wxWindow* parent);
