// Arithmetic of the positions: close split, trade split, profit, query parts, exercise counters
// and the single-side margin totals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "terminal/datamgr/PositionCalc.h"

namespace {

PlatformStru_Position Held(int position, int today, int ydRemain) {
    PlatformStru_Position p;
    p.Position = position;
    p.TodayPosition = today;
    p.YdPositionRemain = ydRemain;
    return p;
}

}  // namespace

TEST(PositionCalc, PlainCloseOrderTakesYesterdayFirst) {
    // A 5-lot plain close on a position of 10 with a yesterday remainder of 3.
    PlatformStru_Position p = Held(10, 7, 3);
    SetCloseFrozenVolume(p, 5, 0, 0);
    EXPECT_EQ(3, p.CloseOrderVolumeYdPart);
    EXPECT_EQ(2, p.CloseOrderVolumeTdPart);
    EXPECT_EQ(7 - 2, p.CanCloseTodayVolume);
    EXPECT_EQ(0, p.CanCloseYesterdayVolume);
    EXPECT_EQ(5, p.CanCloseVolume);
    EXPECT_EQ(5, p.TotalCloseOrderVolume);
}

TEST(PositionCalc, FrozenCloseVolumeFollowsOrderFiveThreeZero) {
    // Deltas as the order update gives them: new, partly traded (5 -> 3), cancelled (3 -> 0).
    struct Step { int da, db, dc; int total, canClose, canToday, canYd; };
    const struct { const char* flag; Step steps[3]; } cases[] = {
        {"close", {{5, 0, 0, 5, 5, 5, 0}, {-2, 0, 0, 3, 7, 7, 0}, {-3, 0, 0, 0, 10, 7, 3}}},
        {"close today", {{0, 5, 0, 5, 5, 2, 3}, {0, -2, 0, 3, 7, 4, 3}, {0, -3, 0, 0, 10, 7, 3}}},
        {"close yesterday", {{0, 0, 3, 3, 7, 7, 0}, {0, 0, -1, 2, 8, 7, 1}, {0, 0, -2, 0, 10, 7, 3}}},
    };
    for (const auto& c : cases) {
        PlatformStru_Position p = Held(10, 7, 3);
        SetCloseFrozenVolume(p, 0, 0, 0);
        for (const Step& s : c.steps) {
            AddCloseOrderVolume(p, s.da, s.db, s.dc);
            EXPECT_EQ(s.total, p.TotalCloseOrderVolume) << c.flag;
            EXPECT_EQ(s.canClose, p.CanCloseVolume) << c.flag;
            EXPECT_EQ(s.canToday, p.CanCloseTodayVolume) << c.flag;
            EXPECT_EQ(s.canYd, p.CanCloseYesterdayVolume) << c.flag;
        }
    }
}

TEST(PositionCalc, CloseTradeSplitByFlag) {
    const struct { char flag; int today; bool fits; int yd, td; } cases[] = {
        {'1', 5, true, 1, 3},   // plain close: yesterday's 1 first, then 3 of today
        {'3', 5, true, 0, 4},   // close today: all 4 from today
        {'3', 3, false, 0, 4},  // close today with only 3 of today: ignored
        {'1', 2, false, 1, 3},  // plain close with only 2 of today: ignored
    };
    for (const auto& c : cases) {
        PlatformStru_Position p = Held(c.today + 1, c.today, 1);
        TradeVolumeSplit s;
        EXPECT_EQ(c.fits, SplitTradeVolume(c.flag, 4, p, s)) << c.flag;
        EXPECT_EQ(c.yd, s.YdPart) << c.flag;
        EXPECT_EQ(c.td, s.TodayPart) << c.flag;
    }
    // A close on a position created with zero volumes never fits.
    TradeVolumeSplit s;
    EXPECT_FALSE(SplitTradeVolume('1', 1, Held(0, 0, 0), s));
    EXPECT_FALSE(SplitTradeVolume('5', 1, Held(5, 5, 0), s));
}

TEST(PositionCalc, ProfitFromQuote) {
    PlatformStru_InstrumentInfo inst;
    strcpy(inst.InstrumentID, "rb2405");
    inst.ProductClass = '1';
    inst.VolumeMultiple = 10;
    PlatformStru_DepthMarketData q;
    strcpy(q.InstrumentID, "rb2405");
    q.LastPrice = 3510;
    q.Volume = 100;
    q.PreSettlementPrice = 3490;
    q.SettlementPrice = DBL_MAX;

    PlatformStru_Position p;
    strcpy(p.InstrumentID, "rb2405");
    p.PosiDirection = '3';
    p.Position = 2;
    p.PositionCost = 2 * 3500 * 10;
    p.OpenCost = 2 * 3480 * 10;
    p.CloseProfitByDate = 50;
    EXPECT_TRUE(UpdatePositionProfit(p, inst, q, false, false));
    EXPECT_DOUBLE_EQ(-200, p.PositionProfit);
    EXPECT_DOUBLE_EQ(-600, p.PositionProfitByTrade);
    EXPECT_DOUBLE_EQ(-150, p.TotalProfitByDate);
    EXPECT_FALSE(UpdatePositionProfit(p, inst, q, false, false));  // price did not move

    // Settlement knob on without a settlement price: the reference price; no trade today: the
    // pre-settlement price.
    q.Volume = 0;
    EXPECT_TRUE(UpdatePositionProfit(p, inst, q, false, true));
    EXPECT_DOUBLE_EQ(3490, p.CurPrice);

    // A position without cost keeps its profit without value, never an infinity.
    p.PositionCost = DBL_MAX;
    UpdatePositionProfit(p, inst, q, true, false);
    EXPECT_EQ(DBL_MAX, p.PositionProfit);
    EXPECT_EQ(DBL_MAX, p.TotalProfitByDate);

    inst.ProductClass = '2';  // options show no floating profit
    UpdatePositionProfit(p, inst, q, true, false);
    EXPECT_EQ(0.0, p.PositionProfit);
    EXPECT_EQ(0.0, p.PositionProfitByTrade);
    EXPECT_EQ(0.0, p.TotalProfitByDate);
}

TEST(PositionCalc, TwoQueryPartsAccumulate) {
    PlatformStru_Position today, yd;
    today.Position = today.TodayPosition = 2;
    today.YdPosition = 0;
    today.UseMargin = 700;
    today.PositionCost = 70000;
    today.PreSettlementPrice = DBL_MAX;
    yd.Position = 3;
    yd.TodayPosition = 0;
    yd.YdPosition = 3;
    yd.UseMargin = 1000;
    yd.PositionCost = 105000;
    yd.PreSettlementPrice = 3490;
    yd.MarginRateByMoney = 0.1;
    today.MarginRateByMoney = 0.08;
    AccumulatePosition(today, yd);
    EXPECT_EQ(5, today.Position);
    EXPECT_EQ(2, today.TodayPosition);
    EXPECT_EQ(3, today.YdPosition);
    EXPECT_DOUBLE_EQ(1700, today.UseMargin);
    EXPECT_DOUBLE_EQ(175000, today.PositionCost);
    EXPECT_DOUBLE_EQ(3490, today.PreSettlementPrice);  // from the part that had it
    EXPECT_DOUBLE_EQ(0.08, today.MarginRateByMoney);   // the first part's value stays
    yd.Commission = DBL_MAX;
    today.Commission = 3;
    AccumulatePosition(today, yd);
    EXPECT_EQ(DBL_MAX, today.Commission);
}

TEST(PositionCalc, ExerciseCounterCountsOnceNeverNegative) {
    const struct { int counter; char result; bool hasPrev; char prev; int expect; } cases[] = {
        {0, 'n', false, 0, 5},    // first report
        {5, 'n', true, 'n', 5},   // the same order reported again
        {5, 'c', true, 'n', 0},   // cancelled
        {0, 'c', true, 'c', 0},   // cancelled again: nothing more
        {2, 'c', true, 'n', 0},   // would go below 0
        {5, '0', true, 'n', 5},   // another result
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expect, StepExecCounter(c.counter, 5, c.result, c.hasPrev, c.prev))
            << c.counter << c.result << c.prev;
}

TEST(PositionCalc, StrikeFrozenAmountsOfACall) {
    PlatformStru_InstrumentInfo opt;
    opt.ProductClass = '2';
    opt.OptionsType = '1';
    opt.StrikePrice = 3000;
    opt.VolumeMultiple = 10;
    PlatformStru_DepthMarketData uq;
    uq.PreSettlementPrice = 3100;
    PlatformStru_InstrumentCommissionRate cr;
    cr.StrikeRatioByMoney = 0.0001;
    cr.StrikeRatioByVolume = 1;
    PlatformStru_InstrumentMarginRate mr;
    mr.LongMarginRatioByMoney = 0.1;
    mr.LongMarginRatioByVolume = 0;
    StrikeFrozenAmounts a = CalcStrikeFrozenAmounts(2, opt, &uq, &cr, &mr);
    EXPECT_DOUBLE_EQ(60000, a.Amount);
    EXPECT_DOUBLE_EQ(8, a.Commission);
    EXPECT_DOUBLE_EQ(6200, a.Margin);  // (3000 - 3100) shortfall is negative: base only
    a = CalcStrikeFrozenAmounts(2, opt, nullptr, &cr, &mr);
    EXPECT_EQ(DBL_MAX, a.Amount);
    EXPECT_EQ(DBL_MAX, a.Margin);
}

namespace {

MarginTotalsEntry Entry(const char* product, char side, double use, double exch, int mode = 4) {
    MarginTotalsEntry e;
    e.InstrumentKnown = true;
    e.ProductID = product;
    e.CombMarginDiscountMode = mode;
    e.Side = side;
    e.ProductSideKey = PositionKey("acc", product, side, '1');
    e.UseMargin = use;
    e.UseMarginEx = use;
    e.ExchangeMargin = exch;
    return e;
}

}  // namespace

TEST(PositionCalc, SingleSideMargin) {
    const struct {
        const char* name;
        std::vector<MarginTotalsEntry> entries;
        double expect;
    } cases[] = {
        {"IF long 1000/800, IH short 900/850: short exchange sum larger",
         {Entry("IF", '2', 1000, 800), Entry("IH", '3', 900, 850)}, 900},
        {"equal exchange sums: long", {Entry("IF", '2', 1000, 850), Entry("IH", '3', 900, 850)}, 1000},
        {"other product, exchange margin missing on one side: larger margin",
         {Entry("cu", '2', 500, DBL_MAX), Entry("cu", '3', 700, 600)}, 700},
        {"other product, equal margins: long", {Entry("cu", '2', 500, DBL_MAX), Entry("cu", '3', 500, 600)}, 500},
        {"other product, larger exchange side charged", {Entry("cu", '2', 500, 650), Entry("cu", '3', 700, 600)}, 500},
        {"long only", {Entry("cu", '2', 500, 400), Entry("cu", '2', 300, 200)}, 800},
        {"mode 0 counts both sides", {Entry("cu", '2', 500, 400, 0), Entry("cu", '3', 700, 600, 0)}, 1200},
        {"bond group", {Entry("T", '2', 100, 90), Entry("TF", '3', 300, 80)}, 100},
    };
    for (const auto& c : cases) {
        double m, mx;
        CalcBigSideMarginOf(c.entries, m, mx);
        EXPECT_DOUBLE_EQ(c.expect, m) << c.name;
        EXPECT_DOUBLE_EQ(c.expect, mx) << c.name;
    }
    std::vector<MarginTotalsEntry> bad = {Entry("cu", '2', 500, 400), Entry("cu", '3', DBL_MAX, 400)};
    double m, mx;
    CalcBigSideMarginOf(bad, m, mx);
    EXPECT_EQ(DBL_MAX, m);
    EXPECT_EQ(DBL_MAX, mx);
    bad[1].UseMargin = 1;
    bad[1].InstrumentKnown = false;
    CalcBigSideMarginOf(bad, m, mx);
    EXPECT_EQ(DBL_MAX, m);
}

TEST(PositionCalc, CalendarSpreadCost) {
    // 3 lots, leg 1 opened at 5000 and leg 2 at 4900, multiple 10: cost 3000, average 100.
    std::vector<CombCostLeg> legs(2);
    legs[0] = {0, 3, true, 5000, 4950, 10};
    legs[1] = {1, 3, true, 4900, 4800, 10};
    PlatformStru_Position p;
    CalcCombPositionCost(legs, p);
    EXPECT_DOUBLE_EQ(3000, p.PositionCost);
    EXPECT_DOUBLE_EQ(3000, p.OpenCost);
    EXPECT_EQ(3, p.Position);
    EXPECT_DOUBLE_EQ(100, p.AveragePositionPrice);
    EXPECT_DOUBLE_EQ(100, p.AverageOpenPrice);
    // Opened on an earlier day: the position cost at the last settlement prices.
    legs[0].IsToday = legs[1].IsToday = false;
    CalcCombPositionCost(legs, p);
    EXPECT_DOUBLE_EQ(4950 * 30 - 4800 * 30, p.PositionCost);
    EXPECT_DOUBLE_EQ(3000, p.OpenCost);
    // No combination details: zero cost, averages not computed.
    CalcCombPositionCost({}, p);
    EXPECT_EQ(0, p.Position);
    EXPECT_DOUBLE_EQ(0, p.PositionCost);
    EXPECT_DOUBLE_EQ(-17891602.0, p.AveragePositionPrice);
}
