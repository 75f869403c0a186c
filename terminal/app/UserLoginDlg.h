// The login dialog: server group, account, password (with the soft keyboard), verification
// code and one-time password; it hands the login to the current service and its 100 ms timer
// runs the post-login query sequence until every start-up answer is in.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "terminal/app/LoginQueries.h"
#include "terminal/app/VerifyCode.h"
#include "terminal/trading/PlatFormService.h"

class ybStaticText;
class VirtualKeyboard;
class CServiceProxy;

class UserLoginDlg : public wxDialog, private ILoginView, private wxEventFilter {
public:
    enum {
        ID_GAUGE = 100, ID_SERVER = 101, ID_ACCOUNT = 103, ID_SAVEACCOUNT = 104, ID_SHOWWEB = 105,
        ID_HIDEACCOUNT = 106, ID_STATUS = 107, ID_PASSWORD = 108, ID_SELSVR = 110, ID_TIMER = 111,
        ID_CODE = 112, ID_DYNPWD = 115, ID_CHANGEPWD = 116
    };

    UserLoginDlg();
    ~UserLoginDlg() override;

    // The dialog being shown (null when none).
    static UserLoginDlg* Current();
    // The text the failure path shows when no other text applies (time-out).
    static std::string& PendingFailureText();

    void ConsoleLogin(const std::string& account, const std::string& password);
    // The modal run; in console mode the login runs without showing the dialog.
    int RunModal();
    // Ends the modal run (or the console run) with the code.
    void EndDialog(int code);
    void OnLogin(wxCommandEvent& event);
    void OnLoginFailed(const std::string& message);
    void SetStatusTextDisplay(const wxString& text);
    void EnableInputs(bool enable);
    bool IsVerifyRequired() const;

    const VerifyCode& GetVerifyCode() const { return m_verifyCode; }
    LoginQuerySequence& GetSequence() { return *m_sequence; }
    wxTimer& GetTimer() { return m_timer; }
    VirtualKeyboard* GetKeyboard() const { return m_keyboard; }
    void ShowKeyboard();
    // Focuses the password field, the keyboard kept above the dialog.
    void FocusPasswordField();

private:
    // ILoginView
    void SetStatusText(const std::string& key) override;
    int GetGaugeValue() override;
    int GetGaugeRange() override;
    void SetGaugeValue(int v) override;
    void PulseGauge() override;
    void SetPendingFailureText(const std::string& key) override;
    void LoginFailed() override;
    void PostLoginFailed() override;
    void FinishOK() override;
    void LoginFailedWith(const std::string& message) override;
    void LoginUnanswered(const std::string& phaseKey, int seconds) override;
    void LogInAgain(const std::string& newPassword) override;

    // The login steps after the input checks: parameters, Login, the timer.
    void StartLogin();
    void ShowLoggingIn(CServiceProxy* svr);
    // A new attempt with the password (GBK) once the failure path has ended, without the input checks.
    void ContinueLogin(const std::string& password);
    // The change-password dialog; true when it gave a replacement password.
    bool RunChangePassword();

    void OnExit(wxCommandEvent& event);
    void OnSelSvr(wxCommandEvent& event);
    void OnChangePassword(wxCommandEvent& event);
    void OnServerChoice(wxCommandEvent& event);
    void OnShowWebCheck(wxCommandEvent& event);
    void OnHideAccountCheck(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);

    // Another window of the program that went away (hidden or destroyed) while this dialog was
    // up: the dialog takes the keyboard back, as a window manager gives it to no window then.
    int FilterEvent(wxEvent& event) override;
    void TakeKeyboardBack();

    void NewCode();
    void FillServerChoice();
    void DisableCodeFieldByRule();
    ybStaticText* AddLabel(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size, long style = 0);

    int m_consoleMode = 0;
    bool m_keyboardBackPending = false;
    wxString m_versionText;
    wxFont m_versionFont;
    wxTimer m_timer;
    wxBitmap m_background;
    wxBitmap m_codePicture;
    VerifyCode m_verifyCode;
    VirtualKeyboard* m_keyboard = nullptr;
    std::string m_replacementPassword;
    std::string m_brokerID, m_account, m_password, m_oneTimePassword;
    ProxyParam m_proxy;

    wxChoice* m_server = nullptr;
    wxTextCtrl* m_accountCtrl = nullptr;
    wxCheckBox* m_hideAccount = nullptr;
    wxTextCtrl* m_passwordCtrl = nullptr;
    wxTextCtrl* m_codeCtrl = nullptr;
    wxTextCtrl* m_dynPwdCtrl = nullptr;
    wxCheckBox* m_saveAccount = nullptr;
    wxCheckBox* m_showWeb = nullptr;
    ybStaticText* m_status = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_loginButton = nullptr;

    std::unique_ptr<ProxyLoginService> m_service;
    std::unique_ptr<LoginQuerySequence> m_sequence;

    wxDECLARE_EVENT_TABLE();
};

// The server selection dialog of the login dialog's server button.
class SelSvrDlg : public wxDialog {
public:
    SelSvrDlg(UserLoginDlg* parent, const wxArrayString& groups, int selection);

private:
    void OnRadio(wxCommandEvent& event);
    UserLoginDlg* m_login;
};
