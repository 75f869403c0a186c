// The front's engine on the shipped day: the money of fills, to the cent.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ctp/front/Engine.h"

using namespace qm::ctpfront;

namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FrontData d;
        std::string err;
        ASSERT_TRUE(LoadFrontData("ctpdata", d, err)) << err;
        engine = std::make_unique<Engine>(std::move(d));
        account = engine->Data().FindAccount("9999", "880001");
        ASSERT_GE(account, 0);
        engine->Confirm(account, "20250612", "08:00:00");
    }
    void SetBook(const std::string& id, double bid, double ask)
    {
        std::vector<EngineEvent> ev;
        engine->SetQuote(*engine->Data().FindInstrument(id), bid, 100, ask, 100, ev);
    }
    // A limit order at the book's far side, filled at once; returns the error id.
    int Fill(const std::string& id, char dir, char offset, int volume)
    {
        const qm::ctpfront::Quote& q = engine->Data().FindInstrument(id)->quote;
        int err = Place(id, dir, offset, volume, dir == '0' ? q.ask[0] : q.bid[0]);
        if (err == 0) {
            EXPECT_EQ('0', engine->Orders().back().status);
        }
        return err;
    }
    int Place(const std::string& id, char dir, char offset, int volume, double price)
    {
        OrderInput in;
        in.instrument = id;
        in.orderRef = std::to_string(++ref);
        in.direction = dir;
        in.offset = offset;
        in.limitPrice = price;
        in.volume = volume;
        in.frontId = 1;
        in.sessionId = 1;
        std::vector<EngineEvent> ev;
        int idx = -1;
        return engine->Insert(account, in, idx, ev);
    }
    std::unique_ptr<Engine> engine;
    int account = -1;
    int ref = 0;
};

// Closes are charged at the close-today ratios for lots opened today: on SHFE and INE the
// lots closed today; on DCE, CZCE and CFFEX as many lots as were opened today and not yet
// charged so, even where the oldest (yesterday's) lots are the ones closed.
TEST_F(EngineTest, CloseTodayRatiosFollowEachExchangesRule)
{
    struct Step {
        char dir, offset;
        int volume;
    };
    struct Case {
        const char* instrument;
        double bid, ask;
        std::vector<Step> steps;
        double commission;
    };
    const double ifOpen = 2 * 3850.2 * 300 * 2.3e-5;
    const std::vector<Case> cases = {
        // CFFEX with one lot from yesterday: open 2, close 1 (yesterday's lot, charged as a day
        // trade), close 2 (one more day trade, one plain close).
        {"IF2507", 3850.0, 3850.2, {{'0', '0', 2}, {'1', '1', 1}, {'1', '1', 2}},
         ifOpen + 3850.0 * 300 * 0.00023 + (3850.0 * 300 * 0.00023 + 3850.0 * 300 * 2.3e-5)},
        // CZCE without yesterday's lots: 2 a lot to open and close, 6 to close today.
        {"MA509", 2397, 2398, {{'0', '0', 2}, {'1', '1', 1}}, 2 * 2.0 + 6.0},
        // A sell opened and bought back: the same per lot on the short side.
        {"MA509", 2397, 2398, {{'1', '0', 3}, {'0', '1', 3}}, 3 * 2.0 + 3 * 6.0},
        // SHFE with 2 short from yesterday: close today free, a plain close takes yesterday's lot.
        {"cu2508", 78300, 78310, {{'1', '0', 1}, {'0', '3', 1}, {'0', '1', 1}},
         78300 * 5 * 5e-05 + 0 + 78310 * 5 * 5e-05},
    };
    for (const auto& c : cases) {
        SetUp();
        SetBook(c.instrument, c.bid, c.ask);
        double before = engine->AccountFunds(account).commission;
        for (const auto& s : c.steps)
            ASSERT_EQ(0, Fill(c.instrument, s.dir, s.offset, s.volume)) << c.instrument;
        EXPECT_NEAR(c.commission, engine->AccountFunds(account).commission - before, 1e-6) << c.instrument;
    }
}

// Positions are valued at the last price once the instrument has traded today, before that
// at the pre-settlement price (a quote's last price alone is no trade).
TEST_F(EngineTest, PositionProfitWaitsForTheDaysFirstTrade)
{
    SetBook("rb2510", 3150, 3151);  // 880001: rb2510 long 5 and short 2 from yesterday, pre-settlement 3140
    EXPECT_DOUBLE_EQ(3151, engine->Data().FindInstrument("rb2510")->quote.last);
    Funds before = engine->AccountFunds(account);
    EXPECT_NEAR(0, before.positionProfit, 1e-6);
    engine->Data().FindInstrument("rb2510")->quote.volume = 10;
    Funds traded = engine->AccountFunds(account);
    EXPECT_NEAR((5 - 2) * (3151 - 3140) * 10, traded.positionProfit, 1e-6);
    // The floating profit is in the balance but not available.
    EXPECT_NEAR(before.balance + traded.positionProfit, traded.balance, 1e-6);
    EXPECT_NEAR(before.available, traded.available, 1e-6);
}

// What may be withdrawn never passes what is available: at rest, with a floating profit (not
// available) and with a floating loss deeper than the free funds.
TEST_F(EngineTest, WithdrawQuotaNeverAboveAvailable)
{
    const struct {
        const char* what;
        double bid, ask;
    } cases[] = {{"pre-settlement", 3140, 3141}, {"profit", 3400, 3401}, {"loss past the funds", 100, 101}};
    SetBook("rb2510", 3150, 3151);
    ASSERT_EQ(0, Fill("rb2510", '0', '0', 100));
    engine->Data().FindInstrument("rb2510")->quote.volume = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetBook("rb2510", c.bid, c.ask);
        engine->Data().FindInstrument("rb2510")->quote.volume = 10;
        const Funds f = engine->AccountFunds(account);
        EXPECT_LE(f.withdrawQuota, f.available);
    }
}

// A short option is margined on its pre-settlement premium (royalty price type '1'), so the
// trade-cost answer's FixedMargin plus that premium is the margin whatever the option trades at.
TEST_F(EngineTest, ShortOptionMarginFollowsThePreSettlementPremium)
{
    const char* call = "m2509-C-2900";  // pre-settlement 95.5, multiplier 10
    const Instrument& ins = *engine->Data().FindInstrument(call);
    double perLot = engine->OptionMarginPerLot(ins);
    SetBook(call, 120, 121);
    double before = engine->AccountFunds(account).currMargin;
    ASSERT_EQ(0, Fill(call, '1', '0', 2));
    EXPECT_DOUBLE_EQ(perLot, engine->OptionMarginPerLot(ins));
    EXPECT_NEAR(2 * perLot, engine->AccountFunds(account).currMargin - before, 1e-6);
    SetBook(call, 150, 151);
    EXPECT_NEAR(2 * perLot, engine->AccountFunds(account).currMargin - before, 1e-6);
}

// DCE closes the oldest lots first, also when a resting close holds them: the fill of a
// later close takes yesterday's lots and the resting one is left with today's.
TEST_F(EngineTest, PlainClosesTakeTheOldestLotsWhicheverOrderHeldThem)
{
    // 880001: m2509 long 10 from yesterday, pre-settlement 2960, margin 0.09, multiplier 10.
    ASSERT_EQ(0, Place("m2509", '1', '1', 10, 3000));  // rests, holding the 10 lots
    SetBook("m2509", 2950, 2951);
    ASSERT_EQ(0, Fill("m2509", '0', '0', 2));  // today's 2 at 2951
    ASSERT_EQ(0, Fill("m2509", '1', '1', 2));  // at 2950: yesterday's 2
    const Position& p = engine->Accounts()[static_cast<size_t>(account)].positions.at(Engine::PositionKey("m2509", '2', '1'));
    EXPECT_EQ(8, p.Yd());
    EXPECT_EQ(2, p.Td());
    EXPECT_NEAR((2950 - 2960) * 2 * 10, p.closeProfitByDate, 1e-6);
    EXPECT_NEAR((8 * 2960 + 2 * 2951) * 10 * 0.09, engine->Figures(p).margin, 1e-6);
    EXPECT_EQ(8, p.frozenYd);
    EXPECT_EQ(2, p.frozenTd);
    SetBook("m2509", 3000, 3001);  // the resting close fills
    EXPECT_EQ(0, p.Total());
    EXPECT_EQ(0, p.frozenYd);
    EXPECT_EQ(0, p.frozenTd);
    EXPECT_NEAR((2950 - 2960) * 2 * 10 + (3000 - 2960) * 8 * 10 + (3000 - 2951) * 2 * 10, p.closeProfitByDate, 1e-6);
}

// An option's result is in its premiums: no close or position profit, in the account or the position.
TEST_F(EngineTest, OptionsBookTheirResultAsPremium)
{
    const char* call = "m2509-C-2900";  // multiplier 10
    SetBook(call, 100, 101);
    ASSERT_EQ(0, Fill(call, '0', '0', 2));
    SetBook(call, 110, 111);
    engine->Data().FindInstrument(call)->quote.volume = 5;
    ASSERT_EQ(0, Fill(call, '1', '1', 1));
    Funds f = engine->AccountFunds(account);
    EXPECT_NEAR(-2 * 101 * 10 + 110 * 10, f.cashIn, 1e-6);
    EXPECT_NEAR(0, f.closeProfit, 1e-6);
    EXPECT_NEAR(0, f.positionProfit, 1e-6);
    const Position& p = engine->Accounts()[static_cast<size_t>(account)].positions.at(Engine::PositionKey(call, '2', '1'));
    EXPECT_EQ(1, p.Total());
    EXPECT_DOUBLE_EQ(0, p.closeProfitByDate);
    EXPECT_DOUBLE_EQ(0, p.closeProfitByTrade);
    EXPECT_DOUBLE_EQ(0, engine->Figures(p).positionProfit);
}

// Resting closes freeze the commission they will cost, at their limit price.
TEST_F(EngineTest, RestingClosesFreezeTheirCommission)
{
    struct Case {
        const char* instrument;
        char dir, offset;
        int volume;
        double price, frozen;
    };
    const Case cases[] = {
        {"rb2510", '1', '1', 2, 3200, 2 * 3200 * 10 * 0.0001},
        {"m2509", '1', '4', 4, 3000, 4 * 1.5},
        // CFFEX takes a close-today order as a plain close: the close ratios.
        {"IF2507", '1', '3', 1, 3900, 3900 * 300 * 2.3e-5},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_EQ(0, Place(c.instrument, c.dir, c.offset, c.volume, c.price)) << c.instrument;
        ASSERT_EQ('3', engine->Orders().back().status) << c.instrument;
        Funds f = engine->AccountFunds(account);
        EXPECT_NEAR(c.frozen, f.frozenCommission, 1e-6) << c.instrument;
        EXPECT_DOUBLE_EQ(0, f.frozenMargin) << c.instrument;
    }
}

} // namespace
