// Listening TCP server with its own poll thread; reports data, accepts and closes to callbacks.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "terminal/util/SocketBase.h"

// A plain function pointer carries no state of its own, so a handler can tell servers apart only
// by ObjID and UserData.
typedef void (*TcpServerRcvDataCB)(const char* pData, int32_t DataLen, const SockAddr* pLocalAddr,
                                   const SockAddr* pRemoteAddr, int32_t hSocket, int32_t ObjID, int32_t UserData);
// Accept and disconnect share this type, so swapping the two constructor arguments still compiles.
typedef void (*TcpServerEventCB)(const SockAddr* pLocalAddr, const SockAddr* pRemoteAddr, int32_t hSocket,
                                 int32_t ObjID, int32_t UserData);
typedef void (*TcpServerTimerCB)(int32_t ObjID, int32_t UserData);

class CTcpServerWorker : public CSocketBase {
public:
    static constexpr int32_t kMaxConnLimit = 1024;

    // startThread: as for CTcpClientWorker.
    // BindIP in network order (0: the host's first address), BindPort in host order (0: any).
    CTcpServerWorker(TcpServerRcvDataCB RcvDataCB, TcpServerEventCB AcceptCB, TcpServerEventCB DisconnCB,
                     TcpServerTimerCB TimerCB, int32_t MaxConn, int32_t SendBufSize, int32_t RecvBufSize,
                     uint32_t BindIP, uint16_t BindPort, bool startThread = true);
    // A subclass destructor has already run here, so virtual calls now reach this class's
    // versions. A subclass that relies on its overrides has to call StopThread in its own
    // destructor.
    ~CTcpServerWorker() override;

    // One send on a data connection; -1 when the socket is not one of ours.
    virtual int32_t mysend(int32_t hSocket, const char* pData, int32_t DataLen, int32_t Flags);
    void CloseDataSocket(int32_t hSocket);
    void GetDataSockets(std::vector<int32_t>& out);
    // The remote address of a data connection; false when it is not one of ours.
    bool FindDataSocket(int32_t hSocket, SockAddr* pRemote);
    void StopThread();

    bool IsListening();
    SockAddr GetRealBindAddr();
    int32_t GetMaxConn() const { return MaxConn; }

protected:
    // Protected so that a subclass can pass startThread = false and start the thread at the end of
    // its own constructor; before that, virtual calls do not reach its overrides.
    void StartThread();
    virtual void OnRecvData(const char* pData, int32_t DataLen, const SockAddr* pLocal, const SockAddr* pRemote,
                            int32_t hSocket) {}
    virtual void OnAccept(const SockAddr* pLocal, const SockAddr* pRemote, int32_t hSocket) {}
    virtual void OnDisconnect(const SockAddr* pLocal, const SockAddr* pRemote, int32_t hSocket) {}
    virtual void OnTimer() {}
    virtual int32_t myrecv(int32_t hSocket, char* pBuf, int32_t BufSize, int32_t Flags, const SockAddr& Remote,
                           bool& bClosed);

    void SocketThreadWorker();
    void CreateServerSocket_Internal();
    void HandleErrors(const std::vector<int32_t>& errSockets);
    void TryAccept_Internal();
    void ReadData_Internal(const std::vector<int32_t>& readSockets);
    void OffLineOneDataSocket_Internal(int32_t hSocket);
    void OffLine_Internal();
    void TimerCheck(uint32_t nowTick);
    // The record type is deduced from the list, so one body serves both RcvDataCBParam and
    // DisconnCBParam.
    template <class Rec>
    static Rec* FreeRecord(std::vector<Rec>& recs);

    CWorkerThread hSocketThread;
    // Atomic, so one thread can request the stop while the poll thread reads the flag without a
    // lock.
    std::atomic<bool> StopFlag{false};
    CWakeEvent WakeEvent;
    char* RecvBuf = nullptr;
    int32_t RecvBufCap = 0;
    int32_t m_hListenSocket = INVALID_SOCKET_HANDLE;
    SockAddr BindAddr;
    // Kept apart from BindAddr because with port 0 the system picks the port.
    SockAddr RealBindAddr;
    int32_t MaxConn;
    int32_t TimerMs = 1000;
    int32_t UserData = 0;
    int64_t ListenTime = 0;
    int64_t CloseTime = 0;
    TcpServerRcvDataCB RcvDataCB;
    TcpServerEventCB AcceptCB;
    TcpServerEventCB DisconnCB;
    TcpServerTimerCB TimerCB;
    // Unsigned, so nowTick - LastTimerTick stays right across the wrap: 5 - 0xFFFFFFFB gives 10.
    uint32_t LastTimerTick = 0;
    std::vector<RcvDataCBParam> RcvRecords;
    // Reuses the disconnect record, since both events report the same arguments.
    std::vector<DisconnCBParam> AcceptRecords;
    std::vector<DisconnCBParam> m_pDisconnCBParam;
    // Remote address by socket handle. An entry must go when its socket closes, as the system may
    // give the same number to the next connection.
    std::map<int32_t, SockAddr> DataSockets;
    std::atomic<int32_t> loopcnt{0};
    bool Bound = false;
};
