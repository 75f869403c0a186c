// One writer and one reader thread moving 696-byte quote packages: the package cache in
// lock mode 1 beside moodycamel's single-producer single-consumer queue, same payloads.
#include "terminal/util/PackageCache.h"

#include <benchmark/benchmark.h>
#include <readerwriterqueue.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int64_t> g_allocs{0};

constexpr int32_t kQuoteLen = 696;
constexpr int64_t kPerRun = 200000;
constexpr int32_t kBidQuote = 10;

using Quote = std::array<uint8_t, kQuoteLen>;

inline void Pause() { __builtin_ia32_pause(); }

// Both runs use the same two CPUs, so that they are compared on equal footing.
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
    bool Pop(PackageHead& head, uint8_t* buf, int32_t cap) {
        if (m_cache.IsEmpty() || !m_cache.PeekPackage(&head, buf, cap)) return false;
        m_cache.DeleteCurPackage();
        return true;
    }

private:
    CPackageCache m_cache;
};

class QueueChannel {
public:
    explicit QueueChannel(int32_t bytes) : m_queue(static_cast<size_t>(bytes / kQuoteLen)) {}
    bool Push(const Quote& q) { return m_queue.try_enqueue(q); }
    bool Pop(PackageHead&, uint8_t* buf, int32_t) {
        if (!m_queue.try_dequeue(m_out)) return false;
        std::memcpy(buf, m_out.data(), kQuoteLen);
        return true;
    }

private:
    moodycamel::ReaderWriterQueue<Quote> m_queue;
    Quote m_out{};
};

template <class Channel>
void MoveQuotes(benchmark::State& state) {
    Channel channel(static_cast<int32_t>(state.range(0)));
    Quote quote;
    for (int i = 0; i < kQuoteLen; ++i) quote[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    int64_t allocs = 0;
    for (auto _ : state) {
        std::atomic<bool> go{false};
        uint64_t sum = 0;
        std::thread writer([&] {
            PinTo(0);
            while (!go.load(std::memory_order_acquire)) Pause();
            for (int64_t i = 0; i < kPerRun; ++i)
                while (!channel.Push(quote)) Pause();
        });
        std::thread reader([&] {
            static thread_local uint8_t buf[10212];
            PackageHead head{};
            PinTo(1);
            while (!go.load(std::memory_order_acquire)) Pause();
            for (int64_t i = 0; i < kPerRun;) {
                if (channel.Pop(head, buf, sizeof buf)) {
                    sum += buf[i % kQuoteLen];
                    ++i;
                } else {
                    Pause();
                }
            }
        });
        const int64_t before = g_allocs.load();
        const auto t0 = std::chrono::steady_clock::now();
        go.store(true, std::memory_order_release);
        reader.join();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += g_allocs.load() - before;
        writer.join();
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kPerRun);
    state.SetBytesProcessed(state.iterations() * kPerRun * kQuoteLen);
    state.counters["allocs_while_moving"] = static_cast<double>(allocs);
}

void BM_PackageCacheMode1(benchmark::State& state) { MoveQuotes<CacheChannel>(state); }
void BM_ReaderWriterQueue(benchmark::State& state) { MoveQuotes<QueueChannel>(state); }

// "max" is the best repetition (for the rates; the time column shows the slowest): on a
// loaded machine it is the steadier figure.
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Ring room in bytes: about 2000 quotes, and the trading bridge's 40 MB.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(2048 * (kQuoteLen + 32))->Arg(0x2800000);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
    b->ComputeStatistics("max", Max);
}
BENCHMARK(BM_PackageCacheMode1)->Apply(Sizes);
BENCHMARK(BM_ReaderWriterQueue)->Apply(Sizes);

// Prints the cache's throughput as a share of the queue's after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it == r.counters.end() || (r.aggregate_name != "median" && r.aggregate_name != "max"))
                continue;
            const bool cache = r.run_name.function_name == "BM_PackageCacheMode1";
            m_rates[r.run_name.args + " " + r.aggregate_name][cache ? 0 : 1] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [key, rates] : m_rates)
            if (rates[0] > 0 && rates[1] > 0)
                std::printf("ring %s packages/s, package cache / readerwriterqueue: %.1f%% (goal >= 80%%)\n",
                            key.c_str(), 100.0 * rates[0] / rates[1]);
    }

private:
    std::map<std::string, std::array<double, 2>> m_rates;
};

}  // namespace

// Counts every allocation, to show that none happens while packages move.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

int main(int argc, char** argv) {
    // Interleave the repetitions of both, so that load from elsewhere hits both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
