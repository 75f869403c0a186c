// The quote grid and its table: row colours, row deletion, selected rows, keys and the right
// release, cell values before and after updates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include <wx/dcclient.h>
#include <wx/frame.h>

#include "platform/win/Clock.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/QuotCellTexts.h"
#include "terminal/views/QuotGridTable.h"
#include "tests/views/QuotTestSupport.h"

using namespace quottest;

namespace {

class QuotGrid : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
        folder = std::make_unique<ProgramFolder>("");
        ListAppearance* look = CfgMgr::GetInstance()->GetListCfg(kQuotListId);
        ASSERT_NE(look, nullptr);
        look->EvenLineBgColor = 0x00203040;  // 64, 48, 32
        look->BgColor = 0x00000000;
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(900, 400));
        grid = new MainGrid(frame);
        table = std::make_unique<QuotGridTable>(&svc);
        for (int i = 0; i < 5; ++i) {
            const std::string id = "rb25" + std::to_string(10 + i);
            svc.Add(Instrument(id, "SHFE", 1));
            store.AppendRow(id);
        }
        table->SetRowStore(&store);
        table->SetRowCount(store.Size());
        grid->SetQuoteTable(table.get());
        frame->Show();
        Settle(frame);
    }
    void TearDown() override {
        if (frame) {
            grid->SetTable(nullptr);
            frame->Destroy();
            WaitFor([] { return false; }, 50);
        }
        folder.reset();
    }
    void Key(int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(key);
    }

    std::unique_ptr<ProgramFolder> folder;
    FakeQuotService svc;
    QuotRowMap store;
    std::unique_ptr<QuotGridTable> table;
    wxFrame* frame = nullptr;
    MainGrid* grid = nullptr;
};

}  // namespace

TEST_F(QuotGrid, EvenRowsOnEvenLineColourOddRowsOnBackground) {
    wxGridCellAttr* a0 = table->GetAttr(0, 1, wxGridCellAttr::Any);
    wxGridCellAttr* a1 = table->GetAttr(1, 1, wxGridCellAttr::Any);
    EXPECT_EQ(a0->GetBackgroundColour(), wxColour(64, 48, 32));
    EXPECT_EQ(a1->GetBackgroundColour(), wxColour(0, 0, 0));
    int h = 0, v = 0;
    a1->GetAlignment(&h, &v);
    EXPECT_EQ(h, wxALIGN_RIGHT);
    a0->DecRef();
    a1->DecRef();
    // The up/down colour comes from the service's current quote of the row.
    svc.PutQuote(Quote("rb2511", 3000, 3050));
    wxGridCellAttr* falling = table->GetAttr(1, 1, wxGridCellAttr::Any);
    EXPECT_EQ(falling->GetTextColour(), wxColour(0, 255, 0));
    falling->DecRef();
    svc.PutQuote(Quote("rb2511", 3050, 3050));
    wxGridCellAttr* equal = table->GetAttr(1, 1, wxGridCellAttr::Any);
    EXPECT_EQ(equal->GetTextColour(), wxColour(255, 0, 0));
    equal->DecRef();
}

TEST_F(QuotGrid, ValuesBeforeAndAfterAnUpdate) {
    EXPECT_EQ(table->GetValue(1, 0), "rb2511");
    EXPECT_EQ(table->GetValue(1, 1), "");
    table->UpdateRow(Quote("rb2511", 3100, 3050), false);
    EXPECT_EQ(table->GetValue(1, 1), "3100");
    // A quote of an instrument the group does not hold changes nothing.
    table->UpdateRow(Quote("zz9999", 1, 1), true);
    EXPECT_EQ(table->GetValue(1, 1), "3100");
    EXPECT_EQ(table->GetValue(2, 1), "");
    EXPECT_EQ(table->FindRow("zz9999"), -1);
    EXPECT_EQ(table->GetColumnDirection(2), '0');
    EXPECT_EQ(table->GetColumnDirection(5), '1');
    EXPECT_EQ(table->GetColumnDirection(0), 0);
}

TEST_F(QuotGrid, DeletingRowsOneAndThreeRenumbersTheRest) {
    for (int r = 0; r < 5; ++r) table->UpdateRow(Quote("rb25" + std::to_string(10 + r), 3000 + r, 3000), false);
    std::vector<int> rows{1, 3, 7};
    table->DeleteRows(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(table->GetNumberRows(), 3);
    EXPECT_EQ(table->GetRowInstrument(0), "rb2510");
    EXPECT_EQ(table->GetRowInstrument(1), "rb2512");
    EXPECT_EQ(table->GetRowInstrument(2), "rb2514");
    EXPECT_EQ(table->GetValue(2, 1), "3004");
    EXPECT_EQ(table->FindRow("rb2514"), 2);
    EXPECT_EQ(table->FindRow("rb2511"), -1);
}

TEST_F(QuotGrid, SelectedRowsComeFromEveryBlock) {
    std::vector<int> rows{42};
    wxGrid empty(frame, wxID_ANY);
    EXPECT_FALSE(GetGridSelectedRows(empty, rows));
    EXPECT_EQ(rows, std::vector<int>{42});
    rows.clear();
    grid->SelectBlock(2, 0, 3, grid->GetNumberCols() - 1, false);
    grid->SelectBlock(3, 0, 4, grid->GetNumberCols() - 1, true);
    EXPECT_TRUE(GetGridSelectedRows(*grid, rows));
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 3, 4}));
    // A whole row picked as a row counts as well.
    grid->ClearSelection();
    grid->SelectRow(1);
    rows.clear();
    GetGridSelectedRows(*grid, rows);
    EXPECT_EQ(rows, std::vector<int>{1});
}

TEST_F(QuotGrid, EnterBelowTheFirstRowAsksForTheViewSwitch) {
    int enters = 0;
    frame->Bind(wxEVT_QUOTGRID_ENTER, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 0);
        ++enters;
    });
    grid->SetGridCursor(0, 0);
    Key(WXK_RETURN);
    EXPECT_EQ(grid->GetGridCursorRow(), 1);
    EXPECT_EQ(enters, 1);
    // A grid of one row: the cursor stays on row 0 and nothing is sent.
    std::vector<int> rest{1, 2, 3, 4};
    table->DeleteRows(rest);
    grid->SetQuoteTable(table.get());
    grid->SetGridCursor(0, 0);
    Key(WXK_NUMPAD_ENTER);
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(enters, 1);
}

TEST_F(QuotGrid, DownKeySelectsTheWholeCursorRow) {
    grid->SetGridCursor(1, 3);
    Key(WXK_DOWN);
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    std::vector<int> rows;
    GetGridSelectedRows(*grid, rows);
    EXPECT_EQ(rows, std::vector<int>{2});
    for (int c = 0; c < grid->GetNumberCols(); ++c) EXPECT_TRUE(grid->IsInSelection(2, c)) << c;
}

TEST_F(QuotGrid, RightReleaseBelowTheRowsIsALabelRightClick) {
    int clicks = 0;
    frame->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, [&](wxGridEvent& e) {
        EXPECT_EQ(e.GetRow(), -1);
        EXPECT_EQ(e.GetCol(), -1);
        EXPECT_EQ(e.GetPosition(), wxPoint(30, 300));
        EXPECT_TRUE(e.ShiftDown());
        ++clicks;
    });
    wxMouseEvent up(wxEVT_RIGHT_UP);
    up.m_x = 30;
    up.m_y = 300;
    up.SetShiftDown(true);
    up.SetEventObject(grid->GetGridWindow());
    grid->GetGridWindow()->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(clicks, 1);
}

TEST_F(QuotGrid, AutoSizeOfAnEmptyGridTakesTheHeaderWidth) {
    std::vector<int> all{0, 1, 2, 3, 4};
    table->DeleteRows(all);
    grid->SetQuoteTable(table.get());
    AutoSizeGridColumns(*grid);
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetFont());
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        EXPECT_EQ(grid->GetColSize(c), dc.GetTextExtent(grid->GetColLabelValue(c)).x + 20) << c;
    ApplyQuoteColumnWidths(*grid, *CfgMgr::GetInstance());
    EXPECT_EQ(grid->GetColSize(0), CfgMgr::GetInstance()->GetListVisibleColumn(kQuotListId, 0)->Width);
}

TEST_F(QuotGrid, OnlyAVisibleRowIsRepainted) {
    EXPECT_TRUE(IsGridRowVisible(0, *grid));
    EXPECT_FALSE(IsGridRowVisible(5, *grid));
    frame->SetClientSize(900, grid->GetColLabelSize() + grid->GetDefaultRowSize() * 2);
    grid->SetSize(frame->GetClientSize());
    Settle(frame);
    EXPECT_TRUE(IsGridRowVisible(1, *grid));
    EXPECT_FALSE(IsGridRowVisible(4, *grid));
}

TEST_F(QuotGrid, LongTextsStayInsideTheirCell) {
    // Every other cell of the first row is empty, so whatever shows outside the one column is
    // text that left its cell: a left-aligned id runs to the right, a right-aligned name to the left.
    const struct {
        const char* name;
        int columnId;
        const char* textUtf8;
    } cases[] = {
        {"instrument id", 0, "rb2510rb2510rb2510rb2510"},
        {"Chinese name", 16, "白糖跨期组合合约白糖跨期组合合约"},
    };
    frame->SetClientSize(900, 200);
    grid->SetSize(frame->GetClientSize());
    for (int c = 0; c < grid->GetNumberCols(); ++c) grid->SetColSize(c, 50);
    std::vector<std::string>& texts = *store.GetRow(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int col = -1;
        for (int i = 0; i < grid->GetNumberCols(); ++i)
            if (table->GetColumnId(i) == c.columnId) col = i;
        ASSERT_GE(col, 0);
        texts.assign(texts.size() > 30 ? texts.size() : 30, std::string());
        texts[c.columnId] = Gbk(c.textUtf8);
        grid->ForceRefresh();
        Settle(frame);
        const wxImage img = Grab(grid->GetGridWindow());
        const wxRect cell = grid->CellToRect(0, col);
        ASSERT_LT(cell.GetRight(), img.GetWidth());
        // The text is drawn in its own cell...
        int inside = 0;
        for (int y = cell.y; y <= cell.GetBottom(); ++y)
            for (int x = cell.x; x <= cell.GetRight(); ++x)
                inside += img.GetRed(x, y) != 64 || img.GetGreen(x, y) != 48 || img.GetBlue(x, y) != 32;
        EXPECT_GT(inside, 20);
        // ...and nowhere else in its row, which keeps the even rows' colour.
        int outside = 0;
        for (int y = cell.y; y <= cell.GetBottom(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (x < cell.x || x > cell.GetRight())
                    outside += img.GetRed(x, y) != 64 || img.GetGreen(x, y) != 48 || img.GetBlue(x, y) != 32;
        EXPECT_EQ(outside, 0);
        SaveScreenshot(grid->GetGridWindow(), std::string("QuotGrid_LongText_") + std::to_string(c.columnId));
    }
}

namespace {

// Notes the cells the grid draws.
class DrawnCells : public wxGridCellStringRenderer {
public:
    explicit DrawnCells(std::set<std::pair<int, int>>& drawn) : m_drawn(drawn) {}
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        m_drawn.emplace(row, col);
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    }
    wxGridCellRenderer* Clone() const override { return new DrawnCells(m_drawn); }

private:
    std::set<std::pair<int, int>>& m_drawn;
};

}  // namespace

// A quote draws again the cells whose text or colour it changed (GTK hands the grid one
// rectangle around them), in the next frame: crossing the pre-settlement price turns the
// up/down colour of the five coloured columns only.
TEST_F(QuotGrid, AQuoteDrawsAgainOnlyWhatItChanged) {
    std::set<std::pair<int, int>> drawn;
    grid->SetDefaultRenderer(new DrawnCells(drawn));
    auto put = [&](const PlatformStru_DepthMarketData& q) {
        svc.PutQuote(q);
        table->UpdateRow(q, true);
    };
    put(Quote("rb2511", 3100, 3050));
    put(Quote("rb2511", 3101, 3050));
    grid->Refresh();
    Settle(frame);
    std::set<int> shown;
    for (const auto& cell : drawn)
        if (cell.first == 1) shown.insert(cell.second);
    ASSERT_GT(shown.size(), 8u);

    struct Case {
        double last;
        bool wholeRow;
        std::set<int> columnIds;  // the changed texts when not the whole row
    } cases[] = {
        {3101, false, {}},  // nothing changed
        {3102, false, {QUOT_COL_LAST, QUOT_COL_BID1, QUOT_COL_ASK1, QUOT_COL_CHANGE, QUOT_COL_CHANGE_PERCENT}},
        // Now below the pre-settlement price: the coloured columns, whose texts change too.
        {3000, false, {QUOT_COL_LAST, QUOT_COL_BID1, QUOT_COL_ASK1, QUOT_COL_CHANGE, QUOT_COL_CHANGE_PERCENT}},
    };
    for (const Case& c : cases) {
        drawn.clear();
        put(Quote("rb2511", c.last, 3050));
        // The loop's turns draw what was refreshed (Settle would refresh everything).
        int turns = 0;
        WaitFor([&] { return ++turns > 20 && !table->HasPendingRefresh(); }, 2000);
        EXPECT_FALSE(table->HasPendingRefresh());
        grid->GetGridWindow()->Update();
        std::set<int> changed;
        for (int col : shown)
            if (c.wholeRow || c.columnIds.count(table->GetColumnId(col))) changed.insert(col);
        std::set<int> got;
        for (const auto& cell : drawn) {
            EXPECT_EQ(cell.first, 1) << "row " << cell.first << " column " << cell.second;
            got.insert(cell.second);
        }
        for (int col : changed) EXPECT_TRUE(got.count(col)) << "last " << c.last << ": column " << col << " not drawn";
        for (int col : got)
            EXPECT_TRUE(!changed.empty() && col >= *changed.begin() && col <= *changed.rbegin())
                << "last " << c.last << ": column " << col << " drawn again";
    }
}

// Many quotes for one row taken in one turn of the loop are drawn once, with the cells any of
// them changed.
TEST_F(QuotGrid, QuotesWithinAFrameAreDrawnOnce) {
    std::set<std::pair<int, int>> drawn;
    int paints = 0;
    grid->SetDefaultRenderer(new DrawnCells(drawn));
    grid->GetGridWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    svc.PutQuote(Quote("rb2512", 3100, 3050));
    table->UpdateRow(Quote("rb2512", 3100, 3050), true);
    table->FlushRefresh();
    grid->GetGridWindow()->Update();
    drawn.clear();
    paints = 0;
    for (int i = 1; i <= 50; ++i) {
        const PlatformStru_DepthMarketData q = Quote("rb2512", 3100 + i, 3050);
        svc.PutQuote(q);
        table->UpdateRow(q, true);
    }
    // Nothing is asked of the toolkit before the flush.
    grid->GetGridWindow()->Update();
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(table->HasPendingRefresh());
    // The flush draws at once, without waiting for the toolkit's next frame, and only once.
    table->FlushRefresh();
    EXPECT_EQ(paints, 1);
    int turns = 0;
    WaitFor([&] { return ++turns > 20; }, 2000);
    grid->GetGridWindow()->Update();
    EXPECT_EQ(paints, 1);
    std::set<int> ids;
    for (const auto& cell : drawn) {
        EXPECT_EQ(cell.first, 2);
        ids.insert(table->GetColumnId(cell.second));
    }
    EXPECT_TRUE(ids.count(QUOT_COL_LAST));
    EXPECT_EQ(table->GetValue(2, 1), "3150");
}

// After a quote is taken the changed cells are drawn at once when no other quote waits for the
// GUI thread, or when the gap since the last drawing has passed; otherwise they wait for the
// rest of the burst (at most the gap).
TEST_F(QuotGrid, ChangedCellsAreDrawnAtOnceUnlessMoreQuotesFollowWithinTheGap) {
    qm::ManualClock clock;
    qm::ScopedClock scoped(clock);
    int paints = 0;
    grid->GetGridWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    struct Case {
        const char* what;
        bool quotesWaiting;
        int64_t sinceLastDrawingMs;
        bool drawnAtOnce;
    } cases[] = {
        {"nothing else waits", false, 0, true},
        {"more wait, drawn just now", true, 0, false},
        {"more wait, within the gap", true, kQuotFlushGapMs - 1, false},
        {"more wait, the gap has passed", true, kQuotFlushGapMs, true},
    };
    double price = 3100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlatformStru_DepthMarketData first = Quote("rb2512", ++price, 3050);
        svc.PutQuote(first);
        table->UpdateRow(first, true);
        table->FlushRefresh();  // the last drawing
        grid->GetGridWindow()->Update();
        clock.Advance(c.sinceLastDrawingMs);
        paints = 0;
        const PlatformStru_DepthMarketData next = Quote("rb2512", ++price, 3050);
        svc.PutQuote(next);
        table->UpdateRow(next, true);
        table->FlushIfDue(c.quotesWaiting);
        EXPECT_EQ(paints > 0, c.drawnAtOnce);
        EXPECT_EQ(table->HasPendingRefresh(), !c.drawnAtOnce);
        table->FlushRefresh();
        EXPECT_EQ(paints, 1);  // once, either way
    }
}

namespace {

// The texts and colours of every cell as the grid showed them before cells were repainted by
// themselves: texts from the row's quotes, the up/down colour from the service's current quote.
struct ShownCell {
    wxString text;
    wxColour textColour, background;
};

ShownCell Expected(FakeQuotService& svc, const std::vector<std::string>& texts, int row, int col) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg->GetListCfg(kQuotListId);
    ListColumnCfg* column = cfg->GetListVisibleColumn(kQuotListId, col);
    ShownCell c;
    c.text = column && static_cast<size_t>(column->id) < texts.size() ? qm::GbkToWx(texts[column->id]) : wxString();
    c.background = QuotColour(row % 2 == 0 ? look->EvenLineBgColor : look->BgColor);
    c.textColour = QuotColour(column ? column->TextColor : 0);
    PlatformStru_DepthMarketData quote;
    if (column && IsQuotTrendColumn(column->id) && svc.GetQuotInfo(texts[0], quote) == 0)
        c.textColour = QuotColour(IsQuotRising(quote) ? kQuotRisingColour : kQuotFallingColour);
    return c;
}

// The row texts of a grid that makes the texts of every quote: the text rules applied outside
// the table, with the service's previous quote as it stands when the quote is taken.
void FormatEveryQuote(FakeQuotService& svc, std::vector<std::string>& texts, const PlatformStru_DepthMarketData& q) {
    const std::string id = q.InstrumentID;
    QuotRowInputs in;
    PlatformStru_DepthMarketData previous;
    PlatformStru_InstrumentInfo info;
    in.instrument = &info;
    if (svc.GetOldQuotInfo(id, previous) == 0) in.previous = &previous;
    svc.GetInstrumentInfo(id, info);
    in.exchangeName = svc.GetExchangeName(info.ExchangeID);
    FillQuotRowTexts(texts, q, in);
}

// Pixels that differ between two pictures, the rightmost columns left out.
int DifferingPixels(const wxImage& a, const wxImage& b, int rightMargin = 0) {
    int differ = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth() - rightMargin; ++x)
            differ += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                      a.GetBlue(x, y) != b.GetBlue(x, y);
    return differ;
}

}  // namespace

// A script of 10 000 quotes over the group's rows, prices at random among ordinary ones, the
// unset marker, NaN and the infinities: after each, every cell shows the text and colours the
// grid showed before, and a price without a value shows "-".
TEST_F(QuotGrid, TenThousandQuotesShowTheSameCells) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double lasts[] = {3050, 3049, 3051, 3100, 2990, 0, nan, inf, -inf, UNSET_DOUBLE};
    const double settles[] = {3050, 3050, 3050, 0, nan, inf};
    std::map<std::string, std::vector<std::string>> reference;  // instrument -> texts, computed apart
    for (int r = 0; r < store.Size(); ++r) reference[store.GetRow(r)->at(0)] = *store.GetRow(r);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int cellsChecked = 0, dashes = 0;
    for (int i = 0; i < 10000; ++i) {
        const int row = static_cast<int>(next(static_cast<uint32_t>(store.Size())));
        const std::string id = store.GetRow(row)->at(0);
        PlatformStru_DepthMarketData q = Quote(id, lasts[next(10)], settles[next(6)], 100 + static_cast<int>(next(50)));
        if (next(4) == 0) q.BidPrice1 = lasts[next(10)];
        svc.PutQuote(q);
        table->UpdateRow(q, next(2) == 0);
        // The reference row: the same text rules, outside the table.
        FormatEveryQuote(svc, reference[id], q);
        const bool all = i % 97 == 0;
        for (int r = all ? 0 : row; r <= (all ? store.Size() - 1 : row); ++r) {
            const std::vector<std::string>& texts = reference[store.GetRow(r)->at(0)];
            for (int col = 0; col < grid->GetNumberCols(); ++col) {
                const ShownCell want = Expected(svc, texts, r, col);
                wxGridCellAttr* attr = table->GetAttr(r, col, wxGridCellAttr::Any);
                ASSERT_EQ(table->GetValue(r, col), want.text) << "quote " << i << " row " << r << " column " << col;
                ASSERT_EQ(attr->GetTextColour(), want.textColour) << "quote " << i << " row " << r << " column " << col;
                ASSERT_EQ(attr->GetBackgroundColour(), want.background) << "quote " << i << " row " << r;
                attr->DecRef();
                ++cellsChecked;
            }
        }
        if (!std::isfinite(q.LastPrice) || q.LastPrice == UNSET_DOUBLE) {
            ASSERT_EQ(table->GetValue(row, 1), "-") << "quote " << i;
            ++dashes;
        }
    }
    EXPECT_GT(cellsChecked, 100000);
    EXPECT_GT(dashes, 2000);
    table->FlushRefresh();
}

// The quote grid draws its cells through a picture of the window kept by the program: cells
// redrawn one by one after quotes show exactly what a repaint of the whole window then shows.
TEST_F(QuotGrid, CellsRedrawnAloneMatchAWholeRepaint) {
    for (int r = 0; r < 5; r += 2) {
        const PlatformStru_DepthMarketData q = Quote("rb25" + std::to_string(10 + r), 3040 + r * 10, 3050);
        svc.PutQuote(q);
        table->UpdateRow(q, false);
    }
    grid->ForceRefresh();
    Settle(frame);
    // A rise that turns the row's colour, a price without a value, a fall on another row.
    const struct {
        const char* name;
        const char* id;
        double last;
    } cases[] = {{"rise", "rb2512", 3100}, {"nan", "rb2512", std::numeric_limits<double>::quiet_NaN()},
                 {"fall", "rb2514", 3001}};
    for (const auto& c : cases) {
        const PlatformStru_DepthMarketData q = Quote(c.id, c.last, 3050);
        svc.PutQuote(q);
        table->UpdateRow(q, true);
        table->FlushRefresh();
        const wxImage cells = Grab(grid->GetGridWindow());
        grid->ForceRefresh();
        Settle(frame);
        const wxImage whole = Grab(grid->GetGridWindow());
        ASSERT_EQ(cells.GetSize(), whole.GetSize()) << c.name;
        EXPECT_EQ(DifferingPixels(cells, whole), 0) << c.name;
    }
    SaveScreenshot(grid->GetGridWindow(), "QuotGrid_Picture");
}

// The picture shows what the toolkit's own painting of the cells shows, also scrolled.
TEST_F(QuotGrid, ThePictureShowsWhatTheToolkitPaints) {
    for (int r = 0; r < 5; ++r) {
        const PlatformStru_DepthMarketData q = Quote("rb25" + std::to_string(10 + r), 3040 + r * 10, 3050);
        svc.PutQuote(q);
        table->UpdateRow(q, false);
    }
    wxWindow* cells = grid->GetGridWindow();
    auto grab = [&](bool picture) {
        if (!picture) cells->Unbind(wxEVT_PAINT, &MainGrid::OnGridWindowPaint, grid);
        grid->ForceRefresh();
        Settle(frame);
        const wxImage image = Grab(cells);
        if (!picture) cells->Bind(wxEVT_PAINT, &MainGrid::OnGridWindowPaint, grid);
        return image;
    };
    for (int scrolled : {0, 2}) {
        frame->SetClientSize(900, grid->GetColLabelSize() + grid->GetDefaultRowSize() * (scrolled ? 3 : 6));
        grid->SetSize(frame->GetClientSize());
        Settle(frame);
        grid->Scroll(0, scrolled);
        const wxImage ours = grab(true), toolkit = grab(false);
        ASSERT_EQ(ours.GetSize(), toolkit.GetSize());
        int differ = 0;
        wxRect box;
        // The toolkit's scroll indicator over the right edge fades by itself after a scroll.
        const int right = ours.GetWidth() - (scrolled ? 12 : 0);
        for (int y = 0; y < ours.GetHeight(); ++y)
            for (int x = 0; x < right; ++x)
                if (ours.GetRed(x, y) != toolkit.GetRed(x, y) || ours.GetGreen(x, y) != toolkit.GetGreen(x, y) ||
                    ours.GetBlue(x, y) != toolkit.GetBlue(x, y)) {
                    ++differ;
                    box.Union(wxRect(x, y, 1, 1));
                }
        EXPECT_EQ(differ, 0) << "scrolled by " << scrolled << " rows, within " << box.x << "," << box.y << " " << box.width << "x" << box.height;

        int top = 0;
        grid->GetViewStart(nullptr, &top);
        EXPECT_EQ(top, scrolled);
    }
}

// The cells show the colours the toolkit's own text renderer shows: plain, with selected rows
// while the grid has the focus and while it has not, and with the grid disabled. Texts are not
// placed to the pixel as the toolkit places them, so each row's colours (backgrounds, also behind
// the texts, and the texts' own) are compared by the areas they cover, not pixel by pixel.
TEST_F(QuotGrid, CellsShowTheColoursOfTheToolkitsTextRenderer) {
    for (int r = 0; r < 5; ++r) {
        const PlatformStru_DepthMarketData q = Quote("rb25" + std::to_string(10 + r), 3040 + r * 10, 3050);
        svc.PutQuote(q);
        table->UpdateRow(q, false);
    }
    wxGridCellRenderer* ours = grid->GetDefaultRendererForType(wxGRID_VALUE_STRING);  // a reference of our own
    ASSERT_NE(dynamic_cast<wxGridCellStringRenderer*>(ours), nullptr);
    auto grab = [&](bool stock) {
        grid->SetDefaultRenderer(stock ? new wxGridCellStringRenderer : (ours->IncRef(), ours));
        grid->ForceRefresh();
        Settle(frame);
        return Grab(grid->GetGridWindow());
    };
    // Per row, the colours covering at least `least` pixels.
    auto areas = [&](const wxImage& image, int row, int least) {
        const wxRect band = grid->CellToRect(row, 0);
        std::map<uint32_t, int> count;
        for (int y = band.y; y < band.GetBottom() && y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                ++count[uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y)];
        std::set<uint32_t> colours;
        for (const auto& kv : count)
            if (kv.second >= least) colours.insert(kv.first);
        return colours;
    };
    struct Case {
        const char* name;
        bool select, focus, enabled;
    };
    const Case cases[] = {
        {"plain", false, false, true},
        {"selected, focused", true, true, true},
        {"selected, not focused", true, false, true},
        {"disabled", false, false, false},
    };
    wxWindow* elsewhere = new wxWindow(frame, wxID_ANY, wxPoint(0, 380), wxSize(10, 10));
    for (const Case& c : cases) {
        grid->ClearSelection();
        if (c.select) grid->SelectBlock(1, 0, 2, grid->GetNumberCols() - 1, false);
        grid->Enable(c.enabled);
        (c.focus ? static_cast<wxWindow*>(grid->GetGridWindow()) : elsewhere)->SetFocus();
        Settle(frame);
        const wxImage drawn = grab(false), toolkit = grab(true);
        ASSERT_EQ(drawn.GetSize(), toolkit.GetSize()) << c.name;
        for (int row = 0; row < 5; ++row) {
            // Each way: a colour covering ten pixels or more on one side covers five or more on the other.
            const std::set<uint32_t> ours10 = areas(drawn, row, 10), ours5 = areas(drawn, row, 5);
            const std::set<uint32_t> theirs10 = areas(toolkit, row, 10), theirs5 = areas(toolkit, row, 5);
            for (uint32_t colour : ours10)
                EXPECT_TRUE(theirs5.count(colour)) << c.name << ", row " << row << ": colour " << std::hex << colour;
            for (uint32_t colour : theirs10)
                EXPECT_TRUE(ours5.count(colour)) << c.name << ", row " << row << ": colour " << std::hex << colour;
        }
    }
    grid->Enable(true);
    grid->SetDefaultRenderer(ours);
}

// Rows out of view keep only their latest quote and make their texts when shown: after quotes
// over rows in and out of view, scrolls and resizes, every cell shows what a grid that made the
// texts of every quote shows, and what was drawn meanwhile equals a repaint of the whole window.
TEST_F(QuotGrid, HiddenRowsShownAgainMatchAGridThatFormattedEveryQuote) {
    for (int i = 5; i < 120; ++i) {
        const std::string id = "ag" + std::to_string(2000 + i);
        svc.Add(Instrument(id, i % 2 ? "SHFE" : "DCE", i % 3 ? 1 : 0.5));
        store.AppendRow(id);
    }
    table->SetRowCount(store.Size());
    grid->SetQuoteTable(table.get());
    wxWindow* cells = grid->GetGridWindow();
    auto showRows = [&](int rows) {
        frame->SetClientSize(900, grid->GetColLabelSize() + grid->GetDefaultRowSize() * rows);
        grid->SetSize(frame->GetClientSize());
    };
    showRows(12);
    Settle(frame);
    ASSERT_EQ(grid->GetNumberRows(), 120);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double lasts[] = {3050, 3049, 3051, 3100, 2990, 0, nan, UNSET_DOUBLE};
    std::map<std::string, std::vector<std::string>> reference;  // instrument -> texts of every quote
    for (int r = 0; r < store.Size(); ++r) reference[table->GetRowInstrument(r)] = {table->GetRowInstrument(r)};
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto checkCells = [&](int row, int quote) {
        const std::vector<std::string>& texts = reference[table->GetRowInstrument(row)];
        for (int col = 0; col < grid->GetNumberCols(); ++col) {
            const ShownCell want = Expected(svc, texts, row, col);
            wxGridCellAttr* attr = table->GetAttr(row, col, wxGridCellAttr::Any);
            EXPECT_EQ(table->GetValue(row, col), want.text) << "quote " << quote << " row " << row << " column " << col;
            EXPECT_EQ(attr->GetTextColour(), want.textColour) << "quote " << quote << " row " << row << " column " << col;
            EXPECT_EQ(attr->GetBackgroundColour(), want.background) << "quote " << quote << " row " << row;
            attr->DecRef();
        }
    };
    // A change of the pre-settlement price turns a row's colour while its bid and ask texts stay.
    const double settles[] = {3050, 3000};
    auto quote = [&](int row) {
        const std::string id = table->GetRowInstrument(row);
        const PlatformStru_DepthMarketData q =
            Quote(id, lasts[next(8)], settles[next(2)], 100 + static_cast<int>(next(50)));
        svc.PutQuote(q);
        table->UpdateRow(q, true);
        FormatEveryQuote(svc, reference[id], q);
    };
    int shownChecks = 0;
    for (int i = 0; i < 3000; ++i) {
        quote(static_cast<int>(next(static_cast<uint32_t>(store.Size()))));
        if (i % 250 != 249) continue;
        // Other rows come into view: by a scroll, every third time also by a resize; then quotes
        // of the rows shown.
        if (i % 750 == 749) showRows(6 + static_cast<int>(next(20)));
        grid->Scroll(0, static_cast<int>(next(static_cast<uint32_t>(store.Size() - 5))));
        Settle(frame);
        std::vector<int> shown;
        for (int r = 0; r < store.Size(); ++r)
            if (IsGridRowVisible(r, *grid)) shown.push_back(r);
        ASSERT_FALSE(shown.empty());
        for (int k = 0; k < 60; ++k) quote(shown[next(static_cast<uint32_t>(shown.size()))]);
        table->FlushRefresh();
        Settle(frame);
        const wxImage drawn = Grab(cells);
        grid->ForceRefresh();
        Settle(frame);
        const wxImage whole = Grab(cells);
        ASSERT_EQ(drawn.GetSize(), whole.GetSize());
        // The toolkit's scroll indicator over the right edge fades by itself after a scroll.
        EXPECT_EQ(DifferingPixels(drawn, whole, 12), 0) << "quote " << i;
        for (int r : shown) {
            checkCells(r, i);
            ++shownChecks;
        }
    }
    EXPECT_GT(shownChecks, 60);
    // A row turned while out of view and turned back once shown, its bid and ask texts the same:
    // its coloured cells are drawn again.
    const std::string first = table->GetRowInstrument(0);
    const double turns[][2] = {{3049, 3050}, {3049, 3000}, {3049, 3050}};  // last, pre-settlement
    for (int step = 0; step < 3; ++step) {
        grid->Scroll(0, step == 1 ? 60 : 0);
        Settle(frame);
        ASSERT_EQ(IsGridRowVisible(0, *grid), step != 1);
        const PlatformStru_DepthMarketData q = Quote(first, turns[step][0], turns[step][1]);
        svc.PutQuote(q);
        table->UpdateRow(q, true);
        FormatEveryQuote(svc, reference[first], q);
    }
    table->FlushRefresh();
    Settle(frame);
    const wxImage drawn = Grab(cells);
    grid->ForceRefresh();
    Settle(frame);
    EXPECT_EQ(DifferingPixels(drawn, Grab(cells), 12), 0) << "a row turned out of view";
    // Rows never shown again read as the reference too.
    for (int r = 0; r < store.Size(); ++r) checkCells(r, 3000);
    SaveScreenshot(cells, "QuotGrid_HiddenRowsShown");
    table->FlushRefresh();
}
