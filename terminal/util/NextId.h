// Ids handed out from a 32-bit counter that must never overflow.
#pragma once
#include <cstdint>

namespace qm {

// One above the counter. A counter at the limit (the largest 32-bit value unless a file keeps
// less) stays there: the id is then the next one after the cursor, never above the limit, that
// inUse(id) does not hold, so no spare id comes back in a session.
template <typename InUse>
int32_t NextId(int32_t& counter, int32_t& cursor, InUse inUse, int32_t limit = INT32_MAX) {
    if (counter >= 0 && counter < limit)
        return ++counter;
    do {
        cursor = cursor > 0 && cursor < limit ? cursor + 1 : 1;
    } while (inUse(cursor));
    return cursor;
}

} // namespace qm
