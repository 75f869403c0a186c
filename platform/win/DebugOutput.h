// Stand-in for OutputDebugString: a debugger's channel, silent for the user. The text goes to
// stderr as it is only when the environment sets QM_DEBUG_OUTPUT (to anything but "" or "0"),
// as a debug viewer would show it; a terminal started from a shell prints nothing of it.
#pragma once

void OutputDebugString(const char* text);
