// The grid's window in process: XTest keys scroll it by rows and columns with the fixed cells
// in place, the focus cell and its headers are marked, the owner hears -100 then -101, the
// scroll bar and the wheel scroll, Tab leaves the grid when it does not want it, Chinese
// titles draw with a real face.
#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/file.h>
#include <wx/menu.h>
#include <wx/filename.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "GridDemo.h"
#include "tests/widgets/WxTestSupport.h"
#include "strikegrid/grid/GridDraw.h"

namespace {

class GridWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        frame = new GridDemoFrame();
        frame->Show();
        frame->Raise();
        grid = frame->Grid();
        wxtest::Settle(frame);
        grid->SetFocus();
        ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == grid; }));
        grid->SetFocusCell(2, 1);
        grid->SetSelectedRange(2, 1, 2, 1);
        grid->SetAnchorCell(CCellID(2, 1));
        frame->notes.clear();
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        wxtest::WaitFor([] { return false; }, 50);
    }
    // Sends a key and waits until the grid has handled it.
    void Key(int key, int mods = wxMOD_NONE)
    {
        const size_t before = frame->notes.size();
        const CCellID focus = grid->GetFocusCell();
        sim.Char(key, mods);
        wxtest::WaitFor([&] { return grid->GetFocusCell() != focus || frame->notes.size() != before; }, 1000);
    }
    wxColour Pixel(const wxImage& image, int x, int y) const
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxUIActionSimulator sim;
    GridDemoFrame* frame = nullptr;
    CGridCtrl* grid = nullptr;
};

} // namespace

TEST_F(GridWindow, KeysScrollRowsAndColumnsWithFixedCellsInPlace)
{
    wxtest::SaveScreenshot(frame, "grid_demo_top");
    EXPECT_TRUE(grid->HasVertBar());
    EXPECT_TRUE(grid->HasHorzBar());
    // Down: the owner hears -100 then -101, both with the new row.
    Key(WXK_DOWN);
    ASSERT_EQ(CCellID(3, 1), grid->GetFocusCell());
    ASSERT_EQ(2u, frame->notes.size());
    EXPECT_EQ(LVN_ITEMCHANGING, frame->notes[0].code);
    EXPECT_EQ(LVN_ITEMCHANGED, frame->notes[1].code);
    for (const GridNotifyInfo& n : frame->notes) {
        EXPECT_EQ(3, n.row);
        EXPECT_EQ(1, n.column);
        EXPECT_EQ(4003, n.id);
    }
    // Down past the bottom scrolls by rows; Right past the edge by columns.
    const CCellBlock shown = grid->GetVisibleScrollableRange();
    for (int i = 0; i < shown.maxRow - shown.minRow + 3; ++i) Key(WXK_DOWN);
    EXPECT_GT(grid->GetScrollPosition(SB_VERT), 0);
    EXPECT_GT(grid->GetTopLeftScrollableCell().row, 2);
    EXPECT_TRUE(grid->IsCellOnScreen(grid->GetFocusCell().row, 1));
    for (int i = 0; i < shown.maxCol - shown.minCol + 3; ++i) Key(WXK_RIGHT);
    EXPECT_GT(grid->GetScrollPosition(SB_HORZ), 0);
    EXPECT_GT(grid->GetTopLeftScrollableCell().col, 1);
    // Ctrl+End: the last row and column, on screen; the fixed cells stay at the top left.
    Key(WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(CCellID(199, 19), grid->GetFocusCell());
    EXPECT_TRUE(grid->IsCellOnScreen(199, 19));
    GridRect r;
    ASSERT_TRUE(grid->GetCellRect(0, 0, &r));
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    ASSERT_TRUE(grid->GetCellRect(0, 19, &r));
    EXPECT_EQ(0, r.top);
    wxtest::Settle(frame);
    const wxImage image = wxtest::Grab(grid);
    wxtest::SaveScreenshot(frame, "grid_demo_end");
    // The headers of the focus cell's column and row are drawn sunken (shadow on their left),
    // the others raised (highlight on their left).
    GridRect colHead, otherHead, rowHead;
    ASSERT_TRUE(grid->GetCellRect(0, 19, &colHead));
    ASSERT_TRUE(grid->GetCellRect(0, 18, &otherHead));
    ASSERT_TRUE(grid->GetCellRect(199, 0, &rowHead));
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT);
    EXPECT_EQ(shadow, Pixel(image, colHead.left, (colHead.top + colHead.bottom) / 2));
    EXPECT_EQ(light, Pixel(image, otherHead.left, (otherHead.top + otherHead.bottom) / 2));
    EXPECT_EQ(shadow, Pixel(image, rowHead.left + 4, rowHead.top));
    // The focus cell is selected: painted on 0xFFC0C0.
    GridRect focus;
    ASSERT_TRUE(grid->GetCellRect(199, 19, &focus));
    EXPECT_EQ(GridColour(0xFFC0C0), Pixel(image, focus.left + 3, focus.top + 3));
    // Ctrl+Home back to the top.
    Key(WXK_HOME, wxMOD_CONTROL);
    EXPECT_EQ(CCellID(2, 1), grid->GetFocusCell());
    EXPECT_EQ(0, grid->GetScrollPosition(SB_VERT));
    EXPECT_EQ(0, grid->GetScrollPosition(SB_HORZ));
}

TEST_F(GridWindow, ScrollBarAndWheelScroll)
{
    // A click low in the vertical bar's trough moves it down.
    const wxPoint corner = grid->ClientToScreen(wxPoint(grid->GetSize().x - 6, grid->GetSize().y - 40));
    // The toolkit's bars widen under the pointer before they take clicks.
    sim.MouseMove(corner - wxPoint(30, 0));
    wxtest::WaitFor([] { return false; }, 200);
    sim.MouseMove(corner);
    wxtest::WaitFor([] { return false; }, 500);
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetScrollPosition(SB_VERT) > 0; }))
        << "scroll bars: " << grid->HasVertBar() << " size " << grid->GetSize().x << "x" << grid->GetSize().y
        << " client " << grid->GetClientSize().x << "x" << grid->GetClientSize().y;
    // The toolkit's bar may still be gliding to where the click sends it: read the top row once
    // the position has held for a while.
    int held = -1;
    ASSERT_TRUE(wxtest::WaitFor(
        [&] {
            const int now = grid->GetScrollPosition(SB_VERT);
            const bool still = now == held;
            held = now;
            if (!still)
                wxtest::WaitFor([] { return false; }, 300);
            return still;
        },
        10000));
    const int top = grid->GetTopLeftScrollableCell().row;
    ASSERT_GE(top, 5) << "the wheel test below scrolls 3 rows up";
    wxtest::SaveScreenshot(frame, "grid_demo_scrollbar");
    // A wheel notch up scrolls 3 rows.
    sim.MouseMove(grid->ClientToScreen(wxPoint(200, 200)));
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    grid->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_TRUE(wxtest::WaitFor([&] { return grid->GetTopLeftScrollableCell().row == top - 3; }))
        << grid->GetTopLeftScrollableCell().row;
}

TEST_F(GridWindow, ClicksReachTheOwner)
{
    GridRect r;
    ASSERT_TRUE(grid->GetCellRect(4, 3, &r));
    const wxPoint at = grid->ClientToScreen(wxPoint(r.left + 10, r.top + 5));
    sim.MouseMove(at);
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return !frame->notes.empty() && frame->notes.back().code == NM_CLICK; }));
    EXPECT_EQ(4, frame->notes.back().row);
    EXPECT_EQ(3, frame->notes.back().column);
    EXPECT_EQ(CCellID(4, 3), grid->GetFocusCell());
    // A double click on the cell below (a press on the focused cell prepares its editor, which
    // then takes the second press when the first came more than a double click's time later).
    ASSERT_TRUE(grid->GetCellRect(5, 3, &r));
    sim.MouseMove(grid->ClientToScreen(wxPoint(r.left + 10, r.top + 5)));
    frame->notes.clear();
    wxtest::DoubleClick();
    ASSERT_TRUE(wxtest::WaitFor([&] {
        for (const GridNotifyInfo& n : frame->notes)
            if (n.code == NM_DBLCLK) return n.row == 5;
        return false;
    }));
    // The double click opened the editor on the cell: Esc closes it.
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr; }));
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() == nullptr; }));
    sim.MouseMove(at);
    frame->notes.clear();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(wxtest::WaitFor([&] { return !frame->notes.empty() && frame->notes.back().code == NM_RCLICK; }));
    EXPECT_EQ(4, frame->notes.back().row);
    wxtest::SaveScreenshot(frame, "grid_demo_clicked");
}

TEST_F(GridWindow, TabLeavesTheGridWhenNotWanted)
{
    frame->Destroy();
    frame = nullptr;
    auto* dlg = new wxFrame(nullptr, wxID_ANY, "tab", wxPoint(10, 10), wxSize(400, 300));
    auto* panel = new wxPanel(dlg);
    auto* g = new CGridCtrl(panel, 10, wxDefaultPosition, wxSize(380, 200), 10, 4, 1, 1);
    auto* button = new wxButton(panel, wxID_OK, "OK");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(g, 1, wxEXPAND);
    sizer->Add(button);
    panel->SetSizer(sizer);
    dlg->Show();
    dlg->Raise();
    wxtest::Settle(dlg);
    g->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == g; }));
    g->SetFocusCell(1, 1);
    // Wanted: Tab moves the focus cell.
    sim.Char(WXK_TAB);
    EXPECT_TRUE(wxtest::WaitFor([&] { return g->GetFocusCell() == CCellID(1, 2); }));
    g->SetTabKey(false);
    sim.Char(WXK_TAB);
    EXPECT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == button; }));
    EXPECT_EQ(CCellID(1, 2), g->GetFocusCell());
    dlg->Destroy();
}

// Alt with any key is left to the window around the grid: Alt+Down does not move the focus
// cell; nor does a Ctrl key the grid has no use for stop at the grid. Both reach the menu
// shortcuts of the frame.
TEST_F(GridWindow, AltKeysAndUnusedCtrlKeysReachTheMenuShortcuts)
{
    enum { kCtrlQ = 7001, kAltDown = 7002 };
    auto* menu = new wxMenu;
    menu->Append(kCtrlQ, "Quit\tCtrl+Q");
    menu->Append(kAltDown, "Next\tAlt+Down");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "Grid");
    frame->SetMenuBar(bar);
    wxtest::Settle(frame);
    std::vector<int> commands;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    const struct {
        const char* name;
        int key, mods;
        int command;  // 0: none
        CCellID focus;
    } cases[] = {
        {"alt down", WXK_DOWN, wxMOD_ALT, kAltDown, {2, 1}},
        {"ctrl q", 'q', wxMOD_CONTROL, kCtrlQ, {2, 1}},
        {"down", WXK_DOWN, wxMOD_NONE, 0, {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        sim.Char(c.key, c.mods);
        if (c.command) {
            ASSERT_TRUE(wxtest::WaitFor([&] { return !commands.empty(); }, 5000));
            EXPECT_EQ(std::vector<int>{c.command}, commands);
        } else {
            EXPECT_TRUE(wxtest::WaitFor([&] { return grid->GetFocusCell() == c.focus; }, 5000));
            EXPECT_TRUE(commands.empty());
        }
        EXPECT_EQ(c.focus, grid->GetFocusCell());
    }
}

namespace {

// Counts the cell repaints asked for while the wait cursor is on and while it is off.
class BusyProbeGrid : public CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    int busy = 0, idle = 0;

protected:
    void HostInvalidate(const GridRect* rect) override
    {
        ++(wxIsBusy() ? busy : idle);
        CGridCtrl::HostInvalidate(rect);
    }
};

} // namespace

// A selection change shows the wait cursor while it marks and repaints the cells.
TEST(GridWindowBusy, SelectionChangeShowsTheWaitCursor)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    auto* top = new wxFrame(nullptr, wxID_ANY, "busy", wxPoint(10, 10), wxSize(400, 300));
    auto* g = new BusyProbeGrid(top, 10, wxDefaultPosition, wxSize(380, 260), 10, 4, 1, 1);
    top->Show();
    wxtest::Settle(top);
    g->busy = g->idle = 0;
    g->SetSelectedRange(1, 1, 3, 2);
    EXPECT_EQ(6, g->GetSelectedCount());
    EXPECT_GT(g->busy, 0);
    EXPECT_EQ(0, g->idle);
    EXPECT_FALSE(wxIsBusy());
    g->busy = g->idle = 0;
    g->ClearSelection();
    EXPECT_GT(g->busy, 0);
    EXPECT_FALSE(wxIsBusy());
    top->Destroy();
}

TEST(GridText, ChineseTitlesUseAFaceThatCoversThem)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    GridDemoFrame* frame = new GridDemoFrame({"rb2510"});
    const GridFont* font = frame->Grid()->GetDefaultCell(true, false)->GetFont();
    ASSERT_NE(nullptr, font);
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(GridWxFont(*font));
    const wxString chinese = frame->Grid()->GetCellText(0, 1);
    EXPECT_EQ(wxString::FromUTF8("最新价"), chinese);
    const wxString missing = wxString::FromUTF8("\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82");  // private-use glyphs
    EXPECT_NE(dc.GetTextExtent(missing).x, dc.GetTextExtent(chinese).x) << "drawn with fallback boxes";
    EXPECT_TRUE(GridWxFont(*font).GetFaceName().Contains("CJK")) << GridWxFont(*font).GetFaceName();
    frame->Destroy();
}

// A cell font turned a quarter (escapement 900 upwards, -900 downwards) draws the text along
// the cell's height: "MMMMMM......" is dark where it starts, at the bottom going up, at the top
// going down; a plain font draws it across.
TEST(GridText, TurnedFontDrawsTheTextAlongTheCell)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    CGridModel grid(3, 3, 0, 0, ScreenTextMeasurer());
    grid.SetCellText(1, 1, "MMMMMM......");
    CGridCellBase* cell = grid.GetCell(1, 1);
    ASSERT_NE(nullptr, cell);
    cell->SetBackColor(0xFFFFFF);
    cell->SetTextColor(0x000000);
    const struct {
        int escapement;
        bool along, startsAtBottom;
    } cases[] = {{900, true, true}, {-900, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escapement);
        GridFont font = *grid.GetDefaultCell(false, false)->GetFont();
        font.escapement = c.escapement;
        cell->SetFont(&font);
        const int w = c.along ? 40 : 200, h = c.along ? 200 : 40;
        wxBitmap bitmap(w, h, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            ASSERT_TRUE(cell->Draw(&dc, 1, 1, GridRect{0, 0, w - 1, h - 1}, true));
        }
        const wxImage image = bitmap.ConvertToImage();
        int left = w, right = -1, top = h, bottom = -1, upper = 0, lower = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image.GetRed(x, y) < 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    ++(y < h / 2 ? upper : lower);
                }
        ASSERT_GE(right, 0) << "nothing drawn";
        const int across = right - left + 1, along = bottom - top + 1;
        if (c.along) {
            EXPECT_GT(along, 3 * across) << across << " x " << along;
            EXPECT_EQ(c.startsAtBottom, lower > upper) << upper << " above, " << lower << " below";
        } else {
            EXPECT_GT(across, 3 * along) << across << " x " << along;
        }
    }
}

// A stream of texts never shown before (quote volumes, times) keeps the pictures within their
// budget; the texts drawn most recently stay and are drawn from their kept picture.
TEST(GridTextPictures, ManyNewTextsKeepTheMemoryWithinTheBudget)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    const size_t budget = 64 * 1024;
    GridTextPictures pictures(budget);
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFont(wxFontInfo(10)));
    dc.SetTextForeground(*wxBLACK);
    size_t most = 0;
    for (int i = 0; i < 5000; ++i) {
        pictures.Get(dc, wxString::Format("@%d %d", 3000 + i, i % 97), 0xFFFFFF);
        most = std::max(most, pictures.Bytes());
    }
    EXPECT_LE(most, budget);
    EXPECT_GT(pictures.Bytes(), budget / 2) << "the budget is used";
    // The latest text is kept: drawn again, it is the same picture and nothing is made.
    const size_t count = pictures.Count(), bytes = pictures.Bytes();
    const wxBitmap& again = pictures.Get(dc, "@7999 52", 0xFFFFFF);
    EXPECT_TRUE(again.IsSameAs(pictures.Get(dc, "@7999 52", 0xFFFFFF)));
    EXPECT_EQ(count, pictures.Count());
    EXPECT_EQ(bytes, pictures.Bytes());
    // Another background is another picture.
    pictures.Get(dc, "@7999 52", 0x000000);
    EXPECT_LE(pictures.Bytes(), budget);
    // A picture larger than the whole budget is drawn, and not kept.
    GridTextPictures small(64);
    EXPECT_TRUE(small.Get(dc, "a long line of text", 0xFFFFFF).IsOk());
    EXPECT_EQ(0u, small.Count());
    EXPECT_EQ(0u, small.Bytes());
}

TEST_F(GridWindow, TypingEditsEscRestoresEnterCommits)
{
    const wxString old = grid->GetCellText(2, 1);
    sim.Char('7');
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr; }));
    EXPECT_EQ("7", grid->Editor()->GetValue());
    wxtest::SaveScreenshot(frame, "grid_demo_editing");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() == nullptr; }));
    EXPECT_EQ(old, grid->GetCellText(2, 1));
    auto codes = [&] {
        std::vector<int> c;
        for (const GridNotifyInfo& n : frame->notes) c.push_back(n.code);
        return c;
    };
    EXPECT_EQ((std::vector<int>{LVN_BEGINLABELEDITA}), codes());
    frame->notes.clear();
    sim.Char('7');
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr; }));
    sim.Char('5');
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() == nullptr; }));
    EXPECT_EQ("75", grid->GetCellText(2, 1));
    EXPECT_EQ((std::vector<int>{LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}), codes());
    EXPECT_EQ(grid, wxWindow::FindFocus());
    // A focus loss during an edit commits once.
    frame->notes.clear();
    sim.Char('9');
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr; }));
    grid->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() == nullptr; }));
    EXPECT_EQ("9", grid->GetCellText(2, 1));
    EXPECT_EQ((std::vector<int>{LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}), codes());
}

// Space opens the editor on the cell's own text, all of it selected; a digit replaces it.
TEST_F(GridWindow, OpeningCharacterSelectsOrReplacesTheText)
{
    const wxString old = grid->GetCellText(2, 1);
    ASSERT_FALSE(old.empty());
    const struct {
        int key;
        wxString text;
        bool allSelected;
    } cases[] = {{' ', old, true}, {'7', "7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        sim.Char(c.key);
        ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr; }));
        wxtest::Settle(frame);
        EXPECT_EQ(c.text, grid->Editor()->GetValue());
        long from = 0, to = 0;
        grid->Editor()->GetSelection(&from, &to);
        EXPECT_EQ(c.allSelected ? 0 : static_cast<long>(c.text.length()), from);
        EXPECT_EQ(static_cast<long>(c.text.length()), to);
        sim.Char(WXK_ESCAPE);
        ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() == nullptr; }));
        EXPECT_EQ(old, grid->GetCellText(2, 1));
    }
}

// The key that ends an edit keeps its Shift: Shift+Tab goes back a cell and Shift+Down extends
// the selection from there; each time the editor opens again on the new focus cell.
TEST_F(GridWindow, ShiftHeldWithTheKeyThatEndsAnEditGoesBackAndExtends)
{
    grid->SetFocusCell(2, 3);
    grid->SetSelectedRange(2, 3, 2, 3);
    grid->SetAnchorCell(CCellID(2, 3));
    sim.Char('7');
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr; }, 10000));
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetFocusCell() != CCellID(2, 3); }, 10000));
    EXPECT_EQ(CCellID(2, 2), grid->GetFocusCell());
    EXPECT_EQ("7", grid->GetCellText(2, 3));
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr && grid->IsCellEditing(2, 2); }, 10000));
    sim.Char(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetFocusCell() != CCellID(2, 2); }, 10000));
    EXPECT_EQ(CCellID(3, 2), grid->GetFocusCell());
    EXPECT_TRUE(grid->IsSelectedCell(2, 2));
    EXPECT_TRUE(grid->IsSelectedCell(3, 2));
    EXPECT_EQ(2, grid->GetSelectedCount());
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() != nullptr && grid->IsCellEditing(3, 2); }, 10000));
    wxtest::SaveScreenshot(frame, "grid_demo_shift_after_edit");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->Editor() == nullptr; }, 10000));
}

// The standard edit commands reach the grid and are enabled as they apply: copy with a cell
// selected, cut and paste only where cells may be edited, select all while cells may be selected.
TEST_F(GridWindow, StandardEditCommandsAndTheirEnabling)
{
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(grid);
        grid->ProcessWindowEvent(event);
        return event.GetSetEnabled() && event.GetEnabled();
    };
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(grid);
        return grid->ProcessWindowEvent(event);
    };
    const wxString copied = grid->GetCellText(2, 1);
    EXPECT_TRUE(enabled(wxID_COPY));
    EXPECT_TRUE(enabled(wxID_CUT));
    EXPECT_TRUE(enabled(wxID_SELECTALL));
    ASSERT_TRUE(command(wxID_COPY));
    grid->SetFocusCell(6, 4);
    grid->SetSelectedRange(6, 4, 6, 4);
    ASSERT_TRUE(wxtest::WaitFor([&] { return enabled(wxID_PASTE); }, 10000));
    ASSERT_TRUE(command(wxID_PASTE));
    EXPECT_EQ(copied, grid->GetCellText(6, 4));
    ASSERT_TRUE(command(wxID_CUT));
    EXPECT_EQ("", grid->GetCellText(6, 4));
    ASSERT_TRUE(command(wxID_SELECTALL));
    EXPECT_EQ((grid->GetRowCount() - grid->GetFixedRows()) * (grid->GetColumnCount() - grid->GetFixedColumns()),
              grid->GetSelectedCount());

    // Not editable: copy only; cut leaves the cells.
    grid->AllowEditing(false);
    grid->SetFocusCell(2, 1);
    grid->SetSelectedRange(2, 1, 2, 1);
    EXPECT_TRUE(enabled(wxID_COPY));
    EXPECT_FALSE(enabled(wxID_CUT));
    EXPECT_FALSE(enabled(wxID_PASTE));
    command(wxID_CUT);
    EXPECT_EQ(copied, grid->GetCellText(2, 1));
    grid->AllowEditing(true);
    // Read-only focus cell: nothing to paste into.
    grid->SetCellState(2, 1, grid->GetCellState(2, 1) | CellReadOnly);
    EXPECT_FALSE(enabled(wxID_PASTE));
    grid->SetCellState(2, 1, grid->GetCellState(2, 1) & ~uint32_t(CellReadOnly));
    // Nothing selected: no copy; no selection allowed: no select all.
    grid->ClearSelection();
    EXPECT_FALSE(enabled(wxID_COPY));
    EXPECT_FALSE(enabled(wxID_CUT));
    grid->AllowSelection(false);
    EXPECT_FALSE(enabled(wxID_SELECTALL));
    grid->AllowSelection(true);
}

TEST_F(GridWindow, DividerDragResizesWithATrackingLine)
{
    GridRect header;
    ASSERT_TRUE(grid->GetCellRect(0, 2, &header));
    const int before = grid->GetColumnWidth(1);
    const wxPoint press = grid->ClientToScreen(wxPoint(header.left + 1, header.top + 6));
    sim.MouseMove(press);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetMouseMode() == MouseOverColumnDivider; }));
    sim.MouseDown();
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetMouseMode() == MouseSizingColumn; }));
    sim.MouseMove(press + wxPoint(40, 30));
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->TrackingLine() == header.left + 1 + 40; }));
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "grid_demo_resize_tracking");
    sim.MouseUp();
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetMouseMode() == MouseIdle; }));
    EXPECT_EQ(before + 40 + 1, grid->GetColumnWidth(1));
    EXPECT_EQ(-1, grid->TrackingLine());
}

TEST_F(GridWindow, TitleTipShowsLongTextAndAClickOnItSelectsTheCell)
{
    grid->SetCellText(4, 3, "a text far too long for its narrow cell");
    grid->RedrawCell(4, 3);
    GridRect r;
    ASSERT_TRUE(grid->GetCellRect(4, 3, &r));
    sim.MouseMove(grid->ClientToScreen(wxPoint(r.left + 20, r.top + 4)));
    sim.MouseMove(grid->ClientToScreen(wxPoint(r.left + 22, r.top + 5)));
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->TitleTip().IsShown(); }));
    EXPECT_EQ(" a text far too long for its narrow cell ", grid->TitleTip().Text());
    wxtest::WaitFor([] { return false; }, 200);
    wxtest::SaveScreenshot(frame, "grid_demo_title_tip");
    // The click lands on the tip, which hands it to the cell beneath.
    frame->notes.clear();
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return !frame->notes.empty() && frame->notes.back().code == NM_CLICK; }));
    EXPECT_FALSE(grid->TitleTip().IsShown());
    EXPECT_EQ(CCellID(4, 3), grid->GetFocusCell());
    EXPECT_TRUE(grid->IsSelectedCell(4, 3));
}

TEST_F(GridWindow, CopyAndPasteThroughTheClipboard)
{
    sim.Char('C', wxMOD_CONTROL);
    wxtest::WaitFor([] { return false; }, 200);
    grid->SetFocusCell(6, 4);
    grid->SetSelectedRange(6, 4, 6, 4);
    sim.Char('V', wxMOD_CONTROL);
    ASSERT_TRUE(wxtest::WaitFor([&] { return grid->GetCellText(6, 4) == grid->GetCellText(2, 1); }))
        << grid->GetCellText(6, 4);
}

// A grid destroyed after copying flushes the clipboard so that the copy outlives the program; one
// destroyed while the process has copied nothing leaves the clipboard alone.
int g_flushes = 0;

TEST_F(GridWindow, DestroyedAfterACopyFlushesTheClipboard)
{
    auto* const keep = CGridCtrl::s_flushClipboard;
    CGridCtrl::s_flushClipboard = [] { ++g_flushes; };
    CGridCtrl::s_clipboardOwned = false;
    g_flushes = 0;
    delete new CGridCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(100, 100), 3, 3);
    EXPECT_EQ(0, g_flushes);
    grid->EditCopy();
    EXPECT_TRUE(CGridCtrl::s_clipboardOwned);
    frame->Destroy();
    frame = nullptr;
    wxtest::WaitFor([] { return g_flushes > 0; });
    EXPECT_EQ(1, g_flushes);
    CGridCtrl::s_flushClipboard = keep;
}

namespace {

// A shown grid of 150 rows and 6 columns to print, in a frame titled "Print test".
CGridCtrl* PrintedGrid(wxFrame*& frame)
{
    frame = new wxFrame(nullptr, wxID_ANY, "Print test", wxPoint(10, 10), wxSize(500, 400));
    auto* grid = new CGridCtrl(frame, 4003, wxDefaultPosition, wxSize(480, 360), 150, 6, 1, 1);
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 6; ++c) grid->SetCellText(r, c, wxString::Format("%d-%d", r, c));
    frame->Show();
    return grid;
}

} // namespace

TEST(GridPrint, PostScriptFileAndPreview)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    wxFrame* frame = nullptr;
    CGridCtrl* grid = PrintedGrid(frame);
    const wxString path = wxFileName::CreateTempFileName("gridprint") + ".ps";
    const int pages = PrintGridToPostScript(grid, path);
    ASSERT_GT(pages, 1);
    wxFile file(path);
    wxString text;
    ASSERT_TRUE(file.ReadAll(&text));
    size_t count = 0;
    for (size_t at = text.find("%%Page:"); at != wxString::npos; at = text.find("%%Page:", at + 1)) ++count;
    EXPECT_EQ(size_t(pages), count);
    for (int p = 1; p <= pages; ++p)
        EXPECT_NE(wxString::npos, text.find(wxString::Format("(Page %d of %d)", p, pages))) << p;
    wxRemoveFile(path);
    // The same pages in the toolkit's preview.
    auto* preview = new wxPrintPreview(new GridPrintout(grid), new GridPrintout(grid));
    ASSERT_TRUE(preview->IsOk());
    auto* previewFrame = new wxPreviewFrame(preview, nullptr, "Grid preview", wxPoint(0, 0), wxSize(700, 800));
    previewFrame->Initialize();
    previewFrame->Show();
    wxtest::Settle(previewFrame);
    // The preview asks for the pages when it draws the first one.
    EXPECT_GT(preview->GetMaxPage(), 1);
    EXPECT_NEAR(pages, preview->GetMaxPage(), 1);  // its page and font sizes are the screen's
    wxtest::SaveScreenshot(previewFrame, "grid_print_preview");
    // Closed as its user closes it: the close handler gives back the windows it disabled.
    previewFrame->Close(true);
    frame->Destroy();
    wxtest::WaitFor([] { return false; }, 50);
}

// A page printed on a preview's memory DC: "Page n of m" and the date land in the footer's band
// at the page's bottom, left and right between the margins.
TEST(GridPrint, FooterLandsAtTheBottomOfThePage)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    wxFrame* frame = nullptr;
    CGridCtrl* grid = PrintedGrid(frame);
    const wxSize paper(850, 1100);
    wxBitmap page(paper);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    GridPrintJob job;
    ASSERT_TRUE(grid->BeginPrinting(&dc, &job, GridSize{paper.x, paper.y}, GridSize{100, 100}));
    ASSERT_GT(job.maxPage, 1);
    job.currentPage = 1;
    ASSERT_TRUE(grid->PrintPage(&dc, &job));
    grid->EndPrinting(&dc, &job);
    dc.SelectObject(wxNullBitmap);
    wxFileName::Mkdir(QM_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    page.SaveFile(QM_SCREENSHOT_DIR "/grid_print_page.png", wxBITMAP_TYPE_PNG);
    // The footer's band in the page's pixels: its last two character lines.
    const GridSize logical = grid->PrintLogicalPage(), ch = grid->PrintCharSize();
    ASSERT_GT(logical.cx, 0);
    ASSERT_GT(logical.cy, 0);
    const double sx = double(paper.x) / logical.cx, sy = double(paper.y) / logical.cy;
    const int bandTop = int((logical.cy - 2 * ch.cy) * sy);
    const int left = int(4 * ch.cx * sx), right = int((logical.cx - 4 * ch.cx) * sx);
    // Ink below the footer's top line: the left text and the right text.
    const wxImage image = page.ConvertToImage();
    int top = paper.y, bottom = -1, minX = paper.x, maxX = -1;
    for (int y = bandTop + 3; y < paper.y; ++y)
        for (int x = 0; x < paper.x; ++x)
            if (image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128 && image.GetBlue(x, y) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(bottom, 0) << "no footer text in the page's bottom band from y " << bandTop;
    EXPECT_LT(bottom, paper.y - 1);
    const int charW = int(ch.cx * sx) + 1;
    EXPECT_GE(minX, left - 2);
    EXPECT_LE(minX, left + charW);
    EXPECT_LE(maxX, right + 2);
    EXPECT_GE(maxX, right - 2 * charW);
    // Vertically centred in the band.
    EXPECT_NEAR((top + bottom) / 2.0, (bandTop + paper.y) / 2.0, (paper.y - bandTop) / 4.0);
    frame->Destroy();
    wxtest::WaitFor([] { return false; }, 50);
}

// Two threads change cells under the grid lock while the GUI thread paints (run it in the
// ThreadSanitizer build, QM_TSAN=ON, to see it clean).
TEST(GridLock, ThreadsWriteWhileTheWindowPaints)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lock", wxPoint(10, 10), wxSize(500, 400));
    auto* grid = new CGridCtrl(frame, 4003, wxDefaultPosition, wxSize(480, 360), 40, 6, 1, 1);
    frame->Show();
    wxtest::Settle(frame);
    ASSERT_NE(nullptr, grid->GetLock());
    std::atomic<int> written{0};
    auto writer = [&](int seed) {
        for (int i = 0; i < 3000; ++i) {
            CGridCtrl::CLockObject lock(*grid);
            grid->SetCellText(1 + (i * seed) % 39, 1 + i % 5, wxString::Format("%d.%d", seed, i));
            ++written;
        }
    };
    std::thread a(writer, 3), b(writer, 7);
    int paints = 0;
    while (written < 6000) {
        grid->Refresh(false);
        grid->Update();
        wxTheApp->Yield(true);
        ++paints;
    }
    a.join();
    b.join();
    wxtest::Settle(frame);
    EXPECT_GT(paints, 0);
    EXPECT_FALSE(grid->GetCellText(1 + (2999 * 7) % 39, 1 + 2999 % 5).empty());
    frame->Destroy();
    wxtest::WaitFor([] { return false; }, 50);
}
