// Page 62: the keyboard quick orders (a key bound to a direction, a price kind, over-price
// ticks, an action after sending and a zone), the feature's switch and two flags.
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxButton;
class wxCheckBox;
class wxExtListCtrl;
class wxExtListEvent;

class CKeyboardOpenOrderSetPanel : public CSettingsPage {
public:
    // The lists of choices: key, direction, price, action, zone (ids 3 to 7).
    enum ChoiceIndex { CHOICE_KEY, CHOICE_DIRECTION, CHOICE_PRICE, CHOICE_ACTION, CHOICE_ZONE, CHOICE_COUNT };

    CKeyboardOpenOrderSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxExtListCtrl* KeyList() const { return m_list; }
    wxOwnerDrawnComboBox* Choice(int i) const { return m_choices[i]; }
    wxCheckBox* EnableBox() const { return m_enable; }
    wxCheckBox* ReturnBox() const { return m_return; }
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnChoiceSelected(wxCommandEvent& event);
    void OnEnableClicked(wxCommandEvent& event);
    void OnListItemSelected(wxExtListEvent& event);

private:
    void InitColumns();
    void LoadConfig();
    void EnableControls(bool on);

    wxExtListCtrl* m_list = nullptr;
    wxOwnerDrawnComboBox* m_choices[CHOICE_COUNT] = {};
    wxCheckBox* m_enable = nullptr;
    wxCheckBox* m_sync = nullptr;
    wxCheckBox* m_return = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_delete = nullptr;
};
