#pragma once
// Reads a file under /proc. A process may end between the directory listing and the read, which
// then fails with ESRCH: what was read so far comes back (empty for a process already gone),
// never an exception.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

inline std::string ReadProcFile(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(fd);
    return out;
}
