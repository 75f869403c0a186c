/*
 * Shows the transfer window and connects its input to the shared transfer logic. Buttons lead to
 * the request methods of CBankCore, which read the fields back through GetCtrlValue. Answers come
 * in through a static callback that posts a copy of the package to the window, and OnTransferRsp
 * then handles it as an ordinary window event. The subscription lasts from construction to
 * destruction, so a hidden dialog goes on receiving answers. The transfer list sits in the right
 * half, which is shown or hidden by changing the window's width.
 */
#include "terminal/dialogs/BankFutureTransferDlg.h"

#include <map>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {
// The callback reaches the window through this locked pointer, since it runs on the data-center
// thread; the plain pointer below serves Instance().
LockedPointer<CBankFutureTransferDlg> g_dialog;
CBankFutureTransferDlg* g_instance = nullptr;

} // namespace

CBankFutureTransferDlg* CBankFutureTransferDlg::Instance() { return g_instance; }

CBankFutureTransferDlg::CBankFutureTransferDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("BankTransfer_DLGTitle"), wxDefaultPosition, wxSize(800, 310),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX, "dialog") {
    // The controls come first because an answer may need the detail list. The handlers are not
    // bound yet at this point, so CreateControls calls OnBankSelected itself.
    CreateControls();
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnQueryBankAccount, this, 1010);
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnQueryFundAccount, this, 1011);
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnFundToBank, this, 1012);
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnBankToFund, this, 1013);
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnQueryTransferDetail, this, 1014);
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnClose, this, 5101);
    Bind(wxEVT_BUTTON, &CBankFutureTransferDlg::OnHideDetail, this, 1018);
    Bind(wxEVT_COMBOBOX, &CBankFutureTransferDlg::OnBankSelected, this, 1001);
    Bind(wxEVT_CLOSE_WINDOW, &CBankFutureTransferDlg::OnCloseWindow, this);
    Bind(wxEVT_TRANSFER_RSP, &CBankFutureTransferDlg::OnTransferRsp, this);
    g_instance = this;
    // Set before subscribing: a package that arrives while the pointer is empty is dropped.
    g_dialog.Set(this);
    SubscribeTransfer(rspOnTransferCallBackFunc);
}

CBankFutureTransferDlg::~CBankFutureTransferDlg() {
    // Cleared before the subscription ends, so a callback arriving in between finds no window to
    // post to.
    g_dialog.Clear(this);
    UnsubscribeTransfer();
    // Another dialog may have taken the place since; its pointer must not be wiped by the older
    // one's end.
    if (g_instance == this) g_instance = nullptr;
}

// A static function carries no object, so the target comes from g_dialog. Nothing is displayed
// here; the work is left to the posted event.
int CBankFutureTransferDlg::rspOnTransferCallBackFunc(int, char* pPackage) {
    PostTransferPackage(g_dialog, pPackage, "rspOnTransferCallBackFunc(2)");
    return 0;
}

void CBankFutureTransferDlg::CreateControls() {
    m_pNoBankText = new wxStaticText(this, 1022, LangText("BT_NO_QUERY_BANK"), wxPoint(125, 10));
    m_pNoBankText->Hide();
    std::map<std::string, AccountregisterEntry> entries;
    if (CServiceProxy* svr = CurrentSvr()) svr->GetAccountregisterList(entries);
    new wxStaticText(this, 1003, LangText("BankTransfer_SelectBank"), wxPoint(20, 30), wxSize(100, 20));
    m_pBankCombo = new wxComboBox(this, 1001, wxEmptyString, wxPoint(125, 30), wxSize(145, -1), 0, nullptr, wxCB_READONLY);
    // The items are the register's keys, because GetRegisteredBank later looks the chosen text up
    // by that key.
    for (const auto& kv : entries) m_pBankCombo->Append(qm::GbkToWx(kv.first));
    new wxStaticText(this, 1004, LangText("BankTransfer_FundAccountPasswd"), wxPoint(20, 55), wxSize(100, 20));
    m_pAccountPwdText = new wxTextCtrl(this, 1005, wxEmptyString, wxPoint(125, 55), wxSize(145, -1), wxTE_PASSWORD);
    new wxStaticText(this, 1019, LangText("BankTransfer_BankAccountPasswd"), wxPoint(20, 80), wxSize(100, 20));
    m_pBankPwdText = new wxTextCtrl(this, 1020, wxEmptyString, wxPoint(125, 80), wxSize(145, -1), wxTE_PASSWORD);
    new wxStaticText(this, 1006, LangText("BankTransfer_TransferFunds"), wxPoint(20, 105), wxSize(100, 20));
    m_pAmountText = new wxTextCtrl(this, 1008, wxEmptyString, wxPoint(125, 105), wxSize(145, -1));
    new wxStaticText(this, 1007, LangText("BankTransfer_CurrencySelect"), wxPoint(20, 130), wxSize(100, 20));
    // A read-only combo box shows only its items: "RMB" is its one item until a bank is chosen.
    const wxString rmb[] = {"RMB"};
    m_pCurrencyCombo = new wxComboBox(this, 1009, rmb[0], wxPoint(125, 130), wxSize(145, -1), 1, rmb, wxCB_READONLY);
    m_pCurrencyCombo->SetSelection(0);
    // A single bank is chosen in advance. SetSelection sends no event, so the handler is called
    // directly to load the currencies; it needs the currency box, which is why this stands after
    // its creation. With no bank or several, none is selected and a request first asks for one.
    if (m_pBankCombo->GetCount() == 1) {
        m_pBankCombo->SetSelection(0);
        wxCommandEvent chosen(wxEVT_COMBOBOX, 1001);
        OnBankSelected(chosen);
    }
    new wxButton(this, 1010, LangText("BankTransfer_QueryBankAccount"), wxPoint(10, 160), wxSize(140, 25));
    new wxButton(this, 1011, LangText("BankTransfer_QueryFundAccount"), wxPoint(165, 160), wxSize(140, 25));
    new wxButton(this, 1012, LangText("BankTransfer_FundToBank"), wxPoint(10, 195), wxSize(140, 25));
    new wxButton(this, 1013, LangText("BankTransfer_BankToFund"), wxPoint(165, 195), wxSize(140, 25));
    new wxButton(this, 1014, LangText("BankTransfer_QueryTransferDetail"), wxPoint(10, 230), wxSize(140, 25));
    new wxButton(this, 5101, LangText("BankTransfer_Cancel"), wxPoint(165, 230), wxSize(140, 25));
    new wxStaticLine(this, 1016, wxPoint(320, 0), wxSize(-1, 260), wxLI_VERTICAL);
    new wxStaticText(this, 1017, LangText("BankTransfer_BankDetail"), wxPoint(330, 5), wxSize(100, 20));
    new wxButton(this, 1018, LangText("BankTransfer_Hide"), wxPoint(740, 5), wxSize(50, 20));
    m_pDetailList = new wxExtListCtrl(this, 1021, wxPoint(330, 28), wxSize(460, 212), wxLC_REPORT | wxLC_VRULES);
    // The column order is a contract: InsertTransferRow fills columns 0 to 3 and AddTransferRecord
    // fills 4 to 6.
    const char* columns[] = {"BankTransfer_FuntureSeqNum", "BankTransfer_BankAccount", "BankTransfer_TradeType",
                             "BankTransfer_AmountIncurred", "BankTransfer_CurrencyID", "BankTransfer_TradingHours",
                             "BankTransfer_Information"};
    const int widths[] = {100, 150, 100, 100, 100, 100, 100};
    for (int c = 0; c < 7; ++c) m_pDetailList->InsertColumn(c, LangText(columns[c]), wxLIST_FORMAT_LEFT, widths[c]);
    // Opens narrow: the detail part begins at x = 320 and stays outside the window until a detail
    // query widens it. Centred afterwards, so that the narrow size is the one placed in the
    // middle.
    SetSize(320, 310);
    Centre(wxBOTH);
}

// Gives the text as GBK, the encoding of the register's names and the request fields. The amount
// is passed on as typed; ReadTransferAmount interprets it.
std::string CBankFutureTransferDlg::GetCtrlValue(const std::string& name) {
    if (name == "BankName") return qm::WxToGbk(m_pBankCombo->GetValue());
    if (name == "AccountPassword") return qm::WxToGbk(m_pAccountPwdText->GetValue());
    if (name == "BankPassword") return qm::WxToGbk(m_pBankPwdText->GetValue());
    if (name == "Amount") return qm::WxToGbk(m_pAmountText->GetValue());
    if (name == "CurrencyID") return qm::WxToGbk(m_pCurrencyCombo->GetValue());
    return std::string();
}

void CBankFutureTransferDlg::AddTransferRecord(int32_t serial, const std::string& bankAccount,
                                               const std::string& tradeCode, double amount,
                                               const std::string& tradeTime, const std::string& currencyID,
                                               const std::string& result, const std::string&) {
    // The two type texts use the same keys as the popup captions for bank to futures and futures
    // to bank, so list and popup name a direction alike.
    const long row = InsertTransferRow(serial, bankAccount, tradeCode, amount, "BankTransfer_MSG7", "BankTransfer_MSG5");
    // A negative row means that the serial is listed already, so there is no new row to complete.
    if (row < 0) return;
    m_pDetailList->SetItem(row, 4, qm::GbkToWx(currencyID));
    m_pDetailList->SetItem(row, 5, qm::GbkToWx(tradeTime));
    m_pDetailList->SetItem(row, 6, qm::GbkToWx(result));
}

void CBankFutureTransferDlg::OnBankSelected(wxCommandEvent&) {
    FillBankCurrencies(m_pCurrencyCombo, qm::WxToGbk(m_pBankCombo->GetValue()));
}

void CBankFutureTransferDlg::OnQueryBankAccount(wxCommandEvent&) { QueryBankAccountMoney(); }

void CBankFutureTransferDlg::OnQueryFundAccount(wxCommandEvent&) {
    // The funds window does the query itself: it gets a queued click of its button 5100. Without
    // such a window nothing happens.
    if (wxWindow* funds = wxWindow::FindWindowById(GID_ACCOUNT))
        wxQueueEvent(funds->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, 5100));
}

// "Fund" on the buttons is the futures side, so these two handlers map to the directions of
// CBankCore.
void CBankFutureTransferDlg::OnFundToBank(wxCommandEvent&) { FutureToBank(); }
void CBankFutureTransferDlg::OnBankToFund(wxCommandEvent&) { BankToFuture(); }

void CBankFutureTransferDlg::OnQueryTransferDetail(wxCommandEvent&) {
    // Widened first, so the emptied list is in view while the answers fill it.
    SetSize(800, 310);
    QueryTransferDetail();
}

void CBankFutureTransferDlg::OnHideDetail(wxCommandEvent&) { SetSize(320, 310); }

// Hidden, not destroyed: the main window keeps the dialog until its next opening. The cancel
// id is the toolkit's: consumed here, so that no default handling ends the dialog again.
void CBankFutureTransferDlg::OnClose(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// The title bar's close button takes the same course as the cancel button. The event is not
// skipped, so the toolkit's own close handling does not run.
void CBankFutureTransferDlg::OnCloseWindow(wxCloseEvent&) {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// Runs on the window's own thread, where boxes and list rows may be touched; the call also takes
// over the package copy.
void CBankFutureTransferDlg::OnTransferRsp(wxCommandEvent& event) { ProcessRcvRspTransfer(event); }
