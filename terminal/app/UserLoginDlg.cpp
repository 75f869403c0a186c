/*
 * Shows the login dialog and takes an attempt from the typed fields to success or failure. OnLogin
 * checks the input, StartLogin hands it to the current service and starts a timer, and the ticks
 * drive m_sequence, which reports back through the ILoginView methods. FinishOK closes the dialog;
 * failures end in OnLoginFailed, which unlocks the controls, may run a password change and may
 * queue another attempt. A running timer marks an attempt in progress. The dialog can also run
 * hidden in console mode, where g_consoleLoop replaces the modal loop.
 */
#include "terminal/app/UserLoginDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/evtloop.h>
#include <wx/radiobox.h>
#include <wx/settings.h>

#include "platform/desktop/ModelessBesideModal.h"
#include "terminal/app/ChangePwdDlg.h"
#include "terminal/app/CommandLine.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/ModifyPwdDlg.h"
#include "terminal/app/ProxySvrSetupDlg.h"
#include "terminal/app/Handoffs.h"
#include "terminal/app/VirtualKeyboard.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "platform/ctp/CtpFields.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/SockAddr.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/StaticTexts.h"

namespace {

UserLoginDlg* g_current = nullptr;



// In these modes StartLogin stops once the login and proxy parameters are set: it makes no Login
// call and starts no timer.
bool MultiAccountMode() { return PlatformCfg::NetVersion || PlatformCfg::LocalVersion; }

// Trailing white space always goes, leading white space only with front: " ab " without front
// gives " ab". The casts are needed because GBK bytes above 0x7F can be negative as char, which
// isspace does not accept.
std::string Trim(const std::string& s, bool front) {
    size_t b = 0, e = s.size();
    if (front)
        while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A group's name is tried as a language key first; a name the table lacks is shown as it stands,
// converted from GBK.
wxString GroupDisplayName(const ServerGroup& g) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (cfg && cfg->IsLoaded() && cfg->GetLanguageTable() && cfg->GetLanguageTable()->Has(g.Name))
        return qm::LanguageTextToWx(cfg->GetText(g.Name));
    return qm::GbkToWx(g.Name);
}

// Null while the configuration is not loaded, so callers test the result before use.
SystemParamCfg* SystemParams() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg && cfg->IsLoaded() ? cfg->GetSystemParamCfg() : nullptr;
}

// The console loop stands in for the modal loop while the dialog stays hidden.
wxGUIEventLoop* g_consoleLoop = nullptr;

} // namespace

wxBEGIN_EVENT_TABLE(UserLoginDlg, wxDialog)
    EVT_BUTTON(wxID_OK, UserLoginDlg::OnLogin)
    EVT_BUTTON(wxID_CANCEL, UserLoginDlg::OnExit)
    EVT_BUTTON(UserLoginDlg::ID_SELSVR, UserLoginDlg::OnSelSvr)
    EVT_BUTTON(UserLoginDlg::ID_CHANGEPWD, UserLoginDlg::OnChangePassword)
    EVT_CHOICE(UserLoginDlg::ID_SERVER, UserLoginDlg::OnServerChoice)
    EVT_CHECKBOX(UserLoginDlg::ID_SHOWWEB, UserLoginDlg::OnShowWebCheck)
    EVT_CHECKBOX(UserLoginDlg::ID_HIDEACCOUNT, UserLoginDlg::OnHideAccountCheck)
    EVT_TIMER(UserLoginDlg::ID_TIMER, UserLoginDlg::OnTimer)
    EVT_CHAR_HOOK(UserLoginDlg::OnCharHook)
    EVT_PAINT(UserLoginDlg::OnPaint)
    EVT_ERASE_BACKGROUND(UserLoginDlg::OnEraseBackground)
    EVT_LEFT_DOWN(UserLoginDlg::OnLeftDown)
    EVT_LEFT_UP(UserLoginDlg::OnLeftUp)
    EVT_MOVE(UserLoginDlg::OnMove)
    EVT_CHILD_FOCUS(UserLoginDlg::OnChildFocus)
wxEND_EVENT_TABLE()

UserLoginDlg* UserLoginDlg::Current() { return g_current; }

// A static text, so it outlives the dialog. SetPendingFailureText fills it ahead of a failure, and
// OnLoginFailed shows and clears it.
std::string& UserLoginDlg::PendingFailureText() {
    static std::string text;
    return text;
}

ybStaticText* UserLoginDlg::AddLabel(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                                     long style) {
    ybStaticText* label = new ybStaticText(this, id, text, pos, size, style, "TransparentStaticTextControl");
    label->SetForegroundColour(*wxWHITE);
    return label;
}

UserLoginDlg::UserLoginDlg()
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(550, 350),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX, "dialog"),
      m_timer(this, ID_TIMER) {
    LogDialogCreation("UserLoginDlg", __LINE__, this);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_current = this;
    // wxAutoBufferedPaintDC in OnPaint needs this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The controls keep their Windows sizes: a face and size that fit them.
    SetFont(MakeMappedFont(9, wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93")));
    // Restart: a replaced window that stayed on top keeps the new login on top too.
    if (g_CommandLine.RestartMode && g_CommandLine.OldMainWnd != 0 && IsOldWindowOnTop(g_CommandLine.OldMainWnd))
        SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    AdjustHeightForCaption(this);
    m_background = LoadResourceBitmap("IDR_XML_LOGIN");
    if (m_background.IsOk()) {
        SetClientSize(m_background.GetWidth(), m_background.GetHeight());
        // The labels get the address of a member bitmap here, so the destructor passes null before
        // that member goes away.
        ybStaticText::SetParentBackground(this, &m_background);
    }

    CServiceProxy* svr = CurrentSvr();
    m_service.reset(new ProxyLoginService(svr));
    // The sequence is given raw pointers to the service wrapper and to this dialog. The wrapper is
    // therefore made first, and the destructor resets the sequence while both still exist.
    m_sequence.reset(new LoginQuerySequence(svr ? m_service.get() : nullptr, this, PlatformCfg::UseComb));

    if (svr) m_versionText = LangText(svr->GetVersionStrKey().c_str());
    m_versionFont = MakeMappedFont(14, LangText("USERLOGINDLG_VERSTR_FONT"));
    m_verifyCode.Generate();
    m_verifyCode.Render();
    m_codePicture = m_verifyCode.GetBitmap();

    SetIcon(LoadMainIcon());
    SetTitle(LangText("USERLOGINDLG_TITLE"));

    ServerParamData* data = CurrentServerParam();
    int s = data ? data->current : 0;
    // A stored index outside the groups falls back to 0. The next line tests again because the
    // list may be empty, and then even 0 is not a valid index.
    if (!data || s < 0 || s >= static_cast<int>(data->groups.size())) s = 0;
    const std::string remembered = data && s < static_cast<int>(data->groups.size()) ? data->groups[s].InvestorID : "";
    SystemParamCfg* sys = SystemParams();
    const bool hideAccount = sys && sys->HideAccount.value;

    AddLabel(wxID_STATIC, LangText("USERLOGINDLG_SERVER"), wxPoint(180, 136), wxSize(60, 18));
    m_server = new wxChoice(this, ID_SERVER, wxPoint(245, 133), wxSize(160, 20));
    TakeNaturalHeight(m_server);
    FillServerChoice();
    if (data && !data->groups.empty()) m_server->SetSelection(s);
    wxString selLabel = LangText("USERLOGINDLG_SERVER");
    selLabel.Replace(":", "");
    selLabel.Replace(wxString::FromUTF8("\xEF\xBC\x9A"), "");
    new wxButton(this, ID_SELSVR, selLabel, wxPoint(420, 135), wxSize(60, 20));

    AddLabel(wxID_STATIC, LangText("USERLOGINDLG_ACCOUNT"), wxPoint(180, 163), wxSize(60, 18));
    m_accountCtrl = new wxTextCtrl(this, ID_ACCOUNT, qm::GbkToWx(remembered), wxPoint(245, 160), wxSize(160, 20),
                                   hideAccount ? wxTE_PASSWORD : 0);
    if (!MultiAccountMode()) {
        m_hideAccount = new wxCheckBox(this, ID_HIDEACCOUNT, wxEmptyString, wxPoint(420, 165), wxSize(14, 14));
        TakeNaturalSize(m_hideAccount);
        m_hideAccount->SetValue(hideAccount);
        AddLabel(wxID_STATIC, wxString::FromUTF8("\xE9\x9A\x90\xE8\x97\x8F\xE8\xB4\xA6\xE6\x88\xB7"), wxPoint(435, 165),
                 wxSize(56, 18));
    }
    AddLabel(wxID_STATIC, LangText("USERLOGINDLG_PASSWORD"), wxPoint(180, 188), wxSize(60, 18));
    // With the extra field the password entry shrinks from 160 to 134, so that it ends at 245 +
    // 134 = 379, just before the "..." button at 380.
    const bool extra = svr && svr->HasExtraLoginField();
    m_passwordCtrl = new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxPoint(245, 185),
                                    wxSize(extra ? 134 : 160, 20), wxTE_PASSWORD);
    if (extra) new wxButton(this, ID_CHANGEPWD, "...", wxPoint(380, 185), wxSize(25, 20));
    AddLabel(wxID_STATIC, LangText("USERLOGINDLG_VERIFICATION"), wxPoint(180, 213), wxSize(60, 18));
    m_codeCtrl = new wxTextCtrl(this, ID_CODE, wxEmptyString, wxPoint(245, 210), wxSize(80, 20));
    m_codeCtrl->SetMaxLength(4);
    AddLabel(wxID_STATIC, LangText("USERLOGINDLG_DYNAMICPWD"), wxPoint(180, 238), wxSize(60, 18));
    m_dynPwdCtrl = new wxTextCtrl(this, ID_DYNPWD, wxEmptyString, wxPoint(245, 235), wxSize(80, 20), wxTE_PASSWORD);
    m_saveAccount = new wxCheckBox(this, ID_SAVEACCOUNT, wxEmptyString, wxPoint(335, 240), wxSize(14, 14));
    TakeNaturalSize(m_saveAccount);
    // The tick follows the remembered account, since OnLogin keeps the account only while the box
    // is ticked.
    m_saveAccount->SetValue(!remembered.empty());
    ybStaticText* saveLabel =
        AddLabel(wxID_STATIC, LangText("USERLOGINDLG_SAVEACCOUNT"), wxPoint(350, 240), wxSize(56, 18));
    saveLabel->SetCheckBox(m_saveAccount);
    ybStaticText* webLabel = nullptr;
    if (PlatformCfg::PexalServicesHall) {
        m_showWeb = new wxCheckBox(this, ID_SHOWWEB, wxEmptyString, wxPoint(410, 240), wxSize(14, 14));
        TakeNaturalSize(m_showWeb);
        m_showWeb->SetValue(sys && sys->ShowWebPexal.value);
        webLabel = AddLabel(wxID_STATIC, LangText("USERLOGINDLG_WEBPEXAL"), wxPoint(425, 240), wxSize(56, 18));
        webLabel->SetCheckBox(m_showWeb);
    }
    m_status = AddLabel(ID_STATUS, wxString(' ', 30), wxPoint(245, 258), wxSize(243, 14),
                        wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    AddLabel(wxID_STATIC, LangText("USERLOGINDLG_PROGRESS"), wxPoint(180, 275), wxSize(60, 18));
    m_gauge = new wxGauge(this, ID_GAUGE, 1000, wxPoint(245, 275), wxSize(243, 16), wxGA_HORIZONTAL);
    TakeNaturalHeight(m_gauge);
    m_gauge->SetValue(0);
    m_loginButton = new wxButton(this, wxID_OK, LangText("USERLOGINDLG_LOGIN"), wxPoint(420, 185), wxSize(60, 20));
    new wxButton(this, wxID_CANCEL, LangText("USERLOGINDLG_EXIT"), wxPoint(420, 210), wxSize(60, 20));
    m_loginButton->SetDefault();
    // Escape now acts like the Exit button, so it also runs OnExit and goes through EndDialog,
    // which stops the timer.
    SetEscapeId(wxID_CANCEL);
    if (!remembered.empty()) m_passwordCtrl->SetFocus();
    else m_accountCtrl->SetFocus();

    if (PlatformCfg::LocalVersion) {
        // ChangeValue, unlike SetValue, sends no text event. The account is fixed in this version,
        // so the password is the first thing to type.
        m_accountCtrl->ChangeValue("admin");
        m_accountCtrl->Disable();
        m_passwordCtrl->SetFocus();
        m_saveAccount->Hide();
        saveLabel->Hide();
    }
    // Made after the password field, whose pointer it takes. It stays hidden until OnChildFocus
    // sees that field gain the focus.
    m_keyboard = new VirtualKeyboard(this, m_passwordCtrl);
    m_keyboard->SetFont(GetFont());
    m_keyboard->Hide();
    DisableCodeFieldByRule();
    Centre();
    // From here FilterEvent sees the events of the program's other windows too. wxWidgets keeps
    // the plain pointer, so the destructor has to remove it.
    wxEvtHandler::AddFilter(this);
}

UserLoginDlg::~UserLoginDlg() {
    // Removed first, so that the hiding and destroying of the keyboard below no longer pass
    // through FilterEvent of a dialog being torn down.
    wxEvtHandler::RemoveFilter(this);
    m_timer.Stop();
    if (m_keyboard) {
        if (m_keyboard->IsShown()) m_keyboard->Hide();
        m_keyboard->Destroy();
        m_keyboard = nullptr;
    }
    ybStaticText::SetParentBackground(this, nullptr);
    m_sequence.reset();
    // Cleared only when it still points here; a dialog made later may have taken its place.
    if (g_current == this) g_current = nullptr;
}

void UserLoginDlg::FillServerChoice() {
    m_server->Clear();
    if (ServerParamData* data = CurrentServerParam())
        for (const ServerGroup& g : data->groups) m_server->Append(GroupDisplayName(g));
    // The set-up entry follows the groups, so its index equals their number. With 3 groups it is
    // entry 3, which OnServerChoice opens as the set-up and OnLogin refuses as out of range.
    m_server->Append(LangText("PROXY_SVR_SETUP"));
}

// When in doubt the code is required: without a loaded configuration or window settings this is
// true, and only a setting of 0 or less turns the check off.
bool UserLoginDlg::IsVerifyRequired() const {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || !cfg->IsLoaded()) return true;
    MainWindowCfg* mw = cfg->GetMainWindowCfg();
    return !(mw && mw->LogonVerify.value <= 0);
}

// This only ever disables the field. It has to run again after EnableInputs(true), which would
// otherwise leave the field open although no code is asked for.
void UserLoginDlg::DisableCodeFieldByRule() {
    if (m_consoleMode || !IsVerifyRequired()) m_codeCtrl->Disable();
}

// The picture is drawn by OnPaint, so the new code appears only through the repaint asked for at
// the end.
void UserLoginDlg::NewCode() {
    m_verifyCode.Generate();
    m_verifyCode.Render();
    m_codePicture = m_verifyCode.GetBitmap();
    Refresh(false);
}

// Fills the fields and runs OnLogin with a button event made here, so console and typed logins
// share one path. m_consoleMode has to be set first, because both the field rule and the code
// check in OnLogin read it.
void UserLoginDlg::ConsoleLogin(const std::string& account, const std::string& password) {
    m_consoleMode = 1;
    m_accountCtrl->ChangeValue(qm::GbkToWx(account));
    m_passwordCtrl->ChangeValue(qm::GbkToWx(password));
    DisableCodeFieldByRule();
    wxCommandEvent ev(wxEVT_BUTTON, wxID_OK);
    OnLogin(ev);
    // A login refused before it started (no account) waits for the user in the dialog.
    if (!m_timer.IsRunning() && !MultiAccountMode()) Show();
}

int UserLoginDlg::RunModal() {
    if (!m_consoleMode) return ShowModal();
    // Console mode: the login runs without the dialog being shown; a failure shows it.
    wxGUIEventLoop loop;
    // Published so that EndDialog can leave the loop; Exit(code) makes Run return that code. The
    // pointer is cleared as soon as Run returns, because the loop is a local object.
    g_consoleLoop = &loop;
    const int result = loop.Run();
    g_consoleLoop = nullptr;
    return result;
}

// Ends the dialog in whichever way it runs: modal, under the console loop, or neither, when just
// the return code is kept. The timer stops first, so no new ticks arise while the dialog closes.
void UserLoginDlg::EndDialog(int code) {
    m_timer.Stop();
    if (IsModal()) EndModal(code);
    else if (g_consoleLoop) g_consoleLoop->Exit(code);
    else SetReturnCode(code);
}

void UserLoginDlg::OnLogin(wxCommandEvent&) {
    Updater::NotifyLoginStarted();
    CServiceProxy* svr = CurrentSvr();
    ServerParamData* data = CurrentServerParam();
    const int s = m_server->GetSelection();
    // An index past the groups is the set-up entry, which is no server to log in to.
    if (s < 0 || !svr || !data || s >= static_cast<int>(data->groups.size())) return;
    // Stored before the input is checked, because StartLogin finds its group through this index
    // and not through the control.
    data->current = s;
    ServerGroup& group = data->groups[static_cast<size_t>(s)];
    m_brokerID = Trim(group.BrokerID, true);
    const std::string typedAccount = qm::WxToGbk(m_accountCtrl->GetValue());
    // Without the tick an empty text is stored, which drops the account remembered for this group.
    group.InvestorID = m_saveAccount->GetValue() ? typedAccount : std::string();

    // Only trailing blanks are cut from the account, while the password below is taken exactly as
    // typed.
    m_account = Trim(typedAccount, false);
    m_password = qm::WxToGbk(m_passwordCtrl->GetValue());
    const std::string code = Trim(qm::WxToGbk(m_codeCtrl->GetValue()), false);
    m_oneTimePassword = qm::WxToGbk(m_dynPwdCtrl->GetValue());
    const long boxStyle = wxOK | wxCENTRE;
    if (m_account.empty()) {
        ShowModalBoxByKey("USERLOGINDLG_INPUTACCOUNT", "USERLOGINDLG_INFORMATION", boxStyle);
        NewCode();
        return;
    }
    // A console login has nobody to read the picture, so it skips the code even when the
    // configuration asks for it.
    if (m_consoleMode == 0 && IsVerifyRequired()) {
        if (code.empty()) {
            ShowModalBoxByKey("OLS_PLEASE_INPUT_VERIFICATION", "USERLOGINDLG_INFORMATION", boxStyle);
            NewCode();
            return;
        }
        // A wrong code is replaced at once, as after the other refusals here, so every new try has
        // to read a new picture.
        if (!VerifyCode::Matches(code, m_verifyCode.GetCode())) {
            ShowModalBoxByKey("USERLOGINDLG_VERIFYERROR", "USERLOGINDLG_INFORMATION", boxStyle);
            NewCode();
            return;
        }
    }
    // Placed after the checks, so a refused input leaves the old instance running.
    if (g_CommandLine.RestartMode) CloseOldInstance(g_CommandLine.OldMainWnd);
    StartLogin();
}

// Starts an attempt from the members that OnLogin filled. ContinueLogin comes here again with
// nothing but the password replaced, so the broker, account and one-time password of the previous
// attempt are used once more.
void UserLoginDlg::StartLogin() {
    CServiceProxy* svr = CurrentSvr();
    ServerParamData* data = CurrentServerParam();
    if (!svr || !data || data->current < 0 || data->current >= static_cast<int>(data->groups.size())) return;
    ServerGroup& group = data->groups[static_cast<size_t>(data->current)];
    // The inputs stay locked during the attempt, and OnLoginFailed opens them again. The Exit
    // button is spared by EnableInputs, so the user can still leave.
    EnableInputs(false);

    // Starting from a fresh value keeps a resolved address or port of the previous attempt from
    // surviving when the setting is now empty.
    m_proxy = ProxyParam();
    m_proxy.Type = data->ProxyType;
    m_proxy.User = data->ProxyUser;
    m_proxy.Password = data->ProxyPwd;
    m_proxy.Addr = data->ProxyAddr;
    m_proxy.PortText = data->ProxyPort;
    if (!m_proxy.Addr.empty()) m_proxy.ResolvedAddr = ParseHttpHostAddr(m_proxy.Addr.c_str()).IP;
    if (!m_proxy.PortText.empty()) m_proxy.Port = static_cast<int32_t>(std::atoi(m_proxy.PortText.c_str()));

    svr->SetLoginParam(m_brokerID, m_account, m_password, m_oneTimePassword);
    if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance()) mgr->RenameAccount(svr, m_account);
    svr->SetProxyParam(m_proxy);
    if (MultiAccountMode()) return;

    svr->SetTradeFrontAddrs(group.Trading);
    svr->SetQuotFrontAddrs(group.MarketData);
    // Opens the failure gate that OnLoginFailed left shut. Without this call LoginFailed and its
    // relatives would ignore a failure of the new attempt. It comes before Login, so that even an
    // early failure counts.
    m_sequence->BeginAttempt();
    // The replacement password goes with this login: the sequence sends the change once the
    // front allows it and logs in with the new password.
    if (!m_replacementPassword.empty())
        m_sequence->SetPasswordChange(m_brokerID, m_account, m_password, m_replacementPassword);
    svr->Login(m_account, m_password, 0);
    // The characters are overwritten because clear() by itself leaves them in the buffer. Emptying
    // the text also limits the change to this one attempt.
    m_replacementPassword.assign(m_replacementPassword.size(), '\0');
    m_replacementPassword.clear();

    ShowLoggingIn(svr);
    // This timer drives the attempt, and it is also what PostLoginFailed and ContinueLogin test to
    // learn whether an attempt is under way.
    m_timer.Start(100, wxTIMER_CONTINUOUS);

    CThostFtdcQryNoticeField notice{};
    // At most 10 characters are copied, and the braces above zeroed the struct, so the text keeps
    // its terminator even when the broker ID is longer.
    std::strncpy(notice.BrokerID, m_brokerID.c_str(), 10);
    svr->ReqQryNotice(notice, 0);
    CThostFtdcQryTradingNoticeField tradingNotice{};
    svr->ReqQryTradingNotice(tradingNotice, 0);
}

void UserLoginDlg::ShowLoggingIn(CServiceProxy* svr) {
    if (svr->IsSupportLoginProgress()) {
        wxString text = LangText("USERLOGINDLG_LOGINING");
        if (!m_proxy.Type.empty()) text += "(" + qm::GbkToWx(m_proxy.Type) + ")";
        SetStatusTextDisplay(text);
    } else {
        SetStatusTextDisplay(LangText("USERLOGINDLG_DLDOWNLOADING"));
    }
}

void UserLoginDlg::ContinueLogin(const std::string& password) {
    m_password = password;
    m_passwordCtrl->ChangeValue(qm::GbkToWx(password));
    // After the failure path has ended; the code was checked for the attempt that failed.
    CallAfter([this]() {
        // This runs later from the event queue, when the user may already have pressed the login
        // button. The running timer shows that, and a second start is left out.
        if (!m_timer.IsRunning()) StartLogin();
    });
}

// Brings a failed attempt to a state from which the user can try again. The sequence and the timer
// are silenced first, because the dialogs further down run their own event loop, in which ticks
// and late answers would still be handled. Logout follows those dialogs, and a new attempt, if
// there is one, is queued last.
void UserLoginDlg::OnLoginFailed(const std::string& message) {
    CServiceProxy* svr = CurrentSvr();
    if (!MultiAccountMode() && svr) m_sequence->UnsubscribeAll();
    m_sequence->BeginAttempt();
    m_sequence->TakeFailure();  // until the next attempt, nothing else fails
    m_timer.Stop();
    SetStatusTextDisplay(wxEmptyString);
    m_passwordCtrl->Clear();
    m_codeCtrl->Clear();
    EnableInputs(true);
    if (MultiAccountMode()) m_accountCtrl->Disable();
    // EnableInputs(true) has just opened the code field as well, so the rule is applied once more.
    DisableCodeFieldByRule();

    int errorId = 0;
    std::string errorText;
    if (svr) {
        svr->GetLoginErrorID(errorId);
        errorText = svr->GetLoginErrorMsg();
    }
    std::string& pending = PendingFailureText();
    // The text is chosen in this order: the message passed in, the service's own error, a text
    // left by SetPendingFailureText, and the general failure text when all of these are empty.
    if (!message.empty()) pending = message;
    else if (errorId != 0) pending = errorText;
    if (pending.empty()) pending = qm::WxToGbk(LangText("USERLOGINDLG_FAILED"));
    bool cancelExit = false;
    std::string changed;  // the new password of a forced change that went through
    if (errorId == 140 || errorId == 131) {
        // The brokerage wants a new password first: the change goes out on this connection.
        ModifyPwdDlg_loginfirsttime dlg(this, m_accountCtrl->GetValue(), LangText("USERLOGINDLG_ERROR"), m_brokerID,
                                        pending);
        const int result = dlg.ShowModal();
        cancelExit = result == ModifyPwdDlg_loginfirsttime::ID_CANCEL_EXIT;
        if (result == wxID_OK) changed = dlg.GetChangedPassword();
    } else {
        ShowModalBox(qm::GbkToWx(pending), LangText("USERLOGINDLG_ERROR"), wxOK | wxICON_ERROR, this);
    }
    // Not earlier, because the forced change above goes out on this connection.
    if (svr) svr->Logout();
    m_gauge->SetValue(0);
    NewCode();
    // An expired password (error 141, or a text that says so) goes on to the change dialog;
    // the login then continues with the change.
    bool replaced = false;
    // 20 is the length of "Password has expired", so anything after it is ignored, and a shorter
    // text simply compares unequal.
    if (errorId == 141 || pending.compare(0, 20, "Password has expired") == 0) replaced = RunChangePassword();
    // The text is static, so leaving it filled would make it turn up again with the next failure
    // that brings no text of its own.
    pending.clear();
    if (svr) svr->NotifyInitQryFail();
    m_sequence->ClearStarted();
    if (cancelExit) {
        EndDialog(wxID_CANCEL);
        return;
    }
    // The hidden login needs its user now. m_consoleMode stays set, so later tries in this dialog
    // are not asked for the code either.
    if (m_consoleMode && !IsShown()) Show();
    if (!changed.empty()) {
        ContinueLogin(changed);
        // ContinueLogin has taken its own copy by now, so this one can be overwritten.
        changed.assign(changed.size(), '\0');
        return;
    }
    if (replaced) {
        // The field was cleared above, but RunChangePassword put the old password back into it.
        // The login therefore starts with the old one, while the new one waits in
        // m_replacementPassword for StartLogin.
        ContinueLogin(qm::WxToGbk(m_passwordCtrl->GetValue()));
        return;
    }
    // The password is typed again.
    FocusPasswordField();
}

void UserLoginDlg::SetStatusTextDisplay(const wxString& text) {
    m_status->Hide();
    m_status->SetLabel(text);
    m_status->Show();
}

// Exit has to work during an attempt and the gauge shows its progress, so both are passed over, as
// are the labels and the virtual keyboard, which take no login input of their own.
void UserLoginDlg::EnableInputs(bool enable) {
    for (wxWindow* child : GetChildren()) {
        if (child->GetId() == wxID_CANCEL || child->GetId() == ID_GAUGE) continue;
        if (dynamic_cast<ybStaticText*>(child)) continue;
        if (child == m_keyboard) continue;
        child->Enable(enable);
    }
}

// Puts the keyboard near the lower right part of the dialog: for a dialog at (100, 100) of 560 by
// 380 it goes to x = 100 + 420 - 5 = 515 and y = 100 + 285 - 25 = 360. For a keyboard already
// shown only the move happens, which is how OnMove makes it follow the dialog.
void UserLoginDlg::ShowKeyboard() {
    if (!m_keyboard) return;
    const wxPoint p = GetPosition();
    const wxSize sz = GetSize();
    m_keyboard->Move(p.x + sz.x * 3 / 4 - 5, p.y + sz.y * 3 / 4 - 25);
    if (!m_keyboard->IsShown()) {
        // Shown without taking the focus: typed keys go on to the password field.
        m_keyboard->Show();
        FocusPasswordField();
    }
}

void UserLoginDlg::FocusPasswordField() {
    // Focusing a field brings its dialog to the front; the keyboard goes back above it.
    m_passwordCtrl->SetFocus();
    if (m_keyboard && m_keyboard->IsShown()) qm::RaiseWithoutFocus(m_keyboard);
}

// Watches for other top-level windows being hidden or destroyed and then queues TakeKeyboardBack.
// It never consumes an event, since each path returns Event_Skip. The pending flag joins a hide
// and the destroy that follows it into one queued call.
int UserLoginDlg::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    const bool gone = type == wxEVT_DESTROY || (type == wxEVT_SHOW && !static_cast<wxShowEvent&>(event).IsShown());
    if (!gone) return Event_Skip;
    // A window being destroyed is no longer of its own class: the language's cast tells that safely.
    auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
    if (window && window != this && window != m_keyboard && IsShown() && !m_keyboardBackPending) {
        m_keyboardBackPending = true;
        // Queued and not called directly, because the other window is still in the middle of
        // closing here.
        CallAfter(&UserLoginDlg::TakeKeyboardBack);
    }
    return Event_Skip;
}

// Brings the dialog, and above it the virtual keyboard if shown, back to the front after another
// window has gone. The flag is cleared before the early returns; otherwise one of them would stop
// later closings from being noticed.
void UserLoginDlg::TakeKeyboardBack() {
    m_keyboardBackPending = false;
    if (!IsShown() || IsBeingDeleted()) return;
    // Not while a dialog of its own (or a box) is still modal above it.
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog != this && dialog->IsModal() && dialog->IsShown()) return;
    }
    Raise();
    if (m_keyboard && m_keyboard->IsShown()) qm::RaiseWithoutFocus(m_keyboard);
}

// --- ILoginView
void UserLoginDlg::SetStatusText(const std::string& key) {
    SetStatusTextDisplay(key.empty() ? wxString() : LangText(key.c_str()));
}
int UserLoginDlg::GetGaugeValue() { return m_gauge->GetValue(); }
int UserLoginDlg::GetGaugeRange() { return m_gauge->GetRange(); }
void UserLoginDlg::SetGaugeValue(int v) { m_gauge->SetValue(v); }
void UserLoginDlg::PulseGauge() { m_gauge->Pulse(); }
// This only stores the text. The failure itself is reported by another call, and OnLoginFailed
// uses the text if neither a message nor a service error takes its place.
void UserLoginDlg::SetPendingFailureText(const std::string& key) {
    PendingFailureText() = qm::WxToGbk(LangText(key.c_str()));
}
// The gate lets one failure through for an attempt, so a second report, for example while the box
// of the first is still open, does nothing.
void UserLoginDlg::LoginFailed() {
    if (m_sequence->TakeFailure()) OnLoginFailed(std::string());
}
void UserLoginDlg::PostLoginFailed() {
    CallAfter([this]() {
        // An attempt that ended meanwhile (finished, cancelled or failed already) fails no more.
        if (m_timer.IsRunning()) OnLoginFailed(std::string());
    });
}
void UserLoginDlg::FinishOK() { EndDialog(wxID_OK); }
void UserLoginDlg::LoginFailedWith(const std::string& message) {
    if (m_sequence->TakeFailure()) OnLoginFailed(message);
}
// Phase "Positions" and 30 seconds give "Positions: no answer in 30 s" with the fallback. A
// configured format must likewise take a text and then an integer, since those are the arguments
// passed to Format.
void UserLoginDlg::LoginUnanswered(const std::string& phaseKey, int seconds) {
    if (!m_sequence->TakeFailure()) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    const char* fallback = "%s: no answer in %d s";
    const std::string format =
        cfg && cfg->IsLoaded() ? cfg->GetTextWithFormatCheck("USERLOGINDLG_QRYTIMEOUT", fallback) : fallback;
    const wxString text = wxString::Format(qm::LanguageTextToWx(format), LangText(phaseKey.c_str()), seconds);
    OnLoginFailed(qm::WxToGbk(text));
}
// Logs in a second time within the same attempt, so there is no BeginAttempt and the timer goes
// on. The parameters are set again because the service still holds the old password; the proxy and
// the front addresses are not set anew.
void UserLoginDlg::LogInAgain(const std::string& newPassword) {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    svr->Logout();
    m_password = newPassword;
    m_passwordCtrl->ChangeValue(qm::GbkToWx(newPassword));
    svr->SetLoginParam(m_brokerID, m_account, m_password, m_oneTimePassword);
    svr->Login(m_account, m_password, 0);
    ShowLoggingIn(svr);
}

// --- events
void UserLoginDlg::OnExit(wxCommandEvent&) { EndDialog(wxID_CANCEL); }

// The result of ShowModal is not needed, because SelSvrDlg changes the server choice itself as
// soon as a radio button is picked.
void UserLoginDlg::OnSelSvr(wxCommandEvent&) {
    wxArrayString names;
    if (ServerParamData* data = CurrentServerParam())
        for (const ServerGroup& g : data->groups) names.Add(GroupDisplayName(g));
    SelSvrDlg dlg(this, names, m_server->GetSelection());
    dlg.ShowModal();
}

void UserLoginDlg::OnChangePassword(wxCommandEvent&) { RunChangePassword(); }

// Sends nothing itself. The new password waits in m_replacementPassword for the next StartLogin,
// and the old one goes into the field because that login still has to be made with it. A cancelled
// dialog leaves both untouched and returns false.
bool UserLoginDlg::RunChangePassword() {
    ChangePWDDlg dlg(this, m_passwordCtrl->GetValue());
    if (dlg.ShowModal() != wxID_OK) return false;
    m_replacementPassword = qm::WxToGbk(dlg.GetNewPassword());
    m_passwordCtrl->ChangeValue(dlg.GetOldPassword());
    return true;
}

void UserLoginDlg::OnServerChoice(wxCommandEvent&) {
    const int s = m_server->GetSelection();
    const int n = static_cast<int>(m_server->GetCount());
    ServerParamData* data = CurrentServerParam();
    // n counts the set-up entry too: with 3 groups it is 4, entries 0 to 2 are servers and entry 3
    // opens the set-up.
    if (s >= 0 && s < n - 1) {
        std::string account;
        if (data && s < static_cast<int>(data->groups.size())) account = data->groups[static_cast<size_t>(s)].InvestorID;
        // The account field and the tick both follow the chosen group, so what was typed for
        // another server is replaced, by an empty text if nothing is remembered.
        m_accountCtrl->ChangeValue(qm::GbkToWx(account));
        m_saveAccount->SetValue(!account.empty());
    } else if (s == n - 1) {
        // Run after the choice's own popup has closed: a modal loop inside it keeps its grab.
        CallAfter([this]() {
            {
                CProxySvrSetupDlg dlg;
                dlg.ShowModal();
            }
            FillServerChoice();
            // Filling the choice anew drops its selection. Entry 0 exists in any case: it is the
            // first group, or the set-up entry when there are no groups.
            m_server->SetSelection(0);
        });
    }
}

void UserLoginDlg::OnShowWebCheck(wxCommandEvent&) {
    SystemParamCfg* sys = SystemParams();
    if (sys && m_showWeb) sys->ShowWebPexal.Set(m_showWeb->GetValue());
}

void UserLoginDlg::OnHideAccountCheck(wxCommandEvent&) {
    // The box exists only outside multi-account mode, where the constructor makes it.
    if (!m_hideAccount) return;
    const bool hide = m_hideAccount->GetValue();
    // GTK cannot change the masking of a live entry: the field is made anew in its place.
    const wxString value = m_accountCtrl->GetValue();
    const bool enabled = m_accountCtrl->IsEnabled();
    wxTextCtrl* field = new wxTextCtrl(this, wxID_ANY, value, m_accountCtrl->GetPosition(), m_accountCtrl->GetSize(),
                                       hide ? wxTE_PASSWORD : 0);
    // A new control would otherwise come last in the tab order. The old field must still exist
    // here, as it marks the place.
    field->MoveAfterInTabOrder(m_accountCtrl);
    m_accountCtrl->Destroy();
    // The ID is given only after the old field has gone, so two fields never share it and a lookup
    // such as the one in OnCharHook finds the live one.
    field->SetId(ID_ACCOUNT);
    field->Enable(enabled);
    m_accountCtrl = field;
    m_accountCtrl->Refresh();
    SystemParamCfg* sys = SystemParams();
    if (sys) sys->HideAccount.Set(hide);
}

void UserLoginDlg::OnTimer(wxTimerEvent&) { m_sequence->OnTimer(); }

// Tab moves through a fixed list and wraps at both ends. Other keys, and Tab while the focus is on
// a control outside the list, are skipped on to the normal handling.
void UserLoginDlg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB) {
        event.Skip();
        return;
    }
    static const int cycle[] = {ID_SERVER, ID_ACCOUNT, ID_PASSWORD, ID_CODE, ID_DYNPWD, wxID_OK, wxID_CANCEL};
    const int n = sizeof(cycle) / sizeof(cycle[0]);
    wxWindow* focus = wxWindow::FindFocus();
    int at = -1;
    for (int i = 0; i < n && focus; ++i)
        if (focus->GetId() == cycle[i] && focus->GetParent() == this) at = i;
    if (at < 0) {
        event.Skip();
        return;
    }
    // Adding n - 1 steps back without a negative remainder: with n = 7, Shift+Tab from entry 0
    // gives 6 % 7 = 6, and Tab from entry 6 gives 7 % 7 = 0.
    const int next = event.ShiftDown() ? (at + n - 1) % n : (at + 1) % n;
    if (wxWindow* w = FindWindow(cycle[next])) w->SetFocus();
}

void UserLoginDlg::OnPaint(wxPaintEvent&) {
    // The labels paint the picture under themselves: they need no repaint of their own here
    // (asking for one made every paint of the dialog the cause of the next).
    wxAutoBufferedPaintDC dc(this);
    if (!m_background.IsOk()) {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        return;
    }
    dc.DrawBitmap(m_background, 0, 0, false);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(m_versionFont);
    dc.SetBackgroundMode(wxTRANSPARENT);
    // The version text at (446, 52), or further left where the dialog's edge would cut it.
    const wxSize text = dc.GetTextExtent(m_versionText);
    // In a client area 550 wide a text of 130 starts at 550 - 130 - 4 = 416, while one of 80 could
    // start at 466 and is held at 446. The outer max keeps a very long text from starting left of
    // the edge.
    const int x = std::max(0, std::min(446, GetClientSize().x - text.x - 4));
    dc.DrawLabel(m_versionText, wxRect(x, 52, std::max(80, text.x), std::max(17, text.y)), wxALIGN_LEFT | wxALIGN_TOP);
    // OnLeftDown tests clicks against this same position, so both places have to change together.
    if (m_codePicture.IsOk()) dc.DrawBitmap(m_codePicture, 335, 210, false);
}

void UserLoginDlg::OnLeftDown(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    // Clicking the picture asks for another code. With the field disabled no code is checked, so
    // the click is ignored.
    if (m_codeCtrl->IsEnabled() && m_codePicture.IsOk() &&
        wxRect(335, 210, m_codePicture.GetWidth(), m_codePicture.GetHeight()).Contains(p))
        NewCode();
}

void UserLoginDlg::OnLeftUp(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    if (m_saveAccount && m_saveAccount->IsShown() && m_saveAccount->IsEnabled()) {
        const wxRect box = m_saveAccount->GetRect();
        // The strip right of the box works like the box itself. For a box at x 335 and 14 wide,
        // GetRight() is 348, so the strip covers x 347 to 396.
        if (wxRect(box.GetRight() - 1, box.GetTop(), 50, box.GetHeight()).Contains(p))
            m_saveAccount->SetValue(!m_saveAccount->GetValue());
    }
    if (m_keyboard && m_keyboard->IsShown()) m_keyboard->Hide();
}

void UserLoginDlg::OnMove(wxMoveEvent& event) {
    // The keyboard's place is worked out from the dialog's position, so it has to be set again
    // after each move.
    if (m_keyboard && m_keyboard->IsShown()) ShowKeyboard();
    event.Skip();
}

// Ties the virtual keyboard to the password field: focus there shows it, and focus on the code,
// account, one-time password or login control hides it. Other controls, such as the server choice,
// leave it as it is. ShowKeyboard focuses the password field again, but by then the keyboard
// counts as shown, so that nested event only raises it and does not start over.
void UserLoginDlg::OnChildFocus(wxChildFocusEvent& event) {
    wxWindow* w = event.GetWindow();
    if (w == m_passwordCtrl && m_keyboard && !m_keyboard->IsShown()) ShowKeyboard();
    else if (w == m_passwordCtrl && m_keyboard) qm::RaiseWithoutFocus(m_keyboard);
    else if (m_keyboard && m_keyboard->IsShown() &&
             (w == m_codeCtrl || w == m_accountCtrl || w == m_dynPwdCtrl || w == m_loginButton))
        m_keyboard->Hide();
    event.Skip();
}

// --- SelSvrDlg

SelSvrDlg::SelSvrDlg(UserLoginDlg* parent, const wxArrayString& groups, int selection)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
               wxSize(200, 21 * static_cast<int>(groups.size()) + 65), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog"),
      m_login(parent) {
    LogDialogCreation("UserLoginDlg", __LINE__, this);
    wxString title = LangText("USERLOGINDLG_SERVER");
    title.Replace(":", "");
    title.Replace(wxString::FromUTF8("\xEF\xBC\x9A"), "");
    SetTitle(title);
    if (!groups.empty()) {
        // Each group adds 21 pixels to the dialog and to the box alike: 3 groups make a dialog of
        // 63 + 65 = 128 and a box of 63 + 29 = 92 in height.
        wxRadioBox* box = new wxRadioBox(this, wxID_ANY, title, wxDefaultPosition,
                                         wxSize(180, 21 * static_cast<int>(groups.size()) + 29), groups, 1,
                                         wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
        // The set-up entry of the server choice has no radio button. Its index equals the number
        // of groups, so this test leaves the box at its default selection.
        if (selection >= 0 && selection < static_cast<int>(groups.size())) box->SetSelection(selection);
        box->Bind(wxEVT_RADIOBOX, &SelSvrDlg::OnRadio, this);
    }
}

// The radio buttons and the server choice are filled from the same groups in the same order, so
// the index carries over unchanged. The choice changes at once, without a confirming button.
void SelSvrDlg::OnRadio(wxCommandEvent& event) {
    if (wxChoice* choice = dynamic_cast<wxChoice*>(m_login->FindWindow(UserLoginDlg::ID_SERVER)))
        choice->SetSelection(event.GetSelection());
}
