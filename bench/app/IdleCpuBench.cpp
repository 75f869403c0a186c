// Processor time of the built terminal left alone under the display (run it under xvfb-run),
// against a spawned front, read from /proc over 30 s (QM_IDLE_SECONDS sets another span): the
// login dialog (goal under 0.5 % of a core), the main window with 20 instruments quoted twice a
// second (goal under 2 %), and the main window after the front stopped (goal under 0.5 %). The
// counter cpu_percent is the share of one core; instruments is what the front quotes to the
// terminal while it is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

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

// User and system time of the process and all its threads, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command name, which sits in parentheses and may hold spaces.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Measures the terminal over Measured() and reports its share of one core.
void Measure(benchmark::State& state, ProgramRun& run) {
    const double before = CpuSeconds(run.TerminalPid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Measured());
    const double after = CpuSeconds(run.TerminalPid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.TerminalRunning() || before < 0 || after < 0) {
        state.SkipWithError("the terminal ended while it was measured");
        return;
    }
    state.counters["cpu_percent"] = 100.0 * (after - before) / wall;
}

// The instruments the front quotes to the terminal now, from its log.
size_t QuotedInstruments(const ProgramRun& run) {
    std::set<std::string> quoted;
    std::istringstream log(run.Read("front.err"));
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("] ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 2));
        std::string verb, id;
        words >> verb >> id;
        if (verb == "subscribe") quoted.insert(id);
        if (verb == "unsubscribe") quoted.erase(id);
    }
    return quoted.size();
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

// The first group of the quotation window, the one the main window opens on, made 20 long.
const char kFirstGroupEnd[] = "<Instrument id=\"ru2509\"/>";
const char kFirstGroupTo20[] =
    "<Instrument id=\"ru2509\"/><Instrument id=\"m2509\"/><Instrument id=\"y2509\"/><Instrument id=\"p2509\"/>"
    "<Instrument id=\"i2509\"/><Instrument id=\"c2509\"/><Instrument id=\"jd2509\"/><Instrument id=\"l2509\"/>"
    "<Instrument id=\"pp2509\"/><Instrument id=\"v2509\"/><Instrument id=\"SR509\"/><Instrument id=\"CF509\"/>"
    "<Instrument id=\"TA509\"/><Instrument id=\"MA509\"/>";

// Logs in to the main window with the first group 20 long and waits until the queries that
// follow the login are over (the front has logged none for 3 s); false with the error set.
bool LogInQuoted(benchmark::State& state, ProgramRun& run) {
    run.Edit("InstrumentGroup.xml", kFirstGroupEnd, kFirstGroupTo20);
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    if (!run.StartFront({"--quote-rate", "2"}) || !run.StartTerminal()) {
        state.SkipWithError("the front or the terminal did not start");
        return false;
    }
    if (LogInToMainWindow(run) == 0) {
        state.SkipWithError("the main window did not appear");
        return false;
    }
    std::string seen;
    auto quietSince = std::chrono::steady_clock::now();
    xdrive::WaitUntil(
        [&] {
            const std::string log = run.Read("front.err");
            const auto now = std::chrono::steady_clock::now();
            if (Count(log, "] query ") != Count(seen, "] query ")) quietSince = now;
            seen = log;
            return now - quietSince >= 3s;
        },
        120s);
    return true;
}

void BM_MainWindowQuotedIdle(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        if (!LogInQuoted(state, run)) return;
        state.counters["instruments"] = static_cast<double>(QuotedInstruments(run));
        Measure(state, run);
    }
}
BENCHMARK(BM_MainWindowQuotedIdle)->Unit(benchmark::kSecond)->Iterations(1);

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
BENCHMARK(BM_MainWindowFrontStoppedIdle)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
