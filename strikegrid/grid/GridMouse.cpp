// The mouse as a state machine over the grid's mouse modes: hovering over dividers, presses
// that select, resize, prepare an edit or a drag, drags, releases, double clicks, right clicks
// and the wheel. The window turns toolkit events into these calls; capture, cursor, tracking
// line, timer and title tip go through the Host hooks.
#include <algorithm>

#include <wx/defs.h>

#include "strikegrid/grid/GridModel.h"

// Turns a client point into one relative to the cell's origin, the form in which the cell handlers
// get it. With the origin at (100, 40), point (112, 45) becomes (12, 5). When GetCellOrigin fails
// the result is (0, 0), the same value as a point exactly on the origin, so callers that must tell
// the two apart check the cell first.
GridPoint CGridModel::GetPointInCell(int row, int col, GridPoint point)
{
    GridPoint origin;
    if (!GetCellOrigin(row, col, &origin)) return GridPoint{0, 0};
    return GridPoint{point.x - origin.x, point.y - origin.y};
}

// GetTextArea narrows the cell's rectangle in place, so the order of the two calls matters. All
// four edges count as inside here, unlike the client area tests, which leave out the right and
// bottom edge.
bool CGridModel::InTextArea(const CCellID& cell, GridPoint point)
{
    GridRect rect;
    CGridCellBase* c = GetCell(cell.row, cell.col);
    if (!c || !GetCellRect(cell, &rect)) return false;
    if (!c->GetTextArea(&rect)) return false;
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// Without a press this sets the hover mode that OnLButtonDown later relies on; with a press it
// continues what that press began, as recorded in m_mouseMode and m_leftDownCell.
void CGridModel::OnMouseMove(GridPoint point)
{
    const GridRect client = ClientRect();
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
    // Leaving early keeps m_lastMousePoint at the last point inside and leaves a resize line where
    // it was.
    if (m_mouseMode != MouseDragging && !inside) {
        HostSetFocus();
        return;
    }
    // A press can leave the mode idle, for example on a header that neither selects nor resizes;
    // moves then still count as hovering although the button is down.
    if (!m_leftDown || m_mouseMode == MouseIdle) {
        int mode = MouseIdle, cursor = 0;
        // Columns are tested first, so where a column and a row divider zone overlap the column
        // wins.
        if (m_columnResize && IsOverColumnDivider(point)) {
            mode = MouseOverColumnDivider;
            cursor = 2;
        } else if (m_rowResize && IsOverRowDivider(point)) {
            mode = MouseOverRowDivider;
            cursor = 1;
        }
        if (mode != m_mouseMode) {
            HostSetCursor(cursor);
            m_mouseMode = mode;
        }
        if (m_mouseMode == MouseIdle) {
            const CCellID cell = GetCellFromPoint(point);
            CGridCellBase* c = IsValid(cell) ? GetCell(cell.row, cell.col) : nullptr;
            if (c) c->OnMouseOver();
            if (m_titleTips && c && !c->GetTitleTipText().empty() && !c->IsEditing()) {
                // Two rectangles are needed because GetTitleTipArea changes rect, while hover must
                // stay the whole cell.
                GridRect rect, hover;
                if (GetCellRect(cell, &rect) && c->GetTitleTipArea(&rect) && GetCellRect(cell, &hover))
                    HostShowTitleTip(rect, c->GetTitleTipText(), hover, c->GetFont());
            }
        }
    } else if (IsValid(m_leftDownCell)) {
        switch (m_mouseMode) {
        case MouseSelectColumn:
        case MouseSelectRow:
        case MouseSelectCells: {
            const CCellID cell = GetCellFromPoint(point);
            if (!IsValid(cell)) break;
            // Nothing is extended again while the pointer stays within the focus cell. In cell
            // mode a header cell extends the selection without taking the focus; column and row
            // modes let the focus follow onto it.
            if (cell != m_focusCell) {
                ExtendSelection(cell);
                if ((cell.row >= m_fixedRows && cell.col >= m_fixedCols) || m_mouseMode == MouseSelectColumn ||
                    m_mouseMode == MouseSelectRow)
                    SetFocusCell(cell);
            }
            break;
        }
        case MouseSizingRow:
            HostTrackingLine(false, ClampTrack(point).y);
            break;
        case MouseSizingColumn:
            HostTrackingLine(true, ClampTrack(point).x);
            break;
        // A move before the release gives up the pending edit: once the mode is MousePrepareDrag,
        // OnLButtonUp takes its drag branch instead of opening the editor.
        case MousePrepareEdit:
        case MousePrepareDrag:
            m_mouseMode = MousePrepareDrag;
            BeginDragDrop();
            break;
        default:
            break;
        }
    }
    m_lastMousePoint = point;
}

// Both the tracking line and the final size go through this, so the size applied matches the line
// shown. With a horizontal range of 101 to 541, x = 50 gives 101 and x = 600 gives 541.
GridPoint CGridModel::ClampTrack(GridPoint point) const
{
    // The cursor cannot be confined here: the point is held within the range instead.
    point.x = std::max(m_trackMin.x, std::min(point.x, m_trackMax.x));
    point.y = std::max(m_trackMin.y, std::min(point.y, m_trackMax.y));
    return point;
}

// Decides what the press means and stores it in m_mouseMode, for OnMouseMove and OnLButtonUp to
// carry out. The tests run from the most specific case down: edit, already selected cell, divider,
// then header or cell selection.
void CGridModel::OnLButtonDown(GridPoint point, int mods)
{
    const GridRect client = ClientRect();
    if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) return;
    const bool ctrl = mods & GridCtrl, shift = mods & GridShift;
    HostSetFocus();
    // Recorded before the cell is checked, so a press on empty space leaves m_leftDown set with an
    // invalid m_leftDownCell; the move and release code therefore test that cell themselves.
    m_leftDown = true;
    m_leftDownPoint = point;
    m_leftDownCell = GetCellFromPoint(point);
    if (!IsValid(m_leftDownCell)) return;
    // A plain press starts a new range at this cell. With Shift the earlier anchor stays, so the
    // range runs from there, and the focus cell stands in when there is no anchor yet.
    if (!shift)
        m_anchorCell = m_leftDownCell;
    else if (!IsValid(m_anchorCell))
        m_anchorCell = m_focusCell;
    StopCellEdit();
    if (CGridCellBase* c = GetCell(m_leftDownCell.row, m_leftDownCell.col))
        c->OnPress(GetPointInCell(m_leftDownCell.row, m_leftDownCell.col, point));
    // The editor opens only on release, and only for a cell that had the focus before this press.
    // A first click thus just moves the focus.
    if (m_leftDownCell == m_focusCell && !ctrl && InTextArea(m_leftDownCell, point) &&
        CanEditCell(m_leftDownCell.row, m_leftDownCell.col)) {
        m_mouseMode = MousePrepareEdit;
        return;
    }
    if (IsSelectedCell(m_leftDownCell.row, m_leftDownCell.col)) {
        SetFocusCell(m_leftDownCell);
        // Ctrl on a selected cell calls the selection code with selectCells false and ends the
        // press here, without capture, timer or a change of mode.
        if (ctrl) {
            SetFocusCell(m_leftDownCell);
            if (m_rowSelect)
                SelectRows(m_leftDownCell, true, false);
            else
                SelectCells(m_leftDownCell, true, false);
            return;
        }
        // Without drag and drop the mode is left alone, and a press on a selected cell goes on to
        // start a new selection below.
        if (m_dragDrop) m_mouseMode = MousePrepareDrag;
    } else if (m_mouseMode != MouseOverColumnDivider && m_mouseMode != MouseOverRowDivider) {
        if (m_leftDownCell.row < m_fixedRows || m_leftDownCell.col < m_fixedCols)
            SetFocusCell(-1, -1);
        else
            SetFocusCell(m_leftDownCell);
    }
    HostCapture(true);
    // The mode is still idle if no move over the divider came before the press, so the divider
    // test is made again here.
    if (m_mouseMode == MouseIdle) {
        if (m_columnResize && IsOverColumnDivider(point)) {
            HostSetCursor(2);
            m_mouseMode = MouseOverColumnDivider;
        } else if (m_rowResize && IsOverRowDivider(point)) {
            HostSetCursor(1);
            m_mouseMode = MouseOverRowDivider;
        }
    }
    if (m_mouseMode == MouseOverColumnDivider || m_mouseMode == MouseOverRowDivider) {
        StartResize(m_mouseMode == MouseOverColumnDivider, point);
        return;
    }
    if (m_mouseMode != MousePrepareDrag) {
        NotifyOwner(m_leftDownCell.row, m_leftDownCell.col, LVN_ITEMCHANGING);
        // With Ctrl the selection as it was at the press is kept aside until the release, which
        // empties it again.
        m_keptSelection.clear();
        if (ctrl) m_keptSelection = m_selected;
        // The row test comes first, so a corner cell, fixed in both directions, goes to
        // OnHeaderRowClick.
        if (m_leftDownCell.row < m_fixedRows) {
            OnHeaderRowClick(m_leftDownCell);
        } else if (m_leftDownCell.col < m_fixedCols) {
            OnHeaderColumnClick(m_leftDownCell);
        } else {
            m_mouseMode = m_rowSelect ? MouseSelectRow : MouseSelectCells;
            ExtendSelection(m_leftDownCell);
            // m_timer records that a timer was started, so the release stops one only then.
            m_timer = true;
            HostStartTimer();
        }
    }
    m_lastMousePoint = point;
}

// Works for columns and rows alike through the three lambdas below. A divider lies between two
// columns, so the main work is choosing which one to size; the choice is written back into
// m_leftDownCell, where OnLButtonUp reads it.
void CGridModel::StartResize(bool columns, GridPoint point)
{
    const GridRect client = ClientRect();
    const int zone = m_dividerZone;
    const int count = columns ? m_colCount : m_rowCount;
    auto size = [&](int i) { return columns ? GetColumnWidth(i) : GetRowHeight(i); };
    auto along = [columns](GridPoint p) { return columns ? p.x : p.y; };
    auto origin = [&](int i, GridPoint* out) { return columns ? GetCellOrigin(0, i, out) : GetCellOrigin(i, 0, out); };
    // A stop below keeps the sizing mode: the release still sizes the column or row reached,
    // with the line free over the client area.
    m_mouseMode = columns ? MouseSizingColumn : MouseSizingRow;
    m_trackMin = GridPoint{client.left, client.top};
    m_trackMax = GridPoint{client.right, client.bottom};
    GridRect visible;
    GetVisibleScrollableRange(&visible);
    // A hidden last column or row near the edge of the visible area is the one pulled open.
    int& at = columns ? m_leftDownCell.col : m_leftDownCell.row;
    if (size(count - 1) < zone && along(point) >= (columns ? visible.right : visible.bottom) - zone) at = count - 1;
    GridPoint start;
    if (!origin(at, &start)) return;
    // When hidden columns may not be pulled open, the search passes over them. If column 5 is
    // pressed at its near edge while 3 and 4 have width 0 and 2 is visible, at goes from 5 to 3
    // here, and the step back below then makes it 2.
    if (!(columns ? m_unhideColumns : m_unhideRows)) {
        const bool farBorder = along(point) - along(start) >= zone;
        if (!(farBorder && at == count - 1)) {
            const int offset = farBorder ? 0 : 1;
            while (at - offset >= 0 && size(at - offset) <= 0) --at;
            if (at - offset < 0) return;
        }
    }
    // Near its start a press belongs to the column before. A last column narrower than the zone is
    // exempt, since it was picked above to be pulled open and stepping back would lose it.
    if (along(point) - along(start) < zone && (at != count - 1 || size(count - 1) >= zone)) {
        --at;
        if (at < 0 || !origin(at, &start)) return;
    }
    // The pointer is not confined: the tracking line is held from one pixel past the near edge
    // to the client area instead, so a drag never hides the column or row.
    if (columns) {
        // With start.x at 100, client.right at 500 and 60 pixels of fixed columns the range is 101
        // to 541, which means widths from 1 to 441.
        m_trackMin.x = start.x + 1;
        m_trackMax.x = start.x + (client.right - GetFixedColumnsWidth()) + 1;
    } else {
        m_trackMin.y = start.y + 1;
        m_trackMax.y = start.y + (client.bottom - GetFixedRowsHeight()) + 1;
    }
    HostTrackingLine(columns, along(ClampTrack(point)));
    m_lastMousePoint = point;
}

// Sorting and selecting are separate settings, and a click may do both, the sort first. The mode
// is set before ExtendSelection, which is given nothing but the cell.
void CGridModel::OnHeaderRowClick(CCellID cell)
{
    if (!IsValid(cell)) return;
    if (m_sortOnHeaderClick) SortOnHeaderClick(cell.col);
    if (m_headerRowSelects) {
        m_mouseMode = cell.col < m_fixedCols ? MouseSelectAll : MouseSelectColumn;
        ExtendSelection(cell);
    }
}

void CGridModel::OnHeaderColumnClick(CCellID cell)
{
    if (!IsValid(cell) || !m_headerColumnSelects) return;
    m_mouseMode = cell.row < m_fixedRows ? MouseSelectAll : MouseSelectRow;
    ExtendSelection(cell);
}

// Finishes whatever the press and moves prepared, then returns to the idle mode, so that the next
// move starts hovering afresh.
void CGridModel::OnLButtonUp(GridPoint point)
{
    m_leftDown = false;
    HostCapture(false);
    if (m_timer) {
        HostStopTimer();
        m_timer = false;
    }
    // Relative to the focus cell, which need not be the pressed one after a selection drag.
    const GridPoint rel = GetPointInCell(m_focusCell.row, m_focusCell.col, point);
    CGridCellBase* focus = IsValid(m_focusCell) ? GetCell(m_focusCell.row, m_focusCell.col) : nullptr;
    switch (m_mouseMode) {
    case MousePrepareEdit:
        BeginCellEdit(m_focusCell.row, m_focusCell.col, rel, WXK_LBUTTON);
        break;
    // The press was on a selected cell and ended as a plain click, so the selection that had been
    // spared for a drag is cleared now, between the changing and changed notifications.
    case MousePrepareDrag:
        if (focus) focus->OnClick(rel);
        NotifyOwner(m_leftDownCell.row, m_leftDownCell.col, NM_CLICK);
        NotifyOwner(m_leftDownCell.row, m_leftDownCell.col, LVN_ITEMCHANGING);
        ClearSelection();
        NotifyOwner(m_focusCell.row, m_focusCell.col, LVN_ITEMCHANGED);
        break;
    case MouseSizingColumn: {
        HostTrackingLine(true, -1);
        const GridPoint p = ClampTrack(point);
        GridPoint start;
        // A release on the very point of the press is no resize and leaves the width as it was; a
        // release at exactly (0, 0) is ignored too.
        if ((point.x != m_leftDownPoint.x || point.y != m_leftDownPoint.y) && !(point.x == 0 && point.y == 0) &&
            GetCellOrigin(0, m_leftDownCell.col, &start)) {
            // The lower bound matters when StartResize stopped early and left the range at the
            // whole client area: p.x may then lie before start.x, and the width becomes 0 or 1
            // depending on m_hideColumns.
            SetColumnWidth(m_leftDownCell.col, std::max(p.x - start.x, m_hideColumns ? 0 : 1));
            UpdateScrollBars();
            HostInvalidate(nullptr);
        }
        break;
    }
    case MouseSizingRow: {
        HostTrackingLine(false, -1);
        const GridPoint p = ClampTrack(point);
        GridPoint start;
        if ((point.x != m_leftDownPoint.x || point.y != m_leftDownPoint.y) && !(point.x == 0 && point.y == 0) &&
            GetCellOrigin(m_leftDownCell.row, 0, &start)) {
            SetRowHeight(m_leftDownCell.row, std::max(p.y - start.y, m_hideRows ? 0 : 1));
            UpdateScrollBars();
            HostInvalidate(nullptr);
        }
        break;
    }
    default:
        if (IsValid(m_leftDownCell)) {
            NotifyOwner(m_focusCell.row, m_focusCell.col, LVN_ITEMCHANGED);
            if (focus) focus->OnClick(rel);
            NotifyOwner(m_leftDownCell.row, m_leftDownCell.col, NM_CLICK);
        }
        break;
    }
    m_mouseMode = MouseIdle;
    HostSetCursor(0);
    m_keptSelection.clear();
}

void CGridModel::OnLButtonDblClk(GridPoint point)
{
    const CCellID cell = GetCellFromPoint(point);
    if (!IsValid(cell)) {
        NotifyOwner(-1, -1, NM_DBLCLK);
        return;
    }
    const int zone = m_dividerZone;
    if (m_mouseMode == MouseOverColumnDivider) {
        GridPoint start;
        if (!GetCellOrigin(0, cell.col, &start)) return;
        int col = cell.col;
        // Within the zone after its near edge the divider belongs to the column before, and hidden
        // ones are then skipped. With a zone of 3 and column 5 starting at 200, x = 201 picks
        // column 4, or 3 if 4 has width 0.
        if (point.x - start.x < zone) --col;
        while (col >= 0 && GetColumnWidth(col) <= 0) --col;
        if (col < 0) return;
        FitColumnWidth(col, m_autoSizeMode, true);
        HostInvalidate(nullptr);
    } else if (m_mouseMode == MouseOverRowDivider) {
        GridPoint start;
        if (!GetCellOrigin(cell.row, 0, &start)) return;
        int row = cell.row;
        if (point.y - start.y < zone) --row;
        while (row >= 0 && GetRowHeight(row) <= 0) --row;
        if (row < 0) return;
        FitRowHeight(row, true);
        HostInvalidate(nullptr);
    } else if (m_mouseMode == MouseIdle) {
        const GridPoint rel = GetPointInCell(cell.row, cell.col, point);
        const bool fixed = cell.row < m_fixedRows || cell.col < m_fixedCols;
        const bool inText = InTextArea(cell, point);
        if (!fixed && IsValid(m_leftDownCell) && inText)
            BeginCellEdit(cell.row, cell.col, rel, WXK_LBUTTON);
        else if (m_rowSelect && !fixed && inText)
            BeginCellEdit(cell.row, cell.col, rel, WXK_LBUTTON);
        // The cell and the owner hear of the double click whether or not an editor was opened, and
        // for fixed cells as well.
        if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnDoubleClick(rel);
        NotifyOwner(cell.row, cell.col, NM_DBLCLK);
    }
}

void CGridModel::OnRButtonUp(GridPoint point)
{
    const CCellID cell = GetCellFromPoint(point);
    StopCellEdit();
    if (!IsValid(cell)) {
        NotifyOwner(-1, -1, NM_RCLICK);
        return;
    }
    SetFocusCell(-1, -1);
    // A right click on a header focuses the nearest scrollable cell: with one fixed row, a click
    // on (0, 3) focuses (1, 3). The cell handler and the owner still get the header cell that was
    // clicked.
    SetFocusCell(std::max(cell.row, m_fixedRows), std::max(cell.col, m_fixedCols));
    if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnRightClick(GetPointInCell(cell.row, cell.col, point));
    NotifyOwner(cell.row, cell.col, NM_RCLICK);
}

// Scrolls nothing itself; the caller carries out the codes. A positive delta means up, and a wheel
// setting of -1 means one page a notch.
std::vector<int> CGridModel::OnMouseWheel(int delta)
{
    std::vector<int> codes;
    if (m_wheelLines == -1) {
        const int n = delta / 120;
        for (int i = 0; i < std::abs(n); ++i) codes.push_back(n > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    } else {
        // Multiplying before dividing lets part of a notch count: at 3 lines, a delta of 40 gives
        // one line and 240 gives six. The division drops the remainder, so a delta of 30 gives no
        // code.
        const int n = delta * m_wheelLines / 120;
        for (int i = 0; i < std::abs(n); ++i) codes.push_back(n > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    return codes;
}
