// Construction, login and logout of both sides, and the worker threads.
#include "terminal/trading/PlatFormService.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/win/Clock.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/ServiceLog.h"
#include "terminal/util/LogSupport.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/trading/WorkerThreads.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PackageCache.h"
#include "terminal/util/SecretText.h"
#include "terminal/util/TcpPortMap.h"
#include "terminal/util/WriteLog.h"

namespace {

// Guards both factories below. Users copy the factory under the lock and call it after letting go,
// so a factory may take its time or set another one without a deadlock.
std::mutex g_FactoryLock;
CPlatFormService::DataCenterFactory g_DataCenterFactory;
CPlatFormService::TraderSpiFactory g_TraderSpiFactory;

// How long the logouts wait for a worker whose API was released.
constexpr int kWorkerEndWaitMs = 5000;

// "前置地址无效" in GBK: no configured front has a usable address.
const char kNoUsableFrontMsg[] = "\xC7\xB0\xD6\xC3\xB5\xD8\xD6\xB7\xCE\xDE\xD0\xA7";

// How often the trade worker looks at the login's progress (real time; the bounds themselves
// are measured on the steady clock): often while a bound runs; less often while its error
// stands (a front stopped for hours keeps the library trying), only to see the state move on;
// else it waits for a change of state, looking after this long only for one whose wake-up it
// missed (the state's listener does not take the watch's lock), whose report may come that
// much later.
constexpr int kLoginWatchPollMs = 20;
constexpr int kStandingErrorPollMs = 250;
constexpr int kSessionWatchPollMs = 5000;

// The language-table keys of the service's own login errors.
const char* LoginErrorKey(int32_t errorId)
{
    // LoginError_NoUsableFront has no key here because SetOwnLoginError gives it a fixed text
    // before it asks for one.
    switch (errorId) {
    case LoginError_FrontUnreachable: return "LOGIN_ERR_FRONT_UNREACHABLE";
    case LoginError_FrontSilent: return "LOGIN_ERR_FRONT_SILENT";
    case LoginError_UserIDTooLong: return "LOGIN_ERR_USERID_TOO_LONG";
    case LoginError_InvestorIDTooLong: return "LOGIN_ERR_INVESTORID_TOO_LONG";
    case LoginError_EmptyBrokerID: return "LOGIN_ERR_EMPTY_BROKERID";
    case LoginError_EmptyUserID: return "LOGIN_ERR_EMPTY_USERID";
    case LoginError_EmptyInvestorID: return "LOGIN_ERR_EMPTY_INVESTORID";
    case LoginError_EmptyPassword: return "LOGIN_ERR_EMPTY_PASSWORD";
    default: return "";
    }
}

// The worker must not start the API any more; returns the relay mappings it started.
std::vector<SockAddr> MarkApiReleased(WorkerExit* exit)
{
    std::vector<SockAddr> relays;
    if (!exit) return relays;
    std::lock_guard<std::mutex> g(exit->Lock);
    // Set under the lock that Entry holds while it starts the API: the worker has either started
    // it completely by now, with its relays listed, or will see the flag and leave the API alone.
    exit->ApiReleased = true;
    exit->Changed.notify_all();
    // Swapping empties the worker's list, so a mapping is handed out for release once only.
    relays.swap(exit->RelayTargets);
    return relays;
}

// Gives back one use for each mapping StartApi recorded. The callers do this after the API's
// Release, when the API no longer connects through the relay.
void ReleaseRelays(const std::vector<SockAddr>& relays)
{
    for (const SockAddr& target : relays) CTcpPortMap::GetInstance()->OnApiReleased(target);
}

} // namespace

std::string AccountFlowPath(const std::string& brokerId, const std::string& investorId, const char* side)
{
    // An empty result means there is no folder to use, and both logins then give up with -1. The
    // side ("td" or "md") keeps the flow files of the trade and market-data APIs of one account
    // apart.
    if (brokerId.empty() || investorId.empty() || !side || !*side) return "";
    return MakePrivateSubDir("flow/" + SessionFileNameOf(brokerId) + "/" + SessionFileNameOf(investorId) + "/" + side);
}

int64_t StatusTimeStamp()
{
    // WatchTradeLogin subtracts this stamp from qm::SteadyMs(), so both have to come from the same
    // clock; a steady one also keeps the bounds right when the system time is changed.
    return qm::SteadyMs();
}

PlatformLoginInfo::PlatformLoginInfo() : TradeStatusTime(StatusTimeStamp()) {}

void PlatformLoginInfo::SetPasswords(const std::string& pw)
{
    std::lock_guard<std::mutex> g(m_PasswordLock);
    // Wiped before the assignment, which could otherwise free the old buffer, or leave the tail of
    // a longer password in it, with the characters still there.
    WipeString(Password);
    WipeString(InvestorPW);
    Password = pw;
    InvestorPW = pw;
}

void PlatformLoginInfo::WipePasswords()
{
    std::lock_guard<std::mutex> g(m_PasswordLock);
    WipeString(Password);
    WipeString(InvestorPW);
    WipeString(OneTimePassword);
}

std::string PlatformLoginInfo::GetPassword() const
{
    // The copy is made under the lock, so a wipe or a change on another thread cannot alter the
    // string while it is being read.
    std::lock_guard<std::mutex> g(m_PasswordLock);
    return Password;
}

std::string PlatformLoginInfo::GetInvestorPW() const
{
    std::lock_guard<std::mutex> g(m_PasswordLock);
    return InvestorPW;
}

void PlatformLoginInfo::SetTradeStatus(int32_t status)
{
    // The time goes in before the state and the counter comes last. A reader that meets the new
    // state therefore cannot pair it with a counter that is still to move without being woken once
    // more, and WatchTradeLogin detects a change in between by comparing the time again.
    TradeStatusTime.store(StatusTimeStamp());
    TradeStatus.store(status);
    TradeStatusChanges.fetch_add(1);
    std::lock_guard<std::mutex> g(m_ListenerLock);
    // The listener runs under m_ListenerLock, so it must not set a state or a listener itself. Nor
    // may it take the worker's exit lock: the worker holds that one while it installs the
    // listener, and the opposite order could deadlock.
    if (m_TradeStatusListener) m_TradeStatusListener();
}

void PlatformLoginInfo::SetTradeStatusListener(std::function<void()> listener)
{
    // SetTradeStatus calls the listener under this same lock, so once a call with nullptr returns,
    // the old listener is neither running nor able to run again.
    std::lock_guard<std::mutex> g(m_ListenerLock);
    m_TradeStatusListener = std::move(listener);
}

void CPlatFormService::SetDataCenterFactory(DataCenterFactory factory)
{
    std::lock_guard<std::mutex> g(g_FactoryLock);
    // Takes effect for services constructed afterwards; the constructor is the one place that
    // reads it.
    g_DataCenterFactory = std::move(factory);
}

void CPlatFormService::SetTraderSpiFactory(TraderSpiFactory factory)
{
    std::lock_guard<std::mutex> g(g_FactoryLock);
    // Read by LoginTrade, so a change reaches an existing service at its next trade login.
    g_TraderSpiFactory = std::move(factory);
}

// What CQuotSpi uses of the service.
class QuotSpiLink : public IQuotSpiService {
public:
    explicit QuotSpiLink(CPlatFormService* svc) : m_svc(svc) {}
    CThostFtdcMdApi* GetQuotApi() override { return m_svc->GetQuotApi(); }
    CPackageCache* GetPackageCache() override { return m_svc->GetPackageCache(); }
    void FillQuotLoginRequest(CThostFtdcReqUserLoginField& req) override
    {
        const PlatformLoginInfo& li = m_svc->GetLoginInfo();
        Put(req.BrokerID, li.BrokerID);
        Put(req.UserID, li.UserID);
        Put(req.Password, li.GetPassword());
        Put(req.OneTimePassword, li.OneTimePassword);
    }
    void SetQuotState(int32_t state) override { m_svc->GetLoginInfo().QuotStatus.store(state); }
    int32_t NextRequestID() override { return m_svc->GetLoginInfo().NextRequestID(); }
    void SetLastLoginError(const CThostFtdcRspInfoField& info) override
    {
        m_svc->SetLoginError(info.ErrorID, qm::Slot(info.ErrorMsg).c_str());
    }
    int OnQuotLogin() override
    {
        CServiceProxy* owner = m_svc->GetOwner();
        // The result is the owner's OnQuotLogin, or 0 for a service that has no owner.
        return owner ? owner->GetQuotSubscriptions().OnQuotLogin() : 0;
    }
    bool GetCombInstrumentIDsByLeg(const std::string& leg, std::vector<std::string>& out) override
    {
        // Cleared first so that the caller gets an empty list, not its old content, when there is
        // no data center.
        out.clear();
        IBridgeDataCenter* dc = m_svc->GetDataCenter();
        return dc && dc->GetCombInstrumentIDsByLeg(leg, out);
    }

private:
    template <size_t N>
    static void Put(char (&dst)[N], const std::string& text)
    {
        // Leaves the field terminated and zero-padded: with N = 16 at most 15 characters are
        // copied, and longer text is cut.
        std::memset(dst, 0, N);
        std::memcpy(dst, text.data(), text.size() < N - 1 ? text.size() : N - 1);
    }
    CPlatFormService* m_svc;
};

CPlatFormService::CPlatFormService(CServiceProxy* owner, int32_t accountIndex, int32_t accountCount)
    : m_pOwner(owner)
{
    m_pWriteLog = new CWriteLog();
    const int32_t cacheSize = (PlatformCfg::NetVersion || PlatformCfg::LocalVersion) ? kPackageCacheSizeMulti : kPackageCacheSize;
    m_pPackageCache = new CPackageCache(cacheSize, 1);

    DataCenterFactory factory;
    {
        std::lock_guard<std::mutex> g(g_FactoryLock);
        // Without a factory the service runs with no data center, which is why the other methods
        // test m_pDataCenter before they use it.
        factory = g_DataCenterFactory;
    }
    if (factory) m_pDataCenter = factory(m_pPackageCache, this, accountIndex, accountCount);
    if (m_pDataCenter) m_pDataCenter->Start();
}

CPlatFormService::~CPlatFormService()
{
    // The logouts come first: they release the APIs, end the workers and delete the callback
    // objects, which reach the package cache and the data center through this service. The log
    // goes last because the steps before it still write to it.
    LogoutTrade();
    LogoutQuot();
    if (m_pDataCenter) {
        m_pDataCenter->Stop();
        delete m_pDataCenter;
        m_pDataCenter = nullptr;
    }
    delete m_pPackageCache;
    m_pPackageCache = nullptr;
    if (m_pWriteLog) {
        SVC_LOG("CPlatFormService::~CPlatFormService(析构CPlatFormService对象)");
        delete m_pWriteLog;
        m_pWriteLog = nullptr;
    }
}

int32_t CPlatFormService::GetTradeStatus(int64_t* statusTime) const
{
    // Time and state are two separate atomics, so the pair may straddle a change. An old time with
    // a new state is possible here; WatchTradeLogin reads both again before it acts on them.
    if (statusTime) *statusTime = m_LoginInfo.TradeStatusTime.load();
    return m_LoginInfo.TradeStatus.load();
}

void CPlatFormService::SetLoginError(int32_t errorId, const char* errorMsg)
{
    std::lock_guard<std::recursive_mutex> g(m_LoginErrorLock);
    m_LoginError.ErrorID = errorId;
    // Clearing the whole array and copying at most its size less one keeps the message terminated,
    // which GetLoginErrorMsg relies on. A null message leaves it empty.
    std::memset(m_LoginError.ErrorMsg, 0, sizeof m_LoginError.ErrorMsg);
    if (errorMsg) std::memcpy(m_LoginError.ErrorMsg, errorMsg, strnlen(errorMsg, sizeof m_LoginError.ErrorMsg - 1));
}

int32_t CPlatFormService::GetLoginErrorID() const
{
    std::lock_guard<std::recursive_mutex> g(m_LoginErrorLock);
    return m_LoginError.ErrorID;
}

std::string CPlatFormService::GetLoginErrorMsg() const
{
    std::lock_guard<std::recursive_mutex> g(m_LoginErrorLock);
    return m_LoginError.ErrorMsg;
}

void CPlatFormService::RefuseTradeLogin(int32_t errorId, const char* errorMsg)
{
    // Held over both steps so that WatchTradeLogin, which checks the state and writes its own
    // error under this lock, cannot replace the refusal's error between them. The lock is
    // recursive because SetLoginError takes it again.
    std::lock_guard<std::recursive_mutex> g(m_LoginErrorLock);
    SetLoginError(errorId, errorMsg);
    m_LoginInfo.SetTradeStatus(TradeStatus_Refused);
}

void CPlatFormService::SetOwnLoginError(int32_t errorId)
{
    if (errorId == LoginError_NoUsableFront) {
        SetLoginError(errorId, kNoUsableFrontMsg);
        return;
    }
    CfgMgr* cfg = CfgMgr::GetInstance();
    const char* key = LoginErrorKey(errorId);
    // SetLoginError copies the text before the expression ends, so a temporary string from GetText
    // lives long enough. Without a configuration manager the key itself becomes the message.
    SetLoginError(errorId, cfg ? cfg->GetText(key).c_str() : key);
}

bool CPlatFormService::CheckLoginParams(const std::string& investorId, bool needPassword)
{
    // The first failing test decides the error. The lengths are compared with >= because the
    // request fields also hold the terminating zero: a 16-byte field takes 15 characters. The
    // password tested is the stored one, not a parameter.
    int32_t error = 0;
    if (m_LoginInfo.BrokerID.empty())
        error = LoginError_EmptyBrokerID;
    else if (m_LoginInfo.UserID.empty())
        error = LoginError_EmptyUserID;
    else if (investorId.empty())
        error = LoginError_EmptyInvestorID;
    else if (m_LoginInfo.UserID.size() >= sizeof(CThostFtdcReqUserLoginField::UserID))
        error = LoginError_UserIDTooLong;
    else if (investorId.size() >= sizeof(CThostFtdcQrySettlementInfoConfirmField::InvestorID))
        error = LoginError_InvestorIDTooLong;
    else if (needPassword && m_LoginInfo.GetPassword().empty())
        error = LoginError_EmptyPassword;
    if (error == 0) return true;
    SetOwnLoginError(error);
    return false;
}

bool CPlatFormService::WatchTradeLogin(int32_t& reported)
{
    int64_t since = 0;
    const int32_t state = GetTradeStatus(&since);
    const int64_t waited = qm::SteadyMs() - since;
    // The watch runs only while the API is not released, so LoggedOut here is not the result of a
    // logout; it counts as waiting for a front, just like LoginStarted.
    const bool connecting = state == TradeStatus_LoggedOut || state == TradeStatus_LoginStarted;
    const bool bounded = connecting || state == TradeStatus_FrontConnected;
    // The error that should stand now, 0 for none. If the state has been LoginStarted for
    // kFrontConnectBoundMs, due becomes FrontUnreachable; once the front connects, the state and
    // its time are new, due drops to 0 and the error is withdrawn below.
    int32_t due = 0;
    if (connecting && waited >= kFrontConnectBoundMs)
        due = LoginError_FrontUnreachable;
    else if (state == TradeStatus_FrontConnected && waited >= kFrontAnswerBoundMs)
        due = LoginError_FrontSilent;
    // Nothing to change. The result tells the caller whether to keep polling: true while a bound
    // runs or an error stands, false when only a change of state matters.
    if (due == reported) return bounded || reported != 0;
    {
        std::lock_guard<std::recursive_mutex> g(m_LoginErrorLock);
        // The front may have answered since the state was read: its error stands.
        int64_t sinceNow = 0;
        // Comparing the time as well catches a state that was left and entered again in between.
        // Returning true with reported unchanged makes the worker look again shortly.
        if (GetTradeStatus(&sinceNow) != state || sinceNow != since) return true;
        if (due != 0)
            SetOwnLoginError(due);
        else if (m_LoginError.ErrorID == reported)
            SetLoginError(0, "");  // withdraws only the watcher's own error
    }
    if (due != 0)
        SVC_LOG("CTradeThread:%s, ErrorID=[%d], state=[%d], waited=[%lld]ms", LoginErrorKey(due), due, state,
                static_cast<long long>(waited));
    // Remembered by the worker between calls, so an error is set and logged once and not at every
    // poll.
    reported = due;
    return bounded || reported != 0;
}

int32_t CPlatFormService::LoginTrade(const std::string& investorId, const std::string& investorPw, int32_t)
{
    SVC_LOG("LoginTrade:InvestorID=[%s],InvestorPW=[******]", investorId.c_str());
    if (!CheckLoginParams(investorId, true)) {
        SVC_LOG("LoginTrade:参数未配置完整");
        return -1;
    }
    // Only these states stop a login. Any other, such as Refused or LoggedOut, goes on to
    // LogoutTrade below, which clears what an earlier attempt left behind.
    const int32_t state = m_LoginInfo.TradeStatus.load();
    if (state == TradeStatus_LoginStarted || state == TradeStatus_FrontConnected || state == TradeStatus_LoggedIn) {
        SVC_LOG("LoginTrade:正在登入中");
        return -2;
    }
    if (state == TradeStatus_Ready) {
        SVC_LOG("LoginTrade:已经登入");
        return 0;
    }

    // The library's flow files: a folder of this account and side in the user's private folder.
    const std::string flowPath = AccountFlowPath(m_LoginInfo.BrokerID, investorId, "td");
    if (flowPath.empty()) {
        SVC_LOG("LoginTrade:无法建立流文件目录");
        return -1;
    }

    LogoutTrade();
    // Starts the clock for kFrontConnectBoundMs and makes a further LoginTrade call return -2.
    m_LoginInfo.SetTradeStatus(TradeStatus_LoginStarted);
    m_LoginInfo.InvestorID = investorId;
    m_LoginInfo.InvestorPW = investorPw;  // the trader callbacks of the old login are gone
    if (m_pDataCenter) m_pDataCenter->SetAccount(investorId);

    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
    m_pTraderApi.store(api);

    TraderSpiFactory factory;
    {
        std::lock_guard<std::mutex> g(g_FactoryLock);
        factory = g_TraderSpiFactory;
    }
    // The callback object belongs to this service whichever way it was made; LogoutTrade deletes
    // it.
    m_pTraderSpi = factory ? factory(this) : new CTraderSpi(this);
    // CTP needs the callback object registered before Init, which the worker calls, so this has to
    // come before the thread runs.
    api->RegisterSpi(m_pTraderSpi);

    // Shared by service and worker: a worker that outlasts the wait in EndWorker still has a valid
    // lock and flags. A new one for each login keeps a late worker away from the next login's
    // flags.
    m_TradeExit = std::make_shared<WorkerExit>();
    std::shared_ptr<WorkerExit> exit = m_TradeExit;
    exit->OnExit = [this] { m_pTradeThread.store(nullptr); };
    CTradeThread* thread = new CTradeThread(this, api, exit);
    if (thread->Create(kWorkerStackSize) != wxTHREAD_NO_ERROR)
        SVC_LOG("LoginTrade:创建交易工作线程失败!");
    else
        SVC_LOG("LoginTrade:创建交易工作线程成功!");
    m_pTradeThread.store(thread);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        // A detached thread that never ran is not deleted by the library.
        m_pTradeThread.store(nullptr);
        // SignalExit will not run for this worker. With the thread pointer cleared, the next
        // LogoutTrade skips the thread and just releases the API and the callback object.
        exit->OnExit = nullptr;
        delete thread;
        SVC_LOG("LoginTrade:运行交易工作线程失败!");
        return -3;
    }
    SVC_LOG("LoginTrade:运行交易工作线程成功!");
    // 0 means that the worker is running, not that the login succeeded; the outcome shows in the
    // trade state and the login error.
    return 0;
}

int32_t CPlatFormService::LoginQuot(const std::string& investorId, const std::string&)
{
    SVC_LOG("LoginQuot:InvestorID=[%s],InvestorPW=[******]", investorId.c_str());
    // Market-data fronts take any password.
    if (!CheckLoginParams(investorId, false)) {
        SVC_LOG("LoginQuot:参数未配置完整");
        return -1;
    }
    const int32_t state = m_LoginInfo.QuotStatus.load();
    if (state == QuotState_LoginStarted || state == QuotState_FrontConnected) {
        SVC_LOG("LoginQuot:正在登入中");
        return -2;
    }
    if (state == QuotState_Ready) {
        SVC_LOG("LoginQuot:已经登入");
        return 0;
    }

    const std::string flowPath = AccountFlowPath(m_LoginInfo.BrokerID, investorId, "md");
    if (flowPath.empty()) {
        SVC_LOG("LoginQuot:无法建立流文件目录");
        return -1;
    }

    LogoutQuot();
    m_LoginInfo.QuotStatus.store(QuotState_LoginStarted);

    // The two false arguments choose neither UDP nor multicast, so market data comes over TCP.
    CThostFtdcMdApi* api = CThostFtdcMdApi::CreateFtdcMdApi(flowPath.c_str(), false, false);
    m_pQuotApi.store(api);

    // Made once and kept over later logins, since it holds nothing but the service pointer; each
    // new CQuotSpi is given the same link.
    if (!m_pQuotSpiLink) m_pQuotSpiLink.reset(new QuotSpiLink(this));
    m_pQuotSpi = new CQuotSpi(m_pQuotSpiLink.get());
    api->RegisterSpi(m_pQuotSpi);

    m_QuotExit = std::make_shared<WorkerExit>();
    std::shared_ptr<WorkerExit> exit = m_QuotExit;
    exit->OnExit = [this] { m_pQuotThread.store(nullptr); };
    CQuotThread* thread = new CQuotThread(this, api, exit);
    if (thread->Create(kWorkerStackSize) != wxTHREAD_NO_ERROR)
        SVC_LOG("LoginQuot:创建行情工作线程失败!");
    else
        SVC_LOG("LoginQuot:创建行情工作线程成功!");
    m_pQuotThread.store(thread);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        m_pQuotThread.store(nullptr);
        // As in LoginTrade, a worker that never ran must leave no pointer behind, or the next
        // logout would wait for its end.
        exit->OnExit = nullptr;
        delete thread;
        SVC_LOG("LoginQuot:运行行情工作线程失败!");
        return -3;
    }
    SVC_LOG("LoginQuot:运行行情工作线程成功!");
    return 0;
}

// Ends a worker in a handshake: Delete asks it to stop, DeleteReturned lets it finish, HasEnded
// reports that it did. The API has to be released first, because until then a worker with a
// started API sits in its wait and does not poll the stop request. Returns false when it has not
// ended within kWorkerEndWaitMs.
bool CPlatFormService::EndWorker(std::shared_ptr<WorkerExit>& exit, wxThread* thread)
{
    // The thread polls its stop request once its API was released, so it ends on its own
    // after Delete; the library deletes a detached thread object itself.
    thread->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    std::unique_lock<std::mutex> g(exit->Lock);
    // SignalExit holds the worker back until this is set; otherwise the detached thread could
    // delete its own object while Delete is still using it.
    exit->DeleteReturned = true;
    exit->Changed.notify_all();
    const bool ended = exit->Changed.wait_for(g, std::chrono::milliseconds(kWorkerEndWaitMs),
                                              [&] { return exit->HasEnded; });
    // Done under the lock under which SignalExit calls OnExit, so the callback has either finished
    // or will not run.
    if (!ended) exit->OnExit = nullptr;  // it must not touch this service any more
    return ended;
}

// The caller has checked that there is an API. The closing state comes first to turn new senders
// away, and LoggedOut last, when the pointer is already null.
void CPlatFormService::ReleaseTradeApi(bool unregisterSpi)
{
    CThostFtdcTraderApi* api = m_pTraderApi.load();
    m_LoginInfo.SetTradeStatus(TradeStatus_Closing);
    std::vector<SockAddr> relays = MarkApiReleased(m_TradeExit.get());
    // Has to follow MarkApiReleased: the worker installs its listener only while ApiReleased is
    // false, so none can appear after this.
    m_LoginInfo.SetTradeStatusListener(nullptr);
    {
        // A query send under way on the queue's thread ends before the API goes; a later one
        // sees the closing state.
        std::lock_guard<std::mutex> use(m_TraderApiUse);
        // StopAll detaches the callback object here and keeps it; LogoutTrade leaves it attached
        // up to Release and deletes it once the worker has ended.
        if (unregisterSpi) api->RegisterSpi(nullptr);
        api->Release();
        m_pTraderApi.store(nullptr);
    }
    ReleaseRelays(relays);
    m_LoginInfo.SetTradeStatus(TradeStatus_LoggedOut);
}

void CPlatFormService::ReleaseQuotApi(bool unregisterSpi)
{
    CThostFtdcMdApi* api = m_pQuotApi.load();
    m_LoginInfo.QuotStatus.store(QuotState_LoggingOut);
    // No listener to clear on this side: the market-data worker waits for the release alone and
    // watches no login state.
    std::vector<SockAddr> relays = MarkApiReleased(m_QuotExit.get());
    if (unregisterSpi) api->RegisterSpi(nullptr);
    api->Release();
    ReleaseRelays(relays);
    m_LoginInfo.QuotStatus.store(QuotState_Disconnected);
    m_pQuotApi.store(nullptr);
}

bool CPlatFormService::EndTradeThread()
{
    CTradeThread* thread = m_pTradeThread.load();
    if (!thread) return true;
    const bool ended = EndWorker(m_TradeExit, thread);
    if (!ended) SVC_LOG("交易工作线程未在%d毫秒内结束, 不再等待", kWorkerEndWaitMs);
    // After a normal end OnExit has already cleared the pointer; this covers a wait that timed
    // out.
    m_pTradeThread.store(nullptr);
    return ended;
}

bool CPlatFormService::EndQuotThread()
{
    CQuotThread* thread = m_pQuotThread.load();
    if (!thread) return true;
    const bool ended = EndWorker(m_QuotExit, thread);
    if (!ended) SVC_LOG("行情工作线程未在%d毫秒内结束, 不再等待", kWorkerEndWaitMs);
    m_pQuotThread.store(nullptr);
    return ended;
}

// The order matters: releasing the API lets the worker leave its wait, and the callback object
// goes last, when neither API nor worker can call it. Each part is tested first, so a repeated
// call, or one after StopAll, does only what is left.
int32_t CPlatFormService::LogoutTrade()
{
    if (m_pTraderApi.load()) {
        SVC_LOG("LogoutTrade:关闭交易API");
        ReleaseTradeApi(false);
    }
    if (m_pTradeThread.load()) {
        EndTradeThread();
        SVC_LOG("LogoutTrade:关闭交易工作线程");
    }
    if (m_pTraderSpi) {
        delete m_pTraderSpi;
        m_pTraderSpi = nullptr;
    }
    return 0;
}

// Same order as LogoutTrade, for the same reasons: API, worker, callback object.
int32_t CPlatFormService::LogoutQuot()
{
    SVC_LOG("LogoutQuot");
    if (m_pQuotApi.load()) {
        SVC_LOG("LogoutQuot:关闭行情API");
        ReleaseQuotApi(false);
    }
    if (m_pQuotThread.load()) {
        EndQuotThread();
        SVC_LOG("LogoutQuot:关闭行情工作线程");
    }
    if (m_pQuotSpi) {
        delete m_pQuotSpi;
        m_pQuotSpi = nullptr;
    }
    return 0;
}

// Stops both sides but keeps the data center and the callback objects allocated; the destructor,
// or a later logout for the callbacks, deletes them. The data center stops first, before the APIs
// that feed the cache it was given.
void CPlatFormService::StopAll()
{
    if (m_pDataCenter) m_pDataCenter->Stop();
    if (m_pTraderApi.load()) {
        SVC_LOG("开始关闭交易API");
        ReleaseTradeApi(true);
        SVC_LOG("完成关闭交易API");
    }
    if (m_pTradeThread.load()) {
        SVC_LOG("开始关闭交易工作线程");
        EndTradeThread();
        SVC_LOG("完成关闭交易工作线程");
    }
    if (m_pQuotApi.load()) {
        SVC_LOG("开始关闭行情API");
        ReleaseQuotApi(true);
        SVC_LOG("完成关闭行情API");
    }
    if (m_pQuotThread.load()) {
        SVC_LOG("开始关闭行情工作线程");
        EndQuotThread();
        SVC_LOG("完成关闭行情工作线程");
    }
}

// --- Worker threads ----------------------------------------------------------------------------

namespace {

struct PreparedFront {
    std::string Addr;
    SockAddr Relay;  // IP 0 unless the address goes through the http relay
};

// The usable addresses of the configured fronts, in order; the others go to skipped with the
// reason. Name resolution may take a while, so this runs before the worker takes its lock.
std::vector<PreparedFront> PrepareFronts(const std::vector<std::string>& fronts, const ProxyParam& proxy,
                                         std::vector<std::string>& skipped)
{
    std::vector<PreparedFront> out;
    for (const std::string& front : fronts) {
        PreparedFront p;
        // ParseFrontAddr returns the address to register and fills Relay when the front is reached
        // through the relay. The check is made on that result, while skipped names the front as it
        // was configured.
        p.Addr = CPlatFormService::ParseFrontAddr(front, proxy, &p.Relay);
        std::string why;
        if (CPlatFormService::CheckFrontAddr(p.Addr, why))
            out.push_back(p);
        else
            skipped.push_back(front + " (" + why + ")");
    }
    return out;
}

// Registers the fronts and starts the API; false when there is none to register. Called with
// exit.Lock held, so a logout cannot release the API meanwhile.
template <class Api>
bool StartApi(Api* api, const std::vector<PreparedFront>& fronts, WorkerExit& exit)
{
    // Init is not called without a front; Entry turns false into LoginError_NoUsableFront.
    if (fronts.empty()) return false;
    for (const PreparedFront& p : fronts) {
        // A target is recorded only when OnApiStarted accepts it, so that ReleaseRelays later
        // gives back exactly those.
        if (p.Relay.IP != 0 && CTcpPortMap::GetInstance()->OnApiStarted(p.Relay)) exit.RelayTargets.push_back(p.Relay);
        // RegisterFront takes a non-const char pointer, hence the writable, terminated copy.
        std::vector<char> text(p.Addr.begin(), p.Addr.end());
        text.push_back('\0');
        api->RegisterFront(text.data());
    }
    // Comes after the registrations because the library starts connecting from Init.
    api->Init();
    return true;
}

void WaitForRelease(WorkerExit& exit)
{
    std::unique_lock<std::mutex> g(exit.Lock);
    // The flag is tested before sleeping, so a release that came before this call is not missed.
    exit.Changed.wait(g, [&] { return exit.ApiReleased; });
}

// WaitForRelease that meanwhile watches the trade login. The watch runs under exit.Lock with
// the API not released, so the service is still there. While no bound runs it waits for a
// change of the trade state (changes counts them; the state's listener wakes exit.Changed).
void WatchLoginUntilRelease(WorkerExit& exit, const std::function<bool(int32_t&)>& watch,
                            const std::atomic<uint32_t>& changes)
{
    // The watcher's error that stands now, 0 for none; it starts afresh with each worker and so
    // with each login.
    int32_t reported = 0;
    std::unique_lock<std::mutex> g(exit.Lock);
    while (!exit.ApiReleased) {
        // Read before the watch looks at the state: a change made while it looks then differs from
        // seen and ends the wait at once.
        const uint32_t seen = changes.load();
        const bool bounded = watch(reported);
        const int pollMs = !bounded ? kSessionWatchPollMs : reported != 0 ? kStandingErrorPollMs : kLoginWatchPollMs;
        // Waiting gives up exit.Lock, which is when a logout can get in to mark the release. With
        // a bound running, state changes do not cut the wait short; the next look is at most 250
        // ms away.
        exit.Changed.wait_for(g, std::chrono::milliseconds(pollMs),
                              [&] { return exit.ApiReleased || (!bounded && changes.load() != seen); });
    }
}

// TestDestroy turns true once EndWorker has called Delete. Returning from Entry earlier would end
// the thread before anyone had asked for it.
void WaitForDeletion(wxThread& self)
{
    while (!self.TestDestroy()) wxThread::Sleep(1);
}

void SignalExit(WorkerExit& exit)
{
    // OnExit runs under the lock, so EndWorker cannot give up and drop it halfway through.
    // HasEnded follows it, which means the service is no longer touched once EndWorker returns
    // true.
    std::unique_lock<std::mutex> g(exit.Lock);
    exit.Changed.wait(g, [&] { return exit.DeleteReturned; });
    if (exit.OnExit) exit.OnExit();
    exit.OnExit = nullptr;
    exit.HasEnded = true;
    exit.Changed.notify_all();
}

} // namespace

// Proxy and fronts are copied here, on the thread that logs in, so Entry can prepare the addresses
// without the lock and without touching the service.
CTradeThread::CTradeThread(CPlatFormService* service, CThostFtdcTraderApi* api, std::shared_ptr<WorkerExit> exit)
    : wxThread(wxTHREAD_DETACHED),
      m_pService(service),
      m_Proxy(service->GetLoginInfo().Proxy),
      m_Fronts(service->GetLoginInfo().TradeFrontAddrs),
      m_pApi(api),
      m_Exit(std::move(exit))
{
}

wxThread::ExitCode CTradeThread::Entry()
{
    if (PlatformCfg::LogThreadID)
        CFileOpr::GetInstance()->FormatLog("threadid", "TID:\t%8u\tCTradeThread::Entry", qm::GetCurrentThreadId());
    std::vector<std::string> skipped;
    // Done before taking the lock, so a slow name lookup does not hold up a logout that wants to
    // mark the API released.
    const std::vector<PreparedFront> fronts = PrepareFronts(m_Fronts, m_Proxy, skipped);
    bool started = false;
    {
        std::lock_guard<std::mutex> g(m_Exit->Lock);
        // From here on the API and the service are used only with the lock held and the release
        // not yet marked. After a logout during the preparation the whole block is skipped.
        if (!m_Exit->ApiReleased) {
            // Both topics have to be subscribed before Init, which StartApi calls.
            m_pApi->SubscribePublicTopic(CtpResumeQuick);
            m_pApi->SubscribePrivateTopic(CtpResumeQuick);
            started = StartApi(m_pApi, fronts, *m_Exit);
            // Cleared by the release of the API, which comes after this under the same lock.
            if (started) {
                std::shared_ptr<WorkerExit> exit = m_Exit;
                m_pService->GetLoginInfo().SetTradeStatusListener([exit] { exit->Changed.notify_all(); });
            }
            CWriteLog* log = m_pService->m_pWriteLog;
            for (const std::string& s : skipped)
                CWriteLog::WriteLog(log, "CPlatFormService", 2,
                                    qm_log::GbkOfLiteral("[%s][%d]:CTradeThread:交易前置地址不可用:%s"),
                                    __FILE_NAME__, __LINE__, s.c_str());
            if (!started) {
                // Nothing to connect to: the login ends refused, with the reason kept.
                m_pService->SetOwnLoginError(LoginError_NoUsableFront);
                // The error is set first, so whoever sees Refused already finds the reason.
                m_pService->GetLoginInfo().SetTradeStatus(TradeStatus_Refused);
            }
        }
    }
    if (started)
        WatchLoginUntilRelease(*m_Exit, [this](int32_t& reported) { return m_pService->WatchTradeLogin(reported); },
                               m_pService->GetLoginInfo().TradeStatusChanges);
    // Also reached when nothing was started: the thread then stays until a logout deletes it.
    WaitForDeletion(*this);
    return nullptr;
}

// wxWidgets calls this on the worker thread after Entry has returned and deletes the detached
// object afterwards.
void CTradeThread::OnExit()
{
    SignalExit(*m_Exit);
}

CQuotThread::CQuotThread(CPlatFormService* service, CThostFtdcMdApi* api, std::shared_ptr<WorkerExit> exit)
    : wxThread(wxTHREAD_DETACHED),
      m_pService(service),
      m_Proxy(service->GetLoginInfo().Proxy),
      m_Fronts(service->GetLoginInfo().QuotFrontAddrs),
      m_pApi(api),
      m_Exit(std::move(exit))
{
}

// Follows CTradeThread::Entry without topics and without a login watch, so no time bound applies
// to a market-data front that stays silent.
wxThread::ExitCode CQuotThread::Entry()
{
    if (PlatformCfg::LogThreadID)
        CFileOpr::GetInstance()->FormatLog("threadid", "TID:\t%8u\tCQuotThread::Entry", qm::GetCurrentThreadId());
    std::vector<std::string> skipped;
    const std::vector<PreparedFront> fronts = PrepareFronts(m_Fronts, m_Proxy, skipped);
    bool started = false;
    {
        std::lock_guard<std::mutex> g(m_Exit->Lock);
        if (!m_Exit->ApiReleased) {
            started = StartApi(m_pApi, fronts, *m_Exit);
            CWriteLog* log = m_pService->m_pWriteLog;
            for (const std::string& s : skipped)
                CWriteLog::WriteLog(log, "CPlatFormService", 2,
                                    qm_log::GbkOfLiteral("[%s][%d]:CQuotThread:行情前置地址不可用:%s"),
                                    __FILE_NAME__, __LINE__, s.c_str());
            if (!started) {
                // Nothing to connect to: the side is not connected, with the reason kept.
                m_pService->SetOwnLoginError(LoginError_NoUsableFront);
                m_pService->GetLoginInfo().QuotStatus.store(QuotState_Disconnected);
            }
        }
    }
    // Skipped when nothing was started, since WaitForDeletion alone then keeps the thread until
    // the logout.
    if (started) WaitForRelease(*m_Exit);
    WaitForDeletion(*this);
    return nullptr;
}

void CQuotThread::OnExit()
{
    SignalExit(*m_Exit);
}
