#include "terminal/util/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qm_file {

bool ReplacePrivateFile(const std::string& path, const std::function<bool(FILE*)>& write) {
    const std::string tmp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    int fd;
    do {
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // A temporary file left by an earlier run keeps its mode through O_TRUNC.
    bool ok = fchmod(fd, 0600) == 0;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    ok = write(f) && ok;
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

bool ReplacePrivateFile(const std::string& path, const std::string& data) {
    return ReplacePrivateFile(path, [&](FILE* f) { return std::fwrite(data.data(), 1, data.size(), f) == data.size(); });
}

bool CopyPrivateFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    const bool ok = ReplacePrivateFile(to, [&](FILE* out) {
        char buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
            if (std::fwrite(buf, 1, n, out) != n)
                return false;
        return std::ferror(in) == 0;
    });
    std::fclose(in);
    return ok;
}

} // namespace qm_file
