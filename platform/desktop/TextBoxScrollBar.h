// Stand-in for a Win32 multi-line edit box's scroll bar, which shrinks with a short box. Linux
// form (GTK 3): a scroll bar has a least height (the theme's), and a box that is shorter cannot
// hold it (the toolkit complains at every layout); there the bar stays hidden and the box
// scrolls by the wheel and the keys. Without GTK the call does nothing.
#pragma once

class wxTextCtrl;

namespace qm {

// The box's vertical scroll bar comes when its text overflows if a box of that height (its
// border included) holds the bar, and never otherwise. False when the box's toolkit parts could
// not be had.
bool FitVerticalScrollBar(wxTextCtrl* box, int height);

} // namespace qm
