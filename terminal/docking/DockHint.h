// The dock direction of the last drop hint shown through a docking manager. The notebook holds
// its manager by value, so the direction is kept beside it: every hint shown through the
// manager goes through here, the library's own with direction 0.
#pragma once
#include <wx/aui/framemanager.h>

namespace qm_dock {
constexpr int kDirNone = 0;
constexpr int kDirTop = 1;
constexpr int kDirRight = 2;
constexpr int kDirBottom = 3;
constexpr int kDirLeft = 4;
} // namespace qm_dock

class DockHint {
public:
    explicit DockHint(wxAuiManager& manager) : m_manager(manager) {}

    // Shows the hint over a screen rectangle. With a hint window a new rectangle stores the
    // direction; the same rectangle again changes nothing. The painted hint stores nothing.
    void ShowHint(const wxRect& rect, int direction);
    // Hides the hint; the stored direction stays.
    void HideHint() { m_manager.HideHint(); }
    int GetDockDirection() const { return m_direction; }
    // A new drag starts without a direction.
    void ForgetDirection() { m_direction = qm_dock::kDirNone; }

    // Runs library code that may show hints through the manager: a hint it showed through the
    // hint window stores direction 0.
    template <class F>
    void RunLibrary(F&& libraryCode)
    {
        const wxRect before = LastHint();
        libraryCode();
        if (HasHintWindow() && LastHint() != before && !LastHint().IsEmpty()) m_direction = qm_dock::kDirNone;
    }

    bool HasHintWindow() const;
    wxRect LastHint() const;

private:
    wxAuiManager& m_manager;
    int m_direction = qm_dock::kDirNone;
};
