// The kinds of query that the query queue carries (the CMDID of a queued package) and the
// payload length of each.
#pragma once
#include <cstdint>

enum QryKind : int32_t {
    QryID_ReqQryBrokerTradingParams = 1001,
    QryID_ReqQryProduct = 1002,
    QryID_ReqQryInstrument = 1003,
    QryID_ReqQryTradingAccount = 1004,
    QryID_ReqQryTrade = 1005,
    QryID_ReqQryOrder = 1006,
    QryID_ReqQryInvestorPositionDetail = 1007,
    QryID_ReqQryInvestorPosition = 1008,
    QryID_ReqQryInstrumentCommissionRate = 1009,
    QryID_ReqQryInstrumentMarginRate = 1010,
    QryID_ReqQrySettlementInfo = 1011,
    QryID_ReqQryDepthMarketData = 1012,
    QryID_ReqQryInvestorPositionCombineDetail = 1013,
    QryID_ReqQryNotice = 1014,
    QryID_ReqQrySettlementInfoConfirm = 1015,
    QryID_ReqQryTransferBank = 1016,
    QryID_ReqQryTransferSerial = 1017,
    QryID_ReqQryContractBank = 1018,
    QryID_ReqQryAccountregister = 1019,
    QryID_ReqQryParkedOrder = 1020,
    QryID_ReqQryParkedOrderAction = 1021,
    QryID_ReqQueryBankAccountMoneyByFuture = 1022,
    QryID_ReqQryExchangeRate = 1023,
    QryID_ReqQryExecOrder = 1024,
    QryID_ReqQueryMaxOrderVolume = 1025,
    QryID_ReqQryCFMMCTradingAccountKey = 1026,
    QryID_ReqQryTradingCode = 1027,
    QryID_ReqQryTradingNotice = 1028,
};

constexpr int32_t QryID_First = QryID_ReqQryBrokerTradingParams;
constexpr int32_t QryID_Last = QryID_ReqQryTradingNotice;

// Payload length of a kind; -1 for a number that is no kind.
int32_t GetQryKindLen(int32_t kind);

// Bits of ClearReqInQryQueue and the kind each cancels.
enum QryClearBit : int32_t {
    QryClear_TradingAccount = 1,
    QryClear_Trade = 2,
    QryClear_Order = 4,
    QryClear_PositionDetail = 8,
    QryClear_Position = 16,
    QryClear_PositionCombineDetail = 32,
};
