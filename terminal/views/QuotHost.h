// What the quotation window reaches outside the views: the main window's order toolbar, the
// plug-in host, the day's main-instrument download and the quote service. The main window and
// the plug-in host implement or register them; without them the window works without buttons,
// plug-ins or a refreshed exchange list.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxToolBar;
class wxWindow;
class IPlatformSingleSvr;

// Implemented by the main window (the application's top window).
class IQuotToolBarHost {
public:
    virtual ~IQuotToolBarHost() = default;
    // The order toolbar, stripped back to its fixed tools when it exists.
    virtual wxToolBar* CreateOrderToolBar() = 0;
    // A button on the toolbar, kept in the main window's button list; clicks on it come back
    // to module 8100 as wxEVT_TOOLBAR_GROUP_BUTTON with the button's id.
    virtual wxWindow* AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size,
                                    const wxString& name) = 0;
    // Realizes the toolbar and gives it to the main window when it has none.
    virtual wxToolBar* RealizeOrderToolBar(wxToolBar* toolbar) = 0;
};
// The top window's toolbar host: the top window itself when it is one, else what the fallback
// finds (the main window's toolbar); null without either.
IQuotToolBarHost* QuotToolBarHost();
void SetQuotToolBarFallback(IQuotToolBarHost* (*fallback)());

constexpr int PLUSIN_CMD_PUSH_GROUP_INSTRUMENTS = 0x7006;
constexpr int PLUSIN_CMD_PUSH_CURRENT_INSTRUMENT = 0x7008;

// The plug-in host as the quotation window uses it.
class IQuotPluginHost {
public:
    virtual ~IQuotPluginHost() = default;
    virtual bool SendToPlugin(int command, int length, const void* data, wxWindow* pluginWindow) = 0;
    virtual void GetMenuPlugins(int flagMask, std::vector<std::string>& appIds) = 0;
    // False for an unregistered program id.
    virtual bool GetPluginMenuName(const std::string& appId, std::string& menuName) = 0;
    virtual void StartPlugin(const std::string& appId) = 0;
    // The text passed to plug-ins as "CurrentInstrumentID=".
    virtual void SetCurrentInstrument(const std::string& instrumentId) = 0;
};
void SetQuotPluginHost(IQuotPluginHost* host);
IQuotPluginHost* QuotPluginHost();

// Stops the main-instrument download; true and exchange id -> main instrument ids when it had
// finished, else false and an empty map.
using MainInstrumentsFetchFn = bool (*)(std::map<std::string, std::vector<std::string>>& out);
void SetMainInstrumentsFetch(MainInstrumentsFetchFn fn);
bool StopMainInstrumentsFetchForQuot(std::map<std::string, std::vector<std::string>>& out);

// The quote service: the registry's current service; none in multi-account mode. Tests may
// put their own in its place.
IPlatformSingleSvr* QuotService();
void SetQuotServiceOverride(IPlatformSingleSvr* svc);
bool IsQuotMultiAccountMode();
