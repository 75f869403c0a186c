#include "platform/desktop/ModelessBesideModal.h"

#include <dlfcn.h>

#include <wx/toplevel.h>
#include <wx/window.h>

#include <X11/Xlib.h>

namespace qm {

namespace {

// GTK is not among the build's headers: its few calls are looked up in the toolkit the
// program already runs on.
template <typename F>
F Lookup(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// The X window of a top-level window of this program (0 when it has none yet).
unsigned long XidOf(wxTopLevelWindow* window) {
    using GetWindow = void* (*)(void*);
    using GetXid = unsigned long (*)(void*);
    static const auto getWindow = Lookup<GetWindow>("gtk_widget_get_window");
    static const auto getXid = Lookup<GetXid>("gdk_x11_window_get_xid");
    void* gdkWindow = getWindow && window->GetHandle() ? getWindow(window->GetHandle()) : nullptr;
    return gdkWindow && getXid ? getXid(gdkWindow) : 0;
}

// A connection of its own for the focus calls; the GUI thread's only.
Display* FocusDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

} // namespace

bool KeepOwnWindowGroup(wxTopLevelWindow* window) {
    if (!window) return false;
    using NewGroup = void* (*)();
    using AddWindow = void (*)(void*, void*);
    using Unref = void (*)(void*);
    const auto newGroup = Lookup<NewGroup>("gtk_window_group_new");
    const auto addWindow = Lookup<AddWindow>("gtk_window_group_add_window");
    const auto unref = Lookup<Unref>("g_object_unref");
    void* gtkWindow = window->GetHandle();
    if (!newGroup || !addWindow || !unref || !gtkWindow) return false;
    void* group = newGroup();
    if (!group) return false;
    addWindow(group, gtkWindow);
    unref(group);  // the window holds the group now
    return true;
}

bool KeepInputBesideModal(wxTopLevelWindow* window) {
    if (!KeepOwnWindowGroup(window)) return false;
    using AcceptFocus = void (*)(void*, int);
    if (const auto acceptFocus = Lookup<AcceptFocus>("gtk_window_set_accept_focus")) acceptFocus(window->GetHandle(), 0);
    return true;
}

void RaiseWithoutFocus(wxTopLevelWindow* window) {
    if (!window || !window->IsShown()) return;
    using GetWindow = void* (*)(void*);
    using Raise = void (*)(void*);
    const auto getWindow = Lookup<GetWindow>("gtk_widget_get_window");
    const auto raise = Lookup<Raise>("gdk_window_raise");
    void* gtkWindow = window->GetHandle();
    void* gdkWindow = getWindow && gtkWindow ? getWindow(gtkWindow) : nullptr;
    if (gdkWindow && raise) raise(gdkWindow);
}

unsigned long PrepareShowWithoutActivation(wxTopLevelWindow* window) {
    if (!window) return 0;
    using FocusOnMap = void (*)(void*, int);
    if (const auto focusOnMap = Lookup<FocusOnMap>("gtk_window_set_focus_on_map"))
        if (window->GetHandle()) focusOnMap(window->GetHandle(), 0);
    unsigned long held = 0;
    Display* d = window->IsShown() ? nullptr : FocusDisplay();
    if (d) {
        const Window root = DefaultRootWindow(d);
        Window focus = 0, rootReturn = 0, child = 0;
        int revert = 0, rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XGetInputFocus(d, &focus, &revert);
        // Only keys that follow the pointer: a focus given outright stays where it is.
        if ((focus == PointerRoot || focus == root) &&
            XQueryPointer(d, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) && child != None) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* top = wxDynamicCast(w, wxTopLevelWindow);
                if (top && top != window && top->IsShown() && XidOf(top) == child) {
                    XSetInputFocus(d, child, RevertToPointerRoot, CurrentTime);
                    XFlush(d);
                    held = child;
                    break;
                }
            }
        }
    }
    return held;
}

void ReleaseKeyboardHold(unsigned long held) {
    Display* d = held ? FocusDisplay() : nullptr;
    if (!d) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus != held) return;
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(d);
}

void FocusWithinInactiveWindow(wxWindow* control) {
    wxWindow* top = control ? wxGetTopLevelParent(control) : nullptr;
    if (!top) return;
    using SetFocus = void (*)(void*, void*);
    const auto setFocus = Lookup<SetFocus>("gtk_window_set_focus");
    // The widget that takes the keys: the client area of a window the program draws, else
    // the control's own.
    void* widget = control->m_wxwindow ? control->m_wxwindow : control->m_focusWidget;
    if (setFocus && widget && top->GetHandle()) setFocus(top->GetHandle(), widget);
}

} // namespace qm
