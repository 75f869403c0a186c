// Pieces shared by the log writers: the program's one log folder, the local time of a line and
// appending to a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qm_log {

struct LocalStamp {
    int year, month, day, hour, minute, second, millisecond;
};

// The local time of wallMs (milliseconds since 1970); all zero for a value of zero or less.
LocalStamp LocalStampOf(int64_t wallMs);

// Opens path for appending, creating the file for its owner only (0600) when missing and
// restricting an existing file of the user to 0600; no link is followed. -1 when that fails.
int OpenAppend(const char* path);

// The files a log writer appends to, kept open between its lines: a line costs a write and a
// check of the file instead of an open and a close. Not locked: each writer guards its own.
class OpenFiles {
public:
    OpenFiles() = default;
    ~OpenFiles();
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;
    // The descriptor of path for appending (OpenAppend's), owned here; -1 when it cannot be
    // opened. A kept file that no longer has that name (removed, renamed, replaced by another)
    // gives way to the file of the name, opened again, and one left readable by others is
    // restricted first, as a new open would.
    int Get(const char* path);
    // Closes what is kept (a writer whose write failed starts afresh).
    void Forget(const char* path);

private:
    struct Entry {
        std::string path;
        int fd;
    };
    static constexpr size_t kKept = 8;
    Entry m_files[kKept];
    size_t m_count = 0;
    size_t m_next = 0;  // the entry given up next when all are in use
};

// The module log's files are UTF-8 while the text given to it is GBK (GB18030): a line as the
// file holds it. A byte that starts no character becomes '?'.
std::string Gb18030ToUtf8(const char* text, size_t len);
// The GB18030 form of a UTF-8 string literal, made once per literal (its address is the key),
// for log formats written in UTF-8 in the source.
const char* GbkOfLiteral(const char* utf8);

// Writes all of data; closes nothing.
bool WriteAll(int fd, const char* data, size_t len);

// The folder every log of the program goes to: "<program folder>/log_<program file name without
// its extension>/", with the trailing '/'. False (out empty) when the program's path cannot be
// read or the folder does not fit in size bytes.
bool LogFolder(char* out, size_t size);

// The most the log folder (with its subfolders) keeps: beyond it its oldest files are removed.
constexpr int64_t kLogFolderCapBytes = 256LL * 1024 * 1024;
// The cap in force (kLogFolderCapBytes unless a test set another; 0 or less: the constant again).
int64_t LogFolderCap();
void SetLogFolderCap(int64_t bytes);
// Counts the bytes a writer appended to the file at path. A file in the log folder makes the
// folder be looked at: on the first count, when what it holds may pass the cap, and after every
// sixteenth of the cap appended since the last look (other processes write there too). A look
// that finds more than the cap removes files, oldest changed first, until an eighth of the cap is
// free. Thread-safe; the writers call it after their line is written.
void NoteLogBytes(const char* path, size_t bytes);
// Removes files below folder, oldest changed first (by name between equals), until they hold at
// most target bytes, when they hold more than cap; links are neither followed nor removed. The
// bytes left.
int64_t BoundFolder(const std::string& folder, int64_t cap, int64_t target);

// True when a folder name is the log folder's own name in any case ("log_Quillmarsh" for
// "log_quillmarsh/"), as opposed to a folder inside it.
bool IsLogFolderName(const char* folder, const char* logFolder);

// Moves what earlier runs logged outside the log folder into it: a folder beside the program whose
// name differs from the log folder's only in case, the daily-log folders and the named log files
// that used to lie beside the program. A file whose name the log folder already holds is appended
// to that file, so no line is lost. Returns the number of files and folders moved.
int GatherOldLogs();

} // namespace qm_log
