// Stop orders that wait at the front, in the built program against ctpfront: placed from the
// order entry's stop form, they are listed and cancelled where working orders are, and the lots
// they hold are neither closable nor closed again by the position commands.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace stoproad {

// A long of 3 of m2509 from yesterday, the account's only position.
const char* const kM2509Long = "9999,880001,m2509,2,1,3,2940,20250611,   100503";
const std::string kStopConfirmTitle = "\xE5\x81\x9C\xE6\xAD\xA2\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";  // 停止单确认

// Places in the default layout with the main window at 0,0 in 1280 x 1000: the tool bar's stop
// form, the lower notebook's tabs, the order lists' first row and buttons, the position list's
// first row with its 总持仓 and 可平量 cells.
const wxPoint kStopForm(318, 49);
const wxPoint kOrdersTab(40, 544), kWorkingTab(162, 544), kPositionsTab(205, 544);
const wxRect kFirstOrderRow(2, 584, 600, 16);
const wxPoint kCancelButton(478, 964), kWorkingCancelAllButton(210, 964);
const wxPoint kFirstPositionRow(40, 592);
const wxRect kTotalCell(190, 585, 55, 14), kClosableCell(245, 585, 55, 14);

// The terminal logged in with the trade and order pop-ups and the cancel question off, the
// front's book still, the position above the account's only one.
struct StopSession {
    ProgramRun run;
    unsigned long window = 0;
    wxRect main;

    bool Start() {
        const std::string data = FrontDataWithPosition(run, "frontdata", "9999,880001,", kM2509Long);
        if (data.empty()) return false;
        run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
        run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
        run.Edit("syscfg.xml", "<bCancelConfirm>1</bCancelConfirm>", "<bCancelConfirm>0</bCancelConfirm>");
        // 市价反手 is offered outside the option run modes.
        run.Edit("platform.xml", "<RunMode>2<", "<RunMode>1<");
        KeyboardOnlyInput(run);
        window = StartAtFullSize(run, main, {"--data", data, "--quote-rate", "0"});
        return window != 0;
    }
    void Close() {
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    }
    wxPoint At(const wxPoint& p) const { return main.GetTopLeft() + p; }
    wxRect At(const wxRect& r) const { return wxRect(At(r.GetTopLeft()), r.GetSize()); }
    // The front's entered orders of m2509 after the log offset: direction, offset, price, volume.
    std::vector<std::string> Entered(size_t from) const {
        const std::string log = run.Read("front.err");
        std::vector<std::string> lines;
        const std::string key = "of m2509 entered: ";
        for (size_t at = log.find(key, from); at != std::string::npos; at = log.find(key, at + 1))
            lines.push_back(log.substr(at + key.size(), log.find(" (limits", at) - at - key.size()));
        return lines;
    }
    bool Logged(const std::string& what, size_t from) const {
        return run.Read("front.err").find(what, from) != std::string::npos;
    }

    // From the order entry's stop form: 止损限价 m2509 卖出 平仓 1 手, trigger 2800, price 2790,
    // confirmed; true once the front holds it untouched and the order list shows it.
    bool PlaceStopClose() {
        const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
        wxRect panel;
        if (!xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 30s)) return false;
        xdrive::Click(At(kStopForm));
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        TypeInto(wxPoint(panel.x + 100, panel.y + 13), "m2509");
        // Enter walks to the direction and the offset; their keys: 3 sell, 3 close.
        xdrive::Key(WXK_RETURN);
        xdrive::Type("3");
        xdrive::Key(WXK_RETURN);
        xdrive::Type("3");
        TypeInto(wxPoint(panel.x + 100, panel.y + 103), "1");
        xdrive::Click(wxPoint(panel.x + 75, panel.y + 159));  // 止损限价
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        TypeInto(wxPoint(panel.x + 110, panel.y + 179), "2800");
        TypeInto(wxPoint(panel.x + 110, panel.y + 201), "2790");
        // 平仓, the third entry of the offset choice.
        if (!ChooseListEntry(wxPoint(panel.x + 70, panel.y + 68), 2)) return false;
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        xdrive::Screenshot(main, "StopOrderRoad_StopForm");
        const size_t from = run.Read("front.err").size();
        // The stop button; its confirmation (停止单确认) is answered Yes by the run.
        const wxPoint stopButton(panel.x + 41, panel.y + 231);
        // Clicked again only while the window took no click (no confirmation came).
        auto asked = [&] { return Count(run.Stderr(), kStopConfirmTitle) > 0; };
        for (int click = 0; click < 3 && !asked(); ++click) {
            xdrive::Click(stopButton);
            xdrive::WaitUntil(asked, 30s);
        }
        std::vector<std::string> entered;
        if (!xdrive::WaitUntil([&] { return !(entered = Entered(from)).empty(); }, 60s)) return false;
        if (entered[0] != "direction 1 offset 1 price 2790.0000 volume 1") return false;
        if (!ShowTab(At(kOrdersTab))) return false;
        return xdrive::WaitUntil([&] { return xdrive::DarkPixels(At(kFirstOrderRow)) > 20; }, 60s);
    }
};

// The trade-information window while it shows the cancel's notice (its title names it); 0 when none.
unsigned long CancelNotice() {
    for (const xdrive::MappedWindow& w : xdrive::MappedWindows())
        if (w.title.find("\xE6\x92\xA4\xE5\x8D\x95\xE6\x88\x90\xE5\x8A\x9F") != std::string::npos) return w.id;  // 撤单成功
    return 0;
}

}  // namespace stoproad

// Where working orders are listed and cancelled, the stop order waiting at the front is too: the
// all-orders list's 撤单 on its row, and the working-orders list (which shows it) with 全撤. The
// front cancels it (it answered "该报单当前状态不能撤单", and the working list did not show it).
TEST(StopOrderRoad, AStopOrderWaitingAtTheFrontIsCancelledFromTheOrderLists) {
    struct Case {
        const char* shot;
        wxPoint tab;
        wxPoint button;
    } cases[] = {{"StopOrderRoad_CancelFromAllOrders", stoproad::kOrdersTab, stoproad::kCancelButton},
                 {"StopOrderRoad_CancelAllFromWorkingOrders", stoproad::kWorkingTab, stoproad::kWorkingCancelAllButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        stoproad::StopSession s;
        ASSERT_TRUE(s.Start()) << xdrive::MappedTitles() << s.run.Stderr();
        ASSERT_TRUE(s.PlaceStopClose()) << xdrive::MappedTitles() << s.run.Read("front.err");
        ASSERT_TRUE(ShowTab(s.At(c.tab)));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(s.At(stoproad::kFirstOrderRow)) > 20; }, 30s))
            << "the list did not show the stop order";
        ASSERT_TRUE(ClickListRow(s.At(stoproad::kFirstOrderRow), s.At(stoproad::kFirstOrderRow.GetTopLeft() + wxPoint(60, 8)),
                                 s.At(wxRect(0, 560, 615, 380))));
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 300ms, 10s);
        xdrive::Screenshot(s.main, std::string(c.shot) + "_Before");
        const size_t from = s.run.Read("front.err").size();
        xdrive::Click(s.At(c.button));
        EXPECT_TRUE(xdrive::WaitUntil([&] { return s.Logged("of m2509 cancelled", from); }, 60s))
            << xdrive::MappedTitles() << s.run.Read("front.err").substr(from);
        // The cancel's notice pops up (撤单成功); closed, the all-orders list shows the order cancelled.
        unsigned long notice = 0;
        EXPECT_TRUE(xdrive::WaitUntil([&] { return (notice = stoproad::CancelNotice()) != 0; }, 60s))
            << xdrive::MappedTitles();
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 500ms, 20s);
        xdrive::Screenshot(s.main, std::string(c.shot) + "_Notice");
        if (notice) {
            xdrive::SendCloseRequest(notice);
            EXPECT_TRUE(xdrive::WaitUntil([] { return stoproad::CancelNotice() == 0; }, 30s));
        }
        ASSERT_TRUE(ShowTab(s.At(stoproad::kOrdersTab)));
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 500ms, 20s);
        xdrive::Screenshot(s.main, c.shot);
        s.Close();
    }
}

// With the stop close waiting, the position list's 可平量 leaves out its lot, and the position
// commands close only the two lots left: the front refuses nothing, and the reverse, which
// cannot close the whole position, opens nothing (it closed 3, refused for volume, and opened 3).
TEST(StopOrderRoad, PositionCommandsLeaveTheLotAWaitingStopHolds) {
    struct Case {
        const char* shot;
        int entry;  // of the position row's menu: 1 市价反手, 4 快捷平仓
    } cases[] = {{"StopOrderRoad_Reverse", 1}, {"StopOrderRoad_QuickClose", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        stoproad::StopSession s;
        ASSERT_TRUE(s.Start()) << xdrive::MappedTitles() << s.run.Stderr();
        FrontSession front(s.run.FrontPort());
        ASSERT_TRUE(ShowTab(s.At(stoproad::kPositionsTab)));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(s.At(stoproad::kTotalCell)) > 10; }, 60s))
            << "the position list did not show the position";
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 500ms, 20s);
        const wxImage closableBefore = xdrive::GrabScreen(s.At(stoproad::kClosableCell));
        xdrive::Screenshot(s.main, std::string(c.shot) + "_Position");
        ASSERT_TRUE(s.PlaceStopClose()) << xdrive::MappedTitles() << s.run.Read("front.err");
        ASSERT_TRUE(ShowTab(s.At(stoproad::kPositionsTab)));
        EXPECT_TRUE(xdrive::WaitScreenChange(s.At(stoproad::kClosableCell), closableBefore, 60s))
            << "可平量 did not leave out the lot the stop order holds";
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 500ms, 20s);
        xdrive::Screenshot(s.main, std::string(c.shot) + "_Closable");
        const wxPoint row = s.At(stoproad::kFirstPositionRow);
        xdrive::Click(row);
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 300ms, 10s);
        const size_t from = s.run.Read("front.err").size();
        RowMenuEntry(row, c.entry);
        ASSERT_TRUE(ConfirmWithYes(std::string(c.shot) + "_Confirm")) << xdrive::MappedTitles();
        std::vector<std::string> entered;
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !(entered = s.Entered(from)).empty() || s.Logged("refused", from); }, 60s))
            << s.run.Read("front.err").substr(from);
        std::map<std::string, int> seen;
        EXPECT_TRUE(front.WaitHolding({{"m2509,long", 1}, {"m2509,short", 0}}, seen)) << FrontSession::Describe(seen);
        entered = s.Entered(from);
        ASSERT_EQ(1u, entered.size()) << s.run.Read("front.err").substr(from);
        EXPECT_NE(std::string::npos, entered[0].find("direction 1 offset 1 ")) << entered[0];
        EXPECT_NE(std::string::npos, entered[0].find(" volume 2")) << entered[0];
        EXPECT_FALSE(s.Logged("refused", from)) << s.run.Read("front.err").substr(from);
        xdrive::WaitScreenStable(AboveStatusBar(s.main), 500ms, 20s);
        xdrive::Screenshot(s.main, std::string(c.shot) + "_After");
        s.Close();
    }
}
