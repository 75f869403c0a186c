// Local condition orders fired by the front's quotes, against the in-process simulated front.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "shared/SharedRecords.h"
#include "terminal/config/PlatformConfig.h"
#include "tests/localorder/EngineFrontFixture.h"

namespace {

using localordertest::NoticeSink;
using localordertest::Pump;
using localordertest::SeenOrders;
using localordertest::SeenStatuses;
using simfront::WaitUntil;

constexpr const char* kInstrument = "rb2510";
constexpr double kTrigger = 3150;

// Last price of the latest quote of the instrument that the engine has handled.
std::atomic<double> g_HandledLast{0};

struct ConditionFront : localordertest::EngineFrontFixture {
    void SetUp() override {
        EngineFrontFixture::SetUp();
        if (HasFatalFailure())
            return;
        front.SetQuoteRate(0);
        g_HandledLast = 0;
        // Bound after the engine's own handler, so it runs first and lets the engine's run.
        engine->Bind(wxEVT_LOCALORDER_DEPTHMARKET, [](wxCommandEvent& e) {
            PlatformStru_DepthMarketData q;
            std::memcpy(static_cast<void*>(&q),
                        static_cast<char*>(e.GetClientData()) +
                            offsetof(BusinessQuotPackage<PlatformStru_DepthMarketData>, Record),
                        sizeof q);
            if (std::strncmp(q.InstrumentID, kInstrument, sizeof q.InstrumentID) == 0)
                g_HandledLast = q.LastPrice;
            e.Skip();
        });
        // Another window wants the instrument's quotes; the engine subscribes none itself.
        proxy->SetSubscribeStatus(kInstrument, 8100, 0);
    }
    int AddCondition(int comparison, double trigger) {
        LocalConditionOrder c = MakeCondition(comparison, trigger);
        CCritSecGuard guard(engine->GetMutex());
        return engine->OrderConditionAdd(c);
    }
    static LocalConditionOrder MakeCondition(int comparison, double trigger) {
        LocalConditionOrder c;
        std::memset(&c, 0, sizeof c);
        c.nStatus = 1;
        std::strcpy(c.InstrumentID, kInstrument);
        std::strcpy(c.orderSrc.InstrumentID, kInstrument);
        c.orderSrc.nSourceKind = 1;
        c.orderSrc.nOffsetKind = 0;
        c.orderSrc.bIsBuy = 1;
        c.orderSrc.fPrice = 3100; // rests below the market
        c.orderSrc.nVolume = 1;
        c.nPriceType = 1;
        c.nConditionType = comparison;
        c.fConditionPrice = trigger;
        return c;
    }
    // Sends a quote whose last price is bid + 1 and waits until the engine has handled it.
    void QuoteWithLast(double last) {
        ASSERT_TRUE(WaitUntil([&] {
            front.SetQuote(kInstrument, last - 1, 10, last + 1, 10);
            return WaitUntil(
                [&] {
                    Pump();
                    return g_HandledLast.load() == last;
                },
                200);
        }));
    }
    LocalConditionOrder Stored(int id) {
        CCritSecGuard guard(engine->GetMutex());
        return engine->ConditionOrders().at(id);
    }
    // Records the record's (status, send state) as each order return reaches the engine, before
    // the engine handles it: the states the record passed through, one entry per change.
    void TrackStates(int id) {
        // Bound after the engine's handler, so it runs first.
        engine->Bind(wxEVT_PLATFORM_RTNORDER, [this, id](wxCommandEvent& e) {
            Remember(id);
            e.Skip();
        });
    }
    void Remember(int id) {
        const LocalConditionOrder o = Stored(id);
        const std::pair<int, int> state(o.nStatus, o.nSendState);
        if (states.empty() || states.back() != state)
            states.push_back(state);
    }
    std::vector<std::pair<int, int>> states;
};

// The front settles while logged in: conditions met by the new day's quotes, or run now, wait for
// the new statement's confirmation; then each goes once and the front takes it.
TEST_F(ConditionFront, MetWhileTheNewStatementWaitsGoesOnceRightAfterItsConfirmation) {
    const std::string next = SettleAndLogInAgain();
    ASSERT_FALSE(next.empty());
    EXPECT_TRUE(engine->SendsHeld());
    const int met = AddCondition(2, kTrigger);
    const int runNow = AddCondition(2, kTrigger + 1000);
    const int pausedAfter = AddCondition(2, kTrigger);
    QuoteWithLast(kTrigger + 5);
    QuoteWithLast(kTrigger + 6);
    {
        CCritSecGuard guard(engine->GetMutex());
        EXPECT_EQ(engine->OrderConditionRunNow(runNow), 1);
        EXPECT_EQ(engine->OrderConditionSetStatus(pausedAfter, 0, true), 1);
    }
    for (int id : {met, runNow, pausedAfter}) {
        EXPECT_EQ(Stored(id).nSendState, 0) << id;
        EXPECT_NE(Stored(id).nStatus, 3) << id;
    }
    Pump();
    EXPECT_TRUE(SeenOrders().empty());

    ConfirmNewDay(next);
    ASSERT_TRUE(WaitUntil([] {
        Pump();
        return SeenOrders().size() >= 2;
    }));
    std::map<int, double> want;
    for (int id : {met, runNow}) {
        const LocalConditionOrder o = Stored(id);
        EXPECT_EQ(o.nStatus, 3) << id;
        EXPECT_GT(o.ref.RequestID, 0) << id;
        want[o.ref.RequestID] = 3100;
    }
    EXPECT_EQ(SeenOrders(), want);
    EXPECT_EQ(Stored(pausedAfter).nStatus, 0);
    EXPECT_EQ(Stored(pausedAfter).nSendState, 0);
    // Later quotes send nothing more.
    QuoteWithLast(kTrigger + 7);
    Pump();
    EXPECT_EQ(SeenOrders().size(), 2u);
}

TEST_F(ConditionFront, LastPriceAtTheTriggerSendsOneOrderAndStrictLessStaysActive) {
    NoticeSink sink;
    engine->AddListener(&sink);
    const int atLeast = AddCondition(2, kTrigger);
    TrackStates(atLeast);

    QuoteWithLast(kTrigger - 1);
    EXPECT_EQ(Stored(atLeast).nStatus, 1);
    EXPECT_TRUE(SeenOrders().empty());

    const int below = AddCondition(3, kTrigger);
    Pump();
    sink.got.clear();
    QuoteWithLast(kTrigger);
    ASSERT_TRUE(WaitUntil([] { return SeenOrders().size() == 1; }));
    // The front has the order; its first return may still be on its way to the engine.
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return !states.empty();
    }));
    const LocalConditionOrder fired = Stored(atLeast);
    EXPECT_EQ(states.front(), std::make_pair(3, 1)); // as sent, before any return
    EXPECT_EQ(fired.nStatus, 3);
    EXPECT_GT(fired.ref.RequestID, 0);
    EXPECT_EQ(SeenOrders().begin()->first, fired.ref.RequestID);
    EXPECT_DOUBLE_EQ(SeenOrders().begin()->second, 3100);
    EXPECT_EQ(Stored(below).nStatus, 1);
    Pump();
    ASSERT_FALSE(sink.got.empty());
    EXPECT_EQ(sink.got[0].type, wxEVT_LOCALORDER_CONDITION_CHANGED);
    EXPECT_EQ(sink.got[0].id, atLeast);

    // A later quote at the trigger sends nothing more.
    QuoteWithLast(kTrigger + 1);
    QuoteWithLast(kTrigger);
    EXPECT_EQ(SeenOrders().size(), 1u);
    EXPECT_EQ(Stored(below).nStatus, 1);
    engine->RemoveListener(&sink);
}

// The fired order's returns move the record: accepted and resting 3/3, filled 5/6.
TEST_F(ConditionFront, FiredOrderFollowsItsReturnsToFilled) {
    NoticeSink sink;
    engine->AddListener(&sink);
    const int id = AddCondition(2, kTrigger);
    TrackStates(id);
    QuoteWithLast(kTrigger);
    ASSERT_TRUE(WaitUntil([] { return SeenOrders().size() == 1; }));
    const int request = Stored(id).ref.RequestID;
    // Resting at 3100 under the book.
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return Stored(id).nSendState == 3;
    })) << SeenStatuses(request);
    EXPECT_EQ(Stored(id).nStatus, 3);
    // The book comes down to the order's price: the front fills it.
    ASSERT_TRUE(front.SetQuote(kInstrument, 3099, 10, 3100, 10));
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return Stored(id).nStatus == 5;
    })) << SeenStatuses(request);
    Remember(id);
    const std::vector<std::pair<int, int>> expected = {{3, 1}, {3, 3}, {5, 6}};
    EXPECT_EQ(states, expected) << SeenStatuses(request);
    const LocalConditionOrder filled = Stored(id);
    EXPECT_EQ(filled.nSendState, 6);
    EXPECT_EQ(filled.ref.RequestID, request);
    EXPECT_EQ(filled.ref.OrderStatus, '0');
    EXPECT_NE(filled.ref.OrderSysID[0], 0);
    // Notified when it fired, on each resting return and on the fill; the last notice is the fill.
    Pump();
    int notices = 0;
    for (const auto& n : sink.got)
        if (n.type == wxEVT_LOCALORDER_CONDITION_CHANGED && n.id == id)
            ++notices;
    EXPECT_GE(notices, 3);
    ASSERT_FALSE(sink.got.empty());
    EXPECT_EQ(sink.got.back().type, wxEVT_LOCALORDER_CONDITION_CHANGED);
    EXPECT_EQ(sink.got.back().id, id);
    // The finished order does not fire again.
    const int changes = filled.nChangeCount;
    QuoteWithLast(kTrigger);
    Pump();
    EXPECT_EQ(Stored(id).nChangeCount, changes);
    EXPECT_EQ(SeenOrders().size(), 1u);
    engine->RemoveListener(&sink);
}

// CTP refuses the fired order at insert: the record ends system-cancelled, 4/4.
TEST_F(ConditionFront, InsertRefusedByTheFrontCancelsTheRecord) {
    NoticeSink sink;
    engine->AddListener(&sink);
    // Far more lots than the account's funds cover.
    LocalConditionOrder big = MakeCondition(2, kTrigger);
    big.orderSrc.nVolume = 1000000;
    int id;
    {
        CCritSecGuard guard(engine->GetMutex());
        id = engine->OrderConditionAdd(big);
    }
    const int untouched = AddCondition(3, kTrigger - 100);
    QuoteWithLast(kTrigger);
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return Stored(id).nStatus == 4;
    }));
    EXPECT_EQ(Stored(id).nSendState, 4);
    EXPECT_GT(Stored(id).ref.RequestID, 0);
    EXPECT_EQ(Stored(untouched).nStatus, 1);
    Pump();
    ASSERT_FALSE(sink.got.empty());
    EXPECT_EQ(sink.got.back().type, wxEVT_LOCALORDER_CONDITION_CHANGED);
    EXPECT_EQ(sink.got.back().id, id);
    engine->RemoveListener(&sink);
}

// A condition order goes out through its own account. With several accounts, one without an
// account or with an account that is not logged in goes nowhere, never through the current one.
TEST_F(ConditionFront, OrdersGoThroughTheirOwnAccount) {
    struct Case {
        bool multiAccount;
        const char* account;
        bool sent;
    } const cases[] = {
        {false, "", true},
        {true, simfront::kUser, true},
        {true, "", false},
        {true, "880099", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "multi " << c.multiAccount << " account '" << c.account << "'");
        PlatformCfg::NetVersion = c.multiAccount;
        LocalConditionOrder order = MakeCondition(2, 99999);
        std::strcpy(order.ref.Account, c.account);
        int id;
        {
            CCritSecGuard guard(engine->GetMutex());
            id = engine->OrderConditionAdd(order);
            EXPECT_EQ(engine->OrderConditionRunNow(id), 1);
        }
        PlatformCfg::NetVersion = false;
        const LocalConditionOrder after = Stored(id);
        EXPECT_EQ(after.nStatus, 3);
        EXPECT_EQ(after.nSendState, c.sent ? 1 : 2);
        if (c.sent) {
            const int requestId = after.ref.RequestID;
            EXPECT_TRUE(WaitUntil([&] { return SeenOrders().count(requestId) == 1; }));
        }
    }
    // Nothing else reached the front.
    Pump();
    EXPECT_EQ(SeenOrders().size(), 2u);
}

TEST_F(ConditionFront, RunNowSendsOnTheStoredRecordAndKeepsItsRequestId) {
    const int id = AddCondition(2, 99999);
    {
        CCritSecGuard guard(engine->GetMutex());
        ASSERT_EQ(engine->OrderConditionRunNow(id), 1);
        EXPECT_EQ(engine->OrderConditionRunNow(id), 0); // no longer active
    }
    const LocalConditionOrder sent = Stored(id);
    EXPECT_EQ(sent.nStatus, 3);
    EXPECT_EQ(sent.nSendState, 1);
    ASSERT_TRUE(WaitUntil([] { return SeenOrders().size() == 1; }));
    EXPECT_EQ(SeenOrders().begin()->first, sent.ref.RequestID);
}

// The same order with the server flag is held at the front until its book crosses.
TEST_F(ConditionFront, ServerFlagSendsAConditionOrderHeldAtTheFront) {
    QuoteWithLast(kTrigger - 1);
    // Not kept in the condition table: the engine only sends it.
    LocalConditionOrder c = MakeCondition(2, kTrigger);
    {
        CCritSecGuard guard(engine->GetMutex());
        engine->OrderCondition(c, true);
        EXPECT_TRUE(engine->ConditionOrders().empty());
    }
    EXPECT_EQ(c.nStatus, 3);
    EXPECT_EQ(c.nSendState, 1);
    const int request = c.ref.RequestID;
    ASSERT_TRUE(WaitUntil([&] { return SeenStatuses(request) == "b"; })) << SeenStatuses(request);
    QuoteWithLast(kTrigger);
    ASSERT_TRUE(WaitUntil([&] { return SeenStatuses(request).size() >= 3; })) << SeenStatuses(request);
    EXPECT_EQ(SeenStatuses(request).substr(0, 3), "bca");
    EXPECT_EQ(SeenOrders().size(), 1u);
}

} // namespace
