// Business packages: the id table, the package layouts and the builders the callback
// objects use before they append a package to the account's package cache.
//
// Every package begins with BID, account index and Size (int32 each). A response then
// carries RequestID at 12, bIsLast at 16, its record at the first offset from 17 that
// suits the record's alignment and the 88-byte response info at the next multiple of 4;
// a notification carries its record at 12, or at 16 when the record holds doubles. That
// is exactly the natural layout of the templates below, so a package type is the template
// over its record, and every size and offset is checked against the table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/ctp/CtpFields.h"

class CPackageCache;

enum BusinessID : int32_t {
    BID_RspUserLogin = 0,
    BID_RspUserLogout = 1,
    BID_RspUserPasswordUpdate = 2,
    BID_RspTradingAccountPasswordUpdate = 3,
    BID_RspOrderInsert = 4,
    BID_ErrRtnOrderInsert = 5,
    BID_RspOrderAction = 6,
    BID_ErrRtnOrderAction = 7,
    BID_RtnOrder = 8,
    BID_RtnTrade = 9,
    BID_RtnDepthMarketData = 10,
    BID_RspQryDepthMarketData = 11,
    BID_RspParkedOrderInsert = 12,
    BID_RspParkedOrderAction = 13,
    BID_RspRemoveParkedOrder = 14,
    BID_RspRemoveParkedOrderAction = 15,
    BID_RspQryParkedOrder = 16,
    BID_RspQryParkedOrderAction = 17,
    BID_RspQueryMaxOrderVolume = 18,
    BID_RspSettlementInfoConfirm = 19,
    BID_RspQryOrder = 20,
    BID_RspQryTrade = 21,
    BID_RspQryInvestorPosition = 22,
    BID_RspQryTradingAccount = 23,
    BID_RspQryInvestor = 24,
    BID_RspQryTradingCode = 25,
    BID_RspQryInstrumentMarginRate = 26,
    BID_RspQryInstrumentCommissionRate = 27,
    BID_RspQryOptionInstrTradeCost = 28,
    BID_RspQryExchange = 29,
    BID_RspQryProduct = 30,
    BID_RspQryInstrument = 31,
    BID_RspQrySettlementInfo = 32,
    BID_RspQryTransferBank = 33,
    BID_RspQryInvestorPositionDetail = 34,
    BID_RspQryNotice = 35,
    BID_RspQrySettlementInfoConfirm = 36,
    BID_RspQryInvestorPositionCombDetail = 37,
    BID_RtnInstrumentStatus = 38,
    BID_RtnTradingNotice = 39,
    BID_RspQryContractBank = 40,
    BID_RspQryTradingNotice = 41,
    BID_RspQryBrokerTradingParams = 42,
    BID_RspQryBrokerTradingAlgos = 43,
    BID_RspFromBankToFutureByFuture = 44,
    BID_RspFromFutureToBankByFuture = 45,
    BID_RspQueryBankAccountMoneyByFuture = 46,
    BID_RspQryTransferSerial = 47,
    BID_RspQryAccountregister = 48,
    BID_RtnFromBankToFutureByFuture = 49,
    BID_RtnFromFutureToBankByFuture = 50,
    BID_RtnQueryBankAccountMoneyByFuture = 51,
    BID_RspQryExchangeRate = 52,
    BID_RspForQuoteInsert = 53,
    BID_RspExecOrderInsert = 54,
    BID_RspExecOrderAction = 55,
    BID_RspQryExecOrder = 56,
    BID_ErrRtnForQuoteInsert = 57,
    BID_ErrRtnExecOrderInsert = 58,
    BID_ErrRtnExecOrderAction = 59,
    BID_RtnExecOrder = 60,
    BID_RspSubForQuoteRsp = 61,
    BID_RspUnSubForQuoteRsp = 62,
    BID_RtnForQuoteRsp = 63,
    BID_FrontDisconnected = 64,
    BID_FrontConnected = 65,
    BID_QryStart = 66,
    BID_ConnectivityStatus = 67,
    BID_AlertMessage = 68,
    BID_ExchangeRate = 69,
    BID_MAX = 70,  // subscriptions accept ids below this
};

// The name of a business id ("BID_RtnOrder" for 8); "unknown" for 53 to 63 and for
// every value outside the table.
const char* GetBIDName(int32_t bid);

// ErrorID of a query answer that found nothing, and its text ("查询无记录" in GBK).
constexpr int32_t kNoRecordErrorID = 123456789;
extern const char kNoRecordErrorMsg[];

// ---------------------------------------------------------------------------
// The table of business ids.

enum class PackageForm : char {
    Reserved = 0,    // has a name, never published
    Response = 'R',  // RequestID, bIsLast, record, response info
    Notify = 'N',    // record only
    ErrNotify = 'E', // record, response info
    Special = 'S',   // 0, 1, 61, 62, 64, 65
};

struct BusinessPackageInfo {
    int32_t BID;
    const char* Name;
    int32_t Size;          // whole package; 0 for reserved ids
    PackageForm Form;
    int32_t RecordOffset;  // 0 when there is no record
    int32_t RecordLen;
    int32_t RspInfoOffset; // 0 when there is no response info
    bool IsQuery;          // the no-record rule applies
    bool FixedHead;        // RequestID is always -1 and bIsLast 1
    int32_t ExtraOffset;   // field the data center writes: filter text (22, 34, 37), open-detail flag (10)
};

// The row of a business id, or null outside 0..69.
const BusinessPackageInfo* GetBusinessPackageInfo(int32_t bid);
// Size of a package of the id; 0 for reserved or unknown ids.
int32_t GetBusinessPackageSize(int32_t bid);

// ---------------------------------------------------------------------------
// Package layouts.

struct BusinessHead {
    int32_t BID;
    int32_t AccountIndex;  // 0 as published; the data center stamps it
    int32_t Size;
};
static_assert(sizeof(BusinessHead) == 12, "");

// Response form.
template <class R>
struct BusinessRspPackage {
    BusinessHead Head;
    int32_t RequestID;
    uint8_t bIsLast;
    R Record;
    CThostFtdcRspInfoField RspInfo;
};

// Response form without response info (38).
template <class R>
struct BusinessRspNoInfoPackage {
    BusinessHead Head;
    int32_t RequestID;
    uint8_t bIsLast;
    R Record;
};

// Response form followed by the 32-byte query filter text (22, 34, 37).
template <class R>
struct BusinessRspFilterPackage {
    BusinessHead Head;
    int32_t RequestID;
    uint8_t bIsLast;
    R Record;
    CThostFtdcRspInfoField RspInfo;
    char QryFilter[32];
};

// Notification form.
template <class R>
struct BusinessRtnPackage {
    BusinessHead Head;
    R Record;
};

// Error notification form.
template <class R>
struct BusinessErrRtnPackage {
    BusinessHead Head;
    R Record;
    CThostFtdcRspInfoField RspInfo;
};

// The quote notification (10): the record, then the open-detail flag and zero padding.
template <class Q>
struct BusinessQuotPackage {
    BusinessHead Head;
    Q Record;
    uint8_t HasOpenDetail;
    uint8_t Reserved[7];
};

// Special forms.
struct Package_RspUserLogin {  // 0
    BusinessHead Head;
    uint8_t bTrader;  // 1 trade front, 0 market-data front
    int32_t RequestID;
    uint8_t bIsLast;
    uint32_t CurTickCount;
    CThostFtdcRspUserLoginField UserLogin;
    CThostFtdcRspInfoField RspInfo;
};

struct Package_RspUserLogout {  // 1
    BusinessHead Head;
    int32_t bQuot;  // 1 market-data front, 0 trade front
    int32_t RequestID;
    uint8_t bIsLast;
    CThostFtdcUserLogoutField UserLogout;
    CThostFtdcRspInfoField RspInfo;
};

struct Package_ForQuoteSubscription {  // 61, 62
    BusinessHead Head;
    char InstrumentID[32];
    CThostFtdcRspInfoField RspInfo;
};

struct Package_FrontDisconnected {  // 64
    BusinessHead Head;
    uint8_t bTrader;
    int32_t nReason;
};

struct Package_FrontConnected {  // 65
    BusinessHead Head;
    uint8_t bTrader;
};

// Packages whose record is a CTP structure.
using Package_RspUserPasswordUpdate = BusinessRspPackage<CThostFtdcUserPasswordUpdateField>;
using Package_RspTradingAccountPasswordUpdate = BusinessRspPackage<CThostFtdcTradingAccountPasswordUpdateField>;
using Package_RspOrderInsert = BusinessRspPackage<CThostFtdcInputOrderField>;  // also 5
using Package_RspOrderAction = BusinessRspPackage<CThostFtdcInputOrderActionField>;
using Package_ErrRtnOrderAction = BusinessErrRtnPackage<CThostFtdcOrderActionField>;
using Package_RspParkedOrderInsert = BusinessRspPackage<CThostFtdcParkedOrderField>;        // also 16
using Package_RspParkedOrderAction = BusinessRspPackage<CThostFtdcParkedOrderActionField>;  // also 17
using Package_RspRemoveParkedOrder = BusinessRspPackage<CThostFtdcRemoveParkedOrderField>;
using Package_RspRemoveParkedOrderAction = BusinessRspPackage<CThostFtdcRemoveParkedOrderActionField>;
using Package_RspQryInvestor = BusinessRspPackage<CThostFtdcInvestorField>;
using Package_RspQryTradingCode = BusinessRspPackage<CThostFtdcTradingCodeField>;
using Package_RspQryExchange = BusinessRspPackage<CThostFtdcExchangeField>;
using Package_RspQrySettlementInfo = BusinessRspPackage<CThostFtdcSettlementInfoField>;
using Package_RspQryNotice = BusinessRspPackage<CThostFtdcNoticeField>;
using Package_RspQrySettlementInfoConfirm = BusinessRspPackage<CThostFtdcSettlementInfoConfirmField>;
using Package_RtnInstrumentStatus = BusinessRspNoInfoPackage<CThostFtdcInstrumentStatusField>;
using Package_RtnTradingNotice = BusinessRtnPackage<CThostFtdcTradingNoticeInfoField>;
using Package_RspQryContractBank = BusinessRspPackage<CThostFtdcContractBankField>;
using Package_RspTransferByFuture = BusinessRspPackage<CThostFtdcReqTransferField>;  // 44, 45
using Package_RspQueryBankAccountMoneyByFuture = BusinessRspPackage<CThostFtdcReqQueryAccountField>;
using Package_RspQryTransferSerial = BusinessRspPackage<CThostFtdcTransferSerialField>;
using Package_RspQryAccountregister = BusinessRspPackage<CThostFtdcAccountregisterField>;
using Package_RtnTransferByFuture = BusinessRspPackage<CThostFtdcRspTransferField>;  // 49, 50
using Package_RtnQueryBankAccountMoneyByFuture = BusinessRspPackage<CThostFtdcNotifyQueryAccountField>;
using Package_RspQryExchangeRate = BusinessRspPackage<CThostFtdcExchangeRateField>;

#define QM_PKG_SIZE(T, n) static_assert(sizeof(T) == (n), #T " must be " #n " bytes")
#define QM_PKG_AT(T, f, off) static_assert(offsetof(T, f) == (off), #T "::" #f " must be at " #off)

QM_PKG_SIZE(Package_RspUserLogin, 272);
QM_PKG_AT(Package_RspUserLogin, bTrader, 12);
QM_PKG_AT(Package_RspUserLogin, RequestID, 16);
QM_PKG_AT(Package_RspUserLogin, bIsLast, 20);
QM_PKG_AT(Package_RspUserLogin, CurTickCount, 24);
QM_PKG_AT(Package_RspUserLogin, UserLogin, 28);
QM_PKG_AT(Package_RspUserLogin, RspInfo, 184);
QM_PKG_SIZE(Package_RspUserLogout, 136);
QM_PKG_AT(Package_RspUserLogout, bQuot, 12);
QM_PKG_AT(Package_RspUserLogout, RequestID, 16);
QM_PKG_AT(Package_RspUserLogout, bIsLast, 20);
QM_PKG_AT(Package_RspUserLogout, UserLogout, 21);
QM_PKG_AT(Package_RspUserLogout, RspInfo, 48);
QM_PKG_SIZE(Package_ForQuoteSubscription, 132);
QM_PKG_AT(Package_ForQuoteSubscription, InstrumentID, 12);
QM_PKG_AT(Package_ForQuoteSubscription, RspInfo, 44);
QM_PKG_SIZE(Package_FrontDisconnected, 20);
QM_PKG_AT(Package_FrontDisconnected, bTrader, 12);
QM_PKG_AT(Package_FrontDisconnected, nReason, 16);
QM_PKG_SIZE(Package_FrontConnected, 16);
QM_PKG_AT(Package_FrontConnected, bTrader, 12);
QM_PKG_SIZE(Package_RspUserPasswordUpdate, 216);
QM_PKG_AT(Package_RspUserPasswordUpdate, Record, 17);
QM_PKG_AT(Package_RspUserPasswordUpdate, RspInfo, 128);
QM_PKG_SIZE(Package_RspOrderInsert, 384);
QM_PKG_AT(Package_RspOrderInsert, Record, 24);
QM_PKG_AT(Package_RspOrderInsert, RspInfo, 296);
QM_PKG_SIZE(Package_ErrRtnOrderAction, 512);
QM_PKG_AT(Package_ErrRtnOrderAction, Record, 16);
QM_PKG_AT(Package_ErrRtnOrderAction, RspInfo, 424);
QM_PKG_SIZE(Package_RtnInstrumentStatus, 120);
QM_PKG_AT(Package_RtnInstrumentStatus, Record, 20);
QM_PKG_SIZE(Package_RtnTradingNotice, 572);
QM_PKG_AT(Package_RtnTradingNotice, Record, 12);
QM_PKG_SIZE(Package_RtnTransferByFuture, 1064);
QM_PKG_AT(Package_RtnTransferByFuture, RspInfo, 976);

// The largest package (49, 50); the data center's buffer is larger.
constexpr int32_t kMaxBusinessPackageSize = 1064;
// A package shorter than this has no complete business head.
constexpr int32_t kBusinessHeadSize = 12;

// ---------------------------------------------------------------------------
// Builders.

// Zeroes `size` bytes and writes BID and Size: the start of every package.
void InitBusinessHead(void* package, int32_t bid, int32_t size);

void InitRspUserLoginPackage(Package_RspUserLogin& pkg, bool bTrader, int32_t requestId, bool bIsLast,
                             uint32_t tickCount, const CThostFtdcRspUserLoginField* login,
                             const CThostFtdcRspInfoField* rspInfo);
void InitRspOrderInsertPackage(Package_RspOrderInsert& pkg);
void InitErrRtnOrderInsertPackage(Package_RspOrderInsert& pkg);
void InitRspOrderActionPackage(Package_RspOrderAction& pkg);
void InitErrRtnOrderActionPackage(Package_ErrRtnOrderAction& pkg);
void InitRtnInstrumentStatusPackage(Package_RtnInstrumentStatus& pkg);

// Copies a response info, or zeroes the slot when there is none.
void CopyRspInfo(CThostFtdcRspInfoField& dst, const CThostFtdcRspInfoField* src);

// Appends a built package to the cache (CMDID = BID, DataLen = Size, other head values 0)
// and wakes the cache's reader. False when the cache refused it; the package is then lost.
bool PublishPackage(CPackageCache* cache, const void* package);
// The same, giving the package's start offset and the cache's new write offset (both left as
// they are when the cache refused it).
bool PublishPackage(CPackageCache* cache, const void* package, int32_t* startOff, int32_t* newSetOff);
