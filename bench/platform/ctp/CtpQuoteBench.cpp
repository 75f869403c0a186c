// Quotes per second that one market-data client receives from the front
// through loopback, with 200 subscribed instruments.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ctp/CtpMdApi.h"
#include "platform/ctp/front/Data.h"
#include "platform/ctp/front/Front.h"

namespace {

// Measures how fast one market-data client takes quotes from a front that runs in the same
// process, over loopback TCP. The benchmark connects, logs in and subscribes one step at a time,
// since each request has to follow the answer to the one before. Counter records those answers in
// the API's callbacks, and its condition variable wakes the benchmark thread. The quote rate is
// raised only after the last subscription answer, so the timed loop sees a fully subscribed
// client.
std::string DataDir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not terminate the buffer, so the string is built from the returned length.
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    // With an empty exe, rfind gives npos and npos + 1 wraps to 0, which leaves the relative path
    // "../bin/ctpdata".
    return exe.substr(0, exe.rfind('/') + 1) + "../bin/ctpdata";
}

std::vector<std::string> InstrumentIds(const std::string& dir, size_t count)
{
    std::vector<std::string> ids;
    qm::ctpfront::FrontData d;
    std::string err;
    // A failed load gives an empty list, which the caller treats like a folder with too few
    // instruments.
    if (!qm::ctpfront::LoadFrontData(dir, d, err))
        return ids;
    for (size_t i = 0; i < d.instruments.size() && ids.size() < count; ++i)
        ids.push_back(d.instruments[i].id);
    return ids;
}

class Counter : public CThostFtdcMdSpi {
public:
    void OnFrontConnected() override { Bump(connected); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override { Bump(logins); }
    void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override
    {
        Bump(subscribed);
    }
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField*) override
    {
        // Waking the waiter on every 1000th quote keeps wake-ups from dominating the measurement.
        // A target is therefore normally noticed at the next multiple: with start at 1500 the
        // target is 21500, seen at 22000.
        if (++quotes % 1000 == 0)
            cv.notify_all();
    }
    void Bump(std::atomic<int>& v)
    {
        // Counting under the mutex closes the gap between a waiter's test of its predicate and its
        // sleep, where a notification would be lost.
        std::lock_guard<std::mutex> lk(m);
        ++v;
        cv.notify_all();
    }
    // The predicate runs with m held; the result is false if it still does not hold after 30
    // seconds.
    template <class P>
    bool Wait(P pred)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::seconds(30), pred);
    }
    std::atomic<int> connected{0}, logins{0}, subscribed{0};
    std::atomic<long> quotes{0};
    std::mutex m;
    std::condition_variable cv;
};

void BM_QuotesToOneClient(benchmark::State& state)
{
    const std::string dir = DataDir();
    std::vector<std::string> ids = InstrumentIds(dir, 200);
    if (ids.size() < 200) {
        state.SkipWithError("fewer than 200 instruments in the data folder");
        return;
    }
    qm::ctpfront::Front front;
    std::string err;
    if (!front.Start(0, dir, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    front.SetQuoteRate(0);
    Counter spi;
    // The flow files go to a temporary folder, removed afterwards.
    char flow[] = "/tmp/qm_benchflow_XXXXXX";
    // mkdtemp replaces the X's in place, so flow must be a writable array and holds the real name
    // afterwards.
    if (!mkdtemp(flow)) {
        front.Stop();
        state.SkipWithError("no temporary flow folder");
        return;
    }
    CThostFtdcMdApi* api = CThostFtdcMdApi::CreateFtdcMdApi((std::string(flow) + "/").c_str());
    api->RegisterSpi(&spi);
    std::string addr = "tcp://127.0.0.1:" + std::to_string(front.Port());
    api->RegisterFront(addr.data());
    api->Init();
    spi.Wait([&] { return spi.connected > 0; });
    CThostFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, "9999");
    std::strcpy(login.UserID, "880001");
    api->ReqUserLogin(&login, 1);
    spi.Wait([&] { return spi.logins > 0; });
    std::vector<char*> ptrs;
    // The API takes an array of char pointers; these point into ids, which must stay unchanged
    // until the call is done.
    for (auto& id : ids)
        ptrs.push_back(id.data());
    api->SubscribeMarketData(ptrs.data(), static_cast<int>(ptrs.size()));
    // One answer comes per instrument, hence 200 for a single request.
    spi.Wait([&] { return spi.subscribed >= 200; });

    // As fast as the front can step and send.
    front.SetQuoteRate(1e9);
    long total = 0;
    for (auto _ : state) {
        long start = spi.quotes;
        spi.Wait([&] { return spi.quotes >= start + 20000; });
        // Adds what really arrived rather than the nominal 20000: in the example above, 22000 -
        // 1500 = 20500.
        total += spi.quotes - start;
    }
    front.SetQuoteRate(0);
    state.SetItemsProcessed(total);
    state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    // The API holds a pointer to spi and keeps its files in the flow folder, so it is released
    // while spi is alive and before the folder is removed.
    api->Release();
    front.Stop();
    std::error_code ec;
    std::filesystem::remove_all(flow, ec);
}
// The benchmark thread mostly sleeps in Wait, so the rate has to be based on wall time, not on its
// CPU time.
BENCHMARK(BM_QuotesToOneClient)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
