#include "platform/embed/ForeignWindow.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <wx/window.h>

namespace qm_embed {

namespace {

// GDK is loaded with the toolkit; its few entry points are looked up at run time.
struct Gdk {
    using EnsureNative = int (*)(void*);
    using GetXid = unsigned long (*)(void*);
    using DefaultXDisplay = Display* (*)();
    EnsureNative ensureNative = nullptr;
    GetXid getXid = nullptr;
    DefaultXDisplay defaultXDisplay = nullptr;
    bool ok = false;
};

const Gdk& GdkEntries()
{
    static const Gdk gdk = [] {
        Gdk g;
        g.ensureNative = reinterpret_cast<Gdk::EnsureNative>(dlsym(RTLD_DEFAULT, "gdk_window_ensure_native"));
        g.getXid = reinterpret_cast<Gdk::GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
        g.defaultXDisplay = reinterpret_cast<Gdk::DefaultXDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
        g.ok = g.ensureNative && g.getXid && g.defaultXDisplay;
        return g;
    }();
    return gdk;
}

// Our own connection, so that errors about a vanished window stay ours.
Display* Connection()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool g_failed = false;

int NoteError(Display*, XErrorEvent*)
{
    g_failed = true;
    return 0;
}

// Runs X requests and answers whether they all succeeded.
template <class F>
bool Checked(Display* d, F&& requests)
{
    XSync(d, False);
    g_failed = false;
    XErrorHandler previous = XSetErrorHandler(NoteError);
    requests();
    XSync(d, False);
    XSetErrorHandler(previous);
    return !g_failed;
}

Window NativeWindowOf(wxWindow* panel)
{
    const Gdk& gdk = GdkEntries();
    void* gdkWindow = panel ? panel->GTKGetDrawingWindow() : nullptr;
    if (!gdk.ok || !gdkWindow || !gdk.ensureNative(gdkWindow)) return 0;
    const Window xid = gdk.getXid(gdkWindow);
    // The toolkit's connection must have created the window before ours uses it.
    if (Display* own = gdk.defaultXDisplay()) XSync(own, False);
    return xid;
}

} // namespace

bool Available() { return GdkEntries().ok && GdkEntries().defaultXDisplay() && Connection(); }

bool EmbedForeignWindow(wxWindow* panel, ForeignId foreign)
{
    if (!Available() || !foreign) return false;
    const Window parent = NativeWindowOf(panel);
    if (!parent) return false;
    Display* d = Connection();
    const wxSize size = panel->GetClientSize();
    return Checked(d, [&] {
        XReparentWindow(d, foreign, parent, 0, 0);
        XMoveResizeWindow(d, foreign, 0, 0, size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1);
        XMapWindow(d, foreign);
    });
}

bool FitForeignWindow(ForeignId foreign, int width, int height)
{
    Display* d = Available() ? Connection() : nullptr;
    if (!d || !foreign) return false;
    return Checked(d, [&] { XMoveResizeWindow(d, foreign, 0, 0, width > 0 ? width : 1, height > 0 ? height : 1); });
}

bool IsForeignWindowAlive(ForeignId foreign)
{
    Display* d = Available() ? Connection() : nullptr;
    if (!d || !foreign) return false;
    XWindowAttributes attributes;
    Status status = 0;
    const bool ok = Checked(d, [&] { status = XGetWindowAttributes(d, foreign, &attributes); });
    return ok && status != 0;
}

} // namespace qm_embed
