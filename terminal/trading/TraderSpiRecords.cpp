// CTraderSpi: answers and notices whose packages carry a platform record built from the CTP
// field: orders, trades, funds, positions, rates, products, instruments, quotes, exercise
// orders and quote requests.
#include <cstdio>
#include <cstring>
#include <new>

#include "shared/SharedRecords.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/QryKinds.h"
#include "terminal/trading/RecordPackages.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/trading/TraderSpiImpl.h"
#include "terminal/trading/TraderSpiText.h"

using namespace traderspi;
using namespace traderspi_text;

namespace {

using Package_RspQryOrder = BusinessRspPackage<PlatformStru_OrderInfo>;
using Package_RspQryTrade = BusinessRspPackage<PlatformStru_TradeInfo>;
using Package_RspQryTradingAccount = BusinessRspPackage<PlatformStru_TradingAccountInfo>;
using Package_RspQryMarginRate = BusinessRspPackage<PlatformStru_InstrumentMarginRate>;  // also 28
using Package_RspQryCommissionRate = BusinessRspPackage<PlatformStru_InstrumentCommissionRate>;
using Package_RspQryProduct = BusinessRspPackage<PlatformStru_ProductInfo>;
using Package_RspQryInstrument = BusinessRspPackage<PlatformStru_InstrumentInfo>;
using Package_RspQryDepthMarketData = BusinessRspPackage<PlatformStru_DepthMarketData>;
using Package_RspQryPosition = BusinessRspFilterPackage<PlatformStru_Position>;
using Package_RspQryPositionDetail = BusinessRspFilterPackage<PlatformStru_PositionDetail>;
using Package_RspQryPositionCombDetail = BusinessRspFilterPackage<PlatformStru_PositionDetailComb>;
using Package_RspQryBrokerTradingParams = BusinessRspPackage<PlatformStru_BrokerTradingParams>;
using Package_RspForQuoteInsert = BusinessRspPackage<PlatformStru_InputForQuote>;
using Package_RspExecOrderInsert = BusinessRspPackage<PlatformStru_InputExecOrder>;
using Package_RspExecOrderAction = BusinessRspPackage<PlatformStru_InputExecOrderAction>;
using Package_RspQryExecOrder = BusinessRspPackage<PlatformStru_ExecOrderField>;
using Package_ErrRtnForQuoteInsert = BusinessErrRtnPackage<PlatformStru_InputForQuote>;
using Package_ErrRtnExecOrderInsert = BusinessErrRtnPackage<PlatformStru_InputExecOrder>;
using Package_ErrRtnExecOrderAction = BusinessErrRtnPackage<PlatformStru_ExecOrderAction>;
using Package_RtnExecOrder = BusinessRtnPackage<PlatformStru_ExecOrderField>;
using Package_RtnForQuoteRsp = BusinessRtnPackage<PlatformStru_ForQuoteRsp>;

// Fixed byte sizes and offsets for the packages, so adding a field to a platform record or
// reordering one shows up here. Where an answer's RspInfo offset is listed, it starts 88 bytes
// before the end: 1032 - 944, 888 - 800, 568 - 480 and 252 - 164 all give 88. That fits the CTP
// answer info, a 4-byte ErrorID and an 81-byte ErrorMsg, 85 bytes rounded up to a multiple of 4.
QM_PKG_SIZE(Package_RspQryOrder, 1032);
QM_PKG_AT(Package_RspQryOrder, RspInfo, 944);
QM_PKG_SIZE(Package_RspQryTrade, 512);
QM_PKG_SIZE(Package_RspQryTradingAccount, 888);
QM_PKG_AT(Package_RspQryTradingAccount, RspInfo, 800);
QM_PKG_SIZE(Package_RspQryMarginRate, 256);
QM_PKG_SIZE(Package_RspQryCommissionRate, 232);
QM_PKG_SIZE(Package_RspQryProduct, 280);
QM_PKG_SIZE(Package_RspQryInstrument, 568);
QM_PKG_AT(Package_RspQryInstrument, RspInfo, 480);
QM_PKG_SIZE(Package_RspQryDepthMarketData, 784);
QM_PKG_SIZE(Package_RspQryPosition, 736);
// The three position packages are BusinessRspFilterPackage types and end in a QryFilter area that
// the plain answers lack. From its offset to the end of the package there are 32 bytes in each of
// them: 736 - 704, 576 - 544 and 400 - 368.
QM_PKG_AT(Package_RspQryPosition, QryFilter, 704);
QM_PKG_SIZE(Package_RspQryPositionDetail, 576);
QM_PKG_AT(Package_RspQryPositionDetail, QryFilter, 544);
QM_PKG_SIZE(Package_RspQryPositionCombDetail, 400);
QM_PKG_AT(Package_RspQryPositionCombDetail, QryFilter, 368);
QM_PKG_SIZE(Package_RspQryBrokerTradingParams, 140);
// The record starts at the odd offset 17, which works only while the record type needs no
// alignment. Giving it an int or double member at natural alignment would move the offset and the
// total size.
QM_PKG_AT(Package_RspQryBrokerTradingParams, Record, 17);
QM_PKG_SIZE(Package_RspForQuoteInsert, 252);
QM_PKG_AT(Package_RspForQuoteInsert, RspInfo, 164);
QM_PKG_SIZE(Package_RspExecOrderInsert, 320);
QM_PKG_SIZE(Package_RspExecOrderAction, 244);
QM_PKG_SIZE(Package_RspQryExecOrder, 656);
// An error notice carries no request number and no last flag, so it is smaller than the answer
// with the same record type: 248 against 252 bytes for a quote request, 312 against 320 for an
// exercise order. The two families are therefore not interchangeable, even though both hold a
// record and an RspInfo.
QM_PKG_SIZE(Package_ErrRtnForQuoteInsert, 248);
QM_PKG_SIZE(Package_ErrRtnExecOrderInsert, 312);
QM_PKG_SIZE(Package_ErrRtnExecOrderAction, 432);
QM_PKG_SIZE(Package_RtnExecOrder, 560);
QM_PKG_SIZE(Package_RtnForQuoteRsp, 100);

// The CTP trading account and the leading part of the funds record share their layout.
static_assert(sizeof(CThostFtdcTradingAccountField) == 376, "");
// OnRspQryTradingAccount copies the CTP account as one block of bytes, so equal names are not
// enough and the offsets must agree. CurrencyID and SpecProductExchangeMargin are checked as two
// probes near the end of the struct: a field inserted or resized before them on one side alone
// would shift them and stop the build.
static_assert(offsetof(CThostFtdcTradingAccountField, CurrencyID) ==
                  offsetof(PlatformStru_TradingAccountInfo, CurrencyID), "");
// The second probe of the shared layout. If this or the size of 376 stops holding after a change
// of CTP headers, the block copy in OnRspQryTradingAccount has to be replaced by a copy field by
// field.
static_assert(offsetof(CThostFtdcTradingAccountField, SpecProductExchangeMargin) ==
                  offsetof(PlatformStru_TradingAccountInfo, SpecProductExchangeMargin), "");

// Fields of a CTP order after those it shares with an input order: OrderLocalID to IsSwapOrder.
#define QM_ORDER_REST_FMT                                                                                           \
    ",\n\t\t\t OrderLocalID=[%s],\t ExchangeID=[%s],\t ParticipantID=[%s],\t ClientID=[%s],\t "                   \
    "ExchangeInstID=[%s],\t TraderID=[%s],\t InstallID=[%d],"                                                       \
    "\n\t\t\t OrderSubmitStatus=[%d],\t NotifySequence=[%d],\t TradingDay=[%s],\t SettlementID=[%d],\t "           \
    "OrderSysID=[%s],\t OrderSource=[%d],\t OrderStatus=[%d],\t OrderType=[%d],"                                    \
    "\n\t\t\t VolumeTraded=[%d],\t VolumeTotal=[%d],\t InsertDate=[%s],\t InsertTime=[%s],\t ActiveTime=[%s],\t "  \
    "SuspendTime=[%s],\t UpdateTime=[%s],\t CancelTime=[%s],"                                                        \
    "\n\t\t\t ActiveTraderID=[%s],\t ClearingPartID=[%s],\t SequenceNo=[%d],\t FrontID=[%d],\t SessionID=[%#x],\t " \
    "UserProductInfo=[%s],"                                                                                        \
    "\n\t\t\t StatusMsg=[%s],\t UserForceClose=[%d],\t ActiveUserID=[%s],\t BrokerOrderSeq=[%d],\t "               \
    "RelativeOrderSysID=[%s],\t IsSwapOrder=[%d]"
// Arguments for QM_ORDER_REST_FMT, 35 values in the same order as its 35 placeholders; a change to
// one macro must be made in the other at the same position. The format starts with a comma, so it
// has to follow QM_ORDER_INPUT_FMT. The parameter is evaluated once per field, so pass a plain
// reference and no expression with side effects. SessionID is cast to unsigned for %#x, so -1 is
// logged as 0xffffffff.
#define QM_ORDER_REST_ARGS(o)                                                                                       \
    (o).OrderLocalID, (o).ExchangeID, (o).ParticipantID, (o).ClientID, (o).ExchangeInstID, (o).TraderID,           \
        (o).InstallID, (o).OrderSubmitStatus, (o).NotifySequence, (o).TradingDay, (o).SettlementID, (o).OrderSysID,  \
        (o).OrderSource, (o).OrderStatus, (o).OrderType, (o).VolumeTraded, (o).VolumeTotal, (o).InsertDate,         \
        (o).InsertTime, (o).ActiveTime, (o).SuspendTime, (o).UpdateTime, (o).CancelTime, (o).ActiveTraderID,        \
        (o).ClearingPartID, (o).SequenceNo, (o).FrontID, static_cast<unsigned>((o).SessionID), (o).UserProductInfo, \
        (o).StatusMsg, (o).UserForceClose, (o).ActiveUserID, (o).BrokerOrderSeq, (o).RelativeOrderSysID,            \
        (o).IsSwapOrder

// Fields of a CTP trade, BrokerID to BrokerOrderSeq.
#define QM_TRADE_FMT                                                                                                \
    "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t OrderRef=[%s],\t UserID=[%s],\t ExchangeID=[%s],"     \
    "\n\t\t\t TradeID=[%s],\t Direction=[%d],\t OrderSysID=[%s],\t ParticipantID=[%s],\t ClientID=[%s],\t "         \
    "TradingRole=[%d],"                                                                                            \
    "\n\t\t\t ExchangeInstID=[%s],\t OffsetFlag=[%d],\t HedgeFlag=[%d],\t Price=[%g],\t Volume=[%d],\t "            \
    "TradeDate=[%s],\t TradeTime=[%s],"                                                                             \
    "\n\t\t\t TradeType=[%d],\t PriceSource=[%d],\t TraderID=[%s],\t OrderLocalID=[%s],\t ClearingPartID=[%s],\t " \
    "BusinessUnit=[%s],"                                                                                           \
    "\n\t\t\t SequenceNo=[%d],\t TradingDay=[%s],\t SettlementID=[%d],\t BrokerOrderSeq=[%d]"
// Arguments for QM_TRADE_FMT, 29 values in the order of its placeholders. Single-character CTP
// flags such as Direction go through %d and show up as character codes: a Direction of '0' is
// logged as 48 and '1' as 49. TradeSource is not part of this pair, and OnRspQryTrade appends it
// by itself.
#define QM_TRADE_ARGS(t)                                                                                            \
    (t).BrokerID, (t).InvestorID, (t).InstrumentID, (t).OrderRef, (t).UserID, (t).ExchangeID, (t).TradeID,         \
        (t).Direction, (t).OrderSysID, (t).ParticipantID, (t).ClientID, (t).TradingRole, (t).ExchangeInstID,       \
        (t).OffsetFlag, (t).HedgeFlag, (t).Price, (t).Volume, (t).TradeDate, (t).TradeTime, (t).TradeType,         \
        (t).PriceSource, (t).TraderID, (t).OrderLocalID, (t).ClearingPartID, (t).BusinessUnit, (t).SequenceNo,     \
        (t).TradingDay, (t).SettlementID, (t).BrokerOrderSeq

// Fills an answer package from a CTP field. P is the package, Rec the platform record inside it,
// and Ctp is deduced from the pointer. Rec needs a default constructor and a FromCtp that takes
// the CTP type. A null ctp still gives a complete package that can be published, so the requester
// hears about an empty result. The caller publishes the package itself.
template <class P, class Rec, class Ctp>
void BuildRecordRsp(P& pkg, int32_t bid, const Ctp* ctp, const CThostFtdcRspInfoField* rspInfo, int nRequestID,
                    bool bIsLast)
{
    // Head and RspInfo come first because ApplyNoRecord below works on the RspInfo filled here. In
    // the reverse order its no-record answer would be overwritten by the copy of rspInfo.
    InitRsp(pkg, bid, nRequestID, bIsLast, rspInfo);
    // Placement new runs the record's constructor on the storage inside the package, so a field
    // that FromCtp does not set has its reset value, and a null ctp leaves a reset record. It has
    // to come before FromCtp, whose result it would otherwise wipe.
    new (&pkg.Record) Rec();  // the reset record
    // FromCtp is called only on a field that exists. Without one, the record keeps its reset state
    // and the RspInfo tells the receiver that there was nothing to report.
    if (ctp)
        pkg.Record.FromCtp(*ctp);
    else
        ApplyNoRecord(pkg.RspInfo);
}

// An error notice of a record built from the CTP field; without one the record stays reset and
// the no-record answer applies.
template <class P, class Rec, class Ctp>
void BuildRecordErrRtn(P& pkg, int32_t bid, const Ctp* ctp, const CThostFtdcRspInfoField* rspInfo)
{
    // Takes the place of InitRsp, since an error notice has neither a request number nor a last
    // flag. The size passed is that of the concrete package type P, so the head matches the bytes
    // that are published.
    InitBusinessHead(&pkg, bid, sizeof pkg);
    // RspInfo is copied before the null check for the same reason as in BuildRecordRsp:
    // ApplyNoRecord adjusts the copied info and must have the last word.
    CopyRspInfo(pkg.RspInfo, rspInfo);
    // The record is constructed anew before FromCtp, so the notice holds reset values wherever the
    // CTP field supplies nothing.
    new (&pkg.Record) Rec();
    if (ctp)
        pkg.Record.FromCtp(*ctp);
    else
        ApplyNoRecord(pkg.RspInfo);
}

// One log line for a quote request, used for both its answer and its error notice. It is built
// from the platform record and not from the CTP field, so the log shows what went into the
// package.
std::string InputForQuoteText(const PlatformStru_InputForQuote& r)
{
    char text[1024];
    // snprintf gets the buffer size, so a longer line is cut at 1023 characters and still
    // terminated. The %s fields have no length limit of their own, so the character arrays of the
    // record must be terminated.
    std::snprintf(text, sizeof text,
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ForQuoteRef=[%s],\t UserID=[%s],\t "
                  "ExchangeID=[%s],\t InvestUnitID=[%s],\t IPAddress=[%s],\t MacAddress=[%s]",
                  r.BrokerID, r.InvestorID, r.InstrumentID, r.ForQuoteRef, r.UserID, r.ExchangeID, r.InvestUnitID,
                  r.IPAddress, r.MacAddress);
    // Returning the local buffer is fine because the return type is std::string, which copies the
    // text before the buffer goes out of scope.
    return text;
}

// One log line for an exercise order, shared by OnRspExecOrderInsert and OnErrRtnExecOrderInsert.
// Flags such as OffsetFlag and HedgeFlag are printed with %d, so a flag of '1' reads as 49.
std::string InputExecOrderText(const PlatformStru_InputExecOrder& r)
{
    char text[1024];
    // 21 placeholders and 21 arguments in the same order. The compiler may not catch a swap of two
    // neighbours of one type, so edit the format and the list together.
    std::snprintf(text, sizeof text,
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ExecOrderRef=[%s],\t UserID=[%s],\t "
                  "Volume=[%d],\t RequestID=[%d],\t BusinessUnit=[%s],\t OffsetFlag=[%d],\t HedgeFlag=[%d],\t "
                  "ActionType=[%d],\t PosiDirection=[%d],\t ReservePositionFlag=[%d],\t CloseFlag=[%d],\t "
                  "ExchangeID=[%s],\t InvestUnitID=[%s],\t AccountID=[%s],\t CurrencyID=[%s],\t ClientID=[%s],\t "
                  "IPAddress=[%s],\t MacAddress=[%s]",
                  r.BrokerID, r.InvestorID, r.InstrumentID, r.ExecOrderRef, r.UserID, r.Volume, r.RequestID,
                  r.BusinessUnit, r.OffsetFlag, r.HedgeFlag, r.ActionType, r.PosiDirection, r.ReservePositionFlag,
                  r.CloseFlag, r.ExchangeID, r.InvestUnitID, r.AccountID, r.CurrencyID, r.ClientID, r.IPAddress,
                  r.MacAddress);
    return text;
}

// One log line for an action on an exercise order, used by OnRspExecOrderAction alone; the
// matching error notice carries another record type and formats itself with Format().
// ExecOrderActionRef is a number here while ExecOrderRef is text. SessionID is printed in decimal,
// whereas the order lines print it in hex, so convert it before searching the log for one session.
std::string InputExecOrderActionText(const PlatformStru_InputExecOrderAction& r)
{
    char text[1024];
    // 12 placeholders and 12 arguments in the same order. Output past 1023 characters is dropped.
    std::snprintf(text, sizeof text,
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ExecOrderActionRef=[%d],\t "
                  "ExecOrderRef=[%s],\t UserID=[%s],\t RequestID=[%d],\t FrontID=[%d],\t SessionID=[%d],\t "
                  "ExchangeID=[%s],\t ExecOrderSysID=[%s],\t ActionFlag=[%d]",
                  r.BrokerID, r.InvestorID, r.InstrumentID, r.ExecOrderActionRef, r.ExecOrderRef, r.UserID,
                  r.RequestID, r.FrontID, r.SessionID, r.ExchangeID, r.ExecOrderSysID, r.ActionFlag);
    return text;
}

// A knob value outside 0..max is stored as 0.
int32_t Knob(int32_t value, int32_t max) { return value >= 0 && value <= max ? value : 0; }

// Platform fields of an instrument from the knobs of its exchange.
void ApplyExchangeKnobs(PlatformStru_InstrumentInfo& r)
{
    // The zeros are the answer for an exchange id that matches none of the four below, for example
    // INE: its unwind priority and both instruction flags stay 0. An empty id, as in the record
    // built from a null instrument, ends the same way.
    int32_t discount = 0, unwind = 0, closeToday = 0, close = 0;
    const std::string ex = r.ExchangeID;
    // The comparison is exact and case-sensitive, so "czce" would count as an unknown exchange.
    if (ex == "CZCE") {
        discount = PlatformCfg::DiscountCZCE, unwind = PlatformCfg::UnwindPrioritiesCZCE;
        closeToday = PlatformCfg::CloseTodaySupport_CZCE, close = PlatformCfg::CloseSupport_CZCE;
    } else if (ex == "DCE") {
        discount = PlatformCfg::DiscountDCE, unwind = PlatformCfg::UnwindPrioritiesDCE;
        closeToday = PlatformCfg::CloseTodaySupport_DCE, close = PlatformCfg::CloseSupport_DCE;
    } else if (ex == "SHFE") {
        discount = PlatformCfg::DiscountSHFE, unwind = PlatformCfg::UnwindPrioritiesSHFE;
        closeToday = PlatformCfg::CloseTodaySupport_SHFE, close = PlatformCfg::CloseSupport_SHFE;
    } else if (ex == "CFFEX") {
        discount = PlatformCfg::DiscountCFFEX, unwind = PlatformCfg::UnwindPrioritiesCFFEX;
        closeToday = PlatformCfg::CloseTodaySupport_CFFEX, close = PlatformCfg::CloseSupport_CFFEX;
    }
    // '1' is the CTP code for using the algorithm that charges margin on the larger side. It is
    // the character '1', not the number 1.
    const bool maxSide = r.MaxMarginSideAlgorithm == '1';
    // Mode 4 is in range only together with the larger-side algorithm. For an instrument without
    // it, a knob of 3 is stored as 3 and a knob of 4 becomes 0.
    r.CombMarginDiscountMode = Knob(discount, maxSide ? 4 : 3);
    r.UnwindPriorities = Knob(unwind, 1);
    r.CloseTodayInstructionSupport = Knob(closeToday, 1);
    r.CloseInstructionSupport = Knob(close, 1);
    // The larger-side algorithm outranks the exchange knob. An instrument with '1' ends up with
    // mode 4 even if the knob says 2 or the exchange is unknown, so this line must stay after the
    // Knob call that writes the same field.
    if (maxSide) r.CombMarginDiscountMode = 4;
}

// Maps a CTP product class character to the platform's numbered switches and tells whether
// instruments of that class are passed on with their data. OnRspQryInstrument uses the result to
// decide whether the record is kept or blanked.
bool ProductClassSupported(char productClass)
{
    // Number 0 is a catch-all switch. With it on, classes '1' to '4' and '6' are supported
    // whatever their own switches say.
    const bool all = PlatformConfig::IsProductClassSupported(0);
    switch (productClass) {
    case '1': return all || PlatformConfig::IsProductClassSupported(1);
    // In CTP '2' is an option on futures and '6' an option on spot. Both share switch 2, so they
    // are turned on or off together.
    case '2':
    case '6': return all || PlatformConfig::IsProductClassSupported(2);
    case '3': return all || PlatformConfig::IsProductClassSupported(3);
    case '4': return all || PlatformConfig::IsProductClassSupported(4);
    // Class '5', exchange of futures for physicals in CTP, ignores the catch-all. With switch 0 on
    // and switch 5 off, the result for '5' is false while '1' to '4' and '6' give true.
    case '5': return PlatformConfig::IsProductClassSupported(5);
    // An unknown class counts as supported. This includes the zero character that
    // OnRspQryInstrument ends up with for a null instrument, so that record does not go through
    // the unsupported branch.
    default: return true;
    }
}

}  // namespace

// --- Orders and trades -----------------------------------------------------------------------

void CTraderSpi::OnRtnOrder(CThostFtdcOrderField* pOrder)
{
    if (!pOrder) {
        NullLine(__LINE__, "OnRtnOrder", kGlossRtnOrder, "pOrder");
        return;
    }
    Package_RtnOrder pkg;
    // The head is written by a function made for this package type, and the record is then
    // constructed and filled as in the templates above.
    InitRtnOrderPackage(pkg);
    new (&pkg.Record) PlatformStru_OrderInfo();
    pkg.Record.FromCtp(*pOrder);
    // -1 marks an offset that was not reported. Both values are handed to PublishPackage by
    // address and then logged, so a remaining -1 in the log means that the call left that offset
    // untouched.
    int32_t oriOff = -1, newOff = -1;
    // Publishing comes before logging, because the log line reports its outcome: the saved flag
    // and both offsets. PublishPackage is used here rather than Publish since the latter is called
    // with the package alone and gives no offsets back.
    const bool saved = PublishPackage(m_pPackageCache, &pkg, &oriOff, &newOff);
    const CThostFtdcOrderField& o = *pOrder;
    // The switch selects the amount of detail, not whether a line is written. When on, the input
    // part and the rest of the order are logged in full; when off, the shorter line below is used.
    if (PlatformCfg::Log::OnRtnOrder) {
        TSPI_LOG("[%s][%d]:OnRtnOrder(%s) : \n\t\t\t bSaveOK=%d OriSetOff=%d NewSetOff=%d SaveLen=%d\n\t\t\t "
                 QM_ORDER_INPUT_FMT QM_ORDER_REST_FMT,
                 kGlossRtnOrder, saved ? 1 : 0, oriOff, newOff, static_cast<int>(sizeof pkg), QM_ORDER_INPUT_ARGS(o),
                 QM_ORDER_REST_ARGS(o));
        return;
    }
    // The short form keeps what is needed to follow an order through its life: references, status,
    // times, front and session. The placeholders are written out here, so a change to
    // QM_ORDER_REST_FMT does not reach this line.
    TSPI_LOG("[%s][%d]:OnRtnOrder(%s) : \n\t\t\t bSaveOK=%d OriSetOff=%d NewSetOff=%d SaveLen=%d\n\t\t\t "
             "OrderRef=[%s],\n\t\t\t RequestID=[%d],\t OrderLocalID=[%s],\n\t\t\t OrderSubmitStatus=[%d],\t "
             "NotifySequence=[%d],\n\t\t\t TradingDay=[%s],\t SettlementID=[%d],\t OrderSysID=[%s],\t "
             "OrderSource=[%d],\t OrderStatus=[%d],\n\t\t\t InsertDate=[%s],\t InsertTime=[%s],\n\t\t\t "
             "ActiveTime=[%s],\t SuspendTime=[%s],\t UpdateTime=[%s],\t CancelTime=[%s],\t ActiveTraderID=[%s]\n\t\t\t "
             "ClearingPartID=[%s],\t SequenceNo=[%d],\t FrontID=[%d],\t SessionID=[%#x],\t UserProductInfo=[%s],"
             "\n\t\t\t StatusMsg=[%s],\t RelativeOrderSysID=[%s]",
             kGlossRtnOrder, saved ? 1 : 0, oriOff, newOff, static_cast<int>(sizeof pkg), o.OrderRef, o.RequestID,
             o.OrderLocalID, o.OrderSubmitStatus, o.NotifySequence, o.TradingDay, o.SettlementID, o.OrderSysID,
             o.OrderSource, o.OrderStatus, o.InsertDate, o.InsertTime, o.ActiveTime, o.SuspendTime, o.UpdateTime,
             o.CancelTime, o.ActiveTraderID, o.ClearingPartID, o.SequenceNo, o.FrontID,
             static_cast<unsigned>(o.SessionID), o.UserProductInfo, o.StatusMsg, o.RelativeOrderSysID);
}

// Works as OnRtnOrder does, for a trade: a null pointer is logged and dropped, otherwise the
// record is filled, published and logged with the result. Here too the log switch chooses between
// a long and a short line.
void CTraderSpi::OnRtnTrade(CThostFtdcTradeField* pTrade)
{
    if (!pTrade) {
        NullLine(__LINE__, "OnRtnTrade", kGlossRtnTrade, "pTrade");
        return;
    }
    Package_RtnTrade pkg;
    InitRtnTradePackage(pkg);
    new (&pkg.Record) PlatformStru_TradeInfo();
    pkg.Record.FromCtp(*pTrade);
    // The offsets start at -1, so the log can tell an offset that was not reported from a real
    // offset of 0.
    int32_t oriOff = -1, newOff = -1;
    const bool saved = PublishPackage(m_pPackageCache, &pkg, &oriOff, &newOff);
    const CThostFtdcTradeField& t = *pTrade;
    if (PlatformCfg::Log::OnRtnTrade) {
        TSPI_LOG("[%s][%d]:OnRtnTrade(%s) : \n\t\t\t bSaveOK=%d OriSetOff=%d NewSetOff=%d SaveLen=%d\n\t\t\t "
                 QM_TRADE_FMT,
                 kGlossRtnTrade, saved ? 1 : 0, oriOff, newOff, static_cast<int>(sizeof pkg), QM_TRADE_ARGS(t));
        return;
    }
    // The short form has no price or volume. It holds the references that link the trade to its
    // order, such as OrderRef, OrderSysID and OrderLocalID; turn the switch on when the figures
    // are needed in the log.
    TSPI_LOG("[%s][%d]:OnRtnTrade(%s) : \n\t\t\t bSaveOK=%d OriSetOff=%d NewSetOff=%d SaveLen=%d\n\t\t\t "
             "OrderRef=[%s],\n\t\t\t OrderSysID=[%s],\n\t\t\t OrderLocalID=[%s],\t ClearingPartID=[%s],\t "
             "BusinessUnit=[%s],\n\t\t\t SequenceNo=[%d],\t TradingDay=[%s],\t SettlementID=[%d],\t "
             "BrokerOrderSeq=[%d]",
             kGlossRtnTrade, saved ? 1 : 0, oriOff, newOff, static_cast<int>(sizeof pkg), t.OrderRef, t.OrderSysID,
             t.OrderLocalID, t.ClearingPartID, t.BusinessUnit, t.SequenceNo, t.TradingDay, t.SettlementID,
             t.BrokerOrderSeq);
}

// Answers an order query. CTP calls this once per order, with bIsLast set on the final call. A
// null pOrder, as for an account without orders, still publishes a package, which then carries the
// reset record and the no-record answer.
void CTraderSpi::OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                               bool bIsLast)
{
    // The query state is updated first, from bIsLast alone, so it does not depend on whether this
    // call brings a record.
    ClearInQry(bIsLast);
    Package_RspQryOrder pkg;
    BuildRecordRsp<Package_RspQryOrder, PlatformStru_OrderInfo>(pkg, BID_RspQryOrder, pOrder, pRspInfo, nRequestID,
                                                                bIsLast);
    Publish(&pkg);
    // The detailed line needs a real pOrder because its arguments dereference it. It does not ask
    // for ErrorID 0, unlike the trade query below, so an order that arrives together with an error
    // is logged as well.
    if (PlatformCfg::Log::OnRspQryOrder && pOrder)
        TSPI_LOG("[%s][%d]:OnRspQryOrder(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                 QM_ORDER_INPUT_FMT QM_ORDER_REST_FMT ",\n\t\t\t BranchID=[%s],\t InvestUnitID=[%s],\t AccountID=[%s],\t "
                 "CurrencyID=[%s],\t IPAddress=[%s],\t MacAddress=[%s]",
                 kGlossQryOrder, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 QM_ORDER_INPUT_ARGS(*pOrder), QM_ORDER_REST_ARGS(*pOrder), pOrder->BranchID, pOrder->InvestUnitID,
                 pOrder->AccountID, pOrder->CurrencyID, pOrder->IPAddress, pOrder->MacAddress);
    // Stands outside the switch, so the summary is requested for a null order too. It gets both
    // the original pRspInfo and the package's RspInfo, which may have been changed by
    // ApplyNoRecord.
    QuerySummaryLine(__LINE__, "OnRspQryOrder", kGlossQryOrder, "pOrder", pOrder, pRspInfo, pkg.RspInfo, nRequestID,
                     bIsLast);
}

// Answers a trade query along the same path as OnRspQryOrder, except that the summary line is
// written before the package is built.
void CTraderSpi::OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                               bool bIsLast)
{
    ClearInQry(bIsLast);
    // The package does not exist yet at this point, so the summary takes its error values from
    // OrEmpty(pRspInfo). For a null trade it therefore shows what CTP sent and not the no-record
    // answer that goes into the package afterwards.
    QuerySummaryLine(__LINE__, "OnRspQryTrade", kGlossQryTrade, "pTrade", pTrade, pRspInfo, OrEmpty(pRspInfo),
                     nRequestID, bIsLast);
    Package_RspQryTrade pkg;
    BuildRecordRsp<Package_RspQryTrade, PlatformStru_TradeInfo>(pkg, BID_RspQryTrade, pTrade, pRspInfo, nRequestID,
                                                                bIsLast);
    Publish(&pkg);
    // The ErrorID tested is the package's, so it reflects a change made by ApplyNoRecord. pTrade
    // is tested as well because QM_TRADE_ARGS dereferences it.
    if (PlatformCfg::Log::OnRspQryTrade && pTrade && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryTrade(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t "
                 QM_TRADE_FMT ",\t TradeSource=[%d]",
                 kGlossQryTrade, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 QM_TRADE_ARGS(*pTrade), pTrade->TradeSource);
}

// --- Funds, rates, positions -----------------------------------------------------------------

void CTraderSpi::OnRspQryTradingAccount(CThostFtdcTradingAccountField* pAccount, CThostFtdcRspInfoField* pRspInfo,
                                        int nRequestID, bool bIsLast)
{
    // Runs before the null check, so a query that comes back without an account still updates the
    // query state.
    ClearInQry(bIsLast);
    // Without an account nothing is published, so the only trace is the log line. The order and
    // position answers behave differently and publish a no-record package.
    if (!pAccount) {
        NullLine(__LINE__, "OnRspQryTradingAccount", kGlossQryTradingAccount, "pTradingAccount");
        return;
    }
    Package_RspQryTradingAccount pkg;
    InitRsp(pkg, BID_RspQryTradingAccount, nRequestID, bIsLast, pRspInfo);
    // Zero platform fields; the CTP part is copied to the same offsets.
    std::memset(static_cast<void*>(&pkg.Record), 0, sizeof pkg.Record);
    // Copies the 376 bytes fixed by the static_assert. The memset before it matters because the
    // platform record goes on past the CTP part, and those fields would otherwise hold whatever
    // was in memory. Swapping the two calls would erase the account.
    std::memcpy(static_cast<void*>(&pkg.Record), pAccount, sizeof *pAccount);
    // The block copy takes CurrencyID as it comes, without checking for a terminator. Writing 0
    // into the last element makes the published text end inside its array.
    pkg.Record.CurrencyID[sizeof pkg.Record.CurrencyID - 1] = 0;
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryTradingAccount", kGlossQryTradingAccount, "pTradingAccount", pAccount, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast);
    // pAccount is known to be non-null here, so only the switch and the error number are tested.
    // The values come from the CTP field itself, where CurrencyID has not been terminated by the
    // line above; that is why the format limits it with %.3s.
    if (PlatformCfg::Log::OnRspQryTradingAccount && pkg.RspInfo.ErrorID == 0) {
        const CThostFtdcTradingAccountField& r = *pAccount;
        TSPI_LOG("[%s][%d]:OnRspQryTradingAccount(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t BrokerID=[%s],AccountID=[%s],PreMortgage=[%g],PreCredit=[%g],PreDeposit=[%g],"
                 "PreBalance=[%g],PreMargin=[%g],InterestBase=[%g],Interest=[%g],"
                 "\n\t\t\t Deposit=[%g],Withdraw=[%g],FrozenMargin=[%g],FrozenCash=[%g],FrozenCommission=[%g],"
                 "CurrMargin=[%g],CashIn=[%g],Commission=[%g],"
                 "\n\t\t\t CloseProfit=[%g],PositionProfit=[%g],Balance=[%g],Available=[%g],WithdrawQuota=[%g],"
                 "Reserve=[%g],TradingDay=[%s],SettlementID=[%d],"
                 "\n\t\t\t Credit=[%g],Mortgage=[%g],ExchangeMargin=[%g],DeliveryMargin=[%g],"
                 "ExchangeDeliveryMargin=[%g],ReserveBalance=[%g],CurrencyID=[%.3s],"
                 "\n\t\t\t PreFundMortgageIn=[%g],PreFundMortgageOut=[%g],FundMortgageIn=[%g],FundMortgageOut=[%g],"
                 "FundMortgageAvailable=[%g],MortgageableFund=[%g],"
                 "\n\t\t\t SpecProductMargin=[%g],SpecProductFrozenMargin=[%g],SpecProductCommission=[%g],"
                 "SpecProductFrozenCommission=[%g],SpecProductPositionProfit=[%g],SpecProductCloseProfit=[%g],"
                 "SpecProductPositionProfitByAlg=[%g],SpecProductExchangeMargin=[%g]",
                 kGlossQryTradingAccount, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 r.BrokerID, r.AccountID, r.PreMortgage, r.PreCredit, r.PreDeposit, r.PreBalance, r.PreMargin,
                 r.InterestBase, r.Interest, r.Deposit, r.Withdraw, r.FrozenMargin, r.FrozenCash, r.FrozenCommission,
                 r.CurrMargin, r.CashIn, r.Commission, r.CloseProfit, r.PositionProfit, r.Balance, r.Available,
                 r.WithdrawQuota, r.Reserve, r.TradingDay, r.SettlementID, r.Credit, r.Mortgage, r.ExchangeMargin,
                 r.DeliveryMargin, r.ExchangeDeliveryMargin, r.ReserveBalance, r.CurrencyID, r.PreFundMortgageIn,
                 r.PreFundMortgageOut, r.FundMortgageIn, r.FundMortgageOut, r.FundMortgageAvailable,
                 r.MortgageableFund, r.SpecProductMargin, r.SpecProductFrozenMargin, r.SpecProductCommission,
                 r.SpecProductFrozenCommission, r.SpecProductPositionProfit, r.SpecProductCloseProfit,
                 r.SpecProductPositionProfitByAlg, r.SpecProductExchangeMargin);
    }
}

// Answers a margin rate query. Rate queries finish through EndRateAnswer instead of ClearInQry,
// which needs more than the last flag: whether a rate came, which kind of query it was and the
// instrument.
void CTraderSpi::OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* pRate,
                                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    Package_RspQryMarginRate pkg;
    BuildRecordRsp<Package_RspQryMarginRate, PlatformStru_InstrumentMarginRate>(
        pkg, BID_RspQryInstrumentMarginRate, pRate, pRspInfo, nRequestID, bIsLast);
    // Must follow the building of the package, because it is given InstrumentID from the finished
    // record. For a null rate that is the reset record's id, and the first argument tells the
    // callee that no rate was found.
    EndRateAnswer(pRate != nullptr, QryID_ReqQryInstrumentMarginRate, nRequestID, bIsLast, pkg.Record.InstrumentID);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryInstrumentMarginRate", kGlossQryMarginRate, "pInstrumentMarginRate", pRate,
                  pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    // Three conditions: the detail switch, a rate to dereference and no error in the package. The
    // head line above does not depend on them, so an empty or failed query still leaves a trace.
    if (PlatformCfg::Log::OnRspQryInstrumentMarginRate && pRate && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryInstrumentMarginRate(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],\n\t\t\t InstrumentID=[%s],InvestorRange=[%d],BrokerID=[%s],InvestorID=[%s],"
                 "HedgeFlag=[%d],\n\t\t\t LongMarginRatioByMoney=[%g],LongMarginRatioByVolume=[%g],"
                 "ShortMarginRatioByMoney=[%g],ShortMarginRatioByVolume=[%g],IsRelative=[%d]",
                 kGlossQryMarginRate, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pRate->InstrumentID, pRate->InvestorRange, pRate->BrokerID, pRate->InvestorID, pRate->HedgeFlag,
                 pRate->LongMarginRatioByMoney, pRate->LongMarginRatioByVolume, pRate->ShortMarginRatioByMoney,
                 pRate->ShortMarginRatioByVolume, pRate->IsRelative);
}

// Answers a commission rate query for non-option instruments, step by step like the margin rate
// answer but with its own query kind. OnRspQryOptionInstrCommRate produces the same package type
// from a different CTP field.
void CTraderSpi::OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* pRate,
                                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    Package_RspQryCommissionRate pkg;
    BuildRecordRsp<Package_RspQryCommissionRate, PlatformStru_InstrumentCommissionRate>(
        pkg, BID_RspQryInstrumentCommissionRate, pRate, pRspInfo, nRequestID, bIsLast);
    // The query kind passed here must match the request that was sent, since it is what separates
    // commission answers from margin answers in EndRateAnswer.
    EndRateAnswer(pRate != nullptr, QryID_ReqQryInstrumentCommissionRate, nRequestID, bIsLast, pkg.Record.InstrumentID);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryInstrumentCommissionRate", kGlossQryCommissionRate, "pInstrumentCommissionRate",
                  pRate, pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    if (PlatformCfg::Log::OnRspQryInstrumentCommissionRate && pRate && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryInstrumentCommissionRate(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],"
                 "\n\t\t\t InstrumentID=[%s],InvestorRange=[%d],BrokerID=[%s],InvestorID=[%s],"
                 "\n\t\t\t OpenRatioByMoney=[%g],OpenRatioByVolume=[%g],CloseRatioByMoney=[%g],"
                 "CloseRatioByVolume=[%g],CloseTodayRatioByMoney=[%g],CloseTodayRatioByVolume=[%g]",
                 kGlossQryCommissionRate, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pRate->InstrumentID, pRate->InvestorRange, pRate->BrokerID, pRate->InvestorID,
                 pRate->OpenRatioByMoney, pRate->OpenRatioByVolume, pRate->CloseRatioByMoney, pRate->CloseRatioByVolume,
                 pRate->CloseTodayRatioByMoney, pRate->CloseTodayRatioByVolume);
}

// Turns an option commission answer into the same package as the plain commission rate, with the
// same BID_RspQryInstrumentCommissionRate. A receiver thus handles one kind of commission record
// for futures and options alike.
void CTraderSpi::OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* pRate,
                                             CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    Package_RspQryCommissionRate pkg;
    // The steps of BuildRecordRsp are written out because the conversion is FromCtpOption, while
    // the template calls FromCtp. The order is the same: head and RspInfo, reset record, then
    // either the data or the no-record answer.
    InitRsp(pkg, BID_RspQryInstrumentCommissionRate, nRequestID, bIsLast, pRspInfo);
    new (&pkg.Record) PlatformStru_InstrumentCommissionRate();
    if (pRate)
        pkg.Record.FromCtpOption(*pRate);
    else
        ApplyNoRecord(pkg.RspInfo);
    // The query kind is that of the plain commission query, so an option answer closes the same
    // kind of pending query as OnRspQryInstrumentCommissionRate does.
    EndRateAnswer(pRate != nullptr, QryID_ReqQryInstrumentCommissionRate, nRequestID, bIsLast, pkg.Record.InstrumentID);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryOptionInstrCommRate", kGlossQryOptionCommRate, "pOptionInstrCommRate", pRate,
                  pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    // The ratios are logged with %.16g, against %g in the non-option line. %g keeps six
    // significant digits, so 0.000123456789 would read 0.000123457 there, while here the digits
    // are kept.
    if (PlatformCfg::Log::OnRspQryOptionInstrCommRate && pRate && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryOptionInstrCommRate(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],"
                 "\n\t\t\t InstrumentID=[%s],InvestorRange=[%d],BrokerID=[%s],InvestorID=[%s],"
                 "\n\t\t\t OpenRatioByMoney=[%.16g],OpenRatioByVolume=[%.16g],CloseRatioByMoney=[%.16g],"
                 "CloseRatioByVolume=[%.16g],CloseTodayRatioByMoney=[%.16g],CloseTodayRatioByVolume=[%.16g]"
                 ",StrikeRatioByMoney=[%.16g],StrikeRatioByVolume=[%.16g]",
                 kGlossQryOptionCommRate, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pRate->InstrumentID, pRate->InvestorRange, pRate->BrokerID, pRate->InvestorID,
                 pRate->OpenRatioByMoney, pRate->OpenRatioByVolume, pRate->CloseRatioByMoney, pRate->CloseRatioByVolume,
                 pRate->CloseTodayRatioByMoney, pRate->CloseTodayRatioByVolume,
                 pRate->StrikeRatioByMoney, pRate->StrikeRatioByVolume);
}

// Option trade cost takes the place of a margin rate for options: the amounts go into a
// PlatformStru_InstrumentMarginRate through FromCtpOption. Unlike option commission, the package
// keeps a BID of its own, so a receiver can tell these values from the rates of a futures answer.
void CTraderSpi::OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* pCost,
                                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    Package_RspQryMarginRate pkg;
    InitRsp(pkg, BID_RspQryOptionInstrTradeCost, nRequestID, bIsLast, pRspInfo);
    new (&pkg.Record) PlatformStru_InstrumentMarginRate();
    if (pCost)
        pkg.Record.FromCtpOption(*pCost);
    else
        ApplyNoRecord(pkg.RspInfo);
    // Although the BID differs, the query kind is the one for margin rates. Both kinds of answer
    // therefore end the same sort of pending rate query.
    EndRateAnswer(pCost != nullptr, QryID_ReqQryInstrumentMarginRate, nRequestID, bIsLast, pkg.Record.InstrumentID);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryOptionInstrTradeCost", kGlossQryOptionTradeCost, "pOptionInstrTradeCost", pCost,
                  pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    if (PlatformCfg::Log::OnRspQryOptionInstrTradeCost && pCost && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryOptionInstrTradeCost(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],\n\t\t\t BrokerID=[%s],InvestorID=[%s],InstrumentID=[%s],HedgeFlag=[%d],"
                 "\n\t\t\t FixedMargin=[%.16g],MiniMargin=[%.16g],Royalty=[%.16g],ExchFixedMargin=[%.16g],"
                 "ExchMiniMargin=[%.16g]",
                 kGlossQryOptionTradeCost, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pCost->BrokerID, pCost->InvestorID, pCost->InstrumentID, pCost->HedgeFlag, pCost->FixedMargin,
                 pCost->MiniMargin, pCost->Royalty, pCost->ExchFixedMargin, pCost->ExchMiniMargin);
}

// Answers a position query, one call per position record. The package type has a QryFilter area
// behind the usual parts, which this method does not set itself. A null position is published as a
// no-record answer, which lets the receiver see that the query is over.
void CTraderSpi::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pPosition,
                                          CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryPosition pkg;
    BuildRecordRsp<Package_RspQryPosition, PlatformStru_Position>(pkg, BID_RspQryInvestorPosition, pPosition,
                                                                  pRspInfo, nRequestID, bIsLast);
    // Published before the log lines, which read pkg.RspInfo afterwards. The package is a local
    // variable and remains usable until the method returns.
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryInvestorPosition", kGlossQryPosition, "pInvestorPosition", pPosition, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast);
    if (PlatformCfg::Log::OnRspQryInvestorPosition && pPosition && pkg.RspInfo.ErrorID == 0) {
        // The logged values are taken from the CTP field and not from the platform record, so the
        // line shows the input of FromCtp. PosiDirection, HedgeFlag and PositionDate are
        // characters printed as codes, for example '2' as 50.
        const CThostFtdcInvestorPositionField& r = *pPosition;
        TSPI_LOG("[%s][%d]:OnRspQryInvestorPosition(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t InstrumentID=[%s],BrokerID=[%s],InvestorID=[%s],PosiDirection=[%d],HedgeFlag=[%d],"
                 "PositionDate=[%d],YdPosition=[%d],Position=[%d],"
                 "\n\t\t\t LongFrozen=[%d],ShortFrozen=[%d],LongFrozenAmount=[%g],ShortFrozenAmount=[%g],"
                 "OpenVolume=[%d],CloseVolume=[%d],OpenAmount=[%g],CloseAmount=[%g],"
                 "\n\t\t\t PositionCost=[%g],PreMargin=[%g],UseMargin=[%g],FrozenMargin=[%g],FrozenCash=[%g],"
                 "FrozenCommission=[%g],CashIn=[%g],Commission=[%g],"
                 "\n\t\t\t CloseProfit=[%g],PositionProfit=[%g],PreSettlementPrice=[%g],SettlementPrice=[%g],"
                 "TradingDay=[%s],SettlementID=[%d],OpenCost=[%g],ExchangeMargin=[%g],"
                 "\n\t\t\t CombPosition=[%d],CombLongFrozen=[%d],CombShortFrozen=[%d],CloseProfitByDate=[%g],"
                 "CloseProfitByTrade=[%g],TodayPosition=[%d],"
                 "\n\t\t\t MarginRateByMoney=[%g],MarginRateByVolume=[%g],StrikeFrozen=[%d],"
                 "StrikeFrozenAmount=[%g],AbandonFrozen=[%d]",
                 kGlossQryPosition, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 r.InstrumentID, r.BrokerID, r.InvestorID, r.PosiDirection, r.HedgeFlag, r.PositionDate, r.YdPosition,
                 r.Position, r.LongFrozen, r.ShortFrozen, r.LongFrozenAmount, r.ShortFrozenAmount, r.OpenVolume,
                 r.CloseVolume, r.OpenAmount, r.CloseAmount, r.PositionCost, r.PreMargin, r.UseMargin,
                 r.FrozenMargin, r.FrozenCash, r.FrozenCommission, r.CashIn, r.Commission, r.CloseProfit,
                 r.PositionProfit, r.PreSettlementPrice, r.SettlementPrice, r.TradingDay, r.SettlementID, r.OpenCost,
                 r.ExchangeMargin, r.CombPosition, r.CombLongFrozen, r.CombShortFrozen, r.CloseProfitByDate,
                 r.CloseProfitByTrade, r.TodayPosition, r.MarginRateByMoney, r.MarginRateByVolume, r.StrikeFrozen,
                 r.StrikeFrozenAmount, r.AbandonFrozen);
    }
}

// Answers a query for single position lots, along the same path as OnRspQryInvestorPosition but
// with the detail record. A null detail also publishes a no-record package.
void CTraderSpi::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* pDetail,
                                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryPositionDetail pkg;
    BuildRecordRsp<Package_RspQryPositionDetail, PlatformStru_PositionDetail>(
        pkg, BID_RspQryInvestorPositionDetail, pDetail, pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryInvestorPositionDetail", kGlossQryPositionDetail, "pInvestorPositionDetail",
                  pDetail, pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    // TradeID and OpenDate in this line identify the lot, which the summed position line cannot
    // do. As elsewhere, the block needs the switch, a record and ErrorID 0.
    if (PlatformCfg::Log::OnRspQryInvestorPositionDetail && pDetail && pkg.RspInfo.ErrorID == 0) {
        const CThostFtdcInvestorPositionDetailField& r = *pDetail;
        TSPI_LOG("[%s][%d]:OnRspQryInvestorPositionDetail(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],\n\t\t\t InstrumentID=[%s],BrokerID=[%s],InvestorID=[%s],HedgeFlag=[%d],"
                 "Direction=[%d],OpenDate=[%s],TradeID=[%s],Volume=[%d],"
                 "\n\t\t\t OpenPrice=[%g],TradingDay=[%s],SettlementID=[%d],TradeType=[%d],CombInstrumentID=[%s],"
                 "ExchangeID=[%s],"
                 "\n\t\t\t CloseProfitByDate=[%g],CloseProfitByTrade=[%g],PositionProfitByDate=[%g],"
                 "PositionProfitByTrade=[%g],Margin=[%g],ExchMargin=[%g],"
                 "\n\t\t\t MarginRateByMoney=[%g],MarginRateByVolume=[%g],LastSettlementPrice=[%g],"
                 "SettlementPrice=[%g],CloseVolume=[%d],CloseAmount=[%g]",
                 kGlossQryPositionDetail, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 r.InstrumentID, r.BrokerID, r.InvestorID, r.HedgeFlag, r.Direction, r.OpenDate, r.TradeID, r.Volume,
                 r.OpenPrice, r.TradingDay, r.SettlementID, r.TradeType, r.CombInstrumentID, r.ExchangeID,
                 r.CloseProfitByDate, r.CloseProfitByTrade, r.PositionProfitByDate, r.PositionProfitByTrade, r.Margin,
                 r.ExchMargin, r.MarginRateByMoney, r.MarginRateByVolume, r.LastSettlementPrice, r.SettlementPrice,
                 r.CloseVolume, r.CloseAmount);
    }
}

// Answers a query for the legs of combined positions. This is the one answer here that a platform
// setting can suppress altogether.
void CTraderSpi::OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* pDetail,
                                                       CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                                       bool bIsLast)
{
    ClearInQry(bIsLast);
    // With UseComb off, nothing is published or logged. The return stands after ClearInQry, so the
    // query state is updated in this case too; moving it above that call would leave the finished
    // query marked as running.
    if (!PlatformCfg::UseComb) return;
    Package_RspQryPositionCombDetail pkg;
    BuildRecordRsp<Package_RspQryPositionCombDetail, PlatformStru_PositionDetailComb>(
        pkg, BID_RspQryInvestorPositionCombDetail, pDetail, pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryInvestorPositionCombineDetail", kGlossQryPositionCombDetail,
                  "pInvestorPositionCombineDetail", pDetail, pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    if (PlatformCfg::Log::OnRspQryInvestorPositionCombineDetail && pDetail && pkg.RspInfo.ErrorID == 0) {
        const CThostFtdcInvestorPositionCombineDetailField& r = *pDetail;
        // LegID and LegMultiple tell the legs of one combination apart, and ComTradeID is logged
        // next to the TradeID of the single leg.
        TSPI_LOG("[%s][%d]:OnRspQryInvestorPositionCombineDetail(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],"
                 "bIsLast=[%d],\n\t\t\t TradingDay=[%s],OpenDate=[%s],ExchangeID=[%s],SettlementID=[%d],"
                 "BrokerID=[%s],InvestorID=[%s],ComTradeID=[%s],TradeID=[%s],"
                 "\n\t\t\t InstrumentID=[%s],HedgeFlag=[%d],Direction=[%d],TotalAmt=[%d],Margin=[%g],"
                 "ExchMargin=[%g],MarginRateByMoney=[%g],MarginRateByVolume=[%g],"
                 "\n\t\t\t LegID=[%d],LegMultiple=[%d],CombInstrumentID=[%s]",
                 kGlossQryPositionCombDetail, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 r.TradingDay, r.OpenDate, r.ExchangeID, r.SettlementID, r.BrokerID, r.InvestorID, r.ComTradeID,
                 r.TradeID, r.InstrumentID, r.HedgeFlag, r.Direction, r.TotalAmt, r.Margin, r.ExchMargin,
                 r.MarginRateByMoney, r.MarginRateByVolume, r.LegID, r.LegMultiple, r.CombInstrumentID);
    }
}

// Answers a query for the broker's trading parameters. A null answer is logged and dropped, so the
// no-record branch of BuildRecordRsp is not reached from here.
void CTraderSpi::OnRspQryBrokerTradingParams(CThostFtdcBrokerTradingParamsField* pParams,
                                             CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    // Placed before the null check so that an empty answer updates the query state as well.
    ClearInQry(bIsLast);
    if (!pParams) {
        NullLine(__LINE__, "OnRspQryBrokerTradingParams", kGlossQryBrokerTradingParams, "pBrokerTradingParams");
        return;
    }
    Package_RspQryBrokerTradingParams pkg;
    BuildRecordRsp<Package_RspQryBrokerTradingParams, PlatformStru_BrokerTradingParams>(
        pkg, BID_RspQryBrokerTradingParams, pParams, pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryBrokerTradingParams", kGlossQryBrokerTradingParams, "pBrokerTradingParams",
                  pParams, pRspInfo, pkg.RspInfo, nRequestID, bIsLast);
    // Written without a log switch and also when ErrorID is not 0, unlike the detail lines of the
    // other query answers. The price type and algorithm fields are characters shown as codes.
    TSPI_LOG("[%s][%d]:OnRspQryBrokerTradingParams(%s):  bIsLast=%d\n\t\t\t BrokerID=[%s],InvestorID=[%s],"
             "MarginPriceType=[%d],Algorithm=[%d],AvailIncludeCloseProfit=[%d],CurrencyID=[%s],"
             "OptionRoyaltyPriceType=[%d]",
             kGlossQryBrokerTradingParams, bIsLast ? 1 : 0, pParams->BrokerID, pParams->InvestorID,
             pParams->MarginPriceType, pParams->Algorithm, pParams->AvailIncludeCloseProfit, pParams->CurrencyID,
             pParams->OptionRoyaltyPriceType);
}

// --- Reference data and quotes ---------------------------------------------------------------

void CTraderSpi::OnRspQryProduct(CThostFtdcProductField* pProduct, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                 bool bIsLast)
{
    ClearInQry(bIsLast);
    if (!pProduct) {
        NullLine(__LINE__, "OnRspQryProduct", kGlossQryProduct, "pProduct");
        return;
    }
    // The record goes into an XML cache file: no control, quote or angle characters.
    CThostFtdcProductField ctp = *pProduct;
    // The loop below stops at a zero byte, so the last element is set to 0 first. Otherwise an
    // array filled to its end would send the loop past it.
    ctp.ExchangeProductID[sizeof ctp.ExchangeProductID - 1] = 0;
    for (char* c = ctp.ExchangeProductID; *c; ++c) {
        // On platforms where char is signed, a byte such as 0xB0 would be negative. As unsigned it
        // is 176 and is caught by the >= 0x80 test.
        const unsigned char u = static_cast<unsigned char>(*c);
        // Each unwanted byte is replaced by one space, so the length stays the same: "A<B" becomes
        // "A B", and a two-byte Chinese character becomes two spaces.
        if (u < 0x20 || u >= 0x80 || *c == '\'' || *c == '"' || *c == '<' || *c == '>') *c = ' ';
    }
    Package_RspQryProduct pkg;
    // The cleaned copy is passed and not pProduct, so the record holds the cleaned
    // ExchangeProductID. Its address is never null, so the template takes the FromCtp branch.
    BuildRecordRsp<Package_RspQryProduct, PlatformStru_ProductInfo>(pkg, BID_RspQryProduct, &ctp, pRspInfo,
                                                                    nRequestID, bIsLast);
    // The lookup uses ProductID from the finished record, so it has to come after BuildRecordRsp.
    // A product that is not in the map keeps the short name that the conversion gave it.
    auto it = m_mapProductShortName.find(pkg.Record.ProductID);
    if (it != m_mapProductShortName.end()) {
        // Clearing the field first removes the previous short name; without it a shorter
        // replacement would leave the tail of the old text behind.
        std::memset(pkg.Record.ProductShortName, 0, sizeof pkg.Record.ProductShortName);
        // At most 20 bytes are taken: a name of 8 bytes is copied whole, one of 25 bytes loses its
        // last 5. The limit is in bytes, not characters. It is a literal, so it must be checked if
        // the size of ProductShortName changes.
        std::memcpy(pkg.Record.ProductShortName, it->second.data(),
                    it->second.size() < 20 ? it->second.size() : 20);
    }
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryProduct", kGlossQryProduct, "pProduct", pProduct, pRspInfo, pkg.RspInfo,
                  nRequestID, bIsLast, "RequestID");
    // pProduct was checked at the top, so it is not tested again. The values come from the cleaned
    // copy, so ExchangeProductID appears as it was published, while the replaced short name is not
    // part of this line.
    if (PlatformCfg::Log::OnRspQryProduct && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryProduct(%s) : ErrorID=[%d],ErrorMsg=[%s],RequestID=[%d],bIsLast=[%d],"
                 "\n\t\t\t ProductID=[%s],ProductName=[%s],ExchangeID=[%s],ProductClass=[%d],VolumeMultiple=[%d],"
                 "PriceTick=[%g],"
                 "\n\t\t\t MaxMarketOrderVolume=[%d],MinMarketOrderVolume=[%d],MaxLimitOrderVolume=[%d],"
                 "MinLimitOrderVolume=[%d],PositionType=[%d],PositionDateType=[%d],"
                 "\n\t\t\t CloseDealType=[%d],TradeCurrencyID=[%s],MortgageFundUseRange=[%d],"
                 "ExchangeProductID=[%s],UnderlyingMultiple=[%g]",
                 kGlossQryProduct, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 ctp.ProductID, ctp.ProductName, ctp.ExchangeID, ctp.ProductClass, ctp.VolumeMultiple, ctp.PriceTick,
                 ctp.MaxMarketOrderVolume, ctp.MinMarketOrderVolume, ctp.MaxLimitOrderVolume,
                 ctp.MinLimitOrderVolume, ctp.PositionType, ctp.PositionDateType, ctp.CloseDealType,
                 ctp.TradeCurrencyID, ctp.MortgageFundUseRange, ctp.ExchangeProductID, ctp.UnderlyingMultiple);
}

// Answers an instrument query. A package is published for each call, even for a null instrument or
// an unsupported class; in those cases its record is built from zeros or blanked. This keeps the
// receiver's count and the last flag intact.
void CTraderSpi::OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo,
                                    int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    CThostFtdcInstrumentField ctp;
    // The zeros stand in when pInstrument is null, so the steps below can work on ctp without
    // further checks. ApplyNoRecord is not called in this method, so RspInfo stays as InitRsp
    // filled it.
    std::memset(&ctp, 0, sizeof ctp);
    if (pInstrument)
        ctp = *pInstrument;
    else
        NullLine(__LINE__, "OnRspQryInstrument", kGlossQryInstrument, "pInstrument");
    // Class '3' is a combination in CTP. A DCE combination that arrives with a volume multiple of
    // 0 gets 1, since with 0 each amount computed as price times volume times multiple would
    // vanish. Other multiples and other exchanges are left alone.
    if (qm::SlotString(ctp.ExchangeID) == "DCE" && ctp.ProductClass == '3' && ctp.VolumeMultiple == 0)
        ctp.VolumeMultiple = 1;

    Package_RspQryInstrument pkg;
    InitRsp(pkg, BID_RspQryInstrument, nRequestID, bIsLast, pRspInfo);
    new (&pkg.Record) PlatformStru_InstrumentInfo();
    // Works on the corrected copy, so the multiple set above reaches the record. It has to precede
    // ApplyExchangeKnobs, which reads the exchange and the margin algorithm from the record.
    pkg.Record.FromCtp(ctp);
    ApplyExchangeKnobs(pkg.Record);
    // Evaluated before the memset below, which would erase the ProductClass it depends on. The
    // result is kept because the log line reports it as bSupported.
    const bool supported = ProductClassSupported(pkg.Record.ProductClass);
    // An unsupported instrument is blanked, not skipped. The receiver still gets the head with the
    // request number and last flag; if the package were dropped and it was the final one, the
    // receiver would not learn that the query had ended.
    if (!supported) std::memset(static_cast<void*>(&pkg.Record), 0, sizeof pkg.Record);
    Publish(&pkg);
    QueryHeadLine(__LINE__, "OnRspQryInstrument", kGlossQryInstrument, "pInstrument", pInstrument, pRspInfo,
                  pkg.RspInfo, nRequestID, bIsLast, "RequestID");
    // Logs the CTP values and not the record, so an unsupported instrument is still shown with its
    // id and class, next to bSupported=[0].
    if (PlatformCfg::Log::OnRspQryInstrument && pInstrument && pkg.RspInfo.ErrorID == 0)
        TSPI_LOG("[%s][%d]:OnRspQryInstrument(%s) : ErrorID=[%d],ErrorMsg=[%s],RequestID=[%d],bIsLast=[%d],"
                 "bSupported=[%d]\n\t\t\t InstrumentID=[%s],ExchangeID=[%s],InstrumentName=[%s],ExchangeInstID=[%s],"
                 "ProductID=[%s],ProductClass=[%d],DeliveryYear=[%d],DeliveryMonth=[%d],"
                 "\n\t\t\t MaxMarketOrderVolume=[%d],MinMarketOrderVolume=[%d],MaxLimitOrderVolume=[%d],"
                 "MinLimitOrderVolume=[%d],VolumeMultiple=[%d],PriceTick=[%g],"
                 "\n\t\t\t CreateDate=[%s],OpenDate=[%s],ExpireDate=[%s],StartDelivDate=[%s],EndDelivDate=[%s],"
                 "InstLifePhase=[%d],IsTrading=[%d],PositionType=[%d],PositionDateType=[%d],"
                 "\n\t\t\t LongMarginRatio=[%g],ShortMarginRatio=[%g],MaxMarginSideAlgorithm=[%d],"
                 "UnderlyingInstrID=[%s],StrikePrice=[%g],OptionsType=[%d],UnderlyingMultiple=[%g],"
                 "CombinationType=[%d]",
                 kGlossQryInstrument, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 supported ? 1 : 0, ctp.InstrumentID, ctp.ExchangeID, ctp.InstrumentName, ctp.ExchangeInstID,
                 ctp.ProductID, ctp.ProductClass, ctp.DeliveryYear, ctp.DeliveryMonth, ctp.MaxMarketOrderVolume,
                 ctp.MinMarketOrderVolume, ctp.MaxLimitOrderVolume, ctp.MinLimitOrderVolume, ctp.VolumeMultiple,
                 ctp.PriceTick, ctp.CreateDate, ctp.OpenDate, ctp.ExpireDate, ctp.StartDelivDate, ctp.EndDelivDate,
                 ctp.InstLifePhase, ctp.IsTrading, ctp.PositionType, ctp.PositionDateType, ctp.LongMarginRatio,
                 ctp.ShortMarginRatio, ctp.MaxMarginSideAlgorithm, ctp.UnderlyingInstrID, ctp.StrikePrice,
                 ctp.OptionsType, ctp.UnderlyingMultiple, ctp.CombinationType);
}

// Answers a query for a market snapshot. A quote goes two ways: to the quote callback object, as
// if it had been pushed, and as a package to the platform.
void CTraderSpi::OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* pQuote, CThostFtdcRspInfoField* pRspInfo,
                                         int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryDepthMarketData pkg;
    if (pQuote) {
        // The trade side may run without the service, and the service may have no quote object.
        // Both are tested, and in either case the package is still published.
        CThostFtdcMdSpi* quotSpi = m_pPlatFormService ? m_pPlatFormService->GetQuotSpi() : nullptr;
        // The snapshot is delivered through the callback CTP uses for live ticks, so the quote
        // side handles it with its normal code. The call is made on the current thread and before
        // the package is published.
        if (quotSpi) quotSpi->OnRtnDepthMarketData(pQuote);
        InitRsp(pkg, BID_RspQryDepthMarketData, nRequestID, bIsLast, pRspInfo);
        new (&pkg.Record) PlatformStru_DepthMarketData();
        pkg.Record.FromCtp(*pQuote);
    } else {
        // Without a quote the package is a plain end marker: request number 0, last flag true and
        // no error info, whatever nRequestID, bIsLast and pRspInfo were. A receiver cannot match
        // it to its request by number.
        InitRsp(pkg, BID_RspQryDepthMarketData, 0, true, nullptr);
        // Unlike the null case of BuildRecordRsp, the record is set to zero bytes without running
        // its constructor, and ApplyNoRecord is not called.
        std::memset(static_cast<void*>(&pkg.Record), 0, sizeof pkg.Record);
    }
    Publish(&pkg);
    TSPI_LOG("[%s][%d]:OnRspQryDepthMarketData,Unimplemented");
}

// --- Exercise orders and quote requests -------------------------------------------------------

void CTraderSpi::OnRspForQuoteInsert(CThostFtdcInputForQuoteField* pInput, CThostFtdcRspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast)
{
    Package_RspForQuoteInsert pkg;
    BuildRecordRsp<Package_RspForQuoteInsert, PlatformStru_InputForQuote>(pkg, BID_RspForQuoteInsert, pInput,
                                                                          pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    // The line reads ErrorID and ErrorMsg straight from pRspInfo, so that pointer has to be tested
    // as well as pInput. No log switch applies.
    if (pInput && pRspInfo)
        TSPI_LOG("[%s][%d]:OnRspForQuoteInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n%s",
                 kGlossRspForQuoteInsert, pRspInfo->ErrorID, pRspInfo->ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 InputForQuoteText(pkg.Record).c_str());
}

// Answers the entry of an exercise order in the same way as OnRspForQuoteInsert: build, publish,
// then log if both pointers are present.
void CTraderSpi::OnRspExecOrderInsert(CThostFtdcInputExecOrderField* pInput, CThostFtdcRspInfoField* pRspInfo,
                                      int nRequestID, bool bIsLast)
{
    Package_RspExecOrderInsert pkg;
    BuildRecordRsp<Package_RspExecOrderInsert, PlatformStru_InputExecOrder>(pkg, BID_RspExecOrderInsert, pInput,
                                                                            pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    // The text is made from the published record, while the error values come from pRspInfo and so
    // show CTP's own answer.
    if (pInput && pRspInfo)
        TSPI_LOG("[%s][%d]:OnRspExecOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n%s",
                 kGlossRspExecOrderInsert, pRspInfo->ErrorID, pRspInfo->ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 InputExecOrderText(pkg.Record).c_str());
}

// Answers an action, such as a cancel, on an exercise order. The record is the input form of the
// action, which is smaller than the one in OnErrRtnExecOrderAction: the packages have 244 and 432
// bytes.
void CTraderSpi::OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* pInput, CThostFtdcRspInfoField* pRspInfo,
                                      int nRequestID, bool bIsLast)
{
    Package_RspExecOrderAction pkg;
    BuildRecordRsp<Package_RspExecOrderAction, PlatformStru_InputExecOrderAction>(
        pkg, BID_RspExecOrderAction, pInput, pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    // The temporary string from InputExecOrderActionText lives until the end of the full
    // expression, so its c_str() is valid during the log call.
    if (pInput && pRspInfo)
        TSPI_LOG("[%s][%d]:OnRspExecOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n%s",
                 kGlossRspExecOrderAction, pRspInfo->ErrorID, pRspInfo->ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 InputExecOrderActionText(pkg.Record).c_str());
}

// Error notice for a quote request. It uses the same record type as the answer but arrives without
// a request number, so a receiver has to match it by fields such as ForQuoteRef.
void CTraderSpi::OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* pInput, CThostFtdcRspInfoField* pRspInfo)
{
    Package_ErrRtnForQuoteInsert pkg;
    BuildRecordErrRtn<Package_ErrRtnForQuoteInsert, PlatformStru_InputForQuote>(pkg, BID_ErrRtnForQuoteInsert, pInput,
                                                                             pRspInfo);
    Publish(&pkg);
    if (pInput && pRspInfo)
        TSPI_LOG("[%s][%d]:OnErrRtnForQuoteInsert(%s) : ErrorID=[%d],ErrorMsg=[%s]\n%s", kGlossErrRtnForQuoteInsert,
                 pRspInfo->ErrorID, pRspInfo->ErrorMsg, InputForQuoteText(pkg.Record).c_str());
}

// Error notice for an exercise order entry. It shares the record and the log text with
// OnRspExecOrderInsert and differs in BID and in the head, which holds no request number.
void CTraderSpi::OnErrRtnExecOrderInsert(CThostFtdcInputExecOrderField* pInput, CThostFtdcRspInfoField* pRspInfo)
{
    Package_ErrRtnExecOrderInsert pkg;
    BuildRecordErrRtn<Package_ErrRtnExecOrderInsert, PlatformStru_InputExecOrder>(pkg, BID_ErrRtnExecOrderInsert,
                                                                               pInput, pRspInfo);
    Publish(&pkg);
    if (pInput && pRspInfo)
        TSPI_LOG("[%s][%d]:OnErrRtnExecOrderInsert(%s) : ErrorID=[%d],ErrorMsg=[%s]\n%s",
                 kGlossErrRtnExecOrderInsert, pRspInfo->ErrorID, pRspInfo->ErrorMsg,
                 InputExecOrderText(pkg.Record).c_str());
}

// Error notice for an action on an exercise order. CTP passes the full action field here and not
// the input field of the answer, hence the separate record type with its own Format().
void CTraderSpi::OnErrRtnExecOrderAction(CThostFtdcExecOrderActionField* pAction, CThostFtdcRspInfoField* pRspInfo)
{
    Package_ErrRtnExecOrderAction pkg;
    BuildRecordErrRtn<Package_ErrRtnExecOrderAction, PlatformStru_ExecOrderAction>(pkg, BID_ErrRtnExecOrderAction,
                                                                                pAction, pRspInfo);
    Publish(&pkg);
    // Without pRspInfo there is no error text to print, so the line is skipped; the package has
    // already been published at this point.
    if (pAction && pRspInfo)
        TSPI_LOG("[%s][%d]:OnErrRtnExecOrderAction(%s) : ErrorID=[%d],ErrorMsg=[%s]\n%s",
                 kGlossErrRtnExecOrderAction, pRspInfo->ErrorID, pRspInfo->ErrorMsg,
                 pkg.Record.Format().c_str());
}

// Answers a query for exercise orders. As a query answer it updates the query state first, and a
// null record is published as a no-record answer.
void CTraderSpi::OnRspQryExecOrder(CThostFtdcExecOrderField* pExecOrder, CThostFtdcRspInfoField* pRspInfo,
                                   int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    Package_RspQryExecOrder pkg;
    BuildRecordRsp<Package_RspQryExecOrder, PlatformStru_ExecOrderField>(pkg, BID_RspQryExecOrder, pExecOrder,
                                                                         pRspInfo, nRequestID, bIsLast);
    Publish(&pkg);
    // Stricter than the other detail lines: pRspInfo must be present too. If CTP sends a record
    // without answer info, the detail is left out and just the summary below is requested.
    if (pExecOrder && pRspInfo && pkg.RspInfo.ErrorID == 0 && PlatformCfg::Log::OnRspQryExecOrder)
        TSPI_LOG("[%s][%d]:OnRspQryExecOrder(%s) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n%s",
                 kGlossQryExecOrder, pkg.RspInfo.ErrorID, pkg.RspInfo.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
                 pkg.Record.Format().c_str());
    QuerySummaryLine(__LINE__, "OnRspQryExecOrder", kGlossQryExecOrder, "pExecOrder", pExecOrder, pRspInfo, pkg.RspInfo,
                     nRequestID, bIsLast);
}

// Handles an exercise order notice pushed by CTP. The record type is the same as in
// OnRspQryExecOrder, so a receiver reads a pushed and a queried exercise order alike.
void CTraderSpi::OnRtnExecOrder(CThostFtdcExecOrderField* pExecOrder)
{
    if (!pExecOrder) {
        TSPI_LOG("[%s][%d]:OnRtnExecOrder(%s),pExecOrder is NULL", kGlossRtnExecOrder);
        return;
    }
    Package_RtnExecOrder pkg;
    // The head is filled with this package's BID and full size, in place of the helpers that
    // OnRtnOrder and OnRtnTrade use for theirs.
    InitBusinessHead(&pkg, BID_RtnExecOrder, sizeof pkg);
    new (&pkg.Record) PlatformStru_ExecOrderField();
    pkg.Record.FromCtp(*pExecOrder);
    const bool saved = Publish(&pkg);
    // Publish returns just the saved flag, so both offsets are logged as a fixed -1. The line
    // keeps the layout of the order and trade notices, but its offsets carry no information.
    TSPI_LOG("[%s][%d]:OnRtnExecOrder(%s) : \n\t\t\t bSaveOK=%d OriSetOff=%d NewSetOff=%d SaveLen=%d\n\t\t\t%s",
             kGlossRtnExecOrder, saved ? 1 : 0, -1, -1, static_cast<int>(sizeof pkg), pkg.Record.Format().c_str());
}

// Handles a response to a quote request pushed by CTP: the record is built, published and logged
// in one pass.
void CTraderSpi::OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp)
{
    // A null notice is dropped without a log line, unlike in the other pushed notices here. There
    // is no request waiting for it, so no empty package is sent.
    if (!pForQuoteRsp) return;
    Package_RtnForQuoteRsp pkg;
    InitBusinessHead(&pkg, BID_RtnForQuoteRsp, sizeof pkg);
    new (&pkg.Record) PlatformStru_ForQuoteRsp();
    pkg.Record.FromCtp(*pForQuoteRsp);
    Publish(&pkg);
    TSPI_LOG("[%s][%d]:CTraderSpi::OnRtnForQuoteRsp(%s) : ForQuoteRsp=[%s]", kGlossRtnForQuoteRsp,
             pkg.Record.Format().c_str());
}
