/*
 * Converts CTP product, commission-rate and margin-rate records into the platform's own. Futures
 * and options arrive in different CTP structures but share one platform record per kind of rate,
 * filled by FromCtp or FromCtpOption. Each conversion starts with Clear, so two calls on one
 * record do not merge: the second discards the first. Rate fields that a source does not supply
 * keep the no-value marker, which tells them apart from a real rate of 0.
 */
#include "terminal/trading/PlatformStru_RefData.h"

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

// Replaces the whole product record; as with the other conversions, the returned reference allows
// it to be used directly in an expression.
PlatformStru_ProductInfo& PlatformStru_ProductInfo::FromCtp(const CThostFtdcProductField& src) {
    Clear();
    CopyText(ProductID, src.ProductID);
    CopyText(ProductName, src.ProductName);
    CopyText(ExchangeID, src.ExchangeID);
    ProductClass = src.ProductClass;
    VolumeMultiple = src.VolumeMultiple;
    PriceTick = src.PriceTick;
    MaxMarketOrderVolume = src.MaxMarketOrderVolume;
    MinMarketOrderVolume = src.MinMarketOrderVolume;
    MaxLimitOrderVolume = src.MaxLimitOrderVolume;
    MinLimitOrderVolume = src.MinLimitOrderVolume;
    PositionType = src.PositionType;
    PositionDateType = src.PositionDateType;
    CloseDealType = src.CloseDealType;
    CopyText(TradeCurrencyID, src.TradeCurrencyID);
    MortgageFundUseRange = src.MortgageFundUseRange;
    CopyText(ExchangeProductID, src.ExchangeProductID);
    UnderlyingMultiple = src.UnderlyingMultiple;
    // Filled from ProductName as well, so the short name is not an independent abbreviation.
    CopyText(ProductShortName, src.ProductName);
    return *this;
}

// The markers must be set after the zero fill, which would otherwise overwrite them. Texts become
// empty and InvestorRange becomes 0; only the eight ratios are marked as having no value.
void PlatformStru_InstrumentCommissionRate::Clear() {
    ZeroFill(*this);
    SetUnset(OpenRatioByMoney, OpenRatioByVolume, CloseRatioByMoney, CloseRatioByVolume,
             CloseTodayRatioByMoney, CloseTodayRatioByVolume, StrikeRatioByMoney, StrikeRatioByVolume);
}

// Fills six of the eight ratios. Both strike ratios keep their no-value marker, so code that
// computes a fee must test for it before multiplying.
PlatformStru_InstrumentCommissionRate& PlatformStru_InstrumentCommissionRate::FromCtp(
    const CThostFtdcInstrumentCommissionRateField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    InvestorRange = src.InvestorRange;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    OpenRatioByMoney = src.OpenRatioByMoney;
    OpenRatioByVolume = src.OpenRatioByVolume;
    CloseRatioByMoney = src.CloseRatioByMoney;
    CloseRatioByVolume = src.CloseRatioByVolume;
    CloseTodayRatioByMoney = src.CloseTodayRatioByMoney;
    CloseTodayRatioByVolume = src.CloseTodayRatioByVolume;
    return *this;
}

// Same steps as FromCtp plus the two strike ratios, so this path leaves none of the eight at the
// marker set by Clear.
PlatformStru_InstrumentCommissionRate& PlatformStru_InstrumentCommissionRate::FromCtpOption(
    const CThostFtdcOptionInstrCommRateField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    InvestorRange = src.InvestorRange;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    OpenRatioByMoney = src.OpenRatioByMoney;
    OpenRatioByVolume = src.OpenRatioByVolume;
    CloseRatioByMoney = src.CloseRatioByMoney;
    CloseRatioByVolume = src.CloseRatioByVolume;
    CloseTodayRatioByMoney = src.CloseTodayRatioByMoney;
    CloseTodayRatioByVolume = src.CloseTodayRatioByVolume;
    StrikeRatioByMoney = src.StrikeRatioByMoney;
    StrikeRatioByVolume = src.StrikeRatioByVolume;
    return *this;
}

// Marks all nine rates and amounts as having no value. IsRelative is an integer flag and just
// becomes 0, so a 0 there does not show whether a source supplied it.
void PlatformStru_InstrumentMarginRate::Clear() {
    ZeroFill(*this);
    SetUnset(LongMarginRatioByMoney, LongMarginRatioByVolume, ShortMarginRatioByMoney,
             ShortMarginRatioByVolume, FixedMargin, MiniMargin, Royalty, ExchFixedMargin, ExchMiniMargin);
}

// Fills the four long and short ratios; the five amounts from FixedMargin to ExchMiniMargin stay
// marked as having no value.
PlatformStru_InstrumentMarginRate& PlatformStru_InstrumentMarginRate::FromCtp(
    const CThostFtdcInstrumentMarginRateField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    InvestorRange = src.InvestorRange;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    HedgeFlag = src.HedgeFlag;
    LongMarginRatioByMoney = src.LongMarginRatioByMoney;
    LongMarginRatioByVolume = src.LongMarginRatioByVolume;
    ShortMarginRatioByMoney = src.ShortMarginRatioByMoney;
    ShortMarginRatioByVolume = src.ShortMarginRatioByVolume;
    // Passed on as received: the four ratios above are copied unadjusted whatever this flag says,
    // so users of the record have to take it into account.
    IsRelative = src.IsRelative;
    return *this;
}

// The counterpart of FromCtp: it fills the five amounts and leaves the four ratios marked as
// having no value. InvestorRange and IsRelative are not set either and keep the 0 from Clear.
// Which group holds values thus shows which conversion ran.
PlatformStru_InstrumentMarginRate& PlatformStru_InstrumentMarginRate::FromCtpOption(
    const CThostFtdcOptionInstrTradeCostField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    HedgeFlag = src.HedgeFlag;
    FixedMargin = src.FixedMargin;
    MiniMargin = src.MiniMargin;
    Royalty = src.Royalty;
    ExchFixedMargin = src.ExchFixedMargin;
    ExchMiniMargin = src.ExchMiniMargin;
    return *this;
}
