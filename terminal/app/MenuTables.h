// The main window's two menu bars, the plug-in menu and the order toolbar's tools as plain
// tables, built from the answers of the service and the platform switches; FrameBase turns
// them into toolkit menus and tools.
#pragma once
#include <string>
#include <vector>

class IPlatformSingleSvr;

enum MenuEntryKind { MENU_NORMAL = 0, MENU_CHECK = 1, MENU_SEPARATOR = 2, MENU_LAYOUTS = 3 };

struct MenuTableEntry {
    int id = 0;
    MenuEntryKind kind = MENU_NORMAL;
    std::string key;      // language key (or the label itself when literal)
    bool literal = false; // the label is key as it stands (UTF-8), not looked up
    std::string help;     // plug-in entries: the APPID
};

struct MenuTable {
    std::string titleKey;
    std::vector<MenuTableEntry> entries;
};

struct PluginMenuItem {
    std::string appId;
    bool known = true;     // the host has a record of it
    std::string menuName;  // record's MenuName (may be empty)
};

// What the builders ask of the service and the switches.
struct MenuCaps {
    bool multiAccount = false;  // MultiAccount NetVersion or LocalVersion
    int runMode = 0;
    bool pluginsEnabled = false;
    bool hasExtraLoginField = false;
    bool orderType[6] = {true, true, true, true, true, true};
    bool reserved127 = false, reserved154 = false, reserved155 = false;
    bool reserved141to148[8] = {};
    std::vector<PluginMenuItem> plugins;  // registered for the main menu, in the host's order
};

// The answers of a service (null: none) and of the platform switches.
MenuCaps MenuCapsOf(IPlatformSingleSvr* svr);

std::vector<MenuTable> TalvenceMenus(const MenuCaps& caps);
std::vector<MenuTable> J4Menus(const MenuCaps& caps);
// Empty title when plug-ins are off (no menu).
MenuTable PluginMenu(const MenuCaps& caps);

// The order toolbar's tools before its spacer.
struct ToolSpec {
    int id = 0;
    std::string key;     // language key; literal label when literal
    bool literal = false;
    bool check = false;
    bool separator = false;
};
std::vector<ToolSpec> OrderTools(const MenuCaps& caps);

// Ids of the order tools, in the order their labels are refreshed.
extern const int kOrderToolIds[7];
