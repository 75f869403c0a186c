// The service proxy with its own query queue, over the real bridge and the simulated front,
// on the test clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/trading/TraderSpi.h"
#include "tests/trading/BridgeTestSupport.h"

using namespace bridgetest;

namespace {

// The test trader callbacks plus the query answers the tests look at. An answer is recorded
// before its last part releases the queue, as the real callbacks do. The token query's answer
// goes to the real trader callbacks.
class QryAnswerSpi : public TestTraderSpi {
public:
    QryAnswerSpi(CPlatFormService* svc, TraderLog* log, std::mutex* m, std::vector<int>* answered)
        : TestTraderSpi(svc, log), m_real(svc), m_mu(m), m_answered(answered) {}
    void OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* query,
                                            CThostFtdcRspInfoField* info, int id, bool last) override {
        if (last) {
            std::lock_guard<std::mutex> g(*m_mu);
            m_answered->push_back(id);
        }
        m_real.OnRspQueryCFMMCTradingAccountToken(query, info, id, last);
    }
    void OnRspQryTradingAccount(CThostFtdcTradingAccountField*, CThostFtdcRspInfoField*, int id, bool last) override {
        Done(id, last);
    }
    void OnRspQryOrder(CThostFtdcOrderField*, CThostFtdcRspInfoField*, int id, bool last) override { Done(id, last); }
    void OnRspQryInvestor(CThostFtdcInvestorField*, CThostFtdcRspInfoField*, int id, bool last) override {
        Done(id, last);
    }

private:
    void Done(int id, bool last) {
        if (last) {
            std::lock_guard<std::mutex> g(*m_mu);
            m_answered->push_back(id);
        }
        if (last) m_svc->m_bInQry = false;
    }
    CTraderSpi m_real;
    std::mutex* m_mu;
    std::vector<int>* m_answered;
};

class ProxyQueue : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qm_proxyqueue_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        qm::SetClock(&clock);
        // The library retries a dropped front after this delay (3 s by default).
        setenv("QM_CTP_RECONNECT_MS", "50", 1);
        std::string err;
        ASSERT_TRUE(front.Start(0, "ctpdata", &err)) << err;
        CPlatFormService::SetDataCenterFactory(
            [](CPackageCache*, CPlatFormService*, int32_t, int32_t) { return new FakeDataCenter(); });
        CPlatFormService::SetTraderSpiFactory([this](CPlatFormService* s) -> CThostFtdcTraderSpi* {
            return new QryAnswerSpi(s, &traderLog, &mu, &answered);
        });
    }
    void TearDown() override {
        proxy.Stop();
        proxy.Release();
        CPlatFormService::SetDataCenterFactory(nullptr);
        CPlatFormService::SetTraderSpiFactory(nullptr);
        front.Stop();
        qm::SetClock(nullptr);
        qm::SetModuleFilePathOverride(nullptr);
        std::system(("rm -rf '" + root + "'").c_str());
    }

    void InitAndLogin() {
        ASSERT_EQ(proxy.Init(), 0);
        const std::string addr = "tcp://127.0.0.1:" + std::to_string(front.Port());
        proxy.SetLoginParam(kBroker, kUser, kPassword, "");
        proxy.SetTradeFrontAddrs({addr});
        proxy.SetQuotFrontAddrs({addr});
        ASSERT_EQ(proxy.Login(kUser, kPassword, 0), 0);
        ASSERT_TRUE(WaitUntil([&] { return proxy.GetService()->GetTradeStatus() == TradeStatus_Ready; }));
    }
    std::vector<int> Answered() {
        std::lock_guard<std::mutex> g(mu);
        return answered;
    }
    // Moves the clock and lets the queue thread act on it.
    void Advance(int64_t ms) {
        clock.Advance(ms);
        const uint64_t n = proxy.GetQryQueue()->GetClockLooks();
        ASSERT_TRUE(WaitUntil([&] { return proxy.GetQryQueue()->GetClockLooks() >= n + 4; }));
    }
    // Nothing in flight and nothing answered beyond `count`: the queue has sent nothing more.
    bool NothingMoreSent(size_t count) {
        return !proxy.GetService()->m_bInQry.load() && Answered().size() == count;
    }
    // The answers arrived, and the queue thread has passed the send that brought the last of
    // them: it stamps the send time only after the library call returns, which may be after
    // the answer, so the clock must not move before it did.
    bool AnsweredNow(size_t count) {
        if (!WaitUntil([&] { return Answered().size() >= count; })) return false;
        const uint64_t n = proxy.GetQryQueue()->GetClockLooks();
        return WaitUntil([&] { return proxy.GetQryQueue()->GetClockLooks() > n; });
    }

    std::string root;
    qm::ManualClock clock;
    qm::ctpfront::Front front;
    TraderLog traderLog;
    std::mutex mu;
    std::vector<int> answered;
    CServiceProxy proxy{"", 0, 1, 1};
};

} // namespace

TEST_F(ProxyQueue, QueuedQueriesLeaveAtThePaceOfTheQueue) {
    InitAndLogin();
    CThostFtdcQryTradingAccountField account{};
    CThostFtdcQryOrderField order{};
    EXPECT_EQ(proxy.ReqQryTradingAccount(account, 11), 0);
    EXPECT_EQ(proxy.ReqQryOrder(order, 12), 0);
    EXPECT_FALSE(proxy.IsQryQueueEmpty());

    // Nothing for 1200 ms after the ready state, then the first query at the next look of
    // the 200 ms poll.
    Advance(1200);
    EXPECT_TRUE(NothingMoreSent(0));
    clock.Advance(200);
    ASSERT_TRUE(AnsweredNow(1));
    EXPECT_EQ(Answered()[0], 11);

    // The second only more than 1000 ms after the first (at the next look of the 50 ms poll).
    Advance(1000);
    EXPECT_TRUE(NothingMoreSent(1));
    clock.Advance(50);
    ASSERT_TRUE(AnsweredNow(2));
    EXPECT_EQ(Answered()[1], 12);
    ASSERT_TRUE(WaitUntil([&] { return proxy.IsQryQueueEmpty(); }));

    // The investor query does not wait for the queue (sent a second after the last query,
    // as the front's query rate asks).
    clock.Advance(1000);
    CThostFtdcQryInvestorField investor{};
    EXPECT_EQ(proxy.ReqQryInvestor(investor, 13), 0);
    ASSERT_TRUE(AnsweredNow(3));
    EXPECT_EQ(Answered()[2], 13);
}

// A token query the front refuses brings no token notice; its answer must release the queue,
// or the next query waits for the 20 s in-flight time-out.
TEST_F(ProxyQueue, RefusedTokenQueryReleasesTheQueue) {
    ASSERT_TRUE(front.SetErrorAnswer("ReqQueryCFMMCTradingAccountToken", 1));
    InitAndLogin();
    CThostFtdcQryCFMMCTradingAccountKeyField key{};
    CThostFtdcQryTradingAccountField account{};
    EXPECT_EQ(proxy.ReqQryCFMMCTradingAccountKey(key, 0), 0);
    EXPECT_EQ(proxy.ReqQryTradingAccount(account, 11), 0);

    Advance(1200);
    clock.Advance(200);
    ASSERT_TRUE(AnsweredNow(1));
    EXPECT_EQ(Answered()[0], 0);
    EXPECT_TRUE(WaitUntil([&] { return !proxy.GetService()->m_bInQry.load(); }));

    Advance(1000);
    clock.Advance(50);
    ASSERT_TRUE(AnsweredNow(2));
    EXPECT_EQ(Answered()[1], 11);
}

TEST_F(ProxyQueue, FollowUpQueriesAreQueuedByTheQueueThread) {
    InitAndLogin();
    EXPECT_TRUE(proxy.GetFollowUpQry().IsEnabled());
    proxy.GetFollowUpQry().AddFollowUpFundQry(kBroker, kUser, 0);
    // Due after DelayBefReq (2 s); the sweep queues the funds query, which then goes out.
    Advance(1201);
    EXPECT_TRUE(NothingMoreSent(0));
    for (int i = 0; i < 20 && Answered().empty(); ++i) Advance(200);
    ASSERT_TRUE(AnsweredNow(1));
    EXPECT_EQ(Answered()[0], 0);  // the registry's own request id

    proxy.Stop();
    proxy.Release();
    EXPECT_FALSE(proxy.GetFollowUpQry().IsEnabled());
}

TEST_F(ProxyQueue, MarketDataLoginSubscribesWhatWindowsWant) {
    ASSERT_EQ(proxy.Init(), 0);
    // Wanted while the market-data side is down: nothing reaches the library yet.
    proxy.SetSubscribeStatus("rb2510", 8100, 0);
    proxy.SetSubscribeStatus("rb2507", 8101, 0);
    proxy.SetSubscribeStatus("rb2507", 8101, 1);  // no window wants it any more
    std::set<std::string> subscribed;
    proxy.GetQuotSubscriptions().GetMarketDataSubscriptions(subscribed);
    EXPECT_TRUE(subscribed.empty());

    InitAndLogin();
    ASSERT_TRUE(WaitUntil([&] { return proxy.GetService()->GetQuotStatus() == QuotState_Ready; }));
    ASSERT_TRUE(WaitUntil([&] {
        proxy.GetQuotSubscriptions().GetMarketDataSubscriptions(subscribed);
        return !subscribed.empty();
    }));
    EXPECT_EQ(subscribed, (std::set<std::string>{"rb2510"}));

    // The front sends the quotes of the subscribed instrument, before and after a reconnection.
    auto* spi = dynamic_cast<CQuotSpi*>(proxy.GetService()->GetQuotSpi());
    ASSERT_NE(spi, nullptr);
    auto bidIs = [&](double bid) {
        PlatformStru_DepthMarketData q;
        return spi->GetLastQuot("rb2510", q) && q.BidPrice1 == bid;
    };
    ASSERT_TRUE(front.SetQuote("rb2510", 3141, 5, 3142, 6));
    ASSERT_TRUE(WaitUntil([&] { return bidIs(3141); }));
    PlatformStru_DepthMarketData other;
    EXPECT_FALSE(spi->GetLastQuot("rb2507", other));

    front.DropConnections();
    ASSERT_TRUE(WaitUntil([&] {
        front.SetQuote("rb2510", 3143, 5, 3144, 6);
        return bidIs(3143);
    }));
    proxy.GetQuotSubscriptions().GetMarketDataSubscriptions(subscribed);
    EXPECT_EQ(subscribed, (std::set<std::string>{"rb2510"}));
}

TEST(ProxyQueueCodes, AFailedEnqueueReturnsTheFailure) {
    // No queue before Init: nothing is queued and the caller is told so.
    CServiceProxy proxy("", 0, 1, 1);
    CThostFtdcQryExecOrderField exec{};
    EXPECT_EQ(proxy.ReqQryExecOrder(exec, 1), CQryQueue::kNoQueue);

    // A full queue loses the query: -2, never 0.
    ASSERT_EQ(proxy.Init(), 0);
    EXPECT_TRUE(proxy.GetFollowUpQry().IsEnabled());
    int ret = 0, queued = 0;
    while ((ret = proxy.ReqQryExecOrder(exec, 1)) == CQryQueue::kQueued) ++queued;
    EXPECT_EQ(ret, CQryQueue::kQueueFull);
    EXPECT_GT(queued, 1000);
    EXPECT_EQ(proxy.ReqQryExecOrder(exec, 1), CQryQueue::kQueueFull);

    // Not logged in: the logged-in check answers first.
    CThostFtdcQryOrderField order{};
    EXPECT_EQ(proxy.ReqQryOrder(order, 1), CServiceProxy::kNotLoggedIn);
    EXPECT_FALSE(proxy.IsQryQueueEmpty());
    proxy.Release();
    EXPECT_EQ(proxy.GetQryQueue(), nullptr);
    EXPECT_FALSE(proxy.GetFollowUpQry().IsEnabled());
}
