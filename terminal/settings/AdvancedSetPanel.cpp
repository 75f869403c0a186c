/*
 * Edits a list of shortcut keys, each with a volume multiple. The constructor builds the controls
 * and loads the stored pairs; the handlers then work on the list and the configuration's free
 * keys, and SaveConfig writes the rows back to OrderMultiData. Column 0 holds the key, column 1
 * the multiple, and a row's index is its index in the array. A row with an empty key is one still
 * waiting for the user to pick a key.
 */
#include "terminal/settings/AdvancedSetPanel.h"

#include <algorithm>
#include <cstring>

#include <wx/button.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/KeyFields.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

using qm::GbkToWx;
using qm::WxToGbk;

CAdvancedSetPanel::CAdvancedSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticBox(this, wxID_ANY, LangText("DEFAULE_MULTIPLE"), wxPoint(0, 0), wxSize(485, 317), 0, "groupBox");
    new wxStaticText(this, wxID_ANY, LangText("IF_CHOOSE_LOTS"), wxPoint(7, 22), wxDefaultSize, 0, "staticText");
    new wxStaticText(this, wxID_ANY, LangText("CAUTION_THIS_FUNCTION"), wxPoint(7, 42), wxDefaultSize, 0,
                     "staticText");
    m_list = new wxExtListCtrl(this, wxID_ANY, wxPoint(8, 62), wxSize(470, 200),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxSIMPLE_BORDER, wxDefaultValidator, wxEmptyString);
    m_list->InsertColumn(0, LangText("ACCELERATOR"), wxLIST_FORMAT_LEFT, -1);
    m_list->InsertColumn(1, LangText("MULTIPLE"), wxLIST_FORMAT_LEFT, -1);
    m_list->SetColumnKind(1, wxEXTLIST_KIND_EDIT);
    wxButton* add = new wxButton(this, 0, LangText("ASKNAMEDLG_ADD"), wxPoint(272, 284), wxSize(75, 25), 0,
                                 wxDefaultValidator, "button");
    wxButton* del = new wxButton(this, 1, LangText("ASKNAMEDLG_DEL"), wxPoint(356, 284), wxSize(75, 25), 0,
                                 wxDefaultValidator, "button");
    new wxStaticText(this, wxID_ANY, LangText("ACCELERATOR"), wxPoint(8, 284), wxDefaultSize, 0, "staticText");
    m_keyChoice = new wxOwnerDrawnComboBox(this, 2, wxEmptyString, wxPoint(75, 284), wxSize(115, 20), 0, nullptr,
                                           wxCB_READONLY, wxDefaultValidator, "comboBox");
    add->Bind(wxEVT_BUTTON, &CAdvancedSetPanel::OnAdd, this);
    del->Bind(wxEVT_BUTTON, &CAdvancedSetPanel::OnDelete, this);
    m_keyChoice->Bind(wxEVT_COMBOBOX, &CAdvancedSetPanel::OnKeySelected, this);
    // Comes last because it fills m_list and m_keyChoice, which must exist by then.
    LoadConfig();
}

void CAdvancedSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    FillKeyChoice(m_keyChoice, true);
    OrderCfg* order = cfg->GetOrderCfg();
    const int n = order->OrderMultiCount();
    for (int i = 0; i < n; ++i) {
        const OrderMultiItem& e = order->OrderMultiData[i];
        m_list->InsertItem(i, GbkToWx(std::string(e.ShortKey, strnlen(e.ShortKey, sizeof e.ShortKey))));
        m_list->SetItem(i, 1, wxString::Format("%d", e.Volume));
    }
}

void CAdvancedSetPanel::SelectRow(long row) {
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(row);
}

// A free key goes to the selected row, and without a selected row nothing is assigned. A key
// already in use brings up the message and empties the box, so that it does not go on showing a
// key the row never got.
void CAdvancedSetPanel::OnKeySelected(wxCommandEvent&) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::string key = ChoiceKey(m_keyChoice);
    if (cfg->IsShortcutKeyFree(key)) {
        const long row = FirstSelectedRow(m_list);
        if (row >= 0) AssignRowKey(m_list, row, 0, key);
        return;
    }
    ShowDuplicateKeyMessage();
    m_keyChoice->SetSelection(wxNOT_FOUND);
    m_keyChoice->SetValue(wxEmptyString);
}

void CAdvancedSetPanel::OnAdd(wxCommandEvent&) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::string key = ChoiceKey(m_keyChoice);
    const long n = m_list->GetItemCount();
    if (n == 0) {
        m_list->InsertItem(0, GbkToWx(key));
        m_list->SetItem(0, 1, "1");
        cfg->OccupyShortcutKey(key);
        SelectRow(0);
        return;
    }
    // While the last row has no key, Add only selects it again, so repeated clicks do not pile up
    // empty rows.
    if (m_list->GetItemText(n - 1, 0).empty()) {
        SelectRow(n - 1);
        return;
    }
    if (cfg->IsShortcutKeyFree(key)) {
        m_list->InsertItem(n, GbkToWx(key));
        cfg->OccupyShortcutKey(key);
    } else {
        // A key already in use is no error here: the row starts without one, and since it is
        // selected below, the next free key picked in the box goes to it.
        m_list->InsertItem(n, wxEmptyString);
    }
    m_list->SetItem(n, 1, "1");
    SelectRow(n);
}

void CAdvancedSetPanel::OnDelete(wxCommandEvent&) { DeleteSelectedKeyRows(m_list, 0); }

// Returns whether the stored pairs now differ from before; false also when there is no
// configuration.
bool CAdvancedSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    OrderCfg* order = cfg->GetOrderCfg();
    // The loop counts OrderMultiDataNum up again from zero, so the old count is kept to notice
    // added or deleted rows.
    const int old = order->OrderMultiDataNum;
    order->OrderMultiDataNum = 0;
    bool changed = false;
    // Rows beyond the array's capacity are not stored.
    const long n = std::min<long>(m_list->GetItemCount(), ORDER_MULTI_DATA_MAX);
    for (long i = 0; i < n; ++i) {
        OrderMultiItem e;
        // The record is copied whole into the configuration, so it is zeroed first to carry no
        // leftover stack bytes.
        std::memset(&e, 0, sizeof e);
        CopyFixedText(e.ShortKey, sizeof e.ShortKey, WxToGbk(m_list->GetItemText(i, 0)).c_str());
        e.Volume = LeadingInt(m_list->GetItemText(i, 1));
        OrderMultiItem& stored = order->OrderMultiData[i];
        if (std::strncmp(e.ShortKey, stored.ShortKey, sizeof e.ShortKey) != 0 || e.Volume != stored.Volume) {
            stored = e;
            changed = true;
        }
        ++order->OrderMultiDataNum;
    }
    // Comparing rows is not enough: deleting the last two of five leaves the first three equal, so
    // only the count shows the change. Slots 3 and up are then zeroed, which clears out the
    // deleted pairs.
    if (order->OrderMultiDataNum != old) {
        for (int i = order->OrderMultiDataNum; i < ORDER_MULTI_DATA_MAX; ++i)
            std::memset(&order->OrderMultiData[i], 0, sizeof order->OrderMultiData[i]);
        changed = true;
    }
    return changed;
}
