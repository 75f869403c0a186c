// One log line of each writer, as the trading callbacks write them on the CTP threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/win/ModulePath.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/WriteLog.h"

namespace {

// Runs the writers against a program folder in a temporary folder, removed afterwards.
struct TempProgram {
    std::string root;
    TempProgram() {
        char tmpl[] = "/tmp/qm_logbench_XXXXXX";
        if (mkdtemp(tmpl)) {
            root = tmpl;
            qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        }
    }
    ~TempProgram() {
        qm::SetModuleFilePathOverride(nullptr);
        if (!root.empty())
            std::system(("rm -rf '" + root + "'").c_str());
    }
};

void BM_WriteLogLine(benchmark::State& state) {
    TempProgram program;
    CWriteLog log;
    int n = 0;
    for (auto _ : state)
        CWriteLog::WriteLog(&log, "CTraderSpi", 2,
                            "OnRtnOrder:InstrumentID=[%s],OrderRef=[%12d],OrderStatus=[%c],VolumeTraded=[%d]",
                            "rb2405", ++n, '0', 3);
}
BENCHMARK(BM_WriteLogLine);

void BM_FileOprDailyLine(benchmark::State& state) {
    TempProgram program;
    CFileOpr* log = CFileOpr::GetInstance();
    int n = 0;
    for (auto _ : state)
        log->FormatDailyLog("log", "QryQueue", "send query kind=%d ret=%d nRequestID=%d", 1004, 0, ++n);
}
BENCHMARK(BM_FileOprDailyLine);

} // namespace

BENCHMARK_MAIN();
