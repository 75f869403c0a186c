/*
 * Finds the focused id's place in the list and gives the focus to its neighbour's window under the
 * dialog.
 */
#include "terminal/shell/FocusWalk.h"

#include <algorithm>

#include <wx/defs.h>
#include <wx/window.h>

bool WalkFocusList(wxWindow* dialog, const std::vector<int>& ids, int focusedId, int key, bool shift)
{
    const bool tab = key == WXK_TAB;
    const bool up = key == WXK_UP || key == 38;
    const bool down = key == WXK_DOWN || key == 40;
    if (!tab && !up && !down) return false;
    const auto at = std::find(ids.begin(), ids.end(), focusedId);
    // An empty list also ends here, so front, back and the iterator steps below have an element.
    if (!dialog || at == ids.end()) return true;
    // 0 stands for no move, as for Up on the first id.
    int target = 0;
    if (tab && shift) target = at == ids.begin() ? ids.back() : *(at - 1);
    else if (tab) target = at + 1 == ids.end() ? ids.front() : *(at + 1);
    else if (up && at != ids.begin()) target = *(at - 1);
    else if (down && at + 1 != ids.end()) target = *(at + 1);
    if (target)
        if (wxWindow* w = dialog->FindWindow(target)) w->SetFocus();
    return true;
}
