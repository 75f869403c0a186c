/*
 * Drives the market-data callbacks of CQuotSpi by hand and checks what comes out: the connection
 * state, the login and subscribe requests, the packages in the cache and the text in the log. A
 * fake service stands behind the callbacks. It hands out a recording API and a real package cache,
 * and passes an accepted login on to real subscription bookkeeping, which then calls the recording
 * API. A test calls a callback, then drains the cache with Take and reads each package through its
 * expected struct. The second fixture adds two-leg combinations and checks when a leg's quote
 * changes the combination's quote. The clock, module path and settings are global, so the fixture
 * sets them before it creates the object under test and restores them after deleting it.
 */
#include "terminal/trading/QuotSpi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSubscriptions.h"
#include "terminal/util/PackageCache.h"

namespace {

// Records login and subscribe requests and answers 0 to each. It never calls back, so a test has
// to play the front itself by calling the matching method on spi.
class FakeMdApi : public CThostFtdcMdApi {
public:
    // Holds copies of the request structs, so a test can still read them after the caller's own
    // struct has gone.
    std::vector<CThostFtdcReqUserLoginField> logins;
    std::vector<int> loginIds;
    std::vector<std::string> subscribed;
    // Counts calls, while subscribed collects instruments. Comparing the two shows whether
    // instruments were sent singly or in a batch.
    int subscribeCalls = 0;

    void Release() override {}
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char*) override {}
    void RegisterSpi(CThostFtdcMdSpi*) override {}
    int SubscribeMarketData(char* ids[], int n) override {
        ++subscribeCalls;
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
    // Gets this service as its host, so the subscriptions it sends on login land in the api member
    // above.
    CQuotSubscriptions subs{*this};
    CPackageCache cache{1 << 16, 1};
    // Starts short of Ready, so what Want registers is only remembered and no subscribe call goes
    // out before a login is accepted.
    int32_t state = QuotState_LoginStarted;
    int32_t counter = 5;
    CThostFtdcRspInfoField lastError{};

    CThostFtdcMdApi* GetQuotApi() override { return &api; }
    CPackageCache* GetPackageCache() override { return &cache; }
    // Fills in recognisable values, so that one test can find them in the request and another can
    // search the log for them.
    void FillQuotLoginRequest(CThostFtdcReqUserLoginField& req) override {
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, "0001");
        std::strcpy(req.Password, "secret");
        std::strcpy(req.OneTimePassword, "123456");
    }
    void SetQuotState(int32_t s) override { state = s; }
    // Returns the value before the increment: the first request gets 5 and leaves the counter at
    // 6.
    int32_t NextRequestID() override { return counter++; }
    void SetLastLoginError(const CThostFtdcRspInfoField& info) override { lastError = info; }
    // This link makes an accepted login lead to subscriptions: the callback reports the login
    // here, and the bookkeeping sends what is still wanted.
    int OnQuotLogin() override { return subs.OnQuotLogin(); }
    int32_t GetQuotStatus() override { return state; }
    bool IsTradeReady() override { return false; }
    void GetAllOptions(std::vector<std::string>&) override {}
    CWriteLog* GetLogWriter() override { return nullptr; }

    // Windows want these instruments while the market-data side is down.
    void Want(std::initializer_list<const char*> ids, int gid = 8100) {
        // The last argument 0 registers the wish of window group gid; 1 withdraws it, as the
        // zn2405 case does. Wishes are kept per group, so one instrument can be wanted by several.
        for (const char* id : ids) subs.SetSubscribeStatus(id, gid, 0);
    }
    std::map<std::string, std::vector<std::string>> combsOfLeg;
    // Overwrites out on a miss as well, so a caller that reuses its vector does not see the
    // combinations of an earlier leg. The result is true only for a non-empty list.
    bool GetCombInstrumentIDsByLeg(const std::string& leg, std::vector<std::string>& out) override {
        auto it = combsOfLeg.find(leg);
        out = it == combsOfLeg.end() ? std::vector<std::string>() : it->second;
        return !out.empty();
    }

    // The packages published so far, oldest first; the cache is emptied.
    std::vector<std::vector<char>> Take() {
        std::vector<std::vector<char>> out;
        PackageHead head;
        std::vector<char> buf(2048);
        // Peeking leaves the package in place, so the loop advances only through DeleteCurPackage
        // at its end. The buffer bounds a package at 2048 bytes.
        while (cache.PeekPackage(&head, buf.data(), static_cast<int32_t>(buf.size()))) {
            // The command and the length are held twice, in the cache's head and at the start of
            // the payload, and the two have to agree.
            EXPECT_EQ(head.CMDID, reinterpret_cast<BusinessHead*>(buf.data())->BID);
            EXPECT_EQ(head.DataLen, reinterpret_cast<BusinessHead*>(buf.data())->Size);
            out.emplace_back(buf.begin(), buf.begin() + head.DataLen);
            cache.DeleteCurPackage();
        }
        return out;
    }
};

// Views the raw bytes as package type P after checking that the size matches exactly. The result
// refers into the vector, so the vector must outlive it; that is why tests keep the result of Take
// in a local variable.
template <class P>
const P& As(const std::vector<char>& bytes) {
    EXPECT_EQ(bytes.size(), sizeof(P));
    return *reinterpret_cast<const P*>(bytes.data());
}

class QuotSpiTest : public testing::Test {
protected:
    // The value lies above the signed 32-bit maximum of 2147483647 but below the unsigned one of
    // 4294967295, so a tick count squeezed through a signed type would show.
    qm::ManualClock clock{4000000123LL};
    std::string dir;
    FakeService service;
    CQuotSpi* spi = nullptr;

    // The path override and the clock come before the construction of CQuotSpi, so that anything
    // it reads from them, even in its constructor, is already the test's own. The unique directory
    // keeps the logs of parallel runs apart.
    void SetUp() override {
        char tmpl[] = "/tmp/qm_quotspi_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        qm::SetModuleFilePathOverride((dir + "/Quillmarsh").c_str());
        qm::SetClock(&clock);
        PlatformConfig::ResetToBuiltIn();
        spi = new CQuotSpi(&service);
    }
    void TearDown() override {
        // The object goes first, while its clock and directory still exist. The global clock
        // pointer is then cleared before the clock member is destroyed with the fixture.
        delete spi;
        // The switches are global and would outlive the test that changed them, so they are reset
        // here as well as in SetUp.
        PlatformConfig::ResetToBuiltIn();
        qm::SetClock(nullptr);
        qm::SetModuleFilePathOverride(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Everything the callbacks' log writer wrote so far.
    std::string ReadLog() {
        std::string all;
        // The glob stands outside the quotes so that the shell expands it. With no log file yet,
        // cat's complaint is discarded and the result is an empty string.
        FILE* p = popen(("cat '" + dir + "'/log_Quillmarsh/* 2>/dev/null").c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
        pclose(p);
        return all;
    }
    // Zero-initialised first, so fields not set here have a known value and the strings are
    // terminated.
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

// An accepted login sends the remembered wishes once per instrument, however many groups want it.
// The order is by byte value, so capitals come before small letters: IF2403 and SPD precede cu2405
// and rb2405.
TEST_F(QuotSpiTest, AcceptedLoginSubscribesAgainInAscendingOrder) {
    service.Want({"rb2405", "IF2403", "cu2405", "SPD CF805&CF809"});
    service.Want({"cu2405"}, 8101);
    service.Want({"zn2405"});
    service.subs.SetSubscribeStatus("zn2405", 8100, 1);  // no window wants it any more
    EXPECT_EQ(service.api.subscribeCalls, 0);
    spi->OnFrontConnected();
    CThostFtdcRspUserLoginField login = Login();
    // A null response info counts as acceptance, and the published package then carries error 0.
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
    // Index 1, because OnFrontConnected has already put its own package at index 0.
    const auto& p = As<Package_RspUserLogin>(pkgs[1]);
    EXPECT_EQ(p.Head.BID, BID_RspUserLogin);
    EXPECT_EQ(p.bTrader, 0);
    EXPECT_EQ(p.RequestID, 5);
    EXPECT_EQ(p.bIsLast, 1);
    EXPECT_EQ(p.CurTickCount, static_cast<uint32_t>(4000000123LL));
    EXPECT_STREQ(p.UserLogin.TradingDay, "20240105");
    EXPECT_EQ(p.RspInfo.ErrorID, 0);

    // A reconnection logs in and subscribes again what windows still want.
    service.subs.UnSubscribeQuotByGID(8100);
    // Clears the recorder, so that what follows shows the reconnection alone. Group 8100 has just
    // been dropped, which leaves cu2405, still wanted by group 8101.
    service.api.subscribeCalls = 0;
    service.api.subscribed.clear();
    spi->OnFrontDisconnected(0x1001);
    spi->OnFrontConnected();
    spi->OnRspUserLogin(&login, nullptr, 6, true);
    EXPECT_EQ(service.api.subscribed, (std::vector<std::string>{"cu2405"}));
    // The login list was not cleared, so 2 means the first login plus that of the reconnection.
    EXPECT_EQ(service.api.logins.size(), 2u);

    // Nothing wanted: no subscribe call.
    service.subs.UnSubscribeQuotByGID(8101);
    service.api.subscribeCalls = 0;
    spi->OnFrontConnected();
    spi->OnRspUserLogin(&login, nullptr, 7, true);
    EXPECT_EQ(service.api.subscribeCalls, 0);
}

// A non-zero ErrorID turns the answer into a refusal: the error is handed to the service and
// nothing is subscribed, although cu2405 is wanted. The login package goes out all the same and
// carries the error to its reader.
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
    // The earlier Take emptied the cache, so an empty result here speaks for the second answer
    // alone.
    EXPECT_TRUE(service.Take().empty());
}

TEST_F(QuotSpiTest, DisconnectionFromAnyStateWithTheReason) {
    spi->OnFrontConnected();
    CThostFtdcRspUserLoginField login = Login();
    spi->OnRspUserLogin(&login, nullptr, 5, true);
    ASSERT_EQ(service.state, QuotState_Ready);
    // Drops the connect and login packages, so that the disconnection is the only one left to
    // count.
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

// Of the six calls three publish. The null logout, the null response info and the null instrument
// each drop their package without disturbing the order of the others.
TEST_F(QuotSpiTest, LogoutAndForQuoteAnswers) {
    CThostFtdcUserLogoutField logout{};
    std::strcpy(logout.UserID, "0001");
    spi->OnRspUserLogout(&logout, nullptr, 9, true);
    spi->OnRspUserLogout(nullptr, nullptr, 9, true);
    CThostFtdcSpecificInstrumentField inst{};
    std::strcpy(inst.InstrumentID, "m2405-C-3000");
    // An empty info still counts as present. Only a null pointer suppresses the package.
    CThostFtdcRspInfoField info{};
    spi->OnRspSubForQuoteRsp(&inst, &info, 1, true);
    spi->OnRspSubForQuoteRsp(&inst, nullptr, 1, true);  // no response info: no package
    spi->OnRspUnSubForQuoteRsp(nullptr, &info, 1, true);
    spi->OnRspUnSubForQuoteRsp(&inst, &info, 1, true);
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 3u);
    const auto& out = As<Package_RspUserLogout>(pkgs[0]);
    EXPECT_EQ(out.bQuot, 1);
    EXPECT_EQ(out.RequestID, 9);
    EXPECT_STREQ(out.UserLogout.UserID, "0001");
    EXPECT_EQ(As<Package_ForQuoteSubscription>(pkgs[1]).Head.BID, BID_RspSubForQuoteRsp);
    EXPECT_STREQ(As<Package_ForQuoteSubscription>(pkgs[1]).InstrumentID, "m2405-C-3000");
    EXPECT_EQ(As<Package_ForQuoteSubscription>(pkgs[2]).Head.BID, BID_RspUnSubForQuoteRsp);
}

// The state change must not depend on room in the cache: a package that does not fit is dropped
// whole and leaves nothing behind, while the login still counts as accepted.
TEST_F(QuotSpiTest, FullCacheStillMovesTheState) {
    service.cache.Allocate(64);
    CThostFtdcRspUserLoginField login = Login();
    spi->OnRspUserLogin(&login, nullptr, 5, true);  // 272 bytes do not fit
    EXPECT_EQ(service.state, QuotState_Ready);
    EXPECT_TRUE(service.cache.IsEmpty());
}

TEST_F(QuotSpiTest, PasswordNeverReachesTheLog) {
    spi->OnFrontConnected();
    const std::string all = ReadLog();
    // This positive check comes first because an empty log would pass the two searches below it
    // without proving anything.
    EXPECT_NE(all.find("BrokerID=[9999]"), std::string::npos) << all;
    EXPECT_EQ(all.find("secret"), std::string::npos);
    EXPECT_EQ(all.find("123456"), std::string::npos);
}

// --- Quotes

constexpr const char* kComb = "SP m1905&m1909";

// Builds a quote whose prices all follow from last, so expected values can be worked out by hand:
// 5020 gives bid 5019 and ask 5021, and 28 gives 27 and 29.
CThostFtdcDepthMarketDataField QuoteField(const char* id, double last, const char* time = "10:15:00", int ms = 0) {
    CThostFtdcDepthMarketDataField f{};
    std::strcpy(f.TradingDay, "20240105");
    std::strcpy(f.InstrumentID, id);
    std::strcpy(f.ExchangeID, "DCE");
    f.LastPrice = last;
    f.Volume = 7;
    f.BidPrice1 = last - 1;
    f.BidVolume1 = 3;
    f.AskPrice1 = last + 1;
    f.AskVolume1 = 4;
    f.UpperLimitPrice = last + 100;
    f.LowerLimitPrice = last - 100;
    f.PreSettlementPrice = last - 10;
    f.PreClosePrice = last - 5;
    std::strcpy(f.UpdateTime, time);
    f.UpdateMillisec = ms;
    return f;
}

// Adds a combination of two legs and turns on its derivation from leg quotes. A test sends quotes
// with Send, then compares what was published with what GetLastQuot has kept.
class QuotSpiQuotes : public QuotSpiTest {
protected:
    void SetUp() override {
        QuotSpiTest::SetUp();
        // Has to follow the base SetUp, which resets the settings and would undo these switches.
        PlatformCfg::UseComb = true;
        PlatformCfg::GenerateCombQuotByLegQuot = true;
        service.combsOfLeg = {{"m1905", {kComb}}, {"m1909", {kComb}}};
    }
    // Takes the quote by value, so a temporary from QuoteField becomes an object whose address the
    // callback can take.
    void Send(CThostFtdcDepthMarketDataField f) { spi->OnRtnDepthMarketData(&f); }
    // The quote records published since the last call.
    std::vector<PlatformStru_DepthMarketData> Published() {
        std::vector<PlatformStru_DepthMarketData> out;
        for (const auto& bytes : service.Take()) {
            const auto& p = As<Package_RtnDepthMarketData>(bytes);
            EXPECT_EQ(p.Head.BID, BID_RtnDepthMarketData);
            EXPECT_EQ(p.Head.AccountIndex, 0);
            EXPECT_EQ(p.HasOpenDetail, 0);
            out.push_back(p.Record);
        }
        return out;
    }
    // The lookup is a non-fatal check: a missing quote is reported under its id and the test goes
    // on.
    PlatformStru_DepthMarketData Last(const std::string& id) {
        PlatformStru_DepthMarketData q;
        EXPECT_TRUE(spi->GetLastQuot(id, q)) << id;
        return q;
    }
};

// A null quote publishes nothing. A plain one is both published and stored under its instrument,
// and SetLastQuot replaces the stored record.
TEST_F(QuotSpiQuotes, PlainQuoteIsPublishedAndKept) {
    spi->OnRtnDepthMarketData(nullptr);
    EXPECT_TRUE(service.Take().empty());
    Send(QuoteField("cu2405", 70000));
    const auto pub = Published();
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_STREQ(pub[0].InstrumentID, "cu2405");
    EXPECT_EQ(pub[0].LastPrice, 70000);
    EXPECT_EQ(Last("cu2405").LastPrice, 70000);

    PlatformStru_DepthMarketData none;
    // A lookup that misses returns false and leaves the record all zero, which the comparison
    // checks byte by byte, padding included.
    EXPECT_FALSE(spi->GetLastQuot("zz", none));
    const std::vector<char> zeroes(sizeof none, 0);
    EXPECT_EQ(std::memcmp(&none, zeroes.data(), sizeof none), 0);

    PlatformStru_DepthMarketData stored = pub[0];
    stored.LastPrice = 1;
    EXPECT_TRUE(spi->SetLastQuot(stored));
    EXPECT_EQ(Last("cu2405").LastPrice, 1);
}

TEST_F(QuotSpiQuotes, CombinationTakesItsLegsOnlyOnceBothWereSeen) {
    // Only the first leg seen: the combination's quote goes on as the exchange sent it.
    Send(QuoteField("m1905", 5020));
    Published();
    Send(QuoteField(kComb, 28));
    auto pub = Published();
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_EQ(pub[0].LastPrice, 28);
    EXPECT_EQ(Last(kComb).LastPrice, 28);

    // Both legs seen, only the last-price switch on (the default): 5020 - 4990 = 30, the
    // exchange's bid and ask stay.
    Send(QuoteField("m1909", 4990));
    pub = Published();
    ASSERT_EQ(pub.size(), 2u) << "the leg and the combination derived from it";
    EXPECT_STREQ(pub[1].InstrumentID, kComb);
    EXPECT_EQ(pub[1].LastPrice, 30);
    EXPECT_EQ(pub[1].BidPrice1, 27);
    EXPECT_EQ(pub[1].AskPrice1, 29);
    // With both legs known, the combination's own quote is corrected before it is published and
    // stored: 28 becomes 30, and the bid stays at 27.
    Send(QuoteField(kComb, 28));
    pub = Published();
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_EQ(pub[0].LastPrice, 30);
    EXPECT_EQ(pub[0].BidPrice1, 27);
    EXPECT_EQ(Last(kComb).LastPrice, 30);
}

// Either switch alone is enough to stop the derivation. Four quotes in give four out, so no
// derived one was added, and the last is sent with both legs known, where 28 would otherwise have
// become 30.
TEST_F(QuotSpiQuotes, SwitchesOffLeaveQuotesAlone) {
    struct Case { const char* what; bool useComb, anyCalc; };
    for (const Case& c : {Case{"UseComb off", false, true}, Case{"no calculation", true, false}}) {
        PlatformCfg::UseComb = c.useComb;
        PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice = c.anyCalc;
        Send(QuoteField(kComb, 28));
        Send(QuoteField("m1905", 5020));
        Send(QuoteField("m1909", 4990));
        Send(QuoteField(kComb, 28));
        const auto pub = Published();
        ASSERT_EQ(pub.size(), 4u) << c.what;
        EXPECT_EQ(pub[3].LastPrice, 28) << c.what;
        EXPECT_EQ(Last(kComb).LastPrice, 28) << c.what;
    }
}

// A missing leg value makes only the derived fields that use it invalid. Bid and ask cross the
// legs: the combination's ask needs leg 2's missing bid, while its bid is 5019 - 4991 = 28 instead
// of the 27 it was sent with.
TEST_F(QuotSpiQuotes, LegVolumeWithoutValueAndMissingBid) {
    PlatformCfg::CalcuCombQuotOnLegQuot_Volume = true;
    PlatformCfg::CalcuCombQuotOnLegQuot_AskBid = true;
    Send(QuoteField(kComb, 28));
    Send(QuoteField("m1905", 5020));
    auto leg2 = QuoteField("m1909", 4990);
    leg2.Volume = CombQuot::kInvalidInt;
    leg2.BidPrice1 = CombQuot::kInvalidDouble;
    Send(leg2);
    const auto pub = Published();
    // The three quotes sent plus one derived, which appears only after the second leg has arrived.
    ASSERT_EQ(pub.size(), 4u);
    const PlatformStru_DepthMarketData& comb = pub[3];
    EXPECT_STREQ(comb.InstrumentID, kComb);
    EXPECT_EQ(comb.Volume, CombQuot::kInvalidInt);          // 7 and no value
    EXPECT_EQ(comb.AskPrice1, CombQuot::kInvalidDouble);    // leg 2 bid has no value
    EXPECT_EQ(comb.BidPrice1, 5019 - 4991);                 // leg 1 bid - leg 2 ask
    EXPECT_EQ(comb.LastPrice, 30);
}

TEST_F(QuotSpiQuotes, UnchangedDerivedValuesPublishNothing) {
    Send(QuoteField(kComb, 28));
    Send(QuoteField("m1905", 5020));
    Send(QuoteField("m1909", 4990));
    // Reading the packages here also empties the cache, so the next count starts from zero.
    ASSERT_EQ(Published().size(), 4u);
    // Same prices, later time: the combination's derived values do not change.
    Send(QuoteField("m1909", 4990, "10:15:05", 0));
    auto pub = Published();
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_STREQ(pub[0].InstrumentID, "m1909");
    // A combination without a quote of its own gets none from its legs.
    service.combsOfLeg["m1905"].push_back("SP m1905&m1913");
    Send(QuoteField("m1913", 4000));
    Send(QuoteField("m1905", 5021));
    pub = Published();
    // The two legs and one combination, now 5021 - 4990 = 31. The other combination has both legs
    // too, but no stored quote to update.
    ASSERT_EQ(pub.size(), 3u);
    EXPECT_STREQ(pub[2].InstrumentID, kComb);
    EXPECT_EQ(pub[2].LastPrice, 31);
}

// The derived quote takes the later of its own time and the leg's, comparing the time text first
// and the milliseconds only within the same second. So 10:15:01.000 beats 10:15:00.500, but
// 10:14:59.900 does not.
TEST_F(QuotSpiQuotes, CombinationTimeMovesOnlyForward) {
    struct Case { const char* legTime; int legMs; const char* combTime; int combMs; const char* wantTime; int wantMs; };
    const Case cases[] = {
        {"10:15:01", 0, "10:15:00", 500, "10:15:01", 0},
        {"10:15:00", 200, "10:15:00", 500, "10:15:00", 500},
        {"10:15:00", 800, "10:15:00", 500, "10:15:00", 800},
        {"10:14:59", 900, "10:15:00", 500, "10:15:00", 500},
    };
    double price = 4990;
    for (const Case& c : cases) {
        Send(QuoteField("m1905", 5020));
        // The combination's own quote sets its time afresh in each round, so the 10:15:01 reached
        // in the first case does not carry over into the second.
        Send(QuoteField(kComb, 28, c.combTime, c.combMs));
        // Each round lowers the second leg by 1, from 4989 to 4986, so the derived price rises
        // from 31 to 34. An unchanged price would publish nothing and leave no time to check.
        Send(QuoteField("m1909", price -= 1, c.legTime, c.legMs));  // a new price changes the combination
        const auto pub = Published();
        ASSERT_GE(pub.size(), 3u) << c.legTime;
        EXPECT_STREQ(pub.back().InstrumentID, kComb);
        EXPECT_STREQ(pub.back().UpdateTime, c.wantTime) << c.legTime << "." << c.legMs;
        EXPECT_EQ(pub.back().UpdateMillisec, c.wantMs) << c.legTime << "." << c.legMs;
    }
}

// A null notice is ignored. A real one leaves two traces, a package of 100 bytes in the cache and
// a line in the log.
TEST_F(QuotSpiQuotes, ForQuoteNoticeIsPublishedAndLogged) {
    spi->OnRtnForQuoteRsp(nullptr);
    EXPECT_TRUE(service.Take().empty());
    CThostFtdcForQuoteRspField f{};
    std::strcpy(f.TradingDay, "20240105");
    std::strcpy(f.InstrumentID, "m2405-C-3000");
    std::strcpy(f.ForQuoteSysID, "FQ01");
    std::strcpy(f.ForQuoteTime, "10:00:00");
    spi->OnRtnForQuoteRsp(&f);
    const auto pkgs = service.Take();
    ASSERT_EQ(pkgs.size(), 1u);
    const auto& p = As<Package_RtnForQuoteRsp>(pkgs[0]);
    EXPECT_EQ(p.Head.BID, BID_RtnForQuoteRsp);
    EXPECT_EQ(p.Head.Size, 100);
    EXPECT_STREQ(p.Record.InstrumentID, "m2405-C-3000");
    EXPECT_STREQ(p.Record.ForQuoteSysID, "FQ01");

    const std::string all = ReadLog();
    EXPECT_NE(all.find("OnRtnForQuoteRsp(\xE8\xAF\xA2\xE4\xBB\xB7\xE9\x80\x9A\xE7\x9F\xA5) : ForQuoteRsp=[TradingDay=[20240105],"),
              std::string::npos);  // 询价通知, UTF-8 in the log
}

}  // namespace
