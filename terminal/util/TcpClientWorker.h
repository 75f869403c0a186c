// Outgoing TCP connection on a worker thread of its own, with reconnect and a bounded send buffer.
#pragma once
#include <cstdint>

#include "terminal/util/SocketBase.h"

typedef void (*TcpClientRcvDataCB)(const char* pData, int32_t DataLen, const SockAddr* pLocalAddr,
                                   const SockAddr* pSvrAddr, int32_t hSocket, int32_t UserData, int32_t ObjID);
typedef void (*TcpClientEventCB)(const SockAddr* pLocalAddr, const SockAddr* pSvrAddr, int32_t hSocket,
                                 int32_t UserData, int32_t ObjID);
typedef void (*TcpClientTimerCB)(int32_t UserData, int32_t ObjID);

class CTcpClientWorker : public CSocketBase {
public:
    static constexpr int32_t kRecvBufSize = 65536;
    // Attempts are at least this many seconds apart, whatever ReconnectSecs says.
    static constexpr int64_t kMinRetrySecs = 4;

    enum { STATE_OFFLINE = 0, STATE_CONNECTING = 1, STATE_CONNECTED = 2 };

    // IPs are in network order, ports in host order. ReconnectSecs <= 0: connect once.
    // A subclass that overrides hooks passes startThread false and calls StartThread at the end
    // of its own constructor, so that the worker never calls a hook of a half-built object.
    CTcpClientWorker(TcpClientRcvDataCB RcvDataCB, TcpClientEventCB DisconnCB, TcpClientEventCB StartConnectCB,
                     TcpClientEventCB ConnSuccessCB, TcpClientEventCB ConnFailureCB, TcpClientTimerCB TimerCB,
                     int32_t SendBufSize, int32_t RecvBufSize, int32_t ReconnectSecs, int32_t UserData,
                     uint32_t LocalIP, uint16_t LocalPort, uint32_t SvrIP, uint16_t SvrPort, bool startThread = true);
    ~CTcpClientWorker() override;

    // Takes at most SendBufSize bytes and at most the free room of the send buffer; returns
    // how many were taken. The caller offers the rest again later.
    int32_t SendData(const char* pData, int32_t DataLen);
    // Lets a client that connected once connect again.
    void StartWork();
    void FlushSendBuf();
    void StopThread();

    int32_t GetState();
    int32_t GetSocket();
    SockAddr GetRealLocalAddr();
    SockAddr GetSvrAddr() const { return SvrAddr; }

protected:
    void StartThread();
    virtual void OnRecvData(const char* pData, int32_t DataLen) {}
    virtual void OnDisconnect() {}
    virtual void OnStartConnect() {}
    virtual void OnConnSuccess() {}
    virtual void OnConnFailure() {}
    virtual void OnTimer() {}
    virtual int32_t myrecv(int32_t hSocket, char* pBuf, int32_t BufSize, int32_t Flags, bool& bClosed);
    virtual int32_t mysend(int32_t hSocket, const char* pData, int32_t DataLen, int32_t Flags);

    // Event records of one pass, filled under Lock and raised outside it.
    struct PassEvents {
        RcvDataCBParam RcvData;
        DisconnCBParam Disconn;
        DisconnCBParam StartConnect;
        DisconnCBParam ConnSuccess;
        DisconnCBParam ConnFailure;
    };

    void TcpClientWorkerThread();
    // Makes a connect attempt when the connect rule allows one (under Lock).
    void CreateSocket_Internal(int64_t nowSecs, PassEvents& ev);
    void TryError(int64_t nowSecs, PassEvents& ev);
    void TryRead(int64_t nowSecs, PassEvents& ev);
    void TryWrite(int64_t nowSecs, PassEvents& ev);
    void OffLine_Internal(int64_t nowSecs, PassEvents* ev);
    void OffLine_Internal2(int64_t nowSecs);
    void SetState(int32_t state, int64_t nowSecs);
    void RaiseEvents(PassEvents& ev, bool connectOnly);
    void TimerCheck(uint32_t nowTick);

    TcpClientRcvDataCB RcvDataCB;
    TcpClientEventCB DisconnCB;
    TcpClientEventCB StartConnectCB;
    TcpClientEventCB ConnSuccessCB;
    TcpClientEventCB ConnFailureCB;
    TcpClientTimerCB TimerCB;

    CWorkerThread hSocketThread;
    std::atomic<bool> StopFlag{false};
    CWakeEvent WakeEvent;
    char* RecvBuf = nullptr;
    int32_t hSocket = INVALID_SOCKET_HANDLE;
    SockAddr LocalAddr;
    SockAddr RealLocalAddr;
    SockAddr SvrAddr;
    int64_t LastCreateTime = 0;
    int64_t LastCloseTime = 0;
    int64_t LastResultTime = 0;
    int32_t State = STATE_OFFLINE;
    int64_t StateTime = 0;
    int32_t ReconnectSecs;
    bool ConnectedOnce = false;
    char* SendBuf = nullptr;
    int32_t SendLen = 0;
    bool Sending = false;
    // The socket a flush is sending on outside Lock, and a socket closed meanwhile: its number
    // stays taken until that send has returned, so that the send cannot reach a new socket
    // that reused the number.
    int32_t SendingSocket = INVALID_SOCKET_HANDLE;
    int32_t PendingCloseSocket = INVALID_SOCKET_HANDLE;
    int32_t UserData;
    int32_t TimerMs = 1000;
    uint32_t LastTimerTick = 0;
};
