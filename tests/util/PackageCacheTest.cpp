#include "terminal/util/PackageCache.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Opens the ring to the tests: raw bytes and both offsets.
class TestCache : public CPackageCache {
public:
    using CPackageCache::CPackageCache;
    int32_t Get() const { return GetOff.load(); }
    int32_t Set() const { return SetOff.load(); }
    void SetOffsets(int32_t get, int32_t set) {
        GetOff.store(get);
        SetOff.store(set);
        m_seenSetOff = set;
        m_seenGetOff = get;
        m_checkedOff = -1;
    }
    void Poke(int32_t off, const void* src, int32_t len) { WriteWrapped(off, src, len); }
    uint8_t Byte(int32_t off) const { return Buffer[off % Size]; }
    // Bytes of the ring's storage held in memory now, whole pages.
    size_t ResidentBytes() const {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t begin = reinterpret_cast<uintptr_t>(Buffer) / page * page;
        const uintptr_t end = reinterpret_cast<uintptr_t>(Buffer) + static_cast<uintptr_t>(Size);
        std::vector<unsigned char> in((end - begin + page - 1) / page);
        if (::mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return SIZE_MAX;
        size_t n = 0;
        for (unsigned char c : in) n += c & 1;
        return n * page;
    }
    uint32_t Word(int32_t off) const {
        uint32_t v = 0;
        ReadWrapped(off % Size, &v, 4);
        return v;
    }
};

std::vector<uint8_t> Bytes(int n, uint8_t seed) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

bool Add(CPackageCache& c, int32_t cmd, const std::vector<uint8_t>& data, int32_t* start = nullptr,
         int32_t* newSet = nullptr) {
    return c.AddPackage(cmd, 0, 0, 0, static_cast<int32_t>(data.size()), data.data(), start, newSet);
}

}  // namespace

TEST(PackageCache, SizeIsRoundedUpToFourAndZeroGivesNoStorage) {
    struct Case {
        int32_t asked;
        int32_t size;
    } cases[] = {{10, 12}, {12, 12}, {1, 4}, {64, 64}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        CPackageCache cache(c.asked, 1);
        EXPECT_EQ(c.size, cache.GetSize());
        if (c.size == 0) {
            EXPECT_FALSE(cache.AddPackage(7, 0, 0, 0, 0, nullptr));
            EXPECT_TRUE(cache.IsEmpty());
            EXPECT_EQ(0, cache.PeekPackageLen());
            PackageHead head{};
            EXPECT_FALSE(cache.PeekPackage(&head, nullptr, 0));
            EXPECT_FALSE(cache.DeleteCurPackage());
        }
    }
}

TEST(PackageCache, AllocateKeepsSizeForNonPositiveAndEmpties) {
    CPackageCache cache(64, 0);
    ASSERT_TRUE(cache.AddPackage(1, 0, 0, 0, 0, nullptr));
    cache.Allocate(0);
    EXPECT_EQ(64, cache.GetSize());
    EXPECT_TRUE(cache.IsEmpty());
    cache.Allocate(21);
    EXPECT_EQ(24, cache.GetSize());
}

TEST(PackageCache, RingNeverFillsCompletely) {
    TestCache cache(64, 1);
    int32_t start = -1, newSet = -1;
    // 28 + 28 + 4 = 60 < 64: taken.
    EXPECT_TRUE(Add(cache, 1, Bytes(28, 1), &start, &newSet));
    EXPECT_EQ(0, start);
    EXPECT_EQ(60, newSet);
    cache.Clear();
    ASSERT_EQ(60, cache.Get());

    // 28 + 32 + 4 = 64: refused on an empty ring, out-values untouched.
    start = newSet = -1;
    EXPECT_FALSE(Add(cache, 1, Bytes(32, 1), &start, &newSet));
    EXPECT_EQ(-1, start);
    EXPECT_EQ(-1, newSet);
    EXPECT_TRUE(cache.IsEmpty());

    // With 60 bytes held, even a bare 32-byte package does not fit.
    ASSERT_TRUE(Add(cache, 1, Bytes(28, 1)));
    EXPECT_FALSE(cache.AddPackage(2, 0, 0, 0, 0, nullptr));
}

TEST(PackageCache, BadArgumentsAreRefusedWithoutWriting) {
    TestCache cache(256, 1);
    uint8_t data[8] = {};
    PackageHead head{};
    head.DataLen = -4;
    EXPECT_FALSE(cache.AddPackage(&head, data));
    head.DataLen = 8;
    EXPECT_FALSE(cache.AddPackage(&head, nullptr));
    EXPECT_FALSE(cache.AddPackage(nullptr, data));
    EXPECT_FALSE(cache.AddPackage(5, 0, 0, 0, INT32_MIN, data));
    EXPECT_FALSE(cache.AddPackage(5, 0, 0, 0, INT32_MAX, data));
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_EQ(0, cache.Set());
    // DataLen 0 needs no payload.
    EXPECT_TRUE(cache.AddPackage(5, 0, 0, 0, 0, nullptr));
}

TEST(PackageCache, LayoutOfAPackageWithFill) {
    TestCache cache(256, 1);
    ASSERT_TRUE(Add(cache, 9, Bytes(40, 3)));  // move the start away from 0
    cache.Clear();
    const int32_t s = cache.Get();
    ASSERT_EQ(72, s);

    PackageHead head{};
    head.Magic = 0x12345678;
    head.CMDID = 11;
    head.Param1 = -1;
    head.Param2 = 2;
    head.Param3 = 3;
    head.DataLen = 5;
    head.Reserved = 77;
    const uint8_t payload[5] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    int32_t start = 0, newSet = 0;
    ASSERT_TRUE(cache.AddPackage(&head, payload, &start, &newSet));
    EXPECT_EQ(CPackageCache::HeadMagic, head.Magic);  // caller's head gets the mark
    EXPECT_EQ(s, start);
    EXPECT_EQ(s + 40, newSet);

    EXPECT_EQ(CPackageCache::HeadMagic, cache.Word(s));
    EXPECT_EQ(11u, cache.Word(s + 4));
    EXPECT_EQ(5u, cache.Word(s + 16));
    EXPECT_EQ(77u, cache.Word(s + 20));  // the head is stored as given
    for (int i = 0; i < 5; ++i) EXPECT_EQ(payload[i], cache.Byte(s + 28 + i));
    for (int i = 5; i < 8; ++i) EXPECT_EQ(0, cache.Byte(s + 28 + i));
    EXPECT_EQ(CPackageCache::TailMagic, cache.Word(s + 36));

    // The building form writes Reserved 0.
    ASSERT_TRUE(cache.AddPackage(12, 1, 2, 3, 0, nullptr));
    EXPECT_EQ(0u, cache.Word(s + 40 + 20));
    EXPECT_EQ(CPackageCache::TailMagic, cache.Word(s + 40 + 28));
}

TEST(PackageCache, PackageWrappingPastTheEndReadsBackExactly) {
    TestCache cache(128, 1);
    // Move both offsets to 96, so the next package runs past the end of the ring.
    ASSERT_TRUE(Add(cache, 1, Bytes(64, 0)));
    ASSERT_TRUE(cache.DeleteCurPackage());
    ASSERT_EQ(96, cache.Get());

    const std::vector<uint8_t> data = Bytes(49, 0x40);  // L = 84: 96..179 -> 96..127, 0..51
    int32_t start = 0, newSet = 0;
    ASSERT_TRUE(Add(cache, 42, data, &start, &newSet));
    EXPECT_EQ(96, start);
    EXPECT_EQ((96 + 84) % 128, newSet);

    PackageHead head{};
    std::vector<uint8_t> out(100, 0xEE);
    int32_t at = -1;
    ASSERT_TRUE(cache.PeekPackage(&head, out.data(), static_cast<int32_t>(out.size()), &at));
    EXPECT_EQ(96, at);
    EXPECT_EQ(42, head.CMDID);
    ASSERT_EQ(49, head.DataLen);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_EQ(0xEE, out[49]);  // nothing beyond DataLen

    int32_t ori = -1, now = -1;
    ASSERT_TRUE(cache.DeleteCurPackage(&ori, &now));
    EXPECT_EQ(96, ori);
    EXPECT_EQ(52, now);
    EXPECT_TRUE(cache.IsEmpty());

    // The next package starts at the wrapped offset.
    ASSERT_TRUE(Add(cache, 43, Bytes(4, 9), &start));
    EXPECT_EQ(52, start);
}

TEST(PackageCache, ResynchronisesOverGarbage) {
    const std::vector<uint8_t> data = Bytes(10, 5);
    const uint32_t garbage[3] = {0xDEADBEEF, CPackageCache::TailMagic, 0x01020304};

    {  // PeekPackage skips the garbage for good.
        TestCache cache(256, 1);
        cache.Poke(0, garbage, 12);
        cache.SetOffsets(0, 12);
        ASSERT_TRUE(Add(cache, 77, data));
        PackageHead head{};
        std::vector<uint8_t> out(16);
        ASSERT_TRUE(cache.PeekPackage(&head, out.data(), 16));
        EXPECT_EQ(77, head.CMDID);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
        EXPECT_EQ(12, cache.Get());
    }
    {  // DeleteCurPackage as the first call reports the offset before the skip.
        TestCache cache(256, 1);
        cache.Poke(0, garbage, 12);
        cache.SetOffsets(0, 12);
        ASSERT_TRUE(Add(cache, 77, data));  // L = 10 + 2 + 32 = 44
        int32_t ori = -1, now = -1;
        ASSERT_TRUE(cache.DeleteCurPackage(&ori, &now));
        EXPECT_EQ(0, ori);
        EXPECT_EQ(12 + 44, now);
        EXPECT_TRUE(cache.IsEmpty());
    }
}

TEST(PackageCache, GarbageIsNeverHandedOut) {
    // Heads that look right but are not whole packages inside the unread region.
    struct Case {
        const char* what;
        int32_t dataLen;
        bool writeTail;
    } cases[] = {
        {"negative length", -8, true},
        {"length past the unread bytes", 400, true},
        {"missing tail mark", 4, false},
        {"huge length", INT32_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCache cache(512, 1);
        PackageHead fake{};
        fake.Magic = CPackageCache::HeadMagic;
        fake.CMDID = 666;
        fake.DataLen = c.dataLen;
        cache.Poke(0, &fake, 28);
        uint32_t word = 0;
        cache.Poke(28, &word, 4);
        cache.Poke(32, &word, 4);
        if (c.writeTail) {
            // The tail mark where a package of that length would end (within the ring).
            const uint32_t tail = CPackageCache::TailMagic;
            const int64_t n = c.dataLen;
            const int64_t len = n >= 0 ? n + (4 - n % 4) % 4 + 32 : 32;
            cache.Poke(static_cast<int32_t>((len - 4) % 512), &tail, 4);
        }
        cache.SetOffsets(0, 36);
        EXPECT_EQ(0, cache.PeekPackageLen());
        EXPECT_TRUE(cache.IsEmpty());

        // Garbage in front of a real package: only the real one comes out.
        cache.SetOffsets(0, 36);
        ASSERT_TRUE(Add(cache, 5, Bytes(3, 1)));
        PackageHead head{};
        uint8_t out[8];
        ASSERT_TRUE(cache.PeekPackage(&head, out, 8));
        EXPECT_EQ(5, head.CMDID);
        EXPECT_EQ(36, cache.Get());
    }
}

TEST(PackageCache, TooSmallPeekBufferKeepsThePackage) {
    CPackageCache cache(256, 1);
    const std::vector<uint8_t> data = Bytes(20, 2);
    ASSERT_TRUE(Add(cache, 3, data));
    PackageHead head{};
    std::vector<uint8_t> out(20);
    EXPECT_FALSE(cache.PeekPackage(&head, out.data(), 19));
    EXPECT_EQ(20, head.DataLen);  // the caller learns the length
    EXPECT_EQ(20, cache.PeekPackageLen());

    int32_t at = -1;
    ASSERT_TRUE(cache.PeekPackage(&head, out.data(), 20, &at));
    EXPECT_EQ(0, at);
    EXPECT_EQ(data, out);

    // Without a payload buffer only the head is copied.
    head = PackageHead{};
    EXPECT_TRUE(cache.PeekPackage(&head, nullptr, 0));
    EXPECT_EQ(3, head.CMDID);
}

TEST(PackageCache, DeleteOnEmptyReportsTheSameOffsetTwice) {
    TestCache cache(128, 1);
    ASSERT_TRUE(Add(cache, 1, Bytes(8, 0)));
    ASSERT_TRUE(cache.DeleteCurPackage());
    int32_t ori = -1, now = -1;
    EXPECT_FALSE(cache.DeleteCurPackage(&ori, &now));
    EXPECT_EQ(40, ori);
    EXPECT_EQ(40, now);
}

TEST(PackageCache, PackagesComeOutInOrderAndClearDropsAll) {
    CPackageCache cache(1024, 3);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Add(cache, 100 + i, Bytes(i * 3, static_cast<uint8_t>(i))));
    for (int i = 0; i < 3; ++i) {
        PackageHead head{};
        std::vector<uint8_t> out(64);
        ASSERT_TRUE(cache.PeekPackage(&head, out.data(), 64));
        EXPECT_EQ(100 + i, head.CMDID);
        out.resize(static_cast<size_t>(head.DataLen));
        EXPECT_EQ(Bytes(i * 3, static_cast<uint8_t>(i)), out);
        ASSERT_TRUE(cache.DeleteCurPackage());
    }
    cache.Clear();
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_EQ(0, cache.PeekPackageLen());
}

TEST(PackageCache, ClearCmdCancelsOnlyThatKind) {
    CPackageCache cache(1024, 3);
    const int32_t cmds[] = {1003, 1001, 1003, 1007, 1003};
    for (int32_t cmd : cmds) ASSERT_TRUE(Add(cache, cmd, Bytes(cmd % 7, 1)));

    auto kinds = [&cache] {
        std::vector<int32_t> out;
        CPackageCache copy(1024, 3);
        PackageHead head{};
        std::vector<uint8_t> buf(64);
        while (cache.PeekPackage(&head, buf.data(), 64)) {
            out.push_back(head.CMDID);
            copy.AddPackage(&head, buf.data());
            cache.DeleteCurPackage();
        }
        while (copy.PeekPackage(&head, buf.data(), 64)) {  // put them back
            cache.AddPackage(&head, buf.data());
            copy.DeleteCurPackage();
        }
        return out;
    };

    cache.ClearCmd(0);
    EXPECT_EQ((std::vector<int32_t>{1003, 1001, 1003, 1007, 1003}), kinds());
    cache.ClearCmd(1003);
    EXPECT_EQ((std::vector<int32_t>{0, 1001, 0, 1007, 0}), kinds());
    cache.ClearCmd(4242);
    EXPECT_EQ((std::vector<int32_t>{0, 1001, 0, 1007, 0}), kinds());
}

TEST(PackageCache, ClearCmdPassesOverADamagedLength) {
    TestCache cache(256, 3);
    ASSERT_TRUE(Add(cache, 9, Bytes(4, 1)));  // 36 bytes at 0
    PackageHead fake{};
    fake.Magic = CPackageCache::HeadMagic;
    fake.CMDID = 9;
    fake.DataLen = -36;  // would step back onto the first package, for ever
    cache.Poke(36, &fake, 28);
    cache.SetOffsets(0, 100);
    cache.ClearCmd(9);  // returns instead of looping
    PackageHead first{};
    cache.PeekPackage(&first, nullptr, 0);
    EXPECT_EQ(0, first.CMDID);  // the whole package before the damage is still cleared
    EXPECT_EQ(9u, cache.Word(36 + 4));  // the damaged head is left as it was
}

// Junk before the packages is walked as the resynchronisation walks it: a junk head never
// steers the walk into a payload, and a junk head with a negative length does not stop it.
TEST(PackageCache, ClearCmdTouchesOnlyPackagesTheReaderWouldAccept) {
    struct Case {
        const char* name;
        int32_t junkLen;  // a head-shaped junk at 0 claims this DataLen (no tail mark)
    };
    const Case cases[] = {{"into a payload", 32}, {"negative length", -64}, {"past the end", 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCache cache(512, 3);
        // Junk: 28 bytes of a head of kind 9 whose length points into the next package's payload.
        PackageHead junk{};
        junk.Magic = CPackageCache::HeadMagic;
        junk.CMDID = 9;
        junk.DataLen = c.junkLen;
        cache.Poke(0, &junk, 28);
        cache.SetOffsets(28, 28);
        // A package of kind 5 whose payload holds, at the spot the junk length leads to, a
        // head-shaped run of kind 9; then a real package of kind 9.
        std::vector<uint8_t> payload(40, 0x55);
        PackageHead inside{};
        inside.Magic = CPackageCache::HeadMagic;
        inside.CMDID = 9;
        std::memcpy(payload.data() + 8, &inside, 28);
        ASSERT_TRUE(Add(cache, 5, payload));
        ASSERT_TRUE(Add(cache, 9, Bytes(4, 1)));
        cache.SetOffsets(0, cache.Set());

        cache.ClearCmd(9);

        PackageHead head{};
        std::vector<uint8_t> out(64);
        ASSERT_TRUE(cache.PeekPackage(&head, out.data(), 64));
        EXPECT_EQ(5, head.CMDID);
        out.resize(static_cast<size_t>(head.DataLen));
        EXPECT_EQ(payload, out);  // the payload is untouched
        ASSERT_TRUE(cache.DeleteCurPackage());
        ASSERT_TRUE(cache.PeekPackage(&head, out.data(), 64));
        EXPECT_EQ(0, head.CMDID);  // the real package of kind 9 is cancelled
    }
}

// A large ring read as it is written keeps in memory about what is unread, not every byte it
// ever held: after three laps of packages of several sizes, each read back intact, at most a few
// MiB of its 8 MiB are resident.
TEST(PackageCache, ReadBytesOfALargeRingGoBackToTheSystem) {
    TestCache c(8 << 20, 1);
    std::vector<uint8_t> out(4096);
    int32_t written = 0;
    for (int i = 0; written < 3 * (8 << 20); ++i) {
        const std::vector<uint8_t> data = Bytes(200 + (i * 37) % 3000, static_cast<uint8_t>(i));
        // A few packages stay unread, as when the reader lags a little.
        ASSERT_TRUE(Add(c, 1 + i % 5, data)) << i;
        written += static_cast<int32_t>(data.size());
        if (i < 3) continue;
        PackageHead head{};
        ASSERT_TRUE(c.PeekPackage(&head, out.data(), static_cast<int32_t>(out.size())));
        const std::vector<uint8_t> want = Bytes(200 + ((i - 3) * 37) % 3000, static_cast<uint8_t>(i - 3));
        ASSERT_EQ(1 + (i - 3) % 5, head.CMDID) << i;
        ASSERT_EQ(static_cast<int32_t>(want.size()), head.DataLen) << i;
        ASSERT_EQ(0, std::memcmp(want.data(), out.data(), want.size())) << i;
        ASSERT_TRUE(c.DeleteCurPackage());
    }
    EXPECT_LE(c.ResidentBytes(), size_t(3) << 20);
}

// Packages written into room the reader has just freed, behind its offset, come back whole and
// in order however much of a large ring the reader has gone through since: the ring is filled,
// a few packages read, filled again, then read to the end.
TEST(PackageCache, PackagesWrittenBehindTheReaderOfAFullRingComeBackWhole) {
    struct Case {
        int32_t size;
        int32_t lockMode;
        int32_t dataLen;
        int32_t takenBetween;
    };
    const Case cases[] = {
        {4 << 20, 3, 64 << 10, 10},         // its pages go back to the system as it is read
        {4 << 20, 1, 64 << 10, 10},
        {4 << 20, 1, 10212, 40},            // the largest package of the trading callbacks
        {(4 << 20) - 64, 3, 64 << 10, 10},  // too small for pages to go back
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "size " << k.size << " mode " << k.lockMode << " data "
                                        << k.dataLen << " taken " << k.takenBetween);
        CPackageCache c(k.size, k.lockMode);
        std::vector<uint8_t> data(static_cast<size_t>(k.dataLen));
        int32_t added = 0;
        auto fill = [&] {
            for (;; ++added) {
                std::iota(data.begin(), data.end(), static_cast<uint8_t>(added));
                if (!c.AddPackage(7, added, 0, 0, k.dataLen, data.data())) break;
            }
        };
        int32_t taken = 0;
        std::vector<uint8_t> out(data.size());
        auto take = [&] {
            PackageHead head{};
            if (!c.PeekPackage(&head, out.data(), static_cast<int32_t>(out.size()))) return false;
            std::iota(data.begin(), data.end(), static_cast<uint8_t>(taken));
            EXPECT_EQ(taken, head.Param1);
            EXPECT_TRUE(head.DataLen == k.dataLen && out == data) << "package " << head.Param1;
            EXPECT_TRUE(c.DeleteCurPackage());
            ++taken;
            return true;
        };
        fill();
        const int32_t firstFill = added;
        for (int i = 0; i < k.takenBetween; ++i) ASSERT_TRUE(take());
        fill();
        ASSERT_EQ(firstFill + k.takenBetween, added);
        while (take()) {
        }
        EXPECT_EQ(added, taken);
        EXPECT_TRUE(c.IsEmpty());
    }
}
