/*
 * Drives the TCP client worker against real loopback sockets while time comes from a manual clock.
 * The worker's callbacks record events, data and timer ticks in a ClientRecorder, which they find
 * through a slot number in a global table. Tests wait on the recorder's condition variable, and
 * move time by advancing the clock, waking the worker and waiting for its next timer callback.
 * Real time only bounds how long a test may wait. The cases cover retry timing, the order of
 * events, buffering, stopping a stuck worker and a socket closed during a send.
 */
#include "terminal/util/TcpClientWorker.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "tests/util/SocketTestKit.h"

using namespace qmtest;

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// What one client's callbacks saw; callbacks find it through UserData.
struct ClientRecorder {
    std::mutex mtx;
    std::condition_variable cv;
    std::vector<std::string> events; // "start", "connected", "failure", "disconn"
    std::string data;
    int timers = 0;
    std::function<void()> onTimer;

    int Count(const std::string& what)
    {
        std::lock_guard<std::mutex> g(mtx);
        return CountNoLock(what);
    }
    // For WaitFor predicates, which run under mtx.
    int CountNoLock(const std::string& what) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == what;
        return n;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> g(mtx);
        return events;
    }
    // Waits (real time, generous) until pred holds.
    bool WaitFor(const std::function<bool()>& pred, int ms = 10000)
    {
        // pred runs with mtx held, and the lock is given up only while waiting. A predicate that
        // called Count or Events would lock the same mutex twice on one thread.
        std::unique_lock<std::mutex> lk(mtx);
        return cv.wait_for(lk, std::chrono::milliseconds(ms), pred);
    }
    void Add(const char* what)
    {
        std::lock_guard<std::mutex> g(mtx);
        events.push_back(what);
        cv.notify_all();
    }
};

// The callbacks carry only an integer, so it serves as an index here. Clients alive at the same
// time use different slots, otherwise their events would mix.
ClientRecorder* g_recorders[8];

void CbData(const char* p, int32_t n, const SockAddr*, const SockAddr*, int32_t, int32_t ud, int32_t)
{
    std::lock_guard<std::mutex> g(g_recorders[ud]->mtx);
    g_recorders[ud]->data.append(p, static_cast<size_t>(n));
    g_recorders[ud]->cv.notify_all();
}
void CbDisconn(const SockAddr*, const SockAddr*, int32_t, int32_t ud, int32_t) { g_recorders[ud]->Add("disconn"); }
void CbStart(const SockAddr*, const SockAddr*, int32_t, int32_t ud, int32_t) { g_recorders[ud]->Add("start"); }
void CbSuccess(const SockAddr*, const SockAddr*, int32_t, int32_t ud, int32_t) { g_recorders[ud]->Add("connected"); }
void CbFailure(const SockAddr*, const SockAddr*, int32_t, int32_t ud, int32_t) { g_recorders[ud]->Add("failure"); }
void CbTimer(int32_t ud, int32_t)
{
    ClientRecorder* r = g_recorders[ud];
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> g(r->mtx);
        ++r->timers;
        // The hook is copied under the lock but called after it is released. A hook may therefore
        // block, as the stuck-worker test needs, while the test thread can still read the
        // recorder.
        hook = r->onTimer;
        r->cv.notify_all();
    }
    if (hook)
        hook();
}

// A client whose worker the test can wake, so that a pass runs right after the clock moved.
class ProbeClient : public CTcpClientWorker {
public:
    // A port of 0 also sets the address to 0, which gives a client without a server: its worker
    // runs and its timer ticks, but it makes no connection.
    ProbeClient(int32_t slot, uint16_t port, int32_t reconnectSecs, int32_t sendBufSize = 65536,
                uint32_t ip = kLoopback)
        : CTcpClientWorker(CbData, CbDisconn, CbStart, CbSuccess, CbFailure, CbTimer, sendBufSize, 65536,
                           reconnectSecs, slot, 0, 0, port ? ip : 0, port, false)
    {
        StartThread();
    }
    // Ends the worker while the object is still whole; left to the base destructor, the thread
    // could run while the derived part is already gone.
    ~ProbeClient() override { StopThread(); }
    void Kick() { WakeEvent.Set(); }
};

class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture is rebuilt for each test, so the table must point at the new recorders
        // before a client starts.
        for (int i = 0; i < 8; ++i)
            g_recorders[i] = &rec[i];
    }
    // Moves the clock on and waits for a worker pass that saw the new time: the timer
    // callback of that pass runs after its connect rule.
    void Step(ProbeClient& c, ClientRecorder& r, int64_t ms = 1000)
    {
        int before;
        {
            std::lock_guard<std::mutex> g(r.mtx);
            // Read before the clock moves, so the callback of a pass that follows at once is still
            // counted as new.
            before = r.timers;
        }
        clock.Advance(ms);
        c.Kick();
        ASSERT_TRUE(r.WaitFor([&] { return r.timers > before; }));
    }

    qm::ManualClock& clock = LastingManualClock();
    // Declared after clock because it is initialised from it. Members are destroyed in reverse
    // order, so the replaced clock goes back after the recorders are gone.
    qm::ScopedClock scoped{clock};
    ClientRecorder rec[8];
};

TEST_F(TcpClientTest, RetriesNoSoonerThanTheConnectRuleAllows)
{
    struct Case {
        int32_t reconnectSecs;
        int firstRetrySecs;
    };
    // The values follow max(reconnectSecs, 3) + 1: 0 and 3 both give 4 seconds, 6 gives 7 and 60
    // gives 61. A setting of 0 still retries here, because the first attempt failed.
    const Case cases[] = {{0, 4}, {3, 4}, {6, 7}, {60, 61}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.reconnectSecs);
        ClientRecorder& r = rec[0];
        {
            std::lock_guard<std::mutex> g(r.mtx);
            // The cases share one recorder, so events of the previous client would spoil the
            // counts. The timer count may stay, since Step only compares it with its own earlier
            // value.
            r.events.clear();
        }
        ProbeClient c(0, FreeLoopbackPort(), tc.reconnectSecs);
        ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("start") == 1 && r.CountNoLock("failure") == 1; }));
        // For 6 seconds, steps 1 to 6 must not start an attempt and the Step after the loop, at 7
        // seconds, must.
        for (int s = 1; s < tc.firstRetrySecs; ++s) {
            Step(c, r);
            ASSERT_EQ(1, r.Count("start")) << "retried after " << s << " s";
        }
        Step(c, r);
        ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("start") == 2; })) << r.Count("start");
        c.StopThread();
    }
}

TEST_F(TcpClientTest, AsyncRefusalRaisesDisconnectThenFailure)
{
    ProbeClient c(0, FreeLoopbackPort(), 0);
    ClientRecorder& r = rec[0];
    // Waits for all three events before comparing, since they arrive from the worker one by one. A
    // refused attempt raises "disconn" although "connected" was not seen.
    ASSERT_TRUE(r.WaitFor([&] { return r.events.size() >= 3; }));
    EXPECT_EQ((std::vector<std::string>{"start", "disconn", "failure"}), r.Events());
    EXPECT_EQ(CTcpClientWorker::STATE_OFFLINE, c.GetState());
}

TEST_F(TcpClientTest, RemoteCloseRaisesOneDisconnectAndReconnectFollowsTheRule)
{
    uint16_t port = 0;
    const int lfd = ListenLoopback(&port);
    ClientRecorder& r = rec[1];
    {
        // The inner block ends this client before the next part starts, so the listening socket
        // receives connections from one client at a time.
        ProbeClient c(1, port, 5);
        int peer = AcceptOne(lfd);
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("connected") == 1; }));
        ASSERT_TRUE(WriteAll(peer, "ping", 4));
        ASSERT_TRUE(r.WaitFor([&] { return r.data == "ping"; }));
        CloseFd(peer);
        ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("disconn") == 1; }));
        // With a setting of 5 the sixth second is the first that allows a new attempt. The five
        // steps here must stay quiet, and the Step after them reconnects.
        for (int s = 1; s <= 5; ++s) {
            Step(c, r);
            EXPECT_EQ(1, r.Count("start"));
        }
        EXPECT_EQ(1, r.Count("disconn"));
        Step(c, r);
        ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("connected") == 2; }));
        peer = AcceptOne(lfd);
        ASSERT_GE(peer, 0);
        CloseFd(peer);
        ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("disconn") == 2; }));
        EXPECT_EQ(2, r.Count("start"));
    }
    // With ReconnectSecs 0 the client connects once; StartWork lets it connect again.
    ClientRecorder& r2 = rec[2];
    ProbeClient once(2, port, 0);
    int peer = AcceptOne(lfd);
    ASSERT_TRUE(r2.WaitFor([&] { return r2.CountNoLock("connected") == 1; }));
    CloseFd(peer);
    ASSERT_TRUE(r2.WaitFor([&] { return r2.CountNoLock("disconn") == 1; }));
    // Ten seconds is well past the 4 after which a refused client with the same setting tries
    // again, so a connection that was made and then lost is treated differently from one that
    // failed.
    for (int s = 0; s < 10; ++s)
        Step(once, r2);
    EXPECT_EQ(1, r2.Count("start"));
    once.StartWork();
    ASSERT_TRUE(r2.WaitFor([&] { return r2.CountNoLock("connected") == 2; }));
    // Taking the second connection off the queue shows that StartWork reached the server and not
    // only the callback.
    CloseFd(AcceptOne(lfd));
    CloseFd(lfd);
}

TEST_F(TcpClientTest, SendDataTakesOnlyWhatFitsAndKeepsOrder)
{
    const int32_t S = 4096;
    const std::string big = Pattern(3 * S, 7);
    {
        // Never connects (no server address): the buffer only fills.
        ProbeClient idle(3, 0, 0, S);
        // Each call is offered 12288 bytes. The first two take 4096 each and the third takes none,
        // so an unconnected client holds 8192 bytes in all.
        EXPECT_EQ(S, idle.SendData(big.data(), 3 * S));
        EXPECT_EQ(S, idle.SendData(big.data(), 3 * S));
        EXPECT_EQ(0, idle.SendData(big.data(), 3 * S));
        EXPECT_EQ(0, idle.SendData(nullptr, 10));
    }
    // Offered again and again, 1 MB arrives whole and in order at the server.
    uint16_t port = 0;
    const int lfd = ListenLoopback(&port);
    ProbeClient c(4, port, 0, S);
    const std::string payload = Pattern(1 << 20, 11);
    std::string got;
    std::thread reader([&] {
        const int peer = AcceptOne(lfd);
        got.resize(payload.size());
        // On a timeout or an early close the text is cleared, so the comparison below fails
        // instead of passing on partial data.
        if (!ReadExactly(peer, &got[0], got.size()))
            got.clear();
        CloseFd(peer);
    });
    size_t off = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (off < payload.size() && std::chrono::steady_clock::now() < deadline) {
        const int32_t n = c.SendData(payload.data() + off, static_cast<int32_t>(payload.size() - off));
        ASSERT_LE(n, S);
        // Only the accepted bytes are skipped; the rest is offered again from the new offset,
        // which is what keeps the stream whole. A result of 0 means that the buffers are full, and
        // the short sleep gives the worker time to drain them.
        off += static_cast<size_t>(n);
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // got belongs to the reader until this join; reading it earlier would be a data race.
    reader.join();
    EXPECT_EQ(payload.size(), off);
    EXPECT_TRUE(got == payload);
    CloseFd(lfd);
}

TEST_F(TcpClientTest, StopThreadReturnsWithinItsBoundWhenTheWorkerIsStuck)
{
    ClientRecorder& r = rec[5];
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inside{false}, returned{false};
    // Created before the stuck client and stopped after it, so it shows that one blocked worker
    // does not hold up another.
    ProbeClient healthy(6, 0, 0);
    {
        auto c = std::make_unique<ProbeClient>(5, 0, 0);
        {
            std::lock_guard<std::mutex> g(r.mtx);
            // Set under mtx because the worker copies the hook under the same lock. It refers to
            // locals of this test, so they must outlive the client's worker.
            r.onTimer = [&] {
                inside = true;
                released.wait();
                returned = true;
            };
        }
        Step(*c, r);
        // The timer count moves before the hook runs: wait for the hook itself.
        for (int i = 0; i < 10000 && !inside.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!inside.load()) {
            // Opens the gate before leaving: a hook that runs late would otherwise block while the
            // client's destructor waits for it.
            release.set_value();
            FAIL() << "the timer hook never ran";
        }
        // Runs on another thread because StopThread measures its limit on the manual clock, and
        // this thread has to keep moving that clock.
        auto stopping = std::async(std::launch::async, [&] { c->StopThread(); });
        // The bound is measured on the replaceable clock: move it until StopThread gives up.
        int rounds = 0;
        // Each round waits 20 ms of real time and adds one second of clock time. The limit of
        // about 500 rounds ends the test after some 10 real seconds if StopThread does not give
        // up.
        while (stopping.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready && rounds++ < 500)
            clock.Advance(1000);
        ASSERT_EQ(std::future_status::ready, stopping.wait_for(std::chrono::seconds(0)));
        // Proves that StopThread came back while the worker was still inside the hook.
        EXPECT_FALSE(returned.load());
        // Must come before c.reset(), which waits for the worker; with the gate still shut the two
        // would wait for each other for good.
        release.set_value();
        c.reset(); // waits for the abandoned worker, which now ends
        EXPECT_TRUE(returned.load());
    }
    // A healthy worker stops at once, without the clock moving.
    auto stopping = std::async(std::launch::async, [&] { healthy.StopThread(); });
    EXPECT_EQ(std::future_status::ready, stopping.wait_for(std::chrono::seconds(10)));
}

} // namespace

// A client whose sends from the test thread wait inside mysend until the worker has seen the
// peer close the connection, and then look at whether the socket number is still theirs.
class SlowSendClient : public CTcpClientWorker {
public:
    SlowSendClient(int32_t slot, uint16_t port, ClientRecorder& r)
        : CTcpClientWorker(CbData, CbDisconn, CbStart, CbSuccess, CbFailure, CbTimer, 4096, 65536, 0, slot, 0, 0,
                           kLoopback, port, false),
          m_rec(r), m_tester(std::this_thread::get_id())
    {
        StartThread();
    }
    // Stops the worker before this class's members and its mysend override go away, as the worker
    // may still be calling both.
    ~SlowSendClient() override { StopThread(); }
    std::atomic<bool> entered{false};
    std::atomic<bool> sawDisconnect{false};
    std::atomic<bool> socketStillOpen{false};

protected:
    int32_t mysend(int32_t sock, const char*, int32_t, int32_t) override
    {
        // Only the first send from the thread that built the client waits here. Sends from the
        // worker pass straight through, since the worker has to stay free to notice the close and
        // raise "disconn".
        if (std::this_thread::get_id() == m_tester && !entered.exchange(true)) {
            sawDisconnect = m_rec.WaitFor([&] { return m_rec.CountNoLock("disconn") == 1; });
            // F_GETFD fails for a number that is not open, so this tells whether the worker has
            // already closed the socket under the waiting send.
            socketStillOpen = fcntl(sock, F_GETFD) != -1;
        }
        // Set last, since the calls above may change errno. EAGAIN reports that the socket takes
        // nothing now, which is not a lost connection.
        errno = EAGAIN;
        return -1;
    }

private:
    ClientRecorder& m_rec;
    std::thread::id m_tester;
};

TEST_F(TcpClientTest, ASocketClosedDuringASendKeepsItsNumberUntilTheSendReturns)
{
    uint16_t port = 0;
    const int lfd = ListenLoopback(&port);
    ClientRecorder& r = rec[7];
    SlowSendClient c(7, port, r);
    const int peer = AcceptOne(lfd);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(r.WaitFor([&] { return r.CountNoLock("connected") == 1; }));
    // The peer has to be closed from a second thread, because the test thread is held inside
    // mysend until the disconnect arrives. Waiting for entered makes sure that the close falls
    // within the send.
    std::thread closer([&] {
        while (!c.entered)
            std::this_thread::yield();
        CloseFd(peer);
    });
    // The 4 counts bytes accepted into the buffer; nothing reaches the network, as mysend refuses
    // each send.
    ASSERT_EQ(4, c.SendData("abcd", 4));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!c.entered && std::chrono::steady_clock::now() < deadline)
        c.FlushSendBuf(); // the worker may have been flushing when SendData tried
    closer.join();
    ASSERT_TRUE(c.entered);
    EXPECT_TRUE(c.sawDisconnect);
    // Closed under the send, the number could be handed to a new socket of any thread and
    // the send would go to that connection.
    EXPECT_TRUE(c.socketStillOpen);
    // Once the held send has returned, the client must still have carried out the disconnect.
    EXPECT_EQ(CTcpClientWorker::STATE_OFFLINE, c.GetState());
    CloseFd(lfd);
}
