// The two order lists' cell texts: which cells a change writes, the new-only cells, the unset
// markers, trimming of the system id, colours and sort keys.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "terminal/views/OrderItemText.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace {

using Callback = bool (*)(const PlatformStru_OrderInfo*, const PlatformStru_OrderInfo*, uint32_t, int, int, int, bool,
                          wxExtListItem*);

// Baseline row for the tests, each of which copies it and changes only the fields it looks at. The
// volumes agree with each other: 5 ordered, 5 left, 0 traded.
PlatformStru_OrderInfo Order()
{
    PlatformStru_OrderInfo o;
    std::strcpy(o.Account, "880001");
    std::strcpy(o.InvestorID, "880001");
    std::strcpy(o.InstrumentID, "rb2510");
    std::strcpy(o.ExchangeID, "SHFE");
    // The leading blanks matter: the all-orders list must strip them, while the open-orders list
    // must show them unchanged.
    std::strcpy(o.OrderSysID, "        12345");
    std::strcpy(o.InsertTime, "09:01:02");
    std::strcpy(o.UserProductInfo, "QM");
    o.Direction = '0';
    o.CombOffsetFlag[0] = '0';
    o.CombHedgeFlag[0] = '1';
    o.OrderStatus = '3';
    o.OrderSubmitStatus = '3';
    o.LimitPrice = 3141;
    o.PriceTick = 1;
    o.VolumeTotalOriginal = 5;
    o.VolumeTotal = 5;
    o.VolumeTraded = 0;
    o.freezeMargin = 12345.6;
    o.freezeCommission = 3;
    o.freezePremium = 0;
    o.bInvalid = 0;
    return o;
}

// The ids of the columns the callback writes for (new, old) over ids 0..maxId.
std::vector<int> Written(Callback cb, const PlatformStru_OrderInfo& now, const PlatformStru_OrderInfo* old, int maxId)
{
    std::vector<int> ids;
    // Probing past the last real column makes a callback that accepts unknown ids show up as extra
    // entries.
    for (int id = 0; id <= maxId; ++id) {
        wxExtListItem item;
        // Without an old order the row counts as new: the new-row flag is true and now stands in
        // for old, so the callback gets a valid pointer. With an old order the flag is false and
        // the callback decides by comparing the two.
        if (cb(&now, old ? old : &now, 0x00FF00FF, id, 3, 7, old == nullptr, &item)) ids.push_back(id);
    }
    return ids;
}

// Asks for the cell as part of a new row, so cells written only once answer too. The optional out
// receives the whole item, for checks of its colour or sort key.
wxString CellText(Callback cb, const PlatformStru_OrderInfo& o, int id, wxExtListItem* out = nullptr)
{
    wxExtListItem item;
    EXPECT_TRUE(cb(&o, &o, 0, id, 0, 0, true, &item)) << "column " << id;
    if (out) *out = item;
    return item.GetText();
}

TEST(OrderItemText, NewRowWritesEveryListedColumnAndNothingBeyond)
{
    const PlatformStru_OrderInfo o = Order();
    EXPECT_EQ(Written(&AllOrdersItemText, o, nullptr, 40).size(), 27u);
    EXPECT_EQ(Written(&OpenOrdersItemText, o, nullptr, 40).size(), 28u);
    wxExtListItem item;
    // Ids start at 0, so 27 columns end at id 26 and 28 columns at id 27; these are the first ids
    // past the end.
    EXPECT_FALSE(AllOrdersItemText(&o, &o, 0, 27, 0, 0, true, &item));
    EXPECT_FALSE(OpenOrdersItemText(&o, &o, 0, 28, 0, 0, true, &item));
    // Both refused calls shared this item, so neither of them may have set a text.
    EXPECT_FALSE(item.GetMask() & wxLIST_MASK_TEXT);
}

TEST(OrderItemText, AFillWritesOnlyTheCellsThatChanged)
{
    const PlatformStru_OrderInfo old = Order();
    PlatformStru_OrderInfo now = old;
    now.VolumeTraded = 2;
    now.VolumeTotal = 3;
    // The volume left (5 to 3) and the volume traded (0 to 2) are columns 7 and 8 here. The
    // open-orders list has them at 5 and 13, and adds 18, which it writes on every update.
    EXPECT_EQ(Written(&AllOrdersItemText, now, &old, 30), (std::vector<int>{7, 8}));
    EXPECT_EQ(Written(&OpenOrdersItemText, now, &old, 30), (std::vector<int>{5, 13, 18}));
    now.OrderStatus = '1';
    EXPECT_EQ(Written(&AllOrdersItemText, now, &old, 30), (std::vector<int>{4, 7, 8}));
    EXPECT_EQ(Written(&OpenOrdersItemText, now, &old, 30), (std::vector<int>{5, 13, 18, 22}));
}

TEST(OrderItemText, NewOnlyCellsKeepTheirFirstText)
{
    const PlatformStru_OrderInfo old = Order();
    PlatformStru_OrderInfo now = old;
    // All five texts differ from the old order, so a cell missing from the results below was held
    // back by the new-row rule and not for lack of a change.
    std::strcpy(now.InstrumentID, "cu2510");
    std::strcpy(now.ExchangeID, "INE");
    std::strcpy(now.UserProductInfo, "XX");
    std::strcpy(now.Account, "880002");
    std::strcpy(now.OrderSysID, "99");
    // All orders: the system id is written on change, the others never again.
    EXPECT_EQ(Written(&AllOrdersItemText, now, &old, 30), (std::vector<int>{0}));
    // Open orders: the system id is new-only too; column 18 is written every time.
    EXPECT_EQ(Written(&OpenOrdersItemText, now, &old, 30), (std::vector<int>{18}));
}

TEST(OrderItemText, UnsetMarkersThousandsAndTrimming)
{
    PlatformStru_OrderInfo o = Order();
    EXPECT_EQ(CellText(&AllOrdersItemText, o, 0), "12345");
    EXPECT_EQ(CellText(&OpenOrdersItemText, o, 0), "        12345");
    EXPECT_EQ(CellText(&AllOrdersItemText, o, 13), "12,345.60");
    EXPECT_EQ(CellText(&AllOrdersItemText, o, 5), "3141");

    // The lists number their columns differently, so each case names the column of its field in
    // both.
    struct Case {
        const char* what;
        void (*set)(PlatformStru_OrderInfo&);
        int allId, openId;
    } cases[] = {
        {"price of the unset integer", [](PlatformStru_OrderInfo& r) { r.LimitPrice = -17891602.0; }, 5, 6},
        {"largest double price", [](PlatformStru_OrderInfo& r) { r.LimitPrice = DBL_MAX; }, 5, 6},
        {"unset volume", [](PlatformStru_OrderInfo& r) { r.VolumeTotal = (int32_t)0xFEEEFEEE; }, 7, 5},
        {"unset margin", [](PlatformStru_OrderInfo& r) { r.freezeMargin = DBL_MAX; }, 13, 8},
        {"unset premium", [](PlatformStru_OrderInfo& r) { r.freezePremium = DBL_MAX; }, 26, 26},
    };
    for (const Case& c : cases) {
        // A fresh order for each case keeps the unset value of one case out of the next.
        PlatformStru_OrderInfo r = Order();
        c.set(r);
        EXPECT_EQ(CellText(&AllOrdersItemText, r, c.allId), "-") << c.what;
        EXPECT_EQ(CellText(&OpenOrdersItemText, r, c.openId), "-") << c.what;
    }
    // The unset volume still sorts by its raw value.
    PlatformStru_OrderInfo r = Order();
    r.VolumeTotal = (int32_t)0xFEEEFEEE;
    wxExtListItem item;
    CellText(&AllOrdersItemText, r, 7, &item);
    EXPECT_TRUE(item.m_hasSortInt);
    // 0xFEEEFEEE is 4277075694 unsigned; less 2^32 it is -17891602 as int32_t, the same number the
    // unset price case uses.
    EXPECT_EQ(item.m_sortInt, -17891602);
}

TEST(OrderItemText, TextsWithoutTerminatorStopAtTheFieldEnd)
{
    PlatformStru_OrderInfo o = Order();
    // Filling the whole array leaves no terminating zero, so a plain C-string read would run on
    // into the next field. The expected lengths 31, 21 and 9 are the full field sizes.
    std::memset(o.InstrumentID, 'A', sizeof o.InstrumentID);
    std::memset(o.OrderSysID, '7', sizeof o.OrderSysID);
    std::memset(o.InsertTime, '1', sizeof o.InsertTime);
    EXPECT_EQ(CellText(&AllOrdersItemText, o, 1), wxString(31, 'A'));
    EXPECT_EQ(CellText(&OpenOrdersItemText, o, 0), wxString(21, '7'));
    EXPECT_EQ(CellText(&AllOrdersItemText, o, 10), wxString(9, '1'));
}

TEST(OrderItemText, DirectionColourAndTheListColour)
{
    PlatformStru_OrderInfo o = Order();
    wxExtListItem item;
    CellText(&AllOrdersItemText, o, 2, &item);
    EXPECT_EQ(item.GetTextColour(), wxColour(255, 0, 0));
    o.Direction = '1';
    CellText(&OpenOrdersItemText, o, 2, &item);
    EXPECT_EQ(item.GetTextColour(), wxColour(0, 128, 0));
    // Other cells take the list's colour, red in the low byte.
    wxExtListItem plain;
    ASSERT_TRUE(AllOrdersItemText(&o, &o, 0x00FF0000, 6, 4, 9, true, &plain));
    EXPECT_EQ(plain.GetTextColour(), wxColour(0, 0, 255));
    // The argument 4 comes back as the item's column and 9 as its id, so swapping the two would
    // fail here.
    EXPECT_EQ(plain.GetId(), 9);
    EXPECT_EQ(plain.GetColumn(), 4);
    // An unchanged direction is not rewritten.
    wxExtListItem again;
    EXPECT_FALSE(AllOrdersItemText(&o, &o, 0, 2, 0, 0, false, &again));
}

} // namespace
