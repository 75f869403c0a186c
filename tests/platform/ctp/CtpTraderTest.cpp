// The trader API against the in-process front: login, settlement, orders,
// positions, funds, queries and reconnection.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <thread>

#include "tests/platform/ctp/CtpTestClients.h"

using namespace ctptest;

namespace {

using TraderTest = FrontFixture;

// Each row gives an account, its password and, where appId is set, an authentication sent before
// the login. Both results are checked, because a refused authentication must also leave the login
// refused for an account that needs one.
TEST_F(TraderTest, LoginWithAndWithoutAuthentication)
{
    struct Case {
        const char* user;
        const char* password;
        const char* appId;   // null: no authentication
        const char* code;
        int authError;
        int loginError;
    };
    // An unknown user and a wrong password give the same error 3. kAuthUser gets 64 when it has
    // not authenticated, and again after a wrong code or a wrong application, where the
    // authentication itself answers 63. The fourth row shows that kDemoUser may authenticate
    // although it does not have to.
    const Case cases[] = {
        {kDemoUser, kPassword, nullptr, nullptr, 0, 0},
        {kDemoUser, "wrong", nullptr, nullptr, 0, 3},
        {"nobody", kPassword, nullptr, nullptr, 0, 3},
        {kDemoUser, kPassword, kAppId, kAuthCodeB, 0, 0},
        {kAuthUser, kPassword, nullptr, nullptr, 0, 64},
        {kAuthUser, kPassword, kAppId, "QMAUTHCODEX00009", 63, 64},
        {kAuthUser, kPassword, "other_app", kAuthCodeB, 63, 64},
        {kAuthUser, kPassword, kAppId, kAuthCodeB, 0, 0},
    };
    for (const Case& c : cases) {
        // code is null in the rows without authentication, and building a string from a null
        // pointer is undefined, hence the "-".
        SCOPED_TRACE(std::string(c.user) + "/" + c.password + "/" + (c.code ? c.code : "-"));
        // A new client for every row, so an authentication accepted in one row cannot help the
        // next.
        TraderClient t(front.Port());
        t.Start();
        ASSERT_TRUE(t.WaitConnected());
        if (c.appId) {
            EXPECT_EQ(c.authError, t.Authenticate(c.user, c.appId, c.code));
        }
        EXPECT_EQ(c.loginError, t.Login(c.user, c.password));
        // The trading day has to agree in both places it can be read: the login answer and the
        // API's own getter.
        if (c.loginError == 0) {
            EXPECT_STREQ("20250612", t.login.TradingDay);
            EXPECT_STREQ("20250612", t.api->GetTradingDay());
            EXPECT_EQ(1, t.login.FrontID);
            EXPECT_NE(0, t.login.SessionID);
        }
    }
}

TEST_F(TraderTest, SessionsDifferAndFlowFilesAreWritten)
{
    // The process id keeps parallel runs apart. The test does not create this folder itself, so
    // the stat below also shows that the API did.
    std::string dir = ::testing::TempDir() + "ctpflow_" + std::to_string(getpid()) + "/";
    // Both clients log in as the same user, so the session id is what tells their orders apart.
    TraderClient a(front.Port(), dir), b(front.Port());
    a.Start();
    b.Start();
    ASSERT_TRUE(a.WaitConnected() && b.WaitConnected());
    ASSERT_EQ(0, a.Login(kDemoUser, kPassword));
    ASSERT_EQ(0, b.Login(kDemoUser, kPassword));
    EXPECT_NE(a.login.SessionID, b.login.SessionID);
    // The flow files belong to the account: the folder and the files are the user's only.
    struct stat st;
    ASSERT_EQ(0, stat(dir.c_str(), &st));
    // st_mode also holds the file type; the mask 0777 leaves the permission bits, and 0700 gives
    // them to the owner alone.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    for (const char* name : {"DialogRsp.con", "Private.con", "Public.con", "QueryRsp.con", "TradingDay.con"}) {
        ASSERT_EQ(0, stat((dir + name).c_str(), &st)) << name;
        EXPECT_EQ(0600u, st.st_mode & 0777) << name;
    }
    // Released before the folder is deleted, so that the API does not write flow files while they
    // are being removed.
    a.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(TraderTest, PasswordsNeverReachTheLog)
{
    // Verbose logging makes the front write the requests to stderr, where the capture collects
    // them.
    front.SetVerbose(true);
    ::testing::internal::CaptureStderr();
    {
        // The inner block destroys the client before the captured text is taken, so the log covers
        // its whole life.
        TraderClient t(front.Port());
        t.Start();
        ASSERT_TRUE(t.WaitConnected());
        // The results are not checked here; these calls are made so that an authentication code, a
        // right password and a wrong one pass through the log.
        t.Authenticate(kAuthUser, kAppId, kAuthCodeB);
        t.Login(kAuthUser, kPassword);
        t.Login(kDemoUser, "secretWrong77");
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    front.SetVerbose(false);
    // The mask must be present, otherwise the checks below would also pass on an empty log that
    // had recorded none of the requests.
    EXPECT_NE(std::string::npos, log.find("******"));
    EXPECT_EQ(std::string::npos, log.find(kPassword));
    EXPECT_EQ(std::string::npos, log.find("secretWrong77"));
    EXPECT_EQ(std::string::npos, log.find(kAuthCodeB));
}

TEST_F(TraderTest, SettlementStatementAndConfirmation)
{
    TraderClient t(front.Port());
    // Set by hand because Ready is not used: it would confirm the statement, and the first query
    // has to find it unconfirmed.
    t.user = kDemoUser;
    t.Start();
    ASSERT_TRUE(t.WaitConnected());
    ASSERT_EQ(0, t.Login(kDemoUser, kPassword));

    CThostFtdcQrySettlementInfoConfirmField q{};
    Set(q.BrokerID, kBroker);
    Set(q.InvestorID, kDemoUser);
    ASSERT_EQ(0, t.api->ReqQrySettlementInfoConfirm(&q, 100));
    ASSERT_TRUE(t.WaitLast(t.confirmAnswers, 100));
    {
        std::lock_guard<std::mutex> lk(t.m);
        // An empty result still produces one answer, with last set, which is what ended the wait
        // above.
        ASSERT_EQ(1u, t.confirmAnswers.size());
        EXPECT_FALSE(t.confirmAnswers[0].hasRecord);  // "no record": not confirmed yet
        EXPECT_FALSE(t.confirmAnswers[0].hasInfo);
    }

    CThostFtdcQrySettlementInfoField s{};
    Set(s.BrokerID, kBroker);
    Set(s.InvestorID, kDemoUser);
    ASSERT_EQ(0, t.api->ReqQrySettlementInfo(&s, 101));
    ASSERT_TRUE(t.WaitLast(t.settlementAnswers, 101));
    {
        std::lock_guard<std::mutex> lk(t.m);
        ASSERT_GE(t.settlement.size(), 2u);  // the statement comes in several parts
        std::string text;
        // Each part comes with a record, so settlement[i] and settlementAnswers[i] belong
        // together. With two parts, last must be false for i = 0 and true for i = 1.
        for (size_t i = 0; i < t.settlement.size(); ++i) {
            EXPECT_EQ(i + 1 == t.settlement.size(), t.settlementAnswers[i].last);
            // Content may fill its array, so the length is bounded. The parts are joined before
            // the search because a word can be cut where one part ends.
            text += std::string(t.settlement[i].Content, strnlen(t.settlement[i].Content, 501));
        }
        EXPECT_NE(std::string::npos, text.find(kDemoUser));
        EXPECT_NE(std::string::npos, text.find("rb2510"));
    }

    ASSERT_TRUE(t.Confirm());
    ASSERT_EQ(0, t.api->ReqQrySettlementInfoConfirm(&q, 102));
    ASSERT_TRUE(t.WaitLast(t.confirmAnswers, 102));
    std::lock_guard<std::mutex> lk(t.m);
    // Two queries have been answered by now, but just the second brought a record, so the list
    // holds one.
    ASSERT_EQ(1u, t.confirmRecords.size());
    EXPECT_STREQ("20250612", t.confirmRecords[0].ConfirmDate);
}

TEST_F(TraderTest, RefusedOrdersCarryTheirErrors)
{
    TraderClient t(front.Port());
    t.user = kDemoUser;
    t.Start();
    ASSERT_TRUE(t.WaitConnected());
    ASSERT_EQ(0, t.Login(kDemoUser, kPassword));
    // Before the statement is confirmed.
    auto first = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3140, 1);
    // The send succeeds; the refusal arrives later through the callback, here as error 42.
    ASSERT_EQ(0, t.api->ReqOrderInsert(&first, 1));
    ASSERT_TRUE(t.WaitFor([&] { return t.errRtnInsert.size() == 1; }));
    EXPECT_EQ(42, t.errRtnInsert[0].second);
    ASSERT_TRUE(t.Confirm());

    // One order with the error it must be refused with; what names the case in a failure message.
    struct Case {
        const char* what;
        CThostFtdcInputOrderField order;
        int error;
    };
    auto bad = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3140, 0);
    auto offTick = t.Order("au2508", CtpDirection::Buy, CtpOffsetFlag::Open, 780.01, 1);
    // Each order breaks one rule. For IF2507, 100 lots at 3851.6 with the contract's multiplier of
    // 300 are worth 115548000, and at a margin ratio of 0.12 need 13865760. The account holds 10
    // lots of m2509, so closing 11 is one too many. SHFE positions are split by day, so rb2510 has
    // separate errors for yesterday's part (51) and today's (50).
    std::vector<Case> cases = {
        {"unknown instrument", t.Order("xx9999", CtpDirection::Buy, CtpOffsetFlag::Open, 100, 1), 16},
        {"volume not positive", bad, 15},
        {"price off the tick", offTick, 15},
        {"not enough funds", t.Order("IF2507", CtpDirection::Buy, CtpOffsetFlag::Open, 3851.6, 100), 31},
        {"close more than held (DCE)", t.Order("m2509", CtpDirection::Sell, CtpOffsetFlag::Close, 2951, 11), 30},
        {"close yesterday more than held (SHFE)", t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3140, 6),
         51},
        {"close today without today's position (SHFE)",
         t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::CloseToday, 3140, 1), 50},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sizes before the send, so that the wait is for this case's own answers and not those of
        // the case before.
        size_t rspBefore = t.rspInsertErrors.size(), rtnBefore = t.errRtnInsert.size();
        // Given a value other than the id used in the call: in the first case reqId is 2 after
        // login and confirmation, so the record says 902 while the request goes out as 3, and 3 is
        // what the callback must return.
        c.order.RequestID = 900 + t.reqId;  // the record's own field is not the request's id
        ASSERT_EQ(0, t.api->ReqOrderInsert(&c.order, ++t.reqId));
        // A refusal arrives by two callbacks, the answer to the request and the error notice; both
        // have to be in before either list is read.
        ASSERT_TRUE(
            t.WaitFor([&] { return t.rspInsertErrors.size() > rspBefore && t.errRtnInsert.size() > rtnBefore; }));
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_EQ(c.error, t.rspInsertErrors.back().second);
        EXPECT_EQ(std::string(c.order.OrderRef), t.rspInsertErrors.back().first);
        EXPECT_EQ(t.reqId, t.rspInsertIds.back());
        EXPECT_EQ(c.error, t.errRtnInsert.back().second);
    }
    std::lock_guard<std::mutex> lk(t.m);
    // A refused order never becomes an order of the front, so no order notice may have arrived for
    // any case.
    EXPECT_TRUE(t.orders.empty());
}

TEST_F(TraderTest, LimitOrderRestsThenFillsWhenTheQuoteCrosses)
{
    TraderClient t(front.Port());
    t.Ready(kDemoUser);
    // The arguments are bid price and volume, then ask price and volume. A buy at 3136 is below
    // the ask of 3141, so it has to wait in the queue.
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 20, 3141, 20));
    auto o = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3136, 2);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 7));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::NoTradeQueueing));
    EXPECT_EQ(0, t.TradeCount(o.OrderRef));

    // The ask falls to 3135, which the limit of 3136 accepts, and 20 lots on offer cover the 2
    // wanted.
    ASSERT_TRUE(front.SetQuote("rb2510", 3133, 20, 3135, 20));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::AllTraded));
    // The trade notice may come after the final order status, so it needs a wait of its own.
    ASSERT_TRUE(t.WaitFor([&] { return t.trades.size() == 1; }));
    std::lock_guard<std::mutex> lk(t.m);
    EXPECT_DOUBLE_EQ(3135, t.trades[0].Price);  // at the book's price, not worse
    EXPECT_EQ(2, t.trades[0].Volume);
    EXPECT_EQ(CtpOffsetFlag::Open, t.trades[0].OffsetFlag);
    // SHFE: submitted, queueing, CTP's queueing state again, then traded.
    std::vector<char> statuses;
    for (const auto& n : t.orders)
        statuses.push_back(n.OrderStatus);
    // Checks the whole sequence, which also shows that no notice was lost or repeated. The client
    // sent one order, so the list needs no filter.
    EXPECT_EQ((std::vector<char>{'a', '3', '3', '0'}), statuses);
}

TEST_F(TraderTest, FakFillsWhatTheBookHoldsAndCancelsTheRest)
{
    TraderClient t(front.Port());
    t.Ready(kDemoUser);
    // Five ask levels of 3 lots from 3141 up.
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 3, 3141, 3));
    // The limit of 3142 reaches two levels, 3141 and 3142, with 3 lots each. So 6 of the 10 lots
    // trade in two fills and the other 4 are cancelled.
    auto fak = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3142, 10, CtpTimeCondition::ImmediateOrCancel,
                       CtpVolumeCondition::AnyVolume);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&fak, 8));
    ASSERT_TRUE(t.WaitOrderStatus(fak.OrderRef, CtpOrderStatus::Canceled));
    CThostFtdcOrderField last{};
    ASSERT_TRUE(t.LastOrder(fak.OrderRef, last));
    // The final notice has the status Canceled but still reports the part that was traded.
    EXPECT_EQ(6, last.VolumeTraded);
    EXPECT_TRUE(t.WaitTradeCount(fak.OrderRef, 2));

    // FOK: the whole volume or nothing.
    auto fok = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3145, 20, CtpTimeCondition::ImmediateOrCancel,
                       CtpVolumeCondition::CompleteVolume);
    // A limit of 3145 reaches all five levels, but they hold at most 5 * 3 = 15 lots. That is less
    // than 20, so the order is cancelled without a single fill.
    ASSERT_EQ(0, t.api->ReqOrderInsert(&fok, 9));
    ASSERT_TRUE(t.WaitOrderStatus(fok.OrderRef, CtpOrderStatus::Canceled));
    ASSERT_TRUE(t.LastOrder(fok.OrderRef, last));
    EXPECT_EQ(0, last.VolumeTraded);
    EXPECT_EQ(0, t.TradeCount(fok.OrderRef));

    // Any price (DCE takes it, SHFE does not) takes the book at once.
    ASSERT_TRUE(front.SetQuote("m2509", 2950, 10, 2951, 10));
    // The price is 0 because a market order does not use it; Order builds a limit order, so the
    // price type is changed on the next line. The sale of 2 lots fits into the 10 bid at 2950.
    auto market = t.Order("m2509", CtpDirection::Sell, CtpOffsetFlag::Open, 0, 2, CtpTimeCondition::ImmediateOrCancel);
    market.OrderPriceType = CtpOrderPriceType::AnyPrice;
    ASSERT_EQ(0, t.api->ReqOrderInsert(&market, 10));
    ASSERT_TRUE(t.WaitOrderStatus(market.OrderRef, CtpOrderStatus::AllTraded));
    // The order notice comes first, its trade right after.
    ASSERT_TRUE(t.WaitFor([&] {
        // Counted in place because the predicate already holds the lock; each comparison adds 0 or
        // 1.
        int n = 0;
        for (const auto& tr : t.trades)
            n += std::string(tr.OrderRef) == market.OrderRef;
        return n == 1;
    }));
}

TEST_F(TraderTest, CancelARestingOrder)
{
    TraderClient t(front.Port());
    t.Ready(kDemoUser);
    ASSERT_TRUE(front.SetQuote("m2509", 2950, 10, 2951, 10));
    // A sell at 2960 lies above the bid of 2950, so the order rests and can be cancelled.
    auto o = t.Order("m2509", CtpDirection::Sell, CtpOffsetFlag::Close, 2960, 4);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::NoTradeQueueing));
    // The close holds the position: more than the rest cannot be closed now.
    auto tooMuch = t.Order("m2509", CtpDirection::Sell, CtpOffsetFlag::Close, 2960, 7);
    // 10 lots are held and 4 are tied up by the resting order, so 6 can still be closed and an
    // order for 7 is refused with error 30.
    ASSERT_EQ(0, t.api->ReqOrderInsert(&tooMuch, 2));
    ASSERT_TRUE(t.WaitFor([&] { return !t.rspInsertErrors.empty(); }));
    EXPECT_EQ(30, t.rspInsertErrors.back().second);

    CThostFtdcInputOrderActionField a{};
    Set(a.BrokerID, kBroker);
    Set(a.InvestorID, kDemoUser);
    // An order is identified by front, session and reference together. The reference alone would
    // not do, since every session numbers its orders from its own start.
    Set(a.OrderRef, o.OrderRef);
    a.FrontID = t.login.FrontID;
    a.SessionID = t.login.SessionID;
    Set(a.InstrumentID, "m2509");
    a.ActionFlag = CtpActionFlag::Delete;
    ASSERT_EQ(0, t.api->ReqOrderAction(&a, 3));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::Canceled));
    // A second cancel of the same order is refused.
    ASSERT_EQ(0, t.api->ReqOrderAction(&a, 4));
    // The second request is sent without complaint; the refusal comes in its answer, as error 26.
    ASSERT_TRUE(t.WaitFor([&] { return !t.actionErrors.empty(); }));
    EXPECT_EQ(26, t.actionErrors.back());
    // The position is free again.
    auto all = t.Order("m2509", CtpDirection::Sell, CtpOffsetFlag::Close, 2960, 10);
    // All 10 lots can be closed at once again, which shows that the cancel gave back the 4 it had
    // held.
    ASSERT_EQ(0, t.api->ReqOrderInsert(&all, 5));
    ASSERT_TRUE(t.WaitOrderStatus(all.OrderRef, CtpOrderStatus::NoTradeQueueing));
}

TEST_F(TraderTest, PositionsAndFundsFollowTheFills)
{
    TraderClient t(front.Port());
    t.Ready(kOtherUser);  // rb2510 long 4 and m2509 short 6 from yesterday
    // The buy at 3151 meets the ask and both sells at 3150 meet the bid, so all three orders fill
    // at once, at prices known beforehand.
    ASSERT_TRUE(front.SetQuote("rb2510", 3150, 50, 3151, 50));
    auto open = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3151, 3);
    auto closeToday = t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::CloseToday, 3150, 1);
    auto closeYd = t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3150, 2);
    // Each order must be filled before the next is sent: closeToday needs a lot opened today, and
    // there is none until the first order has traded.
    for (auto* o : {&open, &closeToday, &closeYd}) {
        ASSERT_EQ(0, t.api->ReqOrderInsert(o, ++t.reqId));
        ASSERT_TRUE(t.WaitOrderStatus(o->OrderRef, CtpOrderStatus::AllTraded));
    }
    // 4 from yesterday plus 3 opened, less 1 closed of today's and 2 of yesterday's, leaves 4.
    EXPECT_EQ(4, front.PositionVolume(kBroker, kOtherUser, "rb2510", CtpPosiDirection::Long));

    CThostFtdcQryInvestorPositionField q{};
    Set(q.BrokerID, kBroker);
    Set(q.InvestorID, kOtherUser);
    Set(q.InstrumentID, "rb2510");
    ASSERT_EQ(0, t.api->ReqQryInvestorPosition(&q, 50));
    ASSERT_TRUE(t.WaitLast(t.positionAnswers, 50));
    {
        std::lock_guard<std::mutex> lk(t.m);
        ASSERT_EQ(2u, t.positions.size());  // SHFE: today's and yesterday's parts apart
        for (const auto& p : t.positions) {
            EXPECT_EQ(CtpPosiDirection::Long, p.PosiDirection);
            if (p.PositionDate == CtpPositionDate::Today) {
                // Today's part: 3 opened less 1 closed is 2. The record also carries the closes of
                // both parts, 1 + 2 = 3, and their profit of (-1 + 20) * 10 = 190.
                EXPECT_EQ(2, p.Position);
                EXPECT_EQ(2, p.TodayPosition);
                EXPECT_EQ(3, p.OpenVolume);
                EXPECT_EQ(3, p.CloseVolume);
                // 1 today closed at 3150 against 3151 and 2 yesterday at 3150 against 3140 (pre-settlement).
                EXPECT_DOUBLE_EQ((-1 + 2 * 10) * 10, p.CloseProfitByDate);
            } else {
                // Yesterday's part: 4 less the 2 closed. YdPosition keeps the 4 held at the start
                // of the day and does not go down with the closes.
                EXPECT_EQ(2, p.Position);
                EXPECT_EQ(4, p.YdPosition);
            }
        }
    }

    CThostFtdcQryTradingAccountField qa{};
    Set(qa.BrokerID, kBroker);
    Set(qa.InvestorID, kOtherUser);
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, 51));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 51));
    // The front's own view of the funds, to be compared with what the client received.
    qm::ctpfront::FundsView fv;
    ASSERT_TRUE(front.GetFunds(kBroker, kOtherUser, fv));
    std::lock_guard<std::mutex> lk(t.m);
    ASSERT_EQ(1u, t.accounts.size());
    const auto& a = t.accounts[0];
    // rb commission 0.0001 of the money on every fill: 3*3151 + 1*3150 + 2*3150, times 10.
    double commission = 0.0001 * 10 * (3 * 3151 + 3 * 3150);
    // 0.0001 * 10 * (9453 + 9450) = 18.903.
    EXPECT_NEAR(commission, a.Commission, 1e-6);
    EXPECT_NEAR(190, a.CloseProfit, 1e-6);
    // Long 2 from yesterday at pre-settlement 3140 and 2 of today at 3151; the quotes set here
    // carry no market volume, so the positions are valued at the pre-settlement price.
    EXPECT_NEAR(-2 * 11 * 10, a.PositionProfit, 1e-6);
    // The margin is 12582 for rb2510 and 15984 for m2509, 28566 together. Before any frozen
    // amounts, that leaves 199951.097 - 28566 = 171385.097.
    EXPECT_NEAR(a.Balance - a.CurrMargin - a.FrozenMargin - a.FrozenCommission, a.Available, 1e-6);

    // The account starts the day with 200000: adding 190, taking off 220 of position loss and
    // 18.903 of commission gives 199951.097.
    EXPECT_NEAR(200000 + a.CloseProfit + a.PositionProfit - a.Commission, a.Balance, 1e-6);
    EXPECT_NEAR(fv.available, a.Available, 1e-6);
    // Yesterday's lots margined at the pre-settlement price, today's at their open price.
    EXPECT_NEAR((2 * 3140 + 2 * 3151) * 10 * 0.1 + 6 * 2960 * 10 * 0.09, a.CurrMargin, 1e-6);
}

// The withdrawable amount never passes the available funds, after login and after a fill.
TEST_F(TraderTest, WithdrawQuotaNeverAboveAvailable)
{
    TraderClient t(front.Port());
    t.Ready(kOtherUser);  // rb2510 long 4 and m2509 short 6 from yesterday
    int id = 60;
    // The lambda returns nothing, as the ASSERT macros require; a failure leaves the lambda, not
    // the test.
    auto query = [&](const char* what) {
        SCOPED_TRACE(what);
        CThostFtdcQryTradingAccountField qa{};
        Set(qa.BrokerID, kBroker);
        Set(qa.InvestorID, kOtherUser);
        // A new id for every query, because WaitLast would otherwise be satisfied by the earlier
        // answer.
        ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, ++id));
        ASSERT_TRUE(t.WaitLast(t.accountAnswers, id));
        std::lock_guard<std::mutex> lk(t.m);
        ASSERT_FALSE(t.accounts.empty());
        // accounts collects the records of all queries so far, so the newest is at the back.
        const auto& a = t.accounts.back();
        EXPECT_LE(a.WithdrawQuota, a.Available);
        // With 500 available the quota may lie between 0 and 500. With -300 available both bounds
        // are -300, so the quota must equal it.
        EXPECT_GE(a.WithdrawQuota, std::min(a.Available, 0.0));
    };
    query("after login");
    ASSERT_TRUE(front.SetQuote("rb2510", 3150, 50, 3151, 50));
    auto open = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3151, 3);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&open, ++t.reqId));
    // Waiting for the fill makes the second query see the new margin and commission, not the state
    // before the trade.
    ASSERT_TRUE(t.WaitOrderStatus(open.OrderRef, CtpOrderStatus::AllTraded));
    query("after a fill");
}

TEST_F(TraderTest, QueriesAnswerInSeveralPartsOrWithNoRecord)
{
    TraderClient t(front.Port());
    t.Ready(kOtherUser);

    CThostFtdcQryInstrumentField qi{};
    // An empty filter asks for all instruments; the same record with an exchange set then asks for
    // a part of them.
    ASSERT_EQ(0, t.api->ReqQryInstrument(&qi, 11));
    Set(qi.ExchangeID, "CFFEX");
    ASSERT_EQ(0, t.api->ReqQryInstrument(&qi, 12));
    CThostFtdcQryOrderField qo{};
    Set(qo.BrokerID, kBroker);
    Set(qo.InvestorID, kOtherUser);
    // The account has sent no order in this test, so this query and the trade query below have
    // nothing to return.
    ASSERT_EQ(0, t.api->ReqQryOrder(&qo, 13));
    CThostFtdcQryTradingCodeField qc{};
    ASSERT_EQ(0, t.api->ReqQryTradingCode(&qc, 14));
    CThostFtdcQryInstrumentCommissionRateField qr{};
    Set(qr.InstrumentID, "cu2508");
    ASSERT_EQ(0, t.api->ReqQryInstrumentCommissionRate(&qr, 15));
    CThostFtdcQryInstrumentMarginRateField qm{};
    Set(qm.InstrumentID, "IF2507");
    qm.HedgeFlag = CtpHedgeFlag::Speculation;
    ASSERT_EQ(0, t.api->ReqQryInstrumentMarginRate(&qm, 16));
    CThostFtdcQryProductField qp{};
    Set(qp.ExchangeID, "CZCE");
    qp.ProductClass = CtpProductClass::Futures;  // the six futures products, not the options and spreads
    ASSERT_EQ(0, t.api->ReqQryProduct(&qp, 17));
    CThostFtdcQryDepthMarketDataField qd{};
    Set(qd.InstrumentID, "sc2508");
    ASSERT_EQ(0, t.api->ReqQryDepthMarketData(&qd, 18));
    CThostFtdcQryInvestorPositionDetailField qpd{};
    ASSERT_EQ(0, t.api->ReqQryInvestorPositionDetail(&qpd, 19));
    CThostFtdcQryBrokerTradingParamsField qb{};
    ASSERT_EQ(0, t.api->ReqQryBrokerTradingParams(&qb, 20));
    CThostFtdcQryTradeField qt{};
    ASSERT_EQ(0, t.api->ReqQryTrade(&qt, 21));

    // All queries were sent without waiting in between. The checks rely on answers coming in the
    // order of the requests, so the last answer of id 21 also stands for the kinds that are not
    // awaited here.
    ASSERT_TRUE(t.WaitLast(t.instrumentAnswers, 12));
    ASSERT_TRUE(t.WaitLast(t.qryTradeAnswers, 21));
    std::lock_guard<std::mutex> lk(t.m);
    // Two queries wrote into the same answer list, so their parts are separated by request id.
    auto answersOf = [](const std::vector<Answer>& list, int id) {
        std::vector<Answer> out;
        for (const auto& a : list)
            if (a.requestId == id)
                out.push_back(a);
        return out;
    };
    auto all = answersOf(t.instrumentAnswers, 11);
    EXPECT_GE(all.size(), 200u);
    // The last flag must be on the final part and on no other; with 200 parts that is index 199.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(i + 1 == all.size(), all[i].last) << i;
    EXPECT_EQ(18u, answersOf(t.instrumentAnswers, 12).size());
    size_t cffex = 0;
    for (const auto& ins : t.instruments)
        if (std::string(ins.ExchangeID) == "CFFEX")
            ++cffex;
    EXPECT_EQ(36u, cffex);  // 18 in each of the two answers' sets

    for (auto* list : {&t.qryOrderAnswers, &t.qryTradeAnswers}) {
        ASSERT_EQ(1u, list->size());
        EXPECT_FALSE((*list)[0].hasRecord);  // no record: null record, no error, last
        EXPECT_TRUE((*list)[0].last);
        EXPECT_FALSE((*list)[0].hasInfo);
    }
    EXPECT_EQ(5u, t.codes.size());
    ASSERT_EQ(1u, t.commissions.size());
    EXPECT_DOUBLE_EQ(0.00005, t.commissions[0].OpenRatioByMoney);
    ASSERT_EQ(1u, t.margins.size());
    EXPECT_DOUBLE_EQ(0.12, t.margins[0].LongMarginRatioByMoney);
    EXPECT_EQ(6u, t.products.size());
    ASSERT_EQ(1u, t.depth.size());
    EXPECT_STREQ("sc2508", t.depth[0].InstrumentID);
    EXPECT_STREQ("INE", t.depth[0].ExchangeID);  // the market-data front leaves it empty
    // The two positions from yesterday, rb2510 long and m2509 short.
    EXPECT_EQ(2u, t.details.size());
    ASSERT_EQ(1u, t.params.size());
    EXPECT_EQ('4', t.params[0].MarginPriceType);  // the margin price the front computes with
}

TEST_F(TraderTest, FlowControlAndErrorSwitches)
{
    TraderClient t(front.Port());
    t.Ready(kDemoUser);
    // The first number limits the unanswered queries, the second the queries per second; here one
    // query may be open at a time.
    front.SetFlowControl(1, 0);
    // The switch reaches the client with the next frame it reads; wait for one round trip.
    CThostFtdcQryTradingAccountField qa{};
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, 1));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 1));
    CThostFtdcQryInstrumentField qi{};
    {
        // Holding the recorder keeps the callback thread at the first of the many answers,
        // so the query stays unanswered however fast the front is.
        std::lock_guard<std::mutex> lk(t.m);
        ASSERT_EQ(0, t.api->ReqQryInstrument(&qi, 2));
        // Refused by the call's return value, so this request gets no answer and there is nothing
        // to wait for. The lock ends with the block, as WaitLast needs it.
        EXPECT_EQ(-2, t.api->ReqQryInstrument(&qi, 3));  // one unanswered query at a time
    }
    ASSERT_TRUE(t.WaitLast(t.instrumentAnswers, 2));
    // The last part of the answer has arrived, so the place is free and the next query is
    // accepted.
    EXPECT_EQ(0, t.api->ReqQryTradingAccount(&qa, 4));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 4));

    // Makes the front answer the named request with this error. A name it does not know is
    // reported by false.
    ASSERT_TRUE(front.SetErrorAnswer("ReqQryTradingAccount", 90));
    EXPECT_FALSE(front.SetErrorAnswer("ReqNothing", 90));
    // Sending still works; the error comes with the answer, which has an info and no record.
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, 5));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 5));
    {
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_EQ(90, t.accountAnswers.back().errorId);
        EXPECT_FALSE(t.accountAnswers.back().hasRecord);
    }
    // Error 0 takes the switch back, so later queries are answered normally.
    ASSERT_TRUE(front.SetErrorAnswer("ReqQryTradingAccount", 0));

    // New limits start a new one-second window; a confirmation makes the round trip.
    front.SetFlowControl(0, 2);
    // The confirmation does not use up the query limit: both queries after it must still be
    // accepted.
    ASSERT_TRUE(t.Confirm());
    EXPECT_EQ(0, t.api->ReqQryTradingAccount(&qa, 6));
    EXPECT_EQ(0, t.api->ReqQryTradingAccount(&qa, 7));
    // The third query must fall in the same second as the two before it, so they are sent without
    // waiting for their answers. The refusal is again the return value.
    EXPECT_EQ(-3, t.api->ReqQryTradingAccount(&qa, 8));  // two per second
}

TEST_F(TraderTest, DroppedConnectionReconnectsAndLogsInAgain)
{
    TraderClient t(front.Port());
    t.Ready(kDemoUser);
    front.DropConnections();
    // The client connects again by itself; the test does nothing but wait for one disconnect and a
    // second connect.
    ASSERT_TRUE(t.WaitFor([&] { return t.disconnected == 1 && t.connected == 2; }));
    EXPECT_EQ(0x1001, t.lastReason);
    // A new connection does not take over the login, so it is sent again, as a client of this API
    // has to do.
    EXPECT_EQ(0, t.Login(kDemoUser, kPassword));

    // With the front gone requests are refused at once.
    front.Stop();
    // The API must have noticed the loss before the request is made; without this wait it might
    // still accept the request. The fixture stops the front once more in TearDown, so stopping
    // twice has to work.
    ASSERT_TRUE(t.WaitFor([&] { return t.disconnected == 2; }));
    CThostFtdcQryTradingAccountField qa{};
    EXPECT_EQ(-1, t.api->ReqQryTradingAccount(&qa, 1));
}

TEST_F(TraderTest, RequestsBeforeAConnectionAreRefused)
{
    // Uses the API without a client object, so no callback object is registered. The same refusal,
    // -1, is expected before Init and after it.
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(TestFlowPath().c_str());
    CThostFtdcQryTradingAccountField qa{};
    EXPECT_EQ(-1, api->ReqQryTradingAccount(&qa, 1));
    api->Init();  // no front registered: nothing to reach
    EXPECT_EQ(-1, api->ReqQryTradingAccount(&qa, 2));
    // No TraderClient owns this API, so the test has to release it itself.
    api->Release();
}

} // namespace

namespace {

// A callback object that releases its API from inside a callback.
class ReleasingClient : public TraderClient {
public:
    using TraderClient::TraderClient;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* rsp, CThostFtdcRspInfoField* info, int id, bool last) override
    {
        CThostFtdcTraderApi* own = nullptr;
        // Taking the pointer under the lock leaves api null, so the Stop in the destructor does
        // not release it a second time. Release is called outside Record, as in Stop. own is not
        // tested for null because the test sends a single login.
        Record([&] { std::swap(own, api); });
        own->Release();
        // Raising logins wakes the test, which may then destroy the object, so nothing may follow
        // this call. rsp and info are still read here, so they have to stay valid after Release
        // until the callback returns.
        TraderClient::OnRspUserLogin(rsp, info, id, last);  // the last touch of this object
    }
};

TEST_F(TraderTest, ReleaseFromInsideACallbackEndsQuietly)
{
    ReleasingClient t(front.Port());
    t.Start();
    ASSERT_TRUE(t.WaitConnected());
    CThostFtdcReqUserLoginField f{};
    Set(f.BrokerID, kBroker);
    Set(f.UserID, kDemoUser);
    Set(f.Password, kPassword);
    // The last use of t.api: the callback sets it to null as soon as the answer arrives.
    ASSERT_EQ(0, t.api->ReqUserLogin(&f, 1));
    ASSERT_TRUE(t.WaitFor([&] { return t.logins == 1; }));
    // The front sees the connection go.
    TraderClient probe(front.Port());
    // A full login and confirmation of a second client gives the front several round trips in
    // which to notice the closed connection. The single connection counted afterwards is the
    // probe's own.
    probe.Ready(kDemoUser);
    EXPECT_EQ(1, front.ConnectionCount());
}

} // namespace
