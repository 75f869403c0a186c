// Stand-in for the thread hooks that watch the GUI thread's mouse and keyboard
// (SetWindowsHookEx WH_MOUSE / WH_KEYBOARD). Linux form: one application-wide event filter of
// the toolkit that sees every key press and mouse input of the GUI thread and records the tick
// of the last one. Keys themselves need no hook here: the toolkit's char-hook event already
// reaches the active top-level window once for every key press.
#pragma once
#include <cstdint>
#include <functional>

class wxKeyEvent;

namespace qm {

// The tick (GetTickCount, wrapping) of the last input; 0 before the first.
uint32_t LastInputTick();
void SetLastInputTick(uint32_t tick);

// Installs the filter once (GUI thread, after the toolkit started); Remove takes it away.
void InstallInputActivityFilter();
void RemoveInputActivityFilter();

// Stand-in for the small window's keyboard hook: while an interceptor is set, every key press
// of the program (the toolkit's char hook of any of its windows) goes to it first; true
// swallows the key. Null removes it.
void SetKeyInterceptor(std::function<bool(const wxKeyEvent&)> interceptor);
bool HasKeyInterceptor();

// Whether the automatic lock is due: whole seconds since the last input (the unsigned 32-bit
// difference) reach lockSeconds, while the window can be seen or sits in the tray.
bool AutoLockDue(uint32_t now, uint32_t lastInput, uint32_t lockSeconds, bool shown, bool inTray);

} // namespace qm
