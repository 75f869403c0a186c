// Several writers and one reader through a small ring: lock mode 1 (the reader takes no lock)
// and lock mode 3 (one lock for both sides); and the cache's lock passing between threads.
#include "terminal/util/PackageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWriters = 4;
constexpr int kPerWriter = 500000;  // attempts per writer
constexpr int kMaxData = 300;

// Payload: writer (int32), sequence (int32), then bytes derived from both.
uint8_t PatternByte(int32_t writer, int32_t seq, int i) {
    return static_cast<uint8_t>(writer * 131 + seq * 17 + i * 7);
}

int32_t DataLenOf(int32_t writer, int32_t seq) {
    // Mixed sizes, every fill length and the minimum of 8.
    return 8 + static_cast<int32_t>((static_cast<uint32_t>(seq) * 2654435761u + writer * 97u) % (kMaxData - 7));
}

// Offers package seq of writer w; true when the cache took it.
bool Offer(CPackageCache& cache, int32_t w, int32_t seq) {
    uint8_t buf[kMaxData];
    const int32_t len = DataLenOf(w, seq);
    std::memcpy(buf, &w, 4);
    std::memcpy(buf + 4, &seq, 4);
    for (int i = 8; i < len; ++i) buf[i] = PatternByte(w, seq, i);
    return cache.AddPackage(w + 1, seq, -seq, w, len, buf);
}

struct Counts {
    std::vector<int64_t> accepted, refused, received;
    int64_t faults = 0;
};

// Runs body(w, accepted, refused) on one thread per writer and one reader that checks every
// package byte for byte and each writer's order, until the writers are done and the ring empty.
template <class Body>
Counts WritersAndReader(CPackageCache& cache, int writerCount, Body body) {
    Counts c;
    c.accepted.assign(static_cast<size_t>(writerCount), 0);
    c.refused.assign(static_cast<size_t>(writerCount), 0);
    c.received.assign(static_cast<size_t>(writerCount), 0);
    std::atomic<int> writersDone{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < writerCount; ++w) {
        writers.emplace_back([&, w] {
            body(w, c.accepted[static_cast<size_t>(w)], c.refused[static_cast<size_t>(w)]);
            writersDone.fetch_add(1);
        });
    }
    std::vector<int32_t> lastSeq(static_cast<size_t>(writerCount), -1);
    std::thread reader([&] {
        PackageHead head{};
        uint8_t buf[kMaxData];
        for (;;) {
            if (cache.IsEmpty()) {
                if (writersDone.load() == writerCount && cache.IsEmpty()) break;
                std::this_thread::yield();
                continue;
            }
            if (!cache.PeekPackage(&head, buf, kMaxData)) {
                ++c.faults;
                cache.DeleteCurPackage();
                continue;
            }
            int32_t w = -1, seq = -1;
            std::memcpy(&w, buf, 4);
            std::memcpy(&seq, buf + 4, 4);
            bool ok = w >= 0 && w < writerCount && head.CMDID == w + 1 && head.Param1 == seq &&
                      head.Param2 == -seq && head.Param3 == w && head.Reserved == 0 &&
                      head.Magic == CPackageCache::HeadMagic && head.DataLen == DataLenOf(w, seq);
            for (int i = 8; ok && i < head.DataLen; ++i) ok = buf[i] == PatternByte(w, seq, i);
            if (ok && seq > lastSeq[static_cast<size_t>(w)]) {
                lastSeq[static_cast<size_t>(w)] = seq;
                ++c.received[static_cast<size_t>(w)];
            } else {
                ++c.faults;
            }
            cache.DeleteCurPackage();
        }
    });
    for (auto& t : writers) t.join();
    reader.join();
    return c;
}

// Every package a writer got in came out whole and in order, and nothing else came out.
void ExpectAllDelivered(const Counts& c, int64_t attemptsPerWriter) {
    EXPECT_EQ(0, c.faults);
    int64_t totalAccepted = 0, totalRefused = 0;
    for (size_t w = 0; w < c.accepted.size(); ++w) {
        EXPECT_EQ(c.accepted[w], c.received[w]) << "writer " << w;
        EXPECT_EQ(attemptsPerWriter, c.accepted[w] + c.refused[w]);
        totalAccepted += c.accepted[w];
        totalRefused += c.refused[w];
    }
    EXPECT_GT(totalAccepted, 0);
    std::printf("accepted %lld, refused %lld\n", static_cast<long long>(totalAccepted),
                static_cast<long long>(totalRefused));
}

}  // namespace

class PackageCacheStress : public ::testing::TestWithParam<int32_t> {};

TEST_P(PackageCacheStress, ManyWritersOneReader) {
    CPackageCache cache(4096, GetParam());
    const Counts c = WritersAndReader(cache, kWriters, [&](int32_t w, int64_t& accepted, int64_t& refused) {
        for (int32_t seq = 0; seq < kPerWriter; ++seq) {
            if (Offer(cache, w, seq)) {
                ++accepted;
            } else {
                ++refused;
                std::this_thread::yield();
            }
        }
    });
    ExpectAllDelivered(c, kPerWriter);
}

INSTANTIATE_TEST_SUITE_P(LockModes, PackageCacheStress, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "LockMode" + std::to_string(info.param);
                         });

// Writers of lock mode 1 in long runs, each long enough for its thread to own the lock, that
// start while the other writer's run goes on: ownership is taken away from a writer in the
// middle of its run, over and over.
TEST(PackageCacheStressTurns, WritersInLongRunsTakeTheLockFromEachOther) {
    constexpr int kRuns = 40;
    constexpr int kRunLen = 4000;
    CPackageCache cache(8192, 1);
    const Counts c = WritersAndReader(cache, 2, [&](int32_t w, int64_t& accepted, int64_t& refused) {
        int32_t seq = 0;
        for (int run = 0; run < kRuns; ++run) {
            for (int i = 0; i < kRunLen; ++i, ++seq) {
                if (Offer(cache, w, seq)) {
                    ++accepted;
                } else {
                    ++refused;
                    std::this_thread::yield();
                }
            }
            // The two writers' runs shift against each other.
            std::this_thread::sleep_for(std::chrono::microseconds(50 + 70 * w));
        }
    });
    ExpectAllDelivered(c, static_cast<int64_t>(kRuns) * kRunLen);
}

// The lock alone, passing between two threads: in each round one thread takes it many times in
// a row (long enough to own it) and the other, once the first is well into its run, takes it a
// number of times from the table while the first goes on. A lost step of a plain counter, or two
// threads inside at once, shows.
TEST(PackageCacheLock, OwnerInterruptedByAnotherThreadNeverOverlaps) {
    const int interruptions[] = {1, 2, 50, 1023, 1024, 1025, 3000};
    constexpr int kRounds = 35;
    constexpr int kOwnerRun = 2600;
    constexpr int kInterruptAfter = 1500;
    CPackageCacheLock lock;
    int64_t counter = 0;  // only under the lock
    volatile int work = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> progress{0};   // takings of the round's long run so far
    std::atomic<int> roundDone{0};  // threads done with the round
    int64_t expected = 0;

    // Long work inside, once the other thread may come, keeps the owner inside while the other
    // thread ends its ownership.
    auto takeOnce = [&](int workSteps) {
        lock.Lock();
        if (inside.fetch_add(1, std::memory_order_relaxed) != 0) overlaps.fetch_add(1);
        const int64_t v = counter;
        for (int k = 0; k < workSteps; ++k) work = k;
        counter = v + 1;
        inside.fetch_sub(1, std::memory_order_relaxed);
        lock.Unlock();
    };
    for (int round = 0; round < kRounds; ++round)
        expected += kOwnerRun + interruptions[static_cast<size_t>(round) % std::size(interruptions)];

    auto thread = [&](int me) {
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == me) {
                for (int i = 0; i < kOwnerRun; ++i) {
                    takeOnce(i < kInterruptAfter ? 16 : 20000);
                    progress.store(i + 1, std::memory_order_relaxed);
                }
            } else {
                while (progress.load(std::memory_order_relaxed) < kInterruptAfter) std::this_thread::yield();
                const int n = interruptions[static_cast<size_t>(round) % std::size(interruptions)];
                for (int i = 0; i < n; ++i) takeOnce(16);
            }
            // Both done: the next round starts from nothing.
            if (roundDone.fetch_add(1) == 3 * round + 1) {
                progress.store(0);
                roundDone.fetch_add(1);
            }
            while (roundDone.load() < 3 * (round + 1)) std::this_thread::yield();
        }
    };
    std::thread a(thread, 0), b(thread, 1);
    a.join();
    b.join();
    EXPECT_EQ(0, overlaps.load());
    EXPECT_EQ(expected, counter);
}

// One writer keeps a 4 MiB ring within 1 MiB of full while one reader, pausing at random, takes
// its packages, for a thousand laps: every package the ring took comes out once, in order, with
// its bytes, though the reader's pages go back to the system lap after lap.
class PackageCacheNearlyFull : public ::testing::TestWithParam<int32_t> {};

TEST_P(PackageCacheNearlyFull, NothingTakenIsLostLapAfterLap) {
    constexpr int32_t kSize = 4 << 20;
    constexpr int64_t kLaps = 1000;
    constexpr int32_t kMaxLen = 10212;
    constexpr int64_t kNearlyFull = kSize - (1 << 20);
    CPackageCache cache(kSize, GetParam());
    // Payloads are slices of one block of noise, chosen by the package's number (also in Param1).
    std::vector<uint8_t> noise(1 << 20);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (uint8_t& b : noise) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = static_cast<uint8_t>(x);
    }
    auto lenOf = [](int32_t seq) {
        return 4 + static_cast<int32_t>((static_cast<uint32_t>(seq) * 2654435761u >> 7) % (kMaxLen - 3));
    };
    auto sliceOf = [&](int32_t seq) {
        return noise.data() + (static_cast<uint32_t>(seq) * 40503u) % (noise.size() - kMaxLen);
    };
    auto bytesOf = [](int32_t len) { return static_cast<int64_t>(len + (4 - len % 4) % 4 + 32); };
    std::atomic<int64_t> bytesIn{0}, bytesOut{0};
    std::atomic<bool> writerDone{false};
    int32_t accepted = 0;
    std::thread writer([&] {
        for (int32_t seq = 0; bytesIn.load(std::memory_order_relaxed) < kLaps * kSize;) {
            const int32_t len = lenOf(seq);
            if (cache.AddPackage(5, seq, 0, 0, len, sliceOf(seq))) {
                bytesIn.fetch_add(bytesOf(len), std::memory_order_release);
                ++seq;
                accepted = seq;
            } else {
                std::this_thread::yield();
            }
        }
        writerDone.store(true, std::memory_order_release);
    });
    int32_t next = 0;
    int64_t wrong = 0;
    std::vector<uint8_t> buf(kMaxLen);
    uint64_t r = 12345;
    for (;;) {
        const bool done = writerDone.load(std::memory_order_acquire);
        if (!done && bytesIn.load(std::memory_order_acquire) - bytesOut.load() < kNearlyFull) {
            std::this_thread::yield();
            continue;
        }
        PackageHead head{};
        if (!cache.PeekPackage(&head, buf.data(), kMaxLen)) {
            if (done) break;
            ++wrong;  // the writer has published more than the ring hands out
            continue;
        }
        const int32_t len = lenOf(next);
        if (head.Param1 != next || head.DataLen != len ||
            std::memcmp(buf.data(), sliceOf(next), static_cast<size_t>(len)) != 0) {
            if (++wrong < 5) ADD_FAILURE() << "package " << next << " came out as " << head.Param1;
        }
        ASSERT_TRUE(cache.DeleteCurPackage());
        bytesOut.fetch_add(bytesOf(len));
        ++next;
        r ^= r << 13, r ^= r >> 7, r ^= r << 17;
        if (r % 1024 == 0) std::this_thread::sleep_for(std::chrono::microseconds(r % 200));
        else if (r % 64 == 0) std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(accepted, next);
    EXPECT_TRUE(cache.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(LockModes, PackageCacheNearlyFull, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "LockMode" + std::to_string(info.param);
                         });
