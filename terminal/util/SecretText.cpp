#include "terminal/util/SecretText.h"

#include <cstring>

bool SecretEquals(const std::string& a, const std::string& b) {
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

void WipeBytes(void* data, size_t size) {
    if (!data || size == 0) return;
    std::memset(data, 0, size);
    // Keeps the stores: the compiler must assume the bytes are read.
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

void WipeString(std::string& text) {
    // The whole capacity: a shorter value assigned earlier leaves older bytes behind.
    text.resize(text.capacity());
    WipeBytes(&text[0], text.size());
    text.clear();
}
