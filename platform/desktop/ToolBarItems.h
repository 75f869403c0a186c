// Toolbar and menu-bar calls of the toolkit where wx offers none. GTK gives every text tool of a
// toolbar the width of the widest one (homogeneous items); the order toolbar's tools take their
// own widths instead, so that the row keeps room for the group buttons. A menu bar taken off its
// window while one of its menus is open leaves GTK pointing at a window that is gone: its menus
// are closed first. Linux form: the GTK
// calls, reached through the toolkit's own libraries at run time (nothing to do on a display
// without GTK).
#pragma once

class wxMenuBar;
class wxToolBar;

namespace qm {

// Every text tool of the toolbar takes its own natural width; false when the toolbar is not a
// GTK toolbar.
bool CompactTextTools(wxToolBar* toolbar);

// Closes the menus of the bar that are open (none is a no-op); false when the bar is not a GTK
// menu bar.
bool CloseOpenMenus(wxMenuBar* bar);

} // namespace qm
