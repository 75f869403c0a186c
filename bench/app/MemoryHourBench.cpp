// Resident memory of the built terminal logged in to the shipped demo (its groups, the front's
// rate of two rounds of quotes a second), left alone under the display (run it under xvfb-run)
// for an hour: one line a minute on standard error with the resident size and its parts (main
// heap, other anonymous memory, mapped files). QM_MEMORY_MINUTES sets a shorter or longer run.
// Goal: the size at the end within 10 % of the size after the first ten minutes. Counters (MiB):
// rss_start (at the first minute), rss_ref (after ten minutes, or at the first minute of a run
// of ten minutes or less), rss_end, and growth_percent from rss_ref to rss_end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/app/QuotedRun.h"

namespace {

int Minutes() {
    const char* span = std::getenv("QM_MEMORY_MINUTES");
    const int minutes = span ? std::atoi(span) : 0;
    return minutes > 0 ? minutes : 60;
}

double MiB(long kb) { return static_cast<double>(kb) / 1024.0; }

void BM_ShippedDemoResidentOverTime(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        const std::string error = qmbench::LogInQuoted(run, {});
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        const int minutes = Minutes();
        const int refMinute = minutes > 10 ? 10 : 1;
        std::fprintf(stderr, "instruments quoted: %zu\n", qmbench::QuotedInstruments(run));
        double start = 0, ref = 0, end = 0;
        const auto begin = std::chrono::steady_clock::now();
        for (int m = 1; m <= minutes; ++m) {
            std::this_thread::sleep_until(begin + std::chrono::minutes(m));
            if (!run.TerminalRunning()) {
                state.SkipWithError("the terminal ended while it was measured");
                return;
            }
            const qmbench::Resident r = qmbench::ResidentOf(run.TerminalPid());
            std::fprintf(stderr, "minute %3d: resident %7.1f MiB (heap %6.1f, other anonymous %6.1f, files %6.1f)\n", m,
                         MiB(r.total), MiB(r.heap), MiB(r.anon), MiB(r.file));
            if (m == 1) start = MiB(r.total);
            if (m == refMinute) ref = MiB(r.total);
            end = MiB(r.total);
        }
        state.counters["rss_start"] = start;
        state.counters["rss_ref"] = ref;
        state.counters["rss_end"] = end;
        state.counters["growth_percent"] = ref > 0 ? 100.0 * (end - ref) / ref : 0;
    }
}
BENCHMARK(BM_ShippedDemoResidentOverTime)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
