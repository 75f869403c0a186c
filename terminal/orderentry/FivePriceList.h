// The five-level quotation box of the order entry view (window 31201): name and code, five
// asks, the last price with its change, five bids and the limits; a click on a price hands it
// to the order's price field.
#pragma once
#include <wx/panel.h>

#include "terminal/trading/PlatformStru.h"

class CStaticFivePriceList : public wxPanel {
public:
    explicit CStaticFivePriceList(wxWindow* parent);
    // 1 when a shown field changed (the copy replaced), else 0.
    int UpdateQuote(const PlatformStru_DepthMarketData& quote);
    // The price of the row at the point; false outside the thirteen rows.
    bool PriceAt(const wxPoint& at, double& price) const;
    const PlatformStru_DepthMarketData& Quote() const { return m_quote; }
    double m_priceTick = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);

    PlatformStru_DepthMarketData m_quote;
};
