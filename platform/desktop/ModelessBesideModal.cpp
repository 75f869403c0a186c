#include "platform/desktop/ModelessBesideModal.h"

#include <dlfcn.h>

#include <wx/toplevel.h>
#include <wx/window.h>

namespace qm {

namespace {

// GTK is not among the build's headers: its few calls are looked up in the toolkit the
// program already runs on.
template <typename F>
F Lookup(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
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
