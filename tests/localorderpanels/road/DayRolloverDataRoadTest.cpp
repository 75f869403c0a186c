// The trading day rolls over while the built terminal stays logged in, on the last trading day
// of rb2506: a lot bought before the settlement and sold after it shows the commission the front
// charged in 成交记录, and rb2506, which the new day does not list, is gone from the quote group,
// the day's cache and the order entry, which refuses it typed as an unknown contract; the local
// orders left waiting on rb2506 end at the rollover, shown ended in their pages, and never go.
#include <signal.h>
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
const std::string kParkedModeTitle = "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95";  // 预埋单
const std::string kExpiredGbk = "\xBA\xCF\xD4\xBC\xB5\xBD\xC6\xDA";           // 合约到期 (GBK)
const std::string kActiveGbk = "\xBC\xA4\xBB\xEE";                               // 激活 (GBK)
const std::string kEndedTitle = "\xE6\x9C\xAC\xE5\x9C\xB0\xE5\x8D\x95\xE5\xB7\xB2\xE7\xBB\x88\xE6\xAD\xA2";  // 本地单已终止
const std::string kSetAsideTitle = "\xE6\x96\x87\xE4\xBB\xB6\xE6\x97\xA0\xE6\xB3\x95\xE8\xAF\xBB\xE5\x8F\x96";  // 文件无法读取

// Parks the order typed in the entry (contract, price 3100) locally through the parked button: the
// first choice of its mode window keeps it for the user, the second sends it at the open. False
// when the mode window did not come or stayed.
bool ParkLocally(const wxRect& main, const std::string& contract, bool atOpen)
{
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    if (!xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s)) return false;
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), contract);
    // The contract's quote fills the price first; the typed price replaces it.
    xdrive::Key(WXK_TAB);
    const wxRect price(panel.x + 50, panel.y + 73, 100, 16);
    if (!xdrive::WaitUntil([&] { return xdrive::DarkPixels(price) > 20; }, 30s)) return false;
    xdrive::WaitScreenStable(panel, 500ms, 10s);
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3100");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    ClosePopups();
    const wxRect mode = ClickForWindow(wxPoint(panel.x + 107, panel.y + 156), kParkedModeTitle);
    if (mode.IsEmpty()) {
        xdrive::Screenshot(main, "DayRolloverDataRoad_NoParkedMode");
        return false;
    }
    xdrive::WaitScreenStable(mode, 300ms, 10s);
    // The choices stand 22 pixels apart, the third 93 above the window's bottom.
    const wxPoint second(mode.x + 25, mode.y + mode.height - 115);
    const bool chosen = !atOpen || TickMark(second, second);
    xdrive::WaitScreenStable(mode, 300ms, 10s);
    xdrive::Screenshot(mode, atOpen ? "DayRolloverDataRoad_ParkedAtOpen" : "DayRolloverDataRoad_ParkedForUser");
    if (!chosen) return false;
    // Its yes button, 59 pixels above the window's bottom.
    xdrive::Click(wxPoint(mode.x + 140, mode.y + mode.height - 59));
    return xdrive::WaitUntil([] { return xdrive::FindWindowRect(kParkedModeTitle).IsEmpty(); }, 30s);
}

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

// On rb2506's last day a local condition order and two local parked orders, one sent at the open,
// wait on it. The settlement while logged in ends them: their pages show them ended as expired, the
// trader is told once, the new day's file keeps them ended, and none goes at the night's open. The
// terminal ended by SIGTERM and started again reads that file whole and lists them ended.
TEST(DayRolloverDataRoad, LocalOrdersOfTheExpiredContractEndAtTheRolloverAndNeverGo)
{
    ProgramRun run;
    const std::string data = LastDayOfRb2506(run);
    ASSERT_FALSE(data.empty());
    // After the day's close; the night session opens about twelve seconds after the settlement.
    const std::string day = StartFrontForKeys(
        run, {"--data", data, "--start", "15:20:00", "--speed", "30", "--settle-at", "20:54:00", "--quote-rate", "0"});
    ASSERT_EQ("20250616", day) << run.Read("front.err");
    // A manual parked order kept from earlier in the day.
    WriteParkedOrders(run, day, {ParkedBuy("rb2506", 3100, 0)});
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenLocalOrders(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const std::string oldFile = "userdata/880001_" + day + ".Dat";

    // A parked order sent at the open from the order entry, then a condition order that no quote
    // meets.
    ASSERT_TRUE(ParkLocally(main, "rb2506", true)) << xdrive::MappedTitles() << run.Stderr();
    std::vector<LocalParkedOrder> parked;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return (parked = ReadRecords<LocalParkedOrder>(run.Read(oldFile), &LocalOrderDataFileHeader::Parked)).size() == 2; },
        60s))
        << run.Stderr();
    EXPECT_EQ(0, parked[0].bAutoSend);
    EXPECT_EQ(1, parked[1].bAutoSend);
    EXPECT_EQ(3100, parked[1].req.LimitPrice);
    const wxRect panel = TypeConditionOrder(main, "rb2506", "1", false);
    ASSERT_FALSE(panel.IsEmpty());
    SendConditionOrder(panel);
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return ReadRecords<LocalConditionOrder>(run.Read(oldFile), &LocalOrderDataFileHeader::Condition).size() == 1; },
        60s))
        << run.Stderr();
    ClosePopups();
    const wxRect firstRow(main.x + 20, main.y + 585, 400, 14);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(firstRow) > 30; }, 60s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "DayRolloverDataRoad_LocalOrdersWaiting");

    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_FALSE(next.empty()) << why;

    // Told once, in the trade information window.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::MappedTitles().find(kEndedTitle) != std::string::npos; }, 60s))
        << xdrive::MappedTitles();
    const std::string titles = xdrive::MappedTitles();
    const size_t at = titles.rfind("[", titles.find(kEndedTitle));
    const std::string noticeTitle = titles.substr(at + 1, titles.find("] ", at) - at - 1);
    unsigned long noticeWindow = 0;
    const wxRect notice = xdrive::FindWindowRect(noticeTitle, &noticeWindow);
    xdrive::WaitScreenStable(notice, 300ms, 10s);
    xdrive::Screenshot(notice, "DayRolloverDataRoad_LocalOrdersEndedNotice");
    EXPECT_EQ(1u, Count(run.ReadAll(""), "local orders of contracts not listed ended")) << run.ReadAll("log");
    ASSERT_TRUE(xdrive::SendCloseRequest(noticeWindow));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(noticeTitle).IsEmpty(); }, 30s));
    ClosePopups();

    // The pages list them with the ended ones (the bar's box "已发送"), their state saying why: the
    // page's rows as its export has them.
    const auto endedRows = [&](const std::string& shot, const std::string& csv) {
        EXPECT_TRUE(TickMark(SentBox(main), SentBox(main)));
        EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(firstRow) > 30; }, 60s));
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
        xdrive::Screenshot(main, shot);
        const std::string rows = ExportList(run, wxPoint(main.x + 200, main.y + 592), 9, csv);
        EXPECT_EQ(std::string::npos, rows.find(kActiveGbk)) << rows;
        return Count(rows, kExpiredGbk);
    };
    EXPECT_EQ(1u, endedRows("DayRolloverDataRoad_ConditionOrderEnded", "conditions.csv"));
    ASSERT_TRUE(TickMark(ParkedRadio(main), ParkedRadio(main)));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    EXPECT_EQ(2u, endedRows("DayRolloverDataRoad_ParkedOrdersEnded", "parked.csv"));

    // The night session opens: nothing of rb2506 goes.
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string err = run.Read("front.err");
            const size_t settled = err.find(" begins");
            const size_t state = settled == std::string::npos ? settled : err.find("instrument state of rb", settled);
            return state != std::string::npos && err.find(" set to 2", state) != std::string::npos;
        },
        120s))
        << run.Read("front.err");
    ASSERT_EQ(0, ::kill(run.TerminalPid(), SIGTERM));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ(std::string::npos, run.Read("front.err").find("of rb2506 entered")) << run.Read("front.err");
    EXPECT_EQ(1u, Count(run.ReadAll(""), "local orders of contracts not listed ended"));
    const std::string newFileName = "userdata/880001_" + next + ".Dat";
    const std::string newFile = run.Read(newFileName);
    parked = ReadRecords<LocalParkedOrder>(newFile, &LocalOrderDataFileHeader::Parked);
    ASSERT_EQ(2u, parked.size());
    for (const LocalParkedOrder& p : parked) {
        EXPECT_EQ(kParkedStatusExpired, p.nStatus);
        EXPECT_EQ(0, p.nSendState);
    }
    const std::vector<LocalConditionOrder> conditionsKept =
        ReadRecords<LocalConditionOrder>(newFile, &LocalOrderDataFileHeader::Condition);
    ASSERT_EQ(1u, conditionsKept.size());
    EXPECT_EQ(kCondStatusExpired, conditionsKept[0].nStatus);
    EXPECT_EQ(0, conditionsKept[0].nSendState);

    // Started again the same day: the file is read whole, nothing set aside or told, and the
    // pages list the three orders ended as before.
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long again = OpenLocalOrders(run, main);
    ASSERT_NE(0u, again) << xdrive::MappedTitles() << run.Stderr();
    ClosePopups();
    EXPECT_EQ(1u, endedRows("DayRolloverDataRoad_ConditionOrderEndedAfterRestart", "conditions-again.csv"));
    ASSERT_TRUE(TickMark(ParkedRadio(main), ParkedRadio(main)));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    EXPECT_EQ(2u, endedRows("DayRolloverDataRoad_ParkedOrdersEndedAfterRestart", "parked-again.csv"));
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find(kSetAsideTitle)) << xdrive::MappedTitles();
    const std::string logs = run.ReadAll("");
    EXPECT_EQ(std::string::npos, logs.find("file set aside")) << run.ReadAll("log");
    EXPECT_EQ(std::string::npos, logs.find(" skipped (QMID=")) << run.ReadAll("log");
    EXPECT_FALSE(run.Exists(newFileName + ".bad"));
    EXPECT_EQ(1u, Count(logs, "local orders of contracts not listed ended"));
    ASSERT_TRUE(xdrive::SendCloseRequest(again));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
