// The trade records against the simulated front: a fill in the trade list, its total in the
// summary list, and the commission filled in once the rate answer arrives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/TradeRecordPanel.h"
#include "tests/views/FundViewsRoadFixture.h"

using namespace fundviews;

namespace {

// Item ids in menu order; 0 for a separator, -1 for a submenu.
std::vector<int> TradeMenuIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        ids.push_back(item->IsSeparator() ? 0 : item->IsSubMenu() ? -1 : item->GetId());
    }
    return ids;
}

} // namespace

TEST_F(ViewsRoad, TradeRowMenusEndWithASeparatorBeforeTheGroups)
{
    ShowFrame(3);
    TradeRecordPanel* panel = new TradeRecordPanel(frame);
    frame->SendSizeEvent();
    Settle(50);
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_NE(cfg, nullptr);
    struct Case {
        int mode;
        bool visibleGroup;
        bool onRow;
        std::vector<int> ids;
    } cases[] = {
        {0, false, true, {471, 452, 451, 0}},
        {0, true, true, {471, 452, 451, 0, -1}},
        {0, false, false, {471, 452, 451}},
        {1, false, true, {471, 452, 451, 0}},
        {1, true, true, {471, 452, 451, 0, -1}},
        {1, true, false, {471, 452, 451}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", visible group " << c.visibleGroup
                                        << ", on a row " << c.onRow);
        cfg->DeleteAllInstrumentGroups();
        cfg->AddInstrumentGroup("hidden", false, 1);
        if (c.visibleGroup) cfg->AddInstrumentGroup("own", true, 2);
        panel->SetMode(c.mode);
        ASSERT_NE(panel->ShownBehaviour(), nullptr);
        std::unique_ptr<wxMenu> menu(panel->ShownBehaviour()->BuildContextMenu(c.onRow));
        EXPECT_EQ(TradeMenuIds(menu.get()), c.ids);
    }
}

TEST_F(ViewsRoad, TradeRecordsListTheFillAndItsTotal)
{
    ShowFrame(3);
    TradeRecordPanel* panel = new TradeRecordPanel(frame);
    frame->SendSizeEvent();
    Settle(50);
    TradeListCtrl* detail = panel->GetDetailList();
    TradeTotalListCtrl* total = panel->GetTotalList();
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(total, nullptr);
    std::vector<PlatformStru_TradeInfo> trades;
    const long before = proxy->GetAllTrades(trades);
    EXPECT_EQ(detail->GetItemCount(), before);

    std::set<int32_t> known;
    for (const auto& t : trades) known.insert(t.RecordID);
    ASSERT_TRUE(BuyAtAsk("rb2510"));
    ASSERT_TRUE(Drive([&] { return detail->GetItemCount() == before + 1; }));
    proxy->GetAllTrades(trades);
    PlatformStru_TradeInfo fill;
    for (const auto& t : trades)
        if (!known.count(t.RecordID)) fill = t;
    const long row = detail->FindItemByData(fill.RecordID);
    ASSERT_GE(row, 0);
    EXPECT_EQ(detail->GetItemText(row, detail->m_mapColumnIndex[0]), "rb2510");
    EXPECT_EQ(detail->GetItemText(row, detail->m_mapColumnIndex[3]), "3141");
    // The time alone: the trade was done on the trading day.
    EXPECT_EQ(detail->GetItemText(row, detail->m_mapColumnIndex[6]), wxString(fill.TradeTime));
    // The commission, once its rate has answered, as the data manager computed it.
    ASSERT_TRUE(Drive([&] {
        PlatformStru_TradeInfo t;
        if (!proxy->GetTradeInfo(TradeKey(fill), t)) return false;
        const long r = detail->FindItemByData(t.RecordID);
        return r >= 0 && !IsInvalidDouble(t.TradeCommission)
               && detail->GetItemText(r, detail->m_mapColumnIndex[5]) == FormatThousands(t.TradeCommission, 2);
    }));
    // The summary row of the instrument and direction sums the volume.
    std::vector<PlatformStru_TradeTotalInfo> totals;
    proxy->GetTradeTotalsOfInstrument("rb2510", totals);
    ASSERT_FALSE(totals.empty());
    int volume = 0;
    for (long r = 0; r < total->GetItemCount(); ++r)
        if (total->GetItemText(r, total->m_mapColumnIndex[0]) == "rb2510")
            volume += wxAtoi(total->GetItemText(r, total->m_mapColumnIndex[4]));
    int expected = 0;
    for (const auto& t : totals) expected += t.Volume;
    EXPECT_EQ(volume, expected);
    Screenshot(frame, "TradeRecordPanel_Detail");
    panel->SetMode(1);
    EXPECT_TRUE(total->IsShown());
    EXPECT_FALSE(detail->IsShown());
    Screenshot(frame, "TradeRecordPanel_Summary");

    // The row count answer of a re-query notice.
    wxCommandEvent count(wxEVT_QUERY_RECORD_COUNT);
    count.SetInt(1);
    panel->GetEventHandler()->ProcessEvent(count);
    EXPECT_EQ(count.GetExtraLong(), before + 1);
}

TEST_F(ViewsRoad, ProductCommissionRateRewritesEveryInstrumentOfTheProduct)
{
    ShowFrame(3);
    TradeRecordPanel* panel = new TradeRecordPanel(frame);
    frame->SendSizeEvent();
    ASSERT_TRUE(BuyAtAsk("rb2510"));
    ASSERT_TRUE(BuyAtAsk("rb2601"));
    TradeListCtrl* detail = panel->GetDetailList();
    std::vector<PlatformStru_TradeInfo> trades;
    // Both trades listed, their commissions computed once the rates answered.
    ASSERT_TRUE(Drive([&] {
        proxy->GetAllTrades(trades);
        int priced = 0;
        for (const auto& t : trades)
            if (std::string(t.InstrumentID).rfind("rb", 0) == 0 && !IsInvalidDouble(t.TradeCommission)) ++priced;
        return detail->GetItemCount() == (long)trades.size() && priced >= 2;
    }));
    // Blank the commission cells; a rate answered for the product "rb" must rewrite both rows.
    std::vector<PlatformStru_TradeInfo> rb;
    for (long r = 0; r < detail->GetItemCount(); ++r) {
        PlatformStru_TradeInfo t;
        ASSERT_TRUE(detail->GetValueByRow(r, t));
        if (std::string(t.InstrumentID).rfind("rb", 0) == 0) {
            detail->SetItem(r, detail->m_mapColumnIndex[5], "x");
            // The list holds an older copy, so that the answer's records count as changed.
            t.UpdateSeq -= 1;
            t.TradeCommission = 1.7976931348623157e308;
            detail->UpdateOne(t);
            rb.push_back(t);
        }
    }
    ASSERT_GE(rb.size(), 2u);
    // The answer as the data center hands it to the panel's callback.
    BusinessRspPackage<PlatformStru_InstrumentCommissionRate> answer;
    std::memset(static_cast<void*>(&answer), 0, sizeof answer);
    answer.Head.BID = BID_RspQryInstrumentCommissionRate;
    answer.Head.Size = sizeof answer;
    answer.bIsLast = 1;
    std::strcpy(answer.Record.InstrumentID, "rb");
    TradeRecordPanel::OnRspQryCommissionRate(8102, reinterpret_cast<char*>(&answer));
    Settle(100);
    for (const PlatformStru_TradeInfo& t : rb) {
        const long r = detail->FindItemByData(t.RecordID);
        ASSERT_GE(r, 0);
        EXPECT_NE(detail->GetItemText(r, detail->m_mapColumnIndex[5]), "x") << t.InstrumentID;
        EXPECT_NE(detail->GetItemText(r, detail->m_mapColumnIndex[5]), "-") << t.InstrumentID;
    }
}
