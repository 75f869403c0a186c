#pragma once
// Arithmetic of the trades: commission by offset flag, the close-today part that the
// close-today discount quota grants a plain closing trade, and the running trade totals.
// DBL_MAX is "no value".

#include "terminal/datamgr/FreezeCalc.h"

// Commission of an opening trade: P x V x M x OpenRatioByMoney + V x OpenRatioByVolume.
// False (commission stays unset) when an open ratio has no value.
bool OpenTradeCommission(double price, int volume, int multiple, const FreezeCommissionRate& rate, double& out);

// Commission of a close-today trade at the close-today ratios; false when one has no value.
bool CloseTodayTradeCommission(double price, int volume, int multiple, const FreezeCommissionRate& rate, double& out);

// Commission of a closing trade split into a close-today part T and a close-yesterday part Y:
// ((T x P x M x CloseTodayRatioByMoney + T x CloseTodayRatioByVolume) + Y x P x M x CloseRatioByMoney)
// + Y x CloseRatioByVolume. False when a part that is not 0 meets a ratio without value.
bool CloseTradeCommission(double price, int closeToday, int closeYesterday, int multiple,
                          const FreezeCommissionRate& rate, double& out);

// The close-today part a plain closing trade of `volume` contracts takes from a quota: the
// smaller of the volume and the quota, never below 0 (a quota driven below 0 by close-today
// trades grants nothing) nor above the volume.
int QuotaCloseTodayPart(int volume, int quota);

// Running total of trades of one kind: volume-weighted average price, volume, commission.
struct TradeTotalSum {
    double AveragePrice = 0;
    int Volume = 0;
    double Commission = 0;
};

// Adds one trade to a stored total (the in-place update of a returned trade). A commission that
// is already unset stays unset; an unset trade commission makes it unset.
void AddTradeToTotal(TradeTotalSum& total, double price, int volume, double tradeCommission);

// Builds a total from scratch: Accumulate every trade, then Finish.
struct TradeTotalBuilder {
    double Amount = 0;
    int Volume = 0;
    double Commission = 0;
    int Count = 0;

    void Accumulate(double price, int volume, double tradeCommission);
    // False when no trade was accumulated.
    bool Finish(TradeTotalSum& out) const;
};
