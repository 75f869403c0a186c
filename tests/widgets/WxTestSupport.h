// The wx application of the widget tests, waits on conditions and window pictures.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

namespace wxtest {

bool HaveDisplay();
// Runs the event loop until cond() holds or timeoutMs passed; the result of cond().
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 3000);
// Lets pending events and paints run until the window has been painted.
void Settle(wxWindow* window);
// Moves the pointer (XTest) to the screen point and waits until the X server has it there, so
// that a button or wheel event sent next goes to the window under that point; false when it did
// not arrive.
bool MovePointerTo(const wxPoint& screen);
// A double click of the left button where the pointer is, both clicks sent at once.
void DoubleClick();
// A click of the left button where the pointer is and a move to the screen point right after it,
// all sent at once (the move reaches the program before any short timer the click starts); false
// when XTest is not there.
bool ClickThenMove(const wxPoint& screen);
// A click of the left button where the pointer is, then the keys (X keysyms, each pressed and
// released), all in this program's queue before it handles any of them, as on a program that has
// fallen behind; false when XTest is not there or a key has no keycode.
bool ClickThenKeys(const std::vector<unsigned long>& keysyms);
// What the screen shows of the window's client area.
wxImage Grab(wxWindow* window);
// Saves the window's picture as <screenshot folder>/<name>.png; the path written.
std::string SaveScreenshot(wxWindow* window, const std::string& name);

// What this process writes to standard error while the object lives (the toolkit's warnings
// and criticals go there); standard error is put back by the destructor.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // What was written so far.
    std::string Text() const;

private:
    int m_saved = -1;
    int m_file = -1;
};

// The lines of text in which GTK, GLib, GDK or Pango complain (criticals, warnings, assertions).
std::string ToolkitComplaints(const std::string& text);

} // namespace wxtest
