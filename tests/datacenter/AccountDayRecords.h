// Records of an account's start of day as the queries answer them: yesterday's lots (one
// detail and its position each), empty order and trade queries and the opening funds. Shared by
// the day-replay test and bench/datamgr.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/BusinessData.h"

namespace dayrecords {

using qmtest::Put;

// One lot of yesterday: `Volume` lots of one side ('2' long, '3' short) opened at OpenPrice.
struct YesterdayLot {
    std::string Account;
    std::string InstrumentID;
    std::string ExchangeID;
    char Side = '2';
    int Volume = 1;
    double OpenPrice = 0;
    double PreSettlement = 0;
    int VolumeMultiple = 1;
    double Margin = 0;             // of the whole lot, also its exchange margin
    double MarginRateByMoney = 0;  // as the position and detail carry it
};

inline PlatformStru_PositionDetail LotDetail(const YesterdayLot& l, int tradeID) {
    PlatformStru_PositionDetail d;
    Put(d.InstrumentID, l.InstrumentID);
    Put(d.BrokerID, "9999");
    Put(d.InvestorID, l.Account);
    Put(d.Account, l.Account);
    d.HedgeFlag = '1';
    d.Direction = l.Side == '2' ? '0' : '1';
    Put(d.OpenDate, "20250610");
    Put(d.TradeID, std::to_string(tradeID));
    d.Volume = l.Volume;
    d.OpenPrice = l.OpenPrice;
    Put(d.TradingDay, "20250612");
    d.SettlementID = 1;
    d.TradeType = '0';
    Put(d.ExchangeID, l.ExchangeID);
    d.CloseProfitByDate = d.CloseProfitByTrade = 0;
    d.PositionProfitByDate = d.PositionProfitByTrade = 0;
    d.LastSettlementPrice = d.SettlementPrice = l.PreSettlement;
    d.Margin = d.ExchMargin = d.DetailMargin = l.Margin;
    d.MarginRateByMoney = l.MarginRateByMoney;
    d.MarginRateByVolume = 0;
    d.CloseVolume = 0;
    d.CloseAmount = 0;
    return d;
}

inline PlatformStru_Position LotPosition(const YesterdayLot& l) {
    PlatformStru_Position p;
    Put(p.InstrumentID, l.InstrumentID);
    Put(p.BrokerID, "9999");
    Put(p.InvestorID, l.Account);
    Put(p.Account, l.Account);
    p.PosiDirection = l.Side;
    p.HedgeFlag = '1';
    p.PositionDate = '2';
    Put(p.TradingDay, "20250612");
    p.SettlementID = 1;
    p.Position = p.YdPosition = l.Volume;
    p.TodayPosition = 0;
    p.OpenVolume = p.CloseVolume = 0;
    p.OpenAmount = p.CloseAmount = 0;
    p.PositionCost = l.PreSettlement * l.VolumeMultiple * l.Volume;
    p.OpenCost = l.OpenPrice * l.VolumeMultiple * l.Volume;
    p.LongFrozen = p.ShortFrozen = 0;
    p.LongFrozenAmount = p.ShortFrozenAmount = 0;
    p.FrozenMargin = p.FrozenCommission = p.FrozenCash = 0;
    p.Commission = 0;
    p.PreMargin = 0;
    p.UseMargin = p.ExchangeMargin = l.Margin;
    p.MarginRateByMoney = l.MarginRateByMoney;
    p.MarginRateByVolume = 0;
    p.CashIn = 0;
    p.PositionProfit = p.CloseProfit = p.CloseProfitByDate = p.CloseProfitByTrade = 0;
    p.PreSettlementPrice = p.SettlementPrice = l.PreSettlement;
    p.CombPosition = p.CombLongFrozen = p.CombShortFrozen = 0;
    p.StrikeFrozen = p.AbandonFrozen = 0;
    p.StrikeFrozenAmount = 0;
    return p;
}

// The detail and position queries of the whole account answered with the lots (trade ids
// from firstTradeID on).
inline void AnswerLots(CPlatformDataMgr& m, const std::vector<YesterdayLot>& lots, int firstTradeID) {
    m.PrepareQuery(QryStoreKind::PositionDetails, "");
    for (size_t k = 0; k < lots.size(); ++k) {
        PlatformStru_PositionDetail d = LotDetail(lots[k], firstTradeID + static_cast<int>(k));
        m.OnRspQryInvestorPositionDetail(d, 0, k + 1 == lots.size());
    }
    m.PrepareQuery(QryStoreKind::Positions, "");
    for (size_t k = 0; k < lots.size(); ++k) {
        PlatformStru_Position p = LotPosition(lots[k]);
        m.OnRspQryInvestorPosition(p, 0, k + 1 == lots.size());
    }
}

// The order and trade queries find nothing; the funds answer with the balance; the values that
// depend on the day's trades are computed.
inline void EndInitialQueries(CPlatformDataMgr& m, double preBalance) {
    PlatformStru_OrderInfo noOrder;
    m.PrepareQuery(QryStoreKind::Orders, "");
    m.OnRspQryOrder(noOrder, kNoRecordErrorID, true);
    PlatformStru_TradeInfo noTrade;
    m.PrepareQuery(QryStoreKind::Trades, "");
    m.OnRspQryTrade(noTrade, kNoRecordErrorID, true);
    PlatformStru_TradingAccountInfo a;
    Put(a.BrokerID, "9999");
    Put(a.AccountID, "880001");
    a.PreMortgage = a.PreCredit = a.PreDeposit = 0;
    a.PreBalance = preBalance;
    a.PreMargin = 0;
    a.InterestBase = a.Interest = a.Deposit = a.Withdraw = 0;
    a.FrozenMargin = a.FrozenCash = a.FrozenCommission = 0;
    a.CurrMargin = 0;
    a.CashIn = a.Commission = a.CloseProfit = a.PositionProfit = 0;
    a.Balance = a.Available = a.WithdrawQuota = preBalance;
    a.Reserve = 0;
    Put(a.TradingDay, "20250612");
    a.SettlementID = 1;
    a.Credit = a.Mortgage = a.ExchangeMargin = a.DeliveryMargin = a.ExchangeDeliveryMargin = 0;
    a.ReserveBalance = 0;
    Put(a.CurrencyID, "CNY");
    m.OnRspQryTradingAccount(a);
    m.ReCalcu_AsInitQrySucc();
}

}  // namespace dayrecords
