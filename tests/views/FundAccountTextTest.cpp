// Field texts, list cells, strip arrangement and refresh rules of the funds panel.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/views/FundAccountText.h"

using namespace FundAccount;

TEST(FundAccountText, AmountsPercentsAndUnsetValues)
{
    // FieldText draws on two account records: column 32 shows the Balance set in c, while the
    // other texts expected below come from a.
    PlatformStru_TradingAccountInfo a, c;
    a.Available = 1234567.891;
    a.RiskDegree = 12.3456;
    // DBL_MAX marks an amount or percentage with no value, and such a field is shown as "-" in
    // both looks instead of a huge number.
    a.CurrMargin = DBL_MAX;
    a.MarketValueRiskDegree = DBL_MAX;
    // A tiny negative must not come out as "-0.00": -0.001 rounds to zero and loses its sign.
    a.Commission = -0.001;
    c.Balance = 2000000.5;
    std::strcpy(a.reserved472[4], "text five");
    struct Case {
        int column;
        bool listLook;
        // The list look keeps two decimals and the strip look rounds to whole units, so
        // 1234567.891 gives "1,234,567.89" and "1,234,568". Percentages read the same in both.
        const char* text;
    } cases[] = {
        {13, true, "1,234,567.89"}, {13, false, "1,234,568"}, {15, true, "12.35%"},  {15, false, "12.35%"},
        {4, true, "-"},             {4, false, "-"},         {30, true, "-"},       {5, true, "0.00"},
        {24, true, "text five"},    {32, true, "2,000,000.50"},
    };
    for (const Case& k : cases) {
        std::string out;
        ASSERT_TRUE(FieldText(a, c, k.column, k.listLook, out)) << k.column;
        EXPECT_EQ(out, k.text) << "column " << k.column << (k.listLook ? " list" : " strip");
    }
    for (int none : {23, 25, 34, 99, -1}) {
        std::string out = "kept";
        EXPECT_FALSE(FieldText(a, c, none, true, out)) << none;
    }
}

TEST(FundAccountText, SevenFieldsInFourRows)
{
    // Two fields share a row, so seven need four rows, the last one half empty.
    const int rows = ListRows(7);
    ASSERT_EQ(rows, 4);
    // Each triple is row, label column, value column. Fields run down the left pair first: field 4
    // of 4 rows wraps to row 0 and moves to columns 2 and 3.
    const int expected[7][3] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {0, 2, 3}, {1, 2, 3}, {2, 2, 3}};
    for (int n = 0; n < 7; ++n) {
        int row, lc, vc;
        ListCell(n, rows, row, lc, vc);
        EXPECT_EQ(row, expected[n][0]) << n;
        EXPECT_EQ(lc, expected[n][1]) << n;
        EXPECT_EQ(vc, expected[n][2]) << n;
    }
}

TEST(FundAccountText, StripScrollsWithinBounds)
{
    // Room for four cells of 100 beside a 24-pixel arrow and the 66-pixel query button.
    const int W = 4 * 100 + 24 + 66 + 30;
    int first = 0;
    // W is 520; taking off the arrow and the query button leaves 430, which holds four cells of
    // 100.
    StripPlan p = PlanStrip(W, 66, 24, 100, 10, first);
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.shown, 4);
    EXPECT_TRUE(p.scrollButtons);
    EXPECT_EQ(p.scrollX, W - 24 - 66);
    EXPECT_EQ(p.queryX, W - 66);
    // ">" moves one field a click until fields 6 to 9 are shown; further clicks change nothing.
    for (int click = 1; click <= 9; ++click) {
        if (first < 10 - 1) ++first;
        p = PlanStrip(W, 66, 24, 100, 10, first);
        // The corrected start has to be fed back. Otherwise first would run on to 9 while the
        // strip stays at 6, and the first "<" clicks would seem to do nothing.
        first = p.first;
        EXPECT_EQ(p.first, std::min(click, 6)) << click;
        EXPECT_EQ(p.shown, 4);
    }
    // "<" moves back one at a time.
    for (int click = 1; click <= 7; ++click) {
        if (first > 0) --first;
        p = PlanStrip(W, 66, 24, 100, 10, first);
        first = p.first;
        EXPECT_EQ(p.first, std::max(6 - click, 0)) << click;
    }
}

TEST(FundAccountText, StripWideEnoughHidesScrollButtons)
{
    // Ten cells fit into 1200 - 66 = 1134, so the requested start of 3 falls back to 0.
    const StripPlan p = PlanStrip(1200, 66, 24, 100, 10, 3);
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.shown, 10);
    EXPECT_FALSE(p.scrollButtons);
    // The button is centred in the cell-wide slot after the last field: 1000 + 17 = 1017.
    EXPECT_EQ(p.queryX, 10 * 100 + (100 - 66) / 2);
    // Exactly room for all once the arrow is not needed.
    const StripPlan q = PlanStrip(5 * 100 + 66, 66, 24, 100, 5, 0);
    // Reserving the arrow's 24 pixels would leave 476, enough for four cells only.
    EXPECT_EQ(q.shown, 5);
    EXPECT_FALSE(q.scrollButtons);
    // Centring would put the button at 517 and its right edge at 583, beyond the 566 available, so
    // it sits against the right edge.
    EXPECT_EQ(q.queryX, 5 * 100 + 66 - 66);
    // Narrow cells are widened to 40.
    EXPECT_EQ(PlanStrip(1200, 66, 24, 10, 3, 0).cellWidth, 40);
}

TEST(FundAccountText, NoticesCallForRedraws)
{
    BusinessQuotPackage<PlatformStru_DepthMarketData> quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    quote.Head.BID = BID_RtnDepthMarketData;
    quote.Head.Size = sizeof quote;
    EXPECT_EQ(NoticeFor(BID_RtnDepthMarketData, reinterpret_cast<char*>(&quote)), 0);
    quote.HasOpenDetail = 1;
    EXPECT_EQ(NoticeFor(BID_RtnDepthMarketData, reinterpret_cast<char*>(&quote)), kCmdRefresh);
    // HasOpenDetail is still 1 here, so it is the short size alone that turns the notice down.
    quote.Head.Size = 100;
    EXPECT_EQ(NoticeFor(BID_RtnDepthMarketData, reinterpret_cast<char*>(&quote)), 0);
    // No body follows this head, so both ids below must be answered without reading past it.
    BusinessHead head{BID_RtnTrade, 0, 416};
    EXPECT_EQ(NoticeFor(BID_RtnTrade, reinterpret_cast<char*>(&head)), kCmdRefresh);
    head.BID = BID_RspQryTradingAccount;
    EXPECT_EQ(NoticeFor(BID_RspQryTradingAccount, reinterpret_cast<char*>(&head)), kCmdQueryAnswered);
}
