// Cell texts of the two order lists: the all-orders list (8114) and the open-orders list (8113).
// Both follow the keyed list's item-text contract: fill the item and answer true when the cell
// is to be written.
#pragma once
#include <cstdint>
#include <string>

#include "terminal/trading/PlatformStru.h"

class wxExtListItem;
class wxColour;

bool AllOrdersItemText(const PlatformStru_OrderInfo* order, const PlatformStru_OrderInfo* stored, uint32_t textColour,
                       int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item);
bool OpenOrdersItemText(const PlatformStru_OrderInfo* order, const PlatformStru_OrderInfo* stored,
                        uint32_t textColour, int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item);

namespace ordertext {

constexpr int32_t kUnsetInt = (int32_t)0xFEEEFEEE;
constexpr double kUnsetIntAsDouble = -17891602.0;

// A 0x00BBGGRR value as a colour.
wxColour ToColour(uint32_t bgr);
// "-" for the unset integer, else "%d".
std::string IntText(int32_t value);
// "-" for -17891602.0; else the price with the tick's decimals ("-" when either is unset).
std::string PriceText(double price, double tick);
// "-" for the largest double; else two decimals with thousands separators.
std::string AmountText(double value);
// A fixed-width text up to its terminator or its end.
std::string FieldText(const char* field, size_t size);
// The local order status name for a message that is one, else the message (language text).
std::string StatusMsgText(const char* msg, size_t size);
// The price and the 50-character text at the start of the record's platform part.
double PlatformPrice(const PlatformStru_OrderInfo& order);
std::string PlatformText(const PlatformStru_OrderInfo& order);

} // namespace ordertext
