// Filling the platform records: all zero, and the no-value markers.
#pragma once
#include <cstring>

#include "shared/SharedRecords.h"

namespace qm::stru {

template <class T>
void ZeroFill(T& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

template <class... D>
void SetUnset(D&... d) {
    ((d = UNSET_DOUBLE), ...);
}

template <class... I>
void SetUnsetInt(I&... i) {
    ((i = UNSET_INT), ...);
}

} // namespace qm::stru
