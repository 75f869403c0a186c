// The instrument-group pages: names, shown flags and order on page 54, contracts on page 52, and
// what OK writes into the configured groups.
#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/GroupSetPanel.h"
#include "terminal/settings/SelfGroupSetPanel.h"
#include "terminal/settings/WorkingGroups.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/widgets/InstrumentPicker.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::Click;
using settingstest::Fixture;

namespace {

// Groups A (rb2510, cu2508), B (au2512), C (empty), current A.
void ConfigureGroups() {
    // The configuration is one shared object, so old groups are deleted before the three known
    // ones go in. Run this before the dialog opens, so that the pages load these groups.
    CfgMgr* cfg = CfgMgr::GetInstance();
    cfg->DeleteAllInstrumentGroups();
    cfg->AddInstrumentGroup("A", true, 1);
    cfg->AddInstrumentGroup("B", true, 2);
    cfg->AddInstrumentGroup("C", false, 3);
    // GetGroupInstruments takes a position while SetCurrentGroupId takes an id: position 0 is A,
    // whose id is 1, and position 1 is B, whose id is 2.
    cfg->GetGroupInstruments(0)->assign({"rb2510", "cu2508"});
    cfg->GetGroupInstruments(1)->assign({"au2512"});
    cfg->SetCurrentGroupId(1);
}

// Flattens the configured groups, in stored order, into one string that a test can compare whole.
// A hidden group gets "-" after its name and each instrument is followed by a space, so hidden C
// with id 3 and no instruments reads "C-:3[]" and A reads "A:1[rb2510 cu2508 ]".
std::string Groups() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::string text;
    for (int i = 0; i < cfg->GetInstrumentGroupCount(); ++i) {
        CInstrumentGroup* g = cfg->GetInstrumentGroup(i);
        text += std::string(g->GetName()) + (g->IsVisible() ? "" : "-") + ":" + std::to_string(g->GetId()) + "[";
        for (const std::string& id : g->Instruments()) text += id + " ";
        text += "]";
    }
    return text;
}

// Ends an in-place name edit as the list does (Enter or Escape).
void EditName(wxExtListCtrl* list, long row, const std::string& text) {
    list->EditLabel(row, 0);
    // The editor is reached through the keyboard focus, so the text can be set only once a text
    // control has it. A failed ASSERT here leaves EditName alone; the calling test goes on.
    ASSERT_TRUE(wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    auto* editor = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    editor->SetValue(wxString::FromUTF8(text));
    // SetValue only fills the editor. The Return keystroke ends the edit through the list's own
    // handling, which is where a name can be refused.
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) == nullptr; });
    // The condition turns true on its eleventh call, which keeps the wait going a little after the
    // editor has lost the focus, so that events still pending from the edit can run before the
    // caller looks at the list.
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

// Builds the contract list for page 52 with a limit per group chosen by the test. It holds all the
// codes that ConfigureGroups uses, plus ag2512, which no group has at first.
GroupContractSource Source(int max) {
    GroupContractSource s;
    s.present = true;
    s.maxPerGroup = max;
    s.exchanges = {{"SHFE", {{"rb2510", "rebar"}, {"cu2508", "copper"}, {"au2512", "gold"}, {"ag2512", "silver"}}},
                   {"DCE", {{"m2509", "meal"}, {"i2509", "ore"}}}};
    return s;
}

} // namespace

// Each case gets its own fixture and freshly configured groups, edits page 54, presses OK and
// compares both the announcements and the stored groups.
TEST(GroupPage, EditsReachTheConfigurationOnOk) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        std::function<void(Fixture&, CGroupSetPanel*)> edit;
        // Empty when OK finds nothing changed; otherwise a single "1", even where a case makes two
        // edits, as "reorder and hide" does.
        std::vector<std::string> announced;
        std::string groups;
    } cases[] = {
        {"no change", [](Fixture&, CGroupSetPanel*) {}, {}, "A:1[rb2510 cu2508 ]B:2[au2512 ]C-:3[]"},
        {"rename with page 52 never opened",
         [](Fixture&, CGroupSetPanel* p) { EditName(p->GroupList(), 1, "Metals"); }, {"1"},
         "A:1[rb2510 cu2508 ]Metals:2[au2512 ]C-:3[]"},
        {"an empty name is vetoed", [](Fixture&, CGroupSetPanel* p) { EditName(p->GroupList(), 1, ""); }, {},
         "A:1[rb2510 cu2508 ]B:2[au2512 ]C-:3[]"},
        {"an exact duplicate is refused, another case is not",
         [](Fixture& f, CGroupSetPanel* p) {
             // Messages are counted as a difference, so earlier ones do not matter. Row 1 stays B
             // after the refusal, while row 2 becomes "a" and keeps its id 3 and its hidden flag.
             const size_t messages = f.Messages().size();
             EditName(p->GroupList(), 1, "A");
             EXPECT_EQ(messages + 1, f.Messages().size());
             EditName(p->GroupList(), 2, "a");
         },
         {"1"}, "A:1[rb2510 cu2508 ]B:2[au2512 ]a-:3[]"},
        {"reorder and hide",
         [](Fixture&, CGroupSetPanel* p) {
             // Button 3 moves the selected C up one place, giving A, C, B. Unticking row 0 then
             // hides A. The ids travel with their groups, hence 1, 3, 2 in the result.
             p->GroupList()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             Click(p->FindWindow(3));
             p->GroupList()->SetItemChecked(0, false);
         },
         {"1"}, "A-:1[rb2510 cu2508 ]C-:3[]B:2[au2512 ]"},
        {"delete every named row refused, one deleted",
         [](Fixture& f, CGroupSetPanel* p) {
             for (long r = 0; r < 3; ++r) p->GroupList()->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             const size_t messages = f.Messages().size();
             Click(p->FindWindow(2));
             EXPECT_EQ(messages + 1, f.Messages().size());
             EXPECT_EQ(LangText("CANNOT_LAST_GROUP"), f.Messages().back());
             // With rows 0 and 2 deselected only B is left in the selection, so the second click
             // on the delete button removes B alone and A and C keep ids 1 and 3.
             p->GroupList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
             p->GroupList()->SetItemState(2, 0, wxLIST_STATE_SELECTED);
             Click(p->FindWindow(2));
         },
         {"1"}, "A:1[rb2510 cu2508 ]C-:3[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ConfigureGroups();
        f.Open(54);
        auto* page = dynamic_cast<CGroupSetPanel*>(f.Dialog()->GetPage(54));
        ASSERT_TRUE(page);
        c.edit(f, page);
        f.ClickOk();
        EXPECT_EQ(c.announced, f.Announced());
        EXPECT_EQ(c.groups, Groups());
        f.Close();
        // The working list is reached through a global function, so it must be empty once the
        // dialog closes, or edits of one case could show up in the next.
        EXPECT_TRUE(WorkingGroupList().empty());
    }
}

TEST(GroupPage, AddRows) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    ConfigureGroups();
    f.Open(54);
    auto* page = dynamic_cast<CGroupSetPanel*>(f.Dialog()->GetPage(54));
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->GroupList();
    Click(page->FindWindow(1));
    // Three configured groups and the new row, which goes in at the top, unnamed and ticked.
    ASSERT_EQ(4, list->GetItemCount());
    EXPECT_EQ("", list->GetItemText(0, 0));
    EXPECT_TRUE(list->IsItemChecked(0));
    // A second add opens the unnamed row's editor instead of adding another.
    Click(page->FindWindow(1));
    ASSERT_TRUE(wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    wxUIActionSimulator sim;
    sim.Text("New");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemText(0, 0) == "New"; }));
    EXPECT_EQ(4, list->GetItemCount());
    // Up to eight rows, named or not.
    for (int i = 0; i < 4; ++i) {
        Click(page->FindWindow(1));
        // Four passes take the list from 4 rows to 8. The first three name their new row, since
        // another click on add would otherwise only reopen its editor; the last row stays unnamed
        // to show that it counts too.
        if (i < 3) EditName(list, 0, "G" + std::to_string(i));
    }
    EXPECT_EQ(8, list->GetItemCount());
    const size_t messages = f.Messages().size();
    Click(page->FindWindow(1));
    // Row 0 is still unnamed here, yet the click brings the limit message: a full list takes
    // precedence over opening the editor.
    EXPECT_EQ(messages + 1, f.Messages().size());
    EXPECT_EQ(LangText("MAX_GROUP_IS_EIGHT"), f.Messages().back());
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, "SettingsPage_Groups");
}

TEST(ContentsPage, AddMoveDeleteAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // The limit of 4 leaves room for two more contracts in A, which the steps below use up.
    SetGroupContractSource([] { return Source(4); });
    Fixture f;
    ConfigureGroups();
    f.Open(52);
    auto* page = dynamic_cast<CSelfGroupSetPanel*>(f.Dialog()->GetPage(52));
    ASSERT_TRUE(page);
    // The page opens on the current group, A, so the grid starts with its two contracts.
    EXPECT_EQ("A", page->GroupChoice()->GetValue());
    // The choices by their own ids: groups 1, exchanges 3.
    EXPECT_EQ(page->GroupChoice(), page->FindWindow(1));
    EXPECT_EQ(page->ExchangeChoice(), page->FindWindow(3));
    wxGrid* contents = page->Contents();
    ASSERT_EQ(2, contents->GetNumberRows());
    // A code in lower or upper case is stored as the service spells it; a duplicate in another
    // case is skipped silently; an unknown code is refused.
    settingstest::TypeInto(page->ContractBox(), "AU2512");
    Click(page->FindWindow(6));
    // B already holds au2512. Only a duplicate within the same group is skipped, so A can take it
    // as well.
    EXPECT_EQ("au2512", contents->GetCellValue(2, 0));
    size_t messages = f.Messages().size();
    settingstest::TypeInto(page->ContractBox(), "CU2508");
    Click(page->FindWindow(6));
    EXPECT_EQ(3, contents->GetNumberRows());
    EXPECT_EQ(messages, f.Messages().size());
    settingstest::TypeInto(page->ContractBox(), "zz9999");
    Click(page->FindWindow(6));
    EXPECT_EQ(messages + 1, f.Messages().size());
    EXPECT_EQ(LangText("INVALID_CONTRACT_CODE"), f.Messages().back());
    // Three instruments selected with a limit of 4 and 3 rows: one added, then the limit.
    page->Instruments()->SelectRow(3);
    page->Instruments()->SelectRow(0, true);
    page->Instruments()->SelectRow(1, true);
    messages = f.Messages().size();
    // A already holds the other three SHFE codes, so ag2512 is the only one that can take the
    // fourth place. The whole click brings one message, not one for each contract left over.
    Click(page->FindWindow(6));
    EXPECT_EQ(4, contents->GetNumberRows());
    EXPECT_EQ(messages + 1, f.Messages().size());
    EXPECT_EQ(LangText("OVER_LIMIT_OF_GROUP"), f.Messages().back());
    // rows: rb2510 cu2508 au2512 ag2512 (the grid gives its selected rows ascending).
    EXPECT_EQ("ag2512", contents->GetCellValue(3, 0));
    // Two blocks selected bottom first, up: each row moves one place, both stay selected.
    contents->SelectRow(3);
    contents->SelectRow(1, true);
    // From rb2510, cu2508, au2512, ag2512, rows 1 and 3 each change places with the row above,
    // giving cu2508, rb2510, ag2512, au2512.
    Click(page->FindWindow(4));
    EXPECT_EQ("cu2508", contents->GetCellValue(0, 0));
    EXPECT_EQ("rb2510", contents->GetCellValue(1, 0));
    EXPECT_EQ("ag2512", contents->GetCellValue(2, 0));
    EXPECT_EQ("au2512", contents->GetCellValue(3, 0));
    // The selection follows the contracts to rows 0 and 2, so the next click acts on the same two.
    EXPECT_EQ((std::vector<int>{0, 2}), page->GetSelectedContentRows());
    // Row 0 in the selection stops the move up.
    Click(page->FindWindow(4));
    EXPECT_EQ("cu2508", contents->GetCellValue(0, 0));
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, "SettingsPage_GroupContents");
    // Delete the selected rows; OK writes the groups in list order with their ids.
    Click(page->FindWindow(7));
    // cu2508 and ag2512 were still selected and are gone, leaving rb2510 and au2512.
    EXPECT_EQ(2, contents->GetNumberRows());
    f.ClickOk();
    EXPECT_EQ(std::vector<std::string>{"1"}, f.Announced());
    EXPECT_EQ("A:1[rb2510 au2512 ]B:2[au2512 ]C-:3[]", Groups());
    // The source outlasts the dialog, so it is taken out again for the tests that follow.
    SetGroupContractSource(nullptr);
}

TEST(ContentsPage, UnchangedSavesNothing) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    SetGroupContractSource([] { return Source(20); });
    Fixture f;
    ConfigureGroups();
    f.Open(52);
    // Both group pages have now been opened. Neither loading them nor switching between them may
    // count as a change when OK is pressed.
    f.Dialog()->SelectPage(54);
    f.ClickOk();
    EXPECT_TRUE(f.Announced().empty());
    SetGroupContractSource(nullptr);
}
