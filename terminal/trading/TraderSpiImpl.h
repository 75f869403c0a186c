// Pieces shared by the source files of CTraderSpi.
#pragma once
#include <cstdint>
#include <cstring>

#include "terminal/trading/BusinessData.h"
#include "terminal/trading/RecordLog.h"
#include "terminal/util/WriteLog.h"

// One line of the callbacks' log writer, headed by the source file's name and line; text slots
// of records are cut at their slots.
#define TSPI_LOG(fmt, ...) \
    QM_RECORD_LOG(m_pWriteLog, "CTraderSpi", 2, fmt, __FILE_NAME__, __LINE__, ##__VA_ARGS__)

namespace traderspi {

// Stands in for a missing response information: ErrorID 0, empty message.
extern const CThostFtdcRspInfoField EmptyRspInfo;

inline const CThostFtdcRspInfoField& OrEmpty(const CThostFtdcRspInfoField* info) { return info ? *info : EmptyRspInfo; }

// A pointer as the log lines print it ("%x").
inline unsigned PtrText(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// A query that found nothing: ErrorID 0 becomes the no-record answer.
inline void ApplyNoRecord(CThostFtdcRspInfoField& info)
{
    if (info.ErrorID != 0) return;
    info.ErrorID = kNoRecordErrorID;
    std::memset(info.ErrorMsg, 0, sizeof info.ErrorMsg);
    std::strncpy(info.ErrorMsg, kNoRecordErrorMsg, sizeof info.ErrorMsg - 1);
}

// The response head of a package: BID, Size, RequestID, bIsLast and the response information.
template <class P>
void InitRsp(P& pkg, int32_t bid, int nRequestID, bool bIsLast, const CThostFtdcRspInfoField* rspInfo)
{
    InitBusinessHead(&pkg, bid, sizeof pkg);
    pkg.RequestID = nRequestID;
    pkg.bIsLast = bIsLast ? 1 : 0;
    CopyRspInfo(pkg.RspInfo, rspInfo);
}

// A response package of a record copied as received; without a record the record stays zero
// and, when asked, the no-record answer applies.
template <class P, class R>
void BuildRsp(P& pkg, int32_t bid, const R* record, const CThostFtdcRspInfoField* rspInfo, int nRequestID,
              bool bIsLast, bool noRecordRule)
{
    InitRsp(pkg, bid, nRequestID, bIsLast, rspInfo);
    if (record)
        pkg.Record = *record;
    else if (noRecordRule)
        ApplyNoRecord(pkg.RspInfo);
}

// Zeroes a password slot of a record before it is written anywhere.
template <size_t N>
void Blank(char (&slot)[N])
{
    std::memset(slot, 0, N);
}

}  // namespace traderspi

// Field lists of the detail log lines, as a format part and its arguments.

// The fields an order, an input order and a parked order share: BrokerID to RequestID.
#define QM_ORDER_INPUT_FMT                                                                                          \
    "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t OrderRef=[%s],\t UserID=[%s],"                       \
    "\n\t\t\t OrderPriceType=[%d],\t Direction=[%d],\t CombOffsetFlag=[%s],\t CombHedgeFlag=[%s],\t "              \
    "LimitPrice=[%g],\t VolumeTotalOriginal=[%d],"                                                                  \
    "\n\t\t\t TimeCondition=[%d],\t GTDDate=[%s],\t VolumeCondition=[%d],\t MinVolume=[%d],\t "                    \
    "ContingentCondition=[%d],\t StopPrice=[%g],"                                                                   \
    "\n\t\t\t ForceCloseReason=[%d],\t IsAutoSuspend=[%d],\t BusinessUnit=[%s],\t RequestID=[%d]"
#define QM_ORDER_INPUT_ARGS(r)                                                                                      \
    (r).BrokerID, (r).InvestorID, (r).InstrumentID, (r).OrderRef, (r).UserID, (r).OrderPriceType, (r).Direction,   \
        (r).CombOffsetFlag, (r).CombHedgeFlag, (r).LimitPrice, (r).VolumeTotalOriginal, (r).TimeCondition,         \
        (r).GTDDate, (r).VolumeCondition, (r).MinVolume, (r).ContingentCondition, (r).StopPrice,                   \
        (r).ForceCloseReason, (r).IsAutoSuspend, (r).BusinessUnit, (r).RequestID

// The fields an order action, an input order action and a parked order action share:
// BrokerID to VolumeChange.
#define QM_ORDER_ACTION_FMT                                                                                         \
    "BrokerID=[%s],\t InvestorID=[%s],\t OrderActionRef=[%d],\t OrderRef=[%s],\t RequestID=[%d],"                  \
    "\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t ExchangeID=[%s],\t OrderSysID=[%s],\t ActionFlag=[%d],"           \
    "\n\t\t\t LimitPrice=[%g],\t VolumeChange=[%d]"
#define QM_ORDER_ACTION_ARGS(r)                                                                                     \
    (r).BrokerID, (r).InvestorID, (r).OrderActionRef, (r).OrderRef, (r).RequestID, (r).FrontID,                    \
        static_cast<unsigned>((r).SessionID), (r).ExchangeID, (r).OrderSysID, (r).ActionFlag, (r).LimitPrice,      \
        (r).VolumeChange
