#pragma once
// Keys built from their parts rather than from a record.

#include "terminal/trading/PlatformStru.h"

// Zero-fills the key, then copies each text without leading and trailing blanks, cut to
// 31 characters; a null text leaves its slot empty.
void MakeOrderKey(OrderKey& key, const char* account, const char* instrumentID, int frontID, int sessionID,
                  const char* orderRef);

// The position key of account, instrument and the two flags the pointers point at
// (a null pointer gives 0).
PositionKey MakePositionKey(const char* account, const char* instrumentID, const char* posiDirection,
                            const char* hedgeFlag);
