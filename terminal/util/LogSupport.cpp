/*
 * Holds what the log writers share: locating the program's log folder, keeping append descriptors
 * open, converting between GB18030 and UTF-8, limiting what the folder holds and gathering logs
 * from older places. A writer takes a descriptor from OpenFiles, writes the line with WriteAll and
 * then reports the bytes through NoteLogBytes, which now and then lists the folder and removes the
 * oldest files. The size bookkeeping is one object per process under its own lock, while each
 * OpenFiles relies on its owner's lock. GatherOldLogs works on files by name and appends through
 * the same OpenAppend and WriteAll.
 */
#include "terminal/util/LogSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Directory.h"
#include "platform/win/ModulePath.h"

namespace qm_log {

namespace {

// Converts len bytes of in between two encodings; a byte that starts no character (or an
// unfinished one at the end) becomes '?'.
std::string Convert(const char* to, const char* from, const char* in, size_t len) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // Without a converter the text is passed on unchanged, so a log line is never lost for want of
    // one.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in, len);
    char* src = const_cast<char*>(in);
    size_t srcLeft = len;
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, sizeof buf - dstLeft);
        // E2BIG only means that buf is full: what was converted has been appended, and the next
        // round goes on from src. On success srcLeft is zero and the loop ends.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        out += '?';
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    return out;
}

// Where earlier versions of the program logged beside itself: the daily-log folders of the
// process log writer and the named files of the module log writer.
const char* const kOldFolders[] = {"log", "CondOrder", "UserOper"};
const char* const kOldFiles[] = {"QryQueue.log", "DataListCtrl.log", "TradeRecordPanel.log", "PositionInfoList.log",
                                 "PositionDetailInfoList.log"};

// Appends the file from to the file to and removes from; false (both kept) when that fails.
bool AppendAndRemove(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    // Opened even when from is empty; a failure here leaves ok false, so nothing is read and from
    // stays.
    const int out = OpenAppend(to.c_str());
    bool ok = out >= 0;
    char buf[16384];
    while (ok) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buf, static_cast<size_t>(n));
    }
    close(in);
    // An error of a delayed write may show only at close, so it counts as a failed copy and keeps
    // the source.
    if (out >= 0 && close(out) != 0)
        ok = false;
    return ok && unlink(from.c_str()) == 0;
}

// Moves from to to: renamed when to is free, merged entry by entry into an existing folder,
// appended to an existing file. Links and entries of another kind are left where they are.
// The number of files and folders moved.
int MoveInto(const std::string& from, const std::string& to) {
    struct stat a, b;
    if (lstat(from.c_str(), &a) != 0 || S_ISLNK(a.st_mode))
        return 0;
    // A folder renamed here counts as one, however many files it holds; a folder merged further
    // down counts only the entries moved out of it.
    if (lstat(to.c_str(), &b) != 0)
        return rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return 0;  // one entry under two names (a file system that ignores case)
    if (S_ISREG(a.st_mode) && S_ISREG(b.st_mode))
        return AppendAndRemove(from, to) ? 1 : 0;
    if (!S_ISDIR(a.st_mode) || !S_ISDIR(b.st_mode))
        return 0;
    // The names are collected before anything moves, since renaming entries while readdir walks
    // the folder could make it skip or repeat some.
    std::vector<std::string> names;
    if (DIR* d = opendir(from.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    int moved = 0;
    for (const std::string& name : names)
        moved += MoveInto(from + "/" + name, to + "/" + name);
    rmdir(from.c_str());  // only when all of it moved
    return moved;
}

struct LogFile {
    std::string path;
    int64_t size;
    struct timespec changed;
};

// The starting folder has depth 0 and folders down to depth 8 are listed; the limit bounds both
// the recursion and the number of folders held open at once.
void ListFiles(const std::string& dir, std::vector<LogFile>& out, int depth) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st;
        // lstat describes a link itself, which is neither a regular file nor a folder here, so
        // links are not counted and their targets are not entered.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode))
            out.push_back(LogFile{path, static_cast<int64_t>(st.st_size), st.st_mtim});
        else if (S_ISDIR(st.st_mode) && depth < 8)
            ListFiles(path, out, depth + 1);
    }
    closedir(d);
}

// What the log folder of this process is known to hold, under its own lock.
struct FolderBudget {
    std::mutex lock;
    int64_t cap = kLogFolderCapBytes;
    std::string folder;   // the log folder, with its '/'
    int64_t held = -1;    // bytes at the last look and added since; -1 before the first look
    // Bytes this process reported since the last look; what other processes wrote is learned only
    // by looking.
    int64_t sinceLook = 0;
};

FolderBudget& Budget() {
    static FolderBudget* budget = new FolderBudget;  // outlives every writer
    return *budget;
}

} // namespace

int64_t LogFolderCap() {
    FolderBudget& b = Budget();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.cap;
}

void SetLogFolderCap(int64_t bytes) {
    FolderBudget& b = Budget();
    std::lock_guard<std::mutex> guard(b.lock);
    b.cap = bytes > 0 ? bytes : kLogFolderCapBytes;
    // Forgetting the total makes the next NoteLogBytes look at the folder and apply the new cap at
    // once.
    b.held = -1;
}

// Passing cap starts the removal and target ends it. The gap between them keeps a full folder from
// being trimmed again at every look.
int64_t BoundFolder(const std::string& folder, int64_t cap, int64_t target) {
    std::vector<LogFile> files;
    ListFiles(folder, files, 0);
    int64_t total = 0;
    for (const LogFile& f : files) total += f.size;
    if (total <= cap)
        return total;
    std::sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) {
        if (a.changed.tv_sec != b.changed.tv_sec)
            return a.changed.tv_sec < b.changed.tv_sec;
        if (a.changed.tv_nsec != b.changed.tv_nsec)
            return a.changed.tv_nsec < b.changed.tv_nsec;
        return a.path < b.path;
    });
    // Only successful removals lower total, so a file that cannot be removed still counts and the
    // next oldest is tried instead.
    for (const LogFile& f : files) {
        if (total <= target)
            break;
        // A file still written to goes as well: the writers open it afresh at their next line.
        if (unlink(f.path.c_str()) == 0)
            total -= f.size;
    }
    return total;
}

// With the default cap of 256 MiB a look follows each 16 MiB appended, and a folder found above
// 256 MiB is trimmed to 224 MiB or less.
void NoteLogBytes(const char* path, size_t bytes) {
    if (!path || !*path)
        return;
    FolderBudget& b = Budget();
    std::lock_guard<std::mutex> guard(b.lock);
    // The remembered folder ends in '/', so the prefix test does not take a neighbour with a
    // longer name for it. The program path is asked for only when this quick test fails.
    if (b.folder.empty() || std::strncmp(path, b.folder.c_str(), b.folder.size()) != 0) {
        char folder[4096];
        if (!LogFolder(folder, sizeof folder) || std::strncmp(path, folder, std::strlen(folder)) != 0)
            return;
        if (b.folder != folder) {
            b.folder = folder;
            b.held = -1;
        }
    }
    b.sinceLook += static_cast<int64_t>(bytes);
    // While held is -1 the bytes are not added to it, or the mark for an unknown total would turn
    // into a small valid one.
    if (b.held >= 0)
        b.held += static_cast<int64_t>(bytes);
    if (b.held >= 0 && b.held <= b.cap && b.sinceLook < b.cap / 16)
        return;
    // ListFiles adds its own '/', hence the cut. The lock is held during the look, so two threads
    // of this process do not trim the folder together.
    b.held = BoundFolder(b.folder.substr(0, b.folder.size() - 1), b.cap, b.cap - b.cap / 8);
    b.sinceLook = 0;
}

LocalStamp LocalStampOf(int64_t wallMs) {
    LocalStamp s{0, 0, 0, 0, 0, 0, 0};
    if (wallMs <= 0)
        return s;
    // 1700000000123 splits into 1700000000 seconds and 123 milliseconds; the test for values of
    // zero or less keeps the remainder from being negative.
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

std::string Gb18030ToUtf8(const char* text, size_t len) {
    // Pure ASCII is the same in both encodings, so such lines skip the converter.
    size_t i = 0;
    while (i < len && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    if (i == len)
        return std::string(text, len);
    return Convert("UTF-8", "GB18030", text, len);
}

// The returned pointer stays good when further literals are added, because map nodes do not move
// and an entry is not changed once made. Since the address alone is compared, a reused buffer
// would get back the form of its first text.
const char* GbkOfLiteral(const char* utf8) {
    static std::mutex lock;
    static std::map<const char*, std::string> made;
    std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(utf8);
    if (it == made.end())
        it = made.emplace(utf8, Convert("GB18030", "UTF-8", utf8, std::strlen(utf8))).first;
    return it->second.c_str();
}

int OpenAppend(const char* path) {
    if (!path || !*path)
        return -1;
    int fd;
    do {
        // O_APPEND puts each write at the current end of the file, so writers in several processes
        // do not overwrite one another. The mode applies only to a file created here.
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    // A file left readable by others (an older run) is restricted before anything is added.
    struct stat st;
    // For a file with mode 0644, 0644 & 077 is 044, so it is set to 0600. Files of another user
    // are left alone, as only the owner may normally change the mode.
    if (fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == geteuid())
        fchmod(fd, 0600);
    return fd;
}

OpenFiles::~OpenFiles() {
    for (size_t i = 0; i < m_count; ++i) close(m_files[i].fd);
}

int OpenFiles::Get(const char* path) {
    if (!path || !*path)
        return -1;
    for (size_t i = 0; i < m_count; ++i) {
        Entry& e = m_files[i];
        if (e.path != path)
            continue;
        struct stat at, named;
        // Still the file of that name (not removed, renamed or replaced by another)?
        if (fstat(e.fd, &at) == 0 && at.st_nlink > 0 && stat(path, &named) == 0 && named.st_dev == at.st_dev &&
            named.st_ino == at.st_ino) {
            if ((at.st_mode & 077) != 0 && at.st_uid == geteuid())
                fchmod(e.fd, 0600);
            return e.fd;
        }
        close(e.fd);
        e.fd = OpenAppend(path);
        if (e.fd >= 0)
            return e.fd;
        // The last entry fills the gap, which keeps the used entries at the front of the array.
        m_files[i] = m_files[--m_count];
        return -1;
    }
    // The new file is opened before one is given up, so a failed open costs no kept descriptor.
    const int fd = OpenAppend(path);
    if (fd < 0)
        return -1;
    size_t slot = m_count;
    if (m_count < kKept) {
        ++m_count;
    } else {
        // With all kKept entries in use they are given up in turn by position, whatever their last
        // use: 0, 1, up to 7, then 0 again.
        slot = m_next;
        m_next = (m_next + 1) % kKept;
        close(m_files[slot].fd);
    }
    m_files[slot] = Entry{path, fd};
    return fd;
}

void OpenFiles::Forget(const char* path) {
    for (size_t i = 0; i < m_count; ++i)
        if (path && m_files[i].path == path) {
            close(m_files[i].fd);
            m_files[i] = m_files[--m_count];
            return;
        }
}

// write may take only part of the data, so the loop goes on with the rest. A result of zero counts
// as failure, or the loop might never end.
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

bool LogFolder(char* out, size_t size) {
    if (!out || size == 0)
        return false;
    out[0] = 0;
    char program[4096];
    if (qm::ModuleFilePath(program, sizeof program) == 0)
        return false;
    // A program "/opt/app/Quill.x.exe" gives folder "/opt/app" and base "Quill.x", as only the
    // last extension goes, and so "/opt/app/log_Quill.x/".
    char* slash = std::strrchr(program, '/');
    std::string base = slash ? slash + 1 : program;
    const std::string folder(program, slash ? static_cast<size_t>(slash - program) : 0);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    const int n = std::snprintf(out, size, "%s/log_%s/", folder.c_str(), base.c_str());
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;  // a cut folder would be another folder
        return false;
    }
    return true;
}

bool IsLogFolderName(const char* folder, const char* logFolder) {
    if (!folder || !logFolder)
        return false;
    std::string leaf = logFolder;
    while (!leaf.empty() && leaf.back() == '/')
        leaf.pop_back();
    const size_t slash = leaf.rfind('/');
    if (slash != std::string::npos)
        leaf.erase(0, slash + 1);
    return !leaf.empty() && strcasecmp(folder, leaf.c_str()) == 0;
}

int GatherOldLogs() {
    char buf[4096];
    if (!LogFolder(buf, sizeof buf))
        return 0;
    const std::string logFolder(buf, std::strlen(buf) - 1);  // without its '/'
    const size_t slash = logFolder.rfind('/');
    // program keeps its '/' so that names can be appended directly; leaf is the bare folder name.
    const std::string program = logFolder.substr(0, slash + 1), leaf = logFolder.substr(slash + 1);
    std::vector<std::string> twins;
    if (DIR* d = opendir(program.empty() ? "/" : program.c_str())) {
        while (dirent* e = readdir(d))
            if (leaf != e->d_name && IsLogFolderName(e->d_name, logFolder.c_str()))
                twins.push_back(e->d_name);
        closedir(d);
    }
    // Twins go before the old folders and files: while the log folder does not exist yet, a twin
    // becomes it by a single rename instead of a merge.
    int moved = 0;
    for (const std::string& twin : twins)
        moved += MoveInto(program + twin, logFolder);
    auto moveOld = [&](const char* name) {
        struct stat st;
        if (lstat((program + name).c_str(), &st) != 0)
            return;
        // The log folder is created only once something old is found, and it must exist because
        // MoveInto renames into it.
        if (qm::CreateOneDirectory(logFolder.c_str()))
            moved += MoveInto(program + name, logFolder + "/" + name);
    };
    for (const char* folder : kOldFolders)
        moveOld(folder);
    for (const char* file : kOldFiles)
        moveOld(file);
    return moved;
}

} // namespace qm_log
