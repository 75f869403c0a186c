// The settings dialog on the display: the tree and its pages, the change codes that OK
// announces, the free-key set after Cancel and OK.
#include <map>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/odcombo.h>
#include <wx/treectrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/AdvancedSetPanel.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/settings/WorkingGroups.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::Fixture;

namespace {

// A page whose save answers what the test set.
class FakePage : public CSettingsPage {
public:
    // The answer is fixed when the page is made, so the map given to UseFakePages decides it
    // before the dialog opens the page.
    FakePage(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool answer)
        : CSettingsPage(parent, pos, size), answer(answer) {}
    bool SaveConfig() override {
        // Counted, so that a test can tell a page saved once from one never asked or asked twice.
        ++saves;
        return answer;
    }
    void OnDialogCancelled() override { ++cancels; }
    bool answer;
    int saves = 0;
    int cancels = 0;
};

// Fake pages for every id, answering from the map (false for the others).
void UseFakePages(const std::map<int, bool>& answers) {
    // The map is captured by value because the maker is kept and called later, when a page is
    // first selected. Install it before Open, which may already make the initial page. The
    // fixture's destructor removes it again, so each new fixture needs its own call.
    SetSettingsPageMaker([answers](int id, wxWindow* parent, const wxPoint& pos, const wxSize& size) -> CSettingsPage* {
        const auto it = answers.find(id);
        return new FakePage(parent, pos, size, it != answers.end() && it->second);
    });
}

} // namespace

TEST(SettingsDialog, FrameTreeAndPages) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CConfigAppDlg* dlg = f.Open();
    EXPECT_EQ(wxSize(700, 450), dlg->GetSize());
    EXPECT_EQ(nullptr, dlg->ShownPage());
    wxTreeCtrl* tree = dlg->GetTree();
    EXPECT_EQ(wxPoint(8, 6), tree->GetPosition());
    // Clicking the table node shows the quotation table page and leaves its item selected.
    const wxTreeItemId tableNode = tree->GetItemParent(dlg->GetItem(76));
    // A tree item scrolled out of view has no bounding rectangle, so the node is brought into view
    // and the layout settled before its place is asked for.
    tree->EnsureVisible(tableNode);
    wxtest::Settle(dlg);
    wxRect node;
    ASSERT_TRUE(tree->GetBoundingRect(tableNode, node, true));
    settingstest::ClickAt(tree, node.GetPosition() + wxPoint(node.width / 2, node.height / 2));
    // The click is simulated input and arrives through the event loop, so the page appears some
    // time after ClickAt was called.
    ASSERT_TRUE(wxtest::WaitFor([&] { return dlg->ShownPage() != nullptr; }));
    EXPECT_EQ(dlg->GetPage(76), dlg->ShownPage());
    EXPECT_EQ(dlg->GetItem(76), tree->GetSelection());
    EXPECT_EQ(wxRect(172, 8, 487, 337), dlg->GetPage(76)->GetRect());
    EXPECT_EQ("panel", dlg->GetPage(76)->GetName());
    // Keys walk the tree: each page is made once, only the selected one shows.
    tree->SetFocus();
    // Pages are made on first selection and then kept. From here 64 and 73 are new and the return
    // to 64 reuses its page, so three selections raise the count by two.
    const int made = dlg->PagesMade();
    dlg->SelectPage(64);
    dlg->SelectPage(73);
    dlg->SelectPage(64);
    EXPECT_EQ(made + 2, dlg->PagesMade());
    EXPECT_EQ(dlg->GetPage(64), dlg->ShownPage());
    // The page left behind is hidden, not destroyed, which is why it can still be fetched and
    // asked.
    EXPECT_FALSE(dlg->GetPage(73)->IsShown());
    wxtest::SaveScreenshot(dlg, "SettingsDialog_Tree");
    // An id without an item and an id outside the table change nothing.
    dlg->SelectPage(55);
    dlg->SelectPage(1000);
    EXPECT_EQ(dlg->GetPage(64), dlg->ShownPage());
}

TEST(SettingsDialog, InitialPage) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        int platformType;
        int page;
        bool shown;
    } cases[] = {{"font page at once", 1, 57, true},
                 {"per-product page", 1, 53, true},
                 {"no item for 53 with platform type 2", 2, 53, false},
                 {"none", 1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.platformType);
        // With an empty map each fake page answers false; this test needs the pages to exist but
        // never saves them.
        UseFakePages({});
        CConfigAppDlg* dlg = f.Open(c.page);
        // Page 53 has no item when the platform type is 2, so asking for it opens the dialog with
        // nothing shown, the same as asking for -1.
        EXPECT_EQ(c.shown, dlg->ShownPage() != nullptr);
        if (c.shown) { EXPECT_EQ(dlg->GetPage(c.page), dlg->ShownPage()); }
    }
}

// Follows one OK from end to end: the fake pages' answers become codes, the joined text is stored
// under a share id, and the parent frame receives that id in an event. Announced turns the ids
// back into texts.
TEST(SettingsDialog, OkAnnouncesTheChangeCodes) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        std::vector<int> opened;
        std::map<int, bool> answers;
        bool storeFails;
        std::vector<std::string> announced;
    } cases[] = {
        {"nothing opened", {}, {}, false, {}},
        {"only the font page", {57}, {{57, true}}, false, {}},
        {"general and advanced", {59, 64}, {{59, true}, {64, true}}, false, {"22"}},
        {"cancel and risk", {72, 73}, {{72, true}, {73, true}}, false, {"23-23"}},
        {"own groups and trade statistics", {78, 52}, {{78, true}, {52, true}}, false, {"1-5"}},
        {"unchanged pages", {59, 76}, {}, false, {}},
        {"store fails", {73}, {{73, true}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        UseFakePages(c.answers);
        // A store that answers false stands for a failed write. The pages have been saved by then,
        // but nothing is announced.
        if (c.storeFails) SetChangeTextStore([](const std::string&, int32_t&) { return false; });
        CConfigAppDlg* dlg = f.Open();
        for (int id : c.opened) dlg->SelectPage(id);
        // Probing consumes an id itself. With nothing stored between two probes the ids are
        // neighbours, for example 7 and 8; a text stored by OK would widen the gap.
        const int32_t before = f.LastShareId();
        f.ClickOk();
        EXPECT_FALSE(dlg->IsShown());
        const int32_t after = f.LastShareId();
        EXPECT_EQ(c.announced, f.Announced());
        // No announcement, no entry.
        if (c.announced.empty()) { EXPECT_EQ(before + 1, after); }
        // OK hides the dialog but does not delete it, so its pages can still be inspected here.
        for (int id : c.opened) {
            auto* page = dynamic_cast<FakePage*>(dlg->GetPage(id));
            ASSERT_TRUE(page);
            // The font page is skipped by the save on OK, even when its answer would be true.
            EXPECT_EQ(id == 57 ? 0 : 1, page->saves) << id;
        }
    }
}

// Both pages must have been opened, since a page never selected does not exist and could not count
// anything.
TEST(SettingsDialog, CancelSavesNothingAndTellsTheFontPage) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    UseFakePages({{73, true}, {57, true}});
    CConfigAppDlg* dlg = f.Open(73);
    dlg->SelectPage(57);
    // Changes the shared list while the dialog is open. The list must be empty again once the
    // cancelled dialog is closed, so the unsaved group does not leak into the next dialog.
    WorkingGroupList().push_back(WorkingGroup());
    f.ClickCancel();
    // Read before Close, which deletes the dialog together with its pages and would leave these
    // pointers dangling.
    EXPECT_EQ(0, dynamic_cast<FakePage*>(dlg->GetPage(73))->saves);
    EXPECT_EQ(1, dynamic_cast<FakePage*>(dlg->GetPage(57))->cancels);
    EXPECT_TRUE(f.Announced().empty());
    f.Close();
    EXPECT_TRUE(WorkingGroupList().empty());
}

// Keys taken on the advanced page are refused elsewhere in the dialog; after Cancel the
// free-key set is the stored configuration's again, after OK the new keys are taken.
TEST(SettingsDialog, FreeKeysAfterCancelAndOk) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // Each pass has its own fixture and so starts from a freshly loaded configuration; F5 taken by
    // one pass must not be taken in the next.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Fixture f;
        CfgMgr* cfg = CfgMgr::GetInstance();
        CConfigAppDlg* dlg = f.Open(64);
        auto* page = dynamic_cast<CAdvancedSetPanel*>(dlg->GetPage(64));
        ASSERT_TRUE(page);
        const int f5 = page->KeyChoice()->FindString("F5");
        ASSERT_NE(wxNOT_FOUND, f5);
        settingstest::ChooseEntry(page->KeyChoice(), f5);
        settingstest::Click(page->FindWindow(0));  // add
        ASSERT_EQ(1, page->KeyList()->GetItemCount());
        EXPECT_EQ("F5", page->KeyList()->GetItemText(0, 0));
        // The key counts as taken as soon as it is chosen, before OK. This is what lets other
        // places in the dialog refuse it, and why Cancel has to give it back.
        EXPECT_FALSE(cfg->IsShortcutKeyFree("F5"));
        if (ok)
            f.ClickOk();
        else
            f.ClickCancel();
        // The set is checked after the dialog is gone, so its destruction must not undo the
        // outcome of either button.
        f.Close();
        EXPECT_EQ(!ok, cfg->IsShortcutKeyFree("F5"));
        // Works after Close because the ids were collected by the parent frame, which outlives the
        // dialog.
        EXPECT_EQ(ok ? std::vector<std::string>{"22"} : std::vector<std::string>{}, f.Announced());
    }
}
