/*
 * Prepares answer packages so that a receiver can tell what they are before any data is filled in.
 * Every public initialiser hands its package and business id to one template, which zeroes the
 * package and writes the head. TransferPackageSize gives the matching size for the transfer ids,
 * and the assertions at the end pin the layout those sizes rest on.
 */
#include "terminal/trading/ReplyPackages.h"

#include <cstddef>
#include <cstring>

namespace {
// Works for any package type with Head, RequestID and bIsLast, the Rtn ones included. The size
// comes from the static type of p, so p must point at a whole package of that type.
template <class P>
P* InitRsp(P* p, int32_t bid) {
    // Null comes straight back, so callers may pass on an unchecked pointer.
    if (!p) return p;
    std::memset(p, 0, sizeof *p);
    p->Head.BID = bid;
    p->Head.AccountIndex = 0;
    p->Head.Size = static_cast<int32_t>(sizeof *p);
    p->RequestID = 0;
    p->bIsLast = 1;
    return p;
}
} // namespace

Package_RspUserPasswordUpdate* InitUserPasswordUpdateRsp(Package_RspUserPasswordUpdate* p) {
    return InitRsp(p, BID_RspUserPasswordUpdate);
}
Package_RspTradingAccountPasswordUpdate* InitTradingAccountPasswordUpdateRsp(Package_RspTradingAccountPasswordUpdate* p) {
    return InitRsp(p, BID_RspTradingAccountPasswordUpdate);
}
Package_RspQrySettlementInfo* InitSettlementInfoPackage(Package_RspQrySettlementInfo* p) {
    return InitRsp(p, BID_RspQrySettlementInfo);
}
Package_RspTransferByFuture* InitRspFromBankToFutureByFuturePackage(Package_RspTransferByFuture* p) {
    return InitRsp(p, BID_RspFromBankToFutureByFuture);
}
Package_RspTransferByFuture* InitRspFromFutureToBankByFuturePackage(Package_RspTransferByFuture* p) {
    return InitRsp(p, BID_RspFromFutureToBankByFuture);
}
Package_RspQueryBankAccountMoneyByFuture* InitRspQueryBankAccountMoneyByFuturePackage(
    Package_RspQueryBankAccountMoneyByFuture* p) {
    return InitRsp(p, BID_RspQueryBankAccountMoneyByFuture);
}
Package_RspQryTransferSerial* InitRspQryTransferSerialPackage(Package_RspQryTransferSerial* p) {
    return InitRsp(p, BID_RspQryTransferSerial);
}
Package_RtnTransferByFuture* InitRtnFromBankToFutureByFuturePackage(Package_RtnTransferByFuture* p) {
    return InitRsp(p, BID_RtnFromBankToFutureByFuture);
}
Package_RtnTransferByFuture* InitRtnFromFutureToBankByFuturePackage(Package_RtnTransferByFuture* p) {
    return InitRsp(p, BID_RtnFromFutureToBankByFuture);
}
Package_RtnQueryBankAccountMoneyByFuture* InitRtnQueryBankAccountMoneyByFuturePackage(
    Package_RtnQueryBankAccountMoneyByFuture* p) {
    return InitRsp(p, BID_RtnQueryBankAccountMoneyByFuture);
}

// The two directions of a transfer share one struct, hence one size per pair. Password and
// settlement ids are no transfer ids and give 0.
int32_t TransferPackageSize(int32_t bid) {
    switch (bid) {
    case BID_RspFromBankToFutureByFuture:
    case BID_RspFromFutureToBankByFuture: return sizeof(Package_RspTransferByFuture);
    case BID_RspQueryBankAccountMoneyByFuture: return sizeof(Package_RspQueryBankAccountMoneyByFuture);
    case BID_RspQryTransferSerial: return sizeof(Package_RspQryTransferSerial);
    case BID_RtnFromBankToFutureByFuture:
    case BID_RtnFromFutureToBankByFuture: return sizeof(Package_RtnTransferByFuture);
    case BID_RtnQueryBankAccountMoneyByFuture: return sizeof(Package_RtnQueryBankAccountMoneyByFuture);
    default: return 0;
    }
}

// These sizes and offsets must hold for each build. RspInfo fills the last 88 bytes wherever its
// offset is checked: 216 - 128, 672 - 584, 976 - 888, 528 - 440 and 904 - 816.
static_assert(sizeof(Package_RspUserPasswordUpdate) == 216, "");
static_assert(sizeof(Package_RspTradingAccountPasswordUpdate) == 216, "");
static_assert(offsetof(Package_RspTradingAccountPasswordUpdate, RspInfo) == 128, "");
static_assert(sizeof(Package_RspQrySettlementInfo) == 672, "");
// Adds two offsets to pin where the settlement text starts, counted from the package's first byte.
static_assert(offsetof(Package_RspQrySettlementInfo, Record) + offsetof(CThostFtdcSettlementInfoField, Content) == 64, "");
static_assert(offsetof(Package_RspQrySettlementInfo, RspInfo) == 584, "");
static_assert(sizeof(Package_RspTransferByFuture) == 976, "");
static_assert(offsetof(Package_RspTransferByFuture, RspInfo) == 888, "");
static_assert(sizeof(Package_RspQueryBankAccountMoneyByFuture) == 796, "");
static_assert(offsetof(Package_RspQueryBankAccountMoneyByFuture, Record) == 20, "");
static_assert(sizeof(Package_RspQryTransferSerial) == 528, "");
static_assert(offsetof(Package_RspQryTransferSerial, RspInfo) == 440, "");
static_assert(sizeof(Package_RtnQueryBankAccountMoneyByFuture) == 904, "");
static_assert(offsetof(Package_RtnQueryBankAccountMoneyByFuture, RspInfo) == 816, "");
