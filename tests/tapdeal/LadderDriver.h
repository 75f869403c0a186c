// Driving Tapdeal's one-click window from outside as a user does: its cells found on the
// screen by their colours, arming with its warning, the quantity typed.
#pragma once
#include <string>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace ladder {

// The largest block of a colour in the picture: the longest run in a row, then the run down
// through its middle; empty when none is 4 wide.
wxRect ColourBounds(const wxImage& img, unsigned char r, unsigned char g, unsigned char b);
// The current-price cell in screen coordinates; empty when the window shows none.
wxRect PriceCell(const wxRect& win);
// The middle of the ladder cell in column (0 to 8) rowsBelow rows under the current-price
// cell (negative: above), in screen coordinates; the price is column 4, the others share the
// rest of the width.
wxPoint Cell(const wxRect& win, const wxRect& price, int column, int rowsBelow);
// The lock cell (the price column's cell in the second header row) in screen coordinates, found
// above the current-price cell by the header row's colour; wxDefaultPosition when not found.
wxPoint LockCell(const wxRect& win, const wxRect& price);
// Text pixels (light on the dark ladder) around the middle of a cell.
long LightPixels(const wxPoint& cell);
// Clicks the arm button; false when it was not found.
bool ClickArmButton(unsigned long window, const wxRect& win);
// Clicks the arm button and answers its warning with Enter (screenshot under shot when given);
// false when a step failed.
bool Arm(unsigned long window, const wxRect& win, const std::string& shot = "");
// The instrument edit (instrument set) or the quantity edit in screen coordinates: the widest
// white field of the input line and the widest one right of it; empty when not found.
wxRect InputField(const wxRect& win, bool instrument);
// The pop-up (a window without a title) whose top left lies under the field; empty when none
// is mapped.
wxRect PopUpUnder(const wxRect& field);
// A click that goes straight from the pointer's place to the point: a pop-up hides as soon as
// the pointer is neither on it nor on its edit.
void ClickInPopUp(const wxPoint& screen);
// Replaces the quantity edit's number and leaves the edit, so that its pop-up of quick
// quantities goes again.
bool TypeQuantity(unsigned long window, const wxRect& win, const std::string& text);

} // namespace ladder
