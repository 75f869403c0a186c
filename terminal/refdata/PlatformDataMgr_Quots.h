#pragma once
// The latest quote of every instrument of one account and the one before it.

#include <string>
#include <string_view>

#include "terminal/refdata/IdMap.h"
#include "terminal/util/CritSec.h"
#include "shared/SharedRecords.h"

class CPlatformDataMgr_Quots {
public:
    CPlatformDataMgr_Quots();
    ~CPlatformDataMgr_Quots();
    CPlatformDataMgr_Quots(const CPlatformDataMgr_Quots&) = delete;
    CPlatformDataMgr_Quots& operator=(const CPlatformDataMgr_Quots&) = delete;

    // False for a quote without InstrumentID; else the current quote becomes the previous one.
    // Takes no memory once the instrument has been seen.
    bool SetQuotInfo(const PlatformStru_DepthMarketData& quote);
    // False and an all-zero record when there is none.
    bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out);
    bool GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out);

    // Calls read(latest quote) under the store's lock, without a copy; false when there is none.
    // read must not call back into the store.
    template <class F>
    bool ReadQuotInfo(std::string_view instrumentID, F&& read) {
        CCritSecGuard guard(m_Lock);
        const Quots* q = m_Quots.Find(instrumentID);
        if (q) read(q->Latest());
        return q != nullptr;
    }

private:
    // An instrument's two quotes side by side: a new quote finds both with one look-up and
    // overwrites the older one, which makes the latest the previous one without a copy.
    // The slot marks come first, on the cache line of the entry's id.
    struct Quots {
        uint8_t LatestSlot = 0;
        bool HasPrevious = false;
        PlatformStru_DepthMarketData Slots[2];
        const PlatformStru_DepthMarketData& Latest() const { return Slots[LatestSlot]; }
        const PlatformStru_DepthMarketData& Previous() const { return Slots[LatestSlot ^ 1]; }
        void Set(const PlatformStru_DepthMarketData& quote) {
            LatestSlot ^= 1;
            Slots[LatestSlot] = quote;
        }
    };
    CCritSec m_Lock;
    CIdMap<Quots> m_Quots;
};
