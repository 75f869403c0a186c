// The headless main road's setting: one account's proxy through the registry against an
// in-process front, and the query queue driven on a test clock (each step moves the clock and
// waits until the queue's thread has looked at it).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/PlatformSvrMgr.h"

#include "platform/win/Clock.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"

namespace qmtest {

// The registry with one account whose proxy is set up for the front at the port, not logged in
// yet; null when the registry gives none.
inline CServiceProxy* MakeAccountProxy(int port, const char* broker, const char* user, const char* password) {
    const std::string addr = "tcp://127.0.0.1:" + std::to_string(port);
    RegisterDataCenterFactory();
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
    mgr->AddAccount(user);
    CServiceProxy* proxy = mgr->GetSvrByAccount(user);
    if (!proxy || proxy->Init() != 0)
        return nullptr;
    proxy->SetTradeFrontAddrs({addr});
    proxy->SetQuotFrontAddrs({addr});
    proxy->SetLoginParam(broker, user, password, "");
    return proxy;
}

// Releases the proxy and the registry.
inline void ReleaseAccountProxy(CServiceProxy* proxy) {
    if (proxy)
        proxy->Release();
    CPlatformSvrMgr::DestroyInstance();
    CPlatFormService::SetDataCenterFactory(nullptr);
}

// waitUntil(condition) waits for the condition with a deadline; false when it ran out.
using WaitFn = std::function<bool(const std::function<bool()>&)>;

inline bool AdvanceQueueClock(qm::ManualClock& clock, CServiceProxy* proxy, int64_t ms, const WaitFn& waitUntil) {
    clock.Advance(ms);
    CQryQueue* queue = proxy->GetQryQueue();
    const uint64_t n = queue->GetClockLooks();
    return waitUntil([&] { return queue->GetClockLooks() >= n + 4; });
}

// Advances the clock a query interval at a time until the condition holds.
inline bool PumpQueueUntil(qm::ManualClock& clock, CServiceProxy* proxy, const std::function<bool()>& done,
                           const WaitFn& waitUntil, int maxSteps = 200) {
    for (int i = 0; i < maxSteps; ++i) {
        if (done())
            return true;
        if (!AdvanceQueueClock(clock, proxy, 250, waitUntil))
            return false;
    }
    return done();
}

}  // namespace qmtest
