// The key-bearing pages of the settings dialog: the general page with its volumes, partner
// keys and button keys, the cancel-order page, the panel page and the keyboard quick orders;
// keys kept unique across the pages of one open dialog.
#include <cstring>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/AdvancedSetPanel.h"
#include "terminal/settings/CancelOrderSetPanel.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/GeneralSetPanel.h"
#include "terminal/settings/KeyFields.h"
#include "terminal/settings/KeyboardOrderSetPanel.h"
#include "terminal/settings/ShowSetPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::ChooseEntry;
using settingstest::Click;
using settingstest::Fixture;
using settingstest::TypeInto;

namespace {

OrderCfg* OrderSettings() { return CfgMgr::GetInstance()->GetOrderCfg(); }

template <typename Page>
Page* Select(Fixture& f, int id) {
    f.Dialog()->SelectPage(id);
    auto* page = dynamic_cast<Page*>(f.Dialog()->GetPage(id));
    EXPECT_TRUE(page) << id;
    if (page) wxtest::Settle(page);
    return page;
}

void Shot(wxWindow* page, const char* name) {
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, name);
}

// Types one character into a one-character field after selecting what it holds.
void TypeChar(wxTextCtrl* field, char c) {
    Click(field);
    wxtest::WaitFor([&] { return wxWindow::FindFocus() == field; });
    field->SelectAll();
    wxUIActionSimulator sim;
    sim.Char(c, c >= 'A' && c <= 'Z' ? wxMOD_SHIFT : wxMOD_NONE);
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

} // namespace

// A key name is compared whole with the stored one, then stored cut to 19 characters.
TEST(KeyFields, SetHotKeyTextComparesWholeAndStoresNineteen) {
    const struct {
        const char* stored;
        const char* text;
        bool changed;
        const char* after;
    } cases[] = {
        {"F9", "F9", false, "F9"},
        {"F9", "F10", true, "F10"},
        {"F9", "", true, ""},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRST", true, "ABCDEFGHIJKLMNOPQRS"},
        {"F9", "NumPad 1 and far more than nineteen", true, "NumPad 1 and far mo"},
    };
    for (const auto& c : cases) {
        CfgText20 setting{};
        CopyFixedText(setting.value, sizeof setting.value, c.stored);
        EXPECT_EQ(c.changed, SetHotKeyText(setting, c.text)) << c.text;
        EXPECT_EQ(c.changed, setting.modified) << c.text;
        EXPECT_STREQ(c.after, setting.value);
    }
}

TEST(GeneralPage, ShippedValuesVolumesAndCursor) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    f.Open();
    auto* page = Select<CGeneralSetPanel>(f, 59);
    ASSERT_TRUE(page);
    const char* volumes[] = {"1", "2", "3", "4", "5", "10", "20", "30", "50"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(volumes[i], page->VolumeField(i)->GetValue()) << i;
    EXPECT_EQ("F9", page->OrderButtonKey().Choice()->GetValue());
    EXPECT_EQ("F10", page->ParkButtonKey().Choice()->GetValue());
    // The two key lists in their row, by their own ids.
    EXPECT_EQ(page->OrderButtonKey().Choice(), page->FindWindow(2));
    EXPECT_EQ(page->ParkButtonKey().Choice(), page->FindWindow(3));
    EXPECT_EQ(wxRect(97, 315, 80, 20), page->OrderButtonKey().Choice()->GetRect());
    EXPECT_EQ(315, page->ParkButtonKey().Choice()->GetPosition().y);
    EXPECT_EQ(wxSize(80, 20), page->ParkButtonKey().Choice()->GetSize());
    EXPECT_EQ(3u, page->MarketPrice()->GetCount());
    EXPECT_EQ("---", page->MarketPrice()->GetString(0));
    EXPECT_FALSE(page->CheckBox(CGeneralSetPanel::CHECK_SIMULATE)->IsShown());
    Shot(page, "SettingsPage_General");
    {
        OrderCfg before;
        std::memcpy(&before, OrderSettings(), sizeof before);
        EXPECT_FALSE(page->SaveConfig()) << "unchanged";
        EXPECT_EQ(0, std::memcmp(&before, OrderSettings(), sizeof before));
    }
    // Volumes read as atoi does; the list is stored whole with one mark.
    TypeInto(page->VolumeField(0), "5x");
    TypeInto(page->VolumeField(1), "");
    TypeInto(page->VolumeField(2), "-1");
    Click(page->CheckBox(CGeneralSetPanel::CHECK_AUTO_OPEN_CLOSE));
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(5, OrderSettings()->Volume.v[0]);
    EXPECT_EQ(0, OrderSettings()->Volume.v[1]);
    EXPECT_EQ(-1, OrderSettings()->Volume.v[2]);
    EXPECT_EQ(50, OrderSettings()->Volume.v[8]);
    EXPECT_TRUE(OrderSettings()->Volume.modified);
    EXPECT_TRUE(OrderSettings()->bAutoOpenClose.value && OrderSettings()->bAutoOpenClose.modified);
    EXPECT_FALSE(OrderSettings()->bOrderConfirm.modified);

    // A stored cursor position of 7 loads as the first button and saves 0 as a change.
    Fixture g;
    OrderSettings()->CursorPosAfterOrder.value = 7;
    g.Open(59);
    auto* again = dynamic_cast<CGeneralSetPanel*>(g.Dialog()->GetPage(59));
    ASSERT_TRUE(again);
    EXPECT_EQ(0, again->CursorPos().Selected());
    EXPECT_TRUE(again->SaveConfig());
    EXPECT_EQ(0, OrderSettings()->CursorPosAfterOrder.value);
}

// Partner rules of the one-character fields (shipped: buy 1, sell 3, open 1, close today 2,
// close 3).
TEST(GeneralPage, OneCharacterPartnerFields) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    using G = CGeneralSetPanel;
    struct Case {
        const char* name;
        int field;
        char typed;
        bool refused;
    } cases[] = {
        {"sell takes the buy key", G::KEY_SELL, '1', true},
        {"sell takes a free character", G::KEY_SELL, '7', false},
        {"open takes the close key", G::KEY_OPEN, '3', true},
        {"open takes the buy key: other group", G::KEY_OPEN, '3' - 2, false},
        {"close today takes the open key", G::KEY_CLOSE_TODAY, '1', true},
        {"upper case differs from lower case", G::KEY_SELL, 'A', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.typed == 'A') OrderSettings()->BuyHotKey.value = 'a';
        f.Open(59);
        auto* page = dynamic_cast<G*>(f.Dialog()->GetPage(59));
        ASSERT_TRUE(page);
        if (c.field == G::KEY_OPEN && !c.refused) page->HotKeyField(G::KEY_OPEN).Field()->ChangeValue("");
        wxTextCtrl* field = page->HotKeyField(c.field).Field();
        const size_t messages = f.Messages().size();
        TypeChar(field, c.typed);
        EXPECT_EQ(messages + (c.refused ? 1 : 0), f.Messages().size());
        if (c.refused) {
            EXPECT_EQ("", field->GetValue());
            EXPECT_EQ(field, wxWindow::FindFocus());
        } else {
            EXPECT_EQ(wxString(c.typed), field->GetValue());
        }
    }
    // An emptied field keeps the stored key; a new character is stored.
    Fixture f;
    f.Open(59);
    auto* page = dynamic_cast<G*>(f.Dialog()->GetPage(59));
    ASSERT_TRUE(page);
    page->HotKeyField(G::KEY_BUY).Field()->ChangeValue("");
    // A pasted character outside ASCII is not a key: the stored one stays.
    page->HotKeyField(G::KEY_OPEN).Field()->ChangeValue(wxString::FromUTF8("\xE4\xB8\xAD"));
    TypeChar(page->HotKeyField(G::KEY_SELL).Field(), '9');
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ('1', OrderSettings()->BuyHotKey.value);
    EXPECT_FALSE(OrderSettings()->BuyHotKey.modified);
    EXPECT_EQ('1', OrderSettings()->OpenOrderHotKey.value);
    EXPECT_FALSE(OrderSettings()->OpenOrderHotKey.modified);
    EXPECT_EQ('9', OrderSettings()->SellHotKey.value);
}

// One open dialog: a key held by one page is refused on another; a released one is taken;
// after Cancel the stored keys are in use again, after OK the new ones.
TEST(KeyPages, KeysUniqueAcrossPages) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Fixture f;
        CfgMgr* cfg = CfgMgr::GetInstance();
        f.Open();
        // The order button cannot take the cancel button's F8: refused, F9 shown again.
        auto* general = Select<CGeneralSetPanel>(f, 59);
        ASSERT_TRUE(general);
        wxOwnerDrawnComboBox* order = general->OrderButtonKey().Choice();
        size_t messages = f.Messages().size();
        ChooseEntry(order, order->FindString("F8"));
        EXPECT_EQ(messages + 1, f.Messages().size());
        EXPECT_EQ(LangText("DUPLICATE_SHORTCUTKEY_PLEASE_CHOOSE_AGAIN"), f.Messages().back());
        EXPECT_EQ("F9", order->GetValue());
        // F6 is free: taken, F9 released.
        ChooseEntry(order, order->FindString("F6"));
        EXPECT_EQ("F6", order->GetValue());
        EXPECT_FALSE(cfg->IsShortcutKeyFree("F6"));
        EXPECT_TRUE(cfg->IsShortcutKeyFree("F9"));
        // The advanced page takes F5; the panel page cannot have it.
        auto* advanced = Select<CAdvancedSetPanel>(f, 64);
        ASSERT_TRUE(advanced);
        ChooseEntry(advanced->KeyChoice(), advanced->KeyChoice()->FindString("F5"));
        Click(advanced->FindWindow(0));
        EXPECT_EQ("F5", advanced->KeyList()->GetItemText(0, 0));
        auto* panels = Select<CShowSetPanel>(f, 56);
        ASSERT_TRUE(panels);
        ASSERT_GT(panels->PanelList()->GetItemCount(), 0);
        panels->PanelList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        messages = f.Messages().size();
        ChooseEntry(panels->KeyChoice(), panels->KeyChoice()->FindString("F5"));
        EXPECT_EQ(messages + 1, f.Messages().size());
        EXPECT_EQ("", panels->PanelList()->GetItemText(0, 1));
        // The cancel page gives F8 up for F11; the keyboard page takes F8.
        auto* cancel = Select<CGeneralCancelOrderSetPanel>(f, 72);
        ASSERT_TRUE(cancel);
        EXPECT_EQ("F8", cancel->CancelKey().Choice()->GetValue());
        EXPECT_EQ("F7", cancel->CancelAllKey().Choice()->GetValue());
        EXPECT_TRUE(cancel->CheckBox(0)->GetValue());
        EXPECT_FALSE(cancel->CheckBox(2)->IsShown());
        ChooseEntry(cancel->CancelKey().Choice(), cancel->CancelKey().Choice()->FindString("F11"));
        EXPECT_TRUE(cfg->IsShortcutKeyFree("F8"));
        auto* keyboard = Select<CKeyboardOpenOrderSetPanel>(f, 62);
        ASSERT_TRUE(keyboard);
        if (!keyboard->EnableBox()->GetValue()) Click(keyboard->EnableBox());
        ChooseEntry(keyboard->Choice(CKeyboardOpenOrderSetPanel::CHOICE_KEY),
                    keyboard->Choice(CKeyboardOpenOrderSetPanel::CHOICE_KEY)->FindString("F8"));
        messages = f.Messages().size();
        Click(keyboard->FindWindow(1));
        EXPECT_EQ(messages, f.Messages().size());
        ASSERT_EQ(1, keyboard->KeyList()->GetItemCount());
        EXPECT_EQ("F8", keyboard->KeyList()->GetItemText(0, 0));
        if (ok)
            f.ClickOk();
        else
            f.ClickCancel();
        f.Close();
        for (const char* key : {"F5", "F6", "F11"}) EXPECT_EQ(!ok, cfg->IsShortcutKeyFree(key)) << key;
        EXPECT_FALSE(cfg->IsShortcutKeyFree("F8")) << "the stored cancel key, or the new keyboard order's";
        EXPECT_EQ(ok, cfg->IsShortcutKeyFree("F9"));
        EXPECT_STREQ(ok ? "F6" : "F9", OrderSettings()->OpenOrderBtnHotKey.value);
        CancelOrderCfg stored;
        cfg->GetCancelOrderCfg(&stored);
        EXPECT_STREQ(ok ? "F11" : "F8", stored.CancelOrderBtnHotKey.value);
        EXPECT_EQ(ok ? std::vector<std::string>{"22-23"} : std::vector<std::string>{}, f.Announced());
    }
}

TEST(CancelPage, SaveOnlyChangesAndHiddenFlagsKept) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CfgMgr* cfg = CfgMgr::GetInstance();
    CancelOrderCfg stored;
    cfg->GetCancelOrderCfg(&stored);
    stored.bOpenModifyOrder.value = true;
    cfg->SetCancelOrderCfg(&stored);
    f.Open(72);
    auto* page = dynamic_cast<CGeneralCancelOrderSetPanel*>(f.Dialog()->GetPage(72));
    ASSERT_TRUE(page);
    Shot(page, "SettingsPage_CancelOrder");
    EXPECT_FALSE(page->SaveConfig());
    // Choosing cancel-all's F7 for the cancel button is refused; a new key and back again both pass.
    wxOwnerDrawnComboBox* key = page->CancelKey().Choice();
    ChooseEntry(key, key->FindString("F7"));
    EXPECT_EQ("F8", key->GetValue());
    ChooseEntry(key, key->FindString("F12"));
    ChooseEntry(key, key->FindString("F8"));
    EXPECT_EQ("F8", key->GetValue());
    Click(page->CheckBox(1));
    EXPECT_TRUE(page->SaveConfig());
    cfg->GetCancelOrderCfg(&stored);
    EXPECT_FALSE(stored.bCancelConfirm.value);
    EXPECT_TRUE(stored.bCancelConfirm.modified);
    EXPECT_TRUE(stored.bOpenModifyOrder.value);
    EXPECT_STREQ("F8", stored.CancelOrderBtnHotKey.value);
}

TEST(PanelPage, KeyAliasFlagsAndFontButton) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    f.Open(56);
    auto* page = dynamic_cast<CShowSetPanel*>(f.Dialog()->GetPage(56));
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->PanelList();
    ASSERT_GT(list->GetItemCount(), 1);
    EXPECT_FALSE(page->SaveConfig()) << "unchanged";
    // Row 1: F3 and an alias typed in place (cut to 31 characters when saved).
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(1, rect));
    settingstest::ClickAt(list->GetMainWindow(), wxPoint(20, rect.y + rect.height / 2));
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->IsSelected(1); }));
    ChooseEntry(page->KeyChoice(), page->KeyChoice()->FindString("F3"));
    EXPECT_EQ("F3", list->GetItemText(1, 1));
    settingstest::ClickAt(list->GetMainWindow(), wxPoint(170 + 100 + 20, rect.y + rect.height / 2));
    ASSERT_TRUE(wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    wxUIActionSimulator sim;
    sim.Text("Quotes0123456789012345678901234567");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return !list->GetItemText(1, 2).empty(); }));
    // Choosing the row's own key again is refused; the empty entry frees it.
    size_t messages = f.Messages().size();
    ChooseEntry(page->KeyChoice(), page->KeyChoice()->FindString("F3"));
    EXPECT_EQ(messages + 1, f.Messages().size());
    Click(page->CheckBox(105));
    Shot(page, "SettingsPage_Panels");
    EXPECT_TRUE(page->SaveConfig());
    const PanelSetItem& item = (*CfgMgr::GetInstance()->GetPanelSetList())[1];
    EXPECT_STREQ("F3", item.ShortKey);
    EXPECT_EQ(31u, strlen(item.AliasName));
    EXPECT_EQ(0, std::strncmp("Quotes0123", item.AliasName, 10));
    EXPECT_TRUE(CfgMgr::GetInstance()->GetMainWindowCfg()->ShowPanelShortKey.value);
    // The font-and-colour button shows page 57.
    Click(page->FindWindow(102));
    ASSERT_TRUE(wxtest::WaitFor([&] { return f.Dialog()->ShownPage() == f.Dialog()->GetPage(57); }));
}

TEST(PanelPage, AliasCutBeforeADoubleByteCharacterThatWouldNotFit) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    f.Open(56);
    auto* page = dynamic_cast<CShowSetPanel*>(f.Dialog()->GetPage(56));
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->PanelList();
    ASSERT_GT(list->GetItemCount(), 1);
    // 30 bytes and a character of two: the field keeps 31, so the character goes whole.
    list->SetItem(0, 2, wxString::FromUTF8(std::string(30, 'a') + "\xE9\x93\x9C"));
    list->SetItem(1, 2, wxString::FromUTF8(std::string(29, 'b') + "\xE9\x93\x9C"));
    EXPECT_TRUE(page->SaveConfig());
    const std::vector<PanelSetItem>& items = *CfgMgr::GetInstance()->GetPanelSetList();
    EXPECT_EQ(std::string(30, 'a'), items[0].AliasName);
    EXPECT_EQ(std::string(29, 'b') + "\xCD\xAD", items[1].AliasName);
}

TEST(KeyboardPage, RowsChoicesAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    using K = CKeyboardOpenOrderSetPanel;
    Fixture f;
    OrderSettings()->bOpenQuotKeyBoardOrder.value = false;
    f.Open(62);
    auto* page = dynamic_cast<K*>(f.Dialog()->GetPage(62));
    ASSERT_TRUE(page);
    // Switched off: all but the switch disabled; ticking enables them.
    EXPECT_FALSE(page->KeyList()->IsEnabled());
    EXPECT_FALSE(page->FindWindow(1)->IsEnabled());
    Click(page->EnableBox());
    EXPECT_TRUE(page->KeyList()->IsEnabled());
    // F2, buy, bid price, over-price 2.
    ChooseEntry(page->Choice(K::CHOICE_KEY), page->Choice(K::CHOICE_KEY)->FindString("F2"));
    ChooseEntry(page->Choice(K::CHOICE_PRICE), 1);
    Click(page->FindWindow(1));
    ASSERT_EQ(1, page->KeyList()->GetItemCount());
    page->KeyList()->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                  wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    wxRect rect;
    ASSERT_TRUE(page->KeyList()->GetItemRect(0, rect));
    settingstest::ClickAt(page->KeyList()->GetMainWindow(), wxPoint(50 + 60 + 60 + 20, rect.y + rect.height / 2));
    ASSERT_TRUE(wxtest::WaitFor([&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("2");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->KeyList()->GetItemText(0, 3) == "2"; }));
    // Add twice with the empty key (no row selected, so no row loses its key): one keyless row.
    page->KeyList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    ChooseEntry(page->Choice(K::CHOICE_KEY), 0);
    Click(page->FindWindow(1));
    Click(page->FindWindow(1));
    EXPECT_EQ(2, page->KeyList()->GetItemCount());
    Shot(page, "SettingsPage_Keyboard");
    EXPECT_TRUE(page->SaveConfig());
    OrderCfg* o = OrderSettings();
    ASSERT_EQ(1, o->KeyOrderDataNum) << "the keyless row is not stored";
    const KeyOrderItem& e = o->KeyOrderData[0];
    EXPECT_STREQ("F2", e.ShortKey);
    EXPECT_EQ(0, e.BuySell);
    EXPECT_EQ(1, e.Price);
    EXPECT_EQ(2, e.OverPrice);
    EXPECT_EQ(1, e.Action);
    EXPECT_EQ(0, e.ActionArea);
    EXPECT_TRUE(o->bOpenQuotKeyBoardOrder.value);
    EXPECT_FALSE(page->SaveConfig()) << "saved again unchanged";
}

TEST(KeyboardPage, SaveRules) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    using K = CKeyboardOpenOrderSetPanel;
    Fixture f;
    // Stored: F3 with over-price 0 and price code 3, then F4.
    OrderCfg* o = OrderSettings();
    o->bOpenQuotKeyBoardOrder.value = true;
    o->KeyOrderDataNum = 2;
    std::strcpy(o->KeyOrderData[0].ShortKey, "F3");
    o->KeyOrderData[0].Price = 3;
    o->KeyOrderData[0].Action = 12;
    std::strcpy(o->KeyOrderData[1].ShortKey, "F4");
    o->KeyOrderData[1].BuySell = 1;
    o->KeyOrderData[1].Action = 2;
    f.Open(62);
    auto* page = dynamic_cast<K*>(f.Dialog()->GetPage(62));
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->KeyList();
    ASSERT_EQ(2, list->GetItemCount());
    EXPECT_EQ("", list->GetItemText(0, 3)) << "over-price 0 shows empty";
    EXPECT_EQ("", list->GetItemText(0, 2)) << "price code 3 shows empty";
    EXPECT_EQ("", list->GetItemText(0, 4)) << "action 12 shows empty";
    EXPECT_EQ(LangText("OLS_SELL"), list->GetItemText(1, 1));
    // Saved as the Part says: price 3 becomes 2, action 12 becomes 0 (empty cell).
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(2, o->KeyOrderData[0].Price);
    EXPECT_EQ(0, o->KeyOrderData[0].Action);
    EXPECT_EQ(0, o->KeyOrderData[0].OverPrice);
    EXPECT_FALSE(page->SaveConfig());
    // Unknown texts are stored as the last choice; a keyless first row lets the next move up.
    list->SetItem(1, 2, "??");
    list->SetItem(1, 4, "??");
    list->SetItem(1, 5, "??");
    list->SetItem(0, 0, "");
    EXPECT_TRUE(page->SaveConfig());
    ASSERT_EQ(1, o->KeyOrderDataNum);
    EXPECT_STREQ("F4", o->KeyOrderData[0].ShortKey);
    EXPECT_EQ(2, o->KeyOrderData[0].Price);
    EXPECT_EQ(9, o->KeyOrderData[0].Action);
    EXPECT_EQ(1, o->KeyOrderData[0].ActionArea);
    EXPECT_STREQ("", o->KeyOrderData[1].ShortKey) << "the tail is zeroed";
    // Only the first 100 rows count: with the keyless row 0 and 101 keyed rows, 99 are stored.
    for (int i = 0; i < 101; ++i) {
        const long r = list->GetItemCount();
        list->InsertItem(r, wxString::Format("K%d", i));
    }
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(99, o->KeyOrderDataNum);
    list->DeleteItem(0);
    EXPECT_TRUE(page->SaveConfig());
    EXPECT_EQ(100, o->KeyOrderDataNum);
}

// A click on the over-price cell of the selected row and a move to the direction cell before the
// editor opens: the editor still opens over the over-price cell, and what is typed there is saved
// as the over-price, never as the direction.
TEST(KeyboardPage, EditorOpensOverTheClickedCellAfterAMove) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    OrderCfg* o = OrderSettings();
    o->bOpenQuotKeyBoardOrder.value = true;
    o->KeyOrderDataNum = 1;
    std::strcpy(o->KeyOrderData[0].ShortKey, "F5");
    o->KeyOrderData[0].OverPrice = 1;
    o->KeyOrderData[0].Action = 1;
    f.Open(62);
    auto* page = dynamic_cast<CKeyboardOpenOrderSetPanel*>(f.Dialog()->GetPage(62));
    ASSERT_TRUE(page);
    wxtest::Settle(page);
    wxExtListCtrl* list = page->KeyList();
    wxExtListMainWindow* main = list->GetMainWindow();
    long row = -1;
    for (long r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemText(r, 0) == "F5") row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ("1", list->GetItemText(row, 3));
    const auto cellAt = [&](int col) { return main->CalcScrolledPosition(main->GetCellRect(row, col).GetPosition()); };
    const auto centre = [&](int col) {
        const wxRect cell = main->GetCellRect(row, col);
        return cellAt(col) + wxPoint(cell.width / 2, cell.height / 2);
    };
    // The row is selected and current first, then its over-price cell is clicked.
    settingstest::ClickAt(main, centre(0));
    const long both = wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED;
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemState(row, both) == both; }));
    ASSERT_TRUE(wxtest::MovePointerTo(main->ClientToScreen(centre(3))));
    ASSERT_TRUE(wxtest::ClickThenMove(main->ClientToScreen(centre(1))));
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxGetMousePosition() == main->ClientToScreen(centre(1)); }));
    wxTextCtrl* editor = nullptr;
    ASSERT_TRUE(wxtest::WaitFor([&] {
        editor = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
        return editor && editor->GetParent() == main;
    }));
    EXPECT_EQ(cellAt(3).x, editor->GetPosition().x) << "the editor covers the clicked cell";
    EXPECT_EQ("1", editor->GetValue());
    Shot(page, "SettingsPage_KeyboardEditAfterMove");
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("3");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return main->m_editor == nullptr; }));
    EXPECT_EQ("3", list->GetItemText(row, 3));
    EXPECT_EQ(LangText("OLS_BUY"), list->GetItemText(row, 1));
    EXPECT_TRUE(page->SaveConfig());
    ASSERT_EQ(1, o->KeyOrderDataNum);
    EXPECT_EQ(0, o->KeyOrderData[0].BuySell) << "still a buy";
    EXPECT_EQ(3, o->KeyOrderData[0].OverPrice);
}
