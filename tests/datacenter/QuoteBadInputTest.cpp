// Quotes the stores cannot use, through the real road (market-data callback, package cache,
// data-center thread, routing, stores, subscriber): a quote of an unknown instrument, a quote
// whose prices carry the no-value marker, and a burst of quotes of one instrument while a
// position query is being merged. The stores answer as an account fed only usable quotes
// would, and every quote reaches the subscriber.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "terminal/datacenter/DataCenter.h"
#include "terminal/datacenter/DataCenterRouting.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/util/PackageCache.h"
#include "tests/datacenter/AccountRoadKit.h"

namespace {

using namespace roadkit;

std::atomic<int> g_quotesSeen[2];

int SeenBy0(int32_t, char*) { return ++g_quotesSeen[0], 0; }
int SeenBy1(int32_t, char*) { return ++g_quotesSeen[1], 0; }

const char* const kHeld = "rb2510";
const char* const kOther = "rb2601";

// One account's road with its stores: two instruments, rates, a long and a short position
// of the first with their details, funds.
struct AccountRoad {
    CPackageCache cache{16 << 20, 1};
    CDataCenter center{&cache, 0, 1};
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    NoRequests requests;
    CDataCenterRouting routing{mgr, requests, DataCenterRoutingParams(), &center};
    CacheOnlyService service{&cache};
    CQuotSpi spi{&service};
    int index;

    explicit AccountRoad(int n) : index(n) {
        g_quotesSeen[n] = 0;
        Login(mgr);
        AddInstrument(mgr, kHeld, false);
        AddInstrument(mgr, kOther, true);
        for (int side = 0; side < 2; ++side) {
            PlatformStru_Position p = Position(side);
            mgr.OnRspQryInvestorPosition(p, 0, side == 1);
        }
        for (int side = 0; side < 2; ++side) {
            PlatformStru_PositionDetail d = HeldDetail(kHeld, side == 0, 3100, std::to_string(100021 + side));
            mgr.OnRspQryInvestorPositionDetail(d, 0, side == 1);
        }
        PutFunds(mgr, 1e6);
        center.SetSink(&routing);
        center.SubscribeBusinessData(BID_RtnDepthMarketData, 8100, n == 0 ? SeenBy0 : SeenBy1);
        center.Start();
    }
    ~AccountRoad() {
        center.Stop();
        center.SetSink(nullptr);
    }

    static PlatformStru_Position Position(int side) { return HeldPosition(kHeld, side == 0, 3100); }

    int sent = 0;
    void Quote(const char* id, double last, double bid, double ask) {
        CThostFtdcDepthMarketDataField q = DayQuote(id, 3100);
        q.LastPrice = last;
        q.BidPrice1 = bid;
        q.AskPrice1 = ask;
        spi.OnRtnDepthMarketData(&q);
        ++sent;
    }
    void PositionAnswer(int side, bool isLast) {
        BusinessRspFilterPackage<PlatformStru_Position> pkg;
        std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
        InitBusinessHead(&pkg, BID_RspQryInvestorPosition, sizeof pkg);
        pkg.Record = Position(side);
        pkg.bIsLast = isLast ? 1 : 0;
        ASSERT_TRUE(PublishPackage(&cache, &pkg));
    }
    void PrepareForPositionQuery() {
        Package_PrepareQuery pkg;
        InitPrepareQueryPackage(pkg, static_cast<int32_t>(QryStoreKind::Positions), std::string());
        ASSERT_TRUE(PublishPackage(&cache, &pkg));
    }
    // Every package sent so far has been handled: a last quote behind them all (the cache is
    // read in order, by the data-center thread alone) has reached the subscriber.
    bool Drained() {
        Quote(kOther, 3000, 2999, 3001);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_quotesSeen[index] < sent) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }

    PlatformStru_TradingAccountInfo Funds() {
        PlatformStru_TradingAccountInfo a;
        mgr.TradingAccount().GetTradingAccount(a);
        return a;
    }
    std::vector<PlatformStru_Position> Positions() {
        std::vector<PlatformStru_Position> out;
        mgr.Positions().GetPositions(out);
        return out;
    }
};

double WholeCents(double v) { return std::round(v * 100); }

// Positions and funds of two roads, to the cent (amounts without a value compare equal), and
// the positions' profit has a value.
void ExpectSameAccount(AccountRoad& a, AccountRoad& b) {
    const std::vector<PlatformStru_Position> pa = a.Positions(), pb = b.Positions();
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pa[i].Position, pb[i].Position);
        EXPECT_EQ(pa[i].PosiDirection, pb[i].PosiDirection);
        EXPECT_EQ(WholeCents(pa[i].PositionProfit), WholeCents(pb[i].PositionProfit));
        EXPECT_EQ(WholeCents(pa[i].UseMargin), WholeCents(pb[i].UseMargin));
        EXPECT_EQ(WholeCents(pa[i].PositionCost), WholeCents(pb[i].PositionCost));
        EXPECT_TRUE(std::isfinite(pa[i].PositionProfit) && std::fabs(pa[i].PositionProfit) < 1e12);
    }
    const PlatformStru_TradingAccountInfo fa = a.Funds(), fb = b.Funds();
    EXPECT_EQ(WholeCents(fa.Balance), WholeCents(fb.Balance));
    EXPECT_EQ(WholeCents(fa.Available), WholeCents(fb.Available));
    EXPECT_EQ(WholeCents(fa.PositionProfit), WholeCents(fb.PositionProfit));
    EXPECT_EQ(WholeCents(fa.CurrMargin), WholeCents(fb.CurrMargin));
}

TEST(QuoteBadInput, UnknownInstrumentAndNoValuePricesLeaveTheAccountAsUsableQuotesDo) {
    AccountRoad bad(0), plain(1);
    for (AccountRoad* road : {&bad, &plain}) road->Quote(kHeld, 3120, 3119, 3121);
    bad.Quote("zz9999", 5000, 4999, 5001);
    // A price without value leaves the profit without value until the next usable quote.
    bad.Quote(kHeld, DBL_MAX, DBL_MAX, DBL_MAX);
    ASSERT_TRUE(bad.Drained());
    ASSERT_EQ(2u, bad.Positions().size());
    for (const PlatformStru_Position& p : bad.Positions()) EXPECT_EQ(DBL_MAX, p.PositionProfit);
    for (AccountRoad* road : {&bad, &plain}) road->Quote(kHeld, 3125, 3124, 3126);
    ASSERT_TRUE(bad.Drained());
    ASSERT_TRUE(plain.Drained());

    PlatformStru_DepthMarketData q;
    EXPECT_FALSE(bad.mgr.Quots().GetQuotInfo("zz9999", q));
    EXPECT_EQ(bad.sent, g_quotesSeen[0]);
    ExpectSameAccount(bad, plain);
}

TEST(QuoteBadInput, BurstOfOneInstrumentDuringAPositionQueryMerge) {
    AccountRoad burst(0), quiet(1);
    for (AccountRoad* road : {&burst, &quiet}) {
        road->Quote(kHeld, 3120, 3119, 3121);
        road->PrepareForPositionQuery();
        road->PositionAnswer(0, false);
    }
    for (int i = 0; i < 5000; ++i) burst.Quote(kHeld, 3100 + i % 40, 3099 + i % 40, 3101 + i % 40);
    burst.Quote(kHeld, 3130, 3129, 3131);
    quiet.Quote(kHeld, 3130, 3129, 3131);
    for (AccountRoad* road : {&burst, &quiet}) road->PositionAnswer(1, true);
    ASSERT_TRUE(burst.Drained()) << "the data-center thread stalled";
    ASSERT_TRUE(quiet.Drained());
    ASSERT_EQ(2u, burst.Positions().size());
    for (const PlatformStru_Position& p : burst.Positions())
        EXPECT_EQ(p.PosiDirection == '2' ? 1500 : -1500, WholeCents(p.PositionProfit) / 100) << p.PosiDirection;
    ExpectSameAccount(burst, quiet);
}

}  // namespace
