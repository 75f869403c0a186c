#include "terminal/util/TcpPortMap.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sstream>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/PostMsgByEventParam.h"
#include "terminal/util/TcpClientWorker.h"
#include "terminal/util/TcpServerWorker.h"
#include "tests/util/SocketTestKit.h"

using namespace qmtest;

// Looks at the relay's connections and posts events as its clients' callbacks do.
struct TcpPortMapInspect {
    struct Conn {
        int32_t dataSocket = -1;
        int32_t clientObjId = 0;
        int32_t clientSocket = -1;
    };
    // The relay's only connection (tests open one at a time).
    static Conn OnlyConn()
    {
        CTcpPortMap* relay = CTcpPortMap::GetInstance();
        std::lock_guard<std::shared_mutex> g(relay->MapLock);
        Conn c;
        if (relay->Conns.size() == 1 && relay->Conns.begin()->second.Client) {
            c.dataSocket = relay->Conns.begin()->first;
            c.clientObjId = relay->Conns.begin()->second.Client->GetObjID();
            c.clientSocket = relay->Conns.begin()->second.Client->GetSocket();
        }
        return c;
    }
    // Keeps the relay's worker from handling events while it lives.
    static std::unique_lock<std::shared_mutex> HoldWorker()
    {
        return std::unique_lock<std::shared_mutex>(CTcpPortMap::GetInstance()->MapLock);
    }
    // Whether the server of the mapping on localPort has dataSocket, connected from peerPort
    // (0: from anywhere). The caller holds the worker.
    static bool ServerHasSocket(uint16_t localPort, int32_t dataSocket, uint16_t peerPort)
    {
        for (const auto& kv : CTcpPortMap::GetInstance()->Mappings) {
            SockAddr peer;
            if (kv.first.Port == localPort && kv.second.Server &&
                kv.second.Server->FindDataSocket(dataSocket, &peer))
                return peerPort == 0 || peer.Port == peerPort;
        }
        return false;
    }
    static bool PostClientEvent(int32_t command, int32_t dataSocket, int32_t clientObjId, const std::string& data)
    {
        PortMapEvent ev{};
        ev.Len = static_cast<int32_t>(data.size());
        ev.Socket = 1000;
        ev.UserData = dataSocket;
        return CPostMsgByEventParam::GetInstance()->PostMsgByEventParam(
            CTcpPortMap::WorkerThreadId(), command, &ev, data.empty() ? nullptr : data.data(),
            static_cast<int32_t>(data.size()), clientObjId);
    }
};

namespace {

const uint32_t kPortMapLoopback = htonl(INADDR_LOOPBACK);

// One mapping of the relay, closed again (as when its API is released) at scope end.
class RelayMapping {
public:
    RelayMapping(int32_t mode, uint16_t targetPort, uint16_t proxyPort, bool apiRunning = true)
    {
        info.Mode = mode;
        info.TargetAddr = SockAddr(kPortMapLoopback, targetPort);
        info.ProxyAddr = SockAddr(kPortMapLoopback, proxyPort);
        ok = CTcpPortMap::GetInstance()->AddMap(info);
        if (ok && apiRunning)
            CTcpPortMap::GetInstance()->OnApiStarted(info.TargetAddr);
    }
    ~RelayMapping()
    {
        if (ok)
            CTcpPortMap::GetInstance()->OnApiReleased(info.TargetAddr);
    }
    uint16_t Port() const { return info.LocalAddr.Port; }

    PortMapInfo info;
    bool ok = false;
};

std::string ConnectLine(uint16_t port)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "CONNECT 127.0.0.1:%u HTTP/1.0\r\n\r\n", static_cast<unsigned>(port));
    return buf;
}

// Sends `out` and reads as many bytes back at the same time, so that neither side stalls.
std::string Exchange(int fd, const std::string& out)
{
    std::string in(out.size(), '\0');
    bool readOk = false;
    std::thread reader([&] { readOk = ReadExactly(fd, &in[0], in.size(), 20000); });
    const bool writeOk = WriteAll(fd, out.data(), out.size());
    reader.join();
    return writeOk && readOk ? in : std::string();
}

TEST(TcpPortMap, TunnelsThroughTinyproxyIncludingEarlyBytesAndLargeTransfers)
{
    EchoServer echo;
    TinyProxy proxy(echo.Port());
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    RelayMapping map(1, echo.Port(), proxy.Port());
    ASSERT_TRUE(map.ok);
    ASSERT_NE(0, map.Port());

    const int fd = ConnectLoopback(map.Port());
    ASSERT_GE(fd, 0);
    // Sent at once, before the proxy can have answered: held back, then sent in order.
    const std::string first = Pattern(100, 1), second = Pattern(200, 2);
    ASSERT_TRUE(WriteAll(fd, first.data(), first.size()));
    ASSERT_TRUE(WriteAll(fd, second.data(), second.size()));
    std::string back(300, '\0');
    ASSERT_TRUE(ReadExactly(fd, &back[0], back.size()));
    EXPECT_TRUE(back == first + second);

    const std::string big = Pattern(8 << 20, 3);
    const std::string echoed = Exchange(fd, big);
    EXPECT_EQ(big.size(), echoed.size());
    EXPECT_TRUE(echoed == big);
    CloseFd(fd);
}

TEST(TcpPortMap, DirectModeCopiesBothWaysFromTheFirstByte)
{
    EchoServer echo;
    RelayMapping map(0, echo.Port(), 0);
    ASSERT_TRUE(map.ok);
    const int fd = ConnectLoopback(map.Port());
    ASSERT_GE(fd, 0);
    const std::string data = Pattern(2 << 20, 4);
    EXPECT_TRUE(Exchange(fd, data) == data);
    CloseFd(fd);
}

TEST(TcpPortMap, SideThatReadsLateLosesNothing)
{
    uint16_t frontPort = 0;
    const int lfd = ListenLoopback(&frontPort);
    RelayMapping map(0, frontPort, 0);
    ASSERT_TRUE(map.ok);
    const int fd = ConnectLoopback(map.Port());
    const int front = AcceptOne(lfd);
    ASSERT_GE(front, 0);
    const std::string down = Pattern(16 << 20, 9), up = Pattern(16 << 20, 10);
    // Both sides write far more than the socket buffers hold before the other side reads.
    std::thread frontWriter([&] { WriteAll(front, down.data(), down.size()); });
    std::thread localWriter([&] { WriteAll(fd, up.data(), up.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string gotDown(down.size(), '\0'), gotUp(up.size(), '\0');
    bool upOk = false;
    std::thread frontReader([&] { upOk = ReadExactly(front, &gotUp[0], gotUp.size(), 20000); });
    EXPECT_TRUE(ReadExactly(fd, &gotDown[0], gotDown.size(), 20000));
    frontReader.join();
    frontWriter.join();
    localWriter.join();
    EXPECT_TRUE(upOk);
    EXPECT_TRUE(gotDown == down);
    EXPECT_TRUE(gotUp == up);
    CloseFd(front);
    CloseFd(fd);
    CloseFd(lfd);
}

TEST(TcpPortMap, HeldBackBytesFollowTheProxyAnswerAndFrontBytesAfterItArePassedOn)
{
    struct Case {
        const char* name;
        std::vector<std::string> answer; // written piece by piece
    };
    const Case cases[] = {
        {"answer and front bytes in one write", {"HTTP/1.0 200 Connection established\r\n\r\nFRONT"}},
        {"short first piece", {"HTTP/1.1 200 OK\r\n", "\r\nFRONT"}},
        {"byte by byte", {"H", "T", "T", "P", "/", "1", ".", "0", " ", "2", "0", "0", " ", "O", "K", "\r", "\n",
                          "\r", "\n", "FRONT"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        uint16_t proxyPort = 0;
        const int lfd = ListenLoopback(&proxyPort);
        const uint16_t frontPort = FreeLoopbackPort();
        RelayMapping map(1, frontPort, proxyPort);
        ASSERT_TRUE(map.ok);
        const int fd = ConnectLoopback(map.Port());
        const int pfd = AcceptOne(lfd);
        ASSERT_GE(pfd, 0);
        std::string request;
        ASSERT_TRUE(ReadHeader(pfd, &request));
        EXPECT_EQ(ConnectLine(frontPort), request);

        const std::string a = Pattern(100, 5), b = Pattern(200, 6);
        ASSERT_TRUE(WriteAll(fd, a.data(), a.size()));
        ASSERT_TRUE(WriteAll(fd, b.data(), b.size()));
        EXPECT_EQ("", ReadAvailable(pfd, 200)); // nothing passes before the answer

        for (const std::string& piece : tc.answer) {
            ASSERT_TRUE(WriteAll(pfd, piece.data(), piece.size()));
            if (tc.answer.size() > 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        char front[5];
        ASSERT_TRUE(ReadExactly(fd, front, sizeof front));
        EXPECT_EQ("FRONT", std::string(front, sizeof front));
        std::string held(300, '\0');
        ASSERT_TRUE(ReadExactly(pfd, &held[0], held.size()));
        EXPECT_TRUE(held == a + b);
        EXPECT_EQ("", ReadAvailable(fd, 50)); // no part of the answer reached the local side

        // The tunnel is open both ways.
        ASSERT_TRUE(WriteAll(fd, "up", 2));
        char up[2];
        ASSERT_TRUE(ReadExactly(pfd, up, 2));
        ASSERT_TRUE(WriteAll(pfd, "down", 4));
        char down[4];
        ASSERT_TRUE(ReadExactly(fd, down, 4));
        EXPECT_EQ("down", std::string(down, 4));
        CloseFd(pfd);
        EXPECT_TRUE(WaitForClose(fd)); // the outgoing side closed: the local one follows
        CloseFd(fd);
        CloseFd(lfd);
    }
}

TEST(TcpPortMap, ProxyThatRefusesOrMisbehavesClosesTheLocalConnection)
{
    struct Case {
        const char* name;
        std::string answer;
        bool closeAfter;
    };
    const Case cases[] = {
        {"407", "HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n", false},
        {"403 with body", "HTTP/1.1 403 Forbidden\r\n\r\n<html>no</html>", false},
        {"garbage", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false},
        {"garbage without blank line", std::string(9000, 'x'), false},
        {"close before answering", "", true},
        {"close in the middle of the answer", "HTTP/1.0 200 Conn", true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        uint16_t proxyPort = 0;
        const int lfd = ListenLoopback(&proxyPort);
        RelayMapping map(1, FreeLoopbackPort(), proxyPort);
        ASSERT_TRUE(map.ok);
        const int fd = ConnectLoopback(map.Port());
        const int pfd = AcceptOne(lfd);
        ASSERT_GE(pfd, 0);
        ASSERT_TRUE(ReadHeader(pfd, nullptr));
        ASSERT_TRUE(WriteAll(fd, "early", 5));
        if (!tc.answer.empty()) {
            ASSERT_TRUE(WriteAll(pfd, tc.answer.data(), tc.answer.size()));
        }
        if (tc.closeAfter)
            CloseFd(pfd);
        std::string seen;
        char buf[4096];
        bool closed = false;
        for (;;) {
            const std::string got = ReadAvailable(fd, 10000);
            if (got.empty()) {
                closed = recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0;
                break;
            }
            seen += got;
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ("", seen); // nothing of the proxy's answer reaches the local side
        if (!tc.closeAfter)
            CloseFd(pfd);
        CloseFd(fd);
        CloseFd(lfd);
    }
}

TEST(TcpPortMap, ProxyThatNeverAnswersTimesOut)
{
    qm::ManualClock& clock = LastingManualClock();
    qm::ScopedClock scoped(clock);
    uint16_t proxyPort = 0;
    const int lfd = ListenLoopback(&proxyPort);
    RelayMapping map(1, FreeLoopbackPort(), proxyPort);
    ASSERT_TRUE(map.ok);
    const int fd = ConnectLoopback(map.Port());
    const int pfd = AcceptOne(lfd);
    ASSERT_GE(pfd, 0);
    ASSERT_TRUE(ReadHeader(pfd, nullptr));
    clock.Advance(CTcpPortMap::kProxyAnswerTimeoutMs - 1000);
    EXPECT_FALSE(WaitForClose(fd, 300));
    clock.Advance(2000);
    EXPECT_TRUE(WaitForClose(fd));
    EXPECT_TRUE(WaitForClose(pfd)); // the outgoing connection is dropped too
    CloseFd(pfd);
    CloseFd(fd);
    CloseFd(lfd);
}

TEST(TcpPortMap, HeldBackBytesAreBounded)
{
    uint16_t proxyPort = 0;
    const int lfd = ListenLoopback(&proxyPort);
    RelayMapping map(1, FreeLoopbackPort(), proxyPort);
    ASSERT_TRUE(map.ok);
    const int fd = ConnectLoopback(map.Port());
    const int pfd = AcceptOne(lfd);
    ASSERT_TRUE(ReadHeader(pfd, nullptr));
    const std::string lots = Pattern(CTcpPortMap::kMaxEarlyData + 1, 8);
    WriteAll(fd, lots.data(), lots.size());
    EXPECT_TRUE(WaitForClose(fd));
    EXPECT_TRUE(WaitForClose(pfd));
    CloseFd(pfd);
    CloseFd(fd);
    CloseFd(lfd);
}

TEST(TcpPortMap, MappingsListenOnLoopbackOnlyWhileTheirApiRuns)
{
    EchoServer echo;
    CTcpPortMap* relay = CTcpPortMap::GetInstance();
    PortMapInfo info;
    info.LocalAddr = SockAddr(0, 0); // whatever the caller asks, the relay takes 127.0.0.1
    info.Mode = 0;
    info.TargetAddr = SockAddr(kPortMapLoopback, echo.Port());
    ASSERT_TRUE(relay->AddMap(info));
    EXPECT_EQ(kPortMapLoopback, info.LocalAddr.IP);
    ASSERT_NE(0, info.LocalAddr.Port);

    SockAddr found;
    EXPECT_TRUE(relay->FindMap(info.TargetAddr, &found));
    EXPECT_EQ(info.LocalAddr, found);
    EXPECT_FALSE(relay->FindMap(SockAddr(kPortMapLoopback, static_cast<uint16_t>(echo.Port() + 1)), nullptr));

    // A second mapping for the same front gives the existing port.
    PortMapInfo again = info;
    again.LocalAddr = SockAddr(kPortMapLoopback, 0);
    EXPECT_TRUE(relay->AddMap(again));
    EXPECT_EQ(info.LocalAddr, again.LocalAddr);

    // Not running yet: a local connection is closed at once.
    int fd = ConnectLoopback(info.LocalAddr.Port);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WaitForClose(fd));
    CloseFd(fd);

    ASSERT_TRUE(relay->OnApiStarted(info.TargetAddr));
    fd = ConnectLoopback(info.LocalAddr.Port);
    EXPECT_EQ("hi", Exchange(fd, "hi"));
    relay->OnApiReleased(info.TargetAddr);
    EXPECT_TRUE(WaitForClose(fd));
    CloseFd(fd);
    EXPECT_FALSE(relay->FindMap(info.TargetAddr, nullptr));
    EXPECT_LT(ConnectLoopback(info.LocalAddr.Port), 0);
}

// A direct-mode mapping to a front of the test's own and one local connection through it.
struct DirectLink {
    uint16_t frontPort = 0;
    int lfd = ListenLoopback(&frontPort);
    RelayMapping map{0, frontPort, 0};
    int local = -1;
    int front = -1;

    // A new local connection and the front's end of it, with one byte through so that the
    // relay holds both sockets; false when it could not be made.
    bool Open()
    {
        CloseFd(local);
        CloseFd(front);
        local = map.ok ? ConnectLoopback(map.Port()) : -1;
        front = local >= 0 ? AcceptOne(lfd) : -1;
        char one;
        return front >= 0 && WriteAll(local, "x", 1) && ReadExactly(front, &one, 1);
    }
    ~DirectLink()
    {
        CloseFd(local);
        CloseFd(front);
        CloseFd(lfd);
    }
};

TEST(TcpPortMap, EventsOfADestroyedClientDoNotReachTheConnectionThatReusedItsSocket)
{
    DirectLink link;
    ASSERT_TRUE(link.Open());
    const TcpPortMapInspect::Conn old = TcpPortMapInspect::OnlyConn();
    ASSERT_NE(0, old.clientObjId);
    CloseFd(link.local);
    link.local = -1;
    EXPECT_TRUE(WaitForClose(link.front)); // the relay destroyed the old client

    ASSERT_TRUE(link.Open());
    const int fd2 = link.local, front2 = link.front;
    const TcpPortMapInspect::Conn cur = TcpPortMapInspect::OnlyConn();
    ASSERT_NE(old.clientObjId, cur.clientObjId);

    // Late events of the old client, naming the socket number the new connection now has:
    // received bytes, a close and a connect failure.
    ASSERT_TRUE(TcpPortMapInspect::PostClientEvent(4, cur.dataSocket, old.clientObjId, "STALE"));
    ASSERT_TRUE(TcpPortMapInspect::PostClientEvent(5, cur.dataSocket, old.clientObjId, ""));
    ASSERT_TRUE(TcpPortMapInspect::PostClientEvent(8, cur.dataSocket, old.clientObjId, ""));

    // The new connection's own bytes come after them and are the first to arrive.
    ASSERT_TRUE(WriteAll(front2, "live", 4));
    char got[4] = {};
    ASSERT_TRUE(ReadExactly(fd2, got, sizeof got));
    EXPECT_EQ("live", std::string(got, sizeof got));
    EXPECT_EQ(cur.clientObjId, TcpPortMapInspect::OnlyConn().clientObjId);
    ASSERT_TRUE(WriteAll(fd2, "up", 2));
    char up[2] = {};
    EXPECT_TRUE(ReadExactly(front2, up, sizeof up));
    EXPECT_EQ("up", std::string(up, sizeof up));
    CloseFd(front2);
    link.front = -1;
    EXPECT_TRUE(WaitForClose(fd2)); // the client's own close still ends it
}

// True when pred holds within timeoutMs.
template <class Pred>
bool WaitUntil(Pred pred, int timeoutMs = 10000)
{
    const int64_t deadline = qm::SteadyMs() + timeoutMs;
    while (!pred()) {
        if (qm::SteadyMs() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Both ends of a connection close at once and a new local connection takes the data socket's
// number before the relay has handled either close: the late close of the old outgoing side
// ends the old connection only, and the new one is relayed.
TEST(TcpPortMap, LateCloseOfTheOldConnectionSparesTheNewOneOnItsSocketNumber)
{
    DirectLink link;
    ASSERT_TRUE(link.Open());
    const TcpPortMapInspect::Conn old = TcpPortMapInspect::OnlyConn();
    ASSERT_GE(old.dataSocket, 0);
    const int fresh = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // takes no number freed below
    ASSERT_GE(fresh, 0);
    // Numbers are given lowest first: fill the free ones below the data socket's.
    std::vector<int> fillers;
    for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) {
        if (fd > old.dataSocket) {
            close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    struct CloseAll {
        std::vector<int>& fds;
        ~CloseAll()
        {
            for (int fd : fds)
                close(fd);
        }
    } closeFillers{fillers};
    {
        auto hold = TcpPortMapInspect::HoldWorker();
        ASSERT_TRUE(TcpPortMapInspect::PostClientEvent(5, old.dataSocket, old.clientObjId, ""));
        shutdown(link.local, SHUT_WR); // the relay closes its end; this number stays taken
        ASSERT_TRUE(WaitUntil([&] { return !TcpPortMapInspect::ServerHasSocket(link.map.Port(), old.dataSocket, 0); }));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = kPortMapLoopback;
        sa.sin_port = htons(link.map.Port());
        ASSERT_EQ(0, connect(fresh, reinterpret_cast<const sockaddr*>(&sa), sizeof sa));
        sockaddr_in me{};
        socklen_t meLen = sizeof me;
        ASSERT_EQ(0, getsockname(fresh, reinterpret_cast<sockaddr*>(&me), &meLen));
        if (!WaitUntil([&] { return TcpPortMapInspect::ServerHasSocket(link.map.Port(), old.dataSocket, ntohs(me.sin_port)); },
                       2000)) {
            CloseFd(fresh);
            GTEST_SKIP() << "the new connection did not get the old data socket's number";
        }
    }
    EXPECT_TRUE(WaitForClose(link.front)); // the old outgoing connection ends
    const int front2 = AcceptOne(link.lfd);
    ASSERT_GE(front2, 0) << "the new connection was not relayed";
    char got[4] = {};
    EXPECT_TRUE(WriteAll(fresh, "ping", 4) && ReadExactly(front2, got, 4));
    EXPECT_EQ("ping", std::string(got, 4));
    EXPECT_TRUE(WriteAll(front2, "pong", 4) && ReadExactly(fresh, got, 4));
    EXPECT_EQ("pong", std::string(got, 4));
    CloseFd(front2);
    CloseFd(fresh);
}

bool NoDelay(int fd)
{
    int v = 0;
    socklen_t len = sizeof v;
    return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, &len) == 0 && v != 0;
}

// A small answer that follows one not yet acknowledged would wait for the CTP side's delayed
// acknowledgement: both of the relay's sockets send at once.
TEST(TcpPortMap, BothSocketsOfAConnectionSendSmallFramesAtOnce)
{
    DirectLink link;
    ASSERT_TRUE(link.Open());
    const TcpPortMapInspect::Conn c = TcpPortMapInspect::OnlyConn();
    ASSERT_GE(c.dataSocket, 0);
    ASSERT_GE(c.clientSocket, 0);
    EXPECT_TRUE(NoDelay(c.dataSocket)) << "local side";
    EXPECT_TRUE(NoDelay(c.clientSocket)) << "outgoing side";
}

std::string RelayLog()
{
    char folder[512];
    if (!qm_log::LogFolder(folder, sizeof folder))
        return "";
    std::ifstream in(std::string(folder) + "log/TcpPortMap.log", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Position of the first line after `from` that holds every piece; npos when there is none.
size_t FindLine(const std::string& log, size_t from, std::initializer_list<std::string> pieces)
{
    for (size_t at = from; at < log.size();) {
        const size_t end = std::min(log.find('\n', at), log.size());
        const std::string line = log.substr(at, end - at);
        bool all = true;
        for (const std::string& p : pieces)
            all = all && line.find(p) != std::string::npos;
        if (all)
            return at;
        at = end + 1;
    }
    return std::string::npos;
}

// A forwarded frame's lines are written after its bytes went out: none is lost and the
// callback's line comes before the forward's, in both directions.
TEST(TcpPortMap, ForwardedFramesKeepTheirLogLinesInOrder)
{
    DirectLink link;
    ASSERT_TRUE(link.Open());
    const int fd = link.local, front = link.front;
    const size_t start = RelayLog().size();
    const std::string up = Pattern(777, 7), down = Pattern(555, 8);
    std::string got(up.size(), '\0');
    ASSERT_TRUE(WriteAll(fd, up.data(), up.size()));
    ASSERT_TRUE(ReadExactly(front, &got[0], got.size()));
    EXPECT_EQ(up, got);
    got.assign(down.size(), '\0');
    ASSERT_TRUE(WriteAll(front, down.data(), down.size()));
    ASSERT_TRUE(ReadExactly(fd, &got[0], got.size()));
    EXPECT_EQ(down, got);

    const TcpPortMapInspect::Conn c = TcpPortMapInspect::OnlyConn();
    const std::string sock = "hDataSocket=" + std::to_string(c.dataSocket);
    const std::string user = "UserData=" + std::to_string(c.dataSocket);
    struct Step {
        std::initializer_list<std::string> callback, forward;
    };
    const Step steps[] = {
        {{"TcpSvr_RcvDataCB() \t\tDataLen=777 ", sock}, {"TcpSvr_RcvDataCB()_Inter DataLen=777 ", sock, "转发数据"}},
        {{"TcpClt_RcvDataCB() \t\t", user, "DataLen=555"}, {"TcpClt_RcvDataCB() \t\t", user, "转发数据 DataLen=555"}},
    };
    // Each socket thread writes a frame's lines once its bytes went out: the first frame's
    // thread may write them after the second frame's, so both are awaited.
    const auto allWritten = [&](const std::string& log) {
        for (const Step& st : steps) {
            const size_t cb = FindLine(log, start, st.callback);
            if (cb == std::string::npos || FindLine(log, cb, st.forward) == std::string::npos)
                return false;
        }
        return true;
    };
    const int64_t deadline = qm::SteadyMs() + 10000;
    std::string log;
    do {
        log = RelayLog();
        if (allWritten(log))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (qm::SteadyMs() < deadline);
    for (const Step& st : steps) {
        const size_t cb = FindLine(log, start, st.callback);
        ASSERT_NE(std::string::npos, cb) << *st.callback.begin();
        EXPECT_NE(std::string::npos, FindLine(log, cb, st.forward)) << *st.forward.begin();
    }
}

// DataLen of every line after `from` that holds every piece, with the line's position.
std::vector<std::pair<size_t, long>> LensOfLines(const std::string& log, size_t from,
                                                 std::initializer_list<std::string> pieces)
{
    std::vector<std::pair<size_t, long>> out;
    for (size_t at = FindLine(log, from, pieces); at != std::string::npos;) {
        const size_t len = log.find("DataLen=", at);
        out.emplace_back(at, std::strtol(log.c_str() + len + 8, nullptr, 10));
        at = FindLine(log, std::min(log.find('\n', at), log.size()) + 1, pieces);
    }
    return out;
}

// Writes `all` in frames of 1 to 700 bytes.
bool WriteFrames(int fd, const std::string& all, uint32_t seed)
{
    for (size_t at = 0; at < all.size();) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(all.size() - at, 1 + (seed >> 16) % 700);
        if (!WriteAll(fd, all.data() + at, n))
            return false;
        at += n;
    }
    return true;
}

// The two directions of a connection are forwarded by two threads at the same time. Many small
// frames sent from both ends at once arrive intact and in order, and every frame the relay read
// has its own line and then its forward line, with the same length, in both directions.
TEST(TcpPortMap, FramesOfBothDirectionsAtOnceKeepTheirOrderAndLogLines)
{
    DirectLink link;
    const size_t start = RelayLog().size();
    ASSERT_TRUE(link.Open()); // one byte up
    const TcpPortMapInspect::Conn c = TcpPortMapInspect::OnlyConn();
    ASSERT_GE(c.dataSocket, 0);
    const std::string up = Pattern(1 << 20, 21), down = Pattern(1 << 20, 22);
    std::string gotUp(up.size(), '\0'), gotDown(down.size(), '\0');
    bool upSent = false, downSent = false, upRead = false;
    std::thread upWriter([&] { upSent = WriteFrames(link.local, up, 1); });
    std::thread downWriter([&] { downSent = WriteFrames(link.front, down, 2); });
    std::thread upReader([&] { upRead = ReadExactly(link.front, &gotUp[0], gotUp.size(), 20000); });
    const bool downRead = ReadExactly(link.local, &gotDown[0], gotDown.size(), 20000);
    upWriter.join();
    downWriter.join();
    upReader.join();
    ASSERT_TRUE(upSent && downSent && upRead && downRead);
    EXPECT_TRUE(gotUp == up);
    EXPECT_TRUE(gotDown == down);

    const std::string ds = std::to_string(c.dataSocket);
    struct Direction {
        const char* name;
        std::initializer_list<std::string> read, forward;
        size_t bytes;
    };
    const Direction dirs[] = {
        {"local to front", {"TcpSvr_RcvDataCB() \t\tDataLen=", "hDataSocket=" + ds + "\r"},
         {"TcpSvr_RcvDataCB()_Inter DataLen=", "hDataSocket=" + ds + " 转发数据"}, 1 + up.size()},
        {"front to local", {"TcpClt_RcvDataCB() \t\t", "UserData=" + ds + " DataLen="},
         {"TcpClt_RcvDataCB() \t\t", "UserData=" + ds + " 转发数据 DataLen="}, down.size()},
    };
    auto total = [](const std::vector<std::pair<size_t, long>>& lines) {
        size_t sum = 0;
        for (const auto& l : lines)
            sum += static_cast<size_t>(l.second);
        return sum;
    };
    // The lines of the last frames may still be on their way to the file.
    const int64_t deadline = qm::SteadyMs() + 10000;
    std::string log;
    for (;;) {
        log = RelayLog();
        bool all = true;
        for (const Direction& d : dirs)
            all = all && total(LensOfLines(log, start, d.forward)) >= d.bytes;
        if (all || qm::SteadyMs() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const Direction& d : dirs) {
        SCOPED_TRACE(d.name);
        const auto reads = LensOfLines(log, start, d.read), forwards = LensOfLines(log, start, d.forward);
        EXPECT_EQ(d.bytes, total(reads));
        ASSERT_EQ(reads.size(), forwards.size());
        for (size_t i = 0; i < reads.size(); ++i) {
            ASSERT_EQ(reads[i].second, forwards[i].second) << "frame " << i;
            ASSERT_LT(reads[i].first, forwards[i].first) << "frame " << i;
        }
    }
}

TEST(TcpPortMap, AddMapFailsWhenTheLocalPortCannotBeBound)
{
    uint16_t busy = 0;
    const int holder = ListenLoopback(&busy);
    PortMapInfo info;
    info.LocalAddr = SockAddr(kPortMapLoopback, busy);
    info.TargetAddr = SockAddr(kPortMapLoopback, FreeLoopbackPort());
    info.ProxyAddr = SockAddr(kPortMapLoopback, 3128);
    EXPECT_FALSE(CTcpPortMap::GetInstance()->AddMap(info));
    EXPECT_FALSE(CTcpPortMap::GetInstance()->FindMap(info.TargetAddr, nullptr));
    CloseFd(holder);
}

} // namespace
