/*
 * Asks the X server, over a short-lived connection of its own, whether a tray selection has an
 * owner; without a display the answer is false.
 */
#include "platform/desktop/NotificationArea.h"

#include <X11/Xlib.h>

#include <string>

namespace qm {

bool HasNotificationArea() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    const Atom atom = XInternAtom(d, name.c_str(), False);
    const bool has = atom != None && XGetSelectionOwner(d, atom) != None;
    XCloseDisplay(d);
    return has;
}

} // namespace qm
