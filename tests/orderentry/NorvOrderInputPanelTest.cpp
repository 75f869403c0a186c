// The order-type input panel: the rows of the configured items, the order types and their
// price fields, the contract stepping, the open/close and hedge readings, the colours and the
// log text.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include "OrderEntryTestSupport.h"
#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/StaticTexts.h"

using namespace ordertest;

// A row's y is 5 plus its index among the placed rows times the pitch. Four items give a pitch of
// 44, so the rows sit at 5, 49, 93 and 137. In {1, 9, 5} the three items give 67, and item 5
// follows directly at 72, because 9 leaves no gap. A single item still gets a pitch of 22.
TEST(NorvLayoutRows, PitchAndRowsOfTheConfiguredItems)
{
    struct Case {
        std::vector<int> items;
        int pitch;
        std::vector<int> ys;
    };
    const Case cases[] = {
        {{1, 7, 2, 3, 4, 8, 5, 6}, 20, {5, 25, 45, 65, 85, 105, 125, 145}},
        {{1, 2, 4, 5}, 44, {5, 49, 93, 137}},
        {{5}, 22, {5}},
        {{1, 9, 5}, 67, {5, 72}},  // 9 counts towards the pitch but takes no row
        {{1, 2}, 134, {5, 139}},
        {{1, 2, 3, 4, 5, 6}, 27, {5, 32, 59, 86, 113, 140}},
        {{1, 2, 3, 4, 5, 6, 7}, 22, {5, 27, 49, 71, 93, 115, 137}},
    };
    for (const Case& c : cases) {
        int pitch = 0;
        // The pitch comes back through the reference argument. It starts at 0, which matches no
        // expected pitch, so a call that leaves it unset fails.
        const std::vector<NorvRow> rows = NorvLayoutRows(c.items, pitch);
        EXPECT_EQ(c.pitch, pitch) << c.items.size();
        std::vector<int> ys;
        for (const NorvRow& r : rows) ys.push_back(r.y);
        EXPECT_EQ(c.ys, ys) << c.items.size();
    }
}

namespace {

// The panel stands alone in a plain frame, without the order entry window around it. The tests
// therefore set the tick, the contract list and the size themselves.
class NorvPanel : public ::testing::Test {
protected:
    FakeOrderService svc;
    wxFrame* top = nullptr;
    CNorvOrderInputPanel* panel = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        // The service tables are filled before the panel is built and before FillContractList, so
        // the contracts are there when the list is made.
        svc.platformType = 2;
        svc.enabledTypes.insert(9);
        svc.exchanges = {{"rb1", "SHFE"}, {"rb10", "SHFE"}, {"rb11", "SHFE"}};
        top = new wxFrame(nullptr, wxID_ANY, "norv", wxDefaultPosition, wxSize(300, 260));
        panel = new CNorvOrderInputPanel(top, "panel");
        panel->SetSize(0, 0, 240, 200);
        panel->m_priceTick = 1;
        panel->FillContractList();
        top->Show();
        wxtest::Settle(top);
    }
    void TearDown() override
    {
        // The display assertion in SetUp can fail before the frame exists, hence the null check.
        // Destroying a frame is deferred, so the wait lets the event loop delete it and its child
        // panel before the configuration goes.
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CfgMgr::DestroyInstance();
    }
    wxTextCtrl* field(int id) { return static_cast<wxTextCtrl*>(panel->FindWindow(id)); }
    // Calls the handler directly, so no field needs the focus. The id in the event names the field
    // the key belongs to.
    void Key(int id, int code)
    {
        wxKeyEvent k(wxEVT_KEY_DOWN);
        k.m_keyCode = code;
        k.SetId(id);
        panel->ProcessKeyDown(k);
    }
};

} // namespace

TEST_F(NorvPanel, OrderTypesEnableTheirPrices)
{
    panel->SetOrderType(1);  // market
    EXPECT_FALSE(field(ID_NOIP_PRICE)->IsEnabled());
    EXPECT_FALSE(field(ID_NOIP_LIMIT_PRICE)->IsEnabled());
    panel->SetPrice(3500);
    EXPECT_EQ("", panel->GetPriceText());  // emptied, not written
    panel->SetOrderType(3);  // stop-limit
    panel->SetPrice(3500);
    panel->SetLimitPrice(3490);
    EXPECT_EQ("3500", panel->GetPriceText());
    EXPECT_EQ("3490", panel->GetLimitPriceText());
    // The fixture's tick of 1 takes 3490 to 3491.
    panel->StepPrice(ID_NOIP_LIMIT_PRICE, true);
    EXPECT_EQ(3491, panel->GetLimitPrice());
    panel->SetOrderType(0);  // back to limit: the limit price goes
    EXPECT_TRUE(field(ID_NOIP_PRICE)->IsEnabled());
    EXPECT_FALSE(field(ID_NOIP_LIMIT_PRICE)->IsEnabled());
    EXPECT_EQ("", panel->GetLimitPriceText());
    EXPECT_EQ("3500", panel->GetPriceText());
    // Volume steps stay within 0 to 9999.
    panel->SetVolume(9999);
    panel->StepVolume(true);
    EXPECT_EQ(9999, panel->GetVolume());
    panel->SetVolume(0);
    panel->StepVolume(false);
    EXPECT_EQ(0, panel->GetVolume());
}

TEST_F(NorvPanel, ContractSteppingOpenCloseHedgeAndColours)
{
    struct Step {
        const char* typed;
        int code;
        const char* after;
    };
    // The list is rb1, rb10, rb11. A listed contract moves to its neighbour and stays put at
    // either end. Text that only begins a contract, or is empty, goes to the first match, so "rb"
    // gives rb1. "cu" matches nothing and is kept.
    const Step steps[] = {{"rb1", WXK_RIGHT, "rb10"}, {"rb", WXK_RIGHT, "rb1"}, {"rb11", WXK_RIGHT, "rb11"},
                          {"rb1", WXK_LEFT, "rb1"},   {"", WXK_RIGHT, "rb1"},  {"cu", WXK_RIGHT, "cu"}};
    for (const Step& s : steps) {
        panel->SetInstrumentID(s.typed);
        Key(ID_NOIP_CONTRACT, s.code);
        EXPECT_EQ(s.after, panel->GetInstrumentID()) << s.typed;
    }
    // Two open/close items: close today leaves none selected.
    panel->SetOpenClose(2);
    EXPECT_EQ(2, panel->GetOpenClose());
    panel->SetOpenClose(1);
    EXPECT_EQ(-1, panel->GetOpenClose());
    panel->SetOpenClose(0);
    EXPECT_EQ(0, panel->GetOpenClose());
    // The hedge box means hedging (2), not arbitrage.
    EXPECT_EQ(0, panel->GetHedge());
    // SetValue raises no check box event, so GetHedge has to take the answer from the box's state.
    static_cast<wxCheckBox*>(panel->FindWindow(ID_NOIP_HEDGE))->SetValue(true);
    EXPECT_EQ(2, panel->GetHedge());
    // Colours without configuration.
    panel->SetDirection(false);
    EXPECT_EQ(wxColour(0, 128, 255), panel->m_panelColour);
    panel->SetDirection(true);
    EXPECT_EQ(wxColour(255, 255, 240), panel->m_panelColour);
}

TEST_F(NorvPanel, AutomaticOpenCloseClosesOlderPositionsAndTheLogText)
{
    // A panel made with the configuration loaded: its texts and rows.
    ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
    // A child window is deleted at once, so the old pointer is dead until the next line replaces
    // it. The frame owns the new panel too.
    panel->Destroy();
    panel = new CNorvOrderInputPanel(top, "panel");
    panel->SetSize(0, 0, 240, 200);
    panel->FillContractList();
    panel->SetInstrumentID("rb10");
    // Automatic: a sell with only older long positions closes them (it does not open).
    static_cast<ToggleStaticText*>(panel->FindWindow(ID_NOIP_OPENCLOSE_TOGGLE))->SetToggle(false);
    // Three long lots, none of them from today. The sell below must therefore give 2, a plain
    // close, and not 1, which is close today.
    svc.positions[{"rb10", '2'}] = {3, 0};
    // Selecting in code sends no event, so the combo box event is made by hand to run the panel's
    // reaction. Control and event carry the same index: 0 for buy, 1 for sell.
    auto choose = [&](int direction) {
        auto* c = static_cast<wxOwnerDrawnComboBox*>(panel->FindWindow(ID_NOIP_DIRECTION));
        c->SetSelection(direction);
        wxCommandEvent e(wxEVT_COMBOBOX, ID_NOIP_DIRECTION);
        e.SetInt(direction);
        panel->GetEventHandler()->ProcessEvent(e);
    };
    choose(1);
    EXPECT_EQ(2, panel->GetOpenClose());
    choose(0);  // a buy has nothing to close
    EXPECT_EQ(0, panel->GetOpenClose());
    // The log text follows the configured items.
    const std::string text = std::string(qm::GbkToWx(panel->GetUserInputText()).utf8_str());
    EXPECT_EQ(0u, text.find("Norv标准下单数据：\n"));
    EXPECT_NE(std::string::npos, text.find("合约ID=[rb10],\t ")) << text;
    EXPECT_EQ('\n', text.back());
    std::vector<int> shown;
    panel->GetShownItems(shown);
    EXPECT_FALSE(shown.empty());
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "NorvOrderInputPanel");
}
