/*
 * Runs one thread that connects to a front, sends the hello, delivers incoming frames to the
 * handler and starts over after a drop. Run makes the connection and owns the socket, and ReadLoop
 * serves it until an error or a stop. Send works from other threads too and shares the socket and
 * the query counters with that thread under m_sendMutex. The callback lock is held while
 * connection events and frames are delivered, and Stop takes it to set its flag. Fronts have to be
 * added before Start.
 */
#include "platform/ctp/net/ClientLink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::ctpnet {

namespace {
constexpr int kConnectTimeoutMs = 3000;
}

// Read again before each wait. Values from 0 to 600000 are taken, so "0" means no pause, while
// "700000" falls back to 3000.
int ReconnectDelayMs()
{
    const char* env = std::getenv("QM_CTP_RECONNECT_MS");
    if (env && *env) {
        int v = std::atoi(env);
        if (v >= 0 && v <= 600000)
            return v;
    }
    return 3000;
}

ClientLink::ClientLink() = default;

ClientLink::~ClientLink()
{
    // A std::thread that is still joinable must not be destroyed, as that ends the process. Stop
    // joins it or, on the link's own thread, detaches it.
    Stop();
}

void ClientLink::AddFront(const std::string& address)
{
    // Run walks this list without a lock, so an address that comes after Start is ignored.
    if (!m_started)
        m_fronts.push_back(address);
}

void ClientLink::Start(LinkHandler* handler, std::shared_ptr<void> keepAlive)
{
    // The exchange lets only the first call through, so there is never a second thread.
    if (m_started.exchange(true))
        return;
    m_handler = handler;
    m_thread = std::thread([this, keep = std::move(keepAlive)]() mutable {
        Run();
        // This may drop the last reference and destroy the handler together with this link, so
        // nothing may touch the object afterwards.
        keep.reset();
    });
}

void ClientLink::Stop()
{
    {
        // Taking the lock waits for a callback in progress. The thread tests the flag again under
        // the same lock before it delivers anything, so nothing follows once it is set.
        std::lock_guard<std::recursive_mutex> cb(m_cbMutex);
        m_stop = true;
    }
    // Ends the poll in ReadLoop, which has no timeout.
    m_wake.Wake();
    {
        // Holding the mutex keeps the notification from falling between the waiter's test of the
        // flag and its sleep, where it would be lost.
        std::lock_guard<std::mutex> lk(m_waitMutex);
        m_waitCv.notify_all();
    }
    if (m_thread.joinable()) {
        // A thread cannot join itself, so a Stop from a callback detaches it and keepAlive holds
        // the object until Run ends. A join from elsewhere also waits for a connection attempt in
        // progress.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool ClientLink::Connected() const
{
    std::lock_guard<std::mutex> lk(m_sendMutex);
    return m_fd >= 0;
}

void ClientLink::SetFlowControl(const WireFlowControl& fc)
{
    std::lock_guard<std::mutex> lk(m_sendMutex);
    m_flow = fc;
    // The one-second window starts empty under the new limits, while queries still unanswered keep
    // their slots.
    m_recent.clear();
}

void ClientLink::SetRefusal(uint32_t kind, int code)
{
    std::lock_guard<std::mutex> lk(m_sendMutex);
    if (code == 0)
        m_refusals.erase(kind);
    else
        m_refusals[kind] = code;
}

void ClientLink::QueryAnswered(int32_t requestId, bool error)
{
    std::lock_guard<std::mutex> lk(m_sendMutex);
    // With 7 and 8 in flight, a final answer for 9 frees 7, the oldest, so that no slot is lost.
    // An error for 9 frees none, since it may belong to a request that is not a query.
    auto it = std::find(m_inFlight.begin(), m_inFlight.end(), requestId);
    if (it != m_inFlight.end())
        m_inFlight.erase(it);
    else if (!error && !m_inFlight.empty())
        m_inFlight.pop_front();
}

int ClientLink::Send(uint32_t kind, int32_t requestId, const void* record, size_t size)
{
    // Each thread reuses its own buffer, so the frame is encoded before the lock is taken.
    thread_local std::string buf;
    buf.clear();
    EncodeFrame(buf, kind, requestId, true, record, size, nullptr);
    std::lock_guard<std::mutex> lk(m_sendMutex);
    if (m_fd < 0 || m_stop)
        return -1;
    auto refused = m_refusals.find(kind);
    if (refused != m_refusals.end())
        return refused->second;
    bool query = IsQueryKind(kind);
    if (query) {
        // Tested before the rate, so a query refused here does not count towards the last second.
        if (m_flow.maxQueriesInFlight > 0 && static_cast<int>(m_inFlight.size()) >= m_flow.maxQueriesInFlight)
            return -2;
        auto now = std::chrono::steady_clock::now();
        // With a limit of 2 and queries sent at 0.0 and 0.4 seconds, a third at 0.9 gets -3, but
        // at 1.0 the first has expired and it passes.
        while (!m_recent.empty() && now - m_recent.front() >= std::chrono::seconds(1))
            m_recent.pop_front();
        if (m_flow.maxQueriesPerSecond > 0 && static_cast<int>(m_recent.size()) >= m_flow.maxQueriesPerSecond)
            return -3;
        m_recent.push_back(now);
    }
    if (!SendAll(m_fd, buf.data(), buf.size())) {
        // Only shut down, not closed: the link's thread still polls this descriptor. It wakes up,
        // closes it and reports the disconnect.
        shutdown(m_fd, SHUT_RDWR);
        return -1;
    }
    // Still under the lock of the send, so QueryAnswered cannot look for the id before it is
    // listed.
    if (query)
        m_inFlight.push_back(requestId);
    return 0;
}

bool ClientLink::WaitReconnect()
{
    std::unique_lock<std::mutex> lk(m_waitMutex);
    m_waitCv.wait_for(lk, std::chrono::milliseconds(ReconnectDelayMs()), [this] { return m_stop.load(); });
    return !m_stop;
}

void ClientLink::Run()
{
    bool first = true;
    while (!m_stop) {
        // The first round starts at once; later ones wait, and a stop during the wait ends the
        // loop.
        if (!first && !WaitReconnect())
            break;
        first = false;
        int fd = -1;
        // Each round begins with the first address again; those that do not parse are passed over.
        for (const std::string& text : m_fronts) {
            if (m_stop)
                break;
            FrontAddress addr;
            if (!ParseFrontAddress(text, addr))
                continue;
            std::string err;
            fd = ConnectFront(addr, kConnectTimeoutMs, err);
            if (fd >= 0)
                break;
        }
        if (fd < 0)
            continue;
        // The hello goes out before m_fd is set, so no request from Send can get ahead of it.
        WireHello hello = m_handler->Hello();
        std::string buf;
        EncodeFrame(buf, K_Hello, 0, true, &hello, sizeof hello, nullptr);
        if (!SendAll(fd, buf.data(), buf.size())) {
            close(fd);
            continue;
        }
        {
            std::lock_guard<std::mutex> lk(m_sendMutex);
            m_fd = fd;
            // Unanswered queries, send times and refusals belong to the old connection. The limits
            // in m_flow stay until the front sends others.
            m_inFlight.clear();
            m_recent.clear();
            m_refusals.clear();
        }
        {
            std::lock_guard<std::recursive_mutex> cb(m_cbMutex);
            if (!m_stop)
                m_handler->OnConnected();
        }
        int reason = ReadLoop(fd);
        {
            // Send uses m_fd under this lock, so it can never write to a descriptor that is closed
            // or already reused.
            std::lock_guard<std::mutex> lk(m_sendMutex);
            m_fd = -1;
            close(fd);
        }
        std::lock_guard<std::recursive_mutex> cb(m_cbMutex);
        if (m_stop)
            break;
        m_handler->OnDisconnected(reason);
    }
}

// Returns the reason to report, or 0 when the link is stopping.
int ClientLink::ReadLoop(int fd)
{
    FrameReader reader;
    Frame frame;
    std::vector<uint8_t> buf(64 * 1024);
    while (!m_stop) {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_wake.ReadFd(), POLLIN, 0}};
        int n = poll(p, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return kReasonReadFailed;
        }
        if (p[1].revents)
            m_wake.Drain();
        if (m_stop)
            return 0;
        if (!p[0].revents)
            continue;
        ssize_t got = recv(fd, buf.data(), buf.size(), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A result of 0 means that the front closed the connection, which is reported like a
        // failed read.
        if (got <= 0)
            return kReasonReadFailed;
        if (reader.Feed(buf.data(), static_cast<size_t>(got)) != FrameReader::State::Ok)
            return kReasonBadMessage;
        while (reader.Next(frame)) {
            // Locked anew for each frame, so that Stop or RegisterSpi can get in between two
            // frames.
            std::lock_guard<std::recursive_mutex> cb(m_cbMutex);
            if (m_stop)
                return 0;
            // Flow control and refusals are settled here and do not reach the handler.
            if (frame.kind == K_FlowControl) {
                if (frame.RecordSize() != sizeof(WireFlowControl))
                    return kReasonBadMessage;
                WireFlowControl fc;
                std::memcpy(&fc, frame.Record(), sizeof fc);
                SetFlowControl(fc);
                continue;
            }
            if (frame.kind == K_Refusal) {
                if (frame.RecordSize() != sizeof(WireRefusal))
                    return kReasonBadMessage;
                WireRefusal r;
                std::memcpy(&r, frame.Record(), sizeof r);
                if (r.code != 0 && r.code != -2 && r.code != -3)
                    return kReasonBadMessage;
                SetRefusal(r.kind, r.code);
                continue;
            }
            if (!m_handler->OnFrame(frame))
                return kReasonBadMessage;
        }
        // Next returns false both when it needs more bytes and when the data is bad; the state
        // tells the two apart.
        if (reader.GetState() != FrameReader::State::Ok)
            return kReasonBadMessage;
    }
    return 0;
}

} // namespace qm::ctpnet
