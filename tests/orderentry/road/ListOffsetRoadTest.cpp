// The trade and order lists of the built program against ctpfront: opens and closes of two
// contracts by a second session of the account, the lists sorted by a click on a heading, each
// row exported as it shows; every row reads its own trade's or order's offset.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/string.h>

#include "terminal/util/gui/GbkText.h"
#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// Places in the default layout with the main window at 0,0 in 1280 x 1000.
const wxPoint kOrdersTab(42, 545), kTradesTab(109, 545);
const wxPoint kFirstHeading(30, 571);  // the first column's heading of the lower left lists
const wxPoint kListInside(200, 700);

// The exported list: its rows, each cell by heading (UTF-8).
std::vector<std::map<std::string, std::string>> ReadExport(const std::string& gbk)
{
    const std::string text = wxString(qm::GbkToWx(gbk)).utf8_string();
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream cs(line);
        while (std::getline(cs, cell, ',')) cells.push_back(cell);
        lines.push_back(cells);
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (size_t r = 1; r < lines.size(); ++r) {
        std::map<std::string, std::string> row;
        for (size_t c = 0; c < lines[0].size() && c < lines[r].size(); ++c) row[lines[0][c]] = lines[r][c];
        rows.push_back(row);
    }
    return rows;
}

// Exports the shown list through its menu into the run's folder under the name; the file's
// text, "" when it did not come.
std::string ExportList(ProgramRun& run, const wxRect& main, const std::string& name)
{
    RowMenuEntry(main.GetTopLeft() + kListInside, 2);
    if (!AnswerSaveAs(run.Dir() + "/" + name, run.Dir())) return std::string();
    std::string text;
    xdrive::WaitUntil([&] { return !(text = run.Read(name)).empty(); }, 30s);
    return text;
}

struct Fill {
    const char* contract;
    char direction;
    char offset;
    double price;
    int volume;
    const char* offsetText;  // as the lists show it
};

} // namespace

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterAHeadingClick)
{
    ProgramRun run;
    // The notices would stand over the lists.
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    wxRect main;
    const unsigned long window = StartAtFullSize(run, main);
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
