#pragma once
// The short trade record handed to the service interface and on to plug-ins: a fixed layout.

#include <cstddef>
#include <cstdint>

struct PlatformStru_TradeInfo;

#pragma pack(push, 8)
struct TradeBrief {
    char InstrumentID[31];
    char TradeID[21];
    char Direction;
    char OrderSysID[21];
    char OffsetFlag;
    char HedgeFlag;
    char reserved76[4];
    double Price;
    int32_t Volume;
    char TradeDate[9];
    char TradeTime[9];
    char TradeType;
    char TradingDay[9];
    char InvestorID[32];

    TradeBrief();
    explicit TradeBrief(const PlatformStru_TradeInfo& trade);
};
#pragma pack(pop)

static_assert(sizeof(TradeBrief) == 152, "TradeBrief is 152 bytes");
static_assert(offsetof(TradeBrief, TradeID) == 31, "TradeBrief.TradeID");
static_assert(offsetof(TradeBrief, Direction) == 52, "TradeBrief.Direction");
static_assert(offsetof(TradeBrief, OrderSysID) == 53, "TradeBrief.OrderSysID");
static_assert(offsetof(TradeBrief, OffsetFlag) == 74, "TradeBrief.OffsetFlag");
static_assert(offsetof(TradeBrief, HedgeFlag) == 75, "TradeBrief.HedgeFlag");
static_assert(offsetof(TradeBrief, Price) == 80, "TradeBrief.Price");
static_assert(offsetof(TradeBrief, Volume) == 88, "TradeBrief.Volume");
static_assert(offsetof(TradeBrief, TradeDate) == 92, "TradeBrief.TradeDate");
static_assert(offsetof(TradeBrief, TradeTime) == 101, "TradeBrief.TradeTime");
static_assert(offsetof(TradeBrief, TradeType) == 110, "TradeBrief.TradeType");
static_assert(offsetof(TradeBrief, TradingDay) == 111, "TradeBrief.TradingDay");
static_assert(offsetof(TradeBrief, InvestorID) == 120, "TradeBrief.InvestorID");
