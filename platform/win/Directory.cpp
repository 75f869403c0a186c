#include "platform/win/Directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace qm {

bool DirectoryExists(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateOneDirectory(const char* path) {
    if (!path || !*path)
        return false;
    if (mkdir(path, 0700) == 0)
        return true;
    return errno == EEXIST && DirectoryExists(path);
}

bool CreateDirectoryTree(const char* path, int maxCreate) {
    if (!path || !*path)
        return false;
    const std::string full(path);
    int created = 0;
    // Each level ends before a '/', except a '/' at the start; the whole path is the last level.
    for (size_t i = 1; i <= full.size(); ++i) {
        if (i < full.size() && full[i] != '/')
            continue;
        if (full[i - 1] == '/')
            continue;  // doubled or trailing separator
        const std::string level = full.substr(0, i);
        if (DirectoryExists(level.c_str()))
            continue;
        if (created >= maxCreate)
            return false;
        ++created;
        if (!CreateOneDirectory(level.c_str()))
            return false;
    }
    return DirectoryExists(path);
}

} // namespace qm
