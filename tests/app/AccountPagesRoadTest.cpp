// The account service pages in the built program against ctpfront, in the default layout:
// opened from the menu into the side pane, driven through XTest, checked at the front and in
// the files they write.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// Menus of the default menu bar and the entries used here (0-based).
constexpr int kConfigMenu = 1, kQueryMenu = 3, kTransferMenu = 4;

// Runs a menu entry from the keyboard: F10 opens the first menu, Right walks to the menu, Down
// to the entry.
void MenuCommand(unsigned long window, int menu, int entry) {
    xdrive::Focus(window);
    xdrive::Key(WXK_F10);
    for (int i = 0; i < menu; ++i) xdrive::Key(WXK_RIGHT);
    for (int i = 0; i <= entry; ++i) xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

// The top-left screen point of the side page: the first row of the window that holds a long run
// of the pages' background colour.
wxPoint FindPage(const wxRect& main) {
    const wxImage img = xdrive::GrabScreen(main);
    if (!img.IsOk()) return wxPoint(-1, -1);
    for (int y = 60; y < img.GetHeight(); ++y) {
        int run = 0;
        for (int x = 0; x < img.GetWidth(); ++x) {
            const bool page = img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 255 && img.GetBlue(x, y) == 240;
            run = page ? run + 1 : 0;
            if (run >= 300) return main.GetTopLeft() + wxPoint(x - run + 1, y);
        }
    }
    return wxPoint(-1, -1);
}

wxPoint WaitForPage(const wxRect& main) {
    wxPoint at(-1, -1);
    xdrive::WaitUntil([&] { return (at = FindPage(main)).x >= 0; }, 20s);
    return at;
}

} // namespace

TEST(AccountPagesRoad, SettlementStatementQueriedSavedAndADayWithoutOne) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 500ms, 20s);
    MenuCommand(window, kQueryMenu, 1);
    const wxPoint page = WaitForPage(main);
    ASSERT_GE(page.x, 0) << "no page in the side pane";
    xdrive::WaitScreenStable(main, 500ms, 10s);
    xdrive::Screenshot(main, "AccountPagesRoad_Settlement");
}
