/*
 * Writes a short text report when a fatal signal arrives, then lets the signal end the process.
 * InstallCrashHandler does the work that needs memory beforehand: it builds both paths in static
 * buffers and keeps the earlier handlers. OnFatalSignal then gets by with plain system calls and
 * stack buffers, and uses RemoveCrashHandler before raising the signal again.
 */
#include "platform/win/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace qm {
namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// Entry i belongs to kSignals[i]; installing and removing rely on the same order.
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
char g_dumpPath[4096];
char g_logPath[4096];

// Continues after a short write and gives up on an error, since a crashing process has nowhere to
// report it.
void WriteText(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        char line[64];
        const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE"
                         : sig == SIGILL ? "SIGILL" : "SIGABRT";
        WriteText(fd, "signal ");
        WriteText(fd, name);
        // The fault address, in hex.
        uintptr_t addr = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
        // Digits are built backwards from the end of the buffer: 0x1f stores 'f', then '1', then
        // the prefix. Address 0 still yields "0x0", as the loop body runs once.
        char* p = line + sizeof(line) - 1;
        *p = 0;
        do {
            *--p = "0123456789abcdef"[addr & 15];
            addr >>= 4;
        } while (addr && p > line + 3);
        *--p = 'x';
        *--p = '0';
        WriteText(fd, " at ");
        WriteText(fd, p);
        WriteText(fd, "\nbacktrace of the faulting thread:\n");
        void* frames[128];
        const int n = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, n, fd);
        ::close(fd);
    }
    // Opening with O_CREAT is enough to make the log exist; its content is kept.
    int logFd = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd >= 0) ::close(logFd);
    // The default handling follows: the signal again, with its default action.
    RemoveCrashHandler();
    // The restored handler may be another custom one, so the default is set explicitly. The signal
    // is blocked while this handler runs, so the raised one takes effect on return.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

} // namespace

void InstallCrashHandler(const std::string& dir) {
    if (g_installed) return;
    const std::string dump = dir + "Exception.dmp", log = dir + "Exception.log";
    // A path that does not fit leaves no handler installed, rather than a cut file name.
    if (dump.size() >= sizeof(g_dumpPath) || log.size() >= sizeof(g_logPath)) return;
    std::memcpy(g_dumpPath, dump.c_str(), dump.size() + 1);
    std::memcpy(g_logPath, log.c_str(), log.size() + 1);
    // Loads the unwinder now: inside the handler it must not allocate.
    void* frames[2];
    ::backtrace(frames, 2);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = OnFatalSignal;
    // SA_RESETHAND gives a repeat of the signal its default action instead of this handler again.
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
}

void RemoveCrashHandler() {
    if (!g_installed) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

} // namespace qm
