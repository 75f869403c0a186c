// One quote applied to 200 open positions of its instrument and their details, then the funds
// recomputed: microseconds per quote.
#include <benchmark/benchmark.h>

#include "PositionStoreFixture.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"

namespace {

// Times what one quote costs: the position store revalues its positions and details, then the
// trading account recomputes the funds. The store is filled through its query-answer handler
// before timing starts. The account reads from the store and from QuietFunds, whose zeros and
// fixed flags keep orders, trades and fees out of the measurement. In each round the store is
// updated before the account, which works from the store's figures.
class QuietFunds : public IFundsSources {
public:
    void GetFrozenTotals(double& m, double& c, double& cash, SideGroupMap&, SideGroupMap&) override {
        m = c = cash = 0;
    }
    bool HasWaitingOrders() override { return false; }
    bool HasOpenPositionDetail(const std::string&) override { return true; }
    double GetTotalCommission() override { return 0; }
    double GetTotalPremium() override { return 0; }
    bool HasTrades() override { return true; }
    double GetCombTotalMargin() override { return 0; }
};

void BM_QuoteOn200Positions(benchmark::State& state) {
    PositionStoreFixture f;
    f.src.AddInstrument("rb2405", '1', 10);
    // 200 positions of the instrument (accounts apart), each with one detail lot.
    for (int i = 0; i < 200; ++i) {
        PlatformStru_Position p;
        Put(p.InstrumentID, "rb2405");
        Put(p.Account, "acc" + std::to_string(i));
        // Even i gives a long position ('2') and odd i a short one ('3'); the detail below gets
        // the matching trade side, '0' for buy or '1' for sell.
        p.PosiDirection = i % 2 ? '3' : '2';
        p.HedgeFlag = '1';
        p.Position = p.TodayPosition = 2;
        p.YdPosition = 0;
        // 3500 x 2 lots x 10 = 70000, so the positions start at cost for the price of 3500 set
        // below.
        p.PositionCost = p.OpenCost = 70000;
        p.UseMargin = p.ExchangeMargin = 1400;
        p.CloseProfit = p.CloseProfitByDate = p.PositionProfit = 0;
        // The last argument is true only for i = 199, which marks the end of the answer.
        f.store.OnRspQryPosition(p, 0, i == 199);
        f.Detail("rb2405", std::to_string(i), p.PosiDirection == '2' ? '0' : '1', 2, true, 1400, 1400);
    }
    QuietFunds funds;
    // The account keeps working with funds and f.store through pointers, so both are declared
    // before it and outlive it.
    CPlatformDataMgr_TradingAccount account(&funds, &f.store, 0, true, 0.8);
    PlatformStru_TradingAccountInfo a;
    a.PreBalance = 1e7;
    a.PreCredit = a.PreMortgage = a.Mortgage = a.Withdraw = a.Deposit = 0;
    a.CloseProfit = a.PositionProfit = a.Commission = a.CurrMargin = a.DeliveryMargin = 0;
    a.FrozenMargin = a.FrozenCommission = a.FrozenCash = a.Credit = a.Reserve = 0;
    Put(a.CurrencyID, "CNY");
    account.OnRspQryTradingAccount(a);
    PlatformStru_BrokerTradingParams params;
    f.src.SetQuote("rb2405", 3500);
    // A local copy, so that changing the price in the loop leaves the fixture's own quote alone.
    PlatformStru_DepthMarketData q = f.src.quotes["rb2405"];
    PlatformStru_InstrumentInfo inst = f.src.instruments["rb2405"];
    int tick = 0;
    for (auto _ : state) {
        // Runs through 3501 to 3519 and back to 3500 on the 20th tick, so no quote repeats the
        // price of the one before.
        q.LastPrice = 3500 + (++tick % 20);
        f.store.UpdateByQuot(q, inst, false, params);
        account.UpdateByQuot("rb2405", &params);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuoteOn200Positions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
