// What the order lists' subscription callbacks pass on: business id, exact size, last flag,
// request id and, for the event notices, the subscriber.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "terminal/trading/BusinessData.h"
#include "terminal/views/AllOrdersPanel.h"

namespace {

using R = OrderPackageRoute;

// The buffer has at least 24 bytes, so the request id at 12 to 15 and the last flag at 16 fit even
// when a smaller size is asked for. The head still carries the size as given, which is what the
// route is tested against.
std::vector<char> Package(int bid, int size, int requestId = 0, bool last = true)
{
    std::vector<char> p(size > 24 ? size : 24, 0);
    InitBusinessHead(p.data(), bid, size);
    std::memcpy(p.data() + 12, &requestId, 4);
    p[16] = last ? 1 : 0;
    return p;
}

// Near misses pin each condition down: an order return of 936 bytes is routed and one of 937 is
// not. A refused insert passes with request id 3 or 0 but not with -1. Some notices depend on the
// subscriber: id 53 gives a notice under 8114 and nothing under 8113, while id 6 gives one under
// 8113 too.
TEST(OrderRoute, CallbackFilters)
{
    struct Case {
        const char* what;
        int bid, size, requestId;
        bool last;
        int gid;
        R route;
    } cases[] = {
        {"query finished", 20, 1032, 0, true, 8113, R::QueryDone},
        {"query not finished", 20, 1032, 0, false, 8114, R::None},
        {"query of another size", 20, 1031, 0, true, 8114, R::None},
        {"order return", 8, 936, 0, true, 8113, R::RtnOrder},
        {"order return too long", 8, 937, 0, true, 8113, R::None},
        {"trade return", 9, 416, 0, true, 8114, R::RtnTrade},
        {"commission", 27, 232, 0, true, 8114, R::Commission},
        {"margin", 26, 256, 0, true, 8113, R::Margin},
        {"quote answer", 11, 784, 0, true, 8114, R::Quote},
        {"insert refused", 4, 384, 3, true, 8114, R::InsertFail},
        {"insert refused, negative request", 4, 384, -1, true, 8114, R::None},
        {"insert error, negative request", 5, 384, -1, true, 8114, R::None},
        {"insert error", 5, 384, 0, true, 8114, R::InsertFail},
        {"cancel refused", 6, 320, 0, true, 8113, R::Notice},
        {"cancel error", 7, 512, 0, true, 8114, R::Notice},
        {"quote request refused, all orders", 53, 252, 0, true, 8114, R::Notice},
        {"quote request refused, open orders", 53, 252, 0, true, 8113, R::None},
        {"exercise return, open orders", 60, 560, 0, true, 8113, R::None},
        {"exercise return", 60, 560, 0, true, 8114, R::Notice},
        {"exercise error of another size", 58, 313, 0, true, 8114, R::None},
        {"exercise cancel error", 59, 432, 0, true, 8114, R::Notice},
        {"another subscriber", 8, 936, 0, true, 8102, R::None},
        {"a quote", 10, 696, 0, true, 8114, R::None},
    };
    for (const Case& c : cases) {
        const std::vector<char> p = Package(c.bid, c.size, c.requestId, c.last);
        EXPECT_EQ(RouteOrderPackage(c.gid, p.data()), c.route) << c.what;
    }
    // A null package must be turned away before its head is read.
    EXPECT_EQ(RouteOrderPackage(8114, nullptr), R::None);
}

} // namespace
