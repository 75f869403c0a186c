/*
 * Checks CServiceProxy from the outside, through its return codes, its output parameters and what
 * it passes on. Most tests use a fixture whose proxy forwards to a recording data center, so a
 * refusal by the proxy can be told from an answer of the data center. The fixture resets the
 * platform configuration before and after each test. Proxies built inside a test cover the other
 * states: one has no data center, others run Init to get a service with a login record and end
 * with Release. No test reaches a logged-in state, so the request methods are seen only refusing.
 */
#include "terminal/trading/ServiceProxy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/ExchangeInstrumentGroup.h"
#include "terminal/trading/PlatFormService.h"

namespace {

// A data center that keeps the subscriber table and records what reached it.
struct RecordingDataCenter : IServiceDataCenter {
    // Always answers 0, so a negative code from a subscription must come from the proxy. A second
    // subscription for the same BID and GID replaces the callback instead of adding an entry.
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc cb, bool replay) override {
        table[{BID, GID}] = cb;
        return 0;
    }
    // Answers -3 when the pair was not in the table, which a test provokes by removing the same
    // pair twice.
    int UnSubscribeBusinessData(int BID, int GID) override { return table.erase({BID, GID}) ? 0 : -3; }
    int GetWaitOrderVolume(const std::string&, const std::string&, char, char, char hedge) override {
        hedges.push_back(hedge);
        return 3;
    }
    // Writes the direction character into all three outputs, so the caller can see which direction
    // arrived: '1' comes back as 49.
    int GetCloseOrderVolume(const std::string&, const std::string&, char dir, int& c, int& ct, int& cy,
                            char hedge) override {
        hedges.push_back(hedge);
        c = ct = cy = dir;
        return 0;
    }
    // For an exchange other than SHFE the vector stays as it was and its size is returned, which
    // is 0 for an empty one.
    int GetInstrumentVector(std::vector<std::string>& out, const std::string& ex) override {
        if (ex == "SHFE") out = {"cu2501"};
        return static_cast<int>(out.size());
    }
    std::string GetExchangeID(const std::string& id) override { return id == "IF2506" ? "CFFEX" : ""; }
    // Building a std::string from a null pointer is undefined, so the proxy has to answer a null
    // date itself before it forwards.
    bool IsCurrentTradingDay(const char* yyyymmdd) override { return std::string(yyyymmdd) == "20250612"; }
    // Hands out a copy, which lets a test compare the proxy's result with the untouched groups
    // afterwards.
    int GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) override {
        out = groups;
        return static_cast<int>(out.size());
    }
    std::vector<ExchangeInstrumentGroup> groups;
    std::map<std::pair<int, int>, GuiCallBackFunc> table;
    // Hedge flags in order of arrival, as the proxy passed them on and not as the test gave them.
    std::vector<char> hedges;
};

int Callback(int32_t, char*) { return 0; }

struct ServiceProxyTest : ::testing::Test {
    void SetUp() override {
        PlatformConfig::ResetToBuiltIn();
        proxy.SetDataCenter(&dc);
    }
    void TearDown() override { PlatformConfig::ResetToBuiltIn(); }
    // Declared before the proxy and so destroyed after it; the pointer set in SetUp stays valid
    // until the proxy is gone.
    RecordingDataCenter dc;
    CServiceProxy proxy{"", 0, 1, 1};
};

} // namespace

// The highest accepted pair is 69 and 8138 and the lowest 0 and 0. One step beyond either upper
// limit, a negative number or a null callback gives -1.
TEST_F(ServiceProxyTest, SubscribeBounds) {
    struct Case { int bid, gid; GuiCallBackFunc cb; int want; };
    for (const Case& c : {Case{69, 8138, Callback, 0}, Case{0, 0, Callback, 0}, Case{70, 8100, Callback, -1},
                          Case{10, 8139, Callback, -1}, Case{10, 8100, nullptr, -1}, Case{-1, 8100, Callback, -1},
                          Case{10, -5, Callback, -1}})
        EXPECT_EQ(proxy.SubscribeBusinessData(c.bid, c.gid, c.cb, false), c.want) << c.bid << "/" << c.gid;
    // The refused pairs differ from the two accepted ones, so any of them reaching the data center
    // would raise this count above 2.
    EXPECT_EQ(dc.table.size(), 2u);
    EXPECT_EQ(proxy.UnSubscribeBusinessData(69, 8138), 0);
    // This -3 is the data center's answer for a pair already removed; the -1 in the next two
    // checks is the proxy's own answer for numbers out of range.
    EXPECT_EQ(proxy.UnSubscribeBusinessData(69, 8138), -3);
    EXPECT_EQ(proxy.UnSubscribeBusinessData(70, 8138), -1);
    EXPECT_EQ(proxy.UnSubscribeBusinessData(1, 8139), -1);
}

TEST_F(ServiceProxyTest, WithoutDataCenterNothingIsRegistered) {
    CServiceProxy bare("", 0, 1, 1);
    EXPECT_EQ(bare.SubscribeBusinessData(10, 8100, Callback, true), -2);
    EXPECT_EQ(bare.UnSubscribeBusinessData(10, 8100), -3);
    // The range check comes before the check for a data center: 70 gives -1 here, while the valid
    // pair above gives -2.
    EXPECT_EQ(bare.SubscribeBusinessData(70, 8100, Callback, true), -1);
    // Starts at 99 to show that the method writes 0 into its output even when it answers false.
    int64_t t = 99;
    EXPECT_FALSE(bare.GetSettlementConfirmInfo(t));
    EXPECT_EQ(t, 0);
    EXPECT_FALSE(bare.IsInitQrySucc());
    // Both sides are of type char, so the comparison holds whether char is signed or not.
    EXPECT_EQ(bare.GetProductClassType("x"), static_cast<char>(255));
    EXPECT_EQ(bare.GetInstrumentMultiple("x"), -1);
    std::set<std::string> ids;
    EXPECT_EQ(bare.GetInstrumentList(ids, ""), -1);
    double d = 0;
    EXPECT_EQ(bare.GetAvailable(d), -1);
    EXPECT_EQ(bare.GetDataMgrBlock(), nullptr);
    EXPECT_EQ(bare.GetServerParamData(), nullptr);
}

TEST(TradeStatusMapping, StatesToAnswers) {
    struct Case { int state, answer; };
    // States 1, 2 and 4 share answer 1, state 3 gives 2 and state 6 gives 3. The remaining states,
    // including -1 and 7 at the edges, fall back to 4.
    for (const Case& c : {Case{0, 4}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 1}, Case{5, 4}, Case{6, 3},
                          Case{7, 4}, Case{-1, 4}})
        EXPECT_EQ(CServiceProxy::MapTradeStatus(c.state), c.answer) << c.state;
}

TEST_F(ServiceProxyTest, BeforeLogin) {
    // Distinct start values prove that the outputs are left alone, so a caller must not read them
    // as fresh statuses after an answer of 0.
    int quot = 77, trade = 88;
    EXPECT_EQ(proxy.GetTradeStatus(&quot, &trade), 0);
    EXPECT_EQ(quot, 77);
    EXPECT_EQ(trade, 88);
    EXPECT_EQ(proxy.GetTradeStatus(nullptr, nullptr), 0);

    CThostFtdcQryOrderField qo{};
    CThostFtdcQryExecOrderField qe{};
    CThostFtdcQryTradingAccountField qa{};
    CThostFtdcUserPasswordUpdateField pw{};
    CThostFtdcInputOrderActionField act{};
    EXPECT_EQ(proxy.ReqQryOrder(qo, 1), -999);
    EXPECT_EQ(proxy.ReqQryTradingAccount(qa, 1), -999);
    EXPECT_EQ(proxy.ReqQryExecOrder(qe, 1), -1);  // no login check, but no queue either
    EXPECT_EQ(proxy.ReqQryBrokerTradingParams(1), -999);
    EXPECT_EQ(proxy.ReqUserPasswordUpdate(pw, 1), -999);
    EXPECT_EQ(proxy.ReqUserPasswordUpdate_nologin(pw, 1), -999);
    EXPECT_EQ(proxy.ReqOrderAction(act, 1), -999);
    EXPECT_EQ(proxy.ReqSettlementInfoConfirm(), -999);
    EXPECT_EQ(proxy.SubscribeForQuoteRsp({"x"}), -999);
    EXPECT_EQ(proxy.UnSubscribeForQuoteRsp({}), -999);
    // False does not mean that requests are waiting: the same answer comes when there is no queue
    // at all.
    EXPECT_FALSE(proxy.IsQryQueueEmpty());
    EXPECT_FALSE(proxy.IsLoggedIn());
    // Neither call has a result to check; both must simply return in this state and leave the
    // proxy logged out.
    proxy.ClearReqInQryQueue(0xff);
    proxy.ReLogin();
    EXPECT_FALSE(proxy.IsLoggedIn());
}

TEST_F(ServiceProxyTest, ForwardersAddTheirOwnRules) {
    EXPECT_EQ(proxy.GetWaitOrderVolume("a", "x", '0', '0', '3'), 3);
    int c = 0, ct = 0, cy = 0;
    const char dir = '1';
    EXPECT_EQ(proxy.GetCloseOrderVolume("a", "x", &dir, c, ct, cy, '2'), 0);
    EXPECT_EQ(c, '1');
    // The callers passed '3' and '2', yet '1' arrived both times: the proxy puts in its own hedge
    // flag.
    EXPECT_EQ(dc.hedges, (std::vector<char>{'1', '1'}));
    EXPECT_EQ(proxy.GetCloseOrderVolume("a", "x", nullptr, c, ct, cy, '1'), -1);

    std::vector<std::string> v;
    // The data center returns 0 for an exchange without instruments, and the proxy turns that into
    // -1.
    EXPECT_EQ(proxy.GetInstrumentVector(v, "INE"), -1);
    EXPECT_EQ(proxy.GetInstrumentVector(v, "SHFE"), 1);
    // The spans are found through the exchange: IF2506 belongs to CFFEX and gets two, while an
    // instrument with an empty exchange id gets none.
    EXPECT_EQ(proxy.GetTradingTimespanByInstrument("IF2506").size(), 2u);
    EXPECT_TRUE(proxy.GetTradingTimespanByInstrument("unknown").empty());
    EXPECT_EQ(proxy.GetAccountID(nullptr, 10), -1);
    char buf[4];
    EXPECT_EQ(proxy.GetAccountID(buf, 0), -1);
    // The date text alone decides, whatever year, month and day come with it.
    EXPECT_FALSE(proxy.IsCurrentTradingDay(nullptr, 2025, 6, 12));
    EXPECT_TRUE(proxy.IsCurrentTradingDay("20250612", 2025, 6, 12));
    EXPECT_TRUE(proxy.IsCurrentTradingDay("20250612", 1999, 1, 1));
    EXPECT_FALSE(proxy.IsCurrentTradingDay("20250613", 2025, 6, 12));
}

TEST_F(ServiceProxyTest, InstrumentGroupsCarryTheExchangesDisplayNames) {
    std::vector<ExchangeInstrumentGroup> out;
    EXPECT_EQ(proxy.GetInstrumentsGroupByExchange(out), -1);
    EXPECT_TRUE(out.empty());

    // The last group has neither instruments nor a display name; it must still be returned and
    // counted.
    dc.groups = {{"SHFE", {{"cu2501", "copper"}}}, {"CZCE", {{"SR501", "sugar"}, {"TA501", "pta"}}}, {"XYZ", {}}};
    ASSERT_EQ(proxy.GetInstrumentsGroupByExchange(out), 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].ExchangeID, "\xc9\xcf\xc6\xda\xcb\xf9");  // 上期所, GBK
    EXPECT_EQ(out[1].ExchangeID, "\xd6\xa3\xc9\xcc\xcb\xf9");  // 郑商所
    EXPECT_EQ(out[2].ExchangeID, "XYZ");  // no display name: the id
    // Only the exchange id is replaced by the display name; the instruments pass through
    // unchanged.
    EXPECT_EQ(out[1].Items, dc.groups[1].Items);
}

TEST_F(ServiceProxyTest, PlatformFacts) {
    struct Col { int module, column; bool ok; };
    // A limit is not always a plain maximum: module 8110 accepts 33 but refuses both 34 and 20.
    // Module 8102 accepts even 999.
    for (const Col& t : {Col{8100, 24, true}, Col{8100, 25, false}, Col{8101, 0, false}, Col{8101, 5, true},
                         Col{8104, 29, false}, Col{8106, 19, false}, Col{8106, 21, true}, Col{8110, 33, true},
                         Col{8110, 34, false}, Col{8110, 20, false}, Col{8113, 17, false}, Col{8114, 12, false},
                         Col{8102, 999, true}})
        EXPECT_EQ(proxy.IsColumnSupported(t.module, t.column), t.ok) << t.module << "/" << t.column;
    for (int m : {8100, 8106, 8110, 8134}) EXPECT_TRUE(proxy.IsModuleSupported(m)) << m;
    for (int m : {8107, 8135, 0}) EXPECT_FALSE(proxy.IsModuleSupported(m)) << m;
    EXPECT_FALSE(proxy.IsModuleSupported(8109));
    // The setting is read at the time of the call, so the existing proxy changes its answer for
    // 8109 at once.
    PlatformCfg::UseComb = true;
    EXPECT_TRUE(proxy.IsModuleSupported(8109));

    EXPECT_TRUE(proxy.IsOrderTypeEnabled(0));
    EXPECT_FALSE(proxy.IsOrderTypeEnabled(4));  // UIOT_PANE_PROFIT is off by default
    EXPECT_FALSE(proxy.IsOrderTypeEnabled(18));
    EXPECT_FALSE(proxy.IsOrderTypeEnabled(-1));

    EXPECT_EQ(proxy.GetExchangeName("SHFE"), "\xc9\xcf\xc6\xda\xcb\xf9");  // GBK
    // The id is matched with its case, and one without a match comes back unchanged.
    EXPECT_EQ(proxy.GetExchangeName("shfe"), "shfe");
    // Group names in GBK, as the groups hold them; the UTF-8 form is no group name.
    const std::pair<const char*, const char*> kGroupExchanges[] = {
        {"\xd6\xa3\xc9\xcc\xcb\xf9\xba\xcf\xd4\xbc", "CZCE"},  {"\xb4\xf3\xc9\xcc\xcb\xf9\xba\xcf\xd4\xbc", "DCE"},
        {"\xc9\xcf\xc6\xda\xcb\xf9\xba\xcf\xd4\xbc", "SHFE"},  {"\xd6\xd0\xbd\xf0\xcb\xf9\xba\xcf\xd4\xbc", "CFFEX"},
        {"\xd6\xa3\xd6\xdd\xd7\xe9\xba\xcf", "CZCE_COMB"},      {"\xb4\xf3\xc1\xac\xd7\xe9\xba\xcf", "DCE_COMB"},
        {"大连组合", "大连组合"},                                        {"other", "other"}};
    for (const auto& [group, exchange] : kGroupExchanges) EXPECT_EQ(exchange, proxy.GetExchangeIDByGroupName(group)) << exchange;

    // Start values other than -1 prove that each output is written, and either pointer may be null
    // on its own.
    int a = 5, b = 6;
    proxy.GetServerConnectStatus(&a, nullptr);
    proxy.GetServerConnectStatus(nullptr, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(proxy.GetProxyFlag(), 1);  // the quote-request interval rule holds from the start
    proxy.SetProxyFlag('Z');
    EXPECT_EQ(proxy.GetProxyFlag(), 'Z');
    EXPECT_EQ(proxy.GetMaxSubscribeCount(), 20);
    EXPECT_EQ(proxy.GetPlatformType(), 1);
    EXPECT_EQ(proxy.Reserved208("USD"), 1.0);
    // The two entries must disappear: the method replaces the list's content instead of appending
    // to it.
    std::vector<std::string> accounts = {"x", "y"};
    EXPECT_EQ(proxy.GetAccountList(accounts), 1);
    EXPECT_EQ(accounts.size(), 1u);
}

TEST_F(ServiceProxyTest, RateRequestModeReachesTheAccountsRegistry) {
    proxy.GetFollowUpQry().InitFollowUpQry();
    proxy.SetRateReqMode(3);
    EXPECT_EQ(proxy.GetFollowUpQry().GetFollowUpQryMode(), 3);
    // A mode of 9 is not taken over, and the registry keeps the 3 set before.
    proxy.SetRateReqMode(9);
    EXPECT_EQ(proxy.GetFollowUpQry().GetFollowUpQryMode(), 3);
}

TEST_F(ServiceProxyTest, QuoteSubscriptionsOfAWindow) {
    // The status 0 marks the instrument as subscribed for this window, as the next check shows.
    proxy.SetSubscribeStatus("cu2501", 8100, 0);
    EXPECT_TRUE(proxy.GetSubscribeStatus("cu2501", 8100));
    proxy.UnSubscribeQuotByGID(8100);
    EXPECT_FALSE(proxy.GetSubscribeStatus("cu2501", 8100));
}

TEST(ServiceProxyLifeCycle, InitLoginRecordAndRequestIds) {
    CServiceProxy p("", 0, 1, 1);
    EXPECT_EQ(p.GetNextRequestID(), 0);  // no service yet
    ASSERT_EQ(p.Init(), 0);
    ASSERT_NE(p.GetService(), nullptr);
    EXPECT_EQ(p.GetNextRequestID(), 1);
    EXPECT_EQ(p.GetNextRequestID(), 2);
    // Sets the last number used, not the next one: after 100 the next request gets 101.
    p.SetRequestID(100);
    EXPECT_EQ(p.GetNextRequestID(), 101);

    p.SetLoginParam("9999", "00001", "secret", "");
    EXPECT_TRUE(p.IsSamePassword("secret"));
    EXPECT_EQ(p.GetUserID(), "00001");
    std::vector<std::string> accounts;
    EXPECT_EQ(p.GetAccountList(accounts), 1);
    EXPECT_EQ(accounts, (std::vector<std::string>{"00001"}));
    EXPECT_EQ(p.Login("", "pw", 0), -1);  // incomplete parameters
    EXPECT_FALSE(p.IsLoggedIn());
    int q = 5, t = 5;
    EXPECT_EQ(p.GetTradeStatus(&q, &t), 0);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(p.Stop(), 0);
    // The stopping state is checked before Release, because GetService returns null afterwards.
    EXPECT_TRUE(p.IsStopping());
    EXPECT_EQ(p.Release(), 0);
    EXPECT_EQ(p.GetService(), nullptr);
}

namespace {

// The password checks compare whole texts (any length, any byte) and find nothing once the
// user has logged out: the logout wipes the login record's passwords.
TEST(ServiceProxyLifeCycle, PasswordChecksAndTheWipeAtLogout) {
    CServiceProxy p("", 0, 1, 1);
    ASSERT_EQ(p.Init(), 0);
    // The length of 4 is needed, since building from the literal alone would stop at the zero byte
    // and keep only "pw".
    const std::string zeroInside("pw\0x", 4);
    p.SetLoginParam("9999", "00001", "secret", "otp123");
    // Set directly in the login record, so that the two passwords differ and a check against the
    // wrong one shows up.
    p.GetService()->GetLoginInfo().InvestorPW = zeroInside;
    struct Case {
        std::string text;
        bool password, investorPw;
    } const cases[] = {
        {"secret", true, false}, {"secre", false, false},         {"secret!", false, false},
        {"Secret", false, false}, {"", false, false},             {zeroInside, false, true},
        {"pw", false, false},     {std::string("pw\0y", 4), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(p.IsSamePassword(c.text), c.password);
        EXPECT_EQ(p.IsSameInvestorPW(c.text), c.investorPw);
    }

    EXPECT_EQ(p.Logout(), 0);
    EXPECT_FALSE(p.IsSamePassword("secret"));
    EXPECT_FALSE(p.IsSameInvestorPW(zeroInside));
    // Refers into the service's login record, so it has to be used before Release.
    const PlatformLoginInfo& info = p.GetService()->GetLoginInfo();
    EXPECT_EQ(info.GetPassword(), "");
    EXPECT_EQ(info.GetInvestorPW(), "");
    EXPECT_EQ(info.OneTimePassword, "");
    EXPECT_EQ(info.UserID, "00001");  // only the secrets go
    EXPECT_EQ(p.Release(), 0);
}

}  // namespace
