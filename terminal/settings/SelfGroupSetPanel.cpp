/*
 * Edits the instrument lists of the working groups, which the page reads and changes in place
 * through WorkingGroupList. Contracts come from m_source, first taken from the trading service in
 * the constructor, and are added by code, through the picker and the add button, or from the
 * instrument grid. The contents grid mirrors the shown group, id for id and in the same order:
 * adding and moving change both sides, while deleting changes the grid and rebuilds the group from
 * it. SaveConfig hands the edited groups to WriteWorkingGroups.
 */
#include "terminal/settings/SelfGroupSetPanel.h"

#include <algorithm>
#include <map>
#include <set>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/odcombo.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/settings/SettingsEvents.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/settings/WorkingGroups.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/QuotGridTable.h"
#include "terminal/widgets/InstrumentPicker.h"

namespace {

// The function-local static is built on first use, so a source can be set at any point of
// start-up. While it holds an empty function, the live service is asked.
std::function<GroupContractSource()>& SourceHook() {
    static std::function<GroupContractSource()> hook;
    return hook;
}

// The unsigned char parameter is needed for bytes above 127, as in GBK text: where char is signed
// they would reach toupper as negative values, for which its behaviour is undefined.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

// A hook that is set replaces the whole answer. Without a current service the default source comes
// back: present is false and there are no exchanges, which makes AddContract do nothing and
// MakePicker fail.
GroupContractSource CurrentGroupContractSource() {
    if (SourceHook()) return SourceHook()();
    GroupContractSource source;
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return source;
    source.present = true;
    std::vector<ExchangeInstrumentGroup> groups;
    svr->GetInstrumentsGroupByExchange(groups);
    for (const ExchangeInstrumentGroup& g : groups) source.exchanges.push_back({g.ExchangeID, g.Items});
    source.maxPerGroup = svr->GetMaxSubscribeCount();
    source.codeOnly = svr->IsContractCodeOnly();
    if (svr->IsSupportProductTree()) {
        std::map<std::string, std::set<std::string>> products;
        // Only the returned count is used, to learn whether there are any products; the map itself
        // is dropped.
        source.productTree = svr->GetProductInstrumentsByExchange(products, std::string()) > 0;
    }
    svr->GetProductInfoText(source.productText);
    source.platformType = svr->GetPlatformType();
    return source;
}

void SetGroupContractSource(std::function<GroupContractSource()> source) { SourceHook() = std::move(source); }

CSelfGroupSetPanel::CSelfGroupSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticText(this, wxID_ANY, LangText("INPUT_DOT"), wxPoint(14, 11));
    m_code = new wxTextCtrl(this, 0, wxEmptyString, wxPoint(68, 6), wxSize(117, 19));
    new wxStaticText(this, wxID_ANY, LangText("GROUP_DOT"), wxPoint(252, 9));
    m_groups = MakeEntryList(this, wxPoint(308, 6), wxSize(119, 22), wxArrayString());
    m_groups->SetId(1);
    wxButton* setup = new wxButton(this, 2, LangText("SETUP"), wxPoint(438, 3), wxSize(41, 25));
    wxButton* add = new wxButton(this, 6, LangText("ASKNAMEDLG_ADD"), wxPoint(195, 129), wxSize(50, 25));
    wxButton* del = new wxButton(this, 7, LangText("ASKNAMEDLG_DEL"), wxPoint(195, 236), wxSize(50, 25));
    wxBitmapButton* up = new wxBitmapButton(this, 4, MoveArrowBitmap(true), wxPoint(439, 129));
    wxBitmapButton* down = new wxBitmapButton(this, 5, MoveArrowBitmap(false), wxPoint(439, 236));
    m_contents = new wxGrid(this, 9, wxPoint(253, 31), wxSize(178, 303), wxSIMPLE_BORDER | wxWANTS_CHARS);
    new wxStaticText(this, wxID_ANY, LangText("EXCHANGE_DOT"), wxPoint(14, 45));
    m_exchanges = MakeEntryList(this, wxPoint(68, 43), wxSize(117, 22), wxArrayString());
    m_exchanges->SetId(3);
    new wxStaticLine(this, wxID_ANY, wxPoint(14, 68), wxSize(170, 1));
    m_instruments = new InstrumentGrid(this, 8, wxPoint(14, 74), wxSize(170, 260));

    add->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnAdd, this);
    del->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnDelete, this);
    up->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnMoveUp, this);
    down->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnMoveDown, this);
    setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The event is queued instead of handled at once, so the page changes only after this
        // button's handler has returned.
        wxCommandEvent select(wxEVT_CONFIGDLG_SELECT_PAGE, 0);
        select.SetInt(54);
        GetParent()->GetEventHandler()->AddPendingEvent(select);
    });
    m_groups->Bind(wxEVT_COMBOBOX, &CSelfGroupSetPanel::OnGroupSelected, this);
    m_exchanges->Bind(wxEVT_COMBOBOX, &CSelfGroupSetPanel::OnExchangeSelected, this);
    m_instruments->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CSelfGroupSetPanel::OnInstrumentGridDClick, this);
    m_contents->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CSelfGroupSetPanel::OnContentsGridDClick, this);
    m_code->Bind(wxEVT_TEXT, &CSelfGroupSetPanel::OnContractTextChanged, this);
    m_code->Bind(wxEVT_LEFT_UP, &CSelfGroupSetPanel::OnContractBoxLeftUp, this);
    Bind(wxEVT_SHOW_CONTRACT_PICKER, &CSelfGroupSetPanel::OnShowPicker, this);
    Bind(wxEVT_CONTRACT_PICKED, &CSelfGroupSetPanel::OnContractPicked, this);

    // Both loads have to precede InitControls: RefreshGroups fills the group choice from the
    // working groups, and FillExchangeTables reads m_source.
    LoadWorkingGroups();
    m_source = CurrentGroupContractSource();
    InitControls();
}

// Each pass of the loop appends one entry to the choice and one table to the grid, so entry i and
// table i belong to the same exchange. OnExchangeSelected depends on this when it hands the
// selection index straight to ShowTable.
void FillExchangeTables(const GroupContractSource& source, wxOwnerDrawnComboBox* choice, InstrumentGrid* grid) {
    std::vector<std::string> titles = {qm::WxToGbk(LangText("CONTRACT_CODE"))};
    // The name column is announced only when a service is present and its contracts have names
    // besides their codes.
    if (source.present && !source.codeOnly) titles.push_back(qm::WxToGbk(LangText("CONTRACT_NAME")));
    for (const auto& exchange : source.exchanges) {
        choice->Append(qm::GbkToWx(exchange.first));
        std::vector<InstrumentGridRow> rows;
        for (const auto& item : exchange.second) rows.push_back({item.first, item.second});
        grid->AddTable(rows, titles);
    }
    if (!source.exchanges.empty()) {
        choice->SetSelection(0);
        grid->ShowTable(0);
        grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    }
}

// The grid starts without rows and its callers append them. CreateGrid comes first because the
// column label needs an existing column.
void SetUpContractGrid(wxGrid* grid, int columnWidth) {
    grid->CreateGrid(0, 1, wxGrid::wxGridSelectCells);
    grid->SetColLabelValue(0, LangText("SELF_CONTRACT_CODE"));
    grid->SetColLabelSize(23);
    grid->SetRowLabelSize(0);
    grid->EnableEditing(false);
    grid->EnableGridLines(true);
    // Zero widths hide the frame around the current cell, so only the selected rows stand out.
    grid->SetCellHighlightPenWidth(0);
    grid->SetCellHighlightROPenWidth(0);
    // The true also resizes the column that already exists, not just later ones.
    grid->SetDefaultColSize(columnWidth, true);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
}

void CSelfGroupSetPanel::InitControls() {
    FillExchangeTables(m_source, m_exchanges, m_instruments);
    SetUpContractGrid(m_contents, 165);
    RefreshGroups();
}

void CSelfGroupSetPanel::RefreshGroups() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    // The wanted name has to be read before Clear empties the choice. On the first fill it is the
    // configured current group, and on a later one the entry that stood first in the choice.
    wxString wanted = qm::GbkToWx(cfg->GetCurrentGroupName());
    if (m_groups->GetCount() > 0) wanted = m_groups->GetString(0);
    m_groups->Clear();
    m_groups->SetValue(wxEmptyString);
    for (const WorkingGroup& g : WorkingGroupList()) m_groups->Append(qm::GbkToWx(g.name));
    if (m_groups->GetCount() == 0) return;
    if (wanted.empty()) wanted = m_groups->GetString(0);
    // The true makes the search case-sensitive, so two groups whose names differ only in case are
    // not confused.
    const int at = m_groups->FindString(wanted, true);
    if (at != wxNOT_FOUND) {
        m_groups->SetSelection(at);
        FillContents(wanted);
        return;
    }
    for (int r = 0; r < m_contents->GetNumberRows(); ++r) m_contents->SetCellValue(r, 0, wxEmptyString);
    m_groups->SetValue(wxEmptyString);
}

// Finds the first group whose name equals the text of the choice, and gives null when the choice
// is blank or the name is unknown. The pointer leads into the working group list itself, so
// changes through it are edits of the group; don't keep it across a change of that list.
WorkingGroup* CSelfGroupSetPanel::ShownGroup() {
    const std::string name = qm::WxToGbk(m_groups->GetValue());
    if (name.empty()) return nullptr;
    for (WorkingGroup& g : WorkingGroupList())
        if (g.name == name) return &g;
    return nullptr;
}

// Drops all rows and appends the instruments of the first group with this name, so that row r
// shows instruments[r]. MoveGridRows needs this pairing. An unknown name leaves the grid empty.
void CSelfGroupSetPanel::FillContents(const wxString& group) {
    if (m_contents->GetNumberRows() > 0) m_contents->DeleteRows(0, m_contents->GetNumberRows());
    const std::string name = qm::WxToGbk(group);
    for (const WorkingGroup& g : WorkingGroupList())
        if (g.name == name) {
            for (const std::string& id : g.instruments) {
                m_contents->AppendRows(1);
                m_contents->SetCellValue(m_contents->GetNumberRows() - 1, 0, qm::GbkToWx(id));
            }
            break;
        }
}

void CSelfGroupSetPanel::OnGroupSelected(wxCommandEvent&) { FillContents(m_groups->GetValue()); }

void CSelfGroupSetPanel::OnExchangeSelected(wxCommandEvent&) {
    const int at = m_exchanges->GetSelection();
    if (at == wxNOT_FOUND) return;
    m_instruments->ShowTable(at);
    m_instruments->Refresh();
}

// Goes through the exchanges in order and returns the first match in the service's spelling: with
// an id IF2403 in the source, typing if2403 gives IF2403. Callers therefore store the returned id
// and not the typed text.
std::string CSelfGroupSetPanel::FindContractByCode(const std::string& code) const {
    const std::string wanted = Upper(code);
    for (const auto& exchange : m_source.exchanges)
        for (const auto& item : exchange.second)
            if (Upper(item.first) == wanted) return item.first;
    return std::string();
}

// Returns false only when the group is full, which tells OnAdd to stop; an absent service, an
// empty id and an id already listed all count as done. The limit and the duplicate check look at
// the rows of the contents grid, so the group passed has to be the shown one. With maxPerGroup at
// 20, the 20th row is still added and a further call is refused.
bool CSelfGroupSetPanel::AddContract(const std::string& group, const std::string& id) {
    if (!m_source.present || id.empty()) return true;
    if (m_contents->GetNumberRows() >= m_source.maxPerGroup) {
        ShowModalBoxByKey("OVER_LIMIT_OF_GROUP", "USERLOGINDLG_ERROR", wxOK | wxICON_QUESTION);
        return false;
    }
    const std::string upper = Upper(id);
    for (int r = 0; r < m_contents->GetNumberRows(); ++r)
        if (Upper(qm::WxToGbk(m_contents->GetCellValue(r, 0))) == upper) return true;
    m_contents->AppendRows(1);
    m_contents->SetCellValue(m_contents->GetNumberRows() - 1, 0, qm::GbkToWx(id));
    // The id goes to the end of the group's list as it did in the grid, which keeps both in the
    // same order.
    for (WorkingGroup& g : WorkingGroupList())
        if (g.name == group) {
            g.instruments.push_back(id);
            break;
        }
    return true;
}

// A typed code takes precedence: the rows selected in the instrument grid are added only when the
// box is empty.
void CSelfGroupSetPanel::OnAdd(wxCommandEvent&) {
    const std::string group = qm::WxToGbk(m_groups->GetValue());
    if (group.empty()) return;
    // While this is clear, OnContractTextChanged ignores text events. Both ways out below set it
    // again; a new return in between must do so too, or typing would no longer bring up the
    // picker.
    m_typing = false;
    const std::string typed = qm::WxToGbk(m_code->GetValue());
    if (!typed.empty()) {
        const std::string id = FindContractByCode(typed);
        if (!id.empty())
            AddContract(group, id);
        else
            ShowModalBoxByKey("INVALID_CONTRACT_CODE", "USERLOGINDLG_ERROR", wxOK | wxICON_QUESTION);
        m_code->ChangeValue(wxEmptyString);
        m_typing = true;
        return;
    }
    std::vector<int> rows;
    GetGridSelectedRows(*m_instruments, rows);
    // The first refusal ends the loop, so a full group brings one message and not one for each
    // remaining row.
    for (int row : rows)
        if (!AddContract(group, m_instruments->GetInstrumentId(row))) break;
    m_typing = true;
}

// Makes the picker once and afterwards just reports success. A failed attempt leaves m_picker
// null, so the next click on the box asks the service again.
bool CSelfGroupSetPanel::MakePicker() {
    if (m_picker) return true;
    GroupContractSource fresh = CurrentGroupContractSource();
    if (!fresh.present || !fresh.productTree) return false;
    m_picker = new MouseHandyInputPaneX(this, fresh.productText, fresh.platformType, PlatformCfg::UseComb);
    // The page takes over the fresh exchanges as well, so FindContractByCode searches the same
    // contracts that the picker groups.
    m_source.exchanges = std::move(fresh.exchanges);
    m_picker->GroupByProduct(m_source.exchanges);
    return true;
}

void CSelfGroupSetPanel::PlacePicker() {
    // Asked for above-left of the box's lower-left corner; the toolkit's placement puts it
    // below and to the right there when it fits on the screen.
    wxPoint at = m_code->GetScreenPosition();
    // A box at (100, 200) that is 19 high has its lower-left corner at (100, 219). With a picker
    // of 300 by 150 the position asked for is (-200, 69), and adding the picker's size leads back
    // to that corner.
    at.y += m_code->GetSize().y;
    const wxSize size = m_picker->GetSize();
    m_picker->Position(wxPoint(at.x - size.x, at.y - size.y), size);
}

// The picker is requested through a queued event, so it opens after the mouse click has been dealt
// with. Skip leaves the text box its own handling of the click.
void CSelfGroupSetPanel::OnContractBoxLeftUp(wxMouseEvent& event) {
    wxCommandEvent show(wxEVT_SHOW_CONTRACT_PICKER, GetId());
    GetEventHandler()->AddPendingEvent(show);
    event.Skip();
}

void CSelfGroupSetPanel::OnShowPicker(wxCommandEvent& event) {
    if (!MakePicker()) {
        event.Skip();
        return;
    }
    // Placed anew on each request, as the dialog may have been moved since the last one.
    PlacePicker();
    if (m_picker->IsShown())
        m_picker->ShowButtons();
    else
        m_picker->Popup();
}

// Typing alone does not create the picker: until a click on the box has made it, the text just
// stays in the box. The m_typing test keeps out text that the page writes itself.
void CSelfGroupSetPanel::OnContractTextChanged(wxCommandEvent&) {
    const wxString text = m_code->GetValue();
    if (text.empty() || !m_typing || !m_picker) return;
    PlacePicker();
    m_picker->SetMatch(qm::WxToGbk(text));
    if (m_picker->IsShown())
        m_picker->ShowMatches(qm::WxToGbk(text));
    else
        m_picker->Popup(m_code);
}

// The event's int is the key under which the picked id was shared; 0 or a key without data is
// ignored. The entry is removed once it is read. The id only lands in the box here, and OnAdd puts
// it into the group.
void CSelfGroupSetPanel::OnContractPicked(wxCommandEvent& event) {
    std::string id;
    if (event.GetInt() == 0 || !GetShareData(event.GetInt(), &id, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    m_typing = false;
    m_code->ChangeValue(qm::GbkToWx(id));
    m_typing = true;
}

void CSelfGroupSetPanel::OnInstrumentGridDClick(wxGridEvent& event) {
    AddContract(qm::WxToGbk(m_groups->GetValue()), m_instruments->GetInstrumentId(event.GetRow()));
}

// wxGrid can report a selection as whole rows and as blocks given by their corner cells, so both
// are collected. Rows 2 and 3 together with a block from 3 to 5 give 2, 3, 3, 4, 5, and sorting
// and unique leave 2, 3, 4, 5. Callers depend on the order: OnDelete walks it backwards and
// MoveGridRows tests its two ends.
std::vector<int> SelectedGridRows(const wxGrid& grid) {
    std::vector<int> rows;
    const wxArrayInt selected = grid.GetSelectedRows();
    for (int r : selected) rows.push_back(r);
    const wxGridCellCoordsArray tops = grid.GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottoms = grid.GetSelectionBlockBottomRight();
    for (size_t i = 0; i < tops.size() && i < bottoms.size(); ++i)
        for (int r = tops[i].GetRow(); r <= bottoms[i].GetRow(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool MoveGridRows(wxGrid& grid, std::vector<std::string>& ids, bool up) {
    const std::vector<int> rows = SelectedGridRows(grid);
    const int n = grid.GetNumberRows();
    if (rows.empty() || ids.size() != static_cast<size_t>(n)) return false;
    // The rows are sorted, so the first and the last show whether the selection touches the edge.
    // This also keeps the neighbour index below within 0 to n - 1.
    if ((up && rows.front() == 0) || (!up && rows.back() == n - 1)) return false;
    // Ascending for up and descending for down, so that every selected row moves by one.
    std::vector<int> order = rows;
    if (!up) std::reverse(order.begin(), order.end());
    // Moving rows 1 and 2 of A, B, C, D up swaps 1 with 0, giving B, A, C, D, and then 2 with 1,
    // giving B, C, A, D. In the other order B would be carried past its place.
    for (int r : order) {
        const int other = up ? r - 1 : r + 1;
        std::swap(ids[r], ids[other]);
        grid.SetCellValue(r, 0, qm::GbkToWx(ids[r]));
        grid.SetCellValue(other, 0, qm::GbkToWx(ids[other]));
    }
    // The grid's selection belongs to positions and not to the ids, so it is shifted along;
    // pressing the button again then moves the same contracts further.
    grid.ClearSelection();
    for (int r : rows) grid.SelectRow(up ? r - 1 : r + 1, true);
    return true;
}

std::vector<int> CSelfGroupSetPanel::GetSelectedContentRows() const { return SelectedGridRows(*m_contents); }

// Takes the grid as the truth after a deletion and copies its rows back into the group. Without a
// shown group nothing is written.
void CSelfGroupSetPanel::RebuildShownGroup() {
    WorkingGroup* g = ShownGroup();
    if (!g) return;
    g->instruments.clear();
    for (int r = 0; r < m_contents->GetNumberRows(); ++r) g->instruments.push_back(qm::WxToGbk(m_contents->GetCellValue(r, 0)));
}

void CSelfGroupSetPanel::OnDelete(wxCommandEvent&) {
    const std::vector<int> rows = GetSelectedContentRows();
    if (rows.empty()) return;
    // Deleting from the bottom up keeps the remaining row numbers valid: with rows 1 and 3
    // selected, removing 1 first would make the old row 3 row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_contents->DeleteRows(*it, 1);
    m_contents->ClearSelection();
    RebuildShownGroup();
}

void CSelfGroupSetPanel::OnContentsGridDClick(wxGridEvent& event) {
    if (event.GetRow() < 0 || event.GetRow() >= m_contents->GetNumberRows()) return;
    m_contents->DeleteRows(event.GetRow(), 1);
    RebuildShownGroup();
}

// The group's own list is passed by reference, so the grid and the working group are reordered in
// one go.
void CSelfGroupSetPanel::MoveRows(bool up) {
    if (WorkingGroup* g = ShownGroup()) MoveGridRows(*m_contents, g->instruments, up);
}

void CSelfGroupSetPanel::OnMoveUp(wxCommandEvent&) { MoveRows(true); }
void CSelfGroupSetPanel::OnMoveDown(wxCommandEvent&) { MoveRows(false); }

// The name in the group choice is passed along with the write, and unchanged groups cause no write
// at all.
bool CSelfGroupSetPanel::SaveConfig() {
    if (!IsWorkingGroupsChanged()) return false;
    WriteWorkingGroups(qm::WxToGbk(m_groups->GetValue()));
    return true;
}
