// One writer and one reader thread moving 696-byte quote packages: the package cache in
// lock mode 1 beside moodycamel's single-producer single-consumer queue, same payloads, and a
// plain copy loop (one thread copying each quote in and out of a ring-sized array) as the
// ceiling. Each repetition runs the three back to back on the same two CPUs (a paired run),
// with rings that every run has already written through once; the ratios are per pair. On a
// loaded machine the load moves within a second: many short pairs (a few milliseconds each),
// the order turning from pair to pair, on the two CPUs that were least busy at the start, give
// a median ratio that holds from run to run.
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
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kQuoteLen = 696;
constexpr int32_t kPackageLen = kQuoteLen + 32;  // with the cache's head and tail
constexpr int64_t kPerRun = 5000;
constexpr int kPairs = 151;           // pairs counted, each with no thread preempted
constexpr int kMaxTries = 40 * kPairs; // pairs tried at most
constexpr int32_t kBidQuote = 10;

using Quote = std::array<uint8_t, kQuoteLen>;

inline void Pause() { __builtin_ia32_pause(); }

// Busy time of every CPU so far (user, nice, system, irq, softirq, steal), from /proc/stat.
std::vector<long long> BusyTicks() {
    std::vector<long long> busy;
    FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return busy;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int cpu = -1;
        long long v[8] = {};
        if (std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld %lld %lld %lld", &cpu, &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7]) == 9 && cpu >= 0) {
            if (static_cast<size_t>(cpu) >= busy.size()) busy.resize(static_cast<size_t>(cpu) + 1, 0);
            busy[static_cast<size_t>(cpu)] = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
        }
    }
    std::fclose(f);
    return busy;
}

// The two allowed CPUs least busy over a moment, quietest first.
std::array<int, 2> QuietCpus() {
    cpu_set_t allowed;
    std::array<int, 2> pick{-1, -1};
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return pick;
    const std::vector<long long> before = BusyTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<long long> after = BusyTicks();
    std::vector<std::pair<long long, int>> order;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        const size_t i = static_cast<size_t>(cpu);
        const long long used = i < before.size() && i < after.size() ? after[i] - before[i] : 0;
        order.emplace_back(used, cpu);
    }
    std::stable_sort(order.begin(), order.end());
    for (size_t i = 0; i < 2 && i < order.size(); ++i) pick[i] = order[i].second;
    return pick;
}

// Every run uses the same two CPUs, so that they are compared on equal footing.
void PinTo(int nth) {
    static const std::array<int, 2> cpus = QuietCpus();
    const int cpu = cpus[static_cast<size_t>(nth)];
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

class CacheChannel {
public:
    // The trading bridge's cache: lock mode 1.
    explicit CacheChannel(int32_t bytes) : m_cache(bytes, 1) {}
    bool Push(const Quote& q) { return m_cache.AddPackage(kBidQuote, 0, 0, 0, kQuoteLen, q.data()); }
    // The data center's read: look, copy out, delete.
    bool Pop(uint8_t* buf, int32_t cap) {
        PackageHead head;
        if (m_cache.IsEmpty() || !m_cache.PeekPackage(&head, buf, cap)) return false;
        m_cache.DeleteCurPackage();
        return true;
    }

private:
    CPackageCache m_cache;
};

class QueueChannel {
public:
    explicit QueueChannel(int32_t bytes) : m_queue(static_cast<size_t>(bytes / kPackageLen)) {}
    bool Push(const Quote& q) { return m_queue.try_enqueue(q); }
    bool Pop(uint8_t* buf, int32_t) {
        if (!m_queue.try_dequeue(m_out)) return false;
        std::memcpy(buf, m_out.data(), kQuoteLen);
        return true;
    }

private:
    moodycamel::ReaderWriterQueue<Quote> m_queue;
    Quote m_out{};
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
    static uint8_t buf[kQuoteLen];
    for (int64_t i = 0; i < bytes / kPackageLen + 16; ++i) {
        while (!channel.Push(quote)) channel.Pop(buf, kQuoteLen);
    }
    while (channel.Pop(buf, kQuoteLen)) {
    }
}

struct RunResult {
    double seconds = 0;
    int64_t allocs = 0;
    bool preempted = false; // a thread of the run lost its CPU to another on the way
};

// Times the calling thread was made to give up its CPU.
long Preemptions() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nivcsw;
}

// kPerRun packages from the writer thread to the reader thread; the time until the reader
// has the last one.
template <class Channel>
RunResult MoveQuotes(Channel& channel) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> preempted{false};
    uint64_t sum = 0;
    std::chrono::steady_clock::time_point t1;
    // Each thread keeps what it touches per package on its own stack: nothing it writes
    // shares a cache line with what the other reads.
    std::thread writer([&] {
        const Quote quote = MakeQuote();
        PinTo(0);
        const long before = Preemptions(); // also while it waits for the start
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) Pause();
        for (int64_t i = 0; i < kPerRun; ++i)
            while (!channel.Push(quote)) Pause();
        if (Preemptions() != before) preempted = true;
    });
    std::thread reader([&] {
        alignas(64) uint8_t buf[kQuoteLen];
        uint64_t local = 0;
        PinTo(1);
        const long before = Preemptions();
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) Pause();
        for (int64_t i = 0; i < kPerRun;) {
            if (channel.Pop(buf, sizeof buf)) {
                local += buf[i % kQuoteLen];
                ++i;
            } else {
                Pause();
            }
        }
        t1 = std::chrono::steady_clock::now();
        if (Preemptions() != before) preempted = true;
        sum = local;
    });
    while (ready.load() < 2) std::this_thread::yield();
    RunResult r;
    const int64_t before = AllocationsSoFar();
    const auto t0 = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    reader.join();
    r.allocs = AllocationsSoFar() - before;
    writer.join();
    benchmark::DoNotOptimize(sum);
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    r.preempted = preempted.load();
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
    double min, q1, median, q3, max;
};
Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 4], v[v.size() / 2], v[v.size() * 3 / 4], v.back()};
}

// One repetition: the cache, the queue and the copy loop, in an order that turns each time.
void BM_PairedRuns(benchmark::State& state) {
    const int32_t bytes = static_cast<int32_t>(state.range(0));
    auto cache = std::make_unique<CacheChannel>(bytes);
    auto queue = std::make_unique<QueueChannel>(bytes);
    CopyLoop copy(bytes);
    Warm(*cache, bytes);
    Warm(*queue, bytes);
    copy.Run();

    std::vector<double> cacheRate, queueRate, copyRate, ratio, allRatio;
    int64_t allocs = 0, pass = 0, tried = 0;
    for (auto _ : state) {
        // A pair counts when neither run had a thread preempted: a spinning hand-off measures
        // the scheduler otherwise. Pairs that do not count are still reported (all pairs).
        for (int t = 0; t < kMaxTries / kPairs; ++t) {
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
            ++tried;
            allocs += c.allocs;
            allRatio.push_back(q.seconds / c.seconds);
            state.SetIterationTime(c.seconds);
            if (c.preempted || q.preempted) continue;
            cacheRate.push_back(kPerRun / c.seconds);
            queueRate.push_back(kPerRun / q.seconds);
            copyRate.push_back(kPerRun / p.seconds);
            ratio.push_back(q.seconds / c.seconds);
            break;
        }
    }
    if (ratio.empty()) {
        state.SkipWithError("every pair had a thread preempted");
        return;
    }
    const Stats cs = Of(cacheRate), qs = Of(queueRate), ps = Of(copyRate), rs = Of(ratio);
    state.counters["cache_Mpkg_s_med"] = cs.median / 1e6;
    state.counters["queue_Mpkg_s_med"] = qs.median / 1e6;
    state.counters["copy_Mpkg_s_med"] = ps.median / 1e6;
    state.counters["cache/queue_min"] = rs.min;
    state.counters["cache/queue_q1"] = rs.q1;
    state.counters["cache/queue_med"] = rs.median;
    state.counters["cache/queue_q3"] = rs.q3;
    state.counters["cache/queue_max"] = rs.max;
    state.counters["cache/queue_all_pairs_med"] = Of(allRatio).median;
    state.counters["pairs_counted"] = static_cast<double>(ratio.size());
    state.counters["pairs_tried"] = static_cast<double>(tried);
    state.counters["allocs_while_moving"] = static_cast<double>(allocs);
    std::printf("ring %d bytes, %zu of %lld pairs without preemption, runs of %lld packages: cache %.2f/%.2f/%.2f, queue %.2f/%.2f/%.2f, "
                "copy loop %.2f/%.2f/%.2f M packages/s (min/median/max); cache/queue per pair "
                "%.2f/%.2f/%.2f/%.2f/%.2f (min/quartile/median/quartile/max; goal >= 0.9 at the median); all pairs' "
                "median %.2f\n",
                bytes, ratio.size(), static_cast<long long>(tried), static_cast<long long>(kPerRun), cs.min / 1e6, cs.median / 1e6, cs.max / 1e6,
                qs.min / 1e6, qs.median / 1e6, qs.max / 1e6, ps.min / 1e6, ps.median / 1e6, ps.max / 1e6, rs.min,
                rs.q1, rs.median, rs.q3, rs.max, Of(allRatio).median);
}
// Ring room in bytes: about 2000 quotes, and the trading bridge's 40 MB.
BENCHMARK(BM_PairedRuns)
    ->Arg(2048 * kPackageLen)
    ->Arg(0x2800000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPairs);

}  // namespace


BENCHMARK_MAIN();
