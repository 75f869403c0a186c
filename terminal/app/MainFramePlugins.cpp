// The main window's side of the plug-in host: start and stop, the plug-in menu, copy data of
// plug-ins, the liveness tick and the current instrument. The host itself registers through
// PluginHostLink; without one (or with plug-ins disabled) nothing here acts.
#include "terminal/app/MainFrame.h"

#include <wx/menu.h>

#include "platform/desktop/PeerWindows.h"
#include "terminal/app/MainFrameInternal.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/PluginHostLink.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

IPluginHostLink* EnabledHost() {
    IPluginHostLink* host = PluginHostLink();
    CServiceProxy* svr = CurrentSvr();
    return host && svr && svr->IsPluginsEnabled() ? host : nullptr;
}

} // namespace

void MainFrame::BindPluginHost() {
    Bind(wxEVT_LOAD_PLUGINS, [](wxCommandEvent&) {
        if (IPluginHostLink* host = EnabledHost()) host->LoadPlugins();
    });
    Bind(wxEVT_MENU, &MainFrame::OnPluginMenuItem, this, 154, 204);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (IPluginHostLink* host = EnabledHost()) host->ShowManager(this);
    }, 122);
    Bind(wxEVT_PLUGIN_MENU_CHANGED, &MainFrame::OnPluginMenuChanged, this);
}

void MainFrame::StartPluginHost() {
    if (IPluginHostLink* host = EnabledHost()) {
        host->SetColorModeSource([] { return static_cast<int32_t>(OptionColorMode); });
        host->Start(this, PeerHandle(), &MainFrame::EmbedPluginPanel, &MainFrame::RemovePluginPanel);
    }
}

void MainFrame::StopPluginHost() {
    if (IPluginHostLink* host = PluginHostLink()) host->Stop();
}

bool MainFrame::CheckPluginsAlive() {
    IPluginHostLink* host = EnabledHost();
    return host && host->CheckAlive();
}

int64_t MainFrame::PluginCopyData(const qm::PeerMessage& msg) {
    if (IPluginHostLink* host = EnabledHost()) {
        host->OnCopyData(msg);
        // A registration or subscription gives the liveness sweep something to watch.
        WakeSweep();
    }
    return 0;
}

void MainFrame::OnPluginMenuItem(wxCommandEvent& event) {
    wxMenuBar* bar = GetMenuBar();
    IPluginHostLink* host = EnabledHost();
    if (!bar || !host) return;
    // The entry's help text holds the APPID.
    host->StartPlugin(bar->GetHelpString(event.GetId()).ToStdString());
}

void MainFrame::OnPluginMenuChanged(wxCommandEvent&) {
    wxMenuBar* bar = GetMenuBar();
    CServiceProxy* svr = CurrentSvr();
    if (!bar || !svr || !svr->IsPluginsEnabled()) return;
    // The plug-in menu is rebuilt where it stands; a menu bar without one gets none.
    const wxString title = LangText("ID_PLUSIN_CAPTION");
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenuLabel(i) == title) {
            AddPluginMenu(bar, static_cast<int>(i));
            return;
        }
}
