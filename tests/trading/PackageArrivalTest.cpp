#include "terminal/trading/PackageArrival.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "terminal/util/PackageCache.h"

namespace {

using namespace std::chrono_literals;

// Now and then the writer is held up between the append and the Notify, as a preempted one is:
// the reader may take the package before the Notify, which then ends its next sleep early.
bool Publish(CPackageCache& cache, int32_t value, std::mt19937* random = nullptr) {
    if (!cache.AddPackage(1, 0, 0, 0, sizeof value, &value)) return false;
    if (random && (*random)() % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds((*random)() % 200));
    PackageArrival::Notify(&cache);
    return true;
}

int32_t Take(CPackageCache& cache) {
    PackageHead head;
    int32_t value = -1;
    cache.PeekPackage(&head, &value, sizeof value);
    cache.DeleteCurPackage();
    return value;
}

// Each round needs the reader, asleep without a time bound, to be woken by the writer's
// package, and the writer to be woken by the answer: a wake-up lost between a side's check of
// its cache and its sleep stops the game. A wait that ends without a package (a late Notify of
// a package taken already) is waited again: only a package missing at the bound is a fault.
TEST(PackageArrival, NoWakeUpIsLostBetweenTheCheckAndTheSleep) {
    CPackageCache toReader(1 << 12, 1), toWriter(1 << 12, 1);
    constexpr int32_t kRounds = 20000;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::mt19937 random(3);
        for (int32_t i = 0; i < kRounds && !stop;) {
            if (!PackageArrival::WaitForPackage(&toReader, -1, [&] { return stop.load(); })) continue;
            ASSERT_TRUE(Publish(toWriter, Take(toReader), &random));
            ++i;
        }
    });
    std::mt19937 random(7);
    int32_t round = 0;
    for (; round < kRounds; ++round) {
        ASSERT_TRUE(Publish(toReader, round, &random));
        // Now and then the reader gets time to fall asleep before the package comes.
        if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 80));
        const auto end = std::chrono::steady_clock::now() + 10s;
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            answered = PackageArrival::WaitForPackage(&toWriter, static_cast<int32_t>(left.count()) + 1);
        }
        if (!answered) break;
        ASSERT_EQ(Take(toWriter), round);
    }
    stop = true;
    PackageArrival::Notify(&toReader);
    reader.join();
    EXPECT_EQ(round, kRounds) << "no answer in round " << round;
}

// What another thread sets before its Notify ends the sleep, whether the waiter is asleep by
// then or still on its way to it; a null cache holds nothing and sleeps in the same way.
TEST(PackageArrival, AFlagSetBeforeTheNotifyIsSeen) {
    CPackageCache cache(1 << 12, 1);
    for (CPackageCache* watched : {&cache, static_cast<CPackageCache*>(nullptr)}) {
        std::mt19937 random(11);
        for (int i = 0; i < 500; ++i) {
            std::atomic<bool> flag{false};
            auto waiter = std::async(std::launch::async, [&] {
                return PackageArrival::WaitForPackage(watched, -1, [&] { return flag.load(); });
            });
            if (random() % 2) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
            flag = true;
            PackageArrival::Notify(watched);
            if (waiter.wait_for(10s) != std::future_status::ready) {
                PackageArrival::Notify(watched);  // lets it end
                FAIL() << "the waiter slept on in round " << i << (watched ? "" : " without a cache");
            }
            EXPECT_FALSE(waiter.get());
        }
    }
}

TEST(PackageArrival, TimeBoundAndPackageAlreadyThere) {
    CPackageCache cache(1 << 12, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PackageArrival::WaitForPackage(&cache, 20));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_FALSE(PackageArrival::WaitForPackage(&cache, 0));
    ASSERT_TRUE(Publish(cache, 5));
    EXPECT_TRUE(PackageArrival::WaitForPackage(&cache, -1));
}

} // namespace
