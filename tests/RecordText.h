// Text into a fixed-width field of a record: cut to leave room for the terminating zero, the
// rest of the field zeroed.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace qmtest {

template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
    std::memset(dst, 0, N);
    std::memcpy(dst, s.data(), std::min(s.size(), N - 1));
}

}  // namespace qmtest
