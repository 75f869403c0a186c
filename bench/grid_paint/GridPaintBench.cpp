// Grid repaints under Xvfb: the ladder shape (9 columns, 30 rows) and a board of 400 rows by
// 17 columns, each with one cell changed and repainted per update, and a full repaint of what
// the window shows. Median and maximum per repaint are reported as counters (ms).
// Goals: the ladder's full repaint under 2 ms, the board's visible part under 8 ms.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "bench/WxBenchMain.h"
#include "strikegrid/grid/GridCtrl.h"
#include "strikegrid/grid/GridDraw.h"

namespace {

struct Shape {
    int rows, cols, fixedRows, fixedCols, width, height;
};
const Shape kLadder{30, 9, 1, 0, 620, 560};
const Shape kBoard{400, 17, 1, 0, 1200, 700};

void Report(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

// kind 0: one cell changed and repainted; kind 1: the whole window repainted.
void Repaint(benchmark::State& state, const Shape& shape, int kind)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(shape.width, shape.height));
    auto* grid = new CGridCtrl(frame, 4003, wxPoint(0, 0), frame->GetClientSize(), shape.rows, shape.cols,
                               shape.fixedRows, shape.fixedCols);
    frame->Show();
    for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.cols; ++c) grid->SetCellText(r, c, wxString::Format("%d.%02d", 3000 + r, c));
    grid->UpdateScrollBars();
    wxTheApp->Yield(true);
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const int row = shape.fixedRows + (n % std::max(1, std::min(20, shape.rows - shape.fixedRows)));
        const int col = n % shape.cols;
        ++n;
        const auto start = std::chrono::steady_clock::now();
        {
            // As the paint event draws: into an off-screen bitmap, then onto the window.
            wxRect clip(wxPoint(0, 0), grid->GetClientSize());
            if (kind == 0) {
                grid->SetCellText(row, col, wxString::Format("%d", 4000 + n));
                GridRect r;
                grid->GetCellRect(row, col, &r);
                clip = wxRect(r.left, r.top, r.right - r.left + 2, r.bottom - r.top + 2);
            }
            wxClientDC window(grid);
            wxBufferedDC dc(&window, grid->GetClientSize());
            grid->OnDraw(dc, clip);
        }
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    Report(state, ms);
    frame->Destroy();
    wxTheApp->Yield(true);
}

void BM_LadderOneCell(benchmark::State& s) { Repaint(s, kLadder, 0); }
void BM_LadderFull(benchmark::State& s) { Repaint(s, kLadder, 1); }
void BM_BoardOneCell(benchmark::State& s) { Repaint(s, kBoard, 0); }
void BM_BoardVisible(benchmark::State& s) { Repaint(s, kBoard, 1); }
BENCHMARK(BM_LadderOneCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LadderFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardOneCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardVisible)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWxBenchmarks(argc, argv);
}
