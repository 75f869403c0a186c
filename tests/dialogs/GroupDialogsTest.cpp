// The group settings dialog and the own-instrument page (command 125): group rules, contents,
// moves, the dialog's groups taken back by the page, and what "save and return" writes; the
// order-input sequence dialog.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/odcombo.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/dialogs/GroupSetDlg.h"
#include "terminal/dialogs/OrderSequenceDlg.h"
#include "terminal/dialogs/OwnInstrumentPage.h"
#include "terminal/settings/SelfGroupSetPanel.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/InstrumentPicker.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Lang;
using dlgtest::Press;

namespace {

std::vector<GroupSetItem> Items(std::initializer_list<std::tuple<int, const char*, bool>> list) {
    std::vector<GroupSetItem> out;
    for (const auto& [id, name, shown] : list) out.push_back(MakeGroupSetItem(id, name, shown));
    return out;
}

// Renders groups in list order as name, a minus when hidden, then the id: a hidden group "b" with
// id 2 becomes "b-:2 ". Names are held in GBK, hence the conversion before comparing with UTF-8
// literals.
std::string Text(const std::vector<GroupSetItem>& items) {
    std::string text;
    for (const GroupSetItem& g : items) text += qm::GbkToWx(g.name).utf8_string() + (g.shown ? "" : "-") + ":" + std::to_string(g.id) + " ";
    return text;
}

void Name(GroupSetDlg& dlg, const char* utf8) { dlg.NameBox()->SetValue(wxString::FromUTF8(utf8)); }

// Groups A (rb2510, cu2508), B (au2512), C (hidden, empty), current A.
void ConfigureGroups() {
    // Old groups are deleted first so that positions 0 and 1 below mean A and B. The ids 1, 4, 3
    // are deliberately not in sequence: the highest belongs to the middle group, so a new id of 5
    // can only come from the highest id, while the group count or the last id plus one would give
    // 4.
    CfgMgr* cfg = CfgMgr::GetInstance();
    cfg->DeleteAllInstrumentGroups();
    cfg->AddInstrumentGroup("A", true, 1);
    cfg->AddInstrumentGroup("B", true, 4);
    cfg->AddInstrumentGroup("C", false, 3);
    cfg->GetGroupInstruments(0)->assign({"rb2510", "cu2508"});
    cfg->GetGroupInstruments(1)->assign({"au2512"});
    // This takes a group id, whereas the two calls above take a position in the list.
    cfg->SetCurrentGroupId(1);
}

// Writes the whole configuration state as one string, so a single comparison covers order,
// visibility, ids, contents and the current group. A hidden, empty C with id 3 reads "C-:3[]".
std::string Groups() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::string text;
    for (int i = 0; i < cfg->GetInstrumentGroupCount(); ++i) {
        CInstrumentGroup* g = cfg->GetInstrumentGroup(i);
        text += std::string(g->GetName()) + (g->IsVisible() ? "" : "-") + ":" + std::to_string(g->GetId()) + "[";
        for (const std::string& id : g->Instruments()) text += id + " ";
        text += "]";
    }
    return text + " current " + std::to_string(cfg->GetCurrentGroupId());
}

std::string Rows(wxGrid* grid) {
    std::string text;
    for (int r = 0; r < grid->GetNumberRows(); ++r) text += grid->GetCellValue(r, 0).utf8_string() + " ";
    return text;
}

// The tests select instruments by row number, so the order here is part of their input: rows 0 to
// 5 are rb2510, cu2508, au2512, ag2512, zn2509 and al2509. The limit per group comes from the
// caller.
GroupContractSource Source(int max) {
    GroupContractSource s;
    s.present = true;
    s.codeOnly = false;
    s.maxPerGroup = max;
    s.exchanges = {{"SHFE", {{"rb2510", "rebar"}, {"cu2508", "copper"}, {"au2512", "gold"}, {"ag2512", "silver"}, {"zn2509", "zinc"}, {"al2509", "aluminium"}}},
                   {"DCE", {{"m2509", "meal"}, {"i2509", "ore"}}}};
    return s;
}

// Builds the page in a real frame on top of a known configuration. The contract source and the
// groups have to be in place before the page is constructed, and the box recorder is a member so
// that refusals during the whole test are caught.
struct GroupPageFixture {
    dlgtest::ShippedConfig cfg;
    dlgtest::Boxes boxes;
    wxFrame* frame = nullptr;
    J_ZiXuanHeYueDlg* page = nullptr;
    explicit GroupPageFixture(int max = 20) {
        SetGroupContractSource([max] { return Source(max); });
        ConfigureGroups();
        frame = new wxFrame(nullptr, wxID_ANY, "own", wxDefaultPosition, wxSize(700, 600));
        page = new J_ZiXuanHeYueDlg(frame, wxSize(640, 560));
        page->m_bInMainFrame = true;
        frame->Show();
        wxtest::Settle(frame);
    }
    ~GroupPageFixture() {
        // Destroying a frame only schedules its deletion. The condition below never becomes true,
        // so the wait runs its full 50 ms and gives the deletion time to happen before the
        // contract source is taken away.
        frame->Destroy();
        wxtest::WaitFor([] { return false; }, 50);
        SetGroupContractSource(nullptr);
    }
    // Setting the selection from code raises no event in wxWidgets, so the handler is called
    // directly to make the page load the group at this list position.
    void Choose(int group) {
        page->GroupChoice()->SetSelection(group);
        wxCommandEvent ev(wxEVT_COMBOBOX, J_ZiXuanHeYueDlg::ID_GROUP);
        page->OnGroupSelected(ev);
    }
};

} // namespace

// Table test: each case gets its own dialog, runs its edits, and then compares the refusals in
// order and the groups after OK. The messages are language keys, and the result uses the format of
// the text helper above.
TEST(GroupSetDlg, Rules) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    struct Case {
        const char* name;
        std::vector<GroupSetItem> groups;
        std::function<void(GroupSetDlg&)> edit;
        std::vector<std::string> messages;
        std::string result;
    } cases[] = {
        {"a ninth group refused, accepted after a deletion",
         Items({{1, "g1", true}, {2, "g2", true}, {3, "g3", true}, {4, "g4", true},
                {5, "g5", true}, {6, "g6", true}, {7, "g7", true}, {8, "g8", true}}),
         [](GroupSetDlg& d) {
             // Eight groups are the limit, so g9 is refused at first. Deletion goes by the name in
             // the box, without a selected row; removing g8 leaves seven, and g9 then fits. It
             // lands at the top with id 0, the mark of a group that has no id of its own yet.
             Name(d, "g9");
             Press(&d, GroupSetDlg::ID_ADD);
             Name(d, "g8");
             Press(&d, GroupSetDlg::ID_DELETE);
             Name(d, "g9");
             Press(&d, GroupSetDlg::ID_ADD);
         },
         {"MAX_GROUP_IS_EIGHT"}, "g9:0 g1:1 g2:2 g3:3 g4:4 g5:5 g6:6 g7:7 "},
        {"ten bytes accepted, eleven refused",
         Items({{5, "a", true}}),
         [](GroupSetDlg& d) {
             // The limit counts GBK bytes: five Chinese characters at two bytes each make 10 and
             // pass, although they take 15 bytes in UTF-8. The added "x" makes 11 and is refused.
             Name(d, "五个汉字吧");
             Press(&d, GroupSetDlg::ID_ADD);
             Name(d, "五个汉字吧x");
             Press(&d, GroupSetDlg::ID_ADD);
             // An empty name has its own message, separate from the one for length.
             Name(d, "");
             Press(&d, GroupSetDlg::ID_ADD);
         },
         {"CONFIG_GROUP_MAX_LEN", "GROUP_NAME_CANNOT_BE_EMPTY"}, "五个汉字吧:0 a:5 "},
        {"exact duplicate refused, another letter case accepted",
         Items({{5, "Ab", true}}),
         [](GroupSetDlg& d) {
             Name(d, "Ab");
             Press(&d, GroupSetDlg::ID_ADD);
             // A refused duplicate also empties the name box.
             EXPECT_EQ("", d.NameBox()->GetValue());
             Name(d, "ab");
             Press(&d, GroupSetDlg::ID_ADD);
         },
         {"DUPLICATE_FIELD"}, "ab:0 Ab:5 "},
        {"the last group cannot go",
         Items({{5, "a", true}}),
         [](GroupSetDlg& d) {
             Name(d, "a");
             Press(&d, GroupSetDlg::ID_DELETE);
         },
         {"CANNOT_LAST_GROUP"}, "a:5 "},
        {"top up and bottom down nothing; a middle row moves with its tick",
         Items({{1, "a", true}, {2, "b", false}, {3, "c", true}}),
         [](GroupSetDlg& d) {
             // Each selection is cleared before the next one is set, so a button press acts on a
             // single row. Row 0 up and row 2 down change nothing; row 1 up turns a, b, c into b,
             // a, c, with b still hidden. Unticking row 2 then hides c.
             d.List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             Press(&d, GroupSetDlg::ID_UP);
             d.List()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
             d.List()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             Press(&d, GroupSetDlg::ID_DOWN);
             d.List()->SetItemState(2, 0, wxLIST_STATE_SELECTED);
             d.List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             Press(&d, GroupSetDlg::ID_UP);
             d.List()->SetItemChecked(2, false);
         },
         {}, "b-:2 a:1 c-:3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlgtest::Boxes boxes;
        // The dialog writes back into this vector on OK, so it works on a copy and the case keeps
        // the original for comparison. The vector is declared before the dialog and therefore
        // outlives it.
        std::vector<GroupSetItem> groups = c.groups;
        GroupSetDlg dlg(nullptr);
        dlg.SetGroupList(groups);
        dlg.Show();
        c.edit(dlg);
        std::vector<std::string> expected;
        for (const std::string& key : c.messages) expected.push_back(Lang(key.c_str()));
        // Comparing whole lists also catches a box that was not expected, such as any box at all
        // in the case with no messages.
        EXPECT_EQ(expected, boxes.texts);
        EXPECT_EQ(Text(c.groups), Text(groups));  // nothing written before OK
        Press(&dlg, GroupSetDlg::ID_OK);
        EXPECT_EQ(wxID_OK, dlg.GetReturnCode());
        EXPECT_EQ(c.result, Text(groups));
    }
}

TEST(GroupSetDlg, CloseBoxLeavesTheOpenersGroups) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    std::vector<GroupSetItem> groups = Items({{1, "a", true}, {2, "b", true}});
    GroupSetDlg dlg(nullptr);
    dlg.SetGroupList(groups);
    Name(dlg, "new");
    Press(&dlg, GroupSetDlg::ID_ADD);
    ASSERT_EQ(3, dlg.List()->GetItemCount());
    EXPECT_TRUE(dlg.List()->IsItemChecked(0));
    // The close is queued beforehand because the modal call blocks; it runs once the dialog's own
    // event loop is going.
    wxTheApp->CallAfter([&] { dlg.Close(); });
    EXPECT_NE(wxID_OK, dlg.ShowModal());
    // The added group was visible in the list, yet the caller's vector still holds just the two it
    // started with.
    EXPECT_EQ("a:1 b:2 ", Text(groups));
}

// One long sequence on a single page: each step starts from the rows and the selection that the
// previous one left, so inserting or reordering steps changes the later expectations.
TEST(OwnInstrumentPage, ContentsAddMoveDelete) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    GroupPageFixture f(5);
    J_ZiXuanHeYueDlg* page = f.page;
    // No quotation window: no group shown.
    EXPECT_EQ("", page->GroupChoice()->GetValue());
    EXPECT_EQ(3u, page->GroupChoice()->GetCount());
    f.Choose(0);
    EXPECT_EQ("rb2510 cu2508 ", Rows(page->GroupGrid()));
    // Choosing a group only displays it and does not count as a change.
    EXPECT_FALSE(page->IsChanged());
    // A duplicate (here of another letter case in the grid) is skipped silently.
    page->Instruments()->SelectRow(1);
    Press(page, J_ZiXuanHeYueDlg::ID_ADD);
    EXPECT_FALSE(page->IsChanged());
    EXPECT_TRUE(f.boxes.texts.empty());
    // Limit 5 with 2 rows, a duplicate and four new ones selected: three added, one refusal.
    page->Instruments()->ClearSelection();
    // Row 0 is the duplicate. Rows 2, 3 and 4 raise the group from two to five entries, so row 5,
    // al2509, is the one refused.
    for (int r : {0, 2, 3, 4, 5}) page->Instruments()->SelectRow(r, true);
    Press(page, J_ZiXuanHeYueDlg::ID_ADD);
    EXPECT_EQ("rb2510 cu2508 au2512 ag2512 zn2509 ", Rows(page->GroupGrid()));
    EXPECT_EQ((std::vector<std::string>{Lang("OVER_LIMIT_OF_GROUP")}), f.boxes.texts);
    EXPECT_TRUE(page->IsChanged());
    // Two blocks selected bottom first, up: each row moves by one, both stay selected.
    page->GroupGrid()->SelectRow(3);
    page->GroupGrid()->SelectRow(1, true);
    Press(page, J_ZiXuanHeYueDlg::ID_UP);
    EXPECT_EQ("cu2508 rb2510 ag2512 au2512 zn2509 ", Rows(page->GroupGrid()));
    EXPECT_EQ((std::vector<int>{0, 2}), SelectedGridRows(*page->GroupGrid()));
    // Row 0 selected stops the move up; the bottom row stops a move down.
    Press(page, J_ZiXuanHeYueDlg::ID_UP);
    // Rows 0 and 2 are still selected here. Row 2 has room to move but stays as well: one blocked
    // row stops the whole move.
    EXPECT_EQ("cu2508 rb2510 ag2512 au2512 zn2509 ", Rows(page->GroupGrid()));
    page->GroupGrid()->SelectRow(4);
    Press(page, J_ZiXuanHeYueDlg::ID_DOWN);
    EXPECT_EQ("cu2508 rb2510 ag2512 au2512 zn2509 ", Rows(page->GroupGrid()));
    // A contiguous block down stays one block.
    page->GroupGrid()->SelectRow(0);
    page->GroupGrid()->SelectRow(1, true);
    Press(page, J_ZiXuanHeYueDlg::ID_DOWN);
    // The block cu2508, rb2510 passes ag2512 with its inner order kept. Swapping the upper row
    // first would have given rb2510, ag2512, cu2508 instead.
    EXPECT_EQ("ag2512 cu2508 rb2510 au2512 zn2509 ", Rows(page->GroupGrid()));
    EXPECT_EQ((std::vector<int>{1, 2}), SelectedGridRows(*page->GroupGrid()));
    // The selection followed the block to rows 1 and 2, so deletion takes cu2508 and rb2510.
    Press(page, J_ZiXuanHeYueDlg::ID_DELETE);
    EXPECT_EQ("ag2512 au2512 zn2509 ", Rows(page->GroupGrid()));
    wxtest::Settle(f.frame);
    wxtest::SaveScreenshot(f.frame, "OwnInstrumentPage");
    page->SaveGroups();
    // Only the edited group differs from the starting configuration. The same instrument, au2512,
    // may stand in both A and B.
    EXPECT_EQ("A:1[ag2512 au2512 zn2509 ]B:4[au2512 ]C-:3[] current 1", Groups());
}

// A full group refuses a new id: a double click leaves the page unchanged (nothing to ask about
// on return), the add button marks it changed.
TEST(OwnInstrumentPage, RefusalByAFullGroupMarksOnlyTheAddButton) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // With a limit of 2, group A is full from the start, so any new instrument is refused.
    GroupPageFixture f(2);
    J_ZiXuanHeYueDlg* page = f.page;
    f.Choose(0);
    ASSERT_EQ("rb2510 cu2508 ", Rows(page->GroupGrid()));
    // The event names row 2, au2512, which is not in the group; a duplicate would be skipped
    // before the limit matters.
    wxGridEvent dclick(page->Instruments()->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, page->Instruments(), 2, 0);
    page->Instruments()->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ((std::vector<std::string>{Lang("OVER_LIMIT_OF_GROUP")}), f.boxes.texts);
    EXPECT_FALSE(page->IsChanged());
    page->Instruments()->SelectRow(2);
    Press(page, J_ZiXuanHeYueDlg::ID_ADD);
    EXPECT_EQ(2u, f.boxes.texts.size());
    EXPECT_TRUE(page->IsChanged());
    EXPECT_EQ("rb2510 cu2508 ", Rows(page->GroupGrid()));
}

// Covers the round trip through the modal group dialog: the page opens it, takes the edited list
// back, and saves it together with the contents of each group.
TEST(OwnInstrumentPage, GroupsAfterTheGroupDialog) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    GroupPageFixture f;
    J_ZiXuanHeYueDlg* page = f.page;
    f.Choose(0);
    // In the dialog: C moved to the top and shown, B hidden, "New" added (at the top).
    wxTheApp->CallAfter([&] {
        // Runs inside the modal loop that the button press further down starts. The page creates
        // the dialog itself, so it has to be searched for among the top-level windows.
        GroupSetDlg* dlg = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<GroupSetDlg*>(w)) dlg = d;
        // A failed assertion leaves only this callback, not the test around it.
        ASSERT_TRUE(dlg);
        dlg->List()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The selection moves along with the row, so pressing twice without selecting again
        // carries C from row 2 to row 0, giving C, A, B.
        Press(dlg, GroupSetDlg::ID_UP);
        Press(dlg, GroupSetDlg::ID_UP);
        // These ticks go by row, so they are set before the new group is inserted at the top and
        // shifts the others down by one.
        dlg->List()->SetItemChecked(0, true);
        dlg->List()->SetItemChecked(2, false);
        Name(*dlg, "New");
        Press(dlg, GroupSetDlg::ID_ADD);
        wxtest::Settle(dlg);
        wxtest::SaveScreenshot(dlg, "GroupSetDlg");
        Press(dlg, GroupSetDlg::ID_OK);
    });
    // Returns only after the callback above has pressed OK in the dialog.
    Press(page, J_ZiXuanHeYueDlg::ID_GROUPSET);
    EXPECT_TRUE(page->IsChanged());
    // Positions may have changed in the dialog, so the page shows no group and an empty grid until
    // one is chosen again.
    EXPECT_EQ("", page->GroupChoice()->GetValue());
    EXPECT_EQ(0, page->GroupGrid()->GetNumberRows());
    ASSERT_EQ(4u, page->GroupChoice()->GetCount());
    // The new group, chosen and filled, becomes the current one with the highest id + 1.
    f.Choose(0);
    page->Instruments()->SelectRow(0);
    Press(page, J_ZiXuanHeYueDlg::ID_ADD);
    page->SaveGroups();
    // A and B keep their instruments although their positions changed, and the id 0 given in the
    // dialog has been replaced by 5, one above B's 4.
    EXPECT_EQ("New:5[rb2510 ]C:3[]A:1[rb2510 cu2508 ]B-:4[au2512 ] current 5", Groups());
}

TEST(OwnInstrumentPage, Resize) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    GroupPageFixture f;
    f.page->SetSize(wxSize(640, 600));
    // Both grids follow the height of the page, 130 pixels less than its 600.
    EXPECT_EQ(470, f.page->GroupGrid()->GetSize().y);
    EXPECT_EQ(470, f.page->Instruments()->GetSize().y);
}

namespace {

// Joins the five order slots with a bar after each, so a moved or emptied slot shows up in the
// comparison.
std::string Items(const OrderCfg* order) {
    std::string text;
    for (int i = 0; i < 5; ++i) text += std::string(order->OrderItem[i]) + "|";
    return text;
}

} // namespace

TEST(OrderSequenceDlg, MovesOkAndCancel) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    // The dialog is not handed this object; it edits the one held by the configuration manager, so
    // its result can be read through the same pointer.
    OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
    ASSERT_TRUE(order);
    const char* start[5] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) std::strcpy(order->OrderItem[i], start[i]);
    struct Case {
        const char* name;
        std::vector<std::pair<long, int>> moves;  // selected row, then the button
        int finish;
        std::string items;
    } cases[] = {
        {"the third row up twice becomes the first", {{2, J_XiaDanShuRuShunXuDlg::ID_UP}, {1, J_XiaDanShuRuShunXuDlg::ID_UP}},
         J_XiaDanShuRuShunXuDlg::ID_OK, "c|a|b|d|e|"},
        {"cancel writes nothing", {{4, J_XiaDanShuRuShunXuDlg::ID_UP}}, J_XiaDanShuRuShunXuDlg::ID_CANCEL, "a|b|c|d|e|"},
        {"first up and last down nothing",
         {{0, J_XiaDanShuRuShunXuDlg::ID_UP}, {4, J_XiaDanShuRuShunXuDlg::ID_DOWN}}, J_XiaDanShuRuShunXuDlg::ID_OK,
         "a|b|c|d|e|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case that ended with OK has changed the shared slots, so they are reset
        // before the next dialog is built.
        for (int i = 0; i < 5; ++i) std::strcpy(order->OrderItem[i], start[i]);
        J_XiaDanShuRuShunXuDlg dlg(nullptr);
        dlg.Show();
        ASSERT_EQ(5, dlg.List()->GetItemCount());
        for (const auto& [row, button] : c.moves) {
            // Sets the state of all five rows, so exactly one is selected for the press. In the
            // first case row 2 up gives a, c, b, d, e, and row 1 up then gives c, a, b, d, e.
            for (long r = 0; r < 5; ++r) dlg.List()->SetItemState(r, r == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
            Press(&dlg, button);
        }
        // Only the first case has a result starting with "c", so the screenshot is taken once.
        if (c.items[0] == 'c') {
            wxtest::Settle(&dlg);
            wxtest::SaveScreenshot(&dlg, "OrderSequenceDlg");
        }
        Press(&dlg, c.finish);
        // OK and cancel both end with code 1; what tells them apart is whether the slots were
        // written.
        EXPECT_EQ(1, dlg.GetReturnCode());
        EXPECT_EQ(c.items, Items(order));
    }
    // The next save of the configuration writes the order.
    for (int i = 0; i < 5; ++i) std::strcpy(order->OrderItem[i], start[4 - i]);
    ASSERT_TRUE(CfgMgr::GetInstance()->Save());
    const std::string saved = cfgtest::ReadFile(cfg.dir.Path("usercfg.xml"));
    // The slots were filled in reverse, so the first holds "e", and the file numbers its items
    // from 1. On failure the start of the file is printed.
    EXPECT_NE(std::string::npos, saved.find("item1=\"e\"")) << saved.substr(0, 300);
}
