// Order records of the order views and the local order engine: filling the order-input and
// parked-order records from an order-entry parameter record, a readable description of an
// order, sending an order through its account's service, and telling this terminal's own
// trades. Stateless.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "terminal/trading/PlatformInputOrder.h"

struct PlatformStru_TradeInfo;
class CServiceProxy;

// Order-entry parameters of an order (built by the order views and the local order engine).
struct OrderInsertParam {
    char InstrumentID[64];
    char Account[64];     // the investor account the order is for
    int32_t Buy;          // non-zero: buy; zero: sell
    int32_t OffsetChoice; // 0 open, 1 close today, 2 close, -1 none
    int32_t Volume;
    double LimitPrice;
    double TriggerPrice;  // stop and conditional orders
    int32_t HedgeChoice;  // 0 speculation, 1 arbitrage, 2 hedge
    int32_t Market;       // non-zero: at any price
    int32_t Mark;         // non-zero writes the mark 'R', zero 'N'
    int32_t MinVolume;    // FAK orders
    uint8_t Swap;         // non-zero: a swap order
};

// The same for parked orders (no trigger price, no swap flag).
struct ParkedOrderInsertParam {
    char InstrumentID[64];
    char Account[64];
    int32_t OrderKind;
    int32_t Buy;
    int32_t OffsetChoice;
    int32_t Volume;
    double LimitPrice;
    int32_t HedgeChoice;
    int32_t Market;
    int32_t Mark;
    int32_t MinVolume;
};

// The parked-order record: the library's parked-order field (which the parked-order insert
// sends) followed by the builder's mark and the account text.
#pragma pack(push, 8)
struct PlatformStru_ParkedOrder {
    CThostFtdcParkedOrderField Order;
    char Mark;
    char Account[32];
};
#pragma pack(pop)
static_assert(offsetof(PlatformStru_ParkedOrder, Mark) == 376, "");
static_assert(offsetof(PlatformStru_ParkedOrder, Account) == 377, "");
static_assert(sizeof(PlatformStru_ParkedOrder) == 416, "");

// The builder's part of the order-input record's order-entry data: the mark at 220 and the
// account text (32 bytes) at 221.
inline char& InputOrderMark(PlatformStru_InputOrder& o) { return o.OrderEntryData[0]; }
inline char InputOrderMark(const PlatformStru_InputOrder& o) { return o.OrderEntryData[0]; }
inline char* InputOrderAccount(PlatformStru_InputOrder& o) { return o.OrderEntryData + 1; }
inline const char* InputOrderAccount(const PlatformStru_InputOrder& o) { return o.OrderEntryData + 1; }
const size_t kInputOrderAccountSize = 32;

// Fills the order fields of the record from the parameters and the order kind; every other field
// is left as the caller set it (the caller clears the record). Returns 1.
int BuildInputOrderField(OrderInsertParam param, PlatformStru_InputOrder& order, int32_t orderKind);
// The same for a parked order; the order kind comes from the parameters. Returns 1.
int BuildParkedOrderField(ParkedOrderInsertParam param, PlatformStru_ParkedOrder& order);

// The labels GetOrderDescription puts before its pieces, as the caller looked them up
// ("Printf_AccountTitle", "Printf_OrderTypeTitle", ... "Printf_HedgeTitle").
struct OrderDescriptionLabels {
    std::string Account;
    std::string OrderType;
    std::string InstrumentID;
    std::string Direction;
    std::string OpenClose;
    std::string Qty;
    std::string Price;
    std::string TriggerPrice;
    std::string Hedge;
};
// Two lines: the order type, then account, instrument, direction, [offset], [hedge], the prices
// of its type and the volume.
std::string GetOrderDescription(const PlatformStru_InputOrder& order, const OrderDescriptionLabels& labels,
                                bool showOffset, bool showHedge, double tick);

// The service an order or trade of the investor goes through: the current one, or in
// multi-account mode the investor's own; null when there is none.
CServiceProxy* GetServiceOfInvestor(const char* investorId);
// Returned by InsertOrderByAccount when no service can take the order; nothing is sent.
const int kInsertOrderNoService = -999;
// Sends the order through the service of its InvestorID (of its account text while the
// InvestorID is empty) with the current service's next request
// id. 0 sent; -999 when no service can take it or that service is not logged in; else the
// library's code.
int InsertOrderByAccount(PlatformStru_InputOrder& order);
// True when the trade's order was sent in one of this terminal's sessions of the day.
bool IsOwnOrder(const PlatformStru_TradeInfo& trade);
// A stop-loss or take-profit order ('2', '3') that waits untouched ('b') at the front.
inline bool IsUntouchedStopOrder(char orderStatus, char contingentCondition)
{
    return orderStatus == 'b' && (contingentCondition == '2' || contingentCondition == '3');
}
