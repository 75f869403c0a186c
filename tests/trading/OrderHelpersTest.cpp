// The order builders and their order-kind table, the order description, and the routing of
// orders and trades to their account's service.
#include "terminal/trading/OrderHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

const double kLeft = -7.5; // a value the builder must not touch

// Copies at most N - 1 bytes into a cleared array, so the text stays terminated: an array of 11
// takes 10 characters and drops the rest.
template <size_t N>
void Set(char (&dst)[N], const std::string& s) {
    std::memset(dst, 0, N);
    std::memcpy(dst, s.data(), s.size() < N - 1 ? s.size() : N - 1);
}

// The common starting order: a limit buy of 3 that opens a position. The limit and trigger prices
// differ, so a builder that mixed them up would show. Market, Mark and Swap stay 0 from the
// memset, and tests switch them on as needed.
OrderInsertParam Param() {
    OrderInsertParam p;
    std::memset(&p, 0, sizeof(p));
    Set(p.InstrumentID, "rb2510");
    Set(p.Account, "880001");
    p.Buy = 1;
    p.OffsetChoice = 0;
    p.Volume = 3;
    p.LimitPrice = 3712.4;
    p.TriggerPrice = 3700.2;
    p.HedgeChoice = 0;
    p.MinVolume = 1;
    return p;
}

// StopPrice gets a marker instead of zero, so a test can tell a field the builder skipped from one
// it set to zero.
PlatformStru_InputOrder Cleared() {
    PlatformStru_InputOrder o;
    std::memset(&o, 0, sizeof(o));
    o.StopPrice = kLeft;
    return o;
}

TEST(BuildInputOrderField, OrderKindTable) {
    // Kinds 0 to 6 and 50 to 61 have rows of their own. The values 7, 49, 62 and -1 lie just
    // outside those ranges and must behave like kind 0. The condition characters are not a plain
    // offset from the kind: they run from '5' to '9', then 'A' to 'F', and kind 61 skips to 'H'.
    struct Case {
        int32_t kind;
        char condition;
        bool trigger;       // StopPrice = trigger price, else left
        char timeCondition; // of a limit order
        char volumeCondition;
    } cases[] = {
        {0, '1', false, '3', '1'},  {1, '1', false, '3', '1'},  {2, '1', false, '1', '1'},
        {3, '1', false, '1', '3'},  {4, '2', true, '3', '1'},   {5, '3', true, '3', '1'},
        {6, '4', false, '3', '1'},  {7, '1', false, '3', '1'},  {49, '1', false, '3', '1'},
        {50, '5', true, '3', '1'},  {51, '6', true, '3', '1'},  {52, '7', true, '3', '1'},
        {53, '8', true, '3', '1'},  {54, '9', true, '3', '1'},  {55, 'A', true, '3', '1'},
        {56, 'B', true, '3', '1'},  {57, 'C', true, '3', '1'},  {58, 'D', true, '3', '1'},
        {59, 'E', true, '3', '1'},  {60, 'F', true, '3', '1'},  {61, 'H', true, '3', '1'},
        {62, '1', false, '3', '1'}, {-1, '1', false, '3', '1'},
    };
    for (const Case& c : cases) {
        // Each kind runs as a limit and as a market order. The market flag forces price 0 and time
        // condition '1', but the trigger and the volume condition still come from the kind: kind 4
        // at market keeps condition '2' and stop price 3700.2.
        for (int market : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " market " << market);
            OrderInsertParam p = Param();
            p.Market = market;
            PlatformStru_InputOrder o = Cleared();
            EXPECT_EQ(1, BuildInputOrderField(p, o, c.kind));
            EXPECT_EQ(c.condition, o.ContingentCondition);
            // Comparing doubles exactly is intended: the prices must pass through unchanged, with
            // no rounding.
            EXPECT_EQ(c.trigger ? 3700.2 : kLeft, o.StopPrice);
            EXPECT_EQ(market ? '1' : '2', o.OrderPriceType);
            EXPECT_EQ(market ? 0.0 : 3712.4, o.LimitPrice);
            EXPECT_EQ(market ? '1' : c.timeCondition, o.TimeCondition);
            EXPECT_EQ(c.volumeCondition, o.VolumeCondition);
            EXPECT_EQ(1, o.MinVolume);
            EXPECT_EQ('0', o.ForceCloseReason);
        }
    }
}

TEST(BuildInputOrderField, VolumeConditionOfFakAndFok) {
    // Only kind 2 takes the caller's minimum volume. Above 1 it also switches the volume
    // condition: a minimum of 3 gives '2' and 3, while 1 and 0 keep '1'. The other kinds tested
    // write 1 whatever was asked, so kind 3 with 5 gives '3' and 1.
    struct Case {
        int32_t kind, minVolume;
        char volumeCondition;
        int32_t wantMin;
    } cases[] = {
        {2, 1, '1', 1}, {2, 3, '2', 3}, {2, 0, '1', 0}, {3, 5, '3', 1}, {0, 5, '1', 1}, {4, 5, '1', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " min " << c.minVolume);
        OrderInsertParam p = Param();
        p.MinVolume = c.minVolume;
        PlatformStru_InputOrder o = Cleared();
        BuildInputOrderField(p, o, c.kind);
        EXPECT_EQ(c.volumeCondition, o.VolumeCondition);
        EXPECT_EQ(c.wantMin, o.MinVolume);
    }
}

TEST(BuildInputOrderField, OffsetAndHedgeChoices) {
    struct Case {
        // The choice is a position in a list and not the flag itself, and the two lists differ:
        // choice 1 gives offset '3' but hedge '2'. A choice of -1 clears the offset yet leaves the
        // hedge flag alone, and other values outside 0 to 2 touch neither.
        int32_t choice;
        char offset, hedge; // 'x': left as the caller set it
    } cases[] = {{0, '0', '1'}, {1, '3', '2'}, {2, '1', '3'}, {-1, '\0', 'x'}, {3, 'x', 'x'}, {-2, 'x', 'x'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        OrderInsertParam p = Param();
        p.OffsetChoice = p.HedgeChoice = c.choice;
        PlatformStru_InputOrder o = Cleared();
        // Both flags are filled beforehand, since on a zeroed order a cleared flag and an
        // untouched one would look the same.
        o.CombOffsetFlag[0] = o.CombHedgeFlag[0] = 'x';
        BuildInputOrderField(p, o, 0);
        EXPECT_EQ(c.offset, o.CombOffsetFlag[0]);
        EXPECT_EQ(c.hedge, o.CombHedgeFlag[0]);
    }
}

TEST(BuildInputOrderField, MarkAccountInstrumentAndFlags) {
    OrderInsertParam p = Param();
    p.Market = 1;
    p.OffsetChoice = 1;
    p.Mark = 1;
    p.Swap = 1;
    Set(p.Account, std::string(40, 'a'));
    // The text is 14 + 60 = 74 characters long, more than the 63 the order keeps, so the cut and
    // the terminator are both exercised.
    Set(p.InstrumentID, "SP m1905&m1909" + std::string(60, 'z'));
    PlatformStru_InputOrder o = Cleared();
    std::memset(o.BrokerID, 'B', 5); // stamped later by the service; left alone
    BuildInputOrderField(p, o, 0);
    EXPECT_EQ('0', o.Direction);
    EXPECT_EQ('1', o.OrderPriceType);
    EXPECT_EQ(0.0, o.LimitPrice);
    EXPECT_EQ('1', o.TimeCondition);
    EXPECT_EQ('3', o.CombOffsetFlag[0]);
    EXPECT_EQ(3, o.VolumeTotalOriginal);
    EXPECT_EQ(1, o.IsSwapOrder);
    EXPECT_EQ('R', InputOrderMark(o));
    EXPECT_EQ(std::string(31, 'a'), InputOrderAccount(o));
    EXPECT_EQ(63u, std::strlen(o.InstrumentID));
    EXPECT_EQ(std::string("BBBBB"), std::string(o.BrokerID, 5));
    EXPECT_EQ(static_cast<char>(0), o.OrderEntryData[33]); // nothing past the account text

    p.Buy = 0;
    p.Mark = 0;
    p.Swap = 0;
    // The same order is built again without clearing it, so the builder must write the off states
    // as well: a swap flag or mark set only when switched on would survive from the first build.
    BuildInputOrderField(p, o, 0);
    EXPECT_EQ('1', o.Direction);
    EXPECT_EQ('N', InputOrderMark(o));
    EXPECT_EQ(0, o.IsSwapOrder);
}

TEST(BuildParkedOrderField, SameRulesWithoutTriggerOrSwap) {
    ParkedOrderInsertParam p;
    std::memset(&p, 0, sizeof(p));
    // A parked order keeps only 30 characters of the instrument, against 63 in a direct order.
    Set(p.InstrumentID, std::string(40, 'i'));
    Set(p.Account, "acc");
    p.OrderKind = 4; // a touch kind: parked orders still trigger at once
    p.Buy = 0;
    p.OffsetChoice = 2;
    p.Volume = 7;
    p.LimitPrice = 12.5;
    p.HedgeChoice = 2;
    p.Mark = 1;
    PlatformStru_ParkedOrder o;
    std::memset(&o, 0, sizeof(o));
    // These two markers must survive the build, which shows that the parked builder writes neither
    // the stop price nor the swap flag.
    o.Order.StopPrice = kLeft;
    o.Order.IsSwapOrder = 9;
    EXPECT_EQ(1, BuildParkedOrderField(p, o));
    EXPECT_EQ(30u, std::strlen(o.Order.InstrumentID));
    EXPECT_STREQ("acc", o.Account);
    EXPECT_EQ('R', o.Mark);
    EXPECT_EQ('1', o.Order.Direction);
    EXPECT_EQ('2', o.Order.OrderPriceType);
    EXPECT_EQ(12.5, o.Order.LimitPrice);
    EXPECT_EQ('3', o.Order.TimeCondition);
    EXPECT_EQ('1', o.Order.CombOffsetFlag[0]);
    EXPECT_EQ('3', o.Order.CombHedgeFlag[0]);
    EXPECT_EQ(7, o.Order.VolumeTotalOriginal);
    // Kind 4 gives '2' in a direct order; here the condition stays '1' whatever touch kind was
    // asked for.
    EXPECT_EQ('1', o.Order.ContingentCondition);
    EXPECT_EQ(kLeft, o.Order.StopPrice);
    EXPECT_EQ(9, o.Order.IsSwapOrder);
    EXPECT_EQ('0', o.Order.ForceCloseReason);

    p.OrderKind = 3;
    p.Market = 1;
    // The order is reused, so the market flag has to reset the limit price from 12.5 to 0.
    BuildParkedOrderField(p, o);
    EXPECT_EQ('3', o.Order.VolumeCondition);
    EXPECT_EQ(1, o.Order.MinVolume);
    EXPECT_EQ('1', o.Order.OrderPriceType);
    EXPECT_EQ(0.0, o.Order.LimitPrice);
}

class OrderDescription : public ::testing::Test {
protected:
    // The language table belongs to a process-wide instance, so it is dropped before and after
    // each test to keep these texts out of other tests.
    void SetUp() override {
        CfgMgr::DestroyInstance();
        CfgMgr::GetInstance()->GetLanguageTable()->Parse(
            "ORDER_MARKET_TYPE,Market\r\nORDER_LIMIT_TYPE,Limit\r\nORDER_STOP_TYPE,Stop\r\n"
            "ORDER_STOPLIMIT_TYPE,StopLimit\r\nCFieldValueTool_Buy,Buy\r\nCFieldValueTool_Sell,Sell\r\n"
            "CFieldValueTool_Open,Open\r\nCFieldValueTool_Hedge,Hedge\r\n");
        // The labels are assigned by position, so their order must match the order of the struct's
        // fields.
        labels = {"Acc", "Type", "Inst", "Dir", "OC", "Qty", "Px", "Trig", "HF"};
    }
    void TearDown() override { CfgMgr::DestroyInstance(); }
    OrderDescriptionLabels labels;
};

TEST_F(OrderDescription, PiecesFollowTheOrderType) {
    OrderInsertParam p = Param();
    PlatformStru_InputOrder limit = Cleared();
    BuildInputOrderField(p, limit, 0);
    // With both flags off, the open/close and hedge pieces are left out. The price has one decimal
    // because the tick of 0.2 has one.
    EXPECT_EQ("Type: Limit\n Acc: 880001, Inst: rb2510, Dir: Buy, Px: 3712.4, Qty: 3,\n",
              GetOrderDescription(limit, labels, false, false, 0.2));

    p.Buy = 0;
    p.HedgeChoice = 2;
    // A touch kind with a limit price is described as a stop limit order and shows both prices,
    // the trigger first. The two true arguments add the open/close and hedge pieces.
    PlatformStru_InputOrder stopLimit = Cleared();
    BuildInputOrderField(p, stopLimit, 4);
    EXPECT_EQ("Type: StopLimit\n Acc: 880001, Inst: rb2510, Dir: Sell, OC: Open, HF: Hedge, Trig: 3700.2, "
              "Px: 3712.4, Qty: 3,\n",
              GetOrderDescription(stopLimit, labels, true, true, 0.2));

    p.Market = 1;
    // The same kind at market becomes a plain stop order without a price piece. The tick of 0.05
    // needs two decimals, so 3700.2 is printed as 3700.20.
    PlatformStru_InputOrder stop = Cleared();
    BuildInputOrderField(p, stop, 4);
    EXPECT_EQ("Type: Stop\n Acc: 880001, Inst: rb2510, Dir: Sell, Trig: 3700.20, Qty: 3,\n",
              GetOrderDescription(stop, labels, false, false, 0.05));

    // The condition of kind 50 has no type text, so the type stays blank and neither price is
    // shown, although the builder did set a trigger. A negative volume is printed as a dash.
    PlatformStru_InputOrder other = Cleared();
    BuildInputOrderField(p, other, 50);
    other.VolumeTotalOriginal = -1;
    EXPECT_EQ("Type: \n Acc: 880001, Inst: rb2510, Dir: Sell, Qty: -,\n",
              GetOrderDescription(other, labels, false, false, 0.2));
}

TEST_F(OrderDescription, LongPiecesAreCut) {
    PlatformStru_InputOrder o = Cleared();
    BuildInputOrderField(Param(), o, 0);
    labels.Account = std::string(300, 'L');
    std::string text = GetOrderDescription(o, labels, false, false, 1);
    size_t first = text.find('\n') + 1;
    // A piece is cut at 255 characters, here the leading blank and 254 letters of the label. The
    // account number and its comma are lost, but the next piece starts as usual.
    EXPECT_EQ(" " + std::string(254, 'L'), text.substr(first, text.find(" Inst:") - first));
}

// A data center holding orders by system id.
struct OrdersDataCenter : IServiceDataCenter {
    // Fills in only the front and session ids, the pair that identifies the session an order came
    // from. For an unknown id it returns false and leaves out untouched.
    bool GetOrderBySysID(const std::string& id, PlatformStru_OrderInfo& out) override {
        auto it = orders.find(id);
        if (it == orders.end())
            return false;
        out.FrontID = it->second.first;
        out.SessionID = it->second.second;
        return true;
    }
    std::map<std::string, std::pair<int32_t, int32_t>> orders;
};

class OrderRouting : public ::testing::Test {
protected:
    // The service registry and the configuration are process-wide, so each test starts without a
    // registry and with the built-in modes; the first routing test relies on the registry being
    // absent.
    void SetUp() override {
        PlatformConfig::ResetToBuiltIn();
        CPlatformSvrMgr::DestroyInstance();
    }
    void TearDown() override {
        // The services may hold pointers to dcA and dcB, so they are destroyed here, before the
        // fixture's members go.
        CPlatformSvrMgr::DestroyInstance();
        PlatformConfig::ResetToBuiltIn();
    }
    static PlatformStru_InputOrder OrderOf(const char* investor) {
        PlatformStru_InputOrder o = Cleared();
        BuildInputOrderField(Param(), o, 0);
        Set(o.InvestorID, investor);
        return o;
    }
    static PlatformStru_TradeInfo TradeOf(const char* investor, const char* sysId) {
        PlatformStru_TradeInfo t;
        Set(t.InvestorID, investor);
        Set(t.OrderSysID, sysId);
        return t;
    }
    OrdersDataCenter dcA, dcB;
};

TEST_F(OrderRouting, NothingToSendThroughIsAFailure) {
    PlatformStru_InputOrder o = OrderOf("a");
    EXPECT_EQ(nullptr, GetServiceOfInvestor("a"));
    EXPECT_EQ(kInsertOrderNoService, InsertOrderByAccount(o)); // no registry

    CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
    // The registry exists now but has no accounts, so there is no current service; the result is
    // the same code as without a registry.
    EXPECT_EQ(kInsertOrderNoService, InsertOrderByAccount(o)); // no current service

    // In this mode the service is looked up by the order's investor, so an unknown investor is a
    // failure even though a service exists.
    PlatformCfg::NetVersion = true;
    mgr->AddAccount("a");
    o = OrderOf("zz");
    EXPECT_EQ(kInsertOrderNoService, InsertOrderByAccount(o)); // no service of that investor
    // The code must differ from 0, or the failure could not be told from a result of 0.
    EXPECT_NE(0, kInsertOrderNoService);

    // The service of the investor answers; not logged in, it refuses.
    o = OrderOf("a");
    // This code comes from the service itself, which proves the order was routed to it and refused
    // there.
    EXPECT_EQ(CServiceProxy::kNotLoggedIn, InsertOrderByAccount(o));

    // The builders fill only the account text: it finds the service while InvestorID is empty.
    for (const char* account : {"a", "zz"}) {
        o = OrderOf("");
        // The builder has already stored "880001" here. Without the clearing, copying "a" would
        // leave "a80001", which matches no account.
        std::memset(InputOrderAccount(o), 0, kInputOrderAccountSize);
        std::memcpy(InputOrderAccount(o), account, std::strlen(account));
        EXPECT_EQ(std::string(account) == "a" ? CServiceProxy::kNotLoggedIn : kInsertOrderNoService,
                  InsertOrderByAccount(o)) << account;
    }
}

TEST_F(OrderRouting, MultiAccountModesChooseTheInvestorsService) {
    struct Case {
        bool net, local;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "net " << c.net << " local " << c.local);
        // The registry is destroyed and created again after the modes are set, so no service from
        // the previous case carries over.
        CPlatformSvrMgr::DestroyInstance();
        PlatformCfg::NetVersion = c.net;
        PlatformCfg::LocalVersion = c.local;
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
        mgr->AddAccount("a");
        mgr->AddAccount("b");
        CServiceProxy* current = mgr->GetCurrentSvr();
        ASSERT_NE(nullptr, current);
        // With either mode on, an investor without an account gets no service. With both off, the
        // current service answers for everyone, even for "c", which was never added.
        if (c.net || c.local) {
            EXPECT_EQ(mgr->GetSvrByAccount("b"), GetServiceOfInvestor("b"));
            EXPECT_EQ(mgr->GetSvrByAccount("a"), GetServiceOfInvestor("a"));
            EXPECT_EQ(nullptr, GetServiceOfInvestor("c"));
        } else {
            EXPECT_EQ(current, GetServiceOfInvestor("b"));
            EXPECT_EQ(current, GetServiceOfInvestor("c"));
        }
    }
}

TEST_F(OrderRouting, OwnTradesAreThoseOfOwnSessions) {
    cfgtest::ProgramDirFixture dir; // the session file goes to a temp folder
    PlatformCfg::LocalVersion = true;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
    mgr->AddAccount("a");
    mgr->AddAccount("b");
    mgr->GetSvrByAccount("a")->SetDataCenter(&dcA);
    mgr->GetSvrByAccount("b")->SetDataCenter(&dcB);
    // Both accounts hold an order 100, but from different sessions, so the lookup must go through
    // the trade's own account and not by order id alone. The pair is front id and session id, and
    // a session id may be negative.
    dcA.orders["100"] = {1, -2};
    dcB.orders["100"] = {2, 7};
    dcB.orders["200"] = {1, -2};

    // The user and day have to be set before the session is added, because setting a new day
    // forgets the sessions recorded so far.
    SetOwnSessionUser("u", "20250102");
    AddOwnSession(1, -2);
    EXPECT_TRUE(IsOwnOrder(TradeOf("a", "100")));
    EXPECT_FALSE(IsOwnOrder(TradeOf("b", "100"))); // b's order 100 came from another session
    EXPECT_TRUE(IsOwnOrder(TradeOf("b", "200")));
    EXPECT_FALSE(IsOwnOrder(TradeOf("a", "300"))); // no such order
    EXPECT_FALSE(IsOwnOrder(TradeOf("c", "100"))); // no such account
    SetOwnSessionUser("u", "20250103"); // a new day: nothing is own
    EXPECT_FALSE(IsOwnOrder(TradeOf("a", "100")));
}

} // namespace
