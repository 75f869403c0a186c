// What a client sees of each exchange: the order notice sequences with the fields set at
// each step, the exchange's refusals, condition orders, the special login answers and the
// default flow control of queries.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "platform/win/Clock.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace ctptest;

namespace {

// Waits for a state of the front, which no client callback announces: polled until a deadline.
bool PollFor(const std::function<bool()>& pred)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// One callback of an order, in arrival order: an order notice or a trade ('T').
struct Seen {
    char kind;  // 'O' or 'T'
    CThostFtdcOrderField order;
    CThostFtdcTradeField trade;
};

class SequenceClient : public TraderClient {
public:
    using TraderClient::TraderClient;
    ~SequenceClient() override { Stop(); }
    void OnRtnOrder(CThostFtdcOrderField* o) override
    {
        Record([&] {
            orders.push_back(*o);
            seen.push_back(Seen{'O', *o, {}});
        });
    }
    void OnRtnTrade(CThostFtdcTradeField* t) override
    {
        Record([&] {
            trades.push_back(*t);
            seen.push_back(Seen{'T', {}, *t});
        });
    }
    void OnErrRtnOrderAction(CThostFtdcOrderActionField*, CThostFtdcRspInfoField* info) override
    {
        Record([&] { errRtnActions.push_back(info ? info->ErrorID : 0); });
    }
    void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* info, int, bool) override
    {
        Record([&] { passwordAnswers.push_back(info ? info->ErrorID : 0); });
    }
    std::vector<Seen> Of(const std::string& ref)
    {
        std::lock_guard<std::mutex> lk(m);
        std::vector<Seen> out;
        for (const auto& s : seen)
            if (ref == (s.kind == 'O' ? s.order.OrderRef : s.trade.OrderRef))
                out.push_back(s);
        return out;
    }
    std::vector<Seen> seen;
    std::vector<int> errRtnActions, passwordAnswers;
};

// One expected step: an order notice with its status, submit status, traded volume and
// StatusMsg (UTF-8), or a trade ('T').
struct Step {
    char status;
    char submit;
    int traded;
    const char* msg;
};

enum class Play { Rests, FillsLater, FillsAtOnce, PartRests, FakPart, FokNone, Cancel, PriceAboveLimit };

struct Row {
    const char* exchanges;  // space separated
    Play play;
    const char* what;
    std::vector<Step> steps;
};

const Step kSubmitted{'a', '0', 0, "报单已提交"};
const Step kTrade{'T', 0, 0, nullptr};

// The reference's sequences. Books hold 3 lots a level; "small" orders are 2 lots, "large" 5.
const std::vector<Row> kRows = {
    {"SHFE INE CFFEX DCE CZCE", Play::Rests, "rests", {kSubmitted, {'3', '3', 0, "未成交"}}},
    {"SHFE INE CFFEX CZCE", Play::FillsLater, "rests, then fills",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'3', '3', 0, "未成交"}, {'0', '3', 2, "全部成交"}, kTrade}},
    {"DCE", Play::FillsLater, "rests, then fills (made-up all traded)",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'0', '3', 2, "全部成交"}, kTrade}},
    {"SHFE INE CFFEX", Play::FillsAtOnce, "marketable, fills at once",
     {kSubmitted, {'a', '0', 0, "报单已提交"}, {'0', '0', 2, "全部成交报单已提交"}, kTrade}},
    {"DCE", Play::FillsAtOnce, "marketable, fills at once",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'0', '3', 2, "全部成交"}, kTrade}},
    {"CZCE", Play::FillsAtOnce, "marketable, fills at once",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'3', '3', 0, "未成交"}, {'0', '3', 2, "全部成交"}, kTrade}},
    {"SHFE INE CFFEX DCE CZCE", Play::PartRests, "part fill, the rest queues",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'3', '3', 0, "未成交"}, {'1', '3', 3, "部分成交"}, kTrade}},
    {"SHFE INE CFFEX", Play::FakPart, "FAK part filled",
     {kSubmitted, {'5', '3', 3, "已撤单"}, {'5', '3', 3, "已撤单"}, kTrade}},
    {"DCE", Play::FakPart, "FAK part filled",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'1', '3', 3, "部分成交"}, kTrade, {'5', '3', 3, "已撤单"}}},
    {"CZCE", Play::FakPart, "FAK part filled",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'3', '3', 0, "未成交"}, {'1', '3', 3, "部分成交"}, kTrade,
      {'5', '3', 3, "已撤单"}}},
    {"SHFE INE CFFEX DCE CZCE", Play::FokNone, "FOK nothing filled", {kSubmitted, {'5', '0', 0, "已撤单报单已提交"}}},
    {"SHFE INE CFFEX DCE CZCE", Play::Cancel, "cancel a resting order, then again",
     {kSubmitted, {'3', '3', 0, "未成交"}, {'3', '1', 0, "未成交"}, {'5', '3', 0, "已撤单"}}},
    {"SHFE INE CFFEX DCE CZCE", Play::PriceAboveLimit, "refused by the exchange (price above the limit)",
     {kSubmitted, {'5', '4', 0, nullptr}}},
};

bool Names(const char* list, const std::string& exchange)
{
    return (std::string(" ") + list + " ").find(" " + exchange + " ") != std::string::npos;
}

// A fresh front and a logged-in demo client, with the first futures contract of an exchange
// (of a product, when named) and a book of 3 lots a level around its pre-settlement price.
struct Day {
    explicit Day(const std::string& exchange, const std::string& product = "")
    {
        setenv("QM_CTP_RECONNECT_MS", "50", 1);
        std::string err;
        started = front.Start(0, "ctpdata", &err);
        EXPECT_TRUE(started) << err;
        if (!started)
            return;
        front.SetQuoteRate(0);
        front.RelaxFlowControl(true);
        client = std::make_unique<SequenceClient>(front.Port());
        client->Ready(kDemoUser);
        CThostFtdcQryInstrumentField q{};
        Set(q.ExchangeID, exchange);
        EXPECT_EQ(0, client->api->ReqQryInstrument(&q, 900));
        EXPECT_TRUE(client->WaitLast(client->instrumentAnswers, 900));
        for (const auto& ins : client->instruments)
            if (ins.ProductClass == CtpProductClass::Futures && id.empty() &&
                (product.empty() || product == ins.ProductID)) {
                id = ins.InstrumentID;
                tick = ins.PriceTick;
            }
        EXPECT_FALSE(id.empty()) << exchange;
        CThostFtdcQryDepthMarketDataField d{};
        Set(d.InstrumentID, id);
        EXPECT_EQ(0, client->api->ReqQryDepthMarketData(&d, 901));
        EXPECT_TRUE(client->WaitLast(client->depthAnswers, 901));
        std::lock_guard<std::mutex> lk(client->m);
        EXPECT_EQ(1u, client->depth.size());
        if (client->depth.empty())
            return;
        upper = client->depth[0].UpperLimitPrice;
        bid = std::round(client->depth[0].PreSettlementPrice / tick) * tick;
        ask = bid + tick;
    }
    bool Book(double b, double a) { return front.SetQuote(id, b, 3, a, 3); }
    CThostFtdcInputOrderField Buy(double price, int volume, char tc = CtpTimeCondition::GoodForDay,
                                  char vc = CtpVolumeCondition::AnyVolume)
    {
        return client->Order(id, CtpDirection::Buy, CtpOffsetFlag::Open, price, volume, tc, vc);
    }
    CThostFtdcInputOrderActionField CancelOf(const CThostFtdcInputOrderField& o)
    {
        CThostFtdcInputOrderActionField a{};
        Set(a.BrokerID, kBroker);
        Set(a.InvestorID, kDemoUser);
        Set(a.UserID, kDemoUser);
        Set(a.OrderRef, o.OrderRef);
        a.FrontID = client->login.FrontID;
        a.SessionID = client->login.SessionID;
        Set(a.InstrumentID, id);
        a.ActionFlag = CtpActionFlag::Delete;
        return a;
    }

    qm::ctpfront::Front front;
    bool started = false;
    std::unique_ptr<SequenceClient> client;
    std::string id;
    double tick = 1, bid = 0, ask = 0, upper = 0;
};

// Plays one row; returns the reference of the order whose callbacks the row lists.
std::string PlayRow(Day& d, const Row& row, size_t expectedCallbacks)
{
    SequenceClient& c = *d.client;
    EXPECT_TRUE(d.Book(d.bid, d.ask));
    CThostFtdcInputOrderField o{};
    switch (row.play) {
    case Play::Rests:
    case Play::FillsLater:
    case Play::Cancel: o = d.Buy(d.bid, 2); break;
    case Play::FillsAtOnce: o = d.Buy(d.ask, 2); break;
    case Play::PartRests: o = d.Buy(d.ask, 5); break;
    case Play::FakPart: o = d.Buy(d.ask, 5, CtpTimeCondition::ImmediateOrCancel); break;
    case Play::FokNone:
        o = d.Buy(d.ask, 5, CtpTimeCondition::ImmediateOrCancel, CtpVolumeCondition::CompleteVolume);
        break;
    case Play::PriceAboveLimit: o = d.Buy(d.upper + d.tick, 1); break;
    }
    std::string ref = o.OrderRef;
    EXPECT_EQ(0, c.api->ReqOrderInsert(&o, ++c.reqId));
    if (row.play == Play::FillsLater) {
        EXPECT_TRUE(c.WaitOrderStatus(ref, CtpOrderStatus::NoTradeQueueing));
        EXPECT_TRUE(d.Book(d.bid - 2 * d.tick, d.bid));  // the ask comes down to the order's price
    }
    if (row.play == Play::Cancel) {
        EXPECT_TRUE(c.WaitOrderStatus(ref, CtpOrderStatus::NoTradeQueueing));
        auto a = d.CancelOf(o);
        EXPECT_EQ(0, c.api->ReqOrderAction(&a, ++c.reqId));
        EXPECT_TRUE(c.WaitOrderStatus(ref, CtpOrderStatus::Canceled));
        // Again: CTP refuses it with 26 on the answer and the error notice, no order notice.
        EXPECT_EQ(0, c.api->ReqOrderAction(&a, ++c.reqId));
        EXPECT_TRUE(c.WaitFor([&] { return !c.actionErrors.empty() && !c.errRtnActions.empty(); }));
        std::lock_guard<std::mutex> lk(c.m);
        EXPECT_EQ(26, c.actionErrors.back());
        EXPECT_EQ(26, c.errRtnActions.back());
    }
    EXPECT_TRUE(c.WaitFor([&] {
        size_t n = 0;
        for (const auto& s : c.seen)
            n += ref == (s.kind == 'O' ? s.order.OrderRef : s.trade.OrderRef);
        return n >= expectedCallbacks;
    }));
    // Nothing more arrives for it: a query round trip is answered after any notice sent before it.
    CThostFtdcQryTradingAccountField q{};
    EXPECT_EQ(0, c.api->ReqQryTradingAccount(&q, ++c.reqId));
    int id = c.reqId;
    EXPECT_TRUE(c.WaitLast(c.accountAnswers, id));
    return ref;
}

class ExchangeSequences : public ::testing::TestWithParam<const char*> {};

TEST_P(ExchangeSequences, EachScenarioSendsTheExchangesNotices)
{
    const std::string exchange = GetParam();
    int played = 0;
    for (const Row& row : kRows) {
        if (!Names(row.exchanges, exchange))
            continue;
        SCOPED_TRACE(exchange + ": " + row.what);
        Day d(exchange);
        ASSERT_TRUE(d.started && !d.id.empty());
        std::string ref = PlayRow(d, row, row.steps.size());
        std::vector<Seen> got = d.client->Of(ref);
        ASSERT_EQ(row.steps.size(), got.size());
        std::string sysId, insertTime;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& want = row.steps[i];
            if (want.status == 'T') {
                ASSERT_EQ('T', got[i].kind);
                EXPECT_EQ(sysId, got[i].trade.OrderSysID);
                continue;
            }
            ASSERT_EQ('O', got[i].kind);
            const CThostFtdcOrderField& o = got[i].order;
            EXPECT_EQ(want.status, o.OrderStatus);
            EXPECT_EQ(want.submit, o.OrderSubmitStatus);
            EXPECT_EQ(want.traded, o.VolumeTraded);
            EXPECT_EQ(o.VolumeTotalOriginal - want.traded, o.VolumeTotal);
            std::string msg = want.msg ? ctptest::Gbk(want.msg) : ctptest::Gbk("已撤单报单被拒绝") + exchange + ctptest::Gbk(":价格超过涨停板");
            EXPECT_EQ(msg, o.StatusMsg);
            // CTP's time of the insert on every notice; an exchange number from the exchange's
            // first notice on, right-aligned; a cancel time on a cancel only.
            if (i == 0) {
                insertTime = o.InsertTime;
                EXPECT_STREQ("", o.UpdateTime);  // CTP's own notice: nothing from the exchange yet
            }
            EXPECT_EQ(8u, insertTime.size());
            EXPECT_EQ(insertTime, o.InsertTime);
            std::string id = o.OrderSysID;
            if (i == 0 || want.submit == '4') {
                EXPECT_EQ("", id);
            } else {
                ASSERT_EQ(12u, id.size());
                EXPECT_EQ(' ', id[0]);
                EXPECT_NE(' ', id.back());
                EXPECT_TRUE(sysId.empty() || sysId == id);
                sysId = id;
            }
            bool canceled = want.status == '5' && want.submit != '4';
            EXPECT_EQ(canceled, o.CancelTime[0] != 0);
        }
        ++played;
    }
    EXPECT_EQ(8, played);  // every scenario of the reference
}

INSTANTIATE_TEST_SUITE_P(Exchanges, ExchangeSequences, ::testing::Values("SHFE", "INE", "DCE", "CZCE", "CFFEX"));

// The refusals of the exchange: order notices 'a' then '5' refused, the exchange's text,
// no answer with an error and the funds given back.
TEST(ExchangeRefusals, ExchangeRefusesAndCtpStaysSilent)
{
    struct Case {
        const char* exchange;
        const char* product;
        const char* what;
        char priceType;
        char timeCondition;
        char contingent;
        int volume;
        int priceTicks;  // from the pre-settlement price; 9999: above the upper limit, -9999: below the lower
        const char* text;  // UTF-8 after "已撤单报单被拒绝<exchange>:"; null: the exchange takes it
    } cases[] = {
        {"SHFE", "", "any price", CtpOrderPriceType::AnyPrice, '1', '1', 1, 0, "不被支持的报单类型"},
        {"INE", "", "stop-loss", CtpOrderPriceType::LimitPrice, '3', CtpContingentCondition::Touch, 1, 0,
         "不被支持的报单类型"},
        {"CFFEX", "", "any price", CtpOrderPriceType::AnyPrice, '1', '1', 1, 0, "不被支持的报单类型"},
        {"CFFEX", "TF", "over the limit order maximum", CtpOrderPriceType::LimitPrice, '3', '1', 51, 0,
         "报单数量超过最大下单量"},
        {"CFFEX", "", "below the lower limit", CtpOrderPriceType::LimitPrice, '3', '1', 1, -9999, "价格跌破跌停板"},
        {"DCE", "", "above the upper limit", CtpOrderPriceType::LimitPrice, '3', '1', 1, 9999, "价格超过涨停板"},
        {"CZCE", "", "good for the section", CtpOrderPriceType::LimitPrice, '2', '1', 1, 0, "不被支持的报单类型"},
        {"CFFEX", "", "best price, immediate", CtpOrderPriceType::BestPrice, '1', '1', 1, 0, nullptr},
        {"CFFEX", "", "five levels, for the day", CtpOrderPriceType::FiveLevelPrice, '3', '1', 1, 0, nullptr},
        {"DCE", "", "market, immediate", CtpOrderPriceType::AnyPrice, '1', '1', 1, 0, nullptr},
        {"DCE", "", "stop-loss held by the exchange", CtpOrderPriceType::LimitPrice, '3', CtpContingentCondition::Touch, 1,
         0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exchange) + ": " + c.what);
        Day d(c.exchange, c.product);
        ASSERT_TRUE(d.started && !d.id.empty());
        ASSERT_TRUE(d.Book(d.bid, d.ask));
        qm::ctpfront::FundsView before{}, after{};
        ASSERT_TRUE(d.front.GetFunds(kBroker, kDemoUser, before));
        double price = d.ask + c.priceTicks * d.tick;
        if (c.priceTicks == 9999)
            price = d.upper + d.tick;
        if (c.priceTicks == -9999) {
            std::lock_guard<std::mutex> lk(d.client->m);
            price = d.client->depth[0].LowerLimitPrice - d.tick;
        }
        auto o = d.Buy(price, c.volume, c.timeCondition);
        o.OrderPriceType = c.priceType;
        o.ContingentCondition = c.contingent;
        o.StopPrice = c.contingent == '1' ? 0 : d.ask + 10 * d.tick;
        if (c.priceType != CtpOrderPriceType::LimitPrice)
            o.LimitPrice = 0;
        ASSERT_EQ(0, d.client->api->ReqOrderInsert(&o, 1));
        SequenceClient& t = *d.client;
        if (!c.text) {
            // Taken: traded, queueing or held, never refused.
            ASSERT_TRUE(t.WaitFor([&] {
                for (const auto& n : t.orders)
                    if (o.OrderRef == std::string(n.OrderRef) && n.OrderStatus != 'a')
                        return true;
                return false;
            }));
            CThostFtdcOrderField last{};
            ASSERT_TRUE(t.LastOrder(o.OrderRef, last));
            EXPECT_NE(CtpOrderSubmitStatus::InsertRejected, last.OrderSubmitStatus);
            EXPECT_NE(CtpOrderStatus::Canceled, last.OrderStatus);
            // Its funds are in use: traded, queueing or waiting at the exchange.
            ASSERT_TRUE(d.front.GetFunds(kBroker, kDemoUser, after));
            EXPECT_LT(after.available, before.available - 1);
            continue;
        }
        ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::Canceled));
        std::vector<Seen> got = t.Of(o.OrderRef);
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ('a', got[0].order.OrderStatus);
        EXPECT_EQ(CtpOrderSubmitStatus::InsertRejected, got[1].order.OrderSubmitStatus);
        EXPECT_EQ(ctptest::Gbk("已撤单报单被拒绝") + c.exchange + ":" + ctptest::Gbk(c.text), got[1].order.StatusMsg);
        EXPECT_STREQ("", got[1].order.OrderSysID);
        EXPECT_STREQ("", got[1].order.CancelTime);
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_TRUE(t.rspInsertErrors.empty());
        EXPECT_TRUE(t.errRtnInsert.empty());
        ASSERT_TRUE(d.front.GetFunds(kBroker, kDemoUser, after));
        EXPECT_DOUBLE_EQ(before.available, after.available);
    }
}

// The StatusMsg of the order of the reference as an order query answers it; "(none)" without it.
std::string QueriedStatusMsg(SequenceClient& t, const std::string& ref)
{
    CThostFtdcQryOrderField q{};
    const int id = ++t.reqId;
    if (t.api->ReqQryOrder(&q, id) != 0 || !t.WaitLast(t.qryOrderAnswers, id))
        return "(none)";
    std::lock_guard<std::mutex> lk(t.m);
    std::string msg = "(none)";
    for (const auto& o : t.qryOrders)
        if (ref == o.OrderRef)
            msg = o.StatusMsg;
    t.qryOrders.clear();
    return msg;
}

// Condition orders held by CTP: 'b' with a TJBD_ number; fired, then refused by CTP
// (OnRtnErrorConditionalOrder) or by the exchange (order notices); the quota answered with 53.
TEST(ConditionOrders, FiredOrdersRefusedByCtpOrByTheExchange)
{
    Day d("CFFEX");
    ASSERT_TRUE(d.started && !d.id.empty());
    SequenceClient& t = *d.client;
    ASSERT_TRUE(d.Book(d.bid, d.ask));
    double stop = d.ask + 10 * d.tick;

    // Too many lots for the funds: CTP takes the condition order and refuses what it makes.
    auto broke = d.Buy(d.ask + 20 * d.tick, 20);
    broke.ContingentCondition = CtpContingentCondition::LastPriceAtOrAboveStop;
    broke.StopPrice = stop;
    // Priced above the limit: the exchange refuses it once it fires.
    auto high = d.Buy(d.upper + d.tick, 1);
    high.ContingentCondition = CtpContingentCondition::LastPriceAtOrAboveStop;
    high.StopPrice = stop;
    ASSERT_EQ(0, t.api->ReqOrderInsert(&broke, 1));
    ASSERT_EQ(0, t.api->ReqOrderInsert(&high, 2));
    ASSERT_TRUE(t.WaitOrderStatus(broke.OrderRef, CtpOrderStatus::NotTouched));
    ASSERT_TRUE(t.WaitOrderStatus(high.OrderRef, CtpOrderStatus::NotTouched));
    std::string tjbd = t.Of(broke.OrderRef)[0].order.OrderSysID;
    EXPECT_EQ("TJBD_", tjbd.substr(0, 5));
    EXPECT_NE(tjbd, std::string(t.Of(high.OrderRef)[0].order.OrderSysID));
    EXPECT_EQ(ctptest::Gbk("尚未触发"), t.Of(broke.OrderRef)[0].order.StatusMsg);
    // A query tells what the last notice told.
    EXPECT_EQ(ctptest::Gbk("尚未触发"), QueriedStatusMsg(t, broke.OrderRef));

    ASSERT_TRUE(d.Book(stop, stop + d.tick));
    ASSERT_TRUE(t.WaitFor([&] { return !t.conditionErrors.empty(); }));
    ASSERT_TRUE(t.WaitOrderStatus(high.OrderRef, CtpOrderStatus::Canceled));
    {
        std::lock_guard<std::mutex> lk(t.m);
        const auto& e = t.conditionErrors[0];
        EXPECT_EQ(31, e.ErrorID);
        EXPECT_EQ(ctptest::Gbk("CTP:资金不足"), e.ErrorMsg);
        EXPECT_STREQ(broke.OrderRef, e.OrderRef);
        EXPECT_EQ(tjbd, e.OrderSysID);
        EXPECT_EQ(1u, t.conditionErrors.size());
    }
    std::vector<Seen> b = t.Of(broke.OrderRef);
    ASSERT_EQ(2u, b.size());  // 'b', then 'c' and the error notice only
    EXPECT_EQ('c', b[1].order.OrderStatus);
    EXPECT_EQ(ctptest::Gbk("已触发"), b[1].order.StatusMsg);
    std::vector<Seen> h = t.Of(high.OrderRef);
    ASSERT_EQ(4u, h.size());
    EXPECT_EQ('b', h[0].order.OrderStatus);
    EXPECT_EQ('c', h[1].order.OrderStatus);
    EXPECT_EQ('a', h[2].order.OrderStatus);
    EXPECT_EQ('5', h[3].order.OrderStatus);
    EXPECT_EQ(CtpOrderSubmitStatus::InsertRejected, h[3].order.OrderSubmitStatus);
    EXPECT_EQ(ctptest::Gbk("已撤单报单被拒绝CFFEX:价格超过涨停板"), h[3].order.StatusMsg);

    // The investor's condition-order quota: the one over it is refused by CTP with 53.
    ASSERT_TRUE(d.front.SetConditionQuota("9999", "880001", 20));
    std::vector<CThostFtdcInputOrderField> waiting;
    for (int i = 0; i < 21; ++i) {
        auto w = d.Buy(d.bid, 1);
        w.ContingentCondition = CtpContingentCondition::LastPriceAtOrBelowStop;
        w.StopPrice = d.bid - 50 * d.tick;
        ASSERT_EQ(0, t.api->ReqOrderInsert(&w, 10 + i));
        waiting.push_back(w);
    }
    ASSERT_TRUE(t.WaitFor([&] { return !t.rspInsertErrors.empty() && !t.errRtnInsert.empty(); }));
    std::lock_guard<std::mutex> lk(t.m);
    EXPECT_EQ(53, t.rspInsertErrors.back().second);
    EXPECT_EQ(std::string(waiting.back().OrderRef), t.rspInsertErrors.back().first);
    EXPECT_EQ(53, t.errRtnInsert.back().second);
}

// DCE's stop-loss waits at the exchange with the exchange's number and trades as DCE reports.
TEST(ConditionOrders, StopLossWaitsAtTheExchange)
{
    Day d("DCE");
    ASSERT_TRUE(d.started && !d.id.empty());
    SequenceClient& t = *d.client;
    ASSERT_TRUE(d.Book(d.bid, d.ask));
    double stop = d.ask + 10 * d.tick;
    auto o = d.Buy(stop + 2 * d.tick, 1);
    o.ContingentCondition = CtpContingentCondition::Touch;
    o.StopPrice = stop;
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::NotTouched));
    EXPECT_EQ(ctptest::Gbk("尚未触发"), QueriedStatusMsg(t, o.OrderRef));
    ASSERT_TRUE(d.Book(stop, stop + d.tick));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::AllTraded));
    ASSERT_TRUE(t.WaitTradeCount(o.OrderRef, 1));
    std::vector<Seen> got = t.Of(o.OrderRef);
    std::string statuses;
    for (const auto& g : got)
        statuses += g.kind == 'T' ? 'T' : g.order.OrderStatus;
    EXPECT_EQ("abc30T", statuses);
    std::string sysId = got[1].order.OrderSysID;
    ASSERT_EQ(12u, sysId.size());
    EXPECT_EQ(' ', sysId[0]);
    EXPECT_EQ(sysId, std::string(got.back().trade.OrderSysID));
}

// A five-level order for the day trades what the five levels hold and queues the rest, which
// holds margin at the limit price as a market order does: it came with no price of its own.
TEST(ExchangeOrderTypes, FiveLevelRestForTheDayHoldsMargin)
{
    Day d("CFFEX", "TF");
    ASSERT_TRUE(d.started && !d.id.empty());
    SequenceClient& t = *d.client;
    ASSERT_TRUE(d.front.SetQuote(d.id, d.bid, 1, d.ask, 1));  // one lot a level: five lots in reach
    auto o = d.Buy(0, 8);
    o.OrderPriceType = CtpOrderPriceType::FiveLevelPrice;
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::PartTradedQueueing));
    CThostFtdcOrderField last{};
    ASSERT_TRUE(t.LastOrder(o.OrderRef, last));
    EXPECT_EQ(5, last.VolumeTraded);
    qm::ctpfront::FundsView f{};
    ASSERT_TRUE(d.front.GetFunds(kBroker, kDemoUser, f));
    const double ratio = 0.012, multiplier = 10000;  // TF in the product table
    EXPECT_NEAR(3 * d.upper * multiplier * ratio, f.frozenMargin, 0.01);
}

class LoginAnswers : public FrontFixture {};

// Accounts whose password must change first: the login is answered with the id and text, and
// the session may only change the password; then the login succeeds.
TEST_F(LoginAnswers, SpecialAnswersByIdAndText)
{
    struct Case {
        const char* user;
        const char* password;
        int error;
        const char* text;
    } cases[] = {
        {"880004", kPassword, 140, "CTP:首次登录必须修改密码，请修改密码后重新登录"},
        {"880005", kPassword, 131, "CTP：您当前密码为弱密码，请修改成强密码后重新登录"},
        {"880006", kPassword, 141, "CTP:您当前密码已过期，请修改后登录"},
        {kDemoUser, "wrongPass1", 3, "CTP:不合法的登录"},
        {kAuthUser, kPassword, 64, "CTP:客户端未认证"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        SequenceClient t(front.Port());
        t.user = c.user;
        t.Start();
        ASSERT_TRUE(t.WaitConnected());
        ASSERT_EQ(c.error, t.Login(c.user, c.password));
        {
            std::lock_guard<std::mutex> lk(t.m);
            EXPECT_EQ(ctptest::Gbk(c.text), t.lastLoginMsg);
        }
        if (c.error != 140 && c.error != 131 && c.error != 141)
            continue;
        // Anything but the password change: not logged in.
        CThostFtdcQryTradingAccountField q{};
        ASSERT_EQ(0, t.api->ReqQryTradingAccount(&q, 50));
        ASSERT_TRUE(t.WaitLast(t.accountAnswers, 50));
        {
            std::lock_guard<std::mutex> lk(t.m);
            EXPECT_EQ(6, t.accountAnswers.back().errorId);
        }
        CThostFtdcUserPasswordUpdateField f{};
        Set(f.BrokerID, kBroker);
        Set(f.UserID, c.user);
        Set(f.OldPassword, c.password);
        Set(f.NewPassword, "Strong#Pass9");
        ASSERT_EQ(0, t.api->ReqUserPasswordUpdate(&f, 51));
        ASSERT_TRUE(t.WaitFor([&] { return !t.passwordAnswers.empty(); }));
        EXPECT_EQ(0, t.passwordAnswers.back());
        EXPECT_EQ(0, t.Login(c.user, "Strong#Pass9"));
    }
}

// A password change from a session that has neither authenticated nor logged in is refused
// (not authenticated where the account must authenticate, else not logged in) and changes
// nothing; after authentication it goes through.
TEST_F(LoginAnswers, PasswordChangeBeforeLoginNeedsAuthentication)
{
    struct Case {
        const char* user;
        bool authenticate;
        int error;
    } cases[] = {
        {kAuthUser, false, 64},
        {kDemoUser, false, 6},
        {kAuthUser, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.authenticate ? " authenticated" : ""));
        SequenceClient t(front.Port());
        t.user = c.user;
        t.Start();
        ASSERT_TRUE(t.WaitConnected());
        if (c.authenticate) {
            ASSERT_EQ(0, t.Authenticate(c.user, kAppId, kAuthCodeB));
        }
        CThostFtdcUserPasswordUpdateField f{};
        Set(f.BrokerID, kBroker);
        Set(f.UserID, c.user);
        Set(f.OldPassword, kPassword);
        Set(f.NewPassword, "Strong#Pass9");
        ASSERT_EQ(0, t.api->ReqUserPasswordUpdate(&f, 51));
        ASSERT_TRUE(t.WaitFor([&] { return !t.passwordAnswers.empty(); }));
        EXPECT_EQ(c.error, t.passwordAnswers.back());
        if (c.user == std::string(kAuthUser) && !c.authenticate) {
            ASSERT_EQ(0, t.Authenticate(c.user, kAppId, kAuthCodeB));
        }
        EXPECT_EQ(0, t.Login(c.user, c.error ? kPassword : "Strong#Pass9")) << "the password in force";
    }
}

// A front with a broker's default flow control, on a clock that moves only when told, and a
// client whose account is ready.
class DefaultFlowControl : public FrontFixture {
protected:
    void SetUp() override
    {
        FrontFixture::SetUp();
        front.RelaxFlowControl(false);
        client = std::make_unique<TraderClient>(front.Port());
        client->Ready(kDemoUser);
    }
    void TearDown() override
    {
        client.reset();
        FrontFixture::TearDown();
    }
    qm::ManualClock clock;
    qm::ScopedClock use{clock};
    std::unique_ptr<TraderClient> client;
};

// As a broker's front by default: one query may be unanswered (-2), and a second query within
// the same second is answered with 90 through OnRspError and not run; a second later it runs.
TEST_F(DefaultFlowControl, OneQueryInFlightAndOneASecond)
{
    TraderClient& t = *client;
    front.SetAnswerDelay(300);  // the first query stays unanswered until the clock moves
    CThostFtdcQryTradingAccountField q{};
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&q, 1));
    EXPECT_EQ(-2, t.api->ReqQryTradingAccount(&q, 2));
    ASSERT_TRUE(PollFor([&] { return front.DelayedAnswers() == 1; }));
    front.SetAnswerDelay(0);
    clock.Advance(300);
    front.Poke();
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 1));
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&q, 3));
    ASSERT_TRUE(t.WaitFor([&] { return t.rspErrors > 0; }));
    {
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_EQ(90, t.lastRspError);
        EXPECT_EQ(1u, t.accountAnswers.size());
    }
    clock.Advance(1000);
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&q, 4));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 4));
    // The relaxing switch lets bursts through.
    front.RelaxFlowControl(true);
    for (int id = 10; id < 13; ++id) {
        ASSERT_EQ(0, t.api->ReqQryTradingAccount(&q, id));
        ASSERT_TRUE(t.WaitLast(t.accountAnswers, id));
    }
    std::lock_guard<std::mutex> lk(t.m);
    EXPECT_EQ(1, t.rspErrors);
}

// An error that answers another request (here an order insert) leaves the unanswered query
// in flight; the query's own answer frees it.
TEST_F(DefaultFlowControl, AnErrorOfAnotherRequestKeepsTheQueryInFlight)
{
    TraderClient& t = *client;
    front.SetAnswerDelay(300);  // the query stays unanswered until the clock moves
    front.SetNoticesPassHeldAnswers(true);
    front.SetBusyAnswers("ReqOrderInsert", 1);
    CThostFtdcQryTradingAccountField q{};
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&q, 1));
    ASSERT_TRUE(PollFor([&] { return front.DelayedAnswers() == 1; }));
    auto o = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3140, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 2));
    ASSERT_TRUE(t.WaitFor([&] { return t.rspErrors > 0; }));
    EXPECT_EQ(-2, t.api->ReqQryTradingAccount(&q, 3));
    front.SetAnswerDelay(0);
    clock.Advance(1000);
    front.Poke();
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 1));
    EXPECT_EQ(0, t.api->ReqQryTradingAccount(&q, 4));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 4));
}

} // namespace
