#include "terminal/util/LogSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace qm_log {

LocalStamp LocalStampOf(int64_t wallMs) {
    LocalStamp s{0, 0, 0, 0, 0, 0, 0};
    if (wallMs <= 0)
        return s;
    const time_t secs = static_cast<time_t>(wallMs / 1000);
    struct tm tm;
    if (!localtime_r(&secs, &tm))
        return s;
    s.year = tm.tm_year + 1900;
    s.month = tm.tm_mon + 1;
    s.day = tm.tm_mday;
    s.hour = tm.tm_hour;
    s.minute = tm.tm_min;
    s.second = tm.tm_sec;
    s.millisecond = static_cast<int>(wallMs % 1000);
    return s;
}

int OpenAppend(const char* path) {
    if (!path || !*path)
        return -1;
    int fd;
    do {
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    // A file left readable by others (an older run) is restricted before anything is added.
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == geteuid())
        fchmod(fd, 0600);
    return fd;
}

bool WriteAll(int fd, const char* data, size_t len) {
    while (len > 0) {
        const ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace qm_log
