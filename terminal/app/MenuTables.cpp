/*
 * Builds menus and toolbar tools as plain data, without touching the toolkit. MenuCapsOf gathers
 * the service's answers, the platform switches and the registered plug-ins into one MenuCaps, and
 * the builders decide from that alone, so equal caps give equal tables. TalvenceMenus and J4Menus
 * each put together a whole bar from left to right and share the helpers for the query, position
 * and plug-in menus. PluginMenu can also be called by itself. The ids are command ids: the main
 * window binds 122 and the range from 154 itself, so a change here must be matched there.
 */
#include "terminal/app/MenuTables.h"

#include <cstdio>

#include "terminal/config/PlatformConfig.h"
#include "terminal/shell/PluginHostLink.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"

// The same order in which OrderTools lists its tools, with 132 before 131.
const int kOrderToolIds[7] = {132, 131, 133, 134, 135, 136, 137};

namespace {

MenuTableEntry Entry(int id, const char* key, MenuEntryKind kind = MENU_NORMAL) {
    MenuTableEntry e;
    e.id = id;
    e.key = key;
    e.kind = kind;
    return e;
}

MenuTableEntry Separator() {
    MenuTableEntry e;
    e.kind = MENU_SEPARATOR;
    return e;
}

MenuTableEntry ChangeLoginPassword() {
    // The label is given as text rather than as a language key, so literal must be set or it would
    // be looked up as a key.
    MenuTableEntry e = Entry(108, "\xE4\xBF\xAE\xE6\x94\xB9\xE7\x99\xBB\xE5\xBD\x95\xE5\xAF\x86\xE7\xA0\x81");  // 修改登录密码
    e.literal = true;
    return e;
}

// The query entries from id 140 on, each when its capability answers true.
void AddQueries(MenuTable& menu, const MenuCaps& caps, const char* traderKey) {
    static const char* const keys[] = {nullptr,          "ID_QUERY_EXCHANGE", "ID_QUERY_CONTRACT",
                                       "ID_QUERY_COMMODITY", "ID_QUERY_ORDERTYPE", "ID_QUERY_POSITION",
                                       "ID_QUERY_REPORT",    "ID_QUERY_EXCHANGE_RATE"};
    // Slot i carries id 140 + i, so slot 3 gives 143 with ID_QUERY_COMMODITY. Slot 0 has no key in
    // the table, because the two bars name that entry differently and pass their own.
    for (int i = 0; i < 8; ++i)
        if (caps.reserved141to148[i]) menu.entries.push_back(Entry(140 + i, i == 0 ? traderKey : keys[i]));
}

void AddPositionMenu(std::vector<MenuTable>& bar) {
    bar.push_back({"ID_POSITION_CAPTION", {Entry(152, "ID_POSITION_MOVE_CAPTION"), Entry(153, "ID_POSITION_SWAP_CAPTION")}});
}

void AddPluginMenu(std::vector<MenuTable>& bar, const MenuCaps& caps) {
    MenuTable plugins = PluginMenu(caps);
    // An empty title is PluginMenu's sign that plug-ins are off; pushing it would put a nameless
    // menu on the bar.
    if (!plugins.titleKey.empty()) bar.push_back(plugins);
}

} // namespace

MenuCaps MenuCapsOf(IPlatformSingleSvr* svr) {
    MenuCaps caps;
    caps.multiAccount = PlatformCfg::NetVersion || PlatformCfg::LocalVersion;
    caps.runMode = PlatformCfg::RunMode;
    // Without a service the defaults of MenuCaps stand: the six order types are on, the other
    // service answers are off and there are no plug-ins.
    if (!svr) return caps;
    caps.pluginsEnabled = svr->IsPluginsEnabled();
    caps.hasExtraLoginField = svr->HasExtraLoginField();
    for (int n = 0; n < 6; ++n) caps.orderType[n] = svr->IsOrderTypeEnabled(n);
    caps.reserved127 = svr->Reserved127();
    caps.reserved154 = svr->Reserved154();
    caps.reserved155 = svr->Reserved155();
    caps.reserved141to148[0] = svr->Reserved141();
    caps.reserved141to148[1] = svr->Reserved142();
    caps.reserved141to148[2] = svr->Reserved143();
    caps.reserved141to148[3] = svr->Reserved144();
    caps.reserved141to148[4] = svr->Reserved145();
    caps.reserved141to148[5] = svr->Reserved146();
    caps.reserved141to148[6] = svr->Reserved147();
    caps.reserved141to148[7] = svr->Reserved148();
    // The host is asked only when the service allows plug-ins. Its order is kept, because
    // PluginMenu derives the ids from the position.
    if (caps.pluginsEnabled)
        if (IPluginHostLink* host = PluginHostLink())
            for (const PluginMenuEntry& e : host->MenuPlugins(1)) {
                PluginMenuItem item;
                item.appId = e.appId;
                item.menuName = e.menuName;
                caps.plugins.push_back(item);
            }
    return caps;
}

std::vector<MenuTable> TalvenceMenus(const MenuCaps& caps) {
    std::vector<MenuTable> bar;
    // Run modes 2 and 3 share the option order menu and the background entries; mode 3 alone also
    // drops the order and position menus.
    const bool multi = caps.multiAccount, rm23 = caps.runMode == 2 || caps.runMode == 3;

    MenuTable system{"ID_SYSTEM_TALVENCE", {Entry(109, "ID_SYSTEM_TALVENCE_LOCK"), Separator()}};
    if (multi) {
        system.entries.push_back(ChangeLoginPassword());
        system.entries.push_back(Separator());
        system.entries.push_back(Entry(110, "ID_SYSTEM_READ_MSG"));
        system.entries.push_back(Separator());
    }
    system.entries.push_back(Entry(123, "ID_SYSTEM_TALVENCE_RELOGIN"));
    system.entries.push_back(Separator());
    system.entries.push_back(Entry(5006, "ID_SYSTEM_TALVENCE_EXIT"));
    bar.push_back(system);

    MenuTable config{"ID_CONFIG_TALVENCE",
                    {Entry(125, "ID_CONFIG_TALVENCE_SELECT", MENU_CHECK), Entry(126, "ID_CONFIG_TALVENCE_ORDER", MENU_CHECK),
                     Entry(127, "ID_CONFIG_TALVENCE_SYSTEM", MENU_CHECK)}};
    // Only a single account without the extra login field gets this entry; with multiple accounts
    // the system menu above carries its own password entry.
    if (!multi && !caps.hasExtraLoginField) config.entries.push_back(Entry(128, "ID_CONFIG_TALVENCE_PASSWORD", MENU_CHECK));
    config.entries.push_back(Entry(129, "ID_CONFIG_TALVENCE_ACCE", MENU_CHECK));
    bar.push_back(config);

    // The small window entry needs no capability; the others follow the order type flags, whose
    // index is not the menu position: 135 reads type 4, 136 type 5 and 137 type 3.
    if (caps.runMode != 3) {
        MenuTable order{"ID_ORDER_TALVENCE", {Entry(132, "ID_ORDER_TALVENCE_SMALLWIN", MENU_CHECK)}};
        if (caps.orderType[0]) order.entries.push_back(Entry(131, "ID_ORDER_TALVENCE_STANDARD", MENU_CHECK));
        if (caps.orderType[1]) order.entries.push_back(Entry(133, "ID_ORDER_TALVENCE_BATCH", MENU_CHECK));
        if (caps.orderType[2]) order.entries.push_back(Entry(134, "ID_ORDER_TALVENCE_CONDITION", MENU_CHECK));
        if (caps.orderType[4]) order.entries.push_back(Entry(135, "ID_ORDER_TALVENCE_STOP", MENU_CHECK));
        if (caps.orderType[5]) order.entries.push_back(Entry(136, "ID_ORDER_STOPLIMIT_T", MENU_CHECK));
        if (!multi && caps.orderType[3]) order.entries.push_back(Entry(137, "ID_ORDER_FAKFOK_T", MENU_CHECK));
        bar.push_back(order);
    }

    // For a single account the query menu is added even when no capability fills it, unlike in
    // J4Menus.
    if (!multi) {
        MenuTable query{"ID_QUERY_TALVENCE", {}};
        if (caps.reserved127) query.entries.push_back(Entry(138, "ID_QUERY_TALVENCE_WITHDRAW"));
        if (caps.reserved154) query.entries.push_back(Entry(139, "ID_QUERY_TALVENCE_SETTLEMENT"));
        AddQueries(query, caps, "ID_QUERY_TRADER");
        bar.push_back(query);
        // Id 148 directly follows the query ids, which end at 147, so a ninth query slot would
        // collide with it.
        if (caps.reserved127) bar.push_back({"ID_TRANSFER_TALVENCE", {Entry(148, "ID_TRANSFER_TALVENCE_BANK")}});
    }
    if (caps.pluginsEnabled && caps.runMode != 3) AddPositionMenu(bar);
    if (rm23)
        bar.push_back({"MENU_ID_OPTIONORDER",
                       {Entry(207, "MENU_ID_OPTIONORDER_FORQUOTEINSERT"), Entry(208, "MENU_ID_OPTIONORDER_EXEC"),
                        Entry(209, "MENU_ID_OPTIONORDER_EXECINQUIRY")}});

    MenuTable options{"ID_OPTION_CAPTION", {}};
    // Modes 2 and 3 offer two background choices in place of saving and loading layouts; 118 and
    // 119 follow in both cases.
    if (!rm23) {
        options.entries.push_back(Entry(116, "ID_CONFIG_SAVE_CAPTION"));
        options.entries.push_back(Entry(-1, "ID_CONFIG_LOAD_CAPTION", MENU_LAYOUTS));
        options.entries.push_back(Separator());
    } else {
        options.entries.push_back(Entry(205, "ID_CONFIG_OPTIONUI_DarkBackground"));
        options.entries.push_back(Entry(206, "ID_CONFIG_OPTIONUI_LightBackground"));
        options.entries.push_back(Separator());
    }
    options.entries.push_back(Entry(118, "ID_CONFIG_OPTION_CAPTION"));
    options.entries.push_back(Entry(119, "ID_DEFAULT_CONFIG_CAPTION"));
    bar.push_back(options);

    AddPluginMenu(bar, caps);
    bar.push_back({"ID_HELP_CAPTION", {Entry(150, "ID_HELP_TALVENCE_DOC"), Entry(5014, "ID_ABOUT_CAPTION")}});
    return bar;
}

// This bar depends on the account mode and the capabilities but not on the run mode, so its order
// of menus is the same in modes 2 and 3.
std::vector<MenuTable> J4Menus(const MenuCaps& caps) {
    std::vector<MenuTable> bar;
    const bool multi = caps.multiAccount;

    MenuTable system{"ID_SYSTEM_CAPTION", {}};
    if (!multi && caps.reserved155) system.entries.push_back(Entry(98, "ID_QRY_ACCOUNT_CAPTION"));
    if (!multi && caps.reserved154) system.entries.push_back(Entry(105, "ID_QRY_SETTLE_CAPTION"));
    if (!multi && !caps.hasExtraLoginField) system.entries.push_back(Entry(107, "ID_MODIFY_PSW_CAPTION"));
    if (multi) system.entries.push_back(ChangeLoginPassword());
    system.entries.push_back(Entry(109, "ID_LOCK_FRAME_CAPTION"));
    system.entries.push_back(Separator());
    if (!multi) {
        system.entries.push_back(Entry(110, "ID_SYSTEM_READ_MSG"));
        system.entries.push_back(Separator());
    }
    system.entries.push_back(Entry(5006, "ID_EXIT_CAPTION"));
    bar.push_back(system);

    bool anyQuery = false;
    // Slots 0 to 4 decide whether the menu appears; once it does, AddQueries lists slots 5 to 7
    // too. With slot 6 alone set there is no query menu.
    for (int i = 0; i < 5; ++i) anyQuery = anyQuery || caps.reserved141to148[i];
    if (anyQuery) {
        MenuTable query{"ID_QUERY_TALVENCE", {}};
        AddQueries(query, caps, "QUERY_TRADER");
        bar.push_back(query);
    }
    if (!multi && caps.reserved127) bar.push_back({"ID_TRANSFER_CAPTION", {Entry(111, "ID_TRANSFER_ITEM_CAPTION")}});
    if (caps.pluginsEnabled) AddPositionMenu(bar);
    bar.push_back({"ID_OPTION_CAPTION",
                   {Entry(116, "ID_CONFIG_SAVE_CAPTION"), Entry(-1, "ID_CONFIG_LOAD_CAPTION", MENU_LAYOUTS), Separator(),
                    Entry(118, "ID_CONFIG_OPTION_CAPTION"), Entry(119, "ID_DEFAULT_CONFIG_CAPTION")}});
    AddPluginMenu(bar, caps);
    bar.push_back({"ID_HELP_CAPTION", {Entry(120, "ID_HELP_CONTENT_CAPTION"), Separator(), Entry(5014, "ID_ABOUT_CAPTION")}});
    return bar;
}

MenuTable PluginMenu(const MenuCaps& caps) {
    MenuTable menu;
    if (!caps.pluginsEnabled) return menu;
    menu.titleKey = "ID_PLUSIN_CAPTION";
    menu.entries.push_back(Entry(122, "ID_PLUSIN_MANAGER_CAPTION"));
    if (!caps.plugins.empty()) menu.entries.push_back(Separator());
    // At most 50 plug-ins get ids, 154 to 203, which lie inside the range 154 to 204 that the main
    // window binds to OnPluginMenuItem.
    for (size_t i = 0; i < caps.plugins.size() && i < 50; ++i) {
        const PluginMenuItem& p = caps.plugins[i];
        // A skipped plug-in still uses up its index: with the second one unknown, the third keeps
        // id 156 and, if nameless, the label "Item 3".
        if (!p.known) continue;
        MenuTableEntry e;
        e.id = 154 + static_cast<int>(i);
        e.literal = true;
        if (p.menuName.empty()) {
            char label[32];
            std::snprintf(label, sizeof(label), "Item %d", static_cast<int>(i) + 1);
            e.key = label;
        } else {
            // Literal labels are UTF-8; the descriptor's name is GBK.
            e.key = qm::GbkToWx(p.menuName).utf8_str().data();
        }
        // OnPluginMenuItem starts the plug-in from this help text, so the visible label plays no
        // part in finding it.
        e.help = p.appId;
        menu.entries.push_back(e);
    }
    return menu;
}

std::vector<ToolSpec> OrderTools(const MenuCaps& caps) {
    std::vector<ToolSpec> tools;
    // Mode 3 gets no order tools; a single tool with a blank label is returned in their place.
    if (caps.runMode == 3) {
        ToolSpec t;
        t.id = 5105;
        t.key = "\xE3\x80\x80";  // one full-width space
        t.literal = true;
        tools.push_back(t);
        return tools;
    }
    tools.push_back({132, "ID_ORDER_TALVENCE_SMALLWIN_T", false, false, false});
    tools.push_back({0, "", false, false, true});
    const struct {
        int id;
        const char* key;
        int type;
    } rows[] = {{131, "ID_ORDER_TALVENCE_STANDARD_T", 0}, {133, "ID_ORDER_TALVENCE_BATCH_T", 1},
                {134, "ID_ORDER_TALVENCE_CONDITION_T", 2}, {135, "ID_ORDER_TALVENCE_STOP_T", 4},
                {136, "ID_ORDER_STOPLIMIT_T", 5},          {137, "ID_ORDER_FAKFOK_T", 3}};
    for (const auto& r : rows) {
        if (!caps.orderType[r.type]) continue;
        // The same rule as in TalvenceMenus: 137 needs a single account besides its order type.
        if (r.id == 137 && caps.multiAccount) continue;
        tools.push_back({r.id, r.key, false, true, false});
    }
    return tools;
}
