// Stand-in for the thread mouse hook (SetWindowsHookEx WH_MOUSE) that the order entry's pop-up
// panes install while one of them is shown, for the foreground-window check of their timer and
// for the virtual screen. Linux form: an application event filter of the toolkit that sees every
// mouse event of the GUI thread (moves included) before the window it goes to; the active check
// asks whether one of the program's top-level windows is active; the virtual screen is the
// union of the displays.
#pragma once
#include <functional>

#include <wx/event.h>
#include <wx/gdicmn.h>

namespace qm {

// Called for every mouse event of the program with its type and screen point; the event goes
// on to its window whatever the procedure does.
using MouseHookProc = std::function<void(wxEventType type, const wxPoint& screen)>;
// A handle above 0; RemoveMouseHook takes the procedure away (unknown handles are ignored).
int InstallMouseHook(MouseHookProc proc);
void RemoveMouseHook(int handle);
// True for the button events that hide a pane even while it shows a list (down, up, double).
bool IsMouseButtonEvent(wxEventType type);

// Whether a window of this program is the active one.
bool IsApplicationActive();

// The rectangle covering every display.
wxRect VirtualScreenRect();

} // namespace qm
