// Stand-in for CreateProcess of a plug-in: the program is started with an argument list, never
// through a shell, with this process's environment and working folder; every child started
// here is reaped when it ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Starts the program at path with argv {path, arguments...}; empty arguments are left out.
// The child's process id, or -1 when it could not be started (nothing is left behind).
int32_t LaunchProcess(const std::string& path, const std::vector<std::string>& arguments);

} // namespace qm
