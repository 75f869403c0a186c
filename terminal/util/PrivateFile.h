// Whole files that hold the user's data (settings, layouts, instrument groups): written for
// their owner only and replaced in one step, so a failed write leaves the old file as it was.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qm_file {

// Replaces path with what write puts into the stream: a temporary file beside it (mode 0600, no
// link followed) is written, flushed to disk and renamed over path. False when write or any step
// fails; path is then unchanged and the temporary file removed.
bool ReplacePrivateFile(const std::string& path, const std::function<bool(FILE*)>& write);
bool ReplacePrivateFile(const std::string& path, const std::string& data);

// Copies from over to as ReplacePrivateFile writes; false when from cannot be read.
bool CopyPrivateFile(const std::string& from, const std::string& to);

// Moves a file the program could not read out of the way of its next write: to "<path>.bad", or
// else the first free name of "<path>.bad1", "<path>.bad2", ...; a file already there is never
// replaced. The copy is made readable by its owner only. The copy's path; "" when the file stays
// where it is (errno says why).
std::string SetAsideFile(const std::string& path);

// A user's file that could not be read this session: the file, where its content is now ("" when
// it could not be moved and stays untouched) and the language key of what the program uses
// instead.
struct SetAsideNote {
    std::string file;
    std::string copy;
    std::string insteadKey;
};
// SetAsideFile, logged and noted for the message after the login; the copy's path or "".
std::string SetAsideUserFile(const std::string& path, const char* insteadKey);
// The notes made since the last call, oldest first.
std::vector<SetAsideNote> TakeSetAsideNotes();

} // namespace qm_file
