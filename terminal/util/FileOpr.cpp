/*
 * Writes formatted lines to log files or to the debug output. The formatting calls fill a stack
 * buffer and hand it to WriteLog_Internal, which builds the path, puts a time prefix into the head
 * room before the text, scrambles the line if asked and appends CR LF. Descriptors come from
 * m_Files by path, and m_Lock covers their use and the debug output. When no descriptor can be
 * had, a line goes to a fallback file instead.
 */
#include "terminal/util/FileOpr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/win/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Directory.h"
#include "platform/win/ModulePath.h"
#include "platform/win/UserFolder.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/SpinFlag.h"
#include "terminal/util/TextScrambler.h"

namespace {

constexpr int kHeadRoom = 32;       // room for the line prefix (at most 31 characters)
constexpr int kConsoleMax = 20477;  // characters of a debug-output line before CR LF
constexpr int kFallbackMax = 1024;  // the fallback line, with its terminating zero
constexpr int kMaxNewFolders = 20;

CFileOpr* g_fileOpr = nullptr;
volatile int32_t g_fileOprFlag = 0;

struct FileOprDeleter {
    ~FileOprDeleter() { delete g_fileOpr; }
} g_fileOprDeleter;

// The buffer of one call: head room, the text, and two bytes for the line end.
struct LineBuffer {
    char bytes[kHeadRoom + CFileOpr::kTextSize + 2];
    char* Text() { return bytes + kHeadRoom; }
};

// Returns the length of the text kept. vsnprintf reports the length before cutting, so a cut text
// counts as kTextSize - 1; a null format or a failed conversion gives an empty text.
int FormatInto(LineBuffer& buf, const char* format, va_list args) {
    buf.Text()[0] = 0;
    if (!format)
        return 0;
    const int n = std::vsnprintf(buf.Text(), CFileOpr::kTextSize, format, args);
    if (n < 0) {
        buf.Text()[0] = 0;
        return 0;
    }
    return n < CFileOpr::kTextSize ? n : CFileOpr::kTextSize - 1;
}

// Scrambles [begin, end) in place, also past zero characters inside it.
void ScrambleRange(char* begin, char* end) {
    // Each pass takes one zero-terminated run: "ab", 0, "cd" is scrambled at offsets 0 and 3. The
    // byte at end must still be 0, or the last run would go on past it.
    for (char* p = begin; p < end; p += std::strlen(p) + 1)
        ScrambleText(p);
}

// When a log file cannot be written, one line about it goes to a file in the user's
// private folder below the system's temporary folder.
void WriteFallbackLine(const char* date8, const char* time, const char* path) {
    char folder[CFileOpr::kPathSize];
    if (!qm::UserPrivateFolder(qm::TempFolder(), folder, sizeof folder))
        return;
    char file[CFileOpr::kPathSize];
    const int n = std::snprintf(file, sizeof file, "%s/fileopr.log", folder);
    if (n < 0 || n >= static_cast<int>(sizeof file))
        return;
    // O_NOFOLLOW refuses a symbolic link under this name, 0600 keeps the file to its owner, and
    // O_APPEND puts each line at the end.
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[kFallbackMax];
    int len = std::snprintf(line, sizeof line, "%s %s: !FILE_ISVALID(fd) filename=%s\r\n", date8, time, path);
    // A cut line keeps 1023 characters, so CR and LF overwrite positions 1021 and 1022 and the
    // zero stays at 1023.
    if (len >= static_cast<int>(sizeof line)) {  // keep the line end on a cut line
        len = static_cast<int>(sizeof line) - 1;
        line[len - 2] = '\r';
        line[len - 1] = '\n';
    }
    if (len > 0)
        qm_log::WriteAll(fd, line, static_cast<size_t>(len));
    close(fd);
}

} // namespace

CFileOpr* CFileOpr::GetInstance() {
    return GetSingletonUnderFlag(g_fileOpr, g_fileOprFlag, [] { return new CFileOpr(); });
}

CFileOpr::~CFileOpr() {
    if (g_fileOpr == this)
        g_fileOpr = nullptr;
}

bool CFileOpr::FormatLog(const char* category, const char* format, ...) {
    LineBuffer buf;
    va_list args;
    va_start(args, format);
    const int len = FormatInto(buf, format, args);
    va_end(args);
    return WriteLog_Internal("log", category, buf.Text(), len, false, false, true, false, true);
}

// One file per day: the name "order" gives order-20240305.log, and since the date is in the file
// name, the lines carry only the time.
bool CFileOpr::FormatDailyLog(const char* folder, const char* name, const char* format, ...) {
    LineBuffer buf;
    va_list args;
    va_start(args, format);
    const int len = FormatInto(buf, format, args);
    va_end(args);
    return WriteLog_Internal(folder, name, buf.Text(), len, true, false, true, false, true);
}

// Scrambling covers the prefix as well as the text; the CR LF stays plain.
bool CFileOpr::FormatDailyLogEx(bool scramble, const char* folder, const char* name, const char* format, ...) {
    LineBuffer buf;
    va_list args;
    va_start(args, format);
    const int len = FormatInto(buf, format, args);
    va_end(args);
    return WriteLog_Internal(folder, name, buf.Text(), len, true, scramble, true, false, true);
}

bool CFileOpr::FormatConsoleLog(const char* format, ...) {
    LineBuffer buf;
    va_list args;
    va_start(args, format);
    const int len = FormatInto(buf, format, args);
    va_end(args);
    WriteLog_Internal(nullptr, "", buf.Text(), len, false, false, false, true, false);
    return true;
}

// The line is completed in place, so text needs kHeadRoom writable bytes before it and two after
// its terminating zero, as LineBuffer provides.
bool CFileOpr::WriteLog_Internal(const char* folder, const char* name, char* text, int textLen, bool daily,
                                 bool scramble, bool addEnding, bool toDebugger, bool toFile) {
    if (!name)
        return false;
    if (!folder || !*folder)
        folder = "log";

    char path[kPathSize];
    if (toFile) {
        char prog[kPathSize - 1];
        const long progLen = qm::ModuleFolder(prog, sizeof prog);
        if (progLen < 0 || progLen + static_cast<long>(std::strlen(name)) + 32 >= kPathSize)
            return false;
        // Every folder lies in the log folder; the log folder's own name means the log folder.
        char logFolder[kPathSize];
        if (!qm_log::LogFolder(logFolder, sizeof logFolder))
            return false;
        const bool own = qm_log::IsLogFolderName(folder, logFolder);
        // logFolder is joined without a separator and so must end in one. With "/x/log/", folder
        // "order" and name "fills" give "/x/log/order/fills"; the log folder's own name gives
        // "/x/log/fills".
        const int n = std::snprintf(path, sizeof path, "%s%s%s%s", logFolder, own ? "" : folder, own ? "" : "/", name);
        if (n < 0 || n >= kPathSize)
            return false;  // a cut path would name another file
    }

    // One stamp serves both the file name and the prefix, so a line written around midnight cannot
    // land in a file of another date than its own.
    const qm_log::LocalStamp t = qm_log::LocalStampOf(qm::Clock().WallMs());
    char date8[16], dashed[16], time[16];
    std::snprintf(date8, sizeof date8, "%04d%02d%02d", t.year % 10000, t.month, t.day);
    std::snprintf(dashed, sizeof dashed, "%04d-%02d-%02d", t.year % 10000, t.month, t.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);

    if (toFile && addEnding) {
        const size_t used = std::strlen(path);
        const int n = daily ? std::snprintf(path + used, sizeof path - used, "-%s.log", date8)
                            : std::snprintf(path + used, sizeof path - used, ".log");
        if (n < 0 || used + static_cast<size_t>(n) >= sizeof path)
            return false;
    }

    if (toDebugger) {
        CCritSecGuard guard(m_Lock);
        const int cut = textLen < kConsoleMax ? textLen : kConsoleMax;
        text[cut] = '\r';
        text[cut + 1] = '\n';
        text[cut + 2] = 0;
        OutputDebugString(text);
        if (!toFile)
            return true;
        text[textLen] = 0;
    }

    bool written = false;
    size_t lineBytes = 0;
    {
        CCritSecGuard guard(m_Lock);
        int fd = m_Files.Get(path);
        // A missing folder may be the cause, so it is created and Get tried once more; the usual
        // write skips this.
        if (fd < 0) {
            char dir[kPathSize];
            std::strcpy(dir, path);
            char* slash = std::strrchr(dir, '/');
            if (slash && slash != dir) {
                *slash = 0;
                if (CreateDirectories(dir))
                    fd = m_Files.Get(path);
            }
        }
        if (fd >= 0) {
            char prefix[kHeadRoom];
            int plen = daily ? std::snprintf(prefix, sizeof prefix, "%s , ", time)
                             : std::snprintf(prefix, sizeof prefix, "%s %s , ", dashed, time);
            if (plen < 0)
                plen = 0;
            if (plen > kHeadRoom - 1)
                plen = kHeadRoom - 1;
            // The prefix goes right before the text so that the whole line is passed on in one
            // piece: a daily prefix of 15, 5 characters of text and CR LF make 22 bytes.
            char* line = text - plen;
            std::memcpy(line, prefix, static_cast<size_t>(plen));
            // Must come before the CR LF, while text[textLen] is still the zero that ends the last
            // run.
            if (scramble)
                ScrambleRange(line, text + textLen);
            text[textLen] = '\r';
            text[textLen + 1] = '\n';
            lineBytes = static_cast<size_t>(plen + textLen + 2);
            written = qm_log::WriteAll(fd, line, lineBytes);
            // After a failed write the path is forgotten, and the call ends without the fallback
            // line, which is kept for a missing descriptor.
            if (!written)
                m_Files.Forget(path);
            text[textLen] = 0;
            if (!written)
                return false;
        }
    }
    if (!written)
        WriteFallbackLine(date8, time, path);
    else
        qm_log::NoteLogBytes(path, lineBytes);
    return written;
}

bool GetModulePathPrefix(char* buffer, size_t size) {
    return buffer && size > 0 && qm::ModuleFolder(buffer, size) >= 0;
}

bool CreateDirectories(const char* path) {
    // The longest path accepted has 1022 characters.
    if (!path || std::strlen(path) >= 1023)
        return false;
    return qm::CreateDirectoryTree(path, kMaxNewFolders);
}
