/*
 * Edits the list of groups: their names, order and visibility. SetGroupList copies the caller's
 * groups into m_work and fills the name box and the list; from then on the list rows hold the
 * truth about order, deletions and check marks, while m_work serves to find the id behind a name.
 * OnOK rebuilds the groups from the rows and writes them to the caller's vector, which must
 * therefore stay alive until then. Closing the dialog in another way leaves that vector as it was.
 */
#include "terminal/dialogs/GroupSetDlg.h"

#include <algorithm>
#include <cstring>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "terminal/settings/TableSetPanel.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

const long kMaxGroups = 8;
// Counted in GBK bytes, not characters: five Chinese characters of two bytes each just fit.
const size_t kMaxNameBytes = 10;

} // namespace

GroupSetItem MakeGroupSetItem(int32_t id, const std::string& name, bool shown) {
    GroupSetItem item{};
    item.id = id;
    // The item starts zeroed and at most all but the last byte of the name is filled, so the name
    // is always terminated; a longer one is cut.
    std::memcpy(item.name, name.data(), std::min(name.size(), sizeof(item.name) - 1));
    item.shown = shown;
    return item;
}

GroupSetDlg::GroupSetDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("IDT_GROUPSET"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
    LogDialogCreation("GroupSetDlg.cpp", __LINE__, this);
    new wxStaticBox(this, wxID_ANY, wxEmptyString, wxPoint(8, 13), wxSize(270, 308));
    new wxStaticText(this, ID_NAMELABEL, LangText("GROUP"), wxPoint(21, 25));
    m_name = new wxOwnerDrawnComboBox(this, wxID_ANY, wxEmptyString, wxPoint(64, 22), wxSize(100, 20), wxArrayString(),
                                      wxCB_DROPDOWN);
    auto* add = new wxButton(this, ID_ADD, LangText("ASKNAMEDLG_ADD"), wxPoint(179, 22), wxSize(75, 25));
    wxButton* del = new wxButton(this, ID_DELETE, LangText("ASKNAMEDLG_DEL"), wxPoint(179, 52), wxSize(75, 25));
    new wxStaticLine(this, wxID_ANY, wxPoint(10, 82), wxSize(269, -1));
    m_list = new wxExtListCtrl(this, ID_LIST, wxPoint(23, 96), wxSize(134, 212), wxLC_REPORT | wxSIMPLE_BORDER);
    wxBitmapButton* up = new wxBitmapButton(this, ID_UP, MoveArrowBitmap(true), wxPoint(178, 129));
    wxBitmapButton* down = new wxBitmapButton(this, ID_DOWN, MoveArrowBitmap(false), wxPoint(178, 213));
    wxButton* ok = new wxButton(this, ID_OK, LangText("ASKNAMEDLG_OK"), wxPoint(190, 284), wxSize(75, 25));
    (void)add, (void)del, (void)up, (void)down, (void)ok;
    Bind(wxEVT_BUTTON, &GroupSetDlg::OnAdd, this, ID_ADD);
    Bind(wxEVT_BUTTON, &GroupSetDlg::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &GroupSetDlg::OnUp, this, ID_UP);
    Bind(wxEVT_BUTTON, &GroupSetDlg::OnDown, this, ID_DOWN);
    Bind(wxEVT_BUTTON, &GroupSetDlg::OnOK, this, ID_OK);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &GroupSetDlg::OnListSelected, this);
    SetSize(wxSize(294, 363));
    AdjustHeightForCaption(this);
    // Centred last, once the height is final.
    CentreOnParent();
}

// Call it once per dialog: it adds the columns and appends to the name box without clearing
// either. The reference is kept as a pointer for OnOK.
void GroupSetDlg::SetGroupList(std::vector<GroupSetItem>& groups) {
    m_opener = &groups;
    m_work = groups;
    for (const GroupSetItem& g : m_work) m_name->Append(qm::GbkToWx(g.name));
    m_list->InsertColumn(0, LangText("GROUP"), wxLIST_FORMAT_LEFT, 70);
    m_list->InsertColumn(1, LangText("SHOW_OR_NOT"), wxLIST_FORMAT_LEFT, 60);
    m_list->SetColumnKind(1, wxEXTLIST_KIND_CHECKBOX);
    long row = 0;
    for (const GroupSetItem& g : m_work) {
        m_list->InsertItem(row, qm::GbkToWx(g.name));
        m_list->SetItemChecked(row, g.shown);
        ++row;
    }
}

void GroupSetDlg::OnListSelected(wxExtListEvent& event) {
    const long row = event.GetIndex();
    // OnDelete works on the name box, not on the selection, so copying the name here is what lets
    // a clicked row be deleted.
    if (row >= 0 && row < m_list->GetItemCount()) m_name->SetValue(m_list->GetItemText(row, 0));
    event.Skip();
}

void GroupSetDlg::OnAdd(wxCommandEvent&) {
    const wxString text = m_name->GetValue();
    const std::string name = qm::WxToGbk(text);
    const long style = wxOK | wxICON_INFORMATION;
    if (name.empty()) {
        ShowModalBoxByKey("GROUP_NAME_CANNOT_BE_EMPTY", "ABOUTDLG_TITLE", style, this);
        return;
    }
    if (name.size() > kMaxNameBytes) {
        ShowModalBoxByKey("CONFIG_GROUP_MAX_LEN", "ABOUTDLG_TITLE", style, this);
        return;
    }
    // Refuses the ninth group: with eight rows present nothing more is added.
    if (m_list->GetItemCount() >= kMaxGroups) {
        ShowModalBoxByKey("MAX_GROUP_IS_EIGHT", "ABOUTDLG_TITLE", style, this);
        return;
    }
    for (long r = 0; r < m_list->GetItemCount(); ++r)
        if (m_list->GetItemText(r, 0) == text) {
            ShowModalBoxByKey("DUPLICATE_FIELD", "OIP_ERROR", wxOK | wxICON_QUESTION, this);
            m_name->SetValue(wxEmptyString);
            return;
        }
    m_name->Append(text);
    m_list->InsertItem(0, text);
    m_list->SetItemChecked(0, true);
    // Placed at the front like the new row. The id 0 marks a group that has none yet, and being
    // first it is found before an older entry of the same name in OnOK.
    m_work.insert(m_work.begin(), MakeGroupSetItem(0, name, true));
}

void GroupSetDlg::OnDelete(wxCommandEvent&) {
    // At least one group has to remain.
    if (m_list->GetItemCount() == 1) {
        ShowModalBoxByKey("CANNOT_LAST_GROUP", "OIP_ERROR", wxOK | wxICON_QUESTION, this);
        return;
    }
    const wxString text = m_name->GetValue();
    if (text.empty()) return;
    const int entry = m_name->FindString(text, false);
    if (entry == wxNOT_FOUND) return;
    m_name->Delete(entry);
    for (long r = 0; r < m_list->GetItemCount(); ++r)
        if (m_list->GetItemText(r, 0) == text) {
            // Only the row goes; m_work keeps the entry, which drops out when OnOK rebuilds from
            // the rows.
            m_list->DeleteItem(r);
            break;
        }
    m_name->SetValue(wxEmptyString);
}

// Moves rows only; the new order reaches m_work in OnOK.
void GroupSetDlg::OnUp(wxCommandEvent&) { MoveSelectedRows(m_list, true); }
void GroupSetDlg::OnDown(wxCommandEvent&) { MoveSelectedRows(m_list, false); }

void GroupSetDlg::OnOK(wxCommandEvent&) {
    // The copy keeps the ids reachable while m_work is rebuilt in row order.
    const std::vector<GroupSetItem> before = m_work;
    m_work.clear();
    for (long r = 0; r < m_list->GetItemCount(); ++r) {
        const std::string name = qm::WxToGbk(m_list->GetItemText(r, 0));
        GroupSetItem item = MakeGroupSetItem(0, name, m_list->IsItemChecked(r));
        // Ids are matched by name. With A as 3 and B as 7, adding C and moving B above A gives the
        // rows C, B, A and the ids 0, 7, 3. A group deleted and added again under its old name
        // gets 0, since its new entry comes first.
        for (const GroupSetItem& old : before)
            if (std::strncmp(old.name, item.name, sizeof(item.name)) == 0) {
                item.id = old.id;
                break;
            }
        m_work.push_back(item);
    }
    if (m_opener) *m_opener = m_work;
    if (IsModal())
        EndModal(wxID_OK);
    else {
        // EndModal is valid only in a modal loop, so a modeless dialog records the same result and
        // hides itself.
        SetReturnCode(wxID_OK);
        Hide();
    }
}
