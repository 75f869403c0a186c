#pragma once
// Arithmetic of the account's funds as plain functions over the account record: static and
// dynamic equity, available funds, the two withdraw quotas, the two risk degrees, the option
// market-value amounts, the single-side correction of the orders' frozen margin, and the
// printable funds statement. An amount is "no value" (DBL_MAX) as soon as one of its inputs
// is; every sum goes through SaturatingAdd, so a missing amount never becomes an infinity.

#include <map>
#include <string>

#include "terminal/trading/PlatformStru.h"

// "No value": the marker, or anything that is not a finite number.
bool IsNoValue(double x);

void CalcStaticProfit(PlatformStru_TradingAccountInfo& a);
void CalcDynamicProfit(PlatformStru_TradingAccountInfo& a);
// A floating profit does not raise the available funds; a floating loss lowers them through
// the dynamic equity.
void CalcAvailable(PlatformStru_TradingAccountInfo& a);
// The factor of both withdraw quotas: the configured factor while the account is active
// (trades, waiting orders, margin or exercise-frozen positions), else 1.0.
inline double WithdrawFactor(bool active, double configuredFactor) { return active ? configuredFactor : 1.0; }
void CalcWithdrawQuota(PlatformStru_TradingAccountInfo& a, double factor);
// The same less the value of the short option positions.
void CalcWithdrawQuotaByFactor(PlatformStru_TradingAccountInfo& a, double factor, double shortOptionValue);
// Mode 0: margin in percent of the equity (0 for a zero equity); any other mode: equity in
// percent of the margin (no value for a zero margin).
void CalcRiskDegree(PlatformStru_TradingAccountInfo& a, int mode);
// OptionMarketValue, MarketValueEquity, MarketValueAvailable and MarketValueRiskDegree.
void CalcPremium(PlatformStru_TradingAccountInfo& a, double optionMarketValue, int mode);

// (account, ProductID, hedge flag, side): the key of the per-product frozen and position
// margins. Side is the order Direction ('0' buy, '1' sell) in the orders' maps and the
// PosiDirection ('2' long, '3' short) in the positions' maps.
struct SideGroupKey {
    std::string Account;
    std::string ProductID;
    char HedgeFlag = 0;
    char Side = 0;
    bool operator<(const SideGroupKey& o) const;
};
typedef std::map<SideGroupKey, double> SideGroupMap;

// Moves the "IC", "IF", "IH" entries into one "Index" group and the "T", "TS", "TF", "TL"
// entries into one "TBond" group (empty account, hedge flag '1'), both sides stored when
// either side's sum is non-zero. buySide/sellSide: '0'/'1' for orders, '2'/'3' for positions.
void MergeIndexAndBondGroups(SideGroupMap& m, char buySide, char sellSide);
// The orders' frozen margin less what the single-side rule does not charge: per group the
// orders only freeze the growth of the group's big-side margin. Never below 0. A group with
// an amount without value is not corrected (its orders keep their whole frozen margin).
double CorrectFrozenMarginBySingleSide(double frozenMargin, SideGroupMap orderMargins,
                                       const SideGroupMap& orderExchMargins, const SideGroupMap& positionMargins,
                                       const SideGroupMap& positionExchMargins);

// Appends the funds statement: a rule, then the Chinese (GBK) or the English lines, nothing
// more when neither language is asked for. Amounts without value print as "-".
void AppendAccountStatement(std::string& text, const PlatformStru_TradingAccountInfo& a, bool valid, bool chinese,
                            bool english);
