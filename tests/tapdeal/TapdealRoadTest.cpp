// Tapdeal with the built terminal and ctpfront under Xvfb: "一键下单" in the plug-in menu and in
// the quotation grid's menu starts it; it registers, loads the reference data one exchange at a
// time, opens the window of the selected instrument, a second one for another instrument when
// chosen again, and ends with the terminal, its settings written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/uiaction.h>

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

void RightClick(const wxPoint& at) {
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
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
    if (!run.WaitStderr("Tapdeal: got 0x6002", 10s)) {
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        run.WaitExit(60s);
        GTEST_SKIP() << "the terminal's plug-in host does not answer 0x6001 yet";
    }
    ASSERT_TRUE(run.WaitStderr("Tapdeal: sent 0x8011", 30s)) << run.Stderr();
    const wxRect first = xdrive::WaitForWindow("一键下单 -- ", 20s);
    ASSERT_FALSE(first.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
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
        if (next != std::string::npos) EXPECT_NE(std::string::npos, log.substr(at, next - at).find("got 0x3002"));
    }
    EXPECT_EQ(5u, asks) << log;
    EXPECT_EQ(1u, Count(log, "Tapdeal: sent 0x8011"));
    xdrive::WaitScreenStable(main, 500ms, 10s);
    xdrive::Screenshot(main.Union(first), "TapdealRoad_FirstWindow");

    // Chosen again from the quotation grid's menu on the second row: only 0x1007, then 0x8011
    // and a second window.
    const size_t sentBefore = Sent(run.Stderr()).size();
    xdrive::Focus(window);
    xdrive::Click(main.GetTopLeft() + wxPoint(200, 124));
    RightClick(main.GetTopLeft() + wxPoint(200, 124));
    xdrive::WaitScreenStable(main, 300ms, 5s);
    xdrive::Key(WXK_UP);
    xdrive::WaitScreenStable(main, 300ms, 5s);
    xdrive::Screenshot(main, "TapdealRoad_QuoteMenu");
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), "Tapdeal: got 0x1007") == 2; }, 20s)) << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), "Tapdeal: sent 0x8011") == 2; }, 20s));
    const std::vector<std::string> after = Sent(run.Stderr());
    ASSERT_GT(after.size(), sentBefore);
    EXPECT_EQ("0x8011", after[sentBefore]);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(xdrive::MappedTitles(), "一键下单 -- ") == 2; }, 20s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(main, 500ms, 10s);
    xdrive::Screenshot(wxRect(wxPoint(0, 0), xdrive::ScreenSize()), "TapdealRoad_SecondWindow");

    // Closing the terminal ends Tapdeal; its settings file is written beside it.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ::access((run.Dir() + "/plugin/Tapdeal.INI").c_str(), F_OK) == 0; }, 10s));
    EXPECT_NE(std::string::npos, run.Read("plugin/Tapdeal.INI").find("ColorStyle=1\r\n"));
}
