/*
 * Passes the program's mouse events to registered procedures through one shared filter, and
 * answers which window state and screen area apply. The first InstallMouseHook links the filter;
 * removing the last procedure unlinks it, later if a procedure is still running. The map, the
 * handle counter and the installed flag have no lock, so calls belong on the GUI thread.
 */
#include "platform/desktop/PaneMouseHook.h"

#include <map>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace qm {
namespace {

std::map<int, MouseHookProc> g_procs;
int g_nextHandle = 0;

bool IsMouseEvent(wxEventType t)
{
    return t == wxEVT_MOTION || t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_UP || t == wxEVT_LEFT_DCLICK ||
           t == wxEVT_RIGHT_DOWN || t == wxEVT_RIGHT_UP || t == wxEVT_RIGHT_DCLICK || t == wxEVT_MIDDLE_DOWN ||
           t == wxEVT_MIDDLE_UP || t == wxEVT_MIDDLE_DCLICK || t == wxEVT_MOUSEWHEEL;
}

class MouseFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType t = event.GetEventType();
        if (!IsMouseEvent(t) || g_procs.empty()) return Event_Skip;
        wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!w) return Event_Skip;
        const wxMouseEvent& m = static_cast<const wxMouseEvent&>(event);
        const wxPoint screen = w->ClientToScreen(m.GetPosition());
        // A procedure may hide a pane and so remove its own handle: walk a copy.
        const std::map<int, MouseHookProc> procs = g_procs;
        // A count rather than a flag, because a procedure may run an event loop and re-enter here.
        // RemoveFilterIfUnused reads it.
        ++m_running;
        for (const auto& p : procs) p.second(t, screen);
        --m_running;
        return Event_Skip;
    }
    int Running() const { return m_running; }

private:
    int m_running = 0;
};

// The toolkit reads a filter's link to the next one after its FilterEvent returned, so the
// filter lives as long as the program, and leaves the toolkit's list only between events.
MouseFilter& Filter()
{
    static MouseFilter* filter = new MouseFilter;
    return *filter;
}
bool g_installed = false;

void RemoveFilterIfUnused()
{
    if (!g_installed || !g_procs.empty()) return;
    // Mid-dispatch the removal is put off to a later event; the check then runs afresh, so a hook
    // installed meanwhile keeps the filter.
    if (Filter().Running() > 0 && wxTheApp) {
        wxTheApp->CallAfter([] { RemoveFilterIfUnused(); });
        return;
    }
    wxEvtHandler::RemoveFilter(&Filter());
    g_installed = false;
}

} // namespace

int InstallMouseHook(MouseHookProc proc)
{
    if (!g_installed) {
        wxEvtHandler::AddFilter(&Filter());
        g_installed = true;
    }
    // Handles start at 1 and grow, so procedures run in the order they were installed.
    g_procs[++g_nextHandle] = std::move(proc);
    return g_nextHandle;
}

void RemoveMouseHook(int handle)
{
    g_procs.erase(handle);
    RemoveFilterIfUnused();
}

bool IsMouseButtonEvent(wxEventType t) { return IsMouseEvent(t) && t != wxEVT_MOTION && t != wxEVT_MOUSEWHEEL; }

bool IsApplicationActive()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(w))
            if (tlw->IsShown() && tlw->IsActive()) return true;
    return false;
}

wxRect VirtualScreenRect()
{
    wxRect all;
    // Union with an empty rectangle yields the other one, so the first display sets the origin.
    // Two 1920x1080 displays side by side from (0,0) give 3840x1080.
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) all.Union(wxDisplay(i).GetGeometry());
    if (all.IsEmpty()) {
        int w = 0, h = 0;
        wxDisplaySize(&w, &h);
        all = wxRect(0, 0, w, h);
    }
    return all;
}

} // namespace qm
