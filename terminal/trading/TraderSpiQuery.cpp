// CTraderSpi: query answers and notices whose packages carry the CTP field as received.
#include <cstring>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/TraderSpiImpl.h"
#include "terminal/trading/TraderSpiText.h"

using namespace traderspi;
using qm::CopyText;
using namespace traderspi_text;

namespace {

// Passes CTP query answers and two kinds of notice on to the terminal and logs them. A query
// callback first runs ClearInQry, so that a null answer reaches it too; those that pass data on
// then build a local package, publish it and log. Some stop at a null record, others publish the
// no-record answer, and in these the later code must read the package or check the pointer.
// Queried trading notices are recast as pushed ones, so both go out under one BID. Masking of bank
// accounts and identity numbers concerns the log, not the packages.
const char* InstrumentStatusText(char status)
{
    // The codes are characters, not numbers. A code outside '0' to '6' gives an empty text and not
    // a null pointer, so the %s of the log line can print it: '7' is logged as [55/].
    switch (status) {
    case '0': return kStatus0;
    case '1': return kStatus1;
    case '2': return kStatus2;
    case '3': return kStatus3;
    case '4': return kStatus4;
    case '5': return kStatus5;
    case '6': return kStatus6;
    default: return "";
    }
}

}  // namespace

// Publishes the investor record, or the no-record answer when pInvestor is null, and logs one of
// two lines without asking a switch.
void CTraderSpi::OnRspQryInvestor(CThostFtdcInvestorField* pInvestor, CThostFtdcRspInfoField* pRspInfo,
                                  int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryInvestor pkg;
    // With a null pInvestor, ErrorID 0 becomes kNoRecordErrorID, while an error sent by CTP is
    // kept.
    BuildRsp(pkg, BID_RspQryInvestor, pInvestor, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    // The test reads the package because only its copy shows the effect of the no-record rule. The
    // fields below come from pkg.Record, which can be read even when pInvestor is null.
    if (pkg.RspInfo.ErrorID != 0)
        TSPI_LOG("[%s][%d]:OnRspQryInvestor(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]",
                 kGlossQryInvestor, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
    else
        TSPI_LOG("[%s][%d]:OnRspQryInvestor(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                 "InvestorID=[%s],\t BrokerID=[%s],\t InvestorGroupID=[%s],\t \n\t\t\t IsActive=[%d]",
                 kGlossQryInvestor, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pkg.Record.InvestorID, pkg.Record.BrokerID, pkg.Record.InvestorGroupID, pkg.Record.IsActive);
}

// Unlike OnRspQryInvestor, a null record ends in a log line and no package, so the no-record rule
// is left off in BuildRsp.
void CTraderSpi::OnRspQryTradingCode(CThostFtdcTradingCodeField* pTradingCode, CThostFtdcRspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast)
{
    // Must stay above the null check, as the return there would otherwise skip it for an empty
    // answer.
    ClearInQry(bIsLast);
    if (!pTradingCode) {
        NullLine(__LINE__, "OnRspQryTradingCode", kGlossQryTradingCode, "pTradingCode");
        return;
    }
    Package_RspQryTradingCode pkg;
    BuildRsp(pkg, BID_RspQryTradingCode, pTradingCode, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryTradingCode", kGlossQryTradingCode, "pTradingCode", pTradingCode, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast);
    // The head line is already written, so the switch adds this line and does not replace one.
    // pTradingCode needs no check here because null has returned above.
    if (PlatformCfg::Log::OnRspQryTradingCode && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryTradingCode(%s) : ErrorID=[%d],ErrorMsg=[%s],InvestorID=[%s],BrokerID=[%s],"
                 "ExchangeID=[%s],ClientID=[%s],IsActive=[%d],ClientIDType=[%d],nRequestID=[%d],bIsLast=[%d]",
                 kGlossQryTradingCode, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, pTradingCode->InvestorID,
                 pTradingCode->BrokerID, pTradingCode->ExchangeID, pTradingCode->ClientID, pTradingCode->IsActive,
                 pTradingCode->ClientIDType, nRequestID, bIsLast ? 1 : 0);
}

void CTraderSpi::OnRspQryExchange(CThostFtdcExchangeField* pExchange, CThostFtdcRspInfoField* pRspInfo,
                                  int nRequestID, bool bIsLast)
{
    // Placed before the null check for the same reason as in OnRspQryTradingCode.
    ClearInQry(bIsLast);
    if (!pExchange) {
        NullLine(__LINE__, "OnRspQryExchange", kGlossQryExchange, "pExchange");
        return;
    }
    Package_RspQryExchange pkg;
    BuildRsp(pkg, BID_RspQryExchange, pExchange, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    // One line serves success and failure alike: it has no switch and does not test ErrorID, and
    // it may read pExchange because null has returned.
    TSPI_LOG("[%s][%d]:OnRspQryExchange(%s) : ErrorID=[%d],ErrorMsg=[%s],ExchangeID=[%s],ExchangeName=[%s],"
             "ExchangeProperty=[%d],nRequestID=[%d],bIsLast=[%d]",
             kGlossQryExchange, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, pExchange->ExchangeID,
             pExchange->ExchangeName, pExchange->ExchangeProperty, nRequestID, bIsLast ? 1 : 0);
}

// A statement can arrive in several calls, each with a piece of the text and its SequenceNo. The
// pieces are published as they come and are not joined here.
void CTraderSpi::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQrySettlementInfo pkg;
    BuildRsp(pkg, BID_RspQrySettlementInfo, pSettlementInfo, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    // The package's ErrorID can be non-zero through the no-record rule even when CTP sent no
    // response information, so pRspInfo needs its own check before it is dereferenced.
    if (pkg.RspInfo.ErrorID != 0 && pRspInfo) SetLoginError(*pRspInfo);
    // An error is logged without any record fields; otherwise the switch decides whether Content
    // is added. The fields come from pkg.Record, so no branch depends on pSettlementInfo.
    if (pkg.RspInfo.ErrorID != 0)
        TSPI_LOG("[%s][%d]:OnRspQrySettlementInfo(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]",
                 kGlossQrySettlementInfo, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
    else if (!PlatformCfg::Log::OnRspQrySettlementInfo)
        // The statement holds the account's personal data: its content only under the switch.
        TSPI_LOG("[%s][%d]:OnRspQrySettlementInfo(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t TradingDay=[%s],\t SettlementID=[%d],\t BrokerID=[%s],\t InvestorID=[%s],\t "
                 "SequenceNo=[%d]",
                 kGlossQrySettlementInfo, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pkg.Record.TradingDay, pkg.Record.SettlementID, pkg.Record.BrokerID, pkg.Record.InvestorID,
                 pkg.Record.SequenceNo);
    else
        TSPI_LOG("[%s][%d]:OnRspQrySettlementInfo(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t TradingDay=[%s],\t SettlementID=[%d],\t BrokerID=[%s],\t InvestorID=[%s],\t "
                 "SequenceNo=[%d],\n\t\t\t Content=[%s]",
                 kGlossQrySettlementInfo, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pkg.Record.TradingDay, pkg.Record.SettlementID, pkg.Record.BrokerID, pkg.Record.InvestorID,
                 pkg.Record.SequenceNo, pkg.Record.Content);
}

void CTraderSpi::OnRspQryTransferBank(CThostFtdcTransferBankField*, CThostFtdcRspInfoField*, int, bool bIsLast)
{
    ClearInQry(bIsLast);
    // TSPI_LOG fills both placeholders with file name and line, so the call has no arguments of
    // its own; the ## before __VA_ARGS__ drops the comma that would be left over.
    TSPI_LOG("[%s][%d]:OnRspQryTransferBank,Unimplemented");
}

void CTraderSpi::OnRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField*, CThostFtdcRspInfoField*, int,
                                            bool bIsLast)
{
    // The answer's data is not used, but the query has still been answered, so ClearInQry runs as
    // elsewhere.
    ClearInQry(bIsLast);
    TSPI_LOG("[%s][%d]:OnRspQryBrokerTradingAlgos,Unimplemented");
}

// Publishes the notice or the no-record answer. Its log line shows neither ErrorID nor request
// number, so an error is visible only in the package.
void CTraderSpi::OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryNotice pkg;
    BuildRsp(pkg, BID_RspQryNotice, pNotice, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    // A null record was let through above, so the pointer is checked before its fields are read.
    // The precisions bound the text: at most 501 characters of Content and 2 of SequenceLabel are
    // read, even from a slot without a terminating zero.
    if (pNotice)
        TSPI_LOG("[%s][%d]:OnRspQryNotice(%s)\n\t\t\t BrokerID=%s Content=%.501s SequenceLabel=%.2s", kGlossQryNotice,
                 pNotice->BrokerID, pNotice->Content, pNotice->SequenceLabel);
    else
        TSPI_LOG("[%s][%d]:OnRspQryNotice(%s)", kGlossQryNotice);
}

// Publishes one transfer row as received, bank account and identity numbers included, so a
// receiver that writes the record anywhere has to mask them itself.
void CTraderSpi::OnRspQryTransferSerial(CThostFtdcTransferSerialField* pSerial, CThostFtdcRspInfoField* pRspInfo,
                                        int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryTransferSerial pkg;
    BuildRsp(pkg, BID_RspQryTransferSerial, pSerial, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    // The extra last argument is the label that the detail line below also uses for the request
    // number, where other callbacks write nRequestID.
    QueryHeadLine(__LINE__, "OnRspQryTransferSerial", kGlossQryTransferSerial, "pTransferSerial", pSerial, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast, "RequestID");
    if (PlatformCfg::Log::OnRspQryTransferSerial && pSerial && pkg.RspInfo.ErrorID == 0) {
        const CThostFtdcTransferSerialField& r = *pSerial;
        // BankAccount, IdentifiedCardNo and BankNewAccount are fixed stars in the format with no
        // arguments behind them. Passing those fields would put private data in the log and shift
        // the values that follow.
        TSPI_LOG("[%s][%d]:OnRspQryTransferSerial(%s) : ErrorID=[%d],ErrorMsg=[%s],RequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t PlateSerial=[%d],TradeDate=[%s],TradingDay=[%s],TradeTime=[%s],TradeCode=[%s],"
                 "SessionID=[%#x],BankID=[%s],BankBranchID=[%s],BankAccType=[%d],BankAccount=[******],"
                 "\n\t\t\t BankSerial=[%s],BrokerID=[%s],BrokerBranchID=[%s],FutureAccType=[%d],AccountID=[%s],"
                 "InvestorID=[%s],FutureSerial=[%d],IdCardType=[%d],IdentifiedCardNo=[******],CurrencyID=[%s],"
                 "\n\t\t\t TradeAmount=[%g],CustFee=[%g],BrokerFee=[%g],AvailabilityFlag=[%d],OperatorCode=[%s],"
                 "BankNewAccount=[******],ErrorID=[%d],ErrorMsg=[%s]",
                 kGlossQryTransferSerial, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 r.PlateSerial, r.TradeDate, r.TradingDay, r.TradeTime, r.TradeCode, static_cast<unsigned>(r.SessionID),
                 r.BankID, r.BankBranchID, r.BankAccType, r.BankSerial, r.BrokerID, r.BrokerBranchID, r.FutureAccType,
                 r.AccountID, r.InvestorID, r.FutureSerial, r.IdCardType, r.CurrencyID, r.TradeAmount, r.CustFee,
                 r.BrokerFee, r.AvailabilityFlag, r.OperatorCode, r.ErrorID, r.ErrorMsg);
    }
}

// Takes the same path as OnRspQryTransferSerial: the package carries the full record, and the
// detail needs the switch, a record and ErrorID 0.
void CTraderSpi::OnRspQryAccountregister(CThostFtdcAccountregisterField* pRegister, CThostFtdcRspInfoField* pRspInfo,
                                         int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryAccountregister pkg;
    BuildRsp(pkg, BID_RspQryAccountregister, pRegister, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryAccountregister", kGlossQryAccountregister, "pAccountregister", pRegister,
                  pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    if (PlatformCfg::Log::OnRspQryAccountregister && pRegister && pkg.RspInfo.ErrorID == 0) {
        const CThostFtdcAccountregisterField& r = *pRegister;
        // CustomerName is masked here as well as the account and identity numbers, so the
        // arguments go from BankBranchID straight to BrokerID and from IdCardType to CurrencyID.
        TSPI_LOG("[%s][%d]:OnRspQryAccountregister(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t TradeDay=[%s],BankID=[%s],BankBranchID=[%s],BankAccount=[******],BrokerID=[%s],"
                 "BrokerBranchID=[%s],AccountID=[%s],IdCardType=[%d],IdentifiedCardNo=[******],CustomerName=[******],"
                 "\n\t\t\t CurrencyID=[%s],OpenOrDestroy=[%d],RegDate=[%s],OutDate=[%s],TID=[%d],CustType=[%d],"
                 "BankAccType=[%d]",
                 kGlossQryAccountregister, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 r.TradeDay, r.BankID, r.BankBranchID, r.BrokerID, r.BrokerBranchID, r.AccountID, r.IdCardType,
                 r.CurrencyID, r.OpenOrDestroy, r.RegDate, r.OutDate, r.TID, r.CustType, r.BankAccType);
    }
}

// Publishes an exchange rate or the no-record answer; the head line is written in both cases.
void CTraderSpi::OnRspQryExchangeRate(CThostFtdcExchangeRateField* pRate, CThostFtdcRspInfoField* pRspInfo,
                                      int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryExchangeRate pkg;
    BuildRsp(pkg, BID_RspQryExchangeRate, pRate, pRspInfo, nRequestID, bIsLast, true);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryExchangeRate", kGlossQryExchangeRate, "pExchangeRate", pRate, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast);
    // This detail has no switch and does not test ErrorID, but it needs both pointers: a rate that
    // comes without response information gets the head line only.
    if (pRate && pRspInfo)
        TSPI_LOG("[%s][%d]:OnRspQryExchangeRate(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t BrokerID=[%s],FromCurrencyID=[%s],FromCurrencyUnit=[%g],ToCurrencyID=[%s],"
                 "ExchangeRate=[%g]",
                 kGlossQryExchangeRate, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pRate->BrokerID, pRate->FromCurrencyID, pRate->FromCurrencyUnit, pRate->ToCurrencyID,
                 pRate->ExchangeRate);
}

// Behaves like OnRspQryTradingCode: a null record is logged and not published, after ClearInQry
// has run.
void CTraderSpi::OnRspQryContractBank(CThostFtdcContractBankField* pBank, CThostFtdcRspInfoField* pRspInfo,
                                      int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    if (!pBank) {
        NullLine(__LINE__, "OnRspQryContractBank", kGlossQryContractBank, "pContractBank");
        return;
    }
    Package_RspQryContractBank pkg;
    BuildRsp(pkg, BID_RspQryContractBank, pBank, pRspInfo, nRequestID, bIsLast, false);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryContractBank", kGlossQryContractBank, "pContractBank", pBank, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast);
    // The request number and the error are left out because the head line was given them just
    // before; only bIsLast is repeated.
    if (PlatformCfg::Log::OnRspQryContractBank && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryContractBank(%s):  bIsLast=%d\n\t\t\t BrokerID=[%s],BankID=[%s],BankBrchID=[%s],"
                 "BankName=[%s]",
                 kGlossQryContractBank, bIsLast ? 1 : 0, pBank->BrokerID, pBank->BankID, pBank->BankBrchID,
                 pBank->BankName);
}

// Publishes a pushed status change whether or not its log switch is on; a null record is only
// logged.
void CTraderSpi::OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* pStatus)
{
    if (!pStatus) {
        NullLine(__LINE__, "OnRtnInstrumentStatus", kGlossRtnInstrumentStatus, "pInstrumentStatus");
        return;
    }
    Package_RtnInstrumentStatus pkg;
    InitRtnInstrumentStatusPackage(pkg);
    // A pushed notice answers no request, so it carries -1, as the insert error notice does.
    pkg.RequestID = -1;
    pkg.Record = *pStatus;
    Publish(&pkg);
    // The status is logged as number and text: a code of '2' gives 50, a slash and kStatus2.
    if (PlatformCfg::Log::OnRtnInstrumentStatus)
        TSPI_LOG("[%s][%d]:OnRtnInstrumentStatus(%s):\n\t\t\t ExchangeID=[%s],\t ExchangeInstID=[%s],\t "
                 "SettlementGroupID=[%s],\t InstrumentID=[%s],\t InstrumentStatus=[%d/%s],\n\t\t\t "
                 "TradingSegmentSN=[%d],\t EnterTime=[%s],\t EnterReason=[%d]",
                 kGlossRtnInstrumentStatus, pStatus->ExchangeID, pStatus->ExchangeInstID, pStatus->SettlementGroupID,
                 pStatus->InstrumentID, pStatus->InstrumentStatus, InstrumentStatusText(pStatus->InstrumentStatus),
                 pStatus->TradingSegmentSN, pStatus->EnterTime, pStatus->EnterReason);
}

// Publishes a pushed trading notice only if it has text, but logs it either way.
void CTraderSpi::OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* pNotice)
{
    if (!pNotice) {
        NullLine(__LINE__, "OnRtnTradingNotice", kGlossRtnTradingNotice, "pTradingNoticeInfo");
        return;
    }
    Package_RtnTradingNotice pkg;
    InitBusinessHead(&pkg, BID_RtnTradingNotice, sizeof pkg);
    pkg.Record = *pNotice;
    // Ends the text inside its slot before it is tested and printed. In a slot of 501 bytes this
    // clears index 500, so at most 500 characters remain. The change is made in the package's
    // copy, and CTP's record stays as it was.
    pkg.Record.FieldContent[sizeof pkg.Record.FieldContent - 1] = 0;
    // An empty notice would give receivers nothing to show, so it stops here and appears only in
    // the log.
    if (pkg.Record.FieldContent[0] != 0) Publish(&pkg);
    TSPI_LOG("[%s][%d]:OnRtnTradingNotice(%s):\n\t\t\t BrokerID=[%s],\tInvestorID=[%s],SendTime=[%s],\n\t\t\t "
             "FieldContent=[%s],\n\t\t\t SequenceSeries=[%d],SequenceNo=[%d]",
             kGlossRtnTradingNotice, pkg.Record.BrokerID, pkg.Record.InvestorID, pkg.Record.SendTime,
             pkg.Record.FieldContent, pkg.Record.SequenceSeries, pkg.Record.SequenceNo);
}

// Converts a queried notice into the record type of a pushed one, so that receivers handle both in
// the same way.
void CTraderSpi::OnRspQryTradingNotice(CThostFtdcTradingNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo,
                                       int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    if (!pNotice) {
        NullLine(__LINE__, "OnRspQryTradingNotice", kGlossQryTradingNotice, "pTradingNotice");
        return;
    }
    Package_RtnTradingNotice pkg;
    // The BID is that of the pushed notice, and neither RequestID nor bIsLast is set. Receivers
    // therefore cannot match these packages to the query or see its end from them.
    InitBusinessHead(&pkg, BID_RtnTradingNotice, sizeof pkg);
    CThostFtdcTradingNoticeInfoField& r = pkg.Record;
    // The two CTP types differ, so the record cannot be assigned whole as in OnRtnTradingNotice. A
    // field needed by receivers has to be carried over here one by one.
    CopyText(r.BrokerID, pNotice->BrokerID);
    CopyText(r.InvestorID, pNotice->InvestorID);
    CopyText(r.SendTime, pNotice->SendTime);
    CopyText(r.FieldContent, pNotice->FieldContent);
    r.SequenceSeries = pNotice->SequenceSeries;
    r.SequenceNo = pNotice->SequenceNo;
    CopyText(r.InvestUnitID, pNotice->InvestUnitID);
    // The same rule as for pushed notices: without text there is no package, though the log lines
    // below are still written.
    if (r.FieldContent[0] != 0) Publish(&pkg);
    // The response information is not put into the package, so the log takes it from pRspInfo.
    // OrEmpty covers null with ErrorID 0 and an empty message.
    QueryHeadLine(__LINE__, "OnRspQryTradingNotice", kGlossQryTradingNotice, "pTradingNotice", pNotice, pRspInfo,
                  OrEmpty(pRspInfo), nRequestID, bIsLast);
    TSPI_LOG("[%s][%d]:OnRspQryTradingNotice(%s):bIsLast=%d\n\t\t\t BrokerID=[%s],\tInvestorID=[%s],SendTime=[%s],"
             "\n\t\t\t FieldContent=[%s],\n\t\t\t SequenceSeries=[%d],SequenceNo=[%d]",
             kGlossQryTradingNotice, bIsLast ? 1 : 0, r.BrokerID, r.InvestorID, r.SendTime, r.FieldContent,
             r.SequenceSeries, r.SequenceNo);
}
