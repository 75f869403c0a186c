/*
 * Checks how stored position details take in quotes, margin rates and the day's trades, and what
 * the queries over them return. A test fills a source with instruments, rates, quotes or trades,
 * loads details (and combination details where needed), calls the store, then reads single details
 * back by instrument, open date, trade id and direction. Expected money figures are lots x
 * multiplier x price, and the multiplier is 10 throughout. DBL_MAX stands for a figure that is not
 * known yet and has to stay distinct from 0.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "terminal/util/Tools.h"
#include "tests/datamgr/PositionDetailsFixture.h"

namespace {
}  // namespace

// Both details hold 2 lots bought at 3500, and the last price is 3520. By trade each earns 2 x 10
// x (3520 - 3500) = 400. By date the older one counts from its settlement price 3510, which gives
// 2 x 10 x 10 = 200, while the lot opened today still counts from its open price.
TEST(PositionDetailsQuote, ProfitAndMarginFollowTheQuote) {
    DetailStores s;
    PlatformStru_InstrumentInfo rb = s.src.AddInstrument("rb", "SHFE", '1', 10);
    s.src.SetRate("rb", 0.1);
    s.LoadDetails({MakeDetail("rb", "SHFE", kToday, "1", '0', 2, 3500),
                   MakeDetail("rb", "SHFE", kYesterday, "2", '0', 2, 3500, 3510)});
    PlatformStru_DepthMarketData q = s.src.SetQuote("rb", 3510, 3520, 7);
    bool changed = false;
    s.details.UpdateByQuot(q, rb, s.params, &changed);
    EXPECT_TRUE(changed);
    PlatformStru_PositionDetail today = s.Detail("rb", kToday, "1", '0');
    PlatformStru_PositionDetail older = s.Detail("rb", kYesterday, "2", '0');
    EXPECT_DOUBLE_EQ(400, today.PositionProfitByDate);
    EXPECT_DOUBLE_EQ(400, today.PositionProfitByTrade);
    EXPECT_DOUBLE_EQ(200, older.PositionProfitByDate);
    EXPECT_DOUBLE_EQ(400, older.PositionProfitByTrade);
    // Futures margin uses the same base prices as the profit by date: 3500 for today's lot (7000)
    // and 3510 for the older one (7020). The last price 3520 does not enter it.
    EXPECT_DOUBLE_EQ(2 * 10 * 3500 * 0.1, today.Margin);
    EXPECT_DOUBLE_EQ(2 * 10 * 3510 * 0.1, older.Margin);

    // The same quote again: nothing changes, no new sequence.
    std::vector<PlatformStru_PositionDetail> list;
    std::set<int> ids;
    // The sequence number goes in and comes out. Starting from 0 fetches both details and stores
    // the current number; handing that number back makes the query answer 1 with empty outputs as
    // long as nothing has changed.
    int seq = 0;
    EXPECT_EQ(0, s.details.GetPositionDetailsOfInstrument("rb", ids, list, seq));
    EXPECT_EQ(2u, list.size());
    // Reset by hand, so that the true left by the first update cannot be mistaken for a change
    // made by the second.
    changed = false;
    s.details.UpdateByQuot(q, rb, s.params, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(1, s.details.GetPositionDetailsOfInstrument("rb", ids, list, seq));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(ids.empty());
}

// A sold option needs, per lot, the fixed margin plus the option's value. At the last price 120
// that is 2000 + 120 x 10 = 3200, so 9600 for 3 lots. The minimum margin of 2500 lies below this
// and does not show in the result.
TEST(PositionDetailsQuote, ShortOptionFollowsTheLatestPrice) {
    DetailStores s;
    s.params.OptionRoyaltyPriceType = '5';
    PlatformStru_InstrumentInfo opt = s.src.AddInstrument("m2405-C-3000", "DCE", '2', 10);
    PlatformStru_InstrumentMarginRate& r = s.src.SetRate("m2405-C-3000", 0);
    r.FixedMargin = r.ExchFixedMargin = 2000;
    r.MiniMargin = r.ExchMiniMargin = 2500;
    s.LoadDetails({MakeDetail("m2405-C-3000", "DCE", kToday, "1", '1', 3, 110),
                   MakeDetail("m2405-C-3000", "DCE", kToday, "2", '0', 3, 110)});
    PlatformStru_DepthMarketData q = s.src.SetQuote("m2405-C-3000", 100, 120, 4);
    s.details.UpdateByQuot(q, opt, s.params);
    PlatformStru_PositionDetail sold = s.Detail("m2405-C-3000", kToday, "1", '1');
    EXPECT_DOUBLE_EQ(9600, sold.Margin);
    // MarginEx is valued at the quote's 100 instead of its last price: (2000 + 100 x 10) x 3 =
    // 9000.
    EXPECT_DOUBLE_EQ(9000, sold.MarginEx);
    // The price rose from 110 to 120, yet an option detail reports no position profit. The bought
    // side below needs no margin either, and that is a real 0, not an unknown value.
    EXPECT_EQ(0, sold.PositionProfitByTrade);
    PlatformStru_PositionDetail bought = s.Detail("m2405-C-3000", kToday, "2", '0');
    EXPECT_EQ(0, bought.Margin);
    EXPECT_EQ(0, bought.ExchMargin);

    // A sold option's margin is worked out again when the last price moves, here to 9900, unlike
    // the futures margin in the next test, which stays fixed once computed.
    q.LastPrice = 130;
    s.details.UpdateByQuot(q, opt, s.params);
    EXPECT_DOUBLE_EQ((2000 + 1300) * 3, s.Detail("m2405-C-3000", kToday, "1", '1').Margin);
}

TEST(PositionDetailsQuote, MarginRateArrivingLater) {
    DetailStores s;
    PlatformStru_InstrumentInfo rb = s.src.AddInstrument("rb", "SHFE", '1', 10);
    PlatformStru_PositionDetail d = MakeDetail("rb", "SHFE", kYesterday, "2", '1', 2, 3500, 3510);
    // Marks the margin as not computed. Without a rate the quote below cannot fill it in, so it
    // has to stay invalid and must not turn into 0.
    d.Margin = DBL_MAX;
    s.LoadDetails({d});
    PlatformStru_DepthMarketData q = s.src.SetQuote("rb", 3510, 3520, 7);
    s.details.UpdateByQuot(q, rb, s.params);
    EXPECT_TRUE(IsInvalidDouble(s.Detail("rb", kYesterday, "2", '1').Margin));
    // The rate fills the gap from the settlement price, 2 x 10 x 3510 x 0.1 = 7020, and this is
    // the figure that must survive the doubled rate and the price of 3600 further down.
    s.details.UpdateByMarginRate(s.src.SetRate("rb", 0.1), rb, s.params);
    EXPECT_DOUBLE_EQ(2 * 10 * 3510 * 0.1, s.Detail("rb", kYesterday, "2", '1').Margin);
    // Later rates and quotes leave a computed margin alone.
    s.details.UpdateByMarginRate(s.src.SetRate("rb", 0.2), rb, s.params);
    q.LastPrice = 3600;
    s.details.UpdateByQuot(q, rb, s.params);
    EXPECT_DOUBLE_EQ(2 * 10 * 3510 * 0.1, s.Detail("rb", kYesterday, "2", '1').Margin);
}

TEST(PositionDetailsQuery, OpenTimeAndStamp) {
    DetailStores s;
    s.src.tradingDay = "20310105";
    s.src.AddInstrument("rb", "SHFE", '1', 10);
    // The loaded detail has no time of its own. It gets 09:31:02 from this trade, matched by trade
    // id 7; detail 8 has no trade to match and falls back to 00:00:00.
    s.src.AddTrade(MakeTrade("rb", "SHFE", "7", '0', '0', 3500, 1, "20310105", "09:31:02", "20310105"));
    s.LoadDetails({MakeDetail("rb", "SHFE", "20310105", "7", '0', 1, 3500),
                   MakeDetail("rb", "SHFE", "20301230", "8", '0', 1, 3500)});
    PlatformStru_PositionDetail today = s.Detail("rb", "20310105", "7", '0');
    EXPECT_STREQ("09:31:02", today.OpenTime);
    // IsToday compares the detail's open date with the source's trading day, which this test moves
    // to 20310105.
    EXPECT_EQ(1, today.IsToday);
    // A date after 2030 keeps its stamp.
    EXPECT_EQ(static_cast<uint32_t>(DateTimeToTime64("20310105", "09:31:02")),
              static_cast<uint32_t>(today.OpenTimeStamp));
    EXPECT_NE(0, today.OpenTimeStamp);
    PlatformStru_PositionDetail older = s.Detail("rb", "20301230", "8", '0');
    EXPECT_STREQ("00:00:00", older.OpenTime);
    EXPECT_EQ(0, older.IsToday);
    EXPECT_EQ(2, s.details.GetRecordCount());
}

TEST(PositionDetailsQuery, CombinationIdsOfALeg) {
    DetailStores s;
    s.src.AddInstrument("SR405", "CZCE", '1', 10);
    // One detail of 2 lots is shared by two combinations of 1 lot each, so its CombInstrumentID
    // has to name both. The joined text would be 15 + 3 + 15 = 33 characters.
    s.LoadDetails({MakeDetail("SR405", "CZCE", kYesterday, "11", '0', 2, 6000, 6000, '4')});
    s.LoadCombs({MakeCombDetail("SR405", kYesterday, "11", "C1", "SPD SR405&SR409", '0', 0, 1),
                 MakeCombDetail("SR405", kYesterday, "11", "C2", "SPD SR405&SR501", '0', 0, 1)});
    // "SPD SR405&SR409 | SPD SR405&SR501" cut to 30 characters.
    EXPECT_STREQ("SPD SR405&SR409 | SPD SR405&SR", s.Detail("SR405", kYesterday, "11", '0', '4').CombInstrumentID);
}

TEST(PositionDetailsQuery, MarginSumsSkipCombinationLegsAndClosedDetails) {
    DetailStores s;
    s.src.AddInstrument("rb", "SHFE", '1', 10);
    PlatformStru_PositionDetail a = MakeDetail("rb", "SHFE", kYesterday, "1", '0', 1, 3500);
    PlatformStru_PositionDetail b = MakeDetail("rb", "SHFE", kYesterday, "2", '0', 1, 3500);
    PlatformStru_PositionDetail leg = MakeDetail("rb", "SHFE", kYesterday, "3", '0', 1, 3500, DBL_MAX, '4');
    PlatformStru_PositionDetail closed = MakeDetail("rb", "SHFE", kYesterday, "4", '0', 0, 3500);
    a.Margin = a.MarginEx = a.ExchMargin = 100;
    b.Margin = b.MarginEx = 200;
    // One unknown part makes the whole sum unknown: the exchange margin comes out invalid, not as
    // the 100 that is known from the first detail.
    b.ExchMargin = DBL_MAX;
    // The leg (trade type '4') and the closed detail carry large margins, so counting either by
    // mistake would move the sum of 300 visibly.
    leg.Margin = leg.MarginEx = leg.ExchMargin = 1000;
    closed.Margin = closed.MarginEx = closed.ExchMargin = 5000;
    s.LoadDetails({a, b, leg, closed});
    double margin, marginEx, exch;
    s.details.GetPositionMargins("rb", "acc", '0', '1', margin, marginEx, exch);
    EXPECT_DOUBLE_EQ(300, margin);
    EXPECT_DOUBLE_EQ(300, marginEx);
    EXPECT_TRUE(IsInvalidDouble(exch));
    EXPECT_TRUE(s.details.HasOpenPositionDetail("rb"));
    std::vector<PlatformStru_PositionDetail> list;
    int seq = 0;
    // The 3 matches the details that still have lots. The leg is among them, although the margin
    // sums above leave it out.
    EXPECT_EQ(3, s.details.GetPositionDetails(list, seq));
    EXPECT_NE(0, seq);
}

// The open-lot question and the side's margin sums read the stored details in place: closed lots
// do not answer yes, other instruments and accounts (blanks around the account text included)
// are apart.
TEST(PositionDetailsQuery, OpenLotsAndSideMarginsOfOneInstrument) {
    DetailStores s;
    s.src.AddInstrument("rb", "SHFE", '1', 10);
    s.src.AddInstrument("m", "DCE", '1', 10);
    PlatformStru_PositionDetail closed = MakeDetail("rb", "SHFE", kYesterday, "1", '0', 0, 3500);
    PlatformStru_PositionDetail open = MakeDetail("m", "DCE", kYesterday, "2", '0', 2, 2900);
    PlatformStru_PositionDetail padded = MakeDetail("m", "DCE", kYesterday, "3", '0', 1, 2900);
    PlatformStru_PositionDetail other = MakeDetail("m", "DCE", kYesterday, "4", '0', 1, 2900);
    open.Margin = open.MarginEx = open.ExchMargin = 100;
    // Blanks around the account are ignored, so this detail counts for "acc" and the sum is 100 +
    // 20 = 120. The 5000 of "acc2" must stay out.
    PdText(padded.Account, " acc ");
    padded.Margin = padded.MarginEx = padded.ExchMargin = 20;
    PdText(other.Account, "acc2");
    other.Margin = other.MarginEx = other.ExchMargin = 5000;
    s.LoadDetails({closed, open, padded, other});
    struct Case {
        const char* instrument;
        // "rb" has a detail but no lots left, and "zz" was not loaded at all; both answer no.
        bool open;
    } cases[] = {{"rb", false}, {"m", true}, {"zz", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(c.open, s.details.HasOpenPositionDetail(c.instrument)) << c.instrument;
    double margin, marginEx, exch;
    s.details.GetPositionMargins("m", "acc", '0', '1', margin, marginEx, exch);
    EXPECT_DOUBLE_EQ(120, margin);
    EXPECT_DOUBLE_EQ(120, marginEx);
    EXPECT_DOUBLE_EQ(120, exch);
}

// The replay rebuilds the start of the day and gives every trade of the day its close information
// again; the stored details stay as they are.
TEST(PositionDetailsReplay, RewritesTheTradesCloseInformation) {
    DetailStores s;
    PlatformStru_InstrumentInfo rb = s.src.AddInstrument("rb", "SHFE", '1', 10);
    // Yesterday's 5 lots at settlement 3510, of which 2 were closed today before the query.
    PlatformStru_PositionDetail y = MakeDetail("rb", "SHFE", kYesterday, "1", '1', 3, 3500, 3510);
    // The replay starts from the lots held before today's trades, so the closed ones are added
    // back: 3 + 2 = 5. The amount fits 2 lots closed at 3520: 2 x 3520 x 10 = 70400.
    y.CloseVolume = 2;
    y.CloseAmount = 70400;
    s.LoadDetails({y, MakeDetail("rb", "SHFE", kToday, "20", '1', 1, 3530)});
    PlatformStru_TradeInfo open = MakeTrade("rb", "SHFE", "20", '1', '0', 3530, 1);
    PlatformStru_TradeInfo close = MakeTrade("rb", "SHFE", "21", '0', '1', 3520, 3);
    s.src.AddTrade(open);
    s.src.AddTrade(close);
    s.details.ReCalcuByTrades();
    // The opening trade gets close information too, with zeros, and the entries come in the order
    // of the trades.
    ASSERT_EQ(2u, s.src.closeInfos.size());
    EXPECT_EQ(0, s.src.closeInfos[0].closeToday);
    EXPECT_DOUBLE_EQ(0, s.src.closeInfos[0].byDate);
    // The close of 3 takes all 3 from yesterday's 5 (oldest first): by date 3 x (3510 - 3520) x 10.
    EXPECT_EQ(0, s.src.closeInfos[1].closeToday);
    EXPECT_DOUBLE_EQ(-300, s.src.closeInfos[1].byDate);
    // By trade the base is the open price 3500 instead of the settlement: 3 x (3500 - 3520) x 10 =
    // -600.
    EXPECT_DOUBLE_EQ(-600, s.src.closeInfos[1].byTrade);
    PlatformStru_PositionDetail stored = s.Detail("rb", kYesterday, "1", '1');
    EXPECT_EQ(3, stored.Volume);
    EXPECT_EQ(2, stored.CloseVolume);
    (void)rb;
}

TEST(PositionDetailsReplay, CZCEReplayTakesOrdinaryDetailsFirst) {
    DetailStores s;
    s.src.AddInstrument("SR405", "CZCE", '1', 10);
    s.src.AddInstrument("SR409", "CZCE", '1', 10);
    s.LoadDetails({MakeDetail("SR405", "CZCE", kYesterday, "11", '0', 1, 6000, 6000, '4'),
                   MakeDetail("SR409", "CZCE", kYesterday, "12", '1', 1, 6100, 6100, '4'),
                   MakeDetail("SR405", "CZCE", kYesterday, "13", '0', 1, 6000, 6050, '0')});
    s.LoadCombs({MakeCombDetail("SR405", kYesterday, "11", "C1", "SPD SR405&SR409", '0', 0, 1),
                 MakeCombDetail("SR409", kYesterday, "12", "C1", "SPD SR405&SR409", '1', 1, 1)});
    // Selling 2 lots uses up both SR405 details, the ordinary one and the leg of C1.
    s.src.AddTrade(MakeTrade("SR405", "CZCE", "30", '1', '1', 6060, 2));
    s.details.ReCalcuByTrades();
    ASSERT_EQ(1u, s.src.closeInfos.size());
    // The ordinary detail first (settled 6050), then the combination-derived one (settled 6000).
    EXPECT_DOUBLE_EQ(10 * 10 + 60 * 10, s.src.closeInfos[0].byDate);
    // The stores themselves are untouched by the replay.
    EXPECT_EQ(1, s.Detail("SR409", kYesterday, "12", '1', '4').Volume);
    // A volume of -1 means there is no such detail: breaking up C1 during the replay must not
    // leave an ordinary SR409 detail in the store.
    EXPECT_EQ(-1, s.Detail("SR409", kYesterday, "12", '1', '0').Volume);
}
