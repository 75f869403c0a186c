/*
 * Shows a grid either as a static numbered table or as a live quote board. StartFeed connects a
 * callback object to the market data API; the front's connection leads to a login, the login to a
 * subscription, and each quote then goes to WriteQuote. That finds the instrument's row, writes
 * the changed cells under the grid lock and queues QuoteShown for the GUI thread to repaint. The
 * first column's text is the key that ties a quote to its row, so sorting may move rows freely.
 */
#include "GridDemo.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include <wx/sizer.h>

#include "platform/ctp/CtpMdApi.h"

namespace {

constexpr int kDemoRows = 200, kDemoCols = 20;

struct QuoteColumn {
    const char* title;  // UTF-8
    const char* field;
};
// Column 0 is the instrument.
const QuoteColumn kQuoteColumns[kDemoCols] = {
    {"合约", "InstrumentID"},    {"最新价", "LastPrice"},       {"涨跌", "Change"},
    {"买价", "BidPrice1"},       {"买量", "BidVolume1"},        {"卖价", "AskPrice1"},
    {"卖量", "AskVolume1"},      {"成交量", "Volume"},          {"持仓量", "OpenInterest"},
    {"今开", "OpenPrice"},       {"最高", "HighestPrice"},      {"最低", "LowestPrice"},
    {"昨结算", "PreSettlement"}, {"昨收", "PreClosePrice"},     {"涨停", "UpperLimitPrice"},
    {"跌停", "LowerLimitPrice"}, {"成交额", "Turnover"},        {"均价", "AveragePrice"},
    {"更新时间", "UpdateTime"},  {"毫秒", "UpdateMillisec"},
};

wxString Price(double v)
{
    // The feed marks a price it does not have with DBL_MAX, so huge values and non-finite ones
    // show as a dash: 3512.5 gives "3512.50", DBL_MAX gives "-".
    if (!std::isfinite(v) || v >= DBL_MAX / 2 || v <= -DBL_MAX / 2) return "-";
    return wxString::Format("%.2f", v);
}

// Stops at the array's size when a fixed-size field is full and has no terminator.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

} // namespace

// Drives the session from the API's callbacks. Subscribing hangs on the login answer, so each
// connection callback logs in again and, once accepted, subscribes again.
class DemoQuoteSpi : public CThostFtdcMdSpi {
public:
    DemoQuoteSpi(GridDemoFrame* frame, CThostFtdcMdApi* api, std::vector<std::string> ids)
        : m_frame(frame), m_api(api), m_ids(std::move(ids))
    {
    }
    void OnFrontConnected() override
    {
        CThostFtdcReqUserLoginField login{};
        std::strcpy(login.BrokerID, "9999");
        std::strcpy(login.UserID, "griddemo");
        m_api->ReqUserLogin(&login, 1);
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override
    {
        if (info && info->ErrorID != 0) return;
        std::vector<char*> ptrs;
        // The API takes mutable char pointers; these point into m_ids, which keeps the strings
        // alive as long as this object.
        for (std::string& id : m_ids) ptrs.push_back(id.data());
        m_api->SubscribeMarketData(ptrs.data(), int(ptrs.size()));
    }
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* quote) override
    {
        if (!quote) return;
        // The quote thread writes the cells under the grid lock; the GUI thread repaints.
        m_frame->WriteQuote(*quote);
    }

private:
    GridDemoFrame* m_frame;
    CThostFtdcMdApi* m_api;
    std::vector<std::string> m_ids;
};

GridDemoFrame::GridDemoFrame(const std::vector<std::string>& instruments)
    : wxFrame(nullptr, wxID_ANY, "Grid demo", wxPoint(10, 10), wxSize(760, 440)), m_instruments(instruments)
{
    const bool live = !instruments.empty();
    // Two fixed heading rows come on top of the instruments: 3 instruments make 5 rows. The 200
    // demo rows already include the headings.
    const int rows = live ? int(instruments.size()) + 2 : kDemoRows;
    m_grid = new CGridCtrl(this, 4003, wxDefaultPosition, wxDefaultSize, rows, kDemoCols, 2, 1);
    for (int col = 0; col < kDemoCols; ++col) {
        if (live) {
            m_grid->SetCellText(0, col, wxString::FromUTF8(kQuoteColumns[col].title));
            m_grid->SetCellText(1, col, kQuoteColumns[col].field);
        } else {
            m_grid->SetCellText(0, col, wxString::FromUTF8("列") + wxString::Format("%d", col));
            m_grid->SetCellText(1, col, wxString(wxUniChar('A' + col)));
        }
    }
    for (int row = 2; row < rows; ++row) {
        if (live) {
            m_grid->SetCellText(row, 0, instruments[row - 2]);
            for (int col = 1; col < kDemoCols; ++col) m_grid->SetCellText(row, col, "-");
        } else {
            m_grid->SetCellText(row, 0, wxString::Format("%d", row - 1));
            // Numbers count from the first normal row, so row 2, column 3 shows "1.3".
            for (int col = 1; col < kDemoCols; ++col)
                m_grid->SetCellText(row, col, wxString::Format("%d.%d", row - 1, col));
        }
        for (int col = 1; col < kDemoCols; ++col)
            if (CGridCellBase* cell = m_grid->GetCell(row, col)) cell->SetFormat(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    m_grid->SetColumnWidth(0, 90);
    // Header clicks sort (live quotes keep going into each instrument's own row).
    m_grid->SetSortOnHeaderClick(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
    m_grid->UpdateScrollBars();
    // The scroll bars follow the window's size.
    m_grid->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_grid->UpdateScrollBars();
        // Skip lets the grid's own size handling run as well.
        e.Skip();
    });
    Bind(wxEVT_GRID_NOTIFY, &GridDemoFrame::OnGridNotify, this);
}

GridDemoFrame::~GridDemoFrame()
{
    // The API holds a pointer to m_spi, so it is detached and released before the callback object
    // is deleted. Without a feed both pointers are null and nothing happens here.
    if (m_api) {
        m_api->RegisterSpi(nullptr);
        m_api->Release();
    }
    delete m_spi;
}

bool GridDemoFrame::StartFeed(const std::string& front, const std::string& flowDir)
{
    // A feed starts once per frame, and the static table, which has no instruments, never gets
    // one.
    if (m_api || m_instruments.empty()) return false;
    m_api = CThostFtdcMdApi::CreateFtdcMdApi((flowDir + "/").c_str());
    if (!m_api) return false;
    m_spi = new DemoQuoteSpi(this, m_api, m_instruments);
    m_api->RegisterSpi(m_spi);
    // RegisterFront wants a mutable buffer, hence the local copy.
    std::string address = front;
    m_api->RegisterFront(address.data());
    // Init starts the connection, so the callback object and the front must be registered before
    // it. True means started, not yet connected.
    m_api->Init();
    return true;
}

int GridDemoFrame::RowOf(const std::string& instrument) const
{
    const wxString id = wxString::FromUTF8(instrument);
    // Scans the rows as they are shown now, so the result holds only until the next sort. With
    // duplicate ids the topmost row wins.
    for (int row = m_grid->GetFixedRows(); row < m_grid->GetRowCount(); ++row)
        if (m_grid->GetCellText(row, 0) == id) return row;
    return -1;
}

std::string GridDemoFrame::RowOrder() const
{
    CGridModel::CLockObject lock(*m_grid);
    std::string order;
    for (int row = m_grid->GetFixedRows(); row < m_grid->GetRowCount(); ++row)
        order += (order.empty() ? "" : " ") + m_grid->GetCellText(row, 0).utf8_string() + "=" +
                 m_grid->GetCellText(row, 1).utf8_string();
    return order;
}

int GridDemoFrame::WriteQuote(const CThostFtdcDepthMarketDataField& q)
{
    const std::string id = Field(q.InstrumentID, sizeof q.InstrumentID);
    // Taken before RowOf, because the row number must still be right when the cells are written.
    CGridModel::CLockObject lock(*m_grid);
    const int row = RowOf(id);
    if (row < 0) return -1;
    // The change needs both prices. A last price of 3510 against a settlement of 3500 gives
    // "10.00".
    const bool hasChange = std::isfinite(q.LastPrice) && q.LastPrice < DBL_MAX / 2 && q.PreSettlementPrice < DBL_MAX / 2;
    const wxString texts[kDemoCols] = {
        Field(q.InstrumentID, sizeof q.InstrumentID),
        Price(q.LastPrice),
        hasChange ? Price(q.LastPrice - q.PreSettlementPrice) : wxString("-"),
        Price(q.BidPrice1),
        wxString::Format("%d", q.BidVolume1),
        Price(q.AskPrice1),
        wxString::Format("%d", q.AskVolume1),
        wxString::Format("%d", q.Volume),
        wxString::Format("%.0f", q.OpenInterest),
        Price(q.OpenPrice),
        Price(q.HighestPrice),
        Price(q.LowestPrice),
        Price(q.PreSettlementPrice),
        Price(q.PreClosePrice),
        Price(q.UpperLimitPrice),
        Price(q.LowerLimitPrice),
        wxString::Format("%.0f", q.Turnover),
        Price(q.AveragePrice),
        Field(q.UpdateTime, sizeof q.UpdateTime),
        wxString::Format("%d", q.UpdateMillisec),
    };
    const COLORREF up = GridRGB(200, 0, 0), down = GridRGB(0, 128, 0);
    // Column 0 is left alone because RowOf matches on it.
    for (int col = 1; col < kDemoCols; ++col) {
        if (m_grid->GetCellText(row, col) == texts[col]) continue;
        m_grid->SetCellText(row, col, texts[col]);
        // Only the last price and the change are coloured; an unchanged price counts as up.
        if (col <= 2 && hasChange) m_grid->SetCellTextColor(row, col, q.LastPrice >= q.PreSettlementPrice ? up : down);
    }
    const wxString last = texts[1];
    // Captures the id rather than the row, since a sort may move the row before the GUI thread
    // gets to this.
    CallAfter([this, id, last] { QuoteShown(id, last); });
    return row;
}

void GridDemoFrame::QuoteShown(const std::string& id, const wxString& last)
{
    const int row = RowOf(id);
    // With no row found (-1) nothing is repainted, but the quote is still counted and logged.
    for (int col = 0; col < kDemoCols && row >= 0; ++col) m_grid->RedrawCell(row, col);
    ++m_quotesShown;
    std::fprintf(stderr, "griddemo: quote %d %s %s row %d\n", m_quotesShown, id.c_str(), last.utf8_str().data(), row);
}

void GridDemoFrame::OnGridNotify(GridNotifyEvent& event)
{
    notes.push_back(event.Info());
    const GridNotifyInfo& info = event.Info();
    // Only clicks in the fixed rows log the sort column and the resulting order.
    if (info.code == NM_CLICK && info.row >= 0 && info.row < m_grid->GetFixedRows())
        std::fprintf(stderr, "griddemo: header %d sorted %d: %s\n", info.column, m_grid->GetSortColumn(),
                     RowOrder().c_str());
    event.SetResult(0);
}

std::vector<std::string> FirstGroupInstruments(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const size_t start = xml.find("<Group");
    // An unreadable file leaves the text empty, so it ends here too with no ids.
    if (start == std::string::npos) return {};
    size_t end = xml.find("</Group>", start);
    // Without a closing tag the group runs to the end of the text.
    if (end == std::string::npos) end = xml.size();
    const std::string group = xml.substr(start, end - start);
    std::vector<std::string> ids;
    // [^>]* keeps the match inside one tag, and \b refuses attributes that merely end in "id",
    // such as "uid". Ids that are empty, longer than 30 characters or contain other characters are
    // skipped.
    static const std::regex instrument("<Instrument[^>]*\\bid=\"([A-Za-z0-9_.-]{1,30})\"");
    for (std::sregex_iterator it(group.begin(), group.end(), instrument), last; it != last; ++it)
        ids.push_back((*it)[1].str());
    return ids;
}
