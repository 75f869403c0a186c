// Common base of the TCP client and server workers and the free socket functions they share.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "terminal/util/CritSec.h"
#include "terminal/util/SockAddr.h"

// Socket handles are file descriptors; -1 is "no socket".
constexpr int32_t INVALID_SOCKET_HANDLE = -1;

// Windows Sockets codes that mean the peer closed or the connection is gone.
bool IsConnectionClosedError(int err);

// Starts the socket library (nothing to do on POSIX beyond ignoring SIGPIPE); true on success.
bool InitWinSock();
// Up to count IPv4 addresses (network order) of name; a dotted text is converted directly.
int32_t ResolveHostAddrs(const char* name, int32_t count, uint32_t* outAddrs);
// Exactly one address found: true with it in outAddr; otherwise false and 0.
bool ResolveHostAddr(const char* name, uint32_t* outAddr);
// A non-blocking TCP socket with the given buffer sizes, linger off; -1 on failure.
int32_t CreateTcpSocket(int32_t sendBufSize, int32_t recvBufSize);
// Accepts one connection from a listening socket with the same options; -1 when none.
int32_t AcceptTcpSocket(int32_t listenSocket, SockAddr* outRemote, int32_t sendBufSize, int32_t recvBufSize);
// Shuts both directions and closes.
void CloseSocketHandle(int32_t socket);
// Local and remote address of a socket; false when it has none.
bool GetSocketLocalAddr(int32_t socket, SockAddr* out);

// "a.b.c.d/port", the form of the socket logs.
std::string AddrSlashText(const SockAddr& addr);

// Writes one line to the daily "socketbase" log.
void SocketBaseLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes "TID:\t% 8u\t" and the thread's name to the "threadid" log.
void ThreadIdLog(const char* threadName);

// Auto-reset event: Set wakes one Wait, or the next one.
class CWakeEvent {
public:
    void Set();
    // Waits at most timeoutMs (real time); true when it was set.
    bool Wait(int32_t timeoutMs);

private:
    std::mutex m_mtx;
    std::condition_variable m_cv;
    bool m_set = false;
};

// A worker thread that can be waited for with a bound and then left running.
class CWorkerThread {
public:
    ~CWorkerThread();
    template <class F>
    void Start(F&& fn)
    {
        m_state = std::make_shared<State>();
        auto st = m_state;
        m_thread = std::thread([st, fn = std::forward<F>(fn)]() mutable {
            fn();
            std::lock_guard<std::mutex> g(st->mtx);
            st->done = true;
            st->cv.notify_all();
        });
    }
    bool Exists() const { return m_thread.joinable(); }
    // Waits until the thread ends or boundMs of qm::Clock() have passed. True when it ended (it
    // is then joined); false when it still runs (it is then detached, and Abandoned() holds).
    bool Stop(int32_t boundMs);
    bool Abandoned() const { return m_abandoned; }
    // For an abandoned thread: waits once more within boundMs for it to end.
    bool WaitAbandoned(int32_t boundMs);

private:
    struct State {
        std::mutex mtx;
        std::condition_variable cv;
        bool done = false;
    };
    bool WaitDone(int32_t boundMs);
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    bool m_abandoned = false;
};

class CSocketBaseComm {
};

class CSocketBase : public CSocketBaseComm {
public:
    CSocketBase(int32_t sendBufSize, int32_t recvBufSize);
    virtual ~CSocketBase();

    int32_t GetObjID() const { return ObjID; }

    // How long the threads of the socket classes are waited for when stopped.
    static constexpr int32_t kStopWaitMs = 8000;

protected:
    // Fills HostIPs with up to five IPv4 addresses of this host, loopback excluded unless it is
    // the only one.
    void CollectHostIPs();
    // Calls CollectHostIPs once a second while HostIPs is empty, for at most 180 seconds.
    void WaitForHostIPs();

    int32_t ObjID;
    uint32_t HostIPs[5];
    CCritSec Lock;
    int32_t SendBufSize;
    int32_t RecvBufSize;
};
