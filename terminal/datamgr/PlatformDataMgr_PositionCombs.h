#pragma once
// The combination (spread) positions of one account: one record per (account, combination id,
// side, hedge flag), plus the "PRT " records of the position query. Records come from the
// position query; after a trade they are rebuilt from the combination position details, and
// their cost is always computed locally from those details and the legs' position details.
// Every public operation holds the store's lock; the stores below it are reached through
// IPositionCombSources, each call taking that store's own lock.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataMgr_PositionDetailCombs.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

// What the combination positions read from the stores below them. The data manager hands in an
// object that forwards to its instruments, combination position details and position details.
class IPositionCombSources {
public:
    virtual ~IPositionCombSources() {}

    // Instruments.
    virtual bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out) = 0;
    virtual std::string GetTradingDay() = 0;
    // Combination position details: the keys filed under a combination position, in filing order.
    virtual void GetCombKeysOfCombPosition(const PositionKey& key, std::vector<PositionDetailCombKey>& out) = 0;
    virtual bool GetPositionDetailComb(const PositionDetailCombKey& key, PlatformStru_PositionDetailComb& out) = 0;
    // Margin and exchange margin sums per combination position over the combinations of a leg.
    virtual void GetCombPositionMarginsOfLeg(const std::string& legInstrumentID,
                                             std::map<PositionKey, double>& margins,
                                             std::map<PositionKey, double>& exchMargins) = 0;
    // Position details.
    virtual bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) = 0;
};

class CPlatformDataMgr_PositionCombs {
public:
    CPlatformDataMgr_PositionCombs(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                                   IPositionCombSources* sources);
    CPlatformDataMgr_PositionCombs(const CPlatformDataMgr_PositionCombs&) = delete;
    CPlatformDataMgr_PositionCombs& operator=(const CPlatformDataMgr_PositionCombs&) = delete;

    // --- updates (data-center thread) ---
    // Rebuilds the combination positions of the combination details the trade touched (the
    // change map of CPlatformDataMgr_PositionDetailCombs::UpdateByTrade).
    void UpdateByTrade(const PlatformStru_TradeInfo& trade, const PositionDetailCombChangeMap& changedCombDetails);
    // A queried position that the positions store did not keep. Keeps the locally computed cost
    // of a stored record; drops records of unknown or non-combination instruments, except "PRT ".
    void OnRspQryPosition(PlatformStru_Position& record, int noRecord, bool isLast);
    // The margins of the combination positions that have the leg; true when one changed.
    bool UpdateMarginByRate(const std::string& legInstrumentID);
    // The cost of every record from the details (after the initial queries).
    void UpdateAllCost();
    // Begins a position query (text: its InstrumentID); removes nothing.
    void Clear(const std::string& text);
    void GetQryKeyText(std::string& text);

    // --- getters ---
    // Sum of UseMargin; DBL_MAX once a record has none.
    void GetTotalMargin(double& total);
    // The same as a value, what IFundsSources::GetCombTotalMargin forwards to.
    double GetCombTotalMargin();
    // Records with Position > 0, in key order.
    int GetPositionCombs(std::vector<PlatformStru_Position>& out);
    int GetPositionCombsOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_Position>& out);
    int GetAllPositionCombIDs(std::vector<int>& out);
    // 0 and a copy, or -1.
    int GetPositionCombByID(int recordID, PlatformStru_Position& out);

private:
    typedef CPlatformDataSet<PositionKey, PlatformStru_Position> PositionSet;

    // Private work runs under the caller's lock. recount: Position and the margins come from
    // the details too (after a trade); otherwise only the costs and averages.
    void UpdateCost(const PositionKey& key, PlatformStru_Position& p, bool recount);
    PlatformStru_Position* CreateFromTrade(const PositionKey& key, const PlatformStru_TradeInfo& trade,
                                           const PlatformStru_InstrumentInfo& instrument);
    // Records with Position > 0 in key order, of one InstrumentID (first 31 characters) or all.
    int CollectHeld(const std::string* instrumentID, std::vector<PlatformStru_Position>& out);

    CCritSec m_Lock;
    IPositionCombSources* m_pSources;
    PositionSet m_Positions;
};
