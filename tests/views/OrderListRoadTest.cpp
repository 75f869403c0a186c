// The order lists against the in-process simulated front: orders sent through the service show
// in both lists, fill, leave the open orders and are announced; orders are cancelled by a double
// click, by the cancel hot key and by the cancel-all hot key; two accounts show in one list.
#include "OrderRoadFixture.h"

namespace {

using namespace orderroad;
using namespace simfront;
using ordertest::WaitFor;

TEST_F(OrderListRoad, OrdersFillCancelByDoubleClickAndHotKeys)
{
    LogIn("ctpdata", [](CServiceProxy&) {});
    proxies.push_back(proxy);
    StartUp(proxy);
    front.SetQuote(kInstrument, 3140, 10, 3141, 10);
    MakeWindows();

    // A resting order shows queueing in both lists.
    const std::string first = Buy(proxy, 3100);
    char status = 0;
    ASSERT_TRUE(WaitFor([&] { return RowStatus(all->GetList(), first, status) && status == '3'; })) << status;
    ASSERT_TRUE(WaitFor([&] { return FindRow(open->GetList(), first) >= 0; }));
    const wxString insertTime = all->GetList()->GetItemText(FindRow(all->GetList(), first), 1);

    // The front fills it: the row changes, it leaves the open orders, the fill is announced.
    front.SetQuote(kInstrument, 3090, 10, 3100, 10);
    ASSERT_TRUE(WaitFor([&] { return RowStatus(all->GetList(), first, status) && status == '0'; })) << status;
    ASSERT_TRUE(WaitFor([&] { return FindRow(open->GetList(), first) < 0; }));
    EXPECT_EQ(all->GetList()->GetItemText(FindRow(all->GetList(), first), 1), insertTime);
    ASSERT_TRUE(WaitFor([&] {
        for (const LogMessage& l : top->logs)
            if (l.FormatKey == "CBSOCQP_FORMAT") return true;
        return false;
    }));
    ASSERT_TRUE(WaitFor([&] { return std::find(top->beeps.begin(), top->beeps.end(), 2) != top->beeps.end(); }));

    // A second order is cancelled by a double click in the open orders, answered Yes.
    front.SetQuote(kInstrument, 3140, 10, 3141, 10);
    const std::string second = Buy(proxy, 3101);
    ASSERT_TRUE(WaitFor([&] { return FindRow(open->GetList(), second) >= 0; }));
    wxtest::Settle(top);
    AnswerYesByClick();
    {
        wxUIActionSimulator sim;
        const wxPoint at = RowPoint(open->GetList(), FindRow(open->GetList(), second));
        sim.MouseMove(at);
        wxtest::WaitFor([&] { return wxGetMousePosition() == at; }, 2000);
        wxtest::DoubleClick();
    }
    ASSERT_TRUE(WaitFor([&] { return RowStatus(all->GetList(), second, status) && status == '5'; })) << status;
    ASSERT_TRUE(WaitFor([&] { return FindRow(open->GetList(), second) < 0; }));
    bool cancelNotice = false;
    for (const auto& l : dlg->lines) cancelNotice |= l.title == ordernotice::Text("CANCEL_ORDER_OK");
    EXPECT_TRUE(cancelNotice);
    // Under "CANCEL_FAIL_ORDER" it is there, the filled one is not.
    Choose(all, CAllOrdersPanel::ID_RADIO_CANCELED);
    ASSERT_TRUE(WaitFor([&] { return all->GetFilter() == 'C'; }));
    EXPECT_GE(FindRow(all->GetList(), second), 0);
    EXPECT_LT(FindRow(all->GetList(), first), 0);
    EXPECT_FALSE(all->GetCancelButton()->IsShown());
    Choose(all, CAllOrdersPanel::ID_RADIO_ALL);
    ASSERT_TRUE(WaitFor([&] { return all->GetFilter() == 'A' && FindRow(all->GetList(), first) >= 0; }));

    // F8 with the focus in the all-orders list cancels its selected order.
    const std::string third = Buy(proxy, 3102);
    ASSERT_TRUE(WaitFor([&] { return FindRow(all->GetList(), third) >= 0; }));
    const long row = FindRow(all->GetList(), third);
    all->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    all->GetList()->GetMainWindow()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return IsFocusWithin(all); }));
    keyTarget = all;
    AnswerYesByClick();
    PressKey(WXK_F8);
    ASSERT_TRUE(WaitFor([&] { return RowStatus(all->GetList(), third, status) && status == '5'; })) << status;

    // F7 in the open orders cancels all of them, without a question once the setting is off.
    const std::string fourth = Buy(proxy, 3103), fifth = Buy(proxy, 3104);
    ASSERT_TRUE(WaitFor([&] { return FindRow(open->GetList(), fourth) >= 0 && FindRow(open->GetList(), fifth) >= 0; }));
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "OrderListRoad");
    CancelOrderCfg c;
    CfgMgr::GetInstance()->GetCancelOrderCfg(&c);
    c.bCancelConfirm.value = false;
    CfgMgr::GetInstance()->SetCancelOrderCfg(&c);
    SetModalBoxHook([](wxDialog& box) { box.EndModal(wxID_NO); });  // never asked
    wxtest::ModalDriver<COrderMessageDlg> never([](COrderMessageDlg& d) {
        d.EndModal(wxNO);
        return true;
    });
    keyTarget = open;
    all->GetList()->GetMainWindow()->SetFocus();  // the focus elsewhere does not matter
    PressKey(WXK_F7);
    ASSERT_TRUE(WaitFor([&] { return open->GetList()->GetItemCount() == 0; }));
    ASSERT_TRUE(WaitFor([&] {
        char a = 0, b = 0;
        return RowStatus(all->GetList(), fourth, a) && RowStatus(all->GetList(), fifth, b) && a == '5' && b == '5';
    }));
    EXPECT_EQ(0, never.seen);
}

TEST_F(OrderListRoad, TwoAccountsShowInOneListFirstAccountFirst)
{
    PlatformCfg::NetVersion = true;
    LogIn("ctpdata", [](CServiceProxy&) {});
    proxies.push_back(proxy);
    LogInSecond("880003");
    StartUp(proxy);
    StartUp(proxies[1]);
    front.SetQuote(kInstrument, 3140, 10, 3141, 10);
    Buy(proxies[1], 3100);
    Buy(proxy, 3100);
    std::vector<PlatformStru_OrderInfo> orders;
    ASSERT_TRUE(WaitFor([&] { return proxy->GetWaitOrders(orders) == 1 && proxies[1]->GetWaitOrders(orders) == 1; }));
    MakeWindows();
    for (CAllOrdersPanel* p : {all, open}) {
        OrderListCtrl* list = p->GetList();
        ASSERT_EQ(list->GetItemCount(), 2);
        PlatformStru_OrderInfo a, b;
        ASSERT_TRUE(list->GetValueByRow(0, a) && list->GetValueByRow(1, b));
        EXPECT_STREQ(a.Account, "880001");
        EXPECT_STREQ(b.Account, "880003");
    }
    // The row count answer covers both accounts.
    wxCommandEvent count(wxEVT_QUERY_RECORD_COUNT);
    count.SetInt(1);
    open->GetEventHandler()->ProcessEvent(count);
    EXPECT_EQ(count.GetExtraLong(), 2);
    // Cancel all cancels each order through its own account's service, after one question.
    int asked = 0;
    {
        wxtest::ModalDriver<COrderMessageDlg> yes([&](COrderMessageDlg& d) {
            ++asked;
            wxCommandEvent button(wxEVT_BUTTON, COrderMessageDlg::ID_YES);
            d.GetEventHandler()->ProcessEvent(button);
            return true;
        });
        wxCommandEvent click(wxEVT_BUTTON, CAllOrdersPanel::ID_CANCEL_ALL);
        open->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(WaitFor([&] { return open->GetList()->GetItemCount() == 0; }));
    EXPECT_EQ(proxy->GetCanceledOrders(orders), 1);
    EXPECT_EQ(proxies[1]->GetCanceledOrders(orders), 1);
}

} // namespace
