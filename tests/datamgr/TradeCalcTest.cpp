#include "terminal/datamgr/TradeCalc.h"

#include <gtest/gtest.h>

namespace {

FreezeCommissionRate Rate()
{
    FreezeCommissionRate r;
    r.OpenRatioByMoney = 0.0001;
    r.OpenRatioByVolume = 1;
    r.CloseRatioByMoney = 0.0002;
    r.CloseRatioByVolume = 2;
    r.CloseTodayRatioByMoney = 0.0005;
    r.CloseTodayRatioByVolume = 5;
    return r;
}

}  // namespace

TEST(TradeCalc, CommissionByKind)
{
    const FreezeCommissionRate r = Rate();
    double c = 0;
    ASSERT_TRUE(OpenTradeCommission(3000, 2, 10, r, c));
    EXPECT_DOUBLE_EQ(3000 * 2 * 10 * 0.0001 + 2 * 1, c);
    ASSERT_TRUE(CloseTodayTradeCommission(3000, 2, 10, r, c));
    EXPECT_DOUBLE_EQ(3000 * 2 * 10 * 0.0005 + 2 * 5, c);
    // 4 lots: 2 today, 2 yesterday.
    ASSERT_TRUE(CloseTradeCommission(3000, 2, 2, 10, r, c));
    EXPECT_DOUBLE_EQ(2 * 3000 * 10 * 0.0005 + 2 * 5 + 2 * 3000 * 10 * 0.0002 + 2 * 2, c);

    // A ratio without value leaves the commission unset, but only for a part that is used.
    FreezeCommissionRate noToday = r;
    noToday.CloseTodayRatioByVolume = DBL_MAX;
    c = -1;
    EXPECT_FALSE(CloseTradeCommission(3000, 1, 3, 10, noToday, c));
    EXPECT_EQ(-1, c);
    ASSERT_TRUE(CloseTradeCommission(3000, 0, 4, 10, noToday, c));
    EXPECT_DOUBLE_EQ(4 * 3000 * 10 * 0.0002 + 4 * 2, c);
    FreezeCommissionRate noOpen = r;
    noOpen.OpenRatioByVolume = DBL_MAX;
    EXPECT_FALSE(OpenTradeCommission(3000, 2, 10, noOpen, c));
    EXPECT_FALSE(CloseTodayTradeCommission(3000, 2, 10, noToday, c));
}

// The close-today part a plain close takes: at most the volume, at most the quota, never
// negative even when close-today trades drove the quota below 0.
TEST(TradeCalc, QuotaCloseTodayPartIsClamped)
{
    struct Case {
        int volume, quota, part;
    } cases[] = {
        {3, 5, 3}, {4, 2, 2}, {4, 0, 0}, {4, -3, 0}, {0, 5, 0}, {5, 5, 5}, {1, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " against quota " << c.quota);
        EXPECT_EQ(c.part, QuotaCloseTodayPart(c.volume, c.quota));
    }
}

TEST(TradeCalc, TotalsAveragePriceAndCommission)
{
    // 1 @ 3000 + 3 @ 3010 = 4 @ 3007.5, added one by one and built from scratch.
    TradeTotalSum t;
    t.AveragePrice = 3000;
    t.Volume = 1;
    t.Commission = 1.5;
    AddTradeToTotal(t, 3010, 3, 4.5);
    EXPECT_DOUBLE_EQ(3007.5, t.AveragePrice);
    EXPECT_EQ(4, t.Volume);
    EXPECT_DOUBLE_EQ(6.0, t.Commission);

    TradeTotalBuilder b;
    TradeTotalSum built;
    EXPECT_FALSE(b.Finish(built));
    b.Accumulate(3000, 1, 1.5);
    b.Accumulate(3010, 3, 4.5);
    ASSERT_TRUE(b.Finish(built));
    EXPECT_DOUBLE_EQ(3007.5, built.AveragePrice);
    EXPECT_EQ(4, built.Volume);
    EXPECT_DOUBLE_EQ(6.0, built.Commission);

    // An unset trade commission makes the total's unset, and it stays so.
    AddTradeToTotal(t, 3020, 1, DBL_MAX);
    EXPECT_EQ(DBL_MAX, t.Commission);
    AddTradeToTotal(t, 3020, 1, 2.0);
    EXPECT_EQ(DBL_MAX, t.Commission);
    b.Accumulate(3020, 1, DBL_MAX);
    b.Accumulate(3020, 1, 2.0);
    ASSERT_TRUE(b.Finish(built));
    EXPECT_EQ(DBL_MAX, built.Commission);

    // Zero volume gives an average price of 0, not a division by zero.
    TradeTotalBuilder z;
    z.Accumulate(3000, 0, 0);
    ASSERT_TRUE(z.Finish(built));
    EXPECT_EQ(0, built.AveragePrice);
}
