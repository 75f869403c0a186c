// The order entry window over an account logged in to the in-process simulated front: the
// registry's proxy is the current service, this terminal's session is recorded, the window
// has subscribed as 8101 and rb2510's book stands still unless a test moves it.
#pragma once
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/orderentry/OrderInsertOperations.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/datacenter/SimFrontFixture.h"

namespace ordertest {

constexpr const char* kContract = "rb2510";

class OrderEntryFront : public simfront::SimFrontFixture {
protected:
    CLocalOrderService engine;
    wxFrame* top = nullptr;
    OrderInsertPanel* panel = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        // The settings beside the built program, before the program folder moves.
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
        o->bOrderConfirm.value = false;
        o->VolumeLimit.value = 0;
        o->DifferPrice.value = 0;
        MakeProgramFolder("qm_orderfront");
        const std::string day = root + "/ctpdata";
        ASSERT_EQ(0, std::system(("cp -r ctpdata '" + day + "'").c_str()));
        LogIn(day, [](CServiceProxy&) {});
        front.SetQuoteRate(0);
        CPlatformSvrMgr::GetInstance()->ChooseDefaultSvr();
        ASSERT_TRUE(simfront::WaitUntil([&] { return proxy->GetDataMgrBlock() && proxy->GetDataMgrBlock()->TradingDay[0]; }));
        const CThostFtdcRspUserLoginField* login = proxy->GetDataMgrBlock();
        SetOwnSessionUser(simfront::kUser, login->TradingDay);
        AddOwnSession(login->FrontID, login->SessionID);
        SendStartUpQueries();
        PlatformStru_InstrumentInfo info;
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetInstrumentInfo(kContract, info) == 0; }));

        // The process's local order engine follows this login.
        {
            CCritSecGuard guard(engine.GetMutex());
            CLocalOrderService::SetInstance(&engine);
            engine.Init();
        }
        top = new wxFrame(nullptr, wxID_ANY, "order entry", wxDefaultPosition, wxSize(600, 400));
        wxTheApp->SetTopWindow(top);
        panel = CreateOrderInsertPanel(top);
        top->Show();
        wxCommandEvent subscribe(wxEVT_SUBSCRIBE_EVENTS);
        subscribe.SetInt(1);
        panel->GetEventHandler()->ProcessEvent(subscribe);
        proxy->SetSubscribeStatus(kContract, 8101, 0);
        PlatformStru_DepthMarketData q;
        ASSERT_TRUE(Until([&] { return proxy->GetQuotInfo(kContract, q) == 0; }));
        // A still book with room at both sides.
        front.SetQuote(kContract, q.LastPrice - 1, 500, q.LastPrice + 1, 500);
        ASSERT_TRUE(Until([&] { return Quote(kContract, q) && q.BidVolume1 == 500; }));
    }
    void TearDown() override
    {
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        SimFrontFixture::TearDown();
        CLocalOrderService::SetInstance(nullptr);
        CfgMgr::DestroyInstance();
    }

    // Runs the windows' events until the condition holds.
    bool Until(const std::function<bool()>& cond, int ms = 15000) { return wxtest::WaitFor(cond, ms); }
    void Pump(int ms)
    {
        wxtest::WaitFor([] { return false; }, ms);
    }
    bool Quote(const std::string& id, PlatformStru_DepthMarketData& q) { return proxy->GetQuotInfo(id, q) == 0; }
    // Puts the contract into the order entry; one run of its live-lines refresh timer.
    void ShowContract(const std::string& id)
    {
        panel->SetInstrumentID(id);
        Until([&] { return panel->GetInstrumentID() == id; });
    }
    void TickLiveLines()
    {
        wxTimer timer(panel, 31207);
        wxTimerEvent e(timer);
        panel->GetEventHandler()->ProcessEvent(e);
    }

    // The account's orders of the contract and direction; status 0 for every status.
    std::vector<PlatformStru_OrderInfo> Orders(const std::string& id, char direction, char status)
    {
        std::vector<PlatformStru_OrderInfo> all, out;
        proxy->GetAllOrders(all);
        for (const PlatformStru_OrderInfo& o : all)
            if (id == o.InstrumentID && o.Direction == direction && (!status || o.OrderStatus == status)) out.push_back(o);
        return out;
    }
    std::string OrdersText()
    {
        std::vector<PlatformStru_OrderInfo> all;
        proxy->GetAllOrders(all);
        std::string text;
        for (const PlatformStru_OrderInfo& o : all)
            text += std::string(o.InstrumentID) + " dir " + o.Direction + " off " + o.CombOffsetFlag[0] + " vol " +
                    std::to_string(o.VolumeTotalOriginal) + " status " + o.OrderStatus + " cond " +
                    o.ContingentCondition + "\n";
        return text;
    }
    int Traded(const std::string& id)
    {
        std::vector<PlatformStru_TradeInfo> trades;
        proxy->GetAllTrades(trades);
        int volume = 0;
        for (const PlatformStru_TradeInfo& t : trades)
            if (id == t.InstrumentID) volume += t.Volume;
        return volume;
    }

    // A limit order of the contract: openClose 0 open, 2 close.
    OrderInputRecord Record(bool buy, int volume, double price, int openClose)
    {
        OrderInputRecord r;
        std::memset(&r, 0, sizeof r);
        SetRecordContract(r, kContract);
        SetRecordAccount(r, simfront::kUser);
        r.kind = 1;
        r.buy = buy;
        r.volume = volume;
        r.price = price;
        r.openClose = openClose;
        r.hedge = 0;
        return r;
    }
    // Through the pipeline without the confirm dialog.
    void Send(OrderInputRecord r)
    {
        int sent = 0;
        panel->InsertOrder(r, sent, panel, 2, ConfirmContext());
    }
};

} // namespace ordertest
