// The main window's pieces on the display: module windows and their cache, the status bar's
// fields, the order toolbar with group buttons and the caption check controls, the hide hot
// key through XTest, and close requests over the per-user channel.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/minifram.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "platform/desktop/GlobalHotKey.h"
#include "platform/desktop/PeerWindows.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/app/FrameBase.h"
#include "terminal/app/GroupButtonStrip.h"
#include "terminal/app/MainFrame.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceDataCenter.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "platform/win/Clock.h"
#include "terminal/widgets/StaticTexts.h"
#include "tests/config/ConfigTestUtil.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

bool PumpUntilMs(const std::function<bool()>& cond, int ms = 10000) { return wxtest::WaitFor(cond, ms); }

struct PiecesFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main window pieces", wxPoint(40, 40), wxSize(1000, 400));
    ~PiecesFrame() {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
};

// A registry with one service that never connects: the menus and tools ask it.
struct IdleService {
    IdleService() {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
        mgr->AddAccount(std::string());
    }
    ~IdleService() {
        if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance()) {
            if (CServiceProxy* svr = CurrentSvr()) mgr->RemoveAccount(svr);
            CPlatformSvrMgr::DestroyInstance();
        }
    }
};

// FrameBase with its restart field reachable.
class TestFrameBase : public FrameBase {
public:
    TestFrameBase() { Create(nullptr, wxID_ANY, "frame base", wxPoint(40, 40), wxSize(1000, 400)); }
    void SetRestarted(int32_t pid) { m_restartedInstanceId = pid; }
    void SetHost(wxWindow* host) { m_layoutHost = host; }
};

} // namespace

TEST(StatusBar, FieldsClicksAndStars) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PiecesFrame f;
    MyStatusBar* bar = new MyStatusBar(f.frame);
    f.frame->SetStatusBar(bar);
    f.frame->Show();
    ASSERT_TRUE(PumpUntilMs([&] { return bar->IsShownOnScreen(); }));
    wxtest::Settle(f.frame);
    // Without a service: no clocks, five fields.
    EXPECT_EQ(5, bar->GetFieldsCount());
    EXPECT_EQ(0u, bar->ClockCount());
    wxRect r1, r3, r4, none;
    ASSERT_TRUE(bar->GetFieldRect(1, r1));
    ASSERT_TRUE(bar->GetFieldRect(3, r3));
    ASSERT_TRUE(bar->GetFieldRect(4, r4));
    EXPECT_FALSE(bar->GetFieldRect(5, none));
    EXPECT_EQ(wxRect(), none);
    struct Click {
        int x, action;
    } clicks[] = {{0, 1}, {r1.x + r1.width - 2, 1}, {r1.x + r1.width - 1, 0}, {r3.x, 3},
                  {r3.x + r3.width - 2, 3}, {r3.x + r3.width - 1, 0}, {r4.x + 5, 0}};
    for (const Click& c : clicks) EXPECT_EQ(c.action, bar->FieldActionAt(c.x)) << c.x;
    EXPECT_EQ(r4.x + 2, bar->LinkStateCtrl()->GetPosition().x);

    MyStatusBar::ResetLastStates();
    bar->Tick();
    EXPECT_EQ(wxString::FromUTF8("\xE2\x98\x86 \xE2\x98\x86"), bar->LinkStateCtrl()->GetLabel());
    EXPECT_EQ(*wxBLACK, bar->LinkStateCtrl()->GetForegroundColour());
    // The layout's name shows whole: a short one keeps the field's 80 pixels, a long one widens it
    // and the link state follows its field.
    for (const char* name : {"标准版面", "我的第二个交易版面"}) {
        const wxString text = wxString::FromUTF8(name);
        bar->ShowLayoutName(text);
        wxRect r2;
        ASSERT_TRUE(bar->GetFieldRect(2, r2));
        EXPECT_EQ(text, bar->GetStatusText(2));
        EXPECT_GE(r2.width, bar->GetTextExtent(text).x + 8) << name;
        EXPECT_EQ(std::max(80, bar->GetTextExtent(text).x + 12), bar->GetStatusWidth(2)) << name;
        ASSERT_TRUE(bar->GetFieldRect(4, r4));
        EXPECT_EQ(r4.x + 2, bar->LinkStateCtrl()->GetPosition().x);
    }
    wxtest::Settle(f.frame);
    wxtest::SaveScreenshot(bar, "MainWindow_StatusBarLayoutName");
    wxtest::SaveScreenshot(f.frame, "MainWindow_StatusBar");
}

// A bar narrower than its fixed fields (a main window at its smallest) gives its stretching field
// no width rather than less than none: a text put there (the log's last line) refreshes no
// rectangle of negative width, which pixman reports on standard error.
TEST(StatusBar, NarrowerThanItsFixedFieldsTakesTextsWithoutABadRectangle) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PiecesFrame f;
    MyStatusBar* bar = new MyStatusBar(f.frame);
    f.frame->SetStatusBar(bar);
    f.frame->SetSize(wxSize(260, 200));
    f.frame->Show();
    ASSERT_TRUE(PumpUntilMs([&] { return bar->IsShownOnScreen(); }));
    wxtest::Settle(f.frame);
    ASSERT_LT(bar->GetClientSize().x, 300) << "the bar is not narrower than its fixed fields";
    for (int field = 0; field < bar->GetFieldsCount(); ++field) {
        wxRect r;
        ASSERT_TRUE(bar->GetFieldRect(field, r));
        EXPECT_GE(r.width, 0) << field;
        EXPECT_GE(r.height, 0) << field;
    }
    wxtest::StderrCapture captured;
    for (int field : {1, 0, 2}) bar->SetStatusText("a line of the log", field);
    wxtest::Settle(f.frame);
    EXPECT_EQ("", wxtest::ToolkitComplaints(captured.Text())) << captured.Text();
    EXPECT_EQ("a line of the log", bar->GetStatusText(1));
}

// The login times of one answer, served to the status bar as the account's data center does.
class LoginTimesCenter : public IServiceDataCenter {
public:
    CPlatformDataMgr_Instruments store{true, true};
    int GetExchangeTime(const std::string& id, std::string& time) override {
        return static_cast<int>(store.GetExchangeTime(id, time));
    }
    int GetExchangeIDList(std::vector<std::string>& out) override {
        out = {"SHFE", "CZCE", "DCE", "CFFEX", "INE", "SSE", "SZSE"};
        return static_cast<int>(out.size());
    }
};

std::string TimeOfDay(time_t t) {
    struct tm lt;
    localtime_r(&t, &lt);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &lt);
    return text;
}

// Every exchange's clock runs from the login answer: its own time where the answer gives one,
// else the front's, never the moment the main window opened; the tooltips name the exchanges in
// Chinese.
TEST(StatusBar, EveryExchangeClockRunsFromTheLoginAnswer) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    IdleService service;
    CServiceProxy* svr = CurrentSvr();
    ASSERT_NE(nullptr, svr);
    LoginTimesCenter center;
    svr->SetDataCenter(&center);
    const time_t now = std::time(nullptr);
    const std::string front = TimeOfDay(now - 3 * 3600), shfe = TimeOfDay(now - 3 * 3600 + 1),
                      dce = TimeOfDay(now - 3 * 3600 + 2);
    LoginTimeInfo login{};
    login.LoginTickCount = static_cast<uint32_t>(GetTickCount() - 5000);  // answered 5 s ago
    std::strcpy(login.TradingDay, "20250612");
    std::strcpy(login.LoginTime, front.c_str());
    std::strcpy(login.SHFETime, shfe.c_str());
    std::strcpy(login.DCETime, dce.c_str());
    std::strcpy(login.FFEXTime, "--:--:--");
    center.store.SetLoginInfo(login);

    const struct {
        const char* exchange;
        std::string time;
        const char* tip;
    } kClocks[] = {
        {"SHFE", shfe, "上期所"}, {"CZCE", front, "郑商所"}, {"DCE", dce, "大商所"},   {"CFFEX", front, "中金所"},
        {"INE", front, "能源中心"}, {"SSE", front, "上交所"}, {"SZSE", front, "深交所"},
    };
    PiecesFrame f;
    MyStatusBar* bar = new MyStatusBar(f.frame);
    f.frame->SetStatusBar(bar);
    ASSERT_EQ(std::size(kClocks), bar->ClockCount());
    for (size_t i = 0; i < std::size(kClocks); ++i) {
        SCOPED_TRACE(kClocks[i].exchange);
        EXPECT_EQ(ExchangeClockBase(kClocks[i].time, login.LoginTickCount, now), bar->ClockBase(i));
        EXPECT_EQ(wxString::FromUTF8(kClocks[i].tip), bar->ClockCtrl(i)->GetToolTipText());
    }
    // Each time shows in the clocks' colour of a known time (blue) on the bar's background, and a
    // new time is painted in place of the old.
    f.frame->Show();
    bar->Tick();
    wxtest::Settle(f.frame);
    wxtest::SaveScreenshot(bar, "StatusBar_Clocks");
    const wxColour bg = bar->GetBackgroundColour();
    for (const size_t clock : {0u, 3u}) {  // its own time, the front's
        SCOPED_TRACE(kClocks[clock].exchange);
        wxStaticTextBase* ctrl = bar->ClockCtrl(clock);
        const wxImage before = wxtest::Grab(ctrl);
        ASSERT_TRUE(before.IsOk());
        int inColour = 0, background = 0;
        for (int y = 0; y < before.GetHeight(); ++y)
            for (int x = 0; x < before.GetWidth(); ++x) {
                const int r = before.GetRed(x, y), g = before.GetGreen(x, y), b = before.GetBlue(x, y);
                if (b > r + 60 && b > g + 60) ++inColour;
                if (std::abs(r - bg.Red()) + std::abs(g - bg.Green()) + std::abs(b - bg.Blue()) < 12) ++background;
            }
        EXPECT_GE(inColour, 20);
        EXPECT_GE(background, before.GetWidth() * before.GetHeight() / 2);
        ctrl->SetLabel(ctrl->GetLabel() == "11:11:11" ? "00:00:00" : "11:11:11");
        wxtest::Settle(f.frame);
        const wxImage after = wxtest::Grab(ctrl);
        ASSERT_TRUE(after.IsOk());
        EXPECT_NE(0, std::memcmp(before.GetData(), after.GetData(), 3 * before.GetWidth() * before.GetHeight()));
        // The clock's repaint alone (the bar under it not drawn again) shows what a repaint of
        // the whole bar shows.
        const wxImage alone = wxtest::Grab(bar);
        bar->Refresh();
        wxtest::Settle(f.frame);
        const wxImage whole = wxtest::Grab(bar);
        ASSERT_TRUE(alone.IsOk() && whole.IsOk());
        ASSERT_EQ(alone.GetSize(), whole.GetSize());
        EXPECT_EQ(0, std::memcmp(alone.GetData(), whole.GetData(), 3 * alone.GetWidth() * alone.GetHeight()));
    }
    svr->SetDataCenter(nullptr);
}

TEST(OrderToolbar, GroupButtonsSecondBuildAndCaptionControls) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    IdleService service;
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_NE(nullptr, cfg);
    MainWindowCfg* mw = cfg->GetMainWindowCfg();
    ASSERT_NE(nullptr, mw);
    mw->Top.value = false;
    mw->Top.modified = false;
    mw->AutoLock.value = false;
    mw->AutoLock.modified = false;

    TestFrameBase* frame = new TestFrameBase;
    frame->CreateLockTopMenu();
    ASSERT_EQ(2u, frame->CaptionButtons().size());
    EXPECT_EQ(180, frame->CaptionButtons()[0].rightOffset);
    EXPECT_EQ(80, frame->CaptionButtons()[1].rightOffset);
    ASSERT_TRUE(frame->CreateMenuBar_J4());
    wxToolBar* tb = frame->GetToolBar();
    ASSERT_NE(nullptr, tb);
    const size_t fixed = tb->GetToolsCount();
    EXPECT_EQ(static_cast<int>(fixed), FrameBase::FixedToolCount());
    ASSERT_NE(nullptr, tb->FindById(132));
    ASSERT_NE(nullptr, tb->FindById(103));
    ASSERT_NE(nullptr, tb->FindById(104));
    for (int i = 0; i < 3; ++i) frame->AddToolButton(tb, wxString::Format("G%d", i), wxSize(80, -1), "button");
    tb->Realize();
    // Order tools, the caption controls, the group buttons' strip holding the buttons, the spacer.
    EXPECT_EQ(fixed, tb->GetToolsCount());
    EXPECT_EQ(104, tb->GetToolByPos(static_cast<int>(fixed) - 3)->GetId());
    EXPECT_EQ(frame->GroupButtons(), tb->GetToolByPos(static_cast<int>(fixed) - 2)->GetControl());
    EXPECT_EQ(5105, tb->GetToolByPos(static_cast<int>(fixed) - 1)->GetId());
    ASSERT_EQ(3u, frame->ExtraToolButtons().size());
    for (wxWindow* b : frame->ExtraToolButtons()) {
        EXPECT_EQ(frame->GroupButtons(), b->GetParent());
        EXPECT_EQ(72, b->GetSize().x);
    }
    frame->Show();
    ASSERT_TRUE(PumpUntilMs([&] { return frame->IsShownOnScreen(); }));
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "MainWindow_OrderToolbar");

    // A group-button click reaches the quotation window as its group event.
    wxPanel* quote = new wxPanel(frame, GID_QUOT_TABLE);
    int group = 0;
    quote->Bind(wxEVT_TOOLBAR_GROUP_BUTTON, [&](wxCommandEvent& e) { group = e.GetInt(); });
    wxCommandEvent click(wxEVT_BUTTON, frame->ExtraToolButtons()[1]->GetId());
    frame->ProcessWindowEvent(click);
    EXPECT_EQ(frame->ExtraToolButtons()[1]->GetId(), group);

    // A second build strips only the group buttons.
    EXPECT_EQ(tb, frame->CreateOrderToolBar());
    EXPECT_EQ(fixed, tb->GetToolsCount());
    EXPECT_TRUE(frame->ExtraToolButtons().empty());
    EXPECT_TRUE(frame->GroupButtons()->Buttons().empty());
    EXPECT_NE(nullptr, tb->FindById(131));

    // TOPMOST and DELAYLOCKED toggle the window and mark their settings changed.
    frame->OnCaptionCommand(104);
    EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(mw->Top.value);
    EXPECT_TRUE(mw->Top.modified);
    EXPECT_TRUE(static_cast<wxCheckBox*>(frame->FindWindow(104))->GetValue());
    frame->OnCaptionCommand(104);
    EXPECT_FALSE(frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(mw->Top.value);
    SetActivityTimeStamp(1);
    frame->OnCaptionCommand(103);
    EXPECT_TRUE(mw->AutoLock.value);
    EXPECT_TRUE(mw->AutoLock.modified);
    EXPECT_NE(1, ActivityTimeStamp());
    SetActivityTimeStamp(1);
    frame->OnCaptionCommand(103);
    EXPECT_FALSE(mw->AutoLock.value);
    EXPECT_EQ(1, ActivityTimeStamp());  // unticking leaves the time-stamp alone
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(OrderToolbar, RunModeThreeHoldsTheBlankToolTheGroupStripAndTheSpacer) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    IdleService service;
    const int32_t saved = PlatformCfg::RunMode;
    PlatformCfg::RunMode = 3;
    TestFrameBase* frame = new TestFrameBase;
    wxToolBar* tb = frame->CreateOrderToolBar();
    ASSERT_NE(nullptr, tb);
    EXPECT_EQ(3u, tb->GetToolsCount());
    EXPECT_EQ(5105, tb->GetToolByPos(0)->GetId());
    EXPECT_EQ(frame->GroupButtons(), tb->GetToolByPos(1)->GetControl());
    EXPECT_NE(nullptr, frame->ToolbarSpacer());
    PlatformCfg::RunMode = saved;
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(HideHotKey, KeyTextsAndControlF12ThroughXTest) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* key1;
        const char* ctrl;
        int vk;
        unsigned mods;
    } cases[] = {{"F12", "Ctrl", 123, qm::HOTKEY_MOD_CONTROL}, {"F1", "", 112, 0}, {"F", "Ctrl", 0, 0},
                 {"", "", 0, 0}, {"Fx", "", 111, 0}, {"F99", "", 210, 0}, {"F-200", "", 0, 0}};
    for (const Case& c : cases) {
        unsigned mods = 99;
        EXPECT_EQ(c.vk, HideHotKeyOf(c.key1, "", c.ctrl, "", "", mods)) << c.key1;
        if (c.vk) {
            EXPECT_EQ(c.mods, mods) << c.key1;
        }
    }
    qm::GlobalHotKey unknown;
    EXPECT_FALSE(unknown.Register(700, 0, 111, [](int) {}));
    EXPECT_FALSE(unknown.Register(700, 0, 210, [](int) {}));

    PiecesFrame f;
    f.frame->Show();
    ASSERT_TRUE(PumpUntilMs([&] { return f.frame->IsShownOnScreen(); }));
    std::atomic<int> pressed{0};
    qm::GlobalHotKey key;
    ASSERT_TRUE(key.Register(700, qm::HOTKEY_MOD_CONTROL, 123, [&](int id) {
        EXPECT_TRUE(wxThread::IsMain());
        if (id == 700) ++pressed;
    }));
    wxUIActionSimulator sim;
    sim.Char(WXK_F12);  // without Control: not the hot key
    sim.Char(WXK_F12, wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntilMs([&] { return pressed.load() >= 1; }));
    PumpUntilMs([] { return false; }, 200);
    EXPECT_EQ(1, pressed.load());
    key.Unregister();
    EXPECT_FALSE(key.IsRegistered());

    // A handler that gives its key up at the first press: the later press and the releases
    // still queued on the key's display are not read from a closed display.
    int once = 0;
    qm::GlobalHotKey selfRemoving;
    ASSERT_TRUE(selfRemoving.Register(701, qm::HOTKEY_MOD_CONTROL, 123, [&](int) {
        ++once;
        selfRemoving.Unregister();
    }));
    sim.Char(WXK_F12, wxMOD_CONTROL);
    sim.Char(WXK_F12, wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntilMs([&] { return once >= 1; }));
    EXPECT_FALSE(selfRemoving.IsRegistered());
    EXPECT_EQ(1, once);
}

TEST(PeerClose, OnlyTheRestartedInstanceClosesWithoutTheQuestion) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    TestFrameBase* frame = new TestFrameBase;
    frame->OpenPeerChannel();
    ASSERT_GT(frame->PeerHandle(), 0);
    bool closed = false;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        closed = true;
        e.Veto();
    });
    auto send = [&](uint32_t message, uint64_t wParam) {
        std::atomic<bool> done{false};
        int64_t answer = -1;
        bool ok = false;
        std::thread t([&] {
            ok = qm::SendPeerMessage(frame->PeerHandle(), message, wParam, 0, nullptr, 0, 5000, &answer);
            done = true;
        });
        PumpUntilMs([&] { return done.load(); });
        t.join();
        return ok ? answer : -1;
    };
    const uint64_t self = static_cast<uint64_t>(::getpid());
    // Nobody restarted: any wParam is refused, 0x9821 included.
    for (uint64_t w : {uint64_t(0), self, uint64_t(0x9821)}) EXPECT_EQ(0, send(qm::PEER_WM_CLOSE, w)) << w;
    EXPECT_FALSE(frame->IsClosingOnRequest());
    // Another restarted instance: this process is not it.
    frame->SetRestarted(static_cast<int32_t>(self) + 1);
    EXPECT_EQ(0, send(qm::PEER_WM_CLOSE, self + 1));
    EXPECT_FALSE(frame->IsClosingOnRequest());
    frame->SetRestarted(static_cast<int32_t>(self));
    EXPECT_EQ(1, send(qm::PEER_WM_CLOSE, 0));
    EXPECT_TRUE(frame->IsClosingOnRequest());
    EXPECT_TRUE(PumpUntilMs([&] { return closed; }));
    EXPECT_EQ(0, send(qm::PEER_QUERY_TOPMOST, 0));
    frame->SetWindowStyleFlag(frame->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    EXPECT_EQ(1, send(qm::PEER_QUERY_TOPMOST, 0));
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

namespace {

// A module page that answers the record-count question with a fixed number.
ModuleCreator CountingPage(int id, long records) {
    return [id, records](wxWindow* host) -> wxWindow* {
        wxPanel* page = new wxPanel(host, id);
        page->Bind(wxEVT_QUERY_RECORD_COUNT, [records](wxCommandEvent& e) { e.SetExtraLong(records); });
        return page;
    };
}

} // namespace

TEST(MainFrameRequery, AskedOnlyAboveTheListLimitAndNotTwice) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        long trades, orders;
        int questions;
    } cases[] = {{150, 150, 0}, {250, 300, 1}};
    const ModuleCreator trades = GetModuleCreator(GID_THRADE_RECORD), orders = GetModuleCreator(GID_ALL_ORDER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trades + c.orders);
        SetModuleCreator(GID_THRADE_RECORD, CountingPage(GID_THRADE_RECORD, c.trades));
        SetModuleCreator(GID_ALL_ORDER, CountingPage(GID_ALL_ORDER, c.orders));
        MainFrame* frame = new MainFrame;
        ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
        int questions = 0;
        SetModalBoxHook([&](const wxString&, const wxString&, long style) {
            ++questions;
            EXPECT_TRUE(frame->IsRequeryPromptOpen());
            // A second answer while the question is open is ignored.
            wxCommandEvent again(wxEVT_SETTLEMENT_CONFIRM_QUERIED, 0);
            frame->ProcessWindowEvent(again);
            return style & wxYES_NO ? wxNO : wxOK;
        });
        wxCommandEvent answer(wxEVT_SETTLEMENT_CONFIRM_QUERIED, 0);
        frame->ProcessWindowEvent(answer);
        EXPECT_EQ(c.questions, questions);
        EXPECT_FALSE(frame->IsRequeryPromptOpen());
        // Xvfb has no notification area: the window is never hidden into it.
        frame->Show();
        EXPECT_FALSE(frame->HideToTray());
        EXPECT_TRUE(frame->IsShown());
        SetModalBoxHook(nullptr);
        // At once: the next main window takes the one funds panel over.
        delete frame;
    }
    SetModuleCreator(GID_THRADE_RECORD, trades);
    SetModuleCreator(GID_ALL_ORDER, orders);
}

// The saved geometry: none (the shipped 0 by 0) opens an 800 by 600 window in the middle of the
// screen; a saved place and size are taken, and the layout host learns that its size was
// restored. The move service goes with the main window.
TEST(MainFrameGeometry, FirstStartCentredSavedSizeRestoredMoveServiceGoesWithTheWindow) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect centred((screen.width - 800) / 2, (screen.height - 600) / 2, 800, 600);
    struct Case {
        const char* name;
        wxRect saved;
        wxRect shown;
        bool sizeRestored;
    } cases[] = {
        {"first start", wxRect(0, 0, 0, 0), centred, false},
        {"saved geometry", wxRect(30, 40, 900, 500), wxRect(30, 40, 900, 500), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfgtest::ProgramDirFixture dir;
        dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
        dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        CfgMgr* cfg = CfgMgr::GetInstance();
        if (c.saved.width > 0) {
            cfg->SetWindowPos(c.saved.x, c.saved.y);
            cfg->SetWindowSize(c.saved.width, c.saved.height);
            cfg->SetWindowStatus(0);
        }
        MainFrame* frame = new MainFrame;
        ASSERT_TRUE(frame->Initialize(wxSize(20, 10), "frame"));
        frame->SetMinSize(wxSize(20, 10));
        frame->RestoreGeometry();
        frame->Show();
        wxtest::Settle(frame);
        const wxRect shown = frame->GetScreenRect();
        EXPECT_NEAR(c.shown.x, shown.x, 1);
        EXPECT_NEAR(c.shown.y, shown.y, 1);
        EXPECT_EQ(c.shown.GetSize(), shown.GetSize());
        EXPECT_EQ(c.sizeRestored, frame->GetNotebook()->IsSizeRestored());
        CMovePositionServiceThread::GetInstance();
        delete frame;
        wxTheApp->ProcessPendingEvents();
        EXPECT_FALSE(CMovePositionServiceThread::HasInstance());
    }
}

// Closing the main window while the order entry floats as the small window: the entry docks back
// first, so the saved layout still holds it and the saved place is the window's own, not the
// one out of sight.
TEST(MainFrameClose, SmallWindowDocksBackBeforeLayoutAndPlaceAreSaved) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    cfgtest::ProgramDirFixture dir;
    dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
    dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
    dir.Write("layout.xml",
              "<splitterlayout style=\"3\"><splitter dir=\"horizontal\" position=\"0.5\" gravity=\"0.5\">"
              "<page>8100S</page><splitter dir=\"vertical\" position=\"0.5\" gravity=\"0.5\"><page>8114,8102</page>"
              "<page>8101</page></splitter></splitter></splitterlayout>");
    ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
    const ModuleCreator saved = GetModuleCreator(GID_ORDER_INSERT_PANEL);
    SetModuleCreator(GID_ORDER_INSERT_PANEL,
                     [](wxWindow* host) -> wxWindow* { return new wxPanel(host, GID_ORDER_INSERT_PANEL); });
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(20, 10), "frame"));
    frame->SetSize(60, 70, 900, 500);
    frame->Show();
    wxtest::Settle(frame);
    const wxPoint place = frame->GetPosition();
    wxWindow* entry = frame->GetModuleWindow(GID_ORDER_INSERT_PANEL);
    ASSERT_NE(nullptr, entry);
    wxCommandEvent small(wxEVT_MENU, 132);
    frame->ProcessWindowEvent(small);
    ASSERT_NE(nullptr, dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry)));
    // The local order engine has no user here: its save at the close fails quietly.
    CLocalOrderService::GetInstance()->SetSaveFailBox([](const std::string&, const std::string&) {});
    ASSERT_TRUE(frame->Close(true));
    CLocalOrderService::GetInstance()->SetSaveFailBox(nullptr);
    EXPECT_TRUE(wxtest::WaitFor([&] { return wxTopLevelWindows.Find(frame) == nullptr; }, 5000));
    const std::string layout = dir.Read("layout.xml");
    EXPECT_NE(std::string::npos, layout.find("8101")) << layout;
    CfgMgr* cfg = CfgMgr::GetInstance();
    EXPECT_NEAR(place.x, cfg->GetWindowPosX(), 1);
    EXPECT_NEAR(place.y, cfg->GetWindowPosY(), 1);
    SetModuleCreator(GID_ORDER_INSERT_PANEL, saved);
}

// The input style the order entry asks for: the layout host's style of each shipped layout
// set, nothing written without a layout host.
TEST(MainFrameInputStyle, AnsweredWithTheLayoutStyle) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    auto ask = [](MainFrame* frame) {
        wxCommandEvent e(wxEVT_QUERY_INPUT_STYLE, 0);
        e.SetInt(-7);
        frame->GetEventHandler()->ProcessEvent(e);
        return e.GetInt();
    };
    MainFrame* bare = new MainFrame;
    EXPECT_EQ(-7, ask(bare));
    delete bare;

    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    const std::pair<const char*, int> sets[] = {{"1", 3}, {"2", 0}, {"3", 1}, {"4", 2}};
    for (const auto& s : sets) {
        std::string path = std::string("layout/") + s.first + ".layout";
        PrependProgramDir(path);
        frame->GetNotebook()->LoadLayout(wxString::FromUTF8(path));
        EXPECT_EQ(s.second, ask(frame)) << s.first;
    }
    delete frame;
}
