// The callback object of one account's CTP trader API: drives the login sequence of the
// trading front (connect, optional authentication, login, settlement-confirmation query, ready),
// keeps the trade state in the service's login record and turns every answer and notice into a
// business package for the account's package cache.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/ctp/CtpTraderApi.h"

class CPackageCache;
class CPlatFormService;
class CWriteLog;
struct PlatformLoginInfo;
struct CtpAuthSettings;

// The current server group of the login, as far as the authentication code depends on it.
struct TraderServerGroup {
    bool Valid = false;  // false: no current group (index out of range)
    std::string Name;    // GBK
    int32_t CTPSimulate = 0;
};

// The pages of the monitoring centre's investor-service site; the GUI fills it in.
class ITraderWebPage {
public:
    virtual ~ITraderWebPage() = default;
    // Shows the page in the web pop-up, posting the form data (URL-encoded) to the address.
    virtual void ShowWebPopup(int32_t width, int32_t height, const std::string& title, const std::string& url,
                              const std::string& postData) = 0;
};

class CTraderSpi : public CThostFtdcTraderSpi {
public:
    // Version text of the product information sent with authentication and login.
    static constexpr const char* kVersionText = "1,20,29,2";

    // Process-wide hooks of the upper layers; both may be empty.
    static void SetServerGroupSource(std::function<TraderServerGroup()> source);
    static void SetWebPage(ITraderWebPage* page);

    // "qm" and the four numbers of the version text as two digits each; "qm00000000" when the
    // text is not four comma-separated pieces.
    static std::string ProductInfo(const char* versionText);
    // The code of the server group: A for commodity-option and crude-oil simulation groups, B for
    // other simulation groups, C otherwise.
    static const std::string& ChooseAuthCode(const TraderServerGroup& group, const CtpAuthSettings& settings);
    // Percent-encoding of a form value (RFC 3986 unreserved characters stay).
    static std::string UrlEncode(const std::string& text);

    explicit CTraderSpi(CPlatFormService* service);
    ~CTraderSpi() override;
    CTraderSpi(const CTraderSpi&) = delete;
    CTraderSpi& operator=(const CTraderSpi&) = delete;

    CWriteLog* GetWriteLog() const { return m_pWriteLog; }
    const std::map<std::string, std::string>& GetProductShortNames() const { return m_mapProductShortName; }

    // --- Connection and login.
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField, CThostFtdcRspInfoField* pRspInfo,
                           int nRequestID, bool bIsLast) override;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                        bool bIsLast) override;
    void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                         bool bIsLast) override;
    void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                                 CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
                                           CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                       CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryCFMMCTradingAccountKey(CThostFtdcCFMMCTradingAccountKeyField* pCFMMCTradingAccountKey,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* pQueryCFMMCTradingAccountToken,
                                            CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* pCFMMCTradingAccountToken) override;
    void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

    // --- Orders, actions, parked orders.
    void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                          bool bIsLast) override;
    void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, CThostFtdcRspInfoField* pRspInfo,
                          int nRequestID, bool bIsLast) override;
    void OnRspQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* pRemoveParkedOrder, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* pRemoveParkedOrderAction,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo) override;
    void OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* pErrorConditionalOrder) override;
    void OnRspQryParkedOrder(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo,
                             int nRequestID, bool bIsLast) override;
    void OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction,
                                   CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

    void OnRtnOrder(CThostFtdcOrderField* pOrder) override;
    void OnRtnTrade(CThostFtdcTradeField* pTrade) override;
    void OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                       bool bIsLast) override;
    void OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                       bool bIsLast) override;

    // --- Query answers whose packages carry a platform record.
    void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* pInstrumentMarginRate,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* pInstrumentCommissionRate,
                                          CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* pOptionInstrCommRate,
                                     CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* pOptionInstrTradeCost,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInvestorPositionCombineDetail(
        CThostFtdcInvestorPositionCombineDetailField* pInvestorPositionCombineDetail, CThostFtdcRspInfoField* pRspInfo,
        int nRequestID, bool bIsLast) override;
    void OnRspQryBrokerTradingParams(CThostFtdcBrokerTradingParamsField* pBrokerTradingParams,
                                     CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryProduct(CThostFtdcProductField* pProduct, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                         bool bIsLast) override;
    void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                            bool bIsLast) override;
    void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData, CThostFtdcRspInfoField* pRspInfo,
                                 int nRequestID, bool bIsLast) override;

    // --- Exercise orders and quote requests.
    void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, CThostFtdcRspInfoField* pRspInfo,
                             int nRequestID, bool bIsLast) override;
    void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
    void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* pInputExecOrderAction,
                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder,
                                 CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnExecOrderAction(CThostFtdcExecOrderActionField* pExecOrderAction,
                                 CThostFtdcRspInfoField* pRspInfo) override;
    void OnRspQryExecOrder(CThostFtdcExecOrderField* pExecOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                           bool bIsLast) override;
    void OnRtnExecOrder(CThostFtdcExecOrderField* pExecOrder) override;
    void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) override;

    // --- Query answers and notices whose packages carry the CTP field itself.
    void OnRspQryInvestor(CThostFtdcInvestorField* pInvestor, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                          bool bIsLast) override;
    void OnRspQryTradingCode(CThostFtdcTradingCodeField* pTradingCode, CThostFtdcRspInfoField* pRspInfo,
                             int nRequestID, bool bIsLast) override;
    void OnRspQryExchange(CThostFtdcExchangeField* pExchange, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                          bool bIsLast) override;
    void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspQryTransferBank(CThostFtdcTransferBankField* pTransferBank, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
    void OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                        bool bIsLast) override;
    void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pTransferSerial, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspQryAccountregister(CThostFtdcAccountregisterField* pAccountregister, CThostFtdcRspInfoField* pRspInfo,
                                 int nRequestID, bool bIsLast) override;
    void OnRspQryExchangeRate(CThostFtdcExchangeRateField* pExchangeRate, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
    void OnRspQryContractBank(CThostFtdcContractBankField* pContractBank, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
    void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* pTradingNotice, CThostFtdcRspInfoField* pRspInfo,
                               int nRequestID, bool bIsLast) override;
    void OnRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* pBrokerTradingAlgos,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* pInstrumentStatus) override;
    void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* pTradingNoticeInfo) override;

    // --- Bank-futures transfers.
    void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo,
                                       int nRequestID, bool bIsLast) override;
    void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo,
                                       int nRequestID, bool bIsLast) override;
    void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                            CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer) override;
    void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer) override;
    void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount) override;
    void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* pRspTransfer) override;
    void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* pRspTransfer) override;
    void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* pRspRepeal) override;
    void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* pRspRepeal) override;
    void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* pRspRepeal) override;
    void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* pRspRepeal) override;
    void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                      CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                      CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* pReqRepeal,
                                                  CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* pReqRepeal,
                                                  CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                          CThostFtdcRspInfoField* pRspInfo) override;
    void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* pRspRepeal) override;
    void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* pRspRepeal) override;

private:
    // The login request from the login record; the caller clears it after use.
    void FillLoginRequest(CThostFtdcReqUserLoginField& req, const std::string& productInfo);
    int SendLogin(CThostFtdcReqUserLoginField& req, int32_t& requestId);
    void SetTradeStatus(int32_t status);
    void SetLoginError(const CThostFtdcRspInfoField& info);
    // The error first, then the refused state (what the login dialog waits for).
    void RefuseLogin(const CThostFtdcRspInfoField& info);
    void ClearInQry(bool bIsLast);
    // The monitoring centre's page address and the settings it is posted with; without a
    // configured host, a log line says why no page opens and the result is false.
    bool CfmmcPage(CtpAuthSettings& settings, std::string& url);
    // ClearInQry for a rate answer, which also puts the instrument its query asked for into an
    // answer without a record (kind: the queue's commission or margin rate kind). The query
    // is looked up first: the next one may go out as soon as the mark is cleared.
    void EndRateAnswer(bool hasRecord, int32_t kind, int nRequestID, bool bIsLast, char (&instrumentID)[31]);
    bool Publish(const void* package);
    // The head line of a query answer: written for the last answer, one without a record or
    // one with an error.
    void QueryHeadLine(int line, const char* name, const char* gloss, const char* recordName, const void* record,
                       const CThostFtdcRspInfoField* rspInfo, const CThostFtdcRspInfoField& packaged, int nRequestID,
                       bool bIsLast, const char* requestIdName = "nRequestID");
    // The summary line of an order, trade, parked-order or exercise-order query answer: skipped
    // only before the last answer with a record and response information of ErrorID 0, so an
    // answer whose response information is missing writes it.
    void QuerySummaryLine(int line, const char* name, const char* gloss, const char* recordName, const void* record,
                          const CThostFtdcRspInfoField* rspInfo, const CThostFtdcRspInfoField& packaged,
                          int nRequestID, bool bIsLast);
    void WriteQueryHeadLine(int line, const char* name, const char* gloss, const char* recordName,
                            const void* record, const CThostFtdcRspInfoField* rspInfo,
                            const CThostFtdcRspInfoField& packaged, int nRequestID, bool bIsLast,
                            const char* requestIdName);
    void NullLine(int line, const char* name, const char* gloss, const char* recordName);
    // Detail lines with every field of a parked order or parked order action.
    void ParkedOrderDetail(int line, const char* name, const char* gloss, const CThostFtdcParkedOrderField& r,
                           const CThostFtdcRspInfoField& info, int nRequestID, bool bIsLast);
    void ParkedOrderActionDetail(int line, const char* name, const char* gloss,
                                 const CThostFtdcParkedOrderActionField& r, const CThostFtdcRspInfoField& info,
                                 int nRequestID, bool bIsLast);

    CThostFtdcTraderApi* m_pTraderApi;
    CPackageCache* m_pPackageCache;
    PlatformLoginInfo* m_pLoginInfo;
    CPlatFormService* m_pPlatFormService;
    CWriteLog* m_pWriteLog;
    std::map<std::string, std::string> m_mapProductShortName;
};
