#include "platform/win/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace qm {
namespace {

class SystemClock : public IClock {
public:
    int64_t SteadyMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    int64_t WallMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

const SystemClock g_system;
std::atomic<const IClock*> g_clock{&g_system};

// Readers count themselves in one of two slots, picked by the epoch's parity, while they call
// through the installed clock. SetClock flips the epoch and waits for the slot it left to empty,
// twice, so every reader that could still hold the old clock has left before it returns and the
// caller may destroy that clock. One counter alone would also be safe, but a writer could wait
// forever while busy threads keep it above zero; with two slots new readers go to the other one.
// The cost per read is one increment and one decrement, cheap next to the clock call itself.
std::atomic<uint32_t> g_epoch{0};
std::atomic<uint32_t> g_readers[2] = {{0}, {0}};
std::mutex g_setMutex;

class ReadGuard {
public:
    ReadGuard() : m_slot(g_epoch.load() & 1u) { g_readers[m_slot].fetch_add(1); }
    ~ReadGuard() { g_readers[m_slot].fetch_sub(1); }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    uint32_t m_slot;
};

// What Clock() hands out: forwards each call to the installed clock under a ReadGuard.
class GuardedClock : public IClock {
public:
    int64_t SteadyMs() const override {
        ReadGuard guard;
        return g_clock.load()->SteadyMs();
    }
    int64_t WallMs() const override {
        ReadGuard guard;
        return g_clock.load()->WallMs();
    }
};

const GuardedClock g_guarded;

} // namespace

const IClock& Clock() { return g_guarded; }

bool ClockReplaced() { return g_clock.load() != &g_system; }

void SetClock(const IClock* clock) {
    std::lock_guard<std::mutex> lock(g_setMutex);
    g_clock.store(clock ? clock : &g_system);
    for (int phase = 0; phase < 2; ++phase) {
        uint32_t left = g_epoch.fetch_add(1) & 1u;
        while (g_readers[left].load() != 0) std::this_thread::yield();
    }
}

} // namespace qm
