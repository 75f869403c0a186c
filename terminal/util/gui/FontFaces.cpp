/*
 * Translates requested font names through a constant table before a font is built, so callers can
 * go on asking for the Windows names.
 */
#include "terminal/util/gui/FontFaces.h"

#include <wx/window.h>

namespace {

struct FaceRow {
    const char* windowsFace;  // UTF-8
    const char* installedFace;
};

// Fixed-pitch faces map to the monospaced CJK face, the rest to the proportional one.
const FaceRow kFaces[] = {
    {"Fixedsys", "Noto Sans Mono CJK SC"},
    {"Courier New", "Noto Sans Mono CJK SC"},
    {"\xE5\xAE\x8B\xE4\xBD\x93", "Noto Sans CJK SC"},              // 宋体
    {"\xE6\x96\xB0\xE5\xAE\x8B\xE4\xBD\x93", "Noto Sans CJK SC"},  // 新宋体
    {"\xE9\xBB\x91\xE4\xBD\x93", "Noto Sans CJK SC"},              // 黑体
    {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", "Noto Sans CJK SC"},  // 微软雅黑
    {"SimSun", "Noto Sans CJK SC"},
    {"Tahoma", "Noto Sans CJK SC"},
    {"Arial", "Noto Sans CJK SC"},
    {"MS Sans Serif", "Noto Sans CJK SC"},
};

} // namespace

wxString MapFontFace(const wxString& face) {
    // The first row that matches, case ignored, wins: "TAHOMA" gives "Noto Sans CJK SC". Both
    // columns go through FromUTF8 because the Chinese names are spelled as UTF-8 bytes.
    for (const FaceRow& row : kFaces)
        if (face.CmpNoCase(wxString::FromUTF8(row.windowsFace)) == 0) return wxString::FromUTF8(row.installedFace);
    return face;
}

wxFont MakeMappedFont(int points, const wxString& face) {
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, MapFontFace(face));
}

void KeepDefaultLook(wxWindow* window) {
    // This is a snapshot: set the wanted look before the call, since defaults that change later no
    // longer reach the window.
    window->SetOwnFont(window->GetFont());
    window->SetOwnForegroundColour(window->GetForegroundColour());
    window->SetOwnBackgroundColour(window->GetBackgroundColour());
}
