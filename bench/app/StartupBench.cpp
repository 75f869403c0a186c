// Start-up of the built terminal under the display (run it under xvfb-run): from the start of
// the process until its login dialog is mapped, with the shipped data. Goal: median under 1 s.
#include <benchmark/benchmark.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/XDriver.h"

namespace {

const std::string kLoginTitle = "\xE7\x94\xA8\xE6\x88\xB7\xE7\x99\xBB\xE5\xBD\x95";  // 用户登录

void BM_StartToLoginDialog(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ProgramRun run;
        state.ResumeTiming();
        run.StartTerminal();
        const bool shown = !xdrive::WaitForWindow(kLoginTitle, std::chrono::seconds(30)).IsEmpty();
        state.PauseTiming();
        if (!shown) state.SkipWithError("the login dialog did not appear");
        // ProgramRun's destructor ends the terminal.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToLoginDialog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace
