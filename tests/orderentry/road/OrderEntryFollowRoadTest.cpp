// The order entry window of the built program follows what changes while it is open: volume
// multiples set in the settings dialog, the default layout restored, a layout of another style
// loaded, and a contract changed without a quote; each shown by an order at ctpfront.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// The advanced page's row in the settings tree.
constexpr int kAdvancedRow = 11;

// The front's line of its first order of the contract; "" before it came.
std::string EnteredLine(const ProgramRun& run, const std::string& contract)
{
    const std::string log = run.Read("front.err");
    const size_t at = log.find("of " + contract + " entered");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// The main window and the order entry's input panel, found by its buy colour in the window's
// lower half (the window is read again each round: a restored layout sizes it anew).
struct Entry {
    wxRect main, panel;
};
bool FindPanel(Entry& e)
{
    return xdrive::WaitUntil(
        [&] {
            e.main = xdrive::FindWindowRect(kMainTitle);
            if (e.main.IsEmpty()) return false;
            xdrive::WaitScreenStable(e.main, 300ms, 5s);
            e.panel = BuyColourRect(wxRect(e.main.x, e.main.y + e.main.height / 2, e.main.width, e.main.height / 2));
            return !e.panel.IsEmpty();
        },
        30s);
}

// The information box's line of the default volume and its multiple, below the panel's buttons.
wxRect DefaultVolumeLine(const wxRect& panel) { return wxRect(panel.x, panel.y + 214, panel.width, 18); }

// Types the contract into the panel, sends with the button below it and answers the confirm
// dialog with y; false when no dialog came.
bool TypeAndSend(const wxRect& panel, const std::string& contract)
{
    CloseInfoPopups();
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), contract);
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    return SendFromPanel(panel);
}

// The program in a large window with the mouse panes off, against ctpfront started with the
// arguments, logged in and the panel found; the main window's X id, 0 when a step failed.
unsigned long StartAtPanel(ProgramRun& run, Entry& e, const std::vector<std::string>& frontArgs)
{
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    KeyboardOnlyInput(run);
    if (!run.StartFront(frontArgs) || !run.StartTerminal()) return 0;
    const unsigned long window = LogInToMainWindow(run);
    return window && FindPanel(e) ? window : 0;
}

// Waits for the front's first order of the contract and checks its line holds the text.
void ExpectEntered(const ProgramRun& run, const std::string& contract, const std::string& text)
{
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !EnteredLine(run, contract).empty(); }, 60s))
        << "an order of " << contract << " at the front\n" << run.Read("front.err");
    EXPECT_NE(std::string::npos, EnteredLine(run, contract).find(text)) << EnteredLine(run, contract);
}

// StartAtPanel with a multiple of 2 on F4 in the system settings (the settings' first row) and
// the price prompt answered yes.
unsigned long StartWithF4Multiple(ProgramRun& run, Entry& e)
{
    run.Edit("syscfg.xml", "<OrderMultiDataNum>0</OrderMultiDataNum>", "<OrderMultiDataNum>1</OrderMultiDataNum>");
    run.Edit("syscfg.xml", "<OrderMultiData/>", "<OrderMultiData><item ShortKey=\"F4\" Volume=\"2\"/></OrderMultiData>");
    run.SetModalAnswers("yes");
    return StartAtPanel(run, e, {"--quote-rate", "0"});
}

} // namespace

// F4 multiplies the default volume by 2 from the start; the default layout restored, the
// multiple is 1 again.
TEST(OrderEntryFollowRoad, TheDefaultLayoutResetsTheVolumeMultiple) {
    ProgramRun run;
    Entry e;
    const unsigned long window = StartWithF4Multiple(run, e);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Click(wxPoint(e.panel.x + 100, e.panel.y + 13));
    xdrive::Key(WXK_F4);
    ASSERT_TRUE(TypeAndSend(e.panel, "rb2510")) << xdrive::MappedTitles();
    ExpectEntered(run, "rb2510", "volume 2 (");

    // The default layout restored: the multiple is 1 again.
    SettleInfoPopups();
    // The menu is opened from the quotation table.
    xdrive::Click(wxPoint(e.main.x + e.main.width / 2, e.main.y + 300));
    OpenMenuBar(window);
    for (int i = 0; i < kDemoOptionsMenu; ++i) xdrive::Key(WXK_RIGHT);
    xdrive::Key(WXK_UP);
    xdrive::Key(WXK_RETURN);
    const bool asked = run.WaitStderr("MODALBOX\t", 20s);
    if (!asked) xdrive::Screenshot(e.main, "OrderEntryFollowRoad_DefaultLayoutMenu");
    ASSERT_TRUE(asked) << xdrive::MappedTitles();
    // The main window keeps its size; the restored layout's repaint, looked at above the status
    // bar, whose clock changes every second, and for less than the on-time of the panel's
    // blinking text cursor.
    EXPECT_TRUE(xdrive::WaitScreenStable(AboveStatusBar(xdrive::FindWindowRect(kMainTitle)), 500ms, 20s))
        << "awaited the restored layout's repaint";
    const bool found = FindPanel(e);
    xdrive::Screenshot(e.main, "OrderEntryFollowRoad_DefaultLayout");
    ASSERT_TRUE(found) << xdrive::MappedTitles();
    ASSERT_TRUE(TypeAndSend(e.panel, "rb2509")) << xdrive::MappedTitles();
    ExpectEntered(run, "rb2509", "volume 1 (");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// F5 made a multiple of 3 in the settings while the panel is open: F5 then gives 3 lots.
TEST(OrderEntryFollowRoad, NewVolumeMultiplesWorkAtOnce) {
    ProgramRun run;
    Entry e;
    const unsigned long window = StartWithF4Multiple(run, e);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    SettleInfoPopups();
    xdrive::Click(wxPoint(e.main.x + e.main.width / 2, e.main.y + 300));
    const wxRect dlg = OpenSettings(window, kDemoOptionsMenu);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    ASSERT_TRUE(ShowSettingsPage(dlg, kAdvancedRow)) << xdrive::MappedTitles();
    ASSERT_TRUE(AddF5VolumeMultiple(dlg, 1, "3")) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "OrderEntryFollowRoad_VolumeMultiple");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(515, 390));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 10s));
    // F5 in the contract field, again until the information box's default volume line shows a
    // multiple (the main window takes clicks only a while after the dialog went, and the panel
    // learns the new multiple from a queued notice).
    const wxRect multipleLine = DefaultVolumeLine(e.panel);
    xdrive::WaitScreenStable(multipleLine, 300ms, 10s);
    const wxImage single = xdrive::GrabScreen(multipleLine);
    ASSERT_TRUE(xdrive::WaitUntil([&] {
        xdrive::Click(wxPoint(e.panel.x + 100, e.panel.y + 13));
        xdrive::Key(WXK_F5);
        return xdrive::WaitScreenChange(multipleLine, single, 5s);
    }, 60s)) << "awaited F5's multiple in the default volume line";
    ASSERT_TRUE(TypeAndSend(e.panel, "rb2511")) << xdrive::MappedTitles();
    ExpectEntered(run, "rb2511", "volume 3 (");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(OrderEntryFollowRoad, AContractChangedWithoutAQuoteKeepsTheTypedPrice) {
    ProgramRun run;
    // The price prompt without a reference price is answered yes.
    run.SetModalAnswers("yes");
    Entry e;
    const unsigned long window = StartAtPanel(run, e, {"--no-quotes"});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    TypeInto(wxPoint(e.panel.x + 100, e.panel.y + 13), "rb2510");
    TypeInto(wxPoint(e.panel.x + 100, e.panel.y + 81), "3100");
    ASSERT_TRUE(TypeAndSend(e.panel, "rb2509")) << xdrive::MappedTitles();
    xdrive::Screenshot(e.main, "OrderEntryFollowRoad_NoQuote");
    ExpectEntered(run, "rb2509", "price 3100.0000");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(OrderEntryFollowRoad, ALayoutOfAnotherStyleBringsBackTheStandardModeWithoutTheFivePriceList) {
    ProgramRun run;
    // The layout menu is there outside the option run modes.
    run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>1</RunMode>");
    Entry e;
    const unsigned long window = StartAtPanel(run, e, {"--quote-rate", "0"});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Screenshot(e.main, "OrderEntryFollowRoad_RunModeOne");
    // The five-level list shown, then the condition mode.
    const wxRect before = e.panel;
    xdrive::Click(wxPoint(e.panel.x + 10, e.panel.y + 244));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return FindPanel(e) && e.panel.x != before.x; }, 10s));
    xdrive::Click(wxPoint(e.main.x + 243, e.main.y + 49));
    xdrive::WaitScreenStable(e.main, 300ms, 10s);
    xdrive::Screenshot(e.main, "OrderEntryFollowRoad_ConditionWithList");
    // The classic layout (style 0) loaded.
    xdrive::Click(wxPoint(e.main.x + e.main.width / 2, e.main.y + 300));
    LoadClassicLayout(window);
    EXPECT_TRUE(xdrive::WaitScreenStable(AboveStatusBar(xdrive::FindWindowRect(kMainTitle)), 500ms, 20s))
        << "awaited the loaded layout's repaint";
    const bool found = FindPanel(e);
    xdrive::Screenshot(e.main, "OrderEntryFollowRoad_ClassicLayout");
    ASSERT_TRUE(found);
    // The layout puts the order entry at the window's left edge: the panel stands there only
    // without the list before it.
    EXPECT_LT(e.panel.x - e.main.x, 100) << "the five-level list hidden";
    // The standard panel's send button sends a limit order at once.
    ASSERT_TRUE(TypeAndSend(e.panel, "rb2510")) << xdrive::MappedTitles();
    ExpectEntered(run, "rb2510", "volume 1 (");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
