/*
 * Gives the position windows their service registry and their dialogs. Registry calls go to
 * CPlatformSvrMgr, looked up afresh on each call, unless an override is set. The dialogs come from
 * one process-wide factory object that registration overwrites and the windows read.
 */
#include "terminal/views/PositionServices.h"

#include <atomic>

#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

class ProcessRegistry : public IPositionRegistry {
public:
    std::vector<IPlatformSingleSvr*> All() override
    {
        std::vector<IPlatformSingleSvr*> out;
        if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance())
            for (CServiceProxy* p : mgr->GetAllSvr()) out.push_back(p);
        return out;
    }
    std::vector<std::string> AccountNames() override
    {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        return mgr ? mgr->GetAccountNames() : std::vector<std::string>();
    }
    IPlatformSingleSvr* ByAccount(const std::string& account) override
    {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        return mgr ? mgr->GetSvrByAccount(account) : nullptr;
    }
    IPlatformSingleSvr* ByIndex(int index) override
    {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        return mgr ? mgr->GetSvrByIndex(index) : nullptr;
    }
    int IndexOf(IPlatformSingleSvr* svr) override
    {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        if (!mgr || !svr) return -1;
        // The caller holds an interface pointer but GetSvrIndex is given the proxy, so the list is
        // searched for the proxy whose interface has that address.
        for (CServiceProxy* p : mgr->GetAllSvr())
            if (static_cast<IPlatformSingleSvr*>(p) == svr) return mgr->GetSvrIndex(p);
        return -1;
    }
    IPlatformSingleSvr* Current() override
    {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        return mgr ? mgr->GetCurrentSvr() : nullptr;
    }
    bool Exists() override { return CPlatformSvrMgr::GetInstance() != nullptr; }
};

ProcessRegistry g_process;
std::atomic<IPositionRegistry*> g_override{nullptr};
// Made on first use: dialog modules set their members while the program's statics are made.
PositionDialogFactory& Factory()
{
    static PositionDialogFactory factory;
    return factory;
}

} // namespace

IPositionRegistry& PositionRegistry()
{
    // Loaded once, so the null test and the dereference use the same pointer even if the override
    // changes in between.
    IPositionRegistry* r = g_override.load();
    return r ? *r : g_process;
}

// Null brings the process registry back. Only the pointer is kept, so the registry must outlive
// its use here.
void SetPositionRegistryOverride(IPositionRegistry* registry) { g_override.store(registry); }

// Replaces all four functions at once: to set one, copy the current factory, change that member
// and pass the copy.
void SetPositionDialogFactory(const PositionDialogFactory& factory) { Factory() = factory; }
const PositionDialogFactory& GetPositionDialogFactory() { return Factory(); }
