/*
 * Exercises CPlatformDataSet through two small record types, one that carries RecordID and
 * UpdateSeq fields and one that does not. Most tests run on a fixture that owns the two counters
 * the set draws its numbers from. Records go in either singly through NewOrUpdate or as a query,
 * which is BeginQuery followed by answers of which the last is flagged, and the tests then compare
 * what the lookups by key, ID and instrument return. The final test leaves the fixture and lets
 * two sets on two threads draw from shared counters.
 */
#include "terminal/datamgr/PlatformDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// A small record of our own: instrument, a reference, a value that changes.
struct TestRec {
    char InstrumentID[31];
    int32_t Ref;
    int32_t Value;
    int32_t RecordID;
    int32_t UpdateSeq;
};

struct TestKey {
    // One byte longer than the record's field, so a terminated name of up to 30 characters is
    // copied whole.
    char InstrumentID[32];
    int32_t Ref;
    explicit TestKey(const TestRec& r) {
        memset(this, 0, sizeof(*this));
        snprintf(InstrumentID, sizeof(InstrumentID), "%s", r.InstrumentID);
        Ref = r.Ref;
    }
    // Orders by instrument first and Ref second, so in a sorted container the keys of one
    // instrument lie next to each other.
    bool operator<(const TestKey& o) const {
        int c = strcmp(InstrumentID, o.InstrumentID);
        return c != 0 ? c < 0 : Ref < o.Ref;
    }
};

// Zeroing the whole record leaves RecordID and UpdateSeq at 0, so a nonzero stamp seen later in a
// test was put there by the set.
TestRec Rec(const char* inst, int ref, int value = 0) {
    TestRec r;
    memset(&r, 0, sizeof(r));
    snprintf(r.InstrumentID, sizeof(r.InstrumentID), "%s", inst);
    r.Ref = ref;
    r.Value = value;
    return r;
}

typedef CPlatformDataSet<TestKey, TestRec> TestSet;

// A record without RecordID and UpdateSeq fields (as the exercise orders).
struct BareRec {
    char InstrumentID[31];
    int32_t Ref;
    int32_t Value;
};
struct BareKey {
    char InstrumentID[32];
    int32_t Ref;
    explicit BareKey(const BareRec& r) {
        memset(this, 0, sizeof(*this));
        snprintf(InstrumentID, sizeof(InstrumentID), "%s", r.InstrumentID);
        Ref = r.Ref;
    }
    bool operator<(const BareKey& o) const {
        int c = strcmp(InstrumentID, o.InstrumentID);
        return c != 0 ? c < 0 : Ref < o.Ref;
    }
};

}  // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses its template. It also has to precede the first use of the set with BareRec, or the
// general template would be instantiated instead.
template <>
struct PlatformDataSetStamps<BareRec> {
    static const bool HasStamps = false;
    static void Set(BareRec&, int, int) {}
    // A constant, not a usable ID: for such records the set has to remember the IDs on its own.
    static int RecordID(const BareRec&) { return 0; }
};

namespace {

// GoogleTest builds a new fixture for each TEST_F, so both counters start again at 1 and the first
// record stored gets 2. The counters are declared before the set because it is given their
// addresses; members are destroyed in reverse order, so they also outlive it.
struct DataSetFixture : ::testing::Test {
    std::atomic<int> ids{1};
    std::atomic<int> seqs{1};
    TestSet set{&ids, &seqs};

    // Plays a whole query into the set. With three answers the last-flag runs false, false, true;
    // the empty filter stands for a full query.
    void Query(const std::string& filter, const std::vector<TestRec>& answers) {
        set.BeginQuery(filter);
        if (answers.empty()) {
            // The blank record is only a placeholder: the first flag says that the answer carries
            // no record, the second that it is the last one.
            set.QueryAnswer(Rec("", 0), true, true);
            return;
        }
        for (size_t i = 0; i < answers.size(); ++i) set.QueryAnswer(answers[i], false, i + 1 == answers.size());
    }
    // Keyed by instrument and Ref, so two stored records with one key would collapse into one
    // entry here and show up as a size mismatch against GetAllIDs or GetAllKeys.
    std::map<std::pair<std::string, int>, TestRec> Stored() {
        std::vector<TestRec> all;
        set.GetAll(all);
        std::map<std::pair<std::string, int>, TestRec> m;
        for (auto& r : all) m[std::make_pair(std::string(r.InstrumentID), r.Ref)] = r;
        return m;
    }
};

TEST_F(DataSetFixture, FirstStampsAreTwoAndUpdateKeepsTheID) {
    TestRec a = Rec("cu1906", 1, 10);
    set.NewOrUpdate(a);
    EXPECT_EQ(2, a.RecordID);
    EXPECT_EQ(2, a.UpdateSeq);
    EXPECT_EQ(2, set.GetLastUpdateSeq());

    TestRec b = Rec("cu1906", 2);
    set.NewOrUpdate(b);
    EXPECT_EQ(3, b.RecordID);

    // Same key as the first record, so it keeps ID 2, while its sequence is 4 because the two
    // earlier stores used 2 and 3.
    TestRec a2 = Rec("cu1906", 1, 11);
    set.NewOrUpdate(a2);
    EXPECT_EQ(2, a2.RecordID);
    EXPECT_EQ(4, a2.UpdateSeq);
    TestRec got;
    ASSERT_TRUE(set.GetByID(2, got));
    EXPECT_EQ(11, got.Value);
    EXPECT_EQ(4, got.UpdateSeq);
    EXPECT_EQ(4, set.GetLastUpdateSeq());
}

// What a query leaves behind, starting from A/1, A/2 and B/1 stored by a full query.
TEST_F(DataSetFixture, QueryMergeTable) {
    // Kept means the record has the same RecordID as before the tested query; Fresh means its ID
    // matches none of the IDs held before it.
    enum IdKind { Kept, Fresh };
    struct Want {
        const char* inst;
        int ref;
        int value;
        IdKind id;
    };
    struct Case {
        const char* name;
        std::string filter;
        std::vector<TestRec> answers;  // empty: one answer without record
        std::vector<Want> want;
    };
    const std::vector<Case> cases = {
        {"full query replaces and renumbers", "", {Rec("A", 1, 5), Rec("B", 2, 6)},
         {{"A", 1, 5, Fresh}, {"B", 2, 6, Fresh}}},
        {"full query of unchanged records still renumbers", "", {Rec("A", 1), Rec("A", 2), Rec("B", 1)},
         {{"A", 1, 0, Fresh}, {"A", 2, 0, Fresh}, {"B", 1, 0, Fresh}}},
        {"full query without record empties", "", {}, {}},
        {"filtered query keeps its ids and drops the instrument's others", "A", {Rec("A", 1, 7)},
         {{"A", 1, 7, Kept}, {"B", 1, 0, Kept}}},
        {"filtered query adds a new record", "A", {Rec("A", 2), Rec("A", 3)},
         {{"A", 2, 0, Kept}, {"A", 3, 0, Fresh}, {"B", 1, 0, Kept}}},
        {"filtered query without record drops the instrument", "A", {}, {{"B", 1, 0, Kept}}},
        {"filter of an unknown instrument touches nothing", "C", {}, {{"A", 1, 0, Kept}, {"A", 2, 0, Kept}, {"B", 1, 0, Kept}}},
        {"two answers with one key keep the later", "", {Rec("A", 1, 1), Rec("A", 1, 2), Rec("A", 1, 3)},
         {{"A", 1, 3, Fresh}}},
        {"filtered: two answers with one key keep the later", "A", {Rec("A", 2, 1), Rec("A", 2, 9)},
         {{"A", 2, 9, Kept}, {"B", 1, 0, Kept}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves the whole table, so each row first rebuilds the same three records.
        set.Clear();
        Query("", {Rec("A", 1), Rec("A", 2), Rec("B", 1)});
        auto before = Stored();
        ASSERT_EQ(3u, before.size());
        // Read after the starting records are in, so a later rise can only come from the query
        // under test.
        int seqBefore = set.GetLastUpdateSeq();

        Query(c.filter, c.answers);
        auto after = Stored();
        // With the counts equal and each wanted key found below, no unexpected record can be left
        // over.
        ASSERT_EQ(c.want.size(), after.size());
        // Asked without the lock, the instruments held agree with the records stored.
        for (const char* inst : {"A", "B", "C"}) {
            const std::set<int>* ids = nullptr;
            EXPECT_EQ(set.GetIDsOfInstrument(inst, ids), set.HoldsInstrument(inst)) << inst;
        }
        for (const Want& w : c.want) {
            auto it = after.find(std::make_pair(std::string(w.inst), w.ref));
            ASSERT_NE(after.end(), it) << w.inst << "/" << w.ref;
            EXPECT_EQ(w.value, it->second.Value);
            auto old = before.find(it->first);
            if (w.id == Kept) {
                ASSERT_NE(before.end(), old);
                EXPECT_EQ(old->second.RecordID, it->second.RecordID) << w.inst << "/" << w.ref;
            } else {
                // Compared with all the old records, not just the one with the same key, so an ID
                // taken over from another record fails too.
                for (auto& b : before) EXPECT_NE(b.second.RecordID, it->second.RecordID);
            }
        }
        // Every index agrees with the stored records.
        std::vector<int> ids;
        set.GetAllIDs(ids);
        EXPECT_EQ(after.size(), ids.size());
        std::vector<TestKey> keys;
        set.GetAllKeys(keys);
        EXPECT_EQ(after.size(), keys.size());
        size_t byInst = 0;
        for (const char* inst : {"A", "B", "C"}) {
            std::vector<TestRec> v;
            byInst += set.GetByInstrument(inst, v);
            const std::set<int>* p = nullptr;
            EXPECT_EQ(!v.empty(), set.GetIDsOfInstrument(inst, p));
            EXPECT_EQ(v.empty(), p == nullptr);
        }
        // The rows use no instruments but A, B and C, so the three counts must add up to the whole
        // set.
        EXPECT_EQ(after.size(), byInst);
        if (c.filter.empty() && c.answers.empty()) {
            // an empty full query that removed records is a change for readers
            EXPECT_LT(seqBefore, set.GetLastUpdateSeq());
        }
    }
}

TEST_F(DataSetFixture, RecordsComeInOrderOfArrivalNotOfKey) {
    // Stored as 5, 1, 3, these get rising IDs; sorted by key they would come back as 1, 3, 5.
    for (int ref : {5, 1, 3}) {
        TestRec r = Rec("A", ref);
        set.NewOrUpdate(r);
    }
    TestRec b = Rec("B", 0);
    set.NewOrUpdate(b);
    std::vector<TestRec> v;
    ASSERT_EQ(4, set.GetAll(v));
    EXPECT_EQ(5, v[0].Ref);
    EXPECT_EQ(1, v[1].Ref);
    EXPECT_EQ(3, v[2].Ref);
    EXPECT_STREQ("B", v[3].InstrumentID);
    ASSERT_EQ(3, set.GetByInstrument("A", v));
    EXPECT_EQ(5, v[0].Ref);
    EXPECT_EQ(3, v[2].Ref);
    EXPECT_LT(v[0].RecordID, v[1].RecordID);
}

TEST_F(DataSetFixture, DeleteNeedsKeyAndIDOfTheStoredRecord) {
    TestRec a = Rec("A", 1), b = Rec("A", 2);
    set.NewOrUpdate(a);
    set.NewOrUpdate(b);
    int seq = set.GetLastUpdateSeq();

    TestRec stale = a;
    stale.RecordID = b.RecordID;  // key of a, ID of b
    set.Delete(stale);
    set.DeleteByID(999);
    std::vector<TestRec> v;
    EXPECT_EQ(2, set.GetAll(v));
    // A refused delete must not look like a change to readers who watch the sequence.
    EXPECT_EQ(seq, set.GetLastUpdateSeq());
    TestRec* p = nullptr;
    ASSERT_TRUE(set.GetPtrByID(b.RecordID, p));
    EXPECT_EQ(2, p->Ref);
    EXPECT_TRUE(set.HoldsInstrument("A"));

    set.DeleteByID(a.RecordID);
    EXPECT_TRUE(set.HoldsInstrument("A"));
    EXPECT_EQ(1, set.GetAll(v));
    EXPECT_GT(set.GetLastUpdateSeq(), seq);
    EXPECT_FALSE(set.GetPtr(TestKey(a), p));
    // p still pointed at b's record from the lookup above, so this shows that a failed GetPtr
    // resets the pointer. GetByID differs: on failure it leaves the caller's record as it was,
    // here with Ref 42.
    EXPECT_EQ(nullptr, p);
    TestRec untouched = Rec("X", 42);
    EXPECT_FALSE(set.GetByID(a.RecordID, untouched));
    EXPECT_EQ(42, untouched.Ref);

    // b can be passed as it is because NewOrUpdate wrote the assigned ID into it. It is the last
    // record of A, so the instrument itself must disappear from the index.
    set.Delete(b);
    const std::set<int>* ids = nullptr;
    EXPECT_FALSE(set.GetIDsOfInstrument("A", ids));
    EXPECT_FALSE(set.HoldsInstrument("A"));
    set.NewOrUpdate(a);
    EXPECT_TRUE(set.HoldsInstrument("A"));
}

TEST_F(DataSetFixture, QueryBufferKeepsEveryAnswerUntilTheNextQuery) {
    set.BeginQuery("");
    set.QueryAnswer(Rec("A", 1, 1), false, false);
    set.QueryAnswer(Rec("A", 1, 2), false, false);
    TestRec* p = nullptr;
    ASSERT_TRUE(set.GetQueryPtr(TestKey(Rec("A", 1)), p));
    EXPECT_EQ(1, p->Value);  // the first of equal keys
    EXPECT_FALSE(set.Get(TestKey(Rec("A", 1)), *p));  // nothing stored before the last answer
    set.QueryAnswer(Rec("B", 1), false, true);
    EXPECT_TRUE(set.GetQueryPtr(TestKey(Rec("B", 1)), p));
    // Three answers but two instruments: A is counted once.
    EXPECT_EQ(2u, set.GetQueryInstruments().size());
    set.BeginQuery("");
    EXPECT_FALSE(set.GetQueryPtr(TestKey(Rec("B", 1)), p));
}

TEST_F(DataSetFixture, MarkChangedTakesANewSequence) {
    TestRec a = Rec("A", 1);
    set.NewOrUpdate(a);
    TestRec* p = nullptr;
    ASSERT_TRUE(set.GetPtr(TestKey(a), p));
    p->Value = 3;
    // Editing through the pointer bypasses NewOrUpdate, so the change has to be announced by hand.
    // MarkChanged returns the new sequence, and the test writes it into the record to keep the two
    // in step.
    p->UpdateSeq = set.MarkChanged(p->RecordID);
    EXPECT_EQ(a.UpdateSeq + 1, p->UpdateSeq);
    EXPECT_EQ(p->UpdateSeq, set.GetLastUpdateSeq());
}

TEST(BareRecords, SetKeepsTheIDsItself) {
    std::atomic<int> ids{1}, seqs{1};
    CPlatformDataSet<BareKey, BareRec> set(&ids, &seqs);
    BareRec a = {"A", 1, 0}, a2 = {"A", 1, 5}, b = {"A", 2, 0}, c = {"B", 1, 0};
    set.NewOrUpdate(a);
    set.NewOrUpdate(b);
    set.NewOrUpdate(c);
    // Updates the first record under its ID 2, so no fourth ID appears in the list below.
    set.NewOrUpdate(a2);
    std::vector<int> all;
    set.GetAllIDs(all);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), all);
    BareRec got = {"", 0, 0};
    ASSERT_TRUE(set.GetByID(2, got));
    EXPECT_EQ(5, got.Value);

    // A query of instrument A that returns only A/1 keeps its ID and drops A/2.
    set.BeginQuery("A");
    set.QueryAnswer(a, false, true);
    // The vector still holds the earlier IDs; the comparison passes only if GetAllIDs replaces the
    // contents instead of appending.
    set.GetAllIDs(all);
    EXPECT_EQ((std::vector<int>{2, 4}), all);
    set.Delete(c);
    set.GetAllIDs(all);
    EXPECT_EQ(std::vector<int>{2}, all);
}

TEST(PlatformCounters, IDsAreUniqueAcrossSetsAndThreads) {
    const int kPerThread = 2000;
    TestSet s1(PlatformRecordIDCounter(), PlatformUpdateSeqCounter());
    TestSet s2(PlatformRecordIDCounter(), PlatformUpdateSeqCounter());
    // Each thread fills its own set, so the counters are what the threads contend for. The Refs
    // differ within a set, so each store creates a record and draws a new ID.
    auto fill = [&](TestSet& s) {
        for (int i = 0; i < kPerThread; ++i) {
            TestRec r = Rec("A", i);
            s.NewOrUpdate(r);
        }
    };
    std::thread t1([&] { fill(s1); });
    std::thread t2([&] { fill(s2); });
    t1.join();
    t2.join();
    std::vector<int> a, b;
    s1.GetAllIDs(a);
    s2.GetAllIDs(b);
    a.insert(a.end(), b.begin(), b.end());
    // Sorting brings equal IDs next to each other, which is what adjacent_find needs to detect a
    // duplicate.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(2u * kPerThread, a.size());
    EXPECT_EQ(a.end(), std::adjacent_find(a.begin(), a.end()));
    // A lower bound rather than an exact value, so the check holds even if numbers were drawn from
    // these counters earlier in the process.
    EXPECT_GE(a.front(), 2);
}

}  // namespace
