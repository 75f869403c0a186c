/*
 * Gives the windows one object per account through which they log in, read data and send requests.
 * Init creates the bridge, the query link and the query queue; Login then opens the gate that most
 * requests check first. Reads go through DC() to the account's data center, or to a shared empty
 * one while there is none, so they work before Init and after Release. Orders and transfers go
 * straight to the bridge, queries to the queue. Release takes everything down in the reverse order
 * of dependence, since the queue sends through the link and the link through the bridge.
 */
#include "terminal/trading/ServiceProxy.h"
#include "terminal/trading/ServerParam.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/ExchangeInstrumentGroup.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/QryServiceLink.h"
#include "terminal/trading/QryWrappers.h"
#include "terminal/util/SecretText.h"

namespace {
// Answers as an account whose stores hold nothing yet.
IServiceDataCenter g_EmptyDataCenter;
} // namespace

// Only kind 1 can be created; any other kind gives null, which the caller must check. The new
// proxy has no bridge and no queue until Init is called.
CServiceProxy* CreateServiceProxy(int kind, const std::string& account, int index, int count) {
    if (kind != 1) return nullptr;
    return new CServiceProxy(account, index, count, kind);
}

// The quote bookkeeping receives this object as its host while construction is still going on.
// That works because its constructor only keeps the reference and calls nothing on it.
CServiceProxy::CServiceProxy(const std::string& account, int index, int count, int kind)
    : m_Account(account), m_AccountIndex(index), m_AccountCount(count), m_Kind(kind), m_QuotSubs(*this) {}

// After an explicit Release both pointers are null and nothing is left to do here.
CServiceProxy::~CServiceProxy() {
    // The registry frees proxies it still holds at exit; their threads must not outlive them.
    if (m_pService || m_pQryQueue) Release();
}

// Never answers null, so the forwarding methods below need no check. The empty data center is one
// object shared by all proxies, which is possible because its methods keep nothing.
IServiceDataCenter& CServiceProxy::DC() {
    return m_pDataCenter ? *m_pDataCenter : g_EmptyDataCenter;
}

bool CServiceProxy::HasService() const {
    return m_pService != nullptr;
}

// Folds the bridge's trade state into the four codes the windows use. State 6 gives 3, state 3
// gives 2, and states without a case, such as 0 or 5, give 4.
int CServiceProxy::MapTradeStatus(int tradeState) {
    switch (tradeState) {
    case 1: case 2: case 4: return 1;  // login under way
    case 3: return 2;                  // refused
    case 6: return 3;                  // ready
    default: return 4;
    }
}

// --- IQuotSubscriptionHost: the market-data side is reached through the bridge.
CThostFtdcMdApi* CServiceProxy::GetQuotApi() { return m_pService ? m_pService->GetQuotApi() : nullptr; }
// Without a bridge the state is 0, which differs from the ready value 6, so the subscription code
// treats the side as not ready.
int32_t CServiceProxy::GetQuotStatus() { return m_pService ? m_pService->GetQuotStatus() : 0; }
bool CServiceProxy::IsTradeReady() {
    // The state alone is not enough: the trader API object must exist too, as the host interface
    // promises. The order of the tests keeps a null bridge from being touched.
    return m_pService && m_pService->GetTraderApi() && m_pService->GetTradeStatus() == 6;
}
// The empty underlying asks the data center for the options of all underlyings.
void CServiceProxy::GetAllOptions(std::vector<std::string>& out) { DC().GetOptionsByUnderlying(std::string(), out); }
CWriteLog* CServiceProxy::GetLogWriter() { return m_pService ? m_pService->GetLogWriter() : nullptr; }

// --- Life cycle and login
int CServiceProxy::Init() {
    // Cleared first, so that a proxy that was stopped or released counts as running again before
    // its parts are created.
    m_bStopping = false;
    if (!m_pService) {
        // The bridge gets this proxy as its owner, so it must not outlive it; Release or the
        // destructor sees to that. A second Init finds the pointer set and keeps the existing
        // bridge.
        m_pService = new CPlatFormService(this, m_AccountIndex, m_AccountCount);
        // The bridge's data center need not implement the service interface. If the cast fails,
        // m_pDataCenter stays as it was, and while that is null the reads are answered by the
        // empty data center.
        if (auto* dc = dynamic_cast<IServiceDataCenter*>(m_pService->GetDataCenter())) m_pDataCenter = dc;
    }
    if (!m_pQryQueue) {
        // The queue's thread starts here; its constructor enables the follow-up registry.
        IBridgeDataCenter* bridgeDC = m_pService->GetDataCenter();
        // The data center is first asked for its query side. Only when it names none is the object
        // itself tried, and a null bridgeDC passes through the cast as null.
        IQryDataCenter* qryDC = bridgeDC ? bridgeDC->GetQryDataCenter() : nullptr;
        if (!qryDC) qryDC = dynamic_cast<IQryDataCenter*>(bridgeDC);
        // The link must exist before the queue, which is built on it, and both before any query is
        // sent.
        m_pQryLink = new CQryServiceLink(*m_pService, qryDC, this);
        m_pQryQueue = new CQryQueue(*m_pQryLink);
    }
    return 0;
}

// Can be called repeatedly: each pointer is tested before use and set to null after its delete.
// The flag goes up first, so code that looks at it during the teardown sees that the proxy is
// stopping.
int CServiceProxy::Release() {
    m_bStopping = true;
    // Logs out while the bridge is still whole; this also wipes the stored passwords.
    if (m_pService) Logout();
    // The data center's thread calls into the queue: stop it before the queue goes.
    if (m_pService && m_pService->GetDataCenter()) m_pService->GetDataCenter()->Stop();
    // The queue goes before the bridge it sends through.
    delete m_pQryQueue;
    m_pQryQueue = nullptr;
    // Deleted after the queue, which holds a reference to the link, and before the bridge, to
    // which the link itself refers.
    delete m_pQryLink;
    m_pQryLink = nullptr;
    if (m_pService) {
        // Must run before the bridge is deleted, because the comparison still asks it for its data
        // center. Only a pointer to that very object is cleared, after which DC() falls back to
        // the empty one; a data center from elsewhere is left alone.
        if (m_pDataCenter && dynamic_cast<IServiceDataCenter*>(m_pService->GetDataCenter()) == m_pDataCenter)
            m_pDataCenter = nullptr;
        delete m_pService;
        m_pService = nullptr;
    }
    return 0;
}

// Halts the threads but keeps the objects, so pointers to the bridge and the queue stay valid
// until Release. The queue is stopped first, as it sends through the bridge.
int CServiceProxy::Stop() {
    m_bStopping = true;
    if (m_pQryQueue) m_pQryQueue->StopThread();
    if (m_pService) m_pService->StopAll();
    return 0;
}

namespace {

// Compares in constant time and wipes the copy of the stored password.
bool MatchesStored(std::string stored, const std::string& pw) {
    // The stored password comes by value, so there is a private copy to wipe. The result is saved
    // first because the copy is gone by the time the function returns.
    const bool same = SecretEquals(stored, pw);
    WipeString(stored);
    return same;
}

}  // namespace

// Checks the investor password; IsSamePassword does the same with the other stored password.
// Without a bridge nothing matches, not even an empty text.
bool CServiceProxy::IsSameInvestorPW(const std::string& pw) {
    return m_pService && MatchesStored(m_pService->GetLoginInfo().GetInvestorPW(), pw);
}
bool CServiceProxy::IsSamePassword(const std::string& pw) {
    return m_pService && MatchesStored(m_pService->GetLoginInfo().GetPassword(), pw);
}

// Both outputs are emptied first, so without a bridge the caller gets two empty texts and still a
// 0. The last parameter has no effect.
int CServiceProxy::GetBrokerIDUserID(std::string& UserID, std::string& BrokerID, int ignored) {
    UserID.clear();
    BrokerID.clear();
    if (m_pService) {
        UserID = m_pService->GetLoginInfo().UserID;
        BrokerID = m_pService->GetLoginInfo().BrokerID;
    }
    return 0;
}

// Goes through GetBrokerIDUserID and drops the broker, so it too is empty before Init.
std::string CServiceProxy::GetUserID() {
    std::string user, broker;
    GetBrokerIDUserID(user, broker, 0);
    return user;
}

// The setters from here to SetProxyParam write into the bridge's login record. They need Init
// first: without a bridge the values are dropped and the result is 0 all the same.
int CServiceProxy::SetTradeFrontAddrs(const std::vector<std::string>& addrs) {
    if (m_pService) m_pService->GetLoginInfo().TradeFrontAddrs = addrs;
    return 0;
}
int CServiceProxy::SetQuotFrontAddrs(const std::vector<std::string>& addrs) {
    if (m_pService) m_pService->GetLoginInfo().QuotFrontAddrs = addrs;
    return 0;
}
int CServiceProxy::SetLoginParam(const std::string& BrokerID, const std::string& UserID, const std::string& Password,
                                 const std::string& OneTimePassword) {
    if (m_pService) {
        // A reference to the bridge's own record, not a copy, so the assignments take effect at
        // once. Logout wipes the passwords in it, hence they have to be set again before another
        // login.
        PlatformLoginInfo& info = m_pService->GetLoginInfo();
        info.BrokerID = BrokerID;
        info.UserID = UserID;
        info.Password = Password;
        info.OneTimePassword = OneTimePassword;
    }
    return 0;
}
int CServiceProxy::SetProxyParam(const ProxyParam& proxy) {
    if (m_pService) m_pService->GetLoginInfo().Proxy = proxy;
    return 0;
}

// Starts the trade login and then the market-data login. Returns 0 at once when already logged in,
// -1 without a bridge, otherwise the code of the step that failed or of the quote login. A result
// that is not negative means the logins were started, not that the front has accepted them;
// GetTradeStatus shows the progress.
int CServiceProxy::Login(const std::string& InvestorID, const std::string& InvestorPW, int ignored) {
    if (m_bLoggedIn) return 0;
    if (!m_pService) return -1;  // Init was not called: the parameters are not there
    // Logged in before the logins start: their answers (and the requests the data center sends
    // on them, such as the broker parameters after the settlement answer) may arrive before
    // these calls return.
    m_bLoggedIn = true;
    int ret = m_pService->LoginTrade(InvestorID, InvestorPW, ignored);
    // Nothing else has been started yet, so taking back the flag is all the clean-up needed.
    if (ret < 0) {
        m_bLoggedIn = false;
        return ret;
    }
    ret = m_pService->LoginQuot(InvestorID, InvestorPW);
    if (ret < 0) {
        // Both sides are logged in or neither: when the quote login cannot start, the trade login
        // already under way is undone. The flag is cleared last, so requests made meanwhile are
        // not yet refused by it.
        m_pService->LogoutTrade();
        m_bLoggedIn = false;
        return ret;
    }
    return ret;
}

// Ends both sides, then wipes the passwords, so a later login needs them supplied anew; ReLogin
// saves them for that reason. The flag is cleared even without a bridge.
int CServiceProxy::Logout() {
    if (m_pService) {
        m_pService->LogoutTrade();
        m_pService->LogoutQuot();
        m_pService->GetLoginInfo().WipePasswords();
    }
    m_bLoggedIn = false;
    return 0;
}

// --- Subscriptions and state
int CServiceProxy::SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) {
    // Valid ids run from 0 to one below the limit, so kMaxBID itself is refused. A null callback
    // is refused here too, before the data center's table sees it. These refusals share the
    // table's code for bad arguments, -1.
    if (BID < 0 || BID >= kMaxBID || GID < 0 || GID >= kMaxGID || !callback) return -1;
    return DC().SubscribeBusinessData(BID, GID, callback, replay);
}

int CServiceProxy::UnSubscribeBusinessData(int BID, int GID) {
    // The same limits as for subscribing; -3 for an entry that is not registered comes from the
    // data center.
    if (BID < 0 || BID >= kMaxBID || GID < 0 || GID >= kMaxGID) return -1;
    return DC().UnSubscribeBusinessData(BID, GID);
}

// Before Login it returns 0 and leaves both outputs untouched, so callers should set them
// beforehand. Afterwards the raw states go to the pointers that are not null and the mapped trade
// state is returned. A raw trade state of 6 is written as 6 but returned as 3.
int CServiceProxy::GetTradeStatus(int* quotStatus, int* tradeStatus) {
    if (!m_bLoggedIn) return 0;
    int quot = GetQuotStatus();
    int trade = m_pService ? m_pService->GetTradeStatus() : 0;
    if (quotStatus) *quotStatus = quot;
    if (tradeStatus) *tradeStatus = trade;
    return MapTradeStatus(trade);
}

bool CServiceProxy::GetSettlementConfirmInfo(int64_t& confirmTime) {
    // Gives the caller a defined time even if the data center returns false without setting one.
    confirmTime = 0;
    return DC().GetSettlementConfirmInfo(confirmTime);
}

// --- Instruments and products
int CServiceProxy::GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) {
    int n = DC().GetInstrumentsGroupByExchange(out);
    // The windows show each group under its exchange's display name.
    for (ExchangeInstrumentGroup& g : out) g.ExchangeID = GetExchangeName(g.ExchangeID);
    // Once renamed, a group's ExchangeID is display text for the exchanges that have a name, so it
    // can no longer be used as a key for the methods that expect an exchange id. A count of 0
    // becomes -1, as in the two list methods below.
    return n > 0 ? n : -1;
}

int CServiceProxy::GetInstrumentVector(std::vector<std::string>& out, std::string ExchangeID) {
    int n = DC().GetInstrumentVector(out, ExchangeID);
    // Any count other than 0 passes unchanged, so a negative code from the data center reaches the
    // caller as it is.
    return n != 0 ? n : -1;
}

int CServiceProxy::GetInstrumentList(std::set<std::string>& out, std::string ExchangeID) {
    int n = DC().GetInstrumentList(out, ExchangeID);
    return n != 0 ? n : -1;
}

void CServiceProxy::AddInstrumentIDToList(std::string InstrumentID) { DC().AddInstrumentIDToList(InstrumentID); }
int CServiceProxy::GetAllInstrumentList(std::set<std::string>& out) { return DC().GetAllInstrumentList(out); }
void CServiceProxy::SetInstrumentIDList(const std::set<std::string>& ids) { DC().SetInstrumentIDList(ids); }

int CServiceProxy::GetInstrumentIDList(std::set<std::string>& out) {
    DC().GetInstrumentIDList(out);
    // Counts what is in the set after the call. If the data center adds to the set, entries the
    // caller left in it are counted as well.
    return static_cast<int>(out.size());
}

// Quote windows are tracked by the proxy's own bookkeeping and not by the data center, so this and
// the next two methods do not depend on DC().
void CServiceProxy::SetSubscribeStatus(const std::string& InstrumentID, int GID, int action) {
    m_QuotSubs.SetSubscribeStatus(InstrumentID, GID, action);
}

void CServiceProxy::UnSubscribeQuotByGID(int GID) { m_QuotSubs.UnSubscribeQuotByGID(GID); }

bool CServiceProxy::GetSubscribeStatus(const std::string& InstrumentID, int GID) {
    return m_QuotSubs.GetSubscribeStatus(InstrumentID, GID);
}

int CServiceProxy::GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) {
    // Turns the data center's yes or no into 0 or -1; out is only meaningful with 0.
    return DC().GetInstrumentInfo(InstrumentID, out) ? 0 : -1;
}

bool CServiceProxy::GetLegInstrumentID(const std::string& combID, std::string& leg1, std::string& leg2) {
    return DC().GetLegInstrumentID(combID, leg1, leg2);
}

void CServiceProxy::SetInstrumentInfo(const std::string& InstrumentID, const PlatformStru_InstrumentInfo& info,
                                      int flag) {
    // The new record starts without quote windows. This sends nothing to the market-data library,
    // so windows that still want quotes have to subscribe again afterwards.
    m_QuotSubs.DropSubscribers(InstrumentID);
    DC().SetInstrumentInfo(InstrumentID, info, flag);
}

char CServiceProxy::GetProductClassType(const std::string& InstrumentID) { return DC().GetProductClassType(InstrumentID); }
std::string CServiceProxy::GetProductID(const std::string& InstrumentID) { return DC().GetProductID(InstrumentID); }
std::string CServiceProxy::GetExchangeID(const std::string& InstrumentID) { return DC().GetExchangeID(InstrumentID); }
void CServiceProxy::SetProductInfo(const std::string& ProductID, const PlatformStru_ProductInfo& info) {
    DC().SetProductInfo(ProductID, info);
}
int CServiceProxy::GetProductIDList(std::vector<std::string>& out, const std::string& ExchangeID) {
    return DC().GetProductIDList(out, std::string(ExchangeID));
}
bool CServiceProxy::HasProductClassInExchange(const std::string& ExchangeID, char ProductClass) {
    return DC().HasProductClassInExchange(ExchangeID, ProductClass);
}
int CServiceProxy::GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                                   std::string ExchangeID) {
    return DC().GetProductInstrumentsByExchange(out, ExchangeID);
}
void CServiceProxy::GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) {
    DC().GetExchangeProductIDGroups(out);
}
void CServiceProxy::GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) {
    DC().GetExchangeProductInfoGroups(out);
}
bool CServiceProxy::GetProductInfoByInstrument(const std::string& InstrumentID, PlatformStru_ProductInfo& out) {
    return DC().GetProductInfoByInstrument(InstrumentID, out);
}
bool CServiceProxy::GetProductInfo(const std::string& ProductID, PlatformStru_ProductInfo& out) {
    return DC().GetProductInfo(ProductID, out);
}
int CServiceProxy::GetOptionUnderlyingProductIDs(const std::string& ExchangeID, std::vector<std::string>& out) {
    return DC().GetOptionUnderlyingProductIDs(ExchangeID, out);
}
void CServiceProxy::GetCallPutOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& calls,
                                                  std::vector<std::string>& puts) {
    DC().GetCallPutOptionsByUnderlying(UnderlyingID, calls, puts);
}
int CServiceProxy::GetOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& out) {
    return DC().GetOptionsByUnderlying(UnderlyingID, out);
}
int CServiceProxy::GetUnderlyingInstrumentIDs(std::set<std::string>& out) { return DC().GetUnderlyingInstrumentIDs(out); }
int CServiceProxy::GetUnderlyingInstrumentIDList(std::vector<std::string>& out) {
    return DC().GetUnderlyingInstrumentIDList(out);
}
bool CServiceProxy::IsUnderlyingInstrument(const std::string& InstrumentID) {
    return DC().IsUnderlyingInstrument(InstrumentID);
}

// --- Rates
int CServiceProxy::GetCommissionRate(const std::string& InstrumentID, PlatformStru_InstrumentCommissionRate& out) {
    // The code passes through unchanged: 0 for a stored rate, -1 for a missing one, 123456789 when
    // the store has stopped asking. A caller that waits for a rate should give up on the last one.
    return DC().GetCommissionRate(InstrumentID, out);
}
bool CServiceProxy::IsCommissionRateExist(const std::string& InstrumentID) {
    return DC().IsCommissionRateExist(InstrumentID);
}
namespace {
// The login's BrokerID and InvestorID and the instrument into a zeroed rate query.
template <class Field>
void FillRateQuery(Field& f, const CPlatFormService* service, const std::string& InstrumentID) {
    // Without a bridge only the instrument is filled in. The query must come in zeroed, since then
    // the broker and investor slots have to read as empty text.
    if (service) {
        QryCopyField(f.BrokerID, service->GetBrokerID().c_str(), 10);
        QryCopyField(f.InvestorID, service->GetInvestorID().c_str(), 12);
    }
    QryCopyField(f.InstrumentID, InstrumentID.c_str(), 30);
}
} // namespace

// Returns 0 when the rate is already stored. Otherwise it queues a query and returns -1 at once;
// the answer arrives later, so the caller has to ask again. The -1 is the same whether or not
// there is a queue to take the query.
int CServiceProxy::CheckCommissionRate(const std::string& InstrumentID) {
    if (DC().IsCommissionRateExist(InstrumentID)) return 0;
    if (m_pQryQueue) {
        // Zeroed as a whole, so the fields that FillRateQuery does not touch go out empty.
        CThostFtdcQryInstrumentCommissionRateField f{};
        FillRateQuery(f, m_pService, InstrumentID);
        m_pQryQueue->ReqQryInstrumentCommissionRate(&f, 0);
    }
    return -1;
}
// The data center's setter returns nothing, so the 0 says only that the rate was handed over.
int CServiceProxy::SetCommissionRate(const std::string& InstrumentID, const PlatformStru_InstrumentCommissionRate& rate) {
    DC().SetCommissionRate(InstrumentID, rate);
    return 0;
}
int CServiceProxy::GetMarginRate(const std::string& InstrumentID, PlatformStru_InstrumentMarginRate& out) {
    return DC().GetMarginRate(InstrumentID, out);
}
bool CServiceProxy::IsMarginRateExist(const std::string& InstrumentID) { return DC().IsMarginRateExist(InstrumentID); }
// Works like CheckCommissionRate, except that a margin query also needs a hedge flag, set after
// the common fields are filled.
int CServiceProxy::CheckMarginRate(const std::string& InstrumentID) {
    if (DC().IsMarginRateExist(InstrumentID)) return 0;
    if (m_pQryQueue) {
        CThostFtdcQryInstrumentMarginRateField f{};
        FillRateQuery(f, m_pService, InstrumentID);
        f.HedgeFlag = '1';  // speculation
        m_pQryQueue->ReqQryInstrumentMarginRate(&f, 0);
    }
    return -1;
}
int CServiceProxy::SetMarginRate(const std::string& InstrumentID, const PlatformStru_InstrumentMarginRate& rate) {
    DC().SetMarginRate(InstrumentID, rate);
    return 0;
}

int CServiceProxy::GetInstrumentMultiple(const std::string& InstrumentID) { return DC().GetInstrumentMultiple(InstrumentID); }
int CServiceProxy::GetInstrumentListByProductID(const std::string& ProductID, std::vector<std::string>& out) {
    DC().GetInstrumentListByProductID(ProductID, out);
    // The size of the list after the call, not a code: 0 means no instrument was found and there
    // is no negative answer.
    return static_cast<int>(out.size());
}
int CServiceProxy::GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) {
    DC().GetInstrumentSetByProductID(ProductID, out);
    return static_cast<int>(out.size());
}

// --- Quotes, trading day, trading periods and exchanges
int CServiceProxy::GetQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) {
    // As with GetInstrumentInfo, 0 means out holds the quote and -1 that there is none;
    // GetOldQuotInfo follows the same rule.
    return DC().GetQuotInfo(InstrumentID, out) ? 0 : -1;
}
int CServiceProxy::GetOldQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) {
    return DC().GetOldQuotInfo(InstrumentID, out) ? 0 : -1;
}
std::string CServiceProxy::GetTradingDay() { return DC().GetTradingDay(); }
bool CServiceProxy::IsCurrentTradingDay(const char* yyyymmdd, int, int, int) {
    // A null day is never the current one. The three unnamed numbers take no part in the answer.
    return yyyymmdd ? DC().IsCurrentTradingDay(yyyymmdd) : false;
}
int CServiceProxy::GetExchangeTime(const std::string& ExchangeID, std::string& time) {
    return DC().GetExchangeTime(ExchangeID, time);
}
TradingTimespans CServiceProxy::GetTradingTimespan(const std::string& ExchangeID) {
    // The periods are a fixed table, so this needs neither a login nor a data center. Ids must be
    // exact and in upper case.
    return CQuotSubscriptions::GetTradingTimespan(ExchangeID);
}
TradingTimespans CServiceProxy::GetTradingTimespanByInstrument(const std::string& InstrumentID) {
    // Finds the exchange first, so the instrument must be known to the data center; for an unknown
    // one the lookup runs with whatever exchange id it gives, empty text in the default.
    return GetTradingTimespan(GetExchangeID(InstrumentID));
}
int CServiceProxy::GetExchangeIDList(std::vector<std::string>& out) { return DC().GetExchangeIDList(out); }

// --- Funds
int CServiceProxy::GetWithdrawQuota(double& out) { return DC().GetWithdrawQuota(out); }
int CServiceProxy::GetAvailable(double& out) { return DC().GetAvailable(out); }
int CServiceProxy::GetAccountID(char* buf, int size) {
    // Keeps a null buffer and a size of 0 or less away from the data center, which therefore can
    // rely on at least one writable byte.
    if (!buf || size <= 0) return -1;
    return DC().GetAccountID(buf, size);
}
// The first argument is not used: the data center belongs to one account already.
int CServiceProxy::GetTradingAccount(const std::string& ignored, PlatformStru_TradingAccountInfo& out,
                                     PlatformStru_TradingAccountInfo& queried) {
    return DC().GetTradingAccount(out, queried);
}
int CServiceProxy::GetAccountStatementText(std::string& out, int mode) {
    // Mode 1 asks for the first form and mode 2 for the second. The flags are passed in the order
    // second, first, so swapping them would exchange the two forms.
    return DC().GetAccountStatementText(out, mode == 2, mode == 1);
}
int CServiceProxy::GetSettlementInfo(std::string& out) { return DC().GetSettlementInfo(out); }

// --- Positions
bool CServiceProxy::HasOpenPositionDetail(const std::string& InstrumentID) { return DC().HasOpenPositionDetail(InstrumentID); }
bool CServiceProxy::HasCombDerivedDetail() { return DC().HasCombDerivedDetail(); }
void CServiceProxy::GetPositionDetailInstruments(std::set<std::string>& out) { DC().GetPositionDetailInstruments(out); }
bool CServiceProxy::IsExecOrderExist(const ExecOrderKey& key) { return DC().IsExecOrderExist(key); }
bool CServiceProxy::GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) {
    // Emptied here, so a false answer from the default data center leaves no old orders in the
    // list.
    out.clear();
    return DC().GetExecOrders(out);
}
int CServiceProxy::GetPositionKeysOfInstrument(const std::string& InstrumentID, std::set<PositionKey>& keys,
                                               std::vector<PlatformStru_Position>& out, int& seq) {
    return DC().GetPositionKeysOfInstrument(InstrumentID, keys, out, seq);
}
int CServiceProxy::GetPositionsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out,
                                            int& seq) {
    return DC().GetPositionsOfInstrument(InstrumentID, out, seq);
}
int CServiceProxy::GetPositionDetailsOfInstrument(const std::string& InstrumentID, std::set<PositionDetailKey>& keys,
                                                  std::vector<PlatformStru_PositionDetail>& out, int& seq) {
    return DC().GetPositionDetailsOfInstrument(InstrumentID, keys, out, seq);
}
int CServiceProxy::GetPositionCombsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out) {
    return DC().GetPositionCombsOfInstrument(InstrumentID, out);
}
int CServiceProxy::GetPositions(std::vector<PlatformStru_Position>& out) { return DC().GetPositions(out); }
int CServiceProxy::GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) {
    return DC().GetPositionDetails(out, seq);
}
int CServiceProxy::GetPositionCombs(std::vector<PlatformStru_Position>& out) { return DC().GetPositionCombs(out); }
int CServiceProxy::GetPositionKeys(std::set<PositionKey>& out) { return DC().GetPositionKeys(out); }
int CServiceProxy::GetPositionData(const std::string& account, const std::string& InstrumentID, char PosiDirection,
                                   char HedgeFlag, PlatformStru_Position& out) {
    return DC().GetPositionData(account, InstrumentID, PosiDirection, HedgeFlag, out);
}
int CServiceProxy::GetWaitOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction,
                                      char OffsetFlag, char HedgeFlag) {
    return DC().GetWaitOrderVolume(account, InstrumentID, Direction, OffsetFlag, '1');
}
int CServiceProxy::GetCloseOrderVolume(const std::string& account, const std::string& InstrumentID,
                                       const char* Direction, int& closeVolume, int& closeTodayVolume,
                                       int& closeYesterdayVolume, char HedgeFlag) {
    // The direction comes as a pointer and only its first character is used. Null gives -1 and the
    // three volumes stay as they were.
    if (!Direction) return -1;
    return DC().GetCloseOrderVolume(account, InstrumentID, *Direction, closeVolume, closeTodayVolume,
                                    closeYesterdayVolume, '1');
}
int CServiceProxy::SetRateReqMode(int mode) {
    // Only modes 1 to 3 are taken over. The argument is returned in any case, so SetRateReqMode(5)
    // answers 5 while the former mode stays in force.
    if (mode >= 1 && mode <= 3) m_FollowUpQry.SetFollowUpQryMode(mode);
    return mode;
}

// --- Orders
int CServiceProxy::GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) { return DC().GetAllOrders(out); }
// These order reads hand the data center's answer through unchanged: list calls return its int
// result, single lookups a bool that tells whether out was filled.
int CServiceProxy::GetOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) {
    return DC().GetOrdersOfInstrument(InstrumentID, out);
}
bool CServiceProxy::GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return DC().GetOrder(key, out); }
bool CServiceProxy::GetOrderBySysID(const std::string& OrderSysID, PlatformStru_OrderInfo& out) {
    return DC().GetOrderBySysID(OrderSysID, out);
}
int CServiceProxy::GetNormalOrders(std::vector<PlatformStru_OrderInfo>& out) { return DC().GetNormalOrders(out); }
int CServiceProxy::GetNormalOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) {
    return DC().GetNormalOrdersByInstrument(InstrumentID, out);
}
bool CServiceProxy::GetNormalOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return DC().GetNormalOrder(key, out); }
int CServiceProxy::GetTradedOrders(std::vector<PlatformStru_OrderInfo>& out) { return DC().GetTradedOrders(out); }
int CServiceProxy::GetTradedOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) {
    return DC().GetTradedOrdersByInstrument(InstrumentID, out);
}
bool CServiceProxy::GetTradedOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return DC().GetTradedOrder(key, out); }
int CServiceProxy::GetCanceledOrders(std::vector<PlatformStru_OrderInfo>& out) { return DC().GetCanceledOrders(out); }
int CServiceProxy::GetCanceledOrdersByInstrument(const std::string& InstrumentID,
                                                 std::vector<PlatformStru_OrderInfo>& out) {
    return DC().GetCanceledOrdersByInstrument(InstrumentID, out);
}
bool CServiceProxy::GetCanceledOrder(const OrderKey& key, PlatformStru_OrderInfo& out) {
    return DC().GetCanceledOrder(key, out);
}
int CServiceProxy::GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) { return DC().GetWaitOrders(out); }
int CServiceProxy::GetWaitOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) {
    return DC().GetWaitOrdersOfInstrument(InstrumentID, out);
}
int CServiceProxy::GetWaitOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) {
    return DC().GetWaitOrdersByInstrument(InstrumentID, out);
}
bool CServiceProxy::GetWaitOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return DC().GetWaitOrder(key, out); }

// --- Trades and trade totals
int CServiceProxy::GetAllTrades(std::vector<PlatformStru_TradeInfo>& out) { return DC().GetAllTrades(out); }
bool CServiceProxy::GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) { return DC().GetTradeInfo(key, out); }
// Same pass-through as for the orders, here for trades; nothing is cleared beforehand, so what
// happens to old entries in out is up to the data center.
int CServiceProxy::GetTradesOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeInfo>& out) {
    return DC().GetTradesOfInstrument(InstrumentID, out);
}
int CServiceProxy::GetTradeBriefs(const std::string& InstrumentID, std::vector<TradeBrief>& out) {
    return DC().GetTradeBriefs(InstrumentID, out);
}
int CServiceProxy::GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out) { return DC().GetAllTradeTotals(out); }
int CServiceProxy::GetTradeTotalsOfInstrument(const std::string& InstrumentID,
                                              std::vector<PlatformStru_TradeTotalInfo>& out) {
    return DC().GetTradeTotalsOfInstrument(InstrumentID, out);
}
int CServiceProxy::Reserved111(int arg) { return 0; }
int CServiceProxy::Reserved112(int arg) { return Reserved111(arg); }

// --- Login state and request ids
bool CServiceProxy::IsSettlementInfoConfirmed() { return m_pService && m_pService->m_bSettlementInfoConfirmed.load(); }
// Compares the day as a number, so a text of eight digits must equal the accepted day exactly. An
// empty or non-numeric text becomes 0 and is refused by the test for a positive day; without that
// test it would match an accepted day of 0.
bool CServiceProxy::IsConfirmAcceptedFor(const std::string& tradingDay) const {
    const int32_t day = std::atoi(tradingDay.c_str());
    return m_pService && day > 0 && m_pService->m_ConfirmAcceptedDay.load() == day;
}
// A pending id of 0 or above means an answer is still awaited; a negative one means none is.
bool CServiceProxy::IsConfirmAnswerPending() const { return m_pService && m_pService->m_ConfirmPendingID.load() >= 0; }
std::string CServiceProxy::GetLoginErrorMsg() { return m_pService ? m_pService->GetLoginErrorMsg() : std::string(); }
// Without a bridge the id is 0 and the message above is empty, so no error is shown before Init.
void CServiceProxy::GetLoginErrorID(int& errorId) { errorId = m_pService ? m_pService->GetLoginErrorID() : 0; }
void CServiceProxy::SetRequestID(int id) {
    // Sets the counter itself, not the next id: after SetRequestID(7) the next call of
    // GetNextRequestID answers 8.
    if (m_pService) m_pService->m_RequestID = id;
}
int CServiceProxy::GetRequestID() { return m_pService ? m_pService->m_RequestID.load() : 0; }
// The increment and the read are one atomic step, so callers on different threads get different
// ids. Without a bridge each call answers 0, which is then not unique.
int CServiceProxy::GetNextRequestID() { return m_pService ? ++m_pService->m_RequestID : 0; }
// The list holds exactly one entry, the user of this proxy. Before Init that entry is an empty
// text, but the count is still 1.
int CServiceProxy::GetAccountList(std::vector<std::string>& out) {
    out.clear();
    out.push_back(GetUserID());
    return 1;
}
void CServiceProxy::Reserved120(int a, int b, int c) {}

// --- Exchanges, server parameters and platform facts
namespace {

// GBK, as every record and display text of the service. The service's display names are the
// futures exchanges'; the stock exchanges are named where every listed exchange needs a name.
struct ExchangeNameRow {
    // The id is compared exactly, so lower case does not match. The table is read from the top and
    // the first match wins.
    const char* id;
    const char* name;
    // False for the stock exchanges, whose names are given out only when the caller asks for them
    // as well.
    bool futures;
};
const ExchangeNameRow kExchangeNames[] = {{"SHFE", "\xc9\xcf\xc6\xda\xcb\xf9", true},        // 上期所
                                          {"CZCE", "\xd6\xa3\xc9\xcc\xcb\xf9", true},        // 郑商所
                                          {"DCE", "\xb4\xf3\xc9\xcc\xcb\xf9", true},         // 大商所
                                          {"CFFEX", "\xd6\xd0\xbd\xf0\xcb\xf9", true},       // 中金所
                                          {"INE", "\xc4\xdc\xd4\xb4\xd6\xd0\xd0\xc4", true},  // 能源中心
                                          {"SSE", "\xc9\xcf\xbd\xbb\xcb\xf9", false},        // 上交所
                                          {"SZSE", "\xc9\xee\xbd\xbb\xcb\xf9", false}};      // 深交所

// Falls back to the id itself, so the result can always be shown. For SSE the answer is the
// Chinese name with stockToo and the plain text SSE without it.
std::string ExchangeNameOf(const std::string& ExchangeID, bool stockToo) {
    for (const ExchangeNameRow& n : kExchangeNames)
        if (ExchangeID == n.id && (n.futures || stockToo)) return n.name;
    return ExchangeID;
}

}  // namespace

// Used for the instrument groups; a stock exchange keeps its id here, while ExchangeChineseName
// below names it.
std::string CServiceProxy::GetExchangeName(const std::string& ExchangeID) { return ExchangeNameOf(ExchangeID, false); }

std::string CServiceProxy::ExchangeChineseName(const std::string& ExchangeID) { return ExchangeNameOf(ExchangeID, true); }

// Translates a group's display name back to the id used for lookups. The first four names are an
// exchange's short name with a suffix, the last two stand for combinations and give ids ending in
// _COMB.
std::string CServiceProxy::GetExchangeIDByGroupName(const std::string& groupName) {
    // Group names are held in GBK.
    static const std::pair<const char*, const char*> kGroups[] = {
        {"\xd6\xa3\xc9\xcc\xcb\xf9\xba\xcf\xd4\xbc", "CZCE"},       // 郑商所合约
        {"\xb4\xf3\xc9\xcc\xcb\xf9\xba\xcf\xd4\xbc", "DCE"},        // 大商所合约
        {"\xc9\xcf\xc6\xda\xcb\xf9\xba\xcf\xd4\xbc", "SHFE"},       // 上期所合约
        {"\xd6\xd0\xbd\xf0\xcb\xf9\xba\xcf\xd4\xbc", "CFFEX"},      // 中金所合约
        {"\xd6\xa3\xd6\xdd\xd7\xe9\xba\xcf", "CZCE_COMB"},            // 郑州组合
        {"\xb4\xf3\xc1\xac\xd7\xe9\xba\xcf", "DCE_COMB"}};            // 大连组合
    // The comparison is byte by byte, so the argument must be GBK; the same name in UTF-8 would
    // not match.
    for (const auto& g : kGroups)
        if (groupName == g.first) return g.second;
    // An unknown name comes back unchanged, so a text that is an exchange id already passes
    // through.
    return groupName;
}

// May be null; the two methods below that read the version text test for it.
ServerParamData* CServiceProxy::GetServerParamData() { return DC().GetServerParamData(); }

// Lists exceptions only: a module without a case supports all its columns. So true does not show
// that the module exists; IsModuleSupported answers that.
bool CServiceProxy::IsColumnSupported(int moduleId, int columnId) {
    switch (moduleId) {
    case 8100: return columnId <= 24;
    case 8101: return columnId >= 1 && columnId <= 5;
    case 8104: return columnId != 29;
    // Hides columns 18 to 20; 17 and 21 are shown.
    case 8106: return columnId < 18 || columnId > 20;
    // Two limits apply at once. Columns 18, 23 and 33 are supported; 19 to 22 and everything from
    // 34 on are not.
    case 8110: return columnId < 34 && (columnId < 19 || columnId > 22);
    case 8113: return columnId != 17 && columnId != 18;
    case 8114: return columnId != 11 && columnId != 12;
    default: return true;
    }
}

// The opposite default to IsColumnSupported: a module not named here is unsupported. Ids 8100 to
// 8106 are accepted as a range, so 8107 is refused.
bool CServiceProxy::IsModuleSupported(int moduleId) {
    if (moduleId >= 8100 && moduleId <= 8106) return true;
    switch (moduleId) {
    case 8110: case 8113: case 8114: case 8119: case 8120: case 8121: case 8124: case 8128: case 8129: case 8134:
        return true;
    // The one module that depends on the configuration; it is available only with combinations
    // switched on.
    case 8109: return PlatformCfg::UseComb;
    default: return false;
    }
}

// The index is a position in the table, so the order of the entries is part of the contract with
// the callers. Index 0 is the standard pane and 17 the server-side profit item. A new switch
// belongs at the end, or the later indexes would all move.
bool CServiceProxy::IsOrderTypeEnabled(int index) {
    const bool* kSwitches[] = {
        &PlatformCfg::UIOT_PANE_STANDARD,        &PlatformCfg::UIOT_PANE_CONDITION,
        &PlatformCfg::UIOT_PANE_BATCH,           &PlatformCfg::UIOT_PANE_FAKFOK,
        &PlatformCfg::UIOT_PANE_PROFIT,          &PlatformCfg::UIOT_PANE_STOPLIMIT,
        &PlatformCfg::UIOT_CMD_REPLACEORDER,     &PlatformCfg::UIOT_CMD_SIMULATEMARKET,
        &PlatformCfg::UIOT_CMD_PARKED,           &PlatformCfg::UIOT_ITEM_HEDGE,
        &PlatformCfg::UIOT_ITEM_OPENCLOSE,       &PlatformCfg::UIOT_ITEM_ACCOUNT,
        &PlatformCfg::UIOT_ITEM_CONDITION_LOCAL, &PlatformCfg::UIOT_ITEM_CONDITION_SERVER,
        &PlatformCfg::UIOT_ITEM_PARKED_LOCAL,    &PlatformCfg::UIOT_ITEM_PARKED_SERVER,
        &PlatformCfg::UIOT_ITEM_PROFIT_LOCAL,    &PlatformCfg::UIOT_ITEM_PROFIT_SERVER,
    };
    // The bound is worked out from the table, so it follows when entries are added. With the
    // present 18 entries, 17 is the last valid index and 18 answers false.
    if (index < 0 || index >= static_cast<int>(sizeof(kSwitches) / sizeof(kSwitches[0]))) return false;
    // The table holds addresses, so the answer is the switch's value at this moment.
    return *kSwitches[index];
}

// Several feature questions below answer through this method, among them the product tree and the
// login progress. Changing its result would change them all together.
bool CServiceProxy::Reserved127() { return true; }
std::vector<std::string> CServiceProxy::GetCurrencyList(bool a, bool b) { return DC().GetCurrencyList(a, b); }
std::vector<std::string> CServiceProxy::GetCurrencyListByBank(const std::string& bank, bool a, bool b) {
    return DC().GetCurrencyListByBank(bank, a, b);
}
void CServiceProxy::GetProductInfoText(std::string& out) { DC().GetProductInfoText(out); }
// Builds a key from a fixed prefix and the server list's version text: a version of ab1 gives
// ULD_VERSTR_AB1. Without server data only the prefix remains.
std::string CServiceProxy::GetVersionStrKey() {
    const ServerParamData* data = GetServerParamData();
    // The whole key in upper case.
    std::string key = "ULD_VERSTR_" + (data ? data->VersionStr : std::string());
    // Only the letters a to z are changed, independent of the locale, so bytes of GBK text above
    // 127 stay intact.
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}
bool CServiceProxy::IsPluginsEnabled() {
    const ServerParamData* data = GetServerParamData();
    // Looks for the word anywhere in the version text. Case matters here, and the text is the
    // original one, not the upper-case key built above.
    return data && data->VersionStr.find("plugins") != std::string::npos;
}
// The CTP service hands out none of the query tables.
int CServiceProxy::GetTraders(std::vector<QueryTraderRecord>&) { return 0; }
int CServiceProxy::GetExchanges(std::vector<QueryExchangeRecord>&) { return 0; }
int CServiceProxy::GetContracts(std::vector<QueryContractRecord>&) { return 0; }
int CServiceProxy::GetCommodities(std::vector<QueryCommodityRecord>&) { return 0; }
int CServiceProxy::GetOrderTypes(std::vector<QueryOrderTypeRecord>&) { return 0; }
// The position queries answer false and leave the values untouched, so callers must not read them.
bool CServiceProxy::GetQueryPositionByAccount(std::string, QueryPositionValues&) { return false; }
bool CServiceProxy::GetQueryPositionRecord(QueryContractRecord, std::string, QueryPositionValues&) { return false; }
bool CServiceProxy::GetQueryPositionRecord2(QueryContractRecord, std::string, QueryPositionValues&) { return false; }
// The counterpart to Reserved127: a row of further questions, including HasExtraLoginField and
// IsContractCodeOnly, take their false from here.
bool CServiceProxy::Reserved141() { return false; }
bool CServiceProxy::Reserved142() { return Reserved141(); }
bool CServiceProxy::Reserved143() { return Reserved141(); }
bool CServiceProxy::Reserved144() { return Reserved141(); }
bool CServiceProxy::Reserved145() { return Reserved141(); }
bool CServiceProxy::Reserved146() { return Reserved141(); }
bool CServiceProxy::Reserved147() { return Reserved141(); }
bool CServiceProxy::Reserved148() { return Reserved141(); }
bool CServiceProxy::HasExtraLoginField() { return Reserved141(); }
bool CServiceProxy::IsSupportProductTree() { return Reserved127(); }
std::string CServiceProxy::Reserved151() { return std::string(); }
// Reports -1 for both connections; either pointer may be null if the caller wants only the other.
void CServiceProxy::GetServerConnectStatus(int* a, int* b) {
    if (a) *a = -1;
    if (b) *b = -1;
}
bool CServiceProxy::IsSupportTalvenceMenu() { return Reserved127(); }
bool CServiceProxy::Reserved154() { return Reserved127(); }
bool CServiceProxy::Reserved155() { return Reserved127(); }
bool CServiceProxy::Reserved156() { return Reserved127(); }
bool CServiceProxy::IsContractCodeOnly() { return Reserved141(); }
bool CServiceProxy::Reserved158() { return Reserved141(); }
int CServiceProxy::GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) {
    return DC().GetAccountregisterList(out);
}

// --- Requests. Synchronous ones go to the bridge's wrappers, queries to the query queue; both
// only once the proxy is logged in.
#define QM_REQUIRE_LOGIN() \
    if (!m_bLoggedIn) return kNotLoggedIn

int CServiceProxy::ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& field, int requestId) {
    // Returns from the method itself when Login has not run. As the flag is set before the front
    // answers, passing this check does not mean that the trade side is ready.
    QM_REQUIRE_LOGIN();
    // This form recurs in the requests below: the bridge's own code goes back to the caller, and a
    // missing bridge counts as not logged in.
    return m_pService ? m_pService->ReqUserPasswordUpdate(field, requestId) : kNotLoggedIn;
}
// Leaves out the login check, so it can be used after Init and before Login. Only the bridge is
// required.
int CServiceProxy::ReqUserPasswordUpdate_nologin(CThostFtdcUserPasswordUpdateField& field, int requestId) {
    return m_pService ? m_pService->ReqUserPasswordUpdate_nologin(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqTradingAccountPasswordUpdate(field, requestId) : kNotLoggedIn;
}
// The order is passed by reference without const, so the bridge can write into the caller's
// record. The parked orders and actions below are handed on in the same way.
int CServiceProxy::ReqOrderInsert(PlatformStru_InputOrder& order, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqOrderInsert(order, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqParkedOrderInsert(CThostFtdcParkedOrderField& order, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqParkedOrderInsert(order, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqParkedOrderAction(CThostFtdcParkedOrderActionField& action, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqParkedOrderAction(action, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqOrderAction(CThostFtdcInputOrderActionField& action, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqOrderAction(action, requestId) : kNotLoggedIn;
}
// Cancels by key, so the caller does not have to build an action record as for ReqOrderAction.
int CServiceProxy::ReqCancelOrder(const OrderKey& key, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqCancelOrder(key, requestId) : -1;
}
// Takes no request id. Whether the answer is still awaited is shown by IsConfirmAnswerPending, and
// IsConfirmAcceptedFor tells for which day it was accepted.
int CServiceProxy::ReqSettlementInfoConfirm() {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqSettlementInfoConfirm() : kNotLoggedIn;
}
int CServiceProxy::ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqRemoveParkedOrder(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqRemoveParkedOrderAction(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqQryInvestor(CThostFtdcQryInvestorField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    // The one query sent at once, not queued.
    if (!m_pQryLink) return kNotLoggedIn;
    // A short-lived wrapper on the link that the queue uses too. It needs the link but not the
    // queue, hence the check of m_pQryLink above.
    CQryWrappers wrappers(*m_pQryLink);
    return wrappers.ReqQryInvestor(&field, requestId);
}
int CServiceProxy::ReqFromBankToFutureByFuture(CThostFtdcReqTransferField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    // Transfers are sent at once through the bridge; the question about the bank balance is a
    // query and goes through the queue instead.
    return m_pService ? m_pService->ReqFromBankToFutureByFuture(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqFromFutureToBankByFuture(CThostFtdcReqTransferField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqFromFutureToBankByFuture(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqForQuoteInsert(CThostFtdcInputForQuoteField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqForQuoteInsert(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqExecOrderInsert(CThostFtdcInputExecOrderField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqExecOrderInsert(field, requestId) : kNotLoggedIn;
}
int CServiceProxy::ReqExecOrderAction(CThostFtdcInputExecOrderActionField& field, int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pService ? m_pService->ReqExecOrderAction(field, requestId) : kNotLoggedIn;
}

// Queued queries: the queue's code (0 queued, -1 no queue, -2 the queue was full and the
// query is lost), so a caller never takes a lost query for a queued one.
#define QM_QUEUED_QUERY(Name, Field)                                         \
    int CServiceProxy::Name(Field& field, int requestId) {                   \
        QM_REQUIRE_LOGIN();                                                  \
        return m_pQryQueue ? m_pQryQueue->Name(&field, requestId) : CQryQueue::kNoQueue; \
    }

// Each line defines one public method that calls the queue's method of the same name, so a new
// query needs the same name in both classes and a field type that fits.
QM_QUEUED_QUERY(ReqQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField)
QM_QUEUED_QUERY(ReqQryOrder, CThostFtdcQryOrderField)
QM_QUEUED_QUERY(ReqQryTrade, CThostFtdcQryTradeField)
QM_QUEUED_QUERY(ReqQryInvestorPosition, CThostFtdcQryInvestorPositionField)
QM_QUEUED_QUERY(ReqQryTradingAccount, CThostFtdcQryTradingAccountField)
QM_QUEUED_QUERY(ReqQryProduct, CThostFtdcQryProductField)
QM_QUEUED_QUERY(ReqQryInstrument, CThostFtdcQryInstrumentField)
QM_QUEUED_QUERY(ReqQryDepthMarketData, CThostFtdcQryDepthMarketDataField)
QM_QUEUED_QUERY(ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField)
QM_QUEUED_QUERY(ReqQryCFMMCTradingAccountKey, CThostFtdcQryCFMMCTradingAccountKeyField)
QM_QUEUED_QUERY(ReqQryTransferBank, CThostFtdcQryTransferBankField)
QM_QUEUED_QUERY(ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
QM_QUEUED_QUERY(ReqQryNotice, CThostFtdcQryNoticeField)
QM_QUEUED_QUERY(ReqQryTradingNotice, CThostFtdcQryTradingNoticeField)
QM_QUEUED_QUERY(ReqQrySettlementInfoConfirm, CThostFtdcQrySettlementInfoConfirmField)
QM_QUEUED_QUERY(ReqQryInvestorPositionCombineDetail, CThostFtdcQryInvestorPositionCombineDetailField)
QM_QUEUED_QUERY(ReqQryTransferSerial, CThostFtdcQryTransferSerialField)
QM_QUEUED_QUERY(ReqQryContractBank, CThostFtdcQryContractBankField)
QM_QUEUED_QUERY(ReqQryAccountregister, CThostFtdcQryAccountregisterField)
QM_QUEUED_QUERY(ReqQryExchangeRate, CThostFtdcQryExchangeRateField)
QM_QUEUED_QUERY(ReqQryParkedOrder, CThostFtdcQryParkedOrderField)
QM_QUEUED_QUERY(ReqQryParkedOrderAction, CThostFtdcQryParkedOrderActionField)
QM_QUEUED_QUERY(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
QM_QUEUED_QUERY(ReqQryTradingCode, CThostFtdcQryTradingCodeField)

int CServiceProxy::ReqQryExecOrder(CThostFtdcQryExecOrderField& field, int requestId) {
    // Queued whether logged in or not.
    return m_pQryQueue ? m_pQryQueue->ReqQryExecOrder(&field, requestId) : CQryQueue::kNoQueue;
}

// Has no query record, only a request id, so it does not fit the macro above and is written out.
int CServiceProxy::ReqQryBrokerTradingParams(int requestId) {
    QM_REQUIRE_LOGIN();
    return m_pQryQueue ? m_pQryQueue->ReqQryBrokerTradingParams(requestId) : CQryQueue::kNoQueue;
}

// False has two meanings: queries are waiting, or the proxy is logged out or has no queue. A loop
// that waits for true must therefore watch the login as well.
bool CServiceProxy::IsQryQueueEmpty() {
    // Only the main queue counts: rate and retry queries may still wait.
    return m_bLoggedIn && m_pQryQueue && m_pQryQueue->IsQryQueueEmpty();
}

// Does nothing while logged out, so queries queued without a login are not removed by it then.
void CServiceProxy::ClearReqInQryQueue(int kinds) {
    if (m_bLoggedIn && m_pQryQueue) m_pQryQueue->ClearReqInQryQueue(kinds);
}

// The login check comes first; the bookkeeping then applies its own conditions. An empty list
// stands for every option instrument, which it gets from GetAllOptions.
int CServiceProxy::SubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) {
    QM_REQUIRE_LOGIN();
    return m_QuotSubs.SubscribeForQuoteRsp(InstrumentIDs);
}

int CServiceProxy::UnSubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) {
    QM_REQUIRE_LOGIN();
    return m_QuotSubs.UnSubscribeForQuoteRsp(InstrumentIDs);
}

// Logs out and in again with the same credentials. The result of the login is not returned, so a
// caller has to look at GetTradeStatus or the login error afterwards.
void CServiceProxy::ReLogin() {
    // Logout wipes the passwords: keep them for the new login, then wipe the copies.
    std::string id, password, pw;
    if (m_pService) {
        // All three are read before Logout, as the getters would find the passwords wiped
        // afterwards.
        id = m_pService->GetLoginInfo().InvestorID;
        password = m_pService->GetLoginInfo().GetPassword();
        pw = m_pService->GetLoginInfo().GetInvestorPW();
    }
    Logout();
    // Only this password goes back into the login record by hand; the investor password is handed
    // to Login as an argument.
    if (m_pService) m_pService->GetLoginInfo().Password = password;  // as SetLoginParam: no login runs now
    // Starts a real login because Logout has cleared the flag; otherwise Login would return 0 at
    // once. Without a bridge it ends with -1.
    Login(id, pw, 0);
    // Both copies are wiped whether or not the login could be started.
    WipeString(password);
    WipeString(pw);
}

int CServiceProxy::Reserved207(QueryReportMap&) { return 0; }
double CServiceProxy::Reserved208(const std::string&) { return 1.0; }

// --- Initial-query state
void CServiceProxy::NotifyInitQryStart() { DC().NotifyInitQryStart(); }
// The initial-query notices only pass through to the data center, which holds the state that
// IsInitQrySucc reads. With the empty data center they have no effect and the answer stays false.
void CServiceProxy::NotifyInitQrySucc() { DC().NotifyInitQrySucc(); }
void CServiceProxy::ReCalcuAsInitQrySucc() { DC().ReCalcu_AsInitQrySucc(); }
void CServiceProxy::NotifyInitQryFail() { DC().NotifyInitQryFail(); }
bool CServiceProxy::IsInitQrySucc() { return DC().IsInitQrySucc(); }

// --- Record ids
int CServiceProxy::GetAllOrderIDs(std::vector<int>& out) { return DC().GetAllOrderIDs(out); }
// The lookups by key and id return the data center's code, -1 from the empty one, while GetOrder
// answers a bool. Do not test this result as if it were true or false, since 0 is not a failure
// code here.
int CServiceProxy::GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) { return DC().GetOrderByKey(key, out); }
int CServiceProxy::GetOrderByID(int id, PlatformStru_OrderInfo& out) { return DC().GetOrderByID(id, out); }
int CServiceProxy::GetAllPositionIDs(std::vector<int>& out) { return DC().GetAllPositionIDs(out); }
int CServiceProxy::GetPositionByKey(const PositionKey& key, PlatformStru_Position& out) {
    return DC().GetPositionByKey(key, out);
}
int CServiceProxy::GetPositionByID(int id, PlatformStru_Position& out) { return DC().GetPositionByID(id, out); }
int CServiceProxy::GetAllPositionCombIDs(std::vector<int>& out) { return DC().GetAllPositionCombIDs(out); }
// Combination ids come from GetAllPositionCombIDs; ids from GetAllPositionIDs belong to
// GetPositionByID.
int CServiceProxy::GetPositionCombByID(int id, PlatformStru_Position& out) { return DC().GetPositionCombByID(id, out); }

// --- Last platform facts
const CThostFtdcRspUserLoginField* CServiceProxy::GetDataMgrBlock() { return DC().GetLoginAnswer(); }
// The limit comes from the configuration and is only reported here; the subscription methods of
// this class do not compare against it.
int CServiceProxy::GetMaxSubscribeCount() { return PlatformCfg::MaxSubscribeCount; }
bool CServiceProxy::IsSupportLoginProgress() { return Reserved127(); }
int CServiceProxy::GetPlatformType() { return 1; }
// Keeps the flag in the proxy for GetProxyFlag; the proxy settings used for a login are set
// separately with SetProxyParam.
void CServiceProxy::SetProxyFlag(char flag) { m_ProxyFlag = flag; }
char CServiceProxy::GetProxyFlag() { return m_ProxyFlag; }
