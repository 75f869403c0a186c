// The condition, stop, batch and FAK/FOK inputs of the order entry view: tick stepping with the band,
// the getters, the keys and the log texts, in the module panel over a service from tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "OrderPanelFixture.h"
#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderFAKFOKPanel.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/orderentry/OrderRealMsgPanel.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/config/PanelCfgMgrs.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

using namespace ordertest;

namespace {

// A field's text stepped once with the tick and band.
struct StepCase {
    const char* text;
    double tick, upper, lower;
    bool up;
    const char* expected;
};

class AuxPanelsTest : public PanelFixture {};

} // namespace

TEST_F(AuxPanelsTest, ConditionTriggerStepsOntoTheTickWithinTheBand)
{
    COrderConditionPanel* cond = panel->ConditionPanel();
    ASSERT_NE(nullptr, cond);
    const StepCase cases[] = {
        {"3500", 2, 0, 0, true, "3502"},     {"3500", 2, 0, 0, false, "3498"}, {"3501", 2, 0, 0, true, "3502"},
        {"3501", 2, 0, 0, false, "3500"},    {"-3", 2, 0, 0, true, "-2"},      {"-3", 2, 0, 0, false, "-4"},
        {"3501", 0, 0, 0, true, "3501"},     {"3600", 1, 3600, 3400, true, "3600"},
        {"3400", 1, 3600, 3400, false, "3400"}, {"0", 1, 3600, 0, false, "0"}, {"abc", 0.2, 0, 0, true, "0.2"},
        {"3500.1", 0.2, 0, 0, true, "3500.2"},  {"3500.3", 0.2, 0, 0, false, "3500.2"},
    };
    for (const StepCase& c : cases) {
        cond->m_priceTick = c.tick;
        cond->m_upperLimit = c.upper;
        cond->m_lowerLimit = c.lower;
        Field(cond, ID_COND_TRIGGER)->ChangeValue(c.text);
        cond->StepTrigger(c.up);
        EXPECT_EQ(c.expected, Field(cond, ID_COND_TRIGGER)->GetValue()) << c.text << " tick " << c.tick << " up " << c.up;
    }
    // The arrows of the spin and the left/right keys step as well; up and down are passed on.
    cond->m_priceTick = 1;
    cond->m_upperLimit = cond->m_lowerLimit = 0;
    Field(cond, ID_COND_TRIGGER)->ChangeValue("3500");
    wxSpinEvent up(wxEVT_SPIN_UP, ID_COND_TRIGGER_SPIN);
    cond->FindWindow(ID_COND_TRIGGER_SPIN)->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ("3501", Field(cond, ID_COND_TRIGGER)->GetValue());
    struct Key {
        int id, code;
        const char* expected;
        bool skipped;
    } keys[] = {{ID_COND_TRIGGER, WXK_RIGHT, "3502", false}, {ID_COND_TRIGGER, 37, "3501", false},
                {ID_COND_TRIGGER, WXK_UP, "3501", true},     {ID_COND_TRIGGER, WXK_DOWN, "3501", true},
                {ID_OIP_PRICE, WXK_LEFT, "3501", true}};
    for (const Key& k : keys) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = k.code;
        key.SetId(k.id);
        cond->ProcessKeyDown(key);
        EXPECT_EQ(k.skipped, key.GetSkipped()) << k.code;
        EXPECT_EQ(k.expected, Field(cond, ID_COND_TRIGGER)->GetValue()) << k.code;
    }
}

TEST_F(AuxPanelsTest, ConditionGettersRunInServerAndLogText)
{
    COrderConditionPanel* cond = panel->ConditionPanel();
    EXPECT_EQ(1, cond->GetPriceSource());
    EXPECT_EQ(1, cond->GetCompareOp());
    Click(cond, ID_COND_ASK);
    EXPECT_EQ(3, cond->GetPriceSource());
    auto* op = static_cast<wxComboBox*>(cond->FindWindow(ID_COND_OPERATOR));
    op->SetSelection(3);
    EXPECT_EQ(4, cond->GetCompareOp());
    cond->ReloadText();  // the texts change in place, the choice stays
    EXPECT_EQ(4, cond->GetCompareOp());
    EXPECT_EQ(">", op->GetValue());
    op->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(0, cond->GetCompareOp());
    op->SetSelection(1);
    cond->ReloadText();
    EXPECT_EQ(">=", op->GetValue());  // the shown text, not only the selection
    panel->ChangeStyleAndMode(2, panel->GetInputStyle());
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "OrderEntry_ConditionPanel");

    cond->m_priceTick = 0.2;
    cond->SetTriggerPrice(3501.4);
    EXPECT_EQ("3501.4", Field(cond, ID_COND_TRIGGER)->GetValue());
    EXPECT_DOUBLE_EQ(3501.4, cond->GetTriggerPrice());
    Field(cond, ID_COND_TRIGGER)->ChangeValue("x");
    EXPECT_EQ(0, cond->GetTriggerPrice());
    Field(cond, ID_COND_TRIGGER)->ChangeValue("3501.4");

    // The service here does not enable type 13: the box is hidden and answers its own state.
    auto* server = static_cast<wxCheckBox*>(cond->FindWindow(ID_COND_RUN_IN_SERVER));
    EXPECT_FALSE(server->IsShown());
    EXPECT_FALSE(cond->IsRunInServer());
    server->SetValue(true);
    EXPECT_TRUE(cond->IsRunInServer());
    const std::string log = Utf8(cond->GetUserInputText());
    EXPECT_EQ("条件单数据：指令类型=[卖一价],\t 条件类型=[>=],\t 触发价格=[3501.4],\t 是否在服务器上运行=[是],\t \n", log);

    svc.enabledTypes.insert(13);
    COrderConditionPanel shown(panel, "panel");
    EXPECT_TRUE(shown.FindWindow(ID_COND_RUN_IN_SERVER)->IsShown());
}

TEST_F(AuxPanelsTest, StopPanelTypesTriggerAndLogText)
{
    COrderStopPanel* stop = panel->StopPanel();
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ(1, stop->GetStopType());
    EXPECT_FALSE(stop->FindWindow(ID_STOP_PRICE)->IsShown());
    Click(stop, ID_STOP_STOP_LIMIT);
    EXPECT_EQ(2, stop->GetStopType());
    for (int id : {ID_STOP_PRICE, ID_STOP_PRICE_SPIN, ID_STOP_PRICE_LABEL}) EXPECT_TRUE(stop->FindWindow(id)->IsShown()) << id;
    Field(stop, ID_STOP_PRICE)->ChangeValue("3510");
    Field(stop, ID_STOP_TRIGGER)->ChangeValue("3505");
    EXPECT_EQ(3510, stop->GetPrice());
    EXPECT_EQ(3505, stop->GetTriggerPrice());
    EXPECT_EQ("停止单数据：\n下单类型=[止损限价],\t 触发价格=[3505],\t 价格=[3510],\t \n", Utf8(stop->GetUserInputText()));
    Click(stop, ID_STOP_STOP);
    EXPECT_FALSE(stop->FindWindow(ID_STOP_PRICE)->IsShown());
    EXPECT_EQ("停止单数据：\n下单类型=[止损],\t 触发价格=[3505],\t \n", Utf8(stop->GetUserInputText()));

    // The trigger moves one tick from where it is, never below 0 and not clamped; the limit
    // price steps onto the grid within the band.
    stop->m_priceTick = 1;
    stop->m_upperLimit = 3600;
    stop->m_lowerLimit = 3400;
    Field(stop, ID_STOP_TRIGGER)->ChangeValue("0.5");
    stop->StepTrigger(false);
    EXPECT_EQ("0.5", Field(stop, ID_STOP_TRIGGER)->GetValue());
    stop->StepTrigger(true);
    EXPECT_EQ("2", Field(stop, ID_STOP_TRIGGER)->GetValue());  // 1.5 shown by the tick of 1
    Field(stop, ID_STOP_TRIGGER)->ChangeValue("3600");
    stop->StepTrigger(true);
    EXPECT_EQ("3601", Field(stop, ID_STOP_TRIGGER)->GetValue());
    Field(stop, ID_STOP_PRICE)->ChangeValue("3600");
    stop->StepPrice(true);
    EXPECT_EQ("3600", Field(stop, ID_STOP_PRICE)->GetValue());
}

TEST_F(AuxPanelsTest, BatchPanelSourcesRangesAndFocus)
{
    COrderBatchPanel* batch = panel->BatchPanel();
    ASSERT_NE(nullptr, batch);
    wxWindow* price = panel->InputPanel()->FindWindow(ID_OIP_PRICE);
    EXPECT_EQ(0, batch->GetPriceSource());
    Click(batch, ID_BATCH_LAST_PRICE);
    EXPECT_EQ(1, batch->GetPriceSource());
    EXPECT_FALSE(price->IsEnabled());
    Click(batch, ID_BATCH_INPUT_PRICE);
    EXPECT_TRUE(price->IsEnabled());
    Click(batch, ID_BATCH_BS_PRICE);
    EXPECT_EQ(2, batch->GetPriceSource());
    // Mode 1 keeps the price field off while the batch does not take the typed price.
    panel->ChangeStyleAndMode(1, panel->GetInputStyle());
    EXPECT_TRUE(batch->IsShown());
    EXPECT_FALSE(price->IsEnabled());
    panel->ChangeStyleAndMode(0, panel->GetInputStyle());
    EXPECT_TRUE(price->IsEnabled());
    EXPECT_FALSE(batch->IsShown());

    // Fields stop at 0 and 100; text that is no number reads 0.
    batch->SetVolumeEach(250);
    EXPECT_EQ(100, batch->GetVolumeEach());
    Field(batch, ID_BATCH_INTERVAL)->ChangeValue("7");
    EXPECT_EQ(7, batch->GetInterval());
    Field(batch, ID_BATCH_INTERVAL)->ChangeValue("-3");
    EXPECT_EQ(0, batch->GetInterval());
    batch->SetInterval(2);
    Click(batch, ID_BATCH_INPUT_PRICE);
    EXPECT_EQ("批量单数据：指令类型=[输入价],\t 每批数量=[100],\t 间隔秒数=[2],\t \n", Utf8(batch->GetUserInputText()));

    // Up and down walk 31400, 31403, 31404 and stop at the ends.
    panel->ChangeStyleAndMode(1, panel->GetInputStyle());
    wxtest::Settle(top);
    auto press = [&](int code) {
        KeyCarrierEvent e(wxEVT_KEY_CARRIER, 0, wxKeyEvent(wxEVT_KEY_DOWN));
        e.Copy()->m_keyCode = code;
        batch->GetEventHandler()->ProcessEvent(e);
        return wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1;
    };
    batch->FindWindow(ID_BATCH_VOLUME_EACH)->SetFocus();
    wxtest::Settle(top);
    if (wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == ID_BATCH_VOLUME_EACH) {
        EXPECT_EQ(ID_BATCH_INTERVAL, press(WXK_DOWN));
        EXPECT_EQ(ID_BATCH_INTERVAL, press(WXK_DOWN));
        EXPECT_EQ(ID_BATCH_VOLUME_EACH, press(WXK_UP));
        EXPECT_EQ(ID_BATCH_INPUT_PRICE, press(WXK_UP));
        EXPECT_EQ(ID_BATCH_INPUT_PRICE, press(WXK_UP));
    } else {
        ADD_FAILURE() << "the batch field took no focus";
    }
}

// Up and down walk FAK, FOK and the minimum volume and stop at the ends.
TEST_F(AuxPanelsTest, FakFokPanelWalksItsFocusList)
{
    COrderFAKFOKPanel* fak = panel->FakFokPanel();
    ASSERT_NE(nullptr, fak);
    panel->ChangeStyleAndMode(5, panel->GetInputStyle());
    wxtest::Settle(top);
    auto focused = [] { return wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1; };
    struct Case {
        int from, key, to;
    };
    const Case cases[] = {
        {ID_FAK_RADIO, WXK_DOWN, ID_FOK_RADIO},      {ID_FOK_RADIO, WXK_DOWN, ID_FAK_MIN_VOLUME},
        {ID_FAK_MIN_VOLUME, WXK_DOWN, ID_FAK_MIN_VOLUME}, {ID_FAK_MIN_VOLUME, WXK_UP, ID_FOK_RADIO},
        {ID_FOK_RADIO, WXK_UP, ID_FAK_RADIO},        {ID_FAK_RADIO, WXK_UP, ID_FAK_RADIO},
    };
    for (const Case& c : cases) {
        fak->FindWindow(c.from)->SetFocus();
        ASSERT_TRUE(wxtest::WaitFor([&] { return focused() == c.from; }, 3000)) << c.from;
        KeyCarrierEvent e(wxEVT_KEY_CARRIER, 0, wxKeyEvent(wxEVT_KEY_DOWN));
        e.Copy()->m_keyCode = c.key;
        fak->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(wxtest::WaitFor([&] { return focused() == c.to; }, 3000))
            << c.from << " " << c.key << " gave " << focused();
    }
}

TEST_F(AuxPanelsTest, ContractChangeGivesTheTickAndBandToTheAuxPanels)
{
    panel->SetInstrumentID("rb2510");
    wxtest::Settle(top);
    PlatformStru_InstrumentInfo info;
    svc.GetInstrumentInfo("rb2510", info);
    EXPECT_EQ(info.PriceTick, panel->ConditionPanel()->m_priceTick);
    EXPECT_EQ(info.PriceTick, panel->StopPanel()->m_priceTick);
    EXPECT_EQ(3600, panel->ConditionPanel()->m_upperLimit);
    EXPECT_EQ(3400, panel->StopPanel()->m_lowerLimit);
}

TEST_F(AuxPanelsTest, PositionPanelOffsetsChecksAndLogText)
{
    COrderPositionPanel* pos = panel->PositionPanel();
    ASSERT_NE(nullptr, pos);
    // Offsets step onto the tick grid and stay within the band's width.
    const StepCase cases[] = {
        {"1", 0.2, 0, 0, true, "1.2"},       {"1", 0.2, 0, 0, false, "0.8"},  {"1.1", 0.2, 0, 0, true, "1.2"},
        {"1.1", 0.2, 0, 0, false, "1.0"},    {"1000", 1, 5000, 4000, true, "1000"},
        {"0", 1, 5000, 4000, false, "0"},    {"5000", 1, 0, 0, true, "5001"},
    };
    for (int id : {ID_POS_STOP_LOSS_OFFSET, ID_POS_TAKE_PROFIT_OFFSET, ID_POS_REVERSE_OFFSET})
        for (const StepCase& c : cases) {
            pos->m_priceTick = c.tick;
            pos->m_upperLimit = c.upper;
            pos->m_lowerLimit = c.lower;
            Field(pos, id)->ChangeValue(c.text);
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = c.up ? WXK_RIGHT : 37;
            key.SetId(id);
            pos->ProcessKeyDown(key);
            EXPECT_FALSE(key.GetSkipped());
            EXPECT_EQ(c.expected, Field(pos, id)->GetValue()) << id << " " << c.text << " up " << c.up;
        }
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = WXK_RIGHT;
    other.SetId(ID_POS_PRICE_BASE);
    pos->ProcessKeyDown(other);
    EXPECT_TRUE(other.GetSkipped());

    // Set by the owner, read back; the log text keeps its fixed parts with neither check set.
    pos->m_priceTick = 1;
    pos->ClearInput();
    EXPECT_EQ(1, pos->GetPriceBase());
    EXPECT_EQ(1, pos->GetTriggerPriceType());
    EXPECT_EQ(1, pos->GetCloseMode());
    double offset = -1;
    EXPECT_FALSE(pos->GetStopLoss(offset));
    EXPECT_EQ(0, offset);
    EXPECT_EQ("盈损单数据：\n价格类型=[成交价],\t 未选择止损,\t 未选择止盈,\t 价格类型=[最新价],\t 平仓方式=[限价],\t "
              "反向加减=[0],\t 是否在服务器上运行=[否],\t \n",
              Utf8(pos->GetUserInputText()));
    pos->SetStopLoss(true, 5);
    pos->SetReverseOffset(2);
    EXPECT_TRUE(pos->GetStopLoss(offset));
    EXPECT_EQ(5, offset);
    EXPECT_EQ(2, pos->GetReverseOffset());
    EXPECT_NE(std::string::npos, Utf8(pos->GetUserInputText()).find("选择止损，止损偏移=[5],\t 未选择止盈"));

    // Locked for an existing order: the missing side cannot be added, the present one can go.
    auto* server = pos->FindWindow(ID_POS_RUN_IN_SERVER);
    server->Show();
    pos->EnableByChecks();
    EXPECT_TRUE(pos->FindWindow(ID_POS_STOP_LOSS)->IsEnabled());
    EXPECT_FALSE(pos->FindWindow(ID_POS_TAKE_PROFIT)->IsEnabled());
    EXPECT_FALSE(server->IsShown());
    EXPECT_FALSE(pos->IsRunInServer());
}

TEST_F(AuxPanelsTest, StopLossTakeProfitAttachmentAndDynamicStop)
{
    // Offsets in ticks per product; "r" is no prefix match for rb, an empty name matches nothing.
    std::vector<VarietyInfoItem>* products = CfgMgr::GetInstance()->GetVarietyInfoList();
    auto item = [](const char* name, const char* loss, const char* profit, const char* reverse) {
        VarietyInfoItem v;
        std::memset(&v, 0, sizeof v);
        std::strcpy(v.Name, name);
        std::strcpy(v.loss, loss);
        std::strcpy(v.profit, profit);
        std::strcpy(v.reverse, reverse);
        v.Volume = 1;
        return v;
    };
    products->push_back(item("", "7", "7", "7"));
    products->push_back(item("r", "8", "8", "8"));
    products->push_back(item("rb", "5", "10", "2"));
    svc.exchanges["ru2509"] = "SHFE";
    panel->SetInstrumentID("rb2510");
    wxtest::Settle(top);
    panel->ChangeStyleAndMode(3, panel->GetInputStyle());
    COrderPositionPanel* pos = panel->PositionPanel();
    auto* check = static_cast<wxCheckBox*>(panel->FindWindow(ID_CHECK_STOP_PL));
    auto* dynamic = panel->FindWindow(ID_CHECK_DYNAMIC_STOP);
    wxWindow* server = pos->FindWindow(ID_POS_RUN_IN_SERVER);
    auto toggle = [&](wxWindow* box, bool on) {
        static_cast<wxCheckBox*>(box)->SetValue(on);
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetInt(on ? 1 : 0);
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
    };
    auto has = [&](int id) {
        const std::vector<int>& f = panel->FocusList();
        return std::find(f.begin(), f.end(), id) != f.end();
    };
    double loss = 0, profit = 0;

    toggle(check, true);
    EXPECT_TRUE(pos->GetStopLoss(loss));
    EXPECT_TRUE(pos->GetTakeProfit(profit));
    EXPECT_EQ(5, loss);
    EXPECT_EQ(10, profit);
    EXPECT_EQ(2, pos->GetReverseOffset());
    EXPECT_TRUE(dynamic->IsShown());
    EXPECT_FALSE(static_cast<wxCheckBox*>(dynamic)->GetValue());
    EXPECT_TRUE(server->IsShown());
    EXPECT_TRUE(has(ID_CMD_PROFIT));
    EXPECT_FALSE(has(ID_CMD_SEND));
    EXPECT_FALSE(panel->CommandPanel()->FindWindow(ID_CMD_SEND)->IsShown());
    EXPECT_FALSE(panel->InputPanel()->FindWindow(ID_OIP_OPENCLOSE)->IsEnabled());

    // The dynamic stop hides the server choice while it is set.
    toggle(dynamic, true);
    EXPECT_FALSE(server->IsShown());
    toggle(dynamic, false);
    EXPECT_TRUE(server->IsShown());

    // Another contract keeps the checks and takes its own offsets: none for ru.
    pos->SetStopLoss(false, 5);
    panel->SetInstrumentID("ru2509");
    wxtest::Settle(top);
    EXPECT_FALSE(pos->GetStopLoss(loss));
    EXPECT_TRUE(pos->GetTakeProfit(profit));
    EXPECT_EQ(0, loss);
    EXPECT_EQ(0, profit);

    // Detaching keeps the offsets shown and clears both checks.
    pos->SetStopLoss(true, 3);
    toggle(check, false);
    EXPECT_FALSE(pos->GetStopLoss(loss));
    EXPECT_EQ(3, loss);
    EXPECT_FALSE(pos->GetTakeProfit(profit));
    EXPECT_FALSE(dynamic->IsShown());
    EXPECT_TRUE(has(ID_CMD_SEND));
    EXPECT_FALSE(has(ID_CMD_PROFIT));
    EXPECT_TRUE(panel->InputPanel()->FindWindow(ID_OIP_OPENCLOSE)->IsEnabled());

    // Attaching on a contract without an item ticks both and keeps the offsets shown.
    toggle(check, true);
    EXPECT_TRUE(pos->GetStopLoss(loss));
    EXPECT_EQ(3, loss);
}

TEST_F(AuxPanelsTest, ContractChangeRefreshesTheClosableLineAndTheAutomaticChoice)
{
    svc.positions[{"rb2510", '3'}] = {2, 1};
    panel->SetDirection(true);
    panel->SetAutoOpenClose(true);
    panel->SetInstrumentID("rb2510");
    wxtest::Settle(top);
    EXPECT_EQ(1, panel->GetOpenClose());  // close today of the short position
    wxTimer t(panel, 31207);
    wxTimerEvent tick(t);
    panel->GetEventHandler()->ProcessEvent(tick);
    const wxString line = panel->RealMsgPanel()->Line(2);
    EXPECT_NE(wxNOT_FOUND, line.Find("2")) << line;
    EXPECT_NE(wxNOT_FOUND, line.Find("1")) << line;
}

// The price-source radios of the condition and batch panels show their labels whole where the
// panels place them: each at least as wide as the toolkit asks for its label, in place, and its
// label (after a mark as wide as the text is high) clear of the next radio and the panel's edge.
TEST_F(AuxPanelsTest, PriceSourceLabelsShowWhole)
{
    struct Row {
        int mode;
        wxWindow* panel;
        int ids[3];
        const char* shot;
    };
    const Row rows[] = {
        {2, panel->ConditionPanel(), {ID_COND_LAST, ID_COND_BID, ID_COND_ASK}, "OrderEntry_ConditionSources"},
        {1, panel->BatchPanel(), {ID_BATCH_INPUT_PRICE, ID_BATCH_LAST_PRICE, ID_BATCH_BS_PRICE}, "OrderEntry_BatchSources"},
    };
    const int places[3] = {5, 65, 121};
    for (const Row& row : rows) {
        ASSERT_NE(nullptr, row.panel);
        panel->ChangeStyleAndMode(row.mode, panel->GetInputStyle());
        wxtest::Settle(top);
        for (int i = 0; i < 3; ++i) {
            wxWindow* w = row.panel->FindWindow(row.ids[i]);
            ASSERT_NE(nullptr, w);
            SCOPED_TRACE(w->GetLabel().utf8_string());
            EXPECT_EQ(places[i], w->GetPosition().x);
            EXPECT_GE(w->GetSize().x, w->GetBestSize().x);
            const wxSize text = w->GetTextExtent(w->GetLabel());
            const int next = i < 2 ? row.panel->FindWindow(row.ids[i + 1])->GetPosition().x : row.panel->GetSize().x;
            EXPECT_LE(w->GetPosition().x + text.y + text.x, next);
        }
        wxtest::SaveScreenshot(top, row.shot);
    }
}

// The swap label beside its check box in each form of the input panel, which the forms after the
// first build narrower: as wide as its text and within the panel, also after the terminal fitted
// the texts of the page.
TEST_F(AuxPanelsTest, SwapLabelShowsWholeInEveryForm)
{
    const wxString swap = WxTxt("OLS_SWAP");
    for (int mode : {2, 1, 0}) {
        SCOPED_TRACE(mode);
        panel->ChangeStyleAndMode(mode, panel->GetInputStyle());
        wxtest::Settle(top);
        FitTexts(panel, false);
        wxtest::Settle(top);
        COrderInputPanel* input = panel->InputPanel();
        ASSERT_NE(nullptr, input);
        wxWindow* label = nullptr;
        for (wxWindow* w : input->GetChildren())
            if (wxIsKindOf(w, wxStaticText) && w->GetLabel() == swap) label = w;
        ASSERT_NE(nullptr, label);
        EXPECT_GE(label->GetSize().x, label->GetTextExtent(swap).x);
        EXPECT_TRUE(wxRect(input->GetClientSize()).Contains(label->GetRect()))
            << label->GetPosition().x << "+" << label->GetSize().x << " in " << input->GetClientSize().x;
        // Each layout shifts the box from where it was built, by 6 pixels at most, also when the
        // panel is too narrow for the label: layouts do not walk it left.
        wxWindow* box = input->FindWindow(ID_OIP_SWAP);
        ASSERT_NE(nullptr, box);
        const int wideX = box->GetPosition().x;
        const wxSize size = input->GetSize();
        input->SetSize(wxSize(wideX + 20, size.y));
        for (int i = 0; i < 4; ++i) {
            input->SendSizeEvent();
            wxtest::Settle(top);
        }
        EXPECT_GE(box->GetPosition().x, wideX - 6) << "in the narrow panel";
        input->SetSize(size);
        input->SendSizeEvent();
        wxtest::Settle(top);
        EXPECT_EQ(wideX, box->GetPosition().x) << "back in the wide panel";
        wxtest::SaveScreenshot(top, "OrderEntry_SwapLabel" + std::to_string(mode));
    }
}

// The price base of the profit-and-loss panel shows its choice whole, and the offset label after
// it stays clear of it on its row.
TEST_F(AuxPanelsTest, PriceBaseShowsWhole)
{
    COrderPositionPanel* pos = panel->PositionPanel();
    ASSERT_NE(nullptr, pos);
    panel->ChangeStyleAndMode(3, panel->GetInputStyle());
    wxtest::Settle(top);
    wxWindow* base = pos->FindWindow(ID_POS_PRICE_BASE);
    wxWindow* offset = pos->FindWindow(ID_POS_OFFSET_LABEL);
    EXPECT_EQ(wxPoint(24, 14), base->GetPosition());
    // Beside its text the choice draws its arrow button and frame, about 48 pixels under GTK.
    for (unsigned i = 0; i < static_cast<wxComboBox*>(base)->GetCount(); ++i)
        EXPECT_GE(base->GetSize().x, base->GetTextExtent(static_cast<wxComboBox*>(base)->GetString(i)).x + 48) << i;
    EXPECT_LE(base->GetRect().GetRight() + 1, offset->GetPosition().x);
    EXPECT_LE(offset->GetRect().GetRight(), pos->GetSize().x);
    wxtest::SaveScreenshot(top, "OrderEntry_PositionPanel");
}
