// Re-entrant mutual-exclusion lock and its scoped holder.
#pragma once
#include <mutex>

class CCritSec {
public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    // The owning thread may lock again; each Lock needs its Unlock.
    void Lock() { m_cs.lock(); }
    void Unlock() { m_cs.unlock(); }
    // Locks when no other thread holds the lock; whether it did.
    bool TryLock() { return m_cs.try_lock(); }

private:
    std::recursive_mutex m_cs;
};

// Holds a CCritSec for the scope of the guard.
class CCritSecGuard {
public:
    explicit CCritSecGuard(CCritSec& cs) : m_cs(cs) { m_cs.Lock(); }
    ~CCritSecGuard() { m_cs.Unlock(); }
    CCritSecGuard(const CCritSecGuard&) = delete;
    CCritSecGuard& operator=(const CCritSecGuard&) = delete;

private:
    CCritSec& m_cs;
};
