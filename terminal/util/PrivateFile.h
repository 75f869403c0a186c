// Whole files that hold the user's data (settings, layouts, instrument groups): written for
// their owner only and replaced in one step, so a failed write leaves the old file as it was.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace qm_file {

// Replaces path with what write puts into the stream: a temporary file beside it (mode 0600, no
// link followed) is written, flushed to disk and renamed over path. False when write or any step
// fails; path is then unchanged and the temporary file removed.
bool ReplacePrivateFile(const std::string& path, const std::function<bool(FILE*)>& write);
bool ReplacePrivateFile(const std::string& path, const std::string& data);

// Copies from over to as ReplacePrivateFile writes; false when from cannot be read.
bool CopyPrivateFile(const std::string& from, const std::string& to);

} // namespace qm_file
