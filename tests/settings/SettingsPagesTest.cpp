// The order pages of the settings dialog with the shipped settings: what they show, what keys
// and clicks change, and what their save stores ("store only when different").
#include <cstring>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/AdvancedSetPanel.h"
#include "terminal/settings/AutoOpenCloseSetPanel.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/MouseOpenOrderSetPanel.h"
#include "terminal/settings/PromptSetPanel.h"
#include "terminal/settings/RiskManagerSetPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::Click;
using settingstest::Fixture;
using settingstest::TypeInto;

namespace {

// Keeps a byte copy of a record beside a pointer to the live one. The comparison covers the whole
// record, including the modified flags, so a save that writes an equal value but sets a flag is
// noticed. The type must be plain data that can be copied bytewise, and the live record must stay
// in place while the snapshot is used.
template <typename T>
struct Snapshot {
    explicit Snapshot(const T* rec) : rec(rec) { std::memcpy(&copy, rec, sizeof(T)); }
    bool Same() const { return std::memcmp(&copy, rec, sizeof(T)) == 0; }
    const T* rec;
    T copy;
};

// Gives the live record, not a copy: tests write stored values through it before a page opens and
// read the results from it after a save.
OrderCfg* Order() { return CfgMgr::GetInstance()->GetOrderCfg(); }

// Opens the dialog at the page and checks its type. A failure is recorded here but null is still
// returned, so callers assert on the result before using it. The page belongs to the dialog and is
// gone after the fixture's next Open or Close.
template <typename Page>
Page* OpenPage(Fixture& f, int id) {
    CConfigAppDlg* dlg = f.Open(id);
    auto* page = dynamic_cast<Page*>(dlg->GetPage(id));
    EXPECT_TRUE(page);
    if (page) wxtest::Settle(page);
    return page;
}

} // namespace

// One continuous session on the page: each step starts from the rows, selection and taken keys
// left by the one before, so steps cannot be reordered or removed alone.
TEST(AdvancedPage, RowsKeysAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CfgMgr* cfg = CfgMgr::GetInstance();
    auto* page = OpenPage<CAdvancedSetPanel>(f, 64);
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->KeyList();
    wxOwnerDrawnComboBox* keys = page->KeyChoice();
    // The first entry is the empty one; choosing it later takes the key away from a row.
    EXPECT_EQ("", keys->GetString(0));
    EXPECT_EQ(0, list->GetItemCount());
    {
        Snapshot<OrderCfg> before(Order());
        EXPECT_FALSE(page->SaveConfig()) << "unchanged";
        EXPECT_TRUE(before.Same());
    }
    // The buttons are found by window id: 0 adds a row, 1 deletes the selected one.
    wxWindow* add = page->FindWindow(0);
    wxWindow* del = page->FindWindow(1);
    // Add with an empty choice: a keyless row with multiple 1; a second add only selects it.
    Click(add);
    ASSERT_EQ(1, list->GetItemCount());
    EXPECT_EQ("", list->GetItemText(0, 0));
    EXPECT_EQ("1", list->GetItemText(0, 1));
    Click(add);
    EXPECT_EQ(1, list->GetItemCount());
    // F5 for the selected row.
    settingstest::ChooseEntry(keys, keys->FindString("F5"));
    EXPECT_EQ("F5", list->GetItemText(0, 0));
    EXPECT_FALSE(cfg->IsShortcutKeyFree("F5"));
    // The multiple typed in the in-place editor: 3.
    wxRect cell;
    ASSERT_TRUE(list->GetItemRect(0, cell));
    // A point ten pixels past the first column's width lies in the second column, which holds the
    // multiple.
    const int col0 = list->GetColumnWidth(0);
    settingstest::ClickAt(list->GetMainWindow(), wxPoint(col0 + 10, cell.y + cell.height / 2));
    // The in-place editor is recognised by a text control having the focus. Keys sent before that
    // would go to another window.
    ASSERT_TRUE(wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    wxUIActionSimulator sim;
    // Selects the old text first, so that 3 replaces the 1 instead of being added to it.
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("3");
    // Return commits the edit; the cell text changes only after the event has been handled, hence
    // the wait.
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemText(0, 1) == "3"; }));
    // The empty entry frees the row's key; F6 takes its place.
    settingstest::ChooseEntry(keys, 0);
    EXPECT_EQ("", list->GetItemText(0, 0));
    // Giving up a key frees it at once, without a save, so another row can take it in the same
    // session.
    EXPECT_TRUE(cfg->IsShortcutKeyFree("F5"));
    settingstest::ChooseEntry(keys, keys->FindString("F6"));
    EXPECT_EQ("F6", list->GetItemText(0, 0));
    // Add while the choice shows the taken F6: a keyless second row, selected.
    Click(add);
    ASSERT_EQ(2, list->GetItemCount());
    EXPECT_EQ("", list->GetItemText(1, 0));
    EXPECT_TRUE(list->IsSelected(1));
    // F6 again is refused with the message and the choice snaps back; F5 is taken.
    const size_t messages = f.Messages().size();
    settingstest::ChooseEntry(keys, keys->FindString("F6"));
    ASSERT_EQ(messages + 1, f.Messages().size());
    EXPECT_EQ(LangText("DUPLICATE_SHORTCUTKEY_PLEASE_CHOOSE_AGAIN"), f.Messages().back());
    // The choice returns to the key of the selected row, here the empty one, so it does not show a
    // key the row does not have.
    EXPECT_EQ("", keys->GetValue());
    EXPECT_EQ("", list->GetItemText(1, 0));
    settingstest::ChooseEntry(keys, keys->FindString("F5"));
    EXPECT_EQ("F5", list->GetItemText(1, 0));
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, "SettingsPage_Advanced");
    // Delete frees the key of the removed row.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(del);
    ASSERT_EQ(1, list->GetItemCount());
    EXPECT_TRUE(cfg->IsShortcutKeyFree("F5"));
    // One row is left, F6 with multiple 3, against none stored, so this save reports a change.
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(1, Order()->OrderMultiDataNum);
    EXPECT_STREQ("F6", Order()->OrderMultiData[0].ShortKey);
    EXPECT_EQ(3, Order()->OrderMultiData[0].Volume);
    // The first save stored what the list shows, so comparing again finds no difference.
    EXPECT_FALSE(page->SaveConfig()) << "saved again unchanged";
}

// Covers how list texts become stored fields. A multiple is read from its leading digits: 3ab
// gives 3, while x3 has none at the front and gives 0. A row without a key is stored all the same.
TEST(AdvancedPage, SaveRules) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        int count;
        const char* key0;
        int volume0;
    } cases[] = {
        {"multiple with letters", {{"F5", "3ab"}}, 1, "F5", 3},
        {"multiple of letters", {{"F5", "x3"}}, 1, "F5", 0},
        {"keyless row", {{"", "2"}}, 1, "", 2},
        {"long key cut to 31", {{std::string(40, 'K'), "1"}}, 1, "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto* page = OpenPage<CAdvancedSetPanel>(f, 64);
        ASSERT_TRUE(page);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // Rows go straight into the list, past the key choice and its checks. That way texts
            // the choice might not offer, such as forty letters K, reach the save.
            page->KeyList()->InsertItem(i, wxString::FromUTF8(c.rows[i].first));
            page->KeyList()->SetItem(i, 1, wxString::FromUTF8(c.rows[i].second));
        }
        EXPECT_TRUE(page->SaveConfig());
        EXPECT_EQ(c.count, Order()->OrderMultiDataNum);
        EXPECT_STREQ(c.key0, Order()->OrderMultiData[0].ShortKey);
        EXPECT_EQ(c.volume0, Order()->OrderMultiData[0].Volume);
    }
    // 101 rows: 100 saved; then a shorter table zeroes the tail.
    Fixture f;
    auto* page = OpenPage<CAdvancedSetPanel>(f, 64);
    ASSERT_TRUE(page);
    for (int i = 0; i < 101; ++i) {
        page->KeyList()->InsertItem(i, wxString::Format("K%d", i));
        // Row i holds the multiple i + 1, so the last row that fits, index 99, must be stored with
        // 100, and the row with 101 is dropped.
        page->KeyList()->SetItem(i, 1, wxString::Format("%d", i + 1));
    }
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(100, Order()->OrderMultiDataNum);
    EXPECT_EQ(100, Order()->OrderMultiData[99].Volume);
    // Removing index 2 repeatedly shifts the rest up: 101 rows less 99 leaves the first two.
    for (int i = 0; i < 99; ++i) page->KeyList()->DeleteItem(2);
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(2, Order()->OrderMultiDataNum);
    // The entries beyond the new count must be cleared as well, or old keys and multiples would
    // remain in the stored array.
    EXPECT_EQ(0, Order()->OrderMultiData[2].Volume);
    EXPECT_STREQ("", Order()->OrderMultiData[99].ShortKey);
}

// Stored values count from 1 and buttons from 0: stored 2 lights button 1, and clicking button 2
// stores 3. With no button lit, the save stores -1, so a stored 7 is changed to -1 while a stored
// -1 compares equal and stays untouched.
TEST(AutoOpenClosePage, LoadClickSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        int stored;
        int shown;   // button on, -1 none
        int click;   // button clicked, -1 none
        bool changed;
        int saved;
    } cases[] = {
        {"stored 2 unchanged", 2, 1, -1, false, 2},
        {"1 to 3", 1, 0, 2, true, 3},
        {"out of range shows none, saves -1", 7, -1, -1, true, -1},
        {"-1 stays", -1, -1, -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Set after the fixture has loaded the configuration and before the page opens, because
        // the page takes its state from the record when it is made.
        Order()->ProcessPositionType.value = c.stored;
        auto* page = OpenPage<CAutoOpenCloseSetPanel>(f, 60);
        ASSERT_TRUE(page);
        EXPECT_EQ(c.shown, page->Choice().Selected());
        if (c.click >= 0) Click(page->Choice().Button(c.click));
        // Taken after the click, so the comparison shows what the save itself writes.
        Snapshot<OrderCfg> before(Order());
        EXPECT_EQ(c.changed, page->SaveConfig());
        EXPECT_EQ(c.saved, Order()->ProcessPositionType.value);
        // The modified flag has to follow the result of the save: set when a different value was
        // stored, and left clear otherwise.
        EXPECT_EQ(c.changed, Order()->ProcessPositionType.modified);
        if (!c.changed) { EXPECT_TRUE(before.Same()); }
        if (c.click == 2) {
            wxtest::Settle(page);
            wxtest::SaveScreenshot(page, "SettingsPage_AutoOpenClose");
        }
    }
    // The default-volume button shows the per-product page; this page keeps its state.
    Fixture f;
    auto* page = OpenPage<CAutoOpenCloseSetPanel>(f, 60);
    ASSERT_TRUE(page);
    Click(page->Choice().Button(1));
    // Window id 0 on this page is the default-volume button.
    Click(page->FindWindow(0));
    ASSERT_TRUE(wxtest::WaitFor([&] { return f.Dialog()->ShownPage() == f.Dialog()->GetPage(53); }));
    // The jump must also move the tree's selection, or tree and shown page would disagree.
    EXPECT_EQ(f.Dialog()->GetItem(53), f.Dialog()->GetTree()->GetSelection());
    // The page was hidden with an unsaved choice. Since it is kept and not made anew, button 1 is
    // still lit.
    EXPECT_EQ(1, page->Choice().Selected());
}

// Numbers are read from the front of the text: 12abc gives 12, while abc and an empty field give
// 0. A negative price difference is kept, and a number too long for the field ends at 2147483647,
// the largest 32-bit signed value.
TEST(RiskPage, FieldsActionsAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        const char* name;
        int storedAction;
        std::string volume, price;  // typed; "=" keeps the field
        int click;                  // action button clicked, -1 none
        bool changed;
        int volumeLimit, differPrice, action;
    } cases[] = {
        {"unchanged", 1, "=", "=", -1, false, 0, 0, 1},
        {"limit 50", 1, "50", "=", -1, true, 50, 0, 1},
        {"digits then letters, empty", 1, "12abc", "", -1, true, 12, 0, 1},
        {"letters, negative", 1, "abc", "-3", 3, true, 0, -3, 4},
        {"over-long number held at the end", 1, "99999999999999999999", "=", -1, true, 2147483647, 0, 1},
        {"stored action 9 shows none, saves 4", 9, "=", "=", -1, true, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Actions are stored from 1 to 4 for buttons 0 to 3. A stored 9 matches no button, and
        // saving with none lit stores 4, which differs from the open/close page, where it stores
        // -1.
        Order()->ActionAfterOrder.value = c.storedAction;
        auto* page = OpenPage<CRiskManagerSetPanel>(f, 73);
        ASSERT_TRUE(page);
        EXPECT_EQ("0", page->VolumeField()->GetValue());
        EXPECT_EQ(c.storedAction == 9 ? -1 : c.storedAction - 1, page->Action().Selected());
        // An equals sign skips typing; an empty string is typed and clears the field, which is a
        // case of its own.
        if (c.volume != "=") TypeInto(page->VolumeField(), c.volume);
        if (c.price != "=") TypeInto(page->PriceField(), c.price);
        if (c.click >= 0) Click(page->Action().Button(c.click));
        Snapshot<OrderCfg> before(Order());
        EXPECT_EQ(c.changed, page->SaveConfig());
        // The whole record is compared, so an unchanged save must not touch settings of other
        // pages either.
        if (!c.changed) { EXPECT_TRUE(before.Same()); }
        EXPECT_EQ(c.volumeLimit, Order()->VolumeLimit.value);
        EXPECT_EQ(c.differPrice, Order()->DifferPrice.value);
        EXPECT_EQ(c.action, Order()->ActionAfterOrder.value);
        if (c.volume == "50") {
            wxtest::Settle(page);
            wxtest::SaveScreenshot(page, "SettingsPage_Risk");
        }
    }
}

TEST(MousePage, DefaultsKeysClicksAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    {
        Fixture f;
        auto* page = OpenPage<CMouseOpenOrderSetPanel>(f, 63);
        ASSERT_TRUE(page);
        // Expected selection of each of the four action lists with the shipped settings, by list
        // index.
        const int shown[] = {3, 1, 3, 1};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shown[i], page->ActionList(i)->GetSelection()) << i;
        EXPECT_EQ(0, page->Direction().Selected());
        EXPECT_FALSE(page->CtrlReverse()->GetValue());
        EXPECT_EQ("0", page->TicksField()->GetValue());
        wxtest::Settle(page);
        wxtest::SaveScreenshot(page, "SettingsPage_Mouse");
        // Opening the page and saving at once must change nothing, which shows that loading and
        // saving agree on each of the shipped values.
        Snapshot<OrderCfg> before(Order());
        EXPECT_FALSE(page->SaveConfig());
        EXPECT_TRUE(before.Same());
        // Keys in the lists, clicks on the buttons, typed ticks.
        settingstest::ChooseEntry(page->ActionList(0), 0);
        // The list index is the stored value: entry 0 is saved as 0 and entry 9 as 9.
        settingstest::ChooseEntry(page->ActionList(3), 9);
        Click(page->Direction().Button(1));
        Click(page->CtrlReverse());
        Click(page->AlwaysOpen());
        // The leading space is skipped and reading stops at the first letter, so 3 is stored.
        TypeInto(page->TicksField(), " 3ab");
        EXPECT_TRUE(page->SaveConfig());
        OrderCfg* o = Order();
        EXPECT_EQ(0, o->ClickQuotTableAction.value);
        EXPECT_EQ(9, o->DoubleClickPositionAction.value);
        EXPECT_EQ(1, o->MouseFastOrderDirection.value);
        EXPECT_TRUE(o->bCtrlReverse.value && o->bCtrlReverse.modified);
        EXPECT_TRUE(o->bAlwaysOpen.value);
        EXPECT_EQ(3, o->PositionVolume.value);
        // This action was not touched, so its flag stays clear although the same save stored
        // others: the comparison is made per setting, not per page.
        EXPECT_FALSE(o->DoubleClickQuotTableAction.modified);
    }
    struct Case {
        const char* name;
        int storedAction, storedDirection;
        bool changed;
        int savedAction, savedDirection;
    } cases[] = {
        {"action -1 saves 10", -1, 0, true, 10, 0},
        {"action 12 saves 10", 12, 0, true, 10, 0},
        {"direction 5 shows NORMAL, saves 1", 3, 5, true, 3, 1},
        {"action 10 stays", 10, 1, false, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The list has entries for 0 to 9. A value outside selects none, and saving with no
        // selection stores 10. So -1 and 12 both become 10, while a stored 10 comes back as itself
        // and counts as unchanged.
        Order()->ClickQuotTableAction.value = c.storedAction;
        Order()->MouseFastOrderDirection.value = c.storedDirection;
        auto* page = OpenPage<CMouseOpenOrderSetPanel>(f, 63);
        ASSERT_TRUE(page);
        if (c.storedAction < 0 || c.storedAction > 9) { EXPECT_EQ(wxNOT_FOUND, page->ActionList(0)->GetSelection()); }
        // Any stored direction other than 0 lights button 1, which is saved as 1; a stored 5
        // therefore becomes 1 even if the user does nothing.
        EXPECT_EQ(c.storedDirection == 0 ? 0 : 1, page->Direction().Selected());
        EXPECT_EQ(c.changed, page->SaveConfig());
        EXPECT_EQ(c.savedAction, Order()->ClickQuotTableAction.value);
        EXPECT_EQ(c.savedDirection, Order()->MouseFastOrderDirection.value);
    }
}

TEST(PromptPage, DefaultsKeysAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CfgMgr* cfg = CfgMgr::GetInstance();
    auto* page = OpenPage<CPromptSetPanel>(f, 74);
    ASSERT_TRUE(page);
    // The shipped values: every pop-up on; beeps for trades and the condition-order rows.
    const int sounds[] = {0, 0, 1, 0, 0, 1, 1, 1, 0};
    // The trading-time row ends the loop and has a sound but no pop-up check. The array needs one
    // value for each row up to and including it.
    for (int row = 0; row <= CPromptSetPanel::ROW_TRADE_TIME; ++row) {
        EXPECT_EQ(sounds[row], page->Sound(row)->GetSelection()) << row;
        if (row != CPromptSetPanel::ROW_TRADE_TIME) { EXPECT_TRUE(page->PopUp(row)->GetValue()) << row; }
    }
    // Checked outside the loop, which looks only at rows that have a sound list.
    EXPECT_TRUE(page->PopUp(CPromptSetPanel::ROW_DELETE_INSTRUMENT)->GetValue());
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, "SettingsPage_Prompt");
    {
        Snapshot<OrderCfg> order(cfg->GetOrderCfg());
        Snapshot<SystemParamCfg> sys(cfg->GetSystemParamCfg());
        Snapshot<MainWindowCfg> mw(cfg->GetMainWindowCfg());
        CancelOrderCfg cancelBefore;
        // This configuration is copied into the caller's struct, not reached through a live
        // pointer, so it is fetched before and after the save and the two copies are compared.
        cfg->GetCancelOrderCfg(&cancelBefore);
        // The result cannot tell whether something changed on this page, so the records themselves
        // are compared.
        EXPECT_TRUE(page->SaveConfig()) << "the page always answers true";
        EXPECT_TRUE(order.Same());
        EXPECT_TRUE(sys.Same());
        EXPECT_TRUE(mw.Same());
        CancelOrderCfg cancelAfter;
        cfg->GetCancelOrderCfg(&cancelAfter);
        EXPECT_EQ(0, std::memcmp(&cancelBefore, &cancelAfter, sizeof cancelAfter));
    }
    // A beep for a failed cancellation, none at trading times, no question before deleting.
    settingstest::ChooseEntry(page->Sound(CPromptSetPanel::ROW_CANCEL_FAIL), 1);
    settingstest::ChooseEntry(page->Sound(CPromptSetPanel::ROW_TRADE_TIME), 1);
    // A click toggles the box. Both boxes clicked here were on, so they end up off.
    Click(page->PopUp(CPromptSetPanel::ROW_DELETE_INSTRUMENT));
    Click(page->PopUp(CPromptSetPanel::ROW_ORDER_OK));
    EXPECT_TRUE(page->SaveConfig());
    // Fetched anew, because a copy taken earlier would not show what the save stored.
    CancelOrderCfg cancel;
    cfg->GetCancelOrderCfg(&cancel);
    EXPECT_TRUE(cancel.bCancelFailSound.value && cancel.bCancelFailSound.modified);
    // Sound and pop-up of one row are separate settings; changing the sound must leave the other
    // one's flag clear.
    EXPECT_FALSE(cancel.bCancelFailDlg.modified);
    EXPECT_EQ(1, cfg->GetSystemParamCfg()->TradeTimeSoundPrompt.value);
    EXPECT_FALSE(cfg->GetMainWindowCfg()->DelInstrumentWarning.value);
    EXPECT_TRUE(cfg->GetMainWindowCfg()->DelInstrumentWarning.modified);
    EXPECT_FALSE(cfg->GetOrderCfg()->bOrderSuccessDlg.value);
    // The reverse case: only the pop-up of this row was switched off, so its sound stays
    // unmodified.
    EXPECT_FALSE(cfg->GetOrderCfg()->bOrderSuccessSound.modified);
}

// The value 2 lies outside the list, so nothing is selected. The selection is then saved as it is,
// and wxNOT_FOUND is -1, so an untouched page still replaces the stored 2 by -1 and marks it
// modified.
TEST(PromptPage, TradeTimeOutOfRangeSavesMinusOne) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CfgMgr::GetInstance()->GetSystemParamCfg()->TradeTimeSoundPrompt.value = 2;
    auto* page = OpenPage<CPromptSetPanel>(f, 74);
    ASSERT_TRUE(page);
    EXPECT_EQ(wxNOT_FOUND, page->Sound(CPromptSetPanel::ROW_TRADE_TIME)->GetSelection());
    page->SaveConfig();
    EXPECT_EQ(-1, CfgMgr::GetInstance()->GetSystemParamCfg()->TradeTimeSoundPrompt.value);
    EXPECT_TRUE(CfgMgr::GetInstance()->GetSystemParamCfg()->TradeTimeSoundPrompt.modified);
}
