// A window of another process shown inside one of our panels. Stands in for SetParent and
// MoveWindow on a foreign HWND: on X11 the foreign window is reparented into the panel's native
// window and moved and sized with it. Where the display is not X11, nothing is available.
#pragma once

class wxWindow;

namespace qm_embed {

using ForeignId = unsigned long;  // an X window id

// Whether foreign windows can be embedded on this display.
bool Available();
// Makes the foreign window a child of the panel's native window at (0, 0) with the panel's
// client size. False when the panel has no native window yet or the foreign window is gone.
bool EmbedForeignWindow(wxWindow* panel, ForeignId foreign);
// Moves the embedded window to (0, 0) and sizes it; false when it is gone.
bool FitForeignWindow(ForeignId foreign, int width, int height);
// Whether the foreign window still exists.
bool IsForeignWindowAlive(ForeignId foreign);

} // namespace qm_embed
