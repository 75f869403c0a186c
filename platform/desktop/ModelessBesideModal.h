// Stand-in for a Win32 owned pop-up that keeps taking the mouse while its owner runs a modal
// loop, and stays above its owner without taking the keyboard (the soft keyboard beside the
// modal login dialog). Linux form (GTK): a modal window's grab holds the input of every window
// of its window group, so the window gets a group of its own and asks the window manager never
// to give it the keyboard focus; it is raised as a plain X raise, since the toolkit's own raise
// also moves the focus. Without GTK the calls do nothing.
#pragma once

class wxTopLevelWindow;
class wxWindow;

namespace qm {

// True when the window now sits in a group of its own and never takes the keyboard focus.
bool KeepInputBesideModal(wxTopLevelWindow* window);
// The same, keyboard focus allowed: a pop-up that a modal dialog must not make unusable.
bool KeepOwnWindowGroup(wxTopLevelWindow* window);
// Puts the (shown) window above its siblings; the keyboard focus stays where it is.
void RaiseWithoutFocus(wxTopLevelWindow* window);
// Readies the (hidden) window to show as a notice that does not take the keyboard focus; the
// caller shows it next. The window manager is asked not to activate it; without one, X gives
// the keys to the window under the pointer, which the new window may be, so the program's
// window under the pointer, which has the keys, is given them outright while the notice stands.
// The X window so held, 0 for none.
unsigned long PrepareShowWithoutActivation(wxTopLevelWindow* window);
// Ends such a hold (the notice went, or the user turned to it): the keys follow the pointer
// again, unless someone gave them elsewhere meanwhile.
void ReleaseKeyboardHold(unsigned long held);

// Makes the control the focus of its window while another window is active (Win32 SetFocus on
// a window of an inactive pop-up): it has the keyboard once its window becomes active, and the
// active window keeps it until then. GTK form: the window's focus widget.
void FocusWithinInactiveWindow(wxWindow* control);

} // namespace qm
