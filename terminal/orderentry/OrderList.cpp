/*
 * Turns an order entry record into a list of orders, sends it, and handles cancels of working
 * close orders kept in the same list. BuildOrderList splits the volume by the position held and
 * adds one item per part; SendOrderList then sends the items in turn until one fails. For cancels,
 * BuildCloseCancelList fills the slots, CancelOrderList sends the requests, and later reports set
 * or clear the done flags that AreAllCancelsDone reads. The service is reached through
 * OrderEntrySvr, where an override takes precedence, while orders that are not parked go through a
 * replaceable sender.
 */
#include "terminal/orderentry/OrderList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

// Not owned here. While it is null, OrderEntrySvr answers the current service, so setting null
// ends the override.
IPlatformSingleSvr* g_svrOverride = nullptr;
// While this is empty, InsertOrderByAccount does the sending. Parked orders do not pass through
// it; they go to the service directly.
OrderSender g_sender;

// Text is cut to N - 1 bytes so that a terminating zero remains: "ABCDE" copied into a char[4]
// gives "ABC". Clearing the whole array first leaves no old bytes behind a shorter text.
template <size_t N>
void CopyBounded(char (&dst)[N], const std::string& src)
{
    std::memset(dst, 0, N);
    std::memcpy(dst, src.data(), std::min(src.size(), N - 1));
}

// A volume of the service records: 0 when unset.
int VolumeOf(int32_t v) { return (v == UNSET_INT || v < 0) ? 0 : v; }

// The array may be full without a terminating zero, hence strnlen with its size. Leading blanks
// are dropped so that the same id matches however it was padded; text of blanks alone gives an
// empty string.
std::string TrimLeft(const char* text, size_t n)
{
    std::string s(text, strnlen(text, n));
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

} // namespace

IPlatformSingleSvr* OrderEntrySvr() { return g_svrOverride ? g_svrOverride : CurrentSvr(); }
void SetOrderEntrySvrOverride(IPlatformSingleSvr* svr) { g_svrOverride = svr; }
void SetOrderSender(OrderSender sender) { g_sender = std::move(sender); }
int SendInputOrder(PlatformStru_InputOrder& order) { return g_sender ? g_sender(order) : InsertOrderByAccount(order); }

void SetRecordContract(OrderInputRecord& r, const std::string& contract) { CopyBounded(r.contract, contract); }
void SetRecordAccount(OrderInputRecord& r, const std::string& account) { CopyBounded(r.account, account); }

// The records are plain arrays that would otherwise hold garbage; zeroing them also means that no
// cancel starts out as done.
OrderList::OrderList()
{
    std::memset(items, 0, sizeof items);
    std::memset(cancels, 0, sizeof cancels);
    std::memset(cancelDone, 0, sizeof cancelDone);
}

// Decides how much volume goes to each part. Buying closes a short position and selling a long
// one, so the side queried is the opposite of r.buy. The examples below take a position of 10 with
// 4 bought today, where closes that stay hold 3 lots, 1 of them today's.
int SplitOrderVolume(SplitResult& out, const OrderInputRecord& r)
{
    std::memset(&out, 0, sizeof out);
    auto take = [&](int part, int volume) {
        out.parts[part].used = 1;
        out.parts[part].volume = volume;
        out.parts[part].price = r.price;
    };
    if (!r.automatic) {
        // The manual choice serves directly as the part index. A value outside 0 to 2 uses no
        // part, and the order list then comes out empty.
        if (r.openClose >= 0 && r.openClose <= 2) take(r.openClose, r.volume);
        return 1;
    }
    int P = 0, T = 0;
    QueryPositionVolumes(r.contract, r.buy ? 0 : 1, r.hedge, r.account, P, T);
    // Tests the position itself, before held lots are taken off. The whole r.volume is opened
    // here, whereas the close modes below work from r.requestedVolume.
    if (P == 0) {
        take(kPartOpen, r.volume);
        return 1;
    }
    // Lots held at the front for closes that stay are not closed again: the front refuses that.
    int held = 0, heldToday = 0;
    QueryHeldCloseVolumes(r.contract, r.buy ? 0 : 1, r.hedge, r.account, P, T, held, heldToday);
    P = std::max(0, P - held);
    // Today's lots are part of the position, so T may not exceed P. In the example P is 10 - 3 = 7
    // and T is the smaller of 7 and 4 - 1, which is 3.
    T = std::max(0, std::min(P, T - heldToday));
    const int R = r.requestedVolume;
    switch (r.closeMode) {
    // Closes everything free and ignores the requested volume: 7 with 3 of today gives close 4 and
    // close today 3.
    case 1:
        if (P - T != 0) take(kPartClose, P - T);
        if (T != 0) take(kPartCloseToday, T);
        break;
    // Closes up to the requested volume, today's lots first, and drops what exceeds the position.
    // With 7 and 3, a request of 5 gives close today 3 and close 2; a request of 2 gives close
    // today 2 alone.
    case 2: {
        const int V = std::min(P, R);
        if (V <= T) {
            take(kPartCloseToday, V);
        } else {
            take(kPartClose, V - T);
            if (T != 0) take(kPartCloseToday, T);
        }
        break;
    }
    // Splits as mode 2 does, but opens what the position cannot cover: with 7 and 3, a request of
    // 9 gives close 4, close today 3 and an extra open of 2.
    case 3: {
        const int V = std::min(P, R);
        const int todayShare = std::min(V, T);
        const int older = V - todayShare;
        if (R > P) take(kPartExtraOpen, R - P);
        if (older != 0) {
            take(kPartClose, older);
            if (todayShare != 0) take(kPartCloseToday, todayShare);
        } else {
            take(kPartCloseToday, todayShare);
        }
        break;
    }
    default: break;
    }
    return 1;
}

// The caller owns the returned list and releases it with DeleteOrderList. Items are added in part
// order, which is also the order in which they are sent.
OrderList* BuildOrderList(const OrderInputRecord& r)
{
    SplitResult split;
    SplitOrderVolume(split, r);
    OrderList* list = new OrderList;
    list->automatic = r.automatic;
    list->parked = r.parked;
    // The fourth part shares offset choice 0 with the first; the others use their own index.
    static const int kOffsetOfPart[4] = {0, 1, 2, 0};
    for (int p = 0; p < 4; ++p) {
        if (!split.parts[p].used) continue;
        AddOrderItem(list, r.account, r.contract, r.buy, kOffsetOfPart[p], split.parts[p].volume, r.hedge, r.market,
                     r.simulateMarket, r.parked, r.kind, r.minVolume, r.swap, split.parts[p].price);
    }
    return list;
}

int AddOrderItem(OrderList* list, const char* account, const char* contract, int buy, int offset, int volume,
                 int hedge, int market, int simulateMarket, int parked, int kind, int minVolume, int swap, double price)
{
    if (!list || list->itemCount >= kOrderListItems) return 0;
    // The price parameter is a copy, so the substitute applies to this item alone. Clearing market
    // makes it a limit order at that price; when no substitute is to be had, the item stays a
    // market order.
    if (simulateMarket && market && SimulatedMarketPrice(contract ? contract : "", buy != 0, price)) market = 0;
    OrderListItem& item = list->items[list->itemCount];
    std::memset(&item, 0, sizeof item);
    // This value decides which of order.input and order.parked is filled here and read later by
    // SendOrderList and ViewOfItem.
    item.kind = parked ? 1 : 0;
    // Serves both parameter types through the fields they share. It begins by clearing the whole
    // struct, so Swap and OrderKind must be set after the call.
    auto fill = [&](auto& p) {
        std::memset(&p, 0, sizeof p);
        CopyBounded(p.InstrumentID, contract ? contract : "");
        CopyBounded(p.Account, account ? account : "");
        p.Buy = buy;
        p.OffsetChoice = offset;
        p.Volume = volume;
        p.LimitPrice = price;
        p.HedgeChoice = hedge;
        p.Market = market;
        p.MinVolume = minVolume;
    };
    if (item.kind == 0) {
        OrderInsertParam p;
        fill(p);
        p.Swap = swap ? 1 : 0;
        BuildInputOrderField(p, item.order.input, kind);
    } else {
        ParkedOrderInsertParam p;
        fill(p);
        p.OrderKind = kind;
        BuildParkedOrderField(p, item.order.parked);
    }
    ++list->itemCount;
    return 1;
}

// Stops at the first failure; items before it are already sent and are not taken back. If the
// second of three is refused, failIndex is 1, the third is not sent and the result is 0. The
// prefix selects the message texts and must not be null.
int SendOrderList(OrderList* list, int& failIndex, std::string& resultText, const char* keyPrefix)
{
    const std::string prefix = keyPrefix;
    failIndex = -1;
    resultText.clear();
    for (int i = 0; list && i < list->itemCount; ++i) {
        OrderListItem& item = list->items[i];
        int result = 0;
        if (item.kind == 1) {
            IPlatformSingleSvr* svr = OrderEntrySvr();
            // Without a service the item fails with -1 and is reported like a refused request.
            result = svr ? svr->ReqParkedOrderInsert(item.order.parked.Order, svr->GetNextRequestID()) : -1;
        } else {
            result = SendInputOrder(item.order.input);
        }
        if (result == 0) continue;
        failIndex = i;
        const std::string codeText = CFieldValueTool::ErrorCode2String(result);
        resultText = FormatText((prefix + "_CHANGEFAILMSG").c_str(), "%d%s", i, codeText.c_str());
        std::snprintf(item.error, sizeof item.error, "%s", codeText.c_str());
        return 0;
    }
    resultText = Txt((prefix + "_CHANGEOK").c_str());
    return 1;
}

// Brings both kinds of item to one shape, so that FormatOrderListText need not know which record
// it came from.
OrderItemView ViewOfItem(const OrderListItem& item)
{
    OrderItemView v;
    if (item.kind == 1) {
        const CThostFtdcParkedOrderField& o = item.order.parked.Order;
        v = {o.OrderPriceType, o.Direction, o.CombOffsetFlag[0], o.CombHedgeFlag[0], o.LimitPrice,
             o.VolumeTotalOriginal, std::string(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID))};
    } else {
        const PlatformStru_InputOrder& o = item.order.input;
        v = {o.OrderPriceType, o.Direction, o.CombOffsetFlag[0], o.CombHedgeFlag[0], o.LimitPrice,
             o.VolumeTotalOriginal, std::string(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID))};
    }
    return v;
}

std::string FormatOrderListText(const OrderList* list)
{
    std::string text = Txt("ORDER_IE_TITLE");
    for (int i = 0; list && i < list->itemCount; ++i) {
        const OrderItemView v = ViewOfItem(list->items[i]);
        const std::string price = v.priceType == '1' ? Txt("OLS_MARKET") : Double2String(v.price);
        const std::string automatic = list->automatic ? Txt("PARK_AUTO") : std::string();
        const std::string direction = Txt(v.direction == '0' ? "OLS_BUY" : "OLS_SELL");
        // An offset flag other than '0' and '3' is worded as a plain close.
        const std::string offset = Txt(v.offset == '0' ? "OLS_OPEN" : v.offset == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE");
        const std::string hedge = Txt(HedgeKey(v.hedge));
        text += FormatText("ORDER_IE_CHANGEMSG", "%s%s%s%s%s%d%s", price.c_str(), automatic.c_str(),
                           direction.c_str(), v.contract.c_str(), offset.c_str(), v.volume, hedge.c_str());
    }
    text += Txt("ORDER_IE_CHANGECOMFIRM");
    return text;
}

void DeleteOrderList(OrderList* list) { delete list; }

// A matching id is not enough: the slot is marked only when the report has status '5', which means
// canceled in the CTP interface. Reports with another status leave the flag alone.
int MarkCancelSlotDone(const PlatformStru_OrderInfo& order, OrderList* list)
{
    if (!list) return 0;
    const std::string id = TrimLeft(order.OrderSysID, sizeof order.OrderSysID);
    for (int i = 0; i < list->cancelCount && i < kOrderListCancelSlots; ++i) {
        const CThostFtdcInputOrderActionField& a = list->cancels[i].action;
        if (TrimLeft(a.OrderSysID, sizeof a.OrderSysID) != id) continue;
        if (order.OrderStatus != '5') continue;
        list->cancelDone[i] = 1;
        return 1;
    }
    return 0;
}

// Counterpart of MarkCancelSlotDone for a failed cancel: the slot's flag goes back to 0, so
// AreAllCancelsDone cannot answer true on its account. The result tells whether the error belongs
// to this list.
int MatchCancelSlotError(const CThostFtdcInputOrderActionField& action, OrderList* list)
{
    if (!list) return 0;
    const std::string id = TrimLeft(action.OrderSysID, sizeof action.OrderSysID);
    for (int i = 0; i < list->cancelCount && i < kOrderListCancelSlots; ++i) {
        const CThostFtdcInputOrderActionField& a = list->cancels[i].action;
        if (TrimLeft(a.OrderSysID, sizeof a.OrderSysID) != id) continue;
        list->cancelDone[i] = 0;
        return 1;
    }
    return 0;
}

// Stands in for a market price with the day's price limit, the upper one for a buy and the lower
// one for a sell. When it returns false the price is untouched: there is no service, order type 7
// is not enabled, or the contract trades on CZCE.
bool SimulatedMarketPrice(const std::string& contract, bool buy, double& price)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr || !svr->IsOrderTypeEnabled(7)) return false;
    PlatformStru_InstrumentInfo info;
    info = PlatformStru_InstrumentInfo{};
    svr->GetInstrumentInfo(contract, info);
    if (strcasecmp(info.ExchangeID, "CZCE") == 0) return false;
    PlatformStru_DepthMarketData quote;
    qm::stru::ZeroFill(quote);
    if (svr->GetQuotInfo(contract, quote) != 0) qm::stru::ZeroFill(quote);
    price = buy ? quote.UpperLimitPrice : quote.LowerLimitPrice;
    return true;
}

// The hedge choice counts from 0 and the record's flag from '1', so 0 becomes '1' and 2 becomes
// '3'. The today output is written only after a successful read, so callers initialise it
// themselves.
int QueryPositionVolumes(const std::string& contract, int longSide, int hedge, const std::string& account,
                         int& position, int& today)
{
    position = 0;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return 0;
    PlatformStru_Position p;
    qm::stru::ZeroFill(p);
    if (svr->GetPositionData(account, contract, longSide ? '2' : '3', (char)('1' + hedge), p) != 0) return 0;
    position = VolumeOf(p.Position);
    today = VolumeOf(p.TodayPosition);
    return position > 0 ? 1 : 0;
}

// Closing a long position means selling, hence direction '1' for the long side. The result is 1 on
// every path; a missing service or a failed query shows only as two zero volumes.
int QueryCloseOrderVolumes(const std::string& contract, int longSide, int hedge, const std::string& account,
                           int& closeToday, int& close)
{
    closeToday = close = 0;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return 1;
    const char direction = longSide ? '1' : '0';
    int plain = 0, todayVolume = 0, yesterday = 0;
    if (svr->GetCloseOrderVolume(account, contract, &direction, plain, todayVolume, yesterday,
                                 (char)('1' + hedge)) < 0)
        return 1;
    closeToday = VolumeOf(todayVolume);
    // Plain close volume is reported only when there is no close-today volume, so at most one of
    // the two outputs is above zero.
    close = (plain != UNSET_INT && plain >= 0 && closeToday == 0) ? plain : 0;
    return 1;
}

// The order stays through the automatic cancel of the working close orders.
static bool LeftByCloseCancel(const PlatformStru_OrderInfo& o)
{
    return o.ContingentCondition != '1' || (o.OrderStatus != '1' && o.OrderStatus != '3' && o.OrderStatus != 'a');
}

// Adds up the lots tied to close orders that the automatic cancel leaves in place, so that
// SplitOrderVolume does not offer them again. Without a service or orders both results are zero.
void QueryHeldCloseVolumes(const std::string& contract, int longSide, int hedge, const std::string& account,
                           int position, int today, int& held, int& heldToday)
{
    held = heldToday = 0;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    std::vector<PlatformStru_OrderInfo> orders;
    if (!svr || svr->GetAllOrders(orders) <= 0) return;
    int close = 0, closeToday = 0, closeYesterday = 0;
    for (const PlatformStru_OrderInfo& o : orders) {
        if (std::string(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID)) != contract) continue;
        if (o.Direction != (longSide ? '1' : '0') || o.CombHedgeFlag[0] != (char)('1' + hedge)) continue;
        const std::string owner(o.Account, strnlen(o.Account, sizeof o.Account));
        // An empty account on either side matches, so an order that names no account is counted
        // for whichever account is asked about.
        if (!account.empty() && !owner.empty() && owner != account) continue;
        const bool holds = o.OrderStatus == '1' || o.OrderStatus == '3' || o.OrderStatus == 'a' ||
                           IsUntouchedStopOrder(o.OrderStatus, o.ContingentCondition);
        if (!holds || !LeftByCloseCancel(o)) continue;
        const int v = VolumeOf(o.VolumeTotal);
        switch (o.CombOffsetFlag[0]) {
        case '1':
        case '2':
        case '6': close += v; break;
        case '3': closeToday += v; break;
        case '4': closeYesterday += v; break;
        default: break;
        }
    }
    // Plain closes are set against older lots first, and only the overflow counts as today's. With
    // position 10, today 4, plain closes 5, close today 1 and close yesterday 2, 4 older lots are
    // free, so held is 8 and heldToday is 1 + 1 = 2.
    const int yesterdayFree = std::max(0, position - today - closeYesterday);
    held = close + closeToday + closeYesterday;
    heldToday = closeToday + std::max(0, close - yesterdayFree);
}

// With no position it returns 0 and leaves both outputs untouched, so the result must be checked
// first. A position of 10 with 4 of today and a plain close volume of 3 gives total 7 and today 4.
int GetCanCloseVolumes(const std::string& contract, int longSide, int hedge, int& total, const std::string& account,
                       int& today)
{
    int position = 0, positionToday = 0;
    QueryPositionVolumes(contract, longSide, hedge, account, position, positionToday);
    if (position <= 0) return 0;
    int closeToday = 0, close = 0;
    QueryCloseOrderVolumes(contract, longSide, hedge, account, closeToday, close);
    total = position - close;
    today = positionToday - closeToday;
    return 1;
}

// Takes the next free slot for the order and appends its description to the text. A null list or a
// full one gives 0 and changes neither.
int AddCancelSlot(std::string& text, OrderList* list, const PlatformStru_OrderInfo& o, bool marketWord)
{
    if (!list || list->cancelCount < 0 || list->cancelCount >= kOrderListCancelSlots) return 0;
    CThostFtdcInputOrderActionField& a = list->cancels[list->cancelCount++].action;
    std::memset(&a, 0, sizeof a);
    std::memcpy(a.OrderRef, o.OrderRef, std::min(sizeof a.OrderRef, sizeof o.OrderRef));
    a.FrontID = o.FrontID;
    a.SessionID = o.SessionID;
    std::memcpy(a.ExchangeID, o.ExchangeID, std::min(sizeof a.ExchangeID, sizeof o.ExchangeID));
    std::memcpy(a.OrderSysID, o.OrderSysID, std::min(sizeof a.OrderSysID, sizeof o.OrderSysID));
    // One byte less than the target holds is copied at most, so the last byte keeps the zero from
    // the memset.
    std::memcpy(a.InstrumentID, o.InstrumentID, std::min(sizeof a.InstrumentID - 1, sizeof o.InstrumentID));
    const std::string contract(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID));
    const std::string sysId = TrimLeft(o.OrderSysID, sizeof o.OrderSysID);
    const char offsetFlag = o.CombOffsetFlag[0];
    const std::string offset = Txt(offsetFlag == '0' ? "OLS_OPEN" : offsetFlag == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE");
    const std::string direction = Txt(o.Direction == '0' ? "OLS_BUY" : "OLS_SELL");
    const std::string price = marketWord && o.OrderPriceType == '1' ? Txt("OLS_MARKET") : Double2String(o.LimitPrice);
    const std::string hedge = Txt(HedgeKey(o.CombHedgeFlag[0]));
    const std::string line = FormatText("CANCELQTYPRC_FORMAT", "%s%s%s%s%s%s%s", sysId.c_str(), offset.c_str(),
                                        direction.c_str(), contract.c_str(), Int2String(o.VolumeTotalOriginal).c_str(),
                                        price.c_str(), hedge.c_str());
    text += CfgMgr::StripMarkers(line);
    return 1;
}

// The slots are started afresh but the text is only appended to, so whatever the caller had
// already put there ends up in cancelText too. The buy argument is matched against the direction
// of the working orders themselves.
int BuildCloseCancelList(std::string& text, OrderList* list, const std::string& contract, int buy)
{
    if (!list) return 0;
    list->cancelCount = 0;
    std::memset(list->cancels, 0, sizeof list->cancels);
    std::vector<PlatformStru_OrderInfo> orders;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (svr && svr->GetAllOrders(orders) > 0) {
        for (const PlatformStru_OrderInfo& o : orders) {
            if (list->cancelCount >= kOrderListCancelSlots) break;
            if (std::string(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID)) != contract) continue;
            if ((o.Direction == '0') != (buy != 0)) continue;
            // This condition test and the status test after it must remain the opposite of
            // LeftByCloseCancel. If they drift apart, a close order could be cancelled here and
            // still be counted as holding lots, or be missed by both.
            if (o.CombOffsetFlag[0] == '0' || o.ContingentCondition != '1') continue;
            if (o.OrderStatus != '1' && o.OrderStatus != '3' && o.OrderStatus != 'a') continue;
            AddCancelSlot(text, list, o, true);
        }
    }
    list->cancelText = text;
    return 1;
}

// Stops at the first failure, with the earlier requests already sent. A result of 1 means that the
// requests went out, not that the orders are gone; that is learned from the done flags.
int CancelOrderList(OrderList* list, int& failIndex, std::string& resultText, const char* keyPrefix)
{
    const std::string prefix = keyPrefix;
    failIndex = -1;
    resultText.clear();
    IPlatformSingleSvr* svr = OrderEntrySvr();
    for (int i = 0; list && i < list->cancelCount && i < kOrderListCancelSlots; ++i) {
        const int result = svr ? svr->ReqOrderAction(list->cancels[i].action, svr->GetNextRequestID()) : -1;
        if (result == 0) continue;
        failIndex = i;
        const std::string codeText = CFieldValueTool::ErrorCode2String(result);
        resultText = FormatText((prefix + "_REVOKEMSG").c_str(), "%d%s", i, codeText.c_str());
        std::snprintf(list->cancels[i].error, sizeof list->cancels[i].error, "%s", codeText.c_str());
        return 0;
    }
    resultText = Txt((prefix + "_REVOKEOK").c_str());
    return 1;
}

// A null list or one without cancels counts as done, as there is nothing to wait for. Otherwise a
// single slot still open gives false.
bool AreAllCancelsDone(const OrderList* list)
{
    if (!list || list->cancelCount <= 0) return true;
    for (int i = 0; i < list->cancelCount && i < kOrderListCancelSlots; ++i)
        if (list->cancelDone[i] != 1) return false;
    return true;
}
