// Finding and ending the running copies of a program.
#pragma once
#include <cstdint>
#include <vector>

// Ids of the processes of this user, other than this process, whose program file is exactly
// the given full path.
std::vector<int32_t> FindProcessesByPath(const char* path);

// Ends the processes of FindProcessesByPath: SIGTERM, then SIGKILL for those still running after
// termWaitMs (at most 3000 ms by default). False when none was found or any could not be ended.
bool KillProcessByName(const char* path, int termWaitMs = 3000);

// A running process has exactly the file-name part of path (after the last '/', '\\' or ':')
// as the file name of its program, compared case-sensitively.
bool IsProcessRunning(const char* path);
