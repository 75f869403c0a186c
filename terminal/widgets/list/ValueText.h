// The cell text of a field value, and the default commission-rate answer package.
#pragma once
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"

// Floating values get at most two decimals with trailing zeros cut; other types print as their
// stream operator does, so a char comes out as a character.
template <class T>
std::string ToString(const T& value)
{
    if constexpr (std::is_floating_point<T>::value) {
        bool fill = true;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
        // A value whose bytes are all 0xCC is shown as 0 too.
        for (size_t i = 0; i < sizeof(T); ++i) fill = fill && bytes[i] == 0xCC;
        if (value == 0 || fill) return "0";
        char buf[1024];
        std::snprintf(buf, sizeof(buf), "%.2f", static_cast<double>(value));
        std::string s(buf);
        // 2.50 becomes 2.5 and 3.00 becomes 3. Texts without a point, such as inf, stay whole.
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
        }
        return s;
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

struct RspQryInstrumentCommissionRatePackage : BusinessRspPackage<PlatformStru_InstrumentCommissionRate> {
    RspQryInstrumentCommissionRatePackage()
    {
        // Clears the padding too, and has to come before the fields are filled.
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        Head.BID = BID_RspQryInstrumentCommissionRate;
        Head.AccountIndex = 0;
        Head.Size = (int32_t)sizeof(*this);
        RequestID = 0;
        bIsLast = 1;
    }
};
// Head.Size reports sizeof, so a changed layout would change the package; this stops the build
// instead.
static_assert(sizeof(RspQryInstrumentCommissionRatePackage) == 232, "commission-rate answer package");
