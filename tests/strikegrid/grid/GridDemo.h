// The grid's demo window: a table of 200 rows and 20 columns (2 fixed rows, 1 fixed column),
// or, given instrument ids, one row per instrument under Chinese column titles that a
// ctpfront's quotes fill. The owner side records every notification it hears.
#pragma once
#include <string>
#include <vector>

#include <wx/frame.h>

#include "platform/ctp/CtpFields.h"
#include "strikegrid/grid/GridCtrl.h"

class CThostFtdcMdApi;
class DemoQuoteSpi;

class GridDemoFrame : public wxFrame {
public:
    explicit GridDemoFrame(const std::vector<std::string>& instruments = {});
    ~GridDemoFrame() override;

    CGridCtrl* Grid() const { return m_grid; }
    // Subscribes the instruments at a front ("tcp://host:port"); flow files go to flowDir.
    bool StartFeed(const std::string& front, const std::string& flowDir);
    // Writes a quote into its instrument's row under the grid lock (any thread); the row is
    // repainted on the GUI thread. The row the quote went to, -1 for none.
    int WriteQuote(const CThostFtdcDepthMarketDataField& quote);
    // The repaint and the log line of a written quote (GUI thread).
    void QuoteShown(const std::string& instrument, const wxString& last);
    int QuotesShown() const { return m_quotesShown; }
    // The row showing the instrument now (rows move when sorted).
    int RowOf(const std::string& instrument) const;
    // "id=last ..." of the rows in their shown order.
    std::string RowOrder() const;
    // What the owner heard, in order.
    std::vector<GridNotifyInfo> notes;

private:
    void OnGridNotify(GridNotifyEvent& event);

    CGridCtrl* m_grid = nullptr;
    std::vector<std::string> m_instruments;
    CThostFtdcMdApi* m_api = nullptr;
    DemoQuoteSpi* m_spi = nullptr;
    int m_quotesShown = 0;
};

// The ids of the first group of an InstrumentGroup.xml (empty when it cannot be read).
std::vector<std::string> FirstGroupInstruments(const std::string& path);
