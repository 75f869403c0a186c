// A menu bar replaced while one of its submenus is open.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"
#include "platform/desktop/ToolBarItems.h"

using namespace wxtest;

namespace {

// Builds a bar with one menu whose first entry holds the submenu, so one Down and one Right from
// the open menu reach it. The caller owns the bar until a frame takes it.
wxMenuBar* MakeBar() {
    wxMenu* inner = new wxMenu;
    inner->Append(wxID_ANY, "inner");
    wxMenu* menu = new wxMenu;
    menu->AppendSubMenu(inner, "sub");
    menu->Append(wxID_ANY, "plain");
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(menu, "menu");
    return bar;
}

} // namespace

// The bar's menus are closed before it leaves the window: the toolkit says nothing.
TEST(MenuBarSwap, OpenSubmenuIsClosedBeforeTheBarIsReplaced) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "menus", wxPoint(40, 40), wxSize(300, 200));
    frame->SetMenuBar(MakeBar());
    int opened = 0;
    // Counts one event for the menu under the title and a second for its submenu, which the two
    // waits below tell apart. Skip lets the toolkit handle the event as well.
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) { ++opened; e.Skip(); });
    frame->Show();
    Settle(frame);

    StderrCapture captured;
    wxMenuBar* old = frame->GetMenuBar();
    const wxRect title = old->GetScreenRect();
    wxUIActionSimulator sim;
    MovePointerTo(title.GetTopLeft() + wxPoint(15, title.height / 2));
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return opened >= 1; }, 10000)) << "the menu did not open";
    sim.Char(WXK_DOWN);
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return opened >= 2; }, 10000)) << "the submenu did not open";

    EXPECT_TRUE(qm::CloseOpenMenus(old));
    frame->SetMenuBar(MakeBar());
    // SetMenuBar detaches the earlier bar without deleting it, so the test frees it, and does so
    // after the new bar is in place.
    delete old;
    Settle(frame);
    EXPECT_EQ("", ToolkitComplaints(captured.Text()));
    frame->Destroy();
}
