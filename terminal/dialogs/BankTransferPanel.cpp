/*
 * Builds the transfer page and turns its controls into calls of the CBankCore operations.
 * CreateControls lists the banks registered with the current service; picking one fills the
 * read-only boxes, its currencies and the quota, and the send button starts the operation chosen
 * in the type box. Answers arrive through a static callback, which reaches the page through
 * g_panel, and are processed in OnTransferRsp. The order matters: controls first, then g_panel,
 * then the subscription, while the destructor empties g_panel before it unsubscribes.
 */
#include "terminal/dialogs/BankTransferPanel.h"

#include <cfloat>
#include <cmath>
#include <map>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "terminal/accountpages/ConfigPanelBase.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {
// The transfer callback is static and gets no object, so this is its only way to the page.
LockedPointer<CBankTransferDlg> g_panel;

template <size_t N>
std::string BankField(const char (&f)[N]) {
    // The length is bounded by the array: a field filled to its last byte has no terminator, and a
    // plain C string read would run on into the next member.
    return std::string(f, strnlen(f, N));
}

} // namespace

// A negative result hides the quota whatever its value. The finite check also catches NaN, which
// would slip through the DBL_MAX comparison because comparing with NaN yields false. Zero is a
// real quota and is shown as a number.
wxString WithdrawQuotaText(int result, double quota) {
    // The data layer's no-value marker (the largest double) or a failed read: not known yet.
    if (result < 0 || !std::isfinite(quota) || std::fabs(quota) >= DBL_MAX) return "-";
    return wxString::FromUTF8(ValueToString<double>(quota, 2).c_str());
}

wxString CBankTransferDlg::GetBankTransferTitle() { return LangText("BankTransfer_DLGTitle"); }

CBankTransferDlg::CBankTransferDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, name) {
    // Only created here, not started; its id must match the timer binding below.
    m_pTimer = new wxTimer(this, 1004);
    m_bInMainFrame = false;
    // Runs before the bindings, so no handler bound here can meet a control that is still null.
    // Called from the constructor, it resolves to this class's own version. The numeric ids in the
    // bindings repeat those given to the controls there and must change together.
    CreateControls();
    Bind(wxEVT_BUTTON, &CBankTransferDlg::OnSend, this, 1022);
    Bind(wxEVT_BUTTON, &CBankTransferDlg::OnQueryDetail, this, 1025);
    Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CBankTransferDlg::OnBankListSelected, this, 1024);
    Bind(wxEVT_TIMER, &CBankTransferDlg::OnTimer, this, 1004);
    Bind(wxEVT_SIZE, &CBankTransferDlg::OnSize, this);
    Bind(wxEVT_BUTTON, &CBankTransferDlg::OnReturn, this, 4180);
    Bind(wxEVT_TRANSFER_RSP, &CBankTransferDlg::OnTransferRsp, this);
    g_panel.Set(this);
    // Subscribed last: a package that arrives at once already finds the page in g_panel and its
    // controls built.
    SubscribeTransfer(rspOnTransferCallBackFunc);
}

CBankTransferDlg::~CBankTransferDlg() {
    // Goes first, so that a package arriving during the teardown no longer finds this page.
    g_panel.Clear(this);
    UnsubscribeTransfer();
    if (m_pTimer) m_pTimer->Stop();
    delete m_pTimer;
    // The pointer is an inherited member and outlives this body, so it must not keep the deleted
    // timer's address.
    m_pTimer = nullptr;
}

int CBankTransferDlg::rspOnTransferCallBackFunc(int, char* pPackage) {
    PostTransferPackage(g_panel, pPackage, "rspOnTransferCallBackFunc");
    return 0;
}

void CBankTransferDlg::CreateControls() {
    SetBackgroundColour(wxColour(255, 255, 240));
    MakePageTitle(this, LangText("BankTransfer_DLGTitle"), wxPoint(10, 18));
    new wxButton(this, 4180, LangText("RETURN_NORMAL"), wxPoint(234, 18), wxSize(75, 25));
    new wxStaticLine(this, wxID_ANY, wxPoint(10, 45), wxSize(300, -1), wxLI_HORIZONTAL);
    m_pBankBox = new wxStaticBox(this, 1003, wxEmptyString, wxPoint(10, 58), wxSize(901, 150));
    new wxStaticText(this, 1007, LangText("BT_DETAIL_BANKID"), wxPoint(17, 73));
    m_pBankIDText = new wxTextCtrl(this, 1008, wxEmptyString, wxPoint(91, 71), wxSize(121, -1), wxTE_READONLY);
    new wxStaticText(this, 1009, LangText("BT_DETAIL_BANKNAME"), wxPoint(250, 71));
    m_pBankNameText = new wxTextCtrl(this, 1005, wxEmptyString, wxPoint(303, 70), wxSize(132, -1), wxTE_READONLY);
    new wxStaticText(this, 1011, LangText("BT_STA_USEAMOUNT"), wxPoint(17, 96));
    m_pQuotaText = new wxTextCtrl(this, 1012, wxEmptyString, wxPoint(91, 96), wxSize(121, -1), wxTE_READONLY);
    new wxStaticText(this, 1013, LangText("BT_STA_TANSTYPE"), wxPoint(250, 96));
    const wxString types[] = {LangText("BT_CMB_TYPE_QUERY"), LangText("BT_CMB_TYPE_B2M"), LangText("BT_CMB_TYPE_M2B")};
    // The order of the items is the contract with OnSend, which switches on the index. Nothing is
    // selected at the start, so the user has to choose an operation before sending.
    m_pTypeCombo = new wxComboBox(this, 1014, wxEmptyString, wxPoint(303, 96), wxSize(132, -1), 3, types, wxCB_READONLY);
    new wxStaticText(this, 1028, LangText("BankTransfer_CurrencySelect"), wxPoint(250, 122));
    // A read-only combo box shows only its items: the default currency is its one item.
    const wxString cny[] = {LangText("BT_CURRENCYID_CNY")};
    m_pCurrencyCombo = new wxComboBox(this, 1027, cny[0], wxPoint(303, 122), wxSize(132, -1), 1, cny, wxCB_READONLY);
    m_pCurrencyCombo->SetSelection(0);
    new wxStaticText(this, 1015, LangText("BT_STA_ACCPSW"), wxPoint(17, 122));
    m_pAccountPwdText = new wxTextCtrl(this, 1016, wxEmptyString, wxPoint(91, 122), wxSize(121, -1), wxTE_PASSWORD);
    new wxStaticText(this, 1017, LangText("BT_STA_TANSAMNT"), wxPoint(250, 150));
    m_pAmountText = new wxTextCtrl(this, 1018, wxEmptyString, wxPoint(303, 150), wxSize(132, -1));
    new wxStaticText(this, 1019, LangText("BT_STA_BANKPSW"), wxPoint(17, 150));
    m_pBankPwdText = new wxTextCtrl(this, 1021, wxEmptyString, wxPoint(91, 150), wxSize(121, -1), wxTE_PASSWORD);
    new wxButton(this, 1025, LangText("BT_BTN_TRANS"), wxPoint(250, 180), wxSize(86, 25));
    new wxButton(this, 1022, LangText("BT_BTN_SEND"), wxPoint(351, 180), wxSize(86, 25));
    m_pNoBankText = new wxStaticText(this, 1023, LangText("BT_NO_QUERY_BANK"), wxPoint(454, 67));
    m_pBankList = new wxExtListCtrl(this, 1024, wxPoint(447, 84), wxSize(460, 111), wxLC_REPORT | wxLC_VRULES);
    // SelectBank reads columns 0 and 1 back as bank ID and bank name, so these two must keep their
    // places.
    const char* bankColumns[] = {"BT_DETAIL_BANKID", "BT_DETAIL_BANKNAME", "BT_DETAIL_ACCOUNT", "BT_DETAIL_CURENCY"};
    const int bankWidths[] = {100, 100, 150, 100};
    for (int c = 0; c < 4; ++c) m_pBankList->InsertColumn(c, LangText(bankColumns[c]), wxLIST_FORMAT_LEFT, bankWidths[c]);
    m_pDetailList = new wxExtListCtrl(this, 1026, wxPoint(10, 215), wxSize(900, 135), wxLC_REPORT | wxLC_VRULES);
    // AddTransferRecord writes columns 4 to 8 by number: currency, result, time, bank name and
    // bank ID. Reordering the headings means changing it as well.
    const char* detailColumns[] = {"BT_DETAIL_INDEX",    "BT_DETAIL_ACCOUNT", "BT_DETAIL_TYPE",
                                   "BT_DETAIL_AMOUNT",   "BT_DETAIL_CURENCY", "BT_DETAIL_RESULT",
                                   "BT_DETAIL_DATETIME", "BT_DETAIL_BANKNAME", "BT_DETAIL_BANKID"};
    const int detailWidths[] = {100, 150, 100, 100, 100, 100, 100, 100, 100};
    for (int c = 0; c < 9; ++c)
        m_pDetailList->InsertColumn(c, LangText(detailColumns[c]), wxLIST_FORMAT_LEFT, detailWidths[c]);
    CServiceProxy* svr = CurrentSvr();
    std::map<std::string, AccountregisterEntry> entries;
    if (svr) svr->GetAccountregisterList(entries);
    // Without a service or a registered bank the label keeps its BT_NO_QUERY_BANK text and the
    // list stays empty.
    if (entries.empty()) return;
    m_pNoBankText->SetLabel(LangText("BT_SELECT_BANK"));
    for (const auto& kv : entries) {
        // Inserting at the current count appends, so the rows follow the key order of the map. The
        // returned row number addresses the other columns.
        const long row = m_pBankList->InsertItem(m_pBankList->GetItemCount(), qm::GbkToWx(BankField(kv.second.BankID)));
        m_pBankList->SetItem(row, 1, qm::GbkToWx(BankField(kv.second.BankName)));
        m_pBankList->SetItem(row, 2, qm::GbkToWx(MaskBankAccount(BankField(kv.second.BankAccount))));
        m_pBankList->SetItem(row, 3, qm::GbkToWx(BankField(kv.second.CurrencyID)));
    }
    // A single bank needs no choice. This fills the bank boxes and currencies but does not read
    // the quota, which OnBankListSelected does.
    if (m_pBankList->GetItemCount() == 1) SelectBank(0);
}

// A row outside the list, such as -1 for no row, leaves the previous bank in place. The values
// come from the list's own text, and the currencies are looked up by the bank's name in GBK, not
// by its ID.
void CBankTransferDlg::SelectBank(long row) {
    if (row < 0 || row >= m_pBankList->GetItemCount()) return;
    m_pBankIDText->SetValue(m_pBankList->GetItemText(row, 0));
    m_pBankNameText->SetValue(m_pBankList->GetItemText(row, 1));
    FillBankCurrencies(m_pCurrencyCombo, qm::WxToGbk(m_pBankNameText->GetValue()));
}

void CBankTransferDlg::RefreshQuota() {
    double quota = 0.0;
    int result = 0;
    if (CServiceProxy* svr = CurrentSvr()) result = svr->GetWithdrawQuota(quota);
    m_pQuotaText->SetValue(WithdrawQuotaText(result, quota));
}

void CBankTransferDlg::OnBankListSelected(wxExtListEvent& event) {
    SelectBank(event.GetIndex());
    RefreshQuota();
}

// Gives the entered values by name, as GBK text. The bank name comes from the read-only box, so it
// is empty until a bank has been selected; an unknown name also gives an empty string.
std::string CBankTransferDlg::GetCtrlValue(const std::string& name) {
    if (name == "BankName") return qm::WxToGbk(m_pBankNameText->GetValue());
    if (name == "AccountPassword") return qm::WxToGbk(m_pAccountPwdText->GetValue());
    if (name == "BankPassword") return qm::WxToGbk(m_pBankPwdText->GetValue());
    if (name == "Amount") return qm::WxToGbk(m_pAmountText->GetValue());
    if (name == "CurrencyID") return qm::WxToGbk(m_pCurrencyCombo->GetValue());
    return std::string();
}

void CBankTransferDlg::AddTransferRecord(int32_t serial, const std::string& bankAccount, const std::string& tradeCode,
                                         double amount, const std::string& tradeTime, const std::string& currencyID,
                                         const std::string& result, const std::string& bankID) {
    const long row = InsertTransferRow(serial, bankAccount, tradeCode, amount, "IMPORT_FUNDS", "OUTPORT_FUNDS");
    // No row was inserted, so there is nothing to complete.
    if (row < 0) return;
    m_pDetailList->SetItem(row, 4, qm::GbkToWx(currencyID));
    m_pDetailList->SetItem(row, 5, qm::GbkToWx(result));
    m_pDetailList->SetItem(row, 6, qm::GbkToWx(tradeTime));
    m_pDetailList->SetItem(row, 7, qm::GbkToWx(GetBankNameByID(bankID)));
    m_pDetailList->SetItem(row, 8, qm::GbkToWx(bankID));
}

void CBankTransferDlg::OnSend(wxCommandEvent&) {
    switch (m_pTypeCombo->GetSelection()) {
    case 0: QueryBankAccountMoney(); break;
    case 1: BankToFuture(); break;
    case 2: FutureToBank(); break;
    // Reached when no operation is selected, as the index is then -1.
    default: ShowModalBoxByKey("BankTransfer_NoType", "USERLOGINDLG_INFORMATION", wxOK | wxCENTRE); break;
    }
}

void CBankTransferDlg::OnQueryDetail(wxCommandEvent&) { QueryTransferDetail(); }

void CBankTransferDlg::OnReturn(wxCommandEvent& event) {
    // Inside the main frame the skipped event travels on to the parent windows, which decide what
    // returning means. Elsewhere the parent is the page's own host and is closed; false lets that
    // window refuse.
    if (m_bInMainFrame)
        event.Skip();
    else if (GetParent())
        GetParent()->Close(false);
}

void CBankTransferDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_pDetailList) return;
    const wxSize size = GetClientSize();
    // The width is held between 600 and 927, so a narrow page is cut off rather than squeezed and
    // a wide one stops growing. The subtractions give all three controls the same right edge, w -
    // 20: at 927 the bank list starts at 447 and is 460 wide, ending at 907, as do the box and the
    // detail list, which start at 10 and are 897 wide.
    const int w = std::max(600, std::min(927, size.x));
    m_pBankBox->SetSize(w - 30, m_pBankBox->GetSize().y);
    m_pBankList->SetSize(w - 467, m_pBankList->GetSize().y);
    // The list starts at 215, so taking 225 off the height leaves a margin of 10 below it.
    m_pDetailList->SetSize(w - 30, size.y - 225);
}

void CBankTransferDlg::OnTimer(wxTimerEvent&) { RefreshQuota(); }

void CBankTransferDlg::OnTransferRsp(wxCommandEvent& event) { ProcessRcvRspTransfer(event); }
