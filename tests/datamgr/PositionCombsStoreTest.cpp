// The combination positions over real combination-details and details stores: cost from the
// details after trades and after the initial queries, query answers, margins and getters.
#include <gtest/gtest.h>

#include <cfloat>

#include "terminal/datamgr/PlatformDataMgr_PositionCombs.h"
#include "terminal/util/Tools.h"
#include "tests/datamgr/PositionDetailsFixture.h"

namespace {

const char* kSpread = "SPD SR405&SR409";
const double kNotComputed = -17891602.0;

// Forwards to the detail stores the way the data manager does.
class CombSources : public IPositionCombSources {
public:
    explicit CombSources(DetailStores& s) : m_S(s) {}
    bool GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        return m_S.src.GetInstrumentInfo(id, out);
    }
    std::string GetTradingDay() override { return m_S.src.tradingDay; }
    void GetCombKeysOfCombPosition(const PositionKey& key, std::vector<PositionDetailCombKey>& out) override {
        m_S.combs.GetCombKeysOfCombPosition(key, out);
    }
    bool GetPositionDetailComb(const PositionDetailCombKey& key, PlatformStru_PositionDetailComb& out) override {
        return m_S.combs.GetPositionDetailComb(key, out);
    }
    void GetCombPositionMarginsOfLeg(const std::string& leg, std::map<PositionKey, double>& margins,
                                     std::map<PositionKey, double>& exchMargins) override {
        m_S.combs.GetCombPositionMarginsOfLeg(leg, margins, exchMargins);
    }
    bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) override {
        return m_S.details.GetPositionDetail(key, out);
    }

private:
    DetailStores& m_S;
};

class PositionCombsStore : public ::testing::Test {
protected:
    DetailStores s;
    CombSources sources{s};
    CPlatformDataMgr_PositionCombs store{&s.ids, &s.seqs, &sources};

    void SetUp() override {
        s.src.AddInstrument("SR405", "CZCE", '1', 10);
        s.src.AddInstrument("SR409", "CZCE", '1', 10);
        s.src.AddInstrument(kSpread, "CZCE", '3', 10);
        s.src.combs.push_back({kSpread, "SR405", "SR409"});
    }

    // A unit of `volume` spreads bought on openDate: leg 1 bought at open1, leg 2 sold at open2.
    void LoadUnit(const char* openDate, int volume, double open1, double settle1, double open2, double settle2,
                  double margin1 = 600, double margin2 = 610) {
        s.LoadDetails({MakeDetail("SR405", "CZCE", openDate, "11", '0', volume, open1, settle1, '4'),
                       MakeDetail("SR409", "CZCE", openDate, "12", '1', volume, open2, settle2, '4')});
        PlatformStru_PositionDetailComb c0 = MakeCombDetail("SR405", openDate, "11", "C1", kSpread, '0', 0, volume);
        PlatformStru_PositionDetailComb c1 = MakeCombDetail("SR409", openDate, "12", "C1", kSpread, '1', 1, volume);
        c0.Margin = c0.ExchMargin = margin1;
        c1.Margin = c1.ExchMargin = margin2;
        s.LoadCombs({c0, c1});
    }

    static PlatformStru_Position Queried(const std::string& instrument, char side, int position, int today,
                                         double useMargin) {
        PlatformStru_Position p;
        PdText(p.Account, "acc");
        PdText(p.InstrumentID, instrument);
        p.PosiDirection = side;
        p.HedgeFlag = '1';
        p.Position = position;
        p.TodayPosition = today;
        p.YdPosition = position - today;
        p.UseMargin = useMargin;
        p.PositionCost = p.OpenCost = 0;  // what the brokerage answers for a spread
        return p;
    }
    // A whole-account position query with these answers.
    void Query(std::vector<PlatformStru_Position> answers) {
        store.Clear("");
        if (answers.empty()) {
            PlatformStru_Position none;
            store.OnRspQryPosition(none, 1, true);
        }
        for (size_t i = 0; i < answers.size(); ++i) store.OnRspQryPosition(answers[i], 0, i + 1 == answers.size());
    }
    PlatformStru_Position Held(char side = '2') {
        std::vector<PlatformStru_Position> all;
        store.GetPositionCombs(all);
        for (const auto& p : all)
            if (p.PosiDirection == side) return p;
        PlatformStru_Position none;
        return none;
    }
};

}  // namespace

// The two legs of a combination order trade one after the other; the second completes three
// units and the combination position is built from them.
TEST_F(PositionCombsStore, CalendarSpreadOpenedTodayByTrades) {
    PlatformStru_TradeInfo leg1 = MakeTrade("SR405", "CZCE", "t1", '0', '0', 5000, 3);
    PlatformStru_TradeInfo leg2 = MakeTrade("SR409", "CZCE", "t2", '1', '0', 4900, 3);
    for (PlatformStru_TradeInfo* t : {&leg1, &leg2}) {
        t->TradeType = '4';
        PdText(t->BrokerID, "9999");
        s.src.AddTrade(*t);
        PositionDetailCombChangeMap changes;
        s.ApplyTrade(*t, nullptr, nullptr, &changes);
        store.UpdateByTrade(*t, changes);
    }
    std::vector<PlatformStru_Position> all;
    ASSERT_EQ(1, store.GetPositionCombs(all));
    const PlatformStru_Position p = all[0];
    EXPECT_STREQ(kSpread, p.InstrumentID);
    EXPECT_EQ('2', p.PosiDirection);
    EXPECT_EQ(3, p.Position);
    EXPECT_DOUBLE_EQ(3000.0, p.PositionCost);  // 5000 x 30 - 4900 x 30
    EXPECT_DOUBLE_EQ(3000.0, p.OpenCost);
    EXPECT_DOUBLE_EQ(100.0, p.AveragePositionPrice);
    EXPECT_DOUBLE_EQ(100.0, p.AverageOpenPrice);
    // The rest of the record as a trade builds it.
    EXPECT_STREQ("CZCE", p.ExchangeID);
    EXPECT_STREQ("9999", p.BrokerID);
    EXPECT_STREQ(kToday, p.TradingDay);
    EXPECT_EQ('1', p.PositionDate);
    EXPECT_EQ(UNSET_INT, p.TodayPosition);
    EXPECT_EQ(DBL_MAX, p.Commission);
    EXPECT_EQ(DBL_MAX, p.MarginRateByMoney);
    // The margins are those of the combination details.
    std::vector<PositionDetailCombKey> keys;
    s.combs.GetAllPositionDetailCombs(keys);
    double margin = 0, exch = 0;
    for (const auto& k : keys) {
        double m, e;
        s.combs.GetMargins(k, m, e);
        margin = SaturatingAdd(margin, m);
        exch = SaturatingAdd(exch, e);
    }
    EXPECT_EQ(margin, p.UseMargin);
    EXPECT_EQ(exch, p.ExchangeMargin);

    // Closing one lot of the first leg breaks one unit up.
    PlatformStru_TradeInfo close = MakeTrade("SR405", "CZCE", "t3", '1', '1', 5010, 1);
    s.src.AddTrade(close);
    PositionDetailCombChangeMap changes;
    s.ApplyTrade(close, nullptr, nullptr, &changes);
    ASSERT_FALSE(changes.empty());
    store.UpdateByTrade(close, changes);
    ASSERT_EQ(1, store.GetPositionCombs(all));
    EXPECT_EQ(2, all[0].Position);
    EXPECT_DOUBLE_EQ(2000.0, all[0].PositionCost);
    EXPECT_DOUBLE_EQ(100.0, all[0].AveragePositionPrice);
    EXPECT_EQ(p.RecordID, all[0].RecordID);
    EXPECT_GT(all[0].UpdateSeq, p.UpdateSeq);
}

// Older units take the legs' last settlement price for the position cost, the open prices for
// the open cost; after the initial queries the queried volume stays.
TEST_F(PositionCombsStore, CostAfterInitialQueriesFromOlderDetails) {
    LoadUnit(kTwoDaysAgo, 3, 5000, 5050, 4900, 4920);
    Query({Queried(kSpread, '2', 3, 0, 1210)});
    store.UpdateAllCost();
    PlatformStru_Position p = Held();
    EXPECT_EQ(3, p.Position);
    EXPECT_EQ(3, p.YdPositionRemain);
    EXPECT_DOUBLE_EQ(5050 * 30.0 - 4920 * 30.0, p.PositionCost);
    EXPECT_DOUBLE_EQ(3000.0, p.OpenCost);
    EXPECT_DOUBLE_EQ(130.0, p.AveragePositionPrice);
    EXPECT_DOUBLE_EQ(100.0, p.AverageOpenPrice);
    EXPECT_DOUBLE_EQ(1210, p.UseMargin);  // the queried margin stays

    // A re-query keeps the costs computed from the details, and its record ID is new.
    const int firstID = p.RecordID;
    Query({Queried(kSpread, '2', 3, 0, 1210)});
    p = Held();
    EXPECT_NE(firstID, p.RecordID);
    EXPECT_DOUBLE_EQ(130.0, p.AveragePositionPrice);
    EXPECT_DOUBLE_EQ(5050 * 30.0 - 4920 * 30.0, p.PositionCost);
}

// What a query answer keeps and drops.
TEST_F(PositionCombsStore, QueryAnswers) {
    s.src.AddInstrument("SR501", "CZCE", '1', 10);
    PlatformStru_Position part1 = Queried(kSpread, '2', 2, 1, 400);
    PlatformStru_Position part2 = Queried(kSpread, '2', 3, 0, 600);
    Query({part1, Queried("SR501", '2', 1, 1, 100), Queried("SPD XX&YY", '2', 1, 1, 100),
           Queried("PRT SR405&SR409", '3', 4, 1, 50), part2});
    std::vector<PlatformStru_Position> all;
    ASSERT_EQ(2, store.GetPositionCombs(all));
    // Two parts of one key: one record with the summed volumes and margins.
    PlatformStru_Position p = Held('2');
    EXPECT_STREQ(kSpread, p.InstrumentID);
    EXPECT_EQ(5, p.Position);
    EXPECT_EQ(1, p.TodayPosition);
    EXPECT_EQ(4, p.YdPositionRemain);
    EXPECT_DOUBLE_EQ(1000, p.UseMargin);
    EXPECT_STREQ("CZCE", p.ExchangeID);
    EXPECT_DOUBLE_EQ(1, p.PriceTick);
    // A "PRT " record is kept without an instrument.
    p = Held('3');
    EXPECT_STREQ("PRT SR405&SR409", p.InstrumentID);
    EXPECT_EQ(3, p.YdPositionRemain);

    double total = 0;
    store.GetTotalMargin(total);
    EXPECT_DOUBLE_EQ(1050, total);
    EXPECT_DOUBLE_EQ(1050, store.GetCombTotalMargin());

    // A query that finds nothing empties the store.
    Query({});
    EXPECT_EQ(0, store.GetPositionCombs(all));
    store.GetTotalMargin(total);
    EXPECT_DOUBLE_EQ(0, total);
}

// The cost walk over missing inputs: what was summed stays, without a multiple the averages
// keep the not-computed marker.
TEST_F(PositionCombsStore, CostWithMissingDetails) {
    struct Case {
        const char* name;
        bool legDetails, combDetails;
        double cost, average;
    } cases[] = {
        {"complete", true, true, 3000, 100},
        {"no combination details", true, false, 0, kNotComputed},
        {"no leg details", false, true, 0, kNotComputed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetailStores t;
        t.src = s.src;
        CombSources src(t);
        CPlatformDataMgr_PositionCombs combs(&t.ids, &t.seqs, &src);
        if (c.legDetails)
            t.LoadDetails({MakeDetail("SR405", "CZCE", kToday, "11", '0', 3, 5000, DBL_MAX, '4'),
                           MakeDetail("SR409", "CZCE", kToday, "12", '1', 3, 4900, DBL_MAX, '4')});
        if (c.combDetails)
            t.LoadCombs({MakeCombDetail("SR405", kToday, "11", "C1", kSpread, '0', 0, 3),
                         MakeCombDetail("SR409", kToday, "12", "C1", kSpread, '1', 1, 3)});
        PlatformStru_Position q = Queried(kSpread, '2', 3, 3, 0);
        combs.Clear("");
        combs.OnRspQryPosition(q, 0, true);
        std::vector<PlatformStru_Position> before, after;
        combs.GetPositionCombs(before);
        combs.UpdateAllCost();
        ASSERT_EQ(1, combs.GetPositionCombs(after));
        EXPECT_EQ(3, after[0].Position);
        EXPECT_DOUBLE_EQ(c.cost, after[0].PositionCost);
        EXPECT_DOUBLE_EQ(c.average, after[0].AveragePositionPrice);
        EXPECT_GT(after[0].UpdateSeq, before[0].UpdateSeq);
    }
}

// A margin rate of a leg brings the combination details' margin sums into the positions; the
// total stays without value once one position has none.
TEST_F(PositionCombsStore, MarginsByRateAndTotal) {
    LoadUnit(kTwoDaysAgo, 2, 5000, 5000, 4900, 4900, 600, 610);
    Query({Queried(kSpread, '2', 2, 0, 0)});
    EXPECT_TRUE(store.UpdateMarginByRate("SR405"));
    PlatformStru_Position p = Held();
    EXPECT_DOUBLE_EQ(1210, p.UseMargin);
    EXPECT_DOUBLE_EQ(1210, p.ExchangeMargin);
    EXPECT_FALSE(store.UpdateMarginByRate("SR409"));  // the same sums
    EXPECT_FALSE(store.UpdateMarginByRate("SR501"));  // no combination of that leg

    std::vector<PositionDetailCombKey> keys;
    s.combs.GetAllPositionDetailCombs(keys);
    ASSERT_EQ(2u, keys.size());
    s.combs.SetMargins(keys[0], DBL_MAX, DBL_MAX);
    EXPECT_TRUE(store.UpdateMarginByRate("SR405"));
    double total = 0;
    store.GetTotalMargin(total);
    EXPECT_EQ(DBL_MAX, total);
}

TEST_F(PositionCombsStore, Getters) {
    s.src.AddInstrument("SPD SR405&SR501", "CZCE", '3', 10);
    Query({Queried(kSpread, '2', 2, 0, 0), Queried(kSpread, '3', 0, 0, 0), Queried("SPD SR405&SR501", '3', 1, 0, 0)});
    std::vector<int> ids;
    ASSERT_EQ(3, store.GetAllPositionCombIDs(ids));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    std::vector<PlatformStru_Position> out;
    EXPECT_EQ(2, store.GetPositionCombs(out));  // without the empty one
    ASSERT_EQ(1, store.GetPositionCombsOfInstrument(kSpread, out));
    EXPECT_EQ('2', out[0].PosiDirection);
    EXPECT_EQ(0, store.GetPositionCombsOfInstrument("SPD SR405", out));
    PlatformStru_Position p;
    EXPECT_EQ(0, store.GetPositionCombByID(ids[2], p));
    EXPECT_EQ(ids[2], p.RecordID);
    EXPECT_EQ(-1, store.GetPositionCombByID(ids[2] + 1000, p));
    std::string text = "x";
    store.Clear("SPD SR405&SR501");
    store.GetQryKeyText(text);
    EXPECT_EQ("SPD SR405&SR501", text);
}
