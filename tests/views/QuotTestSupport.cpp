/*
 * Builds the surroundings a quotation window test needs: configuration on disk, canned records,
 * and doubles for the service, the plug-in host and the main frame. A ProgramFolder comes first,
 * because it redirects the module path and reloads the CfgMgr singleton that the rest of the
 * process shares. Tests then fill the service double's maps, let the window query them, and read
 * back what the doubles logged. Toolbar clicks travel the other way, from the frame to the window
 * with id 8100.
 */
#include "tests/views/QuotTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "platform/win/ModulePath.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace quottest {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// Sources are relative names, so the working directory must hold the built files. Each stream
// closes at the end of its pass, which puts the bytes on disk before the load.
void LoadConfigIn(const std::string& dir) {
    for (const char* f : {"syscfg.xml", "language.csv", "platform.xml", "InstrumentGroup.xml"}) {
        std::ofstream out(dir + "/" + f, std::ios::binary);
        out << ReadFile(f);
    }
    // Dropping the old instance first makes the load start from a new object instead of one filled
    // from another folder.
    CfgMgr::DestroyInstance();
    CfgMgr::GetInstance()->Load();
    InitShareDataStore();
}

ProgramFolder::ProgramFolder(const std::string& groupXmlUtf8) {
    std::string tmpl = ::testing::TempDir() + "qm_quot_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    if (!mkdtemp(&tmpl[0])) {
        ADD_FAILURE() << "no scratch folder under " << ::testing::TempDir();
        std::abort();  // the destructor would remove what m_dir names
    }
    m_dir = tmpl;
    for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"}) {
        std::ofstream out(m_dir + "/" + f, std::ios::binary);
        out << ReadFile(f);  // tests run beside the built data files
    }
    // With an empty text no InstrumentGroup.xml is written at all, which lets a test start without
    // the file.
    if (!groupXmlUtf8.empty()) {
        std::ofstream out(m_dir + "/InstrumentGroup.xml", std::ios::binary);
        out << Gbk(groupXmlUtf8.c_str());
    }
    // The override is the path of a program file inside the folder, not the folder itself, and
    // must be set before Load.
    qm::SetModuleFilePathOverride((m_dir + "/Quillmarsh").c_str());
    CfgMgr::DestroyInstance();
    CfgMgr::GetInstance()->Load();
    InitShareDataStore();
}

ProgramFolder::~ProgramFolder() {
    // Reverse order of the setup: the configuration goes while its folder and the override still
    // exist, and the folder is removed last.
    CfgMgr::DestroyInstance();
    qm::SetModuleFilePathOverride(nullptr);
    std::system(("rm -rf '" + m_dir + "'").c_str());
}

std::string ProgramFolder::Read(const std::string& file) const { return ReadFile(m_dir + "/" + file); }

PlatformStru_InstrumentInfo Instrument(const std::string& id, const std::string& exchange, double tick,
                                       const char* nameUtf8) {
    PlatformStru_InstrumentInfo info;
    std::strncpy(info.InstrumentID, id.c_str(), sizeof info.InstrumentID - 1);
    std::strncpy(info.ExchangeID, exchange.c_str(), sizeof info.ExchangeID - 1);
    // Converted before copying, so the array limit counts GBK bytes rather than characters.
    const std::string name = Gbk(nameUtf8);
    std::strncpy(info.InstrumentName, name.c_str(), sizeof info.InstrumentName - 1);
    info.ProductClass = '1';
    info.PriceTick = tick;
    return info;
}

// Bid and ask are derived from the last price: a last of 100 gives 99 and 101. The remaining fixed
// values let tests expect exact cell texts.
PlatformStru_DepthMarketData Quote(const std::string& id, double last, double preSettlement, int volume) {
    PlatformStru_DepthMarketData q;
    std::strncpy(q.InstrumentID, id.c_str(), sizeof q.InstrumentID - 1);
    q.LastPrice = last;
    q.PreSettlementPrice = preSettlement;
    q.BidPrice1 = last - 1;
    q.AskPrice1 = last + 1;
    q.BidVolume1 = 5;
    q.AskVolume1 = 7;
    q.Volume = volume;
    q.OpenInterest = 531;
    q.Turnover = 987.5;
    // Nine bytes are the eight characters and the terminator.
    std::memcpy(q.UpdateTime, "09:30:01", 9);
    return q;
}

// --- FakeQuotService

void FakeQuotService::PutQuote(const PlatformStru_DepthMarketData& q) {
    auto it = quotes.find(q.InstrumentID);
    // Must run before the overwrite below. After the first quote of an instrument there is still
    // no previous one, so GetOldQuotInfo returns -1 until the second.
    if (it != quotes.end()) oldQuotes[q.InstrumentID] = it->second;
    quotes[q.InstrumentID] = q;
}

int FakeQuotService::SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool) {
    // Other subscriber ids also get 0 but leave no trace in the map.
    if (GID == 8100) subscribed[BID] = callback;
    return 0;
}

int FakeQuotService::UnSubscribeBusinessData(int BID, int GID) {
    if (GID == 8100) subscribed.erase(BID);
    return 0;
}

// Action 0 adds a holder and 1 removes it. If two ids subscribe to the same instrument, frontLog
// gains one "+" entry; the first removal adds nothing and the second adds "-". Repeated calls
// still show in subscribeLog.
void FakeQuotService::SetSubscribeStatus(const std::string& id, int GID, int action) {
    subscribeLog.emplace_back(id, action);
    std::set<int>& h = holders[id];
    const bool had = !h.empty();
    if (action == 0) h.insert(GID);
    if (action == 1) h.erase(GID);
    if (had != !h.empty()) frontLog.push_back((had ? "-" : "+") + id);
}

bool FakeQuotService::GetSubscribeStatus(const std::string& id, int GID) {
    auto it = holders.find(id);
    // A set emptied by removals stays in the map, so finding the instrument alone doesn't mean it
    // is subscribed.
    return it != holders.end() && it->second.count(GID) > 0;
}

int FakeQuotService::GetInstrumentList(std::set<std::string>& out, std::string) {
    for (const auto& kv : instruments) out.insert(kv.first);
    // The ids are added to what the caller passed in, and the result counts the whole set.
    return static_cast<int>(out.size());
}

int FakeQuotService::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) {
    auto it = instruments.find(id);
    if (it == instruments.end()) {
        // A miss wipes the caller's record, whereas the two quote getters leave theirs untouched.
        out.Clear();
        return -1;
    }
    out = it->second;
    return 0;
}

char FakeQuotService::GetProductClassType(const std::string& id) {
    auto it = instruments.find(id);
    return it == instruments.end() ? static_cast<char>(255) : it->second.ProductClass;
}

int FakeQuotService::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) {
    auto it = quotes.find(id);
    if (it == quotes.end()) return -1;
    out = it->second;
    return 0;
}

int FakeQuotService::GetOldQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) {
    auto it = oldQuotes.find(id);
    if (it == oldQuotes.end()) return -1;
    out = it->second;
    return 0;
}

std::string FakeQuotService::GetExchangeName(const std::string& ExchangeID) {
    if (ExchangeID == "SHFE") return Gbk("上期所");
    if (ExchangeID == "DCE") return Gbk("大商所");
    return ExchangeID;
}

// --- FakePluginHost

bool FakePluginHost::SendToPlugin(int command, int length, const void* data, wxWindow* window) {
    const char* p = static_cast<const char*>(data);
    // The bytes are copied, so tests can inspect them after the caller's buffer is gone.
    sent.push_back({command, std::vector<char>(p, p + length), window});
    return true;
}

bool FakePluginHost::GetPluginMenuName(const std::string& app, std::string& name) {
    auto it = menuNames.find(app);
    if (it == menuNames.end()) return false;
    name = it->second;
    return true;
}

// --- HostFrame

HostFrame::HostFrame() : wxFrame(nullptr, wxID_ANY, "Quillmarsh", wxDefaultPosition, wxSize(1000, 600)) {
    wxTheApp->SetTopWindow(this);
    Bind(wxEVT_BUTTON, &HostFrame::OnToolButton, this);
    auto record = [this](wxCommandEvent& e) {
        Posted p{e.GetEventType(), e.GetInt(), e.GetExtraLong(), std::string()};
        int32_t value = 0;
        // The event's integer serves as the key into the share store. Without an entry, name stays
        // empty and entryValue stays 0.
        if (GetShareData(e.GetInt(), &p.name, nullptr, nullptr, 0, &value)) {
            p.entryValue = value;
            // Taken out once read, so entries don't pile up across events.
            RemoveShareData(e.GetInt());
        }
        posted.push_back(p);
    };
    Bind(wxEVT_INSTRUMENT_SELECTED, record);
    Bind(wxEVT_MOUSE_ORDER, record);
    Bind(wxEVT_OPEN_CONFIG_PAGE, [this](wxCommandEvent& e) { configPage = e.GetInt(); });
    // The answer goes back in the event's own integer, so the sender must process it synchronously
    // and read it afterwards.
    Bind(wxEVT_QUERY_SIDE_PANE, [this](wxCommandEvent& e) { e.SetInt(settingsOpen ? 1 : 0); });
}

HostFrame::~HostFrame() {
    if (wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

wxToolBar* HostFrame::CreateOrderToolBar() {
    wxToolBar* bar = GetToolBar();
    if (bar) {
        // Deletes from the end so the remaining positions stay valid: with 4 tools and 1 fixed,
        // positions 3, 2 and 1 go and 0 stays.
        for (int i = static_cast<int>(bar->GetToolsCount()) - 1; i >= m_fixedTools; --i)
            bar->DeleteToolByPos(static_cast<size_t>(i));
        // The deleted tools took their button controls along, so the old pointers must not be
        // kept.
        buttons.clear();
        return bar;
    }
    bar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_NOICONS | wxTB_TEXT,
                        "toolbar");
    bar->AddTool(132, "Order", wxNullBitmap);
    // Marks where the group buttons begin; rebuilding removes everything from this position on.
    m_fixedTools = static_cast<int>(bar->GetToolsCount());
    buttons.clear();
    return bar;
}

wxWindow* HostFrame::AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size,
                                   const wxString& name) {
    // wxID_ANY gives each button a generated id, which OnToolButton uses to recognise it.
    wxButton* b = new wxButton(toolbar, wxID_ANY, label, wxDefaultPosition, size, 0, wxDefaultValidator, name);
    buttons.push_back(b);
    toolbar->AddControl(b);
    return b;
}

wxToolBar* HostFrame::RealizeOrderToolBar(wxToolBar* toolbar) {
    toolbar->Realize();
    // Attached only the first time; from then on GetToolBar finds it and CreateOrderToolBar reuses
    // it.
    if (!GetToolBar()) SetToolBar(toolbar);
    return toolbar;
}

// Button clicks bubble up from the toolbar to the frame. A click on a group button is passed on
// with the button's id and handled before this returns; without a window 8100 it simply ends here.
void HostFrame::OnToolButton(wxCommandEvent& event) {
    for (wxWindow* b : buttons) {
        if (b->GetId() != event.GetId()) continue;
        if (wxWindow* quot = FindWindow(8100)) {
            wxCommandEvent group(wxEVT_TOOLBAR_GROUP_BUTTON);
            group.SetInt(event.GetId());
            quot->GetEventHandler()->ProcessEvent(group);
        }
        return;
    }
    // Not one of the group buttons, so other handlers may still see the click.
    event.Skip();
}

}  // namespace quottest
