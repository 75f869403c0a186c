// Clicks on the grid: a press focuses and selects (headers select columns or rows, or sort
// on release), a drag extends the selection, the release, double click and right click are
// told to the owner.
#include "strikegrid/grid/GridModel.h"

void CGridModel::OnLButtonDown(GridPoint point, int mods)
{
    m_leftDown = true;
    m_leftDownPoint = m_lastMousePoint = point;
    const CCellID cell = GetCellFromPoint(point);
    m_leftDownCell = cell;
    if (!IsValid(cell)) return;
    const bool ctrl = mods & GridCtrl, shift = mods & GridShift;
    if (ctrl)
        m_keptSelection = m_selected;
    else
        m_keptSelection.clear();
    if (cell.row < m_fixedRows && cell.col >= m_fixedCols) {
        if (m_sortOnHeaderClick || !m_headerRowSelects) return;  // sorts on release
        m_mouseMode = MouseSelectColumn;
        if (!shift) m_anchorCell = CCellID(m_fixedRows, cell.col);
        SetFocusCell(m_fixedRows, cell.col);
        SelectColumns(cell);
        return;
    }
    if (cell.col < m_fixedCols && cell.row >= m_fixedRows) {
        if (!m_headerColumnSelects) return;
        m_mouseMode = MouseSelectRow;
        if (!shift) m_anchorCell = CCellID(cell.row, m_fixedCols);
        SetFocusCell(cell.row, m_fixedCols);
        SelectRows(cell);
        return;
    }
    if (cell.row < m_fixedRows || cell.col < m_fixedCols) return;
    NotifyOwner(cell.row, cell.col, LVN_ITEMCHANGING);
    if (!shift) m_anchorCell = cell;
    SetFocusCell(cell);
    m_mouseMode = m_rowSelect ? MouseSelectRow : MouseSelectCells;
    ExtendSelection(cell);
    NotifyOwner(cell.row, cell.col, LVN_ITEMCHANGED);
}

void CGridModel::OnMouseMove(GridPoint point)
{
    m_lastMousePoint = point;
    if (!m_leftDown) return;
    if (m_mouseMode >= MouseSelectAll && m_mouseMode <= MouseSelectCells) {
        const CCellID cell = GetCellFromPoint(point);
        if (IsValid(cell) && cell != m_focusCell) {
            ExtendSelection(cell);
            if (m_mouseMode == MouseSelectCells) SetFocusCell(cell);
        }
    }
}

void CGridModel::OnLButtonUp(GridPoint point)
{
    const bool wasDown = m_leftDown;
    m_leftDown = false;
    m_mouseMode = MouseIdle;
    m_keptSelection.clear();
    if (!wasDown || !IsValid(m_leftDownCell)) return;
    const CCellID cell = GetCellFromPoint(point);
    if (m_sortOnHeaderClick && m_leftDownCell.row < m_fixedRows && cell == m_leftDownCell &&
        cell.col >= m_fixedCols) {
        SortOnHeaderClick(cell.col);
        return;
    }
    NotifyOwner(m_leftDownCell.row, m_leftDownCell.col, NM_CLICK);
}

void CGridModel::OnLButtonDblClk(GridPoint point)
{
    const CCellID cell = GetCellFromPoint(point);
    if (IsValid(cell)) NotifyOwner(cell.row, cell.col, NM_DBLCLK);
}

void CGridModel::OnRButtonUp(GridPoint point)
{
    const CCellID cell = GetCellFromPoint(point);
    NotifyOwner(IsValid(cell) ? cell.row : -1, IsValid(cell) ? cell.col : -1, NM_RCLICK);
}
