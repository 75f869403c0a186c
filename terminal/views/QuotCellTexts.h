// The texts of one quote row, by quote column id (0 to 62), and the up/down colour of the
// price columns. Plain functions without windows: the quote table calls them on every update.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PlatformStru_DepthMarketData;
struct PlatformStru_InstrumentInfo;

constexpr int kQuotTextCount = 63;  // column ids 0 to 62; text 0 is the instrument id

// Column ids the table reads.
enum QuotColumnId {
    QUOT_COL_INSTRUMENT = 0,
    QUOT_COL_LAST = 1,
    QUOT_COL_BID1 = 2,
    QUOT_COL_BIDVOL1 = 3,
    QUOT_COL_ASK1 = 4,
    QUOT_COL_ASKVOL1 = 5,
    QUOT_COL_CHANGE = 6,
    QUOT_COL_CHANGE_PERCENT = 19,
};

// What one row update reads besides the quote.
struct QuotRowInputs {
    const PlatformStru_DepthMarketData* previous = nullptr;  // null without a previous quote
    const PlatformStru_InstrumentInfo* instrument = nullptr; // null or zeroed without a record
    std::string exchangeName;                                // "" when the record names no exchange
};

// Grows texts to 63 entries ("-" for new ones) and rewrites texts 1 to 62 from the quote;
// text 0 is left alone.
void FillQuotRowTexts(std::vector<std::string>& texts, const PlatformStru_DepthMarketData& quote,
                      const QuotRowInputs& in);

// Whether a column is painted in the up/down colour (last, bid, ask, change, change percent).
bool IsQuotTrendColumn(int columnId);
// The up/down rule: true (red) when the last price is at or above the pre-settlement price;
// false (green) when it is below, or either is unset, not finite or 0.
bool IsQuotRising(const PlatformStru_DepthMarketData& quote);

// Colours of the rule as 0x00BBGGRR.
constexpr int32_t kQuotRisingColour = 0x0000FF;   // 255, 0, 0
constexpr int32_t kQuotFallingColour = 0x00FF00;  // 0, 255, 0
