/*
 * Computes the margin, commission and premium cash an order ties up, for futures, options and
 * two-leg combinations. Each function settles the "nothing is frozen" case first and returns 0
 * there, then checks its inputs and gives DBL_MAX where one is missing, and only then multiplies.
 * The single-order functions and the combination functions share the same ratio and commission
 * helpers. No state is kept, so results depend on the arguments alone.
 */
#include "terminal/datamgr/FreezeCalc.h"

#include <cstring>

#include "terminal/util/Tools.h"

namespace {

bool AllValid(double a, double b) { return !IsInvalidDouble(a) && !IsInvalidDouble(b); }

// V x P x M x byMoney + V x byVolume; DBL_MAX when a ratio or the price has no value.
double ByRatios(int volume, double price, int multiple, double byMoney, double byVolume)
{
    // Checked before multiplying, because DBL_MAX in a product would overflow to infinity or
    // shrink to an ordinary-looking number. With 2 lots at 3000, multiple 10, byMoney 0.1 and
    // byVolume 1.5 the result is 6000 + 3 = 6003.
    if (!AllValid(byMoney, byVolume) || IsInvalidDouble(price)) return DBL_MAX;
    return SaturatingAdd(volume * price * multiple * byMoney, volume * byVolume);
}

}  // namespace

double OptionMarginOf(int volume, double fixed, double mini, double premium)
{
    if (!AllValid(fixed, mini) || IsInvalidDouble(premium)) return DBL_MAX;
    const double perLot = fixed + premium;
    // The minimum is compared per lot, before the volume is applied. With fixed 500, premium 300
    // and mini 1000, the 800 falls short, so 2 lots cost 2000; a premium of 600 gives 1100 and
    // 2200.
    return volume * (IsDoubleGreaterEqual(perLot, mini) ? perLot : mini);
}

double QuoteRefPrice(const FreezeQuote& quote)
{
    return quote.Volume > 0 ? quote.LastPrice : quote.PreSettlementPrice;
}

double FreezeMarginPrice(char marginPriceType, double limitPrice, const FreezeQuote* quote)
{
    // Tested ahead of the quote, so a limit-price margin can be computed before any quote has
    // arrived.
    if (marginPriceType == '4' || marginPriceType == 0) return limitPrice;
    if (!quote) return DBL_MAX;
    switch (marginPriceType) {
    case '1': return quote->PreSettlementPrice;
    case '2': return QuoteRefPrice(*quote);
    case '3': return quote->AveragePrice;
    default: return DBL_MAX;
    }
}

FreezeMargins FuturesFreezeMargin(bool freezes, char direction, int volume, double price, int multiple,
                                  const FreezeMarginRate* rate, double longExchRatio, double shortExchRatio)
{
    if (!freezes) return {0, 0};
    if (IsInvalidDouble(price)) return {DBL_MAX, DBL_MAX};
    // With a direction that is neither buy nor sell no side's ratio applies: both amounts are 0,
    // except that the margin stays DBL_MAX while the rate is missing.
    if (direction != '0' && direction != '1') return {rate ? 0 : DBL_MAX, 0};
    const bool isLong = direction == '0';
    double m = DBL_MAX;
    if (rate)
        m = isLong ? ByRatios(volume, price, multiple, rate->LongMarginRatioByMoney, rate->LongMarginRatioByVolume)
                   : ByRatios(volume, price, multiple, rate->ShortMarginRatioByMoney, rate->ShortMarginRatioByVolume);
    const double exchRatio = isLong ? longExchRatio : shortExchRatio;
    // The exchange margin depends on the instrument's ratio and not on rate, so either amount can
    // be known while the other is DBL_MAX.
    const double x = IsInvalidDouble(exchRatio) ? DBL_MAX : volume * price * multiple * exchRatio;
    return {m, x};
}

FreezeMargins OptionFreezeMargin(bool freezes, char direction, char orderPriceType, char royaltyPriceType,
                                 int volume, double limitPrice, int multiple, const FreezeMarginRate* rate,
                                 const FreezeQuote* quote)
{
    if (!freezes || direction != '1') return {0, 0};
    // The pre-settlement price is required for every royalty type, including '4', which does not
    // use it below.
    if (!rate || !quote || IsInvalidDouble(quote->PreSettlementPrice)) return {DBL_MAX, DBL_MAX};
    double r = 0;
    switch (royaltyPriceType) {
    case '1':
    case '5': r = quote->PreSettlementPrice; break;
    case '4': r = orderPriceType == '1' ? quote->UpperLimitPrice : limitPrice; break;
    default: r = 0; break;
    }
    if (IsInvalidDouble(r)) return {DBL_MAX, DBL_MAX};
    // For type '4' with limit price 50 and multiple 10 the premium is 500. Fixed 1200 gives 1700
    // per lot, above a mini of 1500, so 3 lots freeze 5100. An unlisted type leaves the premium at
    // 0, and fixed alone is compared with mini.
    const double premium = r * multiple;
    return {OptionMarginOf(volume, rate->FixedMargin, rate->MiniMargin, premium),
            OptionMarginOf(volume, rate->ExchFixedMargin, rate->ExchMiniMargin, premium)};
}

double OptionFreezeCash(bool freezes, char direction, char orderPriceType, int volume, double limitPrice,
                        int multiple, const FreezeQuote* quote)
{
    if (!freezes || direction != '0') return 0;
    double price = limitPrice;
    // An any-price order has no usable limit, so the highest price it could trade at is taken;
    // without a quote the cash is unknown. A limit order needs no quote.
    if (orderPriceType == '1') price = quote ? quote->UpperLimitPrice : DBL_MAX;
    if (IsInvalidDouble(price)) return DBL_MAX;
    return (static_cast<double>(volume) * multiple) * price;
}

double CommissionByOffset(char offsetFlag, int volume, double price, int multiple, const FreezeCommissionRate& rate)
{
    switch (offsetFlag) {
    case '0': return ByRatios(volume, price, multiple, rate.OpenRatioByMoney, rate.OpenRatioByVolume);
    case '3': return ByRatios(volume, price, multiple, rate.CloseTodayRatioByMoney, rate.CloseTodayRatioByVolume);
    case '1':
    case '2':
    case '4': return ByRatios(volume, price, multiple, rate.CloseRatioByMoney, rate.CloseRatioByVolume);
    default: return 0;
    }
}

bool IsCloseTodayDiscountExchange(const char* exchangeID)
{
    return exchangeID && (!strcmp(exchangeID, "DCE") || !strcmp(exchangeID, "CZCE") || !strcmp(exchangeID, "CFFEX"));
}

double OrderFreezeCommission(bool working, char offsetFlag, const char* exchangeID, int volume, double limitPrice,
                             int multiple, const FreezeCommissionRate* rate)
{
    if (!working) return 0;
    // The flag is changed here and not in CommissionByOffset, so callers that go there directly,
    // such as CombFreezeCommission, get the ratios of the flag they pass.
    if (offsetFlag == '3' && IsCloseTodayDiscountExchange(exchangeID)) offsetFlag = '1';
    if (!rate) return DBL_MAX;
    return CommissionByOffset(offsetFlag, volume, limitPrice, multiple, *rate);
}

int CombMarginDiscount(const char* leg1ExchangeID, int discountCZCE, int discountDCE)
{
    if (!leg1ExchangeID) return 0;
    if (!strcmp(leg1ExchangeID, "CZCE")) return discountCZCE;
    if (!strcmp(leg1ExchangeID, "DCE")) return discountDCE;
    return 0;
}

void ApplyCombMarginDiscount(int discount, CombLegAmounts& legs)
{
    bool keepFirst;
    switch (discount) {
    case 1: keepFirst = false; break;
    case 2: keepFirst = true; break;
    // The exchange margins decide, but both amounts of the losing leg are cleared. With 2400
    // against 2000 the first leg stays and Leg2 and Leg2Exch become 0. Equality is tested first so
    // that a rounding difference does not flip a tie.
    case 3: keepFirst = IsDoubleEqual(legs.Leg1Exch, legs.Leg2Exch) || legs.Leg2Exch < legs.Leg1Exch; break;
    default: return;
    }
    if (keepFirst)
        legs.Leg2 = legs.Leg2Exch = 0;
    else
        legs.Leg1 = legs.Leg1Exch = 0;
}

namespace {

bool LegQuotesKnown(const CombFreezeLeg& leg1, const CombFreezeLeg& leg2)
{
    return leg1.Quote && leg2.Quote && !IsInvalidDouble(leg1.Quote->PreSettlementPrice) &&
           !IsInvalidDouble(leg2.Quote->PreSettlementPrice);
}

// Margin and exchange margin of one leg on one side.
void LegMargin(bool isLong, int volume, const CombFreezeLeg& leg, double& margin, double& exch)
{
    const double p = leg.Quote->PreSettlementPrice;
    const int m = leg.VolumeMultiple;
    const FreezeMarginRate& r = *leg.MarginRate;
    const double byMoney = isLong ? r.LongMarginRatioByMoney : r.ShortMarginRatioByMoney;
    const double byVolume = isLong ? r.LongMarginRatioByVolume : r.ShortMarginRatioByVolume;
    const double exchRatio = isLong ? leg.LongMarginRatio : leg.ShortMarginRatio;
    margin = AllValid(byMoney, byVolume) ? SaturatingAdd(volume * byMoney * p * m, volume * byVolume) : DBL_MAX;
    exch = IsInvalidDouble(exchRatio) ? DBL_MAX : p * volume * exchRatio * m;
}

}  // namespace

bool CombFreezeMargin(bool freezes, char direction, int volume, const CombFreezeLeg& leg1, const CombFreezeLeg& leg2,
                      int discount, CombLegAmounts& out)
{
    out = CombLegAmounts();
    if (!freezes) {
        out.Leg1 = out.Leg2 = out.Leg1Exch = out.Leg2Exch = 0;
        return true;
    }
    if (!LegQuotesKnown(leg1, leg2)) return false;
    // A missing rate still returns true, with all four amounts at DBL_MAX, so the caller stores
    // "unknown". A missing quote returns false instead, and nothing is to be stored.
    if (!leg1.MarginRate || !leg2.MarginRate) return true;
    const bool buy = direction == '0';
    LegMargin(buy, volume, leg1, out.Leg1, out.Leg1Exch);
    // The second leg takes the opposite side. A buy of 1 lot charges leg 1 at its long ratios and
    // leg 2 at its short ones; any direction other than '0' counts as a sell.
    LegMargin(!buy, volume, leg2, out.Leg2, out.Leg2Exch);
    ApplyCombMarginDiscount(discount, out);
    return true;
}

bool CombFreezeCommission(bool working, char offsetFlag, int volume, const CombFreezeLeg& leg1,
                          const CombFreezeLeg& leg2, CombLegAmounts& out)
{
    out = CombLegAmounts();
    if (!working) {
        out.Leg1 = out.Leg2 = 0;
        return true;
    }
    if (!LegQuotesKnown(leg1, leg2)) return false;
    if (!leg1.CommissionRate || !leg2.CommissionRate) return true;
    // Both legs use the same offset flag, each with its own price, multiple and rate. For 2 lots
    // at 3000, multiple 10, byMoney 0.0001 and byVolume 1, the leg costs 6 + 2 = 8.
    out.Leg1 = CommissionByOffset(offsetFlag, volume, leg1.Quote->PreSettlementPrice, leg1.VolumeMultiple,
                                  *leg1.CommissionRate);
    out.Leg2 = CommissionByOffset(offsetFlag, volume, leg2.Quote->PreSettlementPrice, leg2.VolumeMultiple,
                                  *leg2.CommissionRate);
    return true;
}
