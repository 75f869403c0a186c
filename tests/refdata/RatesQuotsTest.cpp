/*
 * Checks two stores keyed by instrument id: one for commission and margin rates, one for the
 * current and the previous quote. Small builders make zeroed records that carry an id and one
 * distinguishing number; the tests store them and read them back through the getters. Where a miss
 * must clear the output record, it is filled with 0x5A first, so that a getter which leaves it
 * untouched fails the all-zero check. Each test has its own store, and later expectations build on
 * the calls before them, so the order of calls matters.
 */
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>

namespace {

// Looks at raw bytes, padding included, so a getter that zeroed only the fields one by one could
// still fail on leftover 0x5A bytes.
bool RecordAllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

PlatformStru_InstrumentCommissionRate Commission(const char* id, double openByVolume) {
    PlatformStru_InstrumentCommissionRate r;
    memset(static_cast<void*>(&r), 0, sizeof(r));
    snprintf(r.InstrumentID, sizeof(r.InstrumentID), "%s", id);
    r.OpenRatioByVolume = openByVolume;
    return r;
}

PlatformStru_InstrumentMarginRate Margin(const char* id, double longByMoney) {
    PlatformStru_InstrumentMarginRate r;
    memset(static_cast<void*>(&r), 0, sizeof(r));
    snprintf(r.InstrumentID, sizeof(r.InstrumentID), "%s", id);
    r.LongMarginRatioByMoney = longByMoney;
    return r;
}

// The getter after each further "no record" answer, for both kinds of rate.
TEST(Rates, NoRecordAnswersCountUpToTheFifth) {
    // Each pass reads before it adds, so pass 5 is the first to see five earlier answers and to
    // expect 123456789 instead of -1.
    const int want[] = {-1, -1, -1, -1, -1, 123456789, 123456789, 123456789};  // after 0..7 answers
    CPlatformDataMgr_Rates s;
    for (int answers = 0; answers < 8; ++answers) {
        SCOPED_TRACE(answers);
        PlatformStru_InstrumentCommissionRate c;
        PlatformStru_InstrumentMarginRate m;
        memset(static_cast<void*>(&c), 0x5A, sizeof(c));
        memset(static_cast<void*>(&m), 0x5A, sizeof(m));
        EXPECT_EQ(want[answers], s.GetCommissionRate("cu1906", c));
        EXPECT_EQ(want[answers], s.GetMarginRate("cu1906", m));
        EXPECT_TRUE(RecordAllZero(&c, sizeof(c)));
        EXPECT_TRUE(RecordAllZero(&m, sizeof(m)));
        // Noting that there is no record must not make the rate count as existing.
        EXPECT_FALSE(s.IsCommissionRateExist("cu1906"));
        s.AddCommissionRateNoRecord("cu1906");
        s.AddMarginRateNoRecord("cu1906");
    }
    // The counts are per kind and per instrument.
    PlatformStru_InstrumentMarginRate m;
    s.AddCommissionRateNoRecord("ag1912");
    EXPECT_EQ(-1, s.GetMarginRate("ag1912", m));

    // A stored rate wins from then on, and the counts are not reset.
    s.SetCommissionRate("cu1906", Commission("cu1906", 3.0));
    PlatformStru_InstrumentCommissionRate c;
    EXPECT_EQ(0, s.GetCommissionRate("cu1906", c));
    EXPECT_EQ(3.0, c.OpenRatioByVolume);
    // Eight margin answers have been noted for cu1906 by now, and storing its commission rate
    // leaves them in force.
    EXPECT_EQ(123456789, s.GetMarginRate("cu1906", m));
}

TEST(Rates, KeyIsTheCallersAndStoringReplaces) {
    CPlatformDataMgr_Rates s;
    PlatformStru_InstrumentCommissionRate c;
    memset(static_cast<void*>(&c), 0x5A, sizeof(c));
    EXPECT_EQ(-1, s.GetCommissionRate("never", c));
    EXPECT_TRUE(RecordAllZero(&c, sizeof(c)));

    s.SetCommissionRate("cu1907", Commission("cu", 1.0));  // product-level record under an instrument key
    s.SetCommissionRate("cu1906", Commission("cu", 1.0));
    // The same key again replaces the record with ratio 1.0, so two keys remain after three
    // stores.
    s.SetCommissionRate("cu1906", Commission("cu1906", 2.0));
    EXPECT_TRUE(s.IsCommissionRateExist("cu1906"));
    // "cu" was only the id inside the records, never the key they were stored under.
    EXPECT_FALSE(s.IsCommissionRateExist("cu"));
    ASSERT_EQ(0, s.GetCommissionRate("cu1907", c));
    EXPECT_STREQ("cu", c.InstrumentID);
    // Starts with three elements, so a result of two shows that the getter replaces the contents
    // rather than appending.
    std::vector<PlatformStru_InstrumentCommissionRate> all(3);
    s.GetAllCommissionRates(all);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(2.0, all[0].OpenRatioByVolume);  // ascending key: cu1906 first
    EXPECT_STREQ("cu", all[1].InstrumentID);

    std::vector<PlatformStru_InstrumentMarginRate> margins(2);
    s.GetAllMarginRates(margins);
    EXPECT_TRUE(margins.empty());
    s.SetMarginRate("m1909", Margin("m1909", 0.1));
    s.SetMarginRate("m1909", Margin("m1909", 0.2));
    s.GetAllMarginRates(margins);
    ASSERT_EQ(1u, margins.size());
    EXPECT_EQ(0.2, margins[0].LongMarginRatioByMoney);

    std::string q = "x";
    s.GetQryCommissionRateInstrumentID(q);
    EXPECT_EQ("", q);
    s.SetQryCommissionRateInstrumentID("m1909");
    s.GetQryCommissionRateInstrumentID(q);
    EXPECT_EQ("m1909", q);
}

PlatformStru_DepthMarketData Quote(const char* id, double last) {
    PlatformStru_DepthMarketData q;
    memset(static_cast<void*>(&q), 0, sizeof(q));
    snprintf(q.InstrumentID, sizeof(q.InstrumentID), "%s", id);
    q.LastPrice = last;
    return q;
}

TEST(Quots, CurrentAndPreviousQuote) {
    CPlatformDataMgr_Quots s;
    PlatformStru_DepthMarketData q;
    memset(static_cast<void*>(&q), 0x5A, sizeof(q));
    EXPECT_FALSE(s.GetQuotInfo("cu1906", q));
    EXPECT_TRUE(RecordAllZero(&q, sizeof(q)));

    EXPECT_TRUE(s.SetQuotInfo(Quote("cu1906", 1.0)));
    EXPECT_TRUE(s.GetQuotInfo("cu1906", q));
    EXPECT_EQ(1.0, q.LastPrice);
    // q still holds the quote read above; refilling it makes the zero check prove that this miss
    // clears it.
    memset(static_cast<void*>(&q), 0x5A, sizeof(q));
    EXPECT_FALSE(s.GetOldQuotInfo("cu1906", q));
    EXPECT_TRUE(RecordAllZero(&q, sizeof(q)));

    EXPECT_TRUE(s.SetQuotInfo(Quote("cu1906", 2.0)));
    // A quote for another instrument in between must not disturb cu1906, whose prices run 1, 2, 3
    // and leave 2 as the previous one.
    EXPECT_TRUE(s.SetQuotInfo(Quote("ag1912", 9.0)));
    EXPECT_TRUE(s.SetQuotInfo(Quote("cu1906", 3.0)));
    EXPECT_TRUE(s.GetQuotInfo("cu1906", q));
    EXPECT_EQ(3.0, q.LastPrice);
    EXPECT_TRUE(s.GetOldQuotInfo("cu1906", q));
    EXPECT_EQ(2.0, q.LastPrice);
    EXPECT_FALSE(s.GetOldQuotInfo("ag1912", q));

    // A quote without an id is refused, and the quotes already stored stay as they were.
    EXPECT_FALSE(s.SetQuotInfo(Quote("", 4.0)));
    EXPECT_FALSE(s.GetQuotInfo("", q));
    EXPECT_TRUE(s.GetQuotInfo("cu1906", q));
    EXPECT_EQ(3.0, q.LastPrice);
}

}  // namespace
