// The generic grid: its sort rules, the rows' data, checks and states moving with a sort,
// label clicks, cell clicks with and without Ctrl, right clicks on labels, Shift+arrows and the
// check-box column's colours.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "WxTestSupport.h"
#include "terminal/widgets/GenericGrid.h"

// Whether a text counts as a number and how rows are ordered are tested apart: the second table
// passes the numeric flag by hand, so it can pair a true flag with a text such as "x".
TEST(GenericGridSort, NumericTestAndOrder) {
    const struct {
        const char* text;
        bool numeric;
    } numeric[] = {{"-12", true}, {" 12 ", true}, {"", true}, {"12.5", false}, {"1e5", false}, {"\xD6\xD0", false}};
    for (const auto& c : numeric) EXPECT_EQ(c.numeric, IsNumericCellText(c.text)) << c.text;

    const struct {
        std::vector<std::string> texts;
        bool numeric, ascending;
        // Holds the old row index for each new place. For "10", "-12", "9", "x" the keys are 10,
        // -12, 9 and 0, so going up the places take old rows 1, 3, 2, 0. Going down swaps the
        // keys, not the ties: "A" (1) still comes before "a" (2).
        std::vector<int> order;
    } cases[] = {
        {{"b", "A", "a"}, false, true, {1, 2, 0}},   // A, a, b: case ignored, equal keys keep their order
        {{"b", "A", "a"}, false, false, {0, 1, 2}},  // b, A, a
        {{"10", "-12", "9", "x"}, true, true, {1, 3, 2, 0}},  // "x" converts to 0
        {{"10", "-12", "9"}, true, false, {0, 2, 1}},
        {{"12.5", "9", "100"}, false, true, {2, 0, 1}},  // as text
    };
    for (const auto& c : cases) EXPECT_EQ(c.order, GridSortOrder(c.texts, c.numeric, c.ascending));
}

namespace {

class GridFixture : public testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // so frame may be null there.
    void SetUp() override {
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(400, 300));
        // The grid is made by class name through the toolkit's run-time class table, so this also
        // fails if the class is no longer registered there. The object is default-constructed,
        // which is why Create and CreateGrid have to follow.
        grid = dynamic_cast<wxGenericGrid*>(wxCreateDynamicObject("wxGenericGrid"));
        ASSERT_NE(nullptr, grid);
        grid->Create(frame, 55, wxDefaultPosition, wxSize(380, 260));
        grid->CreateGrid(3, 3);
        // The rows are chosen so that each sort moves them: column 1 going up takes old rows 1, 2,
        // 0 and column 2 going up takes 2, 0, 1. Column 0 stays empty for the ticks.
        const char* texts[3][3] = {{"", "b", "-3"}, {"", "A", "12"}, {"", "a", "-12"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) grid->SetCellValue(r, c, texts[r][c]);
        // The tests below rely on column 0 being the check column from here on: a click there
        // flips the row's tick.
        grid->SetColumnKind(0, 2);
        for (auto type : {wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED,
                          wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT})
            frame->Bind(type, [this](wxExtListEvent& e) {
                // Activation and the end of a label edit are both recorded as "other", so that
                // word alone doesn't tell them apart. The handlers sit on the frame, so the grid's
                // events must reach its parent to be seen at all.
                events.push_back(e.GetEventType() == wxEVT_COMMAND_EXTLIST_ITEM_SELECTED ? "selected" : "other");
                lastIndex = e.GetIndex();
                lastText = e.GetItem().GetText().utf8_string();
            });
        frame->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU,
                    [this](wxContextMenuEvent& e) { events.push_back(e.GetId() == 1 ? "menu1" : "menu0"); });
        frame->Show();
        wxtest::Settle(frame);
    }
    void TearDown() override {
        // Destroy only schedules the deletion of a top-level window, so the application gets a
        // turn right after it, before the next test builds its own frame.
        if (frame) frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    // Hands a made-up grid event straight to the grid, without mouse or window system.
    // ProcessEvent returns after the handlers have run, so a test can check the outcome on its
    // next line. Row -1 stands for the column labels.
    void Send(wxEventType type, int row, int col, bool ctrl = false) {
        wxGridEvent ev(grid->GetId(), type, grid, row, col, -1, -1, true, wxKeyboardState(ctrl, false, false, false));
        grid->GetEventHandler()->ProcessEvent(ev);
    }
    std::vector<std::string> Column(int col) {
        std::vector<std::string> out;
        for (int r = 0; r < grid->GetNumberRows(); ++r) out.push_back(grid->GetCellValue(r, col).utf8_string());
        return out;
    }

    wxFrame* frame = nullptr;
    wxGenericGrid* grid = nullptr;
    // Grows through the whole test; a test that wants to see just the next step's events clears it
    // first.
    std::vector<std::string> events;
    long lastIndex = -1;
    std::string lastText;
};

} // namespace

TEST_F(GridFixture, SortMovesTextsDataChecksAndStatesWithTheirRows) {
    grid->SetItemData(0, 100);
    grid->SetItemData(2, 300);
    grid->SetItemChecked(2, true);
    grid->SelectItem(2);
    // Old row 0 goes to place 2, old row 2 to place 1 and old row 1 to place 0. So the data 100 is
    // expected at row 2, the data 300 with the tick and the selection at row 1, and row 0 reads 0
    // because its row was given no data.
    ASSERT_TRUE(grid->SortByColumn(1, true));  // b, A, a -> A, a, b
    EXPECT_EQ((std::vector<std::string>{"A", "a", "b"}), Column(1));
    EXPECT_EQ((std::vector<std::string>{"12", "-12", "-3"}), Column(2));
    EXPECT_EQ(0, grid->GetItemData(0));
    EXPECT_EQ(300, grid->GetItemData(1));
    EXPECT_EQ(100, grid->GetItemData(2));
    // The tick and the selected state stay on the row they belonged to.
    EXPECT_FALSE(grid->IsItemChecked(2));
    EXPECT_TRUE(grid->IsItemChecked(1));
    EXPECT_EQ(wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, grid->GetItemState(1));
    EXPECT_EQ(0, grid->GetItemState(2));
    // The columns are 0 to 2; one past the end and a negative index are both refused with false.
    EXPECT_FALSE(grid->SortByColumn(3, true));
    EXPECT_FALSE(grid->SortByColumn(-1, true));
}

TEST_F(GridFixture, LabelClicksSortUpThenDownAndAnotherColumnStartsUp) {
    Send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 2);  // "-3" first: numeric
    EXPECT_EQ((std::vector<std::string>{"-12", "-3", "12"}), Column(2));
    // The direction kept is the one for the next click on the same column: after a sort going up
    // it is down. A click on another column starts going up again, as column 1 shows below.
    EXPECT_FALSE(grid->IsNextSortAscending());
    Send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 2);
    EXPECT_EQ((std::vector<std::string>{"12", "-3", "-12"}), Column(2));
    Send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 1);
    EXPECT_EQ(1, grid->GetSortColumn());
    EXPECT_EQ((std::vector<std::string>{"A", "a", "b"}), Column(1));
    // After the sort by column 1 row 0 is the "A" row, whose third cell held "12". As texts "-12"
    // comes before "-3" because '1' is below '3', and both come before "12.5" because '-' is below
    // '1'.
    grid->SetCellValue(0, 2, "12.5");  // now the whole column sorts as text
    grid->SortByColumn(2, true);
    EXPECT_EQ((std::vector<std::string>{"-12", "-3", "12.5"}), Column(2));
    grid->Refresh();
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "GenericGrid");
}

TEST_F(GridFixture, CellClicksCtrlClicksAndChecks) {
    Send(wxEVT_GRID_CELL_LEFT_CLICK, 1, 1);
    EXPECT_EQ(std::vector<std::string>{"selected"}, events);
    EXPECT_EQ(1, lastIndex);
    EXPECT_EQ(grid->GetCellValue(1, 0).utf8_string(), lastText);  // the row's first cell
    // The click was on column 1, so finding column 2 selected shows that the whole row is taken.
    EXPECT_TRUE(grid->IsInSelection(1, 2));
    events.clear();
    // Ctrl: no selected event; on the check column the tick still flips.
    Send(wxEVT_GRID_CELL_LEFT_CLICK, 2, 1, true);
    Send(wxEVT_GRID_CELL_LEFT_CLICK, 2, 0, true);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(grid->IsItemChecked(2));
    // Without Ctrl one click on the check column does both: it reports the row as selected and
    // flips the tick that the Ctrl click had set.
    Send(wxEVT_GRID_CELL_LEFT_CLICK, 2, 0);
    EXPECT_EQ(std::vector<std::string>{"selected"}, events);
    EXPECT_FALSE(grid->IsItemChecked(2));
    // A double click activates the clicked cell.
    events.clear();
    // The text reported is that of the clicked cell, "-3" in column 2, whereas a single click
    // reports the row's first cell. No "selected" comes with it.
    Send(wxEVT_GRID_CELL_LEFT_DCLICK, 0, 2);
    EXPECT_EQ(std::vector<std::string>{"other"}, events);
    EXPECT_EQ("-3", lastText);
}

TEST_F(GridFixture, RightClickOnALabelAndShiftArrows) {
    grid->SetGridCursor(1, 1);
    // With nothing selected and the cursor on row 1, the checks after the label click can show
    // that it changes neither.
    grid->ClearSelection();
    Send(wxEVT_GRID_LABEL_RIGHT_CLICK, -1, 1);
    EXPECT_EQ(std::vector<std::string>{"menu0"}, events);
    EXPECT_EQ(1, grid->GetGridCursorRow());
    EXPECT_FALSE(grid->IsSelection());
    // On a cell the right click first makes that row current and selected, and its menu event
    // carries id 1 where the label's doesn't.
    Send(wxEVT_GRID_CELL_RIGHT_CLICK, 2, 2);
    EXPECT_EQ((std::vector<std::string>{"menu0", "menu1"}), events);
    EXPECT_EQ(2, grid->GetGridCursorRow());
    EXPECT_EQ(wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, grid->GetItemState(2));

    // Shift+Down does nothing; Down moves the cursor and selects its whole row.
    wxKeyEvent shiftDown(wxEVT_KEY_DOWN);
    shiftDown.m_keyCode = WXK_DOWN;
    shiftDown.SetShiftDown(true);
    // Back to a known cell with no selection, so that any effect of Shift+Down would show.
    grid->SetGridCursor(0, 1);
    grid->ClearSelection();
    grid->GetEventHandler()->ProcessEvent(shiftDown);
    EXPECT_EQ(0, grid->GetGridCursorRow());
    EXPECT_FALSE(grid->IsSelection());
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    grid->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(1, grid->GetGridCursorRow());
    // The cursor is in column 1; columns 0 and 2 being selected too shows that the whole row was
    // taken.
    EXPECT_TRUE(grid->IsInSelection(1, 0));
    EXPECT_TRUE(grid->IsInSelection(1, 2));
}

TEST_F(GridFixture, CheckColumnZeroColoursOnlyItsCells) {
    // Taken before the tick is set, so the last colour check compares the neighbouring cell with
    // its own earlier colour rather than with a fixed one.
    const wxColour before = grid->GetCellBackgroundColour(1, 1);
    grid->SetItemChecked(1, true);
    grid->UpdateCheckCells();
    // Row 0 is unticked and row 1 ticked: the tick decides both the background and the cell's
    // text, "0" or "1".
    EXPECT_EQ(wxColour(240, 240, 240), grid->GetCellBackgroundColour(0, 0));
    EXPECT_EQ(wxColour(255, 255, 245), grid->GetCellBackgroundColour(1, 0));
    EXPECT_EQ(before, grid->GetCellBackgroundColour(1, 1));
    EXPECT_EQ("1", grid->GetCellValue(1, 0));
    EXPECT_EQ("0", grid->GetCellValue(0, 0));
}
