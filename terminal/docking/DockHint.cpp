/*
 * Passes drop hints on to the docking manager and stores the direction that came with the last new
 * rectangle.
 */
#include "terminal/docking/DockHint.h"

namespace {

// Reads the manager's hint state, which the library keeps protected.
struct ManagerPeek : wxAuiManager {
    // Naming the member through the derived struct satisfies the access check, yet the pointer
    // applies to any wxAuiManager.
    static wxFrame* HintWindow(const wxAuiManager& m) { return m.*(&ManagerPeek::m_hintWnd); }
    static const wxRect& Last(const wxAuiManager& m) { return m.*(&ManagerPeek::m_lastHint); }
};

} // namespace

bool DockHint::HasHintWindow() const { return ManagerPeek::HintWindow(m_manager) != nullptr; }

wxRect DockHint::LastHint() const { return ManagerPeek::Last(m_manager); }

void DockHint::ShowHint(const wxRect& rect, int direction)
{
    if (HasHintWindow()) {
        if (rect == LastHint()) return;
        m_direction = direction;
    }
    m_manager.ShowHint(rect);
}
