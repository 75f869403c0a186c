// Reads foreign windows for the embedding tests (kept apart: Xlib's macros clash with GoogleTest).
#include <X11/Xlib.h>
#include <wx/gdicmn.h>

wxSize ForeignSize(unsigned long window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return wxSize();
    XWindowAttributes a{};
    wxSize size;
    if (XGetWindowAttributes(d, window, &a)) size = wxSize(a.width, a.height);
    XCloseDisplay(d);
    return size;
}
