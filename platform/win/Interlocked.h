// Stand-in for the Win32 interlocked operations on 32-bit values.
// Every operation is sequentially consistent, as on Windows.
#pragma once
#include <cstdint>

// Adds 1; returns the new value.
inline int32_t InterlockedIncrement(volatile int32_t* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

// Subtracts 1; returns the new value.
inline int32_t InterlockedDecrement(volatile int32_t* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

// Adds value; returns the old value.
inline int32_t InterlockedExchangeAdd(volatile int32_t* target, int32_t value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

// Stores value; returns the old value.
inline int32_t InterlockedExchange(volatile int32_t* target, int32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

// Stores exchange when *target equals comparand; returns the old value either way.
inline int32_t InterlockedCompareExchange(volatile int32_t* target, int32_t exchange, int32_t comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
