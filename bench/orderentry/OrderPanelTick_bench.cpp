// The order entry's one-second tick: the quote copy, the five-level list's change check, the
// live information with 500 working orders of the account, and 20 pending cancel-then-send
// lists counted down; and the cancel list built over 10 000 orders. Goal: a tick under 2 ms.
//
// Run by hand: xvfb-run -a build/bench/bench_order_panel_tick
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <wx/app.h>
#include <wx/timer.h>

#include "BenchService.h"
#include "shared/RecordFill.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/PlatformStru.h"

namespace {

// The bench service with working orders of rb2510, half of them closes of the long side.
class OrdersService : public BenchService {
public:
    OrdersService(int orders) : BenchService(2000)
    {
        for (int i = 0; i < orders; ++i) {
            PlatformStru_OrderInfo o;
            qm::stru::ZeroFill(o);
            std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "%12d", i + 1);
            std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "%s", i % 3 ? "rb2510" : "cu2510");
            std::snprintf(o.InvestorID, sizeof o.InvestorID, "880001");
            o.Direction = i % 2 ? '1' : '0';
            o.CombOffsetFlag[0] = i % 4 < 2 ? '1' : '0';
            o.OrderStatus = '3';
            o.ContingentCondition = '1';
            o.VolumeTotalOriginal = 1;
            all.push_back(o);
        }
        ids.insert("rb2510");
        exchange["rb2510"] = "SHFE";
    }
    std::vector<PlatformStru_OrderInfo> all;
    int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) override
    {
        out = all;
        return (int)out.size();
    }
    int GetAvailable(double& out) override
    {
        out = 1e6;
        return 0;
    }
};

void BM_Tick(benchmark::State& state)
{
    OrdersService svc(500);
    BenchWindow win;
    win.panel->SetInstrumentID("rb2510");
    wxTheApp->ProcessPendingEvents();
    wxTimer timer(win.panel, 31207);
    for (auto _ : state) {
        state.PauseTiming();
        // 20 lists that stay pending through the tick (their countdown is refilled).
        for (auto& entry : win.panel->m_pendingLists) entry.second = 3;
        while (win.panel->m_pendingLists.size() < 20) win.panel->m_pendingLists[new OrderList] = 3;
        state.ResumeTiming();
        wxTimerEvent tick(timer);
        win.panel->GetEventHandler()->ProcessEvent(tick);
    }
    for (auto& entry : win.panel->m_pendingLists) DeleteOrderList(entry.first);
    win.panel->m_pendingLists.clear();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_BuildCloseCancelList(benchmark::State& state)
{
    OrdersService svc(10000);
    auto* list = new OrderList;
    for (auto _ : state) {
        std::string text;
        list->cancelCount = 0;
        BuildCloseCancelList(text, list, "rb2510", 0);
        benchmark::DoNotOptimize(list->cancelCount);
    }
    DeleteOrderList(list);
}
BENCHMARK(BM_BuildCloseCancelList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunWxBenchmarks(argc, argv); }
