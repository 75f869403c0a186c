/*
 * Finds processes by the full path of their program and ends them in two stages. KillProcessByName
 * takes its list from FindProcessesByPath, sends SIGTERM, and lets WaitForEnd shrink the list to
 * those still running, which then get SIGKILL. Ids can be reused, so StillRunning compares the
 * program path as well as the id.
 */
#include "terminal/util/ProcessTools.h"

#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win/ProcessList.h"

namespace {

const int kWaitStepMs = 20;
const int kKillWaitSteps = 100; // 2 s for SIGKILL

void SleepMs(int ms)
{
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// The process has not ended and its id was not reused by another program. While a process
// exits its program link disappears before it turns into a zombie: that still counts as running.
bool StillRunning(int32_t pid, const std::string& path)
{
    if (!qm::IsProcessAlive(pid)) return false;
    const std::string exe = qm::ProcessExePath(pid);
    return exe.empty() || exe == path;
}

// Waits until none of the processes runs; the ones still running stay in the list.
void WaitForEnd(std::vector<int32_t>& pids, const std::string& path, int steps)
{
    for (int i = 0; i < steps && !pids.empty(); ++i) {
        std::vector<int32_t> running;
        for (int32_t pid : pids)
            if (StillRunning(pid, path)) running.push_back(pid);
        // An id that is gone once leaves the list for good, so a later process with the same
        // number is not waited for.
        pids.swap(running);
        if (!pids.empty()) SleepMs(kWaitStepMs);
    }
}

} // namespace

std::vector<int32_t> FindProcessesByPath(const char* path)
{
    std::vector<int32_t> result;
    if (!path || !*path) return result;
    const uid_t me = geteuid();
    const int32_t self = static_cast<int32_t>(getpid());
    for (const qm::ProcessInfo& p : qm::ListProcesses()) {
        if (p.Pid == self || p.Uid != me || p.ExePath.empty()) continue;
        if (p.ExePath == path) result.push_back(p.Pid);
    }
    return result;
}

bool KillProcessByName(const char* path, int termWaitMs)
{
    std::vector<int32_t> pids = FindProcessesByPath(path);
    if (pids.empty()) return false;
    bool ok = true;
    std::vector<int32_t> signalled;
    const std::string exe(path);
    for (int32_t pid : pids) {
        // The list may be out of date by now; this test comes right before the signal to avoid
        // hitting a program that took over the id.
        if (!StillRunning(pid, exe)) continue;
        if (kill(pid, SIGTERM) == 0)
            signalled.push_back(pid);
        else if (errno != ESRCH)
            ok = false;
    }
    // Rounds up to whole steps of 20 ms: 3000 gives 3019 / 20 = 150 steps, 30 gives 49 / 20 = 2.
    // Zero or less still gives one check.
    WaitForEnd(signalled, exe, termWaitMs > 0 ? (termWaitMs + kWaitStepMs - 1) / kWaitStepMs : 1);
    for (int32_t pid : signalled)
        if (kill(pid, SIGKILL) != 0 && errno != ESRCH) ok = false;
    WaitForEnd(signalled, exe, kKillWaitSteps);
    return ok && signalled.empty();
}

bool IsProcessRunning(const char* path)
{
    if (!path) return false;
    const std::string full(path);
    const size_t cut = full.find_last_of("/\\:");
    const std::string name = cut == std::string::npos ? full : full.substr(cut + 1);
    if (name.empty()) return false;
    for (const qm::ProcessInfo& p : qm::ListProcesses()) {
        const size_t slash = p.ExePath.rfind('/');
        // Compares from behind the last slash, so "/opt/x/term" matches "term". Processes of other
        // users and this process itself count too.
        if (!p.ExePath.empty() && p.ExePath.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0)
            return true;
    }
    return false;
}
