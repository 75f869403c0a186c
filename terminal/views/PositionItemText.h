// Cell texts of the three position lists: positions (8104), position details (8105) and
// combination positions (8109). Each follows the keyed list's item-text contract: fill the item
// and answer true when the cell is to be written.
#pragma once
#include <cstdint>

#include "terminal/trading/PlatformStru.h"

class wxExtListItem;

bool PositionItemText(const PlatformStru_Position* record, const PlatformStru_Position* stored, uint32_t textColour,
                      int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item);
bool PositionDetailItemText(const PlatformStru_PositionDetail* record, const PlatformStru_PositionDetail* stored,
                            uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
                            wxExtListItem* item);
bool ComboPositionItemText(const PlatformStru_Position* record, const PlatformStru_Position* stored,
                           uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
                           wxExtListItem* item);

namespace positiontext {
// The text that the position record carries from its instrument record (product text).
std::string ProductText(const PlatformStru_Position& p);
} // namespace positiontext
