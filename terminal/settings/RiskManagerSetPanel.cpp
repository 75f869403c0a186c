/*
 * Builds a page of two number fields and four radio buttons over the order configuration. The
 * constructor creates the controls and then loads them; SaveConfig writes them back through
 * StoreIfDifferent, so a setting is touched only when its value differs. The radio buttons are
 * indexed from 0 while the stored action counts from 1, and both directions convert.
 */
#include "terminal/settings/RiskManagerSetPanel.h"

#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/ModalBox.h"

CRiskManagerSetPanel::CRiskManagerSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    auto text = [this](const char* key, int x, int y) { new wxStaticText(this, wxID_ANY, LangText(key), wxPoint(x, y)); };
    new wxStaticBox(this, wxID_ANY, LangText("ORDER_LIMIT"), wxPoint(10, 4), wxSize(210, 149));
    text("VOLUME_LIMIT", 20, 23);
    m_volume = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(21, 39), wxSize(88, 19));
    text("VOLUME_S", 116, 41);
    text("PRICE_LIMIT_PROMPT_CANNOT_OVER", 19, 85);
    m_price = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(20, 106), wxSize(88, 19));
    text("TICKER_SIZE", 116, 108);
    new wxStaticBox(this, wxID_ANY, LangText("CLEAR_ORDER_AREA"), wxPoint(239, 4), wxSize(186, 149));
    text("CLEAR_ORDER_AREA_AFTER_ORDER", 245, 25);
    const char* keys[] = {"DO_NOT_CLEAR", "CLEAR_ALL", "CLEAR_PRICE_AND_VOLUME", "ONLY_CLEAR_VOLUME"};
    const int ys[] = {45, 66, 88, 109};
    for (int i = 0; i < 4; ++i)
        m_action.Add(new wxRadioButton(this, wxID_ANY, LangText(keys[i]), wxPoint(252, ys[i]), wxSize(170, 17),
                                       i == 0 ? wxRB_GROUP : 0));
    // The hidden button has to be made after the four visible ones to join their group, and before
    // LoadConfig, which may have to show that none is chosen.
    m_action.Finish(this);
    LoadConfig();
}

void CRiskManagerSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) {
        m_action.Select(-1);
        return;
    }
    OrderCfg* order = cfg->GetOrderCfg();
    m_volume->ChangeValue(wxString::Format("%d", order->VolumeLimit.value));
    m_price->ChangeValue(wxString::Format("%d", order->DifferPrice.value));
    // A stored 3 turns on button 2, CLEAR_PRICE_AND_VOLUME; a stored 0 gives -1, which Select
    // shows as no choice.
    m_action.Select(order->ActionAfterOrder.value - 1);
}

bool CRiskManagerSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    OrderCfg* order = cfg->GetOrderCfg();
    const int selected = m_action.Selected();
    // Without a chosen button the last one counts.
    const int action = selected < 0 ? 4 : selected + 1;
    bool changed = StoreIfDifferent(order->VolumeLimit, LeadingInt(m_volume->GetValue()));
    // The store call stands left of ||, because a true changed would otherwise short-circuit it
    // and leave this field unsaved.
    changed = StoreIfDifferent(order->DifferPrice, LeadingInt(m_price->GetValue())) || changed;
    changed = StoreIfDifferent(order->ActionAfterOrder, action) || changed;
    return changed;
}
