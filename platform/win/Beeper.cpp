/*
 * Plays a tone through whichever beeper is installed, or just sleeps for the tone's length when
 * there is none.
 */
#include "platform/win/Beeper.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace qm {
namespace {
std::mutex g_lock;
BeepFunction g_beeper;
} // namespace

void SetBeeper(BeepFunction beeper) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_beeper = std::move(beeper);
}

void Beep(int32_t frequencyHz, int32_t durationMs) {
    BeepFunction beeper;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Called from a copy outside the lock, so a long tone does not hold up SetBeeper.
        beeper = g_beeper;
    }
    if (beeper) beeper(frequencyHz, durationMs);
    else std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

} // namespace qm
