// The one implementation of Hookline. The receiver window is a queue endpoint of the peer
// channel (its handle goes in every wParam); its reader thread queues each message from the
// terminal, answers it, and once the messages that have come are answered hands them to the
// callback itself, in order.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hookline/Hookline.h"

namespace qm {
class PeerWindow;
struct PeerMessage;
class IClock;
}
class wxTimer;

class HOOKLINE_API PlusinImpl : public Hookline {
public:
    PlusinImpl();
    ~PlusinImpl() override;

    void Init(const char* name, const char* secondText, HooklineReceive receive, int32_t hostWindow, int displayPos,
              int32_t pluginWindow) override;
    bool Start() override;
    bool Send(int command, const void* payload, int length, int requestId) override;
    void Stop() override;

    // The receiver's handle (0 before Init).
    int32_t ReceiverHandle() const { return m_receiverHandle; }
    // Ends the library's threads (the callbacks, the heartbeat thread, the receiver's reader);
    // nothing is sent afterwards. The destructor does it, and so does the process's exit for an
    // instance the plug-in never destroyed.
    void EndThreads();
    // Sends the heartbeat when 60 s of the steady clock have passed since the last one.
    void HeartbeatTimerProc();

    struct Entry {
        uint32_t key = 0;   // status << 16 | command
        std::string block;  // request id and payload
    };
    // What the reader thread's hand-over uses; kept alive until it returns.
    struct Shared {
        std::mutex lock;
        std::condition_variable cond;
        std::deque<Entry> queue;
        bool started = false;  // Start was called: the callback gets the queue
        bool running = true;   // no Stop yet
        bool inCallback = false;
        std::thread::id callbackThread;
        HooklineReceive receive = nullptr;
    };

private:
    // The reader thread: a message of the host (hostPid) into the shared queue.
    static int OnReceive(const std::shared_ptr<Shared>& shared, int32_t hostPid, const qm::PeerMessage& m);
    // The reader thread, after answering: the queued messages to the callback, one at a time.
    static void Deliver(const std::shared_ptr<Shared>& shared);
    bool CanSend() const;

    std::string m_name;
    std::string m_secondText;
    int32_t m_displayPos = 0;
    int32_t m_pluginWindow = 0;
    int32_t m_hostWindow = 0;
    int32_t m_hostPid = 0;  // the process that owns the host window, as its socket says
    bool m_initialised = false;
    int32_t m_receiverHandle = 0;
    std::atomic<bool> m_ended{false};
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<qm::PeerWindow> m_receiver;
    // The heartbeat: a timer on the GUI thread of a wx program, else a thread of its own.
    std::unique_ptr<wxTimer> m_timer;
    std::thread m_beatThread;
    struct Beat {
        std::mutex lock;
        std::condition_variable cond;
        bool stop = false;
    };
    std::shared_ptr<Beat> m_beat;
    int64_t m_lastBeat = 0;
};

// Tests: the clock the heartbeat reads (nullptr: the system clock) and its polling period.
HOOKLINE_API void HooklineSetClock(const qm::IClock* clock);
HOOKLINE_API void HooklineSetBeatPollMs(int ms);
