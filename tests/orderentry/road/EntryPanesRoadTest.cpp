// The mouse panes of the order entry in the built program against ctpfront, in the shipped
// layout and driven by real keys and clicks: the digit pad of the confirm dialog, the pick
// list and digit pad closed by Enter, Tab and Esc, the pick list again after the digit pad, and
// the volume pop-up's keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// Points of the standard panel's fields and its send button.
wxPoint ContractField(const wxRect& panel) { return wxPoint(panel.x + 100, panel.y + 13); }
wxPoint PriceField(const wxRect& panel) { return wxPoint(panel.x + 100, panel.y + 81); }
wxPoint VolumeField(const wxRect& panel) { return wxPoint(panel.x + 100, panel.y + 103); }
wxPoint SendButton(const wxRect& panel) { return wxPoint(panel.x + 42, panel.y + 145); }

// The windows (panes, pop-ups) shown now that were not shown in before.
std::vector<wxRect> NewPanes(const std::vector<wxRect>& before)
{
    std::vector<wxRect> panes;
    for (const wxRect& r : xdrive::MappedRects())
        if (std::find(before.begin(), before.end(), r) == before.end()) panes.push_back(r);
    return panes;
}

// What a click for a pane found: the pane that came, or why none did.
struct PaneClick {
    wxRect pane;      // empty when none came
    std::string why;  // "" when a pane came
};

// Clicks the point and waits for the pane that opens, clicking again while none came (a click
// while the panel lays itself out is lost, and the pick list comes only once the contracts are
// in). A pane that stood right under the point before the click (the field's own, left open) is
// no pane the click brought: then there is no click, and why says so.
PaneClick ClickForPane(const wxPoint& at)
{
    const std::vector<wxRect> before = xdrive::MappedRects();
    for (const wxRect& r : xdrive::UntitledWindows())
        if (r.x <= at.x && at.x <= r.GetRight() && r.y > at.y && r.y <= at.y + 30) {
            std::ostringstream why;
            why << "a pane was up at the field before the click: " << r.x << "," << r.y << " " << r.width << "x"
                << r.height;
            return {wxRect(), why.str()};
        }
    PaneClick found{wxRect(), "no pane came after three clicks"};
    for (int attempt = 0; attempt < 3 && found.pane.IsEmpty(); ++attempt) {
        xdrive::Click(at);
        xdrive::WaitUntil(
            [&] {
                const std::vector<wxRect> shown = NewPanes(before);
                if (!shown.empty()) found = {shown.front(), ""};
                return !shown.empty();
            },
            10s);
    }
    return found;
}

bool PaneShown(const wxRect& pane)
{
    const std::vector<wxRect> shown = xdrive::MappedRects();
    return std::find(shown.begin(), shown.end(), pane) != shown.end();
}

bool WaitPaneGone(const wxRect& pane) { return xdrive::WaitUntil([&] { return !PaneShown(pane); }, 10s); }

// Clicks the field for its pane (a screenshot under shot once it shows), then presses Esc; what
// went wrong, "" when the pane came and Esc closed it.
std::string EscClosesPaneOf(const wxPoint& field, const wxRect& main, const std::string& shot)
{
    const PaneClick click = ClickForPane(field);
    if (click.pane.IsEmpty()) return click.why;
    xdrive::Screenshot(main, shot);
    xdrive::Key(WXK_ESCAPE);
    return WaitPaneGone(click.pane) ? "" : "Esc left the pane open";
}

// The volumes of the front's entered orders of the contract, in order.
std::vector<int> EnteredVolumes(const std::string& log, const std::string& contract)
{
    std::vector<int> volumes;
    const std::string key = "of " + contract + " entered";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t v = log.find("volume ", at);
        if (v != std::string::npos && v < log.find('\n', at)) volumes.push_back(std::atoi(log.c_str() + v + 7));
    }
    return volumes;
}

bool WaitEntered(ProgramRun& run, const std::string& contract, size_t count)
{
    return xdrive::WaitUntil([&] { return EnteredPrices(run.Read("front.err"), contract).size() >= count; }, 60s);
}

// The program in the shipped layout (input style 3) with its mouse panes on, the book still,
// rb2511 typed into the panel; the main window's X id, 0 when a step failed.
unsigned long StartWithPanes(ProgramRun& run, EntryWindow& entry)
{
    const unsigned long window = StartOnStillBook(run, {});
    if (!window || !FindEntry(entry)) return 0;
    TypeInto(ContractField(entry.panel), "rb2511");
    xdrive::WaitScreenStable(entry.panel, 1500ms, 10s);
    return window;
}

} // namespace

// The confirm dialog's digit pad: 最新, 买价 and 卖价 put the last, the bid and the ask of the
// still book (rb2511: 3149, 3149, 3150) into the row's price; they put the ask for 买价 and the
// last for 卖价. Tab from the price field closes the pad.
TEST(EntryPanesRoad, TheConfirmPadButtonsGiveThePricesTheyName) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartWithPanes(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel;
    struct Case {
        int button;  // index of the pad's button, three to a row
        double price;
        const char* name;
    };
    const Case cases[] = {{15, 3149, "last"}, {16, 3149, "bid"}, {17, 3150, "ask"}};
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A price of its own in the panel, so that the row's price comes from the pad.
        SettleInfoPopups();
        TypeInto(PriceField(panel), "3100");
        const wxRect dlg = ClickForConfirm(SendButton(panel));
        ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
        unsigned long dlgWindow = 0;
        const wxRect shown = xdrive::WaitWindowSettled(kConfirmOrderTitle, 10s, &dlgWindow);
        ASSERT_FALSE(shown.IsEmpty()) << xdrive::MappedTitles();
        xdrive::Screenshot(shown, std::string("EntryPanesRoad_Confirm_") + c.name);
        // The keys go to the dialog, given before the pad opens: a focus that follows the pointer
        // leaves the program a moment with no active window on the way to the pad, and the pad
        // closes then, as it does when the program loses the focus.
        xdrive::Focus(dlgWindow);
        const PaneClick padClick = ClickForPane(wxPoint(shown.x + 100, shown.y + 42));
        ASSERT_FALSE(padClick.pane.IsEmpty()) << "no digit pad under the row's price: " << padClick.why;
        const wxRect pad = padClick.pane;
        // The row's price field, watched until it shows the new price.
        const wxRect price(shown.x + 62, shown.y + 32, 85, 20);
        const wxImage before = xdrive::GrabScreen(price);
        xdrive::Click(wxPoint(pad.x + 36 * (c.button % 3) + 19, pad.y + 24 * (c.button / 3) + 13));
        ASSERT_TRUE(xdrive::WaitRepaint(price, before, 300ms, 10s)) << "the row's price did not change";
        xdrive::Screenshot(wxRect(shown.x, shown.y, shown.width, shown.height + 150),
                           std::string("EntryPanesRoad_ConfirmPad_") + c.name);
        if (&c == &cases[0]) {
            // The dialog keeps the focus while the pad is clicked.
            xdrive::Key(WXK_TAB);
            EXPECT_TRUE(WaitPaneGone(pad)) << "the pad stayed when the focus left the price";
        }
        xdrive::Type("y");
        ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 10s));
        ASSERT_TRUE(WaitEntered(run, "rb2511", ++sent)) << OrderTrail(run) << run.Read("front.err");
        EXPECT_DOUBLE_EQ(c.price, EnteredPrices(run.Read("front.err"), "rb2511").back());
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// A y waiting behind a click of the confirm dialog's digit pad confirms the price the click put
// in: with the terminal stopped, 卖价 (the ask, 3150) is clicked and y pressed, then the terminal
// resumes and takes both in one go. The front enters the order at 3150, not at the 3100 the row
// showed before.
TEST(EntryPanesRoad, AKeyWaitingBehindTheConfirmPadConfirmsThePadsPrice) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartWithPanes(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    SettleInfoPopups();
    TypeInto(PriceField(entry.panel), "3100");
    ASSERT_FALSE(ClickForConfirm(SendButton(entry.panel)).IsEmpty()) << xdrive::MappedTitles();
    unsigned long dlgWindow = 0;
    const wxRect shown = xdrive::WaitWindowSettled(kConfirmOrderTitle, 10s, &dlgWindow);
    ASSERT_FALSE(shown.IsEmpty()) << xdrive::MappedTitles();
    // The keys go to the dialog, given before the pad opens (see above).
    xdrive::Focus(dlgWindow);
    const PaneClick padClick = ClickForPane(wxPoint(shown.x + 100, shown.y + 42));
    ASSERT_FALSE(padClick.pane.IsEmpty()) << "no digit pad under the row's price: " << padClick.why;
    const wxRect pad = padClick.pane;
    xdrive::WaitScreenStable(pad, 300ms, 10s);
    xdrive::Screenshot(wxRect(shown.x, shown.y, shown.width, shown.height + 150),
                       "EntryPanesRoad_ConfirmPadBeforeTheWaitingKey");
    const int ask = 17;  // the pad's last button, three to a row
    EXPECT_TRUE(WhileTerminalStopped(run, [&] {
        xdrive::Click(wxPoint(pad.x + 36 * (ask % 3) + 19, pad.y + 24 * (ask / 3) + 13));
        xdrive::Type("y");
    })) << "the terminal did not stop";
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 20s))
        << "y left the confirm dialog open";
    ASSERT_TRUE(WaitEntered(run, "rb2511", 1)) << OrderTrail(run) << run.Read("front.err");
    EXPECT_EQ(std::vector<double>{3150}, EnteredPrices(run.Read("front.err"), "rb2511")) << run.Stderr();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// Sends the panel's order, confirmed only when it holds the contract and the volume typed, and
// waits for the front to enter it as the count-th order of the contract; its volume, -1 when it
// did not come (why says what went wrong).
int SendAndReadVolume(ProgramRun& run, const wxRect& panel, const std::string& contract, int volume, size_t count,
                      std::string& why)
{
    why = SendTypedFromPanel(run, panel, {contract, "", std::to_string(volume)});
    if (!why.empty()) return -1;
    if (!WaitEntered(run, contract, count)) {
        why = "the front entered no order\n" + OrderTrail(run);
        return -1;
    }
    return EnteredVolumes(run.Read("front.err"), contract).back();
}

} // namespace

namespace {

// Opens the pick list under the contract field and leaves the field with the first key: the list
// closes and the focus is on the direction (its hot key 3 picks sell). Then the digit pad under
// the price field and the second key: the pad closes and the volume typed next is the one sent.
void LeaveThePanesWith(int contractKey, int priceKey, const std::string& shot)
{
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartWithPanes(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel;
    const PaneClick listClick = ClickForPane(ContractField(panel));
    ASSERT_FALSE(listClick.pane.IsEmpty()) << "no pick list under the contract field: " << listClick.why;
    const wxRect list = listClick.pane;
    xdrive::Screenshot(entry.main, shot + "_PickList");
    xdrive::Key(contractKey);
    EXPECT_TRUE(WaitPaneGone(list)) << "the pick list stayed when the focus left the contract";
    xdrive::Type("3");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return BuyColourRect(entry.lowerRight).IsEmpty(); }, 10s))
        << "the focus did not go on to the direction";
    const PaneClick padClick = ClickForPane(PriceField(panel));
    ASSERT_FALSE(padClick.pane.IsEmpty()) << "no digit pad under the price field: " << padClick.why;
    const wxRect pad = padClick.pane;
    xdrive::Key(priceKey);
    EXPECT_TRUE(WaitPaneGone(pad)) << "the digit pad stayed over the volume";
    xdrive::Type("7");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(entry.main, shot);
    std::string why;
    EXPECT_EQ(7, SendAndReadVolume(run, panel, "rb2511", 7, 1, why)) << why << "\n" << run.Read("front.err");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

} // namespace

// In the shipped layout (input style 3) Enter closes the pick list, the keypad's Enter the
// digit pad, and the focus goes on as before.
TEST(EntryPanesRoad, EnterClosesThePickListAndTheDigitPad) {
    LeaveThePanesWith(WXK_RETURN, WXK_NUMPAD_ENTER, "EntryPanesRoad_EnterClosed");
}

// Tab out of the contract or the price field closes that field's pane, so the next field is in
// sight.
TEST(EntryPanesRoad, TabClosesThePaneOfTheFieldItLeaves) {
    LeaveThePanesWith(WXK_TAB, WXK_TAB, "EntryPanesRoad_TabClosed");
}

// The volume pop-up under 手数 closes with Esc; digits typed while it is shown become the volume.
TEST(EntryPanesRoad, TheVolumePopupTakesDigitsAndEscape) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartWithPanes(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel;
    ASSERT_EQ("", EscClosesPaneOf(VolumeField(panel), entry.main, "EntryPanesRoad_VolumePopup")) << "volume pop-up";
    const PaneClick againClick = ClickForPane(VolumeField(panel));
    ASSERT_FALSE(againClick.pane.IsEmpty()) << "no volume pop-up the second time: " << againClick.why;
    const wxRect again = againClick.pane;
    xdrive::Type("25");
    EXPECT_TRUE(WaitPaneGone(again)) << "a digit left the volume pop-up open";
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(entry.main, "EntryPanesRoad_VolumeTyped");
    std::string why;
    EXPECT_EQ(25, SendAndReadVolume(run, panel, "rb2511", 25, 1, why)) << why << "\n" << run.Read("front.err");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// Esc closes the open pick list and the open digit pad and leaves the focus in their field: the
// keys typed next go on in the contract and the price. With the pick list open, one click on the
// price field opens the digit pad.
TEST(EntryPanesRoad, EscClosesThePickListAndTheDigitPadInTheirFields) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartWithPanes(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel;
    ASSERT_EQ("", EscClosesPaneOf(ContractField(panel), entry.main, "EntryPanesRoad_PickList")) << "pick list";
    // rb2511 becomes rb2510 in the field that kept the focus.
    xdrive::Key(WXK_BACK);
    xdrive::Type("0");
    xdrive::WaitScreenStable(panel, 500ms, 10s);

    // With the pick list open, one click on the price field opens the digit pad.
    const PaneClick againClick = ClickForPane(ContractField(panel));
    ASSERT_FALSE(againClick.pane.IsEmpty()) << "no pick list the second time: " << againClick.why;
    const wxRect again = againClick.pane;
    xdrive::WaitScreenStable(again, 300ms, 5s);
    const PaneClick padClick = ClickForPane(PriceField(panel));
    ASSERT_FALSE(padClick.pane.IsEmpty()) << "one click on the price field with the pick list open opened no digit pad: " << padClick.why;
    const wxRect pad = padClick.pane;
    EXPECT_TRUE(WaitPaneGone(again)) << "the pick list stayed beside the digit pad";
    xdrive::Screenshot(entry.main, "EntryPanesRoad_PadAfterPickList");
    xdrive::Key(WXK_ESCAPE);
    EXPECT_TRUE(WaitPaneGone(pad)) << "Esc left the digit pad open";
    // The price typed where the focus stayed.
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("3001");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(entry.main, "EntryPanesRoad_EscClosed");
    ASSERT_EQ("", SendTypedFromPanel(run, panel, {"rb2510", "3001", ""}));
    ASSERT_TRUE(WaitEntered(run, "rb2510", 1)) << OrderTrail(run) << run.Read("front.err");
    EXPECT_EQ(3001, EnteredPrices(run.Read("front.err"), "rb2510").front());
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// The pick list comes again after the digit pad: the list under the contract field, a click on
// the price field (the pad replaces the list), the pad closed with the key, then a click on the
// contract field opens the list again in its place.
TEST(EntryPanesRoad, ThePickListComesAgainAfterTheDigitPadClosed) {
    struct Case {
        int key;
        const char* name;
    };
    const Case cases[] = {{WXK_ESCAPE, "Esc"}, {WXK_RETURN, "Enter"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        EntryWindow entry;
        const unsigned long window = StartWithPanes(run, entry);
        ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
        const wxRect panel = entry.panel;
        const PaneClick listClick = ClickForPane(ContractField(panel));
        ASSERT_FALSE(listClick.pane.IsEmpty()) << "no pick list under the contract field: " << listClick.why;
        const wxRect list = listClick.pane;
        xdrive::WaitScreenStable(list, 300ms, 5s);
        const PaneClick padClick = ClickForPane(PriceField(panel));
        ASSERT_FALSE(padClick.pane.IsEmpty()) << "no digit pad under the price field: " << padClick.why;
        const wxRect pad = padClick.pane;
        EXPECT_TRUE(WaitPaneGone(list)) << "the pick list stayed beside the digit pad";
        xdrive::Key(c.key);
        EXPECT_TRUE(WaitPaneGone(pad)) << "the key left the digit pad open";
        const PaneClick againClick = ClickForPane(ContractField(panel));
        const wxRect again = againClick.pane;
        if (!again.IsEmpty()) xdrive::WaitScreenStable(again, 300ms, 5s);
        xdrive::Screenshot(entry.main, std::string("EntryPanesRoad_PickListAfterPad_") + c.name);
        EXPECT_EQ(list, again) << "no pick list after the digit pad: " << againClick.why;
        EXPECT_TRUE(PaneShown(list)) << "the pick list went again";
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    }
}
