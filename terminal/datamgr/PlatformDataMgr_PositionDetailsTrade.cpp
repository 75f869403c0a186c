// What a trade does to the position details: opening, close matching, combination leg
// break-up, combination margins and discount, and the replay of the day's trades.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "terminal/datamgr/FreezeCalc.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PositionDetailCalc.h"
#include "terminal/util/Tools.h"

namespace {


// Keeps the first state handed in for a key and ignores later ones, so an entry shows the detail
// as it was before the trade even when several steps touch it. If 10 lots are closed to 7 and then
// to 5, the entry stays at 10. Call it before changing the detail.
void FileSnapshot(PositionDetailChangeMap& changes, const PositionDetailKey& key,
                  const PlatformStru_PositionDetail& detail) {
    if (changes.find(key) == changes.end()) changes.insert(std::make_pair(key, detail));
}

}  // namespace

void CPlatformDataMgr_PositionDetails::UpdateByTrade(PlatformStru_TradeInfo& trade,
                                                     const PlatformStru_InstrumentInfo& instrument,
                                                     PositionDetailChangeMap& changes, CombBreakUpMap& breakUps,
                                                     const PlatformStru_BrokerTradingParams& params) {
    // Matching comes first and the changed details are revalued afterwards, since profit and
    // margin depend on the lots left. The lock is held throughout, including the calls to the
    // sources.
    CCritSecGuard guard(m_Lock);
    m_ChangedOtherInstruments.clear();
    std::string instrumentID = TrimmedText(trade.InstrumentID);
    if (!instrumentID.empty()) {
        trade.CloseProfitByDate = 0;
        trade.CloseProfitByTrade = 0;
        trade.CloseTodayVolume = 0;
        MatchTrade_Internal(trade, instrument, changes, breakUps, m_Details, *m_pCombs, true);

        PlatformStru_DepthMarketData tradeQuote;
        bool hasTradeQuote = m_pSources->GetQuotInfo(instrumentID, tradeQuote);
        for (const auto& kv : changes) {
            PlatformStru_PositionDetail* d = nullptr;
            if (!m_Details.GetPtr(kv.first, d)) continue;
            std::string detailInstrument = PlatformDataSetKeyInstrument(kv.first);
            PlatformStru_InstrumentInfo info;
            if (detailInstrument == instrumentID)
                info = instrument;
            else if (!m_pSources->GetInstrumentInfo(detailInstrument, info))
                continue;
            PlatformStru_DepthMarketData quote;
            bool hasQuote = detailInstrument == instrumentID ? hasTradeQuote
                                                             : m_pSources->GetQuotInfo(detailInstrument, quote);
            if (detailInstrument == instrumentID) quote = tradeQuote;
            if (hasQuote)
                UpdateProfitByQuot(quote, info.ProductClass, info.VolumeMultiple, m_UseSettlementPrice, true, *d);
            PlatformStru_InstrumentMarginRate rate;
            if (m_pSources->GetMarginRate(detailInstrument, rate) == 0)
                CalcMargin(rate, info, hasQuote ? &quote : nullptr, *d, params);
            d->UpdateSeq = m_Details.MarkChanged(d->RecordID);
        }
    }
    for (const auto& kv : changes) {
        std::string detailInstrument = PlatformDataSetKeyInstrument(kv.first);
        if (detailInstrument != instrumentID) m_ChangedOtherInstruments.insert(detailInstrument);
        PlatformStru_PositionDetail* d = nullptr;
        if (kv.second.IsNew && m_Details.GetPtr(kv.first, d) && d->TradeType == '4') m_HasCombDerived = true;
    }
}

void CPlatformDataMgr_PositionDetails::MatchTrade_Internal(PlatformStru_TradeInfo& trade,
                                                           const PlatformStru_InstrumentInfo& instrument,
                                                           PositionDetailChangeMap& changes, CombBreakUpMap& breakUps,
                                                           PositionDetailDataSet& details,
                                                           CPlatformDataMgr_PositionDetailCombs& combs,
                                                           bool breakUpLegs) {
    // Works on the details and combinations handed in, not on the members, so that UpdateByTrade
    // can run it on the live data and ReCalcuByTrades on a scratch set.
    std::string instrumentID = TrimmedText(trade.InstrumentID);
    if (trade.Volume < 1 || instrumentID.empty()) return;
    breakUps.clear();

    if (trade.OffsetFlag == '0') {
        PlatformStru_PositionDetail d;
        MakePositionDetailFromTrade(trade, d);
        PositionDetailKey key(d);
        PlatformStru_PositionDetail* existing = nullptr;
        // A trade already applied (a repeated notice, or one the query has answered) changes nothing.
        if (details.GetPtr(key, existing)) return;
        details.NewOrUpdate(d);
        // There is no earlier state to file, so the entry is blank except for IsNew. Readers such
        // as the positions then count the old volume as 0.
        if (changes.find(key) == changes.end()) {
            PlatformStru_PositionDetail created;
            created.IsNew = 1;
            changes.insert(std::make_pair(key, created));
        }
        return;
    }
    // strchr also finds the terminating zero of its string, so a zero flag would pass the first
    // test; the second one stops it.
    if (!strchr("12346", trade.OffsetFlag) || trade.OffsetFlag == 0) return;

    int remaining = trade.Volume;
    // The keys are copied out before a lot is closed, because a break-up can add records to the
    // same set while the loop runs.
    std::vector<PositionDetailKey> keys;
    const std::set<int>* ids = nullptr;
    if (!details.GetIDsOfInstrument(instrumentID, ids)) return;
    for (int id : *ids) {
        PlatformStru_PositionDetail* d = nullptr;
        if (details.GetPtrByID(id, d)) keys.push_back(PositionDetailKey(*d));
    }
    // Sorting makes the closing order that of PositionDetailKey, not that of the record IDs.
    std::sort(keys.begin(), keys.end());

    std::string exchangeID = TrimmedText(trade.ExchangeID);
    bool ordinaryFirst = UnwindOrdinaryFirst(exchangeID.c_str(), m_UnwindPriorityCZCE, m_UnwindPriorityDCE);
    // Pass 1 leaves out the combination-derived details (TradeType '4'), pass 2 admits them. With
    // ordinary lots first, a close of 5 against 3 ordinary and 4 derived lots takes 3 in pass 1
    // and 2 in pass 2. Otherwise pass 2 runs alone and takes both kinds in key order. Lots still
    // unmatched at the end are not reported here; the positions compare the lots lost with the
    // trade's volume.
    for (int pass = ordinaryFirst ? 1 : 2; pass <= 2 && remaining >= 1; ++pass) {
        for (const auto& key : keys) {
            if (remaining < 1) break;
            if (pass == 1 && key.TradeType == '4') continue;
            PlatformStru_PositionDetail* d = nullptr;
            if (!details.GetPtr(key, d) || !CanCloseDetail(*d, trade)) continue;
            // The snapshot has to come before CloseDetailByTrade, which changes the detail in
            // place.
            FileSnapshot(changes, key, *d);
            int closed = CloseDetailByTrade(*d, trade, remaining, instrument.ProductClass, instrument.VolumeMultiple);
            remaining -= closed;
            if (d->TradeType == '4' && breakUpLegs && closed > 0) {
                // A copy is passed because the break-up reads the closed detail while it may
                // insert into the very set d points into.
                PlatformStru_PositionDetail copy = *d;
                BreakUpCombLegs(copy, closed, changes, breakUps, details, combs);
            }
        }
    }
}

void CPlatformDataMgr_PositionDetails::BreakUpCombLegs(const PlatformStru_PositionDetail& closed, int volume,
                                                       PositionDetailChangeMap& changes, CombBreakUpMap& breakUps,
                                                       PositionDetailDataSet& details,
                                                       CPlatformDataMgr_PositionDetailCombs& combs) {
    // When lots of one combination leg are closed, the same number on the opposite leg loses its
    // partner. This moves them from the '4' detail to an ordinary one with TradeType '0' and
    // otherwise the same key. With 3 lots closed and opposite legs of 2 and 4 lots in two
    // combinations, the first gives 2 and the second 1, and breakUps records 2 and 1.
    int left = volume;
    std::set<PositionDetailCombKey> ofLeg;
    combs.GetCombKeysOfLegDetail(PositionDetailKey(closed), ofLeg, true);
    std::set<std::string> comTradeIDs;
    for (const auto& k : ofLeg) comTradeIDs.insert(TrimmedText(k.ComTradeID));

    for (const auto& comTradeID : comTradeIDs) {
        if (left <= 0) break;
        std::set<PositionDetailCombKey> unit;
        combs.GetCombKeysOfComTradeID(comTradeID, unit, true);
        for (const auto& k : unit) {
            if (left <= 0) break;
            // Legs in the closed detail's own direction are passed over; the opposite ones are
            // those left without a partner.
            if (k.Direction == closed.Direction) continue;
            PositionDetailKey legKey = k.ToDetailKey();
            PlatformStru_PositionDetail* leg = nullptr;
            if (!details.GetPtr(legKey, leg)) continue;
            PositionDetailKey ordinaryKey = legKey;
            ordinaryKey.TradeType = '0';
            PlatformStru_PositionDetail* ordinary = nullptr;
            if (!details.GetPtr(ordinaryKey, ordinary)) {
                // The ordinary detail inherits what describes the lots from the leg but starts
                // with no volume, profit or margin. Its margin rates become DBL_MAX, the mark for
                // no value, so that those of the combination leg are not carried over.
                PlatformStru_PositionDetail o = *leg;
                o.CloseProfitByDate = o.CloseProfitByTrade = 0;
                o.PositionProfitByDate = o.PositionProfitByTrade = 0;
                o.Margin = o.MarginEx = o.ExchMargin = 0;
                o.CloseAmount = 0;
                o.Volume = 0;
                o.CloseVolume = 0;
                o.MarginRateByMoney = o.MarginRateByVolume = DBL_MAX;
                o.TradeType = '0';
                memset(o.CombInstrumentID, 0, sizeof(o.CombInstrumentID));
                details.NewOrUpdate(o);
                details.GetPtr(ordinaryKey, ordinary);
                details.GetPtr(legKey, leg);
            }
            FileSnapshot(changes, legKey, *leg);
            // An ordinary detail just made is filed with 0 lots, so its gain shows as a negative
            // closed volume in GetClosedVolumes.
            FileSnapshot(changes, ordinaryKey, *ordinary);
            int m = left < leg->Volume ? left : leg->Volume;
            leg->Volume -= m;
            left -= m;
            ordinary->Volume += m;
            breakUps[comTradeID] += m;
            leg->UpdateSeq = details.MarkChanged(leg->RecordID);
            ordinary->UpdateSeq = details.MarkChanged(ordinary->RecordID);
        }
    }
}

void CPlatformDataMgr_PositionDetails::GetClosedVolumes(const PositionDetailChangeMap& changes, ClosedVolumeMap& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    // Closed lots are the snapshot's volume less the current one: 10 before and 7 now give 3,
    // while an ordinary detail that gained 2 from a break-up gives -2. Details no longer stored
    // are left out.
    for (const auto& kv : changes) {
        PlatformStru_PositionDetail* d = nullptr;
        if (m_Details.GetPtr(kv.first, d)) out[kv.first] = kv.second.Volume - d->Volume;
    }
}

void CPlatformDataMgr_PositionDetails::UpdateCombDetailMargins(const PositionDetailChangeMap& changes) {
    CCritSecGuard guard(m_Lock);
    // Collects both legs of the groups that the changed details belong to. The set passes a leg
    // detail on once even if several groups share it.
    std::set<PositionDetailKey> legKeys;
    for (const auto& kv : changes) {
        CombLegGroups groups;
        m_pCombs->GetLegGroupsOfLegDetail(kv.first, groups, false);
        for (const auto& g : groups) {
            for (const auto& k : g.second.first) legKeys.insert(k.ToDetailKey());
            for (const auto& k : g.second.second) legKeys.insert(k.ToDetailKey());
        }
    }
    for (const auto& key : legKeys) {
        PlatformStru_PositionDetail* d = nullptr;
        if (m_Details.GetPtr(key, d)) m_pCombs->UpdateMarginsFromLegDetail(*d);
    }
}

void CPlatformDataMgr_PositionDetails::ApplyCombMarginDiscount(PositionDetailChangeMap& changes,
                                                               PositionDetailCombChangeMap& combChanges) {
    CCritSecGuard guard(m_Lock);
    std::set<PositionDetailKey> legKeys;
    for (const auto& kv : changes)
        if (kv.first.TradeType == '4') legKeys.insert(kv.first);
    if (legKeys.empty()) return;
    std::set<std::string> comTradeIDs;
    m_pCombs->GetComTradeIDsOfLegDetails(legKeys, comTradeIDs, true);

    for (const auto& comTradeID : comTradeIDs) {
        std::set<PositionDetailCombKey> leg0, leg1;
        m_pCombs->GetLegKeysOfComTradeID(comTradeID, leg0, leg1, true);
        if (leg0.empty() || leg1.empty()) continue;
        std::string exchangeID;
        if (!m_pSources->GetExchangeID(PlatformDataSetKeyInstrument(*leg0.begin()), exchangeID)) continue;
        int rule = CombMarginDiscount(exchangeID.c_str(), m_DiscountCZCE, m_DiscountDCE);
        double sum0 = 0, sum1 = 0;
        // Rule 3 alone compares the exchange margins of the legs; the other rules get sums of 0.
        if (rule == 3) {
            for (const auto& k : leg0) sum0 = SaturatingAdd(sum0, m_pCombs->GetExchMargin(k));
            for (const auto& k : leg1) sum1 = SaturatingAdd(sum1, m_pCombs->GetExchMargin(k));
        }
        int waived = CombDiscountWaivedLeg(rule, sum0, sum1);
        if (waived == 0) continue;
        // The waived leg gives back the margin held in its combination record: a detail with 5000,
        // of which 2000 belongs to this combination, drops to 3000. The record is then set to 0,
        // so a repeated call has nothing more to subtract for it. These records must be current
        // beforehand; UpdateCombDetailMargins refills them from the leg details.
        for (const auto& k : waived == 1 ? leg0 : leg1) {
            double margin = DBL_MAX, exchMargin = DBL_MAX;
            m_pCombs->GetMargins(k, margin, exchMargin);
            PositionDetailKey legKey = k.ToDetailKey();
            PlatformStru_PositionDetail* d = nullptr;
            if (m_Details.GetPtr(legKey, d)) {
                FileSnapshot(changes, legKey, *d);
                d->Margin = SaturatingAdd(d->Margin, -margin);
                d->ExchMargin = SaturatingAdd(d->ExchMargin, -exchMargin);
                d->UpdateSeq = m_Details.MarkChanged(d->RecordID);
            }
            if (combChanges.find(k) == combChanges.end()) {
                PlatformStru_PositionDetailComb comb;
                if (m_pCombs->GetPositionDetailComb(k, comb)) combChanges.insert(std::make_pair(k, comb));
            }
            m_pCombs->SetMargins(k, 0, 0);
        }
    }
}

// Computes the close results of the day's trades again by rebuilding the details of the start of
// the day in a scratch set and matching the trades against it. The live details are only read; the
// results leave through SetCloseInfo.
void CPlatformDataMgr_PositionDetails::ReCalcuByTrades() {
    CCritSecGuard guard(m_Lock);
    std::atomic<int> recordIDs(1), updateSeqs(1);
    PositionDetailDataSet scratch(&recordIDs, &updateSeqs);
    std::vector<PlatformStru_PositionDetail> all;
    m_Details.GetAll(all);
    for (auto& d : all) {
        // Lots opened today are left out, since replaying their opening trades creates them again.
        if (d.IsToday) continue;
        // The open position at the start of the day.
        if (d.CloseVolume > 0) {
            // 6 lots left and 4 closed give back the 10 held at the start.
            d.Volume += d.CloseVolume;
            d.CloseVolume = 0;
            d.CloseAmount = 0;
            d.CloseProfitByDate = d.CloseProfitByTrade = 0;
            d.PositionProfitByDate = d.PositionProfitByTrade = 0;
            d.CurPrice = d.LastSettlementPrice;
        }
        scratch.NewOrUpdate(d);
    }

    std::vector<PlatformStru_PositionDetailComb> startCombs;
    m_pCombs->GetStartOfDayCombDetails(scratch, startCombs);
    CPlatformDataMgr_PositionDetailCombs loadedCombs(&recordIDs, &updateSeqs, m_pSources);
    CPlatformDataMgr_PositionDetailCombs emptyCombs(&recordIDs, &updateSeqs, m_pSources);
    for (size_t i = 0; i < startCombs.size(); ++i)
        loadedCombs.OnRspQryPositionDetailComb(startCombs[i], 0, i + 1 == startCombs.size());

    std::map<std::string, std::vector<int>> tradeIDs;
    m_pSources->GetTradeIDsByInstrument(tradeIDs);
    for (const auto& kv : tradeIDs) {
        PlatformStru_InstrumentInfo instrument;
        if (!m_pSources->GetInstrumentInfo(kv.first, instrument)) continue;
        bool czce = TrimmedText(instrument.ExchangeID) == "CZCE";
        // The order of the IDs matters: a close finds only those of today's lots whose opening
        // trades were replayed before it.
        for (int id : kv.second) {
            PlatformStru_TradeInfo trade;
            if (!m_pSources->GetTradeByID(id, trade)) continue;
            trade.CloseTodayVolume = 0;
            trade.CloseProfitByDate = 0;
            trade.CloseProfitByTrade = 0;
            PositionDetailChangeMap changes;
            CombBreakUpMap breakUps;
            // CZCE trades see the loaded combinations and break up legs; for other exchanges the
            // legs are closed without a break-up.
            MatchTrade_Internal(trade, instrument, changes, breakUps, scratch, czce ? loadedCombs : emptyCombs, czce);
            double commission = trade.TradeCommission;
            m_pSources->SetCloseInfo(trade.RecordID, instrument, trade.CloseTodayVolume, trade.CloseProfitByDate,
                                     trade.CloseProfitByTrade, commission);
            trade.TradeCommission = commission;
        }
    }
}
