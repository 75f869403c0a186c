// The position menu's move and swap entries ask the position panel whether they may open.
#include "terminal/app/MainFrame.h"
#include "terminal/positionops/dialogs/PositionOpsMenu.h"

void MainFrame::OnUpdateMovePosition(wxUpdateUIEvent& event) { event.Enable(PositionCommandAllowed(this, 1000)); }

void MainFrame::OnUpdateSwapPosition(wxUpdateUIEvent& event) { event.Enable(PositionCommandAllowed(this, 1001)); }
