#include "platform/win/EndSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

namespace qm {
namespace {

int g_endPipe[2] = {-1, -1};
std::mutex g_endLock;
std::thread g_endThread;
struct sigaction g_endPrevious;
std::atomic<bool> g_endStop{false};

void OnEndSignal(int) {
    const int saved = errno;
    const char b = 1;
    // A full pipe already holds a request.
    if (::write(g_endPipe[1], &b, 1) < 0) {
    }
    errno = saved;
}

void ReadEnds(int fd, std::function<void()> onEnd) {
    for (;;) {
        char b = 0;
        const ssize_t n = ::read(fd, &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || g_endStop) return;
        onEnd();
    }
}

// Empties the pipe of bytes a handler wrote after the last watch ended.
void DrainEnds(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0 && !(n < 0 && errno == EINTR)) break;
    }
    ::fcntl(fd, F_SETFL, flags);
}

} // namespace

bool WatchEndSignal(std::function<void()> onEnd) {
    std::lock_guard<std::mutex> g(g_endLock);
    if (g_endThread.joinable() || !onEnd) return false;
    // The pipe stays open for the life of the process: a handler still running on another
    // thread when a watch ends writes to it, never to a number reused for another file.
    if (g_endPipe[1] < 0) {
        if (::pipe2(g_endPipe, O_CLOEXEC) != 0) return false;
        // The handler never waits on the pipe.
        ::fcntl(g_endPipe[1], F_SETFL, O_NONBLOCK);
    } else {
        DrainEnds(g_endPipe[0]);
    }
    g_endStop = false;
    try {
        g_endThread = std::thread(ReadEnds, g_endPipe[0], std::move(onEnd));
    } catch (...) {
        return false;
    }
    struct sigaction sa = {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &g_endPrevious);
    return true;
}

void StopWatchingEndSignal() {
    std::lock_guard<std::mutex> g(g_endLock);
    if (!g_endThread.joinable()) return;
    ::sigaction(SIGTERM, &g_endPrevious, nullptr);
    g_endStop = true;
    // A full pipe wakes the reader as well.
    const char b = 0;
    while (::write(g_endPipe[1], &b, 1) < 0 && errno == EINTR) {
    }
    g_endThread.join();
}

} // namespace qm
