/*
 * Computes the commission of a trade from money and per-lot ratios, and sums trades into volume,
 * average price and commission. The commission functions return false and leave the output alone
 * when a ratio they need has no value. Totals grow either in place, trade by trade, or through a
 * builder that divides once at the end.
 */
#include "terminal/datamgr/TradeCalc.h"

#include <algorithm>

#include "terminal/util/Tools.h"

namespace {

bool Valid2(double a, double b) { return !IsInvalidDouble(a) && !IsInvalidDouble(b); }

}  // namespace

bool OpenTradeCommission(double price, int volume, int multiple, const FreezeCommissionRate& rate, double& out)
{
    if (!Valid2(rate.OpenRatioByMoney, rate.OpenRatioByVolume)) return false;
    // Starting with the double price keeps the product out of int arithmetic. Price 4000, 2 lots,
    // multiple 10, ratio 0.0001 and 1.5 per lot give 8 + 3 = 11.
    out = price * volume * multiple * rate.OpenRatioByMoney + volume * rate.OpenRatioByVolume;
    return true;
}

bool CloseTodayTradeCommission(double price, int volume, int multiple, const FreezeCommissionRate& rate, double& out)
{
    if (!Valid2(rate.CloseTodayRatioByMoney, rate.CloseTodayRatioByVolume)) return false;
    out = price * volume * multiple * rate.CloseTodayRatioByMoney + volume * rate.CloseTodayRatioByVolume;
    return true;
}

bool CloseTradeCommission(double price, int closeToday, int closeYesterday, int multiple,
                          const FreezeCommissionRate& rate, double& out)
{
    const int t = closeToday, y = closeYesterday;
    // Only the ratios of a part that has lots are required, so a missing close-today rate does not
    // block a pure close of yesterday's lots.
    if (t != 0 && !Valid2(rate.CloseTodayRatioByMoney, rate.CloseTodayRatioByVolume)) return false;
    if (y != 0 && !Valid2(rate.CloseRatioByMoney, rate.CloseRatioByVolume)) return false;
    // A part of 0 contributes nothing, whatever its ratios hold.
    const double today = t == 0 ? 0.0 : t * price * multiple * rate.CloseTodayRatioByMoney + t * rate.CloseTodayRatioByVolume;
    double sum = today;
    if (y != 0) sum = (sum + y * price * multiple * rate.CloseRatioByMoney) + y * rate.CloseRatioByVolume;
    out = sum;
    return true;
}

int QuotaCloseTodayPart(int volume, int quota)
{
    if (volume <= 0) return 0;
    // With 5 lots, a quota of 3 gives 3, and a negative quota gives 0.
    return std::max(0, std::min(volume, quota));
}

void AddTradeToTotal(TradeTotalSum& total, double price, int volume, double tradeCommission)
{
    const int newVolume = total.Volume + volume;
    // Weights the old average by the old volume, so Volume may be updated only afterwards: 2 lots
    // at 100 plus 1 at 130 average 110.
    total.AveragePrice = newVolume != 0
                             ? (total.Volume * total.AveragePrice + volume * price) / newVolume
                             : 0.0;
    total.Volume = newVolume;
    total.Commission = SaturatingAdd(total.Commission, tradeCommission);
}

void TradeTotalBuilder::Accumulate(double price, int volume, double tradeCommission)
{
    Amount += price * volume;
    Volume += volume;
    Commission = SaturatingAdd(Commission, tradeCommission);
    ++Count;
}

bool TradeTotalBuilder::Finish(TradeTotalSum& out) const
{
    // Count, not Volume, tells that nothing was added.
    if (Count == 0) return false;
    out.AveragePrice = Volume != 0 ? Amount / Volume : 0.0;
    out.Volume = Volume;
    out.Commission = Commission;
    return true;
}
