// Pieces shared by the log writers: the local time of a line and appending to a file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qm_log {

struct LocalStamp {
    int year, month, day, hour, minute, second, millisecond;
};

// The local time of wallMs (milliseconds since 1970); all zero for a value of zero or less.
LocalStamp LocalStampOf(int64_t wallMs);

// Opens path for appending, creating the file for its owner only (0600) when missing and
// restricting an existing file of the user to 0600; no link is followed. -1 when that fails.
int OpenAppend(const char* path);

// Writes all of data; closes nothing.
bool WriteAll(int fd, const char* data, size_t len);

} // namespace qm_log
