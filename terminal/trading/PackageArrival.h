// Wakes the reader of a package cache when a writer appends to it, so that an idle reader
// sleeps instead of polling and still sees a new package at once.
//
// Signals live in a small fixed table indexed by the cache's address: no registration,
// nothing to free. Two caches that share a slot only wake each other's reader for nothing.
// A writer pays one atomic increment and one load while no reader sleeps.
#pragma once
#include <cstdint>

class CPackageCache;

namespace PackageArrival {

// Writer side: call after a package has been appended to the cache.
void Notify(const CPackageCache* cache);

// Reader side: returns when the cache holds a package, when a writer notified, or after
// timeoutMs at the latest. Spins briefly before it sleeps. True when the cache is not empty.
bool WaitForPackage(CPackageCache* cache, int32_t timeoutMs);

}  // namespace PackageArrival
