#include "terminal/app/MainFrame.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/minifram.h>
#include <wx/splitter.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/aui/auibook.h>
#include <wx/weakref.h>

#include "platform/desktop/GlobalHotKey.h"
#include "platform/desktop/InputActivity.h"
#include "platform/win/Clock.h"
#include "platform/desktop/NotificationArea.h"
#include "platform/desktop/PeerWindows.h"
#include "terminal/app/BeepThread.h"
#include "terminal/app/CommandLine.h"
#include "terminal/app/ConsoleChannel.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/app/MainCallbacks.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/MyApp.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/app/ServerParamFile.h"
#include "terminal/app/Switchboard.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/ImportExport.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

int OptionColorMode = 0;

namespace {
MainFrame* g_mainFrame = nullptr;
bool g_requeryPromptOpen = false;
constexpr int kHideHotKeyId = 700;
// How long a send to the viewer or the launcher may wait for its answer.
constexpr int32_t kPeerSendWaitMs = 5000;

// Log texts are GBK, as every file the program writes.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

void ShellLog(const std::string& text) {
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "%s", text.c_str());
}

void SendConsoleReply(int32_t sequence, int32_t status) {
    const ConsoleReply reply{sequence, status};
    qm::SendPeerMessage(ConsoleLauncherWnd, qm::PEER_WM_COPYDATA, COPYDATA_CONSOLE, 1, &reply, sizeof(reply),
                        kPeerSendWaitMs);
}

CfgMgr* LoadedCfg() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg && cfg->IsLoaded() ? cfg : nullptr;
}

wxString LayoutFilePath() {
    std::string path = "layout.xml";
    PrependProgramDir(path);
    return wxString::FromUTF8(path.c_str());
}

// Every page window of the layout host, in page order.
std::vector<wxWindow*> PageWindows(ybAuiNotebook* host) {
    std::vector<wxWindow*> out;
    if (!host) return out;
    for (int i = 0; i < host->GetPageCount(); ++i)
        if (wxWindow* w = host->GetPageWindow(i)) out.push_back(w);
    return out;
}

} // namespace

void NoticeList::Set(int index, const std::string& text) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= m_entries.size()) m_entries.resize(index + 1);
    m_entries[index] = text;
}

std::string NoticeList::JoinAll() const {
    std::string all;
    for (const std::string& e : m_entries) all += e;
    return all;
}

MainFrame* MainFrame::Instance() { return g_mainFrame; }

int HideHotKeyOf(const char* key1, const char* key2, const char* key3, const char* key4, const char* key5,
                 unsigned& modifiers) {
    modifiers = 0;
    const size_t len = strnlen(key1, 32);
    if (len < 2) return 0;
    const int n = std::atoi(std::string(key1 + 1, len - 1).c_str());
    if (n + 111 <= 0) return 0;
    if (key2[0]) modifiers |= qm::HOTKEY_MOD_ALT;
    if (key3[0]) modifiers |= qm::HOTKEY_MOD_CONTROL;
    if (key4[0]) modifiers |= qm::HOTKEY_MOD_SHIFT;
    if (key5[0]) modifiers |= qm::HOTKEY_MOD_WIN;
    return n + 111;
}

MainFrame::MainFrame() : FrameBase(), m_timer(this) {
    g_mainFrame = this;
    SetMainCallbackTarget(this);
    m_notices.reset(new NoticeList);
    m_beepThread.reset(new CBeepThread);
    if (!m_beepThread->Start()) m_beepThread.reset();
    Bind(wxEVT_TIMER, &MainFrame::OnTimer, this, m_timer.GetId());
    m_timer.Start(500, wxTIMER_CONTINUOUS);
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
    Bind(wxEVT_OPEN_CONFIG_PAGE, &MainFrame::OnOpenConfigPage, this);
    Bind(wxEVT_FOCUS_QUOTE, &MainFrame::OnFocusQuote, this);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateOrderModeMenu, this, 118);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateOrderModeMenu, this, 131, 137);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateLayoutMenu, this, 211, 311);
    for (int id : {152, 153, 457, 458, 459, 460, 461}) Bind(wxEVT_MENU, &MainFrame::OnPostToWindow, this, id);
    Bind(wxEVT_MENU, &MainFrame::OnOptionColours, this, 205, 206);
    Bind(wxEVT_MENU, &MainFrame::OnExecOrderHint, this, 208);
    Bind(wxEVT_MENU, &MainFrame::OnOpenLogFolder, this, 151);
    Bind(wxEVT_FIVE_PRICE_LIST_TOGGLED, &MainFrame::OnFivePriceListToggled, this);
    Bind(wxEVT_OPTION_EXPIRE_WARNING, &MainFrame::OnOptionExpireWarning, this);
    Bind(wxEVT_CHECK_SHORTCUT_KEYS, &MainFrame::OnCheckShortcutKeys, this);
    if (CPlatformSvrMgr::GetInstance())
        for (const MainSubscription& s : kMainSubscriptions)
            if (CServiceProxy* svr = CurrentSvr()) svr->SubscribeBusinessData(s.bid, GID_MAIN_FRAME, s.callback, false);
    if (AuxDialogs().TradingNoticeDlg) m_tradingNoticeDlg = AuxDialogs().TradingNoticeDlg(this);
}

MainFrame::~MainFrame() {
    m_timer.Stop();
    m_pendingLogs.clear();
    if (m_beepThread) {
        m_beepThread->Stop();
        m_beepThread.reset();
    }
    m_notices.reset();
    m_hotKey.reset();
    qm::SetKeyInterceptor(nullptr);
    qm::RemoveInputActivityFilter();
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        SetMainCallbackTarget(nullptr);
    }
}

ybAuiNotebook* MainFrame::GetNotebook() const { return static_cast<ybAuiNotebook*>(m_layoutHost); }

bool MainFrame::IsRequeryPromptOpen() const { return g_requeryPromptOpen; }

bool MainFrame::InitializeBefLogin(bool afterLogin, MyApp*) {
    if (!afterLogin) {
        MainFrame* frame = new MainFrame;
        wxTheApp->SetTopWindow(frame);
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "MainFrame::InitializeBefLogin");
        return true;
    }
    return true;
}

bool MainFrame::Initialize(const wxSize& size, const wxString& name) {
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "MainFrame::Initialize");
    CreateLockTopMenu();
    if (!Create(nullptr, wxID_ANY, BuildTitle(), wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN,
                name))
        return false;
    OpenPeerChannel();
    qm::InstallInputActivityFilter();
    m_taskBarIcon = new MainTaskBarIcon(this);
    SetIcon(LoadMainIcon());
    if (!CreateNotebook() || !CreateMyStatusBar()) return false;
    RebuildMenuBar(292);
    SetAutoLayout(true);
    CustomDefineUI();
    if (!m_tradingNoticeDlg && AuxDialogs().TradingNoticeDlg) m_tradingNoticeDlg = AuxDialogs().TradingNoticeDlg(this);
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
        if (svr->IsPluginsEnabled()) wxQueueEvent(this, new wxCommandEvent(wxEVT_LOAD_PLUGINS));
    if (CfgMgr* cfg = LoadedCfg())
        if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) {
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
    m_initialized = true;
    LoadHeraldane(true);
    return true;
}

bool MainFrame::CreateNotebook() {
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        CCritSecGuard guard(engine->GetMutex());
        engine->Init();
    }
    ybAuiNotebook* host = new ybAuiNotebook(this);
    m_layoutHost = host;
    host->SetModuleProvider(&MainFrame::CreateModuleWindowCallback);
    host->SetMenuRebuildCallback(&MainFrame::RebuildMenuBar);
    host->LoadLayout(LayoutFilePath());
    CustomDefineUI();
    return true;
}

bool MainFrame::CreateModuleWindowCallback(int moduleId, wxWindow*& window, wxString& caption) {
    window = g_mainFrame ? g_mainFrame->GetModuleWindow(moduleId) : nullptr;
    caption = GetModuleCaption(moduleId);
    return window != nullptr;
}

bool MainFrame::CreateMyStatusBar() {
    SetStatusBar(new MyStatusBar(this));
    if (ILogDialog* dlg = LogDlgInstance()) {
        for (const PendingLogItem& item : m_pendingLogs) dlg->AddLogItem(item.Message, item.TypeKey, std::string());
        m_pendingLogs.clear();
    }
    return true;
}

void MainFrame::HandOffLog(const LogMessage& message, const std::string& typeKey, const std::string& time) {
    ILogDialog* dlg = LogDlgInstance();
    if (GetStatusBar() && dlg) {
        dlg->AddLogItem(message, typeKey, time);
        return;
    }
    m_pendingLogs.push_back(PendingLogItem{typeKey, message});
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "log item waits for the log dialog: %s %s",
                                            typeKey.c_str(), message.FormatKey.c_str());
}

void MainFrame::CustomDefineUI() {
    CfgMgr* cfg = LoadedCfg();
    ybAuiNotebook* host = GetNotebook();
    if (!host || !cfg) return;
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) host->LockTabs(mw->FixPanel.value);
    m_panelShortcutKeys.clear();
    if (std::vector<PanelSetItem>* panels = cfg->GetPanelSetList())
        for (const PanelSetItem& item : *panels) {
            const std::string alias(item.AliasName, strnlen(item.AliasName, sizeof(item.AliasName)));
            const std::string caption = !alias.empty() ? alias : qm::WxToGbk(GetModuleCaption(item.id));
            cfg->SetPanelName(item.id, caption);
            ApplyPanelCaption(item.id, qm::GbkToWx(caption),
                              std::string(item.ShortKey, strnlen(item.ShortKey, sizeof(item.ShortKey))));
        }
    RegisterHideHotKey();
}

void MainFrame::RegisterHideHotKey() {
    CfgMgr* cfg = LoadedCfg();
    ybAuiNotebook* host = GetNotebook();
    if (!host || !cfg) return;
    if (m_hideHotKeyRegistered) {
        if (m_hotKey) m_hotKey->Unregister();
        m_hideHotKeyRegistered = false;
    }
    if (host->GetLayoutStyle() != 3) return;
    SystemParamCfg* sys = cfg->GetSystemParamCfg();
    if (!sys || !sys->bUse.value) return;
    unsigned mods = 0;
    const int vk = HideHotKeyOf(sys->key1.value, sys->key2.value, sys->key3.value, sys->key4.value, sys->key5.value, mods);
    if (vk <= 0) return;
    if (!m_hotKey) m_hotKey.reset(new qm::GlobalHotKey);
    if (m_hotKey->Register(kHideHotKeyId, mods, vk, [this](int id) { OnHotKey(id); })) m_hideHotKeyRegistered = true;
}

bool MainFrame::HideToTray() {
    // Without a notification area the window is never hidden: nothing would bring it back.
    if (!m_taskBarIcon || !qm::HasNotificationArea()) return false;
    Hide();
    m_taskBarIcon->SetIcon(wxBitmapBundle(LoadMainIcon()), wxEmptyString);
    return true;
}

void MainFrame::OnHotKey(int) {
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "hide hot key pressed");
    if (IsIconized()) {
        if (m_taskBarIcon) {
            wxTaskBarIconEvent ev(wxEVT_TASKBAR_LEFT_DOWN, m_taskBarIcon);
            m_taskBarIcon->ProcessEvent(ev);
        }
    } else {
        Iconize(true);
    }
}

wxString MainFrame::BuildTitle() {
    wxString title = LangText("MAINFRAME_TITLE");
    CfgMgr* cfg = LoadedCfg();
    SystemParamCfg* sys = cfg ? cfg->GetSystemParamCfg() : nullptr;
    if (!(sys && sys->HideAccount.value)) {
        std::string user, broker;
        if (CServiceProxy* svr = CurrentSvr()) svr->GetBrokerIDUserID(user, broker, 0);
        title += "  -  " + qm::GbkToWx(user);
    }
    return title;
}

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
        wxCommandEvent* ev = new wxCommandEvent(wxEVT_MAINFRAME_RELAYOUT, page->GetId());
        ev->SetInt(reason);
        wxQueueEvent(page->GetEventHandler(), ev);
    }
}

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
    if (!m_importExport) m_importExport = new CImportExport;
    return m_importExport->BuildLayoutMenu(nullptr);
}

bool MainFrame::Layout() {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return FrameBase::Layout();
    const wxSize client = GetClientSize();
    wxWindow* parent = host->GetParent();
    if (parent == this) {
        host->SetSize(client);
        if (host->GetPosition() != wxPoint(0, 0)) host->Move(0, 0);
    } else if (MySplitterWindow* splitter = wxDynamicCast(parent, MySplitterWindow)) {
        splitter->SetSize(client);
    } else if (parent) {
        parent->SetSize(client);
    }
    return FrameBase::Layout();
}

void MainFrame::RestoreGeometry() {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) {
        Centre(wxBOTH);
        Maximize(false);
        return;
    }
    const int w = cfg->GetWindowWidth(), h = cfg->GetWindowHeight();
    if (w != 0 || h != 0) {
        Move(cfg->GetWindowPosX(), cfg->GetWindowPosY());
        SetSize(w, h);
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
    if (s.x > 0 && s.y > 0) cfg->SetWindowSize(s.x, s.y);
    cfg->SetWindowStatus(0);
}

void MainFrame::Uninitialize() {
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

void MainFrame::OnTimer(wxTimerEvent&) {
    // Minimised soon after an activation: into the tray, where there is one.
    if (m_activated && m_taskBarIcon && IsIconized() && TrayHideDue(GetTickCount() - m_activationTick)) {
        m_activated = false;
        HideToTray();
    }
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) engine->CheckWaitServCondTimeout();
}

void MainFrame::OnClose(wxCloseEvent& event) {
    DestroyTradeInfoDlg();
    if (m_closingOnRequest || ConsoleStartMode) {
        // No question; modal dialogs of this window are asked to close first.
        for (wxWindow* w : wxTopLevelWindows) {
            wxDialog* dlg = wxDynamicCast(w, wxDialog);
            if (dlg && dlg->IsModal() && dlg->GetParent() == this) dlg->Close();
        }
    } else if (event.CanVeto()) {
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
    m_timer.Stop();
    if (m_heraldaneWnd != 0 && qm::IsPeerWindow(m_heraldaneWnd))
        qm::SendPeerMessage(m_heraldaneWnd, qm::PEER_WM_CLOSE, 0, 0, nullptr, 0, kPeerSendWaitMs);
    ReadWriteServerParam(false);
    CServiceProxy* svr = CurrentSvr();
    if (svr) {
        svr->UnSubscribeBusinessData(BID_RtnInstrumentStatus, GID_MAIN_FRAME);
        svr->UnSubscribeBusinessData(BID_FrontDisconnected, GID_MAIN_FRAME);
    }
    if (m_taskBarIcon) {
        m_taskBarIcon->RemoveIcon();
        delete m_taskBarIcon;
        m_taskBarIcon = nullptr;
    }
    if (m_hideHotKeyRegistered) {
        if (m_hotKey) m_hotKey->Unregister();
        m_hideHotKeyRegistered = false;
    }
    if (ybAuiNotebook* host = GetNotebook()) {
        NotifyModulesSubscribe(false);
        host->SaveLayout(LayoutFilePath());
    }
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP);
        engine->ProcessEvent(stop);
    }
    if (m_beepThread) {
        m_beepThread->Stop();
        m_beepThread.reset();
    }
    if (svr) svr->Stop();
    Uninitialize();
    if (svr) {
        svr->Release();
        if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance()) mgr->RemoveAccount(svr);
    }
    event.Skip();
}

void MainFrame::OnInstrumentStatus(wxCommandEvent& event) {
    std::unique_ptr<char[]> record(static_cast<char*>(event.GetClientData()));
    if (!record) return;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    localtime_r(&tv.tv_sec, &t);
    char when[64];
    std::snprintf(when, sizeof(when), "%04d/%02d/%02d %02d:%02d:%02d:%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000));
    LogMessage msg;
    if (CServiceProxy* svr = CurrentSvr()) msg.Title = svr->GetExchangeName(FieldText(record.get(), 9));
    msg.FormatKey = InstrumentStatusKey(record[80]);
    HandOffLog(msg, "LOG_TYPE_GLOBAL", when);
    CfgMgr* cfg = LoadedCfg();
    SystemParamCfg* sys = cfg ? cfg->GetSystemParamCfg() : nullptr;
    if (sys && sys->TradeTimeSoundPrompt.value && m_beepThread) m_beepThread->Request(2);
}

void MainFrame::OnFrontDisconnected(wxCommandEvent& event) {
    const intptr_t reason = reinterpret_cast<intptr_t>(event.GetClientData());
    if (!GetHandle() || reason == 0) return;
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "disconnection prompt requested, reason %ld",
                                            static_cast<long>(reason));
    if (!m_disConnPromptDlg && AuxDialogs().DisConnPromptDlg) m_disConnPromptDlg = AuxDialogs().DisConnPromptDlg(this);
    if (!m_disConnPromptDlg) return;
    m_disConnPromptDlg->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    if (IsShown() && IsIconized()) Iconize(false);
    m_disConnPromptDlg->Show();
}

void MainFrame::OnLinkLog(wxCommandEvent& event) {
    std::string name;
    char data[kLoginPackage];
    int32_t length = 0, value = 0;
    if (!GetShareData(event.GetInt(), &name, data, &length, sizeof(data), &value)) return;
    RemoveShareData(event.GetInt());
    LogMessage msg;
    msg.FormatKey = name;
    HandOffLog(msg, "LOG_TYPE_SYSTEM", std::string());
    if (value != 2 || length != kLoginPackage) return;
    int32_t errorId;
    std::memcpy(&errorId, data + 184, sizeof(errorId));
    const std::string errorMsg = FieldText(data + 188, 81);
    if (!LoginMessageShown(errorId, errorMsg)) return;
    const char* head = data[12] != 0 ? "\xE4\xBA\xA4\xE6\x98\x93\xE7\x99\xBB\xE5\xBD\x95\xE4\xBF\xA1\xE6\x81\xAF\r\n\r\n"  // 交易登录信息
                                     : "\xE8\xA1\x8C\xE6\x83\x85\xE7\x99\xBB\xE5\xBD\x95\xE4\xBF\xA1\xE6\x81\xAF\r\n\r\n";  // 行情登录信息
    const wxString text = wxString::FromUTF8(head) + qm::GbkToWx(errorMsg);
    if (!m_tradingNoticeDlg) {
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "login message without a notice dialog");
        return;
    }
    m_tradingNoticeDlg->AddNotice(text);
    ShowTradingNoticeDlg(wxSize(640, 200));
}

void MainFrame::ShowTradingNoticeDlg(const wxSize& size) {
    wxWindow* w = m_tradingNoticeDlg ? m_tradingNoticeDlg->Window() : nullptr;
    if (!w) return;
    w->SetSize(size);
    w->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    w->Show();
    w->Raise();
}

void MainFrame::OnTradingNoticeOrAlert(wxCommandEvent& event) {
    std::unique_ptr<char[]> record(static_cast<char*>(event.GetClientData()));
    if (!record) return;
    if (event.GetInt() == 0) {
        const wxString text = qm::GbkToWx(TradingNoticeText(record.get()));
        if (GetHandle() && m_tradingNoticeDlg) {
            m_tradingNoticeDlg->AddNotice(text);
            ShowTradingNoticeDlg(wxSize(700, 400));
        } else {
            m_pendingNotices.push_back(text);
        }
        return;
    }
    ITradeInfoPopup* popup = TradeInfoInstance();
    if (!popup) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::string a = FieldText(record.get(), 11), b = FieldText(record.get() + 11, 501);
    const char* yesNoKey = record[512] == 'N' ? "NO_TEXT" : "YES_TEXT";
    const std::string yesNo = cfg->GetText(yesNoKey);
    const std::string format = cfg->GetTextWithFormatCheck("ALERT_MESSAGE_TEXT", "%s%s%s");
    char detail[2048];
    std::snprintf(detail, sizeof(detail), format.c_str(), a.c_str(), b.c_str(), yesNo.c_str());
    popup->AddMessage(qm::GbkToWx(detail), LangText("ALERT_MESSAGE"), true);
    LogMessage msg;
    msg.Title = "ALERT_MESSAGE";
    msg.FormatKey = "ALERT_MESSAGE_TEXT";
    msg.Params = {{a, 0}, {b, 0}, {yesNoKey, 1}};
    PostTradeInfo(msg);
}

void MainFrame::OnNotice(wxCommandEvent& event) {
    std::unique_ptr<char[]> package(static_cast<char*>(event.GetClientData()));
    if (!package) return;
    const int index = NoticeIndexOf(package.get() + 529);
    if (index < 0 || index > 99) {
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "notice with an unusable sequence label ignored");
    } else {
        m_notices->Set(index, FieldText(package.get() + 28, 529 - 28));
    }
    // The notice viewer takes the list when the last answer is in.
    if (package[16] != 0) LoadHeraldane(false);
}

void MainFrame::LoadHeraldane(bool atInitialization) {
    const bool ready = GetHandle() && m_notices && !m_notices->JoinAll().empty();
    if (!(ready && m_initialized && (!atInitialization || m_notices->pending))) {
        if (m_notices && !(atInitialization && m_initialized)) m_notices->pending = true;
        return;
    }
    std::string dir;
    PrependProgramDir(dir);
    const std::vector<std::string> args = NoticeViewerArgs(dir, PeerHandle());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // An argument list: the path is never read by a shell.
    const long pid = args[0][0] == '/' ? wxExecute(argv.data(), wxEXEC_ASYNC) : 0;
    if (pid > 0) m_viewerPids.insert(static_cast<int32_t>(pid));
    char line[1024];
    std::snprintf(line, sizeof(line), Gbk("LoadHeraldane(%x,%d)中CreateProcess()=%d, strcmd=\"%s\" %s").c_str(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_notices.get())), atInitialization ? 1 : 0,
                  pid > 0 ? 1 : 0, args[0].c_str(), args[1].c_str());
    ShellLog(line);
}

int64_t MainFrame::OnPeerCopyData(const qm::PeerMessage& msg) {
    char line[256];
    std::snprintf(line, sizeof(line), Gbk("MainFrame::MSWWindowProc：收到WM_COPYDATA wParam=0x%x, dwData=%d, cbData=0x%x").c_str(),
                  static_cast<unsigned>(msg.wParam), static_cast<int>(msg.dwData), static_cast<unsigned>(msg.data.size()));
    ShellLog(line);
    if (msg.wParam == COPYDATA_NOTICE_VIEWER) {
        if (!m_viewerPids.count(msg.senderPid)) {
            ShellLog("notice channel: message of process " + std::to_string(msg.senderPid) + " refused (not a viewer of ours)");
            return 0;
        }
        int32_t handle = 0;
        switch (NoticeMessageAction(msg.dwData, msg.data, handle)) {
        case NoticeAction::SendContent: {
            std::snprintf(line, sizeof(line), Gbk("MainFrame::MSWWindowProc：转发wxEVT_SEND_IE_CONTENT事件，SetInt(0x%x)").c_str(),
                          static_cast<unsigned>(handle));
            ShellLog(line);
            wxCommandEvent* ev = new wxCommandEvent(wxEVT_SEND_IE_CONTENT, 0);
            ev->SetInt(handle);
            wxQueueEvent(this, ev);
            break;
        }
        case NoticeAction::ViewerGone:
            m_heraldaneWnd = 0;
            break;
        case NoticeAction::Ignore:
            break;
        }
        return 0;
    }
    if (msg.wParam == COPYDATA_CONSOLE && ConsoleStartMode) {
        if (m_launcherPid <= 0 || msg.senderPid != m_launcherPid) {
            ShellLog("console channel: message of process " + std::to_string(msg.senderPid) + " refused (not the launcher)");
            return 0;
        }
        OnConsoleCommand(msg.dwData, msg.data);
        return 0;
    }
    // Every other channel belongs to the plug-in host, which is not part of this build.
    if (CServiceProxy* svr = CurrentSvr())
        if (svr->IsPluginsEnabled()) ShellLog("copy data for the plug-in host dropped: no plug-in host");
    return 0;
}

void MainFrame::OnSendIEContent(wxCommandEvent& event) {
    const int32_t handle = event.GetInt();
    std::string text = m_notices ? m_notices->JoinAll() : std::string();
    if (handle == 0 || !qm::IsPeerWindow(handle)) return;
    m_heraldaneWnd = handle;
    if (text.size() > qm::kMaxPeerData) text.resize(qm::kMaxPeerData);
    std::string line = Gbk("MainFrame::OnSendIEContent：将发送WM_COPYDATA， m_heraldaneWnd=0x");
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(handle));
    ShellLog(line + hex + ",Content：[" + text + "]");
    qm::SendPeerMessage(handle, qm::PEER_WM_COPYDATA, COPYDATA_NOTICE_VIEWER, 2, text.data(),
                        static_cast<uint32_t>(text.size()), kPeerSendWaitMs);
}

void MainFrame::OnConsoleCommand(uint32_t dwData, const std::string& data) {
    // An empty block stands for a missing data pointer.
    if (data.empty()) return;
    if (dwData == 1) {
        // Quit through the normal close (no question: the closing flag is set).
        m_closingOnRequest = true;
        CallAfter([this]() { Close(); });
        return;
    }
    if (dwData != 0) return;
    if (data.size() < sizeof(ConsoleCommandRecord))
        ShellLog("console command of " + std::to_string(data.size()) + " bytes refused");
    RunConsoleCommand(data.data(), data.size(), CurrentServicePort(), SendConsoleReply, [] { return std::rand(); });
}

void MainFrame::OnSettlementConfirmQueried(wxCommandEvent&) {
    ybAuiNotebook* host = GetNotebook();
    if (!host || g_requeryPromptOpen) return;
    std::vector<long> counts;
    for (wxWindow* page : PageWindows(host)) {
        wxCommandEvent ask(wxEVT_QUERY_RECORD_COUNT, page->GetId());
        ask.SetInt(1);
        ask.SetExtraLong(0);
        page->GetEventHandler()->ProcessEvent(ask);
        counts.push_back(ask.GetExtraLong());
    }
    if (NeedsRequeryPrompt(counts, PlatformCfg::MaxItemCountForAutoResort)) {
        g_requeryPromptOpen = true;
        const int answer = ShowModalBox(
            wxString::FromUTF8("\xE9\x87\x8D\xE6\x8E\xA5\xE4\xBA\xA4\xE6\x98\x93\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE6\x88\x90"
                               "\xE5\x8A\x9F\xE3\x80\x82\xE6\x9C\x89\xE5\x85\xB3\xE6\x95\xB0\xE6\x8D\xAE\xE5\x8F\xAF\xE8\x83\xBD"
                               "\xE5\xB7\xB2\xE8\xBF\x87\xE6\x9C\x9F\xEF\xBC\x8C\xE6\x98\xAF\xE5\x90\xA6\xE9\x87\x8D\xE6\x96\xB0"
                               "\xE6\x9F\xA5\xE8\xAF\xA2\xEF\xBC\x9F"),  // 重接交易服务器成功。有关数据可能已过期，是否重新查询？
            LangText("USERLOGINDLG_INFORMATION"), wxYES_NO, this);
        g_requeryPromptOpen = false;
        if (answer != wxYES) return;
    }
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    svr->ClearReqInQryQueue(63);
    CThostFtdcQryTradingAccountField account{};
    svr->ReqQryTradingAccount(account, 0);
    CThostFtdcQryTradeField trade{};
    svr->ReqQryTrade(trade, 0);
    CThostFtdcQryOrderField order{};
    svr->ReqQryOrder(order, 0);
    CThostFtdcQryInvestorPositionDetailField detail{};
    svr->ReqQryInvestorPositionDetail(detail, 0);
    CThostFtdcQryInvestorPositionField position{};
    svr->ReqQryInvestorPosition(position, 0);
    if (PlatformCfg::UseComb) {
        CThostFtdcQryInvestorPositionCombineDetailField comb{};
        svr->ReqQryInvestorPositionCombineDetail(comb, 0);
    }
}

void MainFrame::OnTradeInfoLog(wxCommandEvent& event) {
    std::unique_ptr<LogMessage> msg(static_cast<LogMessage*>(event.GetClientData()));
    if (msg) HandOffLog(*msg, "LOG_TYPE_ORDER", std::string());
}

void MainFrame::OnQueryLayoutInfo(wxCommandEvent& event) {
    // Without a layout host the question stays unanswered.
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    event.SetInt(host->GetLayoutStyle());
    event.SetClientData(new wxString(host->GetLayoutName()));
}

void MainFrame::ForwardTo(int moduleId, wxCommandEvent& event) {
    wxWindow* target = FindWindow(moduleId);
    if (!target || target == this || target == event.GetEventObject()) return;
    // A copy that does not climb back up to this window when the target leaves it.
    wxCommandEvent copy(event);
    copy.StopPropagation();
    target->GetEventHandler()->ProcessEvent(copy);
}

void MainFrame::ForwardToOrderPanel(wxCommandEvent& event) { ForwardTo(GID_ORDER_INSERT_PANEL, event); }

void MainFrame::ForwardToLocalOrderPage(wxCommandEvent& event) {
    const wxEventType type = event.GetEventType();
    const int target = type == wxEVT_BATCH_ORDER_ADDED    ? GID_QUERY_ORDER_BATCH
                       : type == wxEVT_PARKED_ORDER_ADDED ? GID_QUERY_ORDER_PARKED
                       : type == wxEVT_CONDITION_ORDER_ADDED ? GID_QUERY_ORDER_CONDITION
                                                             : GID_QUERY_ORDER_POSITION;
    ForwardTo(target, event);
}

void MainFrame::OnOrderInstrumentChanged(wxCommandEvent& event) {
    // The plug-in host's current instrument would be set here; this build has no plug-in host.
    ForwardTo(GID_QUOT_TABLE, event);
}

void MainFrame::RelaySelection(wxWindow* target, const std::string& instrument, long sender) {
    int32_t id = 0;
    PutShareData(instrument.c_str(), nullptr, id, 0, 0);
    wxCommandEvent relay(wxEVT_INSTRUMENT_SELECTED, target->GetId());
    relay.SetInt(id);
    relay.SetExtraLong(sender);
    relay.SetEventObject(this);
    relay.StopPropagation();
    target->GetEventHandler()->ProcessEvent(relay);
}

void MainFrame::OnInstrumentSelected(wxCommandEvent& event) {
    std::string instrument;
    if (GetShareData(event.GetInt(), &instrument, nullptr, nullptr, 0, nullptr)) RemoveShareData(event.GetInt());
    const long sender = event.GetExtraLong();
    wxWindow* board = FindWindow(GID_OPTION_TPRICE);
    wxWindow* quote = FindWindow(GID_QUOT_TABLE);
    wxWindow* entry = OrderEntryWindow();
    const SelectionRelay relay = RelayInstrumentSelection(sender, board != nullptr, quote != nullptr, entry != nullptr);
    if (relay.optionBoard) RelaySelection(board, instrument, GID_QUOT_TABLE);
    if (relay.orderEntry) RelaySelection(entry, instrument, sender);
}

void MainFrame::OnRequeryTradingAccount(wxCommandEvent&) {
    if (CServiceProxy* svr = CurrentSvr()) {
        CThostFtdcQryTradingAccountField query{};
        svr->ReqQryTradingAccount(query, 0);
    }
}

void MainFrame::OnConfigItemsChanged(wxCommandEvent& event) {
    std::string name;
    if (!GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    const ChangedItemsPlan plan = PlanChangedItems(ChangedItemNumbers(name));
    if (plan.customDefineUI) CustomDefineUI();
    if (plan.positionOrderPage25)
        if (wxWindow* page = FindWindow(GID_QUERY_ORDER_POSITION)) {
            wxCommandEvent* ev = new wxCommandEvent(wxEVT_CFG_CHANGED, page->GetId());
            ev->SetInt(25);
            wxQueueEvent(page->GetEventHandler(), ev);
        }
    std::vector<wxWindow*> told;
    for (int id : plan.windows) {
        wxWindow* w = GetModuleWindow(id);
        if (!w || std::find(told.begin(), told.end(), w) != told.end()) continue;
        told.push_back(w);
        wxCommandEvent* ev = new wxCommandEvent(wxEVT_CFG_CHANGED, w->GetId());
        ev->SetInt(0);
        wxQueueEvent(w->GetEventHandler(), ev);
        w->Refresh();
    }
    RebuildKeyOrders();
    Update();
}

void MainFrame::OnColorPlanChanged(wxCommandEvent& event) {
    std::vector<wxWindow*> windows;
    if (event.GetInt() == 3) {
        if (wxWindow* quote = GetModuleWindow(GID_QUOT_TABLE)) windows.push_back(quote);
    } else if (event.GetInt() == 20) {
        windows = PageWindows(GetNotebook());
    }
    for (wxWindow* w : windows) {
        wxCommandEvent changed(wxEVT_CFG_CHANGED, w->GetId());
        changed.SetInt(0);
        changed.StopPropagation();
        w->GetEventHandler()->ProcessEvent(changed);
        w->Refresh();
    }
}

void MainFrame::OnPromptSound(wxCommandEvent& event) {
    const int kind = PromptSoundKind(event.GetInt());
    if (kind != 0 && m_beepThread) m_beepThread->Request(static_cast<uintptr_t>(kind));
}

void MainFrame::OnRelogin(wxCommandEvent&) {
    ReadWriteServerParam(false);
    if (CfgMgr* cfg = LoadedCfg()) cfg->Save();
    Restart();
}

void MainFrame::OnExit(wxCommandEvent&) { Close(); }

void MainFrame::ApplyPanelCaption(int moduleId, const wxString& caption, const std::string& keyName) {
    ybAuiNotebook* host = GetNotebook();
    CfgMgr* cfg = LoadedCfg();
    if (!host) return;
    if (cfg && !keyName.empty())
        for (const auto& k : cfg->GetKeyNameMap())
            if (k.second == keyName) {
                m_panelShortcutKeys[moduleId] = k.first;
                break;
            }
    for (int i = 0; i < host->GetPageCount(); ++i) {
        wxWindow* page = host->GetPageWindow(i);
        if (!page || page->GetId() != moduleId) continue;
        MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
        wxString text = caption;
        if (mw && mw->ShowPanelShortKey.value && !keyName.empty()) text += "(" + qm::GbkToWx(keyName) + ")";
        host->SetPageCaption(i, text);
        break;
    }
}

void MainFrame::RebuildKeyOrders() {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) return;
    m_keyOrders.clear();
    OrderCfg* order = cfg->GetOrderCfg();
    if (!order) return;
    const int n = std::min<int>(std::max(order->KeyOrderDataNum, 0), KEY_ORDER_DATA_MAX);
    for (int i = 0; i < n; ++i) {
        const KeyOrderItem& item = order->KeyOrderData[i];
        m_keyOrders[std::string(item.ShortKey, strnlen(item.ShortKey, sizeof(item.ShortKey)))] = item;
    }
}

std::string MainFrame::GetSelectedQuoteInstrument() { return SelectedInstrumentOf(GetModuleWindow(GID_QUOT_TABLE)); }

bool MainFrame::HandlePanelShortcut(int keyCode) {
    int moduleId = 0;
    for (const auto& k : m_panelShortcutKeys)
        if (k.second == keyCode) {
            moduleId = k.first;
            break;
        }
    if (moduleId <= 0) return false;
    wxWindow* window = FindWindow(moduleId);
    if (!GetNotebook() || !window) return true;
    ActivatePageOf(window);
    wxCommandEvent shortcut(wxEVT_PANEL_SHORTCUT, 0);
    shortcut.StopPropagation();
    window->GetEventHandler()->ProcessEvent(shortcut);
    return true;
}

namespace {
enum class CarrierAnswer { NotHandled, Skipped, Taken };

// Sends the window a key carrier; the copy stays the sender's (the send is synchronous).
CarrierAnswer CarrierTo(const wxKeyEvent& event, wxWindow* window) {
    wxKeyEvent copy(event);
    wxCommandEvent carrier(wxEVT_KEY_CARRIER, 0);
    carrier.SetClientData(&copy);
    carrier.StopPropagation();
    const bool handled = window->GetEventHandler()->ProcessEvent(carrier);
    if (carrier.GetSkipped()) return CarrierAnswer::Skipped;
    return handled ? CarrierAnswer::Taken : CarrierAnswer::NotHandled;
}

CarrierAnswer SendKeyCarrier(const wxKeyEvent& event, wxWindow* window) {
    if (!wxWindow::FindFocus() || !window) return CarrierAnswer::NotHandled;
    return CarrierTo(event, window);
}

// The small window's key route: the carrier goes to the order entry even without a focus.
bool SendKeyCarrierTo(const wxKeyEvent& event, wxWindow* window) {
    return CarrierTo(event, window) == CarrierAnswer::Taken;
}
} // namespace

bool MainFrame::TransmitCharHook(const wxKeyEvent& event, wxWindow* window) {
    // A window without a carrier handler does not take the key.
    return SendKeyCarrier(event, window) == CarrierAnswer::Taken;
}

void MainFrame::OnCharHook(wxKeyEvent& event) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    HandlePanelShortcut(event.GetKeyCode());
    // A side page that marks the key skipped (Tab moved its focus) ends the routing.
    if (m_sidePanel && SendKeyCarrier(event, m_sidePanel) == CarrierAnswer::Skipped) return;
    for (int id : {GID_OPEN_ORDER, GID_ALL_ORDER})
        if (wxWindow* list = FindWindow(id))
            if (TransmitCharHook(event, list)) return;
    wxWindow* entry = OrderEntryWindow();
    // A key nobody took goes on to the focused control.
    if (!entry || !TransmitCharHook(event, entry)) event.Skip();
    CfgMgr* cfg = LoadedCfg();
    OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr;
    if (!order || !order->bOpenQuotKeyBoardOrder.value) return;
    const std::map<int, std::string> names = cfg->GetKeyNameMap();
    const auto name = names.find(event.GetKeyCode());
    if (name == names.end()) return;
    const auto keyOrder = m_keyOrders.find(name->second);
    if (keyOrder == m_keyOrders.end()) return;
    if (keyOrder->second.ActionArea != 0 && !IsFocusWithin(GetModuleWindow(GID_QUOT_TABLE))) return;
    const std::string instrument = GetSelectedQuoteInstrument();
    int32_t id = 0;
    PutShareData(instrument.c_str(), &keyOrder->second, id, sizeof(KeyOrderItem), 0);
    if (entry) {
        wxCommandEvent fire(wxEVT_KEY_ORDER, 0);
        fire.SetInt(id);
        fire.StopPropagation();
        entry->GetEventHandler()->ProcessEvent(fire);
    }
}

void MainFrame::OnActivate(wxActivateEvent& event) {
    event.Skip();
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    if (!mw || !mw->MinTray.value) return;
    m_activated = event.GetActive();
    if (m_activated) m_activationTick = GetTickCount();
}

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
        wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, 109));
    }
}

void MainFrame::EnterSmallWindow() {
    ybAuiNotebook* host = GetNotebook();
    wxWindow* entry = OrderEntryWindow();
    if (!host || !entry) return;
    // The order entry's modes 0 to 5 all fit the narrow form.
    int width = 355;
    CfgMgr* cfg = LoadedCfg();
    OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr;
    if (order && !order->bMouseInputInstrumentId.value) width -= 160;
    const wxRect desktop = wxDisplay(wxDisplay::GetFromWindow(this) >= 0 ? wxDisplay::GetFromWindow(this) : 0).GetGeometry();
    host->FloatPage(entry, desktop.GetRight() + 1 - width - 20, 20, width, 320);
    host->LockTabs(true);
}

bool MainFrame::IsSmallWindowKeyRouting() const { return qm::HasKeyInterceptor(); }

void MainFrame::OnOrderPanelFloat(wxAuiNotebookEvent& event) {
    // A tab's close button never closes a page: the order entry goes into the small window.
    event.Veto();
    EnterSmallWindow();
    m_wasMaximized = IsMaximized();
    m_savedPosition = GetPosition();
    RouteKeysToOrderEntry();
}

void MainFrame::RouteKeysToOrderEntry() {
    wxWindow* entry = OrderEntryWindow();
    if (!entry) return;
    // Every key of the program goes to the floating order entry first.
    wxWeakRef<wxWindow> target(entry);
    qm::SetKeyInterceptor([target](const wxKeyEvent& key) {
        return target && SendKeyCarrierTo(key, target.get());
    });
}

void MainFrame::OnOrderMode(wxCommandEvent& event) {
    static const std::map<int, int> kModes = {{131, 0}, {133, 1}, {134, 2}, {455, 2}, {135, 3}, {454, 3}, {136, 4}, {137, 5}};
    ybAuiNotebook* host = GetNotebook();
    const auto mode = kModes.find(event.GetId());
    wxWindow* entry = OrderEntryWindow();
    if (!host || mode == kModes.end() || !entry) return;
    wxCommandEvent set(wxEVT_SET_ORDER_MODE, 0);
    set.SetInt(OrderModeValue(host->GetLayoutStyle(), mode->second));
    set.StopPropagation();
    entry->GetEventHandler()->ProcessEvent(set);
}

void MainFrame::OnSmallWindow(wxCommandEvent&) {
    EnterSmallWindow();
    m_wasMaximized = IsMaximized();
    m_savedPosition = GetPosition();
    wxWindow* entry = OrderEntryWindow();
    if (entry && entry->GetParent()) {
        wxWindow* frame = entry->GetParent();
        frame->SetWindowStyleFlag(frame->GetWindowStyleFlag() & ~wxRESIZE_BORDER);
        RouteKeysToOrderEntry();
        entry->Refresh();
    }
    if (IsMaximized()) Restore();
    // Out of sight until the order entry docks back.
    Move(-20000, -20000);
}

void MainFrame::OnPostToWindow(wxCommandEvent& event) {
    struct Target {
        int module, button;
        bool below;  // found below this window, else among all windows
    };
    static const std::map<int, Target> kTargets = {
        {152, {GID_POSITIONALL, 1000, true}},      {153, {GID_POSITIONALL, 1001, true}},
        {457, {GID_ALL_ORDER, 1011, false}},       {458, {GID_QUERY_ORDER_CONDITION, 1752, false}},
        {459, {GID_QUERY_ORDER_CONDITION, 1753, false}}, {460, {GID_QUERY_ORDER_CONDITION, 1754, false}},
        {461, {GID_QUERY_ORDER_CONDITION, 1751, false}},
    };
    const auto t = kTargets.find(event.GetId());
    if (t == kTargets.end()) return;
    wxWindow* w = t->second.below ? FindWindow(t->second.module) : wxWindow::FindWindowById(t->second.module);
    if (w) wxQueueEvent(w->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, t->second.button));
}

void MainFrame::OnOptionColours(wxCommandEvent& event) {
    const bool dark = event.GetId() == 205;
    OptionColorMode = dark ? 1 : 0;
    if (wxWindow* board = FindWindow(GID_OPTION_TPRICE)) {
        wxCommandEvent colours(dark ? wxEVT_OPTION_BOARD_DARK : wxEVT_OPTION_BOARD_LIGHT, 0);
        colours.StopPropagation();
        board->GetEventHandler()->ProcessEvent(colours);
    }
}

void MainFrame::OnExecOrderHint(wxCommandEvent&) {
    ShowModalBox(wxString::FromUTF8("\xE8\xAF\xB7\xE5\x9C\xA8\xE6\x8C\x81\xE4\xBB\x93\xE7\xAA\x97\xE5\x8F\xA3\xE4\xB8\xAD\xEF\xBC\x8C"
                                  "\xE6\x9C\x9F\xE6\x9D\x83\xE5\x90\x88\xE7\xBA\xA6\xE5\xA4\x9A\xE5\xA4\xB4\xE6\x8C\x81\xE4\xBB\x93"
                                  "\xE4\xB8\x8A\xE7\x82\xB9\xE5\x87\xBB\xE9\xBC\xA0\xE6\xA0\x87\xE5\x8F\xB3\xE9\x94\xAE\xEF\xBC\x8C"
                                  "\xE6\x89\xA7\xE8\xA1\x8C\xE3\x80\x90\xE6\x9C\x9F\xE6\x9D\x83\xE8\xA1\x8C\xE6\x9D\x83\xE3\x80\x91"
                                  "\xE5\x91\xBD\xE4\xBB\xA4"),  // 请在持仓窗口中，期权合约多头持仓上点击鼠标右键，执行【期权行权】命令
                 wxString::FromUTF8("\xE6\x9C\x9F\xE6\x9D\x83\xE8\xA1\x8C\xE6\x9D\x83"),  // 期权行权
                 wxOK | wxCENTRE, nullptr);
}

void MainFrame::OnOpenLogFolder(wxCommandEvent&) {
    std::string dir;
    PrependProgramDir(dir);
    std::string name;
    GetProgramName(name);
    std::string folder = dir + "log_" + name;
    if (!wxDirExists(wxString::FromUTF8(folder.c_str()))) folder = dir;
    if (folder.empty() || folder[0] != '/') return;
    // The desktop's default application, started with an argument list (never a shell).
    const char* argv[] = {"xdg-open", folder.c_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

void MainFrame::OnFivePriceListToggled(wxCommandEvent& event) {
    wxWindow* entry = GetModuleWindow(GID_ORDER_INSERT_PANEL);
    if (!entry || !GetNotebook()) return;
    const int width = static_cast<int>(event.GetExtraLong()) + 30;
    const bool show = event.GetInt() == 1;
    if (wxMiniFrame* mini = wxDynamicCast(wxGetTopLevelParent(entry), wxMiniFrame)) {
        AdjustSplitterForPanel(mini, width, show);
        mini->SetSize(width, mini->GetSize().y);
        return;
    }
    wxWindow* notebook = entry;
    while (notebook && !wxDynamicCast(notebook, wxAuiNotebook)) notebook = notebook->GetParent();
    wxSplitterWindow* splitter = nullptr;
    for (wxWindow* w = notebook ? notebook->GetParent() : nullptr; w && !splitter; w = w->GetParent())
        splitter = wxDynamicCast(w, wxSplitterWindow);
    if (!splitter || !splitter->IsSplit() || splitter->GetSplitMode() != wxSPLIT_VERTICAL) return;
    wxWindow* firstSide = notebook;
    while (firstSide && firstSide->GetParent() != splitter) firstSide = firstSide->GetParent();
    const bool first = firstSide == splitter->GetWindow1();
    const FivePriceSash r = FivePriceListSash(first, splitter->GetSashPosition(), splitter->GetSize().x, width, show, m_sashDelta);
    if (r.moved) splitter->SetSashPosition(r.sash, true);
    m_sashDelta = r.delta;
    const wxSize minimum = show ? wxSize(width, 200) : wxSize(200, 200);
    notebook->SetMinSize(minimum);
    splitter->SetMinSize(minimum);
}

void MainFrame::OnOptionExpireWarning(wxCommandEvent& event) {
    if (ITradeInfoPopup* popup = TradeInfoInstance())
        popup->AddMessage(event.GetString(), wxString::FromUTF8("\xE8\xAD\xA6\xE5\x91\x8A"), true);  // 警告
}

void MainFrame::OnCheckShortcutKeys(wxCommandEvent&) {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) return;
    const std::string duplicates = cfg->GetDuplicateShortcutKeys();
    if (duplicates.empty()) return;
    ShowModalBox(LangText("DUPLICATE_SHORTCUTKEY_PROMPT") + qm::GbkToWx(duplicates), "Message", wxOK | wxCENTRE, nullptr);
}

void MainFrame::OnOrderPanelDocked(wxAuiManagerEvent& event) {
    event.Skip();
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    Move(m_savedPosition);
    if (m_wasMaximized)
        Maximize(true);
    else
        Restore();
    qm::SetKeyInterceptor(nullptr);
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    host->LockTabs(mw ? mw->FixPanel.value != 0 : false);
}

bool MainFrame::IsSidePageShown() const { return m_sidePanel != nullptr; }

void MainFrame::OnQryAccount(wxCommandEvent&) {
    if (wxWindow* funds = wxWindow::FindWindowById(GID_ACCOUNT))
        wxQueueEvent(funds->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, 5100));
}

void MainFrame::OnHelp(wxCommandEvent&) {
    std::string path = "help.chm";
    PrependProgramDir(path);
    if (path[0] == '/' && IsFileExist(path)) {
        const char* argv[] = {"xdg-open", path.c_str(), nullptr};
        wxExecute(argv, wxEXEC_ASYNC);
        return;
    }
    ShowModalBoxByKey("GUI_INSTRUCTION_FOR_USE", "USERLOGINDLG_INFORMATION", wxOK | wxCENTRE, this);
}

void MainFrame::RestoreNormalView() {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    host->LockTabs(mw ? mw->FixPanel.value != 0 : false);
    host->RestoreSidePane();
    m_sidePanel = nullptr;
    m_sidePanelName.clear();
    if (wxWindow* quote = GetModuleWindow(GID_QUOT_TABLE)) {
        wxCommandEvent changed(wxEVT_CFG_CHANGED, quote->GetId());
        changed.SetInt(0);
        changed.StopPropagation();
        quote->GetEventHandler()->ProcessEvent(changed);
        quote->Refresh();
    }
    RegisterHideHotKey();
}

void MainFrame::ApplyLayoutSelection(int menuId) {
    if (!m_importExport) return;
    const std::pair<int, int> size = LayoutWindowSize(m_importExport->SelectLayout(menuId));
    if (!IsMaximized()) {
        Freeze();
        SetSize(size.first, size.second);
        Thaw();
    }
    // GTK keeps no separate restored rectangle: the size is set once the window is restored.
    Maximize(false);
    Iconize(false);
    SetSize(size.first, size.second);
}

void MainFrame::OnConfigLoad(wxCommandEvent& event) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    if (IsSidePageShown()) RestoreNormalView();
    if (wxWindow* entry = GetModuleWindow(GID_ORDER_INSERT_PANEL))
        if (wxDynamicCast(wxGetTopLevelParent(entry), wxMiniFrame)) CloseFloatingFrame(entry);
    // Unsaved changes would be offered for saving under a name here; the name dialog is not
    // part of this build, so the question is not asked.
    const bool shown = IsShown();
    if (shown) Hide();
    if (!m_importExport) m_importExport = new CImportExport;
    ApplyLayoutSelection(event.GetId());
    host->LoadLayout(LayoutFilePath());
    RebuildMenuBar(293);
    if (!IsShown()) Show();
}

void MainFrame::OnQuerySidePane(wxCommandEvent& event) {
    if (GetNotebook()) event.SetInt(IsSidePageShown() ? 1 : 0);
}

void MainFrame::OnOpenConfigPage(wxCommandEvent&) {
    if (!GetNotebook()) return;
    if (IsSidePageShown()) {
        ShowModalBoxByKey("GUI_LOADCONFIGAPP", "OIP_ERROR", wxOK | wxICON_QUESTION, this);
        return;
    }
    // The settings dialog opens here once it is part of the build.
}

void MainFrame::OnFocusQuote(wxCommandEvent&) {
    if (wxWindow* quote = FindWindow(GID_QUOT_TABLE)) quote->SetFocus();
}

void MainFrame::OnUpdateOrderModeMenu(wxUpdateUIEvent& event) {
    if (!GetNotebook()) return;
    event.Enable(!IsSidePageShown());
}

void MainFrame::OnUpdateLayoutMenu(wxUpdateUIEvent& event) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    if (!m_importExport) m_importExport = new CImportExport;
    std::vector<std::string> users;
    for (const wxString& name : m_importExport->GetCachedUserLayoutNames()) users.push_back(std::string(name.utf8_str()));
    for (const auto& check : LayoutMenuChecks(std::string(host->GetLayoutName().utf8_str()), users, host->GetLayoutStyle()))
        if (check.first == event.GetId()) event.Check(check.second);
}

wxWindow* MainFrame::OrderEntryWindow() {
    if (wxWindow* entry = FindWindow(GID_ORDER_INSERT_PANEL)) return entry;
    // Floating, it sits in a frame of its own: the module cache still knows it.
    return ModuleCache().Holds(GID_ORDER_INSERT_PANEL) ? GetModuleWindow(GID_ORDER_INSERT_PANEL) : nullptr;
}

wxWindow* MainFrame::EmbedPluginPanel(int position, const wxString& title, const std::string& appId) {
    ybAuiNotebook* host = g_mainFrame ? g_mainFrame->GetNotebook() : nullptr;
    return host ? host->EmbedQuotePlugin(position, title, appId) : nullptr;
}

bool MainFrame::RemovePluginPanel(int position, const std::string& appId) {
    ybAuiNotebook* host = g_mainFrame ? g_mainFrame->GetNotebook() : nullptr;
    return host ? host->RemoveQuotePlugin(position, appId) : false;
}
