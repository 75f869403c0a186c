#pragma once
// The latest quote of every instrument of one account and the one before it.

#include <map>
#include <string>

#include "terminal/util/CritSec.h"
#include "shared/SharedRecords.h"

class CPlatformDataMgr_Quots {
public:
    CPlatformDataMgr_Quots();
    ~CPlatformDataMgr_Quots();
    CPlatformDataMgr_Quots(const CPlatformDataMgr_Quots&) = delete;
    CPlatformDataMgr_Quots& operator=(const CPlatformDataMgr_Quots&) = delete;

    // False for a quote without InstrumentID; else the current quote becomes the previous one.
    bool SetQuotInfo(const PlatformStru_DepthMarketData& quote);
    // False and an all-zero record when there is none.
    bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out);
    bool GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out);

private:
    CCritSec m_Lock;
    std::map<std::string, PlatformStru_DepthMarketData> m_Quots;
    std::map<std::string, PlatformStru_DepthMarketData> m_OldQuots;
};
