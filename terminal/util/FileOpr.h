// The process-wide log writer: each call appends one time-stamped line to a log file in the
// program's log folder (named files, daily files, scrambled daily files) or to the debug output.
// Every line is written to its file before the call returns; the files stay open between lines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "terminal/util/CritSec.h"
#include "terminal/util/LogSupport.h"

#define QM_PRINTF_LIKE(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

class CFileOpr {
public:
    static constexpr int kTextSize = 20480;  // formatted text: at most kTextSize - 1 characters
    static constexpr int kPathSize = 512;    // log file paths: at most kPathSize - 1 characters

    // The instance, created on first use and deleted at exit.
    static CFileOpr* GetInstance();
    virtual ~CFileOpr();

    // "<log folder>/log/<category>.log", lines "yyyy-mm-dd hh:mm:ss.mmm , text".
    bool FormatLog(const char* category, const char* format, ...) QM_PRINTF_LIKE(3, 4);
    // "<log folder>/<folder or "log">/<name>-yyyymmdd.log", lines "hh:mm:ss.mmm , text"; a folder
    // named as the log folder itself ("log_Quillmarsh", in any case) is the log folder.
    bool FormatDailyLog(const char* folder, const char* name, const char* format, ...) QM_PRINTF_LIKE(4, 5);
    // As FormatDailyLog; with scramble set, time stamp and text are scrambled, the line end is not.
    bool FormatDailyLogEx(bool scramble, const char* folder, const char* name, const char* format, ...)
        QM_PRINTF_LIKE(5, 6);
    // The text and CR LF to the debug output only; always true.
    bool FormatConsoleLog(const char* format, ...) QM_PRINTF_LIKE(2, 3);

private:
    CFileOpr() = default;
    CFileOpr(const CFileOpr&) = delete;
    CFileOpr& operator=(const CFileOpr&) = delete;

    // text (textLen characters) lies in a buffer with kHeadRoom free bytes before it and
    // two after it, where the time stamp and the line end are put.
    bool WriteLog_Internal(const char* folder, const char* name, char* text, int textLen, bool daily, bool scramble,
                           bool addEnding, bool toDebugger, bool toFile);

    CCritSec m_Lock;
    qm_log::OpenFiles m_Files;  // under m_Lock
};

// The program's folder without a trailing '/'; false when the program path cannot be read.
bool GetModulePathPrefix(char* buffer, size_t size);

// Creates every level of path that is missing (at most 20 new folders).
// False for a null path, one of 1023 characters or more, or when the folder is not there afterwards.
bool CreateDirectories(const char* path);
