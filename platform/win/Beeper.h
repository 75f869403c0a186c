// Stand-in for the system tone generator (Beep): a replaceable beeper. The program installs
// one that rings the display bell; tests install a recording fake.
#pragma once
#include <cstdint>
#include <functional>

namespace qm {

// Plays a tone of the frequency for the duration; the call returns when the tone is over.
using BeepFunction = std::function<void(int32_t frequencyHz, int32_t durationMs)>;
void SetBeeper(BeepFunction beeper);
void Beep(int32_t frequencyHz, int32_t durationMs);

} // namespace qm
