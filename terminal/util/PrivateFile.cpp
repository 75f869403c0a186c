/*
 * Replaces, copies and sets aside whole files without leaving a half-written one under the final
 * name. Both writers end in the stream version of ReplacePrivateFile, which builds a temporary
 * file and renames it over the target. SetAsideUserFile moves an unreadable file away through
 * SetAsideFile and adds a note to a list under g_notesLock, which TakeSetAsideNotes later empties.
 */
#include "terminal/util/PrivateFile.h"

#include "terminal/util/FileOpr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace qm_file {

bool ReplacePrivateFile(const std::string& path, const std::function<bool(FILE*)>& write) {
    // The process id keeps two running programs from writing into one temporary file. The same
    // directory means the rename stays within one file system.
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
    // The call stands before "&& ok" here and below, so flush and close still run after an earlier
    // failure and the stream is released.
    ok = write(f) && ok;
    ok = std::fflush(f) == 0 && ok;
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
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
        // fread returns 0 at the end and on an error alike; without this test a broken read would
        // replace the target with a truncated copy.
        return std::ferror(in) == 0;
    });
    std::fclose(in);
    return ok;
}

namespace {

constexpr int kMaxSetAsideNames = 1000;

// rename without replacing; link and unlink where the file system has no such rename.
bool MoveNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean the flag is not supported. Other codes, EEXIST among them, stay in
    // errno for SetAsideFile to test.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link fails with EEXIST when the target exists, so this way replaces nothing either.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

std::mutex g_notesLock;
std::vector<SetAsideNote> g_notes;

} // namespace

std::string SetAsideFile(const std::string& path) {
    // n = 0 tries ".bad", n = 1 ".bad1", and the last try is ".bad999".
    for (int n = 0; n < kMaxSetAsideNames; ++n) {
        const std::string aside = path + ".bad" + (n > 0 ? std::to_string(n) : std::string());
        if (MoveNoReplace(path, aside)) {
            struct stat st;
            if (lstat(aside.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
                chmod(aside.c_str(), 0600);
            return aside;
        }
        if (errno != EEXIST)
            return std::string();
    }
    errno = EEXIST;
    return std::string();
}

std::string SetAsideUserFile(const std::string& path, const char* insteadKey) {
    const std::string copy = SetAsideFile(path);
    // Logging may change errno, so it is kept here and restored before the return.
    const int saved = errno;
    if (CFileOpr* log = CFileOpr::GetInstance()) {
        if (copy.empty())
            log->FormatDailyLog("log_Quillmarsh", "log",
                                "%s could not be read nor set aside (errno %d), not written over in this session",
                                path.c_str(), saved);
        else
            log->FormatDailyLog("log_Quillmarsh", "log", "%s could not be read, set aside as %s", path.c_str(),
                                copy.c_str());
    }
    {
        std::lock_guard<std::mutex> g(g_notesLock);
        g_notes.push_back({path, copy, insteadKey ? insteadKey : ""});
    }
    errno = saved;
    return copy;
}

std::vector<SetAsideNote> TakeSetAsideNotes() {
    std::lock_guard<std::mutex> g(g_notesLock);
    std::vector<SetAsideNote> out;
    out.swap(g_notes);
    return out;
}

} // namespace qm_file
