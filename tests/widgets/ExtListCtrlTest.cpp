/*
 * Drives a list control inside a real frame and checks its rows, columns, painting and events,
 * partly by direct calls and partly by simulated mouse and keyboard input. The fixture builds the
 * frame and list before a test body runs and binds handlers that write event names and the latest
 * event's details into its own members. Test bodies then change the list and compare its state and
 * those records with fixed expectations. Simulated input takes effect later, through the event
 * loop, so the tests wait for a visible result before they check or send more. The pointer, the
 * keyboard focus and the screen are shared, so these tests need a display and undisturbed input.
 */
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"
#include "terminal/widgets/list/CheckBoxBitmaps.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

constexpr long kStyle = 0x10C021;

// A shown frame with one list, and a record of the list events it received.
class ListFixture : public testing::Test {
protected:
    // Rows and columns are left to the tests. The handlers are bound before the frame is shown, so
    // events from later setup, such as rows being inserted, can land in the record too.
    void SetUp() override
    {
        // A failed fatal assertion here leaves SetUp at once. GoogleTest then skips the test body
        // but still calls TearDown, which is why frame starts as null and is tested there.
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(20, 20), wxSize(600, 400));
        list = new wxExtListCtrl(frame, 77, wxDefaultPosition, wxDefaultSize, kStyle);
        for (auto type : {wxEVT_COMMAND_EXTLIST_ITEM_CHECKED, wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK,
                          wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK, wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT,
                          wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, wxEVT_COMMAND_EXTLIST_COL_CLICK,
                          wxEVT_COMMAND_EXTLIST_INSERT_ITEM, wxEVT_COMMAND_EXTLIST_DELETE_ITEM}) {
            // The last* members are overwritten by each event of the types bound here, so they
            // describe the latest one, whatever its type. A test must read them before another
            // such event can come in.
            list->Bind(type, [this](wxExtListEvent& e) {
                events.push_back(Name(e.GetEventType()));
                lastIndex = e.GetIndex();
                lastCol = e.GetColumn();
                lastText = e.GetItem().GetText();
                lastCancelled = e.IsEditCancelled();
                // Skip lets the event go on to further handlers, so recording does not swallow it.
                e.Skip();
            });
        }
        // An id of 1 is recorded as menu1 and other ids as menu0, which lets the right click test
        // tell a click on a row from one elsewhere. The event is not skipped, so it ends here.
        list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
            events.push_back(e.GetId() == 1 ? "menu1" : "menu0");
        });
        frame->Show();
    }
    void TearDown() override
    {
        // Destroying a top level window is deferred, so the wait keeps the event loop going until
        // the frame has left the global window list. The handlers hold a pointer to this fixture,
        // and the next test expects to start without an old frame on the screen. The wait gives up
        // after two seconds without failing the test.
        if (frame) frame->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
    }
    // Types that have no name here come out as a question mark, so a type added to the binding
    // loop in SetUp needs a line here as well.
    static std::string Name(wxEventType t)
    {
        if (t == wxEVT_COMMAND_EXTLIST_ITEM_CHECKED) return "checked";
        if (t == wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK) return "itemright";
        if (t == wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK) return "colright";
        if (t == wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT) return "beginedit";
        if (t == wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT) return "endedit";
        if (t == wxEVT_COMMAND_EXTLIST_COL_CLICK) return "colclick";
        if (t == wxEVT_COMMAND_EXTLIST_INSERT_ITEM) return "insert";
        if (t == wxEVT_COMMAND_EXTLIST_DELETE_ITEM) return "delete";
        return "?";
    }
    // The width of 90 is part of the contract: the header tests compute their click positions from
    // it.
    void AddColumns(int n)
    {
        for (int c = 0; c < n; ++c) list->InsertColumn(c, wxString::Format("C%d", c), wxLIST_FORMAT_LEFT, 90);
    }
    // Rows go to the end of the list, but texts and data start again on each call: three rows give
    // r0 to r2 with data 100 to 102. A second call without clearing the list needs another
    // dataBase, or lookups by data become ambiguous.
    void AddRows(int n, long dataBase = 100)
    {
        for (int r = 0; r < n; ++r) list->InsertItem(list->GetItemCount(), wxString::Format("r%d", r), dataBase + r);
    }
    // The focused window must be a direct child of the main window while an editor is open. An
    // open editor alone is not enough, since simulated keys go to whatever holds the focus.
    static bool EditorHasFocus(wxExtListMainWindow* main)
    {
        wxWindow* f = wxWindow::FindFocus();
        return main->m_editor && f && f != main && f->GetParent() == main;
    }
    // dx moves the point off the cell's centre: a click far enough from the last one is never
    // taken for a double click.
    wxPoint CellScreen(long row, int col, int dx = 0)
    {
        // The cell rectangle is in the coordinates of the whole scrolled content. It is first
        // shifted by the scroll position and then turned into screen coordinates, which the
        // simulator expects. In a cell 90 wide, a dx of 20 lands 65 from its left edge.
        wxExtListMainWindow* main = list->GetMainWindow();
        const wxRect cell = main->GetCellRect(row, col);
        return main->ClientToScreen(main->CalcScrolledPosition(cell.GetPosition()) + wxPoint(cell.width / 2 + dx, cell.height / 2));
    }
    void Click(const wxPoint& screen, int button = wxMOUSE_BTN_LEFT)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        // The press must not be sent before the pointer has arrived, or it could hit the old
        // place. This waits for the arrival only. The effect of the click comes later, and callers
        // wait for it themselves.
        wxtest::WaitFor([&] { return wxGetMousePosition() == screen; }, 2000);
        sim.MouseClick(button);
    }

    wxFrame* frame = nullptr;
    wxExtListCtrl* list = nullptr;
    std::vector<std::string> events;
    // Starts at -2 because -1 already has a meaning in the list's interface, namely no such row. A
    // value of -2 therefore shows that no event was recorded yet.
    long lastIndex = -2;
    int lastCol = -2;
    wxString lastText;
    bool lastCancelled = false;
};

// One change made to a list of four rows with data 100 to 103, and where some of the data must be
// found afterwards. A row of -1 means the data must no longer be found.
struct FindCase {
    const char* name;
    std::function<void(wxExtListCtrl*)> change;
    std::vector<std::pair<long, long>> expect;  // data -> row
};

TEST_F(ListFixture, FindItemByDataFollowsInsertsDeletesSortsAndClears)
{
    AddColumns(2);
    // Deleting row 1 removes data 101, so 102 moves up to row 1 and 103 to row 2, while 100 stays
    // at row 0. A lookup that kept the old row numbers would fail on the rows behind the change.
    const FindCase cases[] = {
        {"insert above", [](wxExtListCtrl* l) { l->InsertItem(0, "new", 999); }, {{999, 0}, {100, 1}, {103, 4}}},
        {"delete above", [](wxExtListCtrl* l) { l->DeleteItem(1); }, {{100, 0}, {102, 1}, {101, -1}, {103, 2}}},
        {"sort descending by int keys",
         [](wxExtListCtrl* l) {
             // Column 1 gets the row's own data as its integer sort key. Sorting it with false,
             // which means descending, must then put 103 first and 100 last.
             for (long r = 0; r < l->GetItemCount(); ++r) {
                 wxExtListItem it;
                 it.m_itemId = r;
                 it.m_col = 1;
                 it.SetText(l->GetItemText(r, 0));
                 it.SetSortInt((int)l->GetItemData(r));
                 l->SetItem(it);
             }
             l->GetMainWindow()->SortLines(1, false);
         },
         {{103, 0}, {102, 1}, {101, 2}, {100, 3}}},
        {"delete all", [](wxExtListCtrl* l) { l->DeleteAllItems(); }, {{100, -1}, {103, -1}}},
    };
    for (const auto& c : cases) {
        list->DeleteAllItems();
        AddRows(4);
        c.change(list);
        for (const auto& e : c.expect) {
            EXPECT_EQ(list->FindItemByData(e.first), e.second) << c.name << " data " << e.first;
            // Checks the opposite direction too, from row to data, so that the lookup and the rows
            // cannot drift apart. Data that must be missing has no row to ask.
            if (e.second >= 0) {
                EXPECT_EQ(list->GetItemData(e.second), e.first) << c.name;
            }
        }
    }
}

TEST_F(ListFixture, MoveItemSwapsNeighboursAndIgnoresTheEnds)
{
    AddColumns(2);
    AddRows(3);
    list->SetItem(0, 1, "x0");
    list->SetItemChecked(0, true);
    // The flag is true for up and false for down, so this swaps rows 0 and 1. The whole row has to
    // travel: the texts of both columns, the check mark and the data used for lookup.
    list->MoveItem(0, false);
    EXPECT_EQ(list->GetItemText(0), "r1");
    EXPECT_EQ(list->GetItemText(1), "r0");
    EXPECT_EQ(list->GetItemText(1, 1), "x0");
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_FALSE(list->IsItemChecked(0));
    EXPECT_EQ(list->FindItemByData(100), 1);
    EXPECT_EQ(list->FindItemByData(101), 0);

    // Moves beyond either end and moves of rows that do not exist must leave the order alone.
    // There is no wrapping round from the first row to the last.
    list->MoveItem(0, true);  // first up
    list->MoveItem(2, false);  // last down
    list->MoveItem(-1, true);
    list->MoveItem(3, true);
    EXPECT_EQ(list->GetItemText(0), "r1");
    EXPECT_EQ(list->GetItemText(1), "r0");
    EXPECT_EQ(list->GetItemText(2), "r2");
    EXPECT_EQ(list->FindItemByData(102), 2);
}

// Texts move by a permutation of the rows; item data and checks stay with their rows; anything
// but a permutation of all rows changes nothing.
TEST_F(ListFixture, PermuteRowTextsMovesOnlyTheTexts)
{
    AddColumns(2);
    // The entry at position r names the row whose text comes to row r. The order 2, 0, 1, 3, 4
    // therefore puts r2 into row 0, r0 into row 1 and r1 into row 2. A cycle like this also shows
    // whether a text is overwritten before it has been copied on.
    const struct {
        const char* name;
        std::vector<long> order;
        bool done;
        std::vector<const char*> firstColumn;
    } cases[] = {
        {"a cycle and a fixed row", {2, 0, 1, 3, 4}, true, {"r2", "r0", "r1", "r3", "r4"}},
        {"reversed", {4, 3, 2, 1, 0}, true, {"r4", "r3", "r2", "r1", "r0"}},
        {"a row twice", {0, 0, 1, 2, 3}, false, {"r0", "r1", "r2", "r3", "r4"}},
        {"out of range", {0, 1, 2, 3, 5}, false, {"r0", "r1", "r2", "r3", "r4"}},
        {"too short", {1, 0}, false, {"r0", "r1", "r2", "r3", "r4"}},
    };
    for (const auto& c : cases) {
        list->DeleteAllItems();
        AddRows(5);
        for (long r = 0; r < 5; ++r) list->SetItem(r, 1, wxString::Format("x%ld", r));
        // Row 0 is checked although its text moves away in the valid orders, so the mark must be
        // seen to stay with the row and not follow the text.
        list->SetItemChecked(0, true);
        EXPECT_EQ(list->PermuteRowTexts(c.order), c.done) << c.name;
        for (long r = 0; r < 5; ++r) {
            EXPECT_EQ(list->GetItemText(r), c.firstColumn[r]) << c.name << " row " << r;
            // The second column must move by the same order. Its expected text is built from the
            // first column's digit, so r2 calls for x2.
            EXPECT_EQ(list->GetItemText(r, 1), "x" + wxString(c.firstColumn[r]).Mid(1)) << c.name << " row " << r;
            EXPECT_EQ(list->GetItemData(r), 100 + r) << c.name;
            EXPECT_EQ(list->FindItemByData(100 + r), r) << c.name;
        }
        EXPECT_TRUE(list->IsItemChecked(0)) << c.name;
    }
}

TEST_F(ListFixture, OutOfRangeRowsAndColumnsAreIgnored)
{
    AddColumns(2);
    AddRows(2);
    wxExtListItem item;
    item.m_itemId = 5;
    item.m_text = "untouched";
    // A failed read returns false and leaves the caller's item as it was, for a bad row here and
    // for a bad column below.
    EXPECT_FALSE(list->GetItem(item));
    EXPECT_EQ(item.m_text, "untouched");
    item.m_itemId = 0;
    item.m_col = 7;
    EXPECT_FALSE(list->GetItem(item));
    list->SetItem(9, 0, "x");
    list->SetItem(0, 9, "x");
    list->SetItem(-1, 0, "x");
    EXPECT_EQ(list->GetItemText(0), "r0");
    EXPECT_EQ(list->GetItemText(9, 0), "");
    EXPECT_FALSE(list->IsItemSelected(-1));
    EXPECT_FALSE(list->IsItemSelected(2));
    list->SetItemChecked(5, true);
    EXPECT_FALSE(list->IsItemChecked(5));
    EXPECT_FALSE(list->DeleteItem(2));
    EXPECT_EQ(list->GetItemCount(), 2);
    wxExtListItem col;
    col.m_text = "kept";
    // For a column that does not exist this call still returns true and leaves the item alone, so
    // its result cannot be used to test whether a column exists.
    EXPECT_TRUE(list->GetColumn(4, col));
    EXPECT_EQ(col.m_text, "kept");
    EXPECT_EQ(list->GetColumnWidth(4), 0);
    list->SetColumnKind(4, 2);
    list->EditLabel(0, 5);
    list->EditLabel(5, 0);
    EXPECT_EQ(list->GetMainWindow()->m_editor, nullptr);

    // A very long text is kept whole and drawn clipped.
    const wxString longText(L'W', 20000);
    list->SetItem(1, 1, longText);
    wxtest::Settle(frame);
    EXPECT_EQ(list->GetItemText(1, 1), longText);
}

// The short form of SetItem, with row, column and text, replaces the text and clears both sort
// keys and the numeric mark. Otherwise a cell showing 6 would still be sorted as 5.
TEST_F(ListFixture, SetItemTextDropsSortKeys)
{
    AddColumns(1);
    AddRows(1);
    wxExtListItem it;
    it.m_itemId = 0;
    it.SetText("5");
    it.SetSortInt(5);
    it.SetSortDouble(5.0);
    it.SetNumericText();
    list->SetItem(it);
    list->SetItem(0, 0, "6");
    wxExtListItem out;
    out.m_itemId = 0;
    ASSERT_TRUE(list->GetItem(out));
    EXPECT_EQ(out.m_text, "6");
    EXPECT_FALSE(out.m_hasSortInt);
    EXPECT_FALSE(out.m_hasSortDouble);
    EXPECT_FALSE(out.m_numericText);
}

TEST_F(ListFixture, ColumnsAndTheSortColumn)
{
    // A list built with style 0 falls back to the plain list view. It has no columns there, so
    // inserting one is refused with -1 and the count stays at zero.
    wxExtListCtrl* plain = new wxExtListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    EXPECT_EQ(plain->InsertColumn(0, "x"), -1);
    EXPECT_EQ(plain->GetColumnCount(), 0);
    EXPECT_EQ(plain->GetExtStyle() & 0x3C, wxLC_LIST);

    // The list's own bits never reach the base window.
    EXPECT_EQ(list->GetExtStyle(), kStyle | 0x200000);
    // The qualified call skips the list's own override and asks the base window for its flags. Any
    // bit outside the mask makes the result differ from zero.
    EXPECT_EQ(list->wxWindow::GetWindowStyleFlag() & ~0x1F200000L, 0);

    AddColumns(3);
    AddRows(3);
    // The sort column is remembered by index and has to follow its column. Inserting at 0 moves it
    // from 1 to 2, deleting column 0 brings it back to 1, and deleting the sort column itself
    // leaves -1.
    list->GetHeaderWindow()->PressColumn(1);
    EXPECT_EQ(list->GetSortColumn(), 1);
    list->InsertColumn(0, "first");
    EXPECT_EQ(list->GetSortColumn(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), "r0");
    list->DeleteColumn(0);
    EXPECT_EQ(list->GetSortColumn(), 1);
    list->DeleteColumn(1);
    EXPECT_EQ(list->GetSortColumn(), -1);
    list->ResortByHeader();  // nothing to sort by
    EXPECT_EQ(list->GetItemText(2), "r2");
    // An unusable width is handled in two ways: a negative one on insertion gives the default of
    // 80, while a too small one set later is raised to the minimum of 10.
    list->InsertColumn(0, "w", wxLIST_FORMAT_LEFT, -5);
    EXPECT_EQ(list->GetColumnWidth(0), 80);
    list->SetColumnWidth(0, 3);
    EXPECT_EQ(list->GetColumnWidth(0), 10);
}

// A left press on the header selects the pressed column and clears the others; a press right of
// the last column clears them all.
TEST_F(ListFixture, HeaderPressSelectsOnlyThePressedColumn)
{
    AddColumns(3);
    AddRows(2);
    wxtest::Settle(frame);
    wxExtListHeaderWindow* header = list->GetHeaderWindow();
    auto selected = [&] {
        std::string marks;
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            wxExtListItem item;
            list->GetColumn(c, item);
            marks += (item.GetState() & wxLIST_STATE_SELECTED) ? '1' : '0';
        }
        return marks;
    };
    // Columns start at x = 1 and are 90 wide, so 1 + 90 + 45 = 136 is the middle of column 1. The
    // last border lies at 271, and 1 + 270 + 40 = 311 is beyond it. The last press follows one
    // that selected a column, so there is a selection to clear.
    const struct {
        int x;
        const char* marks;
    } presses[] = {{1 + 90 + 45, "010"}, {1 + 45, "100"}, {1 + 180 + 45, "001"}, {1 + 270 + 40, "000"}};
    for (const auto& p : presses) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(p.x, header->GetClientSize().y / 2));
        // The press goes straight to the handler and is finished when the call returns, so this
        // test needs neither the pointer nor a wait.
        header->GetEventHandler()->ProcessEvent(down);
        EXPECT_EQ(p.marks, selected()) << p.x;
    }
}

TEST_F(ListFixture, CheckBoxCellTogglesOnReleaseWithOneEvent)
{
    AddColumns(3);
    list->SetColumnKind(0, wxEXTLIST_KIND_CHECKBOX);
    AddRows(5);
    wxtest::Settle(frame);
    Click(CellScreen(2, 0));
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->IsItemChecked(2); }));
    EXPECT_EQ(std::count(events.begin(), events.end(), "checked"), 1);
    EXPECT_EQ(lastIndex, 2);
    EXPECT_EQ(lastCol, 0);
    // This click hits the same spot as the first, so it may arrive as a double click. The cell
    // must toggle back all the same and add exactly one more event.
    Click(CellScreen(2, 0));
    ASSERT_TRUE(wxtest::WaitFor([&] { return !list->IsItemChecked(2); }));
    EXPECT_EQ(std::count(events.begin(), events.end(), "checked"), 2);
}

TEST_F(ListFixture, MissingCheckBoxPicturesKeepTheToggle)
{
    // The loader hands out invalid bitmaps and is replaced just while the second list is built. It
    // is reached through a free function and not through a list, so it is reset straight away to
    // keep it from affecting lists made later.
    SetCheckBoxBitmapLoader([](const char*) { return wxBitmap(); });
    wxExtListCtrl* other = new wxExtListCtrl(frame, 78, wxPoint(0, 200), wxSize(400, 150), kStyle);
    SetCheckBoxBitmapLoader(nullptr);
    other->InsertColumn(0, "c", wxLIST_FORMAT_LEFT, 60);
    other->InsertColumn(1, "t", wxLIST_FORMAT_LEFT, 60);
    other->SetColumnKind(0, wxEXTLIST_KIND_CHECKBOX);
    other->InsertItem(0, "", 1);
    other->SetItem(0, 1, "text");
    // Both lists are children of the same frame and may overlap. The first is hidden so that it
    // cannot take the click meant for the other.
    list->Hide();
    wxtest::Settle(frame);
    wxExtListMainWindow* main = other->GetMainWindow();
    const wxRect cell = main->GetCellRect(0, 0);
    Click(main->ClientToScreen(cell.GetPosition() + wxPoint(5, cell.height / 2)));
    EXPECT_TRUE(wxtest::WaitFor([&] { return other->IsItemChecked(0); }));
}

TEST_F(ListFixture, EditorOpensAfterReleaseOnCurrentRowEnterAcceptsEscapeCancels)
{
    AddColumns(3);
    list->SetColumnKind(1, wxEXTLIST_KIND_EDIT);
    AddRows(3);
    for (long r = 0; r < 3; ++r) list->SetItem(r, 1, wxString::Format("e%ld", r));
    wxtest::Settle(frame);
    wxExtListMainWindow* main = list->GetMainWindow();

    // Plain column: no editor.
    Click(CellScreen(1, 2));
    wxtest::WaitFor([&] { return list->IsSelected(1); });
    Click(CellScreen(1, 2));
    EXPECT_FALSE(wxtest::WaitFor([&] { return main->m_editor != nullptr; }, 400));

    // Row 1 is already current from the clicks above, so a single click on the edit column is
    // enough.
    Click(CellScreen(1, 1));
    ASSERT_TRUE(wxtest::WaitFor([&] { return main->m_editor != nullptr; }));
    EXPECT_EQ(std::count(events.begin(), events.end(), "beginedit"), 1);
    wxUIActionSimulator sim;
    ASSERT_TRUE(wxtest::WaitFor([&] { return EditorHasFocus(main); }));
    sim.Text("xy");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return main->m_editor == nullptr; }));
    // The cell held e1 and now holds exactly xy, so typing replaces the old text and is not added
    // to it.
    EXPECT_EQ(list->GetItemText(1, 1), "xy");
    EXPECT_EQ(lastText, "xy");
    EXPECT_FALSE(lastCancelled);

    Click(CellScreen(1, 1, 20));
    ASSERT_TRUE(wxtest::WaitFor([&] { return main->m_editor != nullptr; }));
    ASSERT_TRUE(wxtest::WaitFor([&] { return EditorHasFocus(main); }));
    sim.Text("zz");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(wxtest::WaitFor([&] { return main->m_editor == nullptr; }));
    EXPECT_EQ(list->GetItemText(1, 1), "xy");
    EXPECT_TRUE(lastCancelled);

    // A vetoed end of the edit keeps the old text.
    bool vetoed = false;
    // Handlers bound later run first, so this one sees the end of the edit before the fixture's
    // recorder. A vetoed event is not skipped and never reaches the recorder, so this part relies
    // on its own flag. Cancelled edits are passed on.
    list->Bind(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, [&](wxExtListEvent& e) {
        if (!e.IsEditCancelled() && e.GetItem().GetText() == "bad") {
            vetoed = true;
            e.Veto();
        } else {
            e.Skip();
        }
    });
    Click(CellScreen(1, 1, -20));
    ASSERT_TRUE(wxtest::WaitFor([&] { return EditorHasFocus(main); }));
    sim.Text("bad");
    sim.Char(WXK_RETURN);
    // A veto rejects the text but does not keep the editor open.
    ASSERT_TRUE(wxtest::WaitFor([&] { return main->m_editor == nullptr; }));
    EXPECT_TRUE(vetoed);
    EXPECT_EQ(list->GetItemText(1, 1), "xy");
}

// An open editor never writes into another row than the one it was opened on: a row inserted or
// deleted above it, a sort or a move that shifts its row closes it as cancelled.
TEST_F(ListFixture, EditorNeverWritesIntoAShiftedRow)
{
    // The editor is opened on row 2, which holds data 102. The insertion moves that row to 3, and
    // the deletion, the descending sort and the move up bring it to 1.
    struct ShiftCase {
        const char* name;
        std::function<void(wxExtListCtrl*)> shift;
    };
    const ShiftCase cases[] = {
        {"insert above", [](wxExtListCtrl* l) { l->InsertItem(0, "new", 900); }},
        {"delete above", [](wxExtListCtrl* l) { l->DeleteItem(0); }},
        {"sort", [](wxExtListCtrl* l) { l->GetMainWindow()->SortLines(0, false); }},
        {"move", [](wxExtListCtrl* l) { l->MoveItem(2, true); }},
    };
    AddColumns(2);
    list->SetColumnKind(1, wxEXTLIST_KIND_EDIT);
    wxtest::Settle(frame);
    wxExtListMainWindow* main = list->GetMainWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->DeleteAllItems();
        AddRows(4);
        list->EditLabel(2, 1);
        ASSERT_NE(main->m_editor, nullptr);
        wxTextCtrl* editor = nullptr;
        for (wxWindow* w : main->GetChildren())
            if (auto* t = dynamic_cast<wxTextCtrl*>(w); t && t->IsShown()) editor = t;
        ASSERT_NE(editor, nullptr);
        // ChangeValue sets the text without sending a text event, so the editor holds an unsaved
        // change when the rows shift.
        editor->ChangeValue("typed");
        c.shift(list);
        // If the editor survived the shift, Enter is sent to make it write its text, which would
        // expose a stale row number. If it has closed, the pointer to the text control may be
        // dangling and must not be used.
        if (main->m_editor) {
            wxCommandEvent enter(wxEVT_TEXT_ENTER, editor->GetId());
            editor->GetEventHandler()->ProcessEvent(enter);
        }
        EXPECT_EQ(main->m_editor, nullptr);
        // The row is found again by its data, since its number has changed. The typed text is
        // tolerated there and is an error in the other rows.
        const long own = list->FindItemByData(102);
        for (long r = 0; r < list->GetItemCount(); ++r) {
            if (r != own) {
                EXPECT_NE(list->GetItemText(r, 1), "typed") << "row " << r;
            }
        }
    }
}

TEST_F(ListFixture, RightClickSequencesOnRowHeaderAndEmptyArea)
{
    AddColumns(2);
    AddRows(3);
    wxtest::Settle(frame);
    events.clear();
    Click(CellScreen(1, 1), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(wxtest::WaitFor([&] { return events.size() >= 2; }));
    // The order matters as well as the names: on a row the item event comes before the menu event,
    // while on the header below the menu event comes first.
    EXPECT_EQ(events, (std::vector<std::string>{"itemright", "menu1"}));
    EXPECT_TRUE(list->IsSelected(1));

    events.clear();
    wxExtListHeaderWindow* header = list->GetHeaderWindow();
    Click(header->ClientToScreen(wxPoint(40, header->GetClientSize().y / 2)), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(wxtest::WaitFor([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"menu0", "colright"}));
    EXPECT_EQ(lastCol, 0);

    events.clear();
    wxExtListMainWindow* main = list->GetMainWindow();
    Click(main->ClientToScreen(wxPoint(30, main->GetClientSize().y - 10)), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(wxtest::WaitFor([&] { return !events.empty(); }));
    // The first event has already arrived. This extra wait gives an unwanted second one time to
    // show up before the list of events is compared.
    wxtest::WaitFor([&] { return events.size() > 1; }, 300);
    EXPECT_EQ(events, (std::vector<std::string>{"menu0"}));
}

} // namespace

namespace {

// Rows supplied by the owner: the text names its row and column.
class VirtualList : public wxExtListCtrl {
public:
    VirtualList(wxWindow* parent) : wxExtListCtrl(parent, 79, wxDefaultPosition, wxSize(400, 300), 0x10C221) {}
    wxString OnGetItemText(long item, long col) const override { return wxString::Format("v%ld.%ld", item, col); }
    // The image depends on the row so that the test can recognise it: row 7 gives 7 % 3 = 1.
    int OnGetItemImage(long item) const override { return (int)(item % 3); }
};

TEST_F(ListFixture, VirtualModeAsksTheOwnerAndHintsThePaintedRows)
{
    list->Hide();
    VirtualList* v = new VirtualList(frame);
    v->InsertColumn(0, "a", wxLIST_FORMAT_LEFT, 80);
    v->InsertColumn(1, "b", wxLIST_FORMAT_LEFT, 80);
    // The list may still paint, and hint, while the frame goes in TearDown, after this body.
    auto hint = std::make_shared<std::pair<long, long>>(-1, -1);
    // These refer into the shared pair, so the wait and the checks below see what the handler
    // stores. Both stay at -1 until the first hint.
    long& from = hint->first;
    long& to = hint->second;
    v->Bind(wxEVT_COMMAND_EXTLIST_CACHE_HINT, [hint](wxExtListEvent& e) {
        *hint = {e.GetCacheFrom(), e.GetCacheTo()};
    });
    // Rows of a virtual list exist through the item count alone, so inserting one is refused.
    EXPECT_EQ(v->InsertItem(0, "x"), -1);
    v->SetItemCount(100000);
    EXPECT_EQ(v->GetItemCount(), 100000);
    EXPECT_EQ(v->GetItemText(99999, 1), "v99999.1");
    // The row just past the end gives an empty text. The owner would have answered v100000.1, so
    // the range must be checked before it is asked.
    EXPECT_EQ(v->GetItemText(100000, 1), "");
    // A mask of 0 asks for text and image; a text mask leaves the image alone.
    for (const long mask : {0L, (long)wxLIST_MASK_TEXT}) {
        wxExtListItem item;
        item.m_itemId = 7;
        item.m_col = 1;
        item.m_mask = mask;
        // An image of -5 cannot come from the owner, so finding it afterwards proves that the
        // field was not written.
        item.m_image = -5;
        ASSERT_TRUE(v->GetItem(item));
        EXPECT_EQ(item.m_text, "v7.1");
        EXPECT_EQ(item.m_image, mask == 0 ? 1 : -5);
    }
    v->SetItemState(7, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(v->IsItemSelected(7));
    EXPECT_EQ(v->GetSelectedItemCount(), 1);
    frame->SetSize(wxSize(420, 320));
    v->SetSize(0, 0, 400, 300);
    ASSERT_TRUE(wxtest::WaitFor([&] {
        v->Refresh();
        v->Update();
        return to >= 0;
    }));
    // The visible rows plus one below; far from all rows.
    EXPECT_EQ(from, 0);
    // With a line height of 20, for example, 300 / 20 + 1 = 16 is the highest row that may be
    // hinted, out of 100000.
    EXPECT_LE(to, 300 / v->GetMainWindow()->GetLineHeight() + 1);
    // Shrinking the list must also drop the selection of rows that are gone, here row 7 of a list
    // that now has five rows.
    v->SetItemCount(5);
    EXPECT_FALSE(v->IsItemSelected(7));
}

} // namespace

namespace {

TEST_F(ListFixture, KeysMoveTheCurrentRowEnterActivatesSpaceDoesNothing)
{
    AddColumns(2);
    AddRows(4);
    std::vector<long> focused, activated, keys;
    list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, [&](wxExtListEvent& e) { focused.push_back(e.GetIndex()); });
    list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, [&](wxExtListEvent& e) { activated.push_back(e.GetIndex()); });
    list->Bind(wxEVT_COMMAND_EXTLIST_KEY_DOWN, [&](wxExtListEvent& e) { keys.push_back(e.GetKeyCode()); });
    wxtest::Settle(frame);
    Click(CellScreen(0, 1));
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->IsSelected(0); }));
    // Keys go to the focused window, so the list must have the focus before the first one is sent.
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == list->GetMainWindow(); }));

    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->IsSelected(1); }));
    EXPECT_FALSE(list->IsSelected(0));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 1);
    EXPECT_EQ(focused.back(), 1);

    sim.Char(' ');
    // The down key was the first entry and the space is the second. Waiting for it proves that the
    // space was handled, without which an unchanged selection would prove nothing.
    ASSERT_TRUE(wxtest::WaitFor([&] { return keys.size() >= 2; }));
    EXPECT_EQ(keys.back(), ' ');
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_TRUE(list->IsSelected(1));

    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return !activated.empty(); }));
    EXPECT_EQ(activated, (std::vector<long>{1}));

    sim.Char(WXK_END);
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->IsSelected(3); }));
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
}

} // namespace

namespace {

TEST_F(ListFixture, DraggingAColumnBorderResizesIt)
{
    AddColumns(3);
    AddRows(2);
    int begins = 0, ends = 0;
    list->Bind(wxEVT_COMMAND_EXTLIST_COL_BEGIN_DRAG, [&](wxExtListEvent&) { ++begins; });
    list->Bind(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, [&](wxExtListEvent& e) {
        ++ends;
        EXPECT_EQ(e.GetColumn(), 0);
    });
    wxtest::Settle(frame);
    wxExtListHeaderWindow* header = list->GetHeaderWindow();
    const int y = std::min(10, header->GetClientSize().y / 2);
    // Column 0 starts at x = 1 and is 90 wide, so its right border is at 91. Dragging to 151 must
    // give a width of 150 and leave the next column at 90.
    const wxPoint border = header->ClientToScreen(wxPoint(1 + 90, y));
    const wxPoint target = header->ClientToScreen(wxPoint(1 + 150, y));
    wxUIActionSimulator sim;
    sim.MouseMove(border);
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxGetMousePosition() == border; }));
    sim.MouseDown();
    // The begin event shows that the press was taken as a border drag. Moving earlier could carry
    // the pointer away before the press is handled.
    ASSERT_TRUE(wxtest::WaitFor([&] { return begins == 1; }));
    sim.MouseMove(target);
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxGetMousePosition() == target; }));
    sim.MouseUp();
    ASSERT_TRUE(wxtest::WaitFor([&] { return ends == 1; }));
    EXPECT_EQ(list->GetColumnWidth(0), 150);
    EXPECT_EQ(list->GetColumnWidth(1), 90);
    EXPECT_EQ(list->GetSortColumn(), -1) << "a border press does not sort";
}

} // namespace

namespace {

// Writing a cell draws it again only when the cell changes: a panel that rewrites all its
// cells on every quote does not repaint the ones that stay.
TEST_F(ListFixture, RewritingACellUnchangedDrawsNothing)
{
    AddColumns(3);
    AddRows(3);
    list->SetItem(1, 2, "7.5");
    wxtest::Settle(frame);
    int paints = 0;
    list->GetMainWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        // Without Skip the list's own paint handler would not run, and the window would be counted
        // as painted without being drawn.
        e.Skip();
    });
    // The cases build on each other, because each starts from the cell the one before it left. The
    // cell holds 7.5 at first, then the text changes, then the colour alone, and the last case
    // repeats both unchanged.
    struct Case {
        const char* text;
        wxColour colour;  // set with the text when valid
        bool drawn;
    } cases[] = {{"7.5", wxNullColour, false},
                 {"7.6", wxNullColour, true},
                 {"7.6", *wxRED, true},
                 {"7.6", *wxRED, false}};
    for (const Case& c : cases) {
        paints = 0;
        wxExtListItem item;
        item.m_itemId = 1;
        item.m_col = 2;
        item.SetText(c.text);
        if (c.colour.IsOk()) item.SetTextColour(c.colour);
        list->SetItem(item);
        int turns = 0;
        // Lets the event loop turn about ten times so that a pending repaint can happen. Update
        // then forces out whatever is still waiting, so a count of zero really means that nothing
        // was marked for drawing.
        wxtest::WaitFor([&] { return ++turns > 10; }, 2000);
        list->GetMainWindow()->Update();
        // Compares with zero and not with an exact number, since one change may be painted in
        // several steps.
        EXPECT_EQ(paints > 0, c.drawn) << c.text << (c.colour.IsOk() ? " coloured" : "");
        EXPECT_EQ(list->GetItemText(1, 2), c.text);
    }
}

// Sizing a column to its cells measures the texts as they stand, after any rewrite.
TEST_F(ListFixture, AutosizeFitsTheCellsAsTheyStand)
{
    AddColumns(2);
    AddRows(2);
    wxClientDC dc(list->GetMainWindow());
    dc.SetFont(list->GetFont());
    // The long text comes first on purpose: a width remembered from it would be too large for the
    // two that follow.
    for (const char* widest : {"a much longer cell text", "short", "a cell of middle size"}) {
        list->SetItem(0, 1, "x");
        list->SetItem(1, 1, widest);
        list->SetColumnWidth(1, wxLIST_AUTOSIZE);
        // The column is the widest text plus 15 pixels, so a text measuring 120 gives 135. The
        // measuring context uses the list's own font, as another font would give other widths.
        EXPECT_EQ(list->GetColumnWidth(1), dc.GetTextExtent(widest).x + 5 + 10) << widest;
    }
}

} // namespace
