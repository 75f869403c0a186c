/*
 * Edits the names, order and shown flags of the instrument groups in a list whose rows are tied to
 * the shared working groups by the group id kept as item data. Naming and deleting change the
 * working groups at once and post an event to the parent. Adding only makes a row; its group is
 * created when the row gets a name. Row order and check boxes are carried over only when
 * SaveConfig rebuilds the working groups from the rows.
 */
#include "terminal/settings/GroupSetPanel.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/statbox.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/SettingsEvents.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/settings/WorkingGroups.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

const long kMaxGroups = 8;
// The configuration keeps 63 bytes of a name.
const int kNameBytes = 63;

} // namespace

CGroupSetPanel::CGroupSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size) : CSettingsPage(parent, pos, size) {
    new wxStaticBox(this, wxID_ANY, LangText("GROUP"), wxPoint(9, 0), wxSize(423, 317));
    m_list = new wxExtListCtrl(this, 0, wxPoint(22, 18), wxSize(288, 264),
                               wxLC_REPORT | wxLC_EXT_ALTERNATE_ROWS | wxSIMPLE_BORDER);
    wxButton* add = new wxButton(this, 1, LangText("ASKNAMEDLG_ADD"), wxPoint(25, 287), wxSize(75, 25));
    wxButton* del = new wxButton(this, 2, LangText("ASKNAMEDLG_DEL"), wxPoint(116, 287), wxSize(75, 25));
    wxBitmapButton* up = new wxBitmapButton(this, 3, MoveArrowBitmap(true), wxPoint(320, 93));
    wxBitmapButton* down = new wxBitmapButton(this, 4, MoveArrowBitmap(false), wxPoint(320, 155));
    add->Bind(wxEVT_BUTTON, &CGroupSetPanel::OnAdd, this);
    del->Bind(wxEVT_BUTTON, &CGroupSetPanel::OnDelete, this);
    up->Bind(wxEVT_BUTTON, &CGroupSetPanel::OnMoveUp, this);
    down->Bind(wxEVT_BUTTON, &CGroupSetPanel::OnMoveDown, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT, &CGroupSetPanel::OnBeginLabelEdit, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, &CGroupSetPanel::OnEndLabelEdit, this);
    // The working groups must be loaded first, because FillList makes its rows from them.
    LoadWorkingGroups();
    FillList();
}

void CGroupSetPanel::FillList() {
    m_list->InsertColumn(0, LangText("GROUP_NAME"), wxLIST_FORMAT_LEFT, 100);
    m_list->InsertColumn(1, LangText("SHOW_OR_NOT"), wxLIST_FORMAT_LEFT, 100);
    m_list->SetColumnKind(0, wxEXTLIST_KIND_EDIT);
    m_list->SetColumnKind(1, wxEXTLIST_KIND_CHECKBOX);
    long row = 0;
    for (const WorkingGroup& g : WorkingGroupList()) {
        m_list->InsertItem(row, qm::GbkToWx(g.name));
        m_list->SetItemChecked(row, g.visible);
        m_list->SetItemData(row, g.id);
        ++row;
    }
}

// The event is queued and handled after the current handler has returned. AddPendingEvent keeps
// its own copy, so the local object may go out of scope.
void CGroupSetPanel::PostGroupsChanged() {
    wxCommandEvent changed(wxEVT_CONFIGDLG_GROUP_CHANGED, 0);
    GetParent()->GetEventHandler()->AddPendingEvent(changed);
}

void CGroupSetPanel::OnAdd(wxCommandEvent&) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const long n = m_list->GetItemCount();
    // Unnamed rows count too, so with eight rows the message appears even if one of them still
    // waits for its name.
    if (n >= kMaxGroups) {
        ShowModalBoxByKey("MAX_GROUP_IS_EIGHT", "OIP_ERROR", wxOK | wxICON_QUESTION);
        return;
    }
    // At most one unnamed row is wanted: if there is one, it becomes the only selected row and
    // opens for editing, and no new row is added.
    for (long r = 0; r < n; ++r)
        if (m_list->GetItemText(r, 0).empty()) {
            const long state = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
            for (long k = 0; k < n; ++k) m_list->SetItemState(k, k == r ? state : 0, state);
            m_list->EditLabel(r, 0);
            return;
        }
    // The new row goes to the top and takes a fresh id now, so that OnEndLabelEdit can later
    // create the group under that id.
    m_list->InsertItem(0, wxEmptyString);
    m_list->SetItemChecked(0, true);
    m_list->SetItemData(0, cfg->NewInstrumentGroupId());
}

void CGroupSetPanel::OnBeginLabelEdit(wxExtListEvent& event) {
    const long row = event.GetIndex();
    m_list->SetItem(row, 0, m_list->GetItemText(row, 0));
    // The mask names only the focus, so the selection of the rows stays as it is.
    m_list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void CGroupSetPanel::OnEndLabelEdit(wxExtListEvent& event) {
    if (event.IsEditCancelled()) return;
    const long row = event.GetIndex();
    wxString name = event.GetText();
    // An empty name would let another row take the old one: the row keeps its name.
    if (name.empty()) {
        event.Veto();
        return;
    }
    // Cut at a character to the configuration's 63 bytes, so that the row and its group agree.
    const bool cut = qm::WxToGbk(name).size() > static_cast<size_t>(kNameBytes);
    while (qm::WxToGbk(name).size() > static_cast<size_t>(kNameBytes)) name.RemoveLast();
    // The cut name is what gets compared, so two long names that differ only after the cut count
    // as duplicates. In GBK, 32 Chinese characters take 64 bytes and are cut to 31, or 62 bytes.
    // SaveConfig finds groups by name and relies on names being unique.
    for (long r = 0; r < m_list->GetItemCount(); ++r)
        if (r != row && m_list->GetItemText(r, 0) == name) {
            ShowModalBoxByKey("DUPLICATE_FIELD", "OIP_ERROR", wxOK | wxICON_QUESTION);
            event.Veto();
            return;
        }
    // The veto keeps the control from taking the full typed text, and the shortened name is put
    // into the cell by hand.
    if (cut) {
        event.Veto();
        m_list->SetItem(row, 0, name);
    }
    const std::string text = qm::WxToGbk(name);
    const int32_t id = static_cast<int32_t>(m_list->GetItemData(row));
    std::vector<WorkingGroup>& list = WorkingGroupList();
    // A row loaded from the working groups is found by its id and renamed. A row made by OnAdd has
    // no group until its first name, so one is appended here; its place and shown flag come from
    // the row in SaveConfig.
    const auto it = std::find_if(list.begin(), list.end(), [id](const WorkingGroup& g) { return g.id == id; });
    if (it != list.end()) {
        it->name = text;
    } else {
        WorkingGroup g;
        g.name = text;
        g.id = id;
        list.push_back(g);
    }
    PostGroupsChanged();
}

void CGroupSetPanel::OnDelete(wxCommandEvent&) {
    const long n = m_list->GetItemCount();
    if (n == 0) return;
    // At least one named group must remain. With three named rows, selecting two goes ahead and
    // selecting all three is refused; unnamed rows do not count.
    long named = 0, namedSelected = 0;
    for (long r = 0; r < n; ++r)
        if (!m_list->GetItemText(r, 0).empty()) {
            ++named;
            if (m_list->IsSelected(r)) ++namedSelected;
        }
    if (namedSelected == named) {
        ShowModalBoxByKey("CANNOT_LAST_GROUP", "OIP_ERROR", wxOK | wxICON_QUESTION);
        return;
    }
    std::vector<WorkingGroup>& list = WorkingGroupList();
    // The index moves on only past a row that stays, because a deletion shifts the following rows
    // up. With rows 1 and 2 selected, deleting row 1 turns the old row 2 into row 1, which is
    // tested next.
    for (long r = 0; r < m_list->GetItemCount();) {
        if (!m_list->IsSelected(r)) {
            ++r;
            continue;
        }
        if (!m_list->GetItemText(r, 0).empty()) {
            const int32_t id = static_cast<int32_t>(m_list->GetItemData(r));
            list.erase(std::remove_if(list.begin(), list.end(), [id](const WorkingGroup& g) { return g.id == id; }),
                       list.end());
        }
        m_list->DeleteItem(r);
    }
    PostGroupsChanged();
}

// Moves rows of the list only; the working groups take the new order in SaveConfig.
void CGroupSetPanel::OnMoveUp(wxCommandEvent&) { MoveSelectedRows(m_list, true); }
void CGroupSetPanel::OnMoveDown(wxCommandEvent&) { MoveSelectedRows(m_list, false); }

bool CGroupSetPanel::SaveConfig() {
    // A real copy is needed, since the reference below names the same vector that is then cleared.
    // Groups are put back in row order, each with its other data, so rows B, A turn the groups A,
    // B into B, A. Unnamed rows are skipped, and a group without a row is dropped.
    const std::vector<WorkingGroup> copy = WorkingGroupList();
    std::vector<WorkingGroup>& list = WorkingGroupList();
    list.clear();
    for (long r = 0; r < m_list->GetItemCount(); ++r) {
        const std::string name = qm::WxToGbk(m_list->GetItemText(r, 0));
        if (name.empty()) continue;
        for (const WorkingGroup& g : copy)
            if (g.name == name) {
                list.push_back(g);
                list.back().visible = m_list->IsItemChecked(r);
            }
    }
    return false;
}
