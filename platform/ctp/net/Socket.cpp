/*
 * Turns front addresses into connected IPv4 sockets, directly or through a SOCKS proxy, and adds
 * helpers for sending, listening and waking a poll. ParseFrontAddress fills a FrontAddress, and
 * ConnectFront uses its scheme to choose between a plain connection and a proxy handshake on one.
 * After the handshake the same descriptor carries the stream to the front. The connecting
 * functions return a blocking socket that the caller has to close, or -1.
 */
#include "platform/ctp/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::ctpnet {

namespace {

// Five digits at most keep the value within an int for atoi. The range test then rejects "0" and
// "65536".
bool ParsePort(const std::string& s, int& port)
{
    if (s.empty() || s.size() > 5)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    port = std::atoi(s.c_str());
    return port > 0 && port < 65536;
}

bool SplitHostPort(const std::string& s, std::string& host, int& port)
{
    // Splits at the last colon. An empty host, as in ":5000", is refused.
    size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = s.substr(0, colon);
    return ParsePort(s.substr(colon + 1), port);
}

bool ResolveIpv4(const std::string& host, in_addr& out)
{
    // A numeric address needs no lookup. For a name, the first IPv4 result is used and the others
    // are ignored.
    if (inet_pton(AF_INET, host.c_str(), &out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return false;
    out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

void SetTimeouts(int fd, int timeoutMs)
{
    // 3500 ms becomes 3 s and 500000 us. The limit holds for each single receive or send, not for
    // a whole message.
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int ConnectTcp(const std::string& host, int port, int timeoutMs, std::string& err)
{
    in_addr ip{};
    if (!ResolveIpv4(host, ip)) {
        err = "cannot resolve " + host;
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = "socket failed";
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = ip;
    // A blocking connect could not be limited by timeoutMs, so the socket is switched over and
    // poll does the waiting.
    SetNonBlocking(fd, true);
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready = poll(&p, 1, timeoutMs);
        if (ready == 1) {
            // A writable socket only shows that the attempt has ended; SO_ERROR tells whether it
            // succeeded. The code goes into errno for the message below.
            int soErr = 0;
            socklen_t len = sizeof soErr;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
            rc = soErr == 0 ? 0 : -1;
            errno = soErr;
        } else {
            rc = -1;
            // Only a timeout needs a code of its own, as a failed poll has already set errno.
            if (ready == 0)
                errno = ETIMEDOUT;
        }
    }
    if (rc != 0) {
        err = "cannot connect to " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    // Back to blocking, because SendAll and RecvAll take a call that would block for a failure.
    SetNonBlocking(fd, false);
    int one = 1;
    // Sends small frames at once instead of holding them back to join them with later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SetTimeouts(fd, timeoutMs);
    return fd;
}

// A stream may deliver the bytes in pieces, so this reads until size is reached. End of stream, an
// error or an expired timeout gives false, and the bytes read so far are lost to the caller.
bool RecvAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Sends one request and reads the fixed reply of eight bytes. With v4a a host name is left to the
// proxy to resolve; otherwise it is resolved here first.
bool Socks4(int fd, const FrontAddress& a, bool v4a, std::string& err)
{
    std::string req;
    req += '\x04';
    req += '\x01';
    // The port goes high byte first: 5000 is 0x1388 and is sent as 13 88.
    req += static_cast<char>((a.port >> 8) & 0xff);
    req += static_cast<char>(a.port & 0xff);
    in_addr ip{};
    bool literal = inet_pton(AF_INET, a.host.c_str(), &ip) == 1;
    if (!v4a || literal) {
        if (!literal && !ResolveIpv4(a.host, ip)) {
            err = "cannot resolve " + a.host;
            return false;
        }
        // s_addr is already in network order, so its bytes are copied as they are.
        req.append(reinterpret_cast<const char*>(&ip.s_addr), 4);
    } else {
        req.append("\0\0\0\x01", 4);
    }
    req += a.proxyUser;
    req += '\0';
    if (v4a && !literal) {
        req += a.host;
        req += '\0';
    }
    uint8_t rsp[8];
    if (!SendAll(fd, req.data(), req.size()) || !RecvAll(fd, rsp, sizeof rsp)) {
        err = "SOCKS 4 proxy closed the connection";
        return false;
    }
    // The second byte is the result, and 0x5a means granted.
    if (rsp[1] != 0x5a) {
        err = "SOCKS 4 proxy refused the connection (code " + std::to_string(rsp[1]) + ")";
        return false;
    }
    return true;
}

// Goes through greeting, optional login and connect request in that order, and reads each reply in
// full before the next step.
bool Socks5(int fd, const FrontAddress& a, std::string& err)
{
    bool withUser = !a.proxyUser.empty();
    // The second byte counts the methods offered. Without a user only "no authentication" is
    // offered and three bytes are sent; with one, the password method is added as the fourth.
    const char hello[4] = {5, static_cast<char>(withUser ? 2 : 1), 0, 2};
    uint8_t choice[2];
    if (!SendAll(fd, hello, withUser ? 4 : 3) || !RecvAll(fd, choice, 2) || choice[0] != 5) {
        err = "SOCKS 5 greeting failed";
        return false;
    }
    if (choice[1] == 2) {
        // Each length is sent in a single byte, so 255 is the most that fits.
        if (a.proxyUser.size() > 255 || a.proxyPassword.size() > 255) {
            err = "SOCKS 5 user name or password too long";
            return false;
        }
        std::string auth;
        auth += '\x01';
        auth += static_cast<char>(a.proxyUser.size());
        auth += a.proxyUser;
        auth += static_cast<char>(a.proxyPassword.size());
        auth += a.proxyPassword;
        uint8_t rsp[2];
        if (!SendAll(fd, auth.data(), auth.size()) || !RecvAll(fd, rsp, 2) || rsp[1] != 0) {
            err = "SOCKS 5 proxy refused the user name or password";
            return false;
        }
    } else if (choice[1] != 0) {
        err = "SOCKS 5 proxy offers no usable authentication";
        return false;
    }
    // The length is given because the text ends in a zero byte, which would otherwise be lost.
    std::string req("\x05\x01\x00", 3);
    in_addr ip{};
    if (inet_pton(AF_INET, a.host.c_str(), &ip) == 1) {
        req += '\x01';
        req.append(reinterpret_cast<const char*>(&ip.s_addr), 4);
    } else {
        // A name is sent as it is for the proxy to resolve, again with a length of one byte.
        if (a.host.size() > 255) {
            err = "front host name too long";
            return false;
        }
        req += '\x03';
        req += static_cast<char>(a.host.size());
        req += a.host;
    }
    req += static_cast<char>((a.port >> 8) & 0xff);
    req += static_cast<char>(a.port & 0xff);
    uint8_t rsp[4];
    if (!SendAll(fd, req.data(), req.size()) || !RecvAll(fd, rsp, 4) || rsp[0] != 5) {
        err = "SOCKS 5 proxy closed the connection";
        return false;
    }
    if (rsp[1] != 0) {
        err = "SOCKS 5 proxy refused the connection (code " + std::to_string(rsp[1]) + ")";
        return false;
    }
    // The reply ends with an address and a two-byte port. They are of no use here but must be
    // read, or they would be taken for the front's first bytes. An IPv4 address makes 6 bytes, a
    // name of 10 characters 12.
    size_t rest = 2;
    if (rsp[3] == 1) {
        rest += 4;
    } else if (rsp[3] == 4) {
        rest += 16;
    } else if (rsp[3] == 3) {
        uint8_t n = 0;
        if (!RecvAll(fd, &n, 1))
            return false;
        rest += n;
    } else {
        err = "SOCKS 5 proxy sent a bad address";
        return false;
    }
    // Large enough for the longest case, a name of 255 bytes plus the port, 257 in all.
    uint8_t skip[300];
    if (!RecvAll(fd, skip, rest)) {
        err = "SOCKS 5 proxy closed the connection";
        return false;
    }
    return true;
}

} // namespace

// After the scheme comes the front's host:port. The SOCKS forms add a slash and
// user:password@host:port for the proxy. When this returns false, out may be partly filled and
// should not be used.
bool ParseFrontAddress(const std::string& text, FrontAddress& out)
{
    out = FrontAddress();
    std::string s = text;
    // Spaces and slashes at the end are dropped, so an address with a trailing slash still parses.
    while (!s.empty() && (s.back() == ' ' || s.back() == '/'))
        s.pop_back();
    size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    s = s.substr(start);
    size_t sep = s.find("://");
    if (sep == std::string::npos)
        return false;
    out.scheme = s.substr(0, sep);
    std::string rest = s.substr(sep + 3);
    if (out.scheme == "tcp")
        return SplitHostPort(rest, out.host, out.port);
    if (out.scheme != "socks4" && out.scheme != "socks4a" && out.scheme != "socks5")
        return false;
    size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return false;
    if (!SplitHostPort(rest.substr(0, slash), out.host, out.port))
        return false;
    std::string proxy = rest.substr(slash + 1);
    // The last '@' ends the credentials and the first colon inside them ends the user name, so
    // "u:a:b@c" before the final '@' gives user "u" and password "a:b@c". The '@' is required even
    // if no user is given.
    size_t at = proxy.rfind('@');
    if (at == std::string::npos)
        return false;
    std::string cred = proxy.substr(0, at);
    size_t colon = cred.find(':');
    out.proxyUser = cred.substr(0, colon);
    // Without a colon the whole text is the user name and the password stays empty.
    out.proxyPassword = colon == std::string::npos ? std::string() : cred.substr(colon + 1);
    return SplitHostPort(proxy.substr(at + 1), out.proxyHost, out.proxyPort);
}

int ConnectFront(const FrontAddress& a, int timeoutMs, std::string& err)
{
    if (a.scheme == "tcp")
        return ConnectTcp(a.host, a.port, timeoutMs, err);
    // The timeouts that ConnectTcp sets on the socket also limit each step of the handshake that
    // follows.
    int fd = ConnectTcp(a.proxyHost, a.proxyPort, timeoutMs, err);
    if (fd < 0)
        return -1;
    bool ok = a.scheme == "socks5" ? Socks5(fd, a, err) : Socks4(fd, a, a.scheme == "socks4a", err);
    if (!ok) {
        // After a failed handshake the descriptor is closed here, as the caller only gets -1.
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const void* data, size_t size)
{
    auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a connection closed by the other side into an error; by default it
        // would raise SIGPIPE, which ends the process. After a failure part of the data may
        // already be out, so the stream cannot be used for another frame.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// An empty host listens on all interfaces. With port 0 the system picks a free port, which
// LocalPort then reports.
int ListenTcp(const std::string& host, int port, std::string& err)
{
    in_addr ip{};
    if (!ResolveIpv4(host.empty() ? "0.0.0.0" : host, ip)) {
        err = "cannot resolve " + host;
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = "socket failed";
        return -1;
    }
    int one = 1;
    // Allows binding again soon after a restart, while old connections on the port are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = ip;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 64) != 0) {
        err = std::string("cannot listen: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    // The listener does not block, so an accept with nobody waiting returns at once with an error.
    SetNonBlocking(fd, true);
    return fd;
}

int LocalPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // A failure gives 0, which is never the port of a bound TCP socket.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

void SetNonBlocking(int fd, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes.
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

void CloseFd(int fd)
{
    if (fd >= 0)
        close(fd);
}

WakePipe::WakePipe()
{
    // Both ends are non-blocking: Drain relies on it to stop at an empty pipe, and Wake to return
    // at once from a full one. If no pipe can be made both ends are -1, which poll ignores and
    // CloseFd skips.
    if (pipe2(m_fd, O_CLOEXEC | O_NONBLOCK) != 0)
        m_fd[0] = m_fd[1] = -1;
}

WakePipe::~WakePipe()
{
    CloseFd(m_fd[0]);
    CloseFd(m_fd[1]);
}

void WakePipe::Wake()
{
    char c = 1;
    // The result does not matter when the pipe is full, because it is then readable already and
    // the poll wakes anyway.
    ssize_t n = write(m_fd[1], &c, 1);
    (void)n;
}

void WakePipe::Drain()
{
    char buf[64];
    // Reads until nothing is left, so several Wake calls end in one wake-up and the next poll does
    // not return for old bytes.
    while (read(m_fd[0], buf, sizeof buf) > 0) {
    }
}

} // namespace qm::ctpnet
