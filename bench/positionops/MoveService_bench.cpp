// The move service's handlers with 1 000 finished tasks and one running task in its tables:
// a burst of 10 000 order packages (and of trade packages) from the callback through the copy,
// the posted event and the handler; and one tick. Time per package.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>

#include "tests/positionops/MoveServiceTestUtil.h"

using namespace movetest;

namespace {

// Feeds the move service as its data source would: packages go into the static callbacks, and
// Drain then lets the posted events reach the handlers, while the tick is called directly. The
// benchmarks share one service, which Service() builds on first use and which keeps its tables
// from one benchmark to the next. That first use falls inside the benchmark run, so main has to
// set up wx and the shared data store beforehand.
const int kBurst = 10000;

class BenchApp : public wxAppConsole {
public:
    bool OnInit() override { return true; }
};

// The service is given this object's address and lives until the program ends, so the port is a
// global too.
FakePort g_Port;

CMovePositionServiceThread* Service() {
    static CMovePositionServiceThread* svc = [] {
        CMovePositionServiceThread::SetPort(&g_Port);
        g_Port.SetQuote("rb2510", 3500, 3499, 3501, 3700, 3300);
        g_Port.SetQuote("rb2601", 3520, 3519, 3521, 3720, 3320);
        g_Port.ownSysIds = {"     900001"};
        CMovePositionServiceThread* s = CMovePositionServiceThread::GetInstance();
        // Held while the tables are filled, and released when the lambda returns, before a
        // benchmark sends its first package.
        CMovePositionLock lock(s);
        MoveSpec spec;
        for (int i = 0; i < 1000; ++i) {
            MovePositionTask t = MakeMove(spec, nullptr);
            const int id = s->AddMoveTask(t);
            s->StartTask(id);
            // Stopping each task right after its start leaves it in the tables as a finished one;
            // the task added after the loop is the only one left running.
            s->StopTask(id);
        }
        MovePositionTask running = MakeMove(spec, nullptr);
        s->StartTask(s->AddMoveTask(running));
        return s;
    }();
    return svc;
}

void BM_OrderBurst(benchmark::State& state) {
    Service();
    RtnOrderPackage p;
    std::memset(&p.Head, 0, sizeof p.Head);
    p.Head.BID = BID_RtnOrder;
    p.Head.Size = sizeof p;
    Put(p.Record.InstrumentID, "rb2510");
    // The same padded text as in ownSysIds above, spaces included.
    Put(p.Record.OrderSysID, "     900001");
    p.Record.RequestID = 77;  // no leg's
    p.Record.OrderStatus = '3';
    p.Record.FrontID = 1;
    p.Record.SessionID = 7;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            CMovePositionServiceThread::OrderCallBackFunc(8127, reinterpret_cast<char*>(&p));
        // Inside the timed loop, so that the handlers' work counts and no events pile up from one
        // burst to the next.
        Drain();
    }
    // Counts packages, not bursts: 3 iterations are 30000 items.
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_OrderBurst)->Unit(benchmark::kMillisecond);

void BM_TradeBurst(benchmark::State& state) {
    Service();
    RtnTradePackage p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.Head.BID = BID_RtnTrade;
    p.Head.Size = sizeof p;
    Put(p.Record.OrderSysID, "     900001");
    Put(p.Record.TradeID, "1");
    p.Record.Volume = 1;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            CMovePositionServiceThread::TradeCallBackFunc(8127, reinterpret_cast<char*>(&p));
        Drain();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_TradeBurst)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
    CMovePositionServiceThread* svc = Service();
    for (auto _ : state)
        svc->OnTimer();
    // Runs after timing, so that whatever the ticks posted is neither measured here nor left for a
    // later benchmark.
    Drain();
}
BENCHMARK(BM_Tick);

}  // namespace

int main(int argc, char** argv) {
    // Has to precede wxInitialize, which otherwise creates a default application object. wx owns
    // the object and deletes it in wxUninitialize.
    wxApp::SetInstance(new BenchApp);
    if (!wxInitialize())
        return 1;
    InitShareDataStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseShareDataStore();
    wxUninitialize();
    return 0;
}
