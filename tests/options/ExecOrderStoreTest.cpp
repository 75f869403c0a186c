// The exercise-order key, its store and the cells of the exercise-order list.
#include <atomic>
#include <cstring>

#include <gtest/gtest.h>

#include "terminal/datamgr/ExecOrderDataSet.h"
#include "terminal/options/ExecOrderList.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace {

// Account, front and session are fixed, so two records made here differ at most by instrument,
// reference and volume. The result 'n' marks the order as pending.
PlatformStru_ExecOrderField Order(const char* instrument, const char* ref, int volume = 1)
{
    PlatformStru_ExecOrderField r;
    std::strcpy(r.Account, "880001");
    std::strcpy(r.InstrumentID, instrument);
    std::strcpy(r.ExecOrderRef, ref);
    r.FrontID = 1;
    r.SessionID = 7;
    r.Volume = volume;
    r.ExecResult = 'n';
    return r;
}

// Equivalence drawn from operator< alone, the way an ordered container decides that two keys are
// the same.
bool Same(const ExecOrderKey& a, const ExecOrderKey& b) { return !(a < b) && !(b < a); }

} // namespace

TEST(ExecOrderStore, KeysTrimmedAndCut)
{
    EXPECT_TRUE(Same(ExecOrderKey(Order("  m2609-C-3000 ", "  1")), ExecOrderKey(Order("m2609-C-3000", "1"))));
    PlatformStru_ExecOrderField a = Order("", "1"), b = Order("", "1");
    // Fills the account to its full width without a terminator, so the key must limit how far it
    // reads as well as cut the text.
    std::memset(a.Account, 'X', sizeof a.Account);
    std::memset(b.Account, 'X', 31);
    b.Account[31] = 'Y';  // differs only after the 31st character
    EXPECT_TRUE(Same(ExecOrderKey(a), ExecOrderKey(b)));
    EXPECT_FALSE(Same(ExecOrderKey(Order("m2609-C-3000", "1")), ExecOrderKey(Order("m2609-C-3000", "2"))));
}

// The counters belong to the test and are handed in by address, so several stores can draw from
// one sequence and their stamps never collide.
TEST(ExecOrderStore, StampsFromSharedCounters)
{
    std::atomic<int> ids{1}, seqs{1};
    ExecOrderDataSet store(&ids, &seqs);
    PlatformStru_ExecOrderField r = Order("m2609-C-3000", "1");
    // The stamps are written back into the caller's record. Both counters start at 1 and are
    // raised before use, which makes the first stamps 2.
    store.NewOrUpdate(r);
    EXPECT_EQ(2, r.RecordID);
    EXPECT_EQ(2, r.UpdateSeq);
    // The extra blanks are trimmed from the key, so this is an update: the record keeps id 2,
    // while the update sequence moves on to 3.
    PlatformStru_ExecOrderField again = Order(" m2609-C-3000", "1 ", 3);
    store.NewOrUpdate(again);
    EXPECT_EQ(2, again.RecordID);
    EXPECT_EQ(3, again.UpdateSeq);
    PlatformStru_ExecOrderField stored;
    ASSERT_TRUE(store.GetByKey(ExecOrderKey(r), stored));
    EXPECT_EQ(3, stored.Volume);
    EXPECT_EQ(3, stored.UpdateSeq);

    // A second store on the same counters never hands out the same ids.
    ExecOrderDataSet other(&ids, &seqs);
    PlatformStru_ExecOrderField o = Order("m2609-P-3000", "9");
    other.NewOrUpdate(o);
    EXPECT_EQ(3, o.RecordID);
    EXPECT_EQ(4, o.UpdateSeq);

    PlatformStru_ExecOrderField second = Order("m2609-C-3100", "2");
    store.NewOrUpdate(second);
    std::vector<PlatformStru_ExecOrderField> all(5);
    // The vector comes in with five elements and must leave with as many as the store holds; after
    // Clear it ends up empty.
    ASSERT_EQ(2, store.GetAll(all));
    EXPECT_EQ(2, all[0].RecordID);
    // Id 3 went to the other store in between, so this store's ids have a gap.
    EXPECT_EQ(4, all[1].RecordID);
    store.Clear();
    EXPECT_EQ(0, store.GetAll(all));
    EXPECT_TRUE(all.empty());
}

TEST(ExecOrderItemText, WritesNewOnlyAndChangedFields)
{
    const PlatformStru_ExecOrderField old = Order("m2609-C-3000", "1");
    PlatformStru_ExecOrderField now = old;
    std::strcpy(now.StatusMsg, "done");
    now.Volume = 9;  // written on new rows only
    struct Case {
        const char* name;
        int field;
        bool isNew, written;
        const char* text;
    } cases[] = {
        {"new row, volume", 5, true, true, "9"},
        {"old row, volume is new rows only", 5, false, false, nullptr},
        {"old row, status message changed", 22, false, true, "done"},
        {"old row, result unchanged", 24, false, false, nullptr},
        {"unknown field 38", 38, true, false, nullptr},
        {"unknown field -1", -1, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxExtListItem item;
        // Starting from 0, a mask that is still 0 afterwards shows that nothing was put into the
        // item.
        item.m_mask = 0;
        EXPECT_EQ(c.written, ExecOrderItemText(&now, &old, 0, c.field, 3, 1, c.isNew, &item));
        if (c.text) { EXPECT_EQ(c.text, item.GetText().utf8_string()); }
        if (!c.written && c.field >= 38) { EXPECT_EQ(0, item.GetMask()); }
    }
    PlatformStru_ExecOrderField unset = old;
    // This value is displayed as a dash, but the sort number keeps it raw, so sorting works on the
    // number and not on the text.
    unset.Volume = (int32_t)0xFEEEFEEE;
    wxExtListItem item;
    // A new row has no earlier record to compare with, so the old one may be null.
    ASSERT_TRUE(ExecOrderItemText(&unset, nullptr, 0, 5, 0, 0, true, &item));
    EXPECT_EQ("-", item.GetText().utf8_string());
    EXPECT_TRUE(item.m_hasSortInt);
    EXPECT_EQ((int32_t)0xFEEEFEEE, item.m_sortInt);
    // The direction is drawn red for long, green for short.
    unset.PosiDirection = '3';
    // Field 11 is the direction; '3' is the short side and is expected in green.
    ASSERT_TRUE(ExecOrderItemText(&unset, nullptr, 0, 11, 0, 0, true, &item));
    EXPECT_EQ(wxColour(0, 128, 0), item.GetTextColour());
}
