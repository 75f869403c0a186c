/*
 * Pins the results of the general helpers: tolerant comparison of doubles, the marker for no
 * value, splitting and parsing of text, dates, paths and socket addresses. Most tests walk a table
 * of cases and name the failing row in the trace. Many outputs start with stale values, so that a
 * call which leaves them untouched is noticed. The numeric locale and the module path belong to
 * the whole process, so the tests that change them set them back for those that follow.
 */
#include "terminal/util/Tools.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <ctime>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/util/SockAddr.h"
#include "tests/util/ShanghaiTz.h"

namespace {

// One pair with its expected answers; the answer for greater is worked out in the loop. A pair
// with NaN has all three flags false, as it is neither equal nor ordered.
struct DoubleCase {
    double a, b;
    bool equal, less, greaterEqual;
};

TEST(IsDoubleEqual, TableOfPairs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The tolerance grows with the values. Near 1.0 a gap of 2^-40, about 9e-13, makes a
    // difference and one of 2^-50, about 9e-16, does not; near 1e15 a gap of 1 is still equal
    // while 4 is not. There is no fixed tolerance around zero, so 0.0 and 1e-300 differ.
    const DoubleCase cases[] = {
        {0.1 + 0.2, 0.3, true, false, true},
        {1.0, 1.0 + std::ldexp(1.0, -40), false, true, false},
        {1.0, 1.0 + std::ldexp(1.0, -50), true, false, true},
        {1.0 + std::ldexp(1.0, -50), 1.0, true, false, true},
        {0.0, 1e-300, false, true, false},
        {0.0, -0.0, true, false, true},
        {inf, inf, true, false, true},
        {inf, DBL_MAX, false, false, true},
        {nan, nan, false, false, false},
        {nan, 1.0, false, false, false},
        {-2.0, 3.0, false, true, false},
        {3.0, -2.0, false, false, true},
        {1e15 + 4, 1e15, false, false, true},
        {1e15 + 1, 1e15, true, false, true},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(c.equal, IsDoubleEqual(c.a, c.b));
        // Swapping the arguments must not change the answer, which a tolerance scaled by only one
        // of them could do.
        EXPECT_EQ(c.equal, IsDoubleEqual(c.b, c.a));
        EXPECT_EQ(c.less, IsDoubleLess(c.a, c.b));
        EXPECT_EQ(c.greaterEqual, IsDoubleGreaterEqual(c.a, c.b));
        EXPECT_EQ(c.greaterEqual, IsDoubleAtLeast(c.a, c.b));
        // Greater excludes pairs that are equal within the tolerance: 1e15 + 1 is plainly above
        // 1e15, yet the answer is false.
        EXPECT_EQ(!c.equal && !std::isnan(c.a) && !std::isnan(c.b) && c.a > c.b, IsDoubleGreater(c.a, c.b));
    }
}

TEST(IsDoubleEqual, InvalidMarker)
{
    EXPECT_TRUE(IsInvalidDouble(DBL_MAX));
    EXPECT_TRUE(IsInvalidDouble(-DBL_MAX));
    EXPECT_FALSE(IsInvalidDouble(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsInvalidDouble(0.0));
    EXPECT_FALSE(IsInvalidDouble(1e300));
    // Next to the marker the tolerant comparison decides; far below it the answer is no.
    const double nearMax = std::nextafter(DBL_MAX, 0.0);
    for (double x : {nearMax, -nearMax, DBL_MAX * (1 - 1e-15), 0x1p1023, std::nextafter(0x1p1023, 0.0), 1.5e308,
                     std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(testing::Message() << x);
        // The marker test must agree with tolerant equality of |x| and DBL_MAX. 0x1p1023, about
        // half of DBL_MAX, is the smallest double with the highest exponent, and its lower
        // neighbour has the next exponent down, so both sides of that step are covered.
        EXPECT_EQ(IsDoubleEqual(std::fabs(x), DBL_MAX), IsInvalidDouble(x));
    }
    EXPECT_TRUE(IsInvalidDouble(nearMax));
}

TEST(SaturatingAdd, NoValueStaysNoValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    // DBL_MAX of either sign in either place makes the sum DBL_MAX, always positive. Overflow ends
    // there too, in both directions: 1e308 + 1e308 would be infinity, and -1e308 - 1e308 also
    // gives +DBL_MAX.
    struct Case {
        double a, b, sum;
    } cases[] = {
        {1.5, 2.25, 3.75},           {6000, -6000, 0},        {DBL_MAX, 1, DBL_MAX},
        {1, DBL_MAX, DBL_MAX},       {DBL_MAX, DBL_MAX, DBL_MAX}, {DBL_MAX, -DBL_MAX, DBL_MAX},
        {-DBL_MAX, 5, DBL_MAX},      {0, -DBL_MAX, DBL_MAX},  {1e308, 1e308, DBL_MAX},
        {-1e308, -1e308, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        const double s = SaturatingAdd(c.a, c.b);
        EXPECT_EQ(c.sum, s);
        EXPECT_NE(inf, s);
    }
    // A running sum that once met the marker keeps it.
    double sum = 0;
    // Plain addition would lose the marker: DBL_MAX + 200 stays DBL_MAX, adding -DBL_MAX gives 0,
    // and the last step ends at 300, which looks like a real total.
    for (double v : {100.0, DBL_MAX, 200.0, -DBL_MAX, 300.0}) sum = SaturatingAdd(sum, v);
    EXPECT_TRUE(IsInvalidDouble(sum));
}

TEST(CompareValueText, Table)
{
    // Two numbers compare by value, other texts by their bytes. "010" counts as decimal 10 and so
    // is above "9", "0x10" is read as hexadecimal, and an empty text equals "0". "10a" and "9a"
    // are no numbers, so '1' against '9' gives -1. Bytes compare unsigned, which puts GBK text
    // after "a", and a null on either side gives -1.
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"10", "9", 1},   {"9", "10", -1},   {"0x10", "9", 1},   {"010", "9", 1},
        {"abc", "abd", -1}, {"", "0", 0},    {"1.50", "1.5", 0}, {"-3", "2", -1},
        {"10a", "9a", -1}, {"\xD6\xD0", "a", 1}, {nullptr, "1", -1}, {"1", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null"));
        EXPECT_EQ(c.expected, CompareValueText(c.a, c.b));
    }
}

TEST(CompareValueText, IgnoresProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) << "de_DE.UTF-8 missing: ./build.sh generates it";
    // This locale has a decimal comma, yet the point must still be read as the decimal mark.
    EXPECT_EQ(1, CompareValueText("1.5", "1.25"));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(HexDouble, RoundTripsExactly)
{
    // The bytes are written in memory order, lowest first, so 1.0, which is 0x3FF0000000000000,
    // ends in f03f.
    EXPECT_EQ("000000000000f03f", BinToHexString(1.0));
    const double values[] = {1.0, 0.1, -3.75e-200, DBL_MAX, 0.0, 123456.789};
    for (double v : values) {
        const std::string hex = BinToHexString(v);
        const double back = HexStringToBin8(hex.c_str(), static_cast<int>(hex.size()));
        // Compares bits rather than values, since == would not tell 0.0 from -0.0.
        EXPECT_EQ(0, std::memcmp(&v, &back, sizeof v)) << hex;
    }
    // Spaces between bytes are skipped; a short text leaves the rest zero.
    EXPECT_EQ(1.0, HexStringToBin8("00 00 00 00 00 00 f0 3f", 23));
    EXPECT_EQ(0.0, HexStringToBin8("0000", 4));
}

// A sep2 of 0 means a single-character separator; otherwise sep and sep2 must stand next to each
// other to split. With quotes set, a separator between double quotes does not split, and strip
// also removes the quotes around a part.
struct SplitCase {
    const char* text;
    char sep, sep2;
    bool trim, quotes, strip;
    std::vector<std::string> parts;
};

TEST(SplitString, Table)
{
    // An empty text gives no parts at all, while a lone ";" gives two empty ones. An opening quote
    // that is never closed keeps the rest together and is not stripped. With all options on,
    // blanks go both outside and inside the quotes, so the quoted x comes out as a bare "x".
    const SplitCase cases[] = {
        {"a;;b", ';', 0, false, false, false, {"a", "", "b"}},
        {"", ';', 0, false, false, false, {}},
        {"a", ';', 0, false, false, false, {"a"}},
        {"a;", ';', 0, false, false, false, {"a", ""}},
        {";", ';', 0, false, false, false, {"", ""}},
        {" a ; b ", ';', 0, true, false, false, {"a", "b"}},
        {" a ; b ", ';', 0, false, false, false, {" a ", " b "}},
        {"\"x;y\";z", ';', 0, false, true, false, {"\"x;y\"", "z"}},
        {"\"x;y\";z", ';', 0, false, true, true, {"x;y", "z"}},
        {"\"x;y\";z", ';', 0, false, false, false, {"\"x", "y\"", "z"}},
        {" \" x \" ;z", ';', 0, true, true, true, {"x", "z"}},
        {"\"", ';', 0, false, true, true, {"\""}},
        {"a;\"b;c", ';', 0, false, true, false, {"a", "\"b;c"}},
        {"a\r\nb\r\n", '\r', '\n', false, false, false, {"a", "b", ""}},
        {"a\rb", '\r', '\n', false, false, false, {"a\rb"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> out{"stale"};
        SplitString(out, c.text, c.sep, c.sep2, c.trim, c.quotes, c.strip);
        EXPECT_EQ(c.parts, out);
    }
    std::vector<std::string> out{"stale"};
    SplitString(out, nullptr, ';');
    EXPECT_TRUE(out.empty());
}

TEST(SplitString, Positions)
{
    int off[4], len[4], count = -1;
    // There is room for two parts but the text has three: the call fails and count gives the two
    // that fitted.
    EXPECT_FALSE(SplitStringPos(off, len, count, 2, "a,b,c", ','));
    EXPECT_EQ(2, count);
    // Offsets count from the start of the whole text, after trimming. In " ab , c" the first part
    // starts at 1 with length 2, the comma is at 4, and the c behind the blank is at 6.
    EXPECT_TRUE(SplitStringPos(off, len, count, 4, " ab , c", ',', 0, true));
    ASSERT_EQ(2, count);
    EXPECT_EQ(1, off[0]);
    EXPECT_EQ(2, len[0]);
    EXPECT_EQ(6, off[1]);
    EXPECT_EQ(1, len[1]);
    EXPECT_FALSE(SplitStringPos(off, len, count, 4, nullptr, ','));
    EXPECT_EQ(0, count);
}

TEST(SplitString, RangesKeyValueVersion)
{
    // Empty and blank items are dropped, and blanks around the dash do not count. An item without
    // a dash gets an empty end.
    const auto ranges = SplitRangeList("0900 - 1130;1330-1500;;  ; 2100");
    ASSERT_EQ(3u, ranges.size());
    EXPECT_EQ(std::make_pair(std::string("0900"), std::string("1130")), ranges[0]);
    EXPECT_EQ(std::make_pair(std::string("1330"), std::string("1500")), ranges[1]);
    EXPECT_EQ(std::make_pair(std::string("2100"), std::string()), ranges[2]);

    std::string k, v;
    // Only the first separator splits, so the value may contain it again.
    SplitKeyValue(" name = a=b ", '=', k, v);
    EXPECT_EQ("name", k);
    EXPECT_EQ("a=b", v);
    SplitKeyValue(" alone ", '=', k, v);
    EXPECT_EQ("alone", k);
    EXPECT_EQ("", v);

    int a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(4, ParseVersion4("1,20,29,2", 0, &a, &b, &c, &d));
    EXPECT_EQ(1, a);
    EXPECT_EQ(20, b);
    EXPECT_EQ(29, c);
    EXPECT_EQ(2, d);
    a = b = c = d = -1;
    // The result is the number of fields found; outputs beyond them are not touched, so c keeps
    // its -1.
    EXPECT_EQ(2, ParseVersion4("2, 7", 0, &a, &b, &c, &d));
    EXPECT_EQ(2, a);
    EXPECT_EQ(7, b);
    EXPECT_EQ(-1, c);
    // A null output is allowed: its field is still counted, so the third number lands in c. A
    // length of 0, as in the calls above, means the whole text.
    EXPECT_EQ(3, ParseVersion4("3.1.4.1.5", 5, &a, nullptr, &c, &d)); // length cuts at "3.1.4"
    EXPECT_EQ(3, a);
    EXPECT_EQ(4, c);
    EXPECT_EQ(0, ParseVersion4(" , .", 0, &a, &b, &c, &d));
}

TEST(TextHelpers, TrimEscapeLower)
{
    std::string s = "  a b\t ";
    TrimString(s);
    EXPECT_EQ("a b\t", s);
    s = "   ";
    TrimString(s);
    EXPECT_EQ("", s);
    s = "R&D&";
    EscapeAmpersand(s);
    EXPECT_EQ("R&&D&&", s);
    s = "IF2403.CFFEX";
    StringToLower(s);
    EXPECT_EQ("if2403.cffex", s);

    char buf[4] = "xyz";
    // Trimming comes before cutting. Four bytes hold three characters and the zero, giving "abc";
    // cutting first would have left only "a".
    EXPECT_STREQ("abc", CopyTrimmed(buf, sizeof buf, "  abcdef "));
    EXPECT_STREQ("ab", CopyTrimmed(buf, 3, " ab "));
    int off = -1, len = -1;
    GetTrimmedRange(nullptr, off, len);
    EXPECT_EQ(0, off);
    EXPECT_EQ(0, len);
    EXPECT_EQ(-1, CompareText(nullptr, "a"));
    EXPECT_EQ(1, CompareText("b", "a"));
    EXPECT_EQ("-12", IntToString(-12));
}

TEST(GetTrimmedRange, Table)
{
    struct Case {
        const char* text;
        int offset, length;
    } cases[] = {
        {nullptr, 0, 0},
        {"", 0, 0},
        {"   ", 0, 0},  // nothing left: no offset past the start
        {" ", 0, 0},
        {"ab", 0, 2},
        {"  ab ", 2, 2},
        {" a b ", 1, 3},
        {"\ta\t", 0, 3},  // only the space is a blank
    };
    for (const Case& c : cases) {
        int off = -1, len = -1;
        GetTrimmedRange(c.text, off, len);
        EXPECT_EQ(c.offset, off) << (c.text ? c.text : "(null)");
        EXPECT_EQ(c.length, len) << (c.text ? c.text : "(null)");
    }
}

TEST(GetPinyinInitials, Table)
{
    // The first level of GB2312 is ordered by pinyin, so the two-byte code alone tells the
    // initial. ASCII characters and codes outside the ranges add nothing, so the result can be
    // shorter than the text has characters.
    struct Case {
        const char* gbk;
        const char* expected;
    } cases[] = {
        {"\xD6\xD0\xB9\xFA", "zg"},          // 中国
        {"IF2403", ""},
        {"\xB0\xA1", "a"},                    // first code of a
        {"\xB0\xC4\xB0\xC5", "ab"},           // last of a, first of b
        {"\xCB\xF0\xCB\xF1\xCB\xF9\xCB\xFA", "st"}, // 0xCBF1..0xCBF9 give nothing
        {"\xD1\x88\xD1\x89\xD1\xB8\xD1\xB9", "xy"}, // 0xD189..0xD1B8 give nothing
        {"\xD7\xF9\xD7\xFA", "z"},
        {"a\xB6\xB9" "1\xC6\xC9", "dp"},       // 豆粕 with letters between
        {"\xD6\xD0\xB9", "z"},                 // a dangling lead byte starts nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, GetPinyinInitials(c.gbk)) << c.expected;
    }
    std::string many;
    for (int i = 0; i < 300; ++i) many += "\xD6\xD0";
    // One letter for each of the 300 characters would be 300; the result stops at 255.
    EXPECT_EQ(255u, GetPinyinInitials(many.c_str()).size());
    EXPECT_EQ("", GetPinyinInitials(nullptr));
}

TEST_F(ShanghaiTime, DateTimeToTime64Table)
{
    // 2024-03-05 09:30:00 +08:00
    const int64_t t = 1709602200;
    // The time may come with or without colons, and a null time means midnight, 34200 seconds
    // before t. Bad input gives 0, which is also the valid result for 1970-01-01 08:00 in this
    // zone, eight hours ahead of UTC, so 0 alone does not prove a failure.
    struct Case {
        const char *date, *time;
        int64_t expected;
    } cases[] = {
        {"20240305", "09:30:00", t},
        {"20240305", "093000", t},
        {"20240305", nullptr, t - 9 * 3600 - 1800},
        {"20240229", "00:00:00", 1709136000},
        {"19700101", "08:00:00", 0},
        {"19691231", "08:00:00", -86400},          // before 1970: now accepted
        {"20310101", "00:00:00", 1924963200},      // after 2030: now accepted
        {"21000301", "12:00:00", 4107556800},
        {nullptr, nullptr, 0},
        {"20241305", "00:00:00", 0},
        {"20240300", "00:00:00", 0},
        {"20240305", "24:00:00", 0},
        {"20240305", "23:60:00", 0},
        {"20240305", "23:59:60", 0},
        {"2024", "00:00:00", 0},                   // incomplete date
        {"20240305", "09:3", 0},                   // incomplete time
        {"abcdefgh", "00:00:00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.date ? c.date : "null") << " " << (c.time ? c.time : "null"));
        EXPECT_EQ(c.expected, DateTimeToTime64(c.date, c.time));
    }
}

TEST_F(ShanghaiTime, DateTimeToTime64TodayFromClock)
{
    qm::ManualClock clock(0, 1709602200000LL + 1234); // 2024-03-05 09:30:01.234 local
    qm::ScopedClock use(clock);
    // An empty date takes the day from the clock but nothing of its time of day: midnight plus
    // 3600 seconds. A null date with an empty time gives midnight of that day, whereas two nulls
    // give 0 in the table above.
    EXPECT_EQ(1709602200 - 9 * 3600 - 1800 + 3600, DateTimeToTime64("", "01:00:00"));
    EXPECT_EQ(1709602200 - 9 * 3600 - 1800, DateTimeToTime64(nullptr, ""));
}

TEST(PathHelpers, FileAndDir)
{
    char buf[16];
    EXPECT_TRUE(GetFileNameOfPath("/a/b/c.txt", buf, sizeof buf));
    EXPECT_STREQ("c.txt", buf);
    EXPECT_TRUE(GetFileNameOfPath("C:\\a\\b.txt", buf, sizeof buf));
    EXPECT_STREQ("b.txt", buf);
    // The name has 16 characters and needs 17 bytes with its zero, one more than buf has.
    EXPECT_FALSE(GetFileNameOfPath("/a/0123456789abcdef", buf, sizeof buf));
    EXPECT_EQ("", GetFileNameOfPathStr(nullptr));
    EXPECT_EQ("x", GetFileNameOfPathStr("x"));

    EXPECT_TRUE(GetDirOfPath("C:\\a\\b.txt", buf, sizeof buf));
    EXPECT_STREQ("C:\\a\\", buf);
    EXPECT_TRUE(GetDirOfPath("/x/y/z", buf, sizeof buf));
    EXPECT_STREQ("/x/y/", buf);
    // A path without a folder succeeds with an empty text; false is kept for a null path or a
    // buffer that is too small.
    EXPECT_TRUE(GetDirOfPath("b.txt", buf, sizeof buf));
    EXPECT_STREQ("", buf);
    EXPECT_FALSE(GetDirOfPath("/0123456789abcdef/x", buf, sizeof buf));
    EXPECT_FALSE(GetDirOfPath(nullptr, buf, sizeof buf));
}

TEST(SockAddrRecords, SetMarksPending)
{
    static_assert(sizeof(SockAddr) == 8, "");
    // The address is held in network byte order, so on a little-endian machine loopback reads
    // 0x0100007F.
    SockAddr local(0x0100007F, 80), remote(0x0200000A, 1234);
    RcvDataCBParam r;
    const char data[] = "abc";
    r.set(data, 3, local, remote, 7);
    EXPECT_TRUE(r.bPending);
    // The record points at the caller's buffer instead of copying it, so the buffer must outlive
    // the record's use.
    EXPECT_EQ(data, r.pData);
    EXPECT_EQ(remote, r.RemoteAddr);
    DisconnCBParam d;
    d.set(local, remote, 9);
    EXPECT_TRUE(d.bPending);
    EXPECT_EQ(9, d.Socket);
    EXPECT_EQ(local, d.LocalAddr);
}

} // namespace

namespace {

// The port is 80 in every parsed result, and an IP of 0 says that the text gave no address.
TEST(SockAddrText, FormatAndParse)
{
    const SockAddr a = ParseHttpHostAddr("192.168.1.20");
    EXPECT_EQ("192.168.1.20:80", AddrToText(a));
    EXPECT_EQ("127.0.0.1:80", AddrToText(ParseHttpHostAddr("localhost")));
    EXPECT_EQ(0u, ParseHttpHostAddr("1.2.3.4:8080").IP); // the port is not split off
    EXPECT_EQ(0u, ParseHttpHostAddr("300.1.1.1").IP);
    EXPECT_EQ(0u, ParseHttpHostAddr(nullptr).IP);
    // The ending .invalid is reserved and never resolves; the port is filled in even so.
    EXPECT_EQ(80, ParseHttpHostAddr("no-such-host.invalid").Port);
    EXPECT_EQ("0.0.0.0:65535", AddrToText(SockAddr(0, 65535)));
}

} // namespace


namespace {

TEST(PathHelpers, ModuleDirAndFolders)
{
    qm::SetModuleFilePathOverride("/opt/qm/bin/Quillmarsh");
    EXPECT_EQ("/opt/qm/bin/", GetModuleDirStr());
    char small[12];
    GetModuleDir(small, sizeof small); // "/opt/qm/bin/" needs 13 bytes
    // A buffer that is too small gets an empty text, not a cut path, which could name a different
    // folder.
    EXPECT_STREQ("", small);
    char exact[13];
    GetModuleDir(exact, sizeof exact);
    EXPECT_STREQ("/opt/qm/bin/", exact);
    qm::SetModuleFilePathOverride("/Quillmarsh");
    EXPECT_EQ("/", GetModuleDirStr());
    // Null takes the override away again, so later tests see the real path.
    qm::SetModuleFilePathOverride(nullptr);

    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/qm_folder_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string base = tmpl;
    EXPECT_TRUE(CreateFolderPath((base + "/a/b/c").c_str()));
    struct stat st {};
    EXPECT_EQ(0, stat((base + "/a/b/c").c_str(), &st));
    std::string deep = base;
    // 21 levels below the two that base already has, so over the limit either way of counting.
    for (int i = 0; i < 21; ++i) deep += "/d";
    EXPECT_FALSE(CreateFolderPath(deep.c_str())); // more than 20 folders
    EXPECT_FALSE(CreateFolderPath(nullptr));
    std::string cleanup = "rm -rf " + base;
    EXPECT_EQ(0, std::system(cleanup.c_str()));
}

} // namespace
