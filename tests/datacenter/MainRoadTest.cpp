// The headless main road against the in-process simulated front: the registry makes the
// account's proxy, whose bridge makes the account data center; login, the start-up queries,
// quotes and an order travel through the package cache, the routing, the stores and the
// subscribers. The query queue runs on the test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/front/Front.h"
#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformInputOrder.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"
#include "tests/datacenter/SimFrontFixture.h"

namespace {

using namespace simfront;

// What the subscribers saw, on the data-center thread.
std::mutex g_Lock;
std::string g_QuotInstrument;
std::atomic<int> g_Quots{0};
std::atomic<int> g_Orders{0};
std::atomic<int> g_Trades{0};
std::atomic<int> g_AccountIndexSeen{-1};

int OnPackage(int32_t, char* pkg) {
    const auto* head = reinterpret_cast<const BusinessHead*>(pkg);
    g_AccountIndexSeen = head->AccountIndex;
    if (head->BID == BID_RtnDepthMarketData && head->Size == GetBusinessPackageSize(BID_RtnDepthMarketData)) {
        std::lock_guard<std::mutex> g(g_Lock);
        g_QuotInstrument = pkg + 16 + 9;
        ++g_Quots;
    } else if (head->BID == BID_RtnOrder) {
        ++g_Orders;
    } else if (head->BID == BID_RtnTrade) {
        ++g_Trades;
    }
    return 0;
}

// Counts the stored quotes replayed to a late subscriber.
std::atomic<int> g_ReplayedQuots{0};
int OnReplayedPackage(int32_t gid, char* pkg) {
    const auto* head = reinterpret_cast<const BusinessHead*>(pkg);
    if (gid == 8101 && head->BID == BID_RtnDepthMarketData) ++g_ReplayedQuots;
    return 0;
}

}  // namespace

// Logs the account in through the registry and its proxy, on the test clock.
struct MainRoad : SimFrontFixture {
    void SetUp() override {
        MakeProgramFolder("qm_mainroad");
        g_Quots = g_Orders = g_Trades = 0;
        g_AccountIndexSeen = -1;
        LogIn("ctpdata", [](CServiceProxy& p) {
            for (int bid : {BID_RtnDepthMarketData, BID_RtnOrder, BID_RtnTrade})
                ASSERT_EQ(p.SubscribeBusinessData(bid, 8100, OnPackage, false), 0);
        });
    }
    // The settlement confirmation and the instrument query of the start-up, until the
    // instrument is known.
    void QueryInstruments(const std::string& id, PlatformStru_InstrumentInfo& info) {
        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        proxy->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetInstrumentInfo(id, info) == 0; }));
    }
};

TEST_F(MainRoad, LoginAnswerReachesTheAccountDataManager) {
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetDataMgrBlock() && proxy->GetDataMgrBlock()->TradingDay[0]; }));
    EXPECT_STREQ(proxy->GetDataMgrBlock()->BrokerID, kBroker);
    EXPECT_STREQ(proxy->GetDataMgrBlock()->UserID, kUser);
    int64_t confirmTime = 0;
    EXPECT_TRUE(WaitUntil([&] { return proxy->GetSettlementConfirmInfo(confirmTime); }));
}


namespace {

const PlatformStru_Position* FindPosition(const std::vector<PlatformStru_Position>& all, const std::string& id,
                                          char side) {
    for (const PlatformStru_Position& p : all)
        if (id == p.InstrumentID && p.PosiDirection == side) return &p;
    return nullptr;
}

}  // namespace

// Start-up queries fill the stores; a quote reaches a subscriber; a limit order fills, and what
// the service reads back agrees with what the front holds for the account.
TEST_F(MainRoad, StartUpQueriesQuoteAndFilledOrderAgreeWithTheFront) {
    const std::string id = "rb2510";
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetService()->GetQuotStatus() == QuotState_Ready; }));

    ASSERT_NO_FATAL_FAILURE(SendStartUpQueries());
    std::vector<PlatformStru_Position> positions;
    // The broker's trading parameters are asked for after the settlement answer.
    auto* accountDC = dynamic_cast<CAccountDataCenter*>(proxy->GetService()->GetDataCenter());
    ASSERT_NE(accountDC, nullptr);
    CPlatformDataMgr& dataMgr = accountDC->GetDataMgr();
    ASSERT_TRUE(PumpUntil([&] {
        return proxy->IsQryQueueEmpty() && proxy->GetPositions(positions) > 0 && dataMgr.IsBrokerTradingParamsKnown();
    }));
    proxy->NotifyInitQrySucc();
    proxy->ReCalcuAsInitQrySucc();
    // The rates of the held instruments follow once the initial query succeeded.
    ASSERT_TRUE(PumpUntil([&] { return proxy->IsCommissionRateExist(id) && proxy->IsMarginRateExist(id); }));
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetPositions(positions) > 0; }));

    // The stores hold what the front answered for the account.
    PlatformStru_InstrumentInfo info;
    ASSERT_EQ(proxy->GetInstrumentInfo(id, info), 0);
    EXPECT_EQ(info.VolumeMultiple, 10);
    const PlatformStru_Position* longPos = FindPosition(positions, id, '2');
    ASSERT_NE(longPos, nullptr);
    EXPECT_EQ(longPos->Position, front.PositionVolume(kBroker, kUser, id, '2'));
    PlatformStru_TradingAccountInfo account{}, queried{};
    ASSERT_EQ(proxy->GetTradingAccount("", account, queried), 0);
    qm::ctpfront::FundsView funds;
    EXPECT_DOUBLE_EQ(account.PreBalance, 1000000);
    // The held instruments' quotes moved on the front while the clock was pumped: the balances
    // agree once its last quotes have arrived.
    EXPECT_TRUE(WaitUntil([&] {
        front.GetFunds(kBroker, kUser, funds);
        proxy->GetTradingAccount("", account, queried);
        return Cents(account.DynamicProfit) == Cents(funds.balance);
    })) << Cents(account.DynamicProfit) << " against the front's " << Cents(funds.balance);
    std::vector<PlatformStru_OrderInfo> orders;
    EXPECT_EQ(proxy->GetAllOrders(orders), 0);

    // A quote subscription delivers quotes, stamped with the account index.
    proxy->SetSubscribeStatus(id, 8100, 0);
    ASSERT_TRUE(WaitUntil([&] {
        front.SetQuote(id, 3140, 10, 3141, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> g(g_Lock);
        return g_Quots > 0 && g_QuotInstrument == id;
    })) << g_Quots << " quotes, last " << g_QuotInstrument;
    EXPECT_EQ(g_AccountIndexSeen, proxy->GetAccountIndex());
    PlatformStru_DepthMarketData quote;
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetQuotInfo(id, quote) == 0; }));
    // A late subscriber asking for a replay has the stored quotes before its call returns.
    g_ReplayedQuots = 0;
    ASSERT_EQ(proxy->SubscribeBusinessData(BID_RtnDepthMarketData, 8101, OnReplayedPackage, true), 0);
    EXPECT_GT(g_ReplayedQuots.load(), 0);
    proxy->UnSubscribeBusinessData(BID_RtnDepthMarketData, 8101);

    // A limit buy at the ask opens one lot.
    PlatformStru_InputOrder order = BuyOpenOne(id, 3141);
    // Today's lots are margined at their open price on both sides.
    PlatformStru_BrokerTradingParams params{};
    ASSERT_TRUE(dataMgr.GetBrokerTradingParams(params));
    EXPECT_EQ(params.MarginPriceType, '4');
    const int longBefore = front.PositionVolume(kBroker, kUser, id, '2');
    ASSERT_EQ(proxy->ReqOrderInsert(order, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(WaitUntil([&] { return g_Orders > 0 && g_Trades > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return front.PositionVolume(kBroker, kUser, id, '2') == longBefore + 1; }));

    std::vector<PlatformStru_TradeInfo> trades;
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetAllTrades(trades) == 1; }));
    EXPECT_EQ(trades[0].Volume, 1);
    EXPECT_DOUBLE_EQ(trades[0].Price, 3141);
    ASSERT_TRUE(WaitUntil([&] {
        proxy->GetAllOrders(orders);
        return orders.size() == 1 && orders[0].OrderStatus == '0';
    }));
    EXPECT_EQ(orders[0].VolumeTraded, 1);

    // Positions and details: the long side grew by the traded lot.
    ASSERT_TRUE(WaitUntil([&] {
        proxy->GetPositions(positions);
        longPos = FindPosition(positions, id, '2');
        return longPos && longPos->Position == longBefore + 1;
    }));
    EXPECT_EQ(longPos->TodayPosition, 1);
    // Yesterday's 5 lots opened at 3098 (the front's day file) and today's at 3141.
    EXPECT_DOUBLE_EQ(Cents(longPos->AvgOpenPrice), Cents((5 * 3098.0 + 3141) / 6));
    // Yesterday's lots at the pre-settlement price 3140.
    EXPECT_DOUBLE_EQ(Cents(longPos->AvgPositionPrice), Cents((5 * 3140.0 + 3141) / 6));
    std::vector<PlatformStru_PositionDetail> details;
    int seq = -1;
    proxy->GetPositionDetails(details, seq);
    int detailVolume = 0;
    double detailMargin = 0;
    for (const PlatformStru_PositionDetail& d : details)
        if (id == d.InstrumentID && d.Direction == '0') {
            detailVolume += d.Volume;
            detailMargin += d.Margin;
        }
    EXPECT_EQ(detailVolume, longBefore + 1);
    EXPECT_DOUBLE_EQ(Cents(detailMargin), Cents(longPos->UseMargin));

    // The funds agree with the front's to the cent, once the last quotes of the held
    // instruments have arrived.
    front.StopQuotes(true);
    EXPECT_TRUE(WaitUntil([&] {
        front.GetFunds(kBroker, kUser, funds);
        proxy->GetTradingAccount("", account, queried);
        return Cents(account.PositionProfit) == Cents(funds.positionProfit) &&
               Cents(account.Available) == Cents(funds.available);
    }));
    EXPECT_DOUBLE_EQ(Cents(account.Commission), Cents(funds.commission));
    EXPECT_DOUBLE_EQ(Cents(trades[0].TradeCommission), Cents(funds.commission));
    EXPECT_DOUBLE_EQ(Cents(account.CloseProfit), Cents(funds.closeProfit));
    EXPECT_DOUBLE_EQ(Cents(account.PositionProfit), Cents(funds.positionProfit));
    EXPECT_DOUBLE_EQ(Cents(account.DynamicProfit), Cents(funds.balance));
    EXPECT_DOUBLE_EQ(Cents(account.CurrMargin), Cents(funds.currMargin));
    EXPECT_DOUBLE_EQ(Cents(account.Available), Cents(funds.available));
}


namespace {

// The "no record" rate answers the subscribers saw: instrument id → count, per business id.
std::mutex g_RateLock;
std::map<std::pair<int, std::string>, int> g_NoRecordRates;

int OnRatePackage(int32_t, char* pkg) {
    const auto* head = reinterpret_cast<const BusinessHead*>(pkg);
    std::string id;
    int32_t error = 0;
    if (head->BID == BID_RspQryInstrumentCommissionRate) {
        const auto* p = reinterpret_cast<const BusinessRspPackage<PlatformStru_InstrumentCommissionRate>*>(pkg);
        id.assign(p->Record.InstrumentID, strnlen(p->Record.InstrumentID, sizeof p->Record.InstrumentID));
        error = p->RspInfo.ErrorID;
    } else {
        const auto* p = reinterpret_cast<const BusinessRspPackage<PlatformStru_InstrumentMarginRate>*>(pkg);
        id.assign(p->Record.InstrumentID, strnlen(p->Record.InstrumentID, sizeof p->Record.InstrumentID));
        error = p->RspInfo.ErrorID;
    }
    if (error != kNoRecordErrorID) return 0;
    std::lock_guard<std::mutex> g(g_RateLock);
    ++g_NoRecordRates[{head->BID, id}];
    return 0;
}

int NoRecordRates(int bid, const std::string& id) {
    std::lock_guard<std::mutex> g(g_RateLock);
    auto it = g_NoRecordRates.find({bid, id});
    return it == g_NoRecordRates.end() ? 0 : it->second;
}

}  // namespace

// An instrument the front does not list: the rate walk asks for its rates twice (once in each
// pass), and the front answers "no record" each time. The answers carry the instrument the query
// asked for all the way to the rates store, which counts them: with three earlier answers of the
// day, the two of the walk stop the asking (123456789).
TEST_F(MainRoad, NoRecordRateAnswersCountForTheAskedInstrument) {
    const std::string id = "zz2510";
    {
        std::lock_guard<std::mutex> g(g_RateLock);
        g_NoRecordRates.clear();
    }
    for (int bid : {BID_RspQryInstrumentCommissionRate, BID_RspQryInstrumentMarginRate})
        ASSERT_EQ(proxy->SubscribeBusinessData(bid, 8102, OnRatePackage, false), 0);
    PlatformStru_InstrumentInfo known;
    ASSERT_NO_FATAL_FAILURE(QueryInstruments("rb2510", known));

    auto* accountDC = dynamic_cast<CAccountDataCenter*>(proxy->GetService()->GetDataCenter());
    ASSERT_NE(accountDC, nullptr);
    CPlatformDataMgr& dataMgr = accountDC->GetDataMgr();
    PlatformStru_InstrumentInfo info = known;
    Put(info.InstrumentID, id);
    Put(info.ProductID, "zz");
    dataMgr.OnRspQryInstrument(info, false, true);
    // Three answers of earlier queries of the day.
    for (int i = 0; i < 3; ++i) {
        PlatformStru_InstrumentCommissionRate commission;
        Put(commission.InstrumentID, id);
        dataMgr.OnRspQryInstrumentCommissionRate(commission, kNoRecordErrorID);
        PlatformStru_InstrumentMarginRate margin;
        Put(margin.InstrumentID, id);
        bool changed = false;
        dataMgr.OnRspQryInstrumentMarginRate(margin, kNoRecordErrorID, changed);
    }
    PlatformStru_InstrumentCommissionRate commission;
    PlatformStru_InstrumentMarginRate margin;
    ASSERT_EQ(proxy->GetCommissionRate(id, commission), -1);
    ASSERT_EQ(proxy->GetMarginRate(id, margin), -1);

    proxy->NotifyInitQrySucc();
    ASSERT_TRUE(PumpUntil([&] {
        return NoRecordRates(BID_RspQryInstrumentCommissionRate, id) >= 2 &&
               NoRecordRates(BID_RspQryInstrumentMarginRate, id) >= 2;
    })) << NoRecordRates(BID_RspQryInstrumentCommissionRate, id) << " commission, "
        << NoRecordRates(BID_RspQryInstrumentMarginRate, id) << " margin answers without record";
    // The subscribers run after the stores on the data-center thread.
    EXPECT_EQ(proxy->GetCommissionRate(id, commission), CPlatformDataMgr_Rates::NoRecordResult);
    EXPECT_EQ(proxy->GetMarginRate(id, margin), CPlatformDataMgr_Rates::NoRecordResult);
    for (int bid : {BID_RspQryInstrumentCommissionRate, BID_RspQryInstrumentMarginRate})
        proxy->UnSubscribeBusinessData(bid, 8102);
}

namespace {

// The order query answers the subscribers saw: the status of the last one.
std::atomic<int> g_OrderAnswersDone{0};
std::atomic<char> g_AnsweredStatus{0};

int OnOrderAnswer(int32_t, char* pkg) {
    const auto* p = reinterpret_cast<const BusinessRspPackage<PlatformStru_OrderInfo>*>(pkg);
    if (p->Head.BID != BID_RspQryOrder || !p->bIsLast) return 0;
    g_AnsweredStatus = p->Record.OrderStatus;
    ++g_OrderAnswersDone;
    return 0;
}

}  // namespace

// An order re-query whose answer the front holds while the order fills: the fill's notices
// arrive first (a real front's trading server runs ahead of its query server), the older
// snapshot of the order still working after them. The order stays filled.
TEST_F(MainRoad, OrderRequerySnapshotOlderThanItsNoticesLeavesTheOrderFilled) {
    const std::string id = "rb2510";
    g_OrderAnswersDone = 0;
    g_AnsweredStatus = 0;
    ASSERT_EQ(proxy->SubscribeBusinessData(BID_RspQryOrder, 8103, OnOrderAnswer, false), 0);
    PlatformStru_InstrumentInfo info;
    ASSERT_NO_FATAL_FAILURE(QueryInstruments(id, info));

    // A buy resting below the market.
    PlatformStru_InputOrder order = BuyOpenOne(id, 3000);
    ASSERT_EQ(proxy->ReqOrderInsert(order, proxy->GetNextRequestID()), 0);
    std::vector<PlatformStru_OrderInfo> orders;
    auto status = [&] {
        proxy->GetAllOrders(orders);
        return orders.size() == 1 ? orders[0].OrderStatus : 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return status() == '3'; }));

    // Held answers would keep the library's one query in flight: the queue must go on.
    front.RelaxFlowControl(true);
    front.SetNoticesPassHeldAnswers(true);
    front.SetAnswerDelay(60000);
    CThostFtdcQryOrderField qo{};
    ASSERT_EQ(proxy->ReqQryOrder(qo, 2), 0);
    // Sent (answers of queries before it may be held as well) and answered: the snapshot is
    // taken. Now the order fills.
    ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && front.DelayedAnswers() > 0; }));
    ASSERT_TRUE(front.SetQuote(id, 2998, 10, 2999, 10));
    ASSERT_TRUE(WaitUntil([&] { return status() == '0'; }));

    Advance(60000);
    front.Poke();
    ASSERT_TRUE(WaitUntil([&] { return g_OrderAnswersDone > 0; })) << front.DelayedAnswers() << " answers held";
    EXPECT_EQ(g_AnsweredStatus.load(), '3');  // the snapshot predates the fill
    ASSERT_EQ(status(), '0');
    EXPECT_EQ(orders[0].VolumeTraded, 1);
    EXPECT_EQ(orders[0].VolumeTotal, 0);
    proxy->UnSubscribeBusinessData(BID_RspQryOrder, 8103);
}

// An order placed before its instrument's rates came: the funds have no available amount (no
// number is better than one that leaves the order's freeze out) until the rate queries that
// the order's notice queued are answered; then they agree with the front's to the cent.
TEST_F(MainRoad, OrderBeforeItsRatesLeavesAvailableWithoutValueUntilTheyCome) {
    const std::string id = "cu2508";
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetService()->GetQuotStatus() == QuotState_Ready; }));
    ASSERT_NO_FATAL_FAILURE(SendStartUpQueries());
    auto* accountDC = dynamic_cast<CAccountDataCenter*>(proxy->GetService()->GetDataCenter());
    ASSERT_NE(accountDC, nullptr);
    CPlatformDataMgr& dataMgr = accountDC->GetDataMgr();
    std::vector<PlatformStru_Position> positions;
    ASSERT_TRUE(PumpUntil([&] {
        return proxy->IsQryQueueEmpty() && proxy->GetPositions(positions) > 0 && dataMgr.IsBrokerTradingParamsKnown();
    }));
    ASSERT_FALSE(proxy->IsMarginRateExist(id));
    qm::ctpfront::FundsView funds;
    double available = 0;
    auto agrees = [&] {
        front.GetFunds(kBroker, kUser, funds);
        return proxy->GetAvailable(available) == 0 && !IsInvalidDouble(available) &&
               Cents(available) == Cents(funds.available);
    };
    // The quotes that value the positions may still be on their way.
    EXPECT_TRUE(PumpUntil(agrees)) << available << " against the front's " << funds.available;

    // A buy below the market waits and freezes margin and commission at the front. The answers
    // to the rate queries its notice queues are held until the amount has been read (a slow
    // test would otherwise read it after they came).
    front.SetNoticesPassHeldAnswers(true);
    front.SetAnswerDelay(60000);
    PlatformStru_InputOrder order = BuyOpenOne(id, 77000);
    ASSERT_EQ(proxy->ReqOrderInsert(order, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        return orders.size() == 1 && orders[0].OrderStatus == '3';
    }));
    // The funds follow the order's notice after the order list took it.
    EXPECT_TRUE(WaitUntil([&] { return proxy->GetAvailable(available) == 0 && IsInvalidDouble(available); }))
        << available;
    front.SetAnswerDelay(0);
    Advance(60000);
    front.Poke();

    proxy->NotifyInitQrySucc();
    proxy->ReCalcuAsInitQrySucc();
    EXPECT_TRUE(PumpUntil([&] { return proxy->IsMarginRateExist(id) && WaitUntil(agrees, 500); }))
        << available << " against the front's " << funds.available;
    EXPECT_GT(funds.frozenMargin, 0);
}
