// The engine initialised against the in-process simulated front through registry, proxy and
// data center, with the front's order returns recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "terminal/config/OwnSession.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "tests/datacenter/SimFrontFixture.h"
#include "tests/localorder/LocalOrderTestUtil.h"

namespace localordertest {

using simfront::WaitUntil;

// Orders seen in the front's order returns: request id → limit price, and the statuses each
// return gave, in order.
inline std::mutex g_SeenLock;
inline std::map<int, double> g_SeenOrders;
inline std::map<int, std::string> g_SeenStatuses;
inline int OnOrderReturn(int32_t, char* pkg) {
    const auto* head = reinterpret_cast<const BusinessHead*>(pkg);
    if (head->BID != BID_RtnOrder)
        return 0;
    PlatformStru_OrderInfo order;
    std::memcpy(static_cast<void*>(&order), pkg + 16, sizeof order);
    std::lock_guard<std::mutex> lock(g_SeenLock);
    g_SeenOrders[order.RequestID] = order.LimitPrice;
    g_SeenStatuses[order.RequestID] += order.OrderStatus;
    return 0;
}
inline std::string SeenStatuses(int requestId) {
    std::lock_guard<std::mutex> lock(g_SeenLock);
    auto it = g_SeenStatuses.find(requestId);
    return it == g_SeenStatuses.end() ? std::string() : it->second;
}
inline std::map<int, double> SeenOrders() {
    std::lock_guard<std::mutex> lock(g_SeenLock);
    return g_SeenOrders;
}

struct EngineFrontFixture : simfront::SimFrontFixture {
    std::unique_ptr<CLocalOrderService> engine;

    void SetUp() override {
        MakeProgramFolder("qm_localparked");
        {
            std::lock_guard<std::mutex> lock(g_SeenLock);
            g_SeenOrders.clear();
            g_SeenStatuses.clear();
        }
        LogIn("ctpdata", [](CServiceProxy& p) {
            ASSERT_EQ(p.SubscribeBusinessData(BID_RtnOrder, 8100, OnOrderReturn, false), 0);
        });
        // Orders are taken once the settlement is confirmed.
        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        int64_t confirmed = 0;
        ASSERT_TRUE(PumpUntil([&] { return proxy->GetSettlementConfirmInfo(confirmed); }));
        // This terminal's session of the day, as the main window records it after login.
        ASSERT_TRUE(WaitUntil([&] { return proxy->GetDataMgrBlock() && proxy->GetDataMgrBlock()->TradingDay[0]; }));
        const CThostFtdcRspUserLoginField* login = proxy->GetDataMgrBlock();
        SetOwnSessionUser(simfront::kUser, login->TradingDay);
        AddOwnSession(login->FrontID, login->SessionID);
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        if (!mgr->GetCurrentSvr())
            mgr->ChooseDefaultSvr();
        ASSERT_EQ(mgr->GetCurrentSvr(), proxy);
        engine = std::make_unique<CLocalOrderService>();
        CCritSecGuard guard(engine->GetMutex());
        ASSERT_EQ(engine->Init(), 1);
    }
    // The front settles: the links drop and the proxy logs in to the next day, which the engine
    // takes on. The new day, "" when it did not come.
    std::string SettleAndLogInAgain() {
        const std::string old = front.TradingDay();
        if (!front.Settle())
            return std::string();
        const std::string next = front.TradingDay();
        const bool in = WaitUntil(
            [&] {
                Pump();
                int quot = 0, trade = 0;
                proxy->GetTradeStatus(&quot, &trade);
                return trade == TradeStatus_Ready && std::to_string(engine->GetTradingDay()) == next;
            },
            30000);
        return in && next != old ? next : std::string();
    }
    // The new statement confirmed at the front; then the engine is told, as the main window tells
    // it once the day's rollover is done.
    void ConfirmNewDay(const std::string& day) {
        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        engine->TradingDayConfirmed(day);
    }
    void TearDown() override {
        if (engine) {
            wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP, 0);
            engine->ProcessEvent(stop);
            Pump();
            engine.reset();
        }
        SimFrontFixture::TearDown();
    }
};

} // namespace localordertest
