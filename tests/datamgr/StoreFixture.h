/*
 * Fills real instrument, rate and quote stores with small records, so the account stores under
 * test read them through their normal lookups. A test fixture inherits from it and passes the
 * addresses of the counters and stores to its own members; base classes are built first, so those
 * addresses already refer to live objects. Instruments and rates are set before the trades that
 * need them, or left out on purpose to see a commission without value.
 */
#pragma once
// Reference stores filled with a few instruments, rates and quotes for the account stores' tests.

#include <atomic>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/trading/PlatformStru.h"

// Clears the array first and cuts text longer than N - 1 characters, keeping the terminator.
template <size_t N>
inline void SetText(char (&dst)[N], const std::string& s)
{
    memset(dst, 0, N);
    snprintf(dst, N, "%s", s.c_str());
}

struct RefStores {
    // Shared by the account stores of one fixture, which take both counters by address.
    std::atomic<int> ids{1};
    std::atomic<int> seqs{1};
    CPlatformDataMgr_Instruments instruments{true, true};
    CPlatformDataMgr_Rates rates;
    CPlatformDataMgr_Quots quots;

    // Returns a separate record, so changing it afterwards does not alter the stored instrument.
    PlatformStru_InstrumentInfo AddInstrument(const std::string& id, const std::string& exchange, char productClass,
                                              int multiple, double longRatio = 0.08, double shortRatio = 0.08,
                                              const std::string& product = "pr", int discountMode = 0)
    {
        PlatformStru_InstrumentInfo i;
        SetText(i.InstrumentID, id);
        SetText(i.ExchangeID, exchange);
        SetText(i.ProductID, product);
        i.ProductClass = productClass;
        i.VolumeMultiple = multiple;
        i.PriceTick = 1;
        i.LongMarginRatio = longRatio;
        i.ShortMarginRatio = shortRatio;
        i.CombMarginDiscountMode = discountMode;
        instruments.SetInstrumentInfo(id, i, false, true);
        return i;
    }
    PlatformStru_InstrumentInfo Instrument(const std::string& id)
    {
        PlatformStru_InstrumentInfo i;
        // The lookup's outcome is not passed on, so callers should ask only for ids they have
        // added.
        instruments.GetInstrumentInfo(id, i);
        return i;
    }
    // Only builds the record, so a test can give the same rate to the rates store and to an update
    // call. With open 0.0001 and byVolume 0, opening 5 lots at 3000 with multiplier 10 costs 5 *
    // 3000 * 10 * 0.0001 = 15.
    PlatformStru_InstrumentCommissionRate CommissionRate(const std::string& id, double open, double close,
                                                         double closeToday, double byVolume = 0)
    {
        PlatformStru_InstrumentCommissionRate r;
        SetText(r.InstrumentID, id);
        r.OpenRatioByMoney = open;
        r.CloseRatioByMoney = close;
        r.CloseTodayRatioByMoney = closeToday;
        // One per-lot amount serves open, close and close-today alike.
        r.OpenRatioByVolume = r.CloseRatioByVolume = r.CloseTodayRatioByVolume = byVolume;
        return r;
    }
    void SetCommission(const std::string& id, double open, double close, double closeToday, double byVolume = 0)
    {
        rates.SetCommissionRate(id, CommissionRate(id, open, close, closeToday, byVolume));
    }
    void SetMargin(const std::string& id, double longByMoney, double shortByMoney, double byVolume = 0)
    {
        PlatformStru_InstrumentMarginRate r;
        SetText(r.InstrumentID, id);
        // The margin rate is entered for hedge flag '1' only.
        r.HedgeFlag = '1';
        r.LongMarginRatioByMoney = longByMoney;
        r.ShortMarginRatioByMoney = shortByMoney;
        r.LongMarginRatioByVolume = r.ShortMarginRatioByVolume = byVolume;
        rates.SetMarginRate(id, r);
    }
    // By default there is a previous settlement price but no last price (DBL_MAX) and no volume,
    // as before the first deal of a day.
    void SetQuote(const std::string& id, double preSettle, double last = DBL_MAX, int volume = 0)
    {
        PlatformStru_DepthMarketData q;
        SetText(q.InstrumentID, id);
        q.PreSettlementPrice = preSettle;
        q.LastPrice = last;
        q.Volume = volume;
        quots.SetQuotInfo(q);
    }
};

