// Lookups by instrument id with 5000 instruments, quotes and rates loaded: the record copied
// out as outside callers get it, and read in place as the stores' own callers may. The anchor
// is the same lookup in a std::map under a re-entrant lock, as the stores were kept before.
// The floor of each lookup is a flat hash map (keys in one array, linear probing, the standard
// string hash) holding the same records, looked up by the same key and copied out without a lock.
// Repeated, with min/median/max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <cstring>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"

namespace {

const int kInstruments = 5000;

// A plain flat hash map: one array of key and value, linear probing, at most half full.
template <class V>
class FlatMap {
public:
    void Reserve(size_t n) {
        size_t size = 16;
        while (size < n * 2) size *= 2;
        m_Slots.assign(size, Slot{});
    }
    void Insert(const std::string& key, const V& value) {
        const size_t mask = m_Slots.size() - 1;
        size_t i = std::hash<std::string_view>()(key) & mask;
        while (m_Slots[i].Used && m_Slots[i].Key != key) i = (i + 1) & mask;
        m_Slots[i] = Slot{true, key, value};
    }
    const V* Find(std::string_view key) const {
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = std::hash<std::string_view>()(key) & mask; m_Slots[i].Used; i = (i + 1) & mask)
            if (m_Slots[i].Key == key) return &m_Slots[i].Value;
        return nullptr;
    }

private:
    struct Slot {
        bool Used = false;
        std::string Key;
        V Value;
    };
    std::vector<Slot> m_Slots;
};

struct Loaded {
    CPlatformDataMgr_Instruments instruments{true, true};
    CPlatformDataMgr_Quots quots;
    CPlatformDataMgr_Rates rates;
    std::vector<std::string> ids;

    // The anchor: quotes in an ordered map of strings.
    std::map<std::string, PlatformStru_DepthMarketData> quoteMap;
    std::recursive_mutex quoteMapLock;

    // The floors: the same records in flat hash maps.
    FlatMap<PlatformStru_DepthMarketData> quoteFlat;
    FlatMap<PlatformStru_InstrumentInfo> instrumentFlat;
    FlatMap<PlatformStru_InstrumentCommissionRate> rateFlat;

    Loaded() {
        quoteFlat.Reserve(kInstruments);
        instrumentFlat.Reserve(kInstruments);
        rateFlat.Reserve(kInstruments);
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
            instrumentFlat.Insert(id, info);

            PlatformStru_DepthMarketData quote;
            memset(static_cast<void*>(&quote), 0, sizeof(quote));
            snprintf(quote.InstrumentID, sizeof(quote.InstrumentID), "%s", id);
            quote.LastPrice = 100.0 + i;
            quots.SetQuotInfo(quote);
            quoteMap[id] = quote;
            quoteFlat.Insert(id, quote);

            PlatformStru_InstrumentCommissionRate rate;
            memset(static_cast<void*>(&rate), 0, sizeof(rate));
            snprintf(rate.InstrumentID, sizeof(rate.InstrumentID), "%s", id);
            rates.SetCommissionRate(id, rate);
            rateFlat.Insert(id, rate);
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

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
void Repeated(benchmark::internal::Benchmark* b) {
    b->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);
}

void BM_InstrumentLookup(benchmark::State& state) {
    PlatformStru_InstrumentInfo info;
    RunLookups(state, [&](Loaded& d, const std::string& id) { return d.instruments.GetInstrumentInfo(id, info); });
}
BENCHMARK(BM_InstrumentLookup)->Apply(Repeated);

void BM_QuoteLookup(benchmark::State& state) {
    PlatformStru_DepthMarketData quote;
    RunLookups(state, [&](Loaded& d, const std::string& id) { return d.quots.GetQuotInfo(id, quote); });
}
BENCHMARK(BM_QuoteLookup)->Apply(Repeated);

void BM_RateLookup(benchmark::State& state) {
    PlatformStru_InstrumentCommissionRate rate;
    RunLookups(state, [&](Loaded& d, const std::string& id) { return d.rates.GetCommissionRate(id, rate); });
}
BENCHMARK(BM_RateLookup)->Apply(Repeated);

// In place: one field of the record, no copy.
void BM_InstrumentReadInPlace(benchmark::State& state) {
    int multiple = 0;
    RunLookups(state, [&](Loaded& d, const std::string& id) {
        return d.instruments.ReadInstrumentInfo(id, [&](const PlatformStru_InstrumentInfo& r) {
            multiple = r.VolumeMultiple;
        }) && multiple > 0;
    });
}
BENCHMARK(BM_InstrumentReadInPlace)->Apply(Repeated);

void BM_QuoteReadInPlace(benchmark::State& state) {
    double last = 0;
    RunLookups(state, [&](Loaded& d, const std::string& id) {
        return d.quots.ReadQuotInfo(id, [&](const PlatformStru_DepthMarketData& r) { last = r.LastPrice; }) &&
               last > 0;
    });
}
BENCHMARK(BM_QuoteReadInPlace)->Apply(Repeated);

// The floors: the same key in a flat hash map, the record copied out.
template <class Record>
void RunFlatLookups(benchmark::State& state, FlatMap<Record> Loaded::*map) {
    Record out;
    RunLookups(state, [&](Loaded& d, const std::string& id) {
        const Record* found = (d.*map).Find(id);
        if (!found) return false;
        out = *found;
        return true;
    });
}
void BM_InstrumentLookupInFlatHashMap(benchmark::State& state) { RunFlatLookups(state, &Loaded::instrumentFlat); }
BENCHMARK(BM_InstrumentLookupInFlatHashMap)->Apply(Repeated);
void BM_QuoteLookupInFlatHashMap(benchmark::State& state) { RunFlatLookups(state, &Loaded::quoteFlat); }
BENCHMARK(BM_QuoteLookupInFlatHashMap)->Apply(Repeated);
void BM_RateLookupInFlatHashMap(benchmark::State& state) { RunFlatLookups(state, &Loaded::rateFlat); }
BENCHMARK(BM_RateLookupInFlatHashMap)->Apply(Repeated);

void BM_QuoteLookupInOrderedMap(benchmark::State& state) {
    PlatformStru_DepthMarketData quote;
    RunLookups(state, [&](Loaded& d, const std::string& id) {
        std::lock_guard<std::recursive_mutex> guard(d.quoteMapLock);
        auto it = d.quoteMap.find(id);
        if (it == d.quoteMap.end()) return false;
        quote = it->second;
        return true;
    });
}
BENCHMARK(BM_QuoteLookupInOrderedMap)->Apply(Repeated);

}  // namespace

int main(int argc, char** argv) {
    // Interleave the repetitions, so that load from elsewhere hits all alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
