// Small helpers the module windows share: the current service, list settings colours and fonts.
#pragma once
#include <cstdint>
#include <string>

#include <wx/colour.h>
#include <wx/font.h>

class CServiceProxy;

namespace views {

// The registry's current service, or null.
CServiceProxy* CurrentSvr();
// A 0x00BBGGRR settings colour.
inline wxColour BgrColour(int32_t bgr) { return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// A list settings font description ("Sans 9"); the given font when the text is empty or unusable.
wxFont FontFromDescription(const std::string& description, const wxFont& fallback);
// The language text of a key, for display.
wxString Text(const char* key);
// A user-operation log line (scrambled, "UserOper/UserOperate").
void LogUserOperation(const std::string& gbkText);

} // namespace views
