/*
 * Chooses a temporary folder and creates a per-user folder under a given base, accepting it only
 * after checking what is really there.
 */
#include "platform/win/UserFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qm {

const char* TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && dir[0] == '/' ? dir : "/tmp";
}

bool UserPrivateFolder(const char* base, char* out, size_t size) {
    if (!base || !out || size == 0)
        return false;
    const uid_t uid = geteuid();
    const int n = std::snprintf(out, size, "%s/quillmarsh-%u", base, static_cast<unsigned>(uid));
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;
        return false;
    }
    // An existing entry is no failure yet; the check below decides.
    if (mkdir(out, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a link fails S_ISDIR.
    if (lstat(out, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
        return false;
    return true;
}

} // namespace qm
