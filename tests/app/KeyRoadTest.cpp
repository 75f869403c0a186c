// Keys in the main window of the built program: the quote-grid keys that once ended the process,
// then every page of the default layout and the floating order entry with arrows, letters,
// digits, function keys, Enter, Escape, Tab and Control combinations, and in each page a burst
// of keys with every modifier at 30 a second.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/WaitBound.h"

using namespace std::chrono_literals;

namespace {

struct KeyPress {
    int code;
    int modifiers;
};

const int kModifiers[] = {wxMOD_NONE,
                          wxMOD_SHIFT,
                          wxMOD_CONTROL,
                          wxMOD_ALT,
                          wxMOD_SHIFT | wxMOD_CONTROL,
                          wxMOD_SHIFT | wxMOD_ALT,
                          wxMOD_CONTROL | wxMOD_ALT,
                          wxMOD_SHIFT | wxMOD_CONTROL | wxMOD_ALT};

// Arrows, letters, digits, F1 to F12, Enter, Escape, Tab and Control combinations. F10 opens the
// toolkit's menu bar while no command holds it: Escape closes it again before the next key.
std::vector<KeyPress> PageKeys() {
    std::vector<KeyPress> keys;
    for (int k : {WXK_DOWN, WXK_UP, WXK_LEFT, WXK_RIGHT}) keys.push_back({k, wxMOD_NONE});
    for (char c : std::string("a1qz09")) keys.push_back({c, wxMOD_NONE});
    for (int f = WXK_F1; f <= WXK_F12; ++f) {
        keys.push_back({f, wxMOD_NONE});
        if (f == WXK_F10) keys.push_back({WXK_ESCAPE, wxMOD_NONE});
    }
    for (int k : {WXK_RETURN, WXK_ESCAPE, WXK_TAB}) keys.push_back({k, wxMOD_NONE});
    for (int k : {int('A'), int('C'), int('1'), int(WXK_DOWN), int(WXK_F3), int(WXK_RETURN)})
        keys.push_back({k, wxMOD_CONTROL});
    return keys;
}

// The burst's keys, each with every modifier in turn. Without the menu-bar key (F10 and
// Shift+F10 open menus that later keys would walk through into dialogs).
std::vector<KeyPress> BurstKeys() {
    const std::vector<int> codes = {WXK_DOWN, WXK_UP, WXK_LEFT, WXK_RIGHT, 'a', 'k', '1', '7', WXK_F1, WXK_F3,
                                    WXK_F5,   WXK_F8, WXK_F12,  WXK_RETURN, WXK_ESCAPE, WXK_TAB, WXK_F10};
    std::vector<KeyPress> keys;
    for (int mods : kModifiers)
        for (int code : codes) {
            const bool menuKey = code == WXK_F10 && (mods == wxMOD_NONE || mods == wxMOD_SHIFT);
            if (!menuKey) keys.push_back({code, mods});
        }
    return keys;
}

void Press(const KeyPress& k) { xdrive::KeyWith(k.code, k.modifiers); }

// Keys at 30 a second for the given time.
void Burst(std::chrono::seconds length) {
    const std::vector<KeyPress> keys = BurstKeys();
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0;; ++i) {
        const auto due = start + i * std::chrono::milliseconds(1000) / 30;
        if (due - start >= length || std::chrono::steady_clock::now() - start >= length) break;
        std::this_thread::sleep_until(due);  // pacing of the input, not a wait for the program
        Press(keys[i % keys.size()]);
    }
}

// The tab line of the layout's notebooks found on the screen: the first row below the quotes
// drawn in the notebooks' border colour from the main window's left edge on, the notebooks'
// borders (already in that colour a few rows down) and the tabs between the tab edges (in that
// colour only where the tabs are).
struct TabStrip {
    int top = -1;
    std::vector<std::pair<int, int>> notebooks;  // screen columns of each notebook's borders
    std::vector<std::pair<int, int>> tabs;       // screen columns of each tab's edges
};

unsigned long Pixel(const wxImage& img, int x, int y) {
    return (static_cast<unsigned long>(img.GetRed(x, y)) << 16) | (img.GetGreen(x, y) << 8) | img.GetBlue(x, y);
}

bool IsBorderGrey(const wxImage& img, int x, int y) {
    const int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
    return std::abs(r - g) <= 3 && std::abs(g - b) <= 3 && r >= 120 && r <= 200;
}

TabStrip FindTabStrip(const wxRect& main) {
    TabStrip strip;
    const wxImage img = xdrive::GrabScreen(main);
    if (!img.IsOk()) return strip;
    const int w = img.GetWidth();
    for (int y = 80; y + 10 < img.GetHeight() && strip.top < 0; ++y) {
        bool line = IsBorderGrey(img, 0, y) && IsBorderGrey(img, 0, y + 5);
        for (int x = 1; line && x < w / 3; ++x)
            line = Pixel(img, x, y) == Pixel(img, 0, y);
        if (line) strip.top = y;
    }
    if (strip.top < 0) return strip;
    const auto border = Pixel(img, 0, strip.top);
    std::vector<int> frames, edges;
    for (int x = 0; x < w; ++x) {
        if (Pixel(img, x, strip.top + 3) == border) frames.push_back(x);
        else if (Pixel(img, x, strip.top + 8) == border) edges.push_back(x);
    }
    for (size_t i = 0; i + 1 < frames.size(); i += 2) strip.notebooks.push_back({main.x + frames[i], main.x + frames[i + 1]});
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        // Two edges of one notebook bound a tab.
        bool sameNotebook = false;
        for (const auto& nb : strip.notebooks)
            sameNotebook = sameNotebook ||
                           (main.x + edges[i] > nb.first && main.x + edges[i + 1] < nb.second);
        if (sameNotebook) strip.tabs.push_back({main.x + edges[i], main.x + edges[i + 1]});
    }
    strip.top += main.y;
    return strip;
}

// Closes every window but the main window and the one kept that a key opened (dialogs, menus)
// and names them. Boxes queued behind each other come one after the other, often under the
// same title: each round waits for a window it asked to go, by its id.
std::string CloseStrayWindows(const std::string& kept = "") {
    std::string stray;
    std::vector<unsigned long> named;
    const auto deadline = std::chrono::steady_clock::now() + qmtest::Loaded(60s);
    for (;;) {
        std::vector<unsigned long> asked;
        std::string standing;
        for (const xdrive::MappedWindow& w : xdrive::MappedWindows()) {
            if (w.title == kMainTitle || w.title == kept || w.title.empty()) continue;
            xdrive::SendCloseRequest(w.id);
            if (std::find(named.begin(), named.end(), w.id) == named.end()) {
                stray += "[" + w.title + "] ";
                named.push_back(w.id);
            }
            standing += "[" + w.title + "] ";
            asked.push_back(w.id);
        }
        if (asked.empty()) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "windows a key opened still stand after a minute of close requests: " << standing;
            break;
        }
        // Until one of the windows asked is gone (one that stays is asked again).
        xdrive::WaitUntil(
            [&] {
                const std::vector<xdrive::MappedWindow> now = xdrive::MappedWindows();
                for (unsigned long id : asked)
                    if (std::none_of(now.begin(), now.end(), [&](const xdrive::MappedWindow& w) { return w.id == id; }))
                        return true;
                return false;
            },
            10s);
    }
    return stray;
}

// Waits until the program has handled every key sent so far: a close request queued behind them
// is answered with the close question (answered No).
bool KeysHandled(ProgramRun& run, unsigned long window) {
    const size_t before = Count(run.Stderr(), "MODALBOX\t");
    if (!xdrive::SendCloseRequest(window)) return false;
    return xdrive::WaitUntil([&] { return Count(run.Stderr(), "MODALBOX\t") > before || !run.TerminalRunning(); },
                             30s) &&
           run.TerminalRunning();
}

// The same once the keys still queued have opened what they open: the main window drops a close
// request while a dialog is open, so what they opened is closed and the request sent again.
// opened: the windows closed meanwhile, added.
bool KeysHandledAfterStrays(ProgramRun& run, unsigned long window, const std::string& kept, std::string& opened) {
    bool handled = false;
    for (int attempt = 0; attempt < 6 && !handled && run.TerminalRunning(); ++attempt) {
        opened += CloseStrayWindows(kept);
        handled = KeysHandled(run, window);
    }
    opened += CloseStrayWindows(kept);
    return handled;
}

// Answers No to as many boxes as the test can raise.
std::string ManyNoes() {
    std::string answers = "no";
    for (int i = 0; i < 200; ++i) answers += ",no";
    return answers;
}

struct Page {
    std::string name;
    wxPoint tab;   // where its tab is clicked (none for the quotation window)
    wxPoint body;  // where the page is clicked to take the focus
};

// Drives one page: its tab, a click into it, every key of the set, then the burst.
void DrivePage(ProgramRun& run, unsigned long window, const Page& page, std::chrono::seconds burst,
               const std::string& kept = "") {
    SCOPED_TRACE(page.name);
    xdrive::Focus(window);
    if (page.tab != wxPoint()) xdrive::Click(page.tab);
    xdrive::Click(page.body);
    for (const KeyPress& k : PageKeys()) Press(k);
    std::string stray;
    ASSERT_TRUE(KeysHandledAfterStrays(run, window, kept, stray)) << page.name << "\n" << run.Stderr();
    if (!stray.empty()) std::printf("%s: keys opened %s\n", page.name.c_str(), stray.c_str());
    xdrive::Focus(window);
    xdrive::Click(page.body);
    Burst(burst);
    std::string burstStray;
    ASSERT_TRUE(KeysHandledAfterStrays(run, window, kept, burstStray)) << page.name << " (burst)\n" << run.Stderr();
}

} // namespace

TEST(KeyRoad, QuoteGridKeysLeaveTheProgramRunning) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    // A click in the quote grid, then Down, Up, "a1", F1 and F3.
    xdrive::Focus(window);
    xdrive::Click(main.GetTopLeft() + wxPoint(200, 120));
    for (int k : {int(WXK_DOWN), int(WXK_UP), int('a'), int('1'), int(WXK_F1), int(WXK_F3)}) xdrive::Key(k);
    // The keys have been routed once the window answers a close request with its question.
    run.SetModalAnswers("no");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_TRUE(run.WaitStderr("MODALBOX\t", 60s)) << run.Stderr();
    EXPECT_TRUE(run.TerminalRunning()) << run.Stderr();
    xdrive::Screenshot(main, "KeyRoad_QuoteGridKeys");
}

namespace {

// Five seconds a page: 150 keys, every key of the burst with every modifier at least once.
const std::chrono::seconds kBurst(5);

// The program logged in with its main window wide enough for every tab of the default layout,
// and its pages: the quotation window, then the tabs of the notebooks.
struct PagesRun {
    ProgramRun run;
    unsigned long window = 0;
    wxRect main;
    TabStrip strip;
    std::vector<Page> pages;
};

void StartOnPages(PagesRun& r, const std::string& shot) {
    ProgramRun& run = r.run;
    // Closes, locks and relogins asked by a key are refused.
    run.SetModalAnswers(ManyNoes());
    KeyboardOnlyInput(run);
    const unsigned long window = r.window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxSize screen = xdrive::ScreenSize();
    xdrive::MoveResize(window, wxRect(0, 0, std::min(1600, screen.x), std::min(1000, screen.y) - 40));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).width > 1000; }, 60s))
        << "awaited the main window at its new width";
    const wxRect main = r.main = xdrive::FindWindowRect(kMainTitle);
    // The layout at the new size draws its notebooks late under a sanitizer's slowdown.
    xdrive::WaitUntil([&] { return FindTabStrip(main).notebooks.size() == 2; }, 60s);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    const TabStrip strip = r.strip = FindTabStrip(main);
    xdrive::Screenshot(main, shot);
    ASSERT_GE(strip.top, 0) << "no tab line";
    ASSERT_EQ(2u, strip.notebooks.size());
    // The default layout in the shipped option run mode: seven lists and the option board in the
    // left notebook, the order entry in the right one.
    ASSERT_EQ(9u, strip.tabs.size());

    r.pages = {{"quotes", wxPoint(), main.GetTopLeft() + wxPoint(200, 120)}};
    const int bodyY = (strip.top + 40 + main.GetBottom() - 60) / 2;
    for (size_t i = 0; i < strip.tabs.size(); ++i) {
        const auto& t = strip.tabs[i];
        const auto& nb = strip.notebooks[i + 1 < strip.tabs.size() ? 0 : 1];
        // Left of the order entry's float button.
        r.pages.push_back({"page" + std::to_string(i + 1), wxPoint(t.first + 12, strip.top + 12),
                           wxPoint((nb.first + nb.second) / 2, bodyY)});
    }
}

// Pages [from, to) of the run, each with every key and a burst.
void DrivePages(PagesRun& r, size_t from, size_t to) {
    ASSERT_NO_FATAL_FAILURE(StartOnPages(r, "KeyRoad_Pages" + std::to_string(from)));
    for (size_t i = from; i < to && i < r.pages.size(); ++i) {
        DrivePage(r.run, r.window, r.pages[i], kBurst);
        if (::testing::Test::HasFatalFailure()) return;
        xdrive::Screenshot(r.main, "KeyRoad_" + r.pages[i].name);
    }
}

} // namespace

// The quotation window and the first two tabs.
TEST(KeyRoad, QuotesAndTheFirstPagesTakeEveryKey) {
    PagesRun r;
    DrivePages(r, 0, 3);
}

// The third and the fourth tab.
TEST(KeyRoad, TheThirdAndFourthPagesTakeEveryKey) {
    PagesRun r;
    DrivePages(r, 3, 5);
}

// The fifth and the sixth tab.
TEST(KeyRoad, TheFifthAndSixthPagesTakeEveryKey) {
    PagesRun r;
    DrivePages(r, 5, 7);
}

// The seventh tab to the order entry's.
TEST(KeyRoad, TheLastPagesTakeEveryKey) {
    PagesRun r;
    DrivePages(r, 7, 10);
}

TEST(KeyRoad, TheFloatingOrderEntryTakesEveryKey) {
    PagesRun r;
    ASSERT_NO_FATAL_FAILURE(StartOnPages(r, "KeyRoad_PagesFloating"));
    ProgramRun& run = r.run;
    const unsigned long window = r.window;
    const TabStrip& strip = r.strip;
    const std::vector<Page>& pages = r.pages;
    const std::chrono::seconds burst = kBurst;

    // The order entry floats (its tab's button): every key goes to it first.
    const auto& entryTab = strip.tabs.back();
    xdrive::Focus(window);
    xdrive::Click(wxPoint(entryTab.second - 10, strip.top + 12));
    std::string floating;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string titles = xdrive::MappedTitles();
            for (size_t at = titles.find('['); at != std::string::npos; at = titles.find('[', at + 1)) {
                const std::string title = titles.substr(at + 1, titles.find("] ", at) - at - 1);
                if (title != kMainTitle && !title.empty()) floating = title;
            }
            return !floating.empty();
        },
        60s))
        << xdrive::MappedTitles();
    unsigned long entryWindow = 0;
    const wxRect entry = xdrive::FindWindowRect(floating, &entryWindow);
    xdrive::WaitScreenStable(entry, 300ms, 5s);
    xdrive::Screenshot(entry, "KeyRoad_FloatingOrderEntry");
    xdrive::Focus(entryWindow);
    xdrive::Click(entry.GetTopLeft() + wxPoint(entry.width / 2, entry.height / 2));
    for (const KeyPress& k : PageKeys()) Press(k);
    Burst(burst);
    // The cancel-all warning answers only y and n: its close box says no.
    std::string opened;
    const bool handled = KeysHandledAfterStrays(run, window, floating, opened);
    if (!opened.empty()) std::printf("floating order entry: keys opened %s\n", opened.c_str());
    EXPECT_TRUE(handled) << "floating order entry\n" << run.Stderr();
    // With the focus back in the main window the keys still reach the floating order entry first.
    DrivePage(run, window, pages.front(), burst, floating);
}

// F10 with the focus in the quote grid: while the key settings give it to a command (the shipped
// 预埋) it opens no menu (the toolkit's menu-bar key opened 系统, where a stray click chose
// 重新登录); given to none, it opens the menu bar as the toolkit does.
TEST(KeyRoad, AKeyTheSettingsGiveToACommandIsNotTheMenuBarsKey) {
    struct Case {
        const char* name;
        const char* parkedKey;
        bool menu;
    } const cases[] = {{"shipped F10 for parked orders", "F10", false}, {"parked orders on F9", "F9", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.Edit("syscfg.xml", "<OrderParkedBtnHotKey>F10<", std::string("<OrderParkedBtnHotKey>") + c.parkedKey + "<");
        // The first close request is refused, the next ones answered Yes.
        if (!c.menu) run.SetModalAnswers("no");
        const unsigned long window = StartAndLogIn(run);
        ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
        const wxRect main = xdrive::FindWindowRect(kMainTitle);
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
        xdrive::Focus(window);
        xdrive::Click(main.GetTopLeft() + wxPoint(200, 120));
        xdrive::Key(WXK_F10);
        if (c.menu) {
            EXPECT_TRUE(xdrive::WaitForMenu(60s)) << "F10 opened no menu";
            xdrive::Screenshot(main, "KeyRoad_F10FreeOpensTheMenu");
            xdrive::Key(WXK_ESCAPE);
        } else {
            // The key has been routed once the window answers a close request with its question.
            ASSERT_TRUE(xdrive::SendCloseRequest(window));
            EXPECT_TRUE(run.WaitStderr("MODALBOX\t", 60s)) << run.Stderr();
            xdrive::Screenshot(main, "KeyRoad_F10TakenOpensNoMenu");
            EXPECT_TRUE(xdrive::MenuRects().empty()) << "F10 opened a menu";
            xdrive::Key(WXK_ESCAPE);
        }
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    }
}
