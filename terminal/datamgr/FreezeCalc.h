#pragma once
// Arithmetic of the amounts a working order freezes: margin (futures, options, combinations),
// commission and the premium cash of bought options. Pure functions over the few values they
// need; the orders store gathers them from its records and reference stores.
// DBL_MAX is "no value" throughout: an amount computed from a missing input is DBL_MAX.

#include <cfloat>

// The quote prices the frozen amounts read.
struct FreezeQuote {
    double PreSettlementPrice = DBL_MAX;
    double LastPrice = DBL_MAX;
    int Volume = 0;
    double AveragePrice = DBL_MAX;
    double UpperLimitPrice = DBL_MAX;
};

// Ratios of a margin-rate record (futures part and option trade cost).
struct FreezeMarginRate {
    double LongMarginRatioByMoney = DBL_MAX;
    double LongMarginRatioByVolume = DBL_MAX;
    double ShortMarginRatioByMoney = DBL_MAX;
    double ShortMarginRatioByVolume = DBL_MAX;
    double FixedMargin = DBL_MAX;
    double MiniMargin = DBL_MAX;
    double ExchFixedMargin = DBL_MAX;
    double ExchMiniMargin = DBL_MAX;
};

// Ratios of a commission-rate record.
struct FreezeCommissionRate {
    double OpenRatioByMoney = DBL_MAX;
    double OpenRatioByVolume = DBL_MAX;
    double CloseRatioByMoney = DBL_MAX;
    double CloseRatioByVolume = DBL_MAX;
    double CloseTodayRatioByMoney = DBL_MAX;
    double CloseTodayRatioByVolume = DBL_MAX;
};

struct FreezeMargins {
    double Margin;
    double ExchMargin;
};

// The reference price of a quote with the platform-price choice off: LastPrice once the
// instrument has traded today (Volume above 0), else PreSettlementPrice.
double QuoteRefPrice(const FreezeQuote& quote);

// The price futures margin is frozen at, by the broker's MarginPriceType: '4' or 0 the order's
// limit price; '1' pre-settlement, '2' reference price, '3' average price of the quote.
// DBL_MAX without a quote or for another type.
double FreezeMarginPrice(char marginPriceType, double limitPrice, const FreezeQuote* quote);

// Futures margin of an order. An order that does not freeze (not an open order, or not working)
// gives 0. rate null: no margin rate known. longExchRatio / shortExchRatio: the instrument's.
FreezeMargins FuturesFreezeMargin(bool freezes, char direction, int volume, double price, int multiple,
                                  const FreezeMarginRate* rate, double longExchRatio, double shortExchRatio);

// Margin of V sold options: V x (fixed + premium per contract when that reaches mini, else
// mini); DBL_MAX when an amount has no value.
double OptionMarginOf(int volume, double fixed, double mini, double premium);

// Option margin of an order (only a sell that freezes has one), from the trade cost and the
// premium per contract at the OptionRoyaltyPriceType price.
FreezeMargins OptionFreezeMargin(bool freezes, char direction, char orderPriceType, char royaltyPriceType,
                                 int volume, double limitPrice, int multiple, const FreezeMarginRate* rate,
                                 const FreezeQuote* quote);

// Premium cash a bought option order freezes: (V x M) x price, the upper limit for an any-price
// order. 0 for every other order.
double OptionFreezeCash(bool freezes, char direction, char orderPriceType, int volume, double limitPrice,
                        int multiple, const FreezeQuote* quote);

// V x P x M x byMoney + V x byVolume at the ratios of the offset flag: '0' open, '3' close today,
// '1' '2' '4' close; 0 for any other flag. DBL_MAX when a ratio used has no value.
double CommissionByOffset(char offsetFlag, int volume, double price, int multiple, const FreezeCommissionRate& rate);

// True for the exchanges that charge a close-today order and trade at the plain close ratios and
// keep a close-today discount quota: DCE, CZCE, CFFEX.
bool IsCloseTodayDiscountExchange(const char* exchangeID);

// Frozen commission of a non-combination order: 0 when not working; DBL_MAX without a rate.
double OrderFreezeCommission(bool working, char offsetFlag, const char* exchangeID, int volume, double limitPrice,
                             int multiple, const FreezeCommissionRate* rate);

// One leg of a combination order as the combination amounts read it.
struct CombFreezeLeg {
    const FreezeQuote* Quote = nullptr;
    const FreezeMarginRate* MarginRate = nullptr;
    const FreezeCommissionRate* CommissionRate = nullptr;
    int VolumeMultiple = 0;
    double LongMarginRatio = DBL_MAX;   // the instrument's exchange ratios
    double ShortMarginRatio = DBL_MAX;
};

struct CombLegAmounts {
    double Leg1 = DBL_MAX;
    double Leg2 = DBL_MAX;
    double Leg1Exch = DBL_MAX;
    double Leg2Exch = DBL_MAX;
};

// The leg discount rule of the combination margin for the first leg's exchange: the CZCE or DCE
// knob there, 0 (no discount) on every other exchange.
int CombMarginDiscount(const char* leg1ExchangeID, int discountCZCE, int discountDCE);

// Leaves the charged legs: 1 only the second, 2 only the first, 3 the one with the larger
// exchange margin (the first on a tie); any other rule both.
void ApplyCombMarginDiscount(int discount, CombLegAmounts& legs);

// Margin of a combination order per leg. False (nothing to store) while a leg's quote or its
// pre-settlement price is missing. A buy buys leg 1 and sells leg 2; a sell the opposite.
bool CombFreezeMargin(bool freezes, char direction, int volume, const CombFreezeLeg& leg1, const CombFreezeLeg& leg2,
                      int discount, CombLegAmounts& out);

// Commission of a combination order per leg, at the legs' pre-settlement prices (Leg1, Leg2 of
// the result; the Exch fields stay DBL_MAX). False while a quote or its price is missing.
bool CombFreezeCommission(bool working, char offsetFlag, int volume, const CombFreezeLeg& leg1,
                          const CombFreezeLeg& leg2, CombLegAmounts& out);
