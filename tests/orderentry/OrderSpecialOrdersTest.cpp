// The special order buttons of the order entry over a service from tables: conditional, stop,
// profit-and-loss, parked and batch orders, what each sends or keeps in the local order engine,
// their refusals and the batch window on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include "OrderPanelFixture.h"
#include "platform/win/Clock.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderBatchDailog.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderParkedSelectDlg.h"
#include "terminal/orderentry/OrderPositionPanel.h"

using namespace ordertest;

namespace {

class SpecialOrdersTest : public PanelFixture {
protected:
    COrderConditionPanel* Cond() { return panel->ConditionPanel(); }
    void Condition(int source, int op, const char* trigger, bool server)
    {
        Click(Cond(), ID_COND_LAST + source - 1);
        static_cast<wxComboBox*>(Cond()->FindWindow(ID_COND_OPERATOR))->SetSelection(op - 1);
        Field(Cond(), ID_COND_TRIGGER)->ChangeValue(trigger);
        static_cast<wxCheckBox*>(Cond()->FindWindow(ID_COND_RUN_IN_SERVER))->SetValue(server);
    }
};

} // namespace

TEST(ConditionRules, ContingentCharacterAndWhetherItHolds)
{
    const char expected[3][4] = {{'8', '6', '7', '5'}, {'H', 'E', 'F', 'D'}, {'C', 'A', 'B', '9'}};
    for (int source = 1; source <= 3; ++source)
        for (int op = 1; op <= 4; ++op) EXPECT_EQ(expected[source - 1][op - 1], ConditionCharacter(source, op));
    EXPECT_EQ(0, ConditionCharacter(0, 1));
    EXPECT_EQ(0, ConditionCharacter(1, 5));
    struct Case {
        int op;
        double reference, trigger;
        bool holds;
    } cases[] = {
        {1, 3500, 3500, true},  {2, 3500, 3500, true},  {3, 3500, 3500, false}, {4, 3500, 3500, false},
        {1, 3499, 3500, true},  {2, 3499, 3500, false}, {3, 3499, 3500, true},  {4, 3501, 3500, true},
        {1, 0, 3500, true},     {3, 0, 3500, true},     {2, 1.7976931348623157e308, 1, false}, {0, 3500, 3500, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.holds, ConditionHolds(c.op, c.reference, c.trigger)) << c.op << " " << c.reference;
}

TEST_F(SpecialOrdersTest, ConditionalOrdersLocalServerAndAlreadyHolding)
{
    panel->ChangeStyleAndMode(2, panel->GetInputStyle());
    Enter("rb2510", true, 0, "3490", 2);
    // Far from the market: kept on the terminal, active, and the condition page is told.
    Condition(1, 2, "3550", false);
    Press(ID_CMD_CONDITION);
    ASSERT_EQ(1u, engine.ConditionOrders().size());
    const LocalConditionOrder& local = engine.ConditionOrders().begin()->second;
    EXPECT_EQ(1, local.nStatus);
    EXPECT_EQ(1, local.nPriceType);
    EXPECT_EQ(2, local.nConditionType);
    EXPECT_EQ(3550, local.fConditionPrice);
    EXPECT_STREQ("rb2510", local.InstrumentID);
    EXPECT_STREQ("rb2510", local.orderSrc.InstrumentID);
    EXPECT_EQ(1, local.orderSrc.bIsBuy);
    EXPECT_EQ(2, local.orderSrc.nVolume);
    EXPECT_EQ(3490, local.orderSrc.fPrice);
    EXPECT_TRUE(svc.sent.empty());
    EXPECT_TRUE(questions.empty());  // confirmation off
    EXPECT_TRUE(wxtest::WaitFor([&] { return top->Count(wxEVT_CONDITION_ORDER_ADDED) == 1; }));

    // Held by the front: bid above the trigger gives 'D' with the trigger as stop price.
    Condition(2, 4, "3550", true);
    Press(ID_CMD_CONDITION);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('D', svc.sent[0].ContingentCondition);
    EXPECT_EQ(3550, svc.sent[0].StopPrice);
    EXPECT_EQ(1u, engine.ConditionOrders().size());

    // Already true (last 3500 <= 3500): the immediate send is offered; No keeps nothing.
    svc.sent.clear();
    Condition(1, 1, "3500", false);
    answers = {wxNO};
    Press(ID_CMD_CONDITION);
    EXPECT_EQ(1u, questions.size());
    EXPECT_TRUE(svc.sent.empty());
    EXPECT_EQ(1u, engine.ConditionOrders().size());
    // Yes sends the plain order at once.
    Press(ID_CMD_CONDITION);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].ContingentCondition);

    // With the confirmation on, a condition that does not hold is asked first; No keeps nothing.
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderConfirm.value = true;
    questions.clear();
    answers = {wxNO};
    Condition(1, 3, "3400", false);
    Press(ID_CMD_CONDITION);
    EXPECT_EQ(1u, questions.size());
    EXPECT_EQ(1u, engine.ConditionOrders().size());
}

TEST_F(SpecialOrdersTest, ConditionalOrderRefusals)
{
    panel->ChangeStyleAndMode(2, panel->GetInputStyle());
    // A contract without a quote: reference prices 0, so "<=" a positive trigger holds at once.
    svc.exchanges["m2509"] = "DCE";
    Enter("m2509", true, 0, "3000", 1);
    Condition(1, 1, "3000", false);
    answers = {wxNO};
    Press(ID_CMD_CONDITION);
    EXPECT_EQ(1u, questions.size());
    EXPECT_TRUE(engine.ConditionOrders().empty());

    // A DCE combination is refused before anything else.
    const std::string comb = "SP m2509&m2601";
    svc.exchanges[comb] = "DCE";
    svc.productClasses[comb] = '3';
    panel->SetInstrumentID(comb);
    Press(ID_CMD_CONDITION);
    EXPECT_TRUE(info.LastIs("CONDITION_REFUSE"));

    Enter("rb2510", true, 0, "3490", 1);
    static_cast<wxComboBox*>(Cond()->FindWindow(ID_COND_OPERATOR))->SetSelection(wxNOT_FOUND);
    Press(ID_CMD_CONDITION);
    EXPECT_TRUE(info.LastIs("SELECT_CONDI_OPERATOR"));
    Enter("rb2510", true, 0, "3490", 0);
    Press(ID_CMD_CONDITION);
    EXPECT_TRUE(info.LastIs("OIP_QTYBIGZERO"));
    EXPECT_TRUE(svc.sent.empty());
    EXPECT_TRUE(engine.ConditionOrders().empty());
}

TEST_F(SpecialOrdersTest, StopAndStopLimitOrders)
{
    panel->ChangeStyleAndMode(4, panel->GetInputStyle());
    COrderStopPanel* stop = panel->StopPanel();
    Enter("m2509", false, 0, "3000", 2);
    Field(stop, ID_STOP_TRIGGER)->ChangeValue("2990");
    Press(ID_CMD_STOP);
    auto form = [](const PlatformStru_InputOrder& o) {
        return std::string{o.OrderPriceType, o.TimeCondition, o.ContingentCondition} + " " +
               std::to_string((int)o.LimitPrice) + " " + std::to_string((int)o.StopPrice);
    };
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ("112 0 2990", form(svc.sent[0]));

    stop->SetStopType(2);
    Field(stop, ID_STOP_PRICE)->ChangeValue("2985");
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderConfirm.value = true;
    Press(ID_CMD_STOP);
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ("232 2985 2990", form(svc.sent[1]));
    // The market warning heads the question of a stop-limit order as well.
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ(0u, questions[0].find(std::string(WxTxt("MARKETTYPE_CONFIRM_MESSAGE").utf8_str())));

    // The risk prompts judge the input panel's price, not the stop panel's.
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderConfirm.value = false;
    svc.quotes["m2509"] = Quote("m2509", 3000, 3100, 2900);
    panel->SetInstrumentID("m2509");
    panel->SetPriceText("3200");
    questions.clear();
    answers = {wxNO};
    Press(ID_CMD_STOP);
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ(std::string(WxTxt("OIP_OVERLIMITPRICE_UL").utf8_str()), questions[0]);
    EXPECT_EQ(2u, svc.sent.size());
}

TEST_F(SpecialOrdersTest, ProfitAndLossOrders)
{
    panel->ChangeStyleAndMode(3, panel->GetInputStyle());
    // Close chosen before attaching still goes out as an opening order.
    Enter("rb2510", true, 2, "3500", 1);
    wxCheckBox* check = AttachStopPL(panel);
    COrderPositionPanel* pos = panel->PositionPanel();
    struct Case {
        bool loss, profit;
        double lossOffset, profitOffset, reverse;
        const char* key;  // order message, or the tick box text
        bool box;
    } refusals[] = {
        {false, false, 5, 5, 0, "OIP_SOPPO", false},
        {true, false, 0, 5, 0, "OIP_STEOPPRCBIGZERO", false},
        {false, true, 5, 0, 0, "OIP_PRCDELTABIGZERO", false},
        {true, true, 5, 5, 0.5, "CHECKSUM_PRICE_CLOSEREVERSE", true},  // even in close mode 1
    };
    for (const Case& c : refusals) {
        pos->SetStopLoss(c.loss, c.lossOffset);
        pos->SetTakeProfit(c.profit, c.profitOffset);
        pos->m_priceTick = 0.01;  // shows the reverse offset as typed
        pos->SetReverseOffset(c.reverse);
        pos->m_priceTick = 1;
        questions.clear();
        info.messages.clear();
        Press(ID_CMD_PROFIT);
        if (c.box) {
            ASSERT_EQ(1u, questions.size()) << c.key;
            EXPECT_EQ(std::string(WxTxt(c.key).utf8_str()), questions[0]);
        } else {
            EXPECT_TRUE(info.LastIs(c.key)) << c.key;
        }
        EXPECT_TRUE(svc.sent.empty()) << c.key;
    }

    // A refused send keeps the mode and the inputs.
    pos->SetStopLoss(true, 5);
    pos->SetTakeProfit(true, 10);
    pos->SetReverseOffset(0);
    svc.answers = {-1};
    Press(ID_CMD_PROFIT);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_TRUE(engine.PLOrders().empty());
    EXPECT_TRUE(check->GetValue());
    double loss = 0;
    EXPECT_TRUE(pos->GetStopLoss(loss));

    // Accepted: sent as an opening order although close is chosen, then kept with its request id.
    svc.sent.clear();
    svc.answers.clear();
    SetOrderSender([this](PlatformStru_InputOrder& o) {
        o.RequestID = 77;
        svc.sent.push_back(o);
        return 0;
    });
    Press(ID_CMD_PROFIT);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('0', svc.sent[0].CombOffsetFlag[0]);
    ASSERT_EQ(1u, engine.PLOrders().size());
    const LocalPLOrder& pl = engine.PLOrders().begin()->second;
    EXPECT_EQ(77, pl.ref.RequestID);
    EXPECT_EQ(1, pl.nStatus);
    EXPECT_EQ(5, pl.plparam.fStopLoseOffset);
    EXPECT_EQ(10, pl.plparam.fStopGainOffset);
    EXPECT_EQ(0, pl.orderSrc.nOffsetKind);  // attaching set the choice to open
    EXPECT_TRUE(wxtest::WaitFor([&] { return top->Count(wxEVT_PL_ORDER_ADDED) == 1 && !check->GetValue(); }));
    EXPECT_EQ(1, top->Count(wxEVT_CONDITION_ORDER_ADDED));
    EXPECT_TRUE(panel->CommandPanel()->FindWindow(ID_CMD_SEND)->IsShown());
    SetOrderSender(nullptr);
}

TEST_F(SpecialOrdersTest, ParkedOrdersByMode)
{
    int mode = 0;
    SetParkedModeHook([&](bool) { return mode; });
    Enter("rb2510", true, 0, "3490", 2);
    struct Case {
        int mode;
        int kept, autoSend, serverSent;
    } cases[] = {{0, 1, 0, 0}, {1, 2, 1, 0}, {2, 2, -1, 1}, {-2, 2, -1, 1}};
    for (const Case& c : cases) {
        mode = c.mode;
        Press(ID_CMD_PARKED);
        EXPECT_EQ((size_t)c.kept, engine.ParkedOrders().size()) << c.mode;
        if (c.autoSend >= 0) {
            const LocalParkedOrder& p = engine.ParkedOrders().rbegin()->second;
            EXPECT_EQ(c.autoSend, p.bAutoSend);
            EXPECT_EQ(1, p.nStatus);
            EXPECT_STREQ("SHFE", p.ExchangeID);
            EXPECT_EQ(3490, p.req.LimitPrice);
        }
        EXPECT_EQ((size_t)c.serverSent, svc.parkedSent.size()) << c.mode;
    }
    EXPECT_TRUE(svc.sent.empty());
    EXPECT_TRUE(wxtest::WaitFor([&] { return top->Count(wxEVT_PARKED_ORDER_ADDED) == 2; }));

    // A hidden parked button stops the handler.
    mode = 0;
    panel->CommandPanel()->FindWindow(ID_CMD_PARKED)->Hide();
    Press(ID_CMD_PARKED);
    EXPECT_EQ(2u, engine.ParkedOrders().size());
    SetParkedModeHook(nullptr);
}

TEST_F(SpecialOrdersTest, ParkedModeDialog)
{
    for (bool message : {false, true}) {
        COrderParkedSelectDlg dlg(nullptr, message);
        const int firstY = dlg.FindWindow(ID_PARKED_LOCAL_HANDY)->GetPosition().y;
        const int moved = message ? dlg.FindWindow(ID_PARKED_MESSAGE)->GetSize().y + 11 : 0;
        // 260 by 154 without the message, caption included; the message moves all down.
        EXPECT_EQ(7 + moved, firstY);
        EXPECT_EQ(wxSize(260, 154 + moved), dlg.GetSize());
        if (message) {
            dlg.Show();
            wxtest::Settle(&dlg);
            wxtest::SaveScreenshot(&dlg, "ParkedModeDialog_Market");
        }
        EXPECT_EQ(message, dlg.FindWindow(ID_PARKED_MESSAGE)->IsShown());
        // The service here does not enable type 13: no server choice.
        EXPECT_FALSE(dlg.FindWindow(ID_PARKED_SERVER)->IsShown());
        EXPECT_EQ(0, dlg.GetParkedMode());
        static_cast<wxRadioButton*>(dlg.FindWindow(ID_PARKED_LOCAL_AUTO))->SetValue(true);
        EXPECT_EQ(1, dlg.GetParkedMode());
        const std::string log = Utf8(dlg.GetUserInputText());
        EXPECT_EQ(0u, log.find("预埋单数据：\n模式=["));
        EXPECT_EQ(1u, std::count(log.begin(), log.end(), '['));
    }
    // The order's fields head the dialog, the choices and the market warning below them, all
    // of the line in view.
    const wxString fields = wxString::FromUTF8("合约：rb2510 买卖：买入 开平：开仓 数量：3 价格：3200");
    for (bool message : {false, true}) {
        COrderParkedSelectDlg dlg(nullptr, message, fields);
        wxWindow* line = dlg.FindWindow(ID_PARKED_ORDER);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(fields, line->GetLabel());
        EXPECT_EQ(wxPoint(15, 7), line->GetPosition());
        const int below = 7 + line->GetSize().y + 11;
        EXPECT_EQ(below, dlg.FindWindow(ID_PARKED_MESSAGE)->GetPosition().y);
        const int firstY = dlg.FindWindow(ID_PARKED_LOCAL_HANDY)->GetPosition().y;
        EXPECT_EQ(message ? below + dlg.FindWindow(ID_PARKED_MESSAGE)->GetSize().y + 11 : below, firstY);
        EXPECT_GE(dlg.GetClientSize().x, line->GetRect().GetRight() + 15);
    }
    // y and n answer, as does the close box.
    for (int key : {'y', 'N'}) {
        COrderParkedSelectDlg dlg(nullptr, false);
        dlg.CallAfter([&dlg, key] {
            wxCommandEvent e(wxEVT_MENU, key == 'y' ? ID_PARKED_YES : ID_PARKED_NO);
            dlg.GetEventHandler()->ProcessEvent(e);
        });
        EXPECT_EQ(key == 'y' ? wxID_YES : wxID_NO, dlg.ShowModal());
    }
    COrderParkedSelectDlg closed(nullptr, false);
    closed.CallAfter([&closed] { closed.Close(); });
    EXPECT_EQ(wxID_NO, closed.ShowModal());
}

TEST_F(SpecialOrdersTest, BatchesOnTheManualClock)
{
    qm::ManualClock clock;
    clock.Advance(5000);
    qm::SetClock(&clock);
    panel->ChangeStyleAndMode(1, panel->GetInputStyle());
    Enter("rb2510", true, 0, "3490", 10);
    COrderBatchPanel* batch = panel->BatchPanel();
    batch->SetVolumeEach(3);
    batch->SetInterval(1);
    Press(ID_CMD_BATCH);
    COrderBatchDailog* dlg = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<COrderBatchDailog*>(w)) dlg = d;
    ASSERT_NE(nullptr, dlg);
    auto step = [&](int ms) {
        for (int t = 0; t < ms; t += 100) {
            clock.Advance(100);
            dlg->Step();
        }
    };
    // The first batch on the first step, then one a second: 3, 3, 3, 1.
    dlg->Step();
    ASSERT_EQ(1u, svc.sent.size());
    step(900);
    EXPECT_EQ(1u, svc.sent.size());
    step(100);
    EXPECT_EQ(2u, svc.sent.size());
    // Pausing freezes the countdown; continuing resumes it.
    wxCommandEvent pause(wxEVT_BUTTON, ID_BATCH_DLG_PAUSE);
    dlg->GetEventHandler()->ProcessEvent(pause);
    EXPECT_EQ(WxTxt("OIP_CONTINUE"), dlg->FindWindow(ID_BATCH_DLG_PAUSE)->GetLabel());
    const wxString frozen = dlg->FindWindow(ID_BATCH_DLG_REMAIN)->GetLabel();
    step(3000);
    EXPECT_EQ(2u, svc.sent.size());
    EXPECT_EQ(frozen, dlg->FindWindow(ID_BATCH_DLG_REMAIN)->GetLabel());
    dlg->GetEventHandler()->ProcessEvent(pause);
    // The frozen second runs out at the next change of second.
    step(100);
    EXPECT_EQ(3u, svc.sent.size());
    step(800);
    EXPECT_EQ(3u, svc.sent.size());
    step(100);
    ASSERT_EQ(4u, svc.sent.size());
    const int volumes[] = {3, 3, 3, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(volumes[i], svc.sent[i].VolumeTotalOriginal) << i;
    auto* list = static_cast<wxListBox*>(dlg->FindWindow(ID_BATCH_DLG_LIST));
    ASSERT_EQ(5u, list->GetCount());
    EXPECT_EQ(WxTxt("BATCH_ALL_SEND_FINISH"), list->GetString(4));
    EXPECT_FALSE(dlg->FindWindow(ID_BATCH_DLG_PAUSE)->IsEnabled());
    ASSERT_EQ(4u, engine.BatchOrders().size());
    int sequence = 1;
    for (const auto& entry : engine.BatchOrders()) {
        EXPECT_EQ(sequence++, entry.second.nSequence);
        EXPECT_EQ(dlg->m_nBatchNo, entry.second.nBatchNum);
    }
    EXPECT_TRUE(wxtest::WaitFor([&] { return top->Count(wxEVT_BATCH_ORDER_ADDED) == 4; }));
    EXPECT_EQ(engine.BatchOrders().rbegin()->first, top->notices.back().second);
    qm::SetClock(nullptr);
}

TEST_F(SpecialOrdersTest, BatchCountsPricesAndRefusals)
{
    struct Case {
        int total, each, batches, last;
    } cases[] = {{10, 3, 4, 1}, {9, 3, 3, 3}, {2, 5, 1, 2}};
    int previousNumber = 0;
    for (const Case& c : cases) {
        auto* dlg = new COrderBatchDailog(top, "batch", wxSize(310, 250), "dialog");
        if (previousNumber) { EXPECT_EQ(previousNumber + 1, dlg->m_nBatchNo); }
        previousNumber = dlg->m_nBatchNo;
        std::strcpy(dlg->m_InputOrder.InstrumentID, "rb2510");
        dlg->m_InputOrder.VolumeTotalOriginal = c.total;
        dlg->m_nQtyEach = c.each;
        dlg->Show(true);
        EXPECT_EQ(c.batches, dlg->m_nBatchCount);
        EXPECT_EQ(c.last, dlg->m_nLastQty);
        dlg->Destroy();
    }

    // Source 2 takes the ask for a buy as a day limit; a refused batch counts as sent only.
    qm::ManualClock clock;
    qm::SetClock(&clock);
    PlatformStru_DepthMarketData q = Quote("rb2510", 3500, 3600, 3400);
    q.AskPrice1 = 3502;
    q.BidPrice1 = 3498;
    svc.quotes["rb2510"] = q;
    auto* dlg = new COrderBatchDailog(top, "batch", wxSize(310, 250), "dialog");
    std::strcpy(dlg->m_InputOrder.InstrumentID, "rb2510");
    dlg->m_InputOrder.Direction = '0';
    dlg->m_InputOrder.OrderPriceType = '1';
    dlg->m_InputOrder.VolumeTotalOriginal = 2;
    dlg->m_nPriceType = 2;
    dlg->m_nQtyEach = 1;
    dlg->m_nIntervalSec = 1;
    dlg->m_pLocalOrderService = &engine;
    svc.answers = {-1};
    dlg->Show(true);
    dlg->Step();
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ(3502, svc.sent[0].LimitPrice);
    EXPECT_EQ('2', svc.sent[0].OrderPriceType);
    EXPECT_EQ('3', svc.sent[0].TimeCondition);
    EXPECT_EQ(1, dlg->m_nSentCount);
    EXPECT_EQ(0, dlg->m_nOkCount);
    EXPECT_EQ(2, engine.BatchOrders().rbegin()->second.nSendState);
    auto* list = static_cast<wxListBox*>(dlg->FindWindow(ID_BATCH_DLG_LIST));
    EXPECT_NE(wxNOT_FOUND, list->GetString(0).Find(qm::GbkToWx(CFieldValueTool::ErrorCode2String(-1))));
    // No usable ask: the batch waits and is tried again each second.
    q.AskPrice1 = 1.7976931348623157e308;
    svc.quotes["rb2510"] = q;
    for (int i = 0; i < 30; ++i) {
        clock.Advance(100);
        dlg->Step();
    }
    EXPECT_EQ(1u, svc.sent.size());
    EXPECT_EQ(WxTxt("BATCH_ORDER_INVALIDPRICE"), list->GetString(1));
    q.AskPrice1 = 3503;
    svc.quotes["rb2510"] = q;
    clock.Advance(1000);
    dlg->Step();
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ(3503, svc.sent[1].LimitPrice);
    dlg->Destroy();
    qm::SetClock(nullptr);
}

// The countdown steps at each change of the clock's second: with two seconds between batches the
// next batch goes at the second change after the last one, 1.1 to 2 seconds later by where in its
// second the last one went ("每2秒下1手" sends its second order after 1.4 s when the first went at
// .6 of a second).
TEST_F(SpecialOrdersTest, BatchIntervalCountsChangesOfTheSecond)
{
    struct Case {
        int64_t first, gap;
    } cases[] = {{5000, 2000}, {5300, 1700}, {5600, 1400}, {5900, 1100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        qm::ManualClock clock(c.first);
        qm::ScopedClock scoped(clock);
        svc.sent.clear();
        auto* dlg = new COrderBatchDailog(top, "batch", wxSize(310, 250), "dialog");
        std::strcpy(dlg->m_InputOrder.InstrumentID, "rb2510");
        dlg->m_InputOrder.VolumeTotalOriginal = 2;
        dlg->m_nQtyEach = 1;
        dlg->m_nIntervalSec = 2;
        dlg->Show(true);
        dlg->Step();
        ASSERT_EQ(1u, svc.sent.size());
        int64_t waited = 0;
        while (svc.sent.size() < 2 && waited < 5000) {
            clock.Advance(100);
            waited += 100;
            dlg->Step();
        }
        EXPECT_EQ(c.gap, waited);
        dlg->Destroy();
    }
}

TEST_F(SpecialOrdersTest, BatchRefusals)
{
    panel->ChangeStyleAndMode(1, panel->GetInputStyle());
    Enter("rb2510", true, 0, "3490", 10);
    COrderBatchPanel* batch = panel->BatchPanel();
    batch->SetVolumeEach(0);
    batch->SetInterval(1);
    Press(ID_CMD_BATCH);
    EXPECT_TRUE(info.LastIs("BATCH_QTY_BIG_ZERO"));
    batch->SetVolumeEach(3);
    batch->SetInterval(0);
    Press(ID_CMD_BATCH);
    EXPECT_TRUE(info.LastIs("BATCH_TIME_BIG_ZERO"));
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(nullptr, dynamic_cast<COrderBatchDailog*>(w));
}

TEST_F(SpecialOrdersTest, MarketOrdersWithoutALimitPriceAreRefused)
{
    // m2509 has no quote: a market order would become a limit at price 0.
    SetParkedModeHook([](bool) { return 0; });
    Enter("m2509", true, 0, WxTxt("OLS_MARKET"), 2);
    Press(ID_CMD_PARKED);
    EXPECT_TRUE(info.LastIs("OIP_NO_LIMIT_PRICE"));
    EXPECT_TRUE(engine.ParkedOrders().empty());
    panel->ChangeStyleAndMode(1, panel->GetInputStyle());
    Enter("m2509", true, 0, WxTxt("OLS_MARKET"), 2);
    panel->BatchPanel()->SetVolumeEach(1);
    panel->BatchPanel()->SetInterval(1);
    info.messages.clear();
    Press(ID_CMD_BATCH);
    EXPECT_TRUE(info.LastIs("OIP_NO_LIMIT_PRICE"));
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(nullptr, dynamic_cast<COrderBatchDailog*>(w));
    // With a quote the parked market order takes its side's limit price.
    svc.quotes["m2509"] = Quote("m2509", 3000, 3100, 2900);
    panel->ChangeStyleAndMode(0, panel->GetInputStyle());
    Enter("m2509", true, 0, WxTxt("OLS_MARKET"), 2);
    Press(ID_CMD_PARKED);
    ASSERT_EQ(1u, engine.ParkedOrders().size());
    EXPECT_EQ(3100, engine.ParkedOrders().begin()->second.req.LimitPrice);
    SetParkedModeHook(nullptr);
}

namespace {

// The rows the list shows, read where it draws them: those that take at least three quarters of
// the lines of the tallest row shown (the toolkit's row at a line is a line or two off at the
// rows' edges).
std::vector<int> ShownRows(const wxListBox* list)
{
    std::map<int, int> lines;
    const wxSize size = list->GetClientSize();
    for (int y = 0; y < size.y; ++y)
        if (const int row = list->HitTest(size.x / 2, y); row != wxNOT_FOUND) ++lines[row];
    int tallest = 0;
    for (const auto& l : lines) tallest = std::max(tallest, l.second);
    std::vector<int> whole;
    for (const auto& l : lines)
        if (4 * l.second >= 3 * tallest) whole.push_back(l.first);
    return whole;
}

std::string Listed(const std::vector<int>& rows)
{
    std::string text;
    for (int r : rows) text += std::to_string(r) + " ";
    return text;
}

} // namespace

// The batch window's list shows its first rows when it opens and the row of each batch as it
// goes, also when the first batch goes before the window is laid out (a program behind on a
// loaded machine): three batches of one, four rows of which two show.
TEST_F(SpecialOrdersTest, BatchListShowsTheRowOfEachBatch)
{
    struct Case {
        const char* name;
        bool firstBeforeLayout;
    } cases[] = {{"first batch before the layout", true}, {"first batch once laid out", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qm::ManualClock clock(5000);
        qm::ScopedClock scoped(clock);
        auto* dlg = new COrderBatchDailog(top, "batch", wxSize(310, 250), "dialog");
        std::strcpy(dlg->m_InputOrder.InstrumentID, "rb2510");
        dlg->m_InputOrder.VolumeTotalOriginal = 3;
        dlg->m_nQtyEach = 1;
        dlg->m_nIntervalSec = 1;
        dlg->Show(true);
        auto* list = static_cast<wxListBox*>(dlg->FindWindow(ID_BATCH_DLG_LIST));
        ASSERT_NE(nullptr, list);
        // The list scrolls smoothly: the rows it comes to show are waited for.
        const auto shows = [&](std::vector<int> rows) {
            return wxtest::WaitFor([&] {
                const std::vector<int> shown = ShownRows(list);
                for (int r : rows)
                    if (std::find(shown.begin(), shown.end(), r) == shown.end()) return false;
                return true;
            }, 2000);
        };
        if (!c.firstBeforeLayout) {
            EXPECT_TRUE(wxtest::WaitFor([&] { return !ShownRows(list).empty(); }));
            // The window's timer may have sent the first batch meanwhile.
            if (dlg->m_nSentCount == 0) {
                EXPECT_EQ(std::vector<int>({0, 1}), ShownRows(list)) << "on open";
            }
        }
        if (dlg->m_nSentCount == 0) dlg->Step();
        ASSERT_EQ(4u, list->GetCount());
        ASSERT_EQ(1, dlg->m_nSentCount);
        EXPECT_TRUE(shows({0})) << "the first batch's row is out of sight: " << Listed(ShownRows(list));
        clock.Advance(1000);
        dlg->Step();
        ASSERT_EQ(2, dlg->m_nSentCount);
        EXPECT_TRUE(shows({1})) << Listed(ShownRows(list));
        // The last batch goes and the final row is written below it.
        clock.Advance(1000);
        dlg->Step();
        ASSERT_EQ(3, dlg->m_nSentCount);
        EXPECT_TRUE(shows({2, 3})) << Listed(ShownRows(list));
        EXPECT_EQ(3, list->GetSelection());
        dlg->Destroy();
        wxtest::Settle(top);
    }
}
