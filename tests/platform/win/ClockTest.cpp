#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/win/Clock.h"

namespace {

// Keeps reading the process clock until told to stop, as the relay's thread does.
class Reader {
public:
    Reader()
        : m_thread([this] {
              while (!m_stop.load()) {
                  qm::SteadyMs();
                  qm::WallSeconds();
              }
          }) {}
    ~Reader() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A clock that records any call made after its owner retired it. Its reads dwell a little so that
// a reader is caught inside the call while the clock is being replaced.
class ProbeClock : public qm::IClock {
public:
    int64_t SteadyMs() const override { return Read(); }
    int64_t WallMs() const override { return Read(); }

    mutable std::atomic<bool> entered{false};
    std::atomic<bool> retired{false};
    mutable std::atomic<int> lateCalls{0};
    mutable std::atomic<int> inside{0};

private:
    int64_t Read() const {
        ++inside;
        entered = true;
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        if (retired.load()) ++lateCalls;
        --inside;
        return 0;
    }
};

TEST(ClockSwap, NoReaderIsInsideAClockAfterItIsUninstalled) {
    Reader reader;
    int late = 0;
    for (int i = 0; i < 300; ++i) {
        ProbeClock probe;
        {
            qm::ScopedClock scoped(probe);
            // Uninstall only once the reader is inside a call through this clock.
            while (!probe.entered.load()) std::this_thread::yield();
        }
        probe.retired = true;
        // Let a reader caught inside finish before the probe goes away.
        while (probe.inside.load() != 0) std::this_thread::yield();
        late += probe.lateCalls.load();
    }
    EXPECT_EQ(late, 0);
}

TEST(ClockSwap, ManualClocksCanBeDestroyedRightAfterTheirScope) {
    Reader reader;
    for (int i = 0; i < 2000; ++i) {
        auto clock = std::make_unique<qm::ManualClock>(1000 + i);
        qm::ScopedClock scoped(*clock);
        clock->Advance(1);
        EXPECT_GE(qm::SteadyMs(), 1000 + i);
        // The scope ends first, then the clock is freed while the reader keeps going.
    }
}

} // namespace
