/*
 * Serves the quote grid's cells from a row store and repaints only what a new quote changed. A
 * quote for a row out of sight is kept unformatted until the row is read; for a visible row,
 * UpdateRow formats the texts, compares them with the old ones and marks the changed cells in a
 * bit mask. The marked cells are drawn together by FlushRefresh, reached through FlushIfDue or a
 * one-shot timer. Waiting quotes and marks are kept by row number, so waiting quotes must be
 * formatted before rows are renumbered or the service is replaced.
 */
#include "terminal/views/QuotGridTable.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <wx/dcclient.h>
#include <wx/timer.h>

#include "platform/desktop/PaintNow.h"
#include "platform/win/Clock.h"
#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/QuotCellTexts.h"

namespace {

// ASCII texts (nearly all of them) skip the GBK decoder.
wxString DisplayText(const std::string& s) {
    // A single byte of 0x80 or more sends the whole text through the decoder.
    for (unsigned char c : s)
        if (c >= 0x80) return qm::GbkToWx(s);
    return wxString::FromAscii(s.data(), s.size());
}

}  // namespace

// The lowest byte is red: 0x0000FF gives 255, 0, 0 and 0x00FF00 gives 0, 255, 0.
wxColour QuotColour(int32_t bgr) {
    const uint32_t v = static_cast<uint32_t>(bgr);
    return wxColour(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// --- QuotRowMap

int QuotRowMap::AppendRow(const std::string& instrumentId) {
    // Numbering continues after the highest row: with rows 0 to 2 the new one is 3. It starts with
    // the instrument id as its only text; FillQuotRowTexts adds the others.
    const int row = m_rows.empty() ? 0 : m_rows.rbegin()->first + 1;
    m_rows[row] = std::vector<std::string>(1, instrumentId);
    // emplace leaves an existing entry alone, so an instrument listed twice is found at its first
    // row.
    m_firstRow.emplace(instrumentId, row);
    return row;
}

int QuotRowMap::FindRow(const std::string& instrumentId) const {
    auto it = m_firstRow.find(instrumentId);
    return it == m_firstRow.end() ? -1 : it->second;
}

std::vector<std::string>* QuotRowMap::GetRow(int row) {
    auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : &it->second;
}

const std::vector<std::string>* QuotRowMap::GetRow(int row) const {
    auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : &it->second;
}

// The numbers refer to the rows before the call. The rest close up in order: deleting 1 from 0 to
// 3 turns old rows 2 and 3 into 1 and 2, so row numbers held elsewhere no longer fit.
void QuotRowMap::DeleteRows(const std::vector<int>& rows) {
    for (int r : rows) m_rows.erase(r);
    Rows renumbered;
    int next = 0;
    for (auto& kv : m_rows) renumbered[next++] = std::move(kv.second);
    m_rows.swap(renumbered);
    Reindex();
}

void QuotRowMap::Clear() {
    m_rows.clear();
    m_firstRow.clear();
}

void QuotRowMap::Reindex() {
    m_firstRow.clear();
    // Rows are visited in ascending order and emplace keeps the first, so the lowest row of a
    // repeated instrument wins, as in AppendRow.
    for (const auto& kv : m_rows)
        if (!kv.second.empty()) m_firstRow.emplace(kv.second[0], kv.first);
}

// --- QuotGridTable

struct QuotGridTable::WaitingQuote {
    PlatformStru_DepthMarketData quote;
    // Copied along with the quote, so that the volume difference formatted later is the one at the
    // quote's arrival.
    PlatformStru_DepthMarketData previous;
    bool hasPrevious = false;
    bool waiting = false;
};

QuotGridTable::QuotGridTable(IPlatformSingleSvr* svc) : m_cfg(CfgMgr::GetInstance()), m_svc(svc) {}

int QuotGridTable::GetNumberCols() { return m_cfg ? m_cfg->GetListVisibleColumnCount(m_listId) : 0; }

int QuotGridTable::GetColumnId(int col) const {
    if (!m_cfg || col < 0) return -1;
    ListColumnCfg* c = m_cfg->GetListVisibleColumn(m_listId, col);
    return c ? c->id : -1;
}

// Reading a cell is what formats a waiting row, hence the call before the texts are looked up. The
// pointer leads into the store and holds only until the row's texts are changed. Null means no
// store, row, column or text.
const std::string* QuotGridTable::GetCellText(int row, int col) const {
    if (!m_store) return nullptr;
    FormatWaiting(row);
    const std::vector<std::string>* texts = m_store->GetRow(row);
    const int id = GetColumnId(col);
    if (!texts || id < 0 || static_cast<size_t>(id) >= texts->size()) return nullptr;
    return &(*texts)[id];
}

wxString QuotGridTable::GetValue(int row, int col) {
    const std::string* text = GetCellText(row, col);
    return text ? DisplayText(*text) : wxString();
}

wxString QuotGridTable::GetColLabelValue(int col) {
    const int id = GetColumnId(col);
    if (id < 0 || !m_cfg) return wxString();
    return qm::LanguageTextToWx(m_cfg->GetColumnText(m_listId, id));
}

// The caller receives a reference of its own and must release it; the cache keeps another. A trend
// column takes the up/down colour instead of its configured one once the service has a quote for
// the row.
wxGridCellAttr* QuotGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) {
    ListAppearance* look = m_cfg ? m_cfg->GetListCfg(m_listId) : nullptr;
    ListColumnCfg* column = (m_cfg && col >= 0) ? m_cfg->GetListVisibleColumn(m_listId, col) : nullptr;
    // The look of a cell depends only on these; equal looks share one attribute.
    AttrKey key{};
    // Row 0 counts as even, so the first row has the even-line colour. The -1 is a filler that is
    // not applied, as hasBackground is then false.
    key.background = look ? (row % 2 == 0 ? look->EvenLineBgColor : look->BgColor) : -1;
    key.hasBackground = look != nullptr;
    key.text = column ? column->TextColor : -1;
    key.hasText = column != nullptr;
    if (column && IsQuotTrendColumn(column->id) && m_svc && m_store) {
        const std::vector<std::string>* texts = m_store->GetRow(row);
        PlatformStru_DepthMarketData quote;
        if (texts && !texts->empty() && !(*texts)[0].empty() && m_svc->GetQuotInfo((*texts)[0], quote) == 0) {
            key.text = IsQuotRising(quote) ? kQuotRisingColour : kQuotFallingColour;
            key.hasText = true;
        }
    }
    key.right = !column || column->id != 0;
    for (auto& kv : m_attrs)
        if (kv.first == key) {
            kv.second->IncRef();
            return kv.second;
        }
    wxGridCellAttr* attr = new wxGridCellAttr;
    if (key.hasBackground) attr->SetBackgroundColour(QuotColour(key.background));
    if (key.hasText) attr->SetTextColour(QuotColour(key.text));
    if (key.right) attr->SetAlignment(wxALIGN_RIGHT, -1);
    // Emptied before the new attribute goes in, so the cache holds at most 64. Attributes the grid
    // still uses survive through the grid's own references.
    if (m_attrs.size() >= 64) {
        for (auto& kv : m_attrs) kv.second->DecRef();
        m_attrs.clear();
    }
    // A new attribute starts with one reference, which the cache takes; this adds the caller's.
    attr->IncRef();
    m_attrs.emplace_back(key, attr);
    return attr;
}

QuotGridTable::~QuotGridTable() {
    for (auto& kv : m_attrs) kv.second->DecRef();
}

int QuotGridTable::FindRow(const std::string& instrumentId) const {
    return m_store ? m_store->FindRow(instrumentId) : -1;
}

std::string QuotGridTable::GetRowInstrument(int row) const {
    const std::vector<std::string>* texts = m_store ? m_store->GetRow(row) : nullptr;
    return texts && !texts->empty() ? (*texts)[0] : std::string();
}

// Bid columns give the character '0', which differs from the zero byte returned for columns that
// are neither bid nor ask.
char QuotGridTable::GetColumnDirection(int col) const {
    const int id = GetColumnId(col);
    if (id == QUOT_COL_BID1 || id == QUOT_COL_BIDVOL1) return '0';
    if (id == QUOT_COL_ASK1 || id == QUOT_COL_ASKVOL1) return '1';
    return 0;
}

void QuotGridTable::FormatRow(std::vector<std::string>& texts, const PlatformStru_DepthMarketData& quote,
                              const PlatformStru_DepthMarketData* previous) const {
    PlatformStru_InstrumentInfo info;  // zeroed
    QuotRowInputs in;
    in.instrument = &info;
    in.previous = previous;
    if (m_svc && !texts.empty()) {
        m_svc->GetInstrumentInfo(texts[0], info);
        // A fixed field may be full and have no closing zero, so its length is bounded by its
        // size.
        if (info.ExchangeID[0])
            in.exchangeName = m_svc->GetExchangeName(std::string(info.ExchangeID, strnlen(info.ExchangeID, sizeof info.ExchangeID)));
    }
    FillQuotRowTexts(texts, quote, in);
}

void QuotGridTable::FormatWaiting(int row) const {
    if (!m_waitingCount || row < 0 || static_cast<size_t>(row) >= m_waiting.size() || !m_waiting[row].waiting) return;
    WaitingQuote& w = m_waiting[row];
    // The mark and the count are changed together, here and in UpdateRow: m_waitingCount must
    // equal the number of marked rows, because FormatAllWaiting stops once it reaches 0.
    w.waiting = false;
    --m_waitingCount;
    if (std::vector<std::string>* texts = m_store ? m_store->GetRow(row) : nullptr)
        FormatRow(*texts, w.quote, w.hasPrevious ? &w.previous : nullptr);
}

void QuotGridTable::FormatAllWaiting() {
    for (size_t row = 0; m_waitingCount && row < m_waiting.size(); ++row) FormatWaiting(static_cast<int>(row));
}

// Waiting quotes belong to rows of the old store and are dropped unformatted. The store is not
// owned.
void QuotGridTable::SetRowStore(QuotRowMap* store) {
    m_store = store;
    m_waiting.clear();
    m_waitingCount = 0;
}

void QuotGridTable::SetService(IPlatformSingleSvr* svc) {
    FormatAllWaiting();  // with the service the quotes came from
    m_svc = svc;
    // The remembered colours came from the old service; without them the next drawn quote repaints
    // the coloured cells.
    m_trend.clear();
}

// Quotes for instruments without a row are ignored. With repaint false the quote waits even if its
// row is visible.
void QuotGridTable::UpdateRow(const PlatformStru_DepthMarketData& quote, bool repaint) {
    const std::string id(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof quote.InstrumentID));
    const int row = FindRow(id);
    if (row < 0) return;
    std::vector<std::string>* texts = m_store->GetRow(row);
    if (!texts) return;
    if (m_waiting.size() <= static_cast<size_t>(row)) m_waiting.resize(static_cast<size_t>(std::max(m_store->Size(), row + 1)));
    WaitingQuote& w = m_waiting[row];
    wxGrid* grid = GetView();
    if (!repaint || !grid || !IsGridRowVisible(row, *grid)) {
        // Nothing to draw: the quote waits for the row to be read. The colour is not followed
        // meanwhile, so the first change after the row shows again repaints the coloured cells.
        w.quote = quote;
        w.hasPrevious = m_svc && m_svc->GetOldQuotInfo(id, w.previous) == 0;
        // A later quote overwrites the waiting one and is not counted again: five quotes for a
        // hidden row cost one formatting.
        if (!w.waiting) {
            w.waiting = true;
            ++m_waitingCount;
        }
        m_trend.erase(id);
        return;
    }
    // A quote still waiting was never drawn: the whole row is drawn again.
    const bool wasWaiting = w.waiting;
    if (wasWaiting) {
        w.waiting = false;
        --m_waitingCount;
    }
    PlatformStru_DepthMarketData previous;  // reset state
    bool hasPrevious = false;
    // The states are -1 without a quote, 0 falling and 1 rising. An instrument missing from
    // m_trend also reads as -1, so its first known colour counts as a change.
    int8_t trend = -1;  // no quote
    if (m_svc) {
        hasPrevious = m_svc->GetOldQuotInfo(id, previous) == 0;
        PlatformStru_DepthMarketData latest;
        if (m_svc->GetQuotInfo(id, latest) == 0) trend = IsQuotRising(latest) ? 1 : 0;
    }
    auto known = m_trend.find(id);
    const int8_t trendBefore = known == m_trend.end() ? -1 : known->second;
    if (trend < 0) {
        if (known != m_trend.end()) m_trend.erase(known);
    } else if (known != m_trend.end()) {
        known->second = trend;
    } else {
        m_trend.emplace(id, trend);
    }
    // FormatRow rewrites the texts in place, so the old ones are copied first for the comparison
    // below.
    m_before.assign(texts->begin(), texts->end());
    const std::vector<std::string>& before = m_before;
    FormatRow(*texts, quote, hasPrevious ? &previous : nullptr);
    uint64_t cells = 0;
    // The mask has one bit per grid column, not per column id, so it covers the first 64 columns.
    // Changes in grid columns 1 and 6 give 2 + 64 = 66.
    const int cols = std::min(grid->GetNumberCols(), 64);
    for (int col = 0; col < cols; ++col) {
        const int id = GetColumnId(col);
        if (id < 0 || static_cast<size_t>(id) >= texts->size()) continue;
        // A row just appended has only text 0, so each further id lies beyond the old texts and
        // counts as changed.
        const bool textChanged = wasWaiting || static_cast<size_t>(id) >= before.size() || before[id] != (*texts)[id];
        const bool colourChanged = trend != trendBefore && IsQuotTrendColumn(id);
        if (textChanged || colourChanged) cells |= uint64_t{1} << col;
    }
    if (!cells) return;
    if (m_pendingCells.size() <= static_cast<size_t>(row)) m_pendingCells.resize(static_cast<size_t>(row) + 1, 0);
    // A row is listed only when its mask was empty, so it appears once however many quotes add
    // bits before the draw.
    if (!m_pendingCells[row]) m_pendingRows.push_back(row);
    m_pendingCells[row] |= cells;
    if (!m_flush) {
        m_flush = std::make_unique<wxTimer>();
        m_flush->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushRefresh(); });
    }
    // A running timer is not restarted, or a steady stream of quotes would keep putting the draw
    // off.
    if (m_flush->IsRunning()) return;
    // FlushIfDue draws at once; while quotes keep coming within the gap, the timer draws at its end.
    const int64_t wait = m_lastFlushMs + kQuotFlushGapMs - qm::SteadyMs();
    m_flush->StartOnce(static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(wait, kQuotFlushGapMs))));
}

// Draws at once when no more quotes are waiting; otherwise only when the gap since the last draw
// has passed, so a burst shares one draw.
void QuotGridTable::FlushIfDue(bool quotesWaiting) {
    if (m_pendingRows.empty()) return;
    if (!quotesWaiting || qm::SteadyMs() - m_lastFlushMs >= kQuotFlushGapMs) FlushRefresh();
}

void QuotGridTable::FlushRefresh() {
    m_flushRows.clear();
    // The list is taken over before drawing, so rows marked from here on start a new one.
    m_flushRows.swap(m_pendingRows);
    if (m_flush) m_flush->Stop();
    m_lastFlushMs = qm::SteadyMs();
    wxGrid* grid = GetView();
    const int cols = grid ? std::min(grid->GetNumberCols(), 64) : 0;
    for (int row : m_flushRows) {
        const uint64_t cells = m_pendingCells[row];
        m_pendingCells[row] = 0;
        // The mask is already cleared. A row scrolled out of sight needs no refresh, as the grid
        // paints it when it comes back into view.
        if (!grid || !IsGridRowVisible(row, *grid)) continue;
        for (int col = 0; col < cols; ++col)
            if (cells >> col & 1) RefreshGridCell(*grid, row, col);
    }
    if (!grid) return;
    // Drawn now: the toolkit's own frame would add up to a frame's wait. Not with Update, whose
    // round trip would first wait for the display to carry out all that was sent before (a
    // whole window after a scroll takes it tens of milliseconds on a loaded machine) while
    // quotes queue up behind it.
    if (!m_flushRows.empty()) qm::PaintNow(grid->GetGridWindow());
}

// With a store, the caller's list comes back empty. Numbers listed twice do no harm, since the
// second erase finds nothing.
void QuotGridTable::DeleteRows(std::vector<int>& rows) {
    if (!m_store) return;
    FormatAllWaiting();  // before the rows are renumbered
    m_waiting.clear();
    std::vector<int> taken;
    taken.swap(rows);
    m_store->DeleteRows(taken);
    m_rowCount = m_store->Size();
}

// --- Grid functions

void ApplyQuoteColumnWidths(wxGrid& grid, CfgMgr& cfg) {
    // Grid column i is the i-th visible column of the configuration; the loop stops at the shorter
    // of the two.
    const int n = cfg.GetListVisibleColumnCount(kQuotListId);
    for (int i = 0; i < n && i < grid.GetNumberCols(); ++i)
        if (ListColumnCfg* c = cfg.GetListVisibleColumn(kQuotListId, i)) grid.SetColSize(i, c->Width);
}

// Length is counted in characters, not pixels. The first of equally long texts is kept, and the
// label wins only when longer than every cell.
wxString GetLongestColumnText(wxGrid& grid, int column) {
    wxString longest;
    for (int r = 0; r < grid.GetNumberRows(); ++r) {
        const wxString v = grid.GetCellValue(r, column);
        if (v.length() > longest.length()) longest = v;
    }
    const wxString label = grid.GetColLabelValue(column);
    if (label.length() > longest.length()) longest = label;
    return longest;
}

void AutoSizeGridColumns(wxGrid& grid) {
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(grid.GetFont());
    for (int c = 0; c < grid.GetNumberCols(); ++c) {
        const wxString text = GetLongestColumnText(grid, c);
        // The extra 20 pixels are room around the text: one 65 wide gives a column of 85.
        grid.SetColSize(c, dc.GetTextExtent(text).x + 20);
    }
    grid.Refresh(true);
}

bool IsGridRowVisible(int row, wxGrid& grid) {
    if (row < 0 || row >= grid.GetNumberRows()) return false;
    int x = 0, top = 0;
    grid.CalcScrolledPosition(0, grid.CellToRect(row, 0).GetTop(), &x, &top);
    if (grid.GridLinesEnabled()) top -= 1;
    const int bottom = top + grid.GetRowSize(row);
    const int height = grid.GetGridWindow()->GetClientSize().y;
    // Either edge inside is enough. In a window 100 high, a row of 20 counts at top -5 (bottom 15)
    // and at 95, but not at -20 (bottom 0) or 100.
    return (top >= 0 && top < height) || (bottom > 0 && bottom <= height);
}

void RefreshGridRow(wxGrid& grid, int row) {
    if (row < 0 || row >= grid.GetNumberRows()) return;
    int x = 0, top = 0;
    grid.CalcScrolledPosition(0, grid.CellToRect(row, 0).GetTop(), &x, &top);
    wxWindow* cells = grid.GetGridWindow();
    cells->RefreshRect(wxRect(0, top, cells->GetClientSize().x, grid.GetRowSize(row)), true);
}

// The cell is not checked here; FlushRefresh tests the row and limits the column first. The
// rectangle is turned from grid to window coordinates, which differ once the grid is scrolled.
void RefreshGridCell(wxGrid& grid, int row, int col) {
    const wxRect cell = grid.CellToRect(row, col);
    int x = 0, y = 0;
    grid.CalcScrolledPosition(cell.x, cell.y, &x, &y);
    grid.GetGridWindow()->RefreshRect(wxRect(x, y, cell.width, cell.height), true);
}

// Rows are appended to what the list already holds, and a row touched by two blocks appears twice.
// False means the grid has no table; an empty selection still gives true.
bool GetGridSelectedRows(wxGrid& grid, std::vector<int>& rows) {
    if (!grid.GetTable()) return false;
    // Whole-row selections and cell blocks are both blocks here.
    for (const wxGridBlockCoords& b : grid.GetSelectedBlocks())
        for (int r = b.GetTopRow(); r <= b.GetBottomRow(); ++r) rows.push_back(r);
    return true;
}
