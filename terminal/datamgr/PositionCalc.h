#pragma once
// Arithmetic of the positions store as plain functions over position records: the position
// side of an order or trade, the close split and closable volumes, the split of a trade on
// the held volumes, the position profit from a quote, the query-part accumulation, the
// exercise counters and amounts, and the margin totals with the single-side rule.
// DBL_MAX is "no value"; every sum goes through SaturatingAdd so that it stays "no value".

#include <map>
#include <string>
#include <vector>

#include "terminal/trading/PlatformStru.h"

inline bool IsOptionClass(char productClass) { return productClass == '2' || productClass == '6'; }
inline bool IsCloseOffsetFlag(char f) { return f == '1' || f == '2' || f == '3' || f == '4' || f == '6'; }

// The position side ('2' long, '3' short) an order works on: a closing buy and an opening sell
// work on the short side. Every offset flag that is not a close flag opens. 0 for a direction
// other than '0' and '1'.
char OrderPositionSide(char direction, char offsetFlag);
// The same for a trade, where only '0' and the close flags count: 0 for any other flag.
char TradePositionSide(char direction, char offsetFlag);
// The other side: '3' for '2', '2' for anything else.
inline char OppositeSide(char side) { return side == '2' ? '3' : '2'; }

// Stores the three frozen close volumes (a close, b close today, c close yesterday) and
// derives the split of a on today's and yesterday's volume (yesterday first), the total and
// the closable volumes. No clamping: a closable volume may become negative.
void SetCloseFrozenVolume(PlatformStru_Position& p, int a, int b, int c);
// Adds the deltas to the stored frozen close volumes (an unset one counts 0) and derives.
void AddCloseOrderVolume(PlatformStru_Position& p, int da, int db, int dc);

// How a trade's volume falls on a position.
struct TradeVolumeSplit {
    int Opened = 0;
    int TodayPart = 0;
    int YdPart = 0;
};
// The split by the offset flag: '0' opens; '3' closes today; any other close flag closes
// yesterday's volume first. False when the trade does not fit the held volumes (it is then
// ignored), or when the flag is neither open nor close.
bool SplitTradeVolume(char offsetFlag, int volume, const PlatformStru_Position& p, TradeVolumeSplit& out);
// A close whose lots the position details have already matched: today's and yesterday's
// parts as the details lost them. False when they do not fit the held volumes.
bool CheckCloseSplit(const PlatformStru_Position& p, const TradeVolumeSplit& split);

// Profit price of a quote: LastPrice when the instrument traded today (Volume > 0), else
// PreSettlementPrice; the settlement price instead when useSettlement is on and it has a value.
double PositionProfitPrice(const PlatformStru_DepthMarketData& quote, bool useSettlement);
// Position profit, profit by trade and total profit of one position from a quote. Nothing
// unless the quote is of the position's instrument; without force nothing when the price did
// not move. True when a stored value changed.
bool UpdatePositionProfit(PlatformStru_Position& p, const PlatformStru_InstrumentInfo& instrument,
                          const PlatformStru_DepthMarketData& quote, bool force, bool useSettlement);
// PriceTick, ExchangeID and the instrument's 16-byte text.
void CopyInstrumentFields(PlatformStru_Position& p, const PlatformStru_InstrumentInfo& instrument);
// AveragePositionPrice and AverageOpenPrice from the costs; 0.0 without volume or multiple.
void UpdateAveragePrices(PlatformStru_Position& p, int volumeMultiple);

// Adds a second query part of the same key into the first: counters and amounts summed (a
// no-value term keeps the sum without value), the four prices taken from the second only when
// the first has none.
void AccumulatePosition(PlatformStru_Position& into, const PlatformStru_Position& from);

// New value of the exercise (or abandon) counter after a returned exercise order: counted once
// while not executed ('n'), taken back once on its cancellation ('c'), never below 0.
int StepExecCounter(int counter, int volume, char execResult, bool hasPrevious, char previousResult);

struct StrikeFrozenAmounts {
    double Amount = 0.0;
    double Commission = 0.0;
    double Margin = 0.0;
};
// Strike amount, commission and margin frozen for the exercise of strikeFrozen long option
// contracts. All three DBL_MAX when a rate, the underlying quote or its price is missing.
StrikeFrozenAmounts CalcStrikeFrozenAmounts(int strikeFrozen, const PlatformStru_InstrumentInfo& option,
                                            const PlatformStru_DepthMarketData* underlyingQuote,
                                            const PlatformStru_InstrumentCommissionRate* commissionRate,
                                            const PlatformStru_InstrumentMarginRate* underlyingMarginRate);

// --- margin totals with the single-side rule -------------------------------------------------

// The product groups that the single-side rule judges together.
bool IsIndexFuturesProduct(const std::string& productID);  // "IF", "IH", "IC"
bool IsBondFuturesProduct(const std::string& productID);   // "T", "TF", "TS", "TL"

// One stored position as the margin totals read it, in position-key order.
struct MarginTotalsEntry {
    bool InstrumentKnown = false;
    std::string ProductID;
    bool Option = false;
    int CombMarginDiscountMode = 0;
    PositionKey ProductSideKey;  // account, ProductID, side, hedge flag
    char Side = 0;
    double UseMargin = 0.0;
    double UseMarginEx = 0.0;
    double ExchangeMargin = 0.0;
};
// Position margin totals: options and products outside mode 4 count whole; in mode 4 the
// product's long and short of one account and hedge flag count once, for the side with the
// larger exchange margin (else the larger margin, long on a tie), and the index and bond
// futures groups count once each, for the side with the larger exchange margin sum. Both
// DBL_MAX when a position has no margin or an unknown instrument.
void CalcBigSideMarginOf(const std::vector<MarginTotalsEntry>& entries, double& margin, double& marginEx);
// UseMargin and ExchangeMargin per product-side key of the non-option mode-4 positions.
void ProductSideMarginsOf(const std::vector<MarginTotalsEntry>& entries, std::map<PositionKey, double>& useSums,
                          std::map<PositionKey, double>& exchangeSums);

// --- combination positions --------------------------------------------------------------------

// One combination detail with what its cost needs of its leg detail and leg instrument.
struct CombCostLeg {
    int LegID = 0;     // 0 first leg (adds), 1 second leg (subtracts)
    int TotalAmt = 0;  // lots of the combination held by this detail
    bool IsToday = false;
    double OpenPrice = 0.0;
    double LastSettlementPrice = 0.0;
    int VolumeMultiple = 0;
};
// Cost of a combination position as the spread leg 1 minus leg 2: today's details at their
// open price, older ones at the last settlement price; the volume counts the first leg. The
// averages use the first leg's multiple, the not-computed marker (-17891602.0) without legs.
void CalcCombPositionCost(const std::vector<CombCostLeg>& legs, PlatformStru_Position& p);
