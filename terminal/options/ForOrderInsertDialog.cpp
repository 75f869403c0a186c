/*
 * Lets the trader pick an option and ask the market for a quote on it. The lists depend on each
 * other: the exchange fills the products, the product the underlyings, and the underlying with
 * call or put the options. Each handler reads the current choices from the controls, so the dialog
 * keeps no copy of them. OnForQuote sends the request through the chosen account's service, and
 * ForQuoteStamp holds the time of the last one sent, shared by all dialogs of the process.
 */
#include "terminal/options/ForOrderInsertDialog.h"

#include <algorithm>
#include <cstring>

#include <wx/button.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>

#include "platform/win/Clock.h"
#include "terminal/options/OptionSupport.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"

using namespace options;

namespace {

// Tick count of the last request sent. It lives outside the dialog, so closing and reopening the
// window does not shorten the waiting time.
uint32_t g_lastPress = 0;


// The old entries are dropped even when ids is empty, so a failed lookup leaves an empty list and
// not choices of the former selection.
void Fill(wxOwnerDrawnComboBox* list, const std::vector<std::string>& ids)
{
    if (!list) return;
    list->Clear();
    for (const std::string& id : ids) list->Append(qm::GbkToWx(id));
}

// Zero-fills the field and copies at most max bytes, always leaving the last one as terminator; a
// longer text is cut.
template <size_t N>
void PutCut(char (&to)[N], const std::string& text, size_t max)
{
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min({N - 1, max, text.size()}));
}

} // namespace

// The limit applies only with flagSet. Exactly 60000 ms is still too early. The unsigned
// difference stays right when the tick count wraps: a last press at 4294960000 and now = 60000
// give 67296, which is allowed.
bool ForQuoteStamp::Allowed(uint32_t now, bool flagSet)
{
    return !flagSet || static_cast<uint32_t>(now - g_lastPress) > 60000u;
}

void ForQuoteStamp::Stamp(uint32_t now) { g_lastPress = now; }

void ForQuoteStamp::Reset(uint32_t value) { g_lastPress = value; }

wxBEGIN_EVENT_TABLE(CForOrderInsertDialog, wxDialog)
    EVT_BUTTON(CForOrderInsertDialog::ID_CLOSE, CForOrderInsertDialog::OnClose)
wxEND_EVENT_TABLE()

CForOrderInsertDialog::CForOrderInsertDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, U("期权询价"), wxDefaultPosition, wxSize(650, 150),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    StyleDialog(this);
    IPlatformSingleSvr* svr = CurrentService();
    // Positions are in pixels of the fixed-size form, and the lists created below are placed to
    // match them.
    struct Label {
        const char* text;
        int x, y;
    } labels[] = {{"交易所　:", 25, 19}, {"标的物品种:", 177, 19}, {"标的物合约:", 345, 19},
                  {"方向:", 545, 19},    {"期权合约:", 25, 47},   {"账号　:", 393, 47}};
    // Bold labels need more than the form's widths: each takes its own.
    for (const Label& l : labels) new wxStaticText(this, ID_LABEL, Text(l.text), wxPoint(l.x, l.y));

    wxOwnerDrawnComboBox* exchange = MakeList(this, ID_EXCHANGE, wxPoint(97, 17), wxSize(64, 20));
    wxOwnerDrawnComboBox* product = MakeList(this, ID_PRODUCT, wxPoint(265, 17), wxSize(64, 20));
    wxOwnerDrawnComboBox* underlying = MakeList(this, ID_UNDERLYING, wxPoint(433, 17), wxSize(96, 20));
    wxOwnerDrawnComboBox* callPut = MakeList(this, ID_CALLPUT, wxPoint(585, 17), wxSize(64, 20));
    callPut->Append(U("看涨"));
    callPut->Append(U("看跌"));
    // Calls are chosen from the start, so picking an underlying is enough to fill the option list.
    // Index 0 must stay the call entry, as OnUnderlyingSelected tests for it.
    callPut->SetSelection(0);
    MakeList(this, ID_OPTION, wxPoint(97, 45), wxSize(280, 20));
    // 80 wide where the form has 64: a bold six-digit account id needs it beside the list's button.
    wxOwnerDrawnComboBox* account = MakeList(this, ID_ACCOUNT, wxPoint(465, 45), wxSize(80, 20));
    // Without a service the dialog still opens, with an empty exchange list.
    if (svr) {
        std::vector<ExchangeProductInfoGroup> groups;
        svr->GetExchangeProductInfoGroups(groups);
        for (const ExchangeProductInfoGroup& g : groups) exchange->Append(qm::GbkToWx(g.ExchangeID));
    }
    std::vector<std::string> accounts;
    if (MultiAccountMode()) {
        accounts = MultiAccountNames();
    } else if (svr) {
        accounts.push_back(svr->GetUserID());
    }
    // An empty account name gets no entry, so a service without a user leaves the list empty.
    for (const std::string& a : accounts)
        if (!a.empty()) account->Append(qm::GbkToWx(a));

    wxButton* quote = new wxButton(this, ID_QUOTE, Text("询价"), wxPoint(500, 90), wxSize(60, 26));
    new wxButton(this, ID_CLOSE, Text("BTN_CLOSE_TEXT"), wxPoint(570, 90), wxSize(60, 26));

    // Bound only after the controls have been filled, so building the form runs none of these
    // handlers.
    exchange->Bind(wxEVT_COMBOBOX, &CForOrderInsertDialog::OnExchangeSelected, this);
    product->Bind(wxEVT_COMBOBOX, &CForOrderInsertDialog::OnProductSelected, this);
    underlying->Bind(wxEVT_COMBOBOX, &CForOrderInsertDialog::OnUnderlyingSelected, this);
    // Call/put and account share the underlying's handler, because it reads all its input from the
    // controls and not from the event.
    callPut->Bind(wxEVT_COMBOBOX, &CForOrderInsertDialog::OnUnderlyingSelected, this);
    account->Bind(wxEVT_COMBOBOX, &CForOrderInsertDialog::OnUnderlyingSelected, this);
    quote->Bind(wxEVT_BUTTON, &CForOrderInsertDialog::OnForQuote, this);
    SetSize(wxSize(650, 150));
    CentreOnScreen(wxBOTH);
    LogDialogCreation(__FILE_NAME__, __LINE__, this);
}

// ids stays empty when there is no service or no list, and Fill then just clears the products.
void CForOrderInsertDialog::OnExchangeSelected(wxCommandEvent&)
{
    std::vector<std::string> ids;
    IPlatformSingleSvr* svr = CurrentService();
    auto* exchange = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_EXCHANGE));
    if (svr && exchange) svr->GetOptionUnderlyingProductIDs(qm::WxToGbk(SelectedText(exchange)), ids);
    Fill(dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_PRODUCT)), ids);
}

// Works as the exchange handler does, one level down: the chosen product decides the underlyings.
void CForOrderInsertDialog::OnProductSelected(wxCommandEvent&)
{
    std::vector<std::string> ids;
    IPlatformSingleSvr* svr = CurrentService();
    auto* product = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_PRODUCT));
    if (svr && product) svr->GetInstrumentListByProductID(qm::WxToGbk(SelectedText(product)), ids);
    Fill(dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_UNDERLYING)), ids);
}

void CForOrderInsertDialog::OnUnderlyingSelected(wxCommandEvent&)
{
    auto* underlying = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_UNDERLYING));
    auto* callPut = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_CALLPUT));
    // Call/put or the account may be changed before an underlying is chosen; there is nothing to
    // look up then and the option list stays as it is.
    if (!underlying || underlying->GetSelection() == wxNOT_FOUND) return;
    std::vector<std::string> calls, puts;
    if (IPlatformSingleSvr* svr = CurrentService())
        svr->GetCallPutOptionsByUnderlying(qm::WxToGbk(SelectedText(underlying)), calls, puts);
    // The chosen option stays chosen when the new list holds it (an account choice refills the
    // same list); otherwise the list shows no option.
    auto* option = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_OPTION));
    if (!option) return;
    // Has to be read before Fill, which clears the list and its selection with it.
    const wxString chosen = option->GetSelection() == wxNOT_FOUND ? wxString() : SelectedText(option);
    // Index 0 is the call entry; another index, or no selection, shows the puts.
    Fill(option, callPut && callPut->GetSelection() == 0 ? calls : puts);
    // Going from calls to puts normally finds no match, so the option has to be chosen anew. The
    // search is case-sensitive.
    const int again = chosen.empty() ? wxNOT_FOUND : option->FindString(chosen, true);
    option->SetSelection(again);  // no selection clears the shown text too
}

// The interval is tested first, then the choices. A press with no exchange or option chosen ends
// without a message and does not start a new interval.
void CForOrderInsertDialog::OnForQuote(wxCommandEvent&)
{
    IPlatformSingleSvr* current = CurrentService();
    if (!current) return;
    // Milliseconds since system start as a 32-bit count. The same value is tested here and stamped
    // below, so time spent in the request does not count as part of the press.
    const uint32_t now = GetTickCount();
    // The proxy flag of the current service, not of the chosen account, decides whether the
    // interval applies.
    if (!ForQuoteStamp::Allowed(now, current->GetProxyFlag() != 0)) {
        ShowModalBox(U("两次询价最小间隔时间为60秒，请稍后在询价！"), U("提示"), wxOK | wxCENTRE, this);
        return;
    }
    auto* account = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_ACCOUNT));
    auto* exchange = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_EXCHANGE));
    auto* option = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_OPTION));
    if (!account || !exchange || !option) return;
    if (exchange->GetSelection() == wxNOT_FOUND || option->GetSelection() == wxNOT_FOUND) return;
    CThostFtdcInputForQuoteField req;
    // Fields not set below go out as zeros.
    std::memset(&req, 0, sizeof req);
    PutCut(req.ExchangeID, qm::WxToGbk(SelectedText(exchange)), 8);
    PutCut(req.InstrumentID, qm::WxToGbk(SelectedText(option)), 30);
    // The request goes out through the service of the account in the list, which can differ from
    // the current one in multi-account mode.
    IPlatformSingleSvr* svr = ServiceFor(qm::WxToGbk(SelectedText(account)));
    if (!svr) return;
    const int ret = svr->ReqForQuoteInsert(req, 0);
    // The interval starts with a request that went out.
    if (ret == 0) ForQuoteStamp::Stamp(now);
    // A refused request shows its reason and leaves the earlier stamp, so the trader may try again
    // at once.
    if (ret != 0) {
        ShowModalBox(RequestCodeText(ret), U("提示"), wxOK | wxCENTRE, this);
        return;
    }
    ShowModalBox(U("询价已发出"), U("期权询价"), wxOK | wxCENTRE, this);
}

// EndModal is valid only while the dialog runs through ShowModal, so it has to be opened that way.
void CForOrderInsertDialog::OnClose(wxCommandEvent&) { EndModal(wxID_CANCEL); }

CForOrderInsertDialog* CreateForOrderInsertDialog(wxWindow* parent) { return new CForOrderInsertDialog(parent); }
