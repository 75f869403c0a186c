// The plug-in host in the terminal: the main window's side of IPluginShell (message boxes by
// key, the docking area's panels, the plug-in menu event, X11 placement) and the link the main
// window reaches the host through.
#include <wx/app.h>
#include <wx/window.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/desktop/PeerWindows.h"
#include "platform/embed/ForeignWindow.h"
#include "shared/PluginProtocol.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/PluginHostLink.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/QuotHost.h"

int qm_PluginHostLinked = 0;

namespace {

class TerminalShell : public IPluginShell {
public:
    wxWindow* main = nullptr;
    int32_t handle = 0;
    std::function<wxWindow*(int, const wxString&, const std::string&)> createPanel;
    std::function<bool(int, const std::string&)> removePanel;
    std::function<int32_t()> colorMode;
    // The panels made in the quote area's container, by APPID.
    std::map<std::string, wxWindow*> quotePanels;

    int32_t MainWindowHandle() override { return handle; }
    int32_t ColorMode() override { return colorMode ? colorMode() : 0; }
    void ShowError(const std::string& key, const std::string& arg) override {
        std::string text;
        CfgMgr* cfg = CfgMgr::GetInstance();
        if (key == "GUI_LOAD_FAILED") {
            // The language file's text is used as a format: only with its one "%s".
            const std::string format = cfg ? cfg->GetTextWithFormatCheck(key, "%s") : std::string("%s");
            std::vector<char> buf(format.size() + arg.size() + 1);
            std::snprintf(buf.data(), buf.size(), format.c_str(), arg.c_str());
            text = buf.data();
        } else {
            text = cfg ? cfg->GetText(key) : key;
        }
        const std::string caption = cfg ? cfg->GetText("OIP_ERROR") : std::string("OIP_ERROR");
        ShowModalBox(qm::GbkToWx(text), qm::GbkToWx(caption),
                     wxOK | (key == "GUI_LOAD_FAILED" ? wxICON_WARNING : wxICON_QUESTION), main);
    }
    void* CreatePanel(int position, const std::string& caption, const std::string& appId) override {
        wxWindow* panel = createPanel ? createPanel(position, wxString::FromUTF8(caption), appId) : nullptr;
        if (!panel || position != plugin::kPosQuote) return panel;
        // The quote area gives its container: the plug-in's window goes into a panel of its own,
        // the container's first child (sized with it), which the quote area's pushes name.
        auto* inner = new ybPanel(panel);
        inner->SetAppId(appId);
        inner->SetSize(panel->GetClientSize());
        quotePanels[appId] = inner;
        return inner;
    }
    bool RemovePanel(int position, const std::string& appId) override {
        const bool removed = removePanel ? removePanel(position, appId) : false;
        auto it = quotePanels.find(appId);
        if (position == plugin::kPosQuote && it != quotePanels.end()) {
            it->second->Destroy();
            quotePanels.erase(it);
        }
        return removed;
    }
    void PluginMenuChanged(int32_t flags) override {
        if (!main) return;
        auto* e = new wxCommandEvent(wxEVT_PLUGIN_MENU_CHANGED);
        e->SetInt(flags);
        wxQueueEvent(main, e);
    }
    bool WindowsAvailable() override { return qm_embed::Available(); }
    bool IsWindow(uint32_t window) override { return qm_embed::IsForeignWindowAlive(window); }
    int32_t WindowOwnerPid(uint32_t window) override { return qm_embed::ForeignWindowOwnerPid(window); }
    std::string WindowTitle(uint32_t window) override { return qm_embed::ForeignWindowTitle(window); }
    bool OwnWindow(uint32_t window) override { return qm_embed::OwnForeignWindow(main, window); }
    bool EmbedWindow(void* panel, uint32_t window) override {
        auto* p = static_cast<wxWindow*>(panel);
        if (!qm_embed::EmbedForeignWindow(p, window)) return false;
        // Kept sized with its panel.
        p->Bind(wxEVT_SIZE, [window](wxSizeEvent& e) {
            qm_embed::FitForeignWindow(window, e.GetSize().x, e.GetSize().y);
            e.Skip();
        });
        return true;
    }
    void RefreshPanel(void* panel) override {
        auto* p = static_cast<wxWindow*>(panel);
        if (!p) return;
        // In the quote area: the container is shown and pushes 0x7006 and 0x7008.
        wxWindow* container = p->GetParent();
        if (auto* area = dynamic_cast<IQuotePluginArea*>(container ? container->GetParent() : nullptr)) {
            if (area->GetPluginContainer() == container) {
                area->ShowPluginContainer();
                return;
            }
        }
        p->Refresh();
    }
};

class HostLink : public IPluginHostLink, public IQuotPluginHost {
public:
    HostLink() {
        PluginHostLink() = this;
        SetQuotPluginHost(this);
    }
    // The quotation grid's side.
    bool SendToPlugin(int command, int length, const void* data, wxWindow* pluginWindow) override {
        if (length < 0) return false;
        return pluginWindow ? CPlusin::SendToPanel(static_cast<uint32_t>(command), static_cast<size_t>(length), data,
                                                   pluginWindow)
                            : CPlusin::SendToPlugin(static_cast<uint32_t>(command), static_cast<size_t>(length), data);
    }
    void GetMenuPlugins(int flagMask, std::vector<std::string>& appIds) override {
        CPlusin::GetMenuPlugins(flagMask, appIds);
    }
    bool GetPluginMenuName(const std::string& appId, std::string& menuName) override {
        PluginInfo info;
        if (!CPlusin::GetPluginInfo(appId, info)) return false;
        menuName = info.MenuName;
        return true;
    }
    bool Start(wxWindow* mainWindow, int32_t mainHandle,
               std::function<wxWindow*(int, const wxString&, const std::string&)> createPanel,
               std::function<bool(int, const std::string&)> removePanel) override {
        m_shell.main = mainWindow;
        m_shell.handle = mainHandle;
        m_shell.createPanel = std::move(createPanel);
        m_shell.removePanel = std::move(removePanel);
        return CPlusin::Start(&m_shell);
    }
    void Stop() override { CPlusin::Stop(); }
    void LoadPlugins() override { CPlusin::LoadPlugins(); }
    void OnCopyData(const qm::PeerMessage& msg) override { CPlusin::OnCopyData(msg); }
    bool CheckAlive() override {
        if (!CPlusin::IsRunning()) return false;
        CPlusin::CheckAlive();
        return CPlusin::HasWatched();
    }
    std::vector<PluginMenuEntry> MenuPlugins(int mask) override {
        std::vector<std::string> ids;
        CPlusin::GetMenuPlugins(mask, ids);
        std::vector<PluginMenuEntry> out;
        for (const std::string& id : ids) {
            PluginInfo info;
            if (CPlusin::GetPluginInfo(id, info)) out.push_back({id, info.MenuName});
        }
        return out;
    }
    void StartPlugin(const std::string& appId) override { CPlusin::StartPlugin(appId); }
    void ShowManager(wxWindow* parent) override { CPlusin::ShowManager(parent); }
    void SetCurrentInstrument(const std::string& instrumentId) override { CPlusin::SetCurrentInstrument(instrumentId); }
    bool SendToPlugin(uint32_t command, size_t size, const void* data) override {
        return CPlusin::SendToPlugin(command, size, data);
    }
    void SetColorModeSource(std::function<int32_t()> source) override { m_shell.colorMode = std::move(source); }

private:
    TerminalShell m_shell;
};

HostLink g_link;

} // namespace
