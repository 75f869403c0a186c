/*
 * Turns records of the CTP futures API into the platform's own fixed-layout records, prints a few
 * of them as log text, and builds the sort keys by which such records are looked up. Every FromCtp
 * first runs Clear, which zeroes the whole record and in many types then marks numbers as unset,
 * and only then copies field by field, so whatever CTP does not supply keeps its cleared value.
 * Records that feed keys get Account from InvestorID, and the key constructors read Account, so a
 * record must be filled before a key is made from it. Keys hold trimmed copies of the text and
 * compare field by field, the first difference deciding.
 */
#include "terminal/trading/PlatformStru.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "shared/RecordText.h"
#include "terminal/util/Tools.h"

using qm::CopyText;
using qm::CopyTextFrom;
using qm::CopyTextTrimmed;
using qm::CopyTextTrimmedFrom;

namespace {

// Wipes the record as raw bytes, padding included, so T must stay a plain structure: a std::string
// member or a virtual function would be destroyed by it. Unset markers have to be written after
// this call, since it would erase them.
template <class T>
void ZeroFill(T& record) {
    // The parameter is a reference to the real type, so sizeof gives the full record and not a
    // pointer's size. The cast to void* tells the compiler that overwriting a class object
    // bytewise is intended.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// Assigns the marker to each argument through a fold over the comma operator, so any number of
// fields fits in one call. The field type is not checked: an int passed here would compile and
// receive a converted double, so integers belong in SetUnsetInt.
template <class... D>
void SetUnset(D&... d) {
    ((d = UNSET_DOUBLE), ...);
}

// Integer counterpart of SetUnset. The marker keeps "not supplied" apart from a genuine zero,
// which matters for volumes, where 0 is an ordinary value.
template <class... I>
void SetUnsetInt(I&... i) {
    ((i = UNSET_INT), ...);
}

// A text slot as a zero-terminated string, whether or not the slot holds its zero.
template <size_t N>
std::string Txt(const char (&slot)[N]) {
    // strnlen stops at N, so a slot filled to its last byte is read without running into the next
    // field.
    return std::string(slot, strnlen(slot, N));
}

// Flags are logged as their character codes.
int Code(char c) { return static_cast<int>(c); }

// Declared apart from its definition because GCC does not accept the attribute on a definition in
// this position. With it the compiler checks the arguments against the format string, which is the
// main guard for the long field lists below.
std::string FormatBuffer(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Renders into a stack buffer and returns a copy. The text is limited to 1023 bytes plus the
// closing zero; anything longer is cut at the end without notice, so the fields printed last are
// the first to go.
std::string FormatBuffer(const char* format, ...) {
    // The limit counts bytes and not characters, so a cut can fall inside a multibyte character,
    // for instance in a status message.
    char buf[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf is given the buffer size and closes the text with a zero even when it has to cut,
    // which the conversion to std::string on return relies on.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// Compares one-character codes as unsigned bytes, so the order does not depend on whether plain
// char is signed on the platform. The result lies between -255 and 255 and only its sign counts:
// '2' against '0' gives 2.
int CompareBytes(char a, char b) {
    return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
}

// Compares instead of subtracting, because a difference can overflow: -2147483648 minus 1 does not
// fit in 32 bits, while this returns -1 for that pair.
int CompareInts(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Text of a key slot: trimmed, cut to the slot width less one.
template <size_t N, size_t M>
void KeyText(char (&dst)[N], const char (&src)[M]) {
    // Trimming when the key is built lets two records that pad the same identifier differently end
    // up with the same key text.
    CopyTextTrimmed(dst, src);
}

// Both slots must have the same width N, so comparing key fields of different sizes fails to
// compile instead of reading past the shorter one.
template <size_t N>
int CompareSlot(const char (&a)[N], const char (&b)[N]) {
    return CompareFixedString(a, b, static_cast<int>(N));
}

}  // namespace

// Orders two text slots by length first and by bytes second, which is not alphabetical order:
// "m2501" comes before "IF2501" because 5 is less than 6. For digit strings without leading zeros
// this matches numeric order, so "9" comes before "10". The result is -1, 0 or 1.
int CompareFixedString(const char* a, const char* b, int width) {
    auto length = [width](const char* s) {
        // A null pointer counts as empty text, so it equals an empty slot and sorts before any
        // slot with content.
        if (!s) return 0;
        // A slot holding nothing but spaces ends up with length 0, the same as an empty one.
        int i = 0;
        while (i < width && s[i] == ' ') ++i;
        // Counting ends at the zero or at width, whichever comes first, so the slot needs no
        // terminator.
        int n = 0;
        while (i + n < width && s[i + n] != '\0') ++n;
        return n;
    };
    const int la = length(a);
    const int lb = length(b);
    // Unequal lengths settle the order here, so the byte comparison below only ever sees two texts
    // of equal length.
    if (la != lb) return la < lb ? -1 : 1;
    // Two empty texts are equal. Leaving here also keeps null pointers away from memcmp, since a
    // null has length 0 and can reach this point only together with another empty text.
    if (la == 0) return 0;
    const int c = std::memcmp(a, b, static_cast<size_t>(la));
    // memcmp promises only a sign, so the result is reduced to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

// ---------------------------------------------------------------------------------------------
// Orders, trades, positions

void PlatformStru_OrderInfo::Clear() {
    // Zeroing has to come first: the unset markers and the flag set below would otherwise be wiped
    // out again.
    ZeroFill(*this);
    SetUnset(freezeMargin, freezeExchMargin, freezeCommission, freezePremium, leg1FreezeMargin,
             leg1FreezeExchMargin, leg1FreezeCommission, leg2FreezeMargin, leg2FreezeExchMargin,
             leg2FreezeCommission);
    // A cleared order counts as invalid until FromCtp has filled it and resets the flag, so an
    // empty record can be told from a received one.
    bInvalid = 1;
}

// Rebuilds the whole order from the CTP message, so nothing from an earlier use of the record
// survives. The ten freeze amounts have no source here and stay at UNSET_DOUBLE; code that works
// them out must do so after this call, and must do it again if the record is refilled.
PlatformStru_OrderInfo& PlatformStru_OrderInfo::FromCtp(const CThostFtdcOrderField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(OrderRef, src.OrderRef);
    CopyText(UserID, src.UserID);
    OrderPriceType = src.OrderPriceType;
    Direction = src.Direction;
    // PositionKey later reads only the first character of the offset and hedge flags to decide
    // which position the order touches.
    CopyText(CombOffsetFlag, src.CombOffsetFlag, 1);
    CopyText(CombHedgeFlag, src.CombHedgeFlag, 4);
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
    CopyText(OrderSysID, src.OrderSysID);
    OrderSource = src.OrderSource;
    OrderStatus = src.OrderStatus;
    OrderType = src.OrderType;
    VolumeTraded = src.VolumeTraded;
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
    // Account repeats InvestorID because the keys identify the owner by Account. Without this
    // line, orders of different investors would share an empty account in OrderKey and
    // PositionKey.
    CopyText(Account, src.InvestorID);
    reserved916 = 0;
    // Cleared last, after all the fields have been copied.
    bInvalid = 0;
    return *this;
}

void PlatformStru_TradeInfo::Clear() {
    ZeroFill(*this);
    // These amounts are not among the fields copied by FromCtp, so they remain unset after a
    // conversion and must not be summed before they have been worked out.
    SetUnset(TradeCommission, CloseProfitByDate, CloseProfitByTrade);
    CloseTdVolume = UNSET_INT;
}

// Copies the trade and then derives how much of it closes positions opened today, a figure the CTP
// record does not carry as a field of its own. Commission and both close profits stay unset.
PlatformStru_TradeInfo& PlatformStru_TradeInfo::FromCtp(const CThostFtdcTradeField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(OrderRef, src.OrderRef);
    CopyText(UserID, src.UserID);
    CopyText(ExchangeID, src.ExchangeID);
    // The trade number is trimmed here, as it is in PositionDetail, so the same trade reads alike
    // in both records.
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
    RecordID = 0;
    UpdateSeq = 0;
    // The offset flag decides how much is known about today's share. For a volume of 5, an opening
    // trade gives 0 because it closes nothing, and a close-today trade gives 5. Any other flag
    // gives UNSET_INT, because the flag alone does not say how the 5 lots split between today's
    // and older positions.
    if (OffsetFlag == CtpOffsetFlag::Open)
        CloseTdVolume = 0;
    else if (OffsetFlag == CtpOffsetFlag::CloseToday)
        CloseTdVolume = Volume;
    else
        CloseTdVolume = UNSET_INT;
    return *this;
}

// No unset markers are used here, so after Clear the numbers read as real zeros.
void PlatformStru_TradeTotalInfo::Clear() { ZeroFill(*this); }

// Marks quantities and amounts as unset instead of leaving them at zero, so that "no position" and
// "not known yet" stay distinct. A new numeric field must be added to the list that matches its
// type, or it will read as a real 0 after Clear.
void PlatformStru_Position::Clear() {
    ZeroFill(*this);
    SetUnsetInt(SettlementID, Position, TodayPosition, YdPosition, OpenVolume, CloseVolume, LongFrozen,
                ShortFrozen, CombPosition, CombLongFrozen, CombShortFrozen, StrikeFrozen, AbandonFrozen,
                CloseFrozenTotal, CloseFrozenVolume, CloseFrozenTodayPart, CloseFrozenYdPart,
                CloseTodayFrozenVolume, CloseYdFrozenVolume, CanCloseVolume, CanCloseTodayVolume,
                CanCloseYdVolume, reserved448, YdPositionRemain);
    SetUnset(OpenAmount, CloseAmount, PositionCost, OpenCost, LongFrozenAmount, ShortFrozenAmount,
             FrozenMargin, FrozenCommission, FrozenCash, Commission, PreMargin, UseMargin, ExchangeMargin,
             MarginRateByMoney, MarginRateByVolume, CashIn, PositionProfit, CloseProfit, CloseProfitByDate,
             CloseProfitByTrade, PreSettlementPrice, SettlementPrice, StrikeFrozenAmount,
             StrikeFrozenCommission, StrikeFrozenMargin, PositionProfitByTrade, TotalProfit,
             AvgPositionPrice, AvgOpenPrice, ValuationPrice, PositionMargin);
}

// Copies the position row as CTP reports it and computes nothing. The close-frozen split, the
// closable volumes, YdPositionRemain, TotalProfit, the average prices, ValuationPrice and
// PositionMargin have no source here and stay unset, so readers must expect the markers until
// another step fills them.
PlatformStru_Position& PlatformStru_Position::FromCtp(const CThostFtdcInvestorPositionField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    PosiDirection = src.PosiDirection;
    HedgeFlag = src.HedgeFlag;
    PositionDate = src.PositionDate;
    // YdPosition, Position and TodayPosition are taken over independently; no relation between
    // them is checked or enforced here.
    YdPosition = src.YdPosition;
    Position = src.Position;
    LongFrozen = src.LongFrozen;
    ShortFrozen = src.ShortFrozen;
    LongFrozenAmount = src.LongFrozenAmount;
    ShortFrozenAmount = src.ShortFrozenAmount;
    OpenVolume = src.OpenVolume;
    CloseVolume = src.CloseVolume;
    OpenAmount = src.OpenAmount;
    CloseAmount = src.CloseAmount;
    PositionCost = src.PositionCost;
    PreMargin = src.PreMargin;
    UseMargin = src.UseMargin;
    FrozenMargin = src.FrozenMargin;
    FrozenCash = src.FrozenCash;
    FrozenCommission = src.FrozenCommission;
    CashIn = src.CashIn;
    Commission = src.Commission;
    CloseProfit = src.CloseProfit;
    PositionProfit = src.PositionProfit;
    PreSettlementPrice = src.PreSettlementPrice;
    SettlementPrice = src.SettlementPrice;
    CopyText(TradingDay, src.TradingDay);
    SettlementID = src.SettlementID;
    OpenCost = src.OpenCost;
    ExchangeMargin = src.ExchangeMargin;
    CombPosition = src.CombPosition;
    CombLongFrozen = src.CombLongFrozen;
    CombShortFrozen = src.CombShortFrozen;
    CloseProfitByDate = src.CloseProfitByDate;
    CloseProfitByTrade = src.CloseProfitByTrade;
    TodayPosition = src.TodayPosition;
    MarginRateByMoney = src.MarginRateByMoney;
    MarginRateByVolume = src.MarginRateByVolume;
    StrikeFrozen = src.StrikeFrozen;
    StrikeFrozenAmount = src.StrikeFrozenAmount;
    AbandonFrozen = src.AbandonFrozen;
    // PositionKey is built from Account, so a position can be found by key only once this has been
    // set.
    CopyText(Account, src.InvestorID);
    reserved584 = 0;
    return *this;
}

void PlatformStru_PositionDetail::Clear() {
    ZeroFill(*this);
    SetUnset(OpenPrice, CloseProfitByDate, CloseProfitByTrade, PositionProfitByDate, PositionProfitByTrade,
             Margin, ExchMargin, MarginRateByMoney, MarginRateByVolume, LastSettlementPrice,
             SettlementPrice, reserved376, DetailMargin);
    // The array is filled element by element, as SetUnset takes single fields.
    for (double& d : reserved272) d = UNSET_DOUBLE;
    // CloseAmount is a double but receives the integer marker converted to double. A test for
    // "unset" on this field has to compare with that value, not with UNSET_DOUBLE.
    CloseAmount = static_cast<double>(UNSET_INT);
    SetUnsetInt(Volume, SettlementID, CloseVolume, reserved264, reserved268);
}

// Converts one open lot record. Margin, profits and prices are taken as reported, and the reserved
// numbers that Clear marked keep their unset values.
PlatformStru_PositionDetail& PlatformStru_PositionDetail::FromCtp(
    const CThostFtdcInvestorPositionDetailField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    HedgeFlag = src.HedgeFlag;
    Direction = src.Direction;
    CopyText(OpenDate, src.OpenDate);
    CopyTextTrimmed(TradeID, src.TradeID, 20);
    Volume = src.Volume;
    OpenPrice = src.OpenPrice;
    CopyText(TradingDay, src.TradingDay);
    SettlementID = src.SettlementID;
    TradeType = src.TradeType;
    CopyText(CombInstrumentID, src.CombInstrumentID);
    CopyText(ExchangeID, src.ExchangeID);
    CloseProfitByDate = src.CloseProfitByDate;
    CloseProfitByTrade = src.CloseProfitByTrade;
    PositionProfitByDate = src.PositionProfitByDate;
    PositionProfitByTrade = src.PositionProfitByTrade;
    Margin = src.Margin;
    ExchMargin = src.ExchMargin;
    MarginRateByMoney = src.MarginRateByMoney;
    MarginRateByVolume = src.MarginRateByVolume;
    LastSettlementPrice = src.LastSettlementPrice;
    SettlementPrice = src.SettlementPrice;
    CloseVolume = src.CloseVolume;
    CloseAmount = src.CloseAmount;
    CopyText(Account, src.InvestorID);
    // DetailMargin starts as a copy of the reported Margin. Being a separate field, it does not
    // follow later changes to Margin.
    DetailMargin = Margin;
    reserved424 = 0;
    return *this;
}

void PlatformStru_PositionDetailComb::Clear() {
    ZeroFill(*this);
    SetUnset(Margin, ExchMargin, MarginRateByMoney, MarginRateByVolume);
    SetUnsetInt(TotalAmt, LegID, LegMultiple);
}

// Converts one leg of a combined position. ComTradeID and TradeID are separate numbers and both
// are kept, each trimmed in the same way, so a leg can be matched by either one.
PlatformStru_PositionDetailComb& PlatformStru_PositionDetailComb::FromCtp(
    const CThostFtdcInvestorPositionCombineDetailField& src) {
    Clear();
    CopyText(TradingDay, src.TradingDay);
    CopyText(OpenDate, src.OpenDate);
    CopyText(ExchangeID, src.ExchangeID);
    SettlementID = src.SettlementID;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyTextTrimmed(ComTradeID, src.ComTradeID, 20);
    CopyTextTrimmed(TradeID, src.TradeID, 20);
    CopyText(InstrumentID, src.InstrumentID);
    HedgeFlag = src.HedgeFlag;
    Direction = src.Direction;
    TotalAmt = src.TotalAmt;
    Margin = src.Margin;
    ExchMargin = src.ExchMargin;
    MarginRateByMoney = src.MarginRateByMoney;
    MarginRateByVolume = src.MarginRateByVolume;
    LegID = src.LegID;
    LegMultiple = src.LegMultiple;
    CopyText(CombInstrumentID, src.CombInstrumentID);
    CopyText(Account, src.InvestorID);
    reserved248 = 0;
    return *this;
}

// Only zeroes, so a Volume or RequestID of 0 after Clear cannot be told from a value that was
// never supplied.
void PlatformStru_ExecOrderField::Clear() { ZeroFill(*this); }

// Account is filled from InvestorID at the end, and ExecOrderKey depends on it together with
// FrontID, SessionID and ExecOrderRef.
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
    CopyText(Account, src.InvestorID);
    return *this;
}

// Builds one log line with the fields in a fixed order; format string and argument list must be
// changed together. Flags appear as numbers, so a flag '0' prints as 48 and a flag that was never
// filled prints as 0. With long texts the line can reach the FormatBuffer limit, and the address
// fields at the end are then lost first.
std::string PlatformStru_ExecOrderField::Format() const {
    // The temporary strings made by Txt live until this whole return expression has been
    // evaluated, so their c_str pointers stay valid while FormatBuffer reads them. Keeping such a
    // pointer in a variable for a later statement would leave it dangling.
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

// ---------------------------------------------------------------------------------------------
// Products, rates, broker parameters, funds

void PlatformStru_ProductInfo::Clear() { ZeroFill(*this); }

// Fills the product from CTP; numbers CTP sends as 0 and numbers never filled look the same, as
// Clear sets no unset markers for this type.
PlatformStru_ProductInfo& PlatformStru_ProductInfo::FromCtp(const CThostFtdcProductField& src) {
    Clear();
    CopyText(ProductID, src.ProductID);
    CopyText(ProductName, src.ProductName);
    CopyText(ExchangeID, src.ExchangeID);
    ProductClass = src.ProductClass;
    VolumeMultiple = src.VolumeMultiple;
    PriceTick = src.PriceTick;
    MaxMarketOrderVolume = src.MaxMarketOrderVolume;
    MinMarketOrderVolume = src.MinMarketOrderVolume;
    MaxLimitOrderVolume = src.MaxLimitOrderVolume;
    MinLimitOrderVolume = src.MinLimitOrderVolume;
    PositionType = src.PositionType;
    PositionDateType = src.PositionDateType;
    CloseDealType = src.CloseDealType;
    CopyText(TradeCurrencyID, src.TradeCurrencyID);
    MortgageFundUseRange = src.MortgageFundUseRange;
    CopyText(ExchangeProductID, src.ExchangeProductID);
    UnderlyingMultiple = src.UnderlyingMultiple;
    // The short name comes from the same source as ProductName, so at this point the two differ at
    // most by the width of their slots.
    CopyText(ProductShortName, src.ProductName);
    return *this;
}

void PlatformStru_InstrumentCommissionRate::Clear() {
    ZeroFill(*this);
    SetUnset(OpenRatioByMoney, OpenRatioByVolume, CloseRatioByMoney, CloseRatioByVolume,
             CloseTodayRatioByMoney, CloseTodayRatioByVolume, StrikeRatioByMoney, StrikeRatioByVolume);
}

// Takes the rates for futures. The two strike ratios have no source in this message and stay
// unset, which separates them from an option whose exercise really costs 0.
PlatformStru_InstrumentCommissionRate& PlatformStru_InstrumentCommissionRate::FromCtp(
    const CThostFtdcInstrumentCommissionRateField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    InvestorRange = src.InvestorRange;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    OpenRatioByMoney = src.OpenRatioByMoney;
    OpenRatioByVolume = src.OpenRatioByVolume;
    CloseRatioByMoney = src.CloseRatioByMoney;
    CloseRatioByVolume = src.CloseRatioByVolume;
    CloseTodayRatioByMoney = src.CloseTodayRatioByMoney;
    CloseTodayRatioByVolume = src.CloseTodayRatioByVolume;
    return *this;
}

// Same as FromCtp, but for options, whose message also carries the strike ratios, so all eight
// rates are filled. Each of the two conversions clears the record first, so calling both on one
// record keeps only the result of the last.
PlatformStru_InstrumentCommissionRate& PlatformStru_InstrumentCommissionRate::FromCtpOption(
    const CThostFtdcOptionInstrCommRateField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    InvestorRange = src.InvestorRange;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    OpenRatioByMoney = src.OpenRatioByMoney;
    OpenRatioByVolume = src.OpenRatioByVolume;
    CloseRatioByMoney = src.CloseRatioByMoney;
    CloseRatioByVolume = src.CloseRatioByVolume;
    CloseTodayRatioByMoney = src.CloseTodayRatioByMoney;
    CloseTodayRatioByVolume = src.CloseTodayRatioByVolume;
    StrikeRatioByMoney = src.StrikeRatioByMoney;
    StrikeRatioByVolume = src.StrikeRatioByVolume;
    return *this;
}

// One record serves futures and options. Both groups of amounts start out unset, and the
// conversion that is used fills only its own group.
void PlatformStru_InstrumentMarginRate::Clear() {
    ZeroFill(*this);
    SetUnset(LongMarginRatioByMoney, LongMarginRatioByVolume, ShortMarginRatioByMoney,
             ShortMarginRatioByVolume, FixedMargin, MiniMargin, Royalty, ExchFixedMargin, ExchMiniMargin);
}

// Fills the long and short ratios and leaves the five option amounts, from FixedMargin to
// ExchMiniMargin, unset.
PlatformStru_InstrumentMarginRate& PlatformStru_InstrumentMarginRate::FromCtp(
    const CThostFtdcInstrumentMarginRateField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    InvestorRange = src.InvestorRange;
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    HedgeFlag = src.HedgeFlag;
    LongMarginRatioByMoney = src.LongMarginRatioByMoney;
    LongMarginRatioByVolume = src.LongMarginRatioByVolume;
    ShortMarginRatioByMoney = src.ShortMarginRatioByMoney;
    ShortMarginRatioByVolume = src.ShortMarginRatioByVolume;
    // The flag is only carried along; the ratios above are copied as received and not adjusted for
    // it.
    IsRelative = src.IsRelative;
    return *this;
}

// Fills the fixed option amounts and leaves the four margin ratios unset. InvestorRange and
// IsRelative are not set either and remain zero, so they say nothing about an option record.
PlatformStru_InstrumentMarginRate& PlatformStru_InstrumentMarginRate::FromCtpOption(
    const CThostFtdcOptionInstrTradeCostField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    CopyText(InstrumentID, src.InstrumentID);
    HedgeFlag = src.HedgeFlag;
    FixedMargin = src.FixedMargin;
    MiniMargin = src.MiniMargin;
    Royalty = src.Royalty;
    ExchFixedMargin = src.ExchFixedMargin;
    ExchMiniMargin = src.ExchMiniMargin;
    return *this;
}

void PlatformStru_BrokerTradingParams::Clear() { ZeroFill(*this); }

// Copies the codes that select calculation rules without interpreting them. A code left at the
// zero byte means the record has not been filled, which differs from the character '0'.
PlatformStru_BrokerTradingParams& PlatformStru_BrokerTradingParams::FromCtp(
    const CThostFtdcBrokerTradingParamsField& src) {
    Clear();
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    MarginPriceType = src.MarginPriceType;
    Algorithm = src.Algorithm;
    AvailIncludeCloseProfit = src.AvailIncludeCloseProfit;
    CopyText(CurrencyID, src.CurrencyID);
    OptionRoyaltyPriceType = src.OptionRoyaltyPriceType;
    return *this;
}

// Marks the listed money amounts as unset, so an account that has not been loaded does not look
// like one with a balance of 0. Sums over accounts have to skip the marker, or it would enter the
// total as an amount.
void PlatformStru_TradingAccountInfo::Clear() {
    ZeroFill(*this);
    SetUnset(PreMortgage, PreCredit, PreDeposit, PreBalance, PreMargin, InterestBase, Interest, Deposit,
             Withdraw, FrozenMargin, FrozenCash, FrozenCommission, CurrMargin, CashIn, Commission,
             CloseProfit, PositionProfit, Balance, Available, WithdrawQuota, Reserve);
    SetUnset(Credit, Mortgage, ExchangeMargin, DeliveryMargin, ExchangeDeliveryMargin, ReserveBalance);
    SetUnset(PreFundMortgageIn, PreFundMortgageOut, FundMortgageIn, FundMortgageOut, FundMortgageAvailable,
             MortgageableFund, SpecProductMargin, SpecProductFrozenMargin, SpecProductCommission,
             SpecProductFrozenCommission, SpecProductPositionProfit, SpecProductCloseProfit,
             SpecProductPositionProfitByAlg, SpecProductExchangeMargin);
    SetUnset(StaticProfit, DynamicProfit, RiskDegree, OptionPremium, OptionMarketValue, MarketValueEquity,
             MarketValueAvailable, MarketValueRiskDegree, FactorWithdrawQuota, ExchangeCurrMargin);
}

// ---------------------------------------------------------------------------------------------
// Option exercise and quote requests

void PlatformStru_InputForQuote::Clear() { ZeroFill(*this); }

// Copies the quote request as it was submitted. Text slots without a source keep the zeros from
// Clear and read as empty strings.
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

// Copies the exercise request as entered. Unlike PlatformStru_ExecOrderField, no Account is set
// here, and ExecOrderKey has no constructor from this type.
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

// Carries both ways of naming the target order: FrontID, SessionID and ExecOrderRef on one side,
// ExchangeID and ExecOrderSysID on the other. Both are copied without checking that either is
// complete.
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

// Besides the fields of the request it takes over what was added during processing, such as the
// action time, the local numbers, the status and the message.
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

// Works like the other Format methods: the placeholders and arguments pair up by position, and the
// Txt temporaries last until the call returns. The status prints as a character code, so 'a'
// appears as 97.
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

// Prints the five fields that identify the quote request and its time; ExchangeID is stored in the
// record but does not appear in the line.
std::string PlatformStru_ForQuoteRsp::Format() const {
    return FormatBuffer(
        "TradingDay=[%s],\t InstrumentID=[%s],\t ForQuoteSysID=[%s],\t ForQuoteTime=[%s],\t ActionDay=[%s]",
        Txt(TradingDay).c_str(), Txt(InstrumentID).c_str(), Txt(ForQuoteSysID).c_str(),
        Txt(ForQuoteTime).c_str(), Txt(ActionDay).c_str());
}

// ---------------------------------------------------------------------------------------------
// Keys

OrderKey::OrderKey() { ZeroFill(*this); }

// Identifies an order by owner, instrument, front, session and order reference. The reference
// alone is not enough, because the same one may occur in another session, so all the parts have to
// be filled before the key is built.
OrderKey::OrderKey(const PlatformStru_OrderInfo& order) {
    ZeroFill(*this);
    KeyText(Account, order.Account);
    KeyText(InstrumentID, order.InstrumentID);
    FrontID = order.FrontID;
    SessionID = order.SessionID;
    KeyText(OrderRef, order.OrderRef);
}

// Compares field by field and stops at the first difference, so a later field matters only when
// all earlier ones are equal. Two keys are the same when neither is less than the other. A field
// added to the key must be added here too, or keys differing only in that field would be treated
// as duplicates.
bool OrderKey::operator<(const OrderKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareInts(FrontID, o.FrontID);
    if (!c) c = CompareInts(SessionID, o.SessionID);
    if (!c) c = CompareSlot(OrderRef, o.OrderRef);
    return c < 0;
}

ExecOrderKey::ExecOrderKey() { ZeroFill(*this); }

// Same scheme as OrderKey with the exercise reference in place of the order reference. The
// separate type keeps the two kinds of order from being mixed in one lookup.
ExecOrderKey::ExecOrderKey(const PlatformStru_ExecOrderField& order) {
    ZeroFill(*this);
    KeyText(Account, order.Account);
    KeyText(InstrumentID, order.InstrumentID);
    FrontID = order.FrontID;
    SessionID = order.SessionID;
    KeyText(ExecOrderRef, order.ExecOrderRef);
}

// The fields are ranked as in OrderKey, so entries of one account and instrument lie next to each
// other.
bool ExecOrderKey::operator<(const ExecOrderKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareInts(FrontID, o.FrontID);
    if (!c) c = CompareInts(SessionID, o.SessionID);
    if (!c) c = CompareSlot(ExecOrderRef, o.ExecOrderRef);
    return c < 0;
}

TradeKey::TradeKey() { ZeroFill(*this); }

// Direction and HedgeFlag belong to the key along with date and number, so two records with the
// same trade number but opposite directions remain two entries.
TradeKey::TradeKey(const PlatformStru_TradeInfo& trade) {
    ZeroFill(*this);
    KeyText(Account, trade.Account);
    KeyText(InstrumentID, trade.InstrumentID);
    KeyText(TradeDate, trade.TradeDate);
    KeyText(TradeID, trade.TradeID);
    Direction = trade.Direction;
    HedgeFlag = trade.HedgeFlag;
}

// Dates in the fixed eight-digit form have equal length, so their byte order is also their order
// in time. Trade numbers compare by length first, then by bytes.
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

// Leaves out trade number, date and hedge flag on purpose of grouping: trades with equal account,
// exchange, instrument, direction and offset give the same key, even if their hedge flags differ.
TradeTotalKey::TradeTotalKey(const PlatformStru_TradeInfo& trade) {
    ZeroFill(*this);
    KeyText(Account, trade.Account);
    KeyText(ExchangeID, trade.ExchangeID);
    KeyText(InstrumentID, trade.InstrumentID);
    Direction = trade.Direction;
    OffsetFlag = trade.OffsetFlag;
}

// Must fill the same fields in the same way as the constructor from a trade, otherwise a trade
// would not find the total it belongs to.
TradeTotalKey::TradeTotalKey(const PlatformStru_TradeTotalInfo& total) {
    ZeroFill(*this);
    KeyText(Account, total.Account);
    KeyText(ExchangeID, total.ExchangeID);
    KeyText(InstrumentID, total.InstrumentID);
    Direction = total.Direction;
    OffsetFlag = total.OffsetFlag;
}

// The exchange ranks before the instrument here, unlike in the other keys, so an account's totals
// are grouped by exchange.
bool TradeTotalKey::operator<(const TradeTotalKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(ExchangeID, o.ExchangeID);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareBytes(Direction, o.Direction);
    if (!c) c = CompareBytes(OffsetFlag, o.OffsetFlag);
    return c < 0;
}

PositionKey::PositionKey() { ZeroFill(*this); }

// PositionDate is not part of the key, so two rows of one account, instrument, direction and hedge
// flag that differ only in PositionDate produce equal keys. Delegating to the constructor below
// keeps one single place where the fields are filled.
PositionKey::PositionKey(const PlatformStru_Position& position)
    : PositionKey(position.Account, position.InstrumentID, position.PosiDirection, position.HedgeFlag) {}

// Takes plain pointers, so the width of the source slots is not known here; this is why the From
// variant of the copy is used instead of KeyText.
PositionKey::PositionKey(const char* account, const char* instrumentID, char posiDirection, char hedgeFlag) {
    ZeroFill(*this);
    CopyTextTrimmedFrom(Account, account);
    CopyTextTrimmedFrom(InstrumentID, instrumentID);
    PosiDirection = posiDirection;
    HedgeFlag = hedgeFlag;
}

// Finds the position an order works on. Opening: a buy leads to Long, a sell to Short. Closing
// reverses this: a buy with offset '3' leads to Short, a sell with '1' to Long. Only Long or Short
// can result, so a position stored under another direction code is not matched by an order.
PositionKey::PositionKey(const PlatformStru_OrderInfo& order) {
    ZeroFill(*this);
    KeyText(Account, order.Account);
    KeyText(InstrumentID, order.InstrumentID);
    // Anything other than Buy is handled as a sell, an unfilled direction included.
    const bool buy = order.Direction == CtpDirection::Buy;
    bool closing = false;
    // Only the first offset character is examined. The listed codes count as closing; any other
    // value, '0' or an empty flag included, is handled as opening.
    switch (order.CombOffsetFlag[0]) {
    case '1': case '2': case '3': case '4': case '6':
        closing = true;
        break;
    default:
        break;
    }
    // Closing buys take from the short position, closing sells from the long one.
    if (closing)
        PosiDirection = buy ? CtpPosiDirection::Short : CtpPosiDirection::Long;
    else
        PosiDirection = buy ? CtpPosiDirection::Long : CtpPosiDirection::Short;
    // The first character of the hedge flags stands for the whole order, so the key of a multi-leg
    // order follows its first leg.
    HedgeFlag = order.CombHedgeFlag[0];
}

// All four fields take part, so long and short positions in one instrument, or the same position
// under two hedge flags, are kept as separate entries.
bool PositionKey::operator<(const PositionKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareBytes(PosiDirection, o.PosiDirection);
    if (!c) c = CompareBytes(HedgeFlag, o.HedgeFlag);
    return c < 0;
}

PositionDetailKey::PositionDetailKey() { ZeroFill(*this); }

// A lot is identified by its opening date and trade number together with the direction, trade type
// and hedge flag. OpenDate is needed next to TradeID so that a number used again on another day
// does not merge two lots.
PositionDetailKey::PositionDetailKey(const PlatformStru_PositionDetail& detail) {
    ZeroFill(*this);
    KeyText(Account, detail.Account);
    KeyText(InstrumentID, detail.InstrumentID);
    KeyText(OpenDate, detail.OpenDate);
    KeyText(TradeID, detail.TradeID);
    Direction = detail.Direction;
    TradeType = detail.TradeType;
    HedgeFlag = detail.HedgeFlag;
}

// Sorts the lots of one account and instrument by opening date, so older lots come first. TradeID
// goes through CompareValueText, unlike in TradeKey, so the two key types need not put the same
// trade numbers in the same order.
bool PositionDetailKey::operator<(const PositionDetailKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareSlot(OpenDate, o.OpenDate);
    if (!c) c = CompareValueText(TradeID, o.TradeID);  // numerically when both are numbers
    if (!c) c = CompareBytes(Direction, o.Direction);
    if (!c) c = CompareBytes(TradeType, o.TradeType);
    if (!c) c = CompareBytes(HedgeFlag, o.HedgeFlag);
    return c < 0;
}
