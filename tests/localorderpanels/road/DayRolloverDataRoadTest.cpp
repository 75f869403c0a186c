// The trading day rolls over while the built terminal stays logged in, on the last trading day
// of rb2506: a lot bought before the settlement and sold after it shows the commission the front
// charged in 成交记录, and rb2506, which the new day does not list, is gone from the quote group,
// the day's cache and the order entry, which refuses it typed as an unknown contract.
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/localorderpanels/road/LocalOrderRoad.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// Places in the default layout with the main window at 0,0 in 1270 x 1000.
const wxPoint kTradesTab(108, 544);
const wxPoint kFirstTradeRow(60, 592);
const wxPoint kFirstQuoteRow(40, 104);

// The shipped front data on 16 June 2025, rb2506's last trading day.
std::string LastDayOfRb2506(const ProgramRun& run)
{
    const std::string dir = run.Dir() + "/lastday";
    if (std::system(("cp -r '" + std::string(QM_BIN_DIR) + "/ctpdata' '" + dir + "'").c_str()) != 0) return "";
    std::ifstream in(dir + "/front.ini");
    std::string text, line;
    while (std::getline(in, line)) {
        if (line.rfind("TradingDay=", 0) == 0) line = "TradingDay=20250616";
        if (line.rfind("PreTradingDay=", 0) == 0) line = "PreTradingDay=20250613";
        text += line + "\n";
    }
    in.close();
    std::ofstream(dir + "/front.ini") << text;
    return dir;
}

std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) cells.push_back(cell);
    return cells;
}

// Exports the list under the point through its context menu's entry n into the file (a name in
// the program's folder); its text, "" when none came.
std::string ExportList(const ProgramRun& run, const wxPoint& row, int n, const std::string& name)
{
    RowMenuEntry(row, n);
    if (!AnswerSaveAs(name)) return "";
    std::string text;
    xdrive::WaitUntil([&] { return !(text = run.Read(name)).empty(); }, 60s);
    return text;
}

// The cell of the column headed by the GBK heading in the first data line holding the key.
std::string CellOf(const std::string& csv, const std::string& heading, const std::string& key)
{
    std::stringstream s(csv);
    std::string header, line;
    std::getline(s, header);
    const std::vector<std::string> headings = Cells(header);
    size_t column = headings.size();
    for (size_t i = 0; i < headings.size(); ++i)
        if (headings[i] == heading) column = i;
    while (std::getline(s, line))
        if (line.find(key) != std::string::npos) {
            const std::vector<std::string> cells = Cells(line);
            return column < cells.size() ? cells[column] : std::string();
        }
    return "";
}

const std::string kCommissionHeading = "\xCA\xD6\xD0\xF8\xB7\xD1";  // 手续费 (GBK)

} // namespace

TEST(DayRolloverDataRoad, AfterTheSettlementACloseIsChargedAsTheFrontChargesAndTheExpiredContractIsGone)
{
    ProgramRun run;
    const std::string data = LastDayOfRb2506(run);
    ASSERT_FALSE(data.empty());
    // rb2506 heads the SHFE quote group.
    run.Edit("InstrumentGroup.xml", "<Instrument id=\"rb2510\"/>", "<Instrument id=\"rb2506\"/><Instrument id=\"rb2510\"/>");
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    // Every instrument trades all the time; the day settles when told.
    const std::string day = StartFrontForKeys(
        run, {"--data", data, "--start", "14:00:00", "--always-open", "--settle-at", "20:54:00", "--quote-rate", "0"});
    ASSERT_EQ("20250616", day) << run.Read("front.err");
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::MoveResize(window, wxRect(0, 0, 1270, 1000));
    wxRect main;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1270; }, 60s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverDataRoad_OldDay");
    const std::string before = ExportList(run, main.GetTopLeft() + kFirstQuoteRow, 3, "quotes-before.csv");
    EXPECT_NE(std::string::npos, before.find("rb2506")) << before.substr(0, 400);

    // A second session of the account buys a lot of MA509 on the old day.
    {
        FrontSession front(run.FrontPort());
        ASSERT_TRUE(front.Trade("MA509", CtpDirection::Buy, 2450, 1));
    }
    // The terminal charged it with the day's rate: the lot is today's on the old day.
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return run.ReadAll("").find("[880001,MA509,Direct50,Hedge49]-1") != std::string::npos; }, 120s));

    // The day settles now: the links drop and the terminal logs in to the next day.
    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_FALSE(next.empty()) << why;

    // The lot of the old day is sold in the new one with a plain close: the front charges the
    // close ratio of MA, 2 a lot. The terminal knows the rate from the old day and charges the
    // close at once.
    {
        FrontSession front(run.FrontPort());
        CThostFtdcInputOrderField order = front.client.Order("MA509", CtpDirection::Sell, CtpOffsetFlag::Close, 2350, 1);
        ASSERT_EQ(0, front.client.api->ReqOrderInsert(&order, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded)) << run.Read("front.err");
    }
    ASSERT_TRUE(ShowTab(main.GetTopLeft() + kTradesTab));
    const wxRect firstTrade(main.x + 4, main.y + 585, 600, 14);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(firstTrade) > 30; }, 60s));
    xdrive::WaitScreenStable(firstTrade, 500ms, 20s);
    const wxImage shown = xdrive::GrabScreen(firstTrade);
    // Its commission is computed once the rate of MA509 is known (the log has it), then shown.
    static const std::regex computed(R"(MA509[^\n]*\n\tCloseTdVolume=(\d+) CloseYdVolume=(\d+) TradeCommission=)");
    std::smatch m;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string logs = run.ReadAll("");
            return std::regex_search(logs, m, computed);
        },
        120s));
    EXPECT_EQ("0", m[1].str()) << "lots of the old day closed as today's";
    if (xdrive::DifferingBytes(shown, xdrive::GrabScreen(firstTrade)) == 0)
        xdrive::WaitScreenChange(firstTrade, shown, 60s);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverDataRoad_Trades");
    const std::string trades = ExportList(run, main.GetTopLeft() + kFirstTradeRow, 2, "trades.csv");
    EXPECT_EQ("2.00", CellOf(trades, kCommissionHeading, "MA509")) << trades;

    // rb2506 is gone: from the quote group, the new day's cache of instruments and the entry.
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverDataRoad_NewDay");
    const std::string after = ExportList(run, main.GetTopLeft() + kFirstQuoteRow, 3, "quotes-after.csv");
    EXPECT_NE(std::string::npos, after.find("rb2510")) << after.substr(0, 400);
    EXPECT_EQ(std::string::npos, after.find("rb2506")) << after.substr(0, 400);
    const std::string cache = run.Read("quillmarsh-" + std::to_string(::getuid()) + "/instrument.xml");
    EXPECT_NE(std::string::npos, cache.find("<tradingday>" + next + "</tradingday>"));
    EXPECT_NE(std::string::npos, cache.find("rb2510,SHFE,"));
    EXPECT_EQ(std::string::npos, cache.find("rb2506,")) << cache.substr(0, 1000);

    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2506");
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::Click(wxPoint(panel.x + 42, panel.y + 145));
    const std::string errorTitle = "\xE9\x94\x99\xE8\xAF\xAF";  // 错误
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::MappedTitles().find(errorTitle) != std::string::npos; }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(main, 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverDataRoad_Refused");
    EXPECT_TRUE(xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty());
    EXPECT_EQ(std::string::npos, run.Read("front.err").find("of rb2506 entered"));

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
