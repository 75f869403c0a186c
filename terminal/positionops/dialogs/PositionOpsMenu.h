// Whether the main window's move (152) and swap (153) entries are enabled.
#pragma once

class wxWindow;

// Sends wxEVT_QUERY_POSITION_COMMAND (id: the panel's button, 1000 move or 1001 swap; int 0) to
// the position panel (8128) found below the window, processed at once. True exactly when the
// answer is not 0; false without the panel.
bool PositionCommandAllowed(wxWindow* frame, int button);
