/*
 * Reads the running processes from /proc and tells when one has ended. ListProcesses takes a
 * snapshot of ids, owners and program paths. ProcessWatch follows a single process through a
 * pidfd, which keeps naming that process even if its id is reused, and falls back to
 * IsProcessAlive when no pidfd can be had.
 */
#include "platform/win/ProcessList.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {

namespace {

// Accepts digits only, which singles out the process folders among the other names in /proc; 0 is
// refused.
bool ParsePid(const char* name, int32_t& pid)
{
    if (!*name) return false;
    long v = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        // Checked after each digit, so v cannot overflow however long the name is.
        if (v > 0x7FFFFFFF) return false;
    }
    pid = static_cast<int32_t>(v);
    return pid > 0;
}

} // namespace

std::string ProcessExePath(int32_t pid)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(pid));
    char buf[1024];
    const ssize_t n = readlink(link, buf, sizeof buf - 1);
    // A result that fills the buffer may have been cut, so it counts as unknown.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf - 1)) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<ProcessInfo> ListProcesses(size_t maxCount)
{
    std::vector<ProcessInfo> out;
    DIR* dir = opendir("/proc");
    if (!dir) return out;
    while (out.size() < maxCount) {
        const dirent* e = readdir(dir);
        if (!e) break;
        ProcessInfo info;
        if (!ParsePid(e->d_name, info.Pid)) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d", static_cast<int>(info.Pid));
        struct stat st {};
        if (stat(path, &st) != 0) continue; // ended meanwhile
        info.Uid = st.st_uid;
        // Stays empty when the link cannot be read, for instance for another user's process; the
        // entry is listed anyway.
        info.ExePath = ProcessExePath(info.Pid);
        out.push_back(std::move(info));
    }
    closedir(dir);
    return out;
}

bool IsProcessAlive(int32_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char buf[512];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // "pid (comm) S ...": the state follows the last ')'.
    const char* close = std::strrchr(buf, ')');
    // The file could be opened, so text that does not parse counts as alive.
    if (!close || close[1] != ' ') return true;
    const char state = close[2];
    // A zombie (Z) has ended and only waits for its parent to collect it, so it counts as not
    // alive.
    return state != 'Z' && state != 'X' && state != 'x';
}

// An id of 0 or below is stored as 0, meaning nothing is watched; Ended() then stays false.
ProcessWatch::ProcessWatch(int32_t pid) : m_pid(pid > 0 ? pid : 0)
{
    if (m_pid <= 0) return;
    m_fd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    // No such process: it ended already.
    if (m_fd < 0 && errno == ESRCH) m_goneAtStart = true;
}

ProcessWatch::~ProcessWatch()
{
    if (m_fd >= 0) ::close(m_fd);
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : m_pid(other.m_pid), m_fd(other.m_fd), m_goneAtStart(other.m_goneAtStart)
{
    // The source must give up the descriptor, or both destructors would close it.
    other.m_pid = 0;
    other.m_fd = -1;
}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept
{
    // Without this test, a self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_pid = other.m_pid;
        m_fd = other.m_fd;
        m_goneAtStart = other.m_goneAtStart;
        other.m_pid = 0;
        other.m_fd = -1;
    }
    return *this;
}

bool ProcessWatch::Ended() const
{
    if (m_pid <= 0) return false;
    if (m_goneAtStart) return true;
    // Without a pidfd the id alone is checked, so a new process with the same id would look like
    // the old one.
    if (m_fd < 0) return !IsProcessAlive(m_pid);
    // A pidfd becomes readable when its process has ended.
    pollfd pfd{m_fd, POLLIN, 0};
    int r;
    // A timeout of 0 makes this a mere look that does not wait.
    while ((r = ::poll(&pfd, 1, 0)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

} // namespace qm
