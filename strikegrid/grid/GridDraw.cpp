/*
 * Paints one grid cell at a time, to the screen through Draw and to paper through Print. Both
 * settle the colours first, then shrink the cell's rectangle past bevel, margin and image, and
 * hand what is left to DrawGridText, which splits the text into lines, then shortens, aligns and
 * clips them. Fonts, character heights and finished pictures of text sit in static caches shared
 * by all grids, while each cell keeps its own last text width. Print uses only the font cache of
 * these and measures on its own DC.
 */
#include "strikegrid/grid/GridDraw.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include "strikegrid/grid/GridCell.h"
#include "strikegrid/grid/GridModel.h"
#include "terminal/util/gui/FontFaces.h"

namespace {

// Escapement takes no part in the order, so level and turned uses of a font share one wxFont; the
// turning is done when the text is drawn. A new field that changes the made font must be compared
// here, or two different fonts would share an entry.
struct FontKey {
    GridFont font;
    bool operator<(const FontKey& o) const
    {
        const GridFont &a = font, &b = o.font;
        if (a.face != b.face) return a.face < b.face;
        if (a.pointSize != b.pointSize) return a.pointSize < b.pointSize;
        if (a.weight != b.weight) return a.weight < b.weight;
        if (a.italic != b.italic) return a.italic < b.italic;
        return a.underline < b.underline;
    }
};

wxColour Sys(wxSystemColour which) { return wxSystemSettings::GetColour(which); }

// The two-colour bevel of a fixed cell: highlight top and left, dark shadow right and bottom.
void DrawBevel(wxDC& dc, const GridRect& r)
{
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_3DHIGHLIGHT), 1));
    dc.DrawLine(r.right, r.top, r.left, r.top);
    dc.DrawLine(r.left, r.top, r.left, r.bottom);
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_3DDKSHADOW), 1));
    dc.DrawLine(r.right, r.top, r.right, r.bottom);
    // DrawLine leaves out its end point, so this runs to one pixel past the left edge to cover the
    // bottom-left corner.
    dc.DrawLine(r.right, r.bottom, r.left - 1, r.bottom);
}

void Fill(wxDC& dc, const GridRect& r, COLORREF clr)  // r: right and bottom exclusive
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GridColour(clr)));
    dc.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// The reference points into the cache. Later insertions leave it valid, since map nodes do not
// move, but clearing the full cache ends it, so set it on a DC or copy it at once.
const wxFont& GridWxFont(const GridFont& font)
{
    static std::mutex lock;
    static std::map<FontKey, wxFont> cache;
    static const GridFont* lastDesc = nullptr;
    static GridFont lastValue;
    static const wxFont* lastFont = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    // Repeated calls with the same descriptor skip the map search. The address alone is not
    // enough, because a descriptor can be changed in place, so its value is compared too.
    if (lastFont && &font == lastDesc && font == lastValue) return *lastFont;
    auto it = cache.find(FontKey{font});
    if (it != cache.end()) {
        lastDesc = &font;
        lastValue = font;
        lastFont = &it->second;
    }
    if (it != cache.end()) return it->second;
    const int points = std::max(1, std::min(font.pointSize, 200));
    wxFont made(points, wxFONTFAMILY_DEFAULT, font.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                font.weight >= 600 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, font.underline,
                MapFontFace(font.face));
    // When the face cannot be made, only the size survives: italic, weight and underline are
    // dropped along with it.
    if (!made.IsOk()) made = wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    // The whole cache is emptied, not trimmed, and lastFont must be reset with it because it
    // points at an entry.
    if (cache.size() > 256) {
        cache.clear();
        lastFont = nullptr;
    }
    return cache.emplace(FontKey{font}, made).first->second;
}

bool GridTextPictures::Key::operator<(const Key& o) const
{
    // The cheap fields decide first; the text is compared only when font and both colours are
    // equal.
    if (font != o.font) return font < o.font;
    if (fore != o.fore) return fore < o.fore;
    if (back != o.back) return back < o.back;
    return text < o.text;
}

// Returns an opaque picture of the text in the DC's current font and foreground on the given
// background. The map finds a picture by its key and m_uses orders the keys from newest to oldest
// use. A later call may evict the picture, so draw it before asking for another.
const wxBitmap& GridTextPictures::Get(wxDC& dc, const wxString& text, COLORREF back)
{
    const wxColour fore = dc.GetTextForeground();
    const Key key{text, dc.GetFont().GetRefData(), ToColorRef(fore), back};
    auto it = m_pictures.find(key);
    if (it != m_pictures.end()) {
        // Moves the key to the front without copying it; splice keeps the iterator stored in the
        // entry valid.
        m_uses.splice(m_uses.begin(), m_uses, it->second.use);
        return it->second.picture;
    }
    const wxSize extent = dc.GetTextExtent(text);
    // A bitmap needs at least one pixel each way, hence the lower bound for text with no extent.
    wxBitmap picture(std::max(1, extent.x), std::max(1, extent.y), 24);
    {
        // The inner block ends the memory DC, and so deselects the bitmap, before the picture is
        // stored or drawn elsewhere.
        wxMemoryDC memory(picture);
        memory.SetBackground(wxBrush(GridColour(back)));
        memory.Clear();
        memory.SetFont(dc.GetFont());
        memory.SetTextForeground(fore);
        memory.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        memory.DrawText(text, 0, 0);
    }
    // Four bytes a pixel, as the toolkit keeps them.
    const size_t bytes = size_t(picture.GetWidth()) * size_t(picture.GetHeight()) * 4;
    if (bytes > m_budget) {
        // Larger than the whole budget: drawn from this one until the next.
        m_oversize = picture;
        return m_oversize;
    }
    // Drops the least recently used pictures until the new one fits. This always ends with room,
    // since larger pictures have already returned. A 100 by 16 picture counts 6400 bytes, so 655
    // of them fit in 4 MiB.
    while (!m_uses.empty() && m_bytes + bytes > m_budget) {
        auto last = m_pictures.find(m_uses.back());
        m_bytes -= last->second.bytes;
        m_pictures.erase(last);
        m_uses.pop_back();
    }
    // The key goes in front first because the entry stores the iterator to it.
    m_uses.push_front(key);
    m_bytes += bytes;
    return m_pictures.emplace(key, Entry{picture, bytes, m_uses.begin()}).first->second.picture;
}

namespace {

// Drawing text is by far the dearest part of a repaint; the pictures of all grids share 4 MiB.
constexpr size_t kTextPictureBudget = 4u << 20;

const wxBitmap& TextPicture(wxDC& dc, const wxString& text, COLORREF back)
{
    static GridTextPictures pictures(kTextPictureBudget);
    return pictures.Get(dc, text, back);
}

int CharHeight(wxDC& dc)
{
    static std::map<const void*, int> heights;
    const void* font = dc.GetFont().GetRefData();
    auto it = heights.find(font);
    if (it != heights.end()) return it->second;
    if (heights.size() > 256) heights.clear();
    return heights[font] = dc.GetCharHeight();
}

} // namespace

namespace {

// With DT_SINGLELINE each carriage return and line feed becomes its own space, so "a\r\nb" gives
// one line with two spaces. Otherwise empty lines are kept: "a\n\nb" gives three.
std::vector<wxString> TextLines(const wxString& text, uint32_t format)
{
    std::vector<wxString> lines;
    if (format & DT_SINGLELINE) {
        wxString one = text;
        one.Replace("\r", " ");
        one.Replace("\n", " ");
        lines.push_back(one);
    } else {
        wxStringTokenizer tok(text, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (tok.HasMoreTokens()) lines.push_back(tok.GetNextToken());
    }
    return lines;
}

// Text turned a quarter: laid out in the cell turned the same way (its width along the text),
// each line then drawn turned about its own top-left corner; clipped to the cell.
void DrawTurnedText(wxDC& dc, const wxString& text, const GridRect& rect, uint32_t format, bool upwards)
{
    const int along = rect.bottom - rect.top, across = rect.right - rect.left;
    std::vector<wxString> lines = TextLines(text, format);
    const int lineHeight = dc.GetCharHeight();
    const int total = lineHeight * int(lines.size());
    int y = 0;  // across the text, from its top
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = (across - total) / 2;
        else if (format & DT_BOTTOM)
            y = across - total;
    }
    wxDCClipper clip(dc, ToWxRect(rect));
    for (wxString& line : lines) {
        int w = dc.GetTextExtent(line).x;
        if ((format & DT_END_ELLIPSIS) && w > along) {
            line = wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, along);
            w = dc.GetTextExtent(line).x;
        }
        int x = 0;  // along the text, from where it starts
        if (format & DT_RIGHT)
            x = along - w;
        else if (format & DT_CENTER)
            x = (along - w) / 2;
        // Upwards the text starts at the bottom and its top faces left; downwards it starts at
        // the top and its top faces right.
        if (upwards)
            dc.DrawRotatedText(line, rect.left + y, rect.bottom - x, 90);
        else
            dc.DrawRotatedText(line, rect.right - y, rect.top + x, -90);
        y += lineHeight;
        if (y >= across) break;
    }
}

} // namespace

// Here right and bottom are exclusive. Passing a back colour promises that the pixels under the
// text already have it, which allows an opaque picture to be used; CLR_DEFAULT makes no promise
// and draws the text directly.
void DrawGridText(wxDC& dc, const wxString& text, const GridRect& rect, uint32_t format, GridTextWidthCache* cache,
                  COLORREF back, int escapement)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || text.empty()) return;
    if (escapement == 900 || escapement == -900) {
        DrawTurnedText(dc, text, rect, format, escapement == 900);
        return;
    }
    std::vector<wxString> lines = TextLines(text, format);
    // The height cache knows the font but not the DC, so it serves only calls that name a
    // background. Print passes CLR_DEFAULT and gets the height from its own DC, whose resolution
    // may differ.
    const int lineHeight = back == CLR_DEFAULT ? dc.GetCharHeight() : CharHeight(dc);
    const int total = lineHeight * int(lines.size());
    int y = rect.top;
    // Vertical alignment applies to single-line text only; several lines start at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.top + (height - total) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - total;
    }
    const void* font = dc.GetFont().GetRefData();
    for (wxString& line : lines) {
        int w;
        // The cache holds the width of the whole line, stored before any ellipsis is put in, so
        // the next paint of unchanged text matches it even when the line is shortened again. A
        // negative width means nothing is stored.
        if (cache && lines.size() == 1 && cache->width >= 0 && cache->font == font && cache->text == line) {
            w = cache->width;
        } else {
            w = dc.GetTextExtent(line).x;
            if (cache && lines.size() == 1) *cache = GridTextWidthCache{line, font, w};
        }
        if ((format & DT_END_ELLIPSIS) && w > width) {
            line = wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, width);
            // Alignment below needs the width of the shortened line.
            w = dc.GetTextExtent(line).x;
        }
        int x = rect.left;
        if (format & DT_RIGHT)
            x = rect.right - w;
        else if (format & DT_CENTER)
            x = rect.left + (width - w) / 2;
        // Clipped only where the text would cross the cell's edges.
        const bool inside = !(x < rect.left || x + w > rect.right || y < rect.top || y + lineHeight > rect.bottom);
        if (inside && back != CLR_DEFAULT && lines.size() == 1) {
            const wxBitmap& picture = TextPicture(dc, line, back);
            // The picture is as tall as the text's extent, which can exceed the line height. Being
            // opaque, it would then paint below the cell, so such text is drawn directly.
            if (picture.GetHeight() <= rect.bottom - y) {
                dc.DrawBitmap(picture, x, y, false);
                break;
            }
        }
        if (!inside) {
            wxDCClipper clip(dc, ToWxRect(rect));
            dc.DrawText(line, x, y);
        } else {
            dc.DrawText(line, x, y);
        }
        y += lineHeight;
        if (y >= rect.bottom) break;
    }
}

// The rectangle's right and bottom are inclusive here, hence the + 1 wherever it is passed to Fill
// or DrawGridText. Returns false, with nothing painted, without a grid, DC, default cell or area.
bool CGridCellBase::Draw(wxDC* dc, int row, int col, GridRect rect, bool erase)
{
    CGridModel* grid = GetGrid();
    if (!grid || !dc || rect.Width() <= 0 || rect.Height() <= 0) return false;
    CGridDefaultCell* def = GetDefaultCell();
    if (!def) return false;
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    COLORREF text = GetTextColor() == CLR_DEFAULT ? def->GetTextColor() : GetTextColor();
    // The background falls back from the cell to the default cell to the system window colour. A
    // cell with its own colour is always erased, as whatever lies beneath may differ from it.
    COLORREF back = GetBackColor();
    if (back == CLR_DEFAULT)
        back = def->GetBackColor();
    else
        erase = true;
    if (back == CLR_DEFAULT) back = grid->SysWindow();
    if (text == CLR_DEFAULT) text = grid->SysText();
    const bool lines = grid->GetLineMode() != 0;
    if (IsFocused() || IsDropTarget()) {
        if (IsSelected()) {
            back = 0xFFC0C0;
            erase = true;
        }
        // Widened for the exclusive fill, then narrowed before the frame when grid lines are on,
        // or after it when they are off. For 0 to 9 the frame thus spans 0 to 8 with lines and 0
        // to 9 without; the rectangle leaves this branch unchanged either way.
        rect.right++;
        rect.bottom++;
        if (erase) Fill(*dc, rect, back);
        if (lines) {
            rect.right--;
            rect.bottom--;
        }
        if (grid->GetFocusFrame()) {
            // The frame inverts the cell's own colour, not back, so selecting the cell does not
            // change it: 0x000000 gives 0xFFFFFF.
            const COLORREF own = GetBackColor();
            dc->SetPen(wxPen(GridColour(~own & 0xFFFFFF), 1));
            dc->SetBrush(*wxTRANSPARENT_BRUSH);
            dc->DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        }
        if (!lines) {
            rect.right--;
            rect.bottom--;
        }
    } else if (IsSelected()) {
        Fill(*dc, GridRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, 0xFFC0C0);
    } else if (erase) {
        Fill(*dc, GridRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, back);
    }
    dc->SetTextForeground(GridColour(text));
    if (IsFixed() && lines) {
        const CCellID focus = grid->GetFocusCell();
        // A header is marked when it shares the row or the column of a valid focus cell.
        const bool marked = grid->GetMarkHeaders() && grid->IsValid(focus) && (focus.row == row || focus.col == col);
        if (marked) {
            // Sunken: shadow top and left, highlight right and bottom.
            dc->SetPen(wxPen(Sys(wxSYS_COLOUR_3DSHADOW), 1));
            dc->DrawLine(rect.left, rect.bottom, rect.left, rect.top);
            dc->DrawLine(rect.left, rect.top, rect.right + 1, rect.top);
            dc->SetPen(wxPen(Sys(wxSYS_COLOUR_3DHIGHLIGHT), 1));
            dc->DrawLine(rect.right, rect.top, rect.right, rect.bottom);
            dc->DrawLine(rect.right, rect.bottom, rect.left - 1, rect.bottom);
        } else {
            DrawBevel(*dc, rect);
        }
        dc->SetPen(wxNullPen);
        rect.left++;
        rect.top++;
        rect.right--;
        rect.bottom--;
    }
    const GridFont* font = GetFont();
    if (font) dc->SetFont(GridWxFont(*font));
    const int margin = int(GetMargin());
    rect.left += margin;
    rect.top += margin;
    // The right and bottom edges move one pixel less than the left and top: with a margin of 2, 0
    // to 20 becomes 2 to 19.
    rect.right -= margin - 1;
    rect.bottom -= margin - 1;
    if (GetImage() >= 0 && grid->ImageKnown(GetImage())) {
        const GridSize image = grid->ImageSize();
        // An image that does not fit whole is left out; Print makes no such check.
        if (image.cx + rect.left <= rect.right && image.cy + rect.top <= rect.bottom)
            grid->DrawCellImage(dc, GetImage(), rect.left, rect.top);
    }
    if (row == 0 && col == grid->GetSortColumn()) {
        const wxSize m = dc->GetTextExtent("M");
        const int offset = 2;
        // An "M" 16 high gives an arrow of 12. In a low cell the height comes from the cell
        // instead, and the test for h > 0 below drops the arrow when nothing is left.
        int h = m.y - 2 * offset;
        if (h >= rect.Height()) h = rect.Height() - 4;
        const int w = h;
        const bool vertical = font && font->escapement == 900;
        if (h > 0 && w + rect.left < rect.right) {
            const int b = rect.bottom - 2 - h;
            const int l = vertical ? (rect.right + rect.left - w) / 2 : rect.right - w;
            const wxPen light(Sys(wxSYS_COLOUR_3DHIGHLIGHT), 1), dark(Sys(wxSYS_COLOUR_3DSHADOW), 1);
            if (grid->IsAscending()) {
                // The fourth point repeats the first because DrawLines does not close the shape.
                // The light outline sits one pixel right and down and is drawn first, so the dark
                // one covers it where they meet.
                wxPoint hi[] = {{l + 1, b + h + 1}, {l + w / 2 + 1, b + 1}, {l + w + 1, b + h + 1}, {l + 1, b + h + 1}};
                wxPoint sh[] = {{l, b + h}, {l + w / 2, b}, {l + w, b + h}, {l, b + h}};
                dc->SetPen(light);
                dc->DrawLines(4, hi);
                dc->SetPen(dark);
                dc->DrawLines(4, sh);
            } else {
                wxPoint hi[] = {{l + 1, b + 1}, {l + w / 2 + 1, b + h + 1}, {l + w + 1, b + 1}, {l + 1, b + 1}};
                wxPoint sh[] = {{l, b}, {l + w / 2, b + h}, {l + w, b}, {l, b}};
                dc->SetPen(light);
                dc->DrawLines(4, hi);
                dc->SetPen(dark);
                dc->DrawLines(4, sh);
            }
            dc->SetPen(wxNullPen);
            // Keeps level text clear of the arrow: with h = 12 and right = 98, the arrow starts at
            // 86 and the text area now ends there. Upright text keeps its full width.
            if (!vertical) rect.right -= h;
        }
    }
    GetTextArea(&rect);
    // What lies under the text: the selection colour or the cell's background.
    const COLORREF textBack = IsSelected() ? COLORREF(0xFFC0C0) : back;
    // Made on the first draw, so cells never painted carry no cache.
    if (!m_widthCache) m_widthCache = std::make_unique<GridTextWidthCache>();
    DrawGridText(*dc, GetText(), GridRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1},
                 GetFormat() | DT_NOPREFIX, m_widthCache.get(), textBack, font ? font->escapement : 0);
    return true;
}

// Text prints black with no fill unless shaded printing is on. Shaded, a fixed cell takes its own
// or the default cell's background, while other cells are filled only if their own colour differs
// from the default cell's.
bool CGridCellBase::Print(wxDC* dc, int row, int col, GridRect rect)
{
    CGridModel* grid = GetGrid();
    if (!grid || !dc || rect.Width() <= 0 || rect.Height() <= 0) return false;
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    COLORREF text = 0;
    if (grid->GetShadedPrint()) {
        CGridDefaultCell* def = GetDefaultCell();
        if (!def) return false;
        COLORREF back;
        if (IsFixed())
            back = GetBackColor() == CLR_DEFAULT ? def->GetBackColor() : GetBackColor();
        else
            back = (GetBackColor() != CLR_DEFAULT && GetBackColor() != def->GetBackColor()) ? GetBackColor() : CLR_DEFAULT;
        text = GetBackColor() != CLR_DEFAULT ? GetTextColor() : def->GetTextColor();
        if (text == CLR_DEFAULT) text = grid->SysText();
        // On a one-bit DC unfilled text has its channels scaled separately: white becomes 76, 150,
        // 28.
        if (dc->GetDepth() == 1 && back == CLR_DEFAULT) {
            const int r = int((text & 0xFF) * 0.30), g = int(((text >> 8) & 0xFF) * 0.59),
                      b = int(((text >> 16) & 0xFF) * 0.11);
            text = GridRGB(r, g, b);
        }
        if (back != CLR_DEFAULT) Fill(*dc, GridRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, back);
    }
    dc->SetTextForeground(GridColour(text));
    const GridFont* font = GetFont();
    if (font) dc->SetFont(GridWxFont(*font));
    if (grid->GetLineMode() != 0 && IsFixed()) {
        DrawBevel(*dc, rect);
        dc->SetPen(wxNullPen);
        rect.left++;
        rect.top++;
        rect.right--;
        rect.bottom--;
    }
    const int margin = int(GetMargin());
    rect.left += margin;
    rect.right -= margin;
    if (GetImage() >= 0 && grid->ImageKnown(GetImage())) {
        grid->DrawCellImage(dc, GetImage(), rect.left, rect.top);
        // The margin counts on both sides of the image: from left 0, a margin of 2 and an image 16
        // wide put the text at 20.
        rect.left += margin + grid->ImageSize().cx;
    }
    // No width cache is passed, because the cell's stored width was measured on the screen.
    DrawGridText(*dc, GetText(), GridRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, GetFormat() | DT_NOPREFIX,
                 nullptr, CLR_DEFAULT, font ? font->escapement : 0);
    return true;
}
