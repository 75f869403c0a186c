#pragma once
// The funds of one account: the record the brokerage last answered, with the amounts that
// change between queries recomputed from the orders, positions, combination positions, details
// and trades (frozen amounts, margins, commission, premium, profits), and the equity, available
// funds, withdraw quotas, risk degrees and option market values derived from them. Every public
// operation holds the store's lock (funds first, the other stores second).

#include <string>
#include <utility>
#include <vector>

#include "terminal/datamgr/FundsCalc.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

// What the funds read besides the positions: orders, trades, details and combination positions.
class IFundsSources {
public:
    virtual ~IFundsSources() {}
    // Frozen totals of the waiting orders and their per-group frozen margins (side = Direction).
    virtual void GetFrozenTotals(double& margin, double& commission, double& cash, SideGroupMap& groupMargins,
                                 SideGroupMap& groupExchMargins) = 0;
    virtual bool HasWaitingOrders() = 0;
    virtual bool HasOpenPositionDetail(const std::string& instrumentID) = 0;
    virtual double GetTotalCommission() = 0;
    virtual double GetTotalPremium() = 0;
    virtual bool HasTrades() = 0;
    // Margin total of the combination positions.
    virtual double GetCombTotalMargin() = 0;
};

class CPlatformDataMgr_TradingAccount {
public:
    CPlatformDataMgr_TradingAccount(IFundsSources* sources, CPlatformDataMgr_Positions* positions,
                                    int riskDegreeCalcuMode, bool calcuWithdrawQuota, double withdrawQuotaFactor);
    CPlatformDataMgr_TradingAccount(const CPlatformDataMgr_TradingAccount&) = delete;
    CPlatformDataMgr_TradingAccount& operator=(const CPlatformDataMgr_TradingAccount&) = delete;

    int GetAvailable(double& out);
    int GetWithdrawQuota(double& out);
    int GetAccountID(char* buffer, int size);
    int GetTradingAccount(PlatformStru_TradingAccountInfo& out);
    int GetQryTradingAccount(PlatformStru_TradingAccountInfo& out);
    double GetCurrMargin();
    double GetCommission();

    // A new trading day: both records cleared and invalid until the day's first answer.
    void Clear();
    void OnRspQryTradingAccount(const PlatformStru_TradingAccountInfo& record);
    void UpdateByOrders();
    // A quote of an instrument; hasOpenDetail: whether it has an open position detail (else
    // nothing changes).
    void UpdateByQuot(bool hasOpenDetail, const PlatformStru_BrokerTradingParams* params);
    void UpdateAll();
    void UpdateCommission();
    void UpdateMarginFromPositions();
    int GetAccountStatementText(std::string& text, bool chinese, bool english);

private:
    // Private steps run under the caller's lock.
    void CalcFrozenFromOrders();
    void CalcMarginsFromPositions(bool keepCurrMargin);
    typedef CPlatformDataMgr_Positions::QuoteTotals PositionTotals;
    double Factor();
    double Factor(const PositionTotals& totals);
    void CalcWithdrawQuotas();
    void CalcWithdrawQuotas(const PositionTotals& totals);
    void CalcFromDynamicProfit();
    void CalcFromDynamicProfit(const PositionTotals& totals);

    CCritSec m_Lock;
    IFundsSources* m_pSources;
    CPlatformDataMgr_Positions* m_pPositions;
    int m_RiskDegreeCalcuMode;
    bool m_CalcuWithdrawQuota;
    double m_WithdrawQuotaFactor;
    PlatformStru_TradingAccountInfo m_Account;
    bool m_AccountValid = false;
    PlatformStru_TradingAccountInfo m_UsdAccount;
    bool m_UsdValid = false;
};
