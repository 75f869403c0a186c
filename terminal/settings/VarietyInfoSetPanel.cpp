/*
 * Edits a list of per-contract defaults in a grid and writes it back as a whole. The constructor
 * takes the configured vector, fills the rows from it and from then on works on the grid alone.
 * Codes, volume and offsets are typed into the cells, while the shortcut key comes from the box
 * below. Repeated codes are caught when an edit ends and again when a row is selected. SaveConfig
 * builds a new vector from the rows and replaces the configured one if they differ.
 */
#include "terminal/settings/VarietyInfoSetPanel.h"

#include <cstring>

#include <wx/button.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/KeyFields.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// Stops at n when the text fills its field and has no terminating zero.
std::string Fixed(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }

void ShowDuplicateCode() { ShowModalBoxByKey("DUPLICATE_FIELD", "USERLOGINDLG_ERROR", wxOK | wxICON_QUESTION); }

} // namespace

CVarietyInfoSetPanel::CVarietyInfoSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticText(this, wxID_ANY, LangText("SET_DEFAULT_PARAMETER"), wxPoint(20, 4));
    m_list = new wxExtListCtrl(this, 0, wxPoint(25, 20), wxSize(452, 284),
                               wxLC_REPORT | wxLC_EXT_ALTERNATE_ROWS | wxSIMPLE_BORDER);
    wxButton* add = new wxButton(this, 1, LangText("ASKNAMEDLG_ADD"), wxPoint(307, 308), wxSize(75, 25));
    wxButton* del = new wxButton(this, 2, LangText("ASKNAMEDLG_DEL"), wxPoint(404, 308), wxSize(75, 25));
    new wxStaticText(this, wxID_ANY, LangText("ACCELERATOR"), wxPoint(25, 312));
    m_keyChoice = MakeEntryList(this, wxPoint(90, 308), wxSize(119, 22), wxArrayString());
    m_keyChoice->SetId(3);
    add->Bind(wxEVT_BUTTON, &CVarietyInfoSetPanel::OnAdd, this);
    del->Bind(wxEVT_BUTTON, &CVarietyInfoSetPanel::OnDelete, this);
    m_keyChoice->Bind(wxEVT_COMBOBOX, &CVarietyInfoSetPanel::OnKeyChoiceSelected, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CVarietyInfoSetPanel::OnListItemSelected, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, &CVarietyInfoSetPanel::OnEndLabelEdit, this);
    // BindConfig sets m_items, which InitList reads; without a configuration the grid gets its
    // headings and no rows.
    BindConfig();
    InitList();
}

void CVarietyInfoSetPanel::BindConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    m_items = cfg->GetVarietyInfoList();
    FillKeyChoice(m_keyChoice, true);
}

void CVarietyInfoSetPanel::InitList() {
    const char* headings[] = {"CONTRACT_CODE", "DEFAULT_VOLUME", "ACCELERATOR", "STOP_PROFIT_PRICE_OFFSET",
                              "STOP_LOSE_PRICE_OFFSET", "REVERSE_LIMIT_PRICE_OFFSET"};
    for (int c = 0; c < 6; ++c) {
        m_list->InsertColumn(c, LangText(headings[c]), wxLIST_FORMAT_LEFT, c < 5 ? 80 : -1);
        // Column 2 holds the shortcut key and takes no typing; it is set through
        // OnKeyChoiceSelected.
        if (c != 2) m_list->SetColumnKind(c, wxEXTLIST_KIND_EDIT);
    }
    if (!m_items) return;
    long row = 0;
    for (const VarietyInfoItem& item : *m_items) {
        m_list->InsertItem(row, qm::GbkToWx(Fixed(item.Name, sizeof item.Name)));
        // A volume of -1 shows as an empty cell; SaveConfig stores a volume that reads as 0 as -1.
        m_list->SetItem(row, 1, item.Volume == -1 ? wxString() : wxString::Format("%d", item.Volume));
        m_list->SetItem(row, 2, qm::GbkToWx(Fixed(item.ShortKey, sizeof item.ShortKey)));
        m_list->SetItem(row, 3, qm::GbkToWx(Fixed(item.profit, sizeof item.profit)));
        m_list->SetItem(row, 4, qm::GbkToWx(Fixed(item.loss, sizeof item.loss)));
        m_list->SetItem(row, 5, qm::GbkToWx(Fixed(item.reverse, sizeof item.reverse)));
        ++row;
    }
}

void CVarietyInfoSetPanel::OnAdd(wxCommandEvent&) {
    const long n = m_list->GetItemCount();
    const long select = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Drops the old selection, so that a key chosen next goes to the new row alone.
    for (long r = 0; r < n; ++r) m_list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    // A last row still without a code is selected again instead of adding a second blank one.
    if (n > 0 && m_list->GetItemText(n - 1, 0).empty()) {
        m_list->SetItemState(n - 1, select, select);
        return;
    }
    m_list->InsertItem(n, wxEmptyString);
    m_list->SetItem(n, 1, "1");
    m_list->SetItemState(n, select, select);
    m_list->EnsureVisible(n);
}

void CVarietyInfoSetPanel::OnDelete(wxCommandEvent&) { DeleteSelectedKeyRows(m_list, 2); }

void CVarietyInfoSetPanel::OnKeyChoiceSelected(wxCommandEvent&) {
    std::string key;
    if (!FreeChosenKey(m_keyChoice, key)) return;
    for (long r = FirstSelectedRow(m_list); r >= 0; r = m_list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        AssignRowKey(m_list, r, 2, key);
}

// The search covers rows 0 to rows - 1, and both sides are upper-cased, so "cu" finds "CU".
long CVarietyInfoSetPanel::FindCode(const wxString& code, long skip, long rows) const {
    const wxString upper = code.Upper();
    for (long r = 0; r < rows; ++r)
        if (r != skip && m_list->GetItemText(r, 0).Upper() == upper) return r;
    return -1;
}

void CVarietyInfoSetPanel::OnListItemSelected(wxExtListEvent& event) {
    const long last = m_list->GetItemCount() - 1;
    if (last > 0) {
        const wxString code = m_list->GetItemText(last, 0);
        // With 4 rows, last is 3 and the search covers rows 0 to 2. A repeated code is blanked and
        // its row kept, so OnAdd can reuse the row, and SaveConfig leaves it out if it stays
        // blank.
        if (!code.empty() && FindCode(code, last, last) >= 0) {
            ShowDuplicateCode();
            m_list->SetItem(last, 0, wxEmptyString);
        }
    }
    event.Skip();
}

void CVarietyInfoSetPanel::OnEndLabelEdit(wxExtListEvent& event) {
    // Only a finished edit of a code is checked, against every other row.
    if (event.IsEditCancelled() || event.GetColumn() != 0) return;
    const wxString code = event.GetText();
    // Skipping the edited row lets its own code be entered again. An empty code passes here.
    if (!code.empty() && FindCode(code, event.GetIndex(), m_list->GetItemCount()) >= 0) {
        ShowDuplicateCode();
        event.Veto();
    }
}

bool CVarietyInfoSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    // Fetched again, so that the comparison and the write below use the list the configuration
    // holds now, not the pointer taken when the page was built.
    m_items = cfg->GetVarietyInfoList();
    if (!m_items) return false;
    std::vector<VarietyInfoItem> items;
    for (long r = 0; r < m_list->GetItemCount(); ++r) {
        const std::string code = CellKey(m_list, r, 0);
        if (code.empty()) continue;
        VarietyInfoItem item;
        std::memset(&item, 0, sizeof item);
        CopyFixedText(item.Name, sizeof item.Name, code.c_str());
        const int32_t volume = LeadingInt(m_list->GetItemText(r, 1));
        item.Volume = volume == 0 ? -1 : volume;
        CopyFixedText(item.ShortKey, sizeof item.ShortKey, CellKey(m_list, r, 2).c_str());
        CopyFixedText(item.profit, sizeof item.profit, CellKey(m_list, r, 3).c_str());
        CopyFixedText(item.loss, sizeof item.loss, CellKey(m_list, r, 4).c_str());
        CopyFixedText(item.reverse, sizeof item.reverse, CellKey(m_list, r, 5).c_str());
        items.push_back(item);
    }
    bool same = items.size() == m_items->size();
    for (size_t i = 0; same && i < items.size(); ++i) {
        const VarietyInfoItem &a = items[i], &b = (*m_items)[i];
        // strncmp stops at the terminator or the field's end, so leftover bytes behind a text do
        // not count as a change. Items are compared by position, so the same items in another
        // order do.
        same = a.Volume == b.Volume && std::strncmp(a.Name, b.Name, sizeof a.Name) == 0 &&
               std::strncmp(a.ShortKey, b.ShortKey, sizeof a.ShortKey) == 0 &&
               std::strncmp(a.profit, b.profit, sizeof a.profit) == 0 &&
               std::strncmp(a.loss, b.loss, sizeof a.loss) == 0 &&
               std::strncmp(a.reverse, b.reverse, sizeof a.reverse) == 0;
    }
    // Equal lists leave the vector untouched. Otherwise it is overwritten in place, which keeps
    // m_items valid but not references to its old items.
    if (same) return false;
    *m_items = items;
    return true;
}
