/*
 * Works out profit, margin and closing results for one position detail at a time, storing them in
 * the record the caller passes. A detail built from an opening trade starts with its market prices
 * and margins at DBL_MAX, meaning no value. Quotes then fill its settlement prices and profits,
 * and the futures margin reads those settlement prices, so a quote has to reach an older detail
 * before its margin gets a value. Closing trades shrink the detail and book profit on both
 * records.
 */
#include "terminal/datamgr/PositionDetailCalc.h"

#include <cfloat>
#include <cstring>
#include <initializer_list>

#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"

namespace {

const double kNoValue = DBL_MAX;

bool NoValue(double x) { return IsInvalidDouble(x); }

// x * y, no value when either is.
double MulOrNone(double x, double y) { return NoValue(x) || NoValue(y) ? kNoValue : x * y; }

// +0 for a zero result.
double PlusZero(double x) { return x + 0.0; }

// The comparison is exact, and DBL_MAX equals itself, so storing "no value" over "no value"
// reports no change. Callers collect results with |=, which does not short-circuit, so the later
// fields are still stored after an earlier one has changed.
bool SetDetailIfDiffers(double& field, double value) {
    if (field == value) return false;
    field = value;
    return true;
}

template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M]) {
    // Reads at most M bytes, so a source that fills its array without a terminator is not overrun,
    // and at most N - 1, which leaves room for the zero. Longer text is cut.
    size_t n = strnlen(src, N - 1 < M ? N - 1 : M);
    memcpy(dst, src, n);
    dst[n] = 0;
}

}  // namespace

PositionDetailKey MakePositionDetailKey(const char* account, const char* instrumentID, const char* openDate,
                                        const char* tradeID, char direction, char tradeType, char hedgeFlag) {
    PositionDetailKey key;
    // Trimming here lets texts that differ only in surrounding blanks give the same key.
    CopyTrimmed(key.Account, sizeof(key.Account), account);
    CopyTrimmed(key.InstrumentID, sizeof(key.InstrumentID), instrumentID);
    CopyTrimmed(key.OpenDate, sizeof(key.OpenDate), openDate);
    CopyTrimmed(key.TradeID, sizeof(key.TradeID), tradeID);
    key.Direction = direction;
    key.TradeType = tradeType;
    key.HedgeFlag = hedgeFlag;
    return key;
}

bool operator==(const PositionDetailKey& a, const PositionDetailKey& b) {
    return CompareKeyText(a.Account, b.Account) == 0 &&
           CompareKeyText(a.InstrumentID, b.InstrumentID) == 0 &&
           CompareKeyText(a.OpenDate, b.OpenDate) == 0 &&
           CompareKeyText(a.TradeID, b.TradeID) == 0 && a.Direction == b.Direction &&
           a.TradeType == b.TradeType && a.HedgeFlag == b.HedgeFlag;
}

double QuoteRefPrice(const PlatformStru_DepthMarketData& quote) {
    return quote.Volume > 0 ? quote.LastPrice : quote.PreSettlementPrice;
}

int32_t MakeOpenTimeStamp(const char* date, const char* time) {
    // The narrowing keeps the low 32 bits, so times from 2038 on are stored as negative numbers:
    // 2147483648 seconds becomes -2147483648. Cast back to uint32_t before comparing or printing.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(DateTimeToTime64(date, time))));
}

bool UpdateProfitByQuot(const PlatformStru_DepthMarketData& quote, char productClass, int volumeMultiple,
                        bool useSettlementPrice, bool force, PlatformStru_PositionDetail& d) {
    double p = useSettlementPrice && !NoValue(quote.SettlementPrice) ? quote.SettlementPrice : QuoteRefPrice(quote);
    // Without a usable price the detail stays untouched, its settlement prices included.
    if (NoValue(p)) return false;
    bool changed = false;
    // Both settlement prices are filled only while they have no value, so the first quote that
    // carries one wins. This comes before the unchanged-price exit, which must still report such a
    // fill.
    if (NoValue(d.LastSettlementPrice) && !NoValue(quote.PreSettlementPrice)) {
        d.LastSettlementPrice = quote.PreSettlementPrice;
        changed = true;
    }
    if (NoValue(d.SettlementPrice) && !NoValue(quote.SettlementPrice)) {
        d.SettlementPrice = quote.SettlementPrice;
        changed = true;
    }
    if (!force && p == d.CurPrice) return changed;
    changed |= SetDetailIfDiffers(d.CurPrice, p);

    double byDate = 0, byTrade = 0;
    if (!IsOptionProductClass(productClass)) {
        // Profit by date starts from the open price for today's lot and from the last settlement
        // for an older one; profit by trade starts from the open price for both. An older long of
        // 2 lots, multiple 10, opened at 90, settled at 100 and now at 105 gives 10 * 5 * 2 = 100
        // by date and 10 * 2 * 15 = 300 by trade. Options keep 0 for both.
        double base = d.IsToday ? d.OpenPrice : d.LastSettlementPrice;
        double sign = d.Direction == '0' ? 1.0 : -1.0;
        double k = volumeMultiple;
        byDate = NoValue(base) ? kNoValue : PlusZero(k * (sign * (p - base) * d.Volume));
        byTrade = NoValue(d.OpenPrice) ? kNoValue : PlusZero(k * (d.Volume * (sign * (p - d.OpenPrice))));
    }
    changed |= SetDetailIfDiffers(d.PositionProfitByDate, byDate);
    changed |= SetDetailIfDiffers(d.PositionProfitByTrade, byTrade);
    return changed;
}

bool CalcFuturesMargin(const PlatformStru_InstrumentMarginRate& rate, const PlatformStru_InstrumentInfo& instrument,
                       const PlatformStru_DepthMarketData* quote, bool useSettlementPrice,
                       const PlatformStru_BrokerTradingParams& params, PlatformStru_PositionDetail& d) {
    if (d.InstrumentID[0] == 0) return false;
    double m = kNoValue;
    // The order of the branches matters: a wanted and known settlement price wins, then an older
    // lot uses its last settlement price, and only today's lots follow MarginPriceType.
    if (useSettlementPrice && !NoValue(d.SettlementPrice)) {
        m = d.SettlementPrice;
    } else if (!d.IsToday) {
        m = d.LastSettlementPrice;
    } else {
        switch (params.MarginPriceType) {
        // A zero byte, as in a parameter that was not set, is handled like '4'.
        case 0:
        case '4': m = d.OpenPrice; break;
        case '1': m = d.LastSettlementPrice; break;
        case '2': m = quote ? QuoteRefPrice(*quote) : kNoValue; break;
        case '3': m = quote ? quote->AveragePrice : kNoValue; break;
        default: m = kNoValue; break;
        }
    }

    double margin, exchMargin, byMoney, byVolume;
    // An emptied detail has margin 0 even when its price or rates have no value. The long rates
    // are recorded here whatever the direction.
    if (d.Volume == 0) {
        margin = 0;
        exchMargin = 0;
        byMoney = rate.LongMarginRatioByMoney;
        byVolume = rate.LongMarginRatioByVolume;
    } else {
        bool buy = d.Direction == '0';
        byMoney = buy ? rate.LongMarginRatioByMoney : rate.ShortMarginRatioByMoney;
        byVolume = buy ? rate.LongMarginRatioByVolume : rate.ShortMarginRatioByVolume;
        double exchRatio = buy ? instrument.LongMarginRatio : instrument.ShortMarginRatio;
        // Multiplied in 64 bits because lots times multiple can exceed an int: 300000 * 10000 is
        // 3000000000.
        double lots = static_cast<double>(static_cast<int64_t>(d.Volume) * instrument.VolumeMultiple);
        // The broker margin adds a money part and a per-lot part: 2 lots, multiple 10, price 4000,
        // ratio 0.1 and 5 per lot give 8000 + 10 = 8010. The exchange margin has only the money
        // part, at the instrument's own ratio.
        margin = NoValue(m) || NoValue(byMoney) || NoValue(byVolume) ? kNoValue
                                                                       : lots * m * byMoney + d.Volume * byVolume;
        exchMargin = MulOrNone(MulOrNone(lots, m), exchRatio);
    }
    bool changed = SetDetailIfDiffers(d.Margin, margin);
    changed |= SetDetailIfDiffers(d.MarginRateByMoney, byMoney);
    changed |= SetDetailIfDiffers(d.MarginRateByVolume, byVolume);
    changed |= SetDetailIfDiffers(d.ExchMargin, exchMargin);
    return changed;
}

namespace {

double Larger(double a, double b) {
    // Checked first, since DBL_MAX would otherwise win the comparison as if it were a price.
    if (NoValue(a) || NoValue(b)) return kNoValue;
    return a > b ? a : b;
}

// (fixed + royalty) per lot, at least the minimum.
double OptionMargin(double fixed, double mini, double royalty, int volume) {
    if (NoValue(royalty) || NoValue(fixed) || NoValue(mini)) return kNoValue;
    double perLot = fixed + royalty;
    // The minimum applies to each lot, not to the total: fixed 1500 plus royalty 400 is 1900,
    // below a minimum of 2000, so 3 lots need 6000.
    return IsDoubleGreaterEqual(perLot, mini) ? perLot * volume : mini * volume;
}

}  // namespace

bool CalcOptionMargin(const PlatformStru_InstrumentMarginRate& rate, const PlatformStru_InstrumentInfo& instrument,
                      const PlatformStru_DepthMarketData& q, bool useSettlementPrice,
                      const PlatformStru_BrokerTradingParams& params, PlatformStru_PositionDetail& d) {
    CFileOpr::GetInstance()->FormatLog("计算期权保证金", "Start:\tInstrumentID:%s,TradeID:%s,OpenDate:%s,OpenPrice:%g",
                                       d.InstrumentID, d.TradeID, d.OpenDate, d.OpenPrice);
    double margin, marginEx, exchMargin;
    if (d.Direction == '0') {
        margin = marginEx = exchMargin = 0;
    } else {
        bool shfe = strcmp(d.ExchangeID, "SHFE") == 0;
        // p1 prices the royalty for Margin and ExchMargin, p2 the one for MarginEx. They can
        // differ only under royalty price type '5': with a pre-settlement price of 50 and a last
        // price of 60, p1 is 60 and p2 stays 50.
        double p1, p2;
        if (!d.IsToday) {
            p1 = p2 = shfe ? Larger(q.PreSettlementPrice, q.PreClosePrice) : q.PreSettlementPrice;
            if (params.OptionRoyaltyPriceType == '5') p1 = Larger(QuoteRefPrice(q), q.PreSettlementPrice);
        } else if (useSettlementPrice && !NoValue(q.SettlementPrice)) {
            p1 = p2 = shfe ? Larger(q.SettlementPrice, q.ClosePrice) : q.SettlementPrice;
        } else if (params.OptionRoyaltyPriceType == '1') {
            p1 = p2 = q.PreSettlementPrice;
        } else if (params.OptionRoyaltyPriceType == '5') {
            p1 = Larger(q.PreSettlementPrice, QuoteRefPrice(q));
            p2 = q.PreSettlementPrice;
        } else {
            // Today's lot under the remaining royalty price types uses its own open price, so it
            // needs no quote.
            p1 = p2 = d.OpenPrice;
        }
        double r1 = MulOrNone(instrument.VolumeMultiple, p1);
        double r2 = MulOrNone(instrument.VolumeMultiple, p2);
        margin = OptionMargin(rate.FixedMargin, rate.MiniMargin, r1, d.Volume);
        marginEx = OptionMargin(rate.FixedMargin, rate.MiniMargin, r2, d.Volume);
        exchMargin = OptionMargin(rate.ExchFixedMargin, rate.ExchMiniMargin, r1, d.Volume);
    }
    bool changed = SetDetailIfDiffers(d.Margin, margin);
    changed |= SetDetailIfDiffers(d.MarginEx, marginEx);
    changed |= SetDetailIfDiffers(d.ExchMargin, exchMargin);
    return changed;
}

bool CanCloseDetail(const PlatformStru_PositionDetail& d, const PlatformStru_TradeInfo& t) {
    if (d.Volume == 0 || d.Direction == t.Direction || d.HedgeFlag != t.HedgeFlag) return false;
    if (t.OffsetFlag == '3') return d.IsToday != 0;
    if (t.OffsetFlag == '4') return d.IsToday == 0;
    // These flags close a lot of either age; an opening or unknown flag matches nothing.
    return t.OffsetFlag == '1' || t.OffsetFlag == '2' || t.OffsetFlag == '6';
}

int CloseDetailByTrade(PlatformStru_PositionDetail& d, PlatformStru_TradeInfo& t, int remaining, char productClass,
                       int volumeMultiple) {
    // Takes what the detail can give and returns it, so a caller can carry the rest to the next
    // detail. Whether the two records match is not checked here; CanCloseDetail answers that.
    int k = d.Volume < remaining ? d.Volume : remaining;
    if (k <= 0) return 0;
    // The lot's margins follow its volume until a rate recomputes them: an emptied lot holds
    // none, so that a close without a known rate moves its position by what the lot held.
    const int before = d.Volume;
    // The old volume is kept for the proportion below: a margin of 900 on 3 lots becomes 900 / 3 *
    // 2 = 600 after closing one. It cannot be 0, because k is positive and no larger than it.
    d.Volume -= k;
    for (double* m : {&d.Margin, &d.MarginEx, &d.ExchMargin})
        *m = d.Volume == 0 ? 0.0 : NoValue(*m) ? kNoValue : *m / before * d.Volume;
    d.CloseVolume += k;
    d.CloseAmount = SaturatingAdd(d.CloseAmount, MulOrNone(static_cast<double>(static_cast<int64_t>(volumeMultiple) * k), t.Price));

    double base;
    if (d.IsToday) {
        base = d.OpenPrice;
        // Counted by the age of the lot, not by the trade's offset flag, and summed over the
        // details this trade closes.
        t.CloseTodayVolume += k;
    } else {
        base = d.LastSettlementPrice;
    }
    double byDate = 0, byTrade = 0;
    if (!IsOptionProductClass(productClass)) {
        // The sign follows the detail, not the trade: a long lot gains when the closing price is
        // above its base.
        double sign = d.Direction == '0' ? 1.0 : -1.0;
        byDate = NoValue(base) || NoValue(t.Price) ? kNoValue : PlusZero(sign * (t.Price - base) * k * volumeMultiple);
        byTrade = NoValue(d.OpenPrice) || NoValue(t.Price) ? kNoValue
                                                             : PlusZero(sign * (t.Price - d.OpenPrice) * k * volumeMultiple);
    }
    // The same amounts go to both records, and once a sum has no value it stays that way.
    d.CloseProfitByDate = SaturatingAdd(d.CloseProfitByDate, byDate);
    d.CloseProfitByTrade = SaturatingAdd(d.CloseProfitByTrade, byTrade);
    t.CloseProfitByDate = SaturatingAdd(t.CloseProfitByDate, byDate);
    t.CloseProfitByTrade = SaturatingAdd(t.CloseProfitByTrade, byTrade);
    return k;
}

bool UnwindOrdinaryFirst(const char* exchangeID, int unwindPriorityCZCE, int unwindPriorityDCE) {
    // Each exchange looks only at its own parameter, and other exchanges give false.
    return (strcmp(exchangeID, "CZCE") == 0 && unwindPriorityCZCE == 1) ||
           (strcmp(exchangeID, "DCE") == 0 && unwindPriorityDCE == 1);
}

int CombDiscountWaivedLeg(int rule, double first, double second) {
    switch (rule) {
    case 1: return 1;
    case 2: return 2;
    case 3:
        if (NoValue(first) || NoValue(second)) return 0;
        // Sums that are equal within tolerance count as a tie, so rounding noise does not pick the
        // leg: 800 against 1000 waives the first, 1000 against 1000 the second.
        return first < second && !IsDoubleEqual(first, second) ? 1 : 2;
    default: return 2;
    }
}

void MakePositionDetailFromTrade(const PlatformStru_TradeInfo& t, PlatformStru_PositionDetail& d) {
    d.Clear();
    CopyText(d.Account, t.Account);
    CopyText(d.InstrumentID, t.InstrumentID);
    CopyText(d.BrokerID, t.BrokerID);
    CopyText(d.InvestorID, t.InvestorID);
    d.HedgeFlag = t.HedgeFlag;
    d.Direction = t.Direction;
    // The trade date: a night-session lot is older than the lots of the next morning, which
    // share its trading day.
    CopyText(d.OpenDate, t.TradeDate);
    CopyText(d.TradeID, t.TradeID);
    d.Volume = t.Volume;
    d.OpenPrice = t.Price;
    CopyText(d.TradingDay, t.TradingDay);
    d.SettlementID = t.SettlementID;
    d.TradeType = t.TradeType;
    CopyText(d.ExchangeID, t.ExchangeID);
    d.PriceTick = t.PriceTick;
    d.IsToday = 1;
    CopyText(d.OpenTime, t.TradeTime);
    // The moment of the trade itself.
    d.OpenTimeStamp = MakeOpenTimeStamp(t.TradeDate, d.OpenTime);
    // The close sums must start at 0, not at no value, because CloseDetailByTrade adds to them and
    // a sum without value would never recover.
    d.CloseVolume = 0;
    d.CloseAmount = 0;
    d.CloseProfitByDate = d.CloseProfitByTrade = 0;
    d.PositionProfitByDate = d.PositionProfitByTrade = 0;
    d.Margin = d.ExchMargin = kNoValue;
    d.MarginRateByMoney = d.MarginRateByVolume = kNoValue;
    // No value, not 0, lets UpdateProfitByQuot fill these from a quote; a 0 would pass for a known
    // price.
    d.LastSettlementPrice = d.SettlementPrice = kNoValue;
    // No usable quote price equals this, so the first one gets past the unchanged-price check and
    // the profits are computed.
    d.CurPrice = kNoValue;
    d.MarginEx = kNoValue;
    d.CombInstrumentID[0] = 0;
    d.IsNew = 0;
}
