/*
 * Checks how a data center hands packages to its subscribers, first step by step on the test's own
 * thread and then through its work thread. Packages reach it either straight through
 * DispatchPackage or by way of the cache, from which ProcessOnePackage or the started thread takes
 * them. Callbacks are plain functions, so they leave their results in globals. g_calls has no lock
 * and serves only tests that dispatch on their own thread; results written by the work thread are
 * guarded by g_mutex and announced through g_cond. Threaded tests subscribe, start, publish, wait
 * for the result and then stop.
 */
#include "terminal/datacenter/DataCenter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <vector>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PackageArrival.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/util/PackageCache.h"
#include "tests/util/LogTestFixture.h"
#include "tests/util/ThreadCost.h"

namespace {

// What the subscribers saw: (GID, BID, account index) in call order.
struct Call {
    int32_t gid, bid, accountIndex;
    bool operator==(const Call& o) const { return gid == o.gid && bid == o.bid && accountIndex == o.accountIndex; }
};
std::vector<Call> g_calls;
// A callback receives only the subscriber id and the package, so one that wants to call back into
// the center finds it here.
CDataCenter* g_center = nullptr;

int Record(int32_t gid, char* pkg) {
    const auto* head = reinterpret_cast<const BusinessHead*>(pkg);
    g_calls.push_back({gid, head->BID, head->AccountIndex});
    return 0;
}
// Lets Record add the call first, then changes that newest element: subscriber 8100 shows up as
// 108100.
int RecordSecond(int32_t gid, char* pkg) {
    Record(gid, pkg);
    g_calls.back().gid += 100000;  // marks the second callback
    return 0;
}
// Changes the subscriber list while the center is still delivering the same package, the case in
// which a careless loop would skip or lose its place.
int UnsubscribeSelf(int32_t gid, char* pkg) {
    Record(gid, pkg);
    g_center->UnSubscribeBusinessData(reinterpret_cast<BusinessHead*>(pkg)->BID, gid);
    return 0;
}

class DataCenterCore : public LogTestFixture {
protected:
    CPackageCache cache{1 << 16, 1};
    // Created with account index 3, the value expected in the recorded calls; being non-zero, it
    // tells a stamped head from a fresh one.
    CDataCenter* center = nullptr;

    void SetUp() override {
        LogTestFixture::SetUp();
        g_calls.clear();
        center = new CDataCenter(&cache, 3, 100);
        g_center = center;
    }
    void TearDown() override {
        // The center uses the cache and the log, so it goes while both still exist.
        delete center;
        g_center = nullptr;
        LogTestFixture::TearDown();
    }

    static Package_FrontConnected Connected() {
        Package_FrontConnected pkg;
        InitBusinessHead(&pkg, BID_FrontConnected, sizeof pkg);
        return pkg;
    }
    // Sends a package that is a bare 16-byte head, enough for ids whose delivery does not look at
    // the record. The alignment is needed because the bytes are read as a BusinessHead.
    int Dispatch(int32_t bid) {
        alignas(8) char pkg[64];
        InitBusinessHead(pkg, bid, 16);
        return center->DispatchPackage(pkg, 16);
    }
    // Joins all files found below the log directory, so a test need not know which of them a line
    // went to.
    std::string LogText() {
        std::string all;
        for (const auto& f : Tree(bin)) all += Read(bin + f);
        return all;
    }
};

TEST_F(DataCenterCore, SubscriptionBounds) {
    // The pairs sit on both sides of each limit: ids 0 to 69 and subscribers 0 to 8138 are
    // accepted, while 70, 8139, negative numbers and a null callback give -1.
    struct Case {
        int32_t bid, gid;
        GuiCallBackFunc cb;
        int want;
    } cases[] = {{70, 8100, Record, -1}, {8, 8139, Record, -1}, {-1, 8100, Record, -1},
                 {8, -1, Record, -1},    {8, 8100, nullptr, -1}, {69, 8138, Record, 0},
                 {0, 0, Record, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(center->SubscribeBusinessData(c.bid, c.gid, c.cb), c.want) << c.bid << "/" << c.gid;
    // Refused subscriptions left nothing behind; the accepted ones are called.
    EXPECT_EQ(Dispatch(8), 0);
    // Every subscription to id 8 was refused above, so dispatching it succeeds without calling
    // anyone.
    EXPECT_TRUE(g_calls.empty());
    Dispatch(69);
    Dispatch(0);
    EXPECT_EQ(g_calls, (std::vector<Call>{{8138, 69, 3}, {0, 0, 3}}));
    // Out of range is -1 here as well; a valid pair that is merely not subscribed gives -3
    // instead.
    EXPECT_EQ(center->UnSubscribeBusinessData(70, 8100), -1);
    EXPECT_EQ(center->UnSubscribeBusinessData(10, 8139), -1);
}

TEST_F(DataCenterCore, RepeatedPairKeepsTheSecondCallback) {
    ASSERT_EQ(center->SubscribeBusinessData(65, 8100, Record), 0);
    ASSERT_EQ(center->SubscribeBusinessData(65, 8100, RecordSecond), 0);
    Dispatch(65);
    // One call, not two: id and subscriber together form the key, and the later callback replaces
    // the earlier one.
    EXPECT_EQ(g_calls, (std::vector<Call>{{108100, 65, 3}}));
}

TEST_F(DataCenterCore, UnsubscribeUnknownAndLast) {
    EXPECT_EQ(center->UnSubscribeBusinessData(8, 8100), -3);  // unknown id
    ASSERT_EQ(center->SubscribeBusinessData(8, 8100, Record), 0);
    EXPECT_EQ(center->UnSubscribeBusinessData(8, 8101), -3);  // known id, unknown subscriber
    EXPECT_EQ(center->UnSubscribeBusinessData(8, 8100), 0);
    EXPECT_EQ(center->UnSubscribeBusinessData(8, 8100), -3);
    // With no subscriber left the package is not stamped.
    alignas(8) char pkg[16];
    InitBusinessHead(pkg, 8, 16);
    EXPECT_EQ(center->DispatchPackage(pkg, 16), 0);
    // The center would have written its index 3; the 0 is what InitBusinessHead left.
    EXPECT_EQ(reinterpret_cast<BusinessHead*>(pkg)->AccountIndex, 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DataCenterCore, AscendingSubscribersWithAccountIndex) {
    // Subscribed out of order on purpose. Delivery goes by ascending subscriber id, not by the
    // order of subscribing, and 8101 below belongs to another id and must stay silent.
    for (int32_t gid : {8130, 8100, 8137, 8115}) ASSERT_EQ(center->SubscribeBusinessData(9, gid, Record), 0);
    center->SubscribeBusinessData(8, 8101, Record);
    Dispatch(9);
    EXPECT_EQ(g_calls, (std::vector<Call>{{8100, 9, 3}, {8115, 9, 3}, {8130, 9, 3}, {8137, 9, 3}}));
}

TEST_F(DataCenterCore, CallbackThatUnsubscribesItself) {
    ASSERT_EQ(center->SubscribeBusinessData(65, 8100, UnsubscribeSelf), 0);
    ASSERT_EQ(center->SubscribeBusinessData(65, 8120, Record), 0);
    Dispatch(65);
    Dispatch(65);
    // The first dispatch still reaches 8120 after 8100 has removed itself; the second reaches 8120
    // alone.
    EXPECT_EQ(g_calls, (std::vector<Call>{{8100, 65, 3}, {8120, 65, 3}, {8120, 65, 3}}));
    EXPECT_EQ(center->UnSubscribeBusinessData(65, 8100), -3);
}

TEST_F(DataCenterCore, ShortPackageIsDroppedAndLogged) {
    center->SubscribeBusinessData(65, 8100, Record);
    const char junk[8] = {65, 0, 0, 0, 0, 0, 0, 0};
    // Eight bytes cannot hold the 16-byte head, so nothing in them may be read as one, although
    // the cache entry carries a valid id.
    ASSERT_TRUE(cache.AddPackage(65, 0, 0, 0, 8, junk));
    const Package_FrontConnected pkg = Connected();
    ASSERT_TRUE(PublishPackage(&cache, &pkg));

    // True means that a package was taken from the cache, not that it was delivered. A caller
    // looping on this result must not stop at a dropped one.
    EXPECT_TRUE(center->ProcessOnePackage());
    EXPECT_TRUE(g_calls.empty());
    const std::string log = LogText();
    // "长度不够" (in the UTF-8 log); the package took 28 + 8 + 4 bytes of the ring.
    EXPECT_NE(log.find("CDataCenter,02,[DataCenter]["), std::string::npos) << log;
    EXPECT_NE(log.find("CDataCenterWorkThread DeleteCurPackage(\xE9\x95\xBF\xE5\xBA\xA6\xE4\xB8\x8D\xE5\xA4\x9F):OriGetOff=0 "
                       "NewGetOff=40, (package CMDID=65 DataLen=8)"),
              std::string::npos)
        << log;

    // The next package goes on as usual.
    EXPECT_TRUE(center->ProcessOnePackage());
    EXPECT_EQ(g_calls, (std::vector<Call>{{8100, 65, 3}}));
    EXPECT_TRUE(cache.IsEmpty());
}

TEST_F(DataCenterCore, OversizedPackageDoesNotStallTheLoop) {
    center->SubscribeBusinessData(65, 8100, Record);
    // Four bytes more than the work buffer takes. The head is correct, so the size is the only
    // thing wrong with it.
    std::vector<char> big(CDataCenter::kPackageBufferSize + 4, 0);
    InitBusinessHead(big.data(), 65, static_cast<int32_t>(big.size()));
    ASSERT_TRUE(cache.AddPackage(65, 0, 0, 0, static_cast<int32_t>(big.size()), big.data()));
    const Package_FrontConnected pkg = Connected();
    ASSERT_TRUE(PublishPackage(&cache, &pkg));
    // The first call has to remove the oversized package. If it stayed in front, the second would
    // meet it again and the good package would never arrive.
    EXPECT_TRUE(center->ProcessOnePackage());
    EXPECT_TRUE(center->ProcessOnePackage());
    EXPECT_EQ(g_calls, (std::vector<Call>{{8100, 65, 3}}));
}

TEST_F(DataCenterCore, QuoteWithoutInstrumentReachesNobody) {
    center->SubscribeBusinessData(10, 8100, Record);
    alignas(8) char pkg[696];
    InitBusinessHead(pkg, BID_RtnDepthMarketData, 696);
    EXPECT_EQ(center->DispatchPackage(pkg, 696), -1);
    EXPECT_TRUE(g_calls.empty());
    // The instrument text starts 9 bytes into the record, behind the 16-byte head. With it filled
    // in, the same package is delivered.
    std::strcpy(pkg + 16 + 9, "cu2405");
    EXPECT_EQ(center->DispatchPackage(pkg, 696), 0);
    EXPECT_EQ(g_calls.size(), 1u);
}

// Stands in for the stores and notes, for each package, its id times 1000 plus the number of
// subscriber calls made so far.
struct OrderSink : IDataCenterSink {
    int32_t result = 0;
    std::vector<int32_t> seen;
    int32_t UpdateStores(char* package, int32_t len) override {
        // Stores run first: no subscriber has been called for this package yet.
        seen.push_back(reinterpret_cast<BusinessHead*>(package)->BID * 1000 + static_cast<int32_t>(g_calls.size()));
        return result;
    }
};

TEST_F(DataCenterCore, StoresBeforeSubscribersAndTheirVeto) {
    OrderSink sink;
    center->SetSink(&sink);
    center->SubscribeBusinessData(9, 8100, Record);
    EXPECT_EQ(Dispatch(9), 0);
    // A negative result from the stores stops the package: dispatch returns it and the subscriber
    // is not called.
    sink.result = -1;
    EXPECT_EQ(Dispatch(9), -1);
    // 9000 is the first package with no call made yet. 9001 is the second, where the one call
    // counted is still that of the first package.
    EXPECT_EQ(sink.seen, (std::vector<int32_t>{9000, 9001}));
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(DataCenterCore, SettlementConfirmationIsNoted) {
    // Starts at -1 so that the 0 written when nothing is confirmed can be seen.
    int64_t seconds = -1;
    EXPECT_FALSE(center->GetSettlementConfirmInfo(seconds));
    EXPECT_EQ(seconds, 0);
    Package_RspQrySettlementInfoConfirm pkg;
    InitBusinessHead(&pkg, BID_RspQrySettlementInfoConfirm, sizeof pkg);
    ASSERT_TRUE(PublishPackage(&cache, &pkg));
    EXPECT_TRUE(center->ProcessOnePackage());
    EXPECT_TRUE(center->GetSettlementConfirmInfo(seconds));
    // The moment noted is the clock's when the answer was processed, cut to whole seconds.
    EXPECT_EQ(seconds, clock.WallMs() / 1000);
}

TEST_F(DataCenterCore, InitialQueryFlagsAreExclusive) {
    EXPECT_FALSE(center->IsInitQryStarted() || center->IsInitQrySucc() || center->IsInitQryFail());
    // Each notice sets its own flag and clears the other two, and a failure may still follow a
    // success.
    center->NotifyInitQryStart();
    EXPECT_TRUE(center->IsInitQryStarted() && !center->IsInitQrySucc() && !center->IsInitQryFail());
    center->NotifyInitQrySucc();
    EXPECT_TRUE(!center->IsInitQryStarted() && center->IsInitQrySucc() && !center->IsInitQryFail());
    center->NotifyInitQryFail();
    EXPECT_TRUE(!center->IsInitQryStarted() && !center->IsInitQrySucc() && center->IsInitQryFail());
}

// The work thread takes packages in order as writers publish them.
std::mutex g_mutex;
std::condition_variable g_cond;
std::vector<int32_t> g_reasons;
// Runs on the work thread. The number is added under the lock before the notice, so the waiting
// test cannot miss it.
int RecordReason(int32_t, char* pkg) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reasons.push_back(reinterpret_cast<Package_FrontDisconnected*>(pkg)->nReason);
    g_cond.notify_all();
    return 0;
}

TEST_F(DataCenterCore, WorkThreadDeliversInOrder) {
    g_reasons.clear();
    center->SubscribeBusinessData(BID_FrontDisconnected, 8130, RecordReason);
    ASSERT_EQ(center->Start(), 0);
    // Starting a running center is accepted and changes nothing for the caller; the order check
    // below would show a second reader at work.
    EXPECT_EQ(center->Start(), 0);
    // Each package carries its number as the reason. The writer repeats a refused publish until it
    // is taken, so no number is lost and the sequence must come out without gaps.
    constexpr int kCount = 2000;
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i) {
            Package_FrontDisconnected pkg;
            InitBusinessHead(&pkg, BID_FrontDisconnected, sizeof pkg);
            pkg.nReason = i;
            while (!PublishPackage(&cache, &pkg)) std::this_thread::yield();
        }
    });
    writer.join();
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ASSERT_TRUE(g_cond.wait_for(lock, std::chrono::seconds(30), [] { return g_reasons.size() == kCount; }));
    }
    // Once the thread has stopped nobody else writes to g_reasons, so the check below reads it
    // without the lock.
    center->Stop();
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(g_reasons[i], i);
}

size_t g_stackSize = 0;
// Has to be a callback because a thread's stack size is asked from within that thread. If the
// query fails the size stays 0, which the test takes as no answer yet and runs into its time
// limit.
int RecordStackSize(int32_t, char*) {
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stackSize = size;
    g_cond.notify_all();
    return 0;
}

// The work thread runs on a 512 KB stack and, under the thread-id switch, writes its id line.
TEST_F(DataCenterCore, WorkThreadStackAndThreadIdLine) {
    g_stackSize = 0;
    // Set before the start, since the line belongs to the thread's entry and would otherwise be
    // missed.
    PlatformCfg::LogThreadID = true;
    center->SubscribeBusinessData(BID_FrontConnected, 8131, RecordStackSize);
    ASSERT_EQ(center->Start(), 0);
    Package_FrontConnected pkg = Connected();
    ASSERT_TRUE(PublishPackage(&cache, &pkg));
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ASSERT_TRUE(g_cond.wait_for(lock, std::chrono::seconds(30), [] { return g_stackSize != 0; }));
    }
    center->Stop();
    PlatformCfg::LogThreadID = false;
    // Sanitizers may add to the size asked for; the default would be megabytes.
    EXPECT_GE(g_stackSize, CDataCenterWorkThread::kStackSize);
    EXPECT_LT(g_stackSize, 2 * CDataCenterWorkThread::kStackSize);
    EXPECT_NE(LogText().find("CDataCenterWorkThread::Entry"), std::string::npos) << LogText();
}

int g_packages = 0;
int CountPackage(int32_t, char*) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_packages;
    g_cond.notify_all();
    return 0;
}

// Waits for a total rather than for a new notice, so it also returns at once when the packages
// came before the call. False means that ten seconds passed without them.
bool WaitPackages(int count) {
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_cond.wait_for(lock, std::chrono::seconds(10), [&] { return g_packages >= count; });
}

// With nothing to do the work thread sleeps (it neither wakes on a timer nor spins, also
// without a cache), takes a package published after a long sleep at once, and stops at once.
TEST_F(DataCenterCore, IdleWorkThreadSleepsUntilAPackageOrTheStop) {
    for (const bool withCache : {true, false}) {
        SCOPED_TRACE(withCache ? "with a cache" : "without a cache");
        g_packages = 0;
        // The fixture's own center is never started here, so this one is the only reader of the
        // cache.
        CDataCenter own(withCache ? &cache : nullptr, 0, 1);
        own.SubscribeBusinessData(BID_FrontConnected, 8132, CountPackage);
        // The worker is found as the thread id that appears between the two listings; no other
        // thread may be started in between.
        const std::set<int> before = threadcost::ThreadIds();
        ASSERT_EQ(own.Start(), 0);
        int worker = 0;
        for (int id : threadcost::ThreadIds())
            if (!before.count(id)) worker = id;
        ASSERT_NE(worker, 0);
        const Package_FrontConnected pkg = Connected();
        if (withCache) {
            ASSERT_TRUE(PublishPackage(&cache, &pkg));
            ASSERT_TRUE(WaitPackages(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // done with the package

        const threadcost::Cost idleFrom = threadcost::Of(worker);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const threadcost::Cost idleTo = threadcost::Of(worker);
        // A thread waking every 10 ms would make about 40 switches in these 400 ms, and one that
        // spins would show up in the ticks instead. The 2 leaves room for stray wake-ups.
        EXPECT_LE(idleTo.switches - idleFrom.switches, 2);
        EXPECT_LE(idleTo.ticks - idleFrom.ticks, 2);

        if (withCache) {
            ASSERT_TRUE(PublishPackage(&cache, &pkg));
            EXPECT_TRUE(WaitPackages(2)) << "a package published to the sleeping thread stayed in the cache";
        }
        // The stop runs on a thread of its own so that a hang becomes a reported failure after ten
        // seconds.
        auto stopped = std::async(std::launch::async, [&] { return own.Stop(); });
        if (stopped.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the stop did not wake the sleeping thread";
            // Wakes the worker by hand so that the pending stop can finish; without this the get
            // below would block the whole test run.
            PackageArrival::Notify(withCache ? &cache : nullptr);
        }
        stopped.get();
    }
}

}  // namespace

// The account pages subscribe their answers (2, 3, 32) with the send-now flag: nothing of an
// earlier answer comes back, only what is dispatched afterwards.
TEST_F(DataCenterCore, SendNowBringsNoEarlierPasswordOrStatementAnswer) {
    alignas(8) char pkg[1024];
    // Each branch lets the matching function fill in the head, whose size then gives the length to
    // dispatch. An id other than these three would leave a zeroed head.
    auto dispatch = [&](int32_t bid) {
        std::memset(pkg, 0, sizeof pkg);
        if (bid == 2) InitUserPasswordUpdateRsp(reinterpret_cast<Package_RspUserPasswordUpdate*>(pkg));
        if (bid == 3) InitTradingAccountPasswordUpdateRsp(reinterpret_cast<Package_RspTradingAccountPasswordUpdate*>(pkg));
        if (bid == 32) InitSettlementInfoPackage(reinterpret_cast<Package_RspQrySettlementInfo*>(pkg));
        return center->DispatchPackage(pkg, reinterpret_cast<BusinessHead*>(pkg)->Size);
    };
    for (int32_t bid : {2, 3, 32}) {
        SCOPED_TRACE(bid);
        g_calls.clear();
        // This answer goes out while nobody is subscribed; it is the one that must not come back
        // when the subscription follows with the flag set.
        dispatch(bid);
        ASSERT_EQ(center->SubscribeBusinessData(bid, 8115, Record, true), 0);
        EXPECT_TRUE(g_calls.empty());
        dispatch(bid);
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ(bid, g_calls[0].bid);
        center->UnSubscribeBusinessData(bid, 8115);
    }
}
