// Texts and colours as Tapdeal's windows write them in code.
#pragma once
#include <cstdint>

#include <wx/colour.h>
#include <wx/string.h>

namespace tapdeal {

// A UTF-8 literal as a display string.
inline wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
// A colour written as 0x00BBGGRR.
inline wxColour Rgb(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace tapdeal
