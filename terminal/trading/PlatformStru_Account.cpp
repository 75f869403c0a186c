/*
 * Fills the broker trading parameters record from the CTP structure of the same content, resetting
 * it first and then copying field by field.
 */
#include "terminal/trading/PlatformStru_Account.h"

#include <cstring>
#include <string>

#include "shared/RecordText.h"
#include "terminal/trading/PlatformStruBuild.h"
#include "terminal/util/Tools.h"

using qm::CopyText;
using qm::CopyTextFrom;
using qm::CopyTextTrimmed;
using qm::CopyTextTrimmedFrom;
using namespace qm::stru;

void PlatformStru_BrokerTradingParams::Clear() { ZeroFill(*this); }

PlatformStru_BrokerTradingParams& PlatformStru_BrokerTradingParams::FromCtp(
    const CThostFtdcBrokerTradingParamsField& src) {
    // Resetting first leaves no remainder of an earlier, longer text when the same object is
    // filled again.
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    MarginPriceType = src.MarginPriceType;
    Algorithm = src.Algorithm;
    AvailIncludeCloseProfit = src.AvailIncludeCloseProfit;
    CopyText(CurrencyID, src.CurrencyID);
    OptionRoyaltyPriceType = src.OptionRoyaltyPriceType;
    return *this;
}

