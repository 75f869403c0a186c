// A window of another process shown inside one of our panels. Stands in for SetParent and
// MoveWindow on a foreign HWND: on X11 the foreign window is reparented into the panel's native
// window and moved and sized with it. Where the display is not X11, nothing is available.
#pragma once
#include <cstdint>
#include <string>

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

// The process whose X client created the window, as the X server's client-resource extension
// reports it; 0 when the window does not exist or the server cannot tell.
int32_t ForeignWindowOwnerPid(ForeignId foreign);
// The window's title (UTF-8); empty when it has none or is gone.
std::string ForeignWindowTitle(ForeignId foreign);
// Makes the foreign window an owned window of the top-level window: transient for it, so the
// window manager keeps it above and minimises it with it. False when either is gone.
bool OwnForeignWindow(wxWindow* owner, ForeignId foreign);
// The parent of the window in the X server's tree; 0 when it is gone.
ForeignId ForeignWindowParent(ForeignId foreign);
// The native window of one of our windows (0 when it has none).
ForeignId NativeWindowId(wxWindow* window);
// Test switch: Available() answers "not X11" while set, as on a display without X11.
void SetUnavailableForTest(bool unavailable);

} // namespace qm_embed
