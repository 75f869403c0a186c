// Arithmetic of the funds: equity chain, available funds, withdraw quotas, risk degrees, the
// single-side correction of the frozen margin, and no-value amounts that stay no value.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "terminal/datamgr/FundsCalc.h"
#include "terminal/util/Tools.h"

namespace {

// An account of 100000 with no margin, nothing frozen and no profit.
PlatformStru_TradingAccountInfo Account() {
    PlatformStru_TradingAccountInfo a;
    a.PreBalance = 100000;
    a.PreCredit = a.PreMortgage = a.Mortgage = a.Withdraw = a.Deposit = 0;
    a.OptionPremium = a.CloseProfit = a.PositionProfit = a.Commission = 0;
    a.CurrMargin = a.CurrMarginEx = a.DeliveryMargin = a.FrozenMargin = a.FrozenCommission = a.FrozenCash = 0;
    a.Credit = a.Reserve = 0;
    a.OvernightMarginInterest = 0;
    return a;
}

void Chain(PlatformStru_TradingAccountInfo& a) {
    CalcStaticProfit(a);
    CalcDynamicProfit(a);
    CalcAvailable(a);
}

}  // namespace

TEST(FundsCalc, FloatingProfitDoesNotRaiseAvailable) {
    const struct { double positionProfit, dynamic, available; } cases[] = {
        {0, 100000, 90000},
        {100, 100100, 90000},  // +100 is in the equity, then taken off again
        {-50, 99950, 89950},   // the loss is in the equity and nothing more is taken off
    };
    for (const auto& c : cases) {
        PlatformStru_TradingAccountInfo a = Account();
        a.CurrMargin = 10000;
        a.PositionProfit = c.positionProfit;
        Chain(a);
        EXPECT_DOUBLE_EQ(c.dynamic, a.DynamicProfit) << c.positionProfit;
        EXPECT_DOUBLE_EQ(c.available, a.Available) << c.positionProfit;
    }
}

TEST(FundsCalc, StaticProfitChain) {
    PlatformStru_TradingAccountInfo a = Account();
    a.PreCredit = 1000;
    a.PreMortgage = 2000;
    a.Mortgage = 3000;
    a.Withdraw = 400;
    a.Deposit = 500;
    CalcStaticProfit(a);
    EXPECT_DOUBLE_EQ(100000 - 1000 - 2000 + 3000 - 400 + 500, a.StaticProfit);
    a.Deposit = DBL_MAX;
    CalcStaticProfit(a);
    EXPECT_EQ(DBL_MAX, a.StaticProfit);
}

TEST(FundsCalc, WithdrawQuotaWithFactor) {
    PlatformStru_TradingAccountInfo a = Account();
    a.CurrMargin = 10000;
    a.CloseProfit = 300;
    a.PositionProfit = 200;
    a.Reserve = 100;
    Chain(a);  // dynamic 100500
    // base = 100500 - 10000 - 200 - 300 = 90000
    const struct { bool active; double quota, factorQuota; } cases[] = {
        {false, 90000 - 100, (90000 - 5000) - 100.0},
        {true, 0.8 * 90000 - 100, 0.8 * (90000 - 5000) - 100},
    };
    for (const auto& c : cases) {
        const double f = WithdrawFactor(c.active, 0.8);
        CalcWithdrawQuota(a, f);
        CalcWithdrawQuotaByFactor(a, f, 5000);
        EXPECT_DOUBLE_EQ(c.quota, a.WithdrawQuota) << c.active;
        EXPECT_DOUBLE_EQ(c.factorQuota, a.FactorWithdrawQuota) << c.active;
    }
    CalcWithdrawQuotaByFactor(a, 1.0, DBL_MAX);  // a short option without quote
    EXPECT_EQ(DBL_MAX, a.FactorWithdrawQuota);
}

TEST(FundsCalc, RiskDegreeInBothModes) {
    const struct { int mode; double dynamic, margin, delivery, expect; } cases[] = {
        {0, 100000, 20000, 5000, 25},
        {0, 0, 20000, 0, 0},          // zero equity: 0
        {1, 100000, 20000, 5000, 400},
        {1, 100000, 0, 0, DBL_MAX},   // zero margin: no value
        {0, DBL_MAX, 20000, 0, DBL_MAX},
    };
    for (const auto& c : cases) {
        PlatformStru_TradingAccountInfo a = Account();
        a.DynamicProfit = c.dynamic;
        a.CurrMargin = c.margin;
        a.DeliveryMargin = c.delivery;
        CalcRiskDegree(a, c.mode);
        EXPECT_DOUBLE_EQ(c.expect, a.RiskDegree) << c.mode << " " << c.dynamic << " " << c.margin;
    }
}

TEST(FundsCalc, MarketValueAmounts) {
    PlatformStru_TradingAccountInfo a = Account();
    a.CurrMarginEx = 20000;
    Chain(a);
    CalcPremium(a, -4000, 0);
    EXPECT_DOUBLE_EQ(96000, a.MarketValueEquity);
    EXPECT_DOUBLE_EQ(96000, a.MarketValueAvailable);
    EXPECT_DOUBLE_EQ(20000 * 100 / 96000.0, a.MarketValueRiskDegree);
    a.CurrMarginEx = DBL_MAX;
    CalcPremium(a, DBL_MAX, 0);
    EXPECT_EQ(DBL_MAX, a.OptionMarketValue);
    EXPECT_EQ(DBL_MAX, a.MarketValueEquity);
    EXPECT_EQ(DBL_MAX, a.MarketValueRiskDegree);
}

TEST(FundsCalc, MarginsWithoutValueStayWithoutValue) {
    // Both position margins missing: the current margin is the no-value marker, never +inf,
    // and every amount computed from it is no value too.
    PlatformStru_TradingAccountInfo a = Account();
    a.CurrMargin = SaturatingAdd(DBL_MAX, DBL_MAX);
    Chain(a);
    CalcWithdrawQuota(a, 1.0);
    CalcRiskDegree(a, 0);
    for (double v : {a.CurrMargin, a.Available, a.WithdrawQuota, a.RiskDegree}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(IsNoValue(v));
    }
    EXPECT_TRUE(IsNoValue(HUGE_VAL));
    EXPECT_TRUE(IsNoValue(-HUGE_VAL));
}

namespace {

SideGroupKey G(const char* product, char side, const char* account = "acc") {
    SideGroupKey k;
    k.Account = account;
    k.ProductID = product;
    k.HedgeFlag = '1';
    k.Side = side;
    return k;
}

}  // namespace

TEST(FundsCalc, SingleSideFrozenCorrection) {
    // A buy IF order group freezing 10000 (exchange 9000) beside a short IF position group of
    // 20000 (exchange 18000): the short side stays big, the order freezes nothing.
    SideGroupMap om = {{G("IF", '0'), 10000}}, oe = {{G("IF", '0'), 9000}};
    SideGroupMap pm = {{G("IF", '3'), 20000}}, pe = {{G("IF", '3'), 18000}};
    MergeIndexAndBondGroups(om, '0', '1');
    MergeIndexAndBondGroups(oe, '0', '1');
    MergeIndexAndBondGroups(pm, '2', '3');
    MergeIndexAndBondGroups(pe, '2', '3');
    EXPECT_DOUBLE_EQ(2000, CorrectFrozenMarginBySingleSide(12000, om, oe, pm, pe));
    // Never below 0, even when the orders store's total is smaller than the groups' amounts.
    EXPECT_DOUBLE_EQ(0, CorrectFrozenMarginBySingleSide(3000, om, oe, pm, pe));
    // An order group that makes the other side big freezes only the growth.
    SideGroupMap om2 = {{G("cu", '0'), 30000}}, oe2 = {{G("cu", '0'), 27000}};
    SideGroupMap pm2 = {{G("cu", '3'), 20000}}, pe2 = {{G("cu", '3'), 18000}};
    EXPECT_DOUBLE_EQ(10000, CorrectFrozenMarginBySingleSide(30000, om2, oe2, pm2, pe2));
    // A group amount without value leaves that group's frozen margin whole.
    pm2[G("cu", '3')] = DBL_MAX;
    EXPECT_DOUBLE_EQ(30000, CorrectFrozenMarginBySingleSide(30000, om2, oe2, pm2, pe2));
}

TEST(FundsCalc, IndexAndBondProductsMergeIntoOneGroup) {
    SideGroupMap m = {{G("IC", '0'), 100}, {G("IH", '1'), 200}, {G("TF", '0', "x"), 5}, {G("TS", '1'), 7},
                      {G("cu", '0'), 9}};
    MergeIndexAndBondGroups(m, '0', '1');
    EXPECT_DOUBLE_EQ(100, m[G("Index", '0', "")]);
    EXPECT_DOUBLE_EQ(200, m[G("Index", '1', "")]);
    EXPECT_DOUBLE_EQ(5, m[G("TBond", '0', "")]);
    EXPECT_DOUBLE_EQ(7, m[G("TBond", '1', "")]);
    EXPECT_DOUBLE_EQ(9, m[G("cu", '0')]);
    EXPECT_EQ(5u, m.size());
}
