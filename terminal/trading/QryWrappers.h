// The query wrappers of the trading bridge: each checks that the trader side is ready,
// prepares the CTP query record, calls the trader API, updates the data center where the
// answers replace stored records, and logs the request.
//
// Every wrapper returns the trader API's code (0 sent, -1 network, -2 too many requests
// awaiting answers, -3 too many per second) or -999 when the trader side is not ready.
// They run on the query-queue thread, except ReqQryInvestor, which is never queued.
#pragma once
#include <cstdint>

#include "platform/ctp/CtpTraderApi.h"
#include "terminal/trading/QryBridge.h"

class CQryWrappers {
public:
    explicit CQryWrappers(IQryBridge& bridge) : m_Bridge(bridge) {}

    int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField* p, int nRequestID);
    int ReqQryProduct(CThostFtdcQryProductField* p, int nRequestID);
    int ReqQryInstrument(CThostFtdcQryInstrumentField* p, int nRequestID);
    int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* p, int nRequestID);
    int ReqQryTrade(CThostFtdcQryTradeField* p, int nRequestID);
    int ReqQryOrder(CThostFtdcQryOrderField* p, int nRequestID);
    int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int nRequestID);
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* p, int nRequestID);
    int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* p, int nRequestID);
    int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* p, int nRequestID);
    int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField* p, int nRequestID);
    int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField* p, int nRequestID);
    int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* p, int nRequestID);
    int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* p, int nRequestID);
    int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* p, int nRequestID);
    int ReqQryNotice(CThostFtdcQryNoticeField* p, int nRequestID);
    int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* p, int nRequestID);
    int ReqQryTransferBank(CThostFtdcQryTransferBankField* p, int nRequestID);
    int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* p, int nRequestID);
    int ReqQryContractBank(CThostFtdcQryContractBankField* p, int nRequestID);
    int ReqQryAccountregister(CThostFtdcQryAccountregisterField* p, int nRequestID);
    int ReqQryParkedOrder(CThostFtdcQryParkedOrderField* p, int nRequestID);
    int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField* p, int nRequestID);
    int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, int nRequestID);
    int ReqQryExchangeRate(CThostFtdcQryExchangeRateField* p, int nRequestID);
    int ReqQryExecOrder(CThostFtdcQryExecOrderField* p, int nRequestID);
    int ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* p, int nRequestID);
    int ReqQueryCFMMCTradingAccountToken(CThostFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID);
    int ReqQryTradingCode(CThostFtdcQryTradingCodeField* p, int nRequestID);
    int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* p, int nRequestID);
    int ReqQryInvestor(CThostFtdcQryInvestorField* p, int nRequestID);

private:
    // The trader API when the trader side is ready (state 6); otherwise logs and gives null.
    CThostFtdcTraderApi* ReadyApi();
    // Writes the login BrokerID (10 characters at most) and InvestorID (12) into fields.
    void LoginBroker(char* brokerId);
    void LoginInvestor(char* investorId);

    IQryBridge& m_Bridge;
};

// Copies at most n characters of src into the zero-filled field dst.
void QryCopyField(char* dst, const char* src, int n);
