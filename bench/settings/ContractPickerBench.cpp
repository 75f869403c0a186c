// The contract picker over 20 000 instruments with options: the match list for 1, 2 and 3 typed
// characters (one keystroke each) and the product names of every instrument once.
// Goal: under 10 ms per keystroke.
#include <cstdio>

#include <benchmark/benchmark.h>

#include "terminal/settings/ContractPicker.h"

namespace {

struct Day {
    PickerExchangeGroups groups;
    PickerProducts products;
    std::map<std::string, std::string> names;
    Day() {
        // 100 products of 2 letters over five exchanges; 12 months of futures each and options
        // of calls and puts on 7 strikes for four months: 200 instruments per product.
        const char* exchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};
        std::string text;
        for (int p = 0; p < 100; ++p) {
            const std::string code = {static_cast<char>('a' + p / 26 % 26), static_cast<char>('a' + p % 26)};
            text += "product" + std::to_string(p) + "," + code + ",k" + code + ",1\r\n";
            if (groups.size() <= static_cast<size_t>(p % 5)) groups.push_back({exchanges[p % 5], {}});
            auto& items = groups[p % 5].second;
            for (int m = 0; m < 12; ++m) items.push_back({code + std::to_string(2601 + m), ""});
            for (int m = 0; m < 4; ++m)
                for (int k = 0; k < 47; ++k) {
                    char id[32];
                    std::snprintf(id, sizeof id, "%s%d-%c-%d", code.c_str(), 2601 + m, k % 2 ? 'C' : 'P', 3000 + 50 * (k / 2));
                    items.push_back({id, ""});
                }
        }
        LoadPickerProducts(text, false, products);
        names = GroupInstrumentsByProduct(groups, products);
    }
};

const Day& TheDay() {
    static const Day day;
    return day;
}

void BM_MatchLines(benchmark::State& state) {
    const Day& day = TheDay();
    const std::string typed = std::string("ab2").substr(0, static_cast<size_t>(state.range(0)));
    size_t lines = 0;
    for (auto _ : state) lines = PickerMatchLines(typed, day.groups, day.products, day.names).size();
    state.counters["lines"] = static_cast<double>(lines);
    size_t count = 0;
    for (const auto& g : day.groups) count += g.second.size();
    state.counters["instruments"] = static_cast<double>(count);
}
BENCHMARK(BM_MatchLines)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_GroupByProduct(benchmark::State& state) {
    const Day& day = TheDay();
    for (auto _ : state) benchmark::DoNotOptimize(GroupInstrumentsByProduct(day.groups, day.products));
}
BENCHMARK(BM_GroupByProduct)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
