// Moves and swaps against the in-process simulated front, headless: the registry's proxy logs in,
// the service subscribes, its orders reach the front and the front's notices drive the states.
// The query queue and the service's tick run on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/ctp/front/Front.h"
#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/OwnSession.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"
#include "tests/datacenter/SimFrontFixture.h"
#include "tests/positionops/MoveServiceTestUtil.h"

using namespace movetest;
using simfront::kBroker;
using simfront::kUser;

namespace {

const char kSource[] = "rb2510";

// Waits for the condition, running the queued events of the service and the windows meanwhile.
bool WaitUntil(const std::function<bool()>& pred, int ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Drain();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A copy of the front's day in which the long position of the source has 6 lots of yesterday.
std::string CopyDay(const std::string& root) {
    const std::string dir = root + "/ctpdata";
    if (std::system(("cp -r ctpdata '" + dir + "'").c_str()) != 0)
        return "";
    std::ifstream in(dir + "/positions.csv");
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("9999,880001,rb2510,2,1,5,", 0) == 0)
            line.replace(std::string("9999,880001,rb2510,2,1,").size(), 1, "6");
        out << line << "\n";
    }
    in.close();
    std::ofstream(dir + "/positions.csv") << out.str();
    return dir;
}

struct MoveFront : simfront::SimFrontFixture {
    CMovePositionServiceThread* svc = nullptr;
    std::string target;
    Window win;
    std::vector<int> tasks;

    void SetUp() override {
        MakeProgramFolder("qm_moveroad");
        const std::string day = CopyDay(root);
        ASSERT_FALSE(day.empty());
        LogIn(day, [](CServiceProxy&) {});
        front.SetQuoteRate(0);
        ASSERT_TRUE(WaitUntil([&] { return proxy->GetDataMgrBlock() && proxy->GetDataMgrBlock()->TradingDay[0]; }));
        ASSERT_TRUE(WaitUntil([&] { return proxy->GetService()->GetQuotStatus() == QuotState_Ready; }));
        // This terminal's login of the day.
        const CThostFtdcRspUserLoginField* login = proxy->GetDataMgrBlock();
        SetOwnSessionUser(kUser, login->TradingDay);
        AddOwnSession(login->FrontID, login->SessionID);

        CMovePositionServiceThread::SetPort(nullptr);
        svc = CMovePositionServiceThread::GetInstance();
        CMovePositionServiceThread::SubscribeEvents();

        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        proxy->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
        PlatformStru_InstrumentInfo info;
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetInstrumentInfo(kSource, info) == 0; }));
        std::vector<std::string> ids;
        proxy->GetInstrumentListByProductID("rb", ids);
        std::sort(ids.begin(), ids.end());
        auto next = std::upper_bound(ids.begin(), ids.end(), std::string(kSource));
        ASSERT_NE(next, ids.end());
        target = *next;
        for (const std::string& id : {std::string(kSource), target}) {
            proxy->SetSubscribeStatus(id, 8127, 0);
            PlatformStru_DepthMarketData q;
            ASSERT_TRUE(WaitUntil([&] { return proxy->GetQuotInfo(id, q) == 0; })) << id;
        }
        svc->TimerProc();  // the tick counts seconds of the test clock from here
    }
    void TearDown() override {
        if (svc) {
            CMovePositionLock lock(svc);
            for (int id : tasks)
                svc->StopTask(id);
        }
        SimFrontFixture::TearDown();
        Drain();
    }

    // One second of the service's tick, on the test clock.
    void Second() {
        clock.Advance(1000);
        svc->TimerProc();
        Drain();
    }
    // Sets the best prices and waits until the service reads them.
    void Quote(const std::string& id, double bid, double ask) {
        ASSERT_TRUE(front.SetQuote(id, bid, 100, ask, 100));
        PlatformStru_DepthMarketData q;
        ASSERT_TRUE(WaitUntil([&] { return proxy->GetQuotInfo(id, q) == 0 && q.BidPrice1 == bid && q.AskPrice1 == ask; }));
    }
    double PreSettlement(const std::string& id) {
        PlatformStru_DepthMarketData q;
        proxy->GetQuotInfo(id, q);
        return q.PreSettlementPrice;
    }
    int Long(const std::string& id) { return front.PositionVolume(kBroker, kUser, id, '2'); }
    int Short(const std::string& id) { return front.PositionVolume(kBroker, kUser, id, '3'); }
    // Opens lots today at the ask (buy) or bid (sell) and waits for the position.
    void OpenToday(const std::string& id, bool buy, int volume, double price) {
        const int before = buy ? Long(id) : Short(id);
        PlatformStru_InputOrder o;
        std::memset(&o, 0, sizeof o);
        CMovePositionServiceThread::BuildInputOrder(buy, 0, volume, 0, 0, 0, price, id.c_str(), o);
        ASSERT_EQ(0, proxy->ReqOrderInsert(o, proxy->GetNextRequestID()));
        ASSERT_TRUE(WaitUntil([&] { return (buy ? Long(id) : Short(id)) == before + volume; }));
    }
    MovePositionTask Task(int id) {
        MovePositionTask t;
        CMovePositionLock lock(svc);
        EXPECT_TRUE(svc->GetTask(id, t));
        return t;
    }
    bool TaskIs(int id, int status) { return Task(id).TaskStatus == status; }
};

// The main road: a long position of 10 lots, 4 of them today's, moves to the next contract.
// Two close orders ('1' for 6, '3' for 4) at the bid, filled by the front; then the open of 10 at
// the target's ask; timer texts each second, trade texts per fill, status 9 at the end.
TEST_F(MoveFront, MoveClosesBothLegsThenOpensTheTarget) {
    const double src = PreSettlement(kSource), dst = PreSettlement(target);
    Quote(kSource, src, src + 1);
    Quote(target, dst, dst + 1);
    OpenToday(kSource, true, 4, src + 1);
    ASSERT_EQ(10, Long(kSource));
    const int targetBefore = Long(target);

    MoveSpec spec;
    spec.source = kSource;
    spec.target = target.c_str();
    MovePositionTask task = MakeMove(spec, &win);
    int id = 0;
    {
        CMovePositionLock lock(svc);
        id = svc->AddMoveTask(task);
        ASSERT_EQ(1, svc->StartTask(id));
    }
    tasks.push_back(id);
    MovePositionTask t = Task(id);
    EXPECT_EQ('1', t.CloseGroup.Legs[0].InputOrder.CombOffsetFlag[0]);
    EXPECT_EQ(6, t.CloseGroup.Legs[0].InputOrder.VolumeTotalOriginal);
    EXPECT_EQ('3', t.CloseGroup.Legs[1].InputOrder.CombOffsetFlag[0]);
    EXPECT_EQ(4, t.CloseGroup.Legs[1].InputOrder.VolumeTotalOriginal);
    EXPECT_DOUBLE_EQ(src, t.CloseGroup.Legs[0].InputOrder.LimitPrice);
    Second();
    ASSERT_TRUE(WaitUntil([&] { return TaskIs(id, TASK_DONE); })) << Task(id).TaskStatus;
    Second();

    EXPECT_EQ(0, Long(kSource));
    EXPECT_EQ(targetBefore + 10, Long(target));
    t = Task(id);
    EXPECT_EQ(GROUP_DONE, t.CloseGroup.GroupStatus);
    EXPECT_EQ(GROUP_DONE, t.OpenGroup.GroupStatus);
    EXPECT_DOUBLE_EQ(dst + 1, t.OpenGroup.Legs[0].InputOrder.LimitPrice);
    EXPECT_EQ(10, t.OpenGroup.Legs[0].InputOrder.VolumeTotalOriginal);
    EXPECT_EQ(std::vector<int>{MOVEPOS_TASK_DONE}, win.Statuses());
    EXPECT_EQ(id, win.Of(wxEVT_MOVEPOSITION_STATUS)[0].extra);
    const auto timers = win.Of(wxEVT_MOVEPOSITION_TIMER);
    ASSERT_FALSE(timers.empty());
    EXPECT_EQ(std::to_string(id) + ",1,0,10,0,5", timers[0].name);
    const auto trades = win.Of(wxEVT_MOVEPOSITION_TRADE);
    ASSERT_GE(trades.size(), 3u);
    int traded = 0;
    for (const Seen& s : trades) {
        int task = 0, group = 0, total = 0, volume = 0, rest = 0;
        char sys[32] = {}, tradeId[32] = {};
        double limit = 0, price = 0;
        ASSERT_EQ(9, std::sscanf(s.name.c_str(), "%d,%d,%31[^,],%31[^,],%lf,%d,%lf,%d,%d", &task, &group, sys, tradeId,
                                 &limit, &total, &price, &volume, &rest))
            << s.name;
        EXPECT_EQ(id, task);
        EXPECT_EQ(10, total);
        traded += volume;
    }
    EXPECT_EQ(20, traded);  // 10 closed, 10 opened
    EXPECT_FALSE(win.Of(wxEVT_MOVEPOSITION_ORDER).empty());
}

// Close and open orders resting 5 ticks off the market time out: the cancel goes to the front,
// its confirmation re-sends the order by the not-dealt action one tick through the market, which
// fills.
TEST_F(MoveFront, TimeOutCancelsAndResendsRepriced) {
    const double src = PreSettlement(kSource), dst = PreSettlement(target);
    Quote(kSource, src, src + 1);
    Quote(target, dst, dst + 1);
    const int longBefore = Long(kSource);
    MoveSpec spec;
    spec.source = kSource;
    spec.target = target.c_str();
    spec.yesterday = 6;
    spec.today = 0;
    spec.priceOffset = -5;  // sell at the bid plus 5: rests
    spec.outTimeSec = 2;
    MovePositionTask task = MakeMove(spec, &win);
    int id = 0;
    {
        CMovePositionLock lock(svc);
        id = svc->AddMoveTask(task);
        svc->StartTask(id);
    }
    tasks.push_back(id);
    ASSERT_TRUE(WaitUntil([&] { return Task(id).CloseGroup.Legs[0].LegStatus == LEG_WORKING; }));
    Second();
    Second();
    EXPECT_EQ(LEG_WORKING, Task(id).CloseGroup.Legs[0].LegStatus);
    Second();  // the time-out step
    ASSERT_TRUE(WaitUntil([&] { return Task(id).OpenGroup.Legs[0].LegStatus == LEG_WORKING; }));
    EXPECT_EQ(LEG_DONE, Task(id).CloseGroup.Legs[0].LegStatus);
    // The open order rests at the ask less 5 ticks as well, until its own time-out step.
    for (int i = 0; i < 3; ++i)
        Second();
    ASSERT_TRUE(WaitUntil([&] { return TaskIs(id, TASK_DONE); }))
        << Task(id).CloseGroup.Legs[0].LegStatus << " " << Task(id).OpenGroup.Legs[0].LegStatus;
    const MovePositionTask t = Task(id);
    EXPECT_EQ(1, t.CloseGroup.RetryCount);
    EXPECT_EQ(1, t.OpenGroup.RetryCount);
    EXPECT_DOUBLE_EQ(dst + 2, t.OpenGroup.Legs[0].InputOrder.LimitPrice);
    EXPECT_DOUBLE_EQ(src - 1, t.CloseGroup.Legs[0].InputOrder.LimitPrice);
    EXPECT_NE(0, t.CloseGroup.Legs[0].ActionRequestID);
    EXPECT_EQ(longBefore - 6, Long(kSource));
    EXPECT_EQ(std::vector<int>{MOVEPOS_TASK_DONE}, win.Statuses());
}

// A swap of a short position in the source with a long one in the target: both tasks reach 9,
// the pair 10. A second swap whose orders rest is stopped through one task: 7 to the first window.
TEST_F(MoveFront, SwapFinishesAndAStoppedTaskStopsThePair) {
    const double src = PreSettlement(kSource), dst = PreSettlement(target);
    Quote(kSource, src, src + 1);
    Quote(target, dst, dst + 1);
    ASSERT_EQ(2, Short(kSource));
    OpenToday(target, true, 2, dst + 1);
    const int longSource = Long(kSource), shortTarget = Short(target);

    Window second;
    MoveSpec a;  // closes the short source, opens a short target
    a.source = kSource;
    a.target = target.c_str();
    a.longPosition = false;
    a.yesterday = 2;
    a.today = 0;
    MoveSpec b;  // closes today's long target, opens a long source
    b.source = target.c_str();
    b.target = kSource;
    b.yesterday = 0;
    b.today = 2;
    MovePositionTask t1 = MakeMove(a, &win), t2 = MakeMove(b, &second);
    SwapPositionPair pair;
    {
        CMovePositionLock lock(svc);
        svc->AddSwapTask(pair, t1, t2);
        ASSERT_EQ(1, svc->StartSwap(pair.SwapID));
    }
    tasks.push_back(t1.TaskID);
    tasks.push_back(t2.TaskID);
    ASSERT_TRUE(WaitUntil([&] { return win.Statuses().size() == 2; })) << Task(t1.TaskID).TaskStatus;
    EXPECT_EQ((std::vector<int>{MOVEPOS_TASK_DONE, MOVEPOS_SWAP_DONE}), win.Statuses());
    EXPECT_EQ(std::vector<int>{MOVEPOS_TASK_DONE}, second.Statuses());
    EXPECT_EQ(0, Short(kSource));
    EXPECT_EQ(longSource + 2, Long(kSource));
    EXPECT_EQ(shortTarget + 2, Short(target));

    // Resting orders (specified prices far from the market); a stop of the second task stops
    // the pair at the next tick.
    win.seen.clear();
    second.seen.clear();
    a.longPosition = true;  // close 2 of the long source at a high price
    a.sourcePriceType = PRICE_SPECIFIED;
    a.specifiedPrice = src + 50;
    b.source = kSource;
    b.target = target.c_str();
    b.longPosition = true;
    b.yesterday = 2;
    b.today = 0;
    b.sourcePriceType = PRICE_SPECIFIED;
    b.specifiedPrice = src + 50;
    t1 = MakeMove(a, &win);
    t2 = MakeMove(b, &second);
    {
        CMovePositionLock lock(svc);
        svc->AddSwapTask(pair, t1, t2);
        ASSERT_EQ(1, svc->StartSwap(pair.SwapID));
    }
    tasks.push_back(t1.TaskID);
    tasks.push_back(t2.TaskID);
    ASSERT_TRUE(WaitUntil([&] { return Task(t2.TaskID).CloseGroup.Legs[0].LegStatus == LEG_WORKING; }));
    {
        CMovePositionLock lock(svc);
        ASSERT_EQ(1, svc->StopTask(t2.TaskID));
    }
    Second();
    EXPECT_EQ(std::vector<int>{MOVEPOS_STOPPED}, win.Statuses());
    EXPECT_EQ(t1.TaskID, win.Of(wxEVT_MOVEPOSITION_STATUS)[0].extra);
    EXPECT_TRUE(second.Statuses().empty());
    EXPECT_EQ(TASK_STOPPED, Task(t1.TaskID).TaskStatus);
}

}  // namespace
