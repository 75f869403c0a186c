// The order list windows over the in-process simulated front: one or two accounts logged in
// through the registry, both windows in a top frame that passes keys on as the main window does.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "OrderTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/AllOrdersPanel.h"
#include "terminal/views/OrderCancel.h"
#include "ModalDriver.h"
#include "terminal/views/OrderMessageDlg.h"
#include "terminal/views/OrderNotices.h"
#include "terminal/views/OrderSettings.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "tests/datacenter/SimFrontFixture.h"

namespace orderroad {

using namespace simfront;
using ordertest::WaitFor;

// The start-up helper waits for this instrument to become known, and the orders from Buy are
// placed on it.
inline const char* const kInstrument = "rb2510";

// Clicks the window's centre through XTest.
inline void ClickAt(wxWindow* w, bool dbl = false)
{
    // The click is aimed at the screen centre of the window: one at x 100 with width 50 is hit at
    // x 125. Pointer moves reach the window system asynchronously, so the button press waits until
    // the pointer reports the target, for at most 2 seconds. A window that is hidden or covered
    // would not get the click.
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    const wxPoint at(r.x + r.width / 2, r.y + r.height / 2);
    sim.MouseMove(at);
    wxtest::WaitFor([&] { return wxGetMousePosition() == at; }, 2000);
    if (dbl) wxtest::DoubleClick();
    else sim.MouseClick();
}

// The screen point of a list row's first cell.
inline wxPoint RowPoint(OrderListCtrl* list, long row)
{
    // The cell rectangle is in the coordinates of the inner main window, so the conversion must go
    // through that window and not through the list around it. The row has to be scrolled into view
    // for the point to be useful.
    wxWindow* main = list->GetMainWindow();
    const wxRect cell = list->GetMainWindow()->GetCellRect(row, 1);
    return main->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
}

// Chooses a filter radio as a click on it would.
inline void Choose(CAllOrdersPanel* panel, int id)
{
    // SetValue changes the button without sending an event, so the radio event is built and
    // processed by hand. ProcessEvent is synchronous: the panel has handled the choice when this
    // returns. The id must belong to a radio button of the panel, because the cast is unchecked.
    auto* radio = static_cast<wxRadioButton*>(panel->FindWindow(id));
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(radio);
    e.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(e);
}

// Scans from the top, so the first match wins. Rows whose record cannot be read are passed over,
// and -1 means that no row carries the reference.
inline long FindRow(OrderListCtrl* list, const std::string& orderRef)
{
    for (long r = 0; r < list->GetItemCount(); ++r) {
        PlatformStru_OrderInfo o;
        if (list->GetValueByRow((int)r, o) && std::string(o.OrderRef) == orderRef) return r;
    }
    return -1;
}

// On false, status keeps its old value, so callers must look at the result first. This lets a wait
// condition poll for an order that has no row yet.
inline bool RowStatus(OrderListCtrl* list, const std::string& orderRef, char& status)
{
    const long r = FindRow(list, orderRef);
    PlatformStru_OrderInfo o;
    if (r < 0 || !list->GetValueByRow((int)r, o)) return false;
    status = o.OrderStatus;
    return true;
}

// Tests call StartUp, LogInSecond and MakeWindows as they need them; SetUp prepares only the
// folder and the settings. The pointers stay null until MakeWindows, and TearDown accepts that.
class OrderListRoad : public SimFrontFixture {
protected:
    ordertest::TopFrame* top = nullptr;
    ordertest::FakeTradeInfoDlg* dlg = nullptr;
    CAllOrdersPanel* all = nullptr;
    CAllOrdersPanel* open = nullptr;
    CAllOrdersPanel* keyTarget = nullptr;  // the window the main window passes keys to
    // TearDown releases the entries from index 1 on and leaves entry 0 alone, so the first account
    // belongs at index 0 before a second one is added.
    std::vector<CServiceProxy*> proxies;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        MakeProgramFolder("qm_orderlists");
        // The names are relative, so the test has to run in the directory that holds the three
        // files. They must be in place before Load reads the settings.
        for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"})
            ASSERT_EQ(std::system(("cp " + std::string(f) + " '" + root + "/'").c_str()), 0) << f;
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
        // Set after Load, which would otherwise put the values of the settings file over them.
        // With all three on, the dialog and sound notices do not depend on the shipped defaults.
        order->bTradeDlg.value = order->bTradeSound.value = true;
        order->bOrderSuccessDlg.value = true;
    }

    void TearDown() override
    {
        // Both hooks are process-wide, so one left behind would answer the boxes of the next test.
        SetModalBoxHook(nullptr);
        ordercancel::SetMessageBoxFn(nullptr);
        for (CAllOrdersPanel* p : {all, open})
            if (p) {
                // The integer 0 ends the subscription. It is sent while the windows still exist,
                // so no callback can be routed to a destroyed panel.
                wxCommandEvent off(wxEVT_SUBSCRIBE_EVENTS);
                off.SetInt(0);
                p->GetEventHandler()->ProcessEvent(off);
            }
        // Destroying a top-level frame is deferred to the event loop, so the loop runs until the
        // window list is empty, for at most 3 seconds. The dialog, the accounts and the settings
        // go only after that, because closing windows may still use them.
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        delete dlg;
        for (size_t i = 1; i < proxies.size(); ++i) proxies[i]->Release();
        SimFrontFixture::TearDown();
        CfgMgr::DestroyInstance();
        PlatformCfg::NetVersion = false;
    }

    // The start-up queries of one account, until its orders are known.
    void StartUp(CServiceProxy* p)
    {
        // A failed ASSERT here leaves only this helper, not the calling test. The order matters:
        // the settlement is confirmed, the queries are bracketed by the start and success notices,
        // and success is reported only when the queue is empty and the instrument can be looked
        // up.
        ASSERT_EQ(p->ReqSettlementInfoConfirm(), 0);
        p->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        CThostFtdcQryOrderField qo{};
        ASSERT_EQ(p->ReqQryInstrument(qi, 1), 0);
        ASSERT_EQ(p->ReqQryOrder(qo, 2), 0);
        PlatformStru_InstrumentInfo info;
        ASSERT_TRUE(PumpUntil([&] { return p->IsQryQueueEmpty() && p->GetInstrumentInfo(kInstrument, info) == 0; }));
        p->NotifyInitQrySucc();
    }

    // A second account of the same broker, logged in through the registry.
    void LogInSecond(const std::string& user)
    {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        mgr->AddAccount(user);
        CServiceProxy* p = mgr->GetSvrByAccount(user);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->Init(), 0);
        // Trading and quotes both use the one simulated front. Addresses and login parameters are
        // set before Login, which needs them to connect.
        const std::string addr = "tcp://127.0.0.1:" + std::to_string(front.Port());
        p->SetTradeFrontAddrs({addr});
        p->SetQuotFrontAddrs({addr});
        p->SetLoginParam(kBroker, user, kPassword, "");
        ASSERT_EQ(p->Login(user, kPassword, 0), 0);
        int q = 0, t = 0;
        ASSERT_TRUE(WaitUntil([&] {
            p->GetTradeStatus(&q, &t);
            return t == TradeStatus_Ready;
        }));
        // Added only once trading is ready, so an account in the list can take orders at once.
        proxies.push_back(p);
    }

    void MakeWindows()
    {
        top = new ordertest::TopFrame();
        // Its constructor registers it as the trade-information dialog, so it exists before the
        // panels that may report to it.
        dlg = new ordertest::FakeTradeInfoDlg();
        all = new CAllOrdersPanel(top, CAllOrdersPanel::kAllOrdersId, 0);
        open = new CAllOrdersPanel(top, CAllOrdersPanel::kOpenOrdersId, 1);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(all, 1, wxEXPAND);
        sizer->Add(open, 1, wxEXPAND);
        top->SetSizer(sizer);
        // The main window passes the keys it receives to the module window.
        top->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            // Without a target the key goes on through the frame as usual, so tests that do not
            // set keyTarget see plain wxWidgets behaviour.
            if (!keyTarget) return e.Skip();
            KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, e);
            keyTarget->GetEventHandler()->ProcessEvent(carrier);
            // The panel's verdict on the carrier is copied to the real key: a key the panel
            // handled stops here, a skipped one travels on to the focused control.
            if (carrier.GetSkipped()) e.Skip();
        });
        top->Show();
        top->Raise();
        wxtest::Settle(top);
    }

    // Sends a limit buy of one lot; its order reference.
    std::string Buy(CServiceProxy* p, double price)
    {
        // EXPECT is used because ASSERT cannot return from a function with a result. The reference
        // is read after the insert call, so it is the one the order holds once it has been sent.
        PlatformStru_InputOrder order = BuyOpenOne(kInstrument, price);
        EXPECT_EQ(p->ReqOrderInsert(order, p->GetNextRequestID()), 0);
        return std::string(order.OrderRef);
    }

    // Answers the next confirmation box with a click on its Yes button.
    void AnswerYesByClick()
    {
        // The hook stays installed until TearDown, so it answers later boxes too. A box without a
        // Yes button is ended with No, since a modal loop that nobody ends would hang the test.
        SetModalBoxHook([](wxDialog& box) {
            wxWindow* yes = box.FindWindow(wxID_YES);
            if (!yes) return box.EndModal(wxID_NO);
            ClickAt(yes);
        });
    }

    void PressKey(int code)
    {
        // The simulated key goes to whatever window has the focus, which is why MakeWindows raises
        // the frame.
        wxUIActionSimulator sim;
        sim.Char(code);
    }
};

} // namespace orderroad
