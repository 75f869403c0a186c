// The T-shaped option board: a header band (calls on red, puts on green, the underlying in the
// middle) over a grid with one row per strike, the call columns left of the strike and the put
// columns mirrored right. Fed with options and quotes, coloured against the reference price in
// a light or a dark scheme; clicks on price and K-line cells become click records for the host.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/imaglist.h>
#include <wx/panel.h>

#include "shared/SharedRecords.h"
#include "strikegrid/grid/GridCtrl.h"

class wxStaticText;

enum OptionColumnId {
    COL_CALL_LAST = 1,
    COL_CALL_BID = 2,
    COL_CALL_ASK = 3,
    COL_CALL_CURVOL = 4,
    COL_CALL_VOLUME = 5,
    COL_CALL_KLINE = 6,
    COL_STRIKE = 8,
    COL_PUT_LAST = 101,
    COL_PUT_BID = 102,
    COL_PUT_ASK = 103,
    COL_PUT_CURVOL = 104,
    COL_PUT_VOLUME = 105,
    COL_PUT_KLINE = 106,
};

// What one click leaves behind for the host.
struct ClickParam {
    int32_t kind = 0;  // 0 click on a price cell, 1 double click on one, 2 click on a K-line cell
    char instrumentId[64] = {};
    int32_t bidFlag = 0;  // 1 on a bid-price column
};

// Decimals of a tick (or any number) printed with "%.10f", trailing zeros dropped.
int CountTickDecimals(double tick);
// "-" for an unset price or tick, else the price with the tick's decimals.
std::string FormatTickPrice(double price, double tick);

class CStrikegridPanel : public wxPanel {
public:
    static constexpr int kPanelId = 4000, kGridId = 4003, kUnderlyingLabel = 4007;
    static constexpr int kColumnSettings = 32771;
    // Posts click notices to host (the window that receives them; may change).
    explicit CStrikegridPanel(wxWindow* parent);
    ~CStrikegridPanel() override;

    void SetUnderlying(const std::string& underlying);
    void SetOptionInstruments(const std::vector<PlatformStru_InstrumentInfo>& options);
    void OnMarketData(const PlatformStru_DepthMarketData* quote);
    bool GetDelClickParam(int key, ClickParam* out);
    bool GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo* out);
    void SetColorMode(int mode);
    int GetColorMode() const { return m_nColorMode; }
    void SetHost(wxWindow* host) { m_host = host; }

    CGridCtrl* Grid() const { return m_grid; }
    int FindColumn(int id) const;
    int ColumnIdAt(int index) const;
    int FindRowByNumber(int number) const;
    void OnColumnSettings(wxCommandEvent& event);

private:
    struct Sides {
        std::string call, put;
    };
    void OnInitDialog();
    void OnSize(wxSizeEvent& event);
    void OnCtlColor();
    void OnGridNotify(GridNotifyEvent& event);
    void OnGridClick(int row, int col);
    void OnGridDblClick(int row, int col);
    void OnGridRightClick(int row, int col) {}
    void Record(int row, int col, int kind);
    void BuildColumns();
    void BuildRows();
    void UpdateRow(const PlatformStru_DepthMarketData& quote, bool hasPrevious,
                   const PlatformStru_DepthMarketData& previous);
    void WriteRowCells(int row, const PlatformStru_DepthMarketData& quote, bool hasPrevious,
                       const PlatformStru_DepthMarketData& previous, double tick, bool isCall);
    void ApplyColors(bool dark, COLORREF text, COLORREF back);
    // The row of a strike (strikes equal as doubles share it), 0 for none.
    int StrikeRow(double strike) const;

    wxImageList m_images;
    CGridCtrl* m_grid = nullptr;
    wxPanel* m_callBand = nullptr;
    wxPanel* m_putBand = nullptr;
    wxStaticText* m_callLabel = nullptr;
    wxStaticText* m_putLabel = nullptr;
    wxStaticText* m_underlyingLabel = nullptr;
    wxFont m_labelFont, m_underlyingFont;
    wxWindow* m_host = nullptr;

    std::vector<PlatformStru_InstrumentInfo> m_vecOptions;
    std::map<std::string, PlatformStru_InstrumentInfo> m_mapInstruments;
    // Rows by numeric strike, ascending.
    std::vector<std::pair<double, int>> m_strikeRows;
    std::map<int, Sides> m_mapRowSides;
    std::map<std::string, PlatformStru_DepthMarketData> m_mapQuotes;
    std::map<std::string, PlatformStru_DepthMarketData> m_mapPrevQuotes;
    int m_nColorMode = 0;
    int m_nClickSeq = 0;
    std::map<int, ClickParam> m_mapClicks;
    std::map<int, wxString> m_boardNames;
    std::vector<int> m_boardOrder;
    mutable std::recursive_mutex m_csData;
};
