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
    // Red above the pre-settlement price, green (0, 128, 0) below, black equal; a price with no
    // value compares as the largest double.
    static wxColour PriceColour(double price, double preSettlement);
    // The last price less the pre-settlement price to the tick; "-" when either has no value.
    static wxString ChangeText(double last, double preSettlement, double tick);
    double m_priceTick = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);

    PlatformStru_DepthMarketData m_quote;
};
