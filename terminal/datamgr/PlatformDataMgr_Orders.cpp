/*
 * Keeps an account's orders and the margin, commission and cash they freeze. Orders arrive one by
 * one through OnRtnOrder, or as a query that Clear opens and the last OnRspQryOrder closes. Each
 * order's amounts are computed from quotes, rates and instrument data, summed per account,
 * instrument, hedge flag and direction, and then condensed into totals and product groups. A
 * single report adjusts the sums by its difference, while the end of a query and a rate change
 * rebuild them. The entry points take m_Lock; the helpers that touch the orders, indexes and sums
 * rely on their caller holding it.
 */
#include "terminal/datamgr/PlatformDataMgr_Orders.h"

#include <atomic>
#include <cfloat>
#include <cstring>

#include "terminal/config/PriceHelpers.h"
#include "terminal/datamgr/FreezeCalc.h"
#include "terminal/datamgr/PositionCalc.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/util/Tools.h"

namespace {

// The process-wide switch, written by every account's constructor while other accounts' threads
// read it: atomic, so that a second login never races the first account's updates.
std::atomic<bool> g_FreezeOrderUnknownStatus{false};

// An order is judged by the first character of a flag string alone; further characters play no
// part in this code.
char FirstOf(const char* flags) { return flags[0]; }

// strnlen stops at the field width, so a field filled to its last byte without a terminator is
// still read within its bounds. The array overload below takes the width from the type.
std::string Text(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

template <size_t N>
std::string Text(const char (&s)[N]) { return Text(s, N); }

// Margin and cash are frozen only by orders whose first offset flag is '0'. Commission is tested
// with HoldsAtFront alone, because closing orders are charged it too.
bool FreezesAmounts(const PlatformStru_OrderInfo& o) { return FirstOf(o.CombOffsetFlag) == '0' && HoldsAtFront(o); }

// The flag '5' is deliberately absent from the list, so such an order counts neither as an opening
// nor as a closing one in GetFrozenMarginCommission.
bool IsCloseFlag(char f) { return f == '1' || f == '2' || f == '3' || f == '4' || f == '6'; }

// Any direction other than '0' turns into '0'.
char OtherDirection(char d) { return d == '0' ? '1' : '0'; }


// Orders that agree in these four fields share one entry in each sum map.
FrozenSumKey SumKeyOf(const PlatformStru_OrderInfo& o)
{
    FrozenSumKey k;
    k.Account = Text(o.Account);
    k.ID = Text(o.InstrumentID);
    k.HedgeFlag = FirstOf(o.CombHedgeFlag);
    k.Direction = o.Direction;
    return k;
}

// Stores v into field when it differs exactly.
void StoreExact(double& field, double v, bool& changed)
{
    // changed is only ever set, never cleared, so one flag can collect the outcome of several
    // stores.
    if (field != v) {
        field = v;
        changed = true;
    }
}

// Stores v into field when it is not about equal.
void StoreApprox(double& field, double v, bool& changed)
{
    // A difference within the tolerance leaves the old value in place and does not count as a
    // change.
    if (!IsDoubleEqual(field, v)) {
        field = v;
        changed = true;
    }
}

// DBL_MAX in a frozen amount means it has not been computed yet. The Calc methods fill only such
// amounts and leave the others as they are.
bool Unset(double v) { return IsDoubleEqual(v, DBL_MAX); }

}  // namespace

// Status 'a' counts as waiting only while the process-wide switch is on, so the same order can be
// judged differently after another account's constructor has changed it.
bool IsWaitingOrder(const PlatformStru_OrderInfo& order)
{
    const char s = order.OrderStatus;
    return s == '1' || s == '3' || (s == 'a' && g_FreezeOrderUnknownStatus.load(std::memory_order_relaxed));
}

// Wider than IsWaitingOrder: a stop order that has not been triggered also holds its commission,
// and its margin or cash if it opens.
bool HoldsAtFront(const PlatformStru_OrderInfo& order)
{
    return IsWaitingOrder(order) || IsUntouchedStopOrder(order.OrderStatus, order.ContingentCondition);
}

// Any status character above 'c' counts as finished, for example 'd'. Submit status '4' finishes
// an order whatever its order status says.
bool IsFinishedOrder(const PlatformStru_OrderInfo& order)
{
    const char s = order.OrderStatus;
    return s == '0' || s == '2' || s == '4' || s == '5' || s > 'c' || order.OrderSubmitStatus == '4';
}

// Compares how far two states of the same order have got: traded volume first, then finished or
// not, then queueing against 'a'. A state with 5 traded is ahead of one with 3 even if the latter
// is finished. Equal states give false both ways round, which OnRspQryOrder relies on to recognise
// a tie.
bool IsOrderAhead(const PlatformStru_OrderInfo& a, const PlatformStru_OrderInfo& b)
{
    if (a.VolumeTraded != b.VolumeTraded) return a.VolumeTraded > b.VolumeTraded;
    const bool aFinished = IsFinishedOrder(a), bFinished = IsFinishedOrder(b);
    if (aFinished != bFinished) return aFinished;
    // Queueing at the exchange is further on than only submitted to it.
    return !aFinished && b.OrderStatus == 'a' && (a.OrderStatus == '1' || a.OrderStatus == '3');
}

// The casts fix the order of the flag characters whether plain char is signed or not.
bool FrozenSumKey::operator<(const FrozenSumKey& o) const
{
    if (Account != o.Account) return Account < o.Account;
    if (ID != o.ID) return ID < o.ID;
    if (HedgeFlag != o.HedgeFlag) return static_cast<signed char>(HedgeFlag) < static_cast<signed char>(o.HedgeFlag);
    return static_cast<signed char>(Direction) < static_cast<signed char>(o.Direction);
}

// The totals start at zero and the sums as valid, so the first report can be added as a plain
// difference without a rebuild.
CPlatformDataMgr_Orders::CPlatformDataMgr_Orders(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                                                 CPlatformDataMgr_Instruments* instruments,
                                                 CPlatformDataMgr_Rates* rates, CPlatformDataMgr_Quots* quots,
                                                 int discountCZCE, int discountDCE, bool freezeOrderUnknownStatus)
    : m_pInstruments(instruments),
      m_pRates(rates),
      m_pQuots(quots),
      m_DiscountDCE(discountDCE),
      m_DiscountCZCE(discountCZCE),
      m_Orders(recordIDCounter, updateSeqCounter),
      m_bSumsValid(true),  // the empty sums of no orders
      m_TotalMargin(0),
      m_TotalCommission(0),
      m_TotalCash(0)
{
    // The switch is shared by all accounts, so the value of the account constructed last applies
    // to every one of them. Relaxed order is enough, as no other data is published through it.
    g_FreezeOrderUnknownStatus.store(freezeOrderUnknownStatus, std::memory_order_relaxed);
}

// --- inputs from the reference stores ---------------------------------------------------------

namespace {

// Fills out only on success; a missing store and an unknown instrument both give false. Callers
// turn false into a null pointer for the freeze formulas.
bool QuoteOf(CPlatformDataMgr_Quots* quots, const std::string& id, FreezeQuote& out)
{
    PlatformStru_DepthMarketData q;
    if (!quots || !quots->GetQuotInfo(id, q)) return false;
    out.PreSettlementPrice = q.PreSettlementPrice;
    out.LastPrice = q.LastPrice;
    out.Volume = q.Volume;
    out.AveragePrice = q.AveragePrice;
    out.UpperLimitPrice = q.UpperLimitPrice;
    return true;
}

// The rate store reports success as 0, unlike the quote store's bool, hence the comparison. On
// false out keeps its previous content.
bool MarginRateOf(CPlatformDataMgr_Rates* rates, const std::string& id, FreezeMarginRate& out)
{
    PlatformStru_InstrumentMarginRate r;
    if (!rates || rates->GetMarginRate(id, r) != 0) return false;
    out.LongMarginRatioByMoney = r.LongMarginRatioByMoney;
    out.LongMarginRatioByVolume = r.LongMarginRatioByVolume;
    out.ShortMarginRatioByMoney = r.ShortMarginRatioByMoney;
    out.ShortMarginRatioByVolume = r.ShortMarginRatioByVolume;
    out.FixedMargin = r.FixedMargin;
    out.MiniMargin = r.MiniMargin;
    out.ExchFixedMargin = r.ExchFixedMargin;
    out.ExchMiniMargin = r.ExchMiniMargin;
    return true;
}

// Follows the same convention as MarginRateOf, with 0 from the store meaning found.
bool CommissionRateOf(CPlatformDataMgr_Rates* rates, const std::string& id, FreezeCommissionRate& out)
{
    PlatformStru_InstrumentCommissionRate r;
    if (!rates || rates->GetCommissionRate(id, r) != 0) return false;
    out.OpenRatioByMoney = r.OpenRatioByMoney;
    out.OpenRatioByVolume = r.OpenRatioByVolume;
    out.CloseRatioByMoney = r.CloseRatioByMoney;
    out.CloseRatioByVolume = r.CloseRatioByVolume;
    out.CloseTodayRatioByMoney = r.CloseTodayRatioByMoney;
    out.CloseTodayRatioByVolume = r.CloseTodayRatioByVolume;
    return true;
}

}  // namespace

bool CPlatformDataMgr_Orders::GetLegs(const std::string& combID, std::string& leg1, std::string& leg2)
{
    return SplitCombInstrumentID(combID, leg1, leg2);
}

// The lookups stop at the first failure, so leg1 may be filled although the result is false. Both
// records may be used only after true.
bool CPlatformDataMgr_Orders::GetLegInstruments(const PlatformStru_OrderInfo& order, PlatformStru_InstrumentInfo& leg1,
                                                PlatformStru_InstrumentInfo& leg2)
{
    std::string id1, id2;
    return GetLegs(Text(order.InstrumentID), id1, id2) && m_pInstruments->GetInstrumentInfo(id1, leg1) &&
           m_pInstruments->GetInstrumentInfo(id2, leg2);
}

// --- frozen amounts of one order -----------------------------------------------------------------

void CPlatformDataMgr_Orders::CalcFreezeCommission(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                                                   bool& changed)
{
    // Computes a commission once. If the result is still DBL_MAX, the next call tries again, which
    // is how UpdateFrozenCommissionByRate fills the gap after a rate has come in. A commission
    // already set is not recomputed when the rate changes.
    if (o.freezeCommission != DBL_MAX) return;
    FreezeCommissionRate rate;
    const bool hasRate = CommissionRateOf(m_pRates, Text(o.InstrumentID), rate);
    // Gets HoldsAtFront rather than FreezesAmounts, so closing orders freeze commission as well.
    const double k = OrderFreezeCommission(HoldsAtFront(o), FirstOf(o.CombOffsetFlag), inst.ExchangeID,
                                           o.VolumeTotal, o.LimitPrice, inst.VolumeMultiple, hasRate ? &rate : nullptr);
    StoreExact(o.freezeCommission, k, changed);
}

void CPlatformDataMgr_Orders::CalcFuturesFreezeMargin(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                                                      const PlatformStru_BrokerTradingParams& params, bool& changed)
{
    if (!Unset(o.freezeMargin)) return;
    // Only an order that freezes margin needs a price and a rate. For the others the lookups are
    // skipped, and the formula is told so by freezes being false.
    const bool freezes = FreezesAmounts(o);
    double price = DBL_MAX;
    FreezeMarginRate rate;
    bool hasRate = false;
    if (freezes) {
        FreezeQuote q;
        const bool hasQuote = QuoteOf(m_pQuots, Text(o.InstrumentID), q);
        price = FreezeMarginPrice(params.MarginPriceType, o.LimitPrice, hasQuote ? &q : nullptr);
        hasRate = MarginRateOf(m_pRates, Text(o.InstrumentID), rate);
    }
    const FreezeMargins m = FuturesFreezeMargin(freezes, o.Direction, o.VolumeTotal, price, inst.VolumeMultiple,
                                                hasRate ? &rate : nullptr, inst.LongMarginRatio, inst.ShortMarginRatio);
    // Both margins are written together under the one guard on freezeMargin, so freezeExchMargin
    // always belongs to the same calculation.
    StoreExact(o.freezeMargin, m.Margin, changed);
    StoreExact(o.freezeExchMargin, m.ExchMargin, changed);
}

void CPlatformDataMgr_Orders::CalcOptionFreeze(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                                               const PlatformStru_BrokerTradingParams& params, bool& changed)
{
    const bool freezes = FreezesAmounts(o);
    FreezeQuote q;
    const bool hasQuote = QuoteOf(m_pQuots, Text(o.InstrumentID), q);
    // Margin and cash have separate guards, so one that is still missing can be filled later
    // without touching the other.
    if (Unset(o.freezeMargin)) {
        FreezeMarginRate rate;
        const bool hasRate = MarginRateOf(m_pRates, Text(o.InstrumentID), rate);
        const FreezeMargins m =
            OptionFreezeMargin(freezes, o.Direction, o.OrderPriceType, params.OptionRoyaltyPriceType, o.VolumeTotal,
                               o.LimitPrice, inst.VolumeMultiple, hasRate ? &rate : nullptr, hasQuote ? &q : nullptr);
        StoreExact(o.freezeMargin, m.Margin, changed);
        StoreExact(o.freezeExchMargin, m.ExchMargin, changed);
    }
    if (Unset(o.freezeCash)) {
        const double c = OptionFreezeCash(freezes, o.Direction, o.OrderPriceType, o.VolumeTotal, o.LimitPrice,
                                          inst.VolumeMultiple, hasQuote ? &q : nullptr);
        StoreExact(o.freezeCash, c, changed);
    }
}

namespace {

// Gathers all inputs of one leg. It owns the quote and the rates, and Leg points into these
// members, so it must outlive every use of Leg.
struct LegInputs {
    FreezeQuote Quote;
    FreezeMarginRate MarginRate;
    FreezeCommissionRate CommissionRate;
    CombFreezeLeg Leg;

    LegInputs(CPlatformDataMgr_Quots* quots, CPlatformDataMgr_Rates* rates, const PlatformStru_InstrumentInfo& inst)
    {
        const std::string id = Text(inst.InstrumentID);
        // A pointer is set only when its lookup succeeded, so the formulas can tell missing data
        // from data with zeros in it.
        if (QuoteOf(quots, id, Quote)) Leg.Quote = &Quote;
        if (MarginRateOf(rates, id, MarginRate)) Leg.MarginRate = &MarginRate;
        if (CommissionRateOf(rates, id, CommissionRate)) Leg.CommissionRate = &CommissionRate;
        Leg.VolumeMultiple = inst.VolumeMultiple;
        Leg.LongMarginRatio = inst.LongMarginRatio;
        Leg.ShortMarginRatio = inst.ShortMarginRatio;
    }
    // A copy would carry pointers into the original object, which dangle once that is gone.
    // Deleting the copy constructor also rules out an implicit move.
    LegInputs(const LegInputs&) = delete;
};

}  // namespace

void CPlatformDataMgr_Orders::CalcCombFreezeCommission(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& leg1,
                                                       const PlatformStru_InstrumentInfo& leg2, bool& changed)
{
    if (o.freezeCommission != DBL_MAX) return;
    LegInputs a(m_pQuots, m_pRates, leg1), b(m_pQuots, m_pRates, leg2);
    CombLegAmounts c;
    // On failure nothing is stored, so freezeCommission stays DBL_MAX and a later call tries
    // again.
    if (!CombFreezeCommission(HoldsAtFront(o), FirstOf(o.CombOffsetFlag), o.VolumeTotal, a.Leg, b.Leg, c)) return;
    StoreApprox(o.leg1FreezeCommission, c.Leg1, changed);
    StoreApprox(o.leg2FreezeCommission, c.Leg2, changed);
    // The leg amounts are kept besides their sum because GetFrozenMarginCommission reports each
    // leg under its own instrument.
    StoreApprox(o.freezeCommission, SaturatingAdd(c.Leg1, c.Leg2), changed);
}

void CPlatformDataMgr_Orders::CalcCombFreezeMargin(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& leg1,
                                                   const PlatformStru_InstrumentInfo& leg2, bool& changed)
{
    // The guard on freezeMargin covers the leg and exchange margins too: all six fields are filled
    // in one go or not at all.
    if (!Unset(o.freezeMargin)) return;
    LegInputs a(m_pQuots, m_pRates, leg1), b(m_pQuots, m_pRates, leg2);
    CombLegAmounts m;
    // The exchange of the first leg alone decides which of the two configured discounts applies.
    const int discount = CombMarginDiscount(leg1.ExchangeID, m_DiscountCZCE, m_DiscountDCE);
    if (!CombFreezeMargin(FreezesAmounts(o), o.Direction, o.VolumeTotal, a.Leg, b.Leg, discount, m)) return;
    StoreApprox(o.leg1FreezeMargin, m.Leg1, changed);
    StoreApprox(o.leg2FreezeMargin, m.Leg2, changed);
    StoreApprox(o.freezeMargin, SaturatingAdd(m.Leg1, m.Leg2), changed);
    StoreApprox(o.leg1FreezeExchMargin, m.Leg1Exch, changed);
    StoreApprox(o.leg2FreezeExchMargin, m.Leg2Exch, changed);
    StoreApprox(o.freezeExchMargin, SaturatingAdd(m.Leg1Exch, m.Leg2Exch), changed);
}

void CPlatformDataMgr_Orders::CalcReported(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                                           const PlatformStru_BrokerTradingParams& params, bool& changed)
{
    // Class '1' is handled as futures, '2' and '6' as options. Combinations, class '3', are left
    // to the callers, since they need the records of both legs; other classes get no amounts.
    switch (inst.ProductClass) {
    case '1':
        CalcFreezeCommission(o, inst, changed);
        CalcFuturesFreezeMargin(o, inst, params, changed);
        break;
    case '2':
    case '6':
        CalcFreezeCommission(o, inst, changed);
        CalcOptionFreeze(o, inst, params, changed);
        break;
    default: break;
    }
}

// --- updates --------------------------------------------------------------------------------------

void CPlatformDataMgr_Orders::OnRtnOrder(PlatformStru_OrderInfo& order, PlatformStru_OrderInfo& previous,
                                         const PlatformStru_InstrumentInfo& instrument,
                                         const PlatformStru_BrokerTradingParams& params)
{
    CCritSecGuard guard(m_Lock);
    const OrderKey key(order);
    // Resetting first keeps the caller's old content out when no order is stored under the key.
    // The stored state has to be read before NewOrUpdate replaces it, as the sums below are moved
    // by the difference between the two.
    previous = PlatformStru_OrderInfo();
    m_Orders.Get(key, previous);
    order.PriceTick = instrument.PriceTick;

    bool changed = false;
    PlatformStru_InstrumentInfo leg1, leg2;
    const bool isComb = instrument.ProductClass == '3';
    // Without both leg records the combination is still stored, but with the frozen amounts it
    // came with.
    const bool legsKnown = isComb && GetLegInstruments(order, leg1, leg2);
    if (isComb) {
        if (legsKnown) {
            CalcCombFreezeCommission(order, leg1, leg2, changed);
            CalcCombFreezeMargin(order, leg1, leg2, changed);
        }
    } else {
        CalcReported(order, instrument, params, changed);
    }

    // Stored after the amounts are computed, so the store receives the finished record. IndexLegs
    // below files the order under its RecordID and therefore has to wait for the store.
    m_Orders.NewOrUpdate(order);
    const std::string sysID = Text(order.OrderSysID);
    IndexSysID(sysID, key);
    PlatformStru_OrderInfo* answered = nullptr;
    // Remembers whether the running query had already answered this order when the report came.
    // OnRspQryOrder uses this to break a tie between the two. A later report of the same order
    // overwrites the mark.
    if (m_QueryOpen) m_NotifiedDuringQuery[key] = m_Orders.GetQueryPtr(key, answered);
    if (isComb) IndexLegs(order);

    // Both updates need the new and the previous state, and the order of the two does not matter
    // as they touch different totals.
    UpdateFreezeSums(order, previous);
    UpdateTotalFreezeCommission(order, previous);
}

// The first order of a number keeps it while it is stored; an entry left by an order gone with
// an earlier day gives way, as exchanges number their orders again each day.
void CPlatformDataMgr_Orders::IndexSysID(const std::string& sysID, const OrderKey& key)
{
    // Without this test all orders that have no exchange number yet would compete for one entry
    // under the empty string.
    if (sysID.empty()) return;
    auto it = m_OrderSysIDIndex.find(sysID);
    PlatformStru_OrderInfo* stored = nullptr;
    if (it == m_OrderSysIDIndex.end()) m_OrderSysIDIndex.emplace(sysID, key);
    else if (!m_Orders.GetPtr(it->second, stored)) it->second = key;
}

void CPlatformDataMgr_Orders::IndexLegs(const PlatformStru_OrderInfo& order)
{
    // An ID that does not split into two legs is left out of both indexes.
    std::string id1, id2;
    if (!GetLegs(Text(order.InstrumentID), id1, id2)) return;
    const int id = order.RecordID;
    // An order is reported many times during its life and a multimap accepts duplicates. Without
    // the check, GetCloseOrderVolume would count a combination of 5 lots as 10 after its second
    // report.
    auto addOnce = [id](std::multimap<std::string, int>& index, const std::string& leg) {
        auto range = index.equal_range(leg);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == id) return;
        index.insert(std::make_pair(leg, id));
    };
    addOnce(m_Leg1Index, id1);
    addOnce(m_Leg2Index, id2);
}

void CPlatformDataMgr_Orders::OnRspQryOrder(PlatformStru_OrderInfo& order, int errorID, bool isLast,
                                            const PlatformStru_BrokerTradingParams& params)
{
    // An order whose instrument is unknown is turned into a failed answer, but still goes to
    // QueryAnswer below, because it may be the last one and has to close the query.
    if (errorID == 0) {
        PlatformStru_InstrumentInfo inst;
        if (m_pInstruments->GetInstrumentInfo(Text(order.InstrumentID), inst))
            order.PriceTick = inst.PriceTick;
        else
            errorID = -1;
    }
    CCritSecGuard guard(m_Lock);
    // The last answer replaces the stored orders by the query's snapshot; an order reported
    // meanwhile keeps its report where that is further on, or came after its answer.
    std::vector<std::pair<PlatformStru_OrderInfo, bool>> notified;
    // The reported orders are copied out now, before QueryAnswer swaps the stored orders; pointers
    // into the store would not outlast that.
    if (isLast) {
        for (const auto& kv : m_NotifiedDuringQuery) {
            PlatformStru_OrderInfo* stored = nullptr;
            if (m_Orders.GetPtr(kv.first, stored)) notified.push_back(std::make_pair(*stored, kv.second));
        }
        m_NotifiedDuringQuery.clear();
        // From here on reports are stored directly and no longer remembered for merging.
        m_QueryOpen = false;
    }
    // Called for failed answers too, with the error passed on as a flag, so that the store always
    // learns of the end of the query.
    m_Orders.QueryAnswer(order, errorID != 0, isLast);
    if (errorID == 0) {
        const std::string sysID = Text(order.OrderSysID);
        IndexSysID(sysID, OrderKey(order));
    }
    // Earlier answers only collect; amounts, leg indexes and totals wait for the complete
    // snapshot.
    if (!isLast) return;
    // Goes through the reports that came during the query and decides for each whether it or the
    // answer stays. An order missing from the answers is put back. With 3 traded in the report and
    // 5 in the answer the answer stays, and the other way round the report does. If neither is
    // ahead, the report wins only if it came after the answer.
    for (auto& n : notified) {
        PlatformStru_OrderInfo* answered = nullptr;
        if (m_Orders.GetPtr(OrderKey(n.first), answered) && !IsOrderAhead(n.first, *answered) &&
            (IsOrderAhead(*answered, n.first) || !n.second))
            continue;
        m_Orders.NewOrUpdate(n.first);
    }

    // Answers arrive without having passed through OnRtnOrder, so their frozen amounts are filled
    // here. Amounts already set are left alone by the guards.
    std::vector<int> ids;
    m_Orders.GetAllIDs(ids);
    for (int id : ids) {
        PlatformStru_OrderInfo* p = nullptr;
        if (!m_Orders.GetPtrByID(id, p)) continue;
        PlatformStru_InstrumentInfo inst;
        if (!m_pInstruments->GetInstrumentInfo(Text(p->InstrumentID), inst)) continue;
        // Combinations are only entered in the leg indexes here. Their amounts come from
        // OnRtnOrder and the two UpdateFrozen methods, which find them through these indexes.
        if (inst.ProductClass == '3') {
            IndexLegs(*p);
            continue;
        }
        bool changed = false;
        CalcReported(*p, inst, params, changed);
        // The sequence number moves only when an amount has really changed, so an untouched order
        // does not look updated.
        if (changed) p->UpdateSeq = m_Orders.MarkChanged(id);
    }
    // The sums must be rebuilt first, since RecalcFreezeTotals reads them together with
    // m_bSumsValid. Differences can't be used here, as the whole set of orders has been replaced.
    RebuildFreezeSums();
    RecalcFreezeTotals();
    RecalcTotalFreezeCommission();
}

// Opens a new query instead of emptying the store: the orders and totals stay readable until the
// last answer replaces them. Reports remembered for an earlier query are dropped.
void CPlatformDataMgr_Orders::Clear()
{
    CCritSecGuard guard(m_Lock);
    m_Orders.BeginQuery(std::string());
    m_QueryOpen = true;
    m_NotifiedDuringQuery.clear();
}

bool CPlatformDataMgr_Orders::UpdateFrozenCommissionByRate(const std::string& instrumentID,
                                                           const PlatformStru_InstrumentInfo& instrument)
{
    CCritSecGuard guard(m_Lock);
    // Covers the instrument's own orders and the combinations that have it as a leg, since the new
    // rate can complete either.
    const std::set<int> ids = GetRelatedOrderIDs(instrumentID);
    for (int id : ids) {
        PlatformStru_OrderInfo* p = nullptr;
        if (!m_Orders.GetPtrByID(id, p)) continue;
        PlatformStru_InstrumentInfo inst;
        // The caller's record describes only instrumentID. A combination found through a leg has
        // another ID and needs its own record.
        if (Text(p->InstrumentID) == instrumentID)
            inst = instrument;
        else if (!m_pInstruments->GetInstrumentInfo(Text(p->InstrumentID), inst))
            continue;
        bool changed = false;
        if (inst.ProductClass == '3') {
            PlatformStru_InstrumentInfo leg1, leg2;
            // Skips the order when a leg is unknown, leaving its commission as it was.
            if (!GetLegInstruments(*p, leg1, leg2)) continue;
            CalcCombFreezeCommission(*p, leg1, leg2, changed);
        } else {
            CalcFreezeCommission(*p, inst, changed);
        }
        if (changed) p->UpdateSeq = m_Orders.MarkChanged(id);
    }
    RecalcTotalFreezeCommission();
    // Tells whether the instrument has related orders, not whether an amount changed.
    return !ids.empty();
}

bool CPlatformDataMgr_Orders::UpdateFrozenMarginByRate(const std::string& instrumentID,
                                                       const PlatformStru_InstrumentInfo& instrument,
                                                       const PlatformStru_BrokerTradingParams& params)
{
    CCritSecGuard guard(m_Lock);
    // Works like UpdateFrozenCommissionByRate, and only orders whose margin, or option cash, is
    // still unset are filled.
    const std::set<int> ids = GetRelatedOrderIDs(instrumentID);
    for (int id : ids) {
        PlatformStru_OrderInfo* p = nullptr;
        if (!m_Orders.GetPtrByID(id, p)) continue;
        PlatformStru_InstrumentInfo inst;
        if (Text(p->InstrumentID) == instrumentID)
            inst = instrument;
        else if (!m_pInstruments->GetInstrumentInfo(Text(p->InstrumentID), inst))
            continue;
        bool changed = false;
        // The class selects the formula; for options this fills the cash as well as the margin.
        switch (inst.ProductClass) {
        case '1': CalcFuturesFreezeMargin(*p, inst, params, changed); break;
        case '2':
        case '6': CalcOptionFreeze(*p, inst, params, changed); break;
        case '3': {
            PlatformStru_InstrumentInfo leg1, leg2;
            if (!GetLegInstruments(*p, leg1, leg2)) continue;
            CalcCombFreezeMargin(*p, leg1, leg2, changed);
            break;
        }
        // Here continue refers to the order loop, so MarkChanged is skipped too.
        default: continue;
        }
        if (changed) p->UpdateSeq = m_Orders.MarkChanged(id);
    }
    // An amount that was missing may have made the sums invalid. Only a full rebuild can make them
    // valid again, so it runs even if no order changed.
    RebuildFreezeSums();
    RecalcFreezeTotals();
    return !ids.empty();
}

// --- sums and totals ------------------------------------------------------------------------------

double CPlatformDataMgr_Orders::ExchMarginAddend(const PlatformStru_OrderInfo& o)
{
    // A missing margin on either side makes the addend DBL_MAX, so a half-known order is never
    // summed as if it were complete.
    if (IsInvalidDouble(o.freezeMargin) || IsInvalidDouble(o.freezeExchMargin)) return DBL_MAX;
    // A futures order whose exchange margin is 0 is counted with its ordinary margin instead.
    // Other classes keep the 0.
    if (o.freezeExchMargin == 0 && m_pInstruments->GetProductClassType(Text(o.InstrumentID)) == '1')
        return o.freezeMargin;
    return o.freezeExchMargin;
}

void CPlatformDataMgr_Orders::RebuildFreezeSums()
{
    m_SumMargin.clear();
    m_SumExchMargin.clear();
    m_SumCash.clear();
    // Set before the loop, so a rebuild over no orders ends valid with empty sums.
    m_bSumsValid = true;
    std::vector<OrderKey> keys;
    m_Orders.GetAllKeys(keys);
    for (const OrderKey& key : keys) {
        PlatformStru_OrderInfo* p = nullptr;
        if (!m_Orders.GetPtr(key, p) || !FreezesAmounts(*p)) continue;
        // One order without a margin makes every sum unusable, so the scan stops and leaves the
        // maps half filled. They must not be read while the flag is false: UpdateFreezeSums then
        // does nothing and RecalcFreezeTotals reports DBL_MAX.
        if (IsInvalidDouble(p->freezeMargin)) {
            m_bSumsValid = false;
            return;
        }
        const FrozenSumKey k = SumKeyOf(*p);
        auto add = [&k](std::map<FrozenSumKey, double>& sums, double v) {
            auto it = sums.find(k);
            if (it == sums.end())
                sums[k] = v;
            else
                it->second = SaturatingAdd(it->second, v);
        };
        add(m_SumMargin, p->freezeMargin);
        add(m_SumExchMargin, ExchMarginAddend(*p));
        add(m_SumCash, p->freezeCash);
    }
}

void CPlatformDataMgr_Orders::UpdateFreezeSums(const PlatformStru_OrderInfo& n, const PlatformStru_OrderInfo& p)
{
    // With invalid sums a difference has no base to be added to. The next RebuildFreezeSums has to
    // put them right.
    if (!m_bSumsValid) return;
    const bool nReset = n.EmptyFlag == 1, pReset = p.EmptyFlag == 1;
    if (nReset && pReset) return;
    // Both states belong to one order, so one key serves both; the previous state supplies it only
    // when the new record is empty.
    const FrozenSumKey k = SumKeyOf(nReset ? p : n);
    // new - old; a no-value side makes the change no value.
    auto change = [&](double nv, double pv) {
        return SaturatingAdd(nReset ? 0.0 : nv, pReset ? 0.0 : -pv);
    };
    auto apply = [&k](std::map<FrozenSumKey, double>& sums, double c) {
        auto it = sums.find(k);
        if (it == sums.end())
            sums[k] = c;
        else
            it->second = SaturatingAdd(it->second, c);
    };
    apply(m_SumMargin, change(n.freezeMargin, p.freezeMargin));
    // The empty side is replaced by 0 before the call, which saves looking up the instrument of an
    // empty record.
    apply(m_SumExchMargin, change(nReset ? 0.0 : ExchMarginAddend(n), pReset ? 0.0 : ExchMarginAddend(p)));
    apply(m_SumCash, change(n.freezeCash, p.freezeCash));
    RecalcFreezeTotals();
}

// Derives the totals and product groups from the sums alone, without going back to the orders, so
// the sums must be current.
void CPlatformDataMgr_Orders::RecalcFreezeTotals()
{
    m_TotalMargin = 0;
    m_TotalCash = 0;
    m_GroupMargin.clear();
    m_GroupExchMargin.clear();
    // Nothing can be said about margin or cash, so both become DBL_MAX and the groups stay empty.
    if (!m_bSumsValid) {
        m_TotalMargin = m_TotalCash = DBL_MAX;
        return;
    }
    for (const auto& kv : m_SumMargin) {
        PlatformStru_InstrumentInfo inst;
        // An unknown instrument counts like a missing amount, because its class and product can't
        // be told. The groups are emptied as well, so that no partial group goes with a total of
        // DBL_MAX.
        if (IsInvalidDouble(kv.second) || !m_pInstruments->GetInstrumentInfo(kv.first.ID, inst)) {
            m_TotalMargin = DBL_MAX;
            m_GroupMargin.clear();
            m_GroupExchMargin.clear();
            break;
        }
        m_TotalMargin = SaturatingAdd(m_TotalMargin, kv.second);
        // Only non-option instruments with discount mode 4 enter the groups; the others count in
        // the total alone.
        if (!IsOptionClass(inst.ProductClass) && inst.CombMarginDiscountMode == 4) {
            FrozenSumKey g = kv.first;
            // Replacing the instrument by its product merges the contracts: sums of 300 and 200
            // for two months of one product, with equal account, hedge flag and direction, become
            // a group of 500. A new group starts at 0 through operator[].
            g.ID = Text(inst.ProductID);
            m_GroupMargin[g] = SaturatingAdd(m_GroupMargin[g], kv.second);
            auto x = m_SumExchMargin.find(kv.first);
            if (x != m_SumExchMargin.end()) m_GroupExchMargin[g] = SaturatingAdd(m_GroupExchMargin[g], x->second);
        }
    }
    // Separate from the margin loop, so a missing margin does not cost the cash total.
    for (const auto& kv : m_SumCash) {
        PlatformStru_InstrumentInfo inst;
        if (!m_pInstruments->GetInstrumentInfo(kv.first.ID, inst)) {
            m_TotalCash = DBL_MAX;
            break;
        }
        // Only CalcOptionFreeze computes cash here, so the sums of other classes are passed over
        // and an unset cash among them does no harm.
        if (IsOptionClass(inst.ProductClass)) m_TotalCash = SaturatingAdd(m_TotalCash, kv.second);
    }
}

void CPlatformDataMgr_Orders::RecalcTotalFreezeCommission()
{
    m_TotalCommission = 0;
    std::vector<OrderKey> keys;
    m_Orders.GetAllKeys(keys);
    for (const OrderKey& key : keys) {
        PlatformStru_OrderInfo* p = nullptr;
        // Selects by HoldsAtFront, so closing orders count here although they are absent from the
        // margin sums.
        if (!m_Orders.GetPtr(key, p) || !HoldsAtFront(*p)) continue;
        m_TotalCommission = SaturatingAdd(m_TotalCommission, p->freezeCommission);
        // Once the total has no value further orders can't restore it.
        if (IsInvalidDouble(m_TotalCommission)) break;
    }
}

void CPlatformDataMgr_Orders::UpdateTotalFreezeCommission(const PlatformStru_OrderInfo& n, const PlatformStru_OrderInfo& p)
{
    const bool nReset = n.EmptyFlag == 1, pReset = p.EmptyFlag == 1;
    // A total of DBL_MAX can't be repaired by a difference and stays until
    // RecalcTotalFreezeCommission adds up all orders again.
    if (IsInvalidDouble(m_TotalCommission) || (nReset && pReset)) return;
    // The change is new less old, with an empty record counting as 0: a first report adds its full
    // commission, and one falling from 12 to 5 moves the total by -7.
    const double c = SaturatingAdd(nReset ? 0.0 : n.freezeCommission, pReset ? 0.0 : -p.freezeCommission);
    m_TotalCommission = SaturatingAdd(m_TotalCommission, c);
}

void CPlatformDataMgr_Orders::GetFrozenTotals(double& margin, double& commission, double& cash,
                                              std::vector<std::pair<FrozenSumKey, double>>& groupMargins,
                                              std::vector<std::pair<FrozenSumKey, double>>& groupExchMargins)
{
    // All five results are copied under one lock, so totals and groups belong to the same state.
    CCritSecGuard guard(m_Lock);
    margin = m_TotalMargin;
    commission = m_TotalCommission;
    cash = m_TotalCash;
    groupMargins.assign(m_GroupMargin.begin(), m_GroupMargin.end());
    groupExchMargins.assign(m_GroupExchMargin.begin(), m_GroupExchMargin.end());
}

// --- getters --------------------------------------------------------------------------------------

bool CPlatformDataMgr_Orders::InClass(const PlatformStru_OrderInfo& o, StatusClass c)
{
    const char s = o.OrderStatus;
    // The classes overlap: status '1' is both queueing and traded. Normal looks at the contingent
    // condition and ignores the status. Queueing is narrower than IsWaitingOrder, as it does not
    // follow the switch for 'a'.
    switch (c) {
    case Queueing: return s == '1' || s == '3';
    case Traded: return s == '0' || s == '1';
    case Canceled: return s == '5' || s == 'd';
    case Normal: return o.ContingentCondition == '1' || o.ContingentCondition == '2' || o.ContingentCondition == '3';
    }
    return false;
}

// The set removes duplicates, so an order reached through more than one index is handled once. The
// caller must hold m_Lock.
std::set<int> CPlatformDataMgr_Orders::GetRelatedOrderIDs(const std::string& instrumentID)
{
    std::set<int> ids;
    const std::set<int>* own = nullptr;
    if (m_Orders.GetIDsOfInstrument(instrumentID, own)) ids = *own;
    for (auto* index : {&m_Leg1Index, &m_Leg2Index}) {
        auto range = index->equal_range(instrumentID);
        for (auto it = range.first; it != range.second; ++it) ids.insert(it->second);
    }
    return ids;
}

int CPlatformDataMgr_Orders::CollectByClass(StatusClass c, std::vector<PlatformStru_OrderInfo>& out)
{
    out.clear();
    std::vector<OrderKey> keys;
    m_Orders.GetAllKeys(keys);
    for (const OrderKey& key : keys) {
        PlatformStru_OrderInfo* p = nullptr;
        // Copies the order out, because the pointer into the store is good only while the lock is
        // held.
        if (m_Orders.GetPtr(key, p) && InClass(*p, c)) out.push_back(*p);
    }
    return (int)out.size();
}

int CPlatformDataMgr_Orders::CollectRelatedByClass(const std::string& instrumentID, StatusClass c,
                                                   std::vector<PlatformStru_OrderInfo>& out)
{
    out.clear();
    // Includes combinations that have the instrument as a leg, so the result can contain orders
    // whose own InstrumentID differs.
    for (int id : GetRelatedOrderIDs(instrumentID)) {
        PlatformStru_OrderInfo* p = nullptr;
        if (m_Orders.GetPtrByID(id, p) && InClass(*p, c)) out.push_back(*p);
    }
    return (int)out.size();
}

bool CPlatformDataMgr_Orders::GetByClass(const OrderKey& key, StatusClass c, PlatformStru_OrderInfo& out)
{
    PlatformStru_OrderInfo* p = nullptr;
    // On false out is left as the caller passed it, unlike in GetOrder, which resets it.
    if (!m_Orders.GetPtr(key, p) || !InClass(*p, c)) return false;
    out = *p;
    return true;
}

int CPlatformDataMgr_Orders::GetAllOrders(std::vector<PlatformStru_OrderInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Orders.GetAll(out);
}

int CPlatformDataMgr_Orders::GetOrdersOfInstrument(const std::string& instrumentID,
                                                   std::vector<PlatformStru_OrderInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Orders.GetByInstrument(instrumentID, out);
}

bool CPlatformDataMgr_Orders::GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out)
{
    CCritSecGuard guard(m_Lock);
    if (m_Orders.Get(key, out)) return true;
    // The caller gets an empty record rather than stale or half-written content.
    out = PlatformStru_OrderInfo();
    return false;
}

bool CPlatformDataMgr_Orders::GetOrderBySysID(const std::string& orderSysID, PlatformStru_OrderInfo& out)
{
    CCritSecGuard guard(m_Lock);
    auto it = m_OrderSysIDIndex.find(orderSysID);
    // The index can still name an order that is no longer stored, so a hit there is not enough and
    // the store has to confirm it.
    if (it != m_OrderSysIDIndex.end() && m_Orders.Get(it->second, out)) return true;
    out = PlatformStru_OrderInfo();
    return false;
}

// Produces three locked getters per class: all orders, those related to an instrument, and one by
// key. CollectByClass, CollectRelatedByClass and GetByClass do the work and don't lock themselves.
#define QM_ORDERS_CLASS_GETTERS(Name, Class)                                                                       \
    int CPlatformDataMgr_Orders::Get##Name##Orders(std::vector<PlatformStru_OrderInfo>& out)                      \
    {                                                                                                              \
        CCritSecGuard guard(m_Lock);                                                                               \
        return CollectByClass(Class, out);                                                                         \
    }                                                                                                              \
    int CPlatformDataMgr_Orders::Get##Name##OrdersByInstrument(const std::string& instrumentID,                   \
                                                               std::vector<PlatformStru_OrderInfo>& out)          \
    {                                                                                                              \
        CCritSecGuard guard(m_Lock);                                                                               \
        return CollectRelatedByClass(instrumentID, Class, out);                                                    \
    }                                                                                                              \
    bool CPlatformDataMgr_Orders::Get##Name##Order(const OrderKey& key, PlatformStru_OrderInfo& out)              \
    {                                                                                                              \
        CCritSecGuard guard(m_Lock);                                                                               \
        return GetByClass(key, Class, out);                                                                        \
    }

// Name goes into the method names and Class selects the test in InClass. They differ only for the
// Wait getters, which use Queueing.
QM_ORDERS_CLASS_GETTERS(Normal, Normal)
QM_ORDERS_CLASS_GETTERS(Traded, Traded)
QM_ORDERS_CLASS_GETTERS(Canceled, Canceled)
QM_ORDERS_CLASS_GETTERS(Wait, Queueing)
#undef QM_ORDERS_CLASS_GETTERS

int CPlatformDataMgr_Orders::GetWaitOrdersOfInstrument(const std::string& instrumentID,
                                                       std::vector<PlatformStru_OrderInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    std::vector<PlatformStru_OrderInfo> all;
    // Takes only orders placed in the instrument itself, whereas GetWaitOrdersByInstrument also
    // returns combinations with it as a leg.
    m_Orders.GetByInstrument(instrumentID, all);
    out.clear();
    for (const PlatformStru_OrderInfo& o : all)
        if (InClass(o, Queueing)) out.push_back(o);
    return (int)out.size();
}

int CPlatformDataMgr_Orders::GetAllOrderIDs(std::vector<int>& out)
{
    CCritSecGuard guard(m_Lock);
    m_Orders.GetAllIDs(out);
    return (int)out.size();
}

int CPlatformDataMgr_Orders::GetOrderByKey(OrderKey key, PlatformStru_OrderInfo& out)
{
    CCritSecGuard guard(m_Lock);
    // 0 means found and -1 not found, the reverse of the sense of the bool getters.
    return m_Orders.Get(key, out) ? 0 : -1;
}

int CPlatformDataMgr_Orders::GetOrderByID(int recordID, PlatformStru_OrderInfo& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Orders.GetByID(recordID, out) ? 0 : -1;
}

int CPlatformDataMgr_Orders::GetWaitOrderVolume(const std::string& account, const std::string& instrumentID,
                                                char direction, char offsetFlag, char hedgeFlag)
{
    // An empty instrument gives 0 without taking the lock; it does not mean all instruments.
    if (instrumentID.empty()) return 0;
    CCritSecGuard guard(m_Lock);
    std::vector<PlatformStru_OrderInfo> own;
    m_Orders.GetByInstrument(instrumentID, own);
    int volume = 0;
    // Counts orders in the instrument itself only, so combinations that have it as a leg add
    // nothing here.
    for (const PlatformStru_OrderInfo& o : own)
        if (o.Direction == direction && FirstOf(o.CombOffsetFlag) == offsetFlag &&
            FirstOf(o.CombHedgeFlag) == hedgeFlag && InClass(o, Queueing) && Text(o.Account) == account)
            volume += o.VolumeTotal;
    return volume;
}

int CPlatformDataMgr_Orders::GetCloseOrderVolume(const std::string& account, const std::string& instrumentID,
                                                 char direction, int& closeVolume, int& closeTodayVolume,
                                                 int& closeYesterdayVolume, char hedgeFlag)
{
    // Cleared before the first return, so the caller reads zeros even after -1.
    closeVolume = closeTodayVolume = closeYesterdayVolume = 0;
    if (instrumentID.empty()) return -1;
    CCritSecGuard guard(m_Lock);
    // The wanted direction is a parameter because the second leg of a combination trades the
    // opposite way to its order.
    auto add = [&](const PlatformStru_OrderInfo& o, char wantDirection) {
        if (o.Direction != wantDirection || !HoldsAtFront(o) || Text(o.Account) != account ||
            FirstOf(o.CombHedgeFlag) != hedgeFlag)
            return;
        // '3' and '4' have volumes of their own, and the other closing flags share closeVolume. An
        // opening order falls to default and adds nothing.
        switch (FirstOf(o.CombOffsetFlag)) {
        case '1':
        case '2':
        case '6': closeVolume += o.VolumeTotal; break;
        case '3': closeTodayVolume += o.VolumeTotal; break;
        case '4': closeYesterdayVolume += o.VolumeTotal; break;
        default: break;
        }
    };
    std::vector<PlatformStru_OrderInfo> own;
    m_Orders.GetByInstrument(instrumentID, own);
    for (const PlatformStru_OrderInfo& o : own) add(o, direction);
    auto walk = [&](std::multimap<std::string, int>& index, char wantDirection) {
        auto range = index.equal_range(instrumentID);
        for (auto it = range.first; it != range.second; ++it) {
            PlatformStru_OrderInfo* p = nullptr;
            if (m_Orders.GetPtrByID(it->second, p)) add(*p, wantDirection);
        }
    };
    walk(m_Leg1Index, direction);
    // Buying a combination buys the first leg and sells the second. Asked for sells, '1', this
    // therefore takes the combination orders with direction '0' that have the instrument as second
    // leg.
    walk(m_Leg2Index, OtherDirection(direction));
    return 0;
}

void CPlatformDataMgr_Orders::GetFrozenMarginCommission(const std::string& account, const std::string& instrumentID,
                                                        char direction, char hedgeFlag, double& margin,
                                                        double& commission)
{
    margin = commission = 0;
    CCritSecGuard guard(m_Lock);
    // The requested direction names a position side. For '0' it is fed by opening buys and by
    // closing sells, which is why both directions are needed.
    const char other = OtherDirection(direction);
    // Open orders of openDirection and close orders of closeDirection freeze on this side.
    auto take = [&](const PlatformStru_OrderInfo& o, char openDirection, char closeDirection, double m, double k) {
        if (!HoldsAtFront(o) || Text(o.Account) != account || FirstOf(o.CombHedgeFlag) != hedgeFlag) return;
        const char f = FirstOf(o.CombOffsetFlag);
        if (!((f == '0' && o.Direction == openDirection) || (IsCloseFlag(f) && o.Direction == closeDirection))) return;
        margin = SaturatingAdd(margin, m);
        commission = SaturatingAdd(commission, k);
    };
    std::vector<PlatformStru_OrderInfo> own;
    m_Orders.GetByInstrument(instrumentID, own);
    // Orders in the instrument itself give their whole amounts, whereas the combinations below
    // give only the share of the matching leg.
    for (const PlatformStru_OrderInfo& o : own) take(o, direction, other, o.freezeMargin, o.freezeCommission);
    auto range = m_Leg1Index.equal_range(instrumentID);
    for (auto it = range.first; it != range.second; ++it) {
        PlatformStru_OrderInfo* p = nullptr;
        if (m_Orders.GetPtrByID(it->second, p))
            take(*p, direction, other, p->leg1FreezeMargin, p->leg1FreezeCommission);
    }
    // The second leg runs against the order, so the two directions change places and the leg 2
    // amounts are taken.
    range = m_Leg2Index.equal_range(instrumentID);
    for (auto it = range.first; it != range.second; ++it) {
        PlatformStru_OrderInfo* p = nullptr;
        if (m_Orders.GetPtrByID(it->second, p))
            take(*p, other, direction, p->leg2FreezeMargin, p->leg2FreezeCommission);
    }
}

bool CPlatformDataMgr_Orders::HasWaitingOrders()
{
    CCritSecGuard guard(m_Lock);
    // Tests Queueing, so an order in status 'a' does not count even with the switch on.
    return m_Orders.AnyByID([](const PlatformStru_OrderInfo& o) { return InClass(o, Queueing); });
}

void CPlatformDataMgr_Orders::GetWaitOrderInstrumentSet(std::set<std::string>& out)
{
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<int> ids;
    m_Orders.GetAllIDs(ids);
    for (int id : ids) {
        PlatformStru_OrderInfo* p = nullptr;
        // Uses IsWaitingOrder and so includes status 'a' while the switch is on, but leaves out
        // untouched stop orders.
        if (m_Orders.GetPtrByID(id, p) && IsWaitingOrder(*p)) out.insert(Text(p->InstrumentID));
    }
}

void CPlatformDataMgr_Orders::GetWaitOrderInstrumentSetEx(std::set<std::string>& out)
{
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<int> ids;
    m_Orders.GetAllIDs(ids);
    // Only whether a quote exists matters here, so one buffer is reused and its content never
    // read.
    PlatformStru_DepthMarketData q;
    for (int id : ids) {
        PlatformStru_OrderInfo* p = nullptr;
        if (!m_Orders.GetPtrByID(id, p) || !HoldsAtFront(*p)) continue;
        const std::string inst = Text(p->InstrumentID);
        // Names the instruments of held orders that still lack a margin, a commission or a quote;
        // complete ones are left out.
        if (IsInvalidDouble(p->freezeMargin) || IsInvalidDouble(p->freezeCommission) || !m_pQuots->GetQuotInfo(inst, q))
            out.insert(inst);
        std::string leg1, leg2;
        // A combination's amounts are computed from the quotes of its legs, so each leg without a
        // quote is listed separately, whether or not the combination itself was.
        if (m_pInstruments->GetProductClassType(inst) == '3' && GetLegs(inst, leg1, leg2)) {
            if (!m_pQuots->GetQuotInfo(leg1, q)) out.insert(leg1);
            if (!m_pQuots->GetQuotInfo(leg2, q)) out.insert(leg2);
        }
    }
}

