// The page tree of the settings dialog as data: ids, texts, parents, when an item is shown and
// the change code of a changed save; the fixed save order of OK and the joined change text.
#pragma once
#include <functional>
#include <string>
#include <vector>

enum PageCondition { PAGE_ALWAYS, PAGE_NOT_PLATFORM_2, PAGE_MODULE_SUPPORTED };

struct SettingsPageEntry {
    int id;
    const char* key;
    int parent;        // 0: the root
    PageCondition condition;
    int module;        // list module of a table page; 0 for the others
    int code;          // change code of a changed save; 0 none
    bool group;        // a group node: selecting it selects its first child
};

// Every entry, in the order the tree is filled.
const std::vector<SettingsPageEntry>& SettingsPageTable();
// The entry of an id; null for ids outside the table.
const SettingsPageEntry* FindSettingsPage(int id);

// What the tree asks of the current trading service.
struct SettingsServiceFacts {
    bool present = false;
    int platformType = 0;
    std::function<bool(int)> moduleSupported;
};
// The current service's answers (replaceable for tests).
SettingsServiceFacts CurrentSettingsServiceFacts();
void SetSettingsServiceFactsSource(std::function<SettingsServiceFacts()> source);

// The entries the tree shows for those answers (conditional ones need a service).
std::vector<const SettingsPageEntry*> VisibleSettingsPages(const SettingsServiceFacts& facts);

// Page ids in the order OK saves them (57 is not saved).
const std::vector<int>& SettingsSaveOrder();
// The change codes of the saved pages in save order: saved(id) answers a created page's
// SaveConfig, or nothing (false) for one not created; the five order pages give one 22 after
// page 64; pages 53, 54 and 74 add no code.
std::vector<int> CollectChangeCodes(const std::function<bool(int id, bool& changed)>& save);
// "1-22-3".
std::string JoinChangeCodes(const std::vector<int>& codes);
