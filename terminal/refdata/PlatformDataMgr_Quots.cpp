#include "terminal/refdata/PlatformDataMgr_Quots.h"

#include <cstring>

namespace {

bool CopyOut(const PlatformStru_DepthMarketData* quote, PlatformStru_DepthMarketData& out) {
    if (!quote) {
        memset(static_cast<void*>(&out), 0, sizeof(out));
        return false;
    }
    out = *quote;
    return true;
}

}  // namespace

CPlatformDataMgr_Quots::CPlatformDataMgr_Quots() {}

CPlatformDataMgr_Quots::~CPlatformDataMgr_Quots() {}

bool CPlatformDataMgr_Quots::SetQuotInfo(const PlatformStru_DepthMarketData& quote) {
    if (quote.InstrumentID[0] == 0) return false;
    const std::string_view id(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof(quote.InstrumentID)));
    CCritSecGuard guard(m_Lock);
    if (Quots* known = m_Quots.Find(id)) {
        known->Set(quote);
        known->HasPrevious = true;
    } else {
        m_Quots[id].Slots[0] = quote;
    }
    return true;
}

bool CPlatformDataMgr_Quots::GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_Lock);
    const Quots* q = m_Quots.Find(instrumentID);
    return CopyOut(q ? &q->Latest() : nullptr, out);
}

bool CPlatformDataMgr_Quots::GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_Lock);
    const Quots* q = m_Quots.Find(instrumentID);
    return CopyOut(q && q->HasPrevious ? &q->Previous() : nullptr, out);
}
