/*
 * Answers where the running program's file and folder are, from a path read once or from a test
 * override. ModuleFolder builds on ModuleFilePath; the mutex guards the override.
 */
#include "platform/win/ModulePath.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>

namespace qm {
namespace {

std::mutex g_mutex;
std::string g_override;

// The real path never changes while the program runs: read it once.
const std::string& RealPath() {
    static const std::string path = [] {
        char buf[PATH_MAX + 1];
        // readlink adds no terminating zero, so the string takes its length from n.
        const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

} // namespace

size_t ModuleFilePath(char* buf, size_t size) {
    if (!buf || size == 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string& path = g_override.empty() ? RealPath() : g_override;
    // The + 1 is for the terminating zero: a path of 10 characters needs size 11.
    if (path.empty() || path.size() + 1 > size) {
        buf[0] = 0;
        return 0;
    }
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return path.size();
}

long ModuleFolder(char* buf, size_t size) {
    const size_t n = ModuleFilePath(buf, size);
    if (n == 0)
        return -1;
    // Cuts in place: "/opt/qm/app" becomes "/opt/qm" and returns 7, while "/app" becomes "" and
    // returns 0.
    char* slash = std::strrchr(buf, '/');
    if (!slash) {
        buf[0] = 0;
        return 0;
    }
    *slash = 0;
    return static_cast<long>(slash - buf);
}

void SetModuleFilePathOverride(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_override = path ? path : "";
}

} // namespace qm
