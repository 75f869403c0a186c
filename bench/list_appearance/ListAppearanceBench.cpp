// A colour plan chosen on the settings dialog's font-and-colour page while the quotation window
// (2 000 rows, every instrument quoted) and five other lists of 500 rows each (all orders, open
// orders, trades, positions, position details) are open side by side on a 1920 x 1080 screen.
// The page writes the plan into the list records and posts its announcement to the top window,
// which hands every module window the settings-changed event as the main window does
// (ReloadAppearance); each list re-reads its fonts, colours and columns and refills its rows.
// Measured: from the plan's choice to the end of the last repaint of a shown list (goal: under
// 200 ms), the part spent in the windows' settings handlers, and each window's handler. For
// scale: a repaint of the same windows without any change, from the refresh requests to the
// last repaint.
//
// Run by hand: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_list_appearance
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "bench/WxBenchMain.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/settings/FontAndColorSetPanel.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/PackageCache.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/AllOrdersPanel.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/PositionPanel.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotHost.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/views/TradeRecordPanel.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/datacenter/AccountRoadKit.h"

namespace {

using namespace roadkit;

constexpr int kInstruments = 2000;
constexpr int kRows = 500;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
double Ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string InstrumentId(int i) { return "rb" + std::to_string(10000 + i); }

// The shipped data files lie in build/bin beside the programs; the benchmark in build/bench.
std::string BinDir() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    return dir.substr(0, dir.rfind('/')) + "/../bin/";
}

// A private program folder: the shipped configuration and one group of every instrument.
std::string MakeProgramFolder() {
    char tmpl[] = "/tmp/qm_list_appearance_XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"}) {
        std::ifstream in(BinDir() + f, std::ios::binary);
        std::ofstream out(dir + "/" + f, std::ios::binary);
        out << in.rdbuf();
    }
    std::ofstream xml(dir + "/InstrumentGroup.xml", std::ios::binary);
    xml << "<InstrumentGroup id=\"1\">\n  <Group name=\"G\" id=\"1\" Visibility=\"1\">\n";
    for (int i = 0; i < kInstruments; ++i) xml << "    <Instrument id=\"" << InstrumentId(i) << "\"/>\n";
    xml << "  </Group>\n</InstrumentGroup>\n";
    xml.close();
    qm::SetModuleFilePathOverride((dir + "/Quillmarsh").c_str());
    CfgMgr::DestroyInstance();
    CfgMgr::GetInstance()->Load();
    return dir;
}

// What an order and a trade of row i share: the instrument and account, the exchange, the
// system number and the side (buy on even rows).
template <class Record>
void PutRowOwner(Record& r, int i, int orderSysId) {
    PutInvestor(r, InstrumentId(i));
    Put(r.Account, "880001");
    Put(r.ExchangeID, "SHFE");
    Put(r.OrderSysID, std::to_string(orderSysId));
    r.Direction = i % 2 ? '1' : '0';
}

// The account's day: 2 000 instruments, 500 working orders, 500 trades, 500 positions with a
// detail each.
void FillDay(CPlatformDataMgr& mgr) {
    Login(mgr);
    for (int i = 0; i < kInstruments; ++i) AddInstrument(mgr, InstrumentId(i), i + 1 == kInstruments);
    for (int i = 0; i < kRows; ++i) {
        PlatformStru_OrderInfo o;
        PutRowOwner(o, i, 5000 + i);
        Put(o.OrderRef, std::to_string(100 + i));
        Put(o.InsertTime, "09:30:00");
        o.CombOffsetFlag[0] = '0';
        o.CombHedgeFlag[0] = '1';
        o.OrderPriceType = '2';
        o.ContingentCondition = '1';
        o.TimeCondition = '3';
        o.VolumeCondition = '1';
        o.LimitPrice = 3000 + i % 50;
        o.VolumeTotalOriginal = o.VolumeTotal = 1 + i % 5;
        o.OrderStatus = '3';
        o.OrderSubmitStatus = '3';
        o.FrontID = 1;
        o.SessionID = 7;
        mgr.OnRspQryOrder(o, 0, i + 1 == kRows);
    }
    for (int i = 0; i < kRows; ++i) {
        PlatformStru_TradeInfo t;
        PutRowOwner(t, i, 7000 + i);
        Put(t.TradeID, std::to_string(9000 + i));
        Put(t.TradeDate, kTradingDay);
        Put(t.TradeTime, "09:31:00");
        t.OffsetFlag = '0';
        t.HedgeFlag = '1';
        t.Volume = 1;
        t.Price = 3000 + i % 50;
        mgr.OnRspQryTrade(t, 0, i + 1 == kRows);
    }
    for (int i = 0; i < kRows; ++i) {
        PlatformStru_Position p = HeldPosition(InstrumentId(i), i % 2 == 0, 3000);
        mgr.OnRspQryInvestorPosition(p, 0, i + 1 == kRows);
    }
    for (int i = 0; i < kRows; ++i) {
        PlatformStru_PositionDetail d = HeldDetail(InstrumentId(i), i % 2 == 0, 3000, std::to_string(20000 + i));
        mgr.OnRspQryInvestorPositionDetail(d, 0, i + 1 == kRows);
    }
    PutFunds(mgr, 10000000);
}

// The windows whose repaints end a change: the quote grid's cells and each shown list.
struct Watched {
    const char* name;
    wxWindow* module;  // gets the settings-changed event
    wxWindow* cells;   // its rows' window
    std::function<long()> rows;
    bool painted = false;
    std::vector<double> handlerMs{};
};

wxExtGenericListCtrl* ShownList(wxWindow* w) {
    if (auto* list = dynamic_cast<wxExtGenericListCtrl*>(w)) return list->IsShown() ? list : nullptr;
    for (wxWindow* child : w->GetChildren())
        if (wxExtGenericListCtrl* list = ShownList(child)) return list;
    return nullptr;
}

// Runs the loop until every watched window has repainted; the time of the last, or -1.
int64_t WaitForRepaints(std::vector<Watched>& watched) {
    const int64_t deadline = NowNs() + 10'000'000'000LL;
    auto all = [&] {
        return std::all_of(watched.begin(), watched.end(), [](const Watched& w) { return w.painted; });
    };
    while (!all() && NowNs() < deadline) wxTheApp->Yield(true);
    return all() ? NowNs() : -1;
}

void Settle() {
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
}

void BM_PlanChange(benchmark::State& state) {
    const std::string dir = MakeProgramFolder();
    InitShareDataStore();
    CPackageCache cache(41943040, 1);
    CAccountDataCenter center(&cache, nullptr, 0, 1);
    FillDay(center.GetDataMgr());
    center.Start();
    CPlatformSvrMgr::CreateInstance();
    CPlatformSvrMgr::GetInstance()->AddAccount("880001");
    CServiceProxy* proxy = CPlatformSvrMgr::GetInstance()->GetSvrByAccount("880001");
    proxy->SetDataCenter(&center);
    CPlatformSvrMgr::GetInstance()->ChooseDefaultSvr();
    SetQuotServiceOverride(proxy);
    CacheOnlyService mdService(&cache);
    CQuotSpi spi(&mdService);

    // The top window as the main window: the quotation window above, the five lists below.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Quillmarsh", wxPoint(0, 0), wxSize(1920, 1080));
    wxTheApp->SetTopWindow(frame);
    CQuotFrame* quot = new CQuotFrame(frame);
    std::vector<wxWindow*> lists = {new CAllOrdersPanel(frame, GID_ALL_ORDER, 0),
                                    new CAllOrdersPanel(frame, GID_OPEN_ORDER, 1), new TradeRecordPanel(frame)};
    auto* positions = new PositionPanel(frame);
    auto* details = new PositionPanel(frame);
    details->SwitchTo(1);
    lists.push_back(positions);
    lists.push_back(details);
    frame->Show();
    frame->Maximize();
    const wxSize client = frame->GetClientSize();
    const int top = client.y * 11 / 20;
    quot->SetSize(0, 0, client.x, top);
    for (size_t i = 0; i < lists.size(); ++i) {
        const int w = client.x / static_cast<int>(lists.size());
        lists[i]->SetSize(static_cast<int>(i) * w, top, w, client.y - top);
    }
    // Every instrument quoted once, through the market-data callback.
    for (int i = 0; i < kInstruments; ++i) {
        CThostFtdcDepthMarketDataField q = DayQuote(InstrumentId(i), 3000 + i % 50);
        Put(q.ExchangeID, "SHFE");
        q.LastPrice = 3001 + i % 50;
        q.BidPrice1 = q.LastPrice - 1;
        q.AskPrice1 = q.LastPrice + 1;
        spi.OnRtnDepthMarketData(&q);
    }
    const int64_t until = NowNs() + 2'000'000'000LL;
    while (NowNs() < until) wxTheApp->Yield(true);

    MainGrid* grid = quot->GetQuotPanel()->GetGrid();
    std::vector<Watched> watched;
    watched.push_back({"quotation", quot, grid->GetGridWindow(), [grid] { return long(grid->GetNumberRows()); }});
    const char* names[] = {"all orders", "open orders", "trades", "positions", "position details"};
    for (size_t i = 0; i < lists.size(); ++i) {
        wxExtGenericListCtrl* list = ShownList(lists[i]);
        if (!list) continue;
        watched.push_back({names[i], lists[i], list->GetMainWindow(), [list] { return list->GetItemCount(); }});
    }
    for (Watched& w : watched) {
        Watched* self = &w;
        w.cells->Bind(wxEVT_PAINT, [self](wxPaintEvent& e) {
            self->painted = true;
            e.Skip();
        });
    }
    std::printf("rows:");
    for (const Watched& w : watched) std::printf(" %s %ld,", w.name, w.rows());
    std::printf("\n");

    // The main window's answer to the page's announcement, window by window.
    int64_t handlersNs = 0;
    frame->Bind(wxEVT_COLOR_PLAN_CHANGED, [&](wxCommandEvent& e) {
        for (Watched& w : watched) {
            if (e.GetInt() == 3 && w.module != quot) continue;
            const int64_t t0 = NowNs();
            ReloadAppearance(w.module);
            const int64_t spent = NowNs() - t0;
            handlersNs += spent;
            w.handlerMs.push_back(Ms(spent));
        }
    });
    wxDialog* dialog = new wxDialog(frame, wxID_ANY, "settings");
    auto* page = new CFontAndColorSetPanel(dialog, wxPoint(172, 8), wxSize(487, 337));

    std::vector<double> changeMs, handlerMs, repaintMs;
    int plan = 1, failed = 0;
    for (auto _ : state) {
        Settle();
        for (Watched& w : watched) w.painted = false;
        handlersNs = 0;
        plan = plan == 1 ? 4 : 1;  // never the plan already chosen
        const int64_t t0 = NowNs();
        page->Plans()->SetSelection(plan);
        wxCommandEvent chosen(wxEVT_COMBOBOX, 2);
        chosen.SetInt(plan);
        page->OnPlanSelected(chosen);
        const int64_t end = WaitForRepaints(watched);
        if (end < 0) {
            ++failed;
            continue;
        }
        changeMs.push_back(Ms(end - t0));
        handlerMs.push_back(Ms(handlersNs));
        state.SetIterationTime(static_cast<double>(end - t0) / 1e9);
    }
    // For scale: the same windows repainted without a change.
    for (int i = 0; i < 10; ++i) {
        Settle();
        for (Watched& w : watched) w.painted = false;
        const int64_t t0 = NowNs();
        for (Watched& w : watched) w.module->Refresh();
        const int64_t end = WaitForRepaints(watched);
        if (end > 0) repaintMs.push_back(Ms(end - t0));
    }
    state.counters["change_ms_med"] = Median(changeMs);
    state.counters["handlers_ms_med"] = Median(handlerMs);
    state.counters["repaint_only_ms_med"] = Median(repaintMs);
    std::printf("plan change to the last repaint: median %.1f ms, max %.1f ms over %zu changes (goal < 200 ms)%s\n",
                Median(changeMs), changeMs.empty() ? 0.0 : *std::max_element(changeMs.begin(), changeMs.end()),
                changeMs.size(), failed ? " (some changes never repainted)" : "");
    std::printf("  in the windows' settings handlers: median %.1f ms; repaint of the same windows without a change: "
                "median %.1f ms\n",
                Median(handlerMs), Median(repaintMs));
    for (const Watched& w : watched) std::printf("  %-17s handler median %.1f ms\n", w.name, Median(w.handlerMs));

    frame->Destroy();
    wxTheApp->SetTopWindow(nullptr);
    for (int i = 0; i < 10; ++i) wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    center.Stop();
    proxy->SetDataCenter(nullptr);
    SetQuotServiceOverride(nullptr);
    CPlatformSvrMgr::DestroyInstance();
    CfgMgr::DestroyInstance();
    qm::SetModuleFilePathOverride(nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_PlanChange)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWxBenchmarks(argc, argv); }
