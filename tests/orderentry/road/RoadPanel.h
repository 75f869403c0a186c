// What the order entry's road tests share: where the standard input panel is on the screen, and
// typing into its fields.
#pragma once
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

class ProgramRun;

// The input panel's rectangle on the screen: the pixels of the buy colour (255, 208, 255).
inline wxRect BuyColourRect(const wxRect& area)
{
    const wxImage img = xdrive::GrabScreen(area);
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 208 && img.GetBlue(x, y) == 255) {
                if (x0 < 0 || x < x0) x0 = x;
                if (y0 < 0) y0 = y;
                x1 = std::max(x1, x);
                y1 = y;
            }
    if (x0 < 0) return wxRect();
    return wxRect(area.x + x0, area.y + y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Replaces the text of the panel's field under the point (eight characters at most).
inline void TypeInto(const wxPoint& at, const std::string& text)
{
    xdrive::Click(at);
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(text);
}

// On the batch form of the input panel: rb2510 at 3000, 3 lots, 1 lot a batch, a batch every
// interval seconds; returns once the panel stands still.
inline void TypeBatchOrder(const wxRect& panel, const std::string& interval = "1")
{
    using namespace std::chrono_literals;
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2510");
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3000");
    TypeInto(wxPoint(panel.x + 100, panel.y + 104), "3");
    TypeInto(wxPoint(panel.x + 110, panel.y + 157), "1");
    TypeInto(wxPoint(panel.x + 110, panel.y + 179), interval);
    xdrive::WaitScreenStable(panel, 300ms, 5s);
}

inline const std::string kConfirmOrderTitle = "\xE4\xB8\x8B\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";  // 下单确认

// Answers the order confirm dialog with y once it shows, after a screenshot under the name;
// false when it did not come.
inline bool ConfirmWithYes(const std::string& shot)
{
    using namespace std::chrono_literals;
    if (xdrive::WaitForWindow(kConfirmOrderTitle, 60s).IsEmpty()) return false;
    unsigned long dlg = 0;
    xdrive::WaitWindowSettled(kConfirmOrderTitle, 10s, &dlg);
    xdrive::Screenshot(xdrive::FindWindowRect(kConfirmOrderTitle), shot);
    xdrive::Focus(dlg);
    xdrive::Type("y");
    return true;
}

// The trade-information pop-ups shown now; closing them (until none stands, or until none comes
// for two seconds) so that clicks and keys reach the main window (OrderEntryRoadTest.cpp).
std::vector<unsigned long> InfoPopups();
void CloseInfoPopups();
void SettleInfoPopups();
// Clicks a button that opens the order confirm dialog, again while a late pop-up took the click;
// the dialog's rectangle, empty when none came.
wxRect ClickForConfirm(const wxPoint& button);
// Presses the send button under the panel and answers the confirm dialog with y.
bool SendFromPanel(const wxRect& panel);
// Presses a button of the panel that sends an order and answers the confirm dialog with y.
bool SendFromButton(const wxPoint& button);
// What a test typed into the panel ("" leaves the field unchecked).
struct TypedOrder {
    std::string contract, price, volume;
};
// Presses the send button under the panel and, once the confirm dialog asks, reads the order the
// panel sent (the user-operation log) against what was typed: y when they agree, else n. "" when
// the order went; else what went wrong.
std::string SendTypedFromPanel(ProgramRun& run, const wxRect& panel, const TypedOrder& typed);
// What the terminal did with the orders of the run, for a failure where the front entered none:
// the trader's last answer to the confirm dialog, the terminal's order requests with what each
// send returned and the answers to them, and the front's refusals.
std::string OrderTrail(const ProgramRun& run);
// Replaces the text of the panel's contract field (pop-ups closed first).
void TypeContract(const wxRect& panel, const std::string& contract);

// Puts the main window at 0,0 in 1280 x 1000, the default layout's places; main takes its
// rectangle once it is still. False when it did not come to that size.
inline bool ToFullSize(unsigned long window, wxRect& main)
{
    using namespace std::chrono_literals;
    xdrive::MoveResize(window, wxRect(0, 0, 1280, 1000));
    if (!xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1280; }, 10s))
        return false;
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    return true;
}

// Logs the run in (front and terminal started) and puts the main window at full size
// (ToFullSize). The main window's X id, 0 when a step failed. frontArgs go to the front.
inline unsigned long StartAtFullSize(ProgramRun& run, wxRect& main, const std::vector<std::string>& frontArgs = {})
{
    const unsigned long window = StartAndLogIn(run, frontArgs);
    return window && ToFullSize(window, main) ? window : 0;
}
// The main window, its lower right quarter and the input panel in it (the buy colour).
struct EntryWindow {
    wxRect main, lowerRight, panel;
};
// Finds the main window and its input panel; false when the panel did not show.
bool FindEntry(EntryWindow& w);
// The program in a large window against a front whose book stands still, with the given edits
// of syscfg.xml; the main window's X id, 0 when a step failed.
unsigned long StartOnStillBook(ProgramRun& run, const std::vector<std::pair<std::string, std::string>>& edits);
// StartOnStillBook with the mouse panes off, then the entry window found; 0 when a step failed.
unsigned long StartAtEntry(ProgramRun& run, EntryWindow& entry);
// The prices of the front's entered orders of the contract, in order.
std::vector<double> EnteredPrices(const std::string& log, const std::string& contract);
