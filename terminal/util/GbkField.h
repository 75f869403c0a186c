// GBK text into fixed character fields and buffers, never cut inside a double-byte character.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

// The number of leading bytes of text (up to its first NUL) that fit in max bytes without
// ending in the first half of a double-byte character.
inline size_t GbkFitLength(const std::string& text, size_t max) {
    size_t n = 0;
    while (n < text.size() && text[n] != '\0') {
        const size_t width = static_cast<unsigned char>(text[n]) >= 0x81 && n + 1 < text.size() ? 2 : 1;
        if (n + width > max) break;
        n += width;
    }
    return n;
}

// At most N-1 bytes of GBK text and a terminating zero.
template <size_t N>
void PutGbk(char (&field)[N], const std::string& text) {
    const size_t n = GbkFitLength(text, N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}
