// The order (8) and trade (9) notifications, whose record is a platform record, and their
// initialisers for code that builds such a package itself.
#pragma once
#include <cstring>

#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"

using Package_RtnOrder = BusinessRtnPackage<PlatformStru_OrderInfo>;
using Package_RtnTrade = BusinessRtnPackage<PlatformStru_TradeInfo>;
QM_PKG_SIZE(Package_RtnOrder, 936);
QM_PKG_AT(Package_RtnOrder, Record, 16);
QM_PKG_SIZE(Package_RtnTrade, 416);
QM_PKG_AT(Package_RtnTrade, Record, 16);

// The head (account index 0) and an all-zero order record.
inline void InitRtnOrderPackage(Package_RtnOrder& pkg) { InitBusinessHead(&pkg, BID_RtnOrder, sizeof pkg); }
// The head (account index 0) and an all-zero trade record.
inline void InitRtnTradePackage(Package_RtnTrade& pkg) { InitBusinessHead(&pkg, BID_RtnTrade, sizeof pkg); }
