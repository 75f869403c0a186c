/*
 * Finds the parts of a running window by grabbing its pixels and looking for known colours, then
 * sends mouse and key input to the places found. Positions measured in a grabbed picture count
 * from that picture's corner, so the grab's origin is added before they are returned or clicked.
 * The current-price cell comes first: Cell and LockCell measure from it. Arm and TypeQuantity wait
 * for the screen to follow their input before they return.
 */
#include "tests/tapdeal/LadderDriver.h"

#include "tests/app/XDriver.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <wx/uiaction.h>

using namespace std::chrono_literals;

namespace ladder {

namespace {
// Arm uses this title both to wait for the warning and to dismiss it.
const char* const kWarningTitle = "一键下单 提示";
// The buttons of the title line and the input line.
constexpr unsigned char kButton = 90;
} // namespace

wxRect ColourBounds(const wxImage& img, unsigned char r, unsigned char g, unsigned char b) {
    auto is = [&](int x, int y) { return img.GetRed(x, y) == r && img.GetGreen(x, y) == g && img.GetBlue(x, y) == b; };
    int bestLen = 0, bestX = 0, bestY = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth();) {
            int len = 0;
            while (x + len < img.GetWidth() && is(x + len, y)) ++len;
            // Strictly longer, so among equal runs the topmost, then leftmost, stays.
            if (len > bestLen) bestLen = len, bestX = x, bestY = y;
            // Jumps over a whole run; a pixel of another colour still moves x by 1, or the loop
            // would never end.
            x += len ? len : 1;
        }
    if (bestLen < 4) return wxRect();
    const int cx = bestX + bestLen / 2;
    int top = bestY, bottom = bestY;
    while (top > 0 && is(cx, top - 1)) --top;
    while (bottom + 1 < img.GetHeight() && is(cx, bottom + 1)) ++bottom;
    return wxRect(bestX, top, bestLen, bottom - top + 1);
}

wxRect PriceCell(const wxRect& win) {
    const wxRect cell = ColourBounds(xdrive::GrabScreen(win), 255, 128, 128);
    return cell.IsEmpty() ? cell : wxRect(win.GetTopLeft() + cell.GetTopLeft(), cell.GetSize());
}

// With win.x 100, price.x 300 and price.width 60, a side column is 50 wide: column 3 gives 300 -
// 50 + 25 = 275, column 5 gives 360 + 25 = 385. For a cell 16 high, rowsBelow -2 gives price.y -
// 34 + 8.
wxPoint Cell(const wxRect& win, const wxRect& price, int column, int rowsBelow) {
    // Four side columns left of the price column, from the window's left edge.
    const int side = (price.x - win.x) / 4;
    const int x = column < 4   ? price.x - (4 - column) * side + side / 2
                  : column > 4 ? price.x + price.width + (column - 5) * side + side / 2
                               : price.x + price.width / 2;
    // Rows are the cell and its one-pixel grid line high.
    return wxPoint(x, price.y + rowsBelow * (price.height + 1) + price.height / 2);
}

wxPoint LockCell(const wxRect& win, const wxRect& price) {
    // Upwards along the market column's right edge, left of the price column, to the header.
    const int x = price.x - 4, top = win.y;
    const wxImage strip = xdrive::GrabScreen(wxRect(x, top, 1, price.y - top));
    if (!strip.IsOk()) return wxDefaultPosition;
    auto header = [&](int y) { return strip.GetRed(0, y) == 191 && strip.GetGreen(0, y) == 191 && strip.GetBlue(0, y) == 221; };
    // Searched from the bottom, so the header run nearest the price cell is taken. A run from 40
    // to 63 in the strip gives top + 51.
    int bottom = strip.GetHeight() - 1;
    while (bottom >= 0 && !header(bottom)) --bottom;
    if (bottom < 0) return wxDefaultPosition;
    int first = bottom;
    while (first > 0 && header(first - 1)) --first;
    return wxPoint(price.x + price.width / 2, top + (first + bottom) / 2);
}

// All three channels must exceed 160, so pure red or green text adds nothing. The area is 40 by
// 16, which limits the result to 640.
long LightPixels(const wxPoint& cell) {
    const wxImage img = xdrive::GrabScreen(wxRect(cell.x - 20, cell.y - 8, 40, 16));
    long n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) > 160 && img.GetGreen(x, y) > 160 && img.GetBlue(x, y) > 160) ++n;
    return n;
}

bool ClickArmButton(unsigned long window, const wxRect& win) {
    xdrive::Focus(window);
    // Only the top 60 pixels are searched, because the input line's buttons have the same grey and
    // could otherwise supply the longest run.
    const wxRect arm = ColourBounds(xdrive::GrabScreen(wxRect(win.x, win.y, win.width, 60)), kButton, kButton, kButton);
    if (arm.IsEmpty()) return false;
    xdrive::Click(win.GetTopLeft() + arm.GetTopLeft() + wxPoint(arm.width / 2, arm.height / 2));
    return true;
}

bool Arm(unsigned long window, const wxRect& win, const std::string& shot) {
    if (!ClickArmButton(window, win)) return false;
    const wxRect box = xdrive::WaitForWindow(kWarningTitle, 10s);
    if (box.IsEmpty()) return false;
    xdrive::WaitScreenStable(box, 300ms, 5s);
    if (!shot.empty()) xdrive::Screenshot(box, shot);
    return xdrive::DismissWithKey(kWarningTitle, WXK_RETURN, 10s);
}

// The strip covers 200 to 279 pixels below the window's top. Asking for the quantity edit needs
// both edits found, since it is picked as the second from the left.
wxRect InputField(const wxRect& win, bool instrument) {
    // White runs at least 30 wide and 12 high inside the strip, the widest of those that overlap
    // kept: the edits.
    const wxRect inputs(win.x, win.y + 200, win.width, 80);
    const wxImage img = xdrive::GrabScreen(inputs);
    auto white = [&](int x, int y) { return img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 255 && img.GetBlue(x, y) == 255; };
    std::vector<wxRect> fields;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth();) {
            int len = 0;
            while (x + len < img.GetWidth() && white(x + len, y)) ++len;
            const int cx = x + len / 2;
            int top = y, bottom = y;
            while (len >= 30 && top > 0 && white(cx, top - 1)) --top;
            while (len >= 30 && bottom + 1 < img.GetHeight() && white(cx, bottom + 1)) ++bottom;
            // For a run under 30 wide the vertical search is skipped, leaving a height of 1.
            const wxRect run(x, top, len, bottom - top + 1);
            // (The empty position table above is white too, from the strip's top.)
            if (len >= 30 && run.height >= 12 && top > 0 && bottom + 1 < img.GetHeight()) {
                // One edit yields a run for nearly every pixel row, and its text cuts some of them
                // short. A run of 34 beside the digits and one of 80 above them overlap, so the 80
                // remains.
                auto same = std::find_if(fields.begin(), fields.end(), [&](const wxRect& f) { return f.Intersects(run); });
                if (same == fields.end()) fields.push_back(run);
                else if (run.width > same->width) *same = run;
            }
            x += len ? len : 1;
        }
    // Fields were found row by row, so their order says nothing about left and right until sorted.
    std::sort(fields.begin(), fields.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
    const size_t at = instrument ? 0 : 1;
    if (fields.size() <= at) return wxRect();
    return wxRect(inputs.GetTopLeft() + fields[at].GetTopLeft(), fields[at].GetSize());
}

// The pop-up's left edge may be off by up to 11 pixels. For a field at y 220 with height 20,
// GetBottom is 239, so tops from 221 to 250 match. The first match is returned.
wxRect PopUpUnder(const wxRect& field) {
    for (const wxRect& r : xdrive::UntitledWindows())
        if (std::abs(r.x - field.x) < 12 && r.y > field.y && r.y < field.GetBottom() + 12) return r;
    return wxRect();
}

void ClickInPopUp(const wxPoint& screen) {
    xdrive::MoveTo(screen);
    // MouseClick presses wherever the pointer is, so the move has to come first.
    wxUIActionSimulator().MouseClick();
}

bool TypeQuantity(unsigned long window, const wxRect& win, const std::string& text) {
    const wxRect quantity = InputField(win, false);
    if (quantity.IsEmpty()) return false;
    xdrive::Focus(window);
    xdrive::Click(quantity.GetLeftTop() + wxPoint(quantity.width / 2, quantity.height / 2));
    // No modifier key held: the clicks on the ladder read them.
    xdrive::Key(WXK_END);
    // End has put the caret behind the last digit, so four Backspaces clear a number of up to four
    // digits, such as 9999.
    for (int i = 0; i < 4; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(text);
    // Away from the edit: its pop-up hides.
    xdrive::MoveTo(win.GetTopLeft() + wxPoint(win.width / 2, 30));
    if (!xdrive::WaitUntil([&] { return PopUpUnder(quantity).IsEmpty(); }, 10s)) return false;
    // The ladder below moves with every quote: the input line alone settles.
    return xdrive::WaitScreenStable(wxRect(win.x, win.y + 200, win.width, 80), 300ms, 5s);
}

} // namespace ladder
