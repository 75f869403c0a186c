#pragma once
// The latest quote of every instrument of one account and the one before it.

#include <atomic>
#include <cstdint>
#include <set>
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
    // False and an all-zero record when there is none. Without the lock: a quote stored meanwhile
    // is copied whole, before or after.
    bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out);
    bool GetOldQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out);
    // Forgets both quotes of each instrument.
    void RemoveQuots(const std::set<std::string>& instrumentIDs);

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
    // The slot marks come first, on the cache line of the entry's id; readers without the lock
    // read them to choose which quote to copy.
    struct Quots {
        std::atomic<uint8_t> LatestSlot{0};
        std::atomic<bool> HasPrevious{false};
        PlatformStru_DepthMarketData Slots[2];
        // A branch the processor guesses, not an index, so that copying the quote need not wait
        // for the line of the mark.
        const PlatformStru_DepthMarketData& Latest() const {
            const PlatformStru_DepthMarketData* latest = &Slots[0];
            if (LatestSlot.load(std::memory_order_relaxed)) {
                asm volatile("" : "+r"(latest));  // kept a branch: a conditional move would wait
                latest = &Slots[1];
            }
            return *latest;
        }
        const PlatformStru_DepthMarketData* Previous() const {
            return HasPrevious.load(std::memory_order_relaxed) ? &Slots[LatestSlot.load(std::memory_order_relaxed) ^ 1]
                                                                : nullptr;
        }
        void Set(const PlatformStru_DepthMarketData& quote) {
            const uint8_t next = LatestSlot.load(std::memory_order_relaxed) ^ 1;
            Slots[next] = quote;
            LatestSlot.store(next, std::memory_order_relaxed);
            HasPrevious.store(true, std::memory_order_relaxed);
        }
    };
    CCritSec m_Lock;
    CIdMap<Quots> m_Quots;
};
