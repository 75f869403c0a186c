// Stand-in for the system's request that a program end (WM_QUERYENDSESSION / WM_ENDSESSION, and
// TerminateProcess's polite form). Linux form: SIGTERM. Its handler only writes a byte to a
// pipe; a thread of this module reads it and calls the program's function there, which hands
// the work to the GUI thread itself.
#pragma once
#include <functional>

namespace qm {

// Installs the handler and the reading thread; onEnd runs on that thread once per SIGTERM.
// False (nothing installed) when a watch runs already or the pipe or thread cannot be had.
bool WatchEndSignal(std::function<void()> onEnd);
// Ends the watch: the default action of SIGTERM comes back, the thread is joined. The pipe stays
// open for a later watch.
void StopWatchingEndSignal();

} // namespace qm
