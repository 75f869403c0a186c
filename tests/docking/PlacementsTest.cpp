/*
 * Moves pages and panels around a live splitter layout and checks the resulting window tree, the
 * saved XML and the records kept in floating frames. The tests cover floating a page and docking
 * it back, a side pane that stands in for the lower half, plug-in panels at numbered positions,
 * and a window of another X client held in a plug-in panel. They build a tree through BuildDefault
 * or Build, then act on it through host. Some window work finishes in later events, so waits and
 * settles stand between such an action and its checks.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/aui/framemanager.h>
#include <wx/minifram.h>

#include "LayoutFixture.h"
#include "platform/embed/ForeignWindow.h"
#include "terminal/docking/SplitNotebook.h"

namespace {

// The style is a parameter because the side pane test needs a document that differs from the
// standard one in its style alone.
std::string PlacementDoc(const std::string& tree, int style = 3)
{
    return "<splitterlayout style=\"" + std::to_string(style) + "\">" + tree + "</splitterlayout>";
}

// A quotation window stand-in with a plug-in area.
class FakeQuotation : public wxPanel, public IQuotePluginArea {
public:
    // The window id matches the key 8100 under which the test stores this panel in modules. The
    // container is a child of the panel, so wxWidgets destroys the two together.
    explicit FakeQuotation(wxWindow* parent) : wxPanel(parent, 8100), container(new wxPanel(this)) {}
    bool IsPluginAttached() const override { return attached; }
    void SetPluginAttached(bool a) override { attached = a; }
    wxWindow* GetPluginContainer() override { return container; }
    bool IsShowingPluginContainer() const override { return showingContainer; }
    void ShowQuoteList() override { showingContainer = false; }
    wxWindow* container;
    bool attached = false;
    // Starts true and is cleared by ShowQuoteList alone, so false after a removal proves that the
    // host switched the window back to its quote list.
    bool showingContainer = true;
};

} // namespace

class PlacementTest : public LayoutFixture {
protected:
    // The document is parsed on its own first, so one that is refused never reaches ApplyLayout. A
    // failed ASSERT leaves only this helper; the calling test still goes on.
    void Build(const std::string& doc)
    {
        ASSERT_TRUE(host->ParseLayout(doc));
        host->ApplyLayout(doc);
        Settle();
    }
    // Gives null while the page is docked, since its parent is then a notebook.
    static MyMiniFrame* FrameOf(wxWindow* page) { return dynamic_cast<MyMiniFrame*>(page->GetParent()); }
    // Closes the page's floating frame and waits until the frame is gone.
    void DockBack(wxWindow* page)
    {
        ASSERT_TRUE(CloseFloatingFrame(page));
        // One top-level window left means that just the main frame remains. In a test that keeps a
        // second top-level window open the count would never fall to 1, and this wait would fail.
        ASSERT_TRUE(wxtest::WaitFor([&] { return wxTopLevelWindows.size() == 1; }));
        wxtest::Settle(frame);
    }
    int paneClosed = 0;
    void CountPaneCloses()
    {
        // The event reaches the main frame with neither a manager nor a pane, so a handler bound
        // here must not dereference them.
        frame->Bind(wxEVT_AUI_PANE_CLOSE, [this](wxAuiManagerEvent& e) {
            ++paneClosed;
            EXPECT_EQ(e.GetManager(), nullptr);
            EXPECT_EQ(e.GetPane(), nullptr);
        });
    }
};

TEST_F(PlacementTest, FloatingAPageAndClosingTheFrameDocksItBackSelected)
{
    const DefaultTree t = BuildDefault();
    CountPaneCloses();
    wxWindow* page = Module(8102);
    // Page 8102 sits at index 1. Selecting it first shows that the selection moves to index 0 when
    // the page leaves and returns to 1 when it docks.
    t.left->SetSelection(1);
    ASSERT_TRUE(host->FloatPage(page, 700, 40, 300, 320));
    MyMiniFrame* floating = FrameOf(page);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetTitle(), "M8102");
    // The frame remembers where the page came from: pane 1 for the first pane of the lower
    // splitter, and the tab index. Docking needs both to put the page back at index 1 of the same
    // notebook.
    EXPECT_EQ(floating->pane, 1);
    EXPECT_EQ(floating->pageIndex, 1);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(PageIds(t.left).size(), 6u);
    EXPECT_EQ(t.left->GetSelection(), 0);
    EXPECT_FALSE(host->FloatPage(Module(8100), 0, 0, 0, 0)) << "a single panel does not float";
    // The frame was asked for a width of 300, so a page wider than 200 has been laid out in it and
    // is ready for the screenshot.
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->IsShownOnScreen() && page->GetSize().x > 200; }));
    wxtest::Settle(floating);
    wxtest::Settle(page);
    wxtest::SaveScreenshot(floating, "FloatingPage");

    DockBack(page);
    EXPECT_EQ(t.left->GetPageIndex(page), 1);
    EXPECT_EQ(t.left->GetSelection(), 1);
    EXPECT_EQ(paneClosed, 1);
}

TEST_F(PlacementTest, FloatingTheLastPageOfASplitNotebookRemovesItUntilItDocks)
{
    const DefaultTree t = BuildDefault();
    wxWindow* order = Module(8101);
    // Read before floating, because the splitter loses its sash when its second notebook goes.
    const int sash = t.lower->GetSashPosition();
    ASSERT_TRUE(host->FloatPage(order, 0, 0, 0, 0));
    EXPECT_FALSE(t.lower->IsSplit());
    EXPECT_EQ(t.lower->GetWindow1(), t.left);
    // The page came from the second pane, for which the frame holds 0. The notebook no longer
    // exists in the tree, so the frame must also carry the sash position.
    EXPECT_EQ(FrameOf(order)->pane, 0);
    EXPECT_EQ(FrameOf(order)->sash, sash);
    // The layout must still save to a valid document while a page floats and its notebook is
    // missing from the tree.
    EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));

    DockBack(order);
    ASSERT_TRUE(t.lower->IsSplit());
    auto* again = dynamic_cast<wxAuiNotebook*>(t.lower->GetWindow2());
    ASSERT_NE(again, nullptr);
    // Docking makes a new notebook in the freed pane. From here on t.right serves for comparison
    // only and must not be used as a window.
    EXPECT_NE(again, t.right);
    EXPECT_EQ(PageIds(again), std::vector<int>{8101});
    EXPECT_EQ(again->GetSelection(), 0);
    EXPECT_EQ(t.lower->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(t.lower->GetSashPosition(), sash);
}

TEST_F(PlacementTest, AGrownFloatingPageWidensItsPaneWhenItDocks)
{
    Build(PlacementDoc("<splitter dir=\"vertical\" position=\"0.3\"><page>8101</page><page>8114,8102</page></splitter>"));
    wxSplitterWindow* root = host->FindRootSplitter();
    wxWindow* order = Module(8101);
    const int sash = root->GetSashPosition();

    ASSERT_TRUE(host->FloatPage(order, 0, 0, 0, 0));
    // The page asks for a total width, and the frame records the difference from the stored sash:
    // with a sash of 300, asking for 420 gives an adjustment of 120. The splitter itself takes it
    // on docking. The page's parent is the floating frame only until then.
    AdjustSplitterForPanel(order->GetParent(), sash + 120, true);
    EXPECT_EQ(FrameOf(order)->widthAdjustment, 120);
    DockBack(order);
    EXPECT_EQ(root->GetSashPosition(), sash + 120);

    // Shrinking takes the widening back first.
    root->SetSashPosition(sash);
    ASSERT_TRUE(host->FloatPage(order, 0, 0, 0, 0));
    AdjustSplitterForPanel(order->GetParent(), sash + 120, true);
    // With false as the last argument the request is to shrink. It cancels the 120 gained before,
    // so docking brings back the old sash and not a narrower one.
    AdjustSplitterForPanel(order->GetParent(), 0, false);
    EXPECT_EQ(FrameOf(order)->widthAdjustment, 0);
    DockBack(order);
    EXPECT_EQ(root->GetSashPosition(), sash);

    // A page that fits changes nothing; the second pane's growth moves the sash left.
    ASSERT_TRUE(host->FloatPage(Module(8114), 0, 0, 0, 0));
    MyMiniFrame* f = FrameOf(Module(8114));
    const int width = root->GetClientSize().x;
    // Page 8114 lies in the second pane, whose width counts as the client width less the sash. A
    // need of 10 fits into that, so nothing is recorded.
    AdjustSplitterForPanel(f, 10, true);
    EXPECT_EQ(f->sash, sash);
    // In a client 1000 wide with the sash at 300 the second pane has 700. Asking for 750 gives an
    // adjustment of -50 and a sash of 250.
    AdjustSplitterForPanel(f, width - sash + 50, true);
    EXPECT_EQ(f->widthAdjustment, -50);
    EXPECT_EQ(f->sash, sash - 50);
    DockBack(Module(8114));
}

TEST_F(PlacementTest, PagesThatCannotFloatStayWhereTheyAre)
{
    // The only notebook of an unsplit splitter.
    Build(PlacementDoc("<splitter dir=\"unsplit\"><page>8101</page></splitter>"));
    wxWindow* order = Module(8101);
    auto* nb = dynamic_cast<wxAuiNotebook*>(order->GetParent());
    ASSERT_NE(nb, nullptr);
    // The position check after the refusal matters as much as the result: a refused page must not
    // have been taken out of its notebook.
    EXPECT_FALSE(host->FloatPage(order, 0, 0, 0, 0));
    EXPECT_EQ(nb->GetPageIndex(order), 0);

    // A notebook whose parent is not a splitter.
    auto* loose = new ybSplitNotebook(frame, qm_layout::kNotebookStyle);
    auto* page = new wxPanel(loose, 8120);
    loose->AddPage(page, "loose");
    EXPECT_FALSE(host->FloatPage(page, 0, 0, 0, 0));
    EXPECT_EQ(loose->GetPageIndex(page), 0);

    // A notebook inside a floating frame.
    auto* mini = new wxMiniFrame(frame, wxID_ANY, "mini");
    auto* inner = new ybSplitNotebook(mini, qm_layout::kNotebookStyle);
    auto* other = new wxPanel(inner, 8121);
    inner->AddPage(other, "inner");
    EXPECT_FALSE(host->FloatPage(other, 0, 0, 0, 0));
    EXPECT_EQ(inner->GetPageIndex(other), 0);
    // The two windows are the main frame and the mini frame made above.
    EXPECT_EQ(wxTopLevelWindows.size(), 2u) << "no frame was made";
    // A docked page has no floating frame to close, and the call reports that with false.
    EXPECT_FALSE(CloseFloatingFrame(Module(8100)));
}

TEST_F(PlacementTest, SidePaneReplacesTheLowerHalfAndGivesItBack)
{
    const DefaultTree t = BuildDefault();
    EXPECT_TRUE(host->HasSidePaneShape());
    EXPECT_FALSE(host->RestoreSidePane()) << "nothing shown yet";
    const std::vector<int> leftPages = PageIds(t.left), rightPages = PageIds(t.right);
    auto* panel = new wxPanel(host);
    panel->SetBackgroundColour(wxColour(250, 230, 230));
    // The host takes the panel over and destroys it later, so the test watches it through a weak
    // reference instead of touching a pointer that may dangle.
    wxWeakRef<wxWindow> alive(panel);

    ASSERT_TRUE(host->ShowInSidePane(panel));
    EXPECT_TRUE(host->IsSidePaneShown());
    EXPECT_EQ(t.root->GetWindow1(), Module(8100));
    EXPECT_EQ(t.root->GetWindow2(), panel);
    // The lower half is hidden, not destroyed, which lets RestoreSidePane bring back the same
    // splitter with its notebooks and pages.
    EXPECT_FALSE(t.lower->IsShown());
    EXPECT_FALSE(host->ShowInSidePane(Module(8100))) << "the upper pane stays";
    Settle();
    wxtest::SaveScreenshot(frame, "SidePaneShown");

    ASSERT_TRUE(host->RestoreSidePane());
    EXPECT_FALSE(host->IsSidePaneShown());
    EXPECT_EQ(t.root->GetWindow2(), t.lower);
    EXPECT_TRUE(t.lower->IsShown());
    EXPECT_EQ(PageIds(t.lower->GetWindow1()), leftPages);
    EXPECT_EQ(PageIds(t.lower->GetWindow2()), rightPages);
    EXPECT_TRUE(wxtest::WaitFor([&] { return !alive; })) << "the side panel is destroyed";
    EXPECT_FALSE(host->RestoreSidePane());
}

TEST_F(PlacementTest, SidePaneIsRefusedOutsideTheStandardShape)
{
    // The accepted shape is style 3 with the quotation page above and a vertically split pair of
    // notebooks below. Each case departs from it in one respect.
    const std::string standard =
        "<splitter dir=\"horizontal\"><page>8100S</page><splitter dir=\"vertical\"><page>8114</page><page>8101</page>"
        "</splitter></splitter>";
    const struct {
        const char* what;
        std::string doc;
    } cases[] = {
        {"style 2", PlacementDoc(standard, 2)},
        {"one splitter", PlacementDoc("<splitter dir=\"horizontal\"><page>8100S</page><page>8101</page></splitter>")},
        {"lower half split horizontally",
         PlacementDoc("<splitter dir=\"horizontal\"><page>8100S</page><splitter dir=\"horizontal\"><page>8114</page>"
             "<page>8101</page></splitter></splitter>")},
        {"upper half a splitter",
         PlacementDoc("<splitter dir=\"horizontal\"><splitter dir=\"vertical\"><page>8100S</page><page>8102</page></splitter>"
             "<splitter dir=\"vertical\"><page>8114</page><page>8101</page></splitter></splitter>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.doc);
        const std::string before = host->LayoutToXml();
        auto* panel = new wxPanel(host);
        EXPECT_FALSE(host->ShowInSidePane(panel));
        EXPECT_FALSE(host->RestoreSidePane());
        EXPECT_EQ(host->LayoutToXml(), before);
        // A refused panel is not taken over, so it still belongs to the test.
        panel->Destroy();
    }
}

TEST_F(PlacementTest, PluginPanelsTakeTheirPositions)
{
    const DefaultTree t = BuildDefault();
    const std::string before = host->LayoutToXml();
    // Clears the flag after building, so that the check at the end sees only what the plug-in
    // calls do.
    host->SetModified(false);

    auto* right = dynamic_cast<ybPanel*>(host->EmbedQuotePlugin(3, "Chart", "chart.app"));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetAppId(), "chart.app");
    // Position 3 lies right of the whole layout: a new root splitter takes the old root as its
    // first pane and a new notebook as its second. Any root pointer held from before is then no
    // longer the root.
    wxSplitterWindow* outer = host->FindRootSplitter();
    ASSERT_NE(outer, t.root);
    EXPECT_EQ(outer->GetWindow1(), t.root);
    auto* nb = dynamic_cast<wxAuiNotebook*>(outer->GetWindow2());
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->GetPage(0), right);
    EXPECT_EQ(nb->GetPageText(0), "Chart");
    wxtest::Settle(frame);
    EXPECT_EQ(nb->GetRect().GetRight() + 1, host->GetClientSize().x);
    // The sash takes its width out of the 100 pixels set aside, so a sash of 5 would leave the
    // notebook at least 95.
    EXPECT_LE(nb->GetSize().x, 100);
    EXPECT_GE(nb->GetSize().x, 100 - outer->GetSashSize());
    wxtest::SaveScreenshot(frame, "PluginAtTheRight");
    // A hyphen anywhere in the XML fails this check, so it holds only for layouts that contain
    // none themselves.
    EXPECT_EQ(host->LayoutToXml().find("-"), std::string::npos) << "plug-in panels are not saved";

    // Position 1: the chain of first panes ends in the quotation panel, so the first notebook.
    auto* tab = host->EmbedQuotePlugin(1, "Tab", "tab.app");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetParent(), t.left);
    EXPECT_EQ(t.left->GetPageIndex(tab), static_cast<int>(t.left->GetPageCount()) - 1);
    // The tab is appended last and not selected, so a starting program does not pull the user away
    // from the current page.
    EXPECT_NE(t.left->GetSelection(), t.left->GetPageIndex(tab));
    EXPECT_EQ(host->LayoutToXml().find("-"), std::string::npos);

    // Removing the only tab of a notebook collapses it; the tree is the one before.
    const int pages = host->GetPageCount();
    // The position and the application id together name the panel to remove; a repeated removal
    // finds nothing and returns false.
    EXPECT_TRUE(host->RemoveQuotePlugin(3, "chart.app"));
    EXPECT_EQ(host->FindRootSplitter(), t.root);
    EXPECT_EQ(host->GetPageCount(), pages - 1);
    EXPECT_TRUE(host->RemoveQuotePlugin(1, "tab.app"));
    EXPECT_EQ(PageIds(t.left).size(), 7u);
    EXPECT_FALSE(host->RemoveQuotePlugin(1, "tab.app"));
    Settle();
    // Plug-in panels come and go with their programs: the user's layout stays unchanged.
    EXPECT_FALSE(host->IsModified());
    EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));
}

TEST_F(PlacementTest, PluginPositionsOnAnUnsplitRoot)
{
    // Position 1 adds a tab, 2 and 3 split to the left and right, 4 and 5 to the top and bottom.
    // Position 4, for example, gives a horizontal split with the panel in the first pane and the
    // existing notebook in the second.
    for (int position = 1; position <= 5; ++position) {
        SCOPED_TRACE(position);
        Build(PlacementDoc("<splitter dir=\"unsplit\"><page>8114,8102</page></splitter>"));
        wxSplitterWindow* root = host->FindRootSplitter();
        auto* existing = dynamic_cast<wxAuiNotebook*>(root->GetWindow1());
        wxWindow* panel = host->EmbedQuotePlugin(position, "P", "p.app");
        ASSERT_NE(panel, nullptr);
        if (position == 1) {
            EXPECT_EQ(PageIds(existing).size(), 3u);
            EXPECT_EQ(existing->GetPage(2), panel);
        } else {
            ASSERT_TRUE(root->IsSplit());
            const bool first = position == 2 || position == 4;
            EXPECT_EQ(root->GetSplitMode(), position <= 3 ? wxSPLIT_VERTICAL : wxSPLIT_HORIZONTAL);
            EXPECT_EQ(first ? root->GetWindow2() : root->GetWindow1(), existing);
            EXPECT_EQ(panel->GetParent(), first ? root->GetWindow1() : root->GetWindow2());
        }
        EXPECT_TRUE(host->RemoveQuotePlugin(position, "p.app"));
        EXPECT_EQ(PageIds(existing).size(), 2u);
        // After positions 2 and 4 the notebook was the second pane, so the removal must make it
        // the first again.
        EXPECT_EQ(host->FindRootSplitter()->GetWindow1(), existing);
    }
    host->ClearLayout();
    EXPECT_EQ(host->EmbedQuotePlugin(1, "P", "p.app"), nullptr) << "no root";
}

TEST_F(PlacementTest, TheQuoteAreaTakesOnePlugin)
{
    auto* quotation = new FakeQuotation(host);
    // Has to happen before BuildDefault, which then places this panel as page 8100.
    modules[8100] = quotation;
    BuildDefault();
    // Position 6 makes no new panel and returns the quotation window's own container. The attached
    // flag decides whether the area is free.
    EXPECT_EQ(host->EmbedQuotePlugin(6, "Q", "q.app"), quotation->container);
    EXPECT_TRUE(quotation->attached);
    EXPECT_EQ(host->EmbedQuotePlugin(6, "Q2", "q2.app"), nullptr) << "a second plug-in is refused";
    EXPECT_TRUE(host->RemoveQuotePlugin(6, "q.app"));
    EXPECT_FALSE(quotation->attached);
    EXPECT_FALSE(quotation->showingContainer);
    missing.insert(8100);
    EXPECT_EQ(host->AttachPluginToQuoteArea(), nullptr);
}

// The size of a window as the X server has it.
wxSize ForeignSize(unsigned long window);

namespace {

// A foreign X client started for a test; killed when the test ends.
struct ForeignClient {
    pid_t pid = -1;
    unsigned long window = 0;
    // Starts the client with its standard output on a pipe and reads its window id from there. If
    // the pipe, the fork or the exec fails, window stays 0, which the test must check.
    ForeignClient()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            execl(QM_FOREIGN_CLIENT, QM_FOREIGN_CLIENT, static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and stdio buffers that
            // the child copied from the test process.
            _exit(127);
        }
        // The parent must drop its copy of the write end; otherwise the read below would never see
        // the end of the pipe if the client died without printing.
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        if (in) {
            if (std::fscanf(in, "%lu", &window) != 1) window = 0;
            std::fclose(in);
        }
    }
    void Kill()
    {
        // Guards the second call from the destructor, and a failed fork. With pid -1, kill would
        // signal every process this user may signal.
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        // Reaps the child so that no zombie stays behind. The window id is kept, as the test goes
        // on to use it as the id of a dead window.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~ForeignClient() { Kill(); }
};

} // namespace

TEST_F(PlacementTest, AForeignWindowFollowsItsPanelUntilItDies)
{
    if (!qm_embed::Available()) GTEST_SKIP() << "the display is not X11";
    const DefaultTree t = BuildDefault();
    auto* panel = dynamic_cast<ybPanel*>(host->EmbedQuotePlugin(5, "Foreign", "foreign.app"));
    ASSERT_NE(panel, nullptr);
    Settle();
    ForeignClient client;
    ASSERT_NE(client.window, 0u);
    ASSERT_TRUE(panel->EmbedForeignWindow(client.window));
    EXPECT_TRUE(wxtest::WaitFor([&] { return ForeignSize(client.window) == panel->GetClientSize(); }));

    // The plug-in is the lower pane at position 5, so moving the sash up to 200 makes its panel
    // taller.
    host->FindRootSplitter()->SetSashPosition(200);
    ASSERT_TRUE(wxtest::WaitFor([&] { return panel->GetClientSize().y > 300; }));
    EXPECT_TRUE(wxtest::WaitFor([&] { return ForeignSize(client.window) == panel->GetClientSize(); }))
        << "it follows the panel";
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "ForeignWindowEmbedded");

    client.Kill();
    EXPECT_TRUE(wxtest::WaitFor([&] { return panel->GetForeignWindow() == 0; })) << "it is gone";
    EXPECT_FALSE(panel->EmbedForeignWindow(client.window)) << "a dead window is not taken in";
    EXPECT_FALSE(qm_embed::FitForeignWindow(client.window, 10, 10));
    // Resizes the panel once more after its window has died, to run the resize path with nothing
    // embedded.
    host->FindRootSplitter()->SetSashPosition(400);
    wxtest::Settle(frame);
    EXPECT_TRUE(host->RemoveQuotePlugin(5, "foreign.app"));
    EXPECT_EQ(host->FindRootSplitter(), t.root);
}
