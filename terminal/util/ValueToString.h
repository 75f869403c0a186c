// Short number texts of the layout file and the dialogs: "%.2f" (or "%.4f") with trailing zeros
// and then a trailing point removed.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace qm_detail {

inline std::string TrimFixed(double value, int decimals)
{
    char buf[512];
    std::snprintf(buf, sizeof(buf), decimals == 4 ? "%.4f" : "%.2f", value);
    std::string s(buf);
    for (char& c : s)
        if (c == ',') c = '.';  // printed in the C locale's form whatever the process locale
    if (s.find('.') == std::string::npos) return s;  // "nan", "inf"
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace qm_detail

template <class T>
std::string ValueToString(T value, int decimals = 2);

// Sash proportions: positive infinity (a size of zero) gives an empty text.
template <>
inline std::string ValueToString<float>(float value, int decimals)
{
    if (std::isinf(value) && value > 0) return std::string();
    return qm_detail::TrimFixed(value, decimals);
}

// Decimals 2 or 4; an unset value (the largest double, either sign, or beyond) gives an empty text.
template <>
inline std::string ValueToString<double>(double value, int decimals)
{
    if (std::fabs(value) >= DBL_MAX) return std::string();
    return qm_detail::TrimFixed(value, decimals);
}

// The decimal text; 0 gives an empty text.
template <>
inline std::string ValueToString<int>(int value, int)
{
    if (value == 0) return std::string();
    return std::to_string(value);
}
