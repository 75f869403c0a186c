#pragma once
// Arithmetic of the position details: position profit from a quote, futures and option
// margin, matching a closing trade against one detail, the combination unwind and margin
// discount rules, and a detail built from an opening trade. No locks, no stores.

#include <cstdint>
#include <cstring>
#include <string>

#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"

// A detail key from its seven parts; the four texts are copied without surrounding blanks.
PositionDetailKey MakePositionDetailKey(const char* account, const char* instrumentID, const char* openDate,
                                        const char* tradeID, char direction, char tradeType, char hedgeFlag);
bool operator==(const PositionDetailKey& a, const PositionDetailKey& b);

// A text field up to its first zero, without surrounding blanks.
template <size_t N>
std::string TrimmedText(const char (&text)[N]) {
    std::string s(text, strnlen(text, N));
    TrimString(s);
    return s;
}

inline bool IsOptionProductClass(char productClass) { return productClass == '2' || productClass == '6'; }

// LastPrice when the quote has traded (Volume above 0), else PreSettlementPrice.
double QuoteRefPrice(const PlatformStru_DepthMarketData& quote);

// Seconds since 1970 of a date and time text as the detail's stamp: the low 32 bits, read as
// unsigned, so that dates up to 2106 keep a stamp.
int32_t MakeOpenTimeStamp(const char* date, const char* time);

// Position profit by date and by trade of one detail at the quote's price. Returns true when a
// value of the detail changed. Without force an unchanged price changes nothing.
bool UpdateProfitByQuot(const PlatformStru_DepthMarketData& quote, char productClass, int volumeMultiple,
                        bool useSettlementPrice, bool force, PlatformStru_PositionDetail& detail);

// Margin of a futures detail (options: CalcOptionMargin). quote may be null. Returns true when
// a value changed.
bool CalcFuturesMargin(const PlatformStru_InstrumentMarginRate& rate, const PlatformStru_InstrumentInfo& instrument,
                       const PlatformStru_DepthMarketData* quote, bool useSettlementPrice,
                       const PlatformStru_BrokerTradingParams& params, PlatformStru_PositionDetail& detail);

// Margin of an option detail: none for a bought option; a sold one pays (fixed margin +
// royalty) per lot, at least the minimum margin. quote is a reset record when none is known.
bool CalcOptionMargin(const PlatformStru_InstrumentMarginRate& rate, const PlatformStru_InstrumentInfo& instrument,
                      const PlatformStru_DepthMarketData& quote, bool useSettlementPrice,
                      const PlatformStru_BrokerTradingParams& params, PlatformStru_PositionDetail& detail);

// Whether a closing trade may close the detail: open volume left, the other direction, the same
// hedge flag, and for close-today ('3') a detail of today, for close-yesterday ('4') an older one.
bool CanCloseDetail(const PlatformStru_PositionDetail& detail, const PlatformStru_TradeInfo& trade);

// Closes up to `remaining` lots of the detail at the trade's price: volumes, margins in
// proportion to the volume left (0 once emptied), close amount and the close profits of the
// detail and the trade (and the trade's close-today volume). Returns the lots closed.
int CloseDetailByTrade(PlatformStru_PositionDetail& detail, PlatformStru_TradeInfo& trade, int remaining,
                       char productClass, int volumeMultiple);

// True when a close on this exchange first takes the ordinary details, then the
// combination-derived ones.
bool UnwindOrdinaryFirst(const char* exchangeID, int unwindPriorityCZCE, int unwindPriorityDCE);

// Which leg of a combination loses its margin under the discount rule: 0 none, 1 the first,
// 2 the second. Rule 3 waives the leg with the smaller exchange margin (the second on a tie)
// and none when either sum has no value; any other rule (0 for every exchange but CZCE and DCE)
// the second.
int CombDiscountWaivedLeg(int rule, double firstLegExchMargin, double secondLegExchMargin);

// The detail that an opening trade creates.
void MakePositionDetailFromTrade(const PlatformStru_TradeInfo& trade, PlatformStru_PositionDetail& detail);
