// Fixed-width text fields of the records as the local order windows read and write them.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

namespace lofields {

// The text of a field up to its terminator or its end.
template <size_t N>
std::string Field(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

// Writes a text into a field, cut to leave room for the terminator, the rest zero.
template <size_t N>
void Put(char (&dst)[N], const std::string& src)
{
    std::memset(dst, 0, N);
    std::memcpy(dst, src.data(), std::min(src.size(), N - 1));
}

} // namespace lofields
