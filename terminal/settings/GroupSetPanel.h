// Page 54: the instrument groups' names, shown flags and order (contracts: page 52).
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxExtListCtrl;
class wxExtListEvent;

class CGroupSetPanel : public CSettingsPage {
public:
    CGroupSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    // Brings the working groups into the list's order and shown flags; always false (the
    // contents page writes the groups).
    bool SaveConfig() override;

    wxExtListCtrl* GroupList() const { return m_list; }
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void OnBeginLabelEdit(wxExtListEvent& event);
    void OnEndLabelEdit(wxExtListEvent& event);

private:
    void FillList();
    void PostGroupsChanged();
    wxExtListCtrl* m_list = nullptr;
};
