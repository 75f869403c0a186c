// The main window's settings commands: the settings dialog (command 118 and the lists' page
// requests) and the restore of the shipped settings and layout (command 119).
#include "terminal/app/MainFrame.h"

#include <unistd.h>

#include <wx/minifram.h>

#include "terminal/app/MainFrameInternal.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/docking/ImportExport.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/ShellEvents.h"

using mainframe::LayoutFilePath;
using mainframe::LoadedCfg;
using mainframe::PageWindows;

namespace {

// Docks the order entry view back when it floats in a frame of its own.
void DockOrderEntry(MainFrame* frame) {
    if (wxWindow* entry = frame->GetModuleWindow(GID_ORDER_INSERT_PANEL))
        if (dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry))) CloseFloatingFrame(entry);
}

} // namespace

void MainFrame::OnConfigOption(int page) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    DockOrderEntry(this);
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    host->LockTabs(mw ? mw->FixPanel.value != 0 : false);
    CConfigAppDlg dlg(this, page);
    dlg.ShowModal();
}

void MainFrame::OnMenuConfigOption(wxCommandEvent&) { OnConfigOption(-1); }

void MainFrame::OnApplyDefaultConfig(wxCommandEvent&) {
    // The entry's menu bar is replaced: not while the toolkit is still closing its menu.
    CallAfter([this] { ApplyDefaultConfig(); });
}

void MainFrame::ApplyDefaultConfig() {
    if (ShowModalBoxByKey("GUI_APPLYDEFAULT", "USERLOGINDLG_INFORMATION", wxYES_NO) != wxYES) return;
    if (!m_importExport) m_importExport.reset(new CImportExport);
    // A file that is not there is no error.
    unlink(m_importExport->GetUserCfgFile().utf8_str());
    if (PlatformCfg::NetVersion || PlatformCfg::LocalVersion)
        unlink(m_importExport->GetMultiAccountUserCfgFile().utf8_str());
    const bool shown = IsShown();
    if (shown) Hide();
    if (IsSidePageShown()) RestoreNormalView();
    DockOrderEntry(this);
    if (CfgMgr* cfg = CfgMgr::GetInstance()) cfg->Reload();
    m_sidePanelName.clear();
    RebuildKeyOrders();
    RebuildMenuBarAfterDefault();
    CustomDefineUI();
    ApplyLayoutSelection(211);
    if (ybAuiNotebook* host = GetNotebook()) host->LoadLayout(LayoutFilePath());
    RebuildMenuBar(291);
    if (!IsShown()) Show();
}

void MainFrame::RebuildMenuBarAfterDefault() {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    CServiceProxy* svr = CurrentSvr();
    if (host->GetLayoutStyle() == 3 && svr && svr->IsSupportTalvenceMenu())
        CreateMenuBar_Talvence();
    else
        CreateMenuBar_J4();
    for (wxWindow* page : PageWindows(host)) {
        wxCommandEvent changed(wxEVT_CFG_CHANGED, page->GetId());
        changed.SetInt(0);
        changed.StopPropagation();
        page->GetEventHandler()->ProcessEvent(changed);
    }
    if (wxWindow* positions = GetModuleWindow(GID_QUERY_ORDER_POSITION)) {
        wxCommandEvent* ev = new wxCommandEvent(wxEVT_CFG_CHANGED, positions->GetId());
        ev->SetInt(25);
        wxQueueEvent(positions->GetEventHandler(), ev);
    }
    Refresh();
}
