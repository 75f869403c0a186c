// Tapdeal with the built terminal and ctpfront under Xvfb: "一键下单" in the plug-in menu starts
// it; it registers, loads the reference data one exchange at a time, opens the window of the
// instrument selected in the quotes with its account, positions and ladder, and ends with the
// terminal, its settings written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>


#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void Copy(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << Slurp(from);
    ::chmod(to.c_str(), 0755);
}

// Tapdeal in the run's "plugin" folder, listed in "system.plugin" as the build ships it.
void ShipTapdeal(ProgramRun& run) {
    ::mkdir((run.Dir() + "/plugin").c_str(), 0700);
    Copy(std::string(QM_BIN_DIR) + "/plugin/Tapdeal", run.Dir() + "/plugin/Tapdeal");
    Copy(std::string(QM_BIN_DIR) + "/plugin/Tapdeal.xml", run.Dir() + "/plugin/Tapdeal.xml");
    Copy(std::string(QM_BIN_DIR) + "/system.plugin", run.Dir() + "/system.plugin");
}

// Opens the plug-in menu (two to the left of the first menu) and chooses its entry at index.
void ChoosePluginEntry(unsigned long window, const wxRect& main, int index) {
    xdrive::Focus(window);
    xdrive::Click(main.GetTopLeft() + wxPoint(20, 12));
    xdrive::WaitScreenStable(wxRect(main.x, main.y, 400, 200), 300ms, 5s);
    xdrive::Key(WXK_LEFT);
    xdrive::Key(WXK_LEFT);
    xdrive::WaitScreenStable(wxRect(main.x, main.y, main.width, 200), 300ms, 5s);
    for (int i = 0; i <= index; ++i) xdrive::Key(WXK_DOWN);
    xdrive::WaitScreenStable(wxRect(main.x, main.y, main.width, 200), 300ms, 5s);
    xdrive::Screenshot(main, "TapdealRoad_PluginMenu");
    xdrive::Key(WXK_RETURN);
}

// The lines of the trace that report sent commands, in order.
std::vector<std::string> Sent(const std::string& log) {
    std::vector<std::string> out;
    for (size_t at = log.find("Tapdeal: sent "); at != std::string::npos; at = log.find("Tapdeal: sent ", at + 1))
        out.push_back(log.substr(at + 14, 6));
    return out;
}

} // namespace

TEST(TapdealRoad, StartsFromTheTerminalAndOpensTheSelectedInstrument) {
    ProgramRun run;
    ShipTapdeal(run);
    run.AddTerminalEnv("TAPDEAL_TRACE=1");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 500ms, 10s);

    // The first quote row selected: the terminal's current instrument.
    xdrive::Click(main.GetTopLeft() + wxPoint(200, 100));
    xdrive::WaitScreenStable(main, 300ms, 5s);
    ChoosePluginEntry(window, main, 1);
    ASSERT_TRUE(run.WaitStderr("Tapdeal: got 0x1005 status 0", 20s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("Tapdeal: sent 0x3018", 20s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("Tapdeal: got 0x6002", 10s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("Tapdeal: sent 0x8011", 30s)) << run.Stderr();
    wxRect first = xdrive::WaitForWindow("一键下单 -- rb2510", 20s);
    ASSERT_FALSE(first.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    // Out of the way of the quotes (Xvfb has no window manager to place it).
    unsigned long firstWindow = 0;
    xdrive::FindWindowRect("一键下单 -- rb2510", &firstWindow);
    const wxSize screen = xdrive::ScreenSize();
    first = wxRect(screen.x - first.width, 0, first.width, std::min(first.height, screen.y));
    xdrive::MoveResize(firstWindow, first);
    const std::string log = run.Stderr();
    const std::vector<std::string> sent = Sent(log);
    ASSERT_GE(sent.size(), 5u) << log;
    EXPECT_EQ("0x3005", sent[0]);
    EXPECT_EQ("0x6001", sent[1]);
    EXPECT_EQ("0x3018", sent[2]);
    // One 0x3001 per exchange, each after the reply to the one before.
    size_t asks = 0;
    for (size_t at = log.find("Tapdeal: sent 0x3001"); at != std::string::npos;
         at = log.find("Tapdeal: sent 0x3001", at + 1)) {
        ++asks;
        const size_t next = log.find("Tapdeal: sent 0x3001", at + 1);
        if (next != std::string::npos) {
            EXPECT_NE(std::string::npos, log.substr(at, next - at).find("got 0x3002"));
        }
    }
    // As many as the exchange reply named (32 bytes each).
    const size_t reply = log.find("Tapdeal: got 0x6002 status 0 id 2, ");
    ASSERT_NE(std::string::npos, reply);
    EXPECT_EQ(static_cast<size_t>(std::atoi(log.c_str() + reply + 35) / 32), asks) << log;
    EXPECT_EQ(1u, Count(log, "Tapdeal: sent 0x8011"));
    xdrive::WaitScreenStable(main, 500ms, 10s);
    xdrive::Screenshot(main.Union(first), "TapdealRoad_FirstWindow");

    // Closing the terminal ends Tapdeal; its settings file is written beside it.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ::access((run.Dir() + "/plugin/Tapdeal.INI").c_str(), F_OK) == 0; }, 10s));
    // Every new window turned the process dark; no window was closed by hand, so no size.
    EXPECT_EQ("[TapdealDlg]\r\nColorStyle=2\r\nDlgWidth=0\r\nDlgHeight=0\r\n", run.Read("plugin/Tapdeal.INI"));
}
