// Codes to display texts and back, through the language table.
#include <gtest/gtest.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/ProgramPaths.h"

namespace {

using namespace CFieldValueTool;

// A configuration aggregate whose language table holds the given lines.
class FieldValueTexts : public ::testing::Test {
protected:
    // The language table lives in the singleton, so it is dropped before and after each test;
    // otherwise texts parsed by one test would still be found by the next.
    void SetUp() override { CfgMgr::DestroyInstance(); }
    void TearDown() override { CfgMgr::DestroyInstance(); }
    // Creates the instance on first use and feeds the table directly, without Load() or a program
    // folder.
    static void Table(const std::string& lines) { CfgMgr::GetInstance()->GetLanguageTable()->Parse(lines); }
};

// Incomplete on purpose for the tests below: the short texts differ from their keys, so a text
// that was looked up can be told from a key shown for want of one.
const char kTable[] =
    "CFieldValueTool_UNKOWN,?\r\n"
    "CFieldValueTool_Buy,B\r\n"
    "CFieldValueTool_Sell,S\r\n"
    "CFieldValueTool_Net,N\r\n"
    "CFieldValueTool_Long,L\r\n"
    "CFieldValueTool_Short,Sh\r\n"
    "CFieldValueTool_Common,Com\r\n"
    "CFieldValueTool_SplitCombination,Split\r\n"
    "CFieldValueTool_CombinationDerived,CombDer\r\n"
    "CFieldValueTool_Normal,Norm\r\n"
    "CFieldValueTool_CombState_CombPosition,CP\r\n"
    "CFieldValueTool_CombState_CommonPosition,NP\r\n"
    "CFieldValueTool_code0,ok\r\n"
    "CFieldValueTool_code999,notready\r\n"
    "CFieldValueTool_Queued,Q\r\n"
    "CFieldValueTool_ExternalCancelled,XC\r\n"
    "CFieldValueTool_PrePositon,Pre\r\n"
    "CFieldValueTool_ExchangeName_DCE,Dalian\r\n";

TEST_F(FieldValueTexts, CodesGiveTheirTextsAndUnknownCodesTheUnknownText) {
    // The two ids lie on either side of the length limit. Both have an entry in the table, so only
    // the limit can explain why the longer one comes back unchanged.
    const std::string id128(128, 'X'), id129(129, 'X');
    Table(kTable + ("CFieldValueTool_ExchangeName_" + id128 + ",long\r\n") +
          ("CFieldValueTool_ExchangeName_" + id129 + ",too long\r\n"));
    // The conversions run while this array is initialised, so the table has to be parsed before
    // it. A zero character counts as the common trade type and the normal order type, and a
    // combination state other than '4' reads as a common position. Error codes are looked up
    // without their sign: -999 uses code999.
    struct Case {
        std::string got;
        std::string want;
    } cases[] = {
        {Direction2String('0'), "B"},
        {Direction2String('1'), "S"},
        {Direction2String('2'), "?"},
        {PosiDirection2String('0'), "?"},
        {TradeType2String('0'), "Com"},
        {TradeType2String('\0'), "Com"},
        {TradeType2String('#'), "Split"},
        {TradeType2String('x'), "?"},
        {OrderType2String('\0'), "Norm"},
        {OrderType2String('9'), "?"},
        {CombState2String('4'), "CP"},
        {CombState2String('0'), "NP"},
        {CombState2String('z'), "NP"},
        {ErrorCode2String(0), "ok"},
        {ErrorCode2String(-999), "notready"},
        {ErrorCode2String(-4), "?"},
        {LocalOrderStatus2String(100), "Q"},
        {LocalOrderStatus2String(115), "XC"},
        {LocalOrderStatus2String(116), "?"},
        {YesNo2String(2), "?"},
        {ExecActionType2String('3'), "?"},
        {ExecResult2String('5'), "?"},
        // Keys missing from the table show as themselves.
        {HedgeFlag2String('1'), "CFieldValueTool_Speculation"},
        // An arbitrage order is described as one, not as unknown.
        {HedgeFlag2String('2'), "CFieldValueTool_Arbitrage"},
        {TimeCondition2String('6'), "CFieldValueTool_GFA"},
        // The exercise texts are their own keys (GBK).
        {ExecActionType2String('1'), "\xd0\xd0\xc8\xa8"},
        {CloseFlag2String('1'), "\xc3\xe2\xd3\xda\xd7\xd4\xb6\xaf\xc6\xbd\xb2\xd6"},
        {ExchangeName("DCE"), "Dalian"},
        {ExchangeName("SHFE"), "SHFE"},
        {ExchangeName(id128), "long"},
        {ExchangeName(id129), id129}, // ids of 129 characters or more are not looked up
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, c.got);
}

// The way back compares display texts, not codes. Zero for position dates and local order states
// cannot be mistaken for a real code, as those start at 1 and 100.
TEST_F(FieldValueTexts, UnknownTextsGiveBlankForDirectionAndZeroElsewhere) {
    Table(kTable);
    EXPECT_EQ('0', String2Direction("B"));
    EXPECT_EQ('1', String2Direction("S"));
    EXPECT_EQ(' ', String2Direction("b"));  // exact comparison
    EXPECT_EQ(' ', String2Direction("B ")); // same length too
    EXPECT_EQ('\0', String2PosiDirection("nope"));
    EXPECT_EQ('\0', String2HedgeFlag(""));
    EXPECT_EQ('\0', String2TradeType("Split")); // no way back from SplitCombination
    EXPECT_EQ('4', String2TradeType("CombDer"));
    EXPECT_EQ(0, String2PositionDate("x"));
    EXPECT_EQ(1, String2PositionDate("Pre"));
    EXPECT_EQ(0, String2LocalOrderStatus("x"));
    EXPECT_EQ(115, String2LocalOrderStatus("XC"));
    // A key without text is its own text both ways.
    EXPECT_EQ('3', String2HedgeFlag("CFieldValueTool_Hedge"));
    EXPECT_EQ('2', String2HedgeFlag("CFieldValueTool_Arbitrage"));
}

TEST_F(FieldValueTexts, ReverseTakesTheFirstOfTwoEqualTexts) {
    Table("CFieldValueTool_Long,X\r\nCFieldValueTool_Short,X\r\n");
    // Long and Short share the text X; the lookup stops at Long, which is '2'. Two equal texts in
    // a language file therefore make the later code unreachable from its text.
    EXPECT_EQ('2', String2PosiDirection("X"));
}

TEST_F(FieldValueTexts, TextsFollowAReloadedTable) {
    Table("CFieldValueTool_Buy,one\r\n");
    EXPECT_EQ("one", Direction2String('0'));
    // Parses into the same instance: the new text replaces the old one, and both directions must
    // see it at once, so neither may keep texts from an earlier lookup.
    Table("CFieldValueTool_Buy,two\r\n");
    EXPECT_EQ("two", Direction2String('0'));
    EXPECT_EQ('0', String2Direction("two"));
}

// Every code of every table has a text in the shipped language file.
TEST_F(FieldValueTexts, ShippedTableNamesEveryCode) {
    // No temporary folder is set up here, so the path leads to the program folder in force and the
    // file found there.
    std::string path = "language.csv";
    PrependProgramDir(path);
    // Stops the test if the file cannot be loaded; otherwise each code below would fail for the
    // same reason.
    ASSERT_TRUE(CfgMgr::GetInstance()->GetLanguageTable()->LoadFile(path));
    const std::string prefix = "CFieldValueTool_";
    // A key missing from the table is shown as itself, so a text that begins with the key prefix
    // has no entry: "CFieldValueTool_Buy" is not named, "B" is.
    auto named = [&](const std::string& text) { return text.compare(0, prefix.size(), prefix) != 0; };
    // 'x' is not a direction code, so this gives the text for unknown codes. It must have an entry
    // of its own, or the comparison in check would prove nothing.
    const std::string unknown = Direction2String('x');
    ASSERT_TRUE(named(unknown));
    // Takes a conversion and its codes as one string, one character for each code. The text must
    // have an entry and also differ from the unknown text, which catches a code that the
    // conversion does not handle.
    auto check = [&](std::string (*fn)(char), const char* codes) {
        for (const char* c = codes; *c; ++c) {
            std::string text = fn(*c);
            EXPECT_TRUE(named(text) && text != unknown) << "code " << *c << ": " << text;
        }
    };
    // These lists are kept by hand: a code added to a conversion is covered only once it is added
    // here too.
    check(Direction2String, "01");
    check(PosiDirection2String, "123");
    check(OffsetFlag2String, "01234");
    check(OrderStatus2String, "012345abcd");
    check(OrderSubmitStatus2String, "0123456");
    check(OrderPriceType2String, "123456789ABCDEF");
    check(HedgeFlag2String, "123");
    check(TradeType2String, "0#1234");
    check(CombState2String, "04");
    check(ForceCloseReason2String, "0123456Z");
    check(OrderType2String, "012345");
    check(TimeCondition2String, "123456");
    check(ProductClass2String, "123456");
    for (int32_t code : {0, -1, -2, -3, -98, -99, -999})
        EXPECT_TRUE(named(ErrorCode2String(code))) << code;
    // 115 is the last local order state; 116 already gives the unknown text.
    for (int32_t code = 100; code <= 115; ++code)
        EXPECT_TRUE(named(LocalOrderStatus2String(code))) << code;
    EXPECT_TRUE(named(YesNo2String(0)) && named(YesNo2String(1)));
    EXPECT_TRUE(named(PositionDate2String(1)) && named(PositionDate2String(2)));
}

} // namespace
