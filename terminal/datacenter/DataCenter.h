// The account's single consumer of business packages: a work thread takes every package
// out of the account's package cache in order, lets the account's stores take it in, then
// calls every subscriber of the package's business id, in ascending subscriber id, with the
// same bytes and the account index stamped in.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <pthread.h>
#include <vector>

#include "terminal/util/CritSec.h"

class CPackageCache;
class CWriteLog;
class CBusinessPlayback;
class IPlaybackWindows;

// A subscriber: called with the id it subscribed under and the whole package; the result is
// ignored.
typedef int (*GuiCallBackFunc)(int32_t GID, char* pPackage);

// The account's stores as the data center drives them: one entry point per package, run on
// the data-center thread before the subscribers are called.
class IDataCenterSink {
public:
    virtual ~IDataCenterSink() = default;
    // Brings the stores up to date from one package (len bytes, len >= 12; the buffer may be
    // written: the data center's own fields of the package are filled here). A negative
    // result means the subscribers are not called, and DispatchPackage returns it.
    virtual int32_t UpdateStores(char* package, int32_t len) = 0;
    // A new quote subscriber that asked for the quotes already held: call it once per stored
    // quote, on the caller's thread.
    virtual void SendStoredQuotes(int32_t GID, GuiCallBackFunc callback) {}
};

class CDataCenter;

// The work thread of one data center, with a 512 KB stack as the other trading threads. Between
// passes it sleeps until a package is published to the cache, the stop is asked or a timer of
// the data center is due. Stopped by a flag that the loop tests once per pass.
class CDataCenterWorkThread {
public:
    static constexpr size_t kStackSize = 524288;

    explicit CDataCenterWorkThread(CDataCenter& owner) : m_Owner(owner) {}
    ~CDataCenterWorkThread();
    bool Run();
    // Sets the flag only; the sleeping loop is woken by a Notify of the cache after it.
    void RequestStop() { m_StopRequested.store(true, std::memory_order_seq_cst); }
    bool TestDestroy() const { return m_StopRequested.load(std::memory_order_seq_cst); }
    void Join();

private:
    void Entry();

    static void* ThreadEntry(void* self);

    CDataCenter& m_Owner;
    std::atomic<bool> m_StopRequested{false};
    pthread_t m_Thread{};
    bool m_Started = false;
};

class CDataCenter {
public:
    static constexpr int32_t kMaxBID = 70;             // ids below this may be subscribed
    static constexpr int32_t kMaxGID = 8139;           // subscriber ids below this
    static constexpr int32_t kQuotGID = 8137;          // the data center's own quote subscriptions
    static constexpr int32_t kPackageBufferSize = 10212;

    CDataCenter(CPackageCache* cache, int32_t accountIndex, int32_t maxServices = 1);
    ~CDataCenter();
    CDataCenter(const CDataCenter&) = delete;
    CDataCenter& operator=(const CDataCenter&) = delete;

    // The account's stores; set before Start. Without one, packages go to subscribers only.
    void SetSink(IDataCenterSink* sink) { m_pSink = sink; }

    // 0 when the work thread runs (also when it already did), -1 when it could not be run.
    int Start();
    // Asks the thread to end and waits until its loop has left. Always 0.
    int Stop();

    // Store update, then subscribers. 0, or the store update's negative result (-1 for a
    // quote without InstrumentID).
    int DispatchPackage(char* package, int32_t len);

    // 0 registered (a second call for a pair replaces the callback); -1 bad BID, GID or
    // callback; -2 out of memory.
    int SubscribeBusinessData(int32_t BID, int32_t GID, GuiCallBackFunc callback, bool sendNow = false);
    // 0 removed; -3 pair not registered; -1 bad BID or GID.
    int UnSubscribeBusinessData(int32_t BID, int32_t GID);

    void SetAccount(const std::string& account);
    std::string GetAccount() const;
    int32_t GetAccountIndex() const { return m_AccountIndex; }
    int32_t GetMaxServices() const { return m_MaxServices; }

    // Initial-query state: each call sets its flag and clears the other two. The start also
    // wakes the work thread: the playback's delay runs from it.
    void NotifyInitQryStart();
    void NotifyInitQrySucc();
    void NotifyInitQryFail();
    // The log line of the recomputation after the initial query (the stores are the data
    // manager's).
    void LogReCalcuAsInitQrySucc();
    bool IsInitQryStarted() const { return m_bInitQryStart; }
    bool IsInitQrySucc() const { return m_bInitQrySucc; }
    bool IsInitQryFail() const { return m_bInitQryFail; }

    // False and 0 until a settlement-confirmation answer (36) was taken from the cache.
    bool GetSettlementConfirmInfo(int64_t& seconds) const;

    // Log/CDataCenterpeekpackage: one log line per package other than quotes.
    void SetLogPeekPackage(bool on) { m_bLogPeekPackage = on; }

    // The current server group number, under which the day's reference-data cache is filed.
    // The index of the current server group: what the source answers (the account's server
    // list) when it answers 0 or more, else the value set here (0 by default).
    void SetServerGroup(int32_t group) { m_ServerGroup.store(group, std::memory_order_relaxed); }
    void SetServerGroupSource(std::function<int32_t()> source) { m_ServerGroupSource = std::move(source); }
    int32_t GetServerGroup() const {
        const int32_t fromSource = m_ServerGroupSource ? m_ServerGroupSource() : -1;
        return fromSource >= 0 ? fromSource : m_ServerGroup.load(std::memory_order_relaxed);
    }

    // Test/SaveBusinessData and Test/PlayBusinessData, read from platform.xml at construction.
    void SetSaveBusinessData(bool on) { m_bSaveBusinessData = on; }
    void SetPlayBusinessData(bool on) { m_bPlayBusinessData = on; }
    // Delay between the first pass that sees the initial query started and the replay.
    static constexpr int64_t kPlaybackDelayMs = 3000;
    // A replay whose recording could not be read is tried again after this.
    static constexpr int64_t kPlaybackRetryMs = 1000;

    // One pass of the work loop, without waiting: the playback step, then at most one package
    // taken out of the cache. True when a package was taken (dispatched or dropped).
    bool ProcessOnePackage();
    // The work loop's sleep after a pass that took nothing: until a package is published, the
    // initial query starts, the playback is due or stopRequested() holds after a Notify of the
    // cache.
    void WaitForWork(const std::function<bool()>& stopRequested);

private:
    friend class CDataCenterWorkThread;

    std::atomic<bool> m_bSettlementConfirmed{false};
    std::atomic<int64_t> m_SettlementConfirmTime{0};
    CPackageCache* m_pPackageCache;
    CWriteLog* m_pWriteLog;
    CDataCenterWorkThread* m_pWorkThread = nullptr;
    IDataCenterSink* m_pSink = nullptr;
    std::map<int32_t, std::map<int32_t, GuiCallBackFunc>> m_Subscribers;
    CCritSec m_SubscribersLock;
    mutable CCritSec m_AccountLock;
    std::string m_Account;
    std::atomic<bool> m_bInitQryStart{false};
    std::atomic<bool> m_bInitQrySucc{false};
    std::atomic<bool> m_bInitQryFail{false};

    int32_t m_AccountIndex;
    int32_t m_MaxServices;
    bool m_bLogPeekPackage = false;
    std::atomic<int32_t> m_ServerGroup{0};
    std::function<int32_t()> m_ServerGroupSource;
    bool m_bSaveBusinessData = false;
    bool m_bPlayBusinessData = false;
    // Playback: the replay of this data center and the time at which the initial query was
    // first seen started (-1 until then).
    std::unique_ptr<CBusinessPlayback> m_pPlayback;
    int64_t m_PlaybackStartMs = -1;
    int64_t m_PlaybackDueMs = 0;  // no replay step before this time (a failed read's retry, a query end's pause)
    void PlaybackPass();
    // The process's playback windows once they take text, with the recording listed in them;
    // null without windows or when the thread is asked to stop while they are made. Windows
    // that are gone are made again.
    std::shared_ptr<IPlaybackWindows> ReadyPlaybackWindows();
    // Milliseconds until the next playback step is due: 0 now, -1 none is pending.
    int64_t PlaybackWaitMs() const;
    // Work-thread only: the package buffer and the subscriber copy, reused for every package.
    std::vector<char> m_PackageBuffer;
    std::vector<std::pair<int32_t, GuiCallBackFunc>> m_CallCopy;
};
