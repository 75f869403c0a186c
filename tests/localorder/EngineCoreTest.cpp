// The engine's life, callbacks, listeners and parked orders, without a trading service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "tests/localorder/LocalOrderTestUtil.h"

#include <wx/frame.h>
#include <wx/panel.h>

namespace {

using namespace localordertest;
using EngineCoreTest = LocalOrderTest;

// A package of the given id and size, zero-filled, with its head written.
std::vector<char> Package(int32_t bid, int32_t size) {
    // The id goes at byte 0 and the size at byte 8, so the size must be at least 12. The callers
    // put their own fields from byte 20 on. Since the size written is also the real length of the
    // buffer, a test can give a package a wrong size without anything being read past its end.
    std::vector<char> pkg(static_cast<size_t>(size), 0);
    std::memcpy(&pkg[0], &bid, 4);
    std::memcpy(&pkg[8], &size, 4);
    return pkg;
}

std::vector<char> LoginPackage(const char* day, bool last, int32_t errorId) {
    std::vector<char> pkg = Package(BID_RspUserLogin, 272);
    // Byte 20 is the flag for the last answer, byte 28 starts the trading day and byte 184 the
    // error id. The day is copied without its terminator; the zeros already there end it, also for
    // an empty or short day.
    pkg[20] = last ? 1 : 0;
    std::memcpy(&pkg[28], day, std::strlen(day));
    std::memcpy(&pkg[184], &errorId, 4);
    return pkg;
}

std::vector<char> StatusPackage(const char* exchange, char status) {
    std::vector<char> pkg = Package(BID_RtnInstrumentStatus, 120);
    // The exchange starts at byte 20 and the status character is at byte 100, both inside the 120
    // bytes of the package.
    std::memcpy(&pkg[20], exchange, std::strlen(exchange));
    pkg[100] = status;
    return pkg;
}

// Reduces what a sink has collected to the ids of the parked notices, in the order they arrived,
// so a test can check both which came and their sequence.
std::vector<int> ParkedNotices(const NoticeSink& sink) {
    std::vector<int> ids;
    for (const auto& n : sink.got)
        if (n.type == wxEVT_LOCALORDER_PARKED_CHANGED)
            ids.push_back(n.id);
    return ids;
}

// Packages of other sizes or ids post nothing; the right ones reach their handler.
TEST_F(EngineCoreTest, CallbacksPostOnlyPackagesOfTheirIdAndSize) {
    // The callbacks are static and are given no engine, so one has to be named as their target
    // before a package can reach it.
    engine->MakeCallbackTarget();
    // The order is bait: it is dated a day earlier, so a login that was handled by mistake would
    // erase it.
    A(*engine).m_mapParkedOrder[1] = Parked(1, 20240104);
    NoticeSink sink;
    engine->AddListener(&sink);

    // The first two packages carry the right id for their callback but not the size it accepts.
    // The third is a sound login handed to the quote and trade callbacks, so there it is the id
    // that does not fit.
    std::vector<char> quote = Package(BID_RtnDepthMarketData, 695);
    std::vector<char> order = Package(BID_RtnOrder, 384);
    std::vector<char> loginAsQuote = LoginPackage("20240105", true, 0);
    EXPECT_EQ(CLocalOrderService::QuoteCallback(8118, quote.data()), 0);
    EXPECT_EQ(CLocalOrderService::OrderCallback(8118, order.data()), 0);
    EXPECT_EQ(CLocalOrderService::QuoteCallback(8118, loginAsQuote.data()), 0);
    EXPECT_EQ(CLocalOrderService::TradeCallback(8118, loginAsQuote.data()), 0);
    // Handling is queued, so finding nothing before the events have run would prove nothing.
    Pump();
    EXPECT_TRUE(sink.got.empty());
    EXPECT_EQ(A(*engine).m_mapParkedOrder.size(), 1u);

    CLocalOrderService::LoginCallback(8118, loginAsQuote.data());
    Pump();
    EXPECT_TRUE(A(*engine).m_mapParkedOrder.empty());
    // The same login through its own callback clears the old day and gives one notice for each of
    // the four tables.
    EXPECT_EQ(sink.got.size(), 4u);
    engine->RemoveListener(&sink);
}

TEST_F(EngineCoreTest, OnlyACompleteLoginWithAnEightDigitDayClearsOtherDays) {
    engine->MakeCallbackTarget();
    struct Case {
        const char* name;
        const char* day;
        bool last;
        int32_t error;
        bool clears;
    };
    // Each refused case breaks one condition: the last flag, the error id or the form of the day.
    // "2024O106" has eight characters, but the fifth is a letter O and not a zero, so checking the
    // length alone would let it through.
    const Case cases[] = {
        {"not the last answer", "20240106", false, 0, false},
        {"an error", "20240106", true, 3, false},
        {"empty day", "", true, 0, false},
        {"seven digits", "2024010", true, 0, false},
        {"letters", "2024O106", true, 0, false},
        {"a new day", "20240106", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A parked order sent on its day: nothing of it waits.
        A(*engine).m_mapParkedOrder[1] = Parked(1, 20240105);
        A(*engine).m_mapParkedOrder[1].nStatus = 3;
        // The day is set back for each case, so an earlier one that changed it cannot influence
        // the next.
        engine->SetUserAndTradingDay("880001", 20240105);
        std::vector<char> pkg = LoginPackage(c.day, c.last, c.error);
        CLocalOrderService::LoginCallback(8118, pkg.data());
        Pump();
        EXPECT_EQ(A(*engine).m_mapParkedOrder.empty(), c.clears);
        // The day and the tables must move together: a refused login changes neither of them.
        EXPECT_EQ(engine->GetTradingDay(), c.clears ? 20240106 : 20240105);
    }
}

// The day rolls over while logged in: what still waits (paused or active) goes on under the new
// day; what was sent or deleted goes with the old day.
TEST_F(EngineCoreTest, ANewDayWhileLoggedInKeepsTheWaitingOrders) {
    engine->MakeCallbackTarget();
    auto& t = A(*engine);
    const int statuses[] = {1, 0, 3, 2};  // active, paused, sent, deleted
    for (int i = 0; i < 4; ++i) {
        // Ids 1 to 4 get active, paused, sent and deleted in turn. The first two must survive, so
        // the loop at the end can look up the old status with id - 1.
        t.m_mapParkedOrder[i + 1] = Parked(i + 1, 20240105);
        t.m_mapParkedOrder[i + 1].nStatus = statuses[i];
        t.m_mapConditionOrder[i + 1] = Condition(i + 1, 20240105);
        t.m_mapConditionOrder[i + 1].nStatus = statuses[i];
    }
    std::vector<char> pkg = LoginPackage("20240108", true, 0);
    CLocalOrderService::LoginCallback(8118, pkg.data());
    Pump();
    EXPECT_EQ(engine->GetTradingDay(), 20240108);
    ASSERT_EQ(t.m_mapParkedOrder.size(), 2u);
    ASSERT_EQ(t.m_mapConditionOrder.size(), 2u);
    for (int id : {1, 2}) {
        // at() throws if the record is gone, where indexing would quietly insert a blank one.
        EXPECT_EQ(t.m_mapParkedOrder.at(id).nTradingDay, 20240108) << id;
        EXPECT_EQ(t.m_mapParkedOrder.at(id).nStatus, statuses[id - 1]) << id;
        EXPECT_EQ(t.m_mapConditionOrder.at(id).nTradingDay, 20240108) << id;
        EXPECT_EQ(t.m_mapConditionOrder.at(id).nStatus, statuses[id - 1]) << id;
        // Only the day is rewritten. Status and price must be those the user set, 70001 and 70002.
        EXPECT_EQ(t.m_mapConditionOrder.at(id).fConditionPrice, 70000 + id) << id;
    }
}

// At the new day's confirmation the waiting orders of a contract the day no longer lists end as
// expired, whatever else waits for them: an opening exchange, a quote that meets them, the release.
TEST_F(EngineCoreTest, WaitingOrdersOfAnUnlistedContractEndAndNeverGo) {
    engine->MakeCallbackTarget();
    NoticeSink sink;
    engine->AddListener(&sink);
    auto& t = A(*engine);
    struct Case {
        const char* instrument;
        int status;
        // Sent and deleted orders of the unlisted contract keep their status, since they no longer
        // wait. An order without an instrument is left alone too: there is no contract to look up.
        int endsAs;  // parked; a condition ends as kCondStatusExpired where a parked one does
    } cases[] = {
        {"cu2402", 1, kParkedStatusExpired}, {"cu2402", 0, kParkedStatusExpired}, {"cu2402", 3, 3},
        {"cu2402", 2, 2},                    {"cu2404", 1, 1},                    {"", 1, 1},
    };
    // The new day's login holds sends until its confirmation; the orders wait under the new day.
    std::vector<char> pkg = LoginPackage("20240108", true, 0);
    CLocalOrderService::LoginCallback(8118, pkg.data());
    Pump();
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        t.m_mapParkedOrder[id] = Parked(id, 20240108);
        std::strcpy(t.m_mapParkedOrder[id].req.InstrumentID, c.instrument);
        t.m_mapParkedOrder[id].nStatus = c.status;
        // Only the cu2402 orders are sent by themselves when the exchange opens. They are the ones
        // that would go out if the hold did not work.
        t.m_mapParkedOrder[id].bAutoSend = std::strcmp(c.instrument, "cu2402") == 0 ? 1 : 0;
        t.m_mapConditionOrder[id] = Condition(id, 20240108);
        std::strcpy(t.m_mapConditionOrder[id].orderSrc.InstrumentID, c.instrument);
        t.m_mapConditionOrder[id].nStatus = c.status;
    }
    // The exchange opens and a quote meets every cu2402 condition while sends are held.
    std::vector<char> open = StatusPackage("SHFE", '2');
    CLocalOrderService::InstrumentStatusCallback(8118, open.data());
    Pump();
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    std::strcpy(quote.InstrumentID, "cu2402");
    // Far above the conditions' prices, which run from 70001 to 70006, so it is the hold on sends
    // and not the price that keeps the orders back.
    quote.LastPrice = 80000;
    quote.BidPrice1 = quote.AskPrice1 = 80000;
    {
        // The engine's lock is held around the direct call and released before the events are run.
        CCritSecGuard guard(engine->GetMutex());
        engine->DoConditionOrder(quote);
    }
    // Drops the notices of the login, so the later check counts only what ending the orders
    // produced.
    sink.got.clear();
    std::vector<CLocalOrderService::EndedOrder> ended;
    {
        CCritSecGuard guard(engine->GetMutex());
        // The function answers whether a contract is listed, and here only cu2404 is. Ending comes
        // before the confirmation, because the confirmation releases the held sends; the other way
        // round, the expired orders could go out first. Both run under one hold of the lock, so
        // nothing gets in between.
        ended = engine->EndOrdersOfUnlistedContracts([](const std::string& i) { return i == "cu2404"; });
        engine->TradingDayConfirmed("20240108");
    }
    Pump();
    // Two parked orders and two conditions, the parked ones first and each kind by ascending id.
    ASSERT_EQ(ended.size(), 4u);
    EXPECT_TRUE(ended[0].parked && ended[0].id == 1 && ended[0].instrument == "cu2402");
    EXPECT_TRUE(ended[1].parked && ended[1].id == 2);
    EXPECT_TRUE(!ended[2].parked && ended[2].id == 1 && ended[2].instrument == "cu2402");
    EXPECT_TRUE(!ended[3].parked && ended[3].id == 2);
    id = 0;
    for (const Case& c : cases) {
        ++id;
        const LocalParkedOrder& p = engine->ParkedOrders().at(id);
        const LocalConditionOrder& o = engine->ConditionOrders().at(id);
        // Conditions have their own value for expired, so the parked value serves as the mark for
        // both kinds.
        const bool expired = c.endsAs == kParkedStatusExpired;
        EXPECT_EQ(p.nStatus, c.endsAs) << id;
        EXPECT_EQ(o.nStatus, expired ? kCondStatusExpired : c.endsAs) << id;
        if (!expired)
            continue;
        EXPECT_EQ(p.nSendState, 0) << id;
        EXPECT_EQ(o.nSendState, 0) << id;
        EXPECT_STREQ(o.szResult, p.szResult) << id;
        EXPECT_NE(std::string(o.szResult), "") << id;
        EXPECT_NE(o.nChangeTime, 0) << id;
    }
    // One notice of each page; the file holds the ended orders.
    EXPECT_EQ(ParkedNotices(sink), std::vector<int>{-1});
    // The test itself saves nothing, so the file exists under the new day's name only because the
    // engine wrote it. Parked records follow the header directly, which makes the first one id 1.
    const std::string file = ReadFile(dir + "/userdata/880001_20240108.Dat");
    ASSERT_GT(file.size(), sizeof(LocalOrderDataFileHeader) + sizeof(LocalParkedOrder));
    LocalParkedOrder saved;
    std::memcpy(static_cast<void*>(&saved), file.data() + sizeof(LocalOrderDataFileHeader), sizeof saved);
    EXPECT_EQ(saved.nStatus, kParkedStatusExpired);
    // Another call ends only what still waits: cu2404's two orders.
    CCritSecGuard guard(engine->GetMutex());
    // Now no contract is listed, yet only the two cu2404 orders end: the expired, sent and deleted
    // ones do not wait, and those without an instrument are skipped again.
    EXPECT_EQ(engine->EndOrdersOfUnlistedContracts([](const std::string&) { return false; }).size(), 2u);
    engine->RemoveListener(&sink);
}

TEST_F(EngineCoreTest, WaitSweepDropsEntriesOlderThanFiveSeconds) {
    qm::ManualClock clock;
    // While this object lives, GetTickCount follows the manual clock, so ages are exact and the
    // test does not sleep.
    qm::ScopedClock scoped(clock);
    LocalServCondWait w;
    std::memset(&w, 0, sizeof w);
    w.nTick = GetTickCount();
    A(*engine).m_mapWaitDelServCond[2] = w;
    A(*engine).m_mapWaitNewServCond[3] = w;
    // Entries 2 and 3 have tick T, entries 4 and 5 have T - 1. After 5000 ms the ages are 5000 and
    // 5001. Only the second pair is dropped, so an entry aged exactly five seconds still stays.
    w.nTick -= 1;
    A(*engine).m_mapWaitDelServCond[4] = w;
    A(*engine).m_mapWaitNewServCond[5] = w;
    clock.Advance(5000);
    // The sweep says whether it must run again: the main window's timer rests when it is false.
    EXPECT_TRUE(engine->CheckWaitServCondTimeout());
    EXPECT_EQ(A(*engine).m_mapWaitDelServCond.size(), 1u);
    EXPECT_EQ(A(*engine).m_mapWaitDelServCond.count(2), 1u);
    EXPECT_EQ(A(*engine).m_mapWaitNewServCond.size(), 1u);
    EXPECT_EQ(A(*engine).m_mapWaitNewServCond.count(3), 1u);
    // With the other table empty, one remaining entry is enough to keep the sweep going. One more
    // millisecond brings it to 5001 and the sweep reports that nothing is left.
    A(*engine).m_mapWaitNewServCond.clear();
    EXPECT_TRUE(engine->CheckWaitServCondTimeout());
    clock.Advance(1);
    EXPECT_FALSE(engine->CheckWaitServCondTimeout());
    EXPECT_TRUE(A(*engine).m_mapWaitDelServCond.empty());
}

TEST_F(EngineCoreTest, ActiveLocalOrders) {
    auto& t = A(*engine);
    // The batch order and the active PL detail stay in the tables for the whole test. They do not
    // count as active orders; otherwise the expected false answers below would fail.
    t.m_mapBatchOrder[1] = BlankBatch(1);
    t.m_mapPLDetailOrder[1] = Blank<LocalPLDetail>(1, 0);
    t.m_mapPLDetailOrder[1].nStatus = 1;
    EXPECT_FALSE(engine->HasActiveLocalOrder());

    LocalPLOrder pl;
    std::memset(&pl, 0, sizeof pl);
    pl.QMID = 1;
    for (int s = 0; s <= 8; ++s) {
        pl.nStatus = s;
        t.m_mapPLOrder[1] = pl;
        // For PL orders the states 1, 3 and 4 count and 0 does not. This differs from parked
        // orders and conditions below, where both 0 and 1 count.
        EXPECT_EQ(engine->HasActiveLocalOrder(), s == 1 || s == 3 || s == 4) << "PL state " << s;
    }
    // Each table is emptied before the next is tried, so an answer can come only from the kind
    // under test.
    t.m_mapPLOrder.clear();
    for (int s = 0; s <= 3; ++s) {
        LocalParkedOrder p = Parked(1, 20240105);
        p.nStatus = s;
        t.m_mapParkedOrder[1] = p;
        EXPECT_EQ(engine->HasActiveLocalOrder(), s <= 1) << "parked status " << s;
    }
    t.m_mapParkedOrder.clear();
    for (int s = 0; s <= 5; ++s) {
        LocalConditionOrder c = Condition(1, 20240105);
        c.nStatus = s;
        t.m_mapConditionOrder[1] = c;
        EXPECT_EQ(engine->HasActiveLocalOrder(), s <= 1) << "condition status " << s;
    }
}

TEST_F(EngineCoreTest, StopEmptiesListenersAndSaves) {
    NoticeSink sink;
    engine->AddListener(&sink);
    LocalParkedOrder p = Parked(0, 0);
    engine->OrderParkedAdd(p);
    wxCommandEvent stop(wxEVT_LOCALORDER_SAVEANDSTOP, 0);
    // The event is handled inside this call, not queued, so the listeners are gone and the file is
    // written when it returns.
    engine->ProcessEvent(stop);
    EXPECT_FALSE(engine->HasListeners());
    EXPECT_EQ(ReadFile(FilePath()).size(), 96u + 656);
    // After the stop, neither a direct notice nor running the order may reach the sink. The stop
    // has already removed it from the list, so the test need not do so.
    engine->NotifyParkedChanged(1);
    engine->OrderParkedRunNow(p.QMID);
    Pump();
    EXPECT_TRUE(sink.got.empty());
}

TEST_F(EngineCoreTest, ServerLegRefusalGoesToEveryListenerWithDetailAndLeg) {
    NoticeSink a, b;
    engine->AddListener(&a);
    engine->AddListener(&b);
    char field[272] = {0};
    // The contract name sits at byte 24 of the 272-byte field and comes back as the notice's text.
    std::memcpy(field + 24, "rb2510", 6);
    // Detail 7 arrives as the notice's id and leg 2 as its extra value.
    engine->NotifyServCondInsertFail(field, 7, 2);
    // Leg 0 is for the condition page only; these listeners are not windows.
    engine->NotifyServCondInsertFail(field, 0, 0);
    Pump();
    for (NoticeSink* s : {&a, &b}) {
        // Exactly one notice each, so the call with leg 0 gave these sinks nothing.
        ASSERT_EQ(s->got.size(), 1u);
        EXPECT_EQ(s->got[0].type, wxEVT_LOCALORDER_SERVCOND_FAIL);
        EXPECT_EQ(s->got[0].id, 7);
        EXPECT_EQ(s->got[0].extra, 2);
        EXPECT_EQ(s->got[0].text, "rb2510");
    }
}

TEST_F(EngineCoreTest, ParkedAddDeleteAndRunNow) {
    NoticeSink sink;
    engine->AddListener(&sink);
    LocalParkedOrder p = Parked(0, 0);
    // The add fills in the caller's record as well: the id, the current trading day in place of 0,
    // and the time of creation.
    EXPECT_EQ(engine->OrderParkedAdd(p), 1);
    EXPECT_EQ(p.QMID, 1);
    EXPECT_EQ(p.nTradingDay, 20240105);
    EXPECT_GT(p.nCreateTime, 0);
    LocalParkedOrder paused = Parked(0, 0);
    paused.nStatus = 0;
    EXPECT_EQ(engine->OrderParkedAdd(paused), 2);
    // A paused order cannot be run, and an unknown id is answered with 0 by both calls.
    EXPECT_EQ(engine->OrderParkedRunNow(2), 0);
    EXPECT_EQ(engine->OrderParkedRunNow(99), 0);
    EXPECT_EQ(engine->OrderParkedDelete(99), 0);

    // Nobody is logged in: the service refuses with -999.
    EXPECT_EQ(engine->OrderParkedRunNow(1), 1);
    const LocalParkedOrder& sent = engine->ParkedOrders().at(1);
    EXPECT_EQ(sent.nStatus, 3);
    EXPECT_EQ(sent.nSendState, 2);
    EXPECT_EQ(std::string(sent.szResult), CFieldValueTool::ErrorCode2String(-999));
    // Status 3 is no longer active, so a second call does not send the order again.
    EXPECT_EQ(engine->OrderParkedRunNow(1), 0);
    {
        // A crash after the send (no stop): the reloaded order is not active again.
        auto crashed = NewEngine();
        ASSERT_EQ(crashed->LoadDataFile(), 1);
        EXPECT_EQ(crashed->ParkedOrders().at(1).nStatus, 3);
        EXPECT_EQ(crashed->OrderParkedRunNow(1), 0);
    }
    // Deleting marks the record with status 2 and leaves it in the table, so its id stays taken
    // and the result of the send can still be read.
    EXPECT_EQ(engine->OrderParkedDelete(1), 1);
    EXPECT_EQ(engine->ParkedOrders().at(1).nStatus, 2);
    Pump();
    // The two adds, the refused calls, the run and the delete give a single notice between them.
    EXPECT_EQ(ParkedNotices(sink), std::vector<int>{1});

    // The send and the change were saved at once: a fresh engine finds them.
    auto again = NewEngine();
    ASSERT_EQ(again->LoadDataFile(), 1);
    EXPECT_EQ(again->ParkedOrders().at(1).nStatus, 2);
    EXPECT_EQ(again->ParkedOrders().at(1).nSendState, 2);
    EXPECT_EQ(again->Counters().nParkedID, 2);
    LocalBatchOrder b;
    std::memset(&b, 0, sizeof b);
    EXPECT_EQ(engine->OrderBatchAdd(b), 1);
    // The same record passed a second time gets a new id, so whatever the first call left in it is
    // not reused.
    EXPECT_EQ(engine->OrderBatchAdd(b), 2);
}

TEST_F(EngineCoreTest, AnOpeningExchangeSendsItsActiveAutomaticOrdersOnce) {
    engine->MakeCallbackTarget();
    NoticeSink sink;
    engine->AddListener(&sink);
    // Each order differs from a sendable one in at most one respect: no automatic sending, paused,
    // or an exchange that does not match.
    auto add = [&](const char* exchange, int autoSend, int status) {
        LocalParkedOrder p = Parked(0, 0);
        std::strcpy(p.ExchangeID, exchange);
        p.bAutoSend = autoSend;
        p.nStatus = status;
        return engine->OrderParkedAdd(p);
    };
    const int a1 = add("SHFE", 1, 1);
    const int manual = add("SHFE", 0, 1);
    const int a2 = add("SHFE", 1, 1);
    const int paused = add("SHFE", 1, 0);
    const int other = add("DCE", 1, 1);
    const int empty = add("", 1, 1);
    const int prefix = add("SHF", 1, 1);
    auto status = [&](const char* exchange, char s) {
        std::vector<char> pkg = StatusPackage(exchange, s);
        CLocalOrderService::InstrumentStatusCallback(8118, pkg.data());
        Pump();
    };
    status("SHFE", '2');
    // Sent in order of id. "SHF" stays behind, so the exchange is compared as a whole and not as a
    // prefix.
    EXPECT_EQ(ParkedNotices(sink), (std::vector<int>{a1, a2}));
    EXPECT_EQ(engine->ParkedOrders().at(a1).nStatus, 3);
    EXPECT_EQ(engine->ParkedOrders().at(a2).nStatus, 3);
    for (int id : {manual, other, empty, prefix})
        EXPECT_EQ(engine->ParkedOrders().at(id).nStatus, 1) << id;
    EXPECT_EQ(engine->ParkedOrders().at(paused).nStatus, 0);
    EXPECT_EQ(engine->ExchangeStatus().at("SHFE"), '2');

    sink.got.clear();
    // The orders already sent have status 3, so a repeated status finds nothing to send.
    status("SHFE", '2');
    EXPECT_TRUE(sink.got.empty());
    // An order added after the opening is not sent by the add itself. Status '1' leaves it waiting
    // as well, and '3' sends it, as '2' did for the first ones.
    const int a3 = add("SHFE", 1, 1);
    status("SHFE", '1');
    EXPECT_TRUE(sink.got.empty());
    status("SHFE", '3');
    EXPECT_EQ(ParkedNotices(sink), std::vector<int>{a3});
    sink.got.clear();
    // An empty exchange must not match the order whose own exchange is empty.
    status("", '2');
    EXPECT_TRUE(sink.got.empty());
    EXPECT_EQ(engine->ParkedOrders().at(empty).nStatus, 1);
    engine->RemoveListener(&sink);
}

} // namespace

namespace {

// A plain server condition order's refusal goes to the condition page only, each its own copy.
TEST_F(EngineCoreTest, PlainServerConditionRefusalReachesConditionPagesOnly) {
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    struct Page {
        wxFrame* frame;
        std::vector<std::string> copies;
    };
    // Two windows carry the condition page's id and the third another one. All three are
    // registered as listeners, so only the id can decide who gets the refusal.
    Page pages[3] = {{new wxFrame(nullptr, CLocalOrderService::kConditionPageID, "a"), {}},
                     {new wxFrame(nullptr, CLocalOrderService::kConditionPageID, "b"), {}},
                     {new wxFrame(nullptr, 8121, "c"), {}}};
    for (Page& p : pages) {
        // The lambda keeps a reference to its element of the array, which stays in place until the
        // test ends.
        p.frame->Bind(wxEVT_LOCALORDER_SERVCOND_FAIL, [&p](wxCommandEvent& e) {
            if (const std::string* copy = CarriedCopy<std::string>(e)) p.copies.push_back(*copy);
        });
        engine->AddListener(p.frame);
    }
    char field[272];
    // The values run from 0 to 255 and begin again at byte 256. They include zero bytes, so a copy
    // that stopped at the first terminator would be empty instead of 272 bytes long.
    for (int i = 0; i < 272; ++i)
        field[i] = static_cast<char>(i);
    engine->NotifyServCondInsertFail(field, 0, 0);
    Pump();
    ASSERT_EQ(pages[0].copies.size(), 1u);
    ASSERT_EQ(pages[1].copies.size(), 1u);
    EXPECT_TRUE(pages[2].copies.empty());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(std::string(field, 272), pages[i].copies[0]);
    for (Page& p : pages) {
        // Taken off the list before it is destroyed, so the engine does not hold on to a window
        // that is gone. A frame is deleted later, by the event loop, hence the last Pump.
        engine->RemoveListener(p.frame);
        p.frame->Destroy();
    }
    Pump();
}

TEST_F(EngineCoreTest, RefusalQueuedForAPageDestroyedFirstGoesWithItsQueue) {
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    // The copy travels in the event: when the page goes before the event runs, the queue frees
    // it (the sanitizer build reports a leak otherwise).
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "host");
    // A child window is deleted at once by Destroy, while a frame is only marked for later. A
    // panel is thus really gone before the queued event could run.
    wxPanel* page = new wxPanel(frame, CLocalOrderService::kConditionPageID);
    int handled = 0;
    page->Bind(wxEVT_LOCALORDER_SERVCOND_FAIL, [&handled](wxCommandEvent&) { ++handled; });
    engine->AddListener(page);
    char field[272] = {0};
    std::memcpy(field + 24, "rb2510", 6);
    engine->NotifyServCondInsertFail(field, 0, 0);
    // The refusal is already in the page's queue at this point, and no events have run since it
    // was posted.
    engine->RemoveListener(page);
    page->Destroy();
    Pump();
    // The counter lives in the test and not in the page, so it can still be read after the page is
    // gone.
    EXPECT_EQ(0, handled);
    frame->Destroy();
    Pump();
}

} // namespace
