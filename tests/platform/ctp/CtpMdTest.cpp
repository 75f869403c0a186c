// The market-data API against the in-process front: the quote stream,
// Release while quotes stream, and a front reached through SOCKS 5.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <map>
#include <set>
#include <thread>

#include "platform/ctp/net/Socket.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace ctptest;

namespace {

using MdTest = FrontFixture;

TEST_F(MdTest, QuotesStreamInsideTheLimitsWithFiveLevels)
{
    MdClient md(front.Port());
    md.Start();
    ASSERT_TRUE(md.LoginAndSubscribe({"rb2510", "IF2507", "SR509"}));
    front.SetQuoteRate(200);
    // Sixty quotes for three instruments give the loop below several quotes to check for an
    // instrument, not just its first one.
    ASSERT_TRUE(md.WaitFor([&] { return md.quotes >= 60; }));
    front.SetQuoteRate(0);
    std::lock_guard<std::mutex> lk(md.m);
    std::set<std::string> seen;
    for (const auto& q : md.last) {
        seen.insert(q.InstrumentID);
        // CZCE quotes carry the natural date.
        EXPECT_STREQ(std::string(q.InstrumentID) == "SR509" ? q.ActionDay : "20250612", q.TradingDay);
        EXPECT_GE(q.LastPrice, q.LowerLimitPrice);
        EXPECT_LE(q.LastPrice, q.UpperLimitPrice);
        const double bids[] = {q.BidPrice1, q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5};
        const double asks[] = {q.AskPrice1, q.AskPrice2, q.AskPrice3, q.AskPrice4, q.AskPrice5};
        const int bidVols[] = {q.BidVolume1, q.BidVolume2, q.BidVolume3, q.BidVolume4, q.BidVolume5};
        const int askVols[] = {q.AskVolume1, q.AskVolume2, q.AskVolume3, q.AskVolume4, q.AskVolume5};
        EXPECT_LT(q.BidPrice1, q.AskPrice1);
        // Index 0 is the best level. Going outwards, bids must fall and asks must rise strictly,
        // so two levels at the same price fail. The comparison with the previous level starts at k
        // = 1 because level 0 has none. Only the limit that a side moves towards is checked.
        for (int k = 0; k < 5; ++k) {
            EXPECT_GT(bidVols[k], 0);
            EXPECT_GT(askVols[k], 0);
            EXPECT_GE(bids[k], q.LowerLimitPrice);
            EXPECT_LE(asks[k], q.UpperLimitPrice);
            if (k > 0) {
                EXPECT_LT(bids[k], bids[k - 1]);
                EXPECT_GT(asks[k], asks[k - 1]);
            }
        }
    }
    // The set drops repeated ids, so 3 means that every subscribed instrument delivered at least
    // one quote.
    EXPECT_EQ(3u, seen.size());
}

TEST_F(MdTest, EachExchangeFillsTheFieldsItsFrontSends)
{
    MdClient md(front.Port());
    md.Start();
    const std::vector<std::string> ids = {"rb2510", "m2509", "SR509", "IF2507", "sc2508", "SP m2509&m2601",
                                          "SPD SR509&SR601"};
    ASSERT_TRUE(md.LoginAndSubscribe(ids));
    // No quote rate has been set in this test yet, so what arrives here is the state before
    // trading, one quote for each of the seven ids.
    ASSERT_TRUE(md.WaitFor([&] { return md.last.size() >= ids.size(); }));
    auto czce = [](const std::string& id) { return id == "SR509" || id == "SPD SR509&SR601"; };
    auto combination = [](const std::string& id) { return id.find('&') != std::string::npos; };
    {
        // Before the first trade: no open, high, low or average.
        std::lock_guard<std::mutex> lk(md.m);
        for (const auto& q : md.last) {
            const std::string id = q.InstrumentID;
            EXPECT_STREQ("", q.ExchangeID) << id;
            EXPECT_STREQ(czce(id) ? q.ActionDay : "20250612", q.TradingDay) << id;
            EXPECT_EQ(0, q.Volume) << id;
            // DBL_MAX marks a price that is not there, which keeps it apart from a real price of
            // 0. The average of a single contract is the exception below: before the first trade
            // it is 0, while a combination has DBL_MAX there.
            EXPECT_EQ(DBL_MAX, q.OpenPrice) << id;
            EXPECT_EQ(DBL_MAX, q.HighestPrice) << id;
            EXPECT_EQ(DBL_MAX, q.LowestPrice) << id;
            EXPECT_NE(DBL_MAX, q.BidPrice1) << id;
            EXPECT_NE(DBL_MAX, q.AskPrice1) << id;
            EXPECT_GT(q.BidVolume1, 0) << id;
            if (combination(id)) {
                EXPECT_EQ(DBL_MAX, q.LastPrice) << id;
                EXPECT_EQ(DBL_MAX, q.PreSettlementPrice) << id;
                EXPECT_EQ(DBL_MAX, q.AveragePrice) << id;
            } else {
                EXPECT_NE(DBL_MAX, q.LastPrice) << id;
                EXPECT_EQ(0, q.AveragePrice) << id;
            }
            if (id == "SP m2509&m2601") {
                // The price of a spread is a difference and may be negative, so its limits lie on
                // both sides of zero.
                EXPECT_EQ(325, q.UpperLimitPrice);
                EXPECT_EQ(-387, q.LowerLimitPrice);
            }
        }
        // Dropping the quotes seen so far keeps the wait below from taking states from before the
        // first trade. The lock ends with this block, ahead of that wait.
        md.last.clear();
    }
    // Trading: CZCE's average is per unit, the others' Turnover / Volume; combinations stay bare.
    front.SetQuoteRate(200);
    // Holds the newest quote by instrument. The wait condition moves quotes here and empties the
    // list, so what was gathered in one check is still there for the next.
    std::map<std::string, CThostFtdcDepthMarketDataField> latest;
    ASSERT_TRUE(md.WaitFor([&] {
        for (const auto& q : md.last)
            latest[q.InstrumentID] = q;
        md.last.clear();
        // The size is tested first on purpose. operator[] adds an empty entry for an id it does
        // not know, and && keeps it from running until all seven ids are present.
        return latest.size() == ids.size() && latest["rb2510"].Volume > 0 && latest["SR509"].Volume > 0 &&
               latest["IF2507"].Volume > 0;
    }));
    front.SetQuoteRate(0);
    const double multiplier[] = {10, 10, 300};
    const char* traded[] = {"rb2510", "SR509", "IF2507"};
    for (int k = 0; k < 3; ++k) {
        const auto& q = latest[traded[k]];
        double perUnitTimesMultiplier = q.Turnover / q.Volume;
        // Turnover / Volume still contains the contract multiplier. One lot at 5800 with a
        // multiplier of 10 has a turnover of 58000: CZCE then reports an average of 5800, the
        // other exchanges 58000.
        EXPECT_NEAR(czce(traded[k]) ? perUnitTimesMultiplier / multiplier[k] : perUnitTimesMultiplier, q.AveragePrice,
                    1e-6)
            << traded[k];
        EXPECT_NE(DBL_MAX, q.OpenPrice);
        EXPECT_LE(q.LowestPrice, q.HighestPrice);
    }
    for (const char* id : {"SP m2509&m2601", "SPD SR509&SR601"}) {
        EXPECT_EQ(0, latest[id].Volume) << id;
        EXPECT_EQ(0, latest[id].Turnover) << id;
        EXPECT_EQ(DBL_MAX, latest[id].LastPrice) << id;
    }
}

TEST_F(MdTest, ABookPressedAgainstTheLimitShowsEmptyLevels)
{
    MdClient md(front.Port());
    md.Start();
    ASSERT_TRUE(md.LoginAndSubscribe({"rb2510"}));
    // The quote sent on subscribing has to be in first, so that the one set by hand is surely the
    // second and can be read as last[1].
    ASSERT_TRUE(md.WaitFor([&] { return md.last.size() == 1; }));
    ASSERT_TRUE(front.SetQuote("rb2510", 3358, 5, 3359, 7));  // the ask at the upper limit
    ASSERT_TRUE(md.WaitFor([&] { return md.last.size() == 2; }));
    std::lock_guard<std::mutex> lk(md.m);
    const auto& q = md.last[1];
    EXPECT_EQ(3359, q.UpperLimitPrice);
    EXPECT_EQ(3359, q.AskPrice1);
    EXPECT_EQ(7, q.AskVolume1);
    const double asks[] = {q.AskPrice2, q.AskPrice3, q.AskPrice4, q.AskPrice5};
    const int askVols[] = {q.AskVolume2, q.AskVolume3, q.AskVolume4, q.AskVolume5};
    const double bids[] = {q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5};
    for (int k = 0; k < 4; ++k) {
        // Levels 2 to 5 of the asks would lie above the limit of 3359, so they are empty: DBL_MAX
        // as price and 0 as volume. The bids go on downwards by 1, from 3357 at level 2 to 3354 at
        // level 5. The printed k + 2 is the level's number.
        EXPECT_EQ(DBL_MAX, asks[k]) << k + 2;
        EXPECT_EQ(0, askVols[k]) << k + 2;
        EXPECT_EQ(3357 - k, bids[k]) << k + 2;
    }
}

TEST_F(MdTest, ReleaseWhileQuotesStreamStopsEveryCallback)
{
    // Release is called at whatever point the stream has reached, so several rounds with a new
    // client give it different moments to hit.
    for (int round = 0; round < 3; ++round) {
        MdClient md(front.Port());
        md.keep = false;
        md.Start();
        // The worker's Join runs from the start, as the trading service calls it after Init.
        CThostFtdcMdApi* api = md.api;
        std::atomic<bool> joining{false}, joined{false};
        std::thread joiner([&] {
            joining = true;
            api->Join();
            joined = true;
        });
        ASSERT_TRUE(md.LoginAndSubscribe({"rb2510", "cu2508", "m2509", "IF2507", "sc2508"}));
        front.SetQuoteRate(1000);
        ASSERT_TRUE(md.WaitFor([&] { return joining && md.quotes >= 100; }));
        long seen = md.quotes;
        // Fifty further quotes show that the stream runs on while Join is waiting. Only then does
        // joined being false mean that Join blocks until Release.
        ASSERT_TRUE(md.WaitFor([&] { return md.quotes >= seen + 50; }));
        EXPECT_FALSE(joined);
        api->Release();
        md.api = nullptr;
        // Set only once Release has returned: from then on no callback may arrive, and
        // lateCallbacks has to stay 0.
        md.afterRelease = true;
        joiner.join();  // Join has returned
        long count = md.quotes;
        EXPECT_EQ(0, md.lateCallbacks.load());
        EXPECT_EQ(count, md.quotes.load());
    }
    // The front belongs to the fixture and not to a round, so the stream is stopped once, after
    // the last client has gone.
    front.SetQuoteRate(0);
}

TEST_F(MdTest, SubscribingAnUnknownInstrumentIsAnsweredWithAnError)
{
    struct Spi : MdClient {
        using MdClient::MdClient;
        void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* f, CThostFtdcRspInfoField* info, int,
                                bool) override
        {
            // This override replaces the one of MdClient, so it has to keep the count of answers
            // itself besides saving the error. A null info is taken as no error.
            Record([&] {
                ++subscribed;
                error = info ? info->ErrorID : 0;
            });
        }
        int error = 0;
    } md(front.Port());
    md.Start();
    ASSERT_TRUE(md.LoginAndSubscribe({"zz0000"}));
    EXPECT_EQ(16, md.error);
}

// Starts microsocks on a free local port; kills it at the end.
class Microsocks {
public:
    Microsocks(const char* user, const char* pass)
    {
        std::string err;
        // Listening on port 0 makes the system pick a free port. The number is read back, and the
        // socket is closed again so that the proxy can bind that port itself.
        int probe = qm::ctpnet::ListenTcp("127.0.0.1", 0, err);
        port = qm::ctpnet::LocalPort(probe);
        qm::ctpnet::CloseFd(probe);
        pid = fork();
        if (pid == 0) {
            std::string p = std::to_string(port);
            execlp("microsocks", "microsocks", "-i", "127.0.0.1", "-p", p.c_str(), "-u", user, "-P", pass,
                   static_cast<char*>(nullptr));
            // Reached only when execlp fails, for example because the program is not on the PATH.
            // _exit leaves without running the exit handlers and buffers that the child copied
            // from the test process.
            _exit(127);
        }
    }
    ~Microsocks()
    {
        // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
        // signal. The waitpid afterwards collects the child so that no zombie stays behind.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // The proxy listens once a connection succeeds.
    bool WaitListening()
    {
        // Up to 500 tries, 10 ms apart, give the proxy about five seconds when connections are
        // refused at once. The connection goes straight to the proxy's port over plain tcp, and
        // connecting is enough: no SOCKS exchange takes place.
        for (int i = 0; i < 500; ++i) {
            qm::ctpnet::FrontAddress a;
            a.scheme = "tcp";
            a.host = "127.0.0.1";
            a.port = port;
            std::string err;
            int fd = qm::ctpnet::ConnectFront(a, 1000, err);
            if (fd >= 0) {
                qm::ctpnet::CloseFd(fd);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    pid_t pid = -1;
    int port = 0;
};

TEST_F(MdTest, TraderReachesTheFrontThroughSocks5WithUserAndPassword)
{
    Microsocks proxy("qmuser", "qmpass");
    ASSERT_TRUE(proxy.WaitListening());
    // The address names the front as the target first; after the slash come the user, the password
    // and the proxy to go through.
    std::string via = "socks5://127.0.0.1:" + std::to_string(front.Port()) + "/qmuser:qmpass@127.0.0.1:" +
                      std::to_string(proxy.port);
    TraderClient t(front.Port());
    t.Start(via);
    ASSERT_TRUE(t.WaitConnected());
    EXPECT_EQ(0, t.Login(kDemoUser, kPassword));

    // A wrong proxy password is refused by the proxy, never reaching the front.
    qm::ctpnet::FrontAddress bad;
    // Parsing must succeed, so that the failure below comes from connecting and not from a
    // malformed address.
    ASSERT_TRUE(qm::ctpnet::ParseFrontAddress(
        "socks5://127.0.0.1:" + std::to_string(front.Port()) + "/qmuser:nope@127.0.0.1:" + std::to_string(proxy.port),
        bad));
    std::string err;
    EXPECT_EQ(-1, qm::ctpnet::ConnectFront(bad, 3000, err));
    // The error text may end up in a log, so it must not repeat the password that was tried.
    EXPECT_EQ(std::string::npos, err.find("nope"));
}

} // namespace
