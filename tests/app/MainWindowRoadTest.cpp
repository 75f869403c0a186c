// The main window with the built program and ctpfront: menus, order toolbar, caption check
// controls, status bar stars and clocks, the layout; a dropped connection and the re-query
// after the reconnection; a close answered No, then Yes; the restart that replaces the
// running instance.
#include <csignal>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// Pixels of the stars' green in the status bar row (the bottom 26 pixels of the window).
int GreenStarPixels(const wxRect& main) {
    const wxImage img = xdrive::GrabScreen(wxRect(main.x, main.y + main.height - 26, main.width, 26));
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetGreen(x, y) > 150 && img.GetRed(x, y) < 90 && img.GetBlue(x, y) < 90) ++n;
    return n;
}


const std::string kCloseBox = "MODALBOX\t\xE9\x80\x80\xE5\x87\xBA\t";  // 退出

} // namespace

TEST(MainWindowRoad, MenusToolbarStarsDropReconnectAndClose) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.SetModalAnswers("no,yes");
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);

    // Both links ready: green stars.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return GreenStarPixels(main) > 10; }, 60s)) << "awaited green stars";
    // Both caption check controls show on the toolbar row once the layout has come (the stars
    // may turn green before it): its right part holds text.
    const auto toolbarRightDark = [&] {
        const wxImage bar = xdrive::GrabScreen(wxRect(main.x + main.width - 100, main.y + 30, 100, 40));
        int dark = 0;
        for (int y = 0; y < bar.GetHeight(); ++y)
            for (int x = 0; x < bar.GetWidth(); ++x)
                if (bar.GetRed(x, y) < 100 && bar.GetGreen(x, y) < 100 && bar.GetBlue(x, y) < 100) ++dark;
        return dark;
    };
    EXPECT_TRUE(xdrive::WaitUntil([&] { return toolbarRightDark() > 20; }, 60s))
        << "the toolbar row ends before its right part: " << toolbarRightDark() << " dark pixels";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "MainWindowRoad_MainWindow");

    // No keeps the window running.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_TRUE(run.WaitStderr(kCloseBox, 60s)) << run.Stderr();
    EXPECT_TRUE(run.TerminalRunning());
    EXPECT_FALSE(xdrive::FindWindowRect(kMainTitle).IsEmpty());

    // The front drops every connection: the stars leave green, the disconnection prompt shows.
    const size_t queriesBefore = Count(run.Read("front.err"), "query ReqQryTradingAccount");
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGHUP));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return GreenStarPixels(main) == 0; }, 60s))
        << "awaited the stars to leave green after the drop\n" << run.Read("front.err");
    xdrive::Screenshot(main, "MainWindowRoad_Dropped");
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return run.ReadAll("").find("disconnection prompt requested") != std::string::npos; }, 60s))
        << "awaited the log's disconnection prompt line";
    EXPECT_FALSE(xdrive::WaitForWindow("\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x96\xAD\xE5\xBC\x80", 60s).IsEmpty())  // 连接断开
        << "awaited the disconnection prompt\n" << xdrive::MappedTitles();

    // The reconnection logs in again and the account data is asked for again.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return GreenStarPixels(main) > 10; }, 60s))
        << "awaited green stars after the reconnection\n" << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Read("front.err"), "query ReqQryTradingAccount") > queriesBefore; }, 60s))
        << "awaited the funds query after the reconnection\n" << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Read("front.err"), "query ReqQryInvestorPositionDetail") >= 2; }, 60s))
        << "awaited the second position detail query\n" << run.Read("front.err");

    // Yes: the files are written and the process ends with 0.
    run.Remove("layout.xml");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ(2u, Count(run.Stderr(), kCloseBox));
    EXPECT_TRUE(run.Exists("layout.xml"));
    EXPECT_TRUE(run.Exists("ServerParam.xml"));
    EXPECT_TRUE(run.Exists("usercfg.xml"));
}

TEST(MainWindowRoad, RestartStartsASecondInstanceThatClosesTheFirst) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);

    StartRelogin(window);

    // The second instance shows its login; after it, the first closes without its question.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kLoginTitle).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    const unsigned long second = LogInToMainWindow(run);
    EXPECT_EQ(0, run.WaitExit(120s)) << run.Stderr();
    EXPECT_EQ(0u, Count(run.Stderr(), kCloseBox)) << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            unsigned long w = 0;
            return !xdrive::FindWindowRect(kMainTitle, &w).IsEmpty() && w != window;
        },
        60s))
        << xdrive::MappedTitles() << run.Stderr();
    (void)second;
    unsigned long replacement = 0;
    xdrive::FindWindowRect(kMainTitle, &replacement);
    ASSERT_TRUE(xdrive::SendCloseRequest(replacement));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
}
