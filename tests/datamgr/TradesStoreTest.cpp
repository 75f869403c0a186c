#include "terminal/datamgr/PlatformDataMgr_TradeTotals.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"

#include <gtest/gtest.h>

#include "tests/datamgr/StoreFixture.h"

namespace {

// Ratios by money: open 0.0001, close 0.0002, close today 0.0005; none by volume.
constexpr double kOpen = 0.0001, kClose = 0.0002, kCloseToday = 0.0005;

struct TradesFixture : ::testing::Test, RefStores {
    CPlatformDataMgr_Trades trades{&ids, &seqs, &instruments, &rates};
    CPlatformDataMgr_TradeTotals totals{&ids, &seqs, &trades};
    int nextID = 0;

    PlatformStru_TradeInfo Trade(const std::string& inst, const std::string& exchange, char direction, char offset,
                                 int volume, double price, char hedge = '1')
    {
        PlatformStru_TradeInfo t;
        SetText(t.InvestorID, "acc");
        SetText(t.Account, "acc");
        SetText(t.InstrumentID, inst);
        SetText(t.ExchangeID, exchange);
        SetText(t.TradeID, std::to_string(++nextID));
        SetText(t.OrderSysID, "ord" + std::to_string(nextID));
        SetText(t.TradeDate, "20240305");
        t.Direction = direction;
        t.OffsetFlag = offset;
        t.HedgeFlag = hedge;
        t.Volume = volume;
        t.Price = price;
        t.CloseTodayVolume = offset == '0' ? 0 : offset == '3' ? volume : UNSET_INT;
        return t;
    }

    // The data manager's road for a returned trade: store it; a new trade then gets its close
    // information (closeToday from the close matching) and goes into the totals.
    double Arrive(PlatformStru_TradeInfo t, int closeToday = 0)
    {
        const PlatformStru_InstrumentInfo inst = Instrument(t.InstrumentID);
        if (trades.OnRtnTrade(t, inst)) {
            const int ct = t.OffsetFlag == '0' ? 0 : t.OffsetFlag == '3' ? t.Volume : closeToday;
            trades.SetCloseInfo(t.RecordID, inst, ct, 0, 0, &t.TradeCommission);
            totals.AddTrade(t);
        }
        PlatformStru_TradeInfo stored;
        trades.GetTradeInfo(TradeKey(t), stored);
        return stored.TradeCommission;
    }
};

double Charge(double price, int multiple, int today, int yesterday)
{
    return today * price * multiple * kCloseToday + yesterday * price * multiple * kClose;
}

}  // namespace

// DCE, long speculation, 3000 x 10: open 5 makes the quota 5; a close of 3 is charged 3 at the
// close-today ratios whatever the close matching said, leaving 2; a close of 4 is charged 2 and 2.
// Close-today trades then drive the quota below 0: a plain close takes no close-today part.
TEST_F(TradesFixture, DceQuotaSequence)
{
    AddInstrument("m2405", "DCE", '1', 10);
    SetCommission("m2405", kOpen, kClose, kCloseToday);
    struct Step {
        char direction, offset;
        int volume;
        int matchedToday;   // what the close matching reports
        double commission;
    } steps[] = {
        {'0', '0', 5, 0, 5 * 3000 * 10 * kOpen},
        {'1', '1', 3, 0, Charge(3000, 10, 3, 0)},
        {'1', '1', 4, 4, Charge(3000, 10, 2, 2)},
        {'0', '0', 1, 0, 1 * 3000 * 10 * kOpen},   // quota 1
        {'1', '3', 3, 3, Charge(3000, 10, 3, 0)},  // close today: quota 1 - 3 = -2
        {'1', '1', 2, 2, Charge(3000, 10, 0, 2)},  // no negative close-today part
        {'0', '0', 3, 0, 3 * 3000 * 10 * kOpen},   // quota 1
        {'1', '1', 2, 0, Charge(3000, 10, 1, 1)},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n);
        EXPECT_DOUBLE_EQ(s.commission, Arrive(Trade("m2405", "DCE", s.direction, s.offset, s.volume, 3000), s.matchedToday));
    }
}

// SHFE keeps no quota: a close is split by the close matching, a close-today trade is charged
// wholly at the close-today ratios. CFFEX: a close-today trade without a quota entry creates it
// with 0, so a later plain close of that key is charged wholly at the close ratios.
TEST_F(TradesFixture, ShfeAndCffexCloses)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    AddInstrument("IF2406", "CFFEX", '1', 300);
    SetCommission("rb2405", kOpen, kClose, kCloseToday);
    SetCommission("IF2406", kOpen, kClose, kCloseToday);
    struct Step {
        const char* inst;
        const char* exchange;
        int multiple;
        char direction, offset;
        int volume, matchedToday;
        double commission;
    } steps[] = {
        {"rb2405", "SHFE", 10, '0', '0', 5, 0, 5 * 3000 * 10 * kOpen},
        {"rb2405", "SHFE", 10, '1', '1', 3, 1, Charge(3000, 10, 1, 2)},
        {"rb2405", "SHFE", 10, '1', '3', 2, 2, Charge(3000, 10, 2, 0)},
        {"IF2406", "CFFEX", 300, '1', '3', 1, 1, Charge(3000, 300, 1, 0)},
        {"IF2406", "CFFEX", 300, '1', '1', 2, 2, Charge(3000, 300, 0, 2)},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n << " " << s.exchange);
        EXPECT_DOUBLE_EQ(s.commission, Arrive(Trade(s.inst, s.exchange, s.direction, s.offset, s.volume, 3000), s.matchedToday));
    }
}

// A trade notified twice is stored once and applied once: the quota, the commission and the
// totals keep the first application.
TEST_F(TradesFixture, RepeatedTradeNoticeIsAppliedOnce)
{
    AddInstrument("m2405", "DCE", '1', 10);
    SetCommission("m2405", kOpen, kClose, kCloseToday);
    const PlatformStru_TradeInfo open = Trade("m2405", "DCE", '0', '0', 5, 3000);
    Arrive(open);
    PlatformStru_TradeInfo again = open;
    EXPECT_FALSE(trades.OnRtnTrade(again, Instrument("m2405")));
    // Even a caller that runs the close information again finds the commission set: no second
    // quota grant.
    trades.SetCloseInfo(again.RecordID, Instrument("m2405"), 0, 0, 0, nullptr);

    std::vector<PlatformStru_TradeInfo> all;
    ASSERT_EQ(1, trades.GetAllTrades(all));
    EXPECT_DOUBLE_EQ(5 * 3000 * 10 * kOpen, all[0].TradeCommission);
    std::vector<TradeKey> keys;
    trades.GetTradeKeysByTradeID(open.TradeID, keys);
    EXPECT_EQ(1u, keys.size());
    std::vector<PlatformStru_TradeTotalInfo> t;
    ASSERT_EQ(1, totals.GetAllTradeTotals(t));
    EXPECT_EQ(5, t[0].Volume);

    // A close of 8 finds a quota of 5, not 10.
    EXPECT_DOUBLE_EQ(Charge(3000, 10, 5, 3), Arrive(Trade("m2405", "DCE", '1', '1', 8, 3000), 0));
}

// Totals: 1 @ 3000 + 3 @ 3010 = 4 @ 3007.5; a sell makes its own total; hedge flags share one.
// An unset commission stays unset until its rate arrives.
TEST_F(TradesFixture, TotalsAndAnUnsetCommission)
{
    const PlatformStru_InstrumentInfo inst = AddInstrument("IF2406", "CFFEX", '1', 300);
    Arrive(Trade("IF2406", "CFFEX", '0', '0', 1, 3000, '1'));
    Arrive(Trade("IF2406", "CFFEX", '0', '0', 3, 3010, '3'));
    Arrive(Trade("IF2406", "CFFEX", '1', '0', 2, 3020));
    std::vector<PlatformStru_TradeTotalInfo> t;
    ASSERT_EQ(2, totals.GetTradeTotalsOfInstrument("IF2406", t));
    EXPECT_DOUBLE_EQ(3007.5, t[0].Price);
    EXPECT_EQ(4, t[0].Volume);
    EXPECT_EQ(DBL_MAX, t[0].Commission);  // no rate yet
    EXPECT_EQ(DBL_MAX, trades.GetTotalCommission());
    EXPECT_EQ(DBL_MAX, trades.GetPositionCommission("IF2406", "acc", '1', '0'));

    const PlatformStru_InstrumentCommissionRate rate = CommissionRate("IF2406", kOpen, kClose, kCloseToday);
    rates.SetCommissionRate("IF2406", rate);
    EXPECT_TRUE(trades.UpdateCommissionByRate("IF2406", inst, rate));
    EXPECT_TRUE(totals.UpdateCommissionByRate("IF2406"));
    EXPECT_FALSE(totals.UpdateCommissionByRate("IF2406"));  // nothing changed the second time
    totals.GetTradeTotalsOfInstrument("IF2406", t);
    EXPECT_DOUBLE_EQ((3000 * 1 + 3010 * 3) * 300 * kOpen, t[0].Commission);
    EXPECT_DOUBLE_EQ(3007.5, t[0].Price);
    EXPECT_DOUBLE_EQ((3000 * 1 + 3010 * 3 + 3020 * 2) * 300 * kOpen, trades.GetTotalCommission());
    EXPECT_FALSE(trades.UpdateCommissionByRate("IF2409", inst, rate));

    // After a trade query the totals are rebuilt with the same sums.
    std::vector<PlatformStru_TradeInfo> all;
    trades.GetAllTrades(all);
    trades.Clear();
    for (size_t i = 0; i < all.size(); ++i) trades.OnRspQryTrade(all[i], 0, i + 1 == all.size());
    totals.OnRspQryTrade(true);
    std::vector<PlatformStru_TradeTotalInfo> rebuilt;
    ASSERT_EQ(2, totals.GetAllTradeTotals(rebuilt));
    EXPECT_DOUBLE_EQ(3007.5, rebuilt[0].Price);
    EXPECT_EQ(4, rebuilt[0].Volume);
    EXPECT_DOUBLE_EQ(t[0].Commission, rebuilt[0].Commission);
    EXPECT_GT(rebuilt[0].RecordID, t[1].RecordID);
}

// A rate arriving on a quota exchange recomputes every trade of the instrument in storing
// order with the quota rebuilt from 0.
TEST_F(TradesFixture, RateArrivalRebuildsTheQuota)
{
    const PlatformStru_InstrumentInfo inst = AddInstrument("SR405", "CZCE", '1', 10);
    Arrive(Trade("SR405", "CZCE", '0', '0', 5, 6000));
    Arrive(Trade("SR405", "CZCE", '1', '1', 3, 6000), 0);
    Arrive(Trade("SR405", "CZCE", '1', '1', 4, 6000), 0);
    const PlatformStru_InstrumentCommissionRate rate = CommissionRate("SR405", kOpen, kClose, kCloseToday);
    EXPECT_TRUE(trades.UpdateCommissionByRate("SR405", inst, rate));
    EXPECT_TRUE(trades.UpdateCommissionByRate("SR405", inst, rate));  // again: same result, quota rebuilt
    std::vector<PlatformStru_TradeInfo> all;
    ASSERT_EQ(3, trades.GetTradesOfInstrument("SR405", all));
    EXPECT_DOUBLE_EQ(5 * 6000 * 10 * kOpen, all[0].TradeCommission);
    EXPECT_DOUBLE_EQ(Charge(6000, 10, 3, 0), all[1].TradeCommission);
    EXPECT_DOUBLE_EQ(Charge(6000, 10, 2, 2), all[2].TradeCommission);
}

TEST_F(TradesFixture, BriefsPremiumAndSameOrder)
{
    AddInstrument("m2405-C-3000", "DCE", '2', 10);
    AddInstrument("m2405", "DCE", '1', 10);
    EXPECT_EQ(0, trades.GetTotalPremium());
    PlatformStru_TradeInfo buy = Trade("m2405-C-3000", "DCE", '0', '0', 2, 100);
    SetText(buy.TradeID, "   77 ");
    Arrive(buy);
    Arrive(Trade("m2405", "DCE", '0', '0', 2, 3000));
    EXPECT_DOUBLE_EQ(-2000, trades.GetTotalPremium());
    Arrive(Trade("m2405-C-3000", "DCE", '1', '0', 2, 100));
    EXPECT_DOUBLE_EQ(0, trades.GetTotalPremium());

    std::vector<TradeBrief> briefs;
    EXPECT_EQ(3, trades.GetTradeBriefs("", briefs));
    EXPECT_STREQ("77", briefs[0].TradeID);
    EXPECT_STREQ("m2405-C-3000", briefs[0].InstrumentID);
    EXPECT_EQ(0, trades.GetTradeBriefs("none", briefs));
    EXPECT_TRUE(briefs.empty());

    // Two trades of one order; a third of the same order under another hedge flag is left out.
    PlatformStru_TradeInfo a = Trade("m2405", "DCE", '1', '0', 1, 3000), b = Trade("m2405", "DCE", '1', '0', 1, 3001),
                           c = Trade("m2405", "DCE", '1', '0', 1, 3002, '3');
    for (PlatformStru_TradeInfo* t : {&a, &b, &c}) SetText(t->OrderSysID, "same");
    Arrive(a);
    Arrive(b);
    Arrive(c);
    std::map<std::string, TradeKey> same;
    trades.GetTradesOfSameOrder(TradeKey(a), same);
    EXPECT_EQ(2u, same.size());

    char text[255];
    FormatTradeKeyText(TradeKey(a), text, sizeof(text));
    EXPECT_EQ("acc,m2405,20240305," + std::string(a.TradeID) + ",Direct49 HedgeFlag49", std::string(text));
    FormatTradeKeyText(TradeKey(a), text, 12);
    EXPECT_STREQ("acc,m2405,", text);
}


namespace {

// A trade notified between the answers of a trade query is kept by the merge at the last
// answer, once, whether the answers hold it or not.
TEST_F(TradesFixture, TradeNotifiedDuringAQueryIsNotLost)
{
    AddInstrument("rb2510", "SHFE", '1', 10);
    const PlatformStru_TradeInfo queried = Trade("rb2510", "SHFE", '0', '0', 1, 3100);
    const PlatformStru_TradeInfo late = Trade("rb2510", "SHFE", '0', '0', 2, 3101);
    const PlatformStru_TradeInfo both = Trade("rb2510", "SHFE", '0', '0', 3, 3102);

    trades.Clear();
    PlatformStru_TradeInfo a = queried;
    trades.OnRspQryTrade(a, 0, false);
    Arrive(late);
    Arrive(both);
    PlatformStru_TradeInfo b = both;
    trades.OnRspQryTrade(b, 0, true);

    std::vector<PlatformStru_TradeInfo> all;
    trades.GetAllTrades(all);
    ASSERT_EQ(3u, all.size());
    int volume = 0;
    for (const PlatformStru_TradeInfo& t : all) volume += t.Volume;
    EXPECT_EQ(6, volume);

    // The next query's answers alone decide again.
    trades.Clear();
    PlatformStru_TradeInfo only = queried;
    trades.OnRspQryTrade(only, 0, true);
    trades.GetAllTrades(all);
    EXPECT_EQ(1u, all.size());
}

}  // namespace
