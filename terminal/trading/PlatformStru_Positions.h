// Position, position-detail and combination-detail records with their keys.
// Binary formats: sizes, offsets and no-value markers are fixed and checked below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru_KeyText.h"
#include "terminal/trading/PlatformStru_Orders.h"

#pragma pack(push, 8)

struct PlatformStru_Position {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char PosiDirection;  // '1' net, '2' long, '3' short
    char HedgeFlag;
    char PositionDate;
    char TradingDay[9];
    int32_t SettlementID;
    int32_t Position;
    int32_t TodayPosition;
    int32_t YdPosition;
    int32_t OpenVolume;
    int32_t CloseVolume;
    double OpenAmount;
    double CloseAmount;
    double PositionCost;
    double OpenCost;
    int32_t LongFrozen;
    int32_t ShortFrozen;
    double LongFrozenAmount;
    double ShortFrozenAmount;
    double FrozenMargin;
    double FrozenCommission;
    double FrozenCash;
    double Commission;
    double PreMargin;
    double UseMargin;
    double ExchangeMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    double CashIn;
    double PositionProfit;
    double CloseProfit;
    double CloseProfitByDate;
    double CloseProfitByTrade;
    double PreSettlementPrice;
    double SettlementPrice;
    int32_t CombPosition;
    int32_t CombLongFrozen;
    int32_t CombShortFrozen;
    int32_t StrikeFrozen;
    double StrikeFrozenAmount;
    int32_t AbandonFrozen;
    double StrikeFrozenCommission;
    double StrikeFrozenMargin;
    char Account[32];
    char ExchangeID[9];
    double PositionProfitByTrade;
    union { double TotalProfit; double TotalProfitByDate; };  // CloseProfitByDate + PositionProfit
    union { int32_t CloseFrozenTotal; int32_t TotalCloseOrderVolume; };
    union { int32_t CloseFrozenVolume; int32_t CloseOrderVolume; };
    union { int32_t CloseFrozenTodayPart; int32_t CloseOrderVolumeTdPart; };
    union { int32_t CloseFrozenYdPart; int32_t CloseOrderVolumeYdPart; };
    union { int32_t CloseTodayFrozenVolume; int32_t CloseTodayOrderVolume; };
    union { int32_t CloseYdFrozenVolume; int32_t CloseYesterdayOrderVolume; };
    int32_t CanCloseVolume;
    int32_t CanCloseTodayVolume;
    union { int32_t CanCloseYdVolume; int32_t CanCloseYesterdayVolume; };
    union { double AvgPositionPrice; double AveragePositionPrice; };
    union { double AvgOpenPrice; double AverageOpenPrice; };
    int32_t reserved448;
    int32_t YdPositionRemain;
    union { double ValuationPrice; double CurPrice; };        // price of the last profit calculation
    union { double PositionMargin; double UseMarginEx; };    // margin the funds use
    double PriceTick;
    char reserved480[16];  // text copied from the instrument record
    char reserved496[80];
    int32_t RecordID;
    int32_t UpdateSeq;
    uint8_t reserved584;

    PlatformStru_Position() { Clear(); }
    void Clear();
    PlatformStru_Position& FromCtp(const CThostFtdcInvestorPositionField& src);
};

struct PlatformStru_PositionDetail {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char HedgeFlag;
    char Direction;
    char OpenDate[9];
    char TradeID[21];
    int32_t Volume;
    double OpenPrice;
    char TradingDay[9];
    int32_t SettlementID;
    char TradeType;
    char CombInstrumentID[31];
    char ExchangeID[9];
    double CloseProfitByDate;
    double CloseProfitByTrade;
    double PositionProfitByDate;
    double PositionProfitByTrade;
    double Margin;
    double ExchMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    double LastSettlementPrice;
    double SettlementPrice;
    int32_t CloseVolume;
    double CloseAmount;
    int32_t reserved264;
    int32_t reserved268;
    double reserved272[9];
    char Account[32];
    union { double reserved376; double CurPrice; };
    union { double DetailMargin; double MarginEx; };  // Margin as queried, then as computed
    double PriceTick;
    union { uint8_t bToday; uint8_t IsToday; };        // OpenDate is the current trading day
    char OpenTime[9];                                  // "HH:MM:SS"; "00:00:00" before today
    union { int32_t OpenTimeValue; int32_t OpenTimeStamp; };  // OpenDate + OpenTime, seconds
    int32_t RecordID;
    int32_t UpdateSeq;
    union { uint8_t reserved424; uint8_t IsNew; };

    PlatformStru_PositionDetail() { Clear(); }
    void Clear();
    PlatformStru_PositionDetail& FromCtp(const CThostFtdcInvestorPositionDetailField& src);
};

struct PlatformStru_PositionDetailComb {
    char TradingDay[9];
    char OpenDate[9];
    char ExchangeID[9];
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
    union { uint8_t reserved239; uint8_t IsToday; };
    int32_t RecordID;
    int32_t UpdateSeq;
    union { uint8_t reserved248; uint8_t IsNew; };

    PlatformStru_PositionDetailComb() { Clear(); }
    void Clear();
    PlatformStru_PositionDetailComb& FromCtp(const CThostFtdcInvestorPositionCombineDetailField& src);
};

// Keys: texts as in the order keys.

struct PositionKey {
    char Account[32];
    char InstrumentID[32];
    char PosiDirection;
    char HedgeFlag;

    PositionKey();
    explicit PositionKey(const PlatformStru_Position& position);
    PositionKey(const char* account, const char* instrumentID, char posiDirection, char hedgeFlag);
    // The position a waiting order freezes.
    explicit PositionKey(const PlatformStru_OrderInfo& order);
    bool operator<(const PositionKey& other) const;
};

struct PositionDetailKey {
    char Account[32];
    char InstrumentID[32];
    char OpenDate[16];
    char TradeID[32];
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
    if (const int c = CompareKeyText(Account, o.Account)) return c < 0;
    if (const int c = CompareKeyText(InstrumentID, o.InstrumentID)) return c < 0;
    if (PosiDirection != o.PosiDirection)
        return static_cast<unsigned char>(PosiDirection) < static_cast<unsigned char>(o.PosiDirection);
    return static_cast<unsigned char>(HedgeFlag) < static_cast<unsigned char>(o.HedgeFlag);
}

// Sizes and offsets.
static_assert(sizeof(PlatformStru_Position) == 592, "PlatformStru_Position is 592 bytes");
QM_RECORD_AT(PlatformStru_Position, InstrumentID, 0);
QM_RECORD_AT(PlatformStru_Position, BrokerID, 31);
QM_RECORD_AT(PlatformStru_Position, InvestorID, 42);
QM_RECORD_AT(PlatformStru_Position, PosiDirection, 55);
QM_RECORD_AT(PlatformStru_Position, HedgeFlag, 56);
QM_RECORD_AT(PlatformStru_Position, PositionDate, 57);
QM_RECORD_AT(PlatformStru_Position, TradingDay, 58);
QM_RECORD_AT(PlatformStru_Position, SettlementID, 68);
QM_RECORD_AT(PlatformStru_Position, Position, 72);
QM_RECORD_AT(PlatformStru_Position, TodayPosition, 76);
QM_RECORD_AT(PlatformStru_Position, YdPosition, 80);
QM_RECORD_AT(PlatformStru_Position, OpenVolume, 84);
QM_RECORD_AT(PlatformStru_Position, CloseVolume, 88);
QM_RECORD_AT(PlatformStru_Position, OpenAmount, 96);
QM_RECORD_AT(PlatformStru_Position, CloseAmount, 104);
QM_RECORD_AT(PlatformStru_Position, PositionCost, 112);
QM_RECORD_AT(PlatformStru_Position, OpenCost, 120);
QM_RECORD_AT(PlatformStru_Position, LongFrozen, 128);
QM_RECORD_AT(PlatformStru_Position, ShortFrozen, 132);
QM_RECORD_AT(PlatformStru_Position, LongFrozenAmount, 136);
QM_RECORD_AT(PlatformStru_Position, ShortFrozenAmount, 144);
QM_RECORD_AT(PlatformStru_Position, FrozenMargin, 152);
QM_RECORD_AT(PlatformStru_Position, FrozenCommission, 160);
QM_RECORD_AT(PlatformStru_Position, FrozenCash, 168);
QM_RECORD_AT(PlatformStru_Position, Commission, 176);
QM_RECORD_AT(PlatformStru_Position, PreMargin, 184);
QM_RECORD_AT(PlatformStru_Position, UseMargin, 192);
QM_RECORD_AT(PlatformStru_Position, ExchangeMargin, 200);
QM_RECORD_AT(PlatformStru_Position, MarginRateByMoney, 208);
QM_RECORD_AT(PlatformStru_Position, MarginRateByVolume, 216);
QM_RECORD_AT(PlatformStru_Position, CashIn, 224);
QM_RECORD_AT(PlatformStru_Position, PositionProfit, 232);
QM_RECORD_AT(PlatformStru_Position, CloseProfit, 240);
QM_RECORD_AT(PlatformStru_Position, CloseProfitByDate, 248);
QM_RECORD_AT(PlatformStru_Position, CloseProfitByTrade, 256);
QM_RECORD_AT(PlatformStru_Position, PreSettlementPrice, 264);
QM_RECORD_AT(PlatformStru_Position, SettlementPrice, 272);
QM_RECORD_AT(PlatformStru_Position, CombPosition, 280);
QM_RECORD_AT(PlatformStru_Position, CombLongFrozen, 284);
QM_RECORD_AT(PlatformStru_Position, CombShortFrozen, 288);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozen, 292);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozenAmount, 296);
QM_RECORD_AT(PlatformStru_Position, AbandonFrozen, 304);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozenCommission, 312);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozenMargin, 320);
QM_RECORD_AT(PlatformStru_Position, Account, 328);
QM_RECORD_AT(PlatformStru_Position, ExchangeID, 360);
QM_RECORD_AT(PlatformStru_Position, PositionProfitByTrade, 376);
QM_RECORD_AT(PlatformStru_Position, TotalProfit, 384);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenTotal, 392);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenVolume, 396);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenTodayPart, 400);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenYdPart, 404);
QM_RECORD_AT(PlatformStru_Position, CloseTodayFrozenVolume, 408);
QM_RECORD_AT(PlatformStru_Position, CloseYdFrozenVolume, 412);
QM_RECORD_AT(PlatformStru_Position, CanCloseVolume, 416);
QM_RECORD_AT(PlatformStru_Position, CanCloseTodayVolume, 420);
QM_RECORD_AT(PlatformStru_Position, CanCloseYdVolume, 424);
QM_RECORD_AT(PlatformStru_Position, AvgPositionPrice, 432);
QM_RECORD_AT(PlatformStru_Position, AvgOpenPrice, 440);
QM_RECORD_AT(PlatformStru_Position, reserved448, 448);
QM_RECORD_AT(PlatformStru_Position, YdPositionRemain, 452);
QM_RECORD_AT(PlatformStru_Position, ValuationPrice, 456);
QM_RECORD_AT(PlatformStru_Position, PositionMargin, 464);
QM_RECORD_AT(PlatformStru_Position, PriceTick, 472);
QM_RECORD_AT(PlatformStru_Position, reserved480, 480);
QM_RECORD_AT(PlatformStru_Position, reserved496, 496);
QM_RECORD_AT(PlatformStru_Position, RecordID, 576);
QM_RECORD_AT(PlatformStru_Position, UpdateSeq, 580);
QM_RECORD_AT(PlatformStru_Position, reserved584, 584);
static_assert(sizeof(PlatformStru_PositionDetail) == 432, "PlatformStru_PositionDetail is 432 bytes");
QM_RECORD_AT(PlatformStru_PositionDetail, InstrumentID, 0);
QM_RECORD_AT(PlatformStru_PositionDetail, InvestorID, 42);
QM_RECORD_AT(PlatformStru_PositionDetail, HedgeFlag, 55);
QM_RECORD_AT(PlatformStru_PositionDetail, Direction, 56);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenDate, 57);
QM_RECORD_AT(PlatformStru_PositionDetail, TradeID, 66);
QM_RECORD_AT(PlatformStru_PositionDetail, Volume, 88);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenPrice, 96);
QM_RECORD_AT(PlatformStru_PositionDetail, TradingDay, 104);
QM_RECORD_AT(PlatformStru_PositionDetail, SettlementID, 116);
QM_RECORD_AT(PlatformStru_PositionDetail, TradeType, 120);
QM_RECORD_AT(PlatformStru_PositionDetail, CombInstrumentID, 121);
QM_RECORD_AT(PlatformStru_PositionDetail, ExchangeID, 152);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseProfitByDate, 168);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseProfitByTrade, 176);
QM_RECORD_AT(PlatformStru_PositionDetail, PositionProfitByDate, 184);
QM_RECORD_AT(PlatformStru_PositionDetail, PositionProfitByTrade, 192);
QM_RECORD_AT(PlatformStru_PositionDetail, Margin, 200);
QM_RECORD_AT(PlatformStru_PositionDetail, ExchMargin, 208);
QM_RECORD_AT(PlatformStru_PositionDetail, MarginRateByMoney, 216);
QM_RECORD_AT(PlatformStru_PositionDetail, MarginRateByVolume, 224);
QM_RECORD_AT(PlatformStru_PositionDetail, LastSettlementPrice, 232);
QM_RECORD_AT(PlatformStru_PositionDetail, SettlementPrice, 240);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseVolume, 248);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseAmount, 256);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved264, 264);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved268, 268);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved272, 272);
QM_RECORD_AT(PlatformStru_PositionDetail, Account, 344);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved376, 376);
QM_RECORD_AT(PlatformStru_PositionDetail, DetailMargin, 384);
QM_RECORD_AT(PlatformStru_PositionDetail, PriceTick, 392);
QM_RECORD_AT(PlatformStru_PositionDetail, bToday, 400);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenTime, 401);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenTimeValue, 412);
QM_RECORD_AT(PlatformStru_PositionDetail, RecordID, 416);
QM_RECORD_AT(PlatformStru_PositionDetail, UpdateSeq, 420);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved424, 424);
static_assert(sizeof(PlatformStru_PositionDetailComb) == 256, "PlatformStru_PositionDetailComb is 256 bytes");
QM_RECORD_AT(PlatformStru_PositionDetailComb, TotalAmt, 132);
QM_RECORD_AT(PlatformStru_PositionDetailComb, Margin, 136);
QM_RECORD_AT(PlatformStru_PositionDetailComb, ExchMargin, 144);
QM_RECORD_AT(PlatformStru_PositionDetailComb, MarginRateByMoney, 152);
QM_RECORD_AT(PlatformStru_PositionDetailComb, MarginRateByVolume, 160);
QM_RECORD_AT(PlatformStru_PositionDetailComb, LegID, 168);
QM_RECORD_AT(PlatformStru_PositionDetailComb, LegMultiple, 172);
QM_RECORD_AT(PlatformStru_PositionDetailComb, CombInstrumentID, 176);
QM_RECORD_AT(PlatformStru_PositionDetailComb, Account, 207);
QM_RECORD_AT(PlatformStru_PositionDetailComb, reserved239, 239);
QM_RECORD_AT(PlatformStru_PositionDetailComb, RecordID, 240);
QM_RECORD_AT(PlatformStru_PositionDetailComb, UpdateSeq, 244);
QM_RECORD_AT(PlatformStru_PositionDetailComb, reserved248, 248);
static_assert(sizeof(PositionKey) == 66, "PositionKey is 66 bytes");
QM_RECORD_AT(PositionKey, InstrumentID, 32);
QM_RECORD_AT(PositionKey, PosiDirection, 64);
QM_RECORD_AT(PositionKey, HedgeFlag, 65);
static_assert(sizeof(PositionDetailKey) == 115, "PositionDetailKey is 115 bytes");
QM_RECORD_AT(PositionDetailKey, InstrumentID, 32);
QM_RECORD_AT(PositionDetailKey, OpenDate, 64);
QM_RECORD_AT(PositionDetailKey, TradeID, 80);
QM_RECORD_AT(PositionDetailKey, Direction, 112);
QM_RECORD_AT(PositionDetailKey, TradeType, 113);
QM_RECORD_AT(PositionDetailKey, HedgeFlag, 114);
