#pragma once
// Trade summaries of one account: one total per account, exchange, instrument, direction and
// offset flag with the volume-weighted average price, the volume and the commission. Built
// from the trades store; lock order: trade totals, then trades.

#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

class CPlatformDataMgr_TradeTotals {
public:
    CPlatformDataMgr_TradeTotals(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                                 CPlatformDataMgr_Trades* trades);
    CPlatformDataMgr_TradeTotals(const CPlatformDataMgr_TradeTotals&) = delete;
    CPlatformDataMgr_TradeTotals& operator=(const CPlatformDataMgr_TradeTotals&) = delete;

    // Adds a returned trade to its total. Only for a trade the trades store took as new
    // (CPlatformDataMgr_Trades::OnRtnTrade true): a repeated notice is not added again.
    void AddTrade(const PlatformStru_TradeInfo& trade);
    // At the last answer of a trade query: every total rebuilt from the trades.
    void OnRspQryTrade(bool isLast);
    // Commissions of the instrument's totals summed again; true when one changed.
    bool UpdateCommissionByRate(const std::string& instrumentID);
    // Commissions of every total summed again (after the day's trades were replayed); true when
    // one changed.
    bool UpdateAllCommissions();

    int GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out);
    int GetTradeTotalsOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_TradeTotalInfo>& out);

private:
    bool UpdateCommissions_Internal(const std::vector<int>& ids);

    CCritSec m_Lock;
    CPlatformDataMgr_Trades* m_pTrades;
    CPlatformDataSet<TradeTotalKey, PlatformStru_TradeTotalInfo> m_Totals;
};

