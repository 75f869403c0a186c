/*
 * Describes the settings pages as a static table and derives from it which pages appear and which
 * change codes a save produces. Facts about the trading service, real or supplied by a replacement
 * source, decide on the conditional entries. On saving, the pages are visited in a fixed order
 * separate from the table's, and the codes of the changed ones are collected and joined into one
 * text. The table and the save order are linked by page id, so an id added to the order also needs
 * an entry in the table.
 */
#include "terminal/settings/PageTree.h"

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

// A function-local static is built on first use, so the source can be set or read during start-up
// regardless of the initialisation order of other files.
std::function<SettingsServiceFacts()>& FactsSource() {
    static std::function<SettingsServiceFacts()> source;
    return source;
}

} // namespace

// Parents stand before their children, so a tree can be filled in one pass. Every entry used as a
// parent is PAGE_ALWAYS, which means filtering never leaves a child without its parent; keep both
// when adding entries.
const std::vector<SettingsPageEntry>& SettingsPageTable() {
    static const std::vector<SettingsPageEntry> table = {
        {51, "IDT_INSTRUMENTGROUP", 0, PAGE_ALWAYS, 0, 0, true},
        {52, "IDT_SELFGROUP", 51, PAGE_ALWAYS, 0, 1, false},
        {53, "IDT_VARIETYINFOSET", 51, PAGE_NOT_PLATFORM_2, 0, 0, false},
        {54, "IDT_GROUPSET", 52, PAGE_ALWAYS, 0, 0, false},
        {56, "IDT_SHOW", 0, PAGE_ALWAYS, 0, 2, false},
        {57, "IDT_FONTANDCOLOR", 56, PAGE_ALWAYS, 0, 0, false},
        {58, "IDT_OPENORDER", 0, PAGE_ALWAYS, 0, 0, true},
        {59, "IDT_GENERALSET", 58, PAGE_ALWAYS, 0, 22, false},
        {60, "IDT_AUTOOPENCLOSESET", 58, PAGE_NOT_PLATFORM_2, 0, 22, false},
        {62, "IDT_KEYBOARDOPENODER", 58, PAGE_ALWAYS, 0, 22, false},
        {63, "IDT_MOUSEOPENORDER", 58, PAGE_ALWAYS, 0, 22, false},
        {64, "IDT_ADVANCEDSET", 58, PAGE_ALWAYS, 0, 22, false},
        {72, "IDT_GENERALCANCELORDER", 0, PAGE_ALWAYS, 0, 23, false},
        {73, "IDT_RISKMANAGER", 0, PAGE_ALWAYS, 0, 23, false},
        {74, "IDT_PROMPT", 0, PAGE_ALWAYS, 0, 0, false},
        {75, "IDT_TABLESET", 0, PAGE_ALWAYS, 0, 0, true},
        {76, "IDT_QUOTETABLE", 75, PAGE_ALWAYS, 8100, 3, false},
        {77, "IDT_TRADERECORD", 75, PAGE_ALWAYS, 8102, 4, false},
        {78, "IDT_TRADESTATISTIC", 75, PAGE_MODULE_SUPPORTED, 8103, 5, false},
        {79, "IDT_POSITION", 75, PAGE_ALWAYS, 8104, 6, false},
        {90, "IDT_COMBOPOSITION", 75, PAGE_MODULE_SUPPORTED, 8109, 8, false},
        {80, "IDT_POSITIONDETAIL", 75, PAGE_MODULE_SUPPORTED, 8105, 7, false},
        {81, "IDT_INSTRUMENTLIST", 75, PAGE_ALWAYS, 8106, 17, false},
        {82, "IDT_ALLORDER", 75, PAGE_ALWAYS, 8114, 15, false},
        {83, "IDT_WAITTRADE", 75, PAGE_ALWAYS, 8113, 16, false},
        {84, "IDT_PARKEDORDER", 75, PAGE_MODULE_SUPPORTED, 8124, 12, false},
        {85, "IDT_ACCOUNT", 75, PAGE_ALWAYS, 8110, 14, false},
        {86, "IDT_QUERYORDERBATCH", 75, PAGE_MODULE_SUPPORTED, 8119, 10, false},
        {87, "IDT_QUERYORDERCONDITION", 75, PAGE_MODULE_SUPPORTED, 8120, 11, false},
        {88, "IDT_QUERYORDERPOSITION", 75, PAGE_MODULE_SUPPORTED, 8121, 9, false},
        {91, "IDT_ORDERPLDETAIL", 75, PAGE_MODULE_SUPPORTED, 8133, 25, false},
        {92, "ORDERTYPE_STOP", 75, PAGE_MODULE_SUPPORTED, 8134, 26, false},
    };
    return table;
}

// The pointer refers to the static table, so it stays valid and must not be deleted.
const SettingsPageEntry* FindSettingsPage(int id) {
    for (const SettingsPageEntry& e : SettingsPageTable())
        if (e.id == id) return &e;
    return nullptr;
}

SettingsServiceFacts CurrentSettingsServiceFacts() {
    // A source that is set replaces the real service completely; setting an empty function brings
    // the real one back.
    if (FactsSource()) return FactsSource()();
    SettingsServiceFacts facts;
    if (CServiceProxy* svr = CurrentSvr()) {
        facts.present = true;
        facts.platformType = svr->GetPlatformType();
        // The lambda captures nothing and asks at the time of the call, so it does not hold on to
        // svr.
        facts.moduleSupported = [](int id) { return IsModuleSupportedNow(id); };
    }
    return facts;
}

void SetSettingsServiceFactsSource(std::function<SettingsServiceFacts()> source) { FactsSource() = std::move(source); }

// Keeps the table order. With no service present both kinds of conditional page are hidden, even
// though the default platform type 0 differs from 2.
std::vector<const SettingsPageEntry*> VisibleSettingsPages(const SettingsServiceFacts& facts) {
    std::vector<const SettingsPageEntry*> shown;
    for (const SettingsPageEntry& e : SettingsPageTable()) {
        bool show = true;
        if (e.condition == PAGE_NOT_PLATFORM_2) show = facts.present && facts.platformType != 2;
        // The function is tested before the call because calling an empty std::function throws.
        if (e.condition == PAGE_MODULE_SUPPORTED)
            show = facts.present && facts.moduleSupported && facts.moduleSupported(e.module);
        if (show) shown.push_back(&e);
    }
    return shown;
}

const std::vector<int>& SettingsSaveOrder() {
    // Page 64 must remain the last page with code 22, because CollectChangeCodes emits the shared
    // code when it reaches 64.
    static const std::vector<int> order = {54, 52, 53, 56, 59, 60, 62, 63, 64, 72, 73, 74,
                                           76, 77, 78, 79, 80, 90, 81, 82, 83, 84, 85, 86, 87, 88, 91, 92};
    return order;
}

// Runs save for each page in order and gathers the codes. If pages 52, 59, 62 and 76 change, the
// result is 1, 22, 3: the two order pages share a single 22. Codes other than 22 are not merged,
// so changes on both 72 and 73 give 23 twice.
std::vector<int> CollectChangeCodes(const std::function<bool(int id, bool& changed)>& save) {
    std::vector<int> codes;
    bool orderChanged = false;
    for (int id : SettingsSaveOrder()) {
        bool changed = false;
        if (!save(id, changed) || !changed) {
            // The shared 22 is also due when page 64 itself is unchanged or not created, so it has
            // to be added before the continue skips the rest.
            if (id == 64 && orderChanged) codes.push_back(22);
            continue;
        }
        const SettingsPageEntry* e = FindSettingsPage(id);
        // No null check is needed as long as every id in the save order is in the table.
        if (e->code == 22) {
            orderChanged = true;
        } else if (e->code != 0) {
            codes.push_back(e->code);
        }
        if (id == 64 && orderChanged) codes.push_back(22);
    }
    return codes;
}

std::string JoinChangeCodes(const std::vector<int>& codes) {
    std::string text;
    // The separator goes before every code but the first; an empty list gives an empty text.
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i) text += "-";
        text += std::to_string(codes[i]);
    }
    return text;
}
