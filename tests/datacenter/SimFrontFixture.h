// One account logged in through the registry and its proxy against the in-process simulated
// front, with the program in a temporary folder and the query queue on the test clock.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <cmath>
#include <string>
#include <thread>

#include "tests/RecordText.h"
#include "platform/ctp/front/Front.h"
#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/trading/PlatformInputOrder.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"

namespace simfront {

constexpr const char* kBroker = "9999";
constexpr const char* kUser = "880001";
constexpr const char* kPassword = "qm888888";

inline bool WaitUntil(const std::function<bool()>& pred, int ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

using qmtest::Put;

// An amount rounded to the cent.
inline double Cents(double v) { return std::round(v * 100) / 100; }

// A limit buy that opens one speculative lot, good for the day.
inline PlatformStru_InputOrder BuyOpenOne(const std::string& instrument, double price) {
    PlatformStru_InputOrder order;
    std::memset(&order, 0, sizeof order);
    Put(order.InstrumentID, instrument);
    order.OrderPriceType = '2';
    order.Direction = '0';
    order.CombOffsetFlag[0] = '0';
    order.CombHedgeFlag[0] = '1';
    order.LimitPrice = price;
    order.VolumeTotalOriginal = 1;
    order.TimeCondition = '3';
    order.VolumeCondition = '1';
    order.MinVolume = 1;
    order.ContingentCondition = '1';
    order.ForceCloseReason = '0';
    return order;
}

class SimFrontFixture : public ::testing::Test {
protected:
    std::string root;
    qm::ManualClock clock;
    qm::ctpfront::Front front;
    CServiceProxy* proxy = nullptr;

    // The program acts as if it lay in a new temporary folder; the clock is the test's.
    void MakeProgramFolder(const std::string& prefix) {
        std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        root = tmpl;
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        qm::SetClock(&clock);
    }
    // Starts the front on dataDir and logs the account in; subscribe runs before the login.
    void LogIn(const std::string& dataDir, const std::function<void(CServiceProxy&)>& subscribe) {
        // The library retries a dropped front after this delay (3 s by default).
        setenv("QM_CTP_RECONNECT_MS", "50", 1);
        std::string err;
        ASSERT_TRUE(front.Start(0, dataDir, &err)) << err;
        const std::string addr = "tcp://127.0.0.1:" + std::to_string(front.Port());
        RegisterDataCenterFactory();
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
        mgr->AddAccount(kUser);
        proxy = mgr->GetSvrByAccount(kUser);
        ASSERT_NE(proxy, nullptr);
        ASSERT_EQ(proxy->Init(), 0);
        proxy->SetTradeFrontAddrs({addr});
        proxy->SetQuotFrontAddrs({addr});
        proxy->SetLoginParam(kBroker, kUser, kPassword, "");
        subscribe(*proxy);
        ASSERT_EQ(proxy->Login(kUser, kPassword, 0), 0);
        int quotState = 0, tradeState = 0;
        ASSERT_TRUE(WaitUntil([&] {
            proxy->GetTradeStatus(&quotState, &tradeState);
            return tradeState == TradeStatus_Ready;
        })) << "trade state " << tradeState;
    }
    // Logs out and deletes the proxies: the data center saves what it keeps for the day.
    void EndSession() {
        if (proxy) proxy->Release();
        proxy = nullptr;
        CPlatformSvrMgr::DestroyInstance();
        CPlatFormService::SetDataCenterFactory(nullptr);
    }
    void TearDown() override {
        EndSession();
        front.Stop();
        qm::SetClock(nullptr);
        qm::SetModuleFilePathOverride(nullptr);
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }

    // The settlement confirmation and the start-up queries, as the login shell sends them.
    void SendStartUpQueries() {
        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        proxy->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        CThostFtdcQryTradingAccountField qa{};
        CThostFtdcQryOrderField qo{};
        CThostFtdcQryTradeField qt{};
        CThostFtdcQryInvestorPositionDetailField qd{};
        CThostFtdcQryInvestorPositionField qp{};
        ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
        ASSERT_EQ(proxy->ReqQryTradingAccount(qa, 2), 0);
        ASSERT_EQ(proxy->ReqQryOrder(qo, 3), 0);
        ASSERT_EQ(proxy->ReqQryTrade(qt, 4), 0);
        ASSERT_EQ(proxy->ReqQryInvestorPositionDetail(qd, 5), 0);
        ASSERT_EQ(proxy->ReqQryInvestorPosition(qp, 6), 0);
    }
    // Moves the test clock and lets the query queue look at it.
    void Advance(int64_t ms) {
        clock.Advance(ms);
        CQryQueue* queue = proxy->GetQryQueue();
        const uint64_t n = queue->GetClockLooks();
        ASSERT_TRUE(WaitUntil([&] { return queue->GetClockLooks() >= n + 4; }));
    }
    // Advances the clock a query interval at a time until the condition holds.
    bool PumpUntil(const std::function<bool()>& done, int maxSteps = 200) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            Advance(250);
        }
        return done();
    }
};

}  // namespace simfront
