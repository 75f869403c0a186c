// The two worker threads of a login: each registers the fronts, starts its API and waits until
// the API is released, then until its deletion is asked for.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/thread.h>

#include "terminal/trading/PlatFormService.h"

// Shared between a worker and its service, so that neither outlives what the other touches.
struct WorkerExit {
    std::mutex Lock;
    std::condition_variable Changed;  // any of the flags below
    // Set by the logout before the API is released: the worker must not start it any more.
    // The worker waits for it where the library's Join would wait, so that no call of the
    // worker can meet an API object the logout has released.
    bool ApiReleased = false;
    // Set once the service's Delete call has returned: the worker (whose object the library
    // deletes when it ends) holds its exit until then.
    bool DeleteReturned = false;
    bool HasEnded = false;
    // Relay mappings (http proxy) this login's API uses; released with the API.
    std::vector<SockAddr> RelayTargets;
    // Clears the service's thread pointer; dropped when the service stops waiting.
    std::function<void()> OnExit;
};

class CTradeThread : public wxThread {
public:
    CTradeThread(CPlatFormService* service, CThostFtdcTraderApi* api, std::shared_ptr<WorkerExit> exit);

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    CPlatFormService* m_pService;
    ProxyParam m_Proxy;
    std::vector<std::string> m_Fronts;
    CThostFtdcTraderApi* m_pApi;
    std::shared_ptr<WorkerExit> m_Exit;
};

class CQuotThread : public wxThread {
public:
    CQuotThread(CPlatFormService* service, CThostFtdcMdApi* api, std::shared_ptr<WorkerExit> exit);

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    CPlatFormService* m_pService;
    ProxyParam m_Proxy;
    std::vector<std::string> m_Fronts;
    CThostFtdcMdApi* m_pApi;
    std::shared_ptr<WorkerExit> m_Exit;
};
