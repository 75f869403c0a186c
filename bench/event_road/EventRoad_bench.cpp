// The road of a quote: CQuotSpi::OnRtnDepthMarketData builds the quote package and appends
// it to the account's package cache, the data center's work thread takes it out and calls
// the quote subscriber. 1000 instruments are subscribed and quoted in turn.
//
// Counters: quotes per second through the whole road, and the time from the callback to the
// subscriber (median and 99th percentile, microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "terminal/datacenter/DataCenter.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/util/PackageCache.h"

namespace {

constexpr int kInstruments = 1000;
constexpr int32_t kCacheSize = 41943040;  // one account's package cache
// Where the benchmark hides the quote's sequence number: the record's UpdateMillisec.
constexpr size_t kSeqOffset =
    offsetof(Package_RtnDepthMarketData, Record) + offsetof(PlatformStru_DepthMarketData, UpdateMillisec);

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the market-data callbacks need of the service: only the package cache.
class BenchQuotService : public IQuotSpiService {
public:
    explicit BenchQuotService(CPackageCache* cache) : m_cache(cache) {}
    CThostFtdcMdApi* GetQuotApi() override { return nullptr; }
    CPackageCache* GetPackageCache() override { return m_cache; }
    void FillQuotLoginRequest(CThostFtdcReqUserLoginField&) override {}
    void SetQuotState(int32_t) override {}
    int32_t NextRequestID() override { return 0; }
    void SetLastLoginError(const CThostFtdcRspInfoField&) override {}
    int OnQuotLogin() override { return 0; }
    bool GetCombInstrumentIDsByLeg(const std::string&, std::vector<std::string>& out) override {
        out.clear();
        return false;
    }

private:
    CPackageCache* m_cache;
};

std::atomic<int64_t> g_received{0};
std::vector<int64_t> g_sentNs;
std::vector<int64_t> g_latencyNs;

// A quarter of what the cache holds (728 bytes per quote with the cache's own head and tail).
constexpr int64_t kMaxAhead = kCacheSize / 728 / 4;

struct Road {
    CPackageCache cache{kCacheSize, 1};
    CDataCenter center{&cache, 0, 1};
    BenchQuotService service{&cache};
    CQuotSpi spi{&service};
    std::vector<CThostFtdcDepthMarketDataField> quotes;

    Road() {
        quotes.resize(kInstruments);
        for (int i = 0; i < kInstruments; ++i) {
            CThostFtdcDepthMarketDataField& q = quotes[i];
            std::memset(&q, 0, sizeof q);
            std::strcpy(q.TradingDay, "20240105");
            std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "i%04d", i);
            q.LastPrice = 3000 + i;
            q.Volume = i;
        }
        center.Start();
    }
    ~Road() { center.Stop(); }

    // Publishes quote number seq (counted from the last reset of the received count). The
    // callback drops a quote that finds the cache full, so the publisher stays at most
    // kMaxAhead quotes ahead of the subscriber.
    void Publish(int64_t seq) {
        while (seq - g_received.load(std::memory_order_acquire) >= kMaxAhead) std::this_thread::yield();
        CThostFtdcDepthMarketDataField& q = quotes[seq % kInstruments];
        q.UpdateMillisec = static_cast<int32_t>(seq);
        spi.OnRtnDepthMarketData(&q);
    }
};

int CountQuote(int32_t, char*) {
    g_received.fetch_add(1, std::memory_order_release);
    return 0;
}

int TimeQuote(int32_t, char* pkg) {
    const int64_t now = NowNs();
    int32_t seq;
    std::memcpy(&seq, pkg + kSeqOffset, sizeof seq);
    g_latencyNs[static_cast<size_t>(seq)] = now - g_sentNs[static_cast<size_t>(seq)];
    g_received.fetch_add(1, std::memory_order_release);
    return 0;
}

void WaitFor(int64_t count) {
    while (g_received.load(std::memory_order_acquire) < count) std::this_thread::yield();
}

// As fast as the callback thread can publish.
void BM_QuoteThroughput(benchmark::State& state) {
    Road road;
    g_received = 0;
    road.center.SubscribeBusinessData(BID_RtnDepthMarketData, 8100, CountQuote);
    // Warm-up: every instrument's last quote is in the table and the thread is running.
    int64_t seq = 0;
    for (; seq < kInstruments; ++seq) road.Publish(seq);
    WaitFor(seq);
    const int64_t warm = seq;
    const int64_t batch = 200000;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) road.Publish(seq++);
        WaitFor(seq);
    }
    state.counters["quotes_per_s"] =
        benchmark::Counter(static_cast<double>(seq - warm), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuoteThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Quotes at a fixed pace (state.range(0) quotes per second); latency from the callback to
// the subscriber.
void BM_QuoteLatency(benchmark::State& state) {
    const int64_t rate = state.range(0);
    const int64_t total = std::min<int64_t>(rate, 200000);  // about one second of quotes, at most
    Road road;
    g_sentNs.assign(static_cast<size_t>(total), 0);
    g_latencyNs.assign(static_cast<size_t>(total), 0);
    road.center.SubscribeBusinessData(BID_RtnDepthMarketData, 8100, TimeQuote);
    // Warm-up: the thread is running and the first stretch of the ring has been touched.
    g_received = 0;
    for (int64_t seq = 0; seq < std::min<int64_t>(total, 1000); ++seq) road.Publish(seq);
    WaitFor(std::min<int64_t>(total, 1000));
    std::vector<int64_t> all;
    for (auto _ : state) {
        g_received = 0;
        const int64_t start = NowNs();
        const int64_t gapNs = 1000000000 / rate;
        for (int64_t seq = 0; seq < total; ++seq) {
            const int64_t due = start + seq * gapNs;
            while (NowNs() < due) {
            }
            g_sentNs[static_cast<size_t>(seq)] = NowNs();
            road.Publish(seq);
        }
        WaitFor(total);
        all.insert(all.end(), g_latencyNs.begin(), g_latencyNs.end());
    }
    std::sort(all.begin(), all.end());
    state.counters["median_us"] = static_cast<double>(all[all.size() / 2]) / 1000.0;
    state.counters["p99_us"] = static_cast<double>(all[all.size() * 99 / 100]) / 1000.0;
    state.counters["max_us"] = static_cast<double>(all.back()) / 1000.0;
}
BENCHMARK(BM_QuoteLatency)->Arg(1000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
