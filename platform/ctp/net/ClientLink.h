// The network and callback thread of a stand-in API object: connects to the
// first reachable front, reads frames and hands them to its handler, and
// reconnects after a drop. All handler calls come from this one thread.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/net/Kinds.h"
#include "platform/ctp/net/Socket.h"
#include "platform/ctp/net/Wire.h"

namespace qm::ctpnet {

class LinkHandler {
public:
    virtual ~LinkHandler() = default;
    // Builds the hello record sent first on every connection.
    virtual WireHello Hello() = 0;
    virtual void OnConnected() = 0;
    virtual void OnDisconnected(int reason) = 0;
    // A frame from the front; false when it is malformed (the link then drops the connection).
    virtual bool OnFrame(const Frame& frame) = 0;
};

class ClientLink {
public:
    ClientLink();
    ~ClientLink();
    ClientLink(const ClientLink&) = delete;
    ClientLink& operator=(const ClientLink&) = delete;

    void AddFront(const std::string& address);
    // Starts the thread. keepAlive (the handler's owner) is held by the thread until it ends,
    // so a Stop from inside a callback leaves nothing dangling.
    void Start(LinkHandler* handler, std::shared_ptr<void> keepAlive);
    // After Stop returns no handler call runs or follows. Called on the link's own
    // thread (from a callback) it only marks the stop; the thread then ends by itself.
    void Stop();
    bool Stopped() const { return m_stop.load(); }
    // Held around every handler call; holding it keeps callbacks out.
    std::recursive_mutex& CallbackLock() { return m_cbMutex; }

    // Sends a request: 0 sent, -1 not connected or the send failed,
    // -2 too many queries unanswered, -3 too many queries in the last second.
    int Send(uint32_t kind, int32_t requestId, const void* record, size_t size);
    bool Connected() const;

    // A query answer with bIsLast frees its flow-control slot; an error answer (error) frees it
    // only when it answers a query in flight, by its request id.
    void QueryAnswered(int32_t requestId, bool error);
    void SetFlowControl(const WireFlowControl& fc);
    // Requests of this kind return code (-2 or -3) without being sent; 0 sends them again.
    void SetRefusal(uint32_t kind, int code);

private:
    void Run();
    int ReadLoop(int fd);
    bool WaitReconnect();

    std::vector<std::string> m_fronts;
    LinkHandler* m_handler = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::recursive_mutex m_cbMutex;  // held around every handler call
    mutable std::mutex m_sendMutex;
    int m_fd = -1;
    WakePipe m_wake;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCv;

    // Flow control of queries (guarded by m_sendMutex).
    WireFlowControl m_flow{0, 0};
    std::deque<int32_t> m_inFlight;  // request ids of the queries unanswered
    std::deque<std::chrono::steady_clock::time_point> m_recent;
    std::map<uint32_t, int> m_refusals;  // set by the front for the connection
};

// Milliseconds between reconnection attempts: QM_CTP_RECONNECT_MS or 3000.
int ReconnectDelayMs();

} // namespace qm::ctpnet
