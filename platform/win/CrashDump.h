// Stand-in for the unhandled-exception filter with MiniDumpWriteDump: a handler of the fatal
// signals writes a text backtrace of the faulting thread into "<dir>/Exception.dmp" (created
// anew, readable by the user only; no memory image, which would hold passwords), touches
// "<dir>/Exception.log", then the default handling of the signal follows.
#pragma once
#include <string>

namespace qm {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; dir is the program's
// directory with its trailing '/'.
void InstallCrashHandler(const std::string& dir);
// Puts the previous handlers back.
void RemoveCrashHandler();

} // namespace qm
