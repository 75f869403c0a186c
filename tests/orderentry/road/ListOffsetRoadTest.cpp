// The trade and order lists of the built program against ctpfront: opens and closes of two
// contracts by a second session of the account, the lists sorted by a click on a heading, each
// row exported as it shows; every row reads its own trade's or order's offset, also after a
// settlement while logged in and after the front was killed and restarted from its state.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <map>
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

namespace {

// Places in the default layout with the main window at 0,0 in 1280 x 1000.
const wxPoint kOrdersTab(42, 545);
const wxPoint kFirstHeading(30, 571);  // the first column's heading of the lower left lists

// Exports the shown list through its menu into the run's folder under the name.
std::string ExportList(ProgramRun& run, const wxRect& main, const std::string& name)
{
    return ::ExportList(run, main.GetTopLeft() + kListInside, name);
}

struct Fill {
    const char* contract;
    char direction;
    char offset;
    double price;
    int volume;
    const char* offsetText;  // as the lists show it
};

// The trade and order lists of the lower left quarter. A row is told apart by contract and
// lots: an order's lots, or the lots of all trades of the row's order (an order may fill in parts).
struct ListCase {
    const char* name;
    wxPoint tab;
    const char* keyHeading;    // the row's lots
    const char* groupHeading;  // the order the row's lots add up over, nullptr: the row's own
};
const ListCase kLists[] = {
    {"trades", kTradesTab, "成交量", "报单编号"},
    {"orders", kOrdersTab, "报单手数", nullptr},
};

// Sends each fill through the second session and waits until it traded whole.
void Trade(FrontSession& front, const std::vector<Fill>& fills)
{
    for (const Fill& f : fills) {
        CThostFtdcInputOrderField order = front.client.Order(f.contract, f.direction, f.offset, f.price, f.volume);
        ASSERT_EQ(0, front.client.api->ReqOrderInsert(&order, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded))
            << f.contract << " " << f.volume;
    }
}

// Each exported row's fill, by contract and lots: its index in fills, -1 for none.
std::vector<int> RowFills(const std::vector<std::map<std::string, std::string>>& rows, const std::vector<Fill>& fills,
                          const ListCase& l)
{
    auto cell = [](const std::map<std::string, std::string>& row, const char* heading) {
        auto it = row.find(heading);
        return it == row.end() ? std::string() : it->second;
    };
    std::map<std::string, int> lots;  // contract and group -> lots
    for (const auto& row : rows)
        lots[cell(row, "合约") + "/" + (l.groupHeading ? cell(row, l.groupHeading) : "")] +=
            std::atoi(cell(row, l.keyHeading).c_str());
    std::vector<int> out;
    for (const auto& row : rows) {
        const std::string contract = cell(row, "合约");
        const int key = l.groupHeading ? lots[contract + "/" + cell(row, l.groupHeading)]
                                       : std::atoi(cell(row, l.keyHeading).c_str());
        int found = -1;
        for (size_t i = 0; i < fills.size(); ++i)
            if (contract == fills[i].contract && key == fills[i].volume) found = (int)i;
        out.push_back(found);
    }
    return out;
}

// The list's export holds the fills and nothing else, each row with its own fill's offset.
void ExpectOwnOffsets(const std::string& text, const std::vector<Fill>& fills, const ListCase& l)
{
    const auto rows = ReadExport(text);
    const std::vector<int> own = RowFills(rows, fills, l);
    std::vector<int> seen(fills.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_GE(own[r], 0) << "row " << r << " is none of the fills\n" << text;
        ++seen[own[r]];
        auto offset = rows[r].find("开平");
        ASSERT_TRUE(offset != rows[r].end()) << text;
        EXPECT_EQ(fills[own[r]].offsetText, offset->second) << "row " << r << "\n" << text;
    }
    for (size_t i = 0; i < fills.size(); ++i)
        EXPECT_GE(seen[i], 1) << fills[i].contract << " " << fills[i].volume << " lots missing\n" << text;
}

// Whether the export holds exactly the fills (each at least once, nothing else).
bool HoldsJust(const std::string& text, const std::vector<Fill>& fills, const ListCase& l)
{
    const auto rows = ReadExport(text);
    const std::vector<int> own = RowFills(rows, fills, l);
    std::set<int> seen(own.begin(), own.end());
    return !seen.count(-1) && seen.size() == fills.size();
}

// Each list shows just the fills, each row with its own offset, unsorted and then sorted by a
// click on each of its first headings in turn, the last one twice; after each click the rows are
// exported.
void CheckLists(ProgramRun& run, const wxRect& main, const std::vector<Fill>& fills, const std::string& day)
{
    const int headings[] = {30, 140, 240, 450, 450};
    for (const ListCase& l : kLists) {
        SCOPED_TRACE(day + " " + l.name);
        ASSERT_TRUE(ShowTab(main.GetTopLeft() + l.tab));
        const wxRect list(main.x + 4, main.y + 580, 600, 300);
        // The list shows the day's rows (and no other day's) before it is sorted.
        std::string text;
        int attempt = 0;
        ASSERT_TRUE(xdrive::WaitUntil(
            [&] {
                text = ExportList(run, main, day + "_" + l.name + "_" + std::to_string(++attempt) + "_unsorted.csv");
                return HoldsJust(text, fills, l);
            },
            120s))
            << text;
        ExpectOwnOffsets(text, fills, l);
        int click = 0;
        for (int x : headings) {
            SCOPED_TRACE("heading at " + std::to_string(x) + ", click " + std::to_string(++click));
            xdrive::Click(wxPoint(main.x + x, main.y + kFirstHeading.y));
            xdrive::WaitScreenStable(list, 500ms, 20s);
            if (click == 1 || click == (int)std::size(headings))
                xdrive::Screenshot(main, "ListOffsetRoad_" + day + "_" + l.name + "_" + std::to_string(click));
            text = ExportList(run, main, day + "_" + l.name + "_" + std::to_string(click) + ".csv");
            ASSERT_FALSE(text.empty()) << "no export";
            ExpectOwnOffsets(text, fills, l);
        }
    }
}

// StartAtFullSize without the order and trade notices, which would stand over the lists.
unsigned long StartWithoutNotices(ProgramRun& run, wxRect& main, const std::vector<std::string>& frontArgs = {})
{
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    return StartAtFullSize(run, main, frontArgs);
}

} // namespace

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterAHeadingClick)
{
    ProgramRun run;
    wxRect main;
    const unsigned long window = StartWithoutNotices(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    FrontSession front(run.FrontPort());

    // The account holds 5 long rb2510 from yesterday.
    const Fill fills[] = {
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Open, 3000, 1, "开仓"},
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 2, "平仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::Open, 79500, 3, "开仓"},
        {"cu2508", CtpDirection::Sell, CtpOffsetFlag::CloseToday, 77000, 1, "平今"},
    };
    for (const Fill& f : fills) {
        CThostFtdcInputOrderField order = front.client.Order(f.contract, f.direction, f.offset, f.price, f.volume);
        ASSERT_EQ(0, front.client.api->ReqOrderInsert(&order, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded)) << f.contract;
    }

    struct ListCase {
        const char* name;
        wxPoint tab;
        const char* keyHeading;     // the cell that names the row's record
        const char* offsetHeading;  // its offset
    };
    const ListCase lists[] = {
        {"trades", kTradesTab, "成交量", "开平"},
        {"orders", kOrdersTab, "报单手数", "开平"},
    };
    for (const ListCase& l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(ShowTab(main.GetTopLeft() + l.tab));
        const wxRect list(main.x + 4, main.y + 580, 600, 300);
        xdrive::WaitScreenStable(list, 500ms, 20s);
        // The first heading clicked once: the rows in descending order of its cells.
        xdrive::Click(main.GetTopLeft() + kFirstHeading);
        xdrive::WaitScreenStable(list, 500ms, 20s);
        xdrive::Screenshot(main, std::string("ListOffsetRoad_") + l.name);
        const std::string text = ExportList(run, main, std::string(l.name) + ".csv");
        ASSERT_FALSE(text.empty()) << "no export of the " << l.name;
        int checked = 0;
        for (const auto& row : ReadExport(text)) {
            auto contract = row.find("合约"), key = row.find(l.keyHeading), offset = row.find(l.offsetHeading);
            ASSERT_TRUE(contract != row.end() && key != row.end() && offset != row.end()) << text;
            for (const Fill& f : fills)
                if (contract->second == f.contract && key->second == std::to_string(f.volume)) {
                    EXPECT_EQ(f.offsetText, offset->second) << f.contract << " " << f.volume << " lots\n" << text;
                    ++checked;
                }
        }
        EXPECT_GE(checked, 4) << text;
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterASettlementWhileLoggedIn)
{
    ProgramRun run;
    wxRect main;
    const unsigned long window = StartWithoutNotices(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();

    // The account holds 5 long and 2 short rb2510 and 2 short cu2508 from yesterday. Each list
    // tells its rows apart by contract and lots.
    const std::vector<Fill> firstDay = {
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Open, 3000, 1, "开仓"},
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 2, "平仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::Open, 79500, 3, "开仓"},
        {"cu2508", CtpDirection::Sell, CtpOffsetFlag::CloseToday, 77000, 1, "平今"},
    };
    const std::vector<Fill> nextDay = {
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 3, "平仓"},
        {"rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3300, 4, "开仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::Close, 79500, 1, "平仓"},
        {"cu2508", CtpDirection::Sell, CtpOffsetFlag::Open, 77000, 4, "开仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::CloseToday, 79500, 2, "平今"},
    };
    {
        FrontSession front(run.FrontPort());
        Trade(front, firstDay);
        CheckLists(run, main, firstDay, "first");
    }

    // The day settles; the terminal logs in to the next day and confirms its statement.
    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_FALSE(next.empty()) << why;

    {
        FrontSession front(run.FrontPort());
        Trade(front, nextDay);
        CheckLists(run, main, nextDay, "next");
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterTheFrontIsKilledAndRestartedFromItsState)
{
    ProgramRun run;
    const std::string state = run.Dir() + "/frontstate";
    ASSERT_EQ(0, ::mkdir(state.c_str(), 0700));
    wxRect main;
    const unsigned long window = StartWithoutNotices(run, main, {"--state", state});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();

    // A sell open, and the front killed right after it, before its next save of the day.
    const Fill open = {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Open, 3000, 1, "开仓"};
    {
        FrontSession front(run.FrontPort());
        Trade(front, {open});
    }
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGKILL));
    run.StopFront();

    // Restarted from its state: the terminal logs in again and asks for the day's trades.
    ASSERT_TRUE(run.StartFront({"--state", state}));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("query ReqQryTrade\n") != std::string::npos; },
                                  120s))
        << run.Read("front.err");

    // The account held 5 long rb2510 from yesterday.
    const std::vector<Fill> fills = {open, {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 2, "平仓"}};
    {
        FrontSession front(run.FrontPort());
        Trade(front, {fills[1]});
        CheckLists(run, main, fills, "restarted");
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
