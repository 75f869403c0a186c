#pragma once
// The trades of one account for the day, with their commission and the close-today discount
// quota of DCE, CZCE and CFFEX. Every public operation holds the store's lock for its whole
// body (OnRspQryTrade and GetTotalPremium ask the instruments store before taking it); the
// commission reads the rates store under the trades lock (trades, then rates).

#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/datamgr/TradeBrief.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

// Log text of a trade key: "account,instrument,date,tradeid,Direct%d HedgeFlag%d", each part only
// while it fits into size - 1 characters. Nothing for a null buffer or a size of 0.
char* FormatTradeKeyText(const TradeKey& key, char* buffer, int size);

class CPlatformDataMgr_Trades {
public:
    CPlatformDataMgr_Trades(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                            CPlatformDataMgr_Instruments* instruments, CPlatformDataMgr_Rates* rates);
    CPlatformDataMgr_Trades(const CPlatformDataMgr_Trades&) = delete;
    CPlatformDataMgr_Trades& operator=(const CPlatformDataMgr_Trades&) = delete;

    // Stores a returned trade; the caller's record receives RecordID and UpdateSeq. True for a
    // new trade. False when a trade of the same key was stored already: only the stored copy is
    // refreshed, keeping its commission, close-today volume and close profits, and the caller
    // must not apply the trade again (close matching, quota, totals, positions).
    bool OnRtnTrade(PlatformStru_TradeInfo& trade, const PlatformStru_InstrumentInfo& instrument);
    void OnRspQryTrade(PlatformStru_TradeInfo& trade, int errorID, bool isLast);
    void Clear();
    // A new trading day: no lot of an earlier day is closed at the close-today ratios.
    void ClearCloseTodayQuota();

    // The close information of a stored trade after the close matching, then its commission;
    // commission (when not null) receives the stored commission once a rate is known.
    void SetCloseInfo(int recordID, const PlatformStru_InstrumentInfo& instrument, int closeTodayVolume,
                      double closeProfitByDate, double closeProfitByTrade, double* commission);
    // A commission rate of the instrument arrived. True when it has stored trades.
    bool UpdateCommissionByRate(const std::string& instrumentID, const PlatformStru_InstrumentInfo& instrument,
                                const PlatformStru_InstrumentCommissionRate& rate);

    int GetAllTrades(std::vector<PlatformStru_TradeInfo>& out);
    bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out);
    int GetTradesOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_TradeInfo>& out);
    int GetTradeBriefs(const std::string& instrumentID, std::vector<TradeBrief>& out);
    bool HasTrades();
    double GetTotalCommission();
    double GetTotalPremium();
    double GetPositionCommission(const std::string& instrumentID, const std::string& account, char hedgeFlag,
                                 char direction);
    bool GetTradeByID(int recordID, PlatformStru_TradeInfo& out);
    void GetTradeIDsByInstrument(std::map<std::string, std::vector<int>>& out);
    void GetTradeKeysByTradeID(const std::string& tradeID, std::vector<TradeKey>& out);
    bool GetTradeVolume(const TradeKey& key, int& volume);
    void GetTradesOfSameOrder(const TradeKey& key, std::map<std::string, TradeKey>& out);

    // For the trade totals (called under the totals lock).
    void GetTradeTotalKeys(std::set<TradeTotalKey>& out);
    bool BuildTradeTotal(const TradeTotalKey& key, PlatformStru_TradeTotalInfo& total);

private:
    typedef CPlatformDataSet<TradeKey, PlatformStru_TradeInfo> TradeSet;

    void FileIndexes(const PlatformStru_TradeInfo& trade, const TradeKey& key);
    void CalcTradeCommission(PlatformStru_TradeInfo& trade, const PlatformStru_InstrumentInfo& instrument,
                             const PlatformStru_InstrumentCommissionRate& rate);

    CCritSec m_Lock;
    CPlatformDataMgr_Instruments* m_pInstruments;
    CPlatformDataMgr_Rates* m_pRates;
    TradeSet m_Trades;
    std::multimap<std::string, TradeKey> m_OrderSysIDIndex;
    std::multimap<std::string, TradeKey> m_TradeIDIndex;
    std::map<PositionKey, int> m_CloseTodayQuota;
    // Trades notified while a trade query is open: the query's answers may predate them.
    bool m_QueryOpen = false;
    std::set<TradeKey> m_NotifiedDuringQuery;
};

