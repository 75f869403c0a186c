/*
 * Provides blocking loopback sockets with bounded waits, and two servers built on them for tests
 * to talk to. Reads first poll for data and then call recv, so a silent peer leads to a timeout
 * instead of a hang. The echo server runs one accepting thread plus one thread per connection, and
 * all of them watch a shared stop flag. The proxy helper writes a configuration, starts the
 * program as a child process and probes its port until it accepts.
 */
#include "tests/util/SocketTestKit.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmtest {

namespace {
sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    return sa;
}

bool WaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    // poll also reports a hang-up or an error as an event, so true means that recv will not block,
    // not that data is there. A failed or interrupted poll counts as a timeout.
    return poll(&p, 1, timeoutMs) > 0;
}
} // namespace

int ConnectLoopback(uint16_t port)
{
    // Applies to the whole process from the first call on: a write to a closed connection then
    // fails with EPIPE instead of ending the test program.
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in sa = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    // Without this, small writes could be held back to be merged with later ones, which would
    // distort timing.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int ListenLoopback(uint16_t* port, int backlog)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the kernel choose. getsockname then overwrites sa with the real address, from
    // which the port is read.
    sockaddr_in sa = Loopback(0);
    socklen_t len = sizeof sa;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(fd);
        return -1;
    }
    if (port)
        *port = ntohs(sa.sin_port);
    return fd;
}

uint16_t FreeLoopbackPort()
{
    uint16_t port = 0;
    // If listening fails, port keeps its 0 and CloseFd ignores the -1.
    const int fd = ListenLoopback(&port);
    CloseFd(fd);
    return port;
}

bool WriteAll(int fd, const void* data, size_t len)
{
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        // send may take only part of the data, so the loop moves on by what was accepted.
        // MSG_NOSIGNAL turns a closed peer into an error return.
        const ssize_t n = send(fd, p, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadExactly(int fd, void* data, size_t len, int timeoutMs)
{
    char* p = static_cast<char*>(data);
    while (len > 0) {
        if (!WaitReadable(fd, timeoutMs))
            return false;
        const ssize_t n = recv(fd, p, len, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A peer that closes early gives 0 and ends the read with false; bytes already received
        // stay in the buffer.
        if (n <= 0)
            return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool WaitForClose(int fd, int timeoutMs)
{
    char buf[4096];
    for (;;) {
        if (!WaitReadable(fd, timeoutMs))
            return false;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        // A reset connection counts as closed too. Data that arrives before the close is read and
        // dropped.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
}

std::string ReadAvailable(int fd, int waitMs)
{
    std::string out;
    char buf[65536];
    // Only the wait for the first bytes lasts up to waitMs. After that the loop takes what is
    // already there and stops at the first gap.
    while (WaitReadable(fd, out.empty() ? waitMs : 0)) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool ReadHeader(int fd, std::string* header, int timeoutMs)
{
    std::string h;
    char ch;
    while (h.size() < 65536) {
        // One byte at a time, so nothing after the blank line is consumed and the body stays in
        // the socket for the next read. A header that has not ended after 65536 bytes is refused.
        if (!ReadExactly(fd, &ch, 1, timeoutMs))
            return false;
        h += ch;
        if (h.size() >= 4 && h.compare(h.size() - 4, 4, "\r\n\r\n") == 0) {
            if (header)
                *header = h;
            return true;
        }
    }
    return false;
}

int AcceptOne(int listenFd, int timeoutMs)
{
    if (!WaitReadable(listenFd, timeoutMs))
        return -1;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

void CloseFd(int fd)
{
    if (fd >= 0)
        close(fd);
}

qm::ManualClock& LastingManualClock()
{
    // Allocated once and not deleted, so no destructor at program exit can pull the clock from
    // under a thread that still reads it.
    static auto* clock = new qm::ManualClock();
    return *clock;
}

std::string Pattern(size_t len, uint32_t seed)
{
    std::string s(len, '\0');
    // The loop is an xorshift generator, whose state would stay 0 once it is 0; the added 1 keeps
    // seed 0 out of that. With seed 0, x goes from 1 to 8193 and then to 270369, whose low byte 33
    // is the first character.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < len; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x);
    }
    return s;
}

// ---- EchoServer ----

EchoServer::EchoServer()
{
    // Listening starts before the thread does, so Port is valid and connections can queue as soon
    // as the constructor returns.
    m_listen = ListenLoopback(&m_port, 64);
    m_thread = std::thread([this] { Run(); });
}

EchoServer::~EchoServer()
{
    // The accepting thread is joined first because it alone appends to m_conns; only then can the
    // list be walked. The listening socket is closed last, when no thread polls it any more.
    m_stop = true;
    m_thread.join();
    for (std::thread& t : m_conns)
        t.join();
    CloseFd(m_listen);
}

void EchoServer::Run()
{
    while (!m_stop) {
        const int fd = AcceptOne(m_listen, 20);
        if (fd < 0)
            continue;
        m_conns.emplace_back([this, fd] {
            std::vector<char> buf(1 << 16);
            while (!m_stop) {
                // The 20 ms poll bounds how long an idle connection takes to notice m_stop.
                if (!WaitReadable(fd, 20))
                    continue;
                const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
                if (n <= 0 || !WriteAll(fd, buf.data(), static_cast<size_t>(n)))
                    break;
            }
            close(fd);
        });
    }
}

// ---- TinyProxy ----

TinyProxy::TinyProxy(uint16_t connectPort)
{
    char tmpl[] = "/tmp/qm_tinyproxy_XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    m_dir = tmpl;
    m_port = FreeLoopbackPort();
    const std::string conf = m_dir + "/tinyproxy.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f,
                 "Port %u\nListen 127.0.0.1\nTimeout 60\nMaxClients 50\nAllow 127.0.0.1\nConnectPort %u\n"
                 "LogLevel Error\nPidFile \"%s/tinyproxy.pid\"\n",
                 static_cast<unsigned>(m_port), static_cast<unsigned>(connectPort), m_dir.c_str());
    // Only root can switch to another user, so the two lines are left out for an ordinary account.
    if (geteuid() == 0)
        std::fprintf(f, "User nobody\nGroup nogroup\n");
    std::fclose(f);
    m_pid = fork();
    if (m_pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("tinyproxy", "tinyproxy", "-d", "-c", conf.c_str(), static_cast<char*>(nullptr));
        // Reached only when the program could not be started. _exit skips the exit handlers and
        // buffered output that the child inherited from the test process.
        _exit(127);
    }
    if (m_pid < 0)
        return;
    // Ready once it accepts connections (bounded by its start-up, not by a test assertion).
    for (int i = 0; i < 500 && !m_ready; ++i) {
        const int fd = ConnectLoopback(m_port);
        if (fd >= 0) {
            m_ready = true;
            CloseFd(fd);
            break;
        }
        int status = 0;
        // The child ended before it answered, for example with 127 because tinyproxy is not
        // installed. It is reaped here, and -1 keeps the destructor from signalling a process id
        // that is no longer its own.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TinyProxy::~TinyProxy()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Waits for the process to end before its files go, since rmdir succeeds only on an empty
        // folder.
        waitpid(m_pid, &status, 0);
    }
    if (!m_dir.empty()) {
        std::remove((m_dir + "/tinyproxy.conf").c_str());
        std::remove((m_dir + "/tinyproxy.pid").c_str());
        rmdir(m_dir.c_str());
    }
}

} // namespace qmtest
