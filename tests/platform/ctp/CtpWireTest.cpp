// Framing, front addresses, and a front that meets broken peers.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ctp/net/Kinds.h"
#include "platform/ctp/net/Socket.h"
#include "platform/ctp/net/Wire.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace ctptest;
using namespace qm::ctpnet;

namespace {

// Builds one frame for the tests below with the request number fixed at 7. An empty record is
// passed as nullptr, so the frame carries no record at all, not one of length zero. With info set,
// a zeroed 88-byte block goes in as response information; EncodeFrame gets no size for it, so the
// buffer has to cover what it reads.
std::string Encoded(uint32_t kind, const std::string& record, bool info)
{
    std::string out;
    char rsp[88] = {};
    EncodeFrame(out, kind, 7, true, record.empty() ? nullptr : record.data(), record.size(), info ? rsp : nullptr);
    return out;
}

TEST(CtpWire, FramesSurviveAnySplitOfTheStream)
{
    // The four frames cover the possible bodies: record alone, response information alone, a
    // longer record, and neither. The checks on got[0] to got[3] depend on this order.
    std::string stream = Encoded(101, std::string(88, 'a'), false) + Encoded(10101, "", true) +
                         Encoded(500, std::string(656, 'b'), false) + Encoded(10200, "", false);
    // With 1-byte chunks the 656-byte record arrives over 656 feeds, with 16-byte chunks over at
    // least 41, so heads and bodies are cut at many different places.
    for (size_t chunk : {size_t(1), size_t(7), size_t(16), size_t(1000)}) {
        FrameReader r;
        std::vector<Frame> got;
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            ASSERT_EQ(FrameReader::State::Ok, r.Feed(stream.data() + pos, std::min(chunk, stream.size() - pos)));
            Frame f;
            // One feed may complete several frames or none, so the reader is drained until Next
            // has nothing more to give.
            while (r.Next(f))
                got.push_back(f);
        }
        ASSERT_EQ(4u, got.size()) << chunk;
        EXPECT_EQ(88u, got[0].RecordSize());
        EXPECT_EQ(nullptr, got[0].RspInfo());
        EXPECT_EQ(nullptr, got[1].Record());
        EXPECT_NE(nullptr, got[1].RspInfo());
        EXPECT_EQ(656u, got[2].RecordSize());
        EXPECT_FALSE(got[3].hasRecord || got[3].hasRspInfo);
        // Bytes still pending here would mean that the reader had miscounted a frame's length.
        EXPECT_EQ(0u, r.Pending());
    }
}

TEST(CtpWire, BrokenHeadsAreRefused)
{
    // Changes a single byte of an otherwise good frame, so a refusal can only come from that byte.
    auto patched = [](size_t at, uint8_t v) {
        std::string f = Encoded(101, std::string(88, 'a'), false);
        f[at] = static_cast<char>(v);
        return f;
    };
    std::string tooLong = Encoded(101, std::string(88, 'a'), false);
    // One past the limit, written over the length in the first four bytes. The frame still brings
    // just 88 bytes of body, so the reader has to refuse on the head alone instead of waiting for
    // the rest.
    uint32_t big = kMaxBody + 1;
    std::memcpy(&tooLong[0], &big, 4);
    std::string infoWithoutRoom = Encoded(10101, "", true);
    // A body of 10 bytes cannot hold the response information that the head still announces.
    uint32_t small = 10;
    std::memcpy(&infoWithoutRoom[0], &small, 4);
    const std::pair<const char*, std::string> cases[] = {
        {"bad magic", patched(15, 0x00)},
        {"bad flag", patched(12, 2)},
        {"too long", tooLong},
        {"length without parts", patched(13, 0)},
        {"response information longer than the body", infoWithoutRoom},
    };
    for (const auto& c : cases) {
        FrameReader r;
        EXPECT_EQ(FrameReader::State::Broken, r.Feed(c.second.data(), c.second.size())) << c.first;
        Frame f;
        // Once broken, the reader must not hand out a frame from the bytes it was fed.
        EXPECT_FALSE(r.Next(f)) << c.first;
    }
}

TEST(CtpWire, FrontAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* user;
        const char* pass;
        const char* proxy;
        int proxyPort;
    };
    // In the proxy form the front stands before the slash and the proxy after the '@'. The user
    // ends at the first colon, so "user:pa:ss" gives user "user" and password "pa:ss". The refused
    // rows lack a port or a scheme, name an unsupported scheme, or have a port above 65535.
    const Case cases[] = {
        {"tcp://180.168.146.187:10130", true, "tcp", "180.168.146.187", 10130, "", "", "", 0},
        {"  tcp://front.example:41205  ", true, "tcp", "front.example", 41205, "", "", "", 0},
        {"socks5://10.0.0.1:41205/u:p@127.0.0.1:1080", true, "socks5", "10.0.0.1", 41205, "u", "p", "127.0.0.1", 1080},
        {"socks4a://front:1/@proxy:1080", true, "socks4a", "front", 1, "", "", "proxy", 1080},
        {"socks4://front:1/:@proxy:1080", true, "socks4", "front", 1, "", "", "proxy", 1080},
        {"socks5://h:1/user:pa:ss@proxy:9", true, "socks5", "h", 1, "user", "pa:ss", "proxy", 9},
        {"tcp://nohost", false, "", "", 0, "", "", "", 0},
        {"tcp://h:99999", false, "", "", 0, "", "", "", 0},
        {"http://h:80", false, "", "", 0, "", "", "", 0},
        {"socks5://h:1/u:p@proxy", false, "", "", 0, "", "", "", 0},
        {"h:1", false, "", "", 0, "", "", "", 0},
    };
    for (const Case& c : cases) {
        FrontAddress a;
        ASSERT_EQ(c.ok, ParseFrontAddress(c.text, a)) << c.text;
        // A refused address has no fields worth comparing; the empty values in those rows are
        // fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(c.scheme, a.scheme);
        EXPECT_EQ(c.host, a.host);
        EXPECT_EQ(c.port, a.port);
        EXPECT_EQ(c.user, a.proxyUser);
        EXPECT_EQ(c.pass, a.proxyPassword);
        EXPECT_EQ(c.proxy, a.proxyHost);
        EXPECT_EQ(c.proxyPort, a.proxyPort);
    }
}

// A raw connection to the front; true when the front closed it.
bool FrontClosed(int fd)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        // The 10 s limit applies to each wait, not to the whole loop. A timeout or a poll error
        // counts as "not closed".
        if (poll(&p, 1, 10000) != 1)
            return false;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed. Data the front sent before that is read and dropped.
        if (n <= 0)
            return true;
    }
}

using BadPeerTest = FrontFixture;

// A logged-in client leaves an order resting while seven raw connections misbehave one after
// another. Afterwards the same client must still be able to query that order and have it filled.
TEST_F(BadPeerTest, ABrokenPeerLosesOnlyItsOwnConnection)
{
    TraderClient t(front.Port());
    t.Ready(kDemoUser);
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 20, 3141, 20));
    // A buy at 3130 is below the ask of 3141, so it rests instead of trading. It is the state that
    // the broken peers must not disturb.
    auto resting = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3130, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&resting, 1));
    ASSERT_TRUE(t.WaitOrderStatus(resting.OrderRef, CtpOrderStatus::NoTradeQueueing));

    // A good hello for the trader side. Put before a bad frame, it takes the connection past the
    // greeting, so the refusal is due to the frame that follows.
    WireHello hello{static_cast<uint32_t>(Side::Trader), kWireVersion, 2, 2, 0, 0};
    std::string helloFrame;
    EncodeFrame(helloFrame, K_Hello, 0, true, &hello, sizeof hello, nullptr);
    std::string oversized = Encoded(K_UserLogin, std::string(228, 'x'), false);
    uint32_t big = 0x7fffffff;
    std::memcpy(&oversized[0], &big, 4);
    // The framing is sound here, with length and record agreeing at 100 bytes; what is wrong is
    // the size for a login, which the other cases send with 228.
    std::string wrongSize = Encoded(K_UserLogin, std::string(100, 'x'), false);
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", std::string(64, '\x55')},
        {"request before hello", Encoded(K_UserLogin, std::string(228, 'x'), false)},
        {"unknown kind", helloFrame + Encoded(4242, std::string(8, 'x'), false)},
        {"oversized length", helloFrame + oversized},
        {"record of the wrong size", helloFrame + wrongSize},
        {"market-data request on a trader connection", helloFrame + Encoded(K_SubMarketData, std::string(31, 'x'), false)},
    };
    std::string err;
    FrontAddress addr;
    ASSERT_TRUE(ParseFrontAddress("tcp://127.0.0.1:" + std::to_string(front.Port()), addr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        int fd = ConnectFront(addr, 3000, err);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, c.second.data(), c.second.size()));
        EXPECT_TRUE(FrontClosed(fd));
        CloseFd(fd);
    }
    // Half a frame, then gone.
    int fd = ConnectFront(addr, 3000, err);
    ASSERT_GE(fd, 0);
    // substr applies to the login frame alone, so a whole hello is followed by the first 100 bytes
    // of a login that needs more than 228. This time the peer hangs up, not the front.
    std::string half = helloFrame + Encoded(K_UserLogin, std::string(228, 'x'), false).substr(0, 100);
    ASSERT_TRUE(SendAll(fd, half.data(), half.size()));
    CloseFd(fd);

    // The logged-in client is still served and its order is still there.
    EXPECT_EQ(0, t.disconnected);
    CThostFtdcQryOrderField q{};
    ASSERT_EQ(0, t.api->ReqQryOrder(&q, 99));
    ASSERT_TRUE(t.WaitLast(t.qryOrderAnswers, 99));
    {
        // The answers are collected in the client object, so its mutex is held while they are
        // read.
        std::lock_guard<std::mutex> lk(t.m);
        ASSERT_EQ(1u, t.qryOrders.size());
        EXPECT_EQ(CtpOrderStatus::NoTradeQueueing, t.qryOrders[0].OrderStatus);
    }
    // The ask drops to 3130, which meets the resting buy's limit, so the order made before the
    // broken peers now fills.
    ASSERT_TRUE(front.SetQuote("rb2510", 3128, 20, 3130, 20));
    ASSERT_TRUE(t.WaitOrderStatus(resting.OrderRef, CtpOrderStatus::AllTraded));
    // The one connection left is the logged-in client's; the six refused peers and the half-frame
    // peer must be gone from the count.
    EXPECT_EQ(1, front.ConnectionCount());
}

} // namespace
