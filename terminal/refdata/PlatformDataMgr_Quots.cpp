/*
 * Keeps two quotes per instrument in one map entry, so that an update overwrites the older one and
 * then flips the mark that says which is the latest. Writers hold the lock. The two getters go
 * without it and leave a whole copy to the map's CopyOut.
 */
#include "terminal/refdata/PlatformDataMgr_Quots.h"

#include <cstring>

CPlatformDataMgr_Quots::CPlatformDataMgr_Quots() {}

CPlatformDataMgr_Quots::~CPlatformDataMgr_Quots() {}

bool CPlatformDataMgr_Quots::SetQuotInfo(const PlatformStru_DepthMarketData& quote) {
    if (quote.InstrumentID[0] == 0) return false;
    const std::string_view id(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof(quote.InstrumentID)));
    CCritSecGuard guard(m_Lock);
    // The first quote goes to slot 0 with the marks untouched, the second to slot 1, the third
    // over slot 0 again.
    m_Quots.Update(id, [&quote](Quots& q, bool added) {
        if (added)
            q.Slots[0] = quote;
        else
            q.Set(quote);
    });
    return true;
}

bool CPlatformDataMgr_Quots::GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    if (m_Quots.CopyOut(instrumentID, [](const Quots& q) { return &q.Latest(); }, out)) return true;
    memset(static_cast<void*>(&out), 0, sizeof(out));
    return false;
}

bool CPlatformDataMgr_Quots::GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    if (m_Quots.CopyOut(instrumentID, [](const Quots& q) { return q.Previous(); }, out)) return true;
    memset(static_cast<void*>(&out), 0, sizeof(out));
    return false;
}

void CPlatformDataMgr_Quots::RemoveQuots(const std::set<std::string>& instrumentIDs) {
    CCritSecGuard guard(m_Lock);
    m_Quots.RemoveIf([&](const std::string& id, const Quots&) { return instrumentIDs.count(id) != 0; });
}
