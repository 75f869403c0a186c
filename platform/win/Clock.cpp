#include "platform/win/Clock.h"

#include <chrono>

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

} // namespace

const IClock& Clock() { return *g_clock.load(std::memory_order_acquire); }

void SetClock(const IClock* clock) { g_clock.store(clock ? clock : &g_system, std::memory_order_release); }

} // namespace qm
