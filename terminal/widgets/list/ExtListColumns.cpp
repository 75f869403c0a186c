// The list control's columns: column data and widths, the header window with its clicks and
// border drags, and the sort a header click starts.
#include "terminal/widgets/list/ExtListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrlInternal.h"
#include "terminal/widgets/list/ExtListSort.h"

// ---------------------------------------------------------------------------------------------
// Row area

// --- columns ---

int wxExtListMainWindow::GetHeaderWidth() const
{
    int w = 0;
    for (const auto& c : m_columns) w += c.width;
    return w;
}

// Only ever raises the stored width. A text 40 pixels wide with a 16 pixel image counts as 40 + 5
// + 16 = 61; a cell without text is ignored even if it has an image.
void wxExtListMainWindow::UpdateWidest(int col, const wxExtListItemData& cell)
{
    if (col < 0 || col >= (int)m_columns.size() || cell.text.empty()) return;
    wxClientDC dc(this);
    dc.SetFont(cell.hasFont ? cell.font : m_owner->GetFont());
    int w = dc.GetTextExtent(extlist_detail::OneLine(cell.text)).x + 5;
    if (cell.image >= 0 && m_smallImages) {
        int iw = 0, ih = 0;
        m_smallImages->GetSize(cell.image, iw, ih);
        w += iw;
    }
    if (w > m_columns[col].widest) m_columns[col].widest = w;
}

// Null for a column that does not exist. The pointer leads into the column list, so do not keep it
// across an insert or delete of columns.
const wxExtListHeaderData* wxExtListMainWindow::GetColumnData(int col) const
{
    return col >= 0 && col < (int)m_columns.size() ? &m_columns[col] : nullptr;
}

void wxExtListMainWindow::InsertColumn(int col, const wxExtListHeaderData& data)
{
    if (col < 0 || col >= (int)m_columns.size()) col = (int)m_columns.size();
    // Read before the insert, which makes the list non-empty.
    const bool first = m_columns.empty();
    m_columns.insert(m_columns.begin() + col, data);
    for (auto& l : m_lines) {
        if (first && l->cells.size() == 1) continue;  // the one cell of a row made without columns
        // A row may have fewer cells than there are columns, so the position is limited to the
        // row's end.
        l->cells.insert(l->cells.begin() + std::min<size_t>(col, l->cells.size()), wxExtListItemData());
    }
    m_dirty = true;
}

void wxExtListMainWindow::DeleteColumn(int col)
{
    if (col < 0 || col >= (int)m_columns.size()) return;
    // The editor is tied to a column number, so it closes before the columns shift.
    if (m_editor) m_editor->Finish(false);
    m_columns.erase(m_columns.begin() + col);
    for (auto& l : m_lines) {
        // A row's last cell is emptied rather than removed: a row keeps at least one cell, which
        // InsertColumn reuses for the next first column.
        if (col < (int)l->cells.size() && l->cells.size() > 1) l->cells.erase(l->cells.begin() + col);
        else if (l->cells.size() == 1) l->cells[0] = wxExtListItemData();
    }
    // The item data was in the cells just emptied, so lookups by data must no longer find these
    // rows.
    if (m_columns.empty()) m_dataIndex.clear();
    m_dirty = true;
}

void wxExtListMainWindow::SetColumn(int col, const wxExtListItem& item)
{
    if (col < 0 || col >= (int)m_columns.size()) return;
    wxExtListHeaderData& c = m_columns[col];
    c.mask = item.m_mask;
    c.columnId = item.m_columnId;
    if (item.m_mask & wxLIST_MASK_TEXT) c.text = item.m_text;
    if (item.m_mask & wxLIST_MASK_IMAGE) c.image = item.m_image;
    if (item.m_mask & wxLIST_MASK_FORMAT) c.format = item.m_format;
    if (item.m_mask & wxLIST_MASK_EXT_KIND) c.kind = item.m_kind;
    // Only bits named in the state mask change: state 5 with mask 4 and new state 0 becomes 1.
    if (item.m_mask & wxLIST_MASK_STATE) c.state = (c.state & ~item.m_stateMask) | (item.m_state & item.m_stateMask);
    // Comes after the text, because wxLIST_AUTOSIZE_USEHEADER measures the column's new heading.
    if (item.m_mask & wxLIST_MASK_WIDTH) SetColumnWidth(col, item.m_width);
    m_dirty = true;
}

// Leaves at most one column selected; -1, which ColumnAt gives for a click beyond the columns,
// clears them all.
void wxExtListMainWindow::SelectColumn(int col)
{
    for (int i = 0; i < (int)m_columns.size(); ++i) {
        wxExtListHeaderData& c = m_columns[i];
        c.mask |= wxLIST_MASK_STATE;
        c.state = i == col ? (c.state | wxLIST_STATE_SELECTED) : (c.state & ~wxLIST_STATE_SELECTED);
    }
}

void wxExtListMainWindow::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= (int)m_columns.size()) return;
    wxExtListHeaderData& c = m_columns[col];
    wxClientDC dc(this);
    dc.SetFont(m_owner->GetFont());
    if (width == wxLIST_AUTOSIZE_USEHEADER) {
        width = dc.GetTextExtent(c.text).x + 10;
    } else if (width == wxLIST_AUTOSIZE) {
        // A virtual list stores no rows to measure, so autosize falls back to a fixed width.
        if (IsVirtual()) {
            width = 80;
        } else {
            if (c.measureAgain) {
                // UpdateWidest never lowers the value, so a fresh measurement starts from 0;
                // otherwise a deleted long text would keep the column wide. A widest text of 60
                // pixels is stored as 65 and gives a column of 75.
                c.widest = 0;
                for (const auto& l : m_lines)
                    if (col < (int)l->cells.size()) UpdateWidest(col, l->cells[col]);
                c.measureAgain = false;
            }
            width = c.widest + 10;
        }
    }
    c.SetWidth(width);
    m_dirty = true;
}

void wxExtListMainWindow::SetColumnKind(int col, int kind)
{
    if (col >= 0 && col < (int)m_columns.size()) m_columns[col].kind = kind;
}

// Longest by character count, not by pixels. On a tie the earlier row wins, and the heading is
// taken only if it is longer than every cell. A virtual list is asked for the text of each row.
wxString wxExtListMainWindow::GetLongestColumnText(int col) const
{
    if (col < 0 || col >= (int)m_columns.size()) return wxString();
    wxString best;
    for (long r = 0; r < GetItemCount(); ++r) {
        const wxString t = CellText(r, col);
        if (t.length() > best.length()) best = t;
    }
    if (m_columns[col].text.length() > best.length()) best = m_columns[col].text;
    return best;
}

// --- sort ---

void wxExtListMainWindow::SortLines(int col, bool ascending)
{
    // Sorts row numbers rather than lines, then moves each line once. Virtual lists are left
    // alone, as their rows belong to the owner.
    if (IsVirtual() || col < 0 || col >= (int)m_columns.size() || m_lines.empty()) return;
    const size_t n = m_lines.size();
    // Owns the converted texts while the sort cells point into them. It has its full size from the
    // start, so no string moves and the pointers stay valid until the sort is done.
    std::vector<std::string> texts(n);
    std::vector<ExtListSortCell> cells(n);
    for (size_t i = 0; i < n; ++i) {
        const wxExtListLineData& l = *m_lines[i];
        ExtListSortCell& s = cells[i];
        s.serial = l.serial;
        // A row too short for this column takes part with an empty text and default sort values.
        if (col < (int)l.cells.size()) {
            const wxExtListItemData& c = l.cells[col];
            texts[i] = qm::WxToGbk(c.text);
            s.sortInt = c.sortInt;
            s.sortDouble = c.sortDouble;
            s.hasInt = c.hasInt;
            s.hasDouble = c.hasDouble;
            s.numericText = c.numericText;
        }
        s.text = texts[i].c_str();
    }
    // order[i] is the old row of the line that goes to row i: with {2, 0, 1} the old row 2 comes
    // first.
    const std::vector<size_t> order =
        StableOrder(n, [&](size_t a, size_t b) { return CompareListCells(cells[a], cells[b], ascending); });
    // The editor closes only if its own row moves, and before the lines are taken out of m_lines.
    if (m_editor) {
        const long edited = m_editor->Row();
        if (edited >= 0 && edited < (long)n && order[edited] != (size_t)edited) m_editor->Finish(false);
    }
    std::vector<std::unique_ptr<wxExtListLineData>> sorted(n);
    bool moved = false;
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = std::move(m_lines[order[i]]);
        if (order[i] != i) moved = true;
    }
    // The current row follows its line.
    long current = -1;
    for (size_t i = 0; i < n; ++i) {
        if ((long)order[i] == m_current) current = (long)i;
    }
    m_lines.swap(sorted);
    m_current = current;
    for (size_t i = 0; i < n; ++i) {
        m_lines[i]->rowIndex = (long)i;
    }
    // Each row number may have changed, so the index is rebuilt from cell 0. If two rows share the
    // same data, the lower one on screen is found.
    m_dataIndex.clear();
    for (size_t i = 0; i < n; ++i) {
        if (!m_lines[i]->cells.empty()) m_dataIndex[m_lines[i]->cells[0].data] = (long)i;
    }
    // A sort that leaves the order as it was causes no relayout and no repaint.
    if (moved) {
        m_dirty = true;
        Refresh(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Header

wxExtListHeaderWindow::wxExtListHeaderWindow(wxExtGenericListCtrl* owner, wxExtListMainWindow* main, long style)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE, "wxExtListCtrlcolumntitles"),
      m_bgColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)), m_owner(owner), m_main(main)
{
    // wxAutoBufferedPaintDC needs this background style; OnPaint fills the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxExtListHeaderWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_UP, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &wxExtListHeaderWindow::OnMouse, this);
    // Capture can be taken away in mid-drag. The drag then ends without a new width, and the
    // header handles mouse events normally again.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_resizing = false; });
    Bind(wxEVT_SET_FOCUS, &wxExtListHeaderWindow::OnSetFocus, this);
}

// The text extent already includes the descent, which is added a second time as spacing: a height
// of 16 with a descent of 3 gives 16 + 3 + 6 = 25.
int wxExtListHeaderWindow::ComputeHeight() const
{
    wxClientDC dc(const_cast<wxExtListHeaderWindow*>(this));
    dc.SetFont(GetFont());
    int w = 0, h = 0, descent = 0;
    dc.GetTextExtent("Hg", &w, &h, &descent);
    return h + descent + 6;
}

// The header does not keep the focus, so keys go to the rows after a click on a title.
void wxExtListHeaderWindow::OnSetFocus(wxFocusEvent&) { m_main->SetFocus(); }

void wxExtListHeaderWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    int vx = 0, vy = 0, ux = 0, uy = 0;
    m_main->GetViewStart(&vx, &vy);
    m_main->GetScrollPixelsPerUnit(&ux, &uy);
    const int dx = vx * ux;
    // Moves the origin so that columns are drawn at unscrolled positions: at 5 scroll units of 10
    // pixels the origin is -50, and the visible part runs from 50 to w.
    dc.SetDeviceOrigin(-dx, 0);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(GetForegroundColour());
    const wxSize cs = GetClientSize();
    const int w = cs.x + dx, h = cs.y;
    const wxColour bg = m_bgColour;
    // Stops at 0, because an unsigned value would wrap round: 200 becomes 165 and 20 becomes 0.
    auto darker = [](unsigned char c) { return (unsigned char)(c <= 35 ? 0 : c - 35); };
    const wxColour dark(darker(bg.Red()), darker(bg.Green()), darker(bg.Blue()));
    dc.GradientFillLinear(wxRect(0, 0, w, h - 3), bg, bg, wxSOUTH);
    dc.GradientFillLinear(wxRect(0, h - 3, w, h), bg, dark, wxSOUTH);
    const bool sortStyle = m_owner->HasSortStyle();
    wxImageList* images = m_main->m_smallImages;
    // Columns start at 1 here, in ColumnAt and in the drag code. The three must agree, or the
    // borders that can be gripped drift away from the drawn lines.
    int x = 1;
    for (int col = 0; col < m_main->GetColumnCount() && x < w; ++col) {
        const wxExtListHeaderData& c = *m_main->GetColumnData(col);
        const int cw = c.width;
        {
            const wxPen old = dc.GetPen();
            dc.SetPen(wxPen(GetForegroundColour(), 1, wxPENSTYLE_SOLID));
            dc.DrawLine(x + cw, 3, x + cw, h - 6);
            dc.SetPen(old);
        }
        int usable = cw;
        if (sortStyle && m_sortActive && col == m_sortColumn) {
            // Points up when ascending, down when descending.
            const int cx = x + cw - 6, cy = 1 + (h - 2) / 2;
            const wxPoint down[] = {wxPoint(cx - 4, cy - 2), wxPoint(cx + 4, cy - 2), wxPoint(cx, cy + 2)};
            const wxPoint up[] = {wxPoint(cx - 4, cy + 2), wxPoint(cx + 4, cy + 2), wxPoint(cx, cy - 2)};
            dc.SetPen(wxPen(GetForegroundColour()));
            dc.SetBrush(wxBrush(GetForegroundColour()));
            dc.DrawPolygon(3, m_sortAscending ? up : down);
            // Keeps the label clear of the arrow.
            usable -= 12;
        }
        int iw = 0, ih = 0;
        const bool hasImage = c.image >= 0 && images && c.image < images->GetImageCount();
        if (hasImage) images->GetSize(c.image, iw, ih);
        int tw = 0, th = 0;
        dc.GetTextExtent(c.text, &tw, &th);
        // Width of text, image and padding. In a column of 100 a text of 40 gives a label of 48,
        // so right alignment starts it 52 pixels in, or 40 when the sort arrow takes its 12.
        int label = tw + 8 + (hasImage ? iw + 2 : 0);
        int start = x;
        // A label that does not fit stays at the left edge, so its beginning remains visible.
        if (label < usable) {
            if (c.format == wxLIST_FORMAT_RIGHT) start = x + usable - label;
            else if (c.format == wxLIST_FORMAT_CENTRE) start = x + (usable - label) / 2;
        }
        // The clip rectangle needs a positive width; a column with no more room than this shows no
        // label.
        if (usable - 4 > 0) {
            wxDCClipper clip(dc, wxRect(x, 1, usable - 4, h - 4));
            if (hasImage) {
                images->Draw(c.image, dc, start + label - iw - 2, 1 + (h - 4 - ih) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
                usable -= iw + 2;
            }
            dc.DrawText(c.text, start + 4, h / 2 - th / 2);
        }
        x += cw;
    }
}

// Takes x in unscrolled coordinates. A border belongs to the column on its left and is tested
// first, so it also covers the first pixels of the next column. With widths 50 and 60 the first
// border is at 51: x from 49 to 53 is the border of column 0, 60 is inside column 1, and 200 gives
// -1.
int wxExtListHeaderWindow::ColumnAt(int x, int y, bool* onBorder) const
{
    *onBorder = false;
    int right = 1;
    for (int col = 0; col < m_main->GetColumnCount(); ++col) {
        right += m_main->GetColumnData(col)->width;
        if (std::abs(x - right) < 3 && y < 22) {
            *onBorder = true;
            return col;
        }
        if (x < right) return col;
    }
    return -1;
}

bool wxExtListHeaderWindow::SendColumnEvent(wxEventType type, const wxPoint& pos, int col)
{
    wxExtListEvent le(type, m_owner->GetId());
    le.SetEventObject(m_owner);
    // The header's height is subtracted, so the point is relative to the row area below and y is
    // negative inside the header.
    le.m_pointDrag = wxPoint(pos.x, pos.y - GetSize().y);
    le.m_col = col;
    le.m_itemIndex = -1;
    le.m_sortAscending = m_sortAscending ? 1 : 0;
    const bool processed = m_owner->GetEventHandler()->ProcessEvent(le);
    // False only if a handler took the event and vetoed it. The start of a border drag depends on
    // this; the other senders ignore it.
    return !processed || le.IsAllowed();
}

// Clicks on one column go round three states: descending, ascending, off. Another column starts
// again at descending. Switching off leaves the rows in their last order, because OnMouse sorts
// only while the sort is active.
void wxExtListHeaderWindow::PressColumn(int col)
{
    if (col != m_sortColumn) {
        m_sortColumn = col;
        m_sortActive = true;
        m_sortAscending = false;
    } else if (!m_sortActive) {
        m_sortActive = true;
        m_sortAscending = false;
    } else if (!m_sortAscending) {
        m_sortAscending = true;
    } else {
        m_sortActive = false;
    }
}

void wxExtListHeaderWindow::OnMouse(wxMouseEvent& event)
{
    int vx = 0, vy = 0, ux = 0, uy = 0;
    m_main->GetViewStart(&vx, &vy);
    m_main->GetScrollPixelsPerUnit(&ux, &uy);
    const int x = event.GetX() + vx * ux, y = event.GetY();
    // During a drag every mouse event ends here, so no click or cursor change comes in between.
    // The column keeps its old width until the button is released.
    if (m_resizing) {
        SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_DRAGGING, event.GetPosition(), m_resizeColumn);
        if (event.LeftUp()) {
            if (HasCapture()) ReleaseMouse();
            m_resizing = false;
            const int oldWidth = m_main->GetColumnData(m_resizeColumn) ? m_main->GetColumnData(m_resizeColumn)->width : 0;
            // The width never falls below 7: with the left edge at 101, releasing at 104 gives 7
            // and at 181 gives 80. This also keeps negative values, which mean autosize, out of
            // SetColumnWidth.
            m_main->SetColumnWidth(m_resizeColumn, std::max(x, m_resizeLeft + 7) - m_resizeLeft);
            if (m_main->m_editor) {
                const int col = m_main->m_editor->Column();
                const int delta = m_main->GetColumnData(m_resizeColumn)->width - oldWidth;
                // An open editor must follow its cell: right of the dragged column it slides by
                // the change in width, in that column it takes the new width.
                if (col > m_resizeColumn) m_main->m_editor->Move(m_main->m_editor->GetPosition() + wxPoint(delta, 0));
                else if (col == m_resizeColumn) m_main->m_editor->SetSize(m_main->GetColumnData(col)->width, -1);
            }
            m_main->RecalculatePositions();
            Refresh();
            SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, event.GetPosition(), m_resizeColumn);
        }
        return;
    }
    bool onBorder = false;
    const int col = ColumnAt(x, y, &onBorder);
    if (event.LeftDown() || event.LeftDClick()) {
        if (onBorder) {
            if (SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_BEGIN_DRAG, event.GetPosition(), col)) {
                m_resizing = true;
                m_resizeColumn = col;
                m_resizeLeft = 1;
                // Adds up the widths before this column to get its left edge, from which the
                // release computes the width.
                for (int c = 0; c < col; ++c) m_resizeLeft += m_main->GetColumnData(c)->width;
                CaptureMouse();
            }
            return;
        }
        m_main->SelectColumn(col);
        if (col >= 0) {
            PressColumn(col);
            // Sorting comes before the click event, so a handler already sees the rows in their
            // new order.
            if (m_owner->HasSortStyle() && m_sortActive) {
                wxBusyCursor busy;
                m_main->SortLines(m_sortColumn, m_sortAscending);
            }
            Refresh();
        }
        SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_CLICK, event.GetPosition(), col);
        return;
    }
    if (event.RightDown()) return;  // the column event comes with the release
    if (event.RightUp()) {
        // The id tells the handler where the request came from: 0 is the header, 1 comes from
        // OnContextMenu.
        m_owner->SendContextMenuRequest(0);
        SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK, event.GetPosition(), col);
        return;
    }
    if (event.Moving()) {
        // The cursor is set only when the pointer enters or leaves a border, not on each move.
        if (onBorder != m_resizeCursor) {
            m_resizeCursor = onBorder;
            SetCursor(onBorder ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The control's columns and header sort

long wxExtGenericListCtrl::InsertColumn(long col, wxExtListItem& item)
{
    // Create makes a header only in report style, so in other styles no column can be added.
    if (!m_header || !m_main) return -1;
    wxExtListHeaderData data;
    data.mask = item.m_mask;
    data.columnId = item.m_columnId;
    if (item.m_mask & wxLIST_MASK_TEXT) data.text = item.m_text;
    if (item.m_mask & wxLIST_MASK_IMAGE) data.image = item.m_image;
    if (item.m_mask & wxLIST_MASK_FORMAT) data.format = item.m_format;
    if (item.m_mask & wxLIST_MASK_EXT_KIND) data.kind = item.m_kind;
    if (item.m_mask & wxLIST_MASK_WIDTH) {
        int w = item.m_width;
        if (w == wxLIST_AUTOSIZE_USEHEADER) {
            wxClientDC dc(m_main);
            dc.SetFont(GetFont());
            w = dc.GetTextExtent(data.text).x + 10;
        }
        data.SetWidth(w);
    }
    const int count = GetColumnCount();
    if (col < 0 || col >= count) col = count;
    const bool first = count == 0;
    m_main->InsertColumn((int)col, data);
    // The sort stays with its column: sorted by column 2, an insert at 1 makes it 3. An unset sort
    // column of -1 is below any position and stays.
    if (m_header->m_sortColumn >= col) ++m_header->m_sortColumn;
    // Without columns the row area covers the full height, so the first one has to make room for
    // the header.
    if (first && m_header->IsShown()) LayoutChildren();
    m_header->Refresh();
    // Success is 0, not the position of the new column.
    return 0;
}

long wxExtGenericListCtrl::InsertColumn(long col, const wxString& heading, int format, int width)
{
    wxExtListItem item;
    item.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT;
    item.m_text = heading;
    item.m_format = format;
    // Lets both autosize constants, -1 and -2, through; a lower value leaves the column at its
    // default width.
    if (width >= -2) {
        item.m_mask |= wxLIST_MASK_WIDTH;
        item.m_width = width;
    }
    item.m_columnId = -1;
    return InsertColumn(col, item);
}

bool wxExtGenericListCtrl::DeleteColumn(int col)
{
    if (!m_main || col < 0 || col >= GetColumnCount()) return false;
    m_main->DeleteColumn(col);
    if (m_header) {
        // Deleting the sorted column ends the sort; deleting one before it moves the number down,
        // so 3 becomes 2.
        if (m_header->m_sortColumn == col) {
            m_header->m_sortActive = false;
            m_header->m_sortColumn = -1;
        } else if (m_header->m_sortColumn > col) {
            --m_header->m_sortColumn;
        }
        m_header->Refresh();
    }
    if (GetColumnCount() == 0) LayoutChildren();
    return true;
}

bool wxExtGenericListCtrl::DeleteAllColumns()
{
    while (GetColumnCount() > 0) DeleteColumn(0);
    if (m_header) {
        m_header->m_sortActive = false;
        m_header->m_sortColumn = -1;
    }
    return true;
}

bool wxExtGenericListCtrl::GetColumn(int col, wxExtListItem& item) const
{
    const wxExtListHeaderData* c = m_main ? m_main->GetColumnData(col) : nullptr;
    // A missing column leaves the item as it was and still returns true.
    if (!c) return true;
    item.m_mask = c->mask;
    item.m_text = c->text;
    item.m_image = c->image;
    item.m_format = c->format;
    item.m_width = c->width;
    item.m_columnId = c->columnId;
    item.m_state = c->state;
    item.m_stateMask = c->state;
    return true;
}

bool wxExtGenericListCtrl::SetColumn(int col, wxExtListItem& item)
{
    if (!m_main || !HasExtFlag(wxLC_REPORT)) return false;
    m_main->SetColumn(col, item);
    if (m_header) m_header->Refresh();
    return true;
}

int wxExtGenericListCtrl::GetColumnWidth(int col) const
{
    const wxExtListHeaderData* c = m_main ? m_main->GetColumnData(col) : nullptr;
    return c ? c->width : 0;
}

bool wxExtGenericListCtrl::SetColumnWidth(int col, int width)
{
    if (!m_main || !HasExtFlag(wxLC_REPORT)) return false;
    m_main->SetColumnWidth(col, width);
    if (m_header) m_header->Refresh();
    return true;
}

// Unlike wxLIST_AUTOSIZE this takes the heading into account, and for virtual lists it measures
// real texts instead of using a fixed width.
void wxExtGenericListCtrl::AutoAdjustColumnWidth()
{
    if (!m_main) return;
    wxClientDC dc(m_main);
    dc.SetFont(GetFont());
    for (int col = 0; col < GetColumnCount(); ++col)
        SetColumnWidth(col, dc.GetTextExtent(GetLongestColumnText(col)).x + 20);
}

// The one test for an active sort: -1 covers a missing sort style, a missing header, a sort that
// is switched off and a column that is gone. ResortByHeader relies on it before it uses the
// header.
int wxExtGenericListCtrl::GetSortColumn() const
{
    if (!HasSortStyle() || !m_header || !m_header->m_sortActive) return -1;
    const int col = m_header->m_sortColumn;
    return col >= 0 && col < GetColumnCount() ? col : -1;
}

void wxExtGenericListCtrl::ResortByHeader()
{
    const int col = GetSortColumn();
    if (col >= 0) m_main->SortLines(col, m_header->m_sortAscending);
}

// Ends the sort but leaves the rows where they are. The column number is kept, so the next click
// on it starts at descending. Update repaints at once instead of waiting for the next paint event.
void wxExtGenericListCtrl::ClearSortIndicator()
{
    if (!HasSortStyle() || !m_header) return;
    m_header->m_sortActive = false;
    m_header->Refresh();
    m_header->Update();
}

void wxExtGenericListCtrl::RefreshHeader()
{
    if (!m_header) return;
    m_header->Refresh();
    m_header->Update();
}

bool wxExtGenericListCtrl::SetHeadTextColour(const wxColour& c)
{
    if (m_header) m_header->SetForegroundColour(c);
    return true;
}

wxColour wxExtGenericListCtrl::GetHeadTextColour() const
{
    return m_header ? m_header->GetForegroundColour() : wxColour();
}
