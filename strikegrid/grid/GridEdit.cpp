// In-place editing as the grid sees it, and the clipboard's text of cells.
#include <wx/defs.h>

#include "strikegrid/grid/GridModel.h"

namespace {

constexpr int kEditorId = 8;

// Keys that carry editing on to another cell: OnEditEnd replays them through OnKeyDown. An edit
// ended by another key leaves the focus where it is.
bool FollowsToNextCell(int key)
{
    switch (key) {
    case WXK_TAB:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN: return true;
    default: return false;
    }
}

} // namespace

// The cell is scrolled into view before its rectangle is read, since the rectangle depends on the
// scroll position. The owner is asked last and refuses with a negative answer; the cell is looked
// up after that, in case the owner's handler replaced it.
bool CGridModel::BeginCellEdit(int row, int col, GridPoint point, int firstChar)
{
    HideTitleTip();
    if (!IsValid(row, col) || !CanEditCell(row, col)) return false;
    EnsureCellVisible(row, col);
    if (!IsCellOnScreen(row, col)) return false;
    GridRect rect;
    if (!GetCellRect(row, col, &rect)) return false;
    if (NotifyOwner(row, col, LVN_BEGINLABELEDITA) < 0) return false;
    CGridCellBase* cell = GetCell(row, col);
    return cell && cell->BeginEdit(row, col, rect, point, kEditorId, firstChar);
}

// OnEditEnded follows whether StoreEditedText kept the new text or put the old one back.
void CGridModel::CommitCellEdit(int row, int col, const wxString& text)
{
    StoreEditedText(row, col, text);
    if (CGridCellBase* cell = GetCell(row, col)) cell->OnEditEnded();
}

void CGridModel::StopCellEdit()
{
    if (CGridCellBase* cell = IsValid(m_focusCell) ? GetCell(m_focusCell.row, m_focusCell.col) : nullptr)
        if (cell->IsEditing()) cell->CloseEditor();
}

void CGridModel::OnEditEnd(int row, int col, const wxString& text, int endKey, int endMods)
{
    if (!HostExists()) return;
    CommitCellEdit(row, col, text);
    if (!FollowsToNextCell(endKey)) return;
    if (OnKeyDown(endKey, endMods) == KeyNotWanted) {
        HostNavigate(endMods & GridShift);
        return;
    }
    // The focus cell is read after the move. At the grid's edge the focus has not moved, and the
    // same cell opens again.
    BeginCellEdit(m_focusCell.row, m_focusCell.col, GridPoint{-1, -1}, endKey);
}

// Copies the box around the selection; an unselected cell inside it gives an empty field, which
// keeps the columns aligned. With "a" selected at (1,1) and "b" at (2,2) the text is a, tab, line
// break, tab, b.
wxString CGridModel::CopySelectionText() const
{
    const CCellBlock range = GetSelectedRange();
    if (!IsValid(range)) return wxString();
    wxString text;
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        if (GetRowHeight(row) == 0) continue;
        for (int col = range.minCol; col <= range.maxCol; ++col) {
            if (GetColumnWidth(col) == 0) continue;
            const CGridCellBase* cell = GetCell(row, col);
            if (cell && cell->IsSelected()) text += cell->GetText();
            if (col != range.maxCol) text += '\t';
        }
        if (row != range.maxRow) text += "\r\n";
    }
    return text;
}

// Lines go to rows, and fields, split at tabs or commas, to columns. A blank line uses up its row
// without writing. True means that the start cell could be edited, not that text was stored:
// ApplyCellText can be refused for single cells.
bool CGridModel::PasteTextAt(CCellID cell, const wxString& text, bool selectPasted)
{
    if (!IsValid(cell) || !CanEditCell(cell.row, cell.col)) return false;
    CCellBlock pasted(cell.row, cell.col, -1, -1);
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.length()) {
        size_t end = text.find('\n', start);
        if (end == wxString::npos) end = text.length();
        const wxString line = text.Mid(start, end - start);
        start = end + 1;
        int row = cell.row + lineNo;
        while (row < m_rowCount && GetRowHeight(row) == 0) {
            // lineNo moves along with the skipped rows, so later lines keep their order: pasted at
            // row 2 with row 3 hidden, three lines land in rows 2, 4 and 5.
            ++row;
            ++lineNo;
        }
        if (row >= m_rowCount) break;  // nothing below the grid is written
        wxString trimmed = line;
        trimmed.Trim(true).Trim(false);
        if (!trimmed.empty()) {
            int colNo = 0;
            size_t fieldStart = 0;
            for (;;) {
                const size_t sep = line.find_first_of("\t,", fieldStart);
                const size_t fieldEnd = sep == wxString::npos ? line.length() : sep;
                wxString field = line.Mid(fieldStart, fieldEnd - fieldStart);
                field.Trim(true).Trim(false);
                int col = cell.col + colNo;
                while (col < m_colCount && GetColumnWidth(col) == 0) {
                    ++col;
                    ++colNo;
                }
                if (col >= m_colCount) break;  // fields beyond the grid are dropped
                ApplyCellText(row, col, field);
                SetCellState(row, col, GetCellState(row, col) & ~uint32_t(CellSelected));
                pasted.maxRow = std::max(pasted.maxRow, row);
                pasted.maxCol = std::max(pasted.maxCol, col);
                ++colNo;
                if (sep == wxString::npos || sep + 1 >= line.length()) break;
                fieldStart = sep + 1;
            }
        }
        ++lineNo;
        if (end >= text.length()) break;
    }
    if (selectPasted && pasted.maxRow >= 0)
        SetSelectedRange(pasted, true, true);
    else if (!selectPasted) {
        ClearSelection();
        Refresh();
    }
    return true;
}

// The box around the selection decides first, so the answer can be an unselected cell: (1,3) and
// (2,1) give (1,1).
CCellID CGridModel::PasteCell()
{
    const CCellBlock range = GetSelectedRange();
    if (IsValid(range)) return range.GetTopLeft();
    if (IsValid(m_focusCell)) return m_focusCell;
    const CCellID tl = GetTopLeftScrollableCell();
    return IsValid(tl) ? tl : CCellID();
}

void CGridModel::CutSelectedCells()
{
    if (!m_editable) return;
    // SelectedCells returns a copy, so an owner that changes the selection while being notified
    // does not disturb the loop.
    for (const CCellID& cell : SelectedCells()) ApplyCellText(cell.row, cell.col, wxString());
}

void CGridModel::EditSelectAll()
{
    NotifyOwner(m_leftDownCell.row, m_leftDownCell.col, LVN_ITEMCHANGING);
    SelectAllCells();
    NotifyOwner(m_focusCell.row, m_focusCell.col, LVN_ITEMCHANGED);
}
