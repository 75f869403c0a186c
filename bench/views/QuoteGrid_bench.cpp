// The quotation window under a full market: quotes of every instrument of a generated trading
// day (the five exchanges' ticks and limits), each instrument twice a second in bursts as the
// exchanges publish, enter at the market-data callback (CQuotSpi) and travel through the
// package cache, the data center (its stores keep the latest and previous quotes) and the quote
// panel's callback to the grid, with the window filling a 1920 x 1080 screen. Reported: one
// full repaint of the visible grid (median, maximum, and the processor time it took, which
// other load on the machine does not stretch), the GUI thread's processor time over the
// wall time, the delay from the callback to the repaint of the quote's row (median, 99th
// percentile), and the allocations per quote of the whole road. After the feed stops, the
// toolkit's floor: a plain wxGrid of the same size with the same visible cells (texts, colours,
// alignment) and its default renderer; the two windows take turns at full repaints and the
// ratio of their medians is reported (goal: at most 1.5).
//
// Run by hand: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_quote_grid
// QUOTE_GRID_SECONDS (default 60) sets the length of each run. QUOTE_GRID_TRACE=<file> writes, for
// every measured row, the times of the callback, the GUI thread's taking and the repaint, and
// traces the GUI thread while a quote waits for it (see StallTrace).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/timer.h>

#include "bench/alloc_count/AllocCount.h"
#include "platform/desktop/PeerWindows.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/PackageCache.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotHost.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/views/QuotViewRoad.h"
#include "tests/ProcFile.h"
#include "tests/datacenter/AccountRoadKit.h"

namespace {

using namespace roadkit;

constexpr int kInstruments = 2000;
constexpr int32_t kCacheSize = 41943040;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t ThreadCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// One product of the generated day: exchange, code, tick, price level.
struct Product {
    const char* exchange;
    const char* code;
    double tick;
    double price;
};
const Product kProducts[] = {
    {"SHFE", "rb", 1, 3100},  {"SHFE", "cu", 10, 78500}, {"SHFE", "au", 0.02, 780},  {"SHFE", "ag", 1, 8700},
    {"DCE", "m", 1, 2950},    {"DCE", "i", 0.5, 720},    {"DCE", "p", 2, 8100},     {"DCE", "c", 1, 2300},
    {"CZCE", "SR", 1, 5900},  {"CZCE", "MA", 1, 2400},   {"CZCE", "TA", 2, 4700},   {"CZCE", "CF", 5, 13500},
    {"CFFEX", "IF", 0.2, 3900}, {"CFFEX", "IC", 0.2, 5700}, {"INE", "sc", 0.1, 520}, {"INE", "nr", 5, 12500},
};
constexpr int kProducts_n = sizeof kProducts / sizeof kProducts[0];

struct Day {
    std::vector<std::string> ids;
    std::vector<int> product;  // index into kProducts
    std::vector<int> exchange; // 0..4 in the order of the publishing bursts
};

Day MakeDay() {
    Day d;
    static const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};
    for (int i = 0; i < kInstruments; ++i) {
        const int p = i % kProducts_n;
        d.ids.push_back(std::string(kProducts[p].code) + std::to_string(1000 + i / kProducts_n));
        d.product.push_back(p);
        for (int e = 0; e < 5; ++e)
            if (std::strcmp(kExchanges[e], kProducts[p].exchange) == 0) d.exchange.push_back(e);
    }
    return d;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped data files lie in build/bin beside the programs; the benchmark in build/bench.
std::string DataDir() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../bin/";
}

// A private program folder with the configuration and groups of groupSize instruments.
std::string MakeProgramFolder(const Day& day, int groups, int groupSize) {
    char tmpl[] = "/tmp/qm_quote_grid_XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"}) {
        std::ofstream out(dir + "/" + f, std::ios::binary);
        out << ReadFile(DataDir() + f);
    }
    std::ofstream xml(dir + "/InstrumentGroup.xml", std::ios::binary);
    xml << "<InstrumentGroup id=\"1\">\n";
    for (int g = 0; g < groups; ++g) {
        xml << "  <Group name=\"G" << g << "\" id=\"" << g + 1 << "\" Visibility=\"1\">\n";
        for (int k = 0; k < groupSize; ++k) xml << "    <Instrument id=\"" << day.ids[g * groupSize + k] << "\"/>\n";
        xml << "  </Group>\n";
    }
    xml << "</InstrumentGroup>\n";
    xml.close();
    qm::SetModuleFilePathOverride((dir + "/Quillmarsh").c_str());
    CfgMgr::DestroyInstance();
    CfgMgr::GetInstance()->Load();
    return dir;
}

// What the run measured.
struct Measures {
    std::vector<std::atomic<int64_t>> sentNs;  // per instrument: callback time of the oldest unpainted quote
    std::vector<int64_t> takenNs;              // per instrument: when the GUI thread took a quote of it since
    std::vector<int64_t> latencyNs;
    std::vector<int64_t> toGuiNs;              // of latencyNs: callback to the GUI thread's taking
    size_t firstSecond = 0;  // latencies noted while the window was still coming up
    std::vector<double> repaintMs, repaintCpuMs;
    std::atomic<int64_t> callbacks{0};
    explicit Measures(int n) : sentNs(n), takenNs(static_cast<size_t>(n), 0) {}
};

// The GUI thread watched while quotes wait for it: a monitor thread notes every millisecond the
// age of the oldest quote not yet taken by the GUI thread and the GUI thread's state and
// scheduler counters (time run, time runnable but waiting for a processor); while a quote waits
// longer than kStallMs it also samples the GUI thread's stack by a signal. Written to the file
// of QUOTE_GRID_TRACE with the per-row times and the GUI thread's events.
struct StallTrace {
    static constexpr int64_t kStallMs = 20;
    struct Sample {
        int64_t t, oldestNs, runNs, runnableNs;
        char state;
        int64_t xRunNs, xRunnableNs;  // the display server's
        char xState;
    };
    struct Stack {
        int64_t askedNs = 0;
        std::atomic<int64_t> tookNs{0};
        void* frames[48];
        int depth = 0;
    };
    explicit StallTrace(int n) : waitingSince(static_cast<size_t>(n)) {}
    std::vector<std::atomic<int64_t>> waitingSince;  // per instrument: callback of a quote not yet taken
    std::vector<Sample> samples;
    Stack stacks[400];
    std::atomic<int> stackCount{0};
    std::vector<std::pair<int64_t, int>> events;  // GUI thread: start and type of every event
    pid_t gui = 0;
    std::atomic<bool> stop{false};
    std::thread monitor;

    static StallTrace* s_on;
    static void OnSignal(int) {
        StallTrace* t = s_on;
        const int k = t ? t->stackCount.load() - 1 : -1;
        if (k < 0 || t->stacks[k].tookNs.load() != 0) return;
        t->stacks[k].depth = backtrace(t->stacks[k].frames, 48);
        t->stacks[k].tookNs.store(NowNs());
    }
    void Start() {
        gui = static_cast<pid_t>(syscall(SYS_gettid));
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder outside the signal handler
        s_on = this;
        std::signal(SIGUSR2, &StallTrace::OnSignal);
        samples.reserve(200000);
        events.reserve(400000);
        monitor = std::thread([this] { Watch(); });
    }
    void Stop() {
        stop = true;
        monitor.join();
        std::signal(SIGUSR2, SIG_DFL);
        s_on = nullptr;
    }
    // The display server of DISPLAY (Xvfb ... :N); 0 when not found.
    static int DisplayServer() {
        const char* display = std::getenv("DISPLAY");
        if (!display) return 0;
        const std::string want = std::string(display).substr(0, std::string(display).find('.'));
        DIR* proc = opendir("/proc");
        if (!proc) return 0;
        int found = 0;
        while (dirent* d = found ? nullptr : readdir(proc)) {
            const int pid = std::atoi(d->d_name);
            if (pid <= 0) continue;
            const std::string cmd = ReadProcFile(std::string("/proc/") + d->d_name + "/cmdline");
            if (cmd.find("Xvfb") == std::string::npos) continue;
            for (size_t a = 0; a < cmd.size(); a += std::strlen(cmd.c_str() + a) + 1)
                if (want == cmd.c_str() + a) found = pid;
        }
        closedir(proc);
        return found;
    }
    static void ReadTask(const std::string& dir, int64_t& run, int64_t& runnable, char& state) {
        char buf[512];
        if (FILE* f = std::fopen((dir + "/schedstat").c_str(), "r")) {
            long long r = 0, w = 0;
            if (std::fscanf(f, "%lld %lld", &r, &w) == 2) run = r, runnable = w;
            std::fclose(f);
        }
        if (FILE* f = std::fopen((dir + "/stat").c_str(), "r")) {
            const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            buf[n] = 0;
            if (const char* p = std::strrchr(buf, ')')) state = p[2];
            std::fclose(f);
        }
    }
    void Watch() {
        const std::string guiDir = "/proc/self/task/" + std::to_string(gui);
        const int xPid = DisplayServer();
        const std::string xDir = "/proc/" + std::to_string(xPid);
        int64_t lastStackNs = 0;
        while (!stop.load()) {
            const int64_t now = NowNs();
            int64_t oldest = 0;
            for (auto& w : waitingSince) {
                const int64_t s = w.load(std::memory_order_relaxed);
                if (s && (!oldest || s < oldest)) oldest = s;
            }
            Sample smp{now, oldest ? now - oldest : 0, 0, 0, '?', 0, 0, '?'};
            ReadTask(guiDir, smp.runNs, smp.runnableNs, smp.state);
            if (xPid) ReadTask(xDir, smp.xRunNs, smp.xRunnableNs, smp.xState);
            samples.push_back(smp);
            const int k = stackCount.load();
            if (smp.oldestNs > kStallMs * 1000000 && now - lastStackNs > 5000000 && k < 400 &&
                (k == 0 || stacks[k - 1].tookNs.load() != 0 || now - stacks[k - 1].askedNs > 50000000)) {
                stacks[k].askedNs = now;
                stackCount.store(k + 1);
                syscall(SYS_tgkill, getpid(), gui, SIGUSR2);
                lastStackNs = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
    }
    // For the rows measured after the first second that took longer than a frame: how the GUI
    // thread spent their time (running, runnable but not run, sleeping), from the samples.
    void PrintLateRows(const Measures& m, const std::vector<int64_t>& paintedNs) const {
        if (samples.empty()) return;
        int late = 0, byRunnable = 0, bySleeping = 0, byRunning = 0;
        double run = 0, runnable = 0, sleeping = 0, xRun = 0, xRunnable = 0;
        for (size_t i = m.firstSecond; i < m.latencyNs.size(); ++i) {
            if (m.latencyNs[i] <= 16000000) continue;
            const int64_t painted = paintedNs[i], sent = painted - m.latencyNs[i];
            // The samples just before the callback and just after the repaint.
            auto it = std::upper_bound(samples.begin(), samples.end(), sent,
                                       [](int64_t v, const Sample& s) { return v < s.t; });
            const Sample& a = it == samples.begin() ? *it : *(it - 1);
            it = std::lower_bound(samples.begin(), samples.end(), painted,
                                  [](const Sample& s, int64_t v) { return s.t < v; });
            const Sample& b = it == samples.end() ? samples.back() : *it;
            const double span = static_cast<double>(b.t - a.t) / 1e6, r = static_cast<double>(b.runNs - a.runNs) / 1e6,
                         q = static_cast<double>(b.runnableNs - a.runnableNs) / 1e6, z = std::max(0.0, span - r - q);
            ++late;
            run += r, runnable += q, sleeping += z;
            xRun += static_cast<double>(b.xRunNs - a.xRunNs) / 1e6;
            xRunnable += static_cast<double>(b.xRunnableNs - a.xRunnableNs) / 1e6;
            if (q >= r && q >= z) ++byRunnable;
            else if (z >= r) ++bySleeping;
            else ++byRunning;
        }
        std::printf("  trace: %d rows later than 16 ms after the first second; the GUI thread in their time (summed): "
                    "running %.0f ms, runnable but not run %.0f ms, sleeping %.0f ms (the display server running %.0f "
                    "ms, runnable but not run %.0f ms); rows by the largest part: runnable %d, sleeping %d, running %d\n",
                    late, run, runnable, sleeping, xRun, xRunnable, byRunnable, bySleeping, byRunning);
    }
    void Write(const std::string& path, const Measures& m, const std::vector<int64_t>& paintedNs) const {
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return;
        for (size_t i = 0; i < m.latencyNs.size(); ++i) {
            const int64_t painted = paintedNs[i], sent = painted - m.latencyNs[i];
            std::fprintf(f, "row %lld %lld %lld\n", static_cast<long long>(sent),
                         static_cast<long long>(sent + m.toGuiNs[i]), static_cast<long long>(painted));
        }
        for (const Sample& s : samples)
            std::fprintf(f, "smp %lld %lld %lld %lld %c %lld %lld %c\n", static_cast<long long>(s.t),
                         static_cast<long long>(s.oldestNs), static_cast<long long>(s.runNs),
                         static_cast<long long>(s.runnableNs), s.state, static_cast<long long>(s.xRunNs),
                         static_cast<long long>(s.xRunnableNs), s.xState);
        for (const auto& e : events) std::fprintf(f, "evt %lld %d\n", static_cast<long long>(e.first), e.second);
        for (int k = 0; k < stackCount.load(); ++k) {
            const Stack& st = stacks[k];
            std::fprintf(f, "stk %lld %lld\n", static_cast<long long>(st.askedNs), static_cast<long long>(st.tookNs.load()));
            char** names = st.depth > 0 ? backtrace_symbols(st.frames, st.depth) : nullptr;
            for (int d = 0; names && d < st.depth; ++d) std::fprintf(f, "  %s\n", names[d]);
            std::free(names);
        }
        std::fclose(f);
    }
};
StallTrace* StallTrace::s_on = nullptr;

// Notes the start and type of every event the GUI thread handles.
class EventLog : public wxEventFilter {
public:
    explicit EventLog(StallTrace& t) : m_trace(t) { wxEvtHandler::AddFilter(this); }
    ~EventLog() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& e) override {
        if (m_trace.events.size() < m_trace.events.capacity()) m_trace.events.emplace_back(NowNs(), e.GetEventType());
        return Event_Skip;
    }

private:
    StallTrace& m_trace;
};

Measures* g_measures = nullptr;
StallTrace* g_trace = nullptr;
std::unordered_map<std::string, int>* g_index = nullptr;

// Subscribed in the panel's place: takes the time, then hands the package to the panel.
int TimedCallback(int32_t gid, char* package) {
    const char* id = package + 16 + 9;
    auto it = g_index->find(std::string(id, strnlen(id, 64)));
    if (it != g_index->end()) {
        int64_t expected = 0;
        const int64_t now = NowNs();
        g_measures->sentNs[it->second].compare_exchange_strong(expected, now);
        if (g_trace) {
            expected = 0;
            g_trace->waitingSince[it->second].compare_exchange_strong(expected, now);
        }
    }
    g_measures->callbacks.fetch_add(1, std::memory_order_relaxed);
    return CQuotPanel::OnQuotPackage(gid, package);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct Floor {
    double oursMs = 0, oursCpuMs = 0, floorMs = 0, floorCpuMs = 0;
};

// Full repaints of the window's cells: medians of wall and processor time.
void TimeRepaints(wxWindow* cells, int count, std::vector<double>& wallMs, std::vector<double>& cpuMs) {
    for (int i = 0; i < count; ++i) {
        const int64_t t0 = NowNs(), c0 = ThreadCpuNs();
        cells->Refresh(false);
        cells->Update();
        wallMs.push_back(static_cast<double>(NowNs() - t0) / 1e6);
        cpuMs.push_back(static_cast<double>(ThreadCpuNs() - c0) / 1e6);
    }
}

void Settle() {
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
}

// The quote grid beside a plain wxGrid showing the same visible cells, in turns.
Floor MeasureFloor(wxFrame* frame, wxWindow* quot, MainGrid* grid) {
    auto* table = dynamic_cast<QuotGridTable*>(grid->GetTable());
    const int cols = grid->GetNumberCols();
    const int visible = std::min(grid->GetNumberRows(),
                                 grid->GetGridWindow()->GetClientSize().y / grid->GetDefaultRowSize() + 2);
    wxGrid* plain = new wxGrid(frame, wxID_ANY, wxPoint(0, 0), grid->GetSize());
    plain->CreateGrid(visible, cols);
    plain->SetRowLabelSize(0);
    plain->SetColLabelSize(grid->GetColLabelSize());
    plain->SetDefaultRowSize(grid->GetDefaultRowSize(), true);
    plain->EnableGridLines(false);
    for (int c = 0; c < cols; ++c) {
        plain->SetColSize(c, grid->GetColSize(c));
        plain->SetColLabelValue(c, grid->GetColLabelValue(c));
    }
    for (int r = 0; r < visible; ++r)
        for (int c = 0; c < cols; ++c) {
            plain->SetCellValue(r, c, grid->GetCellValue(r, c));
            if (!table) continue;
            wxGridCellAttr* attr = table->GetAttr(r, c, wxGridCellAttr::Any);
            if (!attr) continue;
            if (attr->HasTextColour()) plain->SetCellTextColour(r, c, attr->GetTextColour());
            if (attr->HasBackgroundColour()) plain->SetCellBackgroundColour(r, c, attr->GetBackgroundColour());
            int h = wxALIGN_LEFT, v = wxALIGN_CENTRE;
            attr->GetAlignment(&h, &v);
            plain->SetCellAlignment(r, c, h, wxALIGN_CENTRE);
            attr->DecRef();
        }
    std::vector<double> ours, oursCpu, floor, floorCpu;
    for (int round = 0; round < 5; ++round) {
        quot->Hide();
        plain->Show();
        Settle();
        TimeRepaints(plain->GetGridWindow(), 8, floor, floorCpu);
        plain->Hide();
        quot->Show();
        Settle();
        TimeRepaints(grid->GetGridWindow(), 8, ours, oursCpu);
    }
    plain->Destroy();
    Settle();
    return {Percentile(ours, 0.5), Percentile(oursCpu, 0.5), Percentile(floor, 0.5), Percentile(floorCpu, 0.5)};
}

void RunMarket(benchmark::State& state, int groups, int groupSize) {
    const int seconds = std::getenv("QUOTE_GRID_SECONDS") ? std::atoi(std::getenv("QUOTE_GRID_SECONDS")) : 60;
    const Day day = MakeDay();
    const std::string dir = MakeProgramFolder(day, groups, groupSize);
    InitShareDataStore();

    // The account's road: package cache, data center with its stores, the service over it.
    CPackageCache cache(kCacheSize, 1);
    CAccountDataCenter center(&cache, nullptr, 0, 1);
    Login(center.GetDataMgr());
    for (int i = 0; i < kInstruments; ++i) {
        const Product& p = kProducts[day.product[i]];
        PlatformStru_InstrumentInfo info;
        Put(info.InstrumentID, day.ids[i]);
        Put(info.ExchangeID, p.exchange);
        Put(info.ProductID, p.code);
        Put(info.InstrumentName, day.ids[i]);
        info.ProductClass = '1';
        info.VolumeMultiple = 10;
        info.PriceTick = p.tick;
        center.GetDataMgr().OnRspQryInstrument(info, false, i + 1 == kInstruments);
    }
    center.Start();
    CServiceProxy proxy("880001", 0, 1, 0);
    proxy.SetDataCenter(&center);
    SetQuotServiceOverride(&proxy);
    CacheOnlyService mdService(&cache);
    CQuotSpi spi(&mdService);

    Measures measures(kInstruments);
    std::unordered_map<std::string, int> index;
    for (int i = 0; i < kInstruments; ++i) index[day.ids[i]] = i;
    g_measures = &measures;
    g_index = &index;
    const char* tracePath = std::getenv("QUOTE_GRID_TRACE");
    std::unique_ptr<StallTrace> trace(tracePath ? new StallTrace(kInstruments) : nullptr);
    std::unique_ptr<EventLog> eventLog(trace ? new EventLog(*trace) : nullptr);
    std::vector<int64_t> paintedNs;  // per latency: when its row was painted
    g_trace = trace.get();

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Quillmarsh", wxPoint(0, 0), wxSize(1920, 1080));
    wxTheApp->SetTopWindow(frame);
    CQuotFrame* quot = new CQuotFrame(frame);
    frame->Show();
    frame->Maximize();
    quot->SetSize(frame->GetClientSize());
    CQuotPanel* panel = quot->GetQuotPanel();
    MainGrid* grid = panel->GetGrid();
    proxy.SubscribeBusinessData(BID_RtnDepthMarketData, 8100, TimedCallback, false);
    // The GUI thread taking quotes (called before the panel's own handler, bound earlier).
    // One wake-up takes every quote waiting then.
    panel->Bind(wxEVT_QUOT_DEPTHMARKETDATA, [&](wxCommandEvent& e) {
        const int64_t now = NowNs();
        for (int i = 0; i < kInstruments; ++i) {
            if (measures.sentNs[i].load() == 0) continue;
            if (trace) trace->waitingSince[i].store(0);
            int64_t& taken = measures.takenNs[static_cast<size_t>(i)];
            if (!taken) taken = now;
        }
        e.Skip();
    });

    // Repaints of rows while the feed runs: the delay of each row's oldest quote not yet painted.
    bool measuring = true;
    grid->GetGridWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        const int64_t now = NowNs();
        auto* table = measuring ? dynamic_cast<QuotGridTable*>(grid->GetTable()) : nullptr;
        wxRegionIterator it(grid->GetGridWindow()->GetUpdateRegion());
        for (; it && table; ++it) {
            const wxRect r = it.GetRect();
            int x0, y0, x1, y1;
            grid->CalcUnscrolledPosition(0, r.GetTop(), &x0, &y0);
            grid->CalcUnscrolledPosition(0, r.GetBottom(), &x1, &y1);
            int top = grid->YToRow(y0), bottom = grid->YToRow(y1);
            if (top < 0) top = 0;
            if (bottom < 0) bottom = grid->GetNumberRows() - 1;
            for (int row = top; row <= bottom; ++row) {
                auto f = index.find(table->GetRowInstrument(row));
                if (f == index.end()) continue;
                const int64_t sent = measures.sentNs[f->second].exchange(0);
                int64_t& taken = measures.takenNs[static_cast<size_t>(f->second)];
                if (sent) {
                    measures.latencyNs.push_back(now - sent);
                    measures.toGuiNs.push_back(taken >= sent ? taken - sent : now - sent);
                    paintedNs.push_back(now);
                }
                taken = 0;
            }
        }
        e.Skip();
    });

    // Quotes: every instrument twice a second, each exchange in its own burst.
    std::vector<CThostFtdcDepthMarketDataField> quotes;
    for (int i = 0; i < kInstruments; ++i) {
        const Product& p = kProducts[day.product[i]];
        CThostFtdcDepthMarketDataField q = DayQuote(day.ids[i], p.price);
        Put(q.ExchangeID, p.exchange);
        q.UpperLimitPrice = std::floor(p.price * 1.07 / p.tick) * p.tick;
        q.LowerLimitPrice = std::ceil(p.price * 0.93 / p.tick) * p.tick;
        quotes.push_back(q);
    }
    std::atomic<bool> stop{false};
    std::atomic<int64_t> published{0};
    std::thread feed([&] {
        const int64_t start = NowNs();
        for (int64_t round = 0; !stop.load(); ++round) {
            for (int e = 0; e < 5 && !stop.load(); ++e) {
                const int64_t due = start + round * 500000000LL + e * 100000000LL;
                while (NowNs() < due && !stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for (int i = 0; i < kInstruments; ++i) {
                    if (day.exchange[i] != e) continue;
                    CThostFtdcDepthMarketDataField& q = quotes[i];
                    const double tick = kProducts[day.product[i]].tick;
                    const double step = static_cast<double>((round * 7 + i) % 11) - 5;
                    q.LastPrice = kProducts[day.product[i]].price + step * tick;
                    q.BidPrice1 = q.LastPrice - tick;
                    q.AskPrice1 = q.LastPrice + tick;
                    q.Volume += 1 + static_cast<int>(round % 3);
                    q.Turnover = q.Volume * q.LastPrice * 10;
                    spi.OnRtnDepthMarketData(&q);
                    published.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    });

    // Full repaints once a second, timed on the GUI thread.
    wxTimer repaint;
    repaint.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (measures.repaintMs.empty()) measures.firstSecond = measures.latencyNs.size();
        const int64_t t0 = NowNs(), c0 = ThreadCpuNs();
        grid->GetGridWindow()->Refresh(false);
        grid->GetGridWindow()->Update();
        measures.repaintMs.push_back(static_cast<double>(NowNs() - t0) / 1e6);
        measures.repaintCpuMs.push_back(static_cast<double>(ThreadCpuNs() - c0) / 1e6);
    });
    // The window's first whole repaint after it came up costs the display server a new picture of
    // the whole window; it is done here, before the measured run.
    grid->GetGridWindow()->Refresh(false);
    grid->GetGridWindow()->Update();
    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    const int64_t allocs0 = AllocationsSoFar();
    const int64_t cpu0 = ThreadCpuNs(), wall0 = NowNs();
    if (trace) trace->Start();
    repaint.Start(1000);
    end.StartOnce(seconds * 1000);
    {
        wxEventLoopActivator active(&loop);
        loop.Run();
    }
    // Quotes left over are painted by the floor's repaints below, long after the run.
    measuring = false;
    if (trace) {
        trace->Stop();
        eventLog.reset();
        trace->Write(tracePath, measures, paintedNs);
        trace->PrintLateRows(measures, paintedNs);
        g_trace = nullptr;
    }
    const double cpu = static_cast<double>(ThreadCpuNs() - cpu0), wall = static_cast<double>(NowNs() - wall0);
    repaint.Stop();
    stop = true;
    feed.join();
    const int64_t allocs = AllocationsSoFar() - allocs0;
    const Floor floor = MeasureFloor(frame, quot, grid);

    std::vector<double> latMs, toGuiMs, onGuiMs;
    for (int64_t ns : measures.latencyNs) latMs.push_back(static_cast<double>(ns) / 1e6);
    for (size_t i = measures.firstSecond; i < measures.latencyNs.size(); ++i) {
        toGuiMs.push_back(static_cast<double>(measures.toGuiNs[i]) / 1e6);
        onGuiMs.push_back(static_cast<double>(measures.latencyNs[i] - measures.toGuiNs[i]) / 1e6);
    }
    const std::vector<double> settledMs(latMs.begin() + static_cast<std::ptrdiff_t>(measures.firstSecond), latMs.end());
    const double quotesPerSecond = static_cast<double>(published.load()) / (wall / 1e9);
    state.counters["repaint_ms_med"] = Percentile(measures.repaintMs, 0.5);
    state.counters["repaint_ms_max"] = Percentile(measures.repaintMs, 1.0);
    state.counters["repaint_cpu_ms_med"] = Percentile(measures.repaintCpuMs, 0.5);
    state.counters["gui_cpu_pct"] = cpu / wall * 100;
    state.counters["delay_ms_med"] = Percentile(latMs, 0.5);
    state.counters["delay_ms_p99"] = Percentile(latMs, 0.99);
    state.counters["settled_delay_ms_p99"] = Percentile(settledMs, 0.99);
    state.counters["quotes_per_s"] = quotesPerSecond;
    state.counters["quiet_repaint_ms_med"] = floor.oursMs;
    state.counters["floor_repaint_ms_med"] = floor.floorMs;
    state.counters["floor_ratio"] = floor.floorMs > 0 ? floor.oursMs / floor.floorMs : 0;
    state.counters["floor_cpu_ratio"] = floor.floorCpuMs > 0 ? floor.oursCpuMs / floor.floorCpuMs : 0;
    state.counters["allocs_per_quote"] = static_cast<double>(allocs) / std::max<double>(1, published.load());
    std::printf("%d visible group(s) of %d, %d s, %d visible rows: full repaint %.2f/%.2f ms (median/max, goal < 16; "
                "%.2f ms of processor time at the median), "
                "GUI thread %.1f %% of one core (goal < 50), callback to row repaint %.2f/%.2f ms (median/p99, %zu "
                "rows), %.0f quotes/s, %.1f allocations per quote on the whole road\n",
                groups, groupSize, seconds, grid->GetGridWindow()->GetClientSize().y / grid->GetDefaultRowSize(),
                Percentile(measures.repaintMs, 0.5), Percentile(measures.repaintMs, 1.0),
                Percentile(measures.repaintCpuMs, 0.5), cpu / wall * 100,
                Percentile(latMs, 0.5), Percentile(latMs, 0.99), latMs.size(), quotesPerSecond,
                static_cast<double>(allocs) / std::max<double>(1, published.load()));
    std::printf("  after the first second: callback to row repaint %.2f/%.2f ms (median/p99, %zu rows; goal p99 < 16); "
                "of it, to the GUI thread %.2f/%.2f ms, from there to the repaint %.2f/%.2f ms\n",
                Percentile(settledMs, 0.5), Percentile(settledMs, 0.99), settledMs.size(), Percentile(toGuiMs, 0.5),
                Percentile(toGuiMs, 0.99), Percentile(onGuiMs, 0.5), Percentile(onGuiMs, 0.99));
    state.counters["settled_to_gui_ms_p99"] = Percentile(toGuiMs, 0.99);
    state.counters["settled_on_gui_ms_p99"] = Percentile(onGuiMs, 0.99);
    std::printf("  without the feed: full repaint %.2f ms (%.2f ms processor), the toolkit's plain grid %.2f ms "
                "(%.2f ms processor), ratio %.2f (processor %.2f; goal <= 1.5)\n",
                floor.oursMs, floor.oursCpuMs, floor.floorMs, floor.floorCpuMs,
                floor.floorMs > 0 ? floor.oursMs / floor.floorMs : 0,
                floor.floorCpuMs > 0 ? floor.oursCpuMs / floor.floorCpuMs : 0);

    proxy.UnSubscribeBusinessData(BID_RtnDepthMarketData, 8100);
    frame->Destroy();
    wxTheApp->SetTopWindow(nullptr);
    for (int i = 0; i < 10; ++i) wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    center.Stop();
    proxy.SetDataCenter(nullptr);
    SetQuotServiceOverride(nullptr);
    CfgMgr::DestroyInstance();
    qm::SetModuleFilePathOverride(nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
    for (auto _ : state) state.SetIterationTime(wall / 1e9);
}

void BM_OneGroupOf2000(benchmark::State& state) { RunMarket(state, 1, 2000); }
void BM_TenGroupsOf200(benchmark::State& state) { RunMarket(state, 10, 200); }
BENCHMARK(BM_OneGroupOf2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TenGroupsOf200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // As the terminal's GUI thread.
    qm::PreferQuickWakeUps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
