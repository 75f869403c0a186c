// Stand-in for GetTickCount / time(): one process-wide clock that tests can replace.
#pragma once
#include <atomic>
#include <cstdint>

namespace qm {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds of a monotonic clock; never goes back.
    virtual int64_t SteadyMs() const = 0;
    // Milliseconds since 1970-01-01 UTC; may be set back.
    virtual int64_t WallMs() const = 0;
};

// The clock every timed rule reads. Defaults to the system clocks. Each call is forwarded to the
// clock installed at that moment.
const IClock& Clock();
// Replaces the clock (tests); nullptr restores the system clock. The caller keeps ownership.
// On return no thread is still inside a call through the clock it replaced, so that one may be
// destroyed at once.
void SetClock(const IClock* clock);

// Whether a clock other than the system's is installed: waits that must follow a clock moved by
// hand look at it in short real-time steps, others sleep until their time is due.
bool ClockReplaced();

inline int64_t SteadyMs() { return Clock().SteadyMs(); }
inline int64_t WallSeconds() { return Clock().WallMs() / 1000; }

// A clock that moves only when told to.
class ManualClock : public IClock {
public:
    explicit ManualClock(int64_t steadyMs = 1000000, int64_t wallMs = 1767225600000LL)
        : m_steady(steadyMs), m_wall(wallMs) {}
    int64_t SteadyMs() const override { return m_steady.load(std::memory_order_acquire); }
    int64_t WallMs() const override { return m_wall.load(std::memory_order_acquire); }
    void Advance(int64_t ms) { m_steady += ms; m_wall += ms; }
    void SetWallMs(int64_t ms) { m_wall = ms; }

private:
    std::atomic<int64_t> m_steady;
    std::atomic<int64_t> m_wall;
};

// Installs a clock for one scope.
class ScopedClock {
public:
    explicit ScopedClock(const IClock& c) { SetClock(&c); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace qm

// GetTickCount: milliseconds of the steady clock, wrapping at 2^32.
inline uint32_t GetTickCount() { return static_cast<uint32_t>(qm::SteadyMs()); }
