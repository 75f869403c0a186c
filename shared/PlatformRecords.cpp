/*
 * Puts the platform records and keys into their reset state. A Clear zeroes the record first and
 * then, where the record has such numbers, marks those without a value yet as unset, so that a
 * real 0 can be told from "not filled in". Zeroing afterwards would wipe the markers. The keys,
 * the product record and the short trade record are only zeroed.
 */
#include "shared/PlatformRecords.h"

#include <cstring>

#include "shared/RecordFill.h"

using namespace qm::stru;

void PlatformStru_OrderInfo::Clear() {
    // Prices, volumes and PriceTick stay 0; only the frozen amounts get the unset marker.
    ZeroFill(*this);
    SetUnset(freezeMargin, freezeExchMargin, freezeCommission, freezePremium, leg1FreezeMargin,
             leg1FreezeExchMargin, leg1FreezeCommission, leg2FreezeMargin, leg2FreezeExchMargin,
             leg2FreezeCommission);
    // Has to follow the zero fill, which would otherwise leave 0, the value of a built record.
    bInvalid = 1;
}

void PlatformStru_TradeInfo::Clear() {
    ZeroFill(*this);
    SetUnset(TradeCommission, CloseProfitByDate, CloseProfitByTrade);
    CloseTdVolume = UNSET_INT;
}

OrderKey::OrderKey() { ZeroFill(*this); }

void PlatformStru_Position::Clear() {
    // PriceTick, RecordID and UpdateSeq are in neither list below and stay 0.
    ZeroFill(*this);
    SetUnsetInt(SettlementID, Position, TodayPosition, YdPosition, OpenVolume, CloseVolume, LongFrozen,
                ShortFrozen, CombPosition, CombLongFrozen, CombShortFrozen, StrikeFrozen, AbandonFrozen,
                CloseFrozenTotal, CloseFrozenVolume, CloseFrozenTodayPart, CloseFrozenYdPart,
                CloseTodayFrozenVolume, CloseYdFrozenVolume, CanCloseVolume, CanCloseTodayVolume,
                CanCloseYdVolume, reserved448, YdPositionRemain);
    SetUnset(OpenAmount, CloseAmount, PositionCost, OpenCost, LongFrozenAmount, ShortFrozenAmount,
             FrozenMargin, FrozenCommission, FrozenCash, Commission, PreMargin, UseMargin, ExchangeMargin,
             MarginRateByMoney, MarginRateByVolume, CashIn, PositionProfit, CloseProfit, CloseProfitByDate,
             CloseProfitByTrade, PreSettlementPrice, SettlementPrice, StrikeFrozenAmount,
             StrikeFrozenCommission, StrikeFrozenMargin, PositionProfitByTrade, TotalProfit,
             AvgPositionPrice, AvgOpenPrice, ValuationPrice, PositionMargin);
}

void PlatformStru_PositionDetail::Clear() {
    ZeroFill(*this);
    SetUnset(OpenPrice, CloseProfitByDate, CloseProfitByTrade, PositionProfitByDate, PositionProfitByTrade,
             Margin, ExchMargin, MarginRateByMoney, MarginRateByVolume, LastSettlementPrice,
             SettlementPrice, reserved376, DetailMargin);
    // The array elements are marked one at a time, with the same marker as the single amounts.
    for (double& d : reserved272) d = UNSET_DOUBLE;
    // CloseAmount gets the integer marker converted to double, so a test for unset has to compare
    // with that value.
    CloseAmount = static_cast<double>(UNSET_INT);
    SetUnsetInt(Volume, SettlementID, CloseVolume, reserved264, reserved268);
}

PositionKey::PositionKey() { ZeroFill(*this); }

void PlatformStru_TradingAccountInfo::Clear() {
    // SettlementID, reserved456 and MarginInterest are not marked below, so they read 0 after a
    // reset.
    ZeroFill(*this);
    SetUnset(PreMortgage, PreCredit, PreDeposit, PreBalance, PreMargin, InterestBase, Interest, Deposit,
             Withdraw, FrozenMargin, FrozenCash, FrozenCommission, CurrMargin, CashIn, Commission,
             CloseProfit, PositionProfit, Balance, Available, WithdrawQuota, Reserve);
    SetUnset(Credit, Mortgage, ExchangeMargin, DeliveryMargin, ExchangeDeliveryMargin, ReserveBalance);
    SetUnset(PreFundMortgageIn, PreFundMortgageOut, FundMortgageIn, FundMortgageOut, FundMortgageAvailable,
             MortgageableFund, SpecProductMargin, SpecProductFrozenMargin, SpecProductCommission,
             SpecProductFrozenCommission, SpecProductPositionProfit, SpecProductCloseProfit,
             SpecProductPositionProfitByAlg, SpecProductExchangeMargin);
    SetUnset(StaticProfit, DynamicProfit, RiskDegree, OptionPremium, OptionMarketValue, MarketValueEquity,
             MarketValueAvailable, MarketValueRiskDegree, FactorWithdrawQuota, ExchangeCurrMargin);
}

void PlatformStru_ProductInfo::Clear() { ZeroFill(*this); }

TradeBrief::TradeBrief() { ZeroFill(*this); }
