// Changing working orders from the order entry: the modify requests of the order and position
// lists, the quick-modification dialog and the change list that waits for its cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "ModalDriver.h"
#include "OrderEntryTestSupport.h"
#include "WxTestSupport.h"
#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/EditOrderChangeDailog.h"
#include "terminal/orderentry/EditOrderReplaceDailog.h"
#include "terminal/orderentry/OrderChange.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderCancel.h"
#include "terminal/views/OrderTradeInfo.h"

using namespace ordertest;

namespace {

// Builds the order most tests start from: a buy open of rb2510 for account 880001. volume is what
// is still open, so Resting("41", 5, 3450) has VolumeTotal 5 and VolumeTotalOriginal 7; tests use
// that gap to tell which of the two a dialog shows. Front 1 and session 100 are the pair SetUp
// registers as an own session, so notices built from this record count as ours until a test
// changes SessionID.
PlatformStru_OrderInfo Resting(const char* sysId, int volume, double price, char priceType = '2')
{
    PlatformStru_OrderInfo o;
    // The record has no initialiser, so it is cleared before the fields are filled. Fields not set
    // below, such as StopPrice and OrderSubmitStatus, then start at zero, and the flag arrays, of
    // which just the first character is written, stay terminated.
    qm::stru::ZeroFill(o);
    std::strcpy(o.OrderSysID, sysId);
    std::strcpy(o.ExchangeID, "SHFE");
    std::strcpy(o.InstrumentID, "rb2510");
    std::strcpy(o.InvestorID, "880001");
    std::strcpy(o.Account, "880001");
    std::strcpy(o.OrderRef, "7");
    // These are CTP character codes: direction '0' buys and '1' sells, offset '0' opens, '1'
    // closes and '3' closes today's lots, and price type '2' is a limit order while '1' is a
    // market order. The later expectations on sent orders use the same codes.
    o.Direction = '0';
    o.CombOffsetFlag[0] = '0';
    o.CombHedgeFlag[0] = '1';
    o.OrderPriceType = priceType;
    o.LimitPrice = price;
    o.VolumeTotalOriginal = volume + 2;  // two traded already
    o.VolumeTotal = volume;
    o.OrderStatus = '3';
    o.ContingentCondition = '1';
    o.FrontID = 1;
    o.SessionID = 100;
    return o;
}

// A stop close of the long position waiting at the front: it holds its lots.
PlatformStru_OrderInfo WaitingStopClose(int volume)
{
    // Starting from Resting keeps account, contract, front and session the same, so the stop
    // belongs to the position under test. Held lots are counted from VolumeTotal:
    // WaitingStopClose(1) has 1 there and 3 in VolumeTotalOriginal, and the message tests expect
    // one held lot.
    PlatformStru_OrderInfo stop = Resting("TJ1", volume, 2790);
    stop.Direction = '1';
    stop.CombOffsetFlag[0] = '1';
    stop.OrderStatus = 'b';
    stop.ContingentCondition = '2';
    return stop;
}

// Plays the front: packs a header, the record and, for some notices, error data into one buffer
// and hands it to the panel's static entry point. Record must be the type that the package of this
// bid carries, since its bytes are copied in unchecked. Tests call Pump afterwards and look at
// results only once the panel has counted the package as handled.
template <class Record>
void Post(int bid, const Record& record, int errorId = 0)
{
    std::vector<char> package((size_t)GetBusinessPackageSize(bid), 0);
    BusinessHead head{bid, 0, GetBusinessPackageSize(bid)};
    std::memcpy(package.data(), &head, sizeof head);
    // The two response packages locate their record through offsetof, while other bids are written
    // at byte 16. A new bid whose record starts elsewhere needs its own branch here, or the panel
    // reads shifted fields.
    const size_t at = bid == BID_RspOrderAction   ? offsetof(Package_RspOrderAction, Record)
                      : bid == BID_RspOrderInsert ? offsetof(Package_RspOrderInsert, Record)
                                                  : 16;
    std::memcpy(package.data() + at, &record, sizeof record);
    if (bid == BID_RspOrderInsert) {
        auto* p = reinterpret_cast<Package_RspOrderInsert*>(package.data());
        p->RspInfo.ErrorID = errorId;
        std::strcpy(p->RspInfo.ErrorMsg, "CTP:close over position");
    }
    if (bid == BID_RspOrderAction) {
        auto* p = reinterpret_cast<Package_RspOrderAction*>(package.data());
        p->RspInfo.ErrorID = errorId;
        std::strcpy(p->RspInfo.ErrorMsg, "refused");
    }
    // errorId is not used for this bid: the notice carries error 26 whatever the caller passes.
    // For a plain BID_RtnOrder the argument has no effect either.
    if (bid == BID_ErrRtnOrderAction) {
        auto* p = reinterpret_cast<Package_ErrRtnOrderAction*>(package.data());
        p->RspInfo.ErrorID = 26;
        std::strcpy(p->RspInfo.ErrorMsg, "traded");
    }
    OrderInsertPanel::OnOrderPackage(8101, package.data());
}

// Stores a request in the shared data under a new id. The modify and replace events carry just
// that id as their int, so the receiver has to look up name and command itself and is expected to
// remove the entry.
int Entry(const char* name, int value)
{
    int32_t id = 0;
    PutShareData(name, nullptr, id, 0, value);
    return id;
}

// Surrounds a real OrderInsertPanel with a fake service, recorded messages and answered message
// boxes. A test fills svc with orders, positions and quotes, sends the panel an event or a front
// notice, and then reads what went out from svc.sent and svc.cancelled and what the user was told
// from boxes and info.messages. These records grow until cleared, so tests with several rounds
// clear them between rounds.
class OrderChange : public ::testing::Test {
protected:
    FakeOrderService svc;
    wxFrame* top = nullptr;
    OrderInsertPanel* panel = nullptr;
    RecordingTradeInfo info;
    std::vector<std::string> boxes;  // texts of the message boxes, as shown
    std::vector<int> boxAnswers;     // in turn; wxYES when they run out

    void SetUp() override
    {
        // A failed assertion here skips the test body, but gtest still runs TearDown. That is why
        // TearDown checks top before destroying it.
        ASSERT_TRUE(wxtest::HaveDisplay());
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
        // With both limits at 0 and the confirmation off, a change passes without a question.
        // Tests of the prompts switch on just the setting they need, so the number of boxes they
        // count has one cause.
        o->VolumeLimit.value = 0;
        o->DifferPrice.value = 0;
        o->bOrderConfirm.value = false;
        svc.exchanges = {{"rb2510", "SHFE"}};
        svc.quotes["rb2510"] = Quote("rb2510", 3500, 3600, 3400);
        // User, front and session must agree with the values in Resting. Without this pair the
        // panel would have no own session to match the notices against, and a waiting change would
        // not be released.
        SetOwnSessionUser("880001", "20250611");
        AddOwnSession(1, 100);
        SetTradeInfoDlg(&info);
        // Replaces the message boxes so that none waits for a user. The text is recorded first,
        // which makes the answer index boxes.size() - 1: with answers {wxYES, wxYES, wxNO} the
        // third box gets No and a fourth would get Yes. The index starts again only when boxes is
        // cleared, so clear it whenever new answers are set.
        SetModalBoxHook([this](const wxString& text, const wxString&, long) {
            boxes.push_back(std::string(text.utf8_str()));
            return boxAnswers.size() >= boxes.size() ? boxAnswers[boxes.size() - 1] : wxYES;
        });
        top = new wxFrame(nullptr, wxID_ANY, "change", wxDefaultPosition, wxSize(600, 400));
        wxTheApp->SetTopWindow(top);
        panel = CreateOrderInsertPanel(top);
        top->Show();
        wxtest::Settle(top);
    }

    void TearDown() override
    {
        // The box hook captures this fixture and the trade info pointer leads to one of its
        // members, so both are withdrawn before the fixture goes away.
        ordercancel::SetPLOrderSource(nullptr);
        SetModalBoxHook(nullptr);
        SetTradeInfoDlg(nullptr);
        if (top) top->Destroy();
        // Destroy on a top-level window only schedules its deletion. Waiting until the window list
        // is empty, for up to three seconds, lets the panel go before the configuration it was
        // built with is destroyed.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CfgMgr::DestroyInstance();
    }

    // Sends a modify request as the lists do. In these tests command 1 reverses a position, 2
    // modifies an order and 3 locks a position. ProcessEvent is synchronous and returns only after
    // a dialog opened by the request has ended, so a ModalDriver has to exist before the call. The
    // closing check holds for refused requests too: the shared entry must be gone in each case.
    void Modify(const char* name, int value)
    {
        wxCommandEvent e(wxEVT_MODIFY_ORDER);
        e.SetInt(Entry(name, value));
        panel->GetEventHandler()->ProcessEvent(e);
        EXPECT_FALSE(GetShareData(e.GetInt(), nullptr, nullptr, nullptr, 0, nullptr)) << "entry left behind";
    }
    // handled is a running total, not a number of new packages: read m_packagesHandled before
    // posting and add what was posted. The wait gives up after a second without failing by itself,
    // so the checks after it must tell whether the notice had its effect.
    void Pump(int handled) { wxtest::WaitFor([&] { return panel->m_packagesHandled >= handled; }, 1000); }
    std::string Text(const char* key) { return CfgMgr::GetInstance()->GetText(key); }
    // The front's notice of the first order sent, of the volume.
    PlatformStru_OrderInfo NoticeOfFirstSent(int volume)
    {
        // The system id is left empty, so the OrderRef copied from the sent order ties the notice
        // to it; Resting's own "7" would not. Direction and offset stay those of a buy open even
        // where the sent order is a sell close, and the panel is still expected to match it.
        // svc.sent must not be empty.
        PlatformStru_OrderInfo o = Resting("", volume, 0);
        std::memcpy(o.OrderRef, svc.sent[0].OrderRef, sizeof o.OrderRef);
        return o;
    }
};

// Writes price and volume into the change dialog and presses OK (or Cancel).
std::function<bool(CEditOrderChangeDailog&)> Answer(const char* price, const char* volume, bool ok = true)
{
    // The lambda copies the pointers and not the texts, so both strings must outlive the driver
    // that runs it. Returning true tells the driver that its work is done; a callback that returns
    // false is called again.
    return [=](CEditOrderChangeDailog& d) {
        static_cast<wxTextCtrl*>(d.FindWindow(CEditOrderChangeDailog::ID_PRICE))->SetValue(wxString::FromUTF8(price));
        static_cast<wxTextCtrl*>(d.FindWindow(CEditOrderChangeDailog::ID_VOLUME))->SetValue(volume);
        wxCommandEvent click(wxEVT_BUTTON, ok ? CEditOrderChangeDailog::ID_OK : CEditOrderChangeDailog::ID_CANCEL);
        d.GetEventHandler()->ProcessEvent(click);
        return true;
    };
}

} // namespace

TEST(ModifyRequest, FieldsByCommand)
{
    // Command 2 needs three parts (account, exchange, system id), while commands 1 and 3 need
    // four. The table pairs each accepted name with one that is a part short, and adds the
    // commands 0 and 4, which are refused even with a name that would suit command 2.
    struct Case {
        const char* name;
        int value;
        bool taken;
    };
    const Case cases[] = {
        {"880001,SHFE,  123", 2, true},  {"880001,SHFE", 2, false},          {"880001,rb2510,2,1", 1, true},
        {"880001,rb2510,2", 1, false},   {"880001,rb2510,3,1", 3, true},     {"880001,rb2510,3", 3, false},
        {"880001,SHFE,123", 4, false},   {"", 2, false},                     {"880001,SHFE,123", 0, false},
    };
    for (const Case& c : cases) {
        ModifyRequest r;
        EXPECT_EQ(c.taken, ParseModifyRequest(c.name, c.value, r)) << c.name << " " << c.value;
        if (c.taken) { EXPECT_EQ(c.value, r.command); }
    }
    ModifyRequest r;
    ASSERT_TRUE(ParseModifyRequest("880001,SHFE,  123", 2, r));
    EXPECT_EQ("  123", r.fields[2]);  // the system id is compared as it stands
}

TEST(ChangeList, OneItemFromTheOrderAndTheCancelOfTheOld)
{
    // This test does not use the fixture, so it loads the configuration and destroys it at the end
    // itself.
    CfgMgr::GetInstance()->Load();
    // Direction, offset, hedge flag and price type all differ from Resting's defaults. A field
    // that was filled with a default instead of being copied from the order would therefore show
    // up below.
    PlatformStru_OrderInfo o = Resting("  55", 5, 3490, '1');
    o.Direction = '1';
    o.CombOffsetFlag[0] = '3';
    o.CombHedgeFlag[0] = '3';
    // The list is built in two steps: first the new order, with price 3491 and volume 3 in place
    // of the old 3490 and 5, then the cancel of the old order, which is added to the same list
    // together with its text. The caller owns the list and frees it with DeleteOrderList.
    OrderList* list = BuildChangeList(ChangeInputOf(o, 3491, 3, 0));
    std::string text;
    BuildChangeCancel(text, list, o);
    ASSERT_EQ(1, list->itemCount);
    ASSERT_EQ(1, list->cancelCount);
    const PlatformStru_InputOrder& in = list->items[0].order.input;
    EXPECT_STREQ("rb2510", in.InstrumentID);
    EXPECT_EQ('1', in.Direction);
    EXPECT_EQ('3', in.CombOffsetFlag[0]);
    EXPECT_EQ('3', in.CombHedgeFlag[0]);
    EXPECT_EQ(3, in.VolumeTotalOriginal);
    EXPECT_DOUBLE_EQ(3491, in.LimitPrice);
    // The leading blanks of the system id must survive into the cancel, while the OrderRef travels
    // along as a second way to name the order.
    EXPECT_STREQ("  55", list->cancels[0].action.OrderSysID);
    EXPECT_STREQ("7", list->cancels[0].action.OrderRef);
    // The cancelled order's line carries its limit price, also for a market order.
    EXPECT_NE(std::string::npos, text.find("3490")) << text;
    EXPECT_EQ(text, list->cancelText);
    DeleteOrderList(list);
    CfgMgr::DestroyInstance();
}

TEST_F(OrderChange, DialogFieldsSpinsAndKeys)
{
    PlatformStru_OrderInfo order = Resting("9", 4, 3500);
    // Shown without a modal loop, so the test can call its step methods and send keys directly.
    // Such a dialog has to live on the heap and be released with Destroy.
    auto* dlg = new CEditOrderChangeDailog(top, "x", wxSize(310, 330), "dialog");
    dlg->SetPriceTick(1);
    dlg->SetOrder(order);
    dlg->Show();
    auto* price = static_cast<wxTextCtrl*>(dlg->FindWindow(CEditOrderChangeDailog::ID_PRICE));
    auto* volume = static_cast<wxTextCtrl*>(dlg->FindWindow(CEditOrderChangeDailog::ID_VOLUME));
    // The remaining volume, not the original one; the band of the quote.
    EXPECT_EQ("4", volume->GetValue());
    EXPECT_EQ("3500", price->GetValue());
    EXPECT_DOUBLE_EQ(3600, dlg->m_upperLimit);
    struct Spin {
        const char* start;
        bool up;
        const char* after;
    };
    // The price moves in ticks of 1 and stops at the quote's limits 3400 and 3600. A price off the
    // tick grid goes to the next tick in the chosen direction and not a whole tick further: 3500.4
    // becomes 3501 going up and 3500 going down.
    for (const Spin& s : {Spin{"3599", true, "3600"}, Spin{"3600", true, "3600"}, Spin{"3400", false, "3400"},
                          Spin{"3500.4", true, "3501"}, Spin{"3500.4", false, "3500"}}) {
        price->ChangeValue(s.start);
        dlg->StepPrice(s.up);
        EXPECT_EQ(s.after, price->GetValue()) << s.start << (s.up ? " up" : " down");
    }
    // The volume stays between 0 and 9999. Stepping down may reach 0 even though OK refuses it, as
    // the modal test below shows.
    for (const Spin& s : {Spin{"9999", true, "9999"}, Spin{"9998", true, "9999"}, Spin{"0", false, "0"},
                          Spin{"1", false, "0"}}) {
        volume->ChangeValue(s.start);
        dlg->StepVolume(s.up);
        EXPECT_EQ(s.after, volume->GetValue()) << s.start;
    }
    // Keys from the focused control.
    auto press = [&](int code, bool shift) {
        // The key event is built by hand and names the dialog as its object, so the dialog has to
        // find the focused control itself to decide what the key applies to.
        wxKeyEvent k(wxEVT_CHAR_HOOK);
        k.m_keyCode = code;
        k.m_shiftDown = shift;
        k.SetEventObject(dlg);
        k.Skip(false);
        dlg->GetEventHandler()->ProcessEvent(k);
    };
    auto focused = [&] { return wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1; };
    dlg->Raise();
    price->SetFocus();
    // Focus changes arrive through the event loop, so the test waits for them. Without the wait
    // the first key could act on whichever control held the focus before.
    ASSERT_TRUE(wxtest::WaitFor([&] { return focused() == CEditOrderChangeDailog::ID_PRICE; }));
    press(WXK_UP, false);
    EXPECT_EQ(CEditOrderChangeDailog::ID_PRICE, focused());  // Up does not wrap
    press(WXK_TAB, true);
    wxtest::WaitFor([&] { return focused() == CEditOrderChangeDailog::ID_CANCEL; }, 1000);
    EXPECT_EQ(CEditOrderChangeDailog::ID_CANCEL, focused());  // Shift+Tab does
    press(WXK_TAB, false);
    wxtest::WaitFor([&] { return focused() == CEditOrderChangeDailog::ID_PRICE; }, 1000);
    EXPECT_EQ(CEditOrderChangeDailog::ID_PRICE, focused());
    price->ChangeValue("3500");
    // Left and Right change the value of the focused field, while Up and Down move between fields.
    // Right on the price adds a tick, 3500 to 3501; after Down has moved to the volume, Left takes
    // off one lot, 4 to 3.
    press(WXK_RIGHT, false);
    EXPECT_EQ("3501", price->GetValue());
    press(WXK_DOWN, false);
    wxtest::WaitFor([&] { return focused() == CEditOrderChangeDailog::ID_VOLUME; }, 1000);
    volume->ChangeValue("4");
    press(WXK_LEFT, false);
    EXPECT_EQ("3", volume->GetValue());
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "OrderChange_Dialog");
    dlg->Destroy();
}

TEST_F(OrderChange, DialogOkChecksTickAndVolumeAndTakesTheMarketWord)
{
    struct Case {
        const char* price;
        const char* volume;
        bool ends;
        const char* box;  // key of the error box
    };
    // The market word depends on the configured language, so it is read from there and brought to
    // UTF-8, the form in which Answer expects it. The string is a named local because the case
    // table keeps only a pointer into it.
    const std::string market = std::string(qm::LanguageTextToWx(Text("OLS_MARKET")).utf8_str());
    // With a tick of 1, 3500.5 is off the grid and fails the price check, and volume 0 fails the
    // quantity check. In both cases exactly one box appears and the dialog stays open.
    const Case cases[] = {{"3501", "3", true, nullptr},
                          {"3500.5", "3", false, "CHECKSUM_PRICE_NORMAL"},
                          {"3501", "0", false, "OIP_QTYBIGZERO"},
                          {market.c_str(), "2", true, nullptr}};
    for (const Case& c : cases) {
        boxes.clear();
        CEditOrderChangeDailog dlg(top, "x", wxSize(310, 330), "dialog");
        dlg.SetPriceTick(1);
        // This compares text, because market is a std::string. Only the market case starts from an
        // order of price type '1'; the others use a limit order.
        dlg.SetOrder(Resting("9", 4, 3500, c.price == market ? '1' : '2'));
        wxtest::ModalDriver<CEditOrderChangeDailog> driver([&](CEditOrderChangeDailog& d) {
            Answer(c.price, c.volume)(d);
            // After a refused OK the dialog is still in its modal loop, and ShowModal would not
            // return. Ending it with wxID_CANCEL frees the test and makes the two outcomes
            // distinguishable by the result code.
            if (d.IsModal()) d.EndModal(wxID_CANCEL);  // stayed open
            return true;
        });
        const int result = dlg.ShowModal();
        EXPECT_EQ(c.ends ? wxID_OK : wxID_CANCEL, result) << c.price;
        if (c.box) {
            ASSERT_EQ(1u, boxes.size()) << c.price;
            EXPECT_EQ(std::string(qm::LanguageTextToWx(Text(c.box)).utf8_str()), boxes[0]);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The market word is turned into a flag and a price of 0, so a reader of the result has to
        // look at m_market before using m_price.
        if (c.price == market) {
            EXPECT_EQ(1, dlg.m_market);
            EXPECT_DOUBLE_EQ(0, dlg.m_price);
        }
    }
}

TEST_F(OrderChange, CancelFirstThenTheNewOrderOnceTheCancelIsConfirmed)
{
    // The modification runs in two stages. OK in the dialog cancels order 41 at once and keeps the
    // new order waiting; only a notice that 41 is cancelled, from our own session, releases it.
    svc.orders = {Resting("41", 5, 3450)};
    int handled = panel->m_packagesHandled;
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
        Modify("880001,SHFE,41", 2);
        EXPECT_TRUE(driver.done);
    }
    EXPECT_EQ((std::vector<std::string>{"41"}), svc.cancelled);
    EXPECT_TRUE(svc.sent.empty());
    // A confirmation of another order, or another session's, sends nothing; no tick gives it up.
    Post(BID_RtnOrder, Resting("42", 1, 1, '2'));
    // Status '5' is CTP's code for a cancelled order. The foreign copy differs only in its session
    // id, so it proves that the system id alone does not release the waiting order.
    PlatformStru_OrderInfo cancelled = Resting("41", 5, 3450);
    cancelled.OrderStatus = '5';
    PlatformStru_OrderInfo foreign = cancelled;
    foreign.SessionID = 9;
    Post(BID_RtnOrder, foreign);
    Pump(handled += 2);
    for (int i = 0; i < 5; ++i) {
        // The timer is never started; it only gives the event its id. Sending five ticks by hand
        // checks that the waiting change survives them, without spending real time.
        wxTimer t(panel, 31207);
        wxTimerEvent e(t);
        panel->GetEventHandler()->ProcessEvent(e);
    }
    EXPECT_TRUE(svc.sent.empty());
    Post(BID_RtnOrder, cancelled);
    Pump(handled += 1);
    ASSERT_EQ(1u, svc.sent.size());
    // Volume and price come from the dialog, direction and offset from the cancelled order. The
    // user never enters the latter two.
    EXPECT_EQ(3, svc.sent[0].VolumeTotalOriginal);
    EXPECT_DOUBLE_EQ(3451, svc.sent[0].LimitPrice);
    EXPECT_EQ('0', svc.sent[0].Direction);
    EXPECT_EQ('0', svc.sent[0].CombOffsetFlag[0]);
    Post(BID_RtnOrder, cancelled);  // once only
    Pump(handled += 1);
    EXPECT_EQ(1u, svc.sent.size());
}

// The five-level list shows the modified order's contract while its dialog is up, whatever the
// panel's own contract.
TEST_F(OrderChange, TheFivePriceListShowsTheModifiedOrdersContract)
{
    svc.exchanges["cu2508"] = "SHFE";
    svc.quotes["cu2508"] = Quote("cu2508", 70000, 72000, 68000);
    // The panel is put on cu2508 first so that it differs from the order's rb2510. With equal
    // contracts the check at the end would pass without any switch.
    panel->SetInstrumentID("cu2508");
    wxtest::Settle(top);
    ASSERT_NE(nullptr, panel->FivePriceList());
    svc.orders = {Resting("41", 5, 3450)};
    // Read when the dialog shows, before its modal loop runs the panel's timer.
    struct ShowSpy : wxEventFilter {
        // Holds the first contract seen. Once it is filled, later show events are ignored, so a
        // switch that came only after the dialog appeared could not hide a wrong contract.
        std::string shown;
        OrderInsertPanel* panel = nullptr;
        int FilterEvent(wxEvent& e) override
        {
            const bool showing = e.GetEventType() == wxEVT_SHOW || e.GetEventType() == wxEVT_INIT_DIALOG;
            if (showing && dynamic_cast<CEditOrderChangeDailog*>(e.GetEventObject()) &&
                shown.empty())
                shown = Bounded(panel->FivePriceList()->Quote().InstrumentID,
                                sizeof panel->FivePriceList()->Quote().InstrumentID);
            // Event_Skip lets the event continue to its normal handlers, so the filter only
            // watches.
            return Event_Skip;
        }
    } spy;
    spy.panel = panel;
    // wxWidgets keeps the pointer to the filter, so spy must be removed before it leaves scope. It
    // stays registered across the whole modal call, because the events of interest are raised
    // inside it.
    wxEvtHandler::AddFilter(&spy);
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3", false));
        Modify("880001,SHFE,41", 2);
        EXPECT_TRUE(driver.done);
    }
    wxEvtHandler::RemoveFilter(&spy);
    EXPECT_EQ("rb2510", spy.shown);
}

TEST_F(OrderChange, ARefusedCancelDropsTheChangeWithItsMessage)
{
    svc.orders = {Resting("41", 5, 3450)};
    int handled = panel->m_packagesHandled;
    // A cancel can be refused through two notices with different record types, and both must drop
    // the waiting order. The handled count runs on across the two rounds and is not read again.
    for (int bid : {BID_ErrRtnOrderAction, BID_RspOrderAction}) {
        info.messages.clear();
        {
            wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
            Modify("880001,SHFE,41", 2);
        }
        CThostFtdcInputOrderActionField input{};
        std::strcpy(input.OrderSysID, "41");
        if (bid == BID_RspOrderAction) {
            // This response also arrives for an accepted request, with error 0. Only the later one
            // with error 26 may end the change and tell the user.
            Post(bid, input, 0);  // no error: nothing
            Pump(++handled);
            EXPECT_TRUE(info.messages.empty());
            Post(bid, input, 26);
        } else {
            CThostFtdcOrderActionField refused{};
            // The id here has a leading blank while the listed order has plain "41". The refusal
            // must still find its change, so the comparison on this path has to ignore such
            // padding.
            std::strcpy(refused.OrderSysID, " 41");
            Post(bid, refused);
        }
        Pump(++handled);
        ASSERT_EQ(1u, info.messages.size()) << bid;
        EXPECT_EQ(Text("OLS_CANCEL_ORDER_FAIL"), info.messages[0].first);
        // A late confirmation no longer sends the change.
        PlatformStru_OrderInfo cancelled = Resting("41", 5, 3450);
        // If the refused change were merely reported and not dropped, this notice would release it
        // and an order the user believes failed would go out.
        cancelled.OrderStatus = '5';
        Post(BID_RtnOrder, cancelled);
        Pump(++handled);
        EXPECT_TRUE(svc.sent.empty()) << bid;
    }
}

TEST_F(OrderChange, QuestionsBeforeTheCancel)
{
    PlatformStru_OrderInfo order = Resting("41", 5, 3450);
    svc.orders = {order};
    // A local profit-and-loss order on the order: No changes nothing, not even the dialog shows.
    ordercancel::SetPLOrderSource([] {
        // The source returns the same order twice, which gives one question for each entry. That
        // makes it visible whether a No ends the questions or only skips one entry.
        ordercancel::PLOrderRef ref{};
        std::strcpy(ref.OrderSysID, "41");
        return std::vector<ordercancel::PLOrderRef>{ref, ref};
    });
    // The first No ends everything: one box although two entries exist, no dialog and no cancel.
    boxAnswers = {wxNO};
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
        Modify("880001,SHFE,41", 2);
        EXPECT_EQ(0, driver.seen);
    }
    EXPECT_EQ(1u, boxes.size());
    EXPECT_TRUE(svc.cancelled.empty());
    // Yes to both: the dialog, then (confirmation on) the question; No there sends nothing.
    boxes.clear();
    // The first two answers are for the two local orders and the third for the confirmation. Its
    // text must hold the new price 3451, which shows that it is asked after the dialog and about
    // the edited order.
    boxAnswers = {wxYES, wxYES, wxNO};
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderConfirm.value = true;
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
        Modify("880001,SHFE,41", 2);
        EXPECT_TRUE(driver.done);
    }
    ASSERT_EQ(3u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[2].find("3451")) << boxes[2];
    EXPECT_TRUE(svc.cancelled.empty());
    // The volume prompt shows the volume text.
    ordercancel::SetPLOrderSource(nullptr);
    boxes.clear();
    boxAnswers = {wxNO};
    // The dialog enters 3 lots against a limit of 2. The confirmation is still switched on here,
    // so a single box also proves that the No to the volume prompt comes first and stops the rest.
    CfgMgr::GetInstance()->GetOrderCfg()->VolumeLimit.value = 2;
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
        Modify("880001,SHFE,41", 2);
    }
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::string(qm::LanguageTextToWx(Text("OIP_OVERLIMITQTY")).utf8_str()), boxes[0]);
    EXPECT_TRUE(svc.cancelled.empty());
    // An order no longer listed, or a cancelled dialog: nothing.
    CfgMgr::GetInstance()->GetOrderCfg()->VolumeLimit.value = 0;
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderConfirm.value = false;
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
        // The first request names an unlisted id, the second a listed id with the wrong exchange.
        // Exchange and system id must both match before a dialog opens.
        Modify("880001,SHFE,40", 2);
        Modify("880001,CZCE,41", 2);
        EXPECT_EQ(0, driver.seen);
    }
    {
        wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3", false));
        Modify("880001,SHFE,41", 2);
        EXPECT_TRUE(driver.done);
    }
    EXPECT_TRUE(svc.cancelled.empty());
    EXPECT_TRUE(svc.sent.empty());
}

TEST_F(OrderChange, PositionReverseAndLock)
{
    // Position direction '2' is CTP's code for a long position, and the same '2' is the third part
    // of the request name. Closing it is therefore a sell, as is the opposite open that follows.
    svc.positions[{"rb2510", '2'}] = {2, 0};
    int confirmations = 0;
    SetConfirmHook([&](ConfirmRequest&) {
        ++confirmations;
        ConfirmAnswer a;
        a.yes = true;
        return a;
    });
    Modify("880001,rb2510,2,1", 1);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].Direction);
    EXPECT_NE('0', svc.sent[0].CombOffsetFlag[0]);
    EXPECT_EQ(2, svc.sent[0].VolumeTotalOriginal);
    // The open goes once the front has taken the close.
    int handled = panel->m_packagesHandled;
    // The notice carries a working status, not a filled one. It is enough for the front to have
    // taken the close; the reverse does not wait for it to trade.
    Post(BID_RtnOrder, NoticeOfFirstSent(2));
    Pump(++handled);
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[1].Direction);
    EXPECT_EQ('0', svc.sent[1].CombOffsetFlag[0]);
    EXPECT_EQ(2, svc.sent[1].VolumeTotalOriginal);
    // Lock: an opposite open of the position's volume.
    svc.sent.clear();
    // A lock closes nothing, so it sends its open at once and needs no notice from the front,
    // unlike the reverse above.
    Modify("880001,rb2510,2,1", 3);
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].Direction);
    EXPECT_EQ('0', svc.sent[0].CombOffsetFlag[0]);
    EXPECT_EQ(2, svc.sent[0].VolumeTotalOriginal);
    // No such position, or too few parts: nothing.
    svc.sent.clear();
    // Only the long side of rb2510 exists, so direction 3 finds no position. The second request is
    // a part short and fails in parsing.
    Modify("880001,rb2510,3,1", 1);
    Modify("880001,rb2510,2", 1);
    EXPECT_TRUE(svc.sent.empty());
    // The hook captures a local variable of this test and must not stay installed after it.
    SetConfirmHook(nullptr);
}

// A reverse opens only once the front has taken each of its closes: a close refused by the
// front or the exchange, or one that could not be sent, drops the open with a message; lots
// held by a stop order waiting at the front are not closed again, and then nothing opens.
TEST_F(OrderChange, AReverseOpensOnlyAfterItsClosesWereTaken)
{
    const PlatformStru_OrderInfo stop = WaitingStopClose(1);
    struct Case {
        const char* name;
        int sendAnswer;      // the close's send
        int answer;          // 0 none, 1 taken, 2 refused by the front, 3 refused by the exchange
        bool stopWaiting;
        int closeVolume;
        bool opened;
        bool message;
    };
    // Each row follows one close of a two-lot position. In the last row the stop holds one lot, so
    // 2 - 1 = 1 is closed; although the front takes that close, the open is dropped because the
    // position was not closed in full. In the row that was not sent, even a later notice that
    // looks like an acceptance must not release the open.
    const Case cases[] = {
        {"taken", 0, 1, false, 2, true, false},
        {"refused by the front", 0, 2, false, 2, false, true},
        {"refused by the exchange", 0, 3, false, 2, false, true},
        {"not sent", -1, 1, false, 2, false, true},
        {"a stop holds a lot", 0, 1, true, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc.positions[{"rb2510", '2'}] = {2, 0};
        svc.orders.clear();
        if (c.stopWaiting) svc.orders = {stop};
        svc.sent.clear();
        svc.answers = {c.sendAnswer};
        info.messages.clear();
        Modify("880001,rb2510,2,1", 1);
        ASSERT_EQ(1u, svc.sent.size());
        EXPECT_EQ('1', svc.sent[0].CombOffsetFlag[0]);
        EXPECT_EQ(c.closeVolume, svc.sent[0].VolumeTotalOriginal);
        PlatformStru_OrderInfo close = NoticeOfFirstSent(c.closeVolume);
        // Read anew after each request, since the rounds share one panel whose count keeps rising.
        int handled = panel->m_packagesHandled;
        if (c.answer == 2) {
            // The front's refusal returns the sent order itself with an error code. An exchange
            // refusal comes instead as an order notice with status '5' and submit status '4',
            // CTP's mark for a rejected insertion, so the panel has to recognise it by these two
            // fields.
            Post(BID_RspOrderInsert, svc.sent[0], 30);
        } else {
            if (c.answer == 3) {
                close.OrderStatus = '5';
                close.OrderSubmitStatus = '4';
            }
            Post(BID_RtnOrder, close);
        }
        Pump(++handled);
        // A late notice of the close changes nothing more.
        close.OrderStatus = '0';
        // This second notice checks both ways: an open that was released must not be sent twice,
        // and one that was dropped must not come back.
        Post(BID_RtnOrder, close);
        Pump(++handled);
        const bool opened = svc.sent.size() == 2 && svc.sent[1].CombOffsetFlag[0] == '0' &&
                            svc.sent[1].VolumeTotalOriginal == 2;
        EXPECT_EQ(c.opened, opened);
        EXPECT_EQ(c.opened ? 2u : 1u, svc.sent.size());
        EXPECT_EQ(c.message, !info.messages.empty());
        // The front's own text has to reach the user, not just a general statement that the
        // reverse failed.
        if (c.answer == 2 && !info.messages.empty()) {
            EXPECT_NE(std::string::npos, info.messages[0].second.find("CTP:close over position"));
        }
    }
    svc.answers.clear();
}

// An account without a service of its own changes nothing, although the current service lists
// the order or the position: the change would otherwise go out through another account. The
// lock reads the position from the current service.
TEST_F(OrderChange, NothingGoesOutForAnAccountWithoutItsOwnService)
{
    svc.enabledTypes.insert(6);
    // The order is listed by the current service, so finding it succeeds. What must stop the
    // change is the account, 880002, which has no service of its own.
    PlatformStru_OrderInfo foreign = Resting("41", 5, 3450);
    std::strcpy(foreign.Account, "880002");
    std::strcpy(foreign.InvestorID, "880002");
    svc.orders = {foreign};
    svc.positions[{"rb2510", '2'}] = {2, 0};
    SetConfirmHook([](ConfirmRequest&) {
        ConfirmAnswer a;
        a.yes = true;
        return a;
    });
    struct Case {
        const char* name;
        std::function<void()> run;
        bool sends;
    };
    const Case cases[] = {
        {"modify", [&] { Modify("880002,SHFE,41", 2); }, false},
        {"quick modify", [&] { EXPECT_EQ(0, panel->QuickModifyOrder(foreign)); }, false},
        {"replace",
         [&] {
             // The replacement has its own event type and so does not go through Modify, but it
             // uses the same kind of shared entry.
             wxCommandEvent e(wxEVT_REPLACE_ORDER);
             e.SetInt(Entry("880002,SHFE,41", 2));
             panel->GetEventHandler()->ProcessEvent(e);
         },
         false},
        {"reverse", [&] { Modify("880002,rb2510,2,1", 1); }, false},
        {"lock", [&] { Modify("880002,rb2510,2,1", 3); }, true},
    };
    for (const Case& c : cases) {
        svc.sent.clear();
        svc.cancelled.clear();
        // Both dialogs get a driver in each case. Should one open by mistake, it is answered and
        // counted in seen, where it would otherwise block the test in its modal loop.
        wxtest::ModalDriver<CEditOrderChangeDailog> change(Answer("3451", "3"));
        wxtest::ModalDriver<CEditOrderReplaceDailog> replace([](CEditOrderReplaceDailog& d) {
            wxCommandEvent click(wxEVT_BUTTON, CEditOrderReplaceDailog::ID_OK);
            d.GetEventHandler()->ProcessEvent(click);
            return true;
        });
        c.run();
        EXPECT_EQ(0, change.seen) << c.name;
        EXPECT_EQ(0, replace.seen) << c.name;
        EXPECT_TRUE(svc.cancelled.empty()) << c.name;
        EXPECT_EQ(c.sends, !svc.sent.empty()) << c.name;
    }
    SetConfirmHook(nullptr);
}

// Lots held by a waiting stop close are never skipped silently: a reverse or a quick close that
// can close nothing sends nothing and says so once (only the reverse adds that it opens nothing);
// a reverse that closes part says it opens nothing; without held lots no such message.
TEST_F(OrderChange, LotsHeldByAWaitingCloseAreTold)
{
    PlatformStru_Position position = LongPositionRow();
    // Set to two lots to agree with the service's position used by the reverse, so both paths
    // start from the same holding.
    position.Position = 2;
    struct Case {
        const char* name;
        int held;          // lots of the long position held by the stop
        bool quickClose;   // else the reverse
        int closeVolume;   // of the close sent, 0 none
        bool opened;       // once the front took the close
        const char* text;  // the message, UTF-8; null none
    };
    const Case cases[] = {
        {"reverse, every lot held", 2, false, 0, false,
         "合约[[rb2510]]有2手持仓被等待中的平仓单占用，可平量0手；占用的手数不能平仓，反手不开仓"},
        {"quick close, every lot held", 2, true, 0, false,
         "合约[[rb2510]]有2手持仓被等待中的平仓单占用，可平量0手；占用的手数不能平仓"},
        {"reverse, one lot held", 1, false, 1, false,
         "合约[[rb2510]]有1手持仓被等待中的平仓单占用，可平量1手；占用的手数不能平仓，反手不开仓"},
        {"reverse, none held", 0, false, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc.positions[{"rb2510", '2'}] = {2, 0};
        svc.orders.clear();
        // The lots that can be closed are the position less the held ones: 2 - 2 = 0, 2 - 1 = 1
        // and 2 - 0 = 2. The expected texts give the same numbers.
        if (c.held > 0) svc.orders = {WaitingStopClose(c.held)};
        svc.sent.clear();
        info.messages.clear();
        if (c.quickClose) {
            // The quick close brings the position record inside the event, whereas the reverse
            // sends a name that the panel must look up. Both have to reach the same check for held
            // lots.
            CarrierEvent<PlatformStru_Position> e(wxEVT_POSITION_TO_ORDER, 8104, position);
            e.SetInt(3);
            panel->GetEventHandler()->ProcessEvent(e);
        } else {
            Modify("880001,rb2510,2,1", 1);
        }
        // When every lot is held nothing is sent, so there is no close the front could answer and
        // no package to wait for.
        if (c.closeVolume > 0) {
            ASSERT_EQ(1u, svc.sent.size());
            EXPECT_EQ('1', svc.sent[0].CombOffsetFlag[0]);
            EXPECT_EQ(c.closeVolume, svc.sent[0].VolumeTotalOriginal);
            int handled = panel->m_packagesHandled;
            Post(BID_RtnOrder, NoticeOfFirstSent(c.closeVolume));
            Pump(++handled);
        }
        const bool opened = svc.sent.size() == 2 && svc.sent[1].CombOffsetFlag[0] == '0';
        EXPECT_EQ(c.opened, opened);
        // The expected count is 0 if nothing could be closed, 1 if only the close went out, and 2
        // if the open followed it.
        EXPECT_EQ(c.closeVolume == 0 ? 0u : c.opened ? 2u : 1u, svc.sent.size());
        if (!c.text) {
            EXPECT_TRUE(info.messages.empty());
            continue;
        }
        ASSERT_EQ(1u, info.messages.size());
        EXPECT_EQ(Text("OIP_SOF"), info.messages[0].first);
        // The expected text is written in UTF-8 here but messages are recorded in GBK, so it is
        // converted before the comparison.
        EXPECT_EQ(Gbk(c.text), info.messages[0].second);
    }
}

// In the profit-and-loss mode the position reverse and lock and the quick modification first
// leave the stop-loss/take-profit attachment whole: check, panel defaults, command row, focus
// order and the open/close choice.
TEST_F(OrderChange, PositionCommandsAndQuickModifyLeaveTheStopPLMode)
{
    svc.positions[{"rb2510", '2'}] = {2, 0};
    svc.orders = {Resting("41", 5, 3450)};
    // The position in this array matters: index 2 is the quick modification, and the last two
    // checks of the loop depend on it. Its driver lives inside the lambda, so it is active for
    // that one call only.
    const std::function<void()> sources[] = {
        [&] { Modify("880001,rb2510,2,1", 1); },
        [&] { Modify("880001,rb2510,2,1", 3); },
        [&] {
            wxtest::ModalDriver<CEditOrderChangeDailog> driver(Answer("3451", "3"));
            Modify("880001,SHFE,41", 2);
            EXPECT_TRUE(driver.done);
        },
    };
    auto has = [this](int id) {
        const std::vector<int>& order = panel->FocusList();
        return std::find(order.begin(), order.end(), id) != order.end();
    };
    for (size_t i = 0; i < 3; ++i) {
        // The previous round has left the mode again, so each round sets it up from the start.
        // Stop loss and reverse offset get values other than their defaults; otherwise a missing
        // reset would go unnoticed.
        panel->ChangeStyleAndMode(3, 2);
        panel->SetInstrumentID("rb2510");
        wxtest::Settle(top);
        wxCheckBox* check = AttachStopPL(panel);
        COrderPositionPanel* pos = panel->PositionPanel();
        pos->SetStopLoss(true, 5);
        pos->SetReverseOffset(2);
        // These two assertions prove that the mode was really on. Without them the checks after
        // the command could pass on a panel that never entered it.
        ASSERT_TRUE(has(ID_CMD_PROFIT)) << i;
        ASSERT_FALSE(panel->InputPanel()->FindWindow(ID_OIP_OPENCLOSE)->IsEnabled()) << i;
        svc.sent.clear();
        svc.cancelled.clear();
        sources[i]();
        EXPECT_FALSE(check->GetValue()) << i;
        EXPECT_TRUE(check->IsEnabled()) << i;
        // Starting at -1 shows that GetStopLoss writes the value even when it reports the stop
        // loss as off: it must come back as 0.
        double loss = -1;
        EXPECT_FALSE(pos->GetStopLoss(loss)) << i;
        EXPECT_EQ(0, loss) << i;
        EXPECT_TRUE(panel->FindWindow(ID_CMD_SEND)->IsShown()) << i;
        EXPECT_FALSE(panel->FindWindow(ID_CMD_PROFIT)->IsShown()) << i;
        EXPECT_TRUE(has(ID_CMD_SEND)) << i;
        EXPECT_FALSE(has(ID_CMD_PROFIT)) << i;
        EXPECT_TRUE(panel->InputPanel()->FindWindow(ID_OIP_OPENCLOSE)->IsEnabled()) << i;
        // The modification has so far sent only its cancel and its new order is still waiting,
        // while the reverse and the lock send an order straight away.
        EXPECT_EQ(i == 2 ? 1u : 0u, svc.cancelled.size()) << i;
        EXPECT_EQ(i != 2, !svc.sent.empty()) << i;
    }
}

// A reverse or lock of another contract's position brings the panel onto that contract whole:
// its limit prices, which the confirmation gets, and its quote subscription.
TEST_F(OrderChange, ReverseAndLockTakeThePositionsContract)
{
    svc.exchanges["m2509"] = "DCE";
    svc.quotes["m2509"] = Quote("m2509", 3000, 3150, 2850);
    svc.positions[{"m2509", '2'}] = {2, 0};
    // With the confirmation on, each command goes through the hook, which records the limits it
    // was given. Limits of 3600 and 3400 there would mean that the request was built before the
    // panel had changed contract.
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderConfirm.value = true;
    std::vector<std::pair<double, double>> limits;
    SetConfirmHook([&](ConfirmRequest& r) {
        limits.push_back({r.upperLimit, r.lowerLimit});
        ConfirmAnswer a;
        a.yes = true;
        return a;
    });
    for (int command : {1, 3}) {
        // Each round returns the panel to rb2510 and asserts it, so that the move to m2509 can
        // only come from the command.
        panel->SetInstrumentID("rb2510");
        wxtest::Settle(top);
        ASSERT_EQ("rb2510", OrderInsertPanel::SubscribedContract());
        ASSERT_DOUBLE_EQ(3600, panel->m_upperLimit);
        limits.clear();
        svc.sent.clear();
        Modify("880001,m2509,2,1", command);
        EXPECT_EQ("m2509", panel->GetInstrumentID()) << command;
        EXPECT_EQ("m2509", OrderInsertPanel::SubscribedContract()) << command;
        EXPECT_DOUBLE_EQ(3150, panel->m_upperLimit) << command;
        EXPECT_DOUBLE_EQ(2850, panel->m_lowerLimit) << command;
        // Exactly one confirmation is expected, even for the reverse whose open is still waiting
        // for the front.
        EXPECT_EQ((std::vector<std::pair<double, double>>{{3150, 2850}}), limits) << command;
        EXPECT_FALSE(svc.sent.empty()) << command;
    }
    SetConfirmHook(nullptr);
}

namespace {

// Edits the replacement dialog's fields that are given and presses OK.
std::function<bool(CEditOrderReplaceDailog&)> Replace(const char* price, const char* price2, const char* volume)
{
    // A null text leaves the field as the dialog filled it, so a test can check which values are
    // carried over from the order. As in Answer, the strings are held by pointer.
    return [=](CEditOrderReplaceDailog& d) {
        auto set = [&d](int id, const char* text) {
            if (text) static_cast<wxTextCtrl*>(d.FindWindow(id))->SetValue(wxString::FromUTF8(text));
        };
        set(CEditOrderReplaceDailog::ID_PRICE, price);
        set(CEditOrderReplaceDailog::ID_PRICE2, price2);
        set(CEditOrderReplaceDailog::ID_VOLUME, volume);
        wxCommandEvent click(wxEVT_BUTTON, CEditOrderReplaceDailog::ID_OK);
        d.GetEventHandler()->ProcessEvent(click);
        return true;
    };
}

} // namespace

TEST_F(OrderChange, ReplacementSendsOneRecordMarkedAsReplacement)
{
    svc.enabledTypes.insert(6);
    // Both orders have the same system id and differ only in Account; even InvestorID is the same.
    // The other account's order comes first in the list, so a search by id alone would pick the
    // wrong one.
    PlatformStru_OrderInfo other = Resting("   1234567890123456", 5, 3450);
    std::strcpy(other.Account, "880003");
    PlatformStru_OrderInfo mine = Resting("   1234567890123456", 5, 3450);
    svc.orders = {other, mine};
    int shots = 0;
    auto replace = [&](const char* name) {
        wxCommandEvent e(wxEVT_REPLACE_ORDER);
        e.SetInt(Entry(name, 2));
        panel->GetEventHandler()->ProcessEvent(e);
        EXPECT_FALSE(GetShareData(e.GetInt(), nullptr, nullptr, nullptr, 0, nullptr));
    };
    {
        wxtest::ModalDriver<CEditOrderReplaceDailog> driver([&](CEditOrderReplaceDailog& d) {
            // The account's own order, its volume field showing the original volume.
            EXPECT_EQ("7", d.GetControlText(CEditOrderReplaceDailog::ID_VOLUME));
            EXPECT_EQ("880001", d.GetControlText(CEditOrderReplaceDailog::ID_ACCOUNT));
            // Returning false makes the driver call again. The first two calls only let the dialog
            // paint, and the layout checks and the picture follow on the third.
            if (++shots < 3) return false;  // painted before the picture
            // Each label of the price, second price, volume and account rows is centred on its row.
            const std::pair<wxWindow*, int> rows[] = {{d.FindWindow(CEditOrderReplaceDailog::ID_PRICE_LABEL), 115},
                                                      {d.FindWindow(CEditOrderReplaceDailog::ID_PRICE2_LABEL), 137}};
            for (const auto& row : rows) {
                EXPECT_NE(nullptr, row.first);
                if (row.first) {
                    // A row's centre lies 8 pixels below its top: 115 + 8 = 123 for the price
                    // label and 137 + 8 = 145 for the second price. One pixel of rounding is
                    // allowed.
                    EXPECT_NEAR(row.second + 8, row.first->GetRect().GetTop() + row.first->GetSize().y / 2, 1);
                }
            }
            std::vector<int> volumeRows;  // the volume and the account label share their id
            for (wxWindow* w : d.GetChildren())
                if (w->GetId() == CEditOrderReplaceDailog::ID_VOLUME_LABEL) volumeRows.push_back(w->GetRect().GetTop() + w->GetSize().y / 2);
            EXPECT_EQ(2u, volumeRows.size());
            // The rows are 22 pixels apart, so the two labels are expected at 159 + 8 = 167 and
            // 181 + 8 = 189. The children are visited in their stored order, which has to be the
            // order from top to bottom.
            for (size_t i = 0; i < volumeRows.size(); ++i) EXPECT_NEAR(159 + 22 * (int)i + 8, volumeRows[i], 1);
            wxtest::SaveScreenshot(&d, "OrderChange_ReplaceDialog");
            return Replace("3452", nullptr, "4")(d);
        });
        replace("880001,SHFE,   1234567890123456");
        EXPECT_TRUE(driver.done);
    }
    ASSERT_EQ(1u, svc.sent.size());
    EXPECT_TRUE(svc.cancelled.empty());  // one request, no cancel
    const PlatformStru_InputOrder& r = svc.sent[0];
    EXPECT_EQ('R', InputOrderRequestFlag(r));
    // The replaced number keeps only the first 13 characters, here three blanks and ten digits,
    // although the order's system id has 19. Blanks count towards that length and are not trimmed.
    EXPECT_STREQ("   1234567890", InputOrderReplacedNumber(r));
    EXPECT_DOUBLE_EQ(3452, r.LimitPrice);
    EXPECT_EQ(4, r.VolumeTotalOriginal);
    EXPECT_STREQ("880001", InputOrderAccount(r));
    // With both settings at 0 nothing was asked (confirmation off).
    EXPECT_TRUE(boxes.empty());
    // A market order: its prices disabled and kept; a stop-limit order: both prices.
    svc.sent.clear();
    PlatformStru_OrderInfo market = Resting("61", 2, 0, '1');
    PlatformStru_OrderInfo stopLimit = Resting("62", 2, 3460);
    stopLimit.ContingentCondition = '2';
    stopLimit.StopPrice = 3470;
    svc.orders = {market, stopLimit};
    {
        wxtest::ModalDriver<CEditOrderReplaceDailog> driver([&](CEditOrderReplaceDailog& d) {
            EXPECT_FALSE(d.FindWindow(CEditOrderReplaceDailog::ID_PRICE)->IsEnabled());
            EXPECT_FALSE(d.FindWindow(CEditOrderReplaceDailog::ID_PRICE2)->IsEnabled());
            EXPECT_EQ(CEditOrderReplaceDailog::ID_VOLUME, d.FocusList().front());
            return Replace(nullptr, nullptr, "1")(d);
        });
        replace("880001,SHFE,61");
    }
    {
        wxtest::ModalDriver<CEditOrderReplaceDailog> driver([&](CEditOrderReplaceDailog& d) {
            // For a stop-limit order the first price field is the trigger price and the second the
            // limit price. 3470 and 3460 are shown, and after the edit 3480 must end in StopPrice
            // and 3475 in LimitPrice; swapped fields would fail here.
            EXPECT_EQ("3470", d.GetControlText(CEditOrderReplaceDailog::ID_PRICE));
            EXPECT_EQ("3460", d.GetControlText(CEditOrderReplaceDailog::ID_PRICE2));
            return Replace("3480", "3475", nullptr)(d);
        });
        replace("880001,SHFE,62");
    }
    ASSERT_EQ(2u, svc.sent.size());
    EXPECT_EQ('1', svc.sent[0].OrderPriceType);
    EXPECT_EQ(1, svc.sent[0].VolumeTotalOriginal);
    EXPECT_DOUBLE_EQ(3480, svc.sent[1].StopPrice);
    EXPECT_DOUBLE_EQ(3475, svc.sent[1].LimitPrice);
    // The prompts: volume above the limit shows the volume text; No sends nothing.
    svc.sent.clear();
    // The dialog enters 5 lots against a limit of 3, which brings up the same prompt as the
    // modification does. The earlier steps showed no box, so the single answer belongs to this
    // one.
    CfgMgr::GetInstance()->GetOrderCfg()->VolumeLimit.value = 3;
    boxAnswers = {wxNO};
    {
        wxtest::ModalDriver<CEditOrderReplaceDailog> driver(Replace("3460", nullptr, "5"));
        replace("880001,SHFE,62");
    }
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::string(qm::LanguageTextToWx(Text("OIP_OVERLIMITQTY")).utf8_str()), boxes[0]);
    EXPECT_TRUE(svc.sent.empty());
    // Another account's order is not taken; too few parts do nothing.
    svc.orders = {other};
    {
        // The listed order has the requested id but belongs to 880003. The second request names
        // that account but lacks the id, so neither may open the dialog.
        wxtest::ModalDriver<CEditOrderReplaceDailog> driver(Replace("1", nullptr, "1"));
        replace("880001,SHFE,   1234567890123456");
        replace("880003,SHFE");
        EXPECT_EQ(0, driver.seen);
    }
    EXPECT_TRUE(svc.sent.empty());
}

// A replacement the service refuses pops up as bOrderFailDlg says and always leaves a record
// for the log window, under its title's key.
TEST_F(OrderChange, ARefusedReplacementIsLoggedWhetherOrNotItPopsUp)
{
    svc.enabledTypes.insert(6);
    svc.orders = {Resting("41", 5, 3450)};
    // The handler stays bound to the frame until TearDown, after this function's locals are gone.
    // Sharing ownership keeps the vector alive should a record still arrive then.
    auto logs = std::make_shared<std::vector<LogMessage>>();
    top->Bind(wxEVT_TRADE_INFO_LOG, [logs](wxCommandEvent& e) {
        if (const LogMessage* m = CarriedCopy<LogMessage>(e)) logs->push_back(*m);
    });
    const std::string failure = CFieldValueTool::ErrorCode2String(-999);
    for (bool popup : {true, false}) {
        CfgMgr::GetInstance()->GetOrderCfg()->bOrderFailDlg.value = popup;
        info.messages.clear();
        logs->clear();
        svc.sent.clear();
        // The service refuses the send with -999. The attempt is still recorded in svc.sent, which
        // is why one sent order is expected in both rounds.
        svc.answers = {-999};
        {
            wxtest::ModalDriver<CEditOrderReplaceDailog> driver(Replace("3452", nullptr, "4"));
            wxCommandEvent e(wxEVT_REPLACE_ORDER);
            e.SetInt(Entry("880001,SHFE,41", 2));
            panel->GetEventHandler()->ProcessEvent(e);
            EXPECT_TRUE(driver.done) << popup;
        }
        ASSERT_EQ(1u, svc.sent.size()) << popup;
        if (popup) {
            ASSERT_EQ(1u, info.messages.size());
            EXPECT_EQ(Text("OLS_SEND_ORDER_FAIL"), info.messages[0].first);
            EXPECT_EQ(failure, info.messages[0].second);
        } else {
            EXPECT_TRUE(info.messages.empty());
        }
        ASSERT_TRUE(wxtest::WaitFor([&] { return !logs->empty(); }, 2000)) << popup;
        // The condition is never true, so this simply runs the loop for another 50 ms. A second
        // log record would arrive in that time and break the count of one.
        wxtest::WaitFor([] { return false; }, 50);
        ASSERT_EQ(1u, logs->size()) << popup;
        // The log record holds the key of the title, while the popup got the translated text.
        // Keeping the key lets the title be translated again after a change of language.
        EXPECT_EQ("OLS_SEND_ORDER_FAIL", (*logs)[0].Title) << popup;
        EXPECT_EQ(failure, (*logs)[0].FormatKey) << popup;
    }
    // The log looks the title up again in another language.
    EXPECT_EQ("Other title", TitleInAnotherLanguage((*logs)[0], "OLS_SEND_ORDER_FAIL"));
    svc.answers.clear();
}
