// Texts of numbers and prices with the program's conventions for unset values, rounding to the
// tick and clamping to the limit band, combination instrument ids, and the product list text.
// Stateless; any thread. An unset double is +/- the largest double, an unset integer -1 or
// 0xFEEEFEEE; both show as "-".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// "%d"; "-" for -1 and 0xFEEEFEEE.
std::string Int2String(int32_t value);
// "%f" without trailing zeros (and without a bare decimal point); "-" when unset.
std::string Double2String(double value);
// Digits after the decimal point of the value's "%f" text without trailing zeros (0 to 6).
int GetDecimalDigits(double value);
// The price with one decimal more than the tick has, never fewer than 2; "-" when either is unset.
std::string Price2String(double price, double tick);
// Decimals of the value's "%.10f" text without its trailing zeros (0.2 gives 1, 1e-11 gives 0).
int GetTickPrecision(double value);
// The price with exactly GetTickPrecision(tick) decimals; "-" when either is unset.
std::string FormatPriceByTick(double price, double tick);
// The price with the given decimals (those of a tick, from GetTickPrecision); "-" when it is unset
// or not finite. Writes into out without a heap allocation for short texts.
void FormatPriceByDecimals(std::string& out, double price, int decimals);
// Thousands separators in the integer part. decimals -1: as many as "%f" needs, without trailing
// zeros; -2 or less: 2; otherwise that many.
std::string FormatThousands(double value, int decimals);

// Rounds the price to the nearest multiple of the tick, halves away from zero. A tick below
// 1e-6, or an unset or non-finite price, leaves the price alone. True when the price changed.
bool RoundPriceToTick(double tick, double& price);
// 0 for an unset price; the price itself when both limits are 0 or either is unset; otherwise
// the price clamped to [lower, upper].
double LimitPriceToBand(double price, double upperLimit, double lowerLimit);

// Combination ids are "<type> <leg1>&<leg2>".
bool IsCombInstrumentID(const std::string& id);
// False (outputs untouched) for a plain id.
bool SplitCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2);
// Scans "%s %[^&]&%s"; the legs are empty when the id is not of that form. Always true.
bool ParseCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2);

// Appends the text before each delimiter; the rest after the last one only with keepLast.
// Returns the number of pieces.
int SplitAtDelimiter(const std::string& text, char delimiter, std::vector<std::string>& out, bool keepLast);

// One line of the product list text: "name,code|code|...,key,class".
struct ProductEntry {
    int32_t count;          // codes filled, 0 to 32
    char cls;               // product class, '1' futures ...
    char name[24];
    char key[24];
    char codes[32][24];
};

// Reads the next line of at least 7 characters (lines end in CR LF) into the entry (the caller
// clears it). Returns the start of the following line, or null when that line ended the text or
// there is none; hasCodes tells whether the entry got any code (false when no line was found).
const char* ParseProductEntry(const char* text, bool& hasCodes, ProductEntry& entry);
// Appends the non-empty pieces between vertical bars to the codes (cut to 23 characters, at most
// 32 codes). True when the entry has at least one code.
bool SplitByBar(const char* text, ProductEntry& entry);
