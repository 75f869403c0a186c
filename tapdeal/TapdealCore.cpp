/*
 * Turns prices and amounts into display text, fills fixed-width order and request records, and
 * parses the terminal's comma-separated product text. No function here keeps state between calls,
 * so they can be used in any order. PutText is the common way into a char field: the order
 * builder, the request makers and the product parser all go through it, and FieldText reads such a
 * field back. ParseProductLine hands the middle field of a line to SplitProductList, which fills
 * the names of the same line record.
 */
#include "tapdeal/TapdealCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/util/Tools.h"

namespace tapdeal {

bool PriceEqual(double a, double b) { return IsDoubleEqual(a, b); }
bool NoValue(double x) { return IsDoubleEqual(std::fabs(x), UNSET_DOUBLE); }

// "%f" prints six decimals, so 0.25 becomes "0.250000", is stripped to "0.25" and gives 2. A whole
// number such as 5 is stripped to "5." and gives 0, as does a value too small for six decimals.
int CountDecimals(double x) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", x);
    std::string s(text);
    while (!s.empty() && s.back() == '0') s.pop_back();
    const size_t dot = s.rfind('.');
    if (dot == std::string::npos) return 0;
    return static_cast<int>(s.size() - dot - 1);
}

std::string FormatPrice(double price, double tick) {
    if (NoValue(price) || NoValue(tick)) return "-";
    char format[16];
    // The format is itself built by printing: a tick of 0.05 gives "%0.2f", so a price of 3.1
    // shows as "3.10".
    std::snprintf(format, sizeof format, "%%0.%df", CountDecimals(tick));
    char text[400];
    std::snprintf(text, sizeof text, format, price);
    return text;
}

std::string FormatIntOrDash(int value) { return value == -1 ? "-" : std::to_string(value); }

std::string FormatAmount(double x) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    std::string s(buf);
    size_t dot = s.find('.');
    if (dot == std::string::npos) dot = s.size();
    // Commas go in from the right so that earlier positions stay valid: "1234567.00" becomes
    // "1234,567.00" and then "1,234,567.00". The digit test stops at a minus sign, which keeps
    // "-123456.00" from turning into "-,123,456.00".
    for (long at = static_cast<long>(dot) - 3; at > 0 && s.size() < 502; at -= 3) {
        if (s[at - 1] < '0' || s[at - 1] > '9') break;
        s.insert(static_cast<size_t>(at), 1, ',');
    }
    return s;
}

std::string AmountOrDash(double x) { return NoValue(x) ? "-" : FormatAmount(x); }

void BuildInputOrder(const std::string& instrument, bool buy, int volume, double price, bool market,
                     const std::string& account, PlatformStru_InputOrder& out, int kind) {
    PutText(out.InstrumentID, 63, instrument);
    out.Direction = buy ? '0' : '1';
    if (market) {
        out.OrderPriceType = '1';
        out.TimeCondition = '1';
        out.LimitPrice = 0;
    } else {
        out.OrderPriceType = '2';
        out.TimeCondition = '3';
        out.LimitPrice = price;
    }
    // Kind 0 writes nothing here, so the offset flag keeps what the caller's zero-filled record
    // holds.
    switch (kind) {
    case 1: out.CombOffsetFlag[0] = '0'; break;
    case 2: out.CombOffsetFlag[0] = '3'; break;
    case 3: out.CombOffsetFlag[0] = '1'; break;
    default: break;
    }
    out.VolumeTotalOriginal = volume;
    out.MinVolume = 1;
    out.CombHedgeFlag[0] = '1';
    out.VolumeCondition = '1';
    out.ContingentCondition = '1';
    out.ForceCloseReason = '0';
    // The platform's order kind ('N': a plain order) and the account text.
    out.OrderEntryData[0] = 'N';
    PutText(out.OrderEntryData + 1, 31, account);
}

// Clearing the full width first leaves no old bytes behind a shorter text. A text as long as the
// width fills the field without a terminator, so a caller who needs one passes a smaller width.
void PutText(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

InstrumentRequest MakeInstrumentRequest(const std::string& instrument) {
    InstrumentRequest r;
    PutText(r.InstrumentID, sizeof r.InstrumentID, instrument);
    return r;
}

PluginInstrumentRequest MakeAccountInstrumentRequest(const std::string& account, const std::string& account2,
                                                     const std::string& instrument) {
    PluginInstrumentRequest r;
    PutText(r.Account, sizeof r.Account, account);
    PutText(r.Account2, sizeof r.Account2, account2);
    PutText(r.InstrumentID, sizeof r.InstrumentID, instrument);
    return r;
}

PluginDirectionPriceRequest MakePriceRequest(const std::string& account, const std::string& account2,
                                             const std::string& instrument, char direction, double price) {
    PluginDirectionPriceRequest r;
    std::memset(&r, 0, sizeof r);
    r.Head = MakeAccountInstrumentRequest(account, account2, instrument);
    r.Direction = direction;
    r.Price = price;
    return r;
}

bool SplitProductList(const std::string& list, ProductTextLine& line) {
    line.count = 0;
    size_t start = 0;
    // "a||b" gives two names because empty pieces are skipped. The last piece sets start past the
    // end of the list, which ends the loop.
    while (start <= list.size() && line.count < 32) {
        size_t bar = list.find('|', start);
        if (bar == std::string::npos) bar = list.size();
        const std::string name = list.substr(start, bar - start);
        if (!name.empty()) {
            PutText(line.names[line.count], 23, name);
            line.names[line.count][23] = 0;
            ++line.count;
        }
        start = bar + 1;
    }
    return line.count > 0;
}

const char* ParseProductLine(const char* pos, bool* ok, ProductTextLine& line) {
    *ok = false;
    if (!pos) return nullptr;
    for (;;) {
        if (*pos == 0) return nullptr;
        const char* end = std::strstr(pos, "\r\n");
        const size_t len = end ? static_cast<size_t>(end - pos) : std::strlen(pos);
        const char* next = end ? end + 2 : nullptr;
        if (len < 7) {
            if (!next) return nullptr;
            pos = next;
            continue;
        }
        const std::string text(pos, len);
        // "%[^,],%[^,],%[^,],%c": each field non-empty, the kind after the third comma.
        std::string fields[3];
        int got = 0;
        size_t at = 0;
        // Traced on "AB,c|d,E,1": three fields are read and at stops on the '1', which becomes the
        // kind. For "ABC,d|e" the second field has no comma, so got is 2, at is npos and the kind
        // stays 0.
        for (; got < 3; ++got) {
            const size_t comma = text.find(',', at);
            const std::string f = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            if (f.empty()) break;
            fields[got] = f;
            if (comma == std::string::npos) {
                at = std::string::npos;
                ++got;
                break;
            }
            at = comma + 1;
        }
        line = ProductTextLine();
        PutText(line.first, 23, fields[0]);
        PutText(line.third, 23, fields[2]);
        if (got == 3 && at != std::string::npos && at < text.size()) line.kind = text[at];
        *ok = got >= 2 && SplitProductList(fields[1].substr(0, 127), line);
        return next && *next ? next : nullptr;
    }
}

} // namespace tapdeal
