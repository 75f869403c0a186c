#include "terminal/app/MainFrame.h"

#include <wx/app.h>
#include <wx/display.h>

#include "terminal/app/BeepThread.h"
#include "terminal/app/CommandLine.h"
#include "terminal/app/CurrentService.h"
#include "terminal/app/DialogSupport.h"
#include "terminal/app/ModalBox.h"
#include "terminal/app/ServerParamFile.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/gui/GbkText.h"

namespace {
MainFrame* g_mainFrame = nullptr;


CfgMgr* LoadedCfg() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg && cfg->IsLoaded() ? cfg : nullptr;
}
} // namespace

MainFrame* MainFrame::Instance() { return g_mainFrame; }

MainFrame::MainFrame() : wxFrame(), m_timer(this) {
    g_mainFrame = this;
    m_beepThread.reset(new CBeepThread);
    if (!m_beepThread->Start()) m_beepThread.reset();
    wxRegisterId(6000);
    Bind(wxEVT_TIMER, &MainFrame::OnTimer, this, m_timer.GetId());
    m_timer.Start(500, wxTIMER_CONTINUOUS);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
}

MainFrame::~MainFrame() {
    m_timer.Stop();
    if (m_beepThread) {
        m_beepThread->Stop();
        m_beepThread.reset();
    }
    if (g_mainFrame == this) g_mainFrame = nullptr;
}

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
    if (!Create(nullptr, wxID_ANY, BuildTitle(), wxDefaultPosition, size,
                wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, name))
        return false;
    SetIcon(LoadMainIcon());
    m_initialized = true;
    return true;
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

void MainFrame::Uninitialize() { SaveWindowGeometry(); }

void MainFrame::OnTimer(wxTimerEvent&) {}

void MainFrame::OnClose(wxCloseEvent& event) {
    if (!ConsoleStartMode && event.CanVeto()) {
        const int answer = ShowModalBoxByKey("MAINFRAME_CLOSEMSGBOX_MSG", "MAINFRAME_CLOSEMSGBOX_TITLE",
                                             wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            event.Veto();
            return;
        }
    }
    m_timer.Stop();
    ReadWriteServerParam(false);
    if (m_beepThread) {
        m_beepThread->Stop();
        m_beepThread.reset();
    }
    CServiceProxy* svr = CurrentSvr();
    if (svr) svr->Stop();
    Uninitialize();
    if (svr) {
        svr->Release();
        if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance()) mgr->RemoveAccount(svr);
    }
    event.Skip();
}
