// The one table that maps the Windows font faces the windows name to installed faces that
// cover Chinese.
#pragma once
#include <wx/font.h>
#include <wx/string.h>

class wxWindow;

// "宋体", "Fixedsys", "Tahoma" and the like become an installed face; other names stay.
wxString MapFontFace(const wxString& face);
// A font of the given points, default family, normal style and weight, with the mapped face.
wxFont MakeMappedFont(int points, const wxString& face);
// Makes the font and colours a window shows now its own: each paint then takes them from the
// window instead of asking the toolkit's theme for the defaults. Its children do not inherit them.
void KeepDefaultLook(wxWindow* window);
