// The cancel-all warning: the lines of the orders to cancel, Yes (ends with wxYES) and No
// (wxNO, also the close box), and a check box that switches the cancel confirmation off when
// the answer is Yes. The letters y and n answer in every modifier form; Enter and Escape do
// nothing; Tab and the arrows walk the two buttons.
#pragma once
#include <vector>

#include <wx/dialog.h>

class COrderMessageDlg : public wxDialog {
public:
    enum { ID_YES = 5200, ID_NO = 5201, ID_WARNING = 5202, ID_TEXT = 5203, ID_CHECK = 5204 };

    COrderMessageDlg();
    bool Show(bool show = true) override;

private:
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    std::vector<int> m_vecFocusIds;
};
