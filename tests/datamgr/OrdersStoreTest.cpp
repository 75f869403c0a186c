#include "terminal/datamgr/PlatformDataMgr_Orders.h"

#include <gtest/gtest.h>

#include "tests/datamgr/StoreFixture.h"
#include "terminal/util/Tools.h"

namespace {

struct OrdersFixture : ::testing::Test, RefStores {
    CPlatformDataMgr_Orders orders{&ids, &seqs, &instruments, &rates, &quots, 3, 3, false};
    PlatformStru_BrokerTradingParams params;

    OrdersFixture() { params.MarginPriceType = '4'; }

    static PlatformStru_OrderInfo Order(const std::string& inst, const std::string& ref, char direction, char offset,
                                        int volume, double price, char status = '3')
    {
        PlatformStru_OrderInfo o;
        SetText(o.InvestorID, "acc");
        SetText(o.Account, "acc");
        SetText(o.InstrumentID, inst);
        SetText(o.OrderRef, ref);
        o.Direction = direction;
        o.CombOffsetFlag[0] = offset;
        o.CombHedgeFlag[0] = '1';
        o.OrderPriceType = '2';
        o.LimitPrice = price;
        o.VolumeTotal = volume;
        o.OrderStatus = status;
        o.FrontID = 1;
        o.SessionID = 7;
        o.EmptyFlag = 0;
        return o;
    }
    PlatformStru_OrderInfo Report(PlatformStru_OrderInfo o, PlatformStru_OrderInfo* previous = nullptr)
    {
        PlatformStru_OrderInfo p;
        orders.OnRtnOrder(o, p, Instrument(o.InstrumentID), params);
        if (previous) *previous = p;
        PlatformStru_OrderInfo stored;
        orders.GetOrder(OrderKey(o), stored);
        return stored;
    }
    struct Totals {
        double margin, commission, cash;
    };
    Totals GetTotals()
    {
        Totals t;
        std::vector<std::pair<FrozenSumKey, double>> gm, gx;
        orders.GetFrozenTotals(t.margin, t.commission, t.cash, gm, gx);
        return t;
    }
};

}  // namespace

// Buy open 2 lots at 3000, multiplier 10, LongMarginRatioByMoney 0.1 (by volume 0); the
// quote's pre-settlement price is 2950, its last price 3020 after trading.
TEST_F(OrdersFixture, FuturesMarginByMarginPriceType)
{
    AddInstrument("rb2405", "SHFE", '1', 10, 0.08, 0.08);
    SetMargin("rb2405", 0.1, 0.1);
    SetCommission("rb2405", 0.0001, 0.0001, 0.0001);
    SetQuote("rb2405", 2950, 3020, 100);
    struct Case {
        char type;
        double margin;
        double exchMargin;
    } cases[] = {
        {'4', 2 * 3000 * 10 * 0.1, 2 * 3000 * 10 * 0.08},  // 6000 at the order's price
        {'1', 2 * 2950 * 10 * 0.1, 2 * 2950 * 10 * 0.08},  // 5900 at the pre-settlement price
        {'2', 2 * 3020 * 10 * 0.1, 2 * 3020 * 10 * 0.08},  // last price once traded
    };
    int ref = 0;
    double total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MarginPriceType " << c.type);
        params.MarginPriceType = c.type;
        const PlatformStru_OrderInfo stored = Report(Order("rb2405", std::to_string(++ref), '0', '0', 2, 3000));
        EXPECT_DOUBLE_EQ(c.margin, stored.freezeMargin);
        EXPECT_DOUBLE_EQ(c.exchMargin, stored.freezeExchMargin);
        EXPECT_DOUBLE_EQ(2 * 3000 * 10 * 0.0001, stored.freezeCommission);
        EXPECT_EQ(DBL_MAX, stored.freezeCash);  // futures never freeze cash
        total += c.margin;
        EXPECT_DOUBLE_EQ(total, GetTotals().margin);
    }
    double m = 0, k = 0;
    orders.GetFrozenMarginCommission("acc", "rb2405", '0', '1', m, k);
    EXPECT_DOUBLE_EQ(total, m);
    EXPECT_DOUBLE_EQ(3 * 6.0, k);
}

// A close order freezes no margin but commission at the close ratios; close today is charged
// at the close ratios on DCE, CZCE and CFFEX and at the close-today ratios on SHFE.
TEST_F(OrdersFixture, CloseOrdersFreezeCommissionOnly)
{
    struct Case {
        const char* instrument;
        const char* exchange;
        char offset;
        double ratio;
    } cases[] = {
        {"IF2406", "CFFEX", '3', 0.0002},  {"IF2406", "CFFEX", '1', 0.0002}, {"m2405", "DCE", '3', 0.0002},
        {"SR405", "CZCE", '3', 0.0002},    {"rb2405", "SHFE", '3', 0.0005}, {"rb2405", "SHFE", '4', 0.0002},
    };
    int ref = 0;
    double total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " on " << c.exchange);
        AddInstrument(c.instrument, c.exchange, '1', 10);
        SetMargin(c.instrument, 0.1, 0.1);
        SetCommission(c.instrument, 0.0001, 0.0002, 0.0005);
        const PlatformStru_OrderInfo stored = Report(Order(c.instrument, std::to_string(++ref), '1', c.offset, 2, 3000));
        EXPECT_EQ(0, stored.freezeMargin);
        EXPECT_EQ(0, stored.freezeExchMargin);
        EXPECT_DOUBLE_EQ(2 * 3000 * 10 * c.ratio, stored.freezeCommission);
        total += stored.freezeCommission;
        const Totals t = GetTotals();
        EXPECT_DOUBLE_EQ(total, t.commission);
        EXPECT_EQ(0, t.margin);
    }
}

// A cancelled order's new report computes its amounts as 0; the totals drop by exactly the
// amounts its previous report froze.
TEST_F(OrdersFixture, CancelledOrderDropsTotalsByItsPreviousAmounts)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    SetMargin("rb2405", 0.1, 0.1);
    SetCommission("rb2405", 0.0001, 0.0001, 0.0001);
    const PlatformStru_OrderInfo keep = Report(Order("rb2405", "1", '1', '0', 1, 3100));
    PlatformStru_OrderInfo previous;
    const PlatformStru_OrderInfo first = Report(Order("rb2405", "2", '0', '0', 2, 3000), &previous);
    EXPECT_EQ(1, previous.EmptyFlag);  // first report: nothing before it

    struct Step {
        char status;
        int volume;
        double margin, commission;
    } steps[] = {
        {'3', 2, 6000, 6},    // working
        {'1', 1, 3000, 3},    // partly traded, still queueing: a fresh report with its own amounts
        {'5', 1, 0, 0},       // cancelled
    };
    PlatformStru_OrderInfo before = first;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "status " << s.status);
        const PlatformStru_OrderInfo stored = Report(Order("rb2405", "2", '0', '0', s.volume, 3000, s.status), &previous);
        EXPECT_EQ(0, previous.EmptyFlag);
        EXPECT_EQ(first.RecordID, stored.RecordID);
        EXPECT_DOUBLE_EQ(before.freezeMargin, previous.freezeMargin);
        EXPECT_DOUBLE_EQ(s.margin, stored.freezeMargin);
        EXPECT_DOUBLE_EQ(s.commission, stored.freezeCommission);
        const Totals t = GetTotals();
        EXPECT_DOUBLE_EQ(keep.freezeMargin + s.margin, t.margin);
        EXPECT_DOUBLE_EQ(keep.freezeCommission + s.commission, t.commission);
        before = stored;
    }
    EXPECT_DOUBLE_EQ(3100.0, GetTotals().margin);
}

// Without a margin rate the order's margin and the account total have no value; the rate's
// arrival fills both. The same for a missing commission rate.
TEST_F(OrdersFixture, MissingRatesFilledWhenTheyArrive)
{
    const PlatformStru_InstrumentInfo inst = AddInstrument("rb2405", "SHFE", '1', 10);
    PlatformStru_OrderInfo stored = Report(Order("rb2405", "1", '0', '0', 2, 3000));
    EXPECT_EQ(DBL_MAX, stored.freezeMargin);
    EXPECT_EQ(DBL_MAX, stored.freezeCommission);
    Totals t = GetTotals();
    EXPECT_EQ(DBL_MAX, t.margin);
    EXPECT_EQ(DBL_MAX, t.commission);

    // A second order while the first has no value: the totals stay "no value", never infinity.
    Report(Order("rb2405", "2", '0', '0', 1, 3000));
    EXPECT_EQ(DBL_MAX, GetTotals().margin);

    SetMargin("rb2405", 0.1, 0.1);
    EXPECT_TRUE(orders.UpdateFrozenMarginByRate("rb2405", inst, params));
    orders.GetOrder(OrderKey(stored), stored);
    EXPECT_DOUBLE_EQ(6000, stored.freezeMargin);
    EXPECT_DOUBLE_EQ(9000, GetTotals().margin);
    EXPECT_EQ(DBL_MAX, GetTotals().commission);

    SetCommission("rb2405", 0.0001, 0.0001, 0.0001);
    const int seqBefore = stored.UpdateSeq;
    EXPECT_TRUE(orders.UpdateFrozenCommissionByRate("rb2405", inst));
    orders.GetOrder(OrderKey(stored), stored);
    EXPECT_DOUBLE_EQ(6, stored.freezeCommission);
    EXPECT_GT(stored.UpdateSeq, seqBefore);
    EXPECT_DOUBLE_EQ(9, GetTotals().commission);

    EXPECT_FALSE(orders.UpdateFrozenMarginByRate("cu2405", inst, params));  // no related orders
}

// Buy combination "SPD A&B" on CZCE with DiscountCZCE 3: only the leg with the larger exchange
// margin is charged, the first one on a tie.
TEST_F(OrdersFixture, CzceCombinationKeepsTheLargerLeg)
{
    struct Case {
        double leg2ShortRatio;
        bool leg1Kept;
    } cases[] = {{0.06, false}, {0.04, true}, {0.05, true}};
    int ref = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "leg 2 ratio " << c.leg2ShortRatio);
        AddInstrument("SR405", "CZCE", '1', 10, 0.05, 0.05);
        AddInstrument("SR409", "CZCE", '1', 10, c.leg2ShortRatio, c.leg2ShortRatio);
        AddInstrument("SPD SR405&SR409", "CZCE", '3', 10);
        SetMargin("SR405", 0.08, 0.08);
        SetMargin("SR409", 0.07, 0.07);
        SetCommission("SR405", 0.0001, 0.0001, 0.0001);
        SetCommission("SR409", 0.0001, 0.0001, 0.0001);
        SetQuote("SR405", 3000);
        SetQuote("SR409", 3000);
        const PlatformStru_OrderInfo o = Report(Order("SPD SR405&SR409", std::to_string(++ref), '0', '0', 2, 10));
        const double l1 = 2 * 0.08 * 3000 * 10, e1 = 3000 * 2 * 0.05 * 10;
        const double l2 = 2 * 0.07 * 3000 * 10, e2 = 3000 * 2 * c.leg2ShortRatio * 10;
        EXPECT_DOUBLE_EQ(c.leg1Kept ? l1 : 0, o.leg1FreezeMargin);
        EXPECT_DOUBLE_EQ(c.leg1Kept ? e1 : 0, o.leg1FreezeExchMargin);
        EXPECT_DOUBLE_EQ(c.leg1Kept ? 0 : l2, o.leg2FreezeMargin);
        EXPECT_DOUBLE_EQ(c.leg1Kept ? 0 : e2, o.leg2FreezeExchMargin);
        EXPECT_DOUBLE_EQ(c.leg1Kept ? l1 : l2, o.freezeMargin);
        EXPECT_DOUBLE_EQ(2 * 3000 * 10 * 0.0001 * 2, o.freezeCommission);
    }
}

TEST_F(OrdersFixture, CombinationWaitsForLegQuotesAndCountsItsCloses)
{
    const PlatformStru_InstrumentInfo a = AddInstrument("m2405", "DCE", '1', 10);
    AddInstrument("m2409", "DCE", '1', 10);
    AddInstrument("SP m2405&m2409", "DCE", '3', 10);
    SetMargin("m2405", 0.1, 0.1);
    SetMargin("m2409", 0.1, 0.1);
    PlatformStru_OrderInfo o = Report(Order("SP m2405&m2409", "1", '0', '0', 2, 5));
    EXPECT_EQ(DBL_MAX, o.freezeMargin);  // leg quotes missing: untouched
    std::set<std::string> missing;
    orders.GetWaitOrderInstrumentSetEx(missing);
    EXPECT_EQ((std::set<std::string>{"SP m2405&m2409", "m2405", "m2409"}), missing);

    SetQuote("m2405", 3000);
    SetQuote("m2409", 3100);
    EXPECT_TRUE(orders.UpdateFrozenMarginByRate("m2405", a, params));  // found through the leg index
    orders.GetOrder(OrderKey(o), o);
    EXPECT_FALSE(IsInvalidDouble(o.freezeMargin));

    // A buy close-today combination closes today on leg 1 bought and leg 2 sold.
    Report(Order("SP m2405&m2409", "2", '0', '3', 4, 5));
    int close = 0, today = 0, yesterday = 0;
    EXPECT_EQ(0, orders.GetCloseOrderVolume("acc", "m2405", '0', close, today, yesterday, '1'));
    EXPECT_EQ(4, today);
    EXPECT_EQ(0, orders.GetCloseOrderVolume("acc", "m2409", '1', close, today, yesterday, '1'));
    EXPECT_EQ(4, today);
    EXPECT_EQ(0, orders.GetCloseOrderVolume("acc", "m2409", '0', close, today, yesterday, '1'));
    EXPECT_EQ(0, today);
    EXPECT_EQ(-1, orders.GetCloseOrderVolume("acc", "", '0', close, today, yesterday, '1'));
}

// The close volumes count every order whose lots the front holds: working ones and stop orders
// waiting untouched at the exchange; not a condition order the front keeps, nor a touched one.
TEST_F(OrdersFixture, CloseVolumesCountStopOrdersWaitingAtTheFront)
{
    AddInstrument("m2509", "DCE", '1', 10);
    const struct {
        char contingent, status;
        int counted;
    } cases[] = {{'1', '3', 2}, {'2', 'b', 2}, {'3', 'b', 2}, {'2', 'c', 0}, {'2', '5', 0}, {'5', 'b', 0}, {'E', 'b', 0}};
    int ref = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contingent << " " << c.status);
        PlatformStru_OrderInfo o = Order("m2509", std::to_string(++ref), '1', '1', 2, 2790, c.status);
        o.ContingentCondition = c.contingent;
        Report(o);
        int close = 0, today = 0, yesterday = 0;
        EXPECT_EQ(0, orders.GetCloseOrderVolume("acc", "m2509", '1', close, today, yesterday, '1'));
        EXPECT_EQ(c.counted, close);
        // The order ends before the next case.
        o.OrderStatus = '5';
        Report(o);
    }
}

// A stop order waiting untouched at the exchange freezes what the front freezes for it (an open:
// margin and commission; a close: commission), in the order and in the totals; a condition
// order the front keeps, or a touched one, freezes nothing. 2 lots at 2790, multiplier 10.
TEST_F(OrdersFixture, StopOrdersWaitingAtTheFrontFreezeTheirAmounts)
{
    AddInstrument("m2509", "DCE", '1', 10, 0.08, 0.08);
    SetMargin("m2509", 0.1, 0.1);
    SetCommission("m2509", 0.0001, 0.0002, 0.0005, 1.5);
    const double openFee = 2 * 2790 * 10 * 0.0001 + 2 * 1.5, closeFee = 2 * 2790 * 10 * 0.0002 + 2 * 1.5;
    const double margin = 2 * 2790 * 10 * 0.1;
    const struct {
        char offset, contingent, status;
        double margin, commission;
    } cases[] = {{'0', '2', 'b', margin, openFee}, {'0', '3', 'b', margin, openFee}, {'1', '2', 'b', 0, closeFee},
                 {'1', '3', 'b', 0, closeFee},     {'1', '2', 'c', 0, 0},            {'0', '5', 'b', 0, 0},
                 {'1', 'E', 'b', 0, 0},            {'1', '1', '3', 0, closeFee}};
    int ref = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.contingent << " " << c.status);
        PlatformStru_OrderInfo o = Order("m2509", std::to_string(++ref), '1', c.offset, 2, 2790, c.status);
        o.ContingentCondition = c.contingent;
        const PlatformStru_OrderInfo stored = Report(o);
        EXPECT_DOUBLE_EQ(c.margin, stored.freezeMargin);
        EXPECT_DOUBLE_EQ(c.commission, stored.freezeCommission);
        Totals t = GetTotals();
        EXPECT_DOUBLE_EQ(c.margin, t.margin);
        EXPECT_DOUBLE_EQ(c.commission, t.commission);
        double sideMargin = 0, sideCommission = 0;
        orders.GetFrozenMarginCommission("acc", "m2509", c.offset == '0' ? '1' : '0', '1', sideMargin, sideCommission);
        EXPECT_DOUBLE_EQ(c.margin, sideMargin);
        EXPECT_DOUBLE_EQ(c.commission, sideCommission);
        // Cancelled: nothing stays frozen.
        o.OrderStatus = '5';
        Report(o);
        t = GetTotals();
        EXPECT_EQ(0, t.margin);
        EXPECT_EQ(0, t.commission);
    }
}

TEST_F(OrdersFixture, StatusClassesAndLookups)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    struct Case {
        char status;
        bool queueing, traded, canceled;
    } cases[] = {
        {'0', false, true, false}, {'1', true, true, false},  {'3', true, false, false},
        {'5', false, false, true}, {'d', false, false, true}, {'a', false, false, false},
    };
    int ref = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status);
        PlatformStru_OrderInfo o = Order("rb2405", std::to_string(++ref), '0', '0', 1, 3000, c.status);
        SetText(o.OrderSysID, "  sys" + std::to_string(ref));
        Report(o);
        PlatformStru_OrderInfo out;
        EXPECT_EQ(c.queueing, orders.GetWaitOrder(OrderKey(o), out));
        EXPECT_EQ(c.traded, orders.GetTradedOrder(OrderKey(o), out));
        EXPECT_EQ(c.canceled, orders.GetCanceledOrder(OrderKey(o), out));
        EXPECT_TRUE(orders.GetOrderBySysID("  sys" + std::to_string(ref), out));
    }
    std::vector<PlatformStru_OrderInfo> v;
    EXPECT_EQ(2, orders.GetWaitOrders(v));
    EXPECT_EQ(2, orders.GetWaitOrderVolume("acc", "rb2405", '0', '0', '1'));  // 'a' never counts here
    PlatformStru_OrderInfo out;
    EXPECT_FALSE(orders.GetOrderBySysID("nope", out));
    EXPECT_EQ(1, out.EmptyFlag);
    EXPECT_EQ(-1, orders.GetOrderByID(99999, out));
}

TEST_F(OrdersFixture, UnknownStatusFreezesOnlyWithTheSwitch)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    SetMargin("rb2405", 0.1, 0.1);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        CPlatformDataMgr_Orders store(&ids, &seqs, &instruments, &rates, &quots, 3, 3, on);
        PlatformStru_OrderInfo o = Order("rb2405", "1", '0', '0', 2, 3000, 'a'), p;
        store.OnRtnOrder(o, p, Instrument("rb2405"), params);
        EXPECT_DOUBLE_EQ(on ? 6000 : 0, o.freezeMargin);
        std::vector<PlatformStru_OrderInfo> v;
        EXPECT_EQ(0, store.GetWaitOrders(v));
    }
}

// Instruments whose exchange uses the single-side rule (discount mode 4) are summed per product.
TEST_F(OrdersFixture, ProductGroupSums)
{
    AddInstrument("IF2406", "CFFEX", '1', 300, 0.1, 0.1, "IF", 4);
    AddInstrument("IF2409", "CFFEX", '1', 300, 0.1, 0.1, "IF", 4);
    AddInstrument("rb2405", "SHFE", '1', 10, 0.1, 0.1, "rb", 0);
    for (const char* id : {"IF2406", "IF2409", "rb2405"}) SetMargin(id, 0.12, 0.12);
    Report(Order("IF2406", "1", '0', '0', 1, 4000));
    Report(Order("IF2409", "2", '0', '0', 1, 4100));
    Report(Order("rb2405", "3", '0', '0', 1, 3000));
    double m, k, c;
    std::vector<std::pair<FrozenSumKey, double>> gm, gx;
    orders.GetFrozenTotals(m, k, c, gm, gx);
    ASSERT_EQ(1u, gm.size());
    EXPECT_EQ("IF", gm[0].first.ID);
    EXPECT_DOUBLE_EQ(4000 * 300 * 0.12 + 4100 * 300 * 0.12, gm[0].second);
    ASSERT_EQ(1u, gx.size());
    EXPECT_DOUBLE_EQ(4000 * 300 * 0.1 + 4100 * 300 * 0.1, gx[0].second);
    EXPECT_DOUBLE_EQ(gm[0].second + 3000 * 10 * 0.12, m);
}

TEST_F(OrdersFixture, QueryReplacesOrdersAndComputesTheirAmounts)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    SetMargin("rb2405", 0.1, 0.1);
    SetCommission("rb2405", 0.0001, 0.0001, 0.0001);
    Report(Order("rb2405", "1", '0', '0', 1, 3000));
    orders.Clear();
    PlatformStru_OrderInfo a = Order("rb2405", "2", '0', '0', 2, 3000);
    PlatformStru_OrderInfo unknown = Order("xx999", "3", '0', '0', 2, 3000);
    orders.OnRspQryOrder(a, 0, false, params);
    orders.OnRspQryOrder(unknown, 0, true, params);  // unknown instrument: counts as no record
    std::vector<PlatformStru_OrderInfo> all;
    ASSERT_EQ(1, orders.GetAllOrders(all));
    EXPECT_DOUBLE_EQ(6000, all[0].freezeMargin);
    EXPECT_DOUBLE_EQ(6000, GetTotals().margin);
    EXPECT_DOUBLE_EQ(6, GetTotals().commission);
}


// A re-query's snapshot merged with the reports of the same order that arrive while it is
// open: the state only moves forward (traded volume never drops, a finished order never works
// again); with equal progress the later of report and answer wins; an order placed meanwhile,
// absent from the snapshot, stays.
TEST_F(OrdersFixture, RequeryMergeMovesOrdersOnlyForward)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    struct State {
        char status;
        int traded;
        char submit;
    };
    enum When { None, BeforeAnswer, AfterAnswer };
    struct Case {
        const char* name;
        bool answered;
        State answer;
        When report;
        State reported;
        State expected;
    } cases[] = {
        {"filled after its answer", true, {'3', 0, '3'}, AfterAnswer, {'0', 2, '3'}, {'0', 2, '3'}},
        {"part filled after its answer", true, {'3', 0, '3'}, AfterAnswer, {'1', 1, '3'}, {'1', 1, '3'}},
        {"cancelled after its answer", true, {'3', 0, '3'}, AfterAnswer, {'5', 0, '3'}, {'5', 0, '3'}},
        {"refused after its answer", true, {'a', 0, '0'}, AfterAnswer, {'5', 0, '4'}, {'5', 0, '4'}},
        {"report before a newer answer", true, {'0', 2, '3'}, BeforeAnswer, {'1', 1, '3'}, {'0', 2, '3'}},
        {"late report behind its answer", true, {'0', 2, '3'}, AfterAnswer, {'3', 0, '3'}, {'0', 2, '3'}},
        {"equal progress, report first", true, {'3', 0, '3'}, BeforeAnswer, {'a', 0, '3'}, {'3', 0, '3'}},
        {"queueing reported before an older answer", true, {'a', 0, '0'}, BeforeAnswer, {'3', 0, '3'}, {'3', 0, '3'}},
        {"submitted reported after a queueing answer", true, {'3', 0, '3'}, AfterAnswer, {'a', 0, '0'}, {'3', 0, '3'}},
        {"placed during the query", false, {}, AfterAnswer, {'3', 0, '3'}, {'3', 0, '3'}},
        {"answered only", true, {'1', 1, '3'}, None, {}, {'1', 1, '3'}},
    };
    int ref = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlatformStru_OrderInfo order = Order("rb2405", std::to_string(++ref), '0', '0', 2, 3000);
        auto in = [&order](const State& s) {
            PlatformStru_OrderInfo o = order;
            o.OrderStatus = s.status;
            o.OrderSubmitStatus = s.submit;
            o.VolumeTraded = s.traded;
            o.VolumeTotal = 2 - s.traded;
            return o;
        };
        orders.Clear();
        if (c.report == BeforeAnswer) Report(in(c.reported));
        if (c.answered) {
            PlatformStru_OrderInfo a = in(c.answer);
            orders.OnRspQryOrder(a, 0, false, params);
        }
        if (c.report == AfterAnswer) Report(in(c.reported));
        PlatformStru_OrderInfo last = Order("rb2405", "last" + std::to_string(ref), '0', '0', 1, 3000);
        orders.OnRspQryOrder(last, 0, true, params);

        PlatformStru_OrderInfo stored;
        ASSERT_TRUE(orders.GetOrder(OrderKey(order), stored));
        EXPECT_EQ(stored.OrderStatus, c.expected.status);
        EXPECT_EQ(stored.VolumeTraded, c.expected.traded);
        EXPECT_EQ(stored.OrderSubmitStatus, c.expected.submit);
        std::vector<PlatformStru_OrderInfo> all;
        EXPECT_EQ(orders.GetAllOrders(all), 2);
    }
}

// Exchanges number their orders again each day: once the store was emptied for a new day, an
// order with a number an earlier day's order had is found by it; within the day the first keeps it.
TEST_F(OrdersFixture, ANewDaysOrderIsFoundByANumberAnEarlierDayUsed)
{
    AddInstrument("rb2405", "SHFE", '1', 10);
    PlatformStru_OrderInfo yesterday = Order("rb2405", "7", '0', '1', 1, 3000, '0');
    SetText(yesterday.OrderSysID, "       15");
    Report(yesterday);
    PlatformStru_OrderInfo out;
    ASSERT_TRUE(orders.GetOrderBySysID("       15", out));

    // The new day: the store is emptied by the day's query, then a new session's order takes the number.
    orders.Clear();
    PlatformStru_OrderInfo none;
    orders.OnRspQryOrder(none, 123456789, true, params);
    PlatformStru_OrderInfo today = Order("rb2405", "1", '1', '0', 2, 3010, '3');
    today.SessionID = yesterday.SessionID + 1;
    SetText(today.OrderSysID, "       15");
    Report(today);
    ASSERT_TRUE(orders.GetOrderBySysID("       15", out));
    EXPECT_EQ('1', out.Direction);
    EXPECT_EQ(today.SessionID, out.SessionID);

    PlatformStru_OrderInfo other = Order("rb2405", "2", '0', '0', 1, 3020, '3');
    other.SessionID = today.SessionID;
    SetText(other.OrderSysID, "       15");
    Report(other);
    ASSERT_TRUE(orders.GetOrderBySysID("       15", out));
    EXPECT_EQ(today.SessionID, out.SessionID);
    EXPECT_EQ('1', out.Direction);
}
