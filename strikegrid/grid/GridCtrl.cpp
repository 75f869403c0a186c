/*
 * Connects the grid model to a wxWidgets window. Mouse, key, scroll and timer events are
 * translated and passed to the inherited CGridModel, which calls back through the Host methods for
 * repainting, scroll bars, capture, cursor and notices. Painting takes the grid lock, since cells
 * may be written on other threads, and changes made there are folded into a queued repaint on the
 * GUI thread. OnDraw lays down background, cells, grid lines, border and tracking line in that
 * order, each over the one before.
 */
#include "strikegrid/grid/GridCtrl.h"

#include <algorithm>

#include <wx/thread.h>

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include "strikegrid/grid/GridDraw.h"
#include <wx/dcclient.h>

// Sent by HostNotify to the grid's parent, which binds to it.
wxDEFINE_EVENT(wxEVT_GRID_NOTIFY, GridNotifyEvent);

namespace {

// Measures text with no window at hand. A memory DC needs a bitmap selected before it can be used,
// and one pixel is enough for measuring.
class ScreenMeasurer : public GridTextMeasurer {
public:
    ScreenMeasurer() : m_bitmap(1, 1) { m_dc.SelectObject(m_bitmap); }
    GridSize Extent(const wxString& text, const GridFont* font) override
    {
        m_dc.SetFont(font ? GridWxFont(*font) : GridWxFont(MessageFont()));
        wxCoord w = 0, h = 0;
        // Empty text is measured as a space to get the line height, then reported with width 0, so
        // blank lines still take up room.
        m_dc.GetTextExtent(text.empty() ? wxString(" ") : text, &w, &h);
        return GridSize{text.empty() ? 0 : int(w), int(h)};
    }
    GridFont MessageFont() override
    {
        GridFont font;
        font.face = wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93");  // 宋体, mapped to a face that covers Chinese
        const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.pointSize = gui.IsOk() ? gui.GetPointSize() : 9;
        return font;
    }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

// Right and bottom come out exclusive: x 10 with width 5 gives right 15. Cell rectangles handed to
// Draw include their last pixel instead.
GridRect FromWx(const wxRect& r) { return GridRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

} // namespace

static GridPoint At(const wxMouseEvent& event) { return GridPoint{event.GetX(), event.GetY()}; }

static int MouseMods(const wxMouseEvent& event)
{
    return (event.ShiftDown() ? GridShift : 0) | (event.ControlDown() ? GridCtrl : 0);
}

// Built on the first call rather than at program start, because bitmaps and DCs need wxWidgets to
// be running. All callers share the one object.
GridTextMeasurer* ScreenTextMeasurer()
{
    static ScreenMeasurer measurer;
    return &measurer;
}

// The window is made in two steps, so that the background style is set before Create. The model
// starts at 0 x 0 and gets its rows and columns only once the window and the system colours are
// there.
CGridCtrl::CGridCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int rows, int cols,
                     int fixedRows, int fixedCols)
    : wxWindow(), CGridModel(0, 0, 0, 0, ScreenTextMeasurer()), m_autoScroll(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxWindow::Create(parent, id, pos, size, wxWANTS_CHARS | wxHSCROLL | wxVSCROLL | wxBORDER_NONE, "MFCGridCtrl");
    HostSysColors(&m_crSysText, &m_crSysWindow, &m_crSysFace, &m_crSysShadow);
    // Visits all four default cells: the three fixed kinds get the face colour, the ordinary one
    // the window colour.
    for (bool fixedRow : {false, true})
        for (bool fixedCol : {false, true}) {
            CGridDefaultCell* cell = GetDefaultCell(fixedRow, fixedCol);
            cell->SetTextColor(m_crSysText);
            cell->SetBackColor(fixedRow || fixedCol ? m_crSysFace : m_crSysWindow);
        }
    SetBackgroundColor(m_crSysShadow);
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRows(fixedRows);
    SetFixedColumns(fixedCols);
    Bind(wxEVT_PAINT, &CGridCtrl::OnPaint, this);
    // Swallows the erase event. OnDraw fills the background itself, and erasing first would
    // flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    for (const wxEventTypeTag<wxScrollWinEvent>& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CGridCtrl::OnScroll, this);
    Bind(wxEVT_KEY_DOWN, &CGridCtrl::OnKeyDownEvent, this);
    Bind(wxEVT_CHAR, &CGridCtrl::OnCharEvent, this);
    for (int command : {wxID_COPY, wxID_CUT, wxID_PASTE, wxID_SELECTALL}) {
        Bind(wxEVT_MENU, &CGridCtrl::OnEditCommand, this, command);
        Bind(wxEVT_UPDATE_UI, &CGridCtrl::OnEditCommandUI, this, command);
    }
    Bind(wxEVT_MOUSEWHEEL, &CGridCtrl::OnWheel, this);
    Bind(wxEVT_LEFT_DOWN, &CGridCtrl::OnLeftDownEvent, this);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnLButtonUp(At(e)); });
    // The tip is checked before the move is passed on, so the model handles the move with an
    // outdated tip already hidden.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        if (m_titleTip && m_titleTip->IsShown() && !m_titleTip->InHover(At(e))) m_titleTip->HideTip();
        OnMouseMove(At(e));
    });
    // Moving onto the tip window also counts as leaving the grid. The tip is kept in that case, or
    // it would vanish under the pointer.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        if (m_titleTip && m_titleTip->IsShown() &&
            !m_titleTip->GetScreenRect().Contains(ClientToScreen(e.GetPosition())))
            m_titleTip->HideTip();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { OnLButtonDblClk(At(e)); });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) { OnRButtonUp(At(e)); });
    Bind(wxEVT_SET_CURSOR, &CGridCtrl::OnSetCursorEvent, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGridCtrl::OnCaptureLostEvent, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CGridCtrl::OnSysColour, this);
    Bind(wxEVT_TIMER, &CGridCtrl::OnTimerEvent, this);
    UpdateScrollBars();
}

// The timer reports to this window and must not outlive it, and wxWidgets does not allow a window
// to be destroyed while it holds the mouse capture.
CGridCtrl::~CGridCtrl()
{
    m_autoScroll.Stop();
    if (HasCapture()) ReleaseMouse();
    if (s_clipboardOwned) s_flushClipboard();
}

// Creates the tip on first need. Code that only hides or tests a tip looks at m_titleTip instead,
// so that it does not create one.
CTitleTip& CGridCtrl::TitleTip()
{
    if (!m_titleTip) m_titleTip = new CTitleTip(this);
    return *m_titleTip;
}

// Uses the codes of CursorForMode: 1 for resizing rows, 2 for resizing columns, anything else the
// arrow.
void CGridCtrl::HostSetCursor(int cursor)
{
    SetCursor(wxCursor(cursor == 1 ? wxCURSOR_SIZENS : cursor == 2 ? wxCURSOR_SIZEWE : wxCURSOR_ARROW));
}

void CGridCtrl::HostBusy(bool on)
{
    // Cursor calls belong to the GUI thread. Another thread skips both the begin and the end, so
    // the pairs stay balanced.
    if (!wxIsMainThread()) return;
    if (on)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

// The HasCapture tests make repeated calls harmless: wxWidgets stacks captures and objects to a
// release without one.
void CGridCtrl::HostCapture(bool take)
{
    if (take && !HasCapture()) CaptureMouse();
    if (!take && HasCapture()) ReleaseMouse();
}

void CGridCtrl::HostTrackingLine(bool vertical, int pos)
{
    // GTK 3 draws no inverted lines: the line is painted over the cells with the rest of the
    // picture, and the strips it leaves and enters are repainted.
    const wxSize size = GetClientSize();
    // A negative position means no line. For a line at 100 the strip covers pixels 98 to 102,
    // enough for the two pixels, 99 and 100, that OnDraw paints.
    auto strip = [&](bool v, int at) {
        if (at < 0) return;
        RefreshRect(v ? wxRect(at - 2, 0, 5, size.y) : wxRect(0, at - 2, size.x, 5), false);
    };
    // The old strip must be queued before the position is overwritten, or the old line would stay
    // on screen. Passing -1 therefore just removes the line.
    strip(m_trackVertical, m_trackPos);
    m_trackPos = pos;
    m_trackVertical = vertical;
    strip(vertical, pos);
}

void CGridCtrl::HostShowTitleTip(const GridRect& rect, const wxString& text, const GridRect& hover,
                                 const GridFont* font)
{
    TitleTip().ShowTip(rect, text, 0, &hover, font, m_crTipText, m_crTipBack);
}

void CGridCtrl::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxWindow::Refresh(eraseBackground, rect);
}

// Sets the window's font and also the model's default font. The weight is reduced to two steps:
// 700 from bold upwards, 400 below, so a semibold 600 becomes 400. An invalid font leaves the
// model's default as it was.
bool CGridCtrl::SetFont(const wxFont& font)
{
    const bool ok = wxWindow::SetFont(font);
    if (font.IsOk()) {
        GridFont desc;
        desc.face = font.GetFaceName();
        desc.pointSize = font.GetPointSize();
        desc.weight = font.GetWeight() >= wxFONTWEIGHT_BOLD ? 700 : 400;
        desc.italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
        desc.underline = font.GetUnderlined();
        SetDefaultFont(desc);
    }
    return ok;
}

// Count and size reach the model only here, so images added to the list later need another call.
// The size of the first image stands for all; a null or empty list gives 0 x 0.
void CGridCtrl::SetImageList(wxImageList* images)
{
    m_images = images;
    int w = 0, h = 0;
    if (images && images->GetImageCount() > 0) images->GetSize(0, w, h);
    SetImageSize(images ? images->GetImageCount() : 0, GridSize{w, h});
}

void CGridCtrl::DrawCellImage(wxDC* dc, int image, int x, int y)
{
    if (m_images && dc) m_images->Draw(image, *dc, x, y, wxIMAGELIST_DRAW_NORMAL, true);
}

GridSize CGridCtrl::HostClientSize() const
{
    const wxSize size = GetClientSize();
    return GridSize{std::max(0, size.x), std::max(0, size.y)};
}

// What a shown bar takes from the client area: nothing where the toolkit lays its bars over
// the content, as GTK 3 does by default.
int CGridCtrl::HostScrollBarExtent(int bar) const
{
    const wxSize size = GetSize(), client = GetClientSize();
    const bool shown = bar == SB_VERT ? HasVertBar() : HasHorzBar();
    // Measured only while the bar is shown; for a hidden bar the last known extent is returned. A
    // window 400 wide with a client width of 385 gives 15, a bar laid over the content gives 0.
    if (shown) m_barExtent[bar] = std::max(0, bar == SB_VERT ? size.x - client.x : size.y - client.y);
    return m_barExtent[bar];
}

GridSize CGridCtrl::HostScreenPpi() const
{
    // wxClientDC wants a non-const window, hence the cast; nothing is drawn. If no DC can be had,
    // the size returned is empty.
    wxClientDC dc(const_cast<CGridCtrl*>(this));
    if (!dc.IsOk()) return {};
    const wxSize ppi = dc.GetPPI();
    return GridSize{ppi.x, ppi.y};
}

void CGridCtrl::HostApplyScrollBar(int bar)
{
    const int orient = bar == SB_HORZ ? wxHORIZONTAL : wxVERTICAL;
    const bool shown = bar == SB_HORZ ? HasHorzBar() : HasVertBar();
    // The extra 1 turns the model's last position into the length wxWidgets expects: 499 becomes
    // 500. The page is at least 1, and an all-zero call removes the bar.
    if (shown)
        SetScrollbar(orient, m_gridScrollPos[bar], std::max(1, m_gridScrollPage[bar]), GetScrollBarRange(bar) + 1);
    else
        SetScrollbar(orient, 0, 0, 0);
}

bool CGridCtrl::HostOnGuiThread() const { return wxIsMainThread(); }

// Off the GUI thread the rectangle is dropped and the whole window is repainted. The exchange lets
// only the first caller queue the work, so a hundred cells changed before the GUI thread gets to
// it cost one repaint.
void CGridCtrl::HostInvalidate(const GridRect* rect)
{
    if (!wxIsMainThread()) {
        // Cells changed on another thread (under the grid lock): the GUI thread repaints.
        if (!m_repaintQueued.exchange(true))
            CallAfter([this] {
                // Cleared before the refresh, so that a change arriving from now on queues a
                // repaint of its own.
                m_repaintQueued = false;
                wxWindow::Refresh(false);
            });
        return;
    }
    // A null rectangle stands for the whole window.
    if (rect)
        RefreshRect(ToWxRect(*rect), false);
    else
        wxWindow::Refresh(false);
}

// The parent's handler runs before this returns, and the result it sets on the event is handed
// back to the model. Without a parent the answer is 0.
long CGridCtrl::HostNotify(const GridNotifyInfo& info)
{
    wxWindow* owner = GetParent();
    if (!owner) return 0;
    GridNotifyEvent event(wxEVT_GRID_NOTIFY, GetId());
    event.SetEventObject(this);
    event.SetInfo(info);
    owner->GetEventHandler()->ProcessEvent(event);
    return event.GetResult();
}

void CGridCtrl::HostSysColors(COLORREF* text, COLORREF* window, COLORREF* face, COLORREF* shadow) const
{
    *text = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    *window = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    *face = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    *shadow = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
}

void CGridCtrl::HostStopTimer() { m_autoScroll.Stop(); }

void CGridCtrl::StartAutoScroll()
{
    // Records in the model's state that the timer is running, before the first tick can arrive.
    m_timer = true;
    m_autoScroll.Start(m_timerPeriod);
}

// Asks for the pointer's position itself, because a pointer held still outside the grid sends no
// motion events while scrolling has to go on.
void CGridCtrl::OnTimerEvent(wxTimerEvent&)
{
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    OnAutoScrollTick(GridPoint{p.x, p.y});
}

// ---- painting ----

void CGridCtrl::OnPaint(wxPaintEvent&)
{
    // Held while painting too, so that cells another thread writes under it are read whole.
    CLockObject lock(GetLock());
    // The update region is valid only inside a paint handler. Its bounding box is used, so two
    // distant dirty cells also repaint what lies between them.
    const wxRect clip = GetUpdateRegion().GetBox();
    if (m_buffered) {
        wxBufferedPaintDC dc(this);
        OnDraw(dc, clip);
    } else {
        wxPaintDC dc(this);
        OnDraw(dc, clip);
    }
}

// Fills the areas under the cells, so that the cells can be drawn without erasing: corner, fixed
// columns, fixed rows, scrollable cells, then whatever lies beyond the last column and row.
void CGridCtrl::PaintBackground(wxDC& dc, const wxRect& clipBox)
{
    const GridRect c = FromWx(clipBox);
    GridRect v;
    GetVisibleScrollableRange(&v);
    const int w = GetFixedColumnsWidth(), h = GetFixedRowsHeight();
    auto fill = [&dc](int l, int t, int r, int b, COLORREF clr) {
        // Areas that clipping has made empty or inverted are dropped here, so callers need not
        // check.
        if (r <= l || b <= t) return;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GridColour(clr)));
        dc.DrawRectangle(l, t, r - l, b - t);
    };
    auto back = [this](CGridDefaultCell* cell) {
        const COLORREF clr = cell->GetBackColor();
        return clr == CLR_DEFAULT ? m_crSysFace : clr;
    };
    if (c.left < w && c.top < h) fill(c.left, c.top, w, h, back(m_cornerCell.get()));
    if (c.left < w && c.top < v.bottom) fill(c.left, c.top, w, v.bottom, back(m_fixedColumnCell.get()));
    // Starts at w - 1 and so overlaps the last pixel column of the corner.
    if (c.top < h && c.right > w && c.left < v.right) fill(w - 1, c.top, v.right, h, back(m_fixedRowCell.get()));
    const COLORREF normal = m_defaultCell->GetBackColor() == CLR_DEFAULT ? m_crSysWindow : m_defaultCell->GetBackColor();
    // Limited to the visible cells, the update box and the area past the fixed cells, so that
    // fixed headers are not painted over.
    fill(std::max({v.left, c.left, w}), std::max({v.top, c.top, h}), std::min(v.right, c.right),
         std::min(v.bottom, c.bottom), normal);
    if (v.right < c.right) fill(v.right, c.top, c.right, c.bottom, m_crBackground);
    // Stops at v.right, because the strip to the right has been filled down to the bottom already.
    if (v.bottom < c.bottom && c.left < v.right) fill(c.left, v.bottom, v.right, c.bottom, m_crBackground);
}

void CGridCtrl::OnDraw(wxDC& dc, const wxRect& clipBox)
{
    // With redrawing switched off nothing is painted, not even the background.
    if (!m_redraw || clipBox.IsEmpty()) return;
    PaintBackground(dc, clipBox);
    const GridRect clip = FromWx(clipBox);
    const int fixedH = GetFixedRowsHeight(), fixedW = GetFixedColumnsWidth();
    const CCellID tl = GetTopLeftScrollableCell();
    GridRect visRect;
    const CCellBlock vis = GetVisibleScrollableRange(&visRect);
    dc.SetFont(GridWxFont(*m_defaultCell->GetFont()));

    auto drawCell = [&](int row, int col, int x, int y, int w, int h) {
        if (CGridCellBase* cell = GetCell(row, col)) {
            // The position is set first, so that the cell knows it while drawing.
            cell->SetPosition(row, col);
            // The rectangle includes its last pixel: x 50 with width 80 ends at 129. Erasing is
            // off because PaintBackground has filled the area.
            cell->Draw(&dc, row, col, GridRect{x, y, x + w - 1, y + h - 1}, false);
        }
    };
    // Rows [r0, r1] from y0 by columns [c0, c1] from x0; clipped says whether to test the clip box.
    auto pass = [&](int r0, int r1, int y0, int c0, int c1, int x0, bool clipped) {
        int y = y0;
        for (int row = r0; row <= r1 && row < m_rowCount; ++row) {
            const int h = GetRowHeight(row);
            // Hidden rows have no height: they are skipped and do not move y.
            if (h <= 0) continue;
            if (clipped && y >= clip.bottom) break;
            // A row above the update box is not drawn but still moves y on, or the rows after it
            // would land too high.
            if (clipped && y + h - 1 < clip.top) {
                y += h;
                continue;
            }
            int x = x0;
            for (int col = c0; col <= c1 && col < m_colCount; ++col) {
                const int w = GetColumnWidth(col);
                if (w <= 0) continue;
                if (clipped && x >= clip.right) break;
                if (!(clipped && x + w - 1 < clip.left)) drawCell(row, col, x, y, w, h);
                x += w;
            }
            y += h;
        }
    };
    // Corner, fixed columns, fixed rows, then scrollable cells. A negative top-left index means
    // nothing scrollable that way, so its pass is left out.
    pass(0, m_fixedRows - 1, 0, 0, m_fixedCols - 1, 0, false);
    if (tl.row >= 0) pass(tl.row, vis.maxRow, fixedH, 0, m_fixedCols - 1, 0, true);
    if (tl.col >= 0) pass(0, m_fixedRows - 1, 0, tl.col, vis.maxCol, fixedW, true);
    if (tl.row >= 0 && tl.col >= 0) pass(tl.row, vis.maxRow, fixedH, tl.col, vis.maxCol, fixedW, true);

    dc.SetPen(wxPen(GridColour(m_crGridLines), 1));
    // Line mode 3 draws both directions, 2 only the vertical lines and 1 only the horizontal ones.
    if ((m_lineMode == 3 || m_lineMode == 2) && tl.col >= 0) {
        int x = fixedW;
        for (int col = tl.col; col <= vis.maxCol; ++col) {
            const int w = GetColumnWidth(col);
            if (w <= 0) continue;
            x += w;
            // The line takes the last pixel of its column: with 60 pixels of fixed columns and a
            // first column of 80, it runs at 139.
            dc.DrawLine(x - 1, fixedH, x - 1, visRect.bottom);
        }
    }
    if ((m_lineMode == 3 || m_lineMode == 1) && tl.row >= 0) {
        int y = fixedH;
        for (int row = tl.row; row <= vis.maxRow; ++row) {
            const int h = GetRowHeight(row);
            if (h <= 0) continue;
            y += h;
            dc.DrawLine(fixedW, y - 1, visRect.right, y - 1);
        }
    }
    dc.SetPen(wxNullPen);
    PaintBorder(dc);
    // Painted last, so that the line being dragged stays visible above cells and border.
    if (m_trackPos >= 0) {
        const wxSize size = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
        if (m_trackVertical)
            dc.DrawRectangle(m_trackPos - 1, 0, 2, size.y);
        else
            dc.DrawRectangle(0, m_trackPos - 1, size.x, 2);
    }
}

// Two nested one-pixel rectangles make a frame two pixels thick: in a 300 x 200 client area the
// inner one starts at 1, 1 and measures 298 x 198.
void CGridCtrl::PaintBorder(wxDC& dc)
{
    const GridSize size = HostClientSize();
    dc.SetPen(wxPen(GridColour(0xC0C0C0), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.cx, size.cy);
    dc.DrawRectangle(1, 1, size.cx - 2, size.cy - 2);
    dc.SetPen(wxNullPen);
}

// ---- events ----

void CGridCtrl::OnScroll(wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Stays in place for an event type that matches none of the tests below.
    int code = SB_ENDSCROLL;
    if (type == wxEVT_SCROLLWIN_TOP) code = SB_TOP;
    else if (type == wxEVT_SCROLLWIN_BOTTOM) code = SB_BOTTOM;
    else if (type == wxEVT_SCROLLWIN_LINEUP) code = SB_LINEUP;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN) code = SB_LINEDOWN;
    else if (type == wxEVT_SCROLLWIN_PAGEUP) code = SB_PAGEUP;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN) code = SB_PAGEDOWN;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK) code = SB_THUMBTRACK;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE) code = SB_THUMBPOSITION;
    if (event.GetOrientation() == wxHORIZONTAL)
        OnHScroll(code, event.GetPosition());
    else
        OnVScroll(code, event.GetPosition());
}

static int GridMods(const wxKeyEvent& event)
{
    return (event.ShiftDown() ? GridShift : 0) | (event.ControlDown() ? GridCtrl : 0);
}

void CGridCtrl::OnKeyDownEvent(wxKeyEvent& event)
{
    // Keys with Alt belong to the system (menus, accelerators).
    if (event.AltDown()) {
        event.Skip();
        return;
    }
    HideTitleTip();
    int key = event.GetKeyCode();
    // Letters are folded to upper case, so the model gets one code for a key whatever its case.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    // A handled key ends here and produces no character event. With KeyDefault the event is
    // skipped, so that wxWidgets goes on to send the character to OnCharEvent. An unwanted key
    // moves the focus on, backwards with Shift.
    switch (OnKeyDown(key, GridMods(event))) {
    case KeyHandled: break;
    case KeyDefault: event.Skip(); break;
    case KeyNotWanted:
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        break;
    }
}

void CGridCtrl::OnCharEvent(wxKeyEvent& event)
{
    if (event.AltDown()) {
        event.Skip();
        return;
    }
    // Keys without a character, such as the arrows, have no Unicode value and fall back to the key
    // code.
    const int ch = event.GetUnicodeKey() != WXK_NONE ? int(event.GetUnicodeKey()) : event.GetKeyCode();
    OnChar(ch, GridMods(event));
    event.Skip();
}

// The standard edit commands (a menu's or a toolbar's), as the Ctrl shortcuts do them.
void CGridCtrl::OnEditCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_COPY: EditCopy(); break;
    case wxID_CUT: EditCut(); break;
    case wxID_PASTE: EditPaste(); break;
    case wxID_SELECTALL: EditSelectAll(); break;
    default: event.Skip(); break;
    }
}

// Decides whether the commands can be used. Paste needs both a place to paste into and text on the
// clipboard.
void CGridCtrl::OnEditCommandUI(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case wxID_COPY: event.Enable(CanCopy()); break;
    case wxID_CUT: event.Enable(CanCut()); break;
    case wxID_PASTE: event.Enable(CanPasteInto() && ClipboardHasText()); break;
    case wxID_SELECTALL: event.Enable(CanSelectAll()); break;
    default: event.Skip(); break;
    }
}

// Rotation is rescaled to 120 per notch, whatever unit the device reports: 30 with a delta of 30
// becomes 120. The lower bound of 1 prevents a division by zero.
void CGridCtrl::OnWheel(wxMouseEvent& event)
{
    // The steps are posted: they run after the wheel event.
    const std::vector<int> codes = OnMouseWheel(event.GetWheelRotation() * 120 / std::max(1, event.GetWheelDelta()));
    const bool horizontal = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
    // Code and axis are captured by value, since the event is gone by the time the step runs.
    for (int code : codes)
        CallAfter([this, code, horizontal] { horizontal ? OnHScroll(code) : OnVScroll(code); });
}

void CGridCtrl::OnLeftDownEvent(wxMouseEvent& event)
{
    OnLButtonDown(At(event), MouseMods(event));
}

void CGridCtrl::OnSetCursorEvent(wxSetCursorEvent& event)
{
    switch (CursorForMode(GridPoint{event.GetX(), event.GetY()})) {
    case 1: event.SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
    case 2: event.SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
    // The event is left without a cursor, so the choice falls to wxWidgets.
    case -1: break;
    default: event.SetCursor(wxCursor(wxCURSOR_ARROW)); break;
    }
}

// wxWidgets requires a window that captures the mouse to handle this event. The capture is already
// gone, so the model only has to drop the drag in progress.
void CGridCtrl::OnCaptureLostEvent(wxMouseCaptureLostEvent&) { OnCaptureLost(); }

void CGridCtrl::OnSysColour(wxSysColourChangedEvent& event)
{
    OnSysColorChange();
    // Passed on, so that the default handling of the colour change still takes place.
    event.Skip();
}
