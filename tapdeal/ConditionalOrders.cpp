/*
 * Keeps the conditional orders in memory, by instrument and then by id, and turns them into order
 * inserts when a quote reaches their trigger. Adding an order assigns the id that a single removal
 * needs later. A quote is checked against the orders of its own instrument, and one that fires is
 * erased, so a later quote cannot fire it again.
 */
#include "tapdeal/ConditionalOrders.h"

#include <strings.h>

#include <cstring>
#include <iterator>

#include "hookline/Hookline.h"
#include "tapdeal/TapdealCore.h"
#include "tapdeal/TapdealState.h"

namespace tapdeal {

namespace {

std::map<std::string, ConditionalOrders> g_store;
int32_t g_lastId = 0;

} // namespace

void AddConditionalOrder(ConditionalOrder& order) {
    order.id = ++g_lastId;
    g_store[FieldText(order.instrument, sizeof order.instrument)][order.id] = order;
}

int RemoveConditionalOrder(const std::string& instrument, int32_t id) {
    // The instrument must match exactly, case included, unlike in RemoveConditionalOrdersOf.
    auto it = g_store.find(instrument);
    if (it == g_store.end()) return 0;
    return it->second.erase(id) ? 1 : 0;
}

void RemoveConditionalOrdersOf(const std::string& instrument) {
    for (auto it = g_store.begin(); it != g_store.end();)
        it = strcasecmp(it->first.c_str(), instrument.c_str()) == 0 ? g_store.erase(it) : std::next(it);
}

void RemoveConditionalOrdersAtPrice(const std::string& instrument, bool buy, double price) {
    auto it = g_store.find(instrument);
    if (it == g_store.end()) return;
    for (auto o = it->second.begin(); o != it->second.end();) {
        if ((o->second.buy != 0) == buy && PriceEqual(o->second.triggerPrice, price))
            o = it->second.erase(o);
        else
            ++o;
    }
}

void TriggerConditionalOrders(const PlatformStru_DepthMarketData& quote) {
    const std::string instrument = FieldText(quote.InstrumentID, sizeof quote.InstrumentID);
    auto it = g_store.find(instrument);
    if (it == g_store.end()) return;
    // A quote without a last price reaches no trigger.
    if (NoValue(quote.LastPrice)) return;
    const double last = quote.LastPrice;
    for (auto o = it->second.begin(); o != it->second.end();) {
        const ConditionalOrder& c = o->second;
        const bool buy = c.buy != 0;
        // A buy fires at or below its trigger, a sell at or above: with a trigger of 3500, a last
        // price of 3499 fires a buy and leaves a sell waiting.
        const bool fires = PriceEqual(last, c.triggerPrice) || (buy ? last < c.triggerPrice : last > c.triggerPrice);
        if (!fires) {
            ++o;
            continue;
        }
        const bool market = c.priceType == 0;
        double price = 0;
        if (!market) {
            double base = c.triggerPrice;
            if (c.priceType == 2) {
                base = buy ? quote.AskPrice1 : quote.BidPrice1;
                if (NoValue(base)) base = last;
            }
            // A base of 3500 with 2 ticks of 1 gives 3502 for a buy and 3498 for a sell; an upper
            // limit of 3501 then cuts 3502 to 3501.
            price = buy ? base + c.offsetTicks * c.tick : base - c.offsetTicks * c.tick;
            // The day's band; a limit without value is not applied.
            if (!NoValue(quote.UpperLimitPrice) && price > quote.UpperLimitPrice && !PriceEqual(price, quote.UpperLimitPrice))
                price = quote.UpperLimitPrice;
            if (!NoValue(quote.LowerLimitPrice) && price < quote.LowerLimitPrice && !PriceEqual(price, quote.LowerLimitPrice))
                price = quote.LowerLimitPrice;
        }
        PlatformStru_InputOrder order;
        std::memset(&order, 0, sizeof order);
        BuildInputOrder(instrument, buy, c.volume, price, market, FieldText(c.account, sizeof c.account), order, c.kind);
        if (Link()) SendToTerminal(PLUSIN_CMD_ORDER_INSERT, &order, sizeof order, NextRequestId());
        // The reference c points into this entry, so the erase comes last.
        o = it->second.erase(o);
    }
}

const ConditionalOrders* ConditionalOrdersOf(const std::string& instrument) {
    // Null means no entry for the instrument; the map can also be empty, as removing single orders
    // leaves it in place.
    auto it = g_store.find(instrument);
    return it == g_store.end() ? nullptr : &it->second;
}

void ResetConditionalOrdersForTest() {
    g_store.clear();
    g_lastId = 0;
}

} // namespace tapdeal
