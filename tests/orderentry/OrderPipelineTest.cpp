// The order entry view, its standard panel and the pipeline behind the send button, in
// process with a service answered from tables: layouts, field rules, the risk prompts, the
// split sending and the report of a refused item.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "OrderEntryTestSupport.h"
#include "WxTestSupport.h"
#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/orderentry/FivePriceList.h"
#include "terminal/orderentry/OrderConfirmDlg.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderFAKFOKPanel.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/orderentry/OrderRealMsgPanel.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderNotices.h"
#include "terminal/views/OrderTradeInfo.h"

using namespace ordertest;

namespace {

// The top window: answers the input style and counts the log records posted to it.
class Top : public wxFrame {
public:
    Top() : wxFrame(nullptr, wxID_ANY, "orderentry", wxDefaultPosition, wxSize(600, 400))
    {
        // The answer goes back in the event's own int, so the sender has to process the event at
        // once and read it afterwards. The layout test expects this 2 from GetInputStyle.
        Bind(wxEVT_QUERY_INPUT_STYLE, [](wxCommandEvent& e) { e.SetInt(2); });
        Bind(wxEVT_TRADE_INFO_LOG, [this](wxCommandEvent& e) {
            // Counted before the payload is looked at, so an event without a readable LogMessage
            // raises logRecords but adds nothing to logs.
            ++logRecords;
            if (const LogMessage* m = CarriedCopy<LogMessage>(e)) logs.push_back(*m);
        });
    }
    int logRecords = 0;
    // Copies in order of arrival. The records come through the event queue, so a test notes size()
    // before it acts and waits for it to grow before reading back().
    std::vector<LogMessage> logs;
};

// Builds a real panel in a shown frame for each test, with the service, the message window, the
// modal boxes and the confirmation replaced by members of the fixture. A test fills the tables of
// svc and the settings, drives the panel by calls or events, and then reads svc.sent,
// info.messages, questions and top->logs. What the panel posts arrives later and has to be waited
// for.
class OrderEntryPanelTest : public ::testing::Test {
protected:
    // Both input and record: tests write positions, quotes, orders and answers, and read back
    // sent, cancelled and subscriptions. A refused order is recorded in sent as well.
    FakeOrderService svc;
    // Owned by wxWidgets and removed through Destroy(), so it must not be deleted here. It stays
    // null when SetUp stops early, which TearDown checks.
    Top* top = nullptr;
    // A child of top that goes down with it; a test that destroys the panel earlier must not use
    // this pointer afterwards.
    OrderInsertPanel* panel = nullptr;
    RecordingTradeInfo info;
    // What is stored is the displayed text in UTF-8, so a test compares it with text(key) and not
    // with the key itself.
    std::vector<std::string> questions;  // text keys of the boxes, as shown
    // Returned for each box until the test changes it; several boxes in one call get the same
    // answer.
    int answer = wxYES;
    // Counts requests, not orders: a list split into three items raises it by one.
    int confirmations = 0;
    bool confirmYes = true;

    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once. gtest then skips the test body but still calls
        // TearDown, which therefore has to cope with a missing window.
        ASSERT_TRUE(wxtest::HaveDisplay());
        PrepareOrderSettings(svc, {{"SR509", "CZCE"}});
        ASSERT_TRUE(CfgMgr::GetInstance()->IsLoaded());
        OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
        // Starting values shared by the tests. SplitSendingAndTheReportOfARefusedItem changes this
        // one to 3 to see the fields emptied after an order.
        o->ActionAfterOrder.value = 1;
        // The list of five price levels is part of the layout from the start; the tests that fetch
        // FivePriceList() count on it being there.
        o->bBuy5Sell5.value = true;
        // The recorders are installed before the panel exists, so nothing it does while being
        // built can open a real box and block the run.
        SetTradeInfoDlg(&info);
        SetModalBoxHook([this](const wxString& text, const wxString&, long) {
            questions.push_back(std::string(text.utf8_str()));
            return answer;
        });
        // Replaces the modal confirmation by an immediate answer. Tests that want the real dialog
        // take the hook out again with a null argument.
        SetConfirmHook([this](ConfirmRequest&) {
            ++confirmations;
            ConfirmAnswer a;
            a.yes = confirmYes;
            return a;
        });
        top = new Top;
        wxTheApp->SetTopWindow(top);
        panel = CreateOrderInsertPanel(top);
        top->Show();
        wxtest::Settle(top);
    }

    void TearDown() override
    {
        // The hooks hold pointers into this fixture and are global, so they are taken out before
        // the fixture object goes; one left behind would be called by the next test with a dead
        // pointer.
        SetConfirmHook(nullptr);
        SetModalBoxHook(nullptr);
        SetTradeInfoDlg(nullptr);
        // Destroy() on a frame defers the deletion to the event loop, which is why the wait on the
        // next line has to follow.
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        // The settings go last, after the windows that read them. Each test thus starts from
        // settings loaded anew in SetUp.
        CfgMgr::DestroyInstance();
    }

    COrderInputPanel* input() { return panel->InputPanel(); }
    // The cast is unchecked: the id must belong to a text control inside the input panel, and an
    // unknown id gives a null pointer.
    wxTextCtrl* field(int id) { return static_cast<wxTextCtrl*>(input()->FindWindow(id)); }
    // Converts a language text the same way the box recorder stores its texts, to UTF-8, so both
    // sides of a comparison have one encoding.
    std::string text(const char* key) { return std::string(qm::LanguageTextToWx(CfgMgr::GetInstance()->GetText(key)).utf8_str()); }

    OrderInputRecord Limit(bool buy, int volume, double price)
    {
        OrderInputRecord r;
        // Zeroes the whole record before the setters run, so everything not set below reads as
        // off: not a market order, not automatic, no close mode. Tests switch on just the members
        // they are about.
        std::memset(&r, 0, sizeof r);
        SetRecordContract(r, "rb2510");
        SetRecordAccount(r, "880001");
        r.buy = buy;
        r.volume = volume;
        r.price = price;
        r.kind = 1;
        return r;
    }

    // A sell closing automatically in close mode 2, its volume also the requested one.
    OrderInputRecord AutoCloseSell(int volume)
    {
        // With a long position of 5, 2 of them today's, a volume of 4 in this mode becomes two
        // orders: 2 closing today and 2 closing the rest.
        OrderInputRecord r = Limit(false, volume, 3500);
        r.automatic = 1;
        r.closeMode = 2;
        r.requestedVolume = volume;
        return r;
    }

    // One tick of the panel's one-second timer.
    void Tick()
    {
        // The timer is never started. It lends its id to the event, by which the handler is found,
        // so a test can count ticks exactly instead of waiting for real seconds.
        wxTimer t(panel, 31207);
        wxTimerEvent e(t);
        panel->GetEventHandler()->ProcessEvent(e);
    }
};

} // namespace

TEST_F(OrderEntryPanelTest, LayoutsOfTheModesAndTheModeReader)
{
    // The 2 is what Top answers to wxEVT_QUERY_INPUT_STYLE, so this also shows that the panel
    // asked the main window.
    EXPECT_EQ(2, panel->GetInputStyle());
    EXPECT_EQ(GID_ORDER_INSERT_PANEL, panel->GetId());
    // A view smaller than its layout, so that the virtual size is the layout's own.
    top->SetClientSize(100, 100);
    wxtest::Settle(top);
    struct Case {
        int mode;
        bool fivePrice;
        int width;
    };
    // Mode 0 and mode 3 each with and without the price list. The list adds 180 pixels in mode 0
    // (165 to 345) and 160 in mode 3 (405 to 565), so the width can't be had by adding one
    // constant.
    for (const Case& c : {Case{0, true, 345}, Case{0, false, 165}, Case{3, true, 565}, Case{3, false, 405}}) {
        // Written before the mode change, since the layout made there depends on this setting as
        // well as on the mode.
        CfgMgr::GetInstance()->GetOrderCfg()->bBuy5Sell5.value = c.fivePrice;
        panel->ChangeStyleAndMode(c.mode, 2);
        panel->SetOrderMode(c.mode);
        EXPECT_EQ(c.mode, panel->GetOrderMode());
        EXPECT_EQ(wxSize(c.width, 256), panel->GetVirtualSize()) << c.mode << c.fivePrice;
        // The standard panel sits right of the list, or 163 pixels further left without it;
        // the width goes to the main window.
        EXPECT_EQ(wxPoint(c.fivePrice ? 166 : 3, 3), input()->GetPosition() + wxPoint(0, 0) -
                                                     panel->CalcScrolledPosition(wxPoint(0, 0)));
        // The width kept for the main window must equal the virtual width just checked, or the
        // window would make room for a different layout than the one shown.
        EXPECT_EQ(c.width, panel->m_reportedWidth);
    }
    // Mode 0 lays out the send row with send, cancel, parked and market shown; focus walks the fields only.
    panel->ChangeStyleAndMode(0, 2);
    EXPECT_TRUE(panel->FindWindow(ID_CMD_SEND)->IsShown());
    EXPECT_TRUE(panel->FindWindow(ID_CMD_MARKET)->IsShown());
    EXPECT_FALSE(panel->FindWindow(ID_CMD_BATCH)->IsShown());
    // Five input fields and no buttons, in this order. KeysWalkTheFocusOrder relies on the same
    // list for Tab and Enter.
    EXPECT_EQ((std::vector<int>{ID_OIP_CONTRACT, ID_OIP_DIRECTION, ID_OIP_OPENCLOSE, ID_OIP_PRICE, ID_OIP_VOLUME}),
              panel->FocusList());
    panel->ChangeStyleAndMode(4, 2);
    // Mode 4 takes the price field out of use and sets the open/close choice to index 2; going
    // back to mode 0 has to give the price field back.
    EXPECT_FALSE(field(ID_OIP_PRICE)->IsEnabled());
    EXPECT_EQ(2, input()->GetOpenClose());
    panel->ChangeStyleAndMode(0, 2);
    EXPECT_TRUE(field(ID_OIP_PRICE)->IsEnabled());
    // Large enough for the layout, 345 by 256, so that the picture shows all of it without
    // scrolling.
    top->SetClientSize(360, 280);
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "OrderEntryPanel_Mode0");
}

TEST_F(OrderEntryPanelTest, FillModesWriteTheViewAndFocusTheirControl)
{
    // Pairs of fill mode and the control that must end up with the focus. In these modes
    // InsertOrder writes the record into the view and sends nothing.
    const std::pair<int, int> cases[] = {{4, ID_OIP_CONTRACT}, {5, ID_OIP_DIRECTION}, {6, ID_OIP_OPENCLOSE},
                                         {7, ID_OIP_VOLUME}, {8, ID_OIP_PRICE}, {9, ID_CMD_SEND}};
    for (const auto& c : cases) {
        OrderInputRecord r = Limit(false, 3, 3500);
        // Given a value other than zero so that the check below can tell a written choice from an
        // untouched one.
        r.openClose = 2;
        int sent = 0;
        panel->InsertOrder(r, sent, panel, c.first, ConfirmContext());
        EXPECT_EQ(0, sent);
        EXPECT_FALSE(panel->IsBuy());
        EXPECT_EQ(3, panel->GetVolume());
        EXPECT_EQ(2, panel->GetOpenClose());
        // Focus arrives through the event loop. A composite control may give it to an inner child,
        // so the parent's id counts as well.
        wxtest::WaitFor([&] {
            wxWindow* f = wxWindow::FindFocus();
            return f && (f->GetId() == c.second || (f->GetParent() && f->GetParent()->GetId() == c.second));
        }, 1000);
        // Fetched again because the result of the wait isn't checked: if it timed out, the
        // assertions below report the mode that failed.
        wxWindow* f = wxWindow::FindFocus();
        ASSERT_NE(nullptr, f) << c.first;
        EXPECT_TRUE(f->GetId() == c.second || f->GetParent()->GetId() == c.second) << c.first;
    }
    // Checked once after the loop: none of the six modes may have reached the service.
    EXPECT_TRUE(svc.sent.empty());
}

TEST_F(OrderEntryPanelTest, PriceAndVolumeFieldRules)
{
    struct Step {
        double tick;
        const char* start;
        bool up;
        const char* result;
    };
    // With both limits at 0 there is no band, so the steps in the table show the tick rule alone.
    input()->m_upperLimit = input()->m_lowerLimit = 0;
    // A price between two ticks moves to the neighbouring multiple, not by a whole tick: 3502 at
    // tick 5 goes up to 3505 and down to 3500. 3800.3 at 0.2 is 19001.5 ticks, so up gives 19002
    // ticks, 3800.4, and down 19001 ticks, 3800.2. Tick 0 leaves the text as it is.
    for (const Step& s : {Step{5, "3500", true, "3505"}, Step{5, "3500", false, "3495"}, Step{5, "3502", true, "3505"},
                          Step{5, "3502", false, "3500"}, Step{0, "3502", true, "3502"}, Step{0.2, "3800.3", true, "3800.4"},
                          Step{0.2, "3800.3", false, "3800.2"}}) {
        input()->m_priceTick = s.tick;
        input()->SetPriceText(s.start);
        input()->StepPrice(s.up);
        EXPECT_EQ(s.result, field(ID_OIP_PRICE)->GetValue()) << s.start << " tick " << s.tick;
    }
    // The band clamps a step.
    input()->m_priceTick = 5;
    // The start is on the upper edge, so a full step would give 3605 and the field must stay at
    // 3600.
    input()->m_upperLimit = 3600;
    input()->m_lowerLimit = 3400;
    input()->SetPriceText("3600");
    input()->StepPrice(true);
    EXPECT_EQ("3600", field(ID_OIP_PRICE)->GetValue());

    // Steps stop at both ends of the range: 9999 stays on a step up and 0 stays on a step down,
    // without wrapping or going negative.
    input()->SetVolume(9999);
    input()->StepVolume(true);
    EXPECT_EQ(9999, input()->GetVolume());
    input()->SetVolume(0);
    input()->StepVolume(false);
    EXPECT_EQ(0, input()->GetVolume());
    field(ID_OIP_VOLUME)->SetValue("");
    // WriteText inserts at the cursor as typing does, so the field's length rule applies: four
    // digits fit and the fifth is dropped.
    field(ID_OIP_VOLUME)->WriteText("1234");
    field(ID_OIP_VOLUME)->WriteText("5");
    EXPECT_EQ("1234", field(ID_OIP_VOLUME)->GetValue());

    // The market label goes back to limit on a typed digit, not on SetPrice.
    panel->SetMarketPrice(true);
    // A price set by the program must leave the market mark alone; the typed digit two lines below
    // is what takes it off.
    input()->SetPrice(3500);
    EXPECT_TRUE(panel->IsMarketPrice());
    field(ID_OIP_PRICE)->WriteText("1");
    EXPECT_FALSE(panel->IsMarketPrice());

    // Open/close is not written while its choice is disabled.
    input()->EnableItemsByMode(3);
    // Mode 3 has disabled the choice, so this write is ignored and the index still reads 0.
    input()->SetOpenClose(2);
    EXPECT_EQ(0, input()->GetOpenClose());
    // Enables the choice again; the stored order loaded further down has to be able to write it.
    input()->EnableItemsByMode(0);

    // After an order: 3 empties price and volume, 5 nothing.
    input()->SetInstrumentID("rb2510");
    input()->SetPriceText("3500");
    input()->SetVolume(2);
    // First the case that keeps everything, then the one that empties, so one set of field
    // contents serves both. The contract survives even the emptying one.
    input()->ClearAfterOrder(5);
    EXPECT_EQ("3500", input()->GetPriceText());
    input()->ClearAfterOrder(3);
    EXPECT_EQ("", input()->GetPriceText());
    EXPECT_EQ("", field(ID_OIP_VOLUME)->GetValue());
    EXPECT_EQ("rb2510", input()->GetInstrumentID());

    // A stored hedge order loads as index 2 with its label.
    PlatformStru_InputOrder stored;
    // Cleared before the fields are filled, so those not set below are zero and the one-character
    // flags have no stray text behind them.
    std::memset(&stored, 0, sizeof stored);
    std::strcpy(stored.InstrumentID, "rb2510");
    stored.Direction = '1';
    stored.CombOffsetFlag[0] = '3';
    stored.CombHedgeFlag[0] = '3';
    stored.OrderPriceType = '2';
    stored.LimitPrice = 3510;
    stored.VolumeTotalOriginal = 4;
    // The stored flags come back as positions in the panel's choices: hedge flag '3' as index 2,
    // offset '3' as open/close index 1, and direction '1' as a sell.
    input()->SetFromLocalOrder(stored);
    EXPECT_EQ(2, input()->m_hedge);
    EXPECT_EQ(text("OLS_HEDGE"), std::string(input()->FindWindow(ID_OIP_HEDGE_LABEL)->GetLabel().utf8_str()));
    EXPECT_FALSE(input()->IsBuy());
    EXPECT_EQ(1, input()->GetOpenClose());
    EXPECT_EQ(4, input()->GetVolume());

    // The log text: heading, then the configured rows in order.
    const std::string log = std::string(qm::GbkToWx(input()->GetUserInputText()).utf8_str());
    // Position 0 means that the text begins with the heading. The panel gives GBK, so it was
    // converted to UTF-8 first, the encoding of the literals here.
    EXPECT_EQ(0u, log.find("标准下单数据：\n合约ID=[rb2510],\t 买卖方向=[")) << log;
    EXPECT_NE(std::string::npos, log.find("价格=[3510],\t 手数=[4],\t \n")) << log;
}

TEST_F(OrderEntryPanelTest, ContractKeysAndTheChangeNotice)
{
    int notices = 0;
    std::string named;
    // Bound on the panel itself, so it sees the notice before the panel's own event table does;
    // Skip lets the panel handle it too.
    panel->Bind(wxEVT_INSTRUMENT_CHANGED, [&](wxCommandEvent& e) {
        ++notices;
        // The event carries just the number of an entry in the share store, and the contract name
        // is read from there. The other results aren't wanted, hence the null pointers.
        GetShareData(e.GetInt(), &named, nullptr, nullptr, 0, nullptr);
        e.Skip();
    });
    svc.exchanges = {{"cu2506", "SHFE"}, {"cu2507", "SHFE"}, {"cu2508", "SHFE"}, {"rb2510", "SHFE"}};
    // The service table was replaced after the panel had been made, so the panel has to load its
    // list again before the arrow keys can walk it.
    panel->LoadAccountsAndContracts();
    auto key = [&](int code) {
        wxKeyEvent k(wxEVT_KEY_DOWN);
        k.m_keyCode = code;
        // ProcessKeyDown tells the field by the event's id; without it a key could not be matched
        // to the contract field.
        k.SetId(ID_OIP_CONTRACT);
        input()->ProcessKeyDown(k);
        // True means that the panel left the key to the next handler, false that it used it up.
        return k.GetSkipped();
    };
    struct Case {
        const char* typed;
        int code;
        bool skipped;
        const char* result;
    };
    const Case cases[] = {
        {"cu", WXK_LEFT, false, "cu2506"},      // first item starting with the text
        {"cu2506", WXK_LEFT, false, "cu2506"},  // exact at the first: stays
        {"cu2507", WXK_LEFT, false, "cu2506"},  // exact: the one before
        {"cu2507", WXK_RIGHT, false, "cu2508"},
        {"rb2510", WXK_RIGHT, false, "rb2510"}, // last: stays
        {"zz", WXK_RIGHT, true, "zz"},          // nothing starts with it: passed on
    };
    for (const Case& c : cases) {
        // ChangeValue sets the text without a text event, so the count below holds the notice of
        // the key alone.
        field(ID_OIP_CONTRACT)->ChangeValue(c.typed);
        notices = 0;
        EXPECT_EQ(c.skipped, key(c.code)) << c.typed;
        EXPECT_EQ(c.result, input()->GetInstrumentID()) << c.typed;
        // A key that is taken sends exactly one notice even when the contract stays the same, as
        // at the first and last item; a key passed on sends none.
        EXPECT_EQ(c.skipped ? 0 : 1, notices) << c.typed;
        if (!c.skipped) {
            EXPECT_EQ(c.result, named);
        }
    }
    // '&' and '%' typed into the field stay text; a typed change sends one notice naming it.
    notices = 0;
    field(ID_OIP_CONTRACT)->ChangeValue("");
    field(ID_OIP_CONTRACT)->WriteText("SP a&b%");
    // Both characters must come back unchanged: '&' has a meaning in labels and '%' in format
    // strings, and a contract text must not be run through either.
    EXPECT_EQ("SP a&b%", input()->GetInstrumentID());
    EXPECT_GE(notices, 1);
    EXPECT_EQ("SP a&b%", named);
    // Up and Down pass on.
    EXPECT_TRUE(key(WXK_UP));
    EXPECT_TRUE(key(WXK_DOWN));
}

TEST_F(OrderEntryPanelTest, RiskPrompts)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    // One row is one order with its settings. The box answer is part of the row, so rows with No
    // show that a refused prompt stops the order and rows with Yes that it goes on.
    struct Case {
        const char* name;
        int volumeLimit, differ, volume;
        double price;
        int market;
        int answer;
        std::vector<std::string> keys;  // questions asked, by text key
        bool sent;
    };
    // The limits are inclusive. With tick 1, a reference price of 3500 and a distance of 2, 3502
    // passes and 3503 or 3497 asks; 3600 on the band edge passes and 3601 asks. The market row is
    // given the answer No on purpose: had anything been asked, the order would not have gone out.
    const Case cases[] = {
        {"sum equal to the limit", 3, 0, 3, 3500, 0, wxYES, {}, true},
        {"one over the limit, Yes", 3, 0, 4, 3500, 0, wxYES, {"OIP_OVERLIMITQTY"}, true},
        {"one over the limit, No", 3, 0, 4, 3500, 0, wxNO, {"OIP_OVERLIMITQTY"}, false},
        {"limit 0 never asks", 0, 0, 400, 3500, 0, wxYES, {}, true},
        {"exactly N ticks", 0, 2, 1, 3502, 0, wxYES, {}, true},
        {"one tick more", 0, 2, 1, 3503, 0, wxNO, {"OIP_OVERLIMITPRICE"}, false},
        {"below by one tick more", 0, 2, 1, 3497, 0, wxYES, {"OIP_OVERLIMITPRICE"}, true},
        {"band edge is equal", 0, 0, 1, 3600, 0, wxYES, {}, true},
        {"over the band", 0, 0, 1, 3601, 0, wxNO, {"OIP_OVERLIMITPRICE_UL"}, false},
        {"market asks nothing", 1, 2, 1, 0, 1, wxNO, {}, true},
    };
    // With a tick of 1 the price distances in the table are numbers of ticks.
    panel->m_priceTick = 1;
    svc.enabledTypes.erase(7);  // market stays market
    for (const Case& c : cases) {
        o->VolumeLimit.value = c.volumeLimit;
        o->DifferPrice.value = c.differ;
        answer = c.answer;
        questions.clear();
        svc.sent.clear();
        OrderInputRecord r = Limit(true, c.volume, c.price);
        r.market = c.market;
        int sent = 0;
        // The fourth argument is the action. 2 sends without the confirmation but still runs the
        // risk prompts.
        const int result = panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
        std::vector<std::string> expected;
        for (const std::string& k : c.keys) expected.push_back(text(k.c_str()));
        // The whole list is compared, so a question too many or in another order fails as well as
        // a missing one.
        EXPECT_EQ(expected, questions) << c.name;
        EXPECT_EQ(c.sent, !svc.sent.empty()) << c.name;
        EXPECT_EQ(c.sent ? 1 : 0, sent) << c.name;
        // A declined risk prompt gives 0. A declined confirmation, tested in
        // SplitSendingAndTheReportOfARefusedItem, gives 1 although nothing is sent, so a caller
        // has to read sent and not the result to know what went out.
        EXPECT_EQ(c.sent ? 1 : 0, result) << c.name;
    }
    EXPECT_EQ(0, confirmations);  // mode 2 never confirms
}

TEST_F(OrderEntryPanelTest, SplitSendingAndTheReportOfARefusedItem)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    // Automatic close of a long 5 (2 today), close mode 2, R = 4: close today 2 then close 2.
    svc.positions[{"rb2510", '2'}] = {5, 2};
    OrderInputRecord r = Limit(false, 4, 3500);
    r.automatic = 1;
    r.closeMode = 2;
    // The 4 asked for are made up of the 2 that are today's, flag '3', and 2 of the other 3, flag
    // '1'. Today's part goes first.
    r.requestedVolume = 4;
    int sent = 0;
    panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ('3', svc.sent[0].CombOffsetFlag[0]);
    EXPECT_EQ(2, svc.sent[0].VolumeTotalOriginal);
    EXPECT_EQ('1', svc.sent[1].CombOffsetFlag[0]);
    EXPECT_EQ(2, svc.sent[1].VolumeTotalOriginal);

    // Three items (close mode 3, R = 8): the second refused; the first went, the third did not;
    // the refused item's text and index are reported and one log record is posted; the panel
    // is cleared after the confirmed order anyway.
    svc.sent.clear();
    // One answer for each request in sending order: the first is accepted, the second refused. The
    // third 0 must stay unused, because sending stops at the refusal.
    svc.answers = {0, -2, 0};
    // 3 is the choice that empties price and volume, which the last check of this part looks for.
    o->ActionAfterOrder.value = 3;
    o->bOrderConfirm.value = true;
    input()->SetPriceText("3500");
    r.closeMode = 3;
    // The list is 2 of today's, 3 others and 3 opened, 8 in all. That is why the recorded volumes
    // below are 2 and 3 and the opening order never appears.
    r.requestedVolume = 8;
    // Taken as a base because the earlier part of the test may already have caused records.
    const int before = top->logRecords;
    panel->InsertOrder(r, sent, panel, 0, ConfirmContext());
    EXPECT_EQ(1, confirmations);
    // Two, not one: the service records the refused request too.
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ(2, svc.sent[0].VolumeTotalOriginal);
    EXPECT_EQ(3, svc.sent[1].VolumeTotalOriginal);
    ASSERT_EQ(1u, info.messages.size());
    EXPECT_EQ(CfgMgr::GetInstance()->GetText("OIP_SOF"), info.messages[0].first);
    EXPECT_NE(std::string::npos, info.messages[0].second.find("rb2510")) << info.messages[0].second;
    // The log record is posted to the main window, so it can't be there when InsertOrder returns.
    wxtest::WaitFor([&] { return top->logRecords > before; }, 1000);
    EXPECT_EQ(before + 1, top->logRecords);
    EXPECT_EQ("", input()->GetPriceText());

    // A declined confirmation sends nothing and clears nothing.
    svc.sent.clear();
    // With no answers left in the table the service accepts again, so an empty sent list below can
    // be due to the declined confirmation alone.
    svc.answers.clear();
    confirmYes = false;
    input()->SetPriceText("3500");
    sent = 0;
    // Action 1 goes through the confirmation, which now says No. The call still returns 1 while
    // sent stays 0.
    EXPECT_EQ(1, panel->InsertOrder(r, sent, panel, 1, ConfirmContext()));
    EXPECT_EQ(0, sent);
    EXPECT_TRUE(svc.sent.empty());
    EXPECT_EQ("3500", input()->GetPriceText());
}

// The failure notice writes the refused item's price with at most four decimals, in the pop-up
// and in the log record alike.
TEST_F(OrderEntryPanelTest, FailureNoticeWritesThePriceWithFourDecimals)
{
    // Turns the price distance prompt off, so these prices reach the service without a question.
    CfgMgr::GetInstance()->GetOrderCfg()->DifferPrice.value = 0;
    // The fifth decimal is rounded, 3500.12345 to 3500.1235, and no zeros are added: 3500.25 and
    // 3500 appear just so.
    const struct {
        double price;
        const char* shown;
    } cases[] = {{3500.12345, "3500.1235"}, {3500.25, "3500.25"}, {3500, "3500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        info.messages.clear();
        svc.sent.clear();
        // Exactly one refusal for each round; the table must be filled again because the round
        // before has used it.
        svc.answers = {-2};
        const size_t logsBefore = top->logs.size();
        int sent = 0;
        OrderInputRecord r = Limit(true, 1, c.price);
        panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
        ASSERT_EQ(1u, info.messages.size());
        const std::string& text = info.messages[0].second;
        EXPECT_NE(std::string::npos, text.find(c.shown)) << text;
        // Looks for the unrounded number, since the rounded text being present would not rule out
        // the long one elsewhere in the message.
        EXPECT_EQ(std::string::npos, text.find("3500.12345")) << text;
        ASSERT_TRUE(wxtest::WaitFor([&] { return top->logs.size() > logsBefore; }, 3000));
        // The size is asserted before element 4, the price, is read from the parameters.
        ASSERT_EQ(6u, top->logs.back().Params.size());
        EXPECT_EQ(c.shown, top->logs.back().Params[4].Text);
    }
}

// The pipeline's messages and the order lists' notices log the keys of their titles, not the
// texts: the log shows a title in the language of the moment, also after a change of language.
TEST_F(OrderEntryPanelTest, LoggedMessagesHoldTheirTitleKeys)
{
    CfgMgr::GetInstance()->GetOrderCfg()->DifferPrice.value = 0;
    // act causes one message by whatever route the case needs; the loop below then looks at the
    // newest log record. Both keys are compared with what the record holds, not with what is
    // displayed.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string titleKey;
        std::string formatKey;
    };
    // A business package of the id's size with a record at the offset.
    auto package = [](int bid, size_t offset, const void* record, size_t size) {
        // The package has exactly the size that belongs to its id and starts zeroed. The caller
        // picks the offset, which differs between ids (12, 16 and 24 below); offset plus size must
        // fit into the package.
        std::vector<char> p(static_cast<size_t>(GetBusinessPackageSize(bid)), 0);
        InitBusinessHead(p.data(), bid, static_cast<int>(p.size()));
        std::memcpy(p.data() + offset, record, size);
        return p;
    };
    auto event = [&](int bid, size_t offset, const void* record, size_t size) {
        const std::vector<char> p = package(bid, offset, record, size);
        ordernotice::EventNotice n;
        // An ASSERT in a lambda leaves just the lambda. The test goes on, and the wait in the loop
        // then fails because no log record came.
        ASSERT_TRUE(ordernotice::BuildEventNotice(bid, p.data(), static_cast<int>(p.size()), nullptr, n));
        // Notices of this kind take two steps: the package is first turned into an EventNotice,
        // and that is then delivered to the message window and the log.
        ordernotice::DeliverEventNotice(n, nullptr);
    };
    const Case cases[] = {
        {"a contract the service does not know (the validation message)",
         [&] {
             // ChangeValue sends no text event, so the unknown contract isn't treated as a change
             // of contract before the button checks it.
             field(ID_OIP_CONTRACT)->ChangeValue("xx9999");
             field(ID_OIP_VOLUME)->ChangeValue("1");
             input()->SetPriceText("3500");
             wxCommandEvent e(wxEVT_BUTTON, ID_CMD_SEND);
             // The event goes to the button and moves up through its parents, as a real press
             // does, until the panel handles it.
             panel->FindWindow(ID_CMD_SEND)->GetEventHandler()->ProcessEvent(e);
         },
         "OIP_ERROR", "OIP_CONTRERR"},
        {"an order the service refuses (the failure message)",
         [&] {
             svc.answers = {-2};
             int sent = 0;
             OrderInputRecord r = Limit(true, 1, 3500);
             panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
         },
         "OIP_SOF", "CDOCQPM_FORMAT"},
        {"an order refused before the exchange (the order list's status notice)",
         [&] {
             PlatformStru_OrderInfo o;
             std::strcpy(o.InstrumentID, "rb2510");
             o.OrderStatus = '5';
             o.OrderSubmitStatus = '4';
             ordernotice::ShowOrderStatusNotice(&svc, o);
         },
         "ORDERSTATUS", "CANCEL_ORDER_FORMAT"},
        {"a trade (the fill notice)",
         [&] {
             PlatformStru_TradeInfo t;
             std::strcpy(t.InstrumentID, "rb2510");
             t.Direction = '0';
             t.OffsetFlag = '0';
             t.Volume = 1;
             t.Price = 3500;
             ordernotice::ShowFillNotice(&svc, t);
         },
         "FILL_MESSAGE", "CBSOCQP_FORMAT"},
        {"an insert the front refuses (the order list's refusal notice)",
         [&] {
             CThostFtdcInputOrderField o{};
             std::strcpy(o.InstrumentID, "rb2510");
             // The record goes at byte 24 for this id, where the cancel below uses 16 and the
             // exercise return 12.
             const std::vector<char> p = package(BID_ErrRtnOrderInsert, 24, &o, sizeof o);
             ordernotice::ShowOrderInsertFailNotice(p.data(), "OIP_ERROR", true);
         },
         "OIP_ERROR", "CDOCQPM_FORMAT"},
        {"a cancel the exchange refuses",
         [&] {
             CThostFtdcOrderActionField a{};
             std::strcpy(a.InstrumentID, "rb2510");
             event(BID_ErrRtnOrderAction, 16, &a, sizeof a);
         },
         "OLS_CANCEL_ORDER_FAIL", "CVOLPRC_FORMAT"},
        {"an exercise return (a title key of its own words)",
         [&] {
             PlatformStru_ExecOrderField e;
             // Zeroes the record as raw bytes; the cast to void* tells the compiler that this is
             // meant for a class type.
             std::memset(static_cast<void*>(&e), 0, sizeof e);
             std::strcpy(e.InstrumentID, "m2509-C-3000");
             event(BID_RtnExecOrder, 12, &e, sizeof e);
         },
         ordernotice::Gbk("期权执行回报"), ordernotice::Gbk("合约: %s\n行权: %s\n数量: %d\n状态信息: \n%s")},
        {"a cancel the list refuses to send (the keyed notice)",
         [&] { ordernotice::ShowKeyedNotice("OIP_ERROR", "CANCELORDER_ERROE_SINGLE", true); },
         "OIP_ERROR", "CANCELORDER_ERROE_SINGLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t logsBefore = top->logs.size();
        c.act();
        ASSERT_TRUE(wxtest::WaitFor([&] { return top->logs.size() > logsBefore; }, 3000));
        // A copy, because logs can grow and move its elements when another record arrives.
        const LogMessage log = top->logs.back();
        EXPECT_EQ(c.titleKey, log.Title);
        EXPECT_EQ(c.formatKey, log.FormatKey);
        // Reads the same record after the text behind the key has been changed. A record holding
        // the text instead of the key would still show the old title.
        EXPECT_EQ("Other title", TitleInAnotherLanguage(log, c.titleKey));
    }
}

TEST_F(OrderEntryPanelTest, SendButtonValidation)
{
    // Sends the button event from the button itself, so that it travels up to the panel as a click
    // would.
    auto click = [&](int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        panel->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
    };
    struct Case {
        const char* contract;
        const char* volume;
        const char* price;
        double tick;
        // Each row sets one of the two keys: a refused field shows up in the message window, a
        // price off the tick in a modal box.
        const char* messageKey;  // in the trade-information window
        const char* boxKey;      // a modal box
    };
    // 3801.3 at a tick of 0.2 is 19006.5 ticks and is refused. 3801.2, used after the loop, is
    // exactly 19006 and passes.
    const Case cases[] = {
        {"xx9999", "1", "3500", 1, "OIP_CONTRERR", nullptr},
        {"rb2510", "0", "3500", 1, "OIP_QTYBIGZERO", nullptr},
        {"rb2510", "1", "3801.3", 0.2, nullptr, "CHECKSUM_PRICE_NORMAL"},
    };
    for (const Case& c : cases) {
        info.messages.clear();
        questions.clear();
        svc.sent.clear();
        field(ID_OIP_CONTRACT)->ChangeValue(c.contract);
        field(ID_OIP_VOLUME)->ChangeValue(c.volume);
        input()->SetPriceText(c.price);
        panel->m_priceTick = c.tick;
        click(ID_CMD_SEND);
        // Holds for each row, whichever way the refusal was shown.
        EXPECT_TRUE(svc.sent.empty()) << c.contract;
        if (c.messageKey) {
            ASSERT_EQ(1u, info.messages.size()) << c.contract;
            // The message window keeps the text as the language table has it, while boxes are
            // recorded in UTF-8; hence the plain GetText here and text() for the box.
            EXPECT_EQ(CfgMgr::GetInstance()->GetText(c.messageKey), info.messages[0].second);
        }
        if (c.boxKey) {
            EXPECT_EQ(std::vector<std::string>{text(c.boxKey)}, questions);
        }
    }
    // 3801.2 passes the tick check and goes out at that price.
    field(ID_OIP_VOLUME)->ChangeValue("2");
    // The contract rb2510 and the tick 0.2 are still those of the last row, so volume and price
    // are all that has to be filled in.
    input()->SetPriceText("3801.2");
    click(ID_CMD_SEND);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_DOUBLE_EQ(3801.2, svc.sent[0].LimitPrice);
    EXPECT_EQ(2, svc.sent[0].VolumeTotalOriginal);
    // The market button sends the market word as a market order (switch off: no conversion).
    svc.enabledTypes.erase(7);
    svc.sent.clear();
    field(ID_OIP_VOLUME)->ChangeValue("1");
    // The price field still holds 3801.2; the market button must send price type '1' all the same.
    click(ID_CMD_MARKET);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].OrderPriceType);
    // Cancel sets the volume to 0 and keeps the contract.
    click(ID_CMD_CANCEL);
    EXPECT_EQ("0", field(ID_OIP_VOLUME)->GetValue());
    EXPECT_EQ("rb2510", input()->GetInstrumentID());
}

TEST_F(OrderEntryPanelTest, ConfirmDialogRowsSaveTheirEdits)
{
    // The real dialog is used here, so the fixture's automatic answer is removed.
    SetConfirmHook(nullptr);
    // Owns the items. It is declared before the dialog, which keeps pointers into it and writes
    // the edits there, so that it outlives the dialog.
    OrderList list;
    AddOrderItem(&list, "880001", "rb2510", 1, 0, 2, 0, 0, 0, 0, 2, 1, 0, 3500);  // FAK limit
    AddOrderItem(&list, "880001", "rb2510", 0, 2, 1, 0, 1, 0, 0, 1, 1, 0, 0);     // market
    svc.enabledTypes.erase(7);
    // Started before the dialog is created, so that complaints of the toolkit during construction
    // and layout are caught too.
    wxtest::StderrCapture err;
    COrderConfirmDlg dlg;
    dlg.m_priceTick = 1;
    // The dialog is filled by hand: the number of items and their pointers have to be in place
    // before Show(), as the rows are made from them.
    dlg.m_count = 2;
    dlg.m_items[0] = &list.items[0];
    dlg.m_items[1] = &list.items[1];
    dlg.SetTitle(qm::GbkToWx(CfgMgr::GetInstance()->GetText("OIP_ORDERCONF")));
    // Shown without a modal loop, so the test can go on to edit the fields and call the save
    // methods itself.
    dlg.Show();
    wxtest::Settle(&dlg);
    wxtest::SaveScreenshot(&dlg, "OrderEntryPanel_ConfirmDialog");
    ASSERT_NE(nullptr, dlg.m_rows[1]);
    // The check box has the size it asks for, beside the Yes button and clear of it.
    wxWindow* check = dlg.FindWindow(1855);
    ASSERT_NE(nullptr, check);
    EXPECT_GE(check->GetSize().x, check->GetBestSize().x);
    EXPECT_GE(check->GetSize().y, check->GetBestSize().y);
    EXPECT_FALSE(check->GetRect().Intersects(dlg.FindWindow(5100)->GetRect()));
    EXPECT_TRUE(wxRect(dlg.GetClientSize()).Contains(check->GetRect()));
    EXPECT_EQ("", wxtest::ToolkitComplaints(err.Text()));
    // Each row gives two fields to the order, price then volume: 2000 and 2001 for the first row,
    // 2002 and 2003 for the second. The buttons come last.
    EXPECT_EQ((std::vector<int>{2000, 2001, 2002, 2003, 5100, 5101}), dlg.m_focusOrder);
    static_cast<wxTextCtrl*>(dlg.FindWindow(2000))->SetValue("3510");
    static_cast<wxTextCtrl*>(dlg.FindWindow(2001))->SetValue("5");
    static_cast<wxTextCtrl*>(dlg.FindWindow(2002))->SetValue("3490");
    for (int i = 0; i < 2; ++i) {
        // An item holds its order in one of two forms and kind says which: 1 is the parked form,
        // anything else the input form. Saving into the other one would leave the edit out of what
        // is sent.
        if (dlg.m_items[i]->kind == 1) dlg.m_rows[i]->SaveParkedOrder(dlg.m_items[i]->order.parked);
        else dlg.m_rows[i]->SaveOrder(dlg.m_items[i]->order.input);
    }
    // The FAK limit keeps its immediate time condition; the market item with a number becomes a day limit.
    EXPECT_EQ('1', list.items[0].order.input.TimeCondition);
    EXPECT_DOUBLE_EQ(3510, list.items[0].order.input.LimitPrice);
    EXPECT_EQ(5, list.items[0].order.input.VolumeTotalOriginal);
    EXPECT_EQ('2', list.items[1].order.input.OrderPriceType);
    EXPECT_EQ('3', list.items[1].order.input.TimeCondition);
    EXPECT_DOUBLE_EQ(3490, list.items[1].order.input.LimitPrice);
    // Hidden before the local dialog object is destroyed at the end of the test.
    dlg.Hide();
}

TEST_F(OrderEntryPanelTest, QuickOrdersFromTheQuotationPositionsAndKeys)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    // 2 sends at once and 0 does nothing. Click and double click get different values so the table
    // can tell which of the two settings was read.
    o->ClickQuotTableAction.value = 2;
    o->DoubleClickQuotTableAction.value = 0;
    o->ClickPositionAction.value = 2;
    o->MouseFastOrderDirection.value = 1;
    // The distance in ticks used below. With tick 1 a buy goes from the bid 3499 to 3501, a sell
    // from the ask 3501 to 3499, and closing a long position from the bid to 3497.
    o->PositionVolume.value = 2;
    o->bAlwaysOpen.value = false;
    o->bCtrlReverse.value = true;
    // Acts as the quotation table does: the contract and the click number, 1 or 2, go into the
    // share store, and the event carries the entry's number and the side. The result says whether
    // the entry was still there after the panel had handled the event; it is removed in either
    // case, so nothing stays behind.
    auto mouse = [&](const char* contract, int value, char side) {
        int32_t id = 0;
        PutShareData(contract, nullptr, id, 0, value);
        wxCommandEvent e(wxEVT_MOUSE_ORDER);
        e.SetInt(id);
        e.SetExtraLong(side);
        panel->GetEventHandler()->ProcessEvent(e);
        const bool left = GetShareData(id, nullptr, nullptr, nullptr, 0, nullptr);
        RemoveShareData(id);
        return left;
    };
    struct Case {
        const char* name;
        int value;
        char side;
        int shortPosition;
        bool sent;
        char direction;
        double price;
        int volume;
        char offset;
    };
    // Bid 3499, ask 3501, tick 1 (the fake's instruments), PositionVolume 2.
    const Case cases[] = {
        {"bid side buys above the bid", 1, '0', 0, true, '0', 3501, 1, '0'},
        {"ask side sells below the ask", 1, '1', 0, true, '1', 3499, 1, '0'},
        {"an opposite position is closed whole", 1, '0', 4, true, '0', 3501, 4, '1'},
        {"action 0 sends nothing", 2, '0', 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        svc.sent.clear();
        svc.positions.clear();
        // The key '3' is the short side and the pair is total and today's volume. A buy finds this
        // position opposite and closes it.
        if (c.shortPosition) svc.positions[{"rb2510", '3'}] = {c.shortPosition, 0};
        EXPECT_FALSE(mouse("rb2510", c.value, c.side)) << c.name;  // the entry is taken
        // Has to be an ASSERT, because the lines below read the first element.
        ASSERT_EQ(c.sent ? 1u : 0u, svc.sent.size()) << c.name;
        if (!c.sent) continue;
        EXPECT_EQ(c.direction, svc.sent[0].Direction) << c.name;
        EXPECT_DOUBLE_EQ(c.price, svc.sent[0].LimitPrice) << c.name;
        EXPECT_EQ(c.volume, svc.sent[0].VolumeTotalOriginal) << c.name;
        EXPECT_EQ(c.offset, svc.sent[0].CombOffsetFlag[0]) << c.name;
    }
    // bAlwaysOpen opens the default volume even against a position.
    o->bAlwaysOpen.value = true;
    svc.sent.clear();
    // The same short position of 4 that was closed whole in the table above; with the setting on,
    // the order must ignore it.
    svc.positions[{"rb2510", '3'}] = {4, 0};
    mouse("rb2510", 1, '0');
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ(1, svc.sent[0].VolumeTotalOriginal);
    EXPECT_EQ('0', svc.sent[0].CombOffsetFlag[0]);
    // An empty book side is refused with a message, nothing sent.
    svc.sent.clear();
    info.messages.clear();
    // The largest double marks a side without a price. Adding ticks to it would give no usable
    // limit, so the order has to be stopped with a message.
    svc.quotes["rb2510"].BidPrice1 = 1.7976931348623157e308;
    mouse("rb2510", 1, '0');
    EXPECT_TRUE(svc.sent.empty());
    EXPECT_EQ(1u, info.messages.size());
    // Puts the usual quote back; the position and key orders below compute their prices from it.
    svc.quotes["rb2510"] = Quote("rb2510", 3500, 3600, 3400);

    // A click on a long position that is all today's closes today below the bid, whole.
    svc.sent.clear();
    svc.positions.clear();
    svc.positions[{"rb2510", '2'}] = {3, 3};
    PlatformStru_Position p = LongPositionRow();
    // The position row travels inside the event itself, unlike the quotation click, which goes
    // through the share store.
    CarrierEvent<PlatformStru_Position> pe(wxEVT_POSITION_TO_ORDER, 8104, p);
    // 1 is the single click and takes ClickPositionAction, set to 2 above; the 7 further down
    // stands for no known click and must be ignored.
    pe.SetInt(1);
    panel->GetEventHandler()->ProcessEvent(pe);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].Direction);
    EXPECT_EQ('3', svc.sent[0].CombOffsetFlag[0]);
    EXPECT_EQ(3, svc.sent[0].VolumeTotalOriginal);
    EXPECT_DOUBLE_EQ(3497, svc.sent[0].LimitPrice);
    // Another int: nothing.
    svc.sent.clear();
    pe.SetInt(7);
    panel->GetEventHandler()->ProcessEvent(pe);
    EXPECT_TRUE(svc.sent.empty());

    // Key orders: only an entry of exactly 52 bytes counts; a sell at the ask less 2 ticks.
    svc.positions.clear();
    KeyOrderItem key;
    // Cleared first, because the record is copied as raw bytes and anything left unset would go
    // along.
    std::memset(&key, 0, sizeof key);
    std::strcpy(key.ShortKey, "F5");
    // The order is a sell, and with Price 2 it starts from the ask. OverPrice 2 takes off two
    // ticks: 3501 - 2 = 3499.
    key.BuySell = 1;
    key.Price = 2;
    key.OverPrice = 2;
    key.Action = 2;
    // Larger than the longest length tried, so an announced length of 53 still reads inside the
    // buffer.
    char bytes[60] = {};
    std::memcpy(bytes, &key, sizeof key);
    // The right length comes last on purpose: sent is cleared in each round, and the checks after
    // the loop need the order of this one.
    for (int length : {51, 53, 52}) {
        svc.sent.clear();
        int32_t id = 0;
        PutShareData("rb2510", bytes, id, length, 0);
        wxCommandEvent e(wxEVT_KEY_ORDER);
        e.SetInt(id);
        panel->GetEventHandler()->ProcessEvent(e);
        RemoveShareData(id);
        ASSERT_EQ(length == 52 ? 1u : 0u, svc.sent.size()) << length;
    }
    EXPECT_EQ('1', svc.sent[0].Direction);
    EXPECT_DOUBLE_EQ(3499, svc.sent[0].LimitPrice);
}

// A language reload repaints the five-level list, whose labels are drawn from the language table.
TEST_F(OrderEntryPanelTest, ReloadTextRepaintsTheFivePriceList)
{
    CStaticFivePriceList* list = panel->FivePriceList();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->IsShownOnScreen());
    // Shared with the handler, because the list lives until TearDown and may paint again after the
    // test body has ended; a reference to a local would then be dead.
    auto paints = std::make_shared<int>(0);
    list->Bind(wxEVT_PAINT, [paints](wxPaintEvent& e) {
        ++*paints;
        // Lets the list's own handler draw. A paint event swallowed here would leave the control
        // unpainted.
        e.Skip();
    });
    wxtest::Settle(top);
    // The condition is never true, so this simply runs the event loop for a while. Paints still
    // due from showing the window are over before the counter is set to 0.
    wxtest::WaitFor([] { return false; }, 200);
    *paints = 0;
    wxCommandEvent reload(wxEVT_REFRESH_TEXTS);
    panel->GetEventHandler()->ProcessEvent(reload);
    // Refreshing a window just marks it for painting, so the paint comes later through the loop
    // and has to be waited for.
    EXPECT_TRUE(wxtest::WaitFor([&] { return *paints > 0; }, 2000));
}

// A quotation click against a position hands the close mode the default volume as the volume
// asked for: mode 1 closes the whole position, mode 2 at most the default volume, mode 3 closes
// what the default volume reaches and opens the rest.
TEST_F(OrderEntryPanelTest, MouseOrderAsksTheCloseModeForTheDefaultVolume)
{
    // A click on the bid side buys, so the opposite position in every row is a short one.
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    o->ClickQuotTableAction.value = 2;
    o->MouseFastOrderDirection.value = 1;  // the bid side buys
    o->bAlwaysOpen.value = false;
    struct Case {
        int closeMode, position, today, defaultVolume;
        std::vector<std::pair<char, int>> sent;  // offset flag, volume, in sending order
    };
    // The rows cover a default volume above, equal to and below the position. Within a position
    // today's part is closed first: a short 4 with 1 today and a default of 3 gives 1 with flag
    // '3' and 2 with flag '1' in mode 2. In mode 3 a position of 4 with a default of 10 closes 4
    // and opens 6; with no position the whole volume opens.
    const Case cases[] = {
        {1, 4, 1, 10, {{'3', 1}, {'1', 3}}},
        {1, 4, 0, 2, {{'1', 4}}},
        {2, 4, 0, 10, {{'1', 4}}},
        {2, 4, 0, 2, {{'1', 2}}},
        {2, 4, 3, 2, {{'3', 2}}},
        {2, 4, 1, 3, {{'3', 1}, {'1', 2}}},
        {3, 4, 0, 10, {{'1', 4}, {'0', 6}}},
        {3, 4, 1, 2, {{'3', 1}, {'1', 1}}},
        {3, 4, 0, 4, {{'1', 4}}},
        {3, 0, 0, 3, {{'0', 3}}},
    };
    for (const Case& c : cases) {
        const std::string name = "mode " + std::to_string(c.closeMode) + " position " + std::to_string(c.position) +
                                 "/" + std::to_string(c.today) + " default " + std::to_string(c.defaultVolume);
        o->ProcessPositionType.value = c.closeMode;
        // The volume asked for is base volume times multiple, so with a base of 1 the multiple is
        // the default volume.
        panel->m_volumeMultiplier = c.defaultVolume;  // rb has a base volume of 1
        svc.positions.clear();
        if (c.position) svc.positions[{"rb2510", '3'}] = {c.position, c.today};
        svc.sent.clear();
        int32_t id = 0;
        PutShareData("rb2510", nullptr, id, 0, 1);
        wxCommandEvent e(wxEVT_MOUSE_ORDER);
        e.SetInt(id);
        e.SetExtraLong('0');
        panel->GetEventHandler()->ProcessEvent(e);
        std::vector<std::pair<char, int>> sent;
        // Orders are reduced to flag and volume and compared as one list, so their number and
        // sending order are checked along with the amounts. All of them must be buys.
        for (const PlatformStru_InputOrder& r : svc.sent) {
            EXPECT_EQ('0', r.Direction) << name;
            sent.push_back({r.CombOffsetFlag[0], r.VolumeTotalOriginal});
        }
        EXPECT_EQ(c.sent, sent) << name;
    }
}

// In the profit-and-loss mode a quick order first leaves the stop-loss/take-profit attachment
// whole: check, panel defaults and the plain command row. Quotation and position clicks send
// no swap, whatever the swap check says.
TEST_F(OrderEntryPanelTest, QuickOrdersLeaveTheStopPLModeAndSendNoSwap)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    o->ClickQuotTableAction.value = 2;
    o->ClickPositionAction.value = 2;
    // The quotation click opens whatever the position, so it sends exactly one order as the other
    // two sources do.
    o->bAlwaysOpen.value = true;
    const PlatformStru_Position position = LongPositionRow();
    KeyOrderItem key;
    std::memset(&key, 0, sizeof key);
    std::strcpy(key.ShortKey, "F5");
    key.Action = 2;
    // The three ways a quick order can start: quotation click, position click and key. Each is run
    // against a panel prepared the same way in the loop below.
    const std::function<void()> sources[] = {
        [&] {
            int32_t id = 0;
            PutShareData("rb2510", nullptr, id, 0, 1);
            wxCommandEvent e(wxEVT_MOUSE_ORDER);
            e.SetInt(id);
            e.SetExtraLong('0');
            panel->GetEventHandler()->ProcessEvent(e);
        },
        [&] {
            // The click on a position needs something to close. It is entered here and not before
            // the loop, because the loop clears the positions just before the source runs.
            svc.positions[{"rb2510", '2'}] = {2, 0};
            CarrierEvent<PlatformStru_Position> e(wxEVT_POSITION_TO_ORDER, 8104, position);
            e.SetInt(1);
            panel->GetEventHandler()->ProcessEvent(e);
        },
        [&] {
            int32_t id = 0;
            PutShareData("rb2510", reinterpret_cast<const char*>(&key), id, sizeof key, 0);
            wxCommandEvent e(wxEVT_KEY_ORDER);
            e.SetInt(id);
            panel->GetEventHandler()->ProcessEvent(e);
        },
    };
    for (size_t i = 0; i < 3; ++i) {
        // Entering the mode again in each round brings the panel back from what the quick order
        // before has changed.
        panel->ChangeStyleAndMode(3, 2);
        field(ID_OIP_CONTRACT)->ChangeValue("rb2510");
        wxCheckBox* check = AttachStopPL(panel);
        COrderPositionPanel* pos = panel->PositionPanel();
        static_cast<wxComboBox*>(pos->FindWindow(ID_POS_PRICE_BASE))->SetSelection(1);
        // An active stop loss of 5, a reverse offset and a ticked swap box give the reset
        // something to undo, so the checks below can't pass on an untouched panel.
        pos->SetStopLoss(true, 5);
        pos->SetReverseOffset(2);
        static_cast<wxCheckBox*>(input()->FindWindow(ID_OIP_SWAP))->SetValue(true);
        svc.sent.clear();
        svc.positions.clear();
        sources[i]();
        EXPECT_FALSE(check->GetValue()) << i;
        EXPECT_TRUE(check->IsEnabled()) << i;
        // Starts at a value the panel would not give, so the 0 checked below must have been
        // written by GetStopLoss although it returns false.
        double loss = -1;
        EXPECT_FALSE(pos->GetStopLoss(loss)) << i;
        EXPECT_EQ(0, loss) << i;
        EXPECT_EQ(1, pos->GetPriceBase()) << i;
        // The plain row is back: the send button is visible and the one belonging to the
        // attachment is hidden.
        EXPECT_TRUE(panel->FindWindow(ID_CMD_SEND)->IsShown()) << i;
        EXPECT_FALSE(panel->FindWindow(ID_CMD_PROFIT)->IsShown()) << i;
        EXPECT_TRUE(input()->FindWindow(ID_OIP_OPENCLOSE)->IsEnabled()) << i;
        ASSERT_EQ(1u, svc.sent.size()) << i;
        // The key order takes the swap check of the view.
        EXPECT_EQ(i == 2 ? 1 : 0, svc.sent[0].IsSwapOrder) << i;
    }
}

// The user-operation line of a quotation click names the action by its language text.
TEST_F(OrderEntryPanelTest, MouseOrderLogNamesTheActionByItsText)
{
    for (int action = 0; action <= 9; ++action) {
        const std::string line = OrderInsertPanel::FormatMouseOrderLog("rb2510", '0', 3, action);
        // Action 0 has no text and leaves the brackets empty. The key table starts with action 1,
        // hence the index action - 1.
        const std::string expected = action == 0 ? std::string() : CfgMgr::GetInstance()->GetText(kOrderActionKeys[action - 1]);
        const std::string tail = CfgMgr::GetInstance()->GetText("ACTIONZONE") + "[" + expected + "]\n";
        // Without this check a line shorter than the tail would make the unsigned subtraction
        // below wrap around.
        ASSERT_GE(line.size(), tail.size()) << action;
        EXPECT_EQ(tail, line.substr(line.size() - tail.size())) << action;
    }
}

TEST_F(OrderEntryPanelTest, PackagesOfExactSizesReachTheGuiThread)
{
    struct Case {
        int bid, size;
        bool posted;
    };
    // A package counts only with the size that belongs to its id. For id 8 one byte less or more
    // than 936 is refused, id 4 is refused with the size of id 6, and id 10 isn't accepted with
    // any of the sizes tried.
    const Case cases[] = {{4, 384, true}, {5, 384, true}, {6, 320, true}, {7, 512, true}, {8, 936, true},
                          {9, 416, true}, {8, 935, false}, {8, 937, false}, {10, 384, false}, {4, 320, false}};
    for (const Case& c : cases) {
        // Longer than the largest size written into the head, so copying by that size never leaves
        // the buffer.
        std::vector<char> package(1000, 0);
        BusinessHead head{c.bid, 0, c.size};
        std::memcpy(package.data(), &head, sizeof head);
        const int before = panel->m_packagesHandled;
        // The callbacks are static and return 0 for accepted and refused packages alike;
        // m_packagesHandled is what tells them apart.
        EXPECT_EQ(0, c.bid == 9 ? OrderInsertPanel::OnTradePackage(8101, package.data())
                                : OrderInsertPanel::OnOrderPackage(8101, package.data()));
        // An accepted package is waited for until the GUI thread has handled it. For a refused one
        // the wait just gives a wrong delivery a short time to show itself.
        wxtest::WaitFor([&] { return panel->m_packagesHandled > before; }, c.posted ? 1000 : 100);
        EXPECT_EQ(before + (c.posted ? 1 : 0), panel->m_packagesHandled) << c.bid << " " << c.size;
    }
}

TEST_F(OrderEntryPanelTest, CommandRowPerMode)
{
    COrderInsertCommandPanel* row = panel->CommandPanel();
    struct Case {
        int mode, platformType;
        bool parkedEnabled;
        std::vector<int> shown, list;
        wxSize cancel;
    };
    // Shown buttons and walking order are separate: mode 0 shows four buttons but gives an empty
    // list, and mode 3 lists them in another order than by id. Button 31101 is 21 pixels high
    // where it shares the row, in modes 0 and 3, and 44 in the others.
    const Case cases[] = {
        {0, 1, true, {31100, 31101, 31102, 31106}, {}, wxSize(85, 21)},
        {1, 1, true, {31101, 31103}, {31103, 31101}, wxSize(85, 44)},
        {3, 1, true, {31100, 31101, 31102, 31106}, {31100, 31101, 31106, 31102}, wxSize(85, 21)},
        {4, 1, true, {31101, 31107}, {31107, 31101}, wxSize(85, 44)},
        {5, 1, true, {31101, 31109}, {31109, 31101}, wxSize(85, 44)},
        {7, 1, true, {}, {}, wxSize(85, 44)},
        {2, 2, true, {31101, 31108}, {31108, 31101}, wxSize(85, 44)},
        {0, 1, false, {31100, 31101, 31102}, {}, wxSize(85, 21)},
    };
    for (const Case& c : cases) {
        // Platform type and enabled order types are read from the service while the row is
        // arranged, so they are set before ShowButtonsForMode.
        svc.platformType = c.platformType;
        if (c.parkedEnabled) svc.enabledTypes.insert(8);
        else svc.enabledTypes.erase(8);
        row->ShowButtonsForMode(c.mode);
        std::vector<int> shown, list;
        for (int id = 31100; id <= 31110; ++id)
            if (row->FindWindow(id) && row->FindWindow(id)->IsShown()) shown.push_back(id);
        row->GetButtonList(list);
        EXPECT_EQ(c.shown, shown) << c.mode << " type " << c.platformType;
        EXPECT_EQ(c.list, list) << c.mode << " type " << c.platformType;
        EXPECT_EQ(c.cancel, row->FindWindow(31101)->GetSize()) << c.mode << " type " << c.platformType;
        // Without the parked type, button 31106 is gone and 31102 has to stand at (88, 23).
        if (!c.parkedEnabled) {
            EXPECT_EQ(wxPoint(88, 23), row->FindWindow(31102)->GetPosition());
            EXPECT_EQ(wxSize(85, 21), row->FindWindow(31102)->GetSize());
        }
    }
    // Undoes what the last row of the table changed, so that the parked button exists for the
    // checks below.
    svc.platformType = 1;
    svc.enabledTypes.insert(8);
    row->ShowButtonsForMode(0);
    // The attachment puts 31105 in the place of 31100 and disables 31106 without hiding it;
    // switching it off has to bring the plain row back.
    row->SetStopPLMode(true);
    EXPECT_FALSE(row->FindWindow(31100)->IsShown());
    EXPECT_TRUE(row->FindWindow(31105)->IsShown());
    EXPECT_FALSE(row->FindWindow(31106)->IsEnabled());
    row->SetStopPLMode(false);
    EXPECT_TRUE(row->FindWindow(31100)->IsShown());
    EXPECT_TRUE(row->FindWindow(31102)->IsEnabled());
}

TEST_F(OrderEntryPanelTest, ConfirmCheckBoxTurnsTheSourcesSettingOff)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    // One key order is set up because source 6 looks its setting up by the key's name.
    o->KeyOrderDataNum = 1;
    std::strcpy(o->KeyOrderData[0].ShortKey, "F5");
    o->KeyOrderData[0].Action = 1;
    struct Case {
        int source;
        std::function<int()> read;
    };
    // Each source has a reader for its one setting. The same readers later count how many settings
    // have moved, so a new source belongs in this table.
    const Case cases[] = {
        {1, [o] { return (int)o->bOrderConfirm.value; }},
        {2, [o] { return o->ClickQuotTableAction.value; }},
        {3, [o] { return o->DoubleClickQuotTableAction.value; }},
        {4, [o] { return o->ClickPositionAction.value; }},
        {5, [o] { return o->DoubleClickPositionAction.value; }},
        {6, [o] { return o->KeyOrderData[0].Action; }},
    };
    for (const Case& c : cases) {
        // All settings go back to 1, the value that asks first, before each round; the count below
        // depends on nothing else being different from 1.
        o->bOrderConfirm.value = true;
        o->ClickQuotTableAction.value = o->DoubleClickQuotTableAction.value = 1;
        o->ClickPositionAction.value = o->DoubleClickPositionAction.value = 1;
        o->KeyOrderData[0].Action = 1;
        ConfirmContext ctx;
        ctx.source = c.source;
        // Names the key order to change. It is set for every source, though the key is looked up
        // for source 6.
        ctx.text = "F5";
        UpdateOrderCfgFromDialog(ctx);
        // The general setting is a flag and becomes 0. The others are actions and become 2, which
        // sends without asking, not 0, which would switch the click off.
        EXPECT_EQ(c.source == 1 ? 0 : 2, c.read()) << c.source;
        // The others stay.
        int changed = 0;
        // The changed setting is counted through the same readers, so exactly one may differ from
        // 1 whichever source was used.
        for (const Case& other : cases) changed += other.read() != 1;
        EXPECT_EQ(1, changed) << c.source;
    }
}

// The box's choice reaches the user file: a slot it changes is marked, one already at the new
// value is left unmarked; of two key orders with the same key only the first changes.
TEST_F(OrderEntryPanelTest, ConfirmCheckBoxMarksTheChangedSettingForTheUserFile)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    struct Case {
        int source;
        CfgInt* slot;
        int before;
        bool marked;
    };
    // The earlier value doesn't matter, as 0 and 9 become 2 and are marked just like 1. A slot
    // that is already 2 must stay unmarked.
    const Case cases[] = {{2, &o->ClickQuotTableAction, 1, true},       {3, &o->DoubleClickQuotTableAction, 0, true},
                          {4, &o->ClickPositionAction, 9, true},        {5, &o->DoubleClickPositionAction, 1, true},
                          {2, &o->ClickQuotTableAction, 2, false},      {5, &o->DoubleClickPositionAction, 2, false}};
    for (const Case& c : cases) {
        c.slot->value = c.before;
        // Cleared by hand, since writing the value here is preparation and not a change to be
        // saved.
        c.slot->modified = false;
        ConfirmContext ctx;
        ctx.source = c.source;
        UpdateOrderCfgFromDialog(ctx);
        EXPECT_EQ(2, c.slot->value) << c.source;
        EXPECT_EQ(c.marked, c.slot->modified) << c.source << " from " << c.before;
    }
    for (const bool before : {true, false}) {
        o->bOrderConfirm.value = before;
        o->bOrderConfirm.modified = false;
        ConfirmContext ctx;
        ctx.source = 1;
        UpdateOrderCfgFromDialog(ctx);
        EXPECT_FALSE(o->bOrderConfirm.value);
        // The flag ends up false in both rounds, but is marked just when it was true before: the
        // mark follows the change, not the call.
        EXPECT_EQ(before, o->bOrderConfirm.modified);
    }
    // Two entries with the same key. The search stops at the first match, so the second keeps its
    // 1.
    o->KeyOrderDataNum = 2;
    for (int i = 0; i < 2; ++i) {
        std::strcpy(o->KeyOrderData[i].ShortKey, "F6");
        o->KeyOrderData[i].Action = 1;
    }
    ConfirmContext key;
    key.source = 6;
    key.text = "F6";
    UpdateOrderCfgFromDialog(key);
    EXPECT_EQ(2, o->KeyOrderData[0].Action);
    EXPECT_EQ(1, o->KeyOrderData[1].Action);
}

TEST_F(OrderEntryPanelTest, KeysWalkTheFocusOrder)
{
    // Wraps a key in a carrier event, as the main window does, and reports whether the panel
    // passed it back. False means that the panel used the key up.
    auto carry = [&](int code, bool shift) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.m_shiftDown = shift;
        KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, key);
        panel->GetEventHandler()->ProcessEvent(carrier);
        return carrier.GetSkipped();
    };
    // Inner parts of a combined control have ids below the first field's id, so for them the
    // parent's id is taken.
    auto focusedId = [] {
        wxWindow* f = wxWindow::FindFocus();
        if (!f) return 0;
        return f->GetId() >= ID_OIP_CONTRACT ? f->GetId() : (f->GetParent() ? f->GetParent()->GetId() : 0);
    };
    const std::vector<int> order = panel->FocusList();
    // Asserted before order[1] and order.back() are used. The five are the fields of mode 0.
    ASSERT_EQ(5u, order.size());
    field(ID_OIP_CONTRACT)->SetFocus();
    wxtest::WaitFor([&] { return focusedId() == ID_OIP_CONTRACT; });
    // Shift+Tab on the first control goes to the last.
    EXPECT_FALSE(carry(WXK_TAB, true));
    // The panel answers before the focus has moved, so the new place has to be waited for.
    EXPECT_TRUE(wxtest::WaitFor([&] { return focusedId() == order.back(); }));
    // Enter on the last is handed back to the main window.
    EXPECT_TRUE(carry(WXK_RETURN, false));
    // Enter on the first moves to the second.
    field(ID_OIP_CONTRACT)->SetFocus();
    wxtest::WaitFor([&] { return focusedId() == ID_OIP_CONTRACT; });
    EXPECT_FALSE(carry(WXK_RETURN, false));
    EXPECT_TRUE(wxtest::WaitFor([&] { return focusedId() == order[1]; }));
}

// A key taken as a volume multiple is used up: the main window does not type it into the field.
TEST_F(OrderEntryPanelTest, AVolumeShortcutKeyIsNotTypedIntoTheField)
{
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    o->OrderMultiDataNum = 1;
    // Makes K a shortcut for the multiple 3. J is left without an entry for the counter-check.
    std::strcpy(o->OrderMultiData[0].ShortKey, "K");
    o->OrderMultiData[0].Volume = 3;
    // The panel keeps its own table of these keys. Changing the settings alone has no effect until
    // the table is built again.
    panel->RebuildHotKeyVolumes();
    auto carry = [&](int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, key);
        panel->GetEventHandler()->ProcessEvent(carrier);
        return carrier.GetSkipped();
    };
    struct Case {
        int field;
        int code;
        bool typed;
        int multiplier;
    };
    // In the price field as well as in the volume field K sets the multiple to 3 and is used up,
    // while J is passed back for typing and leaves the multiple at 1.
    const Case cases[] = {{ID_OIP_PRICE, 'K', false, 3}, {ID_OIP_VOLUME, 'K', false, 3}, {ID_OIP_PRICE, 'J', true, 1}};
    for (const Case& c : cases) {
        // Reset in each round, so a 3 left from the row before can't pass for the effect of this
        // key.
        panel->m_volumeMultiplier = 1;
        field(c.field)->SetFocus();
        ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == field(c.field); })) << c.field;
        EXPECT_EQ(c.typed, carry(c.code)) << c.field << " " << (char)c.code;
        EXPECT_EQ(c.multiplier, panel->m_volumeMultiplier) << c.field << " " << (char)c.code;
    }
}

TEST_F(OrderEntryPanelTest, ConfirmDialogAnswersByKey)
{
    // The real modal dialog has to appear, so the automatic answer is taken out.
    SetConfirmHook(nullptr);
    struct Case {
        int code;
        int modifiers;
        bool sent;
    };
    // Letters answer in either case and also with Ctrl held. Yes has the focus when the key is
    // pressed, so N and Escape are shown to win over the focused button.
    const Case cases[] = {{'y', wxMOD_NONE, true}, {'Y', wxMOD_SHIFT, true}, {'y', wxMOD_CONTROL, true},
                          {'n', wxMOD_NONE, false}, {'N', wxMOD_SHIFT, false}, {WXK_ESCAPE, wxMOD_NONE, false},
                          {WXK_RETURN, wxMOD_NONE, true}};
    for (const Case& c : cases) {
        svc.sent.clear();
        bool pressed = false;
        int ticks = 0;
        wxTimer timer;
        // InsertOrder doesn't return while the dialog is open. The timer keeps running inside the
        // dialog's own event loop and is the way to press a key there.
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            COrderConfirmDlg* dlg = nullptr;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<COrderConfirmDlg*>(w)) dlg = d;
            if (!dlg || !dlg->IsShown()) return;
            // 100 ticks of 50 ms make the 5 seconds. Closing with No then lets InsertOrder return,
            // and pressed tells that the key was never sent.
            if (++ticks > 100) {  // never hang the run: give up after 5 s
                dlg->EndModal(wxID_NO);
                return;
            }
            wxWindow* yes = dlg->FindWindow(5100);
            wxUIActionSimulator sim;
            const wxPoint centre = dlg->GetScreenRect().GetPosition() + wxPoint(20, 20);
            // One step for each tick: first the pointer into the dialog, then the focus on Yes,
            // then the key. Each step has to take effect in the event loop before the next one
            // makes sense.
            if (wxGetMousePosition() != centre) {
                sim.MouseMove(centre);
                return;
            }
            if (!yes || wxWindow::FindFocus() != yes) {
                dlg->Raise();
                if (yes) yes->SetFocus();
                return;
            }
            // The dialog may still be up on the next tick, and a second key press could then land
            // in another window.
            if (pressed) return;
            pressed = true;
            // The simulator is given the lower-case letter with Shift, which is how a keyboard
            // makes the capital.
            if (c.code == 'Y' || c.code == 'N') sim.Char(c.code == 'Y' ? 'y' : 'n', wxMOD_SHIFT);
            else sim.Char(c.code, c.modifiers);
        });
        timer.Start(50);
        OrderInputRecord r = Limit(true, 1, 3500);
        int sent = 0;
        panel->InsertOrder(r, sent, panel, 1, ConfirmContext());
        timer.Stop();
        EXPECT_TRUE(pressed) << c.code;
        EXPECT_EQ(c.sent, !svc.sent.empty()) << c.code << " " << c.modifiers;
    }
}

TEST_F(OrderEntryPanelTest, DestroyedWhileAThreadPostsPackages)
{
    // Shared between the test and the posting thread without a lock, hence atomic. Both are
    // declared before the thread, which refers to them until it is joined.
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::thread poster([&] {
        std::vector<char> package(1000, 0);
        // Id 8 with 936 bytes passes the size check, so these calls really put packages into the
        // GUI queue.
        BusinessHead head{8, 0, 936};
        std::memcpy(package.data(), &head, sizeof head);
        // Bursts with pauses, as the data center delivers them, so the GUI thread keeps up.
        while (!stop) {
            OrderInsertPanel::OnOrderPackage(8101, package.data());
            if (++calls % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    // Makes sure that the thread is well under way before the panel is destroyed in the middle of
    // it.
    wxtest::WaitFor([&] { return calls > 2000; }, 5000);
    // Some posted copies wait in the queue when the panel goes.
    panel->Destroy();
    panel = nullptr;
    // Another 2000 calls have to get through without a panel, so the callback is used both during
    // and after its destruction.
    const long atDestroy = calls;
    wxtest::WaitFor([&] { return calls > atDestroy + 2000; }, 5000);
    stop = true;
    // The thread has to be joined before the function returns: it refers to locals here, and
    // destroying a joinable std::thread ends the program. An ASSERT between its start and this
    // line would skip the join.
    poster.join();
    // Delivers what is still queued for the destroyed panel while there is no new one, so nothing
    // old can be counted below.
    wxTheApp->ProcessPendingEvents();
    wxtest::WaitFor([] { return false; }, 100);
    // A new panel takes packages again.
    panel = CreateOrderInsertPanel(top);
    std::vector<char> package(1000, 0);
    BusinessHead head{9, 0, 416};
    std::memcpy(package.data(), &head, sizeof head);
    OrderInsertPanel::OnTradePackage(8101, package.data());
    // Exactly 1: a new panel starts at 0, and a package left over from the old one would make the
    // count larger.
    EXPECT_TRUE(wxtest::WaitFor([&] { return panel->m_packagesHandled == 1; }, 1000));
}

TEST_F(OrderEntryPanelTest, ContractChangeTakesTheIdOnceAndSubscribesOnce)
{
    // Contract and quote have to be known to the service before the id is typed, because the panel
    // looks both up on the change.
    svc.exchanges["cu2508"] = "SHFE";
    svc.quotes["cu2508"] = Quote("cu2508", 78000, 80000, 76000);
    int posted = 0;
    top->Bind(wxEVT_ORDER_INSTRUMENT_CHANGED, [&](wxCommandEvent& e) {
        ++posted;
        // The receiver of the notice has to remove the entry, or the share store would keep one
        // for every change.
        RemoveShareData(e.GetInt());
    });
    svc.subscriptions.clear();
    field(ID_OIP_CONTRACT)->ChangeValue("");
    // The whole text arrives in one insertion and so in one change. Typed in capitals, it has to
    // be replaced by the service's own spelling without a second round of notices.
    field(ID_OIP_CONTRACT)->WriteText("CU2508");
    EXPECT_EQ("cu2508", input()->GetInstrumentID());
    EXPECT_EQ("78001", std::string(input()->GetPriceText().utf8_str()));  // the ask, for a buy
    EXPECT_EQ(1, input()->GetVolume());
    // The contract's quotes are subscribed (the one before, of any earlier panel, withdrawn).
    ASSERT_FALSE(svc.subscriptions.empty());
    // The second member of the pair tells the direction: 0 subscribes and 1 withdraws.
    EXPECT_EQ(std::make_pair(std::string("cu2508"), 0), svc.subscriptions.back());
    // Typed again: no second subscription.
    svc.subscriptions.clear();
    field(ID_OIP_CONTRACT)->ChangeValue("");
    field(ID_OIP_CONTRACT)->WriteText("cu2508");
    EXPECT_TRUE(svc.subscriptions.empty());
    // Another contract: the old one goes, the new one comes.
    field(ID_OIP_CONTRACT)->ChangeValue("");
    field(ID_OIP_CONTRACT)->WriteText("rb2510");
    // The comparison covers the order as well: the old contract is withdrawn before the new one is
    // subscribed.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"cu2508", 1}, {"rb2510", 0}}), svc.subscriptions);
    // A combination: legs first, in and out.
    const std::string comb = "SP rb2510&rb2601";
    svc.exchanges[comb] = "SHFE";
    // Product class '3' marks a combination, for which the two legs are subscribed along with the
    // combination itself.
    svc.productClasses[comb] = '3';
    svc.subscriptions.clear();
    field(ID_OIP_CONTRACT)->ChangeValue("");
    field(ID_OIP_CONTRACT)->WriteText(comb);
    field(ID_OIP_CONTRACT)->ChangeValue("");
    field(ID_OIP_CONTRACT)->WriteText("cu2508");
    // Coming from rb2510, the plain contract is withdrawn first and then subscribed again as a
    // leg. On leaving, both legs go before the combination, and cu2508 comes last.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"rb2510", 1}, {"rb2510", 0}, {"rb2601", 0}, {comb, 0},
                                                        {"rb2510", 1}, {"rb2601", 1}, {comb, 1}, {"cu2508", 0}}),
              svc.subscriptions);
    wxtest::WaitFor([&] { return posted >= 5; }, 1000);
    // One for each text typed: CU2508, cu2508 again, rb2510, the combination and cu2508. Typing
    // the same contract again is reported although it isn't subscribed again, and emptying the
    // field isn't reported.
    EXPECT_EQ(5, posted);  // each change reaches the main window
}

TEST_F(OrderEntryPanelTest, ToggleLabelsPostTheirEventOnce)
{
    // -1 is neither on nor off, so an event that never came can't be taken for one.
    int autoEvents = 0, priceEvents = 0, lastAuto = -1, lastPrice = -1;
    panel->Bind(wxEVT_AUTO_OPENCLOSE_CHANGED, [&](wxCommandEvent& e) {
        ++autoEvents;
        lastAuto = e.GetInt();
        e.Skip();
    });
    // Not skipped, so the event ends here; the market state checked at the end must have been set
    // by the click itself.
    panel->Bind(wxEVT_PRICE_FOLLOW_CHANGED, [&](wxCommandEvent& e) {
        ++priceEvents;
        lastPrice = e.GetInt();
    });
    // Both start switched off, so one click has to turn each on. A click handled twice would
    // switch it back and send two events.
    panel->SetAutoOpenClose(false);
    panel->SetMarketPrice(false);
    wxtest::Settle(top);
    for (int id : {ID_OIP_OPENCLOSE_TOGGLE, ID_OIP_PRICE_TOGGLE}) {
        wxWindow* label = input()->FindWindow(id);
        wxUIActionSimulator sim;
        const wxRect r = label->GetScreenRect();
        const wxPoint at(r.x + r.width / 2, r.y + r.height / 2);
        sim.MouseMove(at);
        // The click is sent to wherever the pointer is, so its arrival on the label is awaited
        // first.
        wxtest::WaitFor([&] { return wxGetMousePosition() == at; }, 2000);
        sim.MouseClick();
    }
    wxtest::WaitFor([&] { return autoEvents >= 1 && priceEvents >= 1; }, 2000);
    // Gives a second, unwanted event time to arrive before the counts are compared.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(1, autoEvents);
    EXPECT_EQ(1, priceEvents);
    EXPECT_EQ(1, lastAuto);   // now automatic
    EXPECT_EQ(1, lastPrice);  // now market price
    EXPECT_TRUE(panel->IsAutoOpenClose());
    EXPECT_TRUE(panel->IsMarketPrice());
}

namespace {

// Makes an order record for the service's list or for a return package. By default it is an order
// without a trigger condition from front 1, session 100, the session the tests register as their
// own.
PlatformStru_OrderInfo Working(const char* sysId, const char* contract, char direction, char offset, char status,
                               char condition = '1', int front = 1, int session = 100)
{
    PlatformStru_OrderInfo o;
    // Everything not set below is zero, so the text fields end properly after strcpy.
    qm::stru::ZeroFill(o);
    std::strcpy(o.OrderSysID, sysId);
    std::strcpy(o.InstrumentID, contract);
    o.Direction = direction;
    o.CombOffsetFlag[0] = offset;
    o.CombHedgeFlag[0] = '1';
    o.OrderStatus = status;
    o.ContingentCondition = condition;
    o.OrderPriceType = '2';
    o.LimitPrice = 3510;
    o.VolumeTotalOriginal = 1;
    o.FrontID = front;
    o.SessionID = session;
    return o;
}

template <class Record>
void PostPackage(int bid, const Record& record)
{
    // Sized by the id, because the panel drops a package whose length doesn't fit. The record goes
    // to byte 16 and has to fit into the rest.
    std::vector<char> package((size_t)GetBusinessPackageSize(bid), 0);
    BusinessHead head{bid, 0, GetBusinessPackageSize(bid)};
    std::memcpy(package.data(), &head, sizeof head);
    std::memcpy(package.data() + 16, &record, sizeof record);
    OrderInsertPanel::OnOrderPackage(8101, package.data());
}

} // namespace

TEST_F(OrderEntryPanelTest, CancelThenSendWaitsForEveryCancel)
{
    // Registers front 1, session 100 as this user's session, which is what Working() puts into its
    // records; confirmations are told apart by it.
    SetOwnSessionUser("880001", "20250611");
    AddOwnSession(1, 100);
    // None of the 3 are today's, so the order held back is a single plain close and sent.size() is
    // 0 or 1 throughout.
    svc.positions[{"rb2510", '2'}] = {3, 0};
    auto sellAll = [&] {
        OrderInputRecord r = Limit(false, 3, 3500);
        r.automatic = 1;
        r.closeMode = 2;
        r.requestedVolume = 3;
        int sent = 0;
        panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
    };
    auto tick = [&] {
        wxTimer t(panel, 31207);
        wxTimerEvent e(t);
        panel->GetEventHandler()->ProcessEvent(e);
    };
    // Waits until the panel has handled that many packages in all. A check that nothing was sent
    // means something only after this.
    auto pump = [&](int handled) { wxtest::WaitFor([&] { return panel->m_packagesHandled >= handled; }, 1000); };

    // No working close order: sent at once.
    sellAll();
    EXPECT_TRUE(svc.cancelled.empty());
    EXPECT_EQ(1u, svc.sent.size());

    // Only the working closes of the contract and direction are cancelled.
    svc.sent.clear();
    // Just 11 and 18 qualify. 12 is a buy, 13 opens, 14 waits for a condition, 15 and 16 are no
    // longer working, and 17 is another contract. 18 shows that closing today and status 'a' count
    // too.
    svc.orders = {Working("  11", "rb2510", '1', '1', '3'), Working("12", "rb2510", '0', '1', '3'),
                  Working("13", "rb2510", '1', '0', '3'), Working("14", "rb2510", '1', '1', '3', '2'),
                  Working("15", "rb2510", '1', '1', '0'), Working("16", "rb2510", '1', '1', '5'),
                  Working("17", "cu2508", '1', '1', '3'), Working("18", "rb2510", '1', '3', 'a')};
    sellAll();
    // The order number goes back to the service with its leading spaces, exactly as it came.
    EXPECT_EQ((std::vector<std::string>{"  11", "18"}), svc.cancelled);
    EXPECT_TRUE(svc.sent.empty());
    int handled = panel->m_packagesHandled;
    // The first confirmation does not send, another session's changes nothing, the second sends.
    PostPackage(8, Working("11", "rb2510", '1', '1', '5'));
    PostPackage(8, Working("18", "rb2510", '1', '3', '5', '1', 9, 9));
    // Both packages have been handled by now, so the empty list below shows that neither released
    // the order.
    pump(handled += 2);
    EXPECT_TRUE(svc.sent.empty());
    // The number has one leading space where the order list has none; the two must still be
    // matched.
    PostPackage(8, Working(" 18", "rb2510", '1', '3', '5'));
    pump(handled += 1);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ(3, svc.sent[0].VolumeTotalOriginal);
    EXPECT_EQ('1', svc.sent[0].CombOffsetFlag[0]);

    // A rejected cancel releases the list at once.
    svc.sent.clear();
    svc.cancelled.clear();
    // The order table still holds 11 and 18 as working, so the same two cancels are sent again and
    // the order waits.
    sellAll();
    CThostFtdcOrderActionField rejected{};
    std::strcpy(rejected.OrderSysID, "11");
    // One rejection is enough, though the answer for 18 is still open: with a close order staying
    // in the market there is nothing more to wait for.
    PostPackage(7, rejected);
    pump(handled += 1);
    EXPECT_EQ(1u, svc.sent.size());

    // Unconfirmed: given up on the third tick with the message; a late confirmation is ignored.
    svc.sent.clear();
    info.messages.clear();
    sellAll();
    // The list survives two ticks without a word; the third gives it up.
    tick();
    tick();
    EXPECT_TRUE(info.messages.empty());
    const size_t logsBefore = top->logs.size();
    tick();
    ASSERT_EQ(1u, info.messages.size());
    EXPECT_EQ(CfgMgr::GetInstance()->GetText("CANCEL_OVER_TIME"), info.messages[0].first);
    // The log entry carries the cancel lines and the list's description, as the pop-up does.
    EXPECT_NE(std::string::npos, info.messages[0].second.find("18")) << info.messages[0].second;
    ASSERT_TRUE(wxtest::WaitFor([&] { return top->logs.size() > logsBefore; }, 3000));
    EXPECT_EQ("CANCEL_OVER_TIME", top->logs.back().Title);
    EXPECT_EQ("Other title", TitleInAnotherLanguage(top->logs.back(), "CANCEL_OVER_TIME"));
    // The text of this message is put together from the cancelled orders, so the record carries it
    // ready made, while the title stays a key.
    EXPECT_EQ(info.messages[0].second, top->logs.back().FormatKey);
    PostPackage(8, Working("11", "rb2510", '1', '1', '5'));
    PostPackage(8, Working("18", "rb2510", '1', '3', '5'));
    // The late confirmations are waited for until handled; they must find no list left to send.
    pump(handled += 2);
    EXPECT_TRUE(svc.sent.empty());

    // A refused cancel request: the earlier stays sent, the list is dropped and the refusal shown.
    info.messages.clear();
    svc.cancelled.clear();
    // One answer for each cancel request: the first is accepted and the second refused.
    svc.actionAnswers = {0, -1};
    sellAll();
    EXPECT_EQ(2u, svc.cancelled.size());
    ASSERT_EQ(1u, info.messages.size());
    EXPECT_EQ(CfgMgr::GetInstance()->GetText("OIP_SOF"), info.messages[0].first);
    // Three ticks would bring the time-out message if the list were still waiting, so the
    // unchanged count shows that it was dropped.
    tick();
    tick();
    tick();
    EXPECT_EQ(1u, info.messages.size());  // nothing pending
    EXPECT_TRUE(svc.sent.empty());
}

// The one-second tick: the panels' limits follow the entered contract's quote, 0 without a
// contract; without a quote service the tick does nothing, not even count a pending list down.
TEST_F(OrderEntryPanelTest, TickTakesTheLimitsAndWaitsForAQuoteService)
{
    // The numbers are last price, upper limit and lower limit.
    svc.quotes["rb2510"] = Quote("rb2510", 3500, 3600, 3400);
    panel->SetInstrumentID("rb2510");
    Tick();
    // One tick hands the limits to the panel and on to its parts; they are read from different
    // parts to show that each was reached.
    EXPECT_EQ(3600, panel->m_upperLimit);
    EXPECT_EQ(3600, input()->m_upperLimit);
    EXPECT_EQ(3400, panel->ConditionPanel()->m_lowerLimit);
    // Without a contract the old limits must not stay behind, as they would clamp the prices of
    // whatever is entered next.
    panel->SetInstrumentID("");
    Tick();
    EXPECT_EQ(0, panel->m_upperLimit);
    EXPECT_EQ(0, panel->m_lowerLimit);
    EXPECT_EQ(0, input()->m_upperLimit);
    EXPECT_EQ(0, panel->StopPanel()->m_lowerLimit);

    // A list waiting for its cancels outlives any number of ticks without a quote service.
    SetOwnSessionUser("880001", "20250611");
    AddOwnSession(1, 100);
    svc.positions[{"rb2510", '2'}] = {3, 0};
    svc.orders = {Working("11", "rb2510", '1', '1', '3')};
    OrderInputRecord r = AutoCloseSell(3);
    int sent = 0;
    panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
    // Asserted because the rest needs a list that is really waiting: one cancel is out and no
    // confirmation comes.
    ASSERT_EQ((std::vector<std::string>{"11"}), svc.cancelled);
    info.messages.clear();
    SetOrderEntrySvrOverride(nullptr);
    // Makes sure that no other service takes over while the override is empty; the ticks below
    // would otherwise count.
    ASSERT_EQ(nullptr, OrderEntrySvr());
    // One more than the three ticks after which a waiting list is given up.
    for (int i = 0; i < 4; ++i) Tick();
    SetOrderEntrySvrOverride(&svc);
    EXPECT_TRUE(info.messages.empty());
    // Takes the full three ticks. Had any of the four before been counted, the message would have
    // come earlier.
    for (int i = 0; i < 3; ++i) Tick();
    ASSERT_EQ(1u, info.messages.size());
    EXPECT_EQ(CfgMgr::GetInstance()->GetText("CANCEL_OVER_TIME"), info.messages[0].first);
}

// With the open/close label on automatic the buttons send the choice on screen as it is: the
// working close orders of the contract stay, and the volume is not split by the position.
TEST_F(OrderEntryPanelTest, AutomaticLabelSendsAsShownAndCancelsNothing)
{
    SetOwnSessionUser("880001", "20250611");
    AddOwnSession(1, 100);
    // Chosen so that a split would show: closing 2 out of 3 with 1 of today's would give two
    // orders of 1 with different flags, not one order of 2.
    svc.positions[{"rb2510", '2'}] = {3, 1};
    // Both orders are of the kind that CancelThenSendWaitsForEveryCancel sees cancelled first, so
    // an empty cancelled list has meaning here.
    svc.orders = {Working("11", "rb2510", '1', '1', '3'), Working("12", "rb2510", '1', '3', '3')};
    // Keeps the market button from turning its order into a limit order.
    svc.enabledTypes.erase(7);
    struct Case {
        int mode;
        int button;
    };
    const Case cases[] = {{0, ID_CMD_SEND}, {0, ID_CMD_MARKET}, {5, ID_CMD_FAKFOK}};
    for (const Case& c : cases) {
        panel->ChangeStyleAndMode(c.mode, 2);
        field(ID_OIP_CONTRACT)->ChangeValue("rb2510");
        panel->m_priceTick = 1;
        panel->SetDirection(false);
        // The automatic label is set first and the choice after it: index 2 is what the buttons
        // have to send, as offset '1'.
        panel->SetAutoOpenClose(true);
        panel->SetOpenClose(2);
        input()->SetPriceText("3500");
        input()->SetVolume(2);
        // Not above the volume of 2, so the FAK button has no question to ask.
        if (c.mode == 5) panel->FakFokPanel()->SetMinVolume(1);
        svc.sent.clear();
        svc.cancelled.clear();
        wxCommandEvent e(wxEVT_BUTTON, c.button);
        panel->FindWindow(c.button)->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(svc.cancelled.empty()) << c.button;
        ASSERT_EQ(1u, svc.sent.size()) << c.button;
        EXPECT_EQ('1', svc.sent[0].CombOffsetFlag[0]) << c.button;
        EXPECT_EQ(2, svc.sent[0].VolumeTotalOriginal) << c.button;
        EXPECT_EQ('1', svc.sent[0].Direction) << c.button;
    }
}

TEST_F(OrderEntryPanelTest, FakFokButtonSendsItsKind)
{
    panel->ChangeStyleAndMode(5, 2);
    COrderFAKFOKPanel* fak = panel->FakFokPanel();
    ASSERT_NE(nullptr, fak);
    EXPECT_TRUE(fak->IsShown());
    // The minimum-volume row sits where the batch panel's first count row does.
    EXPECT_EQ(wxPoint(5, 29), fak->FindWindow(ID_FAK_LABEL)->GetPosition());
    EXPECT_EQ(wxPoint(87, 27), fak->FindWindow(ID_FAK_MIN_VOLUME)->GetPosition());
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "OrderEntry_FakFokPanel");
    EXPECT_TRUE(panel->FindWindow(ID_CMD_FAKFOK)->IsShown());
    field(ID_OIP_CONTRACT)->ChangeValue("rb2510");
    input()->SetPriceText("3500");
    panel->m_priceTick = 1;
    auto click = [&] {
        wxCommandEvent e(wxEVT_BUTTON, ID_CMD_FAKFOK);
        panel->FindWindow(ID_CMD_FAKFOK)->GetEventHandler()->ProcessEvent(e);
    };
    // SetValue changes a radio button without sending an event, so the event a user's click would
    // cause is sent separately.
    auto choose = [&](int id) {
        static_cast<wxRadioButton*>(fak->FindWindow(id))->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        fak->GetEventHandler()->ProcessEvent(e);
    };
    struct Case {
        int radio, minVolume, volume, answer;
        bool asked, sent;
        char volumeCondition, timeCondition;
        int min;
    };
    // A minimum equal to the volume passes, while 5 against 3 asks and No stops the order. FOK
    // ignores the entered 9: it sends volume condition '3' with a minimum of 1.
    const Case cases[] = {
        {ID_FAK_RADIO, 2, 3, wxYES, false, true, '2', '1', 2},
        {ID_FAK_RADIO, 3, 3, wxYES, false, true, '2', '1', 3},
        {ID_FAK_RADIO, 5, 3, wxNO, true, false, 0, 0, 0},
        {ID_FOK_RADIO, 9, 3, wxNO, false, true, '3', '1', 1},
    };
    for (const Case& c : cases) {
        svc.sent.clear();
        questions.clear();
        answer = c.answer;
        choose(c.radio);
        fak->SetMinVolume(c.minVolume);
        input()->SetVolume(c.volume);
        click();
        EXPECT_EQ(c.asked ? 1u : 0u, questions.size()) << c.minVolume;
        // Asserted with the exact number, since the checks below read the first order.
        ASSERT_EQ(c.sent ? 1u : 0u, svc.sent.size()) << c.minVolume;
        if (!c.sent) continue;
        EXPECT_EQ(c.volumeCondition, svc.sent[0].VolumeCondition);
        EXPECT_EQ(c.timeCondition, svc.sent[0].TimeCondition);
        EXPECT_EQ(c.min, svc.sent[0].MinVolume);
    }
    // FOK disables the minimum volume; FAK enables it again.
    choose(ID_FOK_RADIO);
    EXPECT_FALSE(fak->FindWindow(ID_FAK_MIN_VOLUME)->IsEnabled());
    choose(ID_FAK_RADIO);
    EXPECT_TRUE(fak->FindWindow(ID_FAK_MIN_VOLUME)->IsEnabled());
}

TEST_F(OrderEntryPanelTest, FivePriceListChangesClicksAndShows)
{
    CStaticFivePriceList* list = panel->FivePriceList();
    ASSERT_NE(nullptr, list);
    PlatformStru_DepthMarketData q = Quote("rb2510", 3500, 3600, 3400);
    q.PreSettlementPrice = 3498;
    q.AskPrice1 = 3501, q.AskPrice2 = 3502, q.AskPrice3 = 3503, q.AskPrice4 = 3504, q.AskPrice5 = 3505;
    q.BidPrice1 = 3499, q.BidPrice2 = 3498, q.BidPrice3 = 3497, q.BidPrice4 = 3496, q.BidPrice5 = 3495;
    q.AskVolume1 = q.AskVolume2 = q.AskVolume3 = q.AskVolume4 = q.AskVolume5 = 7;
    q.BidVolume1 = q.BidVolume2 = q.BidVolume3 = q.BidVolume4 = q.BidVolume5 = 9;
    // 1 means that something visible changed and 0 that the list can stay as it is; the same quote
    // again gives 0.
    EXPECT_EQ(1, list->UpdateQuote(q));
    EXPECT_EQ(0, list->UpdateQuote(q));
    PlatformStru_DepthMarketData v = q;
    v.Volume += 100;  // not shown
    EXPECT_EQ(0, list->UpdateQuote(v));
    // Far below what a double can resolve near 3500, so the sum is the same number as before and
    // no change is reported.
    v.LastPrice += 1e-17;
    EXPECT_EQ(0, list->UpdateQuote(v));
    // One volume going from 7 to 8 is a visible change. The prices stay those of q, which the
    // clicks below rely on.
    v.AskVolume3 = 8;
    EXPECT_EQ(1, list->UpdateQuote(v));

    // Colours and the change beside the pre-settlement price; no value is the largest double.
    const double none = 1.7976931348623157e308;
    struct Shown {
        double price, preSettlement;
        wxColour colour;
        const char* change;
    };
    // Red is above, green below and black equal to the pre-settlement price. A missing value is
    // compared as the huge number it is, so it is red against 3800 and black against another
    // missing one; the change reads "-" as soon as either is missing.
    const Shown shown[] = {
        {3801, 3800, wxColour(255, 0, 0), "1"},   {3799, 3800, wxColour(0, 128, 0), "-1"},
        {3800, 3800, *wxBLACK, "0"},              {none, 3800, wxColour(255, 0, 0), "-"},
        {none, none, *wxBLACK, "-"},              {3800, none, wxColour(0, 128, 0), "-"},
    };
    for (const Shown& c : shown) {
        EXPECT_EQ(c.colour, CStaticFivePriceList::PriceColour(c.price, c.preSettlement)) << c.price << " " << c.preSettlement;
        EXPECT_EQ(c.change, CStaticFivePriceList::ChangeText(c.price, c.preSettlement, 1)) << c.price << " " << c.preSettlement;
    }

    double price = 0;
    // The rows are 14 pixels high from y = 49: five asks from the highest down, the last price in
    // row 5, then the bids. Row 5 is at 119 and gives 3500; row 7 is at 147 and gives 3498.
    EXPECT_TRUE(list->PriceAt(wxPoint(30, 49), price));
    EXPECT_DOUBLE_EQ(3505, price);
    EXPECT_TRUE(list->PriceAt(wxPoint(40, 49 + 14 * 5), price));
    EXPECT_DOUBLE_EQ(3500, price);
    EXPECT_TRUE(list->PriceAt(wxPoint(40, 49 + 14 * 7), price));
    EXPECT_DOUBLE_EQ(3498, price);  // the second bid
    // x = 96 lies outside the price column and y = 231 below the rows; both are refused.
    EXPECT_FALSE(list->PriceAt(wxPoint(96, 49), price));
    EXPECT_FALSE(list->PriceAt(wxPoint(30, 231), price));

    // A click on the second bid puts it into the price field by the tick.
    CfgMgr::GetInstance()->GetOrderCfg()->bBuy5Sell5.value = true;
    panel->ChangeStyleAndMode(0, 2);
    panel->SetOrderMode(0);
    top->SetClientSize(360, 280);
    wxtest::Settle(top);
    list->m_priceTick = 1;
    // Emptied, so that the 3498 awaited below must come from the click.
    input()->SetPriceText("");
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(40, 49 + 14 * 7));
    list->GetEventHandler()->ProcessEvent(down);
    // The price doesn't get into the field within the call, so it is waited for.
    EXPECT_TRUE(wxtest::WaitFor([&] { return input()->GetPriceText() == "3498"; }, 1000));
    list->Refresh();
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "OrderEntryPanel_FivePriceList");
}

// An option's rates are its trade cost, without margin ratios: a buyer's unit is the premium, a
// seller's the margin of one sold contract (fixed + premium, at least the minimum), each with
// the open commission. Funds 100000, multiple 10, commission 0.0001 by money and 2 a lot.
TEST_F(OrderEntryPanelTest, OpenableVolumeOfAnOptionFromItsTradeCost)
{
    // This local hides the fixture's message recorder of the same name.
    COrderRealMsgPanel* info = panel->RealMsgPanel();
    ASSERT_NE(nullptr, info);
    const std::string option = "cu2508C78000";
    svc.exchanges[option] = "SHFE";
    svc.productClasses[option] = '2';
    svc.quotes[option] = Quote(option, 500, 5000, 1);
    CThostFtdcOptionInstrTradeCostField cost{};
    std::strcpy(cost.InstrumentID, option.c_str());
    cost.FixedMargin = 3000;
    cost.MiniMargin = 4000;
    cost.Royalty = 5000;
    // Filled from the trade cost alone, without margin ratios, as the service holds an option's
    // rates.
    svc.marginRates[option].FromCtpOption(cost);
    // 500 times 10 is a premium of 5000 and a commission of 0.5 + 2. The buyer gets 100000 /
    // 5002.5 = 19.99, so 19, and the seller 100000 / 8002.5 = 12.5, so 12. At 50 the premium is
    // 500, and 3000 + 500 stays below the minimum: 100000 / 4002.05 = 24.99, so 24. Cut off, not
    // rounded.
    struct Case {
        int buy;
        double price;
        int volume;  // funds / unit cost
    } cases[] = {
        {1, 500, 19},  // 5000 premium + 2.5
        {0, 500, 12},  // 3000 + 5000 margin + 2.5
        {0, 50, 24},   // the minimum 4000 + 2.05
    };
    for (const Case& c : cases) {
        info->ShowAvailableVolumes(option, c.buy, 0, c.price, 1, 1, 0, "880001", 0);
        EXPECT_EQ(std::string(qm::LanguageTextToWx(FormatText("OPEN_QTY_F", "%d", c.volume)).utf8_str()),
                  std::string(info->Line(1).utf8_str()))
            << "buy " << c.buy << " at " << c.price;
    }
    // A trade cost without amounts gives no volume to a seller.
    cost.FixedMargin = DBL_MAX;
    // The largest double stands for a missing amount. Rates are set, but there is nothing to
    // divide by, so the plain line without a number is shown.
    svc.marginRates[option].FromCtpOption(cost);
    info->ShowAvailableVolumes(option, 0, 0, 500, 1, 1, 0, "880001", 0);
    EXPECT_EQ(std::string(WxTxt("OPEN_QTY").utf8_str()), std::string(info->Line(1).utf8_str()));
    svc.marginRates.erase(option);
}

// Referring to this name makes the linker take in the object file that defines it. Out of a static
// library an unreferenced one would be left out, and its registration with it.
extern int qm_OrderEntryLinked;

TEST_F(OrderEntryPanelTest, ModuleFactoryMakesThePanelAndReadsItsMode)
{
    ASSERT_EQ(0, qm_OrderEntryLinked);  // the registration is linked in
    // The creator is looked up by the window id, as the main window makes its modules; top becomes
    // the parent.
    wxWindow* made = GetModuleCreator(GID_ORDER_INSERT_PANEL)(top);
    auto* entry = dynamic_cast<OrderInsertPanel*>(made);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(GID_ORDER_INSERT_PANEL, entry->GetId());
    for (int mode : {0, 3, 5}) {
        wxCommandEvent set(wxEVT_SET_ORDER_MODE, 0);
        // One int carries both values, the style times 256 plus the mode: style 2 with mode 3 is
        // 515.
        set.SetInt(2 * 256 + mode);
        entry->GetEventHandler()->ProcessEvent(set);
        EXPECT_EQ(mode, OrderModeOf(entry));
    }
    // A window that isn't an order entry panel gives -1, which can't be mistaken for mode 0.
    EXPECT_EQ(-1, OrderModeOf(top));
    entry->Destroy();
}

TEST_F(OrderEntryPanelTest, LiveInformationLines)
{
    COrderRealMsgPanel* info = panel->RealMsgPanel();
    ASSERT_NE(nullptr, info);
    auto line = [&](unsigned i) { return std::string(info->Line(i).utf8_str()); };
    auto text = [](const char* key, const char* def, int a) {
        return std::string(qm::LanguageTextToWx(FormatText(key, def, a)).utf8_str());
    };
    // Funds 100000, multiple 10, price 3000: 3 + 3000 + 2 a unit, 33 units.
    svc.quotes["rb2510"] = Quote("rb2510", 3000, 4000, 2000);
    // The last argument is the refresh flag of the closable line; 0 leaves that line alone. 100000
    // / 3005 = 33.3, cut off to 33.
    info->ShowAvailableVolumes("rb2510", 1, 0, 3000, 1, 1, 0, "880001", 0);
    EXPECT_EQ(text("OPEN_QTY_F", "%d", 33), line(1));
    EXPECT_NE(std::string::npos, line(0).find("100000.00")) << line(0);
    // Above the known band: the plain line.
    info->ShowAvailableVolumes("rb2510", 1, 0, 4100, 1, 1, 0, "880001", 0);
    // 4100 is over the upper limit of 4000. At such a price no order could stand, so no number is
    // given.
    EXPECT_EQ(std::string(WxTxt("OPEN_QTY").utf8_str()), line(1));
    // Rates not yet known: plain.
    svc.ratesKnown = false;
    info->ShowAvailableVolumes("rb2510", 1, 0, 3000, 1, 1, 0, "880001", 0);
    EXPECT_EQ(std::string(WxTxt("OPEN_QTY").utf8_str()), line(1));
    svc.ratesKnown = true;
    // A market buy with MKTPriceUse 2 is costed at the ask, not at the price argument.
    CfgMgr::GetInstance()->GetOrderCfg()->MKTPriceUse.value = 2;
    svc.quotes["rb2510"].AskPrice1 = 3999;  // 100000 / (3.999 + 3999 + 2) = 24
    // The price argument of 2000 would give 100000 / 2004, that is 49, so the 24 below can come
    // from the ask alone.
    info->ShowAvailableVolumes("rb2510", 1, 0, 2000, 1, 1, 1, "880001", 0);
    EXPECT_EQ(text("OPEN_QTY_F", "%d", 24), line(1));
    // Another use and a known band: no price, the plain line.
    CfgMgr::GetInstance()->GetOrderCfg()->MKTPriceUse.value = 3;
    info->ShowAvailableVolumes("rb2510", 1, 0, 0, 1, 1, 1, "880001", 0);
    EXPECT_EQ(std::string(WxTxt("OPEN_QTY").utf8_str()), line(1));
    // The closable line changes only with the refresh flag.
    svc.positions[{"rb2510", '2'}] = {5, 2};
    // Kept to compare with, because the position was entered in the line above and must not show
    // yet.
    const std::string before = line(2);
    info->ShowAvailableVolumes("rb2510", 0, 0, 3000, 1, 1, 0, "880001", 0);
    EXPECT_EQ(before, line(2));
    // The same call with the flag set; now both numbers, 5 in all and 2 of today's, have to
    // appear.
    info->ShowAvailableVolumes("rb2510", 0, 0, 3000, 1, 1, 0, "880001", 1);
    EXPECT_EQ(std::string(qm::LanguageTextToWx(FormatText("CLOSE_OR_TODAY_F", "%d%d", 5, 2)).utf8_str()), line(2));
    // A combination sold against its long position of 6 (4 today): a working close-today order
    // leaves the plain working close uncounted, as for an ordinary contract.
    const std::string comb = "SP rb2510&rb2601";
    svc.exchanges[comb] = "SHFE";
    svc.productClasses[comb] = '3';
    svc.quotes[comb] = Quote(comb, 10, 100, -100);
    PlatformStru_Position p;
    qm::stru::ZeroFill(p);
    std::strcpy(p.InstrumentID, comb.c_str());
    std::strcpy(p.Account, "880001");
    p.PosiDirection = '2';
    p.HedgeFlag = '1';
    p.Position = 6;
    p.TodayPosition = 4;
    // Positions in combinations are kept in a table of their own, apart from svc.positions.
    svc.combPositions = {p};
    struct CloseCase {
        int close, closeToday, closable, closableToday;
    };
    // With no close-today order working, the 2 of the plain close come off the 6, and today's 4
    // stay closable. With one working, today's fall from 4 to 3 and the total stays at 6.
    const CloseCase closes[] = {{2, 0, 4, 4}, {2, 1, 6, 3}};
    for (const CloseCase& c : closes) {
        svc.closes[{comb, '1'}] = {c.close, c.closeToday};
        info->ShowAvailableVolumes(comb, 0, 0, 10, 1, 1, 0, "880001", 1);
        EXPECT_EQ(std::string(qm::LanguageTextToWx(FormatText("CLOSE_OR_TODAY_F", "%d%d", c.closable, c.closableToday)).utf8_str()),
                  line(2)) << c.closeToday;
    }
    // The default volume line.
    info->ShowAvailableVolumes("rb2510", 0, 0, 3000, 2, 3, 0, "880001", 0);
    // The 2 and the 3 are the fifth and sixth arguments of the call, shown side by side and not
    // multiplied.
    EXPECT_EQ(std::string(qm::LanguageTextToWx(FormatText("DEFAULTQTY_MUL", "%d%d", 2, 3)).utf8_str()), line(3));
}
