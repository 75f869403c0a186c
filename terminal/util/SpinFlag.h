// The process-wide 32-bit spin flag under which the utility singletons are created.
#pragma once
#include <cstdint>
#include <thread>

#include "platform/win/Interlocked.h"

// Takes the flag (0 -> 1), yielding while another thread holds it; releases it (-> 0) at scope end.
class CSpinFlagGuard {
public:
    explicit CSpinFlagGuard(volatile int32_t& flag) : m_flag(flag) {
        while (InterlockedCompareExchange(&m_flag, 1, 0) != 0)
            std::this_thread::yield();
    }
    ~CSpinFlagGuard() { InterlockedExchange(&m_flag, 0); }
    CSpinFlagGuard(const CSpinFlagGuard&) = delete;
    CSpinFlagGuard& operator=(const CSpinFlagGuard&) = delete;

private:
    volatile int32_t& m_flag;
};

// Returns the singleton held in instance, creating it under flag on first use.
template <class T, class Make>
T* GetSingletonUnderFlag(T*& instance, volatile int32_t& flag, Make make) {
    CSpinFlagGuard guard(flag);
    if (!instance)
        instance = make();
    return instance;
}
