#include "terminal/util/WriteLog.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win/Clock.h"
#include "platform/win/Directory.h"
#include "platform/win/NamedMutex.h"
#include "terminal/util/LogSupport.h"

namespace {

constexpr int kHeadRoom = 320;        // time stamp, category (cut at kCategoryMax) and level
constexpr size_t kCategoryMax = 255;
constexpr int kMutexWaitMs = 1000;
const char kMutexName[] = "Mutex_CWriteLog";

// Holds the named mutex for one call. After a time-out, or without a mutex, the work goes on
// unguarded. The mutex is opened once for the process; its threads take turns through a lock
// of their own first, since one handle does not keep out its own process.
class MutexScope {
public:
    MutexScope() : m_turn(Turn()) { m_held = Named().Wait(kMutexWaitMs); }
    ~MutexScope() {
        if (m_held)
            Named().Release();
    }
    MutexScope(const MutexScope&) = delete;
    MutexScope& operator=(const MutexScope&) = delete;

    // The files the writers append to, kept open; used only inside a scope.
    static qm_log::OpenFiles& Files() {
        static qm_log::OpenFiles* files = new qm_log::OpenFiles;  // outlives every writer
        return *files;
    }

private:
    static std::mutex& Turn() {
        static std::mutex* turn = new std::mutex;
        return *turn;
    }
    static qm::NamedMutex& Named() {
        static qm::NamedMutex* named = new qm::NamedMutex(kMutexName);
        return *named;
    }

    std::lock_guard<std::mutex> m_turn;
    bool m_held = false;
};

// Copies a + b into out; false (out empty) when it does not fit.
bool Join(char* out, size_t size, const char* a, const char* b) {
    const int n = std::snprintf(out, size, "%s%s", a, b);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace

CWriteLog::CWriteLog() { InitDefault(); }

CWriteLog::CWriteLog(int32_t mode, const char* name) {
    InitDefault();
    if (mode == 1)
        SetLogFile(name);
}

void CWriteLog::InitDefault() {
    m_Mode = 0;
    m_FilePath[0] = 0;
    m_FileFolder[0] = 0;
    m_Enabled = 1;
    m_HourlyFolder[0] = 0;

    if (!qm_log::LogFolder(m_HourlyFolder, sizeof m_HourlyFolder))
        m_HourlyFolder[0] = 0;  // write nothing
    CreateCurrentFile();
}

void CWriteLog::SetLogFile(const char* name) {
    if (!name)
        return;
    m_FilePath[0] = 0;
    m_FileFolder[0] = 0;
    const char* slash = std::strrchr(name, '/');
    char nameFolder[kPathSize] = "";
    if (slash) {
        const size_t len = static_cast<size_t>(slash - name) + 1;
        if (len < sizeof nameFolder) {
            std::memcpy(nameFolder, name, len);
            nameFolder[len] = 0;
        } else {
            name = "";  // too long: no file
        }
    }
    if (*name == '/') {
        if (!Join(m_FilePath, sizeof m_FilePath, "", name) || !Join(m_FileFolder, sizeof m_FileFolder, "", nameFolder))
            m_FilePath[0] = m_FileFolder[0] = 0;
    } else if (*name) {
        // Relative names lie in the log folder, beside the hourly files.
        if (!m_HourlyFolder[0] || !Join(m_FilePath, sizeof m_FilePath, m_HourlyFolder, name) ||
            !Join(m_FileFolder, sizeof m_FileFolder, m_HourlyFolder, nameFolder))
            m_FilePath[0] = m_FileFolder[0] = 0;
    }
    m_Mode = 1;
    CreateCurrentFile();
}

bool CWriteLog::CurrentFile(char* path, const char** folder) const {
    if (m_Mode == 1) {
        if (!m_FilePath[0])
            return false;
        std::strcpy(path, m_FilePath);
        *folder = m_FileFolder;
        return true;
    }
    if (m_Mode != 0 || m_Enabled != 1 || !m_HourlyFolder[0])
        return false;
    const qm_log::LocalStamp t = qm_log::LocalStampOf(qm::Clock().WallMs());
    const int n = std::snprintf(path, kPathSize, "%s%04d%02d%02d%02d.log", m_HourlyFolder, t.year % 10000, t.month,
                                t.day, t.hour);
    if (n < 0 || n >= kPathSize)
        return false;
    *folder = m_HourlyFolder;
    return true;
}

int CWriteLog::OpenLogFile(const char* path, const char* folder) {
    int fd = qm_log::OpenAppend(path);
    if (fd < 0 && folder && *folder && qm::CreateOneDirectory(folder))
        fd = qm_log::OpenAppend(path);
    return fd;
}

void CWriteLog::CreateCurrentFile() {
    MutexScope lock;
    char path[kPathSize];
    const char* folder = nullptr;
    if (!CurrentFile(path, &folder))
        return;
    const int fd = OpenLogFile(path, folder);
    if (fd >= 0)
        close(fd);
}

void CWriteLog::WriteLog(CWriteLog* log, const char* category, int32_t level, const char* format, ...) {
    if (!log)
        return;
    MutexScope lock;
    char buf[kHeadRoom + kTextSize + 2];
    char* text = buf + kHeadRoom;
    int len = 0;
    text[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        len = std::vsnprintf(text, kTextSize, format, args);
        va_end(args);
        if (len < 0)
            len = 0;
        if (len >= kTextSize)
            len = kTextSize - 1;
    }
    log->WriteLine_Internal(text, len, category, level);
}

void CWriteLog::WriteLine_Internal(char* text, int textLen, const char* category, int32_t level) {
    const qm_log::LocalStamp t = qm_log::LocalStampOf(qm::Clock().WallMs());
    char path[kPathSize];
    const char* folder = nullptr;
    if (!CurrentFile(path, &folder))
        return;

    char head[kHeadRoom];
    int n = std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03d : ", t.year % 10000, t.month, t.day,
                          t.hour, t.minute, t.second, t.millisecond);
    if (category)
        n += std::snprintf(head + n, sizeof head - n, "%.*s,", static_cast<int>(kCategoryMax), category);
    n += std::snprintf(head + n, sizeof head - n, "%02d,", level);
    if (n >= kHeadRoom)
        n = kHeadRoom - 1;

    // Called inside the scope of WriteLog.
    qm_log::OpenFiles& files = MutexScope::Files();
    int fd = files.Get(path);
    if (fd < 0 && folder && *folder && qm::CreateOneDirectory(folder))
        fd = files.Get(path);
    if (fd < 0)
        return;
    // The file is UTF-8; the text comes in GBK.
    std::string line(head, static_cast<size_t>(n));
    line += qm_log::Gb18030ToUtf8(text, static_cast<size_t>(textLen));
    line += "\r\n";
    if (!qm_log::WriteAll(fd, line.data(), line.size()))
        files.Forget(path);
    else
        qm_log::NoteLogBytes(path, line.size());
}
