/*
 * Turns prices into ladder rows and clicks into order parts, working on its arguments alone and
 * keeping no state. A LadderLayout ties the two scales together through its top price and step:
 * LayoutRows sets them, RowOfPrice and PriceOfRow convert between them, and PlaceCurrentRow
 * decides after a quote whether the rows have to be laid out again. For a click, ModeOfClick turns
 * the held keys into a mode, which SplitClick turns into the parts to send.
 */
#include "tapdeal/LadderLogic.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tapdeal/TapdealCore.h"

namespace tapdeal {

int LadderRowsThatFit(int gridHeight, int fixedHeight, int rowHeight, bool locked) {
    // Height 300 with 40 fixed and rows of 20 gives 256 / 20 = 12. A row height of 0 gives no rows
    // instead of a division by zero.
    int n = rowHeight > 0 ? (gridHeight - fixedHeight - 4) / rowHeight : 0;
    if (n < 0) n = 0;
    if (locked && n < 11) n = 11;
    return n;
}

// Counted from 0: 11 and 12 rows both give 5, so an even count has one row more below the centre.
// No rows give -1.
int CentreRowIndex(int n) { return n / 2 + n % 2 - 1; }

double CentrePriceOf(const PlatformStru_DepthMarketData& q) {
    if (!NoValue(q.LastPrice)) return q.LastPrice;
    if (!NoValue(q.PreSettlementPrice)) return q.PreSettlementPrice;
    return 0;
}

double ReferencePriceOf(const PlatformStru_DepthMarketData& q) {
    return !NoValue(q.PreSettlementPrice) ? q.PreSettlementPrice : q.OpenPrice;
}

bool UsableTick(double tick) { return tick > 0 && !NoValue(tick) && std::isfinite(tick); }

int RowOfPrice(const LadderLayout& l, double price) {
    if (NoValue(price) || !UsableTick(l.step)) return -1;
    // With top 105 and step 1, price 100 is row 5, and 100.5 also goes to row 5, the lower price.
    // The small subtraction keeps a quotient such as 5.00000001 from rounding up to 6. A price
    // above the top gives 0 or a negative row, so callers have to check the range.
    const double rows = std::ceil((l.top - price) / l.step - 0.00000009);
    // Converting a double that does not fit an int is undefined. The test is written so that NaN
    // fails it as well.
    if (!(rows > -1e9 && rows < 1e9)) return -1;
    return static_cast<int>(rows);
}

double PriceOfRow(const LadderLayout& l, int k) { return l.top - k * l.step; }

void LayoutRows(LadderLayout& l, int n, const PlatformStru_DepthMarketData& q, double tick) {
    const int32_t hasQuote = l.hasQuote;
    l = LadderLayout();
    l.hasQuote = hasQuote;
    if (!UsableTick(tick)) return;  // no rows without a usable step
    l.rows = n;
    l.centre = CentreRowIndex(n);
    l.centrePrice = CentrePriceOf(q);
    l.reference = ReferencePriceOf(q);
    l.step = tick;
    // With 11 rows, centre price 100 and tick 0.5 the top is 102.5, which puts 100 on row 5.
    l.top = l.centrePrice + l.centre * l.step;
}

int PlaceCurrentRow(LadderLayout& l, const PlatformStru_DepthMarketData& q, double tick, bool locked, bool* relaid) {
    *relaid = false;
    if (l.rows <= 0) return -1;
    int r = RowOfPrice(l, CentrePriceOf(q));
    if (!locked) {
        const int c = l.centre, n = l.rows;
        // With the centre at 5 of 11 rows, rows 2 to 8 keep the layout and anything outside them
        // lays it out anew.
        if (r < c / 2 || r >= n - c / 2) {
            LayoutRows(l, n, q, tick);
            *relaid = true;
            r = l.centre;
        } else {
            // A best price without value lies infinitely far from r: no re-centring on it.
            const bool bothValued = !NoValue(q.BidPrice1) && !NoValue(q.AskPrice1);
            const int bid = RowOfPrice(l, q.BidPrice1), ask = RowOfPrice(l, q.AskPrice1);
            const bool outside = bid < 0 || bid >= n || ask < 0 || ask >= n;
            // Re-centres for a best price off the ladder only if both lie fewer than c rows from
            // r. With r 7, c 5, ask on row 6 and bid on row 11 of 11 it does. A wider spread would
            // not fit after re-centring either, and would move the rows at quote after quote.
            if (bothValued && outside && std::abs(r - bid) < c && std::abs(r - ask) < c) {
                LayoutRows(l, n, q, tick);
                *relaid = true;
                r = l.centre;
            }
        }
    }
    // The row found becomes the centre that the next call measures its margins from. On a locked
    // ladder it may lie outside the rows.
    l.centre = r;
    return r;
}

uint32_t LadderPriceColour(double price, double reference) {
    return price > reference && !PriceEqual(price, reference) ? 0x0000FF : 0x00FF00;
}

uint32_t AmountColour(double amount) {
    if (NoValue(amount) || PriceEqual(amount, 0)) return 0x000000;
    return amount > 0 ? 0x0000FF : 0x00A000;
}

ClickMode ModeOfClick(bool shift, bool ctrl, bool alt, const OrderClickSettings& s) {
    const int down = shift + ctrl + alt;
    if (down >= 2) return ClickMode::Ignore;
    // When settings share a key the order of the tests decides: auto, then open, then close. A key
    // that no setting uses opens.
    const int code = down == 0 ? 0 : shift ? 1 : ctrl ? 2 : 3;
    if (s.autoKey == code) return ClickMode::Auto;
    if (s.openKey == code) return ClickMode::Open;
    if (s.closeKey == code) return ClickMode::Close;
    return ClickMode::Open;
}

std::vector<OrderPart> SplitClick(ClickMode mode, int column, int quantity, const PlatformStru_Position* positions,
                                  int count) {
    std::vector<OrderPart> parts;
    if (mode == ClickMode::Ignore || quantity <= 0) return parts;
    const PlatformStru_Position* position = nullptr;
    if (mode == ClickMode::Auto) {
        // Only the market columns look for the position to close; conditional columns open.
        const char wanted = column == 3 ? '3' : column == 5 ? '2' : 0;
        for (int i = 0; i < count && wanted; ++i)
            if (positions[i].PosiDirection == wanted) position = &positions[i];
        mode = position ? ClickMode::Close : ClickMode::Open;
    }
    if (mode == ClickMode::Open) return {{1, quantity}};
    // A close asked for by key has no position looked up, so the whole quantity goes out as one
    // close part.
    if (!position) return {{3, quantity}};
    // Quantity 5 with 2 closable from today and 1 from earlier gives close today 2, close 1, open
    // 2.
    int rest = quantity;
    const int today = position->CanCloseTodayVolume;
    if (today >= 1) {
        const int v = std::min(rest, today);
        parts.push_back({2, v});
        rest -= v;
    }
    const int earlier = position->CanCloseYdVolume;
    if (rest > 0 && earlier >= 1) {
        const int v = std::min(rest, earlier);
        parts.push_back({3, v});
        rest -= v;
    }
    if (rest > 0) parts.push_back({1, rest});
    return parts;
}

int QuantityOf(const std::string& text) {
    if (text.empty()) return -1;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Refuses text without digits, text with anything after them such as "12a", and numbers too
    // big for a long.
    if (end == text.c_str() || *end || errno || v < 1 || v > 9999) return -1;
    return static_cast<int>(v);
}

ColumnAction LeftClickAction(int column) {
    if (column == 3 || column == 5) return ColumnAction::Market;
    if (column == 1 || column == 7) return ColumnAction::Conditional;
    return ColumnAction::None;
}

ColumnAction RightClickAction(int column) {
    if (column == 2 || column == 6) return ColumnAction::CancelOrders;
    if (column == 1 || column == 7) return ColumnAction::Conditional;
    return ColumnAction::None;
}

bool BuyColumn(int column) { return column >= 1 && column <= 3; }

} // namespace tapdeal
