// CTraderSpi: bank-futures transfers started by the terminal. The packages carry the CTP
// records with their password slots blanked; the log lines show them as "******".
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/TraderSpiImpl.h"
#include "terminal/trading/TraderSpiText.h"

using namespace traderspi;
using namespace traderspi_text;

namespace {

// Works on any record that has both BankPassWord and Password, so the request, response and query
// records of the transfers share it. The callers run it on the record inside the package, after
// BuildRsp has filled it and before Publish hands it on. Run earlier, it would be overwritten by
// the fill; run later, the receivers would get the passwords.
template <class R>
void BlankPasswords(R& record)
{
    Blank(record.BankPassWord);
    Blank(record.Password);
}

// The fields every transfer record starts with, up to Password; passwords and personal data
// (name, identity number, bank account) are shown masked.
#define QM_TRANSFER_HEAD_FMT                                                                                        \
    "\n\t\t\t TradeCode=[%s],BankID=[%s],BankBranchID=[%s],BrokerID=[%s],BrokerBranchID=[%s],TradeDate=[%s],"      \
    "TradeTime=[%s],BankSerial=[%s],TradingDay=[%s],PlateSerial=[%d],LastFragment=[%d],SessionID=[%#x],"            \
    "\n\t\t\t CustomerName=[******],IdCardType=[%d],IdentifiedCardNo=[******],CustType=[%d],BankAccount=[******],"  \
    "BankPassWord=[******],AccountID=[%s],Password=[******],"
// Supplies the fifteen arguments for QM_TRANSFER_HEAD_FMT in the order of its conversions; a field
// added to one must be added to the other at the same place. The masked fields are fixed text in
// the format, so they have no argument here. SessionID is cast because %#x takes an unsigned
// value. The one-character CTP codes go through %d and show as character codes, so '1' prints as
// 49. The parameter is evaluated once per field, so pass a plain name and not a call.
#define QM_TRANSFER_HEAD_ARGS(r)                                                                                    \
    (r).TradeCode, (r).BankID, (r).BankBranchID, (r).BrokerID, (r).BrokerBranchID, (r).TradeDate, (r).TradeTime,   \
        (r).BankSerial, (r).TradingDay, (r).PlateSerial, (r).LastFragment, static_cast<unsigned>((r).SessionID),   \
        (r).IdCardType, (r).CustType, (r).AccountID

}  // namespace

// Answers a bank-to-futures request of the terminal in four steps: build the package, blank the
// passwords, publish, then log. The log comes last and reads only the package, so what it prints
// is what the receivers got.
void CTraderSpi::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                               CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    Package_RspTransferByFuture pkg;
    // Neither CTP pointer is dereferenced in this method; both go to BuildRsp, and everything
    // after it reads pkg.Record and pkg.RspInfo instead. Keep it that way when adding code here,
    // since the callback does not test them for null.
    BuildRsp(pkg, BID_RspFromBankToFutureByFuture, pReqTransfer, pRspInfo, nRequestID, bIsLast, true);
    BlankPasswords(pkg.Record);
    Publish(&pkg);
    // The setting chooses how much is logged, not whether anything is. An ErrorID other than 0
    // gives the short line whatever the setting, 0 with the setting off gives the short line too,
    // and 0 with the setting on goes on to the full record below.
    if (pkg.RspInfo.ErrorID != 0 || !PlatformCfg::Log::OnRspFromBankToFutureByFuture) {
        TSPI_LOG("[%s][%d]:OnRspFromBankToFutureByFuture(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d]",
                 kGlossRspBankToFuture, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
        return;
    }
    const CThostFtdcReqTransferField& r = pkg.Record;
    // The format is one literal joined from pieces at compile time, so the arguments must follow
    // in the same sequence: gloss, response info, request number and last flag, the shared head,
    // then the tail fields. The caller's list starts at the third conversion because TSPI_LOG
    // fills the leading [%s][%d]. Amounts use %g, which keeps six significant digits: 1234567
    // appears as 1.23457e+06.
    TSPI_LOG("[%s][%d]:OnRspFromBankToFutureByFuture(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]"
             QM_TRANSFER_HEAD_FMT
             "\n\t\t\t InstallID=[%d],FutureSerial=[%d],UserID=[%s],CurrencyID=[%s],TradeAmount=[%g],"
             "FutureFetchAmount=[%g],CustFee=[%g],BrokerFee=[%g],Message=[%s],RequestID=[%d],TID=[%d],"
             "TransferStatus=[%d]",
             kGlossRspBankToFuture, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             QM_TRANSFER_HEAD_ARGS(r), r.InstallID, r.FutureSerial, r.UserID, r.CurrencyID, r.TradeAmount,
             r.FutureFetchAmount, r.CustFee, r.BrokerFee, r.Message, r.RequestID, r.TID, r.TransferStatus);
}

// The futures-to-bank twin of OnRspFromBankToFutureByFuture, with the same package type and the
// same steps. The BID given to BuildRsp is what this code sets differently in the package, so a
// receiver can tell the two directions apart by it. The gloss and the log setting are separate as
// well.
void CTraderSpi::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                               CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    Package_RspTransferByFuture pkg;
    BuildRsp(pkg, BID_RspFromFutureToBankByFuture, pReqTransfer, pRspInfo, nRequestID, bIsLast, true);
    BlankPasswords(pkg.Record);
    Publish(&pkg);
    // Has its own setting, so full records can be logged for one direction and short lines for the
    // other.
    if (pkg.RspInfo.ErrorID != 0 || !PlatformCfg::Log::OnRspFromFutureToBankByFuture) {
        TSPI_LOG("[%s][%d]:OnRspFromFutureToBankByFuture(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d]",
                 kGlossRspFutureToBank, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
        return;
    }
    const CThostFtdcReqTransferField& r = pkg.Record;
    TSPI_LOG("[%s][%d]:OnRspFromFutureToBankByFuture(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]"
             QM_TRANSFER_HEAD_FMT
             "\n\t\t\t InstallID=[%d],FutureSerial=[%d],UserID=[%s],CurrencyID=[%s],TradeAmount=[%g],"
             "FutureFetchAmount=[%g],CustFee=[%g],BrokerFee=[%g],Message=[%s],RequestID=[%d],TID=[%d],"
             "TransferStatus=[%d]",
             kGlossRspFutureToBank, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             QM_TRANSFER_HEAD_ARGS(r), r.InstallID, r.FutureSerial, r.UserID, r.CurrencyID, r.TradeAmount,
             r.FutureFetchAmount, r.CustFee, r.BrokerFee, r.Message, r.RequestID, r.TID, r.TransferStatus);
}

// Answers a balance query, not a transfer, so the record is the query-account one and the log tail
// has no amounts, fees or transfer status.
void CTraderSpi::OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    // Runs before anything else and is given the last flag, since an answer may come in several
    // parts. The two transfer responses above have no such call; this is the one callback here
    // that replies to a query.
    ClearInQry(bIsLast);
    Package_RspQueryBankAccountMoneyByFuture pkg;
    BuildRsp(pkg, BID_RspQueryBankAccountMoneyByFuture, pReqQueryAccount, pRspInfo, nRequestID, bIsLast, true);
    BlankPasswords(pkg.Record);
    Publish(&pkg);
    if (pkg.RspInfo.ErrorID != 0 || !PlatformCfg::Log::OnRspQueryBankAccountMoneyByFuture) {
        TSPI_LOG("[%s][%d]:OnRspQueryBankAccountMoneyByFuture(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d]",
                 kGlossRspQueryBankMoney, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
        return;
    }
    const CThostFtdcReqQueryAccountField& r = pkg.Record;
    // The tail names FutureSerial before InstallID, the reverse of the two transfer logs, and the
    // arguments follow that order. Both are ints, so the compiler would not notice a tail copied
    // over from those methods with the two swapped.
    TSPI_LOG("[%s][%d]:OnRspQueryBankAccountMoneyByFuture(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
             "bIsLast=[%d]" QM_TRANSFER_HEAD_FMT
             "\n\t\t\t FutureSerial=[%d],InstallID=[%d],UserID=[%s],CurrencyID=[%s],RequestID=[%d],TID=[%d]",
             kGlossRspQueryBankMoney, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             QM_TRANSFER_HEAD_ARGS(r), r.FutureSerial, r.InstallID, r.UserID, r.CurrencyID, r.RequestID, r.TID);
}

// A notice brings no response info, request number or last flag, only the record. With a null
// record there is nothing to publish, so the method logs one line and leaves before a package is
// built. A record that is present is published without a log line from this method.
void CTraderSpi::OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer)
{
    if (!pRspTransfer) {
        // The line number is passed from here because __LINE__ inside the helper would give the
        // helper's own line for every caller.
        NullLine(__LINE__, "OnRtnFromBankToFutureByFuture", kGlossRtnBankToFuture, "pRspTransfer");
        return;
    }
    Package_RtnTransferByFuture pkg;
    // The null pointer, -1 and true take the places of the response info, request number and last
    // flag that a notice does not have. The closing false is the other difference from the
    // responses above, which pass true there.
    BuildRsp(pkg, BID_RtnFromBankToFutureByFuture, pRspTransfer, nullptr, -1, true, false);
    BlankPasswords(pkg.Record);
    Publish(&pkg);
}

// Same package type and steps as the bank-to-futures notice; the BID carries the direction, so the
// two constants must not be mixed up.
void CTraderSpi::OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer)
{
    if (!pRspTransfer) {
        NullLine(__LINE__, "OnRtnFromFutureToBankByFuture", kGlossRtnFutureToBank, "pRspTransfer");
        return;
    }
    Package_RtnTransferByFuture pkg;
    BuildRsp(pkg, BID_RtnFromFutureToBankByFuture, pRspTransfer, nullptr, -1, true, false);
    BlankPasswords(pkg.Record);
    Publish(&pkg);
}

// Brings the balance found by a query, as a notify record. OnRspQueryBankAccountMoneyByFuture
// above handles the reply to the request itself, with its own package type and BID, so a receiver
// has to handle both.
void CTraderSpi::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount)
{
    if (!pNotifyQueryAccount) {
        NullLine(__LINE__, "OnRtnQueryBankBalanceByFuture", kGlossRtnQueryBankBalance, "pNotifyQueryAccount");
        return;
    }
    Package_RtnQueryBankAccountMoneyByFuture pkg;
    BuildRsp(pkg, BID_RtnQueryBankAccountMoneyByFuture, pNotifyQueryAccount, nullptr, -1, true, false);
    // The notify record has the two password fields as well, so it too is blanked between the fill
    // and Publish.
    BlankPasswords(pkg.Record);
    Publish(&pkg);
}

// Bank-initiated transfers, repeals and the transfer error notices are only logged.
#define QM_UNIMPLEMENTED(name) TSPI_LOG("[%s][%d]:" name ",Unimplemented")

// The macro joins the name to the text around it at compile time, so it has to be a string
// literal; __func__ would not compile there. The parameters are unnamed because the bodies do not
// read them.
void CTraderSpi::OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField*) { QM_UNIMPLEMENTED("OnRtnFromBankToFutureByBank"); }
void CTraderSpi::OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField*) { QM_UNIMPLEMENTED("OnRtnFromFutureToBankByBank"); }
void CTraderSpi::OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField*) { QM_UNIMPLEMENTED("OnRtnRepealFromBankToFutureByBank"); }
void CTraderSpi::OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField*) { QM_UNIMPLEMENTED("OnRtnRepealFromFutureToBankByBank"); }
void CTraderSpi::OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField*) { QM_UNIMPLEMENTED("OnRtnRepealFromBankToFutureByFutureManual"); }
void CTraderSpi::OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField*) { QM_UNIMPLEMENTED("OnRtnRepealFromFutureToBankByFutureManual"); }
void CTraderSpi::OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField*) { QM_UNIMPLEMENTED("OnErrRtnBankToFutureByFuture"); }
void CTraderSpi::OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField*) { QM_UNIMPLEMENTED("OnErrRtnFutureToBankByFuture"); }
void CTraderSpi::OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField*, CThostFtdcRspInfoField*) { QM_UNIMPLEMENTED("OnErrRtnRepealBankToFutureByFutureManual"); }
void CTraderSpi::OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField*, CThostFtdcRspInfoField*) { QM_UNIMPLEMENTED("OnErrRtnRepealFutureToBankByFutureManual"); }
void CTraderSpi::OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField*, CThostFtdcRspInfoField*) { QM_UNIMPLEMENTED("OnErrRtnQueryBankBalanceByFuture"); }
void CTraderSpi::OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField*) { QM_UNIMPLEMENTED("OnRtnRepealFromBankToFutureByFuture"); }
void CTraderSpi::OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField*) { QM_UNIMPLEMENTED("OnRtnRepealFromFutureToBankByFuture"); }
