// The one-click window's logic without windows: the ladder's arithmetic and what a click does.
#include <gtest/gtest.h>

#include <cstring>

#include "shared/RecordFill.h"
#include "tapdeal/LadderLogic.h"

using namespace tapdeal;

namespace {

PlatformStru_DepthMarketData Quote(double last, double bid, double ask, double preSettle = 3700) {
    PlatformStru_DepthMarketData q;
    qm::stru::ZeroFill(q);
    q.LastPrice = last;
    q.BidPrice1 = bid;
    q.AskPrice1 = ask;
    q.PreSettlementPrice = preSettle;
    q.OpenPrice = 3690;
    return q;
}

PlatformStru_Position Position(char direction, int today, int earlier) {
    PlatformStru_Position p;
    qm::stru::ZeroFill(p);
    p.PosiDirection = direction;
    p.CanCloseTodayVolume = today;
    p.CanCloseYdVolume = earlier;
    p.Position = today + earlier;
    return p;
}

} // namespace

TEST(LadderArithmetic, RowsCentreAndTop) {
    // Locked with room for fewer than 11 rows: 11 (the grid scrolls).
    EXPECT_EQ(11, LadderRowsThatFit(2 * 24 + 4 + 5 * 24, 48, 24, true));
    EXPECT_EQ(5, LadderRowsThatFit(2 * 24 + 4 + 5 * 24, 48, 24, false));
    EXPECT_EQ(20, LadderRowsThatFit(48 + 4 + 20 * 24 + 23, 48, 24, false));
    EXPECT_EQ(0, LadderRowsThatFit(10, 48, 24, false));
    EXPECT_EQ(9, CentreRowIndex(20));
    EXPECT_EQ(10, CentreRowIndex(21));
    struct Case {
        double last, preSettle, centre;
    };
    for (const Case& c : {Case{3712, 3700, 3712}, Case{UNSET_DOUBLE, 3700, 3700}, Case{UNSET_DOUBLE, UNSET_DOUBLE, 0}})
        EXPECT_EQ(c.centre, CentrePriceOf(Quote(c.last, 1, 2, c.preSettle))) << c.last;
    EXPECT_EQ(3690, ReferencePriceOf(Quote(1, 1, 1, UNSET_DOUBLE)));
    LadderLayout l;
    l.hasQuote = 1;
    LayoutRows(l, 20, Quote(3712, 3711, 3713), 1);
    EXPECT_EQ(1, l.hasQuote);
    EXPECT_EQ(9, l.centre);
    EXPECT_EQ(3721, l.top);
    EXPECT_EQ(3700, l.reference);
    EXPECT_EQ(9, RowOfPrice(l, 3712));
    EXPECT_EQ(3712, PriceOfRow(l, 9));
    EXPECT_EQ(-1, RowOfPrice(l, UNSET_DOUBLE));
    // A tick of 0, negative or without value: no rows, no prices.
    for (double tick : {0.0, -1.0, UNSET_DOUBLE}) {
        LadderLayout bad;
        LayoutRows(bad, 20, Quote(3712, 3711, 3713), tick);
        EXPECT_EQ(0, bad.rows) << tick;
        EXPECT_EQ(-1, RowOfPrice(bad, 3712));
    }
    // One tick above the reference red, the reference itself green; amounts.
    EXPECT_EQ(0x0000FFu, LadderPriceColour(3700.2, 3700));
    EXPECT_EQ(0x00FF00u, LadderPriceColour(3700, 3700));
    EXPECT_EQ(0x00FF00u, LadderPriceColour(3699, 3700));
    EXPECT_EQ(0x000000u, AmountColour(0));
    EXPECT_EQ(0x0000FFu, AmountColour(0.01));
    EXPECT_EQ(0x00A000u, AmountColour(-5));
}

TEST(LadderArithmetic, ReCentring) {
    // 20 rows, centre 9 (c/2 = 4), tick 1; the best bid and ask next to the price unless the
    // case moves one of them.
    enum Book { OnLadder, AskAbove, AskNone, BidNone };
    struct Case {
        int row;
        bool locked;
        Book book;
        bool relaid;
    };
    const Case cases[] = {{9, false, OnLadder, false}, {4, false, OnLadder, false}, {3, false, OnLadder, true},
                          {15, false, OnLadder, false}, {16, false, OnLadder, true}, {3, true, OnLadder, false},
                          {5, false, AskAbove, true},   {5, false, AskNone, false},  {5, false, BidNone, false},
                          {3, false, AskNone, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.locked ? " locked" : "") << " book " << c.book);
        LadderLayout l;
        l.hasQuote = 1;
        LayoutRows(l, 20, Quote(3712, 3711, 3713), 1);
        const double last = 3721 - c.row;
        // AskAbove: the best ask one row above the ladder, near the price; a side without value
        // lies nowhere on it.
        const double bid = c.book == BidNone ? UNSET_DOUBLE : last - 1;
        const double ask = c.book == AskAbove ? 3722 : c.book == AskNone ? UNSET_DOUBLE : last + 1;
        PlatformStru_DepthMarketData q = Quote(last, bid, ask);
        bool relaid = false;
        const int r = PlaceCurrentRow(l, q, 1, c.locked, &relaid);
        EXPECT_EQ(c.relaid, relaid);
        EXPECT_EQ(c.relaid ? 9 : c.row, r);
        EXPECT_EQ(c.relaid ? last + 9 : 3721, l.top);
    }
}

TEST(ClickLogic, ModesFromModifiersAndSettings) {
    const OrderClickSettings defaults;  // auto none, open Ctrl, close Shift
    OrderClickSettings altAuto{3, 2, 1, 1, 0};
    struct Case {
        bool shift, ctrl, alt;
        const OrderClickSettings* s;
        ClickMode mode;
    };
    const Case cases[] = {
        {false, false, false, &defaults, ClickMode::Auto}, {true, false, false, &defaults, ClickMode::Close},
        {false, true, false, &defaults, ClickMode::Open},  {false, false, true, &defaults, ClickMode::Open},
        {true, true, false, &defaults, ClickMode::Ignore}, {true, true, true, &defaults, ClickMode::Ignore},
        {false, false, true, &altAuto, ClickMode::Auto},   {false, false, false, &altAuto, ClickMode::Open},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mode, ModeOfClick(c.shift, c.ctrl, c.alt, *c.s)) << c.shift << c.ctrl << c.alt;
}

TEST(ClickLogic, SplitIntoParts) {
    const PlatformStru_Position shortPos[1] = {Position('3', 2, 3)};
    const PlatformStru_Position longPos[2] = {Position('3', 1, 0), Position('2', 4, 6)};
    using Parts = std::vector<std::pair<int, int>>;
    auto parts = [](const std::vector<OrderPart>& v) {
        Parts out;
        for (const OrderPart& p : v) out.push_back({p.kind, p.volume});
        return out;
    };
    // A plain click buying 7 against a short of 2 today and 3 earlier: close today 2, close 3, open 2.
    EXPECT_EQ((Parts{{2, 2}, {3, 3}, {1, 2}}), parts(SplitClick(ClickMode::Auto, 3, 7, shortPos, 1)));
    EXPECT_EQ((Parts{{2, 2}, {3, 1}}), parts(SplitClick(ClickMode::Auto, 3, 3, shortPos, 1)));
    // Selling in auto mode looks for a long position.
    EXPECT_EQ((Parts{{2, 4}, {3, 2}}), parts(SplitClick(ClickMode::Auto, 5, 6, longPos, 2)));
    EXPECT_EQ((Parts{{1, 7}}), parts(SplitClick(ClickMode::Auto, 5, 7, shortPos, 1)));
    // The conditional columns open in auto mode, whatever the position.
    EXPECT_EQ((Parts{{1, 7}}), parts(SplitClick(ClickMode::Auto, 1, 7, shortPos, 1)));
    EXPECT_EQ((Parts{{1, 6}}), parts(SplitClick(ClickMode::Auto, 7, 6, longPos, 2)));
    // No position: one open part; close by hotkey: one close part of everything.
    EXPECT_EQ((Parts{{1, 7}}), parts(SplitClick(ClickMode::Auto, 3, 7, nullptr, 0)));
    EXPECT_EQ((Parts{{3, 7}}), parts(SplitClick(ClickMode::Close, 5, 7, longPos, 2)));
    EXPECT_EQ((Parts{{1, 7}}), parts(SplitClick(ClickMode::Open, 3, 7, shortPos, 1)));
    EXPECT_TRUE(SplitClick(ClickMode::Ignore, 3, 7, shortPos, 1).empty());
    // Quantities.
    struct Q {
        const char* text;
        int q;
    };
    for (const Q& q : {Q{"7", 7}, Q{"0", -1}, Q{"", -1}, Q{"10000", -1}, Q{"9999", 9999}, Q{"1x", -1}, Q{"-3", -1}})
        EXPECT_EQ(q.q, QuantityOf(q.text)) << q.text;
    // Columns.
    for (int c : {0, 2, 4, 6, 8}) EXPECT_EQ(ColumnAction::None, LeftClickAction(c)) << c;
    EXPECT_EQ(ColumnAction::Market, LeftClickAction(3));
    EXPECT_EQ(ColumnAction::Conditional, LeftClickAction(7));
    EXPECT_EQ(ColumnAction::CancelOrders, RightClickAction(6));
    EXPECT_EQ(ColumnAction::None, RightClickAction(5));
    EXPECT_TRUE(BuyColumn(3));
    EXPECT_TRUE(BuyColumn(1));
    EXPECT_FALSE(BuyColumn(5));
}
