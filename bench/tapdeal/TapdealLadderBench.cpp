// The one-click window's ladder of 30 data rows: the time a quote push holds the GUI thread
// (RefreshLadder and what comes with it; median and maximum in the counters), and the time the
// window's thread is held by RequestPendingVolumes for 20 rows (40 synchronous sends through
// Hookline to a host that answers on its GUI thread, the host double). Goals: a refresh under
// 2 ms, the burst under 50 ms. Run on a screen at least 1100 pixels high:
//   xvfb-run -a -s "-screen 0 1280x1400x24" build/bench/tapdeal_ladder
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/WxBenchMain.h"
#include "hookline/Hookline.h"
#include "shared/RecordFill.h"
#include "tapdeal/MainFrame.h"
#include "tapdeal/TapdealDialog.h"
#include "tapdeal/TapdealState.h"

using namespace tapdeal;
using Clock = std::chrono::steady_clock;

namespace {

// Measures how long the dialog holds its calling thread, once for quote pushes and once for
// request bursts. Window builds a dialog with a ladder of the wanted height, and Quote makes the
// quotes that prime and feed it. Both benchmarks take their own clock samples around the calls and
// reduce them with Percentile. The burst also needs HostDouble's child process and a started
// Hookline, both set up before its window.
PlatformStru_DepthMarketData Quote(double last, int volume) {
    PlatformStru_DepthMarketData q;
    qm::stru::ZeroFill(q);
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "rb2510");
    q.LastPrice = last;
    q.PreSettlementPrice = 3700;
    q.Volume = volume;
    // The levels are separate named fields, so pointer arrays let one loop fill them: last 3712
    // gives bids 3711 down to 3707 and asks 3713 up to 3717.
    double* bids[5] = {&q.BidPrice1, &q.BidPrice2, &q.BidPrice3, &q.BidPrice4, &q.BidPrice5};
    double* asks[5] = {&q.AskPrice1, &q.AskPrice2, &q.AskPrice3, &q.AskPrice4, &q.AskPrice5};
    for (int i = 0; i < 5; ++i) {
        *bids[i] = last - 1 - i;
        *asks[i] = last + 1 + i;
    }
    q.BidVolume1 = q.AskVolume1 = 10;
    return q;
}

// Returns a dialog that the caller must Destroy. The main frame is made only when there is none
// yet, so a later benchmark reuses it.
CTapdealDialog* Window(int rows) {
    if (!MainFrame()) {
        auto* frame = new CMainFrame();
        frame->OnCreate(false);
    }
    auto* w = new CTapdealDialog();
    w->CreateWindow();
    w->SetSize(800, 2000);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    w->m_bLocked = 1;
    PlatformStru_InstrumentInfo info;
    info = PlatformStru_InstrumentInfo{};
    std::snprintf(info.InstrumentID, sizeof info.InstrumentID, "rb2510");
    info.PriceTick = 1;
    info.VolumeMultiple = 10;
    w->m_instrument = info;
    w->m_strInstrumentID = "rb2510";
    // ChangeValue, unlike SetValue, sends no text event, so no edit handler runs here.
    w->m_editInstrument->ChangeValue("rb2510");
    w->m_lastQuote = Quote(3712, 0);
    w->m_layout.hasQuote = 1;
    // The ladder's grid sized for the rows.
    for (int h = w->m_gridLadder->GetFixedRowsHeight() + 4 + rows * 24; h < 3000 && w->m_layout.rows < rows; h += 4) {
        // Grows the grid by 4 pixels until the layout counts enough rows. The 3000 pixel limit can
        // end this early with fewer, which is why the benchmarks report m_layout.rows.
        w->m_gridLadder->SetSize(700, h);
        w->LayoutLadder(true);
    }
    // Room for a horizontal scroll bar, should the columns need one.
    w->m_gridLadder->SetSize(700, w->m_gridLadder->GetSize().y + 20);
    return w;
}

// Sorts its own copy and truncates the index: 2000 samples at 0.5 give 999.5, so element 999. p
// must lie in 0 to 1.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * (v.size() - 1))];
}

void BM_RefreshPerQuotePush(benchmark::State& state) {
    CTapdealDialog* w = Window(30);
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        // The price cycles through 3712 to 3716 and the volume rises by one, so no two successive
        // pushes are alike.
        const PlatformStru_DepthMarketData q = Quote(3712 + (i % 5), 100 + i);
        ++i;
        const auto t0 = Clock::now();
        w->OnApiMessage(PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, sizeof q, reinterpret_cast<const char*>(&q), 0, 0);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    state.counters["rows"] = w->m_layout.rows;
    state.counters["median_us"] = Percentile(us, 0.5);
    state.counters["max_us"] = us.empty() ? 0 : *std::max_element(us.begin(), us.end());
    w->Destroy();
}
BENCHMARK(BM_RefreshPerQuotePush)->Iterations(2000)->Unit(benchmark::kMicrosecond);

struct HostDouble {
    pid_t pid = -1;
    int32_t handle = 0;
    ~HostDouble() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Waits in fscanf for the child's line, such as "host 4711", which yields handle 4711. If fork
    // or exec fails, the pipe reaches its end and the result is false.
    bool Start() {
        int out[2];
        if (::pipe(out) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string path = std::string(QM_TEST_BIN_DIR) + "/host_double";
            ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent's write end must be closed by now, or a dead child would leave this read
        // waiting forever.
        FILE* f = ::fdopen(out[0], "r");
        return f && std::fscanf(f, "host %d", &handle) == 1 && handle > 0;
    }
};

int Receive(int, int, const void*, int, int) { return 0; }

void BM_PendingVolumeBurst(benchmark::State& state) {
    HostDouble host;
    if (!host.Start()) {
        state.SkipWithError("host double did not start");
        return;
    }
    Hookline* h = Hookline::GetInstance();
    h->Init("Tapdeal", "123", Receive, host.handle, 0, 0);
    h->Start();
    SetLink(h);
    CTapdealDialog* w = Window(20);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w->RequestPendingVolumes("rb2510", '0', true);
        w->RequestPendingVolumes("rb2510", '1', false);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["sends"] = 2 * w->m_layout.rows;
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    // Unlinked before DestroyInstance, so that no pointer to the destroyed Hookline stays set. The
    // host, declared first, is killed last, when the function returns.
    SetLink(nullptr);
    ForgetWindowRequests(w);
    w->Destroy();
    Hookline::DestroyInstance();
}
BENCHMARK(BM_PendingVolumeBurst)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWxBenchmarks(argc, argv); }
