/*
 * Keeps the process-wide pointers through which the quotation window reaches the plug-in host, the
 * download function and the quote service. The setters store raw pointers without taking
 * ownership, so whatever is registered has to stay alive until it is replaced or reset with null.
 */
#include "terminal/views/QuotHost.h"

#include <wx/app.h>
#include <wx/window.h>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"

namespace {
IQuotPluginHost* g_pluginHost = nullptr;
MainInstrumentsFetchFn g_fetch = nullptr;
IPlatformSingleSvr* g_svcOverride = nullptr;
bool g_overrideSet = false;
}  // namespace

void SetQuotPluginHost(IQuotPluginHost* host) { g_pluginHost = host; }
IQuotPluginHost* QuotPluginHost() { return g_pluginHost; }

void SetMainInstrumentsFetch(MainInstrumentsFetchFn fn) { g_fetch = fn; }
bool StopMainInstrumentsFetchForQuot(std::map<std::string, std::vector<std::string>>& out) {
    out.clear();
    if (!g_fetch) return false;
    if (g_fetch(out)) return true;
    out.clear();
    return false;
}

bool IsQuotMultiAccountMode() { return PlatformCfg::NetVersion || PlatformCfg::LocalVersion; }

IPlatformSingleSvr* QuotService() {
    // Tested first, so an override wins even in multi-account mode; setting a null override brings
    // the normal choice back.
    if (g_overrideSet) return g_svcOverride;
    if (IsQuotMultiAccountMode()) return nullptr;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

void SetQuotServiceOverride(IPlatformSingleSvr* svc) {
    g_svcOverride = svc;
    g_overrideSet = svc != nullptr;
}
