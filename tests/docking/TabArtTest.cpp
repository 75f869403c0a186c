/*
 * Checks the tab drawing of docked notebooks at two levels. The first two tests call the art code
 * directly and compare colours and glyph pixels. The fixture test lays out real notebooks,
 * repaints them, reads the button rectangle back from the bar's art provider and clicks there with
 * a simulated mouse. Repainting has to come before reading the rectangle, so that it matches the
 * tabs as they now stand.
 */
#include <wx/settings.h>

#include "LayoutFixture.h"
#include "terminal/docking/SplitNotebook.h"
#include "terminal/docking/TabArt.h"

TEST(TabArtColours, BorderFollowsTheFaceColourBaseStaysWarm)
{
    struct Case {
        wxColour face;
        wxColour border;
    };
    // The channel sum picks the expected formula: 235+235+235 = 705 is darkened once to 75, while
    // 236+235+235 = 706 first goes through 92.
    const Case cases[] = {
        {wxColour(200, 200, 200), wxColour(200, 200, 200).ChangeLightness(75)},
        {wxColour(235, 235, 235), wxColour(235, 235, 235).ChangeLightness(75)},  // adds up to exactly 705
        {wxColour(236, 235, 235), wxColour(236, 235, 235).ChangeLightness(92).ChangeLightness(75)},
        {wxColour(255, 255, 255), wxColour(255, 255, 255).ChangeLightness(92).ChangeLightness(75)},
        {wxColour(40, 40, 48), wxColour(40, 40, 48).ChangeLightness(75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.GetAsString().ToStdString());
        EXPECT_EQ(qm_tabart::BorderColour(c.face), c.border);
    }
    ybTabArt art;
    EXPECT_EQ(art.GetBaseColour(), wxColour(253, 238, 208));
    EXPECT_EQ(art.GetBorderPen().GetColour(), qm_tabart::BorderColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE)));
    art.UpdateColoursFromSystem();
    EXPECT_EQ(art.GetBaseColour(), wxColour(253, 238, 208));
    // wxAuiNotebook hands its tab bars clones of the art provider, so a clone has to keep both the
    // derived type and the warm base colour.
    std::unique_ptr<wxAuiTabArt> copy(art.Clone());
    auto* clone = dynamic_cast<ybTabArt*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetBaseColour(), wxColour(253, 238, 208));
}

TEST(TabArtColours, CloseGlyphIsATriangleOverABar)
{
    const wxImage glyph = qm_tabart::CloseGlyph(*wxBLACK).ConvertToImage();
    ASSERT_EQ(glyph.GetSize(), wxSize(16, 16));
    std::string rows;
    for (int y = 3; y <= 10; ++y) {
        // Any non-zero alpha counts as ink, so a faint smoothed edge pixel would also change the
        // pattern.
        for (int x = 3; x <= 11; ++x) rows += glyph.GetAlpha(x, y) ? '#' : '.';
        rows += '\n';
    }
    EXPECT_EQ(rows,
              ".........\n"
              "....#....\n"
              "...###...\n"
              "..#####..\n"
              ".#######.\n"
              ".........\n"
              ".#######.\n"
              ".........\n");
}

class OrderButtonTest : public LayoutFixture {
protected:
    static wxAuiTabCtrl* Bar(wxAuiNotebook* nb)
    {
        for (wxWindow* child : nb->GetChildren())
            if (auto* bar = dynamic_cast<wxAuiTabCtrl*>(child)) return bar;
        return nullptr;
    }
    // An empty rectangle also results when there is no bar or its art is of another type.
    static wxRect ButtonOf(wxAuiNotebook* nb)
    {
        wxAuiTabCtrl* bar = Bar(nb);
        auto* art = bar ? dynamic_cast<ybTabArt*>(bar->GetArtProvider()) : nullptr;
        return art ? art->GetOrderButtonRect() : wxRect();
    }
    void Repaint(wxAuiNotebook* nb)
    {
        wxAuiTabCtrl* bar = Bar(nb);
        // Refresh only marks the bar as dirty; Update makes it paint at once.
        bar->Refresh();
        bar->Update();
        wxtest::Settle(frame);
    }
};

TEST_F(OrderButtonTest, OnlyTheOrderEntryTabCarriesTheButtonWhereverItGoes)
{
    const DefaultTree t = BuildDefault();
    std::vector<int> closing;
    frame->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, [&](wxAuiNotebookEvent& e) {
        auto* nb = dynamic_cast<wxAuiNotebook*>(e.GetEventObject());
        closing.push_back(nb ? nb->GetPage(e.GetSelection())->GetId() : -1);
        // The id is recorded first, then the veto keeps the page, so its index can still be
        // checked after the click.
        e.Veto();
    });
    Repaint(t.left);
    Repaint(t.right);
    EXPECT_TRUE(ButtonOf(t.left).IsEmpty());
    EXPECT_FALSE(ButtonOf(t.right).IsEmpty());

    // Into the notebook of other pages, not the active tab there.
    wxWindow* order = Module(8101);
    // RemovePage detaches the page without destroying it, which lets the same window move to the
    // other notebook.
    t.right->RemovePage(0);
    order->Reparent(t.left);
    t.left->InsertPage(1, order, "M8101", false);
    t.left->SetSelection(0);
    Repaint(t.left);
    const wxRect button = ButtonOf(t.left);
    ASSERT_FALSE(button.IsEmpty());
    wxAuiTabCtrl* bar = Bar(t.left);
    const wxRect tab = bar->GetPage(1).rect;
    EXPECT_TRUE(tab.Contains(button.GetPosition() + button.GetSize() / 2)) << "the button sits on the order entry tab";
    EXPECT_GT(tab.width, bar->GetPage(2).rect.width) << "a tab with the button is wider";
    wxtest::SaveScreenshot(frame, "OrderEntryTabButton");

    // Pressing it raises the page-close request for that page; the veto keeps the page.
    const wxPoint at = bar->ClientToScreen(button.GetPosition() + button.GetSize() / 2);
    PointerTo(at);
    wxUIActionSimulator sim;
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return !closing.empty(); }));
    EXPECT_EQ(closing, std::vector<int>{8101});
    EXPECT_EQ(t.left->GetPageIndex(order), 1);
    EXPECT_EQ(t.left->GetSelection(), 0) << "the press does not select the tab";

    // A click on another tab raises nothing.
    PointerTo(bar->ClientToScreen(bar->GetPage(2).rect.GetPosition() + wxPoint(8, 8)));
    sim.MouseClick();
    // The selection reaching 2 proves the click was handled; only then does an unchanged count of
    // 1 mean that no close was requested.
    ASSERT_TRUE(wxtest::WaitFor([&] { return t.left->GetSelection() == 2; }));
    EXPECT_EQ(closing.size(), 1u);
}
