/*
 * Turns CTP position, position-detail and combination-detail records into the platform's own
 * records and derives the keys that identify positions and details. Each FromCtp clears its record
 * first, then copies field by field, and stores the investor ID a second time as Account, the
 * leading part of both keys. A PositionKey can be built from a position, from loose parts or from
 * an order, which lets an order be matched to the position it opens or closes. PositionDetailKey
 * also defines the sort order of the details.
 */
#include "terminal/trading/PlatformStru_Positions.h"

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

PlatformStru_Position& PlatformStru_Position::FromCtp(const CThostFtdcInvestorPositionField& src) {
    // Must stay first: it wipes what an earlier use of the record left behind, and run later it
    // would erase the copied values.
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    PosiDirection = src.PosiDirection;
    HedgeFlag = src.HedgeFlag;
    PositionDate = src.PositionDate;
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
    // CTP's record is keyed by investor, so the investor ID doubles as the platform account;
    // PositionKey reads Account, not InvestorID.
    CopyText(Account, src.InvestorID);
    reserved584 = 0;
    return *this;
}

PlatformStru_PositionDetail& PlatformStru_PositionDetail::FromCtp(
    const CThostFtdcInvestorPositionDetailField& src) {
    Clear();
    CopyText(InstrumentID, src.InstrumentID);
    CopyText(BrokerID, src.BrokerID);
    CopyText(InvestorID, src.InvestorID);
    HedgeFlag = src.HedgeFlag;
    Direction = src.Direction;
    CopyText(OpenDate, src.OpenDate);
    // Trade numbers take the trimming copy, unlike the other texts here; PositionDetailKey later
    // compares them as values.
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
    // Reads this record's own Margin, so it has to follow the assignment of Margin above; earlier
    // it would pick up the cleared value.
    DetailMargin = Margin;
    reserved424 = 0;
    return *this;
}

// Zeroing comes first because it covers the whole record and would wipe the no-value markers set
// after it. SettlementID, RecordID and UpdateSeq get no marker and rest at 0.
void PlatformStru_PositionDetailComb::Clear() {
    ZeroFill(*this);
    SetUnset(Margin, ExchMargin, MarginRateByMoney, MarginRateByVolume);
    SetUnsetInt(TotalAmt, LegID, LegMultiple);
}

// Replaces the whole record. RecordID, UpdateSeq and IsToday have no source here and end up 0, so
// a caller that needs them must set them after this call.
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
    // Shares its byte with IsNew, so a freshly converted record also has IsNew at 0.
    reserved248 = 0;
    return *this;
}

// Keys

PositionKey::PositionKey(const PlatformStru_Position& position)
    : PositionKey(position.Account, position.InstrumentID, position.PosiDirection, position.HedgeFlag) {}

// The position constructor delegates here, so keys from a record and keys from loose parts are
// built by the same steps and compare equal for equal input.
PositionKey::PositionKey(const char* account, const char* instrumentID, char posiDirection, char hedgeFlag) {
    ZeroFill(*this);
    CopyTextTrimmedFrom(Account, account);
    CopyTextTrimmedFrom(InstrumentID, instrumentID);
    PosiDirection = posiDirection;
    HedgeFlag = hedgeFlag;
}

// Finds the position an order acts on, from its direction and offset. A buy with offset '1' is a
// closing buy and gives Short; a sell with offset '0' is an opening sell and gives Short too.
PositionKey::PositionKey(const PlatformStru_OrderInfo& order) {
    ZeroFill(*this);
    KeyText(Account, order.Account);
    KeyText(InstrumentID, order.InstrumentID);
    // Anything other than Buy is handled as a sell.
    const bool buy = order.Direction == CtpDirection::Buy;
    bool closing = false;
    // Only the first character of the combined flag counts. Values not listed, an empty flag
    // included, are treated as opening.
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
    HedgeFlag = order.CombHedgeFlag[0];
}

PositionDetailKey::PositionDetailKey() { ZeroFill(*this); }

// Volume, prices and margins are left out of the key, so a detail keeps its key while those
// change.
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

// Compares part by part; c stays 0 until the first difference, which decides. Details of one
// account and instrument therefore sort together, then by open date. With trade numbers "9" and
// "10" the numeric comparison puts "9" first, where plain text order would put "10" first.
bool PositionDetailKey::operator<(const PositionDetailKey& o) const {
    int c = CompareSlot(Account, o.Account);
    if (!c) c = CompareSlot(InstrumentID, o.InstrumentID);
    if (!c) c = CompareSlot(OpenDate, o.OpenDate);
    if (!c) c = CompareValueText(TradeID, o.TradeID);  // numerically when both are numbers
    if (!c) c = CompareBytes(Direction, o.Direction);
    if (!c) c = CompareBytes(TradeType, o.TradeType);
    if (!c) c = CompareBytes(HedgeFlag, o.HedgeFlag);
    // Equal keys give false in both directions, which ordered containers need to recognise a
    // duplicate.
    return c < 0;
}
