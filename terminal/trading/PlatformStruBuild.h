// Helpers shared by the record builders and keys of the PlatformStru files.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "shared/RecordFill.h"
#include "shared/RecordText.h"
#include "terminal/trading/PlatformStru_KeyText.h"

namespace qm::stru {

// A text slot as a zero-terminated string, whether or not the slot holds its zero.
template <size_t N>
std::string Txt(const char (&slot)[N]) {
    return std::string(slot, strnlen(slot, N));
}

// Flags are logged as their character codes.
inline int Code(char c) { return static_cast<int>(c); }

inline std::string FormatBuffer(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string FormatBuffer(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

inline int CompareBytes(char a, char b) {
    return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
}

inline int CompareInts(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Text of a key slot: trimmed, cut to the slot width less one.
template <size_t N, size_t M>
void KeyText(char (&dst)[N], const char (&src)[M]) {
    qm::CopyTextTrimmed(dst, src);
}

template <size_t N>
int CompareSlot(const char (&a)[N], const char (&b)[N]) {
    return CompareKeyText(a, b);
}

}  // namespace qm::stru
