// Cell texts of the trade list (8102) and the trade summary list (8103).
#pragma once
#include <cstdint>

#include "terminal/trading/PlatformStru.h"

class wxExtListItem;

// The item-text callbacks of the two keyed lists: true when the cell was written.
bool TradeInfoItemText(const PlatformStru_TradeInfo* record, const PlatformStru_TradeInfo* stored, uint32_t textColour,
                       int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item);
bool TradeTotalInfoItemText(const PlatformStru_TradeTotalInfo* record, const PlatformStru_TradeTotalInfo* stored,
                            uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
                            wxExtListItem* item);

// The price tick the summary list shows an instrument's average price with: the current
// service's, or 0.01 when there is no service or it does not know the instrument.
double TradeTotalPriceTick(const char* instrumentId);
