// Driving the built program from outside under Xvfb: windows found by title through Xlib,
// clicks and keys through XTest (wxUIActionSimulator), screenshots of the screen.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace xdrive {

// The screen rectangle of the top-level window whose title is exactly title; empty when none
// is mapped.
wxRect FindWindowRect(const std::string& titleUtf8, unsigned long* window = nullptr);
// A mapped top-level window that is no menu or tooltip (not override-redirect).
struct MappedWindow {
    unsigned long id;
    std::string title;
    wxRect rect;
};
std::vector<MappedWindow> MappedWindows();
// Titles of all mapped top-level windows (for failure messages).
std::string MappedTitles();
// The screen rectangles of the mapped top-level windows without a title (pop-ups, menus).
std::vector<wxRect> UntitledWindows();
// The screen rectangles of every mapped top-level window, pop-ups and menus included.
std::vector<wxRect> MappedRects();
// Waits (condition with a deadline) until the window is mapped; its rectangle or empty.
wxRect WaitForWindow(const std::string& titleUtf8, std::chrono::milliseconds deadline);
// Waits until a pop-up, drop-down or combo-box menu is mapped (one of the toolkit's menus, which have no
// title); false at the deadline.
bool WaitForMenu(std::chrono::milliseconds deadline);
// The screen rectangles of the mapped menus, lowest first.
std::vector<wxRect> MenuRects();
// The screen rectangle of a mapped pop-up or drop-down menu; empty when none is mapped.
wxRect FindMenuRect();
// Waits until a menu is mapped and drawn (its pixels stay the same for a moment), so that keys
// reach it; its rectangle, empty at the deadline.
wxRect WaitForMenuDrawn(std::chrono::milliseconds deadline);
// Likewise for a menu or a choice's drop-down list.
wxRect WaitForListDrawn(std::chrono::milliseconds deadline);
// The menu or drop-down list shown (empty when none is).
wxRect FindListRect();
// Presses the key that walks from the shown menu to another of the bar (Left, Right) and waits
// until the other is drawn in its place; its rectangle, empty at the deadline.
wxRect KeyToOtherMenu(int wxKeyCode, const wxRect& shown, std::chrono::milliseconds deadline);
// Waits until the condition holds, pumping nothing; false at the deadline.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline);
// Whether the last of the waits above and below that ended ran out at its deadline (a failure
// that follows is a wait that ran out, not a wrong result).
bool LastWaitRanOut();
// Gives the window with the title the focus, presses the key there and waits until the
// window is gone; false at the deadline.
bool DismissWithKey(const std::string& titleUtf8, int wxKeyCode, std::chrono::milliseconds deadline);
// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
bool SendCloseRequest(unsigned long window);
// With a window manager, the windows above are the program's own windows inside its frames.
// Whether one has taken the display (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRunning();
// The window's rectangle with the frame a window manager draws around it (its own without one).
wxRect FrameRect(unsigned long window);
// Whether the window is mapped (and its parents are).
bool IsMapped(unsigned long window);
// From now on notes the window's unmapping or destruction; UnmappedSinceWatch tells whether it
// came (a window unmapped and mapped again between two looks counts).
void WatchUnmap(unsigned long window);
bool UnmappedSinceWatch(unsigned long window);

// Moves and sizes a top-level window as a window manager would (Xvfb has none).
void MoveResize(unsigned long window, const wxRect& to);

// Gives the window the keyboard focus, as a window manager does on a click.
void Focus(unsigned long window);
// Whether the keyboard focus is on the window or within it.
bool HasInputFocus(unsigned long window);
// Where the keyboard focus is, for failure messages: the title of the top-level window that holds
// it, or "none", "pointer root", "root window", or the X id of an untitled window.
std::string InputFocusName();
void Click(const wxPoint& screen);
void RightClick(const wxPoint& screen);
// Moves the pointer there without a click.
void MoveTo(const wxPoint& screen);
// A double click there, its two clicks sent at once: the server stamps them together however
// slow either program is.
void DoubleClick(const wxPoint& screen);
// Presses (down) or releases the modifier keys (wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT).
void HoldModifiers(int modifiers, bool down);
void Type(const std::string& ascii);
// Types any text (UTF-8), each character through a spare keycode mapped to it.
void TypeText(const std::string& utf8);
void Key(int wxKeyCode);
// A key with modifiers held (wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT, combined).
void KeyWith(int wxKeyCode, int modifiers);
// The size of the display's screen.
wxSize ScreenSize();

// Waits until the rectangle's pixels stay the same over a quiet interval (the program has
// finished redrawing); false at the deadline.
bool WaitScreenStable(const wxRect& rect, std::chrono::milliseconds quiet, std::chrono::milliseconds deadline);

// Waits until the window of that title is mapped and settled: its place, size and picture stay
// the same over a quiet interval and the picture holds text. Its rectangle (its X id in window),
// empty at the deadline.
wxRect WaitWindowSettled(const std::string& titleUtf8, std::chrono::milliseconds deadline,
                         unsigned long* window = nullptr);

// What the screen shows in the rectangle (invalid when it cannot be read).
wxImage GrabScreen(const wxRect& rect);
// Waits until the rectangle shows another picture than before, taken of it with GrabScreen (a
// window or a menu that a click opens has come); false at the deadline.
bool WaitScreenChange(const wxRect& rect, const wxImage& before, std::chrono::milliseconds deadline);
// The repaint after a change: waits until the rectangle shows another picture than before, then
// until it stays the same over quiet; false at the deadline (one bound for both).
bool WaitRepaint(const wxRect& rect, const wxImage& before, std::chrono::milliseconds quiet,
                 std::chrono::milliseconds deadline);
// Saves the screen rectangle as build/screenshots/<name>.png; the path.
std::string Screenshot(const wxRect& rect, const std::string& name);

// Bytes that differ between two pictures of the same size; -1 when the sizes differ.
long DifferingBytes(const wxImage& a, const wxImage& b);
// Share of the picture's pixels within 8 of the colour in each channel.
double ColourShare(const wxImage& image, unsigned char r, unsigned char g, unsigned char b);
// Pixels of the screen rectangle dark enough to be text.
long DarkPixels(const wxRect& rect);

} // namespace xdrive
