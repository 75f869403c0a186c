// Records that cross deliverables byte for byte: the instrument and the quote. The terminal
// hands them to the option price-list library and to plug-in programs as plain memory, so
// their layout, size and no-value markers are fixed.
#pragma once
#include <cstddef>
#include <cstdint>

// Defines two plain-memory records, one for an instrument and one for a quote, the markers for
// values that were not given, and compile-time checks that pin where fields lie. A record starts
// through Clear in its constructor and is filled by FromCtp, which resets it before copying, so
// nothing of an earlier fill is left over. The two reset differently: the instrument to zeros, the
// quote to markers in its prices and volumes. Code that reads a quote must therefore test for the
// markers before it calculates.
struct CThostFtdcInstrumentField;
struct CThostFtdcDepthMarketDataField;

// The no-value markers of the platform records: the largest double and 0xFEEEFEEE.
constexpr double UNSET_DOUBLE = 1.7976931348623157e308;
// As a signed number this is -17891602, so a difference with an unset volume gives a wrong but
// ordinary-looking figure: compare for equality before doing arithmetic. UNSET_DOUBLE is finite,
// so std::isfinite does not catch it either.
constexpr int32_t UNSET_INT = static_cast<int32_t>(0xFEEEFEEEu);

#pragma pack(push, 8)

// Text fields have fixed widths, and the option board reads them up to the width or the first zero
// byte, whichever comes first. A field put in the middle moves the ones behind it and breaks the
// offset checks below.
struct PlatformStru_InstrumentInfo {
    char InstrumentID[64];
    char ExchangeID[9];
    char InstrumentName[64];
    char ExchangeInstID[31];
    char ProductID[64];
    char ProductClass;  // '1' futures, '2' options, '3' combination, '4' spot, '5' EFP, '6' spot options
    // Three padding bytes come before this field: ProductClass ends at 233 and a 4-byte integer
    // starts at a multiple of 4, hence 236.
    int32_t DeliveryYear;
    int32_t DeliveryMonth;
    int32_t MaxMarketOrderVolume;
    int32_t MinMarketOrderVolume;
    int32_t MaxLimitOrderVolume;
    int32_t MinLimitOrderVolume;
    int32_t VolumeMultiple;
    double PriceTick;
    char CreateDate[9];
    char OpenDate[9];
    char ExpireDate[9];
    char StartDelivDate[9];
    char EndDelivDate[9];
    char InstLifePhase;
    int32_t IsTrading;
    char PositionType;
    char PositionDateType;
    double LongMarginRatio;
    double ShortMarginRatio;
    char MaxMarginSideAlgorithm;
    // These 31 bytes run from 345 to 376, a multiple of 8, so StrikePrice follows without padding.
    // One byte more here would push StrikePrice to 384.
    char UnderlyingInstrID[31];
    double StrikePrice;
    // The option board takes '1' as a call and any other value as a put, including the zero byte
    // that Clear leaves.
    char OptionsType;  // '1' call, '2' put
    double UnderlyingMultiple;
    char CombinationType;
    int32_t CombMarginDiscountMode;        // of the instrument's exchange, 0 to 4
    int32_t UnwindPriorities;              // 0 or 1: order in which closes consume open lots
    int32_t reserved412;
    int32_t CloseTodayInstructionSupport;  // 0 or 1
    int32_t CloseInstructionSupport;       // 0 or 1
    char reserved424[16];                  // text, empty; copied into positions
    char reserved440[16];

    PlatformStru_InstrumentInfo() { Clear(); }
    // All zero.
    void Clear();
    // Zero-fills, then copies the CTP fields; the four exchange settings stay 0.
    PlatformStru_InstrumentInfo& FromCtp(const CThostFtdcInstrumentField& src);
};

// Each price level takes 32 bytes: an 8-byte price, a 4-byte volume and 4 bytes of alignment, once
// for bid and once for ask. The bid of level 5 therefore lies at 264 + 4 * 32 = 392. AveragePrice
// at 424 splits the ladder, and level 6 starts the same pattern again at 432.
struct PlatformStru_DepthMarketData {
    char TradingDay[9];
    char InstrumentID[64];
    char ExchangeID[9];
    char ExchangeInstID[31];
    // ExchangeInstID ends at 113, so seven padding bytes bring this double to 120.
    double LastPrice;
    double PreSettlementPrice;
    double PreClosePrice;
    double PreOpenInterest;
    double OpenPrice;
    double HighestPrice;
    double LowestPrice;
    // The running total of the day, not the size of one trade. VolumeSincePrevious turns two of
    // these into the amount traded between quotes.
    int32_t Volume;
    double Turnover;
    double OpenInterest;
    double ClosePrice;
    double SettlementPrice;
    double UpperLimitPrice;
    double LowerLimitPrice;
    double PreDelta;
    double CurrDelta;
    char UpdateTime[9];
    // UpdateTime ends at 257, and three padding bytes bring this integer to 260.
    int32_t UpdateMillisec;
    double BidPrice1;
    int32_t BidVolume1;
    double AskPrice1;
    int32_t AskVolume1;
    double BidPrice2;
    int32_t BidVolume2;
    double AskPrice2;
    int32_t AskVolume2;
    double BidPrice3;
    int32_t BidVolume3;
    double AskPrice3;
    int32_t AskVolume3;
    double BidPrice4;
    int32_t BidVolume4;
    double AskPrice4;
    int32_t AskVolume4;
    double BidPrice5;
    int32_t BidVolume5;
    double AskPrice5;
    int32_t AskVolume5;
    double AveragePrice;
    // Levels 6 to 10: never filled here, they keep their reset values.
    double BidPrice6;
    int32_t BidVolume6;
    double AskPrice6;
    int32_t AskVolume6;
    double BidPrice7;
    int32_t BidVolume7;
    double AskPrice7;
    int32_t AskVolume7;
    double BidPrice8;
    int32_t BidVolume8;
    double AskPrice8;
    int32_t AskVolume8;
    double BidPrice9;
    int32_t BidVolume9;
    double AskPrice9;
    int32_t AskVolume9;
    double BidPrice10;
    int32_t BidVolume10;
    double AskPrice10;
    int32_t AskVolume10;
    // Names the four bytes after AskVolume10 that would otherwise be padding before the double at
    // 592. Together with that volume it fills one 8-byte slot.
    int32_t reserved588;
    double SettlementPriceLong;
    double SettlementPriceShort;
    double reserved608[6];
    double PreSettlementPriceLong;
    double PreSettlementPriceShort;

    // A default-made quote holds the no-value markers, not zeros. Code that wants zeros has to
    // write them afterwards, as the board does for its previous quote.
    PlatformStru_DepthMarketData() { Clear(); }
    // Zero, then UNSET_DOUBLE in every price and amount, UNSET_INT in every volume.
    void Clear();
    // Resets, then copies the CTP quote (ActionDay is not kept).
    PlatformStru_DepthMarketData& FromCtp(const CThostFtdcDepthMarketDataField& src);
    // Returns the field as it stands, UNSET_DOUBLE included, so the caller still has to test the
    // result.
    double GetSettlementPriceEx() const { return SettlementPrice; }
    double GetPreSettlementPriceEx() const { return PreSettlementPrice; }
};

#pragma pack(pop)

// The volume traded since the previous quote, from the two quotes' day volumes: their
// difference, or the new quote's own volume when it is below the previous one (a new trading
// day counts from zero again). UNSET_INT when either volume is unset.
int32_t VolumeSincePrevious(int32_t previousVolume, int32_t volume);

// Stops the build when field f of record T does not start at byte off, and puts both names into
// the message. offsetof is meant for standard-layout types, so the records should keep their
// fields under one access level and gain no virtual functions.
#define QM_RECORD_AT(T, f, off) static_assert(offsetof(T, f) == (off), #T "::" #f " must be at " #off)

// The size check catches what the offset checks cannot: a field added or widened behind the last
// one. Here 440 + 16 = 456, which is a multiple of 8, so no tail padding is needed between the
// elements of an array.
static_assert(sizeof(PlatformStru_InstrumentInfo) == 456, "instrument record is 456 bytes");
QM_RECORD_AT(PlatformStru_InstrumentInfo, ExchangeID, 64);
QM_RECORD_AT(PlatformStru_InstrumentInfo, InstrumentName, 73);
QM_RECORD_AT(PlatformStru_InstrumentInfo, ExchangeInstID, 137);
QM_RECORD_AT(PlatformStru_InstrumentInfo, ProductID, 168);
QM_RECORD_AT(PlatformStru_InstrumentInfo, ProductClass, 232);
QM_RECORD_AT(PlatformStru_InstrumentInfo, DeliveryYear, 236);
QM_RECORD_AT(PlatformStru_InstrumentInfo, DeliveryMonth, 240);
QM_RECORD_AT(PlatformStru_InstrumentInfo, MaxMarketOrderVolume, 244);
QM_RECORD_AT(PlatformStru_InstrumentInfo, MinMarketOrderVolume, 248);
QM_RECORD_AT(PlatformStru_InstrumentInfo, MaxLimitOrderVolume, 252);
QM_RECORD_AT(PlatformStru_InstrumentInfo, MinLimitOrderVolume, 256);
QM_RECORD_AT(PlatformStru_InstrumentInfo, VolumeMultiple, 260);
QM_RECORD_AT(PlatformStru_InstrumentInfo, PriceTick, 264);
QM_RECORD_AT(PlatformStru_InstrumentInfo, CreateDate, 272);
QM_RECORD_AT(PlatformStru_InstrumentInfo, OpenDate, 281);
QM_RECORD_AT(PlatformStru_InstrumentInfo, ExpireDate, 290);
QM_RECORD_AT(PlatformStru_InstrumentInfo, StartDelivDate, 299);
QM_RECORD_AT(PlatformStru_InstrumentInfo, EndDelivDate, 308);
QM_RECORD_AT(PlatformStru_InstrumentInfo, InstLifePhase, 317);
QM_RECORD_AT(PlatformStru_InstrumentInfo, IsTrading, 320);
QM_RECORD_AT(PlatformStru_InstrumentInfo, PositionType, 324);
QM_RECORD_AT(PlatformStru_InstrumentInfo, PositionDateType, 325);
QM_RECORD_AT(PlatformStru_InstrumentInfo, LongMarginRatio, 328);
QM_RECORD_AT(PlatformStru_InstrumentInfo, ShortMarginRatio, 336);
QM_RECORD_AT(PlatformStru_InstrumentInfo, MaxMarginSideAlgorithm, 344);
QM_RECORD_AT(PlatformStru_InstrumentInfo, UnderlyingInstrID, 345);
QM_RECORD_AT(PlatformStru_InstrumentInfo, StrikePrice, 376);
QM_RECORD_AT(PlatformStru_InstrumentInfo, OptionsType, 384);
QM_RECORD_AT(PlatformStru_InstrumentInfo, UnderlyingMultiple, 392);
QM_RECORD_AT(PlatformStru_InstrumentInfo, CombinationType, 400);
QM_RECORD_AT(PlatformStru_InstrumentInfo, CombMarginDiscountMode, 404);
QM_RECORD_AT(PlatformStru_InstrumentInfo, UnwindPriorities, 408);
QM_RECORD_AT(PlatformStru_InstrumentInfo, reserved412, 412);
QM_RECORD_AT(PlatformStru_InstrumentInfo, CloseTodayInstructionSupport, 416);
QM_RECORD_AT(PlatformStru_InstrumentInfo, CloseInstructionSupport, 420);
QM_RECORD_AT(PlatformStru_InstrumentInfo, reserved424, 424);
QM_RECORD_AT(PlatformStru_InstrumentInfo, reserved440, 440);

// The last double starts at 664 and ends at 672, so the record has no tail padding.
static_assert(sizeof(PlatformStru_DepthMarketData) == 672, "quote record is 672 bytes");
QM_RECORD_AT(PlatformStru_DepthMarketData, InstrumentID, 9);
QM_RECORD_AT(PlatformStru_DepthMarketData, ExchangeID, 73);
QM_RECORD_AT(PlatformStru_DepthMarketData, ExchangeInstID, 82);
QM_RECORD_AT(PlatformStru_DepthMarketData, LastPrice, 120);
QM_RECORD_AT(PlatformStru_DepthMarketData, PreSettlementPrice, 128);
QM_RECORD_AT(PlatformStru_DepthMarketData, PreClosePrice, 136);
QM_RECORD_AT(PlatformStru_DepthMarketData, PreOpenInterest, 144);
QM_RECORD_AT(PlatformStru_DepthMarketData, OpenPrice, 152);
QM_RECORD_AT(PlatformStru_DepthMarketData, HighestPrice, 160);
QM_RECORD_AT(PlatformStru_DepthMarketData, LowestPrice, 168);
QM_RECORD_AT(PlatformStru_DepthMarketData, Volume, 176);
QM_RECORD_AT(PlatformStru_DepthMarketData, Turnover, 184);
QM_RECORD_AT(PlatformStru_DepthMarketData, OpenInterest, 192);
QM_RECORD_AT(PlatformStru_DepthMarketData, ClosePrice, 200);
QM_RECORD_AT(PlatformStru_DepthMarketData, SettlementPrice, 208);
QM_RECORD_AT(PlatformStru_DepthMarketData, UpperLimitPrice, 216);
QM_RECORD_AT(PlatformStru_DepthMarketData, LowerLimitPrice, 224);
QM_RECORD_AT(PlatformStru_DepthMarketData, PreDelta, 232);
QM_RECORD_AT(PlatformStru_DepthMarketData, CurrDelta, 240);
QM_RECORD_AT(PlatformStru_DepthMarketData, UpdateTime, 248);
QM_RECORD_AT(PlatformStru_DepthMarketData, UpdateMillisec, 260);
QM_RECORD_AT(PlatformStru_DepthMarketData, BidPrice1, 264);
QM_RECORD_AT(PlatformStru_DepthMarketData, BidVolume1, 272);
QM_RECORD_AT(PlatformStru_DepthMarketData, AskPrice1, 280);
QM_RECORD_AT(PlatformStru_DepthMarketData, AskVolume1, 288);
// Levels 2 to 4 have no check of their own. With level 1 and level 5 pinned, a change of size
// between them shows up here.
QM_RECORD_AT(PlatformStru_DepthMarketData, BidPrice5, 392);
QM_RECORD_AT(PlatformStru_DepthMarketData, AskVolume5, 416);
QM_RECORD_AT(PlatformStru_DepthMarketData, AveragePrice, 424);
QM_RECORD_AT(PlatformStru_DepthMarketData, BidPrice6, 432);
QM_RECORD_AT(PlatformStru_DepthMarketData, AskVolume6, 456);
QM_RECORD_AT(PlatformStru_DepthMarketData, BidPrice10, 560);
QM_RECORD_AT(PlatformStru_DepthMarketData, AskVolume10, 584);
QM_RECORD_AT(PlatformStru_DepthMarketData, reserved588, 588);
QM_RECORD_AT(PlatformStru_DepthMarketData, SettlementPriceLong, 592);
QM_RECORD_AT(PlatformStru_DepthMarketData, SettlementPriceShort, 600);
QM_RECORD_AT(PlatformStru_DepthMarketData, reserved608, 608);
QM_RECORD_AT(PlatformStru_DepthMarketData, PreSettlementPriceLong, 656);
QM_RECORD_AT(PlatformStru_DepthMarketData, PreSettlementPriceShort, 664);
