/*
 * Pins how a spread quote is derived from the quotes of its two legs. Most tests build leg quotes,
 * pass them with a set of switches to Derive, and check both the combination quote it updates in
 * place and the flag that tells whether a value changed. Prices are leg 1 minus leg 2, and a value
 * missing in a leg makes the fields that depend on it missing too. AdvanceUpdateTime and
 * AnyCalculation are checked on their own, without a call to Derive.
 */
#include "terminal/trading/CombQuot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ctp/CtpFields.h"

namespace {

using Quote = CThostFtdcDepthMarketDataField;
using CombQuot::kInvalidDouble;
using CombQuot::kInvalidInt;

// The limit, settlement and close prices sit at fixed distances from last, so their expected
// spreads follow from last alone. Fields not set here, such as the deeper levels, stay zero.
Quote MakeQuote(double last, int32_t volume, double bid, int32_t bidVol, double ask, int32_t askVol) {
    Quote q{};
    q.LastPrice = last;
    q.Volume = volume;
    q.BidPrice1 = bid;
    q.BidVolume1 = bidVol;
    q.AskPrice1 = ask;
    q.AskVolume1 = askVol;
    q.UpperLimitPrice = last + 100;
    q.LowerLimitPrice = last - 100;
    q.PreSettlementPrice = last - 10;
    q.PreClosePrice = last - 5;
    return q;
}

CombQuotSwitches All() {
    CombQuotSwitches sw;
    sw.UseComb = sw.GenerateCombQuotByLegQuot = true;
    sw.LastPrice = sw.Volume = sw.AskBid = sw.LimitPrice = sw.PreSettlementPrice = sw.PreClosePrice = true;
    return sw;
}

TEST(CombQuot, LastPriceOnlyKeepsTheExchangeBidAndAsk) {
    const Quote leg1 = MakeQuote(5020, 10, 5019, 3, 5021, 4);
    const Quote leg2 = MakeQuote(4990, 12, 4989, 5, 4991, 6);
    // The combination starts with values of its own, so a field that is left alone differs from a
    // computed one: only last moves, from 28 to 5020 - 4990 = 30.
    Quote comb = MakeQuote(28, 1, 27, 1, 29, 1);
    CombQuotSwitches sw;  // defaults: only the last price
    ASSERT_TRUE(sw.LastPrice && !sw.Volume && !sw.AskBid);
    EXPECT_TRUE(CombQuot::Derive(sw, leg1, leg2, comb));
    EXPECT_EQ(comb.LastPrice, 30);
    EXPECT_EQ(comb.BidPrice1, 27);
    EXPECT_EQ(comb.AskPrice1, 29);
    EXPECT_EQ(comb.Volume, 1);
}

TEST(CombQuot, EveryDerivedField) {
    const Quote leg1 = MakeQuote(5020, 10, 5019, 3, 5021, 4);
    const Quote leg2 = MakeQuote(4990, 12, 4989, 5, 4991, 6);
    Quote comb{};
    EXPECT_TRUE(CombQuot::Derive(All(), leg1, leg2, comb));
    EXPECT_EQ(comb.LastPrice, 30);
    // The spread can trade no more than its thinner leg: min(10, 12) = 10.
    EXPECT_EQ(comb.Volume, 10);
    // Buying the spread buys leg 1 at its ask and sells leg 2 at its bid, giving 32; the bid
    // crosses the other way and gives 28.
    EXPECT_EQ(comb.AskPrice1, 5021 - 4989);
    EXPECT_EQ(comb.AskVolume1, 4);  // min(leg 1 ask 4, leg 2 bid 5)
    EXPECT_EQ(comb.BidPrice1, 5019 - 4991);
    EXPECT_EQ(comb.BidVolume1, 3);  // min(leg 1 bid 3, leg 2 ask 6)
    // The limits cross as well: the lowest spread is 4920 - 5090 = -170 and the highest is 5120 -
    // 4890 = 230, so a derived price may be negative.
    EXPECT_EQ(comb.LowerLimitPrice, (5020 - 100) - (4990 + 100));
    EXPECT_EQ(comb.UpperLimitPrice, (5020 + 100) - (4990 - 100));
    EXPECT_EQ(comb.PreSettlementPrice, 30);
    EXPECT_EQ(comb.PreClosePrice, 30);
    EXPECT_EQ(comb.BidPrice2, 0);  // deeper levels are never derived
}

TEST(CombQuot, OperandWithoutValueGivesNoValue) {
    Quote leg1 = MakeQuote(5020, 7, 5019, 3, 5021, 4);
    Quote leg2 = MakeQuote(4990, kInvalidInt, kInvalidDouble, 5, 4991, 6);
    Quote comb{};
    CombQuot::Derive(All(), leg1, leg2, comb);
    EXPECT_EQ(comb.AskPrice1, kInvalidDouble);  // leg 2 bid has no value
    EXPECT_EQ(comb.BidPrice1, 5019 - 4991);     // still computed
    EXPECT_EQ(comb.Volume, kInvalidInt);        // 7 and no value
    leg1.LastPrice = -kInvalidDouble;           // either sign of the largest double
    CombQuot::Derive(All(), leg1, leg2, comb);
    // The result is the positive marker even though the operand carried the negative one.
    EXPECT_EQ(comb.LastPrice, kInvalidDouble);
}

TEST(CombQuot, UnchangedValuesReportNoChange) {
    const Quote leg1 = MakeQuote(5020, 10, 5019, 3, 5021, 4);
    const Quote leg2 = MakeQuote(4990, 12, 4989, 5, 4991, 6);
    Quote comb{};
    ASSERT_TRUE(CombQuot::Derive(All(), leg1, leg2, comb));
    // The second call runs on the output of the first, so each derived value equals what comb
    // already holds.
    EXPECT_FALSE(CombQuot::Derive(All(), leg1, leg2, comb));
    // A leg quote that only moves the time changes nothing derived.
    Quote later = leg1;
    std::strcpy(later.UpdateTime, "10:15:02");
    EXPECT_FALSE(CombQuot::Derive(All(), later, leg2, comb));
    // No-value stays no-value without counting as a change.
    Quote noBid = leg2;
    noBid.BidPrice1 = kInvalidDouble;
    // The ask goes from 32 to the no-value marker, which counts as a change once.
    EXPECT_TRUE(CombQuot::Derive(All(), leg1, noBid, comb));
    EXPECT_FALSE(CombQuot::Derive(All(), leg1, noBid, comb));
}

TEST(CombQuot, UpdateTimeMovesOnlyForward) {
    struct Case {
        const char* combTime;
        int32_t combMs;
        const char* legTime;
        int32_t legMs;
        const char* wantTime;
        int32_t wantMs;
    } cases[] = {
        {"10:15:00", 500, "10:15:01", 0, "10:15:01", 0},
        {"10:15:00", 500, "10:15:00", 200, "10:15:00", 500},
        {"10:15:00", 200, "10:15:00", 500, "10:15:00", 500},
        {"10:15:00", 500, "10:14:59", 900, "10:15:00", 500},
    };
    // Seconds and milliseconds count as one time: 10:15:01.000 replaces 10:15:00.500 despite its
    // smaller milliseconds, while 10:14:59.900 does not despite its larger ones.
    for (const Case& c : cases) {
        Quote comb{}, leg{};
        std::strcpy(comb.UpdateTime, c.combTime);
        comb.UpdateMillisec = c.combMs;
        std::strcpy(leg.UpdateTime, c.legTime);
        leg.UpdateMillisec = c.legMs;
        CombQuot::AdvanceUpdateTime(comb, leg);
        EXPECT_STREQ(comb.UpdateTime, c.wantTime) << c.legTime;
        EXPECT_EQ(comb.UpdateMillisec, c.wantMs) << c.legTime;
    }
}

TEST(CombQuot, AnyCalculation) {
    CombQuotSwitches sw;
    EXPECT_TRUE(sw.AnyCalculation());
    // The last price is the only calculation on by default, so clearing it leaves none.
    sw.LastPrice = false;
    EXPECT_FALSE(sw.AnyCalculation());
    sw.PreClosePrice = true;
    EXPECT_TRUE(sw.AnyCalculation());
}

}  // namespace
