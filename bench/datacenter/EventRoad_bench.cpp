// The road of a quote: CQuotSpi::OnRtnDepthMarketData builds the quote package and appends
// it to the account's package cache, the data center's work thread takes it out, the routing
// brings the account's stores up to date (as CAccountDataCenter attaches them with SetSink),
// then the quote subscriber is called. 1000 instruments are quoted in turn; the stores hold
// their instruments, rates and quotes, 100 positions with their details in 50 of them (so 5 %
// of the quotes touch positions) and a funds record. The same road without stores runs in the
// same process as the anchor.
//
// Every road has written its whole ring once before anything is timed. Allocations are
// counted over the timed quotes of instruments already seen.
#include <benchmark/benchmark.h>

#include "bench/alloc_count/AllocCount.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "terminal/datacenter/DataCenter.h"
#include "terminal/datacenter/DataCenterRouting.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/util/PackageCache.h"
#include "tests/datacenter/AccountRoadKit.h"

namespace {

using namespace roadkit;

constexpr int kInstruments = 1000;
constexpr int kPositionEvery = 20;         // every 20th instrument is held: 50 instruments, 5 % of quotes
constexpr int32_t kCacheSize = 41943040;   // one account's package cache
constexpr int32_t kQuotePackageLen = 728;  // as the ring holds it, with the cache's head and tail
// A quarter of what the cache holds: the callback drops a quote that finds the cache full.
constexpr int64_t kMaxAhead = kCacheSize / kQuotePackageLen / 4;
// Where the benchmark hides the quote's sequence number: the record's UpdateMillisec.
constexpr size_t kSeqOffset =
    offsetof(Package_RtnDepthMarketData, Record) + offsetof(PlatformStru_DepthMarketData, UpdateMillisec);
constexpr size_t kLatencySlots = 1 << 20;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string InstrumentID(int i) { return "rb" + std::to_string(1000 + i); }

// The account's day: login, instruments, rates, positions and their details, funds.
void LoadAccount(CPlatformDataMgr& mgr) {
    Login(mgr);
    for (int i = 0; i < kInstruments; ++i) AddInstrument(mgr, InstrumentID(i), i + 1 == kInstruments);
    const int held = kInstruments / kPositionEvery;
    for (int n = 0; n < 2 * held; ++n) {
        PlatformStru_Position p = HeldPosition(InstrumentID(n / 2 * kPositionEvery), n % 2 == 0, 3000);
        mgr.OnRspQryInvestorPosition(p, 0, n + 1 == 2 * held);
    }
    for (int n = 0; n < 2 * held; ++n) {
        PlatformStru_PositionDetail d =
            HeldDetail(InstrumentID(n / 2 * kPositionEvery), n % 2 == 0, 3000, std::to_string(100000 + n));
        mgr.OnRspQryInvestorPositionDetail(d, 0, n + 1 == 2 * held);
    }
    PutFunds(mgr, 1e7);
}

// One road: cache, data center, and with stores the data manager behind the routing.
struct Road {
    const char* name;
    int32_t gid;
    CPackageCache cache{kCacheSize, 1};
    CDataCenter center{&cache, 0, 1};
    std::unique_ptr<CPlatformDataMgr> mgr;
    NoRequests requests;
    std::unique_ptr<CDataCenterRouting> routing;
    CacheOnlyService service{&cache};
    CQuotSpi spi{&service};
    std::vector<CThostFtdcDepthMarketDataField> quotes;
    // The subscriber's count and the publisher's, on lines of their own.
    alignas(64) std::atomic<int64_t> received{0};
    alignas(64) int64_t published = 0;
    bool timing = false;  // set while paced: the subscriber takes the time of each quote
    std::vector<int64_t> sentNs = std::vector<int64_t>(kLatencySlots);
    std::vector<int64_t> latencyNs = std::vector<int64_t>(kLatencySlots);

    Road(const char* roadName, int32_t subscriber, bool withStores) : name(roadName), gid(subscriber) {
        for (int i = 0; i < kInstruments; ++i) quotes.push_back(DayQuote(InstrumentID(i), 3000));
        for (int i = 0; i < kInstruments; ++i) unknown.push_back(DayQuote("zz" + std::to_string(1000 + i), 3000));
        if (withStores) {
            mgr.reset(new CPlatformDataMgr(PlatformDataMgrParams()));
            LoadAccount(*mgr);
            routing.reset(new CDataCenterRouting(*mgr, requests, DataCenterRoutingParams(), &center));
            center.SetSink(routing.get());
        }
        center.Start();
    }
    ~Road() {
        center.Stop();
        center.SetSink(nullptr);
    }

    // Publishes the next quote, at most kMaxAhead ahead of the subscriber.
    // What the quotes carry: usable prices, prices without value, or (with unknownIDs) ids that
    // no store knows.
    enum Feed { Usable, NoValue };
    Feed feed = Usable;
    std::vector<CThostFtdcDepthMarketDataField> unknown;
    bool unknownIDs = false;

    void Publish() {
        const int64_t seq = published++;
        while (seq - received.load(std::memory_order_acquire) >= kMaxAhead) std::this_thread::yield();
        CThostFtdcDepthMarketDataField& q =
            (unknownIDs ? unknown : quotes)[static_cast<size_t>(seq % kInstruments)];
        q.LastPrice = feed == NoValue ? DBL_MAX : 3000 + static_cast<double>(seq % 13);
        q.BidPrice1 = feed == NoValue ? DBL_MAX : q.LastPrice - 1;
        q.AskPrice1 = feed == NoValue ? DBL_MAX : q.LastPrice + 1;
        q.Volume = 100 + static_cast<int32_t>(seq / kInstruments);
        q.Turnover = q.Volume * 30000.0;
        q.UpdateMillisec = static_cast<int32_t>(seq);
        spi.OnRtnDepthMarketData(&q);
    }
    void WaitForAll() {
        while (received.load(std::memory_order_acquire) < published) std::this_thread::yield();
    }
};

Road* g_roads[2];

// The subscriber: counts, and while the pace is kept, takes the time.
int OnQuote(int32_t gid, char* pkg) {
    Road& road = *g_roads[gid - 8100];
    if (road.timing) {
        const int64_t now = NowNs();
        int32_t seq;
        std::memcpy(&seq, pkg + kSeqOffset, sizeof seq);
        const size_t slot = static_cast<size_t>(seq) & (kLatencySlots - 1);
        road.latencyNs[slot] = now - road.sentNs[slot];
    }
    road.received.fetch_add(1, std::memory_order_release);
    return 0;
}

// The two roads, built once, each with its ring written through once and every instrument seen.
Road** Roads() {
    static bool built = false;
    if (!built) {
        built = true;
        g_roads[0] = new Road("bare", 8100, false);
        g_roads[1] = new Road("stores", 8101, true);
        for (Road* road : g_roads) {
            road->center.SubscribeBusinessData(BID_RtnDepthMarketData, road->gid, OnQuote);
            for (int64_t i = 0; i < kCacheSize / kQuotePackageLen + kInstruments; ++i) road->Publish();
            road->WaitForAll();
        }
    }
    return g_roads;
}

struct Stats {
    double min = 0, median = 0, max = 0;
};
Stats Of(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
double Percentile(const std::vector<int64_t>& sorted, double p) {
    return static_cast<double>(sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))]) / 1000.0;
}

struct Timed {
    double seconds;
    int64_t allocs;
};
// count quotes as fast as the callback thread can publish them, until the subscriber has the last.
Timed FlatOut(Road& road, int64_t count) {
    const int64_t allocs = AllocationsSoFar();
    const int64_t t0 = NowNs();
    for (int64_t i = 0; i < count; ++i) road.Publish();
    road.WaitForAll();
    return {static_cast<double>(NowNs() - t0) / 1e9, AllocationsSoFar() - allocs};
}

// Each repetition takes 200 000 quotes through both roads, in turn first, so that load from
// elsewhere hits both alike; the rates and their ratio are per pair.
void BM_FlatOut(benchmark::State& state) {
    Road** roads = Roads();
    const int64_t batch = 200000;
    std::vector<double> bare, stores, ratio;
    int64_t allocs[2] = {0, 0}, quotes = 0, pass = 0;
    for (auto _ : state) {
        Timed t[2];
        const int first = static_cast<int>(pass++ % 2);
        t[first] = FlatOut(*roads[first], batch);
        t[1 - first] = FlatOut(*roads[1 - first], batch);
        bare.push_back(batch / t[0].seconds);
        stores.push_back(batch / t[1].seconds);
        ratio.push_back(t[1].seconds / t[0].seconds);
        allocs[0] += t[0].allocs;
        allocs[1] += t[1].allocs;
        quotes += batch;
        state.SetIterationTime(t[1].seconds);
    }
    const Stats b = Of(bare), s = Of(stores), r = Of(ratio);
    state.counters["stores_kq_s_med"] = s.median / 1e3;
    state.counters["bare_kq_s_med"] = b.median / 1e3;
    state.counters["slowdown_med"] = r.median;
    state.counters["allocs_per_quote_stores"] = static_cast<double>(allocs[1]) / static_cast<double>(quotes);
    state.counters["allocs_per_quote_bare"] = static_cast<double>(allocs[0]) / static_cast<double>(quotes);
    std::printf("flat out, %zu paired runs of %lld quotes: with stores %.0f/%.0f/%.0f k quotes/s, without "
                "%.0f/%.0f/%.0f k quotes/s (min/median/max); without/with %.2f/%.2f/%.2f (goal <= 2 at the "
                "median, and >= 500 k quotes/s with stores); allocations per quote %.4f with stores, %.4f "
                "without\n",
                ratio.size(), static_cast<long long>(batch), s.min / 1e3, s.median / 1e3, s.max / 1e3,
                b.min / 1e3, b.median / 1e3, b.max / 1e3, r.min, r.median, r.max,
                static_cast<double>(allocs[1]) / static_cast<double>(quotes),
                static_cast<double>(allocs[0]) / static_cast<double>(quotes));
}
BENCHMARK(BM_FlatOut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// Quotes the stores cannot use, flat out through the road with stores: ids that no store
// knows (each seen once before timing, as the callback keeps every id's last quote), and
// known instruments whose prices carry the no-value marker. The same count of usable quotes
// is the anchor.
void BM_BadInput(benchmark::State& state) {
    Road& road = *Roads()[1];
    const int64_t batch = 100000;
    const int kind = static_cast<int>(state.range(0));
    road.unknownIDs = kind == 1;
    road.feed = kind == 2 ? Road::NoValue : Road::Usable;
    for (int i = 0; i < kInstruments; ++i) road.Publish();
    road.WaitForAll();
    std::vector<double> rates;
    int64_t allocs = 0, quotes = 0;
    for (auto _ : state) {
        const Timed t = FlatOut(road, batch);
        rates.push_back(batch / t.seconds);
        allocs += t.allocs;
        quotes += batch;
        state.SetIterationTime(t.seconds);
    }
    road.unknownIDs = false;
    road.feed = Road::Usable;
    const Stats r = Of(rates);
    state.counters["kq_s_min"] = r.min / 1e3;
    state.counters["kq_s_med"] = r.median / 1e3;
    state.counters["kq_s_max"] = r.max / 1e3;
    state.counters["allocs_per_quote"] = static_cast<double>(allocs) / static_cast<double>(quotes);
    static const char* const kNames[] = {"usable quotes", "unknown instruments", "no-value prices"};
    state.SetLabel(kNames[kind]);
}
BENCHMARK(BM_BadInput)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Quotes at a fixed pace (range(0) quotes per second) for a quarter of a second, through the
// road range(1) (0 without stores, 1 with); latency from the callback to the subscriber.
void BM_Paced(benchmark::State& state) {
    Road& road = *Roads()[state.range(1)];
    const int64_t rate = state.range(0);
    const int64_t count = std::max<int64_t>(5000, rate / 4);
    const int64_t gapNs = 1000000000 / rate;
    std::vector<int64_t> all;
    int64_t allocs = 0, late = 0;
    road.WaitForAll();
    road.timing = true;
    for (auto _ : state) {
        road.WaitForAll();
        const int64_t firstSeq = road.published;
        const int64_t before = AllocationsSoFar();
        const int64_t start = NowNs();
        for (int64_t i = 0; i < count; ++i) {
            const int64_t due = start + i * gapNs;
            int64_t now;
            while ((now = NowNs()) < due) {
            }
            if (now - due > 50000) ++late;
            road.sentNs[static_cast<size_t>(road.published) & (kLatencySlots - 1)] = now;
            road.Publish();
        }
        road.WaitForAll();
        allocs += AllocationsSoFar() - before;
        for (int64_t seq = firstSeq; seq < road.published; ++seq)
            all.push_back(road.latencyNs[static_cast<size_t>(seq) & (kLatencySlots - 1)]);
    }
    road.timing = false;
    std::sort(all.begin(), all.end());
    state.counters["p50_us"] = Percentile(all, 0.50);
    state.counters["p90_us"] = Percentile(all, 0.90);
    state.counters["p99_us"] = Percentile(all, 0.99);
    state.counters["p999_us"] = Percentile(all, 0.999);
    state.counters["max_us"] = static_cast<double>(all.back()) / 1000.0;
    state.counters["allocs_per_quote"] = static_cast<double>(allocs) / static_cast<double>(all.size());
    // Quotes the publisher sent more than 50 us after their time: the pace was not kept.
    state.counters["late_share"] = static_cast<double>(late) / static_cast<double>(all.size());
    state.SetLabel(road.name);
}
BENCHMARK(BM_Paced)
    ->ArgsProduct({{20000, 200000, 500000}, {0, 1}})
    ->ArgNames({"per_s", "stores"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The stores' share of the road alone: the routing's call per quote on one thread, with no cache
// and no work thread, for the same day and the same quotes (5 % of them of held instruments).
void BM_StoresPerQuote(benchmark::State& state) {
    static CPlatformDataMgr* mgr = [] {
        auto* m = new CPlatformDataMgr(PlatformDataMgrParams());
        LoadAccount(*m);
        return m;
    }();
    std::vector<PlatformStru_DepthMarketData> quotes(kInstruments);
    for (int i = 0; i < kInstruments; ++i) quotes[static_cast<size_t>(i)].FromCtp(DayQuote(InstrumentID(i), 3000));
    int64_t seq = 0;
    int64_t open = 0;
    for (auto _ : state) {
        PlatformStru_DepthMarketData& q = quotes[static_cast<size_t>(seq % kInstruments)];
        q.LastPrice = 3000 + static_cast<double>(seq % 13);
        q.Volume = 100 + static_cast<int32_t>(seq / kInstruments);
        open += mgr->UpdateByQuot(q) ? 1 : 0;
        ++seq;
    }
    benchmark::DoNotOptimize(open);
}
BENCHMARK(BM_StoresPerQuote)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The roads' work threads wait on the cache's arrival signal, which ends with the program:
    // they stop first.
    for (Road*& road : g_roads) {
        delete road;
        road = nullptr;
    }
    return 0;
}
