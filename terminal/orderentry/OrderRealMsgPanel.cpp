#include "terminal/orderentry/OrderRealMsgPanel.h"

#include <cmath>
#include <cstring>

#include <wx/dcbuffer.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/datamgr/FreezeCalc.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertOperations.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// The largest finite double marks a missing price or cost. std::isfinite accepts it, so the volume
// calculation needs IsInvalidDouble as well.
const double kNoValue = 1.7976931348623157e308;

wxString Display(const std::string& gbk) { return qm::LanguageTextToWx(gbk); }

} // namespace

LinesBox::LinesBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_SIMPLE, wxDefaultValidator, "listBox")
{
    // wxAutoBufferedPaintDC in OnPaint requires this background style; OnPaint therefore clears
    // the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &LinesBox::OnPaint, this);
}

void LinesBox::Append(const wxString& line)
{
    m_lines.push_back(line);
    Refresh();
}

void LinesBox::SetString(unsigned i, const wxString& line)
{
    if (i >= m_lines.size()) return;
    m_lines[i] = line;
    Refresh();
}

void LinesBox::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    const int h = dc.GetCharHeight();
    // Line i starts at 1 + i times the character height, so at a height of 15 four lines end at
    // pixel 61 of 64. Further lines are clipped, as nothing scrolls.
    for (size_t i = 0; i < m_lines.size(); ++i) dc.DrawText(m_lines[i], 2, 1 + (int)i * h);
}

COrderRealMsgPanel::COrderRealMsgPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(174, 64), 0, name)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    m_list = new LinesBox(this, 31300, wxPoint(0, 0), wxSize(174, 64));
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (svr && svr->GetPlatformType() == 1) {
        m_list->Append(WxTxt("FUNDS_AVAILABLE"));
        m_list->Append(WxTxt("OPEN_QTY"));
        m_list->Append(Display(FormatText("CLOSE_OR_TODAY_F", "%d%d", 0, 0)));
    }
    m_list->Append(Display(FormatText("DEFAULTQTY_MUL", "%d%d", 1, 1)));
    // No sizer is used; the list follows the panel's size through this handler.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { m_list->SetSize(e.GetSize()); });
}

wxString COrderRealMsgPanel::Line(unsigned index) const
{
    return index < m_list->GetCount() ? m_list->GetString(index) : wxString();
}

void COrderRealMsgPanel::SetLine(unsigned index, const wxString& text)
{
    while (m_list->GetCount() <= index) m_list->Append(wxEmptyString);
    // Written only on a change, so that the list does not flicker.
    if (m_list->GetString(index) != text) m_list->SetString(index, text);
}

// The caller has already returned if there is no service. A true result may still come with a cost
// of kNoValue, so the cost must be tested before it is used.
bool COrderRealMsgPanel::UnitCost(const std::string& contract, double price, bool buy, double& cost)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    PlatformStru_InstrumentInfo info;
    PlatformStru_InstrumentMarginRate margin;
    PlatformStru_InstrumentCommissionRate commission;
    if (svr->GetInstrumentInfo(contract, info) != 0) return false;
    if (svr->GetMarginRate(contract, margin) < 0) {
        svr->CheckMarginRate(contract);
        return false;
    }
    if (svr->GetCommissionRate(contract, commission) < 0) {
        svr->CheckCommissionRate(contract);
        return false;
    }
    const double M = info.VolumeMultiple;
    // With multiple 10, price 3000, a money ratio of 0.0001 and 2 per lot, the fee is 3 + 2 = 5. A
    // margin ratio of 0.1 adds 3000, which makes the cost of an ordinary contract 3005.
    const double fee = M * price * commission.OpenRatioByMoney + commission.OpenRatioByVolume;
    if (info.ProductClass == '2' || info.ProductClass == '6') {
        // An option's trade cost has no margin ratios: a buyer pays the premium, a seller
        // posts the margin of one sold contract.
        const double premium = price * M;
        cost = buy ? premium : OptionMarginOf(1, margin.FixedMargin, margin.MiniMargin, premium);
        cost = IsInvalidDouble(cost) || IsInvalidDouble(fee) ? kNoValue : cost + fee;
        return true;
    }
    cost = fee + price * M * margin.LongMarginRatioByMoney;
    return true;
}

void COrderRealMsgPanel::ShowAvailableVolumes(const std::string& contract, int buy, int hedge, double price,
                                              int defaultVolume, int multiplier, int market,
                                              const std::string& account, int refreshClosable)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return;
    PlatformStru_DepthMarketData quote;
    qm::stru::ZeroFill(quote);
    if (svr->GetQuotInfo(contract, quote) != 0) qm::stru::ZeroFill(quote);
    const bool typeOne = svr->GetPlatformType() == 1;
    SetLine(typeOne ? 3 : 0, Display(FormatText("DEFAULTQTY_MUL", "%d%d", defaultVolume, multiplier)));
    if (!typeOne) return;
    // Starts at -1 so that a failed read that leaves it untouched does not pass the test for funds
    // above 0.001.
    double funds = -1.0;
    const bool haveFunds = svr->GetAvailable(funds) == 0 && !IsInvalidDouble(funds);
    SetLine(0, haveFunds ? Display(FormatText("FUNDS_AVAILABLE_2F", "%f", funds)) : WxTxt("FUNDS_AVAILABLE"));
    PlatformStru_InstrumentInfo info;
    if (svr->GetInstrumentInfo(contract, info) != 0) return;
    const bool comb = info.ProductClass == '3';
    // A market order ignores the price passed in. Setting 1 takes the reference price, 2 the
    // opposite best price, and any other value leaves no price and so no volume.
    if (market) {
        const OrderCfg* o = LoadedOrderCfg();
        const int use = o ? o->MKTPriceUse.value : 1;
        if (use == 1) price = GetQuoteRefPrice(quote, PlatformCfg::IsMarketMakeSys, buy != 0);
        else if (use == 2) price = buy ? quote.AskPrice1 : quote.BidPrice1;
        else price = kNoValue;
    }
    wxString open = WxTxt("OPEN_QTY");
    // A limit of zero or without a value means the band is not known; the volume is then worked
    // out without the band test.
    const bool bandUnknown = IsDoubleEqual(quote.LowerLimitPrice, 0) || IsDoubleEqual(quote.UpperLimitPrice, 0) ||
                             IsInvalidDouble(quote.LowerLimitPrice) || IsInvalidDouble(quote.UpperLimitPrice);
    const bool inBand = (price > quote.LowerLimitPrice || IsDoubleEqual(price, quote.LowerLimitPrice)) &&
                        (quote.UpperLimitPrice > price || IsDoubleEqual(price, quote.UpperLimitPrice));
    if ((funds > 0.001 && inBand) || bandUnknown) {
        double cost = 0;
        bool known = false;
        if (!comb) {
            known = UnitCost(contract, price, buy != 0, cost);
        } else {
            // A combination costs both legs at their reference prices, times its own multiple.
            std::string leg1, leg2;
            ParseCombInstrumentID(contract, leg1, leg2);
            PlatformStru_DepthMarketData q1, q2;
            double c1 = 0, c2 = 0;
            // The order of this chain matters: q1 and q2 are not initialised and may be read just
            // after both quote calls succeed. If the first leg has no cost, the second is not
            // asked for.
            known = !leg1.empty() && !leg2.empty() && svr->GetQuotInfo(leg1, q1) == 0 && svr->GetQuotInfo(leg2, q2) == 0 &&
                    UnitCost(leg1, GetQuoteRefPrice(q1, PlatformCfg::IsMarketMakeSys, buy != 0), buy != 0, c1) &&
                    UnitCost(leg2, GetQuoteRefPrice(q2, PlatformCfg::IsMarketMakeSys, buy != 0), buy != 0, c2);
            cost = (c1 + c2) * info.VolumeMultiple;
        }
        // Only a price with a value and a finite cost above 0 gives a volume.
        if (known && !IsInvalidDouble(price) && std::isfinite(cost) && !IsInvalidDouble(cost) && cost > 0 &&
            !IsInvalidDouble(funds)) {
            // Rounds down to whole lots: funds of 10000 at a cost of 3005 give 3. The 2e9 bound
            // keeps the cast within the range of int.
            const double volume = std::trunc(funds / cost);
            if (std::isfinite(volume) && std::fabs(volume) < 2e9)
                open = Display(FormatText("OPEN_QTY_F", "%d", (int)volume));
        }
    }
    SetLine(1, open);
    if (!refreshClosable) return;
    int total = 0, today = 0;
    if (!comb) {
        GetCanCloseVolumes(contract, buy ? 0 : 1, hedge, total, account, today);
    } else {
        std::vector<PlatformStru_Position> combs;
        svr->GetPositionCombs(combs);
        // Looks for the combination position opposite to the order, '3' for a purchase and '2' for
        // a sale, and stops at the first match. Volumes in pending close orders are taken off: 5
        // held with 2 being closed leaves 3. An unset today's volume counts as 0.
        for (const PlatformStru_Position& p : combs) {
            if (std::string(p.Account, strnlen(p.Account, sizeof p.Account)) != account ||
                std::string(p.InstrumentID, strnlen(p.InstrumentID, sizeof p.InstrumentID)) != contract ||
                p.PosiDirection != (buy ? '3' : '2') || p.HedgeFlag != '1' + hedge)
                continue;
            if (p.Position > 0) {
                int todayClose = 0, plain = 0;
                QueryCloseOrderVolumes(contract, buy ? 0 : 1, hedge, account, todayClose, plain);
                total = p.Position - plain;
                today = (p.TodayPosition == UNSET_INT ? 0 : p.TodayPosition) - todayClose;
            }
            break;
        }
    }
    SetLine(2, Display(FormatText("CLOSE_OR_TODAY_F", "%d%d", total, today)));
}
