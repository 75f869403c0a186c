// The shared-data hand-off: ids, copies, capacity and the 60-second expiry on the wall clock.
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/config/ShareDataStore.h"

namespace {

// Gives each test an empty store and a clock that moves only when the test moves it, so expiry can
// be checked to the second without waiting.
class ShareData : public ::testing::Test {
protected:
    ShareData() : m_scope(m_clock) { InitShareDataStore(); }
    ~ShareData() override { ReleaseShareDataStore(); }

    // Returns the new id, or -1 if the store assigned none. The stored length leaves out the
    // string's terminating zero. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    int32_t Put(const std::string& text, int32_t value = 0) {
        int32_t id = -1;
        EXPECT_TRUE(PutShareData("n", text.data(), id, static_cast<int32_t>(text.size()), value));
        return id;
    }
    bool Exists(int32_t id) { return GetShareData(id, nullptr, nullptr, nullptr, 0, nullptr); }

    // Declared before m_scope, which is built from it and so must also be destroyed first. The
    // store is released in the destructor body, while both still exist.
    qm::ManualClock m_clock;
    qm::ScopedClock m_scope;
};

TEST_F(ShareData, IdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(1, Put("a"));
    EXPECT_EQ(2, Put("b"));
    EXPECT_TRUE(RemoveShareData(2));
    EXPECT_FALSE(RemoveShareData(2));
    EXPECT_EQ(3, Put("c"));
    // A second initialisation empties the store and restarts the numbering, so ids are unique only
    // between two initialisations.
    InitShareDataStore();
    EXPECT_FALSE(Exists(1));
    EXPECT_EQ(1, Put("d"));
}

TEST_F(ShareData, GetCopiesOutAndKeepsTheEntry) {
    // The zero in the middle shows that the copy goes by length and does not stop as a string
    // would.
    const char bytes[] = {'x', 0, 'y', 'z'};
    int32_t id = 0;
    ASSERT_TRUE(PutShareData("label", bytes, id, 4, 77));

    char small[3] = {'-', '-', '-'};
    int32_t length = -1;
    EXPECT_FALSE(GetShareData(id, nullptr, small, &length, 3, nullptr)); // one byte short
    // A refused read leaves the caller's length and buffer as they were.
    EXPECT_EQ(-1, length);
    EXPECT_EQ('-', small[0]);

    char buf[8] = {0};
    std::string name;
    int32_t value = 0;
    // A capacity equal to the length, 4 here, is enough.
    ASSERT_TRUE(GetShareData(id, &name, buf, &length, 4, &value));
    EXPECT_EQ("label", name);
    EXPECT_EQ(4, length);
    EXPECT_EQ(0, std::memcmp(buf, bytes, 4));
    EXPECT_EQ(77, value);
    EXPECT_TRUE(Exists(id));
    // Without a buffer the capacity does not matter.
    EXPECT_TRUE(GetShareData(id, nullptr, nullptr, &length, 0, nullptr));
}

TEST_F(ShareData, EntryWithoutData) {
    int32_t a = 0, b = 0;
    // Null data makes the stored length 0 whatever length is passed, here 10, so a capacity of 0
    // suffices below. A null name reads back as empty and overwrites the caller's old text.
    ASSERT_TRUE(PutShareData("only a name", nullptr, a, 10, 5));
    ASSERT_TRUE(PutShareData(nullptr, "abc", b, 0, 6));
    char buf[4] = {'-', '-', '-', '-'};
    std::string name = "old";
    int32_t length = -1, value = 0;
    ASSERT_TRUE(GetShareData(a, &name, buf, &length, 0, &value));
    EXPECT_EQ("only a name", name);
    EXPECT_EQ(0, length);
    EXPECT_EQ(5, value);
    EXPECT_EQ('-', buf[0]);
    ASSERT_TRUE(GetShareData(b, &name, buf, &length, 4, &value));
    EXPECT_EQ("", name);
    EXPECT_EQ(0, length);
    EXPECT_EQ('-', buf[0]);
}

TEST_F(ShareData, EntriesExpireAtTheFirstPutSixtySecondsLater) {
    int32_t old = Put("old");
    m_clock.Advance(1000);
    int32_t young = Put("young");
    m_clock.Advance(58 * 1000); // old is 59 s old
    Put("x");
    EXPECT_TRUE(Exists(old));
    m_clock.Advance(1000); // old is 60 s old, young 59 s
    EXPECT_TRUE(Exists(old)); // only a put drops entries
    // This put runs at second 60. The limit is inclusive: old, put at second 0, goes, while young,
    // put at second 1, stays.
    Put("y");
    EXPECT_FALSE(Exists(old));
    EXPECT_FALSE(RemoveShareData(old));
    EXPECT_TRUE(Exists(young));
}

TEST_F(ShareData, EntriesAheadOfAClockSetBackAreDropped) {
    int32_t a = Put("a");
    m_clock.Advance(10 * 1000);
    int32_t b = Put("b");
    m_clock.Advance(10 * 1000);
    int32_t c = Put("c");
    m_clock.SetWallMs(m_clock.WallMs() - 15 * 1000); // between a and b
    // With a put at 0 s, b at 10 s and c at 20 s, the clock now shows 5 s. This put drops b and c,
    // whose times lie in the future, and keeps a, which is 5 s old.
    int32_t d = Put("d");
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_FALSE(Exists(c));
    EXPECT_TRUE(Exists(d));
}

TEST_F(ShareData, HandsOffBetweenThreads) {
    const int kPerThread = 500;
    std::vector<std::vector<int32_t>> ids(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread appends only to its own ids[t], so the vectors need no lock. The values
            // t * 500 + i run from 0 to 1999 without repeats, which ties each entry to its writer.
            for (int i = 0; i < kPerThread; ++i) {
                int32_t id = 0;
                int32_t v = t * kPerThread + i;
                PutShareData(nullptr, &v, id, sizeof(v), v);
                ids[t].push_back(id);
            }
        });
    for (std::thread& t : threads)
        t.join();
    // One slot more than the 2000 entries, because ids run from 1 to 2000 and slot 0 stays unused.
    std::vector<bool> seen(4 * kPerThread + 1, false);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            int32_t id = ids[t][i], data = -1, value = -1;
            ASSERT_TRUE(GetShareData(id, nullptr, &data, nullptr, sizeof(data), &value));
            EXPECT_EQ(t * kPerThread + i, data);
            EXPECT_EQ(data, value);
            ASSERT_FALSE(seen[id]);
            seen[id] = true;
            EXPECT_TRUE(RemoveShareData(id));
        }
}

} // namespace
