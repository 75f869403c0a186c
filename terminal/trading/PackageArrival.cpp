#include "terminal/trading/PackageArrival.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "terminal/util/PackageCache.h"

namespace PackageArrival {
namespace {

struct alignas(64) Slot {
    std::atomic<uint32_t> Seq{0};
    std::atomic<int32_t> Sleepers{0};
    std::mutex Mutex;
    std::condition_variable Cond;
};

constexpr int kSlots = 64;

Slot& SlotOf(const CPackageCache* cache) {
    static Slot slots[kSlots];
    const auto p = reinterpret_cast<uintptr_t>(cache);
    return slots[(p >> 6 ^ p >> 12) % kSlots];
}

// How long a reader keeps looking before it sleeps: a package that follows closely is
// taken without a wake-up.
constexpr auto kSpin = std::chrono::microseconds(30);

}  // namespace

void Notify(const CPackageCache* cache) {
    Slot& s = SlotOf(cache);
    // Pairs with the reader's Sleepers increment and Seq load (both sequentially consistent):
    // either the reader sees this increment, or this load sees the reader.
    s.Seq.fetch_add(1, std::memory_order_seq_cst);
    if (s.Sleepers.load(std::memory_order_seq_cst) > 0) {
        { std::lock_guard<std::mutex> lock(s.Mutex); }
        s.Cond.notify_all();
    }
}

bool WaitForPackage(CPackageCache* cache, int32_t timeoutMs, const std::function<bool()>& done) {
    auto hasPackage = [cache] { return cache && !cache->IsEmpty(); };
    if (hasPackage()) return true;

    if (cache) {
        const auto spinEnd = std::chrono::steady_clock::now() + kSpin;
        do {
            std::this_thread::yield();
            if (!cache->IsEmpty()) return true;
        } while (std::chrono::steady_clock::now() < spinEnd);
    }

    Slot& s = SlotOf(cache);
    s.Sleepers.fetch_add(1, std::memory_order_seq_cst);
    const uint32_t seen = s.Seq.load(std::memory_order_seq_cst);
    if (timeoutMs != 0 && !hasPackage() && !(done && done())) {
        std::unique_lock<std::mutex> lock(s.Mutex);
        const auto notified = [&] { return s.Seq.load(std::memory_order_seq_cst) != seen; };
        if (timeoutMs < 0)
            s.Cond.wait(lock, notified);
        else
            s.Cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), notified);
    }
    s.Sleepers.fetch_sub(1, std::memory_order_seq_cst);
    return hasPackage();
}

}  // namespace PackageArrival
