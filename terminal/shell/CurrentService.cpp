/*
 * Answers which service the shell works with: the override while one is set, otherwise the
 * registry's current one. The override is a borrowed pointer and is not deleted here.
 */
#include "terminal/shell/CurrentService.h"

#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"

namespace {
CServiceProxy* g_override = nullptr;
}

void OverrideCurrentSvr(CServiceProxy* svr) { g_override = svr; }

CServiceProxy* CurrentSvr() {
    if (g_override) return g_override;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

ServerParamData* CurrentServerParam() {
    CServiceProxy* svr = CurrentSvr();
    return svr ? svr->GetServerParamData() : nullptr;
}
