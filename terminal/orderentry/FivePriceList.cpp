/*
 * Keeps a copy of one contract's quote and paints it as a fixed column of rows, which can also be
 * clicked for their price. UpdateQuote replaces the copy only when something painted has changed,
 * and it leaves the repaint to its caller. Painting and hit testing use separate pixel constants
 * that must stay in step. A click puts the formatted price in the shared data store and sends the
 * parent an event that carries only the entry's id.
 */
#include "terminal/orderentry/FivePriceList.h"

#include <cmath>
#include <cstring>

#include <wx/dcbuffer.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"

namespace {

const wxColour kRed(255, 0, 0), kGreen(0, 128, 0);

// At ordinary price sizes this tolerance amounts to exact equality, so even the smallest real move
// counts as a change. Two equal "no value" prices differ by zero and count as the same.
bool PriceEqual(double a, double b) { return std::fabs(a - b) < 2.220446e-16; }

wxString PriceText(double price, double tick) { return wxString::FromUTF8(FormatPriceByTick(price, tick)); }

} // namespace

// Only the sign of the difference matters: 3510 against 3500 is red, 3490 is green.
wxColour CStaticFivePriceList::PriceColour(double price, double preSettlement)
{
    const double d = price - preSettlement;
    return d > 0 ? kRed : d < 0 ? kGreen : *wxBLACK;
}

// Both values are tested before subtracting, because two missing prices would otherwise cancel to
// 0 and look like an unchanged price. With 3512 and 3500 the text shows a change of 12.
wxString CStaticFivePriceList::ChangeText(double last, double preSettlement, double tick)
{
    if (IsInvalidDouble(last) || IsInvalidDouble(preSettlement)) return "-";
    return PriceText(last - preSettlement, tick);
}

CStaticFivePriceList::CStaticFivePriceList(wxWindow* parent)
    : wxPanel(parent, 31201, wxDefaultPosition, wxDefaultSize, 0)
{
    // Until the first update the box paints from zeros, and the empty contract code keeps OnPaint
    // from asking for a name.
    qm::stru::ZeroFill(m_quote);
    SetBackgroundColour(wxColour(255, 255, 240));
    // The buffered paint DC in OnPaint needs this style; the background is then not erased
    // separately, and OnPaint has to clear it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStaticFivePriceList::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CStaticFivePriceList::OnLeftDown, this);
    Bind(wxEVT_SET_CURSOR, &CStaticFivePriceList::OnSetCursor, this);
}

// Compares the code, the limits, the last and pre-settlement prices and the five levels on both
// sides. A quote that differs only in other fields is dropped whole, so Quote() can be older than
// the latest one received in those fields.
int CStaticFivePriceList::UpdateQuote(const PlatformStru_DepthMarketData& q)
{
    const PlatformStru_DepthMarketData& c = m_quote;
    bool same = std::strncmp(q.InstrumentID, c.InstrumentID, sizeof q.InstrumentID) == 0 &&
                PriceEqual(q.UpperLimitPrice, c.UpperLimitPrice) && PriceEqual(q.LowerLimitPrice, c.LowerLimitPrice) &&
                PriceEqual(q.LastPrice, c.LastPrice) && PriceEqual(q.PreSettlementPrice, c.PreSettlementPrice);
    const double qb[5] = {q.BidPrice1, q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5};
    const double cb[5] = {c.BidPrice1, c.BidPrice2, c.BidPrice3, c.BidPrice4, c.BidPrice5};
    const double qa[5] = {q.AskPrice1, q.AskPrice2, q.AskPrice3, q.AskPrice4, q.AskPrice5};
    const double ca[5] = {c.AskPrice1, c.AskPrice2, c.AskPrice3, c.AskPrice4, c.AskPrice5};
    const int qbv[5] = {q.BidVolume1, q.BidVolume2, q.BidVolume3, q.BidVolume4, q.BidVolume5};
    const int cbv[5] = {c.BidVolume1, c.BidVolume2, c.BidVolume3, c.BidVolume4, c.BidVolume5};
    const int qav[5] = {q.AskVolume1, q.AskVolume2, q.AskVolume3, q.AskVolume4, q.AskVolume5};
    const int cav[5] = {c.AskVolume1, c.AskVolume2, c.AskVolume3, c.AskVolume4, c.AskVolume5};
    // Starts from the result above and stops at the first level that differs.
    for (int i = 0; same && i < 5; ++i)
        same = PriceEqual(qb[i], cb[i]) && PriceEqual(qa[i], ca[i]) && qbv[i] == cbv[i] && qav[i] == cav[i];
    if (same) return 0;
    m_quote = q;
    return 1;
}

// On false the caller's price is left untouched.
bool CStaticFivePriceList::PriceAt(const wxPoint& at, double& price) const
{
    const PlatformStru_DepthMarketData& q = m_quote;
    // The order is that of the painted rows from top to bottom: asks from 5 to 1, last, bids from
    // 1 to 5, upper and lower limit. Moving a row in OnPaint means moving it here too.
    const double prices[13] = {q.AskPrice5, q.AskPrice4, q.AskPrice3, q.AskPrice2, q.AskPrice1, q.LastPrice,
                               q.BidPrice1, q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5,
                               q.UpperLimitPrice, q.LowerLimitPrice};
    // Each band is 14 pixels high, from x 30 to 95, and starts 2 pixels below the top of its
    // painted text. A click at y 120 falls in band 5, which covers 119 to 132, and gives the last
    // price painted at 117.
    for (int k = 0; k < 13; ++k)
        if (wxRect(30, 49 + 14 * k, 66, 14).Contains(at)) {
            price = prices[k];
            return true;
        }
    return false;
}

void CStaticFivePriceList::OnLeftDown(wxMouseEvent& event)
{
    double price = 0;
    if (!PriceAt(event.GetPosition(), price)) return;
    int32_t id = 0;
    // The event is handled later, after this function's locals are gone, so the price text waits
    // in the store and the event takes only its id.
    PutShareData(FormatPriceByTick(price, m_priceTick).c_str(), nullptr, id, 0, 0);
    wxCommandEvent click(wxEVT_FIVEPRICE_CLICK, GetId());
    click.SetInt(id);
    // Once the event is queued, the entry is left for whoever handles it. With no parent nobody
    // would fetch it, so it is removed at once.
    if (GetParent()) GetParent()->GetEventHandler()->AddPendingEvent(click);
    else RemoveShareData(id);
}

void CStaticFivePriceList::OnSetCursor(wxSetCursorEvent& event)
{
    double price = 0;
    if (PriceAt(wxPoint(event.GetX(), event.GetY()), price)) SetCursor(wxCursor(wxCURSOR_HAND));
    event.Skip();
}

void CStaticFivePriceList::OnPaint(wxPaintEvent&)
{
    // Drawing goes to a buffer that reaches the screen when the DC is destroyed, which avoids
    // flicker.
    wxAutoBufferedPaintDC dc(this);
    const int w = GetClientSize().x;
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxPen grey(wxColour(172, 168, 153), 1);
    dc.SetPen(grey);
    // Both fonts are sized in pixels, so the texts fit the fixed coordinates below whatever the
    // screen's resolution setting.
    const wxFont title(wxSize(10, 24), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                       MapFontFace("Times New Roman"));
    const wxFont body(wxSize(6, 12), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      MapFontFace(WxTxt("DEFAULT_FONT").BeforeFirst(' ')));
    const PlatformStru_DepthMarketData& q = m_quote;
    const std::string id(q.InstrumentID, strnlen(q.InstrumentID, sizeof q.InstrumentID));
    std::string name;
    // The name is looked up at each paint, as the quote holds only the code. If there is no
    // service or the lookup fails, the name line stays blank; info is read only after a result of
    // 0.
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) {
        PlatformStru_InstrumentInfo info;
        if (!id.empty() && svr->GetInstrumentInfo(id, info) == 0)
            name.assign(info.InstrumentName, strnlen(info.InstrumentName, sizeof info.InstrumentName));
    }
    dc.SetFont(body);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(qm::GbkToWx(name), 6, 5);
    dc.SetFont(title);
    dc.SetTextForeground(kRed);
    dc.DrawText(qm::GbkToWx(id), 6, 19);
    dc.SetFont(body);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLine(1, 45, w - 2, 45);
    // Without a loaded order configuration only the heading, its line and the frame are drawn.
    if (LoadedOrderCfg()) {
        // Listed from the fifth ask down, so the best ask lies next to the last price. At i = 0
        // the label says 5 and y is 47; at i = 4 it says 1 and y is 103.
        const double asks[5] = {q.AskPrice5, q.AskPrice4, q.AskPrice3, q.AskPrice2, q.AskPrice1};
        const int askVolumes[5] = {q.AskVolume5, q.AskVolume4, q.AskVolume3, q.AskVolume2, q.AskVolume1};
        // One colour serves all five asks and comes from the best ask alone; the bids below follow
        // their own best price in the same way.
        const wxColour askColour = PriceColour(q.AskPrice1, q.PreSettlementPrice);
        for (int i = 0; i < 5; ++i) {
            const int y = 47 + 14 * i;
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(qm::LanguageTextToWx(FormatText("OLS_ASK_FD", "%d", 5 - i)), 6, y);
            dc.SetTextForeground(askColour);
            dc.DrawText(PriceText(asks[i], m_priceTick), 36, y);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(wxString::FromUTF8(Int2String(askVolumes[i])), 102, y);
        }
        dc.DrawLine(1, 115, w - 2, 115);
        dc.DrawText(WxTxt("OLS_LAST"), 6, 117);
        dc.SetTextForeground(PriceColour(q.LastPrice, q.PreSettlementPrice));
        dc.DrawText(PriceText(q.LastPrice, m_priceTick), 36, 117);
        // Drawn before the colour is reset, so the change has the same colour as the last price.
        dc.DrawText(ChangeText(q.LastPrice, q.PreSettlementPrice, m_priceTick), 102, 117);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawLine(1, 129, w - 2, 129);
        // Bids run the other way, best first, so both sides move away from the last price in the
        // middle.
        const double bids[5] = {q.BidPrice1, q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5};
        const int bidVolumes[5] = {q.BidVolume1, q.BidVolume2, q.BidVolume3, q.BidVolume4, q.BidVolume5};
        const wxColour bidColour = PriceColour(q.BidPrice1, q.PreSettlementPrice);
        for (int i = 0; i < 5; ++i) {
            const int y = 131 + 14 * i;
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(qm::LanguageTextToWx(FormatText("OLS_BID_FD", "%d", i + 1)), 6, y);
            dc.SetTextForeground(bidColour);
            dc.DrawText(PriceText(bids[i], m_priceTick), 36, y);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(wxString::FromUTF8(Int2String(bidVolumes[i])), 102, y);
        }
        dc.DrawLine(1, 199, w - 2, 199);
        // The limits have fixed colours, whatever the pre-settlement price is.
        dc.SetTextForeground(kRed);
        dc.DrawText(WxTxt("OLS_UPPER") + PriceText(q.UpperLimitPrice, m_priceTick), 6, 201);
        dc.SetTextForeground(kGreen);
        dc.DrawText(WxTxt("OLS_LOWER") + PriceText(q.LowerLimitPrice, m_priceTick), 6, 215);
    }
    // The frame is drawn last and lies outside the condition above, so it appears in either case.
    // Its bottom at 228 leaves just enough room for the 12-pixel text of the lower limit at 215.
    dc.SetPen(grey);
    dc.DrawLine(0, 0, 0, 228);
    dc.DrawLine(0, 228, w - 1, 228);
    dc.DrawLine(w - 1, 228, w - 1, 0);
    dc.DrawLine(w - 1, 0, 0, 0);
    dc.SetPen(*wxWHITE_PEN);
}
