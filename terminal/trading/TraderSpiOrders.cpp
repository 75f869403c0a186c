// CTraderSpi: answers and notices of orders, order actions, trades and parked orders.
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/TraderSpiImpl.h"
#include "terminal/trading/TraderSpiText.h"

using namespace traderspi;
using namespace traderspi_text;

void CTraderSpi::OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo,
                                  int nRequestID, bool bIsLast)
{
    if (!pInputOrder) {
        NullLine(__LINE__, "OnRspOrderInsert", kGlossOrderInsert, "pInputOrder");
        return;
    }
    Package_RspOrderInsert pkg;
    BuildRsp(pkg, BID_RspOrderInsert, pInputOrder, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    TSPI_LOG("[%s][%d]:OnRspOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
             "OrderRef=[%s]",
             kGlossOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pInputOrder->OrderRef);
}

void CTraderSpi::OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo)
{
    if (!pInputOrder) {
        NullLine(__LINE__, "OnRspOrderInsert", kGlossErrRtnOrderInsert, "pInputOrder");
        return;
    }
    Package_RspOrderInsert pkg;
    BuildRsp(pkg, BID_ErrRtnOrderInsert, pInputOrder, pRspInfo, -1, true, false);
    Publish(&pkg);
    TSPI_LOG("[%s][%d]:OnErrRtnOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t OrderRef=[%s],\n\t\t\t "
             "RequestID=[%d],\t UserForceClose=[%d]",
             kGlossErrRtnOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, pInputOrder->OrderRef,
             pInputOrder->RequestID, pInputOrder->UserForceClose);
}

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
    TSPI_LOG("[%s][%d]:OnRspOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
             "OrderActionRef=[%d],\t OrderRef=[%s],\t RequestID=[%d],\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t "
             "OrderSysID=[%s],\t ActionFlag=[%d],\n",
             kGlossOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pAction->OrderActionRef, pAction->OrderRef, pAction->RequestID, pAction->FrontID,
             static_cast<unsigned>(pAction->SessionID), pAction->OrderSysID, pAction->ActionFlag);
}

void CTraderSpi::OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo)
{
    if (!pOrderAction) {
        NullLine(__LINE__, "OnErrRtnOrderAction", kGlossErrRtnOrderAction, "pOrderAction");
        return;
    }
    Package_ErrRtnOrderAction pkg;
    InitBusinessHead(&pkg, BID_ErrRtnOrderAction, sizeof pkg);
    pkg.Record = *pOrderAction;
    CopyRspInfo(pkg.RspInfo, pRspInfo);
    Publish(&pkg);
    TSPI_LOG("[%s][%d]:OnErrRtnOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],\n\t\t\t OrderActionRef=[%d],\t "
             "OrderRef=[%s],\n\t\t\t OrderActionStatus=[%d],\t StatusMsg=[%s],\t InstrumentID=[%s]",
             kGlossErrRtnOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, pOrderAction->OrderActionRef,
             pOrderAction->OrderRef, pOrderAction->OrderActionStatus, pOrderAction->StatusMsg,
             pOrderAction->InstrumentID);
}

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
    TSPI_LOG("[%s][%d]:OnRspParkedOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t OrderRef=[%s],\n\t\t\t ParkedOrderID=[%s],\n\t\t\t Status=[%d],\t ErrorID=[%d],\t ErrorMsg=[%s]",
             kGlossParkedOrderInsert, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pParkedOrder->OrderRef, pParkedOrder->ParkedOrderID, pParkedOrder->Status, pParkedOrder->ErrorID,
             pParkedOrder->ErrorMsg);
}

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
    TSPI_LOG("[%s][%d]:OnRspParkedOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t OrderActionRef=[%d],\t OrderRef=[%s],\t RequestID=[%d],\n\t\t\t ParkedOrderActionID=[%s],"
             "\n\t\t\t Status=[%d],\t ErrorID=[%d],\t ErrorMsg=[%s]",
             kGlossParkedOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pAction->OrderActionRef, pAction->OrderRef, pAction->RequestID, pAction->ParkedOrderActionID,
             pAction->Status, pAction->ErrorID, pAction->ErrorMsg);
}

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
    TSPI_LOG("[%s][%d]:OnRspRemoveParkedOrder(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t ParkedOrderID=[%s]",
             kGlossRemoveParkedOrder, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pRemove->ParkedOrderID);
}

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
    TSPI_LOG("[%s][%d]:OnRspRemoveParkedOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
             "\n\t\t\t ParkedOrderActionID=[%s]",
             kGlossRemoveParkedOrderAction, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pRemove->ParkedOrderActionID);
}

void CTraderSpi::OnRspQryParkedOrder(CThostFtdcParkedOrderField* pParkedOrder, CThostFtdcRspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspParkedOrderInsert pkg;
    BuildRsp(pkg, BID_RspQryParkedOrder, pParkedOrder, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryParkedOrder", kGlossQryParkedOrder, "pParkedOrder", pParkedOrder, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast);
}

void CTraderSpi::OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* pAction, CThostFtdcRspInfoField* pRspInfo,
                                           int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspParkedOrderAction pkg;
    BuildRsp(pkg, BID_RspQryParkedOrderAction, pAction, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryParkedOrderAction", kGlossQryParkedOrderAction, "pParkedOrderAction", pAction,
                  pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
}

void CTraderSpi::OnRspQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField*, CThostFtdcRspInfoField*, int,
                                          bool bIsLast)
{
    ClearInQry(bIsLast);
    TSPI_LOG("[%s][%d]:OnRspQueryMaxOrderVolume(%s),Unimplemented", kGlossQueryMaxOrderVolume);
}
