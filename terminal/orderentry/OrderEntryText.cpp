/*
 * Looks up language texts and order settings through the configuration singleton and converts
 * between GBK and display strings. Each lookup copes with a missing singleton by falling back to
 * the key, the default format or null.
 */
#include "terminal/orderentry/OrderEntryText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/GbkText.h"

std::string Txt(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetText(key) : std::string(key);
}

wxString WxTxt(const char* key) { return qm::LanguageTextToWx(Txt(key)); }

std::string FormatText(const char* key, const char* defaultFormat, ...)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string format = cfg ? cfg->GetTextWithFormatCheck(key, defaultFormat) : std::string(defaultFormat);
    // The result is cut to 1023 bytes. The arguments must fit the conversions of defaultFormat, as
    // nothing here checks them.
    char buf[1024];
    va_list args;
    va_start(args, defaultFormat);
    std::vsnprintf(buf, sizeof buf, format.c_str(), args);
    va_end(args);
    return buf;
}

const char* HedgeKey(char hedgeFlag)
{
    return hedgeFlag == '1' ? "OLS_SPECULATE" : hedgeFlag == '3' ? "OLS_HEDGE" : "OLS_ARBITRAGE";
}

OrderCfg* LoadedOrderCfg()
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return (cfg && cfg->IsLoaded()) ? cfg->GetOrderCfg() : nullptr;
}

std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

std::string Gbk(const wxString& text) { return qm::WxToGbk(text); }

// Works for a record field that fills its array without a closing zero.
std::string Bounded(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }
