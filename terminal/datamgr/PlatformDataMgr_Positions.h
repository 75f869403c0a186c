#pragma once
// The positions of one account: one record per (account, instrument, side, hedge flag), taken
// whole from the position query and then kept current by orders (frozen amounts and frozen
// close volumes), trades (volumes, costs, close profit, margins, commission), quotes (profit),
// rates and exercise orders; plus the totals that the funds read. Every public operation holds
// the store's lock; the stores below it are reached through IPositionSources, each call taking
// that store's own lock (positions first, the others second).

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/datamgr/PositionCalc.h"
#include "terminal/datamgr/QuoteInputs.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

// What the positions read from the stores below them. The data manager hands in an object that
// forwards to its instruments, quotes, rates, orders, trades and position details stores.
class IPositionSources {
public:
    virtual ~IPositionSources() {}

    virtual bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out) = 0;
    virtual std::string GetTradingDay() = 0;
    // The two legs of a combination id; false for a plain id.
    virtual bool SplitCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2) = 0;
    virtual bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) = 0;
    // 0 when the rate is known.
    virtual int GetCommissionRate(const std::string& instrumentID, PlatformStru_InstrumentCommissionRate& out) = 0;
    virtual int GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out) = 0;
    // Remaining volumes of the waiting close orders of one direction; 0 on success.
    virtual int GetCloseOrderVolume(const std::string& account, const std::string& instrumentID, char direction,
                                    int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume,
                                    char hedgeFlag) = 0;
    // Frozen margin and commission of the waiting orders that weigh on one side.
    virtual void GetFrozenMarginCommission(const std::string& account, const std::string& instrumentID,
                                           char direction, char hedgeFlag, double& margin, double& commission) = 0;
    virtual int GetTradesOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_TradeInfo>& out) = 0;
    virtual bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) = 0;
    // Margin sums of the open, not combination-derived details of one side.
    virtual void GetPositionMargins(const std::string& instrumentID, const std::string& account, char direction,
                                    char hedgeFlag, double& margin, double& marginEx, double& exchMargin) = 0;
};

// The details a trade touched, each as it was before the trade (IsNew set for one it created).
typedef std::map<PositionDetailKey, PlatformStru_PositionDetail> PositionDetailChanges;

class CPlatformDataMgr_Positions {
public:
    CPlatformDataMgr_Positions(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                               IPositionSources* sources, bool useSettlementPrice);
    CPlatformDataMgr_Positions(const CPlatformDataMgr_Positions&) = delete;
    CPlatformDataMgr_Positions& operator=(const CPlatformDataMgr_Positions&) = delete;

    // --- updates (data-center thread) ---
    void UpdateByOrder(const PlatformStru_OrderInfo& order, const PlatformStru_OrderInfo& previous,
                       const PlatformStru_InstrumentInfo& instrument);
    void UpdateByTrade(const PlatformStru_TradeInfo& trade, const PositionDetailChanges& changedDetails,
                       const PlatformStru_InstrumentInfo& instrument);
    void UpdateByQuot(const PlatformStru_DepthMarketData& quote, const PlatformStru_InstrumentInfo& instrument,
                      bool force, const PlatformStru_BrokerTradingParams& params);
    // The same for the quote of instrumentID; the instrument and the parameters are asked of
    // inputs only when a position or an option price of it is kept.
    void UpdateByQuot(const PlatformStru_DepthMarketData& quote, const std::string& instrumentID,
                      CQuoteInputs& inputs);
    void OnRspQryPosition(PlatformStru_Position& record, int noRecord, bool isLast);
    bool UpdateByCommissionRate(const PlatformStru_InstrumentCommissionRate& rate);
    bool UpdateMarginByRate(const PlatformStru_InstrumentMarginRate& rate);
    void UpdateByRate(const std::string& instrumentID);
    void UpdateAllByRate(const std::string& text);
    void UpdateByExecOrder(const PlatformStru_ExecOrderField& order, bool& changed);
    void OnRspQryExecOrder(const PlatformStru_ExecOrderField& order);
    void Clear(const std::string& text);
    void GetQryKeyText(std::string& text);

    // --- getters ---
    bool IsExecOrderExist(std::vector<PlatformStru_ExecOrderField>& out);
    int GetPositionKeysOfInstrument(const std::string& instrumentID, std::set<int>& ids,
                                    std::vector<PlatformStru_Position>& out, long& lastSeq);
    int GetPositionsOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_Position>& out,
                                 long& lastSeq);
    int GetPositions(std::vector<PlatformStru_Position>& out);
    int GetPositionKeys(std::set<PositionKey>& out);
    int GetPositionData(const std::string& account, const std::string& instrumentID, char posiDirection,
                        char hedgeFlag, PlatformStru_Position& out);
    int GetAllPositionIDs(std::vector<int>& out);
    int GetPositionByKey(PositionKey key, PlatformStru_Position& out);
    int GetPositionByID(int recordID, PlatformStru_Position& out);

    // --- totals for the funds ---
    void CalcBigSideMargin(double& margin, double& marginEx);
    void GetProductSideMargins(std::vector<std::pair<PositionKey, double>>& useSums,
                               std::vector<std::pair<PositionKey, double>>& exchangeSums);
    void GetTotalCloseProfit(double& total);
    void GetTotalPositionProfit(double& total);
    void GetStrikeFrozenTotals(double& margin, double& commission, double& amount);
    void GetOptionMarketValue(double& value);
    void GetOptionMarketValueBySide(double& longValue, double& shortValue);
    bool HasMargin();
    bool HasStrikeFrozen();
    // What the funds read from the positions after a quote, in one walk under one lock:
    // GetTotalPositionProfit, HasMargin, HasStrikeFrozen and GetOptionMarketValueBySide.
    struct QuoteTotals {
        double PositionProfit = 0.0;
        bool HasMargin = false;
        bool HasStrikeFrozen = false;
        double OptionLongValue = 0.0;
        double OptionShortValue = 0.0;
    };
    void GetQuoteTotals(QuoteTotals& out);
    // A quote stored without passing through UpdateByQuot (a quote query answer).
    void OnQuoteStored(const PlatformStru_DepthMarketData& quote);

private:
    void UpdateByQuot_Locked(const PlatformStru_DepthMarketData& quote, const std::string& instrumentID, bool force,
                             CQuoteInputs& inputs);
    typedef CPlatformDataSet<PositionKey, PlatformStru_Position> PositionSet;

    // Private work runs under the caller's lock.
    void Touch(PlatformStru_Position& p);
    void ApplyOrderToSide(PlatformStru_Position& p, const PlatformStru_OrderInfo& order,
                          const PlatformStru_OrderInfo& previous, double freeze, double prevFreeze, double commission,
                          double prevCommission);
    void RecalcFrozenByOrders(PlatformStru_Position& p);
    bool RefreshCloseFrozenVolume(PlatformStru_Position& p);
    PlatformStru_Position* CreateFromTrade(const PlatformStru_TradeInfo& trade, char side,
                                           const PlatformStru_InstrumentInfo& instrument);
    void UpdateMarginByDetails(PlatformStru_Position& p, const PositionDetailChanges& changed);
    bool SetMarginsFromDetails(PlatformStru_Position& p, bool option);
    void UpdateStrikeFrozenAmount(PlatformStru_Position& p, const PlatformStru_InstrumentInfo& instrument);
    double SideCommission(const PlatformStru_Position& p);
    const std::vector<MarginTotalsEntry>& CollectMarginEntries();

    // Per-record facts that never change while the record is stored, kept in ID order (the
    // walk order of the totals) and in key order for the options (the walk order of the market
    // value), with each option instrument's last price; rebuilt when a record comes or goes.
    struct TotalsEntry {
        const PlatformStru_Position* Record;
        bool Comb;
    };
    struct OptionPrice {
        bool Quoted = false;
        double Price = 0.0;
    };
    struct OptionEntry {
        const PlatformStru_Position* Record;
        int VolumeMultiple;
        const OptionPrice* Price;
    };
    void RefreshTotalsIndex();
    void SetOptionPrice(OptionPrice& entry, const PlatformStru_DepthMarketData* quote);
    void OptionMarketValueBySide_Internal(double& longValue, double& shortValue);

    CCritSec m_Lock;
    IPositionSources* m_pSources;
    std::vector<TotalsEntry> m_TotalsIndex;
    std::vector<OptionEntry> m_OptionIndex;
    std::vector<MarginTotalsEntry> m_MarginEntries;  // key order, margins filled when read
    std::vector<const PlatformStru_Position*> m_MarginRecords;
    std::map<std::string, OptionPrice, std::less<>> m_OptionPrices;
    CIdMap<uint8_t> m_OptionPriceIDs;  // the ids of m_OptionPrices, asked without the lock
    unsigned m_IndexShape = 0;
    bool m_IndexValid = false;
    bool m_UseSettlementPrice;
    PositionSet m_Positions;
    std::map<ExecOrderKey, PlatformStru_ExecOrderField> m_ExecOrders;
    // Positions whose margins a quote took from the details while no rate was known: the
    // rate's arrival recomputes them.
    std::set<PositionKey> m_MarginFromDetails;
};
