/*
 * Takes position details from query answers, completes them from the trade and instrument sources,
 * and keeps their profit and margin current as quotes and margin rates arrive. Query answers,
 * quotes and rates all end in the same two helpers, UpdateByQuot_Internal and CalcMargin, which
 * take no lock themselves and count on the caller holding m_Lock. Changed records are stamped with
 * a new UpdateSeq through MarkChanged, and readers use that sequence to notice new data. Futures
 * margins are passed on to the combination details object, which in turn supplies the combination
 * ids written on the legs.
 */
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"

#include <cfloat>
#include <cstring>
#include <string_view>

#include "terminal/datamgr/PositionDetailCalc.h"
#include "terminal/util/Tools.h"

namespace {


// The same text as TrimmedText, without a copy.
template <size_t N>
std::string_view TrimmedView(const char (&text)[N]) {
    // strnlen stops at N, so a field filled to its last byte without a terminator is still read
    // within its bounds.
    std::string_view v(text, strnlen(text, N));
    const size_t b = v.find_first_not_of(' ');
    // A blank or empty field ends here, so the search for the last non-blank below is sure to find
    // one. For "  ab " b is 2 and the last non-blank is at 3, giving length 2. The view points
    // into the record's own array and must not outlive it.
    if (b == std::string_view::npos) return std::string_view();
    return v.substr(b, v.find_last_not_of(' ') - b + 1);
}

// Details with Volume 0 can remain in the set, so being stored does not mean being open.
bool IsOpen(const PlatformStru_PositionDetail& d) { return d.Volume > 0; }

}  // namespace

CPlatformDataMgr_PositionDetails::CPlatformDataMgr_PositionDetails(
    std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter, IPositionDetailSources* sources,
    CPlatformDataMgr_PositionDetailCombs* combs, int discountCZCE, int discountDCE, int unwindPriorityCZCE,
    int unwindPriorityDCE, bool useSettlementPrice)
    : m_pSources(sources),
      m_pCombs(combs),
      m_UnwindPriorityCZCE(unwindPriorityCZCE),
      m_UnwindPriorityDCE(unwindPriorityDCE),
      m_DiscountDCE(discountDCE),
      m_DiscountCZCE(discountCZCE),
      m_Details(recordIDCounter, updateSeqCounter),
      m_HasCombDerived(false),
      m_UseSettlementPrice(useSettlementPrice) {}

// The record is completed before m_Lock is taken, so the lookups in the sources run without it.
// The fields are filled in the caller's own record, which therefore sees them too.
void CPlatformDataMgr_PositionDetails::OnRspQryPositionDetail(PlatformStru_PositionDetail& detail, int errorID,
                                                              bool isLast,
                                                              const PlatformStru_BrokerTradingParams& params) {
    if (errorID == 0) {
        std::string instrumentID = TrimmedText(detail.InstrumentID);
        PlatformStru_InstrumentInfo instrument;
        if (m_pSources->GetInstrumentInfo(instrumentID, instrument)) detail.PriceTick = instrument.PriceTick;
        detail.IsToday = m_pSources->IsCurrentTradingDay(detail.OpenDate) ? 1 : 0;
        // Clearing first leaves the time empty when no trade matches, and leaves zeros behind the
        // 8 characters copied below.
        memset(detail.OpenTime, 0, sizeof(detail.OpenTime));
        if (detail.IsToday) {
            std::vector<TradeKey> keys;
            m_pSources->GetTradeKeysByTradeID(TrimmedText(detail.TradeID), keys);
            // A TradeID can lead to several trades, so the instrument must agree as well; the
            // first trade that does gives the open time.
            for (const auto& k : keys) {
                PlatformStru_TradeInfo trade;
                if (!m_pSources->GetTradeInfo(k, trade) || TrimmedText(trade.InstrumentID) != instrumentID) continue;
                memcpy(detail.OpenTime, trade.TradeTime, 8);
                break;
            }
        } else {
            // A detail from an earlier day gets midnight, so its time stamp differs from others of
            // that day by nothing but the date.
            memcpy(detail.OpenTime, "00:00:00", 8);
        }
        // Needs both OpenDate and the OpenTime settled above, so it has to come last.
        detail.OpenTimeStamp = MakeOpenTimeStamp(detail.OpenDate, detail.OpenTime);
    }

    CCritSecGuard guard(m_Lock);
    // Failed answers are passed on too, with the error flag, because they may also carry the end
    // of the query.
    m_Details.QueryAnswer(detail, errorID != 0, isLast);
    // Clear does not reset this flag. It is atomic because HasCombDerivedDetail reads it without
    // the lock.
    if (errorID == 0 && detail.TradeType == '4') m_HasCombDerived = true;
    if (!isLast) return;
    // Once the last answer is in, the profit is computed with force set for each instrument of the
    // query. An instrument without known data or quote is skipped here and gets its values from a
    // later quote.
    for (const auto& instrumentID : m_Details.GetQueryInstruments()) {
        PlatformStru_InstrumentInfo instrument;
        PlatformStru_DepthMarketData quote;
        if (!m_pSources->GetInstrumentInfo(instrumentID, instrument) || !m_pSources->GetQuotInfo(instrumentID, quote))
            continue;
        UpdateByQuot_Internal(quote, instrument, params, true, nullptr);
    }
}

void CPlatformDataMgr_PositionDetails::Clear(const std::string& text) {
    CCritSecGuard guard(m_Lock);
    m_Details.BeginQuery(text);
}

void CPlatformDataMgr_PositionDetails::GetQryKeyText(std::string& out) {
    CCritSecGuard guard(m_Lock);
    out = m_Details.GetQueryFilter();
}

void CPlatformDataMgr_PositionDetails::GetInstrumentsWithDetails(std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out = m_Details.GetQueryInstruments();
}

// Counts records whatever their Volume, so the result can exceed the number GetPositionDetails
// returns.
int CPlatformDataMgr_PositionDetails::GetRecordCount() {
    CCritSecGuard guard(m_Lock);
    std::vector<int> ids;
    m_Details.GetAllIDs(ids);
    return static_cast<int>(ids.size());
}

void CPlatformDataMgr_PositionDetails::UpdateByQuot(const PlatformStru_DepthMarketData& quote,
                                                    const PlatformStru_InstrumentInfo& instrument,
                                                    const PlatformStru_BrokerTradingParams& params, bool* changed) {
    CCritSecGuard guard(m_Lock);
    UpdateByQuot_Internal(quote, instrument, params, false, changed);
}

bool CPlatformDataMgr_PositionDetails::UpdateByQuot(const PlatformStru_DepthMarketData& quote,
                                                    const std::string& instrumentID, CQuoteInputs& inputs) {
    if (!m_Details.HoldsInstrument(instrumentID)) return false;  // most quotes: no lock taken
    // The test is repeated under the lock through the ID lookup, since the first one ran without
    // it.
    CCritSecGuard guard(m_Lock);
    const std::set<int>* ids = nullptr;
    if (!m_Details.GetIDsOfInstrument(instrumentID, ids)) return false;
    // Asked before the update, which changes no volume.
    const bool open = m_Details.AnyOfInstrument(instrumentID, IsOpen);
    // With no instrument data the calculation is skipped, but the caller still learns whether a
    // position is open.
    if (const PlatformStru_InstrumentInfo* instrument = inputs.Instrument())
        UpdateByQuot_Internal(quote, *instrument, inputs.Params(), false, nullptr);
    return open;
}

// The caller must hold m_Lock. changedOut is set to true on a change and otherwise left alone, so
// the caller has to initialise it.
void CPlatformDataMgr_PositionDetails::UpdateByQuot_Internal(const PlatformStru_DepthMarketData& quote,
                                                             const PlatformStru_InstrumentInfo& instrument,
                                                             const PlatformStru_BrokerTradingParams& params,
                                                             bool force, bool* changedOut) {
    std::string instrumentID = TrimmedText(instrument.InstrumentID);
    const std::set<int>* ids = nullptr;
    if (!m_Details.GetIDsOfInstrument(instrumentID, ids)) return;
    // The rate is read once, and only when a lot needs it. Nothing below adds or removes a
    // detail, so the instrument's ID set is walked in place.
    PlatformStru_InstrumentMarginRate rate;
    int rateState = 0;  // 0 not read, 1 known, -1 unknown
    // A failed read is remembered as -1, so a missing rate is asked for once per call and not once
    // per detail.
    auto hasRate = [&]() {
        if (rateState == 0) rateState = m_pSources->GetMarginRate(instrumentID, rate) == 0 ? 1 : -1;
        return rateState > 0;
    };
    bool option = IsOptionProductClass(instrument.ProductClass);
    for (int id : *ids) {
        PlatformStru_PositionDetail* d = nullptr;
        if (!m_Details.GetPtrByID(id, d)) continue;
        bool changed = UpdateProfitByQuot(quote, instrument.ProductClass, instrument.VolumeMultiple,
                                          m_UseSettlementPrice, force, *d);
        // Quotes fill in a margin that is still invalid; a futures margin already known is not
        // recalculated here.
        if (IsInvalidDouble(d->Margin) && hasRate()) changed |= CalcMargin(rate, instrument, &quote, *d, params);
        // Short options follow the latest price.
        if (option && d->Direction == '1' && params.OptionRoyaltyPriceType == '5' && hasRate())
            changed |= CalcOptionMargin(rate, instrument, quote, m_UseSettlementPrice, params, *d);
        // Untouched details keep their UpdateSeq, so readers comparing sequences do not see a
        // change where none happened.
        if (changed) {
            d->UpdateSeq = m_Details.MarkChanged(d->RecordID);
            if (changedOut) *changedOut = true;
        }
    }
}

// Options and futures part here: options need a quote record and get a cleared one if none is
// known, while futures accept a null quote. With a null quote argument the latest one is looked
// up. The caller must hold m_Lock and mark the detail when the result is true.
bool CPlatformDataMgr_PositionDetails::CalcMargin(const PlatformStru_InstrumentMarginRate& rate,
                                                  const PlatformStru_InstrumentInfo& instrument,
                                                  const PlatformStru_DepthMarketData* quote,
                                                  PlatformStru_PositionDetail& d,
                                                  const PlatformStru_BrokerTradingParams& params) {
    if (IsOptionProductClass(instrument.ProductClass)) {
        PlatformStru_DepthMarketData q;
        if (quote)
            q = *quote;
        else if (!m_pSources->GetQuotInfo(TrimmedText(d.InstrumentID), q))
            q.Clear();
        return CalcOptionMargin(rate, instrument, q, m_UseSettlementPrice, params, d);
    }
    if (d.InstrumentID[0] == 0) return false;
    PlatformStru_DepthMarketData q;
    // q is declared at function level so that the pointer stays valid for the calculation below.
    // If the lookup fails, quote stays null.
    if (!quote && m_pSources->GetQuotInfo(TrimmedText(d.InstrumentID), q)) quote = &q;
    bool changed = CalcFuturesMargin(rate, instrument, quote, m_UseSettlementPrice, params, d);
    // Has to follow the calculation, as it shares out the new margins. A combination detail with
    // TotalAmt 2 on a leg of Volume 5 and margin 1000 receives 400.
    m_pCombs->UpdateMarginsFromLegDetail(d);
    return changed;
}

// Handles details whose margin is still invalid, and collects the state each had before, keyed by
// detail, for the combination discount.
void CPlatformDataMgr_PositionDetails::UpdateByMarginRate(const PlatformStru_InstrumentMarginRate& rate,
                                                          const PlatformStru_InstrumentInfo& instrument,
                                                          const PlatformStru_BrokerTradingParams& params) {
    PositionDetailChangeMap changes;
    {
        CCritSecGuard guard(m_Lock);
        const std::set<int>* ids = nullptr;
        if (m_Details.GetIDsOfInstrument(TrimmedText(instrument.InstrumentID), ids)) {
            std::vector<int> idList(ids->begin(), ids->end());
            for (int id : idList) {
                PlatformStru_PositionDetail* d = nullptr;
                if (!m_Details.GetPtrByID(id, d) || !IsInvalidDouble(d->Margin)) continue;
                // The copy must be taken before CalcMargin, which overwrites the detail in place.
                PlatformStru_PositionDetail before = *d;
                if (!CalcMargin(rate, instrument, nullptr, *d, params)) continue;
                d->UpdateSeq = m_Details.MarkChanged(d->RecordID);
                changes.insert(std::make_pair(PositionDetailKey(*d), before));
            }
        }
    }
    PositionDetailCombChangeMap combChanges;
    // Runs after the block above has released m_Lock, with the complete set of changes.
    ApplyCombMarginDiscount(changes, combChanges);
}

// Several combinations can share one leg, so the ids are first gathered per leg detail. The set
// drops duplicates and sorts them, giving for example "A&B | A&C". The text replaces the former
// one, so ids not reached through the given keys disappear from the field.
void CPlatformDataMgr_PositionDetails::UpdateByPositionDetailCombs(const std::vector<PositionDetailCombKey>& keys) {
    CCritSecGuard guard(m_Lock);
    std::map<PositionDetailKey, std::set<std::string>> combIDs;
    for (const auto& k : keys) {
        std::string combID;
        if (m_pCombs->GetCombInstrumentID(k, combID)) combIDs[k.ToDetailKey()].insert(combID);
    }
    for (const auto& kv : combIDs) {
        PlatformStru_PositionDetail* d = nullptr;
        // Keys are turned into those of TradeType '4' details; a leg without such a detail is
        // passed over.
        if (!m_Details.GetPtr(kv.first, d)) continue;
        std::string text;
        for (const auto& id : kv.second) text += (text.empty() ? "" : " | ") + id;
        memset(d->CombInstrumentID, 0, sizeof(d->CombInstrumentID));
        // At most 30 characters are kept: three ids of 12 with two separators make 42, so the
        // third is cut off after its first characters would begin.
        memcpy(d->CombInstrumentID, text.data(), text.size() < 30 ? text.size() : 30);
        d->UpdateSeq = m_Details.MarkChanged(d->RecordID);
    }
}

// Uses just the keys of the map; the records in it are not looked at.
void CPlatformDataMgr_PositionDetails::UpdateCombByTrade(PositionDetailCombChangeMap combChanges) {
    std::vector<PositionDetailCombKey> keys;
    for (const auto& kv : combChanges) keys.push_back(kv.first);
    UpdateByPositionDetailCombs(keys);
}

int CPlatformDataMgr_PositionDetails::GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out,
                                                         int& lastSeq) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<PositionDetailKey> keys;
    m_Details.GetAllKeys(keys);
    for (const auto& k : keys) {
        PlatformStru_PositionDetail* d = nullptr;
        if (m_Details.GetPtr(k, d) && d->Volume > 0) out.push_back(*d);
    }
    // Read under the same lock as the copies, so the sequence belongs to exactly this state.
    lastSeq = m_Details.GetLastUpdateSeq();
    return static_cast<int>(out.size());
}

// Returns 1 when lastSeq is still current and 0 after filling the outputs. Both outputs are
// emptied even on 1, so a caller wanting to keep its former list must pass other containers. The
// sequence is that of the whole set, so a change in another instrument also leads to a new copy.
int CPlatformDataMgr_PositionDetails::GetPositionDetailsOfInstrument(const std::string& instrumentID,
                                                                     std::set<int>& ids,
                                                                     std::vector<PlatformStru_PositionDetail>& out,
                                                                     int& lastSeq) {
    CCritSecGuard guard(m_Lock);
    ids.clear();
    out.clear();
    if (lastSeq == m_Details.GetLastUpdateSeq()) return 1;
    std::vector<PlatformStru_PositionDetail> all;
    m_Details.GetByInstrument(instrumentID, all);
    for (const auto& d : all) {
        if (d.Volume <= 0) continue;
        out.push_back(d);
        ids.insert(d.RecordID);
    }
    lastSeq = m_Details.GetLastUpdateSeq();
    return 0;
}

void CPlatformDataMgr_PositionDetails::GetPositionDetailInstruments(std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out = m_ChangedOtherInstruments;
}

bool CPlatformDataMgr_PositionDetails::HasOpenPositionDetail(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    return m_Details.AnyOfInstrument(instrumentID, IsOpen);
}

bool CPlatformDataMgr_PositionDetails::GetPositionDetail(const PositionDetailKey& key,
                                                         PlatformStru_PositionDetail& out) {
    CCritSecGuard guard(m_Lock);
    return m_Details.Get(key, out);
}

// Sums the margins of open details for one account, direction and hedge flag, leaving out those of
// TradeType '4'. Without a match all three results are 0, not the invalid value.
void CPlatformDataMgr_PositionDetails::GetPositionMargins(const std::string& instrumentID, const std::string& account,
                                                          char direction, char hedgeFlag, double& margin,
                                                          double& marginEx, double& exchMargin) {
    CCritSecGuard guard(m_Lock);
    margin = marginEx = exchMargin = 0;
    // The walk is used for the sums its callback builds up; its own result is ignored.
    m_Details.AnyOfInstrument(instrumentID, [&](const PlatformStru_PositionDetail& d) {
        if (d.Direction != direction || d.HedgeFlag != hedgeFlag || d.TradeType == '4' || d.Volume <= 0 ||
            TrimmedView(d.Account) != account)
            return false;
        margin = SaturatingAdd(margin, d.Margin);
        marginEx = SaturatingAdd(marginEx, d.MarginEx);
        exchMargin = SaturatingAdd(exchMargin, d.ExchMargin);
        // True is answered once both margin and exchMargin have become invalid; marginEx has no
        // say in this.
        return IsInvalidDouble(margin) && IsInvalidDouble(exchMargin);
    });
}
