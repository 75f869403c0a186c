/*
 * Turns numbers and prices into text, rounds and clamps prices, and takes apart combination ids
 * and product list lines. Number texts are printed in the C locale, so the decimal point is a '.'
 * whatever locale the program runs in; the trimming of zeros and the counting of decimals search
 * for exactly that character. Tick-based formats first count the tick's own decimals and then
 * print the price with a number derived from them. Apart from the cached locale objects nothing is
 * kept between calls; parsed results go into the caller's strings or entry.
 */
#include "terminal/config/PriceHelpers.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "terminal/util/Tools.h"

namespace {

// As a signed number this is -17891602, so that value and -1 can't be shown as numbers by
// Int2String.
const int32_t kUnsetInt = static_cast<int32_t>(0xFEEEFEEEu);
const double kEpsilon = 0.0000000009;

// printf in the C locale into a buffer of the given size (the text is cut to size - 1).
std::string FormatC(size_t size, const char* format, ...) {
    // Created at the first call and kept for the life of the process. uselocale switches the
    // calling thread only, so other threads keep their locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    locale_t old = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
    std::vector<char> buf(size);
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf.data(), size, format, ap);
    va_end(ap);
    // Must run before any return, or the thread would go on formatting in the C locale.
    if (cLocale)
        uselocale(old);
    if (n < 0)
        return std::string();
    return std::string(buf.data());
}

// Large enough for "%f" of any double.
const size_t kNumberBuf = 512;

void StripTrailingZeros(std::string& text) {
    // Without this test the zeros of a whole number would go too: "100" would become "1".
    if (text.find('.') == std::string::npos)
        return;
    // Zeros go first, then a bare point: "0.500000" becomes "0.5", while "5.000000" becomes "5."
    // and then "5".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

// Decimals of a number's text without its trailing zeros.
int DecimalsOf(std::string text) {
    StripTrailingZeros(text);
    size_t dot = text.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

} // namespace

std::string Int2String(int32_t value) {
    if (value == -1 || value == kUnsetInt)
        return "-";
    return FormatC(32, "%d", value);
}

std::string Double2String(double value) {
    if (IsInvalidDouble(value))
        return "-";
    std::string text = FormatC(kNumberBuf, "%f", value);
    StripTrailingZeros(text);
    return text;
}

// Ten decimals let it see ticks that "%f" rounds away: 0.00000025 gives 8 here, but 0 from
// GetDecimalDigits.
int GetTickPrecision(double value) { return DecimalsOf(FormatC(kNumberBuf, "%.10f", value)); }

int GetDecimalDigits(double value) { return DecimalsOf(FormatC(kNumberBuf, "%f", value)); }

std::string Price2String(double price, double tick) {
    if (IsInvalidDouble(price) || IsInvalidDouble(tick))
        return "-";
    // Tick 0.005 has 3 decimals and gives 4; tick 1 has none, and the resulting 1 is raised to 2.
    int decimals = std::max(2, GetDecimalDigits(tick) + 1);
    return FormatC(kNumberBuf, "%.*f", decimals, price);
}

std::string FormatPriceByTick(double price, double tick) {
    if (IsInvalidDouble(price) || IsInvalidDouble(tick))
        return "-";
    return FormatC(kNumberBuf, "%.*f", GetTickPrecision(tick), price);
}

void FormatPriceByDecimals(std::string& out, double price, int decimals) {
    if (IsInvalidDouble(price) || !std::isfinite(price)) {
        out.assign(1, '-');
        return;
    }
    // FormatC allocates a vector for each call; printing into a stack buffer avoids that, so the
    // locale switch is repeated here.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    locale_t old = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
    char buf[352];  // the largest finite double with 20 decimals fits
    int n = std::snprintf(buf, sizeof buf, "%.*f", std::min(std::max(decimals, 0), 20), price);
    if (cLocale) uselocale(old);
    // snprintf returns the length the full text would need, so it is capped at what the buffer
    // holds; an error gives an empty text.
    out.assign(buf, n > 0 ? std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1) : 0);
}

std::string FormatThousands(double value, int decimals) {
    const size_t kBuf = 256; // 255 characters
    std::string text;
    if (decimals == -1) {
        text = FormatC(kBuf, "%f", value);
        StripTrailingZeros(text);
    } else if (decimals <= -2) {
        text = FormatC(kBuf, "%.2f", value);
    } else {
        text = FormatC(kBuf, "%.*f", decimals, value);
    }
    // A small negative value can round to zero and keep its sign: -0.001 with two decimals prints
    // as "-0.00".
    if (text == "-0")
        text = "0";
    else if (text == "-0.00")
        text = "0.00";

    size_t point = text.find('.');
    if (point == std::string::npos)
        point = text.size();
    // Works from the point leftwards: "1234567.5" becomes "1234,567.5", then "1,234,567.5". The
    // digit test stops "-123" from turning into "-,123". No comma is added once the text has 246
    // characters.
    while (point > 3 && text.size() < 246) {
        size_t at = point - 3;
        if (!std::isdigit(static_cast<unsigned char>(text[at - 1])))
            break;
        text.insert(at, 1, ',');
        point = at;
    }
    return text;
}

bool RoundPriceToTick(double tick, double& price) {
    // The negated comparison also rejects a NaN tick, which "tick < 0.000001" would let through.
    if (!(tick >= 0.000001) || !std::isfinite(price) || IsInvalidDouble(price))
        return false;
    // Adds half a tick away from zero and cuts to whole ticks. Price 3.3 with tick 0.2: (3.3 + 0.1
    // + kEpsilon) / 0.2 is just above 17, giving 3.4. Without kEpsilon, binary error could put an
    // exact half just below 17 and cut it to 16.
    double n = price > 0 ? std::trunc((price + tick / 2 + kEpsilon) / tick)
                         : std::trunc((price - tick / 2 - kEpsilon) / tick);
    double result = n * tick;
    if (result == 0)
        result = 0; // no minus zero: it prints as "-0.00"
    // The product can overflow for huge prices; the caller's price is then still untouched.
    if (!std::isfinite(result))
        return false;
    double old = price;
    price = result;
    // The rounded value has been stored either way; a difference below kEpsilon is only reported
    // as no change.
    return std::fabs(result - old) >= kEpsilon;
}

double LimitPriceToBand(double price, double upperLimit, double lowerLimit) {
    if (IsInvalidDouble(price))
        return 0;
    // Only both limits at 0 mean "no band"; a single 0 is a real bound, as with lower 0 and upper
    // 110.
    if ((upperLimit == 0 && lowerLimit == 0) || IsInvalidDouble(upperLimit) || IsInvalidDouble(lowerLimit))
        return price;
    if (price > upperLimit)
        return upperLimit;
    if (price < lowerLimit)
        return lowerLimit;
    return price;
}

bool IsCombInstrumentID(const std::string& id) {
    // The '&' counts only after the first blank, so "a&b" is a plain id.
    size_t blank = id.find(' ');
    return blank != std::string::npos && id.find('&', blank + 1) != std::string::npos;
}

bool SplitCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2) {
    if (!IsCombInstrumentID(id))
        return false;
    // Both searches succeed because the id passed the check above. In "SP c2501&c2505" the blank
    // is at 2 and the '&' at 8, so leg1 is the 5 characters from 3.
    size_t blank = id.find(' ');
    size_t amp = id.find('&', blank + 1);
    leg1 = id.substr(blank + 1, amp - blank - 1);
    leg2 = id.substr(amp + 1);
    return true;
}

bool ParseCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2) {
    char type[128] = {0}, first[128] = {0}, second[128] = {0};
    // The widths leave room for the terminator. Unlike SplitCombInstrumentID, both legs are always
    // overwritten, and a partial match keeps what was read: "SP c2501" gives leg1 "c2501" and an
    // empty leg2.
    std::sscanf(id.c_str(), "%126s %126[^&]&%126s", type, first, second);
    leg1 = first;
    leg2 = second;
    return true;
}

int SplitAtDelimiter(const std::string& text, char delimiter, std::vector<std::string>& out, bool keepLast) {
    out.clear();
    if (text.empty())
        return 0;
    size_t start = 0;
    // "a,b," gives "a" and "b"; keepLast then adds the empty rest. Text without a delimiter gives
    // no piece unless keepLast is set.
    for (size_t pos; (pos = text.find(delimiter, start)) != std::string::npos; start = pos + 1)
        out.push_back(text.substr(start, pos - start));
    if (keepLast)
        out.push_back(text.substr(start));
    return static_cast<int>(out.size());
}

const char* ParseProductEntry(const char* text, bool& hasCodes, ProductEntry& entry) {
    if (!text)
        return nullptr;
    const char* line = text;
    const char* end = nullptr;
    // Skips lines shorter than 7 characters, blank ones included, until a long enough line or the
    // end of the text.
    for (;;) {
        end = std::strstr(line, "\r\n");
        size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (length >= 7)
            break;
        if (!end) {
            hasCodes = false;
            return nullptr;
        }
        line = end + 2;
    }
    // The scan reads one line only.
    std::string current = end ? std::string(line, end) : std::string(line);
    char name[24] = {0}, codes[128] = {0}, key[24] = {0};
    char cls = 0;
    // A field must have at least one character to match, so an empty one ends the scan:
    // "name,,key,1" sets only the name. Fields not reached leave the entry as it was.
    int got = std::sscanf(current.c_str(), "%22[^,],%126[^,],%22[^,],%c", name, codes, key, &cls);
    if (got >= 1)
        std::memcpy(entry.name, name, sizeof(entry.name));
    if (got >= 3)
        std::memcpy(entry.key, key, sizeof(entry.key));
    if (got >= 4)
        entry.cls = cls;
    // The answer rests on entry.count, so codes already in an entry that was not cleared count as
    // well.
    hasCodes = SplitByBar(codes, entry);
    return end ? end + 2 : nullptr;
}

bool SplitByBar(const char* text, ProductEntry& entry) {
    // A count outside the array's range would index past codes, so it restarts at 0.
    if (entry.count < 0 || entry.count > 32)
        entry.count = 0;
    for (const char* p = text; p && *p;) {
        const char* bar = std::strchr(p, '|');
        size_t length = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
        // "a||b" gives two codes, as empty pieces are skipped. With 32 codes stored, further
        // pieces are passed over.
        if (length > 0 && entry.count < 32) {
            char* code = entry.codes[entry.count++];
            size_t n = std::min<size_t>(length, sizeof(entry.codes[0]) - 1);
            std::memcpy(code, p, n);
            code[n] = 0;
        }
        if (!bar)
            break;
        p = bar + 1;
    }
    return entry.count > 0;
}
