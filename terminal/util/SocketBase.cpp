/*
 * Supplies the socket, event and thread helpers on which the TCP workers are built. Sockets from
 * CreateTcpSocket and AcceptTcpSocket pass through SetCommonOptions, so both kinds behave alike.
 * CWorkerThread shares a small state block with its thread, which lets Stop give up after a bound
 * and leave the thread detached. CSocketBase gives each object an id and gathers the host's IPv4
 * addresses.
 */
#include "terminal/util/SocketBase.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/win/Clock.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/util/FileOpr.h"

namespace {
// Incremented before use, so the first object gets id 2.
std::atomic<int32_t> g_objIdCounter{1};
}

bool IsConnectionClosedError(int err)
{
    switch (err) {
    // These are errno values. EAGAIN and EINTR are left to the default, since the connection still
    // stands after them.
    case EFAULT: case ENOTSOCK: case ENETDOWN: case ENETRESET: case ECONNABORTED:
    case ECONNRESET: case ENOTCONN: case ESHUTDOWN: case ETIMEDOUT: case EPIPE: case EBADF:
        return true;
    default:
        return false;
    }
}

// The local static calls signal once, on the first use; later calls return that result. The
// setting holds for the whole process.
bool InitWinSock()
{
    // Writes to a closed connection must fail with EPIPE instead of ending the process.
    static const bool ok = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    return ok;
}

int32_t ResolveHostAddrs(const char* name, int32_t count, uint32_t* outAddrs)
{
    if (!name || count <= 0 || !outAddrs)
        return 0;
    // outAddrs must have room for count entries; they are cleared first, so a failed lookup leaves
    // zeros.
    for (int32_t i = 0; i < count; ++i)
        outAddrs[i] = 0;
    int dots = 0;
    bool dottedOnly = true;
    std::string compact;
    for (const char* p = name; *p; ++p) {
        if (*p == '.')
            ++dots;
        if ((*p >= '0' && *p <= '9') || *p == '.') {
            compact += *p;
        } else if (*p != ' ' && *p != '\t') {
            dottedOnly = false;
            break;
        }
    }
    if (dottedOnly && dots == 3) {
        in_addr a{};
        if (inet_pton(AF_INET, compact.c_str(), &a) != 1)
            return 0;
        outAddrs[0] = a.s_addr;
        return 1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res)
        return 0;
    int32_t n = 0;
    for (addrinfo* ai = res; ai && n < count; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in))
            continue;
        const uint32_t ip = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
        // The resolver can list an address more than once; each is stored once, in the order of
        // its first appearance.
        bool seen = false;
        for (int32_t i = 0; i < n; ++i)
            seen = seen || outAddrs[i] == ip;
        if (!seen)
            outAddrs[n++] = ip;
    }
    freeaddrinfo(res);
    return n;
}

bool ResolveHostAddr(const char* name, uint32_t* outAddr)
{
    uint32_t a = 0;
    // With count 1 the search ends at the first address, so a name with several addresses succeeds
    // too.
    const bool ok = ResolveHostAddrs(name, 1, &a) == 1;
    if (outAddr)
        *outAddr = ok ? a : 0;
    return ok;
}

static void SetCommonOptions(int fd, int32_t sendBufSize, int32_t recvBufSize)
{
    int v = recvBufSize;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &v, sizeof v);
    v = sendBufSize;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &v, sizeof v);
    const int flags = fcntl(fd, F_GETFL, 0);
    // The client worker relies on this: connect returns at once with EINPROGRESS, and recv and
    // send return EAGAIN instead of holding up the thread.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    int off = 0;
    setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &off, sizeof off);
    // With l_onoff 0, close returns at once and the system goes on delivering unsent bytes in the
    // background.
    linger lg{0, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    // Frames go out as they are handed over: with Nagle's algorithm a small frame that follows
    // one not yet acknowledged waits for the peer's delayed acknowledgement (up to 40 ms).
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int32_t CreateTcpSocket(int32_t sendBufSize, int32_t recvBufSize)
{
    InitWinSock();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return INVALID_SOCKET_HANDLE;
    SetCommonOptions(fd, sendBufSize, recvBufSize);
    return fd;
}

int32_t AcceptTcpSocket(int32_t listenSocket, SockAddr* outRemote, int32_t sendBufSize, int32_t recvBufSize)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int fd = accept4(listenSocket, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    if (fd < 0)
        return INVALID_SOCKET_HANDLE;
    // On Linux an accepted socket does not inherit the non-blocking flag of the listening one, so
    // the options are set for each connection.
    SetCommonOptions(fd, sendBufSize, recvBufSize);
    if (outRemote)
        *outRemote = SockAddr(sa.sin_addr.s_addr, ntohs(sa.sin_port));
    return fd;
}

void CloseSocketHandle(int32_t socket)
{
    if (socket < 0)
        return;
    // shutdown ends the connection even while another thread is blocked on the socket; close alone
    // would not wake that thread.
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

bool GetSocketLocalAddr(int32_t socket, SockAddr* out)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    if (out)
        *out = SockAddr(sa.sin_addr.s_addr, ntohs(sa.sin_port));
    return true;
}

std::string AddrSlashText(const SockAddr& addr)
{
    char ip[INET_ADDRSTRLEN] = {0};
    in_addr a{};
    a.s_addr = addr.IP;
    inet_ntop(AF_INET, &a, ip, sizeof ip);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s/%d", ip, static_cast<int>(addr.Port));
    return buf;
}

void SocketBaseLog(const char* fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // Longer text is cut to 2047 characters. It is passed as an argument, not as the format, so
    // percent signs in it are not interpreted again.
    CFileOpr::GetInstance()->FormatDailyLog("log", "socketbase", "%s", buf);
}

void ThreadIdLog(const char* threadName)
{
    CFileOpr::GetInstance()->FormatLog("threadid", "TID:\t%8u\t%s", qm::GetCurrentThreadId(), threadName);
}

// ---- CWakeEvent ----

void CWakeEvent::Set()
{
    {
        std::lock_guard<std::mutex> g(m_mtx);
        // Changed under the mutex, so a Set that falls between Wait's test and its sleep is not
        // lost.
        m_set = true;
    }
    m_cv.notify_one();
}

bool CWakeEvent::Wait(int32_t timeoutMs)
{
    std::unique_lock<std::mutex> lk(m_mtx);
    const bool got = m_cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return m_set; });
    // Several Set calls before one Wait count as one, because the flag holds no number.
    m_set = false;
    return got;
}

// ---- CWorkerThread ----

CWorkerThread::~CWorkerThread()
{
    // Destroying a joinable std::thread would end the process. This join has no time limit, so
    // call Stop first where a bound is needed; a detached thread is no longer joinable.
    if (m_thread.joinable())
        m_thread.join();
}

bool CWorkerThread::WaitDone(int32_t boundMs)
{
    const int64_t start = qm::SteadyMs();
    std::unique_lock<std::mutex> lk(m_state->mtx);
    // Waits in short real slices so that a replaced clock decides when the bound is reached.
    while (!m_state->done) {
        // Tested after the done flag, so a bound of 0 still reports a thread that has already
        // ended.
        if (qm::SteadyMs() - start >= boundMs)
            return false;
        m_state->cv.wait_for(lk, std::chrono::milliseconds(10));
    }
    return true;
}

bool CWorkerThread::Stop(int32_t boundMs)
{
    if (!m_state || !m_thread.joinable())
        return true;
    if (WaitDone(boundMs)) {
        // done is the last thing the thread sets, so this join takes hardly any time.
        m_thread.join();
        return true;
    }
    // From here Exists() is false. The thread's lambda holds its own reference to the state, so it
    // can still set done for WaitAbandoned.
    m_thread.detach();
    m_abandoned = true;
    return false;
}

bool CWorkerThread::WaitAbandoned(int32_t boundMs)
{
    if (!m_abandoned || !m_state)
        return true;
    return WaitDone(boundMs);
}

// ---- CSocketBase ----

CSocketBase::CSocketBase(int32_t sendBufSize, int32_t recvBufSize)
    : ObjID(++g_objIdCounter), HostIPs{0, 0, 0, 0, 0}, SendBufSize(sendBufSize), RecvBufSize(recvBufSize)
{
    InitWinSock();
    CollectHostIPs();
}

CSocketBase::~CSocketBase()
{
    SocketBaseLog("执行CSocketBase::~CSocketBase()");
}

void CSocketBase::CollectHostIPs()
{
    for (uint32_t& ip : HostIPs)
        ip = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    uint32_t first = 0;
    int n = 0, seen = 0;
    for (ifaddrs* i = list; i && seen < 5; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const uint32_t ip = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        if (seen++ == 0)
            first = ip;
        if (ip != loopback)
            HostIPs[n++] = ip;
    }
    // Only loopback was found; storing it also ends the loop in WaitForHostIPs.
    if (n == 0 && seen > 0)
        HostIPs[0] = first;
    freeifaddrs(list);
}

// Blocks the calling thread, which for CTcpClientWorker is the one that constructs the object. It
// returns at once when an address is already known.
void CSocketBase::WaitForHostIPs()
{
    const int64_t start = qm::SteadyMs();
    while (HostIPs[0] == 0 && qm::SteadyMs() - start < 180000) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        CollectHostIPs();
    }
}
