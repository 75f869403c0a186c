/*
 * Drives a program from outside through the X server: it finds windows, sends pointer and key
 * input, and reads back the screen. Everything shares the one connection of Dpy(), and window
 * searches go through ForEachMapped, which hands each visible top-level window and its title to a
 * callback. Waits turn their duration into one end time with EndOf and test a condition in Poll,
 * which also records for LastWaitRanOut how the wait ended. Stillness is judged by comparing
 * successive pictures of a screen rectangle in StableUntil. Input functions end with a sync, so
 * the server has handled their requests on this connection before the caller looks at the result.
 */
#include "tests/app/XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include <wx/image.h>
#include <wx/uiaction.h>

#include "tests/WaitBound.h"

#ifndef QM_SCREENSHOT_DIR
// A relative path, so without a definition from the build the pictures land under the working
// directory.
#define QM_SCREENSHOT_DIR "screenshots"
#endif

namespace xdrive {
namespace {

// Opened at the first call and kept for the life of the process; a failed open is not tried again
// and stays null. The connection is separate from the toolkit's, so a sync here orders only the
// requests made through it.
Display* Dpy() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

std::string WindowTitle(Display* d, Window w) {
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes. A property that is missing
    // or not UTF8_STRING leaves the title empty, and the older WM_NAME is read below instead.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// IsViewable needs all ancestors mapped too, so a mapped window inside an unmapped frame does not
// count.
bool Viewable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// A window manager puts WM_STATE on the client windows it manages, not on its frames, which is how
// ClientOf tells the two apart. A read of length zero is enough: the type comes back as None only
// when the property does not exist.
bool HasWmState(Display* d, Window w) {
    static const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Atom type = None;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &n, &after, &data);
    if (data) XFree(data);
    return type != None;
}

// The program's window in the frame a window manager drew around it (the window itself when it
// has no such frame: no window manager, or a menu).
Window ClientOf(Display* d, Window w, int depth = 0) {
    // The depth bound keeps the search out of deep widget trees: starting at depth 0, a window
    // with WM_STATE is found up to three levels below the top-level one.
    if (HasWmState(d, w) || depth > 2) return w;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window client = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n))
        for (unsigned i = 0; i < n && !client; ++i)
            if (Viewable(d, children[i])) {
                const Window inner = ClientOf(d, children[i], depth + 1);
                // The recursion returns its own argument when it finds nothing, so the state has
                // to be tested again to tell a find from that fallback.
                if (HasWmState(d, inner)) client = inner;
            }
    if (children) XFree(children);
    return client ? client : w;
}

// Visits the root's children as XQueryTree lists them, from the bottom of the stacking order to
// the top. Callers that keep the first match therefore get the lowest window. Without a display
// the callback never runs, and searches come back empty.
void ForEachMapped(const std::function<void(Window, const std::string&)>& fn) {
    Display* d = Dpy();
    if (!d) return;
    XSync(d, False);
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        if (!Viewable(d, children[i])) continue;
        const Window w = ClientOf(d, children[i]);
        fn(w, WindowTitle(d, w));
    }
    if (children) XFree(children);
}

// The window's rectangle on the screen.
wxRect ScreenRect(Window w) {
    Display* d = Dpy();
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own origin is translated to the root instead. Width and height come without the border.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return wxRect(x, y, a.width, a.height);
}

} // namespace

wxRect FindWindowRect(const std::string& titleUtf8, unsigned long* window) {
    wxRect found;
    ForEachMapped([&](Window w, const std::string& title) {
        // Of several windows with the same title the lowest one wins, and later matches are passed
        // over. When none matches, the caller's window id is left as it was.
        if (title != titleUtf8 || !found.IsEmpty()) return;
        found = ScreenRect(w);
        if (window) *window = w;
    });
    return found;
}

std::vector<wxRect> UntitledWindows() {
    std::vector<wxRect> out;
    ForEachMapped([&](Window w, const std::string& title) {
        if (title.empty()) out.push_back(ScreenRect(w));
    });
    return out;
}

std::vector<wxRect> MappedRects() {
    std::vector<wxRect> out;
    ForEachMapped([&](Window w, const std::string&) { out.push_back(ScreenRect(w)); });
    return out;
}

std::vector<MappedWindow> MappedWindows() {
    std::vector<MappedWindow> all;
    ForEachMapped([&](Window w, const std::string& title) {
        XWindowAttributes a;
        // Override-redirect windows bypass the window manager, as menus and tooltips do; this test
        // is what leaves them out.
        if (!XGetWindowAttributes(Dpy(), w, &a) || a.override_redirect) return;
        all.push_back({w, title, ScreenRect(w)});
    });
    return all;
}

std::string MappedTitles() {
    std::string all;
    // Two windows titled A and B give "[A] [B] ", and one without a title shows as "[] ".
    ForEachMapped([&](Window, const std::string& title) { all += "[" + title + "] "; });
    return all;
}

namespace {
using Clock = std::chrono::steady_clock;

// Polls the condition until it holds, false at end. The public waits scale their bound once
// (qmtest::Loaded) and poll through this.
std::atomic<bool> g_lastRanOut{false};

// The condition is tested before the clock, so it runs at least once even when the end has already
// passed. A slow condition can carry the wait beyond the end, since the time is looked at only
// between tests.
bool Poll(const std::function<bool()>& cond, Clock::time_point end) {
    while (!cond()) {
        if (Clock::now() > end) {
            // Each Poll overwrites the flag as it ends. When a condition itself polls, as in
            // WaitWindowSettled, the outer wait finishes last and its outcome is the one that
            // stays.
            g_lastRanOut = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling interval of the condition
    }
    g_lastRanOut = false;
    return true;
}

// Gives a fixed point in time rather than a duration, so waits of two stages can share one bound
// without scaling it twice.
Clock::time_point EndOf(std::chrono::milliseconds deadline) { return Clock::now() + qmtest::Loaded(deadline); }

// Declared early because WaitDrawn needs it before its definition, which stands after Pixels
// further down.
bool StableUntil(const wxRect& rect, std::chrono::milliseconds quiet, Clock::time_point end);
} // namespace

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline) {
    return Poll(cond, EndOf(deadline));
}

bool LastWaitRanOut() { return g_lastRanOut; }

namespace {

// Whether the window's type names any of the given types.
bool HasWindowType(Display* d, Window w, std::initializer_list<const char*> names) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    // The property is a list of atoms, of which up to eight are read. A window without the
    // property is of none of the types.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), 0, 8, False, XA_ATOM, &type, &format, &n,
                           &after, &data) != Success || !data)
        return false;
    bool is = false;
    for (const char* name : names) {
        const Atom wanted = XInternAtom(d, name, False);
        // Xlib hands out 32-bit property items as an array of long, so they are read as Atom and
        // not as a 32-bit integer, even where long has 64 bits.
        for (unsigned long i = 0; i < n; ++i) is = is || reinterpret_cast<const Atom*>(data)[i] == wanted;
    }
    XFree(data);
    return is;
}

// Waits for find() to give a window, then for that window to keep still; its rect then.
wxRect WaitDrawn(const std::function<wxRect()>& find, std::chrono::milliseconds deadline) {
    const auto end = EndOf(deadline);
    wxRect rect;
    if (!Poll([&] { return !(rect = find()).IsEmpty(); }, end)) return wxRect();
    // A window that appears late still gets time to settle. With a deadline of 500 ms, a window
    // found at 450 ms and no load scaling, the end moves from 500 to 1450 ms.
    if (!StableUntil(rect, std::chrono::milliseconds(200), std::max(end, EndOf(std::chrono::milliseconds(1000)))))
        return wxRect();
    // Looked up again because the window may have moved or gone while its first rectangle was
    // watched; if it has gone, the result is empty.
    return find();
}

} // namespace

std::vector<wxRect> MenuRects() {
    std::vector<wxRect> rects;
    Display* d = Dpy();
    if (!d) return rects;
    ForEachMapped([&](Window w, const std::string&) {
        if (HasWindowType(d, w,
                          {"_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                           "_NET_WM_WINDOW_TYPE_COMBO"}))
            rects.push_back(ScreenRect(w));
    });
    return rects;
}

wxRect FindMenuRect() {
    // With several menus open, such as a menu and its submenu, the front entry is the lowest in
    // the stacking order.
    const std::vector<wxRect> rects = MenuRects();
    return rects.empty() ? wxRect() : rects.front();
}

bool WaitForMenu(std::chrono::milliseconds deadline) {
    return WaitUntil([] { return !MenuRects().empty(); }, deadline);
}

wxRect WaitForMenuDrawn(std::chrono::milliseconds deadline) { return WaitDrawn(FindMenuRect, deadline); }

wxRect KeyToOtherMenu(int wxKeyCode, const wxRect& shown, std::chrono::milliseconds deadline) {
    Key(wxKeyCode);
    // The menu left may stay mapped a moment after the key.
    WaitUntil(
        [&] {
            // Menus are told apart by their rectangles alone, so shown must be the rectangle of
            // the menu being left. The deadline applies to this wait and again to the one after
            // it, so the call can last longer than one deadline.
            const wxRect now = FindMenuRect();
            return !now.IsEmpty() && now != shown;
        },
        deadline);
    return WaitForMenuDrawn(deadline);
}

wxRect FindListRect() {
    // A menu, or a choice's drop-down list: a window kept from the window manager and owned by
    // the window it drops from.
    wxRect found = FindMenuRect();
    Display* d = Dpy();
    if (!found.IsEmpty() || !d) return found;
    ForEachMapped([&](Window w, const std::string&) {
        XWindowAttributes a;
        Window owner = 0;
        // Tooltips are ruled out by type because they too can be override-redirect windows with an
        // owner.
        if (found.IsEmpty() && XGetWindowAttributes(d, w, &a) && a.override_redirect &&
            XGetTransientForHint(d, w, &owner) && owner && !HasWindowType(d, w, {"_NET_WM_WINDOW_TYPE_TOOLTIP"}))
            found = ScreenRect(w);
    });
    return found;
}

wxRect WaitForListDrawn(std::chrono::milliseconds deadline) { return WaitDrawn(FindListRect, deadline); }

wxRect WaitForWindow(const std::string& titleUtf8, std::chrono::milliseconds deadline) {
    wxRect rect;
    // The last look decides the result: the wait ends either with a rectangle or with an empty
    // one. Being mapped does not mean placed or painted; WaitWindowSettled waits for that.
    WaitUntil([&] { return !(rect = FindWindowRect(titleUtf8)).IsEmpty(); }, deadline);
    return rect;
}

bool SendCloseRequest(unsigned long window) {
    Display* d = Dpy();
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation, the server delivers the event to the client
    // that created the window. The result says only that the request was sent; whether the window
    // closes is up to its program.
    const bool ok = XSendEvent(d, window, False, NoEventMask, &ev) != 0;
    XFlush(d);
    return ok;
}

bool WindowManagerRunning() {
    Display* d = Dpy();
    if (!d) return false;
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    // The root property holds one window id. If it is missing or of another type, n is 0 and the
    // answer is false.
    const bool set = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                        1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
                     data && n == 1;
    if (data) XFree(data);
    return set;
}

wxRect FrameRect(unsigned long window) {
    Display* d = Dpy();
    if (!d) return wxRect();
    wxRect r = ScreenRect(window);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success && data && n == 4) {
        const long* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        // A window at 100,120 of 400x300 with extents 2, 2, 24, 2 gives a frame at 98,96 of
        // 404x326.
        r = wxRect(r.x - e[0], r.y - e[2], r.width + e[0] + e[1], r.height + e[2] + e[3]);
    }
    if (data) XFree(data);
    return r;
}

bool IsMapped(unsigned long window) {
    Display* d = Dpy();
    return d && Viewable(d, window);
}

void WatchUnmap(unsigned long window) {
    Display* d = Dpy();
    if (!d) return;
    XSelectInput(d, window, StructureNotifyMask);
    // The sync makes the selection take effect before the caller acts, so an unmapping caused by
    // the next step is not missed. It also brings in events already on their way, which the loop
    // below throws away so that they do not count.
    XSync(d, False);
    XEvent ev;
    while (XCheckWindowEvent(d, window, StructureNotifyMask, &ev)) {
    }
}

bool UnmappedSinceWatch(unsigned long window) {
    Display* d = Dpy();
    if (!d) return false;
    XSync(d, False);
    XEvent ev;
    bool unmapped = false;
    // Reads to the end of the queue instead of stopping at the first match, so the events are used
    // up: a second call reports only what came after this one.
    while (XCheckWindowEvent(d, window, StructureNotifyMask, &ev))
        if (ev.type == UnmapNotify || ev.type == DestroyNotify) unmapped = true;
    return unmapped;
}

void Focus(unsigned long window) {
    Display* d = Dpy();
    if (!d) return;
    // Away first, so that the window sees the focus come in even when X still had it there.
    XSetInputFocus(d, DefaultRootWindow(d), RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    // If the window later stops being viewable, the server lets the focus fall back to the pointer
    // root, which InputFocusName reports by that name.
    XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
}

namespace {
// The windows from the one with the keyboard focus up to the root (none when the focus is on no
// window, on the root or follows the pointer).
std::vector<Window> FocusAncestry(Display* d) {
    std::vector<Window> up;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = DefaultRootWindow(d);
    // None and PointerRoot are special values and not windows, so they must not be queried. The
    // list runs from the innermost window outwards; if a query fails, what was gathered so far is
    // returned.
    for (Window w = focus; w != None && w != PointerRoot && w != root;) {
        up.push_back(w);
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &rootReturn, &parent, &children, &n)) break;
        if (children) XFree(children);
        w = parent;
    }
    return up;
}
} // namespace

bool HasInputFocus(unsigned long window) {
    Display* d = Dpy();
    if (!d) return false;
    const std::vector<Window> up = FocusAncestry(d);
    // The focus often sits on a child window of the toolkit, so the window is looked for among all
    // ancestors and not just compared with the focus.
    return std::find(up.begin(), up.end(), window) != up.end();
}

std::string InputFocusName() {
    Display* d = Dpy();
    if (!d) return "no display";
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None) return "none";
    if (focus == PointerRoot) return "pointer root";
    if (focus == DefaultRootWindow(d)) return "root window";
    // The top-level window is recognised by WM_STATE. When no ancestor carries it, as without a
    // window manager, the answer is the id of the focus window itself in hexadecimal.
    for (Window w : FocusAncestry(d))
        if (HasWmState(d, w)) return "[" + WindowTitle(d, w) + "]";
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", focus);
    return id;
}

void MoveResize(unsigned long window, const wxRect& to) {
    // The position is relative to the parent, so it equals the screen position only for a window
    // directly under the root. Width and height must be positive, as X rejects a size of zero.
    XMoveResizeWindow(Dpy(), window, to.x, to.y, static_cast<unsigned>(to.width), static_cast<unsigned>(to.height));
    XSync(Dpy(), False);
}

void MoveTo(const wxPoint& screen) {
    // XTest's motion call, reached as the key call below: the toolkit's mouse move asks the
    // scale of the window under the pointer and complains when another program owns it.
    using FakeMotionCall = int (*)(Display*, int, int, int, unsigned long);
    static const auto call = reinterpret_cast<FakeMotionCall>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    // Screen -1 means the screen the pointer is on. XTest's last argument is a delay in
    // milliseconds, and CurrentTime is 0, so the motion happens at once.
    call(Dpy(), -1, screen.x, screen.y, CurrentTime);
    XSync(Dpy(), False);
}

void Click(const wxPoint& screen) {
    // Entering the target from outside: a widget that was insensitive under the pointer
    // takes clicks again only after the pointer came in.
    MoveTo(screen + wxPoint(0, 200));
    // MoveTo ends with a sync, so the pointer has arrived before the toolkit's simulator sends the
    // click over a different connection.
    MoveTo(screen);
    wxUIActionSimulator().MouseClick();
    XSync(Dpy(), False);
}

void DoubleClick(const wxPoint& screen) {
    using FakeButtonCall = int (*)(Display*, unsigned int, int, unsigned long);
    static const auto button = reinterpret_cast<FakeButtonCall>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    MoveTo(screen + wxPoint(0, 200));
    MoveTo(screen);
    // Nothing waits between the four events; the sync after the loop pushes out whatever is still
    // buffered.
    for (int i = 0; i < 2; ++i) {
        button(Dpy(), 1, True, CurrentTime);
        button(Dpy(), 1, False, CurrentTime);
    }
    XSync(Dpy(), False);
}

void RightClick(const wxPoint& screen) {
    MoveTo(screen);
    wxUIActionSimulator().MouseClick(wxMOUSE_BTN_RIGHT);
    XSync(Dpy(), False);
}

void Type(const std::string& ascii) {
    wxUIActionSimulator sim;
    sim.Text(ascii.c_str());
    XSync(Dpy(), False);
}

void Key(int code) {
    wxUIActionSimulator sim;
    sim.Char(code);
    XSync(Dpy(), False);
}

namespace {
// XTest's key call, reached through the toolkit, which links the library: the toolkit's key
// simulator waits about 20 ms after every event, too slow for 30 keys a second.
using FakeKeyCall = int (*)(Display*, unsigned int, int, unsigned long);
// Looked up once. It is null when no loaded library exports the symbol: KeyWith then falls back to
// the toolkit's simulator and TypeText types nothing.
FakeKeyCall FakeKey() {
    static const FakeKeyCall call = reinterpret_cast<FakeKeyCall>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    return call;
}

KeySym KeySymOf(int code) {
    // Function keys are consecutive in both numberings: WXK_F5 is WXK_F1 + 4 and becomes XK_F1 +
    // 4, which is XK_F5.
    if (code >= WXK_F1 && code <= WXK_F24) return XK_F1 + (code - WXK_F1);
    switch (code) {
    case WXK_DOWN: return XK_Down;
    case WXK_UP: return XK_Up;
    case WXK_LEFT: return XK_Left;
    case WXK_RIGHT: return XK_Right;
    case WXK_RETURN: return XK_Return;
    case WXK_ESCAPE: return XK_Escape;
    case WXK_TAB: return XK_Tab;
    case WXK_BACK: return XK_BackSpace;
    case WXK_SPACE: return XK_space;
    default: break;
    }
    // Capital and small letters both give the small letter's key, so 'A' alone types an a; a
    // capital needs wxMOD_SHIFT among the modifiers.
    if (code >= 'A' && code <= 'Z') return XK_a + (code - 'A');
    if (code >= 'a' && code <= 'z') return XK_a + (code - 'a');
    if (code >= '0' && code <= '9') return XK_0 + (code - '0');
    return NoSymbol;
}
// Uses the left-hand keys, in the fixed order Control, Shift, Alt, which KeyWith reverses for the
// release.
std::vector<KeyCode> ModifierKeys(Display* d, int modifiers) {
    std::vector<KeyCode> keys;
    if (modifiers & wxMOD_CONTROL) keys.push_back(XKeysymToKeycode(d, XK_Control_L));
    if (modifiers & wxMOD_SHIFT) keys.push_back(XKeysymToKeycode(d, XK_Shift_L));
    if (modifiers & wxMOD_ALT) keys.push_back(XKeysymToKeycode(d, XK_Alt_L));
    return keys;
}
} // namespace

void HoldModifiers(int modifiers, bool down) {
    Display* d = Dpy();
    // The server keeps the keys down for every program until they are released, so each call with
    // down set needs a matching one without it.
    for (KeyCode m : ModifierKeys(d, modifiers)) FakeKey()(d, m, down ? True : False, CurrentTime);
    XSync(d, False);
}

void KeyWith(int code, int modifiers) {
    Display* d = Dpy();
    const FakeKeyCall fake = FakeKey();
    const KeyCode key = d ? XKeysymToKeycode(d, KeySymOf(code)) : 0;
    // A keycode of 0 means that the keyboard map has no key for the symbol; the toolkit's
    // simulator then takes over, modifiers included.
    if (!fake || key == 0) {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        XSync(Dpy(), False);
        return;
    }
    const std::vector<KeyCode> held = ModifierKeys(d, modifiers);
    for (KeyCode m : held) fake(d, m, True, CurrentTime);
    fake(d, key, True, CurrentTime);
    fake(d, key, False, CurrentTime);
    // Released in reverse, as a hand would: Control, Shift and A go down, then A, Shift and
    // Control come up.
    for (auto it = held.rbegin(); it != held.rend(); ++it) fake(d, *it, False, CurrentTime);
    XSync(d, False);
}

void TypeText(const std::string& utf8) {
    Display* d = Dpy();
    const FakeKeyCall fake = FakeKey();
    if (!d || !fake) return;
    // Keycodes without keysyms, found once: each character of the text gets one of them for its
    // press. All are mapped before the first press and stay mapped until the next call, so a
    // terminal that reads the keyboard map only when it comes to the presses still reads each
    // press's character.
    static Display* sparesOf = nullptr;
    static std::vector<int> spares;
    // Searched only once per connection, because the keycodes used by a call keep their characters
    // afterwards: a new search would no longer see them as empty.
    if (sparesOf != d) {
        sparesOf = d;
        spares.clear();
        int low = 0, high = 0;
        XDisplayKeycodes(d, &low, &high);
        int per = 0;
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
        for (int k = high; k >= low && map; --k) {
            bool empty = true;
            // The map holds per symbols for each keycode, starting at low. With low 8 and per 7,
            // keycode 10 owns entries 14 to 20, and it is spare only if all of them are unset.
            for (int i = 0; i < per; ++i) empty = empty && map[(k - low) * per + i] == NoSymbol;
            if (empty) spares.push_back(k);
        }
        if (map) XFree(map);
    }
    const wxString text = wxString::FromUTF8(utf8);
    // Every character takes a keycode of its own, repeated ones too, so "aa" needs two. A text
    // that is too long is reported and not typed at all, rather than cut off.
    if (text.length() > spares.size()) {
        std::fprintf(stderr, "TypeText: %zu characters, %zu spare keycodes\n", text.length(), spares.size());
        return;
    }
    size_t n = 0;
    for (wxUniChar c : text) {
        // X numbers Unicode keysyms as 0x1000000 plus the code point, so U+00E9 becomes 0x10000E9.
        KeySym sym = static_cast<KeySym>(0x1000000 + c.GetValue());
        XChangeKeyboardMapping(d, spares[n++], 1, &sym, 1);
    }
    // All mappings must be in place at the server before the first press.
    XSync(d, False);
    for (size_t i = 0; i < n; ++i) {
        fake(d, static_cast<unsigned>(spares[i]), True, CurrentTime);
        fake(d, static_cast<unsigned>(spares[i]), False, CurrentTime);
        XSync(d, False);
    }
}

wxSize ScreenSize() {
    Display* d = Dpy();
    if (!d) return wxSize();
    return wxSize(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

namespace {
std::vector<unsigned long> Pixels(const wxRect& rect) {
    std::vector<unsigned long> px;
    Display* d = Dpy();
    if (!d || rect.IsEmpty()) return px;
    // Reads the root window, so the picture includes whatever lies on top of the window of
    // interest. The rectangle has to lie within the screen, or X refuses the request.
    XImage* xi = XGetImage(d, DefaultRootWindow(d), rect.x, rect.y, static_cast<unsigned>(rect.width),
                           static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (!xi) return px;
    px.reserve(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) px.push_back(XGetPixel(xi, x, y));
    XDestroyImage(xi);
    return px;
}
} // namespace

namespace {
bool StableUntil(const wxRect& rect, std::chrono::milliseconds quiet, Clock::time_point end) {
    // On a loaded machine a program starved of the processor leaves its window unchanged for a
    // while before it paints what it was asked to: the quiet interval grows with the load, and
    // the wait always has room for it. It stays below the two seconds between the front's quote
    // rounds, or a quotation list would never be still.
    quiet = std::max(quiet, std::min(qmtest::Loaded(quiet), std::chrono::milliseconds(1200)));
    std::vector<unsigned long> last = Pixels(rect);
    auto stableSince = Clock::now();
    const auto start = stableSince;
    // Leaves room for at least one full quiet interval, even when the caller's end is near or
    // past: with 1200 ms of quiet the wait may run 1300 ms from here.
    end = std::max(end, start + quiet + std::chrono::milliseconds(100));
    const bool stable = Poll(
        [&] {
            std::vector<unsigned long> now = Pixels(rect);
            // Any change makes the new picture the reference and restarts the interval, so the
            // stillness has to be unbroken.
            if (now != last) {
                last.swap(now);
                stableSince = Clock::now();
                return false;
            }
            return Clock::now() - stableSince >= quiet;
        },
        end);
    if (!stable)
        std::fprintf(stderr, "screen at %d,%d %dx%d not still for %lld ms within %lld ms\n", rect.x, rect.y, rect.width,
                     rect.height, static_cast<long long>(quiet.count()),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count()));
    return stable;
}
} // namespace

bool WaitScreenStable(const wxRect& rect, std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
    return StableUntil(rect, quiet, EndOf(deadline));
}

wxRect WaitWindowSettled(const std::string& titleUtf8, std::chrono::milliseconds deadline, unsigned long* window) {
    const auto end = EndOf(deadline);
    wxRect rect;
    // A window is mapped before it is placed, sized and painted: its rectangle and its picture
    // both stay the same over the quiet interval, and the picture is no bare background.
    const bool settled = Poll(
        [&] {
            const wxRect was = FindWindowRect(titleUtf8);
            // One try at stillness is held to five seconds, scaled by load, and to the common end.
            // A window that moved away is thus looked up again instead of its old place being
            // watched for the whole deadline.
            if (was.IsEmpty() || !StableUntil(was, std::chrono::milliseconds(300), std::min(end, Clock::now() + qmtest::Loaded(std::chrono::seconds(5)))))
                return false;
            rect = FindWindowRect(titleUtf8, window);
            // The window must be where it was before the quiet interval, or the stillness was
            // measured on the wrong part of the screen.
            return rect == was && DarkPixels(rect) > 0;
        },
        end);
    // After a timeout the caller still gets the id of the window if one is mapped, although the
    // returned rectangle is empty.
    if (!settled) FindWindowRect(titleUtf8, window);
    return settled ? rect : wxRect();
}

wxImage GrabScreen(const wxRect& rect) {
    // Plain Xlib: the toolkit's screen device context holds the server and freezes the program.
    Display* d = Dpy();
    if (!d || rect.IsEmpty()) return wxImage();
    XImage* xi = XGetImage(d, DefaultRootWindow(d), rect.x, rect.y, static_cast<unsigned>(rect.width),
                           static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (!xi) return wxImage();
    wxImage img(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            // Takes the pixel as 0xRRGGBB, the usual layout of a 24-bit screen: 0x336699 gives red
            // 0x33, green 0x66 and blue 0x99.
            img.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    XDestroyImage(xi);
    return img;
}

bool WaitScreenChange(const wxRect& rect, const wxImage& before, std::chrono::milliseconds deadline) {
    // DifferingBytes gives -1 for pictures that are invalid or of unequal size, which does not
    // count as a change. The earlier picture must therefore have the size of rect, or the wait
    // runs to its deadline.
    return WaitUntil([&] { return DifferingBytes(GrabScreen(rect), before) > 0; }, deadline);
}

bool WaitRepaint(const wxRect& rect, const wxImage& before, std::chrono::milliseconds quiet,
                 std::chrono::milliseconds deadline) {
    const auto end = EndOf(deadline);
    if (!Poll([&] { return DifferingBytes(GrabScreen(rect), before) > 0; }, end)) return false;
    // Stillness is tested only after a change was seen; otherwise the old picture, not yet
    // repainted, would pass as the finished one.
    return StableUntil(rect, quiet, end);
}

std::string Screenshot(const wxRect& rect, const std::string& name) {
    ::mkdir(QM_SCREENSHOT_DIR, 0755);
    const std::string path = std::string(QM_SCREENSHOT_DIR) + "/" + name + ".png";
    wxImage img = GrabScreen(rect);
    // The path is returned even when the screen could not be read and no picture was written.
    if (!img.IsOk()) return path;
    // Registered only when missing, so repeated calls do not pile up handlers; the toolkit owns
    // the new one and deletes it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    img.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

long DifferingBytes(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return -1;
    long n = 0;
    // Counts bytes and not pixels: one pixel that differs in all three channels adds 3.
    for (long i = 0; i < long(a.GetWidth()) * a.GetHeight() * 3; ++i) n += a.GetData()[i] != b.GetData()[i];
    return n;
}

double ColourShare(const wxImage& image, unsigned char r, unsigned char g, unsigned char b) {
    if (!image.IsOk()) return 0;
    long n = 0;
    const long total = long(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < total; ++i) {
        const unsigned char* p = image.GetData() + 3 * i;
        // The bound is strict: for a red of 100, values from 93 to 107 match. All three channels
        // have to match for the pixel to count.
        n += std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }
    return total ? double(n) / total : 0;
}

bool DismissWithKey(const std::string& titleUtf8, int wxKeyCode, std::chrono::milliseconds deadline) {
    unsigned long window = 0;
    if (FindWindowRect(titleUtf8, &window).IsEmpty()) return false;
    Focus(window);
    Key(wxKeyCode);
    // Goes by title and not by id, so a second window of the same title keeps the wait going.
    return WaitUntil([&] { return FindWindowRect(titleUtf8).IsEmpty(); }, deadline);
}

long DarkPixels(const wxRect& rect) {
    const wxImage img = GrabScreen(rect);
    // A pixel counts when its three channels add up to less than 200: a grey of 60 gives 180 and
    // counts, one of 70 gives 210 and does not. An unreadable screen gives 0, which
    // WaitWindowSettled treats as not yet painted.
    long n = 0;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 200) ++n;
    return n;
}

} // namespace xdrive
