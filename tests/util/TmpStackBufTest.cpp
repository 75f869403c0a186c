/*
 * Checks three helpers: a scratch buffer that lies on the stack up to 10240 bytes and on the heap
 * above that, a lock that its owner may take again, and a flag under which several threads share
 * one object made on first use. The buffer is judged by its address, the other two by threads
 * working on shared counters.
 */
#include "terminal/util/TmpStackBuf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "terminal/util/CritSec.h"
#include "terminal/util/SpinFlag.h"

namespace {

// True if p lies less than 1 MB from a local variable of this function, which is ample for a
// buffer of at most 10240 bytes in the caller's frame.
bool NearThisStack(const void* p) {
    char here;
    const auto d = reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(&here);
    return d > -(1 << 20) && d < (1 << 20);
}

TEST(TmpStackBuf, SmallAreasLieOnTheStackLargeOnTheHeap) {
    struct Case {
        int32_t size;
        bool onStack;
    } cases[] = {{0, true}, {1, true}, {10240, true}, {10241, false}, {1 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QM_TMP_STACK_BUF(buf, c.size);
        ASSERT_NE(buf.Data(), nullptr);
        EXPECT_EQ(buf.Size(), c.size);
        EXPECT_EQ(buf.OnStack(), c.onStack);
        EXPECT_EQ(NearThisStack(buf.Data()), c.onStack);
        std::memset(buf.Data(), 'x', (size_t)buf.Size());  // the whole area is usable
    }
}

TEST(CritSec, IsReentrantAndExcludesOtherThreads) {
    CCritSec cs;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            CCritSecGuard outer(cs);
            CCritSecGuard inner(cs);  // the owner may take it again
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // Two threads with 20000 rounds each. The increment is not atomic, so a lock that let both in
    // could lose counts.
    EXPECT_EQ(counter, 40000);
}

TEST(SpinFlag, CreatesOneInstanceAcrossThreads) {
    static int* instance = nullptr;
    static volatile int32_t flag = 0;
    static int made = 0;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own slot and the vector never moves.
    std::vector<int*> got(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { got[t] = GetSingletonUnderFlag(instance, flag, [] { ++made; return new int(5); }); });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(made, 1);
    for (auto* p : got)
        EXPECT_EQ(p, instance);
    // The flag is down again afterwards; it does not serve as the mark that the instance exists.
    EXPECT_EQ(flag, 0);
    delete instance;
}

} // namespace
