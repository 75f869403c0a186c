// The quotation window's group buttons on the order toolbar of the built program: the first
// start opens the main window centred; at 800, 1024 and 1600 pixels every group has its 72-pixel
// button or, when the row is short, an entry in the menu of the "»" button; a resize redraws the
// row as the first show drew it, and a restart at 1600 × 1000 shows every button again.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGroups = 6;        // visible groups of the shipped InstrumentGroup.xml
// Processor time (user and system) a process has taken so far, in seconds; -1 when unknown.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The group buttons come with the instrument groups, after the window, and follow a resize later
// on a busy machine or under a sanitizer: waits until the row is laid out for the window's width
// (every group's button, or the menu button with no room left for another button) and stops
// changing.
void WaitForButtons(const wxRect& main) {
    xdrive::WaitUntil(
        [&] {
            const GroupButtons b = FindGroupButtons(main);
            return !b.buttons.empty() && (b.buttons.size() == static_cast<size_t>(kGroups) ||
                                          (b.more >= 0 && main.GetRight() + 1 - (b.more + kGroupMoreRun) < 80));
        },
        60s);
    xdrive::WaitScreenStable(wxRect(main.x, main.y, main.width, 90), 500ms, 10s);
}

// Sizes the main window and waits until its toolbar row is laid out for the size.
wxRect SizeMainWindow(unsigned long window, int width, int height) {
    xdrive::MoveResize(window, wxRect(0, 0, width, height));
    xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).width == width; }, 30s);
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    WaitForButtons(main);
    return main;
}

// Checks the buttons at one width; answers how many show.
size_t CheckRow(const wxRect& main, const std::string& shot) {
    SCOPED_TRACE(shot);
    xdrive::Screenshot(wxRect(main.x, main.y, main.width, 80), shot);
    const GroupButtons b = FindGroupButtons(main);
    EXPECT_FALSE(b.buttons.empty()) << "no group button";
    EXPECT_LE(b.buttons.size(), static_cast<size_t>(kGroups));
    // 72 pixels wide, 80 apart, in the row, never overlapping.
    for (size_t i = 1; i < b.buttons.size(); ++i) EXPECT_EQ(80, b.buttons[i] - b.buttons[i - 1]);
    if (!b.buttons.empty()) {
        EXPECT_LE(b.buttons.back() + 72, main.GetRight() + 1);
    }
    // Groups without a button are in the menu.
    EXPECT_EQ(b.buttons.size() < static_cast<size_t>(kGroups), b.more >= 0);
    return b.buttons.size();
}

} // namespace

TEST(GroupButtonsRoad, CentredFirstStartEveryGroupAtEveryWidthAndAfterARestart) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxSize screen = xdrive::ScreenSize();
    const int wide = std::min(1600, screen.x);
    xdrive::MoveTo(wxPoint(screen.x - 1, screen.y - 1));  // the pointer away from the buttons

    // The first start: 800 × 600 in the middle of the screen.
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    ASSERT_EQ(wxSize(800, 600), main.GetSize());
    EXPECT_NEAR((screen.x - 800) / 2, main.x, 1);
    EXPECT_NEAR((screen.y - 600) / 2, main.y, 1);
    WaitForButtons(main);
    const size_t at800 = CheckRow(main, "GroupButtonsRoad_800");
    const wxImage first800 = xdrive::GrabScreen(wxRect(main.x, main.y + 20, main.width, 60));
    ASSERT_GE(at800, 1u);
    // The first group is selected: its button wears the selection colour.
    EXPECT_EQ(1, FindGroupButtons(main).redButtons);

    // A group from the menu: the shown buttons lose the selection colour; the first button
    // takes it back.
    const GroupButtons b800 = FindGroupButtons(main);
    ASSERT_GE(b800.more, 0);
    // The menu opens below its button, reaching out of the window's right side (there the
    // quotes do not change the screen): the keys wait for it, before it they would go to the
    // quotation window.
    const wxRect underMore(main.GetRight() + 5, b800.y + 40, 30, 30);
    const wxImage beforeMenu = xdrive::GrabScreen(underMore);
    xdrive::Click(wxPoint(b800.more + 10, b800.y + 10));
    EXPECT_TRUE(xdrive::WaitScreenChange(underMore, beforeMenu, 60s)) << "no menu";
    xdrive::WaitScreenStable(wxRect(0, 0, screen.x, screen.y), 300ms, 5s);
    xdrive::Screenshot(wxRect(main.x, main.y, std::min(main.width + 200, screen.x - main.x), 300),
                       "GroupButtonsRoad_800Menu");
    xdrive::Key(WXK_UP);  // the menu's last entry: the last group
    xdrive::Key(WXK_RETURN);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return FindGroupButtons(main).redButtons == 0; }, 60s)) << "menu entry not chosen";
    xdrive::Click(wxPoint(b800.buttons[0] + 36, b800.y + 10));
    xdrive::MoveTo(wxPoint(screen.x - 1, screen.y - 1));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return FindGroupButtons(main).redButtons == 1; }, 60s));

    main = SizeMainWindow(window, 1024, 700);
    const size_t at1024 = CheckRow(main, "GroupButtonsRoad_1024");
    EXPECT_GT(at1024, at800);

    main = SizeMainWindow(window, wide, std::min(1000, screen.y));
    const size_t atWide = CheckRow(main, "GroupButtonsRoad_" + std::to_string(wide));
    if (wide >= 1200) {
        EXPECT_EQ(static_cast<size_t>(kGroups), atWide);
    }

    // Back to 800: the row as the first show drew it.
    main = SizeMainWindow(window, 800, 600);
    CheckRow(main, "GroupButtonsRoad_800AfterResize");
    const wxImage again800 = xdrive::GrabScreen(wxRect(main.x, main.y + 20, main.width, 60));
    ASSERT_TRUE(first800.IsOk() && again800.IsOk());
    int differing = 0;
    for (int y = 0; y < first800.GetHeight(); ++y)
        for (int x = 0; x < first800.GetWidth(); ++x)
            if (first800.GetRed(x, y) != again800.GetRed(x, y) || first800.GetGreen(x, y) != again800.GetGreen(x, y) ||
                first800.GetBlue(x, y) != again800.GetBlue(x, y))
                ++differing;
    EXPECT_EQ(0, differing) << "toolbar pixels differ after the resize";

    // A restart at the wide size keeps every button.
    main = SizeMainWindow(window, wide, std::min(1000, screen.y));
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ASSERT_TRUE(run.StartTerminal());
    unsigned long second = LogInToMainWindow(run);
    ASSERT_NE(0u, second) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).width == wide; }, 60s))
        << xdrive::FindWindowRect(kMainTitle).width;
    main = xdrive::FindWindowRect(kMainTitle);
    xdrive::MoveTo(wxPoint(screen.x - 1, screen.y - 1));
    WaitForButtons(main);
    const size_t restarted = CheckRow(main, "GroupButtonsRoad_RestartWide");
    EXPECT_EQ(atWide, restarted);
}

// A group file of 10 000 groups: the main window comes with the first buttons that fit and the
// menu button for the rest, in seconds (before: one toolkit walk of every button per button).
TEST(GroupButtonsRoad, TenThousandGroupsComeUpWithTheirButtons) {
    constexpr int kMany = 10000;
    ProgramRun run;
    std::string file = "<InstrumentGroup id=\"1\">";
    for (int i = 1; i <= kMany; ++i)
        file += "<Group name=\"G" + std::to_string(i) + "\" id=\"" + std::to_string(i) +
                "\" Visibility=\"1\"><Instrument id=\"rb2510\"/></Group>";
    file += "</InstrumentGroup>";
    std::ofstream(run.Dir() + "/InstrumentGroup.xml", std::ios::binary | std::ios::trunc) << file;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.StartTerminal());
    const wxRect login = xdrive::WaitForWindow(kLoginTitle, 240s);
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    const auto loginShown = std::chrono::steady_clock::now();
    LogIn(login, "qm888888");
    unsigned long window = ConfirmToMainWindow(280s);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const auto mainShown = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds(run.TerminalPid());
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::MoveTo(wxPoint(0, 0));
    GroupButtons b;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            b = FindGroupButtons(main);
            return !b.buttons.empty() && b.more >= 0 && b.redButtons == 1;
        },
        240s))
        << "awaited the first group buttons and the menu button";
    const auto buttonsShown = std::chrono::steady_clock::now();
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    std::printf("%d groups: login dialog %.1f s after the start, main window %.1f s after the login (%.1f s of "
                "processor time since the start), buttons %.1f s after the login\n",
                kMany, seconds(start, loginShown), seconds(loginShown, mainShown), cpu,
                seconds(loginShown, buttonsShown));
    xdrive::Screenshot(wxRect(main.x, main.y, main.width, 80), "GroupButtonsRoad_TenThousand");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(240s)) << run.Stderr();
    // Every group is saved back.
    EXPECT_NE(std::string::npos, run.Read("InstrumentGroup.xml").find("name=\"G10000\""));
}
