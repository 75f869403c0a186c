/*
 * Keeps one outgoing TCP connection on a thread of its own: it connects, reconnects after a pause,
 * reads, sends and runs a timer. Each pass of the thread changes the connection state under Lock
 * and notes what happened in a PassEvents; RaiseEvents then calls the hooks and callbacks with
 * Lock released. SendData only fills SendBuf, and FlushSendBuf, called by the sender or the
 * thread, moves the bytes to the socket. Since the send itself runs outside Lock, Sending,
 * SendingSocket and PendingCloseSocket keep the socket number from being freed and reused
 * meanwhile.
 */
#include "terminal/util/TcpClientWorker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/win/Clock.h"
#include "terminal/util/TmpStackBuf.h"

namespace {

// The socket is non-blocking, so false does not yet mean failure: the caller must look at err,
// where EINPROGRESS says the attempt is under way.
bool ConnectToAddr(int32_t sock, const SockAddr& addr, int& err)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addr.IP;
    sa.sin_port = htons(addr.Port);
    if (connect(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
        err = 0;
        return true;
    }
    err = errno;
    return false;
}

bool BindToAddr(int32_t sock, const SockAddr& addr)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addr.IP;
    sa.sin_port = htons(addr.Port);
    return bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

} // namespace

CTcpClientWorker::CTcpClientWorker(TcpClientRcvDataCB RcvDataCB_, TcpClientEventCB DisconnCB_,
                                   TcpClientEventCB StartConnectCB_, TcpClientEventCB ConnSuccessCB_,
                                   TcpClientEventCB ConnFailureCB_, TcpClientTimerCB TimerCB_,
                                   int32_t SendBufSize_, int32_t RecvBufSize_, int32_t ReconnectSecs_,
                                   int32_t UserData_, uint32_t LocalIP, uint16_t LocalPort, uint32_t SvrIP,
                                   uint16_t SvrPort, bool startThread)
    : CSocketBase(SendBufSize_, RecvBufSize_),
      RcvDataCB(RcvDataCB_), DisconnCB(DisconnCB_), StartConnectCB(StartConnectCB_),
      ConnSuccessCB(ConnSuccessCB_), ConnFailureCB(ConnFailureCB_), TimerCB(TimerCB_),
      LocalAddr(LocalIP, LocalPort), SvrAddr(SvrIP, SvrPort), ReconnectSecs(ReconnectSecs_), UserData(UserData_)
{
    RecvBuf = new char[kRecvBufSize];
    // Twice the most that one SendData call takes, so a full block fits behind another one still
    // waiting.
    SendBuf = SendBufSize > 0 ? new char[2 * static_cast<size_t>(SendBufSize)] : nullptr;
    WaitForHostIPs();
    LastTimerTick = GetTickCount();
    // Comes last, because the thread uses the buffers and the timer start set above.
    if (startThread)
        StartThread();
}

void CTcpClientWorker::StartThread()
{
    if (hSocketThread.Exists())
        return;
    hSocketThread.Start([this] {
        ThreadIdLog("CTcpClientWorker::TcpClientWorkerThread");
        TcpClientWorkerThread();
    });
    SocketBaseLog("CTcpClientWorker(%s,%s,...) ObjID=%d this=0x%llx", AddrSlashText(LocalAddr).c_str(),
                  AddrSlashText(SvrAddr).c_str(), ObjID, (unsigned long long)(uintptr_t)this);
}

CTcpClientWorker::~CTcpClientWorker()
{
    StopThread();
    // A thread that outlasted StopThread gets a second wait of 8 s before the buffers it reads
    // into are freed, so destruction can take about 16 s.
    if (!hSocketThread.WaitAbandoned(kStopWaitMs))
        SocketBaseLog("~CTcpClientWorker() 线程仍在运行, SvrAddr=%s", AddrSlashText(SvrAddr).c_str());
    {
        CCritSecGuard g(Lock);
        // Closes without an event record, so the owner gets no disconnect callback from the
        // destructor.
        OffLine_Internal2(qm::SteadyMs() / 1000);
        if (PendingCloseSocket != INVALID_SOCKET_HANDLE)
            close(PendingCloseSocket);
        PendingCloseSocket = INVALID_SOCKET_HANDLE;
    }
    delete[] RecvBuf;
    RecvBuf = nullptr;
    delete[] SendBuf;
    SendBuf = nullptr;
    SocketBaseLog("~CTcpClientWorker(), LocalAddr=%s RealLocalAddr=%s SvrAddr=%s\r\n\r\n\r\n",
                  AddrSlashText(LocalAddr).c_str(), AddrSlashText(RealLocalAddr).c_str(),
                  AddrSlashText(SvrAddr).c_str());
}

int32_t CTcpClientWorker::GetState()
{
    CCritSecGuard g(Lock);
    return State;
}

int32_t CTcpClientWorker::GetSocket()
{
    CCritSecGuard g(Lock);
    return hSocket;
}

SockAddr CTcpClientWorker::GetRealLocalAddr()
{
    CCritSecGuard g(Lock);
    return RealLocalAddr;
}

// Returns the number of bytes taken, which may be less than DataLen or 0; the caller has to offer
// the rest again. Bytes taken before the connection stands wait in SendBuf.
int32_t CTcpClientWorker::SendData(const char* pData, int32_t DataLen)
{
    if (!pData || DataLen <= 0)
        return 0;
    int32_t taken = 0;
    {
        CCritSecGuard g(Lock);
        if (!SendBuf)
            return 0;
        taken = std::min(DataLen, SendBufSize);
        // With SendBufSize 1000, 1500 bytes waiting and 800 offered, the free room is 2000 - 1500
        // = 500, so 500 are taken.
        taken = std::min(taken, 2 * SendBufSize - SendLen);
        if (taken <= 0)
            return 0;
        std::memcpy(SendBuf + SendLen, pData, static_cast<size_t>(taken));
        SendLen += taken;
    }
    // Called after the guard has ended, because FlushSendBuf needs Lock to be really free while it
    // sends.
    FlushSendBuf();
    return taken;
}

void CTcpClientWorker::StartWork()
{
    {
        CCritSecGuard g(Lock);
        // Lets a worker with ReconnectSecs of 0 or less connect once more. The zero times below
        // drop the pauses counted from the last attempt.
        ConnectedOnce = false;
        LastCreateTime = LastCloseTime = LastResultTime = 0;
    }
    // Cuts short the wait of up to one second in which the thread sits while it has no connection.
    WakeEvent.Set();
}

void CTcpClientWorker::FlushSendBuf()
{
    Lock.Lock();
    // Sending turns away a second flush while one is under way; two at once would send the same
    // front bytes twice.
    if (!SendBuf || StopFlag || SendLen <= 0 || hSocket < 0 || State != STATE_CONNECTED || Sending) {
        Lock.Unlock();
        return;
    }
    Sending = true;
    const int32_t len = SendLen;
    const int32_t sock = hSocket;
    SendingSocket = sock;
    // The send works on a copy, so SendBuf itself is touched only under Lock and SendData can
    // append meanwhile.
    QM_TMP_STACK_BUF(tmp, len);
    if (!tmp.Data()) {
        Sending = false;
        SendingSocket = INVALID_SOCKET_HANDLE;
        Lock.Unlock();
        return;
    }
    std::memcpy(tmp.Data(), SendBuf, static_cast<size_t>(len));
    Lock.Unlock();
    int32_t n = mysend(sock, tmp.Data(), len, 0);
    Lock.Lock();
    // An error, or a full socket, gives -1 and leaves all bytes for a later flush. If 600 of 1000
    // bytes went out while SendData added 200, the remaining 600 move to the front and SendLen
    // becomes 600.
    if (n > 0 && n <= len) {
        n = std::min(n, SendLen);
        std::memmove(SendBuf, SendBuf + n, static_cast<size_t>(SendLen - n));
        SendLen -= n;
    }
    Sending = false;
    SendingSocket = INVALID_SOCKET_HANDLE;
    // OffLine_Internal left the socket here because this send was using it; closing it is now this
    // method's task.
    if (PendingCloseSocket != INVALID_SOCKET_HANDLE) {
        close(PendingCloseSocket);
        PendingCloseSocket = INVALID_SOCKET_HANDLE;
    }
    Lock.Unlock();
}

int32_t CTcpClientWorker::myrecv(int32_t sock, char* pBuf, int32_t BufSize, int32_t Flags, bool& bClosed)
{
    bClosed = false;
    const ssize_t r = recv(sock, pBuf, static_cast<size_t>(BufSize), Flags);
    if (r > 0)
        return static_cast<int32_t>(r);
    const int err = r == 0 ? 0 : errno;
    // 0 is the peer's orderly close, for which errno is not set. EAGAIN, EWOULDBLOCK and EINTR
    // only mean there is nothing to read now: the result is then -1 with bClosed false.
    if (r == 0 || (err != EAGAIN && err != EWOULDBLOCK && err != EINTR)) {
        bClosed = true;
        SocketBaseLog("CTcpClientWorker::myrecv：数据连接的远端正常或不正常的关闭。释放该数据连接 "
                      "(RemoteAddr=%s hsocket=%lld ReadLen=%d ErrCode=%d)",
                      AddrToText(SvrAddr).c_str(), (long long)sock, (int)r, err);
        return static_cast<int32_t>(r);
    }
    return -1;
}

int32_t CTcpClientWorker::mysend(int32_t sock, const char* pData, int32_t DataLen, int32_t Flags)
{
    const ssize_t r = send(sock, pData, static_cast<size_t>(DataLen), Flags | MSG_NOSIGNAL);
    return static_cast<int32_t>(r);
}

void CTcpClientWorker::SetState(int32_t state, int64_t nowSecs)
{
    // StateTime is the time the present state began, so setting the same state again must not move
    // it.
    if (State != state) {
        State = state;
        StateTime = nowSecs;
    }
}

// Starts an attempt when one is due, otherwise returns without touching ev. Runs with Lock held;
// the worker thread recognises an attempt by the records filled in ev.
void CTcpClientWorker::CreateSocket_Internal(int64_t now, PassEvents& ev)
{
    if (SvrAddr.IP == 0 || SvrAddr.Port == 0)
        return;
    // Without a reconnect time, attempts go on until the first success and then stop until
    // StartWork.
    if (ReconnectSecs <= 0 && ConnectedOnce)
        return;
    if (hSocket != INVALID_SOCKET_HANDLE)
        return;
    if (now - LastCreateTime < kMinRetrySecs || now - LastCloseTime < kMinRetrySecs)
        return;
    // The pause counts from the later of the last result and the last close. With ReconnectSecs 5,
    // a result at 100 and a close at 130, an attempt at 135 is still refused and one at 136 passes
    // this test.
    const int64_t since = LastResultTime >= LastCloseTime ? LastResultTime : LastCloseTime;
    if (now - since <= ReconnectSecs)
        return;

    PassEvents unraised; // a disconnect record filled during the attempt is not raised
    RealLocalAddr = LocalAddr;
    // The bind below is skipped for address 0, so a fixed local port needs a real address; the
    // first host address is used. With neither given, the system chooses both.
    if (RealLocalAddr.IP == 0 && RealLocalAddr.Port != 0)
        RealLocalAddr.IP = HostIPs[0];
    hSocket = CreateTcpSocket(SendBufSize, RecvBufSize);
    SocketBaseLog("CreateSocket_Internal - CreateTcpSocket()=%lld this=0x%llx", (long long)hSocket,
                  (unsigned long long)(uintptr_t)this);
    // Set before the check, so a failed socket creation is also followed by the minimum pause.
    LastCreateTime = now;
    if (hSocket == INVALID_SOCKET_HANDLE)
        return;
    if (RealLocalAddr.IP != 0) {
        const bool ok = BindToAddr(hSocket, RealLocalAddr);
        if (ok)
            GetSocketLocalAddr(hSocket, &RealLocalAddr);
        SocketBaseLog("CreateSocket_Internal - bind(%s)=%d", AddrToText(RealLocalAddr).c_str(), ok ? 0 : -1);
        if (!ok) {
            // A failed bind raises no event, as ev is still empty; the close time set in here
            // delays the next attempt.
            OffLine_Internal(now, &unraised);
            SocketBaseLog("bind/listen错误，释放hSocket");
            return;
        }
    }
    int err = 0;
    const bool ok = ConnectToAddr(hSocket, SvrAddr, err);
    SocketBaseLog("connect(%lld,%s)", (long long)hSocket, AddrSlashText(SvrAddr).c_str());
    ev.StartConnect.set(RealLocalAddr, SvrAddr, hSocket);
    if (!ok && (err == EINPROGRESS || err == EAGAIN)) {
        // The outcome comes later: the thread polls for writability and calls TryWrite or
        // TryError.
        SetState(STATE_CONNECTING, now);
        return;
    }
    if (!ok && err != EISCONN) {
        SetState(STATE_OFFLINE, now);
        LastResultTime = now;
        // Must be filled before OffLine_Internal, which resets hSocket, so that the callback gets
        // the number of the failed socket.
        ev.ConnFailure.set(RealLocalAddr, SvrAddr, hSocket);
        OffLine_Internal(now, &unraised);
        SocketBaseLog("connect失败，释放hSocket,iRlt=%d,ErrCode=%d", -1, err);
        return;
    }
    // The connection was made at once, so no poll is needed and StartConnect and ConnSuccess are
    // raised in the same pass.
    SetState(STATE_CONNECTED, now);
    GetSocketLocalAddr(hSocket, &RealLocalAddr);
    LastResultTime = now;
    ConnectedOnce = true;
    ev.ConnSuccess.set(RealLocalAddr, SvrAddr, hSocket);
}

void CTcpClientWorker::TryError(int64_t now, PassEvents& ev)
{
    if (hSocket == INVALID_SOCKET_HANDLE)
        return;
    if (State == STATE_CONNECTING) {
        LastResultTime = now;
        ev.ConnFailure.set(RealLocalAddr, SvrAddr, hSocket);
        SocketBaseLog("连接失败。(RealLocalAddr=%s SvrAddr=%s hSocket=%lld)", AddrToText(RealLocalAddr).c_str(),
                      AddrToText(SvrAddr).c_str(), (long long)hSocket);
    }
    // Adds a Disconn record. A failure found by poll therefore raises both events, while one that
    // connect returns directly raises ConnFailure alone.
    OffLine_Internal(now, &ev);
}

void CTcpClientWorker::TryRead(int64_t now, PassEvents& ev)
{
    const int32_t sock = hSocket;
    // Never more than kRecvBufSize, the size of RecvBuf, into which the bytes are copied below.
    const int32_t want = std::min(kRecvBufSize, RecvBufSize > 0 ? RecvBufSize : kRecvBufSize);
    QM_TMP_STACK_BUF(tmp, want);
    if (!tmp.Data())
        return;
    bool closed = false;
    const int32_t n = myrecv(sock, tmp.Data(), want, 0, closed);
    CCritSecGuard g(Lock);
    // Lock was not held during the read; if the socket has changed since, the bytes belong to an
    // old connection and are dropped.
    if (sock != hSocket)
        return;
    if (n > 0) {
        std::memcpy(RecvBuf, tmp.Data(), static_cast<size_t>(n));
        // The record points into RecvBuf and holds no copy. The next read overwrites it, so a
        // receiver that needs the data after its callback must copy it.
        ev.RcvData.set(RecvBuf, n, RealLocalAddr, SvrAddr, hSocket);
    }
    if (closed) {
        if (State == STATE_CONNECTING) {
            LastResultTime = now;
            ev.ConnFailure.set(RealLocalAddr, SvrAddr, hSocket);
        }
        OffLine_Internal(now, &ev);
    }
}

// Writability without an error ends a pending connect, so this marks the connection as made; the
// caller holds Lock and has compared the socket.
void CTcpClientWorker::TryWrite(int64_t now, PassEvents& ev)
{
    if (hSocket == INVALID_SOCKET_HANDLE || State != STATE_CONNECTING)
        return;
    SetState(STATE_CONNECTED, now);
    // The system may have chosen address and port during connect, so the real ones are read only
    // now.
    GetSocketLocalAddr(hSocket, &RealLocalAddr);
    LastResultTime = now;
    ConnectedOnce = true;
    ev.ConnSuccess.set(RealLocalAddr, SvrAddr, hSocket);
    SocketBaseLog("TryWrite：连接建立 (LocalAddr=%s SvrAddr=%s hSocket=%lld)", AddrToText(RealLocalAddr).c_str(),
                  AddrToText(SvrAddr).c_str(), (long long)hSocket);
}

// Needs Lock held. Takes the connection down and starts the reconnect pause; with ev null the end
// is not reported.
void CTcpClientWorker::OffLine_Internal(int64_t now, PassEvents* ev)
{
    if (hSocket != INVALID_SOCKET_HANDLE) {
        if (ev)
            ev->Disconn.set(RealLocalAddr, SvrAddr, hSocket);
        if (Sending && hSocket == SendingSocket) {
            // A flush is sending on it outside Lock: end the connection now, free the number
            // when that send has returned.
            shutdown(hSocket, SHUT_RDWR);
            PendingCloseSocket = hSocket;
        } else {
            CloseSocketHandle(hSocket);
        }
        // Cleared in both branches, so no new read or flush starts on a socket that is waiting to
        // be closed.
        hSocket = INVALID_SOCKET_HANDLE;
        LastCloseTime = now;
    }
    SetState(STATE_OFFLINE, now);
    SocketBaseLog(ev ? "CTcpClientWorker::OffLine_Internal() this=0x%llx" : "CTcpClientWorker::OffLine_Internal2() this=0x%llx",
                  (unsigned long long)(uintptr_t)this);
}

void CTcpClientWorker::OffLine_Internal2(int64_t now)
{
    OffLine_Internal(now, nullptr);
}

// Must run without Lock, since owner code is called here and may take long or call back into this
// object. The hook comes before the callback, and bPending is cleared first, so a record is raised
// once.
void CTcpClientWorker::RaiseEvents(PassEvents& ev, bool connectOnly)
{
    auto raise = [this](DisconnCBParam& p, void (CTcpClientWorker::*hook)(), TcpClientEventCB cb) {
        if (!p.bPending)
            return;
        p.bPending = false;
        (this->*hook)();
        if (cb)
            cb(&p.LocalAddr, &p.RemoteAddr, p.Socket, UserData, ObjID);
    };
    if (connectOnly) {
        raise(ev.StartConnect, &CTcpClientWorker::OnStartConnect, StartConnectCB);
        raise(ev.ConnSuccess, &CTcpClientWorker::OnConnSuccess, ConnSuccessCB);
        raise(ev.ConnFailure, &CTcpClientWorker::OnConnFailure, ConnFailureCB);
        return;
    }
    if (ev.RcvData.bPending && ev.RcvData.DataLen > 0) {
        ev.RcvData.bPending = false;
        OnRecvData(ev.RcvData.pData, ev.RcvData.DataLen);
        if (RcvDataCB)
            RcvDataCB(ev.RcvData.pData, ev.RcvData.DataLen, &ev.RcvData.LocalAddr, &ev.RcvData.RemoteAddr,
                      ev.RcvData.Socket, UserData, ObjID);
    }
    // Disconn comes before ConnFailure, so a failed pending connect is reported in that order.
    raise(ev.Disconn, &CTcpClientWorker::OnDisconnect, DisconnCB);
    raise(ev.ConnFailure, &CTcpClientWorker::OnConnFailure, ConnFailureCB);
    raise(ev.ConnSuccess, &CTcpClientWorker::OnConnSuccess, ConnSuccessCB);
}

void CTcpClientWorker::TimerCheck(uint32_t now)
{
    const uint32_t last = LastTimerTick;
    const uint32_t period = static_cast<uint32_t>(TimerMs);
    // The 32-bit millisecond count wraps after about 49.7 days. With a period of 1000, last at
    // 4294967000 and now at 500, the second test waits until now reaches 1000. Periods missed in a
    // long pass are not made up.
    if ((now >= last && now - last >= period) || (now < last && now >= period)) {
        LastTimerTick = now;
        OnTimer();
        if (TimerCB)
            TimerCB(UserData, ObjID);
    }
}

// A pass tries to connect, polls the socket, flushes waiting bytes, then raises events and checks
// the timer. Lock is released around poll and the callbacks, so SendData is not held up by them.
void CTcpClientWorker::TcpClientWorkerThread()
{
    while (!StopFlag) {
        const int64_t nowMs = qm::SteadyMs();
        const int64_t now = nowMs / 1000;
        const uint32_t tick = static_cast<uint32_t>(nowMs);
        PassEvents ev;

        Lock.Lock();
        CreateSocket_Internal(now, ev);
        if (ev.StartConnect.bPending || ev.ConnSuccess.bPending || ev.ConnFailure.bPending) {
            Lock.Unlock();
            RaiseEvents(ev, true);
            // The next pass polls the new socket; after a failure it finds none and goes to the
            // wait below.
            continue;
        }
        pollfd pfd{};
        pfd.fd = hSocket;
        const int32_t state = State;
        if (hSocket == INVALID_SOCKET_HANDLE || (state != STATE_CONNECTED && state != STATE_CONNECTING)) {
            Lock.Unlock();
            TimerCheck(tick);
            // Without a connection, retries and the timer are checked about once a second, or
            // sooner when StartWork or StopThread sets the event.
            WakeEvent.Wait(1000);
            continue;
        }
        // Connected: readable; connecting: writable. Bytes waiting to go out also wait for room.
        pfd.events = state == STATE_CONNECTED ? POLLIN : POLLOUT;
        if (state == STATE_CONNECTED && SendLen > 0)
            pfd.events |= POLLOUT;
        Lock.Unlock();

        // The 50 ms limit bounds how long a quiet connection delays the timer and the test of
        // StopFlag.
        const int r = poll(&pfd, 1, 50);
        if (r > 0) {
            const short re = pfd.revents;
            const bool errSet = (re & POLLNVAL) || (state == STATE_CONNECTING && (re & (POLLERR | POLLHUP)));
            // On an established connection POLLERR and POLLHUP lead to a read, so bytes that
            // arrived before the close are still fetched and recv reports the end.
            const bool readSet = !errSet && state == STATE_CONNECTED && (re & (POLLIN | POLLERR | POLLHUP));
            const bool writeSet = !errSet && state == STATE_CONNECTING && (re & POLLOUT);
            if (errSet) {
                CCritSecGuard g(Lock);
                // Lock was free during poll, so the result counts only if it still concerns the
                // current socket.
                if (hSocket == pfd.fd)
                    TryError(now, ev);
            }
            if (readSet)
                TryRead(now, ev);
            if (writeSet) {
                CCritSecGuard g(Lock);
                if (hSocket == pfd.fd)
                    TryWrite(now, ev);
            }
        }
        Lock.Lock();
        const bool pending = SendLen > 0;
        Lock.Unlock();
        // Sends what SendData's own flush could not, for instance because the connection was not
        // up or the socket was full.
        if (pending)
            FlushSendBuf();
        RaiseEvents(ev, false);
        TimerCheck(tick);
    }
}

void CTcpClientWorker::StopThread()
{
    if (!hSocketThread.Exists()) {
        SocketBaseLog("CTcpClientWorker停止线程未处理，线程句柄为NULL, LocalAddr=%s, SvrAddr=%s",
                      AddrToText(LocalAddr).c_str(), AddrToText(SvrAddr).c_str());
        return;
    }
    const int64_t start = qm::SteadyMs();
    // Set before the event, so the woken thread finds it at the loop test instead of going back to
    // wait.
    StopFlag = true;
    WakeEvent.Set();
    // A callback on the worker thread must not get here: the thread cannot end while it waits for
    // itself, so the full 8 s would pass and it would be detached.
    const bool stopped = hSocketThread.Stop(kStopWaitMs);
    const int deltams = static_cast<int>(qm::SteadyMs() - start);
    if (!stopped)
        SocketBaseLog("CTcpClientWorker无法停止线程，ExitCode==STILL_ACTIVE，终止线程, LocalAddr=%s, SvrAddr=%s, "
                      "deltams=%dms",
                      AddrToText(LocalAddr).c_str(), AddrToText(SvrAddr).c_str(), deltams);
    SocketBaseLog("CTcpClientWorker停止线程, LocalAddr=%s, SvrAddr=%s, hSocketThread_ori=0x%llx, deltams=%dms",
                  AddrToText(LocalAddr).c_str(), AddrToText(SvrAddr).c_str(), (unsigned long long)ObjID, deltams);
}
