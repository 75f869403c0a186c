// CTraderSpi: answers and notices of orders, order actions, trades and parked orders.
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/TraderSpiImpl.h"
#include "terminal/trading/TraderSpiText.h"
#include "shared/RecordText.h"

using namespace traderspi;
using namespace traderspi_text;

// Turns CTP's order callbacks into packages for the rest of the terminal and into log lines. A
// callback that answers a command first turns away a null record, then copies record and response
// information into a local package, hands it to Publish, and logs: a detailed line when its
// PlatformCfg::Log switch is on, otherwise a short one. The two parked order queries instead run
// ClearInQry first and publish even without a record, so that an empty result is reported. A
// failed conditional order and the maximum volume answer are only logged. The switches have no
// influence on what is published.
void CTraderSpi::OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo,
                                  int nRequestID, bool bIsLast)
{
    // Without a record nothing is published and pRspInfo is not looked at; the null line is the
    // only trace.
    if (!pInputOrder) {
        NullLine(__LINE__, "OnRspOrderInsert", kGlossOrderInsert, "pInputOrder");
        return;
    }
    Package_RspOrderInsert pkg;
    // The last argument leaves the no-record rule off. BuildRsp would use it only for a null
    // record, and that case has already returned.
    BuildRsp(pkg, BID_RspOrderInsert, pInputOrder, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    // The detailed line replaces the short one, hence the return. Both read pkg.RspInfo and not
    // pRspInfo, so a null pRspInfo is not dereferenced here.
    if (PlatformCfg::Log::OnRspOrderInsert) {
        // TSPI_LOG supplies the first two placeholders, file name and line, so the arguments start
        // with the gloss. Character codes go through %d and show as numbers: a Direction of '0' is
        // logged as 48.
        TSPI_LOG("[%s][%d]:OnRspOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                 QM_ORDER_INPUT_FMT ",\t UserForceClose=[%d],\t IsSwapOrder=[%d]",
                 kGlossOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 QM_ORDER_INPUT_ARGS(*pInputOrder), pInputOrder->UserForceClose, pInputOrder->IsSwapOrder);
        return;
    }
    TSPI_LOG("[%s][%d]:OnRspOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
             "OrderRef=[%s]",
             kGlossOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pInputOrder->OrderRef);
}

// Publishes an insert error notice in the package type of OnRspOrderInsert; receivers tell the two
// apart by the BID.
void CTraderSpi::OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo)
{
    if (!pInputOrder) {
        NullLine(__LINE__, "OnRspOrderInsert", kGlossErrRtnOrderInsert, "pInputOrder");
        return;
    }
    Package_RspOrderInsert pkg;
    // The notice comes without a request number and a last flag, so fixed values stand in:
    // RequestID -1 and bIsLast 1. The order's own RequestID stays inside the record, and the short
    // log line prints it from there.
    BuildRsp(pkg, BID_ErrRtnOrderInsert, pInputOrder, pRspInfo, -1, true, false);
    Publish(&pkg);
    if (PlatformCfg::Log::OnErrRtnOrderInsert) {
        TSPI_LOG("[%s][%d]:OnErrRtnOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t " QM_ORDER_INPUT_FMT
                 ",\t UserForceClose=[%d],\t IsSwapOrder=[%d]",
                 kGlossErrRtnOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, QM_ORDER_INPUT_ARGS(*pInputOrder),
                 pInputOrder->UserForceClose, pInputOrder->IsSwapOrder);
        return;
    }
    TSPI_LOG("[%s][%d]:OnErrRtnOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t OrderRef=[%s],\n\t\t\t "
             "RequestID=[%d],\t UserForceClose=[%d]",
             kGlossErrRtnOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, pInputOrder->OrderRef,
             pInputOrder->RequestID, pInputOrder->UserForceClose);
}

// Takes the path of OnRspOrderInsert with the requested action as the record. The short line still
// identifies the order, by OrderRef with FrontID and SessionID, or by OrderSysID.
void CTraderSpi::OnRspOrderAction(CThostFtdcInputOrderActionField* pAction, CThostFtdcRspInfoField* pRspInfo,
                                  int nRequestID, bool bIsLast)
{
    if (!pAction) {
        NullLine(__LINE__, "OnRspOrderAction", kGlossOrderAction, "pInputOrderAction");
        return;
    }
    Package_RspOrderAction pkg;
    BuildRsp(pkg, BID_RspOrderAction, pAction, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    if (PlatformCfg::Log::OnRspOrderAction) {
        // QM_ORDER_ACTION_FMT and QM_ORDER_ACTION_ARGS must be used as a pair. UserID and
        // InstrumentID follow them in the same order in format and arguments; a field added on one
        // side alone would shift the values after it.
        TSPI_LOG("[%s][%d]:OnRspOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                 QM_ORDER_ACTION_FMT ",\t UserID=[%s],\t InstrumentID=[%s]",
                 kGlossOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 QM_ORDER_ACTION_ARGS(*pAction), pAction->UserID, pAction->InstrumentID);
        return;
    }
    // SessionID is cast because %#x takes an unsigned value; a session of 255 is logged as 0xff.
    TSPI_LOG("[%s][%d]:OnRspOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
             "OrderActionRef=[%d],\t OrderRef=[%s],\t RequestID=[%d],\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t "
             "OrderSysID=[%s],\t ActionFlag=[%d],\n",
             kGlossOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pAction->OrderActionRef, pAction->OrderRef, pAction->RequestID, pAction->FrontID,
             static_cast<unsigned>(pAction->SessionID), pAction->OrderSysID, pAction->ActionFlag);
}

// Unlike OnRspOrderAction, this notice brings the full order action with its local numbers, status
// and message, so it has a package type of its own.
void CTraderSpi::OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo)
{
    if (!pOrderAction) {
        NullLine(__LINE__, "OnErrRtnOrderAction", kGlossErrRtnOrderAction, "pOrderAction");
        return;
    }
    Package_ErrRtnOrderAction pkg;
    // The head is filled here and not through BuildRsp, which would also set RequestID and
    // bIsLast; the callback receives neither. InitBusinessHead stays first, as in InitRsp, before
    // the record and the response information go in.
    InitBusinessHead(&pkg, BID_ErrRtnOrderAction, sizeof pkg);
    pkg.Record = *pOrderAction;
    CopyRspInfo(pkg.RspInfo, pRspInfo);
    Publish(&pkg);
    if (PlatformCfg::Log::OnErrRtnOrderAction) {
        const CThostFtdcOrderActionField& r = *pOrderAction;
        TSPI_LOG("[%s][%d]:OnErrRtnOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t " QM_ORDER_ACTION_FMT
                 ",\n\t\t\t ActionDate=[%s],\t ActionTime=[%s],\t TraderID=[%s],\t InstallID=[%d],\t "
                 "OrderLocalID=[%s],\t ActionLocalID=[%s],\n\t\t\t ParticipantID=[%s],\t ClientID=[%s],\t "
                 "BusinessUnit=[%s],\t OrderActionStatus=[%d],\t UserID=[%s],\n\t\t\t StatusMsg=[%s],\t "
                 "InstrumentID=[%s]",
                 kGlossErrRtnOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, QM_ORDER_ACTION_ARGS(r),
                 r.ActionDate, r.ActionTime, r.TraderID, r.InstallID, r.OrderLocalID, r.ActionLocalID,
                 r.ParticipantID, r.ClientID, r.BusinessUnit, r.OrderActionStatus, r.UserID, r.StatusMsg,
                 r.InstrumentID);
        return;
    }
    // Even the short line keeps OrderActionStatus and StatusMsg, since the record carries its own
    // outcome beside the ErrorID of the response information.
    TSPI_LOG("[%s][%d]:OnErrRtnOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t OrderActionRef=[%d],\t "
             "OrderRef=[%s],\n\t\t\t OrderActionStatus=[%d],\t StatusMsg=[%s],\t InstrumentID=[%s]",
             kGlossErrRtnOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, pOrderAction->OrderActionRef,
             pOrderAction->OrderRef, pOrderAction->OrderActionStatus, pOrderAction->StatusMsg,
             pOrderAction->InstrumentID);
}

// Only logged: the order a condition order made was refused by CTP after it fired.
void CTraderSpi::OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* pOrder)
{
    // This callback has no pRspInfo: ErrorID and ErrorMsg are fields of the record itself, so a
    // null record leaves nothing to log but the null line.
    if (!pOrder) {
        NullLine(__LINE__, "OnRtnErrorConditionalOrder", kGlossErrRtnConditionalOrder, "pErrorConditionalOrder");
        return;
    }
    const CThostFtdcErrorConditionalOrderField& r = *pOrder;
    // The buffers are sized from the fields they take, so they follow the CTP header if a field
    // changes its length.
    char instrument[sizeof r.InstrumentID], orderRef[sizeof r.OrderRef], sysId[sizeof r.OrderSysID];
    char errorMsg[sizeof r.ErrorMsg], statusMsg[sizeof r.StatusMsg];
    qm::CopyText(instrument, r.InstrumentID);
    qm::CopyText(orderRef, r.OrderRef);
    qm::CopyText(sysId, r.OrderSysID);
    qm::CopyText(errorMsg, r.ErrorMsg);
    qm::CopyText(statusMsg, r.StatusMsg);
    // This line has no switch and no short form, because no package is published and the log is
    // the only place where the refusal shows.
    TSPI_LOG("[%s][%d]:OnRtnErrorConditionalOrder(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t InstrumentID=[%s],\t "
             "OrderRef=[%s],\t OrderSysID=[%s],\t FrontID=[%d],\t SessionID=[%#x],\n\t\t\t Direction=[%d],\t "
             "ContingentCondition=[%d],\t StopPrice=[%g],\t LimitPrice=[%g],\t VolumeTotalOriginal=[%d],\t "
             "OrderStatus=[%d],\t StatusMsg=[%s]",
             kGlossErrRtnConditionalOrder, r.ErrorID, errorMsg, instrument, orderRef, sysId, r.FrontID,
             static_cast<unsigned>(r.SessionID), r.Direction, r.ContingentCondition, r.StopPrice, r.LimitPrice,
             r.VolumeTotalOriginal, r.OrderStatus, statusMsg);
}

// Publishes the answer to a parked order insert. The same package type carries the rows of
// OnRspQryParkedOrder under another BID, so a change to it touches both callbacks.
void CTraderSpi::OnRspParkedOrderInsert(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo,
                                        int nRequestID, bool bIsLast)
{
    if (!pParkedOrder) {
        NullLine(__LINE__, "OnRspParkedOrderInsert", kGlossParkedOrderInsert, "pParkedOrder");
        return;
    }
    Package_RspParkedOrderInsert pkg;
    BuildRsp(pkg, BID_RspParkedOrderInsert, pParkedOrder, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    if (PlatformCfg::Log::OnRspParkedOrderInsert) {
        // A helper writes the detail because OnRspQryParkedOrder logs the same record. __LINE__ is
        // taken here so that the log names this callback's line and not the helper's.
        ParkedOrderDetail(__LINE__, "OnRspParkedOrderInsert", kGlossParkedOrderInsert, *pParkedOrder, pkg.RspInfo,
                          nRequestID, bIsLast);
        return;
    }
    // Two error pairs appear: first that of the response, then the one stored in the parked order.
    // They are separate values, so one can be 0 while the other is not.
    TSPI_LOG("[%s][%d]:OnRspParkedOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t OrderRef=[%s],\n\t\t\t ParkedOrderID=[%s],\n\t\t\t Status=[%d],\t ErrorID=[%d],\t ErrorMsg=[%s]",
             kGlossParkedOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pParkedOrder->OrderRef, pParkedOrder->ParkedOrderID, pParkedOrder->Status, pParkedOrder->ErrorID,
             pParkedOrder->ErrorMsg);
}

// Follows OnRspParkedOrderInsert step by step with the parked action as the record. Its package
// type is shared with OnRspQryParkedOrderAction, and again the BID separates answer and query row.
void CTraderSpi::OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* pAction, CThostFtdcRspInfoField* pRspInfo,
                                        int nRequestID, bool bIsLast)
{
    if (!pAction) {
        NullLine(__LINE__, "OnRspParkedOrderAction", kGlossParkedOrderAction, "pParkedOrderAction");
        return;
    }
    Package_RspParkedOrderAction pkg;
    BuildRsp(pkg, BID_RspParkedOrderAction, pAction, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    if (PlatformCfg::Log::OnRspParkedOrderAction) {
        ParkedOrderActionDetail(__LINE__, "OnRspParkedOrderAction", kGlossParkedOrderAction, *pAction, pkg.RspInfo,
                                nRequestID, bIsLast);
        return;
    }
    TSPI_LOG("[%s][%d]:OnRspParkedOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t OrderActionRef=[%d],\t OrderRef=[%s],\t RequestID=[%d],\n\t\t\t ParkedOrderActionID=[%s],"
             "\n\t\t\t Status=[%d],\t ErrorID=[%d],\t ErrorMsg=[%s]",
             kGlossParkedOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pAction->OrderActionRef, pAction->OrderRef, pAction->RequestID, pAction->ParkedOrderActionID,
             pAction->Status, pAction->ErrorID, pAction->ErrorMsg);
}

// The record names the parked order by ParkedOrderID and does not bring its price or volume, so
// receivers have to match it by that number.
void CTraderSpi::OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* pRemove, CThostFtdcRspInfoField* pRspInfo,
                                        int nRequestID, bool bIsLast)
{
    if (!pRemove) {
        NullLine(__LINE__, "OnRspRemoveParkedOrder", kGlossRemoveParkedOrder, "pRemoveParkedOrder");
        return;
    }
    Package_RspRemoveParkedOrder pkg;
    BuildRsp(pkg, BID_RspRemoveParkedOrder, pRemove, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    // The switch adds only BrokerID and InvestorID here; ParkedOrderID is logged either way.
    if (PlatformCfg::Log::OnRspRemoveParkedOrder) {
        TSPI_LOG("[%s][%d]:OnRspRemoveParkedOrder(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t ParkedOrderID=[%s]",
                 kGlossRemoveParkedOrder, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pRemove->BrokerID, pRemove->InvestorID, pRemove->ParkedOrderID);
        return;
    }
    TSPI_LOG("[%s][%d]:OnRspRemoveParkedOrder(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t ParkedOrderID=[%s]",
             kGlossRemoveParkedOrder, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pRemove->ParkedOrderID);
}

// Same path as OnRspRemoveParkedOrder, but keyed by ParkedOrderActionID. The two numbers belong to
// different records and are not interchangeable, so packages and BIDs are kept apart.
void CTraderSpi::OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* pRemove,
                                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (!pRemove) {
        NullLine(__LINE__, "OnRspRemoveParkedOrderAction", kGlossRemoveParkedOrderAction, "pRemoveParkedOrderAction");
        return;
    }
    Package_RspRemoveParkedOrderAction pkg;
    BuildRsp(pkg, BID_RspRemoveParkedOrderAction, pRemove, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    if (PlatformCfg::Log::OnRspRemoveParkedOrderAction) {
        TSPI_LOG("[%s][%d]:OnRspRemoveParkedOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t ParkedOrderActionID=[%s]",
                 kGlossRemoveParkedOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID,
                 bIsLast ? 1 : 0, pRemove->BrokerID, pRemove->InvestorID, pRemove->ParkedOrderActionID);
        return;
    }
    TSPI_LOG("[%s][%d]:OnRspRemoveParkedOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t ParkedOrderActionID=[%s]",
             kGlossRemoveParkedOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pRemove->ParkedOrderActionID);
}

// Handles one row of the query per call. A null record is not turned away as in
// OnRspParkedOrderInsert, because an empty result arrives that way and has to be published too.
void CTraderSpi::OnRspQryParkedOrder(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast)
{
    // Runs before anything else, whatever the answer holds. It is given bIsLast because one query
    // may be answered by several calls.
    ClearInQry(bIsLast);
    Package_RspParkedOrderInsert pkg;
    // The final true turns the no-record rule on. With a null record, ErrorID 0 becomes
    // kNoRecordErrorID with its message, while an ErrorID of 7 would be kept; the record stays
    // zero in both cases.
    BuildRsp(pkg, BID_RspQryParkedOrder, pParkedOrder, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    // The helper takes the record by reference, so the pointer has to be checked before it is
    // dereferenced. An answer with an error gets no detail.
    if (PlatformCfg::Log::OnRspQryParkedOrder && pParkedOrder && pkg.RspInfo.ErrorID == 0)
        ParkedOrderDetail(__LINE__, "OnRspQryParkedOrder", kGlossQryParkedOrder, *pParkedOrder, pkg.RspInfo,
                          nRequestID, bIsLast);
    // Written whether or not the detail was, as there is no return above. It gets the received
    // pRspInfo, which can be null, and the package's copy, where the no-record rule may have
    // changed ErrorID.
    QuerySummaryLine(__LINE__, "OnRspQryParkedOrder", kGlossQryParkedOrder, "pParkedOrder", pParkedOrder, pRspInfo,
                     pkg.RspInfo, nRequestID, bIsLast);
}

// The counterpart of OnRspQryParkedOrder for parked actions: a null record is published as the
// no-record answer, and the detail needs the switch, a record and ErrorID 0.
void CTraderSpi::OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* pAction, CThostFtdcRspInfoField* pRspInfo,
                                           int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspParkedOrderAction pkg;
    BuildRsp(pkg, BID_RspQryParkedOrderAction, pAction, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    if (PlatformCfg::Log::OnRspQryParkedOrderAction && pAction && pkg.RspInfo.ErrorID == 0)
        ParkedOrderActionDetail(__LINE__, "OnRspQryParkedOrderAction", kGlossQryParkedOrderAction, *pAction,
                                pkg.RspInfo, nRequestID, bIsLast);
    QuerySummaryLine(__LINE__, "OnRspQryParkedOrderAction", kGlossQryParkedOrderAction, "pParkedOrderAction", pAction,
                     pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
}

void CTraderSpi::OnRspQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField*, CThostFtdcRspInfoField*, int,
                                          bool bIsLast)
{
    // The query has been answered even though its result is not passed on, so ClearInQry runs here
    // as in the other query callbacks.
    ClearInQry(bIsLast);
    TSPI_LOG("[%s][%d]:OnRspQueryMaxOrderVolume(%s),Unimplemented", kGlossQueryMaxOrderVolume);
}

// Writes the detailed line for OnRspParkedOrderInsert and OnRspQryParkedOrder. The callers check
// the switch and make sure that the record exists, since r is a reference.
void CTraderSpi::ParkedOrderDetail(int line, const char* name, const char* gloss, const CThostFtdcParkedOrderField& r,
                                   const CThostFtdcRspInfoField& info, int nRequestID, bool bIsLast)
{
    // QM_RECORD_LOG is used directly because TSPI_LOG would put in the __LINE__ of this helper.
    // __FILE_NAME__ still fits, as both callers are in the same source file.
    QM_RECORD_LOG(m_pWriteLog, "CTraderSpi", 2,
                  "[%s][%d]:%s(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                  QM_ORDER_INPUT_FMT ",\t UserForceClose=[%d],\n\t\t\t ExchangeID=[%s],\t ParkedOrderID=[%s],\t "
                  "UserType=[%d],\t Status=[%d],\t ErrorID=[%d],\t ErrorMsg=[%s]",
                  __FILE_NAME__, line, name, gloss, info.ErrorID, info.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                  QM_ORDER_INPUT_ARGS(r), r.UserForceClose, r.ExchangeID, r.ParkedOrderID, r.UserType, r.Status,
                  r.ErrorID, r.ErrorMsg);
}

// Does for OnRspParkedOrderAction and OnRspQryParkedOrderAction what ParkedOrderDetail does for
// orders, under the same conditions for the caller.
void CTraderSpi::ParkedOrderActionDetail(int line, const char* name, const char* gloss,
                                         const CThostFtdcParkedOrderActionField& r,
                                         const CThostFtdcRspInfoField& info, int nRequestID, bool bIsLast)
{
    // The label ErrorID appears twice: the first value comes from info and belongs to the answer,
    // the last comes from r and belongs to the parked action.
    QM_RECORD_LOG(m_pWriteLog, "CTraderSpi", 2,
                  "[%s][%d]:%s(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                  QM_ORDER_ACTION_FMT ",\t UserID=[%s],\t InstrumentID=[%s],\n\t\t\t ParkedOrderActionID=[%s],\t "
                  "UserType=[%d],\t Status=[%d],\t ErrorID=[%d],\t ErrorMsg=[%s]",
                  __FILE_NAME__, line, name, gloss, info.ErrorID, info.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                  QM_ORDER_ACTION_ARGS(r), r.UserID, r.InstrumentID, r.ParkedOrderActionID, r.UserType, r.Status,
                  r.ErrorID, r.ErrorMsg);
}
