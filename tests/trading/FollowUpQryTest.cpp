/*
 * Checks the registry that sends position, funds and detail queries some time after a trade or
 * another event. A test adds wants, moves a manual clock and calls DoFollowUpQry, which hands a
 * due query to the target only while the target's queue is empty. The fake target records each
 * query as a line of text, so kind, account, instrument and order can be compared as strings. The
 * registry has to be enabled with InitFollowUpQry before it accepts anything.
 */
#include "terminal/trading/FollowUpQry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/config/PlatformConfig.h"

namespace {

// Stands in for the proxy: records what was queued; like a real queue it is no longer empty
// once something was queued, until the test lets the queue send it.
class FakeTarget : public IFollowUpQryTarget {
public:
    bool IsQryQueueEmpty() override { return empty; }
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField& f, int id) override {
        return Add("pos", f.BrokerID, f.InvestorID, f.InstrumentID, id);
    }
    int ReqQryTradingAccount(CThostFtdcQryTradingAccountField& f, int id) override {
        return Add("funds", f.BrokerID, f.InvestorID, "", id);
    }
    int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField& f, int id) override {
        return Add("detail", f.BrokerID, f.InvestorID, f.InstrumentID, id);
    }
    int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField& f, int id) override {
        return Add("comb", f.BrokerID, f.InvestorID, f.CombInstrumentID, id);
    }
    // Clearing the empty flag here is what limits a sweep to one query until a test sets it again.
    // The texts are read as C strings, so the fields must arrive terminated.
    int Add(const char* kind, const char* b, const char* i, const char* inst, int id) {
        EXPECT_EQ(id, 0);
        queued.push_back(std::string(kind) + ":" + b + "/" + i + "/" + inst);
        empty = false;
        return 0;
    }
    bool empty = true;
    std::vector<std::string> queued;
};

struct FollowUpQryTest : ::testing::Test {
    void SetUp() override {
        PlatformConfig::ResetToBuiltIn();
        // The delay is in seconds, and the due times worked out in the tests rest on this 2.
        PlatformCfg::DelayBefReq = 2;
        reg.InitFollowUpQry();
    }
    void TearDown() override { PlatformConfig::ResetToBuiltIn(); }

    // Sweeps once per second for n seconds, the queue sending whatever was queued in between.
    void Run(int seconds) {
        // The clock moves after each sweep, so Run(n) started at second t sweeps at t to t + n - 1
        // and leaves the clock at t + n. Setting empty each time allows one query per second.
        for (int s = 0; s < seconds; ++s) {
            target.empty = true;
            reg.DoFollowUpQry(target);
            clock.Advance(1000);
        }
    }

    qm::ManualClock clock;
    // Members are built in the order they are declared and destroyed in reverse, so the clock
    // exists before this guard takes it and outlives it.
    qm::ScopedClock scoped{clock};
    CFollowUpQry reg;
    FakeTarget target;
};

} // namespace

TEST_F(FollowUpQryTest, TradeQueuesPositionFundsDetailsAfterDelay) {
    reg.AddFollowUpQryOnTrade("9999", "00001", "cu2501", false, 10);
    reg.DoFollowUpQry(target);
    clock.Advance(1000);
    reg.DoFollowUpQry(target);
    EXPECT_TRUE(target.queued.empty());  // before DelayBefReq
    clock.Advance(1000);
    // The trade came at second 0 and is due at 2. The sweeps run at seconds 2 to 6, so the three
    // queries leave at 2, 3 and 4, and the finished entry is then dropped.
    Run(5);
    EXPECT_EQ(target.queued, (std::vector<std::string>{"pos:9999/00001/cu2501", "funds:9999/00001/",
                                                       "detail:9999/00001/cu2501"}));
    EXPECT_TRUE(reg.GetEntries().empty());
}

TEST_F(FollowUpQryTest, OnlyWhileMainQueueIsEmpty) {
    reg.AddFollowUpQryOnTrade("b", "i", "a1", false, 0);
    clock.Advance(5000);
    target.empty = false;
    // The entry has been due since second 2, yet nothing is sent at second 5 because the queue is
    // busy; it stays registered and goes out later.
    reg.DoFollowUpQry(target);
    EXPECT_TRUE(target.queued.empty());
    // Two due entries: the first query fills the queue, the second entry waits.
    reg.AddFollowUpQryOnTrade("b", "i", "b1", false, 0);
    clock.Advance(5000);
    target.empty = true;
    reg.DoFollowUpQry(target);
    EXPECT_EQ(target.queued, (std::vector<std::string>{"pos:b/i/a1"}));
}

TEST_F(FollowUpQryTest, BurstOfTradesGivesOneSetAfterTheLast) {
    for (int t = 0; t < 3; ++t) {
        // Trades with the same key share one entry, and each restarts its delay: they fall at
        // seconds 0, 1 and 2, so the entry is due at 2 + 2 = 4.
        reg.AddFollowUpQryOnTrade("b", "i", "rb2510", false, 0);
        Run(1);
    }
    // The last trade was at second 2; nothing before second 4.
    EXPECT_TRUE(target.queued.empty());
    Run(1);
    EXPECT_TRUE(target.queued.empty());
    Run(1);
    EXPECT_EQ(target.queued.size(), 1u);
    Run(10);
    EXPECT_EQ(target.queued.size(), 3u);
}

TEST_F(FollowUpQryTest, DetailCountLimitAndCombinationFlag) {
    PlatformCfg::MaxRecordReqPositionDetail = 500;
    // A count equal to the limit already suppresses the detail query: 500 against 500 gives
    // position and funds only.
    reg.AddFollowUpQryOnTrade("b", "i", "many", false, 500);
    reg.AddFollowUpQryOnTrade("b", "i", "spread", true, 0);
    Run(20);
    // Funds are asked for once per entry, not once per account, hence the two equal lines. Both
    // sides are sorted because the way the entries interleave is not part of this check.
    std::vector<std::string> want = {"pos:b/i/many", "pos:b/i/spread", "funds:b/i/", "funds:b/i/",
                                     "detail:b/i/spread", "comb:b/i/spread"};
    std::sort(want.begin(), want.end());
    std::sort(target.queued.begin(), target.queued.end());
    EXPECT_EQ(target.queued, want);
}

TEST_F(FollowUpQryTest, FundsDelayOfFourSeconds) {
    reg.AddFollowUpFundQry("b", "i", 4);
    Run(6);  // seconds 0..5: due 4 + DelayBefReq 2 = 6
    EXPECT_TRUE(target.queued.empty());
    Run(1);
    EXPECT_EQ(target.queued, (std::vector<std::string>{"funds:b/i/"}));

    target.queued.clear();
    reg.AddFollowUpFundQry("b", "i", 0);  // option trade cost: DelayBefReq only
    // The clock stands at 7 after the runs above, so the query is due at 9: the sweeps at 7 and 8
    // send nothing and the next one does.
    Run(2);
    EXPECT_TRUE(target.queued.empty());
    Run(1);
    EXPECT_EQ(target.queued.size(), 1u);
}

TEST_F(FollowUpQryTest, ModePutsOneQueryFirst) {
    struct Case { int mode; const char* first; };
    for (const Case& c : {Case{1, "pos"}, Case{2, "detail"}, Case{3, "comb"}}) {
        CFollowUpQry r;
        r.InitFollowUpQry();
        EXPECT_EQ(r.SetFollowUpQryMode(c.mode), c.mode);
        FakeTarget t;
        // The combination flag makes the entry want all the kinds of query, so any mode has its
        // query available. The queue fills after one, which makes the single recorded line the one
        // the mode put first.
        r.AddFollowUpQryOnTrade("b", "i", "x", true, 0);
        clock.Advance(3000);
        r.DoFollowUpQry(t);
        ASSERT_EQ(t.queued.size(), 1u);
        EXPECT_EQ(t.queued[0].substr(0, t.queued[0].find(':')), c.first) << c.mode;
    }
    // Other modes and a disabled registry leave the mode as it was.
    reg.SetFollowUpQryMode(2);
    reg.SetFollowUpQryMode(7);
    EXPECT_EQ(reg.GetFollowUpQryMode(), 2);
    CFollowUpQry off;
    off.SetFollowUpQryMode(3);
    // This registry was not initialised, so the request for mode 3 is ignored and the mode stays
    // at its default of 1.
    EXPECT_EQ(off.GetFollowUpQryMode(), 1);
}

TEST_F(FollowUpQryTest, ExecOrderKeepsWaitingTradeWants) {
    reg.AddFollowUpQryOnTrade("b", "i", "x", true, 7);
    // The second event merges into the waiting entry of the same key; replacing that entry would
    // lose the detail wants and the count of 7.
    reg.AddFollowUpQryOnExecOrder("b", "i", "x");
    auto e = reg.GetEntries().begin()->second;
    EXPECT_EQ(e.WantDetail, 1);
    EXPECT_EQ(e.WantCombDetail, 1);
    EXPECT_EQ(e.DetailCount, 7);
    reg.AddFollowUpQryOnExecOrder("b", "i", "y");
    auto y = reg.GetEntries().at(CFollowUpQry::Key{"b", "i", "y"});
    EXPECT_EQ(y.WantPosition + y.WantFunds, 2);
    EXPECT_EQ(y.WantDetail + y.WantCombDetail, 0);
}

TEST_F(FollowUpQryTest, EachAccountHasItsOwnRegistry) {
    CFollowUpQry other;
    other.InitFollowUpQry();
    FakeTarget otherTarget;
    reg.AddFollowUpQryOnTrade("b", "acc1", "x", false, 0);
    other.AddFollowUpQryOnTrade("b", "acc2", "x", false, 0);
    clock.Advance(3000);
    reg.DoFollowUpQry(target);
    EXPECT_EQ(target.queued, (std::vector<std::string>{"pos:b/acc1/x"}));
    // One account's queue going away does not stop the other's.
    reg.UninitFollowUpQry();
    // An add after UninitFollowUpQry is ignored, which the count of 0 at the end confirms.
    reg.AddFollowUpQryOnTrade("b", "acc1", "z", false, 0);
    other.DoFollowUpQry(otherTarget);
    EXPECT_EQ(otherTarget.queued, (std::vector<std::string>{"pos:b/acc2/x"}));
    EXPECT_EQ(reg.GetEntries().count(CFollowUpQry::Key{"b", "acc1", "z"}), 0u);
}

TEST_F(FollowUpQryTest, IgnoredAddsAndLongTexts) {
    reg.AddFollowUpQryOnTrade("b", "i", "", false, 0);
    reg.AddFollowUpQryOnExecOrder("b", "i", "");
    EXPECT_TRUE(reg.GetEntries().empty());
    std::string longId(40, 'X');
    reg.AddFollowUpQryOnTrade("BROKER-ID-TOO-LONG", "INVESTOR-ID-TOO-LONG", longId, false, 0);
    clock.Advance(3000);
    reg.DoFollowUpQry(target);
    ASSERT_EQ(target.queued.size(), 1u);
    // Each text is cut to its field, less the terminator: 10 characters for the broker, 12 for the
    // investor and 30 for the instrument.
    EXPECT_EQ(target.queued[0], "pos:BROKER-ID-/INVESTOR-ID-/" + std::string(30, 'X'));
}
