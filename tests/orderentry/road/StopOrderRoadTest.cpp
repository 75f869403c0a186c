// Stop orders that wait at the front, in the built program against ctpfront: placed from the
// order entry's stop form, they are listed and cancelled where working orders are, and the lots
// they hold are neither closable nor closed again by the position commands.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadLists.h"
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
const wxPoint kOrdersTab(40, 544), kWorkingTab(162, 544), kPositionsTab(205, 544), kFundsTab(257, 544);
const wxRect kFirstOrderRow(2, 584, 600, 16);
const wxPoint kCancelButton(478, 964), kWorkingCancelAllButton(210, 964);
const wxPoint kFirstPositionRow(40, 592);
// 总持仓 and 可平量 of the first row, right of the contract column (105 wide).
const wxRect kTotalCell(215, 585, 55, 14), kClosableCell(270, 585, 55, 14);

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
    // Ends the terminal and starts it again against the same front, logged in at full size.
    bool Restart() {
        Close();
        if (!run.StartTerminal()) return false;
        window = LogInToMainWindow(run);
        return window && ToFullSize(window, main);
    }
    // True once no window stands over the quote list's empty lower part (an export's file
    // chooser that has closed may still be on the screen for a while).
    bool Uncovered() const {
        return xdrive::WaitUntil(
            [&] { return xdrive::ColourShare(xdrive::GrabScreen(At(wxRect(400, 340, 400, 140))), 0, 0, 0) > 0.99; },
            30s);
    }
    // The rows of the order list on the tab, read from its export once it shows n rows at least.
    std::vector<std::map<std::string, std::string>> OrderRows(const wxPoint& tab, size_t n, const std::string& name) {
        std::vector<std::map<std::string, std::string>> rows;
        if (!Uncovered() || !ShowTab(At(tab))) return rows;
        xdrive::WaitUntil([&] { return xdrive::DarkPixels(At(kFirstOrderRow)) > 20; }, 60s);
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
        xdrive::Screenshot(main, name);
        for (int attempt = 1; attempt <= 3 && rows.size() < n; ++attempt) {
            Uncovered();
            xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
            // Below the rows: a row's menu begins with its cancel entries.
            rows = ReadExport(ExportList(run, At(kListInside), name + "_" + std::to_string(attempt) + ".csv"));
        }
        return rows;
    }
    // The funds page's amounts by their names, read from its export.
    std::map<std::string, std::string> Funds(const std::string& name) {
        std::map<std::string, std::string> amounts;
        if (!Uncovered() || !ShowTab(At(kFundsTab))) return amounts;
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
        xdrive::Screenshot(main, name);
        // The export is the first entry of the page's menu.
        for (int attempt = 1; attempt <= 3 && amounts.empty(); ++attempt) {
            Uncovered();
            const std::string file = name + "_" + std::to_string(attempt) + ".csv";
            for (const auto& line : ReadExportLines(ExportList(run, At(wxPoint(100, 575)), file, 1)))
                for (size_t c = 0; c + 1 < line.size(); c += 2)
                    if (!line[c].empty()) amounts[line[c]] = line[c + 1];
        }
        return amounts;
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

// An amount as a list shows it ("1,234.50"); NAN when it is none.
double Amount(const std::string& cell) {
    std::string digits;
    for (char c : cell)
        if (c != ',') digits += c;
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    return digits.empty() || *end ? NAN : v;
}

std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The exchange's number (spaces trimmed) of the session's own order of the reference, or of the
// account's stop order when ref is empty, as the front told the session.
std::string SysIdOf(FrontSession& f, const std::string& ref) {
    std::lock_guard<std::mutex> lk(f.client.m);
    for (auto it = f.client.orders.rbegin(); it != f.client.orders.rend(); ++it) {
        const bool own = it->FrontID == f.client.login.FrontID && it->SessionID == f.client.login.SessionID;
        const bool wanted =
            ref.empty() ? it->ContingentCondition == CtpContingentCondition::Touch : own && ref == it->OrderRef;
        const std::string id = Trimmed(it->OrderSysID);
        if (wanted && !id.empty()) return id;
    }
    return std::string();
}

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

// A stop close waiting at the front freezes its fee there as a working order does: 挂单 shows
// it on the stop's row, and 资金账户's 冻结手续费 and 可用资金 read what the front's own funds
// answer says (they showed 0.00 on the stop's row and 1.50 less frozen).
TEST(StopOrderRoad, AWaitingStopFreezesItsFeeAsTheFrontDoes) {
    stoproad::StopSession s;
    ASSERT_TRUE(s.Start()) << xdrive::MappedTitles() << s.run.Stderr();
    FrontSession front(s.run.FrontPort());
    // A limit buy below the still book works at the front.
    CThostFtdcInputOrderField buy = front.client.Order("m2509", CtpDirection::Buy, CtpOffsetFlag::Open, 2900, 1);
    ASSERT_EQ(0, front.client.api->ReqOrderInsert(&buy, ++front.client.reqId));
    ASSERT_TRUE(front.client.WaitOrderStatus(buy.OrderRef, CtpOrderStatus::NoTradeQueueing));
    ASSERT_TRUE(s.PlaceStopClose()) << xdrive::MappedTitles() << s.run.Read("front.err");
    const std::string buyId = stoproad::SysIdOf(front, buy.OrderRef);
    std::string stopId;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(stopId = stoproad::SysIdOf(front, "")).empty(); }, 60s));
    CThostFtdcTradingAccountField funds{};
    ASSERT_TRUE(front.Funds(funds));
    // m costs 1.50 a lot to open and to close (the front's product table): the buy and the stop.
    ASSERT_NEAR(3.00, funds.FrozenCommission, 1e-6);

    const std::string frozen = "\xE5\x86\xBB\xE7\xBB\x93\xE6\x89\x8B\xE7\xBB\xAD\xE8\xB4\xB9";  // 冻结手续费
    std::map<std::string, std::string> page = s.Funds("StopOrderRoad_FeeFunds");
    const std::string available = "\xE5\x8F\xAF\xE7\x94\xA8\xE8\xB5\x84\xE9\x87\x91";  // 可用资金
    ASSERT_EQ(1u, page.count(frozen)) << page.size();
    ASSERT_EQ(1u, page.count(available)) << page.size();
    EXPECT_NEAR(funds.FrozenCommission, stoproad::Amount(page[frozen]), 0.001) << page[frozen];
    EXPECT_NEAR(funds.Available, stoproad::Amount(page[available]), 0.005) << page[available];

    const auto rows = s.OrderRows(stoproad::kWorkingTab, 2, "StopOrderRoad_FeeWorking");
    ASSERT_EQ(2u, rows.size());
    std::map<std::string, std::string> fee;
    std::string shown;
    for (const auto& row : rows) {
        const std::string id = stoproad::Trimmed(row.at("\xE6\x8A\xA5\xE5\x8D\x95\xE7\xBC\x96\xE5\x8F\xB7"));  // 报单编号
        fee[id] = row.count(frozen) ? row.at(frozen) : "(no column)";
        shown += id + "=" + fee[id] + " ";
    }
    ASSERT_EQ(1u, fee.count(buyId)) << buyId << ": " << shown;
    ASSERT_EQ(1u, fee.count(stopId)) << stopId << ": " << shown;
    EXPECT_NEAR(1.50, stoproad::Amount(fee[buyId]), 0.001) << shown;
    EXPECT_NEAR(1.50, stoproad::Amount(fee[stopId]), 0.001) << "the stop's 冻结手续费: " << shown;
    EXPECT_NEAR(funds.FrozenCommission, stoproad::Amount(fee[buyId]) + stoproad::Amount(fee[stopId]), 0.001);
    s.Close();
}

// After a restart the stop order still waiting reads 尚未触发 in 委托记录, on the row of its own
// number, as it did before (the front's query answer left the text out).
TEST(StopOrderRoad, AWaitingStopReadsNotTouchedAfterARestart) {
    stoproad::StopSession s;
    ASSERT_TRUE(s.Start()) << xdrive::MappedTitles() << s.run.Stderr();
    FrontSession front(s.run.FrontPort());
    ASSERT_TRUE(s.PlaceStopClose()) << xdrive::MappedTitles() << s.run.Read("front.err");
    std::string stopId;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(stopId = stoproad::SysIdOf(front, "")).empty(); }, 60s));
    const std::string status = "\xE8\xAF\xA6\xE7\xBB\x86\xE7\x8A\xB6\xE6\x80\x81";  // 详细状态
    const std::string notTouched = "\xE5\xB0\x9A\xE6\x9C\xAA\xE8\xA7\xA6\xE5\x8F\x91";  // 尚未触发
    const auto statusOf = [&](const std::vector<std::map<std::string, std::string>>& rows) {
        for (const auto& row : rows) {
            auto id = row.find("\xE6\x8A\xA5\xE5\x8D\x95\xE7\xBC\x96\xE5\x8F\xB7");  // 报单编号
            auto st = row.find(status);
            if (id != row.end() && stoproad::Trimmed(id->second) == stopId) return st == row.end() ? std::string("(no column)") : st->second;
        }
        return std::string("(no row)");
    };
    EXPECT_EQ(notTouched, statusOf(s.OrderRows(stoproad::kOrdersTab, 1, "StopOrderRoad_StatusBefore")));
    ASSERT_TRUE(s.Restart()) << xdrive::MappedTitles() << s.run.Stderr();
    const auto rows = s.OrderRows(stoproad::kOrdersTab, 1, "StopOrderRoad_StatusAfter");
    EXPECT_EQ(notTouched, statusOf(rows));
    s.Close();
}
