// The files shipped beside the program: the system configuration loads, and every text key that
// the program's code looks up, and every list column header, is in "language.csv".
#include <dirent.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <tinyxml.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/LanguageTable.h"
#include "terminal/config/ProgramPaths.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

// The path follows the program folder in force at the time of the call, so a test that redirects
// that folder must fetch shipped files beforehand.
std::string ShippedFile(const char* name) {
    std::string path = name;
    PrependProgramDir(path);
    return path;
}

bool IsSourceFile(const std::string& name) {
    for (const char* ext : {".cpp", ".h", ".hpp", ".cc", ".inl"}) {
        size_t n = std::strlen(ext);
        // The name must be longer than the extension, so a file called just ".h" does not count.
        // The comparison is case-sensitive.
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

// Walks the tree depth first and appends to out, so one vector can gather several trees. A folder
// that cannot be opened adds nothing and raises no error; the caller has to notice an empty
// result.
void CollectSources(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // Following these two entries would make the recursion revisit this folder and its parent
        // without end.
        if (n == "." || n == "..")
            continue;
        std::string p = dir + "/" + n;
        struct stat st;
        if (stat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            CollectSources(p, out);
        else if (IsSourceFile(n))
            out.push_back(p);
    }
    closedir(d);
}

// Literal keys of the text lookups: GetText("KEY"), GetTextWithFormatCheck("KEY", ...) and
// Lookup("KEY"), wherever the program's code calls them.
std::map<std::string, std::string> LookedUpKeys() {
    std::vector<std::string> files;
    // Only these trees are scanned; lookups in a new top-level source folder go unchecked until it
    // is added here.
    for (const char* sub : {"terminal", "hookline", "tapdeal", "strikegrid"})
        CollectSources(std::string(QM_SOURCE_DIR) + "/" + sub, files);
    // Captures the literal up to its first unescaped quote, so GetText( "DEFAULT_FONT" yields
    // DEFAULT_FONT. Keys held in variables or assembled at run time do not match, while calls
    // written inside comments do. Escapes stay as they are spelled in the source.
    static const std::regex call(R"re(\b(?:GetText|GetTextWithFormatCheck|Lookup)\s*\(\s*"((?:[^"\\]|\\.)*)")re");
    std::map<std::string, std::string> keys; // key -> first file
    for (const std::string& f : files) {
        std::string text = cfgtest::ReadFile(f);
        // The iterator refers to text without copying it, so text must outlive the loop. emplace
        // ignores a key it already holds, which keeps the first file found for the failure
        // message.
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            keys.emplace((*it)[1].str(), f);
    }
    return keys;
}

TEST(ShippedData, EveryKeyTheCodeLooksUpHasAText) {
    LanguageTable table;
    ASSERT_TRUE(table.LoadFile(ShippedFile("language.csv")));
    std::map<std::string, std::string> keys = LookedUpKeys();
    // Without this guard an empty scan, from a wrong source folder or a broken pattern, would let
    // the loop below pass without checking anything.
    EXPECT_TRUE(keys.count("DEFAULT_FONT")) << "the scan found none of the known lookups";
    for (auto& kv : keys)
        EXPECT_TRUE(table.Has(kv.first)) << "\"" << kv.first << "\" looked up in " << kv.second;
}

TEST(ShippedData, LanguageFileIsGbkWithCrLf) {
    std::string text = cfgtest::ReadFile(ShippedFile("language.csv"));
    ASSERT_FALSE(text.empty());
    // Scanning single bytes is sound in GBK: the second byte of a character is at least 0x40, so
    // 0x0A is a line feed wherever it occurs.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
        }
    }
    LanguageTable table;
    table.Parse(text);
    // "报价表" in GBK.
    EXPECT_EQ("\xb1\xa8\xbc\xdb\xb1\xed", table.Lookup("GID_QUOT_TABLE_CAPTION"));
}

// A built-in layout set has one name: the menu entry of its file and the status bar field of
// its style say the same.
TEST(ShippedData, EachLayoutSetHasOneName) {
    LanguageTable table;
    ASSERT_TRUE(table.LoadFile(ShippedFile("language.csv")));
    // Indexed by the style attribute read from the layout file, not by the file's number:
    // STATUS_STANDARD is entry 3, while LAYOUT_STANDARD belongs to 1.layout.
    const char* const statusKeyOfStyle[4] = {"STATUS_CLASSICS", "STATUS_SIMPLE", "STATUS_QUICK", "STATUS_STANDARD"};
    const struct {
        const char* file;
        const char* menuKey;
    } sets[] = {{"layout/1.layout", "LAYOUT_STANDARD"},
                {"layout/2.layout", "LAYOUT_CLASSICS"},
                {"layout/3.layout", "LAYOUT_SIMPLE"},
                {"layout/4.layout", "LAYOUT_QUICK"}};
    std::set<std::string> names;
    for (const auto& set : sets) {
        SCOPED_TRACE(set.file);
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(ShippedFile(set.file).c_str()));
        int style = -1;
        ASSERT_EQ(TIXML_SUCCESS, doc.RootElement()->QueryIntAttribute("style", &style));
        // Must stop the test, since style is used as an index into the four status keys below.
        ASSERT_TRUE(style >= 0 && style < 4) << style;
        const std::string menu = table.Lookup(set.menuKey);
        // Two empty names would compare equal in the next check.
        EXPECT_FALSE(menu.empty());
        EXPECT_EQ(menu, table.Lookup(statusKeyOfStyle[style]));
        names.insert(menu);
    }
    // The set drops duplicates, so two layouts sharing a name would leave fewer than four.
    EXPECT_EQ(4u, names.size());
}

TEST(ShippedData, SystemConfigurationLoadsEveryListWithHeaders) {
    // Both shipped files are read before the fixture puts a temporary folder in the program
    // folder's place; after that, ShippedFile would point into the temporary one.
    std::string language = cfgtest::ReadFile(ShippedFile("language.csv"));
    std::string syscfg = cfgtest::ReadFile(ShippedFile("syscfg.xml"));
    cfgtest::ProgramDirFixture dir; // the user file goes to a temp folder
    dir.Write("language.csv", language);
    dir.Write("syscfg.xml", syscfg);
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_EQ("", cfg->GetDuplicateShortcutKeys());

    const int lists[] = {8100, 8101, 8102, 8103, 8104, 8105, 8106, 8109, 8110,
                         8113, 8114, 8119, 8120, 8121, 8124, 8133, 8134};
    // Equal sizes here, together with the lookup of each id below, show that the configuration
    // holds exactly these lists. A list added to syscfg.xml has to be added above.
    EXPECT_EQ(sizeof(lists) / sizeof(lists[0]), cfg->GetListCfgMap()->size());
    LanguageTable* table = cfg->GetLanguageTable();
    for (int id : lists) {
        SCOPED_TRACE(id);
        ASSERT_NE(nullptr, cfg->GetListCfg(id));
        EXPECT_GT(cfg->GetListVisibleColumnCount(id), 0);
        for (const ListColumnCfg* c : cfg->GetListCfgMap()->at(id)->AllColumns()) {
            // A header's text key is the list id times 1000 plus the column id: column 5 of list
            // 8100 would be "8100005".
            EXPECT_TRUE(table->Has(std::to_string(id * 1000 + c->id))) << "column " << c->id;
            EXPECT_GT(c->Width, 0);
        }
    }

    const int panels[] = {8100, 8101, 8102, 8106, 8109, 8110, 8113, 8114, 8128, 8129, 8119, 8120, 8121, 8124, 8134};
    std::vector<PanelSetItem>& items = *cfg->GetPanelSetList();
    // The panels are compared position by position, so their order counts as well. The size must
    // match first, or the loop would index past the end of panels.
    ASSERT_EQ(sizeof(panels) / sizeof(panels[0]), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(panels[i], items[i].id);

    // The shipped values are the built-in defaults.
    OrderCfg* order = cfg->GetOrderCfg();
    EXPECT_TRUE(order->bOrderConfirm.value);
    EXPECT_EQ(12910522, order->SellColor.value);
    EXPECT_STREQ("F9", order->OpenOrderBtnHotKey.value);
    CancelOrderCfg cancel;
    EXPECT_STREQ("F8", cfg->GetCancelOrderCfg(&cancel)->CancelOrderBtnHotKey.value);
    EXPECT_EQ(1, cfg->GetWindowStatus());
    // But no window size: the first start opens an 800 by 600 window in the middle of the screen.
    EXPECT_EQ(0, cfg->GetWindowWidth());
    EXPECT_EQ(0, cfg->GetWindowHeight());
    EXPECT_EQ(180, cfg->GetSystemParamCfg()->SoundPromptBeforeTradeEndSec.value);
    ReplacePositionCfg swap;
    cfg->GetReplacePositionCfg(swap);
    EXPECT_EQ(5, swap.RetryTimes.value);

    // Nothing changed: the first save writes only the lists and the always-written parts.
    ASSERT_TRUE(cfg->Save());
    // The user's settings and groups are the user's alone.
    for (const char* file : {"usercfg.xml", "InstrumentGroup.xml"}) {
        struct stat st;
        ASSERT_EQ(0, stat(dir.Path(file).c_str(), &st)) << file;
        // The mask keeps the permission bits and drops the file type: read and write for the
        // owner, nothing for group and others.
        EXPECT_EQ(0600u, st.st_mode & 0777) << file;
    }
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.Path("usercfg.xml").c_str()));
    std::vector<std::string> names;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Value());
    // Names and order must match exactly, so a section written although its settings are unchanged
    // shows up as an extra entry.
    EXPECT_EQ((std::vector<std::string>{"ListTable", "Order", "PanelSet"}), names);
}

} // namespace
