#include "terminal/refdata/IdMap.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "platform/ctp/front/Data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Ids of every shape the stores meet, beside a std::map that plays the old store.
TEST(IdMap, FindsEveryIdThroughGrowthAndListsInIdOrder) {
    std::vector<std::string> ids;
    const char* const kForms[] = {"cu%04d", "m%04d", "SR%03d", "IF%04d", "SP a%04d&a%04d", "cu%04d-C-%05d",
                                  "a-very-long-combination-leg-id-%08d"};
    for (int i = 0; i < 3000; ++i) {
        char id[64];
        snprintf(id, sizeof id, kForms[i % 7], i, i + 7);
        ids.push_back(id);
    }
    ids.push_back("");  // the empty id is a key like any other
    ids.push_back(std::string("cu\0x", 4));

    CIdMap<int> map;
    std::map<std::string, int> want;
    std::vector<const int*> addresses;
    for (size_t i = 0; i < ids.size(); ++i) {
        map.Set(ids[i], static_cast<int>(i));
        want[ids[i]] = static_cast<int>(i);
        addresses.push_back(map.Find(ids[i]));
    }
    // Storing again replaces and does not add.
    map.Set(ids[5], -5);
    want[ids[5]] = -5;
    ASSERT_EQ(want.size(), map.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const int* found = map.Find(ids[i]);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(want[ids[i]], *found);
        EXPECT_EQ(addresses[i], found) << "a record moved while others were added";
    }
    const char* const kAbsent[] = {"cu", "cu00001", "cu0001 ", "CU0001", "SP a0004&a0011x"};
    for (const char* id : kAbsent) EXPECT_EQ(map.Find(id), nullptr) << id;

    std::vector<std::pair<std::string, int>> walked;
    map.ForEach([&](const std::string& id, const int& v) { walked.emplace_back(id, v); });
    const std::vector<std::pair<std::string, int>> inOrder(want.begin(), want.end());
    EXPECT_EQ(walked, inOrder);

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find(ids[0]), nullptr);
    map.Set(ids[0], 1);
    EXPECT_EQ(*map.Find(ids[0]), 1);
}

// The answers of the map beside std::map for the ids of the shipped day and for ids of every
// edge width: empty, 30, 31, 32 and 33 bytes, ids filling a 31-byte field with no terminating
// zero (read with strnlen as the stores read them), ids alike up to their 30th byte, zero bytes.
TEST(IdMap, AnswersAsAnOrderedMapForTheShippedDayAndEdgeWidths) {
    qm::ctpfront::FrontData day;
    std::string err;
    ASSERT_TRUE(qm::ctpfront::LoadFrontData("ctpdata", day, err)) << err;
    ASSERT_GT(day.instruments.size(), 100u);

    std::vector<std::string> stored, absent;
    for (const auto& instrument : day.instruments) stored.push_back(instrument.id);
    const std::string base30(30, 'a');
    const std::string kStored[] = {"", base30, base30 + "b", base30 + "bc", base30 + "bcd",
                                   std::string(31, 'z'), std::string("ab\0", 3), "x"};
    stored.insert(stored.end(), std::begin(kStored), std::end(kStored));
    const std::string kAbsent[] = {base30 + "c", base30 + "bd", base30 + "bcx", std::string(30, 'z'),
                                   std::string(32, 'z'), "ab", std::string("ab\0\0", 4), std::string(1, '\0'), "y"};
    absent.assign(std::begin(kAbsent), std::end(kAbsent));
    for (const auto& id : stored) absent.push_back(id + "#");

    CIdMap<int> map;
    std::map<std::string, int> want;
    map.Reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        map.Set(stored[i], static_cast<int>(i));
        want[stored[i]] = static_cast<int>(i);
    }
    ASSERT_EQ(want.size(), map.size());
    // Each way of asking: the reference, and the copy and presence asked without a lock.
    for (const auto& id : stored) {
        const int* found = map.Find(id);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(want[id], *found) << id;
        int copied = -1;
        EXPECT_TRUE(map.CopyOut(id, copied)) << id;
        EXPECT_EQ(want[id], copied) << id;
        EXPECT_TRUE(map.Contains(id)) << id;
    }
    for (const auto& id : absent) {
        if (want.count(id)) continue;
        int copied = -1;
        EXPECT_EQ(map.Find(id), nullptr) << id;
        EXPECT_FALSE(map.CopyOut(id, copied)) << id;
        EXPECT_FALSE(map.Contains(id)) << id;
    }

    // A 31-byte field filled to its end, with bytes after it that must not be read as the id.
    struct {
        char Id[31];
        char After[8];
    } field;
    memset(field.Id, 'z', sizeof field.Id);
    memset(field.After, 'q', sizeof field.After);
    const std::string_view inField(field.Id, strnlen(field.Id, sizeof field.Id));
    ASSERT_EQ(31u, inField.size());
    ASSERT_NE(map.Find(inField), nullptr);
    EXPECT_EQ(want[std::string(31, 'z')], *map.Find(inField));
    field.Id[30] = 'y';
    EXPECT_EQ(map.Find(std::string_view(field.Id, strnlen(field.Id, sizeof field.Id))), nullptr);

    // Cleared for a new day, the map answers nothing of the old one and takes the new ids.
    map.clear();
    for (const auto& id : stored) EXPECT_EQ(map.Find(id), nullptr) << id;
    map.Set(base30 + "bc", 7);
    EXPECT_EQ(7, *map.Find(base30 + "bc"));
    EXPECT_EQ(map.Find(base30 + "b"), nullptr);
}

// The by-reference readers see what the copying getters copy, and nothing for unknown ids.
TEST(IdMap, ReadersOfTheStoresMatchTheCopies) {
    CPlatformDataMgr_Instruments instruments(true, true);
    CPlatformDataMgr_Quots quots;
    CPlatformDataMgr_Rates rates;
    PlatformStru_InstrumentInfo info;
    memset(static_cast<void*>(&info), 0, sizeof info);
    strcpy(info.InstrumentID, "rb2510");
    info.VolumeMultiple = 10;
    instruments.SetInstrumentInfo("rb2510", info, false, true);
    PlatformStru_DepthMarketData quote;
    memset(static_cast<void*>(&quote), 0, sizeof quote);
    strcpy(quote.InstrumentID, "rb2510");
    quote.LastPrice = 3141;
    quots.SetQuotInfo(quote);
    PlatformStru_InstrumentMarginRate margin;
    memset(static_cast<void*>(&margin), 0, sizeof margin);
    margin.LongMarginRatioByMoney = 0.12;
    rates.SetMarginRate("rb2510", margin);

    int multiple = 0;
    double last = 0, ratio = 0;
    EXPECT_TRUE(instruments.ReadInstrumentInfo("rb2510", [&](const PlatformStru_InstrumentInfo& r) {
        multiple = r.VolumeMultiple;
    }));
    EXPECT_TRUE(quots.ReadQuotInfo("rb2510", [&](const PlatformStru_DepthMarketData& r) { last = r.LastPrice; }));
    EXPECT_TRUE(rates.ReadMarginRate("rb2510", [&](const PlatformStru_InstrumentMarginRate& r) {
        ratio = r.LongMarginRatioByMoney;
    }));
    EXPECT_EQ(10, multiple);
    EXPECT_EQ(3141, last);
    EXPECT_EQ(0.12, ratio);

    int calls = 0;
    auto count = [&](const auto&) { ++calls; };
    EXPECT_FALSE(instruments.ReadInstrumentInfo("rb2511", count));
    EXPECT_FALSE(quots.ReadQuotInfo("rb2511", count));
    EXPECT_FALSE(rates.ReadMarginRate("rb2511", count));
    EXPECT_FALSE(rates.ReadCommissionRate("rb2510", count));
    EXPECT_EQ(0, calls);
}

// Readers without a lock beside one writer that rewrites records and adds ids (so that the
// index grows under the readers): every copy is whole, one write's bytes throughout, and every
// id added before a lookup began is found. Quotes through the store, so that the latest and
// previous quote are chosen as the writer flips them; records of an odd size through the map.
TEST(IdMap, ReadersBesideTheWriterCopyWholeRecords) {
    struct Odd {
        unsigned char Bytes[457];  // a size the copy's 16-byte pieces do not divide
    };
    const size_t kQuoteBody = offsetof(PlatformStru_DepthMarketData, ExchangeID);
    const auto quoteId = [](int i) { return "q" + std::to_string(i); };
    const auto recordId = [](int i) { return "record-" + std::to_string(i); };
    const int kQuoted = 8, kRounds = 20000, kAdded = 3000;

    CPlatformDataMgr_Quots quots;
    CIdMap<Odd> map;
    std::atomic<int> added{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        PlatformStru_DepthMarketData quote;
        Odd odd;
        for (int round = 1; round <= kRounds; ++round) {
            const unsigned char pattern = static_cast<unsigned char>(round % 251 + 1);
            for (int i = 0; i < kQuoted; ++i) {
                memset(static_cast<void*>(&quote), pattern, sizeof quote);
                memset(quote.InstrumentID, 0, sizeof quote.InstrumentID);
                strcpy(quote.InstrumentID, quoteId(i).c_str());
                quots.SetQuotInfo(quote);
                memset(odd.Bytes, pattern, sizeof odd.Bytes);
                map.Set(recordId(i % 4), odd);
            }
            if (round % (kRounds / kAdded) == 0 && added < kAdded) {
                memset(odd.Bytes, 0xEE, sizeof odd.Bytes);
                map.Set(recordId(4 + added), odd);
                added.fetch_add(1, std::memory_order_release);
            }
        }
        done = true;
    });

    const auto wholeFrom = [](const void* record, size_t from, size_t size) {
        const unsigned char* b = static_cast<const unsigned char*>(record);
        for (size_t i = from + 1; i < size; ++i)
            if (b[i] != b[from]) return false;
        return true;
    };
    std::atomic<int> torn{0}, lost{0}, copies{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            PlatformStru_DepthMarketData quote;
            Odd odd;
            for (unsigned n = r; !done; ++n) {
                const std::string id = quoteId(n % kQuoted);
                if (quots.GetQuotInfo(id, quote) &&
                    (!wholeFrom(&quote, kQuoteBody, sizeof quote) || quote.InstrumentID != id))
                    ++torn;
                if (quots.GetOldQuotInfo(id, quote) && !wholeFrom(&quote, kQuoteBody, sizeof quote)) ++torn;
                if (map.CopyOut(recordId(n % 4), odd) && !wholeFrom(&odd, 0, sizeof odd)) ++torn;
                const int known = added.load(std::memory_order_acquire);
                if (known > 0) {
                    if (!map.CopyOut(recordId(4 + static_cast<int>(n % known)), odd))
                        ++lost;
                    else if (odd.Bytes[0] != 0xEE || !wholeFrom(&odd, 0, sizeof odd))
                        ++torn;
                }
                ++copies;
            }
        });
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ(0, lost.load());
    EXPECT_GT(copies.load(), 1000);
    EXPECT_EQ(static_cast<size_t>(4 + kAdded), map.size());
}

// Ids removed in a sweep are gone from every look-up and from the walk; the others keep their
// records where they were, and a removed id stored again is new. Cases: none, some, every one.
TEST(IdMap, RemoveIfForgetsTheChosenIdsOnly) {
    struct Case {
        const char* name;
        std::function<bool(int)> drop;
    } const cases[] = {
        {"none", [](int) { return false; }},
        {"every third", [](int i) { return i % 3 == 0; }},
        {"every one", [](int) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIdMap<int> map;
        std::vector<std::string> ids;
        std::vector<const int*> addresses;
        for (int i = 0; i < 500; ++i) {
            ids.push_back(i % 5 == 4 ? "a-combination-id-longer-than-thirty-two-" + std::to_string(i)
                                     : "rb" + std::to_string(2500 + i));
            map.Set(ids.back(), i);
            addresses.push_back(map.Find(ids.back()));
        }
        size_t dropped = 0;
        for (int i = 0; i < 500; ++i) dropped += c.drop(i) ? 1 : 0;
        EXPECT_EQ(map.RemoveIf([&](const std::string&, const int& v) { return c.drop(v); }), dropped);
        EXPECT_EQ(map.size(), 500 - dropped);
        EXPECT_EQ(map.empty(), dropped == 500);
        std::map<std::string, int> want;
        for (int i = 0; i < 500; ++i) {
            SCOPED_TRACE(ids[i]);
            EXPECT_EQ(map.Contains(ids[i]), !c.drop(i));
            int copy = -1;
            EXPECT_EQ(map.CopyOut(ids[i], copy), !c.drop(i));
            if (c.drop(i)) continue;
            EXPECT_EQ(map.Find(ids[i]), addresses[i]);
            EXPECT_EQ(copy, i);
            want[ids[i]] = i;
        }
        std::map<std::string, int> walked;
        map.ForEach([&](const std::string& id, const int& v) { walked[id] = v; });
        EXPECT_EQ(walked, want);

        bool added = false;
        map.Update(ids[0], [&](int& v, bool isNew) {
            added = isNew;
            v = isNew ? -1 : v;
        });
        EXPECT_EQ(added, c.drop(0));
        ASSERT_NE(map.Find(ids[0]), nullptr);
        EXPECT_EQ(*map.Find(ids[0]), c.drop(0) ? -1 : 0);
        // Storing many more after the sweep grows the index over the kept ids only.
        for (int i = 0; i < 2000; ++i) map.Set("later" + std::to_string(i), i);
        for (const auto& kv : want) EXPECT_TRUE(map.Contains(kv.first)) << kv.first;
        EXPECT_EQ(map.size(), 500 - dropped + (c.drop(0) ? 1 : 0) + 2000);
    }
}

// Readers without the lock find every kept id while the writer sweeps others out and stores
// them again, round after round.
TEST(IdMap, ReadersFindTheKeptIdsWhileOthersAreRemoved) {
    CIdMap<int> map;
    const int kKept = 64, kRounds = 2000;
    for (int i = 0; i < kKept; ++i) map.Set("kept" + std::to_string(i), i);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < 40; ++i) map.Set("gone" + std::to_string(round) + "-" + std::to_string(i), -1);
            map.RemoveIf([](const std::string& id, const int&) { return id.compare(0, 4, "gone") == 0; });
        }
        done = true;
    });
    std::atomic<int> lost{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            for (unsigned n = r; !done; ++n) {
                int v = -2;
                const int i = static_cast<int>(n % kKept);
                if (!map.CopyOut("kept" + std::to_string(i), v))
                    ++lost;
                else if (v != i)
                    ++wrong;
            }
        });
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(0, lost.load());
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(static_cast<size_t>(kKept), map.size());
}

}  // namespace
