/*
 * Works out an account's money figures in place on the account record, then corrects the margin
 * frozen by its orders. Each figure builds on earlier ones: CalcStaticProfit feeds
 * CalcDynamicProfit, whose DynamicProfit feeds the available funds, both withdraw quotas and the
 * risk degree. CalcPremium also reads Available, so it runs after CalcAvailable. The functions
 * check their inputs first and store DBL_MAX when one has no value, so a gap carries on through
 * the chain. The group functions work on margin maps instead of the record and can be called
 * independently of it.
 */
#include "terminal/datamgr/FundsCalc.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "terminal/datamgr/PositionCalc.h"
#include "terminal/util/Tools.h"

namespace {

bool AnyNoValue(std::initializer_list<double> values) {
    for (double v : values)
        if (IsNoValue(v)) return true;
    return false;
}

// a - b through the saturating sum.
double Minus(double a, double b) { return IsNoValue(b) ? DBL_MAX : SaturatingAdd(a, -b); }

// The equity less margins and frozen amounts and less the positive profits: the base of both
// withdraw quotas. DBL_MAX when an input has no value.
double WithdrawBase(const PlatformStru_TradingAccountInfo& a) {
    // Reserve is only checked here, not subtracted: both callers take it off after applying the
    // factor.
    if (AnyNoValue({a.DynamicProfit, a.CurrMargin, a.DeliveryMargin, a.FrozenMargin, a.FrozenCommission, a.FrozenCash,
                    a.PositionProfit, a.CloseProfit, a.Reserve}))
        return DBL_MAX;
    // Only gains are taken back out of the equity. With a position profit of 50 and a close profit
    // of -20, p is 50 and c is 0, so the loss keeps lowering the base through DynamicProfit.
    const double p = a.PositionProfit > 0 ? a.PositionProfit : 0.0;
    const double c = a.CloseProfit > 0 ? a.CloseProfit : 0.0;
    double base = a.DynamicProfit;
    for (double x : {a.CurrMargin, a.DeliveryMargin, a.FrozenMargin, a.FrozenCommission, a.FrozenCash, p, c})
        base = Minus(base, x);
    return base;
}

// Percent of a over b by the risk mode: mode 0 margin over equity (0 for a zero equity), any
// other mode equity over margin (no value for a zero margin).
double RiskPercent(int mode, double equity, double margin) {
    // With an equity of 1000 and a margin of 250, mode 0 gives 25 and any other mode gives 400.
    // The zero tests keep both divisions from dividing by zero.
    if (mode == 0) return IsDoubleEqual(equity, 0.0) ? 0.0 : margin * 100 / equity;
    if (IsDoubleEqual(margin, 0.0)) return DBL_MAX;
    return equity * 100 / margin;
}

}  // namespace

bool IsNoValue(double x) { return !std::isfinite(x) || IsInvalidDouble(x); }

void CalcStaticProfit(PlatformStru_TradingAccountInfo& a) {
    if (AnyNoValue({a.PreBalance, a.PreCredit, a.PreMortgage, a.Mortgage, a.Withdraw, a.Deposit})) {
        a.StaticProfit = DBL_MAX;
        return;
    }
    // For example 1000 - 100 - 50 gives 850, a mortgage of 70 makes it 920, a withdrawal of 200
    // makes it 720 and a deposit of 300 makes it 1020.
    double v = Minus(Minus(a.PreBalance, a.PreCredit), a.PreMortgage);
    v = Minus(SaturatingAdd(v, a.Mortgage), a.Withdraw);
    a.StaticProfit = SaturatingAdd(v, a.Deposit);
}

// Needs StaticProfit from CalcStaticProfit. The premium and both profits are added with their own
// sign, while commission and overnight interest are given as costs and subtracted.
void CalcDynamicProfit(PlatformStru_TradingAccountInfo& a) {
    if (AnyNoValue({a.StaticProfit, a.OptionPremium, a.CloseProfit, a.PositionProfit, a.Commission,
                    a.OvernightMarginInterest})) {
        a.DynamicProfit = DBL_MAX;
        return;
    }
    double d = SaturatingAdd(a.OptionPremium, a.StaticProfit);
    d = SaturatingAdd(d, a.CloseProfit);
    d = SaturatingAdd(d, a.PositionProfit);
    d = Minus(d, a.Commission);
    a.DynamicProfit = Minus(d, a.OvernightMarginInterest);
}

void CalcAvailable(PlatformStru_TradingAccountInfo& a) {
    if (AnyNoValue({a.DynamicProfit, a.CurrMargin, a.FrozenMargin, a.FrozenCommission, a.FrozenCash, a.DeliveryMargin,
                    a.Credit, a.PositionProfit})) {
        a.Available = DBL_MAX;
        return;
    }
    double v = a.DynamicProfit;
    for (double x : {a.CurrMargin, a.DeliveryMargin, a.FrozenMargin, a.FrozenCommission, a.FrozenCash}) v = Minus(v, x);
    v = SaturatingAdd(v, a.Credit);
    // DynamicProfit already contains the position profit, so a gain is removed again: 1030 with a
    // gain of 30 counts as 1000. A loss of 30 gets no such step and stays deducted.
    if (a.PositionProfit > 0) v = Minus(v, a.PositionProfit);
    a.Available = v;
}

void CalcWithdrawQuota(PlatformStru_TradingAccountInfo& a, double factor) {
    const double base = WithdrawBase(a);
    // The factor scales the base but not the reserve: a base of 1000, a factor of 0.8 and a
    // reserve of 100 give 700. The result may be negative.
    a.WithdrawQuota = IsNoValue(base) ? DBL_MAX : Minus(factor * base, a.Reserve);
}

void CalcWithdrawQuotaByFactor(PlatformStru_TradingAccountInfo& a, double factor, double shortOptionValue) {
    double base = WithdrawBase(a);
    // The short options come off before the factor is applied: 1000 less 200, times 0.8, less a
    // reserve of 100 gives 540.
    base = Minus(base, shortOptionValue);
    a.FactorWithdrawQuota = IsNoValue(base) ? DBL_MAX : Minus(factor * base, a.Reserve);
}

void CalcRiskDegree(PlatformStru_TradingAccountInfo& a, int mode) {
    if (AnyNoValue({a.DynamicProfit, a.CurrMargin, a.DeliveryMargin})) {
        a.RiskDegree = DBL_MAX;
        return;
    }
    a.RiskDegree = RiskPercent(mode, a.DynamicProfit, SaturatingAdd(a.CurrMargin, a.DeliveryMargin));
}

// Reads DynamicProfit and Available, so both must be up to date. The risk degree here uses
// CurrMarginEx where CalcRiskDegree uses CurrMargin.
void CalcPremium(PlatformStru_TradingAccountInfo& a, double optionMarketValue, int mode) {
    a.OptionMarketValue = IsNoValue(optionMarketValue) ? DBL_MAX : optionMarketValue;
    a.MarketValueEquity = IsNoValue(a.DynamicProfit) ? DBL_MAX : SaturatingAdd(a.DynamicProfit, a.OptionMarketValue);
    a.MarketValueAvailable = IsNoValue(a.Available) ? DBL_MAX : SaturatingAdd(a.OptionMarketValue, a.Available);
    if (AnyNoValue({a.MarketValueEquity, a.CurrMarginEx, a.DeliveryMargin}))
        a.MarketValueRiskDegree = DBL_MAX;
    else
        a.MarketValueRiskDegree = RiskPercent(mode, a.MarketValueEquity, SaturatingAdd(a.DeliveryMargin, a.CurrMarginEx));
}

bool SideGroupKey::operator<(const SideGroupKey& o) const {
    // A non-zero compare decides at once, zero falls through to the next field. Side comes last,
    // so both sides of a group differ only in the final comparison.
    if (int c = Account.compare(o.Account)) return c < 0;
    if (int c = ProductID.compare(o.ProductID)) return c < 0;
    if (HedgeFlag != o.HedgeFlag) return (unsigned char)HedgeFlag < (unsigned char)o.HedgeFlag;
    return (unsigned char)Side < (unsigned char)o.Side;
}

void MergeIndexAndBondGroups(SideGroupMap& m, char buySide, char sellSide) {
    double indexBuy = 0.0, indexSell = 0.0, bondBuy = 0.0, bondSell = 0.0;
    for (auto it = m.begin(); it != m.end();) {
        const bool index = it->first.ProductID == "IC" || it->first.ProductID == "IF" || it->first.ProductID == "IH";
        const bool bond = it->first.ProductID == "T" || it->first.ProductID == "TS" || it->first.ProductID == "TF" ||
                          it->first.ProductID == "TL";
        if (!index && !bond) {
            ++it;
            continue;
        }
        // Any side other than buySide is summed as a sell. Account and hedge flag are ignored, so
        // entries that differ only in these fall into the same sum.
        const bool buy = it->first.Side == buySide;
        double& sum = index ? (buy ? indexBuy : indexSell) : (buy ? bondBuy : bondSell);
        sum = SaturatingAdd(sum, it->second);
        // erase returns the following entry, so this path must not advance the iterator again.
        it = m.erase(it);
    }
    auto store = [&](const char* product, double buy, double sell) {
        if (buy == 0.0 && sell == 0.0) return;
        // Account stays empty, so merged order and position maps share the same group key and
        // CorrectFrozenMarginBySingleSide can match them.
        SideGroupKey k;
        k.ProductID = product;
        k.HedgeFlag = '1';
        k.Side = buySide;
        m[k] = buy;
        k.Side = sellSide;
        m[k] = sell;
    };
    store("Index", indexBuy, indexSell);
    store("TBond", bondBuy, bondSell);
}

double CorrectFrozenMarginBySingleSide(double frozenMargin, SideGroupMap om, const SideGroupMap& oe,
                                       const SideGroupMap& pm, const SideGroupMap& pe) {
    if (IsNoValue(frozenMargin)) return frozenMargin;
    // Each pass handles the first group and erases both of its sides from the by-value copy, which
    // is what ends the loop. The order map must therefore hold only the sides '0' and '1'.
    while (!om.empty()) {
        SideGroupKey k = om.begin()->first;
        auto get = [&k](const SideGroupMap& m, char side) {
            k.Side = side;
            auto it = m.find(k);
            return it == m.end() ? 0.0 : it->second;
        };
        const double ob = get(om, '0'), os = get(om, '1'), eb = get(oe, '0'), es = get(oe, '1');
        const double pl = get(pm, '2'), ps = get(pm, '3'), xl = get(pe, '2'), xs = get(pe, '3');
        // The lookups above left k.Side at '3', so it is set again for each erase.
        k.Side = '0';
        om.erase(k);
        k.Side = '1';
        om.erase(k);
        // Comes after the erases, since skipping a group that is still in the map would repeat it
        // forever.
        if (AnyNoValue({ob, os, eb, es, pl, ps, xl, xs})) continue;
        // The group's big side once the orders are filled, and the positions' big side alone.
        const double h = es + xs > eb + xl ? ps + os : pl + ob;
        // The exchange margins choose the side and the other two maps supply its amount. On a tie
        // both choices fall to the long side.
        const double g = xl < xs ? ps : pl;
        const double growth = h - g > 0 ? h - g : 0.0;
        // Take long 100, short 60 and a sell order of 70, with equal exchange margins. The short
        // side becomes 130 against 100 before, so growth is 30 and the frozen margin drops by 40.
        // A sell order of 30 leaves the long side bigger, growth is 0 and the whole 30 is
        // released.
        frozenMargin -= (os + ob) - growth;
        if (frozenMargin < 0) frozenMargin = 0.0;
    }
    return frozenMargin;
}
