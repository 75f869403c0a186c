// The stand-in trader library: CThostFtdcTraderApi over the front's framing.
#include <memory>

#include "platform/ctp/net/ApiCore.h"

// Only the creation function leaves the shared library.
#pragma GCC visibility push(default)
#include "platform/ctp/CtpTraderApi.h"
#pragma GCC visibility pop

namespace qm::ctpnet {
namespace {

using Spi = CThostFtdcTraderSpi;
using Core = ApiCore<Spi>;

// Handler for answers to a request: the callback gets the record, the response information, the
// request id and the last flag. The callback is a template argument, so each one yields its own
// plain function that fits Core::Dispatch. T must be the exact record type in the callback's
// signature; a mismatched pair does not compile.
template <class T, void (Spi::*M)(T*, CThostFtdcRspInfoField*, int, bool)>
constexpr Core::Dispatch R = &CallRsp<Spi, T, M>;
// Handler for notices, whose callbacks take the record alone: no response information, request id
// or last flag.
template <class T, void (Spi::*M)(T*)>
constexpr Core::Dispatch N = &CallRtn<Spi, T, M>;
// Handler for error notices: record and response information, but no request id, so the callback
// must find the failed request from the record itself.
template <class T, void (Spi::*M)(T*, CThostFtdcRspInfoField*)>
constexpr Core::Dispatch E = &CallErrRtn<Spi, T, M>;

// Login answers take this detour so that the core learns the trading day before the callback runs;
// the frame then goes through CallRsp like the other answers. A login frame without a record, or
// with one of another size, skips the first step but is still passed on.
bool OnLoginAnswer(Core& core, Spi* spi, const Frame& f)
{
    // RecordSize leaves out the 88 bytes of response information, so the comparison holds with or
    // without them. Only an exact match is copied, which keeps memcpy inside the body.
    if (f.hasRecord && f.RecordSize() == sizeof(CThostFtdcRspUserLoginField)) {
        CThostFtdcRspUserLoginField rsp;
        // The body is a plain byte vector, so the record is copied into a real struct instead of
        // being read through a cast pointer.
        std::memcpy(&rsp, f.Record(), sizeof rsp);
        core.SetTradingDay(rsp.TradingDay);
    }
    return CallRsp<Spi, CThostFtdcRspUserLoginField, &Spi::OnRspUserLogin>(core, spi, f);
}

// Maps a frame's kind to the handler that calls the matching SPI method. Answers are keyed by
// Rsp(kind) of the request they belong to, notices by their own kind. A new request needs a row
// here as well as a Req method below, since both sides meet only through the kind constant.
std::unordered_map<uint32_t, Core::Dispatch> Table()
{
    // Take the record type of a row from the SPI callback, not from the kind's name: the bank
    // transfer answers carry CThostFtdcReqTransferField while the transfer notices carry
    // CThostFtdcRspTransferField, and an order action answer differs from its error notice in the
    // same way. Keys must be unique, because the map keeps just one of two equal keys and reports
    // nothing.
    return {
        {Rsp(K_Authenticate), R<CThostFtdcRspAuthenticateField, &Spi::OnRspAuthenticate>},
        {Rsp(K_UserLogin), &OnLoginAnswer},
        {Rsp(K_UserLogout), R<CThostFtdcUserLogoutField, &Spi::OnRspUserLogout>},
        {Rsp(K_UserPasswordUpdate), R<CThostFtdcUserPasswordUpdateField, &Spi::OnRspUserPasswordUpdate>},
        {Rsp(K_TradingAccountPasswordUpdate),
         R<CThostFtdcTradingAccountPasswordUpdateField, &Spi::OnRspTradingAccountPasswordUpdate>},
        {Rsp(K_OrderInsert), R<CThostFtdcInputOrderField, &Spi::OnRspOrderInsert>},
        {Rsp(K_OrderAction), R<CThostFtdcInputOrderActionField, &Spi::OnRspOrderAction>},
        {Rsp(K_ParkedOrderInsert), R<CThostFtdcParkedOrderField, &Spi::OnRspParkedOrderInsert>},
        {Rsp(K_ParkedOrderAction), R<CThostFtdcParkedOrderActionField, &Spi::OnRspParkedOrderAction>},
        {Rsp(K_RemoveParkedOrder), R<CThostFtdcRemoveParkedOrderField, &Spi::OnRspRemoveParkedOrder>},
        {Rsp(K_RemoveParkedOrderAction), R<CThostFtdcRemoveParkedOrderActionField, &Spi::OnRspRemoveParkedOrderAction>},
        {Rsp(K_SettlementInfoConfirm), R<CThostFtdcSettlementInfoConfirmField, &Spi::OnRspSettlementInfoConfirm>},
        {Rsp(K_QueryMaxOrderVolume), R<CThostFtdcQueryMaxOrderVolumeField, &Spi::OnRspQueryMaxOrderVolume>},
        {Rsp(K_ForQuoteInsert), R<CThostFtdcInputForQuoteField, &Spi::OnRspForQuoteInsert>},
        {Rsp(K_ExecOrderInsert), R<CThostFtdcInputExecOrderField, &Spi::OnRspExecOrderInsert>},
        {Rsp(K_ExecOrderAction), R<CThostFtdcInputExecOrderActionField, &Spi::OnRspExecOrderAction>},
        {Rsp(K_FromBankToFutureByFuture), R<CThostFtdcReqTransferField, &Spi::OnRspFromBankToFutureByFuture>},
        {Rsp(K_FromFutureToBankByFuture), R<CThostFtdcReqTransferField, &Spi::OnRspFromFutureToBankByFuture>},
        {Rsp(K_QueryBankAccountMoneyByFuture),
         R<CThostFtdcReqQueryAccountField, &Spi::OnRspQueryBankAccountMoneyByFuture>},
        {Rsp(K_QryOrder), R<CThostFtdcOrderField, &Spi::OnRspQryOrder>},
        {Rsp(K_QryTrade), R<CThostFtdcTradeField, &Spi::OnRspQryTrade>},
        {Rsp(K_QryInvestorPosition), R<CThostFtdcInvestorPositionField, &Spi::OnRspQryInvestorPosition>},
        {Rsp(K_QryTradingAccount), R<CThostFtdcTradingAccountField, &Spi::OnRspQryTradingAccount>},
        {Rsp(K_QryInvestor), R<CThostFtdcInvestorField, &Spi::OnRspQryInvestor>},
        {Rsp(K_QryTradingCode), R<CThostFtdcTradingCodeField, &Spi::OnRspQryTradingCode>},
        {Rsp(K_QryInstrumentMarginRate), R<CThostFtdcInstrumentMarginRateField, &Spi::OnRspQryInstrumentMarginRate>},
        {Rsp(K_QryInstrumentCommissionRate),
         R<CThostFtdcInstrumentCommissionRateField, &Spi::OnRspQryInstrumentCommissionRate>},
        {Rsp(K_QryProduct), R<CThostFtdcProductField, &Spi::OnRspQryProduct>},
        {Rsp(K_QryInstrument), R<CThostFtdcInstrumentField, &Spi::OnRspQryInstrument>},
        {Rsp(K_QryDepthMarketData), R<CThostFtdcDepthMarketDataField, &Spi::OnRspQryDepthMarketData>},
        {Rsp(K_QrySettlementInfo), R<CThostFtdcSettlementInfoField, &Spi::OnRspQrySettlementInfo>},
        {Rsp(K_QryTransferBank), R<CThostFtdcTransferBankField, &Spi::OnRspQryTransferBank>},
        {Rsp(K_QryInvestorPositionDetail),
         R<CThostFtdcInvestorPositionDetailField, &Spi::OnRspQryInvestorPositionDetail>},
        {Rsp(K_QryNotice), R<CThostFtdcNoticeField, &Spi::OnRspQryNotice>},
        {Rsp(K_QrySettlementInfoConfirm),
         R<CThostFtdcSettlementInfoConfirmField, &Spi::OnRspQrySettlementInfoConfirm>},
        {Rsp(K_QryInvestorPositionCombineDetail),
         R<CThostFtdcInvestorPositionCombineDetailField, &Spi::OnRspQryInvestorPositionCombineDetail>},
        {Rsp(K_QryExchangeRate), R<CThostFtdcExchangeRateField, &Spi::OnRspQryExchangeRate>},
        {Rsp(K_QryOptionInstrTradeCost), R<CThostFtdcOptionInstrTradeCostField, &Spi::OnRspQryOptionInstrTradeCost>},
        {Rsp(K_QryOptionInstrCommRate), R<CThostFtdcOptionInstrCommRateField, &Spi::OnRspQryOptionInstrCommRate>},
        {Rsp(K_QryExecOrder), R<CThostFtdcExecOrderField, &Spi::OnRspQryExecOrder>},
        {Rsp(K_QryTransferSerial), R<CThostFtdcTransferSerialField, &Spi::OnRspQryTransferSerial>},
        {Rsp(K_QryAccountregister), R<CThostFtdcAccountregisterField, &Spi::OnRspQryAccountregister>},
        {Rsp(K_QryContractBank), R<CThostFtdcContractBankField, &Spi::OnRspQryContractBank>},
        {Rsp(K_QryParkedOrder), R<CThostFtdcParkedOrderField, &Spi::OnRspQryParkedOrder>},
        {Rsp(K_QryParkedOrderAction), R<CThostFtdcParkedOrderActionField, &Spi::OnRspQryParkedOrderAction>},
        {Rsp(K_QryTradingNotice), R<CThostFtdcTradingNoticeField, &Spi::OnRspQryTradingNotice>},
        {Rsp(K_QryBrokerTradingParams), R<CThostFtdcBrokerTradingParamsField, &Spi::OnRspQryBrokerTradingParams>},
        {Rsp(K_QueryCFMMCTradingAccountToken),
         R<CThostFtdcQueryCFMMCTradingAccountTokenField, &Spi::OnRspQueryCFMMCTradingAccountToken>},
        {K_RtnExecOrder, N<CThostFtdcExecOrderField, &Spi::OnRtnExecOrder>},
        {K_ErrRtnExecOrderInsert, E<CThostFtdcInputExecOrderField, &Spi::OnErrRtnExecOrderInsert>},
        {K_ErrRtnExecOrderAction, E<CThostFtdcExecOrderActionField, &Spi::OnErrRtnExecOrderAction>},
        {K_ErrRtnForQuoteInsert, E<CThostFtdcInputForQuoteField, &Spi::OnErrRtnForQuoteInsert>},
        {K_RtnFromBankToFutureByFuture, N<CThostFtdcRspTransferField, &Spi::OnRtnFromBankToFutureByFuture>},
        {K_RtnFromFutureToBankByFuture, N<CThostFtdcRspTransferField, &Spi::OnRtnFromFutureToBankByFuture>},
        {K_RtnQueryBankBalanceByFuture, N<CThostFtdcNotifyQueryAccountField, &Spi::OnRtnQueryBankBalanceByFuture>},
        {K_ErrRtnBankToFutureByFuture, E<CThostFtdcReqTransferField, &Spi::OnErrRtnBankToFutureByFuture>},
        {K_ErrRtnFutureToBankByFuture, E<CThostFtdcReqTransferField, &Spi::OnErrRtnFutureToBankByFuture>},
        {K_ErrRtnQueryBankBalanceByFuture, E<CThostFtdcReqQueryAccountField, &Spi::OnErrRtnQueryBankBalanceByFuture>},
        {K_RtnCFMMCTradingAccountToken,
         N<CThostFtdcCFMMCTradingAccountTokenField, &Spi::OnRtnCFMMCTradingAccountToken>},
        {K_RtnOrder, N<CThostFtdcOrderField, &Spi::OnRtnOrder>},
        {K_RtnErrorConditionalOrder, N<CThostFtdcErrorConditionalOrderField, &Spi::OnRtnErrorConditionalOrder>},
        {K_RtnTrade, N<CThostFtdcTradeField, &Spi::OnRtnTrade>},
        {K_ErrRtnOrderInsert, E<CThostFtdcInputOrderField, &Spi::OnErrRtnOrderInsert>},
        {K_ErrRtnOrderAction, E<CThostFtdcOrderActionField, &Spi::OnErrRtnOrderAction>},
        {K_RtnInstrumentStatus, N<CThostFtdcInstrumentStatusField, &Spi::OnRtnInstrumentStatus>},
        {K_RtnTradingNotice, N<CThostFtdcTradingNoticeInfoField, &Spi::OnRtnTradingNotice>},
    };
}

// Thin front of the core: requests go out through Send with their kind, and answers come back
// through the handlers of Table. It holds no connection state of its own, just the shared core and
// the two resume types.
class TraderApi final : public CThostFtdcTraderApi {
public:
    // The list type is spelled out because make_shared cannot deduce a bare braced list. The
    // list's array lives only until this initialization ends.
    explicit TraderApi(const char* flowPath)
        : m_core(std::make_shared<Core>(flowPath, Side::Trader,
                                        std::initializer_list<const char*>{"DialogRsp.con", "Private.con", "Public.con",
                                                                           "QueryRsp.con", "TradingDay.con"}))
    {
        // Set while the object is still being built, so the table is in place before a caller can
        // reach Init.
        m_core->SetTable(Table());
    }

    // The one way to destroy the object, as the destructor is private. The caller's pointer is
    // dead after this call.
    void Release() override
    {
        // The core is released first, while this object still holds it; the delete then drops only
        // this object's share.
        m_core->Release();
        delete this;
    }
    void Init() override { m_core->Init(); }
    // May still be running in one thread while another calls Release, so it must not depend on
    // this object after it has started.
    int Join() override
    {
        // The local copy keeps the core alive until Join returns, even if Release has deleted this
        // object and its m_core meanwhile.
        std::shared_ptr<Core> core = m_core;
        return core->Join();
    }
    // The day comes from the core, which is given it by OnLoginAnswer.
    const char* GetTradingDay() override { return m_core->GetTradingDay(); }
    void RegisterFront(char* address) override { m_core->RegisterFront(address); }
    // The pointer is only passed on; this class neither keeps nor deletes the SPI object.
    void RegisterSpi(CThostFtdcTraderSpi* spi) override { m_core->RegisterSpi(spi); }
    // SetResume takes both topics at once, so the other topic's stored value is sent along. A
    // first call here with type X gives SetResume(X, CtpResumeQuick).
    void SubscribePrivateTopic(CtpResumeType type) override { m_private = type; m_core->SetResume(m_private, m_public); }
    // Mirror of the private topic: an earlier private choice is repeated, not reset, so the two
    // calls may come in either order.
    void SubscribePublicTopic(CtpResumeType type) override { m_public = type; m_core->SetResume(m_private, m_public); }

    // Pattern of all requests below: the constant names the kind, whose answer is handled by the
    // Rsp row of the same constant in Table. The id travels with the request and comes back in the
    // answer, and the result is whatever Send returns.
    int ReqAuthenticate(CThostFtdcReqAuthenticateField* p, int id) override { return m_core->Send(K_Authenticate, p, id); }
    // Its answer is the one that goes through OnLoginAnswer and sets the trading day.
    int ReqUserLogin(CThostFtdcReqUserLoginField* p, int id) override { return m_core->Send(K_UserLogin, p, id); }
    // Request and answer share one record type here, unlike login, where the answer has its own.
    int ReqUserLogout(CThostFtdcUserLogoutField* p, int id) override { return m_core->Send(K_UserLogout, p, id); }
    int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, int id) override
    {
        return m_core->Send(K_UserPasswordUpdate, p, id);
    }
    // A separate kind and record from the user password above, answered by its own callback.
    int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, int id) override
    {
        return m_core->Send(K_TradingAccountPasswordUpdate, p, id);
    }
    // The same record type also answers ReqQrySettlementInfoConfirm; only the kind decides which
    // callback gets it.
    int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, int id) override
    {
        return m_core->Send(K_SettlementInfoConfirm, p, id);
    }
    // Replies can arrive by several rows: OnRspOrderInsert and OnErrRtnOrderInsert both carry the
    // input record, but only the first has the request id, while OnRtnOrder carries a
    // CThostFtdcOrderField.
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override { return m_core->Send(K_OrderInsert, p, id); }
    // The answer uses the request's own record type, which is also the row type of
    // ReqQryParkedOrder.
    int ReqParkedOrderInsert(CThostFtdcParkedOrderField* p, int id) override
    {
        return m_core->Send(K_ParkedOrderInsert, p, id);
    }
    int ReqParkedOrderAction(CThostFtdcParkedOrderActionField* p, int id) override
    {
        return m_core->Send(K_ParkedOrderAction, p, id);
    }
    // OnRspOrderAction returns the input record sent here, whereas OnErrRtnOrderAction carries the
    // different CThostFtdcOrderActionField.
    int ReqOrderAction(CThostFtdcInputOrderActionField* p, int id) override { return m_core->Send(K_OrderAction, p, id); }
    // Removing a parked order and removing a parked action are two kinds with two record types, so
    // one cannot stand in for the other.
    int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* p, int id) override
    {
        return m_core->Send(K_RemoveParkedOrder, p, id);
    }
    int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* p, int id) override
    {
        return m_core->Send(K_RemoveParkedOrderAction, p, id);
    }
    // Works like ReqOrderInsert: an answer and an error notice with the input record, and
    // OnRtnExecOrder with a CThostFtdcExecOrderField.
    int ReqExecOrderInsert(CThostFtdcInputExecOrderField* p, int id) override
    {
        return m_core->Send(K_ExecOrderInsert, p, id);
    }
    // The error notice carries CThostFtdcExecOrderActionField, not the input type sent here.
    int ReqExecOrderAction(CThostFtdcInputExecOrderActionField* p, int id) override
    {
        return m_core->Send(K_ExecOrderAction, p, id);
    }
    int ReqForQuoteInsert(CThostFtdcInputForQuoteField* p, int id) override
    {
        return m_core->Send(K_ForQuoteInsert, p, id);
    }
    // Request and answer use the same record type, unlike the Qry requests that follow.
    int ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* p, int id) override
    {
        return m_core->Send(K_QueryMaxOrderVolume, p, id);
    }
    // From here on most requests send a Qry filter record and get another type back:
    // CThostFtdcQryOrderField goes out, CThostFtdcOrderField returns. A query may have several
    // answers, the final one marked by the last flag. The same order type also arrives unasked
    // through OnRtnOrder.
    int ReqQryOrder(CThostFtdcQryOrderField* p, int id) override { return m_core->Send(K_QryOrder, p, id); }
    // Its rows have the same type as the OnRtnTrade notices, but come with the request id and the
    // last flag.
    int ReqQryTrade(CThostFtdcQryTradeField* p, int id) override { return m_core->Send(K_QryTrade, p, id); }
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* p, int id) override
    {
        return m_core->Send(K_QryInvestorPosition, p, id);
    }
    int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* p, int id) override
    {
        return m_core->Send(K_QryTradingAccount, p, id);
    }
    int ReqQryInvestor(CThostFtdcQryInvestorField* p, int id) override { return m_core->Send(K_QryInvestor, p, id); }
    int ReqQryTradingCode(CThostFtdcQryTradingCodeField* p, int id) override
    {
        return m_core->Send(K_QryTradingCode, p, id);
    }
    int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* p, int id) override
    {
        return m_core->Send(K_QryInstrumentMarginRate, p, id);
    }
    int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* p, int id) override
    {
        return m_core->Send(K_QryInstrumentCommissionRate, p, id);
    }
    int ReqQryProduct(CThostFtdcQryProductField* p, int id) override { return m_core->Send(K_QryProduct, p, id); }
    int ReqQryInstrument(CThostFtdcQryInstrumentField* p, int id) override
    {
        return m_core->Send(K_QryInstrument, p, id);
    }
    int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* p, int id) override
    {
        return m_core->Send(K_QryDepthMarketData, p, id);
    }
    int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* p, int id) override
    {
        return m_core->Send(K_QrySettlementInfo, p, id);
    }
    int ReqQryTransferBank(CThostFtdcQryTransferBankField* p, int id) override
    {
        return m_core->Send(K_QryTransferBank, p, id);
    }
    int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int id) override
    {
        return m_core->Send(K_QryInvestorPositionDetail, p, id);
    }
    int ReqQryNotice(CThostFtdcQryNoticeField* p, int id) override { return m_core->Send(K_QryNotice, p, id); }
    // Asks about a confirmation and does not make one; that is ReqSettlementInfoConfirm, whose
    // kind differs only by the Qry.
    int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* p, int id) override
    {
        return m_core->Send(K_QrySettlementInfoConfirm, p, id);
    }
    int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* p, int id) override
    {
        return m_core->Send(K_QryInvestorPositionCombineDetail, p, id);
    }
    // The answer repeats the request's record type; the CThostFtdcCFMMCTradingAccountTokenField
    // comes separately, through the OnRtnCFMMCTradingAccountToken notice without a request id.
    int ReqQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* p, int id) override
    {
        return m_core->Send(K_QueryCFMMCTradingAccountToken, p, id);
    }
    int ReqQryExchangeRate(CThostFtdcQryExchangeRateField* p, int id) override
    {
        return m_core->Send(K_QryExchangeRate, p, id);
    }
    int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField* p, int id) override
    {
        return m_core->Send(K_QryOptionInstrTradeCost, p, id);
    }
    int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField* p, int id) override
    {
        return m_core->Send(K_QryOptionInstrCommRate, p, id);
    }
    // Rows have the type that OnRtnExecOrder also delivers.
    int ReqQryExecOrder(CThostFtdcQryExecOrderField* p, int id) override { return m_core->Send(K_QryExecOrder, p, id); }
    int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* p, int id) override
    {
        return m_core->Send(K_QryTransferSerial, p, id);
    }
    int ReqQryAccountregister(CThostFtdcQryAccountregisterField* p, int id) override
    {
        return m_core->Send(K_QryAccountregister, p, id);
    }
    int ReqQryContractBank(CThostFtdcQryContractBankField* p, int id) override
    {
        return m_core->Send(K_QryContractBank, p, id);
    }
    int ReqQryParkedOrder(CThostFtdcQryParkedOrderField* p, int id) override
    {
        return m_core->Send(K_QryParkedOrder, p, id);
    }
    int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField* p, int id) override
    {
        return m_core->Send(K_QryParkedOrderAction, p, id);
    }
    // The answer's CThostFtdcTradingNoticeField is not the type of the OnRtnTradingNotice notice,
    // which uses CThostFtdcTradingNoticeInfoField.
    int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* p, int id) override
    {
        return m_core->Send(K_QryTradingNotice, p, id);
    }
    int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField* p, int id) override
    {
        return m_core->Send(K_QryBrokerTradingParams, p, id);
    }
    // Three rows can follow: OnRsp and OnErrRtn with the request's record type, and
    // OnRtnFromBankToFutureByFuture with CThostFtdcRspTransferField.
    int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* p, int id) override
    {
        return m_core->Send(K_FromBankToFutureByFuture, p, id);
    }
    // Both directions take the same record type, so the kind constant alone tells them apart here;
    // mixing them up would compile.
    int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* p, int id) override
    {
        return m_core->Send(K_FromFutureToBankByFuture, p, id);
    }
    // The answer and the error notice carry the request's type, and the
    // OnRtnQueryBankBalanceByFuture notice carries CThostFtdcNotifyQueryAccountField.
    int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, int id) override
    {
        return m_core->Send(K_QueryBankAccountMoneyByFuture, p, id);
    }

private:
    // Private, so that code outside the class can neither delete the object nor place it on the
    // stack; Release does the deleting.
    ~TraderApi() override = default;

    // Shared and not uniquely owned, because a running Join needs the core to outlive this object.
    std::shared_ptr<Core> m_core;
    // The starting values matter when only one topic is subscribed, as the other is sent with it.
    // With no subscription at all, this class does not call SetResume.
    CtpResumeType m_private = CtpResumeQuick;
    CtpResumeType m_public = CtpResumeQuick;
};

} // namespace
} // namespace qm::ctpnet

// Sits outside the namespace because it defines a static member of the global API class. The
// caller owns the result and gives it back through Release.
CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath)
{
    return new qm::ctpnet::TraderApi(pszFlowPath);
}
