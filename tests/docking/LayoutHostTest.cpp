/*
 * Drives a layout host through whole layout documents and checks the resulting window tree, the
 * text written back and the modified flag. Most tests take the same path: a document is parsed or
 * loaded, the splitters and notebooks are built, Settle waits until the sash ratios are applied,
 * and only then are positions and pages read. Module panels belong to the fixture's map and move
 * from one tree to the next, while splitters and notebooks are looked up anew after a rebuild.
 * Platform settings and the tab lock are shared beyond a single test, so tests that change them
 * set them back.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "LayoutFixture.h"
#include "terminal/config/PlatformConfig.h"

#include <wx/uiaction.h>

namespace {

// Compared as a whole string with what the writer produces, so indentation, attribute order and
// the final newline all count. It also serves as the expected result whenever a bad or absent file
// falls back to the default tree. A change to the default layout or to the writer's format has to
// be made here too.
const char kDefaultDocument[] =
    "<splitterlayout style=\"3\">\n"
    "    <splitter dir=\"horizontal\" position=\"0.5\" gravity=\"0.5\">\n"
    "        <page>8100S</page>\n"
    "        <splitter dir=\"vertical\" position=\"0.5\" gravity=\"0.5\">\n"
    "            <page>8114,8102,8113,8128,8110,8106,8129</page>\n"
    "            <page>8101</page>\n"
    "        </splitter>\n"
    "    </splitter>\n"
    "</splitterlayout>\n";

// Gives an empty string when the file cannot be opened, so a caller that must tell an absent file
// from an empty one has to check for that itself. Binary mode keeps the bytes exactly as stored.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Named by the process, so that suites run side by side on one machine keep apart.
std::string TempPath(const std::string& name)
{
    // The same name gives the same path throughout one process, so a test can write, reload and
    // delete its file by name.
    return std::string(P_tmpdir) + "/qm_docking_" + std::to_string(::getpid()) + "_" + name;
}

// The file at path was moved to "<path>.bad" with its text; the copy is removed.
bool KeptAside(const std::string& path, const std::string& text)
{
    struct stat st;
    // The stat on the copy comes first because ReadFile returns "" for a missing file as well;
    // without it the case with the empty document would pass with no copy at all. The last
    // condition tells a move from a mere copy: the original must be gone.
    const bool kept = ::stat((path + ".bad").c_str(), &st) == 0 && ReadFile(path + ".bad") == text &&
                      ::stat(path.c_str(), &st) != 0;
    // Removed after the comparison and whatever its result, so a copy left by one case cannot
    // answer for the next.
    std::remove((path + ".bad").c_str());
    return kept;
}

} // namespace

TEST_F(LayoutFixture, DefaultLayoutPlacesModulesAndHalvesBothSashes)
{
    host->BuildDefaultLayout();
    // The sashes get their places only once the ratios are applied at idle time; reading them
    // before this would compare unfinished positions.
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsShown());
    EXPECT_EQ(root->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(root->GetWindow1()->GetId(), 8100);
    auto* lower = dynamic_cast<wxSplitterWindow*>(root->GetWindow2());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(PageIds(lower->GetWindow1()), (std::vector<int>{8114, 8102, 8113, 8128, 8110, 8106, 8129}));
    EXPECT_EQ(PageIds(lower->GetWindow2()), (std::vector<int>{8101}));
    // A horizontal split divides the height and a vertical one the width, hence y here and x for
    // the lower splitter. Both halves are rounded down to whole pixels.
    EXPECT_EQ(root->GetSashPosition(), root->GetClientSize().y / 2);
    EXPECT_EQ(lower->GetSashPosition(), lower->GetClientSize().x / 2);
    EXPECT_EQ(host->GetLayoutStyle(), 3);
    // One single panel, seven pages on the left and one on the right: 1 + 7 + 1 = 9.
    EXPECT_EQ(host->GetPageCount(), 9);
    wxtest::SaveScreenshot(frame, "DefaultLayout");

    const std::string path = TempPath("default.xml");
    ASSERT_TRUE(host->SaveLayout(path));
    EXPECT_EQ(ReadFile(path), kDefaultDocument);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions: read
    // and write for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's layout is the user's alone";

    // Loading the saved file rebuilds the same tree.
    host->LoadLayout(path);
    Settle();
    EXPECT_EQ(host->LayoutToXml(), kDefaultDocument);
    std::remove(path.c_str());
}

TEST_F(LayoutFixture, MultiAccountTableHasNoFundsButTheMultiPositionPage)
{
    // The setting is global and matters only while the layout is built, so it is put back right
    // after the build, before a failing assertion could leave the test early and carry it into
    // others.
    PlatformCfg::NetVersion = true;
    host->BuildDefaultLayout();
    PlatformCfg::NetVersion = false;
    Settle();
    auto* lower = dynamic_cast<wxSplitterWindow*>(host->FindRootSplitter()->GetWindow2());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(PageIds(lower->GetWindow1()), (std::vector<int>{8114, 8102, 8113, 8128, 8106, 8129, 8131}));
    // The provider counts its calls, so zero shows that 8110 was not even requested, rather than
    // created and left out of the notebook. In the list above 8131 stands at the end, not in the
    // place of 8110.
    EXPECT_EQ(asked.count(8110), 0u);
}

namespace {

// The attributes are pasted directly behind the element name, so rootAttrs must bring its own
// leading space. Passing other attributes replaces the default style instead of adding to it.
std::string Doc(const std::string& tree, const std::string& rootAttrs = " style=\"3\"")
{
    return "<splitterlayout" + rootAttrs + ">" + tree + "</splitterlayout>";
}

void WriteFile(const std::string& path, const std::string& data)
{
    // Truncation matters because the cases reuse one path: a shorter document must not keep the
    // tail of a longer one. The stream closes on return, so the data is in the file before the
    // host loads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

} // namespace

TEST_F(LayoutFixture, InvalidDocumentsGiveTheDefaultLayout)
{
    const std::string two = "<page>8100S</page><page>8101</page>";
    // Some pairs mark a border. "8101, 8102,,0,abc" passes because two usable ids remain, while
    // "0,-3,abc" has none and is refused. The binary text is given its length, 14, since it holds
    // a zero byte that would end a plain C string. The huge text has a valid tree followed by 2 <<
    // 20 = 2,097,152 spaces, so its size alone must make it fail.
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"single panel", Doc("<splitter dir=\"horizontal\">" + two + "</splitter>"), true},
        {"small s", Doc("<splitter dir=\"unsplit\"><page>8100s</page></splitter>"), true},
        {"loose list", Doc("<splitter dir=\"unsplit\"><page>8101, 8102,,0,abc</page></splitter>"), true},
        {"caption only", Doc("<splitter dir=\"unsplit\"><page>8100S</page></splitter>", " caption=\"Mine\""), true},
        {"id in two pages", Doc("<splitter dir=\"vertical\"><page>8101</page><page>8102,8101</page></splitter>"), false},
        {"id twice in a page", Doc("<splitter dir=\"unsplit\"><page>8102,8102</page></splitter>"), false},
        {"single and list", Doc("<splitter dir=\"vertical\"><page>8110S</page><page>8102,8110</page></splitter>"), false},
        {"three under vertical",
         Doc("<splitter dir=\"vertical\"><page>1</page><page>2</page><page>3</page></splitter>"), false},
        {"two under unsplit", Doc("<splitter dir=\"unsplit\">" + two + "</splitter>"), false},
        {"no dir", Doc("<splitter>" + two + "</splitter>"), false},
        {"other dir", Doc("<splitter dir=\"diagonal\">" + two + "</splitter>"), false},
        {"unknown element", Doc("<splitter dir=\"horizontal\"><page>8100S</page><panel>8101</panel></splitter>"), false},
        {"page without id", Doc("<splitter dir=\"horizontal\"><page>8100S</page><page>0,-3,abc</page></splitter>"), false},
        {"empty page", Doc("<splitter dir=\"horizontal\"><page>8100S</page><page/></splitter>"), false},
        {"other root", "<layout><splitter dir=\"unsplit\"><page>8100S</page></splitter></layout>", false},
        {"no tree", Doc(""), false},
        {"empty", "", false},
        {"truncated", std::string(kDefaultDocument).substr(0, 120), false},
        {"binary", std::string("\x01\xff<\0\x80splitter", 14), false},
        {"huge", Doc("<splitter dir=\"unsplit\"><page>8100S</page></splitter>") + std::string(2 << 20, ' '), false},
    };
    const std::string path = TempPath("cases.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host->ParseLayout(c.text), c.valid);
        // Accepted documents are checked by the parser only; what they build is covered by the
        // tests of pages and root attributes. Refused ones go on through a real file, to check the
        // fallback and the renaming.
        if (c.valid) continue;
        WriteFile(path, c.text);
        host->LoadLayout(path);
        Settle();
        EXPECT_EQ(host->LayoutToXml(), kDefaultDocument);
        // Kept aside, out of the way of the save at close.
        EXPECT_TRUE(KeptAside(path, c.text));
    }
    // A file that does not exist ends in the same default tree as a broken one.
    host->LoadLayout(TempPath("missing.xml"));
    Settle();
    EXPECT_EQ(host->LayoutToXml(), kDefaultDocument);
    // A refused file has been renamed by then, so this has something to delete only if a case
    // failed to move it.
    std::remove(path.c_str());
}

TEST_F(LayoutFixture, DeeplyNestedDocumentsFallBackWithoutACrash)
{
    // End tags hidden in comments, CDATA or attribute values do not close anything: 40 000 such
    // levels still overflow the parser's stack unless they are refused unread.
    const std::string path = TempPath("deep.xml");
    // Each filler holds two end tags that are not real ones. A scan that counted them would go up
    // one and down two per level, ending 40,000 levels at -40,000 instead of 40,000, and would let
    // the document through to the parser.
    for (const char* filler : {"", "<!--</splitter></splitter>-->", "<![CDATA[</splitter></splitter>]]>"}) {
        // The small depth is refused for its nesting though a parser could read it without
        // trouble; the large one must be refused before recursion starts.
        for (int depth : {40, 40000}) {
            SCOPED_TRACE(testing::Message() << filler << " " << depth);
            std::string text = "<splitterlayout>";
            for (int i = 0; i < depth; ++i) text += std::string("<splitter dir=\"unsplit\">") + filler;
            text += "<page>8101</page>";
            for (int i = 0; i < depth; ++i) text += "</splitter>";
            text += "</splitterlayout>";
            EXPECT_FALSE(host->ParseLayout(text));
            WriteFile(path, text);
            host->LoadLayout(path);
            Settle();
            EXPECT_EQ(host->LayoutToXml(), kDefaultDocument);
            EXPECT_TRUE(KeptAside(path, text));
        }
    }
    std::remove(path.c_str());
    // A tree as deep as allowed still builds.
    std::string text = "<splitterlayout>";
    // Exactly kMaxTreeDepth splitters are nested here, so the limit itself is still accepted.
    // Together with the refused depths above, this pins the check from both sides.
    for (int i = 0; i < qm_layout::kMaxTreeDepth; ++i) text += "<splitter dir=\"unsplit\">";
    text += "<page>8101</page>";
    for (int i = 0; i < qm_layout::kMaxTreeDepth; ++i) text += "</splitter>";
    text += "</splitterlayout>";
    EXPECT_TRUE(host->ParseLayout(text));
}

TEST_F(LayoutFixture, PagesBuildSinglePanelsAndNotebooks)
{
    // A bare panel results only from one id with a capital S. With a small s the id is still read
    // as 8100 but sits in a notebook of one page, and in a list such as "8100S,8101" the S has no
    // effect. Blanks, empty entries, 0 and words are dropped from a list.
    struct Case {
        const char* page;
        bool single;
        std::vector<int> ids;
    } cases[] = {
        {"8100S", true, {8100}},
        {"8100s", false, {8100}},
        {"8100S,8101", false, {8100, 8101}},
        {"8101, 8102,,0,abc", false, {8101, 8102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string text = Doc(std::string("<splitter dir=\"unsplit\"><page>") + c.page + "</page></splitter>");
        ASSERT_TRUE(host->ParseLayout(text));
        host->ApplyLayout(text);
        Settle();
        // An unsplit splitter keeps its only pane as window 1.
        wxWindow* pane = host->FindRootSplitter()->GetWindow1();
        ASSERT_NE(pane, nullptr);
        // A single pane is the module panel itself, so its window id is the module id. In the
        // other branch PageIds returns an empty list for anything but a notebook, so a pane of the
        // wrong kind fails there as well.
        if (c.single)
            EXPECT_EQ(pane->GetId(), c.ids[0]);
        else
            EXPECT_EQ(PageIds(pane), c.ids);
    }
}

TEST_F(LayoutFixture, RootAttributesAreReadAndWrittenBack)
{
    const std::string page = "<splitter dir=\"unsplit\"><page>8100S</page></splitter>";
    // This document has a caption and no style, the next a style and no caption. Applied in this
    // order they show that a missing style means 3 and that a missing caption clears the earlier
    // name instead of leaving "Mine".
    host->ApplyLayout(Doc(page, " caption=\"Mine\""));
    EXPECT_EQ(host->GetLayoutStyle(), 3);
    EXPECT_EQ(host->GetLayoutName(), "Mine");
    host->ApplyLayout(Doc(page, " style=\"2\""));
    EXPECT_EQ(host->GetLayoutStyle(), 2);
    EXPECT_EQ(host->GetLayoutName(), "");
    EXPECT_NE(host->LayoutToXml().find("<splitterlayout style=\"2\">"), std::string::npos);
    // A Chinese name is written in GBK.
    host->SetLayoutName(wxString::FromUTF8("\xe6\x88\x91\xe7\x9a\x84"));
    // The two characters take six bytes in UTF-8 and four here, two for each. Searching for the
    // raw bytes checks the encoding itself, which a comparison of decoded strings would miss.
    EXPECT_NE(host->LayoutToXml().find("caption=\"\xce\xd2\xb5\xc4\""), std::string::npos);
}

TEST_F(LayoutFixture, PositionsBecomeRatiosOfTheSplitter)
{
    // A height of 600 makes the expected sashes whole pixels: 0.3 gives 180, 0.25 gives 150 and
    // the fallback ratio of 0.5 gives 300.
    frame->SetClientSize(800, 600);
    ASSERT_TRUE(wxtest::WaitFor([&] { return host->GetClientSize() == wxSize(800, 600); }));
    const std::string panes = "<page>8100S</page><page>8101</page>";
    // A missing, empty or unreadable position and one beyond the range, such as 1.5, count as one
    // half. The gravity of 7 is refused on its own: the position beside it, 0.25, is still used.
    struct Case {
        const char* attrs;
        int sash;
    } cases[] = {
        {" position=\"0.3\"", 180}, {"", 300}, {" position=\"\"", 300}, {" position=\"abc\"", 300},
        {" position=\"1.5\"", 300}, {" position=\"0.25\" gravity=\"7\"", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        // The absent file brings in the default tree, so a sash left from the previous case cannot
        // satisfy this one; four cases in the table expect the same 300.
        host->LoadLayout(TempPath("none.xml"));  // something else first
        const std::string text = Doc(std::string("<splitter dir=\"horizontal\"") + c.attrs + ">" + panes + "</splitter>");
        ASSERT_TRUE(host->ParseLayout(text));
        host->ApplyLayout(text);
        Settle();
        wxSplitterWindow* root = host->FindRootSplitter();
        // The expected sashes hold for this height only, so a different one stops the test here
        // instead of showing up as a wrong ratio.
        ASSERT_EQ(root->GetClientSize().y, 600);
        EXPECT_EQ(root->GetSashPosition(), c.sash);
        EXPECT_DOUBLE_EQ(root->GetSashGravity(), 0.5);
    }
}

TEST_F(LayoutFixture, MaximisingRestoresTheStoredProportion)
{
    host->BuildDefaultLayout();
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    const int half = root->GetClientSize().y / 2;
    // Moves the sash far from the middle, so that staying put and returning to one half give
    // clearly different positions.
    root->SetSashPosition(100);
    ASSERT_EQ(root->GetSashPosition(), 100);
    // A size event without a change of state leaves the hand-moved sash alone.
    frame->SetSize(frame->GetSize() + wxSize(0, 2));
    wxtest::Settle(frame);
    // Compared with the middle and not with 100, because the splitter's gravity may shift the sash
    // a little when the height changes by two pixels.
    EXPECT_NE(root->GetSashPosition(), half);
    // Setting the flag sends nothing by itself. The resize on the next line supplies the size
    // event in which the host can notice the new state and restore the stored ratio.
    host->maximized = true;
    frame->SetSize(frame->GetSize() - wxSize(0, 2));
    // Half is worked out again in each round, as the height is changing while the test waits.
    ASSERT_TRUE(wxtest::WaitFor([&] { return root->GetSashPosition() == root->GetClientSize().y / 2; }));
    host->maximized = false;
}

TEST_F(LayoutFixture, FundsSashIsRefusedButMarksTheLayoutModified)
{
    const std::string path = TempPath("funds.xml");
    // The funds panel 8110 sits as a single panel directly under the root, which is what makes the
    // root's sash special. The lower splitter holds ordinary notebooks and serves as the
    // counterexample.
    WriteFile(path, Doc("<splitter dir=\"horizontal\"><page>8110S</page>"
                        "<splitter dir=\"vertical\"><page>8114</page><page>8101</page></splitter></splitter>"));
    host->LoadLayout(path);
    Settle();
    // Loading must leave the flag clear; otherwise the checks below could not show that the sash
    // handler set it.
    EXPECT_FALSE(host->IsModified());
    auto* root = dynamic_cast<MySplitterWindow*>(host->FindRootSplitter());
    ASSERT_NE(root, nullptr);
    // The handler is called directly, without moving a sash. False refuses the new position, yet
    // the attempt still counts as a change of the layout.
    EXPECT_FALSE(root->OnSashPositionChange(50));
    EXPECT_TRUE(host->IsModified());

    // Cleared so that the flag seen after the second call comes from the lower splitter and not
    // from the root.
    host->SetModified(false);
    auto* lower = dynamic_cast<MySplitterWindow*>(root->GetWindow2());
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->OnSashPositionChange(50));
    EXPECT_TRUE(host->IsModified());

    // A save clears the flag only when the file was written.
    EXPECT_FALSE(host->SaveLayout("/nonexistent-folder/layout.xml"));
    EXPECT_TRUE(host->IsModified());
    EXPECT_TRUE(host->SaveLayout(path));
    EXPECT_FALSE(host->IsModified());
    std::remove(path.c_str());
}

TEST_F(LayoutFixture, RegisteredCaptionsWinAndAreCut)
{
    host->BuildDefaultLayout();
    wxWindow* orders = Module(8114);
    const int index = host->FindPageIndex(orders);
    ASSERT_GE(index, 0);
    EXPECT_EQ(host->GetPageCaption(index), "M8114");
    // The return value is the caption already on record, from the provider; the text passed in for
    // a known window is ignored.
    EXPECT_EQ(host->RegisterPage(orders, "other"), "M8114");

    const wxString longText(wxString('x', 100));
    host->SetPageCaption(index, longText);
    // The stored caption is cut to 63 characters, while the tab of the open notebook shows the
    // full 100, as checked below. The two must not be taken for the same string.
    EXPECT_EQ(host->GetPageCaption(index), wxString('x', 63));
    auto* nb = dynamic_cast<wxAuiNotebook*>(orders->GetParent());
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->GetPageText(nb->GetPageIndex(orders)), longText);

    // A Chinese caption is cut at a whole character.
    host->SetPageCaption(index, wxString(wxUniChar(0x59D4), 40));
    // The limit counts bytes. At two bytes per character 31 of them fill 62 of the 63, and a 32nd
    // would be split in the middle.
    EXPECT_EQ(host->GetPageCaption(index), wxString(wxUniChar(0x59D4), 31));

    // The changed caption survives a rebuild.
    host->BuildDefaultLayout();
    auto* again = dynamic_cast<wxAuiNotebook*>(orders->GetParent());
    ASSERT_NE(again, nullptr);
    // The new notebook takes its tab text from the stored caption, so it shows the 31 characters
    // and not the 40 that were set.
    EXPECT_EQ(again->GetPageText(again->GetPageIndex(orders)), wxString(wxUniChar(0x59D4), 31));
}

TEST_F(LayoutFixture, LockedTabsRefuseDropsAndKeepOtherNotebooks)
{
    host->BuildDefaultLayout();
    Settle();
    auto* lower = dynamic_cast<wxSplitterWindow*>(host->FindRootSplitter()->GetWindow2());
    auto* left = dynamic_cast<wxAuiNotebook*>(lower->GetWindow1());
    auto* right = dynamic_cast<wxAuiNotebook*>(lower->GetWindow2());
    // A notebook holding no registered page.
    auto* stray = new wxAuiNotebook(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, qm_layout::kNotebookStyle);
    stray->AddPage(new wxPanel(stray), "x");

    // The event starts out vetoed, so it ends as allowed only if a handler expressly allows it; a
    // target without a handler would count as refusing. It goes to the target and names the source
    // as its object. The capture is by reference, so the later call uses the left notebook of the
    // rebuilt tree.
    auto allowed = [&](wxAuiNotebook* target) {
        wxAuiNotebookEvent e(wxEVT_AUINOTEBOOK_ALLOW_DND, target->GetId());
        e.SetEventObject(left);
        e.Veto();
        target->GetEventHandler()->ProcessEvent(e);
        return e.IsAllowed();
    };
    host->LockTabs(true);
    // Asked without a host object, so the lock does not belong to one host. The unlocking further
    // down therefore also keeps it from reaching later tests.
    EXPECT_TRUE(ybAuiNotebook::IsTabsLocked());
    EXPECT_EQ(left->GetWindowStyleFlag() & qm_layout::kTabMoveBit, 0);
    EXPECT_EQ(right->GetWindowStyleFlag() & qm_layout::kTabMoveBit, 0);
    // wxTAB_TRAVERSAL is masked out because it may be set on the window without being part of the
    // notebook style under test.
    EXPECT_EQ(stray->GetWindowStyleFlag() & ~wxTAB_TRAVERSAL, qm_layout::kNotebookStyle);
    EXPECT_FALSE(allowed(right));

    // The default layout made while locked has no tab move.
    host->BuildDefaultLayout();
    // The rebuild made new splitters and notebooks, so the earlier pointers must not be used
    // again.
    lower = dynamic_cast<wxSplitterWindow*>(host->FindRootSplitter()->GetWindow2());
    left = dynamic_cast<wxAuiNotebook*>(lower->GetWindow1());
    EXPECT_EQ(left->GetWindowStyleFlag() & ~wxTAB_TRAVERSAL, qm_layout::kLockedNotebookStyle);

    host->LockTabs(false);
    // Unlocking changes the notebook that is already open; no rebuild is needed to get tab moving
    // back.
    EXPECT_EQ(left->GetWindowStyleFlag() & ~wxTAB_TRAVERSAL, qm_layout::kNotebookStyle);
    EXPECT_TRUE(allowed(dynamic_cast<wxAuiNotebook*>(lower->GetWindow2())));
    stray->Destroy();
}

TEST_F(LayoutFixture, ActivatePageOfSelectsTheTab)
{
    host->BuildDefaultLayout();
    wxWindow* positions = Module(8128);
    auto* nb = dynamic_cast<wxAuiNotebook*>(positions->GetParent());
    ASSERT_NE(nb, nullptr);
    // Starting from the first tab matters: 8128 is the fourth page, index 3, so the selection
    // really has to move.
    EXPECT_EQ(nb->GetSelection(), 0);
    ActivatePageOf(positions);
    EXPECT_EQ(nb->GetSelection(), nb->GetPageIndex(positions));
    ActivatePageOf(Module(8100));  // a single panel: nothing happens
}

namespace {

// Takes every page out of the notebook, as a drag to another notebook does.
void EmptyNotebook(wxAuiNotebook* nb, wxWindow* newParent)
{
    // Page 0 is taken each time because the rest move up. RemovePage detaches a page without
    // destroying it, but the page is still a child window of the notebook and would be destroyed
    // with it when it collapses. Giving it a new parent keeps the fixture's pointer valid, and
    // hiding it keeps it from showing loose in the host.
    while (nb->GetPageCount() > 0) {
        wxWindow* page = nb->GetPage(0);
        nb->RemovePage(0);
        page->Reparent(newParent);
        page->Hide();
    }
}

} // namespace

TEST_F(LayoutFixture, EmptiedNotebooksCollapse)
{
    // At the root: the root keeps the other pane alone.
    host->ApplyLayout(Doc("<splitter dir=\"vertical\"><page>8114</page><page>8101</page></splitter>"));
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    auto* right = dynamic_cast<wxAuiNotebook*>(root->GetWindow2());
    EmptyNotebook(right, host);
    // Emptying through RemovePage does not stand in for the drag's own event, so the collapse is
    // called by hand here. The test with the drag event covers the route through the handler.
    CollapseEmptyNotebook(right);
    EXPECT_FALSE(root->IsSplit());
    EXPECT_EQ(PageIds(root->GetWindow1()), (std::vector<int>{8114}));
    EXPECT_NE(host->LayoutToXml().find("dir=\"unsplit\""), std::string::npos);

    // Nested, on either side: the sibling takes the splitter's place.
    for (int side : {1, 2}) {
        SCOPED_TRACE(side);
        host->BuildDefaultLayout();
        Settle();
        root = host->FindRootSplitter();
        auto* lower = dynamic_cast<wxSplitterWindow*>(root->GetWindow2());
        auto* gone = dynamic_cast<wxAuiNotebook*>(side == 1 ? lower->GetWindow1() : lower->GetWindow2());
        // Fetched before the collapse, since the lower splitter is no longer part of the tree
        // afterwards and must not be asked for its panes.
        wxWindow* stays = side == 1 ? lower->GetWindow2() : lower->GetWindow1();
        EmptyNotebook(gone, host);
        CollapseEmptyNotebook(gone);
        EXPECT_EQ(root->GetWindow2(), stays);
        EXPECT_EQ(stays->GetParent(), root);
        // The tree after a collapse must still be one the reader accepts, or the saved layout
        // would be set aside at the next load.
        EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));
    }

    // The lone pane of a nested unsplit splitter: the root's other pane remains.
    host->ApplyLayout(Doc("<splitter dir=\"horizontal\"><page>8100S</page>"
                          "<splitter dir=\"unsplit\"><page>8101</page></splitter></splitter>"));
    Settle();
    root = host->FindRootSplitter();
    auto* inner = dynamic_cast<wxSplitterWindow*>(root->GetWindow2());
    auto* lone = dynamic_cast<wxAuiNotebook*>(inner->GetWindow1());
    EmptyNotebook(lone, host);
    CollapseEmptyNotebook(lone);
    // Two levels go at once here: the inner splitter has no pane left to put in its place, so the
    // root loses that whole side.
    EXPECT_FALSE(root->IsSplit());
    EXPECT_EQ(root->GetWindow1()->GetId(), 8100);
}

TEST_F(LayoutFixture, DragDoneSelectsTheSourceAndCollapsesIt)
{
    const DefaultTree t = BuildDefault();
    wxSplitterWindow* root = t.root;
    wxAuiNotebook* left = t.left;
    wxAuiNotebook* right = t.right;
    wxWindow* order = Module(8101);
    // Some window managers do not hand over the keyboard focus. The checks below depend on it, so
    // the test is skipped rather than failed.
    if (!IsFocusWithin(order)) GTEST_SKIP() << "no keyboard focus here";
    EXPECT_TRUE(IsFocusWithin(frame));
    EXPECT_FALSE(IsFocusWithin(Module(8100)));
    EXPECT_EQ(host->FindFocusedPage(), order);

    // The order entry page goes from the right notebook to the left one.
    right->RemovePage(0);
    order->Reparent(left);
    left->AddPage(order, "M8101", true);
    order->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return host->FindFocusedPage() == order; }));
    // Cleared after the move, so that the flag checked below can only come from the drag event.
    host->SetModified(false);
    wxAuiNotebookEvent done(wxEVT_AUINOTEBOOK_DRAG_DONE, right->GetId());
    done.SetEventObject(right);
    // Index 5 does not exist in the emptied notebook, so the handler has to cope with a selection
    // past the end; the result must be no selection.
    done.SetSelection(5);
    right->GetEventHandler()->ProcessEvent(done);
    EXPECT_TRUE(host->IsModified());
    EXPECT_EQ(right->GetSelection(), wxNOT_FOUND);
    // Waited for instead of read at once, so the collapse may finish after the event has returned.
    // The root then has the same minimum size as the left notebook, which has moved up into the
    // lower splitter's place.
    ASSERT_TRUE(wxtest::WaitFor([&] { return root->GetMinSize() == wxSize(200, 220); }));
    EXPECT_EQ(root->GetWindow2(), left);
    EXPECT_EQ(left->GetMinSize(), wxSize(200, 220));
    EXPECT_EQ(root->GetMinSize(), wxSize(200, 220));
}

TEST_F(LayoutFixture, WriterLeavesOutPanesTheReaderWouldReject)
{
    // A notebook left with a plug-in panel only.
    host->ApplyLayout(Doc("<splitter dir=\"vertical\"><page>8114</page><page>8101</page></splitter>"));
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    auto* right = dynamic_cast<wxAuiNotebook*>(root->GetWindow2());
    EmptyNotebook(right, host);
    // The panel never went through the provider and has no module id to save. A notebook holding
    // nothing else must be written as if it were absent, since the reader refuses a page without a
    // usable id.
    auto* plugin = new ybPanel(right);
    right->AddPage(plugin, "plug-in");
    std::string text = host->LayoutToXml();
    EXPECT_TRUE(host->ParseLayout(text)) << text;
    EXPECT_NE(text.find("dir=\"unsplit\""), std::string::npos);
    // A minus sign anywhere in the text would mean that a negative window id had been written.
    EXPECT_EQ(text.find("-"), std::string::npos);

    // A splitter of no size writes no position; reading an empty one keeps the ratio at a half.
    auto* hidden = new TestHost(frame);
    hidden->SetSize(0, 0);
    // This host needs a provider of its own, because the fixture's panels are created as children
    // of the other host. The caption is left as it came.
    hidden->SetModuleProvider([hidden](int id, wxWindow*& w, wxString& caption) {
        w = new wxPanel(hidden, id);
        return true;
    });
    hidden->ApplyLayout(Doc("<splitter dir=\"vertical\" position=\"\"><page>1</page><page>2</page></splitter>"));
    auto* zero = dynamic_cast<MySplitterWindow*>(hidden->FindRootSplitter());
    ASSERT_NE(zero, nullptr);
    EXPECT_FLOAT_EQ(zero->GetRatio(), 0.5f);
    text = hidden->LayoutToXml();
    // The position is a share of the splitter's size, which has no meaning at size zero. Gravity
    // does not depend on the size and is still written.
    EXPECT_EQ(text.find("position"), std::string::npos) << text;
    EXPECT_NE(text.find("gravity=\"0.5\""), std::string::npos) << text;
    EXPECT_TRUE(hidden->ParseLayout(text));
    hidden->Destroy();
}

TEST_F(LayoutFixture, MissingWindowsLeaveTheOtherPaneShown)
{
    // The provider now returns false for 8100, as for a module that cannot be created.
    missing = {8100};
    host->BuildDefaultLayout();
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    EXPECT_FALSE(root->IsSplit());
    // With the upper pane missing, the lower splitter is no longer window 2: an unsplit splitter
    // holds its remaining pane as window 1.
    auto* lower = dynamic_cast<wxSplitterWindow*>(root->GetWindow1());
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->IsShown());
    EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));

    host->ApplyLayout(Doc("<splitter dir=\"horizontal\"><page>8100S</page><page>8101</page></splitter>"));
    Settle();
    root = host->FindRootSplitter();
    EXPECT_FALSE(root->IsSplit());
    EXPECT_EQ(PageIds(root->GetWindow1()), (std::vector<int>{8101}));
    // This needs the panel and its parents to be shown, so a notebook or splitter left hidden
    // after the missing pane would fail here.
    EXPECT_TRUE(Module(8101)->IsShownOnScreen());

    // A page right below the root goes into an unsplit root splitter and is written back.
    missing.clear();
    host->ApplyLayout(Doc("<page>8114,8101</page>"));
    Settle();
    root = host->FindRootSplitter();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(PageIds(root->GetWindow1()), (std::vector<int>{8114, 8101}));
    EXPECT_NE(host->LayoutToXml().find("<page>8114,8101</page>"), std::string::npos);
}

TEST_F(LayoutFixture, ShippedLayoutSetsAreValidWithTheirStyles)
{
    // Indexed by n - 1: set 1 has style 3, set 2 style 0, set 3 style 1 and set 4 style 2.
    const int styles[4] = {3, 0, 1, 2};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // The path is relative, so the test must run in the folder that contains layout. A file
        // that cannot be read gives an empty text, which the parser refuses, and the next line
        // stops the test.
        const std::string text = ReadFile("layout/" + std::to_string(n) + ".layout");
        ASSERT_TRUE(host->ParseLayout(text));
        host->LoadLayout("layout/" + std::to_string(n) + ".layout");
        Settle();
        EXPECT_EQ(host->GetLayoutStyle(), styles[n - 1]);
        EXPECT_TRUE(host->GetLayoutName().empty());
        // Module creates a panel directly under the host when none exists, so a set that never
        // placed 8101 fails here.
        EXPECT_NE(Module(8101)->GetParent(), host);
        if (n == 1) {
            EXPECT_EQ(host->LayoutToXml(), kDefaultDocument);
        }
        wxtest::SaveScreenshot(frame, "LayoutSet" + std::to_string(n));
    }
}

TEST_F(LayoutFixture, DraggingTheLastTabAwayCollapsesItsNotebook)
{
    const DefaultTree t = BuildDefault();
    wxSplitterWindow* root = t.root;
    wxAuiNotebook* left = t.left;
    wxAuiNotebook* right = t.right;

    // Press on the order entry tab and drop it on the tab row of the left notebook.
    const wxPoint from = right->ClientToScreen(wxPoint(30, 12));
    const wxPoint to = left->ClientToScreen(wxPoint(left->GetClientSize().x - 20, 12));
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    // The condition is never true, so this waits out its full time while events are handled; the
    // press must not come before the motion has been seen.
    wxtest::WaitFor([] { return false; }, 50);
    sim.MouseDown();
    for (int i = 1; i <= 20; ++i) {
        // Many small steps make the notebook see a drag and not a jump. Multiplying before
        // dividing makes the last step, 20 / 20, land exactly on the target.
        sim.MouseMove(from + (to - from) * i / 20);
        wxtest::WaitFor([] { return false; }, 20);
    }
    sim.MouseUp();
    // The drop and the collapse are waited for one after the other, so a failure tells whether the
    // tab never arrived or the empty notebook stayed.
    ASSERT_TRUE(wxtest::WaitFor([&] { return Module(8101)->GetParent() == left; })) << "the drag did not arrive";
    ASSERT_TRUE(wxtest::WaitFor([&] { return root->GetWindow2() == left; }));
    EXPECT_TRUE(host->IsModified());
    EXPECT_EQ(PageIds(left).back(), 8101);
    wxtest::WaitFor([] { return false; }, 500);
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "TabDraggedAway");
    for (wxWindow* w : host->GetChildren()) printf("host child %s id %d shown %d pos %d,%d size %d,%d\n", (const char*)wxString(w->GetClassInfo()->GetClassName()).utf8_str(), w->GetId(), w->IsShown(), w->GetPosition().x, w->GetPosition().y, w->GetSize().x, w->GetSize().y);
    EXPECT_TRUE(host->ParseLayout(host->LayoutToXml()));
}

// A pane's repaint alone (the splitters around it not drawn again) and a sash moved by hand
// show what a repaint of the whole host shows.
TEST_F(LayoutFixture, PaneRepaintsAndSashMovesMatchAWholeRepaint)
{
    host->BuildDefaultLayout();
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    ASSERT_NE(root, nullptr);
    auto* lower = dynamic_cast<wxSplitterWindow*>(root->GetWindow2());
    ASSERT_NE(lower, nullptr);
    // Takes a picture as things stand, forces a full repaint and takes another. Any difference is
    // something the partial repaint left stale or drew wrongly. An assertion in here ends only
    // this lambda, not the test.
    const auto same = [&](const char* what) {
        const wxImage shown = wxtest::Grab(host);
        host->Refresh();
        Settle();
        const wxImage whole = wxtest::Grab(host);
        ASSERT_TRUE(shown.IsOk() && whole.IsOk()) << what;
        ASSERT_EQ(shown.GetSize(), whole.GetSize()) << what;
        // wxImage keeps three bytes for each pixel, red, green and blue, hence the factor 3 in the
        // length.
        EXPECT_EQ(0, std::memcmp(shown.GetData(), whole.GetData(), 3 * shown.GetWidth() * shown.GetHeight())) << what;
    };
    root->GetWindow1()->Refresh();
    lower->GetWindow2()->Refresh();
    Settle();
    same("panes");
    // The two moves do not disturb each other: the lower sash runs along the width, while the
    // root's changes only the lower splitter's height.
    lower->SetSashPosition(lower->GetSashPosition() - 40);
    root->SetSashPosition(root->GetSashPosition() + 30);
    Settle();
    same("sashes");
    wxtest::SaveScreenshot(frame, "PaneRepaintsMatchAWholeRepaint");
}

// In the option run modes a loaded layout that does not name the option board gets its page,
// last in the notebook of the first default list it shows, else its first notebook; a layout
// naming the board keeps it where it is; the futures run mode adds nothing.
TEST_F(LayoutFixture, OptionRunModesGiveLoadedLayoutsTheBoardsPage)
{
    const std::string lists = "<page>8114,8102,8113,8128,8110,8106,8129</page>";
    // The second to last notebook case has the full default list on the left, yet the board stays
    // with 8101 because the document names it there. With single panels only there is no notebook
    // to take the page, so none is added.
    const struct {
        const char* name;
        int runMode;
        std::string text;           // the document; "" reads the shipped set file
        int set;
        std::vector<int> boardTabs; // the pages of the board's notebook; empty: no board page
    } cases[] = {
        {"standard set", 2, "", 1, {8114, 8102, 8113, 8128, 8110, 8106, 8129, 8138}},
        {"classic set", 3, "", 2, {8114, 8113, 8128, 8102, 8110, 8106, 8129, 8138}},
        {"simple set", 2, "", 3, {8113, 8128, 8110, 8138}},
        {"quick set, instruments beside the quotes", 2, "", 4, {8114, 8113, 8128, 8102, 8110, 8129, 8138}},
        {"no list: the first notebook", 2,
         Doc("<splitter dir=\"vertical\"><page>8100S</page><page>8101</page></splitter>"), 0, {8101, 8138}},
        {"board named elsewhere stays", 2,
         Doc("<splitter dir=\"vertical\">" + lists + "<page>8101,8138</page></splitter>"), 0, {8101, 8138}},
        {"single panels only", 2, Doc("<splitter dir=\"vertical\"><page>8100S</page><page>8101S</page></splitter>"),
         0, {}},
        {"futures run mode", 1, "", 1, {}},
    };
    const std::string path = TempPath("runmode.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of 8138 does not include requests from earlier ones.
        asked.clear();
        PlatformCfg::RunMode = c.runMode;
        // The shipped set is copied to a temporary file, since the case saves to the same path
        // later and must not overwrite the original. The run mode is already set, because it is
        // read when the layout loads.
        WriteFile(path, c.text.empty() ? ReadFile("layout/" + std::to_string(c.set) + ".layout") : c.text);
        host->LoadLayout(path);
        Settle();
        // The page added by the run mode is not a change by the user and must not mark the layout
        // modified.
        EXPECT_FALSE(host->IsModified());
        if (c.boardTabs.empty()) {
            // The count is used because calling Module(8138) would itself create the panel.
            EXPECT_EQ(asked.count(8138), 0u);
        } else {
            EXPECT_EQ(PageIds(Module(8138)->GetParent()), c.boardTabs);
            // Saved and loaded again: the one page stays where it is.
            const std::string saved = host->LayoutToXml();
            ASSERT_TRUE(host->SaveLayout(path));
            host->LoadLayout(path);
            Settle();
            // The saved text names the board by now, so loading it must not add a second page;
            // equal text shows that nothing was added or moved.
            EXPECT_EQ(host->LayoutToXml(), saved);
        }
    }
    // The setting is global; 1 is the futures run mode, in which layouts get no extra page.
    PlatformCfg::RunMode = 1;
    std::remove(path.c_str());
}
