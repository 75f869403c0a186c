// A queue endpoint of a test that keeps every message it receives (a terminal or a report
// sink played by the test process).
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/PeerWindows.h"
#include "tests/WaitBound.h"

// A queue endpoint of the test that keeps what it received.
class Collector {
public:
    Collector()
        : m_endpoint([this](const qm::PeerMessage& m) {
              std::lock_guard<std::mutex> g(m_lock);
              m_got.push_back(m);
              m_cond.notify_all();
              return static_cast<int64_t>(m_got.size());
          },
                     qm::PeerQueue{}) {}
    int32_t Handle() const { return m_endpoint.Handle(); }
    // Waits until n messages came (ms times the load factor).
    bool WaitFor(size_t n, int ms = 10000) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cond.wait_for(g, qmtest::Loaded(std::chrono::milliseconds(ms)), [&] { return m_got.size() >= n; });
    }
    std::vector<qm::PeerMessage> Got() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_got;
    }
    // The text of the first report (0x0FF1), waiting at most ms times the load factor.
    std::string Report(int ms = 20000) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto bound = qmtest::Loaded(std::chrono::milliseconds(ms));
        while (std::chrono::steady_clock::now() - t0 < bound) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                for (const qm::PeerMessage& m : m_got)
                    if (m.dwData == 0x0FF1) return m.data;
            }
            std::unique_lock<std::mutex> g(m_lock);
            m_cond.wait_for(g, std::chrono::milliseconds(50));
        }
        return std::string();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<qm::PeerMessage> m_got;
    qm::PeerWindow m_endpoint;
};

