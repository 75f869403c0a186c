// Start-up of the built terminal under the display (run it under xvfb-run): from the start of
// the process until its login dialog is mapped, with the shipped data. Goal: median under 0.8 s.
// Counters: the shared libraries mapped then, and whether WebKitGTK is among them (it should
// load only with the first web page).
#include <benchmark/benchmark.h>

#include <fstream>
#include <set>
#include <string>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

namespace {


// The shared libraries the process has mapped.
std::set<std::string> MappedLibraries(pid_t pid) {
    std::set<std::string> libs;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) libs.insert(line.substr(slash));
    }
    return libs;
}

void BM_StartToLoginDialog(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ProgramRun run;
        state.ResumeTiming();
        run.StartTerminal();
        const bool shown = !xdrive::WaitForWindow(kLoginTitle, std::chrono::seconds(30)).IsEmpty();
        state.PauseTiming();
        if (!shown) state.SkipWithError("the login dialog did not appear");
        const std::set<std::string> libs = MappedLibraries(run.TerminalPid());
        state.counters["libraries"] = static_cast<double>(libs.size());
        state.counters["webkit"] = 0;
        for (const std::string& lib : libs)
            if (lib.find("webkit") != std::string::npos) state.counters["webkit"] = 1;
        // ProgramRun's destructor ends the terminal.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToLoginDialog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace
