/*
 * Builds the order-entry options at fixed pixel positions and carries their values between the
 * controls and the order record of CfgMgr. The constructor creates the controls and then calls
 * LoadConfig, which fills them, so the controls must exist before that call. Edits stay in the
 * controls until SaveConfig compares them with the record and stores what differs. The order and
 * park button keys are the exception: choosing one reserves it in CfgMgr at once, and only its
 * text waits for SaveConfig.
 */
#include "terminal/settings/GeneralSetPanel.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"

namespace {

// The setting of each check box.
CfgBool OrderCfg::* const kCheckSettings[CGeneralSetPanel::CHECK_COUNT] = {
    &OrderCfg::bMouseInputInstrumentId, &OrderCfg::bInputAbbreviation, &OrderCfg::bOrderConfirm,
    &OrderCfg::bAutoOpenClose,          &OrderCfg::bReTrack,           &OrderCfg::bSimulate,
    &OrderCfg::bMouseInputPrice,        &OrderCfg::bMouseInputVolume};

// Indexed by HotKey, so the entries must keep the order of that enum. Two swapped entries would
// load and save one key under the setting of another.
CfgChar OrderCfg::* const kHotKeySettings[CGeneralSetPanel::KEY_COUNT] = {
    &OrderCfg::BuyHotKey, &OrderCfg::SellHotKey, &OrderCfg::OpenOrderHotKey, &OrderCfg::CloseTodayVolumnHotKey,
    &OrderCfg::CloseOrderHotKey};

} // namespace

// Compares all nine values before writing, so an equal list leaves the modified flag as it was. A
// single different value, say 5 instead of 3 in the last place, rewrites the whole list.
bool SetVolumeList(CfgVolumes& volumes, const int32_t (&values)[9]) {
    bool differs = false;
    for (int i = 0; i < 9; ++i) differs = differs || volumes.v[i] != values[i];
    if (!differs) return false;
    for (int i = 0; i < 9; ++i) volumes.v[i] = values[i];
    volumes.modified = true;
    return true;
}

CGeneralSetPanel::CGeneralSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    // The static boxes and labels are not kept in members: each is a child of the panel, and
    // wxWidgets destroys children with their parent.
    auto box = [this](const char* key, int x, int y, int w, int h) {
        new wxStaticBox(this, wxID_ANY, LangText(key), wxPoint(x, y), wxSize(w, h));
    };
    auto check = [this](int i, const char* key, int x, int y) {
        m_checks[i] = new wxCheckBox(this, wxID_ANY, LangText(key), wxPoint(x, y));
    };
    auto text = [this](const char* key, int x, int y) { new wxStaticText(this, wxID_ANY, LangText(key), wxPoint(x, y)); };
    box("CONSTRACT_INPUT", 14, 3, 200, 85);
    box("GID_ORDER_INSERT_PANEL_CAPTION", 221, 3, 257, 140);
    box("INPUT_PRICE_BOX", 14, 90, 200, 50);
    box("VOLUME_INPUT_BOX", 14, 145, 200, 110);
    box("ACCELERATOR", 14, 260, 463, 85);

    check(CHECK_MOUSE_INSTRUMENT, "ENABLE_MOUSE_INPUT_CONSTRACT", 22, 20);
    check(CHECK_ABBREVIATION, "ENABLE_INPUT_SIMPLE_SPELL", 22, 40);
    text("POPUP_DIALOG_STYLE", 22, 64);
    m_contractStyle = MakeEntryList(this, wxPoint(100, 60), wxSize(108, 22), wxArrayString());
    m_contractStyle->SetId(0);
    check(CHECK_CONFIRM, "CONFIRM_BEFORE_ORDER", 229, 20);
    check(CHECK_AUTO_OPEN_CLOSE, "AUTO_OPEN_CLOSE_AS_DEFAULT", 229, 40);
    check(CHECK_RETRACK, "KEEP_TRACK", 229, 60);
    check(CHECK_SIMULATE, "LMT_PRICE_WHILE_NO_MKT", 229, 80);
    text("MKT_PRICE_USE", 229, 88);
    m_marketPrice = MakeEntryList(this, wxPoint(330, 84), wxSize(140, 22), wxArrayString());
    m_marketPrice->SetId(1);
    check(CHECK_MOUSE_PRICE, "ENABLE_MOUSE_INPUT_PRICE", 22, 110);
    check(CHECK_MOUSE_VOLUME, "ENABLE_MOUSE_INPUT_FREQUENTLY", 22, 163);
    // Lays the fields out in three rows of three, numbered along the row. Field 5 has column 2 and
    // row 1, so it stands at x = 20 + 35 * 2 = 90 and y = 186 + 21 * 1 = 207.
    for (int i = 0; i < 9; ++i) {
        // 33 wide, 35 apart, where 23 wide and 33 apart were asked: a GTK entry's padding leaves
        // no room for two digits in less.
        m_volumes[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(20 + 35 * (i % 3), 186 + 21 * (i / 3)),
                                      wxSize(33, 19));
        m_volumes[i]->SetMaxLength(2);
    }
    // The position in this array is the number stored in CursorPosAfterOrder, so entries must not
    // be reordered. The buttons are hidden, but their choice is still loaded and saved.
    const char* cursorKeys[] = {"CURSORPOS_DEFAULT", "Printf_InstrumentIDTitle", "CURSORPOS_BUYSEL",
                                "Printf_OpenCloseTitle", "Printf_PriceTitle", "Printf_QtyTitle"};
    for (int i = 0; i < 6; ++i) {
        wxRadioButton* b = new wxRadioButton(this, wxID_ANY, LangText(cursorKeys[i]), wxPoint(229, 100 + 6 * i),
                                             wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        b->Hide();
        m_cursor.Add(b);
    }
    m_cursor.Finish(this);
    // Hidden only: LoadConfig still sets this box and SaveConfig still reads it, so the stored
    // setting survives a save unchanged.
    m_checks[CHECK_SIMULATE]->Hide();

    const char* keyLabels[] = {"OLS_BUY", "OLS_SELL", "OLS_OPEN", "OLS_CLOSE_TODAY", "OLS_CLOSE"};
    const int labelX[] = {23, 115, 207, 299, 384}, fieldX[] = {55, 147, 239, 333, 425};
    wxTextCtrl* fields[KEY_COUNT];
    for (int i = 0; i < KEY_COUNT; ++i) {
        text(keyLabels[i], labelX[i], 288);
        fields[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(fieldX[i], 285), wxSize(30, 20));
    }
    // Partners are the fields that may not hold the same character. Buy and sell exclude each
    // other, and so do the three offset keys, but the two sets are independent: "1" may stand for
    // both buy and open.
    m_hotKeys[KEY_BUY].Attach(fields[KEY_BUY], {fields[KEY_SELL]});
    m_hotKeys[KEY_SELL].Attach(fields[KEY_SELL], {fields[KEY_BUY]});
    m_hotKeys[KEY_OPEN].Attach(fields[KEY_OPEN], {fields[KEY_CLOSE_TODAY], fields[KEY_CLOSE]});
    m_hotKeys[KEY_CLOSE_TODAY].Attach(fields[KEY_CLOSE_TODAY], {fields[KEY_OPEN], fields[KEY_CLOSE]});
    m_hotKeys[KEY_CLOSE].Attach(fields[KEY_CLOSE], {fields[KEY_OPEN], fields[KEY_CLOSE_TODAY]});

    text("ORDER_BUTTON", 23, 318);
    wxOwnerDrawnComboBox* order = MakeEntryList(this, wxPoint(97, 315), wxSize(80, 20), wxArrayString());
    order->SetId(2);
    text("PARK_BUTTON", 192, 318);
    wxOwnerDrawnComboBox* park = MakeEntryList(this, wxPoint(266, 315), wxSize(80, 20), wxArrayString());
    park->SetId(3);
    order->Bind(wxEVT_COMBOBOX, &CGeneralSetPanel::OnKeyChoiceSelected, this);
    park->Bind(wxEVT_COMBOBOX, &CGeneralSetPanel::OnKeyChoiceSelected, this);
    for (wxCheckBox* c : m_checks) TakeNaturalHeight(c);
    LoadConfig();
    // LoadConfig attaches both choices itself, unless it returned early because there is no
    // CfgMgr. Only then are they attached here, with no stored key, so that later calls on them
    // find a control.
    if (!m_orderKey.Choice()) {
        m_orderKey.Attach(order, nullptr);
        m_parkKey.Attach(park, nullptr);
    }
}

// Meant to run once for a panel: it appends to the lists without clearing them, so a second call
// would double their entries.
void CGeneralSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    OrderCfg* o = cfg->GetOrderCfg();
    for (int i = 0; i < CHECK_COUNT; ++i) m_checks[i]->SetValue((o->*kCheckSettings[i]).value);
    // SaveConfig stores the index of the selected entry, so the order here is the meaning of the
    // setting: "---" is 0, the last price 1 and the buy/sell price 2.
    m_marketPrice->Append("---");
    m_marketPrice->Append(LangText("MKT_PRICE_LAST_PRICE"));
    m_marketPrice->Append(LangText("MKT_PRICE_BUYSELL_PRICE"));
    SelectEntry(m_marketPrice, o->MKTPriceUse.value);
    for (const char* key : {"PARK_AUTO", "J4_NAME", "TALVENCE_NAME"}) m_contractStyle->Append(LangText(key));
    SelectEntry(m_contractStyle, o->ContractListStyle.value);
    for (int i = 0; i < 9; ++i) m_volumes[i]->ChangeValue(wxString::Format("%d", o->Volume.v[i]));
    for (int i = 0; i < KEY_COUNT; ++i) {
        const char c = (o->*kHotKeySettings[i]).value;
        m_hotKeys[i].Field()->ChangeValue(c ? wxString(wxUniChar(static_cast<unsigned char>(c))) : wxString());
    }
    const int cursor = o->CursorPosAfterOrder.value;
    // A stored value outside 1 to 5 falls back to the first button; a 7, for example, selects 0.
    m_cursor.Select(cursor >= 1 && cursor <= 5 ? cursor : 0);
    m_orderKey.Attach(dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(2)), o->OpenOrderBtnHotKey.value);
    m_parkKey.Attach(dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(3)), o->OrderParkedBtnHotKey.value);
}

// Both drop-downs share this handler and are told apart by the ids 2 and 3 set in the constructor,
// which LoadConfig also uses to find them.
void CGeneralSetPanel::OnKeyChoiceSelected(wxCommandEvent& event) {
    if (event.GetId() == 2) m_orderKey.OnSelected();
    if (event.GetId() == 3) m_parkKey.OnSelected();
}

// Returns true when at least one setting was changed, and false when nothing differs or there is
// no CfgMgr.
bool CGeneralSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    OrderCfg* o = cfg->GetOrderCfg();
    bool changed = false;
    // The store call stands to the left of || throughout this method. The other way round, the
    // first change would short-circuit the rest and the later settings would not be stored.
    for (int i = 0; i < CHECK_COUNT; ++i)
        changed = StoreIfDifferent(o->*kCheckSettings[i], m_checks[i]->GetValue()) || changed;
    changed = StoreIfDifferent(o->ContractListStyle, m_contractStyle->GetSelection()) || changed;
    changed = StoreIfDifferent(o->MKTPriceUse, m_marketPrice->GetSelection()) || changed;
    changed = StoreIfDifferent(o->CursorPosAfterOrder, std::max(0, m_cursor.Selected())) || changed;
    int32_t volumes[9];
    for (int i = 0; i < 9; ++i) volumes[i] = LeadingInt(m_volumes[i]->GetValue());
    changed = SetVolumeList(o->Volume, volumes) || changed;
    for (int i = 0; i < KEY_COUNT; ++i) {
        const char c = m_hotKeys[i].Value();
        // Value gives 0 for an empty field or an unusable character, and the old key then stays,
        // so clearing a field does not remove its key.
        if (c) changed = StoreIfDifferent(o->*kHotKeySettings[i], c) || changed;
    }
    if (!m_orderKey.Key().empty()) changed = SetHotKeyText(o->OpenOrderBtnHotKey, m_orderKey.Key().c_str()) || changed;
    if (!m_parkKey.Key().empty()) changed = SetHotKeyText(o->OrderParkedBtnHotKey, m_parkKey.Key().c_str()) || changed;
    return changed;
}
