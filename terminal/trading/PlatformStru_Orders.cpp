/*
 * Turns CTP order, trade, exercise and quote-request structures into the platform's records,
 * prints some of them as text, and builds the ordered keys under which records can be stored. Each
 * builder resets its record before copying and returns the record itself, so the call can be used
 * inside an expression. Keys are built from finished records, not from CTP structures, and they
 * start with the Account field, which the order, trade and exercise-order builders fill from
 * InvestorID. The comparisons walk the key fields in a fixed order and stop at the first
 * difference.
 */
#include "terminal/trading/PlatformStru_Orders.h"

#include <cstring>
#include <string>

#include "shared/RecordText.h"
#include "terminal/trading/PlatformStruBuild.h"
#include "terminal/util/Tools.h"

using qm::CopyText;
using qm::CopyTextFrom;
using qm::CopyTextTrimmed;
using qm::CopyTextTrimmedFrom;
using namespace qm::stru;

// OrderKey later reads Account, InstrumentID, FrontID, SessionID and OrderRef from the result, so
// a key must be built after this call, not before it.
PlatformStru_OrderInfo& PlatformStru_OrderInfo::FromCtp(const CThostFtdcOrderField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(OrderRef, src.OrderRef);
    CopyText(UserID, src.UserID);
    OrderPriceType = src.OrderPriceType;
    Direction = src.Direction;
    // CTP keeps one flag per leg in these two texts. The limits passed differ, 1 for the offset
    // text and 4 for the hedge text, so only the first offset flag can be relied on in the record.
    CopyText(CombOffsetFlag, src.CombOffsetFlag, 1);
    CopyText(CombHedgeFlag, src.CombHedgeFlag, 4);
    // The price is taken as sent, without a test for a no-value marker; a reader has to check for
    // one before calculating with it.
    LimitPrice = src.LimitPrice;
    VolumeTotalOriginal = src.VolumeTotalOriginal;
    TimeCondition = src.TimeCondition;
    CopyText(GTDDate, src.GTDDate);
    VolumeCondition = src.VolumeCondition;
    MinVolume = src.MinVolume;
    ContingentCondition = src.ContingentCondition;
    StopPrice = src.StopPrice;
    ForceCloseReason = src.ForceCloseReason;
    IsAutoSuspend = src.IsAutoSuspend;
    CopyText(BusinessUnit, src.BusinessUnit);
    RequestID = src.RequestID;
    CopyText(OrderLocalID, src.OrderLocalID);
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(ParticipantID, src.ParticipantID);
    CopyText(ClientID, src.ClientID);
    CopyText(ExchangeInstID, src.ExchangeInstID);
    CopyText(TraderID, src.TraderID);
    InstallID = src.InstallID;
    OrderSubmitStatus = src.OrderSubmitStatus;
    NotifySequence = src.NotifySequence;
    CopyText(TradingDay, src.TradingDay);
    SettlementID = src.SettlementID;
    // Copied with CopyText and not with the trimming variant used for TradeID below. Exchanges may
    // pad this number with leading blanks, and CTP expects it back in the same form when an order
    // is addressed by it.
    CopyText(OrderSysID, src.OrderSysID);
    OrderSource = src.OrderSource;
    OrderStatus = src.OrderStatus;
    OrderType = src.OrderType;
    VolumeTraded = src.VolumeTraded;
    // In CTP this is the quantity still unfilled, despite its name: an order for 10 lots with 4
    // traded has VolumeTotalOriginal 10, VolumeTraded 4 and VolumeTotal 6.
    VolumeTotal = src.VolumeTotal;
    CopyText(InsertDate, src.InsertDate);
    CopyText(InsertTime, src.InsertTime);
    CopyText(ActiveTime, src.ActiveTime);
    CopyText(SuspendTime, src.SuspendTime);
    CopyText(UpdateTime, src.UpdateTime);
    CopyText(CancelTime, src.CancelTime);
    CopyText(ActiveTraderID, src.ActiveTraderID);
    CopyText(ClearingPartID, src.ClearingPartID);
    SequenceNo = src.SequenceNo;
    FrontID = src.FrontID;
    SessionID = src.SessionID;
    CopyText(UserProductInfo, src.UserProductInfo);
    CopyText(StatusMsg, src.StatusMsg);
    UserForceClose = src.UserForceClose;
    CopyText(ActiveUserID, src.ActiveUserID);
    BrokerOrderSeq = src.BrokerOrderSeq;
    CopyText(RelativeOrderSysID, src.RelativeOrderSysID);
    IsSwapOrder = src.IsSwapOrder;
    CopyText(BranchID, src.BranchID);
    CopyText(InvestUnitID, src.InvestUnitID);
    CopyText(AccountID, src.AccountID);
    CopyText(CurrencyID, src.CurrencyID);
    CopyText(IPAddress, src.IPAddress);
    CopyText(MacAddress, src.MacAddress);
    // The CTP structure has no field of this name. The investor number serves as the account, and
    // it is the first part of OrderKey, so without this line orders of different investors would
    // share an empty account in their keys.
    CopyText(Account, src.InvestorID);
    // These two have no CTP source and are set to zero explicitly, so their value here does not
    // depend on what Clear gives them.
    reserved916 = 0;
    bInvalid = 0;
    return *this;
}

// TradeKey and TradeTotalKey both take their parts from the record filled here, Account included,
// so this has to run before either key is built.
PlatformStru_TradeInfo& PlatformStru_TradeInfo::FromCtp(const CThostFtdcTradeField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(OrderRef, src.OrderRef);
    CopyText(UserID, src.UserID);
    CopyText(ExchangeID, src.ExchangeID);
    // Exchange trade numbers can arrive padded with blanks. They are trimmed here so that the
    // stored number reads the same however it was padded; TradeKey trims again through KeyText, so
    // its order does not rest on this line.
    CopyTextTrimmed(TradeID, src.TradeID, 20);
    Direction = src.Direction;
    CopyText(OrderSysID, src.OrderSysID);
    CopyText(ParticipantID, src.ParticipantID);
    CopyText(ClientID, src.ClientID);
    TradingRole = src.TradingRole;
    CopyText(ExchangeInstID, src.ExchangeInstID);
    OffsetFlag = src.OffsetFlag;
    HedgeFlag = src.HedgeFlag;
    Price = src.Price;
    Volume = src.Volume;
    CopyText(TradeDate, src.TradeDate);
    CopyText(TradeTime, src.TradeTime);
    TradeType = src.TradeType;
    PriceSource = src.PriceSource;
    CopyText(TraderID, src.TraderID);
    CopyText(OrderLocalID, src.OrderLocalID);
    CopyText(ClearingPartID, src.ClearingPartID);
    CopyText(BusinessUnit, src.BusinessUnit);
    SequenceNo = src.SequenceNo;
    CopyText(TradingDay, src.TradingDay);
    SettlementID = src.SettlementID;
    BrokerOrderSeq = src.BrokerOrderSeq;
    TradeSource = src.TradeSource;
    CopyText(Account, src.InvestorID);
    // Neither number comes from CTP; a freshly built trade carries zero in both.
    RecordID = 0;
    UpdateSeq = 0;
    // Derives how much of the trade closed positions of the same day, using the OffsetFlag and
    // Volume copied above. For 5 lots, an opening trade gives 0 and a close-today trade gives 5.
    // Any other flag, such as a plain close, does not say which day's position was closed, so the
    // result is UNSET_INT; test for that marker before adding the value up.
    if (OffsetFlag == CtpOffsetFlag::Open)
        CloseTdVolume = 0;
    else if (OffsetFlag == CtpOffsetFlag::CloseToday)
        CloseTdVolume = Volume;
    else
        CloseTdVolume = UNSET_INT;
    return *this;
}

// Price and Commission become plain zero here, not UNSET_DOUBLE, so a new total starts as an empty
// sum to which trades can be added.
void PlatformStru_TradeTotalInfo::Clear() { ZeroFill(*this); }

void PlatformStru_ExecOrderField::Clear() { ZeroFill(*this); }

// Account is the only field of the program's own that is filled here. RecordID and UpdateSeq have
// no CTP source and keep the zero that Clear gave them.
PlatformStru_ExecOrderField& PlatformStru_ExecOrderField::FromCtp(const CThostFtdcExecOrderField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(ExecOrderRef, src.ExecOrderRef);
    CopyText(UserID, src.UserID);
    Volume = src.Volume;
    RequestID = src.RequestID;
    CopyText(BusinessUnit, src.BusinessUnit);
    OffsetFlag = src.OffsetFlag;
    HedgeFlag = src.HedgeFlag;
    ActionType = src.ActionType;
    PosiDirection = src.PosiDirection;
    ReservePositionFlag = src.ReservePositionFlag;
    CloseFlag = src.CloseFlag;
    CopyText(ExecOrderLocalID, src.ExecOrderLocalID);
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(ParticipantID, src.ParticipantID);
    CopyText(ClientID, src.ClientID);
    CopyText(ExchangeInstID, src.ExchangeInstID);
    CopyText(TraderID, src.TraderID);
    InstallID = src.InstallID;
    OrderSubmitStatus = src.OrderSubmitStatus;
    NotifySequence = src.NotifySequence;
    CopyText(TradingDay, src.TradingDay);
    SettlementID = src.SettlementID;
    CopyText(ExecOrderSysID, src.ExecOrderSysID);
    CopyText(InsertDate, src.InsertDate);
    CopyText(InsertTime, src.InsertTime);
    CopyText(CancelTime, src.CancelTime);
    ExecResult = src.ExecResult;
    CopyText(ClearingPartID, src.ClearingPartID);
    SequenceNo = src.SequenceNo;
    FrontID = src.FrontID;
    SessionID = src.SessionID;
    CopyText(UserProductInfo, src.UserProductInfo);
    CopyText(StatusMsg, src.StatusMsg);
    CopyText(ActiveUserID, src.ActiveUserID);
    BrokerExecOrderSeq = src.BrokerExecOrderSeq;
    CopyText(BranchID, src.BranchID);
    CopyText(InvestUnitID, src.InvestUnitID);
    CopyText(AccountID, src.AccountID);
    CopyText(CurrencyID, src.CurrencyID);
    CopyText(IPAddress, src.IPAddress);
    CopyText(MacAddress, src.MacAddress);
    // Taken from InvestorID and not from the AccountID copied above; ExecOrderKey starts with this
    // field.
    CopyText(Account, src.InvestorID);
    return *this;
}

// The arguments must stay in the order of the names in the format. The compiler checks their types
// against it but not their meaning, so two swapped texts would go unnoticed. Texts pass through
// Txt because a full slot may lack its zero, and the temporary strings live until the call ends,
// which keeps their c_str() pointers valid. Flags appear as numbers: the character '1' prints as
// 49. With long values the line can pass the buffer size, and then the addresses at the end are
// lost first.
std::string PlatformStru_ExecOrderField::Format() const {
    return FormatBuffer(
        "BrokerID=[%s],\t InvestorID=[%s],\t TraderID=[%s],\t ParticipantID=[%s],\t ClientID=[%s],\t "
        "UserID=[%s],\t ActiveUserID=[%s],\t InstrumentID=[%s],\t ExchangeID=[%s],\t ExchangeInstID=[%s],\t "
        "Volume=[%d],\t OffsetFlag=[%d],\t HedgeFlag=[%d],\t ExecResult=[%d],\t OrderSubmitStatus=[%d],\t "
        "NotifySequence=[%d],\t StatusMsg=[%s],\t ActionType=[%d],\t InsertDate=[%s],\t InsertTime=[%s],\t "
        "CancelTime=[%s],\t TradingDay=[%s],\t PosiDirection=[%d],\t ReservePositionFlag=[%d],\t "
        "CloseFlag=[%d],\t ExecOrderLocalID=[%s],\t ExecOrderSysID=[%s],\t ExecOrderRef=[%s],\t "
        "BrokerExecOrderSeq=[%d],\t RequestID=[%d],\t FrontID=[%d],\t SessionID=[%d],\t InstallID=[%d],\t "
        "BusinessUnit=[%s],\t SettlementID=[%d],\t ClearingPartID=[%s],\t SequenceNo=[%d],\t "
        "UserProductInfo=[%s],\t BranchID=[%s],\t InvestUnitID=[%s],\t AccountID=[%s],\t CurrencyID=[%s],\t "
        "IPAddress=[%s],\t MacAddress=[%s]",
        Txt(BrokerID).c_str(), Txt(InvestorID).c_str(), Txt(TraderID).c_str(), Txt(ParticipantID).c_str(),
        Txt(ClientID).c_str(), Txt(UserID).c_str(), Txt(ActiveUserID).c_str(), Txt(InstrumentID).c_str(),
        Txt(ExchangeID).c_str(), Txt(ExchangeInstID).c_str(), Volume, Code(OffsetFlag), Code(HedgeFlag),
        Code(ExecResult), Code(OrderSubmitStatus), NotifySequence, Txt(StatusMsg).c_str(), Code(ActionType),
        Txt(InsertDate).c_str(), Txt(InsertTime).c_str(), Txt(CancelTime).c_str(), Txt(TradingDay).c_str(),
        Code(PosiDirection), Code(ReservePositionFlag), Code(CloseFlag), Txt(ExecOrderLocalID).c_str(),
        Txt(ExecOrderSysID).c_str(), Txt(ExecOrderRef).c_str(), BrokerExecOrderSeq, RequestID, FrontID,
        SessionID, InstallID, Txt(BusinessUnit).c_str(), SettlementID, Txt(ClearingPartID).c_str(),
        SequenceNo, Txt(UserProductInfo).c_str(), Txt(BranchID).c_str(), Txt(InvestUnitID).c_str(),
        Txt(AccountID).c_str(), Txt(CurrencyID).c_str(), Txt(IPAddress).c_str(), Txt(MacAddress).c_str());
}

void PlatformStru_InputForQuote::Clear() { ZeroFill(*this); }

// The request has no Account field, so whoever needs the account of a quote request has to take
// InvestorID.
PlatformStru_InputForQuote& PlatformStru_InputForQuote::FromCtp(const CThostFtdcInputForQuoteField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(ForQuoteRef, src.ForQuoteRef);
    CopyText(UserID, src.UserID);
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(InvestUnitID, src.InvestUnitID);
    CopyText(IPAddress, src.IPAddress);
    CopyText(MacAddress, src.MacAddress);
    return *this;
}

void PlatformStru_InputExecOrder::Clear() { ZeroFill(*this); }

// Unlike the builder of the reported exercise order, this one sets no Account; the record holds
// only what CTP takes in the request, and no key is built from it here.
PlatformStru_InputExecOrder& PlatformStru_InputExecOrder::FromCtp(const CThostFtdcInputExecOrderField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(ExecOrderRef, src.ExecOrderRef);
    CopyText(UserID, src.UserID);
    Volume = src.Volume;
    RequestID = src.RequestID;
    CopyText(BusinessUnit, src.BusinessUnit);
    OffsetFlag = src.OffsetFlag;
    HedgeFlag = src.HedgeFlag;
    ActionType = src.ActionType;
    PosiDirection = src.PosiDirection;
    ReservePositionFlag = src.ReservePositionFlag;
    CloseFlag = src.CloseFlag;
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(InvestUnitID, src.InvestUnitID);
    CopyText(AccountID, src.AccountID);
    CopyText(CurrencyID, src.CurrencyID);
    CopyText(ClientID, src.ClientID);
    CopyText(IPAddress, src.IPAddress);
    CopyText(MacAddress, src.MacAddress);
    return *this;
}

void PlatformStru_InputExecOrderAction::Clear() { ZeroFill(*this); }

// Both ways of naming the target order are copied without checking that either is filled: FrontID,
// SessionID and ExecOrderRef on one side, ExchangeID and ExecOrderSysID on the other.
PlatformStru_InputExecOrderAction& PlatformStru_InputExecOrderAction::FromCtp(
    const CThostFtdcInputExecOrderActionField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    ExecOrderActionRef = src.ExecOrderActionRef;
    CopyText(ExecOrderRef, src.ExecOrderRef);
    RequestID = src.RequestID;
    FrontID = src.FrontID;
    SessionID = src.SessionID;
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(ExecOrderSysID, src.ExecOrderSysID);
    ActionFlag = src.ActionFlag;
    CopyText(UserID, src.UserID);
    CopyText(InstrumentID, src.InstrumentID);
    return *this;
}

void PlatformStru_ExecOrderAction::Clear() { ZeroFill(*this); }

// Carries over the fields that the request also has, plus those added on the way back: date, time,
// local numbers, status and message.
PlatformStru_ExecOrderAction& PlatformStru_ExecOrderAction::FromCtp(const CThostFtdcExecOrderActionField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    ExecOrderActionRef = src.ExecOrderActionRef;
    CopyText(ExecOrderRef, src.ExecOrderRef);
    RequestID = src.RequestID;
    FrontID = src.FrontID;
    SessionID = src.SessionID;
    CopyText(ExchangeID, src.ExchangeID);
    CopyText(ExecOrderSysID, src.ExecOrderSysID);
    ActionFlag = src.ActionFlag;
    CopyText(ActionDate, src.ActionDate);
    CopyText(ActionTime, src.ActionTime);
    CopyText(TraderID, src.TraderID);
    InstallID = src.InstallID;
    CopyText(ExecOrderLocalID, src.ExecOrderLocalID);
    CopyText(ActionLocalID, src.ActionLocalID);
    CopyText(ParticipantID, src.ParticipantID);
    CopyText(ClientID, src.ClientID);
    CopyText(BusinessUnit, src.BusinessUnit);
    OrderActionStatus = src.OrderActionStatus;
    CopyText(UserID, src.UserID);
    ActionType = src.ActionType;
    CopyText(StatusMsg, src.StatusMsg);
    CopyText(InstrumentID, src.InstrumentID);
    return *this;
}

// Prints all 24 fields of the record, parties first, then status, then numbers. Even with every
// slot full the line stays below 800 characters, so the buffer of FormatBuffer does not cut it. A
// new field needs its name in the format and its argument at the same position.
std::string PlatformStru_ExecOrderAction::Format() const {
    return FormatBuffer(
        "BrokerID=[%s],\t InvestorID=[%s],\t TraderID=[%s],\t ParticipantID=[%s],\t ClientID=[%s],\t "
        "UserID=[%s],\t InstrumentID=[%s],\t ExchangeID=[%s],\t OrderActionStatus=[%d],\t StatusMsg=[%s],\t "
        "ActionType=[%d],\t ActionFlag=[%d],\t ActionDate=[%s],\t ActionTime=[%s],\t ExecOrderLocalID=[%s],\t "
        "ExecOrderSysID=[%s],\t ExecOrderActionRef=[%d],\t ExecOrderRef=[%s],\t ActionLocalID=[%s],\t "
        "RequestID=[%d],\t FrontID=[%d],\t SessionID=[%d],\t InstallID=[%d],\t BusinessUnit=[%s]",
        Txt(BrokerID).c_str(), Txt(InvestorID).c_str(), Txt(TraderID).c_str(), Txt(ParticipantID).c_str(),
        Txt(ClientID).c_str(), Txt(UserID).c_str(), Txt(InstrumentID).c_str(), Txt(ExchangeID).c_str(),
        Code(OrderActionStatus), Txt(StatusMsg).c_str(), Code(ActionType), Code(ActionFlag),
        Txt(ActionDate).c_str(), Txt(ActionTime).c_str(), Txt(ExecOrderLocalID).c_str(),
        Txt(ExecOrderSysID).c_str(), ExecOrderActionRef, Txt(ExecOrderRef).c_str(), Txt(ActionLocalID).c_str(),
        RequestID, FrontID, SessionID, InstallID, Txt(BusinessUnit).c_str());
}

void PlatformStru_ForQuoteRsp::Clear() { ZeroFill(*this); }

PlatformStru_ForQuoteRsp& PlatformStru_ForQuoteRsp::FromCtp(const CThostFtdcForQuoteRspField& src) {
    Clear();
    CopyText(TradingDay, src.TradingDay);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(ForQuoteSysID, src.ForQuoteSysID);
    CopyText(ForQuoteTime, src.ForQuoteTime);
    CopyText(ActionDay, src.ActionDay);
    CopyText(ExchangeID, src.ExchangeID);
    return *this;
}

// Prints five of the six fields; ExchangeID is in the record but not in this text.
std::string PlatformStru_ForQuoteRsp::Format() const {
    return FormatBuffer(
        "TradingDay=[%s],\t InstrumentID=[%s],\t ForQuoteSysID=[%s],\t ForQuoteTime=[%s],\t ActionDay=[%s]",
        Txt(TradingDay).c_str(), Txt(InstrumentID).c_str(), Txt(ForQuoteSysID).c_str(),
        Txt(ForQuoteTime).c_str(), Txt(ActionDay).c_str());
}

// Keys

OrderKey::OrderKey(const PlatformStru_OrderInfo& order) {
    // Zeroing comes first so that the bytes behind each text are defined and equal keys are equal
    // byte for byte.
    ZeroFill(*this);
    KeyText(Account, order.Account);
    KeyText(InstrumentID, order.InstrumentID);
    // CTP keeps an order reference unique only within one front and session, so all three are
    // needed to tell orders of different logins apart.
    FrontID = order.FrontID;
    SessionID = order.SessionID;
    KeyText(OrderRef, order.OrderRef);
}

// Each comparison runs only while the earlier ones found no difference, which gives a strict order
// as sorted containers need. Account and InstrumentID lead, so orders of one account, and within
// it of one instrument, lie next to each other. Shorter texts come first, so for unpadded numbers
// OrderRef "9" sorts before "10", as the numbers do.
bool OrderKey::operator<(const OrderKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    // Compared and not subtracted, because the difference of two 32-bit numbers of opposite sign
    // can overflow and turn the order round.
    if (!c) c = CompareInts(FrontID, o.FrontID);
    if (!c) c = CompareInts(SessionID, o.SessionID);
    if (!c) c = CompareSlot(OrderRef, o.OrderRef);
    return c < 0;
}

ExecOrderKey::ExecOrderKey() { ZeroFill(*this); }

// Expects a record whose Account is set, as FromCtp does; a record filled by hand without it gives
// a key with an empty account.
ExecOrderKey::ExecOrderKey(const PlatformStru_ExecOrderField& order) {
    ZeroFill(*this);
    KeyText(Account, order.Account);
    KeyText(InstrumentID, order.InstrumentID);
    FrontID = order.FrontID;
    SessionID = order.SessionID;
    KeyText(ExecOrderRef, order.ExecOrderRef);
}

// Follows the same sequence as OrderKey, with ExecOrderRef in place of OrderRef. The fields
// compared have to be those the constructor fills: one left out would make different exercise
// orders count as the same key.
bool ExecOrderKey::operator<(const ExecOrderKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareInts(FrontID, o.FrontID);
    if (!c) c = CompareInts(SessionID, o.SessionID);
    if (!c) c = CompareSlot(ExecOrderRef, o.ExecOrderRef);
    return c < 0;
}

// An empty key has empty texts and zero flags, and since shorter texts sort first, no key sorts
// before it; it can serve as the lower bound of a scan.
TradeKey::TradeKey() { ZeroFill(*this); }

TradeKey::TradeKey(const PlatformStru_TradeInfo& trade) {
    ZeroFill(*this);
    KeyText(Account, trade.Account);
    KeyText(InstrumentID, trade.InstrumentID);
    KeyText(TradeDate, trade.TradeDate);
    KeyText(TradeID, trade.TradeID);
    // Both sides of a match carry the same trade number. When one account stands on both, the buy
    // and the sell differ only here, and without Direction one would replace the other in a map.
    Direction = trade.Direction;
    HedgeFlag = trade.HedgeFlag;
}

// Within one account and instrument the trades run by date and then by trade number. Dates of
// equal length, such as "20240105" and "20240108", compare by bytes and so fall in calendar order.
bool TradeKey::operator<(const TradeKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareSlot(TradeDate, o.TradeDate);
    if (!c) c = CompareSlot(TradeID, o.TradeID);
    if (!c) c = CompareBytes(Direction, o.Direction);
    if (!c) c = CompareBytes(HedgeFlag, o.HedgeFlag);
    return c < 0;
}

TradeTotalKey::TradeTotalKey() { ZeroFill(*this); }

// HedgeFlag is left out, so trades that differ only in it fall under the same total. OffsetFlag is
// kept, so close-today and plain close trades are summed apart.
TradeTotalKey::TradeTotalKey(const PlatformStru_TradeInfo& trade) {
    ZeroFill(*this);
    KeyText(Account, trade.Account);
    KeyText(ExchangeID, trade.ExchangeID);
    KeyText(InstrumentID, trade.InstrumentID);
    Direction = trade.Direction;
    OffsetFlag = trade.OffsetFlag;
}

// Must produce the same key as the constructor from a trade for the same five values; otherwise a
// trade would not find the total it belongs to.
TradeTotalKey::TradeTotalKey(const PlatformStru_TradeTotalInfo& total) {
    ZeroFill(*this);
    KeyText(Account, total.Account);
    KeyText(ExchangeID, total.ExchangeID);
    KeyText(InstrumentID, total.InstrumentID);
    Direction = total.Direction;
    OffsetFlag = total.OffsetFlag;
}

// ExchangeID is compared before InstrumentID, so the totals of an account are grouped by exchange,
// unlike the other keys here, where the instrument follows the account directly.
bool TradeTotalKey::operator<(const TradeTotalKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(ExchangeID, o.ExchangeID);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    // Flags compare as unsigned bytes, so the order does not depend on whether char is signed on
    // the platform.
    if (!c) c = CompareBytes(Direction, o.Direction);
    if (!c) c = CompareBytes(OffsetFlag, o.OffsetFlag);
    return c < 0;
}
