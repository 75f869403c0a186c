// Page 53: per-product defaults (contract code, default volume, shortcut key, price offsets),
// the same list the order parameter page edits; the copy saved last wins.
#pragma once
#include <vector>

#include "terminal/settings/SettingsPage.h"

class wxExtListCtrl;
class wxExtListEvent;
struct VarietyInfoItem;

class CVarietyInfoSetPanel : public CSettingsPage {
public:
    CVarietyInfoSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxExtListCtrl* ItemList() const { return m_list; }
    wxOwnerDrawnComboBox* KeyChoice() const { return m_keyChoice; }
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnKeyChoiceSelected(wxCommandEvent& event);
    void OnListItemSelected(wxExtListEvent& event);
    void OnEndLabelEdit(wxExtListEvent& event);

private:
    void BindConfig();
    void InitList();
    // The first row other than skip whose code equals the text without regard to case; -1 none.
    long FindCode(const wxString& code, long skip, long rows) const;

    wxExtListCtrl* m_list = nullptr;
    wxOwnerDrawnComboBox* m_keyChoice = nullptr;
    std::vector<VarietyInfoItem>* m_items = nullptr;
};
