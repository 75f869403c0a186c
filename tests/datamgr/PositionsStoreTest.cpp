// The positions store: orders, trades, quotes, queries, rates and exercise orders.
#include <gtest/gtest.h>

#include "PositionStoreFixture.h"
#include "terminal/datamgr/PlatformDataMgr_Orders.h"

namespace {

PlatformStru_OrderInfo CloseOrder(char status, int remaining) {
    PlatformStru_OrderInfo o;
    Put(o.InstrumentID, "rb2405");
    Put(o.Account, "acc");
    o.Direction = '1';  // a sell closes the long side
    o.CombOffsetFlag[0] = '1';
    o.CombHedgeFlag[0] = '1';
    o.OrderStatus = status;
    o.VolumeTotal = remaining;
    o.EmptyFlag = 0;
    return o;
}

class PositionsStore : public ::testing::Test, public PositionStoreFixture {
protected:
    void SetUp() override { src.AddInstrument("rb2405", '1', 10); }
};

}  // namespace

TEST_F(PositionsStore, CloseOrderFollowsFiveThreeZero) {
    QueryPosition("rb2405", '2', 10, 7);
    const PlatformStru_InstrumentInfo inst = src.instruments["rb2405"];
    PlatformStru_OrderInfo none;  // reset record: EmptyFlag set
    const struct { char status; int remaining; int frozen, ydPart, tdPart; } steps[] = {
        {'3', 5, 5, 3, 2}, {'1', 3, 3, 3, 0}, {'5', 3, 0, 0, 0}};
    PlatformStru_OrderInfo previous = none;
    for (const auto& s : steps) {
        PlatformStru_OrderInfo o = CloseOrder(s.status, s.remaining);
        store.UpdateByOrder(o, previous, inst);
        previous = o;
        const PlatformStru_Position p = Get("rb2405", '2');
        EXPECT_EQ(s.frozen, p.CloseOrderVolume) << s.status;
        EXPECT_EQ(s.ydPart, p.CloseOrderVolumeYdPart) << s.status;
        EXPECT_EQ(s.tdPart, p.CloseOrderVolumeTdPart) << s.status;
        EXPECT_EQ(10 - s.frozen, p.CanCloseVolume) << s.status;
    }
}

TEST_F(PositionsStore, CloseTradeForMissingPositionCreatesItEmpty) {
    store.UpdateByTrade(Trade("rb2405", '1', '1', 2, 3500, 1), {}, src.instruments["rb2405"]);
    PlatformStru_Position p = Get("rb2405", '2');
    EXPECT_EQ(0, p.Position);
    EXPECT_EQ(0, p.CloseVolume);
    EXPECT_EQ(0.0, p.UseMargin);
    std::vector<PlatformStru_Position> listed;
    EXPECT_EQ(0, store.GetPositions(listed));  // no volume: not listed
}

TEST_F(PositionsStore, TwoQueryPartsMakeOneRecord) {
    QueryPosition("rb2405", '2', 2, 2, false);
    QueryPosition("rb2405", '2', 3, 0, true);
    std::vector<PlatformStru_Position> all;
    ASSERT_EQ(1, store.GetPositions(all));
    EXPECT_EQ(5, all[0].Position);
    EXPECT_EQ(2, all[0].TodayPosition);
    EXPECT_EQ(3, all[0].YdPositionRemain);
    EXPECT_DOUBLE_EQ(3500, all[0].AveragePositionPrice);
    EXPECT_DOUBLE_EQ(3500, all[0].UseMarginEx);
}

TEST_F(PositionsStore, ExerciseOrderCountedOnceNeverBelowZero) {
    src.AddInstrument("m2405-C-3000", '2', 10);
    QueryPosition("m2405-C-3000", '2', 5, 0);
    PlatformStru_ExecOrderField e;
    Put(e.InstrumentID, "m2405-C-3000");
    Put(e.InvestorID, "acc");
    Put(e.ExecOrderRef, "1");
    e.HedgeFlag = '1';
    e.ActionType = '1';
    e.OrderSubmitStatus = '3';
    e.Volume = 2;
    const struct { char result; int expect; } steps[] = {{'n', 2}, {'n', 2}, {'c', 0}, {'c', 0}};
    for (const auto& s : steps) {
        e.ExecResult = s.result;
        bool changed = false;
        store.UpdateByExecOrder(e, changed);
        EXPECT_TRUE(changed);
        PlatformStru_Position p = Get("m2405-C-3000", '2');
        EXPECT_EQ(s.expect, p.StrikeFrozen) << s.result;
    }
    std::vector<PlatformStru_ExecOrderField> held;
    EXPECT_TRUE(store.IsExecOrderExist(held));
    EXPECT_EQ(1u, held.size());
}

// A futures lot opened by a trade has no second margin of its own; the position's second
// margin must follow its margin instead of losing its value.
TEST_F(PositionsStore, OpeningTradeKeepsSecondMargin) {
    QueryPosition("rb2405", '2', 2, 0);
    PlatformStru_PositionDetail& lot = Detail("rb2405", "9", '0', 1, true, 350, DBL_MAX);
    PositionDetailChanges changed;
    PlatformStru_PositionDetail snapshot;
    snapshot.IsNew = 1;
    changed[PositionDetailKey(lot)] = snapshot;
    store.UpdateByTrade(Trade("rb2405", '0', '0', 1, 3500, 2), changed, src.instruments["rb2405"]);
    PlatformStru_Position p = Get("rb2405", '2');
    EXPECT_EQ(3, p.Position);
    EXPECT_DOUBLE_EQ(1750, p.UseMargin);
    EXPECT_DOUBLE_EQ(1750, p.UseMarginEx);
    double m, mx;
    store.CalcBigSideMargin(m, mx);
    EXPECT_DOUBLE_EQ(1750, mx);
}

// The commission a trade adds to its own side equals what a rate arrival recomputes.
TEST_F(PositionsStore, CommissionOfASideAgreesAfterRate) {
    QueryPosition("rb2405", '2', 3, 0);
    PlatformStru_PositionDetail& lot = Detail("rb2405", "1", '0', 3, false, 2100, 2100);
    const PlatformStru_PositionDetail before = lot;
    lot.Volume = 2;
    lot.Margin = lot.ExchMargin = lot.MarginEx = 1400;
    PositionDetailChanges changed = {{PositionDetailKey(lot), before}};
    store.UpdateByTrade(Trade("rb2405", '1', '1', 1, 3510, 4), changed, src.instruments["rb2405"]);
    store.UpdateByTrade(Trade("rb2405", '1', '0', 1, 3510, 3), {}, src.instruments["rb2405"]);
    const double longAfterTrades = Get("rb2405", '2').Commission;
    const double shortAfterTrades = Get("rb2405", '3').Commission;
    EXPECT_DOUBLE_EQ(4, longAfterTrades);   // the closing sell worked on the long side
    EXPECT_DOUBLE_EQ(3, shortAfterTrades);  // the opening sell on the short side
    PlatformStru_InstrumentCommissionRate rate;
    Put(rate.InstrumentID, "rb2405");
    EXPECT_TRUE(store.UpdateByCommissionRate(rate));
    EXPECT_DOUBLE_EQ(longAfterTrades, Get("rb2405", '2').Commission);
    EXPECT_DOUBLE_EQ(shortAfterTrades, Get("rb2405", '3').Commission);
}

// A trade before the first quote leaves the lot's margin without value; once the details have
// their margin from the first quote, the position takes it.
TEST_F(PositionsStore, MarginWithoutValueTakenFromDetailsOnQuote) {
    PlatformStru_PositionDetail& lot = Detail("rb2405", "9", '0', 2, true, DBL_MAX, DBL_MAX);
    PositionDetailChanges changed;
    PlatformStru_PositionDetail snapshot;
    snapshot.IsNew = 1;
    changed[PositionDetailKey(lot)] = snapshot;
    store.UpdateByTrade(Trade("rb2405", '0', '0', 2, 3500, 1), changed, src.instruments["rb2405"]);
    EXPECT_EQ(DBL_MAX, Get("rb2405", '2').UseMargin);
    lot.Margin = lot.ExchMargin = 700;  // the details' quote update computed it
    src.SetQuote("rb2405", 3510);
    PlatformStru_BrokerTradingParams params;
    store.UpdateByQuot(src.quotes["rb2405"], src.instruments["rb2405"], false, params);
    PlatformStru_Position p = Get("rb2405", '2');
    EXPECT_DOUBLE_EQ(700, p.UseMargin);
    EXPECT_DOUBLE_EQ(700, p.UseMarginEx);
    EXPECT_DOUBLE_EQ(700, p.ExchangeMargin);
    EXPECT_DOUBLE_EQ(200, p.PositionProfit);
}

// On CZCE the details may close today's lots first; the position's today and yesterday volumes
// follow the lots the details actually closed.
TEST_F(PositionsStore, CloseSplitFollowsTheDetails) {
    QueryPosition("rb2405", '2', 5, 2);  // 3 of yesterday, 2 of today
    PlatformStru_PositionDetail& todayLot = Detail("rb2405", "7", '0', 2, true, 700, 700);
    const PlatformStru_PositionDetail before = todayLot;
    todayLot.Volume = 0;
    todayLot.Margin = todayLot.ExchMargin = todayLot.MarginEx = 0;
    PositionDetailChanges changed = {{PositionDetailKey(todayLot), before}};
    store.UpdateByTrade(Trade("rb2405", '1', '1', 2, 3500, 1), changed, src.instruments["rb2405"]);
    PlatformStru_Position p = Get("rb2405", '2');
    EXPECT_EQ(3, p.Position);
    EXPECT_EQ(0, p.TodayPosition);
    EXPECT_EQ(3, p.YdPositionRemain);
    EXPECT_DOUBLE_EQ(5 * 700 - 700, p.UseMargin);
    // Without detail information the plain close takes yesterday's volume first.
    store.UpdateByTrade(Trade("rb2405", '1', '1', 1, 3500, 1), {}, src.instruments["rb2405"]);
    p = Get("rb2405", '2');
    EXPECT_EQ(2, p.YdPositionRemain);
    EXPECT_EQ(0, p.TodayPosition);
}

TEST_F(PositionsStore, CloseTradeCostAndProfitFromDetails) {
    QueryPosition("rb2405", '2', 2, 2);
    PlatformStru_PositionDetail& lot = Detail("rb2405", "7", '0', 2, true, 700, 700);
    const PlatformStru_PositionDetail before = lot;
    lot.Volume = 1;
    lot.CloseProfitByDate = lot.CloseProfitByTrade = 100;
    lot.Margin = lot.ExchMargin = lot.MarginEx = 350;
    PositionDetailChanges changed = {{PositionDetailKey(lot), before}};
    store.UpdateByTrade(Trade("rb2405", '1', '3', 1, 3510, 1), changed, src.instruments["rb2405"]);
    PlatformStru_Position p = Get("rb2405", '2');
    EXPECT_EQ(1, p.Position);
    EXPECT_DOUBLE_EQ(35000, p.PositionCost);
    EXPECT_DOUBLE_EQ(100, p.CloseProfit);
    EXPECT_DOUBLE_EQ(35100, p.CloseAmount);
    EXPECT_DOUBLE_EQ(3500, p.AveragePositionPrice);
}

// A stop-loss close waiting untouched at the front ('b') holds its lots there: they are not
// closable until it is cancelled; a condition order the front keeps ('5'..) holds none.
TEST_F(PositionsStore, StopCloseWaitingAtTheFrontHoldsItsLots) {
    QueryPosition("rb2405", '2', 3, 0);
    const PlatformStru_InstrumentInfo inst = src.instruments["rb2405"];
    const struct { char contingent; char status; int frozen; } steps[] = {
        {'2', 'b', 1}, {'2', '5', 0}, {'3', 'b', 1}, {'3', '5', 0}, {'6', 'b', 0}};
    PlatformStru_OrderInfo previous;
    for (const auto& s : steps) {
        PlatformStru_OrderInfo o = CloseOrder(s.status, 1);
        o.ContingentCondition = s.contingent;
        store.UpdateByOrder(o, previous, inst);
        previous = o;
        const PlatformStru_Position p = Get("rb2405", '2');
        EXPECT_EQ(s.frozen, p.CloseOrderVolume) << s.contingent << s.status;
        EXPECT_EQ(3 - s.frozen, p.CanCloseVolume) << s.contingent << s.status;
    }
}

// With FreezeOrderUnknownStatus on, an order of unknown status ('a') is a working order: the
// position counts its close volume as the orders store does, and drops it once it ends.
TEST_F(PositionsStore, UnknownStatusCloseOrderCountsWhenSwitchOn) {
    struct Switch {
        explicit Switch(bool on) { Make(on); }
        ~Switch() { Make(false); }
        static void Make(bool on) {
            std::atomic<int> i{1}, s{1};
            CPlatformDataMgr_Orders orders(&i, &s, nullptr, nullptr, nullptr, 3, 3, on);
        }
    } on(true);
    QueryPosition("rb2405", '2', 10, 7);
    const PlatformStru_InstrumentInfo inst = src.instruments["rb2405"];
    const struct { char status; int remaining; int frozen; } steps[] = {{'a', 4, 4}, {'3', 4, 4}, {'5', 4, 0}};
    PlatformStru_OrderInfo previous;
    for (const auto& s : steps) {
        PlatformStru_OrderInfo o = CloseOrder(s.status, s.remaining);
        store.UpdateByOrder(o, previous, inst);
        previous = o;
        const PlatformStru_Position p = Get("rb2405", '2');
        EXPECT_EQ(s.frozen, p.CloseOrderVolume) << s.status;
        EXPECT_EQ(10 - s.frozen, p.CanCloseVolume) << s.status;
    }
}

// A position rebuilt from the orders store counts the frozen commission of its waiting open and
// close orders; when either order ends, its report takes exactly that order's share back out.
TEST(PositionsStoreFrozen, EndedOrderLeavesNoFrozenCommissionAfterRebuild) {
    auto order = [](char direction, char offset, char status, double margin, double commission) {
        PlatformStru_OrderInfo o = CloseOrder(status, 1);
        o.Direction = direction;
        o.CombOffsetFlag[0] = offset;
        o.freezeMargin = margin;
        o.freezeCommission = commission;
        return o;
    };
    const PlatformStru_OrderInfo waitingClose = order('1', '1', '3', 0, 1.5);
    const PlatformStru_OrderInfo waitingOpen = order('0', '0', '3', 350, 3);
    const struct {
        const char* what;
        PlatformStru_OrderInfo ended, previous;
        double margin, commission;  // what the other order alone leaves frozen
    } cases[] = {
        {"close filled", order('1', '1', '0', 0, 0), waitingClose, 350, 3},
        {"close cancelled", order('1', '1', '5', 0, 0), waitingClose, 350, 3},
        {"close-today cancelled", order('1', '3', '5', 0, 0), order('1', '3', '1', 0, 1.5), 350, 3},
        {"open cancelled", order('0', '0', '5', 0, 0), waitingOpen, 0, 1.5},
    };
    for (const auto& c : cases) {
        PositionStoreFixture f;
        const PlatformStru_InstrumentInfo& inst = f.src.AddInstrument("rb2405", '1', 10);
        f.src.frozenMargin = 350;  // both orders waiting
        f.src.frozenCommission = 4.5;
        f.store.UpdateByTrade(f.Trade("rb2405", '0', '0', 2, 3500, 1), {}, inst);  // creates and rebuilds
        PlatformStru_Position p = f.Get("rb2405", '2');
        ASSERT_EQ(2, p.Position) << c.what;
        ASSERT_DOUBLE_EQ(4.5, p.FrozenCommission) << c.what;

        f.store.UpdateByOrder(c.ended, c.previous, inst);
        p = f.Get("rb2405", '2');
        EXPECT_DOUBLE_EQ(c.margin, p.FrozenMargin) << c.what;
        EXPECT_DOUBLE_EQ(c.commission, p.FrozenCommission) << c.what;
    }
}
