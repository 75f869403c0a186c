// Cell texts of the trade and trade summary lists.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "terminal/util/gui/GbkText.h"
#include "terminal/views/TradeRecordText.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace {

std::string Cell(const PlatformStru_TradeInfo& t, int column)
{
    wxExtListItem item;
    if (!TradeInfoItemText(&t, nullptr, 0, column, 0, 0, true, &item)) return "<none>";
    return qm::WxToGbk(item.GetText());
}

// A trade done on its own trading day with an unset commission. The blanks around the id are there
// for the trimming check; tests change single fields from this base.
PlatformStru_TradeInfo Trade()
{
    PlatformStru_TradeInfo t;
    std::strcpy(t.InstrumentID, "cu2601");
    std::strcpy(t.TradingDay, "20261214");
    std::strcpy(t.TradeDate, "20261214");
    std::strcpy(t.TradeTime, "09:31:02");
    std::strcpy(t.TradeID, "   1234 ");
    t.Price = 70120;
    t.PriceTick = 10;
    t.Volume = 3;
    t.TradeCommission = DBL_MAX;
    return t;
}

} // namespace

TEST(TradeRecordText, TimeShowsDateOnlyOffTheTradingDay)
{
    PlatformStru_TradeInfo t = Trade();
    EXPECT_EQ(Cell(t, 6), "09:31:02");
    std::strcpy(t.TradeDate, "20261211");  // a night trade booked on the previous calendar day
    EXPECT_EQ(Cell(t, 6), "20261211 09:31:02");
}

TEST(TradeRecordText, UnsetValuesAndTrimmedIds)
{
    PlatformStru_TradeInfo t = Trade();
    EXPECT_EQ(Cell(t, 5), "-");
    t.TradeCommission = 1234.5;
    EXPECT_EQ(Cell(t, 5), "1,234.50");
    EXPECT_EQ(Cell(t, 3), "70120");
    // This value and the volume below are the same unset mark: 0xFEEEFEEE read as a signed 32-bit
    // integer is 4277075694 - 4294967296 = -17891602. Either one shows as a dash.
    t.Price = -17891602.0;
    EXPECT_EQ(Cell(t, 3), "-");
    t.Volume = (int32_t)0xFEEEFEEE;
    EXPECT_EQ(Cell(t, 4), "-");
    EXPECT_EQ(Cell(t, 9), "1234");
    // The trade list has no text for column 12, though in the summary list 12 is the price.
    EXPECT_EQ(Cell(t, 12), "<none>");
}

TEST(TradeRecordText, UnchangedFieldsAreNotRewritten)
{
    PlatformStru_TradeInfo a = Trade(), b = Trade();
    wxExtListItem item;
    // Equal records and a row that is not new: the cell needs no writing. One second's difference
    // below is enough to ask for it.
    EXPECT_FALSE(TradeInfoItemText(&b, &a, 0, 6, 0, 0, false, &item));
    std::strcpy(b.TradeTime, "09:31:03");
    EXPECT_TRUE(TradeInfoItemText(&b, &a, 0, 6, 0, 0, false, &item));
}

TEST(TradeRecordText, SummaryPriceFallsBackToTickOfOneCent)
{
    // No service registry: the instrument is unknown and 0.01 is the tick.
    PlatformStru_TradeTotalInfo s;
    std::strcpy(s.InstrumentID, "zz9999");
    s.Price = 3456.789;
    wxExtListItem item;
    ASSERT_TRUE(TradeTotalInfoItemText(&s, nullptr, 0, 12, 0, 0, true, &item));
    EXPECT_EQ(qm::WxToGbk(item.GetText()), "3456.79");
    EXPECT_DOUBLE_EQ(TradeTotalPriceTick("zz9999"), 0.01);
    s.Price = -17891602.0;
    ASSERT_TRUE(TradeTotalInfoItemText(&s, nullptr, 0, 12, 0, 0, true, &item));
    EXPECT_EQ(qm::WxToGbk(item.GetText()), "-");
}
