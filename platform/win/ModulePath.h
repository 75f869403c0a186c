// Stand-in for GetModuleFileName: the running program's file and folder.
#pragma once
#include <cstddef>

namespace qm {

// Copies the program file's full path (/proc/self/exe) into buf; returns its length,
// 0 when it cannot be read or does not fit with its terminating zero.
size_t ModuleFilePath(char* buf, size_t size);

// Copies the program's folder, without a trailing '/', into buf; returns its length
// (0 also for a program in "/"), or -1 when the path cannot be read or does not fit.
long ModuleFolder(char* buf, size_t size);

// Tests: act as if the program file were `path` (null or "" restores the real one).
void SetModuleFilePathOverride(const char* path);

} // namespace qm
