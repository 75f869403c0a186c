/*
 * Turns the change of an existing order into a cancel plus a new order. ChangeInputOf flattens the
 * order with its new price and volume, BuildChangeList makes a list with the new order, and
 * BuildChangeCancel adds the old order's cancel to that same list. The confirmation text, the
 * cancelling and the sending then work on this list as separate calls, so the caller decides
 * between the steps. The remaining functions parse modify requests, find the service of an account
 * and read its quote and tick.
 */
#include "terminal/orderentry/OrderChange.h"

#include <cstring>
#include <utility>

#include "shared/RecordFill.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"

ChangeInput ChangeInputOf(const PlatformStru_OrderInfo& o, double price, int volume, int market)
{
    ChangeInput in;
    in.contract.assign(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID));
    in.account.assign(o.Account, strnlen(o.Account, sizeof o.Account));
    // An order without an account is booked under its investor id.
    if (in.account.empty()) in.account.assign(o.InvestorID, strnlen(o.InvestorID, sizeof o.InvestorID));
    in.buy = o.Direction == '0' ? 1 : 0;
    const char offset = o.CombOffsetFlag[0];
    // '0' gives 0, '3' gives 1 and any other offset gives 2.
    in.openClose = offset == '0' ? 0 : offset == '3' ? 1 : 2;
    in.price = price;
    in.volume = volume;
    // Flags '1' to '3' become 0 to 2; anything else, an empty flag included, falls back to 0.
    const int hedge = o.CombHedgeFlag[0] - '1';
    in.hedge = hedge >= 0 && hedge <= 2 ? hedge : 0;
    in.market = market;
    in.swap = o.IsSwapOrder ? 1 : 0;
    return in;
}

// The list is allocated here and belongs to the caller.
OrderList* BuildChangeList(const ChangeInput& in)
{
    OrderList* list = new OrderList;
    AddOrderItem(list, in.account.c_str(), in.contract.c_str(), in.buy, in.openClose, in.volume, in.hedge, in.market,
                 0, 0, 1, 1, in.swap, in.price);
    return list;
}

void BuildChangeCancel(std::string& text, OrderList* list, const PlatformStru_OrderInfo& order)
{
    if (!list) return;
    // Earlier cancels are cleared first, so calling this again replaces the slot instead of adding
    // a second one.
    list->cancelCount = 0;
    std::memset(list->cancels, 0, sizeof list->cancels);
    AddCancelSlot(text, list, order, false);
    list->cancelText = text;
}

// A null list gives just the heading and the closing question.
std::string FormatChangeText(const OrderList* list)
{
    std::string text = Txt("NEW_ORDER_F");
    for (int i = 0; list && i < list->itemCount; ++i) {
        const OrderItemView v = ViewOfItem(list->items[i]);
        const std::string direction = Txt(v.direction == '0' ? "OLS_BUY" : "OLS_SELL");
        const std::string offset = Txt(v.offset == '0' ? "OLS_OPEN" : v.offset == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE");
        const std::string hedge = Txt(HedgeKey(v.hedge));
        // The arguments must follow the order of the format's placeholders; the empty string fills
        // the second one.
        text += FormatText("ORDER_CE_CHANGEMSG", "%s%s%s%s%s%d%s", Double2String(v.price).c_str(), "",
                           direction.c_str(), v.contract.c_str(), offset.c_str(), v.volume, hedge.c_str());
    }
    return text + Txt("ORDER_CE_CHANGECOMFIRM");
}

int CancelChangeList(OrderList* list, int& failIndex, std::string& resultText)
{
    return CancelOrderList(list, failIndex, resultText, "ORDER_CE");
}

int SendChangeList(OrderList* list, int& failIndex, std::string& resultText)
{
    return SendOrderList(list, failIndex, resultText, "ORDER_CE");
}

// The result is reset first, so a refused request leaves it at its defaults. Command 2 needs at
// least three fields, 1 and 3 need four; extra fields are kept.
bool ParseModifyRequest(const std::string& name, int value, ModifyRequest& out)
{
    out = ModifyRequest();
    if (value != 1 && value != 2 && value != 3) return false;
    std::vector<std::string> fields;
    SplitString(fields, name.c_str(), ',');
    if ((int)fields.size() < (value == 2 ? 3 : 4)) return false;
    out.command = value;
    out.fields = fields;
    return true;
}

namespace {
AccountSvrLookup& AccountLookup()
{
    // Created on first use, so it is ready whenever a lookup is set.
    static AccountSvrLookup lookup;
    return lookup;
}
} // namespace

void SetAccountSvrLookup(AccountSvrLookup lookup) { AccountLookup() = std::move(lookup); }

IPlatformSingleSvr* ServiceOfAccount(const std::string& account)
{
    // A lookup that has been set decides alone: its answer is returned even when null, without
    // asking the manager.
    if (AccountLookup()) return AccountLookup()(account);
    // Never another account's service: a change sent through it would reach the wrong account.
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetSvrByAccount(account) : nullptr;
}

// The quote is zeroed when it can't be read. The tick is changed only by a valid value, so the
// caller must set a default beforehand.
void ReadQuoteAndTick(IPlatformSingleSvr* svr, const std::string& contract, PlatformStru_DepthMarketData& quote,
                      double& tick)
{
    qm::stru::ZeroFill(quote);
    if (!svr) return;
    // Wipes whatever a failed call may have written.
    if (svr->GetQuotInfo(contract, quote) != 0) qm::stru::ZeroFill(quote);
    PlatformStru_InstrumentInfo info;
    info = PlatformStru_InstrumentInfo{};
    if (svr->GetInstrumentInfo(contract, info) == 0 && !IsInvalidDouble(info.PriceTick)) tick = info.PriceTick;
}
