// Records of the local order engine. They are stored by value in the engine's tables and
// written byte for byte to the per-user, per-trading-day data file, so every layout is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "terminal/trading/PlatformInputOrder.h"

struct PlatformStru_OrderInfo;

#pragma pack(push, 8)

// The states the records hold. The data file's loader accepts every value named here and no
// other: a new state is added before the count that ends its list.

// Status of a condition order.
enum LocalCondStatus : int32_t {
    conCondPause,
    conCondActive,
    conCondDelete,
    conCondConfirm,     // fired and sent; also when the server accepts its order
    conCondCancel,      // its order refused or cancelled
    conCondCompleted,   // its order all filled
    kCondStatusExpired, // its contract no longer listed: ended at the rollover, never sent
    kCondStatusCount
};

// Send state of a condition, PL, parked and batch record.
enum LocalSendState : int32_t {
    conReqNotTouch,
    conReqSendOk,
    conReqSendFail,
    conReqEntrustOk,
    conReqEntrustFail,
    conReqNoDeal, // shown by the pages, never set
    conReqDealClose,
    kSendStateCount
};
// A parked and a batch record are sent once and not followed after: their send state ends here.
constexpr LocalSendState kSendOnceLast = conReqSendFail;

// Status of a parked order.
enum LocalParkedStatus : int32_t {
    kParkedPaused,
    kParkedActive,
    kParkedDeleted,
    kParkedSent,          // also when the send was refused: the send state tells
    kParkedStatusExpired, // its contract no longer listed: ended at the rollover, never sent
    kParkedStatusCount
};

// Status of a PL order.
enum LocalPLStatus : int32_t {
    conPLPause,
    conPLActive, // sent, waiting for its return
    conPLDelete,
    conPLNoTrade,
    conPLPartTraded,
    conPLAllTraded,
    conPLCancelNoTrade,
    conPLCancelPartTraded,
    conPLFail, // refused, or cancelled before it was accepted
    kPLStatusCount
};

// Status of a PL detail.
enum LocalPLDetailStatus : int32_t {
    conPLDetailPause,
    conPLDetailActive,
    conPLDetailDelete,
    conPLDetailConfirm, // a local leg fired and its order went out
    conPLDetailSysCancel,
    conPLDetailCompleted,
    kPLDetailStatusCount
};

// State of a server leg of a PL detail: none yet, or from kLegAccepted on.
enum LocalPLLegState : int32_t {
    kLegNone = 0,
    kLegAccepted = 3,
    kLegInsertFailed,
    kLegCancelled,
    kLegStateEnd
};

// Identity of a server order that a local record sent or follows.
struct LocalOrderRef {
    int32_t QMID; // leg of a PL detail: QMID of its local condition order; else 0
    int32_t FrontID;
    int32_t SessionID;
    int32_t RequestID;
    char OrderSubmitStatus;
    char OrderStatus;
    char OrderRef[13];
    char ExchangeID[9];
    char OrderSysID[21];
    char TradeID[21];
    char Account[32];
    char Reserved[2];
};

// The plain order that a local record stands for.
struct LocalOrderSource {
    int32_t nSourceKind;  // 1 for every source made by this program
    int32_t nOffsetKind;  // 0 open, 1 close today, 2 close, -1 unset
    int32_t bIsBuy;
    int32_t bIsMarket;
    int32_t nHedgeStatus; // hedge flag character minus '1'
    char Reserved1[4];
    double fPrice;
    int32_t nVolume;
    char InstrumentID[64];
    char Reserved2[4];
};

struct LocalConditionOrder {
    int32_t QMID;
    int32_t nChangeCount;
    char InstrumentID[64];
    int32_t nStatus;      // LocalCondStatus
    int32_t bIsPLLeg;
    int32_t nPLNum;
    int32_t nPLDetailNum;
    int32_t nSendState;   // LocalSendState
    LocalOrderRef ref;
    LocalOrderSource orderSrc;
    int32_t nPriceType;     // 1 last, 2 bid 1, 3 ask 1
    int32_t nConditionType; // 1 "<=", 2 ">=", 3 "<", 4 ">"
    double fConditionPrice;
    int32_t nTradingDay;
    int32_t nCreateTime;
    int32_t nChangeTime;
    char szResult[260];
};

struct LocalParkedOrder {
    int32_t QMID;
    int32_t nStatus;    // LocalParkedStatus
    int32_t RequestID;
    int32_t nSendState; // LocalSendState, up to kSendOnceLast
    int32_t bAutoSend;
    int32_t nTradingDay;
    int32_t nCreateTime;
    int32_t nChangeTime;
    PlatformStru_InputOrder req;
    char ExchangeID[9];
    char szResult[263];
};

struct LocalBatchOrder {
    int32_t QMID;
    int32_t nBatchNum;
    int32_t nSequence;
    int32_t RequestID;
    int32_t Reserved1[2];
    int32_t nSendState; // LocalSendState, up to kSendOnceLast
    int32_t Reserved2;
    PlatformStru_InputOrder req;
};

// Take-profit / stop-loss parameters of a PL order and its details.
struct LocalPLParam {
    int32_t bDynamicStopLose;
    int32_t nPriceBase; // 1 fill price, 2 order price
    int32_t bDoStopLose;
    char Reserved1[4];
    double fStopLoseOffset;
    int32_t bDoStopGain;
    char Reserved2[4];
    double fStopGainOffset;
    int32_t nTriggerPriceType; // 1 last, 2 opposite best
    int32_t nOrderPriceMode;   // 1 limit prices, 2 trigger plus offset
    double fOrderPriceOffset;
};

struct LocalPLOrder {
    int32_t QMID;
    int32_t nChangeCount;
    char InstrumentID[64];
    int32_t bIsRunInServer;
    int32_t nStatus;    // LocalPLStatus
    int32_t nSendState; // LocalSendState
    LocalOrderRef ref;
    LocalPLParam plparam;
    LocalOrderSource orderSrc;
    int32_t nTradingDay;
    int32_t Reserved[3];
};

struct LocalPLDetail {
    int32_t QMID;
    int32_t nChangeCount;
    char InstrumentID[64];
    int32_t bIsRunInServer;
    int32_t nStatus; // LocalPLDetailStatus
    int32_t nPLNum;
    LocalOrderRef ref;
    LocalOrderSource orderSrc;
    LocalPLParam plparam;
    double fFillPriceDiff;
    double fStopLoseTriggerPrice;
    double fStopGainTriggerPrice;
    double fStopLoseOrderPrice;
    double fStopGainOrderPrice;
    double fExtremePrice;
    int32_t bGainIsServ;
    int32_t bLoseIsServ;
    LocalOrderRef refGain;
    LocalOrderRef refLose;
    int32_t nGainLegState; // LocalPLLegState
    int32_t nLoseLegState;
    int32_t nTradingDay;
    int32_t Reserved[3];
};

// Entry of the server-leg wait maps; memory only.
struct LocalServCondWait {
    int32_t nPosiPLNum;
    int32_t bIsLose;
    uint32_t nTick;
    LocalOrderRef oldRef;
    LocalOrderRef newCondRef;
    LocalPLParam plparam;
    LocalOrderSource orderSrc;
};

// One array of the data file: number of records, file offset of the first, bytes.
struct LocalOrderDataFileArray {
    int32_t nCount;
    int32_t nOffset;
    int32_t nBytes;
};

struct LocalOrderDataFileHeader {
    int32_t Reserved[2];
    int32_t nRequestID;
    int32_t nBatchNumID;
    int32_t nBatchID;
    int32_t nParkedID;
    int32_t nConditionID;
    int32_t nPLID;
    int32_t nPLDetailID;
    LocalOrderDataFileArray Parked;
    LocalOrderDataFileArray Condition;
    LocalOrderDataFileArray PL;
    LocalOrderDataFileArray PLDetail;
    LocalOrderDataFileArray Batch;
};

#pragma pack(pop)

static_assert(sizeof(LocalOrderRef) == 116, "");
static_assert(offsetof(LocalOrderRef, FrontID) == 4, "");
static_assert(offsetof(LocalOrderRef, SessionID) == 8, "");
static_assert(offsetof(LocalOrderRef, RequestID) == 12, "");
static_assert(offsetof(LocalOrderRef, OrderSubmitStatus) == 16, "");
static_assert(offsetof(LocalOrderRef, OrderStatus) == 17, "");
static_assert(offsetof(LocalOrderRef, OrderRef) == 18, "");
static_assert(offsetof(LocalOrderRef, ExchangeID) == 31, "");
static_assert(offsetof(LocalOrderRef, OrderSysID) == 40, "");
static_assert(offsetof(LocalOrderRef, TradeID) == 61, "");
static_assert(offsetof(LocalOrderRef, Account) == 82, "");
static_assert(offsetof(LocalOrderRef, Reserved) == 114, "");

static_assert(sizeof(LocalOrderSource) == 104, "");
static_assert(offsetof(LocalOrderSource, nOffsetKind) == 4, "");
static_assert(offsetof(LocalOrderSource, bIsBuy) == 8, "");
static_assert(offsetof(LocalOrderSource, bIsMarket) == 12, "");
static_assert(offsetof(LocalOrderSource, nHedgeStatus) == 16, "");
static_assert(offsetof(LocalOrderSource, fPrice) == 24, "");
static_assert(offsetof(LocalOrderSource, nVolume) == 32, "");
static_assert(offsetof(LocalOrderSource, InstrumentID) == 36, "");
static_assert(offsetof(LocalOrderSource, Reserved2) == 100, "");

static_assert(sizeof(LocalConditionOrder) == 600, "");
static_assert(offsetof(LocalConditionOrder, nChangeCount) == 4, "");
static_assert(offsetof(LocalConditionOrder, InstrumentID) == 8, "");
static_assert(offsetof(LocalConditionOrder, nStatus) == 72, "");
static_assert(offsetof(LocalConditionOrder, bIsPLLeg) == 76, "");
static_assert(offsetof(LocalConditionOrder, nPLNum) == 80, "");
static_assert(offsetof(LocalConditionOrder, nPLDetailNum) == 84, "");
static_assert(offsetof(LocalConditionOrder, nSendState) == 88, "");
static_assert(offsetof(LocalConditionOrder, ref) == 92, "");
static_assert(offsetof(LocalConditionOrder, orderSrc) == 208, "");
static_assert(offsetof(LocalConditionOrder, nPriceType) == 312, "");
static_assert(offsetof(LocalConditionOrder, nConditionType) == 316, "");
static_assert(offsetof(LocalConditionOrder, fConditionPrice) == 320, "");
static_assert(offsetof(LocalConditionOrder, nTradingDay) == 328, "");
static_assert(offsetof(LocalConditionOrder, nCreateTime) == 332, "");
static_assert(offsetof(LocalConditionOrder, nChangeTime) == 336, "");
static_assert(offsetof(LocalConditionOrder, szResult) == 340, "");

static_assert(sizeof(LocalParkedOrder) == 656, "");
static_assert(offsetof(LocalParkedOrder, nStatus) == 4, "");
static_assert(offsetof(LocalParkedOrder, RequestID) == 8, "");
static_assert(offsetof(LocalParkedOrder, nSendState) == 12, "");
static_assert(offsetof(LocalParkedOrder, bAutoSend) == 16, "");
static_assert(offsetof(LocalParkedOrder, nTradingDay) == 20, "");
static_assert(offsetof(LocalParkedOrder, nCreateTime) == 24, "");
static_assert(offsetof(LocalParkedOrder, nChangeTime) == 28, "");
static_assert(offsetof(LocalParkedOrder, req) == 32, "");
static_assert(offsetof(LocalParkedOrder, ExchangeID) == 384, "");
static_assert(offsetof(LocalParkedOrder, szResult) == 393, "");

static_assert(sizeof(LocalBatchOrder) == 384, "");
static_assert(offsetof(LocalBatchOrder, nBatchNum) == 4, "");
static_assert(offsetof(LocalBatchOrder, nSequence) == 8, "");
static_assert(offsetof(LocalBatchOrder, RequestID) == 12, "");
static_assert(offsetof(LocalBatchOrder, Reserved1) == 16, "");
static_assert(offsetof(LocalBatchOrder, nSendState) == 24, "");
static_assert(offsetof(LocalBatchOrder, Reserved2) == 28, "");
static_assert(offsetof(LocalBatchOrder, req) == 32, "");

static_assert(sizeof(LocalPLParam) == 56, "");
static_assert(offsetof(LocalPLParam, nPriceBase) == 4, "");
static_assert(offsetof(LocalPLParam, bDoStopLose) == 8, "");
static_assert(offsetof(LocalPLParam, fStopLoseOffset) == 16, "");
static_assert(offsetof(LocalPLParam, bDoStopGain) == 24, "");
static_assert(offsetof(LocalPLParam, fStopGainOffset) == 32, "");
static_assert(offsetof(LocalPLParam, nTriggerPriceType) == 40, "");
static_assert(offsetof(LocalPLParam, nOrderPriceMode) == 44, "");
static_assert(offsetof(LocalPLParam, fOrderPriceOffset) == 48, "");

static_assert(sizeof(LocalPLOrder) == 376, "");
static_assert(offsetof(LocalPLOrder, nChangeCount) == 4, "");
static_assert(offsetof(LocalPLOrder, InstrumentID) == 8, "");
static_assert(offsetof(LocalPLOrder, bIsRunInServer) == 72, "");
static_assert(offsetof(LocalPLOrder, nStatus) == 76, "");
static_assert(offsetof(LocalPLOrder, nSendState) == 80, "");
static_assert(offsetof(LocalPLOrder, ref) == 84, "");
static_assert(offsetof(LocalPLOrder, plparam) == 200, "");
static_assert(offsetof(LocalPLOrder, orderSrc) == 256, "");
static_assert(offsetof(LocalPLOrder, nTradingDay) == 360, "");
static_assert(offsetof(LocalPLOrder, Reserved) == 364, "");

static_assert(sizeof(LocalPLDetail) == 672, "");
static_assert(offsetof(LocalPLDetail, nChangeCount) == 4, "");
static_assert(offsetof(LocalPLDetail, InstrumentID) == 8, "");
static_assert(offsetof(LocalPLDetail, bIsRunInServer) == 72, "");
static_assert(offsetof(LocalPLDetail, nStatus) == 76, "");
static_assert(offsetof(LocalPLDetail, nPLNum) == 80, "");
static_assert(offsetof(LocalPLDetail, ref) == 84, "");
static_assert(offsetof(LocalPLDetail, orderSrc) == 200, "");
static_assert(offsetof(LocalPLDetail, plparam) == 304, "");
static_assert(offsetof(LocalPLDetail, fFillPriceDiff) == 360, "");
static_assert(offsetof(LocalPLDetail, fStopLoseTriggerPrice) == 368, "");
static_assert(offsetof(LocalPLDetail, fStopGainTriggerPrice) == 376, "");
static_assert(offsetof(LocalPLDetail, fStopLoseOrderPrice) == 384, "");
static_assert(offsetof(LocalPLDetail, fStopGainOrderPrice) == 392, "");
static_assert(offsetof(LocalPLDetail, fExtremePrice) == 400, "");
static_assert(offsetof(LocalPLDetail, bGainIsServ) == 408, "");
static_assert(offsetof(LocalPLDetail, bLoseIsServ) == 412, "");
static_assert(offsetof(LocalPLDetail, refGain) == 416, "");
static_assert(offsetof(LocalPLDetail, refLose) == 532, "");
static_assert(offsetof(LocalPLDetail, nGainLegState) == 648, "");
static_assert(offsetof(LocalPLDetail, nLoseLegState) == 652, "");
static_assert(offsetof(LocalPLDetail, nTradingDay) == 656, "");
static_assert(offsetof(LocalPLDetail, Reserved) == 660, "");

static_assert(offsetof(LocalServCondWait, bIsLose) == 4, "");
static_assert(offsetof(LocalServCondWait, nTick) == 8, "");
static_assert(offsetof(LocalServCondWait, oldRef) == 12, "");
static_assert(offsetof(LocalServCondWait, newCondRef) == 128, "");
static_assert(offsetof(LocalServCondWait, plparam) == 248, "");
static_assert(offsetof(LocalServCondWait, orderSrc) == 304, "");
static_assert(sizeof(LocalServCondWait) == 408, "");

static_assert(sizeof(LocalOrderDataFileArray) == 12, "");
static_assert(sizeof(LocalOrderDataFileHeader) == 96, "");
static_assert(offsetof(LocalOrderDataFileHeader, nRequestID) == 8, "");
static_assert(offsetof(LocalOrderDataFileHeader, nBatchNumID) == 12, "");
static_assert(offsetof(LocalOrderDataFileHeader, nBatchID) == 16, "");
static_assert(offsetof(LocalOrderDataFileHeader, nParkedID) == 20, "");
static_assert(offsetof(LocalOrderDataFileHeader, nConditionID) == 24, "");
static_assert(offsetof(LocalOrderDataFileHeader, nPLID) == 28, "");
static_assert(offsetof(LocalOrderDataFileHeader, nPLDetailID) == 32, "");
static_assert(offsetof(LocalOrderDataFileHeader, Parked) == 36, "");
static_assert(offsetof(LocalOrderDataFileHeader, Condition) == 48, "");
static_assert(offsetof(LocalOrderDataFileHeader, PL) == 60, "");
static_assert(offsetof(LocalOrderDataFileHeader, PLDetail) == 72, "");
static_assert(offsetof(LocalOrderDataFileHeader, Batch) == 84, "");

// Copies the order's identity into the reference; QMID, RequestID and TradeID stay. Result 1.
int FillOrderRef(const PlatformStru_OrderInfo& order, LocalOrderRef& ref);
