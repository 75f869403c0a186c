// The main window's commands that run the auxiliary dialogs: lock (109), password (107), queries
// (140 to 147) and the save-layout command (116).
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/minifram.h>
#include <wx/taskbar.h>

#include "platform/desktop/InputActivity.h"
#include "platform/win/Clock.h"
#include "terminal/app/MainFrame.h"
#include "terminal/app/MainFrameInternal.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/docking/ImportExport.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/util/FileOpr.h"

// Runs the lock dialog and the save-layout command, and passes password and query commands to
// AuxDialogs entries that may be unset. Locking hides the main window, waits in a modal dialog and
// then shows the window again, unless a close was decided meanwhile. Saving asks for a name, puts
// the floating order entry and the side page back, writes the layout file, exports it under the
// name and refills the layout menu.
void MainFrame::LockFrame(wxCommandEvent&) {
    // ShowModal runs an event loop of its own, so the command can arrive again during a lock; a
    // set m_lockDlg turns it away.
    if (m_lockDlg || !AuxDialogs().LockFrameDlg) return;
    if (m_taskBarIcon && m_taskBarIcon->IsIconInstalled()) {
        wxTaskBarIconEvent ev(wxEVT_TASKBAR_LEFT_DOWN, m_taskBarIcon);
        m_taskBarIcon->ProcessEvent(ev);
    }
    if (IsShown()) Hide();
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "main window locked");
    wxDialog* dlg = AuxDialogs().LockFrameDlg();
    m_lockDlg = dlg;
    try {
        dlg->ShowModal();
    } catch (...) {
        // Cleared before Destroy so that no other code finds a dialog on its way out, and the
        // window is shown again or it would stay hidden after the failure.
        m_lockDlg = nullptr;
        dlg->Destroy();
        if (!IsShown()) Show();
        throw;
    }
    m_lockDlg = nullptr;
    if (m_closeDecided) {
        // Ended for a close: the window stays hidden until that close comes again and ends it.
        dlg->Destroy();
        return;
    }
    CfgMgr* cfg = mainframe::LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    // With AutoLock on, input time restarts now, so the time spent locked does not count as idle.
    if (mw && mw->AutoLock.value) qm::SetLastInputTick(GetTickCount());
    m_lockRequested = false;
    dlg->Destroy();
    if (!IsShown()) Show();
}

void MainFrame::OnModifyPassword(wxCommandEvent&) {
    if (AuxDialogs().ModifyPwdDlg) AuxDialogs().ModifyPwdDlg(this);
}

void MainFrame::OnQueryDialog(wxCommandEvent& event) {
    if (AuxDialogs().QueryDlg) AuxDialogs().QueryDlg(event.GetId(), this);
}

void MainFrame::OnConfigSave(wxCommandEvent&) {
    ybAuiNotebook* host = GetNotebook();
    if (!host || !AuxDialogs().AskNameDlg) return;
    if (!m_importExport) m_importExport.reset(new CImportExport);
    wxString name;
    if (AuxDialogs().AskNameDlg(this, m_importExport.get(), name)) {
        // The normal arrangement is restored before SaveLayout, so the file does not record a
        // temporary one.
        if (wxWindow* entry = GetModuleWindow(GID_ORDER_INSERT_PANEL))
            if (dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry))) CloseFloatingFrame(entry);
        if (IsSidePageShown()) RestoreNormalView();
        host->SetLayoutName(name);
        host->SaveLayout(mainframe::LayoutFilePath());
        if (!m_importExport->ExportLayout(name))
            CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "user layout not exported");
    }
    RefillLayoutMenu();
}

void MainFrame::RefillLayoutMenu() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !m_importExport) return;
    const int top = bar->FindMenu(LangText("ID_OPTION_CAPTION"));
    if (top == wxNOT_FOUND) return;
    // Mnemonics and accelerators are stripped here because GetItemLabelText strips them too.
    const wxString label = wxMenuItem::GetLabelText(LangText("ID_CONFIG_LOAD_CAPTION"));
    for (wxMenuItem* item : bar->GetMenu(top)->GetMenuItems()) {
        wxMenu* sub = item->GetSubMenu();
        if (!sub || item->GetItemLabelText() != label) continue;
        while (sub->GetMenuItemCount() > 0) sub->Destroy(sub->FindItemByPosition(0));
        m_importExport->BuildLayoutMenu(sub);
        return;
    }
}

// True means the user chose to save, not that a layout was written: the name dialog can still be
// cancelled.
bool MainFrame::OfferSaveBeforeLoad() {
    ybAuiNotebook* host = GetNotebook();
    if (!host || !host->IsModified()) return false;
    if (ShowModalBoxByKey("SAVE_CURRENT_STYLE", "USERLOGINDLG_INFORMATION", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return false;
    wxCommandEvent save(wxEVT_MENU, 116);
    OnConfigSave(save);
    return true;
}
