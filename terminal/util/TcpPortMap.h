// Local TCP ports that relay to a destination directly or through an HTTP proxy (CONNECT).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>

#include "terminal/util/SocketBase.h"

class CTcpClientWorker;
class CTcpServerWorker;

// A mapping request. The relay always listens on 127.0.0.1; with port 0 it fills in the chosen port.
struct PortMapInfo {
    SockAddr LocalAddr;
    int32_t MaxConn = 16;
    SockAddr TargetAddr;
    int32_t Mode = 1; // 0 direct, 1 through the HTTP proxy, other: no outgoing connection
    SockAddr ProxyAddr;
    int32_t SendBufSize = 0xA0000;
    int32_t RecvBufSize = 0xA0000;
};

// First part of every event posted to the relay's worker.
struct PortMapEvent {
    int32_t Len;
    SockAddr Local;
    SockAddr Remote;
    int32_t Socket;
    int32_t UserData;
};
static_assert(sizeof(PortMapEvent) == 28, "PortMapEvent is 28 bytes");
static_assert(offsetof(PortMapEvent, Local) == 4 && offsetof(PortMapEvent, Remote) == 12 &&
                  offsetof(PortMapEvent, Socket) == 20 && offsetof(PortMapEvent, UserData) == 24,
              "PortMapEvent layout");

class CTcpPortMap {
public:
    // Bytes held back per connection while the proxy has not answered.
    static constexpr int32_t kMaxEarlyData = 65536;
    // Longest proxy answer header accepted.
    static constexpr int32_t kMaxProxyHeader = 8192;
    // How long a connection waits for the proxy's answer.
    static constexpr int64_t kProxyAnswerTimeoutMs = 15000;
    // Bytes queued per direction and connection when a side cannot take them at once.
    static constexpr int32_t kMaxQueuedBytes = 32 * 1024 * 1024;

    static CTcpPortMap* GetInstance();
    virtual ~CTcpPortMap();

    // True when a mapping for this destination exists; its local address goes to pLocalAddr.
    bool FindMap(const SockAddr& target, SockAddr* pLocalAddr = nullptr);
    // Creates the listening server of a mapping and writes the bound local address back into
    // info. A destination that is mapped already gives the existing local address. False when
    // the server cannot bind or listen, or the local address is taken by another mapping.
    bool AddMap(PortMapInfo& info);
    // The relay accepts local connections of a mapping only while its API is running: each
    // started API counts once, and the mapping is closed when the last one is released.
    bool OnApiStarted(const SockAddr& target);
    void OnApiReleased(const SockAddr& target);

private:
    struct OutQueue {
        std::string Buf;
        size_t Head = 0;
        size_t Size() const { return Buf.size() - Head; }
        const char* Data() const { return Buf.data() + Head; }
        void Append(const char* p, size_t n);
        void Consume(size_t n);
    };
    struct PortMapConn {
        int32_t DataSocket = INVALID_SOCKET_HANDLE;
        SockAddr MapKey; // the local address of its mapping
        SockAddr Peer;   // the far end of the local connection
        CTcpClientWorker* Client = nullptr;
        int32_t ConnState = 0; // 0 direct, 1 CONNECT sent, 2 refused, 3 tunnel open
        std::string Data;      // held back until the proxy's answer
        std::string Reply;     // the proxy's answer until its blank line
        OutQueue ToLocal;      // not yet taken by the local connection
        OutQueue ToRemote;     // not yet taken by the outgoing client
        int64_t StartMs = 0;
    };
    struct PortMapping {
        PortMapInfo Info;
        CTcpServerWorker* Server = nullptr;
        int32_t ApiUsers = 0;
    };

    friend struct TcpPortMapInspect;
    friend bool ForwardInPlace(bool fromClient, int32_t sock, int32_t dataSocket, int32_t clientObjId,
                               const char* data, int32_t len); // tests replay events of clients that are gone

    CTcpPortMap();
    static uint32_t WorkerThreadId();
    void ThreadWorker();
    // Forwards bytes of an open connection on the calling socket thread when no event waits for
    // the worker; false leaves them to the worker.
    bool ForwardNow(bool fromClient, int32_t sock, int32_t dataSocket, int32_t clientObjId, const char* data,
                    int32_t len);
    // Logs and sends bytes of an open connection; false when its output queue overflowed.
    bool ForwardOpen(PortMapping& m, PortMapConn& c, bool fromClient, int32_t clientSocket, const char* data,
                     int32_t len);
    void HandleCommand(int32_t command, int32_t eventId, std::string& buf);
    // True when the client with this object id is the one of the connection on dataSocket.
    bool IsCurrentClient(int32_t dataSocket, int32_t clientObjId);
    // True when dataSocket has a connection, and not the one from peer.
    bool IsConnOfOtherPeer(int32_t dataSocket, const SockAddr& peer);
    PortMapping* FindMappingBySocket(int32_t dataSocket);
    // The connection's mapping while its data socket is still that connection's: the number of
    // a closed one may already belong to a new connection, of this mapping or of another.
    PortMapping* MappingOf(const PortMapConn& c);
    void TcpSvr_Accept_Inter(int32_t dataSocket);
    void TcpSvr_RcvData_Inter(int32_t dataSocket, const char* data, int32_t len);
    void TcpClt_RcvData_Inter(int32_t clientSocket, int32_t dataSocket, const char* data, int32_t len);
    void HandleProxyReply(PortMapping& m, PortMapConn& c, int32_t clientSocket, const char* data, int32_t len);
    void RemoveConn(int32_t dataSocket);
    void CloseConn(int32_t dataSocket, const char* why);
    // Sends what the side takes at once and queues the rest; false when the queue overflowed.
    bool SendToLocal(PortMapping& m, PortMapConn& c, const char* data, size_t len);
    bool SendToRemote(PortMapConn& c, const char* data, size_t len);
    bool FlushQueues(PortMapping& m, PortMapConn& c);
    void ServiceConnections();
    bool AnyQueued();
    void RemoveMapping_Internal(const SockAddr& localAddr);

    // Socket threads forwarding bytes of open connections hold it together, so that the two
    // directions of a connection never wait for each other; everything else holds it alone.
    std::shared_mutex MapLock;
    std::map<SockAddr, PortMapping> Mappings;
    std::map<int32_t, PortMapConn> Conns;
    CWorkerThread WorkerThread;
};
