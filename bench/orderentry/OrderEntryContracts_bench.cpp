// The order entry over a generated day of 20 000 contracts: one keystroke in the contract field
// (its change notice, the panel's contract change with the contract-set copy it makes) and
// one send in mode 2 up to the service call. Goal: a keystroke under 10 ms.
//
// Run by hand: xvfb-run -a build/bench/bench_order_entry_contracts
#include <benchmark/benchmark.h>

#include <cstring>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "BenchService.h"
#include "terminal/orderentry/OrderInputPanel.h"

namespace {

void BM_ContractKeystroke(benchmark::State& state)
{
    BenchService svc(20000);
    BenchWindow win;
    auto* field = static_cast<wxTextCtrl*>(win.panel->InputPanel()->FindWindow(ID_OIP_CONTRACT));
    field->ChangeValue("cu250");
    for (auto _ : state) {
        field->WriteText("1");  // cu2501: a known contract
        state.PauseTiming();
        field->ChangeValue("cu250");
        field->SetInsertionPointEnd();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContractKeystroke)->Unit(benchmark::kMillisecond);

void BM_InsertOrderMode2(benchmark::State& state)
{
    BenchService svc(20000);
    BenchWindow win;
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    SetRecordContract(r, "cu2501");
    SetRecordAccount(r, "880001");
    r.buy = 1;
    r.volume = 1;
    r.price = 3500;
    r.kind = 1;
    for (auto _ : state) {
        int sent = 0;
        win.panel->InsertOrder(r, sent, win.panel, 2, ConfirmContext());
    }
    state.counters["sent"] = (double)svc.sent;
}
BENCHMARK(BM_InsertOrderMode2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunWxBenchmarks(argc, argv); }
