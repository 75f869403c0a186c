// The local order engine: one quote through its quote handler with 1 000 active condition
// orders and 500 trailing PL details over 200 instruments, with its log lines and without;
// saving and loading a day's file of 10 000 records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include <wx/app.h>
#include <wx/init.h>

#include "platform/win/ModulePath.h"
#include "terminal/localorder/LocalOrderService.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/BusinessData.h"

namespace {

// Orders and details are handed out by index modulo this count, so each instrument carries five of
// the 1 000 orders; rb0000 to rb0099 carry three of the 500 details and the others two.
const int kInstruments = 200;

// Pads to four digits, so 7 gives "rb0007"; with the terminator that is seven of the 16 bytes.
std::string InstrumentOf(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "rb%04d", i);
    return id;
}

// The using-declarations make these inherited members public, so the benchmarks can fill the
// tables directly and call the quote handler without an event loop.
class Engine : public CLocalOrderService {
public:
    using CLocalOrderService::m_mapBatchOrder;
    using CLocalOrderService::m_mapConditionOrder;
    using CLocalOrderService::m_mapParkedOrder;
    using CLocalOrderService::m_mapPLDetailOrder;
    using CLocalOrderService::m_mapPLOrder;
    using CLocalOrderService::OnRtnDepthMarketData;
};

// The program's folder (logs, "userdata") in a fresh temporary folder.
const std::string& ProgramDir() {
    // The initialiser runs once, on the first call. The engine builders call ProgramDir() before
    // they construct anything, so the path override is in place by then.
    static const std::string dir = [] {
        char tmpl[] = "/tmp/qm_localorders_bench_XXXXXX";
        const char* made = mkdtemp(tmpl);
        std::string d = made ? made : "/tmp";
        qm::SetModuleFilePathOverride((d + "/Quillmarsh").c_str());
        return d;
    }();
    return dir;
}

// Built on the first call and shared by both quote benchmarks, which fetch it before their timed
// loop. Whatever the quotes change in it carries over to the next run.
Engine& QuoteEngine() {
    static Engine* engine = [] {
        ProgramDir();
        Engine* e = new Engine();
        CCritSecGuard guard(e->GetMutex());
        for (int i = 0; i < 1000; ++i) {
            LocalConditionOrder c;
            std::memset(&c, 0, sizeof c);
            c.QMID = i + 1;
            c.nStatus = 1;
            const std::string id = InstrumentOf(i % kInstruments);
            std::strcpy(c.InstrumentID, id.c_str());
            std::strcpy(c.orderSrc.InstrumentID, id.c_str());
            c.orderSrc.nVolume = 1;
            // Cycles through 1, 2 and 3. As 200 is not a multiple of 3, each instrument gets all
            // three: for rb0000, i = 0, 200, 400, 600, 800 gives 1, 3, 2, 1, 3.
            c.nPriceType = 1 + i % 3;
            c.nConditionType = 2;
            c.fConditionPrice = 1e9; // never met
            e->m_mapConditionOrder[c.QMID] = c;
        }
        // Trailing details selling out of longs; their stop-loss legs are the first 500 orders.
        for (int i = 0; i < 500; ++i) {
            LocalPLDetail d;
            std::memset(&d, 0, sizeof d);
            d.QMID = i + 1;
            d.nStatus = 1;
            const std::string id = InstrumentOf(i % kInstruments);
            std::strcpy(d.InstrumentID, id.c_str());
            std::strcpy(d.orderSrc.InstrumentID, id.c_str());
            d.orderSrc.nVolume = 1;
            d.plparam.bDynamicStopLose = 1;
            d.plparam.bDoStopLose = 1;
            d.plparam.fStopLoseOffset = 5;
            d.plparam.nOrderPriceMode = 2;
            // Equals the first LastPrice that RunQuotes sends, so the first 200 quotes bring no
            // higher one; n = 200 is the first at 3001.
            d.fExtremePrice = 3000;
            // Detail and order refer to each other by the same id, 1 to 500. Both loops derive the
            // instrument from i % kInstruments, so a pair also shares its instrument; keep the two
            // formulas alike.
            d.refLose.QMID = i + 1;
            e->m_mapPLDetailOrder[d.QMID] = d;
            e->m_mapConditionOrder[i + 1].bIsPLLeg = 1;
            e->m_mapConditionOrder[i + 1].nPLDetailNum = d.QMID;
        }
        return e;
    }();
    return *engine;
}

void RunQuotes(benchmark::State& state, bool logLines) {
    Engine& engine = QuoteEngine();
    CLocalOrderService::SetLogLines(logLines);
    using Package = BusinessQuotPackage<PlatformStru_DepthMarketData>;
    Package pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    pkg.Head.BID = BID_RtnDepthMarketData;
    pkg.Head.Size = sizeof pkg;
    // Restarts at 0 on each call, so prices go back to 3000 while the shared engine keeps its
    // state.
    int n = 0;
    for (auto _ : state) {
        const std::string id = InstrumentOf(n % kInstruments);
        std::strcpy(pkg.Record.InstrumentID, id.c_str());
        // Rising prices move the trailing stops now and then.
        pkg.Record.LastPrice = 3000 + n / kInstruments;
        pkg.Record.BidPrice1 = pkg.Record.LastPrice - 1;
        pkg.Record.AskPrice1 = pkg.Record.LastPrice + 1;
        ++n;
        // The event stores only the pointer and does not own the buffer, and this loop does not
        // delete it, so each quote gets its own heap copy. The allocation and copy count towards
        // the measured time.
        char* copy = new char[sizeof pkg];
        std::memcpy(copy, &pkg, sizeof pkg);
        wxCommandEvent evt(wxEVT_LOCALORDER_DEPTHMARKET, -1);
        evt.SetClientData(copy);
        // A direct call: the handler runs on this thread and the event queue is not part of the
        // figure.
        engine.OnRtnDepthMarketData(evt);
    }
    CLocalOrderService::SetLogLines(true);
}

void BM_QuoteWithLogLines(benchmark::State& state) { RunQuotes(state, true); }
void BM_QuoteWithoutLogLines(benchmark::State& state) { RunQuotes(state, false); }

// 2 000 records of each of the five tables.
Engine& FileEngine() {
    static Engine* engine = [] {
        ProgramDir();
        Engine* e = new Engine();
        e->SetUserAndTradingDay("880001", 20250612);
        CCritSecGuard guard(e->GetMutex());
        for (int i = 1; i <= 2000; ++i) {
            // Zeroes a record of the table's own type, sets its id, then lets the callback fill in
            // the rest. decay_t is needed because decltype(table) is a reference, which has no
            // mapped_type.
            auto add = [i](auto& table, auto&& set) {
                typename std::decay_t<decltype(table)>::mapped_type r;
                std::memset(static_cast<void*>(&r), 0, sizeof r);
                r.QMID = i;
                set(r);
                table[i] = r;
            };
            auto ofTheDay = [](auto& r) { r.nTradingDay = 20250612; };
            add(e->m_mapParkedOrder, ofTheDay);
            add(e->m_mapConditionOrder, ofTheDay);
            add(e->m_mapPLOrder, ofTheDay);
            add(e->m_mapPLDetailOrder, ofTheDay);
            // Batch records get no trading day and stay zero apart from QMID.
            add(e->m_mapBatchOrder, [](LocalBatchOrder&) {});
        }
        return e;
    }();
    return *engine;
}

void BM_Save10000(benchmark::State& state) {
    Engine& engine = FileEngine();
    CLocalOrderService::SetLogLines(false);
    for (auto _ : state) {
        CCritSecGuard guard(engine.GetMutex());
        if (engine.SaveDataFile() != 1)
            state.SkipWithError("save failed");
    }
    CLocalOrderService::SetLogLines(true);
}

void BM_Load10000(benchmark::State& state) {
    Engine& saved = FileEngine();
    {
        CCritSecGuard guard(saved.GetMutex());
        // Writes the file here so that loading also works when this benchmark is run alone through
        // a filter. The inner block releases the lock before the timed loop.
        saved.SaveDataFile();
    }
    CLocalOrderService::SetLogLines(false);
    for (auto _ : state) {
        // A new engine each round keeps earlier records out of the count check; its construction
        // and destruction are timed too. The guard is declared after it and so unlocks before the
        // engine is destroyed.
        Engine fresh;
        // User and day must match those in FileEngine(), which the saved file was written under.
        fresh.SetUserAndTradingDay("880001", 20250612);
        CCritSecGuard guard(fresh.GetMutex());
        if (fresh.LoadDataFile() != 1 || fresh.ConditionOrders().size() != 2000)
            state.SkipWithError("load failed");
    }
    CLocalOrderService::SetLogLines(true);
}

} // namespace

BENCHMARK(BM_QuoteWithLogLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteWithoutLogLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + ProgramDir() + "'").c_str());
    return 0;
}
