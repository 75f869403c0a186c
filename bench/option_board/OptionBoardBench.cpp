// The option board loaded from libStrikegrid.so: a board of 300 options (150 strikes, a call
// and a put each), quotes for all of them through NewMarketData as ten a second each would
// bring them (time per quote, median and 99th percentile, without the repaint), and
// SetColorMode replaying every cached quote.
// Goals: NewMarketData under 20 us median; SetColorMode with 300 cached quotes under 30 ms.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "bench/WxBenchMain.h"
#include "shared/OptionBoardApi.h"
#include "shared/RecordFill.h"

namespace {

struct Lib {
    OptionBoard_CreateTWnd create = nullptr;
    OptionBoard_SetObjectInstrument underlying = nullptr;
    OptionBoard_SetOptionInstruments options = nullptr;
    OptionBoard_NewMarketData quote = nullptr;
    OptionBoard_SetColorMode colours = nullptr;
    wxWindow* board = nullptr;
    std::vector<std::string> ids;
};

Lib& Board()
{
    static Lib lib = [] {
        Lib l;
        void* h = dlopen((std::string(QM_BIN_DIR) + "/libStrikegrid.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) return l;
        l.create = (OptionBoard_CreateTWnd)dlsym(h, OPTIONBOARD_CREATETWND);
        l.underlying = (OptionBoard_SetObjectInstrument)dlsym(h, OPTIONBOARD_SETOBJECTINSTRUMENT);
        l.options = (OptionBoard_SetOptionInstruments)dlsym(h, OPTIONBOARD_SETOPTIONINSTRUMENTS);
        l.quote = (OptionBoard_NewMarketData)dlsym(h, OPTIONBOARD_NEWMARKETDATA);
        l.colours = (OptionBoard_SetColorMode)dlsym(h, OPTIONBOARD_SETCOLORMODE);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "board", wxPoint(0, 0), wxSize(1200, 800));
        frame->Show();
        l.board = l.create(frame);
        l.board->SetSize(frame->GetClientSize());
        std::vector<PlatformStru_InstrumentInfo> options;
        for (int i = 0; i < 150; ++i)
            for (char type : {'1', '2'}) {
                PlatformStru_InstrumentInfo info;
                const std::string id = "m2509-" + std::string(1, type == '1' ? 'C' : 'P') + "-" + std::to_string(2000 + 50 * i);
                std::strncpy(info.InstrumentID, id.c_str(), sizeof info.InstrumentID - 1);
                info.StrikePrice = 2000 + 50 * i;
                info.OptionsType = type;
                info.PriceTick = 0.5;
                options.push_back(info);
                l.ids.push_back(id);
            }
        std::string u = "m2509";
        l.underlying(&u);
        l.options(&options);
        return l;
    }();
    return lib;
}

PlatformStru_DepthMarketData Quote(const std::string& id, int n)
{
    PlatformStru_DepthMarketData q;
    qm::stru::ZeroFill(q);
    std::strncpy(q.InstrumentID, id.c_str(), sizeof q.InstrumentID - 1);
    q.LastPrice = 100 + (n % 40) * 0.5;
    q.BidPrice1 = q.LastPrice - 0.5;
    q.AskPrice1 = q.LastPrice + 0.5;
    q.PreSettlementPrice = 110;
    q.OpenPrice = 105;
    q.Volume = 100 + n;
    return q;
}

void BM_NewMarketData(benchmark::State& state)
{
    Lib& b = Board();
    if (!b.quote) {
        state.SkipWithError("libStrikegrid.so not loaded");
        return;
    }
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        // One round: a quote for each of the 300 options, as a tenth of a second brings them.
        for (const std::string& id : b.ids) {
            PlatformStru_DepthMarketData q = Quote(id, n++);
            const auto start = std::chrono::steady_clock::now();
            b.quote(&q);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        wxTheApp->Yield(true);  // the repaint, outside the measured calls
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}
BENCHMARK(BM_NewMarketData)->Unit(benchmark::kMillisecond);

void BM_SetColorModeReplay(benchmark::State& state)
{
    Lib& b = Board();
    if (!b.colours) {
        state.SkipWithError("libStrikegrid.so not loaded");
        return;
    }
    for (size_t i = 0; i < b.ids.size(); ++i) {
        PlatformStru_DepthMarketData q = Quote(b.ids[i], int(i));
        b.quote(&q);
    }
    int mode = 0;
    for (auto _ : state) b.colours(mode ^= 1);
}
BENCHMARK(BM_SetColorModeReplay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWxBenchmarks(argc, argv, [] {
        if (Board().board) Board().board->Destroy();
    });
}
