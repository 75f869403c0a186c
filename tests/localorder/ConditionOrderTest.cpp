// Condition orders without a trading service: triggers, trailing stops, partner legs, the
// table operations and the mapping to contingent conditions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include <wx/string.h>

#include "shared/SharedRecords.h"
#include "terminal/config/OwnSession.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformInputOrder.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/util/TextScrambler.h"
#include "terminal/util/gui/GbkText.h"
#include "tests/localorder/LocalOrderTestUtil.h"

namespace {

using namespace localordertest;
// Fixture for the condition-order tests. Tables passes on to A, so that the free helper
// FreshDetail, which is not a member of the fixture, can also reach the engine's private tables.
struct ConditionOrderTest : LocalOrderTest {
    static Access& Tables(CLocalOrderService& e) { return A(e); }
};

// Builds a quote of exchange SHFE with just the fields these tests compare. strncpy pads a short
// id with zeros to the end of the field, but an id as long as the field would be left without a
// terminator.
PlatformStru_DepthMarketData Quote(const char* instrument, double last, double bid, double ask) {
    PlatformStru_DepthMarketData q;
    std::strncpy(q.InstrumentID, instrument, sizeof q.InstrumentID);
    std::strcpy(q.ExchangeID, "SHFE");
    q.LastPrice = last;
    q.BidPrice1 = bid;
    q.AskPrice1 = ask;
    return q;
}

// Each price type with each comparison at the trigger, a tick either side and within the
// tolerance; equality fires "<=" and ">=", never "<" and ">".
TEST_F(ConditionOrderTest, TriggerTable) {
    const double trigger = 70000;
    const double nearly = trigger * (1 + 1e-16);
    struct Case {
        int comparison;
        double price;
        bool fires;
    };
    // Comparison codes 1 to 4 stand for "<=", ">=", "<" and ">". Codes 5 and 0 have no comparison
    // behind them and must leave the order waiting, even at a price where one of the real
    // comparisons would be met.
    const Case cases[] = {
        {1, trigger, true},  {1, nearly, true},  {1, trigger - 10, true}, {1, trigger + 10, false},
        {2, trigger, true},  {2, nearly, true},  {2, trigger + 10, true}, {2, trigger - 10, false},
        {3, trigger, false}, {3, nearly, false}, {3, trigger - 10, true}, {3, trigger + 10, false},
        {4, trigger, false}, {4, nearly, false}, {4, trigger + 10, true}, {4, trigger - 10, false},
        {5, trigger, false}, {0, trigger - 10, false},
    };
    // Price types 1, 2 and 3 select last, bid and ask. Type 4 selects nothing: its rows put the
    // case price into the ask field, and the order must still stay active.
    for (int priceType = 1; priceType <= 4; ++priceType) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "price type " << priceType << " comparison " << c.comparison
                                              << " price " << c.price);
            A(*engine).m_mapConditionOrder.clear();
            LocalConditionOrder o = Condition(1, 20240105);
            o.nPriceType = priceType;
            o.nConditionType = c.comparison;
            o.fConditionPrice = trigger;
            A(*engine).m_mapConditionOrder[1] = o;
            // Example: for ">=" with a price of 69990 the other two fields hold 70490, which is
            // above the trigger of 70000. An engine that read the wrong field would fire here and
            // fail the row.
            const double other = c.price + 500; // the fields not compared never decide
            PlatformStru_DepthMarketData q = Quote("cu2402", other, other, other);
            (priceType == 1 ? q.LastPrice : priceType == 2 ? q.BidPrice1 : q.AskPrice1) = c.price;
            engine->DoConditionOrder(q);
            const LocalConditionOrder& after = engine->ConditionOrders().at(1);
            // The condition groups as (fires and known price type) ? 3 : 1. Status 3 is an order
            // that has fired, whether or not its send worked, and 1 is one still waiting.
            EXPECT_EQ(after.nStatus, c.fires && priceType <= 3 ? 3 : 1);
        }
    }
}

TEST_F(ConditionOrderTest, NoValueOrNonFinitePriceNeverFires) {
    // DBL_MAX is the "no value" mark of a price field. Its negative, both infinities and NaN are
    // tried as well, because each can get through a plain comparison in its own way or make its
    // result meaningless.
    for (double bad : {DBL_MAX, -DBL_MAX, std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), std::nan("")}) {
        for (int comparison = 1; comparison <= 4; ++comparison) {
            LocalConditionOrder o = Condition(1, 20240105);
            // Price type 2 reads the bid, the one field that receives the bad value below; last
            // and ask hold a normal 70000.
            o.nPriceType = 2;
            o.nConditionType = comparison;
            // The trigger is chosen so that plain arithmetic would fire. The odd codes "<=" and
            // "<" get -1e300, which -DBL_MAX and minus infinity lie below; the even codes ">=" and
            // ">" get 1e300, which DBL_MAX and plus infinity exceed. Only a check of the price
            // itself keeps the status at 1.
            o.fConditionPrice = comparison % 2 ? -1e300 : 1e300;
            A(*engine).m_mapConditionOrder[1] = o;
            engine->DoConditionOrder(Quote("cu2402", 70000, bad, 70000));
            EXPECT_EQ(engine->ConditionOrders().at(1).nStatus, 1) << bad << " " << comparison;
        }
    }
}

// Without a service the send fails: status 3, send state 2, the code's text; met orders fire in
// ascending id, others of the instrument or of another one stay.
TEST_F(ConditionOrderTest, MetOrdersFireInAscendingIdAndAFailedSendIsNotRetried) {
    NoticeSink sink;
    engine->AddListener(&sink);
    // The ids are put in out of order, so that the order of the notices below cannot come from the
    // order of insertion. Condition gives an active order on the last price of cu2402 with ">=",
    // so each is met at exactly 70000.
    for (int id : {3, 1, 2}) {
        LocalConditionOrder o = Condition(id, 20240105);
        o.fConditionPrice = 70000;
        A(*engine).m_mapConditionOrder[id] = o;
    }
    LocalConditionOrder other = Condition(4, 20240105);
    std::strcpy(other.orderSrc.InstrumentID, "cu2403");
    // With ">= 1" this order would be met by the quote of 70000 too. The different instrument is
    // the one thing that keeps it waiting.
    other.fConditionPrice = 1;
    A(*engine).m_mapConditionOrder[4] = other;
    // An instrument id that fills its field: compared within the field, never past it.
    PlatformStru_DepthMarketData unterminated = Quote("cu2402", 70000, 1, 1);
    std::memset(unterminated.InstrumentID, 'c', sizeof unterminated.InstrumentID);
    engine->DoConditionOrder(unterminated);
    EXPECT_EQ(engine->ConditionOrders().at(1).nStatus, 1);

    // The real instrument now meets orders 1, 2 and 3 in a single call, which must handle them all
    // and not stop after the first failed send.
    engine->DoConditionOrder(Quote("cu2402", 70000, 1, 1));
    Pump();
    std::vector<int> ids;
    for (const auto& n : sink.got)
        if (n.type == wxEVT_LOCALORDER_CONDITION_CHANGED)
            ids.push_back(n.id);
    // One notice for each fired order, although firing sets the status as well as the send state
    // and the result text. The change count of 1 below shows the same: the whole step counts as
    // one change.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    for (int id : {1, 2, 3}) {
        const LocalConditionOrder& o = engine->ConditionOrders().at(id);
        EXPECT_EQ(o.nStatus, 3);
        EXPECT_EQ(o.nSendState, 2);
        EXPECT_EQ(o.nChangeCount, 1);
        EXPECT_NE(o.szResult[0], 0);
    }
    EXPECT_EQ(engine->ConditionOrders().at(4).nStatus, 1);
    // The same quote again meets the same prices, but the orders have left status 1. With no retry
    // there is no second notice, so an order whose send failed cannot go out later by surprise.
    sink.got.clear();
    engine->DoConditionOrder(Quote("cu2402", 70000, 1, 1));
    Pump();
    EXPECT_TRUE(sink.got.empty());
    // The engine belongs to the fixture and outlives this local sink. Without the removal it would
    // keep a pointer to a destroyed object.
    engine->RemoveListener(&sink);
}

TEST_F(ConditionOrderTest, TableOperations) {
    NoticeSink sink;
    engine->AddListener(&sink);
    // Id and trading day are passed as 0 to show that the add fills them in. It writes them,
    // together with a change count of 1, back into the caller's record as well as into the table.
    LocalConditionOrder o = Condition(0, 0);
    const int id = engine->OrderConditionAdd(o);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(o.QMID, 1);
    EXPECT_EQ(o.nTradingDay, 20240105);
    EXPECT_EQ(o.nChangeCount, 1);
    EXPECT_EQ(engine->ConditionOrders().at(1).nChangeCount, 1);

    LocalConditionOrder changed = o;
    // The caller's count of 40 must be ignored for an existing entry: the stored count of 1 goes
    // up to 2 and is written back into the record. This keeps the count rising even when a caller
    // edits an old copy.
    changed.nChangeCount = 40;
    changed.fConditionPrice = 1234;
    EXPECT_EQ(engine->OrderConditionModify(1, changed), 1);
    EXPECT_EQ(changed.nChangeCount, 2);
    // Id 7 is not in the table, so there is no stored count to go on from. The record brings the 2
    // it got from the call before, and the new entry starts at 3.
    EXPECT_EQ(engine->OrderConditionModify(7, changed), 1); // creates the entry: its own count + 1
    EXPECT_EQ(engine->ConditionOrders().at(7).nChangeCount, 3);

    // Status 0 pauses an order and 2 deletes it. An unknown id returns 0 and creates nothing,
    // unlike the modify above.
    EXPECT_EQ(engine->OrderConditionSetStatus(99, 0, true), 0);
    EXPECT_EQ(engine->OrderConditionSetStatus(1, 0, true), 1);
    EXPECT_EQ(engine->OrderConditionRunNow(1), 0); // paused: nothing sent
    EXPECT_EQ(engine->ConditionOrders().at(1).nSendState, 0);
    EXPECT_EQ(engine->OrderConditionSetStatus(1, 2, true), 1);
    EXPECT_EQ(engine->OrderConditionSetStatus(1, 2, true), 0); // deleted is final
    // Set straight in the table, so this step raises no notice. It makes order 7 look fired, and a
    // fired order refuses deletion just as a deleted one does.
    A(*engine).m_mapConditionOrder[7].nStatus = 3;
    EXPECT_EQ(engine->OrderConditionSetStatus(7, 2, true), 0);
    Pump();
    std::vector<int> ids;
    for (const auto& n : sink.got)
        ids.push_back(n.id);
    // Just the calls that changed something are announced: add 1, modify 1, create 7, pause 1,
    // delete 1. The unknown id, the run of a paused order and the two refused deletions leave no
    // trace.
    EXPECT_EQ(ids, (std::vector<int>{1, 1, 7, 1, 1}));
    engine->RemoveListener(&sink);
}

// A fired order is saved at once: an engine dropped without its stop brings it back as sent.
TEST_F(ConditionOrderTest, FiredOrderStaysSentAfterACrash) {
    LocalConditionOrder o = Condition(0, 0);
    o.fConditionPrice = 70000;
    const int id = engine->OrderConditionAdd(o);
    engine->DoConditionOrder(Quote("cu2402", 70000, 1, 1));
    // Destroying the engine here leaves the data file as the only carrier of the fired state. If
    // the save waited for the stop event, the new engine would load the order as active and send
    // it a second time.
    engine.reset(); // no stop event
    engine = NewEngine();
    engine->LoadDataFile();
    // Asserted before the lookups because at() throws on a missing id, which would hide the real
    // failure that nothing was loaded.
    ASSERT_EQ(engine->ConditionOrders().count(id), 1u);
    EXPECT_EQ(engine->ConditionOrders().at(id).nStatus, 3);
    engine->DoConditionOrder(Quote("cu2402", 70000, 1, 1));
    // The add made the count 1 and the firing made it 2. Still 2 after the second quote means that
    // the reloaded order did not fire again.
    EXPECT_EQ(engine->ConditionOrders().at(id).nChangeCount, 2);
}

TEST_F(ConditionOrderTest, ContingentConditionsBothWays) {
    struct Case {
        int priceType, comparison;
        char contingent;
    };
    // Each row is read in both directions: price type and comparison to the condition character,
    // then back. The characters do not run without a gap: bid with "<=" is 'H' and 'G' is skipped,
    // so the mapping cannot be worked out by counting up.
    const Case cases[] = {{1, 1, '8'}, {1, 2, '6'}, {1, 3, '7'}, {1, 4, '5'}, {2, 1, 'H'}, {2, 2, 'E'},
                          {2, 3, 'F'}, {2, 4, 'D'}, {3, 1, 'C'}, {3, 2, 'A'}, {3, 3, 'B'}, {3, 4, '9'}};
    for (const Case& c : cases) {
        LocalConditionOrder o = Condition(1, 20240105);
        o.nPriceType = c.priceType;
        o.nConditionType = c.comparison;
        o.fConditionPrice = 3456;
        PlatformStru_InputOrder in;
        std::memset(&in, 0, sizeof in);
        EXPECT_EQ(engine->MakeServCondInputOrder(o, in), 1);
        EXPECT_EQ(in.ContingentCondition, c.contingent);
        EXPECT_DOUBLE_EQ(in.StopPrice, 3456);

        PlatformStru_OrderInfo server;
        std::memset(static_cast<void*>(&server), 0, sizeof server);
        server.ContingentCondition = c.contingent;
        server.StopPrice = 3456;
        std::strcpy(server.InstrumentID, "rb2510");
        // Server codes and local codes differ, and the checks below fix the translation: offset
        // '3' becomes kind 1, direction '1' becomes "not buy" and hedge flag '1' becomes status 0.
        server.CombOffsetFlag[0] = '3';
        server.Direction = '1';
        server.OrderPriceType = '2';
        server.LimitPrice = 3450;
        server.VolumeTotalOriginal = 4;
        server.CombHedgeFlag[0] = '1';
        std::strcpy(server.Account, "880002");
        LocalConditionOrder back;
        // Zeroed first, so that every non-zero value expected below must have been written by the
        // conversion.
        std::memset(&back, 0, sizeof back);
        ASSERT_EQ(engine->ConvertServCondToLocalCond(back, server), 1);
        EXPECT_EQ(back.nPriceType, c.priceType);
        EXPECT_EQ(back.nConditionType, c.comparison);
        EXPECT_EQ(back.nStatus, 1);
        // The instrument is kept twice, in the condition and in the order it sends. Both copies
        // must be filled, because quotes are matched and orders are built from these records.
        EXPECT_STREQ(back.InstrumentID, "rb2510");
        EXPECT_STREQ(back.orderSrc.InstrumentID, "rb2510");
        EXPECT_EQ(back.orderSrc.nOffsetKind, 1);
        EXPECT_EQ(back.orderSrc.bIsBuy, 0);
        EXPECT_EQ(back.orderSrc.nVolume, 4);
        EXPECT_EQ(back.orderSrc.nHedgeStatus, 0);
        EXPECT_STREQ(back.ref.Account, "880002");  // it goes out through the same account
    }
    // Characters without a local counterpart, among them the skipped 'G' and an empty field. The
    // conversion must return 0 before it touches the target: the record keeps its id 5 and its
    // price type 1, so a caller can go on using it.
    for (char other : {'1', '2', '4', 'G', '\0'}) {
        PlatformStru_OrderInfo server;
        std::memset(static_cast<void*>(&server), 0, sizeof server);
        server.ContingentCondition = other;
        LocalConditionOrder back = Condition(5, 20240105);
        EXPECT_EQ(engine->ConvertServCondToLocalCond(back, server), 0);
        EXPECT_EQ(back.QMID, 5);
        EXPECT_EQ(back.nPriceType, 1);
    }
    // A plain order: no contingent condition beyond "immediately".
    LocalConditionOrder o = Condition(1, 20240105);
    // Price type 9 has no row in the mapping. As the input order is zeroed below, the '1' must be
    // written by the call and cannot be a leftover.
    o.nPriceType = 9;
    PlatformStru_InputOrder in;
    std::memset(&in, 0, sizeof in);
    engine->MakeServCondInputOrder(o, in);
    EXPECT_EQ(in.ContingentCondition, '1');
}

// Empties the condition and detail tables and gives an active detail of cu2402.
LocalPLDetail FreshDetail(CLocalOrderService& e, int id) {
    // The tests that call this in a loop reuse one engine. Without the clearing, a leg left by the
    // previous case, such as local leg 2 before the server-leg case, would still react to the next
    // quote.
    ConditionOrderTest::Tables(e).m_mapConditionOrder.clear();
    ConditionOrderTest::Tables(e).m_mapPLDetailOrder.clear();
    LocalPLDetail d;
    // Zero leaves both leg references without an id, so the detail has no legs until a test links
    // them.
    std::memset(&d, 0, sizeof d);
    d.QMID = id;
    d.nStatus = 1;
    std::strcpy(d.orderSrc.InstrumentID, "cu2402");
    return d;
}

// The text of the one daily log file in a folder of the program's log folder.
std::string DailyLog(const std::string& folder) {
    std::string text;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(folder, ec))
        text += ReadFile(f.path().string());
    return text;
}

// The log files hold GBK bytes, so expected Chinese text has to be converted from the UTF-8 of the
// literals before it can be searched for.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// A fired order writes its two lines: plain to the condition-order log, scrambled to the
// user-operation log; every active order and the quote get their lines too.
TEST_F(ConditionOrderTest, FiredOrderWritesItsLogLines) {
    LocalConditionOrder o = Condition(1, 20240105);
    o.orderSrc.bIsBuy = 1;
    o.fConditionPrice = 70000;
    A(*engine).m_mapConditionOrder[1] = o;
    engine->DoConditionOrder(Quote("cu2402", 70000, 69990, 70010));
    // Read straight after the call, with no pumping of events: the lines must already be on disk
    // when DoConditionOrder returns.
    const std::string cond = DailyLog(dir + "/log_program/CondOrder");
    EXPECT_NE(cond.find("CLocalOrderService::DoConditionOrder() --> DepthMarket(InstrumentID[cu2402],ExchangeID[SHFE],"
                        "LastPrice[70000],BidPrice1[69990],AskPrice1[70010])"),
              std::string::npos)
        << cond;
    EXPECT_NE(cond.find("m_mapConditionOrder.it(conCondActive)(orderSrc.InstrumentID[cu2402], cond.nPriceType[1], "
                        "cond.nConditionType[2], cond.fConditionPrice[70000])"),
              std::string::npos);
    // Prices have three decimals in this line, unlike the quote and order lines above, where 70000
    // is written bare. The direction comes from bIsBuy, set to 1 at the top.
    const std::string touched =
        Gbk("QMID[1], 合约[cu2402]，方向[买入]，开平[开仓], 触发价格[70000.000]，触发类型[最新价]，比较方式[>=]，"
            "行情触发价格[70000.000], 最新价[70000.000], 买一价[69990.000], 卖一价[70010.000]");
    EXPECT_NE(cond.find("Local Condition Order Has Touched, " + touched), std::string::npos) << cond;

    std::string user = DailyLog(dir + "/log_program/UserOper");
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(user.find(Gbk("条件单行情触发")), std::string::npos); // scrambled on disk
    // The line end is searched for in the scrambled text, so it has to stay readable on disk. The
    // cut gives one line as its own string, which the unscrambler then changes in place; it gets a
    // pointer and no length.
    const size_t end = user.find('\r');
    ASSERT_NE(end, std::string::npos);
    std::string line = user.substr(0, end);
    UnscrambleText(GetUnscrambleTable(), &line[0]);
    EXPECT_NE(line.find(Gbk("条件单行情触发，编号[1], 合约[cu2402]")), std::string::npos);
}

// The lines of one quote go out in few appends but stay whole lines, each with its stamp, in
// the order they were made.
TEST_F(ConditionOrderTest, LinesOfOnePassStayInOrder) {
    for (int id = 1; id <= 40; ++id) {
        LocalConditionOrder o = Condition(id, 20240105);
        // With ">=" and a last price of 70000, order 30 is the only one met. The 39 others still
        // write a line each, so there is enough output to show lines that were split or mixed up.
        o.fConditionPrice = id == 30 ? 70000 : 99999;
        A(*engine).m_mapConditionOrder[id] = o;
    }
    engine->DoConditionOrder(Quote("cu2402", 70000, 69990, 70010));
    const std::string cond = DailyLog(dir + "/log_program/CondOrder");
    std::vector<std::string> lines;
    // Walks from one line end to the next and skips its two characters. A last piece without
    // "\r\n" fails the assertion, which catches a line that was cut off at the end of an append.
    for (size_t pos = 0; pos < cond.size();) {
        const size_t end = cond.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(cond.substr(pos, end - pos));
        pos = end + 2;
    }
    // Fragments that must turn up in this order, not the whole log. The lines of orders 31 to 40
    // match none of the fragments still waited for and are passed over; the total at the end
    // accounts for them.
    std::vector<std::string> expected = {"DepthMarket("};
    for (int id = 1; id <= 30; ++id)
        expected.push_back("cond.fConditionPrice[" + std::string(id == 30 ? "70000" : "99999") + "])");
    expected.push_back("Local Condition Order Has Touched, QMID[30]");
    expected.push_back("OrderCondition: QMID=30");
    size_t next = 0;
    for (const std::string& line : lines) {
        // The stamp takes 15 characters, in the form "09:30:00.123 , ". The length is asserted
        // first because substr throws when it starts past the end of a shorter line.
        ASSERT_GE(line.size(), 15u) << line;
        // Picks the two colons, the point and the " , " out of their fixed places and compares
        // them joined. A line glued to another or begun halfway would have other characters there.
        EXPECT_EQ(line.substr(2, 1) + line.substr(5, 1) + line.substr(8, 1) + line.substr(12, 3), "::. , ") << line;
        // Each line can use up one fragment at most, so one line cannot stand in for two expected
        // ones.
        if (next < expected.size() && line.find(expected[next]) != std::string::npos)
            ++next;
    }
    EXPECT_EQ(next, expected.size()) << cond;
    EXPECT_EQ(lines.size(), 1u + 40u + 1u + 2u) << cond; // quote, orders, touched, the two send lines
}

// A detail at extreme 100 with distance 5 and order offset 1, closing by selling (the extreme
// follows rises) or by buying (it follows falls); its stop-loss leg local or held by the server.
TEST_F(ConditionOrderTest, TrailingStopMovesTheDetailAndItsLocalLeg) {
    struct Case {
        const char* name;
        int isBuy;
        bool legPresent;
        double newExtreme, trigger, orderPrice, unchanged;
    };
    // Worked through for selling: the extreme rises from 100 to 101, the trigger follows at 101 -
    // 5 = 96 and the order price lies one below at 95. For buying the signs turn: 99 + 5 = 104,
    // and 104 + 1 = 105.
    const Case cases[] = {
        {"selling, local leg", 0, true, 101, 96, 95, 100.5},
        {"selling, server leg", 0, false, 101, 96, 95, 100.5},
        {"buying, local leg", 1, true, 99, 104, 105, 99.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalPLDetail d = FreshDetail(*engine, 1);
        d.nPLNum = 6;
        d.orderSrc.bIsBuy = c.isBuy;
        d.plparam.bDynamicStopLose = 1;
        d.plparam.fStopLoseOffset = 5;
        d.plparam.nOrderPriceMode = 2;
        d.plparam.fOrderPriceOffset = 1;
        d.fExtremePrice = 100;
        d.fStopLoseTriggerPrice = c.isBuy ? 105 : 95;
        // A local leg is linked by its id in the condition table. A server leg has no entry there,
        // so the reference stays 0 and the flag marks it; the detail's own prices must move in
        // both cases.
        d.refLose.QMID = c.legPresent ? 2 : 0;
        d.bLoseIsServ = c.legPresent ? 0 : 1;
        A(*engine).m_mapPLDetailOrder[1] = d;
        LocalConditionOrder leg = Condition(2, 20240105);
        // Paused, so that the quote can move the leg but not fire it. As a ">=" order at 95 it
        // would otherwise be met by the price of 101 in the selling case.
        leg.nStatus = 0;
        leg.fConditionPrice = d.fStopLoseTriggerPrice;
        if (c.legPresent)
            A(*engine).m_mapConditionOrder[2] = leg;

        NoticeSink sink;
        engine->AddListener(&sink);
        engine->DoConditionOrder(Quote("cu2402", c.newExtreme, 1, 1));
        const LocalPLDetail& after = engine->PLDetails().at(1);
        EXPECT_DOUBLE_EQ(after.fExtremePrice, c.newExtreme);
        EXPECT_DOUBLE_EQ(after.fStopLoseTriggerPrice, c.trigger);
        EXPECT_DOUBLE_EQ(after.fStopLoseOrderPrice, c.orderPrice);
        // A trailing move is announced but is not counted as a change, in the detail or in its
        // leg. Code that compares change counts will therefore not see it.
        EXPECT_EQ(after.nChangeCount, 0);
        if (c.legPresent) {
            EXPECT_DOUBLE_EQ(engine->ConditionOrders().at(2).fConditionPrice, c.trigger);
            EXPECT_DOUBLE_EQ(engine->ConditionOrders().at(2).orderSrc.fPrice, c.orderPrice);
            EXPECT_EQ(engine->ConditionOrders().at(2).nChangeCount, 0);
        }
        Pump();
        // Exactly one notice, for the detail: the moved leg sends none of its own. The extra value
        // carries nPLNum, the 6 set above.
        ASSERT_EQ(sink.got.size(), 1u);
        EXPECT_EQ(sink.got[0].type, wxEVT_LOCALORDER_PLDETAIL_CHANGED);
        EXPECT_EQ(sink.got[0].id, 1);
        EXPECT_EQ(sink.got[0].extra, 6);

        // A move back towards the old extreme changes nothing.
        sink.got.clear();
        // For selling, 100.5 is above the old extreme of 100 but below the new 101. The stop may
        // only tighten: following this price would pull the trigger back from 96 to 95.5.
        engine->DoConditionOrder(Quote("cu2402", c.unchanged, 1, 1));
        Pump();
        EXPECT_TRUE(sink.got.empty());
        EXPECT_DOUBLE_EQ(engine->PLDetails().at(1).fStopLoseTriggerPrice, c.trigger);
        engine->RemoveListener(&sink);
    }
}

// A fired take-profit leg deletes its waiting stop-loss partner and confirms the detail once.
TEST_F(ConditionOrderTest, FiredLegDeletesItsPartnerAndConfirmsTheDetail) {
    struct Case {
        const char* name;
        double lastPrice;
        int partnerStatus;
    };
    // At 110 the gain leg (">= 105") fires and the waiting loss leg ("<= 95") becomes deleted,
    // status 2. At 90 both are met by one quote, and both end as fired.
    const Case cases[] = {{"take-profit only", 110, 2}, {"both legs met", 90, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalPLDetail d = FreshDetail(*engine, 4);
        d.refGain.QMID = 1;
        d.refLose.QMID = 2;
        A(*engine).m_mapPLDetailOrder[4] = d;
        LocalConditionOrder gain = Condition(1, 20240105), lose = Condition(2, 20240105);
        // The link runs both ways: the detail names its legs by id, and each leg names the detail.
        // The leg's side is what leads from a fired order to its detail and on to the partner. The
        // legs are set up before they are copied into the table.
        for (LocalConditionOrder* leg : {&gain, &lose}) {
            leg->bIsPLLeg = 1;
            leg->nPLDetailNum = 4;
        }
        gain.nConditionType = 2;
        gain.fConditionPrice = c.lastPrice == 90 ? 80 : 105; // both met at 90: ">= 80" and "<= 95"
        lose.nConditionType = 1;
        lose.fConditionPrice = 95;
        A(*engine).m_mapConditionOrder[1] = gain;
        A(*engine).m_mapConditionOrder[2] = lose;
        engine->DoConditionOrder(Quote("cu2402", c.lastPrice, 1, 1));
        EXPECT_EQ(engine->ConditionOrders().at(1).nStatus, 3);
        // In the second case the gain leg has the lower id and is handled first, yet it must not
        // mark the loss leg as deleted, since that one was met by the same quote.
        EXPECT_EQ(engine->ConditionOrders().at(2).nStatus, c.partnerStatus);
        EXPECT_EQ(engine->PLDetails().at(4).nStatus, 3);
        // Still 1 when both legs fire: the second one finds the detail already confirmed and does
        // not count again.
        EXPECT_EQ(engine->PLDetails().at(4).nChangeCount, 1);
    }
}

// The replacement of a resized server leg: trigger from the source price and the offsets
// (no fill difference), order price beside it.
TEST_F(ConditionOrderTest, ReplacementLegTriggersFromTheSourcePrice) {
    // With a source price of 100, the gain offset 5 and the loss offset 3 point in opposite
    // directions: a sell gains at 105 and stops at 97, a buy gains at 95 and stops at 103. The
    // order price is then one worse than the trigger for the side that trades, above it for a buy
    // and below it for a sell.
    struct Case {
        int buy, lose, triggerType;
        int priceType, comparison;
        double trigger, price;
    } cases[] = {
        {1, 0, 2, 3, 1, 95, 96},  // buy take-profit "<="
        {1, 1, 2, 3, 2, 103, 104}, // buy stop-loss ">="
        {0, 0, 2, 2, 2, 105, 104}, // sell take-profit ">="
        {0, 1, 2, 2, 1, 97, 96},   // sell stop-loss "<="
        {0, 1, 1, 1, 1, 97, 96},   // last price asked for
    };
    for (const Case& c : cases) {
        LocalOrderSource src;
        std::memset(&src, 0, sizeof src);
        std::strcpy(src.InstrumentID, "rb2510");
        src.bIsBuy = c.buy;
        src.fPrice = 100;
        src.nVolume = 2;
        LocalPLParam param;
        std::memset(&param, 0, sizeof param);
        param.nPriceBase = 1;
        param.fStopGainOffset = 5;
        param.fStopLoseOffset = 3;
        // Type 2 takes the price of the side that trades, ask (3) for a buy and bid (2) for a
        // sell. Type 1 takes the last price whatever the side, as the last row shows.
        param.nTriggerPriceType = c.triggerType;
        param.fOrderPriceOffset = 1;
        LocalConditionOrder cond;
        std::memset(&cond, 0, sizeof cond);
        EXPECT_EQ(engine->ConvertPLD2Cond(src, c.lose, param, cond), 1);
        SCOPED_TRACE(testing::Message() << "buy " << c.buy << " lose " << c.lose << " type " << c.triggerType);
        EXPECT_EQ(cond.nPriceType, c.priceType);
        EXPECT_EQ(cond.nConditionType, c.comparison);
        EXPECT_DOUBLE_EQ(cond.fConditionPrice, c.trigger);
        EXPECT_DOUBLE_EQ(cond.orderSrc.fPrice, c.price);
        EXPECT_EQ(cond.orderSrc.nVolume, 2);
        EXPECT_EQ(cond.orderSrc.bIsBuy, c.buy);
        // The conversion only describes the leg. It gives no id and does not activate it, so the
        // result cannot fire locally by itself.
        EXPECT_EQ(cond.QMID, 0);
        EXPECT_EQ(cond.nStatus, 0);
    }
}

// An active detail of this terminal's session 11/22 with one server leg (request id 50).
LocalPLDetail ServerLegDetail(int id, bool lose) {
    // Registers the session as this terminal's own, which the returns built by OwnReturn need in
    // order to be taken at all. Tests that use this helper rely on that side effect.
    AddOwnSession(11, 22);
    LocalPLDetail d;
    std::memset(&d, 0, sizeof d);
    d.QMID = id;
    d.nPLNum = 2;
    d.nStatus = 1;
    std::strcpy(d.InstrumentID, "rb2510");
    LocalOrderRef& ref = lose ? d.refLose : d.refGain;
    (lose ? d.bLoseIsServ : d.bGainIsServ) = 1;
    ref.QMID = 9;
    ref.RequestID = 50;
    return d;
}

// A return of an order of the session (11, 22) unless another front is given.
PlatformStru_OrderInfo OwnReturn(int requestId, char status, char submit = '0', int front = 11) {
    // Zeroed, so fields a test does not set, such as the order system id and the account, are
    // empty and cannot match a record by accident.
    PlatformStru_OrderInfo o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.FrontID = front;
    o.SessionID = 22;
    o.RequestID = requestId;
    o.OrderStatus = status;
    o.OrderSubmitStatus = submit;
    std::strcpy(o.ExchangeID, "SHFE");
    return o;
}

// Returns of a server take-profit leg: accepted untouched gives leg state 3, touched completes
// the detail, later returns of the touched leg change nothing; a foreign session is ignored.
TEST_F(ConditionOrderTest, ServerLegFollowsItsReturns) {
    const LocalPLDetail d = ServerLegDetail(4, false);
    A(*engine).m_mapPLDetailOrder[4] = d;
    // Sends one return for request 50 and hands back a copy of the detail. OnOrderReturn is called
    // with the engine's mutex held, and the copy is made before the guard lets go.
    auto ret = [&](char status, char submit, int front) {
        PlatformStru_OrderInfo o = OwnReturn(50, status, submit, front);
        std::strcpy(o.OrderSysID, "TJBD_1");
        CCritSecGuard guard(engine->GetMutex());
        A(*engine).OnOrderReturn(o);
        return engine->PLDetails().at(4);
    };
    // Same request id and session number but front 12. Request ids are unique only within a
    // session, so front and session must both fit before the id means anything.
    EXPECT_EQ(ret('b', '0', 12).nGainLegState, 0); // another terminal's session
    LocalPLDetail now = ret('b', '0', 11);
    EXPECT_EQ(now.nGainLegState, 3);
    EXPECT_EQ(now.refGain.RequestID, 50);
    EXPECT_STREQ(now.refGain.OrderSysID, "TJBD_1");
    EXPECT_EQ(now.nStatus, 1);
    now = ret('c', '0', 11);
    EXPECT_EQ(now.nStatus, 5);
    EXPECT_EQ(now.refGain.OrderStatus, 'c');
    // The count is remembered after completion, so that the late return below can be shown to
    // change nothing at all, not just to leave the status alone.
    const int changes = now.nChangeCount;
    now = ret('5', '3', 11);
    EXPECT_EQ(now.nGainLegState, 3);
    EXPECT_EQ(now.refGain.OrderStatus, 'c');
    EXPECT_EQ(now.nChangeCount, changes);
}

// Records that have sent nothing hold request id 0. Own-session order returns and insert errors
// that carry 0 name none of them: no record moves, whatever the status; a record holding the
// return's own id still does.
TEST_F(ConditionOrderTest, RequestIdZeroMatchesNoRecord) {
    AddOwnSession(11, 22);
    Access& t = A(*engine);
    LocalConditionOrder active = Condition(1, 20240105);
    LocalConditionOrder unsent = Condition(2, 20240105);
    unsent.nStatus = 3;
    unsent.nSendState = 2;
    LocalConditionOrder sent = Condition(3, 20240105);
    sent.nStatus = 3;
    sent.nSendState = 1;
    sent.ref.RequestID = 7;
    t.m_mapConditionOrder = {{1, active}, {2, unsent}, {3, sent}};
    LocalPLOrder pl;
    std::memset(&pl, 0, sizeof pl);
    pl.QMID = 1;
    pl.nStatus = 1;
    t.m_mapPLOrder[1] = pl;
    LocalPLDetail detail = ServerLegDetail(4, false);
    // Turned back to 0 while the server flag stays set. This is the risky case: a leg that looks
    // as if it waits for returns, but has no request to recognise them by.
    detail.refGain.RequestID = 0;
    t.m_mapPLDetailOrder[4] = detail;
    LocalServCondWait wait;
    std::memset(&wait, 0, sizeof wait);
    wait.nPosiPLNum = 4;
    t.m_mapWaitNewServCond[8] = wait;

    // Compares whole records byte by byte with the local copies, so a raised change count shows up
    // as well. Record 3 is left out on purpose, since it is the one that is meant to move at the
    // end.
    auto unchanged = [&] {
        return std::memcmp(&t.m_mapConditionOrder.at(1), &active, sizeof active) == 0 &&
               std::memcmp(&t.m_mapConditionOrder.at(2), &unsent, sizeof unsent) == 0 &&
               std::memcmp(&t.m_mapPLOrder.at(1), &pl, sizeof pl) == 0 &&
               std::memcmp(&t.m_mapPLDetailOrder.at(4), &detail, sizeof detail) == 0 &&
               t.m_mapWaitNewServCond.count(8) == 1;
    };
    for (char status : {'0', '1', '3', '5', 'b', 'c'}) {
        SCOPED_TRACE(status);
        PlatformStru_OrderInfo o = OwnReturn(0, status);
        std::strcpy(o.OrderSysID, "TJBD_9");
        CCritSecGuard guard(engine->GetMutex());
        t.OnOrderReturn(o);
        EXPECT_TRUE(unchanged());
    }
    for (int bid : {BID_RspOrderInsert, BID_ErrRtnOrderInsert}) {
        SCOPED_TRACE(bid);
        PlatformStru_InputOrder in;
        std::memset(&in, 0, sizeof in);
        CCritSecGuard guard(engine->GetMutex());
        t.OnOrderInsertError(bid, 0, '1', 31, &in);
        EXPECT_TRUE(unchanged());
    }
    // The record that sent request 7 follows its return.
    {
        CCritSecGuard guard(engine->GetMutex());
        // The counter-check: with id 7 the same path does find its record, so the quiet results
        // above do not come from returns being dropped altogether.
        t.OnOrderReturn(OwnReturn(7, '3'));
    }
    EXPECT_EQ(t.m_mapConditionOrder.at(3).nSendState, 3);
    EXPECT_EQ(t.m_mapConditionOrder.at(3).nChangeCount, sent.nChangeCount + 1);
    EXPECT_TRUE(unchanged());
}

// The cancel of a resized leg sends its replacement and moves the wait entry; the replacement's
// acceptance refreshes the leg's reference and keeps its request id.
// Without a trading service the replacement cannot go: the leg is reported failed and nothing
// waits for it. An acceptance of a waiting replacement refreshes the leg.
TEST_F(ConditionOrderTest, ResizedLegCancelSendsTheReplacementAndAcceptanceRefreshesTheLeg) {
    LocalPLDetail d = ServerLegDetail(3, true);
    std::strcpy(d.refLose.Account, "880001");
    std::strcpy(d.refLose.ExchangeID, "SHFE");
    std::strcpy(d.refLose.OrderSysID, "TJBD_7");
    A(*engine).m_mapPLDetailOrder[3] = d;
    LocalServCondWait w;
    std::memset(&w, 0, sizeof w);
    w.nPosiPLNum = 3;
    w.bIsLose = 1;
    // The wait entry holds its own copy of the leg's reference, with account, exchange and system
    // id. The cancel is recognised by this copy.
    w.oldRef = d.refLose;
    std::strcpy(w.orderSrc.InstrumentID, "rb2510");
    w.orderSrc.fPrice = 100;
    w.orderSrc.nVolume = 1;
    A(*engine).m_mapWaitDelServCond[7] = w;
    PlatformStru_OrderInfo o = OwnReturn(50, '5');
    std::strcpy(o.Account, "880001");
    // Request id, session and account all fit and only the system id differs. The entry must stay:
    // a cancel of another order must not set off the replacement.
    std::strcpy(o.OrderSysID, "TJBD_8"); // another order: no match
    CCritSecGuard guard(engine->GetMutex());
    A(*engine).OnOrderReturn(o);
    EXPECT_EQ(A(*engine).m_mapWaitDelServCond.size(), 1u);
    std::strcpy(o.OrderSysID, "TJBD_7");
    A(*engine).OnOrderReturn(o);
    EXPECT_TRUE(A(*engine).m_mapWaitDelServCond.empty());
    EXPECT_TRUE(A(*engine).m_mapWaitNewServCond.empty());
    // State 4 marks the leg as failed and status 5 closes the detail. The old leg is gone and no
    // new one went out, so nothing may go on showing this leg as working.
    EXPECT_EQ(engine->PLDetails().at(3).nLoseLegState, 4);
    EXPECT_EQ(engine->PLDetails().at(3).nStatus, 5);

    // Put in by hand, because without a service no replacement gets this far. Request 77 is the
    // replacement's own number, distinct from the leg's 50.
    w.newCondRef.RequestID = 77;
    A(*engine).m_mapWaitNewServCond[7] = w;

    const int newRequest = A(*engine).m_mapWaitNewServCond.at(7).newCondRef.RequestID;
    o.RequestID = newRequest;
    o.OrderStatus = 'b';
    o.OrderSubmitStatus = '0';
    std::strcpy(o.OrderSysID, "TJBD_9");
    A(*engine).OnOrderReturn(o);
    EXPECT_TRUE(A(*engine).m_mapWaitNewServCond.empty());
    const LocalPLDetail now = engine->PLDetails().at(3);
    EXPECT_STREQ(now.refLose.OrderSysID, "TJBD_9");
    // The leg takes over the new system id but keeps 50, not 77. The refresh works although the
    // detail was already closed by the failed replacement above.
    EXPECT_EQ(now.refLose.RequestID, 50);
}

} // namespace
