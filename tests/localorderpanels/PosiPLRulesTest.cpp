// The leg rules of the position stop-profit/stop-loss dialogs: the checks in their order, the
// triggers from a basis, the watched price, the tick stepping of the fields and the log text.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/PosiPLRules.h"
#include "terminal/trading/PlatformStru.h"

using namespace posipl;

namespace {

// Zeroes the whole record first, so prices not given read as 0. The default band of 95 to 120 lies
// around the basis 100 that the cases use.
PlatformStru_DepthMarketData Quote(double last, double bid, double ask, double up = 120, double down = 95)
{
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    q.LastPrice = last;
    q.BidPrice1 = bid;
    q.AskPrice1 = ask;
    q.UpperLimitPrice = up;
    q.LowerLimitPrice = down;
    return q;
}

} // namespace

// Runs CheckLegs over a table and compares the key of the first refusal, null meaning accepted.
// Rows with several faults pin the order: the first has a negative stop-loss and values off the
// tick, yet the refusal is that no leg is wanted.
TEST(PosiPLRules, ChecksInTheirOrder)
{
    // Add-dialog legs (distances) of a long position with basis 100 unless a case says otherwise.
    const struct {
        const char* name;
        bool isLong, doLose, doGain;
        // The stop-loss and take-profit are distances from the basis, not prices. They are checked
        // against the tick even when their leg is unticked, as the row with an unticked stop-loss
        // of 1.1 on tick 0.2 shows.
        double lose, gain, offset, tick;
        // 1 watches the last price; 2 watches the bid for a long position and the ask for a short
        // one.
        int type;
        PlatformStru_DepthMarketData quote;
        const char* expected;
    } cases[] = {
        {"nothing wanted, bad values", true, false, false, -1, 1.1, 0.3, 0.2, 1, Quote(100, 100, 100), "OIP_SOPPO"},
        {"stop-loss not above 0", true, true, true, 0, 2, 0, 1, 1, Quote(100, 100, 100), "OIP_STEOPPRCBIGZERO"},
        {"take-profit not above 0", true, true, true, 2, -1, 0, 1, 1, Quote(100, 100, 100), "OIP_PRCDELTABIGZERO"},
        {"tick 0.2, 1.0 passes", true, true, false, 1.0, 0, 0, 0.2, 1, Quote(100, 100, 100), nullptr},
        {"tick 0.2, 1.1 refused", true, true, false, 1.1, 0, 0, 0.2, 1, Quote(100, 100, 100), "CHECKSUM_PRICE_LOSE"},
        {"unticked stop-loss off the tick", true, false, true, 1.1, 1.0, 0, 0.2, 1, Quote(100, 100, 100),
         "CHECKSUM_PRICE_LOSE"},
        {"take-profit off the tick", true, true, true, 1.0, 1.1, 0, 0.2, 1, Quote(100, 100, 100), "CHECKSUM_PRICE_GAIN"},
        {"offset off the tick", true, true, true, 1.0, 1.0, 0.3, 0.2, 1, Quote(100, 100, 100),
         "CHECKSUM_PRICE_CLOSEREVERSE"},
        {"long stop-loss at the limit-down", true, true, false, 5, 0, 0, 1, 1, Quote(100, 100, 100, 120, 95),
         "PosiPLADD_HasLoseOverMsg"},
        {"long stop-loss inside the band", true, true, false, 4, 0, 0, 1, 1, Quote(100, 100, 100, 120, 95), nullptr},
        {"long take-profit at the limit-up", true, false, true, 0, 20, 0, 1, 1, Quote(100, 100, 100, 120, 95),
         "PosiPLADD_HasGainOverMsg"},
        {"short stop-loss at the limit-up", false, true, false, 20, 0, 0, 1, 1, Quote(100, 100, 100, 120, 80),
         "PosiPLADD_HasLoseOverMsg"},
        {"short take-profit at the limit-down", false, false, true, 0, 20, 0, 1, 1, Quote(100, 100, 100, 120, 80),
         "PosiPLADD_HasGainOverMsg"},
        {"long take-profit reached by the bid", true, false, true, 0, 3, 0, 1, 2, Quote(100, 103, 104),
         "PosiPLADD_HasTriggerMsg"},
        {"no bid: not triggered", true, false, true, 0, 3, 0, 1, 2, Quote(100, DBL_MAX, 104), nullptr},
        {"long stop-loss reached by the last price", true, true, false, 2, 0, 0, 1, 1, Quote(98, 100, 100),
         "PosiPLADD_HasTriggerMsg"},
        {"short stop-loss reached by the ask", false, true, false, 2, 0, 0, 1, 2, Quote(100, 100, 102, 120, 80),
         "PosiPLADD_HasTriggerMsg"},
        {"no quote: nothing to compare with", false, true, true, 2, 2, 0, 1, 1, Quote(0, 0, 0, 0, 0), nullptr},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so nothing carries over from the row before.
        Legs legs;
        legs.isLong = c.isLong;
        legs.doLose = c.doLose;
        legs.doGain = c.doGain;
        legs.loseValue = c.lose;
        legs.gainValue = c.gain;
        legs.priceOffset = c.offset;
        legs.triggerType = c.type;
        double lose = 0, gain = 0;
        // Turns the distances into prices for the band and trigger checks, where touching counts.
        // Long with stop-loss 5 gives 95, equal to the limit-down, and is refused; 4 gives 96 and
        // passes. Long with take-profit 3 gives 103, which a bid of 103 already reaches. A bid of
        // DBL_MAX means no price and triggers nothing, and a quote of zeros skips both checks.
        TriggersFromBasis(c.isLong, 100, c.lose, c.gain, lose, gain);
        const char* got = CheckLegs(legs, lose, gain, c.tick, c.quote);
        // EXPECT_STREQ accepts null on both sides and fails when only one is null, so it serves
        // accepted and refused cases alike.
        EXPECT_STREQ(c.expected, got) << c.name;
    }
}

TEST(PosiPLRules, TriggersAndWatchedPrices)
{
    // Both are output parameters. The stop-loss lies on the losing side, below the basis for a
    // long position and above it for a short one; the take-profit lies opposite.
    double lose = 0, gain = 0;
    TriggersFromBasis(true, 100, 4, 6, lose, gain);
    EXPECT_EQ(96, lose);
    EXPECT_EQ(106, gain);
    TriggersFromBasis(false, 100, 4, 6, lose, gain);
    EXPECT_EQ(104, lose);
    EXPECT_EQ(94, gain);
    // Three different prices, so that picking the wrong one shows.
    const PlatformStru_DepthMarketData q = Quote(100, 99, 101);
    EXPECT_EQ(100, WatchedPrice(q, 1, true));
    EXPECT_EQ(99, WatchedPrice(q, 2, true));
    EXPECT_EQ(101, WatchedPrice(q, 2, false));
}

TEST(PosiPLRules, FieldsStepByTheTickWithinTheBand)
{
    // A value between ticks goes to the next tick in the direction of the step: 1.05 up by 0.1
    // gives 1.1, not 1.15. A band of 0 and 0 means no limits, so -0.05 steps down to -0.1, but
    // with 25 and 0 it stops at 0. Likewise 24.9 + 0.2 would be 25.1 and is held at 25. A tick of
    // 0 leaves the value alone.
    const struct {
        double value, tick;
        bool up;
        double upper, lower, expected;
    } cases[] = {
        {1.05, 0.1, true, 0, 0, 1.1}, {1.1, 0.1, true, 0, 0, 1.2},   {-0.05, 0.1, false, 0, 0, -0.1},
        {-0.05, 0.1, false, 25, 0, 0}, {24.9, 0.2, true, 25, 0, 25}, {3.3, 0.0, true, 0, 0, 3.3},
        {3.0, 0.2, false, 0, 0, 2.8},
    };
    // Compared with a tolerance, since steps such as 0.1 have no exact binary form.
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, StepField(c.value, c.tick, c.up, c.upper, c.lower), 1e-9)
            << c.value << " " << c.tick << " " << c.up;
}

TEST(PosiPLRules, LogTextOfTheLegs)
{
    // The take-profit is left unticked although its text is set: the log has to say it was not
    // chosen and leave out the 6.
    LogTexts t;
    t.doLose = true;
    t.loseText = "4";
    t.gainText = "6";
    t.triggerTypeText = "最新价";
    t.closeModeText = "限价";
    t.offsetText = "0";
    EXPECT_EQ("止盈止损参数：\n选择止损，止损偏移=[4],\t 未选择止盈,\t 价格类型=[最新价],\t 平仓方式=[限价],\t 反向加减=[0],\t \r\n",
              LegsLogText(t));
    // The server part is written only once this is set; the exact comparison above shows that it
    // is absent by default.
    t.runInServer = 1;
    EXPECT_NE(std::string::npos, LegsLogText(t).find("是否在服务器上运行=[是]"));
}

TEST(PosiPLRules, EveryRefusalHasItsText)
{
    // The same keys that the table of ChecksInTheirOrder expects from CheckLegs; a new refusal
    // needs its key here too.
    for (const char* key : {"OIP_SOPPO", "OIP_STEOPPRCBIGZERO", "OIP_PRCDELTABIGZERO", "CHECKSUM_PRICE_LOSE",
                            "CHECKSUM_PRICE_GAIN", "CHECKSUM_PRICE_CLOSEREVERSE", "PosiPLADD_HasLoseOverMsg",
                            "PosiPLADD_HasGainOverMsg", "PosiPLADD_HasTriggerMsg"})
        EXPECT_NE(key, CfgMgr::GetInstance()->GetText(key)) << key;
}
