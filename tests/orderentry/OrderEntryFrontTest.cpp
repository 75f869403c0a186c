// The order entry window against the in-process simulated front: the account logs in through
// the registry, the window subscribes as 8101 and its orders, cancels and the front's returns
// travel the real road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "OrderEntryFrontSupport.h"
#include "terminal/orderentry/OrderInsertPanel.h"

using namespace ordertest;

TEST_F(OrderEntryFront, CancelThenSendWaitsForTheFrontsCancelsAndATradeSwitchesToCloseToday)
{
    PlatformStru_DepthMarketData q;
    ASSERT_TRUE(Quote(kContract, q));
    // Two resting closes of the long position, 1 lot each, far above the market.
    const double high = q.UpperLimitPrice;
    for (int i = 0; i < 2; ++i) Send(Record(false, 1, high, 2));
    ASSERT_TRUE(Until([&] { return Orders(kContract, '1', '3').size() == 2; })) << OrdersText();

    panel->SetInstrumentID(kContract);
    Until([&] { return panel->GetInstrumentID() == kContract; });

    // An automatic sell of 3 at the bid: both closes are cancelled first, nothing else is sent
    // until the second cancel is reported, then the close of 3 goes out.
    OrderInputRecord sell = Record(false, 3, q.BidPrice1, 2);
    sell.automatic = 1;
    sell.closeMode = 2;
    sell.requestedVolume = 3;
    Send(sell);
    // The panel, cleared after the order, now buys automatically (nothing has been pumped yet).
    panel->SetDirection(true);
    panel->SetAutoOpenClose(true);
    panel->SetOpenClose(0);
    EXPECT_EQ(1u, panel->m_pendingLists.size());
    EXPECT_TRUE(Orders(kContract, '1', '3').size() <= 2);
    ASSERT_TRUE(Until([&] { return Orders(kContract, '1', '5').size() == 2; })) << OrdersText();
    ASSERT_TRUE(Until([&] { return panel->m_pendingLists.empty(); }));
    ASSERT_TRUE(Until([&] {
        for (const PlatformStru_OrderInfo& o : Orders(kContract, '1', 0))
            if (o.VolumeTotalOriginal == 3) return true;
        return false;
    })) << OrdersText();
    // The 3 lots trade at the bid: the buying panel in its automatic state now closes today.
    ASSERT_TRUE(Until([&] { return panel->GetOpenClose() == 1; })) << panel->GetOpenClose();

    // In its manual state a trade leaves the choice alone.
    Send(Record(false, 1, q.BidPrice1, 2));
    panel->SetDirection(true);
    panel->SetAutoOpenClose(false);
    panel->SetOpenClose(0);
    ASSERT_TRUE(Until([&] { return Traded(kContract) >= 4; }));
    Pump(300);
    EXPECT_EQ(0, panel->GetOpenClose());
}

