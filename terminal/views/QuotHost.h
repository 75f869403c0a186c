// What the quotation window reaches outside the views: the main window's order toolbar (through
// the shell), the plug-in host, the day's main-instrument download and the quote service. The
// main window and the plug-in host implement or register them; without them the window works
// without buttons, plug-ins or a refreshed exchange list.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

#include "shared/PluginProtocol.h"
#include "terminal/shell/OrderToolBarHost.h"

class wxWindow;
class IPlatformSingleSvr;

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
