// Order and trade returns of 20 accounts through the order entry's data-center callbacks to
// its GUI handler, in bursts of 2 000 (a second's worth). Reported: the callback per package
// (goal under 5 us) and the GUI thread's handling of a burst.
//
// Run by hand: xvfb-run -a build/bench/bench_order_panel_packages
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <wx/app.h>

#include "BenchService.h"
#include "terminal/trading/BusinessData.h"

namespace {

std::vector<std::vector<char>> Packages()
{
    std::vector<std::vector<char>> out;
    for (int account = 0; account < 20; ++account)
        for (int bid : {8, 9}) {
            std::vector<char> p(1000, 0);
            BusinessHead head{bid, account, bid == 8 ? 936 : 416};
            std::memcpy(p.data(), &head, sizeof head);
            out.push_back(std::move(p));
        }
    return out;
}

void BM_CallbackBurst(benchmark::State& state)
{
    BenchService svc(2000);
    BenchWindow win;
    std::vector<std::vector<char>> packages = Packages();
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            std::vector<char>& p = packages[i % packages.size()];
            if (p[0] == 9) OrderInsertPanel::OnTradePackage(8101, p.data());
            else OrderInsertPanel::OnOrderPackage(8101, p.data());
        }
        state.PauseTiming();
        wxTheApp->ProcessPendingEvents();
        state.ResumeTiming();
    }
    state.counters["per_package_us"] =
        benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CallbackBurst)->Unit(benchmark::kMillisecond);

void BM_GuiHandlingOfABurst(benchmark::State& state)
{
    BenchService svc(2000);
    BenchWindow win;
    std::vector<std::vector<char>> packages = Packages();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 2000; ++i) OrderInsertPanel::OnOrderPackage(8101, packages[(2 * i) % packages.size()].data());
        state.ResumeTiming();
        wxTheApp->ProcessPendingEvents();
    }
}
BENCHMARK(BM_GuiHandlingOfABurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWxBenchmarks(argc, argv); }
