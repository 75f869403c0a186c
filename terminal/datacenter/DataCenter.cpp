/*
 * Feeds the business packages of one account from its package cache to the account's stores and
 * then to the subscribers of each package's id, on one work thread. Start creates that thread,
 * whose loop calls ProcessOnePackage and sleeps in WaitForWork when nothing was taken; Stop raises
 * a flag, wakes the sleep and joins. A package is peeked into a reused buffer, recorded if asked,
 * dispatched and only then deleted from the cache. With playback on, PlaybackPass sends recorded
 * packages through the same DispatchPackage. Subscriptions and the account text have a lock each,
 * as other threads may change them.
 */
#include "terminal/datacenter/DataCenter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "platform/win/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/datacenter/BusinessRecorder.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PackageArrival.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PackageCache.h"
#include "terminal/util/WriteLog.h"

namespace {

// The log texts below are GBK bytes in hex escapes. A literal is split before a letter such as the
// D of DataCenter because a hex escape takes in every hex digit that follows it.
const char kFile[] = "DataCenter";
const char kCategory[] = "CDataCenter";

// "[%s][%d]:CDataCenterWorkThread DeleteCurPackage(长度不够):OriGetOff=%d NewGetOff=%d, (package CMDID=%d DataLen=%d)"
const char kLogDropShort[] = "[%s][%d]:CDataCenterWorkThread DeleteCurPackage(\xB3\xA4\xB6\xC8\xB2\xBB\xB9\xBB):OriGetOff=%d NewGetOff=%d, (package CMDID=%d DataLen=%d)";
// "[%s][%d]:CDataCenterWorkThread DeleteCurPackage(长度超限):OriGetOff=%d NewGetOff=%d, (package CMDID=%d DataLen=%d)"
const char kLogDropOversized[] = "[%s][%d]:CDataCenterWorkThread DeleteCurPackage(\xB3\xA4\xB6\xC8\xB3\xAC\xCF\xDE):OriGetOff=%d NewGetOff=%d, (package CMDID=%d DataLen=%d)";
// "[%s][%d]:Start:创建DataCenter的内部工作线程成功"
const char kLogThreadCreated[] = "[%s][%d]:Start:\xB4\xB4\xBD\xA8" "DataCenter\xB5\xC4\xC4\xDA\xB2\xBF\xB9\xA4\xD7\xF7\xCF\xDF\xB3\xCC\xB3\xC9\xB9\xA6";
// "[%s][%d]:Start:创建DataCenter的内部工作线程失败"
const char kLogThreadCreateFailed[] = "[%s][%d]:Start:\xB4\xB4\xBD\xA8" "DataCenter\xB5\xC4\xC4\xDA\xB2\xBF\xB9\xA4\xD7\xF7\xCF\xDF\xB3\xCC\xCA\xA7\xB0\xDC";
// "[%s][%d]:Start:运行DataCenter的内部工作线程失败!"
const char kLogThreadRunFailed[] = "[%s][%d]:Start:\xD4\xCB\xD0\xD0" "DataCenter\xB5\xC4\xC4\xDA\xB2\xBF\xB9\xA4\xD7\xF7\xCF\xDF\xB3\xCC\xCA\xA7\xB0\xDC!";
// "[%s][%d]:Start:运行DataCenter的内部工作线程成功!"
const char kLogThreadRunning[] = "[%s][%d]:Start:\xD4\xCB\xD0\xD0" "DataCenter\xB5\xC4\xC4\xDA\xB2\xBF\xB9\xA4\xD7\xF7\xCF\xDF\xB3\xCC\xB3\xC9\xB9\xA6!";
// "[%s][%d]:Stop:关闭DataCenter的内部工作线程"
const char kLogThreadStopping[] = "[%s][%d]:Stop:\xB9\xD8\xB1\xD5" "DataCenter\xB5\xC4\xC4\xDA\xB2\xBF\xB9\xA4\xD7\xF7\xCF\xDF\xB3\xCC";
// "[%s][%d]:CDataCenter::~CDataCenter(析构CDataCenter对象)"
const char kLogDestroyed[] = "[%s][%d]:CDataCenter::~CDataCenter(\xCE\xF6\xB9\xB9" "CDataCenter\xB6\xD4\xCF\xF3)";
// "初始化查询开始"
const char kInitQryStartText[] = "\xB3\xF5\xCA\xBC\xBB\xAF\xB2\xE9\xD1\xAF\xBF\xAA\xCA\xBC";

// InstrumentID of the quote record in a BID 10 package (record at 16, TradingDay char[9] first).
constexpr int32_t kQuotInstrumentIDOffset = 16 + 9;

}  // namespace

// ---------------------------------------------------------------------------
// Work thread.

CDataCenterWorkThread::~CDataCenterWorkThread() {
    // After CDataCenter::Stop the thread is already joined, and after a failed Run it never
    // started; in both cases Join returns at once here.
    RequestStop();
    Join();
}

// The stop flag is never cleared, so one object serves for one run of the loop; CDataCenter::Start
// makes a new object each time.
bool CDataCenterWorkThread::Run() {
    if (m_Started) return true;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, kStackSize);
    m_Started = pthread_create(&m_Thread, &attr, &CDataCenterWorkThread::ThreadEntry, this) == 0;
    pthread_attr_destroy(&attr);
    return m_Started;
}

// Clearing m_Started keeps a second call from joining the same thread twice, which pthreads leaves
// undefined. Not to be called from the work thread itself.
void CDataCenterWorkThread::Join() {
    if (!m_Started) return;
    pthread_join(m_Thread, nullptr);
    m_Started = false;
}

void* CDataCenterWorkThread::ThreadEntry(void* self) {
    static_cast<CDataCenterWorkThread*>(self)->Entry();
    return nullptr;
}

void CDataCenterWorkThread::Entry() {
    if (PlatformCfg::LogThreadID)
        CFileOpr::GetInstance()->FormatLog("threadid", "TID:\t%8u\tCDataCenterWorkThread::Entry",
                                           qm::GetCurrentThreadId());
    char text[64];
    std::snprintf(text, sizeof text, "CDataCenter::ThreadId=%u\n", qm::GetCurrentThreadId());
    OutputDebugString(text);
    // The flag is tested between passes, so a package in hand is finished first and whatever is
    // still in the cache stays there. As long as packages are taken the loop does not sleep.
    while (!TestDestroy()) {
        if (!m_Owner.ProcessOnePackage()) m_Owner.WaitForWork([this] { return TestDestroy(); });
    }
}

// ---------------------------------------------------------------------------
// Data center.

CDataCenter::CDataCenter(CPackageCache* cache, int32_t accountIndex, int32_t maxServices)
    : m_pPackageCache(cache),
      m_pWriteLog(new (std::nothrow) CWriteLog()),
      m_AccountIndex(accountIndex),
      m_MaxServices(maxServices),
      m_bSaveBusinessData(PlatformCfg::SaveBusinessData),
      m_bPlayBusinessData(PlatformCfg::PlayBusinessData),
      m_pPlayback(new CBusinessPlayback(CBusinessRecorder::GetInstance())),
      m_PackageBuffer(kPackageBufferSize) {}

CDataCenter::~CDataCenter() {
    // The thread uses the log and the other members, so it has to be gone before any of them is
    // released.
    Stop();
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogDestroyed, kFile, __LINE__);
    delete m_pWriteLog;
}

int CDataCenter::Start() {
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, "[%s][%d]:Start", kFile, __LINE__);
    if (m_pWorkThread) return 0;
    // The pointer is set before Run because the new thread reads it in its playback steps to test
    // for a stop.
    m_pWorkThread = new (std::nothrow) CDataCenterWorkThread(*this);
    if (!m_pWorkThread) {
        CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogThreadCreateFailed, kFile, __LINE__);
        CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogThreadRunFailed, kFile, __LINE__);
        return -1;
    }
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogThreadCreated, kFile, __LINE__);
    if (!m_pWorkThread->Run()) {
        CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogThreadRunFailed, kFile, __LINE__);
        // Back to null, so that a later Start tries again instead of reporting a running thread.
        delete m_pWorkThread;
        m_pWorkThread = nullptr;
        return -1;
    }
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogThreadRunning, kFile, __LINE__);
    return 0;
}

int CDataCenter::Stop() {
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, "[%s][%d]:Stop", kFile, __LINE__);
    if (m_pWorkThread) {
        CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogThreadStopping, kFile, __LINE__);
        // The flag goes up before the Notify: a thread woken first would find no stop, sleep again
        // and leave Join waiting. The object is deleted only after Join, as the loop still reads
        // it. A subscriber callback must not call Stop, since the work thread would then join
        // itself.
        m_pWorkThread->RequestStop();
        PackageArrival::Notify(m_pPackageCache);
        m_pWorkThread->Join();
        delete m_pWorkThread;
        m_pWorkThread = nullptr;
    }
    return 0;
}

namespace {

// Replayed packages go through the ordinary dispatch; nothing of the trade or login state is
// taken from a file.
class CPlaybackDispatch : public IBusinessPlaybackSink {
public:
    explicit CPlaybackDispatch(CDataCenter& dc) : m_DC(dc) {}
    // This path bypasses ProcessOnePackage, so a replayed package is not recorded again and a
    // replayed settlement confirmation does not set the confirmed flag. The dispatch result is
    // dropped: a package the stores refuse does not end the replay.
    void OnPlaybackPackage(const BusinessRecordEntry&, char* package, int32_t len) override {
        m_DC.DispatchPackage(package, len);
    }

private:
    CDataCenter& m_DC;
};

}  // namespace

int64_t CDataCenter::PlaybackWaitMs() const {
    if (!m_bPlayBusinessData || m_pPlayback->IsDone()) return -1;
    // Before the start is stamped, 0 lets PlaybackPass run and stamp it as soon as the initial
    // query has started.
    if (m_PlaybackStartMs < 0) return m_bInitQryStart ? 0 : -1;
    // The later of the two times counts. With a start at 10000 the first step is due at 13000, so
    // at 12400 the answer is 600; a query-end pause set at 13050 moves the next step to 15050.
    const int64_t due = std::max(m_PlaybackStartMs + kPlaybackDelayMs, m_PlaybackDueMs);
    return std::max<int64_t>(0, due - qm::SteadyMs());
}

void CDataCenter::PlaybackPass() {
    if (m_PlaybackStartMs < 0) {
        if (!m_bInitQryStart) return;
        // Stamped once. From here on the start flag is not consulted, so the end of the initial
        // query, which clears it, does not halt the playback.
        m_PlaybackStartMs = qm::SteadyMs();
    }
    if (PlaybackWaitMs() != 0) return;
    const std::shared_ptr<IPlaybackWindows> windows = ReadyPlaybackWindows();
    // Null windows can mean either no factory or a stop during the wait. This test tells them
    // apart, so that no replay begins after a stop was asked.
    if (m_pWorkThread && m_pWorkThread->TestDestroy()) return;
    CPlaybackDispatch sink(*this);
    // Both due times are taken after Replay returns, so time spent in the callbacks does not
    // shorten the retry delay or the pause.
    if (m_pPlayback->Replay(GetAccount(), sink, windows.get()) < 0)
        m_PlaybackDueMs = qm::SteadyMs() + kPlaybackRetryMs;
    else if (m_pPlayback->IsPaused())
        m_PlaybackDueMs = qm::SteadyMs() + CBusinessPlayback::kQueryEndPauseMs;
}

std::shared_ptr<IPlaybackWindows> CDataCenter::ReadyPlaybackWindows() {
    CBusinessRecorder& recorder = CBusinessRecorder::GetInstance();
    // The windows are made on the GUI thread; a stop (which the GUI thread may be waiting for)
    // ends the wait. Windows destroyed meanwhile are made again.
    for (;;) {
        std::shared_ptr<IPlaybackWindows> windows;
        {
            // The lock covers one look at the windows and is released before the sleep, as the
            // recorder is shared by every data center. The shared pointer keeps the windows alive
            // once the lock is gone.
            CCritSecGuard guard(recorder.GetLock());
            windows = recorder.GetPlaybackWindows();
            if (!windows) return nullptr;
            if (windows->IsReady()) {
                recorder.ListOnce(*windows);
                return windows;
            }
        }
        // A Notify of the cache does not end the sleep below, so the stop flag is polled, about
        // every 10 ms.
        if (m_pWorkThread && m_pWorkThread->TestDestroy()) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CDataCenter::WaitForWork(const std::function<bool()>& stopRequested) {
    const int64_t playbackMs = PlaybackWaitMs();
    if (playbackMs == 0) return;
    // The condition computes the playback time afresh, so an initial query that starts during the
    // sleep ends it even if no step was pending before. A pending wait is at most 3000 ms and fits
    // the cast.
    PackageArrival::WaitForPackage(m_pPackageCache, static_cast<int32_t>(playbackMs),
                                   [&] { return stopRequested() || PlaybackWaitMs() == 0; });
}

bool CDataCenter::ProcessOnePackage() {
    // Runs even when the cache is empty. The return value speaks only of the cache, not of
    // replayed packages.
    if (m_bPlayBusinessData) PlaybackPass();
    CPackageCache* cache = m_pPackageCache;
    if (!cache || cache->IsEmpty()) return false;

    char* data = m_PackageBuffer.data();
    PackageHead head;
    std::memset(&head, 0, sizeof head);
    int32_t getOff = 0;
    int32_t oriGetOff = 0, newGetOff = 0;
    // Peeking leaves the package in the cache; each path below that takes it must call
    // DeleteCurPackage, or the next pass meets the same package again.
    if (!cache->PeekPackage(&head, data, kPackageBufferSize, &getOff)) {
        // A package larger than the buffer: drop it rather than stall behind it.
        if (head.Magic == CPackageCache::HeadMagic && head.DataLen > kPackageBufferSize) {
            cache->DeleteCurPackage(&oriGetOff, &newGetOff);
            CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogDropOversized, kFile, __LINE__, oriGetOff,
                                newGetOff, head.CMDID, head.DataLen);
            return true;
        }
        // Any other failed peek takes nothing, and the loop goes to its sleep.
        return false;
    }
    // The buffer is reused, so reading the business head of a shorter package would pick up bytes
    // of an earlier one.
    if (head.DataLen < kBusinessHeadSize) {
        cache->DeleteCurPackage(&oriGetOff, &newGetOff);
        CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, kLogDropShort, kFile, __LINE__, oriGetOff, newGetOff,
                            head.CMDID, head.DataLen);
        return true;
    }

    const auto* business = reinterpret_cast<const BusinessHead*>(data);
    // Copied out now because the stores and callbacks get the buffer writable, and the log line
    // after the dispatch still needs both values.
    const int32_t bid = business->BID;
    const int32_t size = business->Size;
    if (bid == BID_RspQrySettlementInfoConfirm) {
        // The time is stored before the flag is released, so a reader that sees the flag also sees
        // a time. This happens for live answers even while a playback keeps them from being
        // dispatched.
        m_SettlementConfirmTime.store(qm::WallSeconds(), std::memory_order_relaxed);
        m_bSettlementConfirmed.store(true, std::memory_order_release);
    }
    // Recorded before the dispatch, which lets the stores fill in fields and stamps the account
    // index. A failed recording does not hold up the package.
    if (m_bSaveBusinessData) CBusinessRecorder::GetInstance().Record(data, head.DataLen, GetAccount());
    // While a recording plays back, live packages other than the login answer are dropped.
    if (!m_bPlayBusinessData || bid == BID_RspUserLogin) DispatchPackage(data, head.DataLen);
    cache->DeleteCurPackage(&oriGetOff, &newGetOff);
    if (bid != BID_RtnDepthMarketData && m_bLogPeekPackage) {
        CWriteLog::WriteLog(m_pWriteLog, kCategory, 2,
                            "[%s][%d]:CDataCenter peek package, (BID=%d, Size=%d, CMDID=%d DataLen=%d GetOff=%d) "
                            "DeleteCurPackage(OriGetOff=%d NewGetOff=%d)",
                            kFile, __LINE__, bid, size, head.CMDID, head.DataLen, getOff, oriGetOff, newGetOff);
    }
    return true;
}

// Serves live and replayed packages alike. A quote needs at least 26 bytes, since its InstrumentID
// starts at 16 + 9 = 25, and a non-zero first character there. Not reentrant: a callback that
// called it would clear the m_CallCopy being walked.
int CDataCenter::DispatchPackage(char* package, int32_t len) {
    if (!package || len < kBusinessHeadSize) return -1;
    auto* head = reinterpret_cast<BusinessHead*>(package);
    const int32_t bid = head->BID;

    // A quote without InstrumentID reaches no store and no subscriber.
    if (bid == BID_RtnDepthMarketData &&
        (len <= kQuotInstrumentIDOffset || package[kQuotInstrumentIDOffset] == 0))
        return -1;

    if (m_pSink) {
        const int32_t rc = m_pSink->UpdateStores(package, len);
        if (rc < 0) return rc;
    }

    // Clearing keeps the vector's capacity, so later packages seldom allocate.
    m_CallCopy.clear();
    {
        CCritSecGuard guard(m_SubscribersLock);
        auto it = m_Subscribers.find(bid);
        if (it != m_Subscribers.end()) {
            for (const auto& entry : it->second) m_CallCopy.emplace_back(entry.first, entry.second);
        }
    }
    if (m_CallCopy.empty()) return 0;

    // Stamped after the stores have run, so UpdateStores sees the index as it arrived.
    head->AccountIndex = m_AccountIndex;
    // Callbacks run outside the table lock and may subscribe or unsubscribe; a change takes
    // effect from the next package on.
    for (const auto& entry : m_CallCopy) {
        // All callbacks share one buffer; what one writes into the package, the next one reads.
        if (entry.second) entry.second(entry.first, package);
    }
    return 0;
}

int CDataCenter::SubscribeBusinessData(int32_t BID, int32_t GID, GuiCallBackFunc callback, bool sendNow) {
    if (BID < 0 || BID >= kMaxBID || GID < 0 || GID >= kMaxGID || !callback) return -1;
    try {
        CCritSecGuard guard(m_SubscribersLock);
        // If the inner insertion runs out of memory, an empty inner map may remain; a dispatch
        // then copies nothing from it and an unsubscribe answers -3.
        m_Subscribers[BID][GID] = callback;
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // Called after the lock is released, so the callback may subscribe in turn. The pair is
    // already registered, so the work thread may call the same callback with a live quote at the
    // same time.
    if (sendNow && BID == BID_RtnDepthMarketData && m_pSink) m_pSink->SendStoredQuotes(GID, callback);
    return 0;
}

// A dispatch that has already copied the table can still call the callback after this returns, so
// what the callback uses must outlive that package.
int CDataCenter::UnSubscribeBusinessData(int32_t BID, int32_t GID) {
    if (BID < 0 || BID >= kMaxBID || GID < 0 || GID >= kMaxGID) return -1;
    CCritSecGuard guard(m_SubscribersLock);
    auto it = m_Subscribers.find(BID);
    if (it == m_Subscribers.end()) return -3;
    auto gidIt = it->second.find(GID);
    if (gidIt == it->second.end()) return -3;
    it->second.erase(gidIt);
    if (it->second.empty()) m_Subscribers.erase(it);
    return 0;
}

void CDataCenter::SetAccount(const std::string& account) {
    CCritSecGuard guard(m_AccountLock);
    m_Account = account;
}

std::string CDataCenter::GetAccount() const {
    // A copy is returned, so the caller holds nothing that a later SetAccount could change.
    CCritSecGuard guard(m_AccountLock);
    return m_Account;
}

void CDataCenter::NotifyInitQryStart() {
    // The three flags are set one by one, so another thread may briefly see two of them set.
    m_bInitQryStart = true;
    m_bInitQrySucc = false;
    m_bInitQryFail = false;
    // Comes after the flag, so that the woken wait finds the playback's first step due.
    PackageArrival::Notify(m_pPackageCache);
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, "[%s][%d]:CDataCenter::NotifyInitQryStart - %s", kFile, __LINE__,
                        kInitQryStartText);
}

void CDataCenter::LogReCalcuAsInitQrySucc() {
    // "初始化查询成功，重算成交的部分值"
    CWriteLog::WriteLog(m_pWriteLog, kCategory, 2, "[%s][%d]:CDataCenter::ReCalcu_AsInitQrySucc - %s", kFile,
                        __LINE__,
                        "\xB3\xF5\xCA\xBC\xBB\xAF\xB2\xE9\xD1\xAF\xB3\xC9\xB9\xA6\xA3\xAC\xD6\xD8\xCB\xE3"
                        "\xB3\xC9\xBD\xBB\xB5\xC4\xB2\xBF\xB7\xD6\xD6\xB5");
}

void CDataCenter::NotifyInitQrySucc() {
    m_bInitQryStart = false;
    m_bInitQrySucc = true;
    m_bInitQryFail = false;
}

void CDataCenter::NotifyInitQryFail() {
    m_bInitQryStart = false;
    m_bInitQrySucc = false;
    m_bInitQryFail = true;
}

bool CDataCenter::GetSettlementConfirmInfo(int64_t& seconds) const {
    // Pairs with the release store in ProcessOnePackage. A later confirmation replaces the time,
    // and a reader gets either the old or the new one.
    if (!m_bSettlementConfirmed.load(std::memory_order_acquire)) {
        seconds = 0;
        return false;
    }
    seconds = m_SettlementConfirmTime.load(std::memory_order_relaxed);
    return true;
}
