/*
 * Helpers shared by settings pages for shortcut keys, whose occupied or free state is held by
 * CfgMgr. A key picked from a drop-down is tested there first; when it replaces another, the old
 * key is released and the new one occupied, in a list row or in a RememberedKeyChoice.
 * OneCharKeyField works apart from that and only compares a typed character with its partner
 * fields.
 */
#include "terminal/settings/KeyFields.h"

#include <cstring>

#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/SettingsEvents.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

// Appends without clearing, so a choice should be filled once. The empty entry is added even when
// there is no CfgMgr.
void FillKeyChoice(wxOwnerDrawnComboBox* choice, bool emptyEntry) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (emptyEntry) choice->Append(wxEmptyString);
    if (!cfg) return;
    for (const auto& key : cfg->GetKeyNameMap()) choice->Append(qm::GbkToWx(key.second));
}

void ShowDuplicateKeyMessage() {
    ShowModalBoxByKey("DUPLICATE_SHORTCUTKEY_PLEASE_CHOOSE_AGAIN", "OIP_ERROR", wxOK | wxICON_QUESTION);
}

std::string CellKey(wxExtListCtrl* list, long row, int col) { return qm::WxToGbk(list->GetItemText(row, col)); }

std::string ChoiceKey(wxOwnerDrawnComboBox* choice) { return qm::WxToGbk(choice->GetValue()); }

// The key is handed back even when it is taken; only the return value tells whether it may be
// used.
bool FreeChosenKey(wxOwnerDrawnComboBox* choice, std::string& key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    key = ChoiceKey(choice);
    if (cfg->IsShortcutKeyFree(key)) return true;
    ShowDuplicateKeyMessage();
    return false;
}

// Does not test whether the key is free; FreeChosenKey does that. The old key is read before the
// cell is overwritten, and released before the new one is occupied, so assigning the same key
// again leaves it occupied.
void AssignRowKey(wxExtListCtrl* list, long row, int col, const std::string& key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::string old = CellKey(list, row, col);
    list->SetItem(row, col, qm::GbkToWx(key));
    if (!old.empty()) cfg->ReleaseShortcutKey(old);
    cfg->OccupyShortcutKey(key);
}

void DeleteSelectedKeyRows(wxExtListCtrl* list, int keyCol) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    for (long row = 0; row < list->GetItemCount();) {
        if (!list->IsSelected(row)) {
            ++row;
            continue;
        }
        // The key is known only from the cell, so it must be read and released before the row
        // goes.
        const std::string key = CellKey(list, row, keyCol);
        if (!key.empty()) cfg->ReleaseShortcutKey(key);
        list->DeleteItem(row);
    }
}

long FirstSelectedRow(wxExtListCtrl* list) { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

void RememberedKeyChoice::Attach(wxOwnerDrawnComboBox* choice, const char* stored) {
    m_choice = choice;
    FillKeyChoice(choice, false);
    m_key = stored ? stored : "";
    choice->SetValue(qm::GbkToWx(m_key));
}

void RememberedKeyChoice::OnSelected() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || !m_choice) return;
    const std::string key = ChoiceKey(m_choice);
    // Choosing the held key again ends here; once occupied by this choice, it would otherwise be
    // reported as a duplicate.
    if (key == m_key) return;
    if (cfg->IsShortcutKeyFree(key)) {
        cfg->ReleaseShortcutKey(m_key);
        m_key = key;
        cfg->OccupyShortcutKey(key);
        return;
    }
    ShowDuplicateKeyMessage();
    m_choice->SetValue(qm::GbkToWx(m_key));
}

bool SetHotKeyText(CfgText20& setting, const char* text) {
    if (std::strcmp(text, setting.value) == 0) return false;
    CopyFixedText(setting.value, sizeof setting.value, text);
    setting.modified = true;
    return true;
}

// The binding keeps the address of this object, so it must not be moved or destroyed while the
// field can still send events.
void OneCharKeyField::Attach(wxTextCtrl* field, std::vector<wxTextCtrl*> partners) {
    m_field = field;
    m_partners = std::move(partners);
    field->SetMaxLength(1);
    field->Bind(wxEVT_CHAR, &OneCharKeyField::OnChar, this);
}

void OneCharKeyField::OnChar(wxKeyEvent& event) {
    const wxChar c = event.GetUnicodeKey();
    // Editing keys (Backspace, Tab, arrows, Delete) pass.
    if (c == WXK_NONE || c < 32 || c == 127) {
        event.Skip();
        return;
    }
    // Returning without Skip swallows the character, so it does not reach the field.
    if (c > 126 || c == ' ') return;
    for (wxTextCtrl* partner : m_partners) {
        const wxString text = partner->GetValue();
        // The comparison is exact: "a" and "A" are different keys.
        if (!text.empty() && text[0] == c) {
            m_field->ChangeValue(wxEmptyString);
            m_field->SetFocus();
            ShowDuplicateKeyMessage();
            return;
        }
    }
    event.Skip();
}

// Text can also arrive by pasting or ChangeValue, without passing OnChar, so the range is tested
// again.
char OneCharKeyField::Value() const {
    const wxString text = m_field->GetValue();
    if (text.empty()) return 0;
    const wxChar c = text[0];
    return c > 32 && c < 127 ? static_cast<char>(c) : 0;
}

void OnSelectFontAndColorPage(wxWindow* page) {
    if (!page || !page->GetParent()) return;
    wxCommandEvent select(wxEVT_CONFIGDLG_SELECT_PAGE, 0);
    select.SetInt(57);
    page->GetParent()->GetEventHandler()->AddPendingEvent(select);
}
