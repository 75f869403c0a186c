// Process-wide ring of numbered parameter entries for handing data to another thread:
// the sender stores the data and posts only the id; the receiver reads the entry by id
// and deletes it. Entries nobody deletes are reclaimed 60 seconds after they were stored.
#pragma once
#include <cstdint>

#include "terminal/util/CritSec.h"

class CEventParam {
public:
    static constexpr int32_t kSlotCount = 100000;
    static constexpr int32_t kInlineSize = 1024;
    static constexpr int64_t kReclaimSecs = 60;

    // The process-wide instance, created on first use and deleted at exit.
    static CEventParam* GetInstance();

    // A private ring (the instance uses the same constructor).
    CEventParam();
    virtual ~CEventParam();
    CEventParam(const CEventParam&) = delete;
    CEventParam& operator=(const CEventParam&) = delete;

    // Stores a new entry and gives its id. A part with a null pointer or a length <= 0 is empty.
    // False when the ring holds 100000 entries younger than 60 seconds.
    bool CreateEventParam(int32_t& outId, int32_t eventId, const void* part1, int32_t part1Len,
                          const void* part2, int32_t part2Len, int32_t int1, int32_t int2);

    // Copies an entry out, leaving it in place. Every out-parameter and buffer may be null.
    // False for an id not held, or when a given buffer is smaller than its part (nothing copied).
    bool GetEventParam(int32_t id, int32_t* outEventId, void* part1Buf, int32_t* outPart1Len,
                       int32_t part1Capacity, void* part2Buf, int32_t* outPart2Len, int32_t part2Capacity,
                       int32_t* outInt1, int32_t* outInt2);

    // Frees an entry. False for an id not held.
    bool DeleteEventParam(int32_t id);

    // The oldest id that may still be in use, and the id given out last.
    int32_t FirstID();
    int32_t LastID();

private:
    friend struct EventParamInspect;  // tests look at where an entry's data lies

    struct EventParamSlot {
        int32_t ID;  // 0 = free
        int64_t PutTime;
        int32_t EventID;
        int32_t Part1Len;
        int32_t Part2Len;
        int32_t Int1;
        int32_t Int2;
        char* Data;  // Inline, a heap block owned by the slot, or null
        char Inline[kInlineSize];
    };

    EventParamSlot* SlotOf(int32_t id) const;
    static void FreeEntry(EventParamSlot& slot);

    EventParamSlot* m_Slots;  // kSlotCount slots in one zeroed block; null when it could not be had
    int32_t m_FirstID;
    int32_t m_LastID;
    CCritSec m_Lock;
};
