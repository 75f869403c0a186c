#include "terminal/util/gui/GbkText.h"

#include <gtest/gtest.h>

namespace {

// "买入" and "沪深300" in GBK.
const char kBuyGbk[] = "\xC2\xF2\xC8\xEB";
const char kIndexGbk[] = "\xBB\xA6\xC9\xEE" "300";

TEST(GbkText, RoundTripsRecordTexts)
{
    struct Case { const char* gbk; const wchar_t* wide; } cases[] = {
        {kBuyGbk, L"\u4e70\u5165"},
        {kIndexGbk, L"\u6caa\u6df1300"},
        {"rb2505", L"rb2505"},
        {"", L""},
    };
    for (const Case& c : cases) {
        const wxString s = qm::GbkToWx(c.gbk);
        EXPECT_EQ(s, wxString(c.wide)) << c.gbk;
        EXPECT_EQ(qm::WxToGbk(s), std::string(c.gbk));
    }
}

TEST(GbkText, StopsAtLengthAndAtZeroInsideFixedFields)
{
    char field[9] = "IF2506";
    EXPECT_EQ(qm::GbkToWx(field, sizeof(field)), wxString("IF2506"));
    EXPECT_EQ(qm::GbkToWx(field, 2), wxString("IF"));
    EXPECT_EQ(qm::GbkToWx(nullptr), wxString());
}

TEST(GbkText, CharactersOutsideGbkBecomeQuestionMarks)
{
    EXPECT_EQ(qm::WxToGbk(wxString(L"a\U0001F600b")), "a?b");
}

} // namespace

namespace {

// Fields cut at their byte size may end in half a character, and a record may hold a stray
// byte: the readable part stays, each broken byte shows as '?'.
TEST(GbkText, BrokenBytesDoNotBlankTheWholeText)
{
    struct Case { std::string gbk; const wchar_t* wide; } cases[] = {
        {std::string("ab") + kBuyGbk + "\xC8", L"ab\u4e70\u5165?"},  // cut after a lead byte
        {std::string("\xFF") + kBuyGbk, L"?\u4e70\u5165"},           // not a GBK byte
        {std::string(kBuyGbk) + "\xC2\x0A" "x", L"\u4e70\u5165?\nx"}, // lead byte before a control
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::GbkToWx(c.gbk), wxString(c.wide)) << c.gbk;
}

} // namespace
