// Stand-in for CreateDirectory: one folder level, and every level of a path.
#pragma once

namespace qm {

// True when path names an existing folder.
bool DirectoryExists(const char* path);

// Creates one folder (its parent must exist), for its owner only (0700): the program's
// folders hold logs and account data. True when the folder exists afterwards.
bool CreateOneDirectory(const char* path);

// Creates each missing level of path in turn (0700), at most maxCreate of them.
// True when the whole path is a folder afterwards.
bool CreateDirectoryTree(const char* path, int maxCreate);

} // namespace qm
