/*
 * Drives a data list of orders through fills, updates, deletions and sorting, and checks it at
 * three levels: stored records and cell texts, the area one update repaints, and the pixels on
 * screen. The first test runs a table of cases, each on a new list whose cell callback counts its
 * calls and writes in shared globals, which a case resets before the step it measures. The other
 * two use the plain callback on a shown list and must let the event loop settle before they
 * measure. Throughout, a changed order needs a new UpdateSeq, or the list ignores it.
 */
#include <functional>
#include <cstdlib>
#include <random>
#include <string>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "OrderColumns.h"
#include "WxTestSupport.h"

namespace {

using namespace ordertest;

int g_calls = 0;    // callback calls
int g_written = 0;  // cells the callback asked to write
bool g_dataBitOnFirst = false;

// Passes the work to OrderCell and returns its answer unchanged, so the list behaves as with the
// plain callback while calls and writes are counted separately.
bool CountingCell(const PlatformStru_OrderInfo* rec, const PlatformStru_OrderInfo* old, uint32_t colour, int id,
                  int index, int row, bool isNew, wxExtListItem* item)
{
    ++g_calls;
    const bool write = OrderCell(rec, old, colour, id, index, row, isNew, item);
    // Puts a foreign number into the item's data for column 0, where it could displace the
    // RecordID by which rows are found.
    if (write && index == 0 && g_dataBitOnFirst) item->SetData(123456);
    g_written += write ? 1 : 0;
    return write;
}

// With columns false the case starts on a list to which no column was added.
struct DataListCase {
    const char* name;
    bool columns;
    std::function<void(OrderList*)> run;
};

TEST(CDataListCtrl, Cases)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    const DataListCase cases[] = {
        {"equal UpdateSeq calls no callback", true,
         [](OrderList* l) {
             l->SetData(MakeOrders(3));
             // The sequence number stays that of the listed order, so the volume of 99 must reach
             // neither the cell nor the stored copy.
             PlatformStru_OrderInfo o = MakeOrder(1);
             o.VolumeTotalOriginal = 99;
             g_calls = 0;
             l->UpdateOne(o);
             EXPECT_EQ(g_calls, 0);
             EXPECT_EQ(l->GetItemText(1, 4), wxString::Format("%d", MakeOrder(1).VolumeTotalOriginal));
             PlatformStru_OrderInfo out;
             ASSERT_TRUE(l->GetValueByRow(1, out));
             EXPECT_EQ(out.VolumeTotalOriginal, MakeOrder(1).VolumeTotalOriginal);
         }},
        {"unchanged shown cells write nothing and the whole record is kept", true,
         [](OrderList* l) {
             l->SetData(MakeOrders(3));
             PlatformStru_OrderInfo o = MakeOrder(2);
             o.UpdateSeq = 1000;
             o.VolumeTraded = 4;  // behind no column
             std::strcpy(o.StatusMsg, "partly traded");
             g_calls = g_written = 0;
             l->UpdateOne(o);
             // The callback is asked once for each column and declines each time, yet the stored
             // record still has to take over the fields no column shows.
             EXPECT_EQ(g_calls, kColumnCount);
             EXPECT_EQ(g_written, 0);
             PlatformStru_OrderInfo out;
             ASSERT_TRUE(l->GetValueByRow(2, out));
             EXPECT_EQ(out.UpdateSeq, 1000);
             EXPECT_EQ(out.VolumeTraded, 4);
             EXPECT_STREQ(out.StatusMsg, "partly traded");
         }},
        {"callbacks compare against the copy as it was", true,
         [](OrderList* l) {
             l->SetData(MakeOrders(2));
             PlatformStru_OrderInfo o = MakeOrder(0);
             o.UpdateSeq = 500;
             o.OrderStatus = '5';
             g_written = 0;
             l->UpdateOne(o);
             EXPECT_EQ(g_written, 1);
             EXPECT_EQ(l->GetItemText(0, 5), "5");
             // Only the sequence number differs from the previous update. If the list still
             // compared with the record from before that update, the status '5' would count as
             // changed again and g_written would be 1.
             o.UpdateSeq = 501;
             g_written = 0;
             l->UpdateOne(o);
             EXPECT_EQ(g_written, 0);
         }},
        {"a list without columns stores nothing", false,
         [](OrderList* l) {
             l->SetData(MakeOrders(3));
             EXPECT_EQ(l->GetItemCount(), 0);
             PlatformStru_OrderInfo out;
             for (int r = -1; r < 3; ++r) EXPECT_FALSE(l->GetValueByRow(r, out)) << r;
         }},
        {"empty column map: rows without callbacks", true,
         [](OrderList* l) {
             // The fill goes through this map to find the cells to write. Without entries the rows
             // are still added, with empty texts.
             l->m_mapColumnIndex.clear();
             g_calls = 0;
             l->SetData(MakeOrders(3));
             EXPECT_EQ(g_calls, 0);
             EXPECT_EQ(l->GetItemCount(), 3);
             EXPECT_EQ(l->GetItemText(1, 1), "");
         }},
        {"a data bit on column 0 keeps the RecordID", true,
         [](OrderList* l) {
             g_dataBitOnFirst = true;
             l->SetData(MakeOrders(2));
             // Switched off right after the fill because the flag is global and would otherwise
             // carry over into the following cases.
             g_dataBitOnFirst = false;
             EXPECT_EQ(l->GetItemData(0), MakeOrder(0).RecordID);
             EXPECT_EQ(l->FindItemByData(MakeOrder(1).RecordID), 1);
             EXPECT_EQ(l->FindItemByData(123456), -1);
         }},
        {"UpdateInstrumentData with 3 records and 2 ids does nothing", true,
         [](OrderList* l) {
             g_calls = 0;
             // The records and the ids have to match in number; with three against two the call is
             // dropped whole, so not even the records with a listed id are added.
             std::vector<PlatformStru_OrderInfo> v = {MakeOrder(0), MakeOrder(6), MakeOrder(12)};
             l->UpdateInstrumentData("8001", "rb2405", v, {2, 8});
             EXPECT_EQ(g_calls, 0);
             EXPECT_EQ(l->GetItemCount(), 0);
         }},
        {"UpdateInstrumentData {2,3} against {1,2,3} removes 1", true,
         [](OrderList* l) {
             std::vector<PlatformStru_OrderInfo> v = {MakeOrder(0), MakeOrder(6), MakeOrder(12), MakeOrder(1)};
             v[0].RecordID = 1;
             v[1].RecordID = 2;
             v[2].RecordID = 3;
             v[3].RecordID = 50;  // another instrument
             l->SetData(v);
             // The ids name what remains of this instrument. Record 1 is missing from {2, 3} and
             // goes, while record 50 belongs to another instrument and stays. Four rows become
             // three: 2 in row 0, 3 in row 1 and 50 in row 2.
             l->UpdateInstrumentData("8001", "rb2405", {v[1], v[2]}, {2, 3});
             EXPECT_EQ(l->GetItemCount(), 3);
             EXPECT_EQ(l->FindItemByData(1), -1);
             EXPECT_EQ(l->GetItemData(0), 2);
             EXPECT_EQ(l->FindItemByData(v[3].RecordID), 2);
         }},
        {"re-sort at 200 rows, indicator dropped at 201", true,
         [](OrderList* l) {
             // The two sides of the limit: up to 200 rows an update in the sorted column sorts
             // again, from 201 on the row stays put and the heading loses its sort mark.
             for (int rows : {200, 201}) {
                 l->SetData(MakeOrders(rows));
                 l->GetHeaderWindow()->PressColumn(4);  // volume, descending
                 l->ResortByHeader();
                 ASSERT_EQ(l->GetSortColumn(), 4);
                 // Sorted by descending volume, the bottom row holds the smallest one. Raising it
                 // to 500 makes it belong at the top, so a sort that did or did not happen is
                 // plain to see.
                 const long bottom = l->GetItemCount() - 1;
                 PlatformStru_OrderInfo o;
                 ASSERT_TRUE(l->GetValueByRow((int)bottom, o));
                 o.UpdateSeq = 100000;
                 o.VolumeTotalOriginal = 500;
                 const wxString before = l->GetItemText(0, 6);
                 l->UpdateOne(o);
                 if (rows == 200) {
                     EXPECT_EQ(l->GetSortColumn(), 4);
                     EXPECT_EQ(l->GetItemText(0, 4), "500");
                 } else {
                     EXPECT_EQ(l->GetSortColumn(), -1);
                     EXPECT_EQ(l->GetItemText(bottom, 4), "500");
                     EXPECT_EQ(l->GetItemText(0, 6), before);
                 }
                 // After the 200-row round the heading still counts column 4 as sorted. Clearing
                 // it makes the press in the next round a first press again.
                 l->GetHeaderWindow()->m_sortColumn = -1;
                 l->GetHeaderWindow()->m_sortActive = false;
             }
         }},
        {"an update outside the sort column does not re-sort", true,
         [](OrderList* l) {
             l->SetData(MakeOrders(10));
             l->GetHeaderWindow()->PressColumn(4);
             // Sorts the lines behind the header's back: the header still names column 4, so a
             // re-sort by it would move the rows and change the text in row 0.
             l->GetMainWindow()->SortLines(6, true);  // rows out of the header's order
             const wxString first = l->GetItemText(0, 6);
             PlatformStru_OrderInfo o = MakeOrder(3);
             o.UpdateSeq = 777;
             o.OrderStatus = '0';
             l->UpdateOne(o);
             EXPECT_EQ(l->GetItemText(0, 6), first);
         }},
        {"DeleteOne", true,
         [](OrderList* l) {
             l->SetData(MakeOrders(4));
             PlatformStru_OrderInfo unknown = MakeOrder(50);
             l->DeleteOne(OrderKey(unknown));
             EXPECT_EQ(l->GetItemCount(), 4);
             l->DeleteOne(OrderKey(MakeOrder(1)));
             EXPECT_EQ(l->GetItemCount(), 3);
             PlatformStru_OrderInfo out;
             ASSERT_TRUE(l->GetValueByRow(1, out));
             // The row below moves up into the gap, so stored records and shown rows must shift
             // together.
             EXPECT_EQ(out.RecordID, MakeOrder(2).RecordID);
             EXPECT_EQ(l->FindItemByData(MakeOrder(1).RecordID), -1);
         }},
        {"GetValueByRow out of range", true,
         [](OrderList* l) {
             l->SetData(MakeOrders(3));
             // Filled with a recognisable order beforehand, to show that a failed read leaves the
             // output untouched.
             PlatformStru_OrderInfo out = MakeOrder(40);
             EXPECT_FALSE(l->GetValueByRow(-1, out));
             EXPECT_FALSE(l->GetValueByRow(3, out));
             EXPECT_EQ(out.RecordID, MakeOrder(40).RecordID);
         }},
    };
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "data list", wxPoint(0, 0), wxSize(700, 400));
    frame->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderList* list = new OrderList(frame, wxID_ANY, wxDefaultPosition, wxSize(680, 380), &CountingCell);
        if (c.columns) AddOrderColumns(list);
        c.run(list);
        // The frame is shared, so each list is removed before the next case adds its own.
        list->Destroy();
    }
    frame->Destroy();
    // Destroy only schedules a top-level window for deletion. The loop has to run until the window
    // is really gone, or it would still exist when the next test starts.
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
}

} // namespace

namespace {

// Every cell's text, row by row.
std::vector<std::vector<wxString>> Texts(OrderList* l)
{
    std::vector<std::vector<wxString>> out(l->GetItemCount());
    for (long r = 0; r < l->GetItemCount(); ++r)
        for (int c = 0; c < kColumnCount; ++c) out[r].push_back(l->GetItemText(r, c));
    return out;
}

// Single-order updates on a shown list: each repaints within its own row, never lays the list out
// again, and the list ends up showing what a list filled with the final orders shows.
TEST(CDataListCtrl, OneUpdateRepaintsItsRowOnly)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "data list", wxPoint(0, 0), wxSize(700, 400));
    OrderList* list = new OrderList(frame, wxID_ANY, wxDefaultPosition, wxSize(680, 380), &OrderCell);
    // A reference list that stays empty through the updates and is filled once with the final
    // orders.
    OrderList* fresh = new OrderList(frame, wxID_ANY, wxPoint(0, 380), wxSize(680, 10), &OrderCell);
    AddOrderColumns(list);
    AddOrderColumns(fresh);
    frame->Show();
    std::vector<PlatformStru_OrderInfo> orders = MakeOrders(40);
    list->SetData(orders);
    // Lets the first layout and paint pass, so that they are not charged to the first update.
    wxtest::Settle(frame);
    wxExtListMainWindow* main = list->GetMainWindow();
    wxRect painted;
    // Adds up the areas painted since the last reset. Skip passes the event on, without which the
    // list's own paint handler would not run.
    main->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        painted.Union(main->GetUpdateRegion().GetBox());
        e.Skip();
    });
    const wxSize virtualSize = main->GetVirtualSize();
    struct Step {
        int row;
        char status;
        int volume;  // 0: unchanged
        const char* priceText;
    } steps[] = {{0, '1', 0, nullptr}, {3, '0', 77, nullptr}, {7, '5', 0, "1234.5"}, {3, '3', 78, "1.0"}, {12, 'a', 1, nullptr}};
    int seq = 5000;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        PlatformStru_OrderInfo& o = orders[s.row];
        o.UpdateSeq = ++seq;
        o.OrderStatus = s.status;
        if (s.volume) o.VolumeTotalOriginal = s.volume;
        if (s.priceText) o.LimitPrice = std::atof(s.priceText);
        painted = wxRect();
        list->UpdateOne(o);
        // A dirty window has a relayout pending. This is checked before Update, while such a
        // request would still be waiting.
        EXPECT_FALSE(main->IsDirty());
        // Paints at once instead of at some later turn of the loop, so the painted area belongs to
        // this step alone.
        main->Update();
        EXPECT_EQ(main->GetVirtualSize(), virtualSize);
        const wxRect line = main->GetLineRect(s.row);
        int x = 0, y = 0;
        // The line's rectangle is in scrolled coordinates and the painted area in window
        // coordinates, so it is converted first. A line at y 60 with height 20 may be painted from
        // 60 to 79, hence the minus one below.
        main->CalcScrolledPosition(line.x, line.y, &x, &y);
        ASSERT_FALSE(painted.IsEmpty());
        EXPECT_GE(painted.y, y);
        EXPECT_LE(painted.GetBottom(), y + line.height - 1);
        EXPECT_EQ(list->GetItemText(s.row, kStatus - 1), wxString(1, s.status));
    }
    fresh->SetData(orders);
    EXPECT_EQ(Texts(list), Texts(fresh));
    frame->Destroy();
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
}

// Lets the loop run its idle relayouts and the paints they ask for, without asking for any.
void RunPendingPaints(wxExtListMainWindow* main)
{
    int rounds = 0;
    // The first six checks fail whatever the state, which gives idle handlers turns to start a
    // relayout; from the seventh on the window must also be clean. The second wait leaves turns
    // for the paints that a relayout asked for.
    wxtest::WaitFor([&] { return ++rounds > 6 && !main->IsDirty(); }, 3000);
    rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 3; }, 1000);
}

// Bytes that differ left of the scroll bar (overlay scroll bars fade by themselves); -1 for
// pictures of different sizes.
int DifferingBytes(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize() || !a.IsOk()) return -1;
    const int width = a.GetWidth(), shown = width - 20;
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < shown; ++x)
            for (int c = 0; c < 3; ++c) {
                // Image data is three bytes per pixel, row after row. In a picture 680 wide, pixel
                // (2, 1) starts at (680 + 2) * 3 = 2046, and columns 660 to 679 are not compared.
                const int i = (y * width + x) * 3 + c;
                n += a.GetData()[i] != b.GetData()[i];
            }
    return n;
}

// What the screen shows of a list after each change is what a full repaint of it shows: rows
// added, updated, removed, sorted by a heading, refilled, scrolled, or changed while frozen.
TEST(CDataListCtrl, TheScreenShowsWhatAFullRepaintShowsAfterEveryChange)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "data list", wxPoint(0, 0), wxSize(700, 400));
    OrderList* list = new OrderList(frame, wxID_ANY, wxDefaultPosition, wxSize(680, 380), &OrderCell);
    AddOrderColumns(list);
    frame->Show();
    std::vector<PlatformStru_OrderInfo> orders = MakeOrders(30);
    list->SetData(orders);
    wxtest::Settle(frame);
    wxExtListMainWindow* main = list->GetMainWindow();
    // The fixed seed gives the same run of steps each time, so a failing step can be reached
    // again.
    std::mt19937 rng(7);
    int seq = 10000, next = (int)orders.size();
    std::string trail;
    int compared = 0;
    // Gives the order a higher sequence number, without which the list would ignore the change,
    // then a random status and, by chance, a new volume from 1 to 30 or the opposite direction.
    auto touch = [&](PlatformStru_OrderInfo& o) {
        o.UpdateSeq = ++seq;
        o.OrderStatus = "0135a"[rng() % 5];
        if (rng() % 2) o.VolumeTotalOriginal = 1 + (int)(rng() % 30);
        if (rng() % 3 == 0) o.Direction = o.Direction == '0' ? '1' : '0';
    };
    for (int step = 0; step < 160; ++step) {
        // A number from 0 to 99 picks the step by ranges: 30 in 100 are updates, 15 additions, and
        // so on. With no orders left, a pick falls through to the next range that fits: 10 then
        // adds an order, and 95 does nothing.
        const int pick = (int)(rng() % 100);
        if (pick < 30 && !orders.empty()) {
            PlatformStru_OrderInfo& o = orders[rng() % orders.size()];
            touch(o);
            list->UpdateOne(o);
            trail += "update ";
        } else if (pick < 45) {
            PlatformStru_OrderInfo o = MakeOrder(next++);
            // Added records get ids from 1031 on and renumbered ones from 5031 on. With at most
            // 160 steps the two ranges cannot meet.
            o.RecordID = 1000 + next;
            o.UpdateSeq = ++seq;
            orders.push_back(o);
            list->UpdateOne(o);
            trail += "add ";
        } else if (pick < 55 && !orders.empty()) {
            // A re-query renumbers a record: it takes over its key's row.
            PlatformStru_OrderInfo& o = orders[rng() % orders.size()];
            o.RecordID = 5000 + ++next;
            touch(o);
            list->UpdateOne(o);
            trail += "renumber ";
        } else if (pick < 65) {
            // Picks a heading from 1 up to the last; column 0 is left out.
            list->GetHeaderWindow()->PressColumn(1 + (int)(rng() % (kColumnCount - 1)));
            list->ResortByHeader();
            trail += "sort ";
        } else if (pick < 72) {
            // The -1 leaves the horizontal position alone.
            main->Scroll(-1, (int)(rng() % 12));
            trail += "scroll ";
        } else if (pick < 80) {
            std::vector<PlatformStru_OrderInfo> some;
            for (PlatformStru_OrderInfo& o : orders)
                if (rng() % 3 == 0) {
                    touch(o);
                    some.push_back(o);
                }
            // About a third of the orders go in one call; the batch may also be empty.
            list->UpdateData(some);
            trail += "batch ";
        } else if (pick < 86 && !orders.empty()) {
            // The update arrives while the frame may not paint, so its change has to appear after
            // the thaw.
            frame->Freeze();
            PlatformStru_OrderInfo& o = orders[rng() % orders.size()];
            touch(o);
            list->UpdateOne(o);
            frame->Thaw();
            trail += "frozen ";
        } else if (pick < 90) {
            list->SetData(orders);
            trail += "refill ";
        } else if (!orders.empty()) {
            const size_t i = rng() % orders.size();
            // The key is read from the order, so the list's row goes before the order is erased.
            list->DeleteOne(OrderKey(orders[i]));
            orders.erase(orders.begin() + (long)i);
            trail += "remove ";
        }
        RunPendingPaints(main);
        // Grabbed before any refresh is asked for: a refresh at this point would repaint stale
        // areas and hide what the test looks for.
        const wxImage shown = wxtest::Grab(main);
        main->Refresh();
        main->Update();
        RunPendingPaints(main);
        const wxImage repainted = wxtest::Grab(main);
        const int differing = DifferingBytes(shown, repainted);
        if (differing < 0) continue;  // a scroll bar came or went: the next step compares
        ++compared;
        if (differing > 0) {
            wxtest::SaveScreenshot(list, "DataListStaleShown");
            FAIL() << "step " << step << ": " << differing << " bytes differ after: " << trail;
        }
    }
    // Steps whose pictures differ in size are skipped, so this makes sure that more than 120 of
    // the 160 were really compared.
    EXPECT_GT(compared, 120);
    frame->Destroy();
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
}

} // namespace
