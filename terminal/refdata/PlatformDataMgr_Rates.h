#pragma once
// Commission and margin rates of one account as the broker answered them, and
// the count of "no record" answers per instrument.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/refdata/IdMap.h"
#include "terminal/util/CritSec.h"
#include "terminal/trading/PlatformStru.h"

class CPlatformDataMgr_Rates {
public:
    // A rate the broker keeps answering with "no record" (the query answer's ErrorID too).
    enum { NoRecordResult = 123456789 };

    CPlatformDataMgr_Rates();
    ~CPlatformDataMgr_Rates();
    CPlatformDataMgr_Rates(const CPlatformDataMgr_Rates&) = delete;
    CPlatformDataMgr_Rates& operator=(const CPlatformDataMgr_Rates&) = delete;

    // 0 found; -1 not known yet; NoRecordResult from the fifth "no record" answer on. The
    // lookups by id take no lock.
    bool IsCommissionRateExist(const std::string& instrumentID);
    int GetCommissionRate(const std::string& instrumentID, PlatformStru_InstrumentCommissionRate& out);
    void SetCommissionRate(const std::string& instrumentID, const PlatformStru_InstrumentCommissionRate& rate);
    void AddCommissionRateNoRecord(const std::string& instrumentID);
    void GetAllCommissionRates(std::vector<PlatformStru_InstrumentCommissionRate>& out);

    bool IsMarginRateExist(const std::string& instrumentID);
    int GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out);
    void SetMarginRate(const std::string& instrumentID, const PlatformStru_InstrumentMarginRate& rate);
    void AddMarginRateNoRecord(const std::string& instrumentID);
    void GetAllMarginRates(std::vector<PlatformStru_InstrumentMarginRate>& out);

    // Forgets the rates and the "no record" counts kept under each instrument id.
    void RemoveRates(const std::set<std::string>& instrumentIDs);

    // Calls read(rate) under the store's lock, without a copy; false when no rate is stored.
    // read must not call back into the store.
    template <class F>
    bool ReadCommissionRate(std::string_view instrumentID, F&& read) {
        CCritSecGuard guard(m_Lock);
        return m_CommissionRates.Read(instrumentID, read);
    }
    template <class F>
    bool ReadMarginRate(std::string_view instrumentID, F&& read) {
        CCritSecGuard guard(m_Lock);
        return m_MarginRates.Read(instrumentID, read);
    }

    void SetQryCommissionRateInstrumentID(const std::string& instrumentID);
    void GetQryCommissionRateInstrumentID(std::string& out);

private:
    CCritSec m_Lock;

public:
    // Set by the data manager when instrument answers arrive; read and reset by the query sender.
    bool m_bInstrumentsArrived;

private:
    CIdMap<PlatformStru_InstrumentCommissionRate> m_CommissionRates;
    CIdMap<PlatformStru_InstrumentMarginRate> m_MarginRates;
    std::string m_QryCommissionRateInstrumentID;
    // Absent: no "no record" answer yet; else the count of answers after the first.
    CIdMap<int> m_MarginNoRecordCounts;
    CIdMap<int> m_CommissionNoRecordCounts;
};
