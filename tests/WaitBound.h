// The bounds of waits for real programs, windows and fronts are given for an idle machine. On a
// loaded one each process gets its turn less often, so a wait multiplies its bound by the load
// factor as it starts: the processes ready to run (the one-minute load) per processor this process
// may run on (fewer than the machine's under taskset), from 1 to 4; and by 2 in the sanitizer builds. QM_WAIT_FACTOR, when set, is the load factor instead.
#pragma once
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/SanitizerSlowdown.h"

namespace qmtest {

inline double LoadFactor() {
    if (const char* set = std::getenv("QM_WAIT_FACTOR"); set && std::atof(set) >= 1) return std::atof(set);
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int mine = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const double processors = mine > 0 ? mine : std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(load / processors, 1.0, 4.0);
}

// The bound of a wait that starts now.
inline std::chrono::milliseconds Loaded(std::chrono::milliseconds bound) {
    const double sanitizer = kSanitizerSlowdown > 1 ? 2 : 1;
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(bound.count()) * LoadFactor() * sanitizer));
}
inline int LoadedMs(int ms) { return static_cast<int>(Loaded(std::chrono::milliseconds(ms)).count()); }

} // namespace qmtest
