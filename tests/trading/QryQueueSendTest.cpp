// What SendQryCmd picks and sends, called by the test while the queue thread stands still:
// the trade state is ready but the clock never moves past its 1200 ms, so the thread never sends.
#include "tests/trading/QryTestFixture.h"

namespace {

using namespace qrytest;

class QryQueueSend : public QryQueueFixture {
protected:
    void SetUp() override {
        QryQueueFixture::SetUp();
        // Needs the bridge from the base SetUp. State 6 is the ready state, stamped with the
        // current test time; as the clock is not moved afterwards, SendQryCmd is called by the
        // test alone.
        bridge.SetState(6);
    }
    // Sends until nothing is left; the answer of each send is taken as complete.
    std::vector<SentQry> Drain(int maxAttempts = 100) {
        // The bound ends the loop when a query is refused again and again and stays at the head of
        // its queue.
        for (int i = 0; i < maxAttempts; ++i) {
            int result = 0;
            const bool sent = queue->SendQryCmd(result);
            // Reset after refused sends too, because a refusal leaves the mark set.
            bridge.flags.m_bInQry = false;
            // -999 means there was nothing to send. Other failures, such as a scripted -3, go
            // round again and so exercise the retry.
            if (!sent && result == -999) break;
        }
        // The list covers the whole test, not only this call: a second Drain that sends nothing
        // returns the same size as the first.
        return bridge.api.Sent();
    }
    // Answers every rate query by storing the rate, except the listed "C:<id>" / "M:<id>".
    void AnswerRates(std::set<std::string> withoutRate = {}) {
        // The exception set is captured by value because the hook outlives this call. The rate is
        // stored while the request is still inside the API call, so it is present before
        // SendQryCmd returns.
        bridge.api.onQuery = [this, withoutRate](const SentQry& q) {
            // "Comm" matches both the futures and the option commission requests; "Margin" and
            // "TradeCost" mark their margin counterparts.
            const bool comm = q.name.find("Comm") != std::string::npos;
            const bool rate = comm || q.name.find("Margin") != std::string::npos ||
                              q.name.find("TradeCost") != std::string::npos;
            // Account-wide queries carry no instrument and store nothing. With "C:cu2501" listed,
            // the commission of cu2501 stays missing while its margin is stored.
            if (rate && !q.instrument.empty() && !withoutRate.count((comm ? "C:" : "M:") + q.instrument))
                bridge.dc.StoreRate(comm, q.instrument);
            return 0;
        };
    }
    static std::vector<std::string> Describe(const std::vector<SentQry>& sent) {
        std::vector<std::string> out;
        // An account-wide query is described by its name alone, without a trailing space, so it
        // differs from one for an instrument.
        for (const auto& s : sent) out.push_back(s.name + (s.instrument.empty() ? "" : " " + s.instrument));
        return out;
    }
    void QueueCommission(const char* id) {
        CThostFtdcQryInstrumentCommissionRateField q{};
        std::strcpy(q.InstrumentID, id);
        // A failed ASSERT leaves only this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_EQ(queue->ReqQryInstrumentCommissionRate(&q, 0), CQryQueue::kQueued);
    }
    void QueueMargin(const char* id) {
        CThostFtdcQryInstrumentMarginRateField q{};
        std::strcpy(q.InstrumentID, id);
        q.HedgeFlag = '1';
        ASSERT_EQ(queue->ReqQryInstrumentMarginRate(&q, 0), CQryQueue::kQueued);
    }
    // Queues seven requests: the six kinds that have a clear bit, and a notice query that no bit
    // covers and that must survive each combination. The order matches kClearable.
    void QueueSixClearable() {
        CThostFtdcQryTradingAccountField a{};
        CThostFtdcQryTradeField t{};
        CThostFtdcQryOrderField o{};
        CThostFtdcQryInvestorPositionDetailField d{};
        CThostFtdcQryInvestorPositionField p{};
        CThostFtdcQryInvestorPositionCombineDetailField c{};
        CThostFtdcQryNoticeField n{};
        queue->ReqQryTradingAccount(&a, 1);
        queue->ReqQryTrade(&t, 2);
        queue->ReqQryOrder(&o, 3);
        queue->ReqQryInvestorPositionDetail(&d, 4);
        queue->ReqQryInvestorPosition(&p, 5);
        queue->ReqQryInvestorPositionCombineDetail(&c, 6);
        queue->ReqQryNotice(&n, 7);
    }
};

// Listed in the order QueueSixClearable adds them, so the indexes in ClearCase::left name both a
// kind and its place in the queue.
const std::vector<std::string> kClearable = {
    "ReqQryTradingAccount",   "ReqQryTrade",
    "ReqQryOrder",            "ReqQryInvestorPositionDetail",
    "ReqQryInvestorPosition", "ReqQryInvestorPositionCombineDetail",
    "ReqQryNotice"};

struct ClearCase {
    int flags;
    std::vector<int> left;  // indexes into kClearable
};

class QryQueueClearBits : public QryQueueSend, public ::testing::WithParamInterface<ClearCase> {};

// Comparing the ordered list also proves that cancelling does not reorder the rest. Flags 2 | 4
// take out indexes 1 and 2, so the account query goes first and position details follow directly.
TEST_P(QryQueueClearBits, CancelsOnlyTheKindsOfTheSetBits) {
    QueueSixClearable();
    queue->ClearReqInQryQueue(GetParam().flags);
    std::vector<std::string> left;
    for (int i : GetParam().left) left.push_back(kClearable[i]);
    EXPECT_EQ(Describe(Drain()), left);
}

INSTANTIATE_TEST_SUITE_P(Bits, QryQueueClearBits,
                         ::testing::Values(ClearCase{0, {0, 1, 2, 3, 4, 5, 6}},
                                           ClearCase{1, {1, 2, 3, 4, 5, 6}},       // trading account
                                           ClearCase{2 | 4, {0, 3, 4, 5, 6}},      // trades, orders
                                           ClearCase{8, {0, 1, 2, 4, 5, 6}},       // position details
                                           ClearCase{16 | 32, {0, 1, 2, 3, 6}},    // positions, comb details
                                           ClearCase{63, {6}},
                                           ClearCase{64 | 128 | 1024, {0, 1, 2, 3, 4, 5, 6}}));  // ignored

// A query that was already sent is no longer in the main queue, so clearing its kind there is not
// enough: an error answer would bring its copy back through the retry queue.
TEST_F(QryQueueSend, CancelledInFlightCopyIsDroppedFromTheRetryQueue) {
    CThostFtdcQryOrderField o{};
    CThostFtdcQryNoticeField n{};
    queue->ReqQryOrder(&o, 1);
    queue->ReqQryNotice(&n, 2);
    int result = 0;
    ASSERT_TRUE(queue->SendQryCmd(result));
    // Issued while the order query is in flight, before the error arrives; that order of events is
    // what the test is about.
    queue->ClearReqInQryQueue(QryClear_Order);
    CThostFtdcRspInfoField e{};
    e.ErrorID = 90;
    bridge.flags.OnRspError(&e);
    EXPECT_FALSE(queue->IsQryTime());  // moves the in-flight copy to the retry queue
    EXPECT_FALSE(bridge.flags.m_bInQry.load());
    // The error-90 line is always written, in GBK.
    const std::string log = ReadDailyLog();
    EXPECT_NE(log.find("ErrorID=[90]"), std::string::npos);
    EXPECT_NE(log.find("\xC9\xE8\xD6\xC3\xD6\xD8\xB2\xE9"), std::string::npos);  // GBK of 设置重查
    // The notice goes out next. Had the order copy been kept for a retry, the sent list would show
    // ReqQryOrder twice.
    ASSERT_TRUE(queue->SendQryCmd(result));
    EXPECT_EQ(Describe(bridge.api.Sent()), (std::vector<std::string>{"ReqQryOrder", "ReqQryNotice"}));
}

TEST_F(QryQueueSend, EnqueueReportsLostQueries) {
    EXPECT_EQ(queue->ReqQryTrade(nullptr, 1), CQryQueue::kNoQueue);
    CThostFtdcReqQueryAccountField big{};
    int queued = 0, result = CQryQueue::kQueued;
    // The second condition ends the loop should the queue never report that it is full. Nothing is
    // taken out meanwhile, since the queue thread is not sending.
    while (result == CQryQueue::kQueued && queued < 100000) {
        result = queue->ReqQueryBankAccountMoneyByFuture(&big, queued);
        if (result == CQryQueue::kQueued) ++queued;
    }
    EXPECT_EQ(result, CQryQueue::kQueueFull);
    // 20000 packages of 720 bytes come to 14.4 MB, so the bound leaves more than 5 MB for what the
    // queue stores beside them.
    EXPECT_GT(queued, 20000);  // 20 MB of 720-byte packages
}

TEST_F(QryQueueSend, EmptyReportOnlyCoversTheMainQueue) {
    QueueCommission("rb2501");
    // The rate query is waiting in a queue of its own, so the report still says empty; only the
    // notice changes it.
    EXPECT_TRUE(queue->IsQryQueueEmpty());
    CThostFtdcQryNoticeField n{};
    queue->ReqQryNotice(&n, 1);
    EXPECT_FALSE(queue->IsQryQueueEmpty());
}

TEST_F(QryQueueSend, BrokerTradingParamsUseTheStoredLoginAnswer) {
    ASSERT_EQ(queue->ReqQryBrokerTradingParams(42), CQryQueue::kQueued);
    auto sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "ReqQryBrokerTradingParams");
    EXPECT_EQ(sent[0].reqId, 42);
    auto* rec = reinterpret_cast<const CThostFtdcQryBrokerTradingParamsField*>(sent[0].rec.data());
    // Broker and investor come from the data center's GetLoginBrokerUser; the bridge's own ids
    // would have given 8888 and inv001.
    EXPECT_STREQ(rec->BrokerID, "9999");
    EXPECT_STREQ(rec->InvestorID, "loginuser");
}

TEST_F(QryQueueSend, RateQueueAdmission) {
    bridge.dc.AddInstrument("SP rb2501&rb2505", '3', "SP");
    bridge.dc.AddInstrument("rb2501", '1', "rb");
    bridge.dc.AddInstrument("cu2501", '1', "cu");
    bridge.dc.AddInstrument("au2506", '1', "au");
    // GetMarginRate now gives 123456789 for cu2501, so its margin request must be dropped although
    // no rate is stored.
    bridge.dc.marginStopped.insert("cu2501");
    bridge.dc.ratesPending = false;  // no walk: only the rate queue speaks

    QueueCommission("SP rb2501&rb2505");  // neither futures nor option: dropped, not stuck at the head
    // Five equal requests lead to one query. No hook stores a rate in this test, so the repeats
    // are not dropped because a rate was found.
    for (int i = 0; i < 5; ++i) QueueCommission("rb2501");
    QueueMargin("cu2501");   // the store has stopped asking
    QueueMargin("xx9999");   // unknown instrument
    QueueCommission("");     // no instrument
    QueueMargin("au2506");

    // Before the initial query has succeeded nothing of it goes out.
    EXPECT_TRUE(Drain().empty());
    // The empty drain before this did not discard the requests: the two valid ones go out now, in
    // the order they were queued.
    bridge.dc.SetInitQrySucc(true);
    EXPECT_EQ(Describe(Drain()), (std::vector<std::string>{"ReqQryInstrumentCommissionRate rb2501",
                                                           "ReqQryInstrumentMarginRate au2506"}));
    // A commission check for an instrument whose query was accepted is not sent again,
    // even while its rate is still missing.
    QueueCommission("rb2501");
    // Still the two queries from before, as Sent accumulates, so the repeated request added none.
    EXPECT_EQ(Drain().size(), 2u);
    // One entry for the one commission query sent; neither margin queries nor dropped requests are
    // reported to the data center.
    EXPECT_EQ(bridge.dc.commissionIds, (std::vector<std::string>{"rb2501"}));
}

// The rate query in flight names the instrument it asked for, to an answer of its kind and
// request id only, until another query goes out.
TEST_F(QryQueueSend, RateQueryInFlightNamesItsInstrument) {
    bridge.dc.AddInstrument("au2506", '1', "au");
    bridge.dc.ratesPending = false;
    bridge.dc.SetInitQrySucc(true);
    QueueMargin("au2506");
    int result = 0;
    ASSERT_TRUE(queue->SendQryCmd(result));
    // Both the kind and the request id have to match: QueueMargin used id 0, so the commission
    // kind or id 9 gets an empty name.
    EXPECT_EQ(queue->GetRateQueryInstrument(QryID_ReqQryInstrumentMarginRate, 0), "au2506");
    EXPECT_EQ(queue->GetRateQueryInstrument(QryID_ReqQryInstrumentCommissionRate, 0), "");
    EXPECT_EQ(queue->GetRateQueryInstrument(QryID_ReqQryInstrumentMarginRate, 9), "");

    bridge.flags.m_bInQry = false;
    CThostFtdcQryTradingAccountField a{};
    queue->ReqQryTradingAccount(&a, 0);
    ASSERT_TRUE(queue->SendQryCmd(result));
    // The account query also has request id 0, so the name is gone because another query went out,
    // not because the id differs.
    EXPECT_EQ(queue->GetRateQueryInstrument(QryID_ReqQryInstrumentMarginRate, 0), "");
}

// One run mode with the instruments in the order the walk is expected to reach them, after the
// account-wide queries.
struct WalkCase {
    int32_t runMode;
    std::vector<std::string> order;
};

class QryQueueWalkOrder : public QryQueueSend, public ::testing::WithParamInterface<WalkCase> {};

// Four queries without an instrument come first, then a commission and a margin query for each
// instrument. Modes 1 and 2 take the futures before the option, mode 3 starts with the underlying
// m2501 and its option, and mode 0 leaves the option out, giving 4 + 3 * 2 = 10 sends.
TEST_P(QryQueueWalkOrder, AccountWideFirstThenByRunMode) {
    PlatformCfg::RunMode = GetParam().runMode;
    bridge.dc.AddInstrument("rb2501", '1', "rb");
    bridge.dc.AddInstrument("cu2501", '1', "cu");
    bridge.dc.AddInstrument("m2501", '1', "m");
    bridge.dc.AddInstrument("m2501-C-3000", '2', "m_o");
    bridge.dc.AddInstrument("SP rb2501&rb2505", '3', "SP");  // combinations are never walked
    // Names m2501 as the contract the option is written on; mode 3 moves it ahead of cu2501.
    bridge.dc.underlyings = {"m2501"};
    bridge.dc.SetInitQrySucc(true);
    AnswerRates();
    std::vector<std::string> expected = {"ReqQryInstrumentCommissionRate", "ReqQryOptionInstrCommRate",
                                         "ReqQryInstrumentMarginRate", "ReqQryOptionInstrTradeCost"};
    for (const auto& id : GetParam().order) {
        // The option has its own pair of requests: the commission side is
        // ReqQryOptionInstrCommRate and the margin side ReqQryOptionInstrTradeCost.
        const bool option = id == "m2501-C-3000";
        expected.push_back((option ? "ReqQryOptionInstrCommRate " : "ReqQryInstrumentCommissionRate ") + id);
        expected.push_back((option ? "ReqQryOptionInstrTradeCost " : "ReqQryInstrumentMarginRate ") + id);
    }
    EXPECT_EQ(Describe(Drain()), expected);
    // The walk clears the pending mark itself once it has finished.
    EXPECT_FALSE(bridge.dc.Pending());
    // The account-wide commission queries tell the data center they carry no instrument.
    ASSERT_GE(bridge.dc.commissionIds.size(), 2u);
    EXPECT_EQ(bridge.dc.commissionIds[0], "");
}

INSTANTIATE_TEST_SUITE_P(RunModes, QryQueueWalkOrder,
                         ::testing::Values(WalkCase{1, {"cu2501", "m2501", "rb2501", "m2501-C-3000"}},
                                           WalkCase{2, {"cu2501", "m2501", "rb2501", "m2501-C-3000"}},
                                           WalkCase{3, {"m2501", "m2501-C-3000", "cu2501", "rb2501"}},
                                           WalkCase{0, {"cu2501", "m2501", "rb2501"}}));

// The first pass asks for one contract per product, cu2501 and rb2501. At the end the missing
// commission of cu2501 is asked for again, but not its margin, which is stored, and then cu2505
// gets its turn. That makes 4 + 4 + 3 = 11 queries, and cu2501 is not tried a third time.
TEST_F(QryQueueSend, RateWalkAsksOnceMoreAtTheEndAndOnlyOnce) {
    PlatformCfg::RunMode = 0;
    bridge.dc.AddInstrument("cu2501", '1', "cu");
    bridge.dc.AddInstrument("cu2505", '1', "cu");
    bridge.dc.AddInstrument("rb2501", '1', "rb");
    bridge.dc.SetInitQrySucc(true);
    // Leaves the commission of cu2501 without an answer, which is what gives the walk something to
    // repeat.
    AnswerRates({"C:cu2501"});
    const auto sent = Describe(Drain());
    const std::vector<std::string> expected = {
        "ReqQryInstrumentCommissionRate",        "ReqQryOptionInstrCommRate",
        "ReqQryInstrumentMarginRate",            "ReqQryOptionInstrTradeCost",
        "ReqQryInstrumentCommissionRate cu2501", "ReqQryInstrumentMarginRate cu2501",
        "ReqQryInstrumentCommissionRate rb2501", "ReqQryInstrumentMarginRate rb2501",
        "ReqQryInstrumentCommissionRate cu2501", "ReqQryInstrumentCommissionRate cu2505",
        "ReqQryInstrumentMarginRate cu2505",
    };
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(bridge.dc.Pending());

    // New instrument information later: the walk is not run again.
    bridge.dc.SetRatesPending(true);
    // The total stays at 11, and the mark set again just before is cleared without a query.
    EXPECT_EQ(Drain().size(), expected.size());
    EXPECT_FALSE(bridge.dc.Pending());
}

TEST_F(QryQueueSend, RefusedAccountWideRateQueryIsBuiltAgain) {
    PlatformCfg::RunMode = 0;
    bridge.dc.AddInstrument("rb2501", '1', "rb");
    bridge.dc.SetInitQrySucc(true);
    AnswerRates();
    bridge.api.Script("ReqQryInstrumentCommissionRate", {-3});
    // Two refusals mean three attempts for this request. The walk stays on a refused step until it
    // is accepted, so the expected list has seven account-wide entries before the first
    // instrument.
    bridge.api.Script("ReqQryOptionInstrTradeCost", {-1, -2});
    const std::vector<std::string> expected = {
        "ReqQryInstrumentCommissionRate", "ReqQryInstrumentCommissionRate", "ReqQryOptionInstrCommRate",
        "ReqQryInstrumentMarginRate",     "ReqQryOptionInstrTradeCost",     "ReqQryOptionInstrTradeCost",
        "ReqQryOptionInstrTradeCost",     "ReqQryInstrumentCommissionRate rb2501",
        "ReqQryInstrumentMarginRate rb2501",
    };
    EXPECT_EQ(Describe(Drain()), expected);
}

TEST_F(QryQueueSend, RefusedQueryStaysAtTheHeadWithTheMarkSet) {
    CThostFtdcQryNoticeField n{};
    CThostFtdcQryOrderField o{};
    queue->ReqQryNotice(&n, 1);
    queue->ReqQryOrder(&o, 2);
    // Only one code is scripted, so the second attempt is accepted.
    bridge.api.Script("ReqQryNotice", {-3});
    int result = 0;
    EXPECT_FALSE(queue->SendQryCmd(result));
    EXPECT_EQ(result, -3);
    // The mark is set although the API refused the query. The next SendQryCmd succeeds all the
    // same, so this call does not itself wait for the mark to be dropped.
    EXPECT_TRUE(bridge.flags.m_bInQry.load());
    EXPECT_TRUE(queue->SendQryCmd(result));
    // The notice appears twice and the order query not at all: a refused query is not overtaken by
    // those behind it.
    EXPECT_EQ(Describe(bridge.api.Sent()), (std::vector<std::string>{"ReqQryNotice", "ReqQryNotice"}));
}

} // namespace

namespace {

using namespace qrytest;

// A logout on another thread must not release the API while a send is inside it: every
// query (the rate walk's too) goes out with the bridge's API hold taken.
TEST_F(QryQueueSend, EverySendHoldsTheTraderApi) {
    // Plain integers are enough because Drain calls SendQryCmd, and through it the hook, on the
    // test's own thread.
    int sends = 0, unheld = 0;
    bridge.api.onQuery = [&](const SentQry&) {
        ++sends;
        if (bridge.apiUse.try_lock()) {
            ++unheld;
            bridge.apiUse.unlock();
        }
        return 0;
    };
    CThostFtdcQryTradingAccountField a{};
    ASSERT_EQ(queue->ReqQryTradingAccount(&a, 1), CQryQueue::kQueued);
    // Known to the data center as a future, so that rate queries go out beside the account query;
    // ratesPending is true by default, which lets the walk run as well.
    bridge.dc.AddInstrument("rb2510", '1', "rb");
    bridge.dc.SetInitQrySucc(true);
    QueueCommission("rb2510");
    Drain();
    // Guards against a test that passes because nothing was sent; the exact number depends on the
    // walk and does not matter here.
    EXPECT_GE(sends, 2);
    EXPECT_EQ(unheld, 0);
}

} // namespace
