// Pages 76 to 92: the shown columns of one list and their order.
#pragma once
#include <wx/bitmap.h>

#include "terminal/settings/SettingsPage.h"

class wxExtListCtrl;

// The arrows of the move buttons: 16 by 16, grey on a light background ("ybBITMAP_UP",
// "ybBITMAP_DOWN").
wxBitmap MoveArrowBitmap(bool up);
// Moves every highlighted row one place up (or down); the top (bottom) row stays.
void MoveSelectedRows(wxExtListCtrl* list, bool up);

class CTableSetPanel : public CSettingsPage {
public:
    CTableSetPanel(wxWindow* parent, int listId, bool showVisibility, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxExtListCtrl* ColumnList() const { return m_list; }
    int ListId() const { return m_listId; }
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);

private:
    void LoadConfig();
    int m_listId;
    wxExtListCtrl* m_list = nullptr;
};
