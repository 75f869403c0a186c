/*
 * Checks how two list cells compare, how StableOrder turns such a compare into a row order, how
 * values become cell text and what a fresh commission-rate package holds. The helpers build cells
 * with one kind of key, a text to fall back on and a serial for ties. StableOrder sees only
 * indexes; the lambdas passed to it look up the cells. It is also given contradictory answers,
 * where all that is asked of it is a valid permutation.
 */
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "terminal/widgets/list/ExtListSort.h"
#include "terminal/widgets/list/ValueText.h"

namespace {

// The serial is the insertion number that settles ties. The numeric mark counts only when both
// cells carry it: "9" marked against "10" unmarked compares as text and comes after it.
ExtListSortCell Text(const char* t, long serial, bool numeric = false)
{
    ExtListSortCell c;
    c.text = t;
    c.numericText = numeric;
    c.serial = serial;
    return c;
}
ExtListSortCell Int(int v, long serial, const char* t = "")
{
    ExtListSortCell c = Text(t, serial);
    c.sortInt = v;
    c.hasInt = true;
    return c;
}
ExtListSortCell Dbl(double v, long serial, const char* t = "")
{
    ExtListSortCell c = Text(t, serial);
    c.sortDouble = v;
    c.hasDouble = true;
    return c;
}

// Both directions are expected for the same pair, and one is the exact mirror of the other, ties
// included: of equal ints with serials 4 and 8, 4 comes first going up and 8 going down.
struct CompareCase {
    const char* name;
    ExtListSortCell left, right;
    int ascending, descending;
};

TEST(CompareListCells, Table)
{
    const CompareCase cases[] = {
        {"int keys", Int(5, 1), Int(7, 0), -1, 1},
        {"int keys win over texts", Int(9, 0, "a"), Int(2, 1, "b"), 1, -1},
        {"double keys", Dbl(2.5, 0), Dbl(1.25, 1), 1, -1},
        {"numeric 9 before 10", Text("9", 1, true), Text("10", 0, true), -1, 1},
        {"unmarked 10 before 9", Text("10", 1), Text("9", 0), -1, 1},
        {"one numeric side compares as text", Text("9", 1, true), Text("10", 0), 1, -1},
        {"unmarked texts", Text("abc", 0), Text("abd", 1), -1, 1},
        {"int against double falls to the texts", Int(1, 0, "b"), Dbl(9.0, 1, "a"), 1, -1},
        {"equal ints keep insertion order", Int(3, 4), Int(3, 8), -1, 1},
        {"equal doubles, later serial", Dbl(3.0, 8), Dbl(3.0, 4), 1, -1},
        {"equal texts", Text("x", 2), Text("x", 3), -1, 1},
        {"equal numbers 1.0 and 1", Text("1.0", 2, true), Text("1", 3, true), -1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareListCells(c.left, c.right, true), c.ascending) << c.name;
        EXPECT_EQ(CompareListCells(c.left, c.right, false), c.descending) << c.name;
    }
}

TEST(StableOrder, ConsistentComparatorGivesItsOrderAndEqualKeysKeepInsertionOrder)
{
    const int keys[] = {5, 3, 5, 1, 3, 9, 0, 5};
    const size_t n = sizeof(keys) / sizeof(keys[0]);
    std::vector<ExtListSortCell> cells;
    for (size_t i = 0; i < n; ++i) cells.push_back(Int(keys[i], (long)i));
    for (bool asc : {true, false}) {
        const auto order = StableOrder(n, [&](size_t a, size_t b) { return CompareListCells(cells[a], cells[b], asc); });
        ASSERT_EQ(order.size(), n);
        // Below zero for each pair of neighbours means strictly ordered, which the serials make
        // possible. Going up, the three 5s must come as 0, 2, 7; going down, as 7, 2, 0.
        for (size_t i = 1; i < n; ++i)
            EXPECT_LT(CompareListCells(cells[order[i - 1]], cells[order[i]], asc), 0) << "asc " << asc << " at " << i;
    }
}

TEST(StableOrder, StaysInRangeAndEndsForInconsistentAnswers)
{
    // "10", "9" and "1a" all marked numeric: numbers and text rules mix.
    std::vector<ExtListSortCell> cells = {Text("10", 0, true), Text("9", 1, true), Text("1a", 2, true)};
    // With "1a" compared as text the answers form a circle: 9 is below 10 as a number, "10" below
    // "1a" and "1a" below "9" as texts. No order satisfies all three, so only completeness is
    // checked.
    const auto order = StableOrder(3, [&](size_t a, size_t b) { return CompareListCells(cells[a], cells[b], true); });
    std::vector<size_t> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<size_t>{0, 1, 2}));

    // The fixed seed makes a failing run repeatable. Random answers break the ordering rule
    // std::sort demands of its compare, under which it may read outside the range; hence the index
    // checks inside the lambda.
    std::mt19937 rng(7);
    for (size_t n : {0u, 1u, 2u, 17u, 1000u}) {
        const auto o = StableOrder(n, [&](size_t a, size_t b) {
            EXPECT_LT(a, n);
            EXPECT_LT(b, n);
            return (rng() & 1) ? 1 : -1;
        });
        std::vector<size_t> s(o);
        std::sort(s.begin(), s.end());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(s[i], i) << "a permutation of " << n;
    }
}

TEST(ToString, Values)
{
    EXPECT_EQ(ToString(3.14159), "3.14");
    EXPECT_EQ(ToString(2.5), "2.5");
    EXPECT_EQ(ToString(100.0), "100");
    EXPECT_EQ(ToString(0.0), "0");
    // Two decimals, then trailing zeros and a bare point are dropped: 2.50 becomes 2.5, 100.00
    // becomes 100 and 0.001 becomes 0. A small negative value keeps its sign.
    EXPECT_EQ(ToString(0.001), "0");
    EXPECT_EQ(ToString(-0.001), "-0");
    EXPECT_EQ(ToString(2.5f), "2.5");
    double fill;
    // A double with every byte 0xCC is about -9.26e61, yet its text is expected to be "0".
    std::memset(&fill, 0xCC, sizeof(fill));
    EXPECT_EQ(ToString(fill), "0");
    EXPECT_EQ(ToString(1e300).size(), 301u);  // 301 digits fit the buffer
    const char* text = "rb2405";
    EXPECT_EQ(ToString(text), "rb2405");
    EXPECT_EQ(ToString(42), "42");
}

TEST(CommissionRatePackage, DefaultState)
{
    RspQryInstrumentCommissionRatePackage p;
    EXPECT_EQ(sizeof(p), 232u);
    EXPECT_EQ(p.Head.BID, 27);
    EXPECT_EQ(p.Head.AccountIndex, 0);
    // The header repeats the size of the whole package, so a changed field shows up in both
    // checks.
    EXPECT_EQ(p.Head.Size, 232);
    EXPECT_EQ(p.RequestID, 0);
    EXPECT_EQ(p.bIsLast, 1);
    // Compared byte by byte, so padding between the fields must be zero too.
    const unsigned char* rec = reinterpret_cast<const unsigned char*>(&p.Record);
    for (size_t i = 0; i < sizeof(p.Record); ++i) ASSERT_EQ(rec[i], 0) << i;
    const unsigned char* info = reinterpret_cast<const unsigned char*>(&p.RspInfo);
    for (size_t i = 0; i < sizeof(p.RspInfo); ++i) ASSERT_EQ(info[i], 0) << i;
}

} // namespace
