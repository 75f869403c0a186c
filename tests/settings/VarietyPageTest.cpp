// The per-product defaults page: rows added, codes typed in place and kept unique without
// regard to case, keys for several rows, the volume rule of the save.
#include <cstring>

#include <gtest/gtest.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/VarietyInfoSetPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::Click;
using settingstest::Fixture;

namespace {

// Gives the live list inside the CfgMgr singleton, not a copy: assigning to it seeds what the page
// loads, and after SaveConfig it shows what was stored. Seed it before OpenPage.
std::vector<VarietyInfoItem>& Items() { return *CfgMgr::GetInstance()->GetVarietyInfoList(); }

// Zeroing the whole record first leaves every field not set here at zero. Both strings must fit
// their arrays with the terminator, as strcpy checks no length.
VarietyInfoItem Item(const char* name, int volume, const char* key = "") {
    VarietyInfoItem item;
    std::memset(&item, 0, sizeof item);
    std::strcpy(item.Name, name);
    std::strcpy(item.ShortKey, key);
    item.Volume = volume;
    return item;
}

// Types into a cell through the in-place editor, ending with Enter (or Escape).
void EditCell(wxExtListCtrl* list, long row, int col, const std::string& text, bool escape = false) {
    const long state = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // The mask covers both bits, so this also clears them on every other row and the edited row
    // alone stays selected and focused.
    for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, r == row ? state : 0, state);
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect));
    // The x assumes columns 80 wide: column 0 is clicked at 40, column 1 at 120. The y is the
    // middle of the row.
    settingstest::ClickAt(list->GetMainWindow(), wxPoint(80 * col + 40, rect.y + rect.height / 2));
    // The editor is recognised by a text control taking the focus. A failed ASSERT leaves only
    // this helper, and the calling test runs on.
    ASSERT_TRUE(wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    wxUIActionSimulator sim;
    // Selecting the old content makes the typed text replace it instead of adding to it.
    sim.Char('a', wxMOD_CONTROL);
    if (!text.empty()) sim.Text(text.c_str());
    sim.Char(escape ? WXK_ESCAPE : WXK_RETURN);
    wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) == nullptr; });
    // The condition turns true at its eleventh check, which leaves some rounds after the editor
    // lost the focus before the caller reads the cell.
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

// EXPECT is used because ASSERT cannot return from a function with a result; callers must test the
// pointer, null when page 53 has another type.
CVarietyInfoSetPanel* OpenPage(Fixture& f) {
    f.Open(53);
    auto* page = dynamic_cast<CVarietyInfoSetPanel*>(f.Dialog()->GetPage(53));
    EXPECT_TRUE(page);
    if (page) wxtest::Settle(page);
    return page;
}

} // namespace

TEST(VarietyPage, CodesEditedInPlace) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        long row;
        int col;
        std::string text;
        bool escape;
        bool refused;
        const char* cell;  // the cell afterwards
    } cases[] = {
        {"another row's code in other case", 2, 0, "RB2510", false, true, "ag2512"},
        {"the last row to an upper row's code", 2, 0, "CU2508", false, true, "ag2512"},
        {"a row to its own code", 0, 0, "rb2510", false, false, "rb2510"},
        {"a new code", 1, 0, "ru2509", false, false, "ru2509"},
        {"Escape", 0, 0, "cu2508", true, false, "rb2510"},
        {"a volume that looks like a code", 0, 1, "cu2508", false, false, "cu2508"},
    };
    // Each case gets its own fixture and the same three rows, so an accepted edit such as ru2509
    // cannot affect the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Items() = {Item("rb2510", 2), Item("cu2508", 1), Item("ag2512", 3)};
        CVarietyInfoSetPanel* page = OpenPage(f);
        ASSERT_TRUE(page);
        // Counted after the page is open, so only a message raised by the edit makes the
        // difference.
        const size_t messages = f.Messages().size();
        EditCell(page->ItemList(), c.row, c.col, c.text, c.escape);
        EXPECT_EQ(messages + (c.refused ? 1 : 0), f.Messages().size());
        if (c.refused) { EXPECT_EQ(LangText("DUPLICATE_FIELD"), f.Messages().back()); }
        EXPECT_EQ(c.cell, page->ItemList()->GetItemText(c.row, c.col));
        EXPECT_TRUE(f.Dialog()->IsShown()) << "Escape ends the edit, not the dialog";
    }
}

TEST(VarietyPage, AddKeysDeleteAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CfgMgr* cfg = CfgMgr::GetInstance();
    Items() = {Item("rb2510", 2, "F5"), Item("cu2508", -1)};
    // The list was assigned directly, so the free keys are worked out again here; F5 must count as
    // taken by row 0 for the refusal below.
    cfg->RefreshFreeShortcutKeys();
    CVarietyInfoSetPanel* page = OpenPage(f);
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->ItemList();
    EXPECT_EQ("", list->GetItemText(1, 1)) << "-1 shows empty";
    {
        std::vector<VarietyInfoItem> before = Items();
        EXPECT_FALSE(page->SaveConfig()) << "unchanged";
    }
    // Add twice: one row with volume 1.
    Click(page->FindWindow(1));
    // The row from the first click still has no code, so this click adds none: 2 seeded rows + 1 =
    // 3.
    Click(page->FindWindow(1));
    ASSERT_EQ(3, list->GetItemCount());
    EXPECT_EQ("1", list->GetItemText(2, 1));
    EditCell(list, 2, 0, "ag2512");
    // A key for two selected rows; F5 is refused while row 0 holds it.
    const long state = wxLIST_STATE_SELECTED;
    // Selection bits are set without clearing others, so rows 1 and 2 are selected together and
    // one key choice applies to both.
    list->SetItemState(1, state, state);
    list->SetItemState(2, state, state);
    size_t messages = f.Messages().size();
    settingstest::ChooseEntry(page->KeyChoice(), page->KeyChoice()->FindString("F5"));
    EXPECT_EQ(messages + 1, f.Messages().size());
    settingstest::ChooseEntry(page->KeyChoice(), page->KeyChoice()->FindString("F6"));
    EXPECT_EQ("F6", list->GetItemText(1, 2));
    EXPECT_EQ("F6", list->GetItemText(2, 2));
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, "SettingsPage_VarietyInfo");
    // Deleting row 0 frees F5 at once.
    for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, r == 0 ? state : 0, state);
    // The rows below move up: cu2508 becomes row 0 and ag2512 row 1, which the indices from here
    // on rely on. F5 is free before any save.
    Click(page->FindWindow(2));
    EXPECT_TRUE(cfg->IsShortcutKeyFree("F5"));
    // Volumes: 0, empty and letters give -1.
    struct Vol {
        const char* text;
        int stored;
    } vols[] = {{"0", -1}, {"", -1}, {"x7", -1}, {"12", 12}};
    for (const Vol& v : vols) {
        SCOPED_TRACE(v.text);
        // Writes the cell directly, past the in-place editor, so the volume rule is tested in
        // SaveConfig alone.
        list->SetItem(0, 1, v.text);
        // The result is not checked, since a save may change nothing: cu2508 already holds -1 when
        // "0" is tried. "12" comes last and proves that a valid number replaces the -1.
        page->SaveConfig();
        ASSERT_EQ(2u, Items().size());
        EXPECT_EQ(v.stored, Items()[0].Volume);
    }
    EXPECT_STREQ("cu2508", Items()[0].Name);
    EXPECT_STREQ("F6", Items()[1].ShortKey);
    // A row left without a code is dropped.
    list->SetItem(1, 0, "");
    // True reports a change, here the list shrinking from two items to one; the untouched page
    // above returned false.
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(1u, Items().size());
}
