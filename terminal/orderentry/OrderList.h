// The order input of one button or command, the order list built from it (the order items of
// one submission and the cancellations that go before them) and the position volumes that
// the splitting reads. GUI thread; no window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformInputOrder.h"

class IPlatformSingleSvr;
struct PlatformStru_OrderInfo;

// One order as a button or command submits it.
struct OrderInputRecord {
    int32_t kind;         // condition kind: 0 or 1 plain, 2 FAK, 3 FOK
    char contract[31];
    char account[33];
    int32_t parked;       // non-zero: items of the server parked kind
    int32_t buy;          // 1 buy, 0 sell
    int32_t openClose;    // 0 open, 1 close today, 2 close
    double price;
    int32_t volume;
    int32_t hedge;        // 0 speculation, 1 arbitrage, 2 hedge
    int32_t market;
    int32_t simulateMarket;
    int32_t automatic;    // split by the position, working closes cancelled first
    int32_t closeMode;    // 1, 2 or 3 (automatic only)
    int32_t requestedVolume;
    int32_t minVolume;
    int32_t swap;
};
// Bounded copies into the two text fields.
void SetRecordContract(OrderInputRecord& r, const std::string& contract);
void SetRecordAccount(OrderInputRecord& r, const std::string& account);

const int kOrderListItems = 10;
const int kOrderListCancelSlots = 1000;

struct OrderListItem {
    int32_t kind;  // 1 server parked order, 0 ordinary order
    union {
        PlatformStru_InputOrder input;
        PlatformStru_ParkedOrder parked;
    } order;
    char error[84];
};

struct OrderCancelSlot {
    CThostFtdcInputOrderActionField action;
    char error[84];
};

struct OrderList {
    OrderList();
    int32_t automatic = 0;
    int32_t parked = 0;
    int32_t itemCount = 0;
    OrderListItem items[kOrderListItems];
    std::string cancelText;
    int32_t cancelCount = 0;
    OrderCancelSlot cancels[kOrderListCancelSlots];
    int32_t cancelDone[kOrderListCancelSlots];
    // A reverse: its opens go only once the front has taken every close.
    int32_t holdOpens = 0;
};

// One part of a split: open, close today, close, extra open.
struct SplitPart {
    int32_t used;
    int32_t volume;
    double price;
};
struct SplitResult {
    SplitPart parts[4];
};
enum { kPartOpen = 0, kPartCloseToday = 1, kPartClose = 2, kPartExtraOpen = 3 };

int SplitOrderVolume(SplitResult& out, const OrderInputRecord& record);
OrderList* BuildOrderList(const OrderInputRecord& record);
int AddOrderItem(OrderList* list, const char* account, const char* contract, int buy, int offset, int volume,
                 int hedge, int market, int simulateMarket, int parked, int kind, int minVolume, int swap,
                 double price);
// 1 when every item went out; 0 at the first failing one (failing index and text set). The
// result texts are the keys <keyPrefix>_CHANGEOK and <keyPrefix>_CHANGEFAILMSG.
int SendOrderList(OrderList* list, int& failIndex, std::string& resultText, const char* keyPrefix = "ORDER_IE");
std::string FormatOrderListText(const OrderList* list);
void DeleteOrderList(OrderList* list);
int MarkCancelSlotDone(const PlatformStru_OrderInfo& order, OrderList* list);
int MatchCancelSlotError(const CThostFtdcInputOrderActionField& action, OrderList* list);

// Puts the order's cancel into the next cancel slot and appends its description line to the
// text (the price as the market word for a market order when marketWord is set); 0 when full.
int AddCancelSlot(std::string& text, OrderList* list, const PlatformStru_OrderInfo& order, bool marketWord);
// Fills the cancel part with the working close orders of the contract and direction (at most
// 1000) and appends a line per order to the text, which also becomes the list's text.
int BuildCloseCancelList(std::string& text, OrderList* list, const std::string& contract, int buy);
// Sends the cancel part: 1 when every request was taken; 0 at the first refused one. The result
// texts are the keys <keyPrefix>_REVOKEOK and <keyPrefix>_REVOKEMSG.
int CancelOrderList(OrderList* list, int& failIndex, std::string& resultText, const char* keyPrefix = "ORDER_IE");
// True when the list has no cancel slot or every slot is confirmed.
bool AreAllCancelsDone(const OrderList* list);

// The fields every reader of an item takes from the record of its kind.
struct OrderItemView {
    char priceType;
    char direction;
    char offset;
    char hedge;
    double price;
    int32_t volume;
    std::string contract;
};
OrderItemView ViewOfItem(const OrderListItem& item);

// The market-to-limit rule: with the platform switch on and an exchange other than CZCE a
// market order becomes a limit at the upper (buy) or lower (sell) limit of the quote (0
// without one); true when it applies, with the price.
bool SimulatedMarketPrice(const std::string& contract, bool buy, double& price);

int QueryPositionVolumes(const std::string& contract, int longSide, int hedge, const std::string& account,
                         int& position, int& today);
int QueryCloseOrderVolumes(const std::string& contract, int longSide, int hedge, const std::string& account,
                           int& closeToday, int& close);
// The lots of the position that the front holds for close orders the automatic cancel leaves
// standing (stop orders waiting at the front, condition orders working): all of them and
// today's share (plain closes take yesterday's lots first).
void QueryHeldCloseVolumes(const std::string& contract, int longSide, int hedge, const std::string& account,
                           int position, int today, int& held, int& heldToday);
int GetCanCloseVolumes(const std::string& contract, int longSide, int hedge, int& total, const std::string& account,
                       int& today);

// The service the order entry reads: the current one unless a test put another in.
IPlatformSingleSvr* OrderEntrySvr();
void SetOrderEntrySvrOverride(IPlatformSingleSvr* svr);
// How an ordinary item goes out: InsertOrderByAccount unless a test put another sender in.
using OrderSender = std::function<int(PlatformStru_InputOrder&)>;
void SetOrderSender(OrderSender sender);
// One input order through the sender (or to its account's service); the send's code.
int SendInputOrder(PlatformStru_InputOrder& order);
