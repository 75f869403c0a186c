/*
 * Checks how language.csv is turned into key and text pairs and how the program asks for them. The
 * first tests drive LanguageTable directly: Parse takes a string, Load takes the file in the
 * program directory, and Lookup answers with the trimmed key when there is no entry. The later
 * ones go through the CfgMgr singleton, loaded from a language and a system file, and check the
 * format guard, the marker helpers and the numeric column keys. TMPDIR and LC_ALL belong to the
 * whole process, so the tests that change them put the old values back at their end.
 */
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/LanguageTable.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

// An empty optional in expect means that the key must have no entry at all. That differs from an
// entry with empty text: "K," gives K the text "", while "ONLY_KEY" without a comma gives nothing.
struct ParseCase {
    const char* name;
    std::string file;
    std::map<std::string, std::optional<std::string>> expect; // key -> text, or absent
};

TEST(LanguageTable, ParsesEveryLineForm) {
    const std::optional<std::string> absent;
    std::string longText(5000, 'x');
    // The zero-byte case passes its length, because a string built from the bare literal would
    // stop at the zero and C would never reach Parse. In the double-byte case the bytes 81 5C form
    // one character, followed by a plain n and then a real \n escape; reading byte by byte would
    // take 5C and n for an escape and split the character.
    const ParseCase cases[] = {
        {"plain", "OIP_ERROR,Error\r\n", {{"OIP_ERROR", "Error"}}},
        {"further fields ignored", "K,Text,other,more\r\n", {{"K", "Text"}}},
        {"key only gives no entry", "ONLY_KEY\r\nK,v\r\n", {{"ONLY_KEY", absent}, {"K", "v"}}},
        {"quoted comma and doubled quotes", "K,\"a, \"\"b\"\"\"\r\n", {{"K", "a, \"b\""}}},
        {"text after the closing quote", "K,\"ab\"cd,e\r\n", {{"K", "abcd"}}},
        {"quoted key", "\"Q K\",v\r\n", {{"Q K", "v"}}},
        {"unclosed quote runs to line end", "K,\"a,b\r\nL,c\r\n", {{"K", "a,b"}, {"L", "c"}}},
        {"newline escape", "K,one\\ntwo\\n\r\n", {{"K", "one\ntwo\n"}}},
        {"key trimmed, text not", " \tK \r\n", {{"K", absent}}},
        {"blank key", "  K\t , v \r\n", {{"K", " v "}}},
        {"later duplicate wins", "K,first\r\nK,second\r\n", {{"K", "second"}}},
        {"empty last field", "K,\r\n", {{"K", ""}}},
        {"lone line feeds do not end lines", "A,1\nB,2\r\n", {{"A", "1\nB"}, {"B", absent}}},
        {"zero byte ends the text", std::string("A,1\r\nB,2\r\n\0C,3\r\n", 17), {{"A", "1"}, {"C", absent}}},
        {"line of 5000 bytes read whole", "L," + longText + "\r\nN,next\r\n", {{"L", longText}, {"N", "next"}}},
        {"no final line end", "A,1\r\nB,2", {{"A", "1"}, {"B", "2"}}},
        // GBK: the second byte of a character may be a backslash; it is no escape.
        {"double-byte backslash", "K,\x81\x5cn\\n\r\n", {{"K", "\x81\x5cn\n"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageTable table;
        table.Parse(c.file);
        for (auto& kv : c.expect) {
            // Lookup returns the key for a missing entry, so its result alone cannot tell a miss
            // from a text that equals the key. Has settles which it was.
            if (!kv.second) {
                EXPECT_FALSE(table.Has(kv.first)) << kv.first;
                EXPECT_EQ(kv.first, table.Lookup(kv.first));
            } else {
                EXPECT_TRUE(table.Has(kv.first)) << kv.first;
                EXPECT_EQ(*kv.second, table.Lookup(kv.first));
            }
        }
    }
}

TEST(LanguageTable, LookupTrimsTheKeyAndFallsBackToIt) {
    LanguageTable table;
    table.Parse("USERLOGINDLG_INFORMATION,Info\r\n");
    EXPECT_EQ("Info", table.Lookup("  USERLOGINDLG_INFORMATION\t"));
    EXPECT_EQ("MISSING_KEY", table.Lookup(" MISSING_KEY "));
    table.Clear();
    EXPECT_EQ("USERLOGINDLG_INFORMATION", table.Lookup("USERLOGINDLG_INFORMATION"));
}

TEST(LanguageTable, LoadReadsTheFileInPlaceAndAddsToTheTable) {
    cfgtest::ProgramDirFixture dir;
    std::string tmp = cfgtest::MakeTempDir();
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);

    LanguageTable table;
    EXPECT_FALSE(table.Load()); // no file
    dir.Write("language.csv", "A,1\r\nB,2\r\n");
    EXPECT_TRUE(table.Load());
    // The rewritten file holds only B. A keeps 1 from the load before and B goes from 2 to 3, so a
    // second Load merges over the table without clearing it.
    dir.Write("language.csv", "B,3\r\n");
    EXPECT_TRUE(table.Load());
    EXPECT_EQ("1", table.Lookup("A"));
    EXPECT_EQ("3", table.Lookup("B"));
    // Nothing is copied to the temporary folder.
    EXPECT_TRUE(cfgtest::ListDir(tmp).empty());

    // A variable that was unset is removed again, as an empty value is not the same as none. The
    // checks above are EXPECT and not ASSERT, so a failed one still reaches this restore.
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    cfgtest::RemoveTree(tmp);
}

TEST(LanguageTable, TraditionalChineseLocalesGetBig5) {
    EXPECT_TRUE(LanguageTable::IsTraditionalChineseLocale("zh_TW.UTF-8"));
    EXPECT_TRUE(LanguageTable::IsTraditionalChineseLocale("zh_HK"));
    EXPECT_TRUE(LanguageTable::IsTraditionalChineseLocale("zh_MO.Big5"));
    EXPECT_FALSE(LanguageTable::IsTraditionalChineseLocale("zh_CN.UTF-8"));
    EXPECT_FALSE(LanguageTable::IsTraditionalChineseLocale("C"));
    EXPECT_FALSE(LanguageTable::IsTraditionalChineseLocale(nullptr));

    // "中文" in GBK is A4A4 A4E5 in Big5; "买" has no Big5 form and the text stays as it was.
    std::string both = "\xd6\xd0\xce\xc4";
    ASSERT_TRUE(LanguageTable::ToTraditionalBig5(both));
    EXPECT_EQ("\xa4\xa4\xa4\xe5", both);
    std::string simplified = "\xc2\xf2";
    // The conversion works in place, so on failure it must leave the bytes alone: the text goes on
    // being used as GBK.
    EXPECT_FALSE(LanguageTable::ToTraditionalBig5(simplified));
    EXPECT_EQ("\xc2\xf2", simplified);

    cfgtest::ProgramDirFixture dir;
    dir.Write("language.csv", "K,\xd6\xd0\xce\xc4\r\nBUY,\xc2\xf2\r\n");
    const char* old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    // LC_ALL outranks LANG and the single LC_ variables, so the result does not depend on the
    // locale of the machine running the test.
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    LanguageTable whole;
    ASSERT_TRUE(whole.Load());
    EXPECT_FALSE(whole.IsBig5()); // one text cannot be converted: all stay GBK
    EXPECT_EQ("\xd6\xd0\xce\xc4", whole.Lookup("K"));
    dir.Write("language.csv", "K,\xd6\xd0\xce\xc4\r\n");
    // A fresh table for each load: Load adds to what is held, and the GBK text of BUY from the
    // file before would stay in the table.
    LanguageTable converted;
    ASSERT_TRUE(converted.Load());
    EXPECT_TRUE(converted.IsBig5());
    EXPECT_EQ("\xa4\xa4\xa4\xe5", converted.Lookup("K"));
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    LanguageTable mainland;
    ASSERT_TRUE(mainland.Load());
    EXPECT_EQ("\xd6\xd0\xce\xc4", mainland.Lookup("K"));
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// Loads CfgMgr with texts whose conversions match or differ from the defaults the tests pass in.
// If the ASSERT in SetUp fails, gtest does not run the test body.
class TextLookup : public ::testing::Test {
protected:
    void SetUp() override {
        dir.WriteLanguage("FMT_INT,\"Total %d lots\"\r\n"
                          "FMT_STR,Name %s\r\n"
                          "FMT_UPPER,Count %D\r\n"
                          "FMT_N,%d%n\r\n"
                          "FMT_STAR,%*d\r\n"
                          "FMT_PREC,%.*f\r\n"
                          "FMT_POS,%1$d\r\n"
                          "FMT_LONG,%ld\r\n"
                          "FMT_ORDER,%d %s\r\n"
                          "FMT_OPEN,%d %\r\n"
                          "FMT_TWO,%-8s %5.2f%%\r\n"
                          "FMT_WIDE,%S and %C\r\n"
                          "8104007,Hold\r\n"
                          "8100012,Bid\r\n");
        dir.WriteSystem("");
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
    }
    cfgtest::ProgramDirFixture dir;
};

// The table's text is used only if its conversions agree with the default's in kind and order.
// "%-8s %5.2f%%" and "%s=%f" both come to s, f, so flags, widths and %% do not count, and %D
// passes for %d. A missing key yields the key as text: it has no conversions, so it matches "no
// conversion" but not "%d lots".
TEST_F(TextLookup, FormatCheckFallsBackWhenConversionsDiffer) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    struct Case {
        const char* key;
        const char* def;
        const char* expect;
    } cases[] = {
        {"FMT_INT", "%d lots", "Total %d lots"},
        {"FMT_STR", "%d lots", "%d lots"},
        {"FMT_UPPER", "n=%d", "Count %D"},
        {"MISSING", "%d lots", "%d lots"},
        {"MISSING", "no conversion", "MISSING"},
        // No text may make a formatting call read an argument it was not given.
        {"FMT_N", "%d", "%d"},
        {"FMT_STAR", "%d", "%d"},
        {"FMT_PREC", "%f", "%f"},
        {"FMT_POS", "%d", "%d"},
        {"FMT_LONG", "%d", "%d"},
        {"FMT_ORDER", "%s %d", "%s %d"},
        {"FMT_OPEN", "%d", "%d"},
        {"FMT_TWO", "%s=%f", "%-8s %5.2f%%"},
        {"FMT_WIDE", "%s and %c", "%s and %c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.expect, cfg->GetTextWithFormatCheck(c.key, c.def));
    }
}

TEST(TextHelpers, FormatLettersStripMarkers) {
    // "%-8s" + a Chinese word + "%5.2f" + a word + "%%": s and f.
    EXPECT_EQ("sf", CfgMgr::GetFormatLetters("%-8s\xd6\xd0%5.2f\xce\xc4%%"));
    EXPECT_EQ("", CfgMgr::GetFormatLetters("100%%"));
    // Bytes of a character between the percent sign and the letter are skipped. The literal is
    // split because d is a hex digit and would otherwise be read as part of the \xd0 escape.
    EXPECT_EQ("d", CfgMgr::GetFormatLetters("%\xd6\xd0" "d"));
    EXPECT_EQ("ab", CfgMgr::StripMarkers("[[a]]b]]"));
    EXPECT_EQ("x[y]z", CfgMgr::StripMarkers("x[y]z"));
    // Markers go in pairs: five brackets lose two pairs and one is left.
    EXPECT_EQ("[", CfgMgr::StripMarkers("[[[[["));
}

TEST_F(TextLookup, ColumnTextIsKeyedByListTimesThousandPlusColumn) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    EXPECT_EQ("Hold", cfg->GetColumnText(8104, 7));
    EXPECT_EQ("Bid", cfg->GetColumnText(8100, 12));
    // 8100 * 1000 + 13 has no entry, so the number itself comes back as the text.
    EXPECT_EQ("8100013", cfg->GetColumnText(8100, 13));
    EXPECT_EQ("Hold", cfg->GetColumnText(8103, 1007)); // ids of 1000 or more reach the next list
}

TEST(TextHelpers, LookupsWorkBeforeLoading) {
    cfgtest::ProgramDirFixture dir;
    EXPECT_EQ("OIP_ERROR", CfgMgr::GetInstance()->GetText(" OIP_ERROR "));
}

} // namespace
