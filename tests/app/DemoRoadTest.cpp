// The shipped demo with the built program and ctpfront: what a session leaves in the program
// folder (one log folder, the user's files private, nothing printed) and the instrument list's
// combination buttons.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/ToolkitComplaints.h"

using namespace std::chrono_literals;

namespace {

const std::string kInfoTitle = "\xE6\x8F\x90\xE7\xA4\xBA";  // 提示

// Names in a folder of the private program folder ("" for the folder itself), folders marked
// with a trailing '/'.
std::set<std::string> Entries(const ProgramRun& run, const std::string& folder) {
    std::set<std::string> out;
    const std::string dir = run.Dir() + (folder.empty() ? "" : "/" + folder);
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (::lstat((dir + "/" + name).c_str(), &st) != 0) continue;
            out.insert(S_ISDIR(st.st_mode) ? name + "/" : name);
        }
        ::closedir(d);
    }
    return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The first pixel, row by row, of the current exchange button's red in the lower half of the
// window; (-1, -1) when there is none.
wxPoint CurrentButton(const wxRect& main) {
    const wxRect lower(main.x, main.y + main.height / 2, main.width, main.height / 2);
    const wxImage img = xdrive::GrabScreen(lower);
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (std::abs(img.GetRed(x, y) - 214) < 12 && std::abs(img.GetGreen(x, y) - 48) < 12 &&
                std::abs(img.GetBlue(x, y) - 18) < 12)
                return wxPoint(lower.x + x, lower.y + y);
    return wxPoint(-1, -1);
}

// Dark (text) pixels of the screen rectangle.
int TextPixels(const wxRect& rect) {
    const wxImage img = xdrive::GrabScreen(rect);
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) < 90 && img.GetGreen(x, y) < 90 && img.GetBlue(x, y) < 90) ++n;
    return n;
}

// Clicks the tab row of the lower left notebook (at y tabs in the window) at from, from + step, ...
// until shown() holds. A click that selects another tab repaints the row; then the test waits for
// shown, the page it looks for; a click on the tab already selected changes nothing. False when
// no click showed it.
bool ClickTabsUntil(const wxRect& main, int tabs, int from, int to, int step, const std::function<bool()>& shown) {
    const wxRect row(main.x, main.y + tabs - 10, main.width / 2, 20);
    for (int x = from; step > 0 ? x < to : x > to; x += step) {
        const wxImage before = xdrive::GrabScreen(row);
        xdrive::Click(wxPoint(main.x + x, main.y + tabs));
        if (xdrive::WaitScreenChange(row, before, 2s) && xdrive::WaitUntil(shown, 5s)) return true;
    }
    return shown();
}

// With the main window at 0,0 in 1270 by 1000 and the default layout: cu2508 chosen in the quotes,
// the board's dark colours (选项, its first entry) put on, which mark the board alone (blue header
// and strikes), then the lower left notebook's tabs clicked from the right until the board's page
// shows; false when no tab showed it. first tells whether it showed before any click.
constexpr int kBoardTabRow = 544;  // the tab row of the lower left notebook
wxRect BoardArea(const wxRect& main) {
    return wxRect(main.x, main.y + kBoardTabRow + 20, main.width / 2 - 10, main.height - kBoardTabRow - 60);
}
bool ShowBoardPage(unsigned long window, const wxRect& main, bool* first = nullptr) {
    const wxRect board = BoardArea(main);
    auto boardShown = [&] { return xdrive::ColourShare(xdrive::GrabScreen(board), 31, 66, 201) > 0.01; };
    // cu2508, the third row of the quotes, has options on the front.
    if (!ClickQuoteRow(main, 40, 2)) return false;
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    MenuCommand(window, kDemoOptionsMenu, 0);
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    if (first) *first = boardShown();
    return ClickTabsUntil(main, kBoardTabRow, main.width / 2 - 40, 0, -30, boardShown);
}

// The main window moved to 0,0 and sized 1270 by 1000; its rectangle once it is still.
wxRect PlaceMain(unsigned long window) {
    xdrive::MoveResize(window, wxRect(0, 0, 1270, 1000));
    xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).width == 1270; }, 60s);
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    return main;
}

}  // namespace

// A session from a private copy of the program folder that an older version used: its logs
// in the other-case folder and beside the program join the one log folder; the session adds
// no log outside it, prints nothing, and leaves the user's files readable by the user only.
TEST(DemoRoad, OneLogFolderPrivateUserFilesAndNothingPrinted) {
    ProgramRun run;
    ASSERT_EQ(0, ::mkdir((run.Dir() + "/log_Quillmarsh").c_str(), 0700));
    std::ofstream(run.Dir() + "/log_Quillmarsh/log-20250101.log") << "an old main window line\r\n";
    std::ofstream(run.Dir() + "/QryQueue.log") << "an old queue line\r\n";
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 20s);
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();

    // One log folder, holding the old lines; no log file or log folder beside the program.
    int logFolders = 0;
    for (const std::string& e : Entries(run, "")) {
        SCOPED_TRACE(e);
        EXPECT_FALSE(EndsWith(e, ".log"));
        if (e.back() == '/' && ::strncasecmp(e.c_str(), "log", 3) == 0) ++logFolders;
        EXPECT_NE("CondOrder/", e);
        EXPECT_NE("UserOper/", e);
    }
    EXPECT_EQ(1, logFolders) << "log_quillmarsh/ only";
    EXPECT_NE(std::string::npos, run.Read("log_quillmarsh/log-20250101.log").find("an old main window line"));
    EXPECT_NE(std::string::npos, run.Read("log_quillmarsh/QryQueue.log").find("an old queue line"));
    const std::set<std::string> logs = Entries(run, "log_quillmarsh");
    for (const char* made : {"log/", "CondOrder/", "QryQueue.log", "PositionInfoList.log", "TradeRecordPanel.log"})
        EXPECT_EQ(1u, logs.count(made)) << made;

    // Nothing on standard output, and no debugger line on standard error.
    EXPECT_EQ("", run.Read("terminal.out"));
    EXPECT_EQ(std::string::npos, run.Stderr().find("ThreadId")) << run.Stderr();

    // The user's files are the user's alone.
    for (const char* file : {"usercfg.xml", "layout.xml", "InstrumentGroup.xml"}) {
        struct stat st;
        ASSERT_EQ(0, ::stat((run.Dir() + "/" + file).c_str(), &st)) << file;
        EXPECT_EQ(0600u, st.st_mode & 0777) << file;
    }
}

// The demo turns combinations on: the instrument list's CZCE and DCE combination buttons list
// the front's combination instruments.
TEST(DemoRoad, CombinationButtonsListTheFrontsCombinations) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    // Wide enough for every exchange button of the instrument list.
    xdrive::MoveResize(window, wxRect(0, 0, 1270, 1000));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).width == 1270; }, 60s));
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    // The instrument list's tab ("合约列表") lies after five others in the lower left notebook.
    const wxPoint orders = CurrentButton(main);
    ASSERT_EQ(-1, orders.x) << "no instrument list shown yet";
    const int tabs = 544;  // the tab row of the lower left notebook
    ASSERT_TRUE(ClickTabsUntil(main, tabs, 300, main.width / 2, 40, [&] { return CurrentButton(main).x >= 0; }))
        << "the instrument list did not show";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    const wxPoint first = CurrentButton(main);
    ASSERT_GE(first.x, 0) << "the instrument list did not show";
    xdrive::Screenshot(main, "DemoRoad_InstrumentList");

    // Buttons stand 74 pixels apart: seven exchanges, then 郑商组合 and 大商组合.
    const struct {
        const char* name;
        int index;
    } buttons[] = {{"CZCE", 7}, {"DCE", 8}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        xdrive::Click(wxPoint(first.x + 74 * b.index + 8, first.y + 12));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return CurrentButton(main).x == first.x + 74 * b.index; }, 60s));
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        xdrive::Screenshot(main, std::string("DemoRoad_Combinations_") + b.name);
        // Rows of combination instruments below the list's header.
        const int top = main.y + tabs + 36;
        EXPECT_GT(TextPixels(wxRect(main.x, top, 400, first.y - 8 - top)), 100);
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// The shipped settings trade options: the lists' notebook of the default layout ends with the
// option board's page, which shows the options of the underlying chosen in the quotes, their
// quotes streaming in.
TEST(DemoRoad, OptionBoardPageShowsTheChosenUnderlyingsOptionsWithQuotes) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = PlaceMain(window);
    ASSERT_EQ(1270, main.width);
    const wxRect board = BoardArea(main);
    // The board's page is the last of the lower left notebook: tab by tab from the right.
    bool shownAtOnce = true;
    ASSERT_TRUE(ShowBoardPage(window, main, &shownAtOnce)) << "the option board's page did not show";
    EXPECT_FALSE(shownAtOnce) << "the board's page is not the first";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "DemoRoad_OptionBoard");

    // The options' quotes keep changing the board's cells.
    const wxImage first = xdrive::GrabScreen(board);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DifferingBytes(first, xdrive::GrabScreen(board)) > 100; }, 60s))
        << "no quote reached the board";
    xdrive::Screenshot(main, "DemoRoad_OptionBoardQuotes");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// A session in the futures run mode saves its layout, which has no option board; the option run
// mode started then still shows the board's page. 恢复默认版面 (its Yes answered) shows the first
// built-in layout, with the board's page, and prints nothing; the layout saved at the exit
// keeps the page for the next start.
TEST(DemoRoad, OptionBoardPageSurvivesTheFuturesRunModesLayoutAndTheDefaultLayout) {
    ProgramRun run;
    run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>1</RunMode>");
    unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(AboveStatusBar(xdrive::FindWindowRect(kMainTitle)), 500ms, 20s);
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ASSERT_EQ(std::string::npos, run.Read("layout.xml").find("8138")) << run.Read("layout.xml");

    run.Edit("platform.xml", "<RunMode>1</RunMode>", "<RunMode>2</RunMode>");
    // The boxes are shown and answered by keys, as a user answers them.
    run.SetModalAnswers("show");
    ASSERT_TRUE(run.StartTerminal());
    window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = PlaceMain(window);
    EXPECT_TRUE(ShowBoardPage(window, main)) << "no board's page after the futures run mode's layout";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "DemoRoad_BoardAfterFuturesLayout");

    // 恢复默认版面, the last entry of 选项: the window is hidden, the layout built, the window shown.
    const std::string complaints = qmtest::ToolkitComplaints(run.Stderr());
    const std::string shipped = Slurp(std::string(QM_BIN_DIR) + "/layout/1.layout");
    ASSERT_FALSE(shipped.empty());
    MenuCommand(window, kDemoOptionsMenu, 3);
    unsigned long box = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kInfoTitle, &box).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kInfoTitle), 300ms, 10s);
    xdrive::Focus(box);
    xdrive::Key(WXK_RETURN);  // 是, the box's default button
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == shipped; }, 60s)) << run.Read("layout.xml");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 60s));
    main = PlaceMain(window);
    // The lists' notebook was built anew: its first page shows, no more the board's.
    bool shownAtOnce = true;
    EXPECT_TRUE(ShowBoardPage(window, main, &shownAtOnce)) << "no board's page in the default layout";
    EXPECT_FALSE(shownAtOnce) << "the layout was not built again";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "DemoRoad_BoardAfterDefaultLayout");
    EXPECT_EQ(complaints, qmtest::ToolkitComplaints(run.Stderr())) << run.Stderr();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kQuitTitle, &box).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kQuitTitle), 300ms, 10s);
    xdrive::Focus(box);
    xdrive::Key(WXK_RETURN);
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    // Nor up to the exit, when a window used after the rebuild would be drawn or hidden.
    EXPECT_EQ(complaints, qmtest::ToolkitComplaints(run.Stderr())) << run.Stderr();
    EXPECT_NE(std::string::npos, run.Read("layout.xml").find("8114,8102,8113,8128,8110,8106,8129,8138"))
        << run.Read("layout.xml");

    run.SetModalAnswers("1");
    ASSERT_TRUE(run.StartTerminal());
    window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    main = PlaceMain(window);
    EXPECT_TRUE(ShowBoardPage(window, main)) << "no board's page at the next start";
    xdrive::Screenshot(main, "DemoRoad_BoardAtNextStart");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
