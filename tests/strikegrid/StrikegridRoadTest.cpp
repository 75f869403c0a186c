// The built terminal in the option run mode (RunMode 2) against ctpfront, with a layout that
// holds the option board: selecting an underlying the front trades options on shows the real
// board of libStrikegrid.so with the options' live quotes; the colour commands reach it.
#include <chrono>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

TEST(StrikegridRoad, RunModeTwoShowsTheBoardWithLiveQuotes)
{
    ProgramRun run;
    // The shipped settings run in mode 2 with options; the private folder holds the library.
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<RunMode>2</RunMode>"));
    ASSERT_EQ(0, ::access((run.Dir() + "/libStrikegrid.so").c_str(), F_OK));
    // A layout with the option board under the quotes.
    {
        FILE* f = std::fopen((run.Dir() + "/layout.xml").c_str(), "w");
        ASSERT_NE(nullptr, f);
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
        std::fclose(f);
    }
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
