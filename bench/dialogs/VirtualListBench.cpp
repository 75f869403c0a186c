// The contract query dialog over 20 000 records: the texts of one screen of cells (the rows a
// list of its height shows, every column), screen after screen as a scroll goes down.
// Goal: under 2 ms per screen of cells.
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "terminal/dialogs/QueryDialogs.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

constexpr int kRecords = 20000;

class Contracts : public CServiceProxy {
public:
    Contracts() : CServiceProxy("bench", 0, 1, 0) {}
    // Generates the records in memory in place of a real query. Each is zeroed first, so fields
    // not set here read as zero or empty text. Text1 repeats after 10000 records, while Text2
    // stays unique.
    int GetContracts(std::vector<QueryContractRecord>& out) override {
        out.resize(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            QueryContractRecord& r = out[i];
            std::memset(&r, 0, sizeof r);
            std::snprintf(r.Text1, sizeof r.Text1, "rb%04d", i % 10000);
            std::snprintf(r.Text2, sizeof r.Text2, "contract %d", i);
            std::snprintf(r.Text3, sizeof r.Text3, "SHFE");
            r.Int1 = 2025;
            r.Int2 = i % 12 + 1;
            // The remainder keeps the value within 0 to 127, the non-negative range of int8_t.
            r.Number = static_cast<int8_t>(i % 128);
            r.Char1 = '1';
        }
        return kRecords;
    }
};

void BM_ContractScreenOfCells(benchmark::State& state) {
    Contracts svr;
    auto* dlg = new CQueryContractDlg(nullptr, &svr);
    // Falls back to 12 rows when the list reports no visible rows, since zero would leave the loop
    // below without any cell to read.
    const long perScreen = dlg->List()->GetCountPerPage() > 0 ? dlg->List()->GetCountPerPage() : 12;
    long top = 0;
    size_t chars = 0;
    for (auto _ : state) {
        for (long row = top; row < top + perScreen; ++row)
            for (long col = 0; col < CQueryContractDlg::kColumns; ++col) chars += dlg->GetCellText(row, col).length();
        // Wraps before a screen could run past the last record. With 12 rows, top = 19980 reads up
        // to row 19991, then becomes 19992 % 19988 = 4.
        top = (top + perScreen) % (kRecords - perScreen);
    }
    benchmark::DoNotOptimize(chars);
    state.counters["rows_per_screen"] = static_cast<double>(perScreen);
    dlg->Destroy();
}
BENCHMARK(BM_ContractScreenOfCells)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    // wxWidgets gets only the program name, so the benchmark's own flags reach
    // benchmark::Initialize alone. The app instance has to be set before wxEntryStart, which
    // initialises it.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
