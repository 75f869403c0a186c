/*
 * Checks how a trade changes the position details and the combination details tied to them. An
 * opening trade adds a detail; a closing trade is matched against details of the opposite
 * direction, writes its profit and today's closed volume back into the trade, and records what it
 * touched in change maps. When a close takes a combination's leg, the unit is broken up: its
 * combination details shrink and the other leg's lots become an ordinary detail. The later tests
 * cover how combination details are built from trades, numbered and given margins. Trade type '4'
 * marks combination legs and '0' ordinary lots.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "terminal/util/Tools.h"
#include "tests/datamgr/PositionDetailsFixture.h"

namespace {


}  // namespace

// Which details a buy close takes, by offset flag, over sell details of three days.
TEST(PositionDetailsMatch, OldestFirstWithTodayAndYesterdayRules) {
    struct Case {
        const char* name;
        char offset;
        int volume;
        int older, newer, today;  // volumes left
        int closeToday;
    } cases[] = {
        // 2 lots two days ago, 5 yesterday: a close of 3 empties the older, takes 1 of the newer.
        {"close 3", '1', 3, 0, 4, 1, 0},
        {"close today skips the older details", '3', 1, 2, 5, 0, 1},
        {"close yesterday skips today's detail", '4', 8, 0, 0, 1, 0},
        {"close of more than there is", '1', 20, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetailStores s;
        s.src.AddInstrument("rb", "SHFE", '1', 10);
        s.LoadDetails({MakeDetail("rb", "SHFE", kTwoDaysAgo, "11", '1', 2, 3500, 3510),
                       MakeDetail("rb", "SHFE", kYesterday, "12", '1', 5, 3500, 3510),
                       MakeDetail("rb", "SHFE", kToday, "13", '1', 1, 3505)});
        PlatformStru_TradeInfo t = MakeTrade("rb", "SHFE", "90", '0', c.offset, 3520, c.volume);
        PositionDetailChangeMap changes;
        s.ApplyTrade(t, &changes);
        EXPECT_EQ(c.older, s.Detail("rb", kTwoDaysAgo, "11", '1').Volume);
        EXPECT_EQ(c.newer, s.Detail("rb", kYesterday, "12", '1').Volume);
        EXPECT_EQ(c.today, s.Detail("rb", kToday, "13", '1').Volume);
        // Counts just the lots taken from today's detail, not the volume of the trade: 1 for the
        // close of 20, 0 for the close of 3.
        EXPECT_EQ(c.closeToday, t.CloseTodayVolume);
    }
}

// Lots opened by trades are dated by their trade date: a night-session lot is older than the
// next morning's lots of the same trading day, whatever their trade ids.
TEST(PositionDetailsMatch, NightSessionLotClosesFirst) {
    struct Case {
        const char* name;
        const char* nightTradeID;
        const char* morningTradeID;
    } cases[] = {
        {"night id larger", "900", "12"},
        {"night id smaller", "12", "900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetailStores s;
        s.src.AddInstrument("rb", "SHFE", '1', 10);
        PlatformStru_TradeInfo night = MakeTrade("rb", "SHFE", c.nightTradeID, '0', '0', 3500, 1, kYesterday, "21:05:00");
        PlatformStru_TradeInfo morning = MakeTrade("rb", "SHFE", c.morningTradeID, '0', '0', 3510, 1, kToday, "09:05:00");
        s.ApplyTrade(night);
        s.ApplyTrade(morning);
        // Offset '3' closes lots of today, and the night lot qualifies although its open date is
        // yesterday, because it belongs to the same trading day. Judging by the open date alone
        // would skip it and close the morning lot.
        PlatformStru_TradeInfo close = MakeTrade("rb", "SHFE", "950", '1', '3', 3520, 1, kToday, "10:00:00");
        s.ApplyTrade(close);
        EXPECT_EQ(0, s.Detail("rb", kYesterday, c.nightTradeID, '0').Volume);
        EXPECT_EQ(1, s.Detail("rb", kToday, c.morningTradeID, '0').Volume);
        // Its profit is the night lot's: (3520 - 3500) x 10.
        EXPECT_DOUBLE_EQ(200, close.CloseProfitByTrade);
    }
}

TEST(PositionDetailsMatch, CloseFieldsOfTheTrade) {
    DetailStores s;
    s.src.AddInstrument("rb", "SHFE", '1', 10);
    s.LoadDetails({MakeDetail("rb", "SHFE", kYesterday, "12", '0', 2, 350, 351),
                   MakeDetail("rb", "SHFE", kToday, "13", '0', 2, 350)});
    PlatformStru_TradeInfo t = MakeTrade("rb", "SHFE", "90", '1', '1', 352, 4);
    s.ApplyTrade(t);
    // Yesterday's detail: 2 x (352 - 351) x 10 by date, 2 x 2 x 10 by trade; today's: 40 and 40.
    EXPECT_DOUBLE_EQ(60, t.CloseProfitByDate);
    // The two bases differ for yesterday's lots alone, 351 by date and 350 by trade, so the totals
    // are 20 + 40 = 60 and 40 + 40 = 80.
    EXPECT_DOUBLE_EQ(80, t.CloseProfitByTrade);
    EXPECT_EQ(2, t.CloseTodayVolume);
    PlatformStru_PositionDetail y = s.Detail("rb", kYesterday, "12", '0');
    // The detail records its own share of the close, 2 of the 4 lots, and an amount at the closing
    // price: 352 x 2 x 10 = 7040.
    EXPECT_EQ(2, y.CloseVolume);
    EXPECT_DOUBLE_EQ(352 * 2 * 10, y.CloseAmount);
}

// Ordinary details before combination-derived ones where the unwind priority says so.
TEST(PositionDetailsMatch, UnwindPriority) {
    // Each exchange reads its own setting. The DCE case with priority 0 sets the CZCE value to 1,
    // and the SHFE case sets both, to show that a setting meant for another exchange has no
    // effect.
    struct Case {
        const char* name;
        const char* exchange;
        int unwindCZCE, unwindDCE;
        int combLeft, ordinaryLeft;
    } cases[] = {
        {"CZCE, priority 1", "CZCE", 1, 0, 2, 0},
        {"CZCE, priority 0: key order", "CZCE", 0, 0, 0, 2},
        {"DCE, priority 1", "DCE", 0, 1, 2, 0},
        {"DCE, priority 0", "DCE", 1, 0, 0, 2},
        {"SHFE never", "SHFE", 1, 1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetailStores s(c.unwindCZCE, c.unwindDCE);
        s.src.AddInstrument("SR405", c.exchange, '1', 10);
        // The combination-derived detail is the older one.
        s.LoadDetails({MakeDetail("SR405", c.exchange, kTwoDaysAgo, "11", '0', 2, 6000, 6000, '4'),
                       MakeDetail("SR405", c.exchange, kYesterday, "12", '0', 2, 6000, 6000, '0')});
        // The close of 2 empties exactly one of the two details, so the volumes left tell which
        // came first. By age alone it would be the combination-derived one.
        PlatformStru_TradeInfo t = MakeTrade("SR405", c.exchange, "90", '1', '1', 6010, 2);
        s.ApplyTrade(t);
        EXPECT_EQ(c.combLeft, s.Detail("SR405", kTwoDaysAgo, "11", '0', '4').Volume);
        EXPECT_EQ(c.ordinaryLeft, s.Detail("SR405", kYesterday, "12", '0').Volume);
    }
}

TEST(PositionDetailsMatch, OpeningTradeMakesADetailOnce) {
    DetailStores s;
    s.src.AddInstrument("rb", "SHFE", '1', 10);
    s.src.SetRate("rb", 0.1);
    s.src.SetQuote("rb", 3490, 3510, 5);
    PlatformStru_TradeInfo open = MakeTrade("rb", "SHFE", "50", '0', '0', 3500, 5);
    PositionDetailChangeMap changes;
    s.ApplyTrade(open, &changes);
    ASSERT_EQ(1u, changes.size());
    // The map tells listeners whether a detail was created or just altered; here the opening trade
    // created it.
    EXPECT_EQ(1, changes.begin()->second.IsNew);
    PlatformStru_PositionDetail d = s.Detail("rb", kToday, "50", '0');
    EXPECT_EQ(5, d.Volume);
    // The new detail gets margin and profit at once from the rate and quote already in the source:
    // 5 x 10 x 3500 x 0.1 = 17500, and 5 x 10 x (3510 - 3500) = 500.
    EXPECT_DOUBLE_EQ(5 * 10 * 3500 * 0.1, d.Margin);
    EXPECT_DOUBLE_EQ(500, d.PositionProfitByTrade);

    PlatformStru_TradeInfo close = MakeTrade("rb", "SHFE", "51", '1', '1', 3510, 2);
    s.ApplyTrade(close);
    EXPECT_EQ(3, s.Detail("rb", kToday, "50", '0').Volume);

    // The same opening trade again (a repeated notice) is already applied.
    PlatformStru_TradeInfo again = MakeTrade("rb", "SHFE", "50", '0', '0', 3500, 5);
    // The map still holds the entry of the first call, so its being empty afterwards shows that
    // the call clears it before use.
    s.ApplyTrade(again, &changes);
    EXPECT_TRUE(changes.empty());
    d = s.Detail("rb", kToday, "50", '0');
    // Applying the notice twice would bring back the 2 closed lots or add 5 more. Both the volume
    // left and the closed volume have to stay as the close left them.
    EXPECT_EQ(3, d.Volume);
    EXPECT_EQ(2, d.CloseVolume);
}

TEST(PositionDetailsMatch, CloseOfOptionsHasNoProfitButAnAmount) {
    DetailStores s;
    s.src.AddInstrument("m-C", "DCE", '2', 10);
    s.LoadDetails({MakeDetail("m-C", "DCE", kToday, "11", '0', 3, 100)});
    // Closing at 120 what was bought at 100 would give a futures trade 2 x 20 x 10 = 400. For an
    // option the profit fields stay 0 and the money shows in the detail's close amount, 2400.
    PlatformStru_TradeInfo t = MakeTrade("m-C", "DCE", "90", '1', '1', 120, 2);
    s.ApplyTrade(t);
    EXPECT_EQ(0, t.CloseProfitByDate);
    EXPECT_EQ(0, t.CloseProfitByTrade);
    EXPECT_DOUBLE_EQ(120 * 2 * 10, s.Detail("m-C", kToday, "11", '0').CloseAmount);
}

// A combination unit SR405&SR409 of `volume` lots, bought two days ago, both legs derived from it.
void LoadUnit(DetailStores& s, int volume, double margin0, double margin1, const char* exchange = "CZCE") {
    s.src.AddInstrument("SR405", exchange, '1', 10);
    s.src.AddInstrument("SR409", exchange, '1', 10);
    s.src.combs.push_back({"SPD SR405&SR409", "SR405", "SR409"});
    PlatformStru_PositionDetail a = MakeDetail("SR405", exchange, kTwoDaysAgo, "11", '0', volume, 6000, 6000, '4');
    PlatformStru_PositionDetail b = MakeDetail("SR409", exchange, kTwoDaysAgo, "12", '1', volume, 6100, 6100, '4');
    s.LoadDetails({a, b});
    PlatformStru_PositionDetailComb c0 =
        MakeCombDetail("SR405", kTwoDaysAgo, "11", "C1", "SPD SR405&SR409", '0', 0, volume);
    PlatformStru_PositionDetailComb c1 =
        MakeCombDetail("SR409", kTwoDaysAgo, "12", "C1", "SPD SR405&SR409", '1', 1, volume);
    // The margins go on the combination details, one per leg, not on the leg details loaded above.
    // Passing DBL_MAX leaves them unknown.
    c0.Margin = c0.ExchMargin = margin0;
    c1.Margin = c1.ExchMargin = margin1;
    s.LoadCombs({c0, c1});
}

// Runs the margin discount for the unit's first leg; gives the two combination details' margins.
void Discount(DetailStores& s, double& first, double& second, PositionDetailCombChangeMap& combChanges) {
    PositionDetailChangeMap changes;
    PlatformStru_PositionDetail a = s.Detail("SR405", kTwoDaysAgo, "11", '0', '4');
    // Just the first leg is handed over as changed; the discount has to find the unit's other leg
    // by itself.
    changes[PositionDetailKey(a)] = a;
    s.details.ApplyCombMarginDiscount(changes, combChanges);
    std::vector<PositionDetailCombKey> keys;
    s.combs.GetAllPositionDetailCombs(keys);
    // A failed ASSERT leaves this helper but not the calling test, so callers set both margins to
    // 0 beforehand. The results also rely on the keys being sorted with SR405 ahead of SR409.
    ASSERT_EQ(2u, keys.size());
    double e;
    s.combs.GetMargins(keys[0], first, e);
    s.combs.GetMargins(keys[1], second, e);
}

TEST(CombDetails, ClosingOneLegBreaksTheOtherOut) {
    DetailStores s;
    LoadUnit(s, 1, 600, 610);
    EXPECT_STREQ("SPD SR405&SR409", s.Detail("SR405", kTwoDaysAgo, "11", '0', '4').CombInstrumentID);
    EXPECT_TRUE(s.details.HasCombDerivedDetail());

    // Selling the SR405 lot leaves SR409 without its partner, and C1 can no longer stand.
    PlatformStru_TradeInfo t = MakeTrade("SR405", "CZCE", "90", '1', '1', 6010, 1);
    CombBreakUpMap breakUps;
    PositionDetailCombChangeMap combChanges;
    s.ApplyTrade(t, nullptr, &breakUps, &combChanges);
    EXPECT_EQ(0, s.Detail("SR405", kTwoDaysAgo, "11", '0', '4').Volume);
    EXPECT_EQ(0, s.Detail("SR409", kTwoDaysAgo, "12", '1', '4').Volume);
    // The broken-out lot keeps its open date and trade id. Just the trade type changes from '4' to
    // '0' and the combination name is cleared, so the lot is moved, not lost or counted twice.
    PlatformStru_PositionDetail ordinary = s.Detail("SR409", kTwoDaysAgo, "12", '1', '0');
    EXPECT_EQ(1, ordinary.Volume);
    EXPECT_EQ('0', ordinary.TradeType);
    EXPECT_STREQ("", ordinary.CombInstrumentID);
    ASSERT_EQ(1u, breakUps.size());
    // The map gives the units broken up per combination trade id, here 1 for C1.
    EXPECT_EQ(1, breakUps["C1"]);
    // Both combination details of the unit went to 0.
    std::vector<PositionDetailCombKey> left;
    s.combs.GetAllPositionDetailCombs(left);
    EXPECT_TRUE(left.empty());
    std::set<std::string> others;
    s.details.GetPositionDetailInstruments(others);
    // SR405 still has a detail, but with volume 0, so it no longer counts as a held instrument.
    EXPECT_EQ(std::set<std::string>{"SR409"}, others);
}

TEST(CombDetails, DiscountRules) {
    struct Case {
        const char* exchange;
        int rule;
        double first, second;
        double firstLeft, secondLeft;
    } cases[] = {
        {"CZCE", 3, 1000, 1500, 0, 1500}, {"CZCE", 3, 1500, 1000, 1500, 0}, {"DCE", 3, 1000, 1000, 1000, 0},
        {"CZCE", 1, 1500, 1000, 0, 1000}, {"DCE", 2, 1000, 1500, 1000, 0},
        // Every other exchange waives the second leg's margin, whatever the knobs say.
        {"SHFE", 3, 1000, 1500, 1000, 0}, {"CFFEX", 1, 1500, 1000, 1500, 0},
    };
    for (const auto& c : cases) {
        DetailStores s(1, 0, c.rule, c.rule);
        LoadUnit(s, 2, c.first, c.second, c.exchange);
        double first = 0, second = 0;
        PositionDetailCombChangeMap combChanges;
        Discount(s, first, second, combChanges);
        EXPECT_DOUBLE_EQ(c.firstLeft, first) << c.exchange << " rule " << c.rule << " " << c.first;
        EXPECT_DOUBLE_EQ(c.secondLeft, second) << c.exchange << " rule " << c.rule << " " << c.first;
        // Waiving touches one combination detail, so one change is expected. The 0 would apply to
        // a row whose margins both stay as they were.
        EXPECT_EQ(c.firstLeft == c.first && c.secondLeft == c.second ? 0u : 1u, combChanges.size());
    }
}

TEST(CombDetails, LegMarginsFollowTheLegDetail) {
    DetailStores s;
    // Both combination margins start unknown. The waiver compares the two legs, so the checks come
    // after both rates have arrived.
    LoadUnit(s, 2, DBL_MAX, DBL_MAX);
    s.src.SetRate("SR405", 0.1);
    s.src.SetRate("SR409", 0.1);
    PlatformStru_InstrumentInfo i405 = s.src.instruments["SR405"];
    PlatformStru_InstrumentInfo i409 = s.src.instruments["SR409"];
    s.details.UpdateByMarginRate(s.src.rates["SR405"], i405, s.params);
    s.details.UpdateByMarginRate(s.src.rates["SR409"], i409, s.params);
    // 2 x 10 x 6000 x 0.1 = 12000 on the first leg, 12200 on the second; rule 3 waives the first.
    EXPECT_DOUBLE_EQ(0, s.Detail("SR405", kTwoDaysAgo, "11", '0', '4').Margin);
    EXPECT_DOUBLE_EQ(12200, s.Detail("SR409", kTwoDaysAgo, "12", '1', '4').Margin);
}

TEST(PositionDetailCombs, ClosingAcrossTwoCombinationDetails) {
    DetailStores s;
    PlatformStru_PositionDetailComb c1 = MakeCombDetail("SR405", kYesterday, "11", "C1", "SPD SR405&SR409", '0', 0, 2);
    PlatformStru_PositionDetailComb c2 = MakeCombDetail("SR405", kYesterday, "11", "C2", "SPD SR405&SR409", '0', 0, 2);
    c1.Margin = 1000;
    c2.Margin = 1000;
    c2.ExchMargin = DBL_MAX;
    // A query result is loaded as a clear followed by its rows, and the last row carries true.
    s.combs.Clear("");
    s.combs.OnRspQryPositionDetailComb(c1, 0, false);
    s.combs.OnRspQryPositionDetailComb(c2, 0, true);
    ClosedVolumeMap closed;
    // Both combination details belong to the same leg detail, so the 3 closed lots sit under one
    // key; the break-up map then splits them, 2 for C1 and 1 for C2.
    closed[PositionDetailCombKey(c1).ToDetailKey()] = 3;
    CombBreakUpMap breakUps{{"C1", 2}, {"C2", 1}};
    PlatformStru_TradeInfo t = MakeTrade("SR405", "CZCE", "90", '1', '1', 6000, 3);
    PositionDetailCombChangeMap changes;
    s.combs.UpdateByTrade(t, closed, breakUps, changes);
    PlatformStru_PositionDetailComb r1, r2;
    ASSERT_TRUE(s.combs.GetPositionDetailComb(PositionDetailCombKey(c1), r1));
    ASSERT_TRUE(s.combs.GetPositionDetailComb(PositionDetailCombKey(c2), r2));
    EXPECT_EQ(0, r1.TotalAmt);
    EXPECT_DOUBLE_EQ(0, r1.Margin);
    EXPECT_EQ(1, r2.TotalAmt);
    // Margin shrinks in proportion to the volume: 1000 x 1 / 2 = 500. An unknown margin is not
    // scaled and stays invalid.
    EXPECT_DOUBLE_EQ(500, r2.Margin);
    EXPECT_TRUE(IsInvalidDouble(r2.ExchMargin));
    EXPECT_EQ(2u, changes.size());
    // The change entry for C1 says 2 while the stored detail says 0, so it must not be read as the
    // volume left.
    EXPECT_EQ(2, changes[PositionDetailCombKey(c1)].TotalAmt);
    std::vector<PositionDetailCombKey> keys;
    s.combs.GetAllPositionDetailCombs(keys);
    // The emptied C1 can still be fetched by its key, as above, but the list of keys leaves it
    // out.
    ASSERT_EQ(1u, keys.size());
    EXPECT_STREQ("C2", keys[0].ComTradeID);
}

// The legs of one combination order, one trade per call: units close whenever the two
// directions have traded the same volume.
TEST(PositionDetailCombs, AddByCombinationTrades) {
    struct Step {
        const char* tradeID;
        char direction;
        int volume;
        int created;  // combination details this call creates
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::pair<const char*, const char*>> comTradeIDs;  // TradeID -> ComTradeID
    } cases[] = {
        {"one lot at a time",
         {{"t1", '0', 1, 0}, {"t2", '1', 1, 2}, {"t3", '0', 1, 0}, {"t4", '1', 1, 2}},
         {{"t1", "OS10001"}, {"t2", "OS10001"}, {"t3", "OS10002"}, {"t4", "OS10002"}}},
        {"unequal trades",
         {{"t1", '0', 2, 0}, {"t2", '1', 1, 0}, {"t3", '1', 1, 3}},
         {{"t1", "OS10001"}, {"t2", "OS10001"}, {"t3", "OS10001"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetailStores s;
        s.src.AddInstrument("SR405", "CZCE", '1', 10);
        s.src.AddInstrument("SR409", "CZCE", '1', 10);
        s.src.combs.push_back({"SPD SR405&SR409", "SR405", "SR409"});
        for (const auto& step : c.steps) {
            PlatformStru_TradeInfo t = MakeTrade(step.direction == '0' ? "SR405" : "SR409", "CZCE", step.tradeID,
                                                 step.direction, '0', 6000, step.volume);
            t.TradeType = '4';
            s.src.AddTrade(t);
            // A new map for each step, so its size is what this one call created.
            PositionDetailCombChangeMap changes;
            s.ApplyTrade(t, nullptr, nullptr, &changes);
            EXPECT_EQ(static_cast<size_t>(step.created), changes.size()) << step.tradeID;
            for (const auto& kv : changes) EXPECT_EQ(1, kv.second.IsNew);
        }
        std::vector<PositionDetailCombKey> keys;
        s.combs.GetAllPositionDetailCombs(keys);
        ASSERT_EQ(c.comTradeIDs.size(), keys.size());
        // The details are looked up by trade id, so the check does not depend on the order of the
        // keys.
        for (const auto& expected : c.comTradeIDs) {
            bool found = false;
            for (const auto& k : keys)
                if (!strcmp(k.TradeID, expected.first)) {
                    found = true;
                    EXPECT_STREQ(expected.second, k.ComTradeID) << expected.first;
                }
            EXPECT_TRUE(found) << expected.first;
        }
        EXPECT_TRUE(s.details.HasCombDerivedDetail());
    }
}

// A combination traded in the night session: its details and its legs' details carry the same
// open date (the trade date), so closing one leg finds the other.
TEST(PositionDetailCombs, NightSessionCombinationTrade) {
    DetailStores s;
    s.src.AddInstrument("SR405", "CZCE", '1', 10);
    s.src.AddInstrument("SR409", "CZCE", '1', 10);
    s.src.combs.push_back({"SPD SR405&SR409", "SR405", "SR409"});
    const char* night[][3] = {{"t1", "SR405", "0"}, {"t2", "SR409", "1"}};
    for (auto& n : night) {
        PlatformStru_TradeInfo t = MakeTrade(n[1], "CZCE", n[0], n[2][0], '0', 6000, 1, "20240304", "21:05:00");
        t.TradeType = '4';
        s.src.AddTrade(t);
        s.ApplyTrade(t);
    }
    PlatformStru_PositionDetail leg = s.Detail("SR409", kYesterday, "t2", '1', '4');
    // The leg is stored under yesterday's date although it was traded for today's trading day.
    // ASSERT stops the test here, since the steps below make no sense without it.
    ASSERT_EQ(1, leg.Volume);
    EXPECT_STREQ("SPD SR405&SR409", leg.CombInstrumentID);

    PlatformStru_TradeInfo close = MakeTrade("SR405", "CZCE", "t3", '1', '1', 6010, 1, kToday, "09:10:00");
    CombBreakUpMap breakUps;
    s.ApplyTrade(close, nullptr, &breakUps);
    // OS10001 was built from the two night trades. The break-up found SR409 under the same date
    // and moved its lot from type '4' to type '0'.
    EXPECT_EQ(1, breakUps["OS10001"]);
    EXPECT_EQ(0, s.Detail("SR409", kYesterday, "t2", '1', '4').Volume);
    EXPECT_EQ(1, s.Detail("SR409", kYesterday, "t2", '1', '0').Volume);
    std::vector<PositionDetailCombKey> keys;
    s.combs.GetAllPositionDetailCombs(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(PositionDetailCombs, QueriedDetailOfTodayTakesTheBuiltComTradeID) {
    DetailStores s;
    s.src.AddInstrument("SR405", "CZCE", '1', 10);
    s.src.AddInstrument("SR409", "CZCE", '1', 10);
    s.src.combs.push_back({"SPD SR405&SR409", "SR405", "SR409"});
    for (auto n : {std::make_pair("t1", '0'), std::make_pair("t2", '1')}) {
        PlatformStru_TradeInfo t = MakeTrade(n.second == '0' ? "SR405" : "SR409", "CZCE", n.first, n.second, '0',
                                             6000, 1);
        t.TradeType = '4';
        s.src.AddTrade(t);
        s.ApplyTrade(t);
    }
    // The row describes the leg already built from trade t1, but carries another combination trade
    // id, EXCH9.
    PlatformStru_PositionDetailComb q = MakeCombDetail("SR405", kToday, "t1", "EXCH9", "SPD SR405&SR409", '0', 0, 1);
    s.combs.Clear("");
    s.combs.OnRspQryPositionDetailComb(q, 0, true);
    std::vector<PositionDetailCombKey> keys;
    s.combs.GetAllPositionDetailCombs(keys);
    ASSERT_EQ(1u, keys.size());
    // The built id outlives the clear and replaces the queried one, so the same unit keeps one id
    // before and after a query.
    EXPECT_STREQ("OS10001", keys[0].ComTradeID);
}
