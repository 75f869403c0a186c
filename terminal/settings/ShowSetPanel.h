// Page 56: a shortcut key and an alias per panel of the main window, fixed panels, the key on
// the tab captions and minimising to the tray; a button to the font-and-colour page.
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxCheckBox;
class wxExtListCtrl;
class wxExtListEvent;

class CShowSetPanel : public CSettingsPage {
public:
    CShowSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxExtListCtrl* PanelList() const { return m_list; }
    wxOwnerDrawnComboBox* KeyChoice() const { return m_keyChoice; }
    // 104 FixPanel, 105 ShowPanelShortKey, 106 MinTray.
    wxCheckBox* CheckBox(int id) const;
    void OnListItemSelected(wxExtListEvent& event);
    void OnKeyChoiceSelected(wxCommandEvent& event);

private:
    wxExtListCtrl* m_list = nullptr;
    wxOwnerDrawnComboBox* m_keyChoice = nullptr;
    wxCheckBox* m_checks[3] = {};
};
