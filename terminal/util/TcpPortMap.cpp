/*
 * Relays TCP connections: each mapping listens on a loopback port, and each connection it accepts
 * gets an outgoing client of its own, to the target itself or to a proxy that is asked with
 * CONNECT to open a tunnel. The server and client socket threads call the callbacks here, which
 * forward bytes in place under a shared MapLock or post an event to one worker thread that handles
 * it under the exclusive lock. Bytes a socket cannot take yet wait in a bounded queue per
 * direction, which the worker flushes. AddMap creates a mapping, OnApiStarted must count a user
 * before connections are let through, and the last OnApiReleased closes it.
 */
#include "terminal/util/TcpPortMap.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <sched.h>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/util/EventParam.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PostMsgByEventParam.h"
#include "terminal/util/SpinFlag.h"
#include "terminal/util/TcpClientWorker.h"
#include "terminal/util/TcpServerWorker.h"

// Declared up here because the receive callbacks below call it, while its definition follows the
// lock helper further down.
bool ForwardInPlace(bool fromClient, int32_t sock, int32_t dataSocket, int32_t clientObjId, const char* data,
                    int32_t len);

namespace {

using MapGuard = std::lock_guard<std::shared_mutex>;

CTcpPortMap* g_portMap = nullptr;
volatile int32_t g_portMapFlag = 0;
// Zero means that no worker takes events: PostEvent then drops its event and ForwardNow declines.
// The constructor's thread sets it and the destructor clears it.
std::atomic<uint32_t> g_workerThreadId{0};
// Events posted and not yet handled by the worker: while any waits, bytes go the same way.
std::atomic<int32_t> g_pendingEvents{0};
// Set when bytes are queued for a side, cleared when no connection has any: the
// worker takes MapLock only when there is something to send or a time-out to check, so that the
// socket threads seldom find the lock taken.
std::atomic<bool> g_bytesQueued{false};
// Longest wait of the worker when no bytes are queued, and so also the granularity of the proxy
// answer time-out.
constexpr int64_t kServiceMs = 100;

// Commands sent with each posted event and dispatched by HandleCommand. CMD_CLT_STARTCONNECT and
// CMD_CLT_CONNSUCCESS have no case there: handling them only releases the event entry and lowers
// g_pendingEvents, but until then they too hold off forwarding in place.
enum PortMapCommand {
    CMD_SVR_RCVDATA = 0,
    CMD_SVR_ACCEPT = 1,
    CMD_SVR_DISCONN = 2,
    CMD_CLT_RCVDATA = 4,
    CMD_CLT_DISCONN = 5,
    CMD_CLT_STARTCONNECT = 6,
    CMD_CLT_CONNSUCCESS = 7,
    CMD_CLT_CONNFAILURE = 8,
};

// Lines of this thread held back while a LogLinesAfter scope is open, zero-separated.
thread_local std::string t_heldLines;
// Number of LogLinesAfter scopes open on this thread; the held lines are written when it falls
// back to zero.
thread_local int t_holdDepth = 0;

void PortMapLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats one line and either writes it at once or, inside a LogLinesAfter scope, adds it to the
// lines held by this thread.
void PortMapLog(const char* fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (t_holdDepth > 0) {
        // vsnprintf returns the length the full text would have had, or a negative value on error.
        // For a text of 3000 characters n is 3000 while buf holds 2047, so the length is clamped
        // before buf is read.
        t_heldLines.append(buf, static_cast<size_t>(std::min<int>(std::max(n, 0), sizeof buf - 1)));
        t_heldLines.push_back('\0');
        return;
    }
    // The finished text goes through "%s", since a percent sign in it would otherwise be taken for
    // a format again.
    CFileOpr::GetInstance()->FormatLog("TcpPortMap", "%s", buf);
}

// Every log line opens, appends to and closes the file. A frame's lines are written once its
// bytes are on their way and the relay's lock is free again, in the order they were made.
class LogLinesAfter {
public:
    LogLinesAfter() { ++t_holdDepth; }
    ~LogLinesAfter() { Write(); }
    LogLinesAfter(const LogLinesAfter&) = delete;
    LogLinesAfter& operator=(const LogLinesAfter&) = delete;

    // Ends the holding early; the destructor then finds done_ set and does not lower the depth a
    // second time. After an outermost Write, further lines of this thread go straight to the log.
    void Write()
    {
        if (done_)
            return;
        done_ = true;
        // An inner scope leaves its lines to the outermost one, which keeps them in order.
        if (--t_holdDepth > 0)
            return;
        // Steps from one terminator to the next: with "ab" and "c" held, the buffer is 5 bytes
        // long and at goes 0, 3, 5. An empty line still advances by one.
        for (size_t at = 0; at < t_heldLines.size();) {
            const char* line = t_heldLines.c_str() + at;
            CFileOpr::GetInstance()->FormatLog("TcpPortMap", "%s", line);
            at += std::strlen(line) + 1;
        }
        t_heldLines.clear();
    }

private:
    bool done_ = false;
};

// Client events carry the client's object id in the entry's Int1: the data socket number in
// UserData may belong to a newer connection by the time the worker reads the event.
void PostEvent(int32_t cmd, const PortMapEvent& ev, const char* data, int32_t len, int32_t clientObjId = 0)
{
    const uint32_t tid = g_workerThreadId.load();
    if (tid == 0)
        return;
    // Counted before the post, because the worker may handle the event before the post returns.
    // Its decrement would then find zero and do nothing, and a later increment would leave the
    // count raised for good, which would end all forwarding in place.
    ++g_pendingEvents;
    if (!CPostMsgByEventParam::GetInstance()->PostMsgByEventParam(tid, cmd, &ev, data, len, clientObjId))
        --g_pendingEvents;
}

// Builds the fixed part of an event. Null addresses are allowed and leave the fields as
// initialised; for client events userData is the number of the local data socket.
PortMapEvent MakeEvent(int32_t len, const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t userData)
{
    PortMapEvent ev{};
    ev.Len = len;
    if (local)
        ev.Local = *local;
    if (remote)
        ev.Remote = *remote;
    ev.Socket = sock;
    ev.UserData = userData;
    return ev;
}

// A socket wake-up places the reader of bytes just sent on the sender's processor as a rule,
// expecting the sender to wait next: a socket thread lets it run before writing its log lines.
void LetReaderRun() { sched_yield(); }

// Bytes read from the local side. They are forwarded in place if possible, with the log lines held
// until the bytes are away; otherwise the worker gets them.
void TcpSvr_RcvDataCB(const char* data, int32_t len, const SockAddr* local, const SockAddr* remote, int32_t sock,
                      int32_t, int32_t)
{
    LogLinesAfter lines;
    PortMapLog("TcpSvr_RcvDataCB() \t\tDataLen=%d hDataSocket=%lld", len, (long long)sock);
    if (ForwardInPlace(false, sock, sock, 0, data, len)) {
        LetReaderRun();
        return;
    }
    // Written before the event is posted, so that this line precedes those the worker logs about
    // the same bytes.
    lines.Write();
    PostEvent(CMD_SVR_RCVDATA, MakeEvent(len, local, remote, sock, 0), data, len);
}

void TcpSvr_AcceptCB(const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t, int32_t)
{
    PortMapLog("TcpSvr_AcceptCB() \t\thDataSocket=%lld", (long long)sock);
    PostEvent(CMD_SVR_ACCEPT, MakeEvent(0, local, remote, sock, 0), nullptr, 0);
}

void TcpSvr_DisconnCB(const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t, int32_t)
{
    PortMapLog("TcpSvr_DisconnCB() \t\thDataSocket=%lld", (long long)sock);
    PostEvent(CMD_SVR_DISCONN, MakeEvent(0, local, remote, sock, 0), nullptr, 0);
}

// Bytes read from the target or proxy. userData is the local data socket the client was created
// for, and objId tells this client from a later one serving a reused socket number.
void TcpClt_RcvDataCB(const char* data, int32_t len, const SockAddr*, const SockAddr*, int32_t sock,
                      int32_t userData, int32_t objId)
{
    LogLinesAfter lines;
    PortMapLog("TcpClt_RcvDataCB() \t\thSocket=%lld UserData=%lld DataLen=%d", (long long)sock, (long long)userData,
               len);
    if (ForwardInPlace(true, sock, userData, objId, data, len)) {
        LetReaderRun();
        return;
    }
    lines.Write();
    PostEvent(CMD_CLT_RCVDATA, MakeEvent(len, nullptr, nullptr, sock, userData), data, len, objId);
}

void TcpClt_DisconnCB(const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t userData, int32_t objId)
{
    PortMapLog("TcpClt_DisconnCB() \t\thSocket=%lld UserData=%lld", (long long)sock, (long long)userData);
    PostEvent(CMD_CLT_DISCONN, MakeEvent(0, local, remote, sock, userData), nullptr, 0, objId);
}

void TcpClt_StartConnectCB(const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t userData,
                           int32_t objId)
{
    PortMapLog("TcpClt_StartConnectCB() \thSocket=%lld UserData=%lld", (long long)sock, (long long)userData);
    PostEvent(CMD_CLT_STARTCONNECT, MakeEvent(0, local, remote, sock, userData), nullptr, 0, objId);
}

void TcpClt_ConnSuccessCB(const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t userData,
                          int32_t objId)
{
    PortMapLog("TcpClt_ConnSuccessCB() \thSocket=%lld UserData=%lld", (long long)sock, (long long)userData);
    PostEvent(CMD_CLT_CONNSUCCESS, MakeEvent(0, local, remote, sock, userData), nullptr, 0, objId);
}

void TcpClt_ConnFailureCB(const SockAddr* local, const SockAddr* remote, int32_t sock, int32_t userData,
                          int32_t objId)
{
    PortMapLog("TcpClt_ConnFailureCB() hSocket=%lld UserData=%lld", (long long)sock, (long long)userData);
    PostEvent(CMD_CLT_CONNFAILURE, MakeEvent(0, local, remote, sock, userData), nullptr, 0, objId);
}

// Expects the address in network byte order, as in_addr holds it.
std::string DottedIP(uint32_t ip)
{
    char buf[INET_ADDRSTRLEN] = {0};
    in_addr a{};
    a.s_addr = ip;
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// The status line of a proxy answer, printable characters only, for the log.
std::string StatusLineForLog(const std::string& reply)
{
    std::string out;
    for (char ch : reply) {
        if (ch == '\r' || ch == '\n' || out.size() >= 80)
            break;
        out += (ch >= 0x20 && ch < 0x7f) ? ch : '?';
    }
    return out;
}

// "HTTP/x.y 200 ..." is the only answer that opens the tunnel.
bool IsConnectEstablished(const std::string& header)
{
    if (header.compare(0, 5, "HTTP/") != 0)
        return false;
    const size_t sp = header.find(' ');
    // The code takes the three characters after the space, so the text must reach sp + 4. In
    // "HTTP/1.1 200 OK" sp is 8, the code is at 9 to 11 and the character checked below is at 12.
    if (sp == std::string::npos || sp > 16 || header.size() < sp + 4)
        return false;
    if (header.compare(sp + 1, 3, "200") != 0)
        return false;
    // Rules out longer numbers such as "2000", while a status line without a reason phrase passes
    // through its '\r'.
    const char after = header.size() > sp + 4 ? header[sp + 4] : '\0';
    return after == ' ' || after == '\r' || after == '\n';
}

} // namespace

// Callers hold MapLock, shared or exclusive, which keeps AnyQueued from clearing the flag between
// the append and the line that sets it.
void CTcpPortMap::OutQueue::Append(const char* p, size_t n)
{
    Buf.append(p, n);
    g_bytesQueued = true;
}

// Moves a read offset instead of erasing the front on every send. Pointers into the queue must be
// fetched again afterwards, as the buffer may have been cleared or moved.
void CTcpPortMap::OutQueue::Consume(size_t n)
{
    Head += std::min(n, Size());
    if (Head == Buf.size()) {
        Buf.clear();
        // Compacts only when more than 1 MiB and more than half of the buffer has been read, so an
        // erase moves fewer bytes than were consumed since the last one. With 3 MiB buffered, an
        // offset of 1.2 MiB stays, and at 1.6 MiB the remaining 1.4 MiB move to the front.
        Head = 0;
    } else if (Head > (1u << 20) && Head > Buf.size() / 2) {
        Buf.erase(0, Head);
        Head = 0;
    }
}

// Creates the relay on first use. The log and the event poster are fetched first because the new
// object and its threads use them; the static deleter destroys the relay at process exit.
CTcpPortMap* CTcpPortMap::GetInstance()
{
    return GetSingletonUnderFlag(g_portMap, g_portMapFlag, [] {
        CFileOpr::GetInstance();
        CPostMsgByEventParam::GetInstance();
        auto* inst = new CTcpPortMap();
        static struct Deleter {
            ~Deleter()
            {
                delete g_portMap;
                g_portMap = nullptr;
            }
        } deleter;
        return inst;
    });
}

CTcpPortMap::CTcpPortMap()
{
    PortMapLog("%s", "");
    PortMapLog("CTcpPortMap::CTcpPortMap()");
    std::promise<void> ready;
    auto started = ready.get_future();
    // The queue is created before the thread id is published, because PostEvent starts posting as
    // soon as the id is not zero. The constructor waits for both, so the relay can take events
    // once it is built.
    WorkerThread.Start([this, &ready] {
        qm::CreateMessageQueue();
        g_workerThreadId = qm::GetCurrentThreadId();
        ThreadIdLog("CTcpPortMap::ThreadWorker");
        ready.set_value();
        ThreadWorker();
    });
    started.wait();
}

uint32_t CTcpPortMap::WorkerThreadId() { return g_workerThreadId.load(); }

// Shuts down in order: clear the thread id so that no new event is posted or forwarded in place,
// end the worker, then remove the mappings with their connections and servers.
CTcpPortMap::~CTcpPortMap()
{
    PortMapLog("CTcpPortMap::~CTcpPortMap() Start");
    std::vector<SockAddr> keys;
    {
        MapGuard g(MapLock);
        const uint32_t tid = g_workerThreadId.exchange(0);
        if (tid != 0)
            qm::PostThreadMessage(tid, qm::WM_QUIT, 0, 0);
    }
    // The worker takes MapLock for every message: wait without holding it.
    if (!WorkerThread.Stop(CSocketBase::kStopWaitMs))
        PortMapLog("CTcpPortMap::~CTcpPortMap() 无法停止线程，终止线程");
    {
        MapGuard g(MapLock);
        // The keys are copied because RemoveMapping_Internal erases from Mappings, which would
        // break a loop over it.
        for (const auto& kv : Mappings)
            keys.push_back(kv.first);
    }
    for (const SockAddr& k : keys) {
        MapGuard g(MapLock);
        RemoveMapping_Internal(k);
    }
    PortMapLog("CTcpPortMap::~CTcpPortMap() End");
}

// Looks a mapping up by its target and hands out the loopback address it listens on. pLocalAddr
// may be null and is left untouched when nothing is found.
bool CTcpPortMap::FindMap(const SockAddr& target, SockAddr* pLocalAddr)
{
    MapGuard g(MapLock);
    for (const auto& kv : Mappings) {
        if (kv.second.Info.TargetAddr == target) {
            if (pLocalAddr)
                *pLocalAddr = kv.first;
            return true;
        }
    }
    return false;
}

// info goes both ways: on success its LocalAddr holds the address to connect to. If the target is
// mapped already, that mapping is returned as it stands and the other settings in info are not
// applied. No user is counted here; that is left to OnApiStarted.
bool CTcpPortMap::AddMap(PortMapInfo& info)
{
    MapGuard g(MapLock);
    // Local connections may come from this machine only.
    const SockAddr loopback(htonl(INADDR_LOOPBACK), info.LocalAddr.Port);
    if (info.LocalAddr.IP != loopback.IP)
        PortMapLog("AddMap() LocalAddr=%s 改为 %s", AddrToText(info.LocalAddr).c_str(), AddrToText(loopback).c_str());
    info.LocalAddr = loopback;
    for (const auto& kv : Mappings) {
        if (kv.second.Info.TargetAddr == info.TargetAddr) {
            info.LocalAddr = kv.first;
            PortMapLog("AddMap() TargetAddr=%s 已有映射 LocalAddr=%s", AddrToText(info.TargetAddr).c_str(),
                       AddrToText(kv.first).c_str());
            return true;
        }
    }
    // A fixed port can be checked before a server is created. Port 0 leaves the choice to the
    // system, so that case is checked again once the real port is known.
    if (info.LocalAddr.Port != 0 && Mappings.count(info.LocalAddr))
        return false;
    // The server may accept before the mapping is stored below. Its accept event cannot be handled
    // meanwhile, since HandleCommand needs the MapLock held here, so the worker finds the mapping
    // in place.
    auto* server = new CTcpServerWorker(TcpSvr_RcvDataCB, TcpSvr_AcceptCB, TcpSvr_DisconnCB, nullptr, info.MaxConn,
                                        info.SendBufSize, info.RecvBufSize, info.LocalAddr.IP, info.LocalAddr.Port);
    if (!server->IsListening()) {
        PortMapLog("AddMap() LocalAddr=%s TargetAddr=%s 监听失败", AddrToText(info.LocalAddr).c_str(),
                   AddrToText(info.TargetAddr).c_str());
        delete server;
        return false;
    }
    info.LocalAddr.Port = server->GetRealBindAddr().Port;
    if (Mappings.count(info.LocalAddr)) {
        delete server;
        return false;
    }
    PortMapping& m = Mappings[info.LocalAddr];
    m.Info = info;
    m.Server = server;
    PortMapLog("AddMap() LocalAddr=%s TargetAddr=%s Mode=%d ProxyAddr=%s", AddrToText(info.LocalAddr).c_str(),
               AddrToText(info.TargetAddr).c_str(), info.Mode, AddrToText(info.ProxyAddr).c_str());
    return true;
}

// Counts one more user of the mapping for this target; false means there is no such mapping. Each
// successful call needs one OnApiReleased to match.
bool CTcpPortMap::OnApiStarted(const SockAddr& target)
{
    MapGuard g(MapLock);
    for (auto& kv : Mappings) {
        if (kv.second.Info.TargetAddr == target) {
            ++kv.second.ApiUsers;
            return true;
        }
    }
    return false;
}

void CTcpPortMap::OnApiReleased(const SockAddr& target)
{
    MapGuard g(MapLock);
    for (auto& kv : Mappings) {
        if (kv.second.Info.TargetAddr == target) {
            // With two users the count goes from 2 to 1 and the mapping stays; the next release
            // brings 0 and removes it along with its open connections.
            if (--kv.second.ApiUsers <= 0) {
                PortMapLog("OnApiReleased() TargetAddr=%s 关闭映射 LocalAddr=%s", AddrToText(target).c_str(),
                           AddrToText(kv.first).c_str());
                RemoveMapping_Internal(kv.first);
            }
            // The loop must end here: after a removal kv refers to an erased entry and the
            // iterator is invalid.
            return;
        }
    }
}

// The caller holds MapLock exclusively. localAddr may be a reference to the key inside the very
// entry erased at the end, as in OnApiReleased, so it must not be read after that erase.
void CTcpPortMap::RemoveMapping_Internal(const SockAddr& localAddr)
{
    auto it = Mappings.find(localAddr);
    if (it == Mappings.end())
        return;
    // Connections whose local side closed already still have their records.
    std::vector<int32_t> socks;
    // Collected first, since RemoveConn erases from Conns. The clients go before the server, as
    // their received bytes are sent through it.
    for (const auto& kv : Conns)
        if (kv.second.MapKey == localAddr)
            socks.push_back(kv.first);
    for (int32_t s : socks)
        RemoveConn(s);
    delete it->second.Server;
    Mappings.erase(it);
}

// The worker's loop: handle one message, then flush and check time-outs if bytes are queued or a
// service interval has passed. buf is kept across events so that payloads seldom need a new
// allocation.
void CTcpPortMap::ThreadWorker()
{
    std::string buf(65536, '\0');
    int64_t lastService = qm::SteadyMs();
    for (;;) {
        qm::MSG msg;
        // Nothing wakes the worker when a socket can take bytes again, so it polls every 2 ms
        // while any are queued.
        const int r = qm::GetMessageTimeout(&msg, AnyQueued() ? 2 : kServiceMs);
        if (r == 0)
            break;
        if (r == 1 && msg.message == qm::WM_COMMAND)
            HandleCommand(static_cast<int32_t>(msg.wParam), static_cast<int32_t>(msg.lParam), buf);
        const int64_t now = qm::SteadyMs();
        // The last condition covers a clock that reads earlier than before, which would otherwise
        // put off the periodic pass.
        if (g_bytesQueued.load() || now - lastService >= kServiceMs || now < lastService) {
            ServiceConnections();
            lastService = now;
        }
    }
}

bool CTcpPortMap::AnyQueued()
{
    if (!g_bytesQueued.load())
        return false;
    // Held exclusively, so no socket thread can append between the scan and the clearing of the
    // flag. Bytes appended in such a gap would wait for the next periodic pass.
    MapGuard g(MapLock);
    for (const auto& kv : Conns)
        if (kv.second.ToLocal.Size() || kv.second.ToRemote.Size())
            return true;
    g_bytesQueued = false;
    return false;
}

// Handles one posted event: reads it from the event store, drops it if it belongs to a connection
// that has been replaced, and otherwise runs the step for its command. The entry is deleted on
// every path.
void CTcpPortMap::HandleCommand(int32_t command, int32_t eventId, std::string& buf)
{
    CEventParam* ring = CEventParam::GetInstance();
    {
        // Declared before the guard and so destroyed after it, which means the lines are written
        // with MapLock already released.
        LogLinesAfter lines;
        MapGuard g(MapLock);
        PortMapEvent ev{};
        int32_t part1Len = 0, part2Len = 0, clientObjId = 0;
        // This first read fetches the fixed part and the payload's length only; the second one
        // below takes the payload, once buf is large enough.
        bool ok = ring->GetEventParam(eventId, nullptr, &ev, &part1Len, sizeof ev, nullptr, &part2Len, 0,
                                      &clientObjId, nullptr);
        if (ok && part1Len == static_cast<int32_t>(sizeof ev)) {
            if (part2Len > static_cast<int32_t>(buf.size()))
                buf.resize(static_cast<size_t>(part2Len));
            if (part2Len > 0)
                ok = ring->GetEventParam(eventId, nullptr, nullptr, nullptr, 0, &buf[0], &part2Len,
                                         static_cast<int32_t>(buf.size()), nullptr, nullptr);
            const bool fromClient =
                command == CMD_CLT_RCVDATA || command == CMD_CLT_DISCONN || command == CMD_CLT_CONNFAILURE;
            if (ok && fromClient && !IsCurrentClient(ev.UserData, clientObjId)) {
                PortMapLog("HandleCommand() Command=%d hSocket=%d UserData=%d ObjID=%d 出口连接已不存在，丢弃事件",
                           command, ev.Socket, ev.UserData, clientObjId);
                ok = false;
            }
            // The number of a closed local connection may be taken by a new one of another
            // mapping before the old one's events are handled.
            const bool ofOldLocal = command == CMD_SVR_RCVDATA || command == CMD_SVR_DISCONN;
            if (ok && ofOldLocal && IsConnOfOtherPeer(ev.Socket, ev.Remote)) {
                PortMapLog("HandleCommand() Command=%d hDataSocket=%d RemoteAddr=%s 本地连接已不存在，丢弃事件", command,
                           ev.Socket, AddrToText(ev.Remote).c_str());
                ok = false;
            }
            if (ok) {
                switch (command) {
                case CMD_SVR_RCVDATA:
                    TcpSvr_RcvData_Inter(ev.Socket, buf.data(), part2Len);
                    break;
                case CMD_SVR_ACCEPT:
                    TcpSvr_Accept_Inter(ev.Socket);
                    break;
                // The local side is closed already, so only the record and its client are removed.
                // The client events below use CloseConn, which closes the local socket as well.
                case CMD_SVR_DISCONN:
                    RemoveConn(ev.Socket);
                    break;
                case CMD_CLT_RCVDATA:
                    TcpClt_RcvData_Inter(ev.Socket, ev.UserData, buf.data(), part2Len);
                    break;
                case CMD_CLT_DISCONN:
                    CloseConn(ev.UserData, "出口连接关闭");
                    break;
                case CMD_CLT_CONNFAILURE:
                    CloseConn(ev.UserData, "出口连接失败");
                    break;
                default:
                    break;
                }
            }
        }
        // Lowered while MapLock is still held: a socket thread that reads zero under the shared
        // lock knows that earlier events are fully handled. The loop stops at zero, so the count
        // cannot become negative.
        int32_t n = g_pendingEvents.load();
        while (n > 0 && !g_pendingEvents.compare_exchange_weak(n, n - 1)) {
        }
    }
    ring->DeleteEventParam(eventId);
}

namespace {

// The lock is held alone only by the worker and the bridge, briefly but now and then for longer
// (destroying a client waits for its thread): a socket thread waits a moment for it and then
// sends the bytes the worker's way, so that such a worker never waits for this thread.
bool TryLockSharedBriefly(std::shared_mutex& lock)
{
    if (lock.try_lock_shared())
        return true;
    // Retries for about 50 microseconds, with 32 pauses between tries so that waiting threads do
    // not hammer the lock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    do {
        for (int i = 0; i < 32; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (lock.try_lock_shared())
            return true;
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace

bool ForwardInPlace(bool fromClient, int32_t sock, int32_t dataSocket, int32_t clientObjId, const char* data,
                    int32_t len)
{
    return CTcpPortMap::GetInstance()->ForwardNow(fromClient, sock, dataSocket, clientObjId, data, len);
}

// Taking bytes through the worker costs two thread wake-ups a frame. While nothing waits for the
// worker, an open connection's bytes go straight from the socket thread that read them, in the
// same order, under the shared lock: the other direction's socket thread may forward at the same
// time. Each direction of a connection has one such thread (the server's for the local side's
// bytes, the client's for the other side's) and touches only its own output queue. Only the plain
// forward runs here: with the output queue empty and the bytes within its bound it never closes,
// destroys or changes a connection.
bool CTcpPortMap::ForwardNow(bool fromClient, int32_t sock, int32_t dataSocket, int32_t clientObjId,
                             const char* data, int32_t len)
{
    // The length bound matters for the result: with an empty queue, up to kMaxQueuedBytes can be
    // queued whatever the socket takes, so false is never returned after part of the bytes has
    // gone out. The caller may then post the whole block without sending anything twice.
    if (len <= 0 || len > kMaxQueuedBytes || g_pendingEvents.load() != 0 || g_workerThreadId.load() == 0)
        return false;
    if (!TryLockSharedBriefly(MapLock))
        return false;
    bool done = false;
    // Read again because an event may have been posted while this thread waited for the lock; its
    // handling may have to come before these bytes.
    if (g_pendingEvents.load() == 0 && dataSocket != -1 && dataSocket != 0 &&
        (!fromClient || IsCurrentClient(dataSocket, clientObjId))) {
        auto it = Conns.find(dataSocket);
        PortMapping* m = it != Conns.end() ? MappingOf(it->second) : nullptr;
        // Through a proxy, the plain forward starts once ConnState is 3. Before that, client bytes
        // belong to the proxy's answer and local bytes must be held, which is the worker's job.
        if (m && it->second.Client && (m->Info.Mode != 1 || it->second.ConnState == 3)) {
            PortMapConn& c = it->second;
            // Bytes already queued must leave first, so a block that finds a non-empty queue takes
            // the worker's way and is added behind them.
            if ((fromClient ? c.ToLocal : c.ToRemote).Size() == 0)
                done = ForwardOpen(*m, c, fromClient, sock, data, len);
        }
    }
    MapLock.unlock_shared();
    return done;
}

// Forwards a block in one direction on an open connection. False means the output queue would
// exceed its bound; the worker's callers then close the connection.
bool CTcpPortMap::ForwardOpen(PortMapping& m, PortMapConn& c, bool fromClient, int32_t clientSocket,
                              const char* data, int32_t len)
{
    if (fromClient) {
        PortMapLog("TcpClt_RcvDataCB() \t\thSocket=%lld UserData=%lld 转发数据 DataLen=%d hDataSocket=%lld",
                   (long long)clientSocket, (long long)c.DataSocket, len, (long long)c.DataSocket);
        return SendToLocal(m, c, data, static_cast<size_t>(len));
    }
    PortMapLog("TcpSvr_RcvDataCB()_Inter DataLen=%d hDataSocket=%d 转发数据", len, c.DataSocket);
    return SendToRemote(c, data, static_cast<size_t>(len));
}

// Socket numbers are reused, so the client's object id decides whether an event comes from the
// client this record owns now.
bool CTcpPortMap::IsCurrentClient(int32_t dataSocket, int32_t clientObjId)
{
    auto it = Conns.find(dataSocket);
    return it != Conns.end() && it->second.Client && it->second.Client->GetObjID() == clientObjId;
}

// False also when there is no record; the handlers then look the socket up themselves and find
// nothing to do.
bool CTcpPortMap::IsConnOfOtherPeer(int32_t dataSocket, const SockAddr& peer)
{
    auto it = Conns.find(dataSocket);
    return it != Conns.end() && !(it->second.Peer == peer);
}

// Used on accept, when there is no record to name the mapping yet: asks each server whether the
// socket is one of its own.
CTcpPortMap::PortMapping* CTcpPortMap::FindMappingBySocket(int32_t dataSocket)
{
    for (auto& kv : Mappings)
        if (kv.second.Server && kv.second.Server->FindDataSocket(dataSocket, nullptr))
            return &kv.second;
    return nullptr;
}

// Returns the mapping only while its server still has this socket with the same peer. If socket 12
// closed and the number went to a connection from another port, the old record gets null, so its
// bytes cannot reach the new connection.
CTcpPortMap::PortMapping* CTcpPortMap::MappingOf(const PortMapConn& c)
{
    auto it = Mappings.find(c.MapKey);
    SockAddr peer;
    if (it == Mappings.end() || !it->second.Server || !it->second.Server->FindDataSocket(c.DataSocket, &peer) ||
        !(peer == c.Peer))
        return nullptr;
    return &it->second;
}

void CTcpPortMap::TcpSvr_Accept_Inter(int32_t dataSocket)
{
    PortMapping* m = FindMappingBySocket(dataSocket);
    SockAddr peer;
    // The connection may have closed again before the worker came to its accept event.
    if (!m || !m->Server->FindDataSocket(dataSocket, &peer))
        return;
    if (m->ApiUsers <= 0) {
        PortMapLog("TcpSvr_Accept()_Inter\tAPI未运行，关闭连接 hDataSocket=%d", dataSocket);
        m->Server->CloseDataSocket(dataSocket);
        return;
    }
    const PortMapInfo& info = m->Info;
    SockAddr dest;
    if (info.Mode == 0)
        dest = info.TargetAddr;
    else if (info.Mode == 1)
        dest = info.ProxyAddr;
    RemoveConn(dataSocket); // a stale record of an earlier connection with this socket number
    PortMapConn& c = Conns[dataSocket];
    c.DataSocket = dataSocket;
    c.MapKey = info.LocalAddr;
    c.Peer = peer;
    c.StartMs = qm::SteadyMs();
    // ReconnectSecs is 0, so the client connects once, and its failure or disconnect ends the
    // local connection too. Its thread starts inside the constructor, before c.Client is set, but
    // its callbacks cannot reach the record while MapLock is held here. dataSocket is passed as
    // UserData, by which they name the record.
    c.Client = new CTcpClientWorker(TcpClt_RcvDataCB, TcpClt_DisconnCB, TcpClt_StartConnectCB, TcpClt_ConnSuccessCB,
                                    TcpClt_ConnFailureCB, nullptr, info.SendBufSize, info.RecvBufSize, 0, dataSocket,
                                    0, 0, dest.IP, dest.Port);
    if (info.Mode == 1) {
        PortMapLog("TcpSvr_Accept()_Inter\t创建TcpClient 将CONNECT请求发送给TcpClient hDataSocket=%d", dataSocket);
        char req[256];
        // At most 42 characters: 8 for "CONNECT ", 15 for the address, 1 for the colon, 5 for the
        // port, 9 for the version with its space and 4 for the line ends.
        std::snprintf(req, sizeof req, "CONNECT %s:%d HTTP/1.0\r\n\r\n", DottedIP(info.TargetAddr.IP).c_str(),
                      static_cast<int>(info.TargetAddr.Port));
        // ConnState runs from 1, waiting for the proxy's answer, to 3, tunnel open, or 2, refused.
        // It must be 1 before any answer is handled, or the answer would be discarded.
        c.ConnState = 1;
        SendToRemote(c, req, std::strlen(req));
    } else {
        PortMapLog("TcpSvr_Accept()_Inter\t创建TcpClient hDataSocket=%d", dataSocket);
    }
}

// Worker's way for bytes from the local side: forward them when the connection is open, keep them
// while the proxy's answer is due, and discard them after a refusal.
void CTcpPortMap::TcpSvr_RcvData_Inter(int32_t dataSocket, const char* data, int32_t len)
{
    auto it = Conns.find(dataSocket);
    PortMapping* m = it != Conns.end() ? MappingOf(it->second) : nullptr;
    if (!m || !it->second.Client || len <= 0)
        return;
    PortMapConn& c = it->second;
    if (m->Info.Mode != 1 || c.ConnState == 3) {
        if (!ForwardOpen(*m, c, false, INVALID_SOCKET_HANDLE, data, len))
            CloseConn(dataSocket, "出口发送队列已满");
        return;
    }
    if (c.ConnState != 1)
        return;
    // Checked before appending, so the held bytes stay within kMaxEarlyData; a block that would
    // pass it closes the connection rather than losing part of the stream.
    if (c.Data.size() + static_cast<size_t>(len) > static_cast<size_t>(kMaxEarlyData)) {
        PortMapLog("TcpSvr_RcvDataCB()_Inter DataLen=%d hDataSocket=%d 暂存数据超过%d字节，关闭连接", len, dataSocket,
                   kMaxEarlyData);
        CloseConn(dataSocket, "暂存数据溢出");
        return;
    }
    PortMapLog("TcpSvr_RcvDataCB()_Inter DataLen=%d hDataSocket=%d 暂存数据", len, dataSocket);
    c.Data.append(data, static_cast<size_t>(len));
}

// Worker's way for bytes from the outgoing side. Until the tunnel is open they are the proxy's
// answer and go to HandleProxyReply; afterwards they belong to the local side.
void CTcpPortMap::TcpClt_RcvData_Inter(int32_t clientSocket, int32_t dataSocket, const char* data, int32_t len)
{
    if (dataSocket == -1 || dataSocket == 0 || len <= 0)
        return;
    auto it = Conns.find(dataSocket);
    PortMapping* m = it != Conns.end() ? MappingOf(it->second) : nullptr;
    if (!m || !it->second.Client)
        return;
    PortMapConn& c = it->second;
    if (m->Info.Mode == 1 && c.ConnState == 1) {
        HandleProxyReply(*m, c, clientSocket, data, len);
        return;
    }
    if (m->Info.Mode == 1 && c.ConnState != 3)
        return;
    if (!ForwardOpen(*m, c, true, clientSocket, data, len))
        CloseConn(dataSocket, "本地发送队列已满");
}

void CTcpPortMap::HandleProxyReply(PortMapping& m, PortMapConn& c, int32_t clientSocket, const char* data,
                                   int32_t len)
{
    // Copied because RemoveConn destroys the record c refers to; after that call c must not be
    // touched.
    const int32_t dataSocket = c.DataSocket;
    // The answer may come in pieces and the front's first bytes may follow it in the same read.
    const size_t before = c.Reply.size();
    c.Reply.append(data, static_cast<size_t>(len));
    // The blank line may be split between reads, so the search starts 3 bytes back. If 20 bytes
    // ended in "\r\n\r" and "\n" arrives now, it starts at 17 and finds the end there.
    const size_t from = before >= 3 ? before - 3 : 0;
    const size_t end = c.Reply.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        // Gives up early on an answer that cannot become valid: the header grows past its limit
        // without ending, or its first five bytes are not "HTTP/".
        if (c.Reply.size() > static_cast<size_t>(kMaxProxyHeader) ||
            (c.Reply.size() >= 5 && c.Reply.compare(0, 5, "HTTP/") != 0)) {
            PortMapLog("TcpClt_RcvDataCB()_Inter hSocket=%lld UserData=%lld 代理应答无效 (%s)，关闭连接",
                       (long long)clientSocket, (long long)dataSocket, StatusLineForLog(c.Reply).c_str());
            c.ConnState = 2;
            RemoveConn(dataSocket);
            m.Server->CloseDataSocket(dataSocket);
        }
        return;
    }
    const std::string header = c.Reply.substr(0, end + 4);
    // Whatever follows the blank line is already tunnel data and is passed to the local side
    // below.
    const std::string rest = c.Reply.substr(end + 4);
    c.Reply.clear();
    if (!IsConnectEstablished(header)) {
        PortMapLog("TcpClt_RcvDataCB()_Inter hSocket=%lld UserData=%lld 连接失败 (%s)", (long long)clientSocket,
                   (long long)dataSocket, StatusLineForLog(header).c_str());
        c.ConnState = 2;
        RemoveConn(dataSocket);
        m.Server->CloseDataSocket(dataSocket);
        return;
    }
    PortMapLog("TcpClt_RcvDataCB()_Inter hSocket=%lld UserData=%lld 得到HTTP 200 OK hDataSocket=%lld",
               (long long)clientSocket, (long long)dataSocket, (long long)dataSocket);
    // The held bytes go out under the same exclusive lock as this change of state, so no socket
    // thread can forward newer local bytes ahead of them.
    c.ConnState = 3;
    if (!c.Data.empty()) {
        PortMapLog("TcpClt_RcvDataCB()_Inter hSocket=%lld UserData=%lld 发送等待缓冲区里的数据 dataLen=%d",
                   (long long)clientSocket, (long long)dataSocket, static_cast<int>(c.Data.size()));
        std::string held;
        held.swap(c.Data);
        SendToRemote(c, held.data(), held.size());
    }
    if (!rest.empty() && !SendToLocal(m, c, rest.data(), rest.size()))
        CloseConn(dataSocket, "本地发送队列已满");
}

// Sends what the socket takes now and queues the rest. True means the caller has nothing left to
// do, which includes a broken connection whose bytes are dropped; false means the rest did not fit
// the queue.
bool CTcpPortMap::SendToLocal(PortMapping& m, PortMapConn& c, const char* data, size_t len)
{
    // Direct sending needs an empty queue, or these bytes would overtake the ones waiting in it.
    if (c.ToLocal.Size() == 0) {
        while (len > 0) {
            const int32_t chunk = static_cast<int32_t>(std::min<size_t>(len, static_cast<size_t>(m.Info.SendBufSize)));
            const int32_t n = m.Server->mysend(c.DataSocket, data, chunk, 0);
            if (n <= 0) {
                // A full socket buffer or an interrupted call is temporary: the loop ends and the
                // remainder is queued.
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return true; // the connection is gone; its close event follows
                break;
            }
            data += n;
            len -= static_cast<size_t>(n);
        }
    }
    if (len == 0)
        return true;
    if (c.ToLocal.Size() + len > static_cast<size_t>(kMaxQueuedBytes))
        return false;
    c.ToLocal.Append(data, len);
    return true;
}

// Like SendToLocal, but the bytes go into the client's own send buffer. If that has room for 3000
// of 5000 bytes, the first call takes 3000, the next takes none and 2000 are queued.
bool CTcpPortMap::SendToRemote(PortMapConn& c, const char* data, size_t len)
{
    if (c.ToRemote.Size() == 0) {
        while (len > 0) {
            // The cap keeps the length positive when it is converted to int32_t.
            const int32_t n = c.Client->SendData(data, static_cast<int32_t>(std::min<size_t>(len, 0x40000000)));
            if (n <= 0)
                break;
            data += n;
            len -= static_cast<size_t>(n);
        }
    }
    if (len == 0)
        return true;
    if (c.ToRemote.Size() + len > static_cast<size_t>(kMaxQueuedBytes))
        return false;
    c.ToRemote.Append(data, len);
    return true;
}

// Moves queued bytes on in both directions until a side takes no more. The data pointer is fetched
// anew in each round, because Consume may shift the buffer.
bool CTcpPortMap::FlushQueues(PortMapping& m, PortMapConn& c)
{
    while (c.ToRemote.Size() > 0) {
        const int32_t n =
            c.Client->SendData(c.ToRemote.Data(), static_cast<int32_t>(std::min<size_t>(c.ToRemote.Size(), 0x40000000)));
        if (n <= 0)
            break;
        c.ToRemote.Consume(static_cast<size_t>(n));
    }
    while (c.ToLocal.Size() > 0) {
        const int32_t chunk =
            static_cast<int32_t>(std::min<size_t>(c.ToLocal.Size(), static_cast<size_t>(m.Info.SendBufSize)));
        const int32_t n = m.Server->mysend(c.DataSocket, c.ToLocal.Data(), chunk, 0);
        if (n <= 0) {
            // On a lasting error the queue is emptied, as its bytes can no longer be delivered and
            // would keep the worker polling every 2 ms.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.ToLocal.Consume(c.ToLocal.Size());
            break;
        }
        c.ToLocal.Consume(static_cast<size_t>(n));
    }
    return true;
}

// Periodic pass of the worker: flushes waiting queues and closes connections whose proxy has not
// answered in time.
void CTcpPortMap::ServiceConnections()
{
    MapGuard g(MapLock);
    const int64_t now = qm::SteadyMs();
    std::vector<int32_t> silent;
    for (auto& kv : Conns) {
        PortMapConn& c = kv.second;
        if (!c.Client)
            continue;
        // StartMs is taken at accept, so the limit covers connecting to the proxy as well as its
        // answer.
        if (c.ConnState == 1 && now - c.StartMs > kProxyAnswerTimeoutMs) {
            silent.push_back(kv.first);
            continue;
        }
        if (c.ToLocal.Size() || c.ToRemote.Size()) {
            PortMapping* m = MappingOf(c);
            if (m)
                FlushQueues(*m, c);
        }
    }
    // Closed after the loop, since CloseConn erases from Conns and would invalidate the iteration.
    for (int32_t s : silent)
        CloseConn(s, "代理在时限内没有应答");
}

// Drops the record and its client and leaves the local socket alone. The caller holds MapLock
// exclusively; deleting the client waits for its thread, which works because that thread gives up
// on the lock after a moment and posts instead.
void CTcpPortMap::RemoveConn(int32_t dataSocket)
{
    auto it = Conns.find(dataSocket);
    if (it == Conns.end())
        return;
    delete it->second.Client;
    Conns.erase(it);
}

// Ends both sides of a connection. Does nothing when the record or its client is gone, so a
// repeated close is harmless.
void CTcpPortMap::CloseConn(int32_t dataSocket, const char* why)
{
    auto it = Conns.find(dataSocket);
    if (it == Conns.end() || !it->second.Client)
        return;
    // Looked up before RemoveConn, as it reads the record. Null means the local socket has closed
    // or now belongs to another peer, and then it must not be closed here.
    PortMapping* m = MappingOf(it->second);
    PortMapLog("CloseConn() hDataSocket=%d ConnState=%d %s，关闭本地连接", dataSocket, it->second.ConnState, why);
    RemoveConn(dataSocket);
    if (m)
        m->Server->CloseDataSocket(dataSocket);
}
