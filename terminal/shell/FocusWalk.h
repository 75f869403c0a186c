// The keyboard walk of the order dialogs over their list of control ids: Tab and Shift+Tab go
// to the next or previous id and wrap, Up and Down go to the previous or next id and stop at the
// ends. Key codes are wxWidgets codes or, from the input-activity hook, Windows key codes.
#pragma once
#include <vector>

class wxWindow;

// True when the key is one of the walking keys (the caller takes it, whether the focus moved
// or not); the focus moves only when the focused id is in the list.
bool WalkFocusList(wxWindow* dialog, const std::vector<int>& ids, int focusedId, int keyCode, bool shift);
