/*
 * Turns account records into display strings and makes the layout and redraw decisions, in
 * functions that keep no state between calls. FieldText maps a column id to one record member and
 * passes it to a formatter for amounts, percentages or fixed-width text. ListCell and PlanStrip
 * place those fields for the two looks, and NoticeFor reduces an incoming package to a command
 * number or zero.
 */
#include "terminal/views/FundAccountText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "terminal/config/PriceHelpers.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"

namespace FundAccount {

namespace {

// NaN is the one value unequal to itself, so v != v sends it to the dash along with the invalid
// marker.
std::string Amount(double v, bool listLook)
{
    if (IsInvalidDouble(v) || v != v) return "-";
    return FormatThousands(v, listLook ? 2 : 0);
}

// The value is printed as it stands, not multiplied by 100: 35.5 gives 35.50%.
std::string Percent(double v)
{
    if (IsInvalidDouble(v) || v != v) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%%", v);
    return buf;
}

// strnlen stops at the field's size, so a field filled to its last byte without a terminator is
// not read past its end.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

} // namespace

bool FieldText(const PlatformStru_TradingAccountInfo& a, const PlatformStru_TradingAccountInfo& c, int columnId,
               bool listLook, std::string& out)
{
    switch (columnId) {
    case 0: out = Amount(a.StaticProfit, listLook); return true;
    case 1: out = Amount(a.PositionProfit, listLook); return true;
    case 2: out = Amount(a.CloseProfit, listLook); return true;
    case 3: out = Amount(a.DynamicProfit, listLook); return true;
    case 4: out = Amount(a.CurrMargin, listLook); return true;
    case 5: out = Amount(a.Commission, listLook); return true;
    case 6: out = Amount(a.FrozenMargin, listLook); return true;
    case 7: out = Amount(a.FrozenCommission, listLook); return true;
    case 8: out = Amount(a.PreBalance, listLook); return true;
    case 9: out = Amount(a.PreCredit, listLook); return true;
    case 10: out = Amount(a.PreMortgage, listLook); return true;
    case 11: out = Amount(a.Mortgage, listLook); return true;
    case 12: out = Amount(a.FrozenCash, listLook); return true;
    case 13: out = Amount(a.Available, listLook); return true;
    case 14: out = Amount(a.WithdrawQuota, listLook); return true;
    case 15: out = Percent(a.RiskDegree); return true;
    case 16: out = Amount(a.Credit, listLook); return true;
    case 17: out = Amount(a.Deposit, listLook); return true;
    case 18: out = Amount(a.Withdraw, listLook); return true;
    case 19: out = Text(a.reserved472[0], 50); return true;
    case 20: out = Text(a.reserved472[1], 50); return true;
    case 21: out = Text(a.reserved472[2], 50); return true;
    case 22: out = Text(a.reserved472[3], 50); return true;
    case 24: out = Text(a.reserved472[4], 50); return true;
    case 26: out = Amount(a.OptionPremium, listLook); return true;
    case 27: out = Amount(a.OptionMarketValue, listLook); return true;
    case 28: out = Amount(a.MarketValueEquity, listLook); return true;
    case 29: out = Amount(a.MarketValueAvailable, listLook); return true;
    case 30: out = Percent(a.MarketValueRiskDegree); return true;
    case 31: out = Amount(a.FactorWithdrawQuota, listLook); return true;
    case 32: out = Amount(c.Balance, listLook); return true;
    case 33: out = Amount(c.Available, listLook); return true;
    // out keeps the caller's old text here, so check the result before using it.
    default: return false;
    }
}

// Fields fill the left label/value pair downwards, then the right one. With 5 fields and 3 rows,
// position 4 lands in row 1, columns 2 and 3. Positions must stay below 2 * rows, or they wrap
// onto cells already taken.
void ListCell(int pos, int rows, int& row, int& labelColumn, int& valueColumn)
{
    if (rows <= 0) rows = 1;
    row = pos % rows;
    labelColumn = pos < rows ? 0 : 2;
    valueColumn = labelColumn + 1;
}

StripPlan PlanStrip(int W, int qw, int aw, int cellWidth, int fieldCount, int first)
{
    StripPlan p;
    p.cellWidth = std::max(cellWidth, 40);
    fieldCount = std::min(std::max(fieldCount, 0), kMaxStripFields);
    if (fieldCount == 0) {
        p.queryX = std::min(std::max(0, (p.cellWidth - qw) / 2), std::max(0, W - qw));
        return p;
    }
    // The clamp needs at least one field, which the early return above ensures.
    first = std::max(0, std::min(first, fieldCount - 1));
    // Room is counted with the scroll buttons present. With W 870, qw 60, aw 20 and cells of 100,
    // 7 fit; 8 fields would fit without the buttons (810 / 100), so the next test raises fit to 8.
    int fit = (W - aw - qw) / p.cellWidth;
    if (fit < 0) fit = 0;
    // Everything fits once the scroll buttons are not needed.
    if (fieldCount == fit + 1 && fieldCount == (W - qw) / p.cellWidth) fit = fieldCount;
    int shown = fit;
    if (fit >= fieldCount) {
        first = 0;
        shown = fieldCount;
    }
    shown = std::min(shown, fieldCount - first);
    // Near the end, first moves left so no cell stays empty: 10 fields, fit 7 and first 7 leave 3
    // shown, so first drops by 4 to 3 and 7 are shown.
    if (shown < fit && first > 0) {
        const int move = std::min(fit - shown, first);
        first -= move;
        shown += move;
    }
    p.first = first;
    p.shown = shown;
    p.scrollButtons = shown < fieldCount;
    p.scrollX = W - aw - qw;
    if (p.scrollButtons)
        p.queryX = W - qw;
    else
        p.queryX = std::min(p.cellWidth * shown + (p.cellWidth - qw) / 2, W - qw);
    return p;
}

// Only the market data branch reads package, and it compares the size in the header before using
// the larger layout.
int NoticeFor(int bid, const char* package)
{
    if (bid == BID_RtnDepthMarketData) {
        const auto* head = reinterpret_cast<const BusinessHead*>(package);
        if (head->Size != (int32_t)sizeof(BusinessQuotPackage<PlatformStru_DepthMarketData>)) return 0;
        const auto* quote = reinterpret_cast<const BusinessQuotPackage<PlatformStru_DepthMarketData>*>(package);
        return quote->HasOpenDetail ? kCmdRefresh : 0;
    }
    if (bid == BID_RspQryTradingAccount) return kCmdQueryAnswered;
    return kCmdRefresh;
}

} // namespace FundAccount
