/*
 * Passes an event to a thread by storing its two data blocks as an entry of the event-parameter
 * ring and posting only the entry's id with WM_COMMAND.
 */
#include "terminal/util/PostMsgByEventParam.h"

#include "platform/win/ThreadMessage.h"
#include "terminal/util/EventParam.h"
#include "terminal/util/SpinFlag.h"

namespace {
CPostMsgByEventParam* g_postMsg = nullptr;
volatile int32_t g_postMsgFlag = 0;

struct PostMsgDeleter {
    ~PostMsgDeleter()
    {
        delete g_postMsg;
        g_postMsg = nullptr;
    }
};
} // namespace

CPostMsgByEventParam* CPostMsgByEventParam::GetInstance()
{
    return GetSingletonUnderFlag(g_postMsg, g_postMsgFlag, [] {
        CEventParam::GetInstance(); // the ring outlives its users
        // Created with the first instance, so its destructor deletes the object at process exit.
        static PostMsgDeleter deleter;
        return new CPostMsgByEventParam();
    });
}

bool CPostMsgByEventParam::PostMsgByEventParam(uint32_t threadId, int32_t command, const void* part1,
                                               const void* part2, int32_t part2Len, int32_t int1)
{
    CEventParam* ring = CEventParam::GetInstance();
    int32_t id = 0;
    if (!ring->CreateEventParam(id, 0, part1, kPart1Len, part2, part2Len, int1, 0))
        return false;
    if (!qm::PostThreadMessage(threadId, qm::WM_COMMAND, static_cast<uintptr_t>(command), id)) {
        // After a failed post no receiver learns the id, so the entry has to be removed here.
        ring->DeleteEventParam(id);
        return false;
    }
    return true;
}
