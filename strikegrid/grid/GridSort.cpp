// Sorting rows by a column, under the grid lock.
#include <cstring>

#include "strikegrid/grid/GridModel.h"
#include "terminal/util/gui/GbkText.h"

// Sorts the data rows in place with a recursive quicksort that moves whole rows and their heights.
// A header click picks the direction, SortByColumn picks the comparer, SortWithComparer takes the
// lock and resets selection and focus, and SortRange does the work. The default comparer treats a
// missing cell as equal to any other. Rows that compare equal may change their order.
int CGridModel::CompareCellText(const CGridCellBase* a, const CGridCellBase* b, intptr_t)
{
    if (!a || !b) return 0;
    // Byte-wise over the texts' GBK form, as the record texts compare: "10" before "9".
    return std::strcmp(qm::WxToGbk(a->GetText()).c_str(), qm::WxToGbk(b->GetText()).c_str());
}

bool CGridModel::SortByColumn(int col, bool ascending, intptr_t data)
{
    return SortWithComparer(m_compare ? m_compare : &CGridModel::CompareCellText, col, ascending, data);
}

bool CGridModel::SortWithComparer(CompareFn compare, int col, bool ascending, intptr_t data)
{
    CLockObject lock(m_lock.get());
    SetSortedColumn(col);
    m_ascending = ascending;
    // Selection and focus are cleared before the rows move, since their row numbers would then
    // point at other contents.
    ClearSelection();
    SetFocusCell(-1, -1);
    // Starting at m_fixedRows keeps the heading rows in place; -1 stands for the last row.
    return SortRange(compare, col, ascending, data, m_fixedRows, -1);
}

bool CGridModel::SortRange(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high)
{
    if (!compare || col < 0 || col >= m_colCount) return false;
    if (high == -1) high = m_rowCount - 1;
    if (high <= low || low < 0 || high >= m_rowCount) return false;
    auto cell = [this, col](int row) { return GetCell(row, col); };
    // Held as a pointer, not a row number, because a swap can move the pivot's row. Cell addresses
    // must therefore survive the swap of two rows.
    const CGridCellBase* pivot = cell((low + high) / 2);
    int lo = low, hi = high;
    while (lo <= hi) {
        if (ascending) {
            while (lo < high && compare(cell(lo), pivot, data) < 0) ++lo;
            while (hi > low && compare(cell(hi), pivot, data) > 0) --hi;
        } else {
            while (lo < high && compare(cell(lo), pivot, data) > 0) ++lo;
            while (hi > low && compare(cell(hi), pivot, data) < 0) --hi;
        }
        if (lo <= hi) {
            if (compare(cell(lo), cell(hi), data) != 0) {
                // Whole rows move: every cell keeps its text, colours, state and data.
                std::swap(m_rows[lo], m_rows[hi]);
                std::swap(m_rowHeights[lo], m_rowHeights[hi]);
            }
            // Both ends advance even when equal cells were left unswapped; otherwise the loop
            // would not end.
            ++lo;
            --hi;
        }
    }
    if (low < hi) SortRange(compare, col, ascending, data, low, hi);
    if (lo < high) SortRange(compare, col, ascending, data, lo, high);
    return true;
}

void CGridModel::SortOnHeaderClick(int col)
{
    {
        const BusyGuard busy(this);
        if (col == m_sortColumn)
            SortByColumn(col, !m_ascending);
        else
            SortByColumn(col, true);
    }
    HostInvalidate(nullptr);
}
