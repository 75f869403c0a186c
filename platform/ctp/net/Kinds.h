// Message kinds of the stand-in's framing. An answer to a request has the
// request's kind plus kRspOffset; notices have kinds of their own.
#pragma once
#include <cstdint>

namespace qm::ctpnet {

constexpr uint32_t kRspOffset = 10000;
constexpr uint32_t Rsp(uint32_t requestKind) { return requestKind + kRspOffset; }

enum Kind : uint32_t {
    // Link control.
    K_Hello = 1,        // client -> front, WireHello
    K_FlowControl = 2,  // front -> client, WireFlowControl
    K_RspError = 3,     // front -> client, response information only (OnRspError)
    K_Refusal = 4,      // front -> client, WireRefusal: the library refuses a request kind itself

    // Trader requests.
    K_Authenticate = 101,
    K_UserLogin = 102,
    K_UserLogout = 103,
    K_UserPasswordUpdate = 104,
    K_TradingAccountPasswordUpdate = 105,
    K_OrderInsert = 110,
    K_OrderAction = 111,
    K_ParkedOrderInsert = 112,
    K_ParkedOrderAction = 113,
    K_RemoveParkedOrder = 114,
    K_RemoveParkedOrderAction = 115,
    K_SettlementInfoConfirm = 116,
    K_QueryMaxOrderVolume = 117,
    K_ForQuoteInsert = 118,
    K_ExecOrderInsert = 119,
    K_ExecOrderAction = 120,
    K_FromBankToFutureByFuture = 121,
    K_FromFutureToBankByFuture = 122,
    K_QueryBankAccountMoneyByFuture = 123,

    // Trader queries (flow-controlled).
    K_QryFirst = 200,
    K_QryOrder = 200,
    K_QryTrade = 201,
    K_QryInvestorPosition = 202,
    K_QryTradingAccount = 203,
    K_QryInvestor = 204,
    K_QryTradingCode = 205,
    K_QryInstrumentMarginRate = 206,
    K_QryInstrumentCommissionRate = 207,
    K_QryExchange = 208,
    K_QryProduct = 209,
    K_QryInstrument = 210,
    K_QryDepthMarketData = 211,
    K_QrySettlementInfo = 212,
    K_QryTransferBank = 213,
    K_QryInvestorPositionDetail = 214,
    K_QryNotice = 215,
    K_QrySettlementInfoConfirm = 216,
    K_QryInvestorPositionCombineDetail = 217,
    K_QryCFMMCTradingAccountKey = 218,
    K_QryExchangeRate = 219,
    K_QryOptionInstrTradeCost = 220,
    K_QryOptionInstrCommRate = 221,
    K_QryExecOrder = 222,
    K_QryTransferSerial = 223,
    K_QryAccountregister = 224,
    K_QryContractBank = 225,
    K_QryParkedOrder = 226,
    K_QryParkedOrderAction = 227,
    K_QryTradingNotice = 228,
    K_QryBrokerTradingParams = 229,
    K_QryBrokerTradingAlgos = 230,
    K_QueryCFMMCTradingAccountToken = 231,
    K_QryLast = 299,

    // Market-data requests.
    K_MdUserLogin = 300,
    K_MdUserLogout = 301,
    K_SubMarketData = 302,
    K_UnSubMarketData = 303,
    K_SubForQuoteRsp = 304,
    K_UnSubForQuoteRsp = 305,

    // Trader notices.
    K_RtnOrder = 500,
    K_RtnTrade = 501,
    K_ErrRtnOrderInsert = 502,
    K_ErrRtnOrderAction = 503,
    K_RtnInstrumentStatus = 504,
    K_RtnTradingNotice = 505,
    K_RtnExecOrder = 506,
    K_ErrRtnExecOrderInsert = 507,
    K_ErrRtnExecOrderAction = 508,
    K_ErrRtnForQuoteInsert = 509,
    K_RtnFromBankToFutureByFuture = 510,
    K_RtnFromFutureToBankByFuture = 511,
    K_RtnQueryBankBalanceByFuture = 512,
    K_ErrRtnBankToFutureByFuture = 513,
    K_ErrRtnFutureToBankByFuture = 514,
    K_ErrRtnQueryBankBalanceByFuture = 515,
    K_RtnCFMMCTradingAccountToken = 516,  // to the asking session only
    K_RtnErrorConditionalOrder = 517,

    // Market-data notices.
    K_RtnDepthMarketData = 600,
    K_RtnForQuoteRsp = 601,
};

inline bool IsQueryKind(uint32_t k) { return k >= K_QryFirst && k <= K_QryLast; }
// Notices of the private flow (counted for resuming); instrument states are public
// and the token notice belongs to the session that asked for it.
inline bool IsPrivateNotice(uint32_t k)
{
    return k >= K_RtnOrder && k < K_RtnDepthMarketData && k != K_RtnInstrumentStatus &&
           k != K_RtnCFMMCTradingAccountToken;
}

enum class Side : uint32_t { Trader = 1, Md = 2 };

#pragma pack(push, 4)
struct WireHello {
    uint32_t side;          // Side
    uint32_t version;       // kWireVersion
    int32_t privateResume;  // 0 restart, 1 resume, 2 quick
    int32_t publicResume;
    int32_t privateSeen;    // private notices already received (resume)
    int32_t publicSeen;
};
struct WireFlowControl {
    int32_t maxQueriesInFlight;  // 0: no limit
    int32_t maxQueriesPerSecond; // 0: no limit
};
#pragma pack(pop)
struct WireRefusal {
    uint32_t kind;  // request kind
    int32_t code;   // -2 or -3 returned by the request; 0 lifts the refusal
};
static_assert(sizeof(WireRefusal) == 8, "refusal size");
static_assert(sizeof(WireHello) == 24, "hello size");
static_assert(sizeof(WireFlowControl) == 8, "flow control size");

constexpr uint32_t kWireVersion = 1;

// Disconnect reasons as the vendor's library reports them.
constexpr int kReasonReadFailed = 0x1001;
constexpr int kReasonWriteFailed = 0x1002;
constexpr int kReasonBadMessage = 0x2003;

} // namespace qm::ctpnet
