#include "terminal/refdata/PlatformDataMgr_Rates.h"

#include <cstring>

namespace {

// The fifth "no record" answer (count 4) stops further queries.
const int kNoRecordLimit = 4;

template <class Rate>
int GetRate(const std::map<std::string, Rate>& rates, const std::map<std::string, int>& noRecord,
            const std::string& instrumentID, Rate& out) {
    auto it = rates.find(instrumentID);
    if (it != rates.end()) {
        out = it->second;
        return 0;
    }
    memset(static_cast<void*>(&out), 0, sizeof(out));
    auto n = noRecord.find(instrumentID);
    return n != noRecord.end() && n->second >= kNoRecordLimit ? (int)CPlatformDataMgr_Rates::NoRecordResult : -1;
}

void AddNoRecord(std::map<std::string, int>& counts, const std::string& instrumentID) {
    auto it = counts.find(instrumentID);
    if (it == counts.end())
        counts[instrumentID] = 0;
    else
        ++it->second;
}

template <class Rate>
void CopyAll(const std::map<std::string, Rate>& rates, std::vector<Rate>& out) {
    out.clear();
    out.reserve(rates.size());
    for (auto& kv : rates) out.push_back(kv.second);
}

}  // namespace

CPlatformDataMgr_Rates::CPlatformDataMgr_Rates() : m_bInstrumentsArrived(false) {}

CPlatformDataMgr_Rates::~CPlatformDataMgr_Rates() {}

bool CPlatformDataMgr_Rates::IsCommissionRateExist(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    return m_CommissionRates.find(instrumentID) != m_CommissionRates.end();
}

int CPlatformDataMgr_Rates::GetCommissionRate(const std::string& instrumentID,
                                              PlatformStru_InstrumentCommissionRate& out) {
    CCritSecGuard guard(m_Lock);
    return GetRate(m_CommissionRates, m_CommissionNoRecordCounts, instrumentID, out);
}

void CPlatformDataMgr_Rates::SetCommissionRate(const std::string& instrumentID,
                                               const PlatformStru_InstrumentCommissionRate& rate) {
    CCritSecGuard guard(m_Lock);
    m_CommissionRates[instrumentID] = rate;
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
    CCritSecGuard guard(m_Lock);
    return m_MarginRates.find(instrumentID) != m_MarginRates.end();
}

int CPlatformDataMgr_Rates::GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out) {
    CCritSecGuard guard(m_Lock);
    return GetRate(m_MarginRates, m_MarginNoRecordCounts, instrumentID, out);
}

void CPlatformDataMgr_Rates::SetMarginRate(const std::string& instrumentID,
                                           const PlatformStru_InstrumentMarginRate& rate) {
    CCritSecGuard guard(m_Lock);
    m_MarginRates[instrumentID] = rate;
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
