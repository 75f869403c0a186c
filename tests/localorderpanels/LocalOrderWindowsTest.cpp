// The local orders window and its condition page over the in-process front: the bar, the rows
// of both kinds under the boxes, the commands with their boxes, the returns that reload it,
// and a page destroyed while returns are still posted.
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "LocalOrderPanelsFixture.h"
#include "RefusedOrder.h"
#include "terminal/localorderpanels/PLOrderPage.h"
#include "terminal/localorderpanels/PosiPLPage.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru_Orders.h"

using namespace lopanels;

// The program registers the over-band box's services when the library is linked in.
extern int qm_LocalOrderPanelsLinked;
static int* const g_keepServices = &qm_LocalOrderPanelsLinked;

namespace {

// A page of a later issue: its own run-now button and boxes, as the bar drives them.
class StandInPage : public wxPanel {
public:
    StandInPage(wxWindow* parent, int id) : wxPanel(parent, id)
    {
        new wxCheckBox(this, 2107, "deleted");
        new wxCheckBox(this, 2108, "sent");
        new wxButton(this, 2105, "now");
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { clicks.push_back(e.GetId() * 10 + e.GetInt()); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId() * 10); });
    }
    std::vector<int> clicks;
};

template <int Id>
wxWindow* MakeStandIn(wxWindow* parent)
{
    return new StandInPage(parent, Id);
}

std::string RtnOrderPackage(char contingent)
{
    std::string pkg(936, '\0');
    BusinessHead head{BID_RtnOrder, 0, 936};
    std::memcpy(&pkg[0], &head, sizeof head);
    PlatformStru_OrderInfo order;
    std::memset(static_cast<void*>(&order), 0, sizeof order);
    order.ContingentCondition = contingent;
    std::memcpy(&pkg[16], &order, sizeof order);
    return pkg;
}

} // namespace

TEST_F(LocalOrderWindows, BarOffersEveryPageInOrderAndDrivesTheShownOne)
{
    SetModuleSupportQuery([](int) { return true; });
    CQueryLocalOrderPanel::SetPageMaker(GID_QUERY_ORDER_POSIPL, &MakeStandIn<GID_QUERY_ORDER_POSIPL>);
    CQueryLocalOrderPanel::SetPageMaker(GID_QUERY_ORDER_POSITION, &MakeStandIn<GID_QUERY_ORDER_POSITION>);
    ShowWindow();
    CQueryLocalOrderPanel::SetPageMaker(GID_QUERY_ORDER_POSIPL, [](wxWindow* p) -> wxWindow* { return new CQueryOrderPosiPLPanel(p); });
    CQueryLocalOrderPanel::SetPageMaker(GID_QUERY_ORDER_POSITION, [](wxWindow* p) -> wxWindow* { return new CQueryOrderPositionPanel(p); });

    // Left to right: condition, position stop-profit/stop-loss, PL orders, parked, batch.
    int x = -1;
    for (int radio : {1600, 1602, 1601, 1603, 1604}) {
        wxWindow* w = container->FindWindow(radio);
        ASSERT_NE(nullptr, w) << radio;
        EXPECT_GT(w->GetPosition().x, x) << radio;
        x = w->GetPosition().x;
    }
    EXPECT_GT(container->FindWindow(CQueryLocalOrderPanel::ID_SEPARATOR)->GetPosition().x, x);
    // The condition page first, with its five controls in the bar.
    EXPECT_EQ(1600, container->GetCurrentPageId());
    EXPECT_TRUE(ConditionPage()->IsShown());
    auto shownShared = [&] {
        std::vector<int> ids;
        for (int id = 1607; id <= 1626; ++id)
            if (wxWindow* w = container->FindWindow(id))
                if (w->IsShown()) ids.push_back(id);
        return ids;
    };
    EXPECT_EQ((std::vector<int>{1608, 1609, 1611, 1612, 1613}), shownShared());
    wxtest::SaveScreenshot(frame, "LocalOrderWindows_ConditionBar");

    // The batch page: its query button alone.
    Click(container->FindWindow(1604));
    ASSERT_TRUE(wxtest::WaitFor([&] { return container->GetCurrentPageId() == 1604; }));
    EXPECT_EQ((std::vector<int>{1626}), shownShared());
    EXPECT_FALSE(ConditionPage()->IsShown());
    // Choosing the shown page again changes nothing.
    container->ShowPage(1604);
    EXPECT_EQ(1604, container->GetCurrentPageId());

    // The parked page: the shared run-now button follows the page's own within a tick.
    Click(container->FindWindow(1603));
    ASSERT_TRUE(wxtest::WaitFor([&] { return container->GetCurrentPageId() == 1603; }));
    auto* parked = dynamic_cast<CQueryOrderParkedPanel*>(container->PageOfRadio(1603));
    ASSERT_NE(nullptr, parked);
    wxWindow* shared = container->FindWindow(1625);
    parked->FindWindow(2105)->Disable();
    EXPECT_TRUE(wxtest::WaitFor([&] { return !shared->IsEnabled(); }, 200));
    parked->FindWindow(2105)->Enable();
    EXPECT_TRUE(wxtest::WaitFor([&] { return shared->IsEnabled(); }, 200));
    // A shared box ticks the page's own and reaches the page as its click: the deleted order shows.
    LocalParkedOrder deleted;
    std::memset(static_cast<void*>(&deleted), 0, sizeof deleted);
    deleted.nStatus = 2;
    {
        CCritSecGuard guard(engine->GetMutex());
        engine->OrderParkedAdd(deleted);
    }
    parked->ReloadFromBoxes();
    EXPECT_EQ(0, parked->GetList()->GetItemCount());
    Click(container->FindWindow(1621));
    ASSERT_TRUE(wxtest::WaitFor([&] { return parked->GetList()->GetItemCount() == 1; }));
    EXPECT_TRUE(static_cast<wxCheckBox*>(parked->FindWindow(2107))->GetValue());
    // The shared controls of a page not shown stay hidden whatever the timer does.
    EXPECT_FALSE(container->FindWindow(1613)->IsShown());
    wxtest::SaveScreenshot(frame, "LocalOrderWindows_ParkedBar");
}

// With the five radio buttons a narrow window cannot hold the shown page's controls beside them:
// those take a row above the radio buttons, all inside the window; a wide window keeps one row.
TEST_F(LocalOrderWindows, BarControlsTakeARowOfTheirOwnWhenTheyWouldRunPastTheEdge)
{
    SetModuleSupportQuery([](int) { return true; });
    ShowWindow(wxSize(560, 360));
    auto check = [&](const std::vector<int>& shared, bool ownRow) {
        const wxSize client = container->GetClientSize();
        const int radioY = container->FindWindow(1600)->GetPosition().y;
        EXPECT_EQ(client.y - 22, radioY);
        for (int id : shared) {
            wxWindow* w = container->FindWindow(id);
            ASSERT_TRUE(w->IsShown()) << id;
            EXPECT_LE(w->GetRect().GetRight(), client.x) << id;
            EXPECT_EQ(ownRow ? client.y - 44 : radioY, w->GetPosition().y) << id;
        }
        // The page ends above the bar, never under a control.
        EXPECT_LE(container->GetCurrentPage()->GetRect().GetBottom(), container->FindWindow(shared[0])->GetPosition().y);
    };
    check({1608, 1609, 1611, 1612, 1613}, true);
    wxtest::SaveScreenshot(frame, "LocalOrderWindows_NarrowBar");
    // The batch page's single button fits beside the radio buttons.
    Click(container->FindWindow(1604));
    ASSERT_TRUE(wxtest::WaitFor([&] { return container->GetCurrentPageId() == 1604; }));
    check({1626}, false);
    // Wide: the condition page's controls stand in the radio buttons' row again, after the separator.
    Click(container->FindWindow(1600));
    ASSERT_TRUE(wxtest::WaitFor([&] { return container->GetCurrentPageId() == 1600; }));
    frame->SetSize(1100, 360);
    wxtest::Settle(frame);
    check({1608, 1609, 1611, 1612, 1613}, false);
    EXPECT_GT(container->FindWindow(1608)->GetPosition().x, container->FindWindow(CQueryLocalOrderPanel::ID_SEPARATOR)->GetPosition().x);
}

TEST_F(LocalOrderWindows, ConditionPageListsLocalRowsThenServerRowsUnderTheBoxes)
{
    for (int status = 0; status <= 5; ++status) AddCondition(status);
    AddCondition(1, 0, 1);  // a leg of a detail
    const std::string sysId = PlaceServerCondition(proxy);
    ASSERT_FALSE(sysId.empty());
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    ASSERT_NE(nullptr, page);
    wxExtListCtrl* list = page->GetList();

    // Boxes off: paused and active, then the untouched server order.
    EXPECT_EQ(3, list->GetItemCount());
    EXPECT_EQ(0, RowOf(page, "0,1"));
    EXPECT_EQ(1, RowOf(page, "0,2"));
    EXPECT_EQ(2, RowOf(page, "1," + sysId));
    EXPECT_EQ(-1, RowOf(page, "0,7"));
    wxtest::SaveScreenshot(frame, "LocalOrderWindows_ConditionRows");

    // Through the bar's boxes, clicked.
    Click(container->FindWindow(1608));  // show deleted
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 4; })) << list->GetItemCount();
    EXPECT_EQ(2, RowOf(page, "0,3"));
    EXPECT_EQ(3, RowOf(page, "1," + sysId));
    Click(container->FindWindow(1609));  // sent
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 7; })) << list->GetItemCount();
    EXPECT_EQ(6, RowOf(page, "1," + sysId));
    Click(container->FindWindow(1608));
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 6; })) << list->GetItemCount();
    EXPECT_EQ(-1, RowOf(page, "0,3"));
    EXPECT_TRUE(static_cast<wxCheckBox*>(page->FindWindow(1759))->GetValue());
    EXPECT_FALSE(static_cast<wxCheckBox*>(page->FindWindow(1757))->GetValue());

    // A row of each kind decides the local-only buttons.
    ClickRow(list, RowOf(page, "1," + sysId));
    EXPECT_TRUE(wxtest::WaitFor([&] { return !page->FindWindow(1755)->IsEnabled(); }));
    EXPECT_FALSE(page->FindWindow(1751)->IsEnabled());
    EXPECT_TRUE(wxtest::WaitFor([&] { return !container->FindWindow(1613)->IsEnabled(); }, 200));
    ClickRow(list, RowOf(page, "0,2"));
    EXPECT_TRUE(wxtest::WaitFor([&] { return page->FindWindow(1755)->IsEnabled(); }));
    EXPECT_TRUE(wxtest::WaitFor([&] { return container->FindWindow(1613)->IsEnabled(); }, 200));
}

TEST_F(LocalOrderWindows, CommandsRefuseWhatTheRecordNoLongerAllows)
{
    const int paused = AddCondition(0);
    const int sent = AddCondition(1, 1);
    const int active = AddCondition(1);
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    wxExtListCtrl* list = page->GetList();
    const int statusCol = page->ColumnIndex(2);
    ASSERT_GE(statusCol, 0);

    struct Case {
        const char* name;
        int id;
        int button;
        std::string box;  // expected last box, empty for none
        int status;       // stored status afterwards
    };
    const Case cases[] = {
        {"pause a paused record", paused, 1753, Box("CONDITION_ERROR_TITLE", "CONDITION_ERROR_MESSAGE"), 0},
        {"activate it", paused, 1754, "", 1},
        {"pause it again", paused, 1753, "", 0},
        {"run now after the send", sent, 1755, Box("OIP_ERROR", "MSG_PRO_ORDERFINAL"), 1},
        {"run now of a paused record", paused, 1755, Box("USERLOGINDLG_INFORMATION", "MSG_PRO_CANNOTDONOW"), 0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const long row = RowOf(page, "0," + std::to_string(c.id));
        ASSERT_GE(row, 0) << c.name;
        Select(list, row);
        Press(page, c.button);
        EXPECT_EQ(c.box, LastBox()) << c.name;
        EXPECT_EQ(c.status, Stored(c.id).nStatus) << c.name;
    }
    // The row follows a pause at once.
    const long row = RowOf(page, "0," + std::to_string(paused));
    EXPECT_EQ(LangText("OIP_PAUSE"), list->GetItemText(row, statusCol));

    // Nothing selected: the box, nothing else.
    for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    boxes.clear();
    Press(page, 1752);
    EXPECT_EQ(std::vector<std::string>{Box("SELECT_TITLE", "SELECT_NOTHING")}, boxes);

    // Cancel of a local row takes it out of the list at once (deleted rows are not shown).
    Select(list, RowOf(page, "0," + std::to_string(active)));
    Press(page, 1752);
    EXPECT_EQ(2, Stored(active).nStatus);
    EXPECT_EQ(-1, RowOf(page, "0," + std::to_string(active)));
}

TEST_F(LocalOrderWindows, RunNowSendsAndTheRowShowsTheSendState)
{
    const int id = AddCondition(1);
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    Click(container->FindWindow(1609));  // sent rows shown
    ASSERT_TRUE(wxtest::WaitFor([&] { return static_cast<wxCheckBox*>(page->FindWindow(1759))->GetValue(); }));
    ClickRow(page->GetList(), RowOf(page, "0," + std::to_string(id)));
    answers = {wxYES};
    Click(container->FindWindow(1613));
    ASSERT_TRUE(wxtest::WaitFor([&] { return Stored(id).nSendState != 0; }));
    EXPECT_EQ(3, Stored(id).nStatus);
    const int sendCol = page->ColumnIndex(4);
    // The row shows the send at once, then the front's answers.
    const long row = RowOf(page, "0," + std::to_string(id));
    ASSERT_GE(row, 0);
    EXPECT_NE(LangText("OIP_NOTOUCH"), page->GetList()->GetItemText(row, sendCol));
    std::vector<PlatformStru_OrderInfo> orders;
    EXPECT_TRUE(Drive([&] {
        proxy->GetAllOrders(orders);
        for (const auto& o : orders)
            if (o.ContingentCondition == '1' && std::string(o.InstrumentID) == kInstrument) return true;
        return false;
    }));
    EXPECT_EQ(Box("OIP_ORDERCONF", "MSG_PRO_DONOWLOCAL"), boxes.front());
}

TEST_F(LocalOrderWindows, EditIsTakenOnlyWhileTheRecordHasNotFired)
{
    const int id = AddCondition(1);
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    auto& runner = CQueryOrderConditionPanel::EditDialogRunner();
    const auto real = runner;
    // The dialog confirms a new trigger; meanwhile the order fired (status 3).
    runner = [&](wxWindow*, double tick, LocalConditionOrder& order) {
        EXPECT_EQ(1.0, tick);
        order.fConditionPrice = 2;
        CCritSecGuard guard(engine->GetMutex());
        engine->OrderConditionSetStatus(id, 3, false);
        return static_cast<int>(wxID_OK);
    };
    Select(page->GetList(), RowOf(page, "0," + std::to_string(id)));
    Press(page, 1751);
    EXPECT_EQ(Box("CONDITION_ERROR_TITLE", "CONDITION_ERROR_MESSAGE"), LastBox());
    EXPECT_EQ(1, Stored(id).fConditionPrice);

    // Confirmed while it waits: the edited fields only; the send state the engine set stays.
    const int waiting = AddCondition(0);
    ASSERT_TRUE(wxtest::WaitFor([&] { return RowOf(page, "0," + std::to_string(waiting)) >= 0; }));
    runner = [&](wxWindow*, double, LocalConditionOrder& order) {
        order.fConditionPrice = 2;
        order.orderSrc.nVolume = 4;
        order.nSendState = 5;  // not an edited field
        return static_cast<int>(wxID_OK);
    };
    boxes.clear();
    Select(page->GetList(), RowOf(page, "0," + std::to_string(waiting)));
    Press(page, 1751);
    runner = real;
    EXPECT_TRUE(boxes.empty()) << LastBox();
    EXPECT_EQ(2, Stored(waiting).fConditionPrice);
    EXPECT_EQ(4, Stored(waiting).orderSrc.nVolume);
    EXPECT_EQ(0, Stored(waiting).nSendState);
}

TEST_F(LocalOrderWindows, ServerRowsCancelUnlessTheyAreLegsAndCancelAllAsksFirst)
{
    const std::string leg = PlaceServerCondition(proxy);
    ASSERT_FALSE(leg.empty());
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    const long row = RowOf(page, "1," + leg);
    ASSERT_GE(row, 0);
    // The order became a detail's take-profit leg after the list was filled.
    LocalPLDetail d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    std::strcpy(d.InstrumentID, kInstrument);
    d.bGainIsServ = 1;
    std::strcpy(d.refGain.OrderSysID, leg.c_str());
    {
        CCritSecGuard guard(engine->GetMutex());
        engine->OrderPLDetailAdd(d);
    }
    Select(page->GetList(), row);
    Press(page, 1752);
    EXPECT_EQ(Box("USERLOGINDLG_INFORMATION", "MSG_PRO_CANNOTDELETE"), LastBox());
    Advance(250);
    EXPECT_EQ('b', ServerStatus(proxy, leg));

    // A plain server condition order is cancelled at the front; cancel all leaves the leg.
    const std::string plain = PlaceServerCondition(proxy);
    ASSERT_FALSE(plain.empty());
    const int local = AddCondition(1);
    boxes.clear();
    answers = {wxYES};
    Press(page, 1756);
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(Box("OIP_QUILLMARSH", "MSG_PRO_CLEARCONDITION"), boxes[0]);
    EXPECT_EQ(Box("USERLOGINDLG_INFORMATION", "MSG_PRO_CANNOTDELETE"), boxes[1]);
    EXPECT_EQ(2, Stored(local).nStatus);
    EXPECT_TRUE(Drive([&] { return ServerStatus(proxy, plain) == '5'; }));
    EXPECT_EQ('b', ServerStatus(proxy, leg));
}

TEST_F(LocalOrderWindows, CancelAllWithNothingToCancelAsksNothing)
{
    ShowWindow();
    Press(ConditionPage(), 1756);
    EXPECT_EQ(std::vector<std::string>{Box("SELECT_TITLE", "SELECT_NOTHING")}, boxes);
}

TEST_F(LocalOrderWindows, OnlyTheReturnOfAConditionOrderReloads)
{
    AddCondition(1);
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    wxExtListCtrl* list = page->GetList();
    ASSERT_EQ(1, list->GetItemCount());
    const struct {
        char contingent;
        int rows;
    } cases[] = {{'1', 0}, {'4', 0}, {'5', 1}};
    for (const auto& c : cases) {
        list->DeleteAllItems();
        std::string pkg = RtnOrderPackage(c.contingent);
        CQueryOrderConditionPanel::OnPackage(CQueryOrderConditionPanel::kId, &pkg[0]);
        wxtest::WaitFor([] { return false; }, 100);
        EXPECT_EQ(c.rows, list->GetItemCount()) << c.contingent;
    }
    // Another subscriber's package, or one of the wrong size, is dropped.
    list->DeleteAllItems();
    std::string pkg = RtnOrderPackage('5');
    CQueryOrderConditionPanel::OnPackage(8114, &pkg[0]);
    std::string shortPkg = pkg.substr(0, 500);
    BusinessHead head{BID_RtnOrder, 0, 500};
    std::memcpy(&shortPkg[0], &head, sizeof head);
    CQueryOrderConditionPanel::OnPackage(CQueryOrderConditionPanel::kId, &shortPkg[0]);
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(0, list->GetItemCount());
}

TEST_F(LocalOrderWindows, PageDestroyedWhileReturnsArePostedTakesNoneAndLeaksNone)
{
    ShowWindow();
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        std::string pkg = RtnOrderPackage('5');
        while (!stop) {
            CQueryOrderConditionPanel::OnPackage(CQueryOrderConditionPanel::kId, &pkg[0]);
            ++posted;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    wxtest::WaitFor([&] { return posted > 200; });
    container->Destroy();
    container = nullptr;
    wxtest::WaitFor([] { return false; }, 100);
    const int after = posted;
    wxtest::WaitFor([&] { return posted > after + 200; });
    stop = true;
    poster.join();
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(CQueryOrderConditionPanel::kId));
}

TEST_F(LocalOrderWindows, RefusedServerConditionBecomesALocalRowWithoutTheBox)
{
    OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
    const bool dlg = order->bReachUpperLimitDlg.value;
    order->bReachUpperLimitDlg.value = false;
    ASSERT_NE(nullptr, g_keepServices);
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    ASSERT_EQ(0, page->GetList()->GetItemCount());
    const CThostFtdcInputOrderField refused = RefusedOrder('8');
    {
        CCritSecGuard guard(engine->GetMutex());
        engine->NotifyServCondInsertFail(&refused, 0, 0);
    }
    // Converted at once: the engine's notice lists the new local row.
    EXPECT_TRUE(wxtest::WaitFor([&] { return RowOf(page, "0,1") >= 0; })) << page->GetList()->GetItemCount();
    EXPECT_EQ(1, Stored(1).nStatus);
    EXPECT_EQ(3105, Stored(1).fConditionPrice);
    order->bReachUpperLimitDlg.value = dlg;
}
