/*
 * Converts settings text to 32-bit integers and colours, and integers back to decimal text;
 * malformed input still yields a number, never an error.
 */
#include "terminal/config/CfgValue.h"

#include <climits>

int32_t ParseIntText(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Holding v at 2^31 after each digit keeps v * 10 from overflowing on long input, yet
        // leaves room for "-2147483648".
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            v = static_cast<int64_t>(INT32_MAX) + 1;
        ++p;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        v = INT32_MAX;
    return static_cast<int32_t>(v);
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}
} // namespace

int32_t ParseColorText(const char* text) {
    if (!text)
        return 0;
    if (text[0] != '#')
        return ParseIntText(text);
    int parts[3] = {0, 0, 0};
    const char* p = text + 1;
    for (int i = 0; i < 3; ++i) {
        int hi = 0, lo = 0;
        if (*p) hi = HexDigit(*p++);
        if (*p) lo = HexDigit(*p++);
        // "#FF8000" gives 255 + 128 * 256 + 0 = 33023. Digits missing at the end count as 0, and
        // so do characters that are not hex digits.
        parts[i] = hi * 16 + lo;
    }
    return parts[0] + parts[1] * 256 + parts[2] * 65536;
}

std::string IntToText(int64_t v) {
    return std::to_string(v);
}
