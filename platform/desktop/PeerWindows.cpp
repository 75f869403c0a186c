#include "platform/desktop/PeerWindows.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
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
#include <mutex>
#include <thread>

namespace qm {
namespace {

constexpr uint32_t kMagic = 0x57504D51;  // "QMPW"
constexpr int32_t kReadWaitMs = 2000;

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

// Reads or writes exactly n bytes before the deadline (a steady-clock millisecond).
bool Transfer(int fd, void* buf, size_t n, int64_t deadline, bool write) {
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd pfd{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t k = write ? ::send(fd, p, n, MSG_NOSIGNAL) : ::recv(fd, p, n, 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

int ConnectTo(int32_t handle) {
    sockaddr_un addr;
    if (!FillAddress(SocketPath(handle), addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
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
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        struct stat st;
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
            const std::string dir = std::string(runtime) + "/quillmarsh";
            if (SafeFolder(dir)) return dir;
        }
    }
    const std::string dir = "/tmp/quillmarsh-" + std::to_string(::getuid());
    return SafeFolder(dir) ? dir : std::string();
}

struct PeerWindow::State {
    std::mutex lock;
    std::condition_variable cond;
    bool stopping = false;
    PeerHandler handler;
    GuiDispatcher dispatch;
    int32_t answerWaitMs = 5000;
    int listenFd = -1;
    int wakeFd[2] = {-1, -1};
    std::string path;
    std::thread thread;
};

namespace {

void Serve(const std::shared_ptr<PeerWindow::State>& state, int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        LogLine("request of another user refused", static_cast<long>(cred.uid), static_cast<long>(cred.pid));
        return;
    }
    WireRequest req;
    const int64_t deadline = NowMs() + kReadWaitMs;
    if (!Transfer(fd, &req, sizeof(req), deadline, false) || req.Magic != kMagic) {
        LogLine("malformed request refused", static_cast<long>(cred.pid));
        return;
    }
    if (req.Size > kMaxPeerData) {
        LogLine("oversized request refused", static_cast<long>(cred.pid), static_cast<long>(req.Size));
        return;
    }
    auto msg = std::make_shared<PeerMessage>();
    msg->senderPid = cred.pid;
    msg->senderUid = cred.uid;
    msg->message = req.Message;
    msg->wParam = req.WParam;
    msg->dwData = req.DwData;
    msg->data.resize(req.Size);
    if (req.Size > 0 && !Transfer(fd, &msg->data[0], req.Size, deadline, false)) {
        LogLine("request ended early", static_cast<long>(cred.pid));
        return;
    }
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
        const int64_t value = handler ? handler(*msg) : 0;
        std::lock_guard<std::mutex> g(state->lock);
        answer->value = value;
        answer->done = true;
        state->cond.notify_all();
    });
    int64_t value = 0;
    {
        std::unique_lock<std::mutex> g(state->lock);
        if (!state->cond.wait_for(g, std::chrono::milliseconds(state->answerWaitMs),
                                  [&] { return answer->done || state->stopping; }) ||
            !answer->done) {
            LogLine("no answer from the window in time", static_cast<long>(cred.pid));
            return;
        }
        value = answer->value;
    }
    WireAnswer out{kMagic, 0, value};
    if (!Transfer(fd, &out, sizeof(out), NowMs() + kReadWaitMs, true))
        LogLine("sender left before the answer", static_cast<long>(cred.pid));
}

void Listen(std::shared_ptr<PeerWindow::State> state) {
    for (;;) {
        pollfd pfd[2] = {{state->listenFd, POLLIN, 0}, {state->wakeFd[0], POLLIN, 0}};
        const int r = ::poll(pfd, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (pfd[1].revents != 0)) return;
        if (!(pfd[0].revents & POLLIN)) continue;
        const int fd = ::accept4(state->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(state, fd);
        ::close(fd);
        std::lock_guard<std::mutex> g(state->lock);
        if (state->stopping) return;
    }
}

std::atomic<int32_t> g_nextIndex{0};

} // namespace

PeerWindow::PeerWindow(PeerHandler handler, GuiDispatcher dispatch, int32_t answerWaitMs)
    : m_state(std::make_shared<State>()) {
    m_state->handler = std::move(handler);
    m_state->dispatch = std::move(dispatch);
    m_state->answerWaitMs = answerWaitMs;
    if (PeerFolder().empty() || !m_state->dispatch) return;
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
        if (::listen(fd, 8) != 0 || ::pipe2(m_state->wakeFd, O_CLOEXEC) != 0) {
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
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->stopping = true;
        m_state->handler = nullptr;
        m_state->cond.notify_all();
    }
    if (m_state->thread.joinable()) {
        const char c = 1;
        if (::write(m_state->wakeFd[1], &c, 1) < 0) LogLine("wake-up failed");
        m_state->thread.join();
    }
    if (m_state->listenFd >= 0) {
        ::unlink(m_state->path.c_str());
        ::close(m_state->listenFd);
    }
    for (int& fd : m_state->wakeFd)
        if (fd >= 0) ::close(fd);
}

bool SendPeerMessage(int32_t handle, uint32_t message, uint64_t wParam, uint32_t dwData, const void* data,
                     uint32_t size, int32_t timeoutMs, int64_t* result) {
    if (size > kMaxPeerData || (size > 0 && !data)) return false;
    const int fd = ConnectTo(handle);
    if (fd < 0) return false;
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    WireRequest req{kMagic, message, wParam, dwData, size};
    WireAnswer answer{};
    const bool ok = Transfer(fd, &req, sizeof(req), deadline, true) &&
                    (size == 0 || Transfer(fd, const_cast<void*>(data), size, deadline, true)) &&
                    Transfer(fd, &answer, sizeof(answer), deadline, false) && answer.Magic == kMagic;
    ::close(fd);
    if (ok && result) *result = answer.Result;
    return ok;
}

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

} // namespace qm
