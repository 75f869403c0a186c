// One writer and one reader thread moving 696-byte quote packages: the package cache in
// lock mode 1 beside moodycamel's single-producer single-consumer queue, same payloads, and a
// plain copy loop (one thread copying each quote in and out of a ring-sized array) as the
// ceiling. Each repetition runs the three back to back on the same two CPUs (a paired run),
// with rings that every run has already written through once; the ratios are per pair.
#include "terminal/util/PackageCache.h"

#include <benchmark/benchmark.h>

#include "bench/alloc_count/AllocCount.h"
#include <readerwriterqueue.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kQuoteLen = 696;
constexpr int32_t kPackageLen = kQuoteLen + 32;  // with the cache's head and tail
constexpr int64_t kPerRun = 200000;
constexpr int32_t kBidQuote = 10;

using Quote = std::array<uint8_t, kQuoteLen>;

inline void Pause() { __builtin_ia32_pause(); }

// Every run uses the same two CPUs, so that they are compared on equal footing.
void PinTo(int nth) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int seen = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (seen++ == nth) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            return;
        }
    }
}

class CacheChannel {
public:
    // The trading bridge's cache: lock mode 1.
    explicit CacheChannel(int32_t bytes) : m_cache(bytes, 1) {}
    bool Push(const Quote& q) { return m_cache.AddPackage(kBidQuote, 0, 0, 0, kQuoteLen, q.data()); }
    // The data center's read: look, copy out, delete.
    bool Pop(Quote& out) {
        PackageHead head;
        if (m_cache.IsEmpty() || !m_cache.PeekPackage(&head, out.data(), kQuoteLen)) return false;
        m_cache.DeleteCurPackage();
        return true;
    }

private:
    CPackageCache m_cache;
};

// The queue holds as many quotes as the cache's ring (give or take part of one of its
// 512-slot blocks) and copies each quote once in and once out, straight into the reader's
// buffer, as the cache does.
class QueueChannel {
public:
    using Queue = moodycamel::ReaderWriterQueue<Quote>;
    explicit QueueChannel(int32_t bytes) : m_queue(SizeFor(bytes)) {}
    bool Push(const Quote& q) { return m_queue.try_enqueue(q); }
    bool Pop(Quote& out) { return m_queue.try_dequeue(out); }
    size_t Capacity() const { return m_queue.max_capacity(); }

private:
    // The constructor's size that gives as many blocks as hold the cache's packages: the
    // queue holds at most (block size - 1) per block and, from a size of 1024 on, makes
    // (size + 1021) / 511 blocks.
    static size_t SizeFor(int32_t bytes) {
        const size_t packages = static_cast<size_t>(bytes - 4) / kPackageLen;
        const size_t blocks = (packages + 255) / 511;
        return std::max<size_t>(1024, blocks * 511 - 1021);
    }
    Queue m_queue;
};

Quote MakeQuote() {
    Quote quote;
    for (int i = 0; i < kQuoteLen; ++i) quote[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return quote;
}

// Writes and reads one ring's worth and a little more, so that every page has been touched.
template <class Channel>
void Warm(Channel& channel, int32_t bytes) {
    const Quote quote = MakeQuote();
    Quote out;
    for (int64_t i = 0; i < bytes / kPackageLen + 16; ++i) {
        while (!channel.Push(quote)) channel.Pop(out);
    }
    while (channel.Pop(out)) {
    }
}

struct RunResult {
    double seconds = 0;
    int64_t allocs = 0;
};

// kPerRun packages from the writer thread to the reader thread; the time until the reader
// has the last one.
template <class Channel>
RunResult MoveQuotes(Channel& channel) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    uint64_t sum = 0;
    // Each thread keeps what it touches per package on its own stack: nothing it writes
    // shares a cache line with what the other reads.
    std::thread writer([&] {
        const Quote quote = MakeQuote();
        PinTo(0);
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) Pause();
        for (int64_t i = 0; i < kPerRun; ++i)
            while (!channel.Push(quote)) Pause();
    });
    std::thread reader([&] {
        alignas(64) Quote out;
        uint64_t local = 0;
        PinTo(1);
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) Pause();
        for (int64_t i = 0; i < kPerRun;) {
            if (channel.Pop(out)) {
                local += out[static_cast<size_t>(i % kQuoteLen)];
                ++i;
            } else {
                Pause();
            }
        }
        sum = local;
    });
    while (ready.load() < 2) std::this_thread::yield();
    RunResult r;
    const int64_t before = AllocationsSoFar();
    const auto t0 = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    reader.join();
    const auto t1 = std::chrono::steady_clock::now();
    r.allocs = AllocationsSoFar() - before;
    writer.join();
    benchmark::DoNotOptimize(sum);
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    return r;
}

// The same bytes copied in and out of a ring-sized array by one thread: no second thread,
// no synchronisation.
class CopyLoop {
public:
    explicit CopyLoop(int32_t bytes) : m_slots(static_cast<size_t>(std::max(1, bytes / kPackageLen))) {
        const Quote quote = MakeQuote();
        for (Quote& s : m_slots) s = quote;
    }
    RunResult Run() {
        const Quote quote = MakeQuote();
        static uint8_t buf[kQuoteLen];
        RunResult r;
        // On a thread of its own: pinning the caller would pin the threads it starts later.
        std::thread([&] {
            uint64_t sum = 0;
            size_t slot = 0;
            PinTo(0);
            const auto t0 = std::chrono::steady_clock::now();
            for (int64_t i = 0; i < kPerRun; ++i) {
                std::memcpy(m_slots[slot].data(), quote.data(), kQuoteLen);
                benchmark::ClobberMemory();
                std::memcpy(buf, m_slots[slot].data(), kQuoteLen);
                sum += buf[i % kQuoteLen];
                if (++slot == m_slots.size()) slot = 0;
            }
            const auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(sum);
            r.seconds = std::chrono::duration<double>(t1 - t0).count();
        }).join();
        return r;
    }

private:
    std::vector<Quote> m_slots;
};

struct Stats {
    double min, median, max;
};
Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// One repetition: the cache, the queue and the copy loop, in an order that turns each time.
void BM_PairedRuns(benchmark::State& state) {
    const int32_t bytes = static_cast<int32_t>(state.range(0));
    auto cache = std::make_unique<CacheChannel>(bytes);
    auto queue = std::make_unique<QueueChannel>(bytes);
    CopyLoop copy(bytes);
    const size_t queueSlots = queue->Capacity();
    Warm(*cache, bytes);
    Warm(*queue, bytes);
    copy.Run();

    std::vector<double> cacheRate, queueRate, copyRate, ratio;
    int64_t allocs = 0, pass = 0;
    for (auto _ : state) {
        RunResult c, q, p;
        switch (pass++ % 3) {
        case 0:
            c = MoveQuotes(*cache);
            q = MoveQuotes(*queue);
            p = copy.Run();
            break;
        case 1:
            q = MoveQuotes(*queue);
            p = copy.Run();
            c = MoveQuotes(*cache);
            break;
        default:
            p = copy.Run();
            c = MoveQuotes(*cache);
            q = MoveQuotes(*queue);
            break;
        }
        allocs += c.allocs;
        cacheRate.push_back(kPerRun / c.seconds);
        queueRate.push_back(kPerRun / q.seconds);
        copyRate.push_back(kPerRun / p.seconds);
        ratio.push_back(q.seconds / c.seconds);
        state.SetIterationTime(c.seconds);
    }
    const Stats cs = Of(cacheRate), qs = Of(queueRate), ps = Of(copyRate), rs = Of(ratio);
    state.counters["cache_Mpkg_s_med"] = cs.median / 1e6;
    state.counters["queue_Mpkg_s_med"] = qs.median / 1e6;
    state.counters["copy_Mpkg_s_med"] = ps.median / 1e6;
    state.counters["cache/queue_min"] = rs.min;
    state.counters["cache/queue_med"] = rs.median;
    state.counters["cache/queue_max"] = rs.max;
    state.counters["allocs_while_moving"] = static_cast<double>(allocs);
    std::printf("ring %d bytes (%d packages; queue %zu), %zu paired runs: cache %.2f/%.2f/%.2f, queue %.2f/%.2f/%.2f, copy loop "
                "%.2f/%.2f/%.2f M packages/s (min/median/max); cache/queue %.2f/%.2f/%.2f (goal >= 0.9 "
                "at the median)\n",
                bytes, (bytes - 4) / kPackageLen, queueSlots, ratio.size(), cs.min / 1e6, cs.median / 1e6, cs.max / 1e6, qs.min / 1e6, qs.median / 1e6,
                qs.max / 1e6, ps.min / 1e6, ps.median / 1e6, ps.max / 1e6, rs.min, rs.median, rs.max);
}
// Ring room in bytes: about 2000 quotes, and the trading bridge's 40 MB.
BENCHMARK(BM_PairedRuns)
    ->Arg(2048 * kPackageLen)
    ->Arg(0x2800000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace


BENCHMARK_MAIN();
