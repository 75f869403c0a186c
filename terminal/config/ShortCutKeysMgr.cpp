/*
 * Keeps the table of key names and two separate records of their use, both by name and not by key
 * code. The free set is filled from the table by ResetFreeKeys; OccupyKey then takes names out and
 * ReleaseKey puts them back. The used and duplicate sets serve a check in two passes: after
 * ClearUsedKeys every holder registers its key, and only then are duplicates looked up and
 * blanked.
 */
#include "terminal/config/ShortCutKeysMgr.h"

namespace {

// wxWidgets key codes (wx/defs.h) of the keys a shortcut may use.
enum : int {
    KEY_BACK = 8, KEY_ESCAPE = 27, KEY_SPACE = 32, KEY_DELETE = 127,
    KEY_SHIFT = 306, KEY_ALT = 307, KEY_CONTROL = 308, KEY_PAUSE = 310, KEY_END = 312,
    KEY_HOME = 313, KEY_LEFT = 314, KEY_UP = 315, KEY_RIGHT = 316, KEY_DOWN = 317,
    KEY_INSERT = 322, KEY_NUMPAD0 = 324, KEY_F1 = 340, KEY_NUMLOCK = 364, KEY_SCROLL = 365,
    KEY_PAGEUP = 366, KEY_PAGEDOWN = 367, KEY_NUMPAD_MULTIPLY = 387, KEY_NUMPAD_ADD = 388,
    KEY_NUMPAD_SUBTRACT = 390, KEY_NUMPAD_DECIMAL = 391, KEY_NUMPAD_DIVIDE = 392,
};

} // namespace

ShortCutKeysMgr::ShortCutKeysMgr() {
    BuildKeyNames();
}

void ShortCutKeysMgr::BuildKeyNames() {
    std::vector<std::pair<int, std::string>> names = {
        {KEY_BACK, "Backspace"}, {KEY_ESCAPE, "Esc"}, {KEY_SPACE, "Space"}, {KEY_DELETE, "Delete"},
        {KEY_SHIFT, "Shift"}, {KEY_ALT, "Alt"}, {KEY_CONTROL, "Ctrl"}, {KEY_PAUSE, "Pause"},
        {KEY_END, "End"}, {KEY_HOME, "Home"}, {KEY_LEFT, "LEFT"}, {KEY_UP, "UP"},
        {KEY_RIGHT, "RIGHT"}, {KEY_DOWN, "DOWN"}, {KEY_INSERT, "Insert"},
    };
    // Relies on the keypad digits having consecutive codes: 324 + 7 = 331 is "NumPad 7". The
    // function keys below do the same, up to 340 + 11 = 351 for "F12".
    for (int i = 0; i < 10; ++i)
        names.emplace_back(KEY_NUMPAD0 + i, "NumPad " + std::to_string(i));
    names.insert(names.end(), {{KEY_NUMPAD_MULTIPLY, "*"}, {KEY_NUMPAD_ADD, "+"}, {KEY_NUMPAD_DIVIDE, "/"},
                               {KEY_NUMPAD_SUBTRACT, "-"}, {KEY_NUMPAD_DECIMAL, "NumPad ."}});
    for (int i = 0; i < 12; ++i)
        names.emplace_back(KEY_F1 + i, "F" + std::to_string(i + 1));
    names.insert(names.end(), {{KEY_NUMLOCK, "NumLock"}, {KEY_SCROLL, "Scroll"}, {KEY_PAGEUP, "PageUp"},
                               {KEY_PAGEDOWN, "PageDown"}});
    // Letter keys use their upper-case character codes, 65 to 90.
    for (int c = 'A'; c <= 'Z'; ++c)
        names.emplace_back(c, std::string(1, static_cast<char>(c)));
    names.insert(names.end(), {{'[', "["}, {']', "]"}, {'`', "`"}, {',', ","}, {';', ";"}, {'\'', "'"}});
    // insert skips a code that is already present, so calling this again adds only what is
    // missing.
    for (auto& n : names)
        m_keyNames.insert(n);
}

bool ShortCutKeysMgr::LoadFromXml(const TiXmlElement*, bool) {
    // Nothing is read from the XML; this brings the names back after a ClearCfg.
    BuildKeyNames();
    return true;
}

bool ShortCutKeysMgr::SaveToXml(TiXmlElement*) {
    return true;
}

void ShortCutKeysMgr::ClearCfg() {
    // Until the names are built again, ResetFreeKeys leaves the free set empty and every non-empty
    // name counts as occupied.
    m_keyNames.clear();
    m_free.clear();
    m_used.clear();
    m_duplicate.clear();
}

void ShortCutKeysMgr::ResetFreeKeys() {
    if (m_keyNames.empty()) {
        m_free.clear();
        return;
    }
    // Adds to the set without clearing it, so released names that are not in the table stay free.
    for (auto& kv : m_keyNames)
        m_free.insert(kv.second);
}

void ShortCutKeysMgr::ClearFreeKeys() {
    m_free.clear();
}

void ShortCutKeysMgr::ReleaseKey(const std::string& name) {
    m_free.insert(name);
}

void ShortCutKeysMgr::OccupyKey(const std::string& name) {
    if (!name.empty())
        m_free.erase(name);
}

bool ShortCutKeysMgr::IsKeyFree(const std::string& name) const {
    // An empty name means no shortcut and so never conflicts.
    return name.empty() || m_free.count(name) != 0;
}

void ShortCutKeysMgr::ClearUsedKeys() {
    m_used.clear();
    m_duplicate.clear();
}

void ShortCutKeysMgr::RegisterKey(const std::string& name) {
    if (name.empty())
        return;
    // The first registration goes to the used set, the second also marks the name as duplicate,
    // and further ones change nothing.
    if (m_used.count(name))
        m_duplicate.insert(name);
    else
        m_used.insert(name);
}

bool ShortCutKeysMgr::IsDuplicateKey(const std::string& name) const {
    return !name.empty() && m_duplicate.count(name) != 0;
}

std::string ShortCutKeysMgr::GetDuplicateKeys() const {
    std::string out;
    // The set is sorted, so the list comes in name order, each name once, as in "A,F5".
    for (auto& n : m_duplicate) {
        if (!out.empty())
            out += ',';
        out += n;
    }
    return out;
}

void OccupyHeldKey(ShortCutKeysMgr* keys, const char* name) {
    if (keys && name && *name)
        keys->OccupyKey(name);
}

bool CheckHeldKey(ShortCutKeysMgr* keys, char* name, int pass) {
    if (!keys || !name || !*name)
        return false;
    // Pass 0 must have run for all holders before pass 1 starts. With two holders of "F5", pass 0
    // puts it first into the used and then into the duplicate set; pass 1 blanks it in both, as
    // the mark stays.
    if (pass == 0) {
        keys->RegisterKey(name);
        return false;
    }
    if (keys->IsDuplicateKey(name)) {
        name[0] = 0;
        return true;
    }
    return false;
}
