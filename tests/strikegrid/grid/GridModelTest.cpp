// The grid model headless: counts, cells, default cells, the selection map, geometry, keys,
// ApplyCellText and sizing, with the fixed-width measurer (columns 84, rows 16 pixels).
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "GridTestSupport.h"

namespace {

// Every cell has CellSelected exactly when the selection map holds it.
void ExpectSelectionInStep(const TestGrid& g, const std::string& step)
{
    int selected = 0;
    for (int r = 0; r < g.GetRowCount(); ++r)
        for (int c = 0; c < g.GetColumnCount(); ++c) {
            const bool bit = g.GetCellState(r, c) & CellSelected;
            selected += bit;
            ASSERT_EQ(bit, g.IsInSelectionMap(r, c)) << step << " at " << r << "," << c;
        }
    ASSERT_EQ(selected, g.GetSelectedCount()) << step;
}

} // namespace

TEST(GridModel, Counts)
{
    TestGrid g(10, 5, 1, 1);
    EXPECT_EQ(84, g.GetColumnWidth(1));
    EXPECT_EQ(16, g.GetRowHeight(1));
    // The same row count changes nothing: cells stay, the modified mark stays cleared.
    g.MarkModified(false);
    CGridCellBase* cell = g.GetCell(3, 3);
    EXPECT_TRUE(g.SetRowCount(10));
    EXPECT_EQ(cell, g.GetCell(3, 3));
    EXPECT_FALSE(g.GetModified());
    // Fixed rows above the count grow the rows; the new ones are fixed.
    EXPECT_TRUE(g.SetFixedRows(12));
    EXPECT_EQ(12, g.GetRowCount());
    EXPECT_TRUE(g.GetCellState(11, 3) & CellFixedRow);
    EXPECT_TRUE(g.SetFixedRows(1));
    EXPECT_FALSE(g.GetCellState(11, 3) & CellFixed);
    EXPECT_TRUE(g.GetCellState(11, 0) & CellFixedColumn);
    // Out of range sizes.
    EXPECT_EQ(-1, g.GetRowHeight(-1));
    EXPECT_EQ(-1, g.GetColumnWidth(g.GetColumnCount()));
    // Bad counts: refused, the grid unchanged.
    for (int n : {-1, -100000, 1 << 30}) {
        EXPECT_FALSE(g.SetRowCount(n));
        EXPECT_FALSE(g.SetColumnCount(n));
        EXPECT_FALSE(g.SetFixedRows(n));
        EXPECT_FALSE(g.SetFixedColumns(n));
    }
    EXPECT_EQ(12, g.GetRowCount());
    EXPECT_EQ(5, g.GetColumnCount());
    // Cells outside the grid.
    EXPECT_EQ(nullptr, g.GetCell(12, 0));
    EXPECT_EQ(nullptr, g.GetCell(0, -1));
    EXPECT_FALSE(g.SetCellText(-1, 0, "x"));
    EXPECT_EQ("", g.GetCellText(99, 99));
    EXPECT_FALSE(g.SetCellState(0, 5, CellSelected));
    EXPECT_EQ(0, g.GetSelectedCount());
    EXPECT_TRUE(g.DeleteAllCells());
    EXPECT_EQ(0, g.GetRowCount());
    EXPECT_EQ(0, g.GetColumnCount());
    EXPECT_FALSE(g.GetFocusCell().IsValid());
}

TEST(GridModel, ColumnCountResetsColumnOrder)
{
    TestGrid g(3, 4, 0, 0);
    g.ColumnOrder() = {3, 2, 1, 0};
    CGridCell* moved = new CGridCell;
    CGridCellBase* old = g.GetCell(1, 1);
    ASSERT_TRUE(g.SetCell(1, 1, moved));
    EXPECT_EQ(moved, g.GetCell(1, 1));  // the display column, whatever the order
    delete old;
    g.SetCellText(0, 0, "first shown");
    for (int n : {5, 4, 2}) {
        g.ColumnOrder() = std::vector<int>(g.GetColumnCount());
        for (int c = 0; c < g.GetColumnCount(); ++c) g.ColumnOrder()[c] = g.GetColumnCount() - 1 - c;
        const wxString shown = g.GetCellText(0, 0);
        ASSERT_TRUE(g.SetColumnCount(n));
        for (int c = 0; c < n; ++c) EXPECT_EQ(c, g.ColumnOrder()[c]) << n;
        EXPECT_EQ(shown, g.GetCellText(0, 0)) << "cells stay in their display columns";
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < n; ++c) EXPECT_NE(nullptr, g.GetCell(r, c));
    }
}

TEST(GridModel, Cells)
{
    TestGrid g(4, 4, 1, 1);
    CGridDefaultCell* def = g.GetDefaultCell(false, false);
    EXPECT_TRUE(def->GetState() & CellReadOnly);
    def->SetState(CellSelected);
    def->SetData(7);
    EXPECT_EQ(uint32_t(CellReadOnly), def->GetState());
    EXPECT_EQ(0, def->GetData());
    EXPECT_EQ(84, def->GetWidth());
    EXPECT_EQ(16, def->GetHeight());
    EXPECT_EQ(1u, def->GetMargin());
    // Without a screen to measure on: 40 x 14, margin 1.
    CGridDefaultCell blind;
    EXPECT_EQ(40, blind.GetWidth());
    EXPECT_EQ(14, blind.GetHeight());
    EXPECT_EQ(1u, blind.GetMargin());
    // A new cell takes the defaults; empty text is an empty string.
    CGridCellBase* cell = g.GetCell(2, 2);
    EXPECT_TRUE(cell->GetText().empty());
    EXPECT_EQ(def->GetFormat(), cell->GetFormat());
    EXPECT_EQ(1u, cell->GetMargin());
    EXPECT_EQ(CLR_DEFAULT, cell->GetBackColor());
    EXPECT_EQ(g.GetDefaultCell(true, false), g.GetCell(0, 2)->GetDefaultCell());
    EXPECT_EQ(g.GetDefaultCell(true, true), g.GetCell(0, 0)->GetDefaultCell());
    // SetCellInfo in mask order; the state goes through the selection map.
    GridCellInfo info;
    info.row = 2;
    info.col = 3;
    info.mask = GVIF_TEXT | GVIF_STATE | GVIF_BKCLR | GVIF_MARGIN;
    info.text = wxString::FromUTF8("最新价");
    info.state = CellSelected;
    info.backColor = 0x0000FF;
    info.margin = 4;
    EXPECT_TRUE(g.SetCellInfo(&info));
    EXPECT_EQ(info.text, g.GetCellText(2, 3));
    EXPECT_TRUE(g.IsInSelectionMap(2, 3));
    EXPECT_EQ(0x0000FFu, g.GetCell(2, 3)->GetBackColor());
    EXPECT_EQ(4u, g.GetCell(2, 3)->GetMargin());
    // CopyFrom carries text, colours, font and margin.
    CGridCell copy;
    GridFont bold;
    bold.weight = 700;
    g.GetCell(2, 3)->SetFont(&bold);
    copy.CopyFrom(*g.GetCell(2, 3));
    EXPECT_EQ(info.text, copy.GetText());
    EXPECT_EQ(700, copy.GetFont()->weight);
    EXPECT_EQ(4u, copy.GetMargin());
    // Long texts and broken display texts are kept as they are.
    const wxString longText(wxUniChar('x'), 100000);
    EXPECT_TRUE(g.SetCellText(1, 1, longText));
    EXPECT_EQ(longText.length(), g.GetCellText(1, 1).length());
    EXPECT_EQ(7 * 100000 + 2, g.GetCell(1, 1)->MeasureCell().cx);
}

// Rows 65 536 apart are different cells of the selection.
TEST(GridModel, SelectionKeysTheWholeCell)
{
    TestGrid g(65536 + 3, 2, 0, 0);
    g.SetSelectedRange(1, 1, 1, 1);
    EXPECT_TRUE(g.IsSelectedCell(1, 1));
    EXPECT_FALSE(g.IsInSelectionMap(65537, 1));
    g.SetCellState(65537, 1, CellSelected);
    EXPECT_EQ(2, g.GetSelectedCount());
    g.SetSelectedRange(-1, -1, -1, -1);
    EXPECT_EQ(0, g.GetSelectedCount());
    EXPECT_FALSE(g.GetCellState(65537, 1) & CellSelected);
}

TEST(GridModel, SelectionStaysInStepThroughRandomSteps)
{
    TestGrid g(12, 8, 1, 1);
    std::mt19937 rng(20261213);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 600; ++step) {
        const int rows = g.GetRowCount(), cols = g.GetColumnCount();
        std::string what;
        switch (pick(0, 9)) {
        case 0: what = "range"; g.SetSelectedRange(pick(-1, rows), pick(-1, cols), pick(-1, rows), pick(-1, cols)); break;
        case 1: what = "focus"; g.SetFocusCell(pick(-1, rows), pick(-1, cols)); break;
        case 2: what = "rows"; g.SetRowCount(pick(0, 15)); break;
        case 3: what = "cols"; g.SetColumnCount(pick(0, 10)); break;
        case 4: what = "fixed rows"; g.SetFixedRows(pick(0, 3)); break;
        case 5: what = "fixed cols"; g.SetFixedColumns(pick(0, 3)); break;
        case 6:
            what = "extend";
            g.SetAnchorCell(CCellID(pick(0, rows), pick(0, cols)));
            g.SetMouseMode(pick(MouseSelectAll, MouseSelectCells));
            g.ExtendSelection(CCellID(pick(0, rows), pick(0, cols)));
            g.SetMouseMode(MouseIdle);
            break;
        case 7: what = "all"; g.SelectAllCells(); break;
        case 8: what = "clear"; g.ClearSelection(); break;
        default:
            what = "keys";
            g.SetFocusCell(pick(0, rows), pick(0, cols));
            g.OnKeyDown(pick(0, 1) ? WXK_DOWN : WXK_RIGHT, pick(0, 1) ? GridShift : 0);
            break;
        }
        ExpectSelectionInStep(g, "step " + std::to_string(step) + " " + what);
        if (HasFatalFailure()) return;
    }
}

TEST(GridGeometry, Points)
{
    TestGrid g(30, 10, 1, 1);  // fixed column 84 wide, fixed row 16 high
    const struct {
        GridPoint p;
        bool allowFixed;
        int row, col;
    } cases[] = {
        {{0, 0}, true, 0, 0},
        {{83, 15}, true, 0, 0},
        {{84, 16}, true, 1, 1},
        {{84 + 84, 16 + 16}, true, 2, 2},
        {{10, 20}, false, 1, -1},           // fixed column not allowed
        {{-1, 20}, true, 1, -1},            // left of the window
        {{84 * 10, 20}, true, 1, -1},       // right of the last column
        {{100, 16 * 30 + 5}, true, -1, 1},  // below the last row
    };
    g.client = GridSize{2000, 2000};
    g.UpdateScrollBars();
    for (const auto& c : cases) {
        const CCellID id = g.GetCellFromPoint(c.p, c.allowFixed);
        EXPECT_EQ(c.row, id.row) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.col, id.col) << c.p.x << "," << c.p.y;
    }
    // Dividers: 3 pixels either side in the fixed row / column, never the top of row 0.
    const struct {
        GridPoint p;
        bool column, row;
    } dividers[] = {
        {{84 + 84 - 1, 5}, true, false},  // just left of the divider between columns 1 and 2
        {{84 + 84 + 2, 5}, true, false},  // just right of it
        {{84 + 84 + 3, 5}, false, false},
        {{84 + 40, 5}, false, false},
        {{84 + 40, 20}, false, false},  // not over the fixed row
        {{5, 16 + 16 + 1}, false, true},
        {{5, 16 * 2 - 2}, false, true},
        {{5, 1}, false, false},  // top of row 0
        {{1, 5}, false, false},  // left of column 0
    };
    for (const auto& d : dividers) {
        EXPECT_EQ(d.column, g.IsOverColumnDivider(d.p)) << d.p.x << "," << d.p.y;
        EXPECT_EQ(d.row, g.IsOverRowDivider(d.p)) << d.p.x << "," << d.p.y;
    }
}

TEST(GridGeometry, RectsAndVisibleRanges)
{
    TestGrid g(50, 12, 2, 1, GridSize{400, 300});
    EXPECT_TRUE(g.HasVertBar());
    EXPECT_TRUE(g.HasHorzBar());
    GridRect r;
    ASSERT_TRUE(g.GetCellRect(1, 0, &r));
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(16, r.top);
    EXPECT_EQ(83, r.right);  // right and bottom edges included
    EXPECT_EQ(31, r.bottom);
    ASSERT_TRUE(g.GetCellRect(5, 3, &r));
    EXPECT_EQ(84 + 2 * 84, r.left);
    EXPECT_EQ(32 + 3 * 16, r.top);
    // Scrolled one row and one column: (2, 1) is out, (3, 2) takes its place.
    g.OnVScroll(SB_LINEDOWN);
    g.OnHScroll(SB_LINERIGHT);
    EXPECT_EQ(CCellID(3, 2), g.GetTopLeftScrollableCell());
    EXPECT_FALSE(g.GetCellRect(2, 1, &r));
    ASSERT_TRUE(g.GetCellRect(3, 2, &r));
    EXPECT_EQ(84, r.left);
    EXPECT_EQ(32, r.top);
    ASSERT_TRUE(g.GetCellRect(0, 0, &r));  // fixed cells stay
    EXPECT_EQ(0, r.top);
    // Scrolled to the end: the last row and column are in the visible range.
    g.OnVScroll(SB_BOTTOM);
    g.OnHScroll(SB_RIGHT);
    const CCellBlock end = g.GetVisibleScrollableRange();
    EXPECT_EQ(49, end.maxRow);
    EXPECT_EQ(11, end.maxCol);
    EXPECT_TRUE(g.IsCellOnScreen(49, 11));
    EXPECT_EQ(g.GetScrollBarRange(SB_VERT) - (300 - 16 - 32) + 1, g.GetScrollPosition(SB_VERT));
    // Rows of height 0 are skipped by lines and hit tests.
    TestGrid h(20, 3, 1, 1);
    h.SetRowHeight(1, 0);
    h.SetRowHeight(2, 0);
    EXPECT_EQ(3, h.GetCellFromPoint(GridPoint{100, 17}).row);
    ASSERT_TRUE(h.GetCellRect(3, 1, &r));
    EXPECT_EQ(16, r.top);
}

TEST(GridGeometry, ZeroClientArea)
{
    TestGrid g(10, 10, 1, 1, GridSize{0, 0});
    EXPECT_FALSE(g.HasVertBar());
    EXPECT_FALSE(g.IsCellOnScreen(1, 1));
    g.OnVScroll(SB_LINEDOWN);
    g.EnsureCellVisible(9, 9);
    EXPECT_EQ(0, g.GetScrollPosition(SB_VERT));
    // Narrower than the fixed columns: no bars.
    TestGrid n(10, 10, 1, 3, GridSize{100, 300});
    EXPECT_FALSE(n.HasHorzBar());
    EXPECT_FALSE(n.HasVertBar());
}

// A window that becomes narrower (or lower) than the fixed cells hides both bars but keeps the
// rows and columns it was scrolled to, also when it grows again.
TEST(GridGeometry, HiddenBarsKeepTheScrolledPlace)
{
    for (const GridSize small : {GridSize{100, 300}, GridSize{400, 40}}) {
        TestGrid g(50, 12, 3, 2);  // fixed columns 168 wide, fixed rows 48 high
        for (int i = 0; i < 5; ++i) g.OnVScroll(SB_LINEDOWN);
        g.OnHScroll(SB_LINERIGHT);
        const CCellID place = g.GetTopLeftScrollableCell();
        ASSERT_EQ(CCellID(8, 3), place);
        const int v = g.GetScrollPosition(SB_VERT), h = g.GetScrollPosition(SB_HORZ);
        g.client = small;
        g.UpdateScrollBars();
        EXPECT_FALSE(g.HasVertBar()) << small.cx;
        EXPECT_FALSE(g.HasHorzBar()) << small.cx;
        EXPECT_EQ(place, g.GetTopLeftScrollableCell()) << small.cx;
        g.client = GridSize{400, 300};
        g.UpdateScrollBars();
        EXPECT_TRUE(g.HasVertBar()) << small.cx;
        EXPECT_EQ(v, g.GetScrollPosition(SB_VERT)) << small.cx;
        EXPECT_EQ(h, g.GetScrollPosition(SB_HORZ)) << small.cx;
        EXPECT_EQ(place, g.GetTopLeftScrollableCell()) << small.cx;
    }
}

namespace {

struct KeyCase {
    const char* name;
    CCellID from;
    int key, mods;
    CCellID to;
};

} // namespace

TEST(GridKeys, Navigation)
{
    // 40 rows (2 fixed), 10 columns (1 fixed); row 5 and column 4 hidden; 400 x 300 client.
    const KeyCase cases[] = {
        {"down", {2, 1}, WXK_DOWN, 0, {3, 1}},
        {"down skips hidden", {4, 1}, WXK_DOWN, 0, {6, 1}},
        {"down on the last row stays", {39, 1}, WXK_DOWN, 0, {39, 1}},
        {"up stops at the first scrollable row", {2, 1}, WXK_UP, 0, {2, 1}},
        {"up skips hidden", {6, 1}, WXK_UP, 0, {4, 1}},
        {"right skips hidden", {2, 3}, WXK_RIGHT, 0, {2, 5}},
        {"left stops at the first scrollable", {2, 1}, WXK_LEFT, 0, {2, 1}},
        {"tab in a row", {2, 1}, WXK_TAB, 0, {2, 2}},
        {"tab from the last column", {4, 9}, WXK_TAB, 0, {6, 1}},
        {"shift tab from the first column", {3, 1}, WXK_TAB, GridShift, {2, 9}},
        {"home", {7, 6}, WXK_HOME, 0, {7, 1}},
        {"end", {7, 2}, WXK_END, 0, {7, 9}},
        {"ctrl home", {20, 6}, WXK_HOME, GridCtrl, {2, 1}},
        {"ctrl end", {3, 2}, WXK_END, GridCtrl, {39, 9}},
        {"page down on the last page", {38, 2}, WXK_PAGEDOWN, 0, {39, 2}},
        {"page up at the top", {3, 2}, WXK_PAGEUP, 0, {2, 2}},
    };
    for (const KeyCase& c : cases) {
        TestGrid g(40, 10, 2, 1);
        g.SetRowHeight(5, 0);
        g.SetColumnWidth(4, 0);
        g.EnsureCellVisible(c.from.row, c.from.col);
        g.SetFocusCell(c.from);
        g.OnKeyDown(c.key, c.mods);
        EXPECT_EQ(c.to, g.GetFocusCell()) << c.name;
        EXPECT_TRUE(g.IsCellOnScreen(c.to.row, c.to.col)) << c.name;
    }
    // Page down from the top moves the focus by the rows scrolled.
    TestGrid p(40, 10, 2, 1);
    p.SetFocusCell(3, 1);
    p.OnKeyDown(WXK_PAGEDOWN, 0);
    const int moved = p.GetTopLeftScrollableCell().row - 2;
    EXPECT_GT(moved, 5);
    EXPECT_EQ(3 + moved, p.GetFocusCell().row);
}

// With Ctrl held the grid keeps the keys it acts on (clipboard, fit, moves); any other key goes
// on to the default handling, so that the window's own Ctrl shortcuts still work.
TEST(GridKeys, KeysTheGridDoesNotUseGoOn)
{
    const struct {
        const char* name;
        int key, mods;
        CGridModel::KeyResult result;
        CCellID focus;
    } cases[] = {
        {"ctrl letter", 'Q', GridCtrl, CGridModel::KeyDefault, {3, 2}},
        {"ctrl function key", WXK_F5, GridCtrl, CGridModel::KeyDefault, {3, 2}},
        {"plain letter", 'Q', 0, CGridModel::KeyDefault, {3, 2}},
        {"ctrl copy", 'C', GridCtrl, CGridModel::KeyHandled, {3, 2}},
        {"ctrl select all", 'A', GridCtrl, CGridModel::KeyHandled, {3, 2}},
        {"ctrl fit", WXK_ADD, GridCtrl, CGridModel::KeyHandled, {3, 2}},
        {"shift insert", WXK_INSERT, GridShift, CGridModel::KeyHandled, {3, 2}},
        {"ctrl down", WXK_DOWN, GridCtrl, CGridModel::KeyHandled, {4, 2}},
    };
    for (const auto& c : cases) {
        TestGrid g(20, 6, 1, 1);
        g.SetFocusCell(3, 2);
        EXPECT_EQ(c.result, g.OnKeyDown(c.key, c.mods)) << c.name;
        EXPECT_EQ(c.focus, g.GetFocusCell()) << c.name;
    }
}

TEST(GridKeys, SelectionAndNotifications)
{
    TestGrid g(20, 6, 1, 1);
    // Before any focus keys do nothing.
    EXPECT_EQ(CGridModel::KeyDefault, g.OnKeyDown(WXK_DOWN, 0));
    EXPECT_FALSE(g.GetFocusCell().IsValid());
    EXPECT_TRUE(g.notes.empty());
    // A plain arrow moves anchor and focus and selects the new cell; the owner hears -100
    // then -101 with the new cell.
    g.SetFocusCell(2, 2);
    g.OnKeyDown(WXK_DOWN, 0);
    EXPECT_EQ((std::vector<int>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}), g.Codes());
    for (const GridNotifyInfo& n : g.notes) {
        EXPECT_EQ(3, n.row);
        EXPECT_EQ(2, n.column);
    }
    EXPECT_EQ(CCellID(3, 2), g.GetAnchorCell());
    EXPECT_EQ(1, g.GetSelectedCount());
    // Shift+arrows extend a block from the anchor.
    g.OnKeyDown(WXK_DOWN, GridShift);
    g.OnKeyDown(WXK_RIGHT, GridShift);
    g.OnKeyDown(WXK_RIGHT, GridShift);
    EXPECT_EQ(CCellID(3, 2), g.GetAnchorCell());
    EXPECT_EQ(CCellBlock(3, 2, 4, 4), g.GetSelectedRange());
    EXPECT_EQ(6, g.GetSelectedCount());
    // A plain arrow again: one cell.
    g.OnKeyDown(WXK_UP, 0);
    EXPECT_EQ(1, g.GetSelectedCount());
    // Focus marks: the cell's state follows the focus.
    EXPECT_TRUE(g.GetCellState(3, 4) & CellFocused);
    EXPECT_FALSE(g.GetCellState(4, 4) & CellFocused);
    // Tab wanted only while m_tabKey is set and Ctrl is up.
    EXPECT_TRUE(g.WantsTab(false));
    EXPECT_FALSE(g.WantsTab(true));
    EXPECT_EQ(CGridModel::KeyNotWanted, g.OnKeyDown(WXK_TAB, GridCtrl));
    g.SetTabKey(false);
    const CCellID focus = g.GetFocusCell();
    EXPECT_EQ(CGridModel::KeyNotWanted, g.OnKeyDown(WXK_TAB, 0));
    EXPECT_EQ(focus, g.GetFocusCell());
    // A block with fixed cells selects from the first scrollable row and column.
    g.SetSelectedRange(0, 0, 2, 2);
    EXPECT_EQ(CCellBlock(1, 1, 2, 2), g.GetSelectedRange());
}

TEST(GridEdit, ApplyCellText)
{
    const struct {
        const char* name;
        bool readOnly;
        long answer105, answer106;
        const char* text;
        const char* result;
        std::vector<int> codes;
    } cases[] = {
        {"accepted", false, 0, 0, "new", "new", {LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}},
        {"read-only", true, 0, 0, "new", "old", {}},
        {"refused before", false, -1, 0, "new", "old", {LVN_BEGINLABELEDITA}},
        {"undone after", false, 0, -1, "new", "old", {LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}},
        {"unchanged", false, 0, 0, "old", "old", {LVN_BEGINLABELEDITA}},
    };
    for (const auto& c : cases) {
        TestGrid g(5, 5, 1, 1);
        g.SetCellText(2, 2, "old");
        g.MarkModified(false);
        if (c.readOnly) g.SetCellState(2, 2, g.GetCellState(2, 2) | CellReadOnly);
        g.answers[LVN_BEGINLABELEDITA] = c.answer105;
        g.answers[LVN_ENDLABELEDITA] = c.answer106;
        g.ApplyCellText(2, 2, c.text);
        EXPECT_EQ(c.result, g.GetCellText(2, 2)) << c.name;
        EXPECT_EQ(c.codes, g.Codes()) << c.name;
    }
    // Not editable at all.
    TestGrid g(5, 5, 1, 1);
    g.AllowEditing(false);
    g.ApplyCellText(2, 2, "x");
    EXPECT_EQ("", g.GetCellText(2, 2));
    EXPECT_TRUE(g.notes.empty());
}

TEST(GridSizing, StretchColumnsToFit)
{
    const struct {
        int client;
        std::vector<int> before, after;  // the fixed column is 100 wide
    } cases[] = {
        {500, {100, 100, 50}, {150, 150, 100}},
        {493, {150, 150, 100}, {147, 148, 98}},
        {110, {150, 150, 100}, {20, 20, 0}},  // a share below 0 stops at 0
    };
    for (const auto& c : cases) {
        TestGrid g(5, 4, 1, 1, GridSize{c.client, 200});
        g.SetColumnWidth(0, 100);
        for (int i = 0; i < 3; ++i) g.SetColumnWidth(i + 1, c.before[i]);
        g.StretchColumnsToFit(false);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.after[i], g.GetColumnWidth(i + 1)) << c.client << " column " << i + 1;
        EXPECT_EQ(100, g.GetColumnWidth(0));
    }
    // Hidden columns are counted for the remainder but stay hidden.
    TestGrid g(5, 4, 1, 1, GridSize{500, 200});
    g.SetColumnWidth(0, 100);
    g.SetColumnWidth(1, 0);
    g.SetColumnWidth(2, 100);
    g.SetColumnWidth(3, 99);
    g.StretchColumnsToFit(false);
    EXPECT_EQ(0, g.GetColumnWidth(1));
    EXPECT_EQ(100 + 100, g.GetColumnWidth(2));  // share 100, remainder 1 went to the hidden column
    EXPECT_EQ(99 + 100, g.GetColumnWidth(3));
}

TEST(GridSizing, WidthsFitAndVisibility)
{
    TestGrid g(30, 12, 1, 1, GridSize{400, 300});
    EXPECT_TRUE(g.SetColumnWidth(3, 0));
    EXPECT_EQ(0, g.GetColumnWidth(3));
    EXPECT_FALSE(g.SetColumnWidth(3, -1));
    EXPECT_EQ(0, g.GetColumnWidth(3));
    EXPECT_FALSE(g.SetRowHeight(30, 10));
    EXPECT_FALSE(g.FitColumnWidth(3));
    EXPECT_EQ(0, g.GetColumnWidth(3));
    g.SetCellText(5, 2, "a rather long text");
    EXPECT_TRUE(g.FitColumnWidth(2));
    EXPECT_EQ(7 * 18 + 2, g.GetColumnWidth(2));
    g.FitAllColumnWidths();
    EXPECT_EQ(0, g.GetColumnWidth(3));
    EXPECT_EQ(84 + 1, g.GetColumnWidth(0));  // empty texts measure as the default cell, fixed ones one more

    // The left edge exactly at the client width is off screen, one pixel less on.
    TestGrid edge(3, 6, 0, 0, GridSize{300, 100});
    for (int c = 0; c < 6; ++c) edge.SetColumnWidth(c, 100);
    const int width = 300 - (edge.HasVertBar() ? 16 : 0);
    edge.SetColumnWidth(0, width - 200);  // column 3 starts exactly at the client width
    EXPECT_FALSE(edge.IsCellOnScreen(0, 3));
    edge.SetColumnWidth(0, width - 201);  // one pixel less
    EXPECT_TRUE(edge.IsCellOnScreen(0, 3));

    // EnsureCellVisible never scrolls for a hidden column.
    TestGrid h(10, 12, 1, 1, GridSize{400, 300});
    const int lastShown = h.GetVisibleScrollableRange().maxCol;
    for (int c = lastShown + 1; c <= 10; ++c) h.SetColumnWidth(c, 0);
    h.EnsureCellVisible(2, 10);
    EXPECT_EQ(0, h.GetScrollPosition(SB_HORZ));
    h.EnsureCellVisible(2, 11);
    EXPECT_GT(h.GetScrollPosition(SB_HORZ), 0);
    EXPECT_TRUE(h.IsCellOnScreen(2, 11));
}

TEST(GridSizing, ListModeAndSortColumn)
{
    TestGrid g(10, 5, 1, 1);
    g.SetSortedColumn(2);
    g.SetCellText(3, 1, "x");
    EXPECT_EQ(2, g.GetSortColumn());
    g.SetCellText(3, 2, "y");  // a cell of the sort column: the order is no longer known
    EXPECT_EQ(-1, g.GetSortColumn());
    g.SetSortedColumn(3);
    g.SetFocusCell(2, 2);
    g.EnableListMode(true);
    EXPECT_TRUE(g.IsRowSelect());
    EXPECT_FALSE(g.GetHeaderColumnSelects());
    EXPECT_EQ(-1, g.GetSortColumn());
    EXPECT_FALSE(g.GetFocusCell().IsValid());
    // Row selection by key selects whole rows.
    g.SetFocusCell(2, 2);
    g.OnKeyDown(WXK_DOWN, 0);
    EXPECT_EQ(CCellBlock(3, 1, 3, 4), g.GetSelectedRange());
    g.SetCellState(4, 4, g.GetCellState(4, 4) | CellReadOnly);
    EXPECT_FALSE(g.CanEditCell(4, 4));
    EXPECT_TRUE(g.CanEditCell(4, 3));
}
