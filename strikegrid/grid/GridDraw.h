// Turning the grid's colours, fonts and text formats into the toolkit's drawing.
#pragma once
#include <cstddef>
#include <list>
#include <map>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>

#include "strikegrid/grid/GridCell.h"

inline wxColour GridColour(COLORREF clr)
{
    return wxColour(clr & 0xFF, (clr >> 8) & 0xFF, (clr >> 16) & 0xFF);
}
inline COLORREF ToColorRef(const wxColour& c)
{
    return c.IsOk() ? GridRGB(c.Red(), c.Green(), c.Blue()) : 0;
}
inline wxRect ToWxRect(const GridRect& r)  // exclusive right and bottom
{
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The toolkit font of a description (cached; an unusable face falls back to the default
// face at the same size).
const wxFont& GridWxFont(const GridFont& font);

// Pictures of single lines of text on their background, for a text, font and colours drawn
// again and again. Kept within a budget of bytes: the pictures drawn least recently go first.
class GridTextPictures {
public:
    explicit GridTextPictures(size_t budget) : m_budget(budget) {}
    // The picture of the text in the DC's font and text colour on back; made when not kept.
    const wxBitmap& Get(wxDC& dc, const wxString& text, COLORREF back);
    size_t Bytes() const { return m_bytes; }
    size_t Count() const { return m_pictures.size(); }

private:
    struct Key {
        wxString text;
        const void* font;
        uint32_t fore, back;
        bool operator<(const Key& o) const;
    };
    struct Entry {
        wxBitmap picture;
        size_t bytes;
        std::list<Key>::iterator use;
    };
    size_t m_budget;
    size_t m_bytes = 0;
    std::map<Key, Entry> m_pictures;
    std::list<Key> m_uses;  // most recent first
    wxBitmap m_oversize;
};

// Draws text inside rect (right and bottom exclusive) as the format says: alignment,
// single line or lines, end ellipsis; clipped to rect.
// cache: the width of the last single line drawn by one cell, kept while text and font stay.
// back: the colour under the text when it is known (a screen cell); a single line that fits
// is then drawn from a picture kept for that text, font and colours.
// escapement 900: the text reads upwards, -900 downwards; the format then places it as in a
// cell turned the same way.
void DrawGridText(wxDC& dc, const wxString& text, const GridRect& rect, uint32_t format,
                  GridTextWidthCache* cache = nullptr, COLORREF back = CLR_DEFAULT, int escapement = 0);
