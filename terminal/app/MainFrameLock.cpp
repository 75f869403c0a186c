// The main window's lock command (109), password command (107) and query commands (140 to 147).
#include <wx/dialog.h>
#include <wx/taskbar.h>

#include "platform/desktop/InputActivity.h"
#include "platform/win/Clock.h"
#include "terminal/app/MainFrame.h"
#include "terminal/app/MainFrameInternal.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/util/FileOpr.h"

// Locks the main window behind a modal dialog and lets a close request end that lock. LockFrame
// waits in ShowModal; EndLockForClose, called meanwhile, sets a flag and ends the dialog, and
// LockFrame then cleans up and queues the close. Password and query commands just go to
// AuxDialogs.
void MainFrame::LockFrame(wxCommandEvent&) {
    if (m_lockDlg || !AuxDialogs().LockFrameDlg) return;
    if (m_taskBarIcon && m_taskBarIcon->IsIconInstalled()) {
        wxTaskBarIconEvent ev(wxEVT_TASKBAR_LEFT_DOWN, m_taskBarIcon);
        m_taskBarIcon->ProcessEvent(ev);
    }
    // The tray icon's handler has already run by now, so any change it made to the window is seen
    // by this test.
    if (IsShown()) Hide();
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "main window locked");
    wxDialog* dlg = AuxDialogs().LockFrameDlg();
    m_lockDlg = dlg;
    try {
        dlg->ShowModal();
    } catch (...) {
        m_lockDlg = nullptr;
        dlg->Destroy();
        if (!IsShown()) Show();
        throw;
    }
    m_lockDlg = nullptr;
    CfgMgr* cfg = mainframe::LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    if (mw && mw->AutoLock.value) qm::SetLastInputTick(GetTickCount());
    m_lockRequested = false;
    dlg->Destroy();
    if (!IsShown()) Show();
    // A close on request ended the lock: the close goes on now that the dialog is gone.
    if (m_closeAfterUnlock) CallAfter([this]() { Close(); });
}

// Returns true when a lock was active: the caller should then drop its own close, since LockFrame
// issues a new one.
bool MainFrame::EndLockForClose() {
    if (!m_lockDlg) return false;
    m_closeAfterUnlock = true;
    // EndModal is valid just for a dialog that is running modally, hence the test.
    if (m_lockDlg->IsModal()) m_lockDlg->EndModal(wxID_CANCEL);
    return true;
}

void MainFrame::OnModifyPassword(wxCommandEvent&) {
    if (AuxDialogs().ModifyPwdDlg) AuxDialogs().ModifyPwdDlg(this);
}

void MainFrame::OnQueryDialog(wxCommandEvent& event) {
    if (AuxDialogs().QueryDlg) AuxDialogs().QueryDlg(event.GetId(), this);
}
