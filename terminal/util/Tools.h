// Stateless helpers shared by the whole terminal: tolerant double comparison, text splitting and
// trimming, exact text form of doubles, pinyin initials, date/time texts and version texts.
// Texts are narrow GBK strings. Every function may be called from any thread.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// --- Numbers ---------------------------------------------------------------------------------

// True when a and b are equal or differ by less than about 2^-48 relative to both.
bool IsDoubleEqual(double a, double b);
bool IsDoubleLess(double a, double b);
bool IsDoubleGreater(double a, double b);
bool IsDoubleGreaterEqual(double a, double b);
bool IsDoubleAtLeast(double a, double b);
// The "no value" marker of the platform records: +/- the largest finite double. Inline: the
// account stores test every amount on every quote; a value below 2^1023 is never the marker.
inline bool IsInvalidDouble(double x) {
    const double a = __builtin_fabs(x);
    return !(a < 0x1p1023) && IsDoubleEqual(a, 1.7976931348623157e308);
}
// a + b for amounts that may hold the "no value" marker: the largest double when either is
// one (or the sum leaves the finite range), else the sum. Every such sum goes through here,
// so that a missing term never turns into an infinity. Subtract with SaturatingAdd(a, -b).
inline double SaturatingAdd(double a, double b) {
    if (IsInvalidDouble(a) || IsInvalidDouble(b)) return 1.7976931348623157e308;
    const double s = a + b;
    return __builtin_isfinite(s) ? s : 1.7976931348623157e308;
}

// Compares two texts as decimal numbers, else as integers (0x.., 0..), else byte-wise: -1, 0, 1.
int CompareValueText(const char* a, const char* b);
// Byte-wise comparison as -1, 0 or 1; -1 when either is null.
int CompareText(const char* a, const char* b);
std::string IntToString(int32_t n);
// The 8 bytes of x in memory order as 16 lower-case hex digits; HexStringToBin8 reads them back.
std::string BinToHexString(double x);
double HexStringToBin8(const char* text, int length);

// strtod in the C locale, whatever the process locale is.
double CLocaleStrtod(const char* text, char** end);

// --- Texts -----------------------------------------------------------------------------------

// Every "&" becomes "&&" so that the text shows literally in a control label.
void EscapeAmpersand(std::string& text);
// Removes leading and trailing spaces (spaces only).
void TrimString(std::string& text);
// Offset and length of the text without leading and trailing spaces; 0 and 0 for null, empty
// or all-space text.
void GetTrimmedRange(const char* text, int& offset, int& length);
// Copies the text without leading and trailing spaces, cut to size - 1 characters.
char* CopyTrimmed(char* buffer, int size, const char* text);
void StringToLower(std::string& text);

// Splits at sep (or at the pair sep, sep2 when sep2 is not 0). With quotes, separators inside
// double quotes do not split; with stripQuotes a quoted part loses its quotes. An empty text
// gives no parts; "a;" gives "a" and "".
void SplitString(std::vector<std::string>& out, const char* text, char sep, char sep2 = 0,
                 bool trim = false, bool quotes = false, bool stripQuotes = false);
// As SplitString without quotes, recording offsets and lengths. False when the parts do not fit
// into capacity (count then holds the parts recorded) or the text is null.
bool SplitStringPos(int* offsets, int* lengths, int& count, int capacity, const char* text,
                    char sep, char sep2 = 0, bool trim = false);
// "0900 - 1130;1330-1500" gives (0900, 1130), (1330, 1500).
std::vector<std::pair<std::string, std::string>> SplitRangeList(const char* text);
// key = text before the first sep, value = text after it, both trimmed of blanks.
void SplitKeyValue(const char* text, char sep, std::string& key, std::string& value);
// Reads up to four numbers separated by blanks, commas or dots ("1,20,29,2"); returns the count.
// length 0 means up to the terminating zero.
int ParseVersion4(const char* text, int length, int* v1, int* v2, int* v3, int* v4);
// Pinyin initials of the GB2312 first-level characters of a GBK text ("中国" gives "zg").
std::string GetPinyinInitials(const char* text);
// Local time of "YYYYMMDD" and "HH:MM:SS" or "HHMMSS" (null or empty: today / midnight), without
// daylight saving. 0 for two null texts, an unreadable or out-of-range field, or a moment the
// C library cannot represent.
int64_t DateTimeToTime64(const char* date, const char* time);

// --- Paths -----------------------------------------------------------------------------------
// Separators are "/" and "\".

// The program file's folder with a trailing "/"; "" when it cannot be read or does not fit.
// Nothing when buffer is null or size is below 2.
void GetModuleDir(char* buffer, int size);
std::string GetModuleDirStr();
// Creates each missing folder of a path (cut to 254 characters, at most 20 folders).
bool CreateFolderPath(const char* path);

// The part after the last separator; false for null arguments or when it does not fit.
bool GetFileNameOfPath(const char* path, char* buffer, int size);
std::string GetFileNameOfPathStr(const char* path);
// The path up to and including its last separator; "" for a path without one. False for null
// arguments or when the folder part does not fit into size - 1 characters.
bool GetDirOfPath(const char* path, char* buffer, int size);
