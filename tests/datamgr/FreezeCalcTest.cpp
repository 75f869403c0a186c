#include "terminal/datamgr/FreezeCalc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

FreezeMarginRate FuturesRate(double longMoney, double longVolume, double shortMoney, double shortVolume)
{
    FreezeMarginRate r;
    r.LongMarginRatioByMoney = longMoney;
    r.LongMarginRatioByVolume = longVolume;
    r.ShortMarginRatioByMoney = shortMoney;
    r.ShortMarginRatioByVolume = shortVolume;
    return r;
}

FreezeCommissionRate CommRate(double open, double close, double closeToday, double byVolume = 0)
{
    FreezeCommissionRate r;
    r.OpenRatioByMoney = open;
    r.CloseRatioByMoney = close;
    r.CloseTodayRatioByMoney = closeToday;
    r.OpenRatioByVolume = r.CloseRatioByVolume = r.CloseTodayRatioByVolume = byVolume;
    return r;
}

FreezeQuote Quote(double preSettle, double last = DBL_MAX, int volume = 0, double average = DBL_MAX,
                  double upper = DBL_MAX)
{
    FreezeQuote q;
    q.PreSettlementPrice = preSettle;
    q.LastPrice = last;
    q.Volume = volume;
    q.AveragePrice = average;
    q.UpperLimitPrice = upper;
    return q;
}

}  // namespace

// Buy open, 2 lots at 3000, multiplier 10, LongMarginRatioByMoney 0.1, by volume 0; the quote
// has pre-settlement 2950, last 3020 (traded), average 3005.
TEST(FreezeCalc, FuturesMarginByMarginPriceType)
{
    const FreezeQuote q = Quote(2950, 3020, 8, 3005);
    const FreezeQuote untraded = Quote(2950, 3020, 0, 3005);
    const FreezeMarginRate rate = FuturesRate(0.1, 0, 0.12, 0);
    struct Case {
        char type;
        const FreezeQuote* quote;
        double margin;
    } cases[] = {
        {'4', &q, 2 * 3000 * 10 * 0.1},        // 6000: the order's price
        {0, nullptr, 6000},                    // empty type: the order's price, no quote needed
        {'1', &q, 2 * 2950 * 10 * 0.1},        // 5900: pre-settlement
        {'2', &q, 2 * 3020 * 10 * 0.1},        // traded today: last price
        {'2', &untraded, 2 * 2950 * 10 * 0.1}, // no volume yet: pre-settlement
        {'3', &q, 2 * 3005 * 10 * 0.1},        // average price
        {'1', nullptr, DBL_MAX},               // no quote: no value
        {'9', &q, DBL_MAX},                    // unknown type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << (c.type ? c.type : '-'));
        const double p = FreezeMarginPrice(c.type, 3000, c.quote);
        const FreezeMargins m = FuturesFreezeMargin(true, '0', 2, p, 10, &rate, 0.08, 0.09);
        EXPECT_DOUBLE_EQ(c.margin, m.Margin);
        if (c.margin == DBL_MAX) EXPECT_EQ(DBL_MAX, m.ExchMargin);
        else EXPECT_DOUBLE_EQ(2 * p * 10 * 0.08, m.ExchMargin);
    }
}

TEST(FreezeCalc, FuturesMarginSidesAndMissingInputs)
{
    const FreezeMarginRate rate = FuturesRate(0.1, 5, 0.12, 7);
    struct Case {
        const char* what;
        bool freezes;
        char direction;
        const FreezeMarginRate* rate;
        double longExch, shortExch;
        double margin, exch;
    } cases[] = {
        {"buy: long ratios", true, '0', &rate, 0.08, 0.09, 2 * 3000 * 10 * 0.1 + 2 * 5, 2 * 3000 * 10 * 0.08},
        {"sell: short ratios", true, '1', &rate, 0.08, 0.09, 2 * 3000 * 10 * 0.12 + 2 * 7, 2 * 3000 * 10 * 0.09},
        {"close or finished order", false, '0', nullptr, DBL_MAX, DBL_MAX, 0, 0},
        {"no margin rate", true, '0', nullptr, 0.08, 0.09, DBL_MAX, 2 * 3000 * 10 * 0.08},
        {"no exchange ratio", true, '1', &rate, 0.08, DBL_MAX, 2 * 3000 * 10 * 0.12 + 2 * 7, DBL_MAX},
        {"other direction", true, '5', &rate, 0.08, 0.09, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FreezeMargins m = FuturesFreezeMargin(c.freezes, c.direction, 2, 3000, 10, c.rate, c.longExch, c.shortExch);
        EXPECT_DOUBLE_EQ(c.margin, m.Margin);
        EXPECT_DOUBLE_EQ(c.exch, m.ExchMargin);
    }
    // A rate record that carries only the option trade cost has no futures ratios: no value,
    // never an infinity.
    const FreezeMarginRate costOnly;
    const FreezeMargins m = FuturesFreezeMargin(true, '0', 2, 3000, 10, &costOnly, 0.08, 0.09);
    EXPECT_EQ(DBL_MAX, m.Margin);
    EXPECT_EQ(DBL_MAX, FuturesFreezeMargin(true, '0', 2, DBL_MAX, 10, &rate, 0.08, 0.09).ExchMargin);
}

// Open at the open ratios, close at the close ratios; a close-today order at the close ratios
// on DCE, CZCE and CFFEX and at the close-today ratios elsewhere (SHFE, INE).
TEST(FreezeCalc, OrderCommissionByOffsetAndExchange)
{
    const FreezeCommissionRate rate = CommRate(0.0001, 0.0002, 0.0003, 1);
    const double base = 2 * 3000.0 * 10;  // V x price x M
    struct Case {
        bool working;
        char offset;
        const char* exchange;
        double commission;
    } cases[] = {
        {true, '0', "SHFE", base * 0.0001 + 2},  {true, '1', "SHFE", base * 0.0002 + 2},
        {true, '2', "SHFE", base * 0.0002 + 2},  {true, '4', "SHFE", base * 0.0002 + 2},
        {true, '3', "SHFE", base * 0.0003 + 2},  {true, '3', "INE", base * 0.0003 + 2},
        {true, '3', "CFFEX", base * 0.0002 + 2}, {true, '3', "DCE", base * 0.0002 + 2},
        {true, '3', "CZCE", base * 0.0002 + 2},  {true, '5', "SHFE", 0},
        {true, '6', "SHFE", 0},                  {false, '0', "SHFE", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " on " << c.exchange << (c.working ? "" : " finished"));
        EXPECT_DOUBLE_EQ(c.commission, OrderFreezeCommission(c.working, c.offset, c.exchange, 2, 3000, 10, &rate));
    }
    EXPECT_EQ(DBL_MAX, OrderFreezeCommission(true, '0', "SHFE", 2, 3000, 10, nullptr));
    EXPECT_EQ(0, OrderFreezeCommission(false, '0', "SHFE", 2, 3000, 10, nullptr));
    // A close order freezes commission but no margin.
    EXPECT_EQ(0, FuturesFreezeMargin(false, '1', 2, 3000, 10, nullptr, 0.1, 0.1).Margin);
}

TEST(FreezeCalc, OptionMarginAndCash)
{
    FreezeMarginRate cost;
    cost.FixedMargin = 2000;
    cost.MiniMargin = 3000;
    cost.ExchFixedMargin = 1500;
    cost.ExchMiniMargin = 2500;
    const FreezeQuote q = Quote(120, DBL_MAX, 0, DBL_MAX, 150);
    const int M = 10;
    struct Case {
        const char* what;
        char direction, orderPriceType, royalty;
        const FreezeMarginRate* rate;
        const FreezeQuote* quote;
        double margin, exch;
    } cases[] = {
        // premium 120 x 10 = 1200: 2000 + 1200 >= 3000; exch 1500 + 1200 = 2700 >= 2500
        {"sell at pre-settlement", '1', '2', '1', &cost, &q, 2 * 3200.0, 2 * 2700.0},
        {"royalty type 5 as 1", '1', '2', '5', &cost, &q, 2 * 3200.0, 2 * 2700.0},
        // limit price 50: 2000 + 500 below 3000 gives the minimum
        {"sell at order price", '1', '2', '4', &cost, &q, 2 * 3000.0, 2 * 2500.0},
        {"any-price sell at upper limit", '1', '1', '4', &cost, &q, 2 * 3500.0, 2 * 3000.0},
        {"other type: no premium", '1', '2', '2', &cost, &q, 2 * 3000.0, 2 * 2500.0},
        {"buy freezes no margin", '0', '2', '1', &cost, &q, 0, 0},
        {"no trade cost", '1', '2', '1', nullptr, &q, DBL_MAX, DBL_MAX},
        {"no quote", '1', '2', '1', &cost, nullptr, DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FreezeMargins m = OptionFreezeMargin(true, c.direction, c.orderPriceType, c.royalty, 2, 50, M, c.rate, c.quote);
        EXPECT_DOUBLE_EQ(c.margin, m.Margin);
        EXPECT_DOUBLE_EQ(c.exch, m.ExchMargin);
    }
    EXPECT_EQ(0, OptionFreezeMargin(false, '1', '2', '1', 2, 50, M, &cost, &q).Margin);

    // Cash: a bought option freezes its premium, (V x M) x price.
    EXPECT_DOUBLE_EQ(2 * 10 * 50.0, OptionFreezeCash(true, '0', '2', 2, 50, M, nullptr));
    EXPECT_DOUBLE_EQ(2 * 10 * 150.0, OptionFreezeCash(true, '0', '1', 2, 50, M, &q));
    EXPECT_EQ(DBL_MAX, OptionFreezeCash(true, '0', '1', 2, 50, M, nullptr));
    EXPECT_EQ(0, OptionFreezeCash(true, '1', '2', 2, 50, M, &q));
    EXPECT_EQ(0, OptionFreezeCash(false, '0', '2', 2, 50, M, &q));
}

// Buy combination of 2 lots: leg 1 long at pre-settlement 3000 (M 10, long exchange ratio 0.05),
// leg 2 short at 3100 (M 10, short exchange ratio e2r). Margin rates 0.08 long, 0.07 short.
TEST(FreezeCalc, CombinationMarginDiscountRules)
{
    const FreezeQuote q1 = Quote(3000), q2 = Quote(3100);
    const FreezeMarginRate r = FuturesRate(0.08, 0, 0.07, 0);
    const double l1 = 2 * 0.08 * 3000 * 10, e1 = 3000 * 2 * 0.05 * 10;  // 4800, 3000
    struct Case {
        const char* exchange;
        int discountCZCE, discountDCE;
        double leg2ExchRatio;
        bool leg1Charged, leg2Charged;
    } cases[] = {
        {"CZCE", 3, 3, 0.06, false, true},   // e2 = 3720 > e1 = 3000: only the larger leg 2
        {"CZCE", 3, 3, 0.04, true, false},   // e2 = 2480 < e1: only leg 1
        {"CZCE", 3, 3, 3000.0 / 3100 / 20, true, false},  // e2 == e1 (to the last bits): the first leg
        {"CZCE", 1, 3, 0.04, false, true},   // rule 1: only the second leg
        {"CZCE", 2, 3, 0.06, true, false},   // rule 2: only the first leg
        {"CZCE", 0, 3, 0.06, true, true},    // other rule: both legs
        {"DCE", 0, 3, 0.06, false, true},    // DCE follows its own knob
        {"DCE", 3, 2, 0.06, true, false},
        {"SHFE", 3, 3, 0.06, true, true},    // no discount on other exchanges
        {"CFFEX", 1, 1, 0.06, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exchange << " " << c.discountCZCE << "/" << c.discountDCE << " e2r "
                                        << c.leg2ExchRatio);
        CombFreezeLeg a, b;
        a.Quote = &q1;
        a.MarginRate = &r;
        a.VolumeMultiple = 10;
        a.LongMarginRatio = 0.05;
        b.Quote = &q2;
        b.MarginRate = &r;
        b.VolumeMultiple = 10;
        b.ShortMarginRatio = c.leg2ExchRatio;
        CombLegAmounts out;
        ASSERT_TRUE(CombFreezeMargin(true, '0', 2, a, b, CombMarginDiscount(c.exchange, c.discountCZCE, c.discountDCE), out));
        const double l2 = 2 * 0.07 * 3100 * 10, e2 = 3100 * 2 * c.leg2ExchRatio * 10;
        EXPECT_DOUBLE_EQ(c.leg1Charged ? l1 : 0, out.Leg1);
        EXPECT_DOUBLE_EQ(c.leg1Charged ? e1 : 0, out.Leg1Exch);
        EXPECT_DOUBLE_EQ(c.leg2Charged ? l2 : 0, out.Leg2);
        EXPECT_DOUBLE_EQ(c.leg2Charged ? e2 : 0, out.Leg2Exch);
    }
}

TEST(FreezeCalc, CombinationMissingInputs)
{
    const FreezeQuote q1 = Quote(3000), q2 = Quote(3100), noPrice = Quote(DBL_MAX);
    const FreezeMarginRate r = FuturesRate(0.08, 0, 0.07, 0);
    const FreezeCommissionRate cr = CommRate(0.0001, 0.0002, 0.0003);
    CombFreezeLeg a, b;
    a.Quote = &q1;
    a.MarginRate = &r;
    a.CommissionRate = &cr;
    a.VolumeMultiple = 10;
    a.LongMarginRatio = a.ShortMarginRatio = 0.05;
    b = a;
    b.Quote = &q2;
    CombLegAmounts out;

    // A sell uses the short side on leg 1 and the long side on leg 2.
    ASSERT_TRUE(CombFreezeMargin(true, '1', 1, a, b, 0, out));
    EXPECT_DOUBLE_EQ(0.07 * 3000 * 10, out.Leg1);
    EXPECT_DOUBLE_EQ(0.08 * 3100 * 10, out.Leg2);

    // Not freezing: zeros, whatever is missing.
    CombFreezeLeg none;
    ASSERT_TRUE(CombFreezeMargin(false, '0', 1, none, none, 3, out));
    EXPECT_EQ(0, out.Leg1 + out.Leg2 + out.Leg1Exch + out.Leg2Exch);

    // A quote or its pre-settlement price missing: nothing to store.
    b.Quote = &noPrice;
    EXPECT_FALSE(CombFreezeMargin(true, '0', 1, a, b, 3, out));
    EXPECT_FALSE(CombFreezeCommission(true, '0', 1, a, b, out));
    b.Quote = nullptr;
    EXPECT_FALSE(CombFreezeMargin(true, '0', 1, a, b, 3, out));
    b.Quote = &q2;

    // A leg's rate missing: every leg amount stays no value, the discount is not applied.
    b.MarginRate = nullptr;
    b.CommissionRate = nullptr;
    ASSERT_TRUE(CombFreezeMargin(true, '0', 1, a, b, 3, out));
    EXPECT_EQ(DBL_MAX, out.Leg1);
    EXPECT_EQ(DBL_MAX, out.Leg2Exch);
    ASSERT_TRUE(CombFreezeCommission(true, '0', 1, a, b, out));
    EXPECT_EQ(DBL_MAX, out.Leg1);
    EXPECT_EQ(DBL_MAX, out.Leg2);

    // Commission at each leg's pre-settlement price; close today keeps the close-today ratios
    // (no exchange rule for combinations).
    b.CommissionRate = &cr;
    ASSERT_TRUE(CombFreezeCommission(true, '3', 2, a, b, out));
    EXPECT_DOUBLE_EQ(2 * 3000 * 10 * 0.0003, out.Leg1);
    EXPECT_DOUBLE_EQ(2 * 3100 * 10 * 0.0003, out.Leg2);
    ASSERT_TRUE(CombFreezeCommission(false, '0', 2, none, none, out));
    EXPECT_EQ(0, out.Leg1 + out.Leg2);
}
