// The mouse state machine, editing, the clipboard's text and the print pagination as tables.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "GridTestSupport.h"

namespace {

GridPoint Inside(TestGrid& g, int row, int col, int dx = 10, int dy = 5)
{
    GridRect r;
    EXPECT_TRUE(g.GetCellRect(row, col, &r));
    return GridPoint{r.left + dx, r.top + dy};
}

// The left edge of a column in the fixed row.
GridPoint HeaderEdge(TestGrid& g, int col, int dx)
{
    GridRect r;
    EXPECT_TRUE(g.GetCellRect(0, col, &r));
    return GridPoint{r.left + dx, r.top + 5};
}

} // namespace

TEST(GridMouseMachine, PressOnTheFocusCellEditsOrClicks)
{
    // No movement: the release opens the editor.
    TestGrid g(10, 6, 1, 1);
    g.SetFocusCell(3, 2);
    const GridPoint p = Inside(g, 3, 2);
    g.OnLButtonDown(p, 0);
    EXPECT_EQ(MousePrepareEdit, g.GetMouseMode());
    g.OnLButtonUp(p);
    EXPECT_EQ(1, g.editorsOpened);
    EXPECT_EQ(CCellID(3, 2), g.editorCell);
    EXPECT_EQ((std::vector<int>{LVN_BEGINLABELEDITA}), g.Codes());
    // Any movement: the release clicks and resets the selection instead.
    TestGrid m(10, 6, 1, 1);
    m.SetFocusCell(3, 2);
    m.OnLButtonDown(p, 0);
    m.OnMouseMove(GridPoint{p.x + 1, p.y});
    m.OnLButtonUp(GridPoint{p.x + 1, p.y});
    EXPECT_EQ(0, m.editorsOpened);
    EXPECT_EQ((std::vector<int>{NM_CLICK, LVN_ITEMCHANGING, LVN_ITEMCHANGED}), m.Codes());
    // A read-only focus cell never opens an editor.
    TestGrid r(10, 6, 1, 1);
    r.SetFocusCell(3, 2);
    r.SetCellState(3, 2, r.GetCellState(3, 2) | CellReadOnly);
    r.OnLButtonDown(p, 0);
    r.OnLButtonUp(p);
    EXPECT_EQ(0, r.editorsOpened);
    EXPECT_EQ(NM_CLICK, r.Codes().back());
}

TEST(GridMouseMachine, ColumnResize)
{
    const struct {
        const char* name;
        bool hide;
        int pressDx;      // from column 3's left edge in the header
        int releaseX;     // absolute client x; -1: where pressed
        int resized;      // the column whose width changes
        int width;        // its width after
    } cases[] = {
        {"ends where it started", true, 1, -1, 2, 84},
        {"far left with hiding", true, 1, 0 + 1, 2, 1},
        {"far left without hiding", false, 1, 1, 2, 1},
        {"right of the edge resizes the previous column", true, 2, 84 + 84 + 40, 2, 40 - 1 + 1},
    };
    for (const auto& c : cases) {
        TestGrid g(10, 6, 1, 1, GridSize{1000, 300});
        g.SetHideColumns(c.hide);
        const GridPoint press = HeaderEdge(g, 3, c.pressDx);
        g.OnMouseMove(press);
        EXPECT_EQ(MouseOverColumnDivider, g.GetMouseMode()) << c.name;
        g.OnLButtonDown(press, 0);
        EXPECT_EQ(MouseSizingColumn, g.GetMouseMode()) << c.name;
        const GridPoint release{c.releaseX < 0 ? press.x : c.releaseX, press.y};
        g.OnMouseMove(release);
        g.OnLButtonUp(release);
        EXPECT_EQ(c.width, g.GetColumnWidth(c.resized)) << c.name;
        EXPECT_EQ(84, g.GetColumnWidth(3)) << c.name;
        EXPECT_EQ(MouseIdle, g.GetMouseMode()) << c.name;
    }
    // A row dragged to the very top keeps one pixel too, hiding allowed or not.
    for (bool hide : {true, false}) {
        TestGrid r(10, 6, 1, 1, GridSize{1000, 300});
        r.SetHideRows(hide);
        GridRect cell;
        ASSERT_TRUE(r.GetCellRect(3, 0, &cell));
        const GridPoint press{cell.left + 5, cell.top + 1};
        r.OnMouseMove(press);
        EXPECT_EQ(MouseOverRowDivider, r.GetMouseMode()) << hide;
        r.OnLButtonDown(press, 0);
        EXPECT_EQ(MouseSizingRow, r.GetMouseMode()) << hide;
        r.OnMouseMove(GridPoint{press.x, 1});
        r.OnLButtonUp(GridPoint{press.x, 1});
        EXPECT_EQ(1, r.GetRowHeight(2)) << hide;
    }
    // The previous columns hidden and not to be unhidden: the nearest visible one resizes.
    TestGrid h(10, 6, 1, 1, GridSize{1000, 300});
    h.SetUnhideColumns(false);
    h.SetColumnWidth(2, 0);
    const GridPoint press = HeaderEdge(h, 3, 1);
    h.OnMouseMove(press);
    h.OnLButtonDown(press, 0);
    h.OnLButtonUp(GridPoint{press.x + 30, press.y});
    EXPECT_EQ(0, h.GetColumnWidth(2));
    EXPECT_EQ(84 + 30 + 1, h.GetColumnWidth(1));
    // A double click on a divider fits the column left of it.
    TestGrid d(10, 6, 1, 1, GridSize{1000, 300});
    d.SetCellText(4, 2, "a rather long text");
    const GridPoint edge = HeaderEdge(d, 3, 1);
    d.OnMouseMove(edge);
    d.OnLButtonDblClk(edge);
    EXPECT_EQ(7 * 18 + 2, d.GetColumnWidth(2));
}

// Near the bottom or right edge of the visible area, a hidden last row or column is the one the
// drag pulls open; the row before it keeps its size.
TEST(GridMouseMachine, HiddenLastRowOrColumnPulledOpen)
{
    for (bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "row" : "column");
        TestGrid g(10, 6, 1, 1, GridSize{1000, 300});
        if (rows)
            g.SetRowHeight(9, 0);
        else
            g.SetColumnWidth(5, 0);
        GridRect before;
        ASSERT_TRUE(rows ? g.GetCellRect(8, 0, &before) : g.GetCellRect(0, 4, &before));
        const int kept = rows ? g.GetRowHeight(8) : g.GetColumnWidth(4);
        const GridPoint press = rows ? GridPoint{before.left + 5, before.bottom - 1}
                                     : GridPoint{before.right - 1, before.top + 5};
        g.OnMouseMove(press);
        EXPECT_EQ(rows ? MouseOverRowDivider : MouseOverColumnDivider, g.GetMouseMode());
        g.OnLButtonDown(press, 0);
        EXPECT_EQ(rows ? MouseSizingRow : MouseSizingColumn, g.GetMouseMode());
        GridPoint origin;
        ASSERT_TRUE(rows ? g.GetCellOrigin(9, 0, &origin) : g.GetCellOrigin(0, 5, &origin));
        const GridPoint release = rows ? GridPoint{press.x, press.y + 20} : GridPoint{press.x + 20, press.y};
        g.OnMouseMove(release);
        g.OnLButtonUp(release);
        EXPECT_EQ(rows ? release.y - origin.y : release.x - origin.x, rows ? g.GetRowHeight(9) : g.GetColumnWidth(5));
        EXPECT_EQ(kept, rows ? g.GetRowHeight(8) : g.GetColumnWidth(4));
    }
}

// Hidden columns that may not be unhidden and no visible one to the left: the press still
// starts the resize, and the release sizes the column the search ended on.
TEST(GridMouseMachine, ResizeWithoutAVisibleColumnStillSizesOnRelease)
{
    TestGrid g(10, 6, 1, 1, GridSize{1000, 300});
    g.SetUnhideColumns(false);
    for (int col = 0; col < 3; ++col) g.SetColumnWidth(col, 0);
    const GridPoint press = HeaderEdge(g, 3, 1);
    g.OnMouseMove(press);
    ASSERT_EQ(MouseOverColumnDivider, g.GetMouseMode());
    g.OnLButtonDown(press, 0);
    EXPECT_EQ(MouseSizingColumn, g.GetMouseMode());
    const GridPoint release{press.x + 30, press.y};
    g.OnMouseMove(release);
    g.OnLButtonUp(release);
    EXPECT_EQ(release.x, g.GetColumnWidth(0));
    EXPECT_EQ(84, g.GetColumnWidth(3));
    EXPECT_EQ(MouseIdle, g.GetMouseMode());
    EXPECT_TRUE(g.Codes().empty());
}

// Header presses and a drag from them: a column or row header extends to the header under the
// pointer and focuses the first normal cell beside it; the corner selects every cell, and the drag changes neither the
// selection nor the focus, which the press cleared.
TEST(GridMouseMachine, HeaderPressesAndDrags)
{
    const struct {
        const char* name;
        CCellID press, to;
        int mode;
        CCellID focus;
        CCellBlock selected;
    } cases[] = {
        {"corner", CCellID(0, 0), CCellID(5, 4), MouseSelectAll, CCellID(-1, -1), CCellBlock(1, 1, 9, 5)},
        {"column header", CCellID(0, 3), CCellID(0, 4), MouseSelectColumn, CCellID(1, 4), CCellBlock(1, 3, 9, 4)},
        {"row header", CCellID(3, 0), CCellID(5, 0), MouseSelectRow, CCellID(5, 1), CCellBlock(3, 1, 5, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid g(10, 6, 1, 1);
        g.SetFocusCell(2, 2);
        g.OnLButtonDown(Inside(g, c.press.row, c.press.col), 0);
        EXPECT_EQ(c.mode, g.GetMouseMode());
        const GridPoint to = Inside(g, c.to.row, c.to.col);
        g.OnMouseMove(to);
        g.OnLButtonUp(to);
        EXPECT_EQ(c.focus, g.GetFocusCell());
        EXPECT_EQ(c.selected, g.GetSelectedRange());
    }
}

TEST(GridMouseMachine, Wheel)
{
    TestGrid g(10, 6, 1, 1);
    EXPECT_EQ((std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}), g.OnMouseWheel(-120));
    EXPECT_EQ((std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP}), g.OnMouseWheel(240));
    g.SetWheelLines(-1);
    EXPECT_EQ((std::vector<int>{SB_PAGEUP}), g.OnMouseWheel(120));
    EXPECT_EQ((std::vector<int>{SB_PAGEDOWN, SB_PAGEDOWN}), g.OnMouseWheel(-240));
    EXPECT_TRUE(g.OnMouseWheel(60).empty());
    // A right click on a header focuses the first normal cell of its column.
    g.OnRButtonUp(Inside(g, 0, 3));
    EXPECT_EQ(CCellID(1, 3), g.GetFocusCell());
}

// A grid smaller than its fixed rows and columns (a window at its smallest) scrolls and moves
// its focus without asking to repaint a rectangle of negative width or height.
namespace {
class InvalidateRecorder : public TestGrid {
public:
    using TestGrid::TestGrid;
    std::vector<GridRect> rects;

protected:
    void HostInvalidate(const GridRect* rect) override
    {
        if (rect) rects.push_back(*rect);
    }
};
} // namespace

TEST(GridMouseMachine, SmallerThanItsFixedCellsAsksForNoNegativeRectangle)
{
    // Shrunk after it was shown larger: it keeps its scroll ranges.
    InvalidateRecorder g(40, 12, 2, 1);
    g.client = GridSize{30, 20};
    g.UpdateScrollBars();
    ASSERT_GT(g.GetFixedColumnsWidth(), 30);
    ASSERT_GT(g.GetFixedRowsHeight(), 20);
    for (int bar : {SB_HORZ, SB_VERT}) {
        for (int code : {SB_LINEDOWN, SB_PAGEDOWN, SB_LINEDOWN, SB_LINEUP, SB_PAGEUP, SB_BOTTOM, SB_TOP})
            bar == SB_HORZ ? g.OnHScroll(code) : g.OnVScroll(code);
        bar == SB_HORZ ? g.OnHScroll(SB_THUMBTRACK, 200) : g.OnVScroll(SB_THUMBTRACK, 200);
    }
    g.SetFocusCell(2, 1);
    for (int key : {WXK_RIGHT, WXK_DOWN, WXK_END, WXK_PAGEDOWN, WXK_LEFT, WXK_UP, WXK_HOME, WXK_PAGEUP}) g.OnKeyDown(key, 0);
    g.EnsureCellVisible(30, 10);
    g.RedrawCell(30, 10);
    ASSERT_FALSE(g.rects.empty());
    for (const GridRect& r : g.rects)
        EXPECT_TRUE(r.right >= r.left && r.bottom >= r.top) << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
}

TEST(GridEditing, CommitAndVetoes)
{
    const struct {
        const char* name;
        long answer105, answer106;
        const char* typed;
        const char* text;
        std::vector<int> codes;
        bool modified;
    } cases[] = {
        {"stored", 0, 0, "new", "new", {LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}, true},
        {"undone by the owner, the mark stays", 0, -1, "new", "old", {LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}, true},
        {"unchanged sends nothing", 0, 0, "old", "old", {LVN_BEGINLABELEDITA}, false},
        {"vetoed before", -1, 0, "", "old", {LVN_BEGINLABELEDITA}, false},
    };
    for (const auto& c : cases) {
        TestGrid g(10, 6, 1, 1);
        g.SetCellText(2, 2, "old");
        g.MarkModified(false);
        g.answers[LVN_BEGINLABELEDITA] = c.answer105;
        g.answers[LVN_ENDLABELEDITA] = c.answer106;
        g.SetFocusCell(2, 2);
        const bool opened = g.BeginCellEdit(2, 2, GridPoint{-1, -1}, '7');
        EXPECT_EQ(c.answer105 >= 0, opened) << c.name;
        if (opened) {
            EXPECT_TRUE(g.IsCellEditing(2, 2));
            g.OnEditEnd(2, 2, c.typed, WXK_RETURN);
            EXPECT_FALSE(g.IsCellEditing(2, 2)) << c.name;
        }
        EXPECT_EQ(c.text, g.GetCellText(2, 2)) << c.name;
        EXPECT_EQ(c.codes, g.Codes()) << c.name;
        EXPECT_EQ(c.modified, bool(g.GetCellState(2, 2) & CellModified)) << c.name;
    }
    // Tab ends the edit and goes on editing the next cell.
    TestGrid t(10, 6, 1, 1);
    t.SetFocusCell(2, 2);
    ASSERT_TRUE(t.BeginCellEdit(2, 2, GridPoint{-1, -1}, '5'));
    t.OnEditEnd(2, 2, "5", WXK_TAB);
    EXPECT_EQ("5", t.GetCellText(2, 2));
    EXPECT_EQ(CCellID(2, 3), t.GetFocusCell());
    EXPECT_EQ(CCellID(2, 3), t.editorCell);
    EXPECT_TRUE(t.IsCellEditing(2, 3));
    // A scroll stops the edit through the cell's editor.
    t.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(1, t.editorsClosed);
    // Ctrl+Tab, which the grid does not want, ends the edit and goes on to the next control
    // (Shift: the one before) without opening another editor.
    struct Navigating : TestGrid {
        using TestGrid::TestGrid;
        std::vector<bool> moves;  // backward?
        void HostNavigate(bool backward) override { moves.push_back(backward); }
    };
    for (const int mods : {int(GridCtrl), GridCtrl | GridShift}) {
        Navigating v(10, 6, 1, 1);
        v.SetFocusCell(2, 2);
        ASSERT_TRUE(v.BeginCellEdit(2, 2, GridPoint{-1, -1}, '5'));
        v.OnEditEnd(2, 2, "5", WXK_TAB, mods);
        EXPECT_EQ("5", v.GetCellText(2, 2));
        EXPECT_EQ(CCellID(2, 2), v.GetFocusCell());
        EXPECT_EQ(1, v.editorsOpened);
        EXPECT_EQ(std::vector<bool>{bool(mods & GridShift)}, v.moves);
    }
    // Not editable at all, or read-only: no editor.
    TestGrid n(10, 6, 1, 1);
    n.AllowEditing(false);
    EXPECT_FALSE(n.BeginCellEdit(2, 2, GridPoint{-1, -1}, '1'));
    EXPECT_EQ(0, n.editorsOpened);
    // Editing a cell of the sort column clears it.
    TestGrid s(10, 6, 1, 1);
    s.SetSortedColumn(2);
    s.BeginCellEdit(3, 2, GridPoint{-1, -1}, 'x');
    s.OnEditEnd(3, 2, "x", 0);
    EXPECT_EQ(-1, s.GetSortColumn());
}

TEST(GridClipboard, CopyText)
{
    TestGrid g(6, 5, 1, 1);
    g.SetCellText(1, 1, "a");
    g.SetCellText(2, 2, "b");
    g.SetCellText(1, 2, "not selected");
    // The Ctrl-selection of (1, 1) and (2, 2).
    g.SetCellState(1, 1, CellSelected);
    g.SetCellState(2, 2, CellSelected);
    EXPECT_EQ("a\t\r\n\tb", g.CopySelectionText());
    // A hidden column gives no field and no tab.
    TestGrid h(6, 5, 1, 1);
    for (int c = 1; c <= 3; ++c) h.SetCellText(1, c, wxString::Format("c%d", c));
    h.SetSelectedRange(1, 1, 1, 3);
    h.SetColumnWidth(2, 0);
    EXPECT_EQ("c1\tc3", h.CopySelectionText());
    h.SetColumnWidth(3, 0);  // a hidden last column leaves the separator
    EXPECT_EQ("c1\t", h.CopySelectionText());
    TestGrid e(6, 5, 1, 1);
    EXPECT_EQ("", e.CopySelectionText());
}

TEST(GridClipboard, Paste)
{
    TestGrid g(8, 5, 1, 1);
    g.SetRowHeight(3, 0);
    ASSERT_TRUE(g.PasteTextAt(CCellID(2, 1), "a\tb\r\nc", true));
    EXPECT_EQ("a", g.GetCellText(2, 1));
    EXPECT_EQ("b", g.GetCellText(2, 2));
    EXPECT_EQ("", g.GetCellText(3, 1));
    EXPECT_EQ("c", g.GetCellText(4, 1));
    EXPECT_EQ(CCellBlock(2, 1, 4, 2), g.GetSelectedRange());
    // A comma splits a field; fields beyond the grid are dropped; lone CR and LF.
    TestGrid c(5, 4, 1, 1);
    ASSERT_TRUE(c.PasteTextAt(CCellID(1, 1), " x , y \n\n\r\nz,1,2,3,4,5,6", false));
    EXPECT_EQ("x", c.GetCellText(1, 1));
    EXPECT_EQ("y", c.GetCellText(1, 2));
    EXPECT_EQ("z", c.GetCellText(4, 1));
    EXPECT_EQ("2", c.GetCellText(4, 3));
    // A veto on one cell keeps it and goes on.
    TestGrid v(5, 4, 1, 1);
    v.SetCellText(1, 2, "kept");
    v.answer = [](const GridNotifyInfo& n) { return n.code == LVN_BEGINLABELEDITA && n.column == 2 ? -1L : 0L; };
    ASSERT_TRUE(v.PasteTextAt(CCellID(1, 1), "p\tq\tr", true));
    EXPECT_EQ("p", v.GetCellText(1, 1));
    EXPECT_EQ("kept", v.GetCellText(1, 2));
    EXPECT_EQ("r", v.GetCellText(1, 3));
    // Not editable: nothing.
    TestGrid n(5, 4, 1, 1);
    n.AllowEditing(false);
    EXPECT_FALSE(n.PasteTextAt(CCellID(1, 1), "p", true));
    n.SetSelectedRange(1, 1, 1, 1);
    n.SetCellText(1, 1, "t");
    n.CutSelectedCells();
    EXPECT_EQ("t", n.GetCellText(1, 1));
    // A huge text of many columns and lines writes only what exists.
    TestGrid b(4, 3, 1, 1);
    wxString big;
    for (int i = 0; i < 20000; ++i) big += "1234567890\t";
    big += "\r\n";
    for (int i = 0; i < 5; ++i) big += big;
    ASSERT_TRUE(b.PasteTextAt(CCellID(1, 1), big, true));
    EXPECT_EQ("1234567890", b.GetCellText(3, 2));
}

TEST(GridPrinting, Pagination)
{
    const GridSize ch{6, 10}, ppi{96, 96};
    // Rows that fit: one page.
    TestGrid small(10, 4, 1, 1);
    EXPECT_EQ(1, small.PrintLayout(ch, GridSize{800, 1100}, ppi, ppi));
    // WYSIWYG, three pages wide and two tall.
    TestGrid wide(1 + 60, 1 + 24, 1, 1);
    wide.SetPrintAsShown(true);
    // Logical page 800 * 3/4 = 600 wide, 1000 * 3/4 = 750 tall.
    for (int c = 1; c < 25; ++c) wide.SetColumnWidth(c, 50);  // 1200 over pages of 600 - 84 - 48
    const int pages = wide.PrintLayout(ch, GridSize{800, 1000}, ppi, ppi);
    EXPECT_EQ(3, wide.PrintPagesAcross());
    EXPECT_EQ(6, pages);
    wide.PageStart(4);
    EXPECT_GT(wide.PrintRow(), 1);
    EXPECT_EQ(1, wide.PrintColumn());
    const int secondBand = wide.PrintRow();
    wide.PageStart(2);
    EXPECT_EQ(1, wide.PrintRow());
    EXPECT_GT(wide.PrintColumn(), 1);
    wide.PageStart(6);
    EXPECT_EQ(secondBand, wide.PrintRow());
    // No rows beyond the fixed ones: one page of header, headings and footer.
    TestGrid none(1, 4, 1, 1);
    EXPECT_EQ(1, none.PrintLayout(ch, GridSize{800, 1100}, ppi, ppi));
    none.PageStart(1);
    EXPECT_EQ(1, none.PrintRow());  // past the last row: no body
    // Margins: a negative value keeps the old one.
    small.SetPrintMargins(-1, -1, 6, -1, -1, -1, -1);
    const int expected[7] = {2, 2, 6, 4, 1, 1, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(expected[i], small.GetPrintMargin(i)) << i;
}
