/*
 * Runs CTcpServerWorker over loopback sockets and checks what its callbacks and socket list
 * report, then checks posting event parameters to a thread's message queue. The server takes plain
 * functions as callbacks, so they reach the running test's recorder through the global g_rec,
 * which the fixture sets before the test body and clears after it. Callbacks fill the recorder
 * under its mutex and wake its condition variable, while the test body blocks in WaitFor until the
 * counts it needs are there. Each server is a local of the test body, so its destructor stops the
 * thread before TearDown clears g_rec.
 */
#include "terminal/util/TcpServerWorker.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <map>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "platform/win/ThreadMessage.h"
#include "terminal/util/EventParam.h"
#include "terminal/util/PostMsgByEventParam.h"
#include "tests/util/SocketTestKit.h"

using namespace qmtest;

namespace {

const uint32_t kServerLoopback = htonl(INADDR_LOOPBACK);

// What the callbacks saw, with data and remotes keyed by the server's socket. The vectors keep
// every report, so a disconnect raised twice for one socket shows as an extra entry in closed.
struct ServerRecorder {
    std::mutex mtx;
    std::condition_variable cv;
    std::vector<int32_t> accepted, closed;
    std::vector<int32_t> acceptPass; // the server's pass count at each accept
    std::map<int32_t, std::string> data;
    std::map<int32_t, SockAddr> remotes;

    // Evaluates pred with mtx held, so a predicate may read the fields directly but must not lock
    // mtx itself. Returns true as soon as pred holds and false if it still fails after ms
    // milliseconds; a short wait that is expected to fail shows that something does not happen.
    bool WaitFor(const std::function<bool()>& pred, int ms = 10000)
    {
        std::unique_lock<std::mutex> lk(mtx);
        return cv.wait_for(lk, std::chrono::milliseconds(ms), pred);
    }
};
ServerRecorder* g_rec = nullptr;

void SvrData(const char* p, int32_t n, const SockAddr*, const SockAddr* remote, int32_t s, int32_t, int32_t)
{
    std::lock_guard<std::mutex> g(g_rec->mtx);
    // Appends, because TCP may deliver one write in several pieces.
    g_rec->data[s].append(p, static_cast<size_t>(n));
    g_rec->remotes[s] = *remote;
    g_rec->cv.notify_all();
}
void SvrAccept(const SockAddr*, const SockAddr* remote, int32_t s, int32_t, int32_t)
{
    std::lock_guard<std::mutex> g(g_rec->mtx);
    g_rec->accepted.push_back(s);
    g_rec->remotes[s] = *remote;
    g_rec->cv.notify_all();
}
void SvrDisconn(const SockAddr*, const SockAddr*, int32_t s, int32_t, int32_t)
{
    std::lock_guard<std::mutex> g(g_rec->mtx);
    g_rec->closed.push_back(s);
    g_rec->cv.notify_all();
}

// Server bound to loopback; port 0 lets the system choose a free one. The thread is started and
// stopped in this class, not left to the base destructor, because by then the OnAccept override
// would no longer be in force.
class ProbeServer : public CTcpServerWorker {
public:
    ProbeServer(int32_t maxConn, uint16_t port = 0)
        : CTcpServerWorker(SvrData, SvrAccept, SvrDisconn, nullptr, maxConn, 65536, 65536, kServerLoopback, port, false)
    {
        StartThread();
    }
    ~ProbeServer() override { StopThread(); }
    // Holding the lock keeps the poll thread from starting its next pass.
    void Hold() { Lock.Lock(); }
    void Release() { Lock.Unlock(); }

protected:
    void OnAccept(const SockAddr*, const SockAddr*, int32_t) override
    {
        std::lock_guard<std::mutex> g(g_rec->mtx);
        g_rec->acceptPass.push_back(loopcnt.load());
    }
};

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override { g_rec = &rec; }
    void TearDown() override { g_rec = nullptr; }
    ServerRecorder rec;
};

// The client's own port is what the server sees as the remote port, which lets a test tell which
// client a server socket belongs to.
uint16_t LocalPortOf(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

TEST_F(TcpServerTest, PortZeroIsReportedAsTheChosenPort)
{
    ProbeServer s(16);
    ASSERT_TRUE(s.IsListening());
    const SockAddr bound = s.GetRealBindAddr();
    EXPECT_EQ(kServerLoopback, bound.IP);
    ASSERT_NE(0, bound.Port);
    const int fd = ConnectLoopback(bound.Port);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(rec.WaitFor([&] { return rec.accepted.size() == 1; }));
    CloseFd(fd);

    // The port is taken now: a second server on it cannot listen.
    ProbeServer clash(16, bound.Port);
    EXPECT_FALSE(clash.IsListening());
    // A server that could not listen still reports the port it was asked for.
    EXPECT_EQ(bound.Port, clash.GetRealBindAddr().Port);

    // A limit above 1024 is cut to 1024.
    ProbeServer huge(5000);
    EXPECT_EQ(1024, huge.GetMaxConn());
}

TEST_F(TcpServerTest, RefusesConnectionsBeyondTheLimit)
{
    ProbeServer s(2);
    const uint16_t port = s.GetRealBindAddr().Port;
    const int a = ConnectLoopback(port);
    const int b = ConnectLoopback(port);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.accepted.size() == 2; }));
    // This connect succeeds although the server is full, since the kernel completes the handshake
    // through the backlog. The refusal shows only afterwards, when the server closes the
    // connection.
    const int c = ConnectLoopback(port);
    ASSERT_GE(c, 0);
    EXPECT_TRUE(WaitForClose(c));
    std::vector<int32_t> socks;
    s.GetDataSockets(socks);
    EXPECT_EQ(2u, socks.size());
    // Once one closes, a new connection is taken again.
    CloseFd(a);
    // The server must have noticed the close before the next connect; otherwise the new connection
    // could arrive while both places still count as taken and be refused.
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closed.size() == 1; }));
    const int d = ConnectLoopback(port);
    EXPECT_TRUE(rec.WaitFor([&] { return rec.accepted.size() == 3; }));
    CloseFd(b);
    CloseFd(c);
    CloseFd(d);
}

TEST_F(TcpServerTest, AcceptsOneConnectionPerPass)
{
    ProbeServer s(16);
    const uint16_t port = s.GetRealBindAddr().Port;
    // With the poll thread held, both connections are pending when it goes on. Without this they
    // could fall into different passes by chance, and the test would show nothing.
    s.Hold();
    const int a = ConnectLoopback(port); // both wait in the backlog
    const int b = ConnectLoopback(port);
    s.Release();
    ASSERT_TRUE(rec.WaitFor([&] { return rec.acceptPass.size() == 2; }));
    // Two accepts in the same pass would have recorded equal numbers.
    EXPECT_LT(rec.acceptPass[0], rec.acceptPass[1]);
    CloseFd(a);
    CloseFd(b);
}

TEST_F(TcpServerTest, ReportsDataAndOneDisconnectPerClose)
{
    ProbeServer s(16);
    const uint16_t port = s.GetRealBindAddr().Port;
    const int a = ConnectLoopback(port);
    const int b = ConnectLoopback(port);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.accepted.size() == 2; }));
    ASSERT_TRUE(WriteAll(a, "from a", 6));
    ASSERT_TRUE(WriteAll(b, "from b", 6));
    ASSERT_TRUE(rec.WaitFor([&] { return rec.data.size() == 2; }));
    std::vector<int32_t> socks;
    s.GetDataSockets(socks);
    ASSERT_EQ(2u, socks.size());
    for (int32_t sock : socks) {
        // No order of the sockets is assumed; the peer's port decides which text belongs to which
        // socket.
        const std::string& got = rec.data[sock];
        const uint16_t peerPort = rec.remotes[sock].Port;
        EXPECT_EQ(peerPort == LocalPortOf(a) ? "from a" : "from b", got);
    }
    // The server answers on a data connection from another thread.
    const int32_t sockOfA = rec.remotes[socks[0]].Port == LocalPortOf(a) ? socks[0] : socks[1];
    EXPECT_EQ(5, s.mysend(sockOfA, "reply", 5, 0));
    char buf[5];
    ASSERT_TRUE(ReadExactly(a, buf, 5));
    EXPECT_EQ(std::string("reply"), std::string(buf, 5));

    CloseFd(a);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closed.size() == 1; }));
    EXPECT_EQ(sockOfA, rec.closed[0]);
    // The vector still holds two entries from before, so a size of 1 shows that the call replaces
    // the contents instead of adding to them. What remains in socks[0] is the socket of b.
    s.GetDataSockets(socks);
    EXPECT_EQ(1u, socks.size());
    EXPECT_FALSE(s.FindDataSocket(sockOfA, nullptr));
    EXPECT_EQ(-1, s.mysend(sockOfA, "x", 1, 0));

    // Closing from this side raises the callback once too.
    s.CloseDataSocket(socks[0]);
    EXPECT_TRUE(WaitForClose(b));
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closed.size() == 2; }));
    // Waits 200 ms for a third report that must not come.
    EXPECT_FALSE(rec.WaitFor([&] { return rec.closed.size() > 2; }, 200));
    CloseFd(b);
}

TEST(PostMsgByEventParam, FailedPostLeavesNoEntry)
{
    CEventParam* ring = CEventParam::GetInstance();
    const char part1[CPostMsgByEventParam::kPart1Len] = {1, 2, 3};
    EXPECT_FALSE(CPostMsgByEventParam::GetInstance()->PostMsgByEventParam(0x7ffffff0u, 0, part1, "abc", 3));
    // The newest id must lead to nothing: the message never arrived, so no receiver would delete
    // an entry left behind.
    const int32_t id = ring->LastID();
    EXPECT_FALSE(ring->GetEventParam(id, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr));

    // A successful post carries both parts to the thread.
    qm::CreateMessageQueue();
    ASSERT_TRUE(CPostMsgByEventParam::GetInstance()->PostMsgByEventParam(qm::GetCurrentThreadId(), 7, part1, "abc", 3));
    qm::MSG msg;
    ASSERT_EQ(1, qm::GetMessageTimeout(&msg, 0));
    EXPECT_EQ(qm::WM_COMMAND, msg.message);
    EXPECT_EQ(7u, msg.wParam);
    char p1[CPostMsgByEventParam::kPart1Len], p2[8];
    int32_t l1 = 0, l2 = 0;
    // The message carries only the entry's id in lParam and the caller's 7 in wParam; both parts
    // are fetched from the ring by that id. The second text is built from the reported length l2,
    // so it needs no terminating zero.
    ASSERT_TRUE(ring->GetEventParam(static_cast<int32_t>(msg.lParam), nullptr, p1, &l1, sizeof p1, p2, &l2, sizeof p2,
                                    nullptr, nullptr));
    EXPECT_EQ(CPostMsgByEventParam::kPart1Len, l1);
    EXPECT_EQ(0, std::memcmp(p1, part1, sizeof p1));
    EXPECT_EQ("abc", std::string(p2, static_cast<size_t>(l2)));
    // Success here shows that reading the entry left it in the ring; the receiver has to delete
    // it.
    EXPECT_TRUE(ring->DeleteEventParam(static_cast<int32_t>(msg.lParam)));
}

} // namespace
