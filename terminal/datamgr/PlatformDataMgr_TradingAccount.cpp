/*
 * Holds the account's funds record and recomputes it when orders, trades, positions or quotes
 * change. A query answer supplies the base record and makes it valid; the update methods then read
 * new inputs from the sources and positions and run the dependent calculations in a fixed order on
 * the same record. A USD record is kept apart and only handed out. The sources and positions are
 * called while the account lock is held, so any lock they take comes after it.
 */
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"

#include <cfloat>
#include <cstring>

#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/util/Tools.h"

// Both pointers are used without a null check, so they must be set and stay valid while the object
// is in use.
CPlatformDataMgr_TradingAccount::CPlatformDataMgr_TradingAccount(IFundsSources* sources,
                                                                 CPlatformDataMgr_Positions* positions,
                                                                 int riskDegreeCalcuMode, bool calcuWithdrawQuota,
                                                                 double withdrawQuotaFactor)
    : m_pSources(sources), m_pPositions(positions), m_RiskDegreeCalcuMode(riskDegreeCalcuMode),
      m_CalcuWithdrawQuota(calcuWithdrawQuota), m_WithdrawQuotaFactor(withdrawQuotaFactor) {}

// After this the getters with a result code return -1 until a new query answer arrives.
void CPlatformDataMgr_TradingAccount::Clear() {
    CCritSecGuard guard(m_Lock);
    m_Account.Clear();
    m_AccountValid = false;
    m_UsdAccount.Clear();
    m_UsdValid = false;
}

int CPlatformDataMgr_TradingAccount::GetAvailable(double& out) {
    CCritSecGuard guard(m_Lock);
    // Written even when the result is -1, so the caller has to check the result before using the
    // value.
    out = m_Account.Available;
    return m_AccountValid ? 0 : -1;
}

int CPlatformDataMgr_TradingAccount::GetWithdrawQuota(double& out) {
    CCritSecGuard guard(m_Lock);
    out = m_Account.WithdrawQuota;
    return m_AccountValid ? 0 : -1;
}

int CPlatformDataMgr_TradingAccount::GetAccountID(char* buffer, int size) {
    CCritSecGuard guard(m_Lock);
    if (buffer && size > 0) {
        strncpy(buffer, m_Account.AccountID, size);
        // strncpy adds no terminator when the ID fills the buffer; a longer ID is cut to size - 1
        // characters.
        buffer[size - 1] = 0;
    }
    return m_AccountValid ? 0 : -1;
}

int CPlatformDataMgr_TradingAccount::GetTradingAccount(PlatformStru_TradingAccountInfo& out) {
    CCritSecGuard guard(m_Lock);
    if (!m_AccountValid) {
        // Unlike GetAvailable, a failed call clears the output, so no old figures remain in it.
        out.Clear();
        return -1;
    }
    out = m_Account;
    return 0;
}

int CPlatformDataMgr_TradingAccount::GetQryTradingAccount(PlatformStru_TradingAccountInfo& out) {
    CCritSecGuard guard(m_Lock);
    if (!m_UsdValid) {
        out.Clear();
        return -1;
    }
    out = m_UsdAccount;
    return 0;
}

double CPlatformDataMgr_TradingAccount::GetCurrMargin() {
    CCritSecGuard guard(m_Lock);
    // Gives no sign of whether the account is valid; callers that need to know have to use
    // GetTradingAccount.
    return m_Account.CurrMargin;
}

double CPlatformDataMgr_TradingAccount::GetCommission() {
    CCritSecGuard guard(m_Lock);
    return m_Account.Commission;
}

double CPlatformDataMgr_TradingAccount::Factor() {
    const bool active = m_pSources->HasTrades() || m_pSources->HasWaitingOrders() || m_pPositions->HasMargin() ||
                        m_pPositions->HasStrikeFrozen();
    return WithdrawFactor(active, m_WithdrawQuotaFactor);
}

// Takes the margin and strike flags from totals already gathered, so the factor and the quotas
// rest on the same walk over the positions.
double CPlatformDataMgr_TradingAccount::Factor(const PositionTotals& t) {
    const bool active =
        m_pSources->HasTrades() || m_pSources->HasWaitingOrders() || t.HasMargin || t.HasStrikeFrozen;
    return WithdrawFactor(active, m_WithdrawQuotaFactor);
}

void CPlatformDataMgr_TradingAccount::CalcWithdrawQuotas() {
    PositionTotals t;
    m_pPositions->GetQuoteTotals(t);
    CalcWithdrawQuotas(t);
}

void CPlatformDataMgr_TradingAccount::CalcWithdrawQuotas(const PositionTotals& t) {
    const double f = Factor(t);
    // With the switch off, WithdrawQuota keeps the value it had, and only the figure by factor is
    // computed.
    if (m_CalcuWithdrawQuota) CalcWithdrawQuota(m_Account, f);
    CalcWithdrawQuotaByFactor(m_Account, f, t.OptionShortValue);
}

// Overwrites the frozen amounts with the orders' totals, corrects the margin for single-side
// charging, then adds what strikes freeze. Starting from fresh totals lets it run repeatedly
// without adding the strike amounts twice.
void CPlatformDataMgr_TradingAccount::CalcFrozenFromOrders() {
    SideGroupMap om, oe, pm, pe;
    m_pSources->GetFrozenTotals(m_Account.FrozenMargin, m_Account.FrozenCommission, m_Account.FrozenCash, om, oe);
    // Order groups are told apart by direction '0' and '1', the position groups below by side '2'
    // and '3'.
    MergeIndexAndBondGroups(om, '0', '1');
    MergeIndexAndBondGroups(oe, '0', '1');
    std::vector<std::pair<PositionKey, double>> pu, px;
    m_pPositions->GetProductSideMargins(pu, px);
    auto toGroups = [](const std::vector<std::pair<PositionKey, double>>& in, SideGroupMap& out) {
        for (const auto& kv : in) {
            SideGroupKey k;
            k.Account = std::string(kv.first.Account, strnlen(kv.first.Account, sizeof(kv.first.Account)));
            // In these keys the InstrumentID field carries the product, as the margins are per
            // product and side.
            k.ProductID = std::string(kv.first.InstrumentID, strnlen(kv.first.InstrumentID, sizeof(kv.first.InstrumentID)));
            k.HedgeFlag = kv.first.HedgeFlag;
            k.Side = kv.first.PosiDirection;
            out[k] = kv.second;
        }
        MergeIndexAndBondGroups(out, '2', '3');
    };
    toGroups(pu, pm);
    toGroups(px, pe);
    m_Account.FrozenMargin = CorrectFrozenMarginBySingleSide(m_Account.FrozenMargin, om, oe, pm, pe);
    double em = 0, ec = 0, ea = 0;
    m_pPositions->GetStrikeFrozenTotals(em, ec, ea);
    // Added after the correction, so that one works on the orders' margin alone. A margin without
    // value is not added to but stays DBL_MAX.
    m_Account.FrozenMargin = IsNoValue(m_Account.FrozenMargin) ? DBL_MAX : SaturatingAdd(em, m_Account.FrozenMargin);
    m_Account.FrozenCommission =
        IsNoValue(m_Account.FrozenCommission) ? DBL_MAX : SaturatingAdd(ec, m_Account.FrozenCommission);
}

void CPlatformDataMgr_TradingAccount::CalcMarginsFromPositions(bool keepCurrMargin) {
    // Preset to no value, so a margin that is not filled in does not pass for 0.
    double m1 = DBL_MAX, m2 = DBL_MAX;
    m_pPositions->CalcBigSideMargin(m1, m2);
    const double k = m_pSources->GetCombTotalMargin();
    // A margin without value stays without value: never an infinity.
    if (!keepCurrMargin) m_Account.CurrMargin = SaturatingAdd(m1, k);
    m_Account.CurrMarginEx = SaturatingAdd(m2, k);
}

// Dynamic equity and everything computed from it.
void CPlatformDataMgr_TradingAccount::CalcFromDynamicProfit() {
    PositionTotals t;
    m_pPositions->GetQuoteTotals(t);
    CalcFromDynamicProfit(t);
}

// The steps write into m_Account one after another, so their order has to be kept. The caller sets
// profit, margins, commission and frozen amounts first.
void CPlatformDataMgr_TradingAccount::CalcFromDynamicProfit(const PositionTotals& t) {
    CalcDynamicProfit(m_Account);
    CalcAvailable(m_Account);
    CalcWithdrawQuotas(t);
    CalcRiskDegree(m_Account, m_RiskDegreeCalcuMode);
    // Long 5000 and short 2000 give 3000. A short value without value is passed as DBL_MAX, since
    // negating it would yield a huge negative amount.
    const double value =
        SaturatingAdd(t.OptionLongValue, IsInvalidDouble(t.OptionShortValue) ? DBL_MAX : -t.OptionShortValue);
    CalcPremium(m_Account, value, m_RiskDegreeCalcuMode);
}

void CPlatformDataMgr_TradingAccount::OnRspQryTradingAccount(const PlatformStru_TradingAccountInfo& record) {
    CCritSecGuard guard(m_Lock);
    const std::string currency(record.CurrencyID, strnlen(record.CurrencyID, sizeof(record.CurrencyID)));
    if (currency == "USD") {
        m_UsdAccount = record;
        m_UsdValid = true;
        return;
    }
    // A record without currency counts as CNY; other currencies leave both stored records alone.
    if (!currency.empty() && currency != "CNY") return;
    m_Account = record;
    m_Account.OptionPremium = m_pSources->GetTotalPremium();
    CalcMarginsFromPositions(true);
    // The static equity is computed only here, so the later updates build on the one from the last
    // query answer.
    CalcStaticProfit(m_Account);
    CalcDynamicProfit(m_Account);
    CalcAvailable(m_Account);
    double longValue = 0, shortValue = 0;
    m_pPositions->GetOptionMarketValueBySide(longValue, shortValue);
    CalcWithdrawQuotaByFactor(m_Account, Factor(), shortValue);  // the brokerage's WithdrawQuota stays
    CalcRiskDegree(m_Account, m_RiskDegreeCalcuMode);
    // Stays without value if the positions do not supply one.
    double value = DBL_MAX;
    m_pPositions->GetOptionMarketValue(value);
    CalcPremium(m_Account, value, m_RiskDegreeCalcuMode);
    m_AccountValid = true;
}

// Recomputes just what orders influence; equity, margins and risk degree stay as they were.
void CPlatformDataMgr_TradingAccount::UpdateByOrders() {
    CCritSecGuard guard(m_Lock);
    CalcFrozenFromOrders();
    CalcAvailable(m_Account);
    CalcWithdrawQuotas();
}

void CPlatformDataMgr_TradingAccount::UpdateByQuot(bool hasOpenDetail, const PlatformStru_BrokerTradingParams* params) {
    if (!hasOpenDetail) return;
    CCritSecGuard guard(m_Lock);
    // For this price type, frozen amounts and margins are renewed on each quote, before the equity
    // steps that follow. Null params skip this.
    if (params && params->OptionRoyaltyPriceType == '5') {
        CalcFrozenFromOrders();
        CalcMarginsFromPositions(false);
    }
    // Each input once: the positions' totals in one walk.
    PositionTotals t;
    m_pPositions->GetQuoteTotals(t);
    m_Account.PositionProfit = t.PositionProfit;
    CalcFromDynamicProfit(t);
}

// Reads every input again before the last call, which computes the dependent figures from them.
void CPlatformDataMgr_TradingAccount::UpdateAll() {
    CCritSecGuard guard(m_Lock);
    m_Account.OptionPremium = m_pSources->GetTotalPremium();
    CalcFrozenFromOrders();
    m_pPositions->GetTotalPositionProfit(m_Account.PositionProfit);
    m_pPositions->GetTotalCloseProfit(m_Account.CloseProfit);
    CalcMarginsFromPositions(false);
    m_Account.Commission = m_pSources->GetTotalCommission();
    CalcFromDynamicProfit();
}

void CPlatformDataMgr_TradingAccount::UpdateCommission() {
    CCritSecGuard guard(m_Lock);
    m_Account.Commission = m_pSources->GetTotalCommission();
    // The frozen amounts are read again too, and both must be in place before the available funds
    // are computed.
    CalcFrozenFromOrders();
    CalcFromDynamicProfit();
}

// Equity and premium are not recomputed here, only the figures that follow from the margin.
void CPlatformDataMgr_TradingAccount::UpdateMarginFromPositions() {
    CCritSecGuard guard(m_Lock);
    CalcMarginsFromPositions(false);
    CalcAvailable(m_Account);
    CalcWithdrawQuotas();
    CalcRiskDegree(m_Account, m_RiskDegreeCalcuMode);
}

int CPlatformDataMgr_TradingAccount::GetAccountStatementText(std::string& text, bool chinese, bool english) {
    CCritSecGuard guard(m_Lock);
    // The text is appended to what the caller passes. The result is 0 even without a valid
    // account; the validity flag goes to the formatter instead.
    AppendAccountStatement(text, m_Account, m_AccountValid, chinese, english);
    return 0;
}
