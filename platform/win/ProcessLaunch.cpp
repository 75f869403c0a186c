#include "platform/win/ProcessLaunch.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>

extern char** environ;

namespace qm {

int32_t LaunchProcess(const std::string& path, const std::vector<std::string>& arguments) {
    if (path.empty()) return -1;
    std::vector<std::string> list{path};
    for (const std::string& a : arguments)
        if (!a.empty()) list.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : list) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports a program that cannot be run (the child it made is reaped by it).
    const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        std::fprintf(stderr, "launch: %s not started (errno %d)\n", path.c_str(), rc);
        return -1;
    }
    // Reaped when it ends; the waiting thread holds nothing of ours.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<int32_t>(pid);
}

} // namespace qm
