#include "terminal/trading/QryKinds.h"

namespace {
// Indexed by kind - 1001.
const int32_t kKindLen[QryID_Last - QryID_First + 1] = {
    0,    // 1001 broker trading parameters: built at the send
    32,   // 1002 product
    103,  // 1003 instrument
    28,   // 1004 trading account
    120,  // 1005 trades
    120,  // 1006 orders
    55,   // 1007 position details
    55,   // 1008 positions
    81,   // 1009 commission rate
    82,   // 1010 margin rate
    50,   // 1011 settlement information
    40,   // 1012 depth market data
    55,   // 1013 combination position details
    11,   // 1014 notice
    41,   // 1015 settlement confirmation
    9,    // 1016 transfer bank
    32,   // 1017 transfer serial
    20,   // 1018 contract bank
    37,   // 1019 account register
    81,   // 1020 parked orders
    81,   // 1021 parked order actions
    688,  // 1022 bank balance
    19,   // 1023 exchange rate
    103,  // 1024 exercise orders
    92,   // 1025 maximum order volume
    24,   // 1026 monitoring-centre key
    62,   // 1027 trading code
    41,   // 1028 trading notice
};
} // namespace

int32_t GetQryKindLen(int32_t kind) {
    if (kind < QryID_First || kind > QryID_Last) return -1;
    return kKindLen[kind - QryID_First];
}
