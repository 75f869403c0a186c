#pragma once
// Combination position details of one account: one record per leg of each combination unit,
// tied together by their ComTradeID, with the volume still combined (TotalAmt) and the leg's
// share of margin. Five indexes (only ever growing) lead from a leg detail, a ComTradeID, a
// combination position or a leg instrument to the records.

#include <atomic>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/datamgr/PositionDetailSources.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

#pragma pack(push, 8)
struct PositionDetailCombKey {
    char Account[32];
    char InstrumentID[32];
    char OpenDate[16];
    char TradeID[32];
    char ComTradeID[32];
    char Direction;
    char HedgeFlag;

    PositionDetailCombKey();
    explicit PositionDetailCombKey(const PlatformStru_PositionDetailComb& detail);
    bool operator<(const PositionDetailCombKey& other) const;
    bool operator==(const PositionDetailCombKey& other) const;
    // The key of the leg's position detail (TradeType '4').
    PositionDetailKey ToDetailKey() const;
};
#pragma pack(pop)
static_assert(sizeof(PositionDetailCombKey) == 146, "PositionDetailCombKey is 146 bytes");
static_assert(offsetof(PositionDetailCombKey, ComTradeID) == 112, "ComTradeID at 112");
static_assert(offsetof(PositionDetailCombKey, Direction) == 144, "Direction at 144");

typedef CPlatformDataSet<PositionDetailKey, PlatformStru_PositionDetail> PositionDetailDataSet;
typedef std::map<PositionDetailKey, PlatformStru_PositionDetail> PositionDetailChangeMap;
typedef std::map<PositionDetailKey, int> ClosedVolumeMap;
typedef std::map<std::string, int> CombBreakUpMap;
typedef std::map<PositionDetailCombKey, PlatformStru_PositionDetailComb> PositionDetailCombChangeMap;
typedef std::map<std::string, std::pair<std::set<PositionDetailCombKey>, std::set<PositionDetailCombKey>>>
    CombLegGroups;

// The combination side of a leg: '2' (long) for a buy first leg or a sell second leg, else '3'.
char CombPosiDirectionOfLeg(char direction, int legID);

class CPlatformDataMgr_PositionDetailCombs {
public:
    CPlatformDataMgr_PositionDetailCombs(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                                         IPositionDetailSources* sources);
    CPlatformDataMgr_PositionDetailCombs(const CPlatformDataMgr_PositionDetailCombs&) = delete;
    CPlatformDataMgr_PositionDetailCombs& operator=(const CPlatformDataMgr_PositionDetailCombs&) = delete;

    // Begins a query (text: its CombInstrumentID); removes nothing.
    void Clear(const std::string& text);
    void OnRspQryPositionDetailComb(PlatformStru_PositionDetailComb& record, int errorID, bool isLast);
    // Keys of every record with TotalAmt not 0, in key order.
    void GetAllPositionDetailCombs(std::vector<PositionDetailCombKey>& out);

    // A closing trade reduces the combined volumes of the legs it closed; an opening trade of a
    // combination order creates the details of the units that its legs have completed.
    void UpdateByTrade(const PlatformStru_TradeInfo& trade, const ClosedVolumeMap& closedVolumes,
                       const CombBreakUpMap& breakUps, PositionDetailCombChangeMap& changes);

    bool GetPositionDetailComb(const PositionDetailCombKey& key, PlatformStru_PositionDetailComb& out);
    bool GetMargins(const PositionDetailCombKey& key, double& margin, double& exchMargin);
    bool SetMargins(const PositionDetailCombKey& key, double margin, double exchMargin);
    double GetExchMargin(const PositionDetailCombKey& key);
    bool GetCombInstrumentID(const PositionDetailCombKey& key, std::string& out);

    void GetCombKeysOfLegDetail(const PositionDetailKey& legKey, std::set<PositionDetailCombKey>& out,
                                bool withVolume);
    void GetCombKeysOfComTradeID(const std::string& comTradeID, std::set<PositionDetailCombKey>& out,
                                 bool withVolume);
    void GetLegKeysOfComTradeID(const std::string& comTradeID, std::set<PositionDetailCombKey>& leg0,
                                std::set<PositionDetailCombKey>& leg1, bool withVolume);
    void GetComTradeIDsOfLegDetails(const std::set<PositionDetailKey>& legKeys, std::set<std::string>& out,
                                    bool withVolume);
    void GetLegGroupsOfLegDetail(const PositionDetailKey& legKey, CombLegGroups& out, bool withVolume);

    // Each combination detail of the leg takes TotalAmt / Volume of the leg's margins.
    void UpdateMarginsFromLegDetail(const PlatformStru_PositionDetail& detail);
    // Copies of the records not of today whose leg detail the set holds, TotalAmt := its Volume.
    void GetStartOfDayCombDetails(const PositionDetailDataSet& details,
                                  std::vector<PlatformStru_PositionDetailComb>& out);
    void GetCombKeysOfCombPosition(const PositionKey& key, std::vector<PositionDetailCombKey>& out);
    void GetCombPositionMarginsOfLeg(const std::string& instrumentID, std::map<PositionKey, double>& margins,
                                     std::map<PositionKey, double>& exchMargins);

private:
    void AddByCombinationTrades(const PlatformStru_TradeInfo& trade, PositionDetailCombChangeMap& changes);
    void ReduceByClosedVolumes(const ClosedVolumeMap& closedVolumes, const CombBreakUpMap& breakUps,
                               PositionDetailCombChangeMap& changes);
    void IndexKey(const PlatformStru_PositionDetailComb& record, const PositionDetailCombKey& key,
                  const PositionDetailKey& legKey);
    bool HasVolume(const PositionDetailCombKey& key);
    void SplitByLeg(const std::string& comTradeID, std::set<PositionDetailCombKey>& leg0,
                    std::set<PositionDetailCombKey>& leg1, bool withVolume);

    CCritSec m_Lock;
    IPositionDetailSources* m_pSources;
    CPlatformDataSet<PositionDetailCombKey, PlatformStru_PositionDetailComb> m_Details;
    std::set<std::pair<std::string, std::string>> m_LegPairs;  // leg InstrumentID, CombInstrumentID
    std::map<std::string, std::set<PositionDetailCombKey>> m_CombKeys;
    std::map<PositionKey, std::vector<PositionDetailCombKey>> m_CombPositionKeys;  // filing order
    std::map<std::string, std::set<PositionDetailCombKey>> m_ComTradeIDKeys;
    std::map<PositionDetailKey, std::set<PositionDetailCombKey>> m_LegDetailKeys;
};
