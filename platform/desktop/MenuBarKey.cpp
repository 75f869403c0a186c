#include "platform/desktop/MenuBarKey.h"

#include <cctype>
#include <dlfcn.h>

namespace qm {

namespace {

// GTK is not among the build's headers: its few calls are looked up in the toolkit the program
// already runs on.
struct Gtk {
    void* (*settings)();
    void (*get)(void*, const char*, ...);
    void (*set)(void*, const char*, ...);
    void (*parse)(const char*, unsigned*, unsigned*);
    const char* (*keyName)(unsigned);
    void (*free)(void*);
    bool ok() const { return settings && get && set && parse && keyName && free; }
    static const Gtk* Get() {
        static const Gtk gtk = Load();
        return gtk.ok() ? &gtk : nullptr;
    }

private:
    template <class F>
    static void Find(F& f, const char* name) {
        f = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
    }
    static Gtk Load() {
        Gtk g{};
        Find(g.settings, "gtk_settings_get_default");
        Find(g.get, "g_object_get");
        Find(g.set, "g_object_set");
        Find(g.parse, "gtk_accelerator_parse");
        Find(g.keyName, "gdk_keyval_name");
        Find(g.free, "g_free");
        return g;
    }
};

const char* const kSetting = "gtk-menu-bar-accel";

// The key the toolkit had before it was switched off; read once.
struct Kept {
    bool read = false;
    std::string accel;
};
Kept& KeptKey() {
    static Kept kept;
    return kept;
}

void* Settings(const Gtk* gtk) { return gtk ? gtk->settings() : nullptr; }

std::string ReadAccel(const Gtk* gtk, void* settings) {
    char* accel = nullptr;
    gtk->get(settings, kSetting, &accel, nullptr);
    std::string text = accel ? accel : "";
    gtk->free(accel);
    return text;
}

// The toolkit's own accelerator text, as it was before this module switched it off.
std::string OwnAccel(const Gtk* gtk, void* settings) {
    Kept& kept = KeptKey();
    if (!kept.read) {
        kept.accel = ReadAccel(gtk, settings);
        kept.read = true;
    }
    return kept.accel;
}

} // namespace

std::string MenuBarKeyName() {
    const Gtk* gtk = Gtk::Get();
    void* settings = Settings(gtk);
    if (!settings) return std::string();
    const std::string accel = OwnAccel(gtk, settings);
    if (accel.empty()) return std::string();
    unsigned key = 0, modifiers = 0;
    gtk->parse(accel.c_str(), &key, &modifiers);
    const char* name = key && !modifiers ? gtk->keyName(key) : nullptr;
    if (!name) return std::string();
    std::string out = name;
    // Letters are named in upper case among the shortcut keys.
    if (out.size() == 1) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

bool ReleaseMenuBarKeyWhenTaken(const std::function<bool(const std::string&)>& taken) {
    const Gtk* gtk = Gtk::Get();
    void* settings = Settings(gtk);
    if (!settings) return false;
    const std::string own = OwnAccel(gtk, settings);
    const std::string name = MenuBarKeyName();
    const bool off = !name.empty() && taken && taken(name);
    const std::string wanted = off ? std::string() : own;
    if (ReadAccel(gtk, settings) != wanted) gtk->set(settings, kSetting, wanted.c_str(), nullptr);
    return off;
}

} // namespace qm
