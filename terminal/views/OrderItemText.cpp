/*
 * Turns one field of an order into the text, sort value and colour of a list cell, and reports
 * whether the cell has to be written. Both public functions go through OrderCell, which prepares
 * the item and builds a Cell from the new and the stored record; a switch on the column id then
 * picks the Cell method. That method compares new with stored and leaves the text alone when
 * nothing changed. The ordertext helpers do the formatting and show unset values as "-".
 */
#include "terminal/views/OrderItemText.h"

#include <cfloat>
#include <cstring>

#include <wx/colour.h>

#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace ordertext {

wxColour ToColour(uint32_t bgr) { return ColourFromCfg((int32_t)bgr); }

std::string IntText(int32_t value) { return value == kUnsetInt ? "-" : std::to_string(value); }

std::string PriceText(double price, double tick)
{
    // The unset integer pattern 0xFEEEFEEE is -17891602 as a signed 32-bit number, and this is the
    // same value held in a double, so the exact comparison works.
    if (price == kUnsetIntAsDouble) return "-";
    return FormatPriceByTick(price, tick);
}

std::string AmountText(double value) { return value == DBL_MAX ? "-" : FormatThousands(value, 2); }

// strnlen stops at size, so a text that fills its whole array without a terminator is still read
// within bounds.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string StatusMsgText(const char* msg, size_t size)
{
    const std::string text = FieldText(msg, size);
    // The message may itself be a local order status. A code below 1 means it is not taken as one,
    // and the message is shown unchanged.
    const int32_t code = CFieldValueTool::String2LocalOrderStatus(text);
    return code >= 1 ? CFieldValueTool::LocalOrderStatus2String(code) : text;
}

double PlatformPrice(const PlatformStru_OrderInfo& order)
{
    double price;
    // The price is stored as raw bytes in a character array; memcpy reads it without relying on
    // the array's alignment.
    std::memcpy(&price, order.reserved656, sizeof price);
    return price;
}

// The text follows the 8 bytes of the price, so it takes bytes 8 to 57 of the array.
std::string PlatformText(const PlatformStru_OrderInfo& order) { return FieldText(order.reserved656 + 8, 50); }

} // namespace ordertext

namespace {

using namespace ordertext;

// Strips spaces only, at both ends: for "  123 " b is 2 and the last other character is at 4, so 3
// characters are kept. A text of nothing but spaces becomes empty.
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One call of an item-text callback: the records, the new-row flag and the item.
class Cell {
public:
    // Inside the initialisers s is the parameter, which may be null, not the member. Without a
    // stored record the order is compared with itself and isNew is forced true, so the methods can
    // read the member s without a null test and the cell is still written.
    Cell(const PlatformStru_OrderInfo* o, const PlatformStru_OrderInfo* s, bool isNew, wxExtListItem* item)
        : o(*o), s(s ? s : o), isNew(isNew || !s), item(item)
    {
    }

    // The records and the item are borrowed, so a Cell must not outlive the callback that built
    // it.
    const PlatformStru_OrderInfo& o;
    const PlatformStru_OrderInfo* s;
    bool isNew;
    wxExtListItem* item;

    // Fixed-width texts compare byte by byte over the whole field.
    template <size_t N>
    bool Same(const char (&a)[N], const char (&b)[N]) const
    {
        // Bytes behind the terminator count as well, so two texts that look alike may still be
        // reported as changed; the cost is one more write of the same text.
        return std::memcmp(a, b, N) == 0;
    }

    // For texts that come from the record in GBK. Names looked up through CFieldValueTool use the
    // language conversion instead, as in Language below.
    bool Text(const std::string& gbk, bool changed)
    {
        if (!changed) return false;
        item->SetText(qm::GbkToWx(gbk));
        return true;
    }
    bool Language(const std::string& text, bool changed)
    {
        if (!changed) return false;
        item->SetText(qm::LanguageTextToWx(text));
        return true;
    }
    // With newOnly the field is treated as fixed for the life of the row: a later difference from
    // the stored record does not rewrite the cell.
    template <size_t N>
    bool TextField(const char (&f)[N], const char (&old)[N], bool newOnly = false)
    {
        return Text(FieldText(f, N), newOnly ? isNew : (isNew || !Same(f, old)));
    }
    bool Char(std::string (*fn)(char), char c, char old)
    {
        if (!isNew && c == old) return false;
        item->SetText(qm::LanguageTextToWx(fn(c)));
        // The cast keeps the sort value between 0 and 255; where char is signed, byte 0xB0 would
        // otherwise sort as -80 instead of 176.
        item->SetSortInt((unsigned char)c);
        return true;
    }
    bool Int(int32_t v, int32_t old)
    {
        if (!isNew && v == old) return false;
        item->SetText(IntText(v));
        // The raw number is the sort value even when the text is "-", so an unset integer sorts as
        // -17891602, below ordinary volumes.
        item->SetSortInt(v);
        return true;
    }
    bool YesNo(int32_t v, int32_t old)
    {
        if (!isNew && v == old) return false;
        item->SetText(qm::LanguageTextToWx(CFieldValueTool::YesNo2String(v)));
        item->SetSortInt(v);
        return true;
    }
    bool Price(double p, double old)
    {
        // Only the price is compared. A changed PriceTick alone does not rewrite the cell,
        // although it sets the number of decimals.
        if (!isNew && p == old) return false;
        item->SetText(PriceText(p, o.PriceTick));
        item->SetSortDouble(p);
        return true;
    }
    bool Amount(double v, double old)
    {
        if (!isNew && v == old) return false;
        item->SetText(AmountText(v));
        // An amount shown as "-" keeps the largest double as its sort value and so ranks above the
        // real amounts.
        item->SetSortDouble(v);
        return true;
    }
    bool Direction()
    {
        if (!Char(&CFieldValueTool::Direction2String, o.Direction, s->Direction)) return false;
        // Replaces the row colour that Prepare has set: red for '0', green for '1'. Other values
        // keep the row colour.
        if (o.Direction == '0') item->SetTextColour(wxColour(255, 0, 0));
        else if (o.Direction == '1') item->SetTextColour(wxColour(0, 128, 0));
        return true;
    }
    bool StatusMsg()
    {
        if (!isNew && Same(o.StatusMsg, s->StatusMsg)) return false;
        item->SetText(qm::GbkToWx(StatusMsgText(o.StatusMsg, sizeof o.StatusMsg)));
        return true;
    }
    bool Exchange()
    {
        if (!isNew) return false;
        item->SetText(qm::LanguageTextToWx(CFieldValueTool::ExchangeName(FieldText(o.ExchangeID, sizeof o.ExchangeID))));
        return true;
    }
    bool SysId(bool trim, bool newOnly)
    {
        // With newOnly just isNew counts; otherwise a changed id also rewrites the cell, which
        // matters for an order that gets its system id after its row was added.
        if (newOnly ? !isNew : (!isNew && Same(o.OrderSysID, s->OrderSysID))) return false;
        const std::string text = FieldText(o.OrderSysID, sizeof o.OrderSysID);
        item->SetText(qm::GbkToWx(trim ? Trim(text) : text));
        item->SetNumericText();
        return true;
    }
};

// Runs before the cell is picked, so that a column can override the row's text colour. It sets
// position and colour even when the pick then answers false.
void Prepare(wxExtListItem* item, int columnIndex, int row, uint32_t textColour)
{
    item->SetId(row);
    item->SetColumn(columnIndex);
    item->SetTextColour(ToColour(textColour));
}

// Sets up item for the row and column and lets pick write the cell of order.
template <class Pick>
bool OrderCell(const PlatformStru_OrderInfo* order, const PlatformStru_OrderInfo* stored, uint32_t textColour,
               int columnIndex, int row, bool isNew, wxExtListItem* item, Pick pick)
{
    if (!order || !item) return false;
    Prepare(item, columnIndex, row, textColour);
    Cell c(order, stored, isNew, item);
    // The stored record is passed as *c.s, not *stored, because stored may be null and c.s then
    // points to the order.
    return pick(c, *order, *c.s);
}

} // namespace

bool AllOrdersItemText(const PlatformStru_OrderInfo* order, const PlatformStru_OrderInfo* stored, uint32_t textColour,
                       int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item)
{
    return OrderCell(order, stored, textColour, columnIndex, row, isNew, item,
                     [&](Cell& c, const PlatformStru_OrderInfo& o, const PlatformStru_OrderInfo& s) {
        // columnId selects the field, while columnIndex is only the position given to the item. An
        // id without a case answers false, so the cell is not written.
        switch (columnId) {
        case 0: return c.SysId(true, false);
        case 1: return c.TextField(o.InstrumentID, s.InstrumentID, true);
        case 2: return c.Direction();
        // Only the first character of the combined offset flag is shown; the hedge flag in column
        // 15 is read the same way.
        case 3: return c.Char(&CFieldValueTool::OffsetFlag2String, o.CombOffsetFlag[0], s.CombOffsetFlag[0]);
        case 4: return c.Char(&CFieldValueTool::OrderStatus2String, o.OrderStatus, s.OrderStatus);
        case 5: return c.Price(o.LimitPrice, s.LimitPrice);
        case 6: return c.Int(o.VolumeTotalOriginal, s.VolumeTotalOriginal);
        case 7: return c.Int(o.VolumeTotal, s.VolumeTotal);
        case 8: return c.Int(o.VolumeTraded, s.VolumeTraded);
        case 9: return c.StatusMsg();
        case 10: return c.TextField(o.InsertTime, s.InsertTime);
        case 11: return c.TextField(o.UpdateTime, s.UpdateTime);
        case 12: return c.Price(PlatformPrice(o), PlatformPrice(s));
        case 13: return c.Amount(o.freezeMargin, s.freezeMargin);
        case 14: return c.Amount(o.freezeCommission, s.freezeCommission);
        case 15: return c.Char(&CFieldValueTool::HedgeFlag2String, o.CombHedgeFlag[0], s.CombHedgeFlag[0]);
        case 16: return c.Exchange();
        case 17: return c.Int(o.BrokerOrderSeq, s.BrokerOrderSeq);
        case 18: return c.Char(&CFieldValueTool::OrderPriceType2String, o.OrderPriceType, s.OrderPriceType);
        case 19: return c.Char(&CFieldValueTool::TimeCondition2String, o.TimeCondition, s.TimeCondition);
        case 20: return c.Char(&CFieldValueTool::OrderType2String, o.OrderType, s.OrderType);
        case 21: return c.YesNo(o.UserForceClose, s.UserForceClose);
        case 22: return c.Char(&CFieldValueTool::ForceCloseReason2String, o.ForceCloseReason, s.ForceCloseReason);
        case 23: return c.Char(&CFieldValueTool::OrderSubmitStatus2String, o.OrderSubmitStatus, s.OrderSubmitStatus);
        case 24: return c.TextField(o.UserProductInfo, s.UserProductInfo, true);
        case 25: return c.TextField(o.Account, s.Account, true);
        case 26: return c.Amount(o.freezePremium, s.freezePremium);
        }
        return false;
    });
}

bool OpenOrdersItemText(const PlatformStru_OrderInfo* order, const PlatformStru_OrderInfo* stored,
                        uint32_t textColour, int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item)
{
    return OrderCell(order, stored, textColour, columnIndex, row, isNew, item,
                     [&](Cell& c, const PlatformStru_OrderInfo& o, const PlatformStru_OrderInfo& s) {
        // The ids are this list's own and do not match those of the all-orders list: 5 is the
        // remaining volume here but the limit price there. A case cannot be copied across without
        // checking its number.
        switch (columnId) {
        case 0: return c.SysId(false, true);
        case 1: return c.TextField(o.InstrumentID, s.InstrumentID, true);
        case 2: return c.Direction();
        case 3: return c.Char(&CFieldValueTool::OffsetFlag2String, o.CombOffsetFlag[0], s.CombOffsetFlag[0]);
        case 4: return c.Int(o.VolumeTotalOriginal, s.VolumeTotalOriginal);
        case 5: return c.Int(o.VolumeTotal, s.VolumeTotal);
        case 6: return c.Price(o.LimitPrice, s.LimitPrice);
        case 7: return c.TextField(o.InsertTime, s.InsertTime);
        case 8: return c.Amount(o.freezeMargin, s.freezeMargin);
        case 9: return c.Amount(o.freezeCommission, s.freezeCommission);
        case 10: return c.Int(o.BrokerOrderSeq, s.BrokerOrderSeq);
        case 11: return c.Exchange();
        case 12: return c.Char(&CFieldValueTool::HedgeFlag2String, o.CombHedgeFlag[0], s.CombHedgeFlag[0]);
        case 13: return c.Int(o.VolumeTraded, s.VolumeTraded);
        case 14: return c.Char(&CFieldValueTool::OrderPriceType2String, o.OrderPriceType, s.OrderPriceType);
        case 15: return c.Char(&CFieldValueTool::TimeCondition2String, o.TimeCondition, s.TimeCondition);
        case 16: return c.Char(&CFieldValueTool::OrderType2String, o.OrderType, s.OrderType);
        case 17: return c.TextField(o.UpdateTime, s.UpdateTime);
        // This column stays blank and answers true on each call, without comparing records.
        case 18: item->SetText(wxString()); return true;
        case 19: return c.YesNo(o.UserForceClose, s.UserForceClose);
        case 20: return c.Char(&CFieldValueTool::ForceCloseReason2String, o.ForceCloseReason, s.ForceCloseReason);
        case 21: return c.Char(&CFieldValueTool::OrderSubmitStatus2String, o.OrderSubmitStatus, s.OrderSubmitStatus);
        case 22: return c.Char(&CFieldValueTool::OrderStatus2String, o.OrderStatus, s.OrderStatus);
        case 23: return c.StatusMsg();
        case 24: return c.TextField(o.UserProductInfo, s.UserProductInfo, true);
        case 25: {
            const std::string now = PlatformText(o);
            // The raw 50 bytes are compared rather than the price in front of them, so a price
            // change alone does not rewrite this text.
            return c.Text(now, c.isNew || std::memcmp(o.reserved656 + 8, s.reserved656 + 8, 50) != 0);
        }
        case 26: return c.Amount(o.freezePremium, s.freezePremium);
        case 27: return c.TextField(o.Account, s.Account, true);
        }
        return false;
    });
}
