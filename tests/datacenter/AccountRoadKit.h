// Pieces for driving one account's quote road with real stores (tests and benchmarks): the
// market-data service that only hands out the package cache, routing requests that go
// nowhere, and the records of an account's day.
#pragma once
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "platform/ctp/CtpFields.h"
#include "terminal/datacenter/DataCenterRouting.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/QuotSpi.h"

namespace roadkit {

using qmtest::Put;

// What the market-data callbacks need of the service: only the package cache.
class CacheOnlyService : public IQuotSpiService {
public:
    explicit CacheOnlyService(CPackageCache* cache) : m_cache(cache) {}
    CThostFtdcMdApi* GetQuotApi() override { return nullptr; }
    CPackageCache* GetPackageCache() override { return m_cache; }
    void FillQuotLoginRequest(CThostFtdcReqUserLoginField&) override {}
    void SetQuotState(int32_t) override {}
    int32_t NextRequestID() override { return 0; }
    void SetLastLoginError(const CThostFtdcRspInfoField&) override {}
    int OnQuotLogin() override { return 0; }
    bool GetCombInstrumentIDsByLeg(const std::string&, std::vector<std::string>& out) override {
        out.clear();
        return false;
    }

private:
    CPackageCache* m_cache;
};

// The routing's follow-up requests go nowhere.
class NoRequests : public IDataCenterRequests {
public:
    void CheckRates(const std::string&) override {}
    void ReqQuot(const std::string&) override {}
    void SubscribeQuot(const std::string&) override {}
    void ReqQryBrokerTradingParams() override {}
    void NoteTrade(const std::string&, const std::string&, const std::string&, bool, int32_t) override {}
    void NoteExecOrder(const std::string&, const std::string&, const std::string&) override {}
    void NoteAccount(const std::string&, const std::string&, uint32_t) override {}
};

constexpr const char* kTradingDay = "20250612";

inline void Login(CPlatformDataMgr& mgr) {
    CThostFtdcRspUserLoginField login;
    std::memset(&login, 0, sizeof login);
    Put(login.TradingDay, kTradingDay);
    Put(login.BrokerID, "9999");
    Put(login.UserID, "880001");
    mgr.OnTradeLogin(login, 1000);
}

// The instrument and investor of a rate, position or detail record.
template <class Record>
void PutInvestor(Record& r, const std::string& instrumentID) {
    Put(r.InstrumentID, instrumentID);
    Put(r.BrokerID, "9999");
    Put(r.InvestorID, "880001");
}

// And the account, day and exchange of a position or detail record.
template <class Record>
void PutOwner(Record& r, const std::string& instrumentID) {
    PutInvestor(r, instrumentID);
    Put(r.Account, "880001");
    Put(r.TradingDay, kTradingDay);
    Put(r.ExchangeID, "SHFE");
}

// A futures instrument of SHFE (10 a lot, tick 1) with its margin (10 %) and commission rates.
inline void AddInstrument(CPlatformDataMgr& mgr, const std::string& id, bool isLast) {
    PlatformStru_InstrumentInfo info;
    Put(info.InstrumentID, id);
    Put(info.ExchangeID, "SHFE");
    Put(info.ProductID, "rb");
    info.ProductClass = '1';
    info.VolumeMultiple = 10;
    info.PriceTick = 1;
    mgr.OnRspQryInstrument(info, false, isLast);
    PlatformStru_InstrumentMarginRate margin;
    PutInvestor(margin, id);
    margin.HedgeFlag = '1';
    margin.LongMarginRatioByMoney = margin.ShortMarginRatioByMoney = 0.1;
    bool changed = false;
    mgr.OnRspQryInstrumentMarginRate(margin, 0, changed);
    PlatformStru_InstrumentCommissionRate commission;
    PutInvestor(commission, id);
    commission.OpenRatioByMoney = commission.CloseRatioByMoney = commission.CloseTodayRatioByMoney = 0.0001;
    mgr.OnRspQryInstrumentCommissionRate(commission, 0);
}

// 5 lots held from yesterday, long or short, settled at price.
inline PlatformStru_Position HeldPosition(const std::string& id, bool isLong, double price) {
    PlatformStru_Position p;
    PutOwner(p, id);
    p.PosiDirection = isLong ? '2' : '3';
    p.HedgeFlag = '1';
    p.PositionDate = '2';
    p.Position = p.YdPosition = 5;
    p.PositionCost = p.OpenCost = 5 * 10 * price;
    p.UseMargin = p.ExchangeMargin = p.PreMargin = 5 * 10 * price * 0.1;
    p.PreSettlementPrice = price;
    return p;
}

// Its detail: one trade of 5 lots.
inline PlatformStru_PositionDetail HeldDetail(const std::string& id, bool isLong, double price,
                                              const std::string& tradeID) {
    PlatformStru_PositionDetail d;
    PutOwner(d, id);
    Put(d.OpenDate, "20250605");
    Put(d.TradeID, tradeID);
    d.Direction = isLong ? '0' : '1';
    d.HedgeFlag = '1';
    d.Volume = 5;
    d.OpenPrice = price;
    d.LastSettlementPrice = price;
    return d;
}

inline void PutFunds(CPlatformDataMgr& mgr, double balance) {
    PlatformStru_TradingAccountInfo funds;
    Put(funds.BrokerID, "9999");
    Put(funds.AccountID, "880001");
    Put(funds.CurrencyID, "CNY");
    funds.PreBalance = funds.Balance = funds.Available = balance;
    mgr.OnRspQryTradingAccount(funds);
}

// A quote as the front sends it during the day, settled yesterday at preSettlement, with the
// no-value marker where a front puts it; the caller sets the prices.
inline CThostFtdcDepthMarketDataField DayQuote(const std::string& id, double preSettlement) {
    CThostFtdcDepthMarketDataField q;
    std::memset(&q, 0, sizeof q);
    Put(q.TradingDay, kTradingDay);
    Put(q.ActionDay, kTradingDay);
    Put(q.InstrumentID, id);
    Put(q.UpdateTime, "10:15:00");
    q.PreSettlementPrice = q.PreClosePrice = q.OpenPrice = preSettlement;
    q.HighestPrice = preSettlement + 100;
    q.LowestPrice = preSettlement - 100;
    q.UpperLimitPrice = preSettlement * 1.1;
    q.LowerLimitPrice = preSettlement * 0.9;
    q.ClosePrice = q.SettlementPrice = q.PreDelta = q.CurrDelta = DBL_MAX;
    q.BidPrice2 = q.BidPrice3 = q.BidPrice4 = q.BidPrice5 = DBL_MAX;
    q.AskPrice2 = q.AskPrice3 = q.AskPrice4 = q.AskPrice5 = DBL_MAX;
    q.BidVolume1 = q.AskVolume1 = 10;
    q.Volume = 100;  // traded today: the profit follows the last price
    q.OpenInterest = q.PreOpenInterest = 100000;
    return q;
}

}  // namespace roadkit
