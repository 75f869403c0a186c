// The positions window in the main window's module factory.
#include "terminal/shell/ModuleWindows.h"
#include "terminal/views/PositionPanel.h"

int qm_PositionsLinked = 0;

namespace {

const bool g_registered = [] {
    SetModuleCreator(GID_POSITIONALL, [](wxWindow* host) -> wxWindow* { return new PositionPanel(host); });
    return true;
}();

} // namespace
