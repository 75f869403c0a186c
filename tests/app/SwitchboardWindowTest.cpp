// The main window as switchboard, in process: instrument selections relayed with entries of
// their own, order-panel events forwarded except back to their sender, changed setting items
// told to each window once.
#include <cstring>
#include <map>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "terminal/app/MainFrame.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/PluginHostLink.h"
#include "shared/PluginProtocol.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceProxy.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

struct Heard {
    std::vector<std::pair<std::string, long>> selections;
    std::vector<int> settings;
    std::vector<std::string> orderInstruments;
    int modifyOrders = 0;
};

// Returns a creator whose page writes into heard under its own id. The map is captured by
// reference, so it must outlive the pages. The handlers look up heard[id] at each event, which
// lets a test clear the map between steps without binding anything again.
ModuleCreator Listening(int id, std::map<int, Heard>& heard) {
    return [id, &heard](wxWindow* host) -> wxWindow* {
        wxPanel* page = new wxPanel(host, id);
        page->Bind(wxEVT_INSTRUMENT_SELECTED, [id, &heard](wxCommandEvent& e) {
            std::string name;
            EXPECT_TRUE(GetShareData(e.GetInt(), &name, nullptr, nullptr, 0, nullptr));
            // The receiver removes the entry it has read. If two windows were handed the same
            // entry, the second would find it gone and the expectation on GetShareData above would
            // fail; this is how the test notices that each window gets an entry of its own.
            RemoveShareData(e.GetInt());
            heard[id].selections.emplace_back(name, e.GetExtraLong());
        });
        page->Bind(wxEVT_CFG_CHANGED, [id, &heard](wxCommandEvent& e) { heard[id].settings.push_back(e.GetInt()); });
        page->Bind(wxEVT_MODIFY_ORDER, [id, &heard](wxCommandEvent&) { ++heard[id].modifyOrders; });
        page->Bind(wxEVT_ORDER_INSTRUMENT_CHANGED, [id, &heard](wxCommandEvent& e) {
            std::string name;
            EXPECT_TRUE(GetShareData(e.GetInt(), &name, nullptr, nullptr, 0, nullptr));
            RemoveShareData(e.GetInt());
            heard[id].orderInstruments.push_back(name);
        });
        return page;
    };
}

// A plug-in host that records the pushes of the main window.
struct RecordingHost : IPluginHostLink {
    // Construction puts this object in the global link and destruction puts the previous one back,
    // so the recording lasts exactly as long as the object's scope. Instances have to be destroyed
    // in reverse order of construction, or a stale pointer is restored.
    RecordingHost() : saved(PluginHostLink()) { PluginHostLink() = this; }
    ~RecordingHost() override { PluginHostLink() = saved; }
    bool Start(wxWindow*, int32_t, std::function<wxWindow*(int, const wxString&, const std::string&)>,
               std::function<bool(int, const std::string&)>) override {
        return true;
    }
    void Stop() override {}
    void LoadPlugins() override {}
    void OnCopyData(const qm::PeerMessage&) override {}
    bool CheckAlive() override { return false; }
    std::vector<PluginMenuEntry> MenuPlugins(int) override { return {}; }
    void StartPlugin(const std::string&) override {}
    void ShowManager(wxWindow*) override {}
    void SetCurrentInstrument(const std::string& id) override { currents.push_back(id); }
    bool SendToPlugin(uint32_t command, size_t size, const void* data) override {
        // The string is built with an explicit size because the payload is binary: a colour scheme
        // of 1 contains zero bytes that would otherwise cut it short.
        pushes.emplace_back(command, std::string(static_cast<const char*>(data), size));
        return true;
    }
    IPluginHostLink* saved;
    std::vector<std::pair<uint32_t, std::string>> pushes;
    std::vector<std::string> currents;
};

// Makes a shared entry that carries only a name and returns the id that PutShareData fills in.
// Whoever receives the id in an event is expected to remove the entry.
int32_t Entry(const char* name) {
    int32_t id = 0;
    PutShareData(name, nullptr, id, 0, 0);
    return id;
}

} // namespace

TEST(MainFrameSwitchboard, SelectionsForwardingAndChangedItems) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    const int ids[] = {GID_QUOT_TABLE, GID_ORDER_INSERT_PANEL, GID_OPTION_TPRICE, GID_THRADE_RECORD};
    std::map<int, ModuleCreator> saved;
    std::map<int, Heard> heard;
    // The creators are global, so the old ones are kept for the end of the test. The replacements
    // must be registered before Initialize, since the windows looked up after it have to be the
    // listening pages.
    for (int id : ids) {
        saved[id] = GetModuleCreator(id);
        SetModuleCreator(id, Listening(id, heard));
    }
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    for (int id : ids) ASSERT_NE(nullptr, frame->GetModuleWindow(id)) << id;

    struct Case {
        long sender;
        std::vector<std::pair<std::string, long>> board, entry;
    };
    const Case cases[] = {
        {GID_QUOT_TABLE, {{"rb2510", GID_QUOT_TABLE}}, {{"rb2510", GID_QUOT_TABLE}}},
        {GID_OPTION_TPRICE, {}, {{"rb2510", GID_OPTION_TPRICE}}},
        {GID_ORDER_INSERT_PANEL, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        heard.clear();
        // A new entry is needed for each case, because the frame removes the one it is sent, even
        // when it relays the selection to nobody, as with the order entry as sender.
        const int32_t entry = Entry("rb2510");
        wxCommandEvent select(wxEVT_INSTRUMENT_SELECTED, 0);
        select.SetInt(entry);
        select.SetExtraLong(c.sender);
        // ProcessWindowEvent runs the handlers before it returns, so the results can be read
        // straight away. Had the relay been queued, the lists would still be empty here.
        frame->ProcessWindowEvent(select);
        EXPECT_FALSE(GetShareData(entry, nullptr, nullptr, nullptr, 0, nullptr)) << "the sender's entry is taken";
        EXPECT_EQ(c.board, heard[GID_OPTION_TPRICE].selections);
        EXPECT_EQ(c.entry, heard[GID_ORDER_INSERT_PANEL].selections);
        EXPECT_TRUE(heard[GID_QUOT_TABLE].selections.empty());
    }

    // An order-panel event reaches the order entry, never back from it.
    heard.clear();
    for (int from : {GID_ORDER_INSERT_PANEL, GID_THRADE_RECORD}) {
        wxCommandEvent modify(wxEVT_MODIFY_ORDER, 0);
        // The event object tells the frame who sent the event. Of the two rounds, the one from the
        // order entry must be dropped and the one from the trade records delivered, which makes
        // the count 1 and not 2.
        modify.SetEventObject(frame->GetModuleWindow(from));
        frame->ProcessWindowEvent(modify);
    }
    EXPECT_EQ(1, heard[GID_ORDER_INSERT_PANEL].modifyOrders);
    EXPECT_EQ(0, heard[GID_THRADE_RECORD].modifyOrders);

    // The order entry's contract becomes the plug-ins' current instrument and reaches the
    // quotes, which take its entry.
    {
        // The block limits the recording host to this step; at its end the previous link is back,
        // before the changed items are sent.
        RecordingHost host;
        heard.clear();
        const int32_t entry = Entry("cu2508");
        wxCommandEvent changed(wxEVT_ORDER_INSTRUMENT_CHANGED, GID_ORDER_INSERT_PANEL);
        changed.SetInt(entry);
        frame->ProcessWindowEvent(changed);
        EXPECT_EQ(std::vector<std::string>{"cu2508"}, host.currents);
        EXPECT_EQ(std::vector<std::string>{"cu2508"}, heard[GID_QUOT_TABLE].orderInstruments);
        EXPECT_FALSE(GetShareData(entry, nullptr, nullptr, nullptr, 0, nullptr));
    }

    // 1-3-13-22: the quotes and the order entry, once each; the trade records not at all.
    heard.clear();
    wxCommandEvent items(wxEVT_CONFIG_ITEMS_CHANGED, 0);
    items.SetInt(Entry("1-3-13-22"));
    frame->ProcessWindowEvent(items);
    // Delivers what the frame has queued, so the counts below see every notice. A window told
    // twice would show {0, 0} instead of {0}. The colour plan further down is checked without this
    // call, because its notice has to arrive immediately.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(std::vector<int>{0}, heard[GID_QUOT_TABLE].settings);
    EXPECT_EQ(std::vector<int>{0}, heard[GID_ORDER_INSERT_PANEL].settings);
    EXPECT_TRUE(heard[GID_THRADE_RECORD].settings.empty());

    // The colour plan 3 tells the quotes at once.
    heard.clear();
    wxCommandEvent colours(wxEVT_COLOR_PLAN_CHANGED, 0);
    colours.SetInt(3);
    frame->ProcessWindowEvent(colours);
    EXPECT_EQ(std::vector<int>{0}, heard[GID_QUOT_TABLE].settings);

    // The frame and its pages go first, then the events still pending are run, and only then are
    // the creators restored. The map heard is still alive throughout, as the pages' handlers refer
    // to it.
    delete frame;
    wxTheApp->ProcessPendingEvents();
    for (int id : ids) SetModuleCreator(id, saved[id]);
}

TEST(MainFrameSwitchboard, PluginPanelsGoThroughTheLayoutHostWhileThereIsOne) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // Both functions are static and can be called with no frame at all: embedding then gives null
    // and removing gives false.
    EXPECT_EQ(nullptr, MainFrame::EmbedPluginPanel(1, "plug-in", "app1"));
    EXPECT_FALSE(MainFrame::RemovePluginPanel(1, "app1"));
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    wxWindow* panel = MainFrame::EmbedPluginPanel(1, "plug-in", "app1");
    ASSERT_NE(nullptr, panel);
    // The panel must really sit inside the frame's window tree, not in a top-level window of its
    // own.
    EXPECT_EQ(frame, wxGetTopLevelParent(panel));
    EXPECT_TRUE(MainFrame::RemovePluginPanel(1, "app1"));
    delete frame;
    wxTheApp->ProcessPendingEvents();
    // The deleted frame's layout host must no longer be reachable through the static call, so the
    // answer is null again, as before the frame existed.
    EXPECT_EQ(nullptr, MainFrame::EmbedPluginPanel(1, "plug-in", "app1"));
}

TEST(MainFrameSwitchboard, OrderModesAndOptionColoursReachTheirWindows) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    std::vector<int> modes, colours;
    const ModuleCreator entrySaved = GetModuleCreator(GID_ORDER_INSERT_PANEL), boardSaved = GetModuleCreator(GID_OPTION_TPRICE);
    // The lambdas capture the local vectors by reference, so this creator and the next must be
    // replaced with the saved ones before the test returns.
    SetModuleCreator(GID_ORDER_INSERT_PANEL, [&](wxWindow* host) -> wxWindow* {
        wxPanel* page = new wxPanel(host, GID_ORDER_INSERT_PANEL);
        page->Bind(wxEVT_SET_ORDER_MODE, [&](wxCommandEvent& e) { modes.push_back(e.GetInt()); });
        return page;
    });
    SetModuleCreator(GID_OPTION_TPRICE, [&](wxWindow* host) -> wxWindow* {
        wxPanel* page = new wxPanel(host, GID_OPTION_TPRICE);
        page->Bind(wxEVT_OPTION_BOARD_DARK, [&](wxCommandEvent&) { colours.push_back(1); });
        page->Bind(wxEVT_OPTION_BOARD_LIGHT, [&](wxCommandEvent&) { colours.push_back(0); });
        return page;
    });
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    ASSERT_NE(nullptr, frame->GetModuleWindow(GID_ORDER_INSERT_PANEL));
    ASSERT_NE(nullptr, frame->GetModuleWindow(GID_OPTION_TPRICE));
    // The expected modes are built from the layout style the frame actually has, so the test does
    // not depend on a particular start style.
    const int style = frame->GetNotebook()->GetLayoutStyle();
    for (int id : {131, 136, 455}) {
        wxCommandEvent menu(wxEVT_MENU, id);
        frame->ProcessWindowEvent(menu);
    }
    // The style is the high part and the menu's mode the low byte: 131 gives 0, 136 gives 4 and
    // 455 gives 2. With style 3 the values would be 768, 772 and 770.
    EXPECT_EQ((std::vector<int>{style * 256, style * 256 + 4, style * 256 + 2}), modes);
    // Installed only after the order mode menus have run, so the pushes compared below come from
    // the colour menus alone.
    RecordingHost host;
    for (int id : {205, 206}) {
        wxCommandEvent menu(wxEVT_MENU, id);
        frame->ProcessWindowEvent(menu);
        EXPECT_EQ(id == 205 ? 1 : 0, OptionColorMode);
    }
    EXPECT_EQ((std::vector<int>{1, 0}), colours);
    // Plug-ins get 0xB000 with the scheme as int32.
    using Push = std::pair<uint32_t, std::string>;
    // The scheme is four bytes, lowest first. The length 4 is passed explicitly because a string
    // made from the literal alone would end at the first zero byte.
    EXPECT_EQ((std::vector<Push>{{PLUSIN_CMD_PUSH_COLOR_MODE, std::string("\1\0\0\0", 4)},
                                 {PLUSIN_CMD_PUSH_COLOR_MODE, std::string(4, '\0')}}),
              host.pushes);
    // Changed order settings (item 22) push 0x9007 once; other items push nothing.
    for (const char* name : {"1-22", "1-3"}) {
        SCOPED_TRACE(name);
        // Drops the pushes of the colour menus and of the previous round, so each name is judged
        // by its own pushes.
        host.pushes.clear();
        wxCommandEvent items(wxEVT_CONFIG_ITEMS_CHANGED, 0);
        items.SetInt(Entry(name));
        frame->ProcessWindowEvent(items);
        wxTheApp->ProcessPendingEvents();
        // The settings notice carries no data, hence the empty payload. The vector comparison also
        // catches a second push for "1-22" and any push for "1-3".
        const std::vector<Push> want =
            std::string(name) == "1-22" ? std::vector<Push>{{PLUSIN_CMD_NTF_SETTINGS_CHANGED, ""}} : std::vector<Push>{};
        EXPECT_EQ(want, host.pushes);
    }
    delete frame;
    wxTheApp->ProcessPendingEvents();
    SetModuleCreator(GID_ORDER_INSERT_PANEL, entrySaved);
    SetModuleCreator(GID_OPTION_TPRICE, boardSaved);
}

TEST(MainFrameSwitchboard, LocalOrderNoticesReachOnlyTheirOwnPage) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    // A recording window under each page id, found before any page of the layout.
    const std::pair<int, wxEventType> pages[] = {{GID_QUERY_ORDER_BATCH, wxEVT_BATCH_ORDER_ADDED},
                                                 {GID_QUERY_ORDER_CONDITION, wxEVT_CONDITION_ORDER_ADDED},
                                                 {GID_QUERY_ORDER_POSITION, wxEVT_PL_ORDER_ADDED},
                                                 {GID_QUERY_ORDER_PARKED, wxEVT_PARKED_ORDER_ADDED}};
    std::map<int, std::vector<std::pair<wxEventType, long>>> heard;
    for (const auto& page : pages) {
        // A page already in the frame may have this id. It gives the id up, so that a lookup by id
        // arrives at the recorder and not at the real page.
        if (wxWindow* existing = frame->FindWindow(page.first)) existing->SetId(wxID_ANY);
        wxPanel* recorder = new wxPanel(frame, page.first);
        // Every recorder listens for all four notice types, not just its own. A notice sent to the
        // wrong page is therefore recorded there and makes that page's count differ from 1.
        for (const auto& type : pages)
            recorder->Bind(wxEventTypeTag<wxCommandEvent>(type.second), [&heard, id = page.first](wxCommandEvent& e) {
                heard[id].push_back({e.GetEventType(), e.GetExtraLong()});
            });
    }
    for (const auto& page : pages) {
        wxCommandEvent notice(page.second, 8101);
        // Only the batch notice carries a value other than zero; finding 42 at its recorder shows
        // that the extra long survives the forwarding.
        notice.SetExtraLong(page.first == GID_QUERY_ORDER_BATCH ? 42 : 0);
        frame->ProcessWindowEvent(notice);
    }
    for (const auto& page : pages) {
        // This has to be an ASSERT: the next line reads element 0, which does not exist if the
        // notice never arrived.
        ASSERT_EQ(1u, heard[page.first].size()) << page.first;
        EXPECT_EQ(page.second, heard[page.first][0].first) << page.first;
    }
    EXPECT_EQ(42, heard[GID_QUERY_ORDER_BATCH][0].second);
    // Destroy may put off the deletion of a top-level window until the event loop is idle, so the
    // test waits for the window list to become empty. The recorders refer to the local map heard
    // and should be gone before it is.
    frame->Destroy();
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
}

namespace {

// Collects the notices in the order they are added. Window returns null, as there is no real
// dialog behind it.
class RecordingNoticeDlg : public ITradingNoticeDialog {
public:
    void AddNotice(const wxString& text) override { notices.push_back(text); }
    wxWindow* Window() override { return nullptr; }
    std::vector<wxString> notices;
};

// The link-log entry of a trading-front login answer whose ErrorMsg is the text given.
int32_t LoginAnswerEntry(const char* utf8) {
    // The zeroed buffer supplies the terminator: the text takes at most the 80 bytes from 188 to
    // 267, so the bytes from 268 on stay zero even when strncpy fills its whole range and adds
    // none.
    char package[272] = {};
    package[12] = 1;  // trading front
    // The message field is filled with GBK text, while the test compares wxStrings made from
    // UTF-8, so the frame's conversion back is covered as well.
    const std::string errorMsg = qm::WxToGbk(wxString::FromUTF8(utf8));
    std::strncpy(package + 188, errorMsg.c_str(), 80);
    int32_t id = 0;
    PutShareData("LOG_STR_HOST_SERVER_LOGON", package, id, sizeof(package), 2);
    return id;
}

} // namespace

// A login message of the first login arrives while the window is still hidden and has no notice
// dialog: it is shown when the window is built, before the ones that follow.
TEST(MainFrameNotices, FirstLoginMessageWaitsForTheNoticeDialog) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    RecordingNoticeDlg dlg;
    const auto savedMaker = AuxDialogs().TradingNoticeDlg;
    // The maker hands out the address of a local object. It must be set before the frame asks for
    // the dialog, and the saved maker has to be back before dlg goes out of scope.
    AuxDialogs().TradingNoticeDlg = [&dlg](wxWindow*) -> ITradingNoticeDialog* { return &dlg; };
    MainFrame* frame = new MainFrame;
    // The lambda is called on the spot to build the event. It must be on the heap, because
    // wxQueueEvent takes ownership and deletes it after handling.
    wxQueueEvent(frame, [] {
        auto* ev = new wxCommandEvent(wxEVT_LINK_LOG);
        ev->SetInt(LoginAnswerEntry("密码将于3天后过期"));
        return ev;
    }());
    // Runs the login message through the frame before Initialize, which creates the situation
    // under test: the message is handled while there is nowhere to show it.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(dlg.notices.empty());
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    wxQueueEvent(frame, [] {
        auto* ev = new wxCommandEvent(wxEVT_LINK_LOG);
        ev->SetInt(LoginAnswerEntry("您的密码即将过期"));
        return ev;
    }());
    wxTheApp->ProcessPendingEvents();
    const wxString head = wxString::FromUTF8("交易登录信息\r\n\r\n");
    // Comparing the whole vector fixes the order, the held message before the later one, and shows
    // that each appears once with the heading in front.
    EXPECT_EQ((std::vector<wxString>{head + wxString::FromUTF8("密码将于3天后过期"),
                                     head + wxString::FromUTF8("您的密码即将过期")}),
              dlg.notices);
    // The waiting list must be emptied once its messages have been shown, or they could be shown
    // again.
    EXPECT_TRUE(frame->PendingTradingNotices().empty());
    delete frame;
    wxTheApp->ProcessPendingEvents();
    AuxDialogs().TradingNoticeDlg = savedMaker;
}

// A changed plug-in list rebuilds the plug-in menu where it stands; a menu bar that has no
// plug-in menu gets none appended.
TEST(MainFramePluginMenu, RebuiltInPlaceNeverAppended) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    RegisterDataCenterFactory();
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
    mgr->AddAccount(std::string());
    // The service and its parameter data are set up before the frame, so they are already in place
    // when Initialize builds the menu bar.
    CServiceProxy* svr = CurrentSvr();
    ASSERT_NE(nullptr, svr);
    svr->Init();
    ASSERT_NE(nullptr, svr->GetServerParamData());
    svr->GetServerParamData()->VersionStr = "plugins";
    // This host's MenuPlugins returns an empty list, so the menu has to be present, and to survive
    // the rebuild, without a single plug-in to show.
    RecordingHost host;
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(nullptr, bar);
    const wxString title = LangText("ID_PLUSIN_CAPTION");
    // Finds the menu by its label each time, since its position is what the test checks; -1 means
    // the bar has no such menu.
    const auto plugInMenuAt = [&] {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            if (bar->GetMenuLabel(i) == title) return static_cast<int>(i);
        return -1;
    };
    const int at = plugInMenuAt();
    ASSERT_GE(at, 0);
    const size_t count = bar->GetMenuCount();
    // With another menu behind it, a rebuild that removed the menu and appended it at the end
    // would change its index and be noticed.
    ASSERT_LT(static_cast<size_t>(at + 1), count) << "the plug-in menu is not the last";
    wxCommandEvent changed(wxEVT_PLUGIN_MENU_CHANGED);
    frame->ProcessWindowEvent(changed);
    EXPECT_EQ(at, plugInMenuAt());
    EXPECT_EQ(count, bar->GetMenuCount());
    // Remove only detaches the menu and returns it, so ownership passes to the caller, who has to
    // delete it.
    delete bar->Remove(static_cast<size_t>(at));
    frame->ProcessWindowEvent(changed);
    EXPECT_EQ(-1, plugInMenuAt());
    EXPECT_EQ(count - 1, bar->GetMenuCount());
    // The frame is deleted and its pending events are run while the service still exists; after
    // that the service is stopped and the manager instance destroyed.
    delete frame;
    wxTheApp->ProcessPendingEvents();
    svr->Stop();
    svr->Release();
    mgr->RemoveAccount(svr);
    CPlatformSvrMgr::DestroyInstance();
}
