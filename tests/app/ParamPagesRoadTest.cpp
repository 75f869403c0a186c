// The order parameter (126), system parameter (127) and number shortcut-key (129) pages in the
// built program against ctpfront: each opened from the account menu into the side pane, edited
// with clicks and keys, saved and returned; the user file holds the values after the exit.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// Entries of the account menu: 125, 126, 127, 128, 129.
constexpr int kOrderParams = 1, kSystemParams = 2, kNumberKeys = 4;

// The side pane from the page's corner down to the status bar: the quote list above it changes
// with every quote, and a busy machine's repaints of it leave the whole window never still.
wxRect PageArea(const wxPoint& page, const wxRect& main) {
    const wxRect above = AboveStatusBar(main);
    return wxRect(page, wxPoint(above.GetRight(), above.GetBottom()));
}

void SaveAndReturn(const wxPoint& page, const wxRect& main) {
    xdrive::Click(page + wxPoint(372, 27));
    xdrive::WaitScreenStable(PageArea(page, main), 500ms, 10s);
}

} // namespace

TEST(ParamPagesRoad, OrderSystemAndNumberKeyPages) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);

    // 126: the front's exchanges and their instruments; the first row's default volume 3.
    wxPoint page = OpenPage(window, main, kConfigMenu, kOrderParams);
    ASSERT_GE(page.x, 0) << "page 126 not in the side pane";
    xdrive::Screenshot(main, "ParamPagesRoad_OrderParams");
    xdrive::Click(page + wxPoint(60, 150));
    xdrive::WaitScreenStable(PageArea(page, main), 300ms, 5s);
    // The volume cell's editor opens over the cell.
    const wxRect cell(page.x + 160, page.y + 140, 110, 20);
    const wxImage closed = xdrive::GrabScreen(cell);
    xdrive::Click(page + wxPoint(215, 150));
    xdrive::WaitRepaint(cell, closed, 300ms, 60s);
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type("3");
    xdrive::Key(WXK_RETURN);
    xdrive::WaitScreenStable(PageArea(page, main), 300ms, 5s);
    xdrive::Screenshot(main, "ParamPagesRoad_OrderParamsEdited");
    SaveAndReturn(page, main);
    xdrive::WaitScreenStable(PageArea(page, main), 500ms, 10s);

    // 127: the hot key Ctrl+F5 with the use flag.
    page = OpenPage(window, main, kConfigMenu, kSystemParams);
    ASSERT_GE(page.x, 0) << "page 127 not in the side pane";
    xdrive::Click(page + wxPoint(35, 70));
    xdrive::WaitScreenStable(PageArea(page, main), 300ms, 5s);
    ASSERT_TRUE(ChooseListEntry(page + wxPoint(60, 96), 4)) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(PageArea(page, main), 300ms, 5s);
    xdrive::Click(page + wxPoint(35, 147));
    xdrive::WaitScreenStable(PageArea(page, main), 300ms, 5s);
    xdrive::Screenshot(main, "ParamPagesRoad_SystemParams");
    SaveAndReturn(page, main);
    xdrive::WaitScreenStable(PageArea(page, main), 500ms, 10s);
    // The return registered the key: a press reaches the main window's hot-key handler.
    xdrive::KeyWith(WXK_F5, wxMOD_CONTROL);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find("hide hot key pressed") != std::string::npos; }, 60s));

    // 129: key 12 for rb2510.
    page = OpenPage(window, main, kConfigMenu, kNumberKeys);
    ASSERT_GE(page.x, 0) << "page 129 not in the side pane";
    xdrive::Click(page + wxPoint(180, 83));
    xdrive::Type("12");
    xdrive::Click(page + wxPoint(180, 111));
    xdrive::Type("rb2510");
    xdrive::Click(page + wxPoint(203, 172));
    xdrive::WaitScreenStable(PageArea(page, main), 300ms, 5s);
    xdrive::Screenshot(main, "ParamPagesRoad_NumberKeys");
    SaveAndReturn(page, main);
    xdrive::WaitScreenStable(PageArea(page, main), 500ms, 10s);

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    const std::string saved = run.Read("usercfg.xml");
    EXPECT_NE(std::string::npos, saved.find("Volume=\"3\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("ShortKey=\"12\" Symbol=\"rb2510\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("key1=\"F5\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("key3=\"Ctrl\"")) << saved;
}
