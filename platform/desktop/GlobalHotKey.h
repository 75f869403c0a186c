// Stand-in for RegisterHotKey / UnregisterHotKey / WM_HOTKEY. Linux form: a passive key grab
// on the X11 root window over a display connection of its own, watched by the GUI event loop,
// so the press is delivered on the GUI thread. "Not available" without an X11 display.
#pragma once
#include <functional>

namespace qm {

// Modifier flags as RegisterHotKey takes them.
constexpr unsigned HOTKEY_MOD_ALT = 0x1;
constexpr unsigned HOTKEY_MOD_CONTROL = 0x2;
constexpr unsigned HOTKEY_MOD_SHIFT = 0x4;
constexpr unsigned HOTKEY_MOD_WIN = 0x8;

class GlobalHotKey {
public:
    GlobalHotKey();
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs the key (a Windows virtual-key code: F1-F24, letters, digits) with the modifiers;
    // onPress(id) runs on the GUI thread at each press. False when the key is unknown, the
    // display cannot grab keys or another client holds the combination. Call on the GUI thread.
    bool Register(int id, unsigned modifiers, int virtualKey, std::function<void(int)> onPress);
    void Unregister();
    bool IsRegistered() const;

    struct Impl;

private:
    Impl* m_impl;
};

} // namespace qm
