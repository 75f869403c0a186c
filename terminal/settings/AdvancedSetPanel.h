// Page 64: volume multiples bound to shortcut keys (OrderMultiData), keys kept unique through the
// free-key set of the configuration.
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxExtListCtrl;
class wxOwnerDrawnComboBox;

class CAdvancedSetPanel : public CSettingsPage {
public:
    CAdvancedSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxExtListCtrl* KeyList() const { return m_list; }
    wxOwnerDrawnComboBox* KeyChoice() const { return m_keyChoice; }
    void OnKeySelected(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);

private:
    void LoadConfig();
    void SelectRow(long row);

    wxExtListCtrl* m_list = nullptr;
    wxOwnerDrawnComboBox* m_keyChoice = nullptr;
};
