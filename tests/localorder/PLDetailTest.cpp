// Profit-and-loss details without a trading service: leg prices, deletion, conversion and the
// coverage of positions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "terminal/config/OwnSession.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/trading/PlatformStru_Positions.h"
#include "tests/localorder/LocalOrderTestUtil.h"

namespace {

using localordertest::LocalOrderTest;
using localordertest::NoticeSink;
using localordertest::Pump;

LocalPLOrder PLOrder(bool buy, bool market, double price, int priceBase) {
    LocalPLOrder o;
    std::memset(&o, 0, sizeof o);
    o.nStatus = 3;
    std::strcpy(o.InstrumentID, "rb2510");
    o.orderSrc.nSourceKind = 1;
    o.orderSrc.bIsBuy = buy;
    o.orderSrc.bIsMarket = market;
    o.orderSrc.fPrice = price;
    o.orderSrc.nVolume = 5;
    std::strcpy(o.orderSrc.InstrumentID, "rb2510");
    o.plparam = localordertest::PLParam(20, 10, priceBase, 2);
    return o;
}

PlatformStru_TradeInfo Fill(double price, int volume, const char* tradeId) {
    PlatformStru_TradeInfo t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    std::strcpy(t.InstrumentID, "rb2510");
    std::strcpy(t.TradeID, tradeId);
    t.OffsetFlag = '0';
    t.Price = price;
    t.Volume = volume;
    return t;
}

struct PLDetailTest : LocalOrderTest {
    const LocalPLDetail& Detail(int id) { return engine->PLDetails().at(id); }
    const LocalConditionOrder& Leg(int id) { return engine->ConditionOrders().at(id); }
    // A detail with local legs of the given volume closing a long (sell) or short (buy) position.
    int AddDetail(int volume, bool buy, int hedge = 0, int offsetKind = 1) {
        LocalPLDetail d;
        std::memset(&d, 0, sizeof d);
        std::strcpy(d.InstrumentID, "rb2510");
        std::strcpy(d.orderSrc.InstrumentID, "rb2510");
        d.orderSrc.nOffsetKind = offsetKind;
        d.orderSrc.bIsBuy = buy;
        d.orderSrc.nHedgeStatus = hedge;
        d.orderSrc.fPrice = 3000;
        d.orderSrc.nVolume = volume;
        d.plparam = localordertest::PLParam(10, 10, 2, 0);
        engine->MakePosiPLDetailAndRun(d);
        return d.QMID;
    }
    static PlatformStru_Position Long(int closable, char hedge = '1') {
        PlatformStru_Position p;
        std::strcpy(p.InstrumentID, "rb2510");
        p.PosiDirection = '2';
        p.HedgeFlag = hedge;
        p.Position = closable;
        p.CanCloseVolume = closable;
        return p;
    }
};

// Leg prices of a fill: the detail closes the opposite side; a limit order's basis is its own
// price (the better fill shows in fFillPriceDiff), a market order's the fill price.
TEST_F(PLDetailTest, FillMakesADetailWithTheLegPricesOfItsSide) {
    struct Case {
        const char* name;
        bool buy, market;
        int priceBase;
        double orderPrice, fillPrice;
        double basis, diff, gainTrigger, loseTrigger;
        int gainCompare, loseCompare;
        double gainOrderPrice, loseOrderPrice;
    };
    const Case cases[] = {
        // A buy opens long: a selling detail, take-profit above with ">=", stop-loss below "<=".
        {"buy limit, order basis", true, false, 2, 3105, 3100, 3105, -5, 3125, 3095, 2, 1, 3123, 3093},
        {"buy limit, fill basis", true, false, 1, 3105, 3100, 3105, -5, 3120, 3090, 2, 1, 3118, 3088},
        {"buy market", true, true, 2, 0, 3100, 3100, 0, 3120, 3090, 2, 1, 3118, 3088},
        // A sell opens short: a buying detail, take-profit below with "<=", stop-loss above ">=".
        {"sell limit", false, false, 2, 3095, 3100, 3095, 5, 3075, 3105, 1, 2, 3077, 3107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = NewEngine();
        LocalPLOrder o = PLOrder(c.buy, c.market, c.orderPrice, c.priceBase);
        o.QMID = 7;
        std::strcpy(o.ref.Account, "880001");
        ASSERT_EQ(engine->MakePLDetailAndRun(o, Fill(c.fillPrice, 2, "  1001")), 1);
        ASSERT_EQ(engine->PLDetails().size(), 1u);
        const LocalPLDetail& d = Detail(1);
        EXPECT_EQ(d.nStatus, 1);
        EXPECT_EQ(d.nPLNum, 7);
        EXPECT_STREQ(d.ref.TradeID, "  1001");
        EXPECT_EQ(d.orderSrc.nOffsetKind, 1);
        EXPECT_EQ(d.orderSrc.bIsBuy, c.buy ? 0 : 1);
        EXPECT_EQ(d.orderSrc.nVolume, 2);
        EXPECT_DOUBLE_EQ(d.orderSrc.fPrice, c.basis);
        EXPECT_DOUBLE_EQ(d.fFillPriceDiff, c.diff);
        EXPECT_DOUBLE_EQ(d.fStopGainTriggerPrice, c.gainTrigger);
        EXPECT_DOUBLE_EQ(d.fStopLoseTriggerPrice, c.loseTrigger);
        EXPECT_DOUBLE_EQ(d.fStopGainOrderPrice, c.gainOrderPrice);
        EXPECT_DOUBLE_EQ(d.fStopLoseOrderPrice, c.loseOrderPrice);
        EXPECT_DOUBLE_EQ(d.fExtremePrice, DBL_MAX);
        const LocalConditionOrder& gain = Leg(d.refGain.QMID);
        const LocalConditionOrder& lose = Leg(d.refLose.QMID);
        for (const LocalConditionOrder* leg : {&gain, &lose}) {
            EXPECT_EQ(leg->nStatus, 1);
            EXPECT_EQ(leg->bIsPLLeg, 1);
            EXPECT_EQ(leg->nPLNum, 7);
            EXPECT_EQ(leg->nPLDetailNum, 1);
            EXPECT_EQ(leg->nPriceType, 1);
            EXPECT_EQ(leg->orderSrc.nVolume, 2);
            EXPECT_STREQ(leg->ref.Account, "880001");
        }
        EXPECT_DOUBLE_EQ(gain.fConditionPrice, c.gainTrigger);
        EXPECT_DOUBLE_EQ(lose.fConditionPrice, c.loseTrigger);
        EXPECT_EQ(gain.nConditionType, c.gainCompare);
        EXPECT_EQ(lose.nConditionType, c.loseCompare);
        EXPECT_DOUBLE_EQ(gain.orderSrc.fPrice, c.gainOrderPrice);
        EXPECT_DOUBLE_EQ(lose.orderSrc.fPrice, c.loseOrderPrice);
    }
}

// Opposite best prices: a buying leg watches the ask, a selling leg the bid; a leg that is not
// wanted keeps no order price and no reference.
TEST_F(PLDetailTest, OppositeBestPriceAndAnUnwantedLeg) {
    for (bool buy : {true, false}) {
        engine = NewEngine();
        LocalPLOrder o = PLOrder(buy, false, 3100, 2);
        o.plparam.nTriggerPriceType = 2;
        o.plparam.bDoStopLose = 0;
        engine->MakePLDetailAndRun(o, Fill(3100, 1, "1"));
        const LocalPLDetail& d = Detail(1);
        EXPECT_EQ(Leg(d.refGain.QMID).nPriceType, buy ? 2 : 3); // the detail closes the other way
        EXPECT_DOUBLE_EQ(d.fStopLoseOrderPrice, DBL_MAX);
        EXPECT_EQ(d.refLose.QMID, 0);
        EXPECT_EQ(engine->ConditionOrders().size(), 1u);
    }
}

// Deleting: an active detail takes its local legs along; a fired or completed one is refused
// and keeps them. PL orders are deleted only while paused or active.
TEST_F(PLDetailTest, DeleteOnlyWorkingDetailsWithTheirLegs) {
    const int active = AddDetail(2, false);
    const int fired = AddDetail(2, false);
    A(*engine).m_mapPLDetailOrder[fired].nStatus = 3;
    const LocalPLDetail a = Detail(active), f = Detail(fired);
    EXPECT_EQ(engine->OrderPLDetailSetStatus(99, 2, true), 0);
    EXPECT_EQ(engine->OrderPLDetailSetStatus(fired, 2, true), 0);
    EXPECT_EQ(Detail(fired).nStatus, 3);
    EXPECT_EQ(Leg(f.refGain.QMID).nStatus, 1);
    EXPECT_EQ(engine->OrderPLDetailSetStatus(active, 2, true), 1);
    EXPECT_EQ(Detail(active).nStatus, 2);
    EXPECT_EQ(Leg(a.refGain.QMID).nStatus, 2);
    EXPECT_EQ(Leg(a.refLose.QMID).nStatus, 2);

    LocalPLOrder o = PLOrder(true, false, 3100, 2);
    o.nStatus = 1;
    const int id = engine->OrderPLAdd(o);
    EXPECT_EQ(engine->PLOrders().at(id).nChangeCount, 1);
    EXPECT_EQ(engine->OrderPLSetStatus(id, 4), 1);
    EXPECT_EQ(engine->OrderPLSetStatus(id, 2), 0);
    EXPECT_EQ(engine->OrderPLSetStatus(99, 1), 0);
    EXPECT_EQ(engine->PLOrders().at(id).nChangeCount, 2);
}

// Converting a refused server leg: only a server leg of a working detail.
TEST_F(PLDetailTest, ConvertOnlyAServerLegOfAWorkingDetail) {
    LocalPLDetail d;
    std::memset(&d, 0, sizeof d);
    d.QMID = 4;
    d.nStatus = 1;
    d.bGainIsServ = 1;
    std::strcpy(d.InstrumentID, "rb2510");
    d.orderSrc.bIsBuy = 1;
    d.orderSrc.fPrice = 3000;
    d.orderSrc.nVolume = 1;
    d.plparam = PLOrder(false, false, 3000, 2).plparam;
    d.refGain.RequestID = 55;
    d.nGainLegState = 4;
    A(*engine).m_mapPLDetailOrder[4] = d;
    EXPECT_EQ(engine->ConvertPLDetailLegToLocal(4, 1), 0); // the stop-loss leg is local
    EXPECT_EQ(engine->ConvertPLDetailLegToLocal(5, 0), 0);
    A(*engine).m_mapPLDetailOrder[4].nStatus = 5;
    EXPECT_EQ(engine->ConvertPLDetailLegToLocal(4, 0), 0);
    A(*engine).m_mapPLDetailOrder[4].nStatus = 1;
    EXPECT_TRUE(engine->ConditionOrders().empty());
    EXPECT_EQ(engine->ConvertPLDetailLegToLocal(4, 0), 1);
    const LocalPLDetail& now = Detail(4);
    EXPECT_EQ(now.bGainIsServ, 0);
    ASSERT_EQ(engine->ConditionOrders().size(), 1u);
    const LocalConditionOrder& leg = Leg(now.refGain.QMID);
    EXPECT_EQ(leg.nPLDetailNum, 4);
    EXPECT_DOUBLE_EQ(leg.fConditionPrice, 2980); // a buying leg takes profit below
    EXPECT_EQ(now.refGain.RequestID, 55);        // a late error for it finds its condition order
}

// Coverage: details of 4, 5 and 3 lots over a long position; excess is taken oldest first.
TEST_F(PLDetailTest, ClosableVolumeShrinksOrDeletesTheOldestDetails) {
    struct Case {
        int closable;
        int volumes[3];
        int states[3];
        int result;
    };
    const Case cases[] = {
        {10, {2, 5, 3}, {1, 1, 1}, 1},
        {3, {4, 5, 3}, {2, 2, 1}, 0},
        {12, {4, 5, 3}, {1, 1, 1}, 0},
        {static_cast<int>(0xFEEEFEEE), {4, 5, 3}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closable);
        engine = NewEngine();
        const int ids[3] = {AddDetail(4, false), AddDetail(5, false), AddDetail(3, false)};
        // Untouched: another hedge, the other direction.
        const int otherHedge = AddDetail(6, false, 1);
        const int otherSide = AddDetail(6, true);
        EXPECT_EQ(engine->GetPosiPLVolume("", "rb2510", 0, 0, 0), 12);
        EXPECT_EQ(engine->AsyncVolumePosiAndPL(Long(c.closable)), c.result);
        for (int i = 0; i < 3; ++i) {
            const LocalPLDetail& d = Detail(ids[i]);
            EXPECT_EQ(d.orderSrc.nVolume, c.volumes[i]) << i;
            EXPECT_EQ(d.nStatus, c.states[i]) << i;
            EXPECT_EQ(Leg(d.refGain.QMID).orderSrc.nVolume, c.volumes[i]) << i;
            EXPECT_EQ(Leg(d.refLose.QMID).nStatus, c.states[i]) << i;
        }
        EXPECT_EQ(Detail(otherHedge).nStatus, 1);
        EXPECT_EQ(Detail(otherHedge).orderSrc.nVolume, 6);
        EXPECT_EQ(Detail(otherSide).nStatus, 1);
        EXPECT_EQ(Detail(otherSide).orderSrc.nVolume, 6);
    }
}

// A detail whose legs no longer work covers nothing and does not use up the excess; the
// offset filter counts close-today or close details only; a shrink never empties a detail.
TEST_F(PLDetailTest, LegsThatNoLongerWorkCoverNothing) {
    const int spent = AddDetail(4, false);
    const int today = AddDetail(5, false);
    const int older = AddDetail(3, false, 0, 2);
    const LocalPLDetail s = Detail(spent);
    engine->OrderConditionSetStatus(s.refGain.QMID, 3, false);
    engine->OrderConditionSetStatus(s.refLose.QMID, 2, false);
    A(*engine).m_mapPLDetailOrder[spent].nStatus = 3;
    EXPECT_EQ(engine->GetPLDetailVolume(Detail(spent)), 0);
    EXPECT_EQ(engine->GetPosiPLVolume("", "rb2510", 0, 0, 1), 5);
    EXPECT_EQ(engine->GetPosiPLVolume("", "rb2510", 0, 0, 2), 3);
    EXPECT_EQ(engine->OrderPLDetailChange(today, 5), 0);
    EXPECT_EQ(engine->AsyncVolumePosiAndPL(Long(6)), 1);
    EXPECT_EQ(Detail(spent).nStatus, 3); // its deletion is refused
    EXPECT_EQ(Detail(today).orderSrc.nVolume, 3);
    EXPECT_EQ(Detail(older).orderSrc.nVolume, 3);
}

// Without quote limits a leg priced at the limits takes them from the quote that fires it; a
// server leg without them is not sent and reported failed.
TEST_F(PLDetailTest, LimitPricedLegTakesTheLimitsWhenItFires) {
    LocalPLOrder o = PLOrder(true, false, 3100, 2);
    o.plparam.nOrderPriceMode = 1;
    engine->MakePLDetailAndRun(o, Fill(3100, 1, "1"));
    const LocalPLDetail d = Detail(1);
    EXPECT_DOUBLE_EQ(Leg(d.refGain.QMID).orderSrc.fPrice, 0);
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    std::strcpy(q.InstrumentID, "rb2510");
    q.LastPrice = 3120;
    q.BidPrice1 = q.AskPrice1 = DBL_MAX;
    q.UpperLimitPrice = 3300;
    q.LowerLimitPrice = 2900;
    engine->DoConditionOrder(q);
    const LocalConditionOrder& fired = Leg(d.refGain.QMID);
    EXPECT_EQ(fired.nStatus, 3);
    EXPECT_DOUBLE_EQ(fired.orderSrc.fPrice, 2900); // a selling leg at the limit-down price
    EXPECT_EQ(Leg(d.refLose.QMID).nStatus, 2);
    EXPECT_EQ(Detail(1).nStatus, 3);

    engine = NewEngine();
    o.bIsRunInServer = 1;
    NoticeSink sink;
    engine->AddListener(&sink);
    engine->MakePLDetailAndRun(o, Fill(3100, 1, "2"));
    EXPECT_EQ(Detail(1).nGainLegState, 4);
    EXPECT_EQ(Detail(1).nLoseLegState, 4);
    EXPECT_EQ(Detail(1).refGain.RequestID, 0);
    Pump();
    ASSERT_FALSE(sink.got.empty());
    EXPECT_EQ(sink.got.back().type, wxEVT_LOCALORDER_PLDETAIL_CHANGED);
    EXPECT_EQ(sink.got.back().id, 1);
    engine->RemoveListener(&sink);
}

// A server leg that the service refuses to send has no order anywhere: leg state 4.
TEST_F(PLDetailTest, ServerLegRefusedByTheServiceFails) {
    LocalPLOrder o = PLOrder(true, false, 3100, 2);
    o.bIsRunInServer = 1;
    engine->MakePLDetailAndRun(o, Fill(3100, 1, "1"));
    EXPECT_EQ(Detail(1).nGainLegState, 4);
    EXPECT_EQ(Detail(1).nLoseLegState, 4);
    EXPECT_TRUE(engine->ConditionOrders().empty());
}

// A closing trade of a position the service does not know: the position counts as empty, so
// every working detail of that instrument, side and hedge goes.
TEST_F(PLDetailTest, ClosingTradeOfAnUnknownPositionDeletesItsDetails) {
    const int a = AddDetail(2, false), b = AddDetail(1, false);
    const int otherSide = AddDetail(1, true);
    PlatformStru_TradeInfo t = Fill(3000, 1, "9");
    t.OffsetFlag = '3';
    t.Direction = '1'; // a sell closes the long position
    t.HedgeFlag = '1';
    A(*engine).OnTrade(t);
    EXPECT_EQ(Detail(a).nStatus, 2);
    EXPECT_EQ(Detail(b).nStatus, 2);
    EXPECT_EQ(Detail(otherSide).nStatus, 1);
}

// Cancel returns of a PL order: 6 after no trade, 7 after a partial fill, 8 while still active.
TEST_F(PLDetailTest, CancelledPLOrderStates) {
    AddOwnSession(11, 22);
    const int cases[][2] = {{3, 6}, {4, 7}, {1, 8}};
    for (const auto& c : cases) {
        engine = NewEngine();
        LocalPLOrder o = PLOrder(true, false, 3100, 2);
        o.nStatus = c[0];
        o.ref.RequestID = 31;
        const int id = engine->OrderPLAdd(o);
        PlatformStru_OrderInfo r;
        r.FrontID = 11;
        r.SessionID = 22;
        r.RequestID = 31;
        r.OrderStatus = '5';
        A(*engine).OnOrderReturn(r);
        EXPECT_EQ(engine->PLOrders().at(id).nStatus, c[1]) << c[0];
        EXPECT_EQ(engine->PLOrders().at(id).nSendState, 4);
        EXPECT_EQ(engine->PLOrders().at(id).nChangeCount, 3);
    }
}

} // namespace
