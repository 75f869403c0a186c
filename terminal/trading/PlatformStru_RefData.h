// Product and rate records. Binary formats: sizes and offsets are checked below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"

#pragma pack(push, 8)

// Commission rates of one instrument, for futures and options alike. Each fee comes as a pair, one
// ratio by money and one by volume, and a field without a value holds a marker, not 0.
struct PlatformStru_InstrumentCommissionRate {
    char InstrumentID[31];
    // This single byte fills the text before it up to 32.
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    double OpenRatioByMoney;
    double OpenRatioByVolume;
    double CloseRatioByMoney;
    double CloseRatioByVolume;
    double CloseTodayRatioByMoney;
    double CloseTodayRatioByVolume;
    // The strike pair is filled by FromCtpOption only.
    double StrikeRatioByMoney;
    double StrikeRatioByVolume;

    // Construction goes through Clear, so a default record has marked ratios and cannot be
    // mistaken for one with zero fees.
    PlatformStru_InstrumentCommissionRate() { Clear(); }
    void Clear();
    PlatformStru_InstrumentCommissionRate& FromCtp(const CThostFtdcInstrumentCommissionRateField& src);
    PlatformStru_InstrumentCommissionRate& FromCtpOption(const CThostFtdcOptionInstrCommRateField& src);
};

// Margin data of one instrument in two groups: ratios for the long and short side, filled by
// FromCtp, and amounts, filled by FromCtpOption. Neither conversion fills both.
struct PlatformStru_InstrumentMarginRate {
    char InstrumentID[31];
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    // The one byte that sets this layout apart from the commission record: it sits at 56 and
    // pushes the first double to 64.
    char HedgeFlag;
    double LongMarginRatioByMoney;
    double LongMarginRatioByVolume;
    double ShortMarginRatioByMoney;
    double ShortMarginRatioByVolume;
    // Four bytes at 96, followed by four bytes of padding before the next double.
    int32_t IsRelative;
    double FixedMargin;
    double MiniMargin;
    double Royalty;
    double ExchFixedMargin;
    double ExchMiniMargin;

    PlatformStru_InstrumentMarginRate() { Clear(); }
    // Also the way to reuse a record; both conversions call it themselves.
    void Clear();
    PlatformStru_InstrumentMarginRate& FromCtp(const CThostFtdcInstrumentMarginRateField& src);
    PlatformStru_InstrumentMarginRate& FromCtpOption(const CThostFtdcOptionInstrTradeCostField& src);
};

#pragma pack(pop)

// Sizes and offsets.
static_assert(sizeof(PlatformStru_InstrumentCommissionRate) == 120, "PlatformStru_InstrumentCommissionRate is 120 bytes");
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, InvestorRange, 31);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, BrokerID, 32);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, InvestorID, 43);
// 31 + 1 + 11 + 13 = 56 is already a multiple of 8, so no padding is needed and eight doubles end
// at 120.
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, OpenRatioByMoney, 56);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, OpenRatioByVolume, 64);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, CloseRatioByMoney, 72);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, CloseRatioByVolume, 80);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, CloseTodayRatioByMoney, 88);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, CloseTodayRatioByVolume, 96);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, StrikeRatioByMoney, 104);
QM_RECORD_AT(PlatformStru_InstrumentCommissionRate, StrikeRatioByVolume, 112);
static_assert(sizeof(PlatformStru_InstrumentMarginRate) == 144, "PlatformStru_InstrumentMarginRate is 144 bytes");
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, InvestorRange, 31);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, BrokerID, 32);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, InvestorID, 43);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, HedgeFlag, 56);
// HedgeFlag ends at 57; seven padding bytes lead to 64.
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, LongMarginRatioByMoney, 64);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, LongMarginRatioByVolume, 72);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, ShortMarginRatioByMoney, 80);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, ShortMarginRatioByVolume, 88);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, IsRelative, 96);
// IsRelative ends at 100 and a double needs a multiple of 8, hence 104; five doubles from there
// end at 144.
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, FixedMargin, 104);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, MiniMargin, 112);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, Royalty, 120);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, ExchFixedMargin, 128);
QM_RECORD_AT(PlatformStru_InstrumentMarginRate, ExchMiniMargin, 136);
