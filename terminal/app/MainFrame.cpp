// The main window's construction and lifetime: building before and after the login, the layout
// host, status bar and menus, geometry, the tray and lock timers, and the close.
#include "terminal/app/MainFrame.h"

#include <unistd.h>

#include <cstring>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/minifram.h>

#include "platform/desktop/GlobalHotKey.h"
#include "platform/desktop/InputActivity.h"
#include "platform/win/Clock.h"
#include "platform/desktop/NotificationArea.h"
#include "platform/desktop/PeerWindows.h"
#include "terminal/app/BeepThread.h"
#include "terminal/app/CommandLine.h"
#include "terminal/app/ConsoleChannel.h"
#include "terminal/app/MainFrameInternal.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/app/MainCallbacks.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/MyApp.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/app/ServerParamFile.h"
#include "terminal/app/Switchboard.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/docking/ImportExport.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/options/OptionDialogs.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ModalLoops.h"
#include "terminal/util/gui/ShellEvents.h"

using mainframe::kPeerSendWaitMs;
using mainframe::LayoutFilePath;
using mainframe::LoadedCfg;
using mainframe::PageWindows;

namespace {
// Set by the constructor and cleared by the destructor. The static callbacks reach the window
// through it and must cope with null.
MainFrame* g_mainFrame = nullptr;
constexpr long kUpdateUiIntervalMs = 250;

// The tray icon goes with the main window, whether it is closed or only destroyed.
void DropTrayIcon(MainTaskBarIcon*& icon) {
    // The pointer is taken by reference and nulled, so OnClose and the destructor can both call
    // this.
    if (!icon) return;
    icon->RemoveIcon();
    delete icon;
    icon = nullptr;
}
} // namespace

namespace mainframe {

// Null both when there is no configuration object and when it has not been loaded, so callers need
// a single check before using settings.
CfgMgr* LoadedCfg() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg && cfg->IsLoaded() ? cfg : nullptr;
}

// CreateNotebook loads from this path and OnClose saves to it, so both must keep using this
// function.
wxString LayoutFilePath() {
    std::string path = "layout.xml";
    PrependProgramDir(path);
    return wxString::FromUTF8(path.c_str());
}

// Every page window of the layout host, in page order.
std::vector<wxWindow*> PageWindows(ybAuiNotebook* host) {
    // Pages without a window are skipped, so an index into the result is not necessarily a page
    // index.
    std::vector<wxWindow*> out;
    if (!host) return out;
    for (int i = 0; i < host->GetPageCount(); ++i)
        if (wxWindow* w = host->GetPageWindow(i)) out.push_back(w);
    return out;
}

} // namespace mainframe

MainFrame* MainFrame::Instance() { return g_mainFrame; }

// Builds the C++ object and its event bindings; the native window follows with Create in
// Initialize. The callback target is set at the start because the subscriptions at the end may
// bring packages from another thread straight away.
MainFrame::MainFrame() : FrameBase(), m_timer(this) {
    g_mainFrame = this;
    SetMainCallbackTarget(this);
    // Its close waits for the modal loops that run, whoever showed them.
    qm::WatchModalDialogs();
    m_notices.reset(new NoticeList);
    m_beepThread.reset(new CBeepThread);
    // A thread that fails to start is dropped, so a null pointer stands for no sound thread and
    // later code tests for that.
    if (!m_beepThread->Start()) m_beepThread.reset();
    // The timer starts with the window after the login: before it there is nothing to sweep.
    Bind(wxEVT_TIMER, &MainFrame::OnTimer, this, m_timer.GetId());
    // Each timer is bound by its own id, so the sweep handler never sees the tick of the
    // confirmation wait.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AskNewStatement(); }, m_confirmAnswerWait.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_INSTRUMENT_STATUS_LOG, &MainFrame::OnInstrumentStatus, this);
    Bind(wxEVT_FRONT_DISCONNECTED, &MainFrame::OnFrontDisconnected, this);
    Bind(wxEVT_LINK_LOG, &MainFrame::OnLinkLog, this);
    Bind(wxEVT_TRADING_NOTICE_ALERT, &MainFrame::OnTradingNoticeOrAlert, this);
    Bind(wxEVT_NOTICE_ARRIVED, &MainFrame::OnNotice, this);
    Bind(wxEVT_SETTLEMENT_CONFIRM_QUERIED, &MainFrame::OnSettlementConfirmQueried, this);
    Bind(wxEVT_TRADE_INFO_LOG, &MainFrame::OnTradeInfoLog, this);
    Bind(wxEVT_QUERY_LAYOUT_INFO, &MainFrame::OnQueryLayoutInfo, this);
    Bind(wxEVT_MENU, &MainFrame::OnRelogin, this, 123);
    Bind(wxEVT_MENU, &MainFrame::OnExit, this, wxID_EXIT);
    Bind(wxEVT_SEND_IE_CONTENT, &MainFrame::OnSendIEContent, this);
    Bind(wxEVT_ORDER_INSTRUMENT_CHANGED, &MainFrame::OnOrderInstrumentChanged, this);
    BindPluginHost();
    Bind(wxEVT_INSTRUMENT_SELECTED, &MainFrame::OnInstrumentSelected, this);
    for (const wxEventTypeTag<wxCommandEvent>& type :
         {wxEVT_MOUSE_ORDER, wxEVT_MODIFY_ORDER, wxEVT_REPLACE_ORDER, wxEVT_POSITION_TO_ORDER})
        Bind(type, &MainFrame::ForwardToOrderPanel, this);
    for (const wxEventTypeTag<wxCommandEvent>& type :
         {wxEVT_BATCH_ORDER_ADDED, wxEVT_PARKED_ORDER_ADDED, wxEVT_CONDITION_ORDER_ADDED, wxEVT_PL_ORDER_ADDED})
        Bind(type, &MainFrame::ForwardToLocalOrderPage, this);
    Bind(wxEVT_REQUERY_TRADING_ACCOUNT, &MainFrame::OnRequeryTradingAccount, this);
    Bind(wxEVT_CONFIG_ITEMS_CHANGED, &MainFrame::OnConfigItemsChanged, this);
    Bind(wxEVT_COLOR_PLAN_CHANGED, &MainFrame::OnColorPlanChanged, this);
    Bind(wxEVT_PROMPT_SOUND, &MainFrame::OnPromptSound, this);
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCharHook, this);
    Bind(wxEVT_KEY_HOOK, &MainFrame::OnCharHook, this);
    Bind(wxEVT_IDLE, &MainFrame::OnIdle, this);
    Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &MainFrame::OnOrderPanelFloat, this);
    Bind(wxEVT_AUI_PANE_CLOSE, &MainFrame::OnOrderPanelDocked, this);
    for (int id : {131, 133, 134, 135, 136, 137, 455, 454}) Bind(wxEVT_MENU, &MainFrame::OnOrderMode, this, id);
    Bind(wxEVT_MENU, &MainFrame::OnSmallWindow, this, 132);
    Bind(wxEVT_MENU, &MainFrame::OnQryAccount, this, 98);
    Bind(wxEVT_MENU, &MainFrame::OnHelp, this, 120);
    Bind(wxEVT_MENU, &MainFrame::OnHelp, this, 150);
    Bind(wxEVT_MENU, &MainFrame::OnConfigLoad, this, 211, 311);
    Bind(wxEVT_QUERY_SIDE_PANE, &MainFrame::OnQuerySidePane, this);
    Bind(wxEVT_QUERY_INPUT_STYLE, &MainFrame::OnQueryInputStyle, this);
    Bind(wxEVT_OPEN_CONFIG_PAGE, &MainFrame::OnOpenConfigPage, this);
    Bind(wxEVT_MENU, &MainFrame::OnMenuConfigOption, this, 118);
    Bind(wxEVT_MENU, &MainFrame::OnApplyDefaultConfig, this, 119);
    Bind(wxEVT_FOCUS_QUOTE, &MainFrame::OnFocusQuote, this);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateOrderModeMenu, this, 118);
    // The range takes in 132, the small-window item, whose command goes to OnSmallWindow and not
    // to OnOrderMode.
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateOrderModeMenu, this, 131, 137);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateLayoutMenu, this, 211, 311);
    // Menus ask their states when they open; what windows and tools ask at idle time needs
    // asking only a few times a second, not after every quote.
    wxUpdateUIEvent::SetUpdateInterval(kUpdateUiIntervalMs);
    for (int id : {152, 153, 457, 458, 459, 460, 461}) Bind(wxEVT_MENU, &MainFrame::OnPostToWindow, this, id);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateMovePosition, this, 152);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateSwapPosition, this, 153);
    Bind(wxEVT_MENU, &MainFrame::OnOptionColours, this, 205, 206);
    Bind(wxEVT_MENU, &MainFrame::OnExecOrderHint, this, 208);
    Bind(wxEVT_MENU, &MainFrame::OnForQuoteInsert, this, 207);
    Bind(wxEVT_MENU, &MainFrame::OnExecOrderManager, this, 209);
    Bind(wxEVT_MENU, &MainFrame::OnSubsForQuoteRsp, this, 210);
    RegisterOptionDialogs();
    Bind(wxEVT_MENU, &MainFrame::OnOpenLogFolder, this, 151);
    // OnIdle queues the same command id for the automatic lock, so the menu item and the quiet
    // spell end in one handler.
    Bind(wxEVT_MENU, &MainFrame::LockFrame, this, 109);
    Bind(wxEVT_MENU, &MainFrame::OnModifyPassword, this, 107);
    Bind(wxEVT_MENU, &MainFrame::OnQueryDialog, this, 140, 147);
    Bind(wxEVT_MENU, &MainFrame::OnConfigSave, this, 116);
    Bind(wxEVT_FIVE_PRICE_LIST_TOGGLED, &MainFrame::OnFivePriceListToggled, this);
    Bind(wxEVT_OPTION_EXPIRE_WARNING, &MainFrame::OnOptionExpireWarning, this);
    Bind(wxEVT_CHECK_SHORTCUT_KEYS, &MainFrame::OnCheckShortcutKeys, this);
    BindAccountPages();
    if (CPlatformSvrMgr::GetInstance())
        for (const MainSubscription& s : kMainSubscriptions)
            if (CServiceProxy* svr = CurrentSvr()) svr->SubscribeBusinessData(s.bid, GID_MAIN_FRAME, s.callback, false);
}

// Repeats several steps of OnClose because a frame can be destroyed without having been closed.
// Each repeated step has to tolerate having been done already.
MainFrame::~MainFrame() {
    m_sweepAllowed = false;
    m_timer.Stop();
    // The hook holds a pointer to this window, so it has to go before the window does.
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) engine->SetWaitAddedHook(nullptr);
    DropTrayIcon(m_taskBarIcon);
    m_pendingLogs.clear();
    if (m_beepThread) {
        m_beepThread->Stop();
        m_beepThread.reset();
    }
    m_notices.reset();
    m_hotKey.reset();
    qm::SetKeyInterceptor(nullptr);
    qm::RemoveInputActivityFilter();
    // The move service lives with the main window.
    CMovePositionServiceThread::DestroyInstance();
    // If another frame has registered itself meanwhile, its pointer and callback target are left
    // alone.
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        SetMainCallbackTarget(nullptr);
    }
}

// Null before CreateNotebook and again after Uninitialize, so callers check the result. The cast
// relies on CreateNotebook being the place that stores a ybAuiNotebook here.
ybAuiNotebook* MainFrame::GetNotebook() const { return static_cast<ybAuiNotebook*>(m_layoutHost); }

// The new frame is reached afterwards through Instance() or as the application's top window; no
// pointer is returned. With afterLogin set there is nothing to do and the answer is true.
bool MainFrame::InitializeBefLogin(bool afterLogin, MyApp*) {
    if (!afterLogin) {
        MainFrame* frame = new MainFrame;
        wxTheApp->SetTopWindow(frame);
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "MainFrame::InitializeBefLogin");
        return true;
    }
    return true;
}

// Second half of the construction, run after the login. A false result means that the window, the
// layout host or the status bar could not be made, and the steps after that point have not run.
bool MainFrame::Initialize(const wxSize& size, const wxString& name) {
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "MainFrame::Initialize");
    CreateLockTopMenu();
    if (!Create(nullptr, wxID_ANY, BuildTitle(), wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN,
                name))
        return false;
    KeepDefaultLook(this);
    // The automatic lock is checked at idle time; the command states are updated there.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES);
    OpenPeerChannel();
    qm::InstallInputActivityFilter();
    m_taskBarIcon = new MainTaskBarIcon(this);
    SetIcon(LoadMainIcon());
    // The layout host has to exist before RebuildMenuBar below, which returns without building
    // menus when there is no notebook.
    if (!CreateNotebook() || !CreateMyStatusBar()) return false;
    // Must be set before WakeSweep is called, which otherwise starts nothing.
    m_sweepAllowed = true;
    // CallAfter defers WakeSweep to the window's event loop, so the timer is started on the GUI
    // thread and not from inside the engine's call.
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance())
        engine->SetWaitAddedHook([this] { CallAfter(&MainFrame::WakeSweep); });
    WakeSweep();
    RebuildMenuBar(292);
    SetAutoLayout(true);
    CustomDefineUI();
    if (!m_tradingNoticeDlg && AuxDialogs().TradingNoticeDlg) m_tradingNoticeDlg = AuxDialogs().TradingNoticeDlg(this);
    // Notices that arrived before the dialog existed were kept in a list. They are handed over in
    // order, and the dialog is shown here just when there were some.
    if (m_tradingNoticeDlg && !m_pendingNotices.empty()) {
        for (const wxString& text : m_pendingNotices) m_tradingNoticeDlg->AddNotice(text);
        m_pendingNotices.clear();
        if (wxWindow* w = m_tradingNoticeDlg->Window()) {
            w->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
            w->Show();
            w->Raise();
        }
    }
    NotifyModulesSubscribe(true);
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        // The loaded records meet the orders and positions the login brought.
        CCritSecGuard guard(engine->GetMutex());
        engine->SyncWithServerOrders();
        engine->AsyncVolumeAllPositions();
    }
    CreateTradeInfoDlg(wxTheApp->GetTopWindow());
    if (CServiceProxy* svr = CurrentSvr())
        if (svr->IsPluginsEnabled()) {
            StartPluginHost();
            // The loading is queued rather than done here, so it begins once the event loop runs
            // again and the rest of this method is finished.
            wxQueueEvent(this, new wxCommandEvent(wxEVT_LOAD_PLUGINS));
        }
    if (CfgMgr* cfg = LoadedCfg())
        if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) {
            // Changes the stay-on-top bit alone, in either direction, and keeps the other style
            // bits as they are.
            const long style = GetWindowStyleFlag();
            SetWindowStyleFlag(mw->Top.value ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP));
        }
    wxQueueEvent(this, new wxCommandEvent(wxEVT_CHECK_SHORTCUT_KEYS));
    if (ConsoleStartMode) {
        // Commands are taken only from the process that owns the launcher's window.
        m_launcherPid = qm::PeerWindowPid(ConsoleLauncherWnd);
        // The announcement to the console launcher: our process id and window handle.
        uint32_t data[2] = {static_cast<uint32_t>(::getpid()), static_cast<uint32_t>(PeerHandle())};
        qm::SendPeerMessage(ConsoleLauncherWnd, qm::PEER_WM_COPYDATA, COPYDATA_CONSOLE, 0, data, sizeof(data),
                            kPeerSendWaitMs);
    }
    RebuildKeyOrders();
    if (CServiceProxy* svr = CurrentSvr()) m_sessionDay = svr->GetTradingDay();
    m_initialized = true;
    LoadHeraldane(true);
    // Deferred because it may show a modal box, which would otherwise hold up Initialize before it
    // returns.
    CallAfter(&MainFrame::TellSetAsideFiles);
    return true;
}

// Tells the user in one box about every file that was set aside, one line for each, and logs the
// full paths.
void MainFrame::TellSetAsideFiles() {
    const std::vector<qm_file::SetAsideNote> notes = qm_file::TakeSetAsideNotes();
    if (notes.empty()) return;
    CfgMgr* cfg = LoadedCfg();
    // The table's line texts are formats: taken only with the arguments given here.
    const auto format = [cfg](const char* key, const char* fallback) {
        return qm::LanguageTextToWx(cfg ? cfg->GetTextWithFormatCheck(key, fallback) : std::string(fallback));
    };
    const wxString movedLine = format("GUI_FILE_SET_ASIDE_LINE", "%s: %s; %s");
    const wxString keptLine = format("GUI_FILE_KEPT_IN_PLACE_LINE", "%s: %s");
    wxString text = LangText("GUI_FILE_SET_ASIDE_PROMPT");
    for (const qm_file::SetAsideNote& n : notes) {
        // Keeps the name after the last slash: "/a/b/layout.xml" gives "layout.xml". Without a
        // slash, rfind returns npos, adding 1 wraps to 0, and the whole text is used.
        const wxString file = wxString::FromUTF8(n.file.substr(n.file.rfind('/') + 1).c_str());
        const wxString instead = LangText(n.insteadKey.c_str());
        text += "\n";
        // An empty copy path means the file stayed where it was. That line's format takes two
        // texts, the other three, so format and arguments must be changed together.
        text += n.copy.empty() ? wxString::Format(keptLine, file, instead)
                               : wxString::Format(movedLine, file, instead, wxString::FromUTF8(n.copy.c_str()));
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "file set aside: %s -> %s", n.file.c_str(),
                                                n.copy.empty() ? "(stays in place)" : n.copy.c_str());
    }
    ShowModalBox(text, LangText("GUI_FILE_SET_ASIDE_CAPTION"), wxOK | wxICON_WARNING, this);
}

bool MainFrame::CreateNotebook() {
    // The local order engine is initialised under its lock before the layout is loaded, so pages
    // created from the layout find it ready.
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        CCritSecGuard guard(engine->GetMutex());
        engine->Init();
    }
    ybAuiNotebook* host = new ybAuiNotebook(this);
    m_layoutHost = host;
    // Both callbacks are installed before LoadLayout, so the host already has them while it reads
    // the layout.
    host->SetModuleProvider(&MainFrame::CreateModuleWindowCallback);
    host->SetMenuRebuildCallback(&MainFrame::RebuildMenuBar);
    host->LoadLayout(LayoutFilePath());
    CustomDefineUI();
    return true;
}

// Static, so that the layout host can call it as a plain function. The caption is filled in even
// when the result is false, which means there is no main window or no window for this module.
bool MainFrame::CreateModuleWindowCallback(int moduleId, wxWindow*& window, wxString& caption) {
    window = g_mainFrame ? g_mainFrame->GetModuleWindow(moduleId) : nullptr;
    caption = GetModuleCaption(moduleId);
    return window != nullptr;
}

bool MainFrame::CreateMyStatusBar() {
    SetStatusBar(new MyStatusBar(this));
    // Log lines collected before the log dialog existed are replayed in order. Without a dialog
    // they stay in the list.
    if (ILogDialog* dlg = LogDlgInstance()) {
        for (const PendingLogItem& item : m_pendingLogs) dlg->AddLogItem(item.Message, item.TypeKey, std::string());
        m_pendingLogs.clear();
    }
    return true;
}

// Applies the configured tab lock, panel names and panel short keys. It can run repeatedly, and it
// does nothing until both the layout host and a loaded configuration exist.
void MainFrame::CustomDefineUI() {
    CfgMgr* cfg = LoadedCfg();
    ybAuiNotebook* host = GetNotebook();
    if (!host || !cfg) return;
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) host->LockTabs(mw->FixPanel.value);
    // Emptied first because the loop below applies every panel's short key anew; keys from an
    // earlier run would otherwise remain.
    m_panelShortcutKeys.clear();
    if (std::vector<PanelSetItem>* panels = cfg->GetPanelSetList())
        for (const PanelSetItem& item : *panels) {
            // The alias is a fixed-size array that may be full without a terminator, hence the
            // bounded length. An empty alias falls back to the module's own caption, converted to
            // GBK to match the configured names.
            const std::string alias(item.AliasName, strnlen(item.AliasName, sizeof(item.AliasName)));
            const std::string caption = !alias.empty() ? alias : qm::WxToGbk(GetModuleCaption(item.id));
            cfg->SetPanelName(item.id, caption);
            ApplyPanelCaption(item.id, qm::GbkToWx(caption),
                              std::string(item.ShortKey, strnlen(item.ShortKey, sizeof(item.ShortKey))));
        }
    RegisterHideHotKey();
}

// The result says whether the window was really hidden.
bool MainFrame::HideToTray() {
    // Without a notification area the window is never hidden: nothing would bring it back.
    if (!m_taskBarIcon || !qm::HasNotificationArea()) return false;
    Hide();
    m_taskBarIcon->SetIcon(wxBitmapBundle(LoadMainIcon()), wxEmptyString);
    return true;
}

wxString MainFrame::BuildTitle() {
    wxString title = LangText("MAINFRAME_TITLE");
    CfgMgr* cfg = LoadedCfg();
    SystemParamCfg* sys = cfg ? cfg->GetSystemParamCfg() : nullptr;
    // Hiding the account takes a loaded configuration with the setting on; without a configuration
    // the account is shown.
    if (!(sys && sys->HideAccount.value)) {
        std::string user, broker;
        if (CServiceProxy* svr = CurrentSvr()) svr->GetBrokerIDUserID(user, broker, 0);
        title += "  -  " + qm::GbkToWx(user);
    }
    return title;
}

// Handled synchronously: when this returns, each page has processed the event. OnClose relies on
// that, since it saves the layout and tears the pages down afterwards.
void MainFrame::NotifyModulesSubscribe(bool subscribe) {
    for (wxWindow* page : PageWindows(GetNotebook())) {
        wxCommandEvent ev(wxEVT_SUBSCRIBE_EVENTS, page->GetId());
        ev.SetInt(subscribe ? 1 : 0);
        ev.SetEventObject(this);
        page->GetEventHandler()->ProcessEvent(ev);
    }
}

void MainFrame::NotifyModulesRelayout(int reason) {
    for (wxWindow* page : PageWindows(GetNotebook())) {
        // Queued, unlike the subscribe event, so pages lay themselves out after the current call
        // has finished. Each page needs its own heap event because the queue takes ownership.
        wxCommandEvent* ev = new wxCommandEvent(wxEVT_MAINFRAME_RELAYOUT, page->GetId());
        ev->SetInt(reason);
        wxQueueEvent(page->GetEventHandler(), ev);
    }
}

// Static, because it also serves as the layout host's callback. The Talvence menu needs both
// layout style 3 and a service that supports it; every other case, including no service, gets the
// J4 menu.
void MainFrame::RebuildMenuBar(int reason) {
    MainFrame* frame = g_mainFrame;
    if (!frame || !frame->GetNotebook()) return;
    frame->m_sashDelta = 0;
    frame->NotifyModulesRelayout(reason);
    CServiceProxy* svr = CurrentSvr();
    if (frame->GetNotebook()->GetLayoutStyle() == 3 && svr && svr->IsSupportTalvenceMenu())
        frame->CreateMenuBar_Talvence();
    else
        frame->CreateMenuBar_J4();
}

wxMenu* MainFrame::BuildLayoutMenu() {
    // Created on first use and kept for later menus.
    if (!m_importExport) m_importExport.reset(new CImportExport);
    return m_importExport->BuildLayoutMenu(nullptr);
}

bool MainFrame::Layout() {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return FrameBase::Layout();
    const wxSize client = GetClientSize();
    wxWindow* parent = host->GetParent();
    // The host may sit directly in the frame or inside another window such as a splitter. In the
    // second case the surrounding window fills the client area, and the host's size is left to it.
    if (parent == this) {
        host->SetSize(client);
        if (host->GetPosition() != wxPoint(0, 0)) host->Move(0, 0);
    } else if (MySplitterWindow* splitter = dynamic_cast<MySplitterWindow*>(parent)) {
        splitter->SetSize(client);
    } else if (parent) {
        parent->SetSize(client);
    }
    return FrameBase::Layout();
}

// Puts the window back where SaveWindowGeometry left it; without a loaded configuration it is
// centred, not maximised.
void MainFrame::RestoreGeometry() {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) {
        Centre(wxBOTH);
        Maximize(false);
        return;
    }
    const int w = cfg->GetWindowWidth(), h = cfg->GetWindowHeight();
    // Width and height both 0 stand for nothing saved, which leads to the centred 800 by 600
    // window below.
    if (w != 0 || h != 0) {
        Move(cfg->GetWindowPosX(), cfg->GetWindowPosY());
        SetSize(w, h);
        if (ybAuiNotebook* host = GetNotebook()) host->SetSizeRestored(true);
        // Maximised after the normal rectangle is set, so that rectangle is there to return to.
        // Status 1 is what SaveWindowGeometry writes for a maximised window; a saved 2, iconised,
        // opens as a normal window.
        Maximize(cfg->GetWindowStatus() == 1);
    } else {
        SetSize(800, 600);
        Centre(wxBOTH);
        Maximize(false);
    }
}

void MainFrame::SaveWindowGeometry() {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) return;
    if (IsIconized() || IsMaximized()) {
        // GTK keeps no restored rectangle it would hand out; the last normal one is kept.
        cfg->SetWindowStatus(IsIconized() ? 2 : 1);
        return;
    }
    const wxPoint p = GetPosition();
    const wxSize s = GetSize();
    cfg->SetWindowPos(p.x, p.y);
    // A size of 0 by 0 would be read at the next start as nothing saved, so sizes that are not
    // positive are not stored.
    if (s.x > 0 && s.y > 0) cfg->SetWindowSize(s.x, s.y);
    cfg->SetWindowStatus(0);
}

// The geometry is read first, while the window is still whole. Both pointers to the destroyed
// children are cleared, so GetNotebook and GetStatusBar answer null from then on.
void MainFrame::Uninitialize() {
    StopPluginHost();
    SaveWindowGeometry();
    if (m_layoutHost) {
        m_layoutHost->Destroy();
        m_layoutHost = nullptr;
    }
    if (wxStatusBar* bar = GetStatusBar()) {
        SetStatusBar(nullptr);
        bar->Destroy();
    }
}

void MainFrame::WakeSweep() {
    // A running timer is left alone: restarting it at every wake would push the next tick back
    // another 500 ms each time.
    if (m_sweepAllowed && !m_timer.IsRunning()) m_timer.Start(500, wxTIMER_CONTINUOUS);
}

// The periodic sweep: plugin watch, hiding to the tray and the time-outs of waiting local orders.
// It stops itself when none of these needs another tick, so whatever creates new work must call
// WakeSweep.
void MainFrame::OnTimer(wxTimerEvent&) {
    const bool pluginsWatched = CheckPluginsAlive();
    // Minimised soon after an activation: into the tray, where there is one.
    if (m_activated && m_taskBarIcon && IsIconized() && TrayHideDue(GetTickCount() - m_activationTick)) {
        // Cleared before hiding, so one activation sends the window to the tray at most once.
        m_activated = false;
        HideToTray();
    }
    // An activation is watched until it is too old to send the window to the tray.
    const bool trayPending = m_activated && m_taskBarIcon && GetTickCount() - m_activationTick <= 1500;
    CLocalOrderService* engine = CLocalOrderService::GetInstance();
    const bool waits = engine && engine->CheckWaitServCondTimeout();
    // Nothing left to sweep: the timer rests until something wakes it.
    if (!pluginsWatched && !trayPending && !waits) m_timer.Stop();
}

// Returns true when the close has been put off, and the caller must then leave without tearing
// anything down. It ends the running modal dialogs and arranges a single new Close for when none
// is left.
bool MainFrame::CloseAfterModalLoops(const wxCloseEvent& event) {
    if (!qm::ModalDialogsRunning()) return false;
    // The user's answer, if one was asked for, stands: the repeated close sees this flag and does
    // not ask again.
    m_closeDecided = true;
    qm::EndModalDialogs();
    // Another close attempt during the wait ends dialogs opened since, but does not queue a second
    // callback.
    if (m_closeQueued) return true;
    m_closeQueued = true;
    // Copied out because the event does not outlive its handler, while the callback runs later.
    // The repeated close is forced exactly when this one was.
    const bool force = !event.CanVeto();
    // The window may be destroyed before the last dialog ends; the weak reference then reads as
    // null and the callback does nothing.
    const wxWeakRef<MainFrame> self(this);
    qm::WhenNoModalDialog([self, force] {
        if (!self || self->IsBeingDeleted() || self->m_closeDone) return;
        // Reset before Close, so that a dialog opened in the meantime can put the close off once
        // more.
        self->m_closeQueued = false;
        self->Close(force);
    });
    return true;
}

void MainFrame::OnClose(wxCloseEvent& event) {
    // The window is going already: a second close (the close box, a signal) does nothing.
    if (m_closeDone) return;
    // Taken down before the question is asked, and created again below if the user decides to
    // stay.
    DestroyTradeInfoDlg();
    if (m_closingOnRequest || ConsoleStartMode || m_closeDecided) {
        // No question; a new day's statement waiting counts for nothing.
        if (m_statementWaits || m_statementAsking) DropWaitingStatement();
    } else if (event.CanVeto()) {
        // The braces around the lock matter: it is released before the question appears, so the
        // engine is not held up while the user thinks.
        bool hasLocal = false;
        if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
            CCritSecGuard guard(engine->GetMutex());
            hasLocal = engine->HasActiveLocalOrder();
        }
        const int answer = ShowModalBoxByKey(hasLocal ? "MAINFRAME_CLOSEMSGBOX_MSG_HASLOCALORDER" : "MAINFRAME_CLOSEMSGBOX_MSG",
                                             "MAINFRAME_CLOSEMSGBOX_TITLE", wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            CreateTradeInfoDlg(wxTheApp->GetTopWindow());
            event.Veto();
            return;
        }
    }
    // Every modal loop of the program ends first, as its Cancel or No would end it, whatever
    // window it belongs to: the window goes once none runs, not under one whose dialog lives on
    // its stack or whose caller goes on with the window's pages.
    if (CloseAfterModalLoops(event)) return;
    // From here on the close cannot be refused. The flag makes later close events return at the
    // top, and the steps below run once.
    m_closeDone = true;
    m_sweepAllowed = false;
    m_timer.Stop();
    m_confirmAnswerWait.Stop();
    // A day rollover's queries stop while the service exists: the window itself goes only at the
    // next idle, after the service, and the rollover's timer would still ask the service.
    m_rollover.reset();
    // The order entry floating as the small window docks back first, so that the layout keeps
    // it and the window's own place, not the one out of sight, is saved.
    if (wxWindow* entry = OrderEntryWindow())
        if (dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry))) CloseFloatingFrame(entry);
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) engine->SetWaitAddedHook(nullptr);
    ReadWriteServerParam(false);
    // Fetched once and used to the end, so the service that is stopped is also the one released
    // and removed.
    CServiceProxy* svr = CurrentSvr();
    if (svr) {
        svr->UnSubscribeBusinessData(BID_RtnInstrumentStatus, GID_MAIN_FRAME);
        svr->UnSubscribeBusinessData(BID_FrontDisconnected, GID_MAIN_FRAME);
    }
    DropTrayIcon(m_taskBarIcon);
    if (m_hideHotKeyRegistered) {
        if (m_hotKey) m_hotKey->Unregister();
        m_hideHotKeyRegistered = false;
    }
    // A side page and the kept transfer dialog go while the trading service still exists.
    if (IsSidePageShown()) RestoreNormalView();
    DestroyBankFutureTransferDialog();
    if (ybAuiNotebook* host = GetNotebook()) {
        // Pages drop their subscriptions and the layout is written while the pages still exist;
        // Uninitialize destroys them further down.
        NotifyModulesSubscribe(false);
        host->SaveLayout(LayoutFilePath());
    }
    // A handle of 0 means there is no such window, and a nonzero one may have gone stale, so it is
    // checked before the message is sent.
    if (m_heraldaneWnd != 0 && qm::IsPeerWindow(m_heraldaneWnd))
        qm::SendPeerMessage(m_heraldaneWnd, qm::PEER_WM_CLOSE, 0, 0, nullptr, 0, kPeerSendWaitMs);
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        // ProcessEvent runs the handler at once, so the engine has dealt with the save-and-stop
        // event before the trading service is stopped below.
        wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP);
        engine->ProcessEvent(stop);
    }
    if (m_beepThread) {
        m_beepThread->Stop();
        m_beepThread.reset();
    }
    // Stopped before the pages are destroyed, but released after them, so the service object is
    // still held while Uninitialize runs.
    if (svr) svr->Stop();
    Uninitialize();
    if (svr) {
        svr->Release();
        if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance()) mgr->RemoveAccount(svr);
    }
    // Skipping passes the event on to the default handler of wx, which destroys the frame.
    event.Skip();
}

void MainFrame::OnActivate(wxActivateEvent& event) {
    event.Skip();
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    // Without the tray setting no new activation is recorded, so there is none for OnTimer to act
    // on.
    if (!mw || !mw->MinTray.value) return;
    m_activated = event.GetActive();
    if (m_activated) {
        m_activationTick = GetTickCount();
        // The sweep timer may be resting, and without it nobody would notice that the window is
        // minimised shortly after.
        WakeSweep();
    }
}

// Requests the automatic lock after a quiet spell. It needs the layout host, a loaded
// configuration and the setting to be on.
void MainFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    if (!GetNotebook() || !mw || !mw->AutoLock.value) return;
    const bool inTray = m_taskBarIcon && m_taskBarIcon->IsIconInstalled();
    const uint32_t lastInput = qm::LastInputTick();
    // One lock request per quiet spell: idle events keep coming while the request waits.
    if (m_lockRequested && m_lockRequestInput == lastInput) return;
    if (qm::AutoLockDue(GetTickCount(), lastInput, 300, IsShown(), inTray)) {
        m_lockRequested = true;
        m_lockRequestInput = lastInput;
        // Sent as the lock menu command and queued, so LockFrame runs after this idle handler has
        // returned.
        wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, 109));
    }
}

// Works through the current main window and gives null when there is none or its layout host is
// not there, before CreateNotebook or after Uninitialize.
wxWindow* MainFrame::EmbedPluginPanel(int position, const wxString& title, const std::string& appId) {
    ybAuiNotebook* host = g_mainFrame ? g_mainFrame->GetNotebook() : nullptr;
    return host ? host->EmbedQuotePlugin(position, title, appId) : nullptr;
}

// Counterpart of EmbedPluginPanel. False also covers a missing main window or layout host, so a
// late call during the close does no harm.
bool MainFrame::RemovePluginPanel(int position, const std::string& appId) {
    ybAuiNotebook* host = g_mainFrame ? g_mainFrame->GetNotebook() : nullptr;
    return host ? host->RemoveQuotePlugin(position, appId) : false;
}
