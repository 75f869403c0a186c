// The order entry's share of changing working orders: the modify requests of the order and
// position lists, the quick modification and its change lists.
#include <cstring>

#include <wx/msgdlg.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/EditOrderChangeDailog.h"
#include "terminal/orderentry/FivePriceList.h"
#include "terminal/orderentry/OrderChange.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/OrderCancel.h"
#include "terminal/views/ViewSupport.h"

namespace {

// Reads the failure-popup switch from the loaded order configuration; while none is loaded the
// popup stays on, so a failure is not lost.
bool FailPopup()
{
    const OrderCfg* o = LoadedOrderCfg();
    return o ? o->bOrderFailDlg.value : true;
}

} // namespace

// True only for an explicit Yes. No is the preselected button, so a stray Enter refuses the risk
// instead of accepting it.
bool AskChangeRisk(const char* key)
{
    return ShowModalBox(WxTxt(key), WxTxt("OIP_QUILLMARSH"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES;
}

// Reads a modify request out of the shared data store and sends it one of two ways: a change goes
// to QuickModifyOrder, while a reverse or lock reads the position and goes to ReversePosition.
// Every check that fails returns without a message.
void OrderInsertPanel::OnModifyOrder(wxCommandEvent& event)
{
    std::string name;
    int32_t value = 0;
    // The event carries only an id; the request's text and number lie in the store under it. The
    // entry is removed right after the read, so that returns further down leave nothing behind.
    if (!GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, &value)) return;
    RemoveShareData(event.GetInt());
    if (!OrderEntrySvr()) return;
    ModifyRequest request;
    if (!ParseModifyRequest(name, value, request)) return;
    const std::vector<std::string>& f = request.fields;
    // Change (2) and reverse (1) go through the account's own service only.
    IPlatformSingleSvr* svr = ServiceOfAccount(f[0]);
    // A lock does without the account's service, so a missing one stops only the other commands.
    // The code below may therefore use svr unchecked for commands 1 and 2.
    if (!svr && request.command != 3) return;
    if (request.command == 2) {
        std::vector<PlatformStru_OrderInfo> orders;
        if (svr->GetAllOrders(orders) <= 0) return;
        const PlatformStru_OrderInfo* found = nullptr;
        // Both fields must match, since an order number is unique only within its exchange.
        for (const PlatformStru_OrderInfo& o : orders)
            if (Bounded(o.OrderSysID, sizeof o.OrderSysID) == f[2] && Bounded(o.ExchangeID, sizeof o.ExchangeID) == f[1]) {
                found = &o;
                break;
            }
        if (!found) return;
        const PlatformStru_OrderInfo order = *found;
        // One question for every local profit-and-loss order that hangs on the order.
        const int attached = ordercancel::CountAttachedPLOrders(order, ordercancel::ReadPLOrders());
        // With two attached orders, a Yes followed by a No still leaves before QuickModifyOrder,
        // so nothing has been changed by then.
        for (int i = 0; i < attached; ++i)
            if (ShowModalBox(WxTxt("MSG_CANCELPLORDER_CONTENT"), WxTxt("MSG_CANCELPLORDER_TITLE"),
                             wxYES_NO | wxICON_QUESTION) != wxYES)
                return;
        QuickModifyOrder(order);
        m_refreshRealMsg = 1;
        return;
    }
    // Reverse (1) through the account's service, lock (3) through the current one.
    IPlatformSingleSvr* positions = request.command == 1 ? svr : OrderEntrySvr();
    // The first character of each field is used as a code below, so an empty field has nothing to
    // pass on.
    if (f[2].empty() || f[3].empty()) return;
    PlatformStru_Position p;
    qm::stru::ZeroFill(p);
    if (positions->GetPositionData(f[0], f[1], f[2][0], f[3][0], p) != 0) return;
    // The panel takes the position's contract whole: tick, limits, quote and list.
    TakeContract(f[1]);
    // The whole position read just now is the volume; the last argument tells a lock (1) from a
    // reverse (0).
    ReversePosition(this, f[0], f[1], f[2][0], f[3][0], p.Position, request.command == 3 ? 1 : 0);
    m_refreshRealMsg = 1;
}

// Replaces a working order by a cancel followed by a new order. Only the cancel goes out here;
// ReleaseChangeLists or DropRefusedChangeLists finishes the list later. Returns 0 when there is no
// service, the dialog is left or a risk question is refused, and 1 from the confirmation on, even
// if that is answered No or the cancel fails.
int OrderInsertPanel::QuickModifyOrder(const PlatformStru_OrderInfo& order)
{
    if (GetOrderMode() == 3) DetachStopPL();
    // The zeros are placeholders: this first conversion serves only to get the account.
    const std::string account = ChangeInputOf(order, 0, 0, 0).account;
    IPlatformSingleSvr* svr = ServiceOfAccount(account);
    if (!svr) return 0;
    PlatformStru_DepthMarketData quote;
    ReadQuoteAndTick(svr, Bounded(order.InstrumentID, sizeof order.InstrumentID), quote, m_priceTick);
    // The five-level list shows the modified order's contract.
    if (CStaticFivePriceList* five = FivePriceList())
        if (five->UpdateQuote(quote)) five->Refresh();

    double price = 0;
    int volume = 0, market = 0;
    {
        CEditOrderChangeDailog dlg(this, WxTxt("OIP_FRORDER"), wxSize(310, 330), "dialog");
        dlg.SetPriceTick(m_priceTick);
        dlg.SetOrder(order);
        if (dlg.ShowModal() != wxID_OK) return 0;
        price = dlg.m_price;
        volume = dlg.m_volume;
        market = dlg.m_market;
    }
    const ChangeInput input = ChangeInputOf(order, market ? 0 : price, volume, market);
    // The volume prompt shows the volume text; the price prompt compares with the reference price.
    const int limit = GetVolumeLimitSetting();
    // A limit below 1 switches the question off. The limit itself still passes: with 10 set, 10
    // lots go through and 11 ask.
    if (limit >= 1 && volume > limit && !AskChangeRisk("OIP_OVERLIMITQTY")) return 0;
    const int differ = GetDifferPriceSetting();
    if (differ != 0) {
        const double ref = GetQuoteRefPrice(quote, PlatformCfg::IsMarketMakeSys, input.buy != 0);
        // The setting counts ticks. With 5 ticks of 0.5 and a reference of 4000 the span is 2.5,
        // so only prices above 4002.5 or below 3997.5 ask.
        const double span = differ * m_priceTick;
        if ((input.price > ref + span || input.price < ref - span) && !AskChangeRisk("OIP_OVERLIMITPRICE")) return 0;
    }
    // From here on this method owns the list: each path below either deletes it or hands it to
    // m_pendingChangeLists.
    OrderList* list = BuildChangeList(input);
    std::string text;
    BuildChangeCancel(text, list, order);
    text += FormatChangeText(list);
    if (IsOrderConfirmSet()) {
        const std::string caption = Txt("OLS_ORDER_CONFIRM");
        const bool yes = ShowModalBox(qm::LanguageTextToWx(text), qm::LanguageTextToWx(caption),
                                      wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION) == wxYES;
        views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("提示选择，标题[")) + caption +
                                qm::WxToGbk(wxString::FromUTF8("]，\n用户选择")) +
                                qm::WxToGbk(wxString::FromUTF8(yes ? "是" : "否")) + "\n");
        if (!yes) {
            DeleteOrderList(list);
            return 1;
        }
    }
    int failIndex = -1;
    std::string result;
    // Success means that the cancel request was taken, not that the old order is gone. The new
    // order therefore waits in the map; sending it now could leave both working.
    if (CancelChangeList(list, failIndex, result)) {
        m_pendingChangeLists[list] = 3;
    } else {
        // The error text comes from the first cancel slot, bounded by that field's 84 bytes, while
        // item 0 describes the new order that is given up with it.
        ShowInputOrderFailMessage(this, list->items[0].order.input, Bounded(list->cancels[0].error, 84), "OIP_SOF",
                                  FailPopup());
        DeleteOrderList(list);
    }
    return 1;
}

// Takes an order update, marks the matching cancel slots in the pending lists and sends the new
// orders of each list whose cancels are all confirmed.
void OrderInsertPanel::ReleaseChangeLists(const PlatformStru_OrderInfo& order)
{
    // Collected first and erased afterwards, because erasing an entry inside the loop over the map
    // would invalidate its iterator.
    std::vector<OrderList*> released;
    for (auto& entry : m_pendingChangeLists) {
        MarkCancelSlotDone(order, entry.first);
        if (AreAllCancelsDone(entry.first)) released.push_back(entry.first);
    }
    for (OrderList* list : released) {
        // Out of the map before the send, so that an update handled while the failure message is
        // open cannot find the list and send it twice.
        m_pendingChangeLists.erase(list);
        int failIndex = -1;
        std::string result;
        // An index still at -1 names no item, and reading items[-1] would leave the array, so such
        // a failure shows no message.
        if (!SendChangeList(list, failIndex, result) && failIndex >= 0)
            ShowInputOrderFailMessage(this, list->items[failIndex].order.input,
                                      Bounded(list->items[failIndex].error, sizeof list->items[failIndex].error),
                                      "OLS_SEND_ORDER_FAIL", FailPopup());
        DeleteOrderList(list);
    }
}

// The counterpart of ReleaseChangeLists for a refused cancel: lists with a matching slot are
// reported and deleted without sending their items. Matches are collected first for the same
// iterator reason.
void OrderInsertPanel::DropRefusedChangeLists(const CThostFtdcInputOrderActionField& refused, const std::string& error)
{
    std::vector<OrderList*> dropped;
    for (auto& entry : m_pendingChangeLists)
        if (MatchCancelSlotError(refused, entry.first)) dropped.push_back(entry.first);
    // The old order stays working, so the new one is not sent.
    for (OrderList* list : dropped) {
        m_pendingChangeLists.erase(list);
        ShowInputOrderFailMessage(this, list->items[0].order.input, error, "OLS_CANCEL_ORDER_FAIL", FailPopup());
        DeleteOrderList(list);
    }
}
