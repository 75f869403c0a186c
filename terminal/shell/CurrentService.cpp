#include "terminal/shell/CurrentService.h"

#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"

CServiceProxy* CurrentSvr() {
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

ServerParamData* CurrentServerParam() {
    CServiceProxy* svr = CurrentSvr();
    return svr ? svr->GetServerParamData() : nullptr;
}
