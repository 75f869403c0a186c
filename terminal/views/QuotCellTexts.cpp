#include "terminal/views/QuotCellTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "shared/SharedRecords.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/Tools.h"

namespace {

// A double that carries a value: neither the unset marker nor an infinity or NaN.
bool HasValue(double v) { return std::isfinite(v) && !IsInvalidDouble(v); }
bool HasValue(int32_t v) { return v != UNSET_INT; }
bool IsZero(double v) { return IsDoubleEqual(v, 0.0); }

// printf in the C locale into the text, without a heap allocation for short results.
template <class... A>
void Print(std::string& out, const char* format, A... args) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    locale_t old = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
    char buf[352];
    int n = std::snprintf(buf, sizeof buf, format, args...);
    if (cLocale) uselocale(old);
    out.assign(buf, n > 0 ? std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1) : 0);
}

void IntText(std::string& out, int32_t v) {
    if (HasValue(v)) Print(out, "%d", v);
}

// "%.2f" without trailing zeros and a trailing point.
void AmountText(std::string& out, double v) {
    if (!HasValue(v)) return;
    Print(out, "%.2f", v);
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (out.empty() || out == "-") out = "0";
}

// decimals < 0: the tick is unset, and so is every price by it.
void PriceText(std::string& out, double price, int decimals) {
    if (decimals >= 0 && HasValue(price)) FormatPriceByDecimals(out, price, decimals);
}

// A fixed text field up to its first zero byte, never past its end.
void FieldText(std::string& out, const char* field, size_t width) { out.assign(field, strnlen(field, width)); }

double DoubleAt(const PlatformStru_DepthMarketData& q, size_t offset) {
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&q) + offset, sizeof v);
    return v;
}
int32_t IntAt(const PlatformStru_DepthMarketData& q, size_t offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&q) + offset, sizeof v);
    return v;
}

}  // namespace

bool IsQuotTrendColumn(int id) {
    return id == QUOT_COL_LAST || id == QUOT_COL_BID1 || id == QUOT_COL_ASK1 || id == QUOT_COL_CHANGE ||
           id == QUOT_COL_CHANGE_PERCENT;
}

bool IsQuotRising(const PlatformStru_DepthMarketData& q) {
    if (!HasValue(q.LastPrice) || !HasValue(q.PreSettlementPrice) || IsZero(q.LastPrice) ||
        IsZero(q.PreSettlementPrice))
        return false;
    const double d = q.LastPrice - q.PreSettlementPrice;
    return !(d < 0 && !IsZero(d));
}

void FillQuotRowTexts(std::vector<std::string>& t, const PlatformStru_DepthMarketData& q, const QuotRowInputs& in) {
    if (t.size() < static_cast<size_t>(kQuotTextCount)) t.resize(kQuotTextCount, "-");
    for (int id = 1; id < kQuotTextCount; ++id) t[id].assign(1, '-');

    // Without a record (a zeroed one) the tick is 0 and prices have no decimals; a record whose
    // tick is unset shows no price.
    const PlatformStru_InstrumentInfo* info = in.instrument;
    const double tick = info ? info->PriceTick : 0.0;
    const int d = HasValue(tick) ? GetTickPrecision(tick) : -1;

    PriceText(t[1], q.LastPrice, d);
    PriceText(t[2], q.BidPrice1, d);
    IntText(t[3], q.BidVolume1);
    PriceText(t[4], q.AskPrice1, d);
    IntText(t[5], q.AskVolume1);
    const bool hasChange = HasValue(q.LastPrice) && HasValue(q.PreSettlementPrice) && !IsZero(q.LastPrice) &&
                           !IsZero(q.PreSettlementPrice);
    if (hasChange) PriceText(t[6], q.LastPrice - q.PreSettlementPrice, d);
    IntText(t[7], q.Volume);
    PriceText(t[8], q.OpenPrice, d);
    AmountText(t[9], q.OpenInterest);
    PriceText(t[10], q.UpperLimitPrice, d);
    PriceText(t[11], q.LowerLimitPrice, d);
    PriceText(t[12], q.PreSettlementPrice, d);
    PriceText(t[13], q.HighestPrice, d);
    PriceText(t[14], q.LowestPrice, d);
    if (!in.previous) {
        t[15].assign(1, '0');
    } else {
        IntText(t[15], VolumeSincePrevious(in.previous->Volume, q.Volume));
    }
    if (info && info->InstrumentName[0]) FieldText(t[16], info->InstrumentName, sizeof info->InstrumentName);
    FieldText(t[17], q.UpdateTime, sizeof q.UpdateTime);
    if (info && info->ExchangeID[0]) t[18] = in.exchangeName;
    if (hasChange) {
        const double pct = (q.LastPrice - q.PreSettlementPrice) / q.PreSettlementPrice * 100;
        if (std::isfinite(pct)) Print(t[19], "%.02f%%", pct);
    }
    PriceText(t[20], q.PreClosePrice, d);
    AmountText(t[21], q.PreOpenInterest);
    PriceText(t[22], q.ClosePrice, d);
    PriceText(t[23], q.SettlementPrice, d);
    if (HasValue(q.Turnover)) Print(t[24], "%.2lf", q.Turnover);

    // Levels 2 to 5: bid price, bid volume, ask price, ask volume.
    const double bid[] = {q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5};
    const int32_t bidVol[] = {q.BidVolume2, q.BidVolume3, q.BidVolume4, q.BidVolume5};
    const double ask[] = {q.AskPrice2, q.AskPrice3, q.AskPrice4, q.AskPrice5};
    const int32_t askVol[] = {q.AskVolume2, q.AskVolume3, q.AskVolume4, q.AskVolume5};
    for (int l = 0; l < 4; ++l) {
        PriceText(t[25 + 4 * l], bid[l], d);
        IntText(t[26 + 4 * l], bidVol[l]);
        PriceText(t[27 + 4 * l], ask[l], d);
        IntText(t[28 + 4 * l], askVol[l]);
    }
    // The ten price/volume pairs after AveragePrice.
    for (int k = 0; k < 10; ++k) {
        PriceText(t[41 + 2 * k], DoubleAt(q, 432 + 16 * k), d);
        IntText(t[42 + 2 * k], IntAt(q, 440 + 16 * k));
    }
    if (info) {
        const char* tail = info->reserved424;  // 32 bytes to the record's end
        const size_t n = strnlen(tail, sizeof info->reserved424 + sizeof info->reserved440);
        if (n) t[61].assign(tail, n);
    }
    Print(t[62], "%d", IntAt(q, 588));
}
