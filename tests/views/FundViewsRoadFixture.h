// The account logged in against the in-process simulated front with the start-up queries done,
// and a stand-in main window on screen for the views under test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/datacenter/SimFrontFixture.h"
#include "tests/views/FundViewsSupport.h"

namespace fundviews {

struct ViewsRoad : simfront::SimFrontFixture {
    TopFrame* frame = nullptr;

    void SetUp() override
    {
        if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
        MakeProgramFolder("qm_fundviews");
        LogIn("ctpdata", [](CServiceProxy&) {});
        CPlatformSvrMgr::GetInstance()->ChooseDefaultSvr();
        ASSERT_EQ(CPlatformSvrMgr::GetInstance()->GetCurrentSvr(), proxy);
        ASSERT_TRUE(simfront::WaitUntil([&] { return proxy->GetService()->GetQuotStatus() == QuotState_Ready; }));
        ASSERT_NO_FATAL_FAILURE(SendStartUpQueries());
        std::vector<PlatformStru_Position> positions;
        ASSERT_TRUE(Drive([&] { return proxy->IsQryQueueEmpty() && proxy->GetPositions(positions) > 0; }));
        proxy->NotifyInitQrySucc();
        proxy->ReCalcuAsInitQrySucc();
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        frame = nullptr;
        Settle(50);
        SimFrontFixture::TearDown();
    }
    void ShowFrame(int layoutStyle)
    {
        frame = new TopFrame(layoutStyle);
        frame->Show();
        Settle(100);
    }
    // Moves the query queue's clock and runs the window events until cond holds.
    bool Drive(const std::function<bool()>& cond, int steps = 200)
    {
        for (int i = 0; i < steps; ++i) {
            if (fundviews::PumpUntil(cond, 20)) return true;
            Advance(250);
        }
        return cond();
    }
    // A one-lot limit buy at the current ask; true once the front filled it.
    bool BuyAtAsk(const std::string& id)
    {
        proxy->SetSubscribeStatus(id, 8199, 0);
        front.SetQuote(id, 3140, 10, 3141, 10);
        PlatformStru_DepthMarketData quote;
        if (!simfront::WaitUntil([&] { return proxy->GetQuotInfo(id, quote) == 0; })) return false;
        std::vector<PlatformStru_TradeInfo> trades;
        const int before = proxy->GetAllTrades(trades);
        PlatformStru_InputOrder order = simfront::BuyOpenOne(id, 3141);
        if (proxy->ReqOrderInsert(order, proxy->GetNextRequestID()) != 0) return false;
        return simfront::WaitUntil([&] { return proxy->GetAllTrades(trades) > before; });
    }
    static double Cents(double v) { return std::round(v * 100) / 100; }
};

} // namespace fundviews
