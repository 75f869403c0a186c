/*
 * Provides the common base of the local order pages: a panel whose list covers the client area,
 * with maps between list rows and their keys, and command buttons, menus and log texts on top. A
 * command starts from the first selected row, looks up its key and splits it into a kind and an
 * id; kind 0 opens the commands meant for local rows only. Menu ids are offered to the derived
 * page first and to the list behaviour after that. The row maps are separate from the list, so
 * code that refills the list also has to call ClearRowKeys and RememberRow.
 */
#include "terminal/localorderpanels/LocalOrderPage.h"

#include <algorithm>
#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/StaticTexts.h"
#include "terminal/widgets/list/ExtListCtrl.h"

wxDEFINE_EVENT(wxEVT_LOCAL_RUNNOW_STATE, wxCommandEvent);

namespace {

// A button that tells the windows above it when its enabled or shown state changes.
class StateButton : public wxButton {
public:
    using wxButton::wxButton;
    bool Enable(bool enable = true) override { return Told(wxButton::Enable(enable)); }
    bool Show(bool show = true) override { return Told(wxButton::Show(show)); }

private:
    // wxButton reports true only for a real change, so enabling an enabled button sends nothing.
    // ProcessWindowEvent runs the handlers at once, before Enable or Show returns, and a command
    // event climbs to the parent windows if no handler stops it.
    bool Told(bool changed)
    {
        if (changed) {
            wxCommandEvent event(wxEVT_LOCAL_RUNNOW_STATE, GetId());
            event.SetEventObject(this);
            ProcessWindowEvent(event);
        }
        return changed;
    }
};

// Start of a page's export file name: the module caption for the PL order, parked and position
// stop-profit/stop-loss pages, the panel name (the user's alias, else the caption) for the others.
wxString ExportName(int id)
{
    if (id == GID_QUERY_ORDER_POSITION || id == GID_QUERY_ORDER_PARKED || id == GID_QUERY_ORDER_POSIPL)
        return GetModuleCaption(id);
    // Without a configuration manager the export name simply starts empty.
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? qm::LanguageTextToWx(cfg->GetPanelName(id)) : wxString();
}

} // namespace

CLocalOrderPage::CLocalOrderPage(wxWindow* parent, const LocalOrderPageSetup& setup)
    : wxPanel(parent, setup.id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_setup(setup)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    m_list = new wxExtListCtrl(this, wxID_ANY, wxPoint(0, 35), wxDefaultSize,
                               wxLC_REPORT | wxLC_VRULES | wxLC_EXT_ALTERNATE_ROWS);
    ListBehaviourParams params;
    params.listId = setup.id;
    params.settingsPage = setup.settingsPage;
    params.exportPrefix = ExportName(setup.id);
    params.leftAligned = setup.leftAligned;
    params.rowSeparator = setup.rowSeparator;
    // The bounds are copied into the lambda because setup belongs to the caller and may be gone
    // when a column is tested. Both ends are accepted.
    const int first = setup.firstColumn, last = setup.lastColumn;
    params.acceptColumn = [first, last](int id) { return id >= first && id <= last; };
    // This callback and the next reach pure virtual methods, so neither may run before the derived
    // page's constructor has taken over.
    params.refill = [this] { ReloadFromBoxes(); };
    params.rowInstrument = [this](long row) { return RowInstrument(row); };
    m_behaviour = std::make_unique<CListBehaviour>(this, m_list, params);
    m_behaviour->BindNotices(false);
    m_behaviour->ApplySettings(true);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &CLocalOrderPage::OnContextMenu, this);
    Bind(wxEVT_SIZE, &CLocalOrderPage::OnSize, this);
}

// Defined here because the header only forward-declares CListBehaviour, and unique_ptr needs the
// complete type to delete it.
CLocalOrderPage::~CLocalOrderPage() = default;

void CLocalOrderPage::InitListColumns()
{
    // Column positions can differ after the rebuild, so an index taken from ColumnIndex earlier
    // has to be looked up again.
    m_list->DeleteAllItems();
    m_list->DeleteAllColumns();
    // The same behaviour: its notices are bound to this page and its list.
    m_behaviour->ApplySettings(true);
}

void CLocalOrderPage::OnSize(wxSizeEvent& event)
{
    // Only y changes: a button 25 high at y = -30 ends at -5, just above the visible area. The
    // controls still exist, so they can be found by id and keep their state, which BoxValue relies
    // on.
    for (wxWindow* child : GetChildren()) {
        const int id = child->GetId();
        if (id >= m_setup.firstControl && id <= m_setup.lastControl) child->Move(child->GetPosition().x, -30);
    }
    const wxSize size = GetClientSize();
    // The list takes the whole area, including the strip left for the buttons at creation. The
    // clamp keeps a size of -1 from reaching SetSize, where it would mean a default.
    m_list->SetSize(0, 0, std::max(0, size.x), std::max(0, size.y));
    event.Skip();
}

// ---------------------------------------------------------------- row keys

void CLocalOrderPage::ClearRowKeys()
{
    m_keyToRow.clear();
    m_rowToKey.clear();
}

// Each map overwrites only its own entry. If "0,7" is remembered for row 2 and then for row 5,
// RowOfKey gives 5 while KeyOfRow(2) still gives "0,7", so moving rows calls for clearing and
// remembering them all again.
void CLocalOrderPage::RememberRow(long row, const std::string& key)
{
    m_keyToRow[key] = row;
    m_rowToKey[row] = key;
}

std::string CLocalOrderPage::KeyOfRow(long row) const
{
    // An unknown row, -1 included, gives an empty key that SplitRowKey rejects, so the result of
    // FirstSelectedRow can be passed in unchecked.
    auto it = m_rowToKey.find(row);
    return it == m_rowToKey.end() ? std::string() : it->second;
}

long CLocalOrderPage::RowOfKey(const std::string& key) const
{
    auto it = m_keyToRow.find(key);
    return it == m_keyToRow.end() ? -1 : it->second;
}

long CLocalOrderPage::FirstSelectedRow() const
{
    return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool CLocalOrderPage::SplitRowKey(const std::string& key, int& kind, std::string& id)
{
    // The split is at the first comma: "0,123" gives kind 0 and id "123", and "1,a,b" gives id
    // "a,b". On failure neither output is touched. The kind has to be numeric, as atoi turns other
    // text into 0, the kind of local rows.
    const size_t comma = key.find(',');
    if (comma == std::string::npos || comma == 0) return false;
    kind = std::atoi(key.substr(0, comma).c_str());
    id = key.substr(comma + 1);
    return true;
}

bool CLocalOrderPage::SelectedRowKey(int& kind, std::string& id, long* row) const
{
    const long r = FirstSelectedRow();
    // Written even when the result is false, so a caller can tell no selection (-1) from a row
    // whose key is unusable.
    if (row) *row = r;
    return r >= 0 && SplitRowKey(KeyOfRow(r), kind, id);
}

int CLocalOrderPage::ColumnIndex(int columnId) const
{
    const auto& map = m_behaviour->GetColumnMap();
    auto it = map.find(columnId);
    return it == map.end() ? -1 : it->second;
}

void CLocalOrderPage::SetCell(long row, int columnId, const wxString& text)
{
    // Columns the user has hidden are skipped, so callers may write every column without looking
    // at the settings.
    const int col = ColumnIndex(columnId);
    if (col >= 0) m_list->SetItem(row, col, text);
}

// ---------------------------------------------------------------- commands

void CLocalOrderPage::CreateCommandButtons(const LocalOrderCommands& ids, const int (&x)[7], int wideWidth)
{
    // The table order ties each button to its position: x[0] is query and x[6] is cancel all. The
    // first five are 53 wide, the last two take wideWidth.
    const struct {
        int id;
        const char* key;
    } buttons[] = {{ids.query, "BTN_QP_BUTTONQUERY"},   {ids.edit, "BTN_QP_BUTTONEDIT"},
                   {ids.cancel, "BTN_QP_BUTTONDELETE"}, {ids.pause, "BTN_QP_BUTTONPAUSE"},
                   {ids.activate, "BTN_QP_BUTTONACTIVE"}, {ids.runNow, "BTN_QP_BUTTONDONOW"},
                   {ids.cancelAll, "BTN_QP_BUTTONCLEAR"}};
    for (int i = 0; i < 7; ++i) {
        const wxPoint at(x[i], 5);
        const wxSize size(i < 5 ? 53 : wideWidth, 25);
        // Run now alone needs to announce its state. The panel owns all these buttons as child
        // windows and destroys them with itself.
        if (buttons[i].id == ids.runNow)
            new StateButton(this, buttons[i].id, PageText(buttons[i].key), at, size);
        else
            new wxButton(this, buttons[i].id, PageText(buttons[i].key), at, size);
    }
}

void CLocalOrderPage::AppendCommandMenu(wxMenu& menu, bool onRow, const LocalOrderCommands& ids)
{
    int kind = -1;
    std::string id;
    // With no usable key the kind stays outside the valid ones, which hides the local-only items.
    // On a row with key "0,15" all seven commands appear; with "1,15" only query, cancel and
    // cancel all.
    if (!SelectedRowKey(kind, id)) kind = -1;
    menu.Append(ids.query, PageText("CONTEXTMENU_QP_BUTTONQUERY"));
    menu.AppendSeparator();
    if (!onRow) return;
    if (kind == 0) menu.Append(ids.edit, PageText("CONTEXTMENU_QP_BUTTONEDIT"));
    menu.Append(ids.cancel, PageText("CONTEXTMENU_QP_BUTTONDELETE"));
    if (kind == 0) {
        menu.Append(ids.pause, PageText("CONTEXTMENU_QP_BUTTONPAUSE"));
        menu.Append(ids.activate, PageText("CONTEXTMENU_QP_BUTTONACTIVE"));
        menu.Append(ids.runNow, PageText("CONTEXTMENU_QP_BUTTONDONOW"));
    }
    menu.Append(ids.cancelAll, PageText("CONTEXTMENU_QP_BUTTONCLEAR"));
    menu.AppendSeparator();
}

bool CLocalOrderPage::SelectedForCommand(int& kind, std::string& id, long& row, wxWindow* boxParent)
{
    row = FirstSelectedRow();
    // Only a missing selection brings up the box; a row with an unusable key returns false
    // silently.
    if (row < 0) {
        PageBox("SELECT_NOTHING", "SELECT_TITLE", kPageErrorBox, boxParent ? boxParent : this);
        return false;
    }
    return SplitRowKey(KeyOfRow(row), kind, id);
}

bool CLocalOrderPage::BoxValue(int id, int missing) const
{
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
    return box ? box->GetValue() : missing != 0;
}

void CLocalOrderPage::EnableLocalCommands(const LocalOrderCommands& ids)
{
    int kind = 0;
    std::string id;
    // Without a usable selection the controls keep their present state. When the run-now button
    // does change here, its StateButton override also sends the state event.
    if (!SplitRowKey(KeyOfRow(FirstSelectedRow()), kind, id)) return;
    for (int ctrl : {ids.edit, ids.pause, ids.activate, ids.runNow})
        if (wxWindow* w = wxWindow::FindWindowById(ctrl)) w->Enable(kind == 0);
}

// ---------------------------------------------------------------- menu

wxMenu* CLocalOrderPage::BuildContextMenu(bool onRow)
{
    auto* menu = new wxMenu;
    AppendOwnMenuItems(*menu, onRow);
    // The page's own items come first and the behaviour adds the shared ones. The setup flag
    // widens only the shared part, and the caller has to delete the returned menu.
    return m_behaviour->BuildContextMenu(onRow || m_setup.groupsOffRows, menu);
}

void CLocalOrderPage::RunMenuCommand(int id)
{
    if (id == 0) return;
    {
        // The inner braces release the lock before the group check. Without them group commands
        // would run under it, and the guard further down would take it a second time.
        CCritSecGuard guard(CommandLock());
        if (RunOwnCommand(id)) return;
    }
    // Group items run without the lock, the other shared commands under it.
    if (id >= qm_list::kCmdFirstGroup && id <= qm_list::kCmdLastGroup) {
        m_behaviour->HandleCommand(id);
        return;
    }
    CCritSecGuard guard(CommandLock());
    m_behaviour->HandleCommand(id);
}

void CLocalOrderPage::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu* menu = BuildContextMenu(event.GetId() != 0);
    const int id = ShowPopupMenu(this, menu, -1, -1);
    // The chosen id is a plain number, so the menu can go before the command runs, which may take
    // long or open a dialog.
    delete menu;
    RunMenuCommand(id);
}

// ---------------------------------------------------------------- log texts

void GetListRowLogText(long row, wxString& text, wxExtGenericListCtrl* list)
{
    text.clear();
    if (!list || row < 0 || row >= list->GetItemCount()) return;
    const int columns = list->GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        wxExtListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, item);
        // Two columns give "A=[1], B=[2]"; the last cell gets no separator.
        text += wxString::Format("%s=[%s]%s", item.GetText(), list->GetItemText(row, c), c + 1 < columns ? ", " : "");
    }
}

wxString GetListRowLogText(long row, wxExtGenericListCtrl* list)
{
    wxString text;
    GetListRowLogText(row, text, list);
    return text;
}

void GetListAllRowsLogText(wxExtGenericListCtrl* list, wxString& text)
{
    text.clear();
    if (!list) return;
    const long rows = list->GetItemCount();
    for (long r = 0; r < rows; ++r) {
        // The break goes before every row but the first, so three rows give two breaks and no
        // trailing one.
        if (r > 0) text += "\n";
        text += GetListRowLogText(r, list);
    }
}

bool PageOrderSetting(CfgBool OrderCfg::*member, bool absent)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr;
    return order ? (order->*member).value : absent;
}

int SubscribedPackageSize(const std::vector<int>& businessIds, int bid)
{
    if (std::find(businessIds.begin(), businessIds.end(), bid) == businessIds.end()) return -1;
    const int size = GetBusinessPackageSize(bid);
    // A size of zero or less also becomes -1, which PostPackageToPage refuses as an expected size.
    return size > 0 ? size : -1;
}

void SubscribePage(const std::vector<int>& businessIds, int pageId, int (*callback)(int32_t, char*), bool on)
{
    // The service is looked up on each call, and without one nothing is subscribed or remembered,
    // so the caller has to call again later. Ending needs the same business ids and page id as
    // starting.
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) return;
    for (int bid : businessIds) {
        if (on) svc->SubscribeBusinessData(bid, pageId, callback, false);
        else svc->UnSubscribeBusinessData(bid, pageId);
    }
}

void WritePageUserLine(const char* prefixUtf8, const wxString& rows)
{
    // The parts are joined as Unicode and converted to GBK once, since the prefix arrives as UTF-8
    // and the rows as wxString.
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8(prefixUtf8) + "\n\"\n" + rows + "\n\""));
}

wxString PageText(const char* key) { return LangText(key); }

int PageBox(const char* textKey, const char* captionKey, long style, wxWindow* parent)
{
    return ShowModalBoxByKey(textKey, captionKey, style, parent);
}

int PageBoxText(const wxString& text, const char* captionKey, long style, wxWindow* parent)
{
    // Only the caption is a language key here; the text is shown as given.
    return ShowModalBox(text, LangText(captionKey), style, parent);
}
