// Page 72: double click and confirmation of a cancel, the keys of the cancel and cancel-all
// buttons, and three hidden flags of the same record carried through.
#pragma once
#include "terminal/settings/KeyFields.h"
#include "terminal/settings/SettingsPage.h"

class wxCheckBox;

class CGeneralCancelOrderSetPanel : public CSettingsPage {
public:
    CGeneralCancelOrderSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    // 0 double click, 1 confirm, 2 to 4 hidden.
    wxCheckBox* CheckBox(int i) const { return m_checks[i]; }
    RememberedKeyChoice& CancelKey() { return m_cancelKey; }
    RememberedKeyChoice& CancelAllKey() { return m_cancelAllKey; }
    void OnKeyChoiceSelected(wxCommandEvent& event);

private:
    void LoadConfig();
    wxCheckBox* m_checks[5] = {};
    RememberedKeyChoice m_cancelKey, m_cancelAllKey;
};
