// The plug-in's own conditional orders: sent as soon as the last price reaches the price of
// their ladder row. One process-wide store, used on the GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"

namespace tapdeal {

struct ConditionalOrder {
    int32_t id;
    char account[64];
    char account2[64];
    char instrument[64];  // then 4 bytes of alignment
    double tick;
    double triggerPrice;
    int32_t priceType;   // 0 market, 1 limit at the trigger price, 2 the opposite best price
    int32_t buy;         // 1 buy, 0 sell
    int32_t offsetTicks;
    int32_t kind;        // 1 open, 2 close today, 3 close
    int32_t volume;
    char zero[4];
};

using ConditionalOrders = std::map<int32_t, ConditionalOrder>;

// Files a copy under its instrument with the next id (written into the record too).
void AddConditionalOrder(ConditionalOrder& order);
// 1 when the instrument had an order of that id (now removed), else 0.
int RemoveConditionalOrder(const std::string& instrument, int32_t id);
// Removes every order of the instrument (compared without case).
void RemoveConditionalOrdersOf(const std::string& instrument);
void RemoveConditionalOrdersAtPrice(const std::string& instrument, bool buy, double price);
// Fires the quote instrument's orders that its last price reached; each is sent through send
// (or dropped when there is no link) and removed. A quote without last price fires nothing.
void TriggerConditionalOrders(const PlatformStru_DepthMarketData& quote);
// The orders of an instrument (null when it never had one).
const ConditionalOrders* ConditionalOrdersOf(const std::string& instrument);
// Tests: empties the store and restarts the ids.
void ResetConditionalOrdersForTest();

} // namespace tapdeal

static_assert(sizeof(tapdeal::ConditionalOrder) == 240, "conditional order is 240 bytes");
static_assert(offsetof(tapdeal::ConditionalOrder, account2) == 68, "second account at 68");
static_assert(offsetof(tapdeal::ConditionalOrder, instrument) == 132, "instrument at 132");
static_assert(offsetof(tapdeal::ConditionalOrder, tick) == 200, "tick at 200");
static_assert(offsetof(tapdeal::ConditionalOrder, triggerPrice) == 208, "trigger at 208");
static_assert(offsetof(tapdeal::ConditionalOrder, priceType) == 216, "price type at 216");
static_assert(offsetof(tapdeal::ConditionalOrder, buy) == 220, "buy flag at 220");
static_assert(offsetof(tapdeal::ConditionalOrder, offsetTicks) == 224, "offset at 224");
static_assert(offsetof(tapdeal::ConditionalOrder, kind) == 228, "kind at 228");
static_assert(offsetof(tapdeal::ConditionalOrder, volume) == 232, "volume at 232");
