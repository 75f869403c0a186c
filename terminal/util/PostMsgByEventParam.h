// Hands an event to another thread: the data goes into the event-parameter ring, the thread
// gets a WM_COMMAND message with the entry's id.
#pragma once
#include <cstdint>

class CPostMsgByEventParam {
public:
    static constexpr int32_t kPart1Len = 28;

    static CPostMsgByEventParam* GetInstance();
    virtual ~CPostMsgByEventParam() = default;

    // part1: kPart1Len bytes; part2 may be null; int1 goes into the entry's Int1. False when the
    // entry cannot be stored or the post fails (the entry is then deleted).
    bool PostMsgByEventParam(uint32_t threadId, int32_t command, const void* part1, const void* part2,
                             int32_t part2Len, int32_t int1 = 0);
};
