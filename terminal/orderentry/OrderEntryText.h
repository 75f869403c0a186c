// Texts and settings as the order entry windows read them: language texts by key (GBK, or for
// display), formats checked against their defaults, and the order settings of a loaded
// configuration.
#pragma once
#include <string>

#include <wx/string.h>

struct OrderCfg;

// The language text of the key (GBK); the key itself without a language table.
std::string Txt(const char* key);
// The same as a display string.
wxString WxTxt(const char* key);
// The text of the key used as a printf format, or the default when its conversions differ.
std::string FormatText(const char* key, const char* defaultFormat, ...);
// The language key of a hedge flag's word: "OLS_SPECULATE" for '1', "OLS_HEDGE" for '3',
// "OLS_ARBITRAGE" for any other.
const char* HedgeKey(char hedgeFlag);
// The order settings; null while no configuration is loaded.
OrderCfg* LoadedOrderCfg();
// A UTF-8 literal, or a display string, as GBK.
std::string Gbk(const char* utf8);
std::string Gbk(const wxString& text);
// A record's text field: up to its first zero, at most n bytes.
std::string Bounded(const char* text, size_t n);
