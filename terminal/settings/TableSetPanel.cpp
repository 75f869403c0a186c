/*
 * Shows the columns of one list as rows that can be ticked and moved, and writes the result back.
 * LoadConfig adds a row per column and keeps the column's id as the row's item data. The arrow
 * buttons reorder rows in the list control alone; the configuration changes when SaveConfig runs.
 * SaveConfig finds each row's column by that id, so the row's position gives the new order and its
 * tick the new visibility.
 */
#include "terminal/settings/TableSetPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcmemory.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/KeyFields.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

wxBitmap MoveArrowBitmap(bool up) {
    wxBitmap bmp(16, 16, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.SetBrush(wxBrush(wxColour(128, 128, 128)));
    // A triangle head and a shaft.
    const wxPoint upHead[3] = {wxPoint(8, 2), wxPoint(2, 8), wxPoint(14, 8)};
    const wxPoint downHead[3] = {wxPoint(8, 14), wxPoint(2, 8), wxPoint(14, 8)};
    dc.DrawPolygon(3, up ? upHead : downHead);
    // The shaft meets the base of the head: it covers y 8 to 12 for up and y 3 to 7 for down.
    dc.DrawRectangle(6, up ? 8 : 3, 4, 5);
    // Detaches the bitmap from the DC, so the drawing is finished before bmp is returned.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

CTableSetPanel::CTableSetPanel(wxWindow* parent, int listId, bool showVisibility, const wxPoint& pos,
                               const wxSize& size)
    : CSettingsPage(parent, pos, size), m_listId(listId) {
    m_list = new wxExtListCtrl(this, 0, wxPoint(15, 3), wxSize(242, 328),
                               wxLC_REPORT | wxLC_EXT_ALTERNATE_ROWS | wxSIMPLE_BORDER);
    wxBitmapButton* up = new wxBitmapButton(this, 1, MoveArrowBitmap(true), wxPoint(302, 83));
    wxBitmapButton* down = new wxBitmapButton(this, 2, MoveArrowBitmap(false), wxPoint(302, 176));
    wxButton* fonts = new wxButton(this, 3, LangText("SELECT_FONT_AND_COLOR"), wxPoint(300, 293), wxSize(121, 25));
    m_list->InsertColumn(0, LangText("TITLE"), wxLIST_FORMAT_LEFT, 100);
    if (showVisibility) {
        m_list->InsertColumn(1, LangText("IDT_SHOW"), wxLIST_FORMAT_LEFT, 100);
        m_list->SetColumnKind(1, wxEXTLIST_KIND_CHECKBOX);
    }
    up->Bind(wxEVT_BUTTON, &CTableSetPanel::OnMoveUp, this);
    down->Bind(wxEVT_BUTTON, &CTableSetPanel::OnMoveDown, this);
    fonts->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectFontAndColorPage(this); });
    LoadConfig();
}

void CTableSetPanel::LoadConfig() {
    m_list->DeleteAllItems();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const int n = cfg->GetListColumnCount(m_listId);
    for (int i = 0; i < n; ++i) {
        ListColumnCfg* col = cfg->GetListColumn(m_listId, i);
        if (!col) continue;
        const long row = m_list->InsertItem(m_list->GetItemCount(), qm::GbkToWx(cfg->GetColumnText(m_listId, col->id)));
        m_list->SetItemData(row, col->id);
        // Set even without the checkbox column, because SaveConfig reads the tick either way.
        m_list->SetItemChecked(row, col->Visibility == 1);
    }
}

void MoveSelectedRows(wxExtListCtrl* list, bool up) {
    if (list->GetSelectedItemCount() == 0) return;
    if (up) {
        // Ascending, so a row just moved up lies behind the loop; descending would meet it again
        // and carry it further. Row 0 has no place above it and is left out.
        for (long row = 1; row < list->GetItemCount(); ++row)
            if (list->IsSelected(row)) list->MoveItem(row, true);
    } else {
        for (long row = list->GetItemCount() - 2; row >= 0; --row)
            if (list->IsSelected(row)) list->MoveItem(row, false);
    }
}

void CTableSetPanel::OnMoveUp(wxCommandEvent&) { MoveSelectedRows(m_list, true); }
void CTableSetPanel::OnMoveDown(wxCommandEvent&) { MoveSelectedRows(m_list, false); }

bool CTableSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg ? cfg->GetListCfg(m_listId) : nullptr;
    std::vector<ListColumnCfg*>* columns = look ? cfg->GetListColumns(m_listId) : nullptr;
    if (!columns) return false;
    bool changed = false;
    for (long i = 0; i < m_list->GetItemCount() && i < static_cast<long>(columns->size()); ++i) {
        const long id = m_list->GetItemData(i);
        const int shown = m_list->IsItemChecked(i) ? 1 : 0;
        size_t j = 0;
        while (j < columns->size() && (!(*columns)[j] || (*columns)[j]->id != id)) ++j;
        if (j == columns->size()) continue;
        if ((*columns)[j]->Visibility != shown) {
            (*columns)[j]->Visibility = shown;
            changed = true;
        }
        // The swap puts the row's column at position i. With columns A, B, C and rows C, A, B, row
        // 0 gives C, B, A, row 1 gives C, A, B, and row 2 already fits.
        if (j != static_cast<size_t>(i)) {
            std::swap((*columns)[i], (*columns)[j]);
            changed = true;
        }
    }
    // A copy, so the argument is not the very vector that cfg handed out. The call is made even
    // when changed is false.
    const std::vector<ListColumnCfg*> copy = *columns;
    cfg->SetListColumns(m_listId, *look, copy);
    return changed;
}
