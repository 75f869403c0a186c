/*
 * Works out the derived figures of positions: closable volumes, the split of a trade into today's
 * and yesterday's volume, floating profit, average prices, exercise amounts and margin totals.
 * Nothing is kept between calls; the functions read and write only the records and lists handed to
 * them, so the caller supplies matching quotes, rates and instruments. DBL_MAX marks an amount
 * without value and is carried through the arithmetic, so a missing input shows up in the result
 * instead of passing for a number. UNSET_INT does the same for counts that are summed, while the
 * closable volumes read it as zero.
 */
#include "terminal/datamgr/PositionCalc.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "terminal/util/Tools.h"

namespace {

// Negating DBL_MAX would give a huge negative number that no longer reads as the marker, so a
// missing b is passed on as DBL_MAX itself.
double Sub(double a, double b) { return SaturatingAdd(a, IsInvalidDouble(b) ? DBL_MAX : -b); }

// a × b where either may be without value.
double Mul(double a, double b) {
    if (IsInvalidDouble(a) || IsInvalidDouble(b)) return DBL_MAX;
    return SaturatingAdd(a * b, 0.0);
}

// Once either count is unset the sum stays unset, so a partial total is not shown as a full one.
int AddCount(int a, int b) { return a == UNSET_INT || b == UNSET_INT ? UNSET_INT : a + b; }
int CountOrZero(int a) { return a == UNSET_INT ? 0 : a; }

// The result tells the caller whether the record really changed.
bool SetIfDiffers(double& field, double value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// Opening takes the side of the order, closing takes the opposite one: a buy that closes reduces a
// short position, so '0' with a close flag gives '3'. A non-close flag counts as opening, and an
// unknown direction gives 0.
char OrderPositionSide(char direction, char offsetFlag) {
    if (direction != '0' && direction != '1') return 0;
    const bool buy = direction == '0';
    if (IsCloseOffsetFlag(offsetFlag)) return buy ? '3' : '2';
    return buy ? '2' : '3';
}

// Stricter than the order version: a flag that is neither '0' nor a close flag gives 0 instead of
// counting as opening.
char TradePositionSide(char direction, char offsetFlag) {
    if (offsetFlag != '0' && !IsCloseOffsetFlag(offsetFlag)) return 0;
    return OrderPositionSide(direction, offsetFlag);
}

// Here a is the volume of plain close orders, b of close-today and c of close-yesterday orders.
// Plain closes use up yesterday's volume first and only then today's. With 5 left from yesterday,
// 6 from today, a = 4, b = 1 and c = 2, d is 3, so a splits into 3 and 1; closable are 4 in total,
// 4 of today and 0 of yesterday.
void SetCloseFrozenVolume(PlatformStru_Position& p, int a, int b, int c) {
    p.CloseOrderVolume = a;
    p.CloseTodayOrderVolume = b;
    p.CloseYesterdayOrderVolume = c;
    p.CloseOrderVolumeTdPart = 0;
    p.CloseOrderVolumeYdPart = 0;
    const int ydRemain = CountOrZero(p.YdPositionRemain);
    if (a > 0) {
        const int d = ydRemain - c;  // yesterday's volume not taken by close-yesterday orders
        if (d < a) {
            p.CloseOrderVolumeYdPart = d;
            p.CloseOrderVolumeTdPart = a - d;
        } else {
            p.CloseOrderVolumeYdPart = a;
        }
    }
    p.TotalCloseOrderVolume = a + b + c;
    p.CanCloseVolume = CountOrZero(p.Position) - a - b - c;
    p.CanCloseTodayVolume = CountOrZero(p.TodayPosition) - b - p.CloseOrderVolumeTdPart;
    p.CanCloseYesterdayVolume = ydRemain - p.CloseOrderVolumeYdPart - c;
}

// Takes changes, negative ones to release volume, and goes through the full recalculation because
// the split of plain closes depends on all three volumes together.
void AddCloseOrderVolume(PlatformStru_Position& p, int da, int db, int dc) {
    SetCloseFrozenVolume(p, CountOrZero(p.CloseOrderVolume) + da, CountOrZero(p.CloseTodayOrderVolume) + db,
                         CountOrZero(p.CloseYesterdayOrderVolume) + dc);
}

// Each part must fit its own remainder and their sum must fit the whole position.
bool CheckCloseSplit(const PlatformStru_Position& p, const TradeVolumeSplit& s) {
    return s.YdPart >= 0 && s.YdPart <= p.YdPositionRemain && s.TodayPart >= 0 && s.TodayPart <= p.TodayPosition &&
           s.YdPart + s.TodayPart <= p.Position;
}

// Flag '3' takes the whole volume from today; other close flags take yesterday's first. Closing 5
// with 3 left from yesterday gives 3 and 2. When the final check fails, out still holds the
// rejected split, so callers must go by the result.
bool SplitTradeVolume(char offsetFlag, int volume, const PlatformStru_Position& p, TradeVolumeSplit& out) {
    out = TradeVolumeSplit();
    if (offsetFlag == '0') {
        out.Opened = volume;
        return true;
    }
    if (!IsCloseOffsetFlag(offsetFlag)) return false;
    if (offsetFlag == '3') {
        out.TodayPart = volume;
    } else {
        out.YdPart = std::min(volume, p.YdPositionRemain);
        out.TodayPart = volume - out.YdPart;
    }
    return CheckCloseSplit(p, out);
}

// Before the first trade of the day there is no last price to use, so the previous settlement
// price stands in.
double PositionProfitPrice(const PlatformStru_DepthMarketData& q, bool useSettlement) {
    if (useSettlement && !IsInvalidDouble(q.SettlementPrice)) return q.SettlementPrice;
    return q.Volume > 0 ? q.LastPrice : q.PreSettlementPrice;
}

// Returns true only if a stored field changed. A quote of another instrument is ignored, and so is
// an unchanged price unless force is set, which is needed when volume or cost changed while the
// price stood still.
bool UpdatePositionProfit(PlatformStru_Position& p, const PlatformStru_InstrumentInfo& instrument,
                          const PlatformStru_DepthMarketData& q, bool force, bool useSettlement) {
    if (q.InstrumentID[0] == 0 || strncmp(q.InstrumentID, p.InstrumentID, sizeof(p.InstrumentID)) != 0) return false;
    const double price = PositionProfitPrice(q, useSettlement);
    if (!force && price == p.CurPrice) return false;

    double profit = 0.0, byTrade = 0.0, total = 0.0;
    if (IsOptionClass(instrument.ProductClass)) {
        // Options show no floating profit.
    } else if (IsInvalidDouble(price)) {
        profit = byTrade = total = DBL_MAX;
    } else {
        // Two lots at 3500 with multiple 10 are worth 70000; against a PositionCost of 69000 a
        // long shows a profit of 1000 and a short a loss of 1000. The by-trade figure compares the
        // same value with OpenCost.
        const double value = Mul(p.Position * price, instrument.VolumeMultiple);
        if (p.PosiDirection == '2') {
            profit = Sub(value, p.PositionCost);
            byTrade = Sub(value, p.OpenCost);
        } else if (p.PosiDirection == '3') {
            profit = Sub(p.PositionCost, value);
            byTrade = Sub(p.OpenCost, value);
        }
        total = SaturatingAdd(p.CloseProfitByDate, profit);
    }
    // The results are joined with |= so that every field is written; a short-circuiting || would
    // stop at the first change.
    bool changed = SetIfDiffers(p.PositionProfit, profit);
    changed |= SetIfDiffers(p.PositionProfitByTrade, byTrade);
    changed |= SetIfDiffers(p.TotalProfitByDate, total);
    changed |= SetIfDiffers(p.PreSettlementPrice, q.PreSettlementPrice);
    changed |= SetIfDiffers(p.SettlementPrice, q.SettlementPrice);
    // This is the price the early return above compares with on the next quote.
    changed |= SetIfDiffers(p.CurPrice, price);
    return changed;
}

// The copies take the size of the destination, so the source fields must be at least as long; the
// exchange ID is then terminated by force.
void CopyInstrumentFields(PlatformStru_Position& p, const PlatformStru_InstrumentInfo& inst) {
    p.PriceTick = inst.PriceTick;
    memcpy(p.ExchangeID, inst.ExchangeID, sizeof(p.ExchangeID));
    p.ExchangeID[sizeof(p.ExchangeID) - 1] = 0;
    memcpy(p.reserved480, inst.reserved424, sizeof(p.reserved480));
}

// Dividing cost by volume and multiple brings it back to a price: 70000 / 2 / 10 = 3500. An empty
// or unset position gets 0, while a cost without value gives DBL_MAX.
void UpdateAveragePrices(PlatformStru_Position& p, int volumeMultiple) {
    if (p.Position >= 1 && volumeMultiple >= 1 && p.Position != UNSET_INT) {
        p.AveragePositionPrice = IsInvalidDouble(p.PositionCost) ? DBL_MAX : p.PositionCost / p.Position / volumeMultiple;
        p.AverageOpenPrice = IsInvalidDouble(p.OpenCost) ? DBL_MAX : p.OpenCost / p.Position / volumeMultiple;
    } else {
        p.AveragePositionPrice = 0.0;
        p.AverageOpenPrice = 0.0;
    }
}

// Adds one position into another; into must start with real zeros, since an unset count would keep
// the sum unset. Average prices are not added, as they have to be derived again from the summed
// cost and volume.
void AccumulatePosition(PlatformStru_Position& into, const PlatformStru_Position& from) {
    for (auto f : {&PlatformStru_Position::Position, &PlatformStru_Position::TodayPosition,
                   &PlatformStru_Position::YdPosition, &PlatformStru_Position::OpenVolume,
                   &PlatformStru_Position::CloseVolume, &PlatformStru_Position::LongFrozen,
                   &PlatformStru_Position::ShortFrozen, &PlatformStru_Position::CombPosition,
                   &PlatformStru_Position::CombLongFrozen, &PlatformStru_Position::CombShortFrozen})
        into.*f = AddCount(into.*f, from.*f);
    for (auto f : {&PlatformStru_Position::OpenAmount, &PlatformStru_Position::CloseAmount,
                   &PlatformStru_Position::PositionCost, &PlatformStru_Position::OpenCost,
                   &PlatformStru_Position::LongFrozenAmount, &PlatformStru_Position::ShortFrozenAmount,
                   &PlatformStru_Position::FrozenMargin, &PlatformStru_Position::FrozenCommission,
                   &PlatformStru_Position::FrozenCash, &PlatformStru_Position::Commission,
                   &PlatformStru_Position::PreMargin, &PlatformStru_Position::UseMargin,
                   &PlatformStru_Position::UseMarginEx, &PlatformStru_Position::ExchangeMargin,
                   &PlatformStru_Position::CashIn, &PlatformStru_Position::PositionProfit,
                   &PlatformStru_Position::CloseProfit, &PlatformStru_Position::CloseProfitByDate,
                   &PlatformStru_Position::CloseProfitByTrade})
        into.*f = SaturatingAdd(into.*f, from.*f);
    // Rates and prices cannot be summed, so the first known value is kept and later ones are
    // ignored.
    for (auto f : {&PlatformStru_Position::MarginRateByMoney, &PlatformStru_Position::MarginRateByVolume,
                   &PlatformStru_Position::PreSettlementPrice, &PlatformStru_Position::SettlementPrice})
        if (into.*f == DBL_MAX && from.*f != DBL_MAX) into.*f = from.*f;
}

// Counts the volume in state 'n' by its transitions, so a repeated answer is not counted twice.
// With volume 5 the counter goes 0, 5 on 'n', still 5 on a second 'n', and back to 0 on 'c'. A 'c'
// that does not follow 'n' changes nothing.
int StepExecCounter(int counter, int volume, char execResult, bool hasPrevious, char previousResult) {
    if (counter == UNSET_INT) counter = 0;
    const bool wasWaiting = hasPrevious && previousResult == 'n';
    if (execResult == 'n' && !wasWaiting)
        counter += volume;
    else if (execResult == 'c' && wasWaiting)
        counter -= volume;
    return counter < 0 ? 0 : counter;
}

// For a call with sf = 2, strike 50, multiple 100 and underlying at 48, Amount is 10000. At a
// money ratio of 0.1 and no per-lot part, the base margin is 960 and the shortfall 2 × 2 × 100 =
// 400, so Margin is 1360.
StrikeFrozenAmounts CalcStrikeFrozenAmounts(int sf, const PlatformStru_InstrumentInfo& opt,
                                            const PlatformStru_DepthMarketData* uq,
                                            const PlatformStru_InstrumentCommissionRate* cr,
                                            const PlatformStru_InstrumentMarginRate* mr) {
    StrikeFrozenAmounts r;
    // Without the underlying quote or either rate, all three amounts are marked missing, so no
    // partial result gets out.
    if (!uq || !cr || !mr) {
        r.Amount = r.Commission = r.Margin = DBL_MAX;
        return r;
    }
    const double k = opt.StrikePrice;
    const double vm = opt.VolumeMultiple;
    const double u = uq->PreSettlementPrice;
    const bool call = opt.OptionsType == '1';
    r.Amount = Mul(Mul(sf, k), vm);
    r.Commission = SaturatingAdd(Mul(r.Amount, cr->StrikeRatioByMoney), Mul(sf, cr->StrikeRatioByVolume));
    // Exercising a call leads to a long position in the underlying and a put to a short one, hence
    // the choice of ratios.
    const double byMoney = call ? mr->LongMarginRatioByMoney : mr->ShortMarginRatioByMoney;
    const double byVolume = call ? mr->LongMarginRatioByVolume : mr->ShortMarginRatioByVolume;
    const double base = SaturatingAdd(Mul(Mul(Mul(sf, u), vm), byMoney), Mul(sf, byVolume));
    const double shortfall = Mul(Mul(sf, call ? Sub(k, u) : Sub(u, k)), vm);
    // Only an exercise at a loss adds to the margin; a gain does not lower it. With the underlying
    // at 52 the call above would need just the base of 960.
    r.Margin = IsInvalidDouble(shortfall) ? DBL_MAX : shortfall >= 0 ? SaturatingAdd(base, shortfall) : base;
    return r;
}

// Products within one of these two lists are margined as a single group, so a long IF can be set
// against a short IH.
bool IsIndexFuturesProduct(const std::string& id) { return id == "IF" || id == "IH" || id == "IC"; }
bool IsBondFuturesProduct(const std::string& id) { return id == "T" || id == "TF" || id == "TS" || id == "TL"; }

namespace {

// Running margins of one product group by side; a side other than '2' is added to the short sums.
struct GroupSums {
    double LongUse = 0.0, LongExch = 0.0, ShortUse = 0.0, ShortExch = 0.0;
    void Add(char side, double use, double exch) {
        if (side == '2') {
            LongUse = SaturatingAdd(LongUse, use);
            LongExch = SaturatingAdd(LongExch, exch);
        } else {
            ShortUse = SaturatingAdd(ShortUse, use);
            ShortExch = SaturatingAdd(ShortExch, exch);
        }
    }
    // The group counts once, on the side with the larger exchange margin (long on a tie).
    double Charged() const { return ShortExch <= LongExch ? LongUse : ShortUse; }
};

void AddInto(std::map<PositionKey, double>& m, const PositionKey& key, double value) {
    auto it = m.find(key);
    if (it == m.end())
        m.emplace(key, value);
    else
        it->second = SaturatingAdd(it->second, value);
}

// Entries outside this rule are charged in full on both sides.
bool InSingleSideRule(const MarginTotalsEntry& e) { return !e.Option && e.CombMarginDiscountMode == 4; }

}  // namespace

// Where the single-side rule applies, only one side of a product or group is charged. One entry
// with an unknown instrument or no margin makes both totals DBL_MAX. The totals differ only
// through entries outside the rule, since charged sides add the same use margin to both.
void CalcBigSideMarginOf(const std::vector<MarginTotalsEntry>& entries, double& margin, double& marginEx) {
    margin = marginEx = 0.0;
    GroupSums index, bond;
    std::map<PositionKey, double> use, exch;
    for (const MarginTotalsEntry& e : entries) {
        if (!e.InstrumentKnown || IsInvalidDouble(e.UseMargin)) {
            margin = marginEx = DBL_MAX;
            return;
        }
        if (!InSingleSideRule(e)) {
            margin = SaturatingAdd(margin, e.UseMargin);
            marginEx = SaturatingAdd(marginEx, e.UseMarginEx);
        } else if (IsIndexFuturesProduct(e.ProductID)) {
            index.Add(e.Side, e.UseMargin, e.ExchangeMargin);
        } else if (IsBondFuturesProduct(e.ProductID)) {
            bond.Add(e.Side, e.UseMargin, e.ExchangeMargin);
        } else {
            AddInto(use, e.ProductSideKey, e.UseMargin);
            AddInto(exch, e.ProductSideKey, e.ExchangeMargin);
        }
    }
    if (IsInvalidDouble(margin)) return;

    auto charge = [&](double v) {
        margin = SaturatingAdd(margin, v);
        marginEx = SaturatingAdd(marginEx, v);
    };
    for (auto& kv : use) {
        // Zero marks a side already settled together with its opposite, so the pair is not charged
        // a second time.
        if (kv.second == 0.0) continue;
        PositionKey other = kv.first;
        other.PosiDirection = OppositeSide(kv.first.PosiDirection);
        auto o = use.find(other);
        if (o == use.end()) {
            charge(kv.second);
            kv.second = 0.0;
            continue;
        }
        // The larger exchange margin picks the side, but the amount charged is its use margin:
        // long 100 with exchange 80 against short 90 with exchange 85 charges 90. If the exchange
        // margins are equal or missing, the larger use margin decides.
        auto e1 = exch.find(kv.first), e2 = exch.find(other);
        bool chargeThis;
        if (e1 != exch.end() && e2 != exch.end() && !IsInvalidDouble(e1->second) && !IsInvalidDouble(e2->second) &&
            e1->second != e2->second)
            chargeThis = e2->second < e1->second;
        else
            chargeThis = kv.second >= o->second;
        charge(chargeThis ? kv.second : o->second);
        kv.second = 0.0;
        o->second = 0.0;
    }
    charge(index.Charged());
    charge(bond.Charged());
}

// Gives the sums per product and side before any side is dropped. Unlike the total above, an
// unknown instrument is skipped instead of spoiling the result, and index and bond futures stay
// separate by product.
void ProductSideMarginsOf(const std::vector<MarginTotalsEntry>& entries, std::map<PositionKey, double>& useSums,
                          std::map<PositionKey, double>& exchangeSums) {
    useSums.clear();
    exchangeSums.clear();
    for (const MarginTotalsEntry& e : entries) {
        if (!e.InstrumentKnown || !InSingleSideRule(e)) continue;
        AddInto(useSums, e.ProductSideKey, e.UseMargin);
        AddInto(exchangeSums, e.ProductSideKey, e.ExchangeMargin);
    }
}

// Treats a combination as the price difference of its legs, with LegID 1 counted negative. Two
// lots at 3500 against two at 3400 with multiple 10 cost 70000 - 68000 = 2000, an average of 100.
void CalcCombPositionCost(const std::vector<CombCostLeg>& legs, PlatformStru_Position& p) {
    const double notComputed = (double)UNSET_INT;
    p.PositionCost = p.OpenCost = 0.0;
    p.AveragePositionPrice = p.AverageOpenPrice = notComputed;
    p.Position = 0;
    int multiple = UNSET_INT;
    for (const CombCostLeg& l : legs) {
        if (multiple == UNSET_INT) multiple = l.VolumeMultiple;
        const int m = l.TotalAmt * (l.LegID == 1 ? -1 : 1) * l.VolumeMultiple;
        // PositionCost values volume from earlier days at the last settlement price, while
        // OpenCost keeps the opening price.
        const double price = l.IsToday ? l.OpenPrice : l.LastSettlementPrice;
        p.PositionCost = SaturatingAdd(p.PositionCost, IsInvalidDouble(price) ? DBL_MAX : price * m);
        p.OpenCost = SaturatingAdd(p.OpenCost, IsInvalidDouble(l.OpenPrice) ? DBL_MAX : l.OpenPrice * m);
        // Only leg 0 adds to the volume, so a pair of legs counts as one combination.
        if (l.LegID == 0) p.Position += l.TotalAmt;
    }
    // Without legs the costs stay 0 and the averages keep the not-computed marker.
    if (multiple == UNSET_INT) return;
    UpdateAveragePrices(p, multiple);
}
