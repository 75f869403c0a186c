/*
 * Builds the settings tree, makes pages when they are first selected, and on OK turns their saves
 * into one posted change message. SelectPage and a click both end in OnTreeSelChanged, which makes
 * the page if needed and has ShowPage hide the others. m_pages holds an entry for each page id in
 * the tree, null until the page is made, and OK saves only made pages, apart from the group edits
 * shared by pages 52 and 54. Two replaceable hooks can take over page making and text storage.
 */
#include "terminal/settings/ConfigAppDlg.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/statline.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/settings/AdvancedSetPanel.h"
#include "terminal/settings/AutoOpenCloseSetPanel.h"
#include "terminal/settings/CancelOrderSetPanel.h"
#include "terminal/settings/FontAndColorSetPanel.h"
#include "terminal/settings/GeneralSetPanel.h"
#include "terminal/settings/GroupSetPanel.h"
#include "terminal/settings/KeyboardOrderSetPanel.h"
#include "terminal/settings/MouseOpenOrderSetPanel.h"
#include "terminal/settings/PageTree.h"
#include "terminal/settings/PromptSetPanel.h"
#include "terminal/settings/RiskManagerSetPanel.h"
#include "terminal/settings/SelfGroupSetPanel.h"
#include "terminal/settings/SettingsEvents.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/settings/ShowSetPanel.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/settings/VarietyInfoSetPanel.h"
#include "terminal/settings/WorkingGroups.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// A function-local static is constructed on first use, so the hook can be set at any time; while
// it is empty the built-in pages are made.
SettingsPageMaker& PageMaker() {
    static SettingsPageMaker maker;
    return maker;
}

ChangeTextStore& TextStore() {
    static ChangeTextStore store;
    return store;
}

const wxPoint kPagePos(172, 8);
const wxSize kPageSize(487, 337);

} // namespace

// An installed maker takes over before the id is even looked up. Otherwise unknown ids and group
// nodes give null, an entry with a module becomes a table page for it, and the remaining ids go
// through the switch. An id that is listed but has no case gets an empty page.
CSettingsPage* MakeSettingsPage(int id, wxWindow* parent, const wxPoint& pos, const wxSize& size) {
    if (PageMaker()) return PageMaker()(id, parent, pos, size);
    const SettingsPageEntry* entry = FindSettingsPage(id);
    if (!entry || entry->group) return nullptr;
    if (entry->module) return new CTableSetPanel(parent, entry->module, true, pos, size);
    switch (id) {
    case 52: return new CSelfGroupSetPanel(parent, pos, size);
    case 53: return new CVarietyInfoSetPanel(parent, pos, size);
    case 54: return new CGroupSetPanel(parent, pos, size);
    case 56: return new CShowSetPanel(parent, pos, size);
    case 57: return new CFontAndColorSetPanel(parent, pos, size);
    case 59: return new CGeneralSetPanel(parent, pos, size);
    case 60: return new CAutoOpenCloseSetPanel(parent, pos, size);
    case 62: return new CKeyboardOpenOrderSetPanel(parent, pos, size);
    case 63: return new CMouseOpenOrderSetPanel(parent, pos, size);
    case 64: return new CAdvancedSetPanel(parent, pos, size);
    case 72: return new CGeneralCancelOrderSetPanel(parent, pos, size);
    case 73: return new CRiskManagerSetPanel(parent, pos, size);
    case 74: return new CPromptSetPanel(parent, pos, size);
    default: return new CEmptySettingsPage(parent, pos, size);
    }
}

void SetSettingsPageMaker(SettingsPageMaker maker) { PageMaker() = std::move(maker); }
void SetChangeTextStore(ChangeTextStore store) { TextStore() = std::move(store); }

// The event carries just the entry id, so the text has to be stored before posting.
// AddPendingEvent queues a copy, which the target handles later from the event loop, so a local
// event is enough.
bool AnnounceChangeCodes(const std::vector<int>& codes, wxEvtHandler* target) {
    if (codes.empty() || !target) return false;
    const std::string text = JoinChangeCodes(codes);
    int32_t id = 0;
    const bool stored = TextStore() ? TextStore()(text, id) : PutShareData(text.c_str(), nullptr, id, 0, 0);
    if (!stored) return false;
    wxCommandEvent event(wxEVT_CONFIG_ITEMS_CHANGED, 0);
    event.SetInt(id);
    target->AddPendingEvent(event);
    return true;
}

CConfigAppDlg::CConfigAppDlg(wxWindow* parent, int initialPage)
    : wxDialog(parent, wxID_ANY, LangText("CONFIG_TITLE"), wxDefaultPosition, wxSize(700, 450),
               wxDEFAULT_DIALOG_STYLE, "dialog") {
    LogDialogCreation(__FILE_NAME__, __LINE__, this);
    m_tree = new wxTreeCtrl(this, 0, wxPoint(8, 6), wxSize(158, 351),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, wxDefaultValidator, "treeCtrl");
    new wxStaticLine(this, 5105, wxPoint(167, 351), wxSize(492, 1), wxLI_HORIZONTAL, "staticLine");
    new wxButton(this, wxID_OK, LangText("ASKNAMEDLG_OK"), wxPoint(478, 378), wxSize(75, 25));
    new wxButton(this, wxID_CANCEL, LangText("ASKNAMEDLG_CANCEL"), wxPoint(581, 378), wxSize(75, 25));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    if (CfgMgr* cfg = CfgMgr::GetInstance()) cfg->RefreshFreeShortcutKeys();

    // Handlers are bound before the first page is selected, because SelectPage shows a page only
    // through the selection event.
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CConfigAppDlg::OnTreeSelChanged, this);
    Bind(wxEVT_BUTTON, &CConfigAppDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CConfigAppDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CONFIGDLG_SELECT_PAGE, &CConfigAppDlg::OnSelectPage, this);
    Bind(wxEVT_CONFIGDLG_GROUP_CHANGED, &CConfigAppDlg::OnGroupChanged, this);
    Bind(wxEVT_CHAR_HOOK, &CConfigAppDlg::OnCharHook, this);

    m_pages.clear();
    m_items.clear();
    CreateTree();
    if (initialPage >= 0) SelectPage(initialPage);
}

CConfigAppDlg::~CConfigAppDlg() {
    ClearGroupWorkList();
    if (CfgMgr* cfg = CfgMgr::GetInstance()) cfg->RefreshFreeShortcutKeys();
    // The maps hold plain pointers. The pages are made as children of the dialog, and wxWidgets
    // destroys child windows with their parent.
    m_pages.clear();
    m_items.clear();
}

void CConfigAppDlg::CreateTree() {
    m_tree->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxTreeItemId root = m_tree->AddRoot(wxEmptyString);
    std::map<int, wxTreeItemId> nodes;
    // Parents must come before their children in this list: an entry whose parent has no node yet
    // is hung directly under the hidden root.
    for (const SettingsPageEntry* e : VisibleSettingsPages(CurrentSettingsServiceFacts())) {
        const auto parent = e->parent ? nodes.find(e->parent) : nodes.end();
        const wxTreeItemId under = parent == nodes.end() ? root : parent->second;
        const wxTreeItemId item = m_tree->AppendItem(under, LangText(e->key), -1, -1, new wxTreeItemIntData(e->id));
        nodes[e->id] = item;
        // Group nodes get no entry in either map, so SelectPage ignores their ids.
        if (!e->group) {
            m_pages[e->id] = nullptr;
            m_items[e->id] = item;
        }
    }
    m_tree->ExpandAll();
}

void CConfigAppDlg::OnTreeSelChanged(wxTreeEvent& event) {
    event.Skip();
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    const auto* data = dynamic_cast<wxTreeItemIntData*>(m_tree->GetItemData(item));
    if (!data) return;
    const int id = data->value;
    const SettingsPageEntry* entry = FindSettingsPage(id);
    if (!entry) return;
    // A group has no page of its own. Selecting its first child raises this event again, and that
    // nested call shows the page.
    if (entry->group) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId child = m_tree->GetFirstChild(item, cookie);
        if (child.IsOk()) m_tree->SelectItem(child);
        return;
    }
    const auto it = m_pages.find(id);
    if (it == m_pages.end()) return;
    // A page is made once and kept, so its edits survive a visit to another page. If making it
    // gave null, the next selection tries again.
    if (!it->second) {
        it->second = MakeSettingsPage(id, this, kPagePos, kPageSize);
        if (it->second) ++m_made;
    }
    ShowPage(it->second);
}

void CConfigAppDlg::ShowPage(CSettingsPage* page) {
    if (!page) return;
    for (auto& p : m_pages) {
        if (!p.second) continue;
        // The pages share one rectangle, so the others must be hidden. Each made page is told its
        // new state before its visibility changes.
        const bool show = p.second == page;
        p.second->OnPageShown(show);
        p.second->Show(show);
    }
}

void CConfigAppDlg::SelectPage(int id) {
    const auto it = m_items.find(id);
    if (it != m_items.end()) m_tree->SelectItem(it->second);
}

void CConfigAppDlg::OnCharHook(wxKeyEvent& event) {
    // Escape in a list's in-place editor abandons the edit, not the dialog.
    wxWindow* focus = FindFocus();
    if (event.GetKeyCode() == WXK_ESCAPE && focus && dynamic_cast<wxExtListMainWindow*>(focus->GetParent())) {
        // Handling the hook would normally suppress the key events that follow. This call lets
        // Escape still reach the editor, while leaving out Skip() keeps it from acting as Cancel.
        event.DoAllowNextEvent();
        return;
    }
    event.Skip();
}

void CConfigAppDlg::OnSelectPage(wxCommandEvent& event) { SelectPage(event.GetInt()); }

void CConfigAppDlg::OnGroupChanged(wxCommandEvent&) {
    if (auto* contents = dynamic_cast<CSelfGroupSetPanel*>(GetPage(52))) contents->RefreshGroupList();
}

void CConfigAppDlg::OnOk(wxCommandEvent& event) {
    // Skip() only marks the event, so the dialog's own closing follows after this body has saved.
    event.Skip();
    if (!CfgMgr::GetInstance()) return;
    // The callback returns false for an id without a made page, and otherwise reports the outcome
    // through changed. If only page 60 was opened, only its SaveConfig can run.
    const std::vector<int> codes = CollectChangeCodes([this, cfg = CfgMgr::GetInstance()](int id, bool& changed) {
        CSettingsPage* page = GetPage(id);
        // Group edits made on page 54 alone are written as page 52's save would write them.
        if (id == 52 && !page && GetPage(54)) {
            changed = IsWorkingGroupsChanged();
            if (changed) WriteWorkingGroups(cfg->GetCurrentGroupName());
            return true;
        }
        if (!page) return false;
        changed = page->SaveConfig();
        return true;
    });
    AnnounceChangeCodes(codes, GetParent() ? GetParent()->GetEventHandler() : nullptr);
}

void CConfigAppDlg::OnCancel(wxCommandEvent& event) {
    // Page 57 writes its edits into the live records as they are made, so it has to hear of the
    // cancel.
    if (CSettingsPage* fonts = GetPage(57)) fonts->OnDialogCancelled();
    event.Skip();
}

CSettingsPage* CConfigAppDlg::GetPage(int id) const {
    const auto it = m_pages.find(id);
    return it == m_pages.end() ? nullptr : it->second;
}

wxTreeItemId CConfigAppDlg::GetItem(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? wxTreeItemId() : it->second;
}

CSettingsPage* CConfigAppDlg::ShownPage() const {
    for (const auto& p : m_pages)
        if (p.second && p.second->IsShown()) return p.second;
    return nullptr;
}
