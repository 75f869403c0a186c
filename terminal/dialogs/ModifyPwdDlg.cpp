/*
 * Checks the typed passwords, sends one of two update requests and ends when its answer arrives.
 * OnOk follows the radio choice: it subscribes the callback of that kind and sends the request.
 * The callback only posts a copy of the answer to the dialog held in the locked pointer; the two
 * answer handlers then run on the GUI thread and share Answered, which shows the result. Answers
 * and Cancel both end through EndWith, which empties the password boxes first.
 */
#include "terminal/dialogs/ModifyPwdDlg.h"

#include <cstring>
#include <memory>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/shell/PasswordUpdateRsp.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/GbkField.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/SecretText.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

LockedPointer<ModifyPwdDlg> g_openDialog;
constexpr int32_t kAnswerSize = 216;

// The text of a masked field as GBK; the caller wipes it.
std::string Secret(wxTextCtrl* field) { return qm::WxToGbk(field->GetValue()); }

} // namespace

// The service is chosen once and kept, so the destructor unsubscribes from the same one even if
// the current service has changed since. It has to outlive the dialog.
ModifyPwdDlg::ModifyPwdDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : wxDialog(parent, wxID_ANY, LangText("CHANGEPASSWORD"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX, "dialog"),
      m_svr(svr ? svr : CurrentSvr()) {
    LogDialogCreation("ModifyPwdDlg.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    SetBackgroundColour(wxColour(255, 255, 240));
    // wxRB_GROUP opens the group that the next radio button joins, so the two exclude each other
    // only while they are created in this order.
    m_tradeRadio = new wxRadioButton(this, ID_TRADE, LangText("GUI_MODIFY_TRADE_PWD"), wxPoint(60, 14),
                                     wxSize(120, 17), wxRB_GROUP);
    m_accountRadio = new wxRadioButton(this, ID_ACCOUNT, LangText("GUI_MODIFY_ACCOUNT_PWD"), wxPoint(200, 15),
                                       wxSize(130, 17));
    m_tradeRadio->SetValue(true);
    for (wxWindow* r : {static_cast<wxWindow*>(m_tradeRadio), static_cast<wxWindow*>(m_accountRadio)})
        TakeNaturalSize(r);
    new wxStaticText(this, wxID_STATIC, LangText("GUI_OLD_PWD"), wxPoint(94, 51));
    m_old = new wxTextCtrl(this, ID_OLD, wxEmptyString, wxPoint(163, 48), wxSize(121, 19), wxTE_PASSWORD);
    new wxStaticText(this, wxID_STATIC, LangText("GUI_NEW_PWD"), wxPoint(95, 79));
    m_new = new wxTextCtrl(this, ID_NEW, wxEmptyString, wxPoint(163, 76), wxSize(121, 19), wxTE_PASSWORD);
    new wxStaticText(this, wxID_STATIC, LangText("PWDCONFIRM"), wxPoint(84, 107));
    m_confirm = new wxTextCtrl(this, ID_CONFIRM, wxEmptyString, wxPoint(163, 104), wxSize(121, 19), wxTE_PASSWORD);
    for (wxTextCtrl* f : {m_old, m_new, m_confirm}) {
        // Forty single-byte characters and the terminating zero fill the 41-byte password fields
        // of the CTP structures.
        f->SetMaxLength(40);
        TakeNaturalHeight(f);
    }
    m_currencyLabel = new wxStaticText(this, wxID_STATIC, LangText("BT_DETAIL_CURENCY"), wxPoint(43, 135),
                                       wxSize(90, 20), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_currency = new wxComboBox(this, ID_CURRENCY, wxEmptyString, wxPoint(163, 132), wxSize(121, 20), 0, nullptr,
                                wxCB_READONLY, wxDefaultValidator, "WxComboBox1");
    TakeNaturalHeight(m_currency);
    // Hidden to match the preset trading choice; OnRadioSelected shows both for the fund account.
    m_currencyLabel->Hide();
    m_currency->Hide();
    m_okButton = new wxButton(this, ID_OK, LangText("ASKNAMEDLG_OK"), wxPoint(82, 174), wxSize(75, 25));
    m_cancelButton = new wxButton(this, ID_CANCEL, LangText("ASKNAMEDLG_CANCEL"), wxPoint(192, 174), wxSize(75, 25));
    if (m_svr)
        for (const std::string& c : m_svr->GetCurrencyList(false, true)) m_currency->Append(qm::GbkToWx(c));
    SetSize(8, 8, 375, 265);
    Centre(wxBOTH);
    // Setting a radio button from code sends no event, so the flags are brought in line with the
    // preset by hand.
    m_trade = true;
    m_account = false;
    Bind(wxEVT_BUTTON, &ModifyPwdDlg::OnOk, this, ID_OK);
    Bind(wxEVT_BUTTON, &ModifyPwdDlg::OnCancel, this, ID_CANCEL);
    Bind(wxEVT_RADIOBUTTON, &ModifyPwdDlg::OnRadioSelected, this, ID_TRADE);
    Bind(wxEVT_RADIOBUTTON, &ModifyPwdDlg::OnRadioSelected, this, ID_ACCOUNT);
    Bind(wxEVT_RSP_USER_PASSWORD_UPDATE, &ModifyPwdDlg::OnRspUserPasswordUpdate, this);
    Bind(wxEVT_PLATFORM_ACCOUNTPWDUPDATE, &ModifyPwdDlg::OnRspTradingAccountPasswordUpdate, this);
    m_old->SetFocus();
    // Set as the last step, so that an answer is posted only to a finished dialog.
    g_openDialog.Set(this);
}

ModifyPwdDlg::~ModifyPwdDlg() {
    // Both kinds are ended whichever was sent, because a cancel or an error answer leaves the
    // subscription made by OnOk in place.
    if (m_svr) {
        m_svr->UnSubscribeBusinessData(BID_RspTradingAccountPasswordUpdate, kSubscriberID);
        m_svr->UnSubscribeBusinessData(BID_RspUserPasswordUpdate, kSubscriberID);
    }
    g_openDialog.Clear(this);
    ClearFields();
}

int ModifyPwdDlg::UserPasswordUpdateCallBack(int32_t, char* pPackage) {
    PostPackageCopy(g_openDialog, pPackage, BID_RspUserPasswordUpdate, kAnswerSize, wxEVT_RSP_USER_PASSWORD_UPDATE,
                    -1);
    return 0;
}

int ModifyPwdDlg::TradingAccountPasswordUpdateCallBack(int32_t, char* pPackage) {
    PostPackageCopy(g_openDialog, pPackage, BID_RspTradingAccountPasswordUpdate, kAnswerSize,
                    wxEVT_PLATFORM_ACCOUNTPWDUPDATE, -1);
    return 0;
}

// The mismatch is reported first, so at most one box appears. Old "a1", new "b2", confirmation
// "b3" is a mismatch; "a1" in all three boxes is no change, and so are three empty boxes.
bool ModifyPwdDlg::CheckInput() {
    std::string oldPwd = Secret(m_old), newPwd = Secret(m_new), confirm = Secret(m_confirm);
    const bool notSame = !SecretEquals(newPwd, confirm);
    const bool notChanged = SecretEquals(newPwd, oldPwd);
    // The results are kept as flags so that the plain texts can be wiped before a message box
    // holds the method up.
    for (std::string* s : {&oldPwd, &newPwd, &confirm}) WipeString(*s);
    if (notSame) {
        ShowModalBox(LangText("PWDNOTSAME"), LangText("MAINFRAME_INITIALIZE_ERROR_CAPTION"), wxOK | wxICON_ERROR, this);
        return false;
    }
    if (notChanged) {
        ShowModalBox(LangText("PWDNOTCHANGE"), LangText("PWDNOTCHANGE"), wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

void ModifyPwdDlg::OnOk(wxCommandEvent&) {
    // The checks run first, so their messages appear even without a service.
    if (!CheckInput() || !m_svr) return;
    // Read from the boxes again, since CheckInput wiped its own copies.
    std::string oldPwd = Secret(m_old), newPwd = Secret(m_new);
    // Without replay: an answer kept from an earlier change must not end this one.
    if (m_trade) {
        // Subscribed before sending, so that a quick answer already finds the callback.
        m_svr->SubscribeBusinessData(BID_RspUserPasswordUpdate, kSubscriberID, &UserPasswordUpdateCallBack, false);
        CThostFtdcUserPasswordUpdateField field;
        // Zeroing leaves the members not set here, such as the broker and user ids, as empty
        // strings.
        std::memset(&field, 0, sizeof field);
        PutGbk(field.OldPassword, oldPwd);
        PutGbk(field.NewPassword, newPwd);
        m_svr->ReqUserPasswordUpdate(field, 0);
        // The structure holds both passwords in plain text and is wiped as soon as the request
        // call returns.
        WipeBytes(&field, sizeof field);
    } else {
        m_svr->SubscribeBusinessData(BID_RspTradingAccountPasswordUpdate, kSubscriberID,
                                     &TradingAccountPasswordUpdateCallBack, false);
        CThostFtdcTradingAccountPasswordUpdateField field;
        std::memset(&field, 0, sizeof field);
        PutGbk(field.OldPassword, oldPwd);
        PutGbk(field.NewPassword, newPwd);
        // The text is empty when the service listed no currency.
        PutGbk(field.CurrencyID, qm::WxToGbk(m_currency->GetValue()));
        m_svr->ReqTradingAccountPasswordUpdate(field, 0);
        WipeBytes(&field, sizeof field);
    }
    // The dialog stays open after sending; its boxes are emptied later by EndWith or the
    // destructor.
    WipeString(oldPwd);
    WipeString(newPwd);
}

void ModifyPwdDlg::OnCancel(wxCommandEvent&) { EndWith(4); }

void ModifyPwdDlg::OnRadioSelected(wxCommandEvent& event) {
    if (event.GetId() == ID_TRADE) {
        m_trade = true;
        m_account = false;
        m_currencyLabel->Hide();
        m_currency->Hide();
    } else if (event.GetId() == ID_ACCOUNT) {
        m_trade = false;
        m_account = true;
        m_currencyLabel->Show();
        m_currency->Show();
        // Each switch to the fund account selects the first currency again, so a request carries
        // one whenever the list has any.
        if (m_currency->GetCount() > 0) m_currency->SetSelection(0);
    }
}

void ModifyPwdDlg::OnRspUserPasswordUpdate(wxCommandEvent& event) { Answered(event, true); }

void ModifyPwdDlg::OnRspTradingAccountPasswordUpdate(wxCommandEvent& event) { Answered(event, false); }

// The kind comes from the event and not from m_trade, which the user may have switched while the
// answer was on its way.
void ModifyPwdDlg::Answered(wxCommandEvent& event, bool trade) {
    // The handler owns the copy from here on, and the unique_ptr frees it on each return. An event
    // without a package leaves the dialog open.
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (!copy) return;
    const PasswordUpdateRsp rsp =
        trade ? InitUserPasswordUpdateRsp(copy.get()) : InitTradingAccountPasswordUpdateRsp(copy.get());
    if (rsp.ErrorID != 0) {
        ShowModalBox(qm::GbkToWx(rsp.ErrorMsg), LangText(trade ? "OIP_ERROR" : "USERLOGINDLG_ERROR"),
                     wxOK | wxICON_QUESTION, this);
    } else {
        ShowModalBox(LangText("CONFIG_MODIFY_PWD_SUCCESSED"), LangText("USERLOGINDLG_INFORMATION"), wxOK | wxCENTRE,
                     this);
        if (m_svr)
            m_svr->UnSubscribeBusinessData(trade ? BID_RspUserPasswordUpdate : BID_RspTradingAccountPasswordUpdate,
                                           kSubscriberID);
    }
    // Reached after an error answer too, so code 0 tells the caller that an answer came, not that
    // the password was changed. Another try needs a new dialog.
    EndWith(0);
}

void ModifyPwdDlg::ClearFields() {
    for (wxTextCtrl* f : {m_old, m_new, m_confirm})
        if (f) f->ChangeValue(wxEmptyString);
}

// The boxes are emptied before the dialog ends, as the object may live on after its modal loop.
// Without such a loop EndModal must not be called, and only the return code is set.
void ModifyPwdDlg::EndWith(int code) {
    ClearFields();
    if (IsModal()) EndModal(code);
    else SetReturnCode(code);
}
