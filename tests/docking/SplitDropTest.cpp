/*
 * Checks how dropping a dragged tab splits a notebook's cell. DropZoneOf turns a point into a side
 * and a hint rectangle, DockHint remembers the side of the last hint shown, and the drag tests
 * follow both through real pointer moves up to the new splitter. Directions are 0 for none, 1 top,
 * 2 right, 3 bottom and 4 left. The hint belongs to the notebook the tab comes from, so the tests
 * read it there and not at the target. After Release the page may move in a later event, hence the
 * waits before the checks of a move.
 */
#include <algorithm>

#include <wx/aui/framemanager.h>

#include "LayoutFixture.h"
#include "terminal/docking/SplitNotebook.h"
#include "terminal/docking/TabArt.h"

namespace {

// One row for DropZoneOf. The tab height is cut off the top of client to get the page area, and
// the hint is compared only when the direction is not 0.
struct ZoneCase {
    const char* what;
    wxRect client;
    int tab;
    wxPoint point;
    int direction;
    wxRect hint;
};

} // namespace

TEST(DropZone, FractionsOfThePageAreaPickTheSide)
{
    const wxRect c(100, 50, 400, 330);  // page area (100, 80, 400, 300)
    // Halves round down: 401 / 2 is 200, so the right hint starts at 300 and ends one pixel short
    // of the area.
    const wxRect odd(100, 50, 401, 331);  // page area (100, 80, 401, 301)
    const ZoneCase cases[] = {
        {"left", c, 30, {140, 230}, 4, {100, 80, 200, 300}},
        {"top", c, 30, {300, 110}, 1, {100, 80, 400, 150}},
        {"right", c, 30, {460, 230}, 2, {300, 80, 200, 300}},
        {"bottom", c, 30, {300, 350}, 3, {100, 230, 400, 150}},
        {"fx exactly 0.25", c, 30, {200, 230}, 0, {}},
        {"fx exactly 0.75", c, 30, {400, 230}, 0, {}},
        {"fy exactly 0.25", c, 30, {140, 155}, 0, {}},
        {"fy exactly 0.75", c, 30, {460, 305}, 0, {}},
        {"top-left corner", c, 30, {120, 100}, 0, {}},
        {"bottom-right corner", c, 30, {480, 370}, 0, {}},
        {"centre", c, 30, {300, 230}, 0, {}},
        {"centre edge 0.25", c, 30, {200, 155}, 0, {}},
        {"on the tab bar", c, 30, {300, 60}, 0, {}},
        {"left edge itself", c, 30, {100, 230}, 0, {}},
        {"right of the notebook", c, 30, {500, 230}, 0, {}},
        {"zero width", wxRect(100, 50, 0, 330), 30, {100, 230}, 0, {}},
        {"zero page height", wxRect(100, 50, 400, 30), 30, {140, 60}, 0, {}},
        {"odd left", odd, 30, {140, 230}, 4, {100, 80, 200, 301}},
        {"odd right", odd, 30, {480, 230}, 2, {300, 80, 200, 301}},
        {"odd bottom", odd, 30, {300, 370}, 3, {100, 230, 401, 150}},
        {"odd top", odd, 30, {300, 90}, 1, {100, 80, 401, 150}},
    };
    for (const ZoneCase& z : cases) {
        SCOPED_TRACE(z.what);
        // These values show whether the function wrote to the hint: with no zone it must leave the
        // caller's rectangle alone.
        wxRect hint(-1, -1, -1, -1);
        EXPECT_EQ(DropZoneOf(z.client, z.tab, z.point, &hint), z.direction);
        if (z.direction) EXPECT_EQ(hint, z.hint);
        else EXPECT_EQ(hint, wxRect(-1, -1, -1, -1));
    }
}

class DockHintTest : public LayoutFixture {};

TEST_F(DockHintTest, TheLastHintShownKeepsItsDirection)
{
    wxAuiManager manager(frame);
    DockHint hint(manager);
    ASSERT_TRUE(hint.HasHintWindow()) << "the default flags give a hint window";
    const wxRect a(50, 60, 200, 100), b(60, 70, 100, 100);
    EXPECT_EQ(hint.GetDockDirection(), 0);

    hint.ShowHint(a, 2);
    // A repeat of the last rectangle is ignored along with its direction, which is why 2 remains.
    // Hiding forgets the rectangle but not the direction, so the same call works afterwards.
    hint.ShowHint(a, 4);
    EXPECT_EQ(hint.GetDockDirection(), 2) << "the same rectangle again changes nothing";
    hint.HideHint();
    EXPECT_EQ(hint.GetDockDirection(), 2) << "hiding keeps the direction";
    hint.ShowHint(a, 4);
    EXPECT_EQ(hint.GetDockDirection(), 4) << "hiding cleared the last rectangle";
    // RunLibrary wraps calls that may make the manager show hints of its own. Such a hint resets
    // the direction to 0, which keeps a library drop from being taken for a split.
    hint.RunLibrary([&] { manager.ShowHint(b); });
    EXPECT_EQ(hint.GetDockDirection(), 0) << "a library hint stores 0";
    hint.ShowHint(a, 3);
    hint.RunLibrary([] {});
    EXPECT_EQ(hint.GetDockDirection(), 3) << "library code that shows nothing leaves it";
    hint.HideHint();

    // Painted rectangles: no hint window, nothing stored.
    manager.SetFlags(manager.GetFlags() & ~(wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_VENETIAN_BLINDS_HINT));
    ASSERT_FALSE(hint.HasHintWindow());
    hint.ShowHint(b, 1);
    EXPECT_EQ(hint.GetDockDirection(), 3);
    // The manager is local while the frame belongs to the fixture, so it must let go of the frame
    // before it is destroyed.
    manager.UnInit();
}

class SplitDropTest : public LayoutFixture {
protected:
    // Gives the middle of a tab in screen coordinates, or (0, 0) when no tab bar holds the page. A
    // notebook can have several tab bars, so those without the page are passed over.
    static wxPoint TabCentre(wxAuiNotebook* nb, int page)
    {
        for (wxWindow* child : nb->GetChildren())
            if (auto* bar = dynamic_cast<wxAuiTabCtrl*>(child)) {
                const int idx = bar->GetIdxFromWindow(nb->GetPage(page));
                if (idx == wxNOT_FOUND) continue;
                const wxRect r = bar->GetPage(idx).rect;
                return bar->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
            }
        return wxPoint();
    }
    // A point of the page area at fractions of its width and height.
    static wxPoint PageArea(wxAuiNotebook* nb, double fx, double fy)
    {
        const wxSize size = nb->GetClientSize();
        const int t = nb->GetTabCtrlHeight();
        return nb->ClientToScreen(wxPoint(static_cast<int>(size.x * fx), t + static_cast<int>((size.y - t) * fy)));
    }
    // Null when the parent is not a notebook, so the waits test for that before they compare.
    static wxAuiNotebook* Holder(wxWindow* page) { return dynamic_cast<wxAuiNotebook*>(page->GetParent()); }
};

TEST_F(SplitDropTest, DropNearAnEdgeSplitsTheTargetCell)
{
    const DefaultTree t = BuildDefault();
    auto* left = dynamic_cast<ybSplitNotebook*>(t.left);
    ASSERT_NE(left, nullptr);
    wxWindow* moved = Module(8102);

    // The point at 0.9 of the width and half the height falls into the right zone, direction 2.
    DragTo(TabCentre(left, 1), PageArea(t.right, 0.9, 0.5));
    EXPECT_EQ(left->GetDockHint().GetDockDirection(), 2);
    EXPECT_FALSE(left->GetDockHint().LastHint().IsEmpty());
    wxtest::SaveScreenshot(frame, "SplitHintShown");
    Release();

    ASSERT_TRUE(wxtest::WaitFor([&] { return Holder(moved) && Holder(moved) != left; }));
    wxAuiNotebook* added = Holder(moved);
    EXPECT_NE(added, t.right);
    EXPECT_EQ(PageIds(added), std::vector<int>{8102});
    EXPECT_EQ(added->GetSelection(), 0);
    EXPECT_EQ(added->GetPageText(0), "M8102");
    // The lower splitter was split already: a new splitter holds the target and the new notebook.
    auto* cell = dynamic_cast<MySplitterWindow*>(added->GetParent());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(t.lower->GetWindow2(), cell);
    EXPECT_EQ(cell->GetWindow1(), t.right);
    // For right and bottom the target keeps the first pane and the new notebook becomes the
    // second.
    EXPECT_EQ(cell->GetWindow2(), added);
    EXPECT_EQ(cell->GetSplitMode(), wxSPLIT_VERTICAL);
    const std::vector<int> rest = PageIds(left);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 8102), 0);
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "SplitDone");
    EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));
}

TEST_F(SplitDropTest, TheOnlyTabHintsOverAnotherNotebookAndEmptiesItsOwn)
{
    const DefaultTree t = BuildDefault();
    auto* right = dynamic_cast<ybSplitNotebook*>(t.right);
    ASSERT_NE(right, nullptr);
    wxWindow* order = Module(8101);

    // Splitting a notebook with its own only tab would leave an empty half, and no hint is offered
    // there. The drag goes on from this point to the other notebook.
    DragTo(TabCentre(right, 0), PageArea(right, 0.9, 0.5));
    EXPECT_EQ(right->GetDockHint().GetDockDirection(), 0) << "no hint over its own page area";
    EXPECT_TRUE(right->GetDockHint().LastHint().IsEmpty());
    DragTo(PageArea(right, 0.9, 0.5), PageArea(t.left, 0.5, 0.9), 12);
    EXPECT_EQ(right->GetDockHint().GetDockDirection(), 3);
    Release();

    ASSERT_TRUE(wxtest::WaitFor([&] { return Holder(order) && Holder(order) != right; }));
    wxAuiNotebook* added = Holder(order);
    // The emptied source collapsed; the left notebook's cell (a split splitter) got a new one.
    ASSERT_TRUE(wxtest::WaitFor([&] { return t.root->GetWindow2() != t.lower; }));
    auto* cell = dynamic_cast<wxSplitterWindow*>(added->GetParent());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(cell->GetWindow1(), t.left);
    EXPECT_EQ(cell->GetWindow2(), added);
    EXPECT_EQ(PageIds(added), std::vector<int>{8101});
    EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));

    // The order entry tab keeps its button in the new notebook.
    wxAuiTabCtrl* bar = nullptr;
    for (wxWindow* child : added->GetChildren())
        if (auto* b = dynamic_cast<wxAuiTabCtrl*>(child)) bar = b;
    ASSERT_NE(bar, nullptr);
    // The art provider sets the button rectangle while it draws, so the bar is repainted before
    // the rectangle is read.
    bar->Refresh();
    bar->Update();
    wxtest::Settle(frame);
    auto* art = dynamic_cast<ybTabArt*>(bar->GetArtProvider());
    ASSERT_NE(art, nullptr);
    EXPECT_FALSE(art->GetOrderButtonRect().IsEmpty());
}

TEST_F(SplitDropTest, DropOnATabBarIsTheLibraryMove)
{
    const DefaultTree t = BuildDefault();
    auto* left = dynamic_cast<ybSplitNotebook*>(t.left);
    wxWindow* moved = Module(8113);
    // A zone hint first, then the tab bar of the other notebook.
    DragTo(TabCentre(left, 2), PageArea(t.right, 0.9, 0.5));
    EXPECT_EQ(left->GetDockHint().GetDockDirection(), 2);
    // The pointer still leaves the zone before the release, so the direction 2 seen above must not
    // lead to a split.
    DragTo(PageArea(t.right, 0.9, 0.5), TabCentre(t.right, 0) + wxPoint(60, 0), 8);
    Release();
    ASSERT_TRUE(wxtest::WaitFor([&] { return Holder(moved) == t.right; }));
    EXPECT_EQ(t.lower->GetWindow2(), t.right) << "no split";
    EXPECT_EQ(PageIds(t.right).size(), 2u);
}

TEST_F(SplitDropTest, LockedTabsRefuseTheSplit)
{
    const DefaultTree t = BuildDefault();
    host->LockTabs(true);
    auto* left = dynamic_cast<ybSplitNotebook*>(t.left);
    wxWindow* kept = Module(8102);
    DragTo(TabCentre(left, 1), PageArea(t.right, 0.1, 0.5));
    // Read while the drag is still on: locked tabs show the hint as usual, and the drop is what
    // gets refused.
    const int shown = left->GetDockHint().GetDockDirection();
    Release();
    host->LockTabs(false);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(Holder(kept), left);
    EXPECT_EQ(t.lower->GetWindow2(), t.right);
    EXPECT_EQ(PageIds(left).size(), 7u);
}

TEST_F(SplitDropTest, ATargetOutsideTheTreeTakesThePageAsATab)
{
    auto* nb = new ybSplitNotebook(frame, qm_layout::kNotebookStyle);
    auto* page = new wxPanel(frame, 8102);
    page->Reparent(nb);
    // SplitCell is called directly, without a drag. The notebook sits in the frame and not in a
    // splitter, so there is no cell to split and the target itself is returned. The page has to be
    // its child beforehand.
    EXPECT_EQ(ybSplitNotebook::SplitCell(nb, page, "M8102", 2), nb);
    EXPECT_EQ(PageIds(nb), std::vector<int>{8102});
    EXPECT_EQ(nb->GetSelection(), 0);
}

TEST_F(SplitDropTest, AHintFromEarlierNeverSplitsLaterDrops)
{
    const DefaultTree t = BuildDefault();
    auto* left = dynamic_cast<ybSplitNotebook*>(t.left);
    ASSERT_NE(left, nullptr);
    wxWindow* moved = Module(8102);

    // A zone hint, then back onto the own tab bar: a reorder.
    DragTo(TabCentre(left, 1), PageArea(t.right, 0.9, 0.5));
    ASSERT_EQ(left->GetDockHint().GetDockDirection(), 2);
    DragTo(PageArea(t.right, 0.9, 0.5), TabCentre(left, 3), 12);
    Release();
    wxtest::Settle(frame);
    EXPECT_EQ(Holder(moved), left);
    EXPECT_EQ(t.lower->GetWindow1(), t.left) << "no split of the own cell";
    EXPECT_EQ(t.lower->GetWindow2(), t.right);
    EXPECT_EQ(PageIds(left).size(), 7u);

    // A new drag straight to another notebook's centre shows no zone: nothing moves.
    const int index = left->GetPageIndex(moved);
    // A short move starts the drag, and the pointer then jumps to the centre without crossing an
    // edge zone. Since hiding keeps the direction, the 0 below proves that the first drag's 2 was
    // dropped.
    DragTo(TabCentre(left, index), TabCentre(left, index) + wxPoint(12, 0), 3);
    PointerTo(PageArea(t.right, 0.5, 0.5));
    EXPECT_EQ(left->GetDockHint().GetDockDirection(), 0);
    Release();
    wxtest::Settle(frame);
    EXPECT_EQ(Holder(moved), left);
    EXPECT_EQ(t.lower->GetWindow2(), t.right) << "no split of the other cell";
    EXPECT_EQ(PageIds(t.right), std::vector<int>{8101});
}
