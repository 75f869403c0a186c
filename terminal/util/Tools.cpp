/*
 * Compares and converts doubles, trims and splits texts, turns date texts into seconds and cuts
 * paths apart. The double comparisons all rest on one equality test that looks at binary
 * exponents. SplitString and SplitStringPos share one separator scanner and differ in what their
 * callback does with each part; SplitRangeList builds on SplitString. The sole object kept between
 * calls is a C locale, created on first use, so no call order is needed.
 */
#include "terminal/util/Tools.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

#include "platform/win/Clock.h"
#include "platform/win/Directory.h"
#include "platform/win/ModulePath.h"

namespace {

// Takes the 11 exponent bits and removes the bias of 1023: 8.0 gives 3, zero and subnormals give
// -1023, infinity and NaN give 1024.
int ExponentOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7FF) - 1023;
}

// Wider than the trimming in TrimString, which strips spaces only.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Narrows the range [begin, end) without touching the text; an all-blank range ends up empty, with
// begin equal to end.
void TrimBlanks(const char* text, size_t& begin, size_t& end)
{
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

std::string TrimmedBlanks(const char* text, size_t begin, size_t end)
{
    TrimBlanks(text, begin, end);
    return std::string(text + begin, end - begin);
}

locale_t CLocale()
{
    // Initialized once even when several threads arrive together, and kept for the life of the
    // process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

// --- Numbers ---------------------------------------------------------------------------------

bool IsDoubleEqual(double a, double b)
{
    // Must come before the exponent test: two zeros differ by 0, whose exponent distance to them
    // is 0, and equal infinities subtract to NaN. Both pairs would fail below.
    if (a == b) return true;
    const int ed = ExponentOf(a - b);
    // The difference must lie at least 49 binary orders below both values. Next to 1.0 a gap of
    // 2^-49 counts as equal and one of 2^-48 does not. Nothing but zero equals zero.
    return ed - ExponentOf(b) < -48 && ed - ExponentOf(a) < -48;
}

// Nearly equal values are neither less nor greater, so code mixing these tests gets consistent
// answers. With a NaN all of them are false.
bool IsDoubleLess(double a, double b) { return !IsDoubleEqual(a, b) && a < b; }
bool IsDoubleGreater(double a, double b) { return !IsDoubleEqual(a, b) && a > b; }
bool IsDoubleGreaterEqual(double a, double b) { return IsDoubleEqual(a, b) || a > b; }
bool IsDoubleAtLeast(double a, double b) { return IsDoubleGreaterEqual(a, b); }
static_assert(1.7976931348623157e308 == DBL_MAX, "the no-value marker in Tools.h is DBL_MAX");

double CLocaleStrtod(const char* text, char** end)
{
    locale_t loc = CLocale();
    // Without the locale object the fallback follows the process locale, including its decimal
    // point. The text goes on unchecked, so it must not be null.
    if (loc) return strtod_l(text, end, loc);
    return std::strtod(text, end);
}

int CompareValueText(const char* a, const char* b)
{
    // Null gives -1 on either side, so swapping the arguments does not flip the sign; do not sort
    // lists holding nulls with this.
    if (!a || !b) return -1;
    char* ea = nullptr;
    char* eb = nullptr;
    const double da = CLocaleStrtod(a, &ea);
    const double db = CLocaleStrtod(b, &eb);
    // Numbers count only when both texts are consumed to the end: "10" against "9" gives 1, but
    // "10a" against "9" falls through to strcmp and gives -1. An empty text reads as 0.
    if (*ea == '\0' && *eb == '\0') return da > db ? 1 : (da < db ? -1 : 0);
    const long long ia = std::strtoll(a, &ea, 0);
    const long long ib = std::strtoll(b, &eb, 0);
    if (*ea == '\0' && *eb == '\0') return ia > ib ? 1 : (ia < ib ? -1 : 0);
    const int r = std::strcmp(a, b); // strcmp compares as unsigned char
    return r > 0 ? 1 : (r < 0 ? -1 : 0);
}

int CompareText(const char* a, const char* b)
{
    if (!a || !b) return -1;
    const int r = std::strcmp(a, b);
    return r > 0 ? 1 : (r < 0 ? -1 : 0);
}

std::string IntToString(int32_t n) { return std::to_string(n); }

std::string BinToHexString(double x)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &x, 8);
    char buf[17];
    // Each call writes two digits and a zero that the next call overwrites; the last zero lands in
    // buf[16]. On a little-endian machine 1.0 gives "000000000000f03f".
    for (int i = 0; i < 8; ++i) std::snprintf(buf + i * 2, 3, "%02x", bytes[i]);
    return std::string(buf, 16);
}

// Bytes are taken in memory order, so the text must come from a machine of the same byte order.
// Missing bytes stay 0. The length must not exceed the text, since no terminating zero is looked
// for.
double HexStringToBin8(const char* text, int length)
{
    unsigned char bytes[8] = {0};
    if (text) {
        int pos = 0;
        for (int i = 0; i < 8 && pos < length; ++i) {
            while (pos < length && text[pos] == ' ') ++pos;
            if (pos >= length) break;
            unsigned v = 0;
            int digits = 0;
            while (digits < 2 && pos + digits < length && std::isxdigit(static_cast<unsigned char>(text[pos + digits]))) {
                const char c = text[pos + digits];
                v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
                ++digits;
            }
            bytes[i] = static_cast<unsigned char>(v);
            // Steps two places however many digits were read: "4g" yields 0x04 and drops the g.
            pos += 2;
        }
    }
    double x;
    std::memcpy(&x, bytes, 8);
    return x;
}

// --- Texts -----------------------------------------------------------------------------------

void EscapeAmpersand(std::string& text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    text.swap(out);
}

void TrimString(std::string& text)
{
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) {
        text.clear();
        return;
    }
    const size_t e = text.find_last_not_of(' ');
    text = text.substr(b, e - b + 1);
}

void GetTrimmedRange(const char* text, int& offset, int& length)
{
    offset = 0;
    length = 0;
    if (!text) return;
    int b = 0;
    int e = static_cast<int>(std::strlen(text));
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (e == b) return;  // nothing but blanks: 0 and 0
    offset = b;
    length = e - b;
}

char* CopyTrimmed(char* buffer, int size, const char* text)
{
    // A null text leaves the buffer as it was, not even terminated.
    if (!buffer || !text || size <= 0) return buffer;
    int off, len;
    GetTrimmedRange(text, off, len);
    if (len > size - 1) len = size - 1;
    std::memcpy(buffer, text + off, static_cast<size_t>(len));
    buffer[len] = '\0';
    return buffer;
}

void StringToLower(std::string& text)
{
    // The cast matters for GBK bytes from 0x80 up: as negative char values they would be outside
    // what tolower accepts.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

namespace {

// Walks the separators of a text; calls part(begin, end) for each part, stops when it returns false.
// Returns false when stopped.
template <class F>
bool ScanParts(const char* text, char sep, char sep2, bool quotes, F part)
{
    const size_t n = std::strlen(text);
    // With a pair separator the scan stops one character early, so text[i + 1] is still a
    // character of the text. The test for n > 0 keeps the unsigned n - 1 from wrapping.
    const size_t scanEnd = sep2 ? (n > 0 ? n - 1 : 0) : n;
    size_t start = 0;
    size_t i = 0;
    while (i < scanEnd) {
        const char c = text[i];
        if (quotes && c == '"') {
            const char* q = std::strchr(text + i + 1, '"');
            // An unclosed quote ends the scan and the rest becomes the last part: a,"b,c split at
            // commas gives a and "b,c.
            if (!q) break;
            i = static_cast<size_t>(q - text) + 1;
            continue;
        }
        if (c == sep && (!sep2 || text[i + 1] == sep2)) {
            if (!part(start, i, true)) return false;
            i += sep2 ? 2 : 1;
            start = i;
            continue;
        }
        ++i;
    }
    // The rest is delivered even when empty, which is how a trailing separator yields an empty
    // last part. The flag tells whether a separator closed the part.
    return part(start, n, false);
}

} // namespace

void SplitString(std::vector<std::string>& out, const char* text, char sep, char sep2, bool trim,
                 bool quotes, bool stripQuotes)
{
    out.clear();
    if (!text) return;
    ScanParts(text, sep, sep2, quotes, [&](size_t b, size_t e, bool) {
        if (trim) TrimBlanks(text, b, e);
        // Trimming first exposes the quotes behind outer blanks; trimming again inside cleans what
        // they enclosed. The length test keeps a lone quote from serving as both ends.
        if (quotes && stripQuotes && e - b >= 2 && text[b] == '"' && text[e - 1] == '"') {
            ++b;
            --e;
            if (trim) TrimBlanks(text, b, e);
        }
        out.emplace_back(text + b, e - b);
        return true;
    });
    // A single empty part means there was no content, while ";" still gives two empty parts.
    if (out.size() == 1 && out[0].empty()) out.clear();
}

bool SplitStringPos(int* offsets, int* lengths, int& count, int capacity, const char* text,
                    char sep, char sep2, bool trim)
{
    count = 0;
    if (!text || !offsets || !lengths) return false;
    const bool ok = ScanParts(text, sep, sep2, false, [&](size_t b, size_t e, bool) {
        // Refusing the part before anything is written stops the scan and keeps count at the
        // entries that are filled.
        if (count >= capacity) return false;
        if (trim) TrimBlanks(text, b, e);
        offsets[count] = static_cast<int>(b);
        lengths[count] = static_cast<int>(e - b);
        ++count;
        return true;
    });
    if (ok && count == 1 && lengths[0] == 0) count = 0;
    return ok;
}

std::vector<std::pair<std::string, std::string>> SplitRangeList(const char* text)
{
    std::vector<std::pair<std::string, std::string>> result;
    if (!text) return result;
    std::vector<std::string> items;
    SplitString(items, text, ';');
    for (const std::string& item : items) {
        // Only the first dash divides: "1-2-3" gives "1" and "2-3". An item without a dash leaves
        // the second text empty.
        const size_t dash = item.find('-');
        std::string from, to;
        if (dash == std::string::npos) {
            from = TrimmedBlanks(item.c_str(), 0, item.size());
        } else {
            from = TrimmedBlanks(item.c_str(), 0, dash);
            to = TrimmedBlanks(item.c_str(), dash + 1, item.size());
        }
        // Drops what ";;" or a bare "-" produces, but keeps a range with one open side.
        if (from.empty() && to.empty()) continue;
        result.emplace_back(std::move(from), std::move(to));
    }
    return result;
}

void SplitKeyValue(const char* text, char sep, std::string& key, std::string& value)
{
    key.clear();
    value.clear();
    if (!text) return;
    const char* p = std::strchr(text, sep);
    const size_t n = std::strlen(text);
    // strchr finds the terminating zero when sep is 0, and the value would then start beyond the
    // end of the text; hence the second test.
    if (!p || sep == '\0') {
        key = TrimmedBlanks(text, 0, n);
        return;
    }
    const size_t at = static_cast<size_t>(p - text);
    key = TrimmedBlanks(text, 0, at);
    value = TrimmedBlanks(text, at + 1, n);
}

int ParseVersion4(const char* text, int length, int* v1, int* v2, int* v3, int* v4)
{
    if (!text) return 0;
    if (length <= 0) length = static_cast<int>(std::strlen(text));
    int* outs[4] = {v1, v2, v3, v4};
    int count = 0;
    int pos = 0;
    // Runs of separators collapse, so "1,,2" gives two numbers, not three.
    auto isSkip = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '.' || c == '\0'; };
    auto isEnd = [](char c) { return c == ',' || c == '.' || c == '\0'; };
    while (pos < length && count < 4) {
        while (pos < length && isSkip(text[pos])) ++pos;
        if (pos >= length) break;
        const int start = pos;
        while (pos < length && !isEnd(text[pos])) ++pos;
        int end = pos;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
        char num[32];
        // atoi needs a terminating zero, which a field inside a longer text lacks, so up to 31
        // characters are copied out.
        const int len = end - start < 31 ? end - start : 31;
        std::memcpy(num, text + start, static_cast<size_t>(len));
        num[len] = '\0';
        // A null target still counts its number. Targets past the returned count keep their old
        // values, so callers should preset them.
        if (outs[count]) *outs[count] = std::atoi(num);
        ++count;
    }
    return count;
}

namespace {

struct PinyinRange {
    unsigned from, to;
    char letter;
};

// One range per initial suffices because GB2312 orders its first-level characters by pinyin; i, u
// and v begin no syllable and have no row.
const PinyinRange kPinyin[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
    {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
    {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
    {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
    {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF0, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD188, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

} // namespace

std::string GetPinyinInitials(const char* text)
{
    std::string out;
    if (!text) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    size_t i = 0;
    while (i < n && out.size() < 255) {
        // Single bytes such as Latin letters and digits add nothing to the result.
        if (p[i] < 0xA0) {
            ++i;
            continue;
        }
        if (i + 1 >= n) break;
        // The lead byte is the high half: D6 D0 gives 0xD6D0, which lies in the last row and adds
        // 'z'. A code in no row adds nothing, yet both its bytes are consumed.
        const unsigned code = p[i] * 256u + p[i + 1];
        for (const PinyinRange& r : kPinyin) {
            if (code >= r.from && code <= r.to) {
                out += r.letter;
                break;
            }
        }
        i += 2;
    }
    return out;
}

int64_t DateTimeToTime64(const char* date, const char* time)
{
    if (!date && !time) return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (date && *date) {
        if (std::sscanf(date, "%04d%02d%02d", &year, &month, &day) != 3) return 0;
    } else {
        const time_t now = static_cast<time_t>(qm::WallSeconds());
        struct tm lt {};
        // Fills a local struct; plain localtime would share a static one between threads.
        if (!localtime_r(&now, &lt)) return 0;
        year = lt.tm_year + 1900;
        month = lt.tm_mon + 1;
        day = lt.tm_mday;
    }
    if (time && *time) {
        // The length test comes first so that time[5] is within the text. "9:30:00" has no colon
        // at index 2, is read as digits only and gives 0.
        const bool colons = std::strlen(time) >= 6 && time[2] == ':' && time[5] == ':';
        if (std::sscanf(time, colons ? "%02d:%02d:%02d" : "%02d%02d%02d", &hour, &minute, &second) != 3)
            return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return 0;
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = 0;
    t.tm_wday = -1; // mktime sets it on success; -1 is also a valid result
    const time_t r = mktime(&t);
    if (r == static_cast<time_t>(-1) && t.tm_wday == -1) return 0;
    return static_cast<int64_t>(r);
}

// --- Paths -----------------------------------------------------------------------------------

namespace {
// The later separator wins when both kinds occur: in a\b/c it is the slash. Null when there is
// none.
const char* LastSeparator(const char* path)
{
    const char* a = std::strrchr(path, '/');
    const char* b = std::strrchr(path, '\\');
    return a > b ? a : b;
}
} // namespace

bool GetFileNameOfPath(const char* path, char* buffer, int size)
{
    if (!path || !buffer || size <= 0) return false;
    const char* sep = LastSeparator(path);
    const char* name = sep ? sep + 1 : path;
    const size_t len = std::strlen(name);
    // The name needs room for its zero too; on failure the buffer is left untouched. A path ending
    // in a separator succeeds with an empty name.
    if (len >= static_cast<size_t>(size)) return false;
    std::memcpy(buffer, name, len + 1);
    return true;
}

std::string GetFileNameOfPathStr(const char* path)
{
    char buf[1024];
    return GetFileNameOfPath(path, buf, sizeof buf) ? std::string(buf) : std::string();
}

bool GetDirOfPath(const char* path, char* buffer, int size)
{
    if (!path || !buffer || size <= 0) return false;
    const char* sep = LastSeparator(path);
    // Counts the separator itself, so folder and file name joined give the path again: "a/b.txt"
    // gives "a/" and needs a size of 3.
    const size_t len = sep ? static_cast<size_t>(sep - path) + 1 : 0;
    if (len >= static_cast<size_t>(size)) return false;
    std::memcpy(buffer, path, len);
    buffer[len] = '\0';
    return true;
}

void GetModuleDir(char* buffer, int size)
{
    if (!buffer || size < 2) return;
    // Emptied first, so that each failure below leaves "".
    buffer[0] = '\0';
    char folder[4096];
    const long len = qm::ModuleFolder(folder, sizeof folder);
    // Two extra places hold the slash and the zero: a folder of 10 characters needs a size of 12.
    if (len < 0 || len + 2 > size) return;
    std::memcpy(buffer, folder, static_cast<size_t>(len));
    buffer[len] = '/';
    buffer[len + 1] = '\0';
}

std::string GetModuleDirStr()
{
    char buf[512];
    GetModuleDir(buf, sizeof buf);
    return buf;
}

bool CreateFolderPath(const char* path)
{
    if (!path || !*path) return false;
    // The copy supplies the terminating zero that a cut text would lack.
    const std::string cut(path, std::min<size_t>(std::strlen(path), 254));
    return qm::CreateDirectoryTree(cut.c_str(), 20);
}
