#include "terminal/views/ListBehaviour.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/StaticTexts.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "terminal/widgets/msgbox/MessageBoxDlg.h"

using namespace qm_list;

wxColour ColourFromCfg(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    return wxColour(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int32_t ColourToCfg(const wxColour& colour)
{
    return static_cast<int32_t>(colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16));
}

bool FontToCfg(const wxFont& font, char (&out)[32])
{
    if (!font.IsOk()) return false;
    const std::string text = qm::WxToGbk(font.GetNativeFontInfoUserDesc());
    if (text.empty() || text.size() > sizeof(out) - 1) return false;
    std::memset(out, 0, sizeof(out));
    std::memcpy(out, text.data(), text.size());
    return true;
}

wxFont FontFromCfg(const char* description)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!description || !*description) return font;
    wxFont read;
    if (!read.SetNativeFontInfoUserDesc(qm::GbkToWx(description)) || !read.IsOk()) return font;
    const wxString face = MapFontFace(read.GetFaceName());
    // The generic families are always there; another face must be installed, else the
    // default font of that size stands in.
    const bool generic = face.IsSameAs("Sans", false) || face.IsSameAs("Serif", false) ||
                         face.IsSameAs("Monospace", false) || face.empty();
    if (!generic && !wxFontEnumerator::IsValidFacename(face)) {
        if (read.GetPointSize() > 0) font.SetPointSize(read.GetPointSize());
        return font;
    }
    read.SetFaceName(face);
    return read;
}

wxString ListText(const char* key) { return LangText(key); }

wxString ExportCell(const wxString& cell)
{
    if (cell.find_first_of(",\"\r\n") == wxString::npos) return cell;
    wxString quoted = cell;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

CListBehaviour::CListBehaviour(wxWindow* panel, wxExtGenericListCtrl* list, ListBehaviourParams params)
    : m_panel(panel), m_list(list), m_params(std::move(params))
{
    showMessage = [this](const wxString& text, const wxString& caption) {
        ShowMessageBoxDlg(text, caption, wxOK | wxICON_QUESTION, m_panel);
    };
}

// ---------------------------------------------------------------- menu

wxMenu* BuildListContextMenu(bool onRow, bool rowSeparator, bool ownGroupEntry, wxMenu* menu)
{
    if (!menu) menu = new wxMenu;
    menu->Append(kCmdAutoColumnWidth, ListText("CONTEXTMENU_AUTO_ADJUST_COL_WIDTH"));
    menu->Append(kCmdExport, ListText("CONTEXTMENU_EXPORT"));
    menu->Append(kCmdColumnConfig, ListText("CONTEXTMENU_COLUMNCONFIG"));
    if (!onRow) return menu;
    if (rowSeparator) menu->AppendSeparator();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!ownGroupEntry || !cfg) return menu;
    auto* groups = new wxMenu;
    const int count = cfg->GetInstrumentGroupCount();
    for (int i = 0; i < count && kCmdFirstGroup + i <= kCmdLastGroup; ++i) {
        CInstrumentGroup* g = cfg->GetInstrumentGroup(i);
        if (g && g->IsVisible()) groups->Append(kCmdFirstGroup + i, qm::GbkToWx(g->GetName()));
    }
    if (groups->GetMenuItemCount() == 0) {
        delete groups;
        return menu;
    }
    if (!rowSeparator) menu->AppendSeparator();
    menu->AppendSubMenu(groups, ListText("CONTEXTMENU_ADDTOMYSELF"));
    return menu;
}

wxMenu* CListBehaviour::BuildContextMenu(bool onRow, wxMenu* menu)
{
    return BuildListContextMenu(onRow, m_params.rowSeparator, m_params.ownGroupEntry, menu);
}

int CListBehaviour::ShowContextMenu(bool onRow, wxMenu* ownEntries)
{
    wxMenu* menu = BuildContextMenu(onRow, ownEntries);
    const int id = ShowPopupMenu(m_panel, menu, -1, -1);
    delete menu;
    if (id != 0) HandleCommand(id);
    return id;
}

void CListBehaviour::BindNotices(bool contextMenu)
{
    m_list->Bind(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, [this](wxExtListEvent& event) {
        OnColumnResized(event.GetColumn());
        event.Skip();
    });
    if (contextMenu)
        m_list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU,
                     [this](wxContextMenuEvent& event) { ShowContextMenu(event.GetId() == 1); });
    m_panel->Bind(wxEVT_CFG_CHANGED, [this](wxCommandEvent& event) {
        ApplySettings(false);
        event.Skip();
    });
}

bool CListBehaviour::HandleCommand(int id)
{
    switch (id) {
    case kCmdAutoColumnWidth:
        AutoAdjustColumnWidths();
        return true;
    case kCmdExport:
        Export();
        return true;
    case kCmdColumnConfig:
        RequestColumnSettings();
        return true;
    default:
        if (id >= kCmdFirstGroup && id <= kCmdLastGroup && m_params.ownGroupEntry) {
            AddSelectedToGroup(id - kCmdFirstGroup);
            return true;
        }
        return false;
    }
}

// ---------------------------------------------------------------- own groups

void CListBehaviour::AddSelectedToGroup(int groupIndex)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    bool added = false;
    const long rows = m_list->GetItemCount();
    for (long row = 0; row < rows; ++row) {
        if (!m_list->IsSelected(row)) continue;
        const std::string id =
            m_params.rowInstrument ? m_params.rowInstrument(row) : qm::WxToGbk(m_list->GetItemText(row, 0));
        if (id.empty()) continue;
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        CServiceProxy* svr = mgr ? mgr->GetCurrentSvr() : nullptr;
        if (!svr || cfg->GetGroupInstrumentCount(groupIndex) >= svr->GetMaxSubscribeCount()) {
            showMessage(ListText("OVER_LIMIT_OF_GROUP"), ListText("USERLOGINDLG_ERROR"));
            break;
        }
        cfg->AddGroupInstrument(groupIndex, id.c_str());
        added = true;
    }
    if (!added) return;
    // Change code 1: the quotation window's groups.
    int32_t entry = 0;
    PutShareData("1", nullptr, entry, 0, 0);
    wxWindow* top = wxGetTopLevelParent(m_panel);
    if (!top) {
        RemoveShareData(entry);
        return;
    }
    auto* event = new wxCommandEvent(wxEVT_CONFIG_ITEMS_CHANGED, m_params.listId);
    event->SetInt(entry);
    wxQueueEvent(top->GetEventHandler(), event);
}

// ---------------------------------------------------------------- columns

void CListBehaviour::AutoAdjustColumnWidths()
{
    m_list->AutoAdjustColumnWidth();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const int count = cfg->GetListVisibleColumnCount(m_params.listId);
    if (count != m_list->GetColumnCount()) return;
    for (int i = 0; i < count; ++i)
        if (ListColumnCfg* c = cfg->GetListVisibleColumn(m_params.listId, i)) c->Width = m_list->GetColumnWidth(i);
}

void CListBehaviour::OnColumnResized(int column)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || column < 0 || column >= cfg->GetListVisibleColumnCount(m_params.listId)) return;
    if (column >= m_list->GetColumnCount()) return;
    if (ListColumnCfg* c = cfg->GetListVisibleColumn(m_params.listId, column)) c->Width = m_list->GetColumnWidth(column);
}

void CListBehaviour::RequestColumnSettings() { OpenListSettingsPage(m_panel, m_params.listId, m_params.settingsPage); }

void OpenListSettingsPage(wxWindow* panel, int listId, int page)
{
    wxWindow* top = wxGetTopLevelParent(panel);
    if (!top) return;
    wxCommandEvent event(wxEVT_OPEN_CONFIG_PAGE, listId);
    event.SetInt(page);
    event.SetEventObject(panel);
    top->GetEventHandler()->ProcessEvent(event);
}

void CListBehaviour::BuildColumns()
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const int count = cfg->GetListColumnCount(m_params.listId);
    for (int i = 0; i < count; ++i) {
        ListColumnCfg* c = cfg->GetListColumn(m_params.listId, i);
        if (!c || !c->Visibility) continue;
        if (m_params.acceptColumn && !m_params.acceptColumn(c->id)) continue;
        wxExtListItem item;
        item.SetText(qm::LanguageTextToWx(cfg->GetColumnText(m_params.listId, c->id)));
        item.SetAlign(m_params.leftAligned && m_params.leftAligned(c->id) ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT);
        item.SetWidth(c->Width);
        item.m_columnId = c->id;
        const int position = m_list->GetColumnCount();
        m_list->InsertColumn(position, item);
        m_columnMap[c->id] = position;
        m_columnRecords[c->id] = *c;
    }
}

void CListBehaviour::ApplySettings(bool initial)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    initial = initial || !m_applied;
    if (ListAppearance* look = cfg->GetListCfg(m_params.listId)) {
        const int32_t values[6] = {look->TextColor,  look->HeadColor,       look->HeadBgColor,
                                   look->BgColor,    look->EvenLineBgColor, look->OddLineBgColor};
        for (int i = 0; i < 6; ++i) {
            if (!initial && values[i] == m_colours[i]) continue;
            m_colours[i] = values[i];
            const wxColour colour = ColourFromCfg(values[i]);
            switch (i) {
            case 0: m_list->SetForegroundColour(colour); break;
            case 1: m_list->SetHeadTextColour(colour); break;
            case 2: m_list->SetHeadBgColour(colour); break;
            case 3: m_list->SetBackgroundColour(colour); break;
            case 4: m_list->SetEvenLineBgColour(colour); break;
            default: m_list->SetOddLineBgColour(colour); break;
            }
        }
        const wxFont font = FontFromCfg(look->Font);
        if (initial || font != m_font) {
            m_font = font;
            m_list->SetFont(font);
        }
    }
    if (initial) {
        m_applied = true;
        if (m_list->GetColumnCount() == 0) {
            m_columnMap.clear();
            m_columnRecords.clear();
            BuildColumns();
        }
        return;
    }
    m_list->DeleteAllItems();
    m_list->DeleteAllColumns();
    m_columnMap.clear();
    m_columnRecords.clear();
    BuildColumns();
    if (m_params.refill) m_params.refill();
    m_list->ResortByHeader();
    m_panel->Refresh(true);
}

void ReloadAppearance(wxWindow* window)
{
    wxCommandEvent changed(wxEVT_CFG_CHANGED, window->GetId());
    changed.SetInt(0);
    changed.StopPropagation();
    window->GetEventHandler()->ProcessEvent(changed);
    window->Refresh();
}

// ---------------------------------------------------------------- export

wxString CListBehaviour::DefaultExportName() const
{
    const std::string prefix = CleanFileName(qm::WxToGbk(m_params.exportPrefix));
    return qm::GbkToWx(prefix) + wxDateTime::Now().Format("%Y%m%d") + ".csv";
}

std::string CListBehaviour::BuildExportText() const
{
    wxString text;
    const int columns = m_list->GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        wxExtListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        m_list->GetColumn(c, item);
        if (c > 0) text += ",";
        text += item.GetText();
    }
    text += "\r\n";
    const long rows = m_list->GetItemCount();
    for (long r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const wxString cell = m_list->GetItemText(r, c);
            if (c > 0) text += ",";
            text += ExportCell(cell);
        }
        text += "\r\n";
    }
    return qm::WxToGbk(text);
}

wxString AskExportFile(wxWindow* parent, const wxString& defaultName)
{
    wxFileDialog dialog(parent, ListText("SAVE_AS"), wxEmptyString, defaultName, ListText("TEXTFILE_FILTER"), wxFD_SAVE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return dialog.GetPath();
}

bool WriteExportFile(const wxString& path, const std::string& text)
{
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = qm_log::WriteAll(fd, text.data(), text.size());
    return ::close(fd) == 0 && written;
}

wxString CListBehaviour::AskExportPath() { return AskExportFile(m_panel, DefaultExportName()); }

void CListBehaviour::Export()
{
    const wxString path = AskExportPath();
    if (!path.empty()) ExportTo(path);
}

bool CListBehaviour::ExportTo(const wxString& path) const { return WriteExportFile(path, BuildExportText()); }
