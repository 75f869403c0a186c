/*
 * Checks the free functions that work out one detail's profit, margin and closing, and those that
 * build a detail from a trade, on hand-made records without a store or data source. A test builds
 * a detail or trade with the fixture's builders, calls the function and compares the fields it
 * wrote back into the record. The tests that calculate on a detail set IsToday by hand, since the
 * builder leaves it alone. DBL_MAX means "no value" in inputs and results alike, so a missing
 * price must surface as an invalid double and not as a number.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "terminal/datamgr/FreezeCalc.h"
#include "terminal/datamgr/PositionDetailCalc.h"
#include "terminal/util/Tools.h"
#include "tests/datamgr/PositionDetailsFixture.h"

namespace {

// Sets two prices and the volume only; the other quote fields keep the record's defaults, so a
// test that needs an average price adds it afterwards.
PlatformStru_DepthMarketData DetailQuote(double preSettle, double last, int volume) {
    PlatformStru_DepthMarketData q;
    q.PreSettlementPrice = preSettle;
    q.LastPrice = last;
    q.Volume = volume;
    return q;
}

}  // namespace

// With 2 lots opened at 3500 and a multiple of 10, one point is worth 20. The buy from yesterday
// gains (3520 - 3510) x 20 = 200 by date, counted from the last settlement, and (3520 - 3500) x 20
// = 400 by trade, counted from the open price. A detail of today uses the open price for both, and
// a sell turns the sign.
TEST(PositionDetailCalc, PositionProfitByQuote) {
    struct Case {
        const char* name;
        char direction;
        bool today;
        double lastSettlement;
        double last;
        int quoteVolume;
        char productClass;
        double byDate, byTrade;
    } cases[] = {
        {"buy of today", '0', true, DBL_MAX, 3520, 10, '1', 400, 400},
        {"buy from yesterday", '0', false, 3510, 3520, 10, '1', 200, 400},
        {"sell from yesterday", '1', false, 3510, 3520, 10, '1', -200, -400},
        // No trade yet: the pre-settlement price 3505.
        {"quote without volume", '0', true, DBL_MAX, 3520, 0, '1', 100, 100},
        {"option", '0', true, DBL_MAX, 3520, 10, '2', 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformStru_PositionDetail d = MakeDetail("rb", "SHFE", "20240305", "1", c.direction, 2, 3500,
                                                   c.lastSettlement);
        d.IsToday = c.today;
        PlatformStru_DepthMarketData q = DetailQuote(3505, c.last, c.quoteVolume);
        // The result tells whether a profit changed. It is true at first even for the option,
        // whose unset profits become 0.
        EXPECT_TRUE(UpdateProfitByQuot(q, c.productClass, 10, false, false, d));
        EXPECT_DOUBLE_EQ(c.byDate, d.PositionProfitByDate);
        EXPECT_DOUBLE_EQ(c.byTrade, d.PositionProfitByTrade);
        // The same price again changes nothing.
        EXPECT_FALSE(UpdateProfitByQuot(q, c.productClass, 10, false, false, d));
    }
}

// Neither the detail nor the quote has a settlement price here, so the by-date profit of an older
// detail has no base. The by-trade profit needs only the open price and still comes to (3520 -
// 3500) x 2 x 10 = 400.
TEST(PositionDetailCalc, ProfitWithoutBaseHasNoValue) {
    PlatformStru_PositionDetail d = MakeDetail("rb", "SHFE", "20240304", "1", '0', 2, 3500);
    d.IsToday = 0;
    PlatformStru_DepthMarketData q = DetailQuote(DBL_MAX, 3520, 10);
    UpdateProfitByQuot(q, '1', 10, false, false, d);
    EXPECT_TRUE(IsInvalidDouble(d.PositionProfitByDate));
    EXPECT_DOUBLE_EQ(400, d.PositionProfitByTrade);
}

// Closing 2 of 3 lots at 352 yields (352 - 350) x 2 x 10 = 40 from the open price, or 20 from the
// settlement at 351. The same profits must land in both the detail and the trade, and
// CloseTodayVolume counts the lots only when the detail is of today.
TEST(PositionDetailCalc, CloseProfitsAndAmount) {
    struct Case {
        const char* name;
        bool today;
        char productClass;
        double byDate, byTrade;
        int closeToday;
    } cases[] = {
        {"detail of today", true, '1', 40, 40, 2},
        {"detail from yesterday, settled 351", false, '1', 20, 40, 0},
        {"option", true, '2', 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformStru_PositionDetail d = MakeDetail("rb", "SHFE", "20240305", "1", '0', 3, 350, 351);
        d.IsToday = c.today;
        PlatformStru_TradeInfo t = MakeTrade("rb", "SHFE", "9", '1', '1', 352, 2);
        t.CloseTodayVolume = 0;
        // Starting from zero makes the values expected on the trade exactly those of this one
        // close.
        t.CloseProfitByDate = t.CloseProfitByTrade = 0;
        EXPECT_EQ(2, CloseDetailByTrade(d, t, 2, c.productClass, 10));
        EXPECT_EQ(1, d.Volume);
        EXPECT_EQ(2, d.CloseVolume);
        EXPECT_DOUBLE_EQ(352 * 2 * 10, d.CloseAmount);
        EXPECT_DOUBLE_EQ(c.byDate, d.CloseProfitByDate);
        EXPECT_DOUBLE_EQ(c.byTrade, d.CloseProfitByTrade);
        EXPECT_DOUBLE_EQ(c.byDate, t.CloseProfitByDate);
        EXPECT_DOUBLE_EQ(c.byTrade, t.CloseProfitByTrade);
        EXPECT_EQ(c.closeToday, t.CloseTodayVolume);
        // A negative zero compares equal to 0, so the checks above would miss it; the sign bit
        // shows it, which matters for the option's zero profit.
        EXPECT_FALSE(std::signbit(t.CloseProfitByDate));
    }
}

// A detail qualifies only with the opposite direction, the same hedge flag and volume left. The
// offset flag then decides by age: '3' takes details of today only, '4' older ones only, and '5'
// is refused, while '1' takes both.
TEST(PositionDetailCalc, WhichDetailsATradeMayClose) {
    struct Case {
        char offset;
        bool today;
        char detailDirection;
        char hedge;
        int volume;
        bool closes;
    } cases[] = {
        {'1', true, '1', '1', 2, true},  {'1', false, '1', '1', 2, true}, {'3', true, '1', '1', 2, true},
        {'3', false, '1', '1', 2, false}, {'4', true, '1', '1', 2, false}, {'4', false, '1', '1', 2, true},
        {'2', false, '1', '1', 2, true},  {'6', true, '1', '1', 2, true},  {'5', true, '1', '1', 2, false},
        {'1', true, '0', '1', 2, false},  {'1', true, '1', '3', 2, false}, {'1', true, '1', '1', 0, false},
    };
    // One buying trade serves all cases, so a sold detail ('1') is the side it can close; only its
    // offset flag changes in the loop.
    PlatformStru_TradeInfo t = MakeTrade("rb", "SHFE", "9", '0', '1', 1, 1);
    for (const auto& c : cases) {
        PlatformStru_PositionDetail d = MakeDetail("rb", "SHFE", "20240305", "1", c.detailDirection, c.volume, 1);
        d.IsToday = c.today;
        d.HedgeFlag = c.hedge;
        t.OffsetFlag = c.offset;
        EXPECT_EQ(c.closes, CanCloseDetail(d, t)) << c.offset << " today " << c.today << " dir "
                                                 << c.detailDirection << " hedge " << c.hedge;
    }
}

// The margin per lot is the larger of fixed margin plus royalty and the minimum margin. At the
// price 120 that is 2000 + 120 x 10 = 3200, times 3 lots 9600; MarginEx takes the pre-settlement
// price 100 and gets 3000 x 3 = 9000.
TEST(PositionDetailCalc, OptionMargin) {
    PlatformStru_InstrumentInfo option;
    option.ProductClass = '2';
    option.VolumeMultiple = 10;
    PlatformStru_InstrumentMarginRate rate;
    rate.FixedMargin = 2000;
    rate.MiniMargin = 2500;
    rate.ExchFixedMargin = 2000;
    rate.ExchMiniMargin = 2500;
    PlatformStru_BrokerTradingParams params;
    params.OptionRoyaltyPriceType = '5';
    PlatformStru_DepthMarketData q = DetailQuote(100, 120, 5);

    PlatformStru_PositionDetail d = MakeDetail("m-C", "DCE", "20240305", "1", '1', 3, 90);
    d.IsToday = 1;
    EXPECT_TRUE(CalcOptionMargin(rate, option, q, false, params, d));
    EXPECT_DOUBLE_EQ(9600, d.Margin);
    EXPECT_DOUBLE_EQ(9000, d.MarginEx);
    EXPECT_DOUBLE_EQ(9600, d.ExchMargin);

    // A minimum of 3100 lies between the two sums: it lifts MarginEx from 3000 to 3100 a lot, 9300
    // in all, but stays below the 3200 behind Margin.
    rate.MiniMargin = 3100;
    CalcOptionMargin(rate, option, q, false, params, d);
    EXPECT_DOUBLE_EQ(9600, d.Margin);
    EXPECT_DOUBLE_EQ(9300, d.MarginEx);

    // A bought option ties up no margin, so the results are plain zeros and not "no value".
    PlatformStru_PositionDetail bought = MakeDetail("m-C", "DCE", "20240305", "2", '0', 3, 90);
    bought.IsToday = 1;
    CalcOptionMargin(rate, option, q, false, params, bought);
    EXPECT_EQ(0, bought.Margin);
    EXPECT_EQ(0, bought.MarginEx);
    EXPECT_EQ(0, bought.ExchMargin);

    // Without a quote the royalty has no value, and so has the margin.
    PlatformStru_DepthMarketData none;
    PlatformStru_PositionDetail noQuote = MakeDetail("m-C", "DCE", "20240305", "3", '1', 3, 90);
    noQuote.IsToday = 1;
    CalcOptionMargin(rate, option, none, false, params, noQuote);
    EXPECT_TRUE(IsInvalidDouble(noQuote.Margin));
}

// The price type picks the price: open 3500 for 0 and '4', last settlement 3510 for '1', last 3600
// for '2', average 3550 for '3'. An older detail takes 3510 even with '2', and an unknown type
// gives no value. The first case is 2 x 10 x 3500 x 0.12 + 2 x 1 = 8402.
TEST(PositionDetailCalc, FuturesMarginByPriceType) {
    PlatformStru_InstrumentInfo rb;
    PdText(rb.InstrumentID, "rb");
    rb.ProductClass = '1';
    rb.VolumeMultiple = 10;
    // These ratios differ from the rate record's on purpose of the check: a margin computed from
    // 0.1 would match none of the expected values.
    rb.LongMarginRatio = rb.ShortMarginRatio = 0.1;
    PlatformStru_InstrumentMarginRate rate;
    rate.LongMarginRatioByMoney = 0.12;
    rate.LongMarginRatioByVolume = 1;
    rate.ShortMarginRatioByMoney = 0.15;
    rate.ShortMarginRatioByVolume = 2;
    // The pre-settlement price 3400 differs from the detail's own 3510, so the cases also prove
    // that the settlement comes from the detail.
    PlatformStru_DepthMarketData q = DetailQuote(3400, 3600, 5);
    q.AveragePrice = 3550;
    struct Case {
        char priceType;
        bool today;
        char direction;
        double margin;
    } cases[] = {
        {0, true, '0', 2 * 10 * 3500 * 0.12 + 2 * 1},   {'4', true, '1', 2 * 10 * 3500 * 0.15 + 2 * 2},
        {'1', true, '0', 2 * 10 * 3510 * 0.12 + 2},     {'2', true, '0', 2 * 10 * 3600 * 0.12 + 2},
        {'3', true, '0', 2 * 10 * 3550 * 0.12 + 2},     {'2', false, '0', 2 * 10 * 3510 * 0.12 + 2},
        {'9', true, '0', DBL_MAX},
    };
    for (const auto& c : cases) {
        PlatformStru_BrokerTradingParams params;
        params.MarginPriceType = c.priceType;
        PlatformStru_PositionDetail d = MakeDetail("rb", "SHFE", "20240305", "1", c.direction, 2, 3500, 3510);
        d.IsToday = c.today;
        CalcFuturesMargin(rate, rb, &q, false, params, d);
        EXPECT_DOUBLE_EQ(c.margin, d.Margin) << "type " << c.priceType << " today " << c.today;
    }
}

// The result is the leg whose margin is dropped, 0 for none. CZCE and DCE drop the smaller one,
// the second on a tie, and neither when a margin has no value. The other exchanges drop the second
// without looking at the margins.
TEST(PositionDetailCalc, CombinationDiscountRule) {
    struct Case {
        const char* exchange;
        double first, second;
        int waived;
    } cases[] = {
        {"CZCE", 1000, 1500, 1}, {"CZCE", 1500, 1000, 2}, {"DCE", 1000, 1000, 2},
        {"DCE", DBL_MAX, 1000, 0},
        // Every other exchange: the second leg's margin is waived.
        {"SHFE", 1000, 1500, 2}, {"INE", 1500, 1000, 2}, {"CFFEX", DBL_MAX, 1000, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.waived, CombDiscountWaivedLeg(CombMarginDiscount(c.exchange, 3, 3), c.first, c.second))
            << c.exchange << " " << c.first << " " << c.second;
    // Modes 1 and 2 name the leg outright, even when it has the larger margin; an unknown mode
    // such as 7 acts like 2.
    EXPECT_EQ(1, CombDiscountWaivedLeg(1, 1500, 1000));
    EXPECT_EQ(2, CombDiscountWaivedLeg(2, 1000, 1500));
    EXPECT_EQ(2, CombDiscountWaivedLeg(7, 1000, 1500));
}

// Seconds since 1970 pass 2147483647 in 2038, so the 2045 stamp fits 32 bits only as unsigned.
// Both sides are therefore compared as uint32_t.
TEST(PositionDetailCalc, OpenTimeStampBeyond2030) {
    for (const char* date : {"20240305", "20310105", "20450601"}) {
        // A zero here would let two failed conversions compare equal below.
        int64_t t = DateTimeToTime64(date, "09:30:00");
        ASSERT_NE(0, t) << date;
        EXPECT_EQ(static_cast<uint32_t>(t), static_cast<uint32_t>(MakeOpenTimeStamp(date, "09:30:00"))) << date;
    }
}

// The open date and the time stamp must follow the calendar date, while the trading day is carried
// over separately.
TEST(PositionDetailCalc, DetailFromOpeningTrade) {
    // A night-session trade: calendar date 20240304, trading day 20240305.
    PlatformStru_TradeInfo t = MakeTrade("rb", "SHFE", "  77", '0', '0', 3500, 2, "20240304", "21:05:00");
    PlatformStru_PositionDetail d;
    MakePositionDetailFromTrade(t, d);
    EXPECT_STREQ("20240304", d.OpenDate);
    EXPECT_STREQ("20240305", d.TradingDay);
    EXPECT_STREQ("21:05:00", d.OpenTime);
    EXPECT_EQ(static_cast<uint32_t>(DateTimeToTime64("20240304", "21:05:00")), static_cast<uint32_t>(d.OpenTimeStamp));
    EXPECT_EQ(2, d.Volume);
    EXPECT_EQ(0, d.CloseVolume);
    // Margin and current price stay without value until rates and quotes are applied.
    EXPECT_TRUE(IsInvalidDouble(d.Margin));
    EXPECT_TRUE(IsInvalidDouble(d.CurPrice));
    // The detail counts as of today although its open date is the day before the trading day.
    EXPECT_EQ(1, d.IsToday);
}
