// The trade and order lists: every row shows its own record, whatever order the rows were sorted
// in and whatever updates came after the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "WxTestSupport.h"
#include "terminal/views/AllOrdersPanel.h"
#include "terminal/views/OrderItemText.h"
#include "terminal/views/TradeRecordPanel.h"
#include "terminal/views/TradeRecordText.h"

namespace {

// One fill of the day: contract, direction, offset, price, volume.
struct Fill {
    const char* contract;
    char direction;
    char offset;
    double price;
    int volume;
};

// Opens and closes of two contracts, in the order they come; the last one comes after the sort.
const Fill kFills[] = {
    {"rb2510", '1', '0', 3141, 2},   // sell open
    {"cu2508", '0', '0', 78500, 1},  // buy open
    {"rb2510", '1', '3', 3139, 1},   // sell close today
    {"cu2508", '1', '1', 78520, 1},  // sell close
    {"rb2510", '0', '0', 3137, 3},   // buy open
    {"cu2508", '0', '4', 78490, 2},  // buy close yesterday
};
constexpr int kSorted = 5;  // fills in the list when it is sorted

PlatformStru_TradeInfo TradeOf(int i)
{
    const Fill& f = kFills[i];
    PlatformStru_TradeInfo t;
    std::strcpy(t.Account, "880001");
    std::strcpy(t.InstrumentID, f.contract);
    std::strcpy(t.ExchangeID, "SHFE");
    std::snprintf(t.TradeID, sizeof t.TradeID, "%12d", 101 + i);
    std::snprintf(t.OrderSysID, sizeof t.OrderSysID, "%12d", 501 + i);
    std::strcpy(t.TradingDay, "20250709");
    std::strcpy(t.TradeDate, "20250709");
    std::snprintf(t.TradeTime, sizeof t.TradeTime, "09:3%d:00", i);
    t.Direction = f.direction;
    t.OffsetFlag = f.offset;
    t.HedgeFlag = '1';
    t.TradeType = '0';
    t.Price = f.price;
    t.PriceTick = 1;
    t.Volume = f.volume;
    t.TradeCommission = 1.5 + i;
    t.RecordID = 10 + i;
    t.UpdateSeq = 100 + i;
    return t;
}

PlatformStru_OrderInfo OrderOf(int i)
{
    const Fill& f = kFills[i];
    PlatformStru_OrderInfo o;
    std::strcpy(o.Account, "880001");
    std::strcpy(o.InvestorID, "880001");
    std::strcpy(o.InstrumentID, f.contract);
    std::strcpy(o.ExchangeID, "SHFE");
    o.FrontID = 1;
    o.SessionID = 7;
    std::snprintf(o.OrderRef, sizeof o.OrderRef, "%12d", 1 + i);
    std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "%12d", 501 + i);
    std::snprintf(o.InsertTime, sizeof o.InsertTime, "09:3%d:00", i);
    o.Direction = f.direction;
    o.CombOffsetFlag[0] = f.offset;
    o.CombHedgeFlag[0] = '1';
    o.OrderPriceType = '2';
    o.TimeCondition = '3';
    o.LimitPrice = f.price;
    o.PriceTick = 1;
    o.VolumeTotalOriginal = f.volume;
    o.VolumeTotal = f.volume;
    o.OrderStatus = '3';
    o.BrokerOrderSeq = 9000 - i;
    o.RecordID = 10 + i;
    o.UpdateSeq = 100 + i;
    return o;
}

// The cells the callback writes for a new row of the record, by display column.
template <class Record, class List>
std::vector<wxString> OwnCells(List* list, typename List::ItemTextCallback callback, const Record& r)
{
    std::vector<wxString> cells(list->GetColumnCount());
    for (const auto& [id, index] : list->m_mapColumnIndex) {
        wxExtListItem item;
        if (callback(&r, &r, 0, id, index, 0, true, &item)) cells[index] = item.GetText();
    }
    return cells;
}

// The list as the page builds it: every column of the callback, in the given column ids.
template <class List>
void AddColumns(List* list, const std::vector<int>& ids)
{
    std::map<int, int> map;
    for (int id : ids) {
        map[id] = list->GetColumnCount();
        list->InsertColumn(list->GetColumnCount(), wxString::Format("c%d", id));
    }
    list->m_mapColumnIndex = map;
}

// Every row shows all cells of one record, and each record has its row: the row's record is
// the one whose key column (the trade's or order's number) the row shows.
template <class Record, class List>
void ExpectOwnRows(List* list, typename List::ItemTextCallback callback, const std::vector<Record>& records,
                   int keyIndex, const char* step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(list->GetItemCount(), (long)records.size());
    for (long row = 0; row < list->GetItemCount(); ++row) {
        const wxString key = list->GetItemText(row, keyIndex);
        const Record* own = nullptr;
        for (const Record& r : records)
            if (OwnCells(list, callback, r)[keyIndex] == key) own = &r;
        ASSERT_NE(own, nullptr) << "row " << row << " shows no record's number: " << key;
        const std::vector<wxString> cells = OwnCells(list, callback, *own);
        for (int col = 0; col < list->GetColumnCount(); ++col)
            EXPECT_EQ(list->GetItemText(row, col), cells[col]) << "row " << row << " column " << col;
        Record stored;
        ASSERT_TRUE(list->GetValueByRow((int)row, stored));
        EXPECT_EQ(stored.RecordID, own->RecordID) << "row " << row;
    }
}

// Presses the heading as the user clicks it: once descending, twice ascending.
template <class List>
void SortBy(List* list, int col, bool ascending)
{
    for (int press = 0; press < (ascending ? 2 : 1); ++press) list->GetHeaderWindow()->PressColumn(col);
    list->ResortByHeader();
}

// A day of fills on the list: they come one by one, the heading is clicked, every record is
// updated (the commission's or the status's answer), and one more fill comes.
template <class Record, class List>
void RunDay(List* list, typename List::ItemTextCallback callback, const std::function<Record(int)>& make, const std::function<void(Record&)>& change, int col,
            bool ascending, int keyIndex)
{
    std::vector<Record> records;
    for (int i = 0; i < kSorted; ++i) {
        records.push_back(make(i));
        list->UpdateOne(records.back());
    }
    ExpectOwnRows(list, callback, records, keyIndex, "as they came");
    SortBy(list, col, ascending);
    ExpectOwnRows(list, callback, records, keyIndex, "sorted");
    for (Record& r : records) {
        change(r);
        r.UpdateSeq += 1000;
    }
    list->UpdateData(records);
    ExpectOwnRows(list, callback, records, keyIndex, "updated after the sort");
    records.push_back(make(kSorted));
    list->UpdateOne(records.back());
    ExpectOwnRows(list, callback, records, keyIndex, "one more after the sort");
    list->SetData(records);
    ExpectOwnRows(list, callback, records, keyIndex, "refilled");
}

} // namespace

TEST(ListRowRecord, EveryRowShowsItsOwnRecordAfterEachSortAndUpdate)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(900, 400));
    frame->Show();
    const std::vector<int> tradeColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
    std::vector<int> orderColumns;
    for (int id = 0; id <= 26; ++id) orderColumns.push_back(id);
    struct ListCase {
        const char* name;
        std::function<void(int col, bool ascending)> run;
        int columns;
    };
    const ListCase lists[] = {
        {"trades",
         [&](int col, bool ascending) {
             auto* list = new TradeListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(880, 380), &TradeInfoItemText);
             AddColumns(list, tradeColumns);
             RunDay<PlatformStru_TradeInfo>(
                 list, &TradeInfoItemText, TradeOf, [](PlatformStru_TradeInfo& t) { t.TradeCommission += 0.25; }, col, ascending,
                 list->m_mapColumnIndex[9]);
             list->Destroy();
         },
         (int)tradeColumns.size()},
        {"orders",
         [&](int col, bool ascending) {
             auto* list = new OrderListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(880, 380), &AllOrdersItemText);
             AddColumns(list, orderColumns);
             RunDay<PlatformStru_OrderInfo>(
                 list, &AllOrdersItemText, OrderOf,
                 [](PlatformStru_OrderInfo& o) {
                     o.OrderStatus = '0';
                     o.VolumeTraded = o.VolumeTotalOriginal;
                     o.VolumeTotal = 0;
                 },
                 col, ascending, list->m_mapColumnIndex[0]);
             list->Destroy();
         },
         (int)orderColumns.size()},
    };
    for (const ListCase& l : lists)
        for (int col = 0; col < l.columns; ++col)
            for (bool ascending : {false, true}) {
                SCOPED_TRACE(std::string(l.name) + " sorted by column " + std::to_string(col) +
                             (ascending ? " ascending" : " descending"));
                l.run(col, ascending);
            }
    frame->Destroy();
}

// What a week of the trading service hands the trade list: pushes of new and known trades, a
// number reused by another trade, a query that gives every trade a new RecordID before the page
// refills, a refill, a contract's update, a removal and heading clicks, in seeded random orders.
// After every step each row shows all cells of its own stored record, and after a refill exactly
// the records handed over.
TEST(ListRowRecord, EveryRowShowsItsOwnRecordThroughRequeriesReusedNumbersAndRemovals)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(900, 400));
    frame->Show();
    int nextId = 100, nextSeq = 1000;
    enum Step { Push, PushAgain, Requery, Refill, UpdateContract, Remove, Sort, Reuse, StepCount };
    const char* const names[] = {"push", "push", "requery", "refill", "update contract", "remove", "sort", "reuse"};
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto* list = new TradeListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(880, 380), &TradeInfoItemText);
        AddColumns(list, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13});
        std::map<int, PlatformStru_TradeInfo> held;  // the service's trades by slot (contract and number)
        auto make = [&](int slot) {
            PlatformStru_TradeInfo t = TradeOf((int)(rng() % kSorted));
            std::strcpy(t.InstrumentID, slot % 2 ? "cu2508" : "rb2510");
            std::snprintf(t.TradeID, sizeof t.TradeID, "%12d", 1 + slot / 2);
            t.Volume = 1 + (int)(rng() % 9);
            return t;
        };
        std::string steps;
        for (int n = 0; n < 40; ++n) {
            const int step = (int)(rng() % StepCount), slot = (int)(rng() % 6);
            steps += std::string(names[step]) + " " + std::to_string(slot) + "; ";
            auto it = held.find(slot);
            switch (step) {
            case Push:
            case PushAgain: {
                PlatformStru_TradeInfo t = make(slot);
                t.RecordID = it == held.end() ? ++nextId : it->second.RecordID;
                t.UpdateSeq = ++nextSeq;
                list->UpdateOne(held[slot] = t);
                break;
            }
            case Requery:  // the page refills only later
                for (auto& [s, t] : held) {
                    t.RecordID = ++nextId;
                    t.UpdateSeq = ++nextSeq;
                }
                break;
            case Refill: {
                std::vector<PlatformStru_TradeInfo> all;
                for (auto& [s, t] : held) all.push_back(t);
                list->SetData(all);
                ASSERT_EQ(list->GetItemCount(), (long)all.size()) << steps;
                for (long row = 0; row < list->GetItemCount(); ++row) {
                    PlatformStru_TradeInfo shown;
                    ASSERT_TRUE(list->GetValueByRow((int)row, shown)) << steps;
                    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const PlatformStru_TradeInfo& t) {
                        return std::memcmp(&t, &shown, sizeof t) == 0;
                    })) << "row " << row << " after " << steps;
                }
                break;
            }
            case UpdateContract: {
                std::vector<PlatformStru_TradeInfo> some;
                for (auto& [s, t] : held)
                    if (s % 2 == slot % 2) {
                        t.TradeCommission += 1;
                        t.UpdateSeq = ++nextSeq;
                        some.push_back(t);
                    }
                list->UpdateData(some);
                break;
            }
            case Remove:
                if (it != held.end()) {
                    list->DeleteOne(TradeKey(it->second));
                    held.erase(it);
                }
                break;
            case Sort:
                SortBy(list, slot * 2 % list->GetColumnCount(), rng() % 2 == 0);
                break;
            case Reuse:  // another trade under a held trade's key, as the service stores it anew
                if (it != held.end()) {
                    PlatformStru_TradeInfo t = make(slot);
                    t.RecordID = ++nextId;
                    t.UpdateSeq = ++nextSeq;
                    list->UpdateOne(held[slot] = t);
                }
                break;
            }
            for (long row = 0; row < list->GetItemCount(); ++row) {
                PlatformStru_TradeInfo stored;
                ASSERT_TRUE(list->GetValueByRow((int)row, stored)) << "row " << row << " after " << steps;
                const std::vector<wxString> cells = OwnCells(list, &TradeInfoItemText, stored);
                for (int col = 0; col < list->GetColumnCount(); ++col)
                    ASSERT_EQ(list->GetItemText(row, col), cells[col]) << "row " << row << " column " << col << " after " << steps;
            }
        }
        list->Destroy();
    }
    frame->Destroy();
}

// A re-query hands the trades back under new RecordIDs before the page refills: a push of one of
// them takes over its own row, and a removal by key takes that row and no other. A number the
// service gives to another trade moves the row to that trade.
TEST(ListRowRecord, ARecordRenumberedByARequeryTakesOverItsRow)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(900, 400));
    frame->Show();
    auto* list = new TradeListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(880, 380), &TradeInfoItemText);
    AddColumns(list, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13});
    const int tradeColumn = list->m_mapColumnIndex[9];
    auto rowsOf = [&]() {
        std::vector<std::string> rows;
        for (long row = 0; row < list->GetItemCount(); ++row) {
            PlatformStru_TradeInfo stored;
            EXPECT_TRUE(list->GetValueByRow((int)row, stored));
            EXPECT_EQ(list->GetItemText(row, tradeColumn), OwnCells(list, &TradeInfoItemText, stored)[tradeColumn]);
            rows.push_back(std::to_string(stored.RecordID) + ":" + list->GetItemText(row, tradeColumn).Trim(false).ToStdString());
        }
        return rows;
    };
    PlatformStru_TradeInfo open = TradeOf(0), close = TradeOf(2);
    list->UpdateOne(open);
    list->UpdateOne(close);
    ASSERT_EQ(rowsOf(), (std::vector<std::string>{"10:101", "12:103"}));

    // The re-query renumbers both; only the close is pushed before the refill.
    open.RecordID = 40, open.UpdateSeq += 1000;
    close.RecordID = 41, close.UpdateSeq += 1000;
    list->UpdateOne(close);
    EXPECT_EQ(rowsOf(), (std::vector<std::string>{"10:101", "41:103"}));
    EXPECT_EQ(list->FindItemByData(12), -1);  // the old number finds no row
    list->DeleteOne(TradeKey(open));
    EXPECT_EQ(rowsOf(), (std::vector<std::string>{"41:103"}));

    // Number 41 given to another trade: the row shows it, and removing that trade empties the list.
    PlatformStru_TradeInfo other = TradeOf(4);
    other.RecordID = 41, other.UpdateSeq = close.UpdateSeq + 1;
    list->UpdateOne(other);
    EXPECT_EQ(rowsOf(), (std::vector<std::string>{"41:105"}));
    list->DeleteOne(TradeKey(close));
    EXPECT_EQ(rowsOf(), (std::vector<std::string>{"41:105"}));
    list->DeleteOne(TradeKey(other));
    EXPECT_EQ(list->GetItemCount(), 0);
    list->Destroy();
    frame->Destroy();
}
