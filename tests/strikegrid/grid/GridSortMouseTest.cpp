// Sorting by a column, the grid lock under threads, and clicks told to the owner.
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace {

std::vector<wxString> Column(const TestGrid& g, int col)
{
    std::vector<wxString> texts;
    for (int r = g.GetFixedRows(); r < g.GetRowCount(); ++r) texts.push_back(g.GetCellText(r, col));
    return texts;
}

} // namespace

TEST(GridSort, ByColumn)
{
    const struct {
        std::vector<const char*> texts;
        bool ascending;
        std::vector<const char*> sorted;
    } cases[] = {
        {{"b", "a", "10", "9"}, true, {"10", "9", "a", "b"}},
        {{"b", "a", "10", "9"}, false, {"b", "a", "9", "10"}},
        {{"2", "2", "1", "3", "1"}, true, {"1", "1", "2", "2", "3"}},
    };
    for (const auto& c : cases) {
        TestGrid g(int(c.texts.size()) + 1, 3, 1, 1);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            g.SetCellText(int(i) + 1, 1, c.texts[i]);
            g.SetCellText(int(i) + 1, 2, wxString("row of ") + c.texts[i]);
            g.SetRowHeight(int(i) + 1, 10 + int(i));
        }
        g.SetCellText(0, 1, "header");
        ASSERT_TRUE(g.SortByColumn(1, c.ascending));
        std::vector<wxString> expected(c.sorted.begin(), c.sorted.end());
        EXPECT_EQ(expected, Column(g, 1));
        EXPECT_EQ("header", g.GetCellText(0, 1));  // fixed rows never move
        for (int r = 1; r < g.GetRowCount(); ++r) {
            EXPECT_EQ("row of " + g.GetCellText(r, 1), g.GetCellText(r, 2)) << "whole rows move";
        }
        EXPECT_EQ(1, g.GetSortColumn());
        EXPECT_EQ(c.ascending, g.IsAscending());
    }
    TestGrid one(2, 3, 1, 1);
    EXPECT_FALSE(one.SortByColumn(1));  // one data row: nothing to sort
    TestGrid g(5, 3, 1, 1);
    EXPECT_FALSE(g.SortByColumn(7));
    EXPECT_EQ(7, g.GetSortColumn());  // stored all the same
    TestGrid empty(0, 0, 0, 0);
    EXPECT_FALSE(empty.SortByColumn(0));
    // Header clicks: ascending, then descending.
    TestGrid h(4, 2, 1, 1);
    h.SetSortOnHeaderClick(true);
    h.SetCellText(1, 1, "b");
    h.SetCellText(2, 1, "c");
    h.SetCellText(3, 1, "a");
    GridRect header;
    ASSERT_TRUE(h.GetCellRect(0, 1, &header));
    const GridPoint at{header.left + 10, header.top + 5};
    h.OnLButtonDown(at, 0);
    h.OnLButtonUp(at);
    EXPECT_EQ((std::vector<wxString>{"a", "b", "c"}), Column(h, 1));
    h.OnLButtonDown(at, 0);
    h.OnLButtonUp(at);
    EXPECT_EQ((std::vector<wxString>{"c", "b", "a"}), Column(h, 1));
    EXPECT_FALSE(h.IsAscending());
}

// Two threads rewrite rows under the lock while this thread sorts: every row stays whole.
TEST(GridSort, LockKeepsRowsWhole)
{
    TestGrid g(60, 3, 1, 1);
    ASSERT_NE(nullptr, g.GetLock());
    std::atomic<bool> stop{false};
    auto writer = [&](int seed) {
        int n = seed;
        while (!stop) {
            CGridModel::CLockObject lock(g);
            const int row = 1 + (n % 59);
            const wxString key = wxString::Format("%03d", (n * 7) % 1000);
            g.SetCellText(row, 1, key);
            g.SetCellText(row, 2, key);
            ++n;
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    for (int i = 0; i < 200; ++i) {
        g.SortByColumn(1, i % 2 == 0);
        CGridModel::CLockObject lock(g);
        for (int r = 1; r < g.GetRowCount(); ++r) ASSERT_EQ(g.GetCellText(r, 1), g.GetCellText(r, 2));
    }
    stop = true;
    a.join();
    b.join();
}

// A thread writes quotes under the lock (each marks its cell modified) while this one moves the
// focus and the selection over the same cells: no mark of either is lost.
TEST(GridSort, LockKeepsCellMarksOfBothThreads)
{
    TestGrid g(20, 4, 1, 1);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int n = 0; !stop; ++n) {
            CGridModel::CLockObject lock(g);
            g.SetCellText(1 + n % 19, 1 + n % 3, wxString::Format("%d", n));
            ++written;
        }
    });
    for (int i = 0; i < 20000 || written < 1000; ++i) {
        const int row = 1 + i % 19, col = 1 + (i / 19) % 3;
        g.SetFocusCell(CCellID(row, col));
        // A read and its write back are one step only under the lock.
        CGridModel::CLockObject lock(g);
        g.SetCellState(row, col, g.GetCellState(row, col) ^ CellSelected);
    }
    stop = true;
    writer.join();
    int focused = 0;
    for (int row = 1; row < 20; ++row)
        for (int col = 1; col < 4; ++col) {
            const uint32_t state = g.GetCellState(row, col);
            focused += (state & CellFocused) ? 1 : 0;
            EXPECT_TRUE(state & CellModified) << row << "," << col;
        }
    EXPECT_EQ(1, focused);
}

namespace {

// Counts the wait cursor and checks that every comparison of a sort runs under it.
class BusyGrid : public TestGrid {
public:
    BusyGrid() : TestGrid(6, 3, 1, 1) {}
    int busy = 0, comparedBusy = 0, comparedIdle = 0;
    static BusyGrid* current;
    static int Compare(const CGridCellBase* a, const CGridCellBase* b, intptr_t data)
    {
        ++(current->busy > 0 ? current->comparedBusy : current->comparedIdle);
        return CompareCellText(a, b, data);
    }

protected:
    void HostBusy(bool on) override { busy += on ? 1 : -1; }
};
BusyGrid* BusyGrid::current = nullptr;

} // namespace

TEST(GridMouse, HeaderSortUnderTheWaitCursor)
{
    BusyGrid g;
    BusyGrid::current = &g;
    g.SetSortOnHeaderClick(true);
    g.SetHeaderRowSelects(false);
    g.SetCompareFunction(&BusyGrid::Compare);
    const char* texts[] = {"d", "b", "e", "a", "c"};
    for (int r = 1; r < 6; ++r) g.SetCellText(r, 1, texts[r - 1]);
    GridRect header;
    ASSERT_TRUE(g.GetCellRect(0, 1, &header));
    const GridPoint at{header.left + 5, header.top + 5};
    g.OnLButtonDown(at, 0);
    g.OnLButtonUp(at);
    EXPECT_EQ((std::vector<wxString>{"a", "b", "c", "d", "e"}), Column(g, 1));
    EXPECT_GT(g.comparedBusy, 0);
    EXPECT_EQ(0, g.comparedIdle);
    EXPECT_EQ(0, g.busy);
    // A comparison that throws leaves no wait cursor behind.
    g.SetCompareFunction([](const CGridCellBase*, const CGridCellBase*, intptr_t) -> int {
        throw std::runtime_error("compare");
    });
    EXPECT_THROW(g.SortOnHeaderClick(1), std::runtime_error);
    EXPECT_EQ(0, g.busy);
    BusyGrid::current = nullptr;
}

TEST(GridMouse, ClicksToTheOwner)
{
    TestGrid g(10, 5, 1, 1);
    GridRect r;
    ASSERT_TRUE(g.GetCellRect(3, 2, &r));
    const GridPoint in{r.left + 5, r.top + 5};
    g.OnLButtonDown(in, 0);
    g.OnLButtonUp(in);
    EXPECT_EQ((std::vector<int>{LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}), g.Codes());
    EXPECT_EQ(3, g.notes.back().row);
    EXPECT_EQ(2, g.notes.back().column);
    EXPECT_EQ(CCellID(3, 2), g.GetFocusCell());
    EXPECT_TRUE(g.IsSelectedCell(3, 2));
    g.notes.clear();
    g.OnLButtonDblClk(in);
    g.OnRButtonUp(in);
    g.OnRButtonUp(GridPoint{5000, 5000});  // outside every cell
    // The double click on the editable focus cell asks to edit (-105) before it tells -3.
    EXPECT_EQ((std::vector<int>{LVN_BEGINLABELEDITA, NM_DBLCLK, NM_RCLICK, NM_RCLICK}), g.Codes());
    EXPECT_EQ(3, g.notes[2].row);
    EXPECT_EQ(-1, g.notes[3].row);
    EXPECT_EQ(-1, g.notes[3].column);
    // A drag from a cell that is not the focus extends the block from the press.
    GridRect to;
    ASSERT_TRUE(g.GetCellRect(5, 4, &to));
    g.SetFocusCell(1, 1);
    g.OnLButtonDown(in, 0);
    g.OnMouseMove(GridPoint{to.left + 3, to.top + 3});
    g.OnLButtonUp(GridPoint{to.left + 3, to.top + 3});
    EXPECT_EQ(CCellBlock(3, 2, 5, 4), g.GetSelectedRange());
    // A header press selects the column.
    ASSERT_TRUE(g.GetCellRect(0, 3, &r));
    g.OnLButtonDown(GridPoint{r.left + 5, r.top + 5}, 0);
    g.OnLButtonUp(GridPoint{r.left + 5, r.top + 5});
    EXPECT_EQ(CCellBlock(1, 3, 9, 3), g.GetSelectedRange());
}
