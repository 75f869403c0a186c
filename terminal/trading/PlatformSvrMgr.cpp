/*
 * Keeps the service proxies of the logged accounts and picks the one that counts as current. A
 * single manager is created and destroyed explicitly, and two hooks let the configuration layer
 * ask the current proxy which columns and modules it supports. Three maps, by account, by index
 * and by proxy, describe the same proxies and are changed together under m_Lock. The manager owns
 * the proxies; callers get plain pointers that end with RemoveAccount or DestroyInstance.
 */
#include "terminal/trading/PlatformSvrMgr.h"

#include <atomic>

#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ServiceSupport.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

// Atomic because the hooks and GetInstance read it without a lock.
std::atomic<CPlatformSvrMgr*> g_pSvrMgr{nullptr};

// Configuration-layer hooks: without a current proxy everything counts as supported.
bool ColumnSupportedHook(int moduleId, int columnId) {
    // Loaded once into a local, so the null test and the call use the same pointer.
    CPlatformSvrMgr* mgr = g_pSvrMgr.load();
    CServiceProxy* svr = mgr ? mgr->GetCurrentSvr() : nullptr;
    return svr ? svr->IsColumnSupported(moduleId, columnId) : true;
}

bool ModuleSupportedHook(int moduleId) {
    CPlatformSvrMgr* mgr = g_pSvrMgr.load();
    CServiceProxy* svr = mgr ? mgr->GetCurrentSvr() : nullptr;
    return svr ? svr->IsModuleSupported(moduleId) : true;
}

} // namespace

// Later calls return the existing manager and do not install the hooks again.
CPlatformSvrMgr* CPlatformSvrMgr::CreateInstance() {
    if (!g_pSvrMgr.load()) {
        g_pSvrMgr.store(new CPlatformSvrMgr());
        SetColumnSupportedHook(&ColumnSupportedHook);
        SetModuleSupportedHook(&ModuleSupportedHook);
    }
    return g_pSvrMgr.load();
}

void CPlatformSvrMgr::DestroyInstance() {
    // Takes the pointer out and leaves null in one step, so a repeated call returns at the next
    // line.
    CPlatformSvrMgr* mgr = g_pSvrMgr.exchange(nullptr);
    if (!mgr) return;
    SetColumnSupportedHook(nullptr);
    SetModuleSupportedHook(nullptr);
    delete mgr;
}

// Null before CreateInstance and after DestroyInstance; it does not create the manager.
CPlatformSvrMgr* CPlatformSvrMgr::GetInstance() {
    return g_pSvrMgr.load();
}

CPlatformSvrMgr::~CPlatformSvrMgr() {
    // Deletes through m_Proxies alone, since the other maps hold the same pointers.
    for (auto& p : m_Proxies) delete p.second;
}

// Does nothing if the account exists, no index is free or no proxy could be created.
void CPlatformSvrMgr::AddAccount(const std::string& account) {
    CCritSecGuard guard(m_Lock);
    if (m_Accounts.count(account)) return;
    const int limit = (PlatformCfg::NetVersion || PlatformCfg::LocalVersion) ? kMaxAccountsMulti : 1;
    // Takes the lowest free index, so gaps are refilled: with 0 and 2 in use, the new proxy gets
    // 1.
    int index = 0;
    while (index < limit && m_Proxies.count(index)) ++index;
    if (index >= limit) return;
    CServiceProxy* proxy = CreateServiceProxy(1, account, index, limit);
    if (!proxy) return;
    if (m_Accounts.empty()) m_pFirst = proxy;
    m_Accounts[account] = proxy;
    m_Indexes[proxy] = index;
    m_Proxies[index] = proxy;
    ChooseDefaultSvr_Internal();
}

void CPlatformSvrMgr::RemoveAccount(CServiceProxy* proxy) {
    CCritSecGuard guard(m_Lock);
    auto idx = m_Indexes.find(proxy);
    if (!proxy || idx == m_Indexes.end()) return;
    // Both shortcuts are cleared before the delete so that neither is left pointing at a destroyed
    // proxy.
    if (m_pCurrent.load() == proxy) m_pCurrent = nullptr;
    if (m_pFirst == proxy) m_pFirst = nullptr;
    // Needs idx, so it must run before idx itself is erased.
    m_Proxies.erase(idx->second);
    m_Indexes.erase(idx);
    for (auto it = m_Accounts.begin(); it != m_Accounts.end();)
        it = (it->second == proxy) ? m_Accounts.erase(it) : std::next(it);
    delete proxy;
    ChooseDefaultSvr_Internal();
}

// Only the account name changes; the proxy keeps its index and its role as first or current.
void CPlatformSvrMgr::RenameAccount(CServiceProxy* proxy, const std::string& account) {
    CCritSecGuard guard(m_Lock);
    if (!proxy || !m_Indexes.count(proxy)) return;
    for (auto it = m_Accounts.begin(); it != m_Accounts.end(); ++it)
        if (it->second == proxy) {
            // Erasing invalidates the iterator, so the loop has to end here.
            m_Accounts.erase(it);
            break;
        }
    m_Accounts[account] = proxy;
    proxy->SetAccount(account);
}

CServiceProxy* CPlatformSvrMgr::GetSvrByAccount(std::string account) {
    CCritSecGuard guard(m_Lock);
    auto it = m_Accounts.find(account);
    return it == m_Accounts.end() ? nullptr : it->second;
}

CServiceProxy* CPlatformSvrMgr::GetSvrByIndex(int index) {
    CCritSecGuard guard(m_Lock);
    auto it = m_Proxies.find(index);
    return it == m_Proxies.end() ? nullptr : it->second;
}

// Null until an account is added to an empty manager, and again once that proxy is removed.
CServiceProxy* CPlatformSvrMgr::GetFirstSvr() {
    CCritSecGuard guard(m_Lock);
    return m_pFirst;
}

std::vector<CServiceProxy*> CPlatformSvrMgr::GetAllSvr() {
    CCritSecGuard guard(m_Lock);
    std::vector<CServiceProxy*> all;
    // A stopping proxy stays in the maps until RemoveAccount, so it has to be skipped here.
    for (auto& a : m_Accounts)
        if (!a.second->IsStopping()) all.push_back(a.second);
    return all;
}

std::vector<std::string> CPlatformSvrMgr::GetAccountNames() {
    CCritSecGuard guard(m_Lock);
    std::vector<std::string> names;
    for (auto& a : m_Accounts)
        if (!a.second->IsStopping()) names.push_back(a.first);
    return names;
}

// Gives -1 for an unknown or null proxy.
int CPlatformSvrMgr::GetSvrIndex(CServiceProxy* proxy) {
    CCritSecGuard guard(m_Lock);
    auto it = m_Indexes.find(proxy);
    return it == m_Indexes.end() ? -1 : it->second;
}

void CPlatformSvrMgr::ChooseDefaultSvr() {
    CCritSecGuard guard(m_Lock);
    ChooseDefaultSvr_Internal();
}

// Expects m_Lock to be held, as AddAccount and RemoveAccount do. The first pass wants a proxy
// whose initial query succeeded, the second accepts one without it. If the first proxy is still
// querying and the second is ready, the second becomes current; if neither is ready, the first
// does.
void CPlatformSvrMgr::ChooseDefaultSvr_Internal() {
    CServiceProxy* chosen = nullptr;
    for (auto& p : m_Proxies)
        if (p.second->GetKind() == 1 && p.second->IsInitQrySucc()) {
            chosen = p.second;
            break;
        }
    if (!chosen)
        for (auto& p : m_Proxies)
            if (p.second->GetKind() == 1) {
                chosen = p.second;
                break;
            }
    // Stored once after both passes, null if no proxy qualifies.
    m_pCurrent = chosen;
}
