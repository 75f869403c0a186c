/*
 * Shows the cancel-order record as check boxes and two key lists, and writes it back on save. The
 * constructor makes the controls first and then calls LoadConfig, which fills them and finds the
 * two lists by window id. Picking a key goes through OnKeyChoiceSelected to the matching
 * remembered choice, and SaveConfig reads the boxes and those choices. Ids 5 and 6 tie each list
 * to its choice in these steps.
 */
#include "terminal/settings/CancelOrderSetPanel.h"

#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"

namespace {

// Index i means the same flag here, in the constructor's keys and places, and in m_checks, so an
// entry has to move in all of them together.
CfgBool CancelOrderCfg::* const kFlags[5] = {&CancelOrderCfg::bDoubleClickMouseCancel, &CancelOrderCfg::bCancelConfirm,
                                             &CancelOrderCfg::bHideCancelButton, &CancelOrderCfg::bOpenModifyOrder,
                                             &CancelOrderCfg::bModifyOrderConfirm};

} // namespace

CGeneralCancelOrderSetPanel::CGeneralCancelOrderSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticBox(this, wxID_ANY, LangText("CONTEXTMENU_REMOVE"), wxPoint(10, 4), wxSize(460, 130));
    wxStaticBox* change = new wxStaticBox(this, wxID_ANY, LangText("CHANGE_ORDER"), wxPoint(10, 140), wxSize(460, 90));
    const char* keys[] = {"MOUSE_DOUBLE_CLICK_CANCEL_ORDER", "CONFIRM_BEFORE_CANCEL_ORDER", "HIDE_CANCEL_BUTTON",
                          "ENABLE_CHANGE_ORDER", "CONFIRM_BEFORE_CHANGE_ORDER"};
    const wxPoint places[] = {{22, 26}, {22, 50}, {22, 160}, {22, 184}, {22, 208}};
    for (int i = 0; i < 5; ++i) {
        m_checks[i] = new wxCheckBox(this, i, LangText(keys[i]), places[i]);
        TakeNaturalHeight(m_checks[i]);
    }
    new wxStaticText(this, wxID_ANY, LangText("CANCEL_BTN_SHORTCUTKEY"), wxPoint(22, 80));
    wxOwnerDrawnComboBox* cancel = MakeEntryList(this, wxPoint(160, 76), wxSize(100, 22), wxArrayString());
    cancel->SetId(5);
    new wxStaticText(this, wxID_ANY, LangText("CANCEL_ALL_BTN_SHORTCUTKEY"), wxPoint(22, 106));
    wxOwnerDrawnComboBox* cancelAll = MakeEntryList(this, wxPoint(160, 102), wxSize(100, 22), wxArrayString());
    cancelAll->SetId(6);
    change->Hide();
    // LoadConfig and SaveConfig loop over all five boxes, so the hidden ones must still be made.
    for (int i = 2; i < 5; ++i) m_checks[i]->Hide();
    cancel->Bind(wxEVT_COMBOBOX, &CGeneralCancelOrderSetPanel::OnKeyChoiceSelected, this);
    cancelAll->Bind(wxEVT_COMBOBOX, &CGeneralCancelOrderSetPanel::OnKeyChoiceSelected, this);
    LoadConfig();
    // Without a readable record LoadConfig returns before attaching, so the choices are bound to
    // their lists here, with no remembered key.
    if (!m_cancelKey.Choice()) {
        m_cancelKey.Attach(cancel, nullptr);
        m_cancelAllKey.Attach(cancelAll, nullptr);
    }
}

void CGeneralCancelOrderSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    CancelOrderCfg c;
    if (!cfg || !cfg->GetCancelOrderCfg(&c)) return;
    for (int i = 0; i < 5; ++i) m_checks[i]->SetValue((c.*kFlags[i]).value);
    m_cancelKey.Attach(dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(5)), c.CancelOrderBtnHotKey.value);
    m_cancelAllKey.Attach(dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(6)), c.CancelAllOrderBtnHotKey.value);
}

void CGeneralCancelOrderSetPanel::OnKeyChoiceSelected(wxCommandEvent& event) {
    if (event.GetId() == 5) m_cancelKey.OnSelected();
    if (event.GetId() == 6) m_cancelAllKey.OnSelected();
}

bool CGeneralCancelOrderSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    CancelOrderCfg c;
    // Starting from the stored record keeps the values of any field this page does not set.
    if (!cfg || !cfg->GetCancelOrderCfg(&c)) return false;
    bool changed = false;
    // The call stands left of || so that it runs for each field; with changed first, one
    // difference would short-circuit the rest and leave them unstored.
    for (int i = 0; i < 5; ++i) changed = StoreIfDifferent(c.*kFlags[i], m_checks[i]->GetValue()) || changed;
    changed = SetHotKeyText(c.CancelOrderBtnHotKey, ChoiceKey(m_cancelKey.Choice()).c_str()) || changed;
    changed = SetHotKeyText(c.CancelAllOrderBtnHotKey, ChoiceKey(m_cancelAllKey.Choice()).c_str()) || changed;
    if (changed) cfg->SetCancelOrderCfg(&c);
    return changed;
}
