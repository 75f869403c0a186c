/*
 * Turns clicks, keys, service packages and timer ticks into orders and keeps the panel's contract,
 * price, limits and closable volumes current. Service callbacks are static functions: they check a
 * package's size and queue a copy to the panel as an event, so the work on it is done in the event
 * loop. A contract change ends in ApplyContract, which moves the subscription and resets tick,
 * limits, price and volume; a button ends in SendStandardOrder, which checks the fields and calls
 * InsertOrder. Lists waiting for cancels stay in m_pendingLists until an order notice or a cancel
 * error releases them or the one-second timer gives them up.
 */
#include "terminal/orderentry/OrderInsertPanel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/FivePriceList.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/orderentry/ForQuoteNotices.h"
#include "terminal/orderentry/OrderFAKFOKPanel.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInputPanes.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderRealMsgPanel.h"
#include "terminal/orderentry/OrderViewLayouts.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/trading/OrderHelpers.h"

namespace {

// The services know the panel's subscriptions by this id, so subscribing and unsubscribing must
// both pass it.
const int kModuleId = 8101;
const int kTimerId = 31207;

// The package callbacks have no object of their own and reach the panel through this pointer,
// which the constructor sets and the destructor clears.
LockedPointer<OrderInsertPanel> g_panel;
std::mutex g_subscribedMutex;
// The contract whose quotes are subscribed for this module, empty before the first one. It is read
// and written only with g_subscribedMutex held.
std::string g_subscribedContract;

using PackageEvent = CarrierEvent<std::string>;

// Exact package sizes the panel takes, by business id.
int ExpectedSize(int bid)
{
    // Id 63 yields 0 because PostPackage asks GetBusinessPackageSize for its size instead. Both 0
    // and the -1 of an unknown id fail the check there, so such a package is dropped.
    switch (bid) {
    case 4:
    case 5: return 384;
    case 6: return 320;
    case 7: return 512;
    case 8: return 936;
    case 9: return 416;
    case 61:
    case 62: return 132;
    case 63: return 0;
    default: return -1;
    }
}

// Checks the package and queues a copy of it, so the handler does not depend on the caller's
// buffer. The size must match exactly: with id 6 a Size of 320 passes and 319 is dropped. The
// result is 0 in every case, so a caller cannot tell a dropped package from a queued one.
int PostPackage(char* package, wxEventType type)
{
    if (!package) return 0;
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(package);
    const int expected = head->BID == 63 ? GetBusinessPackageSize(63) : ExpectedSize(head->BID);
    if (expected <= 0 || head->Size != expected) return 0;
    g_panel.With([&](OrderInsertPanel& panel) {
        // The explicit length matters: a package is binary, and a string built from the bare
        // pointer would end at its first zero byte.
        wxQueueEvent(&panel, new PackageEvent(type, 0, std::string(package, (size_t)expected)));
    });
    return 0;
}

// Without a service manager the vector is empty, so the loops over it simply do nothing.
std::vector<CServiceProxy*> AllServices()
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetAllSvr() : std::vector<CServiceProxy*>();
}

} // namespace

// Two handlers serve several event types and tell them apart themselves or treat them alike:
// OnFrameConfigChanged looks at the type to know a new layout from a changed setting, while
// OnForQuoteNotice passes all three kinds of package to the same window.
wxBEGIN_EVENT_TABLE(OrderInsertPanel, COrderInsertOperations)
    EVT_COMMAND(wxID_ANY, wxEVT_SUBSCRIBE_EVENTS, OrderInsertPanel::OnSubscribeEvents)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDER_PACKAGE, OrderInsertPanel::OnOrderPackageEvent)
    EVT_COMMAND(wxID_ANY, wxEVT_RSP_SUBFORQUOTE, OrderInsertPanel::OnForQuoteNotice)
    EVT_COMMAND(wxID_ANY, wxEVT_RSP_UNSUBFORQUOTE, OrderInsertPanel::OnForQuoteNotice)
    EVT_COMMAND(wxID_ANY, wxEVT_RTN_FORQUOTE, OrderInsertPanel::OnForQuoteNotice)
    EVT_COMMAND(wxID_ANY, wxEVT_INSTRUMENT_CHANGED, OrderInsertPanel::OnInstrumentChanged)
    EVT_BUTTON(ID_CMD_SEND, OrderInsertPanel::OnSendOrder)
    EVT_BUTTON(ID_CMD_MARKET, OrderInsertPanel::OnMarketOrder)
    EVT_BUTTON(ID_CMD_CANCEL, OrderInsertPanel::OnCancelButton)
    EVT_BUTTON(ID_CMD_BATCH, OrderInsertPanel::OnLaterButton)
    EVT_BUTTON(ID_CMD_CONDITION, OrderInsertPanel::OnLaterButton)
    EVT_BUTTON(ID_CMD_PROFIT, OrderInsertPanel::OnLaterButton)
    EVT_BUTTON(ID_CMD_PARKED, OrderInsertPanel::OnLaterButton)
    EVT_BUTTON(ID_CMD_STOP, OrderInsertPanel::OnLaterButton)
    EVT_BUTTON(ID_CMD_NORV, OrderInsertPanel::OnNorvOrder)
    EVT_BUTTON(ID_CMD_FAKFOK, OrderInsertPanel::OnFakFokOrder)
    EVT_CHECKBOX(ID_CHECK_FIVE_PRICE, OrderInsertPanel::OnFivePriceListCheck)
    EVT_CHECKBOX(ID_CHECK_TOP_MOST, OrderInsertPanel::OnTopMostCheck)
    EVT_CHECKBOX(ID_CHECK_STOP_PL, OrderInsertPanel::OnStopPLCheck)
    EVT_CHECKBOX(ID_CHECK_DYNAMIC_STOP, OrderInsertPanel::OnDynamicStopLossCheck)
    EVT_COMMAND(wxID_ANY, wxEVT_KEY_CARRIER, OrderInsertPanel::OnFrameKeyDown)
    EVT_COMMAND(wxID_ANY, wxEVT_PANEL_SHORTCUT, OrderInsertPanel::OnFocusDefault)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, OrderInsertPanel::OnFrameConfigChanged)
    EVT_COMMAND(wxID_ANY, wxEVT_MAINFRAME_RELAYOUT, OrderInsertPanel::OnFrameConfigChanged)
    EVT_COMMAND(wxID_ANY, wxEVT_SET_ORDER_MODE, OrderInsertPanel::OnSelectOrderMode)
    EVT_COMMAND(wxID_ANY, wxEVT_INSTRUMENT_SELECTED, OrderInsertPanel::OnGridInstrumentChanged)
    EVT_COMMAND(wxID_ANY, wxEVT_AUTO_OPENCLOSE_CHANGED, OrderInsertPanel::OnAutoOpenCloseToggle)
    EVT_COMMAND(wxID_ANY, wxEVT_REFRESH_TEXTS, OrderInsertPanel::OnReloadText)
    EVT_COMMAND(wxID_ANY, wxEVT_MODIFY_ORDER, OrderInsertPanel::OnModifyOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_REPLACE_ORDER, OrderInsertPanel::OnReplaceOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_MOUSE_ORDER, OrderInsertPanel::OnCMDMouseOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_KEY_ORDER, OrderInsertPanel::OnKeyboardOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_POSITION_TO_ORDER, OrderInsertPanel::OnPositionClickOrder)
    EVT_TIMER(kTimerId, OrderInsertPanel::OnTimer)
    EVT_COMMAND(wxID_ANY, wxEVT_FIVEPRICE_CLICK, OrderInsertPanel::OnFivePriceClick)
    EVT_MOUSEWHEEL(OrderInsertPanel::OnMouseWheel)
wxEND_EVENT_TABLE()

OrderInsertPanel* CreateOrderInsertPanel(wxWindow* parent) { return new OrderInsertPanel(parent, "panel"); }

// Returns a copy made under the lock, so the caller can go on using it while ApplyContract moves
// the subscription.
std::string OrderInsertPanel::SubscribedContract()
{
    std::lock_guard<std::mutex> lock(g_subscribedMutex);
    return g_subscribedContract;
}

OrderInsertPanel::OrderInsertPanel(wxWindow* parent, const wxString& name)
    : COrderInsertOperations(parent, name), m_timer(this, kTimerId)
{
    // One tick a second. The tick counts kept for pending lists and held opens are therefore
    // roughly seconds; changing this interval changes those time-outs too.
    m_timer.Start(1000);
    m_refreshRealMsg = 1;
    g_panel.Set(this);
    BindSpecialOrders();
    ReloadText();
    LoadAccountsAndContracts();
    // Also does the first placing of the windows, since the check's handler moves each layout
    // entry to its cell.
    ApplyFivePriceCheck();
    m_forQuoteNotices.reset(new ForQuoteNoticeWindow);
}

// Ends the subscriptions under the same nine business ids that OnSubscribeEvents uses; an id added
// there must be added here as well, or its callback stays registered after the panel is gone.
OrderInsertPanel::~OrderInsertPanel()
{
    m_timer.Stop();
    for (CServiceProxy* svr : AllServices())
        for (int bid : {4, 5, 8, 6, 7, 9, 61, 62, 63}) svr->UnSubscribeBusinessData(bid, kModuleId);
    g_panel.Clear(this);
}

// Records style and mode without building a layout; that is LayoutForMode's part. The mode has to
// be stored before ApplyFivePriceCheck, because the handler behind it picks the layout table by
// m_orderMode.
void OrderInsertPanel::SetStyleAndMode(int style, int mode)
{
    m_orderMode = mode;
    m_inputStyle = style;
    if (InputPanel()) InputPanel()->m_inputStyle = style;
    ApplyFivePriceCheck();
}

void OrderInsertPanel::SetOrderMode(int mode)
{
    m_orderMode = mode;
    ApplyFivePriceCheck();
}

// Takes mode before style, the reverse of SetStyleAndMode and LayoutForMode; all are plain ints,
// so a swapped call compiles. The input panel gets the style even when the early return finds
// nothing else to change.
void OrderInsertPanel::ChangeStyleAndMode(int mode, int style)
{
    if (InputPanel()) InputPanel()->m_inputStyle = style;
    if (style == m_inputStyle && mode == m_orderMode) return;
    LayoutForMode(style, mode);
    SetStyleAndMode(style, mode);
}

void OrderInsertPanel::ApplyFivePriceCheck()
{
    const OrderCfg* o = LoadedOrderCfg();
    // Without a loaded order configuration the five-level list counts as shown.
    const bool shown = o ? o->bBuy5Sell5.value : true;
    auto* box = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_FIVE_PRICE));
    if (!box) return;
    // SetValue sends no checkbox event, so the handler is called directly with an event built for
    // it.
    box->SetValue(shown);
    wxCommandEvent e(wxEVT_CHECKBOX, ID_CHECK_FIVE_PRICE);
    e.SetInt(shown ? 1 : 0);
    OnFivePriceListCheck(e);
}

void OrderInsertPanel::OnFivePriceListCheck(wxCommandEvent& event)
{
    const bool shown = event.GetInt() != 0;
    // Child positions count from the scrolled origin, so the view must be back at the top left
    // before the windows are moved to their cells.
    Scroll(0, 0);
    const bool typeOne = IsPlatformTypeOne();
    int table = kOtherPlatformTable;
    if (typeOne) {
        // The mode is the index into kViewLayouts here, so a value outside 0 to 5 must leave
        // before the table is read. On the other platform type one fixed table serves whatever the
        // mode is.
        if (m_orderMode < 0 || m_orderMode > 5) return;
        table = m_orderMode;
        if (m_orderMode == 4 && InputPanel()) InputPanel()->EnableItemsByMode(4);
    }
    const ViewLayoutCell* cells = kViewLayouts[table];
    // Hiding the list slides every window left by the list's right edge. With the list at x 5 and
    // 200 wide the shift is 205: a panel at x 210 moves to 5, and the list itself to -200, just
    // outside the view.
    const int shift = shown ? 0 : cells[kEntryFivePrice].x + cells[kEntryFivePrice].width;
    for (int e = 0; e < kLayoutEntries; ++e)
        if (m_layoutWindows[e]) m_layoutWindows[e]->Move(cells[e].x - shift, cells[e].y);
    const int list = cells[kEntryFivePrice].width, input = cells[kEntryInputPanel].width;
    int width = shown ? input + list + 5 : list + 5;
    // Mode 3 has the stop-loss column beside the input panel. With 150 for that column, 300 for
    // the input and 200 for the list, the width is 655 with the list and 455 without it.
    if (m_orderMode == 3) width = cells[kEntryStopPL].width + input + (shown ? list : 0) + 5;
    if (m_orderMode == 5) width = 0;
    SetVirtualSize(width, cells[kEntryFivePrice].height);
    // The setting is marked modified only on a real change, so the calls from ApplyFivePriceCheck,
    // which pass the stored value back, leave the configuration untouched.
    if (OrderCfg* o = LoadedOrderCfg())
        if (o->bBuy5Sell5.value != shown) {
            o->bBuy5Sell5.value = shown;
            o->bBuy5Sell5.modified = true;
        }
    m_reportedWidth = width;
    // The main window learns of the new state through a queued event: the int says whether the
    // list is shown, the extra long is the width the panel now wants.
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
        auto* e = new wxCommandEvent(wxEVT_FIVE_PRICE_LIST_TOGGLED, GetId());
        e->SetInt(shown ? 1 : 0);
        e->SetExtraLong(width);
        wxQueueEvent(top, e);
    }
    Refresh();
}

void OrderInsertPanel::OnTopMostCheck(wxCommandEvent& event)
{
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top) return;
    long style = top->GetWindowStyleFlag();
    style = event.GetInt() ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP);
    top->SetWindowStyleFlag(style);
}

// Gives the product's stop-loss, take-profit and reverse offsets as price distances. The item
// holds them as numbers of ticks: a loss of 10 with a tick of 0.5 gives 5.0. m_priceTick must
// already belong to the contract in the field. Without an item the result is false and all three
// are 0.
bool OrderInsertPanel::StopPLDefaults(double& loss, double& profit, double& reverse)
{
    loss = profit = reverse = 0;
    const VarietyInfoItem* item = FindVarietyItem(GetInstrumentID());
    if (!item) return false;
    // The texts are fixed-size arrays that may be filled to the last byte without a terminator, so
    // the length is bounded before atof sees them.
    auto number = [](const char* text, size_t n) { return std::atof(std::string(text, strnlen(text, n)).c_str()); };
    loss = number(item->loss, sizeof item->loss) * m_priceTick;
    profit = number(item->profit, sizeof item->profit) * m_priceTick;
    reverse = number(item->reverse, sizeof item->reverse) * m_priceTick;
    return true;
}

void OrderInsertPanel::OnStopPLCheck(wxCommandEvent& event)
{
    const bool attach = event.GetInt() != 0;
    COrderPositionPanel* pos = PositionPanel();
    double loss = 0, profit = 0, reverse = 0;
    // True only when attaching and the product has its own item; otherwise the offsets already on
    // screen are kept and only their checks change.
    const bool item = attach && StopPLDefaults(loss, profit, reverse);
    if (auto* dynamic = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_DYNAMIC_STOP))) {
        dynamic->Show(attach);
        dynamic->SetValue(false);
    }
    if (pos) {
        // OnDynamicStopLossCheck may have hidden this box. Clearing the dynamic check above sends
        // no event, so the box has to be shown again here.
        if (auto* server = static_cast<wxCheckBox*>(pos->FindWindow(ID_POS_RUN_IN_SERVER))) {
            server->Show();
            server->SetValue(false);
        }
        if (item) {
            pos->SetStopLoss(true, loss);
            pos->SetTakeProfit(true, profit);
            pos->SetReverseOffset(reverse);
        } else {
            double shownLoss = 0, shownProfit = 0;
            pos->GetStopLoss(shownLoss);
            pos->GetTakeProfit(shownProfit);
            pos->SetStopLoss(attach, shownLoss);
            pos->SetTakeProfit(attach, shownProfit);
        }
    }
    // Exactly one of the two send buttons takes part in the focus order. The id is replaced in
    // place, so Tab and Enter reach the new button at the position of the old one.
    for (int& id : m_focusList)
        if (id == (attach ? ID_CMD_SEND : ID_CMD_PROFIT)) id = attach ? ID_CMD_PROFIT : ID_CMD_SEND;
    if (CommandPanel()) CommandPanel()->SetStopPLMode(attach);
    // Attaching applies the field states of mode 3. Detaching enables every id from
    // ID_OIP_CONTRACT to ID_OIP_SWAP, so the ids of the input fields have to stay one unbroken
    // range.
    if (InputPanel()) {
        if (attach) InputPanel()->EnableItemsByMode(3);
        else
            for (int id = ID_OIP_CONTRACT; id <= ID_OIP_SWAP; ++id)
                if (wxWindow* w = InputPanel()->FindWindow(id)) w->Enable(true);
    }
}

// The dynamic stop and the run-in-server box exclude each other: checking the first hides the
// second, and its check is cleared either way so that no hidden choice stays in force.
void OrderInsertPanel::OnDynamicStopLossCheck(wxCommandEvent& event)
{
    COrderPositionPanel* pos = PositionPanel();
    auto* server = pos ? static_cast<wxCheckBox*>(pos->FindWindow(ID_POS_RUN_IN_SERVER)) : nullptr;
    if (!server) return;
    server->Show(event.GetInt() == 0);
    server->SetValue(false);
}

void OrderInsertPanel::LoadAccountsAndContracts()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (svr) {
        std::vector<std::string> accounts;
        // When the service reports no accounts, the logged-in user serves as the only one. If that
        // is empty too, the account lists in the panels are left as they are.
        if (svr->GetAccountList(accounts) <= 0 || accounts.empty()) {
            accounts.clear();
            std::string user, broker;
            svr->GetBrokerIDUserID(user, broker, 0);
            if (!user.empty()) accounts.push_back(user);
        }
        if (!accounts.empty()) {
            if (InputPanel()) InputPanel()->SetAccountList(accounts);
            if (NorvPanel()) NorvPanel()->SetAccountList(accounts);
        }
    }
    if (InputPanel()) InputPanel()->FillContractList();
    if (NorvPanel()) NorvPanel()->FillContractList();
}

void OrderInsertPanel::ReloadText()
{
    static const std::pair<int, const char*> kChecks[] = {
        {ID_CHECK_FIVE_PRICE, "OLS_FIVE_PRICE_LIST"}, {ID_CHECK_TOP_MOST, "OLS_MOST_TOP_WINDOW"},
        {ID_CHECK_STOP_PL, "OLS_STOP_P_L"}, {ID_CHECK_DYNAMIC_STOP, "OLS_STOP_DSTOPLOSS"},
        {ID_CHECK_CONDITION, "OLS_CONDITION_SEND_ORDER"}};
    for (const auto& c : kChecks)
        if (wxWindow* w = FindWindow(c.first)) w->SetLabel(WxTxt(c.second));
    if (InputPanel()) InputPanel()->ReloadText();
    if (NorvPanel()) NorvPanel()->ReloadText();
    if (BatchPanel()) BatchPanel()->ReloadText();
    if (ConditionPanel()) ConditionPanel()->ReloadText();
    if (StopPanel()) StopPanel()->ReloadText();
    if (PositionPanel()) PositionPanel()->ReloadText();
    if (CommandPanel()) CommandPanel()->ReloadText();
    // The list paints its labels from the language table.
    if (FivePriceList()) FivePriceList()->Refresh();
}

void OrderInsertPanel::OnReloadText(wxCommandEvent& event)
{
    ReloadText();
    event.Skip();
}

int OrderInsertPanel::OnOrderPackage(int, char* package) { return PostPackage(package, wxEVT_ORDER_PACKAGE); }
int OrderInsertPanel::OnTradePackage(int, char* package) { return PostPackage(package, wxEVT_ORDER_PACKAGE); }
// Registered for the ids 61, 62 and 63 only, so whatever is neither 61 nor 62 is taken as the
// quote request notice. The header is read only after the null check.
int OrderInsertPanel::OnForQuotePackage(int, char* package)
{
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package) return 0;
    const wxEventType type = head->BID == 61 ? wxEVT_RSP_SUBFORQUOTE
                             : head->BID == 62 ? wxEVT_RSP_UNSUBFORQUOTE
                                               : wxEVT_RTN_FORQUOTE;
    return PostPackage(package, type);
}

// A non-zero int subscribes and zero unsubscribes, on every service the manager lists. The account
// and contract lists are loaded only after subscribing.
void OrderInsertPanel::OnSubscribeEvents(wxCommandEvent& event)
{
    const bool on = event.GetInt() != 0;
    for (CServiceProxy* svr : AllServices()) {
        static const std::pair<int, GuiCallBackFunc> kSubs[] = {
            {4, &OrderInsertPanel::OnOrderPackage},    {5, &OrderInsertPanel::OnOrderPackage},
            {8, &OrderInsertPanel::OnOrderPackage},    {6, &OrderInsertPanel::OnOrderPackage},
            {7, &OrderInsertPanel::OnOrderPackage},    {9, &OrderInsertPanel::OnTradePackage},
            {61, &OrderInsertPanel::OnForQuotePackage}, {62, &OrderInsertPanel::OnForQuotePackage},
            {63, &OrderInsertPanel::OnForQuotePackage}};
        for (const auto& s : kSubs) {
            if (on) svr->SubscribeBusinessData(s.first, kModuleId, s.second, false);
            else svr->UnSubscribeBusinessData(s.first, kModuleId);
        }
    }
    if (on) LoadAccountsAndContracts();
    event.Skip();
}

// Sends a list whose wait is over and then deletes it. The caller must have taken it out of
// m_pendingLists first, since the pointer is that map's key and is dead on return.
void OrderInsertPanel::SendReleasedList(OrderList* list, const char* titleKey)
{
    int failIndex = -1;
    std::string text;
    SendListHoldingOpens(list, failIndex, text);
    // The index stays -1 when no item failed. The failed item is read out of the list, so the
    // message must come before the list is deleted.
    if (failIndex >= 0) {
        const OrderCfg* o = LoadedOrderCfg();
        ShowOrderFailMessage(this, list->items[failIndex], titleKey, o ? o->bOrderFailDlg.value : true);
    }
    DeleteOrderList(list);
}

void OrderInsertPanel::OnForQuoteNotice(wxCommandEvent& event)
{
    ++m_packagesHandled;
    // The copy goes with the event.
    const std::string* copy = CarriedCopy<std::string>(event);
    if (copy && m_forQuoteNotices) m_forQuoteNotices->Show(copy->data(), copy->size());
}

// Handles the order and trade packages by business id. Each branch first checks that the copy is
// long enough for the record it reads; a shorter or unknown package is only counted.
void OrderInsertPanel::OnOrderPackageEvent(wxCommandEvent& event)
{
    ++m_packagesHandled;
    // The copy goes with the event on every path.
    const std::string* copy = CarriedCopy<std::string>(event);
    if (!copy || copy->size() < sizeof(BusinessHead)) return;
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(copy->data());
    const BusinessPackageInfo* info = GetBusinessPackageInfo(head->BID);
    if (!info || info->RecordOffset <= 0) return;
    const char* record = copy->data() + info->RecordOffset;
    std::vector<OrderList*> released;
    if (head->BID == BID_ErrRtnOrderAction && copy->size() >= (size_t)info->RecordOffset + sizeof(CThostFtdcOrderActionField)) {
        CThostFtdcOrderActionField a;
        std::memcpy(&a, record, sizeof a);
        // Only the OrderSysID is filled in, so the lookups in the pending and change lists below
        // have nothing but that number to find the order by.
        CThostFtdcInputOrderActionField match{};
        std::memcpy(match.OrderSysID, a.OrderSysID, sizeof match.OrderSysID);
        for (auto& entry : m_pendingLists)
            if (MatchCancelSlotError(match, entry.first)) released.push_back(entry.first);
        // The lists are gathered first and erased afterwards: erasing inside the loop over
        // m_pendingLists would invalidate its iterator, and sending may bring further changes.
        for (OrderList* list : released) {
            m_pendingLists.erase(list);
            SendReleasedList(list, "OLS_CANCEL_ORDER_FAIL");
        }
        const Package_ErrRtnOrderAction* p = reinterpret_cast<const Package_ErrRtnOrderAction*>(copy->data());
        DropRefusedChangeLists(match, std::string(p->RspInfo.ErrorMsg, strnlen(p->RspInfo.ErrorMsg, sizeof p->RspInfo.ErrorMsg)));
    } else if (head->BID == BID_RspOrderInsert && copy->size() >= sizeof(Package_RspOrderInsert)) {
        // The answer to this session's own insert: a refused close of a reverse drops its opens.
        const Package_RspOrderInsert* p = reinterpret_cast<const Package_RspOrderInsert*>(copy->data());
        // An ErrorID of 0 means the insert was accepted, which is not a refusal, so nothing is
        // dropped for it.
        if (p->RspInfo.ErrorID != 0)
            OnHeldCloseRefused(p->Record, std::string(p->RspInfo.ErrorMsg, strnlen(p->RspInfo.ErrorMsg, sizeof p->RspInfo.ErrorMsg)));
    } else if (head->BID == BID_RspOrderAction && copy->size() >= sizeof(Package_RspOrderAction)) {
        const Package_RspOrderAction* p = reinterpret_cast<const Package_RspOrderAction*>(copy->data());
        if (p->RspInfo.ErrorID != 0)
            DropRefusedChangeLists(p->Record, std::string(p->RspInfo.ErrorMsg, strnlen(p->RspInfo.ErrorMsg, sizeof p->RspInfo.ErrorMsg)));
    } else if (head->BID == BID_RtnOrder && copy->size() >= (size_t)info->RecordOffset + sizeof(PlatformStru_OrderInfo)) {
        PlatformStru_OrderInfo o;
        std::memcpy(&o, record, sizeof o);
        // Order notices may concern other sessions of the same user. Only this session's orders
        // may mark cancels done or release waiting lists.
        if (!IsOwnSession(o.FrontID, o.SessionID)) return;
        OnHeldCloseNotice(o);
        // Status '5' is a cancelled order and ticks off its slot. Whether a list is complete is
        // asked on each notice, and the list goes out once the last of its cancels is done.
        for (auto& entry : m_pendingLists) {
            if (o.OrderStatus == '5') MarkCancelSlotDone(o, entry.first);
            if (AreAllCancelsDone(entry.first)) released.push_back(entry.first);
        }
        for (OrderList* list : released) {
            m_pendingLists.erase(list);
            SendReleasedList(list, "OLS_SEND_ORDER_FAIL");
        }
        ReleaseChangeLists(o);
    } else if (head->BID == BID_RtnTrade && copy->size() >= (size_t)info->RecordOffset + sizeof(PlatformStru_TradeInfo)) {
        PlatformStru_TradeInfo t;
        std::memcpy(&t, record, sizeof t);
        if (!IsOwnOrder(t)) return;
        const std::string id(t.InstrumentID, strnlen(t.InstrumentID, sizeof t.InstrumentID));
        // With automatic open/close, a trade against the direction on screen switches the offset
        // to 1, the close-today choice of ChooseAutoOpenClose. Example: the panel shows sell and a
        // buy ('0') of the same contract trades, so the sell on screen is now set to close those
        // lots.
        if (IsAutoOpenClose() && id == GetInstrumentID() && (t.Direction == '0') != IsBuy()) SetOpenClose(1);
        if (wxString(id).CmpNoCase(wxString(GetInstrumentID())) == 0) m_refreshRealMsg = 1;
    }
}

// Reads the price limits of the contract on screen and hands them to each sub-panel that exists.
// It runs on a contract change and on every timer tick, so limits that arrive late are picked up.
// Without a service the old values stay.
void OrderInsertPanel::RefreshLimits()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    const std::string contract = GetInstrumentID();
    if (!svr) return;
    // Without a contract or its quote the limits are 0: the last contract's band must not stay.
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    // Cleared a second time because a failed call may have written part of the record.
    if (contract.empty() || svr->GetQuotInfo(contract, quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    m_upperLimit = quote.UpperLimitPrice;
    m_lowerLimit = quote.LowerLimitPrice;
    for (CBaseInputPanel* p : {(CBaseInputPanel*)InputPanel(), (CBaseInputPanel*)NorvPanel(), (CBaseInputPanel*)ConditionPanel(),
                               (CBaseInputPanel*)StopPanel(), (CBaseInputPanel*)PositionPanel()})
        if (p) {
            p->m_upperLimit = m_upperLimit;
            p->m_lowerLimit = m_lowerLimit;
        }
}

// Brings the whole panel to a new contract. The text is matched to a known id, the main window is
// told if asked, the offset is chosen, and then subscription, tick, limits, price, volume and
// five-level list follow in that order. Callers that write the contract field themselves must call
// this too, since WriteContract keeps the change event from doing so.
void OrderInsertPanel::ApplyContract(const std::string& typed, bool notifyMain)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return;
    std::set<std::string> all;
    svr->GetInstrumentList(all, "");
    std::string contract = typed;
    // The exact text is tried first, so an id that is itself in capitals is kept. Only then does
    // lower case count: CU2501 becomes cu2501 if that is in the list.
    if (!all.count(contract)) {
        // Upper-case text of a known contract becomes its id.
        std::string lower = typed;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        if (lower != typed && all.count(lower)) {
            contract = lower;
            // Goes through WriteContract so that the field's own change event finds the filling
            // flags set and does not start a second pass.
            WriteContract(this, contract);
        }
    }
    // The main window and the plug-ins hear of every contract typed, known yet or not.
    if (notifyMain) NotifyMainOfContract(contract);
    // The closable line and the offset follow the new text, known contract or not.
    m_refreshRealMsg = 1;
    ReturnCommandOffset();
    // Comes after ReturnCommandOffset, so with automatic open/close the choice made from the
    // position has the last word.
    if (IsAutoOpenClose()) ChooseAutoOpenClose();
    // An unfinished or unknown id stops here: subscription, tick and volume remain those of the
    // last known contract until a listed one is typed.
    if (!all.count(contract)) {
        FeedFivePriceList(true);
        return;
    }
    PlatformStru_InstrumentInfo info;
    if (svr->GetInstrumentInfo(contract, info) != 0) return;
    {
        std::lock_guard<std::mutex> lock(g_subscribedMutex);
        // The same contract applied again causes no traffic. The lock is held over the calls so
        // that the stored id and the subscriptions change together.
        if (g_subscribedContract != contract) {
            // A combination's legs go with it, before it.
            auto change = [svr](const std::string& id, int action) {
                std::string leg1, leg2;
                // Product class '3' is a combination. Its quotes depend on both legs, so the legs
                // are subscribed and dropped along with it.
                if (svr->GetProductClassType(id) == '3' && ParseCombInstrumentID(id, leg1, leg2)) {
                    if (!leg1.empty()) svr->SetSubscribeStatus(leg1, kModuleId, action);
                    if (!leg2.empty()) svr->SetSubscribeStatus(leg2, kModuleId, action);
                }
                svr->SetSubscribeStatus(id, kModuleId, action);
            };
            // Action 1 drops and 0 subscribes. The old contract goes first: if it shares a leg
            // with the new one, dropping it afterwards would take away the leg just subscribed.
            if (!g_subscribedContract.empty()) change(g_subscribedContract, 1);
            change(contract, 0);
            g_subscribedContract = contract;
        }
    }
    // An unset tick arrives as an invalid double and is stored as 0. Each panel keeps its own
    // copy, so a panel added later must be given the tick here as well.
    m_priceTick = IsInvalidDouble(info.PriceTick) ? 0 : info.PriceTick;
    if (InputPanel()) InputPanel()->m_priceTick = m_priceTick;
    if (NorvPanel()) NorvPanel()->m_priceTick = m_priceTick;
    if (ConditionPanel()) ConditionPanel()->m_priceTick = m_priceTick;
    if (StopPanel()) StopPanel()->m_priceTick = m_priceTick;
    if (PositionPanel()) PositionPanel()->m_priceTick = m_priceTick;
    RefreshLimits();
    PlatformStru_DepthMarketData quote;
    // Without a quote yet the price field stays as it is until the first one (the timer).
    m_priceRefresh = 1;
    if (svr->GetQuotInfo(contract, quote) == 0) {
        double price = IsBuy() ? quote.AskPrice1 : quote.BidPrice1;
        // The price is the opposite best, ask for a buy and bid for a sell. If that side is empty,
        // as the ask is at the upper limit, the last price serves once the contract has traded,
        // and before the first trade the previous settlement price.
        if (IsInvalidDouble(price)) price = quote.Volume > 0 ? quote.LastPrice : quote.PreSettlementPrice;
        SetPrice(price);
        m_priceRefresh = 0;
    }
    int multiplier = 1, base = 1;
    SetVolume(GetDefaultOrderVolume(multiplier, contract, this, base));
    if (FivePriceList()) FivePriceList()->m_priceTick = m_priceTick;
    FeedFivePriceList(true);
    // With stop-loss/take-profit attached the contract's offsets come with it, checks kept.
    auto* stopPL = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_STOP_PL));
    // Must follow the assignment of m_priceTick, because StopPLDefaults multiplies by it; earlier,
    // the offsets would be computed with the last contract's tick.
    if (stopPL && stopPL->GetValue() && PositionPanel()) {
        double loss = 0, profit = 0, reverse = 0, shown = 0;
        StopPLDefaults(loss, profit, reverse);
        PositionPanel()->SetStopLoss(PositionPanel()->GetStopLoss(shown), loss);
        PositionPanel()->SetTakeProfit(PositionPanel()->GetTakeProfit(shown), profit);
        PositionPanel()->SetReverseOffset(reverse);
    }
}

// The name travels through the shared data store and the event carries only its id, which the
// receiver looks up. Without a top window the return comes before the name is stored, so no entry
// is left that nobody collects.
void OrderInsertPanel::NotifyMainOfContract(const std::string& contract)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    int32_t id = 0;
    PutShareData(contract.c_str(), nullptr, id, 0, 0);
    auto* e = new wxCommandEvent(wxEVT_ORDER_INSTRUMENT_CHANGED, GetId());
    e->SetInt(id);
    wxQueueEvent(top, e);
}

void OrderInsertPanel::OnInstrumentChanged(wxCommandEvent& event)
{
    std::string name;
    if (!GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, nullptr)) return;
    // Removed before the flags are tested, so the entry is freed even when the change is ignored
    // because the program itself is filling the field.
    RemoveShareData(event.GetInt());
    if (!m_reactToInput || m_filling) return;
    ApplyContract(name, true);
}

void OrderInsertPanel::OnGridInstrumentChanged(wxCommandEvent& event)
{
    std::string name;
    if (!GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    const long sender = event.GetExtraLong();
    // Only the two listed sender modules may change the contract, and a contract already on screen
    // is not applied again, which would reset the trader's price and volume.
    if ((sender != 8100 && sender != 8138) || name == GetInstrumentID()) return;
    WriteContract(this, name);
    // The main window is not notified: the selection came from another module, and reporting it
    // would send it round again.
    ApplyContract(name, false);
}

void OrderInsertPanel::OnLaterButton(wxCommandEvent&) {}

void OrderInsertPanel::OnAutoOpenCloseToggle(wxCommandEvent& event)
{
    if (event.GetInt() == 1) ChooseAutoOpenClose();
}

// Picks the offset from what the order on screen could close. Lots of today win and give 1, other
// closable lots give 2, none gives 0, an open. Example: 0 of today and 3 in total gives 2; 2 of
// today and 5 in total gives 1.
void OrderInsertPanel::ChooseAutoOpenClose()
{
    if (!InputPanel()) return;
    int total = 0, today = 0;
    GetCanCloseVolumes(GetInstrumentID(), IsBuy() ? 0 : 1, GetHedge(), total, GetAccount(), today);
    SetOpenClose(today >= 1 ? 1 : total >= 1 ? 2 : 0);
}

// Checks the fields in a fixed order, contract, volume, then price, and stops at the first that
// fails; only then is the record filled and passed to InsertOrder. Kind 1 is an ordinary order, 2
// FAK and 3 FOK. Without a service the contract list is empty, so each order ends at the contract
// check.
void OrderInsertPanel::SendStandardOrder(int kind, int minVolume)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    std::set<std::string> all;
    if (svr) svr->GetInstrumentList(all, "");
    const std::string contract = GetInstrumentID();
    if (!all.count(contract)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return;
    }
    const std::string account = GetAccount();
    if (GetVolume() < 1) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_QTYBIGZERO", true);
        return;
    }
    double rounded = GetPrice();
    // A price that fails the tick check ends the order with a message. The value left in rounded
    // is not used afterwards, so the trader's price is never replaced silently.
    if (RoundPriceToTick(m_priceTick, rounded)) {
        ShowModalBox(WxTxt("CHECKSUM_PRICE_NORMAL"), WxTxt("OIP_ERROR"), wxOK | wxNO_DEFAULT | wxICON_ERROR);
        return;
    }
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    const wxString priceText = GetPriceText();
    // A market order is recognised by the field's text, the label in the current language.
    // OnMarketOrder writes that same label, so both must use the key OLS_MARKET.
    if (priceText == WxTxt("OLS_MARKET")) {
        r.market = 1;
        r.price = 0;
    } else {
        r.price = LeadingNumber(priceText);
    }
    const int volume = GetVolume();
    // Only a FAK order has a minimum volume to check. With volume 5 a minimum of 0 to 5 passes
    // without a question, while 6 asks first; on Yes the order goes on with the 6 unchanged.
    if (kind == 2 && (minVolume < 0 || minVolume > volume) &&
        ShowModalBox(WxTxt("FAK_ERROR_MSG"), WxTxt("OIP_ERROR"), wxYES_NO | wxNO_DEFAULT | wxICON_ERROR) != wxYES)
        return;
    r.kind = kind;
    SetRecordContract(r, contract);
    SetRecordAccount(r, account);
    r.buy = IsBuy() ? 1 : 0;
    r.openClose = GetOpenClose();
    r.volume = volume;
    r.hedge = GetHedge();
    r.swap = IsSwap() ? 1 : 0;
    r.simulateMarket = IsSimulateMarketSet();
    // The open/close choice on screen is sent as it is, whatever the label says: nothing is
    // cancelled first and the volume is not split by the position.
    r.automatic = 0;
    // Starts at 1 so that the record has a close mode even if the settings call leaves the
    // variable alone.
    int closeMode = 1;
    GetAutoOpenCloseSetting(closeMode);
    r.closeMode = closeMode;
    r.requestedVolume = volume;
    r.minVolume = minVolume;
    int sent = 0;
    // Mode 0 is the sending mode as opposed to the fill modes, and a default ConfirmContext has
    // source 1, the panel's buttons.
    InsertOrder(r, sent, this, 0, ConfirmContext());
    m_refreshRealMsg = 1;
}

void OrderInsertPanel::OnSendOrder(wxCommandEvent&)
{
    wxWindow* button = FindWindow(ID_CMD_SEND);
    // The hot key queues the same button event whatever state the button is in, so a hidden or
    // disabled button has to be refused here.
    if (button && (!button->IsShown() || !button->IsEnabled())) return;
    const int choice = GetOpenClose();
    if (choice < 0 || choice > 2) {
        ShowModalBox(WxTxt("MSG_PleaseSelectOpenCloseMode"), "Message", wxOK | wxCENTRE);
        return;
    }
    // Logged before the field checks, so an attempt that SendStandardOrder then refuses is on
    // record too.
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户单击下单板[下单按钮]\n")) +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()));
    SendStandardOrder(1, 1);
}

void OrderInsertPanel::OnMarketOrder(wxCommandEvent&)
{
    if (InputPanel()) InputPanel()->SetPriceText(WxTxt("OLS_MARKET"));
    m_placedPrice = GetPriceText();
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户单击下单板[市价单按钮]\n")) +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()));
    SendStandardOrder(1, 1);
}

void OrderInsertPanel::OnFakFokOrder(wxCommandEvent&)
{
    COrderFAKFOKPanel* fak = FakFokPanel();
    if (!fak) return;
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户单击下单板[FAK/FOK下单按钮]\n")) +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()) + "\n" +
                            fak->GetUserInputText());
    // Type 0 is FAK, kind 2, the one whose minimum volume is checked; the other choice is FOK,
    // kind 3.
    const int kind = fak->GetFakFokType() == 0 ? 2 : 3;
    SendStandardOrder(kind, fak->GetMinVolume());
}

// Withdraws no order from the market. It only sets the volume to 0, which SendStandardOrder
// refuses until a new volume is entered.
void OrderInsertPanel::OnCancelButton(wxCommandEvent&)
{
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户单击下单板[取消按钮]\n")));
    SetVolume(0);
}

// Decides what a key pressed in the main frame means for this panel. Configured hot keys come
// first, then Esc, the focus keys and Enter, and what remains is offered to the input, condition
// and position panels in turn. Skip hands the key back to the frame; a plain return means it was
// used.
void OrderInsertPanel::OnFrameKeyDown(wxCommandEvent& event)
{
    wxKeyEvent* key = CarriedCopy<wxKeyEvent>(event);
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* input = ActiveInputWindow();
    if (!key || !input || !focus || (focus != this && !IsDescendant(focus))) {
        event.Skip();
        return;
    }
    const bool norv = input == NorvPanel();
    const int contractId = norv ? (int)ID_NOIP_CONTRACT : (int)ID_OIP_CONTRACT;
    // A field inside a combo box reports the combo's id.
    int id = focus->GetId();
    // The inner text field's parent is the combo and its grandparent the input panel. Its own id
    // lies below the range of the panel's ids, which tells it from a real field.
    if (focus->GetParent() && focus->GetParent()->GetParent() == input && id < contractId)
        id = focus->GetParent()->GetId();
    const int code = key->GetKeyCode();
    CfgMgr* cfg = CfgMgr::GetInstance();
    OrderCfg* o = LoadedOrderCfg();
    bool shortcut = false;
    if (o && cfg) {
        const std::map<int, std::string> names = cfg->GetKeyNameMap();
        const auto named = names.find(code);
        if (named != names.end()) {
            const std::string& name = named->second;
            const auto volume = m_hotKeyVolumes.find(name);
            // The multiple is stored, not applied to one order: it stays in force after the key is
            // released until something sets another.
            if (volume != m_hotKeyVolumes.end()) m_volumeMultiplier = volume->second;
            // Queued rather than called, so the button's handler runs after this key is dealt with
            // and applies its own checks.
            if (name == o->OpenOrderBtnHotKey.value)
                wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, ID_CMD_SEND));
            if (name == o->OrderParkedBtnHotKey.value)
                wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, ID_CMD_PARKED));
            shortcut = volume != m_hotKeyVolumes.end() || name == o->OpenOrderBtnHotKey.value ||
                       name == o->OrderParkedBtnHotKey.value;
            // A product's short key fills its contract and volume.
            if (id != ID_OIP_PRICE && id != ID_OIP_VOLUME && id != ID_NOIP_PRICE && id != ID_NOIP_VOLUME)
                if (std::vector<VarietyInfoItem>* products = cfg->GetVarietyInfoList())
                    for (const VarietyInfoItem& v : *products) {
                        // The first product with a matching key wins. The price and volume fields
                        // are left out above, because there the same key may be part of a number.
                        if (name != std::string(v.ShortKey, strnlen(v.ShortKey, sizeof v.ShortKey))) continue;
                        SetInstrumentID(std::string(v.Name, strnlen(v.Name, sizeof v.Name)));
                        SetVolume(v.Volume);
                        // In the contract field the key must not be typed behind the id just
                        // filled in, so handling ends here. From another control it goes on below
                        // as an ordinary key.
                        if (id == contractId) {
                            if (wxWindow* w = FindWindow(contractId)) w->SetFocus();
                            return;
                        }
                        break;
                    }
        }
    }
    // A key taken as a volume multiple or a button's key is not typed into the field as well.
    if (shortcut) return;
    // The position may be the end of the list when the focused control is not part of the order,
    // so each use below tests for that before stepping from it.
    const std::vector<int>& order = FocusList();
    auto at = std::find(order.begin(), order.end(), id);
    auto focusOn = [this](int target) {
        if (wxWindow* w = FindWindow(target)) w->SetFocus();
    };
    // Esc closes the field's open pick list or digit pad.
    if (code == WXK_ESCAPE && !key->HasAnyModifiers()) {
        OrderInputPanes* panes = norv ? NorvPanel()->Panes() : InputPanel()->Panes();
        if (panes && panes->OnEscape(id)) return;
    }
    // Down in the contract field steps into its shown pick list.
    if (code == WXK_DOWN) {
        OrderInputPanes* panes = norv ? NorvPanel()->Panes() : InputPanel()->Panes();
        if (panes && panes->StepIntoChooser(id)) return;
    }
    if (code == WXK_TAB || code == WXK_UP || code == WXK_DOWN) {
        if (at == order.end()) {
            event.Skip();
            return;
        }
        // Both directions wrap around: in a list of A, B and C, Down on C goes to A and Up on A
        // goes to C. Down arrives here only if no pick list took it.
        const bool back = code == WXK_UP || (code == WXK_TAB && key->ShiftDown());
        if (back) focusOn(at == order.begin() ? order.back() : *(at - 1));
        else focusOn(at + 1 == order.end() ? order.front() : *(at + 1));
        return;
    }
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        // In every input style Enter closes the field's pick list or digit pad.
        {
            // A copy carries the corrected id, so the original event keeps its own id and state
            // for the frame.
            wxKeyEvent copy(*key);
            copy.SetId(id);
            if (norv) NorvPanel()->ProcessKeyDown(copy);
            else InputPanel()->ProcessKeyDown(copy);
        }
        // A button takes Enter itself; Enter on the last control goes back to the main window.
        if ((id >= ID_CMD_SEND && id <= ID_CMD_PARKED) || id == ID_CMD_NORV || at == order.end() || at + 1 == order.end()) {
            event.Skip();
            return;
        }
        focusOn(*(at + 1));
        return;
    }
    // The skip flag is cleared first so that it serves as the answer: if it is set afterwards, the
    // panel did not want the key and the next one is asked.
    wxKeyEvent copy(*key);
    copy.SetId(id);
    copy.Skip(false);
    if (norv) NorvPanel()->ProcessKeyDown(copy);
    else InputPanel()->ProcessKeyDown(copy);
    if (!copy.GetSkipped()) return;
    // Then the condition panel's trigger keys.
    if (ConditionPanel()) {
        wxKeyEvent cond(*key);
        cond.SetId(id);
        cond.Skip(false);
        ConditionPanel()->ProcessKeyDown(cond);
        if (!cond.GetSkipped()) return;
    }
    if (PositionPanel()) {
        wxKeyEvent pos(*key);
        pos.SetId(id);
        pos.Skip(false);
        PositionPanel()->ProcessKeyDown(pos);
        if (!pos.GetSkipped()) return;
    }
    event.Skip();
}

void OrderInsertPanel::OnMouseWheel(wxMouseEvent& event)
{
    // The wheel takes the focus to the send button; the view still scrolls.
    wxWindow* send = FindWindow(ID_CMD_SEND);
    if (send && wxWindow::FindFocus() != send) send->SetFocus();
    event.Skip();
}

void OrderInsertPanel::OnFocusDefault(wxCommandEvent&)
{
    if (wxWindow* w = FindWindow(ActiveInputWindow() == NorvPanel() ? (int)ID_NOIP_CONTRACT : (int)ID_OIP_CONTRACT)) w->SetFocus();
}

// A style change (int 0) or a layout applied (291 default restored, 292 first start, 293 loaded).
void OrderInsertPanel::OnFrameConfigChanged(wxCommandEvent& event)
{
    const bool layout = event.GetEventType() == wxEVT_MAINFRAME_RELAYOUT;
    const int style = AskInputStyle();
    if (InputPanel()) {
        // Handled by the input panel alone: a skipped copy must not climb back to this panel.
        wxCommandEvent copy(wxEVT_CFG_CHANGED, 0);
        copy.StopPropagation();
        InputPanel()->GetEventHandler()->ProcessEvent(copy);
        InputPanel()->LayoutItems();
        InputPanel()->m_inputStyle = style;
    }
    if (NorvPanel()) {
        wxCommandEvent copy(wxEVT_CFG_CHANGED, 0);
        copy.StopPropagation();
        NorvPanel()->GetEventHandler()->ProcessEvent(copy);
    }
    // A new style always brings back the standard mode.
    if (style != m_inputStyle) {
        // The comparison needs the old m_inputStyle, so the panel's own style is updated only now,
        // by SetStyleAndMode after the layout.
        LayoutForMode(style, 0);
        SetStyleAndMode(style, 0);
    }
    if (layout && event.GetInt() == 291) m_volumeMultiplier = 1;
    // Rebuilt on every change, since the volume multiples belong to the order settings that may
    // just have been edited.
    RebuildHotKeyVolumes();
    if (layout && (event.GetInt() == 291 || event.GetInt() == 292 || event.GetInt() == 293))
        LoadAccountsAndContracts();
    if (layout && event.GetInt() != 292) {
        // A loaded or restored layout starts without the five-level list.
        if (auto* box = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_FIVE_PRICE))) box->SetValue(false);
        wxCommandEvent hide(wxEVT_CHECKBOX, ID_CHECK_FIVE_PRICE);
        hide.SetInt(0);
        // Going through the handler also writes the hidden state into the order configuration, so
        // a later ApplyFivePriceCheck keeps the list hidden. A first start (292) and a plain
        // setting change use the stored value instead.
        OnFivePriceListCheck(hide);
    } else {
        ApplyFivePriceCheck();
    }
    event.Skip();
}

// The int packs both values as style * 256 + mode: 515 is style 2 and mode 3.
void OrderInsertPanel::OnSelectOrderMode(wxCommandEvent& event)
{
    const int style = event.GetInt() / 256;
    const int mode = event.GetInt() % 256;
    ChangeStyleAndMode(mode, style);
}

// Shows the current quote in the five-level list. Without a contract or quote a zeroed record goes
// in, so the last contract's levels do not stay on screen. The timer passes false and redraws only
// when the quote changed; a contract change forces the redraw.
void OrderInsertPanel::FeedFivePriceList(bool repaint)
{
    CStaticFivePriceList* list = FivePriceList();
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!list || !svr) return;
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    const std::string contract = GetInstrumentID();
    if (contract.empty() || svr->GetQuotInfo(contract, quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (list->UpdateQuote(quote) || repaint) list->Refresh();
}

void OrderInsertPanel::OnFivePriceClick(wxCommandEvent& event)
{
    std::string price;
    if (!GetShareData(event.GetInt(), &price, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    // The price is passed on as the text that was clicked, not as a number, so its decimals stay
    // as the list showed them.
    SetPriceText(qm::GbkToWx(price));
}

// The price field from the quote: every tick in the market-price state, once after a contract
// change that found no quote.
void OrderInsertPanel::TakeQuotePrice(IPlatformSingleSvr* svr)
{
    const std::string contract = GetInstrumentID();
    if (contract.empty()) return;
    const bool follow = IsMarketPrice();
    if (!m_priceRefresh && !follow) return;
    PlatformStru_DepthMarketData quote;
    // Leaving here keeps m_priceRefresh set, so the next tick tries again until the first quote is
    // there.
    if (svr->GetQuotInfo(contract, quote) != 0) return;
    // The market-price state follows the opposite best price every tick; an empty side keeps the field.
    if (follow) {
        const double best = IsBuy() ? quote.AskPrice1 : quote.BidPrice1;
        if (!IsInvalidDouble(best)) SetPrice(best);
        return;
    }
    // The first quote of a contract changed without one gives the price, unless the trader
    // typed one meanwhile.
    m_priceRefresh = 0;
    // The flag is already cleared at this point, so a price typed by the trader ends the waiting
    // for good and no later quote overwrites it.
    if (!PriceIsPlaced()) return;
    double price = IsBuy() ? quote.AskPrice1 : quote.BidPrice1;
    if (IsInvalidDouble(price)) price = quote.Volume > 0 ? quote.LastPrice : quote.PreSettlementPrice;
    SetPrice(price);
}

void OrderInsertPanel::OnTimer(wxTimerEvent&)
{
    // Without a quote service the tick does nothing.
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return;
    // The limits are refreshed first, so the steps after it in the same tick work with the current
    // band.
    RefreshLimits();
    TakeQuotePrice(svr);
    FeedFivePriceList(false);
    TickHeldOpens();
    // Pending lists whose cancels were not all confirmed within three ticks are given up.
    std::vector<OrderList*> expired;
    // The count is lowered once per tick and the list expires on reaching 0: a count of 3 goes to
    // 2, then 1, and expires on the third tick. An entry that already stands at 0 is not counted
    // and does not expire here.
    for (auto& entry : m_pendingLists)
        if (entry.second > 0 && --entry.second <= 0) expired.push_back(entry.first);
    for (OrderList* list : expired) {
        // An expired list is not sent. It leaves the map before it is deleted, so no order notice
        // can find the dead pointer, and its text is built while it still exists.
        m_pendingLists.erase(list);
        const std::string detail = list->cancelText + FormatOrderListText(list);
        if (ITradeInfoDlg* dlg = GetTradeInfoDlg()) {
            dlg->AddMessage(detail, Txt("CANCEL_OVER_TIME"), true);
            // The log entry carries the same lines as the pop-up.
            LogMessage log;
            log.Title = "CANCEL_OVER_TIME";
            log.FormatKey = detail;
            PostTradeInfo(log);
        }
        DeleteOrderList(list);
    }
    // The closable volumes depend on the direction, offset and hedge as much as on trades.
    const int closeInputs = (IsBuy() ? 1 : 0) + 2 * (GetOpenClose() + 1) + 64 * GetHedge();
    if (closeInputs != m_closeInputs) {
        m_closeInputs = closeInputs;
        m_refreshRealMsg = 1;
    }
    if (COrderRealMsgPanel* info = RealMsgPanel()) {
        int multiplier = 1, base = 1;
        // Called only for the multiplier and base it fills in; the volume it returns is not used,
        // and the trader's entry stays as it is.
        GetDefaultOrderVolume(multiplier, GetInstrumentID(), this, base);
        info->ShowAvailableVolumes(GetInstrumentID(), IsBuy() ? 1 : 0, GetHedge(), GetPrice(), base, multiplier,
                                   GetPriceText() == WxTxt("OLS_MARKET") ? 1 : 0, GetAccount(), m_refreshRealMsg);
        // Cleared only after the panel has been given the flag. In a layout without that panel the
        // request stays set and is served once the panel is there.
        m_refreshRealMsg = 0;
    }
}
