// Profit-and-loss orders against the in-process simulated front: fills make details, legs fire
// locally or are held at the front, closing trades keep details within the position.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "terminal/trading/OrderHelpers.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/trading/PlatformStru_Positions.h"
#include "tests/localorder/EngineFrontFixture.h"

namespace {

using localordertest::NoticeSink;
using localordertest::Pump;
using localordertest::SeenStatuses;
using simfront::WaitUntil;

constexpr const char* kPlInstrument = "rb2510";

struct PLFront : localordertest::EngineFrontFixture {
    void SetUp() override {
        EngineFrontFixture::SetUp();
        if (HasFatalFailure())
            return;
        front.SetQuoteRate(0);
        // The start-up's instrument query: the data center keeps orders of known instruments.
        // Positions are not queried: the data center knows those of the day's trades only.
        proxy->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
        PlatformStru_InstrumentInfo info;
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetInstrumentInfo(kPlInstrument, info) == 0; }));
        proxy->NotifyInitQrySucc();
        proxy->ReCalcuAsInitQrySucc();
        proxy->SetSubscribeStatus(kPlInstrument, 8100, 0);
        ASSERT_TRUE(front.SetQuote(kPlInstrument, 3090, 10, 3110, 10));
    }
    // Sends a limit buy-open and adds its PL order: take-profit 20 above and stop-loss 20 below
    // the order price, on the last price.
    int SendPL(int volume, double price, bool server) {
        PlatformStru_InputOrder req = simfront::BuyOpenOne(kPlInstrument, price);
        req.VolumeTotalOriginal = volume;
        CCritSecGuard guard(engine->GetMutex());
        EXPECT_EQ(InsertOrderByAccount(req), 0);
        LocalPLOrder o;
        std::memset(&o, 0, sizeof o);
        o.nStatus = 1;
        o.bIsRunInServer = server;
        o.ref.RequestID = req.RequestID;
        std::strcpy(o.InstrumentID, kPlInstrument);
        o.orderSrc.nSourceKind = 1;
        o.orderSrc.bIsBuy = 1;
        o.orderSrc.fPrice = price;
        o.orderSrc.nVolume = volume;
        std::strcpy(o.orderSrc.InstrumentID, kPlInstrument);
        o.plparam = localordertest::PLParam(20, 20, 2, 0);
        return engine->OrderPLAdd(o);
    }
    // Pumps the engine until the tables satisfy the condition.
    bool EngineUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            Pump();
            CCritSecGuard guard(engine->GetMutex());
            return done();
        });
    }
    std::map<int, LocalPLDetail> Details() {
        CCritSecGuard guard(engine->GetMutex());
        return engine->PLDetails();
    }
    // A buy of 3 at 3105 that one quote fills in two parts, 2 at 3104 and 1 at 3105: two details.
    void FillInTwoParts(bool server) {
        pl = SendPL(3, 3105, server);
        ASSERT_TRUE(EngineUntil([&] { return engine->PLOrders().at(pl).nStatus == 3; }));
        ASSERT_TRUE(front.SetQuote(kPlInstrument, 3090, 10, 3104, 2));
        ASSERT_TRUE(EngineUntil([&] { return engine->PLDetails().size() == 2; }));
    }
    int pl = 0;
};

TEST_F(PLFront, TwoFillsMakeTwoDetailsAndTheTakeProfitFires) {
    FillInTwoParts(false);
    EXPECT_TRUE(EngineUntil([&] { return engine->PLOrders().at(pl).nStatus == 5; }));
    const std::map<int, LocalPLDetail> details = Details();
    const int volumes[] = {2, 1};
    const double diffs[] = {-1, 0};
    int i = 0;
    for (const auto& e : details) {
        const LocalPLDetail& d = e.second;
        SCOPED_TRACE(i);
        EXPECT_EQ(d.nPLNum, pl);
        EXPECT_EQ(d.orderSrc.nVolume, volumes[i]);
        EXPECT_DOUBLE_EQ(d.fFillPriceDiff, diffs[i++]);
        EXPECT_EQ(d.orderSrc.bIsBuy, 0);
        EXPECT_DOUBLE_EQ(d.orderSrc.fPrice, 3105);
        EXPECT_DOUBLE_EQ(d.fStopGainTriggerPrice, 3125);
        EXPECT_DOUBLE_EQ(d.fStopLoseTriggerPrice, 3085);
        EXPECT_NE(d.ref.TradeID[0], 0);
        CCritSecGuard guard(engine->GetMutex());
        EXPECT_EQ(engine->ConditionOrders().at(d.refGain.QMID).nConditionType, 2);
        EXPECT_EQ(engine->ConditionOrders().at(d.refLose.QMID).nConditionType, 1);
    }
    EXPECT_STRNE(details.begin()->second.ref.TradeID, details.rbegin()->second.ref.TradeID);

    // Over the take-profit: both details' take-profit legs go out; partners deleted.
    ASSERT_TRUE(front.SetQuote(kPlInstrument, 3124, 10, 3126, 10));
    ASSERT_TRUE(EngineUntil([&] {
        for (const auto& e : engine->PLDetails())
            if (e.second.nStatus != 3)
                return false;
        return true;
    }));
    CCritSecGuard guard(engine->GetMutex());
    for (const auto& e : engine->PLDetails()) {
        EXPECT_EQ(engine->ConditionOrders().at(e.second.refGain.QMID).nStatus, 3);
        EXPECT_EQ(engine->ConditionOrders().at(e.second.refLose.QMID).nStatus, 2);
    }
}

// Run in the server: both legs are held at the front and accepted; a closing trade shrinks
// the oldest detail, whose legs are cancelled and sent again with the smaller volume.
TEST_F(PLFront, ServerLegsAreHeldAndAClosingTradeResizesTheOldestDetail) {
    FillInTwoParts(true);
    ASSERT_TRUE(EngineUntil([&] {
        for (const auto& e : engine->PLDetails())
            if (e.second.nGainLegState != 3 || e.second.nLoseLegState != 3)
                return false;
        return true;
    }));
    std::map<int, LocalPLDetail> details = Details();
    const LocalPLDetail first = details.begin()->second;
    EXPECT_EQ(SeenStatuses(first.refGain.RequestID)[0], 'b');
    EXPECT_EQ(SeenStatuses(first.refLose.RequestID)[0], 'b');
    EXPECT_EQ(first.refGain.OrderStatus, 'b');
    EXPECT_EQ(std::string(first.refGain.OrderSysID).substr(0, 5), "TJBD_");
    {
        CCritSecGuard guard(engine->GetMutex());
        EXPECT_TRUE(engine->ConditionOrders().empty());
        EXPECT_EQ(engine->GetPosiPLVolume("", kPlInstrument, 0, 0, 0), 3);
    }

    // Close one lot at the bid: 2 closable against 3 covered.
    PlatformStru_InputOrder close = simfront::BuyOpenOne(kPlInstrument, 3090);
    close.Direction = '1';
    close.CombOffsetFlag[0] = '3';
    {
        CCritSecGuard guard(engine->GetMutex());
        ASSERT_EQ(InsertOrderByAccount(close), 0);
    }
    ASSERT_TRUE(EngineUntil([&] {
        const LocalPLDetail& d = engine->PLDetails().at(first.QMID);
        return d.orderSrc.nVolume == 1 && d.refGain.RequestID == first.refGain.RequestID &&
               std::strcmp(d.refGain.OrderSysID, first.refGain.OrderSysID) != 0 &&
               std::strcmp(d.refLose.OrderSysID, first.refLose.OrderSysID) != 0;
    }));
    details = Details();
    EXPECT_EQ(details.rbegin()->second.orderSrc.nVolume, 1);
    EXPECT_EQ(details.rbegin()->second.nStatus, 1);
    // The old legs were cancelled at the front; their replacements are held there.
    EXPECT_EQ(SeenStatuses(first.refGain.RequestID).back(), '5');
    EXPECT_EQ(SeenStatuses(first.refLose.RequestID).back(), '5');
    EXPECT_EQ(details.begin()->second.refGain.OrderStatus, 'b');
    // The old legs' cancels completed the resized detail (its replacements still work at the front).
    EXPECT_EQ(details.begin()->second.nStatus, 5);
    CCritSecGuard guard(engine->GetMutex());
    EXPECT_TRUE(engine->ConditionOrders().empty());
}

// The account's condition-order quota is used up by the take-profit leg: the stop-loss leg is
// refused with 53, gets leg state 4 and the failure notice names its detail and leg.
TEST_F(PLFront, QuotaRefusalFailsTheServerLeg) {
    ASSERT_TRUE(front.SetConditionQuota(simfront::kBroker, simfront::kUser, 1));
    NoticeSink sink;
    engine->AddListener(&sink);
    pl = SendPL(1, 3110, true);
    ASSERT_TRUE(EngineUntil([&] {
        return engine->PLDetails().size() == 1 && engine->PLDetails().begin()->second.nLoseLegState == 4;
    }));
    const LocalPLDetail d = Details().begin()->second;
    EXPECT_EQ(d.nStatus, 1);
    ASSERT_TRUE(EngineUntil([&] { return engine->PLDetails().begin()->second.nGainLegState == 3; }));
    Pump();
    int failures = 0;
    for (const auto& n : sink.got) {
        if (n.type != wxEVT_LOCALORDER_SERVCOND_FAIL)
            continue;
        ++failures;
        EXPECT_EQ(n.id, d.QMID);
        EXPECT_EQ(n.extra, 2);
        EXPECT_EQ(n.text, kPlInstrument);
    }
    EXPECT_EQ(failures, 1);
    engine->RemoveListener(&sink);
}

// After login: a PL order whose order the service does not know disappears, a condition order
// never sent stays (also one ended at a rollover), a sent one unknown to the service goes; a known
// PL order takes its state.
TEST_F(PLFront, LoginPassKeepsOnlyWhatTheServiceKnows) {
    pl = SendPL(1, 3000, false);
    ASSERT_TRUE(EngineUntil([&] { return engine->PLOrders().at(pl).nStatus == 3; }));
    CCritSecGuard guard(engine->GetMutex());
    LocalPLOrder unknown = engine->PLOrders().at(pl);
    unknown.ref.FrontID += 100;
    const int gone = engine->OrderPLAdd(unknown);
    LocalConditionOrder c;
    std::memset(&c, 0, sizeof c);
    c.nStatus = 1;
    std::strcpy(c.InstrumentID, kPlInstrument);
    const int unsent = engine->OrderConditionAdd(c);
    c.nStatus = 3;
    c.ref.RequestID = 999;
    const int sent = engine->OrderConditionAdd(c);
    c.nStatus = kCondStatusExpired;
    c.ref.RequestID = 0;
    const int ended = engine->OrderConditionAdd(c);
    // The stored state is forgotten; the service's order brings it back.
    LocalPLOrder known = engine->PLOrders().at(pl);
    known.nStatus = 1;
    engine->OrderPLModify(pl, known);
    engine->SyncWithServerOrders();
    EXPECT_EQ(engine->PLOrders().count(gone), 0u);
    ASSERT_EQ(engine->PLOrders().count(pl), 1u);
    EXPECT_EQ(engine->PLOrders().at(pl).nStatus, 3);
    EXPECT_EQ(engine->ConditionOrders().count(unsent), 1u);
    EXPECT_EQ(engine->ConditionOrders().count(sent), 0u);
    EXPECT_EQ(engine->ConditionOrders().count(ended), 1u);
}

// A server take-profit touched at the front completes its detail and counts nothing; the
// untouched stop-loss leg still counts, and with nothing left to close the detail's deletion
// is refused and that leg stays held at the front.
TEST_F(PLFront, TouchedServerLegCompletesTheDetailAndItsPartnerStaysHeld) {
    pl = SendPL(1, 3110, true);
    ASSERT_TRUE(EngineUntil([&] {
        return engine->PLDetails().size() == 1 && engine->PLDetails().begin()->second.nGainLegState == 3 &&
               engine->PLDetails().begin()->second.nLoseLegState == 3;
    }));
    const LocalPLDetail held = Details().begin()->second;
    ASSERT_TRUE(front.SetQuote(kPlInstrument, 3129, 10, 3131, 10)); // last 3130 over the take-profit
    ASSERT_TRUE(EngineUntil([&] { return engine->PLDetails().at(held.QMID).nStatus == 5; }));
    {
        CCritSecGuard guard(engine->GetMutex());
        const LocalPLDetail& d = engine->PLDetails().at(held.QMID);
        EXPECT_EQ(d.refGain.OrderStatus, 'c');
        EXPECT_EQ(engine->GetPLDetailLegVolume(d.refGain, kPlInstrument, true), 0);
        EXPECT_EQ(engine->GetPLDetailVolume(d), 1);
    }
    // Nothing left to close: the deletion of the completed detail is refused, no cancel is sent.
    {
        CCritSecGuard guard(engine->GetMutex());
        PlatformStru_Position empty;
        std::strcpy(empty.InstrumentID, kPlInstrument);
        empty.PosiDirection = '2';
        empty.HedgeFlag = '1';
        empty.Position = empty.CanCloseVolume = 0;
        EXPECT_EQ(engine->AsyncVolumePosiAndPL(empty), 0);
    }
    Pump();
    CCritSecGuard guard(engine->GetMutex());
    EXPECT_EQ(engine->PLDetails().at(held.QMID).nStatus, 5);
    EXPECT_EQ(SeenStatuses(held.refLose.RequestID), "b");
}

} // namespace
