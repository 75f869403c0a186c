#pragma once
// Open-position details of one account, one per opening trade: position profit from the
// quotes, margin from the margin rates, closing trades matched oldest first, the combination
// legs broken out when one leg is closed, the combination margin discount, and the replay of
// the day's trades that rewrites their close information after the initial queries.

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataMgr_PositionDetailCombs.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/datamgr/PositionDetailSources.h"
#include "terminal/datamgr/QuoteInputs.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

class CPlatformDataMgr_PositionDetails {
public:
    CPlatformDataMgr_PositionDetails(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                                     IPositionDetailSources* sources, CPlatformDataMgr_PositionDetailCombs* combs,
                                     int discountCZCE = 3, int discountDCE = 3, int unwindPriorityCZCE = 1,
                                     int unwindPriorityDCE = 0, bool useSettlementPrice = false);
    CPlatformDataMgr_PositionDetails(const CPlatformDataMgr_PositionDetails&) = delete;
    CPlatformDataMgr_PositionDetails& operator=(const CPlatformDataMgr_PositionDetails&) = delete;

    // Query answers; the record counts only with errorID 0.
    void OnRspQryPositionDetail(PlatformStru_PositionDetail& detail, int errorID, bool isLast,
                                const PlatformStru_BrokerTradingParams& params);
    // Begins a query restricted to the text's instrument (empty: the whole account).
    void Clear(const std::string& text);
    void GetQryKeyText(std::string& out);
    void GetInstrumentsWithDetails(std::set<std::string>& out);
    int GetRecordCount();

    void UpdateByQuot(const PlatformStru_DepthMarketData& quote, const PlatformStru_InstrumentInfo& instrument,
                      const PlatformStru_BrokerTradingParams& params, bool* changed = nullptr);
    // The same for the quote of instrumentID (its id as the details keep it), with
    // HasOpenPositionDetail's answer, in one hold of the lock; the instrument and the parameters
    // are asked of inputs only when it has details.
    bool UpdateByQuot(const PlatformStru_DepthMarketData& quote, const std::string& instrumentID,
                      CQuoteInputs& inputs);
    void UpdateByMarginRate(const PlatformStru_InstrumentMarginRate& rate,
                            const PlatformStru_InstrumentInfo& instrument,
                            const PlatformStru_BrokerTradingParams& params);
    // Marks the legs of the given combination details with their combination ids.
    void UpdateByPositionDetailCombs(const std::vector<PositionDetailCombKey>& keys);
    void UpdateCombByTrade(PositionDetailCombChangeMap combChanges);

    // Applies a trade: fills the change and break-up maps and the trade's close fields.
    void UpdateByTrade(PlatformStru_TradeInfo& trade, const PlatformStru_InstrumentInfo& instrument,
                       PositionDetailChangeMap& changes, CombBreakUpMap& breakUps,
                       const PlatformStru_BrokerTradingParams& params);
    void GetClosedVolumes(const PositionDetailChangeMap& changes, ClosedVolumeMap& out);
    void UpdateCombDetailMargins(const PositionDetailChangeMap& changes);
    void ApplyCombMarginDiscount(PositionDetailChangeMap& changes, PositionDetailCombChangeMap& combChanges);
    // Replays the day's trades on the details as they stood at the start of the day and
    // rewrites the trades' close information; the stored details stay as they are.
    void ReCalcuByTrades();

    int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& lastSeq);
    int GetPositionDetailsOfInstrument(const std::string& instrumentID, std::set<int>& ids,
                                       std::vector<PlatformStru_PositionDetail>& out, int& lastSeq);
    void GetPositionDetailInstruments(std::set<std::string>& out);
    bool HasOpenPositionDetail(const std::string& instrumentID);
    bool HasCombDerivedDetail() const { return m_HasCombDerived.load(); }
    bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out);
    void GetPositionMargins(const std::string& instrumentID, const std::string& account, char direction,
                            char hedgeFlag, double& margin, double& marginEx, double& exchMargin);

private:
    void UpdateByQuot_Internal(const PlatformStru_DepthMarketData& quote, const PlatformStru_InstrumentInfo& instrument,
                               const PlatformStru_BrokerTradingParams& params, bool force, bool* changed);
    bool CalcMargin(const PlatformStru_InstrumentMarginRate& rate, const PlatformStru_InstrumentInfo& instrument,
                    const PlatformStru_DepthMarketData* quote, PlatformStru_PositionDetail& detail,
                    const PlatformStru_BrokerTradingParams& params);
    void MatchTrade_Internal(PlatformStru_TradeInfo& trade, const PlatformStru_InstrumentInfo& instrument,
                             PositionDetailChangeMap& changes, CombBreakUpMap& breakUps, PositionDetailDataSet& details,
                             CPlatformDataMgr_PositionDetailCombs& combs, bool breakUpLegs);
    void BreakUpCombLegs(const PlatformStru_PositionDetail& closed, int volume, PositionDetailChangeMap& changes,
                         CombBreakUpMap& breakUps, PositionDetailDataSet& details,
                         CPlatformDataMgr_PositionDetailCombs& combs);

    CCritSec m_Lock;
    IPositionDetailSources* m_pSources;
    CPlatformDataMgr_PositionDetailCombs* m_pCombs;
    int m_UnwindPriorityCZCE;
    int m_UnwindPriorityDCE;
    int m_DiscountDCE;
    int m_DiscountCZCE;
    PositionDetailDataSet m_Details;
    std::atomic<bool> m_HasCombDerived;
    bool m_UseSettlementPrice;
    std::set<std::string> m_ChangedOtherInstruments;
};
