// Stand-in for CreateDirectory: one folder level, and every level of a path.
#pragma once

namespace qm {

// True when path names an existing folder.
bool DirectoryExists(const char* path);

// Creates one folder (its parent must exist). True when the folder exists afterwards.
bool CreateOneDirectory(const char* path);

// Creates each missing level of path in turn, at most maxCreate of them.
// True when the whole path is a folder afterwards.
bool CreateDirectoryTree(const char* path, int maxCreate);

} // namespace qm
