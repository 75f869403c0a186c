// The order parameter page (126) over a generated day of 20 000 instruments on one exchange and
// 200 per-product items: building the page, and one sort by a column.
// Goal: construction under 300 ms, sort under 50 ms. Needs a display: run under xvfb-run.
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "bench/WxBenchMain.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/dialogs/OrderParamPage.h"

namespace {

// Every id is different: the two letters repeat after 676 steps and the digits after 1000, so a
// combination returns only after 169000. For example, i = 700 gives "ya2700".
std::vector<ExchangeInstruments> Day() {
    std::vector<ExchangeInstruments> day(1);
    day[0].name = "SHFE";
    for (int i = 0; i < 20000; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "%c%c%04d", 'a' + i % 26, 'a' + i / 26 % 26, 2000 + i % 1000);
        day[0].instruments.push_back({id, ""});
    }
    return day;
}

// Replaces the configuration's items instead of adding to them, so both benchmarks run over the
// same 200 in one process. Without a configuration or a list it changes nothing.
void WithItems() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<VarietyInfoItem>* items = cfg ? cfg->GetVarietyInfoList() : nullptr;
    if (!items) return;
    items->clear();
    const std::vector<ExchangeInstruments> day = Day();
    for (int i = 0; i < 200; ++i) {
        VarietyInfoItem item{};
        item.Volume = i % 9 + 1;
        // Step 97 spreads the items over the day and stays inside it: the last index is 199 * 97 =
        // 19303. The copy stops one byte short, so the zeroed item keeps its terminator.
        std::strncpy(item.Name, day[0].instruments[i * 97].id.c_str(), sizeof item.Name - 1);
        std::snprintf(item.profit, sizeof item.profit, "%d", i);
        items->push_back(item);
    }
}

void BM_BuildPage(benchmark::State& state) {
    static const std::vector<ExchangeInstruments> day = Day();
    // The lambda needs no capture because day is static, and it returns a copy of the day at each
    // call.
    SetExchangeInstrumentsSource([] { return day; });
    WithItems();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 600));
    for (auto _ : state) {
        auto* page = new J_WeiTuoCanShuDlg(frame, wxSize(880, 560));
        // Destruction stays out of the measured time, and doing it every round keeps pages from
        // piling up in the frame.
        state.PauseTiming();
        page->Destroy();
        state.ResumeTiming();
    }
    frame->Destroy();
    SetExchangeInstrumentsSource(nullptr);
}
BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortColumn(benchmark::State& state) {
    static const std::vector<ExchangeInstruments> day = Day();
    SetExchangeInstrumentsSource([] { return day; });
    WithItems();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 600));
    auto* page = new J_WeiTuoCanShuDlg(frame, wxSize(880, 560));
    bool ascending = true;
    for (auto _ : state) {
        // The direction flips after each sort, so no round asks for the order just produced.
        page->SortByColumn(1, ascending);
        ascending = !ascending;
    }
    frame->Destroy();
    SetExchangeInstrumentsSource(nullptr);
}
BENCHMARK(BM_SortColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return RunWxBenchmarks(argc, argv); }
