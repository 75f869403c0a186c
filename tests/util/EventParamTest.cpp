/*
 * Checks the store that keeps an event's number, two byte blocks and two integers under an id
 * until they are read and deleted. Ids rise by one per creation and map onto a ring of slots, so
 * an id can only be given out when its slot is free. Reading leaves an entry in place; deletion or
 * a creation at least sixty seconds later ends it. The fixture gives each test its own store and a
 * manual clock, while the last test shares the single instance between threads.
 */
#include "terminal/util/EventParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"

// Looks inside a slot: is the entry's data in the slot itself?
struct EventParamInspect {
    // The id is compared because ids that lie a whole ring apart share a slot, which may hold a
    // different entry by now.
    static bool DataInSlot(CEventParam& ep, int32_t id) {
        auto* slot = ep.SlotOf(id);
        return slot && slot->ID == id && slot->Data == slot->Inline;
    }
};

namespace {

class EventParamTest : public ::testing::Test {
protected:
    qm::ManualClock clock;
    // Member order matters: the clock must exist before it is installed, and the store is built
    // after both. Destruction runs the other way, so the store goes first and the clock last.
    qm::ScopedClock scoped{clock};
    std::unique_ptr<CEventParam> ep = std::make_unique<CEventParam>();

    int32_t Create(int32_t eventId = 7, const std::string& p1 = "", const std::string& p2 = "") {
        int32_t id = -1;
        // An empty part is passed as a null pointer with length 0. The values 11 and 22 are what
        // the round-trip test expects back.
        EXPECT_TRUE(ep->CreateEventParam(id, eventId, p1.empty() ? nullptr : p1.data(), (int32_t)p1.size(),
                                         p2.empty() ? nullptr : p2.data(), (int32_t)p2.size(), 11, 22));
        return id;
    }
    bool Readable(int32_t id) {
        // With no buffers given, the call only tells whether the id is held; the sizes of the
        // parts do not matter.
        return ep->GetEventParam(id, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr);
    }
};

TEST_F(EventParamTest, IdsStartAtTwoAndZeroIsNeverHeld) {
    EXPECT_EQ(Create(), 2);
    EXPECT_EQ(Create(), 3);
    EXPECT_FALSE(Readable(0));
    EXPECT_FALSE(ep->DeleteEventParam(0));
    // Ids 2 and 3 are in use, so 4 is the next one and not yet held.
    EXPECT_FALSE(Readable(4));
    EXPECT_FALSE(ep->DeleteEventParam(4));
}

TEST_F(EventParamTest, PartsAndValuesComeBackUnchanged) {
    struct Case {
        const char* name;
        std::string p1, p2;
    } cases[] = {
        {"none", "", ""},
        {"part1 only", "abc", ""},
        {"part2 only", "", "xyz12"},
        {"both", std::string(600, 'a'), std::string(424, 'b')},
        {"both large", std::string(3000, 'c'), std::string(5000, 'd')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Create(42, c.p1, c.p2);
        int32_t ev = 0, l1 = -1, l2 = -1, i1 = 0, i2 = 0;
        // The extra byte keeps the buffer pointer non-null when a part is empty.
        std::vector<char> b1(c.p1.size() + 1), b2(c.p2.size() + 1);
        ASSERT_TRUE(ep->GetEventParam(id, &ev, b1.data(), &l1, (int32_t)b1.size(), b2.data(), &l2,
                                      (int32_t)b2.size(), &i1, &i2));
        EXPECT_EQ(ev, 42);
        EXPECT_EQ(std::string(b1.data(), l1), c.p1);
        EXPECT_EQ(std::string(b2.data(), l2), c.p2);
        EXPECT_EQ(i1, 11);
        EXPECT_EQ(i2, 22);
        // A second read still finds it; delete ends it.
        EXPECT_TRUE(Readable(id));
        EXPECT_TRUE(ep->DeleteEventParam(id));
        EXPECT_FALSE(Readable(id));
        EXPECT_FALSE(ep->DeleteEventParam(id));
    }
}

// The limit applies to both parts together: 1000 + 24 = 1024 still fits in the slot, and 1000 + 25
// goes to the heap.
TEST_F(EventParamTest, UpTo1024BytesStayInTheSlotMoreGoToTheHeap) {
    struct Case {
        int32_t len1, len2;
        bool inSlot;
    } cases[] = {{1024, 0, true}, {0, 1024, true}, {1000, 24, true}, {1025, 0, false}, {1000, 25, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.len1 << "+" << c.len2);
        const int32_t id = Create(1, std::string(c.len1, 'p'), std::string(c.len2, 'q'));
        EXPECT_EQ(EventParamInspect::DataInSlot(*ep, id), c.inSlot);
        std::vector<char> b1(c.len1 + 1), b2(c.len2 + 1);
        int32_t l1 = 0, l2 = 0;
        ASSERT_TRUE(ep->GetEventParam(id, nullptr, b1.data(), &l1, (int32_t)b1.size(), b2.data(), &l2,
                                      (int32_t)b2.size(), nullptr, nullptr));
        EXPECT_EQ(l1, c.len1);
        EXPECT_EQ(l2, c.len2);
        EXPECT_EQ(std::string(b1.data(), l1), std::string(c.len1, 'p'));
        EXPECT_EQ(std::string(b2.data(), l2), std::string(c.len2, 'q'));
        EXPECT_TRUE(ep->DeleteEventParam(id));  // frees a heap block (leak checkers see it)
    }
}

TEST_F(EventParamTest, BufferOneByteTooSmallFailsAndLeavesTheEntry) {
    const int32_t id = Create(5, "12345", "abcdefgh");
    char b1[16] = {}, b2[16] = {};
    int32_t l1 = -1, l2 = -1;
    // The second buffer is one byte short. Both sizes must be checked before anything is copied,
    // or the first part and its length would already have been written.
    EXPECT_FALSE(ep->GetEventParam(id, nullptr, b1, &l1, 16, b2, &l2, 7, nullptr, nullptr));
    EXPECT_EQ(l1, -1);  // nothing stored
    EXPECT_EQ(b1[0], 0);
    EXPECT_FALSE(ep->GetEventParam(id, nullptr, b1, &l1, 4, nullptr, nullptr, 0, nullptr, nullptr));
    // Buffers of the exact sizes, 5 and 8, are enough, since no terminator is added.
    ASSERT_TRUE(ep->GetEventParam(id, nullptr, b1, &l1, 5, b2, &l2, 8, nullptr, nullptr));
    EXPECT_EQ(std::string(b2, l2), "abcdefgh");
}

TEST_F(EventParamTest, EntriesAreReclaimedAfterSixtySeconds) {
    struct Case {
        int64_t ageMs;
        bool survives;
    } cases[] = {{0, true}, {59000, true}, {59999, true}, {60000, false}, {3600000, false}, {-5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageMs);
        // A new store per case restarts the ids and leaves no entries from the case before.
        ep = std::make_unique<CEventParam>();
        const int64_t t0 = clock.WallMs();
        const int32_t old = Create(1, std::string(2000, 'h'));  // heap data, freed when reclaimed
        Create();  // the newest id is never reclaimed; this one keeps `old` off the end
        clock.SetWallMs(t0 + c.ageMs);
        // Entries expire during a creation, not by a timer, so this call is what triggers the
        // check. An age of 59999 ms survives and 60000 does not; a clock set back by five seconds
        // reclaims nothing.
        Create();
        EXPECT_EQ(Readable(old), c.survives);
        EXPECT_EQ(ep->DeleteEventParam(old), c.survives);
        clock.SetWallMs(t0);
    }
}

TEST_F(EventParamTest, FirstIdFollowsTheOldestHeldEntry) {
    const int32_t a = Create(), b = Create(), c = Create(), d = Create();
    EXPECT_EQ(ep->FirstID(), a);
    // Freeing entries in the middle leaves FirstID where it is, because the oldest one is still
    // held.
    ASSERT_TRUE(ep->DeleteEventParam(b));
    ASSERT_TRUE(ep->DeleteEventParam(c));
    EXPECT_EQ(ep->FirstID(), a);
    ASSERT_TRUE(ep->DeleteEventParam(a));  // the oldest: FirstID moves past the freed ones
    EXPECT_EQ(ep->FirstID(), d);
    ASSERT_TRUE(ep->DeleteEventParam(d));
    // With nothing left, FirstID comes to rest on the last id given out.
    EXPECT_EQ(ep->FirstID(), ep->LastID());
}

TEST_F(EventParamTest, FullRingRefusesAndSkipsTheId) {
    for (int32_t i = 0; i < CEventParam::kSlotCount; ++i) {
        int32_t id = 0;
        ASSERT_TRUE(ep->CreateEventParam(id, 0, nullptr, 0, nullptr, 0, 0, 0)) << i;
    }
    // Ids begin at 2, so a full ring ends at kSlotCount + 1.
    EXPECT_EQ(ep->LastID(), CEventParam::kSlotCount + 1);
    int32_t id = 0;
    // The next id would need the slot that id 2 still holds. The creation fails, but the id is
    // used up.
    EXPECT_FALSE(ep->CreateEventParam(id, 0, nullptr, 0, nullptr, 0, 0, 0));
    const int32_t skipped = CEventParam::kSlotCount + 2;
    ASSERT_TRUE(ep->DeleteEventParam(3));  // frees the slot of the id after the skipped one
    ASSERT_TRUE(ep->CreateEventParam(id, 0, nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(id, skipped + 1);
    EXPECT_FALSE(Readable(skipped));
    // Sixty seconds later the whole front is reclaimed by one creation.
    clock.Advance(60000);
    // This creation needs the slot of id 4, which was never deleted; it succeeds only because
    // expired entries are reclaimed first.
    ASSERT_TRUE(ep->CreateEventParam(id, 0, nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_FALSE(Readable(2));
    EXPECT_TRUE(Readable(id));
}

TEST(EventParamInstance, ThreadsGetOneInstanceAndDistinctIds) {
    // Each thread writes only to its own element of these vectors, so they need no lock.
    std::vector<CEventParam*> seen(8);
    std::vector<std::vector<int32_t>> ids(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            seen[t] = CEventParam::GetInstance();
            for (int i = 0; i < 200; ++i) {
                int32_t id = 0;
                // The payload names its thread and round, so a mix-up between entries shows when
                // it is read back.
                int32_t v = t * 1000 + i;
                if (seen[t]->CreateEventParam(id, t, &v, sizeof v, nullptr, 0, 0, 0))
                    ids[t].push_back(id);
            }
        });
    for (auto& th : threads)
        th.join();
    std::vector<int32_t> all;
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        for (size_t i = 0; i < ids[t].size(); ++i) {
            int32_t v = 0, len = 0;
            // Nothing is deleted until the threads have ended, so the ring must hold the 1600
            // entries at once.
            ASSERT_TRUE(seen[0]->GetEventParam(ids[t][i], nullptr, &v, &len, sizeof v, nullptr, nullptr, 0,
                                               nullptr, nullptr));
            EXPECT_EQ(v, t * 1000 + (int)i);
            EXPECT_TRUE(seen[0]->DeleteEventParam(ids[t][i]));
            all.push_back(ids[t][i]);
        }
    }
    std::sort(all.begin(), all.end());
    // After sorting, equal ids would be neighbours; finding none proves they are distinct.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), 1600u);
}

} // namespace
