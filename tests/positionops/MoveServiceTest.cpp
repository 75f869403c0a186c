// The move and swap service against a stand-in trading service: packages are injected at the
// data-center callbacks in a real front's notice order, and the tick is called directly (one call,
// one second).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>

#include "tests/positionops/MoveServiceTestUtil.h"

using namespace movetest;

namespace {

struct MoveService : ::testing::Test {
    FakePort port;
    Window win;
    CMovePositionServiceThread* svc = nullptr;
    std::vector<int> tasks;

    void SetUp() override {
        CMovePositionServiceThread::SetPort(&port);
        svc = CMovePositionServiceThread::GetInstance();
        port.exchanges = {{"rb2510", "SHFE"}, {"rb2601", "SHFE"}, {"SR509", "CZCE"}};
        port.SetQuote("rb2510", 3500, 3499, 3501, 3700, 3300);
        port.SetQuote("rb2601", 3520, 3519, 3521, 3720, 3320);
        port.SetQuote("SR509", 5800, 5799, 5801, 6000, 5600);
    }
    void TearDown() override {
        StopAll();
        CMovePositionServiceThread::SetPort(nullptr);
    }
    // Stops the tasks of earlier cases, so that their orders and ticks stay out of the next.
    void StopAll() {
        {
            CMovePositionLock lock(svc);
            for (int id : tasks)
                svc->StopTask(id);
        }
        Drain();
        port.inserts.clear();
        port.cancels.clear();
        win.seen.clear();
    }
    int AddStart(const MovePositionTask& task) {
        MovePositionTask t = task;
        CMovePositionLock lock(svc);
        const int id = svc->AddMoveTask(t);
        EXPECT_EQ(id, t.TaskID);
        EXPECT_EQ(1, svc->StartTask(id));
        tasks.push_back(id);
        return id;
    }
    MovePositionTask Task(int id) {
        MovePositionTask t;
        std::memset(&t, 0, sizeof t);
        CMovePositionLock lock(svc);
        EXPECT_TRUE(svc->GetTask(id, t));
        return t;
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            svc->OnTimer();
            Drain();
        }
    }
    // The request id of the n-th insert.
    int Req(size_t n) const { return n < port.inserts.size() ? port.inserts[n].RequestID : -1; }
};

// With OutTimeSec and RetryTimes the time-out steps come every OutTimeSec + 1 ticks; the group
// stops at the first expiry after the last step; the timer text counts the period.
TEST_F(MoveService, TimerCadence) {
    const struct {
        int out, retry;
        std::vector<int> steps;
        int stop;
    } cases[] = {{10, 5, {11, 22, 33, 44, 55}, 66}, {3, 2, {4, 8}, 12}, {0, 1, {1}, 2}, {2, 0, {}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.out) + "/" + std::to_string(c.retry));
        StopAll();
        MoveSpec spec;
        spec.today = 0;
        spec.outTimeSec = c.out;
        spec.retryTimes = c.retry;
        const int id = AddStart(MakeMove(spec, &win));
        ASSERT_EQ(1u, port.inserts.size());
        std::vector<int> steps;
        int stoppedAt = 0;
        for (int tick = 1; tick <= c.stop + 2; ++tick) {
            const size_t before = port.inserts.size();
            Tick();
            if (port.inserts.size() > before)
                steps.push_back(tick);
            if (!stoppedAt && !win.Statuses().empty())
                stoppedAt = tick;
        }
        EXPECT_EQ(c.steps, steps);
        EXPECT_EQ(c.stop, stoppedAt);
        EXPECT_EQ(std::vector<int>{MOVEPOS_STOPPED}, win.Statuses());
        EXPECT_EQ(id, win.Of(wxEVT_MOVEPOSITION_STATUS)[0].extra);
        const auto timers = win.Of(wxEVT_MOVEPOSITION_TIMER);
        ASSERT_EQ(static_cast<size_t>(c.stop), timers.size());
        char first[64];
        // OutTimeSec 0 takes its first step on the first tick.
        const int steppedNow = c.out == 0 && c.retry > 0;
        std::snprintf(first, sizeof first, "%d,1,0,%d,%d,%d", id, c.out, steppedNow, c.retry - steppedNow);
        EXPECT_EQ(first, timers[0].name);
        EXPECT_EQ(TASK_STOPPED, Task(id).TaskStatus);
    }
}

// Editing stands the countdown still and posts no timer texts, but orders and trades apply.
TEST_F(MoveService, EditingFreezesTheCountdownOnly) {
    MoveSpec spec;
    spec.today = 0;
    port.ownSysIds = {"1001"};
    const int id = AddStart(MakeMove(spec, &win));
    Tick(3);
    EXPECT_EQ(7, Task(id).CloseGroup.CountDown);
    {
        CMovePositionLock lock(svc);
        EXPECT_EQ(1, svc->SetTaskEditing(id, 1));
    }
    win.seen.clear();
    Tick(30);
    DeliverOrder({Req(0), '3', "1001", 6});
    DeliverTrade("1001", "t1", 3499, 2);
    MovePositionTask t = Task(id);
    EXPECT_EQ(7, t.CloseGroup.CountDown);
    EXPECT_EQ(0, t.CloseGroup.RetryCount);
    EXPECT_EQ(LEG_WORKING, t.CloseGroup.Legs[0].LegStatus);
    EXPECT_EQ(4, t.CloseGroup.Legs[0].RemainVolume);
    EXPECT_TRUE(win.Of(wxEVT_MOVEPOSITION_TIMER).empty());
    EXPECT_EQ(1u, win.Of(wxEVT_MOVEPOSITION_TRADE).size());
    EXPECT_EQ(1u, port.inserts.size());
    {
        CMovePositionLock lock(svc);
        svc->SetTaskEditing(id, 0);
    }
    Tick();
    EXPECT_EQ(6, Task(id).CloseGroup.CountDown);
}

// The first send's price by the group's rule, capped at the limits; rules that give no usable
// price send nothing and leave the leg not working.
TEST_F(MoveService, FirstSendPricing) {
    const double kNone = DBL_MAX;
    const struct {
        const char* name;
        bool longPosition;  // a long position is closed by a sell
        int priceType, offset, simulate;
        bool quote;
        double last, bid, ask, upper, lower;
        char type, cond;
        double price;  // -1: nothing sent
    } cases[] = {
        {"last buy +2", false, PRICE_LAST, 2, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3502},
        {"last buy capped", false, PRICE_LAST, 2, 0, true, 3500, 3499, 3501, 3501, 3300, '2', '3', 3501},
        {"last buy without value", false, PRICE_LAST, 2, 0, true, kNone, 3499, 3501, 3700, 3300, '2', '3', 3700},
        {"last sell -2", true, PRICE_LAST, 2, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3498},
        {"last sell capped", true, PRICE_LAST, 300, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3300},
        {"bid/ask buy +1", false, PRICE_BIDASK, 1, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3502},
        {"bid/ask buy -1", false, PRICE_BIDASK, -1, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3500},
        {"bid/ask sell +1", true, PRICE_BIDASK, 1, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3498},
        {"bid/ask sell without bid", true, PRICE_BIDASK, 1, 0, true, 3500, kNone, 3501, 3700, 3300, '2', '3', 3300},
        {"market", true, PRICE_MARKET, 0, 0, true, 3500, 3499, 3501, 3700, 3300, '1', '1', 0},
        {"market simulated sell", true, PRICE_MARKET, 0, 1, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3300},
        {"market simulated buy", false, PRICE_MARKET, 0, 1, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3700},
        {"specified", true, PRICE_SPECIFIED, 0, 0, true, 3500, 3499, 3501, 3700, 3300, '2', '3', 3456},
        {"no quote, last", true, PRICE_LAST, 1, 0, false, 0, 0, 0, 0, 0, 0, 0, -1},
        {"no quote, bid/ask buy", false, PRICE_BIDASK, 1, 0, false, 0, 0, 0, 0, 0, 0, 0, -1},
        {"no quote, simulated market", true, PRICE_MARKET, 0, 1, false, 0, 0, 0, 0, 0, 0, 0, -1},
        {"no limit price, last buy", false, PRICE_LAST, 1, 0, true, kNone, 3499, 3501, kNone, 3300, 0, 0, -1},
        {"no quote, market", true, PRICE_MARKET, 0, 0, false, 0, 0, 0, 0, 0, '1', '1', 0},
        {"no quote, specified", true, PRICE_SPECIFIED, 0, 0, false, 0, 0, 0, 0, 0, '2', '3', 3456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopAll();
        port.quotes.erase("rb2510");
        if (c.quote)
            port.SetQuote("rb2510", c.last, c.bid, c.ask, c.upper, c.lower);
        MoveSpec spec;
        spec.longPosition = c.longPosition;
        spec.today = 0;
        spec.sourcePriceType = c.priceType;
        spec.priceOffset = c.offset;
        spec.simulateMarket = c.simulate;
        spec.specifiedPrice = 3456;
        const int id = AddStart(MakeMove(spec, &win));
        const MovePositionTask t = Task(id);
        if (c.price < 0) {
            EXPECT_TRUE(port.inserts.empty());
            EXPECT_EQ(LEG_NOT_WORKING, t.CloseGroup.Legs[0].LegStatus);
            continue;
        }
        ASSERT_EQ(1u, port.inserts.size());
        const PlatformStru_InputOrder& o = port.inserts[0];
        EXPECT_EQ(c.type, o.OrderPriceType);
        EXPECT_EQ(c.cond, o.TimeCondition);
        EXPECT_DOUBLE_EQ(c.price, o.LimitPrice);
        EXPECT_EQ(6, o.VolumeTotalOriginal);
        EXPECT_EQ(c.longPosition ? '1' : '0', o.Direction);
        EXPECT_EQ('1', o.CombOffsetFlag[0]);
        EXPECT_EQ(LEG_SENT, t.CloseGroup.Legs[0].LegStatus);
        EXPECT_EQ(LEG_DONE, t.CloseGroup.Legs[1].LegStatus);  // no today volume
    }
}

// The time-out step of a leg without a working status re-sends it at once by the not-dealt
// action; the abort stops the group and with it the task.
TEST_F(MoveService, ResendPricePerNotDealAction) {
    const struct {
        int action;
        bool longPosition;
        bool resent;
        char type;
        double price;
        int status;
    } cases[] = {
        {NOTDEAL_NONE, true, false, 0, 0, TASK_RUNNING},
        {NOTDEAL_LAST, true, true, '2', 3498, TASK_RUNNING},
        {NOTDEAL_LAST, false, true, '2', 3502, TASK_RUNNING},
        {NOTDEAL_BIDASK, true, true, '2', 3497, TASK_RUNNING},
        {NOTDEAL_BIDASK, false, true, '2', 3503, TASK_RUNNING},
        {NOTDEAL_MARKET, true, true, '1', 0, TASK_RUNNING},
        {NOTDEAL_ABORT, true, false, 0, 0, TASK_STOPPED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + (c.longPosition ? " sell" : " buy"));
        StopAll();
        MoveSpec spec;
        spec.longPosition = c.longPosition;
        spec.today = 0;
        spec.outTimeSec = 2;
        spec.notDealAction = c.action;
        spec.notDealOffset = 2;
        const int id = AddStart(MakeMove(spec, &win));
        Tick(3);
        ASSERT_EQ(c.resent ? 2u : 1u, port.inserts.size());
        if (c.resent) {
            EXPECT_EQ(c.type, port.inserts[1].OrderPriceType);
            EXPECT_DOUBLE_EQ(c.price, port.inserts[1].LimitPrice);
            EXPECT_EQ(6, port.inserts[1].VolumeTotalOriginal);
        }
        EXPECT_EQ(c.status, Task(id).TaskStatus);
        EXPECT_EQ(c.status == TASK_STOPPED ? std::vector<int>{MOVEPOS_STOPPED} : std::vector<int>{}, win.Statuses());
    }
}

// The dialogs' order builder: a market flag gives a limit at the limit price only with the switch
// on, outside CZCE and when the dialog allows it.
TEST_F(MoveService, BuildInputOrderMarketAndFlags) {
    const struct {
        const char* id;
        bool sw;
        int allow, isBuy;
        bool service;
        char type, cond;
        double price;
    } cases[] = {
        {"rb2510", true, 1, 1, true, '2', '3', 3700},  {"rb2510", true, 1, 0, true, '2', '3', 3300},
        {"rb2510", false, 1, 1, true, '1', '1', 0},    {"rb2510", true, 0, 1, true, '1', '1', 0},
        {"SR509", true, 1, 1, true, '1', '1', 0},      {"rb2510", true, 1, 1, false, '1', '1', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.sw ? " on" : " off") + std::to_string(c.allow) + std::to_string(c.isBuy));
        port.simulateSwitch = c.sw;
        port.service = c.service;
        PlatformStru_InputOrder o;
        std::memset(&o, 0, sizeof o);
        CMovePositionServiceThread::BuildInputOrder(c.isBuy, 0, 3, 0, 1, c.allow, 1234, c.id, o);
        EXPECT_EQ(c.type, o.OrderPriceType);
        EXPECT_EQ(c.cond, o.TimeCondition);
        EXPECT_DOUBLE_EQ(c.price, o.LimitPrice);
    }
    port.service = true;
    const struct {
        int offsetKind, hedge;
        char offset, hedgeFlag;
    } flags[] = {{0, 0, '0', '1'}, {1, 1, '3', '2'}, {2, 2, '1', '3'}};
    for (const auto& f : flags) {
        PlatformStru_InputOrder o;
        std::memset(&o, 0, sizeof o);
        CMovePositionServiceThread::BuildInputOrder(0, f.offsetKind, 5, f.hedge, 0, 0, 3333, "rb2510", o);
        EXPECT_EQ(f.offset, o.CombOffsetFlag[0]);
        EXPECT_EQ(f.hedgeFlag, o.CombHedgeFlag[0]);
        EXPECT_EQ('1', o.Direction);
        EXPECT_EQ('2', o.OrderPriceType);
        EXPECT_DOUBLE_EQ(3333, o.LimitPrice);
        EXPECT_EQ(5, o.VolumeTotalOriginal);
        EXPECT_EQ('1', o.VolumeCondition);
        EXPECT_EQ(1, o.MinVolume);
        EXPECT_EQ('1', o.ContingentCondition);
        EXPECT_EQ('0', o.ForceCloseReason);
        EXPECT_STREQ("rb2510", o.InstrumentID);
    }
}

}  // namespace
