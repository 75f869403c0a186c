// The page tree as data: which items show for a service, and the change codes of OK.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "terminal/settings/PageTree.h"

namespace {

// Keeps the order of the input, so comparing two id lists also compares the order of the pages.
std::vector<int> Ids(const std::vector<const SettingsPageEntry*>& entries) {
    std::vector<int> ids;
    for (const SettingsPageEntry* e : entries) ids.push_back(e->id);
    return ids;
}

} // namespace

TEST(PageTree, ItemsShownForTheService) {
    // Expected in each of the cases below, even with no service present. The order here does not
    // matter, because the expected list is built by walking the page table.
    const std::vector<int> always = {51, 52, 54, 56, 57, 58, 59, 62, 63, 64, 72, 73, 74, 75, 76, 77, 79, 81, 82, 83, 85};
    struct Case {
        const char* name;
        bool present;
        int platformType;
        std::set<int> supported;
        std::vector<int> extra;  // shown besides the unconditional items, in tree order
    } cases[] = {
        {"no service", false, 1, {8103, 8105}, {}},
        {"platform 1, nothing supported", true, 1, {}, {53, 60}},
        {"platform 2", true, 2, {}, {}},
        {"modules", true, 1, {8103, 8109, 8105, 8124, 8119, 8120, 8121, 8133, 8134},
         {53, 60, 78, 90, 80, 84, 86, 87, 88, 91, 92}},
        {"some modules", true, 2, {8105, 8134}, {80, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsServiceFacts facts;
        facts.present = c.present;
        facts.platformType = c.platformType;
        // Captures the case by reference, which is enough because the facts do not outlive this
        // loop pass.
        facts.moduleSupported = [&](int id) { return c.supported.count(id) != 0; };
        const std::vector<int> shown = Ids(VisibleSettingsPages(facts));
        std::vector<int> want;
        // The table's order becomes the expected order, so a page shown at the wrong place fails
        // just like one wrongly shown or hidden. With modules 8105 and 8134 on platform 2, pages
        // 80 and 92 are merged into the unconditional ones where the table has them.
        for (const SettingsPageEntry& e : SettingsPageTable()) {
            const bool extra = std::find(c.extra.begin(), c.extra.end(), e.id) != c.extra.end();
            if (extra || std::find(always.begin(), always.end(), e.id) != always.end()) want.push_back(e.id);
        }
        EXPECT_EQ(want, shown);
    }
    // Table pages sit under the table node in the table's order: 90 before 80.
    const auto& table = SettingsPageTable();
    // Returns a position in the table, so comparing two results with less-than compares the places
    // of two pages.
    auto at = [&](int id) { return std::find_if(table.begin(), table.end(), [&](const SettingsPageEntry& e) { return e.id == id; }); };
    EXPECT_LT(at(90), at(80));
    EXPECT_EQ(75, FindSettingsPage(92)->parent);
    EXPECT_STREQ("ORDERTYPE_STOP", FindSettingsPage(92)->key);
    // An id without a table entry gives null, so a result must be tested before it is followed.
    EXPECT_EQ(nullptr, FindSettingsPage(55));
}

TEST(PageTree, ChangeCodesOfOk) {
    struct Case {
        const char* name;
        // Three states matter: an id absent from the map was never created, false means created
        // but saved without a change, and true means the save changed something.
        std::map<int, bool> made;  // created pages and what their save answers
        std::string text;
    } cases[] = {
        {"nothing made", {}, ""},
        {"only the font page", {{57, true}}, ""},
        {"unchanged pages", {{59, false}, {73, false}, {76, false}}, ""},
        {"general and advanced: one 22", {{59, true}, {64, true}}, "22"},
        {"22 after page 64 even when 64 was not made", {{60, true}, {72, true}}, "22-23"},
        {"cancel and risk", {{72, true}, {73, true}}, "23-23"},
        {"own groups and the trade statistics", {{78, true}, {52, true}}, "1-5"},
        {"pages without a code", {{53, true}, {54, true}, {74, true}}, ""},
        {"panels, order, table pages in save order",
         {{92, true}, {56, true}, {63, true}, {90, true}, {80, true}, {76, true}, {91, true}},
         "2-22-3-7-8-25-26"},
        {"every table page",
         {{76, true}, {77, true}, {78, true}, {79, true}, {80, true}, {90, true}, {81, true}, {82, true},
          {83, true}, {84, true}, {85, true}, {86, true}, {87, true}, {88, true}, {91, true}, {92, true}},
         "3-4-5-6-7-8-17-15-16-12-14-10-11-9-25-26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> visited;
        // The callback's return value says whether the page exists, and the out parameter says
        // whether its save changed anything. For a page that was not made, the out parameter is
        // left alone.
        const std::vector<int> codes = CollectChangeCodes([&](int id, bool& changed) {
            const auto it = c.made.find(id);
            if (it == c.made.end()) return false;
            visited.push_back(id);
            changed = it->second;
            return true;
        });
        // Codes follow the save order, not the order in which a case lists its pages: 80 and 90
        // give 7-8 although 90 stands first in the tree. Equal codes are merged for 59 and 64 (one
        // 22) but not for 72 and 73 (23-23).
        EXPECT_EQ(c.text, JoinChangeCodes(codes));
        // Every made page but 57 is saved once.
        for (const auto& m : c.made)
            EXPECT_EQ(m.first == 57 ? 0 : 1, std::count(visited.begin(), visited.end(), m.first)) << m.first;
    }
}
