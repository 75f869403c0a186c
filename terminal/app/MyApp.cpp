#include "terminal/app/MyApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include <wx/image.h>
#include <wx/utils.h>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Beeper.h"
#include "platform/win/Clock.h"
#include "platform/win/CrashDump.h"
#include "platform/win/EndSignal.h"
#include "terminal/app/CommandLine.h"
#include "terminal/app/ConfirmationDlg.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/app/Handoffs.h"
#include "terminal/app/MainInstruments.h"
#include "terminal/app/MainFrame.h"
#include "terminal/app/PlaybackWindows.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/ServerParamFile.h"
#include "terminal/app/StartupSupport.h"
#include "terminal/app/UserLoginDlg.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/WriteLog.h"
#include "terminal/views/QuotHost.h"
#include "terminal/util/gui/GbkText.h"

wxDEFINE_EVENT(wxEVT_OPTION_EXPIRE_WARNING, wxCommandEvent);

namespace {


std::string ProgramDir() {
    std::string dir;
    PrependProgramDir(dir);
    return dir;
}

} // namespace

MyApp::MyApp() : m_minFrameSize(20, 10) {
    InitShareDataStore();
    m_log = new CWriteLog();
    SetAppModuleLog(m_log);
    PlatformConfig::Load();
}

MyApp::~MyApp() {
    {
        MainInstrumentMap unused;
        StopMainInstrumentsFetch(unused);
    }
    Updater::Destroy();
    // The own sessions once more at exit (a file of no user when nobody logged in); sessions of
    // the day that a later instance wrote meanwhile are kept.
    LoadOwnSessionFile();
    SaveOwnSessionFile();
    SetAppModuleLog(nullptr);
    delete m_log;
    m_log = nullptr;
}

std::string MyApp::ReadConsolePassword() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::string();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void MyApp::ReleaseServiceAndRegistry(bool destroyCfg) {
    if (destroyCfg) CfgMgr::DestroyInstance();
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    if (!mgr) return;
    if (CServiceProxy* svr = mgr->GetCurrentSvr()) {
        svr->Stop();
        svr->Release();
        mgr->RemoveAccount(svr);
    }
    CPlatformSvrMgr::DestroyInstance();
}

bool MyApp::OnInit() {
    qm::InstallCrashHandler(ProgramDir());
    // The GUI thread draws what arrives and waits the rest of the time: it asks to run soon after
    // it wakes, also while other programs keep every processor busy.
    qm::PreferQuickWakeUps();
    char logFolder[4096];
    if (qm_log::LogFolder(logFolder, sizeof logFolder)) PurgeOldLogs(logFolder, std::time(nullptr));
    // Logs of earlier runs outside the log folder (a folder named in another case among them) join it.
    qm_log::GatherOldLogs();
    std::srand(static_cast<unsigned>(GetTickCount()));
    wxInitAllImageHandlers();
    // Idle events go only to the windows that ask for them (wxWS_EX_PROCESS_IDLE), not to the
    // whole window tree after every event.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    // Likewise the idle-time update of command states: only the main frame has any
    // (wxWS_EX_PROCESS_UI_UPDATES); it updates its tool bar's tools with its own.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    Updater::Create();
    RegisterWebPopups();
    // The quotation list takes the main-instrument download's result after the login.
    SetMainInstrumentsFetch(&StopMainInstrumentsFetch);
    // The display bell stands in for the tone generator.
    qm::SetBeeper([](int32_t, int32_t ms) {
        if (wxTheApp) wxTheApp->CallAfter([]() { wxBell(); });
        ::usleep(static_cast<useconds_t>(ms) * 1000);
    });

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(argv[i].ToStdString());
    g_CommandLine = ParseCommandLine(args);
    ConsoleStartMode = g_CommandLine.ConsoleStartMode;
    ConsoleLauncherWnd = g_CommandLine.ConsoleLauncherWnd;
    std::string consolePassword;
    if (ConsoleStartMode) consolePassword = ReadConsolePassword();

    RegisterDataCenterFactory();
    RegisterPlaybackWindows();
    // The authentication code of the trading login depends on the current server group.
    CTraderSpi::SetServerGroupSource([]() {
        TraderServerGroup out;
        CServiceProxy* current = CurrentSvr();
        const ServerParamData* data = current ? current->GetServerParamData() : nullptr;
        const ServerGroup* group = data ? data->CurrentGroup() : nullptr;
        if (group) {
            out.Valid = true;
            out.Name = group->Name;
            out.CTPSimulate = group->CTPSimulate;
        }
        return out;
    });
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
    if (mgr) mgr->AddAccount(std::string());
    CServiceProxy* svr = CurrentSvr();
    if (!mgr || !svr) return false;
    svr->Init();

    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) {
        ReleaseServiceAndRegistry(false);
        return false;
    }
    const int loaded = cfg->Load();
    if (loaded == -1 || loaded == 0) {
        if (loaded == -1)
            ShowModalBox(wxString("language.csv\n") + wxString::FromUTF8(std::strerror(ENOENT)), "Message",
                         wxOK | wxCENTRE);
        else
            ShowModalBox(LangText("GUI_LOAD_CONFIG_ERROR"), "Message", wxOK | wxCENTRE);
        ReleaseServiceAndRegistry(true);
        return false;
    }
    if (!CheckFlowFilesWritable()) {
        ShowModalBoxByKey("INSTALL_DIR_READ_ONLY", "USERLOGINDLG_INFORMATION", wxOK | wxCENTRE);
        ReleaseServiceAndRegistry(true);
        return false;
    }
    {
        int instruments = 0;
        for (int i = 0; i < cfg->GetInstrumentGroupCount(); ++i) instruments += cfg->GetGroupInstrumentCount(i);
        std::string groupFile = "InstrumentGroup.xml", backupFile = "InstrumentGroupBak.xml";
        PrependProgramDir(groupFile);
        PrependProgramDir(backupFile);
        FetchMainInstruments(MainInstrumentsUrl(), groupFile, backupFile, instruments == 0);
    }
    if (!ReadWriteServerParam(true)) {
        ShowModalBoxByKey("GUI_GET_SERVER_ADDRESS_ERROR", "MAINFRAME_INITIALIZE_ERROR_CAPTION", wxOK | wxICON_ERROR);
        // The service threads are running: they go with the service and the registry.
        ReleaseServiceAndRegistry(true);
        return false;
    }

    MainFrame::InitializeBefLogin(false, this);
    m_mainFrame = MainFrame::Instance();

    int result;
    {
        UserLoginDlg* login = new UserLoginDlg;
        Updater::SetReportWindow(login);
        if (ConsoleStartMode) login->ConsoleLogin(g_CommandLine.ConsoleAccount, consolePassword);
        consolePassword.assign(consolePassword.size(), '\0');
        result = login->RunModal();
        login->Destroy();
    }
    if (result != wxID_OK) {
        m_mainFrame->Destroy();
        m_mainFrame = nullptr;
        Shutdown();
        return false;
    }
    if (svr && !svr->IsSettlementInfoConfirmed() &&
        !ConfirmStatement(svr, [](wxWindow* dlg) { Updater::SetReportWindow(dlg); })) {
        m_mainFrame->Destroy();
        m_mainFrame = nullptr;
        Shutdown();
        return false;
    }
    if (!InitializeMainWindowAfterLogin()) {
        m_mainFrame->Destroy();
        m_mainFrame = nullptr;
        Shutdown();
        return false;
    }
    PostOptionExpiryWarning();
    if (svr) {
        svr->ReCalcuAsInitQrySucc();
        m_mainFrame->NotifyTradesRecalculated();
    }
    SendStartupQueries();
    if (svr) {
        svr->NotifyInitQrySucc();
        if (CPlatformSvrMgr* m = CPlatformSvrMgr::GetInstance()) m->ChooseDefaultSvr();
    }
    // SIGTERM ends the terminal as 系统 → 退出 does: the plug-ins are closed, the settings saved.
    qm::WatchEndSignal([] {
        if (wxTheApp)
            wxTheApp->CallAfter([] {
                MainFrame* frame = MainFrame::Instance();
                if (frame && !frame->IsBeingDeleted()) frame->CloseOnRequest();
            });
    });
    return true;
}

bool MyApp::InitializeMainWindowAfterLogin() {
    const bool ok = m_mainFrame->Initialize(m_minFrameSize, "frame");
    Updater::SetReportWindow(m_mainFrame);
    if (!ok) {
        ShowModalBoxByKey("MAINFRAME_INITIALIZE_ERROR_MSG", "MAINFRAME_INITIALIZE_ERROR_CAPTION",
                          wxOK | wxCENTRE | wxICON_ERROR);
        return false;
    }
    m_mainFrame->SetMinSize(m_minFrameSize);
    m_mainFrame->RestoreGeometry();
    m_mainFrame->Show();
    return true;
}

void MyApp::PostOptionExpiryWarning() {
    CServiceProxy* svr = CurrentSvr();
    if (!svr || !(PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3) ||
        PlatformCfg::AlertOptionPositionExpireDay <= 0)
        return;
    std::vector<PlatformStru_Position> positions;
    svr->GetPositions(positions);
    std::vector<ExpiringOption> options;
    for (const PlatformStru_Position& p : positions) {
        ExpiringOption o;
        o.InstrumentID = std::string(p.InstrumentID, strnlen(p.InstrumentID, sizeof(p.InstrumentID)));
        PlatformStru_InstrumentInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof(info));
        svr->GetInstrumentInfo(o.InstrumentID, info);
        o.ProductClass = info.ProductClass;
        o.ExpireDate = std::string(info.ExpireDate, strnlen(info.ExpireDate, sizeof(info.ExpireDate)));
        options.push_back(o);
    }
    // Days are counted from the login's trading day, not from this machine's clock.
    const std::string tradingDay = svr->GetTradingDay();
    const std::string text = OptionExpiryText(options, PlatformCfg::AlertOptionPositionExpireDay, tradingDay);
    if (text.empty() || !GetTopWindow()) return;
    wxCommandEvent* ev = new wxCommandEvent(wxEVT_OPTION_EXPIRE_WARNING);
    ev->SetString(qm::GbkToWx(text));
    wxQueueEvent(GetTopWindow(), ev);
}

void MyApp::SendStartupQueries() {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    if (PlatformCfg::IsReq) {
        CThostFtdcQryTradingAccountField f{};
        svr->ReqQryTradingAccount(f, 0);
    }
    CThostFtdcQryContractBankField bank{};
    svr->ReqQryContractBank(bank, 0);
    CThostFtdcQryAccountregisterField reg{};
    svr->ReqQryAccountregister(reg, 0);
    CThostFtdcQryTradingCodeField code{};
    svr->ReqQryTradingCode(code, 0);
    if (PlatformCfg::Support_Options) {
        CThostFtdcQryExecOrderField exec{};
        svr->ReqQryExecOrder(exec, 0);
    }
}

void MyApp::Shutdown() {
    StopWebPopups();
    {
        MainInstrumentMap unused;
        StopMainInstrumentsFetch(unused);
    }
    Updater::Destroy();
    // The crash handler stays until the process ends: a fault later in the exit still leaves its
    // report.
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (cfg && cfg->IsLoaded()) cfg->Save();
    CfgMgr::DestroyInstance();
    ReleaseServiceAndRegistry(false);
    // The data centers have stopped: their playback windows go while the toolkit still runs.
    ReleasePlaybackWindows();
}

bool MyApp::ProcessIdle() {
    bool needMore = wxAppConsoleBase::ProcessIdle();
    wxIdleEvent event;
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
        wxWindow* win = node->GetData();
        if (win->IsShown() && !wxPendingDelete.Member(win) && win->SendIdleEvents(event)) needMore = true;
    }
    wxUpdateUIEvent::ResetUpdateTime();
    return needMore;
}

int MyApp::FilterEvent(wxEvent& event) {
    if (CloseOnEscape(event)) return Event_Processed;
    FitTextsOnEvent(event);
    return wxApp::FilterEvent(event);
}

int MyApp::OnExit() {
    Shutdown();
    const int rc = wxApp::OnExit();
    ReleaseShareDataStore();
    // Until here a second SIGTERM only queues a close that never runs: the saving is not cut.
    qm::StopWatchingEndSignal();
    return rc;
}
