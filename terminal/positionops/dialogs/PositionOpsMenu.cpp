/*
 * Asks the position panel, through an event processed at once, whether a command is allowed;
 * presetting 0 makes an unanswered query count as refused.
 */
#include "terminal/positionops/dialogs/PositionOpsMenu.h"

#include <wx/window.h>

#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"

bool PositionCommandAllowed(wxWindow* frame, int button) {
    wxWindow* panel = frame ? frame->FindWindow(GID_POSITIONALL) : nullptr;
    if (!panel) return false;
    wxCommandEvent query(wxEVT_QUERY_POSITION_COMMAND, button);
    query.SetInt(0);
    panel->GetEventHandler()->ProcessEvent(query);
    return query.GetInt() != 0;
}
