/*
 * Keeps numbered entries in a fixed ring, so that one thread can store data and another can fetch
 * it by id alone. An id picks its slot by remainder, and the ID kept in the slot shows whether it
 * still holds that very entry. Creating first reclaims old entries at the front, then takes the
 * next id; deleting frees the slot and moves the front up. Create, read and delete run under one
 * lock.
 */
#include "terminal/util/EventParam.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/Clock.h"
#include "terminal/util/SpinFlag.h"

namespace {

CEventParam* g_eventParam = nullptr;
volatile int32_t g_eventParamFlag = 0;

struct EventParamDeleter {
    ~EventParamDeleter() {
        delete g_eventParam;
        g_eventParam = nullptr;
    }
} g_eventParamDeleter;

} // namespace

CEventParam* CEventParam::GetInstance() {
    return GetSingletonUnderFlag(g_eventParam, g_eventParamFlag, [] { return new CEventParam(); });
}

// Both ids start at 1, but creating advances m_LastID first, so the first entry gets id 2.
CEventParam::CEventParam() : m_FirstID(1), m_LastID(1) {
    // One zeroed block: the pages of slots never used are never touched.
    m_Slots = static_cast<EventParamSlot*>(std::calloc(kSlotCount, sizeof(EventParamSlot)));
}

CEventParam::~CEventParam() {
    if (!m_Slots)
        return;
    // Held entries lie between FirstID and LastID.
    int64_t span = static_cast<int64_t>(m_LastID) - m_FirstID + 1;
    // Skipped ids can stretch the range beyond the ring; one pass over kSlotCount slots is then
    // enough.
    if (span > kSlotCount || span < 0)
        span = kSlotCount;
    for (int64_t i = 0; i < span; ++i) {
        EventParamSlot* slot = SlotOf(static_cast<int32_t>(m_FirstID + i));
        if (slot && slot->ID != 0)
            FreeEntry(*slot);
    }
    std::free(m_Slots);
    m_Slots = nullptr;
}

CEventParam::EventParamSlot* CEventParam::SlotOf(int32_t id) const {
    if (!m_Slots)
        return nullptr;
    // Ids 5 and 100005 share slot 5, so callers must compare the slot's ID with theirs. The
    // unsigned cast keeps the index in range for a negative id.
    return &m_Slots[static_cast<uint32_t>(id) % kSlotCount];
}

void CEventParam::FreeEntry(EventParamSlot& slot) {
    if (slot.Data && slot.Data != slot.Inline)
        std::free(slot.Data);
    slot.ID = 0;
    slot.PutTime = 0;
    slot.EventID = 0;
    slot.Part1Len = 0;
    slot.Part2Len = 0;
    slot.Int1 = 0;
    slot.Int2 = 0;
    slot.Data = nullptr;
}

bool CEventParam::CreateEventParam(int32_t& outId, int32_t eventId, const void* part1, int32_t part1Len,
                                   const void* part2, int32_t part2Len, int32_t int1, int32_t int2) {
    if (!part1 || part1Len < 0)
        part1Len = 0;
    if (!part2 || part2Len < 0)
        part2Len = 0;

    CCritSecGuard guard(m_Lock);
    const int64_t now = qm::WallSeconds();

    // Reclaim entries of 60 seconds or more from the front.
    while (m_FirstID != m_LastID) {
        EventParamSlot* slot = SlotOf(m_FirstID);
        if (slot && slot->ID != 0) {
            const int64_t age = now - slot->PutTime;
            // Ids are given out in storing order, so the first young entry ends the search: stored
            // at second 1000, it stays at 1059 and goes at 1060.
            if (age < kReclaimSecs)  // also a clock set back
                break;
            FreeEntry(*slot);
        }
        ++m_FirstID;
    }

    // With ids 2 to 100001 all held and young, id 100002 falls on slot 2 and fails; the next call
    // tries slot 3.
    ++m_LastID;
    EventParamSlot* slot = SlotOf(m_LastID);
    if (!slot || slot->ID != 0)
        return false;  // ring full of young entries: this id is skipped

    FreeEntry(*slot);
    slot->ID = m_LastID;
    slot->PutTime = now;
    slot->EventID = eventId;
    slot->Int1 = int1;
    slot->Int2 = int2;
    // Summed in 64 bits, since two large lengths could overflow int32_t. 1024 bytes still fit
    // Inline; 1025 need a heap block.
    const int64_t total = static_cast<int64_t>(part1Len) + part2Len;
    if (total > 0) {
        char* data = total <= kInlineSize ? slot->Inline : static_cast<char*>(std::malloc(static_cast<size_t>(total)));
        if (data) {
            slot->Data = data;
            slot->Part1Len = part1Len;
            slot->Part2Len = part2Len;
            if (part1Len)
                std::memcpy(data, part1, static_cast<size_t>(part1Len));
            if (part2Len)
                std::memcpy(data + part1Len, part2, static_cast<size_t>(part2Len));
        }
    }
    outId = m_LastID;
    return true;
}

bool CEventParam::GetEventParam(int32_t id, int32_t* outEventId, void* part1Buf, int32_t* outPart1Len,
                                int32_t part1Capacity, void* part2Buf, int32_t* outPart2Len,
                                int32_t part2Capacity, int32_t* outInt1, int32_t* outInt2) {
    // A free slot has ID 0, so id 0 would otherwise match an empty slot 0.
    if (id == 0)
        return false;
    CCritSecGuard guard(m_Lock);
    EventParamSlot* slot = SlotOf(id);
    if (!slot || slot->ID != id)
        return false;
    if (slot->Data) {
        // Both sizes are checked before any output is written, so a failed call leaves the
        // caller's variables untouched.
        if (part1Buf && part1Capacity < slot->Part1Len)
            return false;
        if (part2Buf && part2Capacity < slot->Part2Len)
            return false;
    }
    if (outEventId)
        *outEventId = slot->EventID;
    if (outPart1Len)
        *outPart1Len = slot->Part1Len;
    if (slot->Data && part1Buf && slot->Part1Len)
        std::memcpy(part1Buf, slot->Data, static_cast<size_t>(slot->Part1Len));
    if (outPart2Len)
        *outPart2Len = slot->Part2Len;
    if (slot->Data && part2Buf && slot->Part2Len)
        std::memcpy(part2Buf, slot->Data + slot->Part1Len, static_cast<size_t>(slot->Part2Len));
    if (outInt1)
        *outInt1 = slot->Int1;
    if (outInt2)
        *outInt2 = slot->Int2;
    return true;
}

bool CEventParam::DeleteEventParam(int32_t id) {
    if (id == 0)
        return false;
    CCritSecGuard guard(m_Lock);
    EventParamSlot* slot = SlotOf(id);
    if (!slot || slot->ID != id)
        return false;
    FreeEntry(*slot);
    // Entries may be deleted in any order. With 2, 3 and 4 held, deleting 3 leaves the front at 2;
    // deleting 2 then moves it to 4.
    while (m_FirstID < m_LastID) {
        EventParamSlot* first = SlotOf(m_FirstID);
        if (first && first->ID != 0)
            break;
        ++m_FirstID;
    }
    return true;
}

int32_t CEventParam::FirstID() {
    CCritSecGuard guard(m_Lock);
    return m_FirstID;
}

int32_t CEventParam::LastID() {
    CCritSecGuard guard(m_Lock);
    return m_LastID;
}
