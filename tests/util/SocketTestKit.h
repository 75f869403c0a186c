// Loopback helpers for the socket tests and the relay benchmark: blocking client sockets, an
// echo server, a scripted stand-in proxy and a tinyproxy process.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"

namespace qmtest {

// A blocking TCP connection to 127.0.0.1:port; -1 when it cannot be made.
int ConnectLoopback(uint16_t port);
// A listening socket on 127.0.0.1 with a port of the system's choosing.
int ListenLoopback(uint16_t* port, int backlog = 16);
// A loopback port that nothing listens on right now.
uint16_t FreeLoopbackPort();
bool WriteAll(int fd, const void* data, size_t len);
// Reads exactly len bytes, waiting at most timeoutMs (real time) for each piece.
bool ReadExactly(int fd, void* data, size_t len, int timeoutMs = 10000);
// Reads until the peer closes; false when it stays open past timeoutMs.
bool WaitForClose(int fd, int timeoutMs = 10000);
// Bytes that arrive within waitMs; "" when none.
std::string ReadAvailable(int fd, int waitMs);
// Reads up to and including "\r\n\r\n".
bool ReadHeader(int fd, std::string* header, int timeoutMs = 10000);
// Accepts one connection within timeoutMs; -1 when none came.
int AcceptOne(int listenFd, int timeoutMs = 10000);
void CloseFd(int fd);
// A manual clock that lives as long as the process: worker threads of earlier tests may still
// read the installed clock for a moment after a test has put the system clock back.
qm::ManualClock& LastingManualClock();

// Deterministic bytes for transfer checks.
std::string Pattern(size_t len, uint32_t seed);

// Echoes every byte back on each connection, on its own threads.
class EchoServer {
public:
    EchoServer();
    ~EchoServer();
    uint16_t Port() const { return m_port; }

private:
    void Run();
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_conns;
};

// tinyproxy in the foreground with a configuration written to a temporary folder.
class TinyProxy {
public:
    explicit TinyProxy(uint16_t connectPort);
    ~TinyProxy();
    // False when tinyproxy could not be started or does not answer on its port.
    bool Running() const { return m_pid > 0 && m_ready; }
    uint16_t Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    bool m_ready = false;
    std::string m_dir;
};

} // namespace qmtest
