// The move and swap dialogs in the built program against ctpfront, driven through XTest in the
// default layout: positions bought and sold at the front by a second session of the demo
// account show in the position window, its move and swap buttons open the dialogs, "开始"
// starts the tasks (the question answered Yes through the box seam), and the front holds the
// moved and swapped positions afterwards.
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/app/FrontSession.h"

using namespace std::chrono_literals;

namespace {

const std::string kMoveTitle = "\xE7\xA7\xBB\xE4\xBB\x93";                                // 移仓
const std::string kSwapTitle = "\xE4\xBB\x93\xE4\xBD\x8D\xE4\xBA\x92\xE6\x8D\xA2";        // 仓位互换
const std::string kStartQuestion = "\xE6\x98\xAF\xE5\x90\xA6\xE7\xA1\xAE\xE8\xAE\xA4\xE7\x8E\xB0\xE5\x9C\xA8\xE5\xB0\xB1\xE8\xBF\x9B\xE8\xA1\x8C";  // 是否确认现在就进行
const std::string kHint = "\xE6\x8F\x90\xE7\xA4\xBA";                                      // 提示

// Places in the default layout with the main window at 0,0 in 1280 x 1000.
const wxPoint kPositionsTab(205, 544);
const wxPoint kMoveButton(386, 964), kSwapButton(454, 964);
// The first row of the position list and the distance between rows.
const int kFirstRowY = 592, kRowStep = 19;

// The order lines of a front log.
std::string OrderLines(const std::string& log) {
    std::string out, line;
    std::istringstream in(log);
    while (std::getline(in, line))
        if (line.find("order") != std::string::npos || line.find("trade") != std::string::npos) out += line + "\n";
    return out;
}

std::string Describe(const std::map<std::string, int>& m) { return FrontSession::Describe(m); }

// The first sell of rb2601 in a front log (the close of the long position), and whether it was
// cancelled (its time-out) rather than filled where it was placed.
const std::string kFirstClose = "of rb2601 entered: direction 1";
bool FirstCloseTimedOut(const std::string& log) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("order +([0-9]+) " + kFirstClose))) return false;
    return std::regex_search(log.substr(static_cast<size_t>(m.position(0))),
                             std::regex("order +" + m.str(1) + " of rb2601 cancelled"));
}

// The terminal logged in, the trade and order pop-ups off, the main window at 0,0.
class PositionOpsRoad : public ::testing::Test {
protected:
    ProgramRun run;
    unsigned long window = 0;
    wxRect main;

    void SetUp() override {
        run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
        run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
        run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
        window = StartAndLogIn(run);
        ASSERT_NE(window, 0u);
        xdrive::MoveResize(window, wxRect(0, 0, 1280, 1000));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1280; }, 60s));
    }
    // Waits until the order list (the page shown after a new order's notice) shows n rows, so
    // that the terminal has had the orders traded at the front before the test goes on.
    bool WaitOrderRows(int n) {
        const wxRect last(0, kFirstRowY + (n - 1) * kRowStep - 8, 380, 16);
        return xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(last)) > 20; }, 60s);
    }
    // Shows the position window and selects the row (0-based; new positions come last) once it
    // has come.
    void SelectPosition(int row) { ASSERT_TRUE(SelectPositionRow(row)) << "position row " << row << " was not selected"; }
    // Selects the row and presses the button until its dialog comes: a late refill of the list
    // (the position query after a trade) drops the choice, and the button then opens nothing.
    // logBefore: the front log's size at the press that opened it.
    wxRect OpenWithRow(int row, const wxPoint& button, const std::string& title, size_t& logBefore) {
        wxRect dlg;
        for (int tries = 0; tries < 3 && dlg.IsEmpty(); ++tries) {
            SelectPosition(row);
            logBefore = run.Read("front.err").size();
            xdrive::Click(button);
            dlg = WaitDialog(title);
        }
        return dlg;
    }
    // The dialog's client origin once it is mapped and drawn.
    wxRect WaitDialog(const std::string& title) {
        const wxRect r = xdrive::WaitForWindow(title, 20s);
        if (!r.IsEmpty()) xdrive::WaitScreenStable(r, 500ms, 10s);
        return r;
    }
};

TEST_F(PositionOpsRoad, MoveFromThePositionWindowRunsAtTheFront) {
    FrontSession front(run.FrontPort());
    ASSERT_TRUE(front.Trade("rb2601", CtpDirection::Buy, 3250, 5));
    ASSERT_TRUE(WaitOrderRows(1)) << "the terminal did not list the order";
    // The six positions of the demo day and the new one: rb2601 is the last row.
    size_t logBefore = 0;
    const wxRect dlg = OpenWithRow(6, kMoveButton, kMoveTitle, logBefore);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "PositionOpsRoadMoveOpened");
    // The first other contract of the product is the target: its quotes are asked for at the front.
    std::string subscribed;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            std::smatch s;
            const std::string added = run.Read("front.err").substr(logBefore);
            if (!std::regex_search(added, s, std::regex("subscribe (rb[0-9]+)"))) return false;
            subscribed = s[1];
            return true;
        },
        60s));

    // The close goes out 100 ticks above the bid and waits; the time-out re-prices it at the bid
    // less one tick, so the countdown shows before the fills.
    // The field takes only its characters (Ctrl+A too is swallowed): End and Backspace clear it.
    xdrive::Click(dlg.GetTopLeft() + wxPoint(293, 94));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 4; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("-100");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(405, 459));  // 开始
    ASSERT_TRUE(run.WaitStderr("MODALBOX\t" + kHint + "\t" + kStartQuestion, 60s)) << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find(kFirstClose, logBefore) != std::string::npos; }, 60s))
        << OrderLines(run.Read("front.err").substr(logBefore));
    xdrive::Screenshot(dlg, "PositionOpsRoadMoveRunning");

    std::map<std::string, int> seen;
    const bool moved = front.WaitHolding({{"rb2601,long", 0}}, seen);
    EXPECT_TRUE(moved) << Describe(seen);
    EXPECT_TRUE(FirstCloseTimedOut(run.Read("front.err").substr(logBefore)))
        << "the close did not wait for its time-out:\n" << OrderLines(run.Read("front.err").substr(logBefore));
    // The open side went to one other rb contract with 5 long, after the close's fill.
    std::smatch m;
    std::string log;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            log = run.Read("front.err").substr(logBefore);
            return std::regex_search(log, m, std::regex("order [ 0-9]+ of (rb[0-9]+) entered: direction 0 offset 0 [^\\n]* volume 5"));
        },
        60s))
        << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::string target = m[1];
    EXPECT_NE(target, "rb2601");
    EXPECT_EQ(target, subscribed);
    EXPECT_TRUE(front.WaitHolding({{"rb2601,long", 0}, {target + ",long", 5}}, seen)) << Describe(seen);
    // The end reaches the trade-information pop-up, titled with the message's title.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::MappedTitles().find(kHint) != std::string::npos; }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(kMoveTitle), "PositionOpsRoadMoveFinished");
    xdrive::Screenshot(main, "PositionOpsRoadMoveMain");
}

TEST_F(PositionOpsRoad, SwapFromThePositionWindowRunsAtTheFront) {
    FrontSession front(run.FrontPort());
    ASSERT_TRUE(front.Trade("rb2601", CtpDirection::Buy, 3250, 5));
    ASSERT_TRUE(front.Trade("hc2601", CtpDirection::Sell, 3200, 5));
    ASSERT_TRUE(WaitOrderRows(2)) << "the terminal did not list the orders";
    size_t logBefore = 0;
    const wxRect dlg = OpenWithRow(6, kSwapButton, kSwapTitle, logBefore);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    xdrive::Click(dlg.GetTopLeft() + wxPoint(478, 42));  // the pair rule
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    xdrive::Screenshot(dlg, "PositionOpsRoadSwapOpened");
    // Order A goes out 100 ticks above the bid and waits for its time-out, as in the move.
    xdrive::Click(dlg.GetTopLeft() + wxPoint(320, 174));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 4; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("-100");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(443, 488));  // 开始
    ASSERT_TRUE(run.WaitStderr("MODALBOX\t" + kHint + "\t" + kStartQuestion, 60s)) << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find(kFirstClose, logBefore) != std::string::npos; }, 60s))
        << OrderLines(run.Read("front.err").substr(logBefore));
    xdrive::Screenshot(dlg, "PositionOpsRoadSwapRunning");

    std::map<std::string, int> seen;
    EXPECT_TRUE(front.WaitHolding({{"rb2601,long", 0}, {"rb2601,short", 5}, {"hc2601,short", 0}, {"hc2601,long", 5}}, seen))
        << Describe(seen);
    EXPECT_TRUE(FirstCloseTimedOut(run.Read("front.err").substr(logBefore)))
        << "order A did not wait for its time-out:\n" << OrderLines(run.Read("front.err").substr(logBefore));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::MappedTitles().find(kHint) != std::string::npos; }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(kSwapTitle), "PositionOpsRoadSwapFinished");

    // Closed after its end it asks nothing; with a row selected (the swapped rows went), the 持仓
    // menu's 移仓 (152) opens the move dialog.
    unsigned long swapWindow = 0;
    xdrive::FindWindowRect(kSwapTitle, &swapWindow);
    ASSERT_NE(swapWindow, 0u);
    xdrive::SendCloseRequest(swapWindow);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSwapTitle).IsEmpty(); }, 60s));
    SelectPosition(0);
    MenuCommand(window, 5, 0);
    EXPECT_FALSE(WaitDialog(kMoveTitle).IsEmpty()) << xdrive::MappedTitles();
}

} // namespace
