/*
 * Fills one cell of the trade list or the trade summary by comparing the new record with the
 * stored one. Both callbacks go through TradeCell, which positions the item, tries the columns the
 * two record types share, and hands other column ids to a lambda from the callback. A cell is
 * written when the row is new, when there is no stored record, or when its field differs;
 * otherwise the result is false. Numbers and code characters also get a sort value of their own,
 * so their order does not depend on the text shown.
 */
#include "terminal/views/TradeRecordText.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <wx/colour.h>

#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace {

constexpr double kUnsetAsNumber = -17891602.0;  // 0xFEEEFEEE read as a signed integer

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
wxColour Colour(uint32_t bgr) { return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Takes the arrays by reference so that N is the field's full size. strncmp stops at the
// terminator or after N bytes, so leftover bytes behind a terminator do not count as a change.
template <size_t N>
bool Differs(const char (&a)[N], const char (&b)[N]) { return strncmp(a, b, N) != 0; }

// A field may fill its array with no terminator; strnlen keeps the read inside the n bytes.
std::string RecordField(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }

std::string Trimmed(const char* f, size_t n)
{
    std::string s = RecordField(f, n);
    const size_t b = s.find_first_not_of(' ');
    // A blank or empty field has to leave here, because substr throws when its start is npos.
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(' ');
    // For "  12 " b is 2 and e is 3, so two characters from index 2 are kept: "12".
    return s.substr(b, e - b + 1);
}

void SetText(wxExtListItem* item, const std::string& gbk) { item->SetText(qm::GbkToWx(gbk)); }
void SetLanguageText(wxExtListItem* item, const std::string& text) { item->SetText(qm::LanguageTextToWx(text)); }

std::string VolumeText(int32_t v)
{
    // The same unset pattern as kUnsetAsNumber, compared here as a 32-bit integer.
    if (v == (int32_t)0xFEEEFEEE) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

std::string CommissionText(double v) { return IsInvalidDouble(v) ? "-" : FormatThousands(v, 2); }

std::string PriceText(double price, double tick)
{
    // An exact comparison works because this whole number is represented exactly in a double.
    if (price == kUnsetAsNumber) return "-";
    return FormatPriceByTick(price, tick);
}

// Sets the text colour for each outcome, since TradeCell leaves the colour of column 1 to this
// function; a direction other than '0' or '1' falls back to the list's colour.
void DirectionCell(char direction, uint32_t textColour, wxExtListItem* item)
{
    SetLanguageText(item, CFieldValueTool::Direction2String(direction));
    if (direction == '0')
        item->SetTextColour(wxColour(255, 0, 0));
    else if (direction == '1')
        item->SetTextColour(wxColour(0, 128, 0));
    else
        item->SetTextColour(Colour(textColour));
    item->SetSortInt((unsigned char)direction);
}

void CommissionCell(double v, wxExtListItem* item)
{
    SetText(item, CommissionText(v));
    // The raw value is the sort key even when the cell shows "-".
    item->SetSortDouble(v);
}

// The columns the trade list and the trade summary share: 1 written, 0 unchanged, -1 not shared.
template <class Rec>
int SharedTradeCell(const Rec* r, const Rec* s, bool all, uint32_t textColour, int columnId, wxExtListItem* item)
{
    // With all set, the comparisons are short-circuited and s is not read, which is what lets s be
    // null here.
    switch (columnId) {
    case 0:
        if (!all && !Differs(r->InstrumentID, s->InstrumentID)) return 0;
        SetText(item, RecordField(r->InstrumentID, sizeof r->InstrumentID));
        return 1;
    case 1:
        if (!all && r->Direction == s->Direction) return 0;
        DirectionCell(r->Direction, textColour, item);
        return 1;
    case 2:
        if (!all && r->OffsetFlag == s->OffsetFlag) return 0;
        SetLanguageText(item, CFieldValueTool::OffsetFlag2String(r->OffsetFlag));
        item->SetSortInt((unsigned char)r->OffsetFlag);
        return 1;
    case 4:
        if (!all && r->Volume == s->Volume) return 0;
        SetText(item, VolumeText(r->Volume));
        item->SetSortInt(r->Volume);
        return 1;
    case 11:
        if (!all && !Differs(r->ExchangeID, s->ExchangeID)) return 0;
        SetLanguageText(item, CFieldValueTool::ExchangeName(RecordField(r->ExchangeID, sizeof r->ExchangeID)));
        return 1;
    default:
        // Differs from 0 on purpose: 0 ends the work on the cell as unchanged, while -1 sends the
        // column on to the caller's own switch.
        return -1;
    }
}

// Sets up item for the row and column, then writes a shared column or lets own write the rest.
template <class Rec, class Own>
bool TradeCell(const Rec* r, const Rec* s, uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
               wxExtListItem* item, Own own)
{
    if (!r || !item) return false;
    item->SetId(row);
    item->SetColumn(columnIndex);
    // A missing stored record counts as a new row, so the lambdas may read s only after testing
    // all.
    const bool all = isNew || !s;
    // Done before the change test, so the item carries row, column and colour even when the result
    // is false.
    if (columnId != 1) item->SetTextColour(Colour(textColour));
    const int shared = SharedTradeCell(r, s, all, textColour, columnId, item);
    if (shared >= 0) return shared == 1;
    return own(all);
}

} // namespace

bool TradeInfoItemText(const PlatformStru_TradeInfo* r, const PlatformStru_TradeInfo* s, uint32_t textColour,
                       int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item)
{
    return TradeCell(r, s, textColour, columnId, columnIndex, row, isNew, item, [&](bool all) {
        switch (columnId) {
        case 3:
            if (!all && r->Price == s->Price) return false;
            SetText(item, PriceText(r->Price, r->PriceTick));
            // An unset price shows "-" but sorts as -17891602, below ordinary prices.
            item->SetSortDouble(r->Price);
            return true;
        case 5:
            if (!all && r->TradeCommission == s->TradeCommission) return false;
            CommissionCell(r->TradeCommission, item);
            return true;
        case 6: {
            // Two fields feed this cell, so a change in either one rewrites it.
            if (!all && !Differs(r->TradeDate, s->TradeDate) && !Differs(r->TradeTime, s->TradeTime)) return false;
            const std::string date = RecordField(r->TradeDate, sizeof r->TradeDate);
            const std::string time = RecordField(r->TradeTime, sizeof r->TradeTime);
            // The date appears only when it differs from the trading day. With trading day
            // 20240108, a trade dated 20240105 at 21:05:00 shows "20240105 21:05:00", and one
            // dated 20240108 shows its time alone.
            SetText(item, date == RecordField(r->TradingDay, sizeof r->TradingDay) ? time : date + " " + time);
            return true;
        }
        case 7:
            if (!all && r->TradeType == s->TradeType) return false;
            SetLanguageText(item, CFieldValueTool::TradeType2String(r->TradeType));
            item->SetSortInt((unsigned char)r->TradeType);
            return true;
        case 8:
            if (!all && r->HedgeFlag == s->HedgeFlag) return false;
            SetLanguageText(item, CFieldValueTool::HedgeFlag2String(r->HedgeFlag));
            item->SetSortInt((unsigned char)r->HedgeFlag);
            return true;
        case 9:
            if (!all && !Differs(r->TradeID, s->TradeID)) return false;
            // Surrounding blanks are cut before the item is marked as numeric text.
            SetText(item, Trimmed(r->TradeID, sizeof r->TradeID));
            item->SetNumericText();
            return true;
        case 10:
            if (!all && !Differs(r->OrderSysID, s->OrderSysID)) return false;
            SetText(item, Trimmed(r->OrderSysID, sizeof r->OrderSysID));
            item->SetNumericText();
            return true;
        case 13:
            if (!all && !Differs(r->Account, s->Account)) return false;
            SetText(item, RecordField(r->Account, sizeof r->Account));
            return true;
        default:
            return false;
        }
    });
}

double TradeTotalPriceTick(const char* instrumentId)
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    CServiceProxy* svr = mgr ? mgr->GetCurrentSvr() : nullptr;
    if (svr && instrumentId && *instrumentId) {
        PlatformStru_InstrumentInfo info;
        // info is used only after a zero return; another result falls through to the default tick.
        if (svr->GetInstrumentInfo(instrumentId, info) == 0) return info.PriceTick;
    }
    return 0.01;
}

bool TradeTotalInfoItemText(const PlatformStru_TradeTotalInfo* r, const PlatformStru_TradeTotalInfo* s,
                            uint32_t textColour, int columnId, int columnIndex, int row, bool isNew,
                            wxExtListItem* item)
{
    return TradeCell(r, s, textColour, columnId, columnIndex, row, isNew, item, [&](bool all) {
        switch (columnId) {
        case 5:
            if (!all && r->Commission == s->Commission) return false;
            CommissionCell(r->Commission, item);
            return true;
        case 12: {
            if (!all && r->Price == s->Price) return false;
            // Makes a terminated copy, because the tick lookup takes a plain C string. The trade
            // list instead reads the tick from its own record.
            const std::string id = RecordField(r->InstrumentID, sizeof r->InstrumentID);
            SetText(item, PriceText(r->Price, TradeTotalPriceTick(id.c_str())));
            item->SetSortDouble(r->Price);
            return true;
        }
        default:
            return false;
        }
    });
}
