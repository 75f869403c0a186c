// A plug-in that ends without Hookline::DestroyInstance: hookline_exit_double HOST [--exit-in-callback].
// It starts Hookline against the terminal's endpoint HOST with a heartbeat due at every poll, then
// returns from main after a moment, or (--exit-in-callback) calls exit from its callback when the
// terminal sends the quit command. Exit status 0 when, as the last statics go, no thread of the
// library runs any more; 3 when one still does.
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "hookline/Hookline.h"
#include "hookline/PlusinImpl.h"
#include "platform/win/Clock.h"
#include "shared/PluginProtocol.h"

namespace {

// Sixty seconds pass between any two readings: every poll of the heartbeat sends one.
class RushingClock : public qm::IClock {
public:
    int64_t SteadyMs() const override { return m_ms += 60000; }
    int64_t WallMs() const override { return SteadyMs(); }

private:
    mutable std::atomic<int64_t> m_ms{0};
};

// The threads of the process (their ids, at most kMaxThreads).
constexpr int kMaxThreads = 64;
int Threads(long* ids) {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' && n < kMaxThreads) ids[n++] = std::atol(e->d_name);
        ::closedir(d);
    }
    return n;
}

// The threads there were before the library started (a sanitizer's own among them).
long g_before[kMaxThreads];
int g_beforeCount = 0;

// Made before main, so destroyed after everything made later: checks that no thread the library
// added is left but the exiting one.
struct LastCheck {
    ~LastCheck() {
        const long self = ::syscall(SYS_gettid);
        long now[kMaxThreads];
        const int count = Threads(now);
        int others = 0;
        for (int i = 0; i < count; ++i)
            if (now[i] != self && std::find(g_before, g_before + g_beforeCount, now[i]) == g_before + g_beforeCount)
                ++others;
        if (others > 0) {
            std::fprintf(stderr, "hookline_exit_double: %d thread(s) of the library still running at exit\n", others);
            std::fflush(stderr);
            ::_exit(3);
        }
    }
};

LastCheck g_lastCheck;
RushingClock g_clock;

int Receive(int command, int, const void*, int, int) {
    if (command == PLUSIN_CMD_QUIT) std::exit(0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool exitInCallback = argc > 2 && std::strcmp(argv[2], "--exit-in-callback") == 0;
    // A sanitizer starts a thread of its own with the program's first one: that one first.
    std::thread([] {}).join();
    g_beforeCount = Threads(g_before);
    HooklineSetClock(&g_clock);
    HooklineSetBeatPollMs(1);
    Hookline* h = Hookline::GetInstance();
    h->Init("ExitDouble", "1", Receive, static_cast<int32_t>(std::atol(argv[1])), 0, 0);
    if (!h->Start()) return 4;
    if (exitInCallback) {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
