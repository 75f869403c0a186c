// The module log writer: an object writes one file per hour into the log folder "log_<program>/"
// beside the program, or one named file (a relative name lies in the log folder). Texts are
// given in GBK and written in UTF-8. Lines of all objects of all processes of the user are
// serialised by the named mutex "Mutex_CWriteLog".
#pragma once
#include <cstdint>

#include "terminal/util/FileOpr.h"  // QM_PRINTF_LIKE

class CWriteLog {
public:
    static constexpr int kPathSize = 260;    // paths: at most kPathSize - 1 characters
    static constexpr int kTextSize = 20480;  // formatted text: at most kTextSize - 1 characters

    // Hourly files.
    CWriteLog();
    // Mode 1: the named file `name` (relative names are in the log folder); any other mode: hourly files.
    CWriteLog(int32_t mode, const char* name);

    // Set-up for hourly files; creates the file of the current hour.
    void InitDefault();
    // Switches to the named file and creates it; a null name changes nothing.
    void SetLogFile(const char* name);

    // Appends "yyyy-mm-dd hh:mm:ss.mmm : [category,]LL,text" and CR LF, text turned from GBK
    // into UTF-8. A null log writes nothing.
    static void WriteLog(CWriteLog* log, const char* category, int32_t level, const char* format, ...)
        QM_PRINTF_LIKE(4, 5);

private:
    // text (textLen characters) lies in a buffer with kHeadRoom free bytes before it and two after it.
    void WriteLine_Internal(char* text, int textLen, const char* category, int32_t level);
    // The file a line goes to now and its folder; false when nothing is to be written.
    bool CurrentFile(char* path, const char** folder) const;
    // Opens the file for appending, creating it and then its one folder when needed; -1 on failure.
    static int OpenLogFile(const char* path, const char* folder);
    void CreateCurrentFile();

    int32_t m_Mode;
    char m_FilePath[kPathSize];
    char m_FileFolder[kPathSize];
    int32_t m_Enabled;
    char m_HourlyFolder[kPathSize];
};

