// The account arithmetic through the data manager's entry points with every store wired: a
// position's margin stays the sum of its open lots across trades, quotes and a late margin
// rate, and the funds follow; the settlement-price switch of the positions and details.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"
#include "tests/datamgr/PositionDetailsFixture.h"

namespace {

const char kDay[] = "20250612";
const char kYesterday[] = "20250611";
const char kAccount[] = "880001";

using qmtest::Put;

// The fields that tie a record to the account, its instrument and the day.
template <class Record>
void Own(Record& r, const char* instrumentID) {
    Put(r.InstrumentID, instrumentID);
    Put(r.BrokerID, "9999");
    Put(r.InvestorID, kAccount);
    Put(r.Account, kAccount);
    Put(r.TradingDay, kDay);
}

struct Instrument {
    const char* id;
    const char* product;
    char productClass;
    int multiple;
    const char* underlying;
    double strike;
};

// A lot of yesterday as the detail query answers it.
struct Lot {
    const char* tradeID;
    int volume;
    double openPrice;
    double margin;
    double exchMargin;
};

// One event of the day: a trade ('T'), a quote ('Q') or the margin-rate answer ('R').
struct Step {
    char kind;
    char direction;
    char offset;
    int volume;
    double price;
};

struct Day {
    const char* name;
    Instrument instrument;
    char side;  // '2' long, '3' short
    std::vector<Lot> lots;
    double preBalance;
    double commissionPerLot;
    double preSettlement;
    std::vector<Step> steps;
    // Expected at the end of the day; NAN: not checked.
    double useMargin, exchangeMargin, marginRateByMoney, marginRateByVolume;
    double currMargin, available, riskDegree;
};

class Account {
public:
    explicit Account(bool useSettlementPrice = false) : mgr(Params(useSettlementPrice)) {
        CThostFtdcRspUserLoginField login;
        std::memset(&login, 0, sizeof login);
        Put(login.TradingDay, kDay);
        Put(login.BrokerID, "9999");
        Put(login.UserID, kAccount);
        mgr.OnTradeLogin(login, 1000);
    }

    void List(const Instrument& in) {
        PlatformStru_InstrumentInfo info;
        Put(info.InstrumentID, in.id);
        Put(info.ExchangeID, "SHFE");
        Put(info.ProductID, in.product);
        info.ProductClass = in.productClass;
        info.VolumeMultiple = in.multiple;
        info.PriceTick = 1;
        info.LongMarginRatio = info.ShortMarginRatio = 0.1;
        if (in.underlying) {
            Put(info.UnderlyingInstrID, in.underlying);
            info.StrikePrice = in.strike;
            info.OptionsType = '1';
        }
        mgr.OnRspQryInstrument(info, false, true);
    }

    void CommissionPerLot(const char* id, double perLot) {
        PlatformStru_InstrumentCommissionRate rate;
        Put(rate.InstrumentID, id);
        rate.OpenRatioByMoney = rate.CloseRatioByMoney = rate.CloseTodayRatioByMoney = 0;
        rate.OpenRatioByVolume = rate.CloseRatioByVolume = rate.CloseTodayRatioByVolume = perLot;
        rate.StrikeRatioByMoney = rate.StrikeRatioByVolume = 0;
        mgr.OnRspQryInstrumentCommissionRate(rate, 0);
    }

    // The start-up queries: the lots of one side, the position they make, the funds.
    void Hold(const Instrument& in, char side, const std::vector<Lot>& lots, double preBalance) {
        mgr.PrepareQuery(QryStoreKind::PositionDetails, "");
        for (size_t i = 0; i < lots.size(); ++i) {
            PlatformStru_PositionDetail d;
            Own(d, in.id);
            Put(d.OpenDate, kYesterday);
            Put(d.TradeID, lots[i].tradeID);
            Put(d.ExchangeID, "SHFE");
            d.Direction = side == '2' ? '0' : '1';
            d.HedgeFlag = '1';
            d.TradeType = '0';
            d.Volume = lots[i].volume;
            d.OpenPrice = d.LastSettlementPrice = lots[i].openPrice;
            d.Margin = d.MarginEx = lots[i].margin;
            d.ExchMargin = lots[i].exchMargin;
            d.CloseProfitByDate = d.CloseProfitByTrade = d.PositionProfitByDate = d.PositionProfitByTrade = 0;
            d.CloseVolume = 0;
            d.CloseAmount = 0;
            mgr.OnRspQryInvestorPositionDetail(d, 0, i + 1 == lots.size());
        }

        PlatformStru_Position p;
        Own(p, in.id);
        p.PosiDirection = side;
        p.HedgeFlag = '1';
        p.PositionDate = '2';
        p.Position = p.YdPosition = 0;
        p.TodayPosition = p.OpenVolume = p.CloseVolume = 0;
        p.PositionCost = p.OpenCost = p.UseMargin = p.ExchangeMargin = 0;
        for (const Lot& l : lots) {
            p.Position += l.volume;
            p.YdPosition += l.volume;
            p.PositionCost += l.volume * l.openPrice * in.multiple;
            p.UseMargin += l.margin;
            p.ExchangeMargin += l.exchMargin;
        }
        p.OpenCost = p.PositionCost;
        p.OpenAmount = p.CloseAmount = p.Commission = p.CashIn = p.PreMargin = 0;
        p.FrozenMargin = p.FrozenCommission = p.FrozenCash = 0;
        p.LongFrozenAmount = p.ShortFrozenAmount = 0;
        p.LongFrozen = p.ShortFrozen = p.CombPosition = p.CombLongFrozen = p.CombShortFrozen = 0;
        p.PositionProfit = p.CloseProfit = p.CloseProfitByDate = p.CloseProfitByTrade = 0;
        p.StrikeFrozen = p.AbandonFrozen = 0;
        mgr.PrepareQuery(QryStoreKind::Positions, "");
        mgr.OnRspQryInvestorPosition(p, 0, true);

        PlatformStru_TradingAccountInfo a;
        Put(a.AccountID, kAccount);
        Put(a.CurrencyID, "CNY");
        a.PreBalance = preBalance;
        a.PreCredit = a.PreMortgage = a.Mortgage = a.Withdraw = a.Deposit = 0;
        a.CloseProfit = a.PositionProfit = a.Commission = 0;
        a.CurrMargin = a.DeliveryMargin = a.FrozenMargin = a.FrozenCommission = a.FrozenCash = 0;
        a.Credit = a.Reserve = a.WithdrawQuota = 0;
        a.OptionPremium = a.StaticProfit = a.OvernightMarginInterest = 0;
        mgr.OnRspQryTradingAccount(a);
    }

    void Trade(const char* id, char direction, char offset, int volume, double price) {
        const std::string tradeID = std::to_string(++m_Trades);
        PlatformStru_TradeInfo t =
            MakeTrade(id, "SHFE", tradeID, direction, offset, price, volume, kDay, "10:00:00", kDay);
        Own(t, id);
        Put(t.OrderSysID, ("S" + tradeID).c_str());
        mgr.OnRtnTrade(t);
    }

    void Quote(const char* id, double last, double preSettlement, double settlement = DBL_MAX, int volume = 10) {
        PlatformStru_DepthMarketData q;
        Put(q.InstrumentID, id);
        Put(q.ExchangeID, "SHFE");
        Put(q.TradingDay, kDay);
        q.LastPrice = last;
        q.Volume = volume;
        q.PreSettlementPrice = preSettlement;
        q.PreClosePrice = preSettlement;
        q.SettlementPrice = settlement;
        q.ClosePrice = settlement;
        q.AveragePrice = last;
        mgr.OnRtnDepthMarketData(q);
    }

    // 10% of the value for a future; an option's trade cost per lot.
    void MarginRate(const Instrument& in) {
        PlatformStru_InstrumentMarginRate r;
        Put(r.InstrumentID, in.id);
        Put(r.BrokerID, "9999");
        Put(r.InvestorID, kAccount);
        r.HedgeFlag = '1';
        r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = 0.1;
        r.LongMarginRatioByVolume = r.ShortMarginRatioByVolume = 0;
        if (in.underlying) {
            r.FixedMargin = r.ExchFixedMargin = 3000;
            r.MiniMargin = r.ExchMiniMargin = 2000;
            r.Royalty = 0;
        }
        bool changed = false;
        mgr.OnRspQryInstrumentMarginRate(r, 0, changed);
    }

    PlatformStru_Position Position(const char* id, char side) {
        PlatformStru_Position p;
        EXPECT_EQ(mgr.Positions().GetPositionData(kAccount, id, side, '1', p), 0);
        return p;
    }
    PlatformStru_TradingAccountInfo Funds() {
        PlatformStru_TradingAccountInfo a;
        EXPECT_EQ(mgr.TradingAccount().GetTradingAccount(a), 0);
        return a;
    }
    std::vector<PlatformStru_PositionDetail> Details() {
        std::vector<PlatformStru_PositionDetail> out;
        int seq = -1;
        mgr.PositionDetails().GetPositionDetails(out, seq);
        return out;
    }

    CPlatformDataMgr mgr;

private:
    static PlatformDataMgrParams Params(bool useSettlementPrice) {
        PlatformDataMgrParams p;
        p.UseSettlementPrice = useSettlementPrice;
        p.Options = true;
        return p;
    }
    int m_Trades = 0;
};

void ExpectIfGiven(double expected, double actual, const char* what, const char* day, double tolerance = 1e-6) {
    if (std::isnan(expected)) return;
    EXPECT_NEAR(actual, expected, tolerance) << day << ": " << what;
}

}  // namespace

// Two days whose lots change while their margin rate is unknown. Short call: two short lots of
// yesterday (2 each, margin 20000, exchange 18000); a lot opened and closed today, an option
// quote, then a close of yesterday's first lot, then the option's trade cost arrives. Future:
// one long lot of yesterday (2 @ 3000, margin 6000); a lot opened and closed today, a quote at
// 3010, then the 10% margin rate arrives. The position keeps the sum of its open lots and the
// funds follow it once the rate is in.
TEST(AccountArithmetic, PositionMarginIsTheSumOfItsOpenLotsAcrossALateRate) {
    const double kUnchecked = NAN;
    const Day days[] = {
        {"short call",
         {"cu1909C47000", "cu_o", '2', 5, "cu1909", 47000},
         '3',
         {{"1001", 2, 900, 20000, 18000}, {"1002", 2, 900, 20000, 18000}},
         1000000,
         5,
         900,
         {{'T', '1', '0', 1, 1000}, {'T', '0', '3', 1, 1000}, {'Q', 0, 0, 0, 950}, {'T', '0', '4', 2, 800},
          {'R', 0, 0, 0, 0}},
         20000, 18000, kUnchecked, kUnchecked, 20000, 971980, kUnchecked},
        {"future",
         {"rb2510", "rb", '1', 10, nullptr, 0},
         '2',
         {{"2001", 2, 3000, 6000, 6000}},
         100000,
         0,
         3000,
         {{'T', '0', '0', 1, 3000}, {'T', '1', '3', 1, 3000}, {'Q', 0, 0, 0, 3010}, {'R', 0, 0, 0, 0}},
         6000, 6000, 0.1, 0, 6000, 94000, 5.988},
    };
    for (const Day& day : days) {
        Account a;
        a.List(day.instrument);
        a.CommissionPerLot(day.instrument.id, day.commissionPerLot);
        a.Hold(day.instrument, day.side, day.lots, day.preBalance);
        for (const Step& s : day.steps) {
            if (s.kind == 'T') a.Trade(day.instrument.id, s.direction, s.offset, s.volume, s.price);
            if (s.kind == 'Q') a.Quote(day.instrument.id, s.price, day.preSettlement);
            if (s.kind == 'R') a.MarginRate(day.instrument);
        }
        const PlatformStru_Position p = a.Position(day.instrument.id, day.side);
        double lots = 0;
        for (const PlatformStru_PositionDetail& d : a.Details())
            if (d.Volume > 0) lots += d.Margin;
        EXPECT_DOUBLE_EQ(p.UseMargin, lots) << day.name << ": position against its open lots";
        ExpectIfGiven(day.useMargin, p.UseMargin, "UseMargin", day.name);
        ExpectIfGiven(day.exchangeMargin, p.ExchangeMargin, "ExchangeMargin", day.name);
        ExpectIfGiven(day.marginRateByMoney, p.MarginRateByMoney, "MarginRateByMoney", day.name);
        ExpectIfGiven(day.marginRateByVolume, p.MarginRateByVolume, "MarginRateByVolume", day.name);
        const PlatformStru_TradingAccountInfo f = a.Funds();
        ExpectIfGiven(day.currMargin, f.CurrMargin, "CurrMargin", day.name);
        ExpectIfGiven(day.available, f.Available, "Available", day.name);
        ExpectIfGiven(day.riskDegree, f.RiskDegree, "RiskDegree", day.name, 0.0005);
    }
}

// A lot partly closed while its rate is unknown keeps the margin of what is left of it; the
// position moves by what the lot gave up.
TEST(AccountArithmetic, PartCloseWithoutRateKeepsTheMarginOfTheRest) {
    const Instrument rb = {"rb2510", "rb", '1', 10, nullptr, 0};
    Account a;
    a.List(rb);
    a.CommissionPerLot(rb.id, 0);
    a.Hold(rb, '2', {{"2001", 4, 3000, 12000, 12000}}, 100000);
    a.Trade(rb.id, '1', '4', 1, 3000);
    const PlatformStru_Position p = a.Position(rb.id, '2');
    EXPECT_EQ(p.Position, 3);
    EXPECT_DOUBLE_EQ(p.UseMargin, 9000);
    EXPECT_DOUBLE_EQ(p.ExchangeMargin, 9000);
    EXPECT_DOUBLE_EQ(a.Funds().CurrMargin, 9000);
}

// The settlement-price switch: on, a quote's settlement price (when it has one) values the
// position and its lots and margins today's lots; off, the last price does. A quote without a
// settlement price uses the last price either way, or the pre-settlement price before any trade.
TEST(AccountArithmetic, SettlementPriceSwitchInPositionsAndDetails) {
    const Instrument rb = {"rb2510", "rb", '1', 10, nullptr, 0};
    struct Case {
        bool on;
        double settlement;  // of the quote
        int volume;         // traded today, by the quote
        double profitPrice;
    } cases[] = {
        {true, 3020, 10, 3020},
        {false, 3020, 10, 3010},
        {true, DBL_MAX, 10, 3010},
        {true, DBL_MAX, 0, 3000},  // nothing traded yet: the pre-settlement price
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("switch ") + (c.on ? "on" : "off") + ", settlement " +
                     (c.settlement == DBL_MAX ? "none" : std::to_string(c.settlement)));
        Account a(c.on);
        a.List(rb);
        a.CommissionPerLot(rb.id, 0);
        a.Hold(rb, '2', {{"2001", 2, 3000, 6000, 6000}}, 100000);
        a.Trade(rb.id, '0', '0', 1, 3005);
        a.Quote(rb.id, 3010, 3000, c.settlement, c.volume);
        // Today's lot is margined when its rate arrives: at the settlement price the quote gave
        // it when the switch is on, else at its open price.
        a.MarginRate(rb);
        const double todayMargin = (c.on && c.settlement != DBL_MAX ? c.settlement : 3005) * 10 * 0.1;

        const PlatformStru_Position p = a.Position(rb.id, '2');
        EXPECT_DOUBLE_EQ(p.CurPrice, c.profitPrice);
        // Yesterday's 2 lots against 3000, today's lot against 3005.
        EXPECT_DOUBLE_EQ(p.PositionProfit, (c.profitPrice - 3000) * 2 * 10 + (c.profitPrice - 3005) * 10);
        EXPECT_DOUBLE_EQ(p.UseMargin, 6000 + todayMargin);
        for (const PlatformStru_PositionDetail& d : a.Details()) {
            if (d.IsToday) {
                EXPECT_DOUBLE_EQ(d.PositionProfitByDate, (c.profitPrice - 3005) * 10);
                EXPECT_DOUBLE_EQ(d.Margin, todayMargin);
            } else {
                EXPECT_DOUBLE_EQ(d.PositionProfitByDate, (c.profitPrice - 3000) * 2 * 10);
            }
        }
    }
}
