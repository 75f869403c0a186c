/*
 * Provides one desktop-wide hot key on X11. Registering opens a private display connection, grabs
 * the key on the root window and lets the wx event loop watch the connection's descriptor. When
 * the descriptor is readable, the handler reads the waiting events, counts matching presses and
 * runs the callback for each. Unregistering undoes this, and also runs before a new registration
 * and on destruction.
 */
#include "platform/desktop/GlobalHotKey.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

namespace qm {
namespace {

// Each range maps onto consecutive keysyms: 0x74 gives XK_F1 + 4, which is XK_F5. Other codes give
// NoSymbol, which Register refuses.
KeySym KeySymOfVirtualKey(int vk) {
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    return NoSymbol;
}

bool g_grabFailed = false;
// Xlib reports a refused grab through the error handler, and its default handler ends the process.
int TrapError(Display*, XErrorEvent* e) {
    g_grabFailed = true;
    return 0;
}

// Combinations of the lock modifiers that must not stop the key from being seen.
const unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

struct GlobalHotKey::Impl : public wxEventLoopSourceHandler {
    Display* display = nullptr;
    wxEventLoopSource* source = nullptr;
    int id = 0;
    KeyCode code = 0;
    unsigned mask = 0;
    bool registered = false;
    std::function<void(int)> onPress;

    void OnReadWaiting() override {
        if (!display) return;
        int presses = 0;
        while (XPending(display) > 0) {
            XEvent ev;
            XNextEvent(display, &ev);
            // Lock bits are masked out, so Caps Lock does not hide a press.
            if (ev.type == KeyPress && registered && ev.xkey.keycode == code &&
                (ev.xkey.state & ~(LockMask | Mod2Mask)) == mask)
                ++presses;
        }
        // The display is read to the end first: a handler may unregister the key and close it.
        for (; presses > 0 && registered && onPress; --presses) {
            // Runs a copy, because the callback may call Unregister, which clears onPress.
            const std::function<void(int)> press = onPress;
            press(id);
        }
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

GlobalHotKey::GlobalHotKey() : m_impl(new Impl) {}

GlobalHotKey::~GlobalHotKey() {
    Unregister();
    delete m_impl;
}

bool GlobalHotKey::IsRegistered() const { return m_impl->registered; }

bool GlobalHotKey::Register(int id, unsigned modifiers, int virtualKey, std::function<void(int)> onPress) {
    // The old key is gone even if the new registration fails.
    Unregister();
    const KeySym sym = KeySymOfVirtualKey(virtualKey);
    if (sym == NoSymbol) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "hot key: no X11 display, not available\n");
        return false;
    }
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) {
        XCloseDisplay(d);
        return false;
    }
    unsigned mask = 0;
    if (modifiers & HOTKEY_MOD_ALT) mask |= Mod1Mask;
    if (modifiers & HOTKEY_MOD_CONTROL) mask |= ControlMask;
    if (modifiers & HOTKEY_MOD_SHIFT) mask |= ShiftMask;
    if (modifiers & HOTKEY_MOD_WIN) mask |= Mod4Mask;
    const Window root = DefaultRootWindow(d);
    // Flushes out earlier errors, so the flag reflects only the grabs below.
    XSync(d, False);
    g_grabFailed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(TrapError);
    // X matches modifiers exactly, so each lock combination needs its own grab.
    for (unsigned lock : kLockMasks) XGrabKey(d, code, mask | lock, root, False, GrabModeAsync, GrabModeAsync);
    // Errors arrive asynchronously; wait for them before restoring the handler.
    XSync(d, False);
    XSetErrorHandler(previous);
    if (g_grabFailed) {
        std::fprintf(stderr, "hot key: the combination is taken by another client\n");
        // Closing the connection also drops the grabs that succeeded.
        XCloseDisplay(d);
        return false;
    }
    XSelectInput(d, root, KeyPressMask);
    wxEventLoopSource* source =
        wxEventLoopBase::AddSourceForFD(ConnectionNumber(d), m_impl, wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
    if (!source) {
        XCloseDisplay(d);
        return false;
    }
    m_impl->display = d;
    m_impl->source = source;
    m_impl->id = id;
    m_impl->code = code;
    m_impl->mask = mask;
    m_impl->onPress = std::move(onPress);
    m_impl->registered = true;
    XFlush(d);
    return true;
}

void GlobalHotKey::Unregister() {
    if (!m_impl->display) return;
    // The loop must stop watching the descriptor before the display closes it.
    delete m_impl->source;
    m_impl->source = nullptr;
    const Window root = DefaultRootWindow(m_impl->display);
    for (unsigned lock : kLockMasks) XUngrabKey(m_impl->display, m_impl->code, m_impl->mask | lock, root);
    XCloseDisplay(m_impl->display);
    m_impl->display = nullptr;
    m_impl->registered = false;
    m_impl->onPress = nullptr;
}

} // namespace qm
