/*
 * Changes one of two passwords through the trading service and leaves the page once the answer has
 * been shown. OnOk checks the entries, subscribes to the matching answer and sends the request;
 * the answer reaches a static callback on the data-center thread, which posts a copy as an event
 * to the page in g_page. Both events end in OnRsp on the GUI thread, which shows the result, then
 * returns to the main window and closes a floating host. m_bTrading, set by the type combo,
 * decides which request OnOk sends.
 */
#include "terminal/accountpages/ModifyPwdPage.h"

#include <cstring>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {
// The callbacks are static and get no page pointer, so they find the page here. It is set on the
// GUI thread and used on the data-center thread, which is why the pointer is a locked one.
LockedPointer<CJ_ModifyPwdDlg> g_page;

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    // Zeroing first and copying at most N - 1 bytes keeps the field terminated and its tail clear:
    // with N = 4, "ABCDE" is stored as "ABC" and a zero byte.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
} // namespace

const char* CheckPasswordEntries(const std::string& oldPwd, const std::string& newPwd, const std::string& confirm) {
    // The order decides which refusal is seen. Old "a", new "a", confirm "b" gives PWDNOTSAME,
    // though new also equals old; with confirm "a" it gives PWDNOTCHANGE. The results are
    // literals, so the caller frees nothing.
    if (oldPwd.empty() || newPwd.empty() || confirm.empty()) return "PWDNOTEMPTY";
    if (confirm != newPwd) return "PWDNOTSAME";
    if (newPwd == oldPwd) return "PWDNOTCHANGE";
    return nullptr;
}

// Counts bytes, and OnOk passes GBK text. Of 45 bytes the first 40 are kept; a shorter or empty
// password comes back whole.
std::string CutPassword(const std::string& pwd) { return pwd.substr(0, 40); }

CJ_ModifyPwdDlg::CJ_ModifyPwdDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL | wxNO_BORDER, name) {
    CreateTitleAndButtons("CHANGEPASSWORD");
    m_pBtnSaveAndReturn->Hide();
    // Return: on to the main window from the side pane, the floating host closes otherwise.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { HandleReturn(e, false); }, ID_RETURN_NORMAL);
    CreateControls();
    // The ids 1, 2 and 0 are those CreateControls gives to OK, Clear and the type combo; change
    // them together.
    Bind(wxEVT_BUTTON, &CJ_ModifyPwdDlg::OnOk, this, 1);
    Bind(wxEVT_BUTTON, &CJ_ModifyPwdDlg::OnClear, this, 2);
    Bind(wxEVT_COMBOBOX, &CJ_ModifyPwdDlg::OnPwdTypeSelected, this, 0);
    Bind(wxEVT_USER_PASSWORD_UPDATE, &CJ_ModifyPwdDlg::OnRspUserPasswordUpdate, this);
    Bind(wxEVT_TRADING_ACCOUNT_PASSWORD_UPDATE, &CJ_ModifyPwdDlg::OnRspTradingAccountPasswordUpdate, this);
    Bind(wxEVT_LANGUAGE_CHANGED, &CJ_ModifyPwdDlg::OnLanguageChanged, this);
    // Published last, so no answer is posted to a page whose handlers are not yet bound.
    g_page.Set(this);
}

CJ_ModifyPwdDlg::~CJ_ModifyPwdDlg() {
    // Withdrawn first, so a callback that comes during the unsubscribing no longer finds this
    // page.
    g_page.Clear(this);
    if (CServiceProxy* svr = CurrentSvr()) {
        // Both subscriptions are ended here because OnRsp ends one just after a success; after a
        // refusal, or with no answer yet, it is still in place.
        svr->UnSubscribeBusinessData(BID_RspTradingAccountPasswordUpdate, GID_MODIFY_PASSWORD);
        svr->UnSubscribeBusinessData(BID_RspUserPasswordUpdate, GID_MODIFY_PASSWORD);
    }
}

void CJ_ModifyPwdDlg::CreateControls() {
    new wxStaticBox(this, wxID_ANY, wxEmptyString, wxPoint(24, 54), wxSize(264, 206));
    m_pTypeLabel = new wxStaticText(this, wxID_ANY, LangText("CONFIG_PWD_TYPE"), wxPoint(40, 77), wxSize(90, 20),
                                    wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    const wxString kinds[] = {LangText("CONFIG_TRADE_PWD"), LangText("CONFIG_ACCOUNT_PWD")};
    m_pTypeCombo = new wxComboBox(this, 0, wxEmptyString, wxPoint(135, 74), wxSize(96, -1), 2, kinds, wxCB_READONLY);
    m_pTypeCombo->SetSelection(0);
    m_pOldLabel = new wxStaticText(this, wxID_ANY, LangText("OLDPWD"), wxPoint(40, 104), wxSize(90, 20),
                                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_pNewLabel = new wxStaticText(this, wxID_ANY, LangText("NEWPWD"), wxPoint(40, 131), wxSize(90, 20),
                                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_pConfirmLabel = new wxStaticText(this, wxID_ANY, LangText("PWDCONFIRM"), wxPoint(40, 158), wxSize(90, 20),
                                       wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_pOldPwd = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(135, 101), wxSize(96, -1), wxTE_PASSWORD);
    m_pNewPwd = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(135, 128), wxSize(96, -1), wxTE_PASSWORD);
    m_pConfirmPwd = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(135, 155), wxSize(96, -1), wxTE_PASSWORD);
    std::vector<std::string> currencies;
    if (CServiceProxy* svr = CurrentSvr()) currencies = svr->GetCurrencyList(false, true);
    m_pCurrencyLabel = new wxStaticText(this, wxID_ANY, LangText("BT_DETAIL_CURENCY"), wxPoint(40, 185),
                                        wxSize(90, 20), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_pCurrencyCombo = new wxComboBox(this, 3, wxEmptyString, wxPoint(135, 182), wxSize(96, -1), 0, nullptr, wxCB_READONLY);
    for (const std::string& c : currencies) m_pCurrencyCombo->Append(qm::GbkToWx(c));
    // Hidden to match the first type, the trading password; OnPwdTypeSelected shows them for the
    // fund password.
    m_pCurrencyLabel->Hide();
    m_pCurrencyCombo->Hide();
    m_pOldPwd->Clear();
    m_pNewPwd->Clear();
    m_pConfirmPwd->Clear();
    m_pOkButton = new wxButton(this, 1, LangText("OK"), wxPoint(56, 224), wxSize(75, 25));
    m_pClearButton = new wxButton(this, 2, LangText("CONFIG_CLEAR"), wxPoint(150, 224), wxSize(75, 25));
    m_bTrading = true;
    m_bFund = false;
}

void CJ_ModifyPwdDlg::OnPwdTypeSelected(wxCommandEvent&) {
    // The choice is told by its label, so the combo's items must be in the current language;
    // OnLanguageChanged refills them for that.
    m_bTrading = m_pTypeCombo->GetValue() == LangText("CONFIG_TRADE_PWD");
    m_bFund = !m_bTrading;
    m_pCurrencyLabel->Show(m_bFund);
    m_pCurrencyCombo->Show(m_bFund);
    if (m_bFund && m_pCurrencyCombo->GetCount() > 0) m_pCurrencyCombo->SetSelection(0);
}

bool CJ_ModifyPwdDlg::CheckInput() {
    const char* refusal = CheckPasswordEntries(qm::WxToGbk(m_pOldPwd->GetValue()), qm::WxToGbk(m_pNewPwd->GetValue()),
                                               qm::WxToGbk(m_pConfirmPwd->GetValue()));
    if (!refusal) return true;
    ShowModalBoxByKey(refusal, "MAINFRAME_INITIALIZE_ERROR_CAPTION", wxOK | wxICON_ERROR);
    return false;
}

void CJ_ModifyPwdDlg::OnOk(wxCommandEvent&) {
    if (!CheckInput()) return;
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    const std::string oldPwd = CutPassword(qm::WxToGbk(m_pOldPwd->GetValue()));
    const std::string newPwd = CutPassword(qm::WxToGbk(m_pNewPwd->GetValue()));
    if (m_bTrading) {
        // Subscribed before the request is sent, so that a quick answer finds its callback.
        svr->SubscribeBusinessData(BID_RspUserPasswordUpdate, GID_MODIFY_PASSWORD, UserPasswordUpdateCallback, true);
        CThostFtdcUserPasswordUpdateField field;
        std::memset(&field, 0, sizeof field);
        PutText(field.OldPassword, oldPwd);
        PutText(field.NewPassword, newPwd);
        svr->ReqUserPasswordUpdate(field, 0);
        std::memset(&field, 0, sizeof field);
    } else {
        svr->SubscribeBusinessData(BID_RspTradingAccountPasswordUpdate, GID_MODIFY_PASSWORD,
                                   TradingAccountPasswordUpdateCallback, true);
        CThostFtdcTradingAccountPasswordUpdateField field;
        std::memset(&field, 0, sizeof field);
        PutText(field.OldPassword, oldPwd);
        PutText(field.NewPassword, newPwd);
        // At most three bytes go out; an empty currency combo leaves CurrencyID all zero.
        PutText(field.CurrencyID, qm::WxToGbk(m_pCurrencyCombo->GetValue()).substr(0, 3));
        svr->ReqTradingAccountPasswordUpdate(field, 0);
        std::memset(&field, 0, sizeof field);
    }
}

void CJ_ModifyPwdDlg::OnClear(wxCommandEvent&) {
    m_pOldPwd->Clear();
    m_pNewPwd->Clear();
    m_pConfirmPwd->Clear();
}

void CJ_ModifyPwdDlg::OnLanguageChanged(wxCommandEvent&) {
    RefreshBaseTexts();
    m_pTypeLabel->SetLabel(LangText("CONFIG_PWD_TYPE"));
    // Kept as an index because the texts change. SetSelection sends no event, so m_bTrading and
    // the visibility of the currency controls stay as they were.
    const int selected = m_pTypeCombo->GetSelection();
    m_pTypeCombo->Clear();
    m_pTypeCombo->Append(LangText("CONFIG_TRADE_PWD"));
    m_pTypeCombo->Append(LangText("CONFIG_ACCOUNT_PWD"));
    m_pTypeCombo->SetSelection(selected);
    m_pOldLabel->SetLabel(LangText("OLDPWD"));
    m_pNewLabel->SetLabel(LangText("NEWPWD"));
    m_pConfirmLabel->SetLabel(LangText("PWDCONFIRM"));
    m_pOkButton->SetLabel(LangText("OK"));
    m_pClearButton->SetLabel(LangText("CONFIG_CLEAR"));
}

// Runs off the GUI thread, so it touches no control; OnRspUserPasswordUpdate later works on the
// posted copy.
int CJ_ModifyPwdDlg::UserPasswordUpdateCallback(int, char* pPackage) {
    PostPackageCopy(g_page, pPackage, BID_RspUserPasswordUpdate, sizeof(Package_RspUserPasswordUpdate),
                    wxEVT_USER_PASSWORD_UPDATE, -1);
    return 0;
}

int CJ_ModifyPwdDlg::TradingAccountPasswordUpdateCallback(int, char* pPackage) {
    PostPackageCopy(g_page, pPackage, BID_RspTradingAccountPasswordUpdate,
                    sizeof(Package_RspTradingAccountPasswordUpdate), wxEVT_TRADING_ACCOUNT_PASSWORD_UPDATE, -1);
    return 0;
}

void CJ_ModifyPwdDlg::OnRspUserPasswordUpdate(wxCommandEvent& event) { OnRsp(event, BID_RspUserPasswordUpdate); }

void CJ_ModifyPwdDlg::OnRspTradingAccountPasswordUpdate(wxCommandEvent& event) {
    OnRsp(event, BID_RspTradingAccountPasswordUpdate);
}

void CJ_ModifyPwdDlg::OnRsp(wxCommandEvent& event, int bid) {
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (copy) {
        // Both answers carry the response information at 128.
        Package_RspUserPasswordUpdate package;
        std::memcpy(&package, copy.get(), sizeof package);
        if (package.RspInfo.ErrorID != 0) {
            // strnlen stops at the field's size, so a message that fills it without a zero byte is
            // still read within bounds.
            ShowModalBox(qm::GbkToWx(package.RspInfo.ErrorMsg, strnlen(package.RspInfo.ErrorMsg, sizeof package.RspInfo.ErrorMsg)),
                         LangText("MAINFRAME_INITIALIZE_ERROR_CAPTION"), wxOK | wxICON_QUESTION);
        } else {
            if (CServiceProxy* svr = CurrentSvr()) svr->UnSubscribeBusinessData(bid, GID_MODIFY_PASSWORD);
            ShowModalBoxByKey("CONFIG_MODIFY_PWD_SUCCESSED", "ABOUTDLG_TITLE", wxOK | wxCENTRE | wxICON_INFORMATION);
        }
        std::memset(copy.get(), 0, sizeof package);
        std::memset(&package, 0, sizeof package);
    }
    // Reached after a success, a refusal or a missing copy alike. The boxes above are modal, so
    // the user has dismissed them before the page goes.
    PostReturnToMainWindow();
    if (!m_bInMainFrame) CloseFloatingHost();
}
