/*
 * Keeps one position record per account, instrument, side and hedge flag and moves it with orders,
 * trades, quotes, rates, exercise orders and query answers. Orders are booked as the difference
 * from their previous state, trades with the help of the snapshots from the detail matching, so
 * the details must be matched before the positions are updated. Amounts without value are held as
 * DBL_MAX until a recomputation can fill them. Touch gives a changed record a new sequence number,
 * by which pollers notice it. The totals for the funds read an index of record pointers, rebuilt
 * when the set of records changes.
 */
#include "terminal/datamgr/PlatformDataMgr_Positions.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "terminal/datamgr/PlatformDataMgr_Orders.h"
#include "terminal/datamgr/PositionCalc.h"
#include "terminal/util/Tools.h"

namespace {

// Stops at the end of the field if there is no terminating zero, so a completely filled field is
// read whole without running on. TEXT takes the size with sizeof and therefore works on char
// arrays only; for a pointer it would get the pointer's size.
std::string Text(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }
#define TEXT(f) Text(f, sizeof(f))

// a - b, without value when b has none. The test is needed because negating DBL_MAX would turn the
// mark into a huge negative number.
double Minus(double a, double b) { return IsInvalidDouble(b) ? DBL_MAX : SaturatingAdd(a, -b); }

// The order direction of a side's opening orders and of its details: '0' for long.
char SideDirection(char side) { return side == '2' ? '0' : '1'; }
// The order direction that closes a side.
char ClosingDirection(char side) { return side == '2' ? '1' : '0'; }

// A detail counts toward a position when account, instrument and hedge flag agree and its order
// direction fits the side: side '2' goes with direction '0', any other side with '1'.
bool DetailBelongsTo(const PlatformStru_PositionDetail& d, const PlatformStru_Position& p) {
    return strncmp(d.Account, p.Account, sizeof(p.Account)) == 0 &&
           strncmp(d.InstrumentID, p.InstrumentID, sizeof(p.InstrumentID)) == 0 && d.HedgeFlag == p.HedgeFlag &&
           d.Direction == SideDirection(p.PosiDirection);
}

// field := field + current - old, no value once an input has none (an old value of a new
// detail counts 0). A field without value stays so until a recomputation.
bool MoveByDetail(double& field, double current, double old, bool oldIsNew) {
    // A field of 5000 ends at 4700 when a detail goes from 1200 to 900, and at 5900 when a new
    // detail brings 900. The return value tells whether the field really moved, so that an
    // unchanged position need not be touched.
    if (IsInvalidDouble(field)) return false;
    double v;
    if (IsInvalidDouble(current) || (!oldIsNew && IsInvalidDouble(old)))
        v = DBL_MAX;
    else
        v = SaturatingAdd(Minus(current, oldIsNew ? 0.0 : old), field);
    if (v == field) return false;
    field = v;
    return true;
}

}  // namespace

CPlatformDataMgr_Positions::CPlatformDataMgr_Positions(std::atomic<int>* recordIDCounter,
                                                       std::atomic<int>* updateSeqCounter, IPositionSources* sources,
                                                       bool useSettlementPrice)
    : m_pSources(sources), m_UseSettlementPrice(useSettlementPrice), m_Positions(recordIDCounter, updateSeqCounter) {}

// GetPositionKeysOfInstrument answers 1 while the set's last sequence number is the one the caller
// knows, so a change that is not marked here stays unseen by pollers until some other record
// changes.
void CPlatformDataMgr_Positions::Touch(PlatformStru_Position& p) { p.UpdateSeq = m_Positions.MarkChanged(p.RecordID); }

// --- orders ------------------------------------------------------------------------------------

void CPlatformDataMgr_Positions::UpdateByOrder(const PlatformStru_OrderInfo& order,
                                               const PlatformStru_OrderInfo& previous,
                                               const PlatformStru_InstrumentInfo& instrument) {
    // Books only the step from previous to order, so previous must be the state that was booked
    // last; an older one would count part of the order twice. A previous state with EmptyFlag set
    // means that nothing has been booked yet.
    CCritSecGuard guard(m_Lock);
    const char offset = order.CombOffsetFlag[0];
    const char side = OrderPositionSide(order.Direction, offset);
    if (!side) return;
    const std::string account = TEXT(order.Account);
    const char hedge = order.CombHedgeFlag[0];

    struct Part {
        std::string InstrumentID;
        char Side;
        double Margin, PrevMargin, Commission, PrevCommission;
    };
    std::vector<Part> parts;
    if (instrument.ProductClass == '3') {
        std::string leg1, leg2;
        // A combination order is booked on its two legs: the first on the order's own side, the
        // second on the opposite one, each with its own frozen margin and commission. An ID that
        // cannot be split books nothing.
        if (!m_pSources->SplitCombInstrumentID(TEXT(order.InstrumentID), leg1, leg2)) return;
        parts.push_back({leg1, side, order.leg1FreezeMargin, previous.leg1FreezeMargin, order.leg1FreezeCommission,
                         previous.leg1FreezeCommission});
        parts.push_back({leg2, OppositeSide(side), order.leg2FreezeMargin, previous.leg2FreezeMargin,
                         order.leg2FreezeCommission, previous.leg2FreezeCommission});
    } else {
        parts.push_back({TEXT(order.InstrumentID), side, order.freezeMargin, previous.freezeMargin,
                         order.freezeCommission, previous.freezeCommission});
    }
    for (const Part& part : parts) {
        PlatformStru_Position* p = nullptr;
        // A side without a record is passed over. When a trade creates the record later,
        // RecalcFrozenByOrders counts these orders from the orders store.
        if (!m_Positions.GetPtr(PositionKey(account.c_str(), part.InstrumentID.c_str(), part.Side, hedge), p)) continue;
        ApplyOrderToSide(*p, order, previous, part.Margin, part.PrevMargin, part.Commission, part.PrevCommission);
    }
}

// Moves one side's frozen margin and commission and, for close orders, its frozen lots as well.
// Amounts and lots alike move by adding the new state and taking off the previous one.
void CPlatformDataMgr_Positions::ApplyOrderToSide(PlatformStru_Position& p, const PlatformStru_OrderInfo& order,
                                                  const PlatformStru_OrderInfo& previous, double margin,
                                                  double prevMargin, double commission, double prevCommission) {
    const char offset = order.CombOffsetFlag[0];
    const bool hasPrevious = !previous.EmptyFlag;
    if (offset != '0' && !IsCloseOffsetFlag(offset)) return;
    // Open and close orders both weigh on the side's frozen amounts, as the rebuild from the
    // orders store counts them; a close order's margin is 0, its commission is not.
    bool valid = false;
    auto move = [&](double& field, double now, double before) {
        // A field without value stays so, as no difference can bring it back; UpdateByRate has it
        // rebuilt. Otherwise 3000 frozen, with an order going from 2000 to 1200, becomes 2200. The
        // valid flag notes that at least one field could move.
        if (IsInvalidDouble(field)) return;
        valid = true;
        field = SaturatingAdd(field, now);
        if (hasPrevious) field = Minus(field, before);
    };
    move(p.FrozenMargin, margin, prevMargin);
    move(p.FrozenCommission, commission, prevCommission);
    if (offset == '0') {
        if (valid) Touch(p);
        return;
    }
    // The slots hold the change in lots for close orders with flag '3' (slot 1), flag '4' (slot 2)
    // and the other close flags (slot 0). An order with flag '3' whose VolumeTotal falls from 5 to
    // 2 gives 2 - 5 = -3 in slot 1. Once HoldsAtFront is false for the new state, only the
    // previous state's -5 counts, which frees all its lots.
    int d[3] = {0, 0, 0};
    auto contribute = [&d](const PlatformStru_OrderInfo& o, int sign) {
        if (!HoldsAtFront(o)) return;
        const char f = o.CombOffsetFlag[0];
        const int slot = f == '3' ? 1 : f == '4' ? 2 : 0;
        d[slot] += sign * o.VolumeTotal;
    };
    contribute(order, 1);
    if (hasPrevious) contribute(previous, -1);
    AddCloseOrderVolume(p, d[0], d[1], d[2]);
    Touch(p);
}

// Asks for the orders in the direction that closes this side, '1' for side '2'. If the source
// reports a failure, the frozen volumes are left as they are and the result is false.
bool CPlatformDataMgr_Positions::RefreshCloseFrozenVolume(PlatformStru_Position& p) {
    int a = 0, b = 0, c = 0;
    if (m_pSources->GetCloseOrderVolume(TEXT(p.Account), TEXT(p.InstrumentID), ClosingDirection(p.PosiDirection), a, b,
                                        c, p.HedgeFlag) != 0)
        return false;
    SetCloseFrozenVolume(p, a, b, c);
    return true;
}

// The full rebuild from the orders, for a record that missed earlier orders or has a frozen amount
// without value. The fields restart from 0, so unlike ApplyOrderToSide it can be repeated without
// counting an order twice.
void CPlatformDataMgr_Positions::RecalcFrozenByOrders(PlatformStru_Position& p) {
    if (p.InstrumentID[0] == 0 || (p.PosiDirection != '2' && p.PosiDirection != '3')) return;
    // The copy lets the bytewise comparison at the end decide whether anything changed, so a
    // rebuild with the same result leaves the sequence number alone.
    const PlatformStru_Position before = p;
    p.LongFrozenAmount = p.ShortFrozenAmount = p.FrozenMargin = p.FrozenCommission = p.FrozenCash = 0.0;
    p.LongFrozen = p.ShortFrozen = p.CombPosition = p.CombLongFrozen = p.CombShortFrozen = 0;
    m_pSources->GetFrozenMarginCommission(TEXT(p.Account), TEXT(p.InstrumentID), SideDirection(p.PosiDirection),
                                          p.HedgeFlag, p.FrozenMargin, p.FrozenCommission);
    RefreshCloseFrozenVolume(p);
    if (memcmp(&before, &p, sizeof(p)) != 0) Touch(p);
}

// --- trades ------------------------------------------------------------------------------------

PlatformStru_Position* CPlatformDataMgr_Positions::CreateFromTrade(const PlatformStru_TradeInfo& t, char side,
                                                                   const PlatformStru_InstrumentInfo& inst) {
    PlatformStru_Position p;
    memcpy(p.InstrumentID, t.InstrumentID, sizeof(p.InstrumentID));
    memcpy(p.BrokerID, t.BrokerID, sizeof(p.BrokerID));
    memcpy(p.InvestorID, t.InvestorID, sizeof(p.InvestorID));
    memcpy(p.Account, t.Account, sizeof(p.Account));
    p.PosiDirection = side;
    p.HedgeFlag = t.HedgeFlag;
    p.PositionDate = '1';
    snprintf(p.TradingDay, sizeof(p.TradingDay), "%s", m_pSources->GetTradingDay().c_str());
    p.SettlementID = t.SettlementID;
    CopyInstrumentFields(p, inst);
    // The record needs real zeros to start from: the trade update adds onto these fields, and an
    // amount marked as without value would not take the trade's share.
    p.Position = p.TodayPosition = p.YdPosition = p.YdPositionRemain = p.OpenVolume = p.CloseVolume = 0;
    p.LongFrozen = p.ShortFrozen = p.CombPosition = p.CombLongFrozen = p.CombShortFrozen = 0;
    p.StrikeFrozen = p.AbandonFrozen = 0;
    for (double* f : {&p.OpenAmount, &p.CloseAmount, &p.PositionCost, &p.OpenCost, &p.LongFrozenAmount,
                      &p.ShortFrozenAmount, &p.FrozenMargin, &p.FrozenCommission, &p.FrozenCash, &p.Commission,
                      &p.PreMargin, &p.UseMargin, &p.UseMarginEx, &p.ExchangeMargin, &p.CashIn, &p.PositionProfit,
                      &p.CloseProfit, &p.CloseProfitByDate, &p.CloseProfitByTrade, &p.PositionProfitByTrade,
                      &p.TotalProfitByDate, &p.AveragePositionPrice, &p.AverageOpenPrice, &p.StrikeFrozenAmount,
                      &p.StrikeFrozenCommission, &p.StrikeFrozenMargin})
        *f = 0.0;
    m_Positions.NewOrUpdate(p);
    PlatformStru_Position* stored = nullptr;
    m_Positions.GetPtr(PositionKey(p), stored);
    return stored;
}

void CPlatformDataMgr_Positions::UpdateByTrade(const PlatformStru_TradeInfo& t,
                                               const PositionDetailChanges& changed,
                                               const PlatformStru_InstrumentInfo& inst) {
    CCritSecGuard guard(m_Lock);
    // The details must already be matched against this trade: changed holds their earlier states,
    // and m_pSources returns the current ones. Volumes and costs are booked first, because the
    // averages and the position profit build on them.
    const char side = TradePositionSide(t.Direction, t.OffsetFlag);
    if (t.InstrumentID[0] == 0 || !side) return;
    PlatformStru_Position* p = nullptr;
    const bool existed = m_Positions.GetPtr(PositionKey(t.Account, t.InstrumentID, side, t.HedgeFlag), p);
    if (!existed && !(p = CreateFromTrade(t, side, inst))) return;
    const int vm = inst.VolumeMultiple;

    // The lots the details lost, today's and older ones apart. The details' close matching
    // decides which lots a close takes (on CZCE and DCE it may take today's lots first), so
    // the position follows them whenever they account for the whole trade.
    struct Lost {
        // Old points into the caller's map of changes, so this list must not outlive the call.
        const PlatformStru_PositionDetail* Old;
        PlatformStru_PositionDetail Current;
        int N;
    };
    std::vector<Lost> lost;
    TradeVolumeSplit split;
    bool fits = false;
    if (t.OffsetFlag != '0') {
        TradeVolumeSplit byDetails;
        for (const auto& kv : changed) {
            PlatformStru_PositionDetail cur;
            if (!m_pSources->GetPositionDetail(kv.first, cur) || !DetailBelongsTo(cur, *p)) continue;
            // Lots lost are the earlier volume less the current one: 5 before and 2 now give 3. A
            // new detail counts as 0 before and drops out with the gains. Legs moved by a
            // combination break-up lie in the other direction than the closed lots and already
            // fail DetailBelongsTo.
            const int n = (kv.second.IsNew ? 0 : kv.second.Volume) - cur.Volume;
            if (n <= 0) continue;
            lost.push_back({&kv.second, cur, n});
            (cur.IsToday ? byDetails.TodayPart : byDetails.YdPart) += n;
        }
        // For a close of 5, details that lost 2 of today's lots and 3 older ones give the split
        // directly. If they lost only 4, or a close with flag '3' took older lots, the split comes
        // from the flag and the position's own volumes instead.
        if (byDetails.TodayPart + byDetails.YdPart == t.Volume && (t.OffsetFlag != '3' || byDetails.YdPart == 0)) {
            split = byDetails;
            fits = CheckCloseSplit(*p, split);
        } else {
            fits = SplitTradeVolume(t.OffsetFlag, t.Volume, *p, split);
        }
    } else {
        fits = SplitTradeVolume(t.OffsetFlag, t.Volume, *p, split);
    }
    // If no split fits, the trade is not booked at all rather than in part; the volumes are
    // untouched up to here.
    if (!fits) return;

    if (t.OffsetFlag == '0') {
        // 2 lots at 3500 with a multiplier of 10 make 70000. Position cost and open cost rise by
        // the same amount here; they part when older lots are closed, below.
        const double amount = (split.Opened * t.Price) * vm;
        p->Position += split.Opened;
        p->TodayPosition += split.Opened;
        p->OpenVolume += split.Opened;
        p->OpenAmount = SaturatingAdd(p->OpenAmount, amount);
        p->PositionCost = SaturatingAdd(p->PositionCost, amount);
        p->OpenCost = SaturatingAdd(p->OpenCost, amount);
    } else {
        const int closed = split.TodayPart + split.YdPart;
        p->Position -= closed;
        p->TodayPosition -= split.TodayPart;
        p->YdPositionRemain -= split.YdPart;
        p->CloseVolume += closed;
        p->CloseAmount = SaturatingAdd(p->CloseAmount, (closed * t.Price) * vm);
        for (const Lost& l : lost) {
            const PlatformStru_PositionDetail& cur = l.Current;
            // Today's lots stand in the position cost at their open price, older ones at the last
            // settlement price, while the open cost uses the open price for both. Closing 2 older
            // lots opened at 3400 and settled at 3500, multiplier 10, takes 70000 off the position
            // cost and 68000 off the open cost.
            const double price = cur.IsToday ? cur.OpenPrice : cur.LastSettlementPrice;
            p->PositionCost = Minus(p->PositionCost, IsInvalidDouble(price) ? DBL_MAX : (l.N * price) * vm);
            p->OpenCost = Minus(p->OpenCost, (l.N * cur.OpenPrice) * vm);
            // A detail's close profit is a running total, so this trade's share is its growth
            // since the snapshot.
            const double byDate = Minus(cur.CloseProfitByDate, l.Old->CloseProfitByDate);
            p->CloseProfit = SaturatingAdd(p->CloseProfit, byDate);
            p->CloseProfitByDate = SaturatingAdd(p->CloseProfitByDate, byDate);
            p->CloseProfitByTrade =
                SaturatingAdd(p->CloseProfitByTrade, Minus(cur.CloseProfitByTrade, l.Old->CloseProfitByTrade));
        }
    }
    UpdateAveragePrices(*p, vm);
    // A record created above missed the orders that came before it, since UpdateByOrder passes
    // over absent sides, and counts them from the store now. An existing record has its orders
    // booked already and passes zero changes.
    if (existed)
        AddCloseOrderVolume(*p, 0, 0, 0);
    else
        RecalcFrozenByOrders(*p);
    PlatformStru_DepthMarketData quote;
    if (m_pSources->GetQuotInfo(TEXT(t.InstrumentID), quote))
        UpdatePositionProfit(*p, inst, quote, true, m_UseSettlementPrice);
    UpdateMarginByDetails(*p, changed);
    if (!IsInvalidDouble(p->Commission)) p->Commission = SaturatingAdd(p->Commission, t.TradeCommission);
    UpdateStrikeFrozenAmount(*p, inst);
    Touch(*p);
}

void CPlatformDataMgr_Positions::UpdateMarginByDetails(PlatformStru_Position& p,
                                                       const PositionDetailChanges& changed) {
    // Moves the three margins by the change of each detail, on other positions too: a combination
    // break-up adds ordinary lots on the opposite leg, whose position this trade would otherwise
    // not reach. Details with TradeType '4' are left out.
    if (p.PosiDirection != '2' && p.PosiDirection != '3') return;
    bool ownChanged = false;
    std::map<std::string, bool> optionOf;  // instrument -> option
    for (const auto& kv : changed) {
        PlatformStru_PositionDetail cur;
        if (!m_pSources->GetPositionDetail(kv.first, cur) || cur.TradeType == '4') continue;
        const PlatformStru_PositionDetail& old = kv.second;
        const std::string id = TEXT(cur.InstrumentID);
        auto o = optionOf.find(id);
        if (o == optionOf.end()) {
            PlatformStru_InstrumentInfo inst;
            o = optionOf.emplace(id, m_pSources->GetInstrumentInfo(id, inst) && IsOptionClass(inst.ProductClass)).first;
        }
        // A futures lot's second margin is its margin, as a queried detail has it; a lot
        // opened by a trade carries none of its own. Only options compute their own.
        const double curEx = o->second ? cur.MarginEx : cur.Margin;
        const double oldEx = o->second ? old.MarginEx : old.Margin;

        PlatformStru_Position* target = &p;
        const bool own = DetailBelongsTo(cur, p);
        if (!own) {
            const char side = cur.Direction == '0' ? '2' : '3';
            if (!m_Positions.GetPtr(PositionKey(cur.Account, cur.InstrumentID, side, cur.HedgeFlag), target)) continue;
        }
        bool moved = false;
        for (int i = 0; i < 3; ++i) {
            double& field = i == 0 ? target->UseMargin : i == 1 ? target->UseMarginEx : target->ExchangeMargin;
            const double now = i == 0 ? cur.Margin : i == 1 ? curEx : cur.ExchMargin;
            const double before = i == 0 ? old.Margin : i == 1 ? oldEx : old.ExchMargin;
            if (MoveByDetail(field, now, before, old.IsNew)) {
                moved = true;
                if (!own) Touch(*target);
            }
        }
        ownChanged |= own && moved;
    }
    if (ownChanged) Touch(p);
}

// --- quotes ------------------------------------------------------------------------------------

bool CPlatformDataMgr_Positions::SetMarginsFromDetails(PlatformStru_Position& p, bool option) {
    // Replaces the three margins with the amounts from the details, where UpdateMarginByDetails
    // only moves them. They start without value, so if the source fills none, the position's
    // margins lose their value as well.
    double margin = DBL_MAX, marginEx = DBL_MAX, exch = DBL_MAX;
    m_pSources->GetPositionMargins(TEXT(p.InstrumentID), TEXT(p.Account), SideDirection(p.PosiDirection), p.HedgeFlag,
                                   margin, marginEx, exch);
    if (!option) marginEx = margin;
    bool changed = p.UseMargin != margin || p.UseMarginEx != marginEx || p.ExchangeMargin != exch;
    p.UseMargin = margin;
    p.UseMarginEx = marginEx;
    p.ExchangeMargin = exch;
    return changed;
}

namespace {

// Inputs given whole by the caller.
class GivenQuoteInputs : public CQuoteInputs {
public:
    GivenQuoteInputs(const PlatformStru_InstrumentInfo& instrument, const PlatformStru_BrokerTradingParams& params)
        : m_Instrument(instrument), m_Params(params) {}

protected:
    bool FetchInstrument(PlatformStru_InstrumentInfo& out) override {
        out = m_Instrument;
        return true;
    }
    void FetchParams(PlatformStru_BrokerTradingParams& out) override { out = m_Params; }

private:
    const PlatformStru_InstrumentInfo& m_Instrument;
    const PlatformStru_BrokerTradingParams& m_Params;
};

}  // namespace

void CPlatformDataMgr_Positions::UpdateByQuot(const PlatformStru_DepthMarketData& quote,
                                              const PlatformStru_InstrumentInfo& inst, bool force,
                                              const PlatformStru_BrokerTradingParams& params) {
    GivenQuoteInputs inputs(inst, params);
    CCritSecGuard guard(m_Lock);
    UpdateByQuot_Locked(quote, TEXT(quote.InstrumentID), force, inputs);
}

void CPlatformDataMgr_Positions::UpdateByQuot(const PlatformStru_DepthMarketData& quote,
                                              const std::string& instrumentID, CQuoteInputs& inputs) {
    // Most quotes are of instruments with neither a position nor an option price: no lock taken.
    if (!m_Positions.HoldsInstrument(instrumentID) && !m_OptionPriceIDs.Contains(instrumentID)) return;
    // The look before the lock is only a filter. UpdateByQuot_Locked searches again under the
    // lock, as records may have come or gone in between.
    CCritSecGuard guard(m_Lock);
    UpdateByQuot_Locked(quote, instrumentID, false, inputs);
}

void CPlatformDataMgr_Positions::UpdateByQuot_Locked(const PlatformStru_DepthMarketData& quote, const std::string& id,
                                                     bool force, CQuoteInputs& inputs) {
    const auto price = m_OptionPrices.find(id);
    const std::set<int>* ids = nullptr;
    m_Positions.GetIDsOfInstrument(id, ids);
    if (price == m_OptionPrices.end() && !ids) return;
    const PlatformStru_InstrumentInfo* instrument = inputs.Instrument();
    if (!instrument) return;
    const PlatformStru_InstrumentInfo& inst = *instrument;
    const bool option = IsOptionClass(inst.ProductClass);
    // Stored before the check for records, so that an existing option price entry stays current
    // even while the instrument has no position record.
    if (option && price != m_OptionPrices.end()) SetOptionPrice(price->second, &quote);
    if (!ids) return;
    for (int id : *ids) {
        PlatformStru_Position* p = nullptr;
        if (!m_Positions.GetPtrByID(id, p)) continue;
        bool changed = UpdatePositionProfit(*p, inst, quote, force, m_UseSettlementPrice);
        // Short options follow the price with their margin; a margin that a trade before the
        // first quote left without value is taken from the details once their price arrived.
        const bool refill =
            IsInvalidDouble(p->UseMargin) || IsInvalidDouble(p->UseMarginEx) || IsInvalidDouble(p->ExchangeMargin);
        if ((option && p->PosiDirection == '3' && inputs.Params().OptionRoyaltyPriceType == '5') || refill)
            changed |= SetMarginsFromDetails(*p, option);
        // The mark lets UpdateMarginByRate compute this margin again although it now has a value;
        // a finished query of the instrument removes it.
        if (refill && !IsInvalidDouble(p->UseMargin)) m_MarginFromDetails.insert(PositionKey(*p));
        if (changed) Touch(*p);
    }
}

// --- query -------------------------------------------------------------------------------------

void CPlatformDataMgr_Positions::OnRspQryPosition(PlatformStru_Position& r, int noRecord, bool isLast) {
    CCritSecGuard guard(m_Lock);
    if (noRecord == 0) {
        PlatformStru_InstrumentInfo inst;
        // Rows of unknown instruments and of combinations (ProductClass '3') are dropped by
        // setting noRecord. They still go on to QueryAnswer, because isLast may come with such a
        // row and has to end the query.
        if (!m_pSources->GetInstrumentInfo(TEXT(r.InstrumentID), inst) || inst.ProductClass == '3') {
            noRecord = -1;
        } else {
            CopyInstrumentFields(r, inst);
            PlatformStru_Position* buffered = nullptr;
            // Several rows can share one key. A later one is added to the buffered record and then
            // marked as no record, so that it is not stored beside the sum.
            if (m_Positions.GetQueryPtr(PositionKey(r), buffered)) {
                AccumulatePosition(*buffered, r);
                noRecord = -1;
            }
        }
    }
    m_Positions.QueryAnswer(r, noRecord != 0, isLast);
    if (!isLast) return;
    // Queried margins replace the refilled ones.
    const std::string& filter = m_Positions.GetQueryFilter();
    // erase returns the next element, so the iterator moves on in both branches. An empty filter
    // drops all marks, another one only those of its instrument.
    for (auto it = m_MarginFromDetails.begin(); it != m_MarginFromDetails.end();)
        it = filter.empty() || filter == PlatformDataSetKeyInstrument(*it) ? m_MarginFromDetails.erase(it) : ++it;
    for (const std::string& id : m_Positions.GetQueryInstruments()) {
        PlatformStru_InstrumentInfo inst;
        if (!m_pSources->GetInstrumentInfo(id, inst)) break;
        PlatformStru_DepthMarketData quote;
        const bool hasQuote = m_pSources->GetQuotInfo(id, quote);
        const std::set<int>* ids = nullptr;
        if (!m_Positions.GetIDsOfInstrument(id, ids)) continue;
        for (int rid : *ids) {
            PlatformStru_Position* p = nullptr;
            if (!m_Positions.GetPtrByID(rid, p)) continue;
            // With 8 lots of which 3 are today's, 5 older ones remain.
            p->YdPositionRemain = p->Position - p->TodayPosition;
            RefreshCloseFrozenVolume(*p);
            if (p->Position > 0 && inst.VolumeMultiple != 0)
                UpdateAveragePrices(*p, inst.VolumeMultiple);
            else
                p->AveragePositionPrice = p->AverageOpenPrice = 0.0;
            if (hasQuote) UpdatePositionProfit(*p, inst, quote, true, m_UseSettlementPrice);
            UpdateStrikeFrozenAmount(*p, inst);
            // The second margin of the answer is overwritten in both branches: short options take
            // it from the details, everything else from UseMargin.
            if (IsOptionClass(inst.ProductClass) && p->PosiDirection == '3') {
                double m = DBL_MAX, mx = DBL_MAX, x = DBL_MAX;
                m_pSources->GetPositionMargins(id, TEXT(p->Account), '1', p->HedgeFlag, m, mx, x);
                p->UseMarginEx = mx;
            } else {
                p->UseMarginEx = p->UseMargin;
            }
            Touch(*p);
        }
    }
}

// Opens a new query rather than removing records itself; text becomes the filter that
// GetQryKeyText returns and that OnRspQryPosition reads on the last row.
void CPlatformDataMgr_Positions::Clear(const std::string& text) {
    CCritSecGuard guard(m_Lock);
    m_Positions.BeginQuery(text);
}

void CPlatformDataMgr_Positions::GetQryKeyText(std::string& text) {
    CCritSecGuard guard(m_Lock);
    text = m_Positions.GetQueryFilter();
}

// --- rates -------------------------------------------------------------------------------------

double CPlatformDataMgr_Positions::SideCommission(const PlatformStru_Position& p) {
    // The commission of the trades that worked on this side, closing trades included, as the
    // trade update adds them.
    std::vector<PlatformStru_TradeInfo> trades;
    m_pSources->GetTradesOfInstrument(TEXT(p.InstrumentID), trades);
    double sum = 0.0;
    for (const PlatformStru_TradeInfo& t : trades) {
        if (strncmp(t.Account, p.Account, sizeof(p.Account)) != 0 || t.HedgeFlag != p.HedgeFlag ||
            TradePositionSide(t.Direction, t.OffsetFlag) != p.PosiDirection)
            continue;
        sum = SaturatingAdd(sum, t.TradeCommission);
    }
    return sum;
}

bool CPlatformDataMgr_Positions::UpdateByCommissionRate(const PlatformStru_InstrumentCommissionRate& rate) {
    // The rate only names the instrument here: the sum comes from the trades, whose
    // TradeCommission must already follow the new rate. The result tells whether the instrument
    // has records, not whether a commission changed.
    CCritSecGuard guard(m_Lock);
    const std::set<int>* ids = nullptr;
    if (!m_Positions.GetIDsOfInstrument(TEXT(rate.InstrumentID), ids)) return false;
    for (int id : *ids) {
        PlatformStru_Position* p = nullptr;
        if (!m_Positions.GetPtrByID(id, p)) continue;
        const double c = SideCommission(*p);
        if (c != p->Commission) {
            p->Commission = c;
            Touch(*p);
        }
    }
    return true;
}

bool CPlatformDataMgr_Positions::UpdateMarginByRate(const PlatformStru_InstrumentMarginRate& rate) {
    CCritSecGuard guard(m_Lock);
    const std::string id = TEXT(rate.InstrumentID);
    const std::set<int>* ids = nullptr;
    if (!m_Positions.GetIDsOfInstrument(id, ids)) return false;
    PlatformStru_InstrumentInfo inst;
    const bool known = m_pSources->GetInstrumentInfo(id, inst);
    bool any = false;
    for (int rid : *ids) {
        PlatformStru_Position* p = nullptr;
        if (!m_Positions.GetPtrByID(rid, p)) continue;
        // A margin refilled from the details at a quote may hold lots whose margin was still
        // unknown or that a close has since emptied: the rate recomputes it as well.
        const bool refilled = m_MarginFromDetails.erase(PositionKey(*p)) != 0;
        // Margins that have a value and were not refilled stay as they are; a new rate does not
        // revalue them. The any flag is set before the checks that follow, so true means that a
        // margin was due, not that it was computed.
        if (!refilled && !IsInvalidDouble(p->UseMargin)) continue;
        any = true;
        if (!known || (p->PosiDirection != '2' && p->PosiDirection != '3')) continue;
        bool changed = SetMarginsFromDetails(*p, IsOptionClass(inst.ProductClass));
        const bool isLong = p->PosiDirection == '2';
        const double byMoney = isLong ? rate.LongMarginRatioByMoney : rate.ShortMarginRatioByMoney;
        const double byVolume = isLong ? rate.LongMarginRatioByVolume : rate.ShortMarginRatioByVolume;
        changed |= p->MarginRateByMoney != byMoney || p->MarginRateByVolume != byVolume;
        p->MarginRateByMoney = byMoney;
        p->MarginRateByVolume = byVolume;
        if (changed) Touch(*p);
    }
    return any;
}

void CPlatformDataMgr_Positions::UpdateByRate(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    const std::set<int>* ids = nullptr;
    if (!m_Positions.GetIDsOfInstrument(instrumentID, ids)) return;
    for (int id : *ids) {
        PlatformStru_Position* p = nullptr;
        // Only positions with a frozen amount still without value are rebuilt; the others follow
        // the orders step by step in ApplyOrderToSide.
        if (m_Positions.GetPtrByID(id, p) &&
            (p->FrozenMargin == DBL_MAX || p->FrozenCommission == DBL_MAX || p->FrozenCash == DBL_MAX))
            RecalcFrozenByOrders(*p);
    }
}

void CPlatformDataMgr_Positions::UpdateAllByRate(const std::string& text) {
    CCritSecGuard guard(m_Lock);
    std::vector<PositionKey> keys;
    m_Positions.GetAllKeys(keys);
    for (const PositionKey& k : keys) {
        PlatformStru_Position* p = nullptr;
        if (!m_Positions.GetPtr(k, p) || p->StrikeFrozen == 0) continue;
        if (!IsInvalidDouble(p->StrikeFrozenCommission) && !IsInvalidDouble(p->StrikeFrozenMargin) &&
            !IsInvalidDouble(p->StrikeFrozenAmount))
            continue;
        PlatformStru_InstrumentInfo inst;
        if (!m_pSources->GetInstrumentInfo(TEXT(p->InstrumentID), inst)) continue;
        // The text may name the option or its underlying, because UpdateStrikeFrozenAmount looks
        // up the commission rate by the option but the quote and the margin rate by the
        // underlying. News on either can fill the gap.
        if (TEXT(p->InstrumentID) == text || TEXT(inst.UnderlyingInstrID) == text) UpdateStrikeFrozenAmount(*p, inst);
    }
}

// --- exercise orders ---------------------------------------------------------------------------

void CPlatformDataMgr_Positions::UpdateStrikeFrozenAmount(PlatformStru_Position& p,
                                                          const PlatformStru_InstrumentInfo& inst) {
    StrikeFrozenAmounts a;
    // Long options with a set, non-zero StrikeFrozen get computed amounts. In other cases the
    // default StrikeFrozenAmounts is written, so that amounts of earlier exercise orders do not
    // linger.
    if (IsOptionClass(inst.ProductClass) && p.PosiDirection == '2' && p.StrikeFrozen != 0 &&
        p.StrikeFrozen != UNSET_INT) {
        const std::string option = TEXT(inst.InstrumentID), underlying = TEXT(inst.UnderlyingInstrID);
        PlatformStru_DepthMarketData uq;
        PlatformStru_InstrumentCommissionRate cr;
        PlatformStru_InstrumentMarginRate mr;
        const bool hasQuote = m_pSources->GetQuotInfo(underlying, uq);
        const bool hasCommission = m_pSources->GetCommissionRate(option, cr) == 0;
        const bool hasMargin = m_pSources->GetMarginRate(underlying, mr) == 0;
        a = CalcStrikeFrozenAmounts(p.StrikeFrozen, inst, hasQuote ? &uq : nullptr, hasCommission ? &cr : nullptr,
                                    hasMargin ? &mr : nullptr);
    }
    if (a.Amount == p.StrikeFrozenAmount && a.Commission == p.StrikeFrozenCommission &&
        a.Margin == p.StrikeFrozenMargin)
        return;
    p.StrikeFrozenAmount = a.Amount;
    p.StrikeFrozenCommission = a.Commission;
    p.StrikeFrozenMargin = a.Margin;
    Touch(p);
}

void CPlatformDataMgr_Positions::UpdateByExecOrder(const PlatformStru_ExecOrderField& order, bool& changed) {
    CCritSecGuard guard(m_Lock);
    changed = false;
    if (order.OrderSubmitStatus != '3') return;
    const ExecOrderKey key(order);
    auto prev = m_ExecOrders.find(key);
    const bool hasPrevious = prev != m_ExecOrders.end();
    PlatformStru_Position* p = nullptr;
    // The exercise is booked on the long side, hence '2', and the investor ID takes the account's
    // place in the key.
    if (m_Positions.GetPtr(PositionKey(order.InvestorID, order.InstrumentID, '2', order.HedgeFlag), p) &&
        (order.ActionType == '1' || order.ActionType == '2')) {
        int& counter = order.ActionType == '1' ? p->StrikeFrozen : p->AbandonFrozen;
        // The previous result goes in as well, so the step can depend on the change between two
        // notices of an order instead of counting each notice anew.
        counter = StepExecCounter(counter, order.Volume, order.ExecResult, hasPrevious,
                                  hasPrevious ? prev->second.ExecResult : 0);
        PlatformStru_InstrumentInfo inst;
        if (order.ActionType == '1' && m_pSources->GetInstrumentInfo(TEXT(order.InstrumentID), inst))
            UpdateStrikeFrozenAmount(*p, inst);
        changed = true;
    }
    // Kept even when no position was found, because the next notice of this order is stepped
    // against it.
    m_ExecOrders[key] = order;
}

void CPlatformDataMgr_Positions::OnRspQryExecOrder(const PlatformStru_ExecOrderField& order) {
    CCritSecGuard guard(m_Lock);
    // A queried order is only remembered and moves no counter; later notices then find it as their
    // previous state.
    if (order.OrderSubmitStatus == '3') m_ExecOrders[ExecOrderKey(order)] = order;
}

// --- getters -----------------------------------------------------------------------------------

bool CPlatformDataMgr_Positions::IsExecOrderExist(std::vector<PlatformStru_ExecOrderField>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    for (const auto& kv : m_ExecOrders) out.push_back(kv.second);
    return !out.empty();
}

int CPlatformDataMgr_Positions::GetPositionKeysOfInstrument(const std::string& instrumentID, std::set<int>& ids,
                                                            std::vector<PlatformStru_Position>& out, long& lastSeq) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    // Result 1 means that nothing changed since lastSeq. The list is then empty and ids is left
    // alone, so the caller has to keep its earlier list and not read this as no position. The
    // number covers all instruments, so a change elsewhere also leads to a fresh answer.
    if (lastSeq == m_Positions.GetLastUpdateSeq()) return 1;
    const std::set<int>* stored = nullptr;
    if (m_Positions.GetIDsOfInstrument(instrumentID, stored)) {
        ids = *stored;
        for (int id : *stored) {
            PlatformStru_Position* p = nullptr;
            if (m_Positions.GetPtrByID(id, p) && p->Position > 0)
                out.push_back(*p);
            else
                ids.erase(id);
        }
    }
    lastSeq = m_Positions.GetLastUpdateSeq();
    return 0;
}

int CPlatformDataMgr_Positions::GetPositionsOfInstrument(const std::string& instrumentID,
                                                         std::vector<PlatformStru_Position>& out, long& lastSeq) {
    std::set<int> ids;
    return GetPositionKeysOfInstrument(instrumentID, ids, out, lastSeq);
}

int CPlatformDataMgr_Positions::GetPositions(std::vector<PlatformStru_Position>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<PositionKey> keys;
    m_Positions.GetAllKeys(keys);
    for (const PositionKey& k : keys) {
        PlatformStru_Position* p = nullptr;
        // Emptied positions can stay in the set and are left out here, whereas GetPositionKeys and
        // GetAllPositionIDs return them too.
        if (m_Positions.GetPtr(k, p) && p->Position > 0) out.push_back(*p);
    }
    return (int)out.size();
}

int CPlatformDataMgr_Positions::GetPositionKeys(std::set<PositionKey>& out) {
    CCritSecGuard guard(m_Lock);
    std::vector<PositionKey> keys;
    m_Positions.GetAllKeys(keys);
    out.clear();
    out.insert(keys.begin(), keys.end());
    return (int)out.size();
}

int CPlatformDataMgr_Positions::GetPositionData(const std::string& account, const std::string& instrumentID,
                                                char posiDirection, char hedgeFlag, PlatformStru_Position& out) {
    return GetPositionByKey(PositionKey(account.c_str(), instrumentID.c_str(), posiDirection, hedgeFlag), out);
}

int CPlatformDataMgr_Positions::GetAllPositionIDs(std::vector<int>& out) {
    CCritSecGuard guard(m_Lock);
    m_Positions.GetAllIDs(out);
    return (int)out.size();
}

int CPlatformDataMgr_Positions::GetPositionByKey(PositionKey key, PlatformStru_Position& out) {
    CCritSecGuard guard(m_Lock);
    return m_Positions.Get(key, out) ? 0 : -1;
}

int CPlatformDataMgr_Positions::GetPositionByID(int recordID, PlatformStru_Position& out) {
    CCritSecGuard guard(m_Lock);
    return m_Positions.GetByID(recordID, out) ? 0 : -1;
}

// --- totals for the funds ----------------------------------------------------------------------

// The kept entries (key order) with the records' current margins.
const std::vector<MarginTotalsEntry>& CPlatformDataMgr_Positions::CollectMarginEntries() {
    // The caller must hold the lock. Product, side and option flag come from the index, while the
    // margins are copied anew at each call, since quotes and trades change them without a rebuild.
    // The result refers to the member, so it has to be used up before the lock is released.
    RefreshTotalsIndex();
    for (size_t i = 0; i < m_MarginEntries.size(); ++i) {
        const PlatformStru_Position& p = *m_MarginRecords[i];
        MarginTotalsEntry& e = m_MarginEntries[i];
        e.UseMargin = p.UseMargin;
        e.UseMarginEx = p.UseMarginEx;
        e.ExchangeMargin = p.ExchangeMargin;
    }
    return m_MarginEntries;
}

void CPlatformDataMgr_Positions::CalcBigSideMargin(double& margin, double& marginEx) {
    CCritSecGuard guard(m_Lock);
    CalcBigSideMarginOf(CollectMarginEntries(), margin, marginEx);
}

void CPlatformDataMgr_Positions::GetProductSideMargins(std::vector<std::pair<PositionKey, double>>& useSums,
                                                       std::vector<std::pair<PositionKey, double>>& exchangeSums) {
    CCritSecGuard guard(m_Lock);
    std::map<PositionKey, double> u, x;
    ProductSideMarginsOf(CollectMarginEntries(), u, x);
    useSums.assign(u.begin(), u.end());
    exchangeSums.assign(x.begin(), x.end());
}

void CPlatformDataMgr_Positions::GetTotalCloseProfit(double& total) {
    CCritSecGuard guard(m_Lock);
    total = 0.0;
    m_Positions.ForEachByID(
        [&](int, const PlatformStru_Position* p) { total = SaturatingAdd(total, p->CloseProfit); });
}

void CPlatformDataMgr_Positions::GetTotalPositionProfit(double& total) {
    CCritSecGuard guard(m_Lock);
    RefreshTotalsIndex();
    total = 0.0;
    for (const TotalsEntry& e : m_TotalsIndex)
        if (!e.Comb) total = SaturatingAdd(total, e.Record->PositionProfit);
}

void CPlatformDataMgr_Positions::GetStrikeFrozenTotals(double& margin, double& commission, double& amount) {
    CCritSecGuard guard(m_Lock);
    margin = commission = amount = 0.0;
    m_Positions.ForEachByID([&](int, const PlatformStru_Position* p) {
        // Skipping records without exercise lots keeps an amount without value on them from
        // spoiling the totals.
        if (p->StrikeFrozen <= 0 || p->StrikeFrozen == UNSET_INT) return;
        margin = SaturatingAdd(margin, p->StrikeFrozenMargin);
        commission = SaturatingAdd(commission, p->StrikeFrozenCommission);
        amount = SaturatingAdd(amount, p->StrikeFrozenAmount);
    });
}

void CPlatformDataMgr_Positions::SetOptionPrice(OptionPrice& entry, const PlatformStru_DepthMarketData* quote) {
    // Quoted is held apart from the price, because a quote can exist and still bring a price
    // without value, and the valuation treats the two cases differently.
    entry.Quoted = quote != nullptr;
    entry.Price = quote ? (quote->Volume > 0 ? quote->LastPrice : quote->PreSettlementPrice) : DBL_MAX;
}

void CPlatformDataMgr_Positions::OnQuoteStored(const PlatformStru_DepthMarketData& quote) {
    CCritSecGuard guard(m_Lock);
    // Refreshes only an entry that RefreshTotalsIndex has made; a quote of another instrument does
    // nothing here.
    auto price = m_OptionPrices.find(TEXT(quote.InstrumentID));
    if (price != m_OptionPrices.end()) SetOptionPrice(price->second, &quote);
}

void CPlatformDataMgr_Positions::RefreshTotalsIndex() {
    // The index holds pointers to records, so it may be used only as long as the shape version is
    // the one it was built with. Changed amounts within a record need no rebuild, as they are read
    // through the pointers.
    if (m_IndexValid && m_IndexShape == m_Positions.GetShapeVersion()) return;
    m_TotalsIndex.clear();
    m_OptionIndex.clear();
    m_MarginEntries.clear();
    m_MarginRecords.clear();
    std::string leg1, leg2;
    m_Positions.ForEachByID([&](int, const PlatformStru_Position* p) {
        m_TotalsIndex.push_back({p, m_pSources->SplitCombInstrumentID(TEXT(p->InstrumentID), leg1, leg2)});
    });
    m_Positions.ForEachByKey([&](const PositionKey&, const PlatformStru_Position* p) {
        const std::string id = TEXT(p->InstrumentID);
        PlatformStru_InstrumentInfo inst;
        MarginTotalsEntry e;
        e.InstrumentKnown = m_pSources->GetInstrumentInfo(id, inst);
        if (!e.InstrumentKnown) inst.Clear();
        e.ProductID = TEXT(inst.ProductID);
        e.Option = IsOptionClass(inst.ProductClass);
        e.CombMarginDiscountMode = inst.CombMarginDiscountMode;
        // The product ID takes the instrument's place in the key, so contracts of one product with
        // the same account, side and hedge flag share one key and can be summed together.
        e.ProductSideKey = PositionKey(p->Account, e.ProductID.c_str(), p->PosiDirection, p->HedgeFlag);
        e.Side = p->PosiDirection;
        m_MarginEntries.push_back(e);
        m_MarginRecords.push_back(p);
        if (!e.InstrumentKnown || !e.Option) return;
        auto price = m_OptionPrices.find(id);
        if (price == m_OptionPrices.end()) {
            // Entries are kept between rebuilds, and m_OptionIndex points at them, so they must
            // stay in place. m_OptionPriceIDs mirrors their IDs for the check that UpdateByQuot
            // makes before it takes the lock.
            price = m_OptionPrices.emplace(id, OptionPrice()).first;
            m_OptionPriceIDs.Set(id, 1);
        }
        PlatformStru_DepthMarketData q;
        SetOptionPrice(price->second, m_pSources->GetQuotInfo(id, q) ? &q : nullptr);
        m_OptionIndex.push_back({p, inst.VolumeMultiple, &price->second});
    });
    m_IndexShape = m_Positions.GetShapeVersion();
    m_IndexValid = true;
}

void CPlatformDataMgr_Positions::GetOptionMarketValue(double& value) {
    double longValue, shortValue;
    GetOptionMarketValueBySide(longValue, shortValue);
    // Long value less short value: 50000 and 20000 give 30000. A missing short value is passed on
    // as DBL_MAX itself, since its negation would no longer be recognised as the mark.
    value = SaturatingAdd(longValue, IsInvalidDouble(shortValue) ? DBL_MAX : -shortValue);
}

void CPlatformDataMgr_Positions::GetOptionMarketValueBySide(double& longValue, double& shortValue) {
    CCritSecGuard guard(m_Lock);
    RefreshTotalsIndex();
    OptionMarketValueBySide_Internal(longValue, shortValue);
}

// Option positions valued at their last price (the pre-settlement price before the first
// trade of the day); a long one without quote leaves both sides without value.
void CPlatformDataMgr_Positions::OptionMarketValueBySide_Internal(double& longValue, double& shortValue) {
    longValue = shortValue = 0.0;
    // The caller must hold the lock and have refreshed the index.
    for (const OptionEntry& e : m_OptionIndex) {
        const PlatformStru_Position& p = *e.Record;
        if (p.Position <= 0) continue;
        const bool quoted = e.Price->Quoted;
        const double price = e.Price->Price;
        double& sum = p.PosiDirection == '2' ? longValue : shortValue;
        // 3 lots with a multiplier of 100 at 25.5 are worth 7650.
        const double v = IsInvalidDouble(price) ? DBL_MAX : (double)(p.Position * e.VolumeMultiple) * price;
        // A short position without quote takes the value from the short side alone, as does a
        // quoted one whose price has no value.
        if (!quoted && p.PosiDirection == '2')
            longValue = shortValue = DBL_MAX;
        else
            sum = quoted ? SaturatingAdd(sum, v) : DBL_MAX;
        // Once both sides are without value, no further record can change that.
        if (IsInvalidDouble(longValue) && IsInvalidDouble(shortValue)) break;
    }
}

bool CPlatformDataMgr_Positions::HasMargin() {
    CCritSecGuard guard(m_Lock);
    // Looks for held lots with a known, non-zero margin. GetQuoteTotals repeats this test and the
    // one in HasStrikeFrozen, so they have to be changed together.
    return m_Positions.AnyByID([](const PlatformStru_Position& p) {
        return p.Position > 0 && p.UseMargin != 0.0 && !IsInvalidDouble(p.UseMargin);
    });
}

bool CPlatformDataMgr_Positions::HasStrikeFrozen() {
    CCritSecGuard guard(m_Lock);
    return m_Positions.AnyByID([](const PlatformStru_Position& p) {
        return p.Position > 0 && p.StrikeFrozen > 0 && p.StrikeFrozen != UNSET_INT;
    });
}

void CPlatformDataMgr_Positions::GetQuoteTotals(QuoteTotals& out) {
    // Gathers the totals a quote affects under a single lock, so that they all describe the same
    // state of the positions.
    CCritSecGuard guard(m_Lock);
    RefreshTotalsIndex();
    out = QuoteTotals();
    for (const TotalsEntry& e : m_TotalsIndex) {
        const PlatformStru_Position& p = *e.Record;
        if (!e.Comb) out.PositionProfit = SaturatingAdd(out.PositionProfit, p.PositionProfit);
        if (p.Position > 0) {
            out.HasMargin |= p.UseMargin != 0.0 && !IsInvalidDouble(p.UseMargin);
            out.HasStrikeFrozen |= p.StrikeFrozen > 0 && p.StrikeFrozen != UNSET_INT;
        }
    }
    OptionMarketValueBySide_Internal(out.OptionLongValue, out.OptionShortValue);
}
