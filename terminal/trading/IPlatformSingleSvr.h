// The service interface of one account: every window, the local order engine, the move/swap
// service, the plug-in host and the data layer reach an account's trading service through it.
// The operations keep their fixed order; their numbers are given in the comments.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "terminal/trading/AccountRegister.h"
#include "terminal/trading/QueryRecords.h"

// Forward declarations are enough for this block because the interface uses these structs only
// through references, pointers, and vectors or sets passed by reference; a file that calls such an
// operation must include the full definition itself. This struct travels both ways:
// GetInstrumentInfo (27) fills it and SetInstrumentInfo (29) takes it in, so a new field has to
// make sense in both directions.
struct PlatformStru_InstrumentInfo;
// Goes in under a product id through SetProductInfo (33) and comes out by product id (40) or by
// instrument (39). Both getters return bool, whereas GetInstrumentInfo (27) returns int, so a
// result test should not be copied from one to the other without looking at the return type.
struct PlatformStru_ProductInfo;
// Carried by GetCommissionRate (47) and SetCommissionRate (50) only. The operations between them,
// 48 and 49, answer for an instrument without handing out the rate, so a caller that needs the
// numbers has to go through 47.
struct PlatformStru_InstrumentCommissionRate;
// The margin counterpart of the commission rate, with the same four operations in the same order
// (51 to 54). The lookup takes the instrument alone: no direction or hedge flag is passed, so
// whatever depends on those has to be picked out of the struct by the caller.
struct PlatformStru_InstrumentMarginRate;
// GetQuotInfo (58) and GetOldQuotInfo (59) fill the same struct and have identical signatures. The
// compiler therefore cannot notice when one is called in place of the other, and the filled struct
// has to be kept apart by the caller if both are in use.
struct PlatformStru_DepthMarketData;
// GetTradingAccount (69) fills two of these in one call, first out and then queried. Both have the
// same type, so swapped arguments compile without a warning; keep the order in mind at each call.
// Single figures are available without the struct through GetWithdrawQuota (66) and GetAvailable
// (67).
struct PlatformStru_TradingAccountInfo;
// Serves both plain positions and combinations: 79, 82 and 221 return combinations in this same
// struct. The record ids are plain int in both cases, so ids from GetAllPositionIDs (217) must go
// to GetPositionByID (219) and ids from GetAllPositionCombIDs (220) to GetPositionCombByID (221);
// the compiler does not catch a mix-up.
struct PlatformStru_Position;
// Returned in vectors by 78 and 81, both of which also write a seq number through a reference, so
// the caller must supply a variable for it even when it has no use for the value. Unlike positions
// and orders, details have no lookup by record id in this interface.
struct PlatformStru_PositionDetail;
// Shared by the whole order section (88 to 104), whatever state a list selects, and by the
// record-id lookups 215 and 216. GetOrder (90) and GetOrderByKey (215) take the same arguments but
// return bool and int respectively, so the same if-test need not mean the same thing for both.
struct PlatformStru_OrderInfo;
// Filled by the trade getters 105 to 107: all trades, one trade by its key, or the trades of one
// instrument. Only the lookup by key returns bool; the two list forms return int and deliver their
// result through the vector.
struct PlatformStru_TradeInfo;
// Filled by 109 for the whole account and by 110 for one instrument. Totals have no key type and
// no lookup of a single record here, so a caller looking for one total has to search the returned
// vector.
struct PlatformStru_TradeTotalInfo;
// ReqOrderInsert (163) takes it by non-const reference, so an implementation may write into the
// caller's order, and a temporary cannot be passed. A caller that sends one order several times
// should not count on the struct being unchanged after the call. Parked orders (164) use the CTP
// field instead of this struct.
struct PlatformStru_InputOrder;
// Identifies one order in the lookups 90, 94, 97, 100, 104 and 215 and in ReqCancelOrder (167), so
// a change to what makes two keys equal reaches cancelling as well as reading. GetOrderBySysID
// (91) is the lookup that works from the OrderSysID text instead.
struct OrderKey;
// Used by GetTradeInfo (106) alone. The list getters for trades hand back no separate keys, so a
// caller coming from a list has to build the key from the trade record or from what it already
// knows.
struct TradeKey;
// Collected in std::set by 76 and 83, so the full type needs an ordering wherever such a set is
// used. The set drops a key that orders equal to one it holds; two positions that must stay apart
// therefore have to differ in a field the ordering compares. GetPositionByKey (218) takes a single
// key.
struct PositionKey;
// Appears only as the element of the set that GetPositionDetailsOfInstrument (78) fills, and needs
// an ordering for the same reason as PositionKey. GetPositionDetails (81) returns the records
// without keys, so the two calls are not interchangeable for a caller that relies on the set.
struct PositionDetailKey;
// Argument of IsExecOrderExist (75), which answers yes or no without handing out the order. A
// caller that needs the contents has to take the list from GetExecOrders and look for the match
// itself.
struct ExecOrderKey;
// Element type of GetExecOrders, which stands between 75 and 76 without a number of its own. That
// is why counting declarations does not lead to the numbers in the comments from 76 onward.
struct PlatformStru_ExecOrderField;
// Filled by GetTradeBriefs (108), which takes an instrument just as GetTradesOfInstrument (107)
// does but returns this struct instead of the trade record. The vectors are of different types, so
// changing from one call to the other means changing the code that reads the elements too.
struct TradeBrief;
// Defined in ExchangeInstrumentGroup.h, which a caller of GetInstrumentsGroupByExchange (17) has
// to include. Its ExchangeID member carries a display name in the service's answer, so it should
// not be passed on as the ExchangeID argument of operations such as 18 or 19;
// GetExchangeIDByGroupName (122) is declared for going from a group name to an id.
struct ExchangeInstrumentGroup;
// Filled by GetExchangeProductIDGroups (37). That operation returns void, so the call has no
// status to test and the caller can judge the outcome only from the vector it passed in.
struct ExchangeProductIDGroup;
// Filled by GetExchangeProductInfoGroups (38), the sibling of 37 with the same shape and likewise
// no return value. The element types differ, so the two vectors cannot be confused without a
// compile error.
struct ExchangeProductInfoGroup;
// Handed out by GetServerParamData (123) as a raw, non-const pointer, where the other structs of
// this block are filled into the caller's own variable. The signature expresses no ownership and
// no lifetime, so do not delete the object or keep the pointer beyond the service without checking
// the implementation; a write through it does not touch a private copy.
struct ServerParamData;
// Passed in by SetProxyParam (10). ParseFrontAddr shows which members matter for which type: the
// SOCKS forms use Addr, PortText, User and Password as text, while the http form needs
// ResolvedAddr and the numeric Port. Whoever fills the struct has to keep the text and the numeric
// members in step.
struct ProxyParam;

// A package subscriber: called with the id it subscribed under and the whole package.
typedef int (*GuiCallBackFunc)(int32_t GID, char* pPackage);

// Trading periods: (start, end) as "hhmm" texts.
using TradingTimespans = std::vector<std::pair<std::string, std::string>>;

// Purely abstract, so a class stays abstract until it defines each operation, and a new one here
// has to be added to the implementers too. Callers reach operations by their place in the virtual
// table: inserting or reordering one requires rebuilding all code that uses the interface,
// plug-ins included. The numbers are labels, not table positions, as the destructor comes first
// and GetExecOrders has none. Operations 172, 175, 176, 185 and 189 have the same signatures as in
// IFollowUpQryTarget, so a class deriving from both can serve them with a single definition each.
class IPlatformSingleSvr {
public:
    // Virtual so that deleting an implementation through this interface runs the derived
    // destructor. Stop (2) and Release (1) are ordinary operations that the language does not call
    // on destruction; whether they must come first is up to the implementation.
    virtual ~IPlatformSingleSvr() = default;

    // --- Life cycle and login
    /* 0 */ virtual int Init() = 0;
    /* 1 */ virtual int Release() = 0;
    /* 2 */ virtual int Stop() = 0;
    /* 3 */ virtual bool IsSameInvestorPW(const std::string& pw) = 0;
    /* 4 */ virtual bool IsSamePassword(const std::string& pw) = 0;
    /* 5 */ virtual int GetBrokerIDUserID(std::string& UserID, std::string& BrokerID, int ignored) = 0;
    /* 6 */ virtual std::string GetUserID() = 0;
    /* 7 */ virtual int SetTradeFrontAddrs(const std::vector<std::string>& addrs) = 0;
    /* 8 */ virtual int SetQuotFrontAddrs(const std::vector<std::string>& addrs) = 0;
    /* 9 */ virtual int SetLoginParam(const std::string& BrokerID, const std::string& UserID,
                                      const std::string& Password, const std::string& OneTimePassword) = 0;
    /* 10 */ virtual int SetProxyParam(const ProxyParam& proxy) = 0;
    /* 11 */ virtual int Login(const std::string& InvestorID, const std::string& InvestorPW, int ignored) = 0;
    /* 12 */ virtual int Logout() = 0;

    // --- Subscriptions and state
    /* 13 */ virtual int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) = 0;
    /* 14 */ virtual int UnSubscribeBusinessData(int BID, int GID) = 0;
    /* 15 */ virtual int GetTradeStatus(int* quotStatus, int* tradeStatus) = 0;
    /* 16 */ virtual bool GetSettlementConfirmInfo(int64_t& confirmTime) = 0;

    // --- Instruments and products
    /* 17 */ virtual int GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) = 0;
    /* 18 */ virtual int GetInstrumentVector(std::vector<std::string>& out, std::string ExchangeID) = 0;
    /* 19 */ virtual int GetInstrumentList(std::set<std::string>& out, std::string ExchangeID) = 0;
    /* 20 */ virtual void AddInstrumentIDToList(std::string InstrumentID) = 0;
    /* 21 */ virtual int GetAllInstrumentList(std::set<std::string>& out) = 0;
    /* 22 */ virtual void SetInstrumentIDList(const std::set<std::string>& ids) = 0;
    /* 23 */ virtual int GetInstrumentIDList(std::set<std::string>& out) = 0;
    /* 24 */ virtual void SetSubscribeStatus(const std::string& InstrumentID, int GID, int action) = 0;
    /* 25 */ virtual void UnSubscribeQuotByGID(int GID) = 0;
    /* 26 */ virtual bool GetSubscribeStatus(const std::string& InstrumentID, int GID) = 0;
    /* 27 */ virtual int GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) = 0;
    /* 28 */ virtual bool GetLegInstrumentID(const std::string& combID, std::string& leg1, std::string& leg2) = 0;
    /* 29 */ virtual void SetInstrumentInfo(const std::string& InstrumentID, const PlatformStru_InstrumentInfo& info,
                                            int flag) = 0;
    /* 30 */ virtual char GetProductClassType(const std::string& InstrumentID) = 0;
    /* 31 */ virtual std::string GetProductID(const std::string& InstrumentID) = 0;
    /* 32 */ virtual std::string GetExchangeID(const std::string& InstrumentID) = 0;
    /* 33 */ virtual void SetProductInfo(const std::string& ProductID, const PlatformStru_ProductInfo& info) = 0;
    /* 34 */ virtual int GetProductIDList(std::vector<std::string>& out, const std::string& ExchangeID) = 0;
    /* 35 */ virtual bool HasProductClassInExchange(const std::string& ExchangeID, char ProductClass) = 0;
    /* 36 */ virtual int GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                                          std::string ExchangeID) = 0;
    /* 37 */ virtual void GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) = 0;
    /* 38 */ virtual void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) = 0;
    /* 39 */ virtual bool GetProductInfoByInstrument(const std::string& InstrumentID, PlatformStru_ProductInfo& out) = 0;
    /* 40 */ virtual bool GetProductInfo(const std::string& ProductID, PlatformStru_ProductInfo& out) = 0;
    /* 41 */ virtual int GetOptionUnderlyingProductIDs(const std::string& ExchangeID, std::vector<std::string>& out) = 0;
    /* 42 */ virtual void GetCallPutOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& calls,
                                                        std::vector<std::string>& puts) = 0;
    /* 43 */ virtual int GetOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& out) = 0;
    /* 44 */ virtual int GetUnderlyingInstrumentIDs(std::set<std::string>& out) = 0;
    /* 45 */ virtual int GetUnderlyingInstrumentIDList(std::vector<std::string>& out) = 0;
    /* 46 */ virtual bool IsUnderlyingInstrument(const std::string& InstrumentID) = 0;

    // --- Rates
    /* 47 */ virtual int GetCommissionRate(const std::string& InstrumentID, PlatformStru_InstrumentCommissionRate& out) = 0;
    /* 48 */ virtual bool IsCommissionRateExist(const std::string& InstrumentID) = 0;
    /* 49 */ virtual int CheckCommissionRate(const std::string& InstrumentID) = 0;
    /* 50 */ virtual int SetCommissionRate(const std::string& InstrumentID,
                                           const PlatformStru_InstrumentCommissionRate& rate) = 0;
    /* 51 */ virtual int GetMarginRate(const std::string& InstrumentID, PlatformStru_InstrumentMarginRate& out) = 0;
    /* 52 */ virtual bool IsMarginRateExist(const std::string& InstrumentID) = 0;
    /* 53 */ virtual int CheckMarginRate(const std::string& InstrumentID) = 0;
    /* 54 */ virtual int SetMarginRate(const std::string& InstrumentID, const PlatformStru_InstrumentMarginRate& rate) = 0;

    /* 55 */ virtual int GetInstrumentMultiple(const std::string& InstrumentID) = 0;
    /* 56 */ virtual int GetInstrumentListByProductID(const std::string& ProductID, std::vector<std::string>& out) = 0;
    /* 57 */ virtual int GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) = 0;

    // --- Quotes, trading day, trading periods and exchanges
    /* 58 */ virtual int GetQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) = 0;
    /* 59 */ virtual int GetOldQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) = 0;
    /* 60 */ virtual std::string GetTradingDay() = 0;
    // The date text decides; year, month and day are taken in the interface's order and not read.
    /* 61 */ virtual bool IsCurrentTradingDay(const char* yyyymmdd, int year, int month, int day) = 0;
    /* 62 */ virtual int GetExchangeTime(const std::string& ExchangeID, std::string& time) = 0;
    /* 63 */ virtual TradingTimespans GetTradingTimespan(const std::string& ExchangeID) = 0;
    /* 64 */ virtual TradingTimespans GetTradingTimespanByInstrument(const std::string& InstrumentID) = 0;
    /* 65 */ virtual int GetExchangeIDList(std::vector<std::string>& out) = 0;

    // --- Funds
    /* 66 */ virtual int GetWithdrawQuota(double& out) = 0;
    /* 67 */ virtual int GetAvailable(double& out) = 0;
    /* 68 */ virtual int GetAccountID(char* buf, int size) = 0;
    /* 69 */ virtual int GetTradingAccount(const std::string& ignored, PlatformStru_TradingAccountInfo& out,
                                           PlatformStru_TradingAccountInfo& queried) = 0;
    /* 70 */ virtual int GetAccountStatementText(std::string& out, int mode) = 0;
    /* 71 */ virtual int GetSettlementInfo(std::string& out) = 0;

    // --- Positions
    /* 72 */ virtual bool HasOpenPositionDetail(const std::string& InstrumentID) = 0;
    /* 73 */ virtual bool HasCombDerivedDetail() = 0;
    /* 74 */ virtual void GetPositionDetailInstruments(std::set<std::string>& out) = 0;
    /* 75 */ virtual bool IsExecOrderExist(const ExecOrderKey& key) = 0;
    // The accepted exercise orders that the positions store holds; true when there is one.
    virtual bool GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) = 0;
    /* 76 */ virtual int GetPositionKeysOfInstrument(const std::string& InstrumentID, std::set<PositionKey>& keys,
                                                      std::vector<PlatformStru_Position>& out, int& seq) = 0;
    /* 77 */ virtual int GetPositionsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out,
                                                   int& seq) = 0;
    /* 78 */ virtual int GetPositionDetailsOfInstrument(const std::string& InstrumentID, std::set<PositionDetailKey>& keys,
                                                         std::vector<PlatformStru_PositionDetail>& out, int& seq) = 0;
    /* 79 */ virtual int GetPositionCombsOfInstrument(const std::string& InstrumentID,
                                                       std::vector<PlatformStru_Position>& out) = 0;
    /* 80 */ virtual int GetPositions(std::vector<PlatformStru_Position>& out) = 0;
    /* 81 */ virtual int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) = 0;
    /* 82 */ virtual int GetPositionCombs(std::vector<PlatformStru_Position>& out) = 0;
    /* 83 */ virtual int GetPositionKeys(std::set<PositionKey>& out) = 0;
    /* 84 */ virtual int GetPositionData(const std::string& account, const std::string& InstrumentID, char PosiDirection,
                                         char HedgeFlag, PlatformStru_Position& out) = 0;
    /* 85 */ virtual int GetWaitOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction,
                                            char OffsetFlag, char HedgeFlag) = 0;
    /* 86 */ virtual int GetCloseOrderVolume(const std::string& account, const std::string& InstrumentID,
                                             const char* Direction, int& closeVolume, int& closeTodayVolume,
                                             int& closeYesterdayVolume, char HedgeFlag) = 0;
    /* 87 */ virtual int SetRateReqMode(int mode) = 0;

    // --- Orders
    /* 88 */ virtual int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 89 */ virtual int GetOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 90 */ virtual bool GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out) = 0;
    /* 91 */ virtual bool GetOrderBySysID(const std::string& OrderSysID, PlatformStru_OrderInfo& out) = 0;
    /* 92 */ virtual int GetNormalOrders(std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 93 */ virtual int GetNormalOrdersByInstrument(const std::string& InstrumentID,
                                                      std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 94 */ virtual bool GetNormalOrder(const OrderKey& key, PlatformStru_OrderInfo& out) = 0;
    /* 95 */ virtual int GetTradedOrders(std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 96 */ virtual int GetTradedOrdersByInstrument(const std::string& InstrumentID,
                                                      std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 97 */ virtual bool GetTradedOrder(const OrderKey& key, PlatformStru_OrderInfo& out) = 0;
    /* 98 */ virtual int GetCanceledOrders(std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 99 */ virtual int GetCanceledOrdersByInstrument(const std::string& InstrumentID,
                                                        std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 100 */ virtual bool GetCanceledOrder(const OrderKey& key, PlatformStru_OrderInfo& out) = 0;
    /* 101 */ virtual int GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 102 */ virtual int GetWaitOrdersOfInstrument(const std::string& InstrumentID,
                                                     std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 103 */ virtual int GetWaitOrdersByInstrument(const std::string& InstrumentID,
                                                     std::vector<PlatformStru_OrderInfo>& out) = 0;
    /* 104 */ virtual bool GetWaitOrder(const OrderKey& key, PlatformStru_OrderInfo& out) = 0;

    // --- Trades and trade totals
    /* 105 */ virtual int GetAllTrades(std::vector<PlatformStru_TradeInfo>& out) = 0;
    /* 106 */ virtual bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) = 0;
    /* 107 */ virtual int GetTradesOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeInfo>& out) = 0;
    /* 108 */ virtual int GetTradeBriefs(const std::string& InstrumentID, std::vector<TradeBrief>& out) = 0;
    /* 109 */ virtual int GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out) = 0;
    /* 110 */ virtual int GetTradeTotalsOfInstrument(const std::string& InstrumentID,
                                                      std::vector<PlatformStru_TradeTotalInfo>& out) = 0;
    /* 111 */ virtual int Reserved111(int arg) = 0;
    /* 112 */ virtual int Reserved112(int arg) = 0;

    // --- Login state and request ids
    /* 113 */ virtual bool IsSettlementInfoConfirmed() = 0;
    /* 114 */ virtual std::string GetLoginErrorMsg() = 0;
    /* 115 */ virtual void GetLoginErrorID(int& errorId) = 0;
    /* 116 */ virtual void SetRequestID(int id) = 0;
    /* 117 */ virtual int GetRequestID() = 0;
    /* 118 */ virtual int GetNextRequestID() = 0;
    /* 119 */ virtual int GetAccountList(std::vector<std::string>& out) = 0;
    /* 120 */ virtual void Reserved120(int a, int b, int c) = 0;

    // --- Exchanges, server parameters and platform facts
    /* 121 */ virtual std::string GetExchangeName(const std::string& ExchangeID) = 0;
    /* 122 */ virtual std::string GetExchangeIDByGroupName(const std::string& groupName) = 0;
    /* 123 */ virtual ServerParamData* GetServerParamData() = 0;
    /* 124 */ virtual bool IsColumnSupported(int moduleId, int columnId) = 0;
    /* 125 */ virtual bool IsModuleSupported(int moduleId) = 0;
    /* 126 */ virtual bool IsOrderTypeEnabled(int index) = 0;
    /* 127 */ virtual bool Reserved127() = 0;
    /* 128 */ virtual std::vector<std::string> GetCurrencyList(bool a, bool b) = 0;
    /* 129 */ virtual std::vector<std::string> GetCurrencyListByBank(const std::string& bank, bool a, bool b) = 0;
    /* 130 */ virtual void GetProductInfoText(std::string& out) = 0;
    /* 131 */ virtual std::string GetVersionStrKey() = 0;
    /* 132 */ virtual bool IsPluginsEnabled() = 0;
    /* 133 */ virtual int GetTraders(std::vector<QueryTraderRecord>& out) = 0;
    /* 134 */ virtual int GetExchanges(std::vector<QueryExchangeRecord>& out) = 0;
    /* 135 */ virtual int GetContracts(std::vector<QueryContractRecord>& out) = 0;
    /* 136 */ virtual int GetCommodities(std::vector<QueryCommodityRecord>& out) = 0;
    /* 137 */ virtual int GetOrderTypes(std::vector<QueryOrderTypeRecord>& out) = 0;
    /* 138 */ virtual bool GetQueryPositionByAccount(std::string account, QueryPositionValues& out) = 0;
    /* 139 */ virtual bool GetQueryPositionRecord(QueryContractRecord contract, std::string account,
                                                   QueryPositionValues& out) = 0;
    /* 140 */ virtual bool GetQueryPositionRecord2(QueryContractRecord contract, std::string account,
                                                    QueryPositionValues& out) = 0;
    /* 141 */ virtual bool Reserved141() = 0;
    /* 142 */ virtual bool Reserved142() = 0;
    /* 143 */ virtual bool Reserved143() = 0;
    /* 144 */ virtual bool Reserved144() = 0;
    /* 145 */ virtual bool Reserved145() = 0;
    /* 146 */ virtual bool Reserved146() = 0;
    /* 147 */ virtual bool Reserved147() = 0;
    /* 148 */ virtual bool Reserved148() = 0;
    /* 149 */ virtual bool HasExtraLoginField() = 0;
    /* 150 */ virtual bool IsSupportProductTree() = 0;
    /* 151 */ virtual std::string Reserved151() = 0;
    /* 152 */ virtual void GetServerConnectStatus(int* a, int* b) = 0;
    /* 153 */ virtual bool IsSupportTalvenceMenu() = 0;
    /* 154 */ virtual bool Reserved154() = 0;
    /* 155 */ virtual bool Reserved155() = 0;
    /* 156 */ virtual bool Reserved156() = 0;
    /* 157 */ virtual bool IsContractCodeOnly() = 0;
    /* 158 */ virtual bool Reserved158() = 0;
    /* 159 */ virtual int GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) = 0;

    // --- Requests (synchronous) and queued queries
    /* 160 */ virtual int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& field, int requestId) = 0;
    /* 161 */ virtual int ReqUserPasswordUpdate_nologin(CThostFtdcUserPasswordUpdateField& field, int requestId) = 0;
    /* 162 */ virtual int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& field,
                                                          int requestId) = 0;
    /* 163 */ virtual int ReqOrderInsert(PlatformStru_InputOrder& order, int requestId) = 0;
    /* 164 */ virtual int ReqParkedOrderInsert(CThostFtdcParkedOrderField& order, int requestId) = 0;
    /* 165 */ virtual int ReqParkedOrderAction(CThostFtdcParkedOrderActionField& action, int requestId) = 0;
    /* 166 */ virtual int ReqOrderAction(CThostFtdcInputOrderActionField& action, int requestId) = 0;
    /* 167 */ virtual int ReqCancelOrder(const OrderKey& key, int requestId) = 0;
    /* 168 */ virtual int ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField& field, int requestId) = 0;
    /* 169 */ virtual int ReqSettlementInfoConfirm() = 0;
    /* 170 */ virtual int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField& field, int requestId) = 0;
    /* 171 */ virtual int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField& field, int requestId) = 0;
    /* 172 */ virtual bool IsQryQueueEmpty() = 0;
    /* 173 */ virtual int ReqQryOrder(CThostFtdcQryOrderField& field, int requestId) = 0;
    /* 174 */ virtual int ReqQryTrade(CThostFtdcQryTradeField& field, int requestId) = 0;
    /* 175 */ virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField& field, int requestId) = 0;
    /* 176 */ virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField& field, int requestId) = 0;
    /* 177 */ virtual void ClearReqInQryQueue(int kinds) = 0;
    /* 178 */ virtual int ReqQryInvestor(CThostFtdcQryInvestorField& field, int requestId) = 0;
    /* 179 */ virtual int ReqQryProduct(CThostFtdcQryProductField& field, int requestId) = 0;
    /* 180 */ virtual int ReqQryInstrument(CThostFtdcQryInstrumentField& field, int requestId) = 0;
    /* 181 */ virtual int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField& field, int requestId) = 0;
    /* 182 */ virtual int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField& field, int requestId) = 0;
    /* 183 */ virtual int ReqQryCFMMCTradingAccountKey(CThostFtdcQryCFMMCTradingAccountKeyField& field, int requestId) = 0;
    /* 184 */ virtual int ReqQryTransferBank(CThostFtdcQryTransferBankField& field, int requestId) = 0;
    /* 185 */ virtual int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField& field, int requestId) = 0;
    /* 186 */ virtual int ReqQryNotice(CThostFtdcQryNoticeField& field, int requestId) = 0;
    /* 187 */ virtual int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField& field, int requestId) = 0;
    /* 188 */ virtual int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField& field, int requestId) = 0;
    /* 189 */ virtual int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField& field,
                                                              int requestId) = 0;
    /* 190 */ virtual int ReqQryTransferSerial(CThostFtdcQryTransferSerialField& field, int requestId) = 0;
    /* 191 */ virtual int ReqQryContractBank(CThostFtdcQryContractBankField& field, int requestId) = 0;
    /* 192 */ virtual int ReqQryAccountregister(CThostFtdcQryAccountregisterField& field, int requestId) = 0;
    /* 193 */ virtual int ReqQryExchangeRate(CThostFtdcQryExchangeRateField& field, int requestId) = 0;
    /* 194 */ virtual int ReqQryParkedOrder(CThostFtdcQryParkedOrderField& field, int requestId) = 0;
    /* 195 */ virtual int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField& field, int requestId) = 0;
    /* 196 */ virtual int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField& field, int requestId) = 0;
    /* 197 */ virtual int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField& field, int requestId) = 0;
    /* 198 */ virtual int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField& field, int requestId) = 0;
    /* 199 */ virtual int SubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) = 0;
    /* 200 */ virtual int UnSubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) = 0;
    /* 201 */ virtual int ReqForQuoteInsert(CThostFtdcInputForQuoteField& field, int requestId) = 0;
    /* 202 */ virtual int ReqExecOrderInsert(CThostFtdcInputExecOrderField& field, int requestId) = 0;
    /* 203 */ virtual int ReqExecOrderAction(CThostFtdcInputExecOrderActionField& field, int requestId) = 0;
    /* 204 */ virtual int ReqQryExecOrder(CThostFtdcQryExecOrderField& field, int requestId) = 0;
    /* 205 */ virtual int ReqQryTradingCode(CThostFtdcQryTradingCodeField& field, int requestId) = 0;
    /* 206 */ virtual void ReLogin() = 0;
    /* 207 */ virtual int Reserved207(QueryReportMap& out) = 0;
    /* 208 */ virtual double Reserved208(const std::string& currency) = 0;

    // --- Initial-query state
    /* 209 */ virtual void NotifyInitQryStart() = 0;
    /* 210 */ virtual void NotifyInitQrySucc() = 0;
    /* 211 */ virtual void ReCalcuAsInitQrySucc() = 0;
    /* 212 */ virtual void NotifyInitQryFail() = 0;
    /* 213 */ virtual bool IsInitQrySucc() = 0;

    // --- Record ids
    /* 214 */ virtual int GetAllOrderIDs(std::vector<int>& out) = 0;
    /* 215 */ virtual int GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) = 0;
    /* 216 */ virtual int GetOrderByID(int id, PlatformStru_OrderInfo& out) = 0;
    /* 217 */ virtual int GetAllPositionIDs(std::vector<int>& out) = 0;
    /* 218 */ virtual int GetPositionByKey(const PositionKey& key, PlatformStru_Position& out) = 0;
    /* 219 */ virtual int GetPositionByID(int id, PlatformStru_Position& out) = 0;
    /* 220 */ virtual int GetAllPositionCombIDs(std::vector<int>& out) = 0;
    /* 221 */ virtual int GetPositionCombByID(int id, PlatformStru_Position& out) = 0;

    // --- Last platform facts
    /* 222 */ virtual const CThostFtdcRspUserLoginField* GetDataMgrBlock() = 0;
    /* 223 */ virtual int GetMaxSubscribeCount() = 0;
    /* 224 */ virtual bool IsSupportLoginProgress() = 0;
    /* 225 */ virtual int GetPlatformType() = 0;
    /* 226 */ virtual void SetProxyFlag(char flag) = 0;
    /* 227 */ virtual char GetProxyFlag() = 0;
};
