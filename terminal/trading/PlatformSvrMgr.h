// The process-wide registry of service proxies, one per account: at most one, or 100 when a
// multi-account switch is on. It names the current proxy, the one every window uses.
#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "terminal/util/CritSec.h"

class CServiceProxy;

class CPlatformSvrMgr {
public:
    static constexpr int kMaxAccountsMulti = 100;

    // The singleton: created at start-up, destroyed at shut-down. Creating it registers the
    // configuration layer's column and module hooks, which answer through the current proxy.
    static CPlatformSvrMgr* CreateInstance();
    static void DestroyInstance();
    static CPlatformSvrMgr* GetInstance();

    CPlatformSvrMgr() = default;
    // Destroys every proxy still registered (the proxy objects only).
    ~CPlatformSvrMgr();
    CPlatformSvrMgr(const CPlatformSvrMgr&) = delete;
    CPlatformSvrMgr& operator=(const CPlatformSvrMgr&) = delete;

    // Creates the account's proxy (not initialised) at the smallest free index; nothing when
    // the name is registered or every index is taken.
    void AddAccount(const std::string& account);
    // Destroys the proxy (its service and queue must have been released) and forgets it; an
    // unregistered or null proxy is ignored.
    void RemoveAccount(CServiceProxy* proxy);
    // Registers the proxy under the new name (another proxy holding that name loses its name
    // entry). An unregistered or null proxy is ignored.
    void RenameAccount(CServiceProxy* proxy, const std::string& account);

    CServiceProxy* GetSvrByAccount(std::string account);
    CServiceProxy* GetSvrByIndex(int index);
    CServiceProxy* GetCurrentSvr() const { return m_pCurrent.load(); }
    CServiceProxy* GetFirstSvr();
    // Registered proxies that are not stopping, in account-name order, and their names.
    std::vector<CServiceProxy*> GetAllSvr();
    std::vector<std::string> GetAccountNames();
    // -1 when not registered.
    int GetSvrIndex(CServiceProxy* proxy);

    // Current := the first proxy by index whose initial query succeeded, else the first one.
    void ChooseDefaultSvr();

private:
    void ChooseDefaultSvr_Internal();

    std::map<std::string, CServiceProxy*> m_Accounts;
    std::atomic<CServiceProxy*> m_pCurrent{nullptr};
    CServiceProxy* m_pFirst = nullptr;
    std::map<CServiceProxy*, int> m_Indexes;
    std::map<int, CServiceProxy*> m_Proxies;
    CCritSec m_Lock;
};
