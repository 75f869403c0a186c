// The trading day rolls over while the account stays logged in: the front settles and drops the
// link, the library logs in again to the next day. Nothing of the old day stays in the account
// stores, and the new day's answers make the funds the front's.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/trading/QryQueue.h"
#include "tests/datacenter/SimFrontFixture.h"

using namespace simfront;

namespace {

// The request id of the last account answer the data center has handed out.
std::atomic<int32_t> g_lastAccountAnswer{0};
int NoteAccountAnswer(int32_t, char* package) {
    g_lastAccountAnswer = reinterpret_cast<BusinessRspPackage<PlatformStru_TradingAccountInfo>*>(package)->RequestID;
    return 0;
}

struct DayRollover : SimFrontFixture {
    void SetUp() override {
        MakeProgramFolder("qm_dayrollover");
        LogIn("ctpdata", [](CServiceProxy&) {});
        ASSERT_TRUE(WaitUntil([&] { return proxy->GetService()->GetQuotStatus() == QuotState_Ready; }));
    }
    // The start-up queries, until their answers are in.
    void QueryTheDay() {
        ASSERT_NO_FATAL_FAILURE(SendStartUpQueries());
        std::vector<PlatformStru_Position> positions;
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetPositions(positions) > 0; }));
        proxy->NotifyInitQrySucc();
        proxy->ReCalcuAsInitQrySucc();
    }
    // Every answer to a query sent so far is in the stores: one session answers in order and the
    // data center takes the answers in order, so an account query sent now is answered after them.
    void TakeInEveryAnswer() {
        constexpr int32_t kBarrier = 90901;
        ASSERT_EQ(proxy->SubscribeBusinessData(BID_RspQryTradingAccount, 8100, NoteAccountAnswer, false), 0);
        CThostFtdcQryTradingAccountField query{};
        ASSERT_EQ(proxy->ReqQryTradingAccount(query, kBarrier), 0);
        ASSERT_TRUE(PumpUntil([&] { return g_lastAccountAnswer == kBarrier; })) << "no answer to the account query";
        proxy->UnSubscribeBusinessData(BID_RspQryTradingAccount, 8100);
    }
    bool FundsAgree(PlatformStru_TradingAccountInfo& account, qm::ctpfront::FundsView& funds) {
        PlatformStru_TradingAccountInfo queried;
        front.GetFunds(kBroker, kUser, funds);
        return proxy->GetTradingAccount("", account, queried) == 0 &&
               Cents(account.PositionProfit) == Cents(funds.positionProfit) &&
               Cents(account.CloseProfit) == Cents(funds.closeProfit) &&
               Cents(account.CurrMargin) == Cents(funds.currMargin) &&
               Cents(account.Available) == Cents(funds.available) &&
               Cents(account.DynamicProfit) == Cents(funds.balance);
    }
};

}  // namespace

TEST_F(DayRollover, SettlementWhileLoggedInLeavesNothingOfTheOldDayInTheStores) {
    ASSERT_NO_FATAL_FAILURE(QueryTheDay());
    // A trade of the day.
    const std::string id = "rb2510";
    proxy->SetSubscribeStatus(id, 8100, 0);
    front.SetQuote(id, 3140, 10, 3141, 10);
    PlatformStru_DepthMarketData quote;
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetQuotInfo(id, quote) == 0; }));
    PlatformStru_InputOrder order = BuyOpenOne(id, 3141);
    ASSERT_EQ(proxy->ReqOrderInsert(order, proxy->GetNextRequestID()), 0);
    std::vector<PlatformStru_TradeInfo> trades;
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetAllTrades(trades) == 1; }));
    const std::string oldDay = proxy->GetTradingDay();

    // The settlement drops the link; the library logs in again to the next day.
    ASSERT_TRUE(front.Settle());
    ASSERT_TRUE(WaitUntil([&] { return proxy->GetTradingDay() != oldDay; }, 30000));
    const std::string newDay = proxy->GetTradingDay();
    ASSERT_EQ(newDay, front.TradingDay());
    std::vector<PlatformStru_OrderInfo> orders;
    std::vector<PlatformStru_Position> positions;
    PlatformStru_TradingAccountInfo account, queried;
    EXPECT_EQ(proxy->GetAllTrades(trades), 0);
    EXPECT_EQ(proxy->GetAllOrders(orders), 0);
    EXPECT_EQ(proxy->GetPositions(positions), 0);
    EXPECT_NE(proxy->GetTradingAccount("", account, queried), 0) << "the old day's funds record";

    // The new day's answers: the funds are the front's, to the cent, once the last quotes of the
    // held instruments have come.
    ASSERT_TRUE(WaitUntil([&] {
        int quotState = 0, tradeState = 0;
        proxy->GetTradeStatus(&quotState, &tradeState);
        return tradeState == TradeStatus_Ready;
    }));
    ASSERT_NO_FATAL_FAILURE(QueryTheDay());
    front.StopQuotes(true);
    qm::ctpfront::FundsView funds;
    EXPECT_TRUE(WaitUntil([&] { return FundsAgree(account, funds); }))
        << "position profit " << account.PositionProfit << " / " << funds.positionProfit << ", close profit "
        << account.CloseProfit << " / " << funds.closeProfit << ", margin " << account.CurrMargin << " / "
        << funds.currMargin << ", available " << account.Available << " / " << funds.available;
    EXPECT_EQ(proxy->GetAllTrades(trades), 0);
}

// The walk of the rates starts again on a new day: the day's answers replace the rates known.
TEST_F(DayRollover, RestartedRateWalkReplacesTheRatesKnown) {
    ASSERT_NO_FATAL_FAILURE(QueryTheDay());
    const std::string id = "rb2510";
    PlatformStru_InstrumentCommissionRate commission;
    PlatformStru_InstrumentMarginRate margin;
    ASSERT_TRUE(PumpUntil([&] {
        return proxy->GetCommissionRate(id, commission) == 0 && proxy->GetMarginRate(id, margin) == 0;
    }));
    const PlatformStru_InstrumentCommissionRate dayCommission = commission;
    const PlatformStru_InstrumentMarginRate dayMargin = margin;
    // The held instruments' rates come first; the walk over every instrument follows and asks
    // again for what the day's answers have not brought. Once it is over, the rates of the
    // instrument are asked for no more, but the last answers may still be on their way.
    auto* accountDC = dynamic_cast<CAccountDataCenter*>(proxy->GetService()->GetDataCenter());
    ASSERT_NE(accountDC, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !accountDC->GetQryDataCenter()->GetRatesPending(); }, 2000));
    ASSERT_NO_FATAL_FAILURE(TakeInEveryAnswer());
    // Rates that the front does not have, as if the old day's had been others.
    commission.OpenRatioByMoney += 0.001;
    margin.LongMarginRatioByMoney += 0.05;
    proxy->SetCommissionRate(id, commission);
    proxy->SetMarginRate(id, margin);
    for (int i = 0; i < 8; ++i) Advance(500);
    ASSERT_EQ(proxy->GetMarginRate(id, margin), 0);
    ASSERT_NE(margin.LongMarginRatioByMoney, dayMargin.LongMarginRatioByMoney) << "kept while nothing restarts the walk";

    proxy->GetQryQueue()->RestartRateWalk();
    EXPECT_TRUE(PumpUntil([&] {
        return proxy->GetCommissionRate(id, commission) == 0 && proxy->GetMarginRate(id, margin) == 0 &&
               commission.OpenRatioByMoney == dayCommission.OpenRatioByMoney &&
               margin.LongMarginRatioByMoney == dayMargin.LongMarginRatioByMoney;
    }));
}
