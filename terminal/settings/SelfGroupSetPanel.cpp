#include "terminal/settings/SelfGroupSetPanel.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/odcombo.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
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

std::function<GroupContractSource()>& SourceHook() {
    static std::function<GroupContractSource()> hook;
    return hook;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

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
    return source;
}

void SetGroupContractSource(std::function<GroupContractSource()> source) { SourceHook() = std::move(source); }

CSelfGroupSetPanel::CSelfGroupSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticText(this, wxID_ANY, LangText("INPUT_DOT"), wxPoint(14, 11));
    m_code = new wxTextCtrl(this, 0, wxEmptyString, wxPoint(68, 6), wxSize(117, 19));
    new wxStaticText(this, wxID_ANY, LangText("GROUP_DOT"), wxPoint(252, 9));
    m_groups = MakeEntryList(this, wxPoint(308, 6), wxSize(119, 22), wxArrayString());
    wxButton* setup = new wxButton(this, 2, LangText("SETUP"), wxPoint(438, 3), wxSize(41, 25));
    wxButton* add = new wxButton(this, 6, LangText("ASKNAMEDLG_ADD"), wxPoint(195, 129), wxSize(50, 25));
    wxButton* del = new wxButton(this, 7, LangText("ASKNAMEDLG_DEL"), wxPoint(195, 236), wxSize(50, 25));
    wxBitmapButton* up = new wxBitmapButton(this, 4, MoveArrowBitmap(true), wxPoint(439, 129));
    wxBitmapButton* down = new wxBitmapButton(this, 5, MoveArrowBitmap(false), wxPoint(439, 236));
    m_contents = new wxGrid(this, 9, wxPoint(253, 31), wxSize(178, 303), wxSIMPLE_BORDER | wxWANTS_CHARS);
    new wxStaticText(this, wxID_ANY, LangText("EXCHANGE_DOT"), wxPoint(14, 45));
    m_exchanges = MakeEntryList(this, wxPoint(68, 43), wxSize(117, 22), wxArrayString());
    new wxStaticLine(this, wxID_ANY, wxPoint(14, 68), wxSize(170, 1));
    m_instruments = new InstrumentGrid(this, 8, wxPoint(14, 74), wxSize(170, 260));

    add->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnAdd, this);
    del->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnDelete, this);
    up->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnMoveUp, this);
    down->Bind(wxEVT_BUTTON, &CSelfGroupSetPanel::OnMoveDown, this);
    setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxCommandEvent select(wxEVT_CONFIGDLG_SELECT_PAGE, 0);
        select.SetInt(54);
        GetParent()->GetEventHandler()->AddPendingEvent(select);
    });
    m_groups->Bind(wxEVT_COMBOBOX, &CSelfGroupSetPanel::OnGroupSelected, this);
    m_exchanges->Bind(wxEVT_COMBOBOX, &CSelfGroupSetPanel::OnExchangeSelected, this);
    m_instruments->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CSelfGroupSetPanel::OnInstrumentGridDClick, this);
    m_contents->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CSelfGroupSetPanel::OnContentsGridDClick, this);

    LoadWorkingGroups();
    m_source = CurrentGroupContractSource();
    InitControls();
}

void CSelfGroupSetPanel::InitControls() {
    std::vector<std::string> titles = {CfgMgr::GetInstance() ? CfgMgr::GetInstance()->GetText("CONTRACT_CODE") : ""};
    if (m_source.present && !m_source.codeOnly)
        titles.push_back(CfgMgr::GetInstance() ? CfgMgr::GetInstance()->GetText("CONTRACT_NAME") : "");
    for (const auto& exchange : m_source.exchanges) {
        m_exchanges->Append(qm::GbkToWx(exchange.first));
        std::vector<InstrumentGridRow> rows;
        for (const auto& item : exchange.second) rows.push_back({item.first, item.second});
        m_instruments->AddTable(rows, titles);
    }
    if (!m_source.exchanges.empty()) {
        m_exchanges->SetSelection(0);
        m_instruments->ShowTable(0);
        m_instruments->SetSelectionMode(wxGrid::wxGridSelectRows);
    }
    m_contents->CreateGrid(0, 1, wxGrid::wxGridSelectCells);
    m_contents->SetColLabelValue(0, LangText("SELF_CONTRACT_CODE"));
    m_contents->SetColLabelSize(23);
    m_contents->SetRowLabelSize(0);
    m_contents->EnableEditing(false);
    m_contents->EnableGridLines(true);
    m_contents->SetCellHighlightPenWidth(0);
    m_contents->SetCellHighlightROPenWidth(0);
    m_contents->SetDefaultColSize(165, true);
    m_contents->SetSelectionMode(wxGrid::wxGridSelectRows);
    RefreshGroups();
}

void CSelfGroupSetPanel::RefreshGroups() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    wxString wanted = qm::GbkToWx(cfg->GetCurrentGroupName());
    if (m_groups->GetCount() > 0) wanted = m_groups->GetString(0);
    m_groups->Clear();
    m_groups->SetValue(wxEmptyString);
    for (const WorkingGroup& g : WorkingGroupList()) m_groups->Append(qm::GbkToWx(g.name));
    if (m_groups->GetCount() == 0) return;
    if (wanted.empty()) wanted = m_groups->GetString(0);
    const int at = m_groups->FindString(wanted, true);
    if (at != wxNOT_FOUND) {
        m_groups->SetSelection(at);
        FillContents(wanted);
        return;
    }
    for (int r = 0; r < m_contents->GetNumberRows(); ++r) m_contents->SetCellValue(r, 0, wxEmptyString);
    m_groups->SetValue(wxEmptyString);
}

WorkingGroup* CSelfGroupSetPanel::ShownGroup() {
    const std::string name = qm::WxToGbk(m_groups->GetValue());
    if (name.empty()) return nullptr;
    for (WorkingGroup& g : WorkingGroupList())
        if (g.name == name) return &g;
    return nullptr;
}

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

std::string CSelfGroupSetPanel::FindContractByCode(const std::string& code) const {
    const std::string wanted = Upper(code);
    for (const auto& exchange : m_source.exchanges)
        for (const auto& item : exchange.second)
            if (Upper(item.first) == wanted) return item.first;
    return std::string();
}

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
    for (WorkingGroup& g : WorkingGroupList())
        if (g.name == group) {
            g.instruments.push_back(id);
            break;
        }
    return true;
}

void CSelfGroupSetPanel::OnAdd(wxCommandEvent&) {
    const std::string group = qm::WxToGbk(m_groups->GetValue());
    if (group.empty()) return;
    const std::string typed = qm::WxToGbk(m_code->GetValue());
    if (!typed.empty()) {
        const std::string id = FindContractByCode(typed);
        if (!id.empty())
            AddContract(group, id);
        else
            ShowModalBoxByKey("INVALID_CONTRACT_CODE", "USERLOGINDLG_ERROR", wxOK | wxICON_QUESTION);
        m_code->ChangeValue(wxEmptyString);
        return;
    }
    std::vector<int> rows;
    GetGridSelectedRows(*m_instruments, rows);
    for (int row : rows)
        if (!AddContract(group, m_instruments->GetInstrumentId(row))) break;
}

void CSelfGroupSetPanel::OnInstrumentGridDClick(wxGridEvent& event) {
    AddContract(qm::WxToGbk(m_groups->GetValue()), m_instruments->GetInstrumentId(event.GetRow()));
}

std::vector<int> CSelfGroupSetPanel::GetSelectedContentRows() const {
    std::vector<int> rows;
    const wxArrayInt selected = m_contents->GetSelectedRows();
    for (int r : selected) rows.push_back(r);
    const wxGridCellCoordsArray tops = m_contents->GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottoms = m_contents->GetSelectionBlockBottomRight();
    for (size_t i = 0; i < tops.size() && i < bottoms.size(); ++i)
        for (int r = tops[i].GetRow(); r <= bottoms[i].GetRow(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CSelfGroupSetPanel::RebuildShownGroup() {
    WorkingGroup* g = ShownGroup();
    if (!g) return;
    g->instruments.clear();
    for (int r = 0; r < m_contents->GetNumberRows(); ++r) g->instruments.push_back(qm::WxToGbk(m_contents->GetCellValue(r, 0)));
}

void CSelfGroupSetPanel::OnDelete(wxCommandEvent&) {
    const std::vector<int> rows = GetSelectedContentRows();
    if (rows.empty()) return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_contents->DeleteRows(*it, 1);
    m_contents->ClearSelection();
    RebuildShownGroup();
}

void CSelfGroupSetPanel::OnContentsGridDClick(wxGridEvent& event) {
    if (event.GetRow() < 0 || event.GetRow() >= m_contents->GetNumberRows()) return;
    m_contents->DeleteRows(event.GetRow(), 1);
    RebuildShownGroup();
}

void CSelfGroupSetPanel::MoveRows(bool up) {
    WorkingGroup* g = ShownGroup();
    const std::vector<int> rows = GetSelectedContentRows();
    if (!g || rows.empty() || g->instruments.size() != static_cast<size_t>(m_contents->GetNumberRows())) return;
    // Ascending for up and descending for down, so that every selected row moves by one.
    const int n = m_contents->GetNumberRows();
    if ((up && rows.front() == 0) || (!up && rows.back() == n - 1)) return;
    std::vector<int> order = rows;
    if (!up) std::reverse(order.begin(), order.end());
    for (int r : order) {
        const int other = up ? r - 1 : r + 1;
        std::swap(g->instruments[r], g->instruments[other]);
        m_contents->SetCellValue(r, 0, qm::GbkToWx(g->instruments[r]));
        m_contents->SetCellValue(other, 0, qm::GbkToWx(g->instruments[other]));
    }
    m_contents->ClearSelection();
    for (int r : rows) m_contents->SelectRow(up ? r - 1 : r + 1, true);
}

void CSelfGroupSetPanel::OnMoveUp(wxCommandEvent&) { MoveRows(true); }
void CSelfGroupSetPanel::OnMoveDown(wxCommandEvent&) { MoveRows(false); }

bool CSelfGroupSetPanel::SaveConfig() {
    if (!IsWorkingGroupsChanged()) return false;
    WriteWorkingGroups(qm::WxToGbk(m_groups->GetValue()));
    return true;
}
