// The local orders window in the built program against a spawned front: the day's file of the
// demo user holds a local condition order; the window's tab shows it on the condition page, and
// the page's commands change the row and the file.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/localorderpanels/road/LocalOrderRoad.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// The stored condition record of the saved file.
bool ReadCondition(const std::string& file, LocalConditionOrder& out)
{
    LocalOrderDataFileHeader h;
    if (file.size() < sizeof h) return false;
    std::memcpy(&h, file.data(), sizeof h);
    if (h.Condition.nCount != 1 || static_cast<size_t>(h.Condition.nOffset) + sizeof out > file.size()) return false;
    std::memcpy(static_cast<void*>(&out), file.data() + h.Condition.nOffset, sizeof out);
    return true;
}

} // namespace

TEST(LocalOrderWindowRoad, ConditionPageListsTheDaysConditionOrderAndPausesIt)
{
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    const std::string day = FrontTradingDay(run);
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    WriteConditionOrder(run, day);
    const std::string file = "userdata/880001_" + day + ".Dat";
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = ShowLocalOrders(window);
    ASSERT_FALSE(main.IsEmpty());
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ConditionPage");
    const wxPoint row(main.x + 200, main.y + 592);
    // The row's number cell as it shows unselected. A command's notice refills the list, which
    // drops the selection: a right click before that refill loses the row under its menu, so
    // each command waits for the row to show unselected again first.
    const wxRect numberCell(main.x + 4, main.y + 585, 76, 15);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(numberCell)) > 20; }, 60s));
    xdrive::WaitScreenStable(numberCell, 500ms, 20s);
    const wxImage unselected = xdrive::GrabScreen(numberCell);
    const auto rowMenuEntry = [&](int n) {
        EXPECT_TRUE(xdrive::WaitUntil(
            [&] { return xdrive::DifferingBytes(unselected, xdrive::GrabScreen(numberCell)) <= 100; }, 60s))
            << "the list was not refilled";
        RowMenuEntry(row, n);
    };
    LocalConditionOrder stored;
    auto statusIs = [&](int status) {
        return xdrive::WaitUntil([&] { return ReadCondition(run.Read(file), stored) && stored.nStatus == status; }, 20s);
    };
    // Pause (fourth entry: query, edit, cancel, pause), then activate.
    rowMenuEntry(4);
    EXPECT_TRUE(statusIs(0)) << stored.nStatus;
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_Paused");
    rowMenuEntry(5);
    EXPECT_TRUE(statusIs(1)) << stored.nStatus;

    // Edit: the dialog moves the trigger price to 2.
    rowMenuEntry(2);
    const std::string title = "\xE4\xBF\xAE\xE6\x94\xB9\xE6\x9C\xAC\xE5\x9C\xB0\xE6\x9D\xA1\xE4\xBB\xB6\xE5\x8D\x95 1";  // 修改本地条件单 1
    unsigned long dialogWindow = 0;
    const wxRect dialog = xdrive::WaitForWindow(title, 20s);
    if (dialog.IsEmpty()) xdrive::Screenshot(main, "LocalOrderWindowRoad_NoEditDialog");
    ASSERT_FALSE(dialog.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::FindWindowRect(title, &dialogWindow);
    xdrive::WaitScreenStable(dialog, 300ms, 10s);
    xdrive::Screenshot(dialog, "LocalOrderWindowRoad_EditDialog");
    xdrive::Click(wxPoint(dialog.x + 5 + 64 + 50, dialog.y + 159 + 24 + 10));
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type("2");
    xdrive::WaitScreenStable(dialog, 300ms, 10s);
    xdrive::Screenshot(dialog, "LocalOrderWindowRoad_EditTyped");
    // Tab walks from the trigger price to OK; the space bar presses it.
    xdrive::Key(WXK_TAB);
    xdrive::Key(WXK_SPACE);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ReadCondition(run.Read(file), stored) && stored.fConditionPrice == 2; }, 60s))
        << stored.fConditionPrice << run.Stderr();

    // Sent rows shown (the bar's box "已发送", second in the row the page's controls take above the
    // radio buttons: beside five of them they would run past the pane's edge), then run now (sixth
    // entry): the order reaches the front and the row shows the send.
    ASSERT_TRUE(TickMark(SentBox(main), SentBox(main)));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    rowMenuEntry(6);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; }, 60s))
        << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ReadCondition(run.Read(file), stored) && stored.nSendState != 0; }, 60s));
    EXPECT_EQ(3, stored.nStatus);
    // The modal confirmation came first.
    EXPECT_NE(std::string::npos, run.Stderr().find("MODALBOX\t\xE4\xB8\x8B\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4")) << run.Stderr();  // 下单确认
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_RunNow");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

std::vector<LocalParkedOrder> ReadParked(const std::string& file)
{
    return ReadRecords<LocalParkedOrder>(file, &LocalOrderDataFileHeader::Parked);
}

} // namespace

TEST(LocalOrderWindowRoad, ParkedPageSendsAtTheOpenEditsSendsNowAndDeletes)
{
    ProgramRun run;
    // SHFE waits before its open until the test opens every exchange (SIGUSR2): the open comes
    // when the test needs it, not after a clock has run up to it.
    const std::string day = StartFrontForKeys(run, {"--status", "SHFE=0"});
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    // An automatic and two manual parked orders on rb2510.
    WriteParkedOrders(run, day, {ParkedBuy("rb2510", 3000, 1), ParkedBuy("rb2510", 3000, 0), ParkedBuy("rb2510", 3000, 0)});
    const std::string file = "userdata/880001_" + day + ".Dat";
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenMainWindow(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ParkedPage");
    ASSERT_EQ(std::string::npos, run.Read("front.err").find("of rb2510 entered")) << "sent before the open";

    // The open: the automatic order goes in, the manual one waits.
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGUSR2));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; }, 60s))
        << "waited a minute for the parked order at the open:\n" << run.Read("front.err");
    std::vector<LocalParkedOrder> stored;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            stored = ReadParked(run.Read(file));
            return stored.size() == 3 && stored[0].nSendState == 1;
        },
        60s));
    ASSERT_EQ(3u, stored.size());
    EXPECT_EQ(3, stored[0].nStatus);
    EXPECT_EQ(1, stored[1].nStatus);
    EXPECT_EQ(0, stored[1].nSendState);
    ClosePopups();
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ParkedAfterOpen");

    // Edit of the first manual one (now the first row, second menu entry): price 3001, automatic.
    const wxPoint firstRow(main.x + 200, main.y + 592);
    RowMenuEntry(firstRow, 2);
    const std::string title = "\xE4\xBF\xAE\xE6\x94\xB9\xE6\x9C\xAC\xE5\x9C\xB0\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95 2";  // 修改本地预埋单 2
    const wxRect dialog = xdrive::WaitForWindow(title, 20s);
    ASSERT_FALSE(dialog.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dialog, 300ms, 10s);
    xdrive::Click(wxPoint(dialog.x + 110, dialog.y + 100));
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("3001");
    xdrive::Click(wxPoint(dialog.x + 25, dialog.y + 187));
    xdrive::WaitScreenStable(dialog, 300ms, 10s);
    xdrive::Screenshot(dialog, "LocalOrderWindowRoad_ParkedEditDialog");
    xdrive::Click(wxPoint(dialog.x + 59, dialog.y + 215));
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            stored = ReadParked(run.Read(file));
            return stored.size() == 3 && stored[1].req.LimitPrice == 3001 && stored[1].bAutoSend == 1;
        },
        60s))
        << run.Stderr();

    // Send now (sixth entry), confirmed: it goes to the front.
    RowMenuEntry(firstRow, 6);
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            stored = ReadParked(run.Read(file));
            return stored.size() == 3 && stored[1].nSendState == 1;
        },
        60s))
        << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "of rb2510 entered") == 2; }, 60s));
    ClosePopups();
    // Delete of the last one, now the first row (third entry): marked deleted.
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    RowMenuEntry(firstRow, 3);
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            stored = ReadParked(run.Read(file));
            return stored.size() == 3 && stored[2].nStatus == 2;
        },
        60s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ParkedDeleted");
    ClosePopups();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

std::vector<LocalConditionOrder> ReadConditions(const std::string& file)
{
    return ReadRecords<LocalConditionOrder>(file, &LocalOrderDataFileHeader::Condition);
}

const std::string kOverBandTitle =
    "\xE6\x9D\xA1\xE4\xBB\xB6\xE5\x8D\x95\xE4\xBB\xB7\xE6\xA0\xBC\xE8\xB6\x85\xE5\x87\xBA\xE6\xB6\xA8\xE8\xB7\x8C\xE5\x81\x9C\xE6\x9D\xBF";  // 条件单价格超出涨跌停板

} // namespace

TEST(LocalOrderWindowRoad, ServerConditionOverTheQuotaBecomesALocalOneFromTheConditionPage)
{
    ProgramRun run;
    KeyboardOnlyInput(run);
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    // The front's data copied: it holds one condition order of the demo investor at a time.
    ASSERT_EQ(0, std::system(("cp -r '" + std::string(QM_BIN_DIR) + "/ctpdata' '" + run.Dir() + "/frontdata'").c_str()));
    run.Edit("frontdata/accounts.csv", "3c5fe9d87e", "3c5fe9d87e,,1");
    ASSERT_NE(std::string::npos, run.Read("frontdata/accounts.csv").find("3c5fe9d87e,,1"));
    ASSERT_TRUE(run.StartFront({"--quote-rate", "0", "--data", run.Dir() + "/frontdata"}));
    const std::string day = FrontTradingDay(run);
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    const std::string file = "userdata/880001_" + day + ".Dat";
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenMainWindow(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    // Back to the condition page's radio button.
    xdrive::Click(wxPoint(main.x + 17, main.y + 966));
    // The order entry in its condition mode: rb2510 at 3000 when its last price falls to 3000 (it
    // stands at 3140), held by the front.
    const wxRect panel = TypeServerConditionOrder(main);
    ASSERT_FALSE(panel.IsEmpty());
    xdrive::Screenshot(wxRect(panel.x - 4, panel.y - 4, panel.width + 8, 270), "LocalOrderWindowRoad_ServerConditionInput");
    auto send = [&] { SendConditionOrder(panel); };
    // The first is held by the front and listed as its row.
    send();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; }, 60s))
        << run.Read("front.err") << run.Stderr();
    // The second goes over the quota: the front refuses it with 53 and the page offers it as a
    // local condition order.
    send();
    const wxRect box = xdrive::WaitForWindow(kOverBandTitle, 20s);
    ASSERT_FALSE(box.IsEmpty()) << xdrive::MappedTitles() << run.Read("front.err");
    EXPECT_EQ(1u, Count(run.Read("front.err"), "of rb2510 refused: error 53"));
    EXPECT_TRUE(ReadConditions(run.Read(file)).empty());
    unsigned long boxWindow = 0;
    xdrive::FindWindowRect(kOverBandTitle, &boxWindow);
    xdrive::WaitScreenStable(box, 300ms, 5s);
    xdrive::Screenshot(box, "LocalOrderWindowRoad_OverQuotaBox");
    // "以后自动转换" ticked, then Yes: a local condition order of the same contents.
    xdrive::Click(wxPoint(box.x + 290, box.y + 77));
    xdrive::Focus(boxWindow);
    xdrive::Type("y");
    std::vector<LocalConditionOrder> stored;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (stored = ReadConditions(run.Read(file))).size() == 1; }, 60s))
        << run.Stderr();
    EXPECT_EQ(1, stored[0].nStatus);
    EXPECT_EQ(1, stored[0].nPriceType);
    EXPECT_EQ(1, stored[0].nConditionType);
    EXPECT_EQ(3000, stored[0].fConditionPrice);
    EXPECT_EQ(3000, stored[0].orderSrc.fPrice);
    EXPECT_STREQ("rb2510", stored[0].InstrumentID);
    EXPECT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kOverBandTitle).IsEmpty(); }, 60s));
    // With the box switched off, the next refusal is converted without asking.
    send();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (stored = ReadConditions(run.Read(file))).size() == 2; }, 60s))
        << run.Stderr();
    EXPECT_EQ(2u, Count(run.Read("front.err"), "of rb2510 refused: error 53"));
    EXPECT_TRUE(xdrive::FindWindowRect(kOverBandTitle).IsEmpty());
    ClosePopups();
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ConvertedRows");
    // The front's row (after the two local ones) cancelled through the bar's cancel button.
    xdrive::Click(wxPoint(main.x + 200, main.y + 628));
    xdrive::Click(CancelButton(main));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 cancelled") != std::string::npos; }, 60s))
        << run.Read("front.err");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
