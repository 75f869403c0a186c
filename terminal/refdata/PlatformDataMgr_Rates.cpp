/*
 * Stores commission and margin rates by instrument id and counts, in maps of their own, how often
 * the answer held no record. A lookup tries the rate first and reads the count only on a miss, so
 * a rate that arrives late wins over earlier empty answers. The commission and margin methods are
 * twins over the same file-local templates. Writers and the copies of a whole map take the lock.
 */
#include "terminal/refdata/PlatformDataMgr_Rates.h"

#include <cstring>

namespace {

// The fifth "no record" answer (count 4) stops further queries.
const int kNoRecordLimit = 4;

// Without the lock: the maps copy a rate or count stored meanwhile whole.
template <class Rate>
int GetRate(const CIdMap<Rate>& rates, const CIdMap<int>& noRecord, const std::string& instrumentID, Rate& out) {
    if (rates.CopyOut(instrumentID, out)) return 0;
    // Both failures hand back a zeroed record, so only the return value tells a missing rate from
    // a stored rate of zero.
    memset(static_cast<void*>(&out), 0, sizeof(out));
    int n = 0;
    // An instrument without a count entry stops at the first test and gives -1; n is compared only
    // when the map has filled it.
    return noRecord.CopyOut(instrumentID, n) && n >= kNoRecordLimit ? (int)CPlatformDataMgr_Rates::NoRecordResult
                                                                      : -1;
}

void AddNoRecord(CIdMap<int>& counts, const std::string& instrumentID) {
    // The first answer stores 0, not 1: five calls in a row leave 0, 1, 2, 3 and 4, and the last
    // of these reaches kNoRecordLimit.
    counts.Update(instrumentID, [](int& n, bool added) { n = added ? 0 : n + 1; });
}

template <class Rate>
void CopyAll(const CIdMap<Rate>& rates, std::vector<Rate>& out) {
    // Whatever the caller's vector held is dropped. Both callers hold the lock, so that no writer
    // changes the map between size() and the walk.
    out.clear();
    out.reserve(rates.size());
    rates.ForEach([&out](const std::string&, const Rate& rate) { out.push_back(rate); });
}

template <class Record>
void RemoveOf(CIdMap<Record>& map, const std::set<std::string>& instrumentIDs) {
    map.RemoveIf([&](const std::string& id, const Record&) { return instrumentIDs.count(id) != 0; });
}

}  // namespace

CPlatformDataMgr_Rates::CPlatformDataMgr_Rates() : m_bInstrumentsArrived(false) {}

CPlatformDataMgr_Rates::~CPlatformDataMgr_Rates() {}

bool CPlatformDataMgr_Rates::IsCommissionRateExist(const std::string& instrumentID) {
    return m_CommissionRates.Contains(instrumentID);
}

int CPlatformDataMgr_Rates::GetCommissionRate(const std::string& instrumentID,
                                              PlatformStru_InstrumentCommissionRate& out) {
    return GetRate(m_CommissionRates, m_CommissionNoRecordCounts, instrumentID, out);
}

void CPlatformDataMgr_Rates::SetCommissionRate(const std::string& instrumentID,
                                               const PlatformStru_InstrumentCommissionRate& rate) {
    CCritSecGuard guard(m_Lock);
    // The no-record count stays as it was; it has no effect while the rate is stored, because
    // GetRate looks for the rate first.
    m_CommissionRates.Set(instrumentID, rate);
}

void CPlatformDataMgr_Rates::AddCommissionRateNoRecord(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    AddNoRecord(m_CommissionNoRecordCounts, instrumentID);
}

void CPlatformDataMgr_Rates::GetAllCommissionRates(std::vector<PlatformStru_InstrumentCommissionRate>& out) {
    CCritSecGuard guard(m_Lock);
    CopyAll(m_CommissionRates, out);
}

bool CPlatformDataMgr_Rates::IsMarginRateExist(const std::string& instrumentID) {
    return m_MarginRates.Contains(instrumentID);
}

int CPlatformDataMgr_Rates::GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out) {
    return GetRate(m_MarginRates, m_MarginNoRecordCounts, instrumentID, out);
}

void CPlatformDataMgr_Rates::SetMarginRate(const std::string& instrumentID,
                                           const PlatformStru_InstrumentMarginRate& rate) {
    CCritSecGuard guard(m_Lock);
    m_MarginRates.Set(instrumentID, rate);
}

void CPlatformDataMgr_Rates::AddMarginRateNoRecord(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    AddNoRecord(m_MarginNoRecordCounts, instrumentID);
}

void CPlatformDataMgr_Rates::GetAllMarginRates(std::vector<PlatformStru_InstrumentMarginRate>& out) {
    CCritSecGuard guard(m_Lock);
    CopyAll(m_MarginRates, out);
}

void CPlatformDataMgr_Rates::SetQryCommissionRateInstrumentID(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    m_QryCommissionRateInstrumentID = instrumentID;
}

void CPlatformDataMgr_Rates::GetQryCommissionRateInstrumentID(std::string& out) {
    CCritSecGuard guard(m_Lock);
    out = m_QryCommissionRateInstrumentID;
}

void CPlatformDataMgr_Rates::RemoveRates(const std::set<std::string>& instrumentIDs) {
    CCritSecGuard guard(m_Lock);
    RemoveOf(m_CommissionRates, instrumentIDs);
    RemoveOf(m_MarginRates, instrumentIDs);
    // The counts must go with the rates: an id that is listed again would otherwise start from its
    // old count and could give NoRecordResult before any new answer.
    RemoveOf(m_CommissionNoRecordCounts, instrumentIDs);
    RemoveOf(m_MarginNoRecordCounts, instrumentIDs);
}
