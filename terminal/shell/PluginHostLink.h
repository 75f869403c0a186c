// How the main window reaches the plug-in host. The host registers itself here at start-up (the
// program keeps it in its link); without it the main window has no plug-ins.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

class wxWindow;
namespace qm {
struct PeerMessage;
}

struct PluginMenuEntry {
    std::string appId;
    std::string menuName;  // as the descriptor gives it
};

class IPluginHostLink {
public:
    virtual ~IPluginHostLink() = default;
    // The main window, its endpoint and its create-panel and remove-panel callbacks.
    virtual bool Start(wxWindow* mainWindow, int32_t mainHandle,
                       std::function<wxWindow*(int, const wxString&, const std::string&)> createPanel,
                       std::function<bool(int, const std::string&)> removePanel) = 0;
    virtual void Stop() = 0;
    virtual void LoadPlugins() = 0;
    // A copy-data message of a plug-in, on the GUI thread.
    virtual void OnCopyData(const qm::PeerMessage& msg) = 0;
    // The liveness sweep; true while plug-ins are left for it to watch.
    virtual bool CheckAlive() = 0;
    // The plug-ins of the menu mask (1 main menu, 2 quotation grid), in APPID order.
    virtual std::vector<PluginMenuEntry> MenuPlugins(int mask) = 0;
    virtual void StartPlugin(const std::string& appId) = 0;
    virtual void ShowManager(wxWindow* parent) = 0;
    virtual void SetCurrentInstrument(const std::string& instrumentId) = 0;
    // A push to every live plug-in instance; false when none was queued.
    virtual bool SendToPlugin(uint32_t command, size_t size, const void* data) = 0;
    // Where the host reads the main window's colour flag (1 dark, 0 light or not picked).
    virtual void SetColorModeSource(std::function<int32_t()> source) { (void)source; }
};

// The registered host, or null.
IPluginHostLink*& PluginHostLink();
