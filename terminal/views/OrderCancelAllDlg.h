// The cancel-all warning: the lines of the orders to cancel, Yes (ends with 2) and No (8), and
// a check box that switches the cancel confirmation off when the answer is Yes.
#pragma once
#include <functional>

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

class COrderCancelAllDlg : public wxDialog {
public:
    enum { ID_YES = 5200, ID_NO = 5201, ID_TEXT = 5203, ID_CHECK = 5204 };
    enum { kYes = 2, kNo = 8 };

    // Every "\n" of the text is shown as a line break.
    COrderCancelAllDlg(wxWindow* parent, const wxString& title, const wxString& text);
    int ShowModal() override;

    // Tests answer the dialog through this hook, called once its modal loop runs.
    static void SetModalHook(std::function<void(COrderCancelAllDlg&)> hook);

private:
    void OnYes(wxCommandEvent& e);
    void OnNo(wxCommandEvent& e);
    void OnClose(wxCloseEvent& e);

    wxCheckBox* m_check = nullptr;
    wxDECLARE_EVENT_TABLE();
};
