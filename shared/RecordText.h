// Copying texts into the fixed, zero-terminated slots of the platform records.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace qm {

// Copies at most maxChars characters of src (which may lack its terminating zero within
// srcWidth bytes) into the slot; the rest of the slot becomes zero. Null src: empty slot.
inline void CopyTextInto(char* dst, size_t dstWidth, const char* src, size_t srcWidth, size_t maxChars,
                         bool trimmed) {
    std::memset(dst, 0, dstWidth);
    if (!src || dstWidth == 0) return;
    size_t begin = 0;
    size_t end = strnlen(src, srcWidth);
    if (trimmed) {
        while (begin < end && src[begin] == ' ') ++begin;
        while (end > begin && src[end - 1] == ' ') --end;
    }
    size_t n = end - begin;
    if (maxChars > dstWidth - 1) maxChars = dstWidth - 1;
    if (n > maxChars) n = maxChars;
    std::memcpy(dst, src + begin, n);
}

// At most N-1 (or maxChars) characters.
template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M], size_t maxChars = N - 1) {
    CopyTextInto(dst, N, src, M, maxChars, false);
}
// From a zero-terminated text of any length.
template <size_t N>
void CopyTextFrom(char (&dst)[N], const char* src, size_t maxChars = N - 1) {
    CopyTextInto(dst, N, src, src ? std::strlen(src) : 0, maxChars, false);
}

// The same without leading and trailing spaces.
template <size_t N, size_t M>
void CopyTextTrimmed(char (&dst)[N], const char (&src)[M], size_t maxChars = N - 1) {
    CopyTextInto(dst, N, src, M, maxChars, true);
}
template <size_t N>
void CopyTextTrimmedFrom(char (&dst)[N], const char* src, size_t maxChars = N - 1) {
    CopyTextInto(dst, N, src, src ? std::strlen(src) : 0, maxChars, true);
}

// A text slot of a record as a zero-terminated text: the slot's bytes up to its first zero, or
// all of them when it has none. Every text taken from a record of the front goes through this
// before it is formatted, compared or copied.
template <size_t N>
class SlotText {
public:
    explicit SlotText(const char (&src)[N]) : m_len(strnlen(src, N)) {
        std::memcpy(m_text, src, m_len);
        m_text[m_len] = 0;
    }
    const char* c_str() const { return m_text; }
    size_t size() const { return m_len; }
    std::string str() const { return std::string(m_text, m_len); }

private:
    size_t m_len;
    char m_text[N + 1];
};

template <size_t N>
SlotText<N> Slot(const char (&src)[N]) {
    return SlotText<N>(src);
}
template <size_t N>
std::string SlotString(const char (&src)[N]) {
    return std::string(src, strnlen(src, N));
}

}  // namespace qm
