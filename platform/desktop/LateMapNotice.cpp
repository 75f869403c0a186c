#include "platform/desktop/LateMapNotice.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace qm {

namespace {

// "map-event" of the window's widget, after wxGTK's own handler. A widget that GTK holds hidden
// got the notice of a show that a hide has overtaken; GTK's class handler, which runs next, takes
// it off the screen again.
int OnMapNotice(void* widget, void* /*event*/, void* data)
{
    using Visible = int (*)(void*);
    static const auto visible = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    auto* window = static_cast<wxTopLevelWindow*>(data);
    // Only the flag: the toolkit has nothing more to take off the screen.
    if (visible && !visible(widget) && window->wxWindowBase::IsShown()) window->wxWindowBase::Show(false);
    return 0;
}

} // namespace

void KeepShownStateOnLateMap(wxTopLevelWindow* window)
{
    using Callback = void (*)();
    using Connect = unsigned long (*)(void*, const char*, Callback, void*, void*, int);
    static const auto connect = reinterpret_cast<Connect>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    // The handler goes with the widget, which the window destroys with itself.
    if (connect && window && window->GetHandle())
        connect(window->GetHandle(), "map-event", reinterpret_cast<Callback>(&OnMapNotice), window, nullptr, 0);
}

} // namespace qm
