// Splitting an order by the position, the order list built from it, the market-to-limit rule,
// the closable volumes and the sending of a list with a failing item.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "OrderEntryTestSupport.h"
#include "shared/RecordFill.h"
#include "terminal/orderentry/OrderList.h"

using namespace ordertest;

namespace {

OrderInputRecord Record(bool buy, int volume, int automatic, int closeMode, int requested, int openClose = 0)
{
    OrderInputRecord r;
    // Must come before the setters, or it would wipe the contract and the account again.
    std::memset(&r, 0, sizeof r);
    SetRecordContract(r, "rb2510");
    SetRecordAccount(r, "880001");
    r.buy = buy;
    r.volume = volume;
    r.automatic = automatic;
    r.closeMode = closeMode;
    r.requestedVolume = requested;
    r.openClose = openClose;
    r.price = 3500;
    return r;
}

// Volumes of the four parts (open, close today, close, extra open); -1 for an unused part.
std::vector<int> Parts(const SplitResult& s)
{
    std::vector<int> v;
    // The -1 keeps an unused part apart from a used part of zero lots.
    for (const SplitPart& p : s.parts) v.push_back(p.used ? p.volume : -1);
    return v;
}

} // namespace

// Manual orders put volume into the part chosen by openClose, whatever the position. Automatic
// ones with a position ignore volume: mode 1 closes the whole position, mode 2 closes up to the
// requested lots, and mode 3 also opens what the position cannot cover. Today's lots go first:
// with 5 long, 2 of them from today, a request of 4 in mode 2 gives 2 close-today and 2 close.
// Without a position, volume is opened and the requested 9 is not used.
TEST(SplitOrderVolume, ByPositionAndCloseMode)
{
    struct Case {
        const char* name;
        int P, T;        // long position the sell would close
        int automatic, closeMode, requested, openClose, volume;
        std::vector<int> parts;
    };
    const Case cases[] = {
        {"manual open", 5, 2, 0, 1, 0, 0, 3, {3, -1, -1, -1}},
        {"manual close today", 5, 2, 0, 1, 0, 1, 3, {-1, 3, -1, -1}},
        {"manual close", 5, 2, 0, 1, 0, 2, 3, {-1, -1, 3, -1}},
        {"manual without a choice", 5, 2, 0, 1, 0, 7, 3, {-1, -1, -1, -1}},
        {"automatic without position opens", 0, 0, 1, 2, 9, 0, 4, {4, -1, -1, -1}},
        {"mode 1 whole position", 5, 2, 1, 1, 9, 0, 1, {-1, 2, 3, -1}},
        {"mode 1 all today", 4, 4, 1, 1, 9, 0, 1, {-1, 4, -1, -1}},
        {"mode 2 R=1", 5, 2, 1, 2, 1, 0, 1, {-1, 1, -1, -1}},
        {"mode 2 R=4", 5, 2, 1, 2, 4, 0, 1, {-1, 2, 2, -1}},
        {"mode 2 R=9", 5, 2, 1, 2, 9, 0, 1, {-1, 2, 3, -1}},
        {"mode 3 opens the rest", 3, 0, 1, 3, 5, 0, 1, {-1, -1, 3, 2}},
        {"mode 3 today only", 3, 3, 1, 3, 2, 0, 1, {-1, 2, -1, -1}},
        {"unknown close mode", 5, 2, 1, 7, 3, 0, 1, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // A fresh service per case keeps positions from leaking into the next one; the old one is
        // destroyed, and its hooks cleared, before the next is built.
        FakeOrderService svc;
        // A flat case adds no row, so the position query fails with -1 instead of returning zero
        // lots.
        if (c.P) svc.positions[{"rb2510", '2'}] = {c.P, c.T};
        SplitResult s;
        SplitOrderVolume(s, Record(false, c.volume, c.automatic, c.closeMode, c.requested, c.openClose));
        EXPECT_EQ(c.parts, Parts(s)) << c.name;
    }
}

// Lots the front holds for closes that the automatic cancel leaves standing (a stop order
// waiting, a triggered condition order) are not split into closes again; a working plain close
// is cancelled first, so its lots count.
TEST(SplitOrderVolume, LeavesTheLotsHeldByClosesThatStay)
{
    // Builds a sell order on the long position. The offset is '1' for close or '3' for close
    // today, and the contingent code '1' marks a plain order, while '2' and '3' mark stop and
    // take-profit closes.
    auto close = [](char offset, char status, char contingent, int volume) {
        PlatformStru_OrderInfo o;
        std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "rb2510");
        std::snprintf(o.Account, sizeof o.Account, "880001");
        o.Direction = '1';
        o.CombOffsetFlag[0] = offset;
        o.CombHedgeFlag[0] = '1';
        o.OrderStatus = status;
        o.ContingentCondition = contingent;
        o.VolumeTotal = volume;
        return o;
    };
    struct Case {
        const char* name;
        int P, T;
        PlatformStru_OrderInfo order;
        int closeMode, requested;
        std::vector<int> parts;
    };
    // Held lots are taken off before the split. With 3 long, 1 of them from today, a waiting plain
    // close of 2 uses up the 2 older lots and leaves 1 close-today, while a waiting close-today of
    // 1 leaves the 2 older lots as a plain close. In mode 3 with 3 long and 1 held, a request of 6
    // closes 2 and opens 4. The status matters too: a cancelled stop ('5') holds nothing, but a
    // triggered one still queueing ('3') does.
    const Case cases[] = {
        {"stop close waiting", 3, 0, close('1', 'b', '2', 1), 1, 9, {-1, -1, 2, -1}},
        {"take-profit close waiting", 3, 0, close('1', 'b', '3', 1), 1, 9, {-1, -1, 2, -1}},
        {"stop close triggered and queueing", 3, 0, close('1', '3', '2', 1), 1, 9, {-1, -1, 2, -1}},
        {"working plain close is cancelled first", 3, 0, close('1', '3', '1', 1), 1, 9, {-1, -1, 3, -1}},
        {"stop close cancelled", 3, 0, close('1', '5', '2', 1), 1, 9, {-1, -1, 3, -1}},
        {"plain stop close takes yesterday's lots first", 3, 1, close('1', 'b', '2', 2), 1, 9, {-1, 1, -1, -1}},
        {"close-today stop takes today's", 3, 1, close('3', 'b', '2', 1), 1, 9, {-1, -1, 2, -1}},
        {"everything held closes nothing", 1, 0, close('1', 'b', '2', 1), 1, 9, {-1, -1, -1, -1}},
        {"mode 3 closes what it can and opens the rest", 3, 0, close('1', 'b', '2', 1), 3, 6, {-1, -1, 2, 4}},
    };
    for (const Case& c : cases) {
        FakeOrderService svc;
        svc.positions[{"rb2510", '2'}] = {c.P, c.T};
        svc.orders = {c.order};
        SplitResult s;
        SplitOrderVolume(s, Record(false, 1, 1, c.closeMode, c.requested));
        EXPECT_EQ(c.parts, Parts(s)) << c.name;
    }
}

TEST(BuildOrderList, ItemsInPartOrderWithTheirOffsets)
{
    FakeOrderService svc;
    svc.positions[{"rb2510", '3'}] = {3, 0};  // short 3: a buy closes it
    // Mode 3 with 5 requested against 3 short gives a close of 3 and an open of 2; the unused
    // parts produce no items.
    OrderList* list = BuildOrderList(Record(true, 5, 1, 3, 5));
    ASSERT_EQ(2, list->itemCount);
    EXPECT_EQ('1', list->items[0].order.input.CombOffsetFlag[0]);  // close 3
    EXPECT_EQ(3, list->items[0].order.input.VolumeTotalOriginal);
    EXPECT_EQ('0', list->items[1].order.input.CombOffsetFlag[0]);  // extra open 2
    EXPECT_EQ(2, list->items[1].order.input.VolumeTotalOriginal);
    EXPECT_EQ('0', list->items[0].order.input.Direction);
    EXPECT_STREQ("880001", InputOrderAccount(list->items[0].order.input));
    // The list from BuildOrderList belongs to the caller and is released here, after the last read
    // of its items.
    DeleteOrderList(list);
}

// With order type 7 enabled, a market order ('1') becomes a limit order ('2') at the price limit
// on its own side: 3600 for a buy, 3400 for a sell. CZCE keeps the market order, in upper or lower
// case, and so does SHFE once the type is switched off; the price then stays 0.
TEST(AddOrderItem, MarketToLimit)
{
    struct Case {
        const char* exchange;
        bool switchOn, buy;
        char priceType;
        double price;
    };
    const Case cases[] = {
        {"CZCE", true, true, '1', 0}, {"czce", true, false, '1', 0}, {"SHFE", true, true, '2', 3600},
        {"DCE", true, false, '2', 3400}, {"SHFE", false, true, '1', 0},
    };
    for (const Case& c : cases) {
        FakeOrderService svc;
        svc.exchanges["x1"] = c.exchange;
        svc.quotes["x1"] = Quote("x1", 3500, 3600, 3400);
        if (!c.switchOn) svc.enabledTypes.erase(7);
        OrderList list;
        AddOrderItem(&list, "880001", "x1", c.buy, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0);
        EXPECT_EQ(c.priceType, list.items[0].order.input.OrderPriceType) << c.exchange << c.switchOn << c.buy;
        EXPECT_DOUBLE_EQ(c.price, list.items[0].order.input.LimitPrice) << c.exchange << c.switchOn << c.buy;
    }
}

TEST(GetCanCloseVolumes, PositionLessWorkingCloses)
{
    FakeOrderService svc;
    svc.positions[{"rb2510", '2'}] = {5, 2};
    svc.closes[{"rb2510", '1'}] = {1, 0};
    // The odd start value -7 shows whether the call wrote to the outputs, which 0 would not.
    int total = -7, today = -7;
    // Selling direction '1' works against long '2': 5 - 1 leaves 4 in total, and today's 2 stay
    // because no close-today order is working.
    ASSERT_EQ(1, GetCanCloseVolumes("rb2510", 1, 0, total, "880001", today));
    EXPECT_EQ(4, total);
    EXPECT_EQ(2, today);
    // A working close-today order as well: the plain close then counts as 0.
    svc.closes[{"rb2510", '1'}] = {1, 1};
    // The total stays at 5 - 0 = 5, and today's lots drop to 2 - 1 = 1.
    ASSERT_EQ(1, GetCanCloseVolumes("rb2510", 1, 0, total, "880001", today));
    EXPECT_EQ(5, total);
    EXPECT_EQ(1, today);
    // No position: untouched.
    total = today = -7;
    // Here the second argument asks for the short side, which has no row, so the call returns 0.
    EXPECT_EQ(0, GetCanCloseVolumes("rb2510", 0, 0, total, "880001", today));
    EXPECT_EQ(-7, total);
    EXPECT_EQ(-7, today);
}

TEST(SendOrderList, StopsAtTheFirstRefusedItem)
{
    FakeOrderService svc;
    // The second order is refused with -2; the third answer would be used only if sending went on
    // after that.
    svc.answers = {0, -2, 0};
    OrderList list;
    for (int v : {1, 2, 3}) AddOrderItem(&list, "880001", "rb2510", 1, 0, v, 0, 0, 0, 0, 1, 1, 0, 3500);
    int failIndex = 0;
    std::string text;
    EXPECT_EQ(0, SendOrderList(&list, failIndex, text));
    EXPECT_EQ(1, failIndex);
    ASSERT_EQ(2u, svc.sent.size());  // the third item is not sent
    EXPECT_EQ(1, svc.sent[0].VolumeTotalOriginal);
    EXPECT_EQ(2, svc.sent[1].VolumeTotalOriginal);
    EXPECT_NE(std::string::npos, text.find('1')) << text;  // the failing index
    // The reason is kept on the refused item, and the item sent before it stays without an error.
    EXPECT_NE('\0', list.items[1].error[0]);
    EXPECT_EQ('\0', list.items[0].error[0]);

    OrderList empty;
    // An empty list counts as success, and the failing index is reset to -1 instead of keeping the
    // 1 from the call before.
    EXPECT_EQ(1, SendOrderList(&empty, failIndex, text));
    EXPECT_EQ(-1, failIndex);
    EXPECT_TRUE(svc.sent.size() == 2u);
}

TEST(FormatOrderListText, OrdinaryAndParkedItems)
{
    FakeOrderService svc;
    OrderList list;
    AddOrderItem(&list, "880001", "rb2510", 1, 1, 2, 0, 0, 0, 0, 1, 1, 0, 3501);
    // Differs from the first item in being a parked (kind 1) market order with hedge flag 2, so
    // the text takes the other branch for price, side, offset and hedge.
    AddOrderItem(&list, "880001", "cu2508", 0, 0, 4, 2, 1, 0, 1, 1, 1, 0, 0);
    ASSERT_EQ(1, list.items[1].kind);
    const std::string text = FormatOrderListText(&list);
    // Without a language table the texts are their keys, in the default format's order.
    EXPECT_NE(std::string::npos, text.find("3501OLS_BUYrb2510OLS_CLOSE_TODAY2OLS_SPECULATE")) << text;
    // A market order shows its key where the first item shows the price 3501.
    EXPECT_NE(std::string::npos, text.find("OLS_MARKETOLS_SELLcu2508OLS_OPEN4OLS_HEDGE")) << text;
    EXPECT_EQ(0u, text.find("ORDER_IE_TITLE"));
}

TEST(CancelSlots, MarkedDoneByTrimmedIdAndStatus)
{
    OrderList list;
    list.cancelCount = 2;
    // The paddings differ on purpose: slot 1 holds "102" and the order below "  102", which match
    // once the spaces are trimmed.
    std::strcpy(list.cancels[0].action.OrderSysID, "   101");
    std::strcpy(list.cancels[1].action.OrderSysID, "102");
    PlatformStru_OrderInfo order;
    qm::stru::ZeroFill(order);
    std::strcpy(order.OrderSysID, "  102");
    order.OrderStatus = '3';
    // A matching id is not enough: an order still queueing ('3') leaves the slot open, and status
    // '5' closes it.
    EXPECT_EQ(0, MarkCancelSlotDone(order, &list));
    order.OrderStatus = '5';
    EXPECT_EQ(1, MarkCancelSlotDone(order, &list));
    EXPECT_EQ(1, list.cancelDone[1]);
    EXPECT_EQ(0, list.cancelDone[0]);
    CThostFtdcInputOrderActionField action{};
    std::strcpy(action.OrderSysID, "102");
    // A failed cancel is matched by the same id and reopens the slot, taking cancelDone from 1
    // back to 0; an id found in no slot returns 0.
    EXPECT_EQ(1, MatchCancelSlotError(action, &list));
    EXPECT_EQ(0, list.cancelDone[1]);
    std::strcpy(action.OrderSysID, "999");
    EXPECT_EQ(0, MatchCancelSlotError(action, &list));
}
