// One setting: its value, whether it was changed in memory, and where it came from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

enum CfgOrigin : int32_t {
    CFG_ORIGIN_NONE = 0,   // cleared
    CFG_ORIGIN_SYSTEM = 1, // built-in default or "syscfg.xml"
    CFG_ORIGIN_USER = 2,   // "usercfg.xml" or blanked by a key-conflict pass
};

template <typename T>
struct CfgValue {
    T value;
    bool modified;
    int32_t origin;

    // A value the user file must carry.
    bool NeedSave() const { return modified || origin == CFG_ORIGIN_USER; }
    // Changes the value in memory; marks it modified when it differs.
    void Set(T v) {
        if (value != v) {
            value = v;
            modified = true;
        }
    }
};

using CfgInt = CfgValue<int32_t>;
using CfgBool = CfgValue<bool>;
using CfgChar = CfgValue<char>;

// Copies a text into a fixed buffer of n bytes, cut to n-1 and terminated.
inline void CopyFixedText(char* dst, size_t n, const char* src) {
    std::memset(dst, 0, n);
    if (src && n > 0)
        std::memcpy(dst, src, strnlen(src, n - 1));
}

// A text setting of N bytes, N-1 used, always terminated.
template <size_t N>
struct CfgText {
    char value[N];
    bool modified;
    int32_t origin;

    bool NeedSave() const { return modified || origin == CFG_ORIGIN_USER; }
    // Copies the text, cut to N-1 bytes.
    void Assign(const char* text) { CopyFixedText(value, N, text); }
    void Set(const char* text) {
        char old[N];
        std::memcpy(old, value, N);
        Assign(text);
        if (std::strcmp(old, value) != 0)
            modified = true;
    }
    bool Empty() const { return value[0] == 0; }
};

using CfgText32 = CfgText<32>;
using CfgText20 = CfgText<20>;

template <typename T>
inline CfgValue<T> MakeCfg(T v) {
    CfgValue<T> c;
    c.value = v;
    c.modified = false;
    c.origin = CFG_ORIGIN_SYSTEM;
    return c;
}

template <size_t N>
inline void InitCfgText(CfgText<N>& t, const char* text) {
    t.Assign(text);
    t.modified = false;
    t.origin = CFG_ORIGIN_SYSTEM;
}


// Decimal reading of the leading digits: blanks and a sign allowed, no digits give 0.
// Values beyond 32 bits are held at the nearest end.
int32_t ParseIntText(const char* text);
// A colour as 0x00BBGGRR: "#RRGGBB" or a decimal number.
int32_t ParseColorText(const char* text);
// Decimal text of a number in the C locale.
std::string IntToText(int64_t v);
