/*
 * Checks how a front address becomes the one to connect to. ParseFrontAddr combines the front with
 * the proxy settings, giving a direct, SOCKS or relay address, and CheckFrontAddr tells whether an
 * address has a usable form. The direct and SOCKS cases only compare text, while the HTTP form
 * opens mappings in the process-wide CTcpPortMap, which stay until an API start and release are
 * reported for them.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "terminal/trading/PlatFormService.h"
#include "terminal/util/TcpPortMap.h"

namespace {

// Fills the text fields only; the HTTP test sets the numeric ResolvedAddr and Port itself.
ProxyParam Proxy(const std::string& type, const std::string& user = "", const std::string& password = "",
                 const std::string& addr = "", const std::string& port = "")
{
    ProxyParam p;
    p.Type = type;
    p.User = user;
    p.Password = password;
    p.Addr = addr;
    p.PortText = port;
    return p;
}

struct FrontCase {
    const char* name;
    const char* front;
    ProxyParam proxy;
    const char* expected;
};

TEST(ParseFrontAddr, DirectAndSocksForms)
{
    const FrontCase cases[] = {
        {"plain", "180.168.146.187:10130", Proxy(""), "tcp://180.168.146.187:10130"},
        {"with prefix", "tcp://180.168.146.187:10130", Proxy(""), "tcp://180.168.146.187:10130"},
        {"blanks around", "  tcp://180.168.146.187:10130 ", Proxy(""), "tcp://180.168.146.187:10130"},
        {"prefix inside", "x tcp://h:1", Proxy(""), "tcp://h:1"},
        {"other type", "h:1", Proxy("ftp", "u", "p", "10.0.0.1", "21"), "tcp://h:1"},
        {"HTTP in capitals", "h:1", Proxy("HTTP", "u", "p", "10.0.0.1", "8080"), "tcp://h:1"},
        {"SOCKS5 in capitals", "h:1", Proxy("SOCKS5", "u", "p", "10.0.0.1", "1080"), "tcp://h:1"},
        {"socks4 with user", "tcp://h:1", Proxy("socks4", "u", "pw", "10.0.0.1", "1080"),
         "socks4://h:1/u:pw@10.0.0.1:1080"},
        {"socks4 without user", "h:1", Proxy("socks4", "", "", "10.0.0.1", "1080"), "socks4://h:1/:@10.0.0.1:1080"},
        {"socks4a with user", "h:1", Proxy("socks4a", "u", "pw", "proxy.example", "1080"),
         "socks4a://h:1/u:pw@proxy.example:1080"},
        {"socks4a without user", "h:1", Proxy("socks4a", "", "", "proxy.example", "1080"),
         "socks4a://h:1/:@proxy.example:1080"},
        {"socks5 with user", " tcp://h:1", Proxy("socks5", "u", "pw", "10.0.0.1", "1080"),
         "socks5://h:1/u:pw@10.0.0.1:1080"},
        {"socks5 without user", "h:1", Proxy("socks5", "", "", "10.0.0.1", "1080"), "socks5://h:1/:@10.0.0.1:1080"},
        {"socks5 user only", "h:1", Proxy("socks5", "u", "", "10.0.0.1", "1080"), "socks5://h:1/u:@10.0.0.1:1080"},
    };
    for (const FrontCase& c : cases)
        EXPECT_EQ(c.expected, CPlatFormService::ParseFrontAddr(c.front, c.proxy)) << c.name;
}

// The http form maps the front through the relay on 127.0.0.1.
TEST(ParseFrontAddr, HttpFormsUseTheRelay)
{
    ProxyParam http = Proxy("http", "", "", "127.0.0.1", "3128");
    // The address is held in network byte order, hence htonl, while the port is a plain number.
    http.ResolvedAddr = htonl(INADDR_LOOPBACK);
    http.Port = 3128;

    SockAddr target;
    const std::string first = CPlatFormService::ParseFrontAddr("tcp://127.0.0.2", http, &target);
    // The relay's port is chosen at run time, so only the start of the address can be compared;
    // the next check rules out port 0.
    ASSERT_EQ(0u, first.find("tcp://127.0.0.1:")) << first;
    EXPECT_NE("tcp://127.0.0.1:0", first);
    // No port: the front's port 80 is mapped.
    EXPECT_EQ(SockAddr(inet_addr("127.0.0.2"), 80), target);
    EXPECT_TRUE(CTcpPortMap::GetInstance()->FindMap(SockAddr(inet_addr("127.0.0.2"), 80)));

    // A second login of the same front (or an equal quote front) reuses the relay's port.
    EXPECT_EQ(first, CPlatFormService::ParseFrontAddr("127.0.0.2:80", http));

    const std::string other = CPlatFormService::ParseFrontAddr("127.0.0.2:41213", http, &target);
    // The returned text names the relay, so the real front can only be seen through the target
    // output. A different front port is a different target and gets a relay port of its own.
    EXPECT_EQ(SockAddr(inet_addr("127.0.0.2"), 41213), target);
    EXPECT_NE(first, other);

    // What cannot be mapped gives no address at all.
    EXPECT_EQ("", CPlatFormService::ParseFrontAddr("no-such-host.invalid:41213", http));
    EXPECT_EQ("", CPlatFormService::ParseFrontAddr("127.0.0.2:port", http));
    ProxyParam unresolvedProxy = http;
    unresolvedProxy.ResolvedAddr = 0;
    // This front address has not been mapped above, so an existing mapping cannot answer for it
    // and the unresolved proxy has to matter.
    EXPECT_EQ("", CPlatFormService::ParseFrontAddr("127.0.0.3:41213", unresolvedProxy));

    // No API runs on them: close both mappings, so that no relay thread outlives the test.
    for (const SockAddr& t : {SockAddr(inet_addr("127.0.0.2"), 80), SockAddr(inet_addr("127.0.0.2"), 41213)}) {
        // A mapping is dropped when its API is released, so one start is reported first to pair
        // with that release.
        ASSERT_TRUE(CTcpPortMap::GetInstance()->OnApiStarted(t));
        CTcpPortMap::GetInstance()->OnApiReleased(t);
        EXPECT_FALSE(CTcpPortMap::GetInstance()->FindMap(t));
    }
}

TEST(CheckFrontAddr, UsableFormsOnly)
{
    struct Case {
        const char* addr;
        bool usable;
    } const cases[] = {
        {"tcp://127.0.0.1:41205", true},
        {"tcp://localhost:41205", true},
        {"socks5://127.0.0.1:41205/u:p@127.0.0.1:1080", true},
        {"socks5://no-such-host.invalid:41205/:@127.0.0.1:1080", true},  // the proxy resolves the name
        {"socks4a://no-such-host.invalid:41205/u:p@127.0.0.1:1080", true},
        {"socks5://h:1/u:p:w@x@127.0.0.1:1080", true},  // the last "@" ends the password
        {"", false},
        {"tcp://", false},
        {"tcp://127.0.0.1", false},
        {"tcp://127.0.0.1:", false},
        {"tcp://:41205", false},
        {"tcp://127.0.0.1:0", false},
        {"tcp://127.0.0.1:65536", false},
        {"tcp://127.0.0.1:41x05", false},
        {"tcp://no-such-host.invalid:41205", false},
        {"udp://127.0.0.1:41205", false},
        {"socks4://no-such-host.invalid:41205/:@127.0.0.1:1080", false},  // SOCKS 4 needs an address
        {"socks5://127.0.0.1:41205/u:p@no-such-host.invalid:1080", false},
        {"socks5://127.0.0.1:41205/u:p@127.0.0.1:", false},
        {"socks5://127.0.0.1:41205", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(c.usable, CPlatFormService::CheckFrontAddr(c.addr, why)) << c.addr << " " << why;
        if (!c.usable) {
            // A refusal has to come with a reason.
            EXPECT_FALSE(why.empty()) << c.addr;
        }
    }
}

} // namespace
