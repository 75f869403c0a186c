/*
 * Checks conversion between GBK bytes and wxString in both directions, including fixed-size fields
 * and characters GBK lacks.
 */
#include "terminal/util/gui/GbkText.h"

#include <gtest/gtest.h>

namespace {

// "买入" and "沪深300" in GBK.
const char kBuyGbk[] = "\xC2\xF2\xC8\xEB";
// The literal is split because the hex escape would otherwise take in the digits 300.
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
    // Three zero bytes follow the six characters, so passing all nine must still give "IF2506".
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
