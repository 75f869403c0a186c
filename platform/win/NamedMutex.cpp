/*
 * Provides a lock between processes by taking flock on a file in the user's private folder. The
 * constructor only opens the file, and any failure there leaves m_fd at -1, which makes Wait fail.
 * Wait polls for the lock, and Release or the destructor gives it up.
 */
#include "platform/win/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/win/Clock.h"
#include "platform/win/UserFolder.h"

namespace qm {

NamedMutex::NamedMutex(const char* name) {
    if (!name || !*name)
        return;
    char folder[256];
    if (!UserPrivateFolder("/tmp", folder, sizeof folder))
        return;
    // Only plain name characters reach the file name.
    char safe[128];
    size_t n = 0;
    for (const char* p = name; *p && n + 1 < sizeof safe; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        // "a/b" becomes "a_b", so a name cannot lead out of the folder; names are cut at 127
        // characters.
        safe[n++] = plain ? c : '_';
    }
    safe[n] = 0;
    char path[512];
    const int len = std::snprintf(path, sizeof path, "%s/%s.lock", folder, safe);
    if (len < 0 || static_cast<size_t>(len) >= sizeof path)
        return;
    // O_NOFOLLOW refuses a symbolic link placed at the lock's name.
    m_fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

NamedMutex::~NamedMutex() {
    Release();
    if (m_fd >= 0)
        close(m_fd);
}

bool NamedMutex::Wait(int timeoutMs) {
    if (m_fd < 0)
        return false;
    // Holding is not counted: after two successful waits, one Release frees the lock.
    if (m_held)
        return true;
    const int64_t start = SteadyMs();
    // Each try sleeps 1 ms, so the count of tries also bounds the wait when the clock stands still.
    for (int tries = 0;; ++tries) {
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        // Tested after the try, so a timeout of 0 still makes one attempt.
        if (tries >= timeoutMs || SteadyMs() - start >= timeoutMs)
            return false;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

void NamedMutex::Release() {
    if (m_fd >= 0 && m_held)
        flock(m_fd, LOCK_UN);
    m_held = false;
}

} // namespace qm
