// The keyed order list under a display: filling 5 000 orders, single-order updates with their
// repaint, and a header sort on a numeric-text column.
// Goals: SetData under 250 ms, one update with its repaint under 50 us, the sort under 20 ms.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "bench/WxBenchMain.h"
#include "tests/widgets/OrderColumns.h"

namespace {

using namespace ordertest;

constexpr int kRows = 5000;

struct Shown {
    wxFrame* frame;
    OrderList* list;
    Shown()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(800, 600));
        list = new OrderList(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, &OrderCell);
        AddOrderColumns(list);
        frame->Show();
        Pump();
    }
    ~Shown()
    {
        frame->Destroy();
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    }
    void Pump()
    {
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
        list->Update();
    }
};

void BM_SetData(benchmark::State& state)
{
    Shown s;
    const auto orders = MakeOrders(kRows);
    for (auto _ : state) {
        s.list->SetData(orders);
        s.list->Update();
    }
    state.counters["rows"] = s.list->GetItemCount();
}
BENCHMARK(BM_SetData)->Unit(benchmark::kMillisecond)->Iterations(5);

// repaint: 1 forces the repaint of the changed cells after every update; 0 leaves it to the loop.
void BM_UpdateOne(benchmark::State& state)
{
    const bool repaint = state.range(0) != 0;
    Shown s;
    auto orders = MakeOrders(kRows);
    s.list->SetData(orders);
    s.Pump();
    int seq = 1000000, i = 0;
    for (auto _ : state) {
        // One or two shown cells change; rows near the top are visible and repaint.
        PlatformStru_OrderInfo& o = orders[i % 20];
        o.UpdateSeq = ++seq;
        o.OrderStatus = o.OrderStatus == '3' ? '1' : '3';
        if (i % 2) o.VolumeTotalOriginal += 1;
        s.list->UpdateOne(o);
        if (repaint) s.list->Update();
        ++i;
    }
    s.Pump();
}
BENCHMARK(BM_UpdateOne)->Arg(0)->Arg(1)->ArgName("repaint")->Unit(benchmark::kMicrosecond);

// What the toolkit alone costs for one small forced repaint of a window that paints nothing.
void BM_ToolkitRepaintFloor(benchmark::State& state)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxPoint(0, 0), wxSize(800, 600));
    wxWindow* w = new wxWindow(frame, wxID_ANY);
    w->Bind(wxEVT_PAINT, [w](wxPaintEvent&) { wxPaintDC dc(w); });
    frame->Show();
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    for (auto _ : state) {
        w->RefreshRect(wxRect(10, 10, 60, 18), false);
        w->Update();
    }
    frame->Destroy();
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}
BENCHMARK(BM_ToolkitRepaintFloor)->Unit(benchmark::kMicrosecond);

void BM_HeaderSortNumericText(benchmark::State& state)
{
    Shown s;
    s.list->SetData(MakeOrders(kRows));
    bool ascending = false;
    for (auto _ : state) {
        s.list->GetMainWindow()->SortLines(3, ascending);  // price: numeric text
        ascending = !ascending;
    }
}
BENCHMARK(BM_HeaderSortNumericText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWxBenchmarks(argc, argv);
}
