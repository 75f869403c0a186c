// Front addresses: the configured front plus the proxy settings give the address the CTP library
// registers; a check of that address before it is registered.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>

#include "terminal/trading/PlatFormService.h"
#include "terminal/util/SockAddr.h"
#include "terminal/util/TcpPortMap.h"
#include "terminal/util/Tools.h"

namespace {

// A decimal port 1..65535 and nothing else.
bool ParsePort(const std::string& text, int& port)
{
    // Five digits at most keep atoi from overflowing; 65536 to 99999 still get this far and fail
    // the range test below. Leading zeros pass, so "00080" gives 80.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    port = std::atoi(text.c_str());
    return port >= 1 && port <= 65535;
}

// "host:port" with a non-empty host.
bool SplitHostPort(const std::string& text, std::string& host, int& port)
{
    // Splits at the last colon, and host is already written when the port turns out bad.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    return ParsePort(text.substr(colon + 1), port);
}

bool Resolves(const std::string& host)
{
    // A zero result counts as not resolved.
    return ParseHttpHostAddr(host.c_str()).IP != 0;
}

// The http form: a relay on 127.0.0.1 that reaches the front through the proxy's CONNECT.
std::string HttpRelayAddr(const std::string& front, const ProxyParam& proxy, SockAddr* relayTarget)
{
    InitWinSock();
    // The port is optional here: "front1" gives port 80, while "front1:" fails because an empty
    // port is refused.
    const size_t colon = front.find(':');
    const std::string host = front.substr(0, colon);
    int port = 80;
    if (colon != std::string::npos && !ParsePort(front.substr(colon + 1), port)) return "";
    uint32_t ip = 0;
    if (host.empty() || !ResolveHostAddr(host.c_str(), &ip) || ip == 0) return "";
    // The proxy must have been resolved beforehand, and the range test keeps the 16-bit cast below
    // from cutting the port.
    if (proxy.ResolvedAddr == 0 || proxy.Port <= 0 || proxy.Port > 65535) return "";

    const SockAddr target(ip, static_cast<uint16_t>(port));
    CTcpPortMap* relay = CTcpPortMap::GetInstance();
    SockAddr local;
    // One relay per target: a known target keeps its local port, and only a new one is added.
    if (!relay->FindMap(target, &local)) {
        PortMapInfo info;
        info.LocalAddr = SockAddr(htonl(INADDR_LOOPBACK), 0);
        info.MaxConn = 16;
        info.TargetAddr = target;
        info.Mode = 1;
        info.ProxyAddr = SockAddr(proxy.ResolvedAddr, static_cast<uint16_t>(proxy.Port));
        if (!relay->AddMap(info)) return "";
        // The local address went in with port 0, so the port to register is read back from info
        // after AddMap.
        local = info.LocalAddr;
    }
    // Set only on success, so a failed call leaves the cleared value from ParseFrontAddr.
    if (relayTarget) *relayTarget = target;
    // A front mapped by an earlier login (or equal trade and quote fronts) reuses its relay port.
    char buf[64];
    std::snprintf(buf, sizeof buf, "tcp://127.0.0.1:%d", static_cast<int>(local.Port));
    return buf;
}

} // namespace

std::string CPlatFormService::ParseFrontAddr(const std::string& front, const ProxyParam& proxy)
{
    return ParseFrontAddr(front, proxy, nullptr);
}

std::string CPlatFormService::ParseFrontAddr(const std::string& frontText, const ProxyParam& proxy,
                                             SockAddr* relayTarget)
{
    // Clears a target left from an earlier call; only the http form fills it again.
    if (relayTarget) *relayTarget = SockAddr();
    std::string front = frontText;
    TrimString(front);
    const size_t scheme = front.find("tcp://");
    if (scheme != std::string::npos) front = front.substr(scheme + 6);

    if (proxy.Type == "socks4" || proxy.Type == "socks4a" || proxy.Type == "socks5")
        return proxy.Type + "://" + front + "/" + proxy.User + ":" + proxy.Password + "@" + proxy.Addr + ":" +
               proxy.PortText;
    // Failure yields an empty string, which CheckFrontAddr reports as "no address".
    if (proxy.Type == "http") return HttpRelayAddr(front, proxy, relayTarget);
    // Any other proxy type, the empty one included, means a direct connection.
    return "tcp://" + front;
}

// Writes why only on failure. Form is checked before names are looked up, so a malformed address
// costs no lookup.
bool CPlatFormService::CheckFrontAddr(const std::string& addr, std::string& why)
{
    const size_t sep = addr.find("://");
    if (sep == std::string::npos) {
        why = "no address";
        return false;
    }
    const std::string scheme = addr.substr(0, sep);
    const std::string rest = addr.substr(sep + 3);
    std::string host;
    int port = 0;
    if (scheme == "tcp") {
        if (!SplitHostPort(rest, host, port)) {
            why = "bad host:port";
            return false;
        }
        if (!Resolves(host)) {
            why = "unresolvable host " + host;
            return false;
        }
        return true;
    }
    if (scheme != "socks4" && scheme != "socks4a" && scheme != "socks5") {
        why = "unknown scheme";
        return false;
    }
    // socks*://host:port/user:password@proxyhost:proxyport
    const size_t slash = rest.find('/');
    // The last '@' is taken, so a password may itself contain one; the first '/' ends the front.
    const size_t at = rest.rfind('@');
    if (slash == std::string::npos || at == std::string::npos || at < slash) {
        why = "bad proxy form";
        return false;
    }
    if (!SplitHostPort(rest.substr(0, slash), host, port)) {
        why = "bad host:port";
        return false;
    }
    std::string proxyHost;
    int proxyPort = 0;
    if (!SplitHostPort(rest.substr(at + 1), proxyHost, proxyPort)) {
        why = "bad proxy host:port";
        return false;
    }
    // The proxy must resolve locally for all three SOCKS forms.
    if (!Resolves(proxyHost)) {
        why = "unresolvable proxy " + proxyHost;
        return false;
    }
    // SOCKS 4 carries only an IPv4 address; 4a and 5 let the proxy resolve the name.
    if (scheme == "socks4" && !Resolves(host)) {
        why = "unresolvable host " + host;
        return false;
    }
    return true;
}
