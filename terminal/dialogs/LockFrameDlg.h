// The screen lock: a dialog without parent that only the login password ends.
#pragma once
#include <string>

#include <wx/dialog.h>

class IPlatformSingleSvr;
class wxTextCtrl;

class LockFrameDlg : public wxDialog {
public:
    enum { ID_PASSWORD = 150 };

    LockFrameDlg();
    ~LockFrameDlg() override;

    void OnUnlock(wxCommandEvent& event);

    // The caption: the title, and "  -  " with the user id unless the account is hidden.
    static wxString Caption(const wxString& title, const std::string& userId, bool hideAccount);
    // Whether the text unlocks: in multi-account mode the first account's login password,
    // otherwise the current account's investor password; never without a service.
    static bool Accepts(IPlatformSingleSvr* svr, bool multiAccount, const std::string& text);

    wxTextCtrl* PasswordBox() const { return m_password; }

private:
    void OnCloseRequest(wxCloseEvent& event);

    wxTextCtrl* m_password = nullptr;
};
