// Stand-in for the Windows menu bar's F10, which reaches the menu bar only when no window took the
// key. Linux form (GTK 3): the toolkit opens the menu bar on a key of its own (the setting
// "gtk-menu-bar-accel", F10 by default) before the focused window sees the key. While a command
// holds that key it is switched off for the whole program; it comes back once no command holds it.
// Without GTK nothing changes.
#pragma once
#include <functional>
#include <string>

namespace qm {

// The toolkit's menu-bar key as a shortcut-key name ("F10"); empty when it has modifiers or none is
// set. While switched off, the key it had.
std::string MenuBarKeyName();

// Switches the toolkit's menu-bar key off while taken(name) answers true for it, on otherwise.
// True when it is off afterwards. Call on the GUI thread.
bool ReleaseMenuBarKeyWhenTaken(const std::function<bool(const std::string&)>& taken);

} // namespace qm
