// Parked orders released by the exchange's opening, against the in-process simulated front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "tests/localorder/EngineFrontFixture.h"

namespace {

using localordertest::NoticeSink;
using localordertest::Pump;
using localordertest::SeenOrders;
using simfront::WaitUntil;

// Parks SHFE buy orders in the engine, releases them through exchange status '2' or
// OrderParkedRunNow, and compares the engine's table with what the front saw. Park returns the id
// that keys ParkedOrders(), and SeenOrders maps request id to price, so each order gets its own
// price to be recognised by. Since the engine moves on through pumped events, the tests poll with
// WaitUntil and copy the table under the engine's mutex before checking it. The remaining tests
// reload the saved day file into a second engine and probe the engine's business subscriptions.
struct ParkedFront : localordertest::EngineFrontFixture {
    int Park(int autoSend, double price) {
        LocalParkedOrder p;
        // Zeroing the whole record gives the fields not set below a defined start, such as the
        // nSendState of 0 that is expected before a send.
        std::memset(&p, 0, sizeof p);
        p.nStatus = 1;
        p.bAutoSend = autoSend;
        p.req = simfront::BuyOpenOne("rb2510", price);
        std::strcpy(p.ExchangeID, "SHFE");
        CCritSecGuard guard(engine->GetMutex());
        return engine->OrderParkedAdd(p);
    }
};

// The front settles while logged in: an automatic order whose exchange opens, and one run now,
// wait for the new statement's confirmation; then each goes once.
TEST_F(ParkedFront, OpeningWhileTheNewStatementWaitsSendsOnceRightAfterItsConfirmation) {
    const std::string next = SettleAndLogInAgain();
    ASSERT_FALSE(next.empty());
    // One order for each path: 3001 is released by the opening, 3002 by the explicit run, and 3003
    // by neither, so it must still be parked at the end.
    const int opened = Park(1, 3001);
    const int runNow = Park(0, 3002);
    const int untouched = Park(0, 3003);
    // An exchange without a status yet reads as '\0', so the polls below simply go on until one
    // arrives.
    auto shfe = [&] {
        CCritSecGuard guard(engine->GetMutex());
        auto it = engine->ExchangeStatus().find("SHFE");
        return it == engine->ExchangeStatus().end() ? '\0' : it->second;
    };
    // Moving to '6' and waiting for it makes the following '2' a real change. If the exchange
    // already stood at '2', the second poll would pass at once and no opening would have been
    // tested.
    ASSERT_TRUE(front.SetInstrumentStatus("SHFE", '6'));
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return shfe() == '6';
    }));
    ASSERT_TRUE(front.SetInstrumentStatus("SHFE", '2'));
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return shfe() == '2';
    }));
    {
        CCritSecGuard guard(engine->GetMutex());
        // The run is accepted with 1 although nothing goes out yet: both orders keep status 1 and
        // send state 0 until the confirmation.
        EXPECT_EQ(engine->OrderParkedRunNow(runNow), 1);
        for (int id : {opened, runNow}) {
            EXPECT_EQ(engine->ParkedOrders().at(id).nStatus, 1) << id;
            EXPECT_EQ(engine->ParkedOrders().at(id).nSendState, 0) << id;
        }
    }
    Pump();
    EXPECT_TRUE(SeenOrders().empty());

    ConfirmNewDay(next);
    ASSERT_TRUE(WaitUntil([] {
        Pump();
        return SeenOrders().size() >= 2;
    }));
    std::map<int, LocalParkedOrder> parked;
    {
        CCritSecGuard guard(engine->GetMutex());
        parked = engine->ParkedOrders();
    }
    // Comparing the whole map also proves that 3003 is absent; the wait above stops at two or
    // more, so a surplus order would show up here.
    EXPECT_EQ(SeenOrders(), (std::map<int, double>{{parked[opened].RequestID, 3001}, {parked[runNow].RequestID, 3002}}));
    for (int id : {opened, runNow}) {
        EXPECT_EQ(parked[id].nStatus, 3) << id;
        EXPECT_EQ(parked[id].nSendState, 1) << id;
    }
    EXPECT_EQ(parked[untouched].nStatus, 1);
    // Released once: a second confirmation sends nothing more.
    engine->TradingDayConfirmed(next);
    Pump();
    EXPECT_EQ(SeenOrders().size(), 2u);
}

TEST_F(ParkedFront, OpeningSendsTheAutomaticOrdersInAscendingIdOnce) {
    EXPECT_EQ(engine->GetUserID(), simfront::kUser);
    // The engine holds the day as a number and the proxy as text, hence the conversion.
    EXPECT_EQ(std::to_string(engine->GetTradingDay()), proxy->GetTradingDay());
    NoticeSink sink;
    engine->AddListener(&sink);
    const int a1 = Park(1, 3001);
    const int manual = Park(0, 3002);
    const int a2 = Park(1, 3003);

    ASSERT_TRUE(front.SetInstrumentStatus("SHFE", '2'));
    // Sends of single orders (a late login answer may also ask every list to reload: -1).
    auto sent = [&] {
        std::vector<int> ids;
        for (const auto& n : sink.got)
            if (n.type == wxEVT_LOCALORDER_PARKED_CHANGED && n.id > 0)
                ids.push_back(n.id);
        return ids;
    };
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return sent().size() >= 2;
    }));
    // Notices are collected in the order they arrive, so this equality checks the sequence a1, a2
    // as well as the absence of the manual order.
    EXPECT_EQ(sent(), (std::vector<int>{a1, a2}));

    std::map<int, LocalParkedOrder> parked;
    {
        CCritSecGuard guard(engine->GetMutex());
        parked = engine->ParkedOrders();
    }
    for (int id : {a1, a2}) {
        EXPECT_EQ(parked[id].nStatus, 3);
        EXPECT_EQ(parked[id].nSendState, 1);
        EXPECT_GT(parked[id].RequestID, 0);
    }
    // Confirms the sending order from the table too, independently of the notices.
    EXPECT_LT(parked[a1].RequestID, parked[a2].RequestID);
    EXPECT_EQ(parked[manual].nStatus, 1);
    // The stored order is the one sent, with what the send stamped into it.
    for (int id : {a1, a2}) {
        const PlatformStru_InputOrder& req = parked[id].req;
        EXPECT_EQ(req.RequestID, parked[id].RequestID) << id;
        // strnlen bounds the read to the array, so a field filled to its last byte without a
        // terminator is not overrun.
        EXPECT_NE(std::string(req.OrderRef, strnlen(req.OrderRef, sizeof req.OrderRef)), "") << id;
        EXPECT_NE(std::string(req.BrokerID, strnlen(req.BrokerID, sizeof req.BrokerID)), "") << id;
        EXPECT_EQ(std::string(req.InvestorID, strnlen(req.InvestorID, sizeof req.InvestorID)), simfront::kUser) << id;
    }
    EXPECT_STRNE(parked[a1].req.OrderRef, parked[a2].req.OrderRef);
    // A parked order has no reference until it is sent; only the send stamps one in.
    EXPECT_EQ(parked[manual].req.OrderRef[0], '\0');

    // Both reached the front, each at its own price under its own request id.
    ASSERT_TRUE(WaitUntil([&] { return SeenOrders().size() == 2; }));
    EXPECT_EQ(SeenOrders(), (std::map<int, double>{{parked[a1].RequestID, 3001}, {parked[a2].RequestID, 3003}}));

    // The same state again sends nothing; the manual order goes only on request.
    sink.got.clear();
    ASSERT_TRUE(front.SetInstrumentStatus("SHFE", '2'));
    {
        CCritSecGuard guard(engine->GetMutex());
        EXPECT_EQ(engine->OrderParkedRunNow(manual), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return SeenOrders().size() == 3; }));
    // The map is sorted by request id, so its last entry is the order sent latest.
    EXPECT_DOUBLE_EQ(SeenOrders().rbegin()->second, 3002);
    Pump();
    // The sink was cleared before the repeated '2', so a second send of a1 or a2 would appear here
    // beside the manual id.
    EXPECT_EQ(sent(), std::vector<int>{manual});
    engine->RemoveListener(&sink);
}

} // namespace

namespace {

// Save at the stop, then a fresh engine for the same user and day.
TEST_F(ParkedFront, RestartWithinTheDayKeepsTablesAndNeverLowersCounters) {
    const int first = Park(1, 3001);
    Park(0, 3002);
    {
        CCritSecGuard guard(engine->GetMutex());
        // Sending one of the two orders puts both a sent and a still parked record into the file.
        ASSERT_EQ(engine->OrderParkedRunNow(first), 1);
    }
    std::map<int, LocalParkedOrder> before;
    {
        CCritSecGuard guard(engine->GetMutex());
        before = engine->ParkedOrders();
    }
    const int savedRequestId = proxy->GetRequestID();
    wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP, 0);
    engine->ProcessEvent(stop);
    Pump();
    const std::string path = root + "/userdata/" + simfront::kUser + "_" + proxy->GetTradingDay() + ".Dat";
    const std::string saved = localordertest::ReadFile(path);
    // Two parked orders give 96 + 2 * 656 = 1408 bytes.
    ASSERT_EQ(saved.size(), 96u + 2 * 656);

    struct Case {
        const char* name;
        int requestIdBeforeInit;
        int requestIdAfterInit;
    };
    // Init must leave the larger of the two counters: a proxy at 1 is raised to the saved id,
    // while one 50 ahead stays where it is.
    const Case cases[] = {
        {"service behind the file", 1, savedRequestId},
        {"service ahead of the file", savedRequestId + 50, savedRequestId + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each round adds a third order and ends with another save-and-stop, so the two-order
            // file is put back first. The inner scope closes the stream before Init reads the
            // file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << saved;
        }
        proxy->SetRequestID(c.requestIdBeforeInit);
        auto again = std::make_unique<CLocalOrderService>();
        // Declared after the engine, the guard is destroyed first and releases the mutex while the
        // engine still exists.
        CCritSecGuard guard(again->GetMutex());
        ASSERT_EQ(again->Init(), 1);
        EXPECT_EQ(proxy->GetRequestID(), c.requestIdAfterInit);
        ASSERT_EQ(again->ParkedOrders().size(), before.size());
        for (const auto& e : before)
            EXPECT_EQ(std::memcmp(&again->ParkedOrders().at(e.first), &e.second, sizeof(LocalParkedOrder)), 0);
        LocalParkedOrder next = before.begin()->second;
        // Numbering goes on after the two restored records; starting again at 1 would collide with
        // an id already in the table.
        EXPECT_EQ(again->OrderParkedAdd(next), 3);
        wxCommandEvent stopAgain(wxEVT_LOCALORDER_SAVEANDSTOP, 0);
        again->ProcessEvent(stopAgain);
        Pump();
    }
}

} // namespace

namespace {

TEST_F(ParkedFront, InitSubscribesTheNineBusinessIdsAndNoInstrument) {
    EXPECT_FALSE(proxy->GetSubscribeStatus("rb2510", CLocalOrderService::kSubscriberID));
    // Removing tells whether a subscription was there (0) or not (non-zero).
    for (int bid : {BID_RspUserLogin, BID_RtnInstrumentStatus, BID_RtnDepthMarketData, BID_RtnTrade,
                    BID_RspOrderInsert, BID_ErrRtnOrderInsert, BID_RtnOrder, BID_RspOrderAction,
                    BID_ErrRtnOrderAction})
        EXPECT_EQ(proxy->UnSubscribeBusinessData(bid, CLocalOrderService::kSubscriberID), 0) << bid;
    // An id outside the nine answers non-zero, which shows that the zeros above really stand for
    // existing subscriptions.
    EXPECT_NE(proxy->UnSubscribeBusinessData(BID_RspQryDepthMarketData, CLocalOrderService::kSubscriberID), 0);
}

TEST_F(ParkedFront, StopUnsubscribes) {
    wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP, 0);
    engine->ProcessEvent(stop);
    // The same probe read the other way round: the stop has already removed the subscription, so
    // removing it again must fail.
    EXPECT_NE(proxy->UnSubscribeBusinessData(BID_RtnDepthMarketData, CLocalOrderService::kSubscriberID), 0);
    EXPECT_NE(proxy->UnSubscribeBusinessData(BID_RspUserLogin, CLocalOrderService::kSubscriberID), 0);
}

} // namespace
