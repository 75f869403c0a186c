// Page 63: what clicks on prices and positions do, the direction of a click order, Ctrl
// reversal, always-open and the price offset in ticks.
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxCheckBox;
class wxTextCtrl;

class CMouseOpenOrderSetPanel : public CSettingsPage {
public:
    CMouseOpenOrderSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    // 0 click and 1 double click on the quotation table, 2 and 3 on the position list.
    wxOwnerDrawnComboBox* ActionList(int i) const { return m_actions[i]; }
    RadioChoice& Direction() { return m_direction; }
    wxCheckBox* CtrlReverse() const { return m_ctrlReverse; }
    wxCheckBox* AlwaysOpen() const { return m_alwaysOpen; }
    wxTextCtrl* TicksField() const { return m_ticks; }

private:
    void LoadConfig();
    wxOwnerDrawnComboBox* m_actions[4] = {};
    RadioChoice m_direction;
    wxCheckBox* m_ctrlReverse = nullptr;
    wxCheckBox* m_alwaysOpen = nullptr;
    wxTextCtrl* m_ticks = nullptr;
};
