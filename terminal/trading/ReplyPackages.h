// Initialisers of the answer packages that the account pages and the bank-transfer windows copy
// from the data center: each writes the package head (business id, account index 0, the
// package size, request id 0, last flag 1) and zeroes the record and the response information,
// then answers the package.
#pragma once
#include "terminal/trading/BusinessData.h"

Package_RspUserPasswordUpdate* InitUserPasswordUpdateRsp(Package_RspUserPasswordUpdate* p);                      // 2
Package_RspTradingAccountPasswordUpdate* InitTradingAccountPasswordUpdateRsp(Package_RspTradingAccountPasswordUpdate* p);  // 3
Package_RspQrySettlementInfo* InitSettlementInfoPackage(Package_RspQrySettlementInfo* p);                        // 32

Package_RspTransferByFuture* InitRspFromBankToFutureByFuturePackage(Package_RspTransferByFuture* p);           // 44
Package_RspTransferByFuture* InitRspFromFutureToBankByFuturePackage(Package_RspTransferByFuture* p);           // 45
Package_RspQueryBankAccountMoneyByFuture* InitRspQueryBankAccountMoneyByFuturePackage(
    Package_RspQueryBankAccountMoneyByFuture* p);                                                                // 46
Package_RspQryTransferSerial* InitRspQryTransferSerialPackage(Package_RspQryTransferSerial* p);                 // 47
Package_RtnTransferByFuture* InitRtnFromBankToFutureByFuturePackage(Package_RtnTransferByFuture* p);           // 49
Package_RtnTransferByFuture* InitRtnFromFutureToBankByFuturePackage(Package_RtnTransferByFuture* p);           // 50
Package_RtnQueryBankAccountMoneyByFuture* InitRtnQueryBankAccountMoneyByFuturePackage(
    Package_RtnQueryBankAccountMoneyByFuture* p);                                                                // 51

// The package size a transfer business id is accepted with (44 to 47, 49 to 51); 0 for others.
int32_t TransferPackageSize(int32_t bid);
