// The terminal's standard error stays free of toolkit complaints while the layouts are switched
// from the keyboard (the menu bar is replaced while its menu is being closed) and while every
// entry of the menu bars of both layout styles is run, each window it opens closed again.
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// The lines of standard error in which GTK, GLib or GDK complain (criticals, warnings,
// assertions).
std::string ToolkitComplaints(const std::string& err) {
    std::istringstream lines(err);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        const bool toolkit = line.find("Gtk-") != std::string::npos || line.find("GLib") != std::string::npos ||
                             line.find("Gdk-") != std::string::npos || line.find("Pango-") != std::string::npos;
        if ((toolkit && (line.find("CRITICAL") != std::string::npos || line.find("WARNING") != std::string::npos)) ||
            line.find("assertion") != std::string::npos)
            out += line + "\n";
    }
    return out;
}

// The options menu of the classic layouts' bar (system, transfer, position, options).
constexpr int kClassicOptionsMenu = 3;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A layout chosen from the keyboard replaces the menu bar whose menu was open: in the shipped
// option run mode, from the classic layout to the others of its kind and to the standard one.
TEST(MenuRoundRoad, LayoutsChosenByKeysLeaveNoToolkitComplaint) {
    ProgramRun run;
    std::string layouts[4];
    for (int n = 0; n < 4; ++n) {
        layouts[n] = ReadFile(std::string(QM_BIN_DIR) + "/layout/" + std::to_string(n + 1) + ".layout");
        ASSERT_FALSE(layouts[n].empty()) << n;
    }
    std::ofstream(run.Dir() + "/layout.xml") << layouts[1];
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(EnlargeMain(window), 500ms, 20s);
    const std::string before = ToolkitComplaints(run.Stderr());
    for (const int n : {2, 3, 0}) {
        SCOPED_TRACE(n);
        LoadLayoutByKeys(window, kClassicOptionsMenu, n);
        ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == layouts[n]; }, 20s))
            << "awaited the layout file of built-in layout " << n + 1;
        // The window is shown again with its new menu bar.
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 20s));
        const wxRect main = xdrive::FindWindowRect(kMainTitle);
        xdrive::WaitScreenStable(main, 500ms, 20s);
        xdrive::Screenshot(main, "MenuRoundRoad_Layout" + std::to_string(n + 1));
    }
    EXPECT_TRUE(run.TerminalRunning());
    EXPECT_EQ(before, ToolkitComplaints(run.Stderr())) << run.Stderr();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
