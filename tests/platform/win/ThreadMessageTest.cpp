/*
 * Plays a receiving thread against a posting one. The receiver creates its queue first and only
 * then hands out its thread id through a promise, so no post can come before the queue exists.
 * Results travel back in plain locals, read only after join() or after the promise set behind
 * their write.
 */
#include "platform/win/ThreadMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace qm;

TEST(ThreadMessage, PostsReachOnlyThreadsWithAQueueInOrder)
{
    std::promise<uint32_t> idReady;
    std::promise<void> stop;
    std::vector<MSG> got;
    std::thread t([&] {
        CreateMessageQueue();
        idReady.set_value(GetCurrentThreadId());
        MSG m;
        // GetMessage returns false on WM_QUIT but still fills m, so the push after the loop keeps
        // the quit too: three posts give three entries.
        while (GetMessage(&m))
            got.push_back(m);
        got.push_back(m);
    });
    const uint32_t id = idReady.get_future().get();
    EXPECT_NE(0u, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    EXPECT_TRUE(PostThreadMessage(id, WM_COMMAND, 1, 10));
    EXPECT_TRUE(PostThreadMessage(id, WM_USER, 2, -20));
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
    t.join();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(WM_COMMAND, got[0].message);
    EXPECT_EQ(1u, got[0].wParam);
    EXPECT_EQ(10, got[0].lParam);
    EXPECT_EQ(WM_USER, got[1].message);
    EXPECT_EQ(-20, got[1].lParam);
    EXPECT_EQ(WM_QUIT, got[2].message);

    // The queue went away with its thread.
    EXPECT_FALSE(PostThreadMessage(id, WM_COMMAND, 0, 0));
    // An id that was never given out has no queue.
    EXPECT_FALSE(PostThreadMessage(0x7fffffff, WM_COMMAND, 0, 0));
}

TEST(ThreadMessage, FullQueueRefusesAndTimeoutReportsNothing)
{
    std::promise<uint32_t> idReady;
    std::promise<void> filled;
    std::atomic<int> count{0};
    int waitResult = 99;
    std::thread t([&] {
        CreateMessageQueue();
        MSG m;
        // A zero timeout on the still empty queue gives -1. It runs before the id goes out, since
        // a post could otherwise be there already.
        waitResult = GetMessageTimeout(&m, 0);
        idReady.set_value(GetCurrentThreadId());
        // Holds the reader back until the queue is full; if it drained meanwhile, the extra post
        // would find room.
        filled.get_future().wait();
        while (GetMessageTimeout(&m, 0) == 1)
            ++count;
    });
    const uint32_t id = idReady.get_future().get();
    EXPECT_EQ(-1, waitResult);
    for (int i = 0; i < kMaxThreadMessages; ++i)
        ASSERT_TRUE(PostThreadMessage(id, WM_COMMAND, i, 0));
    EXPECT_FALSE(PostThreadMessage(id, WM_COMMAND, 0, 0));
    filled.set_value();
    t.join();
    EXPECT_EQ(kMaxThreadMessages, count.load());
}
