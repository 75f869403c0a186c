// Tapdeal's small shared functions: the number and price texts, the input-order builder, the
// request payloads and the parser of the terminal's product text. No windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "shared/SharedRecords.h"

namespace tapdeal {

// Decimals of x printed with "%f", trailing zeros removed (0.2 → 1, 0.05 → 2, 5 → 0).
int CountDecimals(double x);
// The price with the decimals of the tick; "-" when the price or the tick holds the no-value mark.
std::string FormatPrice(double price, double tick);
// "-" for -1, else "%d".
std::string FormatIntOrDash(int value);
// "%.2f" with thousands commas (C locale).
std::string FormatAmount(double x);
// An amount shown in a window: FormatAmount, "-" for the "no value" mark.
std::string AmountOrDash(double x);

// Fills the zero-filled input order. kind: 0 the terminal decides, 1 open, 2 close today, 3 close.
void BuildInputOrder(const std::string& instrument, bool buy, int volume, double price, bool market,
                     const std::string& account, PlatformStru_InputOrder& out, int kind);

// One parsed line of the product text.
struct ProductTextLine {
    int32_t count = 0;
    char kind = 0;
    char first[24] = {};
    char third[24] = {};
    char names[32][24] = {};
};

// From pos on: skips lines shorter than 7 characters and reads one as
// "first,a|b|c,third,kind". ok is false at the end of the text or when the line has no name.
// Returns the position after the line's "\r\n", or null when the line was the last one.
const char* ParseProductLine(const char* pos, bool* ok, ProductTextLine& line);
// Cuts the list at '|' into at most 32 names of at most 23 characters; true when one was found.
bool SplitProductList(const std::string& list, ProductTextLine& line);

// Request payloads: texts zero-filled to their width and cut at it (no terminator when full).
struct InstrumentRequest {
    char InstrumentID[64];
};
struct AccountRequest {
    char Account[13];
};
void PutText(char* field, size_t width, const std::string& text);
InstrumentRequest MakeInstrumentRequest(const std::string& instrument);
PluginInstrumentRequest MakeAccountInstrumentRequest(const std::string& account, const std::string& account2,
                                                     const std::string& instrument);
PluginDirectionPriceRequest MakePriceRequest(const std::string& account, const std::string& account2,
                                             const std::string& instrument, char direction, double price);
// A text of at most width characters from a field without terminator.
std::string FieldText(const char* field, size_t width);

// Price comparisons of the utility library.
bool PriceEqual(double a, double b);
bool NoValue(double x);

} // namespace tapdeal

static_assert(sizeof(tapdeal::InstrumentRequest) == 64, "instrument request is 64 bytes");
static_assert(sizeof(tapdeal::AccountRequest) == 13, "account request is 13 bytes");
