// The forced password change when a login is refused with 140 or 131: it sends the change on
// the trading connection that has no completed login and waits for the front's answer.
#pragma once
#include <cstdint>
#include <string>

#include <wx/dialog.h>
#include <wx/textctrl.h>

class ModifyPwdDlg_loginfirsttime : public wxDialog {
public:
    enum { ID_OLD = 0, ID_NEW = 1, ID_CONFIRM = 2, ID_ACCOUNT = 3, ID_MODIFY = 4, ID_CANCEL_EXIT = 5 };
    static constexpr int kSubscriberID = 8115;  // GID_MODIFY_PASSWORD

    // brokerID: the broker of the refused login; reason: the login's error text (GBK).
    ModifyPwdDlg_loginfirsttime(wxWindow* parent, const wxString& account, const wxString& title,
                                const std::string& brokerID, const std::string& reason);
    ~ModifyPwdDlg_loginfirsttime() override;

    // Data-center thread: copies a 216-byte answer of business id 2 and posts it to the open
    // dialog, or drops it when none is open.
    static int PasswordUpdateRspCallback(int32_t GID, char* pPackage);

    void OnOK(wxCommandEvent& event);
    // Number of change requests handed to the service (for the window's tests).
    int GetRequestCount() const { return m_requests; }
    // The new password (GBK) of the change that went through; empty before.
    const std::string& GetChangedPassword() const { return m_changed; }

private:
    void OnCancelExit(wxCommandEvent& event);
    void OnPasswordUpdateRsp(wxCommandEvent& event);
    void EndWith(int code);

    std::string m_brokerID;
    wxTextCtrl* m_account = nullptr;
    wxTextCtrl* m_old = nullptr;
    wxTextCtrl* m_new = nullptr;
    wxTextCtrl* m_confirm = nullptr;
    int m_requests = 0;
    std::string m_sent;     // the new password of the last request sent
    std::string m_changed;  // the one the front accepted

    wxDECLARE_EVENT_TABLE();
};
