// The terminal's standard error stays free of toolkit complaints while the layouts are switched
// from the keyboard (the menu bar is replaced while its menu is being closed) and while every
// entry of the menu bars of both layout styles is run, each window it opens closed again.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/ToolkitComplaints.h"

using namespace std::chrono_literals;

namespace {

// The options menu of the classic layouts' bar (system, transfer, position, options).
constexpr int kClassicOptionsMenu = 3;



// The titles of the mapped top-level windows.
std::set<std::string> Titles() {
    std::set<std::string> out;
    const std::string all = xdrive::MappedTitles();
    for (size_t at = all.find('['); at != std::string::npos; at = all.find("] [", at)) {
        const size_t start = all[at] == '[' ? at + 1 : at + 3;
        const size_t end = all.find("] ", start);
        if (end == std::string::npos) break;
        out.insert(all.substr(start, end - start));
        at = end;
    }
    return out;
}

// Waits until the set of mapped windows stays the same for a second (what a command opens has
// come); the set.
std::set<std::string> SettledTitles() {
    std::set<std::string> last = Titles();
    auto since = std::chrono::steady_clock::now();
    xdrive::WaitUntil(
        [&] {
            const std::set<std::string> now = Titles();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > 1s;
        },
        20s);
    return last;
}

// Closes the menus still open (an entry that opens a submenu) with Esc.
void CloseMenus() {
    for (int i = 0; i < 4 && !xdrive::MenuRects().empty(); ++i) {
        xdrive::Key(WXK_ESCAPE);
        xdrive::WaitUntil([] { return xdrive::MenuRects().empty(); }, 1s);
    }
}

// Opens menu m of the main window's bar from the keyboard; the menu's rectangle (empty when none
// came). Each Right waits for the menu it opens: on a slow terminal the menu left is still mapped
// a moment after the key.
wxRect OpenMenu(unsigned long window, int m) {
    CloseMenus();
    wxRect rect = OpenMenuBar(window);
    for (int i = 0; i < m && !rect.IsEmpty(); ++i) rect = xdrive::KeyToOtherMenu(WXK_RIGHT, rect, 5s);
    return rect;
}

// The number of menus of the bar: Right walks past the last one back to the first.
int MenuCount(unsigned long window) {
    const wxRect first = OpenMenu(window, 0);
    int n = 1;
    for (; n < 16; ++n)
        if (OpenMenu(window, n).x == first.x) break;
    CloseMenus();
    return n;
}

// The number of entries of menu m: Down walks past the last one back to the first, whose
// highlight then shows again.
int EntryCount(unsigned long window, int m) {
    const wxRect menu = OpenMenu(window, m);
    if (menu.IsEmpty()) return 0;
    // Each Down's new highlight is awaited before the next key (a slow terminal is otherwise
    // read before it drew); a menu of one entry shows no change, and its wait runs out.
    const auto down = [&](const wxImage& before) {
        xdrive::Key(WXK_DOWN);
        xdrive::WaitScreenChange(menu, before, 1s);
        xdrive::WaitScreenStable(menu, 200ms, 3s);
        return xdrive::GrabScreen(menu);
    };
    const wxImage first = down(xdrive::GrabScreen(menu));
    wxImage last = first;
    int n = 1;
    for (; n < 40; ++n) {
        last = down(last);
        if (xdrive::DifferingBytes(first, last) == 0) break;
    }
    CloseMenus();
    return n;
}

const std::string kLockTitle = "\xE7\xBB\x88\xE7\xAB\xAF\xE5\xB7\xB2\xE9\x94\x81\xE5\xAE\x9A  -  880001";  // 终端已锁定  -  880001

// Closes every window that is not one of keep: the lock with the password, the others with
// Esc or, failing that, as a window manager asks; the titles that stayed.
std::string CloseNewWindows(const std::set<std::string>& keep) {
    std::string stayed;
    CloseMenus();
    for (const std::string& title : SettledTitles()) {
        if (keep.count(title)) continue;
        unsigned long w = 0;
        const wxRect rect = xdrive::FindWindowRect(title, &w);
        if (rect.IsEmpty()) continue;
        xdrive::Focus(w);
        if (title == kLockTitle) {
            xdrive::Click(rect.GetTopLeft() + wxPoint(150, 45));
            xdrive::Type("qm888888");
            xdrive::Key(WXK_RETURN);
        } else {
            xdrive::Key(WXK_ESCAPE);
        }
        auto gone = [&] { return xdrive::FindWindowRect(title).IsEmpty(); };
        if (!xdrive::WaitUntil(gone, 5s)) {
            xdrive::SendCloseRequest(w);
            if (!xdrive::WaitUntil(gone, 10s)) stayed += "[" + title + "] ";
        }
    }
    return stayed;
}

// Runs entry e of menu m (of entries) from the keyboard. Entries in the lower half are reached
// with Up from the end: Down would pass over the layouts' submenu, which the toolkit opens
// under the keys after a moment.
void RunEntry(unsigned long window, int m, int e, int entries) {
    OpenMenuBar(window);
    for (int i = 0; i < m; ++i) xdrive::Key(WXK_RIGHT);
    const bool fromEnd = e >= entries / 2 && e > 0;
    for (int i = 0; i < (fromEnd ? entries - e : e + 1); ++i) xdrive::Key(fromEnd ? WXK_UP : WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

// Runs every entry of the menus [fromMenu, toMenu) of the main window's bar but those of skip
// ("menu:entry"), closing what each opens; what did not close. shape gets the entry count of each
// menu of the range (the keys pass over disabled entries), -1 for the others, complained the
// entries after which standard error got a toolkit complaint.
std::string RunEveryEntry(ProgramRun& run, unsigned long window, const std::set<std::string>& skip,
                          std::vector<int>& shape, std::string& complained, int fromMenu, int toMenu) {
    const std::set<std::string> keep = SettledTitles();
    std::string stayed;
    const int menus = MenuCount(window);
    for (int m = 0; m < menus; ++m) shape.push_back(m >= fromMenu && m < toMenu ? EntryCount(window, m) : -1);
    for (int m = fromMenu; m < std::min(menus, toMenu); ++m) {
        const int entries = shape[m];
        for (int e = 0; e < entries; ++e) {
            const std::string at = std::to_string(m) + ":" + std::to_string(e);
            if (skip.count(at) || !run.TerminalRunning()) continue;
            const size_t complaints = qmtest::ToolkitComplaints(run.Stderr()).size();
            const std::string layout = run.Read("layout.xml");
            RunEntry(window, m, e, entries);
            const std::string left = CloseNewWindows(keep);
            if (!left.empty()) stayed += at + " " + left;
            // Another layout would bring another menu bar: the walk would go astray.
            if (run.Read("layout.xml") != layout) stayed += at + " loaded a layout ";
            if (qmtest::ToolkitComplaints(run.Stderr()).size() != complaints) complained += at + " ";
        }
    }
    return stayed;
}
// A layout chosen from the keyboard replaces the menu bar whose menu was open: in the shipped
// option run mode, from the classic layout to the others of its kind and to the standard one.
// The main window keeps its size throughout.
TEST(MenuRoundRoad, LayoutsChosenByKeysLeaveNoToolkitComplaint) {
    ProgramRun run;
    std::string layouts[4];
    for (int n = 0; n < 4; ++n) {
        layouts[n] = Slurp(std::string(QM_BIN_DIR) + "/layout/" + std::to_string(n + 1) + ".layout");
        ASSERT_FALSE(layouts[n].empty()) << n;
    }
    std::ofstream(run.Dir() + "/layout.xml") << layouts[1];
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(AboveStatusBar(EnlargeMain(window)), 500ms, 20s);
    const std::string before = qmtest::ToolkitComplaints(run.Stderr());
    for (const int n : {2, 3, 0}) {
        SCOPED_TRACE(n);
        LoadLayoutByKeys(window, kClassicOptionsMenu, n);
        ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == layouts[n]; }, 20s))
            << "awaited the layout file of built-in layout " << n + 1;
        // The window is shown again with its new menu bar.
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 20s));
        const wxRect main = xdrive::FindWindowRect(kMainTitle);
        // A layout file stores no window size: the window keeps the one it had.
        EXPECT_EQ(wxSize(1100, 860), main.GetSize());
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
        xdrive::Screenshot(main, "MenuRoundRoad_Layout" + std::to_string(n + 1));
    }
    EXPECT_TRUE(run.TerminalRunning());
    EXPECT_EQ(before, qmtest::ToolkitComplaints(run.Stderr())) << run.Stderr();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

struct RoundLayout {
    const char* name;
    const char* file;                 // the built-in layout put in place before the start
    std::vector<int> shape;           // entries of each menu of its bar that the keys reach (not
                                      // the disabled ones)
    std::set<std::string> skip;       // "menu:entry"
    int fromMenu = 0, toMenu = 99;    // the menus whose entries are run
};

// Runs every entry of the layout's menu bar but the skipped ones and closes what each opens: the
// terminal stays, and its standard error holds no toolkit complaint.
void RunRound(const RoundLayout& l) {
    ProgramRun run;
    std::ofstream(run.Dir() + "/layout.xml") << Slurp(std::string(QM_BIN_DIR) + "/layout/" + l.file);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::MoveTo(wxPoint(1279, 1023));  // no pointer over a menu
    std::vector<int> shape;
    std::string complained;
    const std::string stayed = RunEveryEntry(run, window, l.skip, shape, complained, l.fromMenu, l.toMenu);
    std::vector<int> expected = l.shape;
    for (int m = 0; m < int(expected.size()); ++m)
        if (m < l.fromMenu || m >= l.toMenu) expected[m] = -1;
    EXPECT_EQ(expected, shape) << "the menu bar walked is not the layout's";
    EXPECT_EQ("", stayed) << "windows that did not close";
    ASSERT_TRUE(run.TerminalRunning()) << run.Stderr();
    xdrive::Screenshot(xdrive::FindWindowRect(kMainTitle), std::string("MenuRoundRoad_") + l.name);
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr())) << "after the entries (menu:entry) " << complained;
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

} // namespace

// The shipped layout's bar: system, account services, order, query, transfer, position, option
// orders, options, plug-ins, help. Left out: re-login and exit, which end the terminal. The
// first four menus in one run, the others in another.
const RoundLayout kShippedLayout = {"shipped", "1.layout", {3, 5, 6, 2, 1, 1, 3, 4, 1, 2}, {"0:1", "0:2"}};

TEST(MenuRoundRoad, EveryEntryOfTheShippedLayoutsFirstMenusLeavesNoToolkitComplaint) {
    RoundLayout l = kShippedLayout;
    l.name = "shipped_first";
    l.toMenu = 4;
    RunRound(l);
}

TEST(MenuRoundRoad, EveryEntryOfTheShippedLayoutsLastMenusLeavesNoToolkitComplaint) {
    RoundLayout l = kShippedLayout;
    l.name = "shipped_last";
    l.fromMenu = 4;
    RunRound(l);
}

// The classic layout's bar: system, transfer, position, options, plug-ins, help. Left out: exit,
// and the default layout, which puts up the shipped layout's bar.
TEST(MenuRoundRoad, EveryEntryOfTheClassicLayoutLeavesNoToolkitComplaint) {
    RunRound({"classic", "2.layout", {6, 1, 1, 4, 1, 2}, {"0:5", "3:3"}});
}

// The classic bar's 载入版面 submenu (the built-in layouts, then the saved ones) opened every way
// the keys and the pointer open it: Right (Left goes back, Right again), Return, the toolkit's own
// opening under the selected entry (Down then walks on), the pointer over the entry and into the
// submenu; with the built-in layouts alone, then with a saved one. Then 默认版面 puts up the
// shipped bar. Standard error holds no toolkit complaint throughout.
TEST(MenuRoundRoad, ClassicLayoutsSubmenuOpenedEveryWayLeavesNoToolkitComplaint) {
    ProgramRun run;
    std::ofstream(run.Dir() + "/layout.xml") << Slurp(std::string(QM_BIN_DIR) + "/layout/2.layout");
    const std::string shipped = Slurp(std::string(QM_BIN_DIR) + "/layout/1.layout");
    ASSERT_FALSE(shipped.empty());
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::MoveTo(wxPoint(1279, 1023));  // no pointer over a menu

    std::string complained;  // the ways after which standard error got a toolkit complaint
    size_t complaints = qmtest::ToolkitComplaints(run.Stderr()).size();
    auto check = [&](const std::string& way) {
        const size_t now = qmtest::ToolkitComplaints(run.Stderr()).size();
        if (now != complaints) complained += "[" + way + "] ";
        complaints = now;
    };
    auto menus = [](size_t n) { return xdrive::WaitUntil([n] { return xdrive::MenuRects().size() == n; }, 10s); };
    // The options menu opened, 载入版面 (below 保存版面) selected; the menu's rectangle.
    auto selectLayouts = [&] {
        const wxRect menu = OpenMenu(window, kClassicOptionsMenu);
        xdrive::Key(WXK_DOWN);
        xdrive::Key(WXK_DOWN);
        return menu;
    };
    std::vector<int> heights;  // of the submenu, without and with the saved layout
    for (const std::string state : {"built-in", "saved"}) {
        SCOPED_TRACE(state);
        if (state == "saved") {
            RunEntry(window, kClassicOptionsMenu, 0, 4);
            ASSERT_TRUE(NameLayout(run, "evening")) << run.Stderr();
            ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kAskLayoutNameTitle).IsEmpty(); }, 20s));
            check(state + " saved");
        }
        selectLayouts();
        xdrive::Key(WXK_RIGHT);
        ASSERT_TRUE(menus(2)) << "Right " << qmtest::ToolkitComplaints(run.Stderr());
        xdrive::WaitScreenStable(xdrive::MenuRects().back(), 300ms, 5s);
        heights.push_back(xdrive::MenuRects().back().height);
        xdrive::Screenshot(xdrive::MenuRects().back(), "MenuRoundRoad_ClassicLayouts_" + state);
        check(state + " Right");
        // Left takes the selection back to the entry (the toolkit keeps the submenu shown).
        xdrive::Key(WXK_LEFT);
        xdrive::WaitScreenStable(xdrive::MenuRects().back(), 300ms, 5s);
        check(state + " Left");
        xdrive::Key(WXK_RIGHT);
        EXPECT_TRUE(menus(2)) << "Right again";
        check(state + " Right again");

        selectLayouts();
        xdrive::Key(WXK_RETURN);
        EXPECT_TRUE(menus(2)) << "Return";
        check(state + " Return");

        // Left alone, the selected entry opens its submenu; Down walks on and closes it.
        selectLayouts();
        EXPECT_TRUE(menus(2)) << "opened by the toolkit";
        xdrive::Key(WXK_DOWN);
        EXPECT_TRUE(menus(1)) << "Down past it";
        check(state + " toolkit's opening");

        // The pointer over the entry (the second row), then into the submenu.
        const wxRect menu = selectLayouts();
        ASSERT_FALSE(menu.IsEmpty());
        xdrive::MoveTo(wxPoint(menu.x + menu.width / 2, menu.y + 35));
        EXPECT_TRUE(menus(2)) << "pointer";
        const std::vector<wxRect> open = xdrive::MenuRects();
        if (open.size() == 2) {
            xdrive::MoveTo(open.back().GetTopLeft() + wxPoint(20, 10));
            xdrive::WaitScreenStable(open.back(), 300ms, 5s);
        }
        check(state + " pointer");
        CloseMenus();
        xdrive::MoveTo(wxPoint(1279, 1023));
        check(state + " closed");
    }
    ASSERT_EQ(2u, heights.size());
    EXPECT_LT(heights[0], heights[1]) << "the saved layout listed";

    // A layout chosen in the submenu, and the submenu opened again by keys before it came.
    const std::string brief = Slurp(std::string(QM_BIN_DIR) + "/layout/3.layout");
    LoadLayoutByKeys(window, kClassicOptionsMenu, 2);
    OpenMenuBar(window);
    for (int i = 0; i < kClassicOptionsMenu; ++i) xdrive::Key(WXK_RIGHT);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RIGHT);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == brief; }, 60s));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 20s));
    xdrive::WaitScreenStable(AboveStatusBar(xdrive::FindWindowRect(kMainTitle)), 500ms, 20s);
    CloseMenus();
    check("layout chosen, submenu opened again");

    // 默认版面, answered Yes: the shipped layout and its bar.
    RunEntry(window, kClassicOptionsMenu, 3, 4);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == shipped; }, 60s));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 20s));
    xdrive::WaitScreenStable(AboveStatusBar(xdrive::FindWindowRect(kMainTitle)), 500ms, 20s);
    EXPECT_EQ(int(kShippedLayout.shape.size()), MenuCount(window));
    check("default layout");

    ASSERT_TRUE(run.TerminalRunning()) << run.Stderr();
    EXPECT_EQ("", complained) << qmtest::ToolkitComplaints(run.Stderr());
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
