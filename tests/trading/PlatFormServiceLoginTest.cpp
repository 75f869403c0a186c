#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/util/PackageCache.h"
#include "tests/trading/BridgeTestSupport.h"
#include "tests/util/ThreadCost.h"

using namespace bridgetest;

namespace {

class BridgeLogin : public BridgeFixture {};

TEST_F(BridgeLogin, ConstructionStartsTheDataCenterAndStopAllOnlyStopsIt)
{
    ASSERT_NE(nullptr, dataCenter);
    EXPECT_EQ(1, dataCenter->starts);
    ASSERT_NE(nullptr, svc->GetPackageCache());
    EXPECT_EQ(CPlatFormService::kPackageCacheSize, svc->GetPackageCache()->GetSize());
    EXPECT_EQ(1, svc->GetPackageCache()->GetLockMode());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
    EXPECT_EQ(QuotState_Disconnected, svc->GetQuotStatus());

    svc->StopAll();
    EXPECT_EQ(1, dataCenter->stops);
    EXPECT_EQ(nullptr, svc->GetTraderApi());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
}

TEST_F(BridgeLogin, PackageCacheIsSmallerPerAccountInMultiAccountMode)
{
    struct Case {
        bool net, local;
        int32_t size;
    } const cases[] = {{false, false, 41943040}, {true, false, 20971520}, {false, true, 20971520}};
    for (const Case& c : cases) {
        PlatformCfg::NetVersion = c.net;
        PlatformCfg::LocalVersion = c.local;
        CPlatFormService s(nullptr);
        EXPECT_EQ(c.size, s.GetPackageCache()->GetSize()) << c.net << c.local;
    }
    PlatformCfg::NetVersion = PlatformCfg::LocalVersion = false;
}

TEST_F(BridgeLogin, BothSidesLogInOnTheirThreadsAndLogOut)
{
    SetLogin();
    std::atomic<int32_t> stateAtSpi{-1};
    CPlatFormService::SetTraderSpiFactory([&](CPlatFormService* s) -> CThostFtdcTraderSpi* {
        stateAtSpi = s->GetTradeStatus();
        return new TestTraderSpi(s, &traderLog);
    });

    int64_t before = 0;
    svc->GetTradeStatus(&before);
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    EXPECT_EQ(TradeStatus_LoginStarted, stateAtSpi.load()) << "1 before the API and its callbacks exist";
    EXPECT_NE(nullptr, svc->GetTraderApi());
    EXPECT_TRUE(svc->HasTradeThread());
    EXPECT_EQ(kUser, dataCenter->account);
    EXPECT_EQ(kUser, svc->GetLoginInfo().InvestorID);
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    int64_t readyAt = 0;
    svc->GetTradeStatus(&readyAt);
    EXPECT_GE(readyAt, before);

    ASSERT_EQ(0, svc->LoginQuot(kUser, kPassword));
    EXPECT_NE(nullptr, svc->GetQuotApi());
    EXPECT_TRUE(svc->HasQuotThread());
    ASSERT_TRUE(WaitUntil([&] { return svc->GetQuotStatus() == QuotState_Ready; }));

    // Logged in already: nothing is touched.
    CThostFtdcTraderApi* api = svc->GetTraderApi();
    EXPECT_EQ(0, svc->LoginTrade(kUser, kPassword));
    EXPECT_EQ(api, svc->GetTraderApi());
    EXPECT_EQ(0, svc->LoginQuot(kUser, kPassword));

    EXPECT_EQ(0, svc->LogoutTrade());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
    EXPECT_EQ(nullptr, svc->GetTraderApi());
    EXPECT_FALSE(svc->HasTradeThread()) << "the worker has ended";
    EXPECT_EQ(0, svc->LogoutQuot());
    EXPECT_EQ(QuotState_Disconnected, svc->GetQuotStatus());
    EXPECT_EQ(nullptr, svc->GetQuotApi());
    EXPECT_FALSE(svc->HasQuotThread());

    // A new login after the logout starts over with a new API.
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    svc->StopAll();
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
    EXPECT_FALSE(svc->HasTradeThread());
}

// A session logged in has no bound running: the trade worker that watches the login's bounds
// sleeps until the trade state changes (instead of looking every 20 ms).
TEST_F(BridgeLogin, TradeWorkerOfAReadySessionSleeps)
{
    SetLogin();
    const std::set<int> before = threadcost::ThreadIds();
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the login's last answers
    std::map<int, threadcost::Cost> from;
    for (int id : threadcost::ThreadIds())
        if (!before.count(id)) from[id] = threadcost::Of(id);
    ASSERT_FALSE(from.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const auto& [id, cost] : from)
        EXPECT_LE(threadcost::Of(id).switches - cost.switches, 3) << "thread " << id << " woke";
    svc->StopAll();
}

// The callbacks hold the state at "front connected" until the test lets them go on.
TEST_F(BridgeLogin, SecondLoginWhileOneRunsIsRefused)
{
    SetLogin();
    std::mutex gateLock;
    std::condition_variable gateCv;
    bool open = false;
    auto openGate = [&] {
        {
            std::lock_guard<std::mutex> g(gateLock);
            open = true;
        }
        gateCv.notify_all();
    };
    struct GateOpener {
        std::function<void()> f;
        ~GateOpener() { f(); }
    } opener{openGate};
    struct GatedSpi : TestTraderSpi {
        GatedSpi(CPlatFormService* s, TraderLog* l, std::function<void()> w) : TestTraderSpi(s, l), wait(w) {}
        void OnFrontConnected() override
        {
            m_svc->GetLoginInfo().SetTradeStatus(TradeStatus_FrontConnected);
            wait();
            TestTraderSpi::OnFrontConnected();
        }
        std::function<void()> wait;
    };
    CPlatFormService::SetTraderSpiFactory([&](CPlatFormService* s) -> CThostFtdcTraderSpi* {
        return new GatedSpi(s, &traderLog, [&] {
            std::unique_lock<std::mutex> g(gateLock);
            gateCv.wait(g, [&] { return open; });
        });
    });

    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_FrontConnected; }));
    CThostFtdcTraderApi* api = svc->GetTraderApi();
    EXPECT_EQ(-2, svc->LoginTrade(kUser, kPassword));
    EXPECT_EQ(api, svc->GetTraderApi()) << "the running attempt continues";
    openGate();
    EXPECT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
}

// Which states refuse a new login, which report "logged in", and which start over.
TEST_F(BridgeLogin, LoginDecisionByState)
{
    SetLogin();
    struct Case {
        bool trade;
        int32_t state;
        int32_t expected;
    } const cases[] = {
        {true, TradeStatus_LoginStarted, -2}, {true, TradeStatus_FrontConnected, -2},
        {true, TradeStatus_LoggedIn, -2},     {true, TradeStatus_Ready, 0},
        {false, QuotState_LoginStarted, -2}, {false, QuotState_FrontConnected, -2},
        {false, QuotState_Ready, 0},
    };
    for (const Case& c : cases) {
        if (c.trade) {
            svc->GetLoginInfo().SetTradeStatus(c.state);
            EXPECT_EQ(c.expected, svc->LoginTrade(kUser, kPassword)) << "trade state " << c.state;
            EXPECT_EQ(c.state, svc->GetTradeStatus());
            EXPECT_EQ(nullptr, svc->GetTraderApi());
        } else {
            svc->GetLoginInfo().QuotStatus = c.state;
            EXPECT_EQ(c.expected, svc->LoginQuot(kUser, kPassword)) << "quote state " << c.state;
            EXPECT_EQ(c.state, svc->GetQuotStatus());
            EXPECT_EQ(nullptr, svc->GetQuotApi());
        }
    }
    // Refused (3) and closing (7) start over.
    svc->GetLoginInfo().SetTradeStatus(TradeStatus_Refused);
    EXPECT_EQ(0, svc->LoginTrade(kUser, kPassword));
    EXPECT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    svc->GetLoginInfo().QuotStatus = QuotState_Refused;
    EXPECT_EQ(0, svc->LoginQuot(kUser, kPassword));
    EXPECT_TRUE(WaitUntil([&] { return svc->GetQuotStatus() == QuotState_Ready; }));
}

TEST_F(BridgeLogin, IncompleteParametersAreRefused)
{
    struct Case {
        const char* broker;
        const char* user;
        const char* investor;
    } const cases[] = {{"", kUser, kUser}, {kBroker, "", kUser}, {kBroker, kUser, ""}, {"", "", ""}};
    for (const Case& c : cases) {
        SetLogin(c.broker, c.user);
        EXPECT_EQ(-1, svc->LoginTrade(c.investor, kPassword)) << c.broker << "/" << c.user << "/" << c.investor;
        EXPECT_EQ(-1, svc->LoginQuot(c.investor, kPassword));
        EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
        EXPECT_EQ(QuotState_Disconnected, svc->GetQuotStatus());
        EXPECT_EQ(nullptr, svc->GetTraderApi());
        EXPECT_EQ(nullptr, svc->GetQuotApi());
        EXPECT_FALSE(svc->HasTradeThread());
    }
}

TEST_F(BridgeLogin, RefusedPasswordEndsInRefusedWithTheError)
{
    SetLogin();
    svc->GetLoginInfo().Password = "wrong";
    ASSERT_EQ(0, svc->LoginTrade(kUser, "wrong"));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Refused; }));
    EXPECT_NE(0, svc->GetLoginErrorID());
    EXPECT_EQ(0, svc->LogoutTrade());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
}

// Fronts that cannot be used end the login refused, with the reason kept for the dialog.
TEST_F(BridgeLogin, UnusableFrontsEndRefused)
{
    const char* const fronts[] = {"", "tcp://", "127.0.0.1", "tcp://127.0.0.1:99999", "tcp://no-such-host.invalid:41205",
                                  "tcp://127.0.0.1:4x"};
    for (const char* front : fronts) {
        SetLogin();
        svc->GetLoginInfo().TradeFrontAddrs = {front};
        svc->GetLoginInfo().QuotFrontAddrs = {front};
        svc->SetLoginError(0, "");
        ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword)) << front;
        ASSERT_EQ(0, svc->LoginQuot(kUser, kPassword)) << front;
        EXPECT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Refused; })) << front;
        // The market-data side is back to not connected.
        EXPECT_TRUE(WaitUntil([&] { return !svc->HasQuotThread() || svc->GetQuotStatus() == QuotState_Disconnected; }))
            << front;
        EXPECT_TRUE(WaitUntil([&] { return svc->GetQuotStatus() == QuotState_Disconnected; })) << front;
        EXPECT_EQ(-1, svc->GetLoginErrorID()) << front;
        EXPECT_FALSE(svc->GetLoginErrorMsg().empty());
        EXPECT_EQ(0, svc->LogoutTrade());
        EXPECT_EQ(0, svc->LogoutQuot());
        EXPECT_FALSE(svc->HasTradeThread());
        EXPECT_FALSE(svc->HasQuotThread());
    }
    // One usable front among unusable ones is enough.
    SetLogin();
    svc->GetLoginInfo().TradeFrontAddrs = {"tcp://no-such-host.invalid:1", FrontAddr()};
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    EXPECT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
}

// A SOCKS proxy that accepts and refuses every request: the login never connects, stays
// logged out, and the logout still ends everything at once.
TEST_F(BridgeLogin, RefusingSocksProxyLeavesTheLoginLoggedOut)
{
    const int listenFd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listenFd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ASSERT_EQ(0, listen(listenFd, 8));
    socklen_t len = sizeof addr;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int proxyPort = ntohs(addr.sin_port);
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread proxy([&] {
        while (!stop) {
            const int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0) break;
            char buf[512];
            if (recv(fd, buf, sizeof buf, 0) > 0) {
                const unsigned char no[] = {0x05, 0xFF};  // no acceptable method
                send(fd, no, sizeof no, MSG_NOSIGNAL);
                ++refused;
            }
            close(fd);
        }
    });

    SetLogin();
    ProxyParam& p = svc->GetLoginInfo().Proxy;
    p.Type = "socks5";
    p.User = "proxyuser";
    p.Password = "proxypass";
    p.Addr = "127.0.0.1";
    p.PortText = std::to_string(proxyPort);
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    EXPECT_TRUE(WaitUntil([&] { return refused.load() > 0; }));
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
    EXPECT_EQ(0, svc->LogoutTrade());
    EXPECT_FALSE(svc->HasTradeThread());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());

    stop = true;
    shutdown(listenFd, SHUT_RDWR);
    close(listenFd);
    proxy.join();
}

} // namespace

namespace {

using namespace bridgetest;

// The query queue's thread calls the trader API on its own; a logout meanwhile must wait for
// that call to end before it releases the API.
TEST_F(BridgeLogin, LogoutWaitsForAHeldTraderApi)
{
    LoginReady();
    std::unique_lock<std::mutex> hold = svc->HoldTraderApi();
    CThostFtdcTraderApi* api = svc->GetTraderApi();
    ASSERT_NE(nullptr, api);
    std::thread logout([&] { svc->LogoutTrade(); });
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Closing; }));
    // The API is still alive for the holder.
    EXPECT_EQ(api, svc->GetTraderApi());
    CThostFtdcQryTradingAccountField q{};
    api->ReqQryTradingAccount(&q, 1);
    EXPECT_EQ(TradeStatus_Closing, svc->GetTradeStatus());
    hold.unlock();
    logout.join();
    EXPECT_EQ(nullptr, svc->GetTraderApi());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
}

// The texts of the service's own login errors, from the language table beside the tests.
std::string LoginText(const char* key)
{
    LanguageTable* table = CfgMgr::GetInstance()->GetLanguageTable();
    if (!table->Has(key)) table->LoadFile("language.csv");
    return table->Lookup(key);
}

// Missing or overlong parameters are refused before an API exists, each with its own text.
TEST_F(BridgeLogin, LoginParametersAreCheckedBeforeAnythingIsSent)
{
    struct Case {
        std::string broker, user, investor, password;
        int32_t error;
        const char* key;
        bool quotRefused;  // the market-data login takes any password
    } const cases[] = {
        {"", kUser, kUser, kPassword, LoginError_EmptyBrokerID, "LOGIN_ERR_EMPTY_BROKERID", true},
        {kBroker, "", kUser, kPassword, LoginError_EmptyUserID, "LOGIN_ERR_EMPTY_USERID", true},
        {kBroker, kUser, "", kPassword, LoginError_EmptyInvestorID, "LOGIN_ERR_EMPTY_INVESTORID", true},
        {kBroker, kUser, kUser, "", LoginError_EmptyPassword, "LOGIN_ERR_EMPTY_PASSWORD", false},
        {kBroker, std::string(16, '8'), kUser, kPassword, LoginError_UserIDTooLong, "LOGIN_ERR_USERID_TOO_LONG", true},
        {kBroker, kUser, std::string(13, '8'), kPassword, LoginError_InvestorIDTooLong, "LOGIN_ERR_INVESTORID_TOO_LONG",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string text = LoginText(c.key);
        SetLogin(c.broker, c.user);
        svc->GetLoginInfo().Password = c.password;
        svc->SetLoginError(0, "");
        EXPECT_EQ(-1, svc->LoginTrade(c.investor, c.password));
        EXPECT_EQ(c.error, svc->GetLoginErrorID());
        EXPECT_NE(text, c.key);  // a Chinese text, not the key
        EXPECT_EQ(text, svc->GetLoginErrorMsg());
        EXPECT_EQ(nullptr, svc->GetTraderApi());
        EXPECT_FALSE(svc->HasTradeThread());
        EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());
        if (c.quotRefused) {
            EXPECT_EQ(-1, svc->LoginQuot(c.investor, c.password));
            EXPECT_EQ(nullptr, svc->GetQuotApi());
        }
    }
    // The longest ids that fit are sent.
    SetLogin(kBroker, std::string(15, '8'));
    svc->SetLoginError(0, "");
    EXPECT_EQ(0, svc->LoginTrade(std::string(12, '8'), kPassword));
    // No refusal of its own; the front, which knows no such user, may have answered already.
    EXPECT_GE(svc->GetLoginErrorID(), 0);
    EXPECT_EQ(0, svc->LogoutTrade());
}

// A manual clock that runs a hook on the steady reads of one thread (the test's): it puts a
// callback exactly between a reader's steps.
class HookClock : public qm::ManualClock {
public:
    int64_t SteadyMs() const override
    {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (std::this_thread::get_id() == m_thread) {
                hook = m_hook;
                if (m_once) m_hook = nullptr;
            }
        }
        if (hook) hook();
        return ManualClock::SteadyMs();
    }
    // Runs hook on the next steady read of this thread (once), or on every one.
    void Arm(std::function<void()> hook, bool once = true)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_thread = std::this_thread::get_id();
        m_hook = std::move(hook);
        m_once = once;
    }

private:
    mutable std::mutex m_lock;
    mutable std::function<void()> m_hook;
    std::thread::id m_thread;
    bool m_once = true;
};

CThostFtdcRspInfoField RspInfo(int32_t id, const char* msg)
{
    CThostFtdcRspInfoField info{};
    info.ErrorID = id;
    std::strncpy(info.ErrorMsg, msg, sizeof info.ErrorMsg - 1);
    return info;
}

// The two refusals a front sends during a login.
struct FrontRefusal {
    const char* name;
    int32_t errorId;
    void (*send)(CTraderSpi&, CThostFtdcRspInfoField&);
};
const FrontRefusal kRefusals[] = {
    {"login", 3, [](CTraderSpi& spi, CThostFtdcRspInfoField& info) { spi.OnRspUserLogin(nullptr, &info, 1, true); }},
    {"authenticate", 63,
     [](CTraderSpi& spi, CThostFtdcRspInfoField& info) { spi.OnRspAuthenticate(nullptr, &info, 1, true); }},
};

// A refusal that arrives just as the answer bound passes keeps its error: the watcher neither
// writes "front silent" over it nor withdraws it afterwards. Also when the silent error was
// already reported.
TEST_F(BridgeLogin, FrontRefusalAtTheAnswerBoundKeepsItsError)
{
    HookClock clock;
    qm::ScopedClock useClock(clock);
    for (const FrontRefusal& r : kRefusals) {
        for (const bool silentReported : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (silentReported ? " after the silent report" : " at the bound"));
            CTraderSpi spi(svc.get());
            svc->SetLoginError(0, "");
            svc->GetLoginInfo().SetTradeStatus(TradeStatus_FrontConnected);
            clock.Advance(CPlatFormService::kFrontAnswerBoundMs);
            CThostFtdcRspInfoField info = RspInfo(r.errorId, "CTP:refused");
            int32_t reported = 0;
            if (silentReported) {
                svc->WatchTradeLogin(reported);
                ASSERT_EQ(LoginError_FrontSilent, svc->GetLoginErrorID());
                r.send(spi, info);
            } else {
                // The refusal lands between the watcher's reading of the state and its writing.
                clock.Arm([&] { r.send(spi, info); });
            }
            for (int poll = 0; poll < 2; ++poll) {
                svc->WatchTradeLogin(reported);
                EXPECT_EQ(TradeStatus_Refused, svc->GetTradeStatus());
                EXPECT_EQ(r.errorId, svc->GetLoginErrorID()) << "poll " << poll;
                EXPECT_EQ("CTP:refused", svc->GetLoginErrorMsg());
            }
            clock.Arm(nullptr);
        }
    }
}

// When a refusal publishes the refused state (stamped on the clock), its error is already
// stored: a reader never sees "refused" with the previous text.
TEST_F(BridgeLogin, RefusalStoresTheErrorBeforeTheRefusedState)
{
    HookClock clock;
    qm::ScopedClock useClock(clock);
    for (const FrontRefusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        CTraderSpi spi(svc.get());
        svc->SetLoginError(99, "old");
        svc->GetLoginInfo().SetTradeStatus(TradeStatus_FrontConnected);
        CThostFtdcRspInfoField info = RspInfo(r.errorId, "CTP:refused");
        // The error at the last clock read before the state turned refused: the state's stamp.
        int32_t atStamp = 0;
        clock.Arm(
            [&] {
                if (svc->GetTradeStatus() != TradeStatus_Refused) atStamp = svc->GetLoginErrorID();
            },
            false);
        r.send(spi, info);
        clock.Arm(nullptr);
        EXPECT_EQ(TradeStatus_Refused, svc->GetTradeStatus());
        EXPECT_EQ(r.errorId, atStamp);
    }
}

// The sleeping watch of a ready session wakes when the state falls back to one with a bound:
// the bound's report comes at its time, not after the watch's longest sleep (5 s).
TEST_F(BridgeLogin, ReadySessionFallingBackIsWatchedAtOnce)
{
    qm::ManualClock clock;
    qm::ScopedClock useClock(clock);
    SetLogin();
    svc->SetLoginError(0, "");
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the watch is asleep
    svc->GetLoginInfo().SetTradeStatus(TradeStatus_LoggedOut);
    clock.Advance(CPlatFormService::kFrontConnectBoundMs);
    EXPECT_TRUE(WaitUntil([&] { return svc->GetLoginErrorID() == LoginError_FrontUnreachable; }, 2500));
    EXPECT_EQ(0, svc->LogoutTrade());
}

// A closed port, then a front that accepts and never answers: each ends in its error on the
// login record once its bound has passed on the steady clock, while the library keeps trying.
TEST_F(BridgeLogin, UnreachableAndSilentFrontsAreReportedWithinTheirBounds)
{
    const std::string unreachable = LoginText("LOGIN_ERR_FRONT_UNREACHABLE");
    const std::string silent = LoginText("LOGIN_ERR_FRONT_SILENT");
    qm::ManualClock clock;
    qm::ScopedClock useClock(clock);
    setenv("QM_CTP_RECONNECT_MS", "20", 1);

    // A port nobody listens on.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    SetLogin();
    svc->GetLoginInfo().TradeFrontAddrs = {"tcp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port))};
    svc->SetLoginError(0, "");
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    clock.Advance(CPlatFormService::kFrontConnectBoundMs - 1);
    EXPECT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_LoggedOut; }));
    EXPECT_EQ(0, svc->GetLoginErrorID());  // not before the bound
    clock.Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return svc->GetLoginErrorID() == LoginError_FrontUnreachable; }));
    EXPECT_EQ(unreachable, svc->GetLoginErrorMsg());
    EXPECT_EQ(TradeStatus_LoggedOut, svc->GetTradeStatus());

    // The library is still trying: once the port listens it connects, and the report goes.
    ASSERT_EQ(0, listen(fd, 4));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_FrontConnected; }));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetLoginErrorID() == 0; }));

    // Nothing ever answers the login.
    clock.Advance(CPlatFormService::kFrontAnswerBoundMs);
    ASSERT_TRUE(WaitUntil([&] { return svc->GetLoginErrorID() == LoginError_FrontSilent; }));
    EXPECT_EQ(silent, svc->GetLoginErrorMsg());
    EXPECT_EQ(TradeStatus_FrontConnected, svc->GetTradeStatus());
    EXPECT_TRUE(svc->HasTradeThread());

    EXPECT_EQ(0, svc->LogoutTrade());
    EXPECT_FALSE(svc->HasTradeThread());
    close(fd);
    unsetenv("QM_CTP_RECONNECT_MS");
}

} // namespace

namespace {

// Each account's trading and market-data libraries keep their flow files in their own folder
// below the user's private folder; nothing lands beside the program or in the working folder.
TEST_F(BridgeLogin, EachAccountAndSideHasItsOwnFlowFolder)
{
    const std::string cwdFlow = "TradingDay.con";
    const bool cwdHadFlow = access(cwdFlow.c_str(), F_OK) == 0;
    SetLogin();
    ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }));
    ASSERT_EQ(0, svc->LoginQuot(kUser, kPassword));
    ASSERT_TRUE(WaitUntil([&] { return svc->GetQuotStatus() == QuotState_Ready; }));
    svc->LogoutTrade();
    svc->LogoutQuot();

    const std::string privateDir = GetPrivateDirStr();
    ASSERT_EQ(0u, privateDir.rfind(root + "/quillmarsh-", 0)) << privateDir;
    struct Case {
        const char* side;
        std::vector<const char*> files;
    } const cases[] = {
        {"td", {"DialogRsp.con", "Private.con", "Public.con", "QueryRsp.con", "TradingDay.con"}},
        {"md", {"DialogRsp.con", "QueryRsp.con", "TradingDay.con"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string dir = AccountFlowPath(kBroker, kUser, c.side);
        EXPECT_EQ(privateDir + "flow/" + kBroker + "/" + kUser + "/" + c.side + "/", dir);
        struct stat st;
        ASSERT_EQ(0, stat(dir.c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 0777);
        for (const char* file : c.files) {
            ASSERT_EQ(0, stat((dir + file).c_str(), &st)) << file;
            EXPECT_EQ(0600u, st.st_mode & 0777) << file;
        }
    }
    // Another account, and odd ids, never share or leave the folder.
    EXPECT_NE(AccountFlowPath(kBroker, "880002", "td"), AccountFlowPath(kBroker, kUser, "td"));
    EXPECT_EQ(privateDir + "flow/9999/%2E%2E%2Fx/td/", AccountFlowPath(kBroker, "../x", "td"));
    EXPECT_EQ("", AccountFlowPath("", kUser, "td"));
    EXPECT_EQ(access((root + "/TradingDay.con").c_str(), F_OK), -1);
    EXPECT_EQ(cwdHadFlow, access(cwdFlow.c_str(), F_OK) == 0);
}

} // namespace
