#include "terminal/app/ProxySvrSetupDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/ProxySvrSetupRules.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"

namespace {

wxString W(const std::string& gbk) { return qm::GbkToWx(gbk); }
std::string G(const wxString& text) { return qm::WxToGbk(text); }

void Label(wxWindow* parent, const char* key, const wxPoint& pos, const wxSize& size) {
    new wxStaticText(parent, wxID_STATIC, LangText(key), pos, size, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
}

void ClearRows(wxGrid* grid) {
    if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
}

std::vector<std::pair<int, int>> SelectedRowBlocks(wxGrid* grid) {
    std::vector<std::pair<int, int>> blocks;
    for (const wxGridBlockCoords& b : grid->GetSelectedBlocks()) blocks.emplace_back(b.GetTopRow(), b.GetBottomRow());
    return blocks;
}

} // namespace

CProxySvrSetupDlg::CProxySvrSetupDlg() : CProxySvrSetupDlg(CurrentServerParam()) {}

CProxySvrSetupDlg::CProxySvrSetupDlg(ServerParamData* data)
    : wxDialog(nullptr, wxID_ANY, LangText("PROXYSVRSETUP_TITLE"), wxDefaultPosition, wxSize(570, 450),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_data(data) {
    LogDialogCreation("ProxySvrSetupDlg", __LINE__, this);
    // The controls keep their Windows sizes: a face and size that fit them.
    SetFont(MakeMappedFont(9, wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93")));
    Build();
    Centre();
}

void CProxySvrSetupDlg::Build() {
    static ServerParamData empty;
    const ServerParamData& d = m_data ? *m_data : empty;
    m_newGroupSimulate = d.VersionStr.find("simu") == std::string::npos ? 1 : 0;

    new wxStaticBox(this, wxID_STATIC, LangText("SOCKS_USESOCKS"), wxPoint(5, 5), wxSize(550, 72));
    Label(this, "SOCKS_TYPE", wxPoint(24, 25), wxSize(87, 20));
    m_type = new wxChoice(this, ID_TYPE, wxPoint(24, 45), wxSize(87, 20));
    TakeNaturalHeight(m_type);
    m_type->Append(LangText("SOCKS_NOSOCKS"));
    for (const char* t : {"socks4", "socks5", "http"}) m_type->Append(t);
    m_type->SetSelection(ProxyTypeToItem(d.ProxyType));
    // Wide enough for its longest item in the dialog's font beside the arrow button and frame the
    // toolkit draws (about 48 pixels); the address after it gives up what the choice takes.
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int widest = 0;
    for (unsigned i = 0; i < m_type->GetCount(); ++i) widest = std::max(widest, dc.GetTextExtent(m_type->GetString(i)).x);
    m_type->SetSize(std::max(87, widest + 48), -1);
    const int addrX = std::max(127, m_type->GetRect().GetRight() + 5);
    Label(this, "SOCKS_ADDR", wxPoint(addrX, 25), wxSize(272 - addrX, 20));
    m_addr = new wxTextCtrl(this, ID_ADDR, W(d.ProxyAddr), wxPoint(addrX, 45), wxSize(272 - addrX, 20));
    Label(this, "SOCKS_PORT", wxPoint(289, 25), wxSize(45, 20));
    m_port = new wxTextCtrl(this, ID_PORT, W(d.ProxyPort), wxPoint(289, 45), wxSize(45, 20));
    Label(this, "SOCKS_USER", wxPoint(350, 25), wxSize(85, 20));
    m_user = new wxTextCtrl(this, ID_USER, W(d.ProxyUser), wxPoint(350, 45), wxSize(85, 20));
    Label(this, "SOCKS_PWD", wxPoint(450, 25), wxSize(83, 20));
    m_pwd = new wxTextCtrl(this, ID_PWD, W(d.ProxyPwd), wxPoint(450, 45), wxSize(83, 20), wxTE_PASSWORD);
    EnableProxyFields();
    m_type->Bind(wxEVT_CHOICE, &CProxySvrSetupDlg::OnTypeChoice, this);

    int buttonsY = 385;
    if (!PlatformCfg::LocalVersion) {
        m_groups = d.groups;
        new wxStaticBox(this, wxID_STATIC, LangText("SOCKS_SETUP"), wxPoint(5, 90), wxSize(550, 285));
        m_groupGrid = MakeGrid(ID_GROUPS, wxPoint(14, 110), wxSize(110, 230), "SOCKS_SVRLIST", 50, "SOCKS_SVRCODE", 50);
        m_groupGrid->AppendRows(static_cast<int>(m_groups.size()));
        for (size_t i = 0; i < m_groups.size(); ++i) {
            m_groupGrid->SetCellValue(static_cast<int>(i), 0, W(m_groups[i].Name));
            m_groupGrid->SetCellValue(static_cast<int>(i), 1, W(m_groups[i].BrokerID));
        }
        // The group list widens to show its titles and names whole; the front lists beside it
        // give up as much of their address columns.
        const int wider = WidenToTexts(m_groupGrid, kMostWider);
        m_tradingGrid = MakeGrid(ID_TRADING, wxPoint(130 + wider, 110), wxSize(370 - wider, 120), "SOCKS_ADDR_TRADE",
                                 250 - wider, "SOCKS_PORT", -1);
        m_marketGrid = MakeGrid(ID_MARKETDATA, wxPoint(130 + wider, 244), wxSize(370 - wider, 120), "SOCKS_ADDR_QUOT",
                                250 - wider, "SOCKS_PORT", -1);
        const struct {
            int id;
            const char* key;
            wxPoint pos;
        } buttons[] = {{ID_ADD_GROUP, "SOCKS_ADD", {14, 345}},       {ID_DEL_GROUPS, "SOCKS_DEL", {80, 345}},
                       {ID_ADD_TRADING, "SOCKS_ADD", {504, 110}},    {ID_DEL_TRADING, "SOCKS_DEL", {504, 137}},
                       {ID_ADD_MARKETDATA, "SOCKS_ADD", {504, 244}}, {ID_DEL_MARKETDATA, "SOCKS_DEL", {504, 271}}};
        for (const auto& b : buttons) new wxButton(this, b.id, LangText(b.key), b.pos, wxSize(45, 20));
        Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnAddGroup, this, ID_ADD_GROUP);
        Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnDelGroups, this, ID_DEL_GROUPS);
        Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnAddFront, this, ID_ADD_TRADING);
        Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnAddFront, this, ID_ADD_MARKETDATA);
        Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnDelFronts, this, ID_DEL_TRADING);
        Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnDelFronts, this, ID_DEL_MARKETDATA);
        m_groupGrid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CProxySvrSetupDlg::OnGroupCellClick, this);
        for (wxGrid* g : {m_groupGrid, m_tradingGrid, m_marketGrid})
            g->Bind(wxEVT_GRID_CELL_CHANGED, &CProxySvrSetupDlg::OnCellChanged, this);
        RefreshFrontGrids();
    } else {
        m_selected = -1;
        SetSize(570, 200);
        buttonsY = 120;
    }
    new wxButton(this, wxID_OK, LangText("SOCKS_OK"), wxPoint(385, buttonsY), wxSize(70, 20));
    new wxButton(this, wxID_CANCEL, LangText("SOCKS_CANCEL"), wxPoint(480, buttonsY), wxSize(70, 20));
    Bind(wxEVT_BUTTON, &CProxySvrSetupDlg::OnOK, this, wxID_OK);
}

wxGrid* CProxySvrSetupDlg::MakeGrid(int id, const wxPoint& pos, const wxSize& size, const char* col0, int width0,
                                    const char* col1, int width1) {
    wxGrid* grid = new wxGrid(this, id, pos, size, wxBORDER_SIMPLE | wxWANTS_CHARS);
    grid->CreateGrid(0, 2);
    grid->SetRowLabelSize(0);
    grid->SetColLabelValue(0, LangText(col0));
    grid->SetColLabelValue(1, LangText(col1));
    grid->SetColSize(0, width0);
    if (width1 > 0) grid->SetColSize(1, width1);
    return grid;
}

int CProxySvrSetupDlg::WidenToTexts(wxGrid* grid, int most) {
    wxClientDC dc(grid);
    int total = 0;
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        // The header draws its title inside a framed button, the cell its text inside a line of
        // one pixel each side.
        dc.SetFont(grid->GetLabelFont());
        int need = dc.GetTextExtent(grid->GetColLabelValue(c)).x + 16;
        dc.SetFont(grid->GetDefaultCellFont());
        for (int r = 0; r < grid->GetNumberRows(); ++r) need = std::max(need, dc.GetTextExtent(grid->GetCellValue(r, c)).x + 8);
        grid->SetColSize(c, std::max(grid->GetColSize(c), need));
        total += grid->GetColSize(c);
    }
    // Room for the frame, and for a vertical scroll bar once the list holds more groups than it shows.
    const int width = total + (grid->GetSize().x - grid->GetClientSize().x) +
                      wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid);
    const int wider = std::clamp(width - grid->GetSize().x, 0, most);
    if (wider > 0) grid->SetSize(grid->GetSize().x + wider, -1);
    return wider;
}

void CProxySvrSetupDlg::EnableProxyFields() {
    const bool on = m_type->GetSelection() > 0;
    for (wxTextCtrl* f : {m_addr, m_port, m_user, m_pwd}) f->Enable(on);
}

void CProxySvrSetupDlg::OnTypeChoice(wxCommandEvent&) { EnableProxyFields(); }

void CProxySvrSetupDlg::OnGroupCellClick(wxGridEvent& event) {
    m_selected = event.GetRow();
    RefreshFrontGrids();
    event.Skip();
}

void CProxySvrSetupDlg::RefreshFrontGrids() {
    if (!m_tradingGrid) return;
    if (m_selected < 0 || m_selected >= static_cast<int>(m_groups.size())) {
        m_selected = -1;
        ClearRows(m_tradingGrid);
        ClearRows(m_marketGrid);
        return;
    }
    const ServerGroup& g = m_groups[static_cast<size_t>(m_selected)];
    for (auto pair : {std::make_pair(m_tradingGrid, &g.Trading), std::make_pair(m_marketGrid, &g.MarketData)}) {
        wxGrid* grid = pair.first;
        ClearRows(grid);
        grid->AppendRows(static_cast<int>(pair.second->size()));
        for (size_t r = 0; r < pair.second->size(); ++r) {
            std::string address, port;
            if (!SplitFrontText((*pair.second)[r], address, port)) continue;
            grid->SetCellValue(static_cast<int>(r), 0, W(address));
            grid->SetCellValue(static_cast<int>(r), 1, W(port));
        }
    }
}

std::vector<std::string>* CProxySvrSetupDlg::FrontList(int gridId) {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_groups.size())) return nullptr;
    ServerGroup& g = m_groups[static_cast<size_t>(m_selected)];
    return gridId == ID_TRADING || gridId == ID_ADD_TRADING || gridId == ID_DEL_TRADING ? &g.Trading : &g.MarketData;
}

void CProxySvrSetupDlg::OnCellChanged(wxGridEvent& event) {
    wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    const int row = event.GetRow();
    event.Skip();
    if (!grid || row < 0) return;
    if (grid == m_groupGrid) {
        if (row >= static_cast<int>(m_groups.size())) return;
        ServerGroup& g = m_groups[static_cast<size_t>(row)];
        (event.GetCol() == 0 ? g.Name : g.BrokerID) = G(grid->GetCellValue(row, event.GetCol()));
        return;
    }
    std::vector<std::string>* list = FrontList(grid->GetId());
    if (!list || row >= static_cast<int>(list->size())) return;
    (*list)[static_cast<size_t>(row)] = JoinFrontText(G(grid->GetCellValue(row, 0)), G(grid->GetCellValue(row, 1)));
}

void CProxySvrSetupDlg::OnAddGroup(wxCommandEvent&) {
    m_groupGrid->AppendRows(1);
    ServerGroup g;
    g.CTPSimulate = m_newGroupSimulate;
    m_groups.push_back(g);
}

void CProxySvrSetupDlg::OnDelGroups(wxCommandEvent&) {
    const std::vector<int> rows = RowsToDelete(SelectedRowBlocks(m_groupGrid), m_groupGrid->GetNumberRows());
    if (rows.empty()) return;
    for (int r : rows) {
        m_groupGrid->DeleteRows(r, 1);
        if (r < static_cast<int>(m_groups.size())) m_groups.erase(m_groups.begin() + r);
    }
    m_selected = 0;
    RefreshFrontGrids();
}

void CProxySvrSetupDlg::OnAddFront(wxCommandEvent& event) {
    std::vector<std::string>* list = FrontList(event.GetId());
    if (!list) return;
    (event.GetId() == ID_ADD_TRADING ? m_tradingGrid : m_marketGrid)->AppendRows(1);
    list->emplace_back();
}

void CProxySvrSetupDlg::OnDelFronts(wxCommandEvent& event) {
    wxGrid* grid = event.GetId() == ID_DEL_TRADING ? m_tradingGrid : m_marketGrid;
    std::vector<std::string>* list = FrontList(event.GetId());
    for (int r : RowsToDelete(SelectedRowBlocks(grid), grid->GetNumberRows())) {
        grid->DeleteRows(r, 1);
        if (list && r < static_cast<int>(list->size())) list->erase(list->begin() + r);
    }
}

void CProxySvrSetupDlg::OnOK(wxCommandEvent&) {
    if (m_groupGrid && m_groupGrid->IsCellEditControlEnabled()) m_groupGrid->SaveEditControlValue();
    for (wxGrid* g : {m_tradingGrid, m_marketGrid})
        if (g && g->IsCellEditControlEnabled()) g->SaveEditControlValue();
    if (m_data) {
        m_data->ProxyType = ProxyItemToType(m_type->GetSelection());
        m_data->ProxyAddr = G(m_addr->GetValue());
        m_data->ProxyPort = G(m_port->GetValue());
        m_data->ProxyUser = G(m_user->GetValue());
        m_data->ProxyPwd = G(m_pwd->GetValue());
        if (m_groupGrid) m_data->groups = m_groups;
    }
    if (IsModal()) EndModal(wxID_OK);
    else SetReturnCode(wxID_OK);
}
