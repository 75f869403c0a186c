// Tool widths of the toolkit's toolbar where wx offers no call. GTK gives every text tool of a
// toolbar the width of the widest one (homogeneous items); the order toolbar's tools take their
// own widths instead, so that the row keeps room for the group buttons. Linux form: the GTK
// calls, reached through the toolkit's own libraries at run time (nothing to do on a display
// without GTK).
#pragma once

class wxToolBar;

namespace qm {

// Every text tool of the toolbar takes its own natural width; false when the toolbar is not a
// GTK toolbar.
bool CompactTextTools(wxToolBar* toolbar);

} // namespace qm
