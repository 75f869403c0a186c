// The bridge between one account's service proxy and the CTP trader and market-data libraries:
// the login record with the two connection states, the worker threads that run the APIs, the
// account's package cache and data center, and the synchronous request wrappers.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ctp/CtpMdApi.h"
#include "platform/ctp/CtpTraderApi.h"
#include "terminal/trading/PlatformInputOrder.h"
#include "terminal/trading/QuotSpi.h"  // QuotState
#include "terminal/util/CritSec.h"
#include "terminal/util/SockAddr.h"

class CPackageCache;
class CWriteLog;
struct OrderKey;
struct PlatformStru_OrderInfo;
class CTradeThread;
class CQuotThread;
class CServiceProxy;
class CPlatFormService;
class wxThread;
class QuotSpiLink;
struct WorkerExit;

// Proxy settings of the login dialog. Type "socks4", "socks4a", "socks5" or "http"; anything
// else connects directly.
struct ProxyParam {
    std::string Type;
    std::string User;
    std::string Password;
    std::string Addr;
    std::string PortText;
    uint32_t ResolvedAddr = 0;  // IPv4, network byte order; 0 when not given
    int32_t Port = 0;           // 0 when not given
};

// Trade-side states.
enum : int32_t {
    TradeStatus_LoggedOut = 0,
    TradeStatus_LoginStarted = 1,
    TradeStatus_FrontConnected = 2,
    TradeStatus_Refused = 3,
    TradeStatus_LoggedIn = 4,
    TradeStatus_Ready = 6,
    TradeStatus_Closing = 7,
};

// Login errors the service finds itself (a front's own error ids are positive). Their texts
// come from the language table.
enum : int32_t {
    LoginError_NoUsableFront = -1,      // no configured front has a usable address
    LoginError_FrontUnreachable = -2,   // no connection within kFrontConnectBoundMs; the library keeps trying
    LoginError_FrontSilent = -3,        // connected, no login answer within kFrontAnswerBoundMs
    LoginError_UserIDTooLong = -4,      // longer than the CTP field: refused before sending
    LoginError_InvestorIDTooLong = -5,
    LoginError_EmptyBrokerID = -6,
    LoginError_EmptyUserID = -7,
    LoginError_EmptyInvestorID = -8,
    LoginError_EmptyPassword = -9,
};

// The login record. The states and the trade-state time are read from other threads without
// a lock; the texts are written only while no login runs, except the two passwords, which a
// password change answer replaces on the trader callback thread: read those through
// GetPassword / GetInvestorPW.
struct PlatformLoginInfo {
    std::vector<std::string> TradeFrontAddrs;
    std::vector<std::string> QuotFrontAddrs;
    std::string BrokerID;
    std::string UserID;
    std::string Password;
    std::string InvestorID;
    std::string InvestorPW;
    std::atomic<int32_t> TradeStatus{0};
    std::atomic<int64_t> TradeStatusTime{0};  // qm::SteadyMs() of the last change
    std::atomic<int32_t> QuotStatus{0};
    std::atomic<int32_t> RequestID{0};  // ids of the requests the service sends on its own
    std::string OneTimePassword;
    ProxyParam Proxy;

    std::atomic<uint32_t> TradeStatusChanges{0};  // counts the calls of SetTradeStatus

    PlatformLoginInfo();
    // Sets the trade state and stamps its time, then calls the listener.
    void SetTradeStatus(int32_t status);
    // Called after every SetTradeStatus from then on (the trade worker's login watch waits for
    // it); an empty function for none. The listener must take no lock of the callers.
    void SetTradeStatusListener(std::function<void()> listener);
    // The login request counter: the current value, then incremented.
    int32_t NextRequestID() { return RequestID.fetch_add(1); }
    // Both passwords become pw (a successful password change).
    void SetPasswords(const std::string& pw);
    std::string GetPassword() const;
    std::string GetInvestorPW() const;
    // Overwrites both passwords and the one-time password in memory and empties them (logout).
    void WipePasswords();

private:
    mutable std::mutex m_PasswordLock;
    std::mutex m_ListenerLock;
    std::function<void()> m_TradeStatusListener;
};

// The flow folder of one account's trading ("td") or market-data ("md") library below the
// user's private folder, "flow/<broker>/<investor>/<side>/", created 0700; empty when it
// cannot be made.
std::string AccountFlowPath(const std::string& brokerId, const std::string& investorId, const char* side);

// The clock of the trade-state time: qm::SteadyMs(), the clock every pacing rule reads.
int64_t StatusTimeStamp();

// The login error and the query error, in the library's response-information layout.
struct ServiceError {
    int32_t ErrorID = 0;
    char ErrorMsg[81] = {};
};

// What the bridge needs of the account's data center. The data center registers a factory
// (SetDataCenterFactory) so that this library does not depend on it.
class IQryDataCenter;

class IBridgeDataCenter {
public:
    virtual ~IBridgeDataCenter() = default;
    // Starts and stops the work thread that takes packages from the cache.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The account text (the InvestorID of the trading login).
    virtual void SetAccount(const std::string& account) = 0;
    // The exchange of a stored instrument; empty when unknown.
    virtual std::string GetExchangeID(const std::string& instrumentId) = 0;
    // The combination ids that contain the leg; true when there is at least one.
    virtual bool GetCombInstrumentIDsByLeg(const std::string& leg, std::vector<std::string>& out) = 0;
    // The stored order of the key; false when there is none.
    virtual bool GetOrder(const OrderKey&, PlatformStru_OrderInfo&) { return false; }
    // What the account's query queue reads and prepares; null when the data center serves none.
    virtual IQryDataCenter* GetQryDataCenter() { return nullptr; }
};

class CPlatFormService {
public:
    using DataCenterFactory =
        std::function<IBridgeDataCenter*(CPackageCache* cache, CPlatFormService* service, int32_t accountIndex,
                                         int32_t accountCount)>;
    using TraderSpiFactory = std::function<CThostFtdcTraderSpi*(CPlatFormService* service)>;

    // Process-wide: how a service makes its data center and its trader callback object (a
    // CTraderSpi when no factory is set).
    static void SetDataCenterFactory(DataCenterFactory factory);
    static void SetTraderSpiFactory(TraderSpiFactory factory);

    // Package cache sizes: one account, and each account in multi-account mode.
    static constexpr int32_t kPackageCacheSize = 41943040;
    static constexpr int32_t kPackageCacheSizeMulti = 20971520;
    static constexpr uint32_t kWorkerStackSize = 524288;
    // Bounds of the trade login on the steady clock: from the start (or a drop) to a connected
    // front, and from the connection to the login answer. Past them the login error says so
    // while the library keeps trying.
    static constexpr int64_t kFrontConnectBoundMs = 5000;
    static constexpr int64_t kFrontAnswerBoundMs = 10000;

    explicit CPlatFormService(CServiceProxy* owner, int32_t accountIndex = 0, int32_t accountCount = 1);
    ~CPlatFormService();
    CPlatFormService(const CPlatFormService&) = delete;
    CPlatFormService& operator=(const CPlatFormService&) = delete;

    // 0 started or already logged in, -1 incomplete or overlong parameters (the login error
    // says which), -2 login under way, -3 the worker thread failed to run. The outcome arrives
    // through the states.
    int32_t LoginTrade(const std::string& investorId, const std::string& investorPw, int32_t unused = 0);
    int32_t LoginQuot(const std::string& investorId, const std::string& investorPw);
    int32_t LogoutTrade();
    int32_t LogoutQuot();
    // Stops the data center and closes both sides; the callback objects stay until the logouts.
    void StopAll();

    // The address to register at the CTP library for a configured front and proxy; empty when
    // the front cannot be reached that way (an http proxy with an unresolvable front or a relay
    // that cannot listen).
    static std::string ParseFrontAddr(const std::string& front, const ProxyParam& proxy);
    // The same; for the http form relayTarget receives the front endpoint the relay maps
    // (IP 0 for the other forms).
    static std::string ParseFrontAddr(const std::string& front, const ProxyParam& proxy, SockAddr* relayTarget);
    // Whether an address built by ParseFrontAddr has a usable form and its hosts resolve; on
    // failure why holds a short reason.
    static bool CheckFrontAddr(const std::string& addr, std::string& why);

    // --- Synchronous requests: -999 unless the trade side is ready, else the library's code.
    int32_t ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& field, int32_t requestId);
    int32_t ReqUserPasswordUpdate_nologin(CThostFtdcUserPasswordUpdateField& field, int32_t requestId);
    int32_t ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& field, int32_t requestId);
    int32_t ReqOrderInsert(PlatformStru_InputOrder& order, int32_t requestId);
    int32_t ReqParkedOrderInsert(CThostFtdcParkedOrderField& order, int32_t requestId);
    int32_t ReqParkedOrderAction(CThostFtdcParkedOrderActionField& action, int32_t requestId);
    int32_t ReqOrderAction(CThostFtdcInputOrderActionField& action, int32_t requestId);
    // Cancels the stored order of the key through ReqOrderAction; -1 when the order is unknown.
    int32_t ReqCancelOrder(const OrderKey& key, int32_t requestId);
    int32_t ReqSettlementInfoConfirm();
    int32_t ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField& field, int32_t requestId);
    int32_t ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField& field, int32_t requestId);
    int32_t ReqFromBankToFutureByFuture(CThostFtdcReqTransferField& field, int32_t requestId);
    int32_t ReqFromFutureToBankByFuture(CThostFtdcReqTransferField& field, int32_t requestId);
    // Quote requests and option exercise: the platform's input records have these layouts.
    int32_t ReqForQuoteInsert(CThostFtdcInputForQuoteField& field, int32_t requestId);
    int32_t ReqExecOrderInsert(CThostFtdcInputExecOrderField& field, int32_t requestId);
    int32_t ReqExecOrderAction(CThostFtdcInputExecOrderActionField& field, int32_t requestId);

    // --- Accessors.
    PlatformLoginInfo& GetLoginInfo() { return m_LoginInfo; }
    int32_t GetTradeStatus(int64_t* statusTime = nullptr) const;
    int32_t GetQuotStatus() const { return m_LoginInfo.QuotStatus.load(); }
    std::string GetBrokerID() const { return m_LoginInfo.BrokerID; }
    std::string GetInvestorID() const { return m_LoginInfo.InvestorID; }
    CThostFtdcTraderApi* GetTraderApi() const { return m_pTraderApi.load(); }
    // While the returned lock is held the trader API is not released: another thread that
    // calls the API (the query queue's) holds it from GetTraderApi to the end of its call.
    std::unique_lock<std::mutex> HoldTraderApi() { return std::unique_lock<std::mutex>(m_TraderApiUse); }
    CThostFtdcMdApi* GetQuotApi() const { return m_pQuotApi.load(); }
    // The market-data callback object; null while the quote side is logged out.
    CThostFtdcMdSpi* GetQuotSpi() const { return m_pQuotSpi; }
    CPackageCache* GetPackageCache() const { return m_pPackageCache; }
    IBridgeDataCenter* GetDataCenter() const { return m_pDataCenter; }
    CServiceProxy* GetOwner() const { return m_pOwner; }
    // The service's trace log (category "CPlatFormService"); also used by the query layer.
    CWriteLog* GetLogWriter() const { return m_pWriteLog; }
    bool HasTradeThread() const { return m_pTradeThread.load() != nullptr; }
    bool HasQuotThread() const { return m_pQuotThread.load() != nullptr; }

    // The login error, written by the login answers of both sides (and by a worker that found
    // no usable front).
    void SetLoginError(int32_t errorId, const char* errorMsg);
    int32_t GetLoginErrorID() const;
    std::string GetLoginErrorMsg() const;
    // Stores the front's refusal of the login, then publishes the refused state; the login
    // watcher never writes its own error between the two.
    void RefuseTradeLogin(int32_t errorId, const char* errorMsg);
    // Called by the trade worker while the API runs: reports (and withdraws) the two bounds.
    // reported holds the error the last call set, 0 for none. True while a bound runs or an
    // error of the watcher stands (the worker then looks again soon).
    bool WatchTradeLogin(int32_t& reported);

    // Last order reference issued; the trader callbacks seed it from the login's MaxOrderRef.
    std::atomic<int32_t> m_CurOrderRef{0};
    std::atomic<int32_t> m_CurForQuoteRef{0};
    std::atomic<int32_t> m_CurExecOrderRef{0};
    std::atomic<int32_t> m_CurExecOrderActionRef{0};

    // Written by the trader callbacks, read by the query queue.
    std::atomic<bool> m_bSettlementInfoConfirmed{false};
    // The statement confirmations of ReqSettlementInfoConfirm and the front's answers: the
    // trading day of the link's login, the day of the login on which the front last accepted one
    // (YYYYMMDD, 0: none), and the request id of one still waiting for its answer (-1: none; a
    // dropped link answers nothing).
    std::atomic<int32_t> m_LoginTradingDay{0};
    std::atomic<int32_t> m_ConfirmAcceptedDay{0};
    std::atomic<int32_t> m_ConfirmPendingID{-1};
    // The request is answered (or was not sent): when it is the confirmation waiting, none waits.
    void ConfirmationAnswered(int32_t requestId);
    std::atomic<bool> m_bInQry{false};
    std::atomic<int32_t> m_InQryKind{0};  // the kind (QryID_*) of the queued query sent last
    std::atomic<bool> m_bOnRspError{false};
    ServiceError m_QryError;
    std::atomic<int64_t> m_QryAnswerMs{0};  // qm::SteadyMs() of the last answer that cleared m_bInQry

    // Request ids handed to windows; the first drawn is 1.
    std::atomic<int32_t> m_RequestID{0};

private:
    friend class CTradeThread;
    friend class CQuotThread;
    friend class QuotSpiLink;

    // The login error of one of the service's own ids, with its text from the language table.
    void SetOwnLoginError(int32_t errorId);
    // Checks the login parameters before anything is sent; false (and the login error set) when
    // one is missing or longer than its CTP field.
    bool CheckLoginParams(const std::string& investorId, bool needPassword);

    bool TradeReady() const;
    bool CheckTradeReady();  // logs the refusal
    std::string ExchangeOf(const char* instrumentId);
    // Release the API (state 7, then 0); used by the logouts and StopAll.
    void ReleaseTradeApi(bool unregisterSpi);
    void ReleaseQuotApi(bool unregisterSpi);
    // Ask the worker to stop and wait (bounded) until its exit hook ran.
    bool EndTradeThread();
    bool EndQuotThread();
    static bool EndWorker(std::shared_ptr<WorkerExit>& exit, wxThread* thread);

    CWriteLog* m_pWriteLog = nullptr;
    std::atomic<CThostFtdcTraderApi*> m_pTraderApi{nullptr};
    std::mutex m_TraderApiUse;  // see HoldTraderApi
    CThostFtdcTraderSpi* m_pTraderSpi = nullptr;
    std::atomic<CThostFtdcMdApi*> m_pQuotApi{nullptr};
    CThostFtdcMdSpi* m_pQuotSpi = nullptr;
    std::unique_ptr<QuotSpiLink> m_pQuotSpiLink;  // what the market-data callbacks use of this service
    std::atomic<CTradeThread*> m_pTradeThread{nullptr};
    std::atomic<CQuotThread*> m_pQuotThread{nullptr};
    std::shared_ptr<WorkerExit> m_TradeExit;
    std::shared_ptr<WorkerExit> m_QuotExit;
    CPackageCache* m_pPackageCache = nullptr;
    IBridgeDataCenter* m_pDataCenter = nullptr;
    mutable std::recursive_mutex m_LoginErrorLock;  // the clock may be read while it is held
    ServiceError m_LoginError;
    PlatformLoginInfo m_LoginInfo;
    CServiceProxy* m_pOwner = nullptr;
};
