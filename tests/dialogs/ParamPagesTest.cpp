// The order parameter page (126), the number shortcut-key page (129) and the system parameter
// page (127): their rules and what
// "save and return" writes into the configuration.
#include <gtest/gtest.h>
#include <cstring>

#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/config/WindowCfgMgrs.h"
#include "terminal/dialogs/NumberKeyPage.h"
#include "terminal/dialogs/OrderParamPage.h"
#include "terminal/dialogs/SystemParamPage.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Lang;
using dlgtest::Press;

namespace {

// Puts one settings page into a frame of its own. The configuration is the first member, so it is
// in place before the page is built and goes only after the destructor's body has run. The page is
// a child of the frame and is deleted with it, so it has no delete of its own.
template <class Page>
struct PageHost {
    dlgtest::ShippedConfig cfg;
    dlgtest::Boxes boxes;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(700, 500));
    Page* page = nullptr;
    PageHost() {
        page = new Page(frame, wxSize(680, 460));
        page->m_bInMainFrame = true;
        frame->Show();
        wxtest::Settle(frame);
    }
    ~PageHost() {
        frame->Destroy();
        // The frame's deletion is deferred; this short wait lets it happen while the configuration
        // and the message boxes still exist.
        wxtest::WaitFor([] { return false; }, 50);
    }
};

// Gives the list as "key=symbol/comment " per entry, with a space after the last one too, so the
// expected texts end in a space and an empty list gives an empty text. The bytes are left in GBK.
std::string Keys(std::vector<NumberShortKeyItem>& items) {
    std::string text;
    for (const NumberShortKeyItem& i : items) text += std::string(i.ShortKey) + "=" + i.Symbol + "/" + i.Comment + " ";
    return text;
}

// Fills the three fields and presses the add button. ChangeValue sends no text event, so the page
// does not react to the filling, and the key field's typing rules are left to the test that types
// real keys.
void AddKey(J_ShuZiKuaiJieJianDlg* page, const std::string& key, const std::string& symbol, const std::string& comment = "") {
    page->KeyField()->ChangeValue(key);
    page->SymbolField()->ChangeValue(symbol);
    page->CommentField()->ChangeValue(comment);
    Press(page, J_ShuZiKuaiJieJianDlg::ID_ADD);
}

} // namespace

TEST(NumberKeyPage, Rules) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        std::function<void(J_ShuZiKuaiJieJianDlg*)> edit;
        std::vector<std::string> messages;
        std::string saved;
    } cases[] = {
        {"the same key overwrites without asking",
         [](J_ShuZiKuaiJieJianDlg* p) {
             AddKey(p, "1", "IF0703");
             AddKey(p, "1", "cu", "copper");
         },
         {}, "1=cu/copper "},
        {"first character rule both ways; another first character accepted",
         [](J_ShuZiKuaiJieJianDlg* p) {
             // With "1" stored, "12" begins with the same character and is refused with one
             // message, so its rb is not saved. "2" begins differently and is taken, although it
             // brings the same symbol.
             AddKey(p, "1", "IF0703");
             AddKey(p, "12", "rb");
             AddKey(p, "2", "rb");
         },
         {"DUPLICATE_SHORTCUTKEY_PLEASE_CHOOSE_AGAIN"}, "1=IF0703/ 2=rb/ "},
        {"empty key and empty code refused",
         [](J_ShuZiKuaiJieJianDlg* p) {
             // The two refusals have messages of their own, and the empty key's comes first
             // because it is tried first. Nothing is stored by either.
             AddKey(p, "", "rb");
             AddKey(p, "3", "");
         },
         {"CONFIG_ACCE_EMPTY", "CONFIG_ACCE_EMPTY_INDICATE"}, ""},
        {"texts cut at 31, 99 and 99",
         [](J_ShuZiKuaiJieJianDlg* p) { AddKey(p, std::string(40, '7'), std::string(120, 'x'), std::string(120, 'c')); },
         {}, std::string(31, '7') + "=" + std::string(99, 'x') + "/" + std::string(99, 'c') + " "},
        {"a double-byte character that would not fit whole is left out",
         [](J_ShuZiKuaiJieJianDlg* p) {
             p->KeyField()->ChangeValue("4");
             // The last character takes two bytes in GBK. After 98 letters it would make 100, over
             // the limit of 99, and is dropped whole; after 97 letters in the comment it makes
             // exactly 99 and stays.
             p->SymbolField()->ChangeValue(wxString::FromUTF8(std::string(98, 'x') + "\xE9\x93\x9C"));
             p->CommentField()->ChangeValue(wxString::FromUTF8(std::string(97, 'c') + "\xE9\x93\x9C"));
             Press(p, J_ShuZiKuaiJieJianDlg::ID_ADD);
         },
         {}, "4=" + std::string(98, 'x') + "/" + std::string(97, 'c') + "\xCD\xAD "},
        {"an in-place comment edit kept by save and return",
         [](J_ShuZiKuaiJieJianDlg* p) {
             AddKey(p, "5", "ag");
             // The comment is changed only in the list's column 2, so "edited" can reach the
             // configuration only if saving reads the rows.
             p->List()->SetItem(0, 2, "edited");
         },
         {}, "5=ag/edited "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageHost<J_ShuZiKuaiJieJianDlg> host;
        // The page has already filled its list from the shipped settings, so both the stored
        // entries and the rows are emptied; rows left over would be written back by the save.
        CfgMgr::GetInstance()->GetNumberShortKeyList()->clear();
        host.page->List()->DeleteAllItems();
        c.edit(host.page);
        std::vector<std::string> expected;
        for (const std::string& key : c.messages) expected.push_back(Lang(key.c_str()));
        // Compared before saving, so only the messages caused by the edits count, in the order
        // they appeared.
        EXPECT_EQ(expected, host.boxes.texts);
        Press(host.page, ID_SAVE_AND_RETURN);
        EXPECT_EQ(c.saved, Keys(*CfgMgr::GetInstance()->GetNumberShortKeyList()));
    }
}

TEST(NumberKeyPage, KeyFieldTakesDigitsOnlyAndMarksChanged) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageHost<J_ShuZiKuaiJieJianDlg> host;
    EXPECT_FALSE(host.page->m_bChanged);
    host.page->KeyField()->SetFocus();
    // Simulated typing goes to whichever window has the focus, so the field must hold it before
    // any key is sent.
    wxtest::WaitFor([&] { return wxWindow::FindFocus() == host.page->KeyField(); });
    wxUIActionSimulator sim;
    // The letters are dropped as they are typed and the digits stay in order: "a1b2" leaves "12".
    sim.Text("a1b2");
    ASSERT_TRUE(wxtest::WaitFor([&] { return host.page->KeyField()->GetValue() == "12"; }));
    EXPECT_TRUE(host.page->m_bChanged);
    // Deleting with no row selected changes nothing.
    const long rows = host.page->List()->GetItemCount();
    Press(host.page, J_ShuZiKuaiJieJianDlg::ID_DELETE);
    EXPECT_EQ(rows, host.page->List()->GetItemCount());
    wxtest::SaveScreenshot(host.frame, "NumberKeyPage");
}

TEST(SystemParamPage, DuplicatePlainKeyRefusedModifiedAccepted) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageHost<J_XiTongCanShuDlg> host;
    CfgMgr* cfg = CfgMgr::GetInstance();
    SystemParamCfg* sys = cfg->GetSystemParamCfg();
    // A function key the program's shortcut keys use.
    std::string taken;
    // Takes the first of F1 to F12 that the settings report as used, so the test does not depend
    // on which key that is.
    for (int i = 1; i <= 12 && taken.empty(); ++i)
        if (!cfg->IsShortcutKeyFree("F" + std::to_string(i))) taken = "F" + std::to_string(i);
    ASSERT_FALSE(taken.empty()) << "the shipped settings use no function key";
    J_XiTongCanShuDlg* page = host.page;
    page->UseBox()->SetValue(true);
    SelectEntry(page->KeyList(), page->KeyList()->FindString(taken));
    // All four modifiers are off, so the chosen key stands alone and collides with the shortcut
    // that already uses it.
    for (int i = 0; i < 4; ++i) page->Modifier(i)->SetValue(false);
    // Known values are put in first, to show that the refused save below leaves the stored key as
    // it was.
    sys->key1.Set("F12");
    sys->key3.Set("Ctrl");
    Press(page, ID_SAVE_AND_RETURN);
    EXPECT_EQ((std::vector<std::string>{Lang("CONFIG_DUPLICATE_HOTKEYS")}), host.boxes.texts);
    EXPECT_STREQ("F12", sys->key1.value);
    EXPECT_FALSE(page->IsChanged());
    // With Ctrl it is stored, with the use flag.
    page->Modifier(1)->SetValue(true);
    Press(page, ID_SAVE_AND_RETURN);
    // The boxes add up over the test, so a count that is still 1 means the second save brought no
    // new message.
    EXPECT_EQ(1u, host.boxes.texts.size());
    EXPECT_STREQ(taken.c_str(), sys->key1.value);
    // The modifiers have fields of their own: Ctrl, at index 1, goes into key3, while key2 stays
    // empty because Alt, at index 0, is off.
    EXPECT_STREQ("Ctrl", sys->key3.value);
    EXPECT_STREQ("", sys->key2.value);
    EXPECT_TRUE(sys->bUse.value);
    // The stored plain key unchanged skips the test.
    sys->key1.Set(taken.c_str());
    sys->key3.Set("");
    page->Modifier(1)->SetValue(false);
    page->UseBox()->SetValue(false);
    Press(page, ID_SAVE_AND_RETURN);
    EXPECT_EQ(1u, host.boxes.texts.size());
    EXPECT_FALSE(sys->bUse.value);
    wxtest::SaveScreenshot(host.frame, "SystemParamPage");
}

TEST(SystemParamPage, LoadRules) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageHost<J_XiTongCanShuDlg> host;
    // A copy is changed and loaded, so the live configuration keeps its values.
    SystemParamCfg bad = *CfgMgr::GetInstance()->GetSystemParamCfg();
    bad.key1.Assign("F13");
    bad.key2.Assign("Alt");
    bad.bUse.value = false;
    host.page->Load(bad);
    // "F13" is not an entry of the key list, so the list shows nothing; the modifier beside it is
    // still taken over.
    EXPECT_EQ("", host.page->KeyList()->GetValue());
    EXPECT_TRUE(host.page->Modifier(0)->GetValue());
    EXPECT_FALSE(host.page->KeyList()->IsEnabled());
    EXPECT_FALSE(host.page->Modifier(0)->IsEnabled());
    // A click on the use box enables them and marks the page changed.
    wxCommandEvent click(wxEVT_CHECKBOX, J_XiTongCanShuDlg::ID_USE);
    host.page->UseBox()->SetValue(true);
    host.page->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(host.page->KeyList()->IsEnabled());
    EXPECT_TRUE(host.page->IsChanged());
}

// The hidden voice prompt: a stored 1 to 3 turns its radio on and is saved again; any other
// value turns none on, even after one was on, and is saved as 3.
TEST(SystemParamPage, PromptOutsideOneToThreeShowsNoneAndSavesThree) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageHost<J_XiTongCanShuDlg> host;
    SystemParamCfg* sys = CfgMgr::GetInstance()->GetSystemParamCfg();
    // The rows run on one page and their order matters: each value outside 1 to 3 follows one that
    // turned a radio on, so a radio left on from the row before would show up. A stored 2 selects
    // index 1.
    const struct {
        int stored;
        int shown;
        int saved;
    } cases[] = {{2, 1, 2}, {0, -1, 3}, {1, 0, 1}, {4, -1, 3}, {3, 2, 3}, {-1, -1, 3}, {1, 0, 1}, {7, -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SystemParamCfg stored = *sys;
        stored.prompt.value = c.stored;
        host.page->Load(stored);
        EXPECT_EQ(c.shown, host.page->Prompts().Selected());
        // 99 is not among the expected results, so a Store that wrote nothing would fail here.
        sys->prompt.value = 99;
        host.page->Store();
        EXPECT_EQ(c.saved, sys->prompt.value);
    }
}

namespace {

// The ids mix upper and lower case on purpose: by plain character codes "M2509" would come before
// "a2509", without regard to case it comes after it.
std::vector<ExchangeInstruments> TwoExchanges() {
    return {{"DCE", {{"a2509", ""}, {"M2509", ""}, {"m2601", ""}}}, {"SHFE", {{"cu2508", ""}, {"rb2510", ""}}}};
}

// Gives the first item of that name as "volume|profit|loss|reverse", so "3|||" is a volume of 3
// with empty offsets, and "none" if there is no such item.
std::string Item(const std::vector<VarietyInfoItem>& items, const std::string& id) {
    for (const VarietyInfoItem& i : items)
        if (id == i.Name) return std::to_string(i.Volume) + "|" + i.profit + "|" + i.loss + "|" + i.reverse;
    return "none";
}

// Joins the six cells with five bars: exchange, id, volume and the three offsets, as in
// "DCE|a2509|3|||".
std::string Row(wxExtListCtrl* list, long r) {
    std::string text;
    for (int c = 0; c < 6; ++c) text += list->GetItemText(r, c).utf8_string() + (c < 5 ? "|" : "");
    return text;
}

// Ends an in-place edit of a cell as the list reports it.
void EndEdit(J_WeiTuoCanShuDlg* page, long row, int col, const wxString& text, bool cancelled = false) {
    wxExtListEvent ev(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, J_WeiTuoCanShuDlg::ID_LIST);
    ev.m_itemIndex = row;
    ev.m_col = col;
    ev.m_item.m_text = text;
    ev.m_editCancelled = cancelled;
    page->OnEndLabelEdit(ev);
    if (!cancelled) page->List()->SetItem(row, col, text);
}

} // namespace

TEST(ProductEditRule, Table) {
    auto item = [](int volume, const char* name, const char* profit) {
        // The braces zero the whole item, so the fields that are not filled below are empty texts.
        VarietyInfoItem i{};
        i.Volume = volume;
        std::strcpy(i.Name, name);
        std::strcpy(i.profit, profit);
        std::strcpy(i.ShortKey, "F5");
        return i;
    };
    struct Case {
        const char* name;
        // The new cell texts in column order, the volume first and the profit offset second: {"",
        // "5", "", ""} ends as "0|5||".
        std::string texts[4];
        std::string result;
        size_t count;
    } cases[] = {
        {"an empty volume is 0 beside an offset", {"", "5", "", ""}, "0|5||", 1},
        {"leading digits of the volume", {"12abc", "", "", ""}, "12|||", 1},
        {"all four emptied removes the item", {"", "", "", ""}, "none", 0},
        {"offsets cut to 19", {"3", std::string(30, '9'), "", ""}, "3|" + std::string(19, '9') + "||", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item starts with volume -1 and profit "1", values that no row expects back, so a
        // field the edit failed to replace would be noticed.
        std::vector<VarietyInfoItem> items = {item(-1, "cu2508", "1")};
        ApplyProductEdit(items, "cu2508", c.texts);
        EXPECT_EQ(c.result, Item(items, "cu2508"));
        EXPECT_EQ(c.count, items.size());
        if (!items.empty()) {
            // The edit covers four fields only; the item's shortcut key has to survive it.
            EXPECT_STREQ("F5", items[0].ShortKey);
        }
    }
    std::vector<VarietyInfoItem> items;
    const std::string texts[4] = {"2", "", "", ""};
    // An instrument without an item gets a new one as soon as one of its texts is filled.
    ApplyProductEdit(items, "rb2510", texts);
    EXPECT_EQ("2|||", Item(items, "rb2510"));
}

// Tab goes from the price-tick spin to the clear-mode group (its selected radio), the arrows walk
// the four radios in their order, and Tab leaves the group for the page's buttons.
TEST(OrderParamPage, TabWalksTheTickSpinAndTheClearModes) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // Set before the page is built, since the page fills its exchange and instrument lists from
    // this source.
    SetExchangeInstrumentsSource(TwoExchanges);
    PageHost<J_WeiTuoCanShuDlg> host;
    J_WeiTuoCanShuDlg* page = host.page;
    // Tab enters a radio group at the radio that is on, so the first one is turned on to give the
    // walk a known start.
    page->ClearMode(0)->SetValue(true);
    host.frame->Raise();
    page->TickText()->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == page->TickText(); }));
    // Names a window for the comparison: the tick field, one of the four radios counted from 1, or
    // otherwise its class name. A lost focus gives "none".
    auto name = [&](wxWindow* w) -> std::string {
        if (w == page->TickText()) return "tick";
        for (int i = 0; i < 4; ++i)
            if (w == page->ClearMode(i)) return "clear" + std::to_string(i + 1);
        return w ? wxString(w->GetClassInfo()->GetClassName()).ToStdString() : std::string("none");
    };
    std::vector<std::string> walked{name(wxWindow::FindFocus())};
    wxUIActionSimulator sim;
    for (int key : {WXK_TAB, WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_TAB}) {
        wxWindow* before = wxWindow::FindFocus();
        sim.Char(key);
        // The focus moves only once the key has been processed. A key that moved nothing would put
        // the same name into the list twice and fail the comparison below.
        wxtest::WaitFor([&] { return wxWindow::FindFocus() != before; });
        walked.push_back(name(wxWindow::FindFocus()));
    }
    EXPECT_EQ((std::vector<std::string>{"tick", "clear1", "clear2", "clear3", "clear4", "wxButton"}), walked);
    // The arrows move the selection together with the focus, so the last radio reached is also on.
    EXPECT_TRUE(page->ClearMode(3)->GetValue());
}

TEST(OrderParamPage, EditsSortAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    SetExchangeInstrumentsSource(TwoExchanges);
    {
        // The host has a block of its own so that its page is gone before the source is reset at
        // the end of the test.
        PageHost<J_WeiTuoCanShuDlg> host;
        J_WeiTuoCanShuDlg* page = host.page;
        wxExtListCtrl* list = page->List();
        // The first exchange is selected from the start, so only its three instruments are listed.
        ASSERT_EQ(3, list->GetItemCount());
        EXPECT_EQ("DCE|a2509||||", Row(list, 0));
        // A volume of 3 for a2509; Escape changes nothing; another exchange and back keeps it.
        EndEdit(page, 0, 2, "3");
        EndEdit(page, 1, 3, "x", true);
        EXPECT_EQ("3|||", Item(page->Items(), "a2509"));
        // A cancelled edit must not even create an empty item for the instrument.
        EXPECT_EQ("none", Item(page->Items(), "M2509"));
        SelectEntry(page->ExchangeChoice(), 1);
        wxCommandEvent choose(wxEVT_COMBOBOX, J_WeiTuoCanShuDlg::ID_EXCHANGE);
        // The handler is called directly because selecting an entry in code does not count as the
        // user's choice; the list is refilled only here.
        page->OnExchangeSelected(choose);
        EXPECT_EQ("SHFE|cu2508||||", Row(list, 0));
        SelectEntry(page->ExchangeChoice(), 0);
        page->OnExchangeSelected(choose);
        // The rows were built anew, so the 3 comes from the page's items, which keep edits across
        // a change of exchange.
        EXPECT_EQ("DCE|a2509|3|||", Row(list, 0));
        // Sorting by the id without regard to case: descending then ascending.
        page->SortByColumn(1, false);
        EXPECT_EQ("DCE|m2601||||", Row(list, 0));
        // With case counted, "M2509" would be the last row in descending order; a2509 here shows
        // that case is ignored.
        EXPECT_EQ("DCE|a2509|3|||", Row(list, 2));
        page->SortByColumn(1, true);
        EXPECT_EQ("DCE|a2509|3|||", Row(list, 0));
        // The cancel box sets all three cancel values; the tick count, stepped by its arrows
        // within 0 to 999, is saved.
        page->CancelBox()->SetValue(false);
        page->TickText()->ChangeValue("1000");
        // ChangeValue gets round the arrows and their limits, so the value is held to 999 when it
        // is read.
        EXPECT_EQ(999, page->TickValue());
        page->TickText()->ChangeValue("6");
        wxSpinEvent up(wxEVT_SPIN_UP, page->TickArrows()->GetId());
        // The event names the arrows as its source, as a real click would, and the step from 6 to
        // 7 appears in the text field beside them.
        up.SetEventObject(page->TickArrows());
        page->TickArrows()->GetEventHandler()->ProcessEvent(up);
        EXPECT_EQ("7", page->TickText()->GetValue());
        wxtest::Settle(host.frame);
        wxtest::SaveScreenshot(host.frame, "OrderParamPage");
        Press(page, ID_SAVE_AND_RETURN);
        CfgMgr* cfg = CfgMgr::GetInstance();
        // The first edit reaches the configuration only with this save; until then it was in the
        // page's own items.
        EXPECT_EQ("3|||", Item(*cfg->GetVarietyInfoList(), "a2509"));
        // The tick count is kept in the PositionVolume setting.
        EXPECT_EQ(7, cfg->GetOrderCfg()->PositionVolume.value);
        CancelOrderCfg cancel;
        cfg->GetCancelOrderCfg(&cancel);
        // One cleared box turns off three separate settings, the confirmation and both result
        // dialogs.
        EXPECT_FALSE(cancel.bCancelConfirm.value);
        EXPECT_FALSE(cancel.bCancelFailDlg.value);
        EXPECT_FALSE(cancel.bCancelSuccessDlg.value);
    }
    SetExchangeInstrumentsSource(nullptr);
}

// The clear mode after an order: a stored 1 to 4 turns its radio on and is saved again; any
// other value turns none on, even after one was on, and saving leaves the setting as it is,
// unless the user picked a mode.
TEST(OrderParamPage, ClearModeOutsideOneToFourShowsNoneAndSaveKeepsIt) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    SetExchangeInstrumentsSource(TwoExchanges);
    {
        PageHost<J_WeiTuoCanShuDlg> host;
        J_WeiTuoCanShuDlg* page = host.page;
        OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
        // An unknown value is followed by a known one and the other way round, so a radio left on
        // from the row before would be seen. In the rows with a pick the user's choice wins: 7
        // with radio 2 picked is saved as 3.
        const struct {
            int stored;
            int picked;  // radio the user turns on after loading, -1 none
            int shown;
            int saved;
        } cases[] = {
            {3, -1, 2, 3}, {0, -1, -1, 0}, {1, -1, 0, 1}, {5, -1, -1, 5}, {4, -1, 3, 4},
            {-1, -1, -1, -1}, {2, -1, 1, 2}, {7, 2, -1, 3}, {0, 0, -1, 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.stored) + " picked " + std::to_string(c.picked));
            order->ActionAfterOrder.value = c.stored;
            // Cleared before each row, so that the mark read at the end can only come from this
            // save.
            order->ActionAfterOrder.modified = false;
            page->LoadConfig();
            EXPECT_EQ(c.shown, page->SelectedClearMode());
            // Each radio is looked at by itself, since the selected index alone would not show a
            // second one left on. With shown at -1 no index matches and all four must be off.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(i == c.shown, page->ClearMode(i)->GetValue()) << i;
            // The pick comes after loading, because loading sets the radios itself and would undo
            // it.
            if (c.picked >= 0) page->ClearMode(c.picked)->SetValue(true);
            page->SaveConfig();
            EXPECT_EQ(c.saved, order->ActionAfterOrder.value);
            // Saving marks the setting as modified only if its value really changed: 5 saved as 5
            // stays unmarked, 0 saved as 1 is marked.
            EXPECT_EQ(c.saved != c.stored, order->ActionAfterOrder.modified);
        }
    }
    // The source outlasts a single test, so it is taken back once the page that used it is gone.
    SetExchangeInstrumentsSource(nullptr);
}
