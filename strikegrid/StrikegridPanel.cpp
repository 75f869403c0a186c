/*
 * Draws the option board: a grid with calls to the left of the strike and puts to the right, one
 * row per strike, under a red and green heading band. An option list builds the rows; quotes are
 * then cached by instrument id and written into the row of their strike, and clicks on bid, ask or
 * K-line cells are stored under a key that is posted to the host. Header cells carry column ids
 * and the first cell of a strike row carries its row number, which is how the methods find their
 * way in the grid. Shared data is guarded by m_csData, taken before the grid's own lock.
 */
#include "strikegrid/StrikegridPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "shared/OptionBoardApi.h"
#include "shared/RecordFill.h"
#include "strikegrid/OptionColumns.h"
#include "strikegrid/grid/GridDraw.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/FontFaces.h"

namespace {

using strikegrid::U;

// An id read within its field, also without a terminator.
std::string Id(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Two tests are needed: isfinite rejects NaN and infinity, while the platform's marker is a finite
// number and is left to IsInvalidDouble.
bool Unset(double v) { return !std::isfinite(v) || IsInvalidDouble(v); }

// The 18 x 16 chart symbol of the K-line cells: three candles on white (the mask colour).
wxBitmap ChartSymbol()
{
    wxBitmap bitmap(18, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const struct {
        int x, top, bottom, bodyTop, bodyBottom;
        bool up;
    } candles[] = {{3, 4, 14, 7, 12, false}, {9, 2, 12, 4, 9, true}, {15, 1, 9, 2, 6, true}};
    for (const auto& c : candles) {
        const wxColour colour = c.up ? wxColour(220, 0, 0) : wxColour(0, 160, 0);
        dc.SetPen(wxPen(colour));
        dc.DrawLine(c.x, c.top, c.x, c.bottom);
        dc.SetBrush(wxBrush(colour));
        // The body is five pixels wide and centred on the wick: with x = 3 it covers 1 to 5.
        dc.DrawRectangle(c.x - 2, c.bodyTop, 5, c.bodyBottom - c.bodyTop);
    }
    // The bitmap must be released from the drawing context before a mask is made from it. The
    // bitmap then owns the mask.
    dc.SelectObject(wxNullBitmap);
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

constexpr COLORREF kRed = GridRGB(255, 0, 0), kGreen = GridRGB(0, 201, 0);

} // namespace

// Prints the value with ten decimals and strips trailing zeros: 0.2 gives "0.2000000000" and the
// answer 1, while 5 gives 0. Digits beyond the tenth are rounded away.
int CountTickDecimals(double tick)
{
    if (!std::isfinite(tick)) return 0;
    // The largest double has 309 digits before the point, so 400 bytes hold it with ten decimals,
    // a sign and the terminator.
    char text[400];
    std::snprintf(text, sizeof text, "%.10f", tick);
    const char* point = std::strchr(text, '.');
    if (!point) return 0;
    // point[0] is the point itself, so point[n] is the nth decimal, and the loop can stop at n = 0
    // without reading before the decimals.
    int n = int(std::strlen(point + 1));
    while (n > 0 && point[n] == '0') --n;
    return n;
}

std::string FormatTickPrice(double price, double tick)
{
    if (Unset(price) || Unset(tick)) return "-";
    char format[16], text[400];
    std::snprintf(format, sizeof format, "%%0.%df", CountTickDecimals(tick));
    std::snprintf(text, sizeof text, format, price);
    return text;
}

CStrikegridPanel::CStrikegridPanel(wxWindow* parent)
    : wxPanel(parent, kPanelId, wxDefaultPosition, parent ? parent->GetClientSize() : wxDefaultSize,
              wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_images(18, 16, true, 1)
{
    OnInitDialog();
}

CStrikegridPanel::~CStrikegridPanel() = default;

// Builds the panel in an order the later steps rely on: labels before their colours, grid before
// columns, columns before SetColorMode, which looks up the strike column. The closing direct call
// of OnSize lays everything out without waiting for a size event.
void CStrikegridPanel::OnInitDialog()
{
    SetFont(MakeMappedFont(9, U("宋体")));
    m_labelFont = MakeMappedFont(11, U("宋体"));
    m_underlyingFont = MakeMappedFont(11, U("宋体"));
    m_callBand = new wxPanel(this, 4004);
    m_putBand = new wxPanel(this, 4005);
    m_callLabel = new wxStaticText(this, 4001, U("看涨期权(Call)"));
    m_putLabel = new wxStaticText(this, 4002, U("看跌期权(Put)"));
    m_underlyingLabel = new wxStaticText(this, kUnderlyingLabel, U("无合约"), wxDefaultPosition, wxDefaultSize,
                                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_callLabel->SetFont(m_labelFont);
    m_putLabel->SetFont(m_labelFont);
    m_underlyingLabel->SetFont(m_underlyingFont);
    // The underlying's label keeps the default dialog colours between the red and green halves.
    m_underlyingLabel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_underlyingLabel->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    OnCtlColor();
    // This must stay the first image, because BuildRows puts image 0 into the K-line cells.
    m_images.Add(ChartSymbol());

    m_grid = new CGridCtrl(this, kGridId, wxPoint(0, 20), wxSize(400, 300));
    m_grid->SetImageList(&m_images);
    m_grid->SetDefaultHeight(23);
    m_grid->SetDefaultMargin(1);
    m_grid->AllowEditing(false);
    m_grid->AllowSelection(true);
    m_grid->EnableListMode(true);
    m_grid->SetSingleRow(true);
    m_grid->SetHeaderColumnSelects(false);
    m_grid->AllowDragDrop(false);
    m_grid->AllowColumnResize(true);
    m_grid->SetSortOnHeaderClick(false);
    m_grid->SetMarkHeaders(false);
    m_grid->SetFocusFrame(false);
    m_grid->SetBackgroundColor(GridRGB(255, 255, 255));
    {
        // The board works from its own copies of the names and the order, so the lock is not
        // needed once they are taken.
        ExportLock lock;
        m_boardNames = g_mapBoardColumnNames;
        m_boardOrder = g_vecBoardColumns;
    }
    BuildColumns();
    Bind(wxEVT_SIZE, &CStrikegridPanel::OnSize, this);
    Bind(wxEVT_GRID_NOTIFY, &CStrikegridPanel::OnGridNotify, this, kGridId);
    Bind(wxEVT_MENU, &CStrikegridPanel::OnColumnSettings, this, kColumnSettings);
    SetColorMode(1);
    wxSizeEvent size(GetSize());
    OnSize(size);
}

// Each label gets the colour of the band behind it, so that its box does not show. ApplyColors
// does not touch these colours, so they are the same in the dark and the light mode.
void CStrikegridPanel::OnCtlColor()
{
    const wxColour red(255, 0, 0), green(0, 200, 0);
    m_callBand->SetBackgroundColour(red);
    m_callLabel->SetBackgroundColour(red);
    m_callLabel->SetForegroundColour(*wxWHITE);
    m_putBand->SetBackgroundColour(green);
    m_putLabel->SetBackgroundColour(green);
    m_putLabel->SetForegroundColour(*wxWHITE);
}

// Cuts the grid down to the header row and lays out the columns in board order. An id without a
// name is skipped, leaving its column without text or id.
void CStrikegridPanel::BuildColumns()
{
    m_grid->SetRowCount(1);
    m_grid->SetFixedRows(1);
    m_grid->SetColumnCount(int(m_boardOrder.size()));
    for (size_t i = 0; i < m_boardOrder.size(); ++i) {
        const int id = m_boardOrder[i];
        auto name = m_boardNames.find(id);
        if (name == m_boardNames.end()) continue;
        m_grid->SetCellText(0, int(i), name->second);
        // FindColumn and ColumnIdAt depend on this value: header cell data is the column id,
        // whatever position the column has.
        m_grid->SetCellData(0, int(i), id);
        m_grid->SetColumnWidth(int(i), id == COL_STRIKE ? 92 : 72);
    }
    m_grid->MarkModified(false);
    m_grid->Refresh();
}

// Centres the underlying's label over the full width and the other two over their halves. With a
// width of 800 and an underlying text of 40 by 16, the label becomes 100 by 20 and starts at (800
// - 100) / 2 = 350.
void CStrikegridPanel::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    const int cx = size.x, cy = size.y;
    auto measure = [](wxStaticText* label, const wxFont& font, int extra) {
        wxClientDC dc(label);
        dc.SetFont(font);
        const wxSize text = dc.GetTextExtent(label->GetLabel().Left(127));
        return wxSize(text.x + extra, text.y + (extra ? 4 : 0));
    };
    const wxSize underlying = measure(m_underlyingLabel, m_underlyingFont, 60), call = measure(m_callLabel, m_labelFont, 0),
                 put = measure(m_putLabel, m_labelFont, 0);
    // The band is 20 high, or as high as the tallest label in a larger font.
    const int band = std::max({20, underlying.y, call.y, put.y});
    auto place = [band](wxStaticText* label, const wxSize& s, int left, int width) {
        label->SetSize(left + (width - s.x) / 2, (band - s.y) / 2, s.x, s.y);
    };
    place(m_underlyingLabel, underlying, 0, cx);
    m_callBand->SetSize(0, 0, cx / 2, band);
    place(m_callLabel, call, 0, cx / 2);
    m_putBand->SetSize(cx / 2, 0, cx / 2, band);
    place(m_putLabel, put, cx / 2, cx / 2);
    // The labels overlap the coloured bands, so they are raised to stay visible.
    m_underlyingLabel->Raise();
    m_callLabel->Raise();
    m_putLabel->Raise();
    if (m_grid) {
        m_grid->SetSize(0, band, cx, std::max(0, cy - band));
        // Widths go back to their base values before the stretch, so each layout starts from the
        // same proportions. Widths the user dragged are lost when the panel is resized.
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            m_grid->SetColumnWidth(col, ColumnIdAt(col) == COL_STRIKE ? 92 : 72);
        m_grid->StretchColumnsToFit(true);
        m_grid->UpdateScrollBars();
    }
    event.Skip();
}

void CStrikegridPanel::SetUnderlying(const std::string& underlying)
{
    m_underlyingLabel->SetLabel(underlying.empty() ? U("无合约") : wxString::FromUTF8(underlying.c_str()));
}

// Returns -1 when the board does not show the column, which is a normal case: callers have to test
// before writing.
int CStrikegridPanel::FindColumn(int id) const
{
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        if (m_grid->GetCellData(0, col) == id) return col;
    return -1;
}

int CStrikegridPanel::ColumnIdAt(int index) const
{
    if (index < 0 || index >= m_grid->GetColumnCount()) return -1;
    return int(m_grid->GetCellData(0, index));
}

// Looks for the number stored in the first cell of a row instead of taking it as an index, and
// skips the header, whose first cell holds a column id.
int CStrikegridPanel::FindRowByNumber(int number) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        if (m_grid->GetCellData(row, 0) == number) return row;
    return -1;
}

// Uses the same comparison as BuildRows, so an option finds the row its strike was merged into. 0
// means no row, since row 0 is the header.
int CStrikegridPanel::StrikeRow(double strike) const
{
    for (const auto& entry : m_strikeRows)
        if (IsDoubleEqual(entry.first, strike)) return entry.second;
    return 0;
}

// Replaces the option list, rebuilds the rows and has SetColorMode replay the cached quotes, which
// refills the price cells BuildRows has blanked. When an id occurs twice, the later record wins in
// the map.
void CStrikegridPanel::SetOptionInstruments(const std::vector<PlatformStru_InstrumentInfo>& options)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        m_mapInstruments.clear();
        for (const PlatformStru_InstrumentInfo& info : options)
            m_mapInstruments[Id(info.InstrumentID, sizeof info.InstrumentID)] = info;
        // Quotes of options no longer listed (another underlying, an expired series) go.
        for (auto* quotes : {&m_mapQuotes, &m_mapPrevQuotes})
            for (auto it = quotes->begin(); it != quotes->end();)
                it = m_mapInstruments.count(it->first) ? std::next(it) : quotes->erase(it);
        m_vecOptions = options;
        BuildRows();
    }
    SetColorMode(m_nColorMode);
}

// Expects m_csData to be held by the caller. For a call at 100, a put at 100 and a call at 95 it
// makes row 1 for 95 with a call only and row 2 for 100 with both sides.
void CStrikegridPanel::BuildRows()
{
    // Rows by numeric strike, ascending; strikes equal as doubles share a row, a later option of
    // one strike and side replaces the earlier one. Options without a usable strike get none.
    std::vector<std::pair<double, Sides>> strikes;
    for (const PlatformStru_InstrumentInfo& info : m_vecOptions) {
        const double strike = info.StrikePrice;
        if (Unset(strike)) continue;
        auto it = std::find_if(strikes.begin(), strikes.end(),
                               [strike](const std::pair<double, Sides>& s) { return IsDoubleEqual(s.first, strike); });
        if (it == strikes.end()) {
            strikes.emplace_back(strike, Sides());
            // emplace_back may move the vector's storage, so the iterator is taken afresh.
            it = strikes.end() - 1;
        }
        (info.OptionsType == '1' ? it->second.call : it->second.put) = Id(info.InstrumentID, sizeof info.InstrumentID);
    }
    std::stable_sort(strikes.begin(), strikes.end(),
                     [](const std::pair<double, Sides>& a, const std::pair<double, Sides>& b) { return a.first < b.first; });
    m_strikeRows.clear();
    m_mapRowSides.clear();
    CGridCtrl::CLockObject lock(*m_grid);
    // One row more than there are strikes, for the header.
    m_grid->SetRowCount(int(strikes.size()) + 1);
    const int kCall = FindColumn(COL_CALL_KLINE), kPut = FindColumn(COL_PUT_KLINE);
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        // Blank texts keep figures of an earlier list from standing beside a new strike before its
        // first quote.
        for (int col = 0; col < m_grid->GetColumnCount(); ++col) m_grid->SetCellText(row, col, wxString());
        for (int col : {kCall, kPut}) {
            if (col < 0) continue;
            GridCellInfo info;
            info.row = row;
            info.col = col;
            info.mask = GVIF_IMAGE;
            info.image = 0;
            m_grid->SetCellInfo(&info);
        }
    }
    const int strikeCol = FindColumn(COL_STRIKE);
    if (strikeCol >= 0) {
        int r = 1;
        for (const auto& s : strikes) {
            // The strike with as many decimals as it has: 950 stays "950", 2.45 shows "2.45".
            m_grid->SetCellText(r, strikeCol, FormatTickPrice(s.first, s.first));
            // This number links the row to m_strikeRows and m_mapRowSides and is what
            // FindRowByNumber and Record look up. It shares the first column with nothing else,
            // because column ids are kept in the header row.
            m_grid->SetCellData(r, 0, r);
            m_strikeRows.emplace_back(s.first, r);
            m_mapRowSides[r] = s.second;
            ++r;
        }
    }
    if (!strikes.empty()) {
        m_grid->UpdateScrollBars();
        const CCellID tl = m_grid->GetTopLeftScrollableCell();
        // Opens the list near its middle. With 40 strikes and rows 23 high the offset is 23 * (41
        // / 2) = 460.
        m_grid->SetScrollPosition(SB_VERT, m_grid->GetRowHeight(tl.row) * (m_grid->GetRowCount() / 2));
        m_grid->Refresh();
    }
}

// Runs on the thread that delivers the quote. The quote is cached even when its option is not
// listed; if a later list contains that id, the cached quote is shown then.
void CStrikegridPanel::OnMarketData(const PlatformStru_DepthMarketData* quote)
{
    if (!quote) return;
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    const std::string key = Id(quote->InstrumentID, sizeof quote->InstrumentID);
    PlatformStru_DepthMarketData previous;
    // Replaces the markers set by the constructor with zeros. hasPrevious, not these zeros, tells
    // the later steps whether an earlier quote exists.
    std::memset(static_cast<void*>(&previous), 0, sizeof previous);
    bool hasPrevious = false;
    auto it = m_mapQuotes.find(key);
    if (it != m_mapQuotes.end()) {
        previous = it->second;
        // The old quote must be saved before the cache entry is overwritten below.
        m_mapPrevQuotes[key] = previous;
        hasPrevious = true;
    }
    m_mapQuotes[key] = *quote;
    UpdateRow(*quote, hasPrevious, previous);
}

// Goes from instrument id to strike, from strike to row number and from there to the grid row. A
// quote that fails at any step changes nothing on screen.
void CStrikegridPanel::UpdateRow(const PlatformStru_DepthMarketData& quote, bool hasPrevious,
                                 const PlatformStru_DepthMarketData& previous)
{
    auto it = m_mapInstruments.find(Id(quote.InstrumentID, sizeof quote.InstrumentID));
    if (it == m_mapInstruments.end()) return;
    const PlatformStru_InstrumentInfo& info = it->second;
    if (Unset(info.StrikePrice)) return;
    const int number = StrikeRow(info.StrikePrice);
    if (number == 0) return;
    CGridCtrl::CLockObject lock(*m_grid);
    const int row = FindRowByNumber(number);
    if (row < 0) return;
    WriteRowCells(row, quote, hasPrevious, previous, info.PriceTick, info.OptionsType == '1');
}

void CStrikegridPanel::WriteRowCells(int row, const PlatformStru_DepthMarketData& q, bool hasPrevious,
                                     const PlatformStru_DepthMarketData& previous, double tick, bool isCall)
{
    // Prices are coloured against the previous settlement price, or against the opening price when
    // that is missing.
    const double reference = Unset(q.PreSettlementPrice) ? q.OpenPrice : q.PreSettlementPrice;
    const int base = isCall ? 0 : 100;
    const std::pair<int, double> prices[] = {{base + 1, q.LastPrice}, {base + 2, q.BidPrice1}, {base + 3, q.AskPrice1}};
    for (const auto& p : prices) {
        const int col = FindColumn(p.first);
        if (col < 0) continue;
        m_grid->SetCellText(row, col, FormatTickPrice(p.second, tick));
        // Green below the reference, red at or above it and for a missing price; with no
        // reference at all every price counts as below it.
        const bool below = !Unset(p.second) && (Unset(reference) || reference > p.second);
        m_grid->SetCellTextColor(row, col, below ? kGreen : kRed);
    }
    if (const int col = FindColumn(base + 4); col >= 0) {
        // Day volumes of 120 and then 135 show 15; 120 and then 8 show 8, as after a restart of
        // the count. The first quote of an option shows 0, because there is nothing to compare
        // with.
        const int32_t since = hasPrevious ? VolumeSincePrevious(previous.Volume, q.Volume) : 0;
        m_grid->SetCellText(row, col, since == UNSET_INT ? wxString("-") : wxString::Format("%d", since));
    }
    if (const int col = FindColumn(base + 5); col >= 0) m_grid->SetCellText(row, col, wxString::Format("%d", q.Volume));
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) m_grid->RedrawCell(row, col);
}

// Mode 0 is light and any other value is dark. The mode is stored so that a new option list or the
// column dialog can apply it again.
void CStrikegridPanel::SetColorMode(int mode)
{
    if (!wxIsMainThread()) {
        // Colours change the whole board: done on the board's own thread.
        CallAfter([this, mode] { SetColorMode(mode); });
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    m_nColorMode = mode;
    const bool dark = mode != 0;
    ApplyColors(dark, dark ? GridRGB(255, 255, 255) : GridRGB(0, 0, 0), dark ? GridRGB(31, 31, 31) : GridRGB(255, 255, 255));
}

// Gives the cells below the header the plain colours first and replays the quotes after that. The
// other way round, the plain text colour would wipe out the red and green of the prices.
void CStrikegridPanel::ApplyColors(bool dark, COLORREF text, COLORREF back)
{
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    const int strikeCol = FindColumn(COL_STRIKE);
    {
        CGridCtrl::CLockObject gridLock(*m_grid);
        for (int row = 1; row < m_grid->GetRowCount(); ++row)
            for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
                m_grid->SetCellTextColor(row, col, text);
                // The strike column gets its blue background in the dark mode only.
                m_grid->SetCellBackColor(row, col, dark && col == strikeCol ? GridRGB(31, 66, 201) : back);
            }
    }
    // Every cached quote again: each becomes its own previous one (现量 0), colours set again.
    const std::map<std::string, PlatformStru_DepthMarketData> quotes = m_mapQuotes;
    for (const auto& entry : quotes) OnMarketData(&entry.second);
    m_grid->SetBackgroundColor(back);
    m_grid->SetHeaderTextColor(text);
    m_grid->SetHeaderBackColor(dark ? GridRGB(31, 66, 201) : GridRGB(176, 176, 176));
    m_grid->SetWindowBackColor(back);
    SetBackgroundColour(GridColour(back));
    m_grid->Refresh();
    m_grid->StretchColumnsToFit(true);
}

void CStrikegridPanel::OnGridNotify(GridNotifyEvent& event)
{
    const GridNotifyInfo& info = event.Info();
    if (info.code == NM_CLICK)
        OnGridClick(info.row, info.column);
    else if (info.code == NM_DBLCLK)
        OnGridDblClick(info.row, info.column);
    else if (info.code == NM_RCLICK)
        OnGridRightClick(info.row, info.column);
    event.SetResult(0);
}

// Turns a clicked cell into a stored click record and posts its key to the host. Kind 0 is a
// click, 1 a double click and 2 a click on a K-line cell.
void CStrikegridPanel::Record(int row, int col, int kind)
{
    // Headers map to number 0, which has no entry in m_mapRowSides because row numbers start at 1,
    // so clicks there end at the next test.
    const int number = row >= 1 ? int(m_grid->GetCellData(row, 0)) : 0;
    auto sides = m_mapRowSides.find(number);
    if (sides == m_mapRowSides.end()) return;
    const int id = ColumnIdAt(col);
    bool call = true;
    int bid = 0;
    switch (id) {
    case COL_CALL_BID: bid = 1; break;
    case COL_CALL_ASK: break;
    case COL_CALL_KLINE:
        // Only a single click opens the K-line kind; a double click on the cell is dropped.
        if (kind != 0) return;
        kind = 2;
        break;
    case COL_PUT_BID: call = false, bid = 1; break;
    case COL_PUT_ASK: call = false; break;
    case COL_PUT_KLINE:
        if (kind != 0) return;
        call = false;
        kind = 2;
        break;
    // Last price, volume and strike cells are not clickable targets.
    default: return;
    }
    const std::string& instrument = call ? sides->second.call : sides->second.put;
    // A strike may have an option on one side only; a click on the empty side is ignored.
    if (instrument.empty()) return;
    ClickParam click;
    click.kind = kind;
    // Copies one byte less than the field holds, so a longer id is cut.
    std::strncpy(click.instrumentId, instrument.c_str(), sizeof click.instrumentId - 1);
    click.bidFlag = bid;
    int key;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        // The key is drawn and the record stored under one lock, so clicks do not share a key or
        // miss their entry.
        key = ++m_nClickSeq;
        m_mapClicks[key] = click;
    }
    // Posted after the record is in the map, since the host uses the key to fetch it through
    // GetDelClickParam.
    if (m_host) PostOptionBoardClick(m_host, key);
}

void CStrikegridPanel::OnGridClick(int row, int col) { Record(row, col, 0); }
void CStrikegridPanel::OnGridDblClick(int row, int col) { Record(row, col, 1); }

// Hands a click out once: the entry is erased on success, and a second call with the same key
// returns false. A null out still removes the entry.
bool CStrikegridPanel::GetDelClickParam(int key, ClickParam* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    auto it = m_mapClicks.find(key);
    if (it == m_mapClicks.end()) return false;
    if (out) *out = it->second;
    m_mapClicks.erase(it);
    return true;
}

bool CStrikegridPanel::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    auto it = m_mapInstruments.find(id);
    if (it == m_mapInstruments.end() || !out) return false;
    // Copies the whole record, padding included, into the caller's memory, so the caller keeps no
    // pointer into the map.
    std::memcpy(static_cast<void*>(out), &it->second, sizeof *out);
    return true;
}

void CStrikegridPanel::OnColumnSettings(wxCommandEvent&)
{
    CDlgSetOptionCols dlg(this);
    // OnConfirm has already replaced the shared orders when ShowModal returns OK. Cancel leaves
    // the colours and cells as they are.
    if (dlg.ShowModal() == wxID_OK) SetColorMode(m_nColorMode);
}
