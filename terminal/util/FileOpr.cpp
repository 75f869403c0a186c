#include "terminal/util/FileOpr.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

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

CFileOpr* g_instance = nullptr;
volatile int32_t g_instanceFlag = 0;

struct InstanceDeleter {
    ~InstanceDeleter() { delete g_instance; }
} g_deleter;

// The buffer of one call: head room, the text, and two bytes for the line end.
struct LineBuffer {
    char bytes[kHeadRoom + CFileOpr::kTextSize + 2];
    char* Text() { return bytes + kHeadRoom; }
};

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
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[kFallbackMax];
    int len = std::snprintf(line, sizeof line, "%s %s: !FILE_ISVALID(fd) filename=%s\r\n", date8, time, path);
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
    return GetSingletonUnderFlag(g_instance, g_instanceFlag, [] { return new CFileOpr(); });
}

CFileOpr::~CFileOpr() {
    if (g_instance == this)
        g_instance = nullptr;
}

bool CFileOpr::FormatLog(const char* category, const char* format, ...) {
    LineBuffer buf;
    va_list args;
    va_start(args, format);
    const int len = FormatInto(buf, format, args);
    va_end(args);
    return WriteLog_Internal("log", category, buf.Text(), len, false, false, true, false, true);
}

bool CFileOpr::FormatDailyLog(const char* folder, const char* name, const char* format, ...) {
    LineBuffer buf;
    va_list args;
    va_start(args, format);
    const int len = FormatInto(buf, format, args);
    va_end(args);
    return WriteLog_Internal(folder, name, buf.Text(), len, true, false, true, false, true);
}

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

namespace {

// The three texts of one clock reading.
struct Stamp {
    char date8[16], dashed[16], time[16];
};

Stamp StampAt(int64_t wallMs) {
    const qm_log::LocalStamp t = qm_log::LocalStampOf(wallMs);
    Stamp s;
    std::snprintf(s.date8, sizeof s.date8, "%04d%02d%02d", t.year % 10000, t.month, t.day);
    std::snprintf(s.dashed, sizeof s.dashed, "%04d-%02d-%02d", t.year % 10000, t.month, t.day);
    std::snprintf(s.time, sizeof s.time, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
    return s;
}

Stamp StampNow() { return StampAt(qm::Clock().WallMs()); }

// The file of a log: every folder lies in the log folder, the log folder's own name means the
// log folder; with addEnding the ".log" or "-yyyymmdd.log" ending. False when the path would
// be cut (it would name another file).
bool LogFilePath(const char* folder, const char* name, bool daily, bool addEnding, const Stamp& st,
                 char (&path)[CFileOpr::kPathSize]) {
    char prog[CFileOpr::kPathSize - 1];
    const long progLen = qm::ModuleFolder(prog, sizeof prog);
    if (progLen < 0 || progLen + static_cast<long>(std::strlen(name)) + 32 >= CFileOpr::kPathSize)
        return false;
    char logFolder[CFileOpr::kPathSize];
    if (!qm_log::LogFolder(logFolder, sizeof logFolder))
        return false;
    const bool own = qm_log::IsLogFolderName(folder, logFolder);
    int n = std::snprintf(path, sizeof path, "%s%s%s%s", logFolder, own ? "" : folder, own ? "" : "/", name);
    if (n < 0 || n >= CFileOpr::kPathSize)
        return false;
    if (addEnding) {
        const size_t used = static_cast<size_t>(n);
        n = daily ? std::snprintf(path + used, sizeof path - used, "-%s.log", st.date8)
                  : std::snprintf(path + used, sizeof path - used, ".log");
        if (n < 0 || used + static_cast<size_t>(n) >= sizeof path)
            return false;
    }
    return true;
}

// Opens the file for appending, making its folder when it is missing; -1 when that fails.
int OpenLogFile(const char* path) {
    int fd = qm_log::OpenAppend(path);
    if (fd < 0) {
        char dir[CFileOpr::kPathSize];
        std::strcpy(dir, path);
        char* slash = std::strrchr(dir, '/');
        if (slash && slash != dir) {
            *slash = 0;
            if (CreateDirectories(dir))
                fd = qm_log::OpenAppend(path);
        }
    }
    return fd;
}

} // namespace

bool CFileOpr::WriteLog_Internal(const char* folder, const char* name, char* text, int textLen, bool daily,
                                 bool scramble, bool addEnding, bool toDebugger, bool toFile) {
    if (!name)
        return false;
    if (!folder || !*folder)
        folder = "log";

    const Stamp st = StampNow();
    char path[kPathSize];
    if (toFile && !LogFilePath(folder, name, daily, addEnding, st, path))
        return false;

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
    {
        CCritSecGuard guard(m_Lock);
        const int fd = OpenLogFile(path);
        if (fd >= 0) {
            char prefix[kHeadRoom];
            int plen = daily ? std::snprintf(prefix, sizeof prefix, "%s , ", st.time)
                             : std::snprintf(prefix, sizeof prefix, "%s %s , ", st.dashed, st.time);
            if (plen < 0)
                plen = 0;
            if (plen > kHeadRoom - 1)
                plen = kHeadRoom - 1;
            char* line = text - plen;
            std::memcpy(line, prefix, static_cast<size_t>(plen));
            if (scramble)
                ScrambleRange(line, text + textLen);
            text[textLen] = '\r';
            text[textLen + 1] = '\n';
            written = qm_log::WriteAll(fd, line, static_cast<size_t>(plen + textLen + 2));
            close(fd);
            text[textLen] = 0;
            if (!written)
                return false;
        }
    }
    if (!written)
        WriteFallbackLine(st.date8, st.time, path);
    return written;
}

bool CFileOpr::FormatLogLines(const char* category, const int64_t* wallMs, const char* const* texts, size_t count) {
    if (!category || !wallMs || !texts || count == 0)
        return false;
    const Stamp first = StampAt(wallMs[0]);
    char path[kPathSize];
    if (!LogFilePath("log", category, false, true, first, path))
        return false;
    std::string lines;
    for (size_t i = 0; i < count; ++i) {
        const Stamp st = i == 0 ? first : StampAt(wallMs[i]);
        char prefix[kHeadRoom];
        const int plen = std::snprintf(prefix, sizeof prefix, "%s %s , ", st.dashed, st.time);
        lines.append(prefix, static_cast<size_t>(std::max(0, std::min(plen, kHeadRoom - 1))));
        lines.append(texts[i] ? texts[i] : "", texts[i] ? strnlen(texts[i], kTextSize - 1) : 0);
        lines.append("\r\n", 2);
    }
    bool written = false;
    {
        CCritSecGuard guard(m_Lock);
        const int fd = OpenLogFile(path);
        if (fd >= 0) {
            written = qm_log::WriteAll(fd, lines.data(), lines.size());
            close(fd);
            if (!written)
                return false;
        }
    }
    if (!written)
        WriteFallbackLine(first.date8, first.time, path);
    return written;
}

bool GetModulePathPrefix(char* buffer, size_t size) {
    return buffer && size > 0 && qm::ModuleFolder(buffer, size) >= 0;
}

bool CreateDirectories(const char* path) {
    if (!path || std::strlen(path) >= 1023)
        return false;
    return qm::CreateDirectoryTree(path, kMaxNewFolders);
}
