// A profit-and-loss order over the in-process front: its fills in two parts make two details
// that the detail dialog lists, and a quote beyond a take-profit fires that leg at the front.
#include <gtest/gtest.h>

#include <cstring>

#include "LocalOrderPanelsFixture.h"
#include "WxTestSupport.h"
#include "terminal/localorderpanels/PLOrderPage.h"

namespace {

using lopanels::kInstrument;

struct PLFills : lopanels::LocalOrderWindows {};

TEST_F(PLFills, TwoFillsMakeTwoDetailsAndABidOverTheTakeProfitFiresItsLeg)
{
    ShowWindow();
    container->ShowPage(1601);
    auto* page = dynamic_cast<CQueryOrderPositionPanel*>(container->FindWindow(CQueryOrderPositionPanel::kId));
    ASSERT_NE(page, nullptr);
    front.SetQuoteRate(0);
    // One lot offered at 3140: a buy of 2 at 3140 fills one and queues the other.
    ASSERT_TRUE(front.SetQuote(kInstrument, 3135, 10, 3140, 1));
    PlatformStru_InputOrder order = simfront::BuyOpenOne(kInstrument, 3140);
    order.VolumeTotalOriginal = 2;
    const int request = proxy->GetNextRequestID();
    order.RequestID = request;
    // As the order entry keeps it: take-profit 20 and stop-loss 10 from each fill, the legs
    // watching the opposite price.
    LocalPLOrder pl;
    std::memset(static_cast<void*>(&pl), 0, sizeof pl);
    std::strcpy(pl.InstrumentID, kInstrument);
    pl.nStatus = 1;
    pl.ref.RequestID = request;
    pl.plparam.nPriceBase = 1;
    pl.plparam.bDoStopGain = pl.plparam.bDoStopLose = 1;
    pl.plparam.fStopGainOffset = 20;
    pl.plparam.fStopLoseOffset = 10;
    pl.plparam.nTriggerPriceType = 2;
    pl.plparam.nOrderPriceMode = 1;
    pl.orderSrc.nSourceKind = 1;
    pl.orderSrc.bIsBuy = 1;
    pl.orderSrc.fPrice = 3140;
    pl.orderSrc.nVolume = 2;
    std::strcpy(pl.orderSrc.InstrumentID, kInstrument);
    ASSERT_EQ(0, proxy->ReqOrderInsert(order, request));
    int plId = 0;
    {
        CCritSecGuard guard(engine->GetMutex());
        plId = engine->OrderPLAdd(pl);
    }
    auto details = [&] {
        std::vector<LocalPLDetail> out;
        CCritSecGuard guard(engine->GetMutex());
        for (const auto& d : engine->PLDetails())
            if (d.second.nPLNum == plId) out.push_back(d.second);
        return out;
    };
    ASSERT_TRUE(Drive([&] { return details().size() == 1; }));
    ASSERT_TRUE(front.SetQuote(kInstrument, 3135, 10, 3140, 1));
    ASSERT_TRUE(Drive([&] { return details().size() == 2; }));
    for (const LocalPLDetail& d : details()) {
        EXPECT_EQ(1, d.orderSrc.nVolume);
        EXPECT_EQ(3160, d.fStopGainTriggerPrice);
        EXPECT_EQ(3130, d.fStopLoseTriggerPrice);
    }

    // The detail dialog of the order lists both.
    page->ReloadFromBoxes();
    Select(page->GetList(), page->RowOfKey("0," + std::to_string(plId)));
    page->ShowPLDetailDialog();
    CQueryOrderPLDetailDialog* dialog = page->DialogOf(plId);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(2, dialog->Page()->GetList()->GetItemCount());
    const int takeProfit = details()[0].refGain.QMID;
    auto legStatus = [&](int id) {
        CCritSecGuard guard(engine->GetMutex());
        auto it = engine->ConditionOrders().find(id);
        return it == engine->ConditionOrders().end() ? -1 : it->second.nStatus;
    };
    EXPECT_EQ(1, legStatus(takeProfit));

    // The bid reaches the take-profit: both take-profit legs fire, a sell reaches the front, and
    // the dialog's rows follow.
    CLocalOrderPage* rows = dialog->Page();
    auto gainState = [&] { return Utf8(rows->GetList()->GetItemText(0, rows->ColumnIndex(7))); };
    const std::string activeText = gainState();
    ASSERT_TRUE(front.SetQuote(kInstrument, 3160, 10, 3161, 10));
    // Sent (3), then complete (5) once the sell fills against the bid.
    EXPECT_TRUE(Drive([&] { return legStatus(takeProfit) >= 3; })) << legStatus(takeProfit);
    EXPECT_TRUE(Drive([&] {
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        for (const auto& o : orders)
            if (o.Direction == '1' && std::string(o.InstrumentID) == kInstrument) return true;
        return false;
    }));
    EXPECT_TRUE(Drive([&] { return gainState() != activeText; }))
        << activeText;
    wxtest::Settle(dialog);
    wxtest::SaveScreenshot(dialog, "PLFillsDetailDialogFired");
}

} // namespace
