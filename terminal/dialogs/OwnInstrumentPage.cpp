/*
 * Edits instrument groups on a working copy and writes them back to the configuration as a whole.
 * The constructor copies the configured groups into m_groups (contents) and m_headers (names and
 * visibility), which run parallel by index. Adding, deleting and moving change the group grid
 * together with the group whose name stands in the group choice, so switching groups needs no
 * extra saving step. Edits also set m_changed, which decides how leaving the page is handled. The
 * configuration is replaced in SaveGroups, which the save button hands to the base class as a
 * callback.
 */
#include "terminal/dialogs/OwnInstrumentPage.h"

#include <algorithm>
#include <cctype>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotGridTable.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/widgets/InstrumentPicker.h"

namespace {

// Used for comparing ids only; the stored text keeps its case. The unsigned char parameter matters
// because std::toupper is undefined for negative values, which bytes of 0x80 and above become
// where char is signed.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The group the quotation window shows; empty without one.
std::string QuotedGroupName() {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // dynamic_cast turns a null or a window of another class into null, so a missing application,
    // top window or quotation frame all end in the empty name below.
    auto* frame = dynamic_cast<CQuotFrame*>(top ? wxWindow::FindWindowById(GID_QUOT_TABLE, top) : nullptr);
    std::string name;
    int id = 0;
    if (!frame || !frame->GetQuotPanel() || !frame->GetQuotPanel()->GetCurrentGroup(name, id)) return std::string();
    return name;
}

// Changes the grid alone: neither the group's vector nor m_changed is touched, so it serves for
// showing a group, not for editing one.
void FillGrid(wxGrid* grid, const std::vector<std::string>& ids) {
    if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
    for (const std::string& id : ids) {
        grid->AppendRows(1);
        grid->SetCellValue(grid->GetNumberRows() - 1, 0, qm::GbkToWx(id));
    }
}

} // namespace

J_ZiXuanHeYueDlg::J_ZiXuanHeYueDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL, name) {
    CreateTitleAndButtons("IDT_SELFGROUP");
    m_box = new wxStaticBox(this, wxID_ANY, LangText("CONTEXTMENU_SELECTINSTRUMENT"), wxPoint(21, 47), wxSize(591, 464));
    m_exchangeLabel = new wxStaticText(this, wxID_ANY, LangText("EXCHANGE"), wxPoint(44, 64), wxSize(60, 20));
    m_exchangeChoice = MakeEntryList(this, wxPoint(127, 64), wxSize(100, 22), wxArrayString());
    m_exchangeChoice->SetId(ID_EXCHANGE);
    m_instruments = new InstrumentGrid(this, ID_INSTRUMENTS, wxPoint(44, 91), wxSize(172, 412));
    m_add = new wxButton(this, ID_ADD, LangText("ASKNAMEDLG_ADD"), wxPoint(231, 136), wxSize(75, 25));
    m_delete = new wxButton(this, ID_DELETE, LangText("ASKNAMEDLG_DEL"), wxPoint(231, 172), wxSize(75, 25));
    m_groupLabel = new wxStaticText(this, wxID_ANY, LangText("GROUP"), wxPoint(286, 66));
    m_groupChoice = MakeEntryList(this, wxPoint(339, 63), wxSize(107, 22), wxArrayString());
    m_groupChoice->SetId(ID_GROUP);
    m_groupGrid = new wxGrid(this, ID_GROUPGRID, wxPoint(339, 91), wxSize(165, 412), wxSIMPLE_BORDER | wxWANTS_CHARS);
    m_groupSet = new wxButton(this, ID_GROUPSET, LangText("IDT_GROUPSET"), wxPoint(510, 61), wxSize(75, 25));
    auto* up = new wxBitmapButton(this, ID_UP, MoveArrowBitmap(true), wxPoint(517, 115));
    auto* down = new wxBitmapButton(this, ID_DOWN, MoveArrowBitmap(false), wxPoint(517, 181));

    SetUpContractGrid(m_groupGrid, 150);

    // The configured groups.
    if (CfgMgr* cfg = CfgMgr::GetInstance())
        for (int i = 0; i < cfg->GetInstrumentGroupCount(); ++i) {
            CInstrumentGroup* g = cfg->GetInstrumentGroup(i);
            // A missing group is skipped for both vectors, which keeps m_groups[i] and
            // m_headers[i] describing the same group. SaveGroups relies on that when it looks up
            // the visible flag.
            if (!g) continue;
            OwnGroup own;
            own.id = g->GetId();
            own.name = g->GetName();
            // The instruments are copied, so later edits on the page leave the configuration's own
            // list alone until SaveGroups.
            if (const std::vector<std::string>* ids = cfg->GetGroupInstruments(i)) own.instruments = *ids;
            m_groups.push_back(own);
            m_headers.push_back(MakeGroupSetItem(own.id, own.name, g->IsVisible()));
        }
    // The exchanges' instruments.
    m_source = CurrentGroupContractSource();
    FillExchangeTables(m_source, m_exchangeChoice, m_instruments);
    m_changed = false;
    for (const OwnGroup& g : m_groups) m_groupChoice->Append(qm::GbkToWx(g.name));
    const std::string shown = QuotedGroupName();
    if (!shown.empty()) {
        // The search is case-sensitive, like the name comparison in ChosenGroup that follows it.
        const int at = m_groupChoice->FindString(qm::GbkToWx(shown), true);
        if (at != wxNOT_FOUND) {
            m_groupChoice->SetSelection(at);
            // The selection handlers are bound further down, so the grid is filled here by hand.
            if (OwnGroup* g = ChosenGroup()) FillGrid(m_groupGrid, g->instruments);
        }
    }

    m_exchangeChoice->Bind(wxEVT_COMBOBOX, &J_ZiXuanHeYueDlg::OnExchangeSelected, this);
    m_groupChoice->Bind(wxEVT_COMBOBOX, &J_ZiXuanHeYueDlg::OnGroupSelected, this);
    (void)up, (void)down;
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnAdd, this, ID_ADD);
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnMoveUp, this, ID_UP);
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnMoveDown, this, ID_DOWN);
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnGroupSet, this, ID_GROUPSET);
    // Both grids send the same event type. Binding on each grid itself keeps a double-click that
    // adds apart from one that removes.
    m_instruments->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &J_ZiXuanHeYueDlg::OnInstrumentGridDClick, this);
    m_groupGrid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &J_ZiXuanHeYueDlg::OnGroupGridDClick, this);
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnReturn, this, ID_RETURN_NORMAL);
    Bind(wxEVT_BUTTON, &J_ZiXuanHeYueDlg::OnSaveAndReturn, this, ID_SAVE_AND_RETURN);
    Bind(wxEVT_LANGUAGE_CHANGED, &J_ZiXuanHeYueDlg::OnLanguageChanged, this);
    Bind(wxEVT_SIZE, &J_ZiXuanHeYueDlg::OnSize, this);
}

// Finds the group by the text in the choice, not by its position; of two groups with the same name
// the first one wins. The pointer leads into m_groups and is invalid once OnGroupSet replaces that
// vector, so callers fetch it afresh and don't keep it.
J_ZiXuanHeYueDlg::OwnGroup* J_ZiXuanHeYueDlg::ChosenGroup() {
    const std::string name = qm::WxToGbk(m_groupChoice->GetValue());
    if (name.empty()) return nullptr;
    for (OwnGroup& g : m_groups)
        if (g.name == name) return &g;
    return nullptr;
}

void J_ZiXuanHeYueDlg::OnExchangeSelected(wxCommandEvent&) {
    const int at = m_exchangeChoice->GetSelection();
    if (at == wxNOT_FOUND) return;
    // The position in the exchange list serves as the table number, so entries and tables must
    // stay in the same order.
    m_instruments->ShowTable(at);
    m_instruments->Refresh();
}

void J_ZiXuanHeYueDlg::OnGroupSelected(wxCommandEvent&) {
    OwnGroup* g = ChosenGroup();
    // With no group chosen the grid is emptied.
    FillGrid(m_groupGrid, g ? g->instruments : std::vector<std::string>());
}

// True means that a run over several ids may go on, so empty ids and ids already in the grid
// return it as well. The duplicate test ignores case and comes before the limit: with a limit of 3
// and three rows, a known id passes quietly while a fourth new one brings up the message and
// returns false.
bool J_ZiXuanHeYueDlg::AddOne(const std::string& id) {
    if (id.empty()) return true;
    const std::string upper = Upper(id);
    for (int r = 0; r < m_groupGrid->GetNumberRows(); ++r)
        if (Upper(qm::WxToGbk(m_groupGrid->GetCellValue(r, 0))) == upper) return true;
    if (m_groupGrid->GetNumberRows() >= m_source.maxPerGroup) {
        ShowModalBoxByKey("OVER_LIMIT_OF_GROUP", "USERLOGINDLG_ERROR", wxOK | wxICON_QUESTION);
        return false;
    }
    m_changed = true;
    m_groupGrid->AppendRows(1);
    m_groupGrid->SetCellValue(m_groupGrid->GetNumberRows() - 1, 0, qm::GbkToWx(id));
    // Grid and vector both grow at the end, so row r stays element r. The move handlers pass the
    // two on together and need them in step.
    if (OwnGroup* g = ChosenGroup()) g->instruments.push_back(id);
    return true;
}

void J_ZiXuanHeYueDlg::OnAdd(wxCommandEvent&) {
    std::vector<int> rows;
    GetGridSelectedRows(*m_instruments, rows);
    // Stops at the first refusal, so the limit message appears once and not for each remaining
    // row.
    for (int row : rows)
        if (!AddOne(m_instruments->GetInstrumentId(row))) {
            // The add button marks the page changed also for a new id the full group refuses.
            m_changed = true;
            break;
        }
}

void J_ZiXuanHeYueDlg::OnInstrumentGridDClick(wxGridEvent& event) { AddOne(m_instruments->GetInstrumentId(event.GetRow())); }

// Reads the whole group back from column 0 of the grid, which spares any index arithmetic after
// deletions. It has to run after the rows are gone, or the deleted ids would come back.
void J_ZiXuanHeYueDlg::RebuildChosenGroup() {
    OwnGroup* g = ChosenGroup();
    if (!g) return;
    g->instruments.clear();
    for (int r = 0; r < m_groupGrid->GetNumberRows(); ++r) g->instruments.push_back(qm::WxToGbk(m_groupGrid->GetCellValue(r, 0)));
}

void J_ZiXuanHeYueDlg::OnDelete(wxCommandEvent&) {
    const std::vector<int> rows = SelectedGridRows(*m_groupGrid);
    if (rows.empty()) return;
    m_changed = true;
    // Goes from the last selected row to the first because a deletion shifts the rows below it.
    // With rows 1 and 3 selected, deleting 1 first would turn row 3 into row 2. This needs the
    // rows in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_groupGrid->DeleteRows(*it, 1);
    m_groupGrid->ClearSelection();
    RebuildChosenGroup();
}

void J_ZiXuanHeYueDlg::OnGroupGridDClick(wxGridEvent& event) {
    if (event.GetRow() < 0 || event.GetRow() >= m_groupGrid->GetNumberRows()) return;
    m_groupGrid->DeleteRows(event.GetRow(), 1);
    m_changed = true;
    RebuildChosenGroup();
}

void J_ZiXuanHeYueDlg::OnMoveUp(wxCommandEvent&) {
    // Without a chosen group there is no vector to reorder along with the grid, so nothing moves.
    if (OwnGroup* g = ChosenGroup())
        if (MoveGridRows(*m_groupGrid, g->instruments, true)) m_changed = true;
}

void J_ZiXuanHeYueDlg::OnMoveDown(wxCommandEvent&) {
    if (OwnGroup* g = ChosenGroup())
        if (MoveGridRows(*m_groupGrid, g->instruments, false)) m_changed = true;
}

void J_ZiXuanHeYueDlg::OnGroupSet(wxCommandEvent&) {
    GroupSetDlg dlg(this);
    dlg.SetGroupList(m_headers);
    if (dlg.ShowModal() != wxID_OK) return;
    m_changed = true;
    m_groupChoice->Clear();
    std::vector<OwnGroup> rebuilt;
    // m_headers went into the dialog and is read back here. The groups are rebuilt in header
    // order, with contents carried over by name: from A, B to B, C, group B keeps its instruments
    // and C starts empty.
    for (const GroupSetItem& h : m_headers) {
        OwnGroup own;
        own.id = h.id;
        own.name = h.name;
        for (const OwnGroup& old : m_groups)
            if (old.name == own.name) {
                own.instruments = old.instruments;
                break;
            }
        m_groupChoice->Append(qm::GbkToWx(own.name));
        rebuilt.push_back(own);
    }
    // From here on the indexes of m_groups and m_headers match again.
    m_groups = std::move(rebuilt);
    // No group is chosen afterwards, so the grid is emptied too. Saving in this state leaves the
    // current group id unset by SaveGroups.
    m_groupChoice->SetValue(wxEmptyString);
    if (m_groupGrid->GetNumberRows() > 0) m_groupGrid->DeleteRows(0, m_groupGrid->GetNumberRows());
}

void J_ZiXuanHeYueDlg::SaveGroups() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::string current = qm::WxToGbk(m_groupChoice->GetValue());
    int32_t highest = 0;
    // The highest id is taken over all groups before any new one is given out, so new ids can't
    // meet an existing one: ids 3, 0, 7, 0 become 3, 8, 7, 9.
    for (const OwnGroup& g : m_groups) highest = std::max(highest, g.id);
    cfg->DeleteAllInstrumentGroups();
    // Each group's contracts go to the index its add returned: a refused add moves none onto
    // another group.
    std::vector<int> at(m_groups.size(), -1);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        OwnGroup& g = m_groups[i];
        // g is a reference, so the new id stays in m_groups and a second save uses it again.
        if (g.id == 0) g.id = ++highest;
        const bool visible = i < m_headers.size() ? m_headers[i].shown : true;
        at[i] = cfg->AddInstrumentGroup(g.name, visible, g.id);
        if (!current.empty() && g.name == current) cfg->SetCurrentGroupId(g.id);
    }
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (std::vector<std::string>* ids = at[i] >= 0 ? cfg->GetGroupInstruments(at[i]) : nullptr)
            for (const std::string& id : m_groups[i].instruments) ids->push_back(id);
}

void J_ZiXuanHeYueDlg::OnReturn(wxCommandEvent& event) { HandleReturn(event, m_changed); }

void J_ZiXuanHeYueDlg::OnSaveAndReturn(wxCommandEvent&) {
    m_changed = false;
    // The base class receives the saving as a callback and runs it as part of its own return
    // handling.
    HandleSaveAndReturn([this] { SaveGroups(); });
}

void J_ZiXuanHeYueDlg::OnLanguageChanged(wxCommandEvent& event) {
    // Only fixed texts are fetched again. Group names and instrument ids are data and stay as they
    // are.
    RefreshBaseTexts();
    m_box->SetLabel(LangText("CONTEXTMENU_SELECTINSTRUMENT"));
    m_exchangeLabel->SetLabel(LangText("EXCHANGE"));
    m_groupLabel->SetLabel(LangText("GROUP"));
    m_groupGrid->SetColLabelValue(0, LangText("SELF_CONTRACT_CODE"));
    m_add->SetLabel(LangText("ASKNAMEDLG_ADD"));
    m_delete->SetLabel(LangText("ASKNAMEDLG_DEL"));
    m_groupSet->SetLabel(LangText("IDT_GROUPSET"));
    event.Skip();
}

void J_ZiXuanHeYueDlg::OnSize(wxSizeEvent& event) {
    // Only the heights follow the page; the widths repeat those of the constructor. At a height of
    // 600 the box gets 520 and ends at 567, and the grids get 470 and end at 561, just inside it.
    const int h = event.GetSize().y;
    if (m_box) m_box->SetSize(wxSize(591, h - 80));
    if (m_instruments) m_instruments->SetSize(wxSize(172, h - 130));
    if (m_groupGrid) m_groupGrid->SetSize(wxSize(165, h - 130));
    event.Skip();
}
