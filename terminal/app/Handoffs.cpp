/*
 * Joins the application's start and end to the updater, the web pop-up windows and an older
 * running instance. The updater object and its report window are kept in two file-level pointers;
 * the window pointer is cleared by a destroy handler, so CloseReportWindow does not meet a dead
 * window. The functions for the old instance send it messages through its channel handle, after
 * checking that the handle is in range.
 */
#include "terminal/app/Handoffs.h"

#include <unistd.h>

#include <cstdint>

#include <wx/dialog.h>
#include <wx/window.h>

#include "platform/desktop/PeerWindows.h"
#include "terminal/app/Update.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/util/gui/WebPopup.h"
#include "terminal/util/MyXML.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

qmupd::Cdoupdate* g_updater = nullptr;
wxWindow* g_reportWindow = nullptr; // GUI thread only

void OnReportWindowDestroyed(wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events travel up from child windows, so the handler also hears of the report
    // window's children; only the window itself clears the pointer.
    if (e.GetEventObject() == g_reportWindow) g_reportWindow = nullptr;
}

} // namespace

namespace {

class WebPopupPage : public ITraderWebPage {
public:
    void ShowWebPopup(int32_t width, int32_t height, const std::string& title, const std::string& url,
                      const std::string& postData) override {
        ::ShowWebPopup(width, height, title, url, postData);
    }
};

WebPopupPage g_webPage;

} // namespace

void RegisterWebPopups() {
    CTraderSpi::SetWebPage(&g_webPage);
    SetWebPopupIcon(LoadMainIcon());
}

void StopWebPopups() {
    // The trader callbacks lose their page before the pop-up thread is stopped, so the thread does
    // not end while the page is still registered.
    CTraderSpi::SetWebPage(nullptr);
    StopWebPopupThread();
}

namespace Updater {

void Create() {
    if (g_updater) return;
    g_updater = new qmupd::Cdoupdate();
    if (g_updater->HasServer()) g_updater->Start();
}

void Destroy() {
    delete g_updater;
    g_updater = nullptr;
}

void SetReportWindow(wxWindow* window) {
    // The former window gives up its handler first; setting the same window twice therefore leaves
    // a single binding.
    if (g_reportWindow) g_reportWindow->Unbind(wxEVT_DESTROY, &OnReportWindowDestroyed);
    g_reportWindow = window;
    if (window) window->Bind(wxEVT_DESTROY, &OnReportWindowDestroyed);
}

void NotifyLoginStarted() {
    if (qmupd::Cdoupdate* u = qmupd::Cdoupdate::Instance()) u->SetLoginStarted();
}

bool CloseReportWindow() {
    wxWindow* w = g_reportWindow;
    if (!w || w->IsBeingDeleted()) return false;
    if (wxDialog* dlg = dynamic_cast<wxDialog*>(w)) {
        // EndModal is valid only while the dialog runs modally; a dialog shown modeless takes the
        // event path below.
        if (dlg->IsModal()) {
            dlg->EndModal(wxID_CANCEL);
            return true;
        }
    }
    wxCommandEvent ev(wxEVT_UPDATER_CLOSE_REQUEST, w->GetId());
    ev.SetInt(0x9821);
    ev.SetEventObject(w);
    if (!w->GetEventHandler()->ProcessEvent(ev)) w->Close(true);
    return true;
}

} // namespace Updater

std::string MainInstrumentsUrl() {
    CMyXML doc("platform.xml", false, false);
    if (!doc.IsValid()) return std::string();
    return doc.GetNodeContentStr("platform", "MainInstruments", "Url");
}

namespace {
// Checked before the handle is narrowed to 32 bits: 4294967301 would otherwise be cut to 5 and
// address a different window.
bool ValidHandle(int64_t handle) { return handle > 0 && handle <= INT32_MAX; }
} // namespace

bool IsOldWindowOnTop(int64_t handle) {
    int64_t answer = 0;
    // The answer counts only after a successful exchange; a bad handle or a failed message reads
    // as not on top.
    return ValidHandle(handle) &&
           qm::SendPeerMessage(static_cast<int32_t>(handle), qm::PEER_QUERY_TOPMOST, 0, 0, nullptr, 0, 2000, &answer) &&
           answer == 1;
}

void CloseOldInstance(int64_t handle) {
    // The old window learns who asks from the channel; the process id goes along as wParam.
    if (ValidHandle(handle))
        qm::SendPeerMessage(static_cast<int32_t>(handle), qm::PEER_WM_CLOSE, static_cast<uint64_t>(::getpid()), 0,
                            nullptr, 0, 5000);
}
