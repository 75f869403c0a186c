// The change-password dialog of the login dialog: it checks the typed passwords and hands the
// old and the new one back; it sends nothing itself.
#pragma once
#include <string>

#include <wx/dialog.h>
#include <wx/textctrl.h>

class ChangePWDDlg : public wxDialog {
public:
    enum { ID_OLD = 0, ID_NEW = 1, ID_CONFIRM = 2 };

    // Centred on the parent (the login dialog).
    ChangePWDDlg(wxWindow* parent, const wxString& oldPassword);

    const wxString& GetOldPassword() const { return m_oldPassword; }
    const wxString& GetNewPassword() const { return m_newPassword; }

    void OnOK(wxCommandEvent& event);

private:
    wxTextCtrl* m_old = nullptr;
    wxTextCtrl* m_new = nullptr;
    wxTextCtrl* m_confirm = nullptr;
    wxString m_oldPassword;
    wxString m_newPassword;

    wxDECLARE_EVENT_TABLE();
};
