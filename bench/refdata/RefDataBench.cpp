// Lookups by instrument id with 5000 instruments, quotes and rates loaded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"

namespace {

const int kInstruments = 5000;

struct Loaded {
    CPlatformDataMgr_Instruments instruments{true, true};
    CPlatformDataMgr_Quots quots;
    CPlatformDataMgr_Rates rates;
    std::vector<std::string> ids;

    Loaded() {
        static const char* const kProducts[] = {"cu", "al", "zn", "ag", "au", "rb", "m", "c", "SR", "CF", "IF", "T"};
        for (int i = 0; i < kInstruments; ++i) {
            const char* product = kProducts[i % 12];
            char id[32];
            snprintf(id, sizeof(id), "%s%04d", product, 1000 + i);
            ids.push_back(id);

            PlatformStru_InstrumentInfo info;
            memset(static_cast<void*>(&info), 0, sizeof(info));
            snprintf(info.InstrumentID, sizeof(info.InstrumentID), "%s", id);
            snprintf(info.ProductID, sizeof(info.ProductID), "%s", product);
            snprintf(info.ExchangeID, sizeof(info.ExchangeID), "SHFE");
            info.ProductClass = '1';
            info.VolumeMultiple = 10;
            instruments.SetInstrumentInfo(id, info, false, i + 1 == kInstruments);

            PlatformStru_DepthMarketData quote;
            memset(static_cast<void*>(&quote), 0, sizeof(quote));
            snprintf(quote.InstrumentID, sizeof(quote.InstrumentID), "%s", id);
            quote.LastPrice = 100.0 + i;
            quots.SetQuotInfo(quote);

            PlatformStru_InstrumentCommissionRate rate;
            memset(static_cast<void*>(&rate), 0, sizeof(rate));
            snprintf(rate.InstrumentID, sizeof(rate.InstrumentID), "%s", id);
            rates.SetCommissionRate(id, rate);
        }
    }
};

Loaded& Data() {
    static Loaded data;
    return data;
}

// Looks ids up in a scattered order so that each lookup walks a different path.
template <class Lookup>
void RunLookups(benchmark::State& state, Lookup lookup) {
    Loaded& d = Data();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(d, d.ids[i]));
        i = (i + 7919) % d.ids.size();
    }
}

void BM_InstrumentLookup(benchmark::State& state) {
    PlatformStru_InstrumentInfo info;
    RunLookups(state, [&](Loaded& d, const std::string& id) { return d.instruments.GetInstrumentInfo(id, info); });
}
BENCHMARK(BM_InstrumentLookup);

void BM_QuoteLookup(benchmark::State& state) {
    PlatformStru_DepthMarketData quote;
    RunLookups(state, [&](Loaded& d, const std::string& id) { return d.quots.GetQuotInfo(id, quote); });
}
BENCHMARK(BM_QuoteLookup);

void BM_RateLookup(benchmark::State& state) {
    PlatformStru_InstrumentCommissionRate rate;
    RunLookups(state, [&](Loaded& d, const std::string& id) { return d.rates.GetCommissionRate(id, rate); });
}
BENCHMARK(BM_RateLookup);

}  // namespace

BENCHMARK_MAIN();
