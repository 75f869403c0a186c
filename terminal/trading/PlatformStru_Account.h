// Broker trading parameters and the funds of the account. Binary formats: sizes and offsets
// are checked below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "shared/SharedRecords.h"

#pragma pack(push, 8)

struct PlatformStru_BrokerTradingParams {
    char BrokerID[11];
    char InvestorID[13];
    char MarginPriceType;
    char Algorithm;
    char AvailIncludeCloseProfit;
    char CurrencyID[4];
    char OptionRoyaltyPriceType;

    PlatformStru_BrokerTradingParams() { Clear(); }
    void Clear();
    PlatformStru_BrokerTradingParams& FromCtp(const CThostFtdcBrokerTradingParamsField& src);
};

// The funds of the account. The trading-account query answer fills only the CTP part; the
// amounts from StaticProfit on are the trading-account store's.
struct PlatformStru_TradingAccountInfo {
    char BrokerID[11];
    char AccountID[13];
    double PreMortgage;
    double PreCredit;
    double PreDeposit;
    double PreBalance;
    double PreMargin;
    double InterestBase;
    double Interest;
    double Deposit;
    double Withdraw;
    double FrozenMargin;
    double FrozenCash;
    double FrozenCommission;
    double CurrMargin;
    double CashIn;
    double Commission;
    double CloseProfit;
    double PositionProfit;
    double Balance;
    double Available;
    double WithdrawQuota;
    double Reserve;
    char TradingDay[9];
    int32_t SettlementID;
    double Credit;
    double Mortgage;
    double ExchangeMargin;
    double DeliveryMargin;
    double ExchangeDeliveryMargin;
    double ReserveBalance;
    char CurrencyID[4];
    double PreFundMortgageIn;
    double PreFundMortgageOut;
    double FundMortgageIn;
    double FundMortgageOut;
    double FundMortgageAvailable;
    double MortgageableFund;
    double SpecProductMargin;
    double SpecProductFrozenMargin;
    double SpecProductCommission;
    double SpecProductFrozenCommission;
    double SpecProductPositionProfit;
    double SpecProductCloseProfit;
    double SpecProductPositionProfitByAlg;
    double SpecProductExchangeMargin;
    double StaticProfit;           // PreBalance - PreCredit - PreMortgage + Mortgage - Withdraw + Deposit
    double DynamicProfit;          // StaticProfit + OptionPremium + CloseProfit + PositionProfit - Commission - MarginInterest
    double RiskDegree;             // percent
    double OptionPremium;
    double OptionMarketValue;
    double MarketValueEquity;      // DynamicProfit + OptionMarketValue
    double MarketValueAvailable;   // Available + OptionMarketValue
    double MarketValueRiskDegree;  // percent, on MarketValueEquity
    double FactorWithdrawQuota;
    union { double ExchangeCurrMargin; double CurrMarginEx; };
    double reserved456;
    union { double MarginInterest; double OvernightMarginInterest; };  // stays 0
    char reserved472[6][50];

    PlatformStru_TradingAccountInfo() { Clear(); }
    void Clear();
};

#pragma pack(pop)

// Sizes and offsets.
static_assert(sizeof(PlatformStru_BrokerTradingParams) == 32, "PlatformStru_BrokerTradingParams is 32 bytes");
QM_RECORD_AT(PlatformStru_BrokerTradingParams, InvestorID, 11);
QM_RECORD_AT(PlatformStru_BrokerTradingParams, MarginPriceType, 24);
QM_RECORD_AT(PlatformStru_BrokerTradingParams, Algorithm, 25);
QM_RECORD_AT(PlatformStru_BrokerTradingParams, AvailIncludeCloseProfit, 26);
QM_RECORD_AT(PlatformStru_BrokerTradingParams, CurrencyID, 27);
QM_RECORD_AT(PlatformStru_BrokerTradingParams, OptionRoyaltyPriceType, 31);
static_assert(sizeof(PlatformStru_TradingAccountInfo) == 776, "PlatformStru_TradingAccountInfo is 776 bytes");
QM_RECORD_AT(PlatformStru_TradingAccountInfo, AccountID, 11);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreMortgage, 24);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreCredit, 32);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreDeposit, 40);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreBalance, 48);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreMargin, 56);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, InterestBase, 64);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Interest, 72);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Deposit, 80);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Withdraw, 88);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FrozenMargin, 96);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FrozenCash, 104);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FrozenCommission, 112);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CurrMargin, 120);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CashIn, 128);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Commission, 136);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CloseProfit, 144);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PositionProfit, 152);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Balance, 160);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Available, 168);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, WithdrawQuota, 176);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Reserve, 184);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, TradingDay, 192);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, SettlementID, 204);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Credit, 208);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Mortgage, 216);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ExchangeMargin, 224);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, DeliveryMargin, 232);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ExchangeDeliveryMargin, 240);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ReserveBalance, 248);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CurrencyID, 256);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreFundMortgageIn, 264);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, SpecProductExchangeMargin, 368);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, StaticProfit, 376);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, DynamicProfit, 384);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, RiskDegree, 392);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, OptionPremium, 400);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, OptionMarketValue, 408);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarketValueEquity, 416);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarketValueAvailable, 424);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarketValueRiskDegree, 432);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FactorWithdrawQuota, 440);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ExchangeCurrMargin, 448);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, reserved456, 456);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarginInterest, 464);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, reserved472, 472);
