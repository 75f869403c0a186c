// Orders that close from a position and market orders, in the built program against ctpfront:
// the position list's commands close yesterday's and today's lots of a position with an order
// each, and a market buy fills on every exchange of the shipped demo.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "terminal/util/gui/GbkText.h"
#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// Places in the default layout with the main window at 0,0 in 1280 x 1000.
const wxPoint kPositionsTab(205, 544);
// The first row of the position list, and its 总持仓 and 可平量 cells.
const wxPoint kFirstRow(40, 592);
const wxRect kFirstRowLots(190, 585, 110, 14);

// The terminal logged in with the trade and order pop-ups off (they would stand over the
// windows clicked), the main window at 0,0 in 1280 x 1000; edits of platform.xml first. Given a
// position line, the front's positions.csv holds it as the account's only position.
class TradeSession {
public:
    ProgramRun run;
    unsigned long window = 0;
    wxRect main;

    bool Start(const std::vector<std::pair<std::string, std::string>>& platformEdits = {},
               const std::string& position = "", const std::vector<std::string>& frontExtra = {}) {
        std::vector<std::string> frontArgs = frontExtra;
        if (!position.empty()) {
            const std::string data = FrontDataWithPosition(run, "frontdata", "9999,880001,", position);
            if (data.empty()) return false;
            frontArgs.insert(frontArgs.end(), {"--data", data});
        }
        for (const auto& e : platformEdits) run.Edit("platform.xml", e.first, e.second);
        run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
        run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
        // A close from the position list is priced at the best bid or ask of the terminal's last
        // quote; the front's book walks meanwhile, and a close at the bid of a moment ago can rest
        // for ever. Twenty ticks past it reach all five levels of a book that has moved a few rounds.
        run.Edit("syscfg.xml", "<PositionVolume>0</PositionVolume>", "<PositionVolume>20</PositionVolume>");
        KeyboardOnlyInput(run);
        window = StartAtFullSize(run, main, frontArgs);
        return window != 0;
    }
    void Close() {
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    }
    // Answers the confirm dialog with y after a screenshot; false when it did not come.
    bool Confirm(const std::string& shot) {
        return ConfirmWithYes(shot) && xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 10s);
    }
    // Direction, offset, price and volume of the front's entered orders of the contract after the
    // log offset, in order.
    std::vector<std::string> Entered(const std::string& contract, size_t from) const {
        const std::string log = run.Read("front.err");
        std::vector<std::string> lines;
        const std::string key = "of " + contract + " entered: ";
        for (size_t at = log.find(key, from); at != std::string::npos; at = log.find(key, at + 1))
            lines.push_back(log.substr(at + key.size(), log.find(" (limits", at) - at - key.size()));
        return lines;
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// "direction d offset o price p volume v" without the price.
std::string WithoutPrice(const std::string& line) {
    const size_t p = line.find(" price "), v = line.find(" volume ");
    return p == std::string::npos || v == std::string::npos ? line : line.substr(0, p) + line.substr(v);
}

struct CloseCase {
    const char* shot;
    const char* contract;
    const char* position;  // the account's only position at the front: a long of 5 from yesterday
    double buyPrice;       // a price at which a buy fills at once
    std::vector<std::pair<std::string, std::string>> platformEdits;
    // Runs the command on the position's row at the screen point.
    std::function<void(const wxPoint&)> command;
    std::vector<std::string> sent;    // direction, offset and volume of each order, in order
    std::map<std::string, int> held;  // what the front holds afterwards
};

// A long of the contract: 5 lots from yesterday, the account's only position and so the first row
// of the position list, and 2 bought today by a second session of the account. Once the terminal
// shows the 7 lots (the quick close splits by its own figures), the command on the row sends the
// orders of the case through the confirm dialog; the front takes them all and holds what the
// case says.
void RunCloseCase(const CloseCase& c) {
    TradeSession s;
    ASSERT_TRUE(s.Start(c.platformEdits, c.position)) << xdrive::MappedTitles() << s.run.Stderr();
    FrontSession front(s.run.FrontPort());
    const std::string longSide = std::string(c.contract) + ",long";
    ASSERT_TRUE(ShowTab(s.main.GetTopLeft() + kPositionsTab)) << "the position tab";
    const wxRect lots(s.main.GetTopLeft() + kFirstRowLots.GetTopLeft(), kFirstRowLots.GetSize());
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(lots) > 20; }, 60s))
        << "the position list did not show the position of yesterday within a minute";
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    const wxImage yesterdays = xdrive::GrabScreen(lots);
    ASSERT_TRUE(front.Trade(c.contract, CtpDirection::Buy, c.buyPrice, 2));
    std::map<std::string, int> seen;
    ASSERT_TRUE(front.WaitHolding({{longSide, 7}}, seen)) << FrontSession::Describe(seen);
    ASSERT_TRUE(xdrive::WaitScreenChange(lots, yesterdays, 60s))
        << "the position list did not show the lots bought today within a minute";
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    const wxPoint row = s.main.GetTopLeft() + kFirstRow;
    xdrive::Click(row);
    xdrive::WaitScreenStable(s.main, 300ms, 10s);
    xdrive::Screenshot(s.main, std::string(c.shot) + "_Before");
    const size_t from = s.run.Read("front.err").size();
    c.command(row);
    ASSERT_TRUE(s.Confirm(std::string(c.shot) + "_Confirm")) << xdrive::MappedTitles();
    std::vector<std::string> entered;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (entered = s.Entered(c.contract, from)).size() >= c.sent.size(); }, 60s))
        << "the front did not enter the case's orders within a minute: " << s.run.Read("front.err").substr(from);
    std::vector<std::string> sent;
    for (const std::string& e : entered) sent.push_back(WithoutPrice(e));
    EXPECT_EQ(c.sent, sent) << Joined(entered);
    EXPECT_EQ(std::string::npos, s.run.Read("front.err").find("refused", from)) << s.run.Read("front.err").substr(from);
    EXPECT_TRUE(front.WaitHolding(c.held, seen)) << FrontSession::Describe(seen);
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    xdrive::Screenshot(s.main, std::string(c.shot) + "_After");
    s.Close();
}

const char* const kRb2510Long = "9999,880001,rb2510,2,1,5,3098,20250605,   100021";

}  // namespace

TEST(CloseRoad, QuickCloseSendsYesterdaysAndTodaysLotsApart) {
    RunCloseCase({"CloseRoad_QuickClose", "rb2510", kRb2510Long, 3300, {}, [](const wxPoint& row) { RowMenuEntry(row, 1); },
                  {"direction 1 offset 3 volume 2", "direction 1 offset 1 volume 5"},
                  {{"rb2510,long", 0}, {"rb2510,short", 0}}});
}

// DCE too (the split does not look at the exchange): the position ends at zero.
TEST(CloseRoad, QuickCloseOnDceSendsYesterdaysAndTodaysLotsApart) {
    RunCloseCase({"CloseRoad_QuickCloseDce", "m2509", "9999,880001,m2509,2,1,5,2940,20250611,   100503", 3100, {},
                  [](const wxPoint& row) { RowMenuEntry(row, 1); },
                  {"direction 1 offset 3 volume 2", "direction 1 offset 1 volume 5"},
                  {{"m2509,long", 0}, {"m2509,short", 0}}});
}

// The row's double click sends (its shipped action) the whole position in the shipped close mode.
TEST(CloseRoad, DoubleClickOnThePositionSendsYesterdaysAndTodaysLotsApart) {
    RunCloseCase({"CloseRoad_DoubleClick", "rb2510", kRb2510Long, 3300, {},
                  [](const wxPoint& row) { xdrive::DoubleClick(row); },
                  {"direction 1 offset 3 volume 2", "direction 1 offset 1 volume 5"},
                  {{"rb2510,long", 0}, {"rb2510,short", 0}}});
}

// 市价反手 (offered outside the option run modes): both closes, then the other way at the lower
// limit for the whole position.
TEST(CloseRoad, MarketReverseClosesYesterdaysAndTodaysLotsApartAndOpensTheOtherWay) {
    RunCloseCase({"CloseRoad_MarketReverse", "rb2510", kRb2510Long, 3300, {{"<RunMode>2<", "<RunMode>1<"}},
                  [](const wxPoint& row) { RowMenuEntry(row, 1); },
                  {"direction 1 offset 3 volume 2", "direction 1 offset 1 volume 5", "direction 1 offset 0 volume 7"},
                  {{"rb2510,long", 0}, {"rb2510,short", 7}}});
}

namespace {

// The last order notice of the contract that the front sent the account since the count of
// notices; status 0 when none came.
CThostFtdcOrderField LastOrderOf(FrontSession& front, const std::string& contract, size_t from) {
    std::lock_guard<std::mutex> lk(front.client.m);
    CThostFtdcOrderField last{};
    for (size_t i = from; i < front.client.orders.size(); ++i)
        if (contract == front.client.orders[i].InstrumentID) last = front.client.orders[i];
    return last;
}

size_t OrderNotices(FrontSession& front) {
    std::lock_guard<std::mutex> lk(front.client.m);
    return front.client.orders.size();
}

}  // namespace

// The market button of the order entry buys one lot of a contract of each exchange of the shipped
// demo, once the panel shows the contract's price from its quote: every order fills. The shipped
// switch sends it as a limit order at the upper limit on every exchange but CZCE, where the market
// order goes as it is.
TEST(MarketRoad, MarketBuyFillsOnEveryExchange) {
    TradeSession s;
    ASSERT_TRUE(s.Start()) << xdrive::MappedTitles() << s.run.Stderr();
    FrontSession front(s.run.FrontPort());
    const wxRect lowerRight(s.main.x + s.main.width / 2, s.main.y + s.main.height / 2, s.main.width / 2,
                            s.main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 20s));
    const struct {
        const char* contract;
        bool atUpperLimit;
    } cases[] = {{"rb2510", true}, {"sc2508", true}, {"m2509", true}, {"SR509", false}, {"IF2507", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contract);
        const size_t from = s.run.Read("front.err").size(), notices = OrderNotices(front);
        const wxRect price(panel.x + 50, panel.y + 73, 100, 14);
        const wxImage before = xdrive::GrabScreen(price);
        // Contract, then buy ('1') and open ('1') by the hot keys of the choices Enter walks to.
        TypeInto(wxPoint(panel.x + 100, panel.y + 13), c.contract);
        xdrive::Key(WXK_RETURN);
        xdrive::Type("1");
        xdrive::Key(WXK_RETURN);
        xdrive::Type("1");
        // Without a quote the order would have no limit price: the price field shows the quote's.
        ASSERT_TRUE(xdrive::WaitUntil(
            [&] {
                const wxImage now = xdrive::GrabScreen(price);
                return xdrive::DarkPixels(price) > 20 && xdrive::DifferingBytes(before, now) > 0;
            },
            60s))
            << "the panel's price field did not show the contract's price within a minute";
        xdrive::WaitScreenStable(panel, 300ms, 5s);
        xdrive::Screenshot(price, std::string("MarketRoad_Price_") + c.contract);
        if (std::string(c.contract) == "rb2510") xdrive::Screenshot(s.main, "MarketRoad_Rb2510Panel");
        xdrive::Click(wxPoint(panel.x + 152, panel.y + 156));
        ASSERT_TRUE(s.Confirm(std::string("MarketRoad_Confirm_") + c.contract)) << xdrive::MappedTitles();
        std::vector<std::string> entered;
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !(entered = s.Entered(c.contract, from)).empty(); }, 60s))
            << s.run.Read("front.err").substr(from);
        const std::string log = s.run.Read("front.err").substr(from);
        const size_t limits = log.find("(limits ");
        const std::string upper = log.substr(limits + 8, log.find(' ', limits + 8) - limits - 8);
        EXPECT_NE(std::string::npos, entered[0].find(c.atUpperLimit ? "price " + upper : "price 0.0000")) << entered[0];
        CThostFtdcOrderField last{};
        EXPECT_TRUE(xdrive::WaitUntil(
            [&] {
                last = LastOrderOf(front, c.contract, notices);
                return last.OrderStatus == CtpOrderStatus::AllTraded || last.OrderStatus == CtpOrderStatus::Canceled;
            },
            60s))
            << "no notice of the order filled or cancelled reached the second session within a minute";
        EXPECT_EQ(CtpOrderStatus::AllTraded, last.OrderStatus) << qm::GbkToWx(last.StatusMsg).utf8_string();
    }
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    xdrive::Screenshot(s.main, "MarketRoad_Filled");
    s.Close();
}

namespace {

// The order entry's input panel (in its buy colour) in the lower right quarter of the window.
wxRect EntryPanel(const wxRect& main) {
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 30s);
    return panel;
}

// Waits until the position list shows the account's position of yesterday.
bool PositionShown(const TradeSession& s) {
    if (!ShowTab(s.main.GetTopLeft() + kPositionsTab)) return false;
    const wxRect lots(s.main.GetTopLeft() + kFirstRowLots.GetTopLeft(), kFirstRowLots.GetSize());
    return xdrive::WaitUntil([&] { return xdrive::DarkPixels(lots) > 20; }, 60s);
}

}  // namespace

// A quick close sets the entry to close today; another contract typed next goes out as the open
// the panel had (the close today was carried over and refused for want of a position).
TEST(CloseRoad, AContractTypedAfterAQuickCloseGetsThePanelsOffsetBack) {
    TradeSession s;
    ASSERT_TRUE(s.Start({}, kRb2510Long)) << xdrive::MappedTitles() << s.run.Stderr();
    const wxRect panel = EntryPanel(s.main);
    ASSERT_FALSE(panel.IsEmpty());
    ASSERT_TRUE(PositionShown(s)) << "the position list did not show the position within a minute";
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    const wxPoint row = s.main.GetTopLeft() + kFirstRow;
    xdrive::Click(row);
    xdrive::WaitScreenStable(s.main, 300ms, 10s);
    size_t from = s.run.Read("front.err").size();
    RowMenuEntry(row, 1);
    ASSERT_TRUE(s.Confirm("CloseRoad_OffsetBack_Close")) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !s.Entered("rb2510", from).empty(); }, 60s))
        << s.run.Read("front.err").substr(from);
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    xdrive::Screenshot(s.main, "CloseRoad_OffsetBack_AfterClose");
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2511");
    xdrive::WaitScreenStable(panel, 500ms, 10s);
    xdrive::Screenshot(s.main, "CloseRoad_OffsetBack_OtherContract");
    from = s.run.Read("front.err").size();
    ASSERT_TRUE(SendFromPanel(panel)) << xdrive::MappedTitles();
    std::vector<std::string> entered;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            return !(entered = s.Entered("rb2511", from)).empty() ||
                   s.run.Read("front.err").find("refused", from) != std::string::npos;
        },
        60s))
        << s.run.Read("front.err").substr(from);
    ASSERT_FALSE(entered.empty()) << s.run.Read("front.err").substr(from);
    EXPECT_NE(std::string::npos, entered[0].find("offset 0")) << entered[0];
    s.Close();
}

// The closable line of the live information follows the direction: a sell may close the long
// of 5, a buy nothing (it kept the first side's figures until a trade came).
TEST(CloseRoad, TheClosableLineFollowsTheDirection) {
    TradeSession s;
    ASSERT_TRUE(s.Start({}, kRb2510Long, {"--quote-rate", "0"})) << xdrive::MappedTitles() << s.run.Stderr();
    const wxRect panel = EntryPanel(s.main);
    ASSERT_FALSE(panel.IsEmpty());
    ASSERT_TRUE(PositionShown(s)) << "the position list did not show the position within a minute";
    // The closable line, third of the live information below the panel's command row (the
    // openable line above it changes as the rates come).
    const wxRect info(panel.x, panel.y + 202, 176, 17);
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2510");
    xdrive::WaitScreenStable(info, 2500ms, 20s);
    const wxImage buying = xdrive::GrabScreen(info);
    xdrive::Screenshot(s.main, "CloseRoad_ClosableBuy");
    // Enter to the direction, its sell key.
    xdrive::Key(WXK_RETURN);
    xdrive::Type("3");
    EXPECT_TRUE(xdrive::WaitScreenChange(info, buying, 20s)) << "the closable line did not follow the sell";
    xdrive::WaitScreenStable(info, 2500ms, 20s);
    xdrive::Screenshot(s.main, "CloseRoad_ClosableSell");
    xdrive::Type("1");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DifferingBytes(xdrive::GrabScreen(info), buying) == 0; }, 20s))
        << "the closable line did not come back with the buy";
    s.Close();
}

// With the hedge label on 套利, a double click on the long position writes its close into the
// entry; answered 否 and then sent from the entry, the close goes as the position's 投机 and the
// front takes it (it went as 套利 and the front refused it for want of an arbitrage position).
TEST(CloseRoad, APositionsCloseWrittenIntoTheEntryTakesThePositionsHedge) {
    TradeSession s;
    ASSERT_TRUE(s.Start({}, kRb2510Long)) << xdrive::MappedTitles() << s.run.Stderr();
    const wxRect panel = EntryPanel(s.main);
    ASSERT_FALSE(panel.IsEmpty());
    ASSERT_TRUE(PositionShown(s)) << "the position list did not show the position within a minute";
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    const wxImage speculation = xdrive::GrabScreen(panel);
    xdrive::Click(wxPoint(panel.x + 150, panel.y + 36));
    ASSERT_TRUE(xdrive::WaitScreenChange(panel, speculation, 10s)) << "the hedge label did not change";
    xdrive::Screenshot(s.main, "CloseRoad_HedgeArbitrage");
    const wxPoint row = s.main.GetTopLeft() + kFirstRow;
    xdrive::Click(row);
    xdrive::WaitScreenStable(s.main, 300ms, 10s);
    xdrive::DoubleClick(row);
    unsigned long dlg = 0;
    ASSERT_FALSE(xdrive::WaitForWindow(kConfirmOrderTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitWindowSettled(kConfirmOrderTitle, 10s, &dlg);
    xdrive::Screenshot(xdrive::FindWindowRect(kConfirmOrderTitle), "CloseRoad_HedgeConfirm");
    xdrive::Focus(dlg);
    xdrive::Type("n");
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 10s));
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    xdrive::Screenshot(s.main, "CloseRoad_HedgeAfterNo");
    const size_t from = s.run.Read("front.err").size();
    // The send button stands where it stood in the buy colour.
    ASSERT_TRUE(SendFromPanel(panel)) << xdrive::MappedTitles();
    std::vector<std::string> entered;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            return !(entered = s.Entered("rb2510", from)).empty() ||
                   s.run.Read("front.err").find("refused", from) != std::string::npos;
        },
        60s))
        << s.run.Read("front.err").substr(from);
    EXPECT_EQ(std::string::npos, s.run.Read("front.err").find("refused", from)) << s.run.Read("front.err").substr(from);
    ASSERT_FALSE(entered.empty()) << s.run.Read("front.err").substr(from);
    EXPECT_NE(std::string::npos, entered[0].find("direction 1")) << entered[0];
    xdrive::WaitScreenStable(s.main, 500ms, 20s);
    xdrive::Screenshot(s.main, "CloseRoad_HedgeSent");
    s.Close();
}
