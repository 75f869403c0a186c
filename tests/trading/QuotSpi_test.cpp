/*
 * Calls the connection, login, logout and for-quote callbacks of CQuotSpi directly and checks
 * their effects on a fake service. State changes and login errors are stored in the service,
 * requests are recorded by its fake API, and packages pass through a real cache that Take drains.
 * An accepted login runs on into real subscription bookkeeping, whose calls end in the same fake
 * API. The fixture installs a clock and a module path before creating the object and removes them
 * after deleting it, since both are global.
 */
#include "terminal/trading/QuotSpi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSubscriptions.h"
#include "terminal/util/PackageCache.h"

namespace {

// Stands in for the market-data API: it keeps what was requested and reports success, but triggers
// no answer. Each test supplies the answers by calling the callbacks itself.
class FakeMdApi : public CThostFtdcMdApi {
public:
    std::vector<CThostFtdcReqUserLoginField> logins;
    std::vector<int> loginIds;
    std::vector<std::string> subscribed;
    int subscribeCalls = 0;

    void Release() override {}
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char*) override {}
    void RegisterSpi(CThostFtdcMdSpi*) override {}
    int SubscribeMarketData(char* ids[], int n) override {
        ++subscribeCalls;
        // Stores each id as a string of its own, so the record does not depend on the caller's
        // character buffers.
        for (int i = 0; i < n; ++i) subscribed.push_back(ids[i]);
        return 0;
    }
    int UnSubscribeMarketData(char*[], int) override { return 0; }
    int SubscribeForQuoteRsp(char*[], int) override { return 0; }
    int UnSubscribeForQuoteRsp(char*[], int) override { return 0; }
    int ReqUserLogin(CThostFtdcReqUserLoginField* req, int id) override {
        logins.push_back(*req);
        loginIds.push_back(id);
        return 0;
    }
    int ReqUserLogout(CThostFtdcUserLogoutField*, int) override { return 0; }
};

// The service side of the callbacks, with the real subscription bookkeeping behind it.
class FakeService : public IQuotSpiService, public IQuotSubscriptionHost {
public:
    FakeMdApi api;
    // The bookkeeping uses this same object as its host, so its subscribe calls can be read back
    // from api.
    CQuotSubscriptions subs{*this};
    CPackageCache cache{1 << 16, 1};
    // Not Ready yet, which is why wishes registered at the start of a test cause no subscribe
    // call.
    int32_t state = QuotState_LoginStarted;
    int32_t counter = 5;
    CThostFtdcRspInfoField lastError{};

    CThostFtdcMdApi* GetQuotApi() override { return &api; }
    CPackageCache* GetPackageCache() override { return &cache; }
    void FillQuotLoginRequest(CThostFtdcReqUserLoginField& req) override {
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, "0001");
        std::strcpy(req.Password, "secret");
        std::strcpy(req.OneTimePassword, "123456");
    }
    void SetQuotState(int32_t s) override { state = s; }
    // Post-increment, so the first login request carries 5 and the counter then stands at 6.
    int32_t NextRequestID() override { return counter++; }
    void SetLastLoginError(const CThostFtdcRspInfoField& info) override { lastError = info; }
    int OnQuotLogin() override { return subs.OnQuotLogin(); }
    int32_t GetQuotStatus() override { return state; }
    bool IsTradeReady() override { return false; }
    void GetAllOptions(std::vector<std::string>&) override {}
    CWriteLog* GetLogWriter() override { return nullptr; }

    // Windows want these instruments while the market-data side is down.
    void Want(std::initializer_list<const char*> ids, int gid = 8100) {
        // 0 adds the wish of the given window group, and 1 takes it back.
        for (const char* id : ids) subs.SetSubscribeStatus(id, gid, 0);
    }
    // No leg belongs to a combination here. Clearing out keeps an earlier result in the caller's
    // vector from being taken for an answer.
    bool GetCombInstrumentIDsByLeg(const std::string&, std::vector<std::string>& out) override {
        out.clear();
        return false;
    }

    // The packages published so far, oldest first; the cache is emptied.
    std::vector<std::vector<char>> Take() {
        std::vector<std::vector<char>> out;
        PackageHead head;
        std::vector<char> buf(2048);
        // PeekPackage does not remove anything. Without the delete at the end of the body, the
        // loop would read the same package for ever.
        while (cache.PeekPackage(&head, buf.data(), static_cast<int32_t>(buf.size()))) {
            EXPECT_EQ(head.CMDID, reinterpret_cast<BusinessHead*>(buf.data())->BID);
            EXPECT_EQ(head.DataLen, reinterpret_cast<BusinessHead*>(buf.data())->Size);
            out.emplace_back(buf.begin(), buf.begin() + head.DataLen);
            cache.DeleteCurPackage();
        }
        return out;
    }
};

// Checks that the bytes are exactly as long as P, then reads them in place. The reference is good
// only while the vector lives.
template <class P>
const P& As(const std::vector<char>& bytes) {
    EXPECT_EQ(bytes.size(), sizeof(P));
    return *reinterpret_cast<const P*>(bytes.data());
}

class QuotSpiTest : public testing::Test {
protected:
    qm::ManualClock clock{4000000123LL};
    std::string dir;
    FakeService service;
    CQuotSpi* spi = nullptr;

    // Clock and path are in place before the object is built, so it cannot pick up the real ones.
    // The directory name is unique to each test run.
    void SetUp() override {
        char tmpl[] = "/tmp/qm_quotspi_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        qm::SetModuleFilePathOverride((dir + "/Quillmarsh").c_str());
        qm::SetClock(&clock);
        spi = new CQuotSpi(&service);
    }
    void TearDown() override {
        // Deleted while the clock and the log directory still exist; only then are the global
        // overrides taken away and the files removed.
        delete spi;
        qm::SetClock(nullptr);
        qm::SetModuleFilePathOverride(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    static CThostFtdcRspUserLoginField Login() {
        CThostFtdcRspUserLoginField f{};
        std::strcpy(f.TradingDay, "20240105");
        std::strcpy(f.UserID, "0001");
        f.FrontID = 1;
        f.SessionID = 0x1234;
        return f;
    }
};

TEST_F(QuotSpiTest, FrontConnectedPublishesAndLogsIn) {
    spi->OnFrontConnected();
    EXPECT_EQ(service.state, QuotState_FrontConnected);
    ASSERT_EQ(service.api.logins.size(), 1u);
    EXPECT_EQ(service.api.loginIds[0], 5);
    EXPECT_EQ(service.counter, 6);
    EXPECT_STREQ(service.api.logins[0].BrokerID, "9999");
    EXPECT_STREQ(service.api.logins[0].Password, "secret");
    EXPECT_STREQ(service.api.logins[0].OneTimePassword, "123456");
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 1u);
    const auto& p = As<Package_FrontConnected>(pkgs[0]);
    EXPECT_EQ(p.Head.BID, BID_FrontConnected);
    EXPECT_EQ(p.bTrader, 0);
}

// Six wishes, one of them repeated for another group and one withdrawn, come down to four
// subscribe calls. They are sorted by byte value, which puts capitals before small letters.
TEST_F(QuotSpiTest, AcceptedLoginSubscribesAgainInAscendingOrder) {
    service.Want({"rb2405", "IF2403", "cu2405", "SPD CF805&CF809"});
    service.Want({"cu2405"}, 8101);
    service.Want({"zn2405"});
    service.subs.SetSubscribeStatus("zn2405", 8100, 1);  // no window wants it any more
    EXPECT_EQ(service.api.subscribeCalls, 0);
    spi->OnFrontConnected();
    CThostFtdcRspUserLoginField login = Login();
    spi->OnRspUserLogin(&login, nullptr, 5, true);
    EXPECT_EQ(service.state, QuotState_Ready);
    EXPECT_EQ(service.api.subscribeCalls, 4);  // one instrument per call
    EXPECT_EQ(service.api.subscribed,
              (std::vector<std::string>{"IF2403", "SPD CF805&CF809", "cu2405", "rb2405"}));
    std::set<std::string> accepted;
    service.subs.GetMarketDataSubscriptions(accepted);
    EXPECT_EQ(accepted.size(), 4u);
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 2u);
    const auto& p = As<Package_RspUserLogin>(pkgs[1]);
    EXPECT_EQ(p.Head.BID, BID_RspUserLogin);
    EXPECT_EQ(p.bTrader, 0);
    EXPECT_EQ(p.RequestID, 5);
    EXPECT_EQ(p.bIsLast, 1);
    // 4000000123 exceeds the signed 32-bit range but fits the unsigned one, so the tick count must
    // arrive unchanged.
    EXPECT_EQ(p.CurTickCount, static_cast<uint32_t>(4000000123LL));
    EXPECT_STREQ(p.UserLogin.TradingDay, "20240105");
    EXPECT_EQ(p.RspInfo.ErrorID, 0);

    // A reconnection logs in and subscribes again what windows still want.
    service.subs.UnSubscribeQuotByGID(8100);
    // Starts the record afresh for the reconnection. With group 8100 gone, only group 8101's wish
    // for cu2405 remains.
    service.api.subscribeCalls = 0;
    service.api.subscribed.clear();
    spi->OnFrontDisconnected(0x1001);
    spi->OnFrontConnected();
    spi->OnRspUserLogin(&login, nullptr, 6, true);
    EXPECT_EQ(service.api.subscribed, (std::vector<std::string>{"cu2405"}));
    EXPECT_EQ(service.api.logins.size(), 2u);

    // Nothing wanted: no subscribe call.
    service.subs.UnSubscribeQuotByGID(8101);
    service.api.subscribeCalls = 0;
    spi->OnFrontConnected();
    spi->OnRspUserLogin(&login, nullptr, 7, true);
    EXPECT_EQ(service.api.subscribeCalls, 0);
}

// Error 3 makes the login a refusal: the service keeps the error, cu2405 stays unsubscribed, and
// the package still tells its reader why.
TEST_F(QuotSpiTest, RefusedLoginKeepsTheErrorAndStillPublishes) {
    service.Want({"cu2405"});
    spi->OnFrontConnected();
    CThostFtdcRspUserLoginField login = Login();
    CThostFtdcRspInfoField info{};
    info.ErrorID = 3;
    std::strcpy(info.ErrorMsg, "CTP:bad password");
    spi->OnRspUserLogin(&login, &info, 5, true);
    EXPECT_EQ(service.state, QuotState_Refused);
    EXPECT_EQ(service.lastError.ErrorID, 3);
    EXPECT_STREQ(service.lastError.ErrorMsg, "CTP:bad password");
    EXPECT_EQ(service.api.subscribeCalls, 0);
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 2u);
    EXPECT_EQ(As<Package_RspUserLogin>(pkgs[1]).RspInfo.ErrorID, 3);

    // Without the login field: no package, the state still follows the answer.
    spi->OnRspUserLogin(nullptr, &info, 6, true);
    EXPECT_EQ(service.state, QuotState_Refused);
    EXPECT_TRUE(service.Take().empty());
}

TEST_F(QuotSpiTest, DisconnectionFromAnyStateWithTheReason) {
    spi->OnFrontConnected();
    CThostFtdcRspUserLoginField login = Login();
    spi->OnRspUserLogin(&login, nullptr, 5, true);
    ASSERT_EQ(service.state, QuotState_Ready);
    // Empties the cache of the connect and login packages, so the next Take holds the
    // disconnection alone.
    service.Take();
    spi->OnFrontDisconnected(0x1001);
    EXPECT_EQ(service.state, QuotState_Disconnected);
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 1u);
    const auto& p = As<Package_FrontDisconnected>(pkgs[0]);
    EXPECT_EQ(p.bTrader, 0);
    EXPECT_EQ(p.nReason, 0x1001);
    // The next connection logs in again.
    spi->OnFrontConnected();
    EXPECT_EQ(service.state, QuotState_FrontConnected);
    EXPECT_EQ(service.api.logins.size(), 2u);
}

// Six calls give three packages: a null logout, a null response info or a null instrument each
// suppresses its own package only.
TEST_F(QuotSpiTest, LogoutAndForQuoteAnswers) {
    CThostFtdcUserLogoutField logout{};
    std::strcpy(logout.UserID, "0001");
    spi->OnRspUserLogout(&logout, nullptr, 9, true);
    spi->OnRspUserLogout(nullptr, nullptr, 9, true);
    CThostFtdcSpecificInstrumentField inst{};
    std::strcpy(inst.InstrumentID, "m2405-C-3000");
    CThostFtdcRspInfoField info{};
    spi->OnRspSubForQuoteRsp(&inst, &info, 1, true);
    spi->OnRspSubForQuoteRsp(&inst, nullptr, 1, true);  // no response info: no package
    spi->OnRspUnSubForQuoteRsp(nullptr, &info, 1, true);
    spi->OnRspUnSubForQuoteRsp(&inst, &info, 1, true);
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 3u);
    const auto& out = As<Package_RspUserLogout>(pkgs[0]);
    // The logout package is marked as coming from the quote side, and it keeps the request number
    // 9 passed to the callback.
    EXPECT_EQ(out.bQuot, 1);
    EXPECT_EQ(out.RequestID, 9);
    EXPECT_STREQ(out.UserLogout.UserID, "0001");
    EXPECT_EQ(As<Package_ForQuoteSubscription>(pkgs[1]).Head.BID, BID_RspSubForQuoteRsp);
    EXPECT_STREQ(As<Package_ForQuoteSubscription>(pkgs[1]).InstrumentID, "m2405-C-3000");
    EXPECT_EQ(As<Package_ForQuoteSubscription>(pkgs[2]).Head.BID, BID_RspUnSubForQuoteRsp);
}

// The login state must advance even when its package cannot be stored, and the failed write must
// leave the cache empty, with no partial package.
TEST_F(QuotSpiTest, FullCacheStillMovesTheState) {
    service.cache.Allocate(64);
    CThostFtdcRspUserLoginField login = Login();
    spi->OnRspUserLogin(&login, nullptr, 5, true);  // 272 bytes do not fit
    EXPECT_EQ(service.state, QuotState_Ready);
    EXPECT_TRUE(service.cache.IsEmpty());
}

TEST_F(QuotSpiTest, PasswordNeverReachesTheLog) {
    spi->OnFrontConnected();
    std::string all;
    // The shell expands the glob because it stands outside the quotes. If there is no log, the
    // text stays empty, and the broker check below then fails instead of letting the two absence
    // checks pass unnoticed.
    FILE* p = popen(("cat '" + dir + "'/log_Quillmarsh/* 2>/dev/null").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
    pclose(p);
    EXPECT_NE(all.find("BrokerID=[9999]"), std::string::npos) << all;
    EXPECT_EQ(all.find("secret"), std::string::npos);
    EXPECT_EQ(all.find("123456"), std::string::npos);
}

}  // namespace
