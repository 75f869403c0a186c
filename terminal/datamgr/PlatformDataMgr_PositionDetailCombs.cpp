/*
 * Stores combination position details, one record per leg trade of a combination unit, with
 * indexes that lead to them from the leg's position detail, the ComTradeID, the combination and
 * the combination position. Query answers and opening trades add records and file them through
 * IndexKey; closing trades shrink them in place. Filed keys stay in the indexes, so readers look
 * the records up again and can skip units without volume. Records built from trades get their
 * margins later, from the leg's detail or through SetMargins. Helpers without a guard expect the
 * caller to hold the lock.
 */
#include "terminal/datamgr/PlatformDataMgr_PositionDetailCombs.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "terminal/datamgr/PositionDetailCalc.h"
#include "terminal/util/Tools.h"

namespace {


// Copies at most N - 1 bytes and fills the rest with zeros, so the result is terminated and no
// earlier text is left behind. With N = 5, "abcdef" becomes "abcd" and one zero.
template <size_t N>
void SetText(char (&dst)[N], const std::string& text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    memcpy(dst, text.data(), n);
    memset(dst + n, 0, N - n);
}

// The source array may lack a terminator, so it is copied into a buffer one byte longer and closed
// there before trimming.
template <size_t N, size_t M>
void KeyText(char (&dst)[N], const char (&src)[M]) {
    char buf[M + 1];
    memcpy(buf, src, M);
    buf[M] = 0;
    CopyTrimmed(dst, static_cast<int>(N), buf);
}

// Share of an amount for `part` of `total` lots; 0 without lots, no value stays no value.
double ShareOf(double amount, int part, int total) {
    // Tested before the amount, so a unit without lots gets 0 even if the amount has no value; it
    // also keeps a zero total away from the division.
    if (part == 0 || total == 0) return 0;
    if (IsInvalidDouble(amount)) return DBL_MAX;
    // 2 of 5 lots of 1000 give 2 * 1000 / 5 = 400. The product with the double comes first, so no
    // integer division cuts the share.
    return part * amount / total;
}

}  // namespace

PositionDetailCombKey::PositionDetailCombKey() { memset(this, 0, sizeof(*this)); }

// Text is trimmed on its way into the key, so padded and unpadded forms of one id give the same
// key.
PositionDetailCombKey::PositionDetailCombKey(const PlatformStru_PositionDetailComb& d) {
    memset(this, 0, sizeof(*this));
    KeyText(Account, d.Account);
    KeyText(InstrumentID, d.InstrumentID);
    KeyText(OpenDate, d.OpenDate);
    KeyText(TradeID, d.TradeID);
    KeyText(ComTradeID, d.ComTradeID);
    Direction = d.Direction;
    HedgeFlag = d.HedgeFlag;
}

bool PositionDetailCombKey::operator<(const PositionDetailCombKey& o) const {
    // The first field that differs decides. Keys under one leg detail differ only in ComTradeID,
    // so that field sets the order in which ReduceByClosedVolumes uses up units.
    int c = CompareKeyText(Account, o.Account);
    if (!c) c = CompareKeyText(InstrumentID, o.InstrumentID);
    if (!c) c = CompareKeyText(OpenDate, o.OpenDate);
    if (!c) c = CompareValueText(TradeID, o.TradeID);
    if (!c) c = CompareValueText(ComTradeID, o.ComTradeID);
    if (!c) c = static_cast<unsigned char>(Direction) - static_cast<unsigned char>(o.Direction);
    if (!c) c = static_cast<unsigned char>(HedgeFlag) - static_cast<unsigned char>(o.HedgeFlag);
    return c < 0;
}

bool PositionDetailCombKey::operator==(const PositionDetailCombKey& o) const {
    return CompareKeyText(Account, o.Account) == 0 &&
           CompareKeyText(InstrumentID, o.InstrumentID) == 0 &&
           CompareKeyText(OpenDate, o.OpenDate) == 0 &&
           CompareKeyText(TradeID, o.TradeID) == 0 &&
           CompareKeyText(ComTradeID, o.ComTradeID) == 0 && Direction == o.Direction &&
           HedgeFlag == o.HedgeFlag;
}

// ComTradeID is left out and the trade type is fixed at '4', so several units can share a single
// leg detail. That is why m_LegDetailKeys maps a leg key to a set.
PositionDetailKey PositionDetailCombKey::ToDetailKey() const {
    return MakePositionDetailKey(Account, InstrumentID, OpenDate, TradeID, Direction, '4', HedgeFlag);
}

// Turns a leg's direction into the side of the whole combination, so that opposite legs of one
// unit land on the same position: '0' on leg 0 and '1' on leg 1 give '2', '1' on leg 0 and '0' on
// leg 1 give '3'. A legID other than 0 is treated as leg 1.
char CombPosiDirectionOfLeg(char direction, int legID) {
    return (direction == '0' && legID == 0) || (direction != '0' && legID != 0) ? '2' : '3';
}

CPlatformDataMgr_PositionDetailCombs::CPlatformDataMgr_PositionDetailCombs(std::atomic<int>* recordIDCounter,
                                                                           std::atomic<int>* updateSeqCounter,
                                                                           IPositionDetailSources* sources)
    : m_pSources(sources), m_Details(recordIDCounter, updateSeqCounter) {}

void CPlatformDataMgr_PositionDetailCombs::Clear(const std::string& text) {
    CCritSecGuard guard(m_Lock);
    m_Details.BeginQuery(text);
}

void CPlatformDataMgr_PositionDetailCombs::OnRspQryPositionDetailComb(PlatformStru_PositionDetailComb& record,
                                                                      int errorID, bool isLast) {
    CCritSecGuard guard(m_Lock);
    if (errorID == 0) {
        record.IsToday = m_pSources->IsCurrentTradingDay(record.OpenDate) ? 1 : 0;
        if (record.IsToday) {
            // A unit built here from today's trades keeps its own ComTradeID.
            auto it = m_LegDetailKeys.find(PositionDetailCombKey(record).ToDetailKey());
            // With exactly one unit on the leg there is no doubt which id applies. With several,
            // the queried id stays, as nothing here tells them apart.
            if (it != m_LegDetailKeys.end() && it->second.size() == 1) {
                std::string id(it->second.begin()->ComTradeID,
                               strnlen(it->second.begin()->ComTradeID, sizeof(record.ComTradeID) - 1));
                SetText(record.ComTradeID, id);
            }
        }
    }
    m_Details.QueryAnswer(record, errorID != 0, isLast);
    if (errorID == 0) {
        // Built only now, because ComTradeID belongs to the key and may have been replaced above;
        // an earlier key would file the record under an id it does not have.
        PositionDetailCombKey key(record);
        IndexKey(record, key, key.ToDetailKey());
    }
}

void CPlatformDataMgr_PositionDetailCombs::IndexKey(const PlatformStru_PositionDetailComb& record,
                                                    const PositionDetailCombKey& key,
                                                    const PositionDetailKey& legKey) {
    std::string comb = TrimmedText(record.CombInstrumentID);
    m_CombKeys[comb].insert(key);
    m_LegPairs.insert(std::make_pair(TrimmedText(record.InstrumentID), comb));
    m_ComTradeIDKeys[TrimmedText(record.ComTradeID)].insert(key);
    PositionKey posKey(record.Account, record.CombInstrumentID, CombPosiDirectionOfLeg(record.Direction, record.LegID),
                       record.HedgeFlag);
    // A vector and not a set, as readers get these keys in filing order; the scan refuses
    // duplicates when a record is queried again.
    std::vector<PositionDetailCombKey>& filed = m_CombPositionKeys[posKey];
    bool present = false;
    for (const auto& k : filed) present = present || k == key;
    if (!present) filed.push_back(key);
    m_LegDetailKeys[legKey].insert(key);
}

// False for a missing record as well as for one reduced to zero. Takes no lock; the caller holds
// it.
bool CPlatformDataMgr_PositionDetailCombs::HasVolume(const PositionDetailCombKey& key) {
    PlatformStru_PositionDetailComb* p = nullptr;
    return m_Details.GetPtr(key, p) && p->TotalAmt != 0;
}

void CPlatformDataMgr_PositionDetailCombs::GetAllPositionDetailCombs(std::vector<PositionDetailCombKey>& out) {
    CCritSecGuard guard(m_Lock);
    std::vector<PositionDetailCombKey> keys;
    m_Details.GetAllKeys(keys);
    out.clear();
    for (const auto& k : keys)
        if (HasVolume(k)) out.push_back(k);
}

// Any offset flag but '0' counts as closing. An opening trade matters only with trade type '4';
// others leave the store as it is. changes is added to, not cleared, and holds for each touched
// key the state before the trade.
void CPlatformDataMgr_PositionDetailCombs::UpdateByTrade(const PlatformStru_TradeInfo& trade,
                                                         const ClosedVolumeMap& closedVolumes,
                                                         const CombBreakUpMap& breakUps,
                                                         PositionDetailCombChangeMap& changes) {
    CCritSecGuard guard(m_Lock);
    if (trade.OffsetFlag != '0')
        ReduceByClosedVolumes(closedVolumes, breakUps, changes);
    else if (trade.TradeType == '4')
        AddByCombinationTrades(trade, changes);
}

void CPlatformDataMgr_PositionDetailCombs::ReduceByClosedVolumes(const ClosedVolumeMap& closedVolumes,
                                                                 const CombBreakUpMap& breakUps,
                                                                 PositionDetailCombChangeMap& changes) {
    for (const auto& kv : closedVolumes) {
        int v = kv.second;
        if (kv.first.TradeType != '4' || v <= 0) continue;
        auto legs = m_LegDetailKeys.find(kv.first);
        if (legs == m_LegDetailKeys.end()) continue;
        for (const auto& key : legs->second) {
            PlatformStru_PositionDetailComb* p = nullptr;
            if (!m_Details.GetPtr(key, p) || p->TotalAmt == 0) continue;
            auto bu = breakUps.find(TrimmedText(p->ComTradeID));
            if (bu == breakUps.end()) continue;
            // Copied before the record is altered, and just the first time, so the entry keeps the
            // state before the first reduction.
            if (changes.find(key) == changes.end()) changes.insert(std::make_pair(key, *p));
            int total = p->TotalAmt;
            // The cut is the smallest of the lots left to close, the unit's lots and its break-up
            // limit. With v = 5, 3 lots in the unit and a limit of 2, e is 2; a margin of 300
            // falls to (3 - 2) * 300 / 3 = 100, and v = 3 goes on to the next unit.
            int e = v < total ? v : total;
            if (bu->second < e) e = bu->second;
            // A margin of DBL_MAX has no value and is not scaled, or the result would look like a
            // real amount. total cannot be 0 here, as such records were skipped above.
            if (!IsInvalidDouble(p->Margin)) p->Margin = (total - e) * p->Margin / total;
            if (!IsInvalidDouble(p->ExchMargin)) p->ExchMargin = (total - e) * p->ExchMargin / total;
            p->TotalAmt = total - e;
            v -= e;
            p->UpdateSeq = m_Details.MarkChanged(p->RecordID);
            if (v <= 0) break;
        }
    }
}

void CPlatformDataMgr_PositionDetailCombs::AddByCombinationTrades(const PlatformStru_TradeInfo& trade,
                                                                  PositionDetailCombChangeMap& changes) {
    // Walks all trades of the order from the start each time it is called. The first pass checks
    // whether both directions balance; the second assigns trades to units and stores those not yet
    // known.
    std::vector<TradeKey> trades;
    m_pSources->GetTradesOfSameOrder(TradeKey(trade), trades);
    int same = 0, other = 0;
    bool hasOther = false, found = false;
    std::string combID, leg1, leg2;
    for (const auto& k : trades) {
        int volume = 0;
        // Leaves before anything is stored, so an order with an unreadable trade is not built in
        // part.
        if (!m_pSources->GetTradeVolume(k, volume)) return;
        if (k.Direction == trade.Direction) {
            same += volume;
        } else {
            other += volume;
            if (!hasOther) {
                hasOther = true;
                // Asked once, with the first trade in the opposite direction; the ids it returns
                // serve the whole order.
                found = m_pSources->FindCombinationByLegs(k.InstrumentID, TrimmedText(trade.InstrumentID), combID,
                                                          leg1, leg2);
            }
        }
    }
    // A unit is made only once its legs have traded in balance.
    if (!hasOther || !found || same != other) return;

    // The id is at most 20 characters of OrderSysID plus the unit number padded to four digits:
    // 12345 gives 123450001, then 123450002. Even a ten-digit number leaves room in the 64 bytes.
    std::string base = TrimmedText(trade.OrderSysID).substr(0, 20);
    int n = 1;
    auto comTradeID = [&base](int unit) {
        char buf[64];
        snprintf(buf, sizeof(buf), "%s%04d", base.c_str(), unit);
        std::string s(buf);
        TrimString(s);
        return s;
    };
    std::string current = comTradeID(n);
    same = other = 0;
    for (const auto& k : trades) {
        PlatformStru_TradeInfo t;
        if (!m_pSources->GetTradeInfo(k, t)) continue;
        PlatformStru_PositionDetailComb d;
        d.Clear();
        // Opened on the trade date, as the leg's position detail is, so that a combination
        // traded in the night session still finds its legs.
        memcpy(d.TradingDay, t.TradingDay, sizeof(d.TradingDay));
        memcpy(d.OpenDate, t.TradeDate, sizeof(d.OpenDate));
        memcpy(d.ExchangeID, t.ExchangeID, sizeof(d.ExchangeID));
        d.SettlementID = t.SettlementID;
        memcpy(d.BrokerID, t.BrokerID, sizeof(d.BrokerID));
        memcpy(d.InvestorID, t.InvestorID, sizeof(d.InvestorID));
        SetText(d.ComTradeID, current);
        memcpy(d.TradeID, t.TradeID, sizeof(d.TradeID));
        memcpy(d.InstrumentID, t.InstrumentID, sizeof(d.InstrumentID));
        d.HedgeFlag = t.HedgeFlag;
        d.Direction = t.Direction;
        d.TotalAmt = t.Volume;
        SetText(d.CombInstrumentID, combID);
        d.LegID = TrimmedText(t.InstrumentID) == leg1 ? 0 : 1;
        d.LegMultiple = 1;
        d.IsToday = 1;
        memcpy(d.Account, t.Account, sizeof(d.Account));

        PositionDetailCombKey key(d);
        PlatformStru_PositionDetailComb* existing = nullptr;
        // A known record is left as it is, since its lots may have been reduced meanwhile. Its
        // volume is still counted below, so that later trades do not slip into the wrong unit.
        if (!m_Details.GetPtr(key, existing)) {
            m_Details.NewOrUpdate(d);
            if (changes.find(key) == changes.end()) {
                // There is no earlier state to keep, so a cleared record with IsNew set marks the
                // key as newly created.
                PlatformStru_PositionDetailComb created;
                created.Clear();
                created.IsNew = 1;
                changes.insert(std::make_pair(key, created));
            }
            IndexKey(d, key, key.ToDetailKey());
        }
        if (t.Direction == trade.Direction)
            same += t.Volume;
        else
            other += t.Volume;
        // Equal running sums complete a unit. With fills of 2 and 2 in opposite directions, then 1
        // and 1, the first pair becomes unit 1 and the second unit 2.
        if (same == other) current = comTradeID(++n);
    }
}

bool CPlatformDataMgr_PositionDetailCombs::GetPositionDetailComb(const PositionDetailCombKey& key,
                                                                 PlatformStru_PositionDetailComb& out) {
    CCritSecGuard guard(m_Lock);
    return m_Details.Get(key, out);
}

bool CPlatformDataMgr_PositionDetailCombs::GetMargins(const PositionDetailCombKey& key, double& margin,
                                                      double& exchMargin) {
    CCritSecGuard guard(m_Lock);
    PlatformStru_PositionDetailComb* p = nullptr;
    if (!m_Details.GetPtr(key, p)) {
        // DBL_MAX is also what a stored margin without a value holds, so only the return value
        // shows that the record is missing.
        margin = exchMargin = DBL_MAX;
        return false;
    }
    margin = p->Margin;
    exchMargin = p->ExchMargin;
    return true;
}

bool CPlatformDataMgr_PositionDetailCombs::SetMargins(const PositionDetailCombKey& key, double margin,
                                                      double exchMargin) {
    CCritSecGuard guard(m_Lock);
    PlatformStru_PositionDetailComb* p = nullptr;
    if (!m_Details.GetPtr(key, p)) return false;
    p->Margin = margin;
    p->ExchMargin = exchMargin;
    return true;
}

double CPlatformDataMgr_PositionDetailCombs::GetExchMargin(const PositionDetailCombKey& key) {
    CCritSecGuard guard(m_Lock);
    PlatformStru_PositionDetailComb* p = nullptr;
    return m_Details.GetPtr(key, p) ? p->ExchMargin : DBL_MAX;
}

bool CPlatformDataMgr_PositionDetailCombs::GetCombInstrumentID(const PositionDetailCombKey& key, std::string& out) {
    CCritSecGuard guard(m_Lock);
    PlatformStru_PositionDetailComb* p = nullptr;
    if (!m_Details.GetPtr(key, p)) return false;
    out = TrimmedText(p->CombInstrumentID);
    return true;
}

void CPlatformDataMgr_PositionDetailCombs::GetCombKeysOfLegDetail(const PositionDetailKey& legKey,
                                                                  std::set<PositionDetailCombKey>& out,
                                                                  bool withVolume) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto it = m_LegDetailKeys.find(legKey);
    if (it == m_LegDetailKeys.end()) return;
    for (const auto& k : it->second)
        if (!withVolume || HasVolume(k)) out.insert(k);
}

void CPlatformDataMgr_PositionDetailCombs::GetCombKeysOfComTradeID(const std::string& comTradeID,
                                                                   std::set<PositionDetailCombKey>& out,
                                                                   bool withVolume) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::string id(comTradeID);
    TrimString(id);
    auto it = m_ComTradeIDKeys.find(id);
    if (it == m_ComTradeIDKeys.end()) return;
    for (const auto& k : it->second)
        if (!withVolume || HasVolume(k)) out.insert(k);
}

// Adds to leg0 and leg1 without clearing them or taking the lock; callers see to both. LegID is
// only in the record, so a key without one is skipped even when withVolume is off.
void CPlatformDataMgr_PositionDetailCombs::SplitByLeg(const std::string& comTradeID,
                                                      std::set<PositionDetailCombKey>& leg0,
                                                      std::set<PositionDetailCombKey>& leg1, bool withVolume) {
    std::string id(comTradeID);
    TrimString(id);
    auto it = m_ComTradeIDKeys.find(id);
    if (it == m_ComTradeIDKeys.end()) return;
    for (const auto& k : it->second) {
        PlatformStru_PositionDetailComb* p = nullptr;
        if (!m_Details.GetPtr(k, p) || (withVolume && p->TotalAmt == 0)) continue;
        (p->LegID != 0 ? leg1 : leg0).insert(k);
    }
}

void CPlatformDataMgr_PositionDetailCombs::GetLegKeysOfComTradeID(const std::string& comTradeID,
                                                                  std::set<PositionDetailCombKey>& leg0,
                                                                  std::set<PositionDetailCombKey>& leg1,
                                                                  bool withVolume) {
    CCritSecGuard guard(m_Lock);
    leg0.clear();
    leg1.clear();
    SplitByLeg(comTradeID, leg0, leg1, withVolume);
}

void CPlatformDataMgr_PositionDetailCombs::GetComTradeIDsOfLegDetails(const std::set<PositionDetailKey>& legKeys,
                                                                      std::set<std::string>& out, bool withVolume) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    for (const auto& legKey : legKeys) {
        auto it = m_LegDetailKeys.find(legKey);
        if (it == m_LegDetailKeys.end()) continue;
        for (const auto& k : it->second)
            if (!withVolume || HasVolume(k)) out.insert(TrimmedText(k.ComTradeID));
    }
}

void CPlatformDataMgr_PositionDetailCombs::GetLegGroupsOfLegDetail(const PositionDetailKey& legKey,
                                                                   CombLegGroups& out, bool withVolume) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto it = m_LegDetailKeys.find(legKey);
    if (it == m_LegDetailKeys.end()) return;
    for (const auto& k : it->second) {
        PlatformStru_PositionDetailComb* p = nullptr;
        if (!m_Details.GetPtr(k, p) || (withVolume && p->TotalAmt == 0)) continue;
        std::string id = TrimmedText(p->ComTradeID);
        // SplitByLeg gathers both legs of an id at once, so a second key with the same id would
        // only repeat the work.
        if (out.find(id) != out.end()) continue;
        auto& group = out[id];
        SplitByLeg(id, group.first, group.second, withVolume);
    }
}

void CPlatformDataMgr_PositionDetailCombs::UpdateMarginsFromLegDetail(const PlatformStru_PositionDetail& detail) {
    CCritSecGuard guard(m_Lock);
    auto it = m_LegDetailKeys.find(PositionDetailKey(detail));
    if (it == m_LegDetailKeys.end()) return;
    // Each unit gets the part of the leg's margin that its lots make up: 4 of 10 lots with a
    // margin of 5000 get 2000. The rates are copied unscaled.
    for (const auto& k : it->second) {
        PlatformStru_PositionDetailComb* p = nullptr;
        if (!m_Details.GetPtr(k, p)) continue;
        p->MarginRateByMoney = detail.MarginRateByMoney;
        p->MarginRateByVolume = detail.MarginRateByVolume;
        p->Margin = ShareOf(detail.Margin, p->TotalAmt, detail.Volume);
        p->ExchMargin = ShareOf(detail.ExchMargin, p->TotalAmt, detail.Volume);
        p->UpdateSeq = m_Details.MarkChanged(p->RecordID);
    }
}

void CPlatformDataMgr_PositionDetailCombs::GetStartOfDayCombDetails(
    const PositionDetailDataSet& details, std::vector<PlatformStru_PositionDetailComb>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<PlatformStru_PositionDetailComb> all;
    m_Details.GetAll(all);
    for (auto& r : all) {
        if (r.IsToday) continue;
        PlatformStru_PositionDetail leg;
        if (!details.Get(PositionDetailCombKey(r).ToDetailKey(), leg)) continue;
        // r is a copy, so the store keeps its own volume. The volume from details replaces it in
        // the result, and a unit already reduced, even to zero, is returned with that volume.
        r.TotalAmt = leg.Volume;
        out.push_back(r);
    }
}

void CPlatformDataMgr_PositionDetailCombs::GetCombKeysOfCombPosition(const PositionKey& key,
                                                                     std::vector<PositionDetailCombKey>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto it = m_CombPositionKeys.find(key);
    if (it != m_CombPositionKeys.end()) out = it->second;
}

void CPlatformDataMgr_PositionDetailCombs::GetCombPositionMarginsOfLeg(const std::string& instrumentID,
                                                                       std::map<PositionKey, double>& margins,
                                                                       std::map<PositionKey, double>& exchMargins) {
    CCritSecGuard guard(m_Lock);
    margins.clear();
    exchMargins.clear();
    // The pairs are sorted by leg and then combination, and an empty second part sorts first, so
    // this starts at the leg's first combination and stops at the next leg. The index holds
    // trimmed text, so instrumentID must not carry padding.
    for (auto pair = m_LegPairs.lower_bound(std::make_pair(instrumentID, std::string()));
         pair != m_LegPairs.end() && pair->first == instrumentID; ++pair) {
        auto combKeys = m_CombKeys.find(pair->second);
        if (combKeys == m_CombKeys.end()) continue;
        // Goes over the keys of the whole combination and not just those of the given leg, so the
        // sums hold both legs. With 100 on one and 150 on the other, the position gets 250.
        for (const auto& k : combKeys->second) {
            PlatformStru_PositionDetailComb* p = nullptr;
            if (!m_Details.GetPtr(k, p) || (p->LegID != 0 && p->LegID != 1)) continue;
            PositionKey posKey(p->Account, p->CombInstrumentID, CombPosiDirectionOfLeg(p->Direction, p->LegID),
                               p->HedgeFlag);
            // insert returns the entry already there or a new 0.0, so a repeated position keeps
            // adding to its earlier sum.
            double& m = margins.insert(std::make_pair(posKey, 0.0)).first->second;
            double& e = exchMargins.insert(std::make_pair(posKey, 0.0)).first->second;
            m = SaturatingAdd(m, p->Margin);
            e = SaturatingAdd(e, p->ExchMargin);
        }
    }
}
