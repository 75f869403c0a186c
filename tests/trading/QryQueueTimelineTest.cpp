// The queue thread's pacing, step by step on the test clock.
#include "tests/trading/QryTestFixture.h"

#include <chrono>
#include <thread>

namespace {

using namespace qrytest;

// Every step of these tests changes one thing while the thread sleeps, then waits until the
// thread has acted on it: a thread still deciding on the clock it read before a step would set
// its next wait from the moved clock and sleep past the step's moment.
class QryQueueTimeline : public QryQueueFixture {
protected:
    void SetUp() override {
        QryQueueFixture::SetUp();
        Settle();
    }
    // Lets the thread look at the clock and the state until it has acted on the latest change.
    void Settle() {
        const uint64_t n = queue->GetClockLooks();
        ASSERT_TRUE(WaitUntil([&] { return queue->GetClockLooks() >= n + 4; }));
    }
    // Queues a query: that wakes the thread, which then decides on it before the next step.
    template <class Field>
    void Queue(int (CQryQueue::*enqueue)(const Field*, int), const Field& field, int requestId) {
        ASSERT_EQ(((*queue).*enqueue)(&field, requestId), CQryQueue::kQueued);
        Settle();
    }
    void Advance(int64_t ms) {
        clock.Advance(ms);
        Settle();
    }
    // Advances and waits for the n-th query to reach the front; returns it.
    SentQry AdvanceUntilSent(int64_t ms, size_t n) {
        clock.Advance(ms);
        EXPECT_TRUE(WaitUntil([&] { return bridge.api.SentCount() >= n; })) << "send " << n << " never came";
        Settle();
        auto sent = bridge.api.Sent();
        EXPECT_EQ(sent.size(), n);
        return sent.empty() ? SentQry{} : sent.back();
    }
    size_t Count() { return bridge.api.SentCount(); }
};

bool IsRateRequest(const std::string& name) {
    return name.find("Rate") != std::string::npos || name.find("TradeCost") != std::string::npos;
}

TEST_F(QryQueueTimeline, PacingRetryRefusalRatesAndLogout) {
    CThostFtdcQryTradingAccountField account{};
    CThostFtdcQryOrderField order{};
    CThostFtdcQryInvestorPositionField position{};
    Queue(&CQryQueue::ReqQryTradingAccount, account, 1);
    Queue(&CQryQueue::ReqQryOrder, order, 2);
    Queue(&CQryQueue::ReqQryInvestorPosition, position, 3);

    // Not logged in: nothing goes out.
    Advance(5000);
    EXPECT_EQ(Count(), 0u);

    // Ready: nothing for 1200 ms; the first query goes at the next look of the 200 ms poll.
    bridge.SetState(6);
    Advance(1200);
    EXPECT_EQ(Count(), 0u);
    SentQry s = AdvanceUntilSent(200, 1);
    EXPECT_EQ(s.name, "ReqQryTradingAccount");
    EXPECT_EQ(s.reqId, 1);

    // Answered at once: the next one goes only more than 1000 ms after the send (at the next
    // look of the 50 ms poll).
    bridge.flags.OnQryAnswer(true);
    Advance(1000);
    EXPECT_EQ(Count(), 1u);
    s = AdvanceUntilSent(50, 2);
    EXPECT_EQ(s.name, "ReqQryOrder");

    // No answer: the queue is held for 20 s after the send.
    Advance(1000);
    EXPECT_EQ(Count(), 2u);
    Advance(19000);
    EXPECT_EQ(Count(), 2u);
    s = AdvanceUntilSent(50, 3);
    EXPECT_EQ(s.name, "ReqQryInvestorPosition");
    EXPECT_EQ(s.reqId, 3);

    // Error 90 on the position query: it moves to the retry queue and goes before the others.
    CThostFtdcQryTradeField trade{};
    CThostFtdcQryNoticeField notice{};
    Queue(&CQryQueue::ReqQryTrade, trade, 4);
    Queue(&CQryQueue::ReqQryNotice, notice, 5);
    CThostFtdcRspInfoField notReady{};
    notReady.ErrorID = 90;
    bridge.flags.OnRspError(&notReady);
    Advance(1000);  // the thread sees the error and releases the queue now
    EXPECT_EQ(Count(), 3u);
    EXPECT_FALSE(bridge.flags.m_bInQry.load());
    Advance(1000);
    EXPECT_EQ(Count(), 3u);
    s = AdvanceUntilSent(50, 4);
    EXPECT_EQ(s.name, "ReqQryInvestorPosition");
    EXPECT_EQ(s.reqId, 3);
    bridge.flags.OnQryAnswer(true);
    s = AdvanceUntilSent(1001, 5);
    EXPECT_EQ(s.name, "ReqQryTrade");
    bridge.flags.OnQryAnswer(true);

    // -2: the query stays at the head and is tried again 20 s after the refusal.
    bridge.api.Script("ReqQryNotice", {-2});
    CThostFtdcQryOrderField order2{};
    Queue(&CQryQueue::ReqQryOrder, order2, 6);
    s = AdvanceUntilSent(1001, 6);
    EXPECT_EQ(s.name, "ReqQryNotice");
    Advance(20000);
    EXPECT_EQ(Count(), 6u);
    s = AdvanceUntilSent(50, 7);
    EXPECT_EQ(s.name, "ReqQryNotice");
    EXPECT_EQ(s.reqId, 5);
    bridge.flags.OnQryAnswer(true);
    s = AdvanceUntilSent(1001, 8);
    EXPECT_EQ(s.name, "ReqQryOrder");
    EXPECT_EQ(s.reqId, 6);
    bridge.flags.OnQryAnswer(true);

    // Rates wait for the initial query; then the account-wide ones, then instrument by instrument.
    bridge.dc.AddInstrument("rb2501", '1', "rb");
    bridge.dc.AddInstrument("cu2501", '1', "cu");
    bridge.dc.AddInstrument("m2501-C-3000", '2', "m_o");
    bridge.dc.AddInstrument("SP rb2501&rb2505", '3', "SP");
    bridge.api.onQuery = [this](const SentQry& q) {
        if (IsRateRequest(q.name) && !q.instrument.empty())
            bridge.dc.StoreRate(q.name.find("Comm") != std::string::npos, q.instrument);
        bridge.flags.OnQryAnswer(true);
        return 0;
    };
    Advance(1001);
    Advance(5000);
    EXPECT_EQ(Count(), 8u);
    bridge.dc.SetInitQrySucc(true);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ReqQryInstrumentCommissionRate", ""},
        {"ReqQryOptionInstrCommRate", ""},
        {"ReqQryInstrumentMarginRate", ""},
        {"ReqQryOptionInstrTradeCost", ""},
        {"ReqQryInstrumentCommissionRate", "cu2501"},
        {"ReqQryInstrumentMarginRate", "cu2501"},
        {"ReqQryInstrumentCommissionRate", "rb2501"},
        {"ReqQryInstrumentMarginRate", "rb2501"},
        {"ReqQryOptionInstrCommRate", "m2501-C-3000"},
        {"ReqQryOptionInstrTradeCost", "m2501-C-3000"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        s = AdvanceUntilSent(1001, 9 + i);
        EXPECT_EQ(s.name, expected[i].first) << i;
        EXPECT_EQ(s.instrument, expected[i].second) << i;
    }
    Advance(1001);
    Advance(1001);
    EXPECT_EQ(Count(), 18u);
    EXPECT_FALSE(bridge.dc.Pending());

    // Logout: the queue keeps what is queued and resumes 1200 ms after the next ready state.
    bridge.SetState(0);
    Queue(&CQryQueue::ReqQryTradingAccount, account, 9);
    Advance(5000);
    EXPECT_EQ(Count(), 18u);
    bridge.SetState(6);
    Advance(1200);
    EXPECT_EQ(Count(), 18u);
    s = AdvanceUntilSent(200, 19);
    EXPECT_EQ(s.name, "ReqQryTradingAccount");
    EXPECT_EQ(s.reqId, 9);

    EXPECT_GT(bridge.followUps.load(), 0);
}

// The front counts a query when it takes it in, which is before its answer but may be well
// after the send: the next query leaves more than 1000 ms after the previous one's last answer,
// however late that came, and at the first millisecond the pacing allows.
TEST_F(QryQueueTimeline, NextQueryAFullIntervalAfterTheAnswer) {
    const struct {
        const char* what;
        int64_t answerAfterMs;
    } kCases[] = {
        {"answered at once", 0},          {"answered after 30 ms", 30},       {"answered after 999 ms", 999},
        {"answered after 1500 ms", 1500}, {"answered after 19 s", 19000},
    };
    const size_t n = std::size(kCases);
    CThostFtdcQryTradingAccountField account{};
    for (size_t i = 0; i <= n; ++i) Queue(&CQryQueue::ReqQryTradingAccount, account, static_cast<int>(i));

    bridge.SetState(6);
    Advance(1200);
    EXPECT_EQ(Count(), 0u);
    AdvanceUntilSent(1, 1);  // 1201 ms after the ready state
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(kCases[i].what);
        Advance(kCases[i].answerAfterMs);
        bridge.flags.OnQryAnswer(true);
        Advance(1000);
        EXPECT_EQ(Count(), i + 1);
        const SentQry s = AdvanceUntilSent(1, i + 2);
        EXPECT_EQ(s.reqId, static_cast<int>(i + 1));
    }
}

// A query in flight at a disconnection holds the queue until 20 s after its send, then the
// queued one goes 1200 ms after the new ready state at the earliest.
TEST_F(QryQueueTimeline, InFlightQuerySurvivesReconnect) {
    CThostFtdcQryTradingAccountField account{};
    Queue(&CQryQueue::ReqQryTradingAccount, account, 1);
    Queue(&CQryQueue::ReqQryTradingAccount, account, 2);
    bridge.SetState(6);
    Advance(1200);
    AdvanceUntilSent(200, 1);
    bridge.SetState(0);
    Advance(3000);
    bridge.SetState(6);
    Advance(1201);
    EXPECT_EQ(Count(), 1u);  // 4201 ms after the unanswered send
    Advance(20000 - 4201);
    EXPECT_EQ(Count(), 1u);
    SentQry s = AdvanceUntilSent(50, 2);
    EXPECT_EQ(s.reqId, 2);
}

TEST_F(QryQueueTimeline, StopThreadEndsPromptlyWhileWaiting) {
    bridge.SetState(6);
    Advance(100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue->StopThread(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

// On the system clock the idle thread sleeps instead of polling, and a queued query ends the
// sleep at once: it goes out well before the thread's next look of its own.
TEST_F(QryQueueTimeline, IdleThreadSleepsUntilAQueryIsQueued) {
    queue.reset();
    qm::SetClock(nullptr);
    bridge.state = 6;
    bridge.stateTime = qm::SteadyMs() - 10000;
    queue = std::make_unique<CQryQueue>(bridge);

    // Found nothing to send and went to sleep just now.
    uint64_t looks = queue->GetClockLooks();
    ASSERT_TRUE(WaitUntil([&] { return queue->GetClockLooks() >= looks + 4; }));
    looks = queue->GetClockLooks();
    ASSERT_TRUE(WaitUntil([&] { return queue->GetClockLooks() > looks; }));
    looks = queue->GetClockLooks();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(queue->GetClockLooks(), looks + 2) << "the idle thread keeps looking at the clock";

    // Queued right after a look: the thread's own next look is a second away.
    looks = queue->GetClockLooks();
    ASSERT_TRUE(WaitUntil([&] { return queue->GetClockLooks() > looks; }));
    const auto queued = std::chrono::steady_clock::now();
    CThostFtdcQryTradingAccountField account{};
    ASSERT_EQ(queue->ReqQryTradingAccount(&account, 1), CQryQueue::kQueued);
    ASSERT_TRUE(WaitUntil([&] { return bridge.api.SentCount() >= 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - queued, std::chrono::milliseconds(500));
}

} // namespace
