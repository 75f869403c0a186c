// IPv4 endpoint of the socket classes and the records their workers hand to callbacks.
#pragma once
#include <cstdint>
#include <string>

// Address in network byte order, port in host order.
struct SockAddr {
    uint32_t IP = 0;
    uint16_t Port = 0;

    SockAddr() = default;
    SockAddr(uint32_t ip, uint16_t port) : IP(ip), Port(port) {}
    bool operator==(const SockAddr& o) const { return IP == o.IP && Port == o.Port; }
    bool operator!=(const SockAddr& o) const { return !(*this == o); }
    bool operator<(const SockAddr& o) const { return IP != o.IP ? IP < o.IP : Port < o.Port; }
};
static_assert(sizeof(SockAddr) == 8, "SockAddr is 8 bytes");

// Received data waiting for the owner's callback.
struct RcvDataCBParam {
    const char* pData = nullptr;
    int32_t DataLen = 0;
    SockAddr LocalAddr;
    SockAddr RemoteAddr;
    int32_t Socket = -1;
    bool bPending = false;

    void set(const char* data, int32_t len, const SockAddr& local, const SockAddr& remote, int32_t sock)
    {
        pData = data;
        DataLen = len;
        LocalAddr = local;
        RemoteAddr = remote;
        Socket = sock;
        bPending = true;
    }
};

// A connection that ended (or, for the server, one that was accepted).
struct DisconnCBParam {
    SockAddr LocalAddr;
    SockAddr RemoteAddr;
    int32_t Socket = -1;
    bool bPending = false;

    void set(const SockAddr& local, const SockAddr& remote, int32_t sock)
    {
        LocalAddr = local;
        RemoteAddr = remote;
        Socket = sock;
        bPending = true;
    }
};

// "a.b.c.d:port".
std::string AddrToText(const SockAddr& addr);
// Resolves a host name or dotted address (IPv4); address 0 when it cannot be resolved. The port
// is always 80: a ":port" in the text is not split off.
SockAddr ParseHttpHostAddr(const char* host);
