/*
 * Converts instrument and quote records of the CTP interface into the platform's own fixed-layout
 * records, and derives the volume traded between two readings of a running total. Each FromCtp
 * first calls its record's Clear, then overwrites the fields that CTP supplies, so a reused record
 * keeps nothing from its previous content. Fields without a CTP source stay as Clear left them:
 * zero in an instrument record, the no-value markers for prices and volumes in a quote. Nothing is
 * shared between calls except the record itself.
 */
#include "shared/SharedRecords.h"

#include <cstring>

#include "platform/ctp/CtpFields.h"
#include "shared/RecordText.h"

using qm::CopyText;

// Leaves numbers at zero, not at the no-value markers, so a cleared StrikePrice or PriceTick can't
// be told from a real zero. The byte-wise fill requires the record to stay a plain struct without
// virtual functions or owning members.
void PlatformStru_InstrumentInfo::Clear() { std::memset(this, 0, sizeof *this); }

PlatformStru_InstrumentInfo& PlatformStru_InstrumentInfo::FromCtp(const CThostFtdcInstrumentField& src) {
    Clear();
    // CopyText takes both widths from the array types: a source without a terminating zero is read
    // no further than its slot, and a text too long for the target is cut to leave room for the
    // zero.
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(InstrumentName, src.InstrumentName);
    CopyText(ExchangeInstID, src.ExchangeInstID);
    CopyText(ProductID, src.ProductID);
    ProductClass = src.ProductClass;
    DeliveryYear = src.DeliveryYear;
    DeliveryMonth = src.DeliveryMonth;
    MaxMarketOrderVolume = src.MaxMarketOrderVolume;
    MinMarketOrderVolume = src.MinMarketOrderVolume;
    MaxLimitOrderVolume = src.MaxLimitOrderVolume;
    MinLimitOrderVolume = src.MinLimitOrderVolume;
    VolumeMultiple = src.VolumeMultiple;
    PriceTick = src.PriceTick;
    CopyText(CreateDate, src.CreateDate);
    CopyText(OpenDate, src.OpenDate);
    CopyText(ExpireDate, src.ExpireDate);
    CopyText(StartDelivDate, src.StartDelivDate);
    CopyText(EndDelivDate, src.EndDelivDate);
    InstLifePhase = src.InstLifePhase;
    IsTrading = src.IsTrading;
    PositionType = src.PositionType;
    PositionDateType = src.PositionDateType;
    LongMarginRatio = src.LongMarginRatio;
    ShortMarginRatio = src.ShortMarginRatio;
    MaxMarginSideAlgorithm = src.MaxMarginSideAlgorithm;
    CopyText(UnderlyingInstrID, src.UnderlyingInstrID);
    StrikePrice = src.StrikePrice;
    OptionsType = src.OptionsType;
    UnderlyingMultiple = src.UnderlyingMultiple;
    CombinationType = src.CombinationType;
    return *this;
}

void PlatformStru_DepthMarketData::Clear() {
    // Must come before the marker loops, which it would otherwise wipe out. Fields missing from
    // the two lists, such as UpdateMillisec, keep this zero, so a new price or volume has to be
    // added to its list to start as unset.
    std::memset(this, 0, sizeof *this);
    double* const prices[] = {
        &LastPrice, &PreSettlementPrice, &PreClosePrice, &PreOpenInterest, &OpenPrice, &HighestPrice,
        &LowestPrice, &Turnover, &OpenInterest, &ClosePrice, &SettlementPrice, &UpperLimitPrice,
        &LowerLimitPrice, &PreDelta, &CurrDelta, &AveragePrice, &SettlementPriceLong,
        &SettlementPriceShort, &PreSettlementPriceLong, &PreSettlementPriceShort,
        &BidPrice1, &AskPrice1, &BidPrice2, &AskPrice2, &BidPrice3, &AskPrice3, &BidPrice4, &AskPrice4,
        &BidPrice5, &AskPrice5, &BidPrice6, &AskPrice6, &BidPrice7, &AskPrice7, &BidPrice8, &AskPrice8,
        &BidPrice9, &AskPrice9, &BidPrice10, &AskPrice10};
    for (double* p : prices) *p = UNSET_DOUBLE;
    for (double& d : reserved608) d = UNSET_DOUBLE;
    int32_t* const volumes[] = {
        &Volume, &reserved588,
        &BidVolume1, &AskVolume1, &BidVolume2, &AskVolume2, &BidVolume3, &AskVolume3, &BidVolume4,
        &AskVolume4, &BidVolume5, &AskVolume5, &BidVolume6, &AskVolume6, &BidVolume7, &AskVolume7,
        &BidVolume8, &AskVolume8, &BidVolume9, &AskVolume9, &BidVolume10, &AskVolume10};
    for (int32_t* v : volumes) *v = UNSET_INT;
}

// Equal readings give 0, and 1200 followed by 1250 gives 50. A smaller total is taken as a
// restarted count, so 1200 followed by 30 gives 30. If either reading is unset, so is the result.
int32_t VolumeSincePrevious(int32_t previousVolume, int32_t volume) {
    if (previousVolume == UNSET_INT || volume == UNSET_INT) return UNSET_INT;
    if (volume < previousVolume) return volume;
    // Subtracting in 64 bits avoids overflow when the previous total is negative: from -10 to
    // 2147483640 the difference is 2147483650, above INT32_MAX, so the new total is returned
    // instead.
    const int64_t diff = int64_t(volume) - previousVolume;
    return diff <= INT32_MAX ? int32_t(diff) : volume;
}

PlatformStru_DepthMarketData& PlatformStru_DepthMarketData::FromCtp(const CThostFtdcDepthMarketDataField& src) {
    Clear();
    CopyText(TradingDay, src.TradingDay);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(ExchangeInstID, src.ExchangeInstID);
    LastPrice = src.LastPrice;
    PreSettlementPrice = src.PreSettlementPrice;
    PreClosePrice = src.PreClosePrice;
    PreOpenInterest = src.PreOpenInterest;
    OpenPrice = src.OpenPrice;
    HighestPrice = src.HighestPrice;
    LowestPrice = src.LowestPrice;
    Volume = src.Volume;
    Turnover = src.Turnover;
    OpenInterest = src.OpenInterest;
    ClosePrice = src.ClosePrice;
    SettlementPrice = src.SettlementPrice;
    UpperLimitPrice = src.UpperLimitPrice;
    LowerLimitPrice = src.LowerLimitPrice;
    PreDelta = src.PreDelta;
    CurrDelta = src.CurrDelta;
    CopyText(UpdateTime, src.UpdateTime);
    UpdateMillisec = src.UpdateMillisec;
    BidPrice1 = src.BidPrice1;
    BidVolume1 = src.BidVolume1;
    AskPrice1 = src.AskPrice1;
    AskVolume1 = src.AskVolume1;
    BidPrice2 = src.BidPrice2;
    BidVolume2 = src.BidVolume2;
    AskPrice2 = src.AskPrice2;
    AskVolume2 = src.AskVolume2;
    BidPrice3 = src.BidPrice3;
    BidVolume3 = src.BidVolume3;
    AskPrice3 = src.AskPrice3;
    AskVolume3 = src.AskVolume3;
    BidPrice4 = src.BidPrice4;
    BidVolume4 = src.BidVolume4;
    AskPrice4 = src.AskPrice4;
    AskVolume4 = src.AskVolume4;
    BidPrice5 = src.BidPrice5;
    BidVolume5 = src.BidVolume5;
    AskPrice5 = src.AskPrice5;
    AskVolume5 = src.AskVolume5;
    // Last of the copied values; bid and ask levels 6 to 10 and the separate long and short
    // settlement prices still hold their markers.
    AveragePrice = src.AveragePrice;
    return *this;
}
