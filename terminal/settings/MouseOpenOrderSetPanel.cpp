/*
 * Lets the user set what single and double clicks on quotes and positions do, and how a click
 * order gets its direction and price offset. The constructor builds the controls and ends with
 * LoadConfig, which copies the order configuration into them. Nothing is written back until
 * SaveConfig, which stores each differing value and reports whether there was one. The four action
 * lists are handled by index, so the layout, the load and the save must keep the same order.
 */
#include "terminal/settings/MouseOpenOrderSetPanel.h"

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

// Action code 10 stands for a list without a chosen entry.
const int kNoAction = 10;

} // namespace

CMouseOpenOrderSetPanel::CMouseOpenOrderSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    wxArrayString entries;
    // The empty entry comes first, so an entry's index equals its action code: 0 is the empty
    // entry and 1 is kOrderActionKeys[0]. Load and save use the index without conversion.
    entries.Add(wxEmptyString);
    for (const char* key : kOrderActionKeys) entries.Add(LangText(key));
    auto text = [this](const char* key, int x, int y) { new wxStaticText(this, wxID_ANY, LangText(key), wxPoint(x, y)); };
    new wxStaticBox(this, wxID_ANY, LangText("MOUSE_CLICK_QUOTE"), wxPoint(11, 0), wxSize(234, 270));
    new wxStaticBox(this, wxID_ANY, LangText("MOUSE_CLICK_POSITION"), wxPoint(253, 1), wxSize(232, 105));
    new wxStaticBox(this, wxID_ANY, LangText("MOUSE_CLICK_TO_CHANGE_PRICE"), wxPoint(253, 124), wxSize(231, 82));
    text("CLICK", 18, 30);
    text("DBCLICK", 19, 60);
    text("ORDER_DIRECTION", 19, 133);
    text("CLICK", 261, 30);
    text("DBCLICK", 261, 55);
    // Positions in the order click and double click on quotes, then click and double click on
    // positions; codes in LoadConfig and actions in SaveConfig follow it.
    const wxRect lists[] = {{68, 28, 143, 20}, {67, 54, 144, 20}, {307, 29, 151, 20}, {308, 54, 149, 20}};
    for (int i = 0; i < 4; ++i) m_actions[i] = MakeEntryList(this, lists[i].GetPosition(), lists[i].GetSize(), entries);
    // wxRB_GROUP on the first button starts the group and the second one joins it, so the two
    // exclude each other. The order of adding gives REVERSE index 0 and NORMAL index 1, the values
    // stored as the direction.
    m_direction.Add(new wxRadioButton(this, wxID_ANY, LangText("REVERSE"), wxPoint(24, 157), wxSize(203, 17), wxRB_GROUP));
    m_direction.Add(new wxRadioButton(this, wxID_ANY, LangText("NORMAL"), wxPoint(24, 176), wxSize(217, 17)));
    m_direction.Finish(this);
    m_ctrlReverse = new wxCheckBox(this, wxID_ANY, LangText("PRESS_CTRL_TO_REVERSE_OPEN_ORDER"), wxPoint(24, 197),
                                   wxSize(200, 17));
    m_alwaysOpen = new wxCheckBox(this, wxID_ANY, LangText("MOUSE_CLICK_QUOTE_ALWAYS_OPEN_ORDER"), wxPoint(24, 220),
                                  wxSize(200, 17));
    TakeNaturalHeight(m_ctrlReverse);
    TakeNaturalHeight(m_alwaysOpen);
    text("CLICK_QUOTE_OR_POSITION_PRICE_CHANGE", 261, 157);
    m_ticks = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(261, 176), wxSize(31, 19));
    text("TICKER_SIZE", 295, 176);
    LoadConfig();
}

void CMouseOpenOrderSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) {
        // Without a configuration there is no stored direction to show, so neither index is
        // passed.
        m_direction.Select(-1);
        return;
    }
    OrderCfg* o = cfg->GetOrderCfg();
    const int codes[] = {o->ClickQuotTableAction.value, o->DoubleClickQuotTableAction.value,
                         o->ClickPositionAction.value, o->DoubleClickPositionAction.value};
    for (int i = 0; i < 4; ++i) SelectEntry(m_actions[i], codes[i]);
    // Any stored value other than 0 shows as NORMAL.
    m_direction.Select(o->MouseFastOrderDirection.value == 0 ? 0 : 1);
    m_ctrlReverse->SetValue(o->bCtrlReverse.value);
    m_alwaysOpen->SetValue(o->bAlwaysOpen.value);
    // ChangeValue sets the text without sending a text event, unlike SetValue. PositionVolume is
    // the setting behind the tick field.
    m_ticks->ChangeValue(wxString::Format("%d", o->PositionVolume.value));
}

bool CMouseOpenOrderSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    OrderCfg* o = cfg->GetOrderCfg();
    CfgInt* actions[] = {&o->ClickQuotTableAction, &o->DoubleClickQuotTableAction, &o->ClickPositionAction,
                         &o->DoubleClickPositionAction};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const int sel = m_actions[i]->GetSelection();
        // An empty selection becomes code 10, which keeps it distinct from entry 0, the empty text
        // chosen on purpose. The store comes before || so that every list is saved, not just those
        // up to the first change.
        changed = StoreIfDifferent(*actions[i], sel == wxNOT_FOUND ? kNoAction : sel) || changed;
    }
    // Only index 0 is stored as 0; a group with nothing selected is stored as 1.
    changed = StoreIfDifferent(o->MouseFastOrderDirection, m_direction.Selected() == 0 ? 0 : 1) || changed;
    changed = StoreIfDifferent(o->bCtrlReverse, m_ctrlReverse->GetValue()) || changed;
    changed = StoreIfDifferent(o->bAlwaysOpen, m_alwaysOpen->GetValue()) || changed;
    changed = StoreIfDifferent(o->PositionVolume, LeadingInt(m_ticks->GetValue())) || changed;
    return changed;
}
