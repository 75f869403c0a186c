// The order-input sequence dialog: the five entries of the order settings' "OrderItem" element
// reordered; OK writes them into the live order settings.
#pragma once
#include <wx/dialog.h>

class wxExtListCtrl;

class J_XiaDanShuRuShunXuDlg : public wxDialog {
public:
    enum { ID_UP = 0, ID_DOWN = 1, ID_OK = 2, ID_CANCEL = 3 };
    explicit J_XiaDanShuRuShunXuDlg(wxWindow* parent);

    void FillList();
    void OnUp(wxCommandEvent& event);
    void OnDown(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    wxExtListCtrl* List() const { return m_list; }

private:
    void End(int code);
    wxExtListCtrl* m_list = nullptr;
};
