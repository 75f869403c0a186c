// The platform's order input: the library's order-input field with a 64-byte InstrumentID,
// followed by the order-entry data of the order builders. It also crosses to plug-ins as raw
// bytes, so its layout is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 8)
struct PlatformStru_InputOrder {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[64];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int32_t VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int32_t MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int32_t IsAutoSuspend;
    char BusinessUnit[21];
    int32_t RequestID;
    int32_t UserForceClose;
    int32_t IsSwapOrder;
    // Order-entry data of the order builders (order kind at 220, account text at 221);
    // the trading service passes it on without reading it.
    char OrderEntryData[132];
};
#pragma pack(pop)

static_assert(sizeof(PlatformStru_InputOrder) == 352, "PlatformStru_InputOrder is 352 bytes");
static_assert(offsetof(PlatformStru_InputOrder, InvestorID) == 11, "");
static_assert(offsetof(PlatformStru_InputOrder, InstrumentID) == 24, "");
static_assert(offsetof(PlatformStru_InputOrder, OrderRef) == 88, "");
static_assert(offsetof(PlatformStru_InputOrder, UserID) == 101, "");
static_assert(offsetof(PlatformStru_InputOrder, OrderPriceType) == 117, "");
static_assert(offsetof(PlatformStru_InputOrder, Direction) == 118, "");
static_assert(offsetof(PlatformStru_InputOrder, CombOffsetFlag) == 119, "");
static_assert(offsetof(PlatformStru_InputOrder, CombHedgeFlag) == 124, "");
static_assert(offsetof(PlatformStru_InputOrder, LimitPrice) == 136, "");
static_assert(offsetof(PlatformStru_InputOrder, VolumeTotalOriginal) == 144, "");
static_assert(offsetof(PlatformStru_InputOrder, TimeCondition) == 148, "");
static_assert(offsetof(PlatformStru_InputOrder, GTDDate) == 149, "");
static_assert(offsetof(PlatformStru_InputOrder, VolumeCondition) == 158, "");
static_assert(offsetof(PlatformStru_InputOrder, MinVolume) == 160, "");
static_assert(offsetof(PlatformStru_InputOrder, ContingentCondition) == 164, "");
static_assert(offsetof(PlatformStru_InputOrder, StopPrice) == 168, "");
static_assert(offsetof(PlatformStru_InputOrder, ForceCloseReason) == 176, "");
static_assert(offsetof(PlatformStru_InputOrder, IsAutoSuspend) == 180, "");
static_assert(offsetof(PlatformStru_InputOrder, BusinessUnit) == 184, "");
static_assert(offsetof(PlatformStru_InputOrder, RequestID) == 208, "");
static_assert(offsetof(PlatformStru_InputOrder, UserForceClose) == 212, "");
static_assert(offsetof(PlatformStru_InputOrder, IsSwapOrder) == 216, "");
static_assert(offsetof(PlatformStru_InputOrder, OrderEntryData) == 220, "");
