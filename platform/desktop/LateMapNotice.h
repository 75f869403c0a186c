// A top-level window shown and hidden again before the display answered the show: the display's
// late notice that the window was mapped reaches the toolkit after the hide. GTK takes the window
// off the screen again, but wxGTK's handler of that notice has already counted the window as
// shown, so that IsShown() holds and Show()/ShowWithoutActivating() do nothing for a window that
// is not on the screen. GTK form: a handler of the same notice, run after wxGTK's, gives the
// window back its hidden state when GTK holds it hidden. Without GTK the call does nothing.
#pragma once

class wxTopLevelWindow;

namespace qm {

// The window's shown state keeps to the screen across late map notices (for its lifetime).
void KeepShownStateOnLateMap(wxTopLevelWindow* window);

} // namespace qm
