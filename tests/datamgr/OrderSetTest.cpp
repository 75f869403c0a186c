/*
 * Checks how record keys are built from texts and how the data sets store and find records by
 * them. Key texts lose their surrounding blanks and are cut to 31 characters, so differently
 * padded records meet in one entry. The order set is then driven through updates, a lookup by
 * instrument and a query whose answer replaces that instrument's stored orders. The last test does
 * the same kind of update on the set for exec orders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "terminal/datamgr/ExecOrderDataSet.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/RecordKeyMakers.h"

namespace {

// snprintf cuts each text to its field and terminates it. Blanks are kept on purpose, because
// trimming is the key's work.
PlatformStru_OrderInfo Order(const char* account, const char* instrument, int front, int session, const char* ref) {
    PlatformStru_OrderInfo o;
    snprintf(o.Account, sizeof(o.Account), "%s", account);
    snprintf(o.InvestorID, sizeof(o.InvestorID), "%s", account);
    snprintf(o.InstrumentID, sizeof(o.InstrumentID), "%s", instrument);
    snprintf(o.OrderRef, sizeof(o.OrderRef), "%s", ref);
    o.FrontID = front;
    o.SessionID = session;
    return o;
}

// strnlen stops at the field's width, so a field filled to its last byte is not read past its end.
std::string KeyText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

TEST(MakeOrderKey, TextsTrimmedAndCut) {
    const std::string long40 = "  0123456789012345678901234567890123456789  ";  // 40 characters inside the blanks
    const struct {
        const char* name;
        const char* text;  // nullptr: a null text
        std::string want;
    } cases[] = {
        {"blanks around", "  cu1906  ", "cu1906"},
        {"forty characters", long40.c_str(), "0123456789012345678901234567890"},
        {"only blanks", "    ", ""},
        {"null", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderKey key;
        // Filling the key with a non-zero pattern first exposes any byte that MakeOrderKey leaves
        // unwritten.
        memset(static_cast<void*>(&key), 0x5A, sizeof(key));
        MakeOrderKey(key, c.text, c.text, 7, -3, c.text);
        EXPECT_EQ(c.want, KeyText(key.Account, 32));
        EXPECT_EQ(c.want, KeyText(key.InstrumentID, 32));
        EXPECT_EQ(c.want, KeyText(key.OrderRef, 32));
        EXPECT_EQ(7, key.FrontID);
        EXPECT_EQ(-3, key.SessionID);
        // Every byte after a text is zero.
        for (size_t i = c.want.size(); i < 32; ++i) {
            EXPECT_EQ(0, key.Account[i]);
            EXPECT_EQ(0, key.OrderRef[i]);
        }
    }
    // Two texts that differ only after the 31st character give one key.
    OrderKey a, b;
    // The X and Y come after the 40 digits, so the cut to 31 characters removes them.
    MakeOrderKey(a, "acct", (long40 + "X").c_str(), 1, 1, "1");
    MakeOrderKey(b, "acct", (long40 + "Y").c_str(), 1, 1, "1");
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    // The byte comparison also covers what the ordering may ignore, such as bytes behind the end
    // of a text.
    EXPECT_EQ(0, memcmp(&a, &b, sizeof(a)));
}

TEST(MakePositionKey, FlagsFromPointers) {
    const char longSide = '2', hedge = '1';
    PositionKey k = MakePositionKey(" 8001 ", " cu1906", &longSide, &hedge);
    EXPECT_STREQ("8001", k.Account);
    EXPECT_STREQ("cu1906", k.InstrumentID);
    EXPECT_EQ('2', k.PosiDirection);
    EXPECT_EQ('1', k.HedgeFlag);
    // A null flag pointer gives the byte 0, which differs from the character '0'.
    PositionKey n = MakePositionKey("8001", "cu1906", nullptr, nullptr);
    EXPECT_EQ(0, n.PosiDirection);
    EXPECT_EQ(0, n.HedgeFlag);
}

TEST(OrderSet, InstrumentIndexUsesTheTrimmedKeyText) {
    // The set gets pointers to these counters, so they are declared before it and destroyed after
    // it.
    std::atomic<int> ids{1}, seqs{1};
    CPlatformDataSet<OrderKey, PlatformStru_OrderInfo> set(&ids, &seqs);
    PlatformStru_OrderInfo a = Order(" 8001", "  cu1906 ", 1, 2, " 12"), b = Order("8001", "cu1906", 1, 2, "12");
    set.NewOrUpdate(a);
    set.NewOrUpdate(b);  // the same key once trimmed
    EXPECT_EQ(a.RecordID, b.RecordID);
    std::vector<PlatformStru_OrderInfo> v;
    EXPECT_EQ(1, set.GetByInstrument("cu1906", v));
    // Only the stored side is trimmed. The lookup takes its argument as it is, so callers must
    // pass the trimmed text.
    EXPECT_EQ(0, set.GetByInstrument("  cu1906 ", v));

    // A query for the instrument finds the stored order under its trimmed text.
    set.BeginQuery("cu1906");
    // The answer brings only order 13. Order 12 has the same instrument and was not answered, so
    // one order is left afterwards.
    set.QueryAnswer(Order("8001", "cu1906", 1, 2, "13"), false, true);
    EXPECT_EQ(1, set.GetByInstrument("cu1906", v));
    EXPECT_STREQ("13", v[0].OrderRef);

    OrderKey key;
    // A key made from separate texts must equal the one the set derived from the record.
    MakeOrderKey(key, "8001", "cu1906", 1, 2, "13");
    PlatformStru_OrderInfo got;
    EXPECT_TRUE(set.Get(key, got));
}

TEST(ExecOrderDataSet, StoresByExecOrderKey) {
    ExecOrderDataSet set(PlatformRecordIDCounter(), PlatformUpdateSeqCounter());
    PlatformStru_ExecOrderField e;
    // Zeroing makes the key fields not set below identical in both updates and leaves every text
    // terminated.
    memset(static_cast<void*>(&e), 0, sizeof(e));
    snprintf(e.Account, sizeof(e.Account), "8001");
    snprintf(e.InstrumentID, sizeof(e.InstrumentID), "m1909-C-2800");
    snprintf(e.ExecOrderRef, sizeof(e.ExecOrderRef), "5");
    e.Volume = 1;
    set.NewOrUpdate(e);
    e.Volume = 3;
    // Volume is not part of the key, so the second call replaces the 1 with 3 instead of adding a
    // record.
    set.NewOrUpdate(e);
    std::vector<PlatformStru_ExecOrderField> all;
    // Fatal on purpose: all[0] must not be read from an empty vector.
    ASSERT_EQ(1, set.GetAll(all));
    EXPECT_EQ(3, all[0].Volume);
    PlatformStru_ExecOrderField got;
    EXPECT_TRUE(set.Get(ExecOrderKey(e), got));
    EXPECT_EQ(3, got.Volume);
}

}  // namespace
