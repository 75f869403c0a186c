#include "terminal/util/TcpPortMap.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/util/PostMsgByEventParam.h"
#include "terminal/util/TcpClientWorker.h"
#include "tests/util/SocketTestKit.h"

using namespace qmtest;

// Looks at the relay's connections and posts events as its clients' callbacks do.
struct TcpPortMapInspect {
    struct Conn {
        int32_t dataSocket = -1;
        int32_t clientObjId = 0;
    };
    // The relay's only connection (tests open one at a time).
    static Conn OnlyConn()
    {
        CTcpPortMap* relay = CTcpPortMap::GetInstance();
        CCritSecGuard g(relay->MapLock);
        Conn c;
        if (relay->Conns.size() == 1 && relay->Conns.begin()->second.Client) {
            c.dataSocket = relay->Conns.begin()->first;
            c.clientObjId = relay->Conns.begin()->second.Client->GetObjID();
        }
        return c;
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

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// One mapping of the relay, closed again (as when its API is released) at scope end.
class RelayMapping {
public:
    RelayMapping(int32_t mode, uint16_t targetPort, uint16_t proxyPort, bool apiRunning = true)
    {
        info.Mode = mode;
        info.TargetAddr = SockAddr(kLoopback, targetPort);
        info.ProxyAddr = SockAddr(kLoopback, proxyPort);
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
    info.TargetAddr = SockAddr(kLoopback, echo.Port());
    ASSERT_TRUE(relay->AddMap(info));
    EXPECT_EQ(kLoopback, info.LocalAddr.IP);
    ASSERT_NE(0, info.LocalAddr.Port);

    SockAddr found;
    EXPECT_TRUE(relay->FindMap(info.TargetAddr, &found));
    EXPECT_EQ(info.LocalAddr, found);
    EXPECT_FALSE(relay->FindMap(SockAddr(kLoopback, static_cast<uint16_t>(echo.Port() + 1)), nullptr));

    // A second mapping for the same front gives the existing port.
    PortMapInfo again = info;
    again.LocalAddr = SockAddr(kLoopback, 0);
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

TEST(TcpPortMap, EventsOfADestroyedClientDoNotReachTheConnectionThatReusedItsSocket)
{
    uint16_t frontPort = 0;
    const int lfd = ListenLoopback(&frontPort);
    RelayMapping map(0, frontPort, 0);
    ASSERT_TRUE(map.ok);

    const int fd1 = ConnectLoopback(map.Port());
    const int front1 = AcceptOne(lfd);
    ASSERT_GE(front1, 0);
    char one;
    ASSERT_TRUE(WriteAll(fd1, "x", 1));
    ASSERT_TRUE(ReadExactly(front1, &one, 1));
    const TcpPortMapInspect::Conn old = TcpPortMapInspect::OnlyConn();
    ASSERT_NE(0, old.clientObjId);
    CloseFd(fd1);
    EXPECT_TRUE(WaitForClose(front1)); // the relay destroyed the old client
    CloseFd(front1);

    const int fd2 = ConnectLoopback(map.Port());
    const int front2 = AcceptOne(lfd);
    ASSERT_GE(front2, 0);
    ASSERT_TRUE(WriteAll(fd2, "y", 1));
    ASSERT_TRUE(ReadExactly(front2, &one, 1));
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
    EXPECT_TRUE(WaitForClose(fd2)); // the client's own close still ends it
    CloseFd(fd2);
    CloseFd(lfd);
}

TEST(TcpPortMap, AddMapFailsWhenTheLocalPortCannotBeBound)
{
    uint16_t busy = 0;
    const int holder = ListenLoopback(&busy);
    PortMapInfo info;
    info.LocalAddr = SockAddr(kLoopback, busy);
    info.TargetAddr = SockAddr(kLoopback, FreeLoopbackPort());
    info.ProxyAddr = SockAddr(kLoopback, 3128);
    EXPECT_FALSE(CTcpPortMap::GetInstance()->AddMap(info));
    EXPECT_FALSE(CTcpPortMap::GetInstance()->FindMap(info.TargetAddr, nullptr));
    CloseFd(holder);
}

} // namespace
