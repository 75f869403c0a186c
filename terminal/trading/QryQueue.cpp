/*
 * Takes CTP queries from the callers and sends them from one thread, at the pace the front
 * accepts. The ReqQry* methods copy a record into the main or the rate cache through Enqueue,
 * which wakes ThreadProc. That loop waits for trade state 6, asks IsQryTime about the pace and the
 * outstanding answer, then lets SendQryCmd choose a package and SendByKind pass it to the
 * wrappers. The bridge's query flags link both ends: they are set before a send, and the trader
 * callbacks update them. The thread has to end before the caches are deleted.
 */
#include "terminal/trading/QryQueue.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/WriteLog.h"

// Lines of the queue's daily log; QQ_LOG only with the switch Log/QryQueue.
#define QQ_ALWAYS(fmt, ...) CFileOpr::GetInstance()->FormatDailyLog("log", "QryQueue", fmt, ##__VA_ARGS__)
// fmt must be a string literal, since it is joined to the prefix at compile time. With the switch
// off the arguments are not evaluated, so they must not do work the code depends on. GBK texts are
// written as byte escapes; where a letter such as C follows an escape the literal is split, or the
// C would be read as another hex digit.
#define QQ_LOG(fmt, ...)                                                                               \
    do {                                                                                               \
        if (PlatformCfg::Log::QryQueue)                                                                \
            QQ_ALWAYS("[%s][%d]:" fmt, __FILE_NAME__, __LINE__, ##__VA_ARGS__);                         \
    } while (0)

namespace {

// 20 * 1024 * 1024; the multi-account size is half of it and the small one 1024 * 1024.
constexpr int32_t kMainSize = 20971520;
constexpr int32_t kMainSizeMulti = 10485760;
constexpr int32_t kSmallSize = 1048576;
constexpr int64_t kReadyDelayMs = 1200;     // after the trade state became 6
constexpr int64_t kMinQryIntervalMs = 1000;  // the front's query interval
constexpr int64_t kPollMs = 50;            // while an answer is outstanding
// The longest sleep otherwise: the thread sees a new ready state, a last answer and the rates'
// start within it, which is shorter than the delays that follow them (1200 ms, 1000 ms).
constexpr int64_t kIdleWaitMs = 1000;

} // namespace

// The members are set up before the thread starts, because ThreadProc uses them from its first
// pass. The follow-up registry is enabled first for the same reason: the thread may sweep it.
CQryQueue::CQryQueue(IQryBridge& bridge) : m_RefPlatFormService(bridge), m_Wrappers(bridge) {
    m_RefPlatFormService.InitFollowUpQry();
    m_Log = new CWriteLog(1, "QryQueue.log");
    // Either switch halves the main and the rate cache, from 20971520 to 10485760 each; the retry
    // and in-flight caches keep the small size.
    const int32_t size = (PlatformCfg::LocalVersion || PlatformCfg::NetVersion) ? kMainSizeMulti : kMainSize;
    m_Main = new CPackageCache(size, 3);
    m_Rate = new CPackageCache(size, 3);
    m_Retry = new CPackageCache(kSmallSize, 3);
    m_InFlight = new CPackageCache(kSmallSize, 3);
    m_LastQryTime = 0;
    m_bStop = false;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // IsQryTime and SendQryCmd each place a buffer of kMaxPayload bytes on this stack, so
    // kStackSize has to grow with kMaxPayload.
    pthread_attr_setstacksize(&attr, kStackSize);
    // If the thread cannot be created, m_HasThread stays false and StopThread has nothing to join;
    // packages can still be queued, but ThreadProc does not run to send them.
    m_HasThread = pthread_create(&m_Thread, &attr, &CQryQueue::ThreadEntry, this) == 0;
    pthread_attr_destroy(&attr);
}

// The order matters: the thread is stopped first because it reads the caches, the log is deleted
// after the last line that may be written, and the follow-up registry is closed at the end, since
// ThreadProc sweeps it.
CQryQueue::~CQryQueue() {
    StopThread();
    delete m_Main;
    m_Main = nullptr;
    delete m_Rate;
    m_Rate = nullptr;
    delete m_Retry;
    m_Retry = nullptr;
    delete m_InFlight;
    m_InFlight = nullptr;
    // GBK of "CQryQueue::~CQryQueue(析构CQryQueue对象)"
    QQ_LOG("CQryQueue::~CQryQueue(\xCE\xF6\xB9\xB9" "CQryQueue\xB6\xD4\xCF\xF3)");
    delete m_Log;
    m_Log = nullptr;
    m_RefPlatFormService.UninitFollowUpQry();
}

// Returns 0 when the thread has ended or there was none, and -1 when it was detached after the
// deadline. A second call finds m_HasThread false and returns 0 at once.
int CQryQueue::StopThread() {
    m_bStop = true;
    {
        // Taking the mutex, even for an empty block, closes a gap: WaitMs may have tested m_bStop
        // just before it was set and not yet be waiting. Once the lock is obtained the thread is
        // either waiting, and gets the notification, or will test the flag again.
        std::lock_guard<std::mutex> lk(m_WaitMutex);
    }
    m_WaitCv.notify_all();
    if (!m_HasThread) return 0;
    m_HasThread = false;
    // The thread's waits end at once on the flag; 2000 ms bound the wait for a send under way.
    struct timespec deadline;
    // pthread_timedjoin_np takes an absolute CLOCK_REALTIME time, not a duration, so the deadline
    // is now plus 2 s.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 2;
    if (pthread_timedjoin_np(m_Thread, nullptr, &deadline) != 0) {
        QQ_ALWAYS("[%s][%d]:CQryQueue::StopThread: thread did not end within 2000 ms, detached", __FILE_NAME__,
                  __LINE__);
        pthread_detach(m_Thread);
        return -1;
    }
    return 0;
}

// pthread_create needs a plain function, so the object travels as the thread argument.
void* CQryQueue::ThreadEntry(void* self) {
    static_cast<CQryQueue*>(self)->ThreadProc();
    return nullptr;
}

// ThreadProc reads the count at the start of a pass and gives it to WaitMs at the end. A query
// queued in between changes the count, so the wait returns at once instead of sleeping over it.
uint64_t CQryQueue::WakeCount() {
    std::lock_guard<std::mutex> lk(m_WaitMutex);
    return m_Wakes;
}

// The count changes under the mutex that WaitMs holds while it tests it, so the change cannot slip
// in between that test and the start of the wait.
void CQryQueue::Wake() {
    {
        std::lock_guard<std::mutex> lk(m_WaitMutex);
        ++m_Wakes;
    }
    m_WaitCv.notify_all();
}

// Sleeps for ms at most and ends early on a stop or when the wake count differs from seenWakes.
// The end time is fixed once, so spurious wake-ups and the short steps of a replaced clock do not
// lengthen the wait: with ms = 1000 and a spurious wake after 400, left is 600.
void CQryQueue::WaitMs(int64_t ms, uint64_t seenWakes) {
    const int64_t until = qm::SteadyMs() + ms;
    std::unique_lock<std::mutex> lk(m_WaitMutex);
    while (!m_bStop.load() && m_Wakes == seenWakes) {
        const int64_t left = until - qm::SteadyMs();
        m_Looks.fetch_add(1, std::memory_order_acq_rel);
        if (left <= 0) return;
        // A clock moved by hand is looked at in short real-time steps.
        m_WaitCv.wait_for(lk, std::chrono::milliseconds(qm::ClockReplaced() ? std::min<int64_t>(left, 5) : left));
    }
}

void CQryQueue::ThreadProc() {
    if (PlatformCfg::LogThreadID)
        CFileOpr::GetInstance()->FormatLog("threadid", "TID:\t%8u\tCQryQueue::ThreadProc", qm::GetCurrentThreadId());
    // Each pass takes one of three ways: wait for readiness, wait for the pace, or try one send
    // and then wait.
    while (!m_bStop.load()) {
        // A query queued from here on ends the wait of this pass.
        const uint64_t seen = WakeCount();
        int64_t stateTime = 0;
        const int32_t state = m_RefPlatFormService.GetTradeStatus(stateTime);
        const int64_t now = qm::SteadyMs();
        m_Looks.fetch_add(1, std::memory_order_acq_rel);
        // Time is measured from the change of state, so a reconnect starts the delay again. If the
        // state became 6 at 10000, the first pass that goes on is at 11201. A look at 10300 waits
        // 901 ms; a look at 10000 would need 1201, is capped at 1000, and the next pass waits the
        // rest.
        if (state != 6 || now - stateTime <= kReadyDelayMs) {
            // A ready state is seen within kIdleWaitMs of its change, before its delay is over;
            // then the wait ends when the delay does.
            WaitMs(state == 6 ? std::clamp<int64_t>(stateTime + kReadyDelayMs + 1 - now, 1, kIdleWaitMs) : kIdleWaitMs,
                   seen);
            continue;
        }
        if (!IsQryTime()) {
            // IsQryTime has just set m_PaceWaitMs: the time left of the interval, or the short
            // poll while an answer is outstanding. A query queued meanwhile ends this wait early,
            // but the next pass asks IsQryTime again, so the pace still holds.
            WaitMs(m_PaceWaitMs, seen);
            continue;
        }
        // Written without regard to the log switch, and before it is known whether there is
        // anything to send.
        QQ_ALWAYS("It's time to SendQryCmd, curtimems=%lld connecttime=%lld delta=%lld", static_cast<long long>(now),
                  static_cast<long long>(stateTime), static_cast<long long>(now - stateTime));
        int result = 0;
        // In CTP's convention -2 means too many requests are still unprocessed. It restarts the
        // interval just like a successful send, so the front is not pressed again at once; other
        // failures leave m_LastQryTime as it was.
        if (SendQryCmd(result) || result == -2) {
            m_LastQryTime = qm::SteadyMs();
            WaitMs(1000, seen);
        } else {
            // Nothing to send (or CTP refused it): until a query is queued, or the next look at
            // the rates and the follow-ups.
            WaitMs(kIdleWaitMs, seen);
        }
        // A stop may be what ended the wait; leaving here avoids starting a follow-up sweep during
        // shut-down.
        if (m_bStop.load()) break;
        // Reached only in passes that tried a send, since the waiting branches above continue the
        // loop. Follow-ups therefore give way to queries in the main cache and keep to the same
        // readiness and pace checks.
        if (!m_Main || m_Main->IsEmpty()) m_RefPlatFormService.DoFollowUpQry();
    }
}

// True when a query may be sent now. There are three cases: nothing in flight, where the interval
// decides; in flight but refused with error 90, where the query is set up to be sent again; and in
// flight without that error, where only a long silence lets the next one go.
bool CQryQueue::IsQryTime() {
    // The struct comes back by value, but its members are references, so the loads and stores
    // below work on the bridge's own fields.
    QryFlags flags = m_RefPlatFormService.GetQryFlags();
    const int64_t now = qm::SteadyMs();
    const int64_t elapsed = now - m_LastQryTime;
    QQ_LOG("CQryQueue::IsQryTime : m_RefPlatFormService.m_bInQry=%d, CurTickCount=%u, m_LastQryTime=%u, "
           "DeltaTime=%u, m_bOnRspError=%d RspErrorID=%d",
           flags.m_bInQry.load() ? 1 : 0, static_cast<uint32_t>(now), static_cast<uint32_t>(m_LastQryTime),
           static_cast<uint32_t>(elapsed), flags.m_bOnRspError.load() ? 1 : 0, flags.m_QryError.ErrorID);
    m_PaceWaitMs = kPollMs;
    // The acquire load has to come before the read of m_QryAnswerMs: the callback stores the
    // answer time first and clears the flag afterwards, so seeing the flag clear guarantees a
    // current time.
    if (!flags.m_bInQry.load(std::memory_order_acquire)) {
        // The front counts a query when it takes it in, which may be well after the send but is
        // always before its answer: a full interval after the answer is one at the front too.
        const int64_t since = std::max(m_LastQryTime, flags.m_QryAnswerMs.load(std::memory_order_acquire));
        // The 1 makes the gap strictly longer than the interval. With a send at 4700 and its
        // answer at 5000, due is 6001; a look at 5400 returns false and leaves a wait of 601 ms.
        const int64_t due = since + kMinQryIntervalMs + 1;
        if (now >= due) return true;
        m_PaceWaitMs = std::min(due - now, kIdleWaitMs);
        return false;
    }
    if (flags.m_bOnRspError.load(std::memory_order_acquire) && flags.m_QryError.ErrorID == 90) {
        // GBK of "CQryQueue::IsQryTime : 有在途查询，遇到OnRspError,ErrorID=[90],ErrorMsg=[CTP:查询未就绪，请稍后重试]"
        QQ_ALWAYS("CQryQueue::IsQryTime : \xD3\xD0\xD4\xDA\xCD\xBE\xB2\xE9\xD1\xAF\xA3\xAC\xD3\xF6\xB5\xBDOnRspError,ErrorID=[90],ErrorMsg=[CTP:\xB2\xE9\xD1\xAF\xCE\xB4\xBE\xCD\xD0\xF7\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3\xD6\xD8\xCA\xD4]"
                  // GBK of "，设置重查，返回false"
                  "\xA3\xAC\xC9\xE8\xD6\xC3\xD6\xD8\xB2\xE9\xA3\xAC\xB7\xB5\xBB\xD8" "false");
        // The copy in m_InFlight exists only for queries taken from the main or the retry cache.
        // After a rate query it is empty, so the refused rate query is not put into m_Retry here.
        if (m_InFlight && !m_InFlight->IsEmpty() && m_Retry) {
            uint8_t buf[kMaxPayload];  // the thread's 3 MB stack holds it
            PackageHead head;
            // m_Retry is emptied first, so it holds one package at most. The in-flight package
            // must be read into buf before its cache is cleared, and is passed on only if it could
            // be read.
            m_Retry->Clear();
            const bool peeked = m_InFlight->PeekPackage(&head, buf, kMaxPayload);
            m_InFlight->Clear();
            if (peeked) m_Retry->AddPackage(&head, buf);
        }
        // The refused query no longer counts as outstanding. Setting m_LastQryTime to now restarts
        // the interval, so the retry goes out at least 1001 ms later; this call still returns
        // false.
        flags.m_bInQry.store(false, std::memory_order_release);
        m_LastQryTime = now;
        return false;
    }
    // An answer that has not come 20000 ms after the send is given up: at 20001 the next query may
    // go although m_bInQry is still set. Without this limit one lost answer would stop the queue
    // for good.
    return elapsed > 20000;
}

// Checks a package before it is sent: the kind must be known and DataLen must equal the length
// listed for it, because SendByKind casts the payload to a record without looking at its size. A
// trading account query must have 28 bytes, a broker parameter query 0. Rate queries must also
// pass AdmitRate.
bool CQryQueue::Admit(const PackageHead& head, const uint8_t* payload) {
    const int32_t len = GetQryKindLen(head.CMDID);
    if (len < 0 || head.DataLen != len) return false;
    if (head.CMDID == QryID_ReqQryInstrumentCommissionRate || head.CMDID == QryID_ReqQryInstrumentMarginRate)
        return AdmitRate(head, payload);
    return true;
}

// Drops packages from the head until one is admitted or the cache is empty. Only the head is
// judged; later packages get their turn when they reach it. buf is scratch space that may be
// overwritten.
void CQryQueue::CleanHead(CPackageCache* queue, uint8_t* buf) {
    if (!queue) return;
    while (!queue->IsEmpty()) {
        PackageHead head;
        // A package too long for buf is dropped without being read. If one that fits cannot be
        // read, the loop ends, as it could not make progress by looking again.
        if (queue->PeekPackageLen() <= kMaxPayload) {
            if (!queue->PeekPackage(&head, buf, kMaxPayload)) return;
            if (Admit(head, buf)) return;
        }
        queue->DeleteCurPackage();
    }
}

// Sends at most one query and returns true only when the wrapper reported 0. Otherwise result
// tells why: -999 when nothing was attempted (unless RateStep set another value), -998 for a kind
// that SendByKind does not know, else the wrapper's code.
bool CQryQueue::SendQryCmd(int& result) {
    result = -999;
    uint8_t buf[kMaxPayload];  // the thread's 3 MB stack holds it
    // All three caches are cleaned through the same buffer, so afterwards it may hold the head of
    // another cache; the chosen package is read again below.
    CleanHead(m_Main, buf);
    CleanHead(m_Rate, buf);
    CleanHead(m_Retry, buf);

    IQryDataCenter* dc = m_RefPlatFormService.GetQryDataCenter();
    // Order of preference: a query refused with error 90, then the main cache, then queued rate
    // queries. The latter wait until the initial query has succeeded, so they do not delay the
    // account's first data. With no source, RateStep is asked to build a rate query in buf.
    CPackageCache* source = nullptr;
    if (m_Retry && !m_Retry->IsEmpty())
        source = m_Retry;
    else if (m_Main && !m_Main->IsEmpty())
        source = m_Main;
    else if (m_Rate && !m_Rate->IsEmpty() && dc && dc->IsInitQrySucc())
        source = m_Rate;

    PackageHead head;
    std::memset(&head, 0, sizeof(head));
    if (source) {
        if (!source->PeekPackage(&head, buf, kMaxPayload)) return false;
    } else if (!RateStep(head, buf, result)) {
        return false;
    }

    // The flags must be set before the send. An answer can arrive on the callback thread before
    // SendByKind returns; setting m_bInQry after that would undo the callback's clearing, and the
    // queue would stand still until the 20000 ms limit.
    QryFlags flags = m_RefPlatFormService.GetQryFlags();
    flags.m_InQryKind.store(head.CMDID, std::memory_order_release);
    flags.m_bInQry.store(true, std::memory_order_release);
    flags.m_bOnRspError.store(false, std::memory_order_release);
    flags.m_QryError = ServiceError{};
    bool known;
    NoteInFlight(head, buf, true);  // before the send: its answer may come at once
    {
        // The lock covers just the send and is given up before the bookkeeping below, so a release
        // of the API is not held up longer than needed.
        std::unique_lock<std::mutex> api = m_RefPlatFormService.HoldTraderApi();
        known = SendByKind(head, buf, result);
    }
    // Takes back the note made before the send, since no answer will come for a query that was not
    // sent.
    if (!known || result != 0) NoteInFlight(head, buf, false);
    if (!known) {
        result = -998;
        return false;
    }
    // A refused package stays at the head of its cache, as DeleteCurPackage comes only after
    // success; a later pass finds it again.
    if (result != 0) {
        // A refused account-wide rate query is built again at the next attempt.
        if (!source && buf[24] == 0 && m_RateStep > 0) --m_RateStep;
        return false;
    }
    if (source) source->DeleteCurPackage();
    // The old copy goes in every case. Were it kept after a rate query, an error 90 for that rate
    // query would send an older, unrelated query again. Filling the copy after the send is early
    // enough, because IsQryTime, which reads it, runs on this same thread.
    if (m_InFlight) {
        m_InFlight->Clear();
        if (source == m_Retry || source == m_Main) m_InFlight->AddPackage(&head, buf);
    }
    return true;
}

// Returns whether the kind is known, not whether the send worked; that is in result. The casts
// rely on Admit having checked the length for queued packages. A kind added to QryKinds.h needs a
// case here as well.
bool CQryQueue::SendByKind(const PackageHead& head, uint8_t* payload, int& result) {
    // The caller's nRequestID, stored by Enqueue, goes on to the wrapper, so that the answer can
    // be matched to the request.
    const int id = head.Param3;
    switch (head.CMDID) {
    case QryID_ReqQryBrokerTradingParams: {
        // This kind has an empty payload. Its ids come from the stored login answer at the moment
        // of sending, so a query queued before the login still uses the current ones. The limits
        // 10 and 12 leave room for the terminator in CTP's 11- and 13-byte fields.
        CThostFtdcQryBrokerTradingParamsField req;
        std::memset(&req, 0, sizeof(req));
        std::string broker, user;
        if (IQryDataCenter* dc = m_RefPlatFormService.GetQryDataCenter()) dc->GetLoginBrokerUser(broker, user);
        QryCopyField(req.BrokerID, broker.c_str(), 10);
        QryCopyField(req.InvestorID, user.c_str(), 12);
        result = m_Wrappers.ReqQryBrokerTradingParams(&req, id);
        // GBK of "CQryQueue::SendQryCmd : (查询经纪公司交易参数)ReqQryBrokerTradingParams : BrokerID=%s InvestorID=%s "
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBE\xAD\xBC\xCD\xB9\xAB\xCB\xBE\xBD\xBB\xD2\xD7\xB2\xCE\xCA\xFD)ReqQryBrokerTradingParams : BrokerID=%s InvestorID=%s "
               "Rlt=%d",
               req.BrokerID, req.InvestorID, result);
        return true;
    }
    case QryID_ReqQryInstrumentCommissionRate:
    case QryID_ReqQryInstrumentMarginRate:
        // RateSend gets the kind because both rate queries share this path. It returns past
        // LogResult, which has no case for them.
        RateSend(head.CMDID, payload, id, result);
        return true;
    case QryID_ReqQryProduct:
        result = m_Wrappers.ReqQryProduct(reinterpret_cast<CThostFtdcQryProductField*>(payload), id);
        break;
    case QryID_ReqQryInstrument:
        result = m_Wrappers.ReqQryInstrument(reinterpret_cast<CThostFtdcQryInstrumentField*>(payload), id);
        break;
    case QryID_ReqQryTradingAccount:
        result = m_Wrappers.ReqQryTradingAccount(reinterpret_cast<CThostFtdcQryTradingAccountField*>(payload), id);
        break;
    case QryID_ReqQryTrade:
        result = m_Wrappers.ReqQryTrade(reinterpret_cast<CThostFtdcQryTradeField*>(payload), id);
        break;
    case QryID_ReqQryOrder:
        result = m_Wrappers.ReqQryOrder(reinterpret_cast<CThostFtdcQryOrderField*>(payload), id);
        break;
    case QryID_ReqQryInvestorPositionDetail:
        result = m_Wrappers.ReqQryInvestorPositionDetail(
            reinterpret_cast<CThostFtdcQryInvestorPositionDetailField*>(payload), id);
        break;
    case QryID_ReqQryInvestorPosition:
        result = m_Wrappers.ReqQryInvestorPosition(reinterpret_cast<CThostFtdcQryInvestorPositionField*>(payload), id);
        break;
    case QryID_ReqQrySettlementInfo:
        result = m_Wrappers.ReqQrySettlementInfo(reinterpret_cast<CThostFtdcQrySettlementInfoField*>(payload), id);
        break;
    case QryID_ReqQryDepthMarketData:
        result = m_Wrappers.ReqQryDepthMarketData(reinterpret_cast<CThostFtdcQryDepthMarketDataField*>(payload), id);
        break;
    case QryID_ReqQryInvestorPositionCombineDetail:
        result = m_Wrappers.ReqQryInvestorPositionCombineDetail(
            reinterpret_cast<CThostFtdcQryInvestorPositionCombineDetailField*>(payload), id);
        break;
    case QryID_ReqQryNotice:
        result = m_Wrappers.ReqQryNotice(reinterpret_cast<CThostFtdcQryNoticeField*>(payload), id);
        break;
    case QryID_ReqQrySettlementInfoConfirm:
        result = m_Wrappers.ReqQrySettlementInfoConfirm(
            reinterpret_cast<CThostFtdcQrySettlementInfoConfirmField*>(payload), id);
        break;
    case QryID_ReqQryTransferBank:
        result = m_Wrappers.ReqQryTransferBank(reinterpret_cast<CThostFtdcQryTransferBankField*>(payload), id);
        break;
    case QryID_ReqQryTransferSerial:
        result = m_Wrappers.ReqQryTransferSerial(reinterpret_cast<CThostFtdcQryTransferSerialField*>(payload), id);
        break;
    case QryID_ReqQryContractBank:
        result = m_Wrappers.ReqQryContractBank(reinterpret_cast<CThostFtdcQryContractBankField*>(payload), id);
        break;
    case QryID_ReqQryAccountregister:
        result = m_Wrappers.ReqQryAccountregister(reinterpret_cast<CThostFtdcQryAccountregisterField*>(payload), id);
        break;
    case QryID_ReqQryParkedOrder:
        result = m_Wrappers.ReqQryParkedOrder(reinterpret_cast<CThostFtdcQryParkedOrderField*>(payload), id);
        break;
    case QryID_ReqQryParkedOrderAction:
        result =
            m_Wrappers.ReqQryParkedOrderAction(reinterpret_cast<CThostFtdcQryParkedOrderActionField*>(payload), id);
        break;
    case QryID_ReqQueryBankAccountMoneyByFuture:
        result = m_Wrappers.ReqQueryBankAccountMoneyByFuture(reinterpret_cast<CThostFtdcReqQueryAccountField*>(payload),
                                                             id);
        break;
    case QryID_ReqQryExchangeRate:
        result = m_Wrappers.ReqQryExchangeRate(reinterpret_cast<CThostFtdcQryExchangeRateField*>(payload), id);
        break;
    case QryID_ReqQryExecOrder:
        result = m_Wrappers.ReqQryExecOrder(reinterpret_cast<CThostFtdcQryExecOrderField*>(payload), id);
        break;
    case QryID_ReqQueryMaxOrderVolume:
        result = m_Wrappers.ReqQueryMaxOrderVolume(reinterpret_cast<CThostFtdcQueryMaxOrderVolumeField*>(payload), id);
        break;
    case QryID_ReqQryCFMMCTradingAccountKey:
        // The package is queued and logged under the key's name but sent through the token
        // wrapper.
        result = m_Wrappers.ReqQueryCFMMCTradingAccountToken(
            reinterpret_cast<CThostFtdcQryCFMMCTradingAccountKeyField*>(payload), id);
        break;
    case QryID_ReqQryTradingCode:
        result = m_Wrappers.ReqQryTradingCode(reinterpret_cast<CThostFtdcQryTradingCodeField*>(payload), id);
        break;
    case QryID_ReqQryTradingNotice:
        result = m_Wrappers.ReqQryTradingNotice(reinterpret_cast<CThostFtdcQryTradingNoticeField*>(payload), id);
        break;
    // SendQryCmd turns this into result -998. The cases above cover the kinds 1001 to 1028, so it
    // is reached only by a number outside them.
    default:
        return false;
    }
    LogResult(head, payload, result);
    return true;
}

// Writes one line per sent query with the wrapper's result, 0 for an accepted one. Broker
// parameter queries log for themselves in SendByKind, because their ids are not in the payload.
void CQryQueue::LogResult(const PackageHead& head, const uint8_t* payload, int result) {
    if (!PlatformCfg::Log::QryQueue) return;
    // Only the product and instrument cases print this: their records begin with the id, so the
    // payload can be read as a string from its first byte.
    const char* text = reinterpret_cast<const char*>(payload);
    switch (head.CMDID) {
    case QryID_ReqQryProduct:
        // GBK of "CQryQueue::SendQryCmd : (查询品种信息)ReqQryProduct : ProductID=%s Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xC6\xB7\xD6\xD6\xD0\xC5\xCF\xA2)ReqQryProduct : ProductID=%s Rlt=%d", text, result);
        break;
    case QryID_ReqQryInstrument:
        // GBK of "CQryQueue::SendQryCmd : (查询合约信息)ReqQryInstrument : InstrumentID=%s Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC\xD0\xC5\xCF\xA2)ReqQryInstrument : InstrumentID=%s Rlt=%d", text, result);
        break;
    case QryID_ReqQryTradingAccount:
        // GBK of "CQryQueue::SendQryCmd : (查询资金信息)ReqQryTradingAccount Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD7\xCA\xBD\xF0\xD0\xC5\xCF\xA2)ReqQryTradingAccount Rlt=%d", result);
        break;
    case QryID_ReqQryTrade:
        // GBK of "CQryQueue::SendQryCmd : (查询成交信息)ReqQryTrade Rlt=%d "
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xB3\xC9\xBD\xBB\xD0\xC5\xCF\xA2)ReqQryTrade Rlt=%d ", result);
        break;
    case QryID_ReqQryOrder:
        // GBK of "CQryQueue::SendQryCmd : (查询报单信息)QryID_ReqQryOrder Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xB1\xA8\xB5\xA5\xD0\xC5\xCF\xA2)QryID_ReqQryOrder Rlt=%d", result);
        break;
    case QryID_ReqQryInvestorPositionDetail:
        // GBK of "CQryQueue::SendQryCmd : (查询持仓明细)ReqQryInvestorPositionDetail Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8)ReqQryInvestorPositionDetail Rlt=%d", result);
        break;
    case QryID_ReqQryInvestorPosition:
        // GBK of "CQryQueue::SendQryCmd : (查询持仓汇总)ReqQryInvestorPosition Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xB3\xD6\xB2\xD6\xBB\xE3\xD7\xDC)ReqQryInvestorPosition Rlt=%d", result);
        break;
    case QryID_ReqQrySettlementInfo:
        // GBK of "CQryQueue::SendQryCmd : (查询投资者结算结果)ReqQrySettlementInfo Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xBD\xE1\xCB\xE3\xBD\xE1\xB9\xFB)ReqQrySettlementInfo Rlt=%d", result);
        break;
    case QryID_ReqQryDepthMarketData:
        // GBK of "CQryQueue::SendQryCmd : (查询行情)ReqQryDepthMarketData Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD0\xD0\xC7\xE9)ReqQryDepthMarketData Rlt=%d", result);
        break;
    case QryID_ReqQryInvestorPositionCombineDetail:
        // GBK of "CQryQueue::SendQryCmd : (查询投资者持仓明细(组合))ReqQryInvestorPositionCombineDetail Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8(\xD7\xE9\xBA\xCF))ReqQryInvestorPositionCombineDetail Rlt=%d", result);
        break;
    case QryID_ReqQryNotice:
        // GBK of "CQryQueue::SendQryCmd : (查询客户通知)ReqQryNotice Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBF\xCD\xBB\xA7\xCD\xA8\xD6\xAA)ReqQryNotice Rlt=%d", result);
        break;
    case QryID_ReqQrySettlementInfoConfirm:
        // GBK of "CQryQueue::SendQryCmd : (查询结算信息确认)ReqQrySettlementInfoConfirm Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBD\xE1\xCB\xE3\xD0\xC5\xCF\xA2\xC8\xB7\xC8\xCF)ReqQrySettlementInfoConfirm Rlt=%d", result);
        break;
    case QryID_ReqQryTransferBank:
        // GBK of "CQryQueue::SendQryCmd : (查询转帐银行)ReqQryTransferBank Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD7\xAA\xD5\xCA\xD2\xF8\xD0\xD0)ReqQryTransferBank Rlt=%d", result);
        break;
    case QryID_ReqQryTransferSerial:
        // GBK of "CQryQueue::SendQryCmd : (查询转帐流水)ReqQryTransferSerial Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD7\xAA\xD5\xCA\xC1\xF7\xCB\xAE)ReqQryTransferSerial Rlt=%d", result);
        break;
    case QryID_ReqQryContractBank:
        // GBK of "CQryQueue::SendQryCmd : (查询签约银行)ReqQryContractBank Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xC7\xA9\xD4\xBC\xD2\xF8\xD0\xD0)ReqQryContractBank Rlt=%d", result);
        break;
    case QryID_ReqQryAccountregister:
        // GBK of "CQryQueue::SendQryCmd : (查询银期签约关系)ReqQryAccountregister Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD2\xF8\xC6\xDA\xC7\xA9\xD4\xBC\xB9\xD8\xCF\xB5)ReqQryAccountregister Rlt=%d", result);
        break;
    case QryID_ReqQryParkedOrder:
        // GBK of "CQryQueue::SendQryCmd : (查询预埋单)ReqQryParkedOrder Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD4\xA4\xC2\xF1\xB5\xA5)ReqQryParkedOrder Rlt=%d", result);
        break;
    case QryID_ReqQryParkedOrderAction:
        // GBK of "CQryQueue::SendQryCmd : (查询预埋撤单)ReqQryParkedOrderAction Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD4\xA4\xC2\xF1\xB3\xB7\xB5\xA5)ReqQryParkedOrderAction Rlt=%d", result);
        break;
    case QryID_ReqQueryBankAccountMoneyByFuture:
        // GBK of "CQryQueue::SendQryCmd : (查询银行余额)ReqQueryBankAccountMoneyByFuture Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD2\xF8\xD0\xD0\xD3\xE0\xB6\xEE)ReqQueryBankAccountMoneyByFuture Rlt=%d", result);
        break;
    case QryID_ReqQryExchangeRate:
        // GBK of "CQryQueue::SendQryCmd : (查询汇率)ReqQryExchangeRate Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBB\xE3\xC2\xCA)ReqQryExchangeRate Rlt=%d", result);
        break;
    case QryID_ReqQryExecOrder:
        // GBK of "CQryQueue::SendQryCmd : (查询执行宣告)ReqQryExecOrder Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD6\xB4\xD0\xD0\xD0\xFB\xB8\xE6)ReqQryExecOrder Rlt=%d", result);
        break;
    case QryID_ReqQueryMaxOrderVolume:
        // GBK of "CQryQueue::SendQryCmd : (查询最大报单数量)ReqQueryMaxOrderVolume Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xD7\xEE\xB4\xF3\xB1\xA8\xB5\xA5\xCA\xFD\xC1\xBF)ReqQueryMaxOrderVolume Rlt=%d", result);
        break;
    case QryID_ReqQryCFMMCTradingAccountKey:
        // GBK of "CQryQueue::SendQryCmd : (查询保证金监管系统经纪公司资金账户密钥)ReqQryCFMMCTradingAccountKey Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xB1\xA3\xD6\xA4\xBD\xF0\xBC\xE0\xB9\xDC\xCF\xB5\xCD\xB3\xBE\xAD\xBC\xCD\xB9\xAB\xCB\xBE\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xC3\xDC\xD4\xBF)ReqQryCFMMCTradingAccountKey Rlt=%d",
               result);
        break;
    case QryID_ReqQryTradingCode:
        // GBK of "CQryQueue::SendQryCmd : (查询交易编码)ReqQryTradingCode Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xB1\xE0\xC2\xEB)ReqQryTradingCode Rlt=%d", result);
        break;
    case QryID_ReqQryTradingNotice:
        // GBK of "CQryQueue::SendQryCmd : (查询交易通知)ReqQryTradingNotice : Rlt=%d"
        QQ_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xCD\xA8\xD6\xAA)ReqQryTradingNotice : Rlt=%d", result);
        break;
    default:
        break;
    }
}

// Cancels waiting queries by kind; flags is a sum of QryClear_* bits. For example 18 = 2 + 16
// removes the trade and the position queries. Rate queries have no bit, and m_Rate is left alone.
void CQryQueue::ClearReqInQryQueue(int flags) {
    QQ_LOG("CQryQueue::ClearReqInQryQueue(%d)", flags);
    if (!m_Main) return;
    static const struct {
        int bit;
        int32_t kind;
    } kBits[] = {
        {QryClear_TradingAccount, QryID_ReqQryTradingAccount},
        {QryClear_Trade, QryID_ReqQryTrade},
        {QryClear_Order, QryID_ReqQryOrder},
        {QryClear_PositionDetail, QryID_ReqQryInvestorPositionDetail},
        {QryClear_Position, QryID_ReqQryInvestorPosition},
        {QryClear_PositionCombineDetail, QryID_ReqQryInvestorPositionCombineDetail},
    };
    for (const auto& b : kBits) {
        if (!(flags & b.bit)) continue;
        // The kind is removed from the retry and in-flight caches too. Otherwise a query already
        // sent and then refused with error 90 would be queued again after its cancellation. A
        // query that has left cannot be recalled; its answer still arrives.
        m_Main->ClearCmd(b.kind);
        if (m_Retry) m_Retry->ClearCmd(b.kind);
        if (m_InFlight) m_InFlight->ClearCmd(b.kind);
    }
}

// Speaks of the main cache only: a retry, a queued rate query or an outstanding answer does not
// make it false.
bool CQryQueue::IsQryQueueEmpty() { return !m_Main || m_Main->IsEmpty(); }

// Common path of the ReqQry* methods. The result says only whether the query was queued; the
// outcome of the send shows later in the log and the callbacks. A null record is refused with
// kNoQueue unless the kind carries no payload.
int CQryQueue::Enqueue(CPackageCache* queue, int32_t kind, const void* rec, size_t recSize, int nRequestID) {
    const int32_t len = GetQryKindLen(kind);
    if (!queue || (len > 0 && !rec)) return kNoQueue;
    // Must be at least as long as the largest entry of kKindLen, now 688 for the bank balance
    // query; a longer kind needs a larger buffer here.
    uint8_t payload[688];  // the longest kind
    std::memset(payload, 0, sizeof(payload));
    // Copies the shorter of record and kind length. A shorter record is padded with the zeros set
    // above; of a longer one only the first len bytes travel, so the package always has the length
    // Admit expects.
    if (len > 0) std::memcpy(payload, rec, std::min<size_t>(recSize, static_cast<size_t>(len)));
    if (!queue->AddPackage(kind, 0, 0, nRequestID, len, payload)) return kQueueFull;
    // Comes after the package is in the cache, so the woken thread finds it. After a failed add
    // nobody is woken.
    Wake();
    return kQueued;
}

// The one request without a record: its length is 0, so Enqueue accepts the null pointer, and
// SendByKind fills in the ids.
int CQryQueue::ReqQryBrokerTradingParams(int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryBrokerTradingParams");
    return Enqueue(m_Main, QryID_ReqQryBrokerTradingParams, nullptr, 0, nRequestID);
}

// A null p is allowed up to Enqueue, which refuses it: the log line tests it, and sizeof(*p) takes
// the size from the type without reading through the pointer. The other methods with a record work
// the same way.
int CQryQueue::ReqQryProduct(const CThostFtdcQryProductField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryProduct:ProductID=%s", p ? p->ProductID : "");
    return Enqueue(m_Main, QryID_ReqQryProduct, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryInstrument(const CThostFtdcQryInstrumentField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryInstrument:InstrumentID=%s", p ? p->InstrumentID : "");
    return Enqueue(m_Main, QryID_ReqQryInstrument, p, sizeof(*p), nRequestID);
}

// Can be cancelled while it waits, with bit 1 of ClearReqInQryQueue.
int CQryQueue::ReqQryTradingAccount(const CThostFtdcQryTradingAccountField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryTradingAccount");
    return Enqueue(m_Main, QryID_ReqQryTradingAccount, p, sizeof(*p), nRequestID);
}

// Cancelled by bit 2 of ClearReqInQryQueue.
int CQryQueue::ReqQryTrade(const CThostFtdcQryTradeField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryTrade");
    return Enqueue(m_Main, QryID_ReqQryTrade, p, sizeof(*p), nRequestID);
}

// Cancelled by bit 4 of ClearReqInQryQueue.
int CQryQueue::ReqQryOrder(const CThostFtdcQryOrderField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryOrder");
    return Enqueue(m_Main, QryID_ReqQryOrder, p, sizeof(*p), nRequestID);
}

// Cancelled by bit 8; the summed positions have a bit of their own, so clearing both takes 8 + 16
// = 24.
int CQryQueue::ReqQryInvestorPositionDetail(const CThostFtdcQryInvestorPositionDetailField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryInvestorPositionDetail");
    return Enqueue(m_Main, QryID_ReqQryInvestorPositionDetail, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryInvestorPosition(const CThostFtdcQryInvestorPositionField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryInvestorPosition");
    return Enqueue(m_Main, QryID_ReqQryInvestorPosition, p, sizeof(*p), nRequestID);
}

// Goes to m_Rate, not m_Main: it is sent only when the retry and main caches are empty and the
// initial query has succeeded, and AdmitRate can drop it before that.
int CQryQueue::ReqQryInstrumentCommissionRate(const CThostFtdcQryInstrumentCommissionRateField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryInstrumentCommissionRate : InstrumentID=%s", p ? p->InstrumentID : "");
    return Enqueue(m_Rate, QryID_ReqQryInstrumentCommissionRate, p, sizeof(*p), nRequestID);
}

// Shares m_Rate with the commission queries and so has the same low priority; IsQryQueueEmpty does
// not count it.
int CQryQueue::ReqQryInstrumentMarginRate(const CThostFtdcQryInstrumentMarginRateField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryInstrumentMarginRate : InstrumentID=%s", p ? p->InstrumentID : "");
    return Enqueue(m_Rate, QryID_ReqQryInstrumentMarginRate, p, sizeof(*p), nRequestID);
}

// Has no cancel bit: once queued in m_Main it stays there until it is sent or fails Admit.
int CQryQueue::ReqQrySettlementInfo(const CThostFtdcQrySettlementInfoField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQrySettlementInfo");
    return Enqueue(m_Main, QryID_ReqQrySettlementInfo, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryDepthMarketData(const CThostFtdcQryDepthMarketDataField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryDepthMarketData");
    return Enqueue(m_Main, QryID_ReqQryDepthMarketData, p, sizeof(*p), nRequestID);
}

// Cancelled by bit 32, separately from the plain position details under bit 8.
int CQryQueue::ReqQryInvestorPositionCombineDetail(const CThostFtdcQryInvestorPositionCombineDetailField* p,
                                                   int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryInvestorPositionCombineDetail");
    return Enqueue(m_Main, QryID_ReqQryInvestorPositionCombineDetail, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryNotice(const CThostFtdcQryNoticeField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryNotice");
    return Enqueue(m_Main, QryID_ReqQryNotice, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQrySettlementInfoConfirm(const CThostFtdcQrySettlementInfoConfirmField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQrySettlementInfoConfirm");
    return Enqueue(m_Main, QryID_ReqQrySettlementInfoConfirm, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryTransferBank(const CThostFtdcQryTransferBankField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryTransferBank");
    return Enqueue(m_Main, QryID_ReqQryTransferBank, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryTransferSerial(const CThostFtdcQryTransferSerialField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryTransferSerial");
    return Enqueue(m_Main, QryID_ReqQryTransferSerial, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryContractBank(const CThostFtdcQryContractBankField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryContractBank");
    return Enqueue(m_Main, QryID_ReqQryContractBank, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryAccountregister(const CThostFtdcQryAccountregisterField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryAccountregister");
    return Enqueue(m_Main, QryID_ReqQryAccountregister, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryParkedOrder(const CThostFtdcQryParkedOrderField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryParkedOrder");
    return Enqueue(m_Main, QryID_ReqQryParkedOrder, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryParkedOrderAction(const CThostFtdcQryParkedOrderActionField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryParkedOrderAction");
    return Enqueue(m_Main, QryID_ReqQryParkedOrderAction, p, sizeof(*p), nRequestID);
}

// The longest payload, 688 bytes; it sets the size of the buffer in Enqueue.
int CQryQueue::ReqQueryBankAccountMoneyByFuture(const CThostFtdcReqQueryAccountField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQueryBankAccountMoneyByFuture");
    return Enqueue(m_Main, QryID_ReqQueryBankAccountMoneyByFuture, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryExchangeRate(const CThostFtdcQryExchangeRateField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryExchangeRate");
    return Enqueue(m_Main, QryID_ReqQryExchangeRate, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryExecOrder(const CThostFtdcQryExecOrderField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryExecOrder");
    return Enqueue(m_Main, QryID_ReqQryExecOrder, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQueryMaxOrderVolume(const CThostFtdcQueryMaxOrderVolumeField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQueryMaxOrderVolume");
    return Enqueue(m_Main, QryID_ReqQueryMaxOrderVolume, p, sizeof(*p), nRequestID);
}

// The record is queued under the key's kind with 24 bytes; SendByKind chooses the wrapper for it.
int CQryQueue::ReqQryCFMMCTradingAccountKey(const CThostFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryCFMMCTradingAccountKey");
    return Enqueue(m_Main, QryID_ReqQryCFMMCTradingAccountKey, p, sizeof(*p), nRequestID);
}

int CQryQueue::ReqQryTradingCode(const CThostFtdcQryTradingCodeField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryTradingCode");
    return Enqueue(m_Main, QryID_ReqQryTradingCode, p, sizeof(*p), nRequestID);
}

// Its kind is QryID_Last, the upper bound of GetQryKindLen. A kind added after it must move that
// bound and extend the length table, or Admit drops its packages.
int CQryQueue::ReqQryTradingNotice(const CThostFtdcQryTradingNoticeField* p, int nRequestID) {
    QQ_LOG("CQryQueue::ReqQryTradingNotice");
    return Enqueue(m_Main, QryID_ReqQryTradingNotice, p, sizeof(*p), nRequestID);
}
