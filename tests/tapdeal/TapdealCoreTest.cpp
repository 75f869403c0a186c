// Tapdeal's texts, builders, product parser, conditional orders and settings, without windows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hookline/Hookline.h"
#include "shared/RecordFill.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/TapdealCore.h"
#include "tapdeal/TapdealSettings.h"
#include "tapdeal/TapdealState.h"
#include "tests/tapdeal/FakeLink.h"

using namespace tapdeal;

// Checks the parts of tapdeal that need no window: number texts, product lines, request records,
// conditional orders and the settings file. Formatting and builder tests compare the returned text
// or filled record directly. The conditional order tests share a fixture that resets the global
// order store and installs a recording link, so each quote given to the trigger is judged by the
// orders the link received and by what stays in the store. The settings tests point the settings
// file at a temporary path and go through the global State(), which is reset between writing and
// reading so that the values can only come from the file.
TEST(TapdealTexts, PricesAmountsAndCounts) {
    struct Case {
        double price, tick;
        const char* text;
    };
    // The tick sets the number of decimals: 0.2 gives one, 1 gives none, so 3712.4 becomes "3712",
    // and 0.05 pads to "3712.40". DBL_MAX as price or as tick, and -DBL_MAX as price, give the
    // dash.
    for (const Case& c : {Case{3712.4, 0.2, "3712.4"}, Case{3712.4, 1, "3712"}, Case{3712.4, 0.05, "3712.40"},
                          Case{DBL_MAX, 0.2, "-"}, Case{3712.4, DBL_MAX, "-"}, Case{-DBL_MAX, 1, "-"}})
        EXPECT_EQ(c.text, FormatPrice(c.price, c.tick)) << c.price << " " << c.tick;
    struct Amount {
        double x;
        const char* text;
    };
    // -123 guards the grouping of negatives: counting the minus sign as a digit would give
    // "-,123.00".
    for (const Amount& a : {Amount{-1234567, "-1,234,567.00"}, Amount{999.5, "999.50"}, Amount{1234567.891, "1,234,567.89"},
                            Amount{-123, "-123.00"}, Amount{0, "0.00"}, Amount{100000, "100,000.00"}})
        EXPECT_EQ(a.text, FormatAmount(a.x)) << a.x;
    // In a window the "no value" mark shows as "-", never as a number of 309 digits.
    for (const Amount& a : {Amount{DBL_MAX, "-"}, Amount{-DBL_MAX, "-"}, Amount{1234567.891, "1,234,567.89"}, Amount{0, "0.00"}})
        EXPECT_EQ(a.text, AmountOrDash(a.x)) << a.x;
    EXPECT_EQ(1, CountDecimals(0.2));
    EXPECT_EQ(2, CountDecimals(0.05));
    EXPECT_EQ(0, CountDecimals(5));
    // The sum is 0.0000011, which needs seven decimals, so the expected 6 shows that counting
    // stops there.
    EXPECT_EQ(6, CountDecimals(0.0000001 + 0.000001));
    // Only -1 is the "no value" mark; -2 is printed as an ordinary number.
    EXPECT_EQ("-", FormatIntOrDash(-1));
    EXPECT_EQ("0", FormatIntOrDash(0));
    EXPECT_EQ("-2", FormatIntOrDash(-2));
}

TEST(TapdealTexts, ProductLines) {
    // A 6-character first line is passed over; the fields and the kind of the next one.
    const std::string text = "abcdef\r\na,b|c|d,e,F\r\n";
    ProductTextLine line;
    bool ok = false;
    // The return value is where the next line starts, or null when the text is used up; whether a
    // line was parsed is told only through ok.
    const char* next = ParseProductLine(text.c_str(), &ok, line);
    EXPECT_TRUE(ok);
    EXPECT_EQ(nullptr, next);
    EXPECT_STREQ("a", line.first);
    EXPECT_STREQ("e", line.third);
    EXPECT_EQ('F', line.kind);
    ASSERT_EQ(3, line.count);
    EXPECT_STREQ("b", line.names[0]);
    EXPECT_STREQ("d", line.names[2]);

    // 40 names keep the first 32; names of 30 characters are cut to 23.
    std::string names;
    // The separator goes in front of each name but the first, giving "n0|n1|...|n39"; with 32
    // kept, the last one is n31.
    for (int i = 0; i < 40; ++i) names += (i ? "|" : "") + std::string("n") + std::to_string(i);
    EXPECT_TRUE(SplitProductList(names, line));
    EXPECT_EQ(32, line.count);
    EXPECT_STREQ("n31", line.names[31]);
    EXPECT_TRUE(SplitProductList(std::string(30, 'x'), line));
    EXPECT_EQ(23u, std::strlen(line.names[0]));

    // Bad texts: no line end, short lines only, a line without names, hundreds of names.
    struct Bad {
        std::string text;
        // The value ok must have after the call, not a statement about the text.
        bool ok;
    };
    // Makes one line of over 5,500 characters, far more than the name table holds. Like
    // "a,b|c,d,1" it has no line end and must still be accepted, so a full line may be the last
    // one without "\r\n".
    std::string many = "x,";
    for (int i = 0; i < 500; ++i) many += "abcdefghij|";
    many += ",X,1";
    for (const Bad& b : {Bad{"abc\r\nde", false}, Bad{"", false}, Bad{"first,,third,1\r\n", false},
                         Bad{"a,b|c,d,1", true}, Bad{many, true}}) {
        ProductTextLine l;
        // Starts as the opposite of the expected result, so a parser that forgets to write the
        // flag fails the check.
        bool good = !b.ok;
        EXPECT_EQ(nullptr, ParseProductLine(b.text.c_str(), &good, l));
        EXPECT_EQ(b.ok, good) << b.text.substr(0, 30);
    }
    // Walking several lines.
    const std::string three = "铜,cu,CU,1\r\n铝,al,AL,1\r\n锌,zn,ZN,1\r\n";
    int count = 0;
    // Each returned pointer feeds the next call. After the third "\r\n" the parser must return
    // null and not a pointer to the empty rest, or the loop would go round once more.
    for (const char* p = three.c_str(); p;) {
        p = ParseProductLine(p, &ok, line);
        count += ok;
    }
    EXPECT_EQ(3, count);
}

TEST(TapdealTexts, InputOrderAndRequests) {
    PlatformStru_InputOrder o;
    // Cleared first, so that a field the builder leaves alone reads as zero and not as whatever
    // was on the stack.
    std::memset(&o, 0, sizeof o);
    // The fifth argument asks for a market order: the 3712 passed as price is dropped and
    // LimitPrice must be 0. The last argument, the kind, selects the offset flag.
    BuildInputOrder("rb2510", true, 3, 3712, true, "880001", o, 2);
    EXPECT_EQ('0', o.Direction);
    EXPECT_EQ('1', o.OrderPriceType);
    EXPECT_EQ('1', o.TimeCondition);
    EXPECT_EQ(0, o.LimitPrice);
    EXPECT_STREQ("3", o.CombOffsetFlag);
    EXPECT_EQ(3, o.VolumeTotalOriginal);
    EXPECT_EQ(1, o.MinVolume);
    EXPECT_STREQ("1", o.CombHedgeFlag);
    // The account text begins at byte 1, behind this marker.
    EXPECT_EQ('N', o.OrderEntryData[0]);
    EXPECT_STREQ("880001", o.OrderEntryData + 1);
    struct Kind {
        int kind;
        const char* flag;
    };
    // Kinds 1, 2 and 3 map to the flags "0", "3" and "1"; the others tried, 0 and 7, leave the
    // flag empty.
    for (const Kind& k : {Kind{0, ""}, Kind{1, "0"}, Kind{2, "3"}, Kind{3, "1"}, Kind{7, ""}}) {
        std::memset(&o, 0, sizeof o);
        BuildInputOrder("rb2510", false, 1, 3700.5, false, std::string(40, 'a'), o, k.kind);
        EXPECT_STREQ(k.flag, o.CombOffsetFlag) << k.kind;
        EXPECT_EQ('1', o.Direction);
        EXPECT_EQ('2', o.OrderPriceType);
        EXPECT_EQ('3', o.TimeCondition);
        EXPECT_EQ(3700.5, o.LimitPrice);
        // The account of 40 characters is cut to 31. The bounded strnlen keeps the test from
        // reading on if the terminator were missing.
        EXPECT_EQ(31u, strnlen(o.OrderEntryData + 1, 131));
    }
    // A 70-character instrument fills the 64 bytes without terminator.
    const std::string longId(70, 'z');
    const InstrumentRequest r = MakeInstrumentRequest(longId);
    // The length is given explicitly because strlen would run past a full field.
    EXPECT_EQ(std::string(64, 'z'), std::string(r.InstrumentID, 64));
    std::memset(&o, 0, sizeof o);
    BuildInputOrder(longId, true, 1, 1, false, "", o, 1);
    // The order record differs from the request: it keeps its terminator, so only 63 characters of
    // the id fit.
    EXPECT_EQ(63u, std::strlen(o.InstrumentID));
    const PluginDirectionPriceRequest p = MakePriceRequest("a1", "a2", "cu2105", '1', 71230);
    EXPECT_STREQ("a2", p.Head.Account2);
    EXPECT_EQ('1', p.Direction);
    EXPECT_EQ(71230, p.Price);
    EXPECT_EQ(0, p.Zero[6]);
}

namespace {

// Builds a quote with limits 3000 and 4000. Ask and bid have no value, so an order priced from the
// opposite side falls back to the last price unless a test sets them.
PlatformStru_DepthMarketData Quote(const char* instrument, double last) {
    PlatformStru_DepthMarketData q;
    qm::stru::ZeroFill(q);
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "%s", instrument);
    q.LastPrice = last;
    q.AskPrice1 = q.BidPrice1 = UNSET_DOUBLE;
    q.UpperLimitPrice = 4000;
    q.LowerLimitPrice = 3000;
    return q;
}

// Builds an order with a tick of 0.2, so an offset of 3 ticks means 0.6. The id stays 0 here,
// because AddConditionalOrder writes it.
ConditionalOrder Order(const char* instrument, bool buy, double trigger, int priceType = 1, int offset = 0,
                       int volume = 1) {
    ConditionalOrder o;
    std::memset(&o, 0, sizeof o);
    std::snprintf(o.account, sizeof o.account, "880001");
    std::snprintf(o.instrument, sizeof o.instrument, "%s", instrument);
    o.tick = 0.2;
    o.triggerPrice = trigger;
    o.priceType = priceType;
    o.buy = buy;
    o.offsetTicks = offset;
    o.kind = 1;
    o.volume = volume;
    return o;
}

// The order store, the state and the link are global, so they are set up anew for each test. Ids
// start again at 1 after the reset, which OrderIdsAndRemoval relies on.
class ConditionalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConditionalOrdersForTest();
        ResetStateForTest();
        SetLink(&link);
    }
    // The link is a member of the fixture; left installed, it would be a dangling pointer once the
    // test object is gone.
    void TearDown() override { SetLink(nullptr); }
    // Gives 0 both for an instrument without an entry and for an empty entry; a test that must
    // tell them apart asks ConditionalOrdersOf itself.
    size_t Left(const char* instrument) {
        const ConditionalOrders* o = ConditionalOrdersOf(instrument);
        return o ? o->size() : 0;
    }
    FakeLink link;
};

} // namespace

TEST_F(ConditionalTest, FiresWhenTheLastPriceReachesTheTrigger) {
    struct Case {
        bool buy;
        double last;
        bool fires;
    };
    // A buy fires at or below its trigger and a sell at or above it: with 3712, a last price of
    // 3711.8 fires the buy but not the sell. A quote without a last price fires neither.
    for (const Case& c : {Case{true, 3712, true}, Case{true, 3711.8, true}, Case{true, 3712.2, false},
                          Case{false, 3712, true}, Case{false, 3711.8, false}, Case{false, 3712.2, true},
                          Case{false, UNSET_DOUBLE, false}, Case{true, UNSET_DOUBLE, false}}) {
        SCOPED_TRACE(testing::Message() << c.buy << " at " << c.last);
        link.Clear();
        // SetUp runs once per test, not per case. The buy left waiting at 3712.2 would otherwise
        // fire along with the sell of the next case and spoil the count.
        ResetConditionalOrdersForTest();
        ConditionalOrder o = Order("rb2510", c.buy, 3712);
        AddConditionalOrder(o);
        TriggerConditionalOrders(Quote("rb2510", c.last));
        EXPECT_EQ(c.fires ? 1u : 0u, link.Orders().size());
        EXPECT_EQ(c.fires ? 0u : 1u, Left("rb2510"));
        if (c.fires) {
            EXPECT_EQ(c.buy ? '0' : '1', link.Orders()[0].Direction);
            // Price type 1 sends the trigger price, so this is 3712 even when the last price was
            // 3711.8.
            EXPECT_EQ(3712, link.Orders()[0].LimitPrice);
            EXPECT_STREQ("880001", link.Orders()[0].OrderEntryData + 1);
        }
    }
}

TEST_F(ConditionalTest, PricesOfFiringOrders) {
    struct Case {
        const char* what;
        ConditionalOrder order;
        double ask, upper, lower;
        bool market;
        double price;
    };
    // Price type 1 starts from the trigger, 2 from the opposite price or else the last price, and
    // 0 sends a market order. The offset raises buys and lowers sells: 5 ticks turn 3712 into 3713
    // and 3700 into 3699. The result is then held inside those limits that have a value, so 3713
    // under an upper limit of 3712.4 becomes 3712.4.
    const Case cases[] = {
        {"opposite price missing: last plus offset", Order("rb2510", true, 3712, 2, 3), UNSET_DOUBLE, 4000, 3000, false,
         3711.0 + 0.6},
        {"opposite price present", Order("rb2510", true, 3712, 2, 0), 3711.4, 4000, 3000, false, 3711.4},
        {"pushed above the upper limit", Order("rb2510", true, 3712, 1, 5), UNSET_DOUBLE, 3712.4, 3000, false, 3712.4},
        {"lower limit without value", Order("rb2510", false, 3700, 1, 5), UNSET_DOUBLE, 4000, UNSET_DOUBLE, false,
         3699},
        {"below the lower limit", Order("rb2510", false, 3700, 1, 5), UNSET_DOUBLE, 4000, 3699.6, false, 3699.6},
        {"upper limit without value", Order("rb2510", true, 3712, 1, 5), UNSET_DOUBLE, UNSET_DOUBLE, 3000, false, 3713},
        {"market", Order("rb2510", true, 3712, 0, 5), UNSET_DOUBLE, 4000, 3000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.Clear();
        // Adding writes the id into the order it is given, so the const case is copied first.
        ConditionalOrder o = c.order;
        AddConditionalOrder(o);
        // One point past the trigger for either side, so that each case fires: 3711 for the buys
        // at 3712, 3701 for the sells at 3700.
        PlatformStru_DepthMarketData q = Quote("rb2510", o.buy ? 3711 : 3701);
        q.AskPrice1 = c.ask;
        q.UpperLimitPrice = c.upper;
        q.LowerLimitPrice = c.lower;
        TriggerConditionalOrders(q);
        ASSERT_EQ(1u, link.Orders().size());
        EXPECT_EQ(c.market ? '1' : '2', link.Orders()[0].OrderPriceType);
        EXPECT_NEAR(c.price, link.Orders()[0].LimitPrice, 1e-9);
    }
}

TEST_F(ConditionalTest, OrderIdsAndRemoval) {
    // Ids are counted across instruments: b takes 2 in cu2105, which leaves rb2510 with 1, 3, 4
    // and 5. The sell d shares the price of a and c but not their side.
    ConditionalOrder a = Order("rb2510", true, 3712, 1, 0, 1), b = Order("cu2105", true, 70000),
                     c = Order("rb2510", true, 3712, 1, 0, 2), d = Order("rb2510", false, 3712),
                     e = Order("rb2510", true, 3714);
    for (ConditionalOrder* o : {&a, &b, &c, &d, &e}) AddConditionalOrder(*o);
    EXPECT_EQ(1, a.id);
    EXPECT_EQ(2, b.id);
    EXPECT_EQ(5, e.id);
    // Removal by price: only the buys at 3712.
    RemoveConditionalOrdersAtPrice("rb2510", true, 3712);
    ASSERT_EQ(2u, Left("rb2510"));
    EXPECT_EQ(1u, ConditionalOrdersOf("rb2510")->count(4));
    // The result is the number of orders removed, so a repeated removal or an unknown instrument
    // gives 0.
    EXPECT_EQ(1, RemoveConditionalOrder("rb2510", 4));
    EXPECT_EQ(0, RemoveConditionalOrder("rb2510", 4));
    EXPECT_EQ(0, RemoveConditionalOrder("zz", 1));
    // Two orders firing on one quote: in id order, both gone; the instrument's entry stays.
    ConditionalOrder f = Order("rb2510", true, 3712, 1, 0, 7);
    // f gets id 6: the ids freed by the removals above are not handed out again. Its volume of 7
    // tells it apart from e in the recorded orders.
    AddConditionalOrder(f);
    link.Clear();
    TriggerConditionalOrders(Quote("rb2510", 3700));
    ASSERT_EQ(2u, link.Orders().size());
    EXPECT_EQ(1, link.Orders()[0].VolumeTotalOriginal);  // e, id 5
    EXPECT_EQ(7, link.Orders()[1].VolumeTotalOriginal);  // f, id 6
    EXPECT_EQ(3714, link.Orders()[0].LimitPrice);
    ASSERT_NE(nullptr, ConditionalOrdersOf("rb2510"));
    EXPECT_EQ(0u, Left("rb2510"));
    // Without the link a firing order goes unsent.
    SetLink(nullptr);
    AddConditionalOrder(f);
    TriggerConditionalOrders(Quote("rb2510", 3700));
    // The order is removed although it could not be sent, so it is not tried again when a link
    // returns.
    EXPECT_EQ(0u, Left("rb2510"));
    // These are the two orders recorded earlier; an unchanged count shows that no third one was
    // sent.
    EXPECT_EQ(2u, link.Orders().size());
}

namespace {

// The process id keeps test runs going on at the same time from sharing a file.
std::string TempFile(const char* name) {
    return std::string(::testing::TempDir()) + "/" + name + std::to_string(::getpid());
}

// Binary mode keeps "\r\n" as written, which the exact comparison needs. A file that cannot be
// opened reads as an empty text.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(TapdealSettingsTest, ReadWriteAndBadFiles) {
    const std::string file = TempFile("Tapdeal.INI");
    ::unlink(file.c_str());
    SetSettingsFileForTest(file);
    ResetStateForTest();
    // The file was just deleted, so this read must supply the defaults.
    ReadSettings();
    EXPECT_EQ(1, State().colorStyle);
    EXPECT_EQ(0, State().dlgWidth);
    EXPECT_EQ(0, State().dlgHeight);
    State().colorStyle = 2;
    State().dlgWidth = 500;
    State().dlgHeight = 700;
    WriteSettings();
    EXPECT_EQ("[TapdealDlg]\r\nColorStyle=2\r\nDlgWidth=500\r\nDlgHeight=700\r\n", Slurp(file));
    ResetStateForTest();
    ReadSettings();
    EXPECT_EQ(2, State().colorStyle);
    EXPECT_EQ(500, State().dlgWidth);
    EXPECT_EQ(700, State().dlgHeight);
    // Other sections and keys stay.
    std::ofstream(file, std::ios::binary) << "[Other]\r\nDlgWidth=9\r\n[TapdealDlg]\r\nKeep=1\r\nDlgWidth=3\r\n";
    // The temporary stream above was closed at the end of its statement, so the text is on disk
    // before this call merges into it. The state still holds 500, which must replace the 3.
    WriteSettings();
    const ProfileFile ini(file);
    EXPECT_EQ(9, ini.GetInt("Other", "DlgWidth", 0));
    EXPECT_EQ(1, ini.GetInt("TapdealDlg", "Keep", 0));
    EXPECT_EQ(500, ini.GetInt("TapdealDlg", "DlgWidth", 0));
    // Garbage, negative and huge sizes give the defaults.
    struct Bad {
        const char* text;
        int style, width, height;
    };
    // In the second and third texts the small heights 10 and 20 end as 0 together with the bad
    // widths. The last text shows that section and key names match in any case, and that blanks
    // around "=" and bare "\n" line ends are accepted.
    for (const Bad& b : {Bad{"\x01\x02garbage=\xff\r\n[TapdealDlg\r\n", 1, 0, 0},
                         Bad{"[TapdealDlg]\r\nColorStyle=x\r\nDlgWidth=-5\r\nDlgHeight=10\r\n", 1, 0, 0},
                         Bad{"[TapdealDlg]\r\nDlgWidth=99999999999\r\nDlgHeight=20\r\n", 1, 0, 0},
                         Bad{"[tapdealdlg]\ncolorstyle = 2\nDlgWidth=640\nDlgHeight=480\n", 2, 640, 480}}) {
        std::ofstream(file, std::ios::binary) << b.text;
        // The state is not reset between cases, so the read itself must put the defaults back over
        // older values, such as the 500 and 700 left from above.
        ReadSettings();
        EXPECT_EQ(b.style, State().colorStyle) << b.text;
        EXPECT_EQ(b.width, State().dlgWidth) << b.text;
        EXPECT_EQ(b.height, State().dlgHeight) << b.text;
    }
    // Ends the redirection, so that the name checked next is the program's own and later tests do
    // not use the temporary path.
    SetSettingsFileForTest("");
    const std::string own = GetSettingsFileName();
    // Stops here on a short name, for which size() - 4 below would wrap around and make substr
    // throw.
    ASSERT_GT(own.size(), 4u);
    EXPECT_EQ(".INI", own.substr(own.size() - 4));
    ::unlink(file.c_str());
}

TEST(TapdealSettingsTest, TheTwoSchemesDifferInTheListedEntries) {
    // Both start zeroed, so an entry that neither initialiser sets compares as equal.
    TapdealColorScheme light{}, dark{};
    InitColorScheme1(light);
    InitColorScheme2(dark);
    std::vector<int> differ;
    // Entry 0 is left out because it holds the scheme's own number, as the check for style 2 below
    // shows.
    for (int i = 1; i < 58; ++i)
        if (light.entries[i] != dark.entries[i]) differ.push_back(i);
    // An entry missing here must be the same in both schemes: 57 is not listed, so the 0x00A000
    // checked below holds for the light one too.
    const std::vector<int> expected = {1,  2,  4,  12, 20, 22, 24, 25, 26, 27, 28, 30, 32, 33, 34,
                                       35, 36, 38, 40, 41, 42, 43, 44, 46, 48, 49, 50, 51};
    EXPECT_EQ(expected, differ);
    EXPECT_EQ(0x823E07, light.entries[1]);
    EXPECT_EQ(0xE2FBD5, light.entries[24]);
    EXPECT_EQ(0x090909, dark.entries[26]);
    EXPECT_EQ(0x00A000, dark.entries[57]);
    EXPECT_EQ(2, SchemeOfStyle(2).entries[0]);
    // An unknown style such as 7 falls back to the first scheme.
    EXPECT_EQ(light.entries[1], SchemeOfStyle(7).entries[1]);
}
