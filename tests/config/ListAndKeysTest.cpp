/*
 * Checks the list, panel and shortcut settings that CfgMgr builds from a system file and an
 * optional user file. Most tests write both files into a program directory, call Load on the
 * singleton and read the merged result back through its getters; some then Save and inspect
 * usercfg.xml. The user file may change what the system file offers, but for lists and panels it
 * cannot add new ones. Shortcut keys are compared across panels, products and order buttons during
 * the load, after which the free keys can be refreshed and queried.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/defs.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ServiceSupport.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

using cfgtest::ProgramDirFixture;

// Keeps the order of the columns, so a comparison checks order as well as membership. A null list
// gives an empty vector, so callers that care about null have to check for it themselves.
std::vector<int> Ids(const std::vector<ListColumnCfg*>* cols) {
    std::vector<int> out;
    if (cols)
        for (const ListColumnCfg* c : *cols)
            out.push_back(c->id);
    return out;
}

// Lets a test say which columns and modules the service supports.
class SupportHooks {
public:
    SupportHooks() {
        SetColumnSupportedHook([](int listId, int columnId) { return !(listId == 8100 && columnId >= 25); });
        SetModuleSupportedHook([](int moduleId) { return moduleId != 8107; });
    }
    // The hooks are global and would otherwise carry over into later tests. Clearing them in the
    // destructor also covers a test that leaves early through an ASSERT.
    ~SupportHooks() {
        SetColumnSupportedHook(nullptr);
        SetModuleSupportedHook(nullptr);
    }
};

// Holds entries that must be dropped beside good ones: the middle list has no id, and the last
// column of 8102 has none either. That leaves two lists, with two columns in 8102. In 8100, column
// 1 is hidden, and column 25 is the one SupportHooks refuses.
const char* kSystemLists =
    "<ListTable>"
    "<List id=\"8100\" Font=\"Song\" TextSize=\"90\" BgColor=\"#000000\">"
    "<column id=\"0\" Width=\"80\"/><column id=\"1\" Visibility=\"0\"/><column id=\"24\"/><column id=\"25\"/>"
    "</List>"
    "<List><column id=\"1\"/></List>"
    "<List id=\"8102\"><column id=\"1\"/><column id=\"2\"/><column Width=\"5\"/></List>"
    "</ListTable>";

TEST(ListCfg, SystemListsAndDefaults) {
    SupportHooks hooks;
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem(kSystemLists);
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_EQ(2u, cfg->GetListCfgMap()->size());

    ListAppearance* quote = cfg->GetListCfg(8100);
    ASSERT_NE(nullptr, quote);
    EXPECT_STREQ("Song", quote->Font);
    EXPECT_EQ(90, quote->TextSize);
    // Font, TextSize and BgColor come from the file. The colours and the head visibility checked
    // next are not given there, so they show the defaults.
    EXPECT_EQ(0, quote->BgColor);
    EXPECT_EQ(33554432, quote->TextColor);
    EXPECT_EQ(46715092, quote->HeadBgColor);
    EXPECT_EQ(50331647, quote->OddLineBgColor);
    EXPECT_EQ(1, quote->HeadVisibility);
    // Column 25 is not supported: kept but neither allowed nor visible.
    EXPECT_EQ(4u, cfg->GetListCfgMap()->at(8100)->AllColumns().size());
    EXPECT_EQ((std::vector<int>{0, 1, 24}), Ids(cfg->GetListColumns(8100)));
    EXPECT_EQ(3, cfg->GetListColumnCount(8100));
    // Of the allowed columns 0, 1 and 24, column 1 has Visibility 0, which leaves two. The index
    // of GetListVisibleColumn counts visible columns only, so index 1 is column 24 and index 2 is
    // past the end.
    EXPECT_EQ(2, cfg->GetListVisibleColumnCount(8100));
    EXPECT_EQ(24, cfg->GetListVisibleColumn(8100, 1)->id);
    EXPECT_EQ(nullptr, cfg->GetListVisibleColumn(8100, 2));
    // The record holds four columns, but the index runs over the three allowed ones, so 3 is
    // already out of range and gives null.
    EXPECT_EQ(nullptr, cfg->GetListColumn(8100, 3));
    EXPECT_EQ(nullptr, cfg->GetListColumn(8100, -1));

    ListAppearance* trades = cfg->GetListCfg(8102);
    EXPECT_STREQ("Font0", trades->Font); // "DEFAULT_FONT" of the language table
    EXPECT_EQ(80, trades->TextSize);
    ListColumnCfg* col = cfg->GetListColumn(8102, 0);
    EXPECT_EQ(100, col->Width);
    EXPECT_EQ(33554432, col->TextColor);
    EXPECT_EQ(1, col->Visibility);
    EXPECT_EQ(2, cfg->GetListColumnCount(8102));

    // An unknown list id gives null or 0 and must not create an entry.
    EXPECT_EQ(nullptr, cfg->GetListCfg(8110));
    EXPECT_EQ(0, cfg->GetListColumnCount(8110));
    EXPECT_EQ(nullptr, cfg->GetListColumns(8110));

    ASSERT_TRUE(cfg->Save());
    std::string saved = dir.Read("usercfg.xml");
    // Save writes the allowed columns only: 25 is left out although the record still holds it,
    // while 24 is written.
    EXPECT_EQ(std::string::npos, saved.find("id=\"25\""));
    EXPECT_NE(std::string::npos, saved.find("id=\"24\""));
}

// A user list is taken whole, with its order and widths, when its set of column ids equals the
// system list's; otherwise the system list stays as it was. Columns 2, 1 match the set {1, 2}, so
// column 2 comes first with width 7. With column 2 alone the sets differ, and the first column is
// again 1 with the default width 100. Repeats do not change the set, so 1, 2, 2 is accepted and
// keeps its extra column.
TEST(ListCfg, UserListsReplaceOnlyListsWithTheSameColumns) {
    struct Case {
        const char* name;
        const char* userList;
        std::vector<int> expectIds;
        int expectWidthOfFirst;
    } cases[] = {
        {"same columns reordered, other widths", "<List id=\"8102\"><column id=\"2\" Width=\"7\"/><column id=\"1\"/></List>",
         {2, 1}, 7},
        {"one column missing", "<List id=\"8102\"><column id=\"2\" Width=\"7\"/></List>", {1, 2}, 100},
        {"one column more", "<List id=\"8102\"><column id=\"1\"/><column id=\"2\"/><column id=\"3\" Width=\"7\"/></List>",
         {1, 2}, 100},
        {"repeated column counts once", "<List id=\"8102\"><column id=\"1\" Width=\"9\"/><column id=\"2\"/><column id=\"2\"/></List>",
         {1, 2, 2}, 9},
        {"unknown list dropped", "<List id=\"8110\"><column id=\"1\"/></List>", {1, 2}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDirFixture dir;
        dir.WriteLanguage();
        dir.WriteSystem(kSystemLists);
        dir.WriteUser(std::string("<ListTable>") + c.userList + "</ListTable>");
        CfgMgr* cfg = CfgMgr::GetInstance();
        ASSERT_EQ(1, cfg->Load());
        EXPECT_EQ(c.expectIds, Ids(cfg->GetListColumns(8102)));
        EXPECT_EQ(c.expectWidthOfFirst, cfg->GetListColumn(8102, 0)->Width);
        EXPECT_EQ(nullptr, cfg->GetListCfg(8110));
    }
}

TEST(ListCfg, HasSameColumnsComparesAllowedSets) {
    CListCfg a, b;
    a.id = b.id = 8104;
    EXPECT_FALSE(a.HasSameColumns(nullptr));
    EXPECT_TRUE(a.HasSameColumns(&b));
    a.AddColumn(1, 10, 0, 1);
    a.AddColumn(2, 10, 0, 0);
    b.AddColumn(2, 10, 0, 1);
    // So far a holds {1, 2} and b only {2}. Once b gets column 1, twice and in another order, the
    // sets are equal; the differing last argument for column 2 plays no part.
    EXPECT_FALSE(a.HasSameColumns(&b));
    b.AddColumn(1, 10, 0, 1);
    b.AddColumn(1, 10, 0, 1);
    EXPECT_TRUE(a.HasSameColumns(&b));
}

TEST(ListCfg, SetColumnsRebuildsFromItsOwnColumns) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem(kSystemLists);
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    // Only the pointers are copied; the columns still belong to the record that SetListColumns
    // replaces, and so does the appearance passed with them. The call must read both before it
    // lets the old record go. Afterwards the test asks the getters again and leaves these pointers
    // alone.
    std::vector<ListColumnCfg*> cols = *cfg->GetListColumns(8102); // the old record's own columns
    std::swap(cols[0], cols[1]);
    cols[0]->Visibility = 0;
    cfg->SetListColumns(8102, *cfg->GetListCfg(8102), cols);
    EXPECT_EQ((std::vector<int>{2, 1}), Ids(cfg->GetListColumns(8102)));
    EXPECT_EQ(1, cfg->GetListVisibleColumnCount(8102));
    EXPECT_STREQ("Font0", cfg->GetListCfg(8102)->Font);
}

// Of the four system panels, 8107 is refused by the hook and one has no id, which leaves 8100 and
// 8101. The user's 8114 is not among them and is dropped. Products work differently: the user's
// list takes the place of the system's, so cu is gone.
TEST(PanelSet, UserFileChangesButNeverAddsPanels) {
    SupportHooks hooks;
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<PanelSet><item id=\"8100\" ShortKey=\"F1\" AliasName=\"Quotes\" bVisiable=\"1\"/>"
                    "<item id=\"8107\" ShortKey=\"F2\"/><item ShortKey=\"F3\"/>"
                    "<item id=\"8101\" ShortKey=\"F4\" AliasName=\"Order\" bVisiable=\"1\"/></PanelSet>"
                    "<VarietyInfo><item Name=\"cu\"/></VarietyInfo>");
    dir.WriteUser("<PanelSet><item id=\"8100\" ShortKey=\"F6\" bVisiable=\"0\"/><item id=\"8114\" ShortKey=\"F9\"/></PanelSet>"
                  "<VarietyInfo><item Name=\"rb\" ShortKey=\"R\"/><item Volume=\"3\"/></VarietyInfo>"
                  "<NumberShortKeyInfo><item ShortKey=\"1\" Symbol=\"cu2501\"/><item ShortKey=\"2\"/></NumberShortKeyInfo>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    std::vector<PanelSetItem>& panels = *cfg->GetPanelSetList();
    ASSERT_EQ(2u, panels.size());
    EXPECT_EQ(8100, panels[0].id);
    EXPECT_STREQ("F6", panels[0].ShortKey);
    EXPECT_STREQ("", panels[0].AliasName); // the whole entry is replaced
    EXPECT_EQ(0, panels[0].bVisiable);
    EXPECT_EQ(8101, panels[1].id);
    std::vector<VarietyInfoItem>& products = *cfg->GetVarietyInfoList();
    ASSERT_EQ(1u, products.size());
    EXPECT_STREQ("rb", products[0].Name);
    // The default, since rb gives no Volume. The 3 belongs to an item without a Name, which is
    // dropped, just as the number key without a Symbol is.
    EXPECT_EQ(1, products[0].Volume);
    ASSERT_EQ(1u, cfg->GetNumberShortKeyList()->size());
    EXPECT_STREQ("cu2501", (*cfg->GetNumberShortKeyList())[0].Symbol);
}

TEST(ShortcutKeys, KeyNameTableUsesTheToolkitKeyCodes) {
    ShortCutKeysMgr keys;
    const std::map<int, std::string>& names = keys.GetKeyNameMap();
    // Fixes the size of the whole table, while the cases below are a sample of it. Adding or
    // removing a key name means changing this number.
    EXPECT_EQ(78u, names.size());
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {WXK_BACK, "Backspace"}, {WXK_ESCAPE, "Esc"}, {WXK_SPACE, "Space"}, {WXK_DELETE, "Delete"},
        {WXK_SHIFT, "Shift"}, {WXK_ALT, "Alt"}, {WXK_CONTROL, "Ctrl"}, {WXK_PAUSE, "Pause"},
        {WXK_END, "End"}, {WXK_HOME, "Home"}, {WXK_LEFT, "LEFT"}, {WXK_UP, "UP"}, {WXK_RIGHT, "RIGHT"},
        {WXK_DOWN, "DOWN"}, {WXK_INSERT, "Insert"}, {WXK_NUMPAD0, "NumPad 0"}, {WXK_NUMPAD9, "NumPad 9"},
        {WXK_NUMPAD_MULTIPLY, "*"}, {WXK_NUMPAD_ADD, "+"}, {WXK_NUMPAD_DIVIDE, "/"},
        {WXK_NUMPAD_SUBTRACT, "-"}, {WXK_NUMPAD_DECIMAL, "NumPad ."}, {WXK_F1, "F1"}, {WXK_F12, "F12"},
        {WXK_NUMLOCK, "NumLock"}, {WXK_SCROLL, "Scroll"}, {WXK_PAGEUP, "PageUp"}, {WXK_PAGEDOWN, "PageDown"},
        {'A', "A"}, {'Z', "Z"}, {'[', "["}, {']', "]"}, {'`', "`"}, {',', ","}, {';', ";"}, {'\'', "'"},
    };
    for (const Case& c : cases) {
        // An ASSERT, because at() would throw for a code that is not in the map.
        ASSERT_TRUE(names.count(c.code)) << c.name;
        EXPECT_EQ(c.name, names.at(c.code));
    }
    EXPECT_FALSE(names.count('0')); // main-keyboard digits are not offered
}

TEST(ShortcutKeys, SetsAndRegistration) {
    ShortCutKeysMgr keys;
    keys.RegisterKey("F2");
    keys.RegisterKey("F2");
    keys.RegisterKey("F2");
    keys.RegisterKey("");
    keys.RegisterKey("F3");
    keys.RegisterKey("F3");
    EXPECT_TRUE(keys.IsDuplicateKey("F2"));
    EXPECT_FALSE(keys.IsDuplicateKey(""));
    // A key is listed once however often it was registered: F2 came three times and F3 twice. The
    // empty key stands for no shortcut, so it is neither a duplicate nor ever taken.
    EXPECT_EQ("F2,F3", keys.GetDuplicateKeys());
    keys.ResetFreeKeys();
    EXPECT_TRUE(keys.IsKeyFree("F5"));
    keys.OccupyKey("F5");
    EXPECT_FALSE(keys.IsKeyFree("F5"));
    EXPECT_TRUE(keys.IsKeyFree(""));
    keys.ClearCfg();
    keys.ResetFreeKeys();
    // Before ClearCfg a reset offered F5; after it, even a reset does not offer F1.
    EXPECT_FALSE(keys.IsKeyFree("F1"));
}

// F3 is held by two panels and a product, and F9 by panel 8102 and the default of the open-order
// button, which no file sets. Every holder of such a key loses it, so that none wins by its place
// in the file. F5 is on a panel and in the hide hot key, but there together with Ctrl, so it is no
// clash.
TEST(ShortcutKeys, KeysHeldTwiceAreBlankedEverywhereAndReported) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<PanelSet><item id=\"8100\" ShortKey=\"F3\"/><item id=\"8101\" ShortKey=\"F3\"/>"
                    "<item id=\"8102\" ShortKey=\"F9\"/><item id=\"8106\" ShortKey=\"F5\"/></PanelSet>"
                    "<SystemParamInfo><SystemHide bUse=\"1\" prompt=\"1\" key1=\"F5\" key2=\"\" key3=\"Ctrl\" key4=\"\" key5=\"\"/>"
                    "</SystemParamInfo>");
    dir.WriteUser("<VarietyInfo><item Name=\"cu\" ShortKey=\"F3\"/></VarietyInfo>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_EQ("F3,F9", cfg->GetDuplicateShortcutKeys());
    std::vector<PanelSetItem>& panels = *cfg->GetPanelSetList();
    EXPECT_STREQ("", panels[0].ShortKey);
    EXPECT_STREQ("", panels[1].ShortKey);
    EXPECT_STREQ("", panels[2].ShortKey);
    EXPECT_STREQ("F5", panels[3].ShortKey); // the hot key with Ctrl does not clash
    EXPECT_STREQ("", (*cfg->GetVarietyInfoList())[0].ShortKey);
    EXPECT_STREQ("", cfg->GetOrderCfg()->OpenOrderBtnHotKey.value); // default F9 clashed with the panel
    EXPECT_EQ(2, cfg->GetOrderCfg()->OpenOrderBtnHotKey.origin);
    EXPECT_STREQ("F10", cfg->GetOrderCfg()->OrderParkedBtnHotKey.value);

    // Works from the keys left after the blanking: F3 and F9 have no holder any more and are free,
    // while F5 is still on panel 8106.
    cfg->RefreshFreeShortcutKeys();
    EXPECT_TRUE(cfg->IsShortcutKeyFree("F3"));
    EXPECT_TRUE(cfg->IsShortcutKeyFree("F9"));
    EXPECT_FALSE(cfg->IsShortcutKeyFree("F5"));
    EXPECT_FALSE(cfg->IsShortcutKeyFree("F7")); // the cancel-all default
    cfg->OccupyShortcutKey("F3");
    EXPECT_FALSE(cfg->IsShortcutKeyFree("F3"));
    cfg->ReleaseShortcutKey("F3");
    EXPECT_TRUE(cfg->IsShortcutKeyFree("F3"));
    EXPECT_TRUE(cfg->IsShortcutKeyFree(""));
    // With the free keys cleared, F3 counts as taken although nothing holds it, so a refresh has
    // to come before such queries.
    cfg->ClearFreeShortcutKeys();
    EXPECT_FALSE(cfg->IsShortcutKeyFree("F3"));

    // The blanked button key is written so at the next save.
    ASSERT_TRUE(cfg->Save());
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.Path("usercfg.xml").c_str()));
    const TiXmlElement* key = doc.RootElement()->FirstChildElement("Order")->FirstChildElement("OpenOrderBtnHotKey");
    ASSERT_NE(nullptr, key);
    // The element is there but has no text. If it were left out, the default F9 would apply at the
    // next load and clash with the panel key again.
    EXPECT_EQ(nullptr, key->GetText());
}

} // namespace
