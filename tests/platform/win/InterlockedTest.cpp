/*
 * Pins down what the Interlocked calls return, first on one thread and then with four threads
 * contending: increment and decrement give the new value, while add, exchange and compare-exchange
 * give the old one.
 */
#include "platform/win/Interlocked.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Interlocked, ReturnsTheWin32Values) {
    volatile int32_t v = 1;
    EXPECT_EQ(InterlockedIncrement(&v), 2);
    EXPECT_EQ(InterlockedDecrement(&v), 1);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 5), 1);
    EXPECT_EQ(InterlockedExchange(&v, 9), 6);
    EXPECT_EQ(InterlockedCompareExchange(&v, 3, 8), 9);  // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 3, 9), 9);
    EXPECT_EQ(v, 3);
}

TEST(Interlocked, IncrementsFromManyThreadsHandOutEveryValueOnce) {
    volatile int32_t counter = 1;
    std::vector<std::vector<int32_t>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i)
                got[t].push_back(InterlockedIncrement(&counter));
        });
    for (auto& th : threads)
        th.join();
    // The counter starts at 1 and takes 4 * 10000 increments, so the results must be exactly 2 to
    // 40001, and index 40001 needs 40002 slots.
    std::vector<char> seen(40002, 0);
    for (auto& g : got)
        for (int32_t v : g) {
            ASSERT_GE(v, 2);
            ASSERT_LE(v, 40001);
            EXPECT_FALSE(seen[v]);
            seen[v] = 1;
        }
    EXPECT_EQ(counter, 40001);
}

} // namespace
