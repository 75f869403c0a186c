// The move and swap service against a stand-in trading service: packages are injected at the
// data-center callbacks in a real front's notice order, and the tick is called directly (one call,
// one second).
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <memory>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <cstdio>

#include "platform/win/Clock.h"
#include "tests/positionops/MoveServiceTestUtil.h"

using namespace movetest;

namespace {

// A position of 6 lots, none of them today's.
MoveSpec YesterdayOnly() {
    MoveSpec spec;
    spec.today = 0;
    return spec;
}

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
    // Starts a move of 6 + 4 whose two close legs work as orders "1001" and "1002".
    int StartWithBothCloseLegsWorking(const MoveSpec& spec) {
        const int id = AddStart(MakeMove(spec, &win));
        EXPECT_EQ(2u, port.inserts.size());
        DeliverOrder({Req(0), '3', "1001", 6});
        DeliverOrder({Req(1), '3', "1002", 4});
        return id;
    }
    // Changes the close group's price offset; the Unchanged answer.
    int ModifyCloseOffset(int id, int offset) {
        MovePositionTask edited = Task(id);
        edited.CloseGroup.PriceOffset = offset;
        int unchanged = -1;
        CMovePositionLock lock(svc);
        EXPECT_EQ(1, svc->ModifyTask(id, edited, unchanged));
        return unchanged;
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
        MoveSpec spec = YesterdayOnly();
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
    MoveSpec spec = YesterdayOnly();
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

namespace {

// One step of a notice script: an order notice for the n-th insert (kind 'o'; request id -1
// means a request id of no leg), a trade ('t'), ticks ('k', volume = count) or a cancel answer
// package that the service only frees ('x').
struct Step {
    char kind;
    int insert;
    char status;
    const char* sysId;
    int volume;
    int front;
};
Step O(int insert, char status, const char* sysId, int volumeTotal, int front = 1) {
    return {'o', insert, status, sysId, volumeTotal, front};
}
Step T(const char* sysId, int volume) { return {'t', 0, 0, sysId, volume, 1}; }
Step K(int ticks) { return {'k', 0, 0, "", ticks, 1}; }
Step X() { return {'x', 0, 0, "", 0, 1}; }

struct LegState {
    int state, remain;
};

struct OrderCase {
    const char* name;
    int operateOrder;
    int targetPriceType;
    int notDealAction;
    int insertResult;
    std::vector<Step> steps;
    int taskStatus;
    LegState close0, open0;
    int openGroupStatus;
    size_t inserts;
    int lastInsertVolume;  // -1: not checked
    size_t cancels;
    std::vector<int> statuses;
};

}  // namespace

// Order and trade handling, packages in a real front's notice order. The source position is 6
// lots, all of yesterday; time-outs after 2 seconds (the step comes on tick 3).
TEST_F(MoveService, OrderAndTradeHandling) {
    const std::vector<OrderCase> cases = {
        {"part fill then time-out: the re-send carries the cancel's VolumeTotal", 0, PRICE_BIDASK, NOTDEAL_BIDASK, 0,
         {O(0, 'a', "", 6), O(0, '3', "1001", 6), O(0, '3', "1001", 6), O(0, '1', "1001", 4), T("1001", 2), K(3),
          O(0, '3', "1001", 4), O(0, '5', "1001", 4)},
         TASK_RUNNING, {LEG_SENT, 4}, {LEG_NEW, 6}, GROUP_IDLE, 2, 4, 1, {}},
        {"the whole remainder fills while the cancel is pending", 0, PRICE_BIDASK, NOTDEAL_BIDASK, 0,
         {O(0, '3', "1001", 6), T("1001", 2), K(3), T("1001", 4), X()},
         TASK_RUNNING, {LEG_DONE, 0}, {LEG_SENT, 6}, GROUP_RUNNING, 2, 6, 1, {}},
        {"two part fills of the remainder while the cancel is pending, then the refusal 26", 0, PRICE_BIDASK,
         NOTDEAL_BIDASK, 0, {O(0, '3', "1001", 6), T("1001", 2), K(3), T("1001", 3), T("1001", 1), X()},
         TASK_RUNNING, {LEG_DONE, 0}, {LEG_SENT, 6}, GROUP_RUNNING, 2, 6, 1, {}},
        {"a part fill while the cancel is pending counts once with the confirmation", 0, PRICE_BIDASK,
         NOTDEAL_BIDASK, 0, {O(0, '3', "1001", 6), K(3), T("1001", 2), O(0, '5', "1001", 4)},
         TASK_RUNNING, {LEG_SENT, 4}, {LEG_NEW, 6}, GROUP_IDLE, 2, 4, 1, {}},
        {"market open leg part filled and cancelled at once by the exchange (SHFE)", 1, PRICE_MARKET,
         NOTDEAL_MARKET, 0, {O(1, 'a', "", 6), O(1, '5', "2001", 2), O(1, '5', "2001", 2), T("2001", 4), K(3)},
         TASK_RUNNING, {LEG_SENT, 6}, {LEG_SENT, 2}, GROUP_RUNNING, 4, 2, 0, {}},
        {"market open leg part filled, the rest cancelled after the fill (DCE)", 1, PRICE_MARKET, NOTDEAL_MARKET,
         0, {O(1, 'a', "", 6), O(1, '3', "2001", 6), O(1, '1', "2001", 2), T("2001", 4), O(1, '5', "2001", 2), K(3)},
         TASK_RUNNING, {LEG_SENT, 6}, {LEG_SENT, 2}, GROUP_RUNNING, 4, 2, 0, {}},
        {"an exchange refusal of another own order leaves the open leg alone", 1, PRICE_BIDASK, NOTDEAL_BIDASK, 0,
         {O(-1, 'a', "", 3), O(-1, '5', "", 0)},
         TASK_RUNNING, {LEG_SENT, 6}, {LEG_SENT, 6}, GROUP_RUNNING, 2, 6, 0, {}},
        {"another session's notice with an equal request id is ignored", 0, PRICE_BIDASK, NOTDEAL_BIDASK, 0,
         {O(0, '3', "1001", 6, 2), T("9999", 6)},
         TASK_RUNNING, {LEG_SENT, 6}, {LEG_NEW, 6}, GROUP_IDLE, 1, 6, 0, {}},
        {"a trade of an order this terminal did not place is ignored", 0, PRICE_BIDASK, NOTDEAL_BIDASK, 0,
         {O(0, '3', "1001", 6), T("9999", 6)},
         TASK_RUNNING, {LEG_WORKING, 6}, {LEG_NEW, 6}, GROUP_IDLE, 1, 6, 0, {}},
        {"close first: the open order follows the last close fill", 0, PRICE_BIDASK, NOTDEAL_BIDASK, 0,
         {O(0, '3', "1001", 6), T("1001", 6)},
         TASK_RUNNING, {LEG_DONE, 0}, {LEG_SENT, 6}, GROUP_RUNNING, 2, 6, 0, {}},
        {"both together: the open order goes out at the start; fills finish the task", 1, PRICE_BIDASK,
         NOTDEAL_BIDASK, 0, {O(0, '3', "1001", 6), O(1, '3', "2001", 6), T("2001", 6), T("1001", 6)},
         TASK_DONE, {LEG_DONE, 0}, {LEG_DONE, 0}, GROUP_DONE, 2, 6, 0, {MOVEPOS_TASK_DONE}},
        {"a working status for a refused insert stops the task", 0, PRICE_BIDASK, NOTDEAL_BIDASK, -1,
         {O(0, '3', "1001", 6)},
         TASK_STOPPED, {LEG_NOT_WORKING, 6}, {LEG_NEW, 6}, GROUP_IDLE, 1, 6, 0, {MOVEPOS_STOPPED}},
        {"the abort cancels the working order and stops on the confirmation", 0, PRICE_BIDASK, NOTDEAL_ABORT, 0,
         {O(0, '3', "1001", 6), K(3), O(0, '3', "1001", 6), O(0, '5', "1001", 6), K(1)},
         TASK_STOPPED, {LEG_CANCELLED, 6}, {LEG_NEW, 6}, GROUP_STOPPED, 1, 6, 1, {MOVEPOS_STOPPED}},
        {"an order cancelled without a cancel of ours is re-sent at the time-out", 0, PRICE_BIDASK, NOTDEAL_BIDASK,
         0, {O(0, '3', "1001", 6), O(0, '5', "1001", 6), K(3)},
         TASK_RUNNING, {LEG_SENT, 6}, {LEG_NEW, 6}, GROUP_IDLE, 2, 6, 0, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        StopAll();
        port.ownSysIds = {"1001", "2001"};
        port.insertResult = c.insertResult;
        MoveSpec spec = YesterdayOnly();
        spec.outTimeSec = 2;
        spec.operateOrder = c.operateOrder;
        spec.targetPriceType = c.targetPriceType;
        spec.notDealAction = c.notDealAction;
        const int id = AddStart(MakeMove(spec, &win));
        port.insertResult = 0;
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case 'o':
                DeliverOrder({s.insert < 0 ? 99999 : Req(s.insert), s.status, s.sysId, s.volume, s.front},
                             s.insert == 1 ? "rb2601" : "rb2510");
                break;
            case 't':
                DeliverTrade(s.sysId, "t", 3500, s.volume);
                break;
            case 'k':
                Tick(s.volume);
                break;
            default: {
                Package_RspOrderAction answer;
                std::memset(static_cast<void*>(&answer), 0, sizeof answer);
                answer.Head.BID = BID_RspOrderAction;
                answer.Head.Size = sizeof answer;
                answer.RspInfo.ErrorID = 26;
                CMovePositionServiceThread::OrderCallBackFunc(8127, reinterpret_cast<char*>(&answer));
                Drain();
            }
            }
        }
        const MovePositionTask t = Task(id);
        EXPECT_EQ(c.taskStatus, t.TaskStatus);
        EXPECT_EQ(c.close0.state, t.CloseGroup.Legs[0].LegStatus);
        EXPECT_EQ(c.close0.remain, t.CloseGroup.Legs[0].RemainVolume);
        EXPECT_EQ(c.open0.state, t.OpenGroup.Legs[0].LegStatus);
        EXPECT_EQ(c.open0.remain, t.OpenGroup.Legs[0].RemainVolume);
        EXPECT_EQ(c.openGroupStatus, t.OpenGroup.GroupStatus);
        EXPECT_EQ(c.inserts, port.inserts.size());
        if (!port.inserts.empty()) {
            EXPECT_EQ(c.lastInsertVolume, port.inserts.back().VolumeTotalOriginal);
        }
        EXPECT_EQ(c.cancels, port.cancels.size());
        if (!port.cancels.empty()) {
            EXPECT_STREQ("1001", port.cancels[0].OrderSysID);
        }
        EXPECT_EQ(c.statuses, win.Statuses());
        for (const Seen& s : win.Of(wxEVT_MOVEPOSITION_STATUS))
            EXPECT_EQ(id, s.extra);
    }
}

// A price change of ModifyTask with both close legs working cancels both; the reference's cancel
// sequence (Rtn 3, then Rtn 5) for each leg re-sends the first, blocks and then frees the second,
// and the task keeps running; the next time-out step re-sends the second.
TEST_F(MoveService, ModifyPriceWithBothCloseLegsWorking) {
    port.ownSysIds = {"1001", "1002"};
    MoveSpec spec;  // 6 of yesterday, 4 of today
    spec.outTimeSec = 5;
    const int id = StartWithBothCloseLegsWorking(spec);
    EXPECT_EQ(0, ModifyCloseOffset(id, 3));
    ASSERT_EQ(2u, port.cancels.size());
    DeliverOrder({Req(0), '3', "1001", 6});
    DeliverOrder({Req(0), '5', "1001", 6});
    ASSERT_EQ(3u, port.inserts.size());
    EXPECT_DOUBLE_EQ(3499 - 3, port.inserts[2].LimitPrice);
    EXPECT_EQ(LEG_BLOCKED, Task(id).CloseGroup.Legs[1].LegStatus);
    DeliverOrder({Req(1), '3', "1002", 4});
    EXPECT_EQ(TASK_RUNNING, Task(id).TaskStatus);
    DeliverOrder({Req(1), '5', "1002", 4});
    MovePositionTask t = Task(id);
    EXPECT_EQ(TASK_RUNNING, t.TaskStatus);
    EXPECT_EQ(LEG_NOT_WORKING, t.CloseGroup.Legs[1].LegStatus);
    EXPECT_EQ(LEG_SENT, t.CloseGroup.Legs[0].LegStatus);
    EXPECT_TRUE(win.Statuses().empty());
    port.ownSysIds.insert("1003");
    DeliverOrder({Req(2), '3', "1003", 6});
    Tick(6);  // the countdown is at 5: the step comes on the sixth tick
    ASSERT_EQ(4u, port.inserts.size());
    ASSERT_EQ(3u, port.cancels.size());  // the working re-send of leg 0 is cancelled
    EXPECT_STREQ("1003", port.cancels[2].OrderSysID);
    EXPECT_EQ('3', port.inserts[3].CombOffsetFlag[0]);
    EXPECT_EQ(4, port.inserts[3].VolumeTotalOriginal);
    EXPECT_DOUBLE_EQ(3499 - 1, port.inserts[3].LimitPrice);  // by the not-dealt action
}

// A cancel goes to the service of the order's own account: the working order's InvestorID rides
// in the cancel record, for leg 0 and leg 1 alike.
TEST_F(MoveService, CancelCarriesTheOrdersAccount) {
    port.ownSysIds = {"1001", "1002"};
    MoveSpec spec;
    spec.outTimeSec = 5;
    const int id = StartWithBothCloseLegsWorking(spec);
    EXPECT_EQ(0, ModifyCloseOffset(id, 3));
    ASSERT_EQ(2u, port.cancels.size());
    for (const CThostFtdcInputOrderActionField& c : port.cancels)
        EXPECT_STREQ("880001", c.InvestorID) << c.OrderSysID;
}

// The second leg's cancel loses the race after the first confirmation blocked it: its order fills
// in full (Rtn 0, then the trade) and no cancelled status follows. The fill still counts, so the
// close side ends and the open group starts.
TEST_F(MoveService, BlockedLegFilledInFullStillCounts) {
    port.ownSysIds = {"1001", "1002", "1003"};
    const int id = StartWithBothCloseLegsWorking(MoveSpec());  // 6 of yesterday, 4 of today
    EXPECT_EQ(0, ModifyCloseOffset(id, 3));
    DeliverOrder({Req(0), '5', "1001", 6});
    ASSERT_EQ(3u, port.inserts.size());
    ASSERT_EQ(LEG_BLOCKED, Task(id).CloseGroup.Legs[1].LegStatus);
    DeliverOrder({Req(1), '0', "1002", 0});
    DeliverTrade("1002", "T1", 3499, 4);
    MovePositionTask t = Task(id);
    EXPECT_EQ(0, t.CloseGroup.Legs[1].RemainVolume);
    EXPECT_EQ(LEG_DONE, t.CloseGroup.Legs[1].LegStatus);
    DeliverOrder({Req(2), '3', "1003", 6});
    DeliverTrade("1003", "T2", 3496, 6);
    ASSERT_EQ(4u, port.inserts.size());  // the open order follows
    EXPECT_STREQ("rb2601", port.inserts[3].InstrumentID);
    EXPECT_EQ(10, port.inserts[3].VolumeTotalOriginal);
    EXPECT_EQ(TASK_RUNNING, Task(id).TaskStatus);
}

// ModifyTask: a time-out change alone is no change but restarts the counting; a price-rule change
// cancels the working legs; an idle group keeps its parameters.
TEST_F(MoveService, ModifyTaskTable) {
    const struct {
        const char* name;
        int out, retry, closeOffset, openType, closeNotDeal;
        int unchanged;
        size_t cancels;
        int openTypeAfter, countDown, retryCount;
    } cases[] = {
        {"time-out only", 7, 5, 0, PRICE_BIDASK, NOTDEAL_BIDASK, 1, 0, PRICE_BIDASK, 7, 0},
        {"retries only", 10, 3, 0, PRICE_BIDASK, NOTDEAL_BIDASK, 1, 0, PRICE_BIDASK, 10, 0},
        {"price offset", 10, 5, 2, PRICE_BIDASK, NOTDEAL_BIDASK, 0, 1, PRICE_BIDASK, -1, 1},
        {"not-dealt action", 10, 5, 0, PRICE_BIDASK, NOTDEAL_LAST, 0, 0, PRICE_BIDASK, -1, 1},
        {"idle open group keeps its rule", 10, 5, 0, PRICE_MARKET, NOTDEAL_BIDASK, 1, 0, PRICE_BIDASK, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopAll();
        MoveSpec spec = YesterdayOnly();
        const int id = AddStart(MakeMove(spec, &win));
        DeliverOrder({Req(0), '3', "1001", 6});
        Tick(14);  // one time-out step taken (tick 11): a cancel went out
        port.cancels.clear();
        DeliverOrder({Req(0), '5', "1001", 6});  // re-sent by the not-dealt action
        DeliverOrder({Req(1), '3', "1003", 6});
        ASSERT_EQ(LEG_WORKING, Task(id).CloseGroup.Legs[0].LegStatus);
        MovePositionTask edited = Task(id);
        edited.OutTimeSec = c.out;
        edited.RetryTimes = c.retry;
        edited.CloseGroup.PriceOffset = c.closeOffset;
        edited.CloseGroup.NotDealAction = c.closeNotDeal;
        edited.OpenGroup.PriceType = c.openType;
        int unchanged = -1;
        {
            CMovePositionLock lock(svc);
            ASSERT_EQ(1, svc->ModifyTask(id, edited, unchanged));
        }
        const MovePositionTask t = Task(id);
        EXPECT_EQ(c.unchanged, unchanged);
        EXPECT_EQ(c.cancels, port.cancels.size());
        EXPECT_EQ(c.openTypeAfter, t.OpenGroup.PriceType);
        EXPECT_EQ(c.retryCount, t.CloseGroup.RetryCount);
        if (c.countDown >= 0) {
            EXPECT_EQ(c.countDown, t.CloseGroup.CountDown);
            EXPECT_EQ(c.countDown, t.OpenGroup.CountDown);
        }
    }
}

// A swap: two tasks of one pair. Both done gives 9 for each and 10 for the pair; a stop of one task
// stops the pair with 7 to the window of the first task.
TEST_F(MoveService, SwapFinishesOrStopsAsAPair) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "finish");
        StopAll();
        port.ownSysIds = {"1001", "1002", "2001", "2002"};
        Window second;
        MoveSpec a;
        a.today = 0;
        a.operateOrder = 1;
        MoveSpec b = a;
        b.source = "rb2601";
        b.target = "rb2510";
        b.longPosition = false;
        MovePositionTask t1 = MakeMove(a, &win), t2 = MakeMove(b, &second);
        SwapPositionPair pair;
        {
            CMovePositionLock lock(svc);
            const int swapId = svc->AddSwapTask(pair, t1, t2);
            EXPECT_EQ(swapId, pair.SwapID);
            EXPECT_EQ(t1.TaskID + 1, t2.TaskID);
            EXPECT_EQ(1, t1.InSwap);
            EXPECT_EQ(swapId, t2.SwapID);
            EXPECT_EQ(1, svc->StartSwap(swapId));
            EXPECT_EQ(0, svc->StartSwap(swapId));
        }
        tasks.push_back(t1.TaskID);
        tasks.push_back(t2.TaskID);
        ASSERT_EQ(4u, port.inserts.size());
        if (stop) {
            {
                CMovePositionLock lock(svc);
                EXPECT_EQ(1, svc->StopTask(t2.TaskID));
            }
            Tick();
            EXPECT_EQ(std::vector<int>{MOVEPOS_STOPPED}, win.Statuses());
            EXPECT_EQ(t1.TaskID, win.Of(wxEVT_MOVEPOSITION_STATUS)[0].extra);
            EXPECT_TRUE(second.Statuses().empty());
            EXPECT_EQ(TASK_STOPPED, Task(t1.TaskID).TaskStatus);
            CMovePositionLock lock(svc);
            SwapPositionPair p;
            ASSERT_TRUE(svc->GetSwap(pair.SwapID, p));
            EXPECT_EQ(TASK_STOPPED, p.SwapStatus);
            continue;
        }
        const char* sys[] = {"1001", "2001", "1002", "2002"};
        for (int i = 0; i < 4; ++i) {
            DeliverOrder({Req(i), '3', sys[i], 6});
            DeliverTrade(sys[i], "t", 3500, 6);
        }
        EXPECT_EQ((std::vector<int>{MOVEPOS_TASK_DONE, MOVEPOS_SWAP_DONE}), win.Statuses());
        EXPECT_EQ(std::vector<int>{MOVEPOS_TASK_DONE}, second.Statuses());
        EXPECT_EQ(t1.TaskID, win.Of(wxEVT_MOVEPOSITION_STATUS)[1].extra);
        EXPECT_EQ(t2.TaskID, second.Of(wxEVT_MOVEPOSITION_STATUS)[0].extra);
    }
}

// The dialog re-opened for another position while an earlier task still runs: the earlier task's
// statuses carry its own TaskID, so the dialog can tell them from those of its new task.
TEST_F(MoveService, StatusOfAnEarlierTaskCarriesItsTaskID) {
    MoveSpec early;
    early.today = 0;
    early.outTimeSec = 1;
    early.retryTimes = 0;
    MoveSpec later = early;
    later.outTimeSec = 10;
    const int first = AddStart(MakeMove(early, &win));
    const int second = AddStart(MakeMove(later, &win));
    Tick(2);
    ASSERT_EQ(std::vector<int>{MOVEPOS_STOPPED}, win.Statuses());
    EXPECT_EQ(first, win.Of(wxEVT_MOVEPOSITION_STATUS)[0].extra);
    EXPECT_EQ(TASK_RUNNING, Task(second).TaskStatus);
}

// The service's own timer, run by the event loop, ticks once for every second of the replaceable
// clock: three seconds of the test clock are three ticks, whenever the timer fires.
TEST_F(MoveService, OwnTimerTicksBySecondsOfTheClock) {
    qm::ManualClock clock;
    qm::ScopedClock scoped(clock);
    MoveSpec spec = YesterdayOnly();
    const int id = AddStart(MakeMove(spec, &win));
    svc->TimerProc();  // counts from the test clock on
    clock.Advance(3000);
    // The console application's own loop, which runs its timers.
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Task(id).CloseGroup.CountDown == 10 && std::chrono::steady_clock::now() < end)
        loop->DispatchTimeout(50);
    Drain();
    EXPECT_EQ(7, Task(id).CloseGroup.CountDown);
    EXPECT_EQ(3u, win.Of(wxEVT_MOVEPOSITION_TIMER).size());
}

// A progress text that the dialog did not take within 60 seconds is dropped by the next one put:
// the dialog finds the entry missing and goes on.
TEST_F(MoveService, TextsNobodyTookExpire) {
    qm::ManualClock clock;
    qm::ScopedClock scoped(clock);
    MoveSpec spec = YesterdayOnly();
    const int id = AddStart(MakeMove(spec, &win));
    svc->OnTimer();
    clock.Advance(60000);
    svc->OnTimer();
    Drain();
    const auto timers = win.Of(wxEVT_MOVEPOSITION_TIMER);
    ASSERT_EQ(2u, timers.size());
    EXPECT_EQ("", timers[0].name);
    EXPECT_EQ(std::to_string(id) + ",1,1,9,0,5", timers[1].name);
}

// Packages of other sizes or ids, unknown ids and empty tasks: nothing happens, nothing is sent.
TEST_F(MoveService, BadInputIsIgnored) {
    RtnOrderPackage order;
    order.Head = {BID_RtnOrder, 0, 935};
    CMovePositionServiceThread::OrderCallBackFunc(8127, reinterpret_cast<char*>(&order));
    order.Head = {BID_RtnTrade, 0, 936};
    CMovePositionServiceThread::OrderCallBackFunc(8127, reinterpret_cast<char*>(&order));
    CMovePositionServiceThread::TradeCallBackFunc(8127, reinterpret_cast<char*>(&order));
    CMovePositionServiceThread::OrderCallBackFunc(8127, nullptr);
    // The sizes the callbacks take are those of the packages of the business ids.
    const std::pair<int, int> sizes[] = {{BID_RspOrderInsert, 384}, {BID_ErrRtnOrderInsert, 384},
                                         {BID_RspOrderAction, 320}, {BID_ErrRtnOrderAction, 512},
                                         {BID_RtnOrder, 936},       {BID_RtnTrade, 416}};
    for (const auto& s : sizes)
        EXPECT_EQ(s.second, GetBusinessPackageSize(s.first)) << s.first;
    EXPECT_FALSE(wxAppConsole::GetInstance()->HasPendingEvents());
    {
        CMovePositionLock lock(svc);
        MovePositionTask t;
        std::memset(&t, 0, sizeof t);
        int unchanged = 5;
        EXPECT_EQ(0, svc->StartTask(999999));
        EXPECT_EQ(0, svc->StopTask(999999));
        EXPECT_EQ(0, svc->StartSwap(999999));
        EXPECT_EQ(0, svc->StopSwap(999999));
        EXPECT_EQ(0, svc->ModifyTask(999999, t, unchanged));
        EXPECT_EQ(0, svc->ModifySwap(999999, t, t, unchanged));
        EXPECT_EQ(5, unchanged);
        EXPECT_EQ(0, svc->SetTaskEditing(999999, 1));
    }
    // A task without volumes sends nothing; an unknown target has no quote and sends nothing.
    MoveSpec empty;
    empty.yesterday = 0;
    empty.today = 0;
    const int id = AddStart(MakeMove(empty, &win));
    MoveSpec unknown;
    unknown.today = 0;
    unknown.target = "zz9999";
    unknown.operateOrder = 1;
    const int id2 = AddStart(MakeMove(unknown, &win));
    EXPECT_EQ(1u, port.inserts.size());
    EXPECT_EQ(LEG_NOT_WORKING, Task(id2).OpenGroup.Legs[0].LegStatus);
    EXPECT_EQ(LEG_DONE, Task(id).CloseGroup.Legs[0].LegStatus);
    CMovePositionLock lock(svc);
    EXPECT_EQ(1, svc->StopTask(id));
    EXPECT_EQ(1, svc->StopTask(id));
}
