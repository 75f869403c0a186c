// The one place where record and file texts (GBK) become display texts and back.
#pragma once
#include <string>

#include <wx/string.h>

namespace qm {

// GBK bytes (up to len, or up to the first zero when len is npos) as a display string.
wxString GbkToWx(const char* text, size_t len = std::string::npos);
inline wxString GbkToWx(const std::string& text) { return GbkToWx(text.data(), text.size()); }

// A display string as GBK bytes; characters GBK cannot hold become '?'.
std::string WxToGbk(const wxString& text);

// The language table may be Big5 on traditional-Chinese locales; its texts then decode as Big5.
void SetLanguageTextBig5(bool big5);
wxString LanguageTextToWx(const std::string& text);

} // namespace qm
