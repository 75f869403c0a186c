/*
 * Edits three main-window flags and, for each panel, a shortcut key and an alias. The constructor
 * fills the check boxes and the list from the configuration. Selecting a row shows its key in the
 * key choice, and choosing a key there assigns it to the selected row. The controls hold the edits
 * until SaveConfig compares them with the configuration and writes back what differs, matching
 * list rows to panels by position.
 */
#include "terminal/settings/ShowSetPanel.h"

#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/KeyFields.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/GbkField.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// Entry i is the setting behind m_checks[i], the check box with id 104 + i. Loading and saving
// both walk this table, so its order has to follow the constructor's.
CfgBool MainWindowCfg::* const kFlags[3] = {&MainWindowCfg::FixPanel, &MainWindowCfg::ShowPanelShortKey,
                                            &MainWindowCfg::MinTray};

// strnlen stops at n, so a field filled to its last byte without a terminator is read whole and
// not beyond its end.
std::string FixedText(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }

} // namespace

CShowSetPanel::CShowSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticBox(this, wxID_ANY, LangText("LIST_PANEL"), wxPoint(5, 3), wxSize(475, 252));
    m_checks[0] = new wxCheckBox(this, 104, LangText("FIX_LIST_POS"), wxPoint(15, 22));
    m_checks[1] = new wxCheckBox(this, 105, LangText("SHOW_SHORTCUTKEY_ON_TITLE"), wxPoint(200, 22));
    m_list = new wxExtListCtrl(this, 103, wxPoint(15, 46), wxSize(455, 170),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxSIMPLE_BORDER);
    m_list->InsertColumn(0, LangText("LIST_NAME"), wxLIST_FORMAT_LEFT, 170);
    m_list->InsertColumn(1, LangText("ACCELERATOR"), wxLIST_FORMAT_LEFT, 100);
    m_list->InsertColumn(2, LangText("ANOTHER_NAME"), wxLIST_FORMAT_LEFT, -1);
    m_list->SetColumnKind(2, wxEXTLIST_KIND_EDIT);
    new wxStaticText(this, wxID_ANY, LangText("CHOOSE_SHORTCUTKEY"), wxPoint(15, 228));
    m_keyChoice = MakeEntryList(this, wxPoint(120, 224), wxSize(110, 22), wxArrayString());
    m_keyChoice->SetId(101);
    new wxStaticBox(this, wxID_ANY, LangText("OTHER"), wxPoint(5, 260), wxSize(475, 70));
    m_checks[2] = new wxCheckBox(this, 106, LangText("MINIMIZE_TO_TRAY"), wxPoint(15, 288));
    wxButton* fonts = new wxButton(this, 102, LangText("SELECT_FONT_AND_COLOR"), wxPoint(300, 282), wxSize(160, 28));
    for (wxCheckBox* c : m_checks) TakeNaturalHeight(c);
    FillKeyChoice(m_keyChoice, true);

    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CShowSetPanel::OnListItemSelected, this);
    m_keyChoice->Bind(wxEVT_COMBOBOX, &CShowSetPanel::OnKeyChoiceSelected, this);
    fonts->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectFontAndColorPage(this); });

    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg())
        for (int i = 0; i < 3; ++i) m_checks[i]->SetValue((mw->*kFlags[i]).value);
    if (std::vector<PanelSetItem>* panels = cfg->GetPanelSetList()) {
        long row = 0;
        // Row i comes from item i of the panel list. SaveConfig relies on that order, so the rows
        // must not be sorted or filtered.
        for (const PanelSetItem& item : *panels) {
            const std::string name = cfg->GetPanelName(item.id);
            // A name from the configuration wins, and the module's caption stands in when it is
            // empty.
            m_list->InsertItem(row, name.empty() ? GetModuleCaption(item.id) : qm::GbkToWx(name));
            m_list->SetItem(row, 1, qm::GbkToWx(FixedText(item.ShortKey, sizeof item.ShortKey)));
            m_list->SetItem(row, 2, qm::GbkToWx(FixedText(item.AliasName, sizeof item.AliasName)));
            ++row;
        }
    }
}

// Id 105 gives m_checks[1]; an id outside 104 to 106 gives null.
wxCheckBox* CShowSetPanel::CheckBox(int id) const { return id >= 104 && id <= 106 ? m_checks[id - 104] : nullptr; }

void CShowSetPanel::OnListItemSelected(wxExtListEvent& event) {
    event.Skip();
    // A key that the choice does not offer yields wxNOT_FOUND, which leaves the choice without a
    // selection.
    const int at = m_keyChoice->FindString(m_list->GetItemText(event.GetIndex(), 1), true);
    m_keyChoice->SetSelection(at);
}

// Nothing happens when FreeChosenKey reports false, and without a selected row the key is not
// assigned.
void CShowSetPanel::OnKeyChoiceSelected(wxCommandEvent&) {
    std::string key;
    if (!FreeChosenKey(m_keyChoice, key)) return;
    const long row = FirstSelectedRow(m_list);
    if (row >= 0) AssignRowKey(m_list, row, 1, key);
}

bool CShowSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    std::vector<PanelSetItem>* panels = cfg->GetPanelSetList();
    // With a different number of rows, keys and aliases would go to the wrong panels, so nothing
    // is saved then, not even the flags.
    if (!panels || static_cast<long>(panels->size()) != m_list->GetItemCount()) return false;
    bool changed = false;
    for (size_t i = 0; i < panels->size(); ++i) {
        PanelSetItem& item = (*panels)[i];
        // The new texts are built in buffers of exactly the fields' sizes, so the comparison and
        // the copies below can work on whole fields.
        char key[sizeof item.ShortKey], alias[sizeof item.AliasName] = {};
        CopyFixedText(key, sizeof key, CellKey(m_list, i, 1).c_str());
        PutGbk(alias, CellKey(m_list, i, 2));
        // strncmp stops at a terminator, so leftover bytes behind it in the stored field do not
        // count as a change.
        if (std::strncmp(key, item.ShortKey, sizeof key) != 0 || std::strncmp(alias, item.AliasName, sizeof alias) != 0) {
            std::memcpy(item.ShortKey, key, sizeof key);
            std::memcpy(item.AliasName, alias, sizeof alias);
            changed = true;
        }
    }
    // As the store call comes before ||, all three flags are written even when a panel has already
    // changed.
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg())
        for (int i = 0; i < 3; ++i) changed = StoreIfDifferent(mw->*kFlags[i], m_checks[i]->GetValue()) || changed;
    return changed;
}
