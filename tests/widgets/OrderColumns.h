// Generated orders and the order list's cell callback, for the keyed-list tests and benchmark.
#pragma once
#include <cstdio>
#include <cstring>
#include <vector>

#include "terminal/trading/PlatformStru.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/DataListCtrl.h"

namespace ordertest {

using OrderList = CDataListCtrl<OrderKey, PlatformStru_OrderInfo>;

// An id is its column's index plus one, and AddOrderColumns computes it that way instead of using
// these names. A new column therefore needs an id in the right place here, a larger count, a
// heading, a width and a case in OrderCell.
enum ColumnId { kCheck = 1, kInstrument, kDirection, kPrice, kVolume, kStatus, kRef };
constexpr int kColumnCount = 7;

// The values set here depend on i alone, so a test can work out what a row holds from its number:
// even orders buy, odd ones sell.
inline PlatformStru_OrderInfo MakeOrder(int i)
{
    static const char* instruments[] = {"rb2405", "cu2403", "IF2403", "m2405", "SR405", "sc2404"};
    PlatformStru_OrderInfo o;
    std::strcpy(o.Account, "8001");
    std::strcpy(o.InvestorID, "8001");
    std::strcpy(o.InstrumentID, instruments[i % 6]);
    o.FrontID = 1;
    o.SessionID = 100;
    // Padding to twelve digits makes text order equal to number order, which the header-click test
    // needs when it compares the refs of equal volumes as strings.
    std::snprintf(o.OrderRef, sizeof(o.OrderRef), "%012d", i);
    o.Direction = i % 2 == 0 ? '0' : '1';
    // Order 7 gets 3500 + 259 % 200 + 0.5 = 3559.5. Only halves occur, so the one decimal shown by
    // OrderCell loses nothing.
    o.LimitPrice = 3500 + (i * 37) % 200 + 0.5 * (i % 2);
    // Volumes run through 1 to 23 and repeat after 23 orders (order 4 gets 1 + 28 % 23 = 6), so a
    // long list has many ties for the sort tests.
    o.VolumeTotalOriginal = 1 + (i * 7) % 23;
    o.OrderStatus = '3';
    o.RecordID = 2 + i;
    o.UpdateSeq = 1 + i;
    o.bInvalid = 0;
    return o;
}

inline std::vector<PlatformStru_OrderInfo> MakeOrders(int n)
{
    std::vector<PlatformStru_OrderInfo> v;
    for (int i = 0; i < n; ++i) v.push_back(MakeOrder(i));
    return v;
}

// Red sits in the lowest byte: 0x0000FF is pure red and 0xF5FFFF gives (255, 255, 245).
inline wxColour Colour(uint32_t rgb) { return wxColour(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// Fills one cell; for a known order only when the fields behind the column changed.
inline bool OrderCell(const PlatformStru_OrderInfo* rec, const PlatformStru_OrderInfo* old, uint32_t colour, int id,
                      int index, int row, bool isNew, wxExtListItem* item)
{
    // Position and row colour are set before any comparison, so the item is touched even when the
    // result is false.
    item->m_itemId = row;
    item->m_col = index;
    item->SetTextColour(Colour(colour));
    switch (id) {
    case kCheck:
        // The tick is not part of the record, so an update never rewrites this cell. In each case
        // old is read only after isNew proved false, so a new order needs no old record.
        if (!isNew) return false;
        item->SetText("");
        return true;
    case kInstrument:
        if (!isNew && std::strcmp(rec->InstrumentID, old->InstrumentID) == 0) return false;
        item->SetText(qm::GbkToWx(rec->InstrumentID));
        return true;
    case kDirection:
        if (!isNew && rec->Direction == old->Direction) return false;
        item->SetText(qm::GbkToWx(rec->Direction == '0' ? "\xC2\xF2" : "\xC2\xF4"));  // buy, sell
        // This must follow the general SetTextColour above, whose row colour it replaces.
        item->SetTextColour(rec->Direction == '0' ? wxColour(255, 0, 0) : wxColour(0, 128, 0));
        return true;
    case kPrice: {
        if (!isNew && rec->LimitPrice == old->LimitPrice) return false;
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%.1f", rec->LimitPrice);
        item->SetText(buf);
        item->SetNumericText();
        return true;
    }
    case kVolume:
        if (!isNew && rec->VolumeTotalOriginal == old->VolumeTotalOriginal) return false;
        item->SetText(wxString::Format("%d", rec->VolumeTotalOriginal));
        item->SetSortInt(rec->VolumeTotalOriginal);
        return true;
    case kStatus:
        if (!isNew && rec->OrderStatus == old->OrderStatus) return false;
        item->SetText(wxString(1, (char)rec->OrderStatus));
        return true;
    case kRef:
        if (!isNew && std::strcmp(rec->OrderRef, old->OrderRef) == 0) return false;
        item->SetText(qm::GbkToWx(rec->OrderRef));
        return true;
    }
    return false;
}

// Columns 0..6 in the order of the ids above, the first one a check-box column.
inline void AddOrderColumns(OrderList* list)
{
    const char* heads[] = {"", "Instrument", "Dir", "Price", "Volume", "Status", "Ref"};
    const int widths[] = {40, 90, 50, 80, 80, 60, 120};
    for (int c = 0; c < kColumnCount; ++c) {
        wxExtListItem col;
        // The kind bit is set for column 0 only; the other columns fill m_kind without announcing
        // it in the mask.
        col.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH | (c == 0 ? wxLIST_MASK_EXT_KIND : 0);
        col.m_text = heads[c];
        col.m_format = c == 3 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT;
        col.m_width = widths[c];
        col.m_kind = c == 0 ? wxEXTLIST_KIND_CHECKBOX : wxEXTLIST_KIND_PLAIN;
        col.m_columnId = c + 1;
        list->InsertColumn(c, col);
        // Maps id to index, so kVolume (5) leads to column 4.
        list->m_mapColumnIndex[c + 1] = c;
    }
}

} // namespace ordertest
