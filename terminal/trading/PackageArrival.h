// Wakes the reader of a package cache when a writer appends to it, so that an idle reader
// sleeps instead of polling and still sees a new package at once.
//
// Signals live in a small fixed table indexed by the cache's address: no registration,
// nothing to free. Two caches that share a slot only wake each other's reader for nothing.
// A writer pays one atomic increment and one load while no reader sleeps.
#pragma once
#include <cstdint>
#include <functional>

class CPackageCache;

namespace PackageArrival {

// Writer side: call after a package has been appended to the cache.
void Notify(const CPackageCache* cache);

// Reader side: returns when the cache holds a package, when done() holds, when a writer
// notified, or after timeoutMs (negative: no bound). done() is asked once the reader is
// registered as sleeping, so whatever another thread sets before it calls Notify (a stop
// request, a timer's start) is never missed. Spins briefly before it sleeps. True when the
// cache is not empty; a null cache holds nothing and is woken by Notify(nullptr).
bool WaitForPackage(CPackageCache* cache, int32_t timeoutMs, const std::function<bool()>& done = nullptr);

}  // namespace PackageArrival
