// Sockets of the CTP stand-in: front addresses, connecting (directly or
// through a SOCKS 4, 4a or 5 proxy) and small blocking helpers.
#pragma once
#include <string>

namespace qm::ctpnet {

// "tcp://host:port" or "socks4|socks4a|socks5://host:port/user:password@proxyhost:proxyport".
struct FrontAddress {
    std::string scheme;  // "tcp", "socks4", "socks4a", "socks5"
    std::string host;
    int port = 0;
    std::string proxyUser;
    std::string proxyPassword;
    std::string proxyHost;
    int proxyPort = 0;
};

bool ParseFrontAddress(const std::string& text, FrontAddress& out);

// Connects to the front, through its proxy if any. Returns a connected socket
// (blocking, TCP_NODELAY) or -1 with a reason in err (never a password).
int ConnectFront(const FrontAddress& addr, int timeoutMs, std::string& err);

// Writes every byte or fails; false when the peer is gone or the send timed out.
bool SendAll(int fd, const void* data, size_t size);

// A listening IPv4 socket on host:port (port 0: the system chooses). -1 on failure.
int ListenTcp(const std::string& host, int port, std::string& err);
int LocalPort(int fd);

void SetNonBlocking(int fd, bool on);
void CloseFd(int fd);

// A pipe that wakes a poll loop.
class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    int ReadFd() const { return m_fd[0]; }
    void Wake();
    void Drain();

private:
    int m_fd[2] = {-1, -1};
};

} // namespace qm::ctpnet
