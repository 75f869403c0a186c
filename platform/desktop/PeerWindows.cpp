#include "platform/desktop/PeerWindows.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>
#include <algorithm>
#include <mutex>
#include <thread>

namespace qm {
namespace {

constexpr uint32_t kMagic = 0x57504D51;  // "QMPW"
// How long a frame may stay unfinished with no byte of it arriving: a big frame takes longer
// than this on a busy machine, and is kept while its bytes keep coming.
constexpr int32_t kReadWaitMs = 2000;
// Connections waiting for the listener beyond the one it serves.
constexpr int kWaitingConnections = 64;
// Frames of one connection handled in one round before the others get theirs.
constexpr int kFramesPerRound = 256;

#pragma pack(push, 1)
struct WireRequest {
    uint32_t Magic;
    uint32_t Message;
    uint64_t WParam;
    uint32_t DwData;
    uint32_t Size;
};
struct WireAnswer {
    uint32_t Magic;
    uint32_t Reserved;
    int64_t Result;
};
#pragma pack(pop)
static_assert(sizeof(WireRequest) == 24, "request header");
static_assert(sizeof(WireAnswer) == 16, "answer");

void LogLine(const char* text, long a = 0, long b = 0) {
    std::fprintf(stderr, "peer channel: %s (%ld, %ld)\n", text, a, b);
}

bool SafeFolder(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

std::string SocketPath(int32_t handle) {
    const std::string dir = PeerFolder();
    if (dir.empty() || handle <= 0) return std::string();
    return dir + "/w" + std::to_string(handle) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum class Moved { All, TimedOut, Closed };

// Reads or writes exactly n bytes before the deadline (a steady-clock millisecond); *done
// counts the bytes moved.
Moved TransferEx(int fd, void* buf, size_t n, int64_t deadline, bool write, size_t* done = nullptr) {
    char* p = static_cast<char*>(buf);
    size_t moved = 0;
    Moved how = Moved::All;
    while (moved < n) {
        // Try first: most messages fit the socket's buffer or their answer is already there.
        const ssize_t k = write ? ::send(fd, p + moved, n - moved, MSG_NOSIGNAL | MSG_DONTWAIT)
                                : ::recv(fd, p + moved, n - moved, MSG_DONTWAIT);
        if (k > 0) {
            moved += static_cast<size_t>(k);
            continue;
        }
        if (k == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            how = Moved::Closed;
            break;
        }
        if (errno == EINTR) continue;
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            how = Moved::TimedOut;
            break;
        }
        pollfd pfd{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            how = Moved::TimedOut;
            break;
        }
        if (r < 0) {
            how = Moved::Closed;
            break;
        }
    }
    if (done) *done = moved;
    return how;
}

bool Transfer(int fd, void* buf, size_t n, int64_t deadline, bool write) {
    return TransferEx(fd, buf, n, deadline, write) == Moved::All;
}

// Connects to the endpoint of the handle; -1 when none listens (or its queue stayed full
// until the deadline, *full then set).
int ConnectTo(int32_t handle, int64_t deadline = 0, bool* full = nullptr) {
    sockaddr_un addr;
    if (!FillAddress(SocketPath(handle), addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) break;
        // A listener whose queue of waiting connections is full: wait for room.
        if (errno == EAGAIN && NowMs() < deadline) {
            ::usleep(500);
            continue;
        }
        if (errno == EAGAIN && full) *full = true;
        ::close(fd);
        return -1;
    }
    // Only a window of the same user is addressed.
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        LogLine("window of another user not addressed", static_cast<long>(cred.uid), static_cast<long>(handle));
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string PeerFolder() {
    // The folder is checked once per value of XDG_RUNTIME_DIR; it is ours and only we can
    // change it (0700), so it stays safe after the check.
    static std::mutex lock;
    static std::string checkedFor, checked;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string key = runtime ? runtime : "";
    std::lock_guard<std::mutex> g(lock);
    if (!checked.empty() && key == checkedFor) {
        struct stat st;
        if (::lstat(checked.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 077) == 0)
            return checked;
    }
    std::string dir;
    if (runtime && *runtime == '/') {
        struct stat st;
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
            dir = std::string(runtime) + "/quillmarsh";
            if (!SafeFolder(dir)) dir.clear();
        }
    }
    if (dir.empty()) {
        dir = "/tmp/quillmarsh-" + std::to_string(::getuid());
        if (!SafeFolder(dir)) dir.clear();
    }
    checkedFor = key;
    checked = dir;
    return dir;
}

struct PeerWindow::State {
    std::mutex lock;
    std::condition_variable cond;
    bool stopping = false;
    PeerHandler handler;
    GuiDispatcher dispatch;
    int32_t answerWaitMs = 5000;
    bool queue = false;              // the handler runs on the reader thread
    std::function<void()> afterAnswers;
    bool inAfterAnswers = false;     // the reader runs afterAnswers
    bool finished = false;           // the reader has returned
    bool orphaned = false;           // the owner went first: the reader closes the sockets
    uint32_t maxData = kMaxPeerData;
    int listenFd = -1;
    int wakeFd[2] = {-1, -1};
    std::string path;
    std::thread thread;
};

namespace {

// A connection of a sender: idle between its frames (a sender keeps its connection for the
// next message), or with a frame still arriving. Frames of several senders arrive side by side,
// so one slow or silent sender holds no other back; a frame is dropped when kReadWaitMs pass
// with none of its bytes arriving.
struct Pending {
    int fd = -1;
    ucred cred{};
    int64_t deadline = 0;  // 0 while idle
    int64_t lastUsed = 0;
    WireRequest req{};
    std::string answers;  // answers of the frames handled, not written yet
    size_t headGot = 0;
    std::string data;
    size_t dataGot = 0;
    bool headDone = false;
    bool Whole() const { return headDone && dataGot == data.size(); }
    bool Idle() const { return !headDone && headGot == 0; }
    // Ready for the sender's next frame.
    void Reset() {
        deadline = 0;
        headGot = 0;
        headDone = false;
        data.clear();
        dataGot = 0;
        lastUsed = NowMs();
    }
};

enum class Progress { Waiting, Whole, Dropped };

// Reads what has arrived of the connection's frame.
Progress ReadSome(const PeerWindow::State& state, Pending& p) {
    for (;;) {
        char* into;
        size_t want;
        if (!p.headDone) {
            into = reinterpret_cast<char*>(&p.req) + p.headGot;
            want = sizeof(p.req) - p.headGot;
        } else {
            into = p.data.empty() ? nullptr : &p.data[p.dataGot];
            want = p.data.size() - p.dataGot;
        }
        if (want == 0) return Progress::Whole;
        const ssize_t k = ::recv(p.fd, into, want, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno == EAGAIN) return Progress::Waiting;
        if (k <= 0) {
            // A liveness or owner query connects and closes without a byte, and a sender closes
            // its kept connection between frames: no request.
            // A poster closing with answers it did not read resets the connection.
            if (p.Idle() && (k == 0 || errno == ECONNRESET)) return Progress::Dropped;
            LogLine(p.headDone ? "request ended early" : "malformed request refused", static_cast<long>(p.cred.pid));
            return Progress::Dropped;
        }
        if (!p.headDone) {
            if (p.headGot == 0) p.deadline = NowMs() + kReadWaitMs;
            p.headGot += static_cast<size_t>(k);
            if (p.headGot < sizeof(p.req)) continue;
            if (p.req.Magic != kMagic) {
                LogLine("malformed request refused", static_cast<long>(p.cred.pid));
                return Progress::Dropped;
            }
            if (p.req.Size > state.maxData) {
                LogLine("oversized request refused", static_cast<long>(p.cred.pid), static_cast<long>(p.req.Size));
                return Progress::Dropped;
            }
            p.headDone = true;
            p.data.resize(p.req.Size);
        } else {
            p.dataGot += static_cast<size_t>(k);
            p.deadline = NowMs() + kReadWaitMs;
        }
    }
}

// Runs the handler of a whole frame and adds its answer to those the connection has to write;
// false when the connection cannot carry another frame (no answer goes back).
bool Serve(const std::shared_ptr<PeerWindow::State>& state, Pending& p) {
    auto msg = std::make_shared<PeerMessage>();
    msg->senderPid = p.cred.pid;
    msg->senderUid = p.cred.uid;
    msg->message = p.req.Message;
    msg->wParam = p.req.WParam;
    msg->dwData = p.req.DwData;
    msg->data.swap(p.data);
    int64_t value = 0;
    if (state->queue) {
        PeerHandler handler;
        {
            std::lock_guard<std::mutex> g(state->lock);
            if (state->stopping) return false;
            handler = state->handler;
        }
        value = handler ? handler(*msg) : 0;
    } else {
        struct Answer {
            bool done = false;
            int64_t value = 0;
        };
        auto answer = std::make_shared<Answer>();
        state->dispatch([state, msg, answer]() {
            PeerHandler handler;
            {
                std::lock_guard<std::mutex> g(state->lock);
                if (state->stopping) return;
                handler = state->handler;
            }
            const int64_t v = handler ? handler(*msg) : 0;
            std::lock_guard<std::mutex> g(state->lock);
            answer->value = v;
            answer->done = true;
            state->cond.notify_all();
        });
        std::unique_lock<std::mutex> g(state->lock);
        if (!state->cond.wait_for(g, std::chrono::milliseconds(state->answerWaitMs),
                                  [&] { return answer->done || state->stopping; }) ||
            !answer->done) {
            LogLine("no answer from the window in time", static_cast<long>(p.cred.pid));
            return false;
        }
        value = answer->value;
    }
    const WireAnswer out{kMagic, 0, value};
    p.answers.append(reinterpret_cast<const char*>(&out), sizeof out);
    return true;
}

// Writes the answers the connection holds, in one go.
bool WriteAnswers(Pending& p) {
    if (p.answers.empty()) return true;
    const bool sent = Transfer(p.fd, &p.answers[0], p.answers.size(), NowMs() + kReadWaitMs, true);
    p.answers.clear();
    if (!sent) LogLine("sender left before the answer", static_cast<long>(p.cred.pid));
    return sent;
}

void CloseSockets(PeerWindow::State& state) {
    if (state.listenFd >= 0) ::close(state.listenFd);
    for (int& fd : state.wakeFd)
        if (fd >= 0) ::close(fd);
    state.listenFd = state.wakeFd[0] = state.wakeFd[1] = -1;
}

// What a reader keeps between its rounds.
struct Reader {
    std::shared_ptr<PeerWindow::State> state;
    std::deque<Pending> pending;
    std::vector<pollfd> fds;
    bool nudged = false;
    int served = 0;          // frames handled since afterAnswers last ran
    bool inWork = false;     // afterAnswers runs
    bool stopped = false;
};

// The reader of the calling thread (none on other threads).
thread_local Reader* t_reader = nullptr;

// One round of a reader: waits until something comes (or until the steady-clock millisecond
// until, when not negative), takes new connections, reads what came and handles the whole
// frames. extraFd, when not negative, is watched too and *extraReady tells whether it became
// readable. False when the endpoint stops.
bool ReadRound(Reader& rd, int extraFd = -1, int64_t until = -1, bool* extraReady = nullptr) {
    const std::shared_ptr<PeerWindow::State>& state = rd.state;
    std::deque<Pending>& pending = rd.pending;
    std::vector<pollfd>& fds = rd.fds;
    fds.clear();
    fds.push_back({state->wakeFd[0], POLLIN, 0});
    // At the cap the connection idle longest, if idle for kReadWaitMs, makes room (its
    // sender connects again); else new connections wait in the socket's own queue.
    if (pending.size() >= static_cast<size_t>(kWaitingConnections)) {
        auto oldest = pending.end();
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->Idle() && (oldest == pending.end() || it->lastUsed < oldest->lastUsed)) oldest = it;
        if (oldest != pending.end() && NowMs() - oldest->lastUsed >= kReadWaitMs) {
            ::close(oldest->fd);
            pending.erase(oldest);
        }
    }
    const bool room = pending.size() < static_cast<size_t>(kWaitingConnections);
    fds.push_back({room ? state->listenFd : -1, POLLIN, 0});
    fds.push_back({extraFd, POLLIN, 0});
    int64_t next = until;
    for (const Pending& p : pending) {
        fds.push_back({p.fd, POLLIN, 0});
        if (p.deadline > 0 && (next < 0 || p.deadline < next)) next = p.deadline;
    }
    // At the cap, wake when the connection idle longest may make room.
    if (!room)
        for (const Pending& p : pending)
            if (p.Idle() && (next < 0 || p.lastUsed + kReadWaitMs < next)) next = p.lastUsed + kReadWaitMs;
    const int wait = next < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, next - NowMs()));
    const int r = ::poll(fds.data(), fds.size(), wait);
    if (r < 0 && errno == EINTR) return true;
    if (r < 0) return false;
    if (extraReady) *extraReady = fds[2].revents != 0;
    if (fds[0].revents != 0) {
        // A stop, or a nudge of a queue endpoint.
        char c[16];
        const ssize_t k = ::read(state->wakeFd[0], c, sizeof c);
        std::lock_guard<std::mutex> g(state->lock);
        if (k <= 0 || state->stopping) return false;
        rd.nudged = true;
    }
    // Read what arrived; drop what failed or took too long.
    const int64_t now = NowMs();
    for (size_t i = 0; i < pending.size();) {
        Pending& p = pending[i];
        Progress how = p.Whole() ? Progress::Whole : Progress::Waiting;
        if (how == Progress::Waiting && fds[i + 3].revents != 0) how = ReadSome(*state, p);
        if (how == Progress::Waiting && p.deadline > 0 && now >= p.deadline) {
            LogLine(p.headDone ? "request ended early" : "malformed request refused", static_cast<long>(p.cred.pid));
            how = Progress::Dropped;
        }
        if (how == Progress::Dropped) {
            ::close(p.fd);
            pending.erase(pending.begin() + static_cast<long>(i));
            fds.erase(fds.begin() + static_cast<long>(i) + 3);
            continue;
        }
        ++i;
    }
    if (room && (fds[1].revents & POLLIN)) {
        const int fd = ::accept4(state->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        Pending p;
        p.fd = fd;
        socklen_t len = sizeof(p.cred);
        if (fd < 0) {
            // Nothing to take after all.
        } else if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &p.cred, &len) != 0 || p.cred.uid != ::getuid()) {
            LogLine("request of another user refused", static_cast<long>(p.cred.uid), static_cast<long>(p.cred.pid));
            ::close(fd);
        } else {
            p.lastUsed = NowMs();
            // A frame that is already here is read at once.
            if (ReadSome(*state, p) == Progress::Dropped)
                ::close(fd);
            else
                pending.push_back(std::move(p));
        }
    }
    // Whole frames are handled in the order their connections came, one connection's in the
    // order they were written. A connection that carried its answer stays for the sender's
    // next frame, which is handled in this round when it is already here; the answers of a
    // sender's frames that came together go back in one write (a poster is not woken once
    // per frame).
    int served = 0;
    for (size_t i = 0; i < pending.size();) {
        if (!pending[i].Whole()) {
            ++i;
            continue;
        }
        Pending p = std::move(pending[i]);
        pending.erase(pending.begin() + static_cast<long>(i));
        bool keep = Serve(state, p);
        ++rd.served;
        if (keep) {
            p.Reset();
            if (++served < kFramesPerRound && ReadSome(*state, p) == Progress::Dropped) keep = false;
        }
        // The answers of the frames before one that got none still go back.
        if ((!keep || !p.Whole()) && !WriteAnswers(p)) keep = false;
        if (keep)
            pending.push_back(std::move(p));
        else
            ::close(p.fd);
        std::lock_guard<std::mutex> g(state->lock);
        if (state->stopping) return false;
    }
    return true;
}

void Listen(std::shared_ptr<PeerWindow::State> state) {
    PreferQuickWakeUps();
    Reader rd;
    rd.state = state;
    t_reader = &rd;
    for (;;) {
        if (!ReadRound(rd)) break;
        if (!state->queue || (rd.served == 0 && !rd.nudged)) continue;
        rd.served = 0;
        rd.nudged = false;
        std::function<void()> after;
        {
            std::lock_guard<std::mutex> g(state->lock);
            after = state->afterAnswers;
            state->inAfterAnswers = static_cast<bool>(after);
        }
        if (!after) continue;
        const int64_t t0 = NowMs();
        rd.inWork = true;
        after();
        rd.inWork = false;
        bool stop;
        {
            std::lock_guard<std::mutex> g(state->lock);
            state->inAfterAnswers = false;
            stop = state->stopping || rd.stopped;
        }
        if (stop) break;
        // The time of the work is not the senders': the frames still arriving keep theirs.
        const int64_t spent = NowMs() - t0;
        for (Pending& p : rd.pending)
            if (p.deadline > 0) p.deadline += spent;
    }
    t_reader = nullptr;
    for (Pending& p : rd.pending) ::close(p.fd);
    std::lock_guard<std::mutex> g(state->lock);
    state->finished = true;
    if (state->orphaned) CloseSockets(*state);
}

// The calling thread is a queue endpoint's reader in its work and waits for the answer on fd
// until the deadline: it goes on taking what is sent to its endpoint meanwhile (a terminal
// waiting on this plug-in while this plug-in waits on the terminal would hold both until the
// limit); the frames' work runs after its own.
void ReadWhileWaiting(int fd, int64_t deadline) {
    Reader* rd = t_reader;
    if (!rd || !rd->inWork || rd->stopped) return;
    bool ready = false;
    while (!ready && NowMs() < deadline) {
        if (!ReadRound(*rd, fd, deadline, &ready)) {
            rd->stopped = true;
            return;
        }
    }
}

std::atomic<int32_t> g_nextIndex{0};

} // namespace

PeerWindow::PeerWindow(PeerHandler handler, GuiDispatcher dispatch, int32_t answerWaitMs)
    : m_state(std::make_shared<State>()) {
    m_state->handler = std::move(handler);
    m_state->dispatch = std::move(dispatch);
    m_state->answerWaitMs = answerWaitMs;
    if (m_state->dispatch) Open();
}

PeerWindow::PeerWindow(PeerHandler handler, PeerQueue queue, uint32_t maxData) : m_state(std::make_shared<State>()) {
    m_state->handler = std::move(handler);
    m_state->afterAnswers = std::move(queue.afterAnswers);
    m_state->queue = true;
    m_state->maxData = maxData < kMaxQueuePeerData ? maxData : kMaxQueuePeerData;
    Open();
}

void PeerWindow::Open() {
    if (PeerFolder().empty()) return;
    const int32_t pid = static_cast<int32_t>(::getpid());
    for (int attempt = 0; attempt < 16 && m_handle == 0; ++attempt) {
        const int32_t handle = pid * 16 + (g_nextIndex++ % 16);
        if (handle <= 0) break;
        sockaddr_un addr;
        const std::string path = SocketPath(handle);
        if (!FillAddress(path, addr)) break;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno == EADDRINUSE) {
            // A socket left by a process that ended: take its name over; a live one stays.
            const int probe = ConnectTo(handle);
            if (probe >= 0) {
                ::close(probe);
                ::close(fd);
                continue;
            }
            ::unlink(path.c_str());
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
                ::close(fd);
                continue;
            }
        }
        if (::listen(fd, kWaitingConnections) != 0 || ::pipe2(m_state->wakeFd, O_CLOEXEC) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            break;
        }
        m_state->listenFd = fd;
        m_state->path = path;
        m_handle = handle;
    }
    if (m_handle == 0) return;
    m_state->thread = std::thread(Listen, m_state);
}

PeerWindow::~PeerWindow() {
    bool leave;
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->stopping = true;
        m_state->handler = nullptr;
        m_state->afterAnswers = nullptr;
        m_state->cond.notify_all();
        // A reader in its work (which may be the caller) returns by itself and closes the
        // sockets; nothing waits for it.
        leave = m_state->thread.joinable() && !m_state->finished &&
                (m_state->inAfterAnswers || m_state->thread.get_id() == std::this_thread::get_id());
        if (leave) m_state->orphaned = true;
        if (m_state->listenFd >= 0) ::unlink(m_state->path.c_str());
    }
    if (leave) {
        m_state->thread.detach();
        return;
    }
    if (m_state->thread.joinable()) {
        const char c = 1;
        if (::write(m_state->wakeFd[1], &c, 1) < 0) LogLine("wake-up failed");
        m_state->thread.join();
    }
    CloseSockets(*m_state);
}

void PeerWindow::Nudge() {
    if (!m_state->queue || m_state->wakeFd[1] < 0) return;
    const char c = 2;
    if (::write(m_state->wakeFd[1], &c, 1) < 0) LogLine("nudge failed");
}

namespace {

// The connections a sending thread keeps, one per receiver, for its next messages. A process
// made by fork drops the copies it inherited.
class KeptConnections {
public:
    ~KeptConnections() { CloseAll(); }
    // The kept connection to the handle, or -1; one the receiver closed is dropped.
    int Take(int32_t handle) {
        Own();
        auto it = m_fds.find(handle);
        if (it == m_fds.end()) return -1;
        const int fd = it->second;
        m_fds.erase(it);
        char c;
        const ssize_t k = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return fd;
        ::close(fd);
        return -1;
    }
    void Keep(int32_t handle, int fd) {
        Own();
        if (m_fds.size() >= kMaxKept) {
            ::close(m_fds.begin()->second);
            m_fds.erase(m_fds.begin());
        }
        m_fds[handle] = fd;
    }

private:
    static constexpr size_t kMaxKept = 32;
    void Own() {
        const pid_t pid = ::getpid();
        if (pid == m_pid) return;
        CloseAll();
        m_pid = pid;
    }
    void CloseAll() {
        for (const auto& f : m_fds) ::close(f.second);
        m_fds.clear();
    }
    pid_t m_pid = 0;
    std::map<int32_t, int> m_fds;
};

thread_local KeptConnections t_kept;

} // namespace

PeerSend SendPeer(int32_t handle, uint32_t message, uint64_t wParam, uint32_t dwData, const void* data,
                  uint32_t size, int32_t timeoutMs, int64_t* result) {
    if (size > kMaxQueuePeerData || (size > 0 && !data)) return PeerSend::Refused;
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    int fd = t_kept.Take(handle);
    if (fd < 0) {
        bool full = false;
        fd = ConnectTo(handle, deadline, &full);
        if (fd < 0) return full ? PeerSend::TimedOut : PeerSend::Gone;
    }
    WireRequest req{kMagic, message, wParam, dwData, size};
    WireAnswer answer{};
    Moved how;
    if (size <= kMaxPeerData) {
        // A small frame goes in one write.
        char frame[sizeof(req) + kMaxPeerData];
        std::memcpy(frame, &req, sizeof(req));
        if (size > 0) std::memcpy(frame + sizeof(req), data, size);
        how = TransferEx(fd, frame, sizeof(req) + size, deadline, true);
    } else {
        how = TransferEx(fd, &req, sizeof(req), deadline, true);
        if (how == Moved::All) how = TransferEx(fd, const_cast<void*>(data), size, deadline, true);
    }
    if (how == Moved::All) {
        ReadWhileWaiting(fd, deadline);
        how = TransferEx(fd, &answer, sizeof(answer), deadline, false);
    }
    // Only a connection that carried its answer carries the next message: after a time-out
    // the answer may still come on it.
    if (how == Moved::All && answer.Magic == kMagic)
        t_kept.Keep(handle, fd);
    else
        ::close(fd);
    if (how == Moved::TimedOut) return PeerSend::TimedOut;
    if (how == Moved::Closed || answer.Magic != kMagic) return IsPeerWindow(handle) ? PeerSend::Refused : PeerSend::Gone;
    if (result) *result = answer.Result;
    return PeerSend::Delivered;
}

bool SendPeerMessage(int32_t handle, uint32_t message, uint64_t wParam, uint32_t dwData, const void* data,
                     uint32_t size, int32_t timeoutMs, int64_t* result) {
    return SendPeer(handle, message, wParam, dwData, data, size, timeoutMs, result) == PeerSend::Delivered;
}

PeerPoster::~PeerPoster() { Close(); }

void PeerPoster::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_used = false;
    m_out.clear();
    m_outDone = 0;
    m_outFrames = 0;
    m_stalledSince = 0;
    m_answerGot = 0;
    m_answered = m_posted;
}

uint64_t PeerPoster::Unanswered() {
    if (m_fd >= 0 && !TakeAnswers()) Close();
    return m_posted - m_answered;
}

// Reads the answers that have come; false when the connection ended or carried no answer.
bool PeerPoster::TakeAnswers() {
    for (;;) {
        char buf[4096];
        const ssize_t k = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (k <= 0) return false;
        for (ssize_t i = 0; i < k; ++i) {
            m_answer[m_answerGot++] = buf[i];
            if (m_answerGot < sizeof(WireAnswer)) continue;
            WireAnswer a;
            std::memcpy(&a, m_answer, sizeof a);
            if (a.Magic != kMagic) return false;
            m_answerGot = 0;
            ++m_answered;
        }
    }
}

bool PeerPoster::Append(const Frame* frames, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (frames[i].size > kMaxQueuePeerData || (frames[i].size > 0 && !frames[i].data)) return false;
    if (m_outDone == m_out.size()) {
        m_out.clear();
        m_outDone = 0;
        m_stalledSince = NowMs();
    }
    for (size_t i = 0; i < count; ++i) {
        const Frame& f = frames[i];
        const WireRequest req{kMagic, f.message, f.wParam, f.dwData, f.size};
        m_out.append(reinterpret_cast<const char*>(&req), sizeof req);
        if (f.size > 0) m_out.append(static_cast<const char*>(f.data), f.size);
    }
    m_outFrames += count;
    return true;
}

// Writes what the socket takes now; the answers are read on the way (a receiver blocked on
// writing them would take no more frames).
PeerPoster::Wrote PeerPoster::WriteSome() {
    if (!TakeAnswers()) return Wrote::Closed;
    while (m_outDone < m_out.size()) {
        const ssize_t k = ::send(m_fd, m_out.data() + m_outDone, m_out.size() - m_outDone, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            m_outDone += static_cast<size_t>(k);
            m_stalledSince = NowMs();
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Wrote::Waiting;
        return Wrote::Closed;
    }
    m_posted += m_outFrames;
    m_outFrames = 0;
    m_out.clear();
    m_outDone = 0;
    m_stalledSince = 0;
    m_used = true;
    return Wrote::All;
}

// Connects when there is no connection and writes; a kept connection the receiver closed
// (it ended, or made room for others) before taking a byte of these frames is replaced once.
PeerSend PeerPoster::Start(int64_t deadline) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_fd < 0) {
            bool full = false;
            m_fd = ConnectTo(m_handle, deadline, &full);
            // The receiver's queue of waiting connections is full: the frames wait for the next Flush.
            if (m_fd < 0 && full) return PeerSend::TimedOut;
            if (m_fd < 0) {
                Close();
                return PeerSend::Gone;
            }
        }
        const bool kept = m_outDone == 0 && m_used;
        const Wrote how = WriteSome();
        if (how == Wrote::All) return PeerSend::Delivered;
        if (how == Wrote::Waiting) return PeerSend::TimedOut;
        const bool retry = kept && m_outDone == 0;
        std::string out;
        out.swap(m_out);
        const size_t frames = m_outFrames;
        Close();
        if (!retry) break;
        m_out.swap(out);
        m_outFrames = frames;
        m_stalledSince = NowMs();
    }
    return IsPeerWindow(m_handle) ? PeerSend::Refused : PeerSend::Gone;
}

PeerSend PeerPoster::Queue(const Frame* frames, size_t count) {
    if (!Append(frames, count)) return PeerSend::Refused;
    return Flush();
}

PeerSend PeerPoster::Flush() { return Unwritten() == 0 ? PeerSend::Delivered : Start(NowMs()); }

bool IsPeerWindow(int32_t handle) {
    const int fd = ConnectTo(handle);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int32_t PeerWindowPid(int32_t handle) {
    const int fd = ConnectTo(handle);
    if (fd < 0) return 0;
    ucred cred{};
    socklen_t len = sizeof(cred);
    const bool ok = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
    ::close(fd);
    return ok ? static_cast<int32_t>(cred.pid) : 0;
}

bool TerminateEndpointOwner(int32_t handle, int32_t graceMs) {
    const int32_t pid = PeerWindowPid(handle);
    if (pid <= 0 || pid == static_cast<int32_t>(::getpid())) return false;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return false;
    // The pidfd names the process that owned the endpoint a moment ago; if it owns it still,
    // the pidfd is that process and no other that took its number over.
    bool ended = false;
    if (PeerWindowPid(handle) == pid) {
        auto signal = [&](int sig) { return ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0) == 0; };
        auto exited = [&](int waitMs) {
            pollfd pfd{pidfd, POLLIN, 0};
            const int64_t until = NowMs() + waitMs;
            for (;;) {
                const int64_t left = until - NowMs();
                const int r = ::poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0);
                if (r < 0 && errno == EINTR) continue;
                return r > 0;
            }
        };
        if (signal(SIGTERM)) {
            ended = exited(graceMs);
            if (!ended && signal(SIGKILL)) ended = exited(2000);
        }
        if (!ended) LogLine("endpoint owner not ended", static_cast<long>(pid), static_cast<long>(handle));
    }
    ::close(pidfd);
    return ended;
}

bool PreferQuickWakeUps() {
    // The kernel's sched_attr, first version.
    struct {
        uint32_t size;
        uint32_t policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime;
        uint64_t deadline;
        uint64_t period;
    } attr{};
    attr.size = sizeof attr;
    attr.policy = 0;  // SCHED_OTHER
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    if (errno != 0) return false;
    attr.nice = nice;  // kept: a lower one would need privilege
    // The shortest slice the fair policy takes: a woken thread's deadline comes first.
    attr.runtime = 100 * 1000;
    return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

} // namespace qm
