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
    if (PlatformStru_DepthMarketData* latest = m_Quots.Find(id)) {
        m_OldQuots[id] = *latest;
        *latest = quote;
    } else {
        m_Quots[id] = quote;
    }
    return true;
}

bool CPlatformDataMgr_Quots::GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_Lock);
    return CopyOut(m_Quots.Find(instrumentID), out);
}

bool CPlatformDataMgr_Quots::GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_Lock);
    return CopyOut(m_OldQuots.Find(instrumentID), out);
}
