// Ids handed out from a 32-bit counter that must never overflow.
#pragma once
#include <cstdint>

namespace qm {

// One above the counter. A counter at the largest 32-bit value stays there: the id is then the
// next one after the cursor that inUse(id) does not hold, so no spare id comes back in a session.
template <typename InUse>
int32_t NextId(int32_t& counter, int32_t& cursor, InUse inUse) {
    if (counter >= 0 && counter < INT32_MAX)
        return ++counter;
    do {
        cursor = cursor > 0 && cursor < INT32_MAX ? cursor + 1 : 1;
    } while (inUse(cursor));
    return cursor;
}

} // namespace qm
