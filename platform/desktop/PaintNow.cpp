#include "platform/desktop/PaintNow.h"

#include <dlfcn.h>

#include <wx/window.h>

namespace qm {

namespace {

// GTK is not among the build's headers: its few calls are looked up in the toolkit the
// program already runs on.
struct Gdk {
    void (*processUpdates)(void*, int);
    void* (*getDisplay)(void*);
    void (*flush)(void*);
    bool ok() const { return processUpdates && getDisplay && flush; }
    static const Gdk* Get() {
        static const Gdk gdk = Load();
        return gdk.ok() ? &gdk : nullptr;
    }

private:
    static Gdk Load() {
        Gdk g{};
        g.processUpdates = reinterpret_cast<void (*)(void*, int)>(::dlsym(RTLD_DEFAULT, "gdk_window_process_updates"));
        g.getDisplay = reinterpret_cast<void* (*)(void*)>(::dlsym(RTLD_DEFAULT, "gdk_window_get_display"));
        g.flush = reinterpret_cast<void (*)(void*)>(::dlsym(RTLD_DEFAULT, "gdk_display_flush"));
        return g;
    }
};

} // namespace

void PaintNow(wxWindow* window) {
    if (!window) return;
#ifdef __WXGTK3__
    const Gdk* gdk = Gdk::Get();
    void* drawing = window->IsShownOnScreen() ? window->GTKGetDrawingWindow() : nullptr;
    if (gdk && drawing) {
        gdk->processUpdates(drawing, 1);
        gdk->flush(gdk->getDisplay(drawing));
        return;
    }
#endif
    window->Update();
}

} // namespace qm
