// Text comparison of the record keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Compares two texts held in fixed fields of the given width: the text with fewer
// characters (counted after its leading blanks, up to its zero or the end of the field)
// comes first; texts of equal length compare their bytes as unsigned. Exactly -1, 0 or 1.
int CompareFixedString(const char* a, const char* b, int width);

namespace qm::keytext {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "key text words are read little-endian");

inline uint64_t Load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The high bit of each zero byte; bytes above the first zero may be marked wrongly, the lowest
// mark is exact.
inline uint64_t ZeroBytes(uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; }

template <size_t N>
inline int Length(const char* s) {
    for (size_t i = 0; i < N; i += 8)
        if (const uint64_t z = ZeroBytes(Load8(s + i))) return static_cast<int>(i + (__builtin_ctzll(z) >> 3));
    return static_cast<int>(N);
}

}  // namespace qm::keytext

// CompareFixedString over a key slot of N bytes (N a multiple of 8) in a fixed number of word
// steps: lengths found eight bytes at a time, then the first `length` bytes compared as
// big-endian words. Slots with a leading blank (never built by the key constructors) take the
// general form.
template <size_t N>
inline int CompareKeyText(const char (&a)[N], const char (&b)[N]) {
    static_assert(N % 8 == 0, "key slots are whole words");
    using namespace qm::keytext;
    if (a[0] == ' ' || b[0] == ' ') return CompareFixedString(a, b, static_cast<int>(N));
    const int la = Length<N>(a), lb = Length<N>(b);
    if (la != lb) return la < lb ? -1 : 1;
    for (int i = 0; i < la; i += 8) {
        uint64_t x = Load8(a + i), y = Load8(b + i);
        const int rest = la - i;
        if (rest < 8) {
            const uint64_t mask = (uint64_t(1) << (8 * rest)) - 1;
            x &= mask;
            y &= mask;
        }
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    return 0;
}
