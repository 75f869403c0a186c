// The keyed order list under a display: filling 5 000 orders, single-order updates with their
// repaint, and a header sort on a numeric-text column.
// Goals: SetData under 250 ms, one update with its repaint at most 2x the toolkit's own list
// repainting one row (measured beside it in the same run), the sort under 20 ms.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/WxBenchMain.h"
#include "tests/widgets/OrderColumns.h"

namespace {

using namespace ordertest;

constexpr int kRows = 5000;

struct Shown {
    wxFrame* frame;
    OrderList* list;
    explicit Shown(const wxPoint& at = wxPoint(0, 0))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", at, wxSize(620, 600));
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

// The same orders in the toolkit's own report list, same columns and texts.
struct ToolkitList {
    wxFrame* frame;
    wxListCtrl* list;
    explicit ToolkitList(const std::vector<PlatformStru_OrderInfo>& orders, const wxPoint& at)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "toolkit", at, wxSize(620, 600));
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VRULES);
        const char* heads[] = {"", "Instrument", "Dir", "Price", "Volume", "Status", "Ref"};
        const int widths[] = {40, 90, 50, 80, 80, 60, 120};
        for (int c = 0; c < kColumnCount; ++c)
            list->AppendColumn(heads[c], c == 3 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, widths[c]);
        for (size_t r = 0; r < orders.size(); ++r) {
            list->InsertItem((long)r, "");
            for (int c = 1; c < kColumnCount; ++c) list->SetItem((long)r, c, Text(orders[r], c + 1));
        }
        frame->Show();
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
        list->Update();
    }
    ~ToolkitList()
    {
        frame->Destroy();
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    }
    // The text of column id (its index is id - 1).
    static wxString Text(const PlatformStru_OrderInfo& o, int id)
    {
        wxExtListItem item;
        return OrderCell(&o, &o, 0, id, id - 1, 0, true, &item) ? item.m_text : wxString();
    }
};

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One order update with its repaint, beside the toolkit's own list setting the same cells of the
// same row and repainting it; the two alternate, each in a window of its own beside the other.
void BM_UpdateOneBesideToolkit(benchmark::State& state)
{
    Shown s(wxPoint(0, 0));
    auto orders = MakeOrders(kRows);
    s.list->SetData(orders);
    s.Pump();
    ToolkitList floor(orders, wxPoint(640, 0));
    std::vector<double> ours, toolkit;
    int seq = 1000000, i = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const int row = i % 20;
        PlatformStru_OrderInfo& o = orders[row];
        o.UpdateSeq = ++seq;
        o.OrderStatus = o.OrderStatus == '3' ? '1' : '3';
        if (i % 2) o.VolumeTotalOriginal += 1;
        const auto t0 = Clock::now();
        s.list->UpdateOne(o);
        s.list->Update();
        const auto t1 = Clock::now();
        floor.list->SetItem(row, kStatus - 1, ToolkitList::Text(o, kStatus));
        if (i % 2) floor.list->SetItem(row, kVolume - 1, ToolkitList::Text(o, kVolume));
        floor.list->Update();
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        toolkit.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++i;
    }
    const double a = Median(ours), b = Median(toolkit);
    state.counters["ours_us_med"] = a;
    state.counters["toolkit_us_med"] = b;
    state.counters["ratio_med"] = b > 0 ? a / b : 0;
    std::printf("one update with its repaint %.1f us, the toolkit's list %.1f us (medians of %zu): ratio %.2f "
                "(goal <= 2)\n",
                a, b, ours.size(), b > 0 ? a / b : 0);
}
BENCHMARK(BM_UpdateOneBesideToolkit)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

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
