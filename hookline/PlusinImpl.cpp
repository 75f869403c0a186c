#include "hookline/PlusinImpl.h"

#include <unistd.h>

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Clock.h"
#include "shared/PluginProtocol.h"

namespace {

constexpr int64_t kHeartbeatMs = 60000;
constexpr int kStopWaitMs = 2000;
std::atomic<int> g_beatPollMs{1000};

std::atomic<PlusinImpl*> g_instance{nullptr};

void Log(const char* text, long a = 0) { std::fprintf(stderr, "Hookline: %s (%ld)\n", text, a); }

// Copies a text with a bound of 99 bytes (98 characters and the zero).
std::string Bounded(const char* text) { return std::string(text, strnlen(text, 98)); }

class BeatTimer : public wxTimer {
public:
    explicit BeatTimer(PlusinImpl* owner) : m_owner(owner) {}
    void Notify() override { m_owner->HeartbeatTimerProc(); }

private:
    PlusinImpl* m_owner;
};

} // namespace

Hookline* Hookline::GetInstance() {
    if (!g_instance.load()) g_instance = new PlusinImpl;
    return g_instance.load();
}

void Hookline::DestroyInstance() {
    PlusinImpl* p = g_instance.exchange(nullptr);
    delete p;
}

namespace {
// Runs at exit before the statics made up to the first Init are destroyed: a plug-in that ends
// without DestroyInstance leaves no thread of the library running into them. The instance stays
// for a DestroyInstance that may still come.
void EndThreadsAtExit() {
    if (PlusinImpl* p = g_instance.load()) p->EndThreads();
}
} // namespace

uint32_t GetModuleVersion() { return plugin::kLibraryVersion; }

void HooklineSetClock(const qm::IClock* clock) { qm::SetClock(clock); }
void HooklineSetBeatPollMs(int ms) { g_beatPollMs = ms > 0 ? ms : 1000; }

PlusinImpl::PlusinImpl() : m_shared(std::make_shared<Shared>()) {}

PlusinImpl::~PlusinImpl() {
    EndThreads();
    m_timer.reset();
    std::lock_guard<std::mutex> g(m_shared->lock);
    m_shared->queue.clear();
}

void PlusinImpl::EndThreads() {
    m_ended = true;
    if (m_shared->running) Stop();
    {
        std::lock_guard<std::mutex> g(m_shared->lock);
        m_shared->receive = nullptr;
    }
    if (m_beatThread.joinable()) {
        {
            std::lock_guard<std::mutex> g(m_beat->lock);
            m_beat->stop = true;
        }
        m_beat->cond.notify_all();
        m_beatThread.join();
    }
    m_receiver.reset();
}

void PlusinImpl::Init(const char* name, const char* secondText, HooklineReceive receive, int32_t hostWindow,
                      int displayPos, int32_t pluginWindow) {
    if (!name || !secondText || m_initialised) return;
    m_name = Bounded(name);
    m_secondText = Bounded(secondText);
    {
        std::lock_guard<std::mutex> g(m_shared->lock);
        m_shared->receive = receive;
    }
    m_displayPos = displayPos;
    m_pluginWindow = pluginWindow;
    m_hostWindow = hostWindow;
    // Only the process that owns the terminal's window is heard.
    m_hostPid = qm::PeerWindowPid(hostWindow);
    // The endpoint listens once it is constructed (the start handshake).
    // The reader may still be in a callback when this object is gone: it holds only the shared state.
    m_receiver.reset(new qm::PeerWindow([shared = m_shared, hostPid = m_hostPid](const qm::PeerMessage& m) {
                                            return OnReceive(shared, hostPid, m);
                                        },
                                        qm::PeerQueue{[shared = m_shared] { Deliver(shared); }}));
    m_receiverHandle = m_receiver->Handle();
    m_initialised = true;
    m_lastBeat = qm::SteadyMs();
    if (wxTheApp && wxThread::IsMain()) {
        // Beats while the plug-in's GUI thread dispatches events, and stops when it hangs.
        m_timer.reset(new BeatTimer(this));
        m_timer->Start(g_beatPollMs);
    } else {
        m_beat = std::make_shared<Beat>();
        m_beatThread = std::thread([this, beat = m_beat] {
            std::unique_lock<std::mutex> g(beat->lock);
            while (!beat->cond.wait_for(g, std::chrono::milliseconds(g_beatPollMs.load()), [&] { return beat->stop; })) {
                g.unlock();
                HeartbeatTimerProc();
                g.lock();
            }
        });
    }
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(EndThreadsAtExit); });
}

bool PlusinImpl::CanSend() const {
    return m_initialised && !m_ended && m_hostWindow != 0 && qm::IsPeerWindow(m_hostWindow) && m_receiverHandle != 0;
}

bool PlusinImpl::Start() {
    if (!CanSend()) return false;
    {
        std::lock_guard<std::mutex> g(m_shared->lock);
        m_shared->started = true;
    }
    // What came before is handed over now.
    m_receiver->Nudge();
    PluginRegisterInfo info;
    std::memset(&info, 0, sizeof(info));
    std::memcpy(info.AppID, m_name.data(), m_name.size());
    std::memcpy(info.Identity2, m_secondText.data(), m_secondText.size());
    const ssize_t n = ::readlink("/proc/self/exe", info.ExePath, sizeof(info.ExePath) - 1);
    if (n < 0) info.ExePath[0] = 0;
    info.PluginWindow = m_pluginWindow;
    info.DisplayPos = m_displayPos;
    info.Version = GetModuleVersion();
    Send(PLUSIN_CMD_REGISTER, &info, sizeof(info), 0);
    return true;
}

bool PlusinImpl::Send(int command, const void* payload, int length, int requestId) {
    // The terminal's window takes blocks of at most kMaxPeerData bytes (the request id and the
    // payload); a length needs the bytes behind it.
    if (length < 0 || static_cast<uint32_t>(length) > qm::kMaxPeerData - 4 || (length > 0 && !payload)) {
        Log("send refused: length beyond the link's bound or without a payload", length);
        return false;
    }
    if (!CanSend()) return false;
    const std::string block = plugin::MakeBody(requestId, payload, static_cast<size_t>(length));
    return qm::SendPeer(m_hostWindow, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(m_receiverHandle),
                        plugin::JoinCommand(static_cast<uint32_t>(command), 0), block.data(),
                        static_cast<uint32_t>(block.size()), qm::kPeerSendLimitMs) == qm::PeerSend::Delivered;
}

void PlusinImpl::Stop() {
    std::shared_ptr<Shared> shared = m_shared;
    std::unique_lock<std::mutex> g(shared->lock);
    shared->running = false;
    // From inside the callback: nothing follows it.
    if (shared->inCallback && shared->callbackThread == std::this_thread::get_id()) return;
    // A callback still running keeps its thread; it calls nothing more.
    if (!shared->cond.wait_for(g, std::chrono::milliseconds(kStopWaitMs), [&] { return !shared->inCallback; }))
        Log("reader thread still in the callback after 2000 ms: left to end by itself");
}

int PlusinImpl::OnReceive(const std::shared_ptr<Shared>& shared, int32_t hostPid, const qm::PeerMessage& m) {
    if (m.message != qm::PEER_WM_COPYDATA) return 0;
    if (hostPid <= 0 || m.senderPid != hostPid) {
        Log("message from a process other than the terminal dropped", m.senderPid);
        return 0;
    }
    Entry e;
    e.key = m.dwData;
    e.block = m.data;
    std::lock_guard<std::mutex> g(shared->lock);
    if (shared->running) shared->queue.push_back(std::move(e));
    return 1;
}

void PlusinImpl::Deliver(const std::shared_ptr<Shared>& shared) {
    std::unique_lock<std::mutex> g(shared->lock);
    while (shared->started && shared->running && !shared->queue.empty()) {
        Entry e = std::move(shared->queue.front());
        shared->queue.pop_front();
        HooklineReceive receive = shared->receive;
        if (!receive || e.block.size() < 4) continue;
        shared->inCallback = true;
        shared->callbackThread = std::this_thread::get_id();
        g.unlock();
        int32_t requestId = 0;
        const char* payload = nullptr;
        size_t size = 0;
        plugin::SplitBody(e.block.data(), e.block.size(), &requestId, &payload, &size);
        receive(plugin::CommandOf(e.key), plugin::StatusOf(e.key), payload, static_cast<int>(size), requestId);
        g.lock();
        shared->inCallback = false;
        shared->cond.notify_all();
    }
    if (!shared->running) shared->queue.clear();
}

void PlusinImpl::HeartbeatTimerProc() {
    const int64_t now = qm::SteadyMs();
    if (now - m_lastBeat < kHeartbeatMs) return;
    m_lastBeat = now;
    // The instance, unless DestroyInstance has taken it (a new one is not made from here).
    if (g_instance.load() == this) Send(PLUSIN_CMD_HEARTBEAT, nullptr, 0, 0);
}
