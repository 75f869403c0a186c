/*
 * Places X windows of other processes inside the program's panels and answers questions about
 * them, over an X connection separate from the toolkit's. Requests on a foreign window run inside
 * Checked(), which turns X errors into a false result. Embedding reparents and sizes the window; a
 * client that speaks XEmbed is also sent focus messages and recorded in a map, which an event
 * filter on the panel reads when the client asks for focus. The error flag and the map have no
 * lock, so these calls belong on one thread.
 */
#include "platform/embed/ForeignWindow.h"

#include <dlfcn.h>

#include <map>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <wx/window.h>

#include <atomic>
#include <cstring>

namespace qm_embed {

namespace {

// GDK is loaded with the toolkit; its few entry points are looked up at run time.
struct Gdk {
    using EnsureNative = int (*)(void*);
    using GetXid = unsigned long (*)(void*);
    using DefaultXDisplay = Display* (*)();
    using WidgetWindow = void* (*)(void*);
    using Realize = void (*)(void*);
    using Filter = int (*)(void* xevent, void* event, void* data);
    using AddFilter = void (*)(void* gdkWindow, Filter filter, void* data);
    WidgetWindow widgetWindow = nullptr;
    Realize realize = nullptr;
    AddFilter addFilter = nullptr;
    EnsureNative ensureNative = nullptr;
    GetXid getXid = nullptr;
    DefaultXDisplay defaultXDisplay = nullptr;
    bool ok = false;
};

const Gdk& GdkEntries()
{
    // The lookup runs once, so the toolkit must be loaded before the first call; an entry not
    // found then stays null.
    static const Gdk gdk = [] {
        Gdk g;
        g.ensureNative = reinterpret_cast<Gdk::EnsureNative>(dlsym(RTLD_DEFAULT, "gdk_window_ensure_native"));
        g.getXid = reinterpret_cast<Gdk::GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
        g.defaultXDisplay = reinterpret_cast<Gdk::DefaultXDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
        g.widgetWindow = reinterpret_cast<Gdk::WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
        g.realize = reinterpret_cast<Gdk::Realize>(dlsym(RTLD_DEFAULT, "gtk_widget_realize"));
        g.addFilter = reinterpret_cast<Gdk::AddFilter>(dlsym(RTLD_DEFAULT, "gdk_window_add_filter"));
        // addFilter is left out on purpose of this test: embedding works without it, and
        // FollowFocusRequests checks it by itself.
        g.ok = g.ensureNative && g.getXid && g.defaultXDisplay && g.widgetWindow && g.realize;
        return g;
    }();
    return gdk;
}

// Our own connection, so that errors about a vanished window stay ours.
Display* Connection()
{
    // Opened at first use and kept. A failed open is kept as well, so Available() then stays
    // false.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Xlib hands an error handler no data of the caller's, so the result travels from NoteError to
// Checked through this global.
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
    // X errors arrive late. This first sync delivers those of earlier requests to the previous
    // handler; the second one waits for the errors of these requests while NoteError is still
    // installed. Calls must not nest, since an inner one would clear the flag of the outer one.
    XSync(d, False);
    g_failed = false;
    XErrorHandler previous = XSetErrorHandler(NoteError);
    requests();
    XSync(d, False);
    XSetErrorHandler(previous);
    return !g_failed;
}

// The X window of a panel's drawing area, or of a top-level window's frame.
Window NativeWindowOf(wxWindow* panel)
{
    const Gdk& gdk = GdkEntries();
    void* gdkWindow = nullptr;
    if (panel && gdk.ok)
        gdkWindow = panel->IsTopLevel() ? (panel->GetHandle() ? gdk.widgetWindow(panel->GetHandle()) : nullptr)
                                        : panel->GTKGetDrawingWindow();
    // A panel inside a hidden window (the quote area's container) has no window of its own yet.
    if (panel && gdk.ok && !gdkWindow && !panel->IsTopLevel() && panel->GetHandle()) {
        // Realizing a widget creates its GDK window, so the drawing window is asked for again
        // afterwards. A top-level window is not realized here and gives 0 instead.
        gdk.realize(panel->GetHandle());
        gdkWindow = panel->GTKGetDrawingWindow();
    }
    // A GDK window can exist without an X window behind it, so it must be made native before its
    // id is read.
    if (!gdk.ok || !gdkWindow || !gdk.ensureNative(gdkWindow)) return 0;
    const Window xid = gdk.getXid(gdkWindow);
    // The toolkit's connection must have created the window before ours uses it.
    if (Display* own = gdk.defaultXDisplay()) XSync(own, False);
    return xid;
}

std::atomic<bool> g_unavailable{false};

// XEmbed's messages of the embedder (the protocol's numbers).
constexpr long kXembedEmbeddedNotify = 0;
constexpr long kXembedWindowActivate = 1;
constexpr long kXembedRequestFocus = 3;
constexpr long kXembedFocusIn = 4;

void SendXembed(Display* d, Window to, long message, long detail, long data1)
{
    XEvent e;
    std::memset(&e, 0, sizeof(e));
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = XInternAtom(d, "_XEMBED", False);
    e.xclient.format = 32;
    // The five values follow XEmbed's order: time, message, detail and two data values.
    // OnEmbedderEvent reads the message from the same second slot.
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = message;
    e.xclient.data.l[2] = detail;
    e.xclient.data.l[3] = data1;
    e.xclient.data.l[4] = 0;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it has selected.
    XSendEvent(d, to, False, NoEventMask, &e);
}

// Whether the window announces XEmbed (a GTK plug does).
bool SpeaksXembed(Display* d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom info = XInternAtom(d, "_XEMBED_INFO", False);
    bool ok = false;
    Checked(d, [&] {
        // The property holds two values, a version and flags; both must be present, but neither is
        // examined. For a window that has vanished the call does not return Success, so the result
        // of Checked is not needed.
        ok = XGetWindowProperty(d, w, info, 0, 2, False, info, &type, &format, &count, &after, &data) == Success &&
             type == info && count >= 2;
    });
    if (data) XFree(data);
    return ok;
}

} // namespace

void SetUnavailableForTest(bool unavailable) { g_unavailable = unavailable; }

// The order matters: defaultXDisplay may be called only once ok has shown that it was found, and
// our own connection is opened last, when the rest is in place.
bool Available() { return !g_unavailable && GdkEntries().ok && GdkEntries().defaultXDisplay() && Connection(); }

namespace {

// Embedder window -> the XEmbed client in it (GUI thread only).
std::map<Window, Window>& EmbeddedClients()
{
    static std::map<Window, Window> clients;
    return clients;
}

// The toolkit's events of an embedder window: a client's focus request gets the focus.
int OnEmbedderEvent(void* xevent, void*, void*)
{
    const XEvent* e = static_cast<const XEvent*>(xevent);
    Display* d = Connection();
    if (!d || e->type != ClientMessage || e->xclient.format != 32) return 0;
    // Atoms belong to the server, not to a connection, so one interned over ours can be compared
    // with an event that came over the toolkit's.
    static const Atom xembed = XInternAtom(d, "_XEMBED", False);
    if (e->xclient.message_type != xembed || e->xclient.data.l[1] != kXembedRequestFocus) return 0;
    // A client sends its request to its embedder, so the window of the event is the map's key.
    const auto it = EmbeddedClients().find(e->xclient.window);
    if (it == EmbeddedClients().end()) return 0;
    const Window client = it->second;
    // The server refuses the focus for a window that is not viewable, and Checked absorbs that
    // error. RevertToParent passes the focus to the embedder should the client's window go away.
    Checked(d, [&] {
        XSetInputFocus(d, client, RevertToParent, CurrentTime);
        SendXembed(d, client, kXembedFocusIn, 0, 0);
    });
    return 2;  // handled: the toolkit drops it
}

void FollowFocusRequests(wxWindow* panel, unsigned long parent, unsigned long client)
{
    const Gdk& gdk = GdkEntries();
    void* gdkWindow = panel ? panel->GTKGetDrawingWindow() : nullptr;
    if (!gdk.ok || !gdk.addFilter || !gdkWindow) return;
    const bool known = EmbeddedClients().count(parent) > 0;
    EmbeddedClients()[parent] = client;
    // The filter looks the client up at each event, so another window embedded in the same panel
    // only needs the map entry replaced.
    if (!known) gdk.addFilter(gdkWindow, &OnEmbedderEvent, nullptr);
}

} // namespace

bool EmbedForeignWindow(wxWindow* panel, ForeignId foreign)
{
    if (!Available() || !foreign) return false;
    const Window parent = NativeWindowOf(panel);
    // A null panel also gives 0 here, which is what makes the use of panel below valid.
    if (!parent) return false;
    Display* d = Connection();
    const wxSize size = panel->GetClientSize();
    const bool ok = Checked(d, [&] {
        XReparentWindow(d, foreign, parent, 0, 0);
        // X rejects a width or height of zero, so a panel of 0 by 300 gives the window 1 by 300.
        XMoveResizeWindow(d, foreign, 0, 0, size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1);
        XMapWindow(d, foreign);
    });
    // A client that speaks XEmbed learns its embedder and takes the keyboard focus, and again
    // whenever a click into it asks for the focus.
    if (ok && SpeaksXembed(d, foreign)) {
        // The client hears first which window embeds it, then that this window is active and has
        // the focus. A failure here does not undo the embedding or change the returned result.
        Checked(d, [&] {
            SendXembed(d, foreign, kXembedEmbeddedNotify, 0, static_cast<long>(parent));
            SendXembed(d, foreign, kXembedWindowActivate, 0, 0);
            SendXembed(d, foreign, kXembedFocusIn, 0, 0);
        });
        FollowFocusRequests(panel, parent, foreign);
    }
    return ok;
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
    // Only the success of the request counts; the attributes themselves are not used.
    const bool ok = Checked(d, [&] { status = XGetWindowAttributes(d, foreign, &attributes); });
    return ok && status != 0;
}

int32_t ForeignWindowOwnerPid(ForeignId foreign)
{
    Display* d = Available() ? Connection() : nullptr;
    if (!d || !foreign || !IsForeignWindowAlive(foreign)) return 0;
    int event = 0, error = 0;
    if (!XResQueryExtension(d, &event, &error)) return 0;
    XResClientIdSpec spec;
    // The extension accepts the id of a resource to name the client that owns it, so the window's
    // id is enough.
    spec.client = foreign;
    spec.mask = XRES_CLIENT_ID_PID_MASK;
    long count = 0;
    XResClientIdValue* ids = nullptr;
    int32_t pid = 0;
    const bool ok = Checked(d, [&] {
        if (XResQueryClientIds(d, 1, &spec, &count, &ids) != Success) count = 0;
    });
    // The first positive process id wins; an entry that carries none gives a negative value and is
    // passed over.
    for (long i = 0; ok && i < count && pid == 0; ++i) {
        const pid_t p = XResGetClientPid(&ids[i]);
        if (p > 0) pid = static_cast<int32_t>(p);
    }
    if (ids) XResClientIdsDestroy(count, ids);
    return pid;
}

std::string ForeignWindowTitle(ForeignId foreign)
{
    Display* d = Available() ? Connection() : nullptr;
    if (!d || !foreign) return std::string();
    std::string title;
    Checked(d, [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        // The length is in units of four bytes, so at most 4096 bytes are read and a longer title
        // is cut there.
        if (XGetWindowProperty(d, foreign, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == utf8 && format == 8)
            title.assign(reinterpret_cast<char*>(data), count);
        // Data can also come back when the type or format did not match, so it is freed outside
        // the test.
        if (data) XFree(data);
        // Without a UTF-8 title the older WM_NAME property is used.
        if (title.empty()) {
            char* plain = nullptr;
            if (XFetchName(d, foreign, &plain) && plain) title = plain;
            if (plain) XFree(plain);
        }
    });
    return title;
}

bool OwnForeignWindow(wxWindow* owner, ForeignId foreign)
{
    if (!Available() || !foreign || !owner) return false;
    wxWindow* top = wxGetTopLevelParent(owner);
    // Window managers act on top-level windows, so the hint names the frame that holds the owner.
    // A frame without a native window yet makes the call fail.
    const Window ownerId = NativeWindowOf(top ? top : owner);
    if (!ownerId) return false;
    Display* d = Connection();
    return Checked(d, [&] { XSetTransientForHint(d, foreign, ownerId); });
}

ForeignId ForeignWindowParent(ForeignId foreign)
{
    Display* d = Available() ? Connection() : nullptr;
    if (!d || !foreign) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Status status = 0;
    const bool ok = Checked(d, [&] { status = XQueryTree(d, foreign, &root, &parent, &children, &count); });
    // The query allocates the list of children although only the parent is wanted.
    if (children) XFree(children);
    return ok && status ? parent : 0;
}

// For a panel without a native window yet this realizes it, so asking can change the panel.
ForeignId NativeWindowId(wxWindow* window) { return Available() ? NativeWindowOf(window) : 0; }

} // namespace qm_embed
