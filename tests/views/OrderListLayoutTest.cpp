// The order lists' control row and their header sort across filter changes.
#include "OrderRoadFixture.h"

namespace {

using namespace orderroad;
using ordertest::WaitFor;

// The row's price column text, as a number.
double PriceOf(OrderListCtrl* list, long row, int col) { return std::atof(list->GetItemText(row, col).utf8_str()); }

TEST_F(OrderListRoad, ControlRowStartsAtEightOrSixteenWithSixteenBeforeRequeryAndCancel)
{
    MakeWindows();
    // Each control stands its gap after the previous one's right edge (the radios are as wide as
    // their labels need, at least 60), the first its gap after x = 0.
    struct Expected {
        CAllOrdersPanel* panel;
        std::vector<std::pair<int, int>> idAndGap;
    } cases[] = {
        {all,
         {{CAllOrdersPanel::ID_RADIO_ALL, 8},
          {CAllOrdersPanel::ID_RADIO_OPEN, 8},
          {CAllOrdersPanel::ID_RADIO_FILLED, 8},
          {CAllOrdersPanel::ID_RADIO_CANCELED, 8},
          {CAllOrdersPanel::ID_REQUERY, 16},
          {CAllOrdersPanel::ID_CANCEL, 16},
          {CAllOrdersPanel::ID_CANCEL_ALL, 8}}},
        {open,
         {{CAllOrdersPanel::ID_REQUERY, 16}, {CAllOrdersPanel::ID_CANCEL, 16}, {CAllOrdersPanel::ID_CANCEL_ALL, 8}}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.panel == all ? "all orders" : "open orders");
        const int rowY = c.panel->GetClientSize().y - 22;
        int right = 0;
        for (const auto& [id, gap] : c.idAndGap) {
            wxWindow* w = c.panel->FindWindow(id);
            ASSERT_NE(w, nullptr) << id;
            EXPECT_EQ(w->GetPosition(), wxPoint(right + gap, rowY)) << id;
            if (id >= CAllOrdersPanel::ID_RADIO_ALL && id <= CAllOrdersPanel::ID_RADIO_CANCELED) {
                EXPECT_GE(w->GetSize().x, 60) << id;
            }
            right = w->GetPosition().x + w->GetSize().x;
        }
    }
}

TEST_F(OrderListRoad, HeaderSortSurvivesFilterChanges)
{
    LogIn("ctpdata", [](CServiceProxy&) {});
    proxies.push_back(proxy);
    StartUp(proxy);
    front.SetQuote(kInstrument, 3140, 10, 3141, 10);
    MakeWindows();
    // Resting orders sent out of price order; the dearest one then fills, another is cancelled.
    std::vector<std::string> refs;
    for (double price : {3101.0, 3104.0, 3102.0, 3100.0, 3103.0}) refs.push_back(Buy(proxy, price));
    OrderListCtrl* list = all->GetList();
    ASSERT_TRUE(WaitFor([&] { return list->GetItemCount() == 5 && open->GetList()->GetItemCount() == 5; }));
    front.SetQuote(kInstrument, 3090, 10, 3104, 1);
    ASSERT_TRUE(WaitFor([&] { return open->GetList()->GetItemCount() == 4; }));
    std::vector<PlatformStru_OrderInfo> orders;
    ASSERT_EQ(proxy->GetWaitOrders(orders), 4);
    PlatformStru_OrderInfo cancelled = orders[0];
    for (const auto& o : orders)
        if (std::string(o.OrderRef) == refs[0]) cancelled = o;
    ASSERT_EQ(proxy->ReqCancelOrder(OrderKey(cancelled), proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(WaitFor([&] { return open->GetList()->GetItemCount() == 3; }));

    // The price column: the one whose cell reads the first order's price.
    int priceCol = -1;
    const long first = FindRow(list, refs[0]);
    for (int c = 0; c < list->GetColumnCount() && priceCol < 0; ++c)
        if (PriceOf(list, first, c) == 3101.0) priceCol = c;
    ASSERT_GE(priceCol, 0);
    {
        // A click on the middle of the price column's header: descending.
        wxWindow* header = list->GetHeaderWindow();
        int left = 0;
        for (int c = 0; c < priceCol; ++c) left += list->GetColumnWidth(c);
        const wxPoint at =
            header->ClientToScreen(wxPoint(left + list->GetColumnWidth(priceCol) / 2, header->GetClientSize().y / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        wxtest::WaitFor([&] { return wxGetMousePosition() == at; }, 2000);
        sim.MouseClick();
        ASSERT_TRUE(WaitFor([&] { return list->GetSortColumn() == priceCol; }));
    }
    auto prices = [&] {
        std::vector<double> p;
        for (long r = 0; r < list->GetItemCount(); ++r) p.push_back(PriceOf(list, r, priceCol));
        return p;
    };
    EXPECT_EQ(prices(), (std::vector<double>{3104, 3103, 3102, 3101, 3100}));

    // Each filter switch, clicked, keeps the sort column, its direction and the rows' order.
    const struct {
        int radio;
        std::vector<double> prices;
    } steps[] = {{CAllOrdersPanel::ID_RADIO_OPEN, {3103, 3102, 3100}},
                 {CAllOrdersPanel::ID_RADIO_FILLED, {3104}},
                 {CAllOrdersPanel::ID_RADIO_CANCELED, {3101}},
                 {CAllOrdersPanel::ID_RADIO_ALL, {3104, 3103, 3102, 3101, 3100}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.radio);
        ClickAt(all->FindWindow(step.radio));
        ASSERT_TRUE(WaitFor([&] { return static_cast<wxRadioButton*>(all->FindWindow(step.radio))->GetValue(); }));
        wxtest::Settle(top);
        EXPECT_EQ(list->GetSortColumn(), priceCol);
        EXPECT_EQ(prices(), step.prices);
    }
    wxtest::SaveScreenshot(top, "OrderListRoad_SortAfterFilters");
}

} // namespace
