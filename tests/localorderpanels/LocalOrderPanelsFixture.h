// The local orders window over the in-process simulated front: the account logged in with its
// statement confirmed, an engine of the test's own as the process's engine, the window in a
// frame on screen, and the message boxes answered and recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"
#include "terminal/config/OwnSession.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/ConditionOrderPage.h"
#include "terminal/localorderpanels/LocalOrderContainer.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/datacenter/SimFrontFixture.h"

namespace lopanels {

// Gives a test the whole chain from the simulated front through the login and the order engine to
// the window on screen. SetUp builds it without the window, so that a test can first place orders
// with AddCondition or PlaceServerCondition and then call ShowWindow, which sets the frame and the
// container that ConditionPage needs. Message boxes go to a hook that records them and takes its
// replies from answers. TearDown works backwards: window, hooks, engine, front.
inline const char* const kInstrument = "rb2510";

// A new server condition order that no quote touches (last price <= 1); its OrderSysID.
inline std::string PlaceServerCondition(CServiceProxy* proxy)
{
    // The ids present before the insert; the new order is recognised later as the one not among
    // them.
    std::set<std::string> known;
    {
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        for (const auto& o : orders) known.insert(o.OrderSysID);
    }
    PlatformStru_InputOrder order = simfront::BuyOpenOne(kInstrument, 3000);
    order.ContingentCondition = '8';
    order.StopPrice = 1;
    const int rc = proxy->ReqOrderInsert(order, proxy->GetNextRequestID());
    if (rc != 0) {
        ADD_FAILURE() << "insert " << rc;
        return std::string();
    }
    std::string sysId;
    // An order may be listed before it has its id, so entries with an empty OrderSysID are passed
    // over until the id arrives.
    simfront::WaitUntil([&] {
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        for (const auto& o : orders)
            if (o.ContingentCondition == '8' && o.OrderSysID[0] && !known.count(o.OrderSysID)) sysId = o.OrderSysID;
        return !sysId.empty();
    });
    // On a timeout the orders that did arrive are reported with status and message. The empty
    // string returned is what the caller has to test.
    if (sysId.empty()) {
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        for (const auto& o : orders) ADD_FAILURE() << o.ContingentCondition << " " << o.OrderStatus << " [" << o.OrderSysID << "] " << o.StatusMsg;
    }
    return sysId;
}

// An unknown id gives the null character, which differs from the status '0'.
inline char ServerStatus(CServiceProxy* proxy, const std::string& sysId)
{
    std::vector<PlatformStru_OrderInfo> orders;
    proxy->GetAllOrders(orders);
    for (const auto& o : orders)
        if (sysId == o.OrderSysID) return o.OrderStatus;
    return 0;
}

// The fixture owns the engine, while the frame is deleted by wxWidgets and takes the container
// with it.
struct LocalOrderWindows : simfront::SimFrontFixture {
    std::unique_ptr<CLocalOrderService> engine;
    wxFrame* frame = nullptr;
    CQueryLocalOrderPanel* container = nullptr;
    std::vector<std::string> boxes;  // "caption|text" (UTF-8)
    std::deque<int> answers;         // answers of the boxes in turn; default Yes or OK

    void SetUp() override
    {
        if (!wxtest::HaveDisplay()) GTEST_SKIP() << "needs a display";
        MakeProgramFolder("qm_lopanels");
        LogIn("ctpdata", [](CServiceProxy&) {});
        CPlatformSvrMgr::GetInstance()->ChooseDefaultSvr();
        // A fatal assertion inside a helper returns from that helper only; the wrapper makes it
        // end SetUp too.
        ASSERT_NO_FATAL_FAILURE(SendStartUpQueries());
        int64_t confirmed = 0;
        // Both the settlement confirmation and an empty query queue are needed before the initial
        // queries are declared finished below.
        ASSERT_TRUE(PumpUntil([&] { return proxy->GetSettlementConfirmInfo(confirmed) && proxy->IsQryQueueEmpty(); }));
        proxy->NotifyInitQrySucc();
        proxy->ReCalcuAsInitQrySucc();
        // The login block is read right after this for the trading day and the session, so its day
        // must have been filled in.
        ASSERT_TRUE(simfront::WaitUntil([&] { return proxy->GetDataMgrBlock() && proxy->GetDataMgrBlock()->TradingDay[0]; }));
        const CThostFtdcRspUserLoginField* login = proxy->GetDataMgrBlock();
        SetOwnSessionUser(simfront::kUser, login->TradingDay);
        AddOwnSession(login->FrontID, login->SessionID);
        engine = std::make_unique<CLocalOrderService>();
        CLocalOrderService::SetInstance(engine.get());
        {
            // The inner block releases the engine's mutex as soon as Init is done; holding it
            // longer would shut out other threads that need the engine.
            CCritSecGuard guard(engine->GetMutex());
            ASSERT_EQ(engine->Init(), 1);
        }
        SetModalBoxHook([this](const wxString& text, const wxString& caption, long style) {
            boxes.push_back((caption + "|" + text).ToStdString(wxConvUTF8));
            // Queued answers are used up first, one for each box. With none left, a box with Yes
            // or No buttons gets Yes and another gets OK.
            if (!answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return (style & wxYES_NO) ? wxYES : wxOK;
        });
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        frame = nullptr;
        // The pages have to be gone before the engine is stopped, and Destroy alone only queues
        // the frame for deletion.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
        SetModalBoxHook(nullptr);
        // Tests may install their own support query, which must not carry over into the next one.
        SetModuleSupportQuery(nullptr);
        if (engine) {
            wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP, 0);
            // Handled before the call returns, so the engine has dealt with its stop event before
            // the process's pointer is cleared and the object deleted.
            engine->ProcessEvent(stop);
            CLocalOrderService::SetInstance(nullptr);
            engine.reset();
        }
        SimFrontFixture::TearDown();
    }

    // The window in a frame on screen.
    void ShowWindow(const wxSize& size = wxSize(900, 360))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "local orders", wxPoint(0, 0), size);
        container = new CQueryLocalOrderPanel(frame);
        frame->Show();
        // Forces a layout at the final size, so that clicks computed from window positions hit
        // their controls.
        frame->SendSizeEvent();
        wxtest::Settle(frame);
    }
    CQueryOrderConditionPanel* ConditionPage() const
    {
        // Null when the container has no window with that id or it is of another type. ShowWindow
        // must have run.
        return dynamic_cast<CQueryOrderConditionPanel*>(container->FindWindow(CQueryOrderConditionPanel::kId));
    }

    // A local condition order on the instrument that no quote fires (last price <= 1).
    int AddCondition(int status, int sendState = 0, int plLeg = 0)
    {
        LocalConditionOrder o;
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        std::strcpy(o.InstrumentID, kInstrument);
        std::strcpy(o.orderSrc.InstrumentID, kInstrument);
        o.orderSrc.nSourceKind = 1;
        o.orderSrc.bIsBuy = 1;
        o.orderSrc.fPrice = 3000;
        o.orderSrc.nVolume = 1;
        o.nPriceType = 1;
        o.nConditionType = 1;
        o.fConditionPrice = 1;
        o.nStatus = status;
        o.nSendState = sendState;
        o.bIsPLLeg = plLeg;
        // The lock covers the add alone. The value returned is the new record's id, which Stored
        // and the row key "0,<id>" take.
        CCritSecGuard guard(engine->GetMutex());
        return engine->OrderConditionAdd(o);
    }
    LocalConditionOrder Stored(int id)
    {
        CCritSecGuard guard(engine->GetMutex());
        // The copy is made while the lock is held, so the caller can read it freely afterwards. An
        // unknown id throws from at.
        return engine->ConditionOrders().at(id);
    }

    // Runs events until cond holds (the query queue's clock moves along).
    bool Drive(const std::function<bool()>& cond, int steps = 100)
    {
        // Each round waits for 40 and then moves the simulated clock by 250, so the default 100
        // rounds advance it by 25000. The last check after the loop catches what the final step
        // brought about.
        for (int i = 0; i < steps; ++i) {
            if (wxtest::WaitFor(cond, 40)) return true;
            Advance(250);
        }
        return cond();
    }

    static std::string Utf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }
    static std::string LangUtf8(const char* key) { return Utf8(LangText(key)); }
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back(); }
    std::string Box(const char* captionKey, const char* textKey) const
    {
        // Same "caption|text" form as the hook records, so the two can be compared directly.
        return LangUtf8(captionKey) + "|" + LangUtf8(textKey);
    }

    // Clicks the window's centre through XTest.
    static void Click(wxWindow* w)
    {
        wxUIActionSimulator sim;
        const wxRect r = w->GetScreenRect();
        const wxPoint at(r.x + r.width / 2, r.y + r.height / 2);
        sim.MouseMove(at);
        // The click lands where the pointer is, so the pointer has to arrive first.
        wxtest::WaitFor([&] { return wxGetMousePosition() == at; }, 2000);
        sim.MouseClick();
    }
    // Selects a row by clicking it.
    static void ClickRow(wxExtListCtrl* list, long row)
    {
        wxWindow* main = list->GetMainWindow();
        const wxRect cell = list->GetMainWindow()->GetCellRect(row, 1);
        // The cell's rectangle is relative to the list's inner main window, not to the list, and
        // has to be converted from there.
        const wxPoint at = main->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        wxtest::WaitFor([&] { return wxGetMousePosition() == at; }, 2000);
        sim.MouseClick();
        wxtest::WaitFor([&] { return list->IsSelected(row); }, 2000);
    }
    // Selects the row through the list's own state (no pointer needed).
    static void Select(wxExtListCtrl* list, long row)
    {
        // Clears the other rows first so that just one stays selected, as a plain click would
        // leave it.
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Presses a page's own button as the container's bar or the menu would.
    static void Press(wxWindow* page, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(page->FindWindow(id));
        // The event is handed straight to the button and handled before the call returns. A
        // disabled button takes it too, so a command's own checks can be tested.
        page->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }
    // Keys are "0,<id>" for a local record and "1,<OrderSysID>" for a server order.
    static long RowOf(CQueryOrderConditionPanel* page, const std::string& key) { return page->RowOfKey(key); }
};

} // namespace lopanels
