// The order entry window against the in-process simulated front: the account logs in through
// the registry, the window subscribes as 8101 and its orders, cancels and the front's returns
// travel the real road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "OrderEntryFrontSupport.h"
#include "OrderEntryTestSupport.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/Tools.h"
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderParkedSelectDlg.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/orderentry/OrderRealMsgPanel.h"
#include "terminal/orderentry/OrderBatchDailog.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderInsertPanel.h"

using namespace ordertest;

TEST_F(OrderEntryFront, CancelThenSendWaitsForTheFrontsCancelsAndATradeSwitchesToCloseToday)
{
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Quote(kContract, q));
    // Two resting closes of the long position, 1 lot each, far above the market.
    const double high = q.UpperLimitPrice;
    for (int i = 0; i < 2; ++i) Send(Record(false, 1, high, 2));
    ASSERT_TRUE(Until([&] { return Orders(kContract, '1', '3').size() == 2; })) << OrdersText();

    panel->SetInstrumentID(kContract);
    Until([&] { return panel->GetInstrumentID() == kContract; });

    // An automatic sell of 3 at the bid: both closes are cancelled first, nothing else is sent
    // until the second cancel is reported, then the close of 3 goes out.
    OrderInputRecord sell = Record(false, 3, q.BidPrice1, 2);
    sell.automatic = 1;
    sell.closeMode = 2;
    sell.requestedVolume = 3;
    Send(sell);
    // The panel, cleared after the order, now buys automatically (nothing has been pumped yet).
    panel->SetDirection(true);
    panel->SetAutoOpenClose(true);
    panel->SetOpenClose(0);
    EXPECT_EQ(1u, panel->m_pendingLists.size());
    EXPECT_TRUE(Orders(kContract, '1', '3').size() <= 2);
    ASSERT_TRUE(Until([&] { return Orders(kContract, '1', '5').size() == 2; })) << OrdersText();
    ASSERT_TRUE(Until([&] { return panel->m_pendingLists.empty(); }));
    ASSERT_TRUE(Until([&] {
        for (const PlatformStru_OrderInfo& o : Orders(kContract, '1', 0))
            if (o.VolumeTotalOriginal == 3) return true;
        return false;
    })) << OrdersText();
    // The 3 lots trade at the bid: the buying panel in its automatic state now closes today.
    ASSERT_TRUE(Until([&] { return panel->GetOpenClose() == 1; })) << panel->GetOpenClose();

    // In its manual state a trade leaves the choice alone.
    Send(Record(false, 1, q.BidPrice1, 2));
    panel->SetDirection(true);
    panel->SetAutoOpenClose(false);
    panel->SetOpenClose(0);
    ASSERT_TRUE(Until([&] { return Traded(kContract) >= 4; }));
    Pump(300);
    EXPECT_EQ(0, panel->GetOpenClose());
}


namespace {

// The window's view filled with an order of the contract.
void EnterOrder(OrderInsertPanel* panel, const std::string& contract, bool buy, double price, int volume)
{
    panel->SetInstrumentID(contract);
    wxtest::WaitFor([&] { return panel->GetInstrumentID() == contract; });
    panel->SetDirection(buy);
    panel->SetAutoOpenClose(false);
    panel->SetOpenClose(0);
    panel->SetPrice(price);
    panel->SetVolume(volume);
}

void Press(OrderInsertPanel* panel, int id)
{
    wxCommandEvent e(wxEVT_BUTTON, id);
    panel->GetEventHandler()->ProcessEvent(e);
}

} // namespace

TEST_F(OrderEntryFront, ConditionalOrdersOnTheTerminalAndAtTheFront)
{
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Quote(kContract, q));
    const double trigger = q.AskPrice1 + 5;
    panel->ChangeStyleAndMode(2, panel->GetInputStyle());
    COrderConditionPanel* cond = panel->ConditionPanel();
    EnterOrder(panel, kContract, true, trigger, 1);
    static_cast<wxRadioButton*>(cond->FindWindow(ID_COND_ASK))->SetValue(true);
    static_cast<wxComboBox*>(cond->FindWindow(ID_COND_OPERATOR))->SetSelection(1);  // >=
    cond->SetTriggerPrice(trigger);
    Press(panel, ID_CMD_CONDITION);
    {
        CCritSecGuard guard(engine.GetMutex());
        ASSERT_EQ(1u, engine.ConditionOrders().size());
        EXPECT_EQ(1, engine.ConditionOrders().begin()->second.nStatus);
    }
    const size_t before = Orders(kContract, '0', 0).size();
    Pump(300);
    EXPECT_EQ(before, Orders(kContract, '0', 0).size());
    // The ask reaches the trigger: the engine sends the order once.
    front.SetQuote(kContract, q.BidPrice1, 500, trigger, 500);
    ASSERT_TRUE(Until([&] { return Orders(kContract, '0', 0).size() == before + 1; })) << OrdersText();
    Pump(500);
    EXPECT_EQ(before + 1, Orders(kContract, '0', 0).size());

    // Held by the front: last >= a price far above, contingent '6' with the trigger as stop price.
    static_cast<wxRadioButton*>(cond->FindWindow(ID_COND_LAST))->SetValue(true);
    cond->SetTriggerPrice(q.UpperLimitPrice - 10);
    static_cast<wxCheckBox*>(cond->FindWindow(ID_COND_RUN_IN_SERVER))->SetValue(true);
    Press(panel, ID_CMD_CONDITION);
    ASSERT_TRUE(Until([&] {
        for (const PlatformStru_OrderInfo& o : Orders(kContract, '0', 0))
            if (o.ContingentCondition == '6') return true;
        return false;
    })) << OrdersText();
    for (const PlatformStru_OrderInfo& o : Orders(kContract, '0', 0))
        if (o.ContingentCondition == '6') {
            EXPECT_EQ(q.UpperLimitPrice - 10, o.StopPrice);
            EXPECT_EQ('b', o.OrderStatus);
        }
}

TEST_F(OrderEntryFront, StopLimitOnDceAndBatchesOnTheClock)
{
    const std::string dce = "m2509";
    PlatformStru_InstrumentInfo info;
    ASSERT_EQ(0, proxy->GetInstrumentInfo(dce, info));
    proxy->SetSubscribeStatus(dce, 8101, 0);
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Until([&] { return Quote(dce, q); }));
    panel->ChangeStyleAndMode(4, panel->GetInputStyle());
    EnterOrder(panel, dce, true, q.LastPrice, 1);
    COrderStopPanel* stop = panel->StopPanel();
    stop->SetStopType(2);
    static_cast<wxTextCtrl*>(stop->FindWindow(ID_STOP_TRIGGER))->ChangeValue(wxString::Format("%g", q.LastPrice + 20));
    static_cast<wxTextCtrl*>(stop->FindWindow(ID_STOP_PRICE))->ChangeValue(wxString::Format("%g", q.LastPrice + 21));
    Press(panel, ID_CMD_STOP);
    ASSERT_TRUE(Until([&] { return !Orders(dce, '0', 0).empty(); })) << OrdersText();
    const PlatformStru_OrderInfo o = Orders(dce, '0', 0).front();
    EXPECT_EQ('2', o.ContingentCondition);
    EXPECT_EQ(q.LastPrice + 20, o.StopPrice);
    EXPECT_EQ(q.LastPrice + 21, o.LimitPrice);

    // 10 lots by 3 at one second on the test's clock: 3, 3, 3 and 1 at the front, four records.
    panel->ChangeStyleAndMode(1, panel->GetInputStyle());
    PlatformStru_DepthMarketData rb;
    ASSERT_TRUE(Quote(kContract, rb));
    EnterOrder(panel, kContract, true, rb.BidPrice1 - 5, 10);
    panel->BatchPanel()->SetVolumeEach(3);
    panel->BatchPanel()->SetInterval(1);
    Press(panel, ID_CMD_BATCH);
    COrderBatchDailog* dlg = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<COrderBatchDailog*>(w)) dlg = d;
    ASSERT_NE(nullptr, dlg);
    // The first batch at once, the next at each change of second: the later ones 1 s apart.
    std::vector<int64_t> sentAt;
    for (int i = 0; i < 60 && dlg->m_nSentCount < 4; ++i) {
        const int before = dlg->m_nSentCount;
        dlg->Step();
        if (dlg->m_nSentCount != before) sentAt.push_back(clock.SteadyMs());
        clock.Advance(100);
    }
    ASSERT_EQ(4u, sentAt.size());
    EXPECT_EQ(1000, sentAt[2] - sentAt[1]);
    EXPECT_EQ(1000, sentAt[3] - sentAt[2]);
    ASSERT_TRUE(Until([&] { return Orders(kContract, '0', 0).size() == 4; })) << OrdersText();
    std::vector<int> volumes;
    for (const PlatformStru_OrderInfo& b : Orders(kContract, '0', 0)) volumes.push_back(b.VolumeTotalOriginal);
    std::sort(volumes.begin(), volumes.end());
    EXPECT_EQ((std::vector<int>{1, 3, 3, 3}), volumes);
    CCritSecGuard guard(engine.GetMutex());
    ASSERT_EQ(4u, engine.BatchOrders().size());
    int sequence = 1;
    for (const auto& entry : engine.BatchOrders()) EXPECT_EQ(sequence++, entry.second.nSequence);
}

TEST_F(OrderEntryFront, ProfitAndLossOrderIsKeptWithItsRequestAndPlacesItsLegsOnTheFill)
{
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Quote(kContract, q));
    panel->ChangeStyleAndMode(3, panel->GetInputStyle());
    EnterOrder(panel, kContract, true, q.AskPrice1, 1);
    AttachStopPL(panel);
    COrderPositionPanel* pos = panel->PositionPanel();
    pos->SetStopLoss(true, 10);
    pos->SetTakeProfit(true, 20);
    const size_t before = Orders(kContract, '0', 0).size();
    Press(panel, ID_CMD_PROFIT);
    ASSERT_TRUE(Until([&] { return Orders(kContract, '0', 0).size() == before + 1; })) << OrdersText();
    PlatformStru_OrderInfo opening = Orders(kContract, '0', 0).back();
    EXPECT_EQ('0', opening.CombOffsetFlag[0]);
    {
        CCritSecGuard guard(engine.GetMutex());
        ASSERT_EQ(1u, engine.PLOrders().size());
        EXPECT_EQ(opening.RequestID, engine.PLOrders().begin()->second.ref.RequestID);
    }
    // Filled at the ask: the engine holds a detail whose legs sit at the offsets from the fill.
    ASSERT_TRUE(Until([&] {
        CCritSecGuard guard(engine.GetMutex());
        return !engine.PLDetails().empty();
    })) << OrdersText();
    CCritSecGuard guard(engine.GetMutex());
    const LocalPLDetail& d = engine.PLDetails().begin()->second;
    EXPECT_DOUBLE_EQ(q.AskPrice1 - 10, d.fStopLoseTriggerPrice);
    EXPECT_DOUBLE_EQ(q.AskPrice1 + 20, d.fStopGainTriggerPrice);
}

TEST_F(OrderEntryFront, ParkedOrdersAutomaticAndAtTheFront)
{
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Quote(kContract, q));
    EnterOrder(panel, kContract, true, q.BidPrice1 - 5, 1);
    // Kept while the exchange is not trading, sent when it turns to continuous trading.
    front.SetInstrumentStatus("SHFE", '1');
    Pump(500);
    int mode = 1;
    SetParkedModeHook([&](bool) { return mode; });
    const size_t before = Orders(kContract, '0', 0).size();
    Press(panel, ID_CMD_PARKED);
    {
        CCritSecGuard guard(engine.GetMutex());
        ASSERT_EQ(1u, engine.ParkedOrders().size());
        EXPECT_EQ(1, engine.ParkedOrders().begin()->second.bAutoSend);
    }
    Pump(500);
    EXPECT_EQ(before, Orders(kContract, '0', 0).size());
    front.SetInstrumentStatus("SHFE", '2');
    ASSERT_TRUE(Until([&] { return Orders(kContract, '0', 0).size() == before + 1; })) << OrdersText();

    // Parked at the front: the front keeps it in its parked list (its log says so).
    mode = 2;
    front.SetVerbose(true);
    testing::internal::CaptureStderr();
    Press(panel, ID_CMD_PARKED);
    Pump(1500);
    const std::string log = testing::internal::GetCapturedStderr();
    front.SetVerbose(false);
    EXPECT_NE(std::string::npos, log.find("of rb2510 kept")) << log;
    EXPECT_EQ(before + 1, Orders(kContract, '0', 0).size()) << "nothing sent as an order";
    SetParkedModeHook(nullptr);
}

TEST_F(OrderEntryFront, LiveInformationShowsTheOpenableVolumeOnceTheRatesCame)
{
    proxy->NotifyInitQrySucc();
    ShowContract(kContract);
    ASSERT_TRUE(PumpUntil([&] {
        TickLiveLines();
        return panel->RealMsgPanel()->Line(1).Find("-") == wxNOT_FOUND;
    })) << panel->RealMsgPanel()->Line(0) << " | " << panel->RealMsgPanel()->Line(1);
}

// A contract changed to one whose quote has not come: the last contract's band goes (the limits
// are 0 until the quote), the typed price stays, is what the order carries and outlives the first
// quote; a price the program wrote gives way to the first quote.
TEST_F(OrderEntryFront, AContractWithoutAQuoteDropsTheLastBandAndKeepsTheTypedPrice)
{
    PlatformStru_DepthMarketData rb;
    ASSERT_TRUE(Quote(kContract, rb));
    ShowContract(kContract);
    ASSERT_TRUE(Until([&] { return panel->m_upperLimit == rb.UpperLimitPrice; })) << panel->m_upperLimit;
    front.StopQuotes(true);
    const std::string cu = "cu2509";
    panel->SetPriceText("78000");
    ShowContract(cu);
    ASSERT_TRUE(Until([&] { return OrderInsertPanel::SubscribedContract() == cu; }));
    PlatformStru_DepthMarketData none;
    ASSERT_FALSE(Quote(cu, none));
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_EQ(0, panel->m_upperLimit) << "tick " << tick;
        EXPECT_EQ(0, panel->m_lowerLimit) << "tick " << tick;
        ASSERT_EQ("78000", panel->GetPriceText().ToStdString()) << "tick " << tick;
        TickLiveLines();
    }
    // A step up is not held at rb's upper limit.
    panel->InputPanel()->StepPrice(true);
    ASSERT_EQ("78010", panel->GetPriceText().ToStdString());
    panel->SendStandardOrder(1, 1);
    ASSERT_TRUE(Until([&] { return !Orders(cu, '0', 0).empty(); })) << OrdersText();
    EXPECT_EQ(78010, Orders(cu, '0', 0).front().LimitPrice);
    // The first quote brings the band; the price the trader stepped to stays.
    front.StopQuotes(false);
    front.SetQuote(cu, 78450, 10, 78470, 10);
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Until([&] {
        TickLiveLines();
        return Quote(cu, q) && panel->m_upperLimit == q.UpperLimitPrice;
    })) << panel->m_upperLimit;
    for (int tick = 0; tick < 2; ++tick) {
        TickLiveLines();
        EXPECT_EQ("78010", panel->GetPriceText().ToStdString()) << "tick " << tick;
    }
    // A price the program put there (rb's quote) is replaced by the next contract's first quote.
    front.StopQuotes(true);
    ShowContract(kContract);
    ASSERT_TRUE(Until([&] { return panel->GetPriceText() != "78010"; }));
    const wxString placed = panel->GetPriceText();
    const std::string cu2 = "cu2510";
    ShowContract(cu2);
    ASSERT_TRUE(Until([&] { return OrderInsertPanel::SubscribedContract() == cu2; }));
    TickLiveLines();
    EXPECT_EQ(placed, panel->GetPriceText());
    // Whichever quote of cu2510 comes first (the front's own may precede the one set here), its
    // price replaces the one the program put there.
    front.StopQuotes(false);
    front.SetQuote(cu2, 78550, 10, 78570, 10);
    PlatformStru_DepthMarketData q2;
    EXPECT_TRUE(Until([&] {
        TickLiveLines();
        return panel->GetPriceText() != placed && Quote(cu2, q2) && panel->GetPrice() >= q2.LowerLimitPrice &&
               panel->GetPrice() <= q2.UpperLimitPrice;
    })) << panel->GetPriceText();
}

// The order entry over the front with options traded (the option mode's product classes).
class OrderEntryFrontOptions : public OrderEntryFront {
protected:
    void SetUp() override
    {
        PlatformCfg::Support_Options = true;
        OrderEntryFront::SetUp();
    }
    void TearDown() override
    {
        OrderEntryFront::TearDown();
        PlatformCfg::Support_Options = false;
    }
};

// An option's rates come as its trade cost and option commission, answered to the account-wide
// queries: the live line shows how many lots the funds buy at the premium.
TEST_F(OrderEntryFrontOptions, LiveInformationShowsAnOptionsOpenableVolumeFromItsTradeCost)
{
    const std::string option = "m2509-C-2900";
    PlatformStru_InstrumentInfo info;
    ASSERT_TRUE(PumpUntil([&] { return proxy->GetInstrumentInfo(option, info) == 0; }));
    ASSERT_EQ('2', info.ProductClass);
    proxy->NotifyInitQrySucc();
    CThostFtdcQryDepthMarketDataField ask{};
    std::strcpy(ask.InstrumentID, option.c_str());
    ASSERT_EQ(0, proxy->ReqQryDepthMarketData(ask, 0));
    PlatformStru_DepthMarketData q;
    // Until the trade cost has replaced what the futures rate answer gave the option.
    PlatformStru_InstrumentMarginRate cost;
    ASSERT_TRUE(PumpUntil([&] {
        return Quote(option, q) && proxy->GetMarginRate(option, cost) == 0 && !IsInvalidDouble(cost.FixedMargin) &&
               proxy->IsCommissionRateExist(option);
    })) << "quote " << Quote(option, q) << " commission " << proxy->IsCommissionRateExist(option);
    EXPECT_TRUE(IsInvalidDouble(cost.LongMarginRatioByMoney));
    ShowContract(option);
    long volume = 0;
    EXPECT_TRUE(Until([&] {
        TickLiveLines();
        const wxString line = panel->RealMsgPanel()->Line(1);
        const size_t digit = line.find_first_of("0123456789");
        if (digit == wxString::npos) return false;
        const size_t end = line.find_first_not_of("0123456789", digit);
        return line.Mid(digit, end == wxString::npos ? wxString::npos : end - digit).ToLong(&volume);
    }, 5000)) << panel->RealMsgPanel()->Line(0) << " | " << panel->RealMsgPanel()->Line(1);
    EXPECT_GT(volume, 0);
    top->Refresh();
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "OrderEntryFront_OptionOpenableVolume");
}

// In its market-price state the price field follows the opposite best price on every tick (ask
// for a buy, bid for a sell); back in the limit state a tick leaves a typed price alone.
TEST_F(OrderEntryFront, TheMarketPriceStateFollowsTheBookEveryTick)
{
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Quote(kContract, q));
    ShowContract(kContract);
    panel->SetDirection(true);
    panel->SetMarketPrice(true);
    ASSERT_TRUE(panel->IsMarketPrice());
    const double base = q.LastPrice;
    struct Step {
        bool buy;
        double bid, ask, expected;
    };
    const Step steps[] = {{true, base - 3, base + 4, base + 4},
                          {true, base - 6, base + 7, base + 7},
                          {false, base - 6, base + 7, base - 6},
                          {false, base - 2, base + 2, base - 2}};
    for (const Step& s : steps) {
        front.SetQuote(kContract, s.bid, 500, s.ask, 500);
        ASSERT_TRUE(Until([&] { return Quote(kContract, q) && q.AskPrice1 == s.ask && q.BidPrice1 == s.bid; }));
        panel->SetDirection(s.buy);
        TickLiveLines();
        EXPECT_EQ(s.expected, panel->GetPrice()) << (s.buy ? "buy" : "sell") << " bid " << s.bid << " ask " << s.ask;
        EXPECT_TRUE(panel->IsMarketPrice());
    }
    panel->SetMarketPrice(false);
    panel->SetPriceText(wxString::Format("%g", base));
    front.SetQuote(kContract, base - 8, 500, base + 8, 500);
    ASSERT_TRUE(Until([&] { return Quote(kContract, q) && q.AskPrice1 == base + 8; }));
    TickLiveLines();
    EXPECT_EQ(base, panel->GetPrice());
}
