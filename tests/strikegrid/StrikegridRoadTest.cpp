// The built terminal in the option run mode (RunMode 2) against ctpfront, with a layout that
// holds the option board: selecting an underlying the front trades options on shows the real
// board of libStrikegrid.so with the options' live quotes; the colour commands reach it.
#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

namespace {

// A layout with the option board under the quotes.
bool WriteBoardLayout(const ProgramRun& run)
{
    FILE* f = std::fopen((run.Dir() + "/layout.xml").c_str(), "w");
    if (!f) return false;
    std::fputs("<splitterlayout style=\"3\">\n"
               "    <splitter dir=\"horizontal\" position=\"0.3\" gravity=\"0.5\">\n"
               "        <page>8100S</page>\n"
               "        <splitter dir=\"vertical\" position=\"0.7\" gravity=\"0.5\">\n"
               "            <page>8138S</page>\n"
               "            <page>8101</page>\n"
               "        </splitter>\n"
               "    </splitter>\n"
               "</splitterlayout>\n",
               f);
    return std::fclose(f) == 0;
}

} // namespace

TEST(StrikegridRoad, RunModeTwoShowsTheBoardWithLiveQuotes)
{
    ProgramRun run;
    // The shipped settings run in mode 2 with options; the private folder holds the library.
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<RunMode>2</RunMode>"));
    ASSERT_EQ(0, ::access((run.Dir() + "/libStrikegrid.so").c_str(), F_OK));
    ASSERT_TRUE(WriteBoardLayout(run));
    const unsigned long main = StartAndLogIn(run);
    ASSERT_NE(0u, main) << xdrive::MappedTitles() << run.Stderr();
    xdrive::MoveResize(main, wxRect(0, 0, 1280, 1000));
    const wxRect screen(0, 0, 1280, 1000);
    xdrive::WaitScreenStable(screen, std::chrono::milliseconds(300), std::chrono::seconds(10));
    // cu2508 is the third row of the quote list; its options are on the front.
    ASSERT_TRUE(ClickQuoteRow(screen, 40, 2));
    const wxRect board(0, 330, 880, 600);
    // The host starts the board in its own (light) mode: grey header RGB(176,176,176).
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::ColourShare(xdrive::GrabScreen(board), 176, 176, 176) > 0.005; },
                                  std::chrono::seconds(60)));
    const wxImage first = xdrive::GrabScreen(board);
    // Quotes keep streaming into the board's cells.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DifferingBytes(first, xdrive::GrabScreen(board)) > 100; },
                                  std::chrono::seconds(20)));
    // Command 205 (dark) from the 选项 menu: blue header and strike column, dark cells.
    MenuCommand(main, kDemoOptionsMenu, 0);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::ColourShare(xdrive::GrabScreen(board), 31, 66, 201) > 0.01; },
                                  std::chrono::seconds(10)));
    xdrive::WaitScreenStable(board, std::chrono::milliseconds(200), std::chrono::seconds(3));
    xdrive::Screenshot(screen, "strikegrid_terminal_board_205");
    // Command 206 (light) again.
    MenuCommand(main, kDemoOptionsMenu, 1);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::ColourShare(xdrive::GrabScreen(board), 31, 66, 201) < 0.001; },
                                  std::chrono::seconds(10)));
    xdrive::WaitScreenStable(board, std::chrono::milliseconds(200), std::chrono::seconds(3));
    xdrive::Screenshot(screen, "strikegrid_terminal_board_206");
    // A click on the call's bid cell of the 75000 row: notice 2023, the host fetches the record
    // and logs the option with its direction.
    xdrive::Click(wxPoint(40, 425));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find("cu2508C75000") != std::string::npos; },
                                  std::chrono::seconds(10)))
        << "no user-operation line for the clicked option";
    EXPECT_NE(std::string::npos, run.ReadAll("").find("Strikegrid")) << "the load is logged";
}

namespace {

} // namespace

// The board shows an underlying whose options the front lists only from the next day on: on the
// last trading day of cu2507's options, cu2509 has none; the day settles while the terminal stays
// logged in, and the board lists cu2509's new series with their quotes.
TEST(StrikegridRoad, AfterTheDaySettlesTheBoardListsTheNewDaysOptions)
{
    ProgramRun run;
    const std::string data = FrontDataWithPosition(run, "frontdata", "9999,880001,rb2510,", "");
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(MoveFrontDay(run, "frontdata", "20250624", "20250623")) << run.Read("frontdata/front.ini");
    // cu2509 in the third quote row.
    run.Edit("InstrumentGroup.xml", "\"cu2508\"", "\"cu2509\"");
    ASSERT_TRUE(WriteBoardLayout(run));
    const unsigned long main = StartAndLogIn(run, {"--data", data, "--always-open", "--start", "10:00:00"});
    ASSERT_NE(0u, main) << xdrive::MappedTitles() << run.Stderr();
    xdrive::MoveResize(main, wxRect(0, 0, 1280, 1000));
    const wxRect screen(0, 0, 1280, 1000);
    xdrive::WaitScreenStable(screen, std::chrono::milliseconds(300), std::chrono::seconds(10));
    ASSERT_TRUE(ClickQuoteRow(screen, 40, 2));
    const wxRect board(0, 330, 880, 600);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::ColourShare(xdrive::GrabScreen(board), 176, 176, 176) > 0.005; },
                                  std::chrono::seconds(60)));
    xdrive::WaitScreenStable(board, std::chrono::milliseconds(500), std::chrono::seconds(10));
    // No option of cu2509 today: the header and the underlying's name only.
    const int empty = DarkPixels(xdrive::GrabScreen(board));
    xdrive::Screenshot(screen, "StrikegridRoad_BeforeSettlement");

    // The day settles; the terminal logs in to the next one, whose statement is confirmed.
    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_EQ("20250625", next) << why;

    // The board lists the new series: rows of strikes under the header.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(board)) > empty + 1000; },
                                  std::chrono::seconds(60)))
        << empty << " " << DarkPixels(xdrive::GrabScreen(board));
    // Their quotes stream in.
    const wxImage listed = xdrive::GrabScreen(board);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DifferingBytes(listed, xdrive::GrabScreen(board)) > 100; },
                                  std::chrono::seconds(30)));
    xdrive::WaitScreenStable(board, std::chrono::milliseconds(300), std::chrono::seconds(5));
    xdrive::Screenshot(screen, "StrikegridRoad_AfterSettlement");
    ASSERT_TRUE(xdrive::SendCloseRequest(main));
    EXPECT_EQ(0, run.WaitExit(std::chrono::seconds(60))) << run.Stderr();
}
