// Stand-in for the Win32 process snapshot: the processes listed in /proc.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct ProcessInfo {
    int32_t Pid = 0;
    uint32_t Uid = 0;    // owner (real user id of the process)
    std::string ExePath; // full path of its program file; empty when it cannot be read
};

// The processes visible in /proc, at most maxCount of them, in /proc order.
std::vector<ProcessInfo> ListProcesses(size_t maxCount = 2048);

// Full path of a process's program file (at most 1023 characters); empty when unreadable.
std::string ProcessExePath(int32_t pid);

// True while the process exists and has not ended (a zombie counts as ended).
bool IsProcessAlive(int32_t pid);

// One process, held from the start (a pidfd), so that another process taking its number over
// later is not taken for it. Where the kernel gives no pidfd, the number is looked up.
class ProcessWatch {
public:
    ProcessWatch() = default;
    explicit ProcessWatch(int32_t pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;
    ProcessWatch(ProcessWatch&& other) noexcept;
    ProcessWatch& operator=(ProcessWatch&& other) noexcept;
    // Whether a process is watched (a pid above 0 was given).
    bool Watching() const { return m_pid > 0; }
    // Whether it has ended (a zombie counts as ended); never waits. False when nothing is watched.
    bool Ended() const;

private:
    int32_t m_pid = 0;
    int m_fd = -1;
    bool m_goneAtStart = false;
};

} // namespace qm
