/*
 * Builds order and position keys from loose parts, so a caller without a full record can still
 * look one up.
 */
#include "terminal/trading/RecordKeyMakers.h"

#include <cstring>

#include "terminal/util/Tools.h"

void MakeOrderKey(OrderKey& key, const char* account, const char* instrumentID, int frontID, int sessionID,
                  const char* orderRef) {
    // Clears padding and the bytes behind each text too, so equal parts give equal key text slots.
    memset(static_cast<void*>(&key), 0, sizeof(key));
    CopyTrimmed(key.Account, sizeof(key.Account), account);
    CopyTrimmed(key.InstrumentID, sizeof(key.InstrumentID), instrumentID);
    key.FrontID = frontID;
    key.SessionID = sessionID;
    CopyTrimmed(key.OrderRef, sizeof(key.OrderRef), orderRef);
}

PositionKey MakePositionKey(const char* account, const char* instrumentID, const char* posiDirection,
                            const char* hedgeFlag) {
    return PositionKey(account, instrumentID, posiDirection ? *posiDirection : 0, hedgeFlag ? *hedgeFlag : 0);
}
