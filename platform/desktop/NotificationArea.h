// Stand-in for the notification-area icon (Shell_NotifyIcon). Linux form: wxTaskBarIcon over
// the X11 system tray; HasNotificationArea tells whether the desktop has a tray at all
// (a bare X server such as Xvfb has none: the icon is then never installed).
#pragma once

namespace qm {

// Whether a system tray owns the _NET_SYSTEM_TRAY selection of the default screen.
bool HasNotificationArea();

} // namespace qm
