// Position, position-detail and combination-detail records with their keys.
// Binary formats: sizes, offsets and no-value markers are fixed and checked below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru_KeyText.h"
#include "terminal/trading/PlatformStru_Orders.h"

#pragma pack(push, 8)

// One leg's detail within a combination position. Member order, types and array lengths make up
// the binary format, so inserting or widening a field shifts everything behind it and trips the
// checks at the end.
struct PlatformStru_PositionDetailComb {
    char TradingDay[9];
    char OpenDate[9];
    char ExchangeID[9];
    // The three 9-byte texts end at 27, so one padding byte precedes this field at 28.
    int32_t SettlementID;
    char BrokerID[11];
    char InvestorID[13];
    char ComTradeID[21];
    char TradeID[21];
    char InstrumentID[31];
    char HedgeFlag;
    char Direction;
    int32_t TotalAmt;
    double Margin;
    double ExchMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    int32_t LegID;
    int32_t LegMultiple;
    char CombInstrumentID[31];
    char Account[32];
    // Two names for the same byte: writing one changes the other.
    union { uint8_t reserved239; uint8_t IsToday; };
    int32_t RecordID;
    int32_t UpdateSeq;
    // Last used byte, at 248; seven bytes of tail padding bring the record to 256, a multiple of 8
    // as the doubles require.
    union { uint8_t reserved248; uint8_t IsNew; };

    // A new record starts with its no-value markers in place, not with plain zeros.
    PlatformStru_PositionDetailComb() { Clear(); }
    void Clear();
    PlatformStru_PositionDetailComb& FromCtp(const CThostFtdcInvestorPositionCombineDetailField& src);
};

// Keys: texts as in the order keys.

struct PositionDetailKey {
    // All members are char arrays or single chars, so the key has no padding: 32 + 32 + 16 + 32 +
    // 3 = 115 bytes.
    char Account[32];
    char InstrumentID[32];
    char OpenDate[16];
    char TradeID[32];
    // Taken from the detail's trade direction, which is not the coding PositionKey uses for
    // PosiDirection.
    char Direction;
    char TradeType;
    char HedgeFlag;

    PositionDetailKey();
    explicit PositionDetailKey(const PlatformStru_PositionDetail& detail);
    bool operator<(const PositionDetailKey& other) const;
};

#pragma pack(pop)

// Inline: the positions' maps compare keys on every look-up.
inline bool PositionKey::operator<(const PositionKey& o) const {
    // The first differing part decides; later parts are looked at only when all earlier ones are
    // equal.
    if (const int c = CompareKeyText(Account, o.Account)) return c < 0;
    if (const int c = CompareKeyText(InstrumentID, o.InstrumentID)) return c < 0;
    // Compared as unsigned because the sign of plain char depends on the compiler: byte 0x80 would
    // sort below 0 where char is signed.
    if (PosiDirection != o.PosiDirection)
        return static_cast<unsigned char>(PosiDirection) < static_cast<unsigned char>(o.PosiDirection);
    return static_cast<unsigned char>(HedgeFlag) < static_cast<unsigned char>(o.HedgeFlag);
}

// Sizes and offsets.
static_assert(sizeof(PlatformStru_PositionDetailComb) == 256, "PlatformStru_PositionDetailComb is 256 bytes");
// InstrumentID ends at 129 and the two flags at 131, so one padding byte aligns this to 132.
QM_RECORD_AT(PlatformStru_PositionDetailComb, TotalAmt, 132);
QM_RECORD_AT(PlatformStru_PositionDetailComb, Margin, 136);
QM_RECORD_AT(PlatformStru_PositionDetailComb, ExchMargin, 144);
QM_RECORD_AT(PlatformStru_PositionDetailComb, MarginRateByMoney, 152);
QM_RECORD_AT(PlatformStru_PositionDetailComb, MarginRateByVolume, 160);
QM_RECORD_AT(PlatformStru_PositionDetailComb, LegID, 168);
QM_RECORD_AT(PlatformStru_PositionDetailComb, LegMultiple, 172);
QM_RECORD_AT(PlatformStru_PositionDetailComb, CombInstrumentID, 176);
// Follows directly on the 31 bytes from 176; char arrays need no alignment, so an odd offset is
// fine.
QM_RECORD_AT(PlatformStru_PositionDetailComb, Account, 207);
QM_RECORD_AT(PlatformStru_PositionDetailComb, reserved239, 239);
QM_RECORD_AT(PlatformStru_PositionDetailComb, RecordID, 240);
QM_RECORD_AT(PlatformStru_PositionDetailComb, UpdateSeq, 244);
QM_RECORD_AT(PlatformStru_PositionDetailComb, reserved248, 248);
static_assert(sizeof(PositionDetailKey) == 115, "PositionDetailKey is 115 bytes");
QM_RECORD_AT(PositionDetailKey, InstrumentID, 32);
QM_RECORD_AT(PositionDetailKey, OpenDate, 64);
QM_RECORD_AT(PositionDetailKey, TradeID, 80);
QM_RECORD_AT(PositionDetailKey, Direction, 112);
QM_RECORD_AT(PositionDetailKey, TradeType, 113);
QM_RECORD_AT(PositionDetailKey, HedgeFlag, 114);
