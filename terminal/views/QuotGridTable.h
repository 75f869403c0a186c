// The quote grid's table of one instrument group and its store of row texts. The table serves
// cell texts, headers, colours and alignment from the store; UpdateRow rewrites a row's texts
// from an arriving quote and queues the cells of a visible row whose text or colour changed;
// the queued cells are drawn together once the quotes waiting for the GUI thread are taken.
// A row not shown keeps only its latest quote; its texts are made when they are next read
// (the row drawn after a scroll, a resize or a group change). GUI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/grid.h>

class CfgMgr;
class IPlatformSingleSvr;
class wxTimer;
struct PlatformStru_DepthMarketData;

constexpr int kQuotListId = 8100;
constexpr int kQuotFlushGapMs = 4;  // changed cells are drawn at most once in this time while quotes keep coming

// Row index -> texts by column id (text 0 = the instrument id), with an index from instrument
// id to its first row beside it.
class QuotRowMap {
public:
    using Rows = std::map<int, std::vector<std::string>>;

    // Appends a row holding only its instrument id; its index.
    int AppendRow(const std::string& instrumentId);
    // The first row whose text 0 equals the id; -1 when none.
    int FindRow(const std::string& instrumentId) const;
    // The row's texts; null when absent.
    std::vector<std::string>* GetRow(int row);
    const std::vector<std::string>* GetRow(int row) const;
    // Removes the rows named (absent ones ignored) and renumbers the rest 0, 1, 2 ... in order.
    void DeleteRows(const std::vector<int>& rows);
    void Clear();
    int Size() const { return static_cast<int>(m_rows.size()); }
    const Rows& AllRows() const { return m_rows; }

private:
    void Reindex();
    Rows m_rows;
    std::unordered_map<std::string, int> m_firstRow;
};

class QuotGridTable : public wxGridTableBase {
public:
    // svc: the quote service the table reads (may be null: every lookup is skipped).
    explicit QuotGridTable(IPlatformSingleSvr* svc);
    ~QuotGridTable() override;

    int GetNumberRows() override { return m_rowCount; }
    int GetNumberCols() override;
    bool IsEmptyCell(int, int) override { return false; }
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;
    bool CanHaveAttributes() override { return true; }

    // The store's rows are taken as new: quotes kept for the former rows are dropped.
    void SetRowStore(QuotRowMap* store);
    QuotRowMap* GetRowStore() const { return m_store; }
    void SetRowCount(int n) { m_rowCount = n; }
    void SetService(IPlatformSingleSvr* svc);

    // The stored text (GBK) that GetValue shows; null where GetValue gives "".
    const std::string* GetCellText(int row, int col) const;

    // With repaint and the row visible: rewrites the quote's row, notes its up/down colour from
    // the service's current quote and queues the cells whose text or colour changed. Otherwise
    // the quote (with the service's previous one) is kept for the row until its texts are read.
    void UpdateRow(const PlatformStru_DepthMarketData& quote, bool repaint);
    // Draws the queued cells now.
    void FlushRefresh();
    // After a quote was taken: draws the queued cells when no further quote waits for the GUI
    // thread, or when the gap since the last drawing has passed (the first change of a burst is
    // drawn at once, the rest together at most the gap later).
    void FlushIfDue(bool quotesWaiting);
    bool HasPendingRefresh() const { return !m_pendingRows.empty(); }
    int FindRow(const std::string& instrumentId) const;
    std::string GetRowInstrument(int row) const;
    // '0' bid columns (ids 2, 3), '1' ask columns (4, 5), 0 otherwise.
    char GetColumnDirection(int col) const;
    // The column id shown at grid position col; -1 when none.
    int GetColumnId(int col) const;
    // Consumes rows.
    void DeleteRows(std::vector<int>& rows);

private:
    struct WaitingQuote;
    // Makes the texts of a row whose quote waits; of every such row.
    void FormatWaiting(int row) const;
    void FormatAllWaiting();
    void FormatRow(std::vector<std::string>& texts, const PlatformStru_DepthMarketData& quote,
                   const PlatformStru_DepthMarketData* previous) const;
    struct AttrKey {
        int32_t background, text;
        bool hasBackground, hasText, right;
        bool operator==(const AttrKey& o) const {
            return background == o.background && text == o.text && hasBackground == o.hasBackground &&
                   hasText == o.hasText && right == o.right;
        }
    };
    // The up/down colour of each instrument at its last update: 1 rising, 0 falling; absent
    // without a quote. A change repaints the coloured columns of the row.
    std::unordered_map<std::string, int8_t> m_trend;
    // The latest quote of each row not shown, by row; made into texts when the row is read.
    mutable std::vector<WaitingQuote> m_waiting;
    mutable int m_waitingCount = 0;
    // Cells waiting for the frame's repaint: a bit per grid column (columns 0 to 63) by row, and
    // the rows that have any. Reused from flush to flush, as is the copy of a row's texts that
    // UpdateRow compares with: no allocation per quote.
    std::vector<uint64_t> m_pendingCells;
    std::vector<int> m_pendingRows;
    std::vector<int> m_flushRows;
    std::vector<std::string> m_before;
    std::unique_ptr<wxTimer> m_flush;
    int64_t m_lastFlushMs = 0;
    std::vector<std::pair<AttrKey, wxGridCellAttr*>> m_attrs;  // one reference each held here
    CfgMgr* m_cfg;
    int m_listId = kQuotListId;
    int m_rowCount = 0;
    QuotRowMap* m_store = nullptr;
    IPlatformSingleSvr* m_svc;
};

// Grid functions.
void ApplyQuoteColumnWidths(wxGrid& grid, CfgMgr& cfg);
void AutoSizeGridColumns(wxGrid& grid);
wxString GetLongestColumnText(wxGrid& grid, int column);
bool IsGridRowVisible(int row, wxGrid& grid);
void RefreshGridRow(wxGrid& grid, int row);
void RefreshGridCell(wxGrid& grid, int row, int col);
// Every row of every selection block, block by block (overlaps repeat); false without a table.
bool GetGridSelectedRows(wxGrid& grid, std::vector<int>& rows);

// 0x00BBGGRR as a colour.
wxColour QuotColour(int32_t bgr);
