/*
 * Runs one listening TCP socket and its accepted connections on a single thread that polls,
 * accepts, receives and calls back. Each pass gathers ready sockets, then under Lock closes,
 * accepts and reads, noting every outcome in a record; the records are taken out under Lock and
 * turned into callbacks after it is released. Other threads may send, look up or close connections
 * at any time, because DataSockets, the listener and the records are touched only under Lock. A
 * close from another thread fills a record as well, which leaves its disconnect callback to the
 * socket thread. The constructor already binds and listens, so callers can check IsListening and
 * GetRealBindAddr before StartThread.
 */
#include "terminal/util/TcpServerWorker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "platform/win/Clock.h"

// MaxConn is clamped to 1..kMaxConnLimit, so zero or a negative value still admits one connection.
// With startThread false the socket listens, but nothing is accepted until StartThread is called.
CTcpServerWorker::CTcpServerWorker(TcpServerRcvDataCB RcvDataCB_, TcpServerEventCB AcceptCB_,
                                   TcpServerEventCB DisconnCB_, TcpServerTimerCB TimerCB_, int32_t MaxConn_,
                                   int32_t SendBufSize_, int32_t RecvBufSize_, uint32_t BindIP, uint16_t BindPort, bool startThread)
    : CSocketBase(SendBufSize_, RecvBufSize_), BindAddr(BindIP, BindPort),
      MaxConn(std::max(1, std::min(MaxConn_, kMaxConnLimit))), RcvDataCB(RcvDataCB_), AcceptCB(AcceptCB_),
      DisconnCB(DisconnCB_), TimerCB(TimerCB_)
{
    // The buffer has room for one full read from every connection in a single pass: 16 connections
    // of 0xA0000 bytes need 10485760 bytes. The product is taken in 64 bits and capped so that it
    // fits the int32_t offsets used by ReadData_Internal.
    const int64_t cap = static_cast<int64_t>(MaxConn) * std::max(RecvBufSize, 1);
    RecvBufCap = static_cast<int32_t>(std::min<int64_t>(cap, 0x7fffffff));
    RecvBuf = new char[static_cast<size_t>(RecvBufCap)];
    RcvRecords.resize(static_cast<size_t>(MaxConn));
    AcceptRecords.resize(static_cast<size_t>(MaxConn));
    m_pDisconnCBParam.resize(static_cast<size_t>(MaxConn));
    {
        CCritSecGuard g(Lock);
        // Must come before the socket is created, which reads HostIPs[0] when the bind IP is zero.
        WaitForHostIPs();
        loopcnt = 0;
        CreateServerSocket_Internal();
    }
    // Counting from here makes the first timer callback wait a full period.
    LastTimerTick = GetTickCount();
    if (startThread)
        StartThread();
}

void CTcpServerWorker::StartThread()
{
    if (hSocketThread.Exists())
        return;
    hSocketThread.Start([this] {
        ThreadIdLog("CTcpServerWorker::SocketThreadWorker");
        SocketThreadWorker();
    });
    SocketBaseLog("CTcpServerWorker(%s,%d,...) this=0x%llx", AddrSlashText(BindAddr).c_str(), MaxConn,
                  (unsigned long long)(uintptr_t)this);
}

CTcpServerWorker::~CTcpServerWorker()
{
    // The thread must end before the sockets are closed and RecvBuf is freed, since it uses both.
    // Connections closed by OffLine_Internal after that get no disconnect callback, as the thread
    // that delivers it has ended.
    StopThread();
    if (!hSocketThread.WaitAbandoned(kStopWaitMs))
        SocketBaseLog("~CTcpServerWorker() 线程仍在运行, BindAddr=%s", AddrSlashText(BindAddr).c_str());
    {
        CCritSecGuard g(Lock);
        OffLine_Internal();
    }
    delete[] RecvBuf;
    RecvBuf = nullptr;
    SocketBaseLog("~CTcpServerWorker(), BindAddr=%s, loopcnt=%d\r\n\r\n\r\n", AddrSlashText(BindAddr).c_str(),
                  loopcnt.load());
}

bool CTcpServerWorker::IsListening()
{
    CCritSecGuard g(Lock);
    return m_hListenSocket != INVALID_SOCKET_HANDLE;
}

// Differs from BindAddr when that has a zero IP or port: it then holds the host IP used and the
// port chosen by the system. Callbacks are given BindAddr, not this address.
SockAddr CTcpServerWorker::GetRealBindAddr()
{
    CCritSecGuard g(Lock);
    return RealBindAddr;
}

// The caller holds Lock. Any failure leaves m_hListenSocket invalid, which is how IsListening
// reports it; Bound keeps the result of bind alone, so it stays true when only listen fails.
void CTcpServerWorker::CreateServerSocket_Internal()
{
    // A zero IP means the first host address, not all interfaces. If that is zero too, no socket
    // is created.
    RealBindAddr.IP = BindAddr.IP != 0 ? BindAddr.IP : HostIPs[0];
    RealBindAddr.Port = BindAddr.Port;
    ListenTime = qm::SteadyMs() / 1000;
    if (RealBindAddr.IP == 0)
        return;
    m_hListenSocket = CreateTcpSocket(SendBufSize, RecvBufSize);
    SocketBaseLog("CreateServerSocket_Internal - CreateTcpSocket()=%lld, this=0x%llx,loopcnt=%d",
                  (long long)m_hListenSocket, (unsigned long long)(uintptr_t)this, loopcnt.load());
    if (m_hListenSocket == INVALID_SOCKET_HANDLE)
        return;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The IP is stored in network byte order and goes in as it is, while the port is in host order
    // and needs htons.
    sa.sin_addr.s_addr = RealBindAddr.IP;
    sa.sin_port = htons(RealBindAddr.Port);
    Bound = bind(m_hListenSocket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    SocketBaseLog("CreateServerSocket_Internal - bind(%s)=%d, loopcnt=%d", AddrSlashText(RealBindAddr).c_str(),
                  Bound ? 0 : -1, loopcnt.load());
    bool listening = false;
    if (Bound) {
        SockAddr bound;
        // With port 0 the system picks the port during bind, so it can only be read back
        // afterwards.
        if (RealBindAddr.Port == 0 && GetSocketLocalAddr(m_hListenSocket, &bound))
            RealBindAddr.Port = bound.Port;
        listening = listen(m_hListenSocket, MaxConn) == 0;
        SocketBaseLog("CreateServerSocket_Internal - listen(%lld,%d)=%d, loopcnt=%d", (long long)m_hListenSocket,
                      MaxConn, listening ? 0 : -1, loopcnt.load());
    }
    if (!listening) {
        CloseSocketHandle(m_hListenSocket);
        m_hListenSocket = INVALID_SOCKET_HANDLE;
        SocketBaseLog("bind/listen错误，释放hListenSocket, loopcnt=%d", loopcnt.load());
    }
}

// Finds a record that is not waiting for delivery, or adds one when all are pending, so no event
// is dropped. Growing may move the vector, so the pointer must be used before the next call on the
// same vector. The caller holds Lock.
template <class Rec>
Rec* CTcpServerWorker::FreeRecord(std::vector<Rec>& recs)
{
    for (Rec& r : recs)
        if (!r.bPending)
            return &r;
    recs.emplace_back();
    return &recs.back();
}

int32_t CTcpServerWorker::mysend(int32_t sock, const char* pData, int32_t DataLen, int32_t Flags)
{
    CCritSecGuard g(Lock);
    // Checking and sending under one Lock keeps the bytes from reaching a newer connection that
    // reuses the number after a close. An unknown socket gives -1, the same as a failed send, and
    // a result below DataLen means the rest was not taken.
    if (DataSockets.find(sock) == DataSockets.end())
        return -1;
    return static_cast<int32_t>(send(sock, pData, static_cast<size_t>(DataLen), Flags | MSG_NOSIGNAL));
}

// Closes the socket at once but does not run the disconnect callback here. A socket that is
// unknown or already closed is ignored, so a repeated call adds no second record.
void CTcpServerWorker::CloseDataSocket(int32_t sock)
{
    CCritSecGuard g(Lock);
    OffLineOneDataSocket_Internal(sock);
}

// Gives a snapshot: any of these sockets may be closed once Lock is released.
void CTcpServerWorker::GetDataSockets(std::vector<int32_t>& out)
{
    CCritSecGuard g(Lock);
    out.clear();
    for (const auto& kv : DataSockets)
        out.push_back(kv.first);
}

bool CTcpServerWorker::FindDataSocket(int32_t sock, SockAddr* pRemote)
{
    CCritSecGuard g(Lock);
    auto it = DataSockets.find(sock);
    if (it == DataSockets.end())
        return false;
    if (pRemote)
        *pRemote = it->second;
    return true;
}

// Returns the byte count, 0 for an orderly close, or -1. Since -1 covers both a broken connection
// and having nothing to read yet, callers must test bClosed. The connection itself is released by
// the caller.
int32_t CTcpServerWorker::myrecv(int32_t sock, char* pBuf, int32_t BufSize, int32_t Flags, const SockAddr& Remote,
                                 bool& bClosed)
{
    // ReadData_Internal runs with Lock held, so Lock has to let the same thread in again.
    CCritSecGuard g(Lock);
    bClosed = false;
    const ssize_t r = recv(sock, pBuf, static_cast<size_t>(BufSize), Flags);
    if (r > 0)
        return static_cast<int32_t>(r);
    const int err = r == 0 ? 0 : errno;
    // EAGAIN, EWOULDBLOCK and EINTR are passing conditions: the connection stays and is polled
    // again in the next pass.
    if (r == 0 || (err != EAGAIN && err != EWOULDBLOCK && err != EINTR)) {
        bClosed = true;
        SocketBaseLog("myrecv：数据连接的远端正常或不正常的关闭。释放该数据连接 (RemoteAddr=%s hsocket=%lld ReadLen=%d "
                      "ErrCode=%d loopcnt=%d)",
                      AddrToText(Remote).c_str(), (long long)sock, (int)r, err, loopcnt.load());
        return static_cast<int32_t>(r);
    }
    return -1;
}

void CTcpServerWorker::OffLineOneDataSocket_Internal(int32_t sock)
{
    auto it = DataSockets.find(sock);
    if (it == DataSockets.end())
        return;
    DisconnCBParam* rec = FreeRecord(m_pDisconnCBParam);
    rec->set(BindAddr, it->second, sock);
    SocketBaseLog("CTcpServerWorker::OffLineOneDataSocket_Internal(), m_pDisconnCBParam[%d].set(%s,%s,%lld)",
                  static_cast<int>(rec - m_pDisconnCBParam.data()), AddrToText(BindAddr).c_str(),
                  AddrToText(it->second).c_str(), (long long)sock);
    SocketBaseLog("OffLineOneDataSocket_Internal(%lld),Addr=%s, loopcnt=%d", (long long)sock,
                  AddrToText(it->second).c_str(), loopcnt.load());
    CloseSocketHandle(sock);
    // Erased last, because the record and the log lines above still read the address through the
    // iterator.
    DataSockets.erase(it);
}

// Closes every connection and the listener, with one disconnect record per connection. The caller
// holds Lock.
void CTcpServerWorker::OffLine_Internal()
{
    for (const auto& kv : DataSockets) {
        DisconnCBParam* rec = FreeRecord(m_pDisconnCBParam);
        rec->set(BindAddr, kv.second, kv.first);
        SocketBaseLog("CTcpServerWorker::OffLine_Internal(), m_pDisconnCBParam[%d].set(%s,%s,%lld)",
                      static_cast<int>(rec - m_pDisconnCBParam.data()), AddrToText(BindAddr).c_str(),
                      AddrToText(kv.second).c_str(), (long long)kv.first);
        CloseSocketHandle(kv.first);
    }
    DataSockets.clear();
    if (m_hListenSocket != INVALID_SOCKET_HANDLE) {
        CloseSocketHandle(m_hListenSocket);
        m_hListenSocket = INVALID_SOCKET_HANDLE;
        CloseTime = qm::SteadyMs() / 1000;
    }
    SocketBaseLog("CTcpServerWorker::OffLine_Internal(), loopcnt=%d this=0x%llx", loopcnt.load(),
                  (unsigned long long)(uintptr_t)this);
}

// A failed listener takes all connections down with it. If errSockets holds the listener and then
// socket 7, OffLine_Internal has already closed 7, and the later call for it finds no entry and
// does nothing.
void CTcpServerWorker::HandleErrors(const std::vector<int32_t>& errSockets)
{
    for (int32_t s : errSockets) {
        if (s == m_hListenSocket)
            OffLine_Internal();
        else
            OffLineOneDataSocket_Internal(s);
    }
}

// Takes one connection per pass; others still waiting make the next poll report the listener
// again.
void CTcpServerWorker::TryAccept_Internal()
{
    if (m_hListenSocket == INVALID_SOCKET_HANDLE)
        return;
    SockAddr remote;
    const int32_t s = AcceptTcpSocket(m_hListenSocket, &remote, SendBufSize, RecvBufSize);
    if (s == INVALID_SOCKET_HANDLE)
        return;
    // The connection is accepted before the limit is checked, so a refused peer sees a close
    // instead of waiting in the backlog. It gets no record, hence neither an accept nor a
    // disconnect callback.
    if (static_cast<int32_t>(DataSockets.size()) >= MaxConn) {
        // Every pass has MaxConn records of each kind: connections beyond that are refused.
        SocketBaseLog("TryAccept_Internal：连接数已满，拒绝数据连接 RemoteAddr=%s MaxConn=%d loopcnt=%d",
                      AddrToText(remote).c_str(), MaxConn, loopcnt.load());
        CloseSocketHandle(s);
        return;
    }
    DataSockets[s] = remote;
    FreeRecord(AcceptRecords)->set(BindAddr, remote, s);
    SocketBaseLog("TryAccept_Internal：Accept一个数据连接 RemoteAddr=%s hSocket=%lld m_hListenSocket=%lld loopcnt=%d",
                  AddrToText(remote).c_str(), (long long)s, (long long)m_hListenSocket, loopcnt.load());
}

// Packs the reads of a pass one behind another in RecvBuf: if the first socket yields 1000 bytes,
// the second is read to offset 1000. Each socket is read once per pass, so a busy peer cannot hold
// up the others.
void CTcpServerWorker::ReadData_Internal(const std::vector<int32_t>& readSockets)
{
    int32_t used = 0;
    for (int32_t s : readSockets) {
        auto it = DataSockets.find(s);
        // Another thread may have closed the socket between poll and taking Lock.
        if (it == DataSockets.end())
            continue;
        // With the buffer full, the remaining sockets keep their data and are reported again by
        // the next poll.
        if (RecvBufCap - used <= 0)
            break;
        const SockAddr remote = it->second;
        bool closed = false;
        const int32_t n = myrecv(s, RecvBuf + used, std::min(RecvBufSize, RecvBufCap - used), 0, remote, closed);
        if (n > 0) {
            FreeRecord(RcvRecords)->set(RecvBuf + used, n, BindAddr, remote, s);
            used += n;
        }
        if (closed)
            OffLineOneDataSocket_Internal(s);
    }
}

void CTcpServerWorker::TimerCheck(uint32_t now)
{
    const uint32_t last = LastTimerTick;
    const uint32_t period = static_cast<uint32_t>(TimerMs);
    // The second half handles the wrap of the 32-bit tick count, counting from zero again. With a
    // period of 1000 and a last tick of 0xFFFFFF00, a tick of 500 does not fire but 1000 does, so
    // that interval lasts 1256 ms.
    if ((now >= last && now - last >= period) || (now < last && now >= period)) {
        LastTimerTick = now;
        OnTimer();
        if (TimerCB)
            TimerCB(ObjID, UserData);
    }
}

void CTcpServerWorker::SocketThreadWorker()
{
    std::vector<pollfd> fds;
    std::vector<int32_t> errSockets, readSockets;
    std::vector<RcvDataCBParam> rcv;
    std::vector<DisconnCBParam> acc, disc;
    while (!StopFlag) {
        const uint32_t tick = GetTickCount();
        ++loopcnt;
        fds.clear();
        Lock.Lock();
        // Kept in a local so that the poll results are matched against the handle that was polled,
        // even if the member changes meanwhile.
        const int32_t listenSock = m_hListenSocket;
        if (listenSock != INVALID_SOCKET_HANDLE)
            fds.push_back(pollfd{listenSock, POLLIN, 0});
        for (const auto& kv : DataSockets)
            fds.push_back(pollfd{kv.first, POLLIN, 0});
        // Lock is not held during poll, otherwise senders and closers could wait for the whole
        // timeout.
        Lock.Unlock();
        if (fds.empty()) {
            WakeEvent.Wait(1000);
            continue;
        }
        // WakeEvent does not interrupt poll, so the 50 ms limit bounds how long a stop request,
        // the timer or a close made by another thread goes unnoticed on idle sockets.
        const int r = poll(fds.data(), fds.size(), 50);
        errSockets.clear();
        readSockets.clear();
        bool acceptable = false;
        if (r > 0) {
            for (const pollfd& p : fds) {
                if (!p.revents)
                    continue;
                if (p.fd == listenSock) {
                    if (p.revents & (POLLNVAL | POLLERR | POLLHUP))
                        errSockets.push_back(p.fd);
                    else if (p.revents & POLLIN)
                        acceptable = true;
                } else if (p.revents & POLLNVAL) {
                    errSockets.push_back(p.fd);
                } else if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
                    // recv tells an orderly close, a reset and data apart
                    readSockets.push_back(p.fd);
                }
            }
        }

        rcv.clear();
        acc.clear();
        disc.clear();
        Lock.Lock();
        if (r > 0) {
            // Runs before the accept so that broken connections no longer count against MaxConn.
            HandleErrors(errSockets);
            if (acceptable)
                TryAccept_Internal();
            ReadData_Internal(readSockets);
        }
        // Take the filled records under the lock: other threads fill disconnect records too.
        auto take = [](auto& recs, auto& out) {
            for (auto& rec : recs)
                if (rec.bPending) {
                    out.push_back(rec);
                    rec.bPending = false;
                }
        };
        // Done even when poll reported nothing, as another thread may have closed a connection
        // meanwhile.
        take(RcvRecords, rcv);
        take(AcceptRecords, acc);
        take(m_pDisconnCBParam, disc);
        Lock.Unlock();

        // Callbacks run without Lock, so they do not block other threads' sends, but a slow one
        // delays every connection of this server. RecvBuf is refilled only by this thread's next
        // pass, so the bytes stay valid until the callbacks return. Data goes before closes, so
        // the last bytes of a connection arrive ahead of its disconnect.
        for (RcvDataCBParam& p : rcv) {
            OnRecvData(p.pData, p.DataLen, &p.LocalAddr, &p.RemoteAddr, p.Socket);
            if (RcvDataCB)
                RcvDataCB(p.pData, p.DataLen, &p.LocalAddr, &p.RemoteAddr, p.Socket, ObjID, UserData);
        }
        // Closes go before accepts: a closed socket's number may come back from accept in the
        // same pass, and its owner must see the close of the old connection first.
        for (size_t i = 0; i < disc.size(); ++i) {
            DisconnCBParam& p = disc[i];
            OnDisconnect(&p.LocalAddr, &p.RemoteAddr, p.Socket);
            if (DisconnCB)
                DisconnCB(&p.LocalAddr, &p.RemoteAddr, p.Socket, ObjID, UserData);
            SocketBaseLog("CTcpServerWorker::SocketThreadWorker(), DisconnnCBFunc: m_pDisconnCBParam[%d](%s,%s,%lld) "
                          "pTcpServer=0x%llx",
                          static_cast<int>(i), AddrToText(p.LocalAddr).c_str(), AddrToText(p.RemoteAddr).c_str(),
                          (long long)p.Socket, (unsigned long long)(uintptr_t)this);
        }
        for (DisconnCBParam& p : acc) {
            OnAccept(&p.LocalAddr, &p.RemoteAddr, p.Socket);
            if (AcceptCB)
                AcceptCB(&p.LocalAddr, &p.RemoteAddr, p.Socket, ObjID, UserData);
        }
        TimerCheck(tick);
    }
}

// Ends the thread only; the listener and the connections stay open until OffLine_Internal. Without
// a thread it just logs, which lets the destructor call it for a server that was never started.
void CTcpServerWorker::StopThread()
{
    if (!hSocketThread.Exists()) {
        SocketBaseLog("CTcpServerWorker停止线程未处理，线程句柄为NULL, BindAddr=%s", AddrToText(BindAddr).c_str());
        return;
    }
    const int64_t start = qm::SteadyMs();
    // Set before the event: a thread woken first could find the flag still clear and go back to
    // waiting.
    StopFlag = true;
    WakeEvent.Set();
    const bool stopped = hSocketThread.Stop(kStopWaitMs);
    const int deltams = static_cast<int>(qm::SteadyMs() - start);
    if (!stopped)
        SocketBaseLog("CTcpServerWorker无法停止线程，ExitCode==STILL_ACTIVE，终止线程, BindAddr=%s, loopcnt=%d, "
                      "deltams=%dms",
                      AddrToText(BindAddr).c_str(), loopcnt.load(), deltams);
    SocketBaseLog("CTcpServerWorker停止线程, BindAddr=%s, loopcnt=%d, hSocketThread_ori=0x%llx, deltams=%dms",
                  AddrToText(BindAddr).c_str(), loopcnt.load(), (unsigned long long)ObjID, deltams);
}
