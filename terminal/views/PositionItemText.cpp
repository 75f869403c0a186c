/*
 * Fills single list cells for positions, position details and combined positions. Each of the
 * three functions first has Begin set the item's row, column and base colour, then picks the
 * column by its id and writes the text and, for most values, a sort key. A cell is written only if
 * the row is fresh or the field differs from the stored copy, and the result tells whether it was
 * written. Cell holds that rule for the usual kinds of value; split columns and sums apply it
 * themselves.
 */
#include "terminal/views/PositionItemText.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include <wx/colour.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/OrderItemText.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace positiontext {

std::string ProductText(const PlatformStru_Position& p) { return ordertext::FieldText(p.reserved480, sizeof p.reserved480); }

} // namespace positiontext

namespace {

using ordertext::kUnsetInt;
using ordertext::kUnsetIntAsDouble;

// Red marks long, buy and profit; green marks the opposite sides and loss.
const wxColour kRed(255, 0, 0);
const wxColour kGreen(0, 128, 0);

// The amounts the record keeps after its instrument text: the two exercise amounts, then the
// six platform amounts.
double SlotAmount(const PlatformStru_Position& p, int slot)
{
    // Slots are 8 bytes apart, so slot 2 starts at byte 16. Copying avoids reading a double in
    // place where it may not be aligned.
    double v = 0;
    std::memcpy(&v, p.reserved496 + 8 * slot, sizeof v);
    return v;
}

std::string Fixed(double v)
{
    // DBL_MAX is CTP's mark for an unset amount and would print as more than 300 digits. Other
    // values get two decimals: 1234.5 gives "1234.50".
    if (v == DBL_MAX) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.02lf", v);
    return buf;
}

std::string PriceText(double price, double tick)
{
    // Prices here have another unset mark than the amounts in Fixed: the unset integer as a
    // double.
    if (price == kUnsetIntAsDouble) return "-";
    return Price2String(price, tick);
}

void ProfitColour(wxExtListItem* item, double v)
{
    // Zero keeps the base colour set by Prepare.
    if (v > 0) item->SetTextColour(kRed);
    else if (v < 0) item->SetTextColour(kGreen);
}

// One cell: writes when the row is new or the compared value changed.
class Cell {
public:
    // The caller works out write, as a rule from fresh or a changed field. When it is false, each
    // method returns false and leaves the item's text and sort key alone.
    Cell(bool write, wxExtListItem* item) : write(write), item(item) {}
    bool write;
    wxExtListItem* item;

    bool Gbk(const std::string& text)
    {
        if (!write) return false;
        item->SetText(qm::GbkToWx(text));
        return true;
    }
    bool Language(const std::string& text)
    {
        if (!write) return false;
        item->SetText(qm::LanguageTextToWx(text));
        return true;
    }
    bool Char(std::string (*fn)(char), char c)
    {
        if (!write) return false;
        item->SetText(qm::LanguageTextToWx(fn(c)));
        // Sorts by the letter's code rather than the translated word, so the order does not depend
        // on the language.
        item->SetSortInt((unsigned char)c);
        return true;
    }
    bool Int(int32_t v)
    {
        if (!write) return false;
        item->SetText(ordertext::IntText(v));
        item->SetSortInt(v);
        return true;
    }
    bool Double(const std::string& text, double sortKey)
    {
        if (!write) return false;
        item->SetText(text);
        // The sort key is the number itself, so "-" and rounded texts do not upset the order.
        item->SetSortDouble(sortKey);
        return true;
    }
    bool Profit(double v)
    {
        if (!Double(ordertext::AmountText(v), v)) return false;
        ProfitColour(item, v);
        return true;
    }
};

void Prepare(wxExtListItem* item, int columnIndex, int row, uint32_t textColour)
{
    item->SetId(row);
    item->SetColumn(columnIndex);
    item->SetTextColour(ordertext::ToColour(textColour));
}

// Prepares the item; false when there is nothing to fill. fresh: the row is new or has no copy.
template <class R>
bool Begin(const R* record, const R* stored, bool isNew, wxExtListItem* item, int columnIndex, int row,
           uint32_t textColour, bool& fresh)
{
    if (!record || !item) return false;
    Prepare(item, columnIndex, row, textColour);
    // Without a stored copy there is nothing to compare with, so the row counts as new. A cell
    // that later proves unchanged still has had its row, column and base colour set.
    fresh = isNew || !stored;
    return true;
}

template <size_t N>
std::string Text(const char (&f)[N])
{
    return ordertext::FieldText(f, N);
}

std::string Trim(const std::string& s)
{
    // Removes blanks only: "  12345" has its first other character at 2 and its last at 6, so 6 -
    // 2 + 1 = 5 characters remain. A text of nothing but blanks gives an empty one.
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

// Instrument, exchange, product and account are written for a fresh row only; the other columns
// also follow changes of their field. One field can serve several columns in different forms:
// PositionProfit is coloured by sign in column 8 and plain with two decimals in column 30. Column
// ids without a case, such as 43 to 49, give false.
bool PositionItemText(const PlatformStru_Position* record, const PlatformStru_Position* stored, uint32_t textColour,
                      int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item)
{
    bool fresh = false;
    if (!Begin(record, stored, isNew, item, columnIndex, row, textColour, fresh)) return false;
    const PlatformStru_Position& o = *record;
    // Without a stored copy s is the record itself, just to have something to refer to; fresh is
    // then true and settles QM_CHANGED before the comparison.
    const PlatformStru_Position& s = stored ? *stored : *record;
#define QM_CHANGED(field) (fresh || o.field != s.field)
    const bool isLong = o.PosiDirection == '2', isShort = o.PosiDirection == '3';
    // A split column: the side's value, else "-" with the unset sort key.
    auto sideInt = [&](bool side, int32_t v, bool changed) {
        // On the wrong side the cell is written once, as "-", while the row is fresh; later
        // changes of v do not touch it. A long position of 5 shows 5 in column 18 and "-" in
        // column 19.
        if (!(fresh || (side && changed))) return false;
        item->SetText(side ? ordertext::IntText(v) : std::string("-"));
        item->SetSortInt(side ? v : kUnsetInt);
        return true;
    };
    auto frozenSum = [&](int32_t a, int32_t b, bool changed) {
        if (!changed) return false;
        // The parts are added only when both are set, so the unset mark does not enter a sum: 3
        // and 2 show 5, while 3 and unset show "-".
        const bool unset = a == kUnsetInt || b == kUnsetInt;
        item->SetText(unset ? std::string("-") : std::to_string(a + b));
        item->SetSortInt(unset ? kUnsetInt : a + b);
        return true;
    };
    const double tick = o.PriceTick;
    switch (columnId) {
    case 0: return Cell(fresh, item).Gbk(Text(o.InstrumentID));
    case 1:
        if (!Cell(QM_CHANGED(PosiDirection), item).Char(&CFieldValueTool::PosiDirection2String, o.PosiDirection))
            return false;
        // Replaces the base colour from Begin. Any direction but '2' turns green, a net position
        // ('1' in CTP) included.
        item->SetTextColour(isLong ? kRed : kGreen);
        return true;
    case 2: return Cell(QM_CHANGED(HedgeFlag), item).Char(&CFieldValueTool::HedgeFlag2String, o.HedgeFlag);
    case 3: return Cell(QM_CHANGED(Position), item).Int(o.Position);
    case 4: return Cell(QM_CHANGED(CanCloseVolume), item).Int(o.CanCloseVolume);
    case 5: return Cell(QM_CHANGED(ValuationPrice), item).Double(ordertext::PriceText(o.ValuationPrice, tick), o.ValuationPrice);
    case 6:
    case 31:
        // Takes the local PriceText, which shows "-" for the unset mark, where column 5 goes
        // through ordertext::PriceText.
        return Cell(QM_CHANGED(AveragePositionPrice), item).Double(PriceText(o.AveragePositionPrice, tick), o.AveragePositionPrice);
    case 7: return Cell(QM_CHANGED(AverageOpenPrice), item).Double(PriceText(o.AverageOpenPrice, tick), o.AverageOpenPrice);
    case 8: return Cell(QM_CHANGED(PositionProfit), item).Profit(o.PositionProfit);
    case 9: return Cell(QM_CHANGED(PositionProfitByTrade), item).Profit(o.PositionProfitByTrade);
    case 10: return Cell(QM_CHANGED(TotalProfitByDate), item).Profit(o.TotalProfitByDate);
    case 11: return Cell(QM_CHANGED(UseMargin), item).Double(ordertext::AmountText(o.UseMargin), o.UseMargin);
    case 12:
    case 23:
        return Cell(QM_CHANGED(YdPositionRemain), item).Int(o.YdPositionRemain);
    case 13:
    case 22:
        return Cell(QM_CHANGED(TodayPosition), item).Int(o.TodayPosition);
    case 14:
    case 15: {
        const bool side = columnId == 14 ? isLong : isShort;
        if (!(fresh || (side && o.AverageOpenPrice != s.AverageOpenPrice))) return false;
        item->SetText(side ? PriceText(o.AverageOpenPrice, tick) : std::string("-"));
        item->SetSortDouble(side ? o.AverageOpenPrice : kUnsetIntAsDouble);
        return true;
    }
    case 16: return Cell(QM_CHANGED(OpenVolume), item).Int(o.OpenVolume);
    case 17: return Cell(QM_CHANGED(CloseVolume), item).Int(o.CloseVolume);
    case 18:
    case 32:
        return sideInt(isLong, o.Position, o.Position != s.Position);
    case 19:
    case 33:
        return sideInt(isShort, o.Position, o.Position != s.Position);
    case 20: return sideInt(isLong, o.TodayPosition, o.TodayPosition != s.TodayPosition);
    case 21: return sideInt(isShort, o.TodayPosition, o.TodayPosition != s.TodayPosition);
    case 24:
        return frozenSum(o.CloseTodayFrozenVolume, o.CloseFrozenTodayPart,
                         QM_CHANGED(CloseTodayFrozenVolume) || QM_CHANGED(CloseFrozenTodayPart));
    case 25:
        return frozenSum(o.CloseYdFrozenVolume, o.CloseFrozenYdPart,
                         QM_CHANGED(CloseYdFrozenVolume) || QM_CHANGED(CloseFrozenYdPart));
    case 26: return Cell(QM_CHANGED(CanCloseTodayVolume), item).Int(o.CanCloseTodayVolume);
    case 27: return Cell(QM_CHANGED(CanCloseYdVolume), item).Int(o.CanCloseYdVolume);
    case 28: return Cell(fresh, item).Language(CFieldValueTool::ExchangeName(Text(o.ExchangeID)));
    case 29: return Cell(fresh, item).Gbk(positiontext::ProductText(o));
    case 30: return Cell(QM_CHANGED(PositionProfit), item).Double(Fixed(o.PositionProfit), o.PositionProfit);
    case 34: return Cell(QM_CHANGED(TotalProfitByDate), item).Double(Fixed(o.TotalProfitByDate), o.TotalProfitByDate);
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40: {
        // Columns 35 to 40 map to slots 2 to 7, behind the two exercise amounts: column 37 gives 2
        // + 37 - 35 = 4.
        const int slot = 2 + columnId - 35;
        const double v = SlotAmount(o, slot);
        return Cell(fresh || v != SlotAmount(s, slot), item).Double(Fixed(v), v);
    }
    case 41: return Cell(fresh, item).Gbk(Text(o.Account));
    case 42: return Cell(QM_CHANGED(CloseProfit), item).Double(Fixed(o.CloseProfit), o.CloseProfit);
    case 50: return Cell(QM_CHANGED(StrikeFrozen), item).Int(o.StrikeFrozen);
    case 51: return Cell(QM_CHANGED(AbandonFrozen), item).Int(o.AbandonFrozen);
    case 52:
    case 53: {
        // Columns 52 and 53 are the exercise amounts, slots 0 and 1.
        const int slot = columnId - 52;
        const double v = SlotAmount(o, slot);
        return Cell(fresh || v != SlotAmount(s, slot), item).Double(Fixed(v), v);
    }
    case 54: return Cell(QM_CHANGED(StrikeFrozenAmount), item).Double(Fixed(o.StrikeFrozenAmount), o.StrikeFrozenAmount);
    }
#undef QM_CHANGED
    return false;
}

// Same scheme as PositionItemText for a detail record. Trade id, instrument, today or earlier,
// exchange, open date, combination and account are written for a fresh row only.
bool PositionDetailItemText(const PlatformStru_PositionDetail* record, const PlatformStru_PositionDetail* stored,
                            uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
                            wxExtListItem* item)
{
    bool fresh = false;
    if (!Begin(record, stored, isNew, item, columnIndex, row, textColour, fresh)) return false;
    const PlatformStru_PositionDetail& o = *record;
    const PlatformStru_PositionDetail& s = stored ? *stored : *record;
#define QM_CHANGED(field) (fresh || o.field != s.field)
    const double tick = o.PriceTick;
    switch (columnId) {
    case 0: {
        if (!fresh) return false;
        // Trimmed before the text is marked numeric, so padding blanks do not get into it.
        item->SetText(qm::GbkToWx(Trim(Text(o.TradeID))));
        item->SetNumericText();
        return true;
    }
    case 1: return Cell(fresh, item).Gbk(Text(o.InstrumentID));
    case 2:
        if (!Cell(QM_CHANGED(Direction), item).Char(&CFieldValueTool::Direction2String, o.Direction)) return false;
        // In CTP '0' is a buy, shown red like a long position.
        item->SetTextColour(o.Direction == '0' ? kRed : kGreen);
        return true;
    case 3: return Cell(QM_CHANGED(Volume), item).Int(o.Volume);
    case 4: return Cell(QM_CHANGED(OpenPrice), item).Double(ordertext::PriceText(o.OpenPrice, tick), o.OpenPrice);
    case 5: return Cell(QM_CHANGED(Margin), item).Double(ordertext::AmountText(o.Margin), o.Margin);
    case 6: {
        CfgMgr* cfg = CfgMgr::GetInstance();
        // Without a configuration the cell gets an empty text.
        const std::string text = cfg ? cfg->GetText(o.bToday ? "TODAY_POSITION" : "PRE_POSITION") : std::string();
        return Cell(fresh, item).Language(text);
    }
    case 7: return Cell(QM_CHANGED(HedgeFlag), item).Char(&CFieldValueTool::HedgeFlag2String, o.HedgeFlag);
    case 8: return Cell(fresh, item).Language(CFieldValueTool::ExchangeName(Text(o.ExchangeID)));
    case 9: return Cell(fresh, item).Gbk(Text(o.OpenDate));
    case 10:
        return Cell(QM_CHANGED(LastSettlementPrice), item)
            .Double(ordertext::PriceText(o.LastSettlementPrice, tick), o.LastSettlementPrice);
    case 11: return Cell(QM_CHANGED(CloseVolume), item).Int(o.CloseVolume);
    case 12: return Cell(QM_CHANGED(PositionProfitByDate), item).Profit(o.PositionProfitByDate);
    case 13: return Cell(QM_CHANGED(CloseProfitByDate), item).Profit(o.CloseProfitByDate);
    case 14: return Cell(QM_CHANGED(PositionProfitByTrade), item).Profit(o.PositionProfitByTrade);
    case 15: return Cell(QM_CHANGED(CurPrice), item).Double(ordertext::PriceText(o.CurPrice, tick), o.CurPrice);
    case 16: return Cell(QM_CHANGED(TradeType), item).Char(&CFieldValueTool::CombState2String, o.TradeType);
    case 17: return Cell(fresh, item).Gbk(Text(o.CombInstrumentID));
    case 18: return Cell(fresh, item).Gbk(Text(o.Account));
    }
#undef QM_CHANGED
    return false;
}

// Has column ids of its own: 3 is the hedge flag here but the position volume in PositionItemText.
// The margin goes through Fixed, so it has two decimals, or "-" when unset.
bool ComboPositionItemText(const PlatformStru_Position* record, const PlatformStru_Position* stored,
                           uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
                           wxExtListItem* item)
{
    bool fresh = false;
    if (!Begin(record, stored, isNew, item, columnIndex, row, textColour, fresh)) return false;
    const PlatformStru_Position& o = *record;
    const PlatformStru_Position& s = stored ? *stored : *record;
#define QM_CHANGED(field) (fresh || o.field != s.field)
    const double tick = o.PriceTick;
    switch (columnId) {
    // Here the instrument is compared as well, up to 31 characters, so a kept row whose instrument
    // changes gets the new name; the other two functions write it for a fresh row only.
    case 0: return Cell(fresh || std::strncmp(o.InstrumentID, s.InstrumentID, 31) != 0, item).Gbk(Text(o.InstrumentID));
    case 1:
        if (!Cell(QM_CHANGED(PosiDirection), item).Char(&CFieldValueTool::PosiDirection2String, o.PosiDirection))
            return false;
        item->SetTextColour(o.PosiDirection == '2' ? kRed : kGreen);
        return true;
    case 2:
        if (!QM_CHANGED(Position)) return false;
        item->SetText(ValueToString<int>(o.Position));
        item->SetSortInt(o.Position);
        return true;
    case 3: return Cell(QM_CHANGED(HedgeFlag), item).Char(&CFieldValueTool::HedgeFlag2String, o.HedgeFlag);
    case 4: return Cell(QM_CHANGED(UseMargin), item).Double(Fixed(o.UseMargin), o.UseMargin);
    case 5:
        return Cell(QM_CHANGED(AveragePositionPrice), item)
            .Double(ordertext::PriceText(o.AveragePositionPrice, tick), o.AveragePositionPrice);
    case 6:
        return Cell(QM_CHANGED(AverageOpenPrice), item).Double(ordertext::PriceText(o.AverageOpenPrice, tick), o.AverageOpenPrice);
    case 7: return Cell(fresh, item).Gbk(Text(o.Account));
    }
#undef QM_CHANGED
    return false;
}
