// Processor time of the built terminal left alone under the display (run it under xvfb-run),
// against a spawned front, read from /proc over 30 s (QM_IDLE_SECONDS sets another span): the
// login dialog (goal under 0.5 % of a core); the main window with quotes at the front's own rate
// of two rounds a second (goal under 2 %); the same with the front paused by SIGSTOP, its links
// open and nothing arriving (goal under 0.5 %); and after the front ended (goal under 0.5 %).
// The main-window cases run with the shipped groups (36 instruments; /shipped:1) and with the
// first group made 20 long (/shipped:0). The counter cpu_percent is the share of one core;
// wakeups_per_s the times a second its threads woke from a wait (on a loaded virtual machine a
// wake-up can cost a millisecond of processor time); instruments is what the front quotes to
// the terminal while it is measured. Five runs: --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "bench/app/QuotedRun.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

namespace {

using namespace std::chrono_literals;

std::chrono::seconds Measured() {
    const char* span = std::getenv("QM_IDLE_SECONDS");
    const int seconds = span ? std::atoi(span) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 30);
}

// Measures the terminal over Measured() and reports its share of one core.
void Measure(benchmark::State& state, ProgramRun& run) {
    const double before = qmbench::CpuSeconds(run.TerminalPid());
    const long wakesBefore = qmbench::Wakeups(run.TerminalPid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Measured());
    const double after = qmbench::CpuSeconds(run.TerminalPid());
    const long wakesAfter = qmbench::Wakeups(run.TerminalPid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.TerminalRunning() || before < 0 || after < 0) {
        state.SkipWithError("the terminal ended while it was measured");
        return;
    }
    state.counters["cpu_percent"] = 100.0 * (after - before) / wall;
    state.counters["wakeups_per_s"] = static_cast<double>(wakesAfter - wakesBefore) / wall;
}

void BM_LoginDialogIdle(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        if (!run.StartFront() || !run.StartTerminal()) {
            state.SkipWithError("the front or the terminal did not start");
            return;
        }
        const wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 30s);
        if (dlg.IsEmpty() || xdrive::WaitForWindow(kKeyboardTitle, 30s).IsEmpty()) {
            state.SkipWithError("the login dialog did not appear");
            return;
        }
        xdrive::WaitScreenStable(dlg, 300ms, 10s);
        Measure(state, run);
    }
}
BENCHMARK(BM_LoginDialogIdle)->Unit(benchmark::kSecond)->Iterations(1);

// Logs in with the groups the benchmark's argument names; false with the error set.
bool LogInQuoted(benchmark::State& state, ProgramRun& run) {
    qmbench::QuotedSetup setup;
    setup.twentyInFirstGroup = state.range(0) == 0;
    const std::string error = qmbench::LogInQuoted(run, setup);
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
}

void BM_MainWindowQuotedIdle(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        if (!LogInQuoted(state, run)) return;
        state.counters["instruments"] = static_cast<double>(qmbench::QuotedInstruments(run));
        Measure(state, run);
    }
}
BENCHMARK(BM_MainWindowQuotedIdle)->Unit(benchmark::kSecond)->Iterations(1)->ArgName("shipped")->Arg(0)->Arg(1);

// The front paused (SIGSTOP) with its links open: nothing arrives. Measured 2 s after the pause,
// so that what was under way has been handled; the front goes on afterwards.
void BM_MainWindowFrontPausedIdle(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        if (!LogInQuoted(state, run)) return;
        state.counters["instruments"] = static_cast<double>(qmbench::QuotedInstruments(run));
        ::kill(run.FrontPid(), SIGSTOP);
        std::this_thread::sleep_for(2s);
        Measure(state, run);
        ::kill(run.FrontPid(), SIGCONT);
    }
}
BENCHMARK(BM_MainWindowFrontPausedIdle)->Unit(benchmark::kSecond)->Iterations(1)->ArgName("shipped")->Arg(0)->Arg(1);

// The same main window with no data at all: the front is stopped and the terminal left alone
// for 5 s before it is measured (its reconnect attempts and any prompt included).
void BM_MainWindowFrontStoppedIdle(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        if (!LogInQuoted(state, run)) return;
        run.StopFront();
        std::this_thread::sleep_for(5s);
        Measure(state, run);
    }
}
BENCHMARK(BM_MainWindowFrontStoppedIdle)->Unit(benchmark::kSecond)->Iterations(1)->ArgName("shipped")->Arg(0)->Arg(1);

} // namespace
