/*
 * Builds the page on which keys are bound to quick orders and keeps its list and the order
 * configuration in step. The constructor creates the controls, binds the handlers, sets up the
 * columns and then loads the stored rows. While the page is open the list cells hold the edited
 * values: selecting a row copies its cells into the choices, and picking a choice writes back to
 * the selected rows. Shortcut keys are claimed and released in the configuration's free-key set
 * during editing, whereas the order records themselves change only in SaveConfig, which turns cell
 * texts back into codes.
 */
#include "terminal/settings/KeyboardOrderSetPanel.h"

#include <algorithm>
#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/KeyFields.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// The position of a text in these arrays is the code kept in the order record, so reordering
// entries changes the meaning of stored orders.
const char* const kDirections[] = {"OLS_BUY", "OLS_SELL"};
const char* const kPrices[] = {"OIP_LASTPRICE", "OIP_BIDPRICE", "OIP_ASKPRICE"};
const char* const kZones[] = {"GLOBAL", "IDT_QUOTETABLE"};

// The list column of each list of choices (the key choice sets column 0).
const int kColumnOf[] = {0, 1, 2, 4, 5};

// N is deduced from the array, so the range check follows its length. A code outside it gives an
// empty text: an Action of 0 is passed as -1 and leaves the cell blank.
template <size_t N>
wxString TextOf(const char* const (&keys)[N], int code) {
    return code >= 0 && code < static_cast<int>(N) ? LangText(keys[code]) : wxString();
}

// The code of the first key whose text equals the cell; the last code when none does.
template <size_t N>
int CodeOf(const char* const (&keys)[N], const wxString& cell) {
    // The loop stops before the last entry because that one is the fallback. With kPrices,
    // "OIP_BIDPRICE" gives 1, while "OIP_ASKPRICE" and an unknown text both give 2.
    for (size_t i = 0; i + 1 < N; ++i)
        if (cell == LangText(keys[i])) return static_cast<int>(i);
    return static_cast<int>(N) - 1;
}

} // namespace

CKeyboardOpenOrderSetPanel::CKeyboardOpenOrderSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    auto text = [this](const char* key, int x, int y) { new wxStaticText(this, wxID_ANY, LangText(key), wxPoint(x, y)); };
    // The blank caption leaves a gap in the frame line, over which the enable checkbox is placed
    // as the visible title.
    new wxStaticBox(this, wxID_ANY, wxString(' ', 24), wxPoint(5, 8), wxSize(475, 300));
    m_enable = new wxCheckBox(this, 0, LangText("ENABLE_KEYBOARD_QUICK_ORDER"), wxPoint(14, 0));
    text("OPERATE_STEP", 15, 24);
    text("PRESS_F1_TO_ENTER_QUOTE", 15, 41);
    text("USE_KC_SELECT_A_CONSTRACT", 15, 58);
    text("USE_THE_KEYS_ORDER", 15, 75);
    m_list = new wxExtListCtrl(this, wxID_ANY, wxPoint(15, 94), wxSize(455, 116), wxLC_REPORT | wxSIMPLE_BORDER);
    text("ACCELERATOR", 15, 220);
    m_choices[CHOICE_KEY] = MakeEntryList(this, wxPoint(62, 216), wxSize(96, 22), wxArrayString());
    text("OLS_DIRECTION", 166, 220);
    m_choices[CHOICE_DIRECTION] = MakeEntryList(this, wxPoint(206, 216), wxSize(70, 22), wxArrayString());
    text("OLS_PRICE", 286, 220);
    m_choices[CHOICE_PRICE] = MakeEntryList(this, wxPoint(326, 216), wxSize(110, 22), wxArrayString());
    text("ACTION", 15, 247);
    m_choices[CHOICE_ACTION] = MakeEntryList(this, wxPoint(62, 243), wxSize(214, 22), wxArrayString());
    text("ACTIONZONE", 286, 247);
    m_choices[CHOICE_ZONE] = MakeEntryList(this, wxPoint(346, 243), wxSize(90, 22), wxArrayString());
    m_sync = new wxCheckBox(this, wxID_ANY, LangText("WTO_AFTER_ORDER_SEND"), wxPoint(15, 276));
    // This box stays hidden and shares its position with m_return. It is still loaded and saved,
    // so the stored flag passes through the page unchanged.
    m_sync->Hide();
    m_return = new wxCheckBox(this, wxID_ANY, LangText("SFTQL_AFTER_ORDER_SEND"), wxPoint(15, 276));
    m_add = new wxButton(this, 1, LangText("ASKNAMEDLG_ADD"), wxPoint(310, 272), wxSize(75, 25));
    m_delete = new wxButton(this, 2, LangText("ASKNAMEDLG_DEL"), wxPoint(395, 272), wxSize(75, 25));
    text("CAUTION_USE_QUICK_ORDER", 5, 314);
    for (wxCheckBox* c : {m_enable, m_sync, m_return}) TakeNaturalHeight(c);
    // The ids run from 3 in ChoiceIndex order, and OnChoiceSelected subtracts 3 to get the index
    // back. Ids 1 and 2 are the add and delete buttons, so both places must change together.
    for (int i = 0; i < CHOICE_COUNT; ++i) {
        m_choices[i]->SetId(3 + i);
        m_choices[i]->Bind(wxEVT_COMBOBOX, &CKeyboardOpenOrderSetPanel::OnChoiceSelected, this);
    }
    m_add->Bind(wxEVT_BUTTON, &CKeyboardOpenOrderSetPanel::OnAdd, this);
    m_delete->Bind(wxEVT_BUTTON, &CKeyboardOpenOrderSetPanel::OnDelete, this);
    m_enable->Bind(wxEVT_CHECKBOX, &CKeyboardOpenOrderSetPanel::OnEnableClicked, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CKeyboardOpenOrderSetPanel::OnListItemSelected, this);
    // The columns have to exist before LoadConfig fills the cells of columns 1 to 5.
    InitColumns();
    LoadConfig();
}

void CKeyboardOpenOrderSetPanel::InitColumns() {
    const char* keys[] = {"ACCELERATOR", "OLS_DIRECTION", "OLS_PRICE", "OVER_PRICE", "ACTION", "ACTIONZONE"};
    const int widths[] = {50, 60, 60, 60, 140, 60};
    for (int i = 0; i < 6; ++i) m_list->InsertColumn(i, LangText(keys[i]), wxLIST_FORMAT_LEFT, widths[i]);
    // Over-price has no choice control below the list; it is edited directly in its cell, which is
    // why kColumnOf skips column 3.
    m_list->SetColumnKind(3, wxEXTLIST_KIND_EDIT);
}

// Switches everything that depends on the feature. m_enable is left out, since otherwise the
// feature could not be turned on again from here.
void CKeyboardOpenOrderSetPanel::EnableControls(bool on) {
    m_list->Enable(on);
    m_add->Enable(on);
    m_delete->Enable(on);
    for (wxOwnerDrawnComboBox* c : m_choices) c->Enable(on);
    m_sync->Enable(on);
    m_return->Enable(on);
}

void CKeyboardOpenOrderSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    OrderCfg* o = cfg->GetOrderCfg();
    m_enable->SetValue(o->bOpenQuotKeyBoardOrder.value);
    // SetValue on a checkbox sends no click event, so OnEnableClicked does not run and the
    // controls must be set here.
    EnableControls(o->bOpenQuotKeyBoardOrder.value);
    m_sync->SetValue(o->bSyncQuotPanel.value);
    m_return->SetValue(o->bReturnQuotTable.value);
    const int n = o->KeyOrderCount();
    for (int i = 0; i < n; ++i) {
        const KeyOrderItem& e = o->KeyOrderData[i];
        // ShortKey is a fixed-size array; strnlen keeps the read inside it even when the key fills
        // it without a terminating zero.
        m_list->InsertItem(i, qm::GbkToWx(std::string(e.ShortKey, strnlen(e.ShortKey, sizeof e.ShortKey))));
        m_list->SetItem(i, 1, LangText(e.BuySell != 0 ? "OLS_SELL" : "OLS_BUY"));
        m_list->SetItem(i, 2, TextOf(kPrices, e.Price));
        m_list->SetItem(i, 3, ValueToString<int>(e.OverPrice));
        // Stored actions count from 1 and 0 means none, so action 1 shows kOrderActionKeys[0].
        // SaveConfig adds the 1 again.
        m_list->SetItem(i, 4, TextOf(kOrderActionKeys, e.Action - 1));
        m_list->SetItem(i, 5, TextOf(kZones, e.ActionArea));
    }
    FillKeyChoice(m_choices[CHOICE_KEY], true);
    for (const char* key : kDirections) m_choices[CHOICE_DIRECTION]->Append(LangText(key));
    for (const char* key : kPrices) m_choices[CHOICE_PRICE]->Append(LangText(key));
    m_choices[CHOICE_ACTION]->Append(wxEmptyString);
    for (const char* key : kOrderActionKeys) m_choices[CHOICE_ACTION]->Append(LangText(key));
    for (const char* key : kZones) m_choices[CHOICE_ZONE]->Append(LangText(key));
    m_choices[CHOICE_KEY]->SetSelection(0);
    m_choices[CHOICE_DIRECTION]->SetSelection(0);
    m_choices[CHOICE_PRICE]->SetSelection(0);
    // Entry 0 is the empty action, so 1 preselects the first real one.
    m_choices[CHOICE_ACTION]->SetSelection(1);
    m_choices[CHOICE_ZONE]->SetSelection(0);
}

void CKeyboardOpenOrderSetPanel::OnListItemSelected(wxExtListEvent& event) {
    event.Skip();
    const long row = event.GetIndex();
    // The match is case-sensitive. A cell text that is not among the entries yields wxNOT_FOUND,
    // which clears that choice. Setting a selection from code sends no combobox event, so the row
    // is not written back.
    for (int i = 0; i < CHOICE_COUNT; ++i)
        m_choices[i]->SetSelection(m_choices[i]->FindString(m_list->GetItemText(row, kColumnOf[i]), true));
}

// Appends a row from the current choices and then tries to give it the chosen key. The row is
// inserted before the key is checked, so a duplicate key leaves it in the list with an empty key
// cell, to be completed through the key choice.
void CKeyboardOpenOrderSetPanel::OnAdd(wxCommandEvent&) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const long n = m_list->GetItemCount();
    // Only one unfinished row is allowed at the end: while the last row has no key, adding again
    // just selects that row alone, ready for a key to be chosen.
    if (n > 0 && m_list->GetItemText(n - 1, 0).empty()) {
        for (long r = 0; r < n; ++r) m_list->SetItemState(r, r == n - 1 ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        return;
    }
    m_list->InsertItem(n, wxEmptyString);
    m_list->SetItem(n, 1, m_choices[CHOICE_DIRECTION]->GetValue());
    m_list->SetItem(n, 2, m_choices[CHOICE_PRICE]->GetValue());
    m_list->SetItem(n, 3, "0");
    m_list->SetItem(n, 4, m_choices[CHOICE_ACTION]->GetValue());
    m_list->SetItem(n, 5, m_choices[CHOICE_ZONE]->GetValue());
    const std::string key = ChoiceKey(m_choices[CHOICE_KEY]);
    if (cfg->IsShortcutKeyFree(key))
        AssignRowKey(m_list, n, 0, key);
    else
        ShowDuplicateKeyMessage();
}

void CKeyboardOpenOrderSetPanel::OnDelete(wxCommandEvent&) { DeleteSelectedKeyRows(m_list, 0); }

// Applies a changed choice to the selected rows. Without a selection the choice merely serves as
// input for the next OnAdd.
void CKeyboardOpenOrderSetPanel::OnChoiceSelected(wxCommandEvent& event) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    const int index = event.GetId() - 3;
    if (!cfg || index < 0 || index >= CHOICE_COUNT) return;
    const long first = FirstSelectedRow(m_list);
    if (first < 0) return;
    if (index == CHOICE_KEY) {
        std::string key;
        if (!FreeChosenKey(m_choices[CHOICE_KEY], key)) return;
        // One key binds one row: with several rows selected the first takes it.
        AssignRowKey(m_list, first, 0, key);
        return;
    }
    const wxString text = m_choices[index]->GetValue();
    // GetNextItem returns -1 after the last selected row, which ends the loop.
    for (long r = first; r >= 0; r = m_list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_list->SetItem(r, kColumnOf[index], text);
}

void CKeyboardOpenOrderSetPanel::OnEnableClicked(wxCommandEvent&) { EnableControls(m_enable->GetValue()); }

// Writes the flags and the rows that have a key, and returns whether anything differed from the
// stored values. Rows without a key are skipped and the rest move up: keys in rows 0 and 2 with
// row 1 empty land in slots 0 and 1.
bool CKeyboardOpenOrderSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    OrderCfg* o = cfg->GetOrderCfg();
    bool changed = StoreIfDifferent(o->bOpenQuotKeyBoardOrder, m_enable->GetValue());
    // StoreIfDifferent stands before the || so that it runs even when changed is already true; the
    // other way round, short-circuiting would skip the store.
    changed = StoreIfDifferent(o->bSyncQuotPanel, m_sync->GetValue()) || changed;
    changed = StoreIfDifferent(o->bReturnQuotTable, m_return->GetValue()) || changed;
    const int old = o->KeyOrderDataNum;
    // The count restarts at 0 and doubles as the index of the next slot to fill; the old value is
    // kept to detect added or removed orders.
    o->KeyOrderDataNum = 0;
    const long rows = std::min<long>(m_list->GetItemCount(), KEY_ORDER_DATA_MAX);
    for (long r = 0; r < rows; ++r) {
        const std::string key = CellKey(m_list, r, 0);
        if (key.empty()) continue;
        KeyOrderItem e;
        // Clearing first leaves no indeterminate bytes in the record that is later copied whole
        // into the configuration.
        std::memset(&e, 0, sizeof e);
        CopyFixedText(e.ShortKey, sizeof e.ShortKey, key.c_str());
        e.BuySell = m_list->GetItemText(r, 1) == LangText("OLS_BUY") ? 0 : 1;
        e.Price = CodeOf(kPrices, m_list->GetItemText(r, 2));
        e.OverPrice = LeadingInt(m_list->GetItemText(r, 3));
        const wxString action = m_list->GetItemText(r, 4);
        // An empty cell must be caught before CodeOf, which would otherwise return the code of the
        // last action for it.
        e.Action = action.empty() ? 0 : CodeOf(kOrderActionKeys, action) + 1;
        e.ActionArea = m_list->GetItemText(r, 5) == LangText("GLOBAL") ? 0 : 1;
        KeyOrderItem& stored = o->KeyOrderData[o->KeyOrderDataNum];
        if (std::strncmp(stored.ShortKey, e.ShortKey, sizeof e.ShortKey) != 0 || stored.BuySell != e.BuySell ||
            stored.Price != e.Price || stored.OverPrice != e.OverPrice || stored.Action != e.Action ||
            stored.ActionArea != e.ActionArea) {
            stored = e;
            changed = true;
        }
        ++o->KeyOrderDataNum;
    }
    // A changed count is a change even if the remaining records match. Going from 5 orders to 3
    // clears slot 3 onwards, so no removed order stays behind the count.
    if (o->KeyOrderDataNum != old) {
        for (int i = o->KeyOrderDataNum; i < KEY_ORDER_DATA_MAX; ++i)
            std::memset(&o->KeyOrderData[i], 0, sizeof o->KeyOrderData[i]);
        changed = true;
    }
    return changed;
}
