// Cancelling a stored order by its key.
#include "terminal/trading/PlatformStru.h"
#include "tests/trading/BridgeTestSupport.h"

using namespace bridgetest;

namespace {

// Holds a single order and finds it by OrderRef alone; the other key fields are ignored. On a
// miss, out is left as it was.
class OrderDataCenter : public FakeDataCenter {
public:
    bool GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override
    {
        if (std::strcmp(key.OrderRef, stored.OrderRef) != 0) return false;
        out = stored;
        return true;
    }
    PlatformStru_OrderInfo stored;
};

class ReqCancelOrderTest : public BridgeFixture {};

TEST_F(ReqCancelOrderTest, UnknownOrderIsRefusedBeforeTheReadinessCheckAndAKnownOneGoesToTheFront)
{
    OrderDataCenter* orders = nullptr;
    // Must be set before the service is built, since the constructor is what calls the factory and
    // fills orders.
    CPlatFormService::SetDataCenterFactory([&](CPackageCache*, CPlatFormService*, int32_t, int32_t) {
        orders = new OrderDataCenter();
        return orders;
    });
    svc.reset(new CPlatFormService(nullptr));
    ASSERT_NE(nullptr, orders);
    // The reference is compared as text, so the padding counts: a key holding plain "12" would not
    // find this order.
    Set(orders->stored.OrderRef, "          12");
    Set(orders->stored.InstrumentID, "rb2510");
    Set(orders->stored.ExchangeID, "SHFE");

    OrderKey unknown;
    Set(unknown.OrderRef, "99");
    OrderKey known;
    Set(known.OrderRef, "          12");
    EXPECT_EQ(-1, svc->ReqCancelOrder(unknown, 1));
    EXPECT_EQ(-999, svc->ReqCancelOrder(known, 2)) << "not ready yet";

    LoginReady();
    EXPECT_EQ(-1, svc->ReqCancelOrder(unknown, 3));
    // The 0 means only that the request went out. The front's refusal comes later on another
    // thread, hence the wait and the lock.
    EXPECT_EQ(0, svc->ReqCancelOrder(known, 4));
    // The front answers the action of an order it does not know with an error for request 4.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(traderLog.m);
        return traderLog.errorsByRequest.count(4) != 0;
    }));
}

}  // namespace
