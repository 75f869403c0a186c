// Rate texts, cells and exchange buttons of the instrument list.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "terminal/util/gui/GbkText.h"
#include "terminal/views/InstrumentListText.h"

using namespace InstrumentList;

TEST(InstrumentListText, RatePercentsAndEmptyRates)
{
    PlatformStru_InstrumentCommissionRate c;
    // Ratios by money are fractions shown as percentages, so 0.0002 becomes "0.02%". A ratio of
    // zero gives an empty cell, not "0%".
    c.CloseTodayRatioByMoney = 0.0002;
    c.CloseRatioByMoney = 0;
    c.OpenRatioByVolume = 3.5;
    EXPECT_EQ(CellText(15, nullptr, &c, nullptr, ""), "0.02%");
    EXPECT_EQ(CellText(14, nullptr, &c, nullptr, ""), "");
    EXPECT_EQ(CellText(13, nullptr, &c, nullptr, ""), "");  // unset
    // Rates by volume are plain amounts: 3.5 stays "3.5" with no percent sign, and larger ones get
    // thousands separators, as 12,345.5 below.
    EXPECT_EQ(CellText(10, nullptr, &c, nullptr, ""), "3.5");
    EXPECT_EQ(CellText(10, nullptr, nullptr, nullptr, ""), "");  // missing record
    PlatformStru_InstrumentMarginRate m;
    m.LongMarginRatioByMoney = 0.12;
    m.LongMarginRatioByVolume = 12345.5;
    m.FixedMargin = 100;
    m.MiniMargin = 0;
    EXPECT_EQ(CellText(8, nullptr, nullptr, &m, ""), "12%");
    EXPECT_EQ(CellText(16, nullptr, nullptr, &m, ""), "12,345.5");
    // Column 24 shows a zero MiniMargin as "0" as long as FixedMargin is non-zero. Once
    // FixedMargin is 0 the cell is empty.
    EXPECT_EQ(CellText(24, nullptr, nullptr, &m, ""), "0");
    m.FixedMargin = 0;
    EXPECT_EQ(CellText(24, nullptr, nullptr, &m, ""), "");
}

TEST(InstrumentListText, InstrumentCells)
{
    PlatformStru_InstrumentInfo i;
    std::strcpy(i.InstrumentID, "SR601");
    std::strcpy(i.ProductID, "SR");
    i.VolumeMultiple = 10;
    i.PriceTick = 1;
    const int32_t platformInt = 7;
    // Column 19 is read from the four bytes at offset 12 of the reserved block. They are copied
    // bytewise because the block has no int member there.
    std::memcpy(i.reserved424 + 12, &platformInt, sizeof platformInt);
    EXPECT_EQ(CellText(0, &i, nullptr, nullptr, "x"), "SR");
    EXPECT_EQ(CellText(1, &i, nullptr, nullptr, "x"), "SR601");
    // Column 3 repeats the text passed as last argument instead of a field of the record.
    EXPECT_EQ(CellText(3, &i, nullptr, nullptr, "x"), "x");
    EXPECT_EQ(CellText(4, &i, nullptr, nullptr, "x"), "10");
    EXPECT_EQ(CellText(5, &i, nullptr, nullptr, "x"), "1");
    EXPECT_EQ(CellText(19, &i, nullptr, nullptr, "x"), "7");
    EXPECT_EQ(CellText(1, nullptr, nullptr, nullptr, "x"), "");
    // A column number the list does not know gives an empty text, as a missing record does.
    EXPECT_EQ(CellText(40, &i, nullptr, nullptr, "x"), "");
}

TEST(InstrumentListText, ExchangeButtonsAndCombinationMarkets)
{
    const auto plan = PlanButtons({"SHFE", "CZCE", "DCE"}, {"a", "b", "c"}, true);
    // Three exchange buttons come first, then one combination button each for CZCE and DCE. The
    // true flag adds nothing here because CFFEX is not among the exchanges.
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[3].exchangeId, "CZCE");
    EXPECT_TRUE(plan[3].combination);
    EXPECT_EQ(qm::GbkToWx(plan[3].label), wxString::FromUTF8("郑商组合"));
    EXPECT_EQ(plan[4].exchangeId, "DCE");
    EXPECT_EQ(qm::GbkToWx(plan[4].label), wxString::FromUTF8("大商组合"));
    EXPECT_EQ(PlanButtons({"CFFEX"}, {"d"}, false).size(), 1u);
    // For CFFEX the flag decides whether a second button follows the exchange's own.
    EXPECT_EQ(PlanButtons({"CFFEX"}, {"d"}, true).size(), 2u);
    struct Case {
        const char* exchange;
        bool comb;
        char cls;
        bool listed;
    } cases[] = {{"CZCE", true, '3', true},  {"CZCE", true, '1', false}, {"CZCE", false, '3', false},
                 {"CZCE", false, '2', true}, {"DCE", false, '1', true},  {"SHFE", false, '3', true}};
    for (const Case& c : cases) EXPECT_EQ(ListedUnder(c.exchange, c.comb, c.cls), c.listed) << c.exchange << c.cls;
}
