// Stand-in for Win32 UpdateWindow: draws what is invalid in a window now. Linux form (GTK 3):
// the window's pending updates are drawn and the requests sent to the display, without the
// round trip of wxWindow::Update that first waits until the display has carried out every
// request sent before (the display keeps the order of one connection's requests, so nothing
// sent earlier can cover this drawing). Elsewhere, or when GTK's calls cannot be had, it is
// wxWindow::Update.
#pragma once

class wxWindow;

namespace qm {

void PaintNow(wxWindow* window);

} // namespace qm
