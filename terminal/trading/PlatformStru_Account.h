// Broker trading parameters and the funds of the account. Binary formats: sizes and offsets
// are checked below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"

#pragma pack(push, 8)

// Holds single-byte texts and flags only, so there is no padding: 11 + 13 + 1 + 1 + 1 + 4 + 1 = 32
// bytes. A wider field moves everything after it and trips the checks below.
struct PlatformStru_BrokerTradingParams {
    char BrokerID[11];
    char InvestorID[13];
    char MarginPriceType;
    char Algorithm;
    char AvailIncludeCloseProfit;
    char CurrencyID[4];
    char OptionRoyaltyPriceType;

    // A new record is all zero, so a flag not yet filled reads as the zero byte and not as a CTP
    // code character.
    PlatformStru_BrokerTradingParams() { Clear(); }
    void Clear();
    PlatformStru_BrokerTradingParams& FromCtp(const CThostFtdcBrokerTradingParamsField& src);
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
