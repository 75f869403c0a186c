// The front's day on a clock: sessions with their state notices, orders outside
// them, settlement and the next trading day, and the state kept across restarts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/Reopen.h"
#include "platform/ctp/front/Settlement.h"
#include "platform/ctp/front/Sessions.h"
#include "platform/win/Clock.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace ctptest;
using qm::ctpfront::DayStartMs;
using qm::ctpfront::ParseTimeOfDay;

namespace {

class DayClient : public TraderClient {
public:
    using TraderClient::TraderClient;
    ~DayClient() override { Stop(); }
    void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* r) override
    {
        Record([&] { statuses.push_back(*r); });
    }
    void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* r, CThostFtdcRspInfoField* i, int, bool) override
    {
        Record([&] {
            if (r && !(i && i->ErrorID))
                parked.push_back(*r);
        });
    }
    void OnRspExecOrderInsert(CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* i, int, bool) override
    {
        Record([&] { execErrors.push_back(i ? i->ErrorID : 0); });
    }
    void OnRtnExecOrder(CThostFtdcExecOrderField*) override
    {
        Record([&] { ++execNotices; });
    }
    // The states notified for a product since the last Clear, in order.
    std::string States(const std::string& product)
    {
        std::lock_guard<std::mutex> lk(m);
        return StatesNoLock(product);
    }
    std::string StatesNoLock(const std::string& product) const
    {
        std::string out;
        for (const auto& s : statuses)
            if (product == s.InstrumentID)
                out += s.InstrumentStatus;
        return out;
    }
    // Waits until the states notified for a product are these; the last ones seen when not.
    std::string Sees(const std::string& product, const std::string& states)
    {
        WaitFor([&] { return StatesNoLock(product) == states; }, 3000);
        return States(product);
    }
    void ClearStates()
    {
        std::lock_guard<std::mutex> lk(m);
        statuses.clear();
    }
    bool WaitState(const std::string& product, char state)
    {
        return WaitFor([&] {
            for (const auto& s : statuses)
                if (product == s.InstrumentID && s.InstrumentStatus == state)
                    return true;
            return false;
        });
    }
    // The statement of a day (empty: the latest) as one text; "" when there is none.
    std::string Statement(const std::string& day)
    {
        CThostFtdcQrySettlementInfoField q{};
        Set(q.BrokerID, kBroker);
        Set(q.InvestorID, user);
        Set(q.TradingDay, day);
        size_t from;
        int id = ++reqId;
        {
            std::lock_guard<std::mutex> lk(m);
            from = settlement.size();
        }
        if (api->ReqQrySettlementInfo(&q, id) != 0 || !WaitLast(settlementAnswers, id))
            return "(no answer)";
        std::lock_guard<std::mutex> lk(m);
        std::string text;
        for (size_t i = from; i < settlement.size(); ++i)
            text += std::string(settlement[i].Content, strnlen(settlement[i].Content, sizeof settlement[i].Content));
        statementDay = from < settlement.size() ? settlement[from].TradingDay : "";
        return text;
    }
    // Logs in again after the front dropped the connection for a new day.
    void LoginAgain()
    {
        ASSERT_TRUE(WaitFor([&] { return disconnected > 0; }));
        ASSERT_TRUE(WaitConnected(2));
        ASSERT_EQ(0, Login(user, kPassword));
    }
    std::vector<CThostFtdcInstrumentStatusField> statuses;
    std::vector<CThostFtdcParkedOrderField> parked;
    std::vector<int> execErrors;
    int execNotices = 0;
    std::string statementDay;
};

std::string Money(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A front whose day runs on a manual clock that starts on the shipped trading day.
class DayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QM_CTP_RECONNECT_MS", "50", 1);
        At("20250612", "08:58:00", false);
        std::string err;
        ASSERT_TRUE(front.Start(0, "ctpdata", &err)) << err;
        front.SetQuoteRate(0);
        front.RelaxFlowControl(true);
    }
    void TearDown() override { front.Stop(); }
    // Sets the clock to a local day and time and lets the front catch up.
    void At(const char* day, const char* time, bool poke = true)
    {
        clock.SetWallMs(DayStartMs(day) + ParseTimeOfDay(time) * 1000LL);
        if (poke)
            front.Poke();
    }
    qm::ManualClock clock;
    qm::ScopedClock scoped{clock};
    qm::ctpfront::Front front;
};

TEST_F(DayTest, ADayOnTheClock)
{
    front.SetDayMode(qm::ctpfront::DayMode::Sessions);
    DayClient t(front.Port());
    t.publicResume = CtpResumeRestart;  // every product's state at login
    t.Ready(kDemoUser);
    // At 08:58 the night products rest after their night session, jd (no night) is in its
    // call auction, the index futures have not begun.
    ASSERT_TRUE(t.WaitFor([&] { return t.statuses.size() >= 30; }));
    EXPECT_EQ("1", t.Sees("rb", "1"));
    EXPECT_EQ("3", t.Sees("jd", "3"));
    EXPECT_EQ("0", t.Sees("IF", "0"));

    // An order now passes CTP and the exchange refuses it.
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 10, 3141, 10));
    auto o = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3141, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::Canceled));
    {
        std::lock_guard<std::mutex> lk(t.m);
        std::vector<CThostFtdcOrderField> seq;
        for (const auto& r : t.orders)
            if (std::string(r.OrderRef) == o.OrderRef)
                seq.push_back(r);
        ASSERT_EQ(2u, seq.size());
        EXPECT_EQ(CtpOrderStatus::Unknown, seq[0].OrderStatus);
        EXPECT_EQ('0', seq[0].OrderSubmitStatus);
        EXPECT_EQ('4', seq[1].OrderSubmitStatus);
        EXPECT_EQ(std::string(qm::ctpfront::Gbk("已撤单报单被拒绝SHFE:当前状态禁止此项操作")), seq[1].StatusMsg);
        EXPECT_STREQ("", seq[1].OrderSysID);
        EXPECT_STREQ("", seq[1].CancelTime);
        EXPECT_TRUE(t.rspInsertErrors.empty());
    }
    // jd's call auction collects good-for-day orders until the open and refuses the others.
    ASSERT_TRUE(front.SetQuote("jd2509", 3526, 10, 3527, 10));
    auto collected = t.Order("jd2509", CtpDirection::Buy, CtpOffsetFlag::Open, 3527, 1);
    auto fak = t.Order("jd2509", CtpDirection::Buy, CtpOffsetFlag::Open, 3527, 1, CtpTimeCondition::ImmediateOrCancel);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&collected, 4));
    ASSERT_EQ(0, t.api->ReqOrderInsert(&fak, 5));
    ASSERT_TRUE(t.WaitOrderStatus(fak.OrderRef, CtpOrderStatus::Canceled));
    CThostFtdcOrderField last{};
    ASSERT_TRUE(t.LastOrder(fak.OrderRef, last));
    EXPECT_EQ(std::string(qm::ctpfront::Gbk("已撤单报单被拒绝DCE:该合约当前是连续交易暂停")), last.StatusMsg);
    ASSERT_TRUE(t.LastOrder(collected.OrderRef, last));
    EXPECT_EQ(CtpOrderStatus::NoTradeQueueing, last.OrderStatus);
    EXPECT_EQ(0, t.TradeCount(collected.OrderRef));

    // A parked order waits for the open.
    CThostFtdcParkedOrderField p{};
    auto in = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3141, 1);
    std::memcpy(&p, &in, offsetof(CThostFtdcParkedOrderField, ExchangeID));
    ASSERT_EQ(0, t.api->ReqParkedOrderInsert(&p, 2));
    ASSERT_TRUE(t.WaitFor([&] { return t.parked.size() == 1; }));

    t.ClearStates();
    At("20250612", "08:59:30");
    At("20250612", "09:00:00");
    ASSERT_TRUE(t.WaitState("rb", CtpInstrumentStatus::Continuous));
    ASSERT_TRUE(t.WaitOrderStatus(p.OrderRef, CtpOrderStatus::AllTraded));
    ASSERT_TRUE(t.WaitOrderStatus(collected.OrderRef, CtpOrderStatus::AllTraded));
    ASSERT_TRUE(t.WaitState("jd", CtpInstrumentStatus::Continuous));
    EXPECT_EQ("2", t.Sees("rb", "2"));
    EXPECT_EQ("52", t.Sees("jd", "52"));
    {
        std::lock_guard<std::mutex> lk(t.m);
        for (const auto& st : t.statuses) {  // each notice carries the time its state began
            if (std::string(st.InstrumentID) == "jd") {
                EXPECT_STREQ(st.InstrumentStatus == '5' ? "08:59:00" : "09:00:00", st.EnterTime);
            }
        }
    }
    // One jump of the clock still sends every state in order.
    At("20250612", "10:20:00");
    At("20250612", "09:31:00");  // the clock set back changes nothing
    At("20250612", "09:40:00");
    ASSERT_TRUE(t.WaitState("IF", CtpInstrumentStatus::Continuous));
    EXPECT_EQ("352", t.Sees("IF", "352"));
    EXPECT_EQ("21", t.Sees("rb", "21"));
    At("20250612", "15:10:00");
    ASSERT_TRUE(t.WaitState("rb", CtpInstrumentStatus::Closed));
    EXPECT_EQ("212126", t.Sees("rb", "212126"));
    EXPECT_EQ("5212126", t.Sees("jd", "5212126"));
    EXPECT_EQ("352126", t.Sees("IF", "352126"));
    EXPECT_EQ("35212", t.Sees("T", "35212"));  // the bond futures close at 15:15

    // At the settlement time the client is disconnected and learns the new day at login.
    At("20250612", "15:30:00");
    t.LoginAgain();
    EXPECT_STREQ("20250613", t.login.TradingDay);
    auto refused = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3141, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&refused, 3));
    ASSERT_TRUE(t.WaitFor([&] { return !t.rspInsertErrors.empty(); }));
    EXPECT_EQ(42, t.rspInsertErrors.back().second);  // the new statement is not confirmed
    std::string text = t.Statement("");
    EXPECT_EQ("20250612", t.statementDay);
    EXPECT_NE(std::string::npos, text.find("rb2510     Buy       1     3141.000"));  // today's lot is yesterday's now
    ASSERT_TRUE(t.Confirm());

    // The night session of the new day opens after the day's close, only where there is one.
    t.ClearStates();
    At("20250612", "20:56:00");
    At("20250612", "21:00:00");
    ASSERT_TRUE(t.WaitState("rb", CtpInstrumentStatus::Continuous));
    EXPECT_EQ("352", t.Sees("rb", "352"));
    ASSERT_TRUE(t.Confirm());  // a round trip: every notice sent before has arrived
    EXPECT_EQ("", t.Sees("jd", ""));
    EXPECT_EQ("", t.Sees("IF", ""));
}

TEST_F(DayTest, CancelsOutsideTradingAreRefusedByTheExchange)
{
    front.SetDayMode(qm::ctpfront::DayMode::Sessions);
    At("20250612", "10:00:00");
    DayClient t(front.Port());
    t.Ready(kDemoUser);
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 10, 3141, 10));
    auto o = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3120, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::NoTradeQueueing));
    At("20250612", "10:20:00");  // the morning break
    ASSERT_TRUE(t.WaitState("rb", CtpInstrumentStatus::NoTrading));
    CThostFtdcInputOrderActionField a{};
    Set(a.BrokerID, kBroker);
    Set(a.InvestorID, kDemoUser);
    Set(a.InstrumentID, "rb2510");
    Set(a.OrderRef, o.OrderRef);
    a.FrontID = t.login.FrontID;
    a.SessionID = t.login.SessionID;
    a.ActionFlag = CtpActionFlag::Delete;
    ASSERT_EQ(0, t.api->ReqOrderAction(&a, 2));
    ASSERT_TRUE(t.WaitFor([&] {
        return !t.orders.empty() && t.orders.back().OrderSubmitStatus == '5';
    }));
    CThostFtdcOrderField last{};
    ASSERT_TRUE(t.LastOrder(o.OrderRef, last));
    EXPECT_EQ(CtpOrderStatus::NoTradeQueueing, last.OrderStatus);
    // After the break the cancel goes through.
    At("20250612", "10:30:00");
    ASSERT_EQ(0, t.api->ReqOrderAction(&a, 3));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::Canceled));
}

// Always open, a parked order waits for an open that never comes until every exchange passes
// through a break (ctpfront's SIGUSR2).
TEST_F(DayTest, AReopenOfTheExchangesSendsTheParkedOrders)
{
    front.SetDayMode(qm::ctpfront::DayMode::AlwaysOpen);
    DayClient t(front.Port());
    t.publicResume = CtpResumeRestart;
    t.Ready(kDemoUser);
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 10, 3141, 10));
    CThostFtdcParkedOrderField p{};
    auto in = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3141, 1);
    std::memcpy(&p, &in, offsetof(CThostFtdcParkedOrderField, ExchangeID));
    ASSERT_EQ(0, t.api->ReqParkedOrderInsert(&p, 1));
    ASSERT_TRUE(t.WaitFor([&] { return t.parked.size() == 1; }));
    front.Poke();
    CThostFtdcOrderField last{};
    EXPECT_FALSE(t.LastOrder(p.OrderRef, last));

    t.ClearStates();
    ASSERT_TRUE(qm::ctpfront::ReopenExchanges(front));
    ASSERT_TRUE(t.WaitOrderStatus(p.OrderRef, CtpOrderStatus::AllTraded));
    ASSERT_TRUE(t.WaitState("rb", CtpInstrumentStatus::Continuous));
    EXPECT_EQ("12", t.Sees("rb", "12"));
    EXPECT_EQ("12", t.Sees("IF", "12"));
}

TEST_F(DayTest, GoodForTheSectionOrdersEndWithTheirSection)
{
    front.SetDayMode(qm::ctpfront::DayMode::Sessions);
    At("20250612", "10:00:00");
    DayClient t(front.Port());
    t.Ready(kDemoUser);
    ASSERT_TRUE(front.SetQuote("jd2509", 3526, 10, 3527, 10));
    auto section = t.Order("jd2509", CtpDirection::Buy, CtpOffsetFlag::Open, 3500, 1, CtpTimeCondition::GoodForSection);
    auto day = t.Order("jd2509", CtpDirection::Buy, CtpOffsetFlag::Open, 3500, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&section, 1));
    ASSERT_EQ(0, t.api->ReqOrderInsert(&day, 2));
    ASSERT_TRUE(t.WaitOrderStatus(section.OrderRef, CtpOrderStatus::NoTradeQueueing));
    ASSERT_TRUE(t.WaitOrderStatus(day.OrderRef, CtpOrderStatus::NoTradeQueueing));
    qm::ctpfront::FundsView f;
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, f));
    double frozenBoth = f.frozenMargin;
    At("20250612", "10:20:00");  // the morning break
    ASSERT_TRUE(t.WaitOrderStatus(section.OrderRef, CtpOrderStatus::Canceled));
    CThostFtdcOrderField last{};
    ASSERT_TRUE(t.LastOrder(day.OrderRef, last));
    EXPECT_EQ(CtpOrderStatus::NoTradeQueueing, last.OrderStatus);
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, f));
    EXPECT_NEAR(frozenBoth / 2, f.frozenMargin, 0.005);
}

TEST_F(DayTest, SettlementArithmeticToTheCent)
{
    DayClient t(front.Port());
    t.Ready(kOtherUser);  // yesterday: rb2510 long 4 at 3100, m2509 short 6; balance 200000
    ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
    auto buy = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3152, 2);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&buy, 1));
    ASSERT_TRUE(t.WaitTradeCount(buy.OrderRef, 1));
    auto sell = t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3150, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&sell, 2));
    ASSERT_TRUE(t.WaitTradeCount(sell.OrderRef, 1));

    front.Settle();
    t.LoginAgain();
    EXPECT_STREQ("20250613", t.login.TradingDay);
    std::string text = t.Statement("20250612");
    ASSERT_EQ("20250612", t.statementDay);
    // rb2510 settles at the day's average trade price 3151.33 -> 3151 (tick 1); m2509 did not
    // trade and keeps its pre-settlement price.
    double commission = 3152 * 10 * 2 * 0.0001 + 3150 * 10 * 1 * 0.0001;  // 9.454
    double closeProfit = (3150 - 3140) * 10.0;                          // against the pre-settlement price
    double mtm = (3151 - 3140) * 3 * 10.0 + (3151 - 3152) * 2 * 10.0;    // 330 - 20
    double equity = 200000 + closeProfit + mtm - commission;
    EXPECT_NE(std::string::npos, text.find("Realized P/L: " + Money(closeProfit))) << text;
    EXPECT_NE(std::string::npos, text.find("MTM P/L: " + Money(mtm)));
    EXPECT_NE(std::string::npos, text.find("Commission: " + Money(commission)));
    EXPECT_NE(std::string::npos, text.find("Balance c/f: " + Money(equity)));
    EXPECT_NE(std::string::npos, text.find("rb2510     Buy       3     3100.000     3151.000        9453.00"));
    EXPECT_NE(std::string::npos, text.find("rb2510     Buy       2     3152.000     3151.000        6302.00"));

    // The next day starts from the statement: same balance, margin at the settlement prices.
    qm::ctpfront::FundsView f;
    ASSERT_TRUE(front.GetFunds(kBroker, kOtherUser, f));
    EXPECT_NEAR(equity, f.balance, 0.005);
    EXPECT_EQ(0, f.commission);
    EXPECT_EQ(0, f.closeProfit);
    EXPECT_NE(std::string::npos, text.find("Margin Occupied: " + Money(f.currMargin)));
    EXPECT_NE(std::string::npos, text.find("Fund Avail.: " + Money(f.balance - f.currMargin)));
    EXPECT_EQ(5, front.PositionVolume(kBroker, kOtherUser, "rb2510", '2'));

    // A close of today's lots is now a close of yesterday's (SHFE takes them with a plain close).
    ASSERT_TRUE(t.Confirm());
    auto close = t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3190, 5);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&close, 4));
    ASSERT_TRUE(t.WaitOrderStatus(close.OrderRef, CtpOrderStatus::NoTradeQueueing));

    // Earlier days come from the kept statements; a day not kept has no record.
    EXPECT_NE(std::string::npos, t.Statement("20250605").find("20250605"));
    EXPECT_EQ("20250605", t.statementDay);
    EXPECT_EQ("", t.Statement("20250101"));
    EXPECT_NE(std::string::npos, t.Statement("").find("Trading Day: 20250612"));
}

std::string TempDir()
{
    char tmpl[] = "/tmp/qm_frontday_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Starts a front that keeps its day in dir, with still quotes and relaxed flow control.
void StartKeeping(qm::ctpfront::Front& front, const std::string& dir)
{
    front.SetStateDir(dir);
    std::string err;
    ASSERT_TRUE(front.Start(0, "ctpdata", &err)) << err;
    front.SetQuoteRate(0);
    front.RelaxFlowControl(true);
}

// Connects the demo user and logs in, without confirming.
void LogIn(DayClient& t)
{
    t.user = kDemoUser;
    t.Start();
    ASSERT_TRUE(t.WaitConnected());
    ASSERT_EQ(0, t.Login(kDemoUser, kPassword));
}

struct Snapshot {
    qm::ctpfront::FundsView funds;
    int rbLong = 0, rbShort = 0;
    std::vector<std::string> orders;  // ref, sys id, status, traded
};

Snapshot Take(qm::ctpfront::Front& front, DayClient& t)
{
    Snapshot s;
    EXPECT_TRUE(front.GetFunds(kBroker, kDemoUser, s.funds));
    s.rbLong = front.PositionVolume(kBroker, kDemoUser, "rb2510", '2');
    s.rbShort = front.PositionVolume(kBroker, kDemoUser, "rb2510", '3');
    CThostFtdcQryOrderField q{};
    int id = ++t.reqId;
    EXPECT_EQ(0, t.api->ReqQryOrder(&q, id));
    EXPECT_TRUE(t.WaitLast(t.qryOrderAnswers, id));
    std::lock_guard<std::mutex> lk(t.m);
    for (const auto& o : t.qryOrders)
        s.orders.push_back(std::string(o.OrderRef) + "|" + o.OrderSysID + "|" + o.OrderStatus + "|" +
                           std::to_string(o.VolumeTraded));
    t.qryOrders.clear();
    return s;
}

// The state text with field k of the first record tagged tag set to value.
std::string WithField(const std::string& state, const std::string& tag, size_t k, const std::string& value)
{
    size_t start = state.find("\n" + tag + "\t");
    if (start == std::string::npos) return state;
    ++start;
    const size_t end = state.find('\n', start);
    std::vector<std::string> fields;
    for (size_t p = start;;) {
        const size_t tab = state.find('\t', p);
        if (tab == std::string::npos || tab > end) {
            fields.push_back(state.substr(p, end - p));
            break;
        }
        fields.push_back(state.substr(p, tab - p));
        p = tab + 1;
    }
    if (k >= fields.size()) return state;
    fields[k] = value;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
    return state.substr(0, start) + line + state.substr(end);
}

TEST(DayStateTest, StateSurvivesARestart)
{
    setenv("QM_CTP_RECONNECT_MS", "50", 1);
    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    Snapshot before;
    std::string parkedRef;
    {
        qm::ctpfront::Front front;
        ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
        DayClient t(front.Port());
        t.Ready(kDemoUser);
        ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
        auto filled = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3152, 3);
        auto resting = t.Order("rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3190, 2);
        ASSERT_EQ(0, t.api->ReqOrderInsert(&filled, 1));
        ASSERT_EQ(0, t.api->ReqOrderInsert(&resting, 2));
        ASSERT_TRUE(t.WaitOrderStatus(resting.OrderRef, CtpOrderStatus::NoTradeQueueing));
        ASSERT_TRUE(t.WaitTradeCount(filled.OrderRef, 1));
        before = Take(front, t);
        // A parked order waits for the next open, across the restart too.
        ASSERT_TRUE(front.SetInstrumentStatus("rb", CtpInstrumentStatus::Closed));
        CThostFtdcParkedOrderField p{};
        auto in = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3160, 1);
        std::memcpy(&p, &in, offsetof(CThostFtdcParkedOrderField, ExchangeID));
        parkedRef = p.OrderRef;
        ASSERT_EQ(0, t.api->ReqParkedOrderInsert(&p, 3));
        ASSERT_TRUE(t.WaitFor([&] { return t.parked.size() == 1; }));
        t.Stop();
        front.Stop();
    }
    struct stat st{};
    ASSERT_EQ(0, stat((dir + "/front.state").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::string saved = ReadAll(dir + "/front.state");

    qm::ctpfront::Front front;
    ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
    std::string err;
    DayClient t(front.Port());
    ASSERT_NO_FATAL_FAILURE(LogIn(t));  // still confirmed: the same day
    Snapshot after = Take(front, t);
    EXPECT_EQ(before.orders, after.orders);
    ASSERT_EQ(2u, after.orders.size());
    EXPECT_EQ(before.rbLong, after.rbLong);
    EXPECT_EQ(8, after.rbLong);
    EXPECT_EQ(before.rbShort, after.rbShort);
    const auto &a = before.funds, &b = after.funds;
    for (auto [x, y] : {std::pair{a.balance, b.balance}, {a.available, b.available}, {a.currMargin, b.currMargin},
                        {a.frozenMargin, b.frozenMargin}, {a.commission, b.commission}, {a.closeProfit, b.closeProfit},
                        {a.positionProfit, b.positionProfit}})
        EXPECT_DOUBLE_EQ(x, y);
    // The resting order still rests: a price crossing it fills it.
    ASSERT_TRUE(front.SetQuote("rb2510", 3190, 10, 3191, 10));
    EXPECT_EQ(6, front.PositionVolume(kBroker, kDemoUser, "rb2510", '2'));
    ASSERT_TRUE(front.SetInstrumentStatus("rb", CtpInstrumentStatus::Continuous));
    ASSERT_TRUE(t.WaitOrderStatus(parkedRef, CtpOrderStatus::NoTradeQueueing));
    t.Stop();

    // A settled day restarts as the new day with its instruments and the kept statement.
    ASSERT_TRUE(front.Settle());
    qm::ctpfront::FundsView settled;
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, settled));
    front.Stop();
    {
        qm::ctpfront::Front next;
        next.SetStateDir(dir);
        ASSERT_TRUE(next.Start(0, "ctpdata", &err)) << err;
        EXPECT_EQ("20250613", next.TradingDay());
        qm::ctpfront::FundsView again;
        ASSERT_TRUE(next.GetFunds(kBroker, kDemoUser, again));
        EXPECT_DOUBLE_EQ(settled.balance, again.balance);
        EXPECT_DOUBLE_EQ(settled.currMargin, again.currMargin);
        EXPECT_EQ(6, next.PositionVolume(kBroker, kDemoUser, "rb2510", '2'));
        next.SetQuoteRate(0);
        next.RelaxFlowControl(true);
        DayClient u(next.Port());
        u.user = kDemoUser;
        u.Start();
        ASSERT_TRUE(u.WaitConnected());
        ASSERT_EQ(0, u.Login(kDemoUser, kPassword));
        EXPECT_STREQ("20250613", u.login.TradingDay);
        EXPECT_NE(std::string::npos, u.Statement("20250612").find("Trading Day: 20250612"));
        u.Stop();
        next.Stop();
    }

    // A state of another version, cut short or damaged is refused; the file stays as it was.
    std::string body = saved.substr(saved.find('\n') + 1);
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"other version", "QMCTPSTATE\t2\n" + body, "another version"},
        {"cut short", saved.substr(0, saved.size() / 2), "not whole"},
        {"no count line", saved.substr(0, saved.rfind("END")), "not whole"},
        {"damaged field", [&] {
             std::string s = saved;
             s.replace(s.find("\nA\t0\t") + 5, 1, "X");
             return s;
         }(), "line"},
        {"not a state", "hello\n", "not a state"},
        // New sessions take ids above the restored orders' sessions; there is no id above these.
        {"order session at the largest id", WithField(saved, "O", 18, "2147483647"), "cannot be continued"},
        {"parked session at the largest id", WithField(saved, "KO", 3, "2147483647"), "cannot be continued"},
        {"order session beyond an int", WithField(saved, "O", 18, "2147483648"), "bad field"},
    };
    for (const auto& c : cases) {
        WriteAll(dir + "/front.state", c.text);
        qm::ctpfront::Front bad;
        bad.SetStateDir(dir);
        std::string why;
        EXPECT_FALSE(bad.Start(0, "ctpdata", &why)) << c.what;
        EXPECT_NE(std::string::npos, why.find(c.reason)) << c.what << ": " << why;
        EXPECT_EQ(c.text, ReadAll(dir + "/front.state")) << c.what;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(DayStateTest, AnExerciseOrderSurvivesARestart)
{
    setenv("QM_CTP_RECONNECT_MS", "50", 1);
    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const char* call = "m2509-C-2900";
    {
        qm::ctpfront::Front front;
        ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
        DayClient t(front.Port());
        t.Ready(kDemoUser);
        ASSERT_TRUE(front.SetQuote(call, 95, 10, 96, 10));
        auto buy = t.Order(call, CtpDirection::Buy, CtpOffsetFlag::Open, 96, 2);
        ASSERT_EQ(0, t.api->ReqOrderInsert(&buy, 1));
        ASSERT_TRUE(t.WaitOrderStatus(buy.OrderRef, CtpOrderStatus::AllTraded));
        auto x = ExerciseField(call, 2);
        ASSERT_EQ(0, t.api->ReqExecOrderInsert(&x, 2));
        ASSERT_TRUE(t.WaitFor([&] { return t.execNotices == 1; }));
        EXPECT_TRUE(t.execErrors.empty());
        t.Stop();
        front.Stop();
    }
    // After the restart the order still holds its lots and runs at the settlement.
    qm::ctpfront::Front front;
    ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
    int futures = front.PositionVolume(kBroker, kDemoUser, "m2509", CtpPosiDirection::Long);
    ASSERT_EQ(2, front.PositionVolume(kBroker, kDemoUser, call, CtpPosiDirection::Long));
    ASSERT_TRUE(front.Settle());
    EXPECT_EQ(futures + 2, front.PositionVolume(kBroker, kDemoUser, "m2509", CtpPosiDirection::Long));
    EXPECT_EQ(0, front.PositionVolume(kBroker, kDemoUser, call, CtpPosiDirection::Long));
    front.Stop();
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(DayStateTest, ARestoredDayGivesNewSessionIds)
{
    setenv("QM_CTP_RECONNECT_MS", "50", 1);
    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    int oldSession = 0;
    {
        qm::ctpfront::Front front;
        ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
        DayClient t(front.Port());
        t.Ready(kDemoUser);
        oldSession = t.login.SessionID;
        ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
        auto resting = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3100, 1);
        ASSERT_EQ(0, t.api->ReqOrderInsert(&resting, 1));
        ASSERT_TRUE(t.WaitOrderStatus(resting.OrderRef, CtpOrderStatus::NoTradeQueueing));
        t.Stop();
        front.Stop();
    }
    // (FrontID, SessionID, OrderRef) names one order of the day: a session after the restart
    // must not take the id of the saved order's session.
    qm::ctpfront::Front front;
    ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
    DayClient u(front.Port());
    ASSERT_NO_FATAL_FAILURE(LogIn(u));
    EXPECT_NE(oldSession, u.login.SessionID);
    u.Stop();
    front.Stop();
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The numbers a client saw: trade ids, exchange order ids and the session.
struct SeenNumbers {
    std::set<std::string> tradeIds, sysIds;
    int session = 0;
};

// Sends quick fills and one resting order, waits for their notices and gives the numbers seen.
void TradeQuickly(DayClient& t, int fills, SeenNumbers& seen)
{
    std::vector<std::string> refs;
    for (int i = 0; i < fills; ++i) {
        auto f = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3152, 1);
        refs.push_back(f.OrderRef);
        ASSERT_EQ(0, t.api->ReqOrderInsert(&f, ++t.reqId));
    }
    auto resting = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3100, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&resting, ++t.reqId));
    for (const auto& ref : refs)
        ASSERT_TRUE(t.WaitTradeCount(ref, 1)) << ref;
    ASSERT_TRUE(t.WaitOrderStatus(resting.OrderRef, CtpOrderStatus::NoTradeQueueing));
    std::lock_guard<std::mutex> lk(t.m);
    for (const auto& tr : t.trades)
        seen.tradeIds.insert(tr.TradeID);
    for (const auto& o : t.orders)
        if (o.OrderSysID[0])
            seen.sysIds.insert(o.OrderSysID);
    seen.session = t.login.SessionID;
}

TEST(DayStateTest, NumbersSentBeforeAKillAreNotGivenAgain)
{
    setenv("QM_CTP_RECONNECT_MS", "50", 1);
    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    // Fills in quick succession: the last ones fall between two saves of the state.
    SeenNumbers before;
    std::string atKill;
    {
        qm::ctpfront::Front front;
        ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
        DayClient t(front.Port());
        t.Ready(kDemoUser);
        ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
        ASSERT_NO_FATAL_FAILURE(TradeQuickly(t, 3, before));
        // A kill now leaves the state file as it is (it is only ever replaced whole).
        atKill = ReadAll(dir + "/front.state");
        t.Stop();
        front.Stop();
    }
    ASSERT_EQ(3u, before.tradeIds.size());
    ASSERT_EQ(4u, before.sysIds.size());

    // The same restart from the killed front's file, and from that file as an older front
    // wrote it (without the records of the numbers given ahead of the save and of the
    // private flows' lengths).
    std::string older;
    {
        std::istringstream in(atKill);
        std::string line;
        int records = 0;
        while (std::getline(in, line))
            if (line.rfind("NR\t", 0) != 0 && line.rfind("PF\t", 0) != 0 && line.rfind("END\t", 0) != 0) {
                older += line + "\n";
                records += line.rfind("QMCTPSTATE\t", 0) == 0 ? 0 : 1;
            }
        older += "END\t" + std::to_string(records) + "\n";
    }
    struct Case {
        const char* what;
        std::string text;
        bool fresh;  // numbers never given before the kill
    } cases[] = {
        {"state at the kill", atKill, true},
        {"older state file", older, false},
    };
    for (const auto& c : cases) {
        WriteAll(dir + "/front.state", c.text);
        qm::ctpfront::Front front;
        ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
        DayClient u(front.Port());
        u.Ready(kDemoUser);
        ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
        SeenNumbers after;
        ASSERT_NO_FATAL_FAILURE(TradeQuickly(u, 3, after));
        u.Stop();
        front.Stop();
        if (!c.fresh)
            continue;  // an older file could not know; that it loads and trades is the check
        for (const auto& id : after.tradeIds)
            EXPECT_EQ(0u, before.tradeIds.count(id)) << c.what << ": trade id '" << id << "' given twice";
        for (const auto& id : after.sysIds)
            EXPECT_EQ(0u, before.sysIds.count(id)) << c.what << ": order sys id '" << id << "' given twice";
        // (FrontID, SessionID, OrderRef) names one order of the day.
        EXPECT_NE(before.session, after.session) << c.what;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The private notices a client was given, in order: orders (session, ref, status, sys id)
// and trades (trade id).
std::pair<std::vector<std::string>, std::vector<std::string>> PrivateNotices(DayClient& t)
{
    std::lock_guard<std::mutex> lk(t.m);
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    for (const auto& o : t.orders)
        out.first.push_back(std::to_string(o.SessionID) + "|" + o.OrderRef + "|" + o.OrderStatus + "|" +
                            o.OrderSysID);
    for (const auto& tr : t.trades)
        out.second.push_back(tr.TradeID);
    return out;
}

// The private notices counted in a client's flow folder (-1: none).
int SeenInFlow(const std::string& flowDir)
{
    std::istringstream in(ReadAll(flowDir + "Private.con"));
    std::string key;
    int seen = -1;
    return in >> key >> seen && key == "Seen" ? seen : -1;
}

// A resting order of a client, waited for at the client and at a watcher of the same account.
void RestingOrder(DayClient& t, DayClient& watcher, int ref)
{
    t.orderRef = ref - 1;
    auto o = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3090, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, ++t.reqId));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::NoTradeQueueing));
    ASSERT_TRUE(watcher.WaitOrderStatus(o.OrderRef, CtpOrderStatus::NoTradeQueueing));
}

TEST(DayStateTest, AResumeAfterARestartGetsEveryNewPrivateNoticeOnce)
{
    setenv("QM_CTP_RECONNECT_MS", "50", 1);
    struct Case {
        const char* what;
        bool killed;  // the front restarts from its state as it was while it ran
        int seen;     // the count the client resumes from (-1: every notice it was given)
    } cases[] = {
        {"front stopped, resume from every notice seen", false, -1},
        {"front killed, resume from every notice seen", true, -1},
        {"front stopped, resume from a notice no longer held", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = TempDir(), flow = TempDir() + "/";
        ASSERT_FALSE(dir.empty());
        ASSERT_NE("/", flow);
        std::string whileRunning;
        {
            qm::ctpfront::Front front;
            ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
            DayClient t(front.Port(), flow);
            t.privateResume = CtpResumeFromLast;
            t.Ready(kDemoUser);
            ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
            SeenNumbers before;
            ASSERT_NO_FATAL_FAILURE(TradeQuickly(t, 2, before));
            whileRunning = ReadAll(dir + "/front.state");
            t.Stop();
            front.Stop();
        }
        const int seenBefore = SeenInFlow(flow);
        ASSERT_GT(seenBefore, 1);
        if (c.killed)
            WriteAll(dir + "/front.state", whileRunning);
        if (c.seen >= 0)
            WriteAll(flow + "Private.con", "Seen " + std::to_string(c.seen) + "\n");

        qm::ctpfront::Front front;
        ASSERT_NO_FATAL_FAILURE(StartKeeping(front, dir));
        // Another session of the account makes new notices while the resuming client is away.
        DayClient maker(front.Port());
        maker.orderRef = 100;
        maker.Ready(kDemoUser);
        ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
        SeenNumbers made;
        ASSERT_NO_FATAL_FAILURE(TradeQuickly(maker, 2, made));
        {
            DayClient u(front.Port(), flow);
            u.privateResume = CtpResumeFromLast;
            u.Ready(kDemoUser);
            // Notices made after the login come after the replayed ones: once they are in, all are.
            ASSERT_NO_FATAL_FAILURE(RestingOrder(u, maker, 200));
            EXPECT_EQ(PrivateNotices(maker), PrivateNotices(u)) << "the resuming client's notices";
        }
        if (c.seen < 0) {
            // The count kept by the client goes on with the front's numbering: a resume later
            // gives only what is new.
            DayClient v(front.Port(), flow);
            v.privateResume = CtpResumeFromLast;
            v.Ready(kDemoUser);
            ASSERT_NO_FATAL_FAILURE(RestingOrder(v, maker, 300));
            std::lock_guard<std::mutex> lk(v.m);
            ASSERT_FALSE(v.orders.empty());
            for (const auto& o : v.orders)
                EXPECT_STREQ(v.orders.back().OrderRef, o.OrderRef) << "a notice given again";
            EXPECT_TRUE(v.trades.empty());
        }
        maker.Stop();
        front.Stop();
        std::system(("rm -rf '" + dir + "' '" + flow + "'").c_str());
    }
}

TEST(DayStateTest, EveryCounterGoesOnFromTheNumbersGivenAhead)
{
    qm::ctpfront::FrontData data;
    std::string err;
    ASSERT_TRUE(qm::ctpfront::LoadFrontData("ctpdata", data, err)) << err;
    using M = qm::ctpfront::NumberMarks;
    struct Case {
        const char* what;
        int M::*counter;
    } cases[] = {
        {"order sys id", &M::sysId},     {"trade id", &M::tradeId},     {"sequence", &M::seq},
        {"condition id", &M::conditionId}, {"parked id", &M::parkedId}, {"exercise id", &M::execId},
        {"plate serial", &M::plateSerial}, {"session id", &M::sessionId},
    };
    qm::ctpfront::Engine engine(data);
    qm::ctpfront::Desk desk;
    desk.nextParkedId = desk.nextExecId = desk.nextPlateSerial = 40;
    const M counters = qm::ctpfront::EngineDay::NextNumbers(engine, desk, 40);
    for (const auto& c : cases) {
        for (int ahead : {counters.*c.counter + 500, counters.*c.counter - 1}) {
            M marks = counters;
            marks.*c.counter = ahead;
            std::string text = qm::ctpfront::EngineDay::Save(engine, desk, {}, &marks);
            qm::ctpfront::Engine restored(data);
            qm::ctpfront::Desk back;
            qm::ctpfront::Statements kept;
            M loaded;
            ASSERT_TRUE(qm::ctpfront::EngineDay::Load(restored, back, kept, text, err, &loaded)) << c.what << err;
            EXPECT_EQ(ahead, loaded.*c.counter) << c.what;
            // The session id is the front's: the others go on from the larger of counter and mark.
            if (c.counter != &M::sessionId) {
                EXPECT_EQ(std::max(ahead, counters.*c.counter),
                          qm::ctpfront::EngineDay::NextNumbers(restored, back, 0).*c.counter)
                    << c.what << " marked " << ahead;
            }
        }
    }
}

TEST(DayStateTest, PrivateFlowLengthsSurviveTheStateText)
{
    qm::ctpfront::FrontData data;
    std::string err;
    ASSERT_TRUE(qm::ctpfront::LoadFrontData("ctpdata", data, err)) << err;
    ASSERT_GE(data.accounts.size(), 2u);
    qm::ctpfront::Engine engine(data);
    qm::ctpfront::Desk desk;
    desk.privateNotices = {{0, 7}, {1, 0}};
    const std::string text = qm::ctpfront::EngineDay::Save(engine, desk, {});
    ASSERT_NE(std::string::npos, text.find("\nPF\t0\t7\n"));
    // The text as an older front wrote it: without the record of the lengths.
    std::string older = text;
    {
        const size_t at = older.find("\nPF\t");
        older.erase(at + 1, older.find('\n', at + 1) - at);
        const size_t end = older.rfind("END\t");
        older = older.substr(0, end) + "END\t" + std::to_string(std::stoi(older.substr(end + 4)) - 1) + "\n";
    }
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        std::map<int, int> lengths;  // when it loads
    } cases[] = {
        {"as written", text, true, {{0, 7}}},
        {"older file without them", older, true, {}},
        {"negative length", WithField(text, "PF", 2, "-1"), false, {}},
        {"unknown account", WithField(text, "PF", 1, "999"), false, {}},
    };
    for (const auto& c : cases) {
        qm::ctpfront::Engine restored(data);
        qm::ctpfront::Desk back;
        qm::ctpfront::Statements kept;
        err.clear();
        EXPECT_EQ(c.loads, qm::ctpfront::EngineDay::Load(restored, back, kept, c.text, err)) << c.what << ": " << err;
        if (c.loads) {
            EXPECT_EQ(c.lengths, back.privateNotices) << c.what;
        }
    }
}

TEST(DayStateTest, TransferSerialsSurviveTheStateText)
{
    qm::ctpfront::FrontData data;
    std::string err;
    ASSERT_TRUE(qm::ctpfront::LoadFrontData("ctpdata", data, err)) << err;
    qm::ctpfront::Engine engine(data);
    engine.Transfer(0, 10000);
    qm::ctpfront::Desk desk;
    CThostFtdcTransferSerialField r{};
    r.PlateSerial = 7;
    r.TradeAmount = 10000;
    Set(r.ErrorMsg, "ok text");
    desk.serials[0].push_back(r);
    desk.nextPlateSerial = 8;
    std::string text = qm::ctpfront::EngineDay::Save(engine, desk, {});

    qm::ctpfront::Engine restored(data);
    qm::ctpfront::Desk back;
    qm::ctpfront::Statements kept;
    ASSERT_TRUE(qm::ctpfront::EngineDay::Load(restored, back, kept, text, err)) << err;
    ASSERT_EQ(1u, back.serials[0].size());
    EXPECT_EQ(0, std::memcmp(&r, &back.serials[0][0], sizeof r));
    EXPECT_EQ(8, back.nextPlateSerial);
    EXPECT_DOUBLE_EQ(10000, restored.AccountFunds(0).deposit);
}

TEST(DayCalendarTest, NoNightSessionOnTheEveOfAHoliday)
{
    qm::ctpfront::FrontData data;
    std::string err;
    ASSERT_TRUE(qm::ctpfront::LoadFrontData("ctpdata", data, err)) << err;
    auto nights = [&](const char* pre, const char* day) {
        int n = 0;
        for (const auto& c : qm::ctpfront::DaySchedule(data, pre, day))
            n += c.product == "rb" && c.atMs < DayStartMs(day);
        return n;
    };
    EXPECT_EQ(4, nights("20250612", "20250613"));  // auction, match, open, close
    EXPECT_EQ(4, nights("20250613", "20250616"));  // Friday night
    EXPECT_EQ(0, nights("20250530", "20250603"));  // 2 June is a holiday
}

TEST_F(DayTest, SettlementWalksTheTradingCalendar)
{
    ASSERT_TRUE(front.Settle());
    EXPECT_EQ("20250613", front.TradingDay());
    std::string pre;
    ASSERT_TRUE(front.Settle());
    EXPECT_EQ("20250616", front.TradingDay(&pre));  // the weekend skipped
    EXPECT_EQ("20250613", pre);
    // Yesterday's positions carry over from day to day.
    EXPECT_EQ(5, front.PositionVolume(kBroker, kDemoUser, "rb2510", '2'));
}

// Runs the program with arguments; its exit code and standard error.
int RunFrontWithArgs(const std::string& args, std::string& errText)
{
    std::string errFile = "ctpfront_day_test.err";
    // A program that does not end is stopped (exit code 124), failing the case.
    int rc = std::system(("timeout 60 ./ctpfront --quiet --port 0 " + args + " 2>" + errFile + " >/dev/null").c_str());
    errText = ReadAll(errFile);
    unlink(errFile.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(DayCommandLineTest, BadValuesExitWithTwo)
{
    std::string dir = TempDir(), data = TempDir();
    WriteAll(dir + "/front.state", "QMCTPSTATE\t99\nEND\t0\n");
    ASSERT_EQ(0, std::system(("cp -r ctpdata/. '" + data + "'").c_str()));
    std::ofstream(data + "/holidays.csv", std::ios::app) << "20251340,bad\n";
    std::string badDay = TempDir();
    ASSERT_EQ(0, std::system(("cp -r ctpdata/. '" + badDay + "'").c_str()));
    WriteAll(badDay + "/front.ini", "TradingDay=2025061\nPreTradingDay=20250611\n");
    std::string badSessions = TempDir();
    ASSERT_EQ(0, std::system(("cp -r ctpdata/. '" + badSessions + "'").c_str()));
    std::string products = ReadAll(badSessions + "/products.csv");
    ASSERT_NE(std::string::npos, products.find("21:00-23:00;"));
    products.replace(products.find("21:00-23:00;"), 12, "21:00-23:70;");
    WriteAll(badSessions + "/products.csv", products);
    struct {
        std::string args;
        const char* mention;
    } cases[] = {
        {"--speed 0", "--speed"},          {"--speed -5", "--speed"},          {"--speed fast", "--speed"},
        {"--speed", "--speed"},            {"--start 24:00:00", "--start"},    {"--start 9:61:00", "--start"},
        {"--start noon", "--start"},       {"--settle-at 25:00", "--settle-at"}, {"--settle-at 10:00:00", "last close"},
        {"--settle-at 22:00:00", "night"}, {"--state " + dir, "another version"},
        {"--data " + data, "holidays.csv"}, {"--data " + badDay, "TradingDay"},
        {"--data " + badSessions, "trading sessions"},
        {"--state /proc/no-such-folder", "cannot write"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(2, RunFrontWithArgs(c.args, err)) << c.args;
        EXPECT_NE(std::string::npos, err.find(c.mention)) << c.args << ": " << err;
    }
    std::system(("rm -rf '" + dir + "' '" + data + "' '" + badDay + "' '" + badSessions + "'").c_str());
}

} // namespace
