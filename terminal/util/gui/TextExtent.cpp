/*
 * Measures GBK text by converting it to a wxString and asking a memory device context, so no
 * window is needed.
 */
#include "terminal/util/gui/TextExtent.h"
#include "terminal/util/gui/GbkText.h"

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstring>

bool GetTextExtentByFont(const char* text, int length, const wxFont& font, int& width, int& height)
{
    if (!text || !font.IsOk()) return false;
    // Counts bytes, not characters: one double-byte GBK character takes 2.
    const size_t len = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const wxString s = qm::GbkToWx(text, len);
    wxMemoryDC dc; // compatible with the screen
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(s, &w, &h);
    width = w;
    height = h;
    return true;
}
