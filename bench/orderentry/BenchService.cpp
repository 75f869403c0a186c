/*
 * Stands in for the trading service and drives the toolkit for the order entry benchmarks. The
 * constructor generates the contracts and installs the object as the panel's service and order
 * sender; the getters then answer from those tables with fixed prices. Both hooks are global, so
 * one service should be alive at a time, and it is created before the window that uses it.
 */
#include "BenchService.h"

#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>

BenchService::BenchService(int contracts) : CServiceProxy("880001", 0, 1, 0)
{
    static const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};
    static const char* const kProducts[] = {"cu", "al", "rb", "m", "y", "c", "SR", "CF", "IF", "sc", "ag", "au"};
    char id[64];
    for (int i = 0; ids.size() < (size_t)contracts; ++i) {
        const char* product = kProducts[i % 12];
        // Every fourth contract is an option: i = 3 gives "m2500-C-1003". The four-digit number
        // repeats after 1 200 steps, so i is appended from there on: 1200 gives "cu25001200", not
        // a second "cu2500".
        if (i % 4 == 3) std::snprintf(id, sizeof id, "%s%04d-C-%d", product, 2500 + (i / 12) % 100, 1000 + i);
        else std::snprintf(id, sizeof id, "%s%04d%s", product, 2500 + (i / 12) % 100, i >= 1200 ? std::to_string(i).c_str() : "");
        ids.insert(id);
        // Cycles independently of the product, so the pairing is arbitrary: cu2501 (i = 12) lands
        // on CZCE.
        exchange[id] = kExchanges[i % 5];
    }
    SetOrderEntrySvrOverride(this);
    SetOrderSender([this](PlatformStru_InputOrder&) {
        ++sent;
        return 0;
    });
}

BenchService::~BenchService()
{
    // The sender captures this object, so both hooks must be cleared before it goes.
    SetOrderEntrySvrOverride(nullptr);
    SetOrderSender(nullptr);
}

int BenchService::GetInstrumentList(std::set<std::string>& out, std::string)
{
    out = ids;
    return (int)out.size();
}

int BenchService::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out)
{
    const auto it = exchange.find(id);
    if (it == exchange.end()) return -1;
    out = PlatformStru_InstrumentInfo{};
    std::snprintf(out.InstrumentID, sizeof out.InstrumentID, "%s", id.c_str());
    std::snprintf(out.ExchangeID, sizeof out.ExchangeID, "%s", it->second.c_str());
    out.PriceTick = 1;
    out.VolumeMultiple = 10;
    return 0;
}

int BenchService::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out)
{
    if (!ids.count(id)) return -1;
    out.Clear();
    out.LastPrice = out.PreSettlementPrice = 3500;
    out.UpperLimitPrice = 3700;
    out.LowerLimitPrice = 3300;
    out.BidPrice1 = 3499;
    out.AskPrice1 = 3501;
    out.Volume = 100;
    return 0;
}

int BenchService::GetBrokerIDUserID(std::string& user, std::string& broker, int)
{
    user = "880001";
    broker = "9999";
    return 0;
}

int BenchService::GetAccountList(std::vector<std::string>& out)
{
    out = {"880001"};
    return 1;
}

BenchWindow::BenchWindow()
{
    frame = new wxFrame(nullptr, wxID_ANY, "order entry", wxDefaultPosition, wxSize(400, 320));
    wxTheApp->SetTopWindow(frame);
    panel = CreateOrderInsertPanel(frame);
    frame->Show();
}

BenchWindow::~BenchWindow()
{
    wxTheApp->SetTopWindow(nullptr);
    // Destroy() only schedules a frame for deletion, and no main loop runs here, so pending work
    // is processed by hand.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

int RunWxBenchmarks(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    // The toolkit sees only the program name; the benchmark flags are left for Initialize().
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
