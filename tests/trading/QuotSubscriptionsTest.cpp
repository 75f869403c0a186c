/*
 * Runs CQuotSubscriptions against a fake host and a fake market-data API that turns each
 * subscription call into a line of text. Two records are checked side by side: which windows want
 * an instrument, and which instruments count as subscribed at the library. Window wishes go in
 * through SetSubscribeStatus, and a library call follows only where the subscribed set has to
 * change and the host reports its side up. OnQuotLogin carries wishes made during an outage to the
 * library.
 */
#include "terminal/trading/QuotSubscriptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ctp/CtpMdApi.h"

namespace {

// Records every library call; answers with the code set for it.
class SubscribingMdApi : public CThostFtdcMdApi {
public:
    void Release() override {}
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char*) override {}
    void RegisterSpi(CThostFtdcMdSpi*) override {}
    int SubscribeMarketData(char* ids[], int n) override {
        // The call is logged and its result fixed before the hook runs, so whatever the hook
        // causes appears later in the list and cannot alter this answer.
        const int ret = Record("sub", ids, n, subRet);
        if (duringSub) duringSub();  // what another thread does while the call runs
        return ret;
    }
    int UnSubscribeMarketData(char* ids[], int n) override { return Record("unsub", ids, n, 0); }
    int SubscribeForQuoteRsp(char* ids[], int n) override { return Record("subfq", ids, n, 0); }
    int UnSubscribeForQuoteRsp(char* ids[], int n) override { return Record("unsubfq", ids, n, 0); }
    int ReqUserLogin(CThostFtdcReqUserLoginField*, int) override { return 0; }
    int ReqUserLogout(CThostFtdcUserLogoutField*, int) override { return 0; }
    ~SubscribingMdApi() override = default;

    // The count goes in front of the ids, so o1 and o2 give "subfq(2) o1 o2" and an empty request
    // still leaves a visible "subfq(0)". With n at 0 the ids array is not read.
    int Record(const char* what, char* ids[], int n, int ret) {
        std::string line = what;
        line += "(" + std::to_string(n) + ")";
        for (int i = 0; i < n; ++i) line += std::string(" ") + ids[i];
        calls.push_back(line);
        return ret;
    }
    std::vector<std::string> calls;
    int subRet = 0;
    std::function<void()> duringSub;
};

class FakeHost : public IQuotSubscriptionHost {
public:
    CThostFtdcMdApi* GetQuotApi() override { return apiUp ? &api : nullptr; }
    int32_t GetQuotStatus() override { return quotState; }
    bool IsTradeReady() override { return tradeReady; }
    void GetAllOptions(std::vector<std::string>& out) override { out = options; }
    CWriteLog* GetLogWriter() override { return nullptr; }

    SubscribingMdApi api;
    bool apiUp = true;
    // The tests use 6 for a side that takes subscriptions and 0 for one that does not. Clearing
    // apiUp is a separate way to be down, through a null API.
    int32_t quotState = 6;
    bool tradeReady = true;
    std::vector<std::string> options;
};

struct QuotSubscriptionsTest : ::testing::Test {
    FakeHost host;
    // Built from host, so host has to stay declared above it: members are constructed in that
    // order and destroyed in reverse.
    CQuotSubscriptions subs{host};
    std::set<std::string> Subscribed() {
        std::set<std::string> s;
        subs.GetMarketDataSubscriptions(s);
        return s;
    }
    std::vector<std::string>& Calls() { return host.api.calls; }
};

} // namespace

TEST_F(QuotSubscriptionsTest, WindowsShareOneLibrarySubscription) {
    subs.SetSubscribeStatus("cu2501", 8100, 0);
    subs.SetSubscribeStatus("cu2501", 8101, 0);
    subs.SetSubscribeStatus("cu2501", 8100, 0);  // same pair again: one entry
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sub(1) cu2501"}));
    EXPECT_TRUE(subs.GetSubscribeStatus("cu2501", 8100));

    subs.SetSubscribeStatus("cu2501", 8100, 1);  // one unsubscribe removes the doubled pair
    EXPECT_FALSE(subs.GetSubscribeStatus("cu2501", 8100));
    EXPECT_EQ(Calls().size(), 1u);  // the other window still wants it
    subs.SetSubscribeStatus("cu2501", 8101, 1);
    EXPECT_EQ(Calls().back(), "unsub(1) cu2501");
    EXPECT_TRUE(Subscribed().empty());

    subs.SetSubscribeStatus("cu2501", 8100, 2);  // unknown action: nothing
    EXPECT_FALSE(subs.GetSubscribeStatus("cu2501", 8100));
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(QuotSubscriptionsTest, UnSubscribeByWindowKeepsSharedInstrument) {
    for (const char* id : {"a1", "b1", "c1"}) subs.SetSubscribeStatus(id, 8100, 0);
    subs.SetSubscribeStatus("b1", 8102, 0);
    Calls().clear();
    subs.UnSubscribeQuotByGID(8100);
    // Each instrument gets a call of its own. b1 gets none because window 8102 still wants it, and
    // so it also stays in the subscribed set.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"unsub(1) a1", "unsub(1) c1"}));
    EXPECT_EQ(Subscribed(), (std::set<std::string>{"b1"}));
    EXPECT_TRUE(subs.GetSubscribeStatus("b1", 8102));
    EXPECT_FALSE(subs.GetSubscribeStatus("b1", 8100));
}

TEST_F(QuotSubscriptionsTest, DropSubscribersMakesNoLibraryCall) {
    subs.SetSubscribeStatus("m2505", 8100, 0);
    Calls().clear();
    subs.DropSubscribers("m2505");
    EXPECT_FALSE(subs.GetSubscribeStatus("m2505", 8100));
    EXPECT_TRUE(Calls().empty());
    // Only the window's wish is gone. The library was not told, so the instrument still counts as
    // subscribed.
    EXPECT_EQ(Subscribed(), (std::set<std::string>{"m2505"}));
}

TEST_F(QuotSubscriptionsTest, InstrumentWantedWhileDownIsSubscribedAtLogin) {
    host.quotState = 0;
    subs.SetSubscribeStatus("rb2510", 8100, 0);
    // Refused with -999 while the state is 0, yet the wish recorded just before is kept for the
    // login.
    EXPECT_EQ(subs.SubscribeMarketData("rb2510"), -999);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Subscribed().empty());

    host.quotState = 6;
    EXPECT_EQ(subs.OnQuotLogin(), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sub(1) rb2510"}));
    EXPECT_EQ(Subscribed(), (std::set<std::string>{"rb2510"}));

    // A reconnect: the library forgot everything, so the set is sent again.
    Calls().clear();
    EXPECT_EQ(subs.OnQuotLogin(), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sub(1) rb2510"}));
}

TEST_F(QuotSubscriptionsTest, RefusedSubscriptionDoesNotCountAndIsRetried) {
    host.api.subRet = -1;
    // The call is made and answered with -1. The wish stays, but the instrument does not enter the
    // subscribed set.
    subs.SetSubscribeStatus("IF2506", 8100, 0);
    EXPECT_TRUE(Subscribed().empty());
    // A second window does not trigger a call, but the next login does.
    host.api.subRet = 0;
    EXPECT_EQ(subs.OnQuotLogin(), 1);
    EXPECT_EQ(Subscribed(), (std::set<std::string>{"IF2506"}));
    // Already subscribed: not sent again.
    EXPECT_EQ(subs.SubscribeMarketData("IF2506"), -999);
}

TEST_F(QuotSubscriptionsTest, BadInputAndSideDown) {
    EXPECT_EQ(subs.SubscribeMarketData(""), -999);
    EXPECT_EQ(subs.UnSubscribeMarketData(""), -999);
    EXPECT_EQ(subs.UnSubscribeMarketData("never"), -999);
    // quotState stays 6, so the null API alone has to hold the calls back.
    host.apiUp = false;
    subs.SetSubscribeStatus("x1", 8100, 0);  // bookkeeping still changes
    EXPECT_TRUE(subs.GetSubscribeStatus("x1", 8100));
    subs.SetSubscribeStatus("x1", 8100, 1);
    EXPECT_TRUE(Calls().empty());
    subs.UnSubscribeQuotByGID(12345);  // unknown window
    EXPECT_EQ(subs.OnQuotLogin(), 0);  // side still down
}

TEST_F(QuotSubscriptionsTest, QuoteRequestSubscriptions) {
    host.options = {"o1", "o2"};
    EXPECT_EQ(subs.SubscribeForQuoteRsp({}), 0);  // empty: every option
    EXPECT_EQ(Calls().back(), "subfq(2) o1 o2");
    EXPECT_EQ(subs.SubscribeForQuoteRsp({"o1", "o2"}), 0);
    EXPECT_EQ(Calls().back(), "subfq(0)");  // nothing new, library still called
    // zz was never requested and is filtered out of the call. That leaves o1, which is what the
    // empty list further down then stands for: everything still held.
    EXPECT_EQ(subs.UnSubscribeForQuoteRsp({"o2", "zz"}), 0);
    EXPECT_EQ(Calls().back(), "unsubfq(1) o2");
    EXPECT_EQ(subs.UnSubscribeForQuoteRsp({}), 0);
    EXPECT_EQ(Calls().back(), "unsubfq(1) o1");

    // Quote requests depend on the trade side: quotState is still 6 and the API is up, so this
    // flag alone brings the -999.
    host.tradeReady = false;
    size_t n = Calls().size();
    EXPECT_EQ(subs.SubscribeForQuoteRsp({"o1"}), -999);
    EXPECT_EQ(subs.UnSubscribeForQuoteRsp({}), -999);
    EXPECT_EQ(Calls().size(), n);
}

TEST(TradingTimespan, FixedPeriodsPerExchange) {
    struct Case { const char* exchange; size_t periods; };
    // Names are matched exactly, so "cffex" finds nothing. A name without fixed periods gives an
    // empty list, not an error.
    for (const Case& c : {Case{"CFFEX", 2}, Case{"SHFE", 3}, Case{"DCE", 3}, Case{"CZCE", 3}, Case{"INE", 0},
                          Case{"cffex", 0}, Case{"", 0}})
        EXPECT_EQ(CQuotSubscriptions::GetTradingTimespan(c.exchange).size(), c.periods) << c.exchange;
    auto cffex = CQuotSubscriptions::GetTradingTimespan("CFFEX");
    EXPECT_EQ(cffex[1], (std::pair<std::string, std::string>{"1300", "1515"}));
}

// The last window leaves while the library call that subscribes its instrument is under way
// (the subscriptions of a market-data login run on the library's thread): the instrument does
// not stay subscribed for nobody.
TEST_F(QuotSubscriptionsTest, WindowLeavingDuringTheSubscribeCallUndoesIt) {
    // State 0 makes the next line record the wish without a call, so the subscribing call happens
    // inside OnQuotLogin, with the hook already in place.
    host.quotState = 0;
    subs.SetSubscribeStatus("IF2506", 8100, 0);
    host.quotState = 6;
    host.api.duringSub = [&] {
        host.api.duringSub = nullptr;
        // This runs on the calling thread, inside SubscribeMarketData, so a non-recursive lock
        // held by subs across the library call would block here.
        subs.SetSubscribeStatus("IF2506", 8100, 1);
    };
    subs.OnQuotLogin();
    EXPECT_TRUE(Subscribed().empty());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sub(1) IF2506", "unsub(1) IF2506"}));
    // A window that wants it again subscribes it again.
    subs.SetSubscribeStatus("IF2506", 8101, 0);
    EXPECT_EQ(Subscribed(), (std::set<std::string>{"IF2506"}));
}
