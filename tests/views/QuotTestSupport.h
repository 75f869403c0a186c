// Shared pieces of the quotation window tests (the wx application, waits and pictures are the
// widget tests'): a configuration in a temporary program folder and a service double.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include "shared/SharedRecords.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/views/QuotHost.h"
#include "tests/widgets/WxTestSupport.h"

class wxWindow;

namespace quottest {

using wxtest::Grab;
using wxtest::HaveDisplay;
using wxtest::SaveScreenshot;
using wxtest::Settle;
using wxtest::WaitFor;

// The program acts as if it lay in a fresh temporary folder holding the built data files
// (syscfg.xml, language.csv, platform.xml) and the given InstrumentGroup.xml (UTF-8 text,
// written as GBK); the configuration is loaded from there.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& groupXmlUtf8);
    ~ProgramFolder();
    const std::string& Dir() const { return m_dir; }
    std::string Read(const std::string& file) const;

private:
    std::string m_dir;
};

// Copies the built data files (and the shipped InstrumentGroup.xml) into dir and loads the
// configuration from there; the program must already act as if it lay in dir.
void LoadConfigIn(const std::string& dir);

// The whole file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// GBK bytes of a UTF-8 text.
std::string Gbk(const char* utf8);

// An instrument record and a quote of a day.
PlatformStru_InstrumentInfo Instrument(const std::string& id, const std::string& exchange, double tick,
                                       const char* nameUtf8 = "");
PlatformStru_DepthMarketData Quote(const std::string& id, double last, double preSettlement, int volume = 100);

// The service operations the quotation window uses, answered from maps.
class FakeQuotService : public CServiceProxy {
public:
    FakeQuotService() : CServiceProxy("fake", 0, 1, 0) {}

    std::map<std::string, PlatformStru_InstrumentInfo> instruments;
    std::map<std::string, PlatformStru_DepthMarketData> quotes, oldQuotes;
    std::vector<std::pair<std::string, int>> subscribeLog;  // (instrument, action)
    // What the market-data front would see: "+id" when an instrument gains its first
    // subscriber, "-id" when it loses its last.
    std::vector<std::string> frontLog;
    std::map<std::string, std::set<int>> holders;  // instrument -> subscriber ids
    std::map<int, GuiCallBackFunc> subscribed;               // business id -> callback of 8100
    std::set<std::string> underlyings;
    std::set<int> orderTypes;
    bool plugins = false;

    void Add(const PlatformStru_InstrumentInfo& info) { instruments[info.InstrumentID] = info; }
    // The quote becomes the latest; the one before it the previous.
    void PutQuote(const PlatformStru_DepthMarketData& q);

    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool) override;
    int UnSubscribeBusinessData(int BID, int GID) override;
    void SetSubscribeStatus(const std::string& id, int GID, int action) override;
    bool GetSubscribeStatus(const std::string& id, int GID) override;
    int GetInstrumentList(std::set<std::string>& out, std::string) override;
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override;
    char GetProductClassType(const std::string& id) override;
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override;
    int GetOldQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override;
    std::string GetExchangeName(const std::string& ExchangeID) override;
    bool IsPluginsEnabled() override { return plugins; }
    bool IsUnderlyingInstrument(const std::string& id) override { return underlyings.count(id) > 0; }
    bool IsOrderTypeEnabled(int index) override { return orderTypes.count(index) > 0; }
};

// A plug-in host that records what it is asked.
class FakePluginHost : public IQuotPluginHost {
public:
    struct Sent {
        int command;
        std::vector<char> data;
        wxWindow* window;
    };
    std::vector<Sent> sent;
    std::vector<std::string> menuPlugins;
    std::map<std::string, std::string> menuNames;
    std::vector<std::string> started;
    std::string current;

    bool SendToPlugin(int command, int length, const void* data, wxWindow* window) override;
    void GetMenuPlugins(int, std::vector<std::string>& out) override { out = menuPlugins; }
    bool GetPluginMenuName(const std::string& app, std::string& name) override;
    void StartPlugin(const std::string& app) override { started.push_back(app); }
    void SetCurrentInstrument(const std::string& id) override { current = id; }
};

// A top window with an order toolbar, standing in for the main window: clicks on its group
// buttons go to module 8100; it records the events the views post to it.
class HostFrame : public wxFrame, public IQuotToolBarHost {
public:
    HostFrame();
    ~HostFrame() override;
    wxToolBar* CreateOrderToolBar() override;
    wxWindow* AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size,
                            const wxString& name) override;
    wxToolBar* RealizeOrderToolBar(wxToolBar* toolbar) override;

    std::vector<wxWindow*> buttons;
    struct Posted {
        wxEventType type;
        int value;      // the event's integer
        long extra;     // its long value
        std::string name;  // the share-store entry's name
        int entryValue = 0;
    };
    std::vector<Posted> posted;
    int configPage = -1;
    bool settingsOpen = false;

private:
    void OnToolButton(wxCommandEvent& event);
    int m_fixedTools = 0;
};

}  // namespace quottest
