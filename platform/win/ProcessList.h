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

} // namespace qm
