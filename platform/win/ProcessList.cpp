#include "platform/win/ProcessList.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {

namespace {

bool ParsePid(const char* name, int32_t& pid)
{
    if (!*name) return false;
    long v = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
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
    if (!close || close[1] != ' ') return true;
    const char state = close[2];
    return state != 'Z' && state != 'X' && state != 'x';
}

} // namespace qm
