#include "terminal/refdata/PlatformDataMgr_Quots.h"

#include <cstring>

namespace {

bool Find(const std::map<std::string, PlatformStru_DepthMarketData>& quots, const std::string& instrumentID,
          PlatformStru_DepthMarketData& out) {
    auto it = quots.find(instrumentID);
    if (it == quots.end()) {
        memset(static_cast<void*>(&out), 0, sizeof(out));
        return false;
    }
    out = it->second;
    return true;
}

}  // namespace

CPlatformDataMgr_Quots::CPlatformDataMgr_Quots() {}

CPlatformDataMgr_Quots::~CPlatformDataMgr_Quots() {}

bool CPlatformDataMgr_Quots::SetQuotInfo(const PlatformStru_DepthMarketData& quote) {
    if (quote.InstrumentID[0] == 0) return false;
    std::string id(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof(quote.InstrumentID)));
    CCritSecGuard guard(m_Lock);
    auto it = m_Quots.find(id);
    if (it != m_Quots.end()) {
        m_OldQuots[id] = it->second;
        it->second = quote;
    } else {
        m_Quots.insert(std::make_pair(id, quote));
    }
    return true;
}

bool CPlatformDataMgr_Quots::GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_Lock);
    return Find(m_Quots, instrumentID, out);
}

bool CPlatformDataMgr_Quots::GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_Lock);
    return Find(m_OldQuots, instrumentID, out);
}
