/*
 * Holds a grid's cells, sizes, selection, focus and scroll position, and turns keys, scroll
 * messages and sizing requests into changes of them; the Host methods carry the result to the
 * window. Callers number columns as displayed, and m_colOrder maps that to the slot storing a
 * column's cells and width. m_topLeftCell caches the first scrolled cell, from which rectangles
 * and hit tests start, so changed counts, sizes or positions must reset it to -1. SetCellState
 * keeps the CellSelected bit and the map m_selected in step. A key picks the next cell, extends
 * the selection, moves the focus, then scrolls.
 */
#include "strikegrid/grid/GridModel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include <wx/defs.h>

namespace {

// Counts beyond this are refused: rows and columns are addressed by int pixels.
constexpr int kMaxCount = 1 << 24;

} // namespace

// The default cells must exist before the counts are set, since new rows and columns take their
// size from them. The system colours come from this class's own HostSysColors; those of a derived
// host arrive through OnSysColorChange.
CGridModel::CGridModel(int rows, int cols, int fixedRows, int fixedCols, GridTextMeasurer* measurer)
    : m_measurer(measurer)
{
#ifdef QM_GRID_LOCK
    // Recursive, so that a thread holding the lock can enter another locking method such as
    // GetCellState. In a build without QM_GRID_LOCK the pointer stays null, and the locking
    // methods pass that null to CLockObject.
    m_lock = std::make_unique<std::recursive_mutex>();
#endif
    m_defaultCell = std::make_unique<CGridDefaultCell>(measurer);
    m_fixedColumnCell = std::make_unique<CGridDefaultCell>(measurer);
    m_fixedRowCell = std::make_unique<CGridDefaultCell>(measurer);
    m_cornerCell = std::make_unique<CGridDefaultCell>(measurer);
    CGridModel::HostSysColors(&m_crSysText, &m_crSysWindow, &m_crSysFace, &m_crSysShadow);
    m_cellFactory = [] { return new CGridCell; };
    for (CGridDefaultCell* cell : {m_defaultCell.get(), m_fixedColumnCell.get(), m_fixedRowCell.get(), m_cornerCell.get()}) {
        cell->SetGrid(this);
        cell->SetTextColor(m_crSysText);
        cell->SetBackColor(cell == m_defaultCell.get() ? m_crSysWindow : m_crSysFace);
    }
    SetBackgroundColor(m_crSysShadow);
    // With no columns yet, this makes empty rows of the default height; SetColumnCount then
    // creates the cells. The fixed counts come last because they mark cells that exist, and they
    // raise a count that is too small.
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRows(fixedRows);
    SetFixedColumns(fixedCols);
}

CGridModel::~CGridModel()
{
    for (Row& row : m_rows)
        for (CGridCellBase*& cell : row) {
            delete cell;
            cell = nullptr;
        }
}

void CGridModel::HostSysColors(COLORREF* text, COLORREF* window, COLORREF* face, COLORREF* shadow) const
{
    *text = 0x000000;
    *window = 0xFFFFFF;
    *face = 0xF0F0F0;
    *shadow = 0xA0A0A0;
}

GridRect CGridModel::ClientRect() const
{
    const GridSize size = HostClientSize();
    return GridRect{0, 0, size.cx, size.cy};
}

// ---- counts ----

bool CGridModel::SetRowCount(int n)
{
    if (n < 0 || n > kMaxCount) return false;
    if (n == m_rowCount) return true;
    // The cached cell may lie beyond the new count; -1 in either part makes
    // GetTopLeftScrollableCell work both out again.
    m_topLeftCell.row = -1;
    if (n < m_fixedRows) m_fixedRows = n;
    // Done while the old count still stands: SetFocusCell clears the focus mark of the old cell,
    // which it reaches only as long as that row is valid.
    if (m_focusCell.row >= n) SetFocusCell(-1, -1);
    bool ok = true;
    if (n < m_rowCount) {
        for (int row = n; row < m_rowCount; ++row) {
            // The slots hold plain pointers, so shrinking the vectors alone would free no cell and
            // would leave its entry in m_selected.
            for (int col = 0; col < m_colCount; ++col) DestroyCell(row, col);
        }
        m_rows.resize(n);
        m_rowHeights.resize(n);
        m_rowCount = n;
    } else {
        try {
            m_rowHeights.reserve(n);
            m_rows.reserve(n);
            for (int row = m_rowCount; row < n; ++row) {
                m_rows.emplace_back(m_colCount, nullptr);
                m_rowHeights.push_back(m_defaultCell->GetHeight());
                // A row counts once its slots and height exist, before its cells are made. If
                // memory runs out among the cells of row 14, the count stands at 15 and the unmade
                // slots stay null, which GetCell reports as no cell.
                ++m_rowCount;
                for (int col = 0; col < m_colCount; ++col) {
                    m_rows[row][m_colOrder[col]] = CreateCell(row, col);
                }
            }
        } catch (const std::bad_alloc&) {
            // Both vectors are cut to the rows counted so far, so they agree in length; the grid
            // goes on with fewer rows than asked for and the result is false.
            m_rows.resize(m_rowCount);
            m_rowHeights.resize(m_rowCount);
            ok = false;
        }
    }
    MarkModified(true);
    UpdateScrollBars();
    Refresh();
    return ok;
}

// Either way the displayed order is written into the storage and m_colOrder becomes the identity.
// Cutting to two columns with order {2, 0, 1} and widths {10, 20, 30} keeps displayed columns 0
// and 1, whose widths are 30 and 10.
bool CGridModel::SetColumnCount(int n)
{
    if (n < 0 || n > kMaxCount) return false;
    if (n == m_colCount) return true;
    m_topLeftCell.col = -1;
    if (n < m_fixedCols) m_fixedCols = n;
    if (m_focusCell.col >= n) SetFocusCell(-1, -1);
    bool ok = true;
    try {
        if (n < m_colCount) {
            // DestroyCell finds its slot through the old m_colOrder, so the cells go before the
            // order and the count change.
            for (int row = 0; row < m_rowCount; ++row)
                for (int col = n; col < m_colCount; ++col) DestroyCell(row, col);
            // Keep the cells of the remaining display columns, then restore the identity order.
            for (Row& row : m_rows) {
                Row kept(n, nullptr);
                for (int col = 0; col < n; ++col) kept[col] = row[m_colOrder[col]];
                row.swap(kept);
            }
            std::vector<int> widths(n);
            for (int col = 0; col < n; ++col) widths[col] = m_colWidths[m_colOrder[col]];
            m_colWidths.swap(widths);
        } else {
            // Cells of the existing columns move to identity order first.
            for (Row& row : m_rows) {
                Row moved(n, nullptr);
                for (int col = 0; col < m_colCount; ++col) moved[col] = row[m_colOrder[col]];
                row.swap(moved);
            }
            // New columns start with the width of the fixed column default cell; the loop then
            // overwrites the entries of the columns that were there.
            std::vector<int> widths(n, m_fixedColumnCell->GetWidth());
            for (int col = 0; col < m_colCount; ++col) widths[col] = m_colWidths[m_colOrder[col]];
            m_colWidths.swap(widths);
            const int start = m_colCount;
            m_colOrder.resize(n);
            for (int col = 0; col < n; ++col) m_colOrder[col] = col;
            m_colCount = n;
            for (int row = 0; row < m_rowCount; ++row)
                for (int col = start; col < n; ++col) m_rows[row][col] = CreateCell(row, col);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // The shrinking branch gets its order and count here; for the growing branch this repeats what
    // it has set.
    m_colOrder.resize(n);
    for (int col = 0; col < n; ++col) m_colOrder[col] = col;
    m_colCount = n;
    MarkModified(true);
    UpdateScrollBars();
    Refresh();
    return ok;
}

// Marks the cells that become fixed, or unmarks those that stop being so, working on the rows
// between the old and the new count; m_fixedRows is therefore assigned last. Colours go back to
// CLR_DEFAULT so that none set for a cell's former role carries over.
bool CGridModel::SetFixedRows(int n)
{
    if (n < 0 || n > kMaxCount) return false;
    if (n == m_fixedRows) return true;
    ClearSelection();
    m_topLeftCell.col = -1;
    // The rows to be marked must exist. They are created under the old m_fixedRows, without the
    // row marks, and the loop below adds those.
    if (n > m_rowCount && !SetRowCount(n)) return false;
    if (m_focusCell.row < n) SetFocusCell(-1, -1);
    if (n > m_fixedRows) {
        for (int row = m_fixedRows; row < n; ++row)
            for (int col = 0; col < m_colCount; ++col) {
                SetCellState(row, col, GetCellState(row, col) | CellFixed | CellFixedRow);
                SetCellBackColor(row, col, CLR_DEFAULT);
                SetCellTextColor(row, col, CLR_DEFAULT);
            }
    } else {
        for (int row = n; row < m_fixedRows; ++row)
            for (int col = 0; col < m_colCount; ++col) {
                // CellFixed is shared by fixed rows and columns, so it goes only where neither
                // holds any more. Lowering two fixed rows to one with one fixed column, cell (1,0)
                // keeps CellFixed and its colours, while (1,1) becomes an ordinary cell.
                const uint32_t state = GetCellState(row, col);
                if (col < m_fixedCols) {
                    SetCellState(row, col, state & ~uint32_t(CellFixedRow));
                } else {
                    SetCellState(row, col, state & ~uint32_t(CellFixed | CellFixedRow));
                    SetCellBackColor(row, col, CLR_DEFAULT);
                    SetCellTextColor(row, col, CLR_DEFAULT);
                }
            }
    }
    m_fixedRows = n;
    Refresh();
    return true;
}

// The counterpart of SetFixedRows for columns: CellFixedColumn goes on or off between the old and
// the new count, and cells in the fixed rows keep CellFixed when columns are released.
bool CGridModel::SetFixedColumns(int n)
{
    if (n < 0 || n > kMaxCount) return false;
    if (n == m_fixedCols) return true;
    if (n > m_colCount && !SetColumnCount(n)) return false;
    if (m_focusCell.col < n) SetFocusCell(-1, -1);
    ClearSelection();
    m_topLeftCell.col = -1;
    if (n > m_fixedCols) {
        for (int row = 0; row < m_rowCount; ++row)
            for (int col = m_fixedCols; col < n; ++col) {
                SetCellState(row, col, GetCellState(row, col) | CellFixed | CellFixedColumn);
                SetCellBackColor(row, col, CLR_DEFAULT);
                SetCellTextColor(row, col, CLR_DEFAULT);
            }
    } else {
        for (int row = 0; row < m_rowCount; ++row)
            for (int col = n; col < m_fixedCols; ++col) {
                const uint32_t state = GetCellState(row, col);
                if (row < m_fixedRows) {
                    SetCellState(row, col, state & ~uint32_t(CellFixedColumn));
                } else {
                    SetCellState(row, col, state & ~uint32_t(CellFixed | CellFixedColumn));
                    SetCellBackColor(row, col, CLR_DEFAULT);
                    SetCellTextColor(row, col, CLR_DEFAULT);
                }
            }
    }
    m_fixedCols = n;
    Refresh();
    return true;
}

bool CGridModel::DeleteAllCells()
{
    // Needs the counts and sizes still in place: with a host, clearing the selection works out
    // which cells are visible.
    ClearSelection();
    m_rowHeights.clear();
    m_colWidths.clear();
    // m_rows and m_colOrder outlast this loop because DestroyCell finds the slots through them,
    // and the counts because SetCellState looks the cell up by a valid position.
    for (int row = 0; row < m_rowCount; ++row)
        for (int col = 0; col < m_colCount; ++col) DestroyCell(row, col);
    m_rows.clear();
    m_colOrder.clear();
    m_focusCell = CCellID();
    m_rowCount = m_colCount = m_fixedRows = m_fixedCols = 0;
    UpdateScrollBars();
    MarkModified(true);
    return true;
}

// ---- cells ----

CGridCellBase* CGridModel::CreateCell(int row, int col)
{
    if (!m_cellFactory) return nullptr;
    CGridCellBase* cell = m_cellFactory();
    // A factory may decline: the slot then stays null and the cell counts as missing.
    if (!cell) return nullptr;
    cell->SetGrid(this);
    cell->SetPosition(row, col);
    // The fixed marks are added to whatever state the factory gave the cell. A cell in both a
    // fixed row and a fixed column carries both marks.
    uint32_t state = cell->GetState();
    if (col < m_fixedCols) state |= CellFixed | CellFixedColumn;
    if (row < m_fixedRows) state |= CellFixed | CellFixedRow;
    cell->SetState(state);
    if (CGridDefaultCell* def = cell->GetDefaultCell()) cell->SetFormat(def->GetFormat());
    return cell;
}

// Setting the state to 0 first takes the cell out of m_selected. SetCellState looks the cell up by
// its position, so a caller lowers the counts only after the cells beyond them are destroyed. An
// empty slot or a position outside the storage is passed over.
void CGridModel::DestroyCell(int row, int col)
{
    if (row < 0 || row >= int(m_rows.size()) || col < 0 || col >= int(m_colOrder.size())) return;
    CGridCellBase*& slot = m_rows[row][m_colOrder[col]];
    if (!slot) return;
    SetCellState(row, col, 0);
    delete slot;
    slot = nullptr;
}

// col is the displayed column, and m_colOrder gives the slot. Null comes back for a position
// outside the grid and for an empty slot alike, so callers test the result.
CGridCellBase* CGridModel::GetCell(int row, int col) const
{
    if (!IsValid(row, col) || row >= int(m_rows.size())) return nullptr;
    return m_rows[row][m_colOrder[col]];
}

// Puts the pointer in the slot as it is: the cell that was there is not deleted, so a caller that
// still needs it takes it with GetCell first. The grid deletes the new cell later; a null empties
// the slot.
bool CGridModel::SetCell(int row, int col, CGridCellBase* cell)
{
    if (!IsValid(row, col) || row >= int(m_rows.size())) return false;
    if (cell) cell->SetPosition(row, col);
    m_rows[row][m_colOrder[col]] = cell;
    return true;
}

// The state word also takes the modified mark of a writer on another thread (under the lock):
// its changes here, and reads, hold the lock too.
bool CGridModel::SetCellState(int row, int col, uint32_t state)
{
    CLockObject lock(m_lock.get());
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) return false;
    // m_selected lists the cells whose CellSelected bit is set, and it is touched just when the
    // bit changes. A selection change written with the cell's own SetState would bypass the map,
    // and GetSelectedRange would not see it.
    const bool was = cell->GetState() & CellSelected;
    if (was && !(state & CellSelected)) m_selected.erase({row, col});
    if (!was && (state & CellSelected)) m_selected[{row, col}] = CCellID(row, col);
    cell->SetState(state);
    return true;
}

uint32_t CGridModel::GetCellState(int row, int col) const
{
    CLockObject lock(m_lock.get());
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

// Stores and marks without asking the owner, validating or repainting. Text that a user entered
// goes through StoreEditedText, which adds those steps around this call.
bool CGridModel::SetCellText(int row, int col, const wxString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetText(text);
    MarkModified(true, row, col);
    return true;
}

wxString CGridModel::GetCellText(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : wxString();
}

bool CGridModel::SetCellData(int row, int col, intptr_t data)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetData(data);
    MarkModified(true, row, col);
    return true;
}

intptr_t CGridModel::GetCellData(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

// Unlike text and data, a colour leaves the modified and sort marks alone; the repaint is up to
// the caller.
bool CGridModel::SetCellBackColor(int row, int col, COLORREF clr)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetBackColor(clr);
    return true;
}

bool CGridModel::SetCellTextColor(int row, int col, COLORREF clr)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetTextColor(clr);
    return true;
}

bool CGridModel::IsCellEditing(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell && cell->IsEditing();
}

bool CGridModel::SetCellInfo(const GridCellInfo* info)
{
    if (!info) return false;
    CGridCellBase* cell = GetCell(info->row, info->col);
    if (!cell) return false;
    // Marked before the fields are written, so a state passed with GVIF_STATE has the last word on
    // the cell's CellModified bit. The grid's own m_modified stays set.
    MarkModified(true, info->row, info->col);
    if (info->mask & GVIF_TEXT) cell->SetText(info->text);
    if (info->mask & GVIF_PARAM) cell->SetData(info->data);
    if (info->mask & GVIF_IMAGE) cell->SetImage(info->image);
    // Goes through the grid rather than the cell so that m_selected follows.
    if (info->mask & GVIF_STATE) SetCellState(info->row, info->col, info->state);
    if (info->mask & GVIF_FORMAT) cell->SetFormat(info->format);
    if (info->mask & GVIF_BKCLR) cell->SetBackColor(info->backColor);
    if (info->mask & GVIF_FGCLR) cell->SetTextColor(info->textColor);
    if (info->mask & GVIF_FONT) cell->SetFont(&info->font);
    if (info->mask & GVIF_MARGIN) cell->SetMargin(info->margin);
    return true;
}

// -1 means no such row, 0 a hidden one. Loops that step over hidden rows bound the index
// themselves.
int CGridModel::GetRowHeight(int row) const
{
    if (row < 0 || row >= m_rowCount) return -1;
    return m_rowHeights[row];
}

int CGridModel::GetColumnWidth(int col) const
{
    if (col < 0 || col >= m_colCount) return -1;
    return m_colWidths[m_colOrder[col]];
}

long CGridModel::GetTotalWidth() const
{
    long sum = 0;
    for (int w : m_colWidths) sum += w;
    return sum;
}

long CGridModel::GetTotalHeight() const
{
    long sum = 0;
    for (int h : m_rowHeights) sum += h;
    return sum;
}

// ---- properties ----

void CGridModel::SetHeaderTextColor(COLORREF clr)
{
    for (CGridDefaultCell* cell : {m_fixedRowCell.get(), m_fixedColumnCell.get(), m_cornerCell.get()})
        cell->SetTextColor(clr);
}

void CGridModel::SetHeaderBackColor(COLORREF clr)
{
    for (CGridDefaultCell* cell : {m_fixedRowCell.get(), m_fixedColumnCell.get(), m_cornerCell.get()})
        cell->SetBackColor(clr);
}

void CGridModel::SetDefaultMargin(int margin)
{
    for (CGridDefaultCell* cell : {m_defaultCell.get(), m_fixedRowCell.get(), m_fixedColumnCell.get(), m_cornerCell.get()})
        cell->SetMargin(uint32_t(margin));
}

// Takes effect for rows added later: SetRowCount copies the height of m_defaultCell into each new
// row, while rows that exist keep theirs.
void CGridModel::SetDefaultHeight(int height)
{
    for (CGridDefaultCell* cell : {m_defaultCell.get(), m_fixedRowCell.get(), m_fixedColumnCell.get(), m_cornerCell.get()})
        cell->SetHeight(height);
}

void CGridModel::SetDefaultFont(const GridFont& font)
{
    for (CGridDefaultCell* cell : {m_defaultCell.get(), m_fixedRowCell.get(), m_fixedColumnCell.get(), m_cornerCell.get()})
        cell->SetFont(&font);
    Refresh();
}

void CGridModel::AllowSelection(bool on)
{
    // SetSelectedRange does nothing while m_selectable is false. This call clears the selection
    // when it is being switched off, the one below when it is being switched on.
    SetSelectedRange(-1, -1, -1, -1);
    m_selectable = on;
    SetSelectedRange(-1, -1, -1, -1);
}

void CGridModel::SetRedraw(bool on)
{
    // While m_redraw is off, the scroll bars keep their old ranges and Refresh sends nothing, so
    // switching it on makes up for both.
    m_redraw = on;
    if (on) {
        UpdateScrollBars();
        Refresh();
    }
}

CGridDefaultCell* CGridModel::GetDefaultCell(bool fixedRow, bool fixedCol) const
{
    if (fixedRow && fixedCol) return m_cornerCell.get();
    if (fixedRow) return m_fixedRowCell.get();
    if (fixedCol) return m_fixedColumnCell.get();
    return m_defaultCell.get();
}

void CGridModel::OnSysColorChange()
{
    COLORREF text, window, face, shadow;
    HostSysColors(&text, &window, &face, &shadow);
    // A text or window colour is replaced only while it equals the old system colour, so a
    // different one chosen by the program survives. The stored system colours are renewed after
    // the comparisons, which still need the old values.
    for (CGridDefaultCell* cell : {m_defaultCell.get(), m_fixedRowCell.get(), m_fixedColumnCell.get(), m_cornerCell.get()}) {
        if (cell->GetTextColor() == m_crSysText) cell->SetTextColor(text);
        if (cell->GetBackColor() == m_crSysWindow) cell->SetBackColor(window);
    }
    if (m_crBackground == m_crSysShadow) m_crBackground = shadow;
    m_crSysText = text;
    m_crSysWindow = window;
    m_crSysFace = face;
    m_crSysShadow = shadow;
    Refresh();
}

// ---- geometry ----

CCellID CGridModel::GetTopLeftScrollableCell(bool recalc)
{
    if (m_topLeftCell.row >= 0 && m_topLeftCell.col >= 0 && !recalc) return m_topLeftCell;
    const int vert = m_gridScrollPos[SB_VERT], horz = m_gridScrollPos[SB_HORZ];
    // Works in whole cells: columns are passed until their widths cover the scroll position. In a
    // grid of ten columns with one fixed, widths of 50 and a position of 120, three columns are
    // passed (50, 100, 150) and column 4 comes first. The last column is not passed even if the
    // position lies beyond it.
    int col = m_fixedCols;
    long sum = 0;
    while (sum < horz && col < m_colCount - 1) sum += GetColumnWidth(col++);
    int row = m_fixedRows;
    sum = 0;
    while (sum < vert && row < m_rowCount - 1) sum += GetRowHeight(row++);
    m_topLeftCell = CCellID(row, col);
    return m_topLeftCell;
}

// Walks sizes from `start` (first index) and `from` (first pixel) until `limit`: the last index
// reached (at most count - 1) and the end pixel (at most limit).
static int WalkVisible(const std::function<int(int)>& size, int first, int end, int count, int from, int limit,
                       int* reached)
{
    // The cell that reaches the limit is included even when it is cut off. From 20 with sizes of
    // 40 and a limit of 100 the sums are 60 and 100, so the walk ends on the second cell.
    int edge = from;
    int i = first;
    for (; i < end; ++i) {
        edge += size(i);
        if (edge >= limit) {
            edge = limit;
            break;
        }
    }
    *reached = edge;
    // If the cells end before the limit, i has run to end, one past the last cell walked, and has
    // to be kept within the count.
    return std::min(i, count - 1);
}

// A last row or column that the client edge cuts through counts as visible, so a cell in this
// range may not be seen whole; EnsureCellVisible checks that itself.
CCellBlock CGridModel::GetVisibleScrollableRange(GridRect* rect, bool recalc)
{
    const GridRect client = ClientRect();
    const CCellID tl = GetTopLeftScrollableCell(recalc);
    int bottom = 0, right = 0;
    const int lastRow = WalkVisible([this](int i) { return GetRowHeight(i); }, tl.row, m_rowCount, m_rowCount,
                                    GetFixedRowsHeight(), client.bottom, &bottom);
    const int lastCol = WalkVisible([this](int i) { return GetColumnWidth(i); }, tl.col, m_colCount, m_colCount,
                                    GetFixedColumnsWidth(), client.right, &right);
    if (rect) *rect = GridRect{0, 0, right, bottom};
    return CCellBlock(tl.row, tl.col, lastRow, lastCol);
}

// The fixed columns beside the scrolled rows. The fixed rows at the top are outside this block,
// since it starts at the first scrolled row.
CCellBlock CGridModel::GetVisibleFixedRange(GridRect* rect, bool recalc)
{
    const GridRect client = ClientRect();
    const CCellID tl = GetTopLeftScrollableCell(recalc);
    int bottom = 0, right = 0;
    const int lastRow = WalkVisible([this](int i) { return GetRowHeight(i); }, tl.row, m_rowCount, m_rowCount,
                                    GetFixedRowsHeight(), client.bottom, &bottom);
    const int lastCol = WalkVisible([this](int i) { return GetColumnWidth(i); }, 0, m_fixedCols, m_colCount, 0,
                                    client.right, &right);
    if (rect) *rect = GridRect{0, 0, right, bottom};
    return CCellBlock(tl.row, 0, lastRow, lastCol);
}

// The smallest box around the selected cells, which may take in unselected ones: (1,3) and (4,0)
// give rows 1 to 4 and columns 0 to 3. With nothing selected the minimums are the counts and the
// maximums -1, so callers test the block before using it.
CCellBlock CGridModel::GetSelectedRange() const
{
    CCellBlock block(m_rowCount, m_colCount, -1, -1);
    for (const auto& entry : m_selected) {
        const CCellID& cell = entry.second;
        block.minRow = std::min(block.minRow, cell.row);
        block.minCol = std::min(block.minCol, cell.col);
        block.maxRow = std::max(block.maxRow, cell.row);
        block.maxCol = std::max(block.maxCol, cell.col);
    }
    return block;
}

std::vector<CCellID> CGridModel::SelectedCells() const
{
    std::vector<CCellID> cells;
    for (const auto& entry : m_selected) cells.push_back(entry.second);
    return cells;
}

// Fixed cells are placed from the client's edge, others from the first scrolled cell behind the
// fixed ones. With a fixed column of 30, widths of 50 and column 4 first, column 6 starts at 30 +
// 50 + 50 = 130. A cell scrolled off to the top or left has no origin; one beyond the right or
// bottom still gets one.
bool CGridModel::GetCellOrigin(int row, int col, GridPoint* p)
{
    if (!IsValid(row, col) || !p) return false;
    CCellID tl;
    if (col >= m_fixedCols || row >= m_fixedRows) {
        tl = GetTopLeftScrollableCell();
        if (row >= m_fixedRows && row < tl.row) return false;
        if (col >= m_fixedCols && col < tl.col) return false;
    }
    long x = 0;
    if (col < m_fixedCols) {
        for (int i = 0; i < col; ++i) x += GetColumnWidth(i);
    } else {
        for (int i = 0; i < m_fixedCols; ++i) x += GetColumnWidth(i);
        for (int i = tl.col; i < col; ++i) x += GetColumnWidth(i);
    }
    long y = 0;
    if (row < m_fixedRows) {
        for (int i = 0; i < row; ++i) y += GetRowHeight(i);
    } else {
        for (int i = 0; i < m_fixedRows; ++i) y += GetRowHeight(i);
        for (int i = tl.row; i < row; ++i) y += GetRowHeight(i);
    }
    // Cut to half the int range, which leaves room for a cell's size to be added.
    p->x = int(std::min<long>(x, INT_MAX / 2));
    p->y = int(std::min<long>(y, INT_MAX / 2));
    return true;
}

// Right and bottom are the last pixel inside: x 130 with a width of 50 gives right 179. Code that
// invalidates the rectangle adds one to both.
bool CGridModel::GetCellRect(int row, int col, GridRect* rect)
{
    GridPoint p;
    if (!rect || !GetCellOrigin(row, col, &p)) return false;
    *rect = GridRect{p.x, p.y, p.x + GetColumnWidth(col) - 1, p.y + GetRowHeight(row) - 1};
    return true;
}

// The two axes are resolved apart, and -1 marks an axis where no cell was hit. A cell owns its
// first pixel and not the one after its last: with widths of 50 from 0, x 49 is column 0 and x 50
// is column 1. A hidden column adds nothing to the sum and so cannot be hit.
CCellID CGridModel::GetCellFromPoint(GridPoint point, bool allowFixed)
{
    const CCellID tl = GetTopLeftScrollableCell();
    const int fixedW = GetFixedColumnsWidth(), fixedH = GetFixedRowsHeight();
    CCellID cell;
    if (point.x < 0 || (!allowFixed && point.x < fixedW)) {
        cell.col = -1;
    } else if (point.x < fixedW) {
        int x = 0, col = 0;
        for (; col < m_fixedCols; ++col) {
            x += GetColumnWidth(col);
            if (x > point.x) break;
        }
        cell.col = col;
    } else {
        long x = fixedW;
        int col = tl.col;
        cell.col = -1;
        for (; col >= 0 && col < m_colCount; ++col) {
            x += GetColumnWidth(col);
            if (x > point.x) {
                cell.col = col;
                break;
            }
        }
    }
    if (point.y < 0 || (!allowFixed && point.y < fixedH)) {
        cell.row = -1;
    } else if (point.y < fixedH) {
        int y = 0, row = 0;
        for (; row < m_fixedRows; ++row) {
            y += GetRowHeight(row);
            if (y > point.y) break;
        }
        cell.row = row;
    } else if (!allowFixed && !tl.IsValid()) {
        cell.row = -1;
    } else {
        long y = fixedH;
        int row = tl.row;
        cell.row = -1;
        for (; row >= 0 && row < m_rowCount; ++row) {
            y += GetRowHeight(row);
            if (y > point.y) {
                cell.row = row;
                break;
            }
        }
    }
    return cell;
}

// Row dividers are found in the fixed columns only, near a row's top or bottom edge. Row 0 has no
// divider above it. With a zone of 3, an origin of 40 and a height of 20, y 40 to 42 and 58 to 59
// hit.
bool CGridModel::IsOverRowDivider(GridPoint point)
{
    if (point.x >= GetFixedColumnsWidth()) return false;
    const CCellID cell = GetCellFromPoint(point);
    GridPoint origin;
    if (!GetCellOrigin(cell, &origin)) return false;
    const int h = GetRowHeight(cell.row);
    return (point.y - origin.y < m_dividerZone && cell.row != 0) || (origin.y + h - point.y < m_dividerZone);
}

// The same test for columns, made within the fixed rows; column 0 has no divider on its left.
bool CGridModel::IsOverColumnDivider(GridPoint point)
{
    if (point.y >= GetFixedRowsHeight()) return false;
    const CCellID cell = GetCellFromPoint(point);
    GridPoint origin;
    if (!GetCellOrigin(cell, &origin)) return false;
    const int w = GetColumnWidth(cell.col);
    return (point.x - origin.x < m_dividerZone && cell.col != 0) || (origin.x + w - point.x < m_dividerZone);
}

// ---- scrolling ----

int CGridModel::GetScrollPosition(int bar, bool tracking) const
{
    if (bar != SB_HORZ && bar != SB_VERT) return 0;
    return m_gridScrollPos[bar];
}

// Invalidates nothing itself: callers decide whether a repaint is needed. The cached first cell is
// dropped because it follows from the position.
void CGridModel::SetScrollPosition(int bar, int pos, bool redraw)
{
    if (bar != SB_HORZ && bar != SB_VERT) return;
    m_topLeftCell.row = -1;
    const int range = bar == SB_HORZ ? m_hScrollRange : m_vScrollRange;
    const int page = m_gridScrollPage[bar];
    // The last position shows the end of the content at the client's edge: 500 scrollable pixels
    // give a range of 499, and with a page of 200 the position stops at 499 - 200 + 1 = 300.
    // Without a range the position is 0.
    const int maxPos = range > 0 ? std::max(0, range - std::max(page, 1) + 1) : 0;
    m_gridScrollPos[bar] = std::max(0, std::min(pos, maxPos));
    HostApplyScrollBar(bar);
}

void CGridModel::ShowScrollBars(int which, bool show)
{
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (which != bar && which != SB_BOTH) continue;
        // Bit 1 stands for the horizontal bar and bit 2 for the vertical one; a bar whose bit is
        // already right is not applied again.
        const int bit = bar == SB_HORZ ? 1 : 2;
        if (bool(m_scrollBars & bit) == show) continue;
        if (show)
            m_scrollBars |= bit;
        else
            m_scrollBars &= ~bit;
        HostApplyScrollBar(bar);
    }
}

void CGridModel::UpdateScrollBars()
{
    // Comes before the early returns: callers have changed counts or sizes, so the cached cell is
    // stale even when the bars cannot be updated yet.
    m_topLeftCell.row = -1;
    if (!m_redraw || !HostExists()) return;
    GridRect r = ClientRect();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // The client area excludes bars that are shown. Their extent is added back, so the decision
    // below starts from the full area and a bar no longer needed can go.
    if (HasVertBar()) r.right += HostScrollBarExtent(SB_VERT);
    if (HasHorzBar()) r.bottom += HostScrollBarExtent(SB_HORZ);
    const int fixedW = GetFixedColumnsWidth(), fixedH = GetFixedRowsHeight();
    r.left += fixedW;
    r.top += fixedH;
    if (r.left >= r.right || r.top >= r.bottom) {
        // Ranges and positions are kept: the grid stays where it was scrolled to.
        ShowScrollBars(SB_BOTH, false);
        return;
    }
    GridRect visible{fixedW, fixedH, r.right, r.bottom};
    const long totalW = GetTotalWidth() - fixedW, totalH = GetTotalHeight() - fixedH;
    // One bar takes room from the other direction. In an area of 300 by 200 with bars of 16 and no
    // fixed cells, content of 290 by 250 needs the vertical bar, which leaves a width of 284, less
    // than 290, so the horizontal bar comes as well.
    if (visible.Height() < totalH) visible.right -= HostScrollBarExtent(SB_VERT);
    if (visible.Width() < totalW) visible.bottom -= HostScrollBarExtent(SB_HORZ);
    const int maxRange = INT_MAX / 2;
    // The height is tested again because the horizontal bar may have taken its strip: content of
    // 310 by 190 in that same area fits at 200 but not at 184, and so gets a vertical range.
    if (visible.Height() < totalH) {
        m_vScrollRange = int(std::min<long>(totalH - 1, maxRange));
        m_scrollBars |= 2;
    } else {
        m_vScrollRange = 0;
        m_scrollBars &= ~2;
    }
    if (visible.Width() < totalW) {
        m_hScrollRange = int(std::min<long>(totalW - 1, maxRange));
        m_scrollBars |= 1;
    } else {
        m_hScrollRange = 0;
        m_scrollBars &= ~1;
    }
    m_gridScrollPage[SB_HORZ] = m_hScrollRange > 0 ? visible.Width() : 0;
    m_gridScrollPage[SB_VERT] = m_vScrollRange > 0 ? visible.Height() : 0;
    // Setting the unchanged positions again pulls them inside the new ranges and has the host
    // apply both bars, so the ranges and pages must be stored first.
    SetScrollPosition(SB_HORZ, m_gridScrollPos[SB_HORZ]);
    SetScrollPosition(SB_VERT, m_gridScrollPos[SB_VERT]);
}

void CGridModel::OnHScroll(int code, int trackPos) { Scroll(SB_HORZ, code, trackPos); }

void CGridModel::OnVScroll(int code, int trackPos) { Scroll(SB_VERT, code, trackPos); }

// One scroll message for either bar: lines step over one visible column (row), pages over the
// scrollable part.
void CGridModel::Scroll(int bar, int code, int trackPos)
{
    // The editor was opened at the cell's rectangle, which is about to move, so it closes before
    // the scrolling.
    StopCellEdit();
    HideTitleTip();
    const bool horz = bar == SB_HORZ;
    auto size = [this, horz](int i) { return horz ? GetColumnWidth(i) : GetRowHeight(i); };
    const int count = horz ? m_colCount : m_rowCount;
    const int fixed = horz ? m_fixedCols : m_fixedRows;
    const int range = horz ? m_hScrollRange : m_vScrollRange;
    const int pos = GetScrollPosition(bar);
    const CCellID tl = GetTopLeftScrollableCell();
    int first = horz ? tl.col : tl.row;
    const GridRect client = ClientRect();
    GridRect scrollable = client;
    // A client smaller than the fixed cells leaves nothing scrollable to repaint (not less).
    if (horz)
        scrollable.left = std::min(GetFixedColumnsWidth(), client.right);
    else
        scrollable.top = std::min(GetFixedRowsHeight(), client.bottom);
    const int page = std::max(0, horz ? client.right - scrollable.left : client.bottom - scrollable.top);
    switch (code) {
    case SB_LINEDOWN:  // = SB_LINERIGHT
        if (pos < range) {
            while (first < count - 1 && size(first) < 1) ++first;
            // One step is the size of the first scrolled cell; hidden ones have been passed over.
            // At the end of the range the position does not change, and the repaint is left out.
            SetScrollPosition(bar, pos + std::max(0, size(first)));
            if (GetScrollPosition(bar) == pos) break;
            HostInvalidate(&scrollable);
        }
        break;
    case SB_LINEUP:  // = SB_LINELEFT
        if (pos > 0 && first > fixed) {
            // Goes back by the size of the nearest cell before the first one that is not hidden,
            // without entering the fixed part.
            int i = first - 1;
            while (i > fixed && size(i) < 1) --i;
            SetScrollPosition(bar, std::max(0, pos - size(i)));
            HostInvalidate(&scrollable);
        }
        break;
    case SB_PAGEDOWN:
        if (pos < range) {
            SetScrollPosition(bar, std::min(range, pos + page));
            HostInvalidate(&scrollable);
        }
        break;
    case SB_PAGEUP:
        if (pos > 0) {
            SetScrollPosition(bar, std::max(0, pos - page));
            HostInvalidate(&scrollable);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetScrollPosition(bar, trackPos);
        m_topLeftCell.row = -1;
        // A drag repaints only when another cell comes first, as the view starts at whole cells.
        // With rows of 50, positions 101 to 150 begin at the same row.
        if (GetTopLeftScrollableCell() != tl) HostInvalidate(&scrollable);
        break;
    case SB_TOP:
        if (pos > 0) {
            SetScrollPosition(bar, 0);
            HostInvalidate(nullptr);
        }
        break;
    case SB_BOTTOM:
        if (pos < range) {
            SetScrollPosition(bar, range);
            HostInvalidate(nullptr);
        }
        break;
    // Other codes move nothing. SB_ENDSCROLL, which OnKeyDown sends after scrolling, ends here
    // once the editor and the tip are closed.
    default:
        break;
    }
}

// For a drag held outside the scrollable part: an arrow key moves the focus and scrolls, then the
// selection is extended to the cell at the edge nearest the cursor. While a mouse mode is set,
// OnKeyDown leaves the selection alone, which is why ExtendSelection is called here. The axes are
// handled in turn from the same cursor, so a diagonal pull moves both.
void CGridModel::OnAutoScrollTick(GridPoint cursor)
{
    const GridRect r = ClientRect();
    const int fixedH = GetFixedRowsHeight(), fixedW = GetFixedColumnsWidth();
    GridPoint p = cursor;
    if (p.y > r.bottom) {
        OnKeyDown(WXK_DOWN, 0);
        p.x = std::max(r.left, std::min(p.x, r.right));
        p.y = r.bottom;
        ExtendSelection(GetCellFromPoint(p));
    } else if (p.y < fixedH) {
        OnKeyDown(WXK_UP, 0);
        p.x = std::max(r.left, std::min(p.x, r.right));
        // Just inside the scrolled part, so that the hit test does not return a fixed row.
        p.y = fixedH + 1;
        ExtendSelection(GetCellFromPoint(p));
    }
    p = cursor;
    if (p.x > r.right) {
        OnKeyDown(WXK_RIGHT, 0);
        p.y = std::max(r.top, std::min(p.y, r.bottom));
        p.x = r.right;
        ExtendSelection(GetCellFromPoint(p));
    } else if (p.x < fixedW) {
        OnKeyDown(WXK_LEFT, 0);
        p.y = std::max(r.top, std::min(p.y, r.bottom));
        p.x = fixedW + 1;
        ExtendSelection(GetCellFromPoint(p));
    }
}

// Off the GUI thread the cell's place is not worked out, since that reads and renews the cached
// first cell; the whole window is invalidated instead. False means that the cell was not
// invalidated by itself.
bool CGridModel::RedrawCell(int row, int col)
{
    if (!HostOnGuiThread()) {
        HostInvalidate(nullptr);
        return false;
    }
    if (!m_redraw || !IsCellOnScreen(row, col)) return false;
    GridRect rect;
    if (!GetCellRect(row, col, &rect)) return false;
    // GetCellRect ends on the last pixel inside; the host gets a rectangle that ends one past it.
    rect.right += 1;
    rect.bottom += 1;
    HostInvalidate(&rect);
    return true;
}

// ---- focus and selection ----

CCellID CGridModel::SetFocusCell(CCellID cell)
{
    // The result is the cell that had the focus before. Asking for the current cell changes and
    // repaints nothing.
    if (cell == m_focusCell) return m_focusCell;
    CLockObject lock(m_lock.get());
    const CCellID old = m_focusCell;
    // Fixed cells do not take the focus: with one fixed row, (0,2) becomes (1,2), while -1 stays
    // and means no focus. The result may be the old cell; its mark is then cleared and set again
    // below, so it ends up set.
    if (cell.row != -1 && cell.row < m_fixedRows) cell.row = m_fixedRows;
    if (cell.col != -1 && cell.col < m_fixedCols) cell.col = m_fixedCols;
    m_focusCell = cell;
    if (IsValid(old)) {
        if (CGridCellBase* c = GetCell(old.row, old.col)) c->SetState(c->GetState() & ~uint32_t(CellFocused));
        RedrawCell(old);
        if (m_markHeaders) {
            // Headers that mark the focus need repainting only along the axis that changed: a move
            // within a row leaves that row's header as it was.
            if (old.col != cell.col)
                for (int row = 0; row < m_fixedRows; ++row) RedrawCell(row, old.col);
            if (old.row != cell.row)
                for (int col = 0; col < m_fixedCols; ++col) RedrawCell(old.row, col);
        }
    }
    if (IsValid(cell)) {
        if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->SetState(c->GetState() | CellFocused);
        RedrawCell(cell);
        if (m_markHeaders) {
            if (old.col != cell.col)
                for (int row = 0; row < m_fixedRows; ++row) RedrawCell(row, cell.col);
            if (old.row != cell.row)
                for (int col = 0; col < m_fixedCols; ++col) RedrawCell(cell.row, col);
        }
    }
    return old;
}

// With selectCells the block replaces the selection: old cells are unmarked, those in
// m_keptSelection come back, then the block is marked. Without it the block is unmarked and the
// rest stays. A block with a negative bound selects nothing, which is how the selection is
// cleared.
void CGridModel::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint, bool selectCells)
{
    if (!m_selectable) return;
    const BusyGuard busy(this);
    CCellBlock visible, visibleFixed;
    if (HostExists()) {
        visible = GetVisibleScrollableRange();
        visibleFixed = GetVisibleFixedRange();
    }
    // Fixed cells cannot be selected, so bounds inside the fixed part move to its edge; negative
    // ones stay, as they mean no block.
    auto clampRow = [this](int& r) {
        if (r >= 0 && r < m_fixedRows) r = m_fixedRows;
    };
    auto clampCol = [this](int& c) {
        if (c >= 0 && c < m_fixedCols) c = m_fixedCols;
    };
    clampRow(minRow);
    clampRow(maxRow);
    clampCol(minCol);
    clampCol(maxCol);
    const CCellBlock block(minRow, minCol, maxRow, maxCol);
    auto repaint = [&](int row, int col) {
        if (visible.InRange(row, col) || visibleFixed.InRange(row, col)) RedrawCell(row, col);
    };
    if (selectCells) {
        // A copy, because SetCellState erases from m_selected while the loop runs.
        const SelectionMap old = m_selected;
        for (const auto& entry : old) {
            const CCellID cell = entry.second;
            if (!IsValid(cell) || !GetCell(cell.row, cell.col)) {
                m_selected.erase(entry.first);
                continue;
            }
            SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) & ~uint32_t(CellSelected));
            // Cells inside the new block get their repaint when they are marked again below.
            if (!block.InRange(cell)) repaint(cell.row, cell.col);
        }
        m_selected.clear();
        // The kept cells return with a real block only; a call that just clears leaves them out,
        // as does a grid that selects single rows.
        if (!IsSingleRow() && minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
            for (const auto& entry : m_keptSelection) {
                const CCellID cell = entry.second;
                if (!IsValid(cell)) continue;
                SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) | CellSelected);
                repaint(cell.row, cell.col);
            }
        }
    }
    // A block outside the grid or with crossed bounds marks nothing, although the old selection is
    // already gone.
    if (minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow < m_rowCount && maxCol < m_colCount &&
        minRow <= maxRow && minCol <= maxCol) {
        for (int row = minRow; row <= maxRow; ++row)
            for (int col = minCol; col <= maxCol; ++col) {
                const uint32_t state = GetCellState(row, col);
                // Cells already in the wanted state are skipped, which saves a repaint, and so are
                // empty slots.
                if (bool(state & CellSelected) == selectCells || !GetCell(row, col)) continue;
                SetCellState(row, col, selectCells ? state | CellSelected : state & ~uint32_t(CellSelected));
                repaint(row, col);
            }
    }
}

// The kept cells go too, or the next block would bring them back. The focus is dropped even where
// selection is not allowed.
void CGridModel::ClearSelection()
{
    m_keptSelection.clear();
    SetSelectedRange(-1, -1, -1, -1, false, true);
    SetFocusCell(-1, -1);
}

void CGridModel::SelectAllCells()
{
    if (!m_selectable) return;
    SetSelectedRange(m_fixedRows, m_fixedCols, m_rowCount - 1, m_colCount - 1, false, true);
}

// Takes whole scrollable columns between the anchor and the cell, in either direction: anchor 5
// and column 2 give columns 2 to 5. With m_singleColumn the anchor is ignored.
void CGridModel::SelectColumns(CCellID cell, bool forceRepaint, bool selectCells)
{
    if (!m_selectable || cell.col < m_fixedCols || !IsValid(cell)) return;
    if (m_singleColumn)
        SetSelectedRange(m_fixedRows, cell.col, m_rowCount - 1, cell.col, forceRepaint, selectCells);
    else
        SetSelectedRange(m_fixedRows, std::min(m_anchorCell.col, cell.col), m_rowCount - 1,
                         std::max(m_anchorCell.col, cell.col), forceRepaint, selectCells);
}

// The same for rows: those between the anchor and the cell, or the cell's row alone where
// IsSingleRow holds.
void CGridModel::SelectRows(CCellID cell, bool forceRepaint, bool selectCells)
{
    if (!m_selectable || cell.row < m_fixedRows || !IsValid(cell)) return;
    if (IsSingleRow())
        SetSelectedRange(cell.row, m_fixedCols, cell.row, m_colCount - 1, forceRepaint, selectCells);
    else
        SetSelectedRange(std::min(m_anchorCell.row, cell.row), m_fixedCols, std::max(m_anchorCell.row, cell.row),
                         m_colCount - 1, forceRepaint, selectCells);
}

// The anchor and the cell are opposite corners: anchor (4,1) and cell (2,3) give rows 2 to 4 and
// columns 1 to 3.
void CGridModel::SelectCells(CCellID cell, bool forceRepaint, bool selectCells)
{
    if (!m_selectable || cell.row < m_fixedRows || cell.col < m_fixedCols || !IsValid(cell)) return;
    SetSelectedRange(std::min(m_anchorCell.row, cell.row), std::min(m_anchorCell.col, cell.col),
                     std::max(m_anchorCell.row, cell.row), std::max(m_anchorCell.col, cell.col), forceRepaint,
                     selectCells);
}

// The mouse mode picks the shape of the selection. In a mode that selects nothing the call has no
// effect, so OnKeyDown sets a selecting mode around it.
void CGridModel::ExtendSelection(CCellID cell)
{
    switch (m_mouseMode) {
    case MouseSelectAll: SelectAllCells(); break;
    case MouseSelectColumn: SelectColumns(cell, false, true); break;
    case MouseSelectRow: SelectRows(cell, false, true); break;
    case MouseSelectCells: SelectCells(cell, false, true); break;
    default: break;
    }
}

// Without a host the answer is 0. Callers take a negative answer as a refusal, so a grid without a
// window accepts changes.
long CGridModel::NotifyOwner(int row, int col, int code)
{
    if (!HostExists()) return 0;
    GridNotifyInfo info;
    info.grid = this;
    info.id = HostId();
    info.code = code;
    info.row = row;
    info.column = col;
    return HostNotify(info);
}

// For text that comes without an editor, as when pasting or cutting. The owner gets the same begin
// notification as for an edit and can refuse this cell while the caller goes on with the others.
void CGridModel::ApplyCellText(int row, int col, const wxString& text)
{
    if (!CanEditCell(row, col) || NotifyOwner(row, col, LVN_BEGINLABELEDITA) < 0) return;
    StoreEditedText(row, col, text);
}

void CGridModel::StoreEditedText(int row, int col, const wxString& text)
{
    const wxString old = GetCellText(row, col);
    // Unchanged text ends here: no notification is sent, and the modified and sort marks stay.
    if (old == text) return;
    // Stored before the check and the notification, so that an owner handling LVN_ENDLABELEDITA
    // reads the new text from the cell.
    SetCellText(row, col, text);
    // Kept when the cell takes it and the owner does not undo it (-106); else the old text is back.
    if (ValidateCellEdit(row, col, text) && NotifyOwner(row, col, LVN_ENDLABELEDITA) >= 0) {
        MarkModified(true, row, col);
        RedrawCell(row, col);
    } else {
        SetCellText(row, col, old);
    }
}

bool CGridModel::ValidateCellEdit(int row, int col, const wxString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    return !cell || cell->ValidateText(text);
}

void CGridModel::MarkModified(bool modified, int row, int col)
{
    // A change in the sorted column, or one given without a column, may break the order, so the
    // sort mark is dropped.
    if (col < 0 || col == m_sortColumn) SetSortedColumn(-1);
    if (row < 0 || col < 0) {
        m_modified = modified;
    } else if (CGridCellBase* cell = GetCell(row, col)) {
        if (modified) {
            cell->SetState(cell->GetState() | CellModified);
            // A modified cell makes the grid modified as well. Clearing one cell leaves the grid's
            // mark, since others may still carry theirs.
            m_modified = true;
        } else {
            cell->SetState(cell->GetState() & ~uint32_t(CellModified));
        }
    }
    // An unmodified grid holds no modified cell, so clearing the grid's mark clears those of the
    // cells too.
    if (!m_modified) {
        for (Row& r : m_rows)
            for (CGridCellBase* cell : r)
                if (cell) cell->SetState(cell->GetState() & ~uint32_t(CellModified));
    }
}

// ---- keyboard ----

CGridModel::KeyResult CGridModel::OnKeyDown(int key, int mods)
{
    // KeyHandled means the grid used the key, KeyDefault that default handling should follow, and
    // KeyNotWanted that a Tab belongs to the window. Movement keys first work out next; the code
    // after the switch then selects, moves the focus and scrolls for them in common.
    const bool ctrl = mods & GridCtrl, shift = mods & GridShift;
    if (key == WXK_TAB && !WantsTab(ctrl)) return KeyNotWanted;
    // Movement starts from the focus cell, so without one the keys are left to default handling.
    if (!IsValid(m_focusCell)) return KeyDefault;
    CCellID next = m_focusCell;
    bool rowChangedByTab = false, hScrolled = false, vScrolled = false;
    KeyResult result = KeyHandled;
    bool edited = true;  // a clipboard or sizing key was acted on
    if (ctrl) {
        switch (key) {
        case 'A': EditSelectAll(); break;
        case WXK_ADD:
        case WXK_NUMPAD_ADD:
            FitAllColumnWidths();
            HostInvalidate(nullptr);
            break;
        case 'X': EditCut(); break;
        case 'C':
        case WXK_INSERT:
        case WXK_NUMPAD_INSERT: EditCopy(); break;
        case 'V': EditPaste(); break;
        default: edited = false; break;
        }
    } else {
        edited = false;
    }
    if (shift && (key == WXK_INSERT || key == WXK_NUMPAD_INSERT)) {
        EditPaste();
        edited = true;
    }
    switch (key) {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        CutSelectedCells();
        return KeyHandled;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        // Hidden rows are stepped over. If no other row follows, next stays at the focus and the
        // key ends without effect.
        for (int row = next.row + 1; row < m_rowCount; ++row)
            if (GetRowHeight(row) > 0) {
                next.row = row;
                break;
            }
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        for (int row = next.row - 1; row >= m_fixedRows; --row)
            if (GetRowHeight(row) > 0) {
                next.row = row;
                break;
            }
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
    case WXK_TAB:
        if (key != WXK_TAB || !shift) {
            int col = next.col + 1;
            if (key == WXK_TAB && col >= m_colCount) {
                // Tab past the last column goes to the first scrollable column of the next row:
                // with five columns, one of them fixed, (2,4) leads to (3,1). In the last row the
                // Tab is left to default handling.
                if (next.row < m_rowCount - 1) {
                    int row = next.row + 1;
                    while (row < m_rowCount - 1 && GetRowHeight(row) < 1) ++row;
                    next.row = row;
                    col = m_fixedCols;
                    rowChangedByTab = true;
                } else {
                    result = KeyDefault;
                }
            }
            int found = -1;
            for (int c = col; c < m_colCount; ++c)
                if (GetColumnWidth(c) > 0) {
                    found = c;
                    break;
                }
            if (found >= 0) next.col = found;
            break;
        }
        // Shift+Tab moves left.
        [[fallthrough]];
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: {
        int col = next.col - 1;
        // Shift+Tab from the first scrollable column goes to the last column of the row above. In
        // the first scrollable row there is none to go to, and KeyDefault is returned as with Tab.
        if (key == WXK_TAB && col == m_fixedCols - 1) {
            if (next.row > m_fixedRows) {
                int row = next.row - 1;
                while (row > m_fixedRows && GetRowHeight(row) < 1) --row;
                next.row = row;
                col = m_colCount - 1;
                rowChangedByTab = true;
            } else {
                result = KeyDefault;
            }
        }
        for (int c = col; c >= m_fixedCols; --c)
            if (GetColumnWidth(c) > 0) {
                next.col = c;
                break;
            }
        break;
    }
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: {
        // The focus moves as many rows as the first scrolled row did: a view going from row 10 to
        // row 25 takes the focus from 12 to 27. The first row is therefore copied before
        // scrolling. When the view cannot move, the focus goes to the last row.
        const CCellID before = GetTopLeftScrollableCell();
        OnVScroll(SB_PAGEDOWN);
        vScrolled = true;
        const int moved = GetTopLeftScrollableCell().row - before.row;
        if (moved > 0)
            next.row = std::min(m_rowCount - 1, next.row + moved);
        else
            next.row = m_rowCount - 1;
        break;
    }
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: {
        const CCellID before = GetTopLeftScrollableCell();
        OnVScroll(SB_PAGEUP);
        vScrolled = true;
        const int moved = before.row - GetTopLeftScrollableCell().row;
        if (moved > 0)
            next.row = std::max(m_fixedRows, next.row - moved);
        else
            next.row = m_fixedRows;
        break;
    }
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        // With Ctrl the target is the grid's first scrollable cell, without it the row's first
        // scrollable column. Hidden rows and columns are then passed over, stopping at the last
        // one at the latest.
        if (ctrl) {
            OnVScroll(SB_TOP);
            OnHScroll(SB_LEFT);
            vScrolled = hScrolled = true;
            next = CCellID(m_fixedRows, m_fixedCols);
        } else {
            OnHScroll(SB_LEFT);
            hScrolled = true;
            next.col = m_fixedCols;
        }
        while (next.col < m_colCount - 1 && GetColumnWidth(next.col) == 0) ++next.col;
        while (next.row < m_rowCount - 1 && GetRowHeight(next.row) == 0) ++next.row;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        if (ctrl) {
            OnVScroll(SB_BOTTOM);
            OnHScroll(SB_RIGHT);
            vScrolled = hScrolled = true;
            next = CCellID(m_rowCount - 1, m_colCount - 1);
        } else {
            OnHScroll(SB_RIGHT);
            hScrolled = true;
            next.col = m_colCount - 1;
        }
        while (next.col > m_fixedCols + 1 && GetColumnWidth(next.col) == 0) --next.col;
        while (next.row > m_fixedRows + 1 && GetRowHeight(next.row) == 0) --next.row;
        break;
    case WXK_F2:
        BeginCellEdit(m_focusCell.row, m_focusCell.col, GridPoint{-1, -1}, WXK_LBUTTON);
        return KeyHandled;
    default:
        // Any other key goes on to its default handling (a Ctrl shortcut of the window).
        return edited ? KeyHandled : KeyDefault;
    }
    // The focus stays, so nothing is notified or scrolled. Tab at the end of the grid returns its
    // KeyDefault here.
    if (next == m_focusCell) return result;
    // During a mouse selection the mouse decides what is selected, and the key just moves the
    // focus. Otherwise a selecting mode is set for the length of the ExtendSelection call, so that
    // it knows which shape to take.
    if (m_mouseMode == MouseIdle) {
        m_keptSelection.clear();
        m_mouseMode = m_rowSelect ? MouseSelectRow : MouseSelectCells;
        // Without Shift the anchor follows and one cell or row is selected; with Shift it stays,
        // so anchor (3,2) and a move to (5,2) select rows 3 to 5. Shift with Tab means backwards,
        // not extending.
        if (!shift || key == WXK_TAB) m_anchorCell = next;
        NotifyOwner(next.row, next.col, LVN_ITEMCHANGING);
        ExtendSelection(next);
        NotifyOwner(next.row, next.col, LVN_ITEMCHANGED);
        m_mouseMode = MouseIdle;
    }
    SetFocusCell(next);
    // One step in the key's direction comes first; EnsureCellVisible then makes up what is left,
    // for instance across wide cells.
    if (!IsCellOnScreen(next.row, next.col)) {
        switch (key) {
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: OnHScroll(SB_LINERIGHT), hScrolled = true; break;
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: OnHScroll(SB_LINELEFT), hScrolled = true; break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: OnVScroll(SB_LINEDOWN), vScrolled = true; break;
        case WXK_UP:
        case WXK_NUMPAD_UP: OnVScroll(SB_LINEUP), vScrolled = true; break;
        case WXK_TAB:
            if (shift) {
                if (rowChangedByTab) {
                    OnVScroll(SB_LINEUP);
                    vScrolled = true;
                    // Going back to the row above leads to its last column, so the view jumps to
                    // the right end in one move.
                    SetScrollPosition(SB_HORZ, m_hScrollRange);
                } else {
                    OnHScroll(SB_LINELEFT);
                }
                hScrolled = true;
            } else {
                if (rowChangedByTab) {
                    OnVScroll(SB_LINEDOWN);
                    vScrolled = true;
                    // In the next row the first scrollable column is the target, so the view
                    // returns to the left end.
                    SetScrollPosition(SB_HORZ, 0);
                } else {
                    OnHScroll(SB_LINERIGHT);
                }
                hScrolled = true;
            }
            break;
        default: break;
        }
        EnsureCellVisible(next.row, next.col);
        HostInvalidate(nullptr);
    }
    // Also needed for a cell that counts as on screen: IsCellOnScreen accepts one that the client
    // edge cuts through.
    EnsureCellVisible(next.row, next.col);
    if (hScrolled) OnHScroll(SB_ENDSCROLL);
    if (vScrolled) OnVScroll(SB_ENDSCROLL);
    return result;
}

// A typed character opens the editor of the focus cell and is passed on to it. Ctrl shortcuts,
// Escape and typing during a mouse action open nothing, and Tab is left out where m_tabKey is set.
void CGridModel::OnChar(int ch, int mods)
{
    if ((mods & GridCtrl) || m_mouseMode != MouseIdle || ch == WXK_ESCAPE) return;
    if (m_tabKey && ch == WXK_TAB) return;
    BeginCellEdit(m_focusCell.row, m_focusCell.col, GridPoint{-1, -1}, ch);
}

// A divider or a drag decides before the cell under the pointer is asked; 0 is what remains when
// no cell sets a cursor of its own.
int CGridModel::CursorForMode(GridPoint point)
{
    switch (m_mouseMode) {
    case MouseOverRowDivider: return 1;
    case MouseOverColumnDivider: return 2;
    case MouseDragging: return -1;
    default: break;
    }
    const CCellID cell = GetCellFromPoint(point);
    if (CGridCellBase* c = IsValid(cell) ? GetCell(cell.row, cell.col) : nullptr) {
        int cursor = 0;
        if (c->OnSetCursor(&cursor)) return cursor;
    }
    return 0;
}

// The timer is stopped only if it was started. Of the mouse modes just MouseDragging is ended
// here; the others stay as they are.
void CGridModel::OnCaptureLost()
{
    if (m_timer) {
        HostStopTimer();
        m_timer = false;
    }
    if (m_mouseMode == MouseDragging) m_mouseMode = MouseIdle;
}

// ---- sizing and visibility ----

bool CGridModel::SetRowHeight(int row, int height)
{
    // A height of 0 hides the row. UpdateScrollBars also drops the cached first cell; the repaint
    // is left to the caller.
    if (row < 0 || row >= m_rowCount || height < 0) return false;
    m_rowHeights[row] = height;
    UpdateScrollBars();
    return true;
}

bool CGridModel::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_colCount || width < 0) return false;
    m_colWidths[m_colOrder[col]] = width;
    UpdateScrollBars();
    return true;
}

int CGridModel::GetFixedRowsHeight() const
{
    long sum = 0;
    for (int row = 0; row < m_fixedRows; ++row) sum += GetRowHeight(row);
    return int(std::min<long>(sum, INT_MAX / 2));
}

int CGridModel::GetFixedColumnsWidth() const
{
    long sum = 0;
    for (int col = 0; col < m_fixedCols; ++col) sum += GetColumnWidth(col);
    return int(std::min<long>(sum, INT_MAX / 2));
}

bool CGridModel::FitColumnWidth(int col, int style, bool updateScrollBars)
{
    // A hidden column stays hidden, and without a measurer nothing can be sized.
    if (col < 0 || col >= m_colCount || GetColumnWidth(col) <= 0 || !m_measurer) return false;
    if (style == 0) style = m_autoSizeMode;
    // Bit 1 takes in the fixed rows and bit 2 the others. With one fixed row out of ten, style 1
    // measures row 0, style 2 rows 1 to 9 and style 3 rows 0 to 9.
    const int first = (style & 1) ? 0 : m_fixedRows;
    const int last = (style & 2) ? m_rowCount - 1 : m_fixedRows - 1;
    int width = 0;
    for (int row = first; row <= last; ++row)
        if (const CGridCellBase* cell = GetCell(row, col)) width = std::max(width, cell->MeasureCell().cx);
    m_colWidths[m_colOrder[col]] = width;
    // FitAllColumnWidths passes false and updates the bars once after its loop.
    if (updateScrollBars) UpdateScrollBars();
    return true;
}

bool CGridModel::FitRowHeight(int row, bool updateScrollBars)
{
    if (row < 0 || row >= m_rowCount || GetRowHeight(row) <= 0 || !m_measurer) return false;
    int height = 0;
    for (int col = 0; col < m_colCount; ++col)
        if (const CGridCellBase* cell = GetCell(row, col)) height = std::max(height, cell->MeasureCell().cy);
    m_rowHeights[row] = height;
    if (updateScrollBars) UpdateScrollBars();
    return true;
}

void CGridModel::FitAllColumnWidths(int style)
{
    for (int col = 0; col < m_colCount; ++col)
        if (GetColumnWidth(col) > 0) FitColumnWidth(col, style, false);
    UpdateScrollBars();
}

void CGridModel::StretchColumnsToFit(bool includeFixed)
{
    if (m_colCount == 0 || (!includeFixed && m_colCount <= m_fixedCols)) return;
    ShowScrollBars(SB_HORZ, false);
    const GridRect client = ClientRect();
    const int first = includeFixed ? 0 : m_fixedCols;
    int n = 0;
    for (int col = first; col < m_colCount; ++col)
        if (GetColumnWidth(col) > 0) ++n;
    if (n == 0) return;
    // What is left over or missing is shared out among the columns. With a client of 500, a total
    // of 410 and four columns, none hidden, the share is 22 and the remainder 2, so each gets 22
    // and the first two get one more. Columns that are too wide in sum give negative shares in the
    // same way.
    const long difference = client.Width() - GetTotalWidth();
    const long share = difference / n;
    auto set = [this](int col, long width) {
        // A share that would make a width negative stops at 0.
        m_colWidths[m_colOrder[col]] = int(std::max<long>(0, std::min<long>(width, INT_MAX / 4)));
    };
    for (int col = first; col < m_colCount; ++col)
        if (GetColumnWidth(col) > 0) set(col, GetColumnWidth(col) + share);
    const long remainder = std::labs(difference) % n;
    for (int col = first, counted = 0; col < m_colCount && counted < remainder; ++col, ++counted)
        if (GetColumnWidth(col) > 0) set(col, GetColumnWidth(col) + (difference > 0 ? 1 : -1));
    Refresh();
    // The widths were written without SetColumnWidth, so the bars are brought up to date once at
    // the end.
    UpdateScrollBars();
}

// m_rowSelect makes the keys select whole rows, so a selection made cell by cell is cleared first.
void CGridModel::EnableListMode(bool on)
{
    ClearSelection();
    SetSortedColumn(-1);
    m_rowSelect = on;
    m_headerColumnSelects = false;
    Refresh();
}

// The header cells in row 0 of the old and the new column are repainted; -1 means that no column
// is sorted.
void CGridModel::SetSortedColumn(int col)
{
    if (m_sortColumn >= 0) InvalidateCell(0, m_sortColumn);
    m_sortColumn = col;
    if (col >= 0) InvalidateCell(0, col);
}

void CGridModel::Refresh()
{
    if (HostExists() && m_redraw) HostInvalidate(nullptr);
}

bool CGridModel::InvalidateCell(int row, int col)
{
    if (!HostOnGuiThread()) {
        HostInvalidate(nullptr);
        return false;
    }
    if (!HostExists() || !m_redraw || !IsValid(row, col) || !IsCellOnScreen(row, col)) return false;
    GridRect rect;
    if (!GetCellRect(row, col, &rect)) return false;
    rect.right += 1;
    rect.bottom += 1;
    HostInvalidate(&rect);
    return true;
}

// One line step is sent for each column or row that is not hidden on the way to the cell: with
// columns 2 to 5 visible, column 8 takes three steps to the right. Steps forward are as long as
// the cells leaving at the front, so the cell may still be cut off, which the loops at the end
// deal with.
void CGridModel::EnsureCellVisible(int row, int col)
{
    if (!m_redraw || !IsValid(row, col)) return;
    const CCellBlock visible = GetVisibleScrollableRange();
    for (int c = visible.maxCol + 1; c <= col; ++c)
        if (GetColumnWidth(c) > 0) OnHScroll(SB_LINERIGHT);
    for (int c = visible.minCol - 1; c >= col; --c)
        if (GetColumnWidth(c) > 0) OnHScroll(SB_LINELEFT);
    for (int r = visible.maxRow + 1; r <= row; ++r)
        if (GetRowHeight(r) > 0) OnVScroll(SB_LINEDOWN);
    for (int r = visible.minRow - 1; r >= row; --r)
        if (GetRowHeight(r) > 0) OnVScroll(SB_LINEUP);
    GridRect rect;
    if (!GetCellRect(row, col, &rect)) return;
    const GridRect client = ClientRect();
    // A hidden column or row sends no scroll step of its own.
    while (GetColumnWidth(col) > 0 && rect.right > client.right && rect.left > GetFixedColumnsWidth() && HasHorzBar()) {
        // At the end of its range the bar does not move, and without this comparison the loop
        // would not end. A cell larger than the view stops when its start reaches the fixed part.
        const int before = GetScrollPosition(SB_HORZ);
        OnHScroll(SB_LINERIGHT);
        if (GetScrollPosition(SB_HORZ) == before || !GetCellRect(row, col, &rect)) break;
    }
    while (GetRowHeight(row) > 0 && rect.bottom > client.bottom && rect.top > GetFixedRowsHeight() && HasVertBar()) {
        const int before = GetScrollPosition(SB_VERT);
        OnVScroll(SB_LINEDOWN);
        if (GetScrollPosition(SB_VERT) == before || !GetCellRect(row, col, &rect)) break;
    }
}

// A cell counts as on screen when its first pixel lies inside the client, even if the rest is cut
// off. The walk starts at the first scrolled cell and gives up at the client's edge, so the way to
// a distant cell is not summed up.
bool CGridModel::IsCellOnScreen(int row, int col)
{
    if (!HostExists() || !IsValid(row, col)) return false;
    const GridRect client = ClientRect();
    CCellID tl;
    if (col >= m_fixedCols || row >= m_fixedRows) {
        tl = GetTopLeftScrollableCell();
        if (col >= m_fixedCols && col < tl.col) return false;
        if (row >= m_fixedRows && row < tl.row) return false;
    }
    long x = col < m_fixedCols ? 0 : GetFixedColumnsWidth();
    for (int c = col < m_fixedCols ? 0 : tl.col; c < col; ++c) {
        if (x >= client.right) return false;
        x += GetColumnWidth(c);
    }
    if (x >= client.right) return false;
    long y = row < m_fixedRows ? 0 : GetFixedRowsHeight();
    for (int r = row < m_fixedRows ? 0 : tl.row; r < row; ++r) {
        if (y >= client.bottom) return false;
        y += GetRowHeight(r);
    }
    return y < client.bottom;
}

// A missing cell has state 0 and so passes the read-only test; the last check turns it away.
bool CGridModel::CanEditCell(int row, int col) const
{
    return m_editable && !(GetCellState(row, col) & CellReadOnly) && GetCell(row, col);
}

// While selection is not allowed no cell counts as selected, whatever its state says.
bool CGridModel::IsSelectedCell(int row, int col) const
{
    return m_selectable && (GetCellState(row, col) & CellSelected);
}
