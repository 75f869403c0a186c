// Counts every allocation of the process through operator new, so that a benchmark can show
// how many happen on a road it times. Linking this library replaces the global operator new.
#pragma once
#include <cstdint>

// Allocations made so far by every thread.
int64_t AllocationsSoFar();
