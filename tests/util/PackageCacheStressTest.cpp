// Several writers and one reader through a small ring: lock mode 1 (the reader takes no lock)
// and lock mode 3 (one lock for both sides).
#include "terminal/util/PackageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWriters = 4;
constexpr int kPerWriter = 500000;  // attempts per writer
constexpr int kMaxData = 300;

// Payload: writer (int32), sequence (int32), then bytes derived from both.
uint8_t PatternByte(int32_t writer, int32_t seq, int i) {
    return static_cast<uint8_t>(writer * 131 + seq * 17 + i * 7);
}

int32_t DataLenOf(int32_t writer, int32_t seq) {
    // Mixed sizes, every fill length and the minimum of 8.
    return 8 + static_cast<int32_t>((static_cast<uint32_t>(seq) * 2654435761u + writer * 97u) % (kMaxData - 7));
}

}  // namespace

class PackageCacheStress : public ::testing::TestWithParam<int32_t> {};

TEST_P(PackageCacheStress, ManyWritersOneReader) {
    CPackageCache cache(4096, GetParam());
    std::atomic<int> writersDone{0};
    std::vector<int64_t> accepted(kWriters, 0), refused(kWriters, 0);

    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            uint8_t buf[kMaxData];
            for (int32_t seq = 0; seq < kPerWriter; ++seq) {
                const int32_t len = DataLenOf(w, seq);
                std::memcpy(buf, &w, 4);
                std::memcpy(buf + 4, &seq, 4);
                for (int i = 8; i < len; ++i) buf[i] = PatternByte(w, seq, i);
                if (cache.AddPackage(w + 1, seq, -seq, w, len, buf)) {
                    ++accepted[static_cast<size_t>(w)];
                } else {
                    ++refused[static_cast<size_t>(w)];
                    std::this_thread::yield();
                }
            }
            writersDone.fetch_add(1);
        });
    }

    std::vector<int64_t> received(kWriters, 0);
    std::vector<int32_t> lastSeq(kWriters, -1);
    int64_t faults = 0;
    std::thread reader([&] {
        PackageHead head{};
        uint8_t buf[kMaxData];
        for (;;) {
            if (cache.IsEmpty()) {
                if (writersDone.load() == kWriters && cache.IsEmpty()) break;
                std::this_thread::yield();
                continue;
            }
            if (!cache.PeekPackage(&head, buf, kMaxData)) {
                ++faults;
                cache.DeleteCurPackage();
                continue;
            }
            int32_t w = -1, seq = -1;
            std::memcpy(&w, buf, 4);
            std::memcpy(&seq, buf + 4, 4);
            bool ok = w >= 0 && w < kWriters && head.CMDID == w + 1 && head.Param1 == seq &&
                      head.Param2 == -seq && head.Param3 == w && head.Reserved == 0 &&
                      head.Magic == CPackageCache::HeadMagic && head.DataLen == DataLenOf(w, seq);
            for (int i = 8; ok && i < head.DataLen; ++i) ok = buf[i] == PatternByte(w, seq, i);
            if (ok && seq > lastSeq[static_cast<size_t>(w)]) {
                lastSeq[static_cast<size_t>(w)] = seq;
                ++received[static_cast<size_t>(w)];
            } else {
                ++faults;
            }
            cache.DeleteCurPackage();
        }
    });

    for (auto& t : writers) t.join();
    reader.join();

    EXPECT_EQ(0, faults);
    int64_t totalAccepted = 0, totalRefused = 0;
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(accepted[static_cast<size_t>(w)], received[static_cast<size_t>(w)]) << "writer " << w;
        EXPECT_EQ(kPerWriter, accepted[static_cast<size_t>(w)] + refused[static_cast<size_t>(w)]);
        totalAccepted += accepted[static_cast<size_t>(w)];
        totalRefused += refused[static_cast<size_t>(w)];
    }
    EXPECT_GT(totalAccepted, 0);
    RecordProperty("accepted", static_cast<int>(totalAccepted));
    RecordProperty("refused", static_cast<int>(totalRefused));
    std::printf("accepted %lld, refused %lld\n", static_cast<long long>(totalAccepted),
                static_cast<long long>(totalRefused));
}

INSTANTIATE_TEST_SUITE_P(LockModes, PackageCacheStress, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "LockMode" + std::to_string(info.param);
                         });
