// The list control's geometry and painting: line and cell rectangles, refreshes, the rows with
// their colours, images and check boxes, and the control's colours and fonts.
#include "terminal/widgets/list/ExtListCtrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "terminal/widgets/list/ExtListCtrlInternal.h"

namespace {

// Texts longer than this are never shown whole in one cell; drawing cuts them first.
constexpr size_t kMaxDrawnChars = 512;

} // namespace

// Cutting comes first, so replacing, measuring and ellipsizing never handle more than 512
// characters, however long the cell's text is. Each break character becomes one space, so a "\r\n"
// pair shows as two.
wxString extlist_detail::OneLine(const wxString& text)
{
    wxString s = text.length() > kMaxDrawnChars ? text.Left(kMaxDrawnChars) : text;
    s.Replace("\r", " ");
    s.Replace("\n", " ");
    return s;
}

// ---------------------------------------------------------------------------------------------
// Row area

// --- geometry ---

int wxExtListMainWindow::GetLineHeight() const
{
    // Zero marks a height that is not measured yet. The result is kept until ResetLineHeight or
    // RecalculatePositions brings the zero back.
    if (m_lineHeight == 0) {
        wxClientDC dc(const_cast<wxExtListMainWindow*>(this));
        dc.SetFont(m_owner->GetFont());
        int h = dc.GetTextExtent("H").y;
        // A row must hold the taller of text and icon, and image 0 stands for the whole list. Text
        // 13 high with 16 high icons gives 16 + 4 = 20.
        if (m_smallImages && m_smallImages->GetImageCount() > 0) {
            int iw = 0, ih = 0;
            m_smallImages->GetSize(0, iw, ih);
            h = std::max(h, ih);
        }
        // DrawLine puts text 2 pixels below the row's top, so the 4 extra pixels leave 2 above and
        // 2 below. They also keep the height above zero for the code that divides by it.
        m_lineHeight = h + 4;
    }
    return m_lineHeight;
}

wxRect wxExtListMainWindow::GetLineRect(long row) const
{
    const int lh = GetLineHeight();
    return wxRect(1, (int)row * lh, GetHeaderWidth(), lh);
}

// Sums the widths of the columns to the left. With widths 100, 50 and 80, column 2 starts at x 151
// and is 80 wide. A column out of range yields width 0 instead of failing.
wxRect wxExtListMainWindow::GetCellRect(long row, int col) const
{
    const int lh = GetLineHeight();
    int x = 1;
    for (int c = 0; c < col && c < (int)m_columns.size(); ++c) x += m_columns[c].width;
    const int w = col >= 0 && col < (int)m_columns.size() ? m_columns[col].width : 0;
    return wxRect(x, (int)row * lh, w, lh);
}

// Turns the unscrolled rectangles used for layout into window coordinates, which RefreshRect,
// IsExposed and the cell editor need.
wxRect wxExtListMainWindow::ToClient(const wxRect& r) const
{
    return wxRect(CalcScrolledPosition(r.GetPosition()), r.GetSize());
}

void wxExtListMainWindow::RecalculatePositions()
{
    // Forces a new measurement, since the font or the images may have changed since the last one.
    m_lineHeight = 0;
    const int lh = GetLineHeight();
    // One vertical scroll unit is one line, so the vertical view start counts rows. EnsureVisible
    // relies on this when it scrolls by units.
    SetScrollRate(15, lh);
    // The 2 extra pixels are the left margin at x 0 and one pixel after the last column.
    SetVirtualSize(GetHeaderWidth() + 2, (int)GetItemCount() * lh);
    m_dirty = false;
    Refresh(false);
}

// Changes merely mark the layout dirty, so a burst of them costs one recalculation here, unless a
// paint or a method that needs positions does it sooner.
void wxExtListMainWindow::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (m_dirty) RecalculatePositions();
}

void wxExtListMainWindow::OnSize(wxSizeEvent& event)
{
    event.Skip();
    m_dirty = true;
}

void wxExtListMainWindow::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    // Repaints the whole row area after the shift instead of just the strip that scrolled into
    // view.
    Refresh(false);
    // The header is a window of its own and does not scroll along. Update paints it at once, so
    // its columns do not trail behind the rows during a sideways scroll.
    if (dx != 0 && m_owner->GetHeaderWindow()) {
        m_owner->GetHeaderWindow()->Refresh();
        m_owner->GetHeaderWindow()->Update();
    }
}

// --- refresh ---

void wxExtListMainWindow::RefreshCell(long row, int col)
{
    // With a dirty layout the cell's position may be stale, and RecalculatePositions repaints
    // everything anyway.
    if (!m_owner->IsShownOnScreen() || m_owner->IsFrozen() || m_dirty) return;
    const wxRect r = ToClient(GetCellRect(row, col)).Intersect(wxRect(GetClientSize()));
    if (!r.IsEmpty()) RefreshRect(r, !m_owner->HasExtFlag(wxLC_EXT_NO_BORDER));
}

void wxExtListMainWindow::EnsureVisible(long row)
{
    if (row < 0 || row >= GetItemCount()) return;
    // Both the row's position and the scroll range must be current, or a row that was just added
    // could not be scrolled to.
    if (m_dirty) RecalculatePositions();
    const wxRect r = GetLineRect(row);
    int vx = 0, vy = 0, ux = 0, uy = 0;
    GetViewStart(&vx, &vy);
    GetScrollPixelsPerUnit(&ux, &uy);
    // The unit is zero while scrolling is not set up, and the divisions below need it above zero.
    if (uy <= 0) return;
    const int top = vy * uy, h = GetClientSize().y;
    // Scrolls no further than needed and leaves the horizontal position alone (-1). Downwards it
    // keeps 5 spare pixels and rounds up: with lines of 20, a window 100 high at the top and row 5
    // ending at 119, (119 + 5 - 100 + 19) / 20 gives unit 2, so y 40 to 139 is shown.
    if (r.y < top) Scroll(-1, r.y / uy);
    else if (r.GetBottom() + 5 > top + h) Scroll(-1, (r.GetBottom() + 5 - h + uy - 1) / uy);
}

void wxExtListMainWindow::RefreshLine(long row)
{
    if (m_dirty || row < 0) return;
    const wxRect r = ToClient(GetLineRect(row));
    // Spans the window's full width, so the strip to the right of the last column is repainted
    // too.
    wxRect full(0, r.y, GetClientSize().x, r.height);
    RefreshRect(full, false);
}

// Repaints from the row down to the window's bottom. A row scrolled off above is clamped to y 0,
// which means the whole window; a row below the bottom asks for nothing.
void wxExtListMainWindow::RefreshLinesFrom(long row)
{
    const wxSize sz = GetClientSize();
    const int y = std::max(0, ToClient(GetLineRect(row)).y);
    if (y < sz.y) RefreshRect(wxRect(0, y, sz.x, sz.y - y), false);
}

// --- painting ---

void wxExtListMainWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Clearing comes before the early returns, so an empty or frozen list shows plain background.
    // DrawLine also counts on it for rows that have no brush of their own.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_dirty && !m_owner->IsFrozen()) RecalculatePositions();
    const long count = GetItemCount();
    if (count == 0 || m_owner->IsFrozen() || m_columns.empty()) return;
    // Shifts the drawing origin by the scroll offset, so everything below draws in the unscrolled
    // coordinates of GetLineRect.
    DoPrepareDC(dc);
    const int lh = GetLineHeight();
    int vx = 0, vy = 0;
    CalcUnscrolledPosition(0, 0, &vx, &vy);
    const int h = GetClientSize().y;
    // Takes one row more on either side of the view, then clamps to existing rows. Scrolled to 100
    // with lines of 20 and a height of 90, this gives rows 4 to 10.
    long first = vy / lh - 1, last = (vy + h) / lh + 1;
    first = std::max(0L, first);
    last = std::min(count - 1, last);
    if (first > last) return;
    // The event is handled before any row is drawn, so the owner can fetch the whole range, first
    // in m_oldItemIndex and last in m_itemIndex, before OnGetItemText asks for single cells.
    if (IsVirtual()) {
        wxExtListEvent hint(wxEVT_COMMAND_EXTLIST_CACHE_HINT, m_owner->GetId());
        hint.SetEventObject(m_owner);
        hint.m_oldItemIndex = first;
        hint.m_itemIndex = last;
        m_owner->GetEventHandler()->ProcessEvent(hint);
    }
    dc.SetFont(m_owner->GetFont());
    for (long row = first; row <= last; ++row) {
        const wxRect r = GetLineRect(row);
        if (!IsExposed(ToClient(r))) continue;
        DrawLine(dc, row, r);
    }
    // The rules come after the rows because the row backgrounds would otherwise paint over them.
    const wxColour rule = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    dc.SetPen(wxPen(rule));
    const int width = GetHeaderWidth();
    if (m_owner->HasExtFlag(wxLC_HRULES)) {
        for (long row = first; row <= last; ++row) {
            // The rule takes the last pixel of its row: for row 0 with lines of 20 that is y 19.
            const int y = (int)(row + 1) * lh - 1;
            dc.DrawLine(1, y, 1 + width, y);
        }
    }
    if (m_owner->HasExtFlag(wxLC_VRULES)) {
        const int top = (int)first * lh, bottom = (int)(last + 1) * lh;
        int x = 1;
        for (const auto& c : m_columns) {
            x += c.width;
            dc.DrawLine(x - 1, top, x - 1, bottom);
        }
    }
}

// Draws one row in unscrolled coordinates. The background comes from the first that applies: the
// selection, the row's own attribute, then the alternating colours.
void wxExtListMainWindow::DrawLine(wxDC& dc, long row, const wxRect& rect)
{
    const wxExtListItemAttr* attr = RowAttr(row);
    // The flag hides the selection on screen only; the row stays selected and is reported as such.
    const bool selected = IsHighlighted(row) && !m_owner->HasExtFlag(wxLC_EXT_HIDE_SELECTION);
    const wxBrush* brush = nullptr;
    // Must live as long as the pointer above, which may point to it until the rectangle is drawn.
    wxBrush own;
    if (selected) {
        brush = m_hasFocus ? &m_highlightBrush : &m_highlightUnfocusedBrush;
    } else if (attr && attr->HasBackgroundColour()) {
        own = wxBrush(attr->GetBackgroundColour());
        brush = &own;
    } else if (m_owner->HasExtFlag(wxLC_EXT_ALTERNATE_ROWS)) {
        // Rows are numbered from 0, so the first row takes m_oddColour and the second
        // m_evenColour.
        own = wxBrush(row % 2 == 0 ? m_oddColour : m_evenColour);
        brush = &own;
    }
    if (brush) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*brush);
        dc.DrawRectangle(rect);
    }
    const wxFont rowFont = attr && attr->HasFont() ? attr->GetFont() : m_owner->GetFont();
    const int lh = GetLineHeight();
    int x = rect.x + 1;
    const int y = rect.y + 2;
    for (int col = 0; col < (int)m_columns.size(); ++col) {
        const wxExtListHeaderData& column = m_columns[col];
        if (!IsExposed(ToClient(wxRect(x, rect.y, column.width, lh)))) {
            // The position must still advance, or the columns after a skipped one would be drawn
            // too far left.
            x += column.width;
            continue;  // a one-cell repaint draws that cell only
        }
        // These shrink as the image and the check box take their room, while x and the column's
        // width stay intact for the next column.
        int cx = x, cw = column.width;
        const wxExtListItemData* cell = nullptr;
        // A row may hold fewer cells than there are columns. The pointer then stays null, and the
        // cell has no image and no text.
        if (!IsVirtual() && col < (int)m_lines[row]->cells.size()) cell = &m_lines[row]->cells[col];
        const int image = IsVirtual() ? (col == 0 ? m_owner->OnGetItemImage(row) : -1) : (cell ? cell->image : -1);
        // An index outside the list draws nothing and takes no room. A 16 pixel icon moves the
        // rest of the cell 21 pixels to the right.
        if (image >= 0 && m_smallImages && image < m_smallImages->GetImageCount()) {
            int iw = 0, ih = 0;
            m_smallImages->GetSize(image, iw, ih);
            m_smallImages->Draw(image, dc, cx, rect.y + (lh - ih) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
            cx += iw + 5;
            cw -= iw + 5;
        }
        if (column.kind == wxEXTLIST_KIND_CHECKBOX) {
            // The box is centred in a square as wide as the line is high, and that square is taken
            // from the text's room even if the bitmap is not valid.
            const wxBitmap& bmp = IsItemChecked(row) ? m_bmpChecked : m_bmpUnchecked;
            if (bmp.IsOk())
                dc.DrawBitmap(bmp, cx + (lh - bmp.GetWidth()) / 2, rect.y + (lh - bmp.GetHeight()) / 2, false);
            cx += lh;
            cw -= lh;
        }
        const wxString text = IsVirtual() ? m_owner->OnGetItemText(row, col) : (cell ? cell->text : wxString());
        if (!text.empty() && cw - 8 > 0) {
            // Set for each cell, since the device context would otherwise keep the font of the
            // cell before. A cell's font wins over the row's, which wins over the control's.
            dc.SetFont(cell && cell->hasFont ? cell->font : rowFont);
            wxColour colour = cell ? cell->textColour : *wxBLACK;
            // Attribute text colours count for virtual lists only; stored rows use the colour of
            // each cell. The selection does not change the text colour.
            if (IsVirtual() && attr && attr->HasTextColour()) colour = attr->GetTextColour();
            dc.SetTextForeground(colour);
            const int avail = cw - 8;
            wxString shown = extlist_detail::OneLine(text);
            int tw = dc.GetTextExtent(shown).x;
            if (tw > avail) {
                shown = wxControl::Ellipsize(shown, dc, wxELLIPSIZE_END, avail);
                // Measured again because right and centred alignment need the width of the
                // shortened text.
                tw = dc.GetTextExtent(shown).x;
            }
            // For a cell at 100 with 80 pixels left and text 40 wide, left alignment starts at
            // 104, right at 136 and centred at 120.
            int tx = cx + 4;
            if (column.format == wxLIST_FORMAT_RIGHT) tx = cx + cw - 4 - tw;
            else if (column.format == wxLIST_FORMAT_CENTRE) tx = cx + (cw - tw) / 2;
            wxDCClipper clip(dc, wxRect(cx, rect.y, avail + 4, lh));
            dc.DrawText(shown, std::max(tx, cx), y);
        }
        x += column.width;
    }
}

// ---------------------------------------------------------------------------------------------
// The control's geometry and looks

bool wxExtGenericListCtrl::GetItemRect(long item, wxRect& rect) const
{
    // On failure the caller's rectangle is left untouched.
    if (!m_main || item < 0 || item >= GetItemCount()) return false;
    if (m_main->IsDirty()) m_main->RecalculatePositions();
    const wxRect r = m_main->GetLineRect(item);
    // The result is relative to the row area's window, with scrolling applied, so it may lie
    // outside the visible part.
    rect = wxRect(m_main->CalcScrolledPosition(r.GetPosition()), r.GetSize());
    return true;
}

// Counts rows that fit whole: a height of 110 with lines of 20 gives 5.
int wxExtGenericListCtrl::GetCountPerPage() const
{
    return m_main ? m_main->GetClientSize().y / m_main->GetLineHeight() : 0;
}

long wxExtGenericListCtrl::GetTopItem() const
{
    if (!m_main) return 0;
    int x = 0, y = 0;
    m_main->CalcUnscrolledPosition(0, 0, &x, &y);
    // A first row that is partly scrolled off still counts as the top one.
    return y / m_main->GetLineHeight();
}

// The caller keeps ownership of the list passed here and must keep it alive while it is set. A
// list the control owned before is deleted.
void wxExtGenericListCtrl::SetImageList(wxImageList* list)
{
    if (m_ownsImageListSmall) delete m_imageListSmall;
    m_imageListSmall = list;
    m_ownsImageListSmall = false;
    if (m_main) {
        m_main->m_smallImages = list;
        // Icons can set the line height, so the cached one is no longer valid.
        m_main->ResetLineHeight();
        m_main->MarkDirty();
    }
}

bool wxExtGenericListCtrl::SetBackgroundColour(const wxColour& c)
{
    if (m_main) {
        m_main->SetBackgroundColour(c);
        // Marking the layout dirty is what gets the rows repainted, through RecalculatePositions.
        m_main->MarkDirty();
    }
    return wxControl::SetBackgroundColour(c);
}

bool wxExtGenericListCtrl::SetForegroundColour(const wxColour& c)
{
    if (m_main) {
        m_main->SetForegroundColour(c);
        m_main->MarkDirty();
    }
    return wxControl::SetForegroundColour(c);
}

bool wxExtGenericListCtrl::SetFont(const wxFont& font)
{
    // When the base class reports no change, line height and header stay as they are.
    if (!wxControl::SetFont(font)) return false;
    if (m_main) {
        m_main->SetFont(font);
        m_main->ResetLineHeight();
        m_main->MarkDirty();
    }
    if (m_header) {
        m_header->SetFont(font);
        // The header's height follows its font, so the child windows must be laid out again.
        m_headerHeight = m_header->ComputeHeight();
        LayoutChildren();
    }
    return true;
}

wxColour wxExtGenericListCtrl::GetForegroundColour() const
{
    return m_main ? m_main->GetForegroundColour() : wxColour();
}

wxColour wxExtGenericListCtrl::GetBackgroundColour() const
{
    return m_main ? m_main->GetBackgroundColour() : wxColour();
}

void wxExtGenericListCtrl::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (!rect) {
        wxControl::Refresh(eraseBackground, nullptr);
        if (m_main) m_main->Refresh(eraseBackground);
        if (m_header) m_header->Refresh(eraseBackground);
        return;
    }
    wxControl::Refresh(eraseBackground, rect);
    for (wxWindow* w : {(wxWindow*)m_header, (wxWindow*)m_main}) {
        if (!w) continue;
        wxRect r = rect->Intersect(w->GetRect());
        if (!r.IsEmpty()) {
            // The child expects its own coordinates. If the row area sits at y 24, a refresh of y
            // 10 to 59 reaches it as y 0 to 35.
            r.Offset(-w->GetPosition());
            w->Refresh(eraseBackground, &r);
        }
    }
}

void wxExtGenericListCtrl::Update()
{
    if (m_main) {
        // Positions come first, so that the immediate paint shows the new layout and includes the
        // refresh the recalculation asks for.
        if (m_main->IsDirty()) m_main->RecalculatePositions();
        m_main->Update();
    }
    if (m_header) m_header->Update();
    wxControl::Update();
}

bool wxExtGenericListCtrl::SetCursor(const wxCursor& cursor)
{
    if (m_main) m_main->SetCursor(cursor);
    return wxControl::SetCursor(cursor);
}
