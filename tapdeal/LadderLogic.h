// The one-click window's logic that needs no window: the ladder's arithmetic (rows that fit,
// centre row, top price, rows of prices, re-centring) and what a ladder click does (mode from
// the modifier keys and the settings, the split into close-today, close and open parts, the
// row's price and direction, the column's action).
#pragma once
#include <string>
#include <vector>

#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"
#include "tapdeal/OrderSettingDlg.h"
#include "tapdeal/TapdealOperations.h"

namespace tapdeal {

constexpr int kLadderFixedRows = 2;
constexpr int kLadderColumns = 9;

// Data rows that fit: (grid height - fixed rows' height - 4) / row height, at least 11 when locked.
int LadderRowsThatFit(int gridHeight, int fixedHeight, int rowHeight, bool locked);
// n/2 + n mod 2 - 1.
int CentreRowIndex(int n);
// LastPrice when it has a value, else PreSettlementPrice, else 0.
double CentrePriceOf(const PlatformStru_DepthMarketData& q);
// PreSettlementPrice when it has a value, else OpenPrice.
double ReferencePriceOf(const PlatformStru_DepthMarketData& q);
// Whether a price tick can step a ladder (above 0 and with a value).
bool UsableTick(double tick);
// ceil((top - p) / step - 0.00000009); -1 for a price without value or an unusable step.
int RowOfPrice(const LadderLayout& l, double price);
double PriceOfRow(const LadderLayout& l, int k);
// Lays out n data rows around the quote's centre price (the has-quote flag is kept).
void LayoutRows(LadderLayout& l, int n, const PlatformStru_DepthMarketData& q, double tick);
// The current-price row after a quote; re-lays the ladder out (and says so) when it is unlocked
// and the price came near an edge.
int PlaceCurrentRow(LadderLayout& l, const PlatformStru_DepthMarketData& q, double tick, bool locked, bool* relaid);
// Price text colour of a ladder row: red above the reference price, green otherwise (COLORREF).
uint32_t LadderPriceColour(double price, double reference);
// Text colour of an amount: black for 0 (or no value), red above, green below (COLORREF).
uint32_t AmountColour(double amount);

// --- Clicks

enum class ClickMode { Ignore, Auto, Open, Close };
// The mode of a click with these modifier keys held (two or more: ignored).
ClickMode ModeOfClick(bool shift, bool ctrl, bool alt, const OrderClickSettings& s);

struct OrderPart {
    int kind;    // 1 open, 2 close today, 3 close
    int volume;
};
// The parts of a click on the column: close today, close, open, in the order they are sent.
// positions: the window's positions of the instrument.
std::vector<OrderPart> SplitClick(ClickMode mode, int column, int quantity, const PlatformStru_Position* positions,
                                  int count);
// The quantity edit's text as a quantity; -1 when it is no number from 1 to 9999.
int QuantityOf(const std::string& text);

enum class ColumnAction { None, Market, Conditional, CancelOrders };
ColumnAction LeftClickAction(int column);
ColumnAction RightClickAction(int column);
// Buy for columns 1, 2 and 3.
bool BuyColumn(int column);

} // namespace tapdeal
