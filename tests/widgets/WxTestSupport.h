// The wx application of the widget tests, waits on conditions and window pictures.
#pragma once
#include <functional>
#include <string>

#include <wx/image.h>

class wxWindow;

namespace wxtest {

bool HaveDisplay();
// Runs the event loop until cond() holds or timeoutMs passed; the result of cond().
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 3000);
// Lets pending events and paints run until the window has been painted.
void Settle(wxWindow* window);
// What the screen shows of the window's client area.
wxImage Grab(wxWindow* window);
// Saves the window's picture as <screenshot folder>/<name>.png; the path written.
std::string SaveScreenshot(wxWindow* window, const std::string& name);

} // namespace wxtest
