// A service of a generated trading day for the order entry benchmarks: 20 000 contracts of the
// five exchanges (options among them), each with a quote; orders are counted, not sent.
#pragma once
#include <map>
#include <set>
#include <string>

#include <wx/frame.h>

#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"

class BenchService : public CServiceProxy {
public:
    explicit BenchService(int contracts);
    ~BenchService() override;
    std::set<std::string> ids;
    std::map<std::string, std::string> exchange;
    long sent = 0;

    int GetInstrumentList(std::set<std::string>& out, std::string) override;
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override;
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override;
    int GetPositionData(const std::string&, const std::string&, char, char, PlatformStru_Position&) override
    {
        return -1;
    }
    bool IsOrderTypeEnabled(int index) override { return index != 8; }
    int GetPlatformType() override { return 1; }
    int GetBrokerIDUserID(std::string& user, std::string& broker, int) override;
    int GetAccountList(std::vector<std::string>& out) override;
    void SetSubscribeStatus(const std::string&, int, int) override {}
};

// A frame holding the order entry panel, made the top window.
struct BenchWindow {
    wxFrame* frame;
    OrderInsertPanel* panel;
    BenchWindow();
    ~BenchWindow();
};

// Starts the toolkit on the display and runs the registered benchmarks; 1 without a display.
int RunWxBenchmarks(int argc, char** argv);
