// Number and price texts, rounding to the tick, the limit band, combination ids and the product
// list text.
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

#include "terminal/config/PriceHelpers.h"

namespace {

const double kUnset = DBL_MAX;
const int32_t kUnsetInt = static_cast<int32_t>(0xFEEEFEEEu);

TEST(NumberTexts, UnsetValuesShowAsDash) {
    EXPECT_EQ("-", Int2String(-1));
    EXPECT_EQ("-", Int2String(kUnsetInt));
    EXPECT_EQ("-2", Int2String(-2));
    EXPECT_EQ("-", Double2String(kUnset));
    EXPECT_EQ("-", Double2String(-kUnset));
    EXPECT_EQ("1.5", Double2String(1.5));
    EXPECT_EQ("2", Double2String(2));
    EXPECT_EQ("0", Double2String(0));
    EXPECT_EQ("-", Price2String(kUnset, 0.2));
    EXPECT_EQ("-", Price2String(3.5, kUnset));
    EXPECT_EQ("-", FormatPriceByTick(kUnset, 0.2));
    EXPECT_EQ("-", FormatPriceByTick(3.5, kUnset));
}

TEST(NumberTexts, DecimalsFollowTheTick) {
    struct Case {
        double tick;
        int digits;
        double price;
        const char* price2String;      // one decimal more than the tick, at least 2
        const char* formatPriceByTick; // exactly the tick's decimals
    } cases[] = {
        {0.5, 1, 3.5, "3.50", "3.5"},
        {0.2, 1, 3712.4, "3712.40", "3712.4"},
        {0.0005, 4, 0.0125, "0.01250", "0.0125"},
        {0.01, 2, 12.3, "12.300", "12.30"},
        {0.05, 2, 2.1, "2.100", "2.10"},
        {1, 0, 4000, "4000.00", "4000"},
        {5, 0, 4005, "4005.00", "4005"},
        {0.0000001, 0, 1.25, "1.25", "1.2500000"}, // below "%f"'s six decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(c.digits, GetDecimalDigits(c.tick));
        EXPECT_EQ(c.price2String, Price2String(c.price, c.tick));
        EXPECT_EQ(c.formatPriceByTick, FormatPriceByTick(c.price, c.tick));
    }
}

// Digits of the "%.10f" text without trailing zeros; the value is rounded to ten decimals first.
TEST(NumberTexts, TickPrecisionCountsTheTenDecimalText) {
    const struct {
        double value;
        int digits;
    } cases[] = {{0.2, 1}, {0.05, 2}, {0.0001, 4}, {1, 0}, {10, 0}, {0.125, 3},
                 {0, 0},   {5, 0},    {-0.5, 1},   {1e-11, 0}, {0.0000001, 7}, {1e300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.digits, GetTickPrecision(c.value));
    }
}

TEST(NumberTexts, FormatPriceByTickRoundsToTheTicksDecimalsOnly) {
    const struct {
        double price, tick;
        const char* text;
    } cases[] = {{3456.2, 0.2, "3456.2"}, {3456, 1, "3456"},     {2.35, 0.05, "2.35"},  {2.3, 0.05, "2.30"},
                 {3000, 1, "3000"},       {3000, 0.01, "3000.00"}, {kUnset, 1, "-"},     {1, kUnset, "-"},
                 {-kUnset, 1, "-"},       {3457.3, 0.2, "3457.3"}};  // not moved to a multiple of the tick
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, FormatPriceByTick(c.price, c.tick));
    }
}

TEST(NumberTexts, TextsUseThePointWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) << "de_DE.UTF-8 missing: ./build.sh generates it";
    std::string a = Price2String(3.5, 0.5), b = FormatThousands(1234.5, 1), c = Double2String(1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ("3.50", a);
    EXPECT_EQ("1,234.5", b);
    EXPECT_EQ("1.5", c);
}

TEST(RoundPriceToTick, RoundsToTheNearestTickHalvesAwayFromZero) {
    struct Case {
        double tick, price, want;
        bool changed;
    } cases[] = {
        {0.2, 3712.3, 3712.4, true},  // a half goes up
        {0.2, 3712.4, 3712.4, false}, // already on a tick
        {0.2, 3712.29, 3712.2, true},
        {0.2, -1.1, -1.2, true}, // a half goes down below zero
        {0.2, -1.05, -1.0, true},
        {0.2, 0, 0, false},
        {5, 12.5, 15, true},
        {5, -12.5, -15, true},
        {1, 0.5, 1, true},
        {0.01, 1.005, 1.01, true},
        {0.000001, 1.0000014, 1.000001, true},  // the smallest tick that rounds
        {0.0000005, 3712.3, 3712.3, false},     // ticks below 1e-6 leave the price
        {0, 3712.3, 3712.3, false},
        {-0.2, 3712.3, 3712.3, false},
        {0.2, kUnset, kUnset, false},           // the unset price stays unset
        {0.2, -kUnset, -kUnset, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tick " << c.tick << " price " << c.price);
        double price = c.price;
        EXPECT_EQ(c.changed, RoundPriceToTick(c.tick, price));
        EXPECT_NEAR(c.want, price, 1e-9);
    }
}

// A price that rounds to no tick at all is zero, not minus zero, which would print as "-0.00".
TEST(RoundPriceToTick, APriceRoundedToZeroPrintsAsZero) {
    for (double start : {0.0, -0.0, -0.05, 0.05, -0.0999}) {
        SCOPED_TRACE(start);
        double price = start;
        RoundPriceToTick(0.2, price);
        EXPECT_FALSE(std::signbit(price));
        EXPECT_EQ("0.00", Price2String(price, 0.2));
    }
}

TEST(LimitPriceToBand, ClampsOnlyWithABand) {
    struct Case {
        double price, upper, lower, want;
    } cases[] = {
        {5000, 0, 0, 5000},          // no band
        {5000, 4900, 4500, 4900},    // above
        {4000, 4900, 4500, 4500},    // below
        {4700, 4900, 4500, 4700},    // inside
        {4900, 4900, 4500, 4900},    // on the edge
        {kUnset, 4900, 4500, 0},     // unset price
        {5000, kUnset, 4500, 5000},  // unset limit
        {4000, 4900, kUnset, 4000},
        {5000, 0, 4500, 0},          // only one limit 0: still a band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.price << " in " << c.lower << ".." << c.upper);
        EXPECT_EQ(c.want, LimitPriceToBand(c.price, c.upper, c.lower));
    }
}

TEST(FormatThousands, GroupsTheIntegerPart) {
    struct Case {
        double value;
        int decimals;
        const char* want;
    } cases[] = {
        {1234567.891, 2, "1,234,567.89"},
        {-0.001, 2, "0.00"}, // no negative zero
        {-0.4, 0, "0"},
        {1234.5, -1, "1,234.5"},
        {1234, -1, "1,234"},
        {-123.4, 1, "-123.4"}, // no comma after the sign
        {-1234.5, 1, "-1,234.5"},
        {-123456, 0, "-123,456"},
        {1234567, 0, "1,234,567"},
        {999, 0, "999"},
        {1000, 0, "1,000"},
        {12.345, -2, "12.35"},
        {12.345, -7, "12.35"},
        {0, -1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " / " << c.decimals);
        EXPECT_EQ(c.want, FormatThousands(c.value, c.decimals));
    }
}

TEST(FormatThousands, StopsGroupingNearTheBufferSize) {
    // 244 digits: two commas bring the text to 246 characters, where grouping stops.
    std::string text = FormatThousands(1e243, 0);
    EXPECT_EQ(246u, text.size());
    EXPECT_EQ(2, std::count(text.begin(), text.end(), ','));
    EXPECT_EQ(',', text[text.size() - 4]);
    EXPECT_EQ(',', text[text.size() - 8]);
    // Texts beyond the 255-character buffer are cut and not grouped.
    std::string huge = FormatThousands(1e300, 0);
    EXPECT_EQ(255u, huge.size());
    EXPECT_EQ(std::string::npos, huge.find(','));
}

TEST(CombInstrumentID, LegsOfCombinationIds) {
    std::string a = "x", b = "y";
    EXPECT_TRUE(IsCombInstrumentID("SP m1905&m1909"));
    EXPECT_TRUE(SplitCombInstrumentID("SP m1905&m1909", a, b));
    EXPECT_EQ("m1905", a);
    EXPECT_EQ("m1909", b);

    a = "x", b = "y";
    EXPECT_FALSE(IsCombInstrumentID("m1905"));
    EXPECT_FALSE(IsCombInstrumentID("m1905&m1909")); // no blank before the "&"
    EXPECT_FALSE(IsCombInstrumentID("a&b c"));
    EXPECT_FALSE(SplitCombInstrumentID("m1905", a, b));
    EXPECT_EQ("x", a); // untouched
    EXPECT_EQ("y", b);

    EXPECT_TRUE(ParseCombInstrumentID("m1905", a, b));
    EXPECT_EQ("", a);
    EXPECT_EQ("", b);
    EXPECT_TRUE(ParseCombInstrumentID("SPC a 1&b 2", a, b));
    EXPECT_EQ("a 1", a); // blanks kept up to the "&"
    EXPECT_EQ("b", b);   // up to the next white space
    EXPECT_TRUE(ParseCombInstrumentID("SP " + std::string(200, 'z') + "&y", a, b));
    EXPECT_EQ(126u, a.size());
}

TEST(SplitAtDelimiter, KeepLastDecidesTheRest) {
    struct Case {
        const char* text;
        bool keepLast;
        std::vector<std::string> want;
    } cases[] = {
        {"a,,b", true, {"a", "", "b"}},
        {"a,,b", false, {"a", ""}},
        {"abc", false, {}},
        {"abc", true, {"abc"}},
        {"a,", true, {"a", ""}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " keepLast " << c.keepLast);
        std::vector<std::string> out = {"old"};
        EXPECT_EQ(static_cast<int>(c.want.size()), SplitAtDelimiter(c.text, ',', out, c.keepLast));
        EXPECT_EQ(c.want, out);
    }
}

ProductEntry Cleared() {
    ProductEntry e;
    std::memset(&e, 0, sizeof(e));
    return e;
}

TEST(ProductEntry, ReadsLinesOfSevenOrMoreCharacters) {
    const char text[] = "short\r\n"
                        "Copper,cu|cu2|,CU,1\r\n"
                        "\r\n"
                        "Opts,,OP,2";
    bool hasCodes = false;
    ProductEntry e = Cleared();
    const char* next = ParseProductEntry(text, hasCodes, e);
    EXPECT_TRUE(hasCodes);
    EXPECT_STREQ("Copper", e.name);
    EXPECT_STREQ("CU", e.key);
    EXPECT_EQ('1', e.cls);
    ASSERT_EQ(2, e.count);
    EXPECT_STREQ("cu", e.codes[0]);
    EXPECT_STREQ("cu2", e.codes[1]);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ('\r', *next); // the empty line after the entry

    // The last line has no code list; it ends the text.
    e = Cleared();
    hasCodes = true;
    EXPECT_EQ(nullptr, ParseProductEntry(next, hasCodes, e));
    EXPECT_FALSE(hasCodes);
    EXPECT_STREQ("Opts", e.name);

    hasCodes = true;
    EXPECT_EQ(nullptr, ParseProductEntry("a\r\nb\r\n", hasCodes, e));
    EXPECT_FALSE(hasCodes);
    EXPECT_EQ(nullptr, ParseProductEntry(nullptr, hasCodes, e));
}

TEST(ProductEntry, ScanStaysWithinItsLine) {
    // A line without commas must not take its fields from the next line.
    const char text[] = "NoCommasHere\r\nZinc,zn,ZN,1\r\n";
    bool hasCodes = true;
    ProductEntry e = Cleared();
    const char* next = ParseProductEntry(text, hasCodes, e);
    EXPECT_FALSE(hasCodes);
    EXPECT_STREQ("NoCommasHere", e.name);
    EXPECT_EQ(0, e.key[0]);
    EXPECT_STREQ("Zinc,zn,ZN,1\r\n", next);
}

TEST(ProductEntry, SplitByBarCutsAndCounts) {
    ProductEntry e = Cleared();
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "|c" + std::to_string(i);
    EXPECT_TRUE(SplitByBar(many.c_str(), e));
    EXPECT_EQ(32, e.count);
    EXPECT_STREQ("c31", e.codes[31]);

    e = Cleared();
    EXPECT_TRUE(SplitByBar(("||" + std::string(30, 'q') + "|").c_str(), e));
    EXPECT_EQ(1, e.count);
    EXPECT_EQ(std::string(23, 'q'), e.codes[0]);

    e = Cleared();
    EXPECT_FALSE(SplitByBar("||", e));
    EXPECT_EQ(0, e.count);
}

} // namespace
