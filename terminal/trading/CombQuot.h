// Quotes of combination (spread) instruments derived from the quotes of their two legs.
// Leg 1 is the text before "&" in the combination id, leg 2 the text after it. Only the
// first price level and the fields of the enabled switches are derived; everything else of
// the combination's quote is left alone.
//
// The functions work on any quote record with the CTP depth-market-data field names.
#pragma once
#include <cstdint>
#include <cstring>

#include "shared/SharedRecords.h"
#include "terminal/util/Tools.h"

// The Combination/* platform switches that govern derived quotes.
struct CombQuotSwitches {
    bool UseComb = false;
    bool GenerateCombQuotByLegQuot = false;
    bool LastPrice = true;
    bool Volume = false;
    bool AskBid = false;
    bool LimitPrice = false;
    bool PreSettlementPrice = false;
    bool PreClosePrice = false;

    bool AnyCalculation() const {
        return LastPrice || Volume || AskBid || LimitPrice || PreSettlementPrice || PreClosePrice;
    }
};

namespace CombQuot {

constexpr double kInvalidDouble = UNSET_DOUBLE;
constexpr int32_t kInvalidInt = UNSET_INT;

// a - b, or the no-value marker when either has no value.
inline double Diff(double a, double b) {
    return IsInvalidDouble(a) || IsInvalidDouble(b) ? kInvalidDouble : a - b;
}

// The smaller volume, or the no-value marker when either has no value.
inline int32_t Smaller(int32_t a, int32_t b) {
    return a == kInvalidInt || b == kInvalidInt ? kInvalidInt : (a < b ? a : b);
}

// Sets dst to v; true when that changed it.
template <class T>
bool Assign(T& dst, T v) {
    if (std::memcmp(&dst, &v, sizeof v) == 0) return false;
    dst = v;
    return true;
}

// Writes every enabled derived field of comb from the two leg quotes; true when any field
// changed.
template <class Q>
bool Derive(const CombQuotSwitches& sw, const Q& leg1, const Q& leg2, Q& comb) {
    bool changed = false;
    if (sw.LastPrice) changed |= Assign(comb.LastPrice, Diff(leg1.LastPrice, leg2.LastPrice));
    if (sw.Volume) changed |= Assign(comb.Volume, Smaller(leg1.Volume, leg2.Volume));
    if (sw.AskBid) {
        changed |= Assign(comb.AskPrice1, Diff(leg1.AskPrice1, leg2.BidPrice1));
        changed |= Assign(comb.AskVolume1, Smaller(leg1.AskVolume1, leg2.BidVolume1));
        changed |= Assign(comb.BidPrice1, Diff(leg1.BidPrice1, leg2.AskPrice1));
        changed |= Assign(comb.BidVolume1, Smaller(leg1.BidVolume1, leg2.AskVolume1));
    }
    if (sw.LimitPrice) {
        changed |= Assign(comb.LowerLimitPrice, Diff(leg1.LowerLimitPrice, leg2.UpperLimitPrice));
        changed |= Assign(comb.UpperLimitPrice, Diff(leg1.UpperLimitPrice, leg2.LowerLimitPrice));
    }
    if (sw.PreSettlementPrice)
        changed |= Assign(comb.PreSettlementPrice, Diff(leg1.PreSettlementPrice, leg2.PreSettlementPrice));
    if (sw.PreClosePrice) changed |= Assign(comb.PreClosePrice, Diff(leg1.PreClosePrice, leg2.PreClosePrice));
    return changed;
}

// Brings the combination's update time forward to the leg quote's: a later time text wins;
// with equal texts the larger millisecond wins; an earlier time changes nothing.
template <class Q>
void AdvanceUpdateTime(Q& comb, const Q& leg) {
    const int c = std::strncmp(leg.UpdateTime, comb.UpdateTime, sizeof comb.UpdateTime);
    if (c > 0) {
        std::memcpy(comb.UpdateTime, leg.UpdateTime, sizeof comb.UpdateTime);
        comb.UpdateMillisec = leg.UpdateMillisec;
    } else if (c == 0 && leg.UpdateMillisec > comb.UpdateMillisec) {
        comb.UpdateMillisec = leg.UpdateMillisec;
    }
}

}  // namespace CombQuot
