/*
 * Runs the dialog in which a user changes the password at login. OnOK checks the entries,
 * subscribes to the password answer and sends the request; the answer reaches a static callback,
 * which posts a copy of it to the open dialog, where OnPasswordUpdateRsp reports the result. A
 * refusal leaves the dialog open for another try, while success or the cancel button ends it.
 * Callback and dialog meet through g_openDialog, which the constructor sets and the destructor
 * clears.
 */
#include "terminal/app/ModifyPwdDlg.h"

#include <cstring>

#include <wx/button.h>
#include <wx/stattext.h>

#include "terminal/app/ChangePwdRules.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/PackageEvent.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// The subscription takes a static function without an object, so the callback finds its dialog
// here.
LockedPointer<ModifyPwdDlg_loginfirsttime> g_openDialog;

constexpr int32_t kAnswerSize = 216;
// The four-byte error id at 128 ends where the message begins, at 132; the message's 81 bytes
// reach 213, inside the 216 that are copied.
constexpr size_t kErrorIdAt = 128, kErrorMsgAt = 132, kErrorMsgLen = 81;

void Unsubscribe() {
    if (CServiceProxy* svr = CurrentSvr())
        svr->UnSubscribeBusinessData(BID_RspUserPasswordUpdate, ModifyPwdDlg_loginfirsttime::kSubscriberID);
}

} // namespace

wxBEGIN_EVENT_TABLE(ModifyPwdDlg_loginfirsttime, wxDialog)
    EVT_BUTTON(ModifyPwdDlg_loginfirsttime::ID_MODIFY, ModifyPwdDlg_loginfirsttime::OnOK)
    EVT_BUTTON(ModifyPwdDlg_loginfirsttime::ID_CANCEL_EXIT, ModifyPwdDlg_loginfirsttime::OnCancelExit)
    EVT_COMMAND(wxID_ANY, wxEVT_RSP_USER_PASSWORD_UPDATE, ModifyPwdDlg_loginfirsttime::OnPasswordUpdateRsp)
wxEND_EVENT_TABLE()

ModifyPwdDlg_loginfirsttime::ModifyPwdDlg_loginfirsttime(wxWindow* parent, const wxString& account,
                                                         const wxString& title, const std::string& brokerID,
                                                         const std::string& reason)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(350, 250),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX, "dialog"),
      m_brokerID(brokerID) {
    LogDialogCreation("ModifyPwdDlg-LoginFirsttime", __LINE__, this);
    g_openDialog.Set(this);
    SetBackgroundColour(wxColour(255, 255, 240));
    new wxStaticText(this, wxID_STATIC, qm::GbkToWx(reason), wxPoint(40, 20), wxSize(300, 40));
    new wxStaticText(this, wxID_STATIC, wxString::FromUTF8("\xE7\x94\xA8\xE6\x88\xB7\xE5\x90\x8D\xEF\xBC\x9A"),
                     wxPoint(94, 75));  // 用户名：
    m_account = new wxTextCtrl(this, ID_ACCOUNT, account, wxPoint(163, 72), wxSize(121, 19));
    new wxStaticText(this, wxID_STATIC, LangText("GUI_OLD_PWD"), wxPoint(94, 100));
    m_old = new wxTextCtrl(this, ID_OLD, wxEmptyString, wxPoint(163, 97), wxSize(121, 19), wxTE_PASSWORD);
    new wxStaticText(this, wxID_STATIC, LangText("GUI_NEW_PWD"), wxPoint(95, 125));
    m_new = new wxTextCtrl(this, ID_NEW, wxEmptyString, wxPoint(163, 122), wxSize(121, 19), wxTE_PASSWORD);
    new wxStaticText(this, wxID_STATIC, LangText("PWDCONFIRM"), wxPoint(84, 150));
    m_confirm = new wxTextCtrl(this, ID_CONFIRM, wxEmptyString, wxPoint(163, 147), wxSize(121, 19), wxTE_PASSWORD);
    for (wxTextCtrl* field : {m_account, m_old, m_new, m_confirm}) field->SetMaxLength(40);
    new wxButton(this, ID_MODIFY, LangText("MODIFYPW_OK"), wxPoint(90, 195), wxSize(80, 25));
    new wxButton(this, ID_CANCEL_EXIT, LangText("MODIFYPW_CANCEL_EXIT"), wxPoint(200, 195), wxSize(80, 25));
    SetSize(375, 265);
    CentreOnParent();
    m_old->SetFocus();
}

ModifyPwdDlg_loginfirsttime::~ModifyPwdDlg_loginfirsttime() {
    // The subscription is ended first, before the pointer the callback relies on is cleared.
    Unsubscribe();
    g_openDialog.Clear(this);
    // Assigning the same length overwrites the characters in place; both strings can hold a
    // password.
    for (std::string* s : {&m_sent, &m_changed}) s->assign(s->size(), '\0');
}

int ModifyPwdDlg_loginfirsttime::PasswordUpdateRspCallback(int32_t, char* pPackage) {
    PostPackageCopy(g_openDialog, pPackage, BID_RspUserPasswordUpdate, kAnswerSize, wxEVT_RSP_USER_PASSWORD_UPDATE,
                    wxID_ANY);
    return 0;
}

void ModifyPwdDlg_loginfirsttime::OnOK(wxCommandEvent&) {
    const std::string oldPwd = qm::WxToGbk(m_old->GetValue());
    const std::string newPwd = qm::WxToGbk(m_new->GetValue());
    const std::string confirm = qm::WxToGbk(m_confirm->GetValue());
    switch (CheckFirstLoginPwd(oldPwd, newPwd, confirm)) {
    case FirstLoginCheck::NotSame:
        ShowModalBox(LangText("PWDNOTSAME"), LangText("MAINFRAME_INITIALIZE_ERROR_CAPTION"), wxOK | wxICON_ERROR, this);
        return;
    case FirstLoginCheck::NotChanged:
        ShowModalBox(LangText("PWDNOTCHANGE"), LangText("PWDNOTCHANGE"), wxOK | wxICON_ERROR, this);
        return;
    case FirstLoginCheck::NewEmpty:
        ShowModalBox(LangText("PWDNOTEMPTY"), LangText("MAINFRAME_INITIALIZE_ERROR_CAPTION"), wxOK | wxICON_ERROR, this);
        m_new->SetFocus();
        return;
    case FirstLoginCheck::OK: break;
    }
    // The subscription must come before the request, or a quick answer could find no subscriber.
    CServiceProxy* svr = CurrentSvr();
    // Without replay: an answer kept from an earlier change must not end this one.
    if (svr) svr->SubscribeBusinessData(BID_RspUserPasswordUpdate, kSubscriberID, &PasswordUpdateRspCallback, false);
    CThostFtdcUserPasswordUpdateField field =
        BuildFirstLoginPwdUpdate(m_brokerID, qm::WxToGbk(m_account->GetValue()), oldPwd, newPwd);
    ++m_requests;
    // Blanks the password of an earlier try before the new one takes its place.
    m_sent.assign(m_sent.size(), '\0');
    // Kept apart from m_changed until the service accepts it, so that a refused password does not
    // pass for the changed one.
    m_sent = newPwd;
    if (svr) svr->ReqUserPasswordUpdate_nologin(field, 0);
    std::memset(&field, 0, sizeof field);
}

void ModifyPwdDlg_loginfirsttime::OnPasswordUpdateRsp(wxCommandEvent& event) {
    // The copy belongs to this handler from here on, so both branches below release it with
    // delete[].
    char* copy = TakePackageCopy(event);
    if (!copy) return;
    int32_t errorId = 0;
    std::memcpy(&errorId, copy + kErrorIdAt, sizeof errorId);
    if (errorId != 0) {
        // The length is capped at the field's 81 bytes in case no zero byte ends the message. The
        // text becomes a string of its own here, so the copy can be released before the box opens.
        const wxString message = qm::GbkToWx(std::string(copy + kErrorMsgAt, strnlen(copy + kErrorMsgAt, kErrorMsgLen)));
        delete[] copy;
        ShowModalBox(message, LangText("OIP_ERROR"), wxOK | wxICON_QUESTION, this);
        return;
    }
    delete[] copy;
    // Only an accepted password gets here, and it is stored before the dialog ends.
    m_changed = m_sent;
    ShowModalBox(LangText("CONFIG_MODIFY_PWD_SUCCESSED"), LangText("USERLOGINDLG_INFORMATION"), wxOK | wxCENTRE, this);
    Unsubscribe();
    EndWith(wxID_OK);
}

void ModifyPwdDlg_loginfirsttime::OnCancelExit(wxCommandEvent&) { EndWith(ID_CANCEL_EXIT); }

void ModifyPwdDlg_loginfirsttime::EndWith(int code) {
    // EndModal is valid only while the dialog runs modally; otherwise just the return code is
    // stored and the window is not closed here.
    if (IsModal()) EndModal(code);
    else SetReturnCode(code);
}
