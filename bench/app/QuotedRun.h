// What the benchmarks of the logged-in terminal share: the terminal started against a spawned
// front, logged in and left alone once the queries after the login are over.
#pragma once
#include <sys/types.h>

#include <string>

#include "tests/app/ProgramRun.h"

namespace qmbench {

struct QuotedSetup {
    bool twentyInFirstGroup = false;  // the first group made 20 long instead of the shipped groups
    std::string quoteRate = "2";      // rounds of quotes a second (the front's own default)
};

// Logs in to the main window and waits until the front has logged no query for 3 s; the error
// text, empty when it worked.
std::string LogInQuoted(ProgramRun& run, const QuotedSetup& setup);

// The instruments the front quotes to the terminal now, from its log.
size_t QuotedInstruments(const ProgramRun& run);

// User and system time of the process and all its threads, in seconds (-1 when unreadable).
double CpuSeconds(pid_t pid);

// The times the threads of the process now running gave up the processor to wait (their
// voluntary context switches): each is a wake-up later (-1 when unreadable).
long Wakeups(pid_t pid);

// Resident memory of the process by kind, in KiB, from /proc/<pid>/smaps: the main heap, the
// other anonymous mappings (thread arenas, large blocks, stacks, toolkit buffers) and the mapped
// files; all zero when unreadable.
struct Resident {
    long total = 0, heap = 0, anon = 0, file = 0;
};
Resident ResidentOf(pid_t pid);

} // namespace qmbench
