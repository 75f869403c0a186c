// The CTP-shaped trader interface: the API object the trading service
// drives and the callback object it implements.
//
// Every request returns 0 when it was handed on, -1 when the connection to
// the front is down, -2 when too many requests await their answers and -3
// when too many requests were sent within the last second. Answers and
// notices arrive later on the library's own thread; the request id given is
// echoed in the answer. After Release no callback arrives and Join returns.
#pragma once

#include "platform/ctp/CtpFields.h"

// Where the private and public flows start after a login.
enum CtpResumeType {
    // With a full replay, notices that an earlier session already handled come in again. A
    // receiver that adds up fills or positions must recognise repeats, or a trade of 2 lots seen
    // before and after a restart counts as 4.
    CtpResumeRestart = 0,    // everything of the trading day
    // Resuming relies on what the last session recorded, which is what the flow files are for. API
    // objects that run at the same time therefore need separate flow paths, or one disturbs the
    // position the other resumes from.
    CtpResumeFromLast = 1,   // from where the last session stopped
    // Orders and trades that happened while the program was away are not replayed in this mode. A
    // receiver that needs them has to ask with ReqQryOrder and ReqQryTrade after the login.
    CtpResumeQuick = 2,      // only what is published after the login
};

// Callbacks of the trader API. Every pointer argument may be null.
class CThostFtdcTraderSpi {
public:
    // Virtual, so deleting an implementation through this base also runs the derived destructor.
    // The API calls the object from its own thread, so unregister it with RegisterSpi(nullptr) or
    // call Release before destroying it. The callbacks have empty bodies rather than being pure,
    // so an implementation overrides just the ones it needs; mark them override, because a
    // signature that differs slightly would otherwise compile as a new function and never be
    // called.
    virtual ~CThostFtdcTraderSpi() = default;

    // The connection to the front is up (also after every reconnection).
    virtual void OnFrontConnected() {}
    // The connection dropped; the library reconnects by itself.
    virtual void OnFrontDisconnected(int nReason) {}
    virtual void OnHeartBeatWarning(int nTimeLapse) {}

    // Answers the first step of a session; the login should wait for it. As in the other answers,
    // the request succeeded when pRspInfo is null or its ErrorID is 0, so test the pointer before
    // reading the code.
    virtual void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // A successful login supplies the front and session numbers that, together with an order
    // reference, identify the orders of this session. They can change with a new login, so take
    // them again after a reconnection instead of keeping the old ones.
    virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // In CTP this reports an order that was refused on checking; an accepted order shows up
    // through OnRtnOrder instead. Code that waits here for a confirmation of a good order would
    // wait in vain.
    virtual void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // Success means that the order was stored for later, not that it was sent to the exchange. The
    // answer has the same type as the records of OnRspQryParkedOrder, so both can feed one table.
    virtual void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // Reports a cancel request that was refused on checking. A cancel that goes through is seen as
    // a changed order status in OnRtnOrder, and the order may still be filled until that arrives.
    virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // Answers the confirmation of the settlement statement, which CTP expects before it takes the
    // first orders of a trading day. Hold back orders until this has come without an error.
    virtual void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* pRemoveParkedOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* pRemoveParkedOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* pInputExecOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // A query result comes one record per call, all with the request id of the query. Three orders
    // give three calls with bIsLast false, false, true; an empty result gives one call with a null
    // record and bIsLast true. Finish the query on bIsLast even when the pointer is null, or a
    // caller waiting on an empty result never wakes.
    virtual void OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // One instrument can yield several records, because long and short, and on some exchanges
    // today's and earlier holdings, are reported separately. Keying by instrument alone would let
    // one record overwrite another.
    virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInvestor(CThostFtdcInvestorField* pInvestor, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTradingCode(CThostFtdcTradingCodeField* pTradingCode, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* pInstrumentMarginRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // The record may name the product instead of the contract asked for, for example rb for a
    // query on rb2405. Match the answer by nRequestID rather than by comparing instrument names.
    virtual void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* pInstrumentCommissionRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryExchange(CThostFtdcExchangeField* pExchange, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryProduct(CThostFtdcProductField* pProduct, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // An unfiltered query returns a very long run of records, and they are delivered on the
    // library's thread. Store them quickly and do slow work elsewhere, since order and trade
    // notices use the same callback object.
    virtual void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // A long statement is split over several calls. Join the content bytes in order of arrival
    // until bIsLast, and convert the character set only afterwards, because a Chinese character
    // may be cut between two pieces.
    virtual void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTransferBank(CThostFtdcTransferBankField* pTransferBank, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // Breaks a position down into its opening trades, so it gives more records than
    // OnRspQryInvestorPosition for the same holding. The two must not be added together.
    virtual void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // A null record with bIsLast true means that no confirmation was found, which is a normal
    // result and not a failure. The client then still has to send ReqSettlementInfoConfirm.
    virtual void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* pInvestorPositionCombineDetail, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryCFMMCTradingAccountKey(CThostFtdcCFMMCTradingAccountKeyField* pCFMMCTradingAccountKey, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    // Answer of ReqQueryCFMMCTradingAccountToken; the token itself follows as OnRtnCFMMCTradingAccountToken.
    virtual void OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* pQueryCFMMCTradingAccountToken, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryExchangeRate(CThostFtdcExchangeRateField* pExchangeRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* pOptionInstrTradeCost, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* pOptionInstrCommRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryExecOrder(CThostFtdcExecOrderField* pExecOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pTransferSerial, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryAccountregister(CThostFtdcAccountregisterField* pAccountregister, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}

    // An answer the front could not give to a request.
    virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}

    // Called again whenever the state of an order changes, so update the stored order instead of
    // adding a new one. There is no request id: match by front, session and order reference until
    // the exchange has given its own order number. Orders placed by other sessions of the same
    // investor arrive here too.
    virtual void OnRtnOrder(CThostFtdcOrderField* pOrder) {}
    // Reports one fill, not the whole order: an order for 5 lots filled as 2 and then 3 leads to
    // two calls. Link a trade to its order by exchange and exchange order number, and use the
    // trade number to drop repeats after a replay.
    virtual void OnRtnTrade(CThostFtdcTradeField* pTrade) {}
    // Carries the same order type as OnRspOrderInsert but no request id. A single refusal can be
    // reported through both callbacks, so releasing frozen funds or marking the order failed must
    // be harmless when done twice.
    virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo) {}
    // The argument type differs from that of OnRspOrderAction, so the two callbacks cannot pass
    // their record to one handler without converting it. A refused cancel leaves the order itself
    // as it was.
    virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo) {}
    // A condition order held by the front fired and CTP refused the order it made (ErrorID, ErrorMsg).
    virtual void OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* pErrorConditionalOrder) {}
    // Arrives unasked on the public flow, so how much of the day's earlier status is repeated
    // after a login depends on SubscribePublicTopic.
    virtual void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* pInstrumentStatus) {}
    virtual void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* pTradingNoticeInfo) {}
    virtual void OnRtnExecOrder(CThostFtdcExecOrderField* pExecOrder) {}
    virtual void OnErrRtnExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, CThostFtdcRspInfoField* pRspInfo) {}
    // Like OnErrRtnOrderAction, this takes the action record and not the input record that
    // OnRspExecOrderAction receives.
    virtual void OnErrRtnExecOrderAction(CThostFtdcExecOrderActionField* pExecOrderAction, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) {}
    // Arrives separately from the answer to the token request and has no request id, so the
    // receiver has to remember that it asked.
    virtual void OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* pCFMMCTradingAccountToken) {}

    virtual void OnRspQryContractBank(CThostFtdcContractBankField* pContractBank, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryParkedOrder(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* pTradingNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryBrokerTradingParams(CThostFtdcBrokerTradingParamsField* pBrokerTradingParams, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* pBrokerTradingAlgos, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}

    // Bank-futures transfers.
    virtual void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* pRspTransfer) {}
    // The ByBank notices concern transfers begun at the bank, so they can arrive without any
    // request from this client and must not be matched against pending ones.
    virtual void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* pRspRepeal) {}
    // Delivers the outcome of a transfer begun on the futures side. Check the error code in the
    // record too, since a notice can also report a transfer that failed.
    virtual void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer) {}
    virtual void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* pRspRepeal) {}
    // Brings the bank balance itself. OnRspQueryBankAccountMoneyByFuture only hands back the
    // request record, so a balance display must be filled from here.
    virtual void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount) {}
    // Returns the request record rather than the CThostFtdcRspTransferField of the normal notice,
    // together with the reason in pRspInfo. No request id is passed, so identify the transfer from
    // the record.
    virtual void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* pReqRepeal, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* pReqRepeal, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount, CThostFtdcRspInfoField* pRspInfo) {}
    virtual void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* pRspRepeal) {}
    virtual void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* pRspRepeal) {}
    // The record is the request handed back, so an answer without an error does not show that
    // money has moved. Wait for OnRtnFromBankToFutureByFuture before changing the account.
    virtual void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
    virtual void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
};

// Usual order of use: create, RegisterSpi, choose the two topics, RegisterFront, then Init. From
// OnFrontConnected on, each step waits for the previous answer: ReqAuthenticate, ReqUserLogin,
// ReqSettlementInfoConfirm, then orders and queries. A non-zero return means the request was not
// handed on, so no answer will come for its id; after -2 or -3, wait and send it again rather than
// waiting for a callback.
class CThostFtdcTraderApi {
public:
    // Creates an API object; its flow files go into flowPath ("" is the
    // working directory). Free it with Release, never with delete.
    static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");

    // Stops every callback, closes the connection and frees the object.
    virtual void Release() = 0;
    // Connects to the first reachable registered front and keeps reconnecting.
    virtual void Init() = 0;
    // Blocks until Release; returns its exit code.
    virtual int Join() = 0;
    // The trading day of the login, "" before it.
    virtual const char* GetTradingDay() = 0;
    // "tcp://host:port", or the "socks4://", "socks4a://", "socks5://" forms.
    virtual void RegisterFront(char* pszFrontAddress) = 0;
    // Null unregisters: no further callbacks are made.
    virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
    // Chooses the start of the private flow, which carries the investor's own order and trade
    // notices. Call it before Init, because the choice is used when the session logs in.
    virtual void SubscribePrivateTopic(CtpResumeType nResumeType) = 0;
    // Chooses the start of the public flow, which carries market-wide notices such as instrument
    // status. It is independent of the private flow, so one may restart while the other is quick.
    virtual void SubscribePublicTopic(CtpResumeType nResumeType) = 0;

    // Session.
    virtual int ReqAuthenticate(CThostFtdcReqAuthenticateField* pReqAuthenticateField, int nRequestID) = 0;
    // A login belongs to one connection. As OnFrontConnected is also called after a reconnection,
    // authentication and login have to be repeated there, or later requests are refused.
    virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
    virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
    // Changes the login password, while ReqTradingAccountPasswordUpdate changes that of the fund
    // account, which is a separate one. Replace a stored password only after the matching answer
    // has come without an error.
    virtual int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate, int nRequestID) = 0;
    virtual int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, int nRequestID) = 0;
    virtual int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, int nRequestID) = 0;

    // Orders, parked orders, exercise and quote requests.
    virtual int ReqOrderInsert(CThostFtdcInputOrderField* pInputOrder, int nRequestID) = 0;
    virtual int ReqParkedOrderInsert(CThostFtdcParkedOrderField* pParkedOrder, int nRequestID) = 0;
    // Stores a cancel for later, just as ReqParkedOrderInsert stores an order. To withdraw
    // something already stored, use ReqRemoveParkedOrder for an order and
    // ReqRemoveParkedOrderAction for a cancel.
    virtual int ReqParkedOrderAction(CThostFtdcParkedOrderActionField* pParkedOrderAction, int nRequestID) = 0;
    // Asks for a cancel and does not wait for it. The order may fill in the meantime, so keep it
    // as live until OnRtnOrder reports its final status.
    virtual int ReqOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, int nRequestID) = 0;
    virtual int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* pRemoveParkedOrder, int nRequestID) = 0;
    virtual int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* pRemoveParkedOrderAction, int nRequestID) = 0;
    virtual int ReqExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, int nRequestID) = 0;
    virtual int ReqExecOrderAction(CThostFtdcInputExecOrderActionField* pInputExecOrderAction, int nRequestID) = 0;
    virtual int ReqForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, int nRequestID) = 0;

    // Queries.
    virtual int ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume, int nRequestID) = 0;
    // CTP limits queries more tightly than orders, so send them one at a time from a queue and
    // start the next after bIsLast. On -2 or -3, keep the query at the head of the queue.
    virtual int ReqQryOrder(CThostFtdcQryOrderField* pQryOrder, int nRequestID) = 0;
    virtual int ReqQryTrade(CThostFtdcQryTradeField* pQryTrade, int nRequestID) = 0;
    virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* pQryInvestorPosition, int nRequestID) = 0;
    virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* pQryTradingAccount, int nRequestID) = 0;
    virtual int ReqQryInvestor(CThostFtdcQryInvestorField* pQryInvestor, int nRequestID) = 0;
    virtual int ReqQryTradingCode(CThostFtdcQryTradingCodeField* pQryTradingCode, int nRequestID) = 0;
    virtual int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) = 0;
    virtual int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* pQryInstrumentCommissionRate, int nRequestID) = 0;
    virtual int ReqQryProduct(CThostFtdcQryProductField* pQryProduct, int nRequestID) = 0;
    virtual int ReqQryInstrument(CThostFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0;
    virtual int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* pQryDepthMarketData, int nRequestID) = 0;
    virtual int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* pQrySettlementInfo, int nRequestID) = 0;
    virtual int ReqQryTransferBank(CThostFtdcQryTransferBankField* pQryTransferBank, int nRequestID) = 0;
    virtual int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) = 0;
    virtual int ReqQryNotice(CThostFtdcQryNoticeField* pQryNotice, int nRequestID) = 0;
    virtual int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID) = 0;
    virtual int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail, int nRequestID) = 0;
    // Works in two stages: OnRspQueryCFMMCTradingAccountToken says whether the request was taken,
    // and the token follows in its own notice.
    virtual int ReqQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* pQueryCFMMCTradingAccountToken, int nRequestID) = 0;
    virtual int ReqQryExchangeRate(CThostFtdcQryExchangeRateField* pQryExchangeRate, int nRequestID) = 0;
    virtual int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField* pQryOptionInstrTradeCost, int nRequestID) = 0;
    virtual int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField* pQryOptionInstrCommRate, int nRequestID) = 0;
    virtual int ReqQryExecOrder(CThostFtdcQryExecOrderField* pQryExecOrder, int nRequestID) = 0;
    virtual int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* pQryTransferSerial, int nRequestID) = 0;
    virtual int ReqQryAccountregister(CThostFtdcQryAccountregisterField* pQryAccountregister, int nRequestID) = 0;
    virtual int ReqQryContractBank(CThostFtdcQryContractBankField* pQryContractBank, int nRequestID) = 0;
    virtual int ReqQryParkedOrder(CThostFtdcQryParkedOrderField* pQryParkedOrder, int nRequestID) = 0;
    virtual int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField* pQryParkedOrderAction, int nRequestID) = 0;
    virtual int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* pQryTradingNotice, int nRequestID) = 0;
    virtual int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField* pQryBrokerTradingParams, int nRequestID) = 0;

    // Bank-futures transfers started from the futures side.
    virtual int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, int nRequestID) = 0;
    // Uses the same record type as the opposite direction; the method called decides which way the
    // money goes, so mixing up the two compiles without complaint.
    virtual int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, int nRequestID) = 0;
    virtual int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount, int nRequestID) = 0;

protected:
    // Protected, so delete through an interface pointer does not compile and Release stays the way
    // to free the object, while an implementation can still derive from the class.
    virtual ~CThostFtdcTraderApi() = default;
};
