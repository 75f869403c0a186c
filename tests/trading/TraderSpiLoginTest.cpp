// The login sequence of CTraderSpi against the simulated front.
#include <atomic>

#include "terminal/config/PlatformConfig.h"
#include "tests/trading/BridgeTestSupport.h"
#include "tests/trading/TraderSpiTestSupport.h"

using namespace bridgetest;
using namespace traderspitest;

namespace {

// Drives a real CTraderSpi through its login. The test thread polls the package cache while the
// login runs, and seen keeps what has been taken out, so order and counts can be checked over a
// whole test.
class TraderSpiLogin : public BridgeFixture {
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // The lambda keeps this, so it may run only while the fixture lives. It fills logPath,
        // which stays empty until the service asks for its spi.
        CPlatFormService::SetTraderSpiFactory([this](CPlatFormService* s) -> CThostFtdcTraderSpi* {
            auto* spi = new CTraderSpi(s);
            logPath = UseLogFile(*spi, "login");
            return spi;
        });
    }
    void TearDown() override
    {
        // AuthAsLogin is a static setting that would otherwise carry over into the next test.
        PlatformCfg::AuthAsLogin = false;
        BridgeFixture::TearDown();
    }
    // Packages published so far, in order.
    std::vector<Package> Collect()
    {
        // Draining empties the cache, so the packages move to the end of seen and later polls
        // still find the earlier ones.
        std::vector<Package> now = Drain(svc->GetPackageCache());
        for (auto& p : now) seen.push_back(std::move(p));
        return seen;
    }
    std::vector<int32_t> Bids()
    {
        std::vector<int32_t> out;
        for (const Package& p : Collect()) out.push_back(p.head.CMDID);
        return out;
    }
    // Goes through Bids and Collect, so counting inside a WaitUntil condition also fetches
    // whatever arrived since the previous poll.
    int Count(int32_t bid)
    {
        int n = 0;
        for (int32_t b : Bids()) n += b == bid;
        return n;
    }
    void Login(const std::string& user)
    {
        // The login data must be in place before LoginTrade. A failed ASSERT here leaves only this
        // helper; the calling test runs on.
        SetLogin(kBroker, user);
        ASSERT_EQ(0, svc->LoginTrade(user, kPassword));
    }

    std::string logPath;
    std::vector<Package> seen;
};

TEST_F(TraderSpiLogin, ReachesReadyWithAndWithoutAuthentication)
{
    struct Case {
        bool authAsLogin;
        const char* user;
        int32_t state;
        int32_t errorId;  // login error afterwards
    } const cases[] = {
        {false, "880001", TradeStatus_Ready, 0},
        {true, "880001", TradeStatus_Ready, 0},
        {true, "880002", TradeStatus_Ready, 0},
        {false, "880002", TradeStatus_Refused, 64},  // this account must authenticate first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.authAsLogin ? " with" : " without") + " authentication");
        PlatformCfg::AuthAsLogin = c.authAsLogin;
        // Positions 0 to 2 below must mean the packages of this case.
        seen.clear();
        // A value the login has to overwrite; what an earlier case left could equal this login's
        // MaxOrderRef.
        svc->m_CurOrderRef = -5;
        Login(c.user);
        ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == c.state; })) << svc->GetTradeStatus();
        EXPECT_EQ(c.errorId, svc->GetLoginErrorID());
        if (c.state == TradeStatus_Ready) {
            ASSERT_TRUE(WaitUntil([&] { return Count(BID_RspQrySettlementInfoConfirm) == 1; }));
            // Bids has just refreshed seen, so position i is the same package in both lists.
            const std::vector<int32_t> bids = Bids();
            ASSERT_EQ(3u, bids.size());
            EXPECT_EQ(BID_FrontConnected, bids[0]);
            EXPECT_EQ(BID_RspUserLogin, bids[1]);
            EXPECT_EQ(BID_RspQrySettlementInfoConfirm, bids[2]);
            // Authentication, login and settlement query draw 0, 1, 2 (or 0, 1) from the login counter.
            EXPECT_EQ(c.authAsLogin ? 1 : 0, seen[1].As<Package_RspUserLogin>().RequestID);
            EXPECT_EQ(c.authAsLogin ? 2 : 1, seen[2].As<Package_RspQrySettlementInfoConfirm>().RequestID);
            EXPECT_EQ(1, seen[1].As<Package_RspUserLogin>().bTrader);
            EXPECT_EQ(std::atoi(seen[1].As<Package_RspUserLogin>().UserLogin.MaxOrderRef), svc->m_CurOrderRef.load())
                << "seeded from MaxOrderRef";
        }
        svc->LogoutTrade();
        // The next case expects its request IDs to count from 0 again and its login error to start
        // clear.
        svc->GetLoginInfo().RequestID = 0;
        svc->SetLoginError(0, "");
    }
    const std::string log = ReadFile(logPath);
    EXPECT_EQ(std::string::npos, log.find(kPassword));
    EXPECT_EQ(std::string::npos, log.find("QMAUTHCODE"));
}

TEST_F(TraderSpiLogin, DroppedConnectionRunsTheWholeSequenceAgain)
{
    // Account 880002 is refused without authentication, so reaching Ready a second time shows that
    // the authentication was repeated too.
    PlatformCfg::AuthAsLogin = true;
    Login("880002");
    ASSERT_TRUE(WaitUntil([&] { return Count(BID_RspQrySettlementInfoConfirm) == 1; }));
    ASSERT_EQ(TradeStatus_Ready, svc->GetTradeStatus());

    front.DropConnections();
    ASSERT_TRUE(WaitUntil([&] { return Count(BID_RspQrySettlementInfoConfirm) == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));

    const std::vector<int32_t> bids = Bids();
    const std::vector<int32_t> expected = {BID_FrontConnected,   BID_RspUserLogin, BID_RspQrySettlementInfoConfirm,
                                           BID_FrontDisconnected, BID_FrontConnected, BID_RspUserLogin,
                                           BID_RspQrySettlementInfoConfirm};
    EXPECT_EQ(expected, bids);
    // Three packages of the first login come before it, which puts the drop at 3 and the second
    // login answer at 5.
    const Package& drop = seen[3];
    // Up to the end of nReason: a 4-byte int at offset 16 ends the package at 20.
    EXPECT_EQ(20, drop.head.DataLen);
    EXPECT_EQ(1, drop.As<Package_FrontDisconnected>().bTrader);
    EXPECT_NE(0, drop.As<Package_FrontDisconnected>().nReason);
    EXPECT_EQ(0, seen[5].As<Package_RspUserLogin>().RspInfo.ErrorID) << "authenticated again before the login";
}

// A statement confirmation counts for the trading day of the login on which the front took it.
// One sent waits for its answer until any answer comes or the link drops; answers that do not take
// it count for nothing.
TEST_F(TraderSpiLogin, ConfirmationCountsForTheDayOfTheLoginTheFrontTookItOn)
{
    Login("880001");
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    const int32_t day = std::atoi(front.TradingDay().c_str());
    EXPECT_EQ(day, svc->m_LoginTradingDay.load());
    // 0 stands for no accepted day and -1 for no confirmation waiting.
    EXPECT_EQ(0, svc->m_ConfirmAcceptedDay.load());
    EXPECT_EQ(-1, svc->m_ConfirmPendingID.load());

    struct Refusal {
        const char* name;
        std::function<void(bool)> set;  // on before the confirmation, off after
        bool dropLink;                  // no answer comes: the link drops instead
    } const refusals[] = {
        {"error answer", [&](bool on) { front.SetErrorAnswer("ReqSettlementInfoConfirm", on ? 15 : 0); }, false},
        {"busy answer", [&](bool on) { front.SetBusyAnswers("ReqSettlementInfoConfirm", on ? 1 : 0); }, false},
        {"no answer", [&](bool on) { front.SetUnanswered("ReqSettlementInfoConfirm", on); }, true},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        r.set(true);
        // Read before sending, as the confirmation takes the counter's present value for its ID.
        const int32_t id = svc->GetLoginInfo().RequestID.load();
        ASSERT_EQ(0, svc->ReqSettlementInfoConfirm());
        // Only without an answer can the pending ID be checked here; an answer may already have
        // put it back to -1.
        if (r.dropLink) {
            EXPECT_EQ(id, svc->m_ConfirmPendingID.load());
            front.DropConnections();
        }
        EXPECT_TRUE(WaitUntil([&] { return svc->m_ConfirmPendingID.load() == -1; }));
        EXPECT_EQ(0, svc->m_ConfirmAcceptedDay.load());
        r.set(false);
        // A dropped link starts a new login, which must be finished before the next confirmation
        // is sent.
        ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    }

    ASSERT_EQ(0, svc->ReqSettlementInfoConfirm());
    EXPECT_TRUE(WaitUntil([&] { return svc->m_ConfirmPendingID.load() == -1 && svc->m_ConfirmAcceptedDay.load() == day; }));

    // The front settles and drops the link: the next login's day is another, and only a
    // confirmation taken on it counts for it.
    ASSERT_TRUE(front.Settle());
    const int32_t next = std::atoi(front.TradingDay().c_str());
    // With equal days the checks below could not tell an old confirmation from a new one.
    ASSERT_NE(day, next);
    ASSERT_TRUE(WaitUntil(
        [&] { return svc->m_LoginTradingDay.load() == next && svc->GetTradeStatus() == TradeStatus_Ready; }));
    // The new login leaves the accepted day as it was; it just no longer equals m_LoginTradingDay.
    EXPECT_EQ(day, svc->m_ConfirmAcceptedDay.load());
    ASSERT_EQ(0, svc->ReqSettlementInfoConfirm());
    EXPECT_TRUE(WaitUntil([&] { return svc->m_ConfirmAcceptedDay.load() == next; }));
}

}  // namespace
