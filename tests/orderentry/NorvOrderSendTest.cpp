// The order entry window of a service whose platform type is not 1: the view places the
// order-type panel with its send button, its accessors read that panel, and the send button
// builds the order by its order type, asks and sends.
#include <gtest/gtest.h>

#include <wx/odcombo.h>

#include "OrderPanelFixture.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"

using namespace ordertest;

namespace {

class NorvOrderEntry : public PanelFixture {
protected:
    void SetUp() override
    {
        svc.platformType = 2;
        PanelFixture::SetUp();
        top->SetClientSize(360, 300);
        wxtest::Settle(top);
    }
    CNorvOrderInputPanel* norv() { return panel->NorvPanel(); }
    // Contract typed into the order-type panel, then the rest of the order.
    void Order(int type, bool buy, int openClose, const char* price, const char* limit, int volume)
    {
        Field(norv(), ID_NOIP_CONTRACT)->SetValue("rb2510");
        wxtest::Settle(top);
        panel->SetOrderType(type);
        panel->SetDirection(buy);
        panel->SetOpenClose(openClose);
        if (price) Field(norv(), ID_NOIP_PRICE)->ChangeValue(price);
        if (limit) Field(norv(), ID_NOIP_LIMIT_PRICE)->ChangeValue(limit);
        panel->SetVolume(volume);
    }
};

} // namespace

TEST_F(NorvOrderEntry, TheViewPlacesTheOrderTypePanelAndItsSendButton)
{
    ASSERT_NE(nullptr, norv());
    EXPECT_TRUE(norv()->IsShown());
    EXPECT_FALSE(panel->InputPanel()->IsShown());
    EXPECT_EQ(wxSize(180, 164), norv()->GetSize());
    EXPECT_TRUE(panel->FindWindow(ID_CMD_NORV)->IsShown());
    EXPECT_FALSE(panel->FindWindow(ID_CMD_SEND)->IsShown());
    // The shipped items: contract, direction, open/close, price, volume; then the two buttons.
    EXPECT_EQ((std::vector<int>{ID_NOIP_CONTRACT, ID_NOIP_DIRECTION, ID_NOIP_OPENCLOSE, ID_NOIP_PRICE, ID_NOIP_VOLUME,
                                ID_CMD_NORV, ID_CMD_CANCEL}),
              panel->FocusList());
    // The account of the service and the contract list came with the panel.
    EXPECT_EQ("880001", panel->GetAccount());
    // A contract typed into the panel is taken by the module: tick, price from the quote, volume.
    Field(norv(), ID_NOIP_CONTRACT)->SetValue("rb2510");
    wxtest::Settle(top);
    EXPECT_EQ(1, norv()->m_priceTick);
    EXPECT_EQ(3600, norv()->m_upperLimit);
    EXPECT_EQ(1, panel->GetVolume());
    // The accessors read this panel: two open/close items, no swap, the hedge box as hedging.
    panel->SetOpenClose(2);
    EXPECT_EQ(2, panel->GetOpenClose());
    EXPECT_FALSE(panel->IsSwap());
    panel->SetOrderType(3);
    EXPECT_EQ(3, panel->GetOrderType());
    EXPECT_TRUE(Field(norv(), ID_NOIP_LIMIT_PRICE)->IsEnabled());
    panel->SetOrderType(1);
    panel->SetPriceText("3500");
    EXPECT_EQ("", panel->GetPriceText());  // the market type has no price field
    panel->SetOrderType(0);
    panel->SetPriceText("3501");
    EXPECT_EQ(3501, panel->GetPrice());
    // Cancel empties the volume of this panel.
    Press(ID_CMD_CANCEL);
    EXPECT_EQ(0, norv()->GetVolume());
    wxtest::SaveScreenshot(top, "NorvOrderEntry_View");
}

TEST_F(NorvOrderEntry, SendButtonBuildsTheOrderByItsType)
{
    struct Case {
        int type;
        const char* price;
        const char* limit;
        char priceType, condition;
        double limitPrice, stopPrice;
    };
    const Case cases[] = {
        {0, "3490", nullptr, '2', '1', 3490, 0},   // limit
        {1, nullptr, nullptr, '1', '1', 0, 0},     // market
        {2, "3520", nullptr, '1', '2', 0, 3520},   // stop: the price is the trigger
        {3, "3520", "3525", '2', '2', 3525, 3520}, // stop-limit
    };
    for (const Case& c : cases) {
        svc.sent.clear();
        Order(c.type, c.type != 2, 0, c.price, c.limit, 2);
        Press(ID_CMD_NORV);
        ASSERT_EQ(1u, svc.sent.size()) << c.type;
        const PlatformStru_InputOrder& o = svc.sent[0];
        EXPECT_STREQ("rb2510", o.InstrumentID);
        EXPECT_EQ(c.priceType, o.OrderPriceType) << c.type;
        EXPECT_EQ(c.condition, o.ContingentCondition) << c.type;
        EXPECT_DOUBLE_EQ(c.limitPrice, o.LimitPrice) << c.type;
        EXPECT_DOUBLE_EQ(c.stopPrice, o.StopPrice) << c.type;
        EXPECT_EQ(2, o.VolumeTotalOriginal);
        EXPECT_EQ(c.type != 2 ? '0' : '1', o.Direction);
        EXPECT_EQ('0', o.CombOffsetFlag[0]);
    }
    EXPECT_TRUE(questions.empty());
}

TEST_F(NorvOrderEntry, ChecksPromptsConfirmationAndARefusedSend)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    // Nothing leaves without a known contract or a volume.
    Field(norv(), ID_NOIP_CONTRACT)->SetValue("zz999");
    wxtest::Settle(top);
    Press(ID_CMD_NORV);
    EXPECT_TRUE(info.LastIs("OIP_CONTRERR"));
    Order(0, true, 0, "3500", nullptr, 0);
    Press(ID_CMD_NORV);
    EXPECT_TRUE(info.LastIs("OIP_QTYBIGZERO"));
    EXPECT_TRUE(svc.sent.empty());
    // Volume limit and price deviation: No stops; a market order is never asked about its price.
    o->VolumeLimit.value = 3;
    o->DifferPrice.value = 5;
    struct Case {
        int type, volume;
        const char* price;
        size_t questions;
        int sent;  // with every answer No
    };
    const Case cases[] = {{0, 4, "3500", 1, 0}, {0, 3, "3506", 1, 0}, {0, 3, "3505", 0, 1}, {1, 3, nullptr, 0, 1}};
    for (const Case& c : cases) {
        questions.clear();
        svc.sent.clear();
        answers = {wxNO};
        Order(c.type, true, 0, c.price, nullptr, c.volume);
        Press(ID_CMD_NORV);
        EXPECT_EQ(c.questions, questions.size()) << c.volume << c.price;
        EXPECT_EQ(c.sent, (int)svc.sent.size()) << c.volume << c.price;
    }
    o->VolumeLimit.value = 0;
    o->DifferPrice.value = 0;
    // The confirmation describes the order; No sends nothing, Yes sends it.
    o->bOrderConfirm.value = true;
    for (int answer : {(int)wxNO, (int)wxYES}) {
        questions.clear();
        svc.sent.clear();
        answers = {answer};
        Order(3, false, 2, "3480", "3475", 1);
        Press(ID_CMD_NORV);
        ASSERT_EQ(1u, questions.size());
        EXPECT_NE(std::string::npos, questions[0].find("止损限价")) << questions[0];
        EXPECT_NE(std::string::npos, questions[0].find("rb2510")) << questions[0];
        EXPECT_EQ(answer == wxYES ? 1u : 0u, svc.sent.size());
    }
    o->bOrderConfirm.value = false;
    // A send the service refuses is reported under the failure title.
    svc.sent.clear();
    svc.answers = {-2};
    info.messages.clear();
    Order(0, true, 0, "3500", nullptr, 1);
    Press(ID_CMD_NORV);
    ASSERT_EQ(1u, svc.sent.size());
    ASSERT_FALSE(info.messages.empty());
    EXPECT_EQ(CfgMgr::GetInstance()->GetText("OIP_SOF"), info.messages.back().first);
}

TEST_F(NorvOrderEntry, QuickOrdersWriteTheOrderTypePanel)
{
    // Reversing a long position: market type on this panel, sell, the pipeline sends a close
    // and an open of the same volume at market.
    svc.positions[{"rb2510", '2'}] = {2, 0};
    panel->SetOrderType(0);
    panel->ReversePosition(panel, "880001", "rb2510", '2', '1', 2, 0);
    EXPECT_EQ(1, panel->GetOrderType());
    EXPECT_FALSE(panel->IsBuy());
    EXPECT_EQ("rb2510", norv()->GetInstrumentID());
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].CombOffsetFlag[0]);
    // The open goes once the front has taken the close.
    PlatformStru_OrderInfo taken;
    std::memcpy(taken.OrderRef, svc.sent[0].OrderRef, sizeof taken.OrderRef);
    taken.OrderStatus = 'a';
    panel->OnHeldCloseNotice(taken);
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ('0', svc.sent[1].CombOffsetFlag[0]);
    // The fill modes focus this panel's controls.
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    r.buy = 1;
    r.volume = 3;
    int sent = 0;
    panel->InsertOrder(r, sent, panel, 7, ConfirmContext());
    EXPECT_EQ(3, norv()->GetVolume());
    wxtest::WaitFor([] { return wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == ID_NOIP_VOLUME; }, 1000);
    ASSERT_NE(nullptr, wxWindow::FindFocus());
    EXPECT_EQ(ID_NOIP_VOLUME, wxWindow::FindFocus()->GetId());
}
